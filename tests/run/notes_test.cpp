// Notes on small jobs, one behaviour each: the note comes exactly where the
// input calls for it, quotes its text safely, and leaves standard output,
// the point files and the exit status as they are without it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "job_fixture.hpp"
#include "support/program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using namespace jobfixture;
using testsupport::read_file;
using testsupport::TempDir;

// Blank-separated, this line has "NAtoms=" as its first value and 3 as its second, and the second
// is the one taken as the atom count. It ends with its own line feed, so a table or a 0x1A line
// can follow it directly.
constexpr std::string_view natoms3 = " NAtoms=    3 NActive=    3 NUniq=    3 SFac= 1.00D+00 NAtFMM=   60 Big=F\n";

// The usual opening, `between` (the atom count line, say) and the tables.
std::string scan_with(std::string_view between, const std::vector<std::string_view>& rows) {
    // `between` goes in as given, so it must bring its own line feeds, and its first line is the
    // one `after_prologue` numbers. An empty `between` leaves the output without an atom count
    // line, as the second half of the 0x1A test after a table needs. An SCF line follows each
    // table.
    std::string s(scan_prologue);
    s += between;
    for (const std::string_view r : rows) s += zmatrix_table(r) + " SCF Done:  E(RHF) =  -75.58     A.U.\n";
    return s + std::string(scan_epilogue);
}

// The line number that follows the opening.
const std::string after_prologue = std::to_string(std::count(scan_prologue.begin(), scan_prologue.end(), '\n') + 1);

// One run and all it should leave behind. Cases are built by position, so a member added or moved
// here shifts the meaning of each braced list below. `status`, `points` and `point1` go together:
// with 0 points `point1` is not compared, and with a nonzero status the closing text is not
// expected.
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
    // This is the raw name, control bytes included, even where the note on standard error shows it
    // escaped. It is the typed template name without its last four characters: "water_sp.gjf"
    // gives "water_sp", and "water_sp" gives "wate".
    std::string base;    // of the point files' names
    int points;          // files written, and Generating lines
    std::string point1;  // the first file's bytes, when one is written
};

// The keys are filled in turn, %s, then %t, then %d, and a later key is also replaced inside text
// an earlier one put in. Other percent signs stay, such as the one in "the %chk= line". %t puts in
// the typed name raw, so a case that expects an escaped name spells it out after %d.
std::string filled(std::string text, const std::string& dir, const Case& c) {
    const auto fill = [&](std::string_view key, const std::string& value) {
        // The search restarts at the front after each replacement, so a value that held its own
        // key would keep this loop running for ever. The 2 is the length of a key.
        for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, 2, value);
    };
    fill("%s", dir + std::string(scan_name));
    fill("%t", dir + c.typed_template);
    fill("%d", dir);
    return text;
}

// Runs one case in a fresh folder and compares standard error, status, standard output and point
// files in full. An empty `err` therefore asserts that no note comes at all.
void expect_case(const Case& c) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testsupport::write_file(dir / scan_name, c.scan);
    testsupport::write_file(dir / c.typed_template, c.tmpl);
    const auto r =
        testsupport::run_program(dir.path(), answers(scan_name, c.typed_template, std::to_string(c.mode), c.prefix));
    // Joining an empty path adds the trailing separator that %d promises. The path is made
    // canonical because a temporary folder may be reached through a symbolic link, while the
    // expected text holds the resolved name.
    const std::string abs = testsupport::program_name_for(fs::canonical(dir.path()) / "");
    EXPECT_EQ(r.err, filled(c.err, abs, c));
    EXPECT_EQ(r.status, c.status);
    std::string out = dialogue(c.mode) + generating(1, c.points, c.base);
    // The closing text and the pause belong to a run that ends with 0. The hint holds the process
    // number, so it can be built only after the run.
    if (c.status == 0) out += std::string(closing) + std::string(pause_banner) + kill_hint(r.pid);
    EXPECT_EQ(r.out, out);
    for (int k = 1; k <= c.points; ++k) EXPECT_TRUE(fs::exists(dir / (c.base + number4(k) + ".gjf"))) << k;
    // The file after the last expected one must be absent. With 0 points this checks that 0001 was
    // not written, so a run stopped by an error leaves no first file behind.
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
// The first point file of the usual template in a mode that adds nothing. Tests append to it what
// a longer template copies after its last line.
const std::string plain1 = head_plain + std::string(geometry[0]) + tail;
// The same file in mode 1 with the prefix "p": marked route lines in the head, then the .wfn name
// and an empty line at the end.
const std::string wfn1 = head_marked + std::string(geometry[0]) + tail + "p0001.wfn\n\n";

