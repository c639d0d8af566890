// The whole job: scan output and template in, one numbered input file per
// geometry table out, compared byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "run/job_fixture.hpp"
#include "support/program_runner.hpp"

namespace {

using namespace jobfixture;
using testsupport::read_file;
using testsupport::RunResult;
using testsupport::TempDir;

// The scan and template arguments are file contents; only the fixture's two file names go into the
// answers. Both files are written before the program starts, since it looks them up by the names
// it is given. The default prefix "p" is where p0001.chk and p0001.wfn in the expected files below
// come from.
RunResult run_job(const std::filesystem::path& dir, std::string_view scan, std::string_view tmpl, std::string_view mode,
                  std::string_view prefix = "p") {
    testsupport::write_file(dir / scan_name, scan);
    testsupport::write_file(dir / template_name, tmpl);
    return testsupport::run_program(dir, answers(scan_name, template_name, mode, prefix));
}

// The generated point files in `dir`, by name.
std::vector<std::string> point_files(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    // Looks at one folder level only, so a test whose template lies in a subfolder passes that
    // folder itself.
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // The template carries the same extension as the point files, so it has to be left out by
        // name. Only the fixture's template name is excluded, so a test that uses another template
        // name can't count its files with this helper.
        if (e.path().extension() == ".gjf" && name != template_name) names.push_back(name);
    }
    // A directory iterator promises no order; sorting lets a test compare the names with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// One line per point, counted from 1 and always under the "water_sp" base, so it fits runs that
// use the fixture's template name. Zero points give an empty string, which is what a run that
// writes nothing needs.
std::string generating(int points) {
    std::string lines;
    for (int i = 1; i <= points; ++i) {
        char number[16];
        // "%04d" sets a least width and cuts nothing: 7 gives 0007, while 10000 would give all
        // five digits.
        std::snprintf(number, sizeof number, "%04d", i);
        lines += std::string(" Generating water_sp") + number + ".gjf\n";
    }
    return lines;
}

// Standard output of a run that ended normally after `points` points.
std::string normal_transcript(int mode, int points, int pid) {
    // The kill hint holds the process id, so the transcript can only be built after the run, from
    // the pid in its result. Tests that don't want the hint cut the output with before_pause
    // instead.
    return dialogue(mode) + generating(points) + std::string(closing) + std::string(pause_banner) + kill_hint(pid);
}

// Puts a carriage return before each line feed, so "a\nb" becomes "a\r\nb". The text must have
// bare line feeds, or the result would hold two carriage returns per line.
std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A scan output of the usual opening, the atom count line and the tables.
std::string scan_with(std::string_view natoms_line, const std::vector<std::string>& tables) {
    // natoms_line must bring its own line feed, because the first table follows it directly. An
    // empty table list gives a scan output with a count but no table.
    std::string s(scan_prologue);
    s += natoms_line;
    // The energy line after each table keeps two tables apart, so the program has to pass over
    // other text to reach the next label.
    for (const std::string& t : tables) s += t + " SCF Done:  E(RHF) =  -75.5859520141     A.U. after   11 cycles\n";
    return s + std::string(scan_epilogue);
}

// The label line and the four lines under it, without rows.
std::string table_head() {
    // The last " ---" in an empty table begins its closing rule, so cutting there keeps the label
    // and the header with its own rules. Rows appended to the result end the text with no closing
    // rule after them, which the end-of-file tests rely on.
    const std::string empty = zmatrix_table("");
    return empty.substr(0, empty.rfind(" ---"));
}

// The count of 3 matches the three atoms of the water rows. Tests that need another count pass a
// line of their own.
constexpr std::string_view natoms3 = " NAtoms=    3 NActive=    3 NUniq=    3 SFac= 1.00D+00 NAtFMM=   60 Big=F\n";

// Checks the four things a run leaves: status, both output streams, the set of files and their
// bytes. The prefix "w/water" has a slash to show that it reaches only the text of the files; the
// files themselves are still named after the template.
TEST(WholeJob, EveryModeWritesEveryPointByteForByte) {
    struct Case {
        const char* mode;
        int shown;  // the mode as the dialogue shows it
        bool chk;
        bool wfn;
    };
    // Mode 1 adds the .wfn name and the route mark, 2 adds the %chk line and 3 adds both. 0 and 7
    // add neither, so a number outside 1 to 3 still runs and is shown in the dialogue as it was
    // typed.
    const Case cases[] = {{"1", 1, false, true},
                          {"2", 2, true, false},
                          {"3", 3, true, true},
                          {"0", 0, false, false},
                          {"7", 7, false, false}};
    const char* const numbers[] = {"0001", "0002", "0003"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        write_job(dir.path());
        const auto r = testsupport::run_program(dir.path(), answers(scan_name, template_name, c.mode, "w/water"));
        // Stops here on a timeout, since the status and output of a run that was cut short would
        // only add misleading failures.
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, normal_transcript(c.shown, 3, r.pid));
        // Compares the whole list, so an extra point file fails the test as much as a missing one
        // does.
        EXPECT_EQ(point_files(dir.path()),
                  (std::vector<std::string>{"water_sp0001.gjf", "water_sp0002.gjf", "water_sp0003.gjf"}));
        for (int i = 0; i < 3; ++i) {
            const std::string n = numbers[i];
            // The parts stand in file order: %chk line, head, geometry, tail, .wfn name. The
            // marked head goes with the .wfn name and not with the %chk line, so mode 2 has a %chk
            // line above a plain head.
            const std::string expected = (c.chk ? "%chk=w/water" + n + ".chk\n" : std::string()) +
                                         (c.wfn ? head_marked : head_plain) + std::string(geometry[i]) + tail +
                                         (c.wfn ? "w/water" + n + ".wfn\n\n" : std::string());
            EXPECT_EQ(read_file(dir / ("water_sp" + n + ".gjf")), expected) << "point " << n;
        }
    }
}

