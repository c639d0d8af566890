#include "line_reader.hpp"

#include <cstring>
#include <utility>

#include "byte_scan.hpp"
#include "failure.hpp"
#include "fast_paths.hpp"
#include "names.hpp"

namespace textrec {

namespace {
constexpr char end_mark = 0x1A;
constexpr Line failed_line() { return {LineKind::failed, {}, false}; }
bool holds_non_blank(std::string_view text) { return text.find_first_not_of(' ') != std::string_view::npos; }

// The watched text that stands leftmost in `head` (the first listed among
// those at one place), or -1.
int first_watched_in(std::string_view head, std::span<const std::string_view> texts) {
    int first = -1;
    std::size_t leftmost = std::string_view::npos;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const std::size_t at = head.find(texts[k]);
        if (at < leftmost) {
            leftmost = at;
            first = static_cast<int>(k);
        }
    }
    return first;
}

bool starts_with(const char* p, const char* end, std::string_view text) {
    return static_cast<std::size_t>(end - p) >= text.size() && std::memcmp(p, text.data(), text.size()) == 0;
}

// The column of p in its line, counted from 0, when it is below `columns`;
// `columns` otherwise (the line's start is then not looked for). The region
// begins with a line.
std::size_t column_in_line(const char* region, const char* p, std::size_t columns) {
    const char* q = p;
    while (q > region && q[-1] != '\n') {
        if (static_cast<std::size_t>(p - q) >= columns) return columns;
        --q;
    }
    return static_cast<std::size_t>(p - q);
}

// What the search met in a region of whole lines.
struct RegionFinds {
    const char* found = nullptr;  // the first line holding the label in its columns
    // The first watched text met in its columns, and the start of its line.
    int watched = -1;
    const char* watched_line = nullptr;
    // A 0x1A byte came before the label: the region is find_in_lines' to read.
    bool end_mark = false;
};

// One pass over [start, end): every place where the label, a watched text or
// a 0x1A line may stand, in order, from the label's first byte, the texts'
// anchor bytes and the byte 0x1A, all looked for at once (as every text has
// its anchor at the same offset, the texts come in the order they begin).
// Watching ends at the first watched text met.
RegionFinds search_region(const char* start, const char* end, std::string_view label, std::size_t columns,
                          std::span<const std::string_view> texts, std::size_t anchor) {
    ByteSet label_bytes;
    label_bytes.add(label[0]);
    label_bytes.add(end_mark);
    ByteSet watch_bytes = label_bytes;
    // At most 2 + max_watched bytes, which the set holds.
    for (const std::string_view text : texts) watch_bytes.add(text[anchor]);
    bool watching = !texts.empty();
    RegionFinds finds;
    for (const char* p = start;; ++p) {
        p = find_any_byte(p, end, watching ? watch_bytes : label_bytes);
        if (p == end) return finds;
        if (*p == end_mark) {
            finds.end_mark = true;
            return finds;
        }
        if (*p == label[0] && starts_with(p, end, label)) {
            const std::size_t column = column_in_line(start, p, columns);
            if (column + label.size() <= columns) {
                finds.found = p - column;
                return finds;
            }
        }
        // An anchor byte nearer the region's start than `anchor` has no text
        // around it: the text would begin before the region's first line.
        const bool room = static_cast<std::size_t>(p - start) >= anchor;
        const char* const text_at = room ? p - anchor : p;
        for (std::size_t k = 0; watching && room && k < texts.size(); ++k) {
            if (texts[k][anchor] != *p || !starts_with(text_at, end, texts[k])) continue;
            const std::size_t column = column_in_line(start, text_at, columns);
            if (column + texts[k].size() > columns) continue;
            finds.watched = static_cast<int>(k);
            finds.watched_line = text_at - column;
            watching = false;
        }
    }
}
}  // namespace