// Text quoted from an input shows control bytes and invalid UTF-8 as \xHH.
TEST(Notes, QuoteInputTextWithItsControlBytesEscaped) {
    // The second value of this line starts with ESC, not with the 3 that comes later, so reading
    // the count fails with 59 before a point is written. The lone byte 0xE9 is not valid UTF-8 and
    // is escaped as well, while the printable "]0;owned" between the control bytes stays as it is.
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
    // The title has no blank line after it, so no geometry section begins. The program finds this
    // while it handles the template name and ends with 1.
    testsupport::write_file(dir / name, "#p hf\n\ntitle\n");
    const auto r = testsupport::run_program(dir.path(), answers(scan_name, name, "0", "p"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "parvolite: the template " + testsupport::program_name_for(fs::canonical(dir.path()) / "") +
                         "w\\x1B[2J.gjf has no geometry section after its title (it needs a blank line after the "
                         "route section and another after the title)\n");
    // The output stops at the template prompt: the mode is not asked for, and the answers "0" and
    // "p" stay unread.
    EXPECT_EQ(r.out, std::string(banner) + std::string(scan_prompt) + " \n" + std::string(template_prompt));
}

TEST(Notes, NameOnlyCopiedLinesThatLoseText) {
    // This comment lies past column 79 of a geometry line. Such lines are replaced by the new
    // coordinates and not copied, so cutting them loses nothing and calls for no note.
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
    // The count line sits at `after_prologue` and the mark one line below it, hence the + 1 in the
    // expected note. The count was read but no table was, so the run ends normally with 0 points.
    const std::string before = std::string(natoms3) + "\x1A\n";
    expect_case({"before the first table", scan_with(before, {rows1, rows2, rows3}), std::string(template_text),
                 "water_sp.gjf", 0, "p",
                 "parvolite: note: the reading of the scan output %s stopped at line " +
                     std::to_string(std::stoi(after_prologue) + 1) +
                     ", which holds only the end-of-file mark 0x1A; the 3 \"Z-Matrix orientation:\" lines after it "
                     "were not read\n",
                 0, water, 0, ""});
    // Two scan outputs joined by the mark, the second without a count line. The CR before the line
    // feed must not keep the line from being taken as the mark alone. The table before it still
    // gives its point, and the note turns to the singular "line after it was not read".
    const std::string after = scan_with(natoms3, {rows1}) + "\x1A\r\n" + scan_with("", {rows2});
    // Line feeds before the mark, plus 1, give its line number. The joined text is counted because
    // the mark comes after a table and the closing text, not right after the opening.
    const int mark_line =
        static_cast<int>(std::count(after.begin(), after.begin() + static_cast<long>(after.find('\x1A')), '\n')) + 1;
    expect_case({"after a table, with CR LF", after, std::string(template_text), "water_sp.gjf", 1, "p",
                 link_note("%t") + "parvolite: note: the reading of the scan output %s stopped at line " +
                     std::to_string(mark_line) +
                     ", which holds only the end-of-file mark 0x1A; the 1 \"Z-Matrix orientation:\" line after it "
                     "was not read\n",
                 0, water, 1, wfn1});
    // The mark is now the line right after the opening, so the count line behind it is not reached
    // and the run ends with 59. The second note still counts the 1 table past the mark: it
    // describes the whole file, not the part that was read.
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
    // Each L79 line takes 80 bytes, 79 characters and a line feed. `head` holds the five lines
    // before the geometry, and `rest` starts with the blank line that ends it.
    const std::string head = L79("#p hf/3-21g") + L79("") + L79("water") + L79("") + L79("0 1");
    const std::string rest = L79("") + L79("r1=0.96") + L79("a1=104.5") + L79("") + L79("end");
    const std::string zmatrix_note =
        "parvolite: note: the template %t has a Z-matrix geometry; its lines 10-11, the "
        "variables, are copied after the new Cartesian geometry, ";
    // `head.substr(80)` drops the padded route line, because the marked one is written without
    // padding, as "#p hf/3-21g out=wfn". The extra line feed after `rest` is the empty line the
    // second note speaks of. Without it the .wfn name would directly follow "end" and belong to
    // its section.
    expect_case(
        {"mode 1: the first variable line where the .wfn name may be read", scan_output(), zmatrix, "water_sp.gjf", 1,
         "p",
         zmatrix_note + "where Gaussian takes line 10 (\"r1=0.96\") for the next input section: the .wfn name, unless "
                        "the route asks for another first\n"
                        "parvolite: note: the last line of the template %t, line 13 (\"end\"), is not blank; the "
                        "generated files have an empty line after it, so that Gaussian does not read the .wfn name as "
                        "part of that section\n",
         0, water, 3, "#p hf/3-21g out=wfn\n" + head.substr(80) + std::string(geometry[0]) + rest + "\np0001.wfn\n\n"});
    // No .wfn name is written in this mode, so the unblank last line gets neither an empty line
    // nor a note. Nothing is marked either, so the route line keeps its padding and `head` is used
    // whole.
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
                     one_h_differs("2, O H", "after line 7 (\"H 0 0.0 0.0 0.96\"), the template's last atom"),
                 0, water, 3, head + std::string(geometry[0]) + L79("") + L79("r1=0.96")});
}