// The expected text is the same as for line feeds alone, so a carriage return kept from either
// input would show up as an extra byte in the point file.
TEST(WholeJob, CrlfScanOutputAndTemplateGiveTheSameFiles) {
    struct Case {
        bool scan_crlf;
        bool template_crlf;
    };
    // The pair with neither file converted is left out because the mode test above already runs
    // it.
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "scan " << c.scan_crlf << " template " << c.template_crlf);
        TempDir dir;
        const std::string scan = scan_output();
        const auto r = run_job(dir.path(), c.scan_crlf ? crlf(scan) : scan,
                               c.template_crlf ? crlf(template_text) : std::string(template_text), "3", "w/water");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, normal_transcript(3, 3, r.pid));
        EXPECT_EQ(read_file(dir / "water_sp0002.gjf"),
                  "%chk=w/water0002.chk\n" + head_marked + std::string(geometry[1]) + tail + "w/water0002.wfn\n\n");
    }
}

// The label counts anywhere in the first 200 columns of its line.
TEST(WholeJob, LabelOffColumnOneIsFoundUpToColumn200) {
    // The label "Z-Matrix orientation:" is 21 characters long. With an indent of 179 it fills
    // columns 180 to 200 and is found; with 180 its colon falls in column 201 and the table is
    // passed over.
    struct Case {
        std::size_t indent;
        bool found;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{179, true}, Case{180, false}, Case{400, false}}) {
        SCOPED_TRACE(c.indent);
        TempDir dir;
        std::string shifted = zmatrix_table(rows1);
        // Replaces the first line up to but not including its line feed, so the four lines under
        // the label stay as they were. The text after the colon shows that the label need not end
        // its line.
        shifted.replace(0, shifted.find('\n'), std::string(c.indent, ' ') + "Z-Matrix orientation: (more text)");
        const auto r = run_job(dir.path(), scan_with(natoms3, {shifted, zmatrix_table(rows2)}), template_text, "0");
        EXPECT_EQ(r.status, 0);
        // A missed first table takes no number: the second table then becomes point 1, which is
        // why the file below is expected to hold geometry[1] instead of geometry[0].
        const int points = c.found ? 2 : 1;
        EXPECT_EQ(r.out, normal_transcript(0, points, r.pid));
        EXPECT_EQ(read_file(dir / "water_sp0001.gjf"), head_plain + std::string(geometry[c.found ? 0 : 1]) + tail);
        EXPECT_EQ(point_files(dir.path()).size(), static_cast<std::size_t>(points));
    }
}

// An output without tables is a normal end with status 0. The reason goes to standard error, while
// standard output runs through to the closing text and the pause as after any other run.
TEST(WholeJob, ScanOutputWithoutTablesWritesNoFileAndEndsNormally) {
    TempDir dir;
    const auto r = run_job(dir.path(), scan_with(natoms3, {}), template_text, "3");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "parvolite: note: the scan output " + testsupport::program_name_for(dir / scan_name) +
                         " holds no \"Z-Matrix orientation:\" table, so no file was written; it holds 0 \"Input "
                         "orientation:\" and 0 \"Standard orientation:\" tables instead (see NOTES in parvolite(1))\n");
    EXPECT_EQ(r.out, normal_transcript(3, 0, r.pid));
    EXPECT_TRUE(point_files(dir.path()).empty());
}

