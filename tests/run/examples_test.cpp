// The example the README and the manual show, replayed on a copy of
// examples/: the same screen, the same files, and the here-document recipe
// that ends the pause with kill -15 really ending with status 0.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run/example_session.hpp"
#include "support/program_runner.hpp"

namespace {

using testsupport::TempDir;

TEST(Examples, ReadmeSessionGivesTheExpectedFiles) {
    TempDir dir;
    examplesession::copy_inputs(dir.path());
    examplesession::replay(testsupport::program_path(), dir.path());
}

// The block keeps its final newline, so the comparison covers the whole file. If the marker is
// absent, readme_block returns a "(no ... in README.md)" text and the test fails on that.
TEST(Examples, ReadmeShowsTheFirstExpectedFile) {
    EXPECT_EQ(examplesession::readme_block("<!-- example-file: sp0001.gjf -->"),
              testsupport::read_file(examplesession::expected_dir / "sp0001.gjf"));
}

// The shell lines of a recipe and the output it shows, from the README's
// indented block after `intro` or from the manual's example after `intro`.
struct Recipe {
    std::string script;
    std::string output;
};

// Fills only the script; output stays empty for the caller to set. An intro that is not found
// yields an empty Recipe.
Recipe readme_recipe(std::string_view intro) {
    std::istringstream in(testsupport::read_file(examplesession::source_dir / "README.md"));
    Recipe r;
    bool found = false;
    bool started = false;
    for (std::string line; std::getline(in, line);) {
        if (!found) {
            found = line.find(intro) != std::string::npos;
            continue;
        }
        if (line.starts_with("    ")) {
            started = true;
            r.script += line.substr(4) + "\n";
        } else if (started) {
            // The first line without four leading blanks ends the block, even an empty one, so the
            // recipe must stand in the README without blank lines between its commands.
            break;
        }
    }
    return r;
}

std::string unescape_roff(std::string line) {
    const std::pair<std::string_view, std::string_view> escapes[] = {
        {"\\fB", ""}, {"\\fP", ""}, {"\\-", "-"}, {"\\(aq", "'"}, {"\\(rs", "\\"}};
    // The order matters: the backslash escape comes last, so a backslash it yields is not read as
    // the start of another escape. "\(rs-" becomes "\-" and stays so; handled first, it would end
    // as "-".
    for (const auto& [from, to] : escapes)
        for (std::size_t at; (at = line.find(from)) != std::string::npos;) line.replace(at, from.size(), to);
    return line;
}

// Sorts the lines between .EX and .EE: those after a "$ " prompt and here-document bodies go to
// the script, the rest is the output shown.
Recipe manual_recipe(std::string_view intro) {
    std::istringstream in(testsupport::read_file(examplesession::source_dir / "doc" / "parvolite.1"));
    Recipe r;
    bool found = false;
    bool in_example = false;
    bool in_here_document = false;
    for (std::string line; std::getline(in, line);) {
        if (!found) {
            found = line.find(intro) != std::string::npos;
            continue;
        }
        if (line == ".EX") {
            in_example = true;
        } else if (line == ".EE") {
            break;
        } else if (in_example) {
            line = unescape_roff(line);
            if (line.starts_with("$ ")) {
                r.script += line.substr(2) + "\n";
                in_here_document = line.find("<<'EOF'") != std::string::npos;
            } else if (in_here_document) {
                r.script += line + "\n";
                // The closing EOF line still belongs to the script; only the lines after it count
                // as output.
                in_here_document = line != "EOF";
            } else {
                r.output += line + "\n";
            }
        }
    }
    return r;
}

TEST(Examples, HereDocumentRecipesEndWithStatusZero) {
    struct Case {
        const char* where;
        Recipe recipe;
    };
    Recipe readme = readme_recipe("The same answers can come from a file or a here-document");
    readme.output = "0\n";
    const Case cases[] = {
        {"README", readme},
        {"manual", manual_recipe("The same answers from a here-document")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Also stops the test before the shell runs when an intro was not found, since the script
        // is then empty.
        ASSERT_NE(c.recipe.script.find("kill -15 $!"), std::string::npos) << c.recipe.script;
        EXPECT_EQ(c.recipe.output, "0\n");
        TempDir dir;
        // Kept apart from the run directory, whose contents are compared name for name at the end.
        TempDir tools;
        examplesession::copy_inputs(dir.path());
        // The README runs "$OLDPWD/build/parvolite", the manual "parvolite"
        // from PATH: both lead to the program under test.
        std::filesystem::create_directory(tools / "build");
        std::filesystem::create_symlink(testsupport::program_path(), tools / "build" / "parvolite");
        testsupport::write_file(dir / "recipe.sh", c.recipe.script);
        // The assignments follow cd, which sets OLDPWD itself. "$PATH" stands outside the single
        // quotes so that the shell expands it and the recipe still finds the system's commands.
        const std::string command = "cd '" + dir.path().string() + "' && OLDPWD='" + tools.path().string() +
                                    "' PATH='" + (tools / "build").string() + ":'\"$PATH\" sh recipe.sh >out 2>err";
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(testsupport::read_file(dir / "out"), c.recipe.output);
        EXPECT_EQ(testsupport::read_file(dir / "err"), examplesession::end_notes);
        // The shell's redirections and the recipe leave these four beside the generated files; any
        // further name fails the comparison.
        examplesession::expect_generated_files(dir.path(), {"recipe.sh", "run.log", "out", "err"});
    }
}

}  // namespace