TEST(Notes, NameHeadLinesAWfnModeMarksThatAreNoRouteLines) {
    const std::string tmpl = "%chk=/scratch/run#2/x.chk\n #p hf/3-21g\n\nwater point #1 of scan\n\n0 1\nH 0 0 0\n\n";
    const std::string rest = L79("") + L79("0 1") + std::string(geometry[0]) + L79("");
    expect_case({"mode 1", scan_output(), tmpl, "water_sp.gjf", 1, "p",
                 "parvolite: note: lines 1 and 4 of the template %t hold \"#\" without beginning with it, and get "
                 "\" out=wfn\" as the route lines do\n" +
                     one_h_differs("1, H", "from line 7 (\"H 0 0 0\") on"),
                 0, water, 3,
                 "%chk=/scratch/run#2/x.chk out=wfn\n #p hf/3-21g out=wfn\n" + L79("") +
                     "water point #1 of scan out=wfn\n" + rest + "p0001.wfn\n\n"});
    expect_case({"mode 2 marks nothing", scan_output(), tmpl, "water_sp.gjf", 2, "p",
                 "parvolite: note: the template %t has a checkpoint line of its own (line 1); with this mode the "
                 "generated files hold two, the generated one first\n" +
                     one_h_differs("1, H", "from line 7 (\"H 0 0 0\") on"),
                 0, water, 3,
                 "%chk=p0001.chk\n" + L79("%chk=/scratch/run#2/x.chk") + L79(" #p hf/3-21g") + L79("") +
                     L79("water point #1 of scan") + rest});
}

TEST(Notes, SayThatGaussianDoesNotExpandATildeInThePrefix) {
    // The note ends with the places where the prefix is written, and these depend on the mode: the
    // checkpoint line and the .wfn name in mode 3, the .wfn name alone in mode 1, none in mode 0.
    // The point files take their names from the template, so the prefix does not move them.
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
    // The last four characters of "water_sp" are "r_sp", so the point files begin with "wate". The
    // name is still accepted and the run ends with 0; the note tells where the files went.
    expect_case({"no extension", scan_output(), std::string(template_text), "water_sp", 0, "p",
                 "parvolite: note: the template name %t does not end in a dot and three characters such as "
                 "\".gjf\"; its last four characters are replaced all the same, so the first point file is "
                 "%dwate0001.gjf\n",
                 0, "wate", 3, plain1});
    // ".inp" is a dot and three characters, so cutting four takes off just the extension and no
    // note comes. The point files end in .gjf whatever the extension was.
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
    // This must equal the last line of a table, line feed included, since its length is what gets
    // cut off below. After the cut, `to_last_row` ends with the line feed of the last atom row.
    const std::string rule = " ---------------------------------------------------------------------\n";
    const std::string third = zmatrix_table(rows3);
    const std::string to_last_row = two_points + third.substr(0, third.size() - rule.size());
    // This local type hides the `Case` of the namespace above for the rest of the test. `note`
    // says whether the cut falls where a number may be incomplete.
    struct Case {
        const char* what;
        std::string scan;  // without its final line feed
        bool note;
    };
    // Taking 1 byte off `to_last_row` removes the line feed alone, and taking 4 also removes the
    // last three characters of the last number. A row that looks complete gets the note too, since
    // a missing digit cannot be seen. Once the rule under the table has begun, the last row had
    // its line feed and nothing is in doubt.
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
        // Both folders get the same bytes apart from this line feed, so a number cut short in one
        // is cut in the other too. Equal point files then show that the missing line feed alone
        // changes no value.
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
        // The two runs have different process numbers in their hints, so they are compared up to
        // the pause.
        EXPECT_EQ(testsupport::before_pause(r.out), testsupport::before_pause(w.out));
        for (int k = 1; k <= 3; ++k) {
            const std::string file = "water_sp" + number4(k) + ".gjf";
            EXPECT_EQ(testsupport::read_file(cut / file), testsupport::read_file(whole / file)) << file;
        }
        EXPECT_FALSE(fs::exists(cut / "water_sp0004.gjf"));
    }
}