// Templates whose layout bends the head, geometry and tail rules; point 1 of
// the water scan in a wfn and chk mode.
TEST(WholeJob, TemplateEdgeCases) {
    // More than 79 characters long, with the cut falling inside the pop=(...) keyword. The mark is
    // added after the cut, so the written line has 79 + 8 = 87 characters.
    const std::string long_route =
        "#p b3lyp/6-311++g(2df,2pd) scf=(tight,maxcycle=512) int=ultrafine pop=(full,nbo) "
        "iop(6/7=3)";
    const std::string long_text(100, 'x');
    // All cases run in mode 3, so every expected file begins with the %chk line and ends with the
    // .wfn name and an empty line. Between them, lines without a mark go through L79, while marked
    // lines are spelled out with " out=wfn" right after their text.
    struct Case {
        const char* what;
        std::string tmpl;
        std::string expected;  // whole file for point 1
        std::string notes;     // on standard error, "%s" for the template's full name
    };
    const auto cut_note = [](std::string lines, std::string_view verb) {
        return "parvolite: note: " + lines + " of the template %s " + std::string(verb) +
               " longer than 79 characters; only the first 79 reach the generated files\n";
    };
    // Mode 3 puts the .wfn name right after the last atom.
    const std::string open_note =
        "parvolite: note: the template %s has no blank line after its geometry; in the generated files the .wfn "
        "name follows the last atom at once, where Gaussian reads it as part of the geometry\n";
    const std::string geo = std::string(geometry[0]);
    // The second blank line ends the title, the line after it closes the head, and the geometry is
    // put in there. Template lines from there up to the third blank line are dropped, and the tail
    // begins with that blank line. So in "0 1\nH 0 0 0\n\ntail" the H line gives way to the scan's
    // atoms. Where two notes are expected, their order in the string is the order the program must
    // print them in.
    const Case cases[] = {
        {"hash in the title and in a Link 0 line, own %chk kept after the generated one",
         "%chk=own.chk\n%mem=1GB # shared\n#p hf/3-21g\n\nscan # 3\n\n0 1\nH 0 0 0\n\n",
         "%chk=p0001.chk\n" + L79("%chk=own.chk") + "%mem=1GB # shared out=wfn\n#p hf/3-21g out=wfn\n" + L79("") +
             "scan # 3 out=wfn\n" + L79("") + L79("0 1") + geo + L79("") + "p0001.wfn\n\n",
         "parvolite: note: the template %s has a checkpoint line of its own (line 1); with this mode the generated "
         "files hold two, the generated one first\n"
         "parvolite: note: lines 2 and 5 of the template %s hold \"#\" without beginning with it, and get \" "
         "out=wfn\" as the route lines do\n"},
        {"route over several lines: only its lines with a hash are marked",
         "#p b3lyp/6-31g(d)\n opt=(calcfc,tight)\n # freq\n\ntitle\n\n0 1\nH 0 0 0\n\ntail\n",
         "%chk=p0001.chk\n#p b3lyp/6-31g(d) out=wfn\n" + L79(" opt=(calcfc,tight)") + " # freq out=wfn\n" + L79("") +
             L79("title") + L79("") + L79("0 1") + geo + L79("") + L79("tail") + "p0001.wfn\n\n",
         ""},
        {"no third blank line: empty tail", "#p hf\n\ntitle\n\n0 1\nO 0 0 0\nH 0 0 1",
         "%chk=p0001.chk\n#p hf out=wfn\n" + L79("") + L79("title") + L79("") + L79("0 1") + geo + "p0001.wfn\n\n",
         open_note},
        {"third blank line right after the second: it stands on both sides of the geometry",
         "#p hf\n\ntitle\n\n\nafter\n",
         "%chk=p0001.chk\n#p hf out=wfn\n" + L79("") + L79("title") + L79("") + L79("") + geo + L79("") + L79("after") +
             "p0001.wfn\n\n",
         ""},
        {"second blank line followed by just the last line", "#p hf\n\ntitle\n\n0 1",
         "%chk=p0001.chk\n#p hf out=wfn\n" + L79("") + L79("title") + L79("") + L79("0 1") + geo + "p0001.wfn\n\n",
         open_note},
        {"lines over 79 columns are cut, a marked one after the cut",
         long_route + "\n\n" + long_text + "\n\n0 1\nH 0 0 0\n\n" + long_text + "\n",
         "%chk=p0001.chk\n" + long_route.substr(0, 79) + " out=wfn\n" + L79("") + long_text.substr(0, 79) + "\n" +
             L79("") + L79("0 1") + geo + L79("") + long_text.substr(0, 79) + "\n" + "p0001.wfn\n\n",
         cut_note("lines 1, 3 and 8", "are")},
        {"a hash past column 79 is cut away and marks nothing", std::string(85, '-') + "#\n\nt\n\n0 1\nH 0 0 0\n",
         "%chk=p0001.chk\n" + std::string(79, '-') + "\n" + L79("") + L79("t") + L79("") + L79("0 1") + geo +
             "p0001.wfn\n\n",
         cut_note("line 1", "is") + open_note},
        {"blank lines after the third and a hash in the tail change nothing",
         "#p hf\n\nt\n\n0 1\nH 0 0 0\n\n#p tail route\n\n   \n\nend\n",
         "%chk=p0001.chk\n#p hf out=wfn\n" + L79("") + L79("t") + L79("") + L79("0 1") + geo + L79("") +
             L79("#p tail route") + L79("") + L79("") + L79("") + L79("end") + "p0001.wfn\n\n",
         ""},
        {"a tab line is no blank line", "#p hf\n\nt\n\t\n\n0 1\nH 0 0 0\n",
         "%chk=p0001.chk\n#p hf out=wfn\n" + L79("") + L79("t") + L79("\t") + L79("") + L79("0 1") + geo +
             "p0001.wfn\n\n",
         open_note},
        {"a 0x1A line ends the template", "#p hf\n\nt\n\n0 1\nH 0 0 0\n\x1A\n\nlost\n",
         "%chk=p0001.chk\n#p hf out=wfn\n" + L79("") + L79("t") + L79("") + L79("0 1") + geo + "p0001.wfn\n\n",
         open_note},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The scan is the same for all cases and only the template changes, so a failure points to
        // the template rules.
        const auto r = run_job(dir.path(), scan_output(), c.tmpl, "3");
        EXPECT_EQ(r.status, 0);
        std::string notes = c.notes;
        // A loop because one case expects two notes, each with its own "%s". The name depends on
        // the temporary folder, so it can't be written into the table above.
        for (std::size_t at; (at = notes.find("%s")) != std::string::npos;)
            notes.replace(at, 2, testsupport::program_name_for(dir / "water_sp.gjf"));
        EXPECT_EQ(r.err, notes);
        EXPECT_EQ(read_file(dir / "water_sp0001.gjf"), c.expected);
    }
}

