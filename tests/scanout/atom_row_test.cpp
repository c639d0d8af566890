// Atom rows: whatever the row, next_atom_row gives what the free-format
// reading of centre, atomic number, type and x, y, z gives for the same
// bytes: the same values (to the bit), the same diagnostic, the file left
// at the same line.

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include "scanout/scan_reader.hpp"
#include "support/atom_row_oracle.hpp"
#include "support/reader_fixture.hpp"
#include "textrec/failure.hpp"
#include "textrec/freeread.hpp"

namespace testsupport {

// How a failed comparison shows an outcome.
std::ostream& operator<<(std::ostream& os, const RowOutcome& o) {
    return os << std::setprecision(17) << "failure " << o.failure << ", " << o.row.IELE << ' ' << o.row.x << ' '
              << o.row.y << ' ' << o.row.z << (std::signbit(o.row.x) ? " (x negative)" : "") << ", then \"" << o.after
              << '"';
}

}  // namespace testsupport

namespace {

using scanout::AtomRow;
using textrec::LineReader;

using Outcome = testsupport::RowOutcome;

Outcome fails(int number) {
    Outcome o;
    o.failure = number;
    return o;
}

// Checks one input against the free-format reading, with the usual buffer
// and with one so small that the row comes cut.
Outcome checked(std::string_view bytes) {
    SCOPED_TRACE(testing::Message() << "bytes \"" << bytes << '"');
    const Outcome want = testsupport::row_outcome(bytes, LineReader::file_buffer_size, testsupport::free_format_row);
    for (const std::size_t buffer_size : {LineReader::file_buffer_size, std::size_t{16}}) {
        EXPECT_EQ(testsupport::row_outcome(bytes, buffer_size, scanout::next_atom_row), want)
            << "buffer " << buffer_size;
    }
    return want;
}

std::string gaussian_row(int centre, int atomic, double x, double y, double z) {
    char line[128];
    std::snprintf(line, sizeof line, " %6d %10d %11d    %12.6f%12.6f%12.6f", centre, atomic, 0, x, y, z);
    return line;
}

TEST(AtomRow, ReadsAsTheFreeFormatReadingDoes) {
    struct Case {
        const char* what;
        std::string bytes;  // the row and the line after it
        Outcome want;
    };
    const std::string next = "\n ------\n";
    const Case cases[] = {
        {"Gaussian's layout",
         gaussian_row(2, 8, -1.514406, -0.149062, 2.857622) + next,
         {0, {8, -1.514406, -0.149062, 2.857622}, " ------"}},
        {"dummy centre and wide values",
         gaussian_row(17, -1, -0.0, 999.999999, -999.999999) + next,
         {0, {-1, -0.0, 999.999999, -999.999999}, " ------"}},
        {"values after the sixth", "1 6 0 1.5 2.5 3.5 extra 7" + next, {0, {6, 1.5, 2.5, 3.5}, " ------"}},
        {"tabs", "\t1\t6\t0\t0.5\t-0.25\t1.0\t" + next, {0, {6, 0.5, -0.25, 1.0}, " ------"}},
        {"D, Q and E exponents", "1 6 0 1.5D+00 -2.5q-1 3E1" + next, {0, {6, 1.5, -0.25, 30.0}, " ------"}},
        {"commas", "1,6,0,1.0,2.0,3.0" + next, {0, {6, 1.0, 2.0, 3.0}, " ------"}},
        {"repeats", "2*7 0 3*1.5" + next, {0, {7, 1.5, 1.5, 1.5}, " ------"}},
        {"a null value keeps zero", "1 6 0 1.0,,3.0" + next, {0, {6, 1.0, 0.0, 3.0}, " ------"}},
        {"a slash ends the row", "1 6 0 1.0 / 9" + next, {0, {6, 1.0, 0.0, 0.0}, " ------"}},
        {"plus signs and bare points", "+1 +6 0 +.5 5. -.25" + next, {0, {6, 0.5, 5.0, -0.25}, " ------"}},
        {"fewer than six values go on on the next line",
         "1 6 0 1.0 2.0\n 3.0" + next,
         {0, {6, 1.0, 2.0, 3.0}, " ------"}},
        {"10-digit integers",
         "2147483647 2147483647 -2147483648 0 0 0" + next,
         {0, {INT32_MAX, 0.0, 0.0, 0.0}, " ------"}},
        {"negative 10-digit atomic number", "1 -2147483648 0 0 0 0" + next, {0, {INT32_MIN, 0.0, 0.0, 0.0}, " ------"}},
        {"integer out of range", "1 2147483648 0 0 0 0" + next, fails(64)},
        {"11-digit integer", "1 6 99999999999 0 0 0" + next, fails(64)},
        {"real out of range", "1 6 0 1e400 0 0" + next, fails(64)},
        {"more than 15 significant digits",
         "1 6 0 1.2345678901234567 -0.10000000000000001 123456789012345678" + next,
         {0, {6, 1.2345678901234567, -0.10000000000000001, 123456789012345678.0}, " ------"}},
        {"17 digits that one division would round wrongly",
         "1 6 0 1309699.3227311577 0 0" + next,
         {0, {6, 1309699.3227311577, 0.0, 0.0}, " ------"}},
        {"many decimals",
         "1 6 0 0.00000000000000000000000123 1.0000000000000000000000000 0" + next,
         {0, {6, 1.23e-24, 1.0, 0.0}, " ------"}},
        {"minus zero", "1 6 0 -0.000000 -0 0.000000" + next, {0, {6, -0.0, -0.0, 0.0}, " ------"}},
        {"CRLF", "1 6 0 1.0 2.0 3.0\r\n ------\r\n", {0, {6, 1.0, 2.0, 3.0}, " ------"}},
        {"last line without LF", "1 6 0 1.0 2.0 3.0", {0, {6, 1.0, 2.0, 3.0}, "<end>"}},
        {"a real where an integer is due is cut", "1 -8.5E0 0 0 0 0" + next, {0, {-8, 0.0, 0.0, 0.0}, " ------"}},
        {"text where an integer is due", "1 8.5x 0 0 0 0" + next, fails(59)},
        {"text in a row", "1 6 0 0.0 abc 0.0" + next, fails(59)},
        {"a rule where a row should be", " ------" + next, fails(59)},
        {"a 0x1A line where the row should be", "\x1A\n1 6 0 1.0 2.0 3.0\n", fails(24)},
        {"the file ends inside the row", "1 6 0 1.0 2.0\n", fails(24)},
        {"a 0x1A line inside the row", "1 6 0 1.0 2.0\n\x1A\n3.0\n", fails(24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(checked(c.bytes), c.want);
    }
}

// Rows in Gaussian's own 70 columns, which are read at their columns: values
// that fill a field, glue to the one before or stand one column off must
// read as the free-format reading reads them (or fail as it does).
TEST(AtomRow, GaussiansColumnsReadAsTheFreeFormatReadingDoes) {
    const std::string next = "\n ------\n";
    const std::string row = gaussian_row(2, 8, -1.514406, -0.149062, 2.857622);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"the usual row", row},
        {"zeros and negative zeros", gaussian_row(1, 6, 0.0, -0.0, -0.000001)},
        {"widest values with a blank before them", gaussian_row(99999, -1, 999.999999, -999.999999, 1000.0)},
        {"a value that fills its field", gaussian_row(3, 1, -1000.5, 1.0, 2.0)},
        {"a six-digit centre number", gaussian_row(123456, 1, 1.0, 2.0, 3.0)},
        {"nine- and ten-digit integers", "      1  123456789  2147483647        1.000000    2.000000    3.000000"},
        {"an atomic number glued to the centre",
         " 12345612345678901           0        1.000000    2.000000    3.000000"},
        {"a sign alone", "      1          -           0        1.000000    2.000000    3.000000"},
        {"a plus sign", "      1         +6           0        1.000000    2.000000    3.000000"},
        {"a coordinate one column to the left",
         "      1          6           0       1.0000000    2.000000    3.000000"},
        {"a point in the wrong column", "      1          6           0        10.00000    2.000000    3.000000"},
        {"a blank inside a coordinate", "      1          6           0        1.0 0000    2.000000    3.000000"},
        {"a blank inside an integer", "      1        1 6           0        1.000000    2.000000    3.000000"},
        {"text in the gap before x", "      1          6           0   x    1.000000    2.000000    3.000000"},
        {"a tab in the gap before x", "      1          6           0  \t     1.000000    2.000000    3.000000"},
        {"a digit in the first column", "1     1          6           0        1.000000    2.000000    3.000000"},
        {"one column more", row + " "},
        {"one column more with a value", row + "7"},
        {"one column less", row.substr(0, 69)},
        {"CRLF", row + "\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        checked(c.bytes + next);
    }
}

// Gaussian's rows (values below 1000, so that blanks part them) with one
// byte changed to a character that matters to either reading, and sometimes
// a second line for a row that runs short.
TEST(AtomRow, AgreesOnRowsWithOneByteChanged) {
    std::mt19937_64 rng(20261222u);
    // With the bytes either side of the digits, and digits with the high bit
    // set, which a reading eight columns at a time must still tell apart.
    const std::string characters = " -+.0123456789\t,/*'\"eDqx\r\x1a\n:\xb0\xb9\xff";
    std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
    int read = 0;
    for (int n = 0; n < 4000 && !testing::Test::HasFailure(); ++n) {
        std::string bytes = gaussian_row(static_cast<int>(rng() % 100000), static_cast<int>(rng() % 130) - 1,
                                         coordinate(rng), coordinate(rng), coordinate(rng));
        if (n % 8 != 0) bytes[rng() % bytes.size()] = characters[rng() % characters.size()];
        bytes += rng() % 2 == 0 ? "\n 4.25 5\n" : "\r\n";
        read += checked(bytes).failure == 0 ? 1 : 0;
    }
    // Most changed rows still read: the sweep is no sweep of failures.
    EXPECT_GT(read, 2000);
}

}  // namespace
