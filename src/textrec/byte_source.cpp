#include "byte_source.hpp"

#include <cstring>

namespace textrec {

FileSource::FileSource(platform::Handle handle) : handle_(handle) {
    if (const std::optional<platform::FileFacts> facts = platform::file_facts(handle)) size_at_open_ = facts->size;
}

FileSource::~FileSource() { platform::close_file(handle_); }

std::int64_t FileSource::read(char* buffer, std::size_t n) {
    if (const std::int64_t check = recheck_last_bytes(); check < 0) return check;
    const std::int64_t got = platform::read_bytes(handle_, buffer, n);
    if (got > 0) {
        keep_last_bytes(buffer, static_cast<std::size_t>(got));
        position_ += static_cast<std::uint64_t>(got);
    }
    if (got == 0) {
        const std::optional<platform::FileFacts> facts = platform::file_facts(handle_);
        if (!facts || facts->size < position_ || facts->size < size_at_open_) return -1;
    }
    return got;
}

// One small positioned read per block read: 0 when the bytes are as they
// were, -1 when they are not or cannot be read, platform::read_interrupted.
std::int64_t FileSource::recheck_last_bytes() {
    if (last_size_ == 0) return 0;
    char now[recheck_size];
    const std::int64_t got = platform::read_at(handle_, last_offset_, now, last_size_);
    if (got == platform::read_interrupted) return got;
    return got == static_cast<std::int64_t>(last_size_) && std::memcmp(now, last_, last_size_) == 0 ? 0 : -1;
}

// The bytes just read, at position_: a short read right after the last one
// adds to what is kept, so that a file read in small steps as it grows is
// still compared over the whole width.
void FileSource::keep_last_bytes(const char* bytes, std::size_t n) {
    // A long read fills the window by itself, and after a seek elsewhere the old bytes no longer
    // adjoin the new ones; either way the window starts afresh.
    if (n >= recheck_size || last_offset_ + last_size_ != position_) {
        const std::size_t k = n < recheck_size ? n : recheck_size;
        std::memcpy(last_, bytes + n - k, k);
        last_size_ = k;
        last_offset_ = position_ + n - k;
        return;
    }
    // With 50 bytes kept and 20 new, the last 44 old ones stay, making 64. The move goes first,
    // and is a memmove because the ranges can overlap.
    const std::size_t keep = last_size_ + n > recheck_size ? recheck_size - n : last_size_;
    std::memmove(last_, last_ + last_size_ - keep, keep);
    std::memcpy(last_ + keep, bytes, n);
    last_size_ = keep + n;
    last_offset_ = position_ + n - last_size_;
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
    // Written as a subtraction so that a huge n cannot overflow; position_ never exceeds the size.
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
