#include "byte_source.hpp"

#include <cstring>

namespace textrec {

FileSource::FileSource(platform::Handle handle) : handle_(handle) {
    if (const std::optional<platform::FileFacts> facts = platform::file_facts(handle)) size_at_open_ = facts->size;
}

FileSource::~FileSource() { platform::close_file(handle_); }

std::int64_t FileSource::read(char* buffer, std::size_t n) {
    const std::int64_t got = platform::read_bytes(handle_, buffer, n);
    if (got > 0) position_ += static_cast<std::uint64_t>(got);
    if (got == 0) {
        const std::optional<platform::FileFacts> facts = platform::file_facts(handle_);
        if (!facts || facts->size < position_ || facts->size < size_at_open_) return -1;
    }
    return got;
}

bool FileSource::seek(std::uint64_t offset) {
    if (!platform::seek_to(handle_, offset)) return false;
    position_ = offset;
    return true;
}

std::int64_t ConsoleSource::read(char* buffer, std::size_t n) {
    if (n == 0) return 0;
    if (before_read_) before_read_();
    return platform::read_bytes(platform::standard_input(), buffer, 1);
}

std::int64_t MemorySource::read(char* buffer, std::size_t n) {
    const std::size_t k = n < bytes_.size() - position_ ? n : bytes_.size() - position_;
    if (k > 0) std::memcpy(buffer, bytes_.data() + position_, k);
    position_ += k;
    return static_cast<std::int64_t>(k);
}

bool MemorySource::seek(std::uint64_t offset) {
    if (offset > bytes_.size()) return false;
    position_ = static_cast<std::size_t>(offset);
    return true;
}

}  // namespace textrec
