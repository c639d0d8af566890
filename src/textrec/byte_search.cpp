/*
 * Finds the first of two byte values in a range. The public function picks a path on each call:
 * 128-byte AVX2 steps where the build and the processor allow them, two memchr passes otherwise.
 * The AVX2 path hands its remainder to the memchr passes, so both give the same answer.
 */
#include "byte_search.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PARVOLITE_HAVE_AVX2_SEARCH 1
#endif

namespace textrec {

namespace {

// Two memchr passes, the second only up to the first one's hit.
const char* find_either_memchr(const char* p, const char* end, char a, char b) {
    const auto n = static_cast<std::size_t>(end - p);
    const void* hit_a = std::memchr(p, static_cast<unsigned char>(a), n);
    const char* limit = hit_a != nullptr ? static_cast<const char*>(hit_a) : end;
    // Searching only before the first hit means that a hit for b is the earlier one; without it,
    // limit is the answer, be it the hit for a or end.
    const void* hit_b = std::memchr(p, static_cast<unsigned char>(b), static_cast<std::size_t>(limit - p));
    return hit_b != nullptr ? static_cast<const char*>(hit_b) : limit;
}

#if defined(PARVOLITE_HAVE_AVX2_SEARCH)
// 128 bytes per step with 32-byte compares; the bytes after the last whole
// step are left to the memchr passes.
__attribute__((target("avx2"))) const char* find_either_avx2(const char* p, const char* end, char a, char b) {
    constexpr std::size_t step = 128;
    const __m256i va = _mm256_set1_epi8(a);
    const __m256i vb = _mm256_set1_epi8(b);
    // Whole steps only, so no load reads past end.
    while (static_cast<std::size_t>(end - p) >= step) {
        __m256i parts[4];
        for (std::size_t i = 0; i < 4; ++i) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
            parts[i] = _mm256_or_si256(_mm256_cmpeq_epi8(v, va), _mm256_cmpeq_epi8(v, vb));
        }
        // One test on the four results joined keeps the common step without a match cheap; the
        // parts are looked at singly only after a hit.
        const __m256i any = _mm256_or_si256(_mm256_or_si256(parts[0], parts[1]), _mm256_or_si256(parts[2], parts[3]));
        if (_mm256_movemask_epi8(any) != 0) {
            for (std::size_t i = 0; i < 4; ++i) {
                const auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(parts[i]));
                // Bit k of the mask stands for byte k, so the lowest set bit is the earliest
                // match: part 2 with lowest bit 5 gives p + 69.
                if (bits != 0) return p + 32 * i + std::countr_zero(bits);
            }
        }
        p += step;
    }
    return find_either_memchr(p, end, a, b);
}

bool have_avx2() {
    // The processor is asked once; later calls reuse the answer.
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

}  // namespace

const char* find_either(const char* p, const char* end, char a, char b) {
#if defined(PARVOLITE_HAVE_AVX2_SEARCH)
    if (have_avx2()) return find_either_avx2(p, end, a, b);
#endif
    return find_either_memchr(p, end, a, b);
}

}  // namespace textrec
