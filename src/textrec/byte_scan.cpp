/*
 * Finds the first byte of a small set in a stretch of memory, 64 bytes a step with the processor's
 * vector instructions and byte by byte for what is left. The width is picked at run time, and the
 * set's size then picks a loop of three or six compares. The widths agree on the result, the
 * lowest matching address or `end`, so they can stand in for one another. On other processors or
 * compilers the plain loop does all the work.
 */
#include "byte_scan.hpp"

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PARVOLITE_X86_SCAN 1
#else
#define PARVOLITE_X86_SCAN 0
#endif

namespace textrec {

// The search for a duplicate comes before the test for room, so adding a held byte to a full set
// still returns true. A false return leaves the set as it was.
bool ByteSet::add(char byte) {
    for (const char b : *this)
        if (b == byte) return true;
    if (count_ == max_bytes) return false;
    bytes_[count_++] = byte;
    return true;
}

namespace {

// Also finishes the vector loops, which leave it fewer than 64 bytes. An empty set matches nothing
// and gives `end`.
const char* find_plain(const char* from, const char* end, const ByteSet& set) {
    for (const char* p = from; p < end; ++p)
        for (const char b : set)
            if (*p == b) return p;
    return end;
}

}  // namespace

#if PARVOLITE_X86_SCAN
namespace {

// The set spread to `N` slots, the first byte repeated in those left over, so
// that each width has one loop of N compares a vector.
template <std::size_t N>
std::array<char, N> slots(const ByteSet& set) {
    std::array<char, N> bytes{};
    // A repeated byte adds no new matches: {a, b} in three slots becomes a, b, a. The set must not
    // be empty, or the slots would hold a zero byte and find it.
    for (std::size_t i = 0; i < N; ++i) bytes[i] = i < set.size() ? set.begin()[i] : set.begin()[0];
    return bytes;
}

// 64 bytes a step, one vector; the rest byte by byte.
template <std::size_t N>
__attribute__((target("avx512bw"))) const char* find_avx512(const char* p, const char* end, const ByteSet& set) {
    const std::array<char, N> bytes = slots<N>(set);
    __m512i want[N];
    for (std::size_t i = 0; i < N; ++i) want[i] = _mm512_set1_epi8(bytes[i]);
    // Comparing the distance left keeps the load inside the range. The load is an unaligned one,
    // so `p` may start anywhere.
    for (; end - p >= 64; p += 64) {
        const __m512i v = _mm512_loadu_si512(p);
        __mmask64 hits = _mm512_cmpeq_epi8_mask(v, want[0]);
        for (std::size_t i = 1; i < N; ++i) hits |= _mm512_cmpeq_epi8_mask(v, want[i]);
        // Bit k stands for p[k], so the lowest set bit is the first match: hits at 5 and 9 give
        // 0x220 and the answer p + 5. The count of trailing zeros is undefined for 0, hence the
        // test.
        if (hits != 0) return p + __builtin_ctzll(hits);
    }
    return find_plain(p, end, set);
}

// Matching bytes become 0xFF and the others 0. The target attribute allows AVX2 here without
// building the whole file for it.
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
        // Joining the halves lets a block without a match cost one test; the masks are built only
        // after a hit.
        const __m256i any = _mm256_or_si256(a, b);
        if (_mm256_testz_si256(any, any) != 0) continue;
        // The mask comes back as a signed int. Without the step through 32 unsigned bits, a hit at
        // byte 31 would spread ones over the upper half. A hit at byte 3 of the second vector is
        // bit 35.
        const std::uint64_t mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(a)) |
                                   std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(b))} << 32;
        return p + __builtin_ctzll(mask);
    }
    return find_plain(p, end, set);
}

// Needs no target attribute, since SSE2 belongs to the x86-64 baseline.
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
        // Sixteen bits come from each vector, so a hit at byte 2 of the third is bit 34.
        const std::uint64_t mask = static_cast<std::uint64_t>(_mm_movemask_epi8(a)) |
                                   static_cast<std::uint64_t>(_mm_movemask_epi8(b)) << 16 |
                                   static_cast<std::uint64_t>(_mm_movemask_epi8(c)) << 32 |
                                   static_cast<std::uint64_t>(_mm_movemask_epi8(d)) << 48;
        return p + __builtin_ctzll(mask);
    }
    return find_plain(p, end, set);
}

// Three slots: the label's first byte, 0x1A and one watched byte, the usual
// search; six for any set.
template <template <std::size_t> class Find>
const char* find_in_slots(const char* from, const char* end, const ByteSet& set) {
    if (set.size() <= 3) return Find<3>::in(from, end, set);
    return Find<ByteSet::max_bytes>::in(from, end, set);
}

// A function template cannot be a template argument, so a struct wraps each search for
// find_in_slots to choose the slot count.
template <std::size_t N>
struct Avx512 {
    static const char* in(const char* p, const char* end, const ByteSet& set) { return find_avx512<N>(p, end, set); }
};
template <std::size_t N>
struct Avx2 {
    static const char* in(const char* p, const char* end, const ByteSet& set) { return find_avx2<N>(p, end, set); }
};
template <std::size_t N>
struct Sse2 {
    static const char* in(const char* p, const char* end, const ByteSet& set) { return find_sse2<N>(p, end, set); }
};

ScanWidth widest() {
    if (__builtin_cpu_supports("avx512bw") != 0) return ScanWidth::avx512;
    if (__builtin_cpu_supports("avx2") != 0) return ScanWidth::avx2;
    return ScanWidth::sse2;
}

}  // namespace

bool has_scan_width(ScanWidth width) {
    static const ScanWidth best = widest();
    // Relies on ScanWidth being declared from narrowest to widest.
    return width <= best;
}

const char* find_any_byte_at(ScanWidth width, const char* from, const char* end, const ByteSet& set) {
    // Must come before the vector searches, whose slots need at least one byte.
    if (set.size() == 0) return end;
    // Running instructions the processor lacks would end the program, so such a width falls back
    // to the plain loop.
    if (!has_scan_width(width)) return find_plain(from, end, set);
    switch (width) {
        case ScanWidth::avx512: return find_in_slots<Avx512>(from, end, set);
        case ScanWidth::avx2: return find_in_slots<Avx2>(from, end, set);
        case ScanWidth::sse2: return find_in_slots<Sse2>(from, end, set);
        case ScanWidth::plain: break;
    }
    return find_plain(from, end, set);
}

const char* find_any_byte(const char* from, const char* end, const ByteSet& set) {
    static const ScanWidth best = widest();
    return find_any_byte_at(best, from, end, set);
}
#else
bool has_scan_width(ScanWidth width) { return width == ScanWidth::plain; }

const char* find_any_byte_at(ScanWidth, const char* from, const char* end, const ByteSet& set) {
    return find_plain(from, end, set);
}

const char* find_any_byte(const char* from, const char* end, const ByteSet& set) { return find_plain(from, end, set); }
#endif

}  // namespace textrec