// The last four characters of the template path are dropped, whatever they are.
TEST(WholeJob, PointFileNamesComeFromTheTemplatePath) {
    // ".gjf" is added whatever the template's own ending was, so tp.inp gives tp0001.gjf.
    struct Case {
        const char* tmpl;
        const char* first;  // name of point 1, relative to the run directory
    };
    // "abcd" loses all its four characters and "a" has fewer than four; both leave an empty base,
    // and the point file is named by its number alone. "sub/x.gjf" keeps its folder, so the points
    // land beside the template.
    const Case cases[] = {{"abcd", "0001.gjf"},
                          {"a", "0001.gjf"},
                          {"tp.inp", "tp0001.gjf"},
                          {"sp.com", "sp0001.gjf"},
                          {"sub/x.gjf", "sub/x0001.gjf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        TempDir dir;
        // Made for every case, though only the last one uses it; it must exist before the template
        // is written into it.
        std::filesystem::create_directory(dir / "sub");
        testsupport::write_file(dir / scan_name, scan_output());
        testsupport::write_file(dir / c.tmpl, template_text);
        const auto r = testsupport::run_program(dir.path(), answers(scan_name, c.tmpl, "0", "p"));
        EXPECT_EQ(r.status, 0);
        const std::string first = c.first;
        // "0001.gjf" is 8 characters long, so this leaves the base: "tp" from "tp0001.gjf" and
        // nothing from "0001.gjf". The names of points 2 and 3 are built from it.
        const std::string base = first.substr(0, first.size() - 8);
        EXPECT_EQ(testsupport::before_pause(r.out), dialogue(0) + " Generating " + first + "\n Generating " + base +
                                                        "0002.gjf\n Generating " + base + "0003.gjf\n" +
                                                        std::string(closing));
        EXPECT_EQ(read_file(dir / first), head_plain + std::string(geometry[0]) + tail);
        EXPECT_TRUE(std::filesystem::exists(dir / (base + "0003.gjf")));
    }
}

// The 200-column name field holds a template path of up to 196 characters.
TEST(WholeJob, TemplatePathTooLongForTheNameFieldIsDiagnostic66) {
    // The point name drops 4 characters from the path and adds 8 for "0001.gjf". A path of 196
    // gives 196 - 4 + 8 = 200, which just fits; 197 gives 201.
    for (const std::size_t length : {std::size_t{196}, std::size_t{197}}) {
        SCOPED_TRACE(length);
        TempDir dir;
        // The 1 is for the slash. The folder name takes up the remaining length, and the assertion
        // below confirms the sum.
        const std::string folder(length - template_name.size() - 1, 'd');
        const std::string tmpl = folder + "/" + std::string(template_name);
        ASSERT_EQ(tmpl.size(), length);
        std::filesystem::create_directory(dir / folder);
        testsupport::write_file(dir / scan_name, scan_output());
        testsupport::write_file(dir / tmpl, template_text);
        // The three blanks typed after the path must not count towards its length: the 196 case
        // still fits with them, and the note in the other case says 197, not 200.
        const auto r = testsupport::run_program(dir.path(), answers(scan_name, tmpl + "   ", "0", "p"));
        if (length == 196) {
            EXPECT_EQ(r.status, 0);
            // Reads the last of the three points, so the run is known to have gone through to its
            // end at the greatest length.
            EXPECT_EQ(read_file(dir / folder / "water_sp0003.gjf"), head_plain + std::string(geometry[2]) + tail);
        } else {
            EXPECT_EQ(r.status, 66);
            EXPECT_EQ(r.err,
                      "parvolite: note: the name of point file 1 would be longer than 200 characters: the template "
                      "path may be 196 characters long at most, and the one typed for " +
                          testsupport::program_name_for(std::filesystem::canonical(dir.path()) / tmpl) +
                          " is 197\n"
                          "parvolite: severe (66): output statement overflows record, unit 0, file Internal Formatted "
                          "Write\n");
            // No "Generating" line appears: the name fails before the point is announced, and no
            // file is left in the folder.
            EXPECT_EQ(r.out, dialogue(0));
            EXPECT_TRUE(point_files(dir / folder).empty());
        }
    }
}

// Leading blanks belong to the prefix and are kept; trailing ones are dropped, so the number
// follows the last visible character. A prefix of blanks alone is the same as an empty one.
TEST(WholeJob, PrefixIsWrittenTrimmedOnTheRightOnly) {
    struct Case {
        const char* prefix;
        const char* name;  // the prefix and number as they appear in the file
    };
    // "  q " is the case that tells the two ends apart: it must give "  q0001", with both leading
    // blanks and no blank before the number. "/tmp/w" shows that slashes are copied as plain text.
    for (const Case c :
         {Case{"", "0001"}, Case{"    ", "0001"}, Case{"  q ", "  q0001"}, Case{"/tmp/w", "/tmp/w0001"}}) {
        SCOPED_TRACE(c.prefix);
        TempDir dir;
        const auto r = run_job(dir.path(), scan_output(), template_text, "3", c.prefix);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(read_file(dir / "water_sp0001.gjf"), std::string("%chk=") + c.name + ".chk\n" + head_marked +
                                                           std::string(geometry[0]) + tail + c.name + ".wfn\n\n");
    }
}

// Coordinates are written with eight decimals in twelve columns, rounded on
// the exact value, without the sign of a negative zero; a value too wide for
// the field fills it with asterisks.
TEST(WholeJob, CoordinateFields) {
    // Row 1 has values that round to zero from both sides. Row 2 fills the twelve columns exactly.
    // In row 3 the value -99.999999996 rounds to -100.00000000, which is 13 characters, so it
    // overflows although its whole part has just two digits. Row 4 has D, d and E exponents. Row 5
    // has two values that lie exactly halfway between eight-decimal neighbours.
    const std::string rows =
        "      1          6           0       -0.000000   -0.000000001   0.000000004\n"
        "      2          6           0      999.999999990  -99.99999999  123.4567890123\n"
        "      3          6           0     1000.000000    -100.000000  -99.999999996\n"
        "      4          6           0        1.5D+00     -2.5d-1       3.75E+01\n"
        "      5          6           0       12.0         -0.001953125  0.005859375\n";
    TempDir dir;
    const auto r = run_job(dir.path(), scan_with(" NAtoms=    5\n", {zmatrix_table(rows)}), "#p\n\nt\n\n0 1\n\n", "0");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The two halfway values go to the even last digit: -0.001953125 becomes -0.00195312 and
    // 0.005859375 becomes 0.00585938. The fields have no blank between them, so in row 2 the
    // numbers touch, and the three overflowing fields of row 3 make one run of 36 asterisks.
    EXPECT_EQ(read_file(dir / "water_sp0001.gjf"), L79("#p") + L79("") + L79("t") + L79("") + L79("0 1") +
                                                       "C     0.00000000  0.00000000  0.00000000\n"
                                                       "C   999.99999999-99.99999999123.45678901\n"
                                                       "C   ************************************\n"
                                                       "C     1.50000000 -0.25000000 37.50000000\n"
                                                       "C    12.00000000 -0.00195312  0.00585938\n" +
                                                       L79(""));
}

// The count of 3 tells the program when the table is complete, so it needs neither a closing rule
// nor any text after the last row. The same body is tried with a line feed, without one and with
// CRLF.
TEST(WholeJob, ScanOutputEndingRightAfterTheLastAtomRowEndsNormally) {
    const std::string body = std::string(scan_prologue) + std::string(natoms3) + zmatrix_table(rows1) + table_head();
    std::string no_final_lf = body + std::string(rows2);
    // Takes off just the final line feed. All digits of the last row are still there, so point 2
    // comes out the same as in the other two cases.
    no_final_lf.pop_back();
    for (const std::string& scan : {body + std::string(rows2), no_final_lf, crlf(body + std::string(rows2))}) {
        SCOPED_TRACE(scan.substr(scan.size() - 12));
        TempDir dir;
        const auto r = run_job(dir.path(), scan, template_text, "2");
        EXPECT_EQ(r.status, 0);
        // Without its line feed the last row may be cut, and a note says so.
        const std::string folder = testsupport::program_name_for(std::filesystem::canonical(dir.path()) / "");
        // Only the variant without a final line feed gets the note. The status stays 0 for it,
        // since the point was written.
        EXPECT_EQ(r.err, scan != no_final_lf ? ""
                                             : "parvolite: note: the scan output " + folder + std::string(scan_name) +
                                                   " ends inside a table without a final line feed; the last point, "
                                                   "in " +
                                                   folder + "water_sp0002.gjf, may be cut\n");
        EXPECT_EQ(r.out, normal_transcript(2, 2, r.pid));
        EXPECT_EQ(read_file(dir / "water_sp0002.gjf"),
                  "%chk=p0002.chk\n" + head_plain + std::string(geometry[1]) + tail);
    }
}

// Past 9999 the point number takes the digits it needs, in all three names.
TEST(WholeJob, MoreThan9999PointsGetLongerNumbers) {
    // The numbering is the same code on both systems; Wine makes 20 000 files
    // take over a minute.
    if (testsupport::program_is_windows()) GTEST_SKIP() << "20 000 files take too long under Wine";
    // One hydrogen per table keeps the input and the files small, as the test needs more than 10
    // 000 tables.
    std::string scan = " NAtoms=    1\n";
    // The z value repeats every ten points and so tells neighbours apart. Point n comes from i = n
    // - 1, so point 9999 has 8.5, point 10000 has 9.5 and point 10001 has 0.5.
    for (int i = 0; i < 10001; ++i)
        scan += zmatrix_table("      1          1           0        0.000000    0.000000    " +
                              std::to_string(i % 10) + ".500000\n");
    TempDir dir;
    testsupport::write_file(dir / scan_name, scan);
    testsupport::write_file(dir / "t.gjf", "#p hf\n\nH\n\n0 2\n");
    const auto r = testsupport::run_program(dir.path(), answers(scan_name, "t.gjf", "3", "p"));
    EXPECT_EQ(r.status, 0);
    // The template ends right after "0 2", with no blank line after its geometry, so this note is
    // expected; it appears once for the run and not once per point.
    EXPECT_EQ(r.err, "parvolite: note: the template " + testsupport::program_name_for(dir / "t.gjf") +
                         " has no blank line after its geometry; in the generated files the .wfn name follows the "
                         "last atom at once, where Gaussian reads it as part of the geometry\n");
    const std::string out(testsupport::before_pause(r.out));
    // The line of one blank at the end of the search text shows that point 10001 is the last one
    // announced.
    EXPECT_NE(out.find(" Generating t9999.gjf\n Generating t10000.gjf\n Generating t10001.gjf\n \n"),
              std::string::npos);
    const std::string head = "#p hf out=wfn\n" + L79("") + L79("H") + L79("") + L79("0 2");
    EXPECT_EQ(read_file(dir / "t9999.gjf"),
              "%chk=p9999.chk\n" + head + "H     0.00000000  0.00000000  8.50000000\np9999.wfn\n\n");
    EXPECT_EQ(read_file(dir / "t10000.gjf"),
              "%chk=p10000.chk\n" + head + "H     0.00000000  0.00000000  9.50000000\np10000.wfn\n\n");
    EXPECT_EQ(read_file(dir / "t10001.gjf"),
              "%chk=p10001.chk\n" + head + "H     0.00000000  0.00000000  0.50000000\np10001.wfn\n\n");
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.path().extension() == ".gjf";
    // The added 1 is the template t.gjf, which has the same extension and is counted by the loop.
    EXPECT_EQ(files, 10001 + 1);

    // The fifth digit takes one more column of the name field: a template path
    // of 196 characters fits up to point 9999 and no further.
    const std::string folder(196 - 6, 'd');
    std::filesystem::create_directory(dir / folder);
    // "/t.gjf" is 6 characters, which makes the path 196 long. Point 9999 gives 196 - 4 + 8 = 200
    // characters and fits, while point 10000 needs 9 for its number and extension and comes to
    // 201.
    testsupport::write_file(dir / folder / "t.gjf", "#p hf\n\nH\n\n0 2\n");
    // The scan output from the first run is used again. Mode 0 adds no .wfn name, so the note
    // about the missing blank line has its other wording here.
    const auto longer = testsupport::run_program(dir.path(), answers(scan_name, folder + "/t.gjf", "0", "p"));
    EXPECT_EQ(longer.status, 66);
    // The limit in the note follows from the number of digits: 195 here, against 196 for a number
    // of four digits.
    EXPECT_EQ(longer.err, "parvolite: note: the template " + testsupport::program_name_for(dir / folder / "t.gjf") +
                              " has no blank line after its geometry; the generated files end right after the last "
                              "atom, and Gaussian needs that blank line\n"
                              "parvolite: note: the name of point file 10000 would be longer than 200 characters: "
                              "the template path may be 195 characters long at most, and the one typed for " +
                              testsupport::program_name_for(dir / folder / "t.gjf") +
                              " is 196\n"
                              "parvolite: severe (66): output statement overflows record, unit 0, file Internal "
                              "Formatted Write\n");
    const std::string last = " Generating " + folder + "/t9999.gjf\n";
    // Without this check, an output shorter than the expected line would make the subtraction
    // below wrap around, and substr would throw.
    ASSERT_GE(longer.out.size(), last.size());
    // The output ends with the line for point 9999, so point 10000 is neither announced nor
    // created, and the closing text is not printed. The points written before it stay on disk.
    EXPECT_EQ(longer.out.substr(longer.out.size() - last.size()), last);
    EXPECT_EQ(read_file(dir / folder / "t9999.gjf"),
              L79("#p hf") + L79("") + L79("H") + L79("") + L79("0 2") + "H     0.00000000  0.00000000  8.50000000\n");
    EXPECT_FALSE(std::filesystem::exists(dir / folder / "t10000.gjf"));
}

// A template without a geometry section stops the run before the mode prompt.
TEST(WholeJob, TemplateWithoutGeometrySectionStopsBeforeTheMode) {
    // In order: no blank line, one blank line, two with nothing after them, a second one made of
    // spaces and without a line feed, the CRLF form of the third, a 0x1A line that hides the rest,
    // and an empty file. A second blank line is thus not enough; at least one line must follow it.
    const char* const templates[] = {
        "#p hf\ntitle\n0 1\n",
        "#p hf\n\ntitle\n0 1\nH 0 0 0\n",
        "#p hf\n\ntitle\n\n",
        "#p hf\n\ntitle\n   ",
        "#p hf\r\n\r\ntitle\r\n\r\n",
        "#p hf\n\ntitle\n\x1A\n\n0 1\nH 0 0 0\n",
        "",
    };
    for (const char* tmpl : templates) {
        SCOPED_TRACE(tmpl);
        TempDir dir;
        // A mode and a prefix are supplied but stay unread, as the run stops before asking for
        // them.
        const auto r = run_job(dir.path(), scan_output(), tmpl, "3");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "parvolite: the template " +
                             testsupport::program_name_for(std::filesystem::canonical(dir.path()) / "") +
                             std::string(template_name) +
                             " has no geometry section after its title (it needs a blank line after the route "
                             "section and another after the title)\n");
        // The output ends at the template prompt, so the template is checked as soon as it is
        // named. The status is 1, and the message has no "severe" number, unlike the read and
        // write failures.
        EXPECT_EQ(r.out, std::string(banner) + std::string(scan_prompt) + " \n" + std::string(template_prompt));
        EXPECT_TRUE(point_files(dir.path()).empty());
    }
}

