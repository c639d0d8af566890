#pragma once
// LineFile: a text file read or written one line at a time.
//
// Reading: a line is the bytes before a line feed; one CR directly before it
// (or at the very end of a last line without LF) is dropped; a line that is
// then the single byte 0x1A reads as end of file and is used up. Lines may be
// of any length: a read keeps only what its field holds, never the whole line.
// Three byte sources share these rules: a regular file read in large blocks,
// the console read one byte per call (so a later reader of standard input
// sees the following line), and memory (tests and fuzzing).
//
// Writing: each line is its bytes and one LF, collected in a buffer; the
// buffer goes out when full, on closefile, when the object is destroyed, and
// for the console before every console read.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fixed_text.hpp"

namespace textrec {

class WriteBehind;

// Status of the status form of readline.
inline constexpr int read_ok = 0;
inline constexpr int read_end = -1;

class LineFile {
public:
    // 256 KiB: large reads, and a block the label search scans while it is
    // still in the core's own cache.
    static constexpr std::size_t file_buffer_size = std::size_t{256} << 10;

    // Opens an existing regular file for reading, positioned at line 1.
    static LineFile openold(std::string_view path, int unit);
    // Creates the file, or empties it when it exists; a file that may be read
    // but not written opens without being emptied and fails on the first write.
    static LineFile openreplace(std::string_view path, int unit);
    // The console: standard input (unit -4) and standard output (unit -1).
    static LineFile console_input();
    static LineFile console_output();
    // A file read from memory; `content` must outlive the LineFile.
    static LineFile from_memory(std::string_view content, int unit, std::string name);
    // A file written into `sink`, which must outlive the LineFile.
    static LineFile to_memory(std::string* sink, int unit, std::string name);
    // openreplace done by `behind`, with every line written, the close and a
    // discard handed to it in turn; `behind` must outlive the LineFile. A
    // name that does not resolve fails here, every other failure there.
    static LineFile written_behind(WriteBehind& behind, std::string_view path, int unit);

    LineFile(LineFile&& other) noexcept;
    LineFile& operator=(LineFile&& other) noexcept;
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;
    ~LineFile();

    int unit() const { return unit_; }
    const std::string& name() const { return name_; }
    bool is_open() const { return open_; }

    // Reads the next line into dst[0..width) by the storing rule. Returns
    // read_ok, read_end at the end of the file (dst untouched), or a positive
    // diagnostic number on a read failure (dst untouched).
    int read_record(char* dst, std::size_t width);
    // The next read starts again with the last line taken (nothing when no line
    // has been taken since opening or tostart).
    void stepback();
    // The next read returns line 1.
    void tostart();
    // Flushes what was written and closes; every later use is an error.
    void closefile();
    // Closes without sending what is still buffered and removes a file that
    // openreplace created or emptied: for an unfinished file.
    void discard() noexcept;

    // Searches forward, line by line from the current position, for the first
    // line holding `label` within its first `columns` characters. On a match
    // the file stands at the start of that line, which counts as the last line
    // taken, and the result is true. A 0x1A line or the true end of the file
    // ends the search with false, the file left where that read left it.
    // The label holds no 0x1A.
    bool find_line_containing(std::string_view label, std::size_t columns);

    // Character access to one line, for free-format reading.
    // begin_line starts the next line: read_ok, read_end (true end or 0x1A
    // line) or a diagnostic number.
    int begin_line();
    // The next character of the current line, or -1 at its end.
    int peek() {
        if (begin_ + 1 < end_) {
            const char c = data_[begin_];
            if (c == '\n' || (c == '\r' && data_[begin_ + 1] == '\n')) return -1;
            return static_cast<unsigned char>(c);
        }
        return peek_slow();
    }
    // Consumes the character that peek returned (only when it was not -1).
    void bump() { ++begin_; }
    // Drops the rest of the current line, its line feed included.
    void end_line();

