#pragma once
// LineWriter: a text file written one line at a time, over a byte sink. A
// line is its bytes and one line feed; no CR is ever written. Lines are
// collected in a buffer, which goes out when full, on flush and closefile,
// and when the writer is destroyed. A file left by a failed write ends after
// its last whole line.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "byte_sink.hpp"
#include "failure.hpp"

namespace textrec {

// A file that a written file must never be (an input of the run): its
// identity and the words that name it in a message, as shown (any name in
// them escaped).
struct KeptFile {
    platform::FileId id;
    std::string description;
};

// Thrown by openreplace for a file that is one of the kept files, which is
// left untouched: the file as the run names it, and the kept file's words.
struct SameAsKeptFile {
    std::string name;
    std::string description;
};

class LineWriter {
public:
    static constexpr std::size_t buffer_size = std::size_t{256} << 10;

    // Creates the file, or empties it when it exists; a file that may be
    // read but not written opens unchanged and fails on the first write (47).
    // An emptying that gives way to a noted signal leaves a writer that has
    // given up (gave_up), for the run to stop at its next check.
    // A file that is one of `kept` (by another name, a symbolic or a hard
    // link) is left untouched: SameAsKeptFile.
    static LineWriter openreplace(std::string_view path, int unit, std::span<const KeptFile> kept = {});
    // Standard output (unit -1); at a terminal every line goes out at once.
    static LineWriter console();
    // Lines appended to `bytes`, which must outlive the writer.
    static LineWriter to_memory(std::string* bytes, int unit, std::string name);

    LineWriter(LineWriter&&) noexcept = default;
    LineWriter& operator=(LineWriter&&) noexcept;
    ~LineWriter();

    int unit() const { return unit_; }
    const std::string& name() const { return name_; }

    // The bytes of the line being written; end_line adds its line feed.
    void append(std::string_view bytes) {
        if (bytes.size() <= capacity_ - length_) {
            // An empty view may hold no pointer at all.
            if (!bytes.empty()) std::memcpy(buffer_.get() + length_, bytes.data(), bytes.size());
            length_ += bytes.size();
        } else {
            append_slow(bytes);
        }
    }
    void append_blanks(std::size_t n);
    void end_line();

    // Fails with 47 when the file may not be written, 38 when it is closed.
    void check_writable() const;
    // Sends the buffered lines on. When a signal noted by an InterruptGuard
    // interrupts a blocked write, the writer gives up: what it holds and all
    // it is given later are dropped, and the run stops at its next check.
    void flush();
    // Flushes and closes; every line written is then complete in the file.
    void closefile();
    // For a file a stop leaves unfinished: closes it without sending what is
    // buffered; a regular file is cut back to its last whole line and then
    // removed, unless its name is a symbolic link, no longer leads to it or
    // is one of its several names (it may be the user's own file, written
    // through), or the system refuses; any other file is left alone. Returns
    // what became of it; nothing for a file that was never written
    // (read-only).
    std::optional<UnfinishedFile> abandon();
    // For a file a failure leaves unfinished: sends the whole lines buffered,
    // where it can, and closes it. Nothing for a file that was never written.
    std::optional<UnfinishedFile> keep_unfinished();
    // A flush gave way to a noted signal: what was buffered then is lost.
    bool gave_up() const { return gave_up_; }

    [[noreturn]] void fail(int number) const;

private:
    LineWriter(std::unique_ptr<ByteSink> sink, std::unique_ptr<char[]> buffer, std::size_t capacity, int unit,
               std::string name);
    void append_slow(std::string_view bytes);
    void note_sent(const char* bytes, std::size_t n);
    void cut_back_to_whole_lines();
    void release() noexcept;

    std::unique_ptr<ByteSink> sink_;
    int unit_ = 0;
    std::string name_;
    bool read_only_ = false;
    bool regular_ = false;  // a regular file, which may be cut back and removed
    bool line_flush_ = false;
    bool gave_up_ = false;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t length_ = 0;
    // Bytes sent to the sink, and of them those up to the last line feed.
    std::uint64_t sent_ = 0;
    std::uint64_t whole_lines_ = 0;
    // Why the file could not be cut back to its last whole line, if so.
    std::string not_cut_because_;
};

inline void closefile(LineWriter& file) { file.closefile(); }

}  // namespace textrec
