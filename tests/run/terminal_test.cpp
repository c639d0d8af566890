// The program at a real terminal: a pseudo-terminal stands for the user's
// screen and keyboard, so the echo of each answer, the re-asked prompt and
// the pause's terminal branch are seen as a person sees them.

#include <gtest/gtest.h>

#include <string>

#include "run/job_fixture.hpp"
#include "run/pty_session.hpp"
#include "support/program_runner.hpp"

namespace {

using ptysession::PtySession;
using testsupport::TempDir;

// Answers the four questions, the first one with a wrong path first, and
// checks each prompt before typing, as a user would read it.
void answer_questions(PtySession& term) {
    ASSERT_TRUE(term.wait_for(jobfixture::scan_prompt));
    term.type("nosuch.out");
    ASSERT_TRUE(term.wait_for("Cannot find the file, input again\n"));
    // A path dropped into a terminal arrives quoted and names no file.
    term.type("'" + std::string(jobfixture::scan_name) + "'");
    ASSERT_TRUE(term.wait_for("Cannot find the file, input again\n"));
    term.type(jobfixture::scan_name);
    ASSERT_TRUE(term.wait_for("e.g. c:\\Love_live\\niconiconi.gjf\n"));
    term.type(jobfixture::template_name);
    ASSERT_TRUE(term.wait_for(jobfixture::mode_prompt.substr(0, jobfixture::mode_prompt.size() - 1)));
    term.type("3");
    ASSERT_TRUE(term.wait_for("will be yielded\n"));
    term.type("w");
    ASSERT_TRUE(term.wait_for("PAUSE prompt> "));
}

// `dir` is the folder of the session, whose template the note of mode 3 names.
std::string expected_screen(std::string_view pause_answer, const TempDir& dir) {
    const std::string generating = " Generating " + std::string(jobfixture::template_name.substr(0, 8));
    return std::string(jobfixture::banner) + std::string(jobfixture::scan_prompt) + "nosuch.out\n" +
           " Cannot find the file, input again\n" + "'" + std::string(jobfixture::scan_name) + "'\n" +
           " Cannot find the file, input again\n" + std::string(jobfixture::scan_name) + "\n \n" +
           std::string(jobfixture::template_prompt) + std::string(jobfixture::template_name) + "\n \n" +
           std::string(jobfixture::mode_prompt) + "3\n" +
           jobfixture::link_note(
               testsupport::program_name_for(std::filesystem::canonical(dir.path()) / jobfixture::template_name)) +
           std::string(jobfixture::prefix_prompt) + std::string(jobfixture::explanation[3]) + "w\n" + generating +
           "0001.gjf\n" + generating + "0002.gjf\n" + generating + "0003.gjf\n" + std::string(jobfixture::closing) +
           std::string(jobfixture::pause_banner) + std::string(pause_answer) + "\n";
}

struct PauseCase {
    const char* answer;
    const char* meaning;
};

class TerminalPause : public testing::TestWithParam<PauseCase> {};

// The whole screen of a session, byte for byte; every answer at the pause
// ends the run with status 0 (a beginning of "continue" normally, anything
// else at once), without the kill hint that only a pipe gets.
TEST_P(TerminalPause, SessionScreenAndStatus) {
    TempDir dir;
    jobfixture::write_job(dir.path());
    PtySession term(testsupport::program_path(), dir.path());
    answer_questions(term);
    term.type(GetParam().answer);
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(term.screen(), expected_screen(GetParam().answer, dir));
    for (int point = 0; point < 3; ++point) {
        SCOPED_TRACE(point + 1);
        const std::string name = "water_sp000" + std::to_string(point + 1) + ".gjf";
        const std::string n = "000" + std::to_string(point + 1);
        EXPECT_EQ(testsupport::read_file(dir / name), "%chk=w" + n + ".chk\n" + jobfixture::head_marked +
                                                          std::string(jobfixture::geometry[point]) + jobfixture::tail +
                                                          "w" + n + ".wfn\n\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, TerminalPause,
                         testing::Values(PauseCase{"continue", "normal end"}, PauseCase{"  Cont ", "normal end"},
                                         PauseCase{"", "normal end"}, PauseCase{"x", "immediate end"},
                                         PauseCase{"continuex", "immediate end"}),
                         [](const testing::TestParamInfo<PauseCase>& info) {
                             return std::to_string(info.index) + "_" +
                                    (std::string(info.param.meaning) == "normal end" ? "normal" : "immediate");
                         });

// An answer longer than the 79 characters the pause reads is read to its
// line end: nothing of it is left at the terminal for the shell to run. The
// program runs from a shell script that reads the terminal's next line after
// it, as the user's shell would.
TEST(Terminal, PauseAnswerLongerThan79CharactersIsReadToItsLineEnd) {
    TempDir dir;
    jobfixture::write_job(dir.path());
    const std::filesystem::path script = dir / "session.sh";
    testsupport::write_file(script, "#!/bin/sh\n'" + testsupport::program_path().string() +
                                        "'\nstatus=$?\nread -r next\necho \"[$status] next: $next\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    PtySession term(script, dir.path());
    answer_questions(term);
    const std::string answer = std::string(79, 'x') + " and the rest of the line";
    term.type_raw(answer + "\n" + "the next line\n");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(term.screen(), expected_screen(answer, dir) + "the next line\n[0] next: the next line\n");
}

// A diagnostic about the console names the terminal device as its file.
TEST(Terminal, EndOfInputNamesTheTerminalDevice) {
    struct Case {
        const char* name;
        int answers;  // questions answered before Ctrl-D
    };
    const Case cases[] = {{"scan output prompt", 0}, {"mode prompt", 2}, {"prefix prompt", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        jobfixture::write_job(dir.path());
        PtySession term(testsupport::program_path(), dir.path());
        const std::string prompt_ends[] = {"c:\\miku.out\n", "niconiconi.gjf\n", "and .chk\n"};
        const std::string lines[] = {std::string(jobfixture::scan_name), std::string(jobfixture::template_name), "3"};
        for (int i = 0; i < c.answers; ++i) {
            ASSERT_TRUE(term.wait_for(prompt_ends[i]));
            term.type(lines[i]);
        }
        ASSERT_TRUE(term.wait_for(c.answers < 3 ? prompt_ends[c.answers] : "will be yielded\n"));
        ASSERT_FALSE(term.device().empty());
        term.type_raw("\x04");
        EXPECT_EQ(term.wait_exit(), 24);
        const std::string diagnostic =
            "parvolite: severe (24): end-of-file during read, unit -4, file " + term.device() + "\n";
        const std::string screen = term.screen();
        ASSERT_GE(screen.size(), diagnostic.size());
        EXPECT_EQ(screen.substr(screen.size() - diagnostic.size()), diagnostic);
        EXPECT_FALSE(std::filesystem::exists(dir / "water_sp0001.gjf"));
    }
}

}  // namespace