namespace {

// Which modes a note line comes in.
enum Modes : unsigned {
    none = 0,
    m0 = 1,
    m1 = 2,
    m2 = 4,
    m3 = 8,
    wfn_modes = m1 | m3,
    other_modes = m0 | m2,
    all = 15
};

struct ModeNote {
    unsigned modes;
    std::string line;  // "%t" the template's full name, "%s" the scan output's, "%d" the folder's with a separator
};

// The members after `notes` have defaults, so most cases stop there. The lists are positional, so
// a case that sets `before` or `file_ends` has to repeat the defaults in front of it.
struct TemplateNoteCase {
    const char* what;
    std::string tmpl;
    std::vector<ModeNote> notes;  // in the order they come; no other note may come
    std::string scan = scan_output();
    int points = 3;
    std::string typed = "water_sp.gjf";  // the template as typed, from the run's folder
    // Runs before the scan output and the template are written, since a template typed as
    // "sub/water_sp.gjf" needs its folder first. It is also the place to put down files left by an
    // earlier run.
    std::function<void(const fs::path&)> before = nullptr;
    // The end of point 1's file per mode, where the case is about its bytes.
    std::array<std::string, 4> file_ends = {};
};

// Does for these cases what `filled` does for `Case`, and shares its limit that a value must not
// hold its own key. The folder must exist when it is called, because the canonical path is looked
// up on disk.
std::string with_names(std::string text, const fs::path& dir, const std::string& typed) {
    const std::string folder = testsupport::program_name_for(fs::canonical(dir) / "");
    const auto fill = [&](std::string_view key, const std::string& value) {
        for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, 2, value);
    };
    fill("%t", testsupport::program_name_for(fs::canonical(dir) / typed));
    fill("%s", folder + std::string(scan_name));
    fill("%d", folder);
    return text;
}

const std::string water_rows = "O   0.0 0.0 0.0\nH   0.0 0.0 0.96\nH   0.9 0.0 -0.25\n";
const std::string plain_head = "#p b3lyp/6-31g(d) sp\n\nwater\n\n0 1\n";

std::string note(std::string_view text) { return "parvolite: note: " + std::string(text); }
// `row` is the template line as written. When several rows carry extra fields, the cases expect
// one note, for the first of them.
std::string row_note(int line, std::string_view row) {
    return note("line " + std::to_string(line) + " of the template %t (\"" + std::string(row) +
                "\") carries more than an element and three coordinates; the generated files hold only those, so "
                "freeze codes, ONIOM layers, atom types, fragments and isotopes are lost\n");
}
// `word` is the keyword as the template spells it, without its value: "opt" for both
// "opt=modredundant" and "#Popt", "IRCMax" for "IRCMax=(ReadIsotopes)".
std::string optimisation_note(int line, std::string_view route, std::string_view word) {
    return note("line " + std::to_string(line) + " of the template %t (\"" + std::string(route) + "\") asks for \"" +
                std::string(word) +
                "\": every generated file would start a new optimisation or scan, not a single point (a scan "
                "job's input reused as the template is the usual cause)\n");
}

