#pragma once
// Files written behind the generation: a thread of its own carries out, in
// the order given, the console lines and file operations handed to it, so
// that creating the point files (most of a run's time, spent in the kernel)
// runs beside the reading of the scan output. It does exactly what the
// generation would have done itself, in the same order; its first failure
// stops it and becomes the run's failure, as it would have been had it
// happened in line. Only the generation's own thread may hand it work.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "line_file.hpp"

namespace textrec {

class WriteBehind {
public:
    // `console` takes the console lines; the generation must not use it
    // itself until finish().
    explicit WriteBehind(LineFile& console);
    // Waits for the work handed over (a failure in it is dropped: finish()
    // reports it).
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // The work, in order; a call may first rethrow a failure of earlier work.
    // A line for the console.
    void line(std::string_view text);
    // openreplace of `path` with `unit`; the following calls go to that file.
    void open(std::string_view path, int unit);
    // Bytes of whole lines for the open file.
    void write(std::string_view bytes);
    // closefile, discard, or the release of a destroyed LineFile (complete
    // lines kept, failures ignored) of the open file.
    void close();
    void discard();
    void release();

    // The thread stops by itself, as the generation does, once a signal is
    // noted by an InterruptGuard (textrec/interrupt.hpp): it looks before
    // every batch of work, the rest is dropped. The generation then stops as
    // well, by stop_for_interrupt.

    // Waits until all work is done; rethrows its failure, if any. False when
    // the thread stopped for a signal instead.
    bool finish();
    // The same after the generation failed itself: a failure of the work
    // handed over came first and is rethrown in place of `own`, as is `own`
    // otherwise; but when the thread stopped for a signal first, it returns.
    void finish_after(const std::exception_ptr& own);
    // Stops for a signal: the work under way is completed, the rest dropped,
    // and the file then open (created, not yet closed) is discarded; its
    // name, or none. A failure of the work came first and is rethrown. Later
    // work handed over is dropped.
    std::optional<std::string> stop_for_interrupt();

private:
    enum class End { none, close, discard, release };
    // The work of one point, as a rule: its console line, the open, its
    // bytes and the close, done in that order. Handed over whole, it costs
    // the two threads one meeting per point; the slots of the ring keep
    // their strings' storage for the next point, so that neither thread
    // frees the other's memory.
    struct Batch {
        bool has_line = false;
        std::string line;
        bool open = false;
        std::string path;
        int unit = 0;
        std::string bytes;
        End end = End::none;
        std::size_t size() const { return line.size() + path.size() + bytes.size(); }
        bool empty() const { return !has_line && !open && bytes.empty() && end == End::none; }
        // Empty again, the strings keeping their storage.
        void clear() {
            has_line = open = false;
            line.clear();
            path.clear();
            bytes.clear();
            end = End::none;
        }
    };
    static constexpr std::size_t slot_count = 32;

    void end_with(End end);
    void submit();
    bool room_again() const;
    void drop_queued();
    void run();
    void carry_out(const Batch& batch);
    void wait_until_done();
    void stop_thread();

    LineFile& console_;
    std::optional<LineFile> file_;  // the point file the work goes to (the thread's alone)
    Batch pending_;                 // being put together by the generation
    // The work: queued_ batches from slots_[next_] on, the first of them
    // under way while busy_.
    std::vector<Batch> slots_;
    std::size_t next_ = 0;
    std::size_t queued_ = 0;
    std::size_t queued_bytes_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    bool stopped_ = false;      // by stop_for_interrupt: work handed over is dropped
    bool interrupted_ = false;  // the thread stopped for a signal
    std::exception_ptr failure_;
    bool in_line_ = false;  // no thread could be started: work is done at once
    // Each side sleeps only when it has to and is woken only then.
    bool thread_waiting_ = false;
    bool owner_waiting_ = false;
    std::mutex mutex_;
    std::condition_variable thread_wakes_;
    std::condition_variable owner_wakes_;
    std::thread thread_;
};

}  // namespace textrec
