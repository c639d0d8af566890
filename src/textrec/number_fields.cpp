#include "number_fields.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "fast_paths.hpp"

namespace textrec {

namespace {

// Right-aligns text[0..n) in w columns; asterisks when it does not fit.
int right_align(char* out, const char* text, int n, int w) {
    if (n > w) {
        std::memset(out, '*', static_cast<std::size_t>(w));
    } else {
        std::memset(out, ' ', static_cast<std::size_t>(w - n));
        std::memcpy(out + (w - n), text, static_cast<std::size_t>(n));
    }
    return w;
}

constexpr std::uint64_t powers_of_ten[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// The magnitude rounded to d decimals, as a count of 10^-d, exactly: the
// binary value times 10^d in 128 bits, ties to even. False when the value
// is 2^33 or more, or d is above 9.
bool scaled_magnitude(double magnitude, int d, std::uint64_t& scaled) {
    if (d > 9 || !(magnitude < 0x1p33)) return false;
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased = static_cast<int>(bits >> 52);
    // magnitude = mantissa / 2^shift; below 2^-100 it rounds to zero.
    const int shift = 1075 - biased;
    if (biased == 0 || shift > 100) {
        scaled = 0;
        return true;
    }
    __extension__ using u128 = unsigned __int128;
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const u128 product = static_cast<u128>(mantissa) * powers_of_ten[d];
    std::uint64_t q = static_cast<std::uint64_t>(product >> shift);
    const u128 rest = product & ((static_cast<u128>(1) << shift) - 1);
    const u128 half = static_cast<u128>(1) << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    scaled = q;
    return true;
}

// The text of a fixed-point field for a magnitude given as a count of
// 10^-d (see scaled_magnitude), without a library call: the digits, a
// point and the decimals, after a minus sign for a negative value that does
// not round to zero. Returns the end.
char* scaled_text(char* text, std::uint64_t scaled, int d, bool negative) {
    char digits[32];
    int n = 0;
    for (std::uint64_t v = scaled; n <= d || v != 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
    char* p = text;
    if (negative && scaled != 0) *p++ = '-';
    for (int i = n - 1; i >= d; --i) *p++ = digits[i];
    *p++ = '.';
    for (int i = d - 1; i >= 0; --i) *p++ = digits[i];
    return p;
}

}  // namespace

int format_zero_filled(char* out, std::int64_t value, int w, int m) {
    char digits[32];
    const std::uint64_t magnitude =
        value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const int ndigits = static_cast<int>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    char text[96];
    int n = 0;
    if (value < 0) text[n++] = '-';
    for (int i = ndigits; i < m && n < max_field_width; ++i) text[n++] = '0';
    std::memcpy(text + n, digits, static_cast<std::size_t>(ndigits));
    n += ndigits;
    return right_align(out, text, n, w);
}

int format_fixed_point(char* out, double value, int w, int d) {
    if (std::isnan(value)) return right_align(out, "NaN", 3, w);
    if (std::isinf(value)) return value < 0 ? right_align(out, "-Infinity", 9, w) : right_align(out, "Infinity", 8, w);
    if (d < 0) d = 0;
    if (d > max_field_width) d = max_field_width;
    std::uint64_t scaled = 0;
    if (use_fast_paths && scaled_magnitude(std::fabs(value), d, scaled)) {
        char text[40];
        const bool negative = std::signbit(value);
        char* end = scaled_text(text, scaled, d, negative);
        int len = static_cast<int>(end - text);
        const char* body = text;
        // A leading "0" gives way to the sign when the field has no other room.
        if (negative && scaled != 0 && len == w + 1 && text[1] == '0' && text[2] == '.') {
            ++body;
            --len;
            text[1] = '-';
        }
        return right_align(out, body, len, w);
    }
    // The largest double has 309 whole digits.
    char text[1 + 309 + 1 + max_field_width + 1];
    text[0] = '-';
    // to_chars rounds the exact binary value to d decimals, ties to even.
    char* end = std::to_chars(text + 1, text + sizeof text, std::fabs(value), std::chars_format::fixed, d).ptr;
    if (d == 0) *end++ = '.';
    const int n = static_cast<int>(end - text);
    bool all_zero = true;
    for (int i = 1; i < n; ++i)
        if (text[i] >= '1' && text[i] <= '9') all_zero = false;
    // Zero, and every negative value that rounds to it, has no sign.
    const bool negative = std::signbit(value) && !all_zero;
    const char* body = negative ? text : text + 1;
    int len = negative ? n : n - 1;
    // A leading "0" gives way to the sign when the field has no other room.
    if (negative && len == w + 1 && text[1] == '0' && text[2] == '.') {
        text[1] = '-';
        body = text + 1;
        len = n - 1;
    }
    return right_align(out, body, len, w);
}

}  // namespace textrec
