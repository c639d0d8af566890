#pragma once
// Where a LineReader's bytes come from. A source knows nothing of lines: it
// hands out bytes and, where it can, goes back to an earlier offset.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/platform.hpp"

namespace textrec {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to n bytes into buffer: their count, 0 at the end, -1 on a failure,
    // platform::read_interrupted when a noted stop signal ended a wait for them.
    virtual std::int64_t read(char* buffer, std::size_t n) = 0;
    // The next read starts at `offset`; false when the source cannot go there.
    virtual bool seek(std::uint64_t offset) = 0;
};

// A regular file, read in large blocks. Closes its handle when destroyed.
class FileSource final : public ByteSource {
public:
    explicit FileSource(platform::Handle handle);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // A file that grows (its program still writing) is read on; one that
    // was rewritten or cut while being read is a failure:
    // - before each read, the last bytes read so far (up to recheck_size)
    //   are read again where they stand and must be unchanged, which an
    //   append leaves them and a rewrite does not (a rewrite that leaves
    //   exactly those bytes as they were cannot be seen);
    // - at the end, the file must be no shorter than when it was opened, or
    //   than what was read of it.
    std::int64_t read(char* buffer, std::size_t n) override;
    bool seek(std::uint64_t offset) override;
    platform::Handle handle() const { return handle_; }

    static constexpr std::size_t recheck_size = 64;

private:
    std::int64_t recheck_last_bytes();
    void keep_last_bytes(const char* bytes, std::size_t n);

    platform::Handle handle_;
    std::uint64_t position_ = 0;
    std::uint64_t size_at_open_ = 0;
    // A copy of the last bytes read, which were at offset last_offset_.
    char last_[recheck_size] = {};
    std::size_t last_size_ = 0;
    std::uint64_t last_offset_ = 0;
};

// Standard input, one byte per call, so that nothing past the line in use is
// taken from it (a later reader of standard input sees the following line).
// `before_read`, when set, is called before every read: the console puts out
// there what the run has written to standard output, so that a prompt is out
// before its answer is read.
class ConsoleSource final : public ByteSource {
public:
    explicit ConsoleSource(std::function<void()> before_read) : before_read_(std::move(before_read)) {}
    std::int64_t read(char* buffer, std::size_t n) override;
    bool seek(std::uint64_t) override { return false; }

private:
    std::function<void()> before_read_;
};

// Bytes in memory, which must outlive the source (tests and fuzzing).
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::int64_t read(char* buffer, std::size_t n) override;
    bool seek(std::uint64_t offset) override;

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

}  // namespace textrec
