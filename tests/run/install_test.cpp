// `cmake --install` into a fresh prefix: the program lands in bin/, the
// manual page in share/man/man1/, and the installed program does the
// README's example session exactly like the built one.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "run/example_session.hpp"
#include "support/program_runner.hpp"

namespace {

using testsupport::TempDir;

TEST(Install, InstalledProgramRunsTheExample) {
    TempDir prefix;
    const std::string command = "'" PARVOLITE_CMAKE_COMMAND "' --install '" PARVOLITE_BINARY_DIR "' --prefix '" +
                                prefix.path().string() + "' >'" + (prefix / "install.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::read_file(prefix / "install.log");

    const std::filesystem::path program = prefix / "bin" / "parvolite";
    struct stat st {};
    ASSERT_EQ(::stat(program.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR) != 0);
    EXPECT_EQ(testsupport::read_file(prefix / "share" / "man" / "man1" / "parvolite.1"),
              testsupport::read_file(examplesession::source_dir / "doc" / "parvolite.1"));

    TempDir dir;
    examplesession::copy_inputs(dir.path());
    examplesession::replay(program, dir.path());
}

}  // namespace