// Dummy centres (atomic number -1) are passed over and not counted; the next
// table is still found after a dummy left unread at the end of a table.
TEST(WholeJob, DummyCentresAreSkipped) {
    // With a count of 3, rows 1, 4 and 5 are the atoms. Row 6 is reached by no read, as the third
    // atom has been found by then, and the search for the next label has to run past it.
    const std::string with_dummies =
        "      1          8           0        0.000000    0.000000    0.000000\n"
        "      2         -1           0        0.000000    1.000000    0.000000\n"
        "      3         -1           0        1.000000    1.000000    0.000000\n"
        "      4          1           0        0.000000    0.000000    0.960000\n"
        "      5          1           0        0.926647    0.000000   -0.251404\n"
        "      6         -1           0        0.000000    0.000000    5.000000\n";
    // Here the dummy stands between the second and third atom. If it counted as one of the three,
    // row 4 would be lost and point 2 would end with a wrong line.
    const std::string dummy_last =
        "      1          8           0        0.000000    0.000000    0.000000\n"
        "      2          1           0        0.000000    0.000000    1.010000\n"
        "      3         -1           0        0.000000    2.000000    0.000000\n"
        "      4          1           0        0.951891   -0.000000   -0.306152\n";
    TempDir dir;
    // Both files must equal those of the plain water tables, so a dummy leaves no line and no gap
    // behind.
    const auto r = run_job(dir.path(), scan_with(natoms3, {zmatrix_table(with_dummies), zmatrix_table(dummy_last)}),
                           template_text, "0");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, normal_transcript(0, 2, r.pid));
    EXPECT_EQ(read_file(dir / "water_sp0001.gjf"), head_plain + std::string(geometry[0]) + tail);
    EXPECT_EQ(read_file(dir / "water_sp0002.gjf"), head_plain + std::string(geometry[1]) + tail);
}

