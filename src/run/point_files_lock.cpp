#include "run/point_files_lock.hpp"

#include "textrec/console.hpp"
#include "textrec/failure.hpp"
#include "textrec/names.hpp"

namespace run {

namespace {

// A lock cannot tell who holds it: another run, or any other program.
std::string in_use(const std::string& name) {
    return "parvolite: " + name + " is in use by another process; no file was written";
}

std::string lock_failed(const std::string& name, const std::string& reason) {
    return "parvolite: " + name + " could not be locked: " + reason + "; no file was written";
}

std::string locks_unsupported(const std::string& name, const std::string& reason) {
    return name + " could not be locked (" + reason +
           "); a second run writing the same files at the same time would not be stopped";
}

}  // namespace

PointFilesLock::~PointFilesLock() {
    if (!handle_.valid()) return;
    platform::close_file(handle_);
    if (made_unwritten_) platform::remove_file(name_);
}

void PointFilesLock::take(std::string_view first_point_file) {
    name_ = textrec::resolve_name(first_point_file);
    const platform::Opened opened = platform::open_or_create_for_writing(name_);
    if (opened.fault != platform::Fault::none) return;
    handle_ = opened.handle;
    // A file this run may only read is never written by it (the first write
    // ends the run with 47), so there is nothing to guard.
    if (opened.read_only) return;
    made_unwritten_ = opened.created;
    const platform::LockResult lock = platform::try_lock_exclusive(handle_);
    switch (lock.outcome) {
        case platform::Lock::taken: return;
        case platform::Lock::held_elsewhere:
            // Its holder opened it after this run made it, and writes it now.
            made_unwritten_ = false;
            throw textrec::ExitWith{textrec::exit_status::refused, in_use(name_)};
        case platform::Lock::unsupported:
            // Without locks another run may be writing it.
            made_unwritten_ = false;
            textrec::write_note(locks_unsupported(name_, lock.reason));
            return;
        case platform::Lock::failed:
            throw textrec::ExitWith{textrec::exit_status::refused, lock_failed(name_, lock.reason)};
    }
}

}  // namespace run
