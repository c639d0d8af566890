// The template table: line count, 79-column entries and the section indices
// found by counting blank lines.

#include "template/template_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/reader_fixture.hpp"
#include "textrec/failure.hpp"

namespace {

using textrec::LineReader;

// One template text with the numbers its table must hold. Line numbers count from 1, and IGEOMEND
// is the last line of the geometry, not the blank line behind it.
struct Case {
    const char* what;
    std::string content;
    std::int32_t NLINE;
    std::int32_t IGEOMSTART;  // 0: fewer than two blank lines
    std::int32_t IGEOMEND;
    bool has_geometry;
};

// Adds no state of its own. It exists so that each Case becomes a separate test that can fail
// without hiding the others.
class Sections : public testing::TestWithParam<Case> {};

TEST_P(Sections, AreFoundByCountingBlankLines) {
    const Case& c = GetParam();
    LineReader f = LineReader::from_memory(c.content, template_::template_unit, "t.gjf");
    const template_::TemplateTable t = template_::analyse_template(f);
    EXPECT_EQ(t.NLINE, c.NLINE);
    // The table holds one entry for each counted line, so a line that ends the template, such as
    // the 0x1A one, must leave no entry behind.
    EXPECT_EQ(t.STDINCONTENT.size(), static_cast<std::size_t>(c.NLINE));
    EXPECT_EQ(t.IGEOMSTART, c.IGEOMSTART);
    EXPECT_EQ(t.IGEOMEND, c.IGEOMEND);
    // Cannot be worked out from IGEOMSTART alone: with the second blank line as the last line,
    // IGEOMSTART is 6 but there is no geometry section.
    EXPECT_EQ(t.has_geometry_section(), c.has_geometry);
}

// The blank lines are 3, 5 and 9. The geometry starts two lines after the second one, past the
// charge line, at 5 + 2 = 7, and ends just before the third, at 9 - 1 = 8.
const std::string usual = "%chk=a.chk\n#p hf\n\ntitle\n\n0 1\nH 0 0 0\nH 0 0 1\n\nextra\n";

INSTANTIATE_TEST_SUITE_P(
    Template, Sections,
    testing::Values(
        Case{"usual layout", usual, 10, 7, 8, true},
        Case{"CRLF lines", "%chk=a.chk\r\n#p hf\r\n\r\ntitle\r\n\r\n0 1\r\nH 0 0 0\r\nH 0 0 1\r\n\r\nextra\r\n", 10, 7,
             8, true},
        Case{"last line without LF", "#p\n\nt\n\n0 1\nH 0 0 0\n\nlast", 8, 6, 6, true},
        Case{"no third blank line: the geometry runs to the end", "#p\n\nt\n\n0 1\nH 0 0 0\nH 1 1 1", 7, 6, 7, true},
        Case{"third blank line right after the second", "#p\n\nt\n\n\nrest\n", 6, 6, 4, true},
        Case{"second blank line followed by the last line", "#p\n\nt\n\n0 1\n", 5, 6, 5, true},
        Case{"second blank line as the last line", "#p\n\nt\n\n", 4, 6, 4, false},
        Case{"one blank line", "#p\n\nt\n0 1\n", 4, 0, 4, false}, Case{"no line at all", "", 0, 0, 0, false},
        Case{"blank lines after the third only count", "#p\n\nt\n\n0 1\nH\n\nA\n\n\nB\n\n", 12, 6, 6, true},
        Case{"blanks, a tab and wide lines", "#p\n     \nt\n" + std::string(79, ' ') + "x\n0 1\n\t\n\n", 7, 6, 6, true},
        Case{"0x1A line ends the template", "#p\n\nt\n\n0 1\nH\n\x1A\n\nlost\n", 6, 6, 6, true},
        Case{"0x1A line with CR at the end without LF", "#p\n\nt\n\n0 1\n\x1A\r", 5, 6, 5, true},
        Case{"0x1A before the second blank", "#p\n\nt\n\x1A\n\n0 1\n", 3, 0, 3, false},
        Case{"CR CR LF keeps a CR: no blank line", "#p\n\r\r\nt\n\n0 1\n", 5, 0, 5, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The line limit: a template of more lines is counted only one line past it
// and not read into the table.
TEST(Template, MoreLinesThanTheLimitAreCountedNoFurther) {
    // The limit is the highest number of lines accepted, so a template with exactly that many
    // still passes.
    struct Case {
        const char* what;
        std::string content;
        std::int32_t limit;
        std::int32_t NLINE;  // -1: refused
    };
    // The 0x1A line is not counted itself, so five lines before it fit a limit of 5 whatever
    // follows.
    const Case cases[] = {
        {"as many lines as the limit", "#p\n\nt\n\n0 1\n", 5, 5},
        {"one line more", "#p\n\nt\n\n0 1\nH\nnext\n", 5, -1},
        {"one more without a line feed", "#p\n\nt\n\n0 1\nH", 5, -1},
        {"a 0x1A line ends the count first", "#p\n\nt\n\n0 1\n\x1A\nH\nnext\n", 5, 5},
        {"no line at all with a limit of 0", "", 0, 0},
        {"one line with a limit of 0", "\nnext\n", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineReader f = LineReader::from_memory(c.content, template_::template_unit, "t.gjf");
        const template_::TemplateTable t = template_::analyse_template(f, c.limit);
        EXPECT_EQ(t.too_many_lines, c.NLINE < 0);
        // A refused template reports no lines at all rather than the number reached, and its table
        // stays empty.
        EXPECT_EQ(t.NLINE, c.NLINE < 0 ? 0 : c.NLINE);
        EXPECT_EQ(t.STDINCONTENT.size(), static_cast<std::size_t>(t.NLINE));
        // Shows how far the reader went. With a limit of 5 the sixth line, "H", has been taken and
        // "next" is still unread. The case without a final line feed has nothing left to check.
        if (c.NLINE < 0 && c.content.ends_with("next\n")) {
            EXPECT_EQ(f.next_line().text, "next");
        }
    }
}

TEST(Template, EntriesAreCutAndPaddedTo79Columns) {
    // The b stands in column 79 and is the last character kept; the c and the 50 d's are lost.
    const std::string long_line = std::string(78, 'a') + "bc" + std::string(50, 'd');
    const std::string content = long_line + "\r\n\tx\r\r\nshort\n" + std::string(79, 'e') + std::string(9, ' ') +
                                "\r\n" + std::string(79, 'f') + "       \t\n";
    LineReader f = LineReader::from_memory(content, template_::template_unit, "t.gjf");
    const template_::TemplateTable t = template_::analyse_template(f);
    // Stops here on a wrong count, since the entries below are fetched by number.
    ASSERT_EQ(t.NLINE, 5);
    EXPECT_EQ(t.entry(1).view(), std::string(78, 'a') + "b");
    EXPECT_EQ(t.entry(2).view(), "\tx\r" + std::string(76, ' '));
    EXPECT_EQ(t.entry(3).view(), "short" + std::string(74, ' '));
    // The lines that lose text, for the note that says so: blanks past
    // column 79 are no loss, a tab is.
    EXPECT_EQ(t.cut_lines, (std::vector<std::int32_t>{1, 5}));
}

}  // namespace
