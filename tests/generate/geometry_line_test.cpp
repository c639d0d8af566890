// Geometry lines: the line built in one buffer against the layout it stands
// for, over symbols and coordinates of every kind; a closed file takes no
// line from either.

#include "generate/geometry_line.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "scanout/scan_reader.hpp"
#include "textrec/failure.hpp"
#include "textrec/fast_paths.hpp"
#include "textrec/line_reader.hpp"
#include "textrec/line_writer.hpp"

namespace {

using scanout::AtomRow;

// Both writers go through this with the same settings, so a difference in the bytes can come only
// from the writer passed in. The file is closed before the bytes are returned.
std::string lines(void (*write)(textrec::LineWriter&, const AtomRow&), const std::vector<AtomRow>& rows) {
    std::string bytes;
    textrec::LineWriter out = textrec::LineWriter::to_memory(&bytes, 20, "p.gjf");
    for (const AtomRow& row : rows) write(out, row);
    out.closefile();
    return bytes;
}

TEST(GeometryLine, OneBufferGivesTheLayoutsLine) {
    const double inf = std::numeric_limits<double>::infinity();
    // Edge values for eight decimals: both zeros, a negative value that rounds to zero, numbers
    // next to a carry into one more digit, infinities and NaN. 0.001953125 is 2 to the power -9
    // and held exactly, so its ninth decimal is a true tie. The atomic numbers lie inside and
    // outside the range with symbols.
    std::vector<AtomRow> rows = {
        {6, 0.0, -0.0, 1.78361},
        {1, 1.028532, -0.000000004, -0.343290},
        {0, 999.999999995, -99.999999995, 0.001953125},
        {17, -1000.0, 1e300, std::nan("")},
        {118, inf, -inf, -12.3456789},
        {-1, 1.0, 2.0, 3.0},
        {119, 1.0, 2.0, 3.0},
        {-2147483647 - 1, 0.5, 0.25, 0.125},
    };
    std::mt19937_64 rng(40);
    std::uniform_real_distribution<double> coordinate(-1100.0, 1100.0);
    // The remainder 0 to 124 less 2 gives atomic numbers from -2 to 122, so both sides of the
    // known symbols are met. The coordinates pass 1000 in size, where a fourth digit comes before
    // the point.
    for (int i = 0; i < 5000; ++i)
        rows.push_back({static_cast<std::int32_t>(rng() % 125) - 2, coordinate(rng), coordinate(rng), coordinate(rng)});
    const std::string want = lines(generate::write_geometry_line_plain, rows);
    // Two lines of 41 bytes each, newline included. Fixed text is needed here, since comparing the
    // writers alone would pass if both were wrong alike. It also shows that -0.0 and -0.000000004
    // print without a sign.
    EXPECT_EQ(want.substr(0, 82),
              "C     0.00000000  0.00000000  1.78361000\n"
              "H     1.02853200  0.00000000 -0.34329000\n");
    EXPECT_EQ(lines(generate::write_geometry_line, rows), want);
}

// Rows read at Gaussian's columns bring their printed coordinates, from
// which the fast line is built: it must be the line of the values read.
TEST(GeometryLine, PrintedCoordinatesGiveTheLineOfTheirValues) {
    const char* const coordinates[] = {"   -1.514406", "   -0.000000", "    0.000000", "  -10.000000",
                                       "  -99.999999", "  999.999999", "  007.000000", "  -00.000000",
                                       " -100.000000", " 1000.000000", "   -0.000001", "    0.500000"};
    std::string scan;
    for (const char* x : coordinates)
        for (const char* y : {"    1.000000", "   -0.000000"})
            scan += std::string("      1          6           0    ") + x + y + coordinates[1] + "\n";
    textrec::LineReader file = textrec::LineReader::from_memory(scan, 10, "scan.out");
    std::vector<AtomRow> rows;
    for (std::size_t i = 0; i < std::size(coordinates) * 2; ++i) {
        rows.push_back(scanout::next_atom_row(file));
        // The plain reading brings no printed text.
        EXPECT_EQ(rows.back().has_printed, textrec::fast_paths::rows) << i;
    }
    EXPECT_EQ(lines(generate::write_geometry_line, rows), lines(generate::write_geometry_line_plain, rows));
}

std::string coordinate(double value, const char* printed) {
    char out[generate::coordinate_width];
    generate::format_coordinate(out, value, printed);
    return {out, sizeof out};
}

std::string plain_coordinate(double value) {
    char out[generate::coordinate_width];
    generate::format_coordinate_plain(out, value);
    return {out, sizeof out};
}

// A coordinate printed with six decimals gives its field from its text where
// the text serves; where it does, the field is the plain one of the value
// read from that text.
TEST(GeometryLine, CoordinateFieldFromItsPrintedText) {
    struct Case {
        const char* printed;  // 12 columns
        bool from_text;
    };
    const Case cases[] = {
        {"   -1.514406", true},  {"    0.000000", true},  {"   -0.000000", true}, {"   -0.000001", true},
        {"  -10.000000", true},  {"  -99.999999", true},  {"  999.999999", true}, {"  100.000000", true},
        {"    9.500000", true},  {"   10.000005", true},  {"  -20.000000", true}, {" -100.000000", false},
        {" 1000.000000", false}, {"  007.000000", false}, {"   -0.500000", true}, {"  -00.000000", false},
        {"  010.000000", false}, {"   00.000000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        const double value = std::strtod(c.printed, nullptr);
        EXPECT_EQ(coordinate(value, c.printed), plain_coordinate(value));
        // Given with another value, the field tells which of the two it was
        // built from.
        const bool from_text = coordinate(std::nan(""), c.printed) != plain_coordinate(std::nan(""));
        EXPECT_EQ(from_text, c.from_text && textrec::fast_paths::field);
    }
    EXPECT_EQ(coordinate(-1.5, nullptr), " -1.50000000");
    // Every sign and count of whole digits the rows bring.
    std::mt19937_64 rng(612);
    for (int i = 0; i < 100000; ++i) {
        const double value = static_cast<double>(static_cast<std::int64_t>(rng() % 2'000'000'000) - 1'000'000'000) /
                             std::pow(10.0, 6 + static_cast<int>(rng() % 4));
        char printed[32];
        std::snprintf(printed, sizeof printed, "%12.6f", value);
        const double read = std::strtod(printed, nullptr);
        ASSERT_EQ(coordinate(read, printed), plain_coordinate(read)) << printed;
    }
}

TEST(GeometryLine, AClosedFileTakesNoLine) {
    for (const auto write : {generate::write_geometry_line, generate::write_geometry_line_plain}) {
        std::string bytes;
        textrec::LineWriter out = textrec::LineWriter::to_memory(&bytes, 20, "p.gjf");
        out.closefile();
        try {
            // The failure must come from the write itself, as closing has already succeeded. Both
            // writers have to report the same number and leave the memory empty.
            write(out, {6, 0.0, 0.0, 0.0});
            ADD_FAILURE() << "no failure";
        } catch (const textrec::IoFailure& e) {
            EXPECT_EQ(e.number(), textrec::diag::write_error);
        }
        EXPECT_EQ(bytes, "");
    }
}

}  // namespace
