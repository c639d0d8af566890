// The zero-filled integer field and the fixed-point real field.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "textrec/number_fields.hpp"

namespace {

std::string zero_filled(std::int64_t value, int w, int m) {
    char out[textrec::max_field_width];
    const int n = textrec::format_zero_filled(out, value, w, m);
    return {out, static_cast<std::size_t>(n)};
}

std::string fixed_point(double value, int w = 12, int d = 8) {
    char out[textrec::max_field_width];
    const int n = textrec::format_fixed_point(out, value, w, d);
    return {out, static_cast<std::size_t>(n)};
}

TEST(NumberField, ZeroFilledInteger) {
    struct Case {
        std::int64_t value;
        int w, m;
        const char* field;
    };
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    const Case cases[] = {
        {0, 4, 4, "0000"},
        {1, 4, 4, "0001"},
        {7, 4, 4, "0007"},
        {42, 4, 4, "0042"},
        {999, 4, 4, "0999"},
        {9999, 4, 4, "9999"},
        {10000, 4, 4, "****"},
        {123456, 4, 4, "****"},
        {max, 4, 4, "****"},
        {-1, 4, 4, "****"},
        {-5, 4, 4, "****"},
        {-9999, 4, 4, "****"},
        {min, 4, 4, "****"},
        // Wider fields: the sign goes before the zero fill, blanks fill the rest.
        {-5, 5, 4, "-0005"},
        {5, 5, 4, " 0005"},
        {-7, 6, 2, "   -07"},
        {12345, 6, 2, " 12345"},
        {-12345, 6, 2, "-12345"},
        {-123456, 6, 2, "******"},
        {0, 3, 1, "  0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " w " + std::to_string(c.w) + " m " + std::to_string(c.m));
        EXPECT_EQ(zero_filled(c.value, c.w, c.m), c.field);
    }
}

TEST(NumberField, FixedPointRows) {
    struct Case {
        double value;
        const char* field;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.0, "  0.00000000"},
        {-0.0, "  0.00000000"},
        {-0.000000004, "  0.00000000"},
        {-0.000000001, "  0.00000000"},
        {-0.000000005, " -0.00000001"},  // just above the halfway point in binary
        {0.000000006, "  0.00000001"},
        {-0.000000006, " -0.00000001"},
        {1.5, "  1.50000000"},
        {-0.25, " -0.25000000"},
        {-12.3456789, "-12.34567890"},
        {123.456789012, "123.45678901"},
        {999.99999999, "999.99999999"},
        {999.999999996, "************"},
        {-100.0, "************"},
        {-99.999999994, "-99.99999999"},
        {-99.999999996, "************"},
        {1000.0, "************"},
        {1e300, "************"},
        {-1e300, "************"},
        {std::numeric_limits<double>::max(), "************"},
        {0.001953125, "  0.00195312"},  // exact halves go to the even neighbour
        {0.005859375, "  0.00585938"},
        {100.001953125, "100.00195312"},
        {-0.001953125, " -0.00195312"},
        {std::numeric_limits<double>::denorm_min(), "  0.00000000"},
        {std::nan(""), "         NaN"},
        {-std::nan(""), "         NaN"},
        {inf, "    Infinity"},
        {-inf, "   -Infinity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        EXPECT_EQ(fixed_point(c.value), c.field);
    }
}

TEST(NumberField, FixedPointOtherWidths) {
    // With one column more than the point and the decimals, a negative value
    // below 1 gives up its "0" for the sign.
    EXPECT_EQ(fixed_point(-0.25, 10, 8), "-.25000000");
    EXPECT_EQ(fixed_point(0.25, 10, 8), "0.25000000");
    EXPECT_EQ(fixed_point(-1.25, 10, 8), "**********");
    EXPECT_EQ(fixed_point(-0.25, 11, 8), "-0.25000000");
    EXPECT_EQ(fixed_point(-2.5, 6, 2), " -2.50");
    EXPECT_EQ(fixed_point(-std::numeric_limits<double>::infinity(), 8, 2), "********");
    EXPECT_EQ(fixed_point(std::numeric_limits<double>::infinity(), 8, 2), "Infinity");
    EXPECT_EQ(fixed_point(std::nan(""), 2, 0), "**");
}

// The field by its definition: the magnitude rounded exactly to d decimals,
// ties to even (std::to_chars), with a point also when there are none; a
// minus sign unless every digit is zero, which takes the place of a leading
// "0" when only that makes it fit; right-aligned, or all asterisks.
std::string reference_field(double value, int w, int d) {
    const auto fit = [w](const std::string& text) {
        if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
        return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
    };
    if (std::isnan(value)) return fit("NaN");
    if (std::isinf(value)) return fit(value < 0 ? "-Infinity" : "Infinity");
    char text[400];
    const char* end = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed, d).ptr;
    std::string body(text, static_cast<std::size_t>(end - text));
    if (d == 0) body += '.';
    if (std::signbit(value) && body.find_first_of("123456789") != std::string::npos) {
        const bool sign_for_zero = static_cast<int>(body.size()) == w && body.starts_with("0.");
        if (sign_for_zero) body.erase(0, 1);
        body.insert(0, 1, '-');
    }
    return fit(body);
}

// Values where a field is most easily wrong, for d decimals: exact binary
// ties, decimal halves and their neighbours, the rounding carries, the ends
// of the ranges, negative zero and the smallest values; then random ones.
std::vector<double> hard_values(int d, std::mt19937_64& rng) {
    const double scale = std::pow(10.0, d);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  999.999999995,
                                  -999.999999995,
                                  99.999999995,
                                  -100.0,
                                  100.0,
                                  0x1p33,
                                  0x1p33 - 0.5,
                                  std::nextafter(0x1p33, 0.0),
                                  0x1p33 + 0.5,
                                  1e300,
                                  -1e300,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  0x1p-100,
                                  0x1p-101,
                                  -0.5 / scale,
                                  0.5 / scale,
                                  1.0 / scale};
    for (int i = 0; i < 300; ++i) {
        // An odd count of 2^-(d+1) is an exact tie at d decimals.
        const double tie = std::ldexp(static_cast<double>((rng() % (1ULL << 40)) | 1), -(d + 1));
        // A decimal half at d decimals and its neighbours; a run of nines.
        const double half = (static_cast<double>(rng() % 100000000) + 0.5) / scale;
        const double nines = (std::pow(10.0, static_cast<double>(rng() % 6)) - 0.5 / scale);
        std::uint64_t bits = rng();
        double any = 0.0;
        std::memcpy(&any, &bits, sizeof any);
        for (const double v : {tie, half, std::nextafter(half, 0.0), std::nextafter(half, 1e9), nines, any})
            values.push_back(rng() % 2 == 0 ? v : -v);
    }
    return values;
}

