// The number fields against an oracle: the fixed-point real field against
// snprintf("%.*f") of the magnitude with the sign and asterisk rules applied
// on top, and the zero-filled integer field against its digits.
//
// Input: 8 bytes of a double, then the width and the decimals; or, with
// fewer than 10 bytes, 4 bytes of an integer, the width and the digits.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_check.hpp"
#include "textrec/number_fields.hpp"

namespace {

std::string right_aligned(const std::string& text, int w) {
    if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

std::string expected_fixed(double value, int w, int d) {
    if (std::isnan(value)) return right_aligned("NaN", w);
    if (std::isinf(value)) return right_aligned(value < 0 ? "-Infinity" : "Infinity", w);
    char buf[512];
    // "#": the point is written also with no decimals.
    std::snprintf(buf, sizeof buf, "%#.*f", d, std::fabs(value));
    std::string magnitude = buf;
    const bool zero = magnitude.find_first_of("123456789") == std::string::npos;
    if (!std::signbit(value) || zero) return right_aligned(magnitude, w);
    std::string text(1, '-');
    // Below 1 with room for the sign only in place of the "0".
    text.append(magnitude, magnitude[0] == '0' && w == d + 2 ? 1 : 0);
    return right_aligned(text, w);
}

std::string expected_zero_filled(std::int32_t value, int w, int m) {
    const std::int64_t v = value;
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (static_cast<int>(digits.size()) < m) digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
    if (v < 0) digits.insert(0, 1, '-');
    return right_aligned(digits, w);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char field[textrec::max_field_width];
    if (size >= 10) {
        double value = 0;
        std::memcpy(&value, data, sizeof value);
        const int w = 1 + data[8] % 40;
        const int d = data[9] % 18;
        const int n = textrec::format_fixed_point(field, value, w, d);
        FUZZ_CHECK(n == w);
        FUZZ_CHECK(std::string(field, static_cast<std::size_t>(n)) == expected_fixed(value, w, d));
        // The field of the geometry lines.
        const int n12 = textrec::format_fixed_point(field, value, 12, 8);
        FUZZ_CHECK(n12 == 12);
        FUZZ_CHECK(std::string(field, 12) == expected_fixed(value, 12, 8));
    } else if (size >= 6) {
        std::int32_t value = 0;
        std::memcpy(&value, data, sizeof value);
        const int w = 1 + data[4] % 24;
        const int m = data[5] % 24;
        const int n = textrec::format_zero_filled(field, value, w, m);
        FUZZ_CHECK(n == w);
        FUZZ_CHECK(std::string(field, static_cast<std::size_t>(n)) == expected_zero_filled(value, w, m));
    }
    return 0;
}