// Repeats one table, so the number of points can be set without writing out new coordinates. The
// case with 30 points uses it that way.
std::string scan_of(std::string_view rows, int tables) {
    std::string s(scan_prologue);
    s += natoms3;
    for (int k = 0; k < tables; ++k) s += zmatrix_table(rows) + " SCF Done:  E(RHF) =  -75.58     A.U.\n";
    return s + std::string(scan_epilogue);
}

}  // namespace

// Templates of the kinds chemists write, over the water scan in every mode:
// exactly their notes, with standard output and the status as without them.
TEST(Notes, TemplatesGiveExactlyTheirNotesInEveryMode) {
    const std::string genecp_tail = "\nO H 0\n6-31G(d)\n****\n\nO 0\nLANL2DZ";
    // For modes 0 and 2, which leave the file ending at the last atom. Modes 1 and 3 have a name
    // to keep apart from the geometry, so they add an empty line and get a different note.
    const std::string unclosed_other = note(
        "the template %t has no blank line after its geometry; the generated files end right after the last "
        "atom, and Gaussian needs that blank line\n");
    const std::string iron_rows =
        "      1          8           0        0.000000    0.000000    0.000000\n"
        "      2         26           0        0.000000    0.000000    1.960000\n"
        "      3         29           0        1.926647    0.000000   -0.251404\n";
    // The run writes 0001 to 0003. The note covers the unbroken row of older files that follows,
    // 0004 to 0006.
    const std::string stale = note(
        "%dwater_sp0004.gjf to %dwater_sp0006.gjf were not written by this run and stay "
        "beside its files\n");
    // An empty list of notes is a claim as well: standard error must then be empty in all four
    // modes. Near misses are here for that reason, such as "stable=opt", where opt is the value of
    // another keyword, the word opt in a title, or "0, 1" as the charge line.
    const std::vector<TemplateNoteCase> cases = {
        {"a clean single point", plain_head + water_rows + "\n", {}},
        {"genecp without a final blank line: an empty line before the name in modes 1 and 3",
         "#p b3lyp/genecp\n\nwater\n\n0 1\n" + water_rows + genecp_tail,
         {{wfn_modes, note("the last line of the template %t, line 15 (\"LANL2DZ\"), is not blank; the generated "
                           "files have an empty line after it, so that Gaussian does not read the .wfn name as part "
                           "of that section\n")}},
         scan_output(),
         3,
         "water_sp.gjf",
         nullptr,
         {L79("LANL2DZ"), L79("LANL2DZ") + "\np0001.wfn\n\n", L79("LANL2DZ"), L79("LANL2DZ") + "\np0001.wfn\n\n"}},
        {"a geometry ending the file",
         plain_head + "O 0 0 0\nH 0 0 0.96\nH 0.9 0 -0.25",
         {{other_modes, unclosed_other},
          {wfn_modes, note("the template %t has no blank line after its geometry (its last line is line 8 (\"H 0.9 0 "
                           "-0.25\")); the generated files have an empty line after the last atom, so that Gaussian "
                           "does not read the .wfn name as part of the geometry\n")}},
         scan_output(),
         3,
         "water_sp.gjf",
         nullptr,
         {std::string(geometry[0]).substr(80), std::string(geometry[0]).substr(80) + "\np0001.wfn\n\n",
          std::string(geometry[0]).substr(80), std::string(geometry[0]).substr(80) + "\np0001.wfn\n\n"}},
        {"output=wfn with a name section",
         "#p hf Output=WFN\n\nwater\n\n0 1\n" + water_rows + "\nown.wfn\n\n",
         {{wfn_modes, note("line 1 of the template %t (\"#p hf Output=WFN\") asks for an output file of its own "
                           "(\"Output=\"); the generated files hold that request and its name section as well as "
                           "this run's, and Gaussian then writes every point's file to the template's name or takes "
                           "the wrong section for it\n")}}},
        {"out= inside a list of values",
         "#p hf out=(wfn) pop=full\n\nwater\n\n0 1\n" + water_rows + "\nown.wfn\n\n",
         {{wfn_modes, note("line 1 of the template %t (\"#p hf out=(wfn) pop=full\") asks for an output file of its "
                           "own (\"out=\"); the generated files hold that request and its name section as well as "
                           "this run's, and Gaussian then writes every point's file to the template's name or takes "
                           "the wrong section for it\n")}}},
        {"a further job step", std::string(template_text), {{wfn_modes, link_note("%t")}}},
        {"freeze codes",
         plain_head + "O 0 0.0 0.0 0.0\nH -1 0.0 0.0 0.96\nH 0 0.9 0.0 -0.25\n\n",
         {{all, row_note(6, "O 0 0.0 0.0 0.0")}}},
        {"ONIOM layers",
         plain_head + "O 0.0 0.0 0.0 H\nH 0.0 0.0 0.96 L H 1\nH 0.9 0.0 -0.25 L\n\n",
         {{all, row_note(6, "O 0.0 0.0 0.0 H")}}},
        {"an atom type",
         plain_head + "O-OW 0.0 0.0 0.0\nH-HW 0.0 0.0 0.96\nH-HW 0.9 0.0 -0.25\n\n",
         {{all, row_note(6, "O-OW 0.0 0.0 0.0")}}},
        {"a fragment and an isotope",
         plain_head + "O 0.0 0.0 0.0\nH(Fragment=1, Iso=2) 0.0 0.0 0.96\nH 0.9 0 0\n\n",
         {{all, row_note(7, "H(Fragment=1, Iso=2) 0.0 0.0 0.96")}}},
        {"a Z-matrix with its values inline", plain_head + "O\nH 1 0.96\nH 1 0.96 2 104.5\n\n", {}},
        {"a Z-matrix written with commas", plain_head + "O\nH,1,0.96\nH,1,0.96,2,104.5\n\n", {}},
        {"charge and multiplicity 0 2 against the scan's 0 1",
         "#p uhf\n\nwater\n\n0 2\n" + water_rows + "\n",
         {{all, note("the charge and multiplicity of the template %t, 0 2 on line 5 (\"0 2\"), differ from those of "
                     "the scan output %s, 0 1 on line 24 (\" Charge =  0 Multiplicity = 1\")\n")}}},
        {"0, 1 as the charge line", "#p hf\n\nwater\n\n0, 1\n" + water_rows + "\n", {}},
        {"opt=modredundant",
         "#p hf opt=modredundant\n\nwater\n\n0 1\n" + water_rows + "\nB 1 2 S 10 0.05\n\n",
         {{all, optimisation_note(1, "#p hf opt=modredundant", "opt")}}},
        {"IRCMax on a continuation line",
         "#p b3lyp/6-31g(d)\n IRCMax=(ReadIsotopes)\n\nwater\n\n0 1\n" + water_rows + "\n",
         {{all, optimisation_note(2, " IRCMax=(ReadIsotopes)", "IRCMax")}}},
        {"#Popt", "#Popt hf\n\nwater\n\n0 1\n" + water_rows + "\n", {{all, optimisation_note(1, "#Popt hf", "opt")}}},
        {"Stable=Opt, and nopt in a title",
         "#p hf stable=opt\n\nnopt and opt in the title\n\n0 1\n" + water_rows + "\n",
         {}},
        {"a template of O H H on a scan of O Fe Cu",
         plain_head + water_rows + "\n",
         {{all, note("the geometry of the template %t has 3, O H H; the first table of the scan output %s has 3, O Fe "
                     "Cu: they differ from line 7 (\"H   0.0 0.0 0.96\") on; a basis or ECP section after the geometry "
                     "was written for the "
                     "template's atoms\n")}},
         scan_of(iron_rows, 3)},
        {"the template in another folder",
         plain_head + water_rows + "\n",
         {{all, note("the generated files are in the folder %dsub, not in the current folder\n")}},
         scan_output(),
         3,
         "sub/water_sp.gjf",
         [](const fs::path& dir) { fs::create_directory(dir / "sub"); }},
        {"files of a longer run",
         plain_head + water_rows + "\n",
         {{all, stale}},
         scan_output(),
         3,
         "water_sp.gjf",
         [](const fs::path& dir) {
             // 0007 is missing on purpose. The expected note ends at 0006, so 0008, beyond the
             // gap, is not mentioned.
             for (const char* name : {"water_sp0004.gjf", "water_sp0005.gjf", "water_sp0006.gjf", "water_sp0008.gjf"})
                 testsupport::write_file(dir / name, "old\n");
         }},
        {"one file of a longer run",
         plain_head + water_rows + "\n",
         {{all, note("%dwater_sp0004.gjf was not written by this run and stays beside its files\n")}},
         scan_output(),
         3,
         "water_sp.gjf",
         [](const fs::path& dir) { testsupport::write_file(dir / "water_sp0004.gjf", "old\n"); }},
        {"a note before 30 points",
         plain_head + "O 0 0.0 0.0 0.0\nH 0.0 0.0 0.96\nH 0.9 0.0 -0.25\n\n",
         {{all, row_note(6, "O 0 0.0 0.0 0.0")},
          {all, note("1 note came before the point files, above their 30 \"Generating\" lines\n")}},
         scan_of(rows1, 30),
         30},
    };
    // Each case is run in all four modes in a folder of its own, so point files of one mode cannot
    // count as older files in the next.
    for (const TemplateNoteCase& c : cases) {
        for (const int mode : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(mode));
            TempDir dir;
            if (c.before) c.before(dir.path());
            testsupport::write_file(dir / scan_name, c.scan);
            testsupport::write_file(dir / c.typed, c.tmpl);
            const auto r = testsupport::run_program(dir.path(), answers(scan_name, c.typed, std::to_string(mode), "p"));
            std::string err;
            // The notes are joined in list order, so the comparison also checks the order in which
            // they come.
            for (const ModeNote& n : c.notes)
                if ((n.modes & (1u << mode)) != 0) err += n.line;
            EXPECT_EQ(r.err, with_names(err, dir.path(), c.typed));
            EXPECT_EQ(r.status, 0);
            // Four characters come off the typed name and its folder stays: "sub/water_sp.gjf"
            // gives "sub/water_sp". The Generating lines and the point files are looked for under
            // that base.
            const std::string base = c.typed.substr(0, c.typed.size() - 4);
            EXPECT_EQ(r.out, dialogue(mode) + generating(1, c.points, base) + std::string(closing) +
                                 std::string(pause_banner) + kill_hint(r.pid));
            const std::string& end = c.file_ends[static_cast<std::size_t>(mode)];
            if (!end.empty()) {
                // Comparing the end shows that nothing follows the expected bytes, such as an
                // empty line added in a mode that should not have one.
                EXPECT_TRUE(read_file(dir / (base + "0001.gjf")).ends_with(end));
            }
        }
    }
}

