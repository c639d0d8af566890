// The console dialogue of a whole run: prompts, re-asks, the mode and its
// explanation line, the progress lines, the closing line and the pause.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/job_fixture.hpp"
#include "support/program_runner.hpp"

namespace {

using namespace jobfixture;
using testsupport::read_file;
using testsupport::run_program;
using testsupport::TempDir;

constexpr std::string_view end_of_console_input =
    "parvolite: severe (24): end-of-file during read, unit -4, file stdin\n";

TEST(Dialogue, WholeTranscriptWithReAskedPaths) {
    TempDir dir;
    write_job(dir.path());
    std::filesystem::create_directory(dir / "results");
    // A missing file, a directory and an all-blank line are each re-asked;
    // empty lines before the mode are passed over.
    const std::string input = "missing.out\nresults\n    \nwater_scan.out\nnothere.gjf\nwater_sp.gjf\n\n\n3\nw/water\n";
    const auto r = run_program(dir.path(), input);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, link_note(testsupport::program_name_for(dir / template_name)));
    const std::string expected =
        " Parvolite v1.0: Generating wfn/chk file for each point of Gaussian09 SCAN task\n"
        " Written by the Parvolite developers, released 2026-12-22\n"
        " Questions and bug reports: the Parvolite issue tracker\n"
        " \n"
        " Input the path of output file of Gaussian SCAN task, e.g. c:\\miku.out\n"
        " Cannot find the file, input again\n"
        " Cannot find the file, input again\n"
        " Cannot find the file, input again\n"
        " \n"
        " Input the path of Gaussian input file of standard single point task\n"
        " e.g. c:\\Love_live\\niconiconi.gjf\n"
        " Cannot find the file, input again\n"
        " \n"
        " 1: Generate .wfn   2: Generate .chk   3: Generate both .wfn and .chk\n"
        " Input the path of the files to be generated\n"
        " If you input e.g. c:\\kiv, then after you run all generated Gaussian input files,c:\\kiv0001.wfn, "
        "c:\\kiv0002.wfn... and c:\\kiv0001.chk, c:\\kiv0002.chk... will be yielded\n"
        " Generating water_sp0001.gjf\n"
        " Generating water_sp0002.gjf\n"
        " Generating water_sp0003.gjf\n"
        " \n"
        " All Gaussian input files have been generated current folder, run them by Gaussian then you will "
        "obtain corresponding .wfn/.chk files\n"
        "Parvolite has finished its work and is paused.\n"
        "PAUSE prompt> " +
        kill_hint(r.pid);
    EXPECT_EQ(r.out, expected);
}

struct ModeCase {
    const char* answer;  // the line(s) given at the mode prompt
    int mode;            // the mode that must apply
};

class ModeAnswer : public testing::TestWithParam<ModeCase> {};

// The explanation line follows the mode, and so do the files: the mode in
// force is checked through the first point's file as well.
TEST_P(ModeAnswer, SelectsExplanationAndAdditions) {
    const ModeCase& c = GetParam();
    TempDir dir;
    write_job(dir.path());
    const auto r = run_program(dir.path(), answers(scan_name, template_name, c.answer, "w/water"));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, link_note_in_mode(testsupport::program_name_for(dir / template_name), c.mode));
    EXPECT_EQ(r.out, dialogue(c.mode) +
                         " Generating water_sp0001.gjf\n Generating water_sp0002.gjf\n Generating water_sp0003.gjf\n" +
                         std::string(closing) + std::string(pause_banner) + kill_hint(r.pid));
    const bool chk = c.mode == 2 || c.mode == 3;
    const bool wfn = c.mode == 1 || c.mode == 3;
    EXPECT_EQ(read_file(dir / "water_sp0001.gjf"), std::string(chk ? "%chk=w/water0001.chk\n" : "") +
                                                       (wfn ? head_marked : head_plain) + std::string(geometry[0]) +
                                                       tail + (wfn ? "w/water0001.wfn\n\n" : ""));
}

INSTANTIATE_TEST_SUITE_P(Dialogue, ModeAnswer,
                         testing::Values(ModeCase{"1", 1}, ModeCase{"2", 2}, ModeCase{"3", 3}, ModeCase{"0", 0},
                                         ModeCase{"4", 0}, ModeCase{"-3", 0},
                                         // A real is truncated toward zero.
                                         ModeCase{"2.9", 2}, ModeCase{"3.99e0", 3},
                                         // Empty and blank lines are passed over.
                                         ModeCase{"\n\n  \n1", 1},
                                         // Only the first value counts; the rest of the line is dropped.
                                         ModeCase{"2, 3 / junk", 2},
                                         // No value at all leaves the mode without additions.
                                         ModeCase{"/", 0}, ModeCase{",", 0}, ModeCase{" , 3", 0}));