    // The next line when it lies wholly in the read buffer, line feed
    // included: its bytes without the line feed and one CR before it, and in
    // raw_length its length before that CR. Nothing is consumed; false when
    // more would have to be read first.
    bool peek_buffered_line(std::string_view& line, std::size_t& raw_length) const {
        if (!open_ || out_buf_ || begin_ == end_) return false;
        const char* start = data_ + begin_;
        const void* lf = std::memchr(start, '\n', end_ - begin_);
        if (lf == nullptr) return false;
        raw_length = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
        const std::size_t n = raw_length > 0 && start[raw_length - 1] == '\r' ? raw_length - 1 : raw_length;
        line = {start, n};
        return true;
    }
    // The bytes in the read buffer from the next line on (none when the
    // file is not being read): a reader that finds a whole line there, its
    // line feed included, may consume it with take_buffered_line.
    std::string_view buffered() const {
        if (!open_ || out_buf_) return {};
        return {data_ + begin_, end_ - begin_};
    }
    // The end of the bytes in the read buffer: the bytes from a line that
    // peek_buffered_line returned up to here may be read (its line feed
    // among them), so a reader may look at whole words past a value.
    const char* buffered_end() const { return data_ + end_; }
    // Consumes the line that peek_buffered_line returned.
    void take_buffered_line(std::size_t raw_length) {
        in_line_ = false;
        has_last_line_ = true;
        last_line_start_ = base_ + begin_;
        begin_ += raw_length + 1;
    }

    // Writing: the bytes of a line are appended, then end_record adds the LF.
    void append(const char* bytes, std::size_t n) {
        if (out_len_ + n <= out_cap_) {
            std::char_traits<char>::copy(out_buf_.get() + out_len_, bytes, n);
            out_len_ += n;
        } else {
            append_slow(bytes, n);
        }
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    // Room for n more bytes straight in the output buffer, sending what it
    // holds first when they would not fit: where they go, or nullptr when n
    // is more than the buffer holds or every line is flushed on its own.
    // commit then adds the bytes written there.
    char* reserve(std::size_t n) {
        if (out_len_ + n <= out_cap_ && !line_flush_) return out_buf_.get() + out_len_;
        return reserve_slow(n);
    }
    void commit(std::size_t n) { out_len_ += n; }
    void append_blanks(std::size_t n);
    // Checks that the file may be written; throws diagnostic 47 otherwise.
    void check_writable();
    void end_record();
    // Sends the buffered lines to the file.
    void flush();

    // Console input flushes this output before it reads (so prompts are out).
    void set_flush_before_read(LineFile* output) { flush_before_read_ = output; }
    // When set, every written line is flushed at once (a person is watching).
    void set_line_flush(bool on) { line_flush_ = on; }

    // Throws the fatal diagnostic `number` for this file.
    [[noreturn]] void fail(int number) const;

private:
    enum class Source { none, fd_file, console, memory };

    LineFile() = default;
    void init_reader(std::size_t capacity);
    void init_writer(std::size_t capacity);
    static constexpr int buffer_full = -2;
    // Moves unread bytes to the front and reads more: read_ok (end of file
    // included, see eof_), buffer_full when unread bytes fill the buffer, or
    // diagnostic 39 on a read failure.
    int fill();
    void fill_or_fail();
    int peek_slow();
    void skip_past_line_feed();
    void reposition(std::uint64_t offset);
    void append_slow(const char* bytes, std::size_t n);
    char* reserve_slow(std::size_t n);
    void write_out(const char* bytes, std::size_t n);
    void release() noexcept;

    Source source_ = Source::none;
    int fd_ = -1;
    int unit_ = 0;
    std::string name_;
    bool open_ = false;
    bool readonly_ = false;

    // Reading state: data_[begin_, end_) holds bytes not yet returned;
    // base_ is the file offset of data_[0].
    std::unique_ptr<char[]> in_buf_;
    const char* data_ = nullptr;
    std::size_t cap_ = 0;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t base_ = 0;
    bool eof_ = false;
    bool has_last_line_ = false;
    std::uint64_t last_line_start_ = 0;
    bool in_line_ = false;
    LineFile* flush_before_read_ = nullptr;

    // Writing state.
    std::unique_ptr<char[]> out_buf_;
    std::size_t out_cap_ = 0;
    std::size_t out_len_ = 0;
    std::string* sink_ = nullptr;
    WriteBehind* behind_ = nullptr;
    bool line_flush_ = false;
};

// The plain and status forms of readline into a FixedText.
template <std::size_t W>
void readline(LineFile& file, FixedText<W>& field) {
    const int status = file.read_record(field.data(), W);
    if (status == read_end) file.fail(24);
    if (status != read_ok) file.fail(status);
}

template <std::size_t W>
int readline_status(LineFile& file, FixedText<W>& field) {
    return file.read_record(field.data(), W);
}

inline void stepback(LineFile& file) { file.stepback(); }
inline void tostart(LineFile& file) { file.tostart(); }
inline void closefile(LineFile& file) { file.closefile(); }

}  // namespace textrec
