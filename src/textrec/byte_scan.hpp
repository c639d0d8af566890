#pragma once
// The first of a few bytes in a stretch of memory, looked for in one pass: the
// label search's one loop over a block, which would otherwise follow each
// byte with a memchr trail of its own and read the block once per byte.

#include <array>
#include <cstddef>

namespace textrec {

class ByteSet {
public:
    static constexpr std::size_t max_bytes = 6;
    // Adds `byte` unless the set holds it already; false when it is full.
    bool add(char byte);
    std::size_t size() const { return count_; }
    const char* begin() const { return bytes_.data(); }
    const char* end() const { return bytes_.data() + count_; }

private:
    std::array<char, max_bytes> bytes_{};
    std::size_t count_ = 0;
};

// The first byte in [from, end) that the set holds, or end. With SSE2 or AVX2
// where the processor has it (16 or 32 bytes compared at a time), plain
// otherwise; the same answer either way.
const char* find_any_byte(const char* from, const char* end, const ByteSet& set);
// The same, 16 bytes at a time where SSE2 is (what find_any_byte does
// without AVX2), byte by byte elsewhere.
const char* find_any_byte_narrow(const char* from, const char* end, const ByteSet& set);
// The same, byte by byte: the plain form, which the tests compare it with.
const char* find_any_byte_plain(const char* from, const char* end, const ByteSet& set);

}  // namespace textrec
