#pragma once
// The simplest reading of the line rules, for tests and fuzz targets to check
// a reader against: lines end at LF, a last line may lack it, one CR before
// the LF (or at the very end) is dropped, and a line that is then the single
// byte 0x1A reads as the end. Standard library only.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct ModelLine {
    std::string text;
    bool end_mark = false;  // the 0x1A line
};

inline std::vector<ModelLine> split_lines(std::string_view bytes) {
    std::vector<ModelLine> lines;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t lf = bytes.find('\n', i);
        const std::size_t stop = lf == std::string_view::npos ? bytes.size() : lf;
        std::string_view line = bytes.substr(i, stop - i);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const bool mark = line == "\x1A";
        lines.push_back({mark ? std::string() : std::string(line), mark});
        i = lf == std::string_view::npos ? bytes.size() : lf + 1;
    }
    return lines;
}

// What a reader should see: next line, last line taken, end of file.
class LineModel {
public:
    explicit LineModel(std::string_view bytes) : lines_(split_lines(bytes)) {}

    // The line read, or nothing when the read meets the end of the file.
    std::optional<std::string> read() {
        stopped_at_end_mark_ = false;
        if (next_ == lines_.size()) return std::nullopt;
        const std::size_t i = next_++;
        last_ = i;
        stopped_at_end_mark_ = lines_[i].end_mark;
        if (lines_[i].end_mark) return std::nullopt;
        return lines_[i].text;
    }
    // The last read met a 0x1A line, not the true end.
    bool stopped_at_end_mark() const { return stopped_at_end_mark_; }
    void stepback() {
        stopped_at_end_mark_ = false;
        if (last_) next_ = *last_;
    }
    bool at_end() const { return next_ == lines_.size(); }
    void tostart() {
        stopped_at_end_mark_ = false;
        next_ = 0;
        last_.reset();
    }
    // The label search: lines read one by one, the label looked for in the
    // first `columns` characters.
    bool find(std::string_view label, std::size_t columns) {
        for (;;) {
            const auto line = read();
            if (!line) return false;
            if (line->substr(0, columns).find(label) != std::string::npos) {
                stepback();
                return true;
            }
        }
    }

    // The same search, looking out for `watched` in the lines it passes
    // over: `first_met` is the index of the one met first (the earliest
    // line, there the leftmost, at one place the first listed), or -1.
    bool find(std::string_view label, std::size_t columns, const std::vector<std::string>& watched, int& first_met) {
        first_met = -1;
        for (;;) {
            const auto line = read();
            if (!line) return false;
            const std::string head = line->substr(0, columns);
            if (head.find(label) != std::string::npos) {
                stepback();
                return true;
            }
            std::size_t leftmost = std::string::npos;
            for (std::size_t k = 0; first_met < 0 && k < watched.size(); ++k) {
                const std::size_t at = head.find(watched[k]);
                if (at != std::string::npos && (leftmost == std::string::npos || at < leftmost)) leftmost = at;
            }
            for (std::size_t k = 0; first_met < 0 && leftmost != std::string::npos && k < watched.size(); ++k)
                if (head.compare(leftmost, watched[k].size(), watched[k]) == 0) first_met = static_cast<int>(k);
        }
    }

private:
    std::vector<ModelLine> lines_;
    std::size_t next_ = 0;
    std::optional<std::size_t> last_;
    bool stopped_at_end_mark_ = false;
};

// A value stored into a field of width w by the storing rule.
inline std::string stored(std::string_view value, std::size_t w) {
    std::string field(value.substr(0, w));
    field.resize(w, ' ');
    return field;
}

}  // namespace testsupport
