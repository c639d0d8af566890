// Geometry lines: the line built in one buffer against the layout it stands
// for, over symbols and coordinates of every kind; a closed file takes no
// line from either.

#include "generate/geometry_line.hpp"

#include <gtest/gtest.h>

#include <cmath>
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
    // Each text fills twelve columns. Those with extra leading zeros or a signed zero must not be
    // copied as they stand: the line has to show the value, not the digits read.
    const char* const coordinates[] = {"   -1.514406", "   -0.000000", "    0.000000", "  -10.000000",
                                       "  -99.999999", "  999.999999", "  007.000000", "  -00.000000",
                                       " -100.000000", " 1000.000000", "   -0.000001", "    0.500000"};
    std::string scan;
    for (const char* x : coordinates)
        for (const char* y : {"    1.000000", "   -0.000000"})
            scan += std::string("      1          6           0    ") + x + y + coordinates[1] + "\n";
    textrec::LineReader file = textrec::LineReader::from_memory(scan, 10, "scan.out");
    std::vector<AtomRow> rows;
    // Twelve x texts with two y texts each make 24 rows; z is the negative zero in all of them.
    for (std::size_t i = 0; i < std::size(coordinates) * 2; ++i) {
        rows.push_back(scanout::next_atom_row(file));
        // The plain reading brings no printed text.
        EXPECT_EQ(rows.back().has_printed, textrec::use_fast_paths) << i;
    }
    EXPECT_EQ(lines(generate::write_geometry_line, rows), lines(generate::write_geometry_line_plain, rows));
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
