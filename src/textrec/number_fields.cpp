#include "number_fields.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// "00" to "99", for two digits at a time.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void put_pair(char* out, std::uint32_t v) { std::memcpy(out, digit_pairs + std::size_t{2} * v, 2); }

// The field of width 12 with 8 decimals, every coordinate's, from the exact
// binary value in integer arithmetic: |value| = mantissa * 2^-shift, so
// |value| * 10^8 = mantissa * 10^8 * 2^-shift, rounded to the nearest count
// of 10^-8, ties to even. The text is built right-aligned in place. False,
// with nothing written, for a value the field has no room for and for NaN
// and the infinities: the plain field writes those.
bool coordinate_field(char* out, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    // 2^10 = 1024 and more never fits.
    if (biased >= 1023 + 10) return false;
    std::uint64_t scaled = 0;
    const int shift = 1075 - biased;
    // Below 2^-28, under half of 10^-8, and for subnormals the count is zero.
    if (biased != 0 && shift <= 80) {
        __extension__ using u128 = unsigned __int128;
        const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
        const u128 product = static_cast<u128>(mantissa) * 100000000U;
        scaled = static_cast<std::uint64_t>(product >> shift);
        const u128 rest = product & ((static_cast<u128>(1) << shift) - 1);
        const u128 half = static_cast<u128>(1) << (shift - 1);
        if (rest > half || (rest == half && (scaled & 1) != 0)) ++scaled;
    }
    // Zero, and every negative value that rounds to it, has no sign.
    const bool minus = negative && scaled != 0;
    // Three whole digits fit, or two after a sign.
    if (scaled >= (minus ? 10000000000U : 100000000000U)) return false;
    const auto whole = static_cast<std::uint32_t>(scaled / 100000000U);
    const auto decimals = static_cast<std::uint32_t>(scaled % 100000000U);
    const std::uint32_t high = decimals / 10000;
    const std::uint32_t low = decimals % 10000;
    put_pair(out + 4, high / 100);
    put_pair(out + 6, high % 100);
    put_pair(out + 8, low / 100);
    put_pair(out + 10, low % 100);
    out[3] = '.';
    // The whole digits end in column 3; the sign stands right before them.
    std::memset(out, ' ', 3);
    int first = 2;
    out[2] = static_cast<char>('0' + whole % 10);
    if (whole >= 10) {
        out[1] = static_cast<char>('0' + whole / 10 % 10);
        first = 1;
    }
    if (whole >= 100) {
        out[0] = static_cast<char>('0' + whole / 100);
        first = 0;
    }
    if (minus) out[first - 1] = '-';
    return true;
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
    if (use_fast_paths && w == 12 && d == 8 && coordinate_field(out, value)) return w;
    return format_fixed_point_plain(out, value, w, d);
}

bool coordinate_field_from_print(char* out, const char* printed) {
    if (printed[0] != ' ' || printed[1] != ' ') return false;
    int first = 2;
    while (printed[first] == ' ') ++first;
    const bool negative = printed[first] == '-';
    const int digit = negative ? first + 1 : first;
    if (printed[digit] == '0' && printed[digit + 1] != '.') return false;
    std::memcpy(out, printed + 2, 10);
    out[10] = '0';
    out[11] = '0';
    // A negative zero is written as zero, without its sign.
    if (negative && digit == 4 && std::memcmp(printed + 4, "0.000000", 8) == 0) out[first - 2] = ' ';
    return true;
}

int format_fixed_point_plain(char* out, double value, int w, int d) {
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
