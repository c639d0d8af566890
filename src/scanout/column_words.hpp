#pragma once
// Columns of a line looked at eight at a time, as one 64-bit word whose
// lowest byte is the leftmost column: the reading of an atom row at its
// columns tells digits and blanks apart, and joins digits into a value, a
// word at a time.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace scanout {

// The eight columns from p.
inline std::uint64_t word_at(const char* p) {
    std::uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&w, p, sizeof w);
    } else {
        for (int k = 7; k >= 0; --k) w = w << 8 | static_cast<unsigned char>(p[k]);
    }
    return w;
}

// A word of eight bytes b.
constexpr std::uint64_t each_byte(std::uint8_t b) { return 0x0101010101010101ULL * b; }
inline constexpr std::uint64_t blank_word = each_byte(' ');

// The high bit of every byte of w that is not a decimal digit. No byte's sum
// carries into the next, whatever the bytes.
constexpr std::uint64_t non_digits(std::uint64_t w) {
    const std::uint64_t x = w ^ each_byte('0');
    return (((x & each_byte(0x7F)) + each_byte(0x76)) | x) & each_byte(0x80);
}

// The value of eight digits, the leftmost in the lowest byte; a zero byte
// counts as the digit 0. Pairs, then fours, then the eight are joined.
constexpr std::uint32_t eight_digit_value(std::uint64_t digits) {
    std::uint64_t v = digits & each_byte(0x0F);
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
    return static_cast<std::uint32_t>((v * 10000 + (v >> 32)) & 0xFFFFFFFFULL);
}

// Whether the n columns from p, n at most 16, are all blanks. At least eight
// columns from p must be there to read, also for n below eight.
inline bool blank_columns(const char* p, std::size_t n) {
    if (n >= 8) return word_at(p) == blank_word && word_at(p + n - 8) == blank_word;
    return n == 0 || ((word_at(p) ^ blank_word) << (64 - 8 * n)) == 0;
}

}  // namespace scanout
