#include "number_fields.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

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
