#pragma once
// Where a LineWriter's bytes go. A sink knows nothing of lines.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "failure.hpp"
#include "platform/platform.hpp"

namespace textrec {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all n bytes; `written` counts those that went out.
    virtual platform::Fault write(const char* bytes, std::size_t n, std::size_t& written) = 0;
    // Cuts what was written back to its first `size` bytes.
    virtual platform::Outcome cut_to(std::uint64_t) { return {}; }
    // Closes; false when the system reports that written data may be lost.
    virtual bool close() { return true; }
    // Closes and removes what was written: for an unfinished file.
    virtual platform::Outcome remove() { return {}; }
    // Why what was written may not be removed with its name, while the sink
    // is open: the name is a symbolic link, the file has other names, or the
    // name leads elsewhere now (UnfinishedFile::Fate and its details). Nothing
    // when the name and the file are the run's alone.
    virtual std::optional<UnfinishedFile> shared_with_other_names() const { return std::nullopt; }
};

// A file opened for writing; it may have been opened for reading only, when
// it may not be written (the first write is then refused).
class FileSink final : public ByteSink {
public:
    FileSink(platform::Handle handle, std::string name) : handle_(handle), name_(std::move(name)) {}
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    platform::Fault write(const char* bytes, std::size_t n, std::size_t& written) override;
    platform::Outcome cut_to(std::uint64_t size) override;
    bool close() override;
    platform::Outcome remove() override;
    std::optional<UnfinishedFile> shared_with_other_names() const override;

private:
    platform::Handle handle_;
    std::string name_;
};

// Standard output.
class ConsoleSink final : public ByteSink {
public:
    platform::Fault write(const char* bytes, std::size_t n, std::size_t& written) override;
};

// A string in memory, which must outlive the sink (tests and fuzzing).
class MemorySink final : public ByteSink {
public:
    explicit MemorySink(std::string* bytes) : bytes_(bytes) {}
    platform::Fault write(const char* bytes, std::size_t n, std::size_t& written) override;

private:
    std::string* bytes_;
};

}  // namespace textrec