// The field of 12 columns with 8 decimals, every coordinate's, against its
// definition where it is most easily wrong: exact ties (odd multiples of
// 2^-9), carries into a new digit, the last values that fit and the first
// that do not, signs that vanish, the smallest and the special values.
TEST(NumberField, CoordinateFieldOnItsHardestValues) {
    const auto definition = [](double value) { return reference_field(value, 12, 8); };
    std::vector<double> values = {0.0,
                                  0x1p-9,
                                  3 * 0x1p-9,
                                  100.0 + 0x1p-9,
                                  999.0 + 511 * 0x1p-9,
                                  0x1p-28,
                                  std::nextafter(0x1p-28, 0.0),
                                  5e-9,
                                  std::nextafter(5e-9, 0.0),
                                  std::nextafter(5e-9, 1.0),
                                  0.999999995,
                                  9.999999995,
                                  99.999999995,
                                  999.999999995,
                                  std::nextafter(999.999999995, 0.0),
                                  999.99999999,
                                  1000.0,
                                  std::nextafter(1000.0, 0.0),
                                  1024.0,
                                  std::nextafter(1024.0, 0.0),
                                  99.99999999,
                                  std::nextafter(99.999999995, 0.0),
                                  100.0,
                                  9.99999999,
                                  10.0,
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(),
                                  std::nan("")};
    // Every tie from 0 to 4 and a run of them below 1000.
    for (int k = 1; k < 2048; k += 2) values.push_back(k * 0x1p-9);
    for (int k = 511'001; k < 512'000; k += 2) values.push_back(k * 0x1p-9);
    std::mt19937_64 rng(1225);
    std::uniform_real_distribution<double> coordinate(-1100.0, 1100.0);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(coordinate(rng));
        // Six decimals, as a table prints them, and the neighbours of such values.
        const double printed =
            static_cast<double>(static_cast<std::int64_t>(rng() % 2'000'000'000) - 1'000'000'000) / 1e6;
        values.push_back(printed);
        values.push_back(std::nextafter(printed, 1e9));
        values.push_back(std::nextafter(printed, -1e9));
        std::uint64_t bits = rng();
        double any = 0.0;
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
    }
    int mismatches = 0;
    for (const double magnitude : values) {
        for (const double value : {magnitude, -magnitude}) {
            if (fixed_point(value) == definition(value)) continue;
            ADD_FAILURE() << testing::PrintToString(value) << ": \"" << fixed_point(value) << "\", want \""
                          << definition(value) << '"';
            if (++mismatches == 10) return;
        }
    }
}

// Against the definition over many values, decimals and widths: the sign,
// the "0" that gives way to it and the asterisks must agree with it
// everywhere.
TEST(NumberField, FixedPointMatchesItsDefinitionOverASweep) {
    std::mt19937_64 rng(31337);
    for (int d = 0; d <= 12; ++d) {
        const std::vector<double> values = hard_values(d, rng);
        for (const int w : {1, d + 1, d + 2, d + 3, d + 5, 12, 20, 40}) {
            for (const double value : values) {
                const std::string want = reference_field(value, w, d);
                const std::string got = fixed_point(value, w, d);
                if (got != want) {
                    ADD_FAILURE() << "value " << testing::PrintToString(value) << " w " << w << " d " << d << ": got \""
                                  << got << "\", want \"" << want << "\"";
                    return;
                }
            }
        }
    }
}

// The field of the geometry lines against an independent rounding, printf's
// "%.8f", on many random values.
TEST(NumberField, GeometryFieldAgreesWithPrintfOnRandomValues) {
    std::mt19937_64 rng(4711);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 4);
    for (int i = 0; i < 100000; ++i) {
        double value = 0.0;
        switch (i % 3) {
            case 0: value = mantissa(rng) * std::pow(10.0, exponent(rng)); break;
            case 1: {
                // Decimal values on the rounding digit and just past it.
                const double base = std::floor(mantissa(rng) * 1e10) / 1e8;
                value = base + (static_cast<int>(rng() % 3) - 1) * 5e-9;
                break;
            }
            default: value = static_cast<double>(rng() % 2000000) / 512.0; break;  // odd ones are exact halves
        }
        if (rng() % 2 == 0) value = -value;
        char text[400];
        std::snprintf(text, sizeof text, "%.8f", std::fabs(value));
        std::string body = text;
        if (std::signbit(value) && body.find_first_of("123456789") != std::string::npos) body.insert(0, 1, '-');
        const std::string want = body.size() > 12 ? std::string(12, '*') : std::string(12 - body.size(), ' ') + body;
        ASSERT_EQ(fixed_point(value), want) << testing::PrintToString(value);
    }
}

}  // namespace
