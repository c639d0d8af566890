// Notes on small jobs, one behaviour each: the note comes exactly where the
// input calls for it, quotes its text safely, and leaves standard output,
// the point files and the exit status as they are without it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "job_fixture.hpp"
#include "support/program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using namespace jobfixture;
using testsupport::read_file;
using testsupport::TempDir;

constexpr std::string_view natoms3 = " NAtoms=    3 NActive=    3 NUniq=    3 SFac= 1.00D+00 NAtFMM=   60 Big=F\n";

// The usual opening, `between` (the atom count line, say) and the tables.
std::string scan_with(std::string_view between, const std::vector<std::string_view>& rows) {
    std::string s(scan_prologue);
    s += between;
    for (const std::string_view r : rows) s += zmatrix_table(r) + " SCF Done:  E(RHF) =  -75.58     A.U.\n";
    return s + std::string(scan_epilogue);
}

// The line number that follows the opening.
const std::string after_prologue = std::to_string(std::count(scan_prologue.begin(), scan_prologue.end(), '\n') + 1);

struct Case {
    const char* what;
    std::string scan;
    std::string tmpl;
    std::string typed_template;  // the answer to the template prompt
    int mode;
    std::string prefix;
    // On standard error: "%s" the scan output's full name, "%t" the
    // template's, "%d" the directory's with a trailing separator.
    std::string err;
    int status;
    std::string base;    // of the point files' names
    int points;          // files written, and Generating lines
    std::string point1;  // the first file's bytes, when one is written
};

std::string filled(std::string text, const std::string& dir, const Case& c) {
    const auto fill = [&](std::string_view key, const std::string& value) {
        for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, 2, value);
    };
    fill("%s", dir + std::string(scan_name));
    fill("%t", dir + c.typed_template);
    fill("%d", dir);
    return text;
}

void expect_case(const Case& c) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testsupport::write_file(dir / scan_name, c.scan);
    testsupport::write_file(dir / c.typed_template, c.tmpl);
    const auto r =
        testsupport::run_program(dir.path(), answers(scan_name, c.typed_template, std::to_string(c.mode), c.prefix));
    const std::string abs = testsupport::program_name_for(fs::canonical(dir.path()) / "");
    EXPECT_EQ(r.err, filled(c.err, abs, c));
    EXPECT_EQ(r.status, c.status);
    std::string out = dialogue(c.mode) + generating(1, c.points, c.base);
    if (c.status == 0) out += std::string(closing) + std::string(pause_banner) + kill_hint(r.pid);
    EXPECT_EQ(r.out, out);
    for (int k = 1; k <= c.points; ++k) EXPECT_TRUE(fs::exists(dir / (c.base + number4(k) + ".gjf"))) << k;
    EXPECT_FALSE(fs::exists(dir / (c.base + number4(c.points + 1) + ".gjf")));
    if (c.points > 0) {
        EXPECT_EQ(read_file(dir / (c.base + "0001.gjf")), c.point1);
    }
}

const std::string water = "water_sp";

// The note on a template whose geometry is not the water of the scan output.
std::string one_h_differs(const std::string& atoms, const std::string& where) {
    return "parvolite: note: the geometry of the template %t has " + atoms +
           "; the first table of the scan output %s has 3, O H H: they differ " + where +
           "; a basis or ECP section after the geometry was written for the template's atoms\n";
}
const std::string plain1 = head_plain + std::string(geometry[0]) + tail;
const std::string wfn1 = head_marked + std::string(geometry[0]) + tail + "p0001.wfn\n\n";

// Text quoted from an input shows control bytes and invalid UTF-8 as \xHH.
TEST(Notes, QuoteInputTextWithItsControlBytesEscaped) {
    const std::string hostile = " NAtoms= \x1b]0;owned\x07 3 caf\xe9\n";
    expect_case({"an atom count line with ESC, BEL and a Latin-1 byte", scan_with(hostile, {rows1, rows2}),
                 std::string(template_text), "water_sp.gjf", 0, "p",
                 "parvolite: note: the atom count is the second value of line " + after_prologue +
                     " of %s, the first that holds \"NAtoms=\":  NAtoms= \\x1B]0;owned\\x07 3 caf\\xE9\n"
                     "parvolite: note: the scan output %s holds these tables: 2 \"Z-Matrix orientation:\", 0 "
                     "\"Input orientation:\" and 0 \"Standard orientation:\"\n"
                     "parvolite: severe (59): list-directed I/O syntax error, unit 10, file %s\n",
                 59, water, 0, ""});
    // The name is shown escaped in the note, and as it is in the defined
    // Generating lines.
    const std::string name = "w\x1b[1m\xc2\x9b.gjf";
    expect_case({"a template name with ESC and a C1 control", scan_output(),
                 std::string(template_text) + std::string(90, 'x') + "\n", name, 0, "p",
                 "parvolite: note: line 18 of the template %dw\\x1B[1m\\xC2\\x9B.gjf is longer than 79 characters; "
                 "only the first 79 reach the generated files\n",
                 0, "w\x1b[1m\xc2\x9b", 3, plain1 + std::string(79, 'x') + "\n"});
}

