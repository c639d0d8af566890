// parvolite.exe under Wine, run from the Linux host: the README example and
// the real samples give the Linux build's bytes, and the behaviour only
// Windows has (drive letters and backslashes, "~\", the pause reading its
// answer from redirected input, Ctrl+C, non-ASCII names, the system's path
// limit) holds. The faults that mean the same on both systems are the Linux
// build's own cases (run/common_faults_test.cpp).

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "run/example_session.hpp"
#include "run/job_fixture.hpp"
#include "support/program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using namespace jobfixture;
using testsupport::program_name_for;
using testsupport::read_file;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::write_file;

const fs::path linux_program = PARVOLITE_LINUX_PROGRAM;
// The real samples: the build's PARVOLITE_SAMPLES_DIR.
const fs::path samples_dir = PARVOLITE_SAMPLES_DIR;

// The file of point k (1 to 3) of the water job in mode 3 with `prefix`.
std::string mode3_point(int k, std::string_view prefix) {
    const std::string p(prefix);
    return "%chk=" + p + number4(k) + ".chk\n" + head_marked + std::string(geometry[k - 1]) + tail + p + number4(k) +
           ".wfn\n\n";
}

// The note that follows point 1 where the water template `tmpl` meets tables
// of `atoms` carbon atoms in the scan output `scan`.
std::string carbon_atoms_note(const fs::path& tmpl, const fs::path& scan, int atoms) {
    return water_template_atoms_note(program_name_for(tmpl), program_name_for(scan), std::to_string(atoms));
}

// Every file under `dir` with its bytes, by its name relative to `dir`.
std::vector<std::pair<std::string, std::string>> tree(const fs::path& dir) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files.emplace_back(fs::relative(e.path(), dir).string(), read_file(e.path()));
    std::sort(files.begin(), files.end());
    return files;
}

// Standard error with the run's directory written as DIR/ in either build's
// form of it.
std::string with_dir_named(std::string err, const fs::path& dir) {
    const std::string linux_form = dir.string() + "/";
    const std::string windows_form = program_name_for(dir) + "\\";
    for (const std::string& form : {windows_form, linux_form})
        for (std::size_t at; (at = err.find(form)) != std::string::npos;) err.replace(at, form.size(), "DIR/");
    return err;
}

// Runs both builds on copies of the same inputs with the same answers and
// checks that they agree: status, standard output up to the pause, standard
// error (up to the directory's name) and every file, byte for byte. Returns
// the Windows run.
RunResult expect_same_as_linux(const std::vector<fs::path>& inputs, const std::string& answers) {
    TempDir linux_dir;
    TempDir windows_dir;
    for (const fs::path& input : inputs) {
        fs::copy_file(input, linux_dir / input.filename().string());
        fs::copy_file(input, windows_dir / input.filename().string());
    }
    RunOptions linux_build;
    linux_build.program = linux_program;
    const RunResult l = testsupport::run_program(linux_dir.path(), answers, linux_build);
    const RunResult w = testsupport::run_program(windows_dir.path(), answers);
    EXPECT_FALSE(w.timed_out);
    EXPECT_EQ(w.status, l.status) << w.err;
    EXPECT_EQ(testsupport::before_pause(w.out), testsupport::before_pause(l.out));
    EXPECT_EQ(with_dir_named(w.err, windows_dir.path()), with_dir_named(l.err, linux_dir.path()));
    EXPECT_TRUE(tree(windows_dir.path()) == tree(linux_dir.path())) << "the files differ";
    return w;
}

