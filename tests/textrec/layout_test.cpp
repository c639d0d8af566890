// Writing layouts: writeline into a file, formatinto into a field, freewrite.

#include "textrec/layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_runner.hpp"
#include "support/reader_fixture.hpp"
#include "textrec/line_writer.hpp"

namespace {

using textrec::Element;
using textrec::FixedText;
using textrec::line_break;
using textrec::skip;
using textrec::text;

// Checks the bytes that a layout of elements turns into on three routes: writeline through a
// LineWriter, into memory or a real file; freewrite; and formatinto, which fills a fixed field.
// The writer tests call closefile before they compare, because the output is looked at as a
// finished file. The formatinto tests compare whole fields, so the columns after the last element
// count too. The last test expects a layout wider than its field to end in diagnostic 66.
TEST(Writeline, ElementsMakeTheLine) {
    struct Case {
        const char* name;
        std::vector<Element> layout;
        std::string bytes;
    };
    // The elements in the table view this string instead of holding it, so it needs a name and a
    // lifetime longer than the table's.
    const std::string padded = std::string(FixedText<79>("sp.gjf").view());
    // Each writeline adds one newline of its own, on top of those from line_break. A skip stays
    // pending until text follows: skip(1), skip(2), "x" gives three blanks, while a skip before a
    // line break is dropped. In the atom line each number is right-aligned in 12 columns:
    // -0.25000000 has 11 characters and gets one blank, 1.50000000 gets two, and -12.34567890
    // fills its columns, so it touches its neighbour.
    const Case cases[] = {
        {"text keeps trailing blanks", {text("ab  "), text("|")}, "ab  |\n"},
        {"a whole field", {text(padded)}, padded + "\n"},
        {"skip at the line end adds nothing", {text("a"), skip(3)}, "a\n"},
        {"skip then text adds blanks", {text("a"), skip(3), text("b")}, "a   b\n"},
        {"skip at the start", {skip(2), text("x")}, "  x\n"},
        {"skips add up", {skip(1), skip(2), text("x")}, "   x\n"},
        {"skip before a line break adds nothing", {text("a"), skip(2), line_break(), text("b")}, "a\nb\n"},
        {"layout ending with a line break writes an empty line",
         {text("sp"), textrec::zero_filled(1, 4, 4), text(".gjf"), line_break()},
         "sp0001.gjf\n\n"},
        {"empty layout writes an empty line", {}, "\n"},
        {"only a line break", {line_break()}, "\n\n"},
        {"line breaks in a row", {text("a"), line_break(), line_break(), text("b")}, "a\n\nb\n"},
        {"atom line",
         {text(" "), text("C "), textrec::fixed_point(-0.25, 12, 8), textrec::fixed_point(1.5, 12, 8),
          textrec::fixed_point(-12.3456789, 12, 8)},
         " C  -0.25000000  1.50000000-12.34567890\n"},
        {"no carriage return and no trimming", {text("a\r"), text("  ")}, "a\r  \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string sink;
        auto file = textrec::LineWriter::to_memory(&sink, 3, "memory");
        // The layout is built from pointer and size because the cases differ in length; the empty
        // vector passes size 0 and must still yield one newline.
        textrec::writeline(file, textrec::LineLayout(c.layout.data(), c.layout.size()));
        file.closefile();
        EXPECT_EQ(sink, c.bytes);
    }
}

TEST(Writeline, FreewriteStartsWithOneBlank) {
    std::string sink;
    auto file = textrec::LineWriter::to_memory(&sink, -1, "stdout");
    textrec::freewrite(file);
    textrec::freewrite(file, "Cannot find the file, input again");
    textrec::freewrite(file, "a  ");
    file.closefile();
    EXPECT_EQ(sink, " \n Cannot find the file, input again\n a  \n");
}

TEST(Writeline, LinesReachARealFileWhenClosed) {
    testsupport::TempDir dir;
    const std::string path = (dir / "out.gjf").string();
    auto file = textrec::LineWriter::openreplace(path, 20);
    // This is 3145728 characters. The short lines before and after it would show up in the wrong
    // place if long text overtook text still in the buffer.
    const std::string long_line(3 << 20, 'x');  // more than the write buffer holds
    textrec::writeline(file, {text("first")});
    textrec::writeline(file, {text(long_line)});
    textrec::writeline(file, {text("last"), line_break()});
    file.closefile();
    EXPECT_EQ(testsupport::read_file(path), "first\n" + long_line + "\nlast\n\n");
}

TEST(Formatinto, PlacesTheCharactersFromColumnOne) {
    // The '#' filling makes any column that formatinto leaves untouched visible in the comparison.
    FixedText<200> field(std::string(200, '#'));
    textrec::formatinto(field, {text("sp"), textrec::zero_filled(12, 4, 4), text(".gjf")});
    EXPECT_EQ(field.view(), std::string(FixedText<200>("sp0012.gjf").view()));

    const std::string t192(192, 'a');
    // 192 + 4 + 4 = 200 characters, the longest layout that still fits.
    textrec::formatinto(field, {text(t192), textrec::zero_filled(9999, 4, 4), text(".gjf")});
    EXPECT_EQ(field.view(), t192 + "9999.gjf");

    // A skip that nothing follows writes nothing, also past the last column.
    textrec::formatinto(field, {text(std::string(200, 'b')), skip(5)});
    EXPECT_EQ(field.view(), std::string(200, 'b'));

    // The field still holds 200 'b's here, so the skipped columns 1 to 3 must be overwritten with
    // blanks, as must those after the x.
    textrec::formatinto(field, {skip(3), text("x")});
    EXPECT_EQ(field.view(), std::string(FixedText<200>("   x").view()));
}

TEST(Formatinto, OverflowIsDiagnostic66OfTheInternalWrite) {
    struct Case {
        const char* name;
        std::vector<Element> layout;
    };
    // The elements only view their texts, which therefore outlive the cases.
    const std::string t196(196, 'a'), t197(197, 'a'), t199(199, 'a'), t201(201, 'a');
    // Each layout needs more than 200 columns: 196 + 4 + 4 = 204, then 201, then 199 + 1 + 1 =
    // 201, then 197 + 4 = 201. In the third the skip ends exactly at column 200, and only the "b"
    // after it overflows.
    const Case cases[] = {
        {"196 characters, number and extension", {text(t196), textrec::zero_filled(1, 4, 4), text(".gjf")}},
        {"201 characters", {text(t201)}},
        {"skip then text past the end", {text(t199), skip(1), text("b")}},
        {"number past the end", {text(t197), textrec::zero_filled(1, 4, 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedText<200> field;
        const auto failure = testsupport::failure_of(
            [&] { textrec::formatinto(field.data(), 200, textrec::LineLayout(c.layout.data(), c.layout.size())); });
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->number(), 66);
        EXPECT_EQ(failure->unit(), 0);
        EXPECT_EQ(failure->file(), "Internal Formatted Write");
        EXPECT_STREQ(
            failure->what(),
            "parvolite: severe (66): output statement overflows record, unit 0, file Internal Formatted Write");
    }
}

}  // namespace