// So does a refusal in the program's own name; the numbered diagnostics keep
// their defined text.
TEST(Notes, RefusalsShowTheNameEscapedToo) {
    TempDir dir;
    const std::string name = "w\x1b[2J.gjf";
    testsupport::write_file(dir / scan_name, scan_output());
    testsupport::write_file(dir / name, "#p hf\n\ntitle\n");
    const auto r = testsupport::run_program(dir.path(), answers(scan_name, name, "0", "p"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "parvolite: the template " + testsupport::program_name_for(fs::canonical(dir.path()) / "") +
                         "w\\x1B[2J.gjf has no geometry section after its title (it needs a blank line after the "
                         "route section and another after the title)\n");
    EXPECT_EQ(r.out, std::string(banner) + std::string(scan_prompt) + " \n" + std::string(template_prompt));
}

TEST(Notes, NameOnlyCopiedLinesThatLoseText) {
    const std::string far_comment = std::string(70, ' ') + "! far comment";
    const std::string tmpl = "%mem=200MB" + std::string(90, ' ') +
                             "\n#p b3lyp/6-31g(d) sp\n\nwater scan point\n\n0 1\n" + "O   0.0 0.0 0.0" + far_comment +
                             "\nH 0.0 0.0 0.96\nH 0.9 0.0 -0.25\n\n" + std::string(79, '-') + "x\n";
    expect_case({"blanks past column 79 and a long geometry line are no loss", scan_output(), tmpl, "water_sp.gjf", 0,
                 "p",
                 "parvolite: note: line 11 of the template %t is longer than 79 characters; only the first 79 "
                 "reach the generated files\n",
                 0, water, 3, head_plain + std::string(geometry[0]) + L79("") + std::string(79, '-') + "\n"});
}

TEST(Notes, SayWhereAn0x1ALineStoppedTheReading) {
    const std::string before = std::string(natoms3) + "\x1A\n";
    expect_case({"before the first table", scan_with(before, {rows1, rows2, rows3}), std::string(template_text),
                 "water_sp.gjf", 0, "p",
                 "parvolite: note: the reading of the scan output %s stopped at line " +
                     std::to_string(std::stoi(after_prologue) + 1) +
                     ", which holds only the end-of-file mark 0x1A; the 3 \"Z-Matrix orientation:\" lines after it "
                     "were not read\n",
                 0, water, 0, ""});
    const std::string after = scan_with(natoms3, {rows1}) + "\x1A\r\n" + scan_with("", {rows2});
    const int mark_line =
        static_cast<int>(std::count(after.begin(), after.begin() + static_cast<long>(after.find('\x1A')), '\n')) + 1;
    expect_case({"after a table, with CR LF", after, std::string(template_text), "water_sp.gjf", 1, "p",
                 link_note("%t") + "parvolite: note: the reading of the scan output %s stopped at line " +
                     std::to_string(mark_line) +
                     ", which holds only the end-of-file mark 0x1A; the 1 \"Z-Matrix orientation:\" line after it "
                     "was not read\n",
                 0, water, 1, wfn1});
    expect_case({"before the atom count", scan_with("\x1A\nno count\n" + std::string(natoms3), {rows1}),
                 std::string(template_text), "water_sp.gjf", 0, "p",
                 "parvolite: note: the reading of the scan output %s stopped at line " + after_prologue +
                     ", which holds only the end-of-file mark 0x1A, before any line with \"NAtoms=\", where the atom "
                     "count is read from\n"
                     "parvolite: note: the scan output %s holds these tables: 1 \"Z-Matrix orientation:\", 0 "
                     "\"Input orientation:\" and 0 \"Standard orientation:\"\n"
                     "parvolite: severe (59): list-directed I/O syntax error, unit 10, file %s\n",
                 59, water, 0, ""});
    // Nothing unread after it: nothing to say.
    expect_case({"at the end", scan_with(natoms3, {rows1}) + "\x1A\n", std::string(template_text), "water_sp.gjf", 0,
                 "p", "", 0, water, 1, plain1});
}

TEST(Notes, NameTheVariablesAZmatrixTemplateCopiesAfterTheGeometry) {
    const std::string zmatrix = "#p hf/3-21g\n\nwater\n\n0 1\nO\nH 1 r1\nH 1 r1 2 a1\n\nr1=0.96\na1=104.5\n\nend\n";
    const std::string head = L79("#p hf/3-21g") + L79("") + L79("water") + L79("") + L79("0 1");
    const std::string rest = L79("") + L79("r1=0.96") + L79("a1=104.5") + L79("") + L79("end");
    const std::string zmatrix_note =
        "parvolite: note: the template %t has a Z-matrix geometry; its lines 10-11, the "
        "variables, are copied after the new Cartesian geometry, ";
    expect_case(
        {"mode 1: the first variable line where the .wfn name may be read", scan_output(), zmatrix, "water_sp.gjf", 1,
         "p",
         zmatrix_note + "where Gaussian takes line 10 (\"r1=0.96\") for the next input section: the .wfn name, unless "
                        "the route asks for another first\n"
                        "parvolite: note: the last line of the template %t, line 13 (\"end\"), is not blank; the "
                        "generated files have an empty line after it, so that Gaussian does not read the .wfn name as "
                        "part of that section\n",
         0, water, 3, "#p hf/3-21g out=wfn\n" + head.substr(80) + std::string(geometry[0]) + rest + "\np0001.wfn\n\n"});
    expect_case({"mode 2", scan_output(), zmatrix, "water_sp.gjf", 2, "p",
                 zmatrix_note +
                     "which uses none of them: Gaussian takes them for the next input section the route asks for, if "
                     "any\n",
                 0, water, 3, "%chk=p0001.chk\n" + head + std::string(geometry[0]) + rest});
    const std::string cartesian = "#p hf/3-21g\n\nwater\n\n0 1\nO 0 0.0 0.0 0.0\nH 0 0.0 0.0 0.96\n\nr1=0.96\n";
    expect_case({"a Cartesian template with freeze codes", scan_output(), cartesian, "water_sp.gjf", 0, "p",
                 "parvolite: note: line 6 of the template %t (\"O 0 0.0 0.0 0.0\") carries more than an element and "
                 "three coordinates; the generated files hold only those, so freeze codes, ONIOM layers, atom types, "
                 "fragments and isotopes are lost\n" +
                     one_h_differs("2, O H", "after line 7, the template's last atom"),
                 0, water, 3, head + std::string(geometry[0]) + L79("") + L79("r1=0.96")});
}

TEST(Notes, NameHeadLinesAWfnModeMarksThatAreNoRouteLines) {
    const std::string tmpl = "%chk=/scratch/run#2/x.chk\n #p hf/3-21g\n\nwater point #1 of scan\n\n0 1\nH 0 0 0\n\n";
    const std::string rest = L79("") + L79("0 1") + std::string(geometry[0]) + L79("");
    expect_case({"mode 1", scan_output(), tmpl, "water_sp.gjf", 1, "p",
                 "parvolite: note: lines 1 and 4 of the template %t hold \"#\" without beginning with it, and get "
                 "\" out=wfn\" as the route lines do\n" +
                     one_h_differs("1, H", "from line 7 on"),
                 0, water, 3,
                 "%chk=/scratch/run#2/x.chk out=wfn\n #p hf/3-21g out=wfn\n" + L79("") +
                     "water point #1 of scan out=wfn\n" + rest + "p0001.wfn\n\n"});
    expect_case({"mode 2 marks nothing", scan_output(), tmpl, "water_sp.gjf", 2, "p",
                 "parvolite: note: the template %t has a checkpoint line of its own (line 1); with this mode the "
                 "generated files hold two, the generated one first\n" +
                     one_h_differs("1, H", "from line 7 on"),
                 0, water, 3,
                 "%chk=p0001.chk\n" + L79("%chk=/scratch/run#2/x.chk") + L79(" #p hf/3-21g") + L79("") +
                     L79("water point #1 of scan") + rest});
}

TEST(Notes, SayThatGaussianDoesNotExpandATildeInThePrefix) {
    const std::string note =
        "parvolite: note: the prefix ~/w is written into the generated files as typed, and "
        "Gaussian does not expand the \"~\" at its start in ";
    expect_case({"mode 3", scan_output(), std::string(template_text), "water_sp.gjf", 3, "~/w",
                 link_note("%t") + note + "the %chk= line and the .wfn name\n", 0, water, 3,
                 "%chk=~/w0001.chk\n" + head_marked + std::string(geometry[0]) + tail + "~/w0001.wfn\n\n"});
    expect_case({"mode 1", scan_output(), std::string(template_text), "water_sp.gjf", 1, "~/w",
                 link_note("%t") + note + "the .wfn name\n", 0, water, 3,
                 head_marked + std::string(geometry[0]) + tail + "~/w0001.wfn\n\n"});
    expect_case({"mode 0 uses no prefix", scan_output(), std::string(template_text), "water_sp.gjf", 0, "~/w", "", 0,
                 water, 3, plain1});
}

TEST(Notes, NameThePointFileOfATemplateWithoutAnExtension) {
    expect_case({"no extension", scan_output(), std::string(template_text), "water_sp", 0, "p",
                 "parvolite: note: the template name %t does not end in a dot and three characters such as "
                 "\".gjf\"; its last four characters are replaced all the same, so the first point file is "
                 "%dwate0001.gjf\n",
                 0, "wate", 3, plain1});
    expect_case({"a four-character extension", scan_output(), std::string(template_text), "water_sp.inp", 0, "p", "", 0,
                 water, 3, plain1});
}

}  // namespace