// The README's answers, typed into a pipe: the example's files, the Linux
// build's screen, and a pause that reads "continue" and ends with status 0.
TEST(WindowsExamples, ReadmeAnswersFromAPipeGiveTheExpectedFiles) {
    std::vector<fs::path> inputs;
    for (std::string_view name : examplesession::inputs) inputs.push_back(examplesession::examples_dir / name);
    TempDir dir;
    examplesession::copy_inputs(dir.path());
    const RunResult r = testsupport::run_program(dir.path(), "scan.out\nsp.gjf\n3\nch3cl_\ncontinue\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, examplesession::end_notes);
    EXPECT_TRUE(r.out.ends_with(std::string(closing) + std::string(pause_banner))) << r.out;
    examplesession::expect_generated_files(dir.path());
    expect_same_as_linux(inputs, "scan.out\nsp.gjf\n3\nch3cl_\ncontinue\n");
}

// Real Gaussian outputs (LF and CRLF, dummy atoms, a cut file, several job
// steps) with a CRLF and an LF template, in mode 3: the Linux build's bytes.
class RealSample : public testing::TestWithParam<const char*> {};

TEST_P(RealSample, GivesTheLinuxBuildsFiles) {
    const fs::path scan = samples_dir / "gaussian" / GetParam();
    if (!fs::exists(scan)) GTEST_SKIP() << "no sample " << scan << " (PARVOLITE_SAMPLES_DIR)";
    for (const char* tmpl : {"dvb_sp.gjf", "water_hf_solvent_smd.com"}) {
        SCOPED_TRACE(tmpl);
        const fs::path template_path = samples_dir / "templates" / tmpl;
        expect_same_as_linux({scan, template_path}, scan.filename().string() + "\n" + tmpl + "\n3\npt_\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, RealSample,
                         testing::Values("534.out", "DCV4T+C60.log", "Freyja-gaussian_irc.log",
                                         "Freyja-gaussian_scan.log", "H2O.log", "NIST_CCCBDB_1himidaz_m1b1.out",
                                         "dvb_scan_unrelaxed.log", "frozen_scan.log", "issue1150.log", "issue851.log",
                                         "relaxed_PES_testCO2.log", "water-pes.g09"));

// Drive-letter names, backslashes and forward slashes, in every answer.
TEST(WindowsNames, DriveLettersAndBothSlashesAreAccepted) {
    TempDir dir;
    fs::create_directories(dir / "in" / "sub");
    write_file(dir / "in" / scan_name, scan_output());
    write_file(dir / "in" / "sub" / template_name, template_text);
    fs::create_directory(dir / "out");
    const std::string scan = program_name_for(dir / "in") + "\\" + std::string(scan_name);
    const RunResult r = testsupport::run_program(dir.path(), answers(scan, "in/sub\\water_sp.gjf", "3", "out\\p"));
    EXPECT_EQ(r.status, 0) << r.err;
    // The template's second job step, and the point files beside it.
    EXPECT_EQ(r.err, link_note(program_name_for(dir / "in" / "sub" / template_name)) +
                         "parvolite: note: the generated files are in the folder " +
                         program_name_for(dir / "in" / "sub") + ", not in the current folder\n");
    EXPECT_EQ(testsupport::before_pause(r.out),
              dialogue(3) + generating(1, 3, "in/sub\\water_sp") + std::string(closing));
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(read_file(dir / "in" / "sub" / ("water_sp" + number4(k) + ".gjf")), mode3_point(k, "out\\p"));
    }
}

// "~\" and "~/" lead to the user's profile folder (Wine gives the program
// no HOME, and sets USERPROFILE itself).
TEST(WindowsNames, TildeNamesTheUserProfile) {
    const char* prefix = std::getenv("WINEPREFIX");
    const char* home = std::getenv("HOME");
    const fs::path wine_prefix = prefix != nullptr ? fs::path(prefix) : fs::path(home != nullptr ? home : "") / ".wine";
    fs::path profile;
    if (fs::exists(wine_prefix / "drive_c" / "users")) {
        for (const auto& e : fs::directory_iterator(wine_prefix / "drive_c" / "users"))
            if (e.path().filename() != "Public" && e.is_directory()) profile = e.path();
    }
    if (profile.empty()) GTEST_SKIP() << "no user profile folder in " << wine_prefix;
    TempDir dir;
    const std::string folder = "parvolite-test-" + dir.path().filename().string();
    fs::create_directory(profile / folder);
    write_file(profile / folder / scan_name, scan_output());
    write_file(dir / template_name, template_text);
    const RunResult r = testsupport::run_program(
        dir.path(), answers("~\\" + folder + "\\" + std::string(scan_name), template_name, "0", ""));
    const RunResult again = testsupport::run_program(
        dir.path(), answers("~/" + folder + "/" + std::string(scan_name), template_name, "0", ""));
    fs::remove_all(profile / folder);
    for (const RunResult& run : {r, again}) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(testsupport::before_pause(run.out),
                  dialogue(0) + generating(1, 3, "water_sp") + std::string(closing));
    }
    EXPECT_EQ(read_file(dir / "water_sp0003.gjf"), head_plain + std::string(geometry[2]) + tail);
}

// With standard input a pipe or a file, the pause prints no kill hint and
// does not wait: it reads the answer, and any answer or the end of the input
// ends the run with status 0.
TEST(WindowsPause, RedirectedInputGivesTheAnswerAndTheEndOfInputEndsTheRun) {
    struct Case {
        const char* what;
        std::string answer;
        bool from_file;
    };
    const Case cases[] = {
        {"continue from a pipe", "continue\n", false}, {"another answer from a pipe", "stop\n", false},
        {"end of input at the pause", "", false},      {"continue from a file", "c\n", true},
        {"end of a file at the pause", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_job(dir.path());
        const std::string input = answers(scan_name, template_name, "0", "") + c.answer;
        RunOptions options;
        options.timeout = std::chrono::seconds(20);
        if (c.from_file) {
            write_file(dir / "answers.txt", input);
            options.stdin_file = dir / "answers.txt";
        }
        const RunResult r = testsupport::run_program(dir.path(), c.from_file ? "" : input, options);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, dialogue(0) + generating(1, 3, "water_sp") + std::string(closing) + std::string(pause_banner));
    }
}

// Ctrl+C (SIGINT to the Wine process arrives as one) during a generation:
// status 130, every file before the stop whole, none after it. A stop inside
// a point removes and names its unfinished file; one between two points says
// that no file was being written. The points are large, so that the first is
// by far the likelier; runs are repeated until it has been seen.
TEST(WindowsInterrupt, CtrlCStopsTheGenerationAndRemovesTheUnfinishedFile) {
    constexpr int atoms = 20000;
    constexpr int points = 60;
    std::string rows;
    std::string geometry_lines;
    for (int i = 0; i < atoms; ++i) {
        rows += carbon_row;
        geometry_lines += carbon_geometry_line;
    }
    std::string scan(scan_prologue);
    scan += " NAtoms=   " + std::to_string(atoms) + " NActive=   " + std::to_string(atoms) + "\n";
    const std::string table = zmatrix_table(rows);
    for (int k = 0; k < points; ++k) scan += table;
    const std::string whole_point = head_plain + geometry_lines + tail;

    bool removed_one = false;
    for (int attempt = 0; attempt < 4 && !removed_one; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt + 1));
        TempDir dir;
        write_file(dir / scan_name, scan);
        write_file(dir / template_name, template_text);
        RunOptions options;
        // Standard output is a pipe and written in blocks: the files show
        // how far the generation is.
        const fs::path third = dir / "water_sp0003.gjf";
        options.stages = {{"", [](int pid) { ::kill(pid, SIGINT); }, "", [&](int) { return fs::exists(third); }}};
        // Point 1 is written by then, and its note on the atoms with it.
        const std::string stop =
            carbon_atoms_note(dir / template_name, dir / scan_name, atoms) + "parvolite: interrupted by signal 2";
        const RunResult r = testsupport::run_program(dir.path(), answers(scan_name, template_name, "0", ""), options);
        ASSERT_EQ(r.stages_run, 1) << r.err;
        EXPECT_EQ(r.status, 130) << r.err;
        int made = 0;
        while (made < points && fs::exists(dir / ("water_sp" + number4(made + 1) + ".gjf"))) ++made;
        ASSERT_LT(made, points) << "the run was not stopped";
        for (int k = 1; k <= made; ++k)
            EXPECT_TRUE(read_file(dir / ("water_sp" + number4(k) + ".gjf")) == whole_point) << "point " << k;
        EXPECT_FALSE(fs::exists(dir / ("water_sp" + number4(made + 2) + ".gjf")));
        if (r.err == stop + "; no file was being written\n") {
            EXPECT_EQ(r.out, dialogue(0) + generating(1, made, "water_sp"));
            continue;
        }
        removed_one = true;
        EXPECT_EQ(r.err, stop + "; the incomplete file " +
                             program_name_for(dir / ("water_sp" + number4(made + 1) + ".gjf")) + " was removed\n");
        EXPECT_EQ(r.out, dialogue(0) + generating(1, made + 1, "water_sp"));
    }
    EXPECT_TRUE(removed_one) << "every run stopped between two points";
}