LineReader::LineReader(std::unique_ptr<ByteSource> source, std::size_t capacity, int unit, std::string name)
    : source_(std::move(source)),
      unit_(unit),
      name_(std::move(name)),
      // Room at least for a whole 0x1A line with its CR and LF, so that one
      // is never cut.
      buffer_(std::make_unique_for_overwrite<char[]>(capacity < min_buffer_size ? min_buffer_size : capacity)),
      capacity_(capacity < min_buffer_size ? min_buffer_size : capacity) {}

LineReader LineReader::openold(std::string_view path, int unit) {
    std::string name = resolve_name(path);
    if (name.empty()) throw IoFailure(diag::name_error, unit, name);
    const platform::Opened opened = platform::open_for_reading(name);
    if (opened.fault != platform::Fault::none) throw IoFailure(open_diagnostic(opened.fault), unit, name);
    auto source = std::make_unique<FileSource>(opened.handle);
    FileSource* file = source.get();
    LineReader reader(std::move(source), file_buffer_size, unit, std::move(name));
    reader.file_ = file;
    return reader;
}

LineReader LineReader::console(std::function<void()> before_read) {
    return {std::make_unique<ConsoleSource>(std::move(before_read)), console_buffer_size, -4,
            platform::stream_name(platform::standard_input(), "stdin")};
}

LineReader LineReader::from_memory(std::string_view bytes, int unit, std::string name, std::size_t buffer_size) {
    return {std::make_unique<MemorySource>(bytes), buffer_size, unit, std::move(name)};
}

std::optional<platform::Handle> LineReader::file_handle() const {
    if (file_ == nullptr || !source_) return std::nullopt;
    return file_->handle();
}

void LineReader::fail(int number) const { throw IoFailure(number, unit_, name_); }

Line LineReader::next_line() {
    stopped_at_end_mark_ = false;
    if (in_cut_line_) {
        Line rest;
        do rest = more_of_line();
        while (rest.cut);
        if (rest.kind == LineKind::failed) return rest;
    }
    std::size_t scanned = 0;
    for (;;) {
        const char* const start = buffer_.get() + begin_;
        const std::size_t avail = end_ - begin_;
        const void* lf = avail > scanned ? std::memchr(start + scanned, '\n', avail - scanned) : nullptr;
        if (lf != nullptr) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
            return take_line(length, length + 1);
        }
        if (at_end_) {
            // The true end is no line: nothing is taken, the position stays.
            if (avail == 0) return {};
            return take_line(avail, avail);
        }
        if (begin_ == 0 && end_ == capacity_) {
            // Longer than the buffer: its first part now, the rest later.
            note_last_line(0);
            in_cut_line_ = true;
            return take_part(avail, true);
        }
        scanned = avail;
        if (!refill()) return failed_line();
    }
}

Line LineReader::take_line(std::size_t length, std::size_t consumed) {
    const char* const start = buffer_.get() + begin_;
    note_last_line(begin_);
    begin_ += consumed;
    if (length > 0 && start[length - 1] == '\r') --length;
    if (length == 1 && start[0] == end_mark) {
        stopped_at_end_mark_ = true;
        return {};
    }
    return {LineKind::text, {start, length}};
}

// The line starting at buffer_[at] is the one stepback returns to.
void LineReader::note_last_line(std::size_t at) {
    has_last_line_ = true;
    last_line_start_ = base_ + at;
}

// Hands out the next `length` buffered bytes of a cut line, less a CR at
// their end while more may follow: it is dropped only if the line ends
// right after it, which the next part tells.
Line LineReader::take_part(std::size_t length, bool more) {
    const char* const start = buffer_.get() + begin_;
    std::size_t n = length;
    if (n > 0 && start[n - 1] == '\r') --n;
    begin_ += more ? n : length;
    return {LineKind::text, {start, n}, more};
}

