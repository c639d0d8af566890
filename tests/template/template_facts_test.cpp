// What a template makes the point files copy that Gaussian would misread:
// cut lines, "#" outside the route, a Z-matrix's variables after the new
// Cartesian geometry.

#include "template/template_facts.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using template_::LineRange;

// Gives the tests a template from a string in place of a file: the text goes through the same line
// reader as "t.gjf" would, and the analysis makes a table of it. The line numbers the tests below
// expect count from 1 in this string, so one more "\n" in a case moves every number after it.
template_::TemplateTable table_of(const std::string& content) {
    textrec::LineReader f = textrec::LineReader::from_memory(content, template_::template_unit, "t.gjf");
    return template_::analyse_template(f);
}

// The answer depends on the atom number as well as the text. "H 1 r2 2 a1 3 d1" holds as atom 4,
// since 1, 2 and 3 are distinct earlier atoms, while "H 2 r1" fails as atom 2 because it refers to
// itself.
TEST(ZmatrixLine, IsASymbolWithReferencesAndValues) {
    struct Case {
        const char* line;
        // The number, from 1, of the atom the line would define; a reference must be lower than
        // it.
        std::int32_t atom;
        bool zmatrix;
    };
    // Five-field Cartesian rows are the close calls: in "C 0 1.0 2.0 3.0" the freeze code stands
    // where a reference would, and 0 is no atom. A last field of 1 after three pairs is accepted,
    // a last field of 2 is not.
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
    struct Case {
        const char* what;
        std::string content;
        // First and last line, both included, with a "Variables:" or "Constants:" heading counted
        // in; nullopt where there is nothing to report.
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
        // This stops the test on a mismatch, which the block below relies on: once got holds a
        // range, c.variables holds one too and can be dereferenced.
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
    // The one "#" of the head begins its route line, so the list is empty.
    EXPECT_TRUE(template_::marked_non_route_lines(table_of(head + "H 0 0 0\n")).empty());
}

TEST(CopiedCutLines, LeaveOutTheGeometryAndLinesCutInBlanks) {
    const std::string wide = std::string(79, 'x');
    const template_::TemplateTable t =
        table_of("#p " + wide + "\n#p" + std::string(77, ' ') + "     \n\ntitle\n\n0 1\n" + "H 0.0 0.0 0.0" +
                 std::string(70, ' ') + "! far comment\n\n" + wide + "yy\n");
    EXPECT_EQ(t.cut_lines, (std::vector<std::int32_t>{1, 7, 9}));
    EXPECT_EQ(template_::copied_cut_lines(t), (std::vector<std::int32_t>{1, 9}));
}

}  // namespace

