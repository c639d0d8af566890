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

// The first byte in [from, end) that the set holds, or end. With AVX-512,
// AVX2 or SSE2, the widest the processor has (64, 32 or 16 bytes compared at
// a time), byte by byte elsewhere; the same answer either way.
const char* find_any_byte(const char* from, const char* end, const ByteSet& set);

// The same at a given width, which the tests compare with the plain form:
// byte by byte where the processor lacks it.
enum class ScanWidth { plain, sse2, avx2, avx512 };
const char* find_any_byte_at(ScanWidth width, const char* from, const char* end, const ByteSet& set);
// Whether the processor has the width (plain is everywhere).
bool has_scan_width(ScanWidth width);

}  // namespace textrec
