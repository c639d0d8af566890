#pragma once
// Helpers shared by the text-record tests: a LineFile over given bytes, from
// memory or from a real file, a naive line model to check reads against, and
// a way to catch the diagnostic a call ends with.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/program_runner.hpp"
#include "textrec/failure.hpp"
#include "textrec/line_file.hpp"

namespace textrec_test {

enum class Source { memory, file };

inline const char* source_name(Source s) { return s == Source::memory ? "memory" : "file"; }

// The bytes as an open LineFile; a real file lives in its own temporary directory.
class Opened {
public:
    Opened(std::string content, Source source, int unit = 10) : content_(std::move(content)) {
        if (source == Source::memory) {
            file_.emplace(textrec::LineFile::from_memory(content_, unit, "memory"));
        } else {
            dir_.emplace();
            path_ = dir_->path() / "input.txt";
            testsupport::write_file(path_, content_);
            file_.emplace(textrec::LineFile::openold(path_.string(), unit));
        }
    }
    textrec::LineFile& file() { return *file_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::string content_;
    std::optional<testsupport::TempDir> dir_;
    std::filesystem::path path_;
    std::optional<textrec::LineFile> file_;
};

// Lines of the bytes by the simplest reading of the line rules.
struct ModelLine {
    std::string text;
    bool end_mark = false;  // the line is the single byte 0x1A
};

inline std::vector<ModelLine> split_lines(std::string_view bytes) {
    std::vector<ModelLine> lines;
    std::string current;
    bool pending = false;
    auto finish = [&] {
        if (!current.empty() && current.back() == '\r') current.pop_back();
        const bool mark = current == "\x1A";
        lines.push_back({mark ? std::string() : current, mark});
        current.clear();
        pending = false;
    };
    for (const char c : bytes) {
        if (c == '\n') {
            finish();
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending) finish();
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
    // The label search: lines read one by one into a field of `columns`.
    bool find(std::string_view label, std::size_t columns) {
        for (;;) {
            const auto line = read();
            if (!line) return false;
            std::string field = line->substr(0, columns);
            field.resize(columns, ' ');
            if (field.find(label) != std::string::npos) {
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
inline std::optional<std::string> read_into(textrec::LineFile& file, std::size_t w, char fill = '#') {
    std::string field(w, fill);
    const int status = file.read_record(field.data(), w);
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

}  // namespace textrec_test
