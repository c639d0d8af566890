#pragma once
// Readers over given bytes for the tests: from memory or from a real file,
// the simplest model of the line rules to check reads against (line_model.hpp),
// and a way to catch the diagnostic a call ends with.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/line_model.hpp"
#include "support/program_runner.hpp"
#include "textrec/failure.hpp"
#include "textrec/line_reader.hpp"

namespace testsupport {

enum class Source { memory, file };

inline const char* source_name(Source s) { return s == Source::memory ? "memory" : "file"; }

// One way of reading the same bytes: a real file (always with the file
// buffer), or memory with a buffer of the given size.
struct ReaderSetup {
    Source source;
    std::size_t buffer_size = textrec::LineReader::file_buffer_size;
};

// The setups the line rules are checked under: a real file, memory with the
// file buffer, and memory with buffers so small (the smallest there is) that
// most lines come cut and every line end meets a buffer end somewhere.
inline constexpr ReaderSetup reader_setups[] = {
    {Source::file}, {Source::memory}, {Source::memory, 7}, {Source::memory, textrec::LineReader::min_buffer_size}};

inline std::string setup_name(const ReaderSetup& setup) {
    std::string name = source_name(setup.source);
    if (setup.buffer_size != textrec::LineReader::file_buffer_size)
        name += "_buffer_" + std::to_string(setup.buffer_size);
    return name;
}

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
    OpenedReader(const ReaderSetup& setup, std::string content, int unit = 10)
        : OpenedReader(setup.source, std::move(content), unit, setup.buffer_size) {}
    textrec::LineReader& reader() { return *reader_; }
    textrec::LineReader& operator*() { return *reader_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::string content_;
    std::optional<TempDir> dir_;
    std::filesystem::path path_;
    std::optional<textrec::LineReader> reader_;
};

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
