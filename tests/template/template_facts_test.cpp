// What a template makes the point files copy that Gaussian would misread:
// cut lines, "#" outside the route, a Z-matrix's variables after the new
// Cartesian geometry.

#include "template/template_facts.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using template_::LineRange;

// Builds the table from text held in memory, so the checks below run on what analyse_template
// really produces and not on a table filled in by hand. The line numbers expected below count from
// 1 within this text.
template_::TemplateTable table_of(const std::string& content) {
    textrec::LineReader f = textrec::LineReader::from_memory(content, template_::template_unit, "t.gjf");
    return template_::analyse_template(f);
}

TEST(ZmatrixLine, IsASymbolWithReferencesAndValues) {
    // The atom is the 1-based place of the line in the geometry. It decides the answer as much as
    // the text does: a reference must name an earlier atom, and the number of reference and value
    // pairs must fit the place, none for atom 1, one for atom 2, two for atom 3 and three from
    // atom 4 on.
    struct Case {
        const char* line;
        std::int32_t atom;
        bool zmatrix;
    };
    // The number of words alone cannot tell the two forms apart. "C 0 1.0 2.0 3.0" has five words,
    // as many as "H 1 r2 2 a1", and as atom 3 it is refused because 0 and 2.0 are no references to
    // earlier atoms.
    const Case cases[] = {
        {"C", 1, true},
        {" C ", 1, true},
        {"Cl 1 r1", 2, true},
        {"F  1  0.25", 2, true},
        {"H 1 r2 2 a1", 3, true},
        {"H 1 r2 2 -a1", 3, true},
        {"H 1 r2 2 a1 3 d1", 4, true},
        {"H 2 1.09 1 109.5 3 120.0", 7, true},
        {" C,3,B3,2,A2,1,D1,0", 4, true},
        {"H\t1\tB1", 2, true},
        {"C1 1 1.5", 2, true},
        {"H 1 r2 2 a1 3 a2 1", 5, true},
        // Cartesian rows, with and without a freeze code.
        {"C 1.0 2.0 3.0", 1, false},
        {"C 0 1.0 2.0 3.0", 2, false},
        {"C 0 1.0 2.0 3.0", 3, false},
        {"C -1 1.0 2.0 3.0", 3, false},
        {"C 1 2 3 4", 2, false},
        {"O          -0.00000        -0.11916         0.00000", 4, false},
        {"6 0.0 0.0 0.0", 1, false},
        // References that cannot be: none yet, itself, later, twice.
        {"H 1 r1", 1, false},
        {"H 2 r1", 2, false},
        {"H 1 r1 1 a1", 3, false},
        {"H 1 r1 2", 3, false},
        {"H 1 r1 2 a1 3 d1 2", 4, false},
        {"H 1 1.0e 2 a1", 3, false},
        {"Variables:", 2, false},
        {"B1=1.42", 2, false},
        {"", 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(template_::is_zmatrix_line(c.line, c.atom), c.zmatrix) << c.line << " as atom " << c.atom;
}

const std::string head = "%chk=a.chk\n#p hf/3-21g\n\ntitle\n\n0 1\n";

TEST(CopiedVariables, AreTheValuesAZmatrixTailSetsAfterTheGeometry) {
    // The range is 1-based and includes both ends. No value means that nothing copied after the
    // geometry counts as its variables.
    struct Case {
        const char* what;
        std::string content;
        std::optional<LineRange> variables;
    };
    const std::string zmatrix = "C\nCl 1 r1\nH 1 r2 2 a1\n";
    const Case cases[] = {
        {"name=value lines", head + zmatrix + "\nr1=1.78\nr2=1.09\na1=108.\n\n", LineRange{11, 13}},
        {"name value lines and a Variables: heading",
         head + zmatrix + "\n Variables:\n r1  1.78\n r2 = 1.09\n a1 108\n", LineRange{11, 14}},
        {"a constants block after the variables", head + zmatrix + "\nr1=1.78\n Constants:\nr2 1.09\na1 1e2\n\nx\n",
         LineRange{11, 14}},
        {"the block ends at the first other line", head + zmatrix + "\nr1=1.78\nr2=1.09\n6-31G(d)\na1=108.\n",
         LineRange{11, 12}},
        {"no variable of the geometry set", head + zmatrix + "\nx1=1.0\n", std::nullopt},
        {"values inside the geometry: no variables", head + "H\nF  1  0.25\n\nH 0\n6-31G\n****\n", std::nullopt},
        {"a basis set after the variables' blank line", head + zmatrix + "\nO 0\n6-31G(d)\n", std::nullopt},
        {"nothing after the geometry", head + zmatrix + "\n", std::nullopt},
        {"no blank line after the geometry", head + zmatrix + "r1=1.78\n", std::nullopt},
        {"variables inside the geometry section", head + zmatrix + " Variables:\nr1=1.78\nr2=1.09\na1=108.\n",
         std::nullopt},
        {"a Cartesian geometry", head + "C 0.0 0.0 0.0\nCl 0.0 0.0 1.78\n\nr1=1.78\n", std::nullopt},
        {"a Cartesian geometry with freeze codes", head + "C 0 0.0 0.0 0.0\nCl 0 0.0 0.0 1.78\n\nr1=1.78\n",
         std::nullopt},
        {"one Cartesian row in a Z-matrix", head + "C\nCl 1 r1\nH 0 1.0 1.0 1.0\n\nr1=1.78\n", std::nullopt},
        {"a title, not a value, after a name", head + zmatrix + "\nr1 is long\n", std::nullopt},
        {"CRLF lines", "#p\r\n\r\nt\r\n\r\n0 1\r\nC\r\nO,1,r1\r\n\r\nr1=1.2\r\n", LineRange{9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<LineRange> got = template_::copied_variables(table_of(c.content));
        // Must stop the test on a mismatch, because the lines below read c.variables once got
        // holds a range.
        ASSERT_EQ(got.has_value(), c.variables.has_value());
        if (got) {
            EXPECT_EQ(got->first, c.variables->first);
            EXPECT_EQ(got->last, c.variables->last);
        }
    }
}

TEST(MarkedNonRouteLines, HoldHashWithoutBeginningWithIt) {
    const template_::TemplateTable t =
        table_of("%chk=/scratch/run#2/x.chk\n  #p hf\n#  scf=tight\n\nCH3Cl point #1 of scan\n\n0 1\nH #1\n\n#x\n");
    EXPECT_EQ(template_::marked_non_route_lines(t), (std::vector<std::int32_t>{1, 5}));
    // The hash that begins the route line in head is not reported, so the list is empty.
    EXPECT_TRUE(template_::marked_non_route_lines(table_of(head + "H 0 0 0\n")).empty());
}

TEST(CopiedCutLines, LeaveOutTheGeometryAndLinesCutInBlanks) {
    // Exactly as wide as a table entry, so whatever is added before or after it pushes text past
    // column 79.
    const std::string wide = std::string(79, 'x');
    const template_::TemplateTable t =
        table_of("#p " + wide + "\n#p" + std::string(77, ' ') + "     \n\ntitle\n\n0 1\n" + "H 0.0 0.0 0.0" +
                 std::string(70, ' ') + "! far comment\n\n" + wide + "yy\n");
    EXPECT_EQ(t.cut_lines, (std::vector<std::int32_t>{1, 7, 9}));
    EXPECT_EQ(template_::copied_cut_lines(t), (std::vector<std::int32_t>{1, 9}));
}

}  // namespace
