// The point files written behind: the work is done in the order handed
// over, its first failure stops it and comes before a later failure of the
// generation, and a stop for a signal removes the file then open.

#include "textrec/write_behind.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/program_runner.hpp"
#include "textrec/failure.hpp"
#include "textrec/line_file.hpp"

namespace {

using testsupport::read_file;
using testsupport::TempDir;
using textrec::LineFile;
using textrec::WriteBehind;

// Two points as the generation hands them over: a line, the file, its lines.
void two_points(WriteBehind& behind, const std::string& first, const std::string& second) {
    for (const std::string& path : {first, second}) {
        behind.line(" Generating " + path);
        behind.open(path, 20);
        behind.write("line 1\nline 2\n");
        behind.close();
    }
}

// A directory for the point files and a console written into memory.
class WriteBehindTest : public testing::Test {
protected:
    const TempDir dir;
    std::string console;
    LineFile out = LineFile::to_memory(&console, -1, "stdout");
    const std::string a = (dir / "a.gjf").string();
    const std::string b = (dir / "b.gjf").string();
};

TEST_F(WriteBehindTest, DoesTheWorkInOrder) {
    {
        WriteBehind behind(out);
        two_points(behind, a, b);
        // Larger than a batch and than the queue: handed over in parts.
        behind.open((dir / "big.gjf").string(), 20);
        const std::string block(100000, 'x');
        for (int i = 0; i < 30; ++i) behind.write(block + "\n");
        behind.close();
        EXPECT_TRUE(behind.finish());
    }
    out.flush();
    EXPECT_EQ(console, " Generating " + a + "\n Generating " + b + "\n");
    EXPECT_EQ(read_file(a), "line 1\nline 2\n");
    EXPECT_EQ(read_file(b), "line 1\nline 2\n");
    EXPECT_EQ(std::filesystem::file_size(dir / "big.gjf"), 30u * 100001u);
}

TEST_F(WriteBehindTest, FirstFailureStopsTheWorkAndComesFirst) {
    const std::string missing = (dir / "no" / "such" / "dir.gjf").string();
    const std::string after = (dir / "after.gjf").string();
    WriteBehind behind(out);
    behind.line("first");
    behind.open(missing, 20);
    behind.write("never\n");
    behind.close();
    try {
        // What the generation hands over after the failure is not done; the
        // failure comes out at a later call or at the end.
        two_points(behind, after, after);
        behind.finish_after(std::make_exception_ptr(std::runtime_error("the generation's own")));
        ADD_FAILURE() << "no failure";
    } catch (const textrec::IoFailure& failure) {
        EXPECT_EQ(failure.unit(), 20);
        EXPECT_EQ(failure.file(), missing);
    }
    out.flush();
    EXPECT_EQ(console, "first\n");
    EXPECT_FALSE(std::filesystem::exists(after));
}

TEST_F(WriteBehindTest, GenerationsOwnFailureComesAfterTheWork) {
    WriteBehind behind(out);
    two_points(behind, a, b);
    EXPECT_THROW(behind.finish_after(std::make_exception_ptr(std::runtime_error("own"))), std::runtime_error);
    EXPECT_EQ(read_file(b), "line 1\nline 2\n");
}

TEST_F(WriteBehindTest, StopForASignalRemovesTheOpenFileAndDropsTheRest) {
    WriteBehind behind(out);
    behind.line("a");
    behind.open(a, 20);
    behind.write("line 1\n");
    behind.close();
    behind.line("b");
    behind.open(b, 20);
    behind.write("line 1\n");
    // How far the thread got is its own affair; what it did is whole: a file
    // whose line was printed is complete unless it is the one removed, and
    // a file whose line was not printed was never made.
    const std::optional<std::string> removed = behind.stop_for_interrupt();
    behind.write("dropped\n");
    behind.close();
    out.flush();
    const bool a_begun = console.starts_with("a\n");
    const bool b_begun = console == "a\nb\n";
    EXPECT_TRUE(console.empty() || a_begun) << console;
    EXPECT_EQ(std::filesystem::exists(a), a_begun);
    if (a_begun) {
        EXPECT_EQ(read_file(a), "line 1\n");
    }
    EXPECT_FALSE(std::filesystem::exists(b));
    EXPECT_EQ(removed.has_value(), b_begun);
    if (removed) {
        EXPECT_EQ(*removed, b);
    }
}

}  // namespace