namespace {

const std::string short_head = "#p hf\n\nt\n\n0 1\n";

TEST(RouteKeyword, IsAWordAfterTheHashABlankOrACommaInTheRouteLines) {
    struct Case {
        std::string tmpl;
        std::int32_t line;  // 0: none
        const char* word;
    };
    // The list does not own its strings' array; being a named local, it keeps that array alive for
    // the whole loop. The words are in lower case and match in any case, and as whole words:
    // "IRCMax" is found as itself, not as "irc".
    const std::initializer_list<std::string_view> optimising = {"opt", "scan", "irc", "ircmax"};
    const Case cases[] = {
        {"#p opt b3lyp\n\nt\n\n0 1\nH 0 0 0\n", 1, "opt"},
        {"#P Opt=ModRedundant\n\nt\n\n0 1\nH 0 0 0\n", 1, "Opt"},
        {"#opt(calcfc)\n\nt\n\n0 1\nH 0 0 0\n", 1, "opt"},
        {"#Topt\n\nt\n\n0 1\nH 0 0 0\n", 1, "opt"},
        {"#p hf,scan\n\nt\n\n0 1\nH 0 0 0\n", 1, "scan"},
        {"%chk=a.chk\n #p hf\n freq\tIRCMax=(x)\n\nt\n\n0 1\nH 0 0 0\n", 3, "IRCMax"},
        // Not keywords: inside a word, a value, the title, a tail section.
        {"#p nopt stable=opt iop(1/opt)\n\nopt title\n\n0 1\nH 0 0 0\n", 0, ""},
        {"#p hf\n\nt\n\n0 1\nH 0 0 0\n\n#p opt\n", 0, ""},
        {"%mem=1GB opt\n\nt\n\n0 1\nH 0 0 0\n", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        const template_::TemplateTable table = table_of(c.tmpl);
        // With false, a bare keyword counts as well as one with a value: both "opt" and
        // "Opt=ModRedundant" are found.
        const auto found = template_::route_keyword(table, optimising, false);
        ASSERT_EQ(found.has_value(), c.line != 0);
        if (!found) continue;
        EXPECT_EQ(found->line, c.line);
        // The word comes back as the template spells it, "Opt" and not "opt".
        EXPECT_EQ(std::string(found->word), c.word);
    }
    // With a value only.
    const auto output = [](const std::string& tmpl) {
        // With true, the bare word is passed over and "=" with a value is needed.
        return template_::route_keyword(table_of(tmpl), {"output", "out"}, true);
    };
    EXPECT_TRUE(output("#p hf output=(wfn,wfx)\n\nt\n\n0 1\nH 0 0 0\n"));
    EXPECT_TRUE(output("#p hf\n OUT=WFN\n\nt\n\n0 1\nH 0 0 0\n"));
    EXPECT_FALSE(output("#p hf out\n\nt\n\n0 1\nH 0 0 0\n"));
    // Here "out" is followed by "=", but it is itself the value of pop and so no keyword.
    EXPECT_FALSE(output("#p hf pop=out=x\n\nt\n\n0 1\nH 0 0 0\n"));
    EXPECT_FALSE(output("#p hf output\n\nt\n\n0 1\nH 0 0 0\n"));
}

TEST(FurtherJobStep, IsATailLineBeginningWithLink1) {
    EXPECT_EQ(template_::further_job_step(table_of(short_head + "H 0 0 0\n\n--Link1--\n#p hf\n")), 8);
    EXPECT_EQ(template_::further_job_step(table_of(short_head + "H 0 0 0\n\nx\n\n  --link1--\n")), 10);
    EXPECT_EQ(template_::further_job_step(table_of(short_head + "H 0 0 0\n\nnot --Link1--\n")), 0);
    // A separator ahead of the first route is not in the tail, so the result is 0, the value for
    // none.
    EXPECT_EQ(template_::further_job_step(table_of("--Link1--\n#p hf\n\nt\n\n0 1\nH 0 0 0\n\n")), 0);
}

TEST(RowCarryingMore, IsTheFirstGeometryRowWithMoreThanAnElementAndCoordinates) {
    struct Case {
        const char* rows;
        std::int32_t line;  // in the template, 0: none
    };
    // Field counts alone cannot decide: "H 0 0.0 0.0 1.0" and "C 2 1.5 1 120.0" both have five,
    // yet the first is reported for its freeze code and the second is a plain Z-matrix row.
    const Case cases[] = {
        {"C 0.0 0.0 0.0\nH 0.0 0.0 1.0\n", 0},
        {"C,0.0,0.0,0.0\n6 0.0 0.0 1.0\n", 0},
        {"C 0.0 0.0 0.0\nH 0 0.0 0.0 1.0\n", 7},
        {"C -1 0.0 0.0 0.0\n", 6},
        {"C 0.0 0.0 0.0 H\n", 6},
        {"C 0 0.0 0.0 0.0 L H 3\n", 6},
        {"C-CT 0.0 0.0 0.0\n", 6},
        {"C(Fragment=1) 0.0 0.0 0.0\n", 6},
        {"H(Iso=2, Spin=1) 0.0 0.0 0.0\n", 6},
        // Z-matrix rows, also where the Z-matrix test does not hold: an
        // atom number in the fourth field.
        {"C\nH 1 1.09\nH 1 1.09 2 109.5\n", 0},
        {"C 2 1.5 1 120.0\n", 0},
        {"H 2 1.09 1 109.5 3 120.0\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // Each case's rows end in a newline already, so the added one makes the blank line that
        // closes the geometry.
        EXPECT_EQ(template_::first_row_carrying_more(table_of(short_head + c.rows + "\n")), c.line);
    }
}

TEST(ChargeAndMultiplicity, AreTheFirstTwoIntegersOfTheHeadsLastLine) {
    struct Case {
        const char* line;
        // When false, the two numbers after it are placeholders that the loop does not compare.
        bool found;
        std::int32_t charge;
        std::int32_t multiplicity;
    };
    // Further pairs after the first are ignored. A number too large for 32 bits, such as
    // 99999999999, gives no pair at all instead of a wrapped value.
    const Case cases[] = {
        {"0 1", true, 0, 1},         {"0, 1", true, 0, 1},        {"\t-2\t1", true, -2, 1},
        {"0 1 0 1 0 1", true, 0, 1}, {"+1 2", true, 1, 2},        {"0", false, 0, 0},
        {"0 1.5", false, 0, 0},      {"charge 0 1", false, 0, 0}, {"99999999999 1", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto pair =
            template_::charge_and_multiplicity(table_of("#p hf\n\nt\n\n" + std::string(c.line) + "\nH 0 0 0\n\n"));
        ASSERT_EQ(pair.has_value(), c.found);
        if (!pair) continue;
        EXPECT_EQ(pair->line, 5);
        EXPECT_EQ(pair->charge, c.charge);
        EXPECT_EQ(pair->multiplicity, c.multiplicity);
    }
}

TEST(GeometryLabels, AreTheFirstFieldsWithTheirParentheses) {
    // The blank and the comma inside the parentheses do not end the first label, while the comma
    // after "H" ends the second, whose leading blank is dropped.
    const template_::TemplateTable table = table_of(short_head + "C(Fragment=1, Iso=13) 0 0 0\n H,1,1.0\n\n");
    const auto labels = template_::geometry_labels(table);
    // Stops the test on a wrong count, before the labels are indexed.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].line, 6);
    EXPECT_EQ(labels[0].label, "C(Fragment=1, Iso=13)");
    EXPECT_EQ(labels[1].line, 7);
    EXPECT_EQ(labels[1].label, "H");
}

}  // namespace
