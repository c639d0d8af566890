// The reading of atom rows in Gaussian's own columns, held against the
// free-format reading of the same line: whatever the column reading takes, it
// must read as that reading does, and its fields must be the fields the
// values format to.

#include "scanout/column_row.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "textrec/failure.hpp"
#include "textrec/freeread.hpp"
#include "textrec/layout.hpp"
#include "textrec/line_file.hpp"

namespace {

using scanout::AtomRow;
using scanout::read_column_row;

// The row as the free-format reading takes it, or nothing when that reading
// fails on it.
std::optional<AtomRow> free_format_row(const std::string& line) {
    const std::string text = line + "\n";
    textrec::LineFile file = textrec::LineFile::from_memory(text, scanout::scan_unit, "scan.out");
    AtomRow row;
    std::int32_t unused = 0;
    try {
        textrec::freeread(file, {textrec::into(unused), textrec::into(row.IELE), textrec::into(unused),
                                 textrec::into(row.x), textrec::into(row.y), textrec::into(row.z)});
    } catch (const textrec::IoFailure&) {
        return std::nullopt;
    }
    return row;
}

std::string formatted(double value, int w, int d) {
    char field[textrec::max_field_width];
    textrec::format_fixed_point(field, value, w, d);
    return {field, static_cast<std::size_t>(w)};
}

// Checks one line with the program's fields (12 columns, 8 decimals) and a
// narrower one; true when the column reading took it.
bool agrees(const std::string& line) {
    SCOPED_TRACE("line \"" + line + "\"");
    const std::optional<AtomRow> want = free_format_row(line);
    bool taken = false;
    for (const auto& [w, d] : {std::pair{12, 8}, std::pair{9, 3}}) {
        AtomRow row;
        if (!read_column_row(line, w, d, row)) {
            EXPECT_FALSE(taken) << "taken with one field width and not the other";
            continue;
        }
        taken = true;
        if (!want) {
            ADD_FAILURE() << "taken, but the free-format reading fails";
            return taken;
        }
        EXPECT_EQ(row.IELE, want->IELE);
        const double values[] = {row.x, row.y, row.z};
        const double wanted[] = {want->x, want->y, want->z};
        const textrec::FixedPointCopy* const fields[] = {&row.x_field, &row.y_field, &row.z_field};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(values[i], wanted[i]);
            EXPECT_EQ(std::signbit(values[i]), std::signbit(wanted[i]));
            if (fields[i]->ready) {
                EXPECT_EQ(std::string(fields[i]->chars, static_cast<std::size_t>(w)), formatted(wanted[i], w, d));
            }
        }
    }
    return taken;
}

std::string column_row(int centre, int atomic, const char* x, const char* y, const char* z) {
    char line[128];
    std::snprintf(line, sizeof line, "%7d%11d%12d    %12s%12s%12s", centre, atomic, 0, x, y, z);
    return line;
}

TEST(ColumnRow, TakesGaussiansRowsAndReadsThemAsTheFreeFormatReadingDoes) {
    const char* const taken[] = {
        "      1          6           0        0.000000    0.000000    0.000000",
        "      2          8           0       -1.514406   -0.149062    2.857622",
        "     17         -1           0       -0.000000  999.999999  -99.999999",
        " 123456   12345678    12345678     9999.999999 -999.999999 -100.000001",
        "      4        118          -3       01.500000  -09.000000 0000.000000",
    };
    for (const char* line : taken) EXPECT_TRUE(agrees(line));

    // The program's own fields straight from the columns, zero without a sign.
    AtomRow row;
    ASSERT_TRUE(read_column_row(taken[2], 12, 8, row));
    EXPECT_EQ(row.IELE, -1);
    EXPECT_TRUE(row.x_field.ready && row.y_field.ready && row.z_field.ready);
    EXPECT_EQ(std::string(row.x_field.chars, 12), "  0.00000000");
    EXPECT_EQ(std::string(row.z_field.chars, 12), "-99.99999900");
    EXPECT_TRUE(std::signbit(row.x));
}

TEST(ColumnRow, LeavesEveryOtherLineToTheFreeFormatReading) {
    const std::string good = "      1          6           0        0.000000    0.000000    0.000000";
    const std::string others[] = {
        good + " ",                                                                 // longer
        good.substr(1),                                                             // shorter
        "1          6           0        0.000000    0.000000    0.000000      ",   // other columns
        "      1          6           0        0.0000000   0.000000    0.000000",   // seven decimals
        "      1          6           0        0.00000     0.000000    0.000000",   // five
        "      1          6           0         .000000    0.000000    0.000000",   // no whole digit
        "      1          6           0        0.000000   +0.000000    0.000000",   // plus sign
        "      1          6           0        0.000000 -1234.567890   0.000000",   // no blank before
        "      1          6           0        0.000000 1.0e+00000     0.000000",   // exponent
        "      1          6           0        0.000000 ,  0.000000    0.000000",   // comma
        "      1          6   /       0        0.000000    0.000000    0.000000",   // slash
        "      1          6           0\t       0.000000    0.000000    0.000000",  // tab
        "      1          6         1*0        0.000000    0.000000    0.000000",   // repeat
        "      1  123456789           0        0.000000    0.000000    0.000000",   // nine digits
        "      1 9999999999           0        0.000000    0.000000    0.000000",   // beyond 32 bits
        "      1         6-           0        0.000000    0.000000    0.000000",   // sign after
        "      1         --6          0        0.000000    0.000000    0.000000",   // two signs
        "      1          6           0       - 0.000000   0.000000    0.000000",   // sign apart
        "      1          6           0        0.0000.0    0.000000    0.000000",   // two points
    };
    for (std::size_t i = 0; i < std::size(others); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(agrees(others[i]));
    }
}

// Rows in the columns with one byte changed to a character that matters to
// either reading, and the classes of their bytes both ways.
TEST(ColumnRow, AgreesOnRowsWithAnyOneByteChanged) {
    std::mt19937_64 rng(70);
    const std::string characters = " -+.0123456789\t,/*'\"eDx\r\x1a";
    int taken = 0;
    for (int n = 0; n < 20000; ++n) {
        char x[16], y[16], z[16];
        const auto coordinate = [&rng](char* out) {
            // Up to 11 digits: whole parts of up to five.
            const auto digits = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(std::pow(10, rng() % 12)));
            std::snprintf(out, 16, "%.6f", static_cast<double>(rng() % 2 == 0 ? digits : -digits) / 1e6);
        };
        coordinate(x), coordinate(y), coordinate(z);
        std::string line = column_row(static_cast<int>(rng() % 10000), static_cast<int>(rng() % 130) - 1, x, y, z);
        if (n % 4 != 0) line[rng() % line.size()] = characters[rng() % characters.size()];
        if (line.size() == scanout::column_row_length) {
            const scanout::RowBytes fast = scanout::classify_row_bytes(line.data());
            const scanout::RowBytes bytewise = scanout::classify_row_bytes_bytewise(line.data());
            ASSERT_TRUE(fast.blank == bytewise.blank && fast.digit == bytewise.digit);
        }
        taken += agrees(line) ? 1 : 0;
        if (testing::Test::HasFailure()) break;
    }
    // Most rows with a whole part below 10^4 are Gaussian's own and taken.
    EXPECT_GT(taken, 5000);
}

}  // namespace
