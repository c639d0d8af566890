#pragma once
// Decimal digits read eight bytes at a time from a 64-bit word, the first
// byte lowest: the readers of plain numbers use these on little-endian
// machines and read byte by byte elsewhere.

#include <bit>
#include <cstdint>
#include <cstring>

namespace textrec {

inline constexpr bool word_at_a_time = std::endian::native == std::endian::little;

inline std::uint64_t load_word(const char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, 8);
    return word;
}

constexpr std::uint64_t every_byte(unsigned char b) { return std::uint64_t{0x0101010101010101} * b; }

// How many of the word's bytes, from the first, are decimal digits (0 to 8).
// A carry out of a byte of 0xFA or more reaches only later bytes, and such a
// byte already ends the digits.
inline int leading_digits(std::uint64_t word) {
    constexpr std::uint64_t high_nibbles = every_byte(0xF0);
    const std::uint64_t off =
        ((word & high_nibbles) ^ every_byte('0')) | (((word + every_byte(6)) & high_nibbles) ^ every_byte('0'));
    return off == 0 ? 8 : std::countr_zero(off) >> 3;
}

// The value of the word's first n (1 to 8) bytes, all digits, read as one
// decimal number. The borrows of the subtraction start only at the first
// byte that is not a digit, and the shift drops that byte and all after it.
inline std::uint32_t digits_value(std::uint64_t word, int n) {
    if (n == 1) return static_cast<std::uint32_t>(word & 0xFF) - '0';
    std::uint64_t v = (word - every_byte('0')) << (8 * (8 - n));
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FF) * (100 + (std::uint64_t{1000000} << 32)) +
         ((v >> 16) & 0x000000FF000000FF) * (1 + (std::uint64_t{10000} << 32))) >>
        32;
    return static_cast<std::uint32_t>(v);
}

}  // namespace textrec
