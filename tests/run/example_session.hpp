#pragma once
// The README's example session on examples/: the answers typed, the screen
// and the generated files the README shows, for the tests that replay it
// with the built and with the installed program.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "run/pty_session.hpp"
#include "support/program_runner.hpp"

namespace examplesession {

inline const std::filesystem::path source_dir = PARVOLITE_SOURCE_DIR;
inline const std::filesystem::path examples_dir = source_dir / "examples";
inline const std::filesystem::path expected_dir = examples_dir / "expected";
inline constexpr std::string_view inputs[] = {"scan.out", "sp.gjf"};

// What the example's run writes on standard error: which of its point files
// hold the converged geometries of the two scan points.
inline constexpr std::string_view end_notes =
    "parvolite: note: Gaussian called the geometries of 2 of the 5 point files converged (\"Optimization completed\" "
    "follows their tables): sp0003.gjf, sp0005.gjf\n";

struct Step {
    std::string_view prompt_end;  // the end of the screen before the answer is typed
    std::string_view answer;
};
inline constexpr Step steps[] = {
    {"e.g. c:\\miku.out\n", "scan.out"}, {"niconiconi.gjf\n", "sp.gjf"}, {"both .wfn and .chk\n", "3"},
    {"will be yielded\n", "ch3cl_"},     {"PAUSE prompt> ", "continue"},
};

// The fenced block that follows `marker` in the README, without its fences.
inline std::string readme_block(std::string_view marker) {
    const std::string readme = testsupport::read_file(source_dir / "README.md");
    const std::size_t at = readme.find(marker);
    if (at == std::string::npos) return "(no " + std::string(marker) + " in README.md)";
    const std::size_t fence = readme.find("```", at);
    const std::size_t body = readme.find('\n', fence) + 1;
    const std::size_t end = readme.find("\n```", body - 1);
    return readme.substr(body, end + 1 - body);
}

// Copies the example inputs into `dir`.
inline void copy_inputs(const std::filesystem::path& dir) {
    for (std::string_view name : inputs) std::filesystem::copy_file(examples_dir / name, dir / name);
}

// Checks that `dir` holds the inputs, the files of examples/expected with
// their bytes, and besides them only `others`.
inline void expect_generated_files(const std::filesystem::path& dir, const std::set<std::string>& others = {}) {
    std::set<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) made.insert(entry.path().filename().string());
    std::set<std::string> wanted(std::begin(inputs), std::end(inputs));
    wanted.insert(others.begin(), others.end());
    for (const auto& entry : std::filesystem::directory_iterator(expected_dir)) {
        const std::string name = entry.path().filename().string();
        wanted.insert(name);
        SCOPED_TRACE(name);
        if (made.count(name) != 0) {
            EXPECT_EQ(testsupport::read_file(dir / name), testsupport::read_file(entry.path()));
        }
    }
    EXPECT_EQ(made, wanted);
}

// Runs `program` in `dir` under a terminal with the README's answers and
// checks the screen against the README's session and the files in `dir`
// against examples/expected, one for one.
inline void replay(const std::filesystem::path& program, const std::filesystem::path& dir) {
    ptysession::PtySession term(program, dir);
    for (const Step& step : steps) {
        ASSERT_TRUE(term.wait_for(step.prompt_end)) << term.screen();
        term.type(step.answer);
    }
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(term.screen(), readme_block("<!-- example-session -->"));

    expect_generated_files(dir);
}

}  // namespace examplesession