TEST(Dialogue, EndOfInputAtEachPromptIsDiagnostic24ForTheConsole) {
    struct Case {
        const char* input;
        std::string out;        // standard output up to the failure
        bool wfn_mode = false;  // the note of a wfn mode on the template comes first
    };
    const Case cases[] = {
        {"", std::string(banner) + std::string(scan_prompt)},
        {"missing.out\n", std::string(banner) + std::string(scan_prompt) + " Cannot find the file, input again\n"},
        {"water_scan.out\n", std::string(banner) + std::string(scan_prompt) + " \n" + std::string(template_prompt)},
        {"water_scan.out\nwater_sp.gjf\n", std::string(banner) + std::string(scan_prompt) + " \n" +
                                               std::string(template_prompt) + " \n" + std::string(mode_prompt)},
        {"water_scan.out\nwater_sp.gjf\n\n  \n", std::string(banner) + std::string(scan_prompt) + " \n" +
                                                     std::string(template_prompt) + " \n" + std::string(mode_prompt)},
        {"water_scan.out\nwater_sp.gjf\n1\n", dialogue(1), true},
        {"water_scan.out\nwater_sp.gjf\n7\n", dialogue(7)},
    };
    TempDir dir;
    write_job(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const auto r = run_program(dir.path(), c.input);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 24);
        EXPECT_EQ(r.err, (c.wfn_mode ? link_note(testsupport::program_name_for(dir / template_name)) : std::string()) +
                             std::string(end_of_console_input));
        EXPECT_EQ(r.out, c.out);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "water_sp0001.gjf"));
}

TEST(Dialogue, NonNumericModeIsDiagnostic59) {
    TempDir dir;
    write_job(dir.path());
    const auto r = run_program(dir.path(), answers(scan_name, template_name, "abc", "w/water"));
    EXPECT_EQ(r.status, 59);
    EXPECT_EQ(r.err,
              "parvolite: note: the mode answer \"abc\" is not a number; the mode is a number: 1 .wfn, 2 .chk, 3 "
              "both, any other number adds nothing\n"
              "parvolite: severe (59): list-directed I/O syntax error, unit -4, file stdin\n");
    EXPECT_EQ(r.out, std::string(banner) + std::string(scan_prompt) + " \n" + std::string(template_prompt) + " \n" +
                         std::string(mode_prompt));
    EXPECT_FALSE(std::filesystem::exists(dir / "water_sp0001.gjf"));
}

// Leading and trailing blanks are no part of a name, "~/" stands for HOME.
// The template path keeps its leading blanks in the generated name, which the
// name rule drops again when the file is created.
TEST(Dialogue, PathsWithBlanksAndHome) {
    // Wine gives a program no HOME; the Windows build's "~\\" is tested on its own.
    if (testsupport::program_is_windows()) GTEST_SKIP() << "no HOME under Wine";
    struct Case {
        const char* scan;
        const char* tmpl;
        const char* generating;  // the name shown on the console, up to the point number
        const char* created;     // where point 1 lands, relative to the run directory
        bool elsewhere = false;  // not in the current folder, as a note says
    };
    const Case cases[] = {
        {"  water_scan.out   ", "   water_sp.gjf  ", "   water_sp", "water_sp0001.gjf"},
        {"~/water_scan.out", "~/water_sp.gjf", "~/water_sp", "home/water_sp0001.gjf", true},
        {"  ~/water_scan.out", " ~/water_sp.gjf ", " ~/water_sp", "home/water_sp0001.gjf", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        TempDir dir;
        std::filesystem::create_directory(dir / "home");
        write_job(dir / "home");
        write_job(dir.path());
        testsupport::RunOptions options;
        options.env = {"HOME=" + (dir / "home").string()};
        const auto r = run_program(dir.path(), answers(c.scan, c.tmpl, "2", "p"), options);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.elsewhere ? "parvolite: note: the generated files are in the folder " +
                                           testsupport::program_name_for(dir / "home") + ", not in the current folder\n"
                                     : "");
        const std::string g = c.generating;
        EXPECT_EQ(testsupport::before_pause(r.out), dialogue(2) + " Generating " + g + "0001.gjf\n Generating " + g +
                                                        "0002.gjf\n Generating " + g + "0003.gjf\n" +
                                                        std::string(closing));
        EXPECT_EQ(read_file(dir / c.created), "%chk=p0001.chk\n" + head_plain + std::string(geometry[0]) + tail);
        int gjf_files = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
            gjf_files += e.path().extension() == ".gjf" ? 1 : 0;
        EXPECT_EQ(gjf_files, 2 + 3);  // both templates and the three points
    }
}

}  // namespace
