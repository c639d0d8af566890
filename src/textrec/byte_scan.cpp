#include "byte_scan.hpp"

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PARVOLITE_X86_SCAN 1
#else
#define PARVOLITE_X86_SCAN 0
#endif

namespace textrec {

bool ByteSet::add(char byte) {
    for (const char b : *this)
        if (b == byte) return true;
    if (count_ == max_bytes) return false;
    bytes_[count_++] = byte;
    return true;
}

const char* find_any_byte_plain(const char* from, const char* end, const ByteSet& set) {
    for (const char* p = from; p < end; ++p)
        for (const char b : set)
            if (*p == b) return p;
    return end;
}

#if PARVOLITE_X86_SCAN
namespace {

// The set spread to `N` slots, the first byte repeated in those left over, so
// that each width has one loop of N compares a vector.
template <std::size_t N>
std::array<char, N> slots(const ByteSet& set) {
    std::array<char, N> bytes{};
    for (std::size_t i = 0; i < N; ++i) bytes[i] = i < set.size() ? set.begin()[i] : set.begin()[0];
    return bytes;
}

template <std::size_t N>
__attribute__((target("avx2"))) inline __m256i hits_avx2(const char* p, const __m256i (&want)[N]) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i m = _mm256_cmpeq_epi8(v, want[0]);
    for (std::size_t i = 1; i < N; ++i) m = _mm256_or_si256(m, _mm256_cmpeq_epi8(v, want[i]));
    return m;
}

// 64 bytes a step, two vectors of 32; the rest byte by byte.
template <std::size_t N>
__attribute__((target("avx2"))) const char* find_avx2(const char* p, const char* end, const ByteSet& set) {
    const std::array<char, N> bytes = slots<N>(set);
    __m256i want[N];
    for (std::size_t i = 0; i < N; ++i) want[i] = _mm256_set1_epi8(bytes[i]);
    for (; end - p >= 64; p += 64) {
        const __m256i a = hits_avx2<N>(p, want);
        const __m256i b = hits_avx2<N>(p + 32, want);
        const __m256i any = _mm256_or_si256(a, b);
        if (_mm256_testz_si256(any, any) != 0) continue;
        const std::uint64_t mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(a)) |
                                   std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(b))} << 32;
        return p + __builtin_ctzll(mask);
    }
    return find_any_byte_plain(p, end, set);
}

template <std::size_t N>
inline __m128i hits_sse2(const char* p, const __m128i (&want)[N]) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i m = _mm_cmpeq_epi8(v, want[0]);
    for (std::size_t i = 1; i < N; ++i) m = _mm_or_si128(m, _mm_cmpeq_epi8(v, want[i]));
    return m;
}

// 64 bytes a step, four vectors of 16; the rest byte by byte.
template <std::size_t N>
const char* find_sse2(const char* p, const char* end, const ByteSet& set) {
    const std::array<char, N> bytes = slots<N>(set);
    __m128i want[N];
    for (std::size_t i = 0; i < N; ++i) want[i] = _mm_set1_epi8(bytes[i]);
    for (; end - p >= 64; p += 64) {
        const __m128i a = hits_sse2<N>(p, want);
        const __m128i b = hits_sse2<N>(p + 16, want);
        const __m128i c = hits_sse2<N>(p + 32, want);
        const __m128i d = hits_sse2<N>(p + 48, want);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
        const std::uint64_t mask = static_cast<std::uint64_t>(_mm_movemask_epi8(a)) |
                                   static_cast<std::uint64_t>(_mm_movemask_epi8(b)) << 16 |
                                   static_cast<std::uint64_t>(_mm_movemask_epi8(c)) << 32 |
                                   static_cast<std::uint64_t>(_mm_movemask_epi8(d)) << 48;
        return p + __builtin_ctzll(mask);
    }
    return find_any_byte_plain(p, end, set);
}

}  // namespace

const char* find_any_byte(const char* from, const char* end, const ByteSet& set) {
    if (set.size() == 0) return end;
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    if (!avx2) return find_any_byte_narrow(from, end, set);
    // Three slots: the label's first byte, 0x1A and one watched byte, the
    // usual search; six for any set.
    if (set.size() <= 3) return find_avx2<3>(from, end, set);
    return find_avx2<ByteSet::max_bytes>(from, end, set);
}

const char* find_any_byte_narrow(const char* from, const char* end, const ByteSet& set) {
    if (set.size() == 0) return end;
    return set.size() <= 3 ? find_sse2<3>(from, end, set) : find_sse2<ByteSet::max_bytes>(from, end, set);
}
#else
const char* find_any_byte(const char* from, const char* end, const ByteSet& set) {
    return find_any_byte_plain(from, end, set);
}

const char* find_any_byte_narrow(const char* from, const char* end, const ByteSet& set) {
    return find_any_byte_plain(from, end, set);
}
#endif

}  // namespace textrec
