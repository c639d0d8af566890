#include "run/point_files_lock.hpp"

#include "run/run_notes.hpp"
#include "run/stop_messages.hpp"
#include "textrec/failure.hpp"
#include "textrec/names.hpp"

namespace run {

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
            throw textrec::ExitWith{textrec::exit_status::refused, point_files_in_use_refusal(name_)};
        case platform::Lock::unsupported:
            // Without locks another run may be writing it.
            made_unwritten_ = false;
            note_point_files_unlocked(name_, lock.reason);
            return;
        case platform::Lock::interrupted:
            // A stop signal came while the lock was waited for.
            throw generate::Interrupted{platform::noted_interrupt(), std::nullopt};
        case platform::Lock::failed:
            throw textrec::ExitWith{textrec::exit_status::refused, point_files_lock_refusal(name_, lock.reason)};
    }
}

}  // namespace run
