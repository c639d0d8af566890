// The notes that name the point files whose tables Gaussian called converged
// ("Optimization completed" follows them) and those whose optimisations it
// gave up ("Optimization stopped."): on real outputs, against a reading of
// the tests' own, and on small outputs built where the lines are most easily
// miscounted. Standard output and the status stay those of a run without
// the notes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "job_fixture.hpp"
#include "optimisation_ends.hpp"
#include "support/program_runner.hpp"
#include "textrec/line_reader.hpp"

namespace {

namespace fs = std::filesystem;
using namespace jobfixture;
using optimisationends::notes_for;
using optimisationends::read_optimisation_ends;

const fs::path samples = PARVOLITE_SAMPLES_DIR;
const fs::path examples = fs::path(PARVOLITE_SOURCE_DIR) / "examples";

// Runs mode 0 on `scan` with the job's template in a fresh directory and
// checks standard output and the status: `points` files, the closing line
// and the pause. Returns standard error, with the directory's full name
// shown as "DIR/".
std::string run_on(const std::string& scan, int points) {
    testsupport::TempDir dir;
    testsupport::write_file(dir / scan_name, scan);
    testsupport::write_file(dir / template_name, template_text);
    const auto r = testsupport::run_program(dir.path(), answers(scan_name, template_name, "0", "p"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, dialogue(0) + generating(1, points) + std::string(closing) + std::string(pause_banner) +
                         kill_hint(r.pid));
    EXPECT_EQ(point_files_in(dir.path()), points);
    std::string err = r.err;
    const std::string full = absolute(dir);
    for (std::size_t at = 0; (at = err.find(full, at)) != std::string::npos;) err.replace(at, full.size(), "DIR/");
    return err;
}

// A Cartesian scan's output made readable by the documented step: its
// "Input orientation:" headings renamed.
std::string renamed(std::string bytes) {
    const std::string from = "Input orientation:";
    const std::string to = "Z-Matrix orientation:";
    for (std::size_t at = 0; (at = bytes.find(from, at)) != std::string::npos; at += to.size())
        bytes.replace(at, from.size(), to);
    return bytes;
}

struct RealOutput {
    const char* name;
    fs::path path;
    bool rename;  // the Cartesian scans, as the manual's step gives them
    // What the tests' own reading must find, so that it is known to read them.
    int tables;
    std::size_t completed;
    std::size_t stopped;
    // The water template's other notes on the output, before the converged
    // and stopped notes (its charge line and first table) and after them.
    std::string first_notes = "";
    std::string last_notes = "";
};

// The water template's note on a charge line of the output's that differs.
std::string charge_note(int charge, int multiplicity, int line) {
    const std::string pair = std::to_string(charge) + " " + std::to_string(multiplicity);
    return "parvolite: note: the charge and multiplicity of the template DIR/water_sp.gjf, 0 1 on line 6 (\"0 1\"), "
           "differ from those of the scan output DIR/water_scan.out, " +
           pair + " on line " + std::to_string(line) + " (\" Charge =  " + std::to_string(charge) +
           " Multiplicity = " + std::to_string(multiplicity) + "\")\n";
}

// The last note where the charge note scrolled away above `points` lines.
std::string scrolled_note(int points) {
    return "parvolite: note: 1 note came before the point files, above their " + std::to_string(points) +
           " \"Generating\" lines\n";
}

// Its note on a first table of other atoms, `atoms` their count and
// symbols, from its row `line` on.
std::string atoms_note(const std::string& atoms, int line) {
    const std::string row = line == 7 ? "O   0.000000   0.000000   0.000000" : "H   0.000000   0.000000   0.960000";
    return "parvolite: note: the geometry of the template DIR/water_sp.gjf has 3, O H H; the first table of the scan "
           "output DIR/water_scan.out has " +
           atoms + ": they differ from line " + std::to_string(line) + " (\"" + row +
           "\") on; a basis or ECP section after the geometry was written for the template's atoms\n";
}

TEST(OptimisationNotes, RealOutputsNameTheTablesThatTheirOwnLinesFollow) {
    if (!fs::is_directory(samples)) GTEST_SKIP() << "no samples at " << samples << " (PARVOLITE_SAMPLES_DIR)";
    const fs::path gaussian = samples / "gaussian";
    const RealOutput outputs[] = {
        {"the example's relaxed scan", examples / "scan.out", false, 5, 2, 0, atoms_note("5, C Cl H H H", 7)},
        {"an IRC with CR LF line ends", gaussian / "Freyja-gaussian_irc.log", false, 40, 30, 0,
         charge_note(0, 2, 117) + atoms_note("8, C H H H O H Cu O", 7), scrolled_note(40)},
        {"an opt+freq job, its geometry printed again", gaussian / "NIST_CCCBDB_1himidaz_m1b1.out", false, 5, 2, 0,
         charge_note(1, 2, 119) + atoms_note("6, C C N H H H", 7)},
        {"a Cartesian relaxed scan, steps stopped", gaussian / "relaxed_PES_testCO2.log", true, 37, 9, 2,
         atoms_note("3, O C O", 8)},
        {"a Cartesian optimisation, of the template's own atoms", gaussian / "H2O.log", true, 6, 2, 0},
        {"a rigid scan", gaussian / "Freyja-gaussian_scan.log", false, 26, 0, 0,
         charge_note(0, 2, 103) + atoms_note("3, O Fe Cu", 8), scrolled_note(26)},
    };
    for (const RealOutput& o : outputs) {
        SCOPED_TRACE(o.name);
        std::string scan = testsupport::read_file(o.path);
        if (o.rename) scan = renamed(scan);
        const auto reading = read_optimisation_ends(scan);
        ASSERT_EQ(reading.tables, o.tables);
        ASSERT_EQ(reading.completed.size(), o.completed);
        ASSERT_EQ(reading.stopped.size(), o.stopped);
        EXPECT_EQ(run_on(scan, o.tables), o.first_notes + notes_for(reading, "water_sp") + o.last_notes);
    }
}

// Pieces of an output around the job's tables.
const std::string completed = " Optimization completed.\n    -- Stationary point found.\n";
const std::string negligible = " Optimization completed on the basis of negligible forces.\n";
const std::string stopped = " Optimization stopped.\n    -- Number of steps exceeded,  NStep=  20\n";

std::string table(int point) {
    const std::string_view rows[] = {rows1, rows2, rows3};
    return zmatrix_table(rows[point - 1]) + std::string(scan_interlude);
}

std::string converged_note(const std::string& share, const std::string& files) {
    return "parvolite: note: Gaussian called the geometries of " + share +
           " converged (\"Optimization completed\" follows their tables): " + files + "\n";
}
std::string stopped_note(const std::string& share, const std::string& files) {
    return "parvolite: note: Gaussian stopped the optimisations of " + share +
           " before they converged (\"Optimization stopped.\" follows their tables): " + files + "\n";
}

TEST(OptimisationNotes, SmallOutputsCountEachLineWhereItBelongs) {
    const std::string prologue(scan_prologue);
    const std::string epilogue(scan_epilogue);
    // The first table with the line in its rule and after an atom row's six
    // values, where the reading never looks for it.
    std::string in_table = zmatrix_table(rows1);
    in_table.replace(in_table.find('\n') + 1 + 10, 22, "Optimization completed");
    in_table.replace(in_table.find("0.000000\n"), 9, "0.000000  Optimization completed\n");
    const std::string column_179 = std::string(178, ' ') + "Optimization completed\n";
    struct Case {
        const char* what;
        std::string scan;
        int points;
        std::string err;
    };
    const Case cases[] = {
        {"steps on the way, then converged points", prologue + table(1) + table(2) + completed + table(3) + completed,
         3, converged_note("2 of the 3 point files", "water_sp0002.gjf, water_sp0003.gjf")},
        {"every point converged, one on the basis of negligible forces",
         prologue + table(1) + completed + table(2) + negligible + table(3) + completed + epilogue, 3,
         converged_note("all 3 point files", "water_sp0001.gjf, water_sp0002.gjf, water_sp0003.gjf")},
        {"a stopped and a completed optimisation", prologue + table(1) + stopped + table(2) + table(3) + completed, 3,
         converged_note("1 of the 3 point files", "water_sp0003.gjf") +
             stopped_note("1 of the 3 point files", "water_sp0001.gjf")},
        {"two lines after one table: the first counts",
         prologue + table(1) + stopped + completed + table(2) + completed + stopped + table(3), 3,
         converged_note("1 of the 3 point files", "water_sp0002.gjf") +
             stopped_note("1 of the 3 point files", "water_sp0001.gjf")},
        {"only before the first table", prologue + completed + stopped + table(1) + table(2) + table(3), 3, ""},
        {"only in a table's rule and rows", prologue + in_table + std::string(scan_interlude) + table(2), 2, ""},
        {"past the label's 200 columns, and just within them",
         prologue + table(1) + " " + column_179 + table(2) + column_179 + table(3), 3,
         converged_note("1 of the 3 point files", "water_sp0002.gjf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_on(c.scan, c.points), c.err);
    }
}

// The point files are named as their Generating lines showed them, with the
// bytes that could drive a terminal escaped.
TEST(OptimisationNotes, NameThePointFilesAsTypedAndEscaped) {
    testsupport::TempDir dir;
    const std::string tmpl = "sp\x1B[31m.gjf";
    testsupport::write_file(dir / scan_name, std::string(scan_prologue) + table(1) + table(2) + completed);
    testsupport::write_file(dir / tmpl, template_text);
    const auto r = testsupport::run_program(dir.path(), answers(scan_name, "./" + tmpl, "0", "p"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, converged_note("1 of the 2 point files", "./sp\\x1B[31m0002.gjf"));
    EXPECT_EQ(r.out, dialogue(0) + generating(1, 2, "./sp\x1B[31m") + std::string(closing) + std::string(pause_banner) +
                         kill_hint(r.pid));
}

// The line across the end of the first read of the scan output, at every
// place: the search meets it in two pieces.
TEST(OptimisationNotes, LineAcrossTheFirstReadIsCounted) {
    const std::string before = std::string(scan_prologue) + table(1);
    const std::string line = " Optimization completed.\n";
    for (std::size_t cut = 0; cut <= line.size(); ++cut) {
        SCOPED_TRACE("cut " + std::to_string(cut));
        // Filler lines up to where the line begins, `cut` bytes before the
        // end of the first read.
        std::string scan = before;
        const std::size_t at = textrec::LineReader::file_buffer_size - cut;
        while (scan.size() + 80 < at) scan += std::string(79, '.') + "\n";
        scan += std::string(at - scan.size() - 1, '-') + "\n" + line + table(2);
        ASSERT_EQ(scan.find(line), at);
        EXPECT_EQ(run_on(scan, 2), converged_note("1 of the 2 point files", "water_sp0001.gjf"));
    }
}

// The other notes at the end come first: a 0x1A line that stopped the
// reading, past which the line counts for nothing, and a last row without
// its line feed.
TEST(OptimisationNotes, FollowTheOtherNotesAtTheEnd) {
    const std::string two = std::string(scan_prologue) + table(1) + completed + table(2);
    const auto mark_line = std::count(two.begin(), two.end(), '\n') + 1;
    EXPECT_EQ(run_on(two + "\x1A\n" + completed + table(3) + completed, 2),
              "parvolite: note: the reading of the scan output DIR/water_scan.out stopped at line " +
                  std::to_string(mark_line) +
                  ", which holds only the end-of-file mark 0x1A; the 1 \"Z-Matrix orientation:\" line after it was not "
                  "read\n" +
                  converged_note("1 of the 2 point files", "water_sp0001.gjf"));

    const std::string rule = " ---------------------------------------------------------------------\n";
    const std::string last = zmatrix_table(rows2);
    EXPECT_EQ(
        run_on(std::string(scan_prologue) + table(1) + completed + last.substr(0, last.size() - rule.size() - 1), 2),
        "parvolite: note: the scan output DIR/water_scan.out ends inside a table without a final line feed; the "
        "last point, in DIR/water_sp0002.gjf, may be cut\n" +
            converged_note("1 of the 2 point files", "water_sp0001.gjf"));
}

}  // namespace
