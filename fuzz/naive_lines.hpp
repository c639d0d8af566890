#pragma once
// A plain line splitter, the oracle of the line reader: lines end at LF, a
// last line may lack it, one CR before the LF (or at the very end) is
// dropped, and a line that is then the single byte 0x1A reads as end of file.

#include <string_view>
#include <vector>

namespace fuzzsupport {

struct NaiveLine {
    std::string_view text;  // without its LF and the one dropped CR
    bool end_mark;          // the 0x1A line
};

inline std::vector<NaiveLine> split_lines(std::string_view content) {
    std::vector<NaiveLine> lines;
    std::size_t i = 0;
    while (i < content.size()) {
        const std::size_t lf = content.find('\n', i);
        const std::size_t stop = lf == std::string_view::npos ? content.size() : lf;
        std::string_view line = content.substr(i, stop - i);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back({line, line == "\x1A"});
        i = lf == std::string_view::npos ? content.size() : lf + 1;
    }
    return lines;
}

}  // namespace fuzzsupport