// Ctrl+C while point 2's file is a second hard link of a file in another
// folder: the file has two names, so the stop leaves it, cut back to its last
// whole line, and says so. (Wine shows a Unix symbolic link as the file it
// leads to, not as a reparse point, so that case is Windows' own and not
// tried here.) The points are large, and the signal is sent once the first
// write buffer of point 2 is out; runs are repeated until it came there.
TEST(WindowsInterrupt, CtrlCLeavesAPointFileWithASecondNameCutBack) {
    constexpr int atoms = 300000;
    std::string rows;
    std::string geometry_lines;
    for (int i = 0; i < atoms; ++i) {
        rows += carbon_row;
        geometry_lines += carbon_geometry_line;
    }
    std::string scan(scan_prologue);
    scan += " NAtoms=   " + std::to_string(atoms) + "\n";
    for (int k = 0; k < 3; ++k) scan += zmatrix_table(rows);
    const std::string whole_point = head_plain + geometry_lines + tail;
    const std::string before = "the user's own file\n";

    bool left_one = false;
    for (int attempt = 0; attempt < 4 && !left_one; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt + 1));
        TempDir dir;
        fs::create_directory(dir / "run");
        fs::create_directory(dir / "keep");
        const fs::path keep = dir / "keep" / "keep.gjf";
        const fs::path second = dir / "run" / "water_sp0002.gjf";
        write_file(dir / "run" / scan_name, scan);
        write_file(dir / "run" / template_name, template_text);
        write_file(keep, before);
        fs::create_hard_link(keep, second);
        RunOptions options;
        options.stages = {
            {"", [](int pid) { ::kill(pid, SIGINT); }, "", [&](int) { return fs::file_size(keep) > before.size(); }}};
        const RunResult r = testsupport::run_program(dir / "run", answers(scan_name, template_name, "0", ""), options);
        ASSERT_EQ(r.stages_run, 1) << r.err;
        EXPECT_EQ(r.status, 130) << r.err;
        EXPECT_TRUE(read_file(dir / "run" / "water_sp0001.gjf") == whole_point);
        EXPECT_FALSE(fs::exists(dir / "run" / "water_sp0003.gjf"));
        const std::string stop = carbon_atoms_note(dir / "run" / template_name, dir / "run" / scan_name, atoms) +
                                 "parvolite: interrupted by signal 2; the incomplete file " + program_name_for(second);
        if (r.err != stop + " was not removed: it has 2 names; it ends after its last whole line\n") {
            // Stopped after point 2 was written whole.
            EXPECT_TRUE(read_file(keep) == whole_point) << r.err;
            continue;
        }
        left_one = true;
        EXPECT_EQ(fs::hard_link_count(keep), 2u);
        const std::string left = read_file(keep);
        EXPECT_GT(left.size(), before.size());
        EXPECT_LT(left.size(), whole_point.size());
        EXPECT_TRUE(whole_point.starts_with(left) && left.ends_with("\n"));
        EXPECT_EQ(r.out, dialogue(0) + generating(1, 2, "water_sp"));
    }
    EXPECT_TRUE(left_one) << "no run stopped inside point 2";
}

