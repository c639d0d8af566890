// The manual page: groff accepts it without a single warning, it has the
// sections a reader looks for, its EXIT STATUS lists exactly the statuses
// the program can end with, and its text for the Windows download is plain
// ASCII.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_runner.hpp"
#include "textrec/failure.hpp"

namespace {

const std::filesystem::path manual = std::filesystem::path(PARVOLITE_SOURCE_DIR) / "doc" / "parvolite.1";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ManPage, GroffReportsNoWarnings) {
    testsupport::TempDir dir;
    const std::string command = "groff -man -ww -z '" + manual.string() + "' 2>'" + (dir / "err").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(testsupport::read_file(dir / "err"), "");
}

TEST(ManPage, HasTheSectionsInOrder) {
    std::vector<std::string> sections;
    for (const std::string& line : lines_of(testsupport::read_file(manual)))
        if (line.starts_with(".SH ")) sections.push_back(line.substr(4));
    const std::vector<std::string> wanted = {"NAME",        "SYNOPSIS", "DESCRIPTION", "FILES",
                                             "EXIT STATUS", "NOTES",    "EXAMPLES"};
    std::size_t next = 0;
    for (const std::string& s : sections)
        if (next < wanted.size() && s == wanted[next]) ++next;
    EXPECT_EQ(next, wanted.size()) << "sections found: " << testing::PrintToString(sections);
}

// The statuses the program can end with, and nothing else, are explained.
TEST(ManPage, ExitStatusListsEveryStatus) {
    const std::span<const int> statuses = textrec::every_exit_status();
    const std::set<int> program(statuses.begin(), statuses.end());

    std::set<int> documented;
    bool in_section = false;
    const std::vector<std::string> lines = lines_of(testsupport::read_file(manual));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with(".SH ")) in_section = lines[i] == ".SH EXIT STATUS";
        if (in_section && lines[i] == ".TP" && i + 1 < lines.size() && lines[i + 1].starts_with(".B "))
            documented.insert(std::stoi(lines[i + 1].substr(3)));
    }
    EXPECT_EQ(documented, program);
}

// The text the Windows download holds, rendered as the Windows build renders
// it: ASCII only (older Notepad shows UTF-8 hyphens as garbage), no terminal
// escapes or overstrikes, CR LF after every line; hyphens as "-" and the
// Angstrom sign spelt out.
TEST(ManPage, TextForWindowsIsPlainAsciiWithCrLf) {
    testsupport::TempDir dir;
    const std::filesystem::path text_file = dir / "parvolite-manual.txt";
    const std::string command = "'" PARVOLITE_CMAKE_COMMAND "' -DGROFF=groff '-DMANUAL=" + manual.string() +
                                "' '-DOUTPUT=" + text_file.string() +
                                "' -P '" PARVOLITE_SOURCE_DIR "/cmake/render-manual.cmake'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string text = testsupport::read_file(text_file);
    ASSERT_FALSE(text.empty());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool line_end =
            byte == '\r' ? i + 1 < text.size() && text[i + 1] == '\n' : byte == '\n' && i > 0 && text[i - 1] == '\r';
        ASSERT_TRUE(line_end || (byte >= 0x20 && byte < 0x7f)) << "byte " << int{byte} << " at offset " << i;
    }
    EXPECT_NE(text.find("Z-Matrix"), std::string::npos);
    EXPECT_NE(text.find("Angstrom"), std::string::npos);
}

}  // namespace
