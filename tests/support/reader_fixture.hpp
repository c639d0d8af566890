#pragma once
// Readers over given bytes for the tests: from memory or from a real file,
// the simplest model of the line rules to check reads against, and a way to
// catch the diagnostic a call ends with.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/program_runner.hpp"
#include "textrec/failure.hpp"
#include "textrec/line_reader.hpp"

namespace testsupport {

enum class Source { memory, file };

inline const char* source_name(Source s) { return s == Source::memory ? "memory" : "file"; }

// The bytes as an open LineReader; a real file lives in its own temporary
// directory. A small buffer makes lines longer than it come cut.
class OpenedReader {
public:
    OpenedReader(Source source, std::string content, int unit = 10,
                 std::size_t buffer_size = textrec::LineReader::file_buffer_size)
        : content_(std::move(content)) {
        if (source == Source::memory) {
            reader_.emplace(textrec::LineReader::from_memory(content_, unit, "memory", buffer_size));
        } else {
            dir_.emplace();
            path_ = dir_->path() / "input.txt";
            write_file(path_, content_);
            reader_.emplace(textrec::LineReader::openold(path_.string(), unit));
        }
    }
    textrec::LineReader& reader() { return *reader_; }
    textrec::LineReader& operator*() { return *reader_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::string content_;
    std::optional<TempDir> dir_;
    std::filesystem::path path_;
    std::optional<textrec::LineReader> reader_;
};

// Lines of the bytes by the simplest reading of the line rules: lines end at
// LF, a last line may lack it, one CR before the LF (or at the very end) is
// dropped, and a line that is then the single byte 0x1A reads as the end.
struct ModelLine {
    std::string text;
    bool end_mark = false;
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
        if (next_ == lines_.size()) return std::nullopt;
        const std::size_t i = next_++;
        last_ = i;
        if (lines_[i].end_mark) return std::nullopt;
        return lines_[i].text;
    }
    void stepback() {
        if (last_) next_ = *last_;
    }
    bool at_end() const { return next_ == lines_.size(); }
    void tostart() {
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

private:
    std::vector<ModelLine> lines_;
    std::size_t next_ = 0;
    std::optional<std::size_t> last_;
};

// A value stored into a field of width w by the storing rule.
inline std::string stored(std::string_view value, std::size_t w) {
    std::string field(value.substr(0, w));
    field.resize(w, ' ');
    return field;
}

// Reads one line into a field of width w: the field, or nothing at the end.
inline std::optional<std::string> read_into(textrec::LineReader& file, std::size_t w, char fill = '#') {
    std::string field(w, fill);
    const int status = textrec::read_record(file, field.data(), w);
    if (status == textrec::read_end) return std::nullopt;
    if (status != textrec::read_ok) throw textrec::IoFailure(status, file.unit(), file.name());
    return field;
}

// The diagnostic `f` ends with, or nothing when it returns.
template <class F>
std::optional<textrec::IoFailure> failure_of(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const textrec::IoFailure& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace testsupport