// 109 to 118 have their element symbols and 0 is written as Bq. Numbers above 118 and negative
// ones other than -1 are written as X. -1 is absent from the list because such rows are skipped,
// which would leave fewer than the 15 atoms counted.
TEST(WholeJob, AtomicNumbersBeyondTheTable) {
    std::string rows;
    // The centre number is 1 in every row, and the width of the atomic number shifts the columns
    // after it; neither matters, as the values are read by their order in the row.
    for (int z : {0, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 200, -5, -2})
        rows += "      1        " + std::to_string(z) + "           0        0.000000    0.000000    0.000000\n";
    TempDir dir;
    const auto r = run_job(dir.path(), scan_with(" NAtoms=   15\n", {zmatrix_table(rows)}), "#\n\nt\n\n0 1\n", "0");
    EXPECT_EQ(r.status, 0);
    std::string geo;
    // One symbol per number in the list above, in the same order. Symbols take two columns, so X
    // needs a blank after it to keep the coordinates in place.
    for (const char* symbol :
         {"Bq", "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og", "X ", "X ", "X ", "X "})
        geo += std::string(symbol) + "    0.00000000  0.00000000  0.00000000\n";
    EXPECT_EQ(read_file(dir / "water_sp0001.gjf"), L79("#") + L79("") + L79("t") + L79("") + L79("0 1") + geo);
}

