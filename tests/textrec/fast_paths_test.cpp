// The word-at-a-time reading of atom rows where its words meet the end of the
// read buffer, and the rows it hands on to the general reader.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/program_runner.hpp"
#include "textrec/freeread.hpp"
#include "textrec/line_file.hpp"

namespace {

using testsupport::TempDir;
using testsupport::write_file;
using textrec::LineFile;

struct Row {
    std::int32_t centre = 0, atomic = 0, type = 0;
    double x = 0, y = 0, z = 0;
};

Row read_row(LineFile& file) {
    Row r;
    textrec::freeread(file, {textrec::into(r.centre), textrec::into(r.atomic), textrec::into(r.type),
                             textrec::into(r.x), textrec::into(r.y), textrec::into(r.z)});
    return r;
}

// Rows whose values the word reading takes, and rows it must leave to the
// byte-by-byte or general reading (16 and more significant digits, eight
// digits on one side of the point, exponents, a plus sign).
const char* const rows[] = {
    "      1          6           0        0.000000    0.000000    0.000000",
    "      2          8           0       -1.514406   -0.149062    2.857622",
    "  12345678  -1234567  +7  1234567.1234567  -0.12345678  12345678.5",
    "      3          1           0        1.2345678901234567   0.00000000500000001   -0.0",
    "      4         17           0        1.5D+02    -2.5e-3    .75",
    "5 53 0 -.5 5. +0.25",
};

// The value each text stands for, from the C library.
Row expected(const std::string& text) {
    std::string words[6];
    std::size_t k = 0;
    for (std::size_t i = 0; i < text.size() && k < 6;) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t end = text.find(' ', i);
        words[k] = text.substr(i, end - i);
        for (char& c : words[k])
            if (c == 'D') c = 'e';
        ++k;
        i = end == std::string::npos ? text.size() : end;
    }
    const auto integer = [](const std::string& w) {
        return static_cast<std::int32_t>(std::strtol(w.c_str(), nullptr, 10));
    };
    const auto real = [](const std::string& w) { return std::strtod(w.c_str(), nullptr); };
    return {integer(words[0]), integer(words[1]), integer(words[2]), real(words[3]), real(words[4]), real(words[5])};
}

TEST(AtomRowFastPath, RowsAcrossTheReadBufferEndOnEveryByte) {
    const TempDir dir;
    const std::string path = (dir.path() / "scan.out").string();
    for (const char* row : rows) {
        const std::string text = row;
        const Row want = expected(text);
        // The row starts from 90 bytes before the end of the first read block
        // to just after it, so every word of it meets that end in turn.
        for (std::size_t before = 0; before <= 90; ++before) {
            const std::size_t filler = LineFile::file_buffer_size - before - 1;
            const std::string crlf = before % 3 == 0 ? "\r\n" : "\n";
            write_file(path, std::string(filler, 'x') + "\n" + text + crlf + text + crlf);
            SCOPED_TRACE(text + " at " + std::to_string(before) + " bytes before the block end");
            LineFile file = LineFile::openold(path, 10);
            textrec::freeread(file, {});
            for (int i = 0; i < 2; ++i) {
                const Row got = read_row(file);
                EXPECT_EQ(got.centre, want.centre);
                EXPECT_EQ(got.atomic, want.atomic);
                EXPECT_EQ(got.type, want.type);
                EXPECT_EQ(got.x, want.x);
                EXPECT_EQ(got.y, want.y);
                EXPECT_EQ(got.z, want.z);
            }
        }
    }
}

TEST(AtomRowFastPath, RowAtTheVeryEndOfMemory) {
    // No byte past the line feed: the word reading must not look beyond it.
    for (const char* row : rows) {
        const std::string text = std::string(row) + "\n";
        SCOPED_TRACE(text);
        LineFile file = LineFile::from_memory(text, 10, "memory");
        const Row got = read_row(file);
        const Row want = expected(row);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.z, want.z);
        EXPECT_EQ(got.centre, want.centre);
    }
}

TEST(AtomRowFastPath, NegativeZeroKeepsItsSign) {
    const std::string text = "      1          6           0       -0.000000   -0.0    0.000000\n";
    LineFile file = LineFile::from_memory(text, 10, "memory");
    const Row got = read_row(file);
    EXPECT_TRUE(std::signbit(got.x));
    EXPECT_TRUE(std::signbit(got.y));
    EXPECT_FALSE(std::signbit(got.z));
}

}  // namespace