Line LineReader::more_of_line() {
    if (!in_cut_line_) return {LineKind::text, {}, false};
    for (;;) {
        const char* const start = buffer_.get() + begin_;
        const std::size_t avail = end_ - begin_;
        const void* lf = std::memchr(start, '\n', avail);
        if (lf != nullptr) {
            in_cut_line_ = false;
            const auto length = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
            Line part = take_part(length, false);
            ++begin_;  // the line feed
            return part;
        }
        if (at_end_) {
            in_cut_line_ = false;
            return take_part(avail, false);
        }
        if (avail > 1 || (avail == 1 && *start != '\r')) return take_part(avail, true);
        if (!refill()) return failed_line();
    }
}

std::string_view LineReader::line_head(const Line& line, std::size_t n, std::string& scratch, bool& longer) {
    longer = line.text.size() > n;
    if (!line.cut || longer) return line.text.substr(0, n);
    // A cut line not yet longer than n: its parts are gathered (the buffer
    // moves under the first one) until n bytes are had and one more shows.
    scratch.assign(line.text);
    for (Line part = line; part.cut && !longer;) {
        part = more_of_line();
        if (part.kind == LineKind::failed) fail(diag::read_error);
        const std::size_t room = n - scratch.size();
        scratch.append(part.text.substr(0, room));
        longer = part.text.size() > room;
    }
    return scratch;
}

void LineReader::drop_rest_of_line() {
    while (in_cut_line_)
        if (more_of_line().kind == LineKind::failed) fail(diag::read_error);
}

// Moves the bytes not yet handed out to the front and reads more after them:
// false on a failure of the source.
bool LineReader::refill() {
    if (!source_) return false;
    if (refill_check_ != nullptr) refill_check_();
    if (begin_ > 0) {
        const std::size_t left = end_ - begin_;
        if (left > 0) std::memmove(buffer_.get(), buffer_.get() + begin_, left);
        base_ += begin_;
        begin_ = 0;
        end_ = left;
    }
    const std::int64_t got = source_->read(buffer_.get() + end_, capacity_ - end_);
    // A read that a noted stop signal cut short stops the reading where the
    // check does; without a check it is a failure like any other.
    if (got == platform::read_interrupted && refill_check_ != nullptr) refill_check_();
    if (got < 0) return false;
    if (got == 0) at_end_ = true;
    end_ += static_cast<std::size_t>(got);
    return true;
}

void LineReader::reposition(std::uint64_t offset) {
    in_cut_line_ = false;
    stopped_at_end_mark_ = false;
    if (offset >= base_ && offset - base_ <= end_) {
        begin_ = static_cast<std::size_t>(offset - base_);
        return;
    }
    if (!source_ || !source_->seek(offset)) fail(diag::read_error);
    base_ = offset;
    begin_ = end_ = 0;
    at_end_ = false;
}

void LineReader::stepback() {
    if (has_last_line_) reposition(last_line_start_);
}

void LineReader::tostart() {
    reposition(0);
    has_last_line_ = false;
}

bool LineReader::find_line_containing(std::string_view label, std::size_t columns, std::uint64_t* lines_passed) {
    stopped_at_end_mark_ = false;
    if (fast_paths::label && lines_passed == nullptr) return find_in_buffer(label, columns, nullptr);
    return find_in_lines(label, columns, lines_passed, nullptr);
}

bool LineReader::find_line_containing(std::string_view label, std::size_t columns, WatchedTexts& watched) {
    stopped_at_end_mark_ = false;
    watched.first_met = -1;
    if (fast_paths::label) return find_in_buffer(label, columns, &watched);
    return find_in_lines(label, columns, nullptr, &watched);
}

// The plain search: line by line.
bool LineReader::find_in_lines(std::string_view label, std::size_t columns, std::uint64_t* lines_passed,
                               WatchedTexts* watched) {
    for (;;) {
        const Line line = next_line();
        if (line.kind == LineKind::end) return false;
        if (line.kind == LineKind::failed) fail(diag::read_error);
        std::string scratch;
        bool longer = false;
        const std::string_view head = line_head(line, columns, scratch, longer);
        if (head.find(label) != std::string_view::npos) {
            stepback();
            return true;
        }
        if (watched != nullptr && watched->first_met < 0) watched->first_met = first_watched_in(head, watched->texts);
        if (lines_passed != nullptr) ++*lines_passed;
    }
}

