#include <gtest/gtest.h>

#include "support/program_runner.hpp"

namespace {

using testsupport::TempDir;

TEST(Dialogue, EndOfInputAtFirstPromptIsDiagnostic24) {
    TempDir dir;
    const auto r = testsupport::run_program(dir.path(), "");
    EXPECT_EQ(r.status, 24);
    EXPECT_EQ(r.err, "parvolite: severe (24): end-of-file during read, unit -4, file stdin\n");
}

}  // namespace