// A scan output that ends without a final line feed: in the last row of its
// last table, where a writer's buffer not yet out may have cut a number, a
// note names the point file that holds that row; anywhere else nothing is
// said. Standard output, the files and the status are those of the same
// output with the line feed.
TEST(Notes, ScanOutputEndingInsideATableWithoutALineFeed) {
    std::string two_points(scan_prologue);
    for (std::string_view rows : {rows1, rows2}) two_points += zmatrix_table(rows) + std::string(scan_interlude);
    const std::string rule = " ---------------------------------------------------------------------\n";
    const std::string third = zmatrix_table(rows3);
    const std::string to_last_row = two_points + third.substr(0, third.size() - rule.size());
    struct Case {
        const char* what;
        std::string scan;  // without its final line feed
        bool note;
    };
    const Case cases[] = {
        {"inside the last number of the last row", to_last_row.substr(0, to_last_row.size() - 4), true},
        {"after the last row's last number", to_last_row.substr(0, to_last_row.size() - 1), true},
        {"after the last row's CR", to_last_row.substr(0, to_last_row.size() - 1) + "\r", true},
        {"in the rule under the last table", two_points + third.substr(0, third.size() - 1), false},
        {"after the tables", scan_output().substr(0, scan_output().size() - 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir cut;
        testsupport::TempDir whole;
        testsupport::write_file(cut / scan_name, c.scan);
        testsupport::write_file(whole / scan_name, c.scan + "\n");
        for (const testsupport::TempDir* dir : {&cut, &whole})
            testsupport::write_file(*dir / template_name, template_text);
        const auto r = testsupport::run_program(cut.path(), answers(scan_name, template_name, "3", "p"));
        const auto w = testsupport::run_program(whole.path(), answers(scan_name, template_name, "3", "p"));
        const std::string note = "parvolite: note: the scan output " + absolute(cut) + std::string(scan_name) +
                                 " ends inside a table without a final line feed; the last point, in " + absolute(cut) +
                                 "water_sp0003.gjf, may be cut\n";
        const std::string link = link_note(absolute(cut) + std::string(template_name));
        EXPECT_EQ(r.err, link + (c.note ? note : ""));
        EXPECT_EQ(w.err, link_note(absolute(whole) + std::string(template_name)));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(w.status, 0);
        EXPECT_EQ(r.out,
                  dialogue(3) + generating(1, 3) + std::string(closing) + std::string(pause_banner) + kill_hint(r.pid));
        EXPECT_EQ(testsupport::before_pause(r.out), testsupport::before_pause(w.out));
        for (int k = 1; k <= 3; ++k) {
            const std::string file = "water_sp" + number4(k) + ".gjf";
            EXPECT_EQ(testsupport::read_file(cut / file), testsupport::read_file(whole / file)) << file;
        }
        EXPECT_FALSE(fs::exists(cut / "water_sp0004.gjf"));
    }
}
