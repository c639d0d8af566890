#include "write_behind.hpp"

#include <signal.h>

#include <system_error>
#include <utility>

#include "interrupt.hpp"
#include "layout.hpp"

namespace textrec {

namespace {

// Work handed over but not yet done is bounded: the generation waits when
// this much is queued. A batch goes over once it holds batch_bytes, and a
// slot keeps at most kept_text bytes of a string's storage.
constexpr std::size_t most_queued_bytes = std::size_t{1} << 20;
constexpr std::size_t batch_bytes = std::size_t{64} << 10;
constexpr std::size_t kept_text = std::size_t{16} << 10;

void shed(std::string& text) {
    if (text.capacity() > kept_text) std::string().swap(text);
}

}  // namespace

WriteBehind::WriteBehind(LineFile& console) : console_(console), slots_(slot_count) {
    // Signals stay with the generation's thread: this one starts with every
    // signal blocked.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        in_line_ = true;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

WriteBehind::~WriteBehind() {
    if (thread_.joinable()) stop_thread();
}

void WriteBehind::line(std::string_view text) {
    if (stopped_) return;
    if (pending_.has_line || pending_.open || !pending_.bytes.empty()) submit();
    pending_.has_line = true;
    pending_.line.assign(text);
}

void WriteBehind::open(std::string_view path, int unit) {
    if (stopped_) return;
    if (pending_.open || !pending_.bytes.empty()) submit();
    pending_.open = true;
    pending_.path.assign(path);
    pending_.unit = unit;
}

void WriteBehind::write(std::string_view bytes) {
    if (stopped_) return;
    pending_.bytes.append(bytes);
    if (pending_.bytes.size() >= batch_bytes) submit();
}

void WriteBehind::close() { end_with(End::close); }
void WriteBehind::discard() { end_with(End::discard); }
void WriteBehind::release() { end_with(End::release); }

void WriteBehind::end_with(End end) {
    if (stopped_) return;
    pending_.end = end;
    submit();
}

bool WriteBehind::room_again() const {
    // Half empty again: the generation then goes on for a while before it
    // waits once more, instead of waking for every batch.
    return queued_bytes_ <= most_queued_bytes / 2 && queued_ <= slot_count / 2;
}

void WriteBehind::submit() {
    if (pending_.empty()) return;
    if (in_line_) {
        if (failure_) std::rethrow_exception(failure_);
        Batch batch = std::exchange(pending_, Batch{});
        try {
            carry_out(batch);
        } catch (...) {
            failure_ = std::current_exception();
            throw;
        }
        return;
    }
    bool wake = false;
    {
        std::unique_lock lock(mutex_);
        if (queued_bytes_ >= most_queued_bytes || queued_ == slot_count) {
            owner_waiting_ = true;
            owner_wakes_.wait(lock, [this] { return failure_ || interrupted_ || room_again(); });
            owner_waiting_ = false;
        }
        if (failure_) std::rethrow_exception(failure_);
        if (interrupted_) {
            // Dropped, as the thread dropped the rest: the generation stops at
            // its next look at the signal.
            pending_ = Batch{};
            return;
        }
        // A free slot is out of the thread's reach: its strings are swapped
        // with the pending ones, whose storage comes back for the next batch.
        Batch& slot = slots_[(next_ + queued_) % slot_count];
        std::swap(slot, pending_);
        ++queued_;
        queued_bytes_ += slot.size();
        wake = thread_waiting_;
    }
    pending_.clear();
    if (wake) thread_wakes_.notify_one();
}

void WriteBehind::drop_queued() {
    // The batch under way, if any, stays: its slot is in use.
    const std::size_t keep = busy_ ? 1 : 0;
    for (std::size_t i = keep; i < queued_; ++i) queued_bytes_ -= slots_[(next_ + i) % slot_count].size();
    queued_ = keep;
}

void WriteBehind::run() {
    for (;;) {
        Batch* batch = nullptr;
        {
            std::unique_lock lock(mutex_);
            while (queued_ == 0 && !stopping_) {
                thread_waiting_ = true;
                thread_wakes_.wait(lock);
                thread_waiting_ = false;
            }
            if (queued_ == 0) break;
            if (interrupt_signal() != 0) {
                // Where the generation in line would have noticed the signal:
                // between the rows of the work done so far and the next.
                interrupted_ = true;
                drop_queued();
                const bool wake = owner_waiting_;
                lock.unlock();
                if (wake) owner_wakes_.notify_one();
                break;
            }
            batch = &slots_[next_];
            busy_ = true;
        }
        std::exception_ptr failed;
        try {
            carry_out(*batch);
        } catch (...) {
            failed = std::current_exception();
        }
        const std::size_t done_bytes = batch->size();
        shed(batch->line);
        shed(batch->path);
        shed(batch->bytes);
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            queued_bytes_ -= done_bytes;
            next_ = (next_ + 1) % slot_count;
            --queued_;
            busy_ = false;
            if (failed) {
                // Nothing after the failure is done, as in line nothing after
                // it would have been.
                failure_ = failed;
                drop_queued();
            }
            wake = owner_waiting_;
        }
        if (wake) owner_wakes_.notify_one();
    }
}

void WriteBehind::carry_out(const Batch& batch) {
    if (batch.has_line) writeline(console_, {text(batch.line)});
    if (batch.open) {
        file_.reset();
        file_.emplace(LineFile::openreplace(batch.path, batch.unit));
    }
    if (!batch.bytes.empty()) {
        file_->check_writable();
        file_->append(batch.bytes);
    }
    switch (batch.end) {
        case End::none: return;
        case End::close: file_->closefile(); return;
        case End::discard: file_->discard(); return;
        case End::release: file_.reset(); return;
    }
}

void WriteBehind::wait_until_done() {
    if (in_line_ || !thread_.joinable()) return;
    {
        std::unique_lock lock(mutex_);
        owner_waiting_ = true;
        owner_wakes_.wait(lock, [this] { return queued_ == 0; });
        owner_waiting_ = false;
    }
    stop_thread();
}

void WriteBehind::stop_thread() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    thread_wakes_.notify_one();
    thread_.join();
}

bool WriteBehind::finish() {
    submit();
    wait_until_done();
    if (failure_) {
        // As when a failure unwinds the generation: a file still open keeps
        // its complete lines and is closed.
        file_.reset();
        std::rethrow_exception(failure_);
    }
    return !interrupted_;
}

void WriteBehind::finish_after(const std::exception_ptr& own) {
    if (stopped_) std::rethrow_exception(own);
    try {
        submit();
    } catch (...) {
        // The work's own failure, rethrown below.
    }
    wait_until_done();
    if (failure_) {
        file_.reset();
        std::rethrow_exception(failure_);
    }
    if (interrupted_) return;
    file_.reset();
    std::rethrow_exception(own);
}

std::optional<std::string> WriteBehind::stop_for_interrupt() {
    // What the generation has not handed over yet is dropped with the rest.
    pending_ = Batch{};
    if (!in_line_ && thread_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            drop_queued();
        }
        stop_thread();
    }
    stopped_ = true;
    if (failure_) std::rethrow_exception(failure_);
    if (!file_ || !file_->is_open()) return std::nullopt;
    std::string name = file_->name();
    file_->discard();
    return name;
}

}  // namespace textrec