// No row is read when the count is zero or less; the search for the next
// table goes on under the label's five lines.
TEST(WholeJob, NoGeometryLinesForACountOfZeroOrLess) {
    // Both tables are complete, yet their rows must not appear. Each label still makes a point, so
    // two files are written with the tail directly under the head.
    for (const char* count : {" NAtoms=    0\n", " NAtoms=   -2\n"}) {
        SCOPED_TRACE(count);
        TempDir dir;
        const auto r =
            run_job(dir.path(), scan_with(count, {zmatrix_table(rows1), zmatrix_table(rows2)}), template_text, "1");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, normal_transcript(1, 2, r.pid));
        // The second point is checked because it also shows that the unread rows of the first
        // table did not disturb the search for the next label.
        EXPECT_EQ(read_file(dir / "water_sp0002.gjf"), head_marked + tail + "p0002.wfn\n\n");
    }
}

// The expected files have two atoms each. The count has to be found before the first table is
// used, although it stands below it here, and the later count of 3 must not change point 2.
TEST(WholeJob, AtomCountComesFromTheFirstNAtomsLine) {
    // The count line may come after the first table, as Gaussian prints it;
    // a later line with another count is not read.
    const std::string scan = std::string(scan_prologue) + zmatrix_table(rows1) +
                             " NAtoms=    2 NActive=    2 NUniq=    2\n" + zmatrix_table(rows2) + std::string(natoms3) +
                             std::string(scan_epilogue);
    TempDir dir;
    const auto r = run_job(dir.path(), scan, template_text, "0");
    EXPECT_EQ(r.status, 0);
    const std::string g0(geometry[0]);
    const std::string g1(geometry[1]);
    // An atom line is 4 columns for the symbol, three fields of 12 and a line feed, 41 characters
    // in all, so 82 keeps the first two atoms.
    EXPECT_EQ(read_file(dir / "water_sp0001.gjf"), head_plain + g0.substr(0, 82) + tail);
    EXPECT_EQ(read_file(dir / "water_sp0002.gjf"), head_plain + g1.substr(0, 82) + tail);
}