// The fast search: over all the whole lines in the buffer at once, looking
// for line boundaries only where the label or a watched text lands. The 0x1A
// line is next_line's to tell: a region where the byte 0x1A comes at all
// before the label (real outputs hold none) is searched by find_in_lines
// instead. So it takes the same lines as find_in_lines, stops where it stops
// and meets the same watched text.
bool LineReader::find_in_buffer(std::string_view label, std::size_t columns, WatchedTexts* watched) {
    if (in_cut_line_ || label.empty()) return find_in_lines(label, columns, nullptr, watched);
    for (;;) {
        const char* const start = buffer_.get() + begin_;
        const char* const end = buffer_.get() + end_;
        // The bytes up to and including the last line feed, or all of them
        // at the end of the file: whole lines only.
        const char* region_end = end;
        if (!at_end_) {
            region_end = start;
            for (const char* p = end; p > start; --p) {
                if (p[-1] == '\n') {
                    region_end = p;
                    break;
                }
            }
        }
        if (region_end == start) {
            if (at_end_) return false;  // the true end: nothing taken
            // No whole line buffered: a line longer than the buffer, or
            // more to read first.
            if (begin_ == 0 && end_ == capacity_) return find_in_lines(label, columns, nullptr, watched);
            if (!refill()) fail(diag::read_error);
            continue;
        }
        const bool watching = watched != nullptr && watched->first_met < 0;
        const RegionFinds finds = search_region(start, region_end, label, columns,
                                                watching ? watched->texts : std::span<const std::string_view>{},
                                                watching ? watched->anchor : 0);
        if (finds.end_mark) return find_in_lines(label, columns, nullptr, watched);
        const char* const taken_end = finds.found != nullptr ? finds.found : region_end;
        // A watched text counts in the lines passed over, not in the found one.
        if (finds.watched >= 0 && finds.watched_line < taken_end) watched->first_met = finds.watched;
        if (finds.found != nullptr) {
            // The found line is the next to be read and the last taken.
            begin_ = static_cast<std::size_t>(finds.found - buffer_.get());
            note_last_line(begin_);
            return true;
        }
        // Every line of the region was taken: the last of them is the last
        // line taken.
        const char* last = region_end[-1] == '\n' ? region_end - 1 : region_end;
        while (last > start && last[-1] != '\n') --last;
        note_last_line(static_cast<std::size_t>(last - buffer_.get()));
        begin_ = static_cast<std::size_t>(region_end - buffer_.get());
        if (at_end_) return false;
        if (!refill()) fail(diag::read_error);
    }
}

int read_record(LineReader& file, char* dst, std::size_t width, bool* cut, bool* cut_text) {
    const Line line = file.next_line();
    if (line.kind == LineKind::end) return read_end;
    if (line.kind == LineKind::failed) return diag::read_error;
    bool longer = line.text.size() > width;
    bool text_past = longer && holds_non_blank(line.text.substr(width));
    if (!line.cut) {
        store_text(dst, width, line.text);
    } else {
        // A line longer than the buffer: its head gathered from the parts
        // (the buffer moves under each), the rest looked at and passed over.
        std::string head;
        for (Line part = line;;) {
            const std::size_t room = width - head.size();
            head.append(part.text.substr(0, room));
            if (part.text.size() > room) {
                longer = true;
                text_past = text_past || holds_non_blank(part.text.substr(room));
            }
            if (!part.cut) break;
            part = file.more_of_line();
            if (part.kind == LineKind::failed) return diag::read_error;
        }
        store_text(dst, width, head);
    }
    if (cut != nullptr) *cut = longer;
    if (cut_text != nullptr) *cut_text = text_past;
    return read_ok;
}

}  // namespace textrec
