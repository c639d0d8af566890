#pragma once
// The lock on a run's set of point files. Two runs whose templates share a
// name without its last four characters (sp.gjf and sp.com, or one template
// saved anew while a run goes on) write the same point files; the first of
// them, held open and locked from the first table to the end of the
// generation, stands for the whole set. A second run finds the lock on its
// first point file and stops before it announces, empties or writes any.
// Nothing is renamed or left behind: the file locked is the one the run
// writes first, a file made for the lock and never written is removed, and
// the lock ends with the process.

#include <string>
#include <string_view>

#include "generate/point_writer.hpp"
#include "platform/platform.hpp"

namespace run {

class PointFilesLock final : public generate::PointFilesClaim {
public:
    PointFilesLock() = default;
    ~PointFilesLock();
    PointFilesLock(const PointFilesLock&) = delete;
    PointFilesLock& operator=(const PointFilesLock&) = delete;

    // Locks the first point file, named by its path field, making it when
    // missing. Ends the run with status 1 when another process holds the
    // lock or the lock fails; on a file system without locks the run goes
    // on after a note. A file that cannot be opened for writing is left to
    // the point file's own open, which says why.
    void take(std::string_view first_point_file) override;
    void first_file_opened() noexcept override { made_unwritten_ = false; }

private:
    platform::Handle handle_;
    std::string name_;
    // Made by take() and not yet opened by the generation: removed at the end.
    bool made_unwritten_ = false;
};

}  // namespace run
