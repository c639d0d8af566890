// Line editing by the recipe the README and the manual give: the program
// run under rlwrap at a terminal gets arrow keys, recall of earlier answers
// and Tab completion of file names, and the run receives the edited names.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "run/job_fixture.hpp"
#include "run/pty_session.hpp"
#include "support/program_runner.hpp"

namespace {

using ptysession::PtySession;
using testsupport::TempDir;

const std::string up = "\x1b[A";
const std::string left = "\x1b[D";
const std::string backspace = "\x7f";
const std::string tab = "\t";

TEST(LineEditing, RlwrapGivesRecallArrowKeysAndFileNameCompletion) {
    if (std::system("command -v rlwrap >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "rlwrap is not installed (Debian package rlwrap)";
    TempDir dir;
    jobfixture::write_job(dir.path());
    // rlwrap keeps its files in HOME: an empty one shows that the recipe
    // writes no history file.
    const std::filesystem::path home = dir / "home";
    std::filesystem::create_directory(home);
    // The recipe as a user types it, with the built program first on PATH;
    // a time limit ends the session should a text never come, as the
    // program would otherwise wait for an answer for ever.
    const std::filesystem::path session = dir / "session.sh";
    testsupport::write_file(session, "#!/bin/sh\nPATH='" + testsupport::program_path().parent_path().string() +
                                         "':$PATH\nexport PATH\n"
                                         "exec timeout --foreground 30 rlwrap -c -H /dev/null parvolite\n");
    std::filesystem::permissions(session, std::filesystem::perms::owner_all);
    PtySession term(session, dir.path(), {"HOME=" + home.string(), "TERM=xterm"});

    // rlwrap redraws the lines being edited, so the screen is waited for
    // only at the program's prompts (their texts without the line end), and
    // what the edits gave is seen in the run that follows.
    // A name one letter short is not found; Up recalls it, two Backspaces
    // and Tab complete it to the scan output's unique name.
    ASSERT_TRUE(term.wait_for("e.g. c:\\miku.out"));
    term.type("water_scan.ou");
    ASSERT_TRUE(term.wait_for("Cannot find the file, input again"));
    term.type(up + backspace + backspace + tab);
    // A wrong letter in the template's name, mended with Left and Backspace.
    ASSERT_TRUE(term.wait_for("niconiconi.gjf"));
    std::string keys = "water_Qsp.gjf";
    for (int i = 0; i < 6; ++i) keys += left;
    term.type(keys + backspace);
    ASSERT_TRUE(term.wait_for("and .chk"));
    term.type("3");
    ASSERT_TRUE(term.wait_for("will be yielded"));
    term.type("w");
    ASSERT_TRUE(term.wait_for("PAUSE prompt> "));
    term.type("continue");
    EXPECT_EQ(term.wait_exit(), 0);
    const std::string screen = term.screen();
    const std::string refusal = "Cannot find the file, input again";
    EXPECT_EQ(screen.find(refusal, screen.find(refusal) + 1), std::string::npos) << screen;

    for (int point = 1; point <= 3; ++point) {
        SCOPED_TRACE(point);
        const std::string n = "000" + std::to_string(point);
        EXPECT_EQ(testsupport::read_file(dir / ("water_sp" + n + ".gjf")),
                  "%chk=w" + n + ".chk\n" + jobfixture::head_marked + std::string(jobfixture::geometry[point - 1]) +
                      jobfixture::tail + "w" + n + ".wfn\n\n");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "water_sp0004.gjf"));
    EXPECT_TRUE(std::filesystem::is_empty(home));
}

}  // namespace