// Failures while reading the scan output or writing a point: the diagnostic
// names unit and file; earlier points stay whole, the point being written
// keeps its lines so far.
TEST(WholeJob, FailuresKeepWhatWasWritten) {
    // Two rows for a count of 3. What follows them decides the failure: the closing rule of a
    // table is a syntax error, and the end of the file is an end-of-file.
    const std::string short_rows =
        "      1          8           0        0.000000    0.000000    0.000000\n"
        "      2          1           0        0.000000    0.000000    1.010000\n";
    // The third row has letters where its x value should be, so two atoms are already written when
    // the read fails.
    const std::string bad_row = short_rows + "      3          1           0        abc    0.000000   -0.306152\n";
    // The label with three lines under it, one short of the four that stand before the rows of a
    // full table. The file ends before any row can be read.
    const std::string label_only =
        "                          Z-Matrix orientation:\n"
        " ---------------------------------------------------------------------\n"
        " Center     Atomic      Atomic             Coordinates (Angstroms)\n"
        " Number     Number       Type             X           Y           Z\n";
    // Point 2 as it stands when the read of its third atom fails: the %chk line, the marked head
    // and two atom lines of 41 characters. There is no tail and no .wfn name.
    const std::string partial_2 = "%chk=p0002.chk\n" + head_marked + std::string(geometry[1]).substr(0, 82);
    // Unit 10 is the scan output and unit 20 the point file; the unit also selects the file name
    // expected in the diagnostic.
    struct Case {
        const char* what;
        std::string scan;
        int status;
        std::string diagnostic;  // message between "severe (N): " and ", unit"
        int unit;
        bool create_blocked;  // a directory stands where point 2's file goes
        int points_shown;     // Generating lines
        std::string point2;   // content of point 2's file; empty when it must not exist
        std::string note;     // a note before the diagnostic
    };
    const std::string no_natoms_note =
        "parvolite: note: the scan output %s holds no line with \"NAtoms=\", where the "
        "atom count is read from\n"
        "parvolite: note: the scan output %s holds these tables: 1 \"Z-Matrix orientation:\", 0 \"Input "
        "orientation:\" and 0 \"Standard orientation:\"\n";
    // A point is announced before its file is opened, so the blocked file still shows 2
    // "Generating" lines. With the label followed by three lines only 1 is shown, because the
    // lines under the label are read before the point is announced. Without a count nothing is
    // announced, although the scan holds a full table.
    const Case cases[] = {
        {"no NAtoms line", std::string(scan_prologue) + zmatrix_table(rows1), 24, "end-of-file during read", 10, false,
         0, "", no_natoms_note},
        {"short table", scan_with(natoms3, {zmatrix_table(rows1), zmatrix_table(short_rows)}), 59,
         "list-directed I/O syntax error", 10, false, 2, partial_2, ""},
        {"non-numeric row", scan_with(natoms3, {zmatrix_table(rows1), zmatrix_table(bad_row)}), 59,
         "list-directed I/O syntax error", 10, false, 2, partial_2, ""},
        {"table ending at the end of the file",
         std::string(scan_prologue) + std::string(natoms3) + zmatrix_table(rows1) + table_head() + short_rows, 24,
         "end-of-file during read", 10, false, 2, partial_2, ""},
        {"label followed by three lines",
         std::string(scan_prologue) + std::string(natoms3) + zmatrix_table(rows1) + label_only, 24,
         "end-of-file during read", 10, false, 1, "", ""},
        {"point file cannot be created", scan_output(), 30, "open failure", 20, true, 2, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // A directory under the name of point 2 makes the open fail whatever the user's rights
        // are, as a file can't be opened for writing there.
        if (c.create_blocked) std::filesystem::create_directory(dir / "water_sp0002.gjf");
        const auto r = run_job(dir.path(), c.scan, template_text, "3");
        const std::string abs = testsupport::program_name_for(std::filesystem::canonical(dir.path()) / "");
        const std::string file = abs + (c.unit == 10 ? std::string(scan_name) : "water_sp0002.gjf");
        EXPECT_EQ(r.status, c.status);
        std::string note = c.note;
        const std::string scan_file = abs + std::string(scan_name);
        // The note for a missing count names the scan output twice, so the replacement runs until
        // no "%s" is left.
        for (std::size_t at; (at = note.find("%s")) != std::string::npos;) note.replace(at, 2, scan_file);
        // A point file left unfinished by the failure is named.
        const std::string incomplete =
            c.point2.empty() ? "" : "parvolite: note: " + abs + "water_sp0002.gjf is incomplete\n";
        // The order on standard error is fixed: the explaining note, the diagnostic, then the line
        // about the unfinished file. That last line is expected only when point 2 was begun.
        EXPECT_EQ(r.err, note + "parvolite: severe (" + std::to_string(c.status) + "): " + c.diagnostic + ", unit " +
                             std::to_string(c.unit) + ", file " + file + "\n" + incomplete);
        // The whole dialogue appears even when the count is missing, so the questions are all
        // answered before the scan output is searched. The closing text and the pause don't follow
        // a failure.
        EXPECT_EQ(r.out, dialogue(3) + generating(c.points_shown));
        if (c.points_shown >= 1) {
            // Point 1 is complete down to its .wfn name, so a failure in point 2 takes nothing
            // from the file before it.
            EXPECT_EQ(read_file(dir / "water_sp0001.gjf"),
                      "%chk=p0001.chk\n" + head_marked + std::string(geometry[0]) + tail + "p0001.wfn\n\n");
        }
        if (!c.point2.empty()) {
            EXPECT_EQ(read_file(dir / "water_sp0002.gjf"), c.point2);
        } else if (!c.create_blocked) {
            EXPECT_FALSE(std::filesystem::exists(dir / "water_sp0002.gjf"));
        }
        // This matters most for the blocked file, whose scan output holds a third table: the run
        // stops at the failure and does not go on to the next point.
        EXPECT_FALSE(std::filesystem::exists(dir / "water_sp0003.gjf"));
    }
}

}  // namespace