// A mode answer that is not a number ends the run with 59, as before, after
// a note that quotes it.
TEST(Notes, QuoteAModeAnswerThatIsNoNumber) {
    // Each pair is the answer as typed and as quoted. The blanks around ".wfn" are dropped and ESC
    // is escaped. "0x3" begins with a digit and is still no number here, so it must not be taken
    // as mode 0 or 3.
    const std::pair<const char*, const char*> answers_shown[] = {
        {"wfn", "wfn"}, {"0x3", "0x3"}, {"  .wfn  ", ".wfn"}, {"\x1b[2J", "\\x1B[2J"}};
    for (const auto& [answer, shown] : answers_shown) {
        SCOPED_TRACE(answer);
        TempDir dir;
        testsupport::write_file(dir / scan_name, scan_output());
        testsupport::write_file(dir / template_name, plain_head + water_rows + "\n");
        const auto r = testsupport::run_program(dir.path(), answers(scan_name, template_name, answer, "p"));
        EXPECT_EQ(r.status, 59);
        EXPECT_EQ(r.err, "parvolite: note: the mode answer \"" + std::string(shown) +
                             "\" is not a number; the mode is a number: 1 .wfn, 2 .chk, 3 both, any other number "
                             "adds nothing\n"
                             "parvolite: severe (59): list-directed I/O syntax error, unit -4, file stdin\n");
        // The output stops after the mode prompt, so the prefix is not asked for, and the check
        // below confirms that no point file was written.
        EXPECT_EQ(r.out, std::string(banner) + std::string(scan_prompt) + " \n" + std::string(template_prompt) + " \n" +
                             std::string(mode_prompt));
        EXPECT_EQ(point_files_in(dir.path()), 0);
    }
}