// A non-ASCII name in every answer: UTF-8 in, the same bytes in the names
// made and in the files, whatever Wine's ANSI code page (1252) would do with
// them.
TEST(WindowsNames, NonAsciiNamesAreUtf8Throughout) {
    TempDir dir;
    const std::string scan = "wässer_scän.out";
    const std::string tmpl = "水_sp.gjf";
    write_file(dir.path() / fs::path(std::u8string(scan.begin(), scan.end())), scan_output());
    write_file(dir.path() / fs::path(std::u8string(tmpl.begin(), tmpl.end())), template_text);
    const RunResult r = testsupport::run_program(dir.path(), answers(scan, tmpl, "3", "Ω/p"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testsupport::before_pause(r.out), dialogue(3) + generating(1, 3, "水_sp") + std::string(closing));
    for (int k = 1; k <= 3; ++k) {
        const std::string name = "水_sp" + number4(k) + ".gjf";
        EXPECT_EQ(read_file(dir.path() / fs::path(std::u8string(name.begin(), name.end()))), mode3_point(k, "Ω/p"));
    }
}

// A point file whose full name is past the system's limit (260 characters
// with its end) is diagnostic 43; the template's own, shorter name is not.
TEST(WindowsNames, NamePastThePathLimitIsDiagnostic43) {
    TempDir dir;
    write_file(dir / scan_name, scan_output());
    // The folder's Windows name is 252 characters: "t.gjf" is 258 long in
    // it, "t0001.gjf" 262.
    fs::path deep = dir.path();
    const std::size_t wanted = 252;
    while (wanted - program_name_for(deep).size() > 101) deep /= std::string(100, 'd');
    deep /= std::string(wanted - program_name_for(deep).size() - 1, 'e');
    ASSERT_EQ(program_name_for(deep).size(), wanted);
    fs::create_directories(deep);
    write_file(deep / "t.gjf", template_text);
    const RunResult r = testsupport::run_program(deep, answers(program_name_for(dir / scan_name), "t.gjf", "3", "p"));
    EXPECT_EQ(r.status, 43);
    EXPECT_EQ(r.err, link_note(program_name_for(deep / "t.gjf")) +
                         diagnostic(43, "file name specification error", 20, program_name_for(deep / "t0001.gjf")));
    EXPECT_EQ(r.out, dialogue(3) + generating(1, 1, "t"));
}

}  // namespace
