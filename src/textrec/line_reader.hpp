#pragma once
// LineReader: a text file read one line at a time, over a byte source. This
// is the one place that knows the line rules:
// - a line is the bytes before a line feed; a last line without one is a
//   line all the same;
// - one CR directly before the line feed, or at the very end of a last line
//   without one, is dropped;
// - a line that is then the single byte 0x1A reads as the end of the file,
//   and is used up: a further read goes on with the line after it.
// Lines may be of any length. A line longer than the buffer comes cut: its
// first part, then, for a reader that wants it, the rest in parts.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "byte_source.hpp"
#include "failure.hpp"
#include "fixed_text.hpp"

namespace textrec {

enum class LineKind {
    text,
    end,     // the true end of the file, or a 0x1A line
    failed,  // the source failed (diagnostic 39)
};

// Texts a label search also looks out for, in the same columns of the lines
// it passes over (not in the line it finds): the caller's own markers, such
// as a line that tells what became of the record before the found one.
struct WatchedTexts {
    // At most LineReader::max_watched texts, none empty, none holding a line
    // feed, CR or 0x1A.
    std::span<const std::string_view> texts;
    // Set by each search: the index in `texts` of the first one it met (in
    // the earliest line, the leftmost there, the first listed at one place),
    // or -1 when it met none.
    int first_met = -1;
};

struct Line {
    LineKind kind = LineKind::end;
    // The line without its line end; for a cut line, the part read so far.
    std::string_view text;
    // The line goes on after `text` (more_of_line hands out the rest).
    bool cut = false;
};

class LineReader {
public:
    // 256 KiB: large reads, in blocks that stay in the core's own cache.
    static constexpr std::size_t file_buffer_size = std::size_t{256} << 10;
    static constexpr std::size_t console_buffer_size = 4096;
    // Smaller buffers are made this large.
    static constexpr std::size_t min_buffer_size = 4;

    // Opens an existing regular file for reading, positioned at line 1.
    static LineReader openold(std::string_view path, int unit);
    // Standard input (unit -4); `before_read`, when set, runs before every
    // read of it.
    static LineReader console(std::function<void()> before_read);
    // Bytes in memory, which must outlive the reader.
    static LineReader from_memory(std::string_view bytes, int unit, std::string name,
                                  std::size_t buffer_size = file_buffer_size);

    LineReader(LineReader&&) noexcept = default;
    LineReader& operator=(LineReader&&) noexcept = default;
    ~LineReader() = default;

    int unit() const { return unit_; }
    const std::string& name() const { return name_; }
    // The open file behind the reader, when it reads one.
    std::optional<platform::Handle> file_handle() const;
    // Everything up to the end of the file has been taken, and its last line
    // had no line feed: the file may still be being written, and end inside
    // what that line was meant to hold.
    bool ended_without_line_feed() const { return at_end_ && begin_ == end_ && end_ > 0 && buffer_[end_ - 1] != '\n'; }

    // The next line. Its text stays valid until the next call on the reader.
    // What is left of a cut line before it is passed over.
    Line next_line();
    // The next part of a cut line (empty and not cut once it is all read).
    Line more_of_line();
    // The first `n` bytes of the line next_line just returned (all of it when
    // shorter): its text, or, for a cut line whose first part is shorter, the
    // parts gathered into `scratch`. `longer` tells whether the line goes on
    // past them; that rest is left to drop_rest_of_line or the next line.
    std::string_view line_head(const Line& line, std::size_t n, std::string& scratch, bool& longer);
    // Passes over what is left of a cut line now (a console reader must not
    // leave it to a later reader of standard input).
    void drop_rest_of_line();

    // Searches forward, from the next line on, for the first line holding
    // `label` within its first `columns` characters. True with that line the
    // next to be read and the last taken; false at the end of the file (or a
    // 0x1A line), the file then where that read left it. The label holds no
    // line feed, CR or 0x1A. `lines_passed`, when given, counts the lines
    // passed over before that line (the search then goes line by line).
    bool find_line_containing(std::string_view label, std::size_t columns, std::uint64_t* lines_passed = nullptr);
    // The same search, looking out for `watched` as it goes.
    static constexpr std::size_t max_watched = 4;
    bool find_line_containing(std::string_view label, std::size_t columns, WatchedTexts& watched);

    // Whether the last next_line or search ended at a 0x1A line rather than
    // at the true end of the file.
    bool stopped_at_end_mark() const { return stopped_at_end_mark_; }

    // Called before each read from the source, when set: a check that may end
    // the reading by throwing (the generation's stop on a noted signal, which
    // a long search would otherwise see only at its end).
    using RefillCheck = void (*)();
    void set_refill_check(RefillCheck check) { refill_check_ = check; }

    // The next read starts again with the last line taken (nothing when no
    // line has been taken since opening or tostart).
    void stepback();
    // The next read returns line 1.
    void tostart();
    void closefile() { source_.reset(); }

    // Throws the fatal diagnostic `number` for this file.
    [[noreturn]] void fail(int number) const;

private:
    LineReader(std::unique_ptr<ByteSource> source, std::size_t capacity, int unit, std::string name);
    Line take_line(std::size_t length, std::size_t consumed);
    void note_last_line(std::size_t at);
    bool find_in_lines(std::string_view label, std::size_t columns, std::uint64_t* lines_passed, WatchedTexts* watched);
    bool find_in_buffer(std::string_view label, std::size_t columns, WatchedTexts* watched);
    Line take_part(std::size_t length, bool more);
    bool refill();
    void reposition(std::uint64_t offset);

    std::unique_ptr<ByteSource> source_;
    FileSource* file_ = nullptr;  // source_, when it is a file
    int unit_ = 0;
    std::string name_;

    // buffer_[begin_, end_) holds bytes not yet handed out; base_ is the
    // offset in the source of buffer_[0].
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t base_ = 0;
    bool at_end_ = false;
    bool in_cut_line_ = false;
    bool has_last_line_ = false;
    bool stopped_at_end_mark_ = false;
    std::uint64_t last_line_start_ = 0;
    RefillCheck refill_check_ = nullptr;
};

// The status form of readline: the next line into dst[0..width) by the
// storing rule. read_ok, read_end at the end of the file, or diagnostic 39;
// dst is untouched unless a line was read. `cut`, when given, tells whether
// the line was longer than the field, `cut_text` whether it lost more than
// blanks.
inline constexpr int read_ok = 0;
inline constexpr int read_end = -1;
int read_record(LineReader& file, char* dst, std::size_t width, bool* cut = nullptr, bool* cut_text = nullptr);

template <std::size_t W>
int readline_status(LineReader& file, FixedText<W>& field) {
    return read_record(file, field.data(), W);
}

// The plain form: every failure, the end of the file included, is fatal.
template <std::size_t W>
void readline(LineReader& file, FixedText<W>& field, bool* cut = nullptr, bool* cut_text = nullptr) {
    const int status = read_record(file, field.data(), W, cut, cut_text);
    if (status == read_end) file.fail(diag::end_of_file);
    if (status != read_ok) file.fail(status);
}

inline void stepback(LineReader& file) { file.stepback(); }
inline void tostart(LineReader& file) { file.tostart(); }
inline void closefile(LineReader& file) { file.closefile(); }

}  // namespace textrec
