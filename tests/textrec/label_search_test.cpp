// The label search of LineFile, checked against reading the lines one by one
// into a field of 200 columns and looking for the label there.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "textrec/line_file.hpp"
#include "textrec_helpers.hpp"

namespace {

using textrec::LineFile;
using textrec_test::LineModel;
using textrec_test::Opened;
using textrec_test::read_into;
using textrec_test::Source;
using textrec_test::stored;

constexpr std::size_t big = LineFile::file_buffer_size;
constexpr std::size_t columns = 200;

// Searches until nothing is found, checking after every search what the next
// read gives and, now and then, what stepback gives.
void search_against_model(Source source, const std::string& bytes, const std::string& label, std::mt19937& rng) {
    Opened in(bytes, source);
    LineModel model(bytes);
    for (int search = 0; search < 64; ++search) {
        SCOPED_TRACE("search " + std::to_string(search));
        const bool want = model.find(label, columns);
        ASSERT_EQ(in.file().find_line_containing(label, columns), want);
        if (rng() % 3 == 0) {
            model.stepback();
            in.file().stepback();
        }
        const auto next = model.read();
        ASSERT_EQ(read_into(in.file(), columns), next ? std::optional(stored(*next, columns)) : std::nullopt);
        if (rng() % 2 == 0) {
            model.stepback();
            in.file().stepback();
            const auto again = model.read();
            ASSERT_EQ(read_into(in.file(), columns), again ? std::optional(stored(*again, columns)) : std::nullopt);
        }
        if (model.at_end()) {
            // At the true end a further search fails again and leaves the last line.
            ASSERT_FALSE(in.file().find_line_containing(label, columns));
            model.stepback();
            in.file().stepback();
            const auto last = model.read();
            ASSERT_EQ(read_into(in.file(), columns), last ? std::optional(stored(*last, columns)) : std::nullopt);
            return;
        }
    }
}

std::string at_column(const std::string& label, std::size_t column, const std::string& after = "") {
    return std::string(column - 1, ' ') + label + after;
}

std::vector<std::string> bodies_for(const std::string& label) {
    const std::size_t fits = columns - label.size() + 1;  // last column where it fits
    std::string near_miss = label;
    near_miss.back() = near_miss.back() == 'x' ? 'y' : 'x';
    return {
        "",
        "filler text 1.0 2.0",
        "\x1A",
        "\x1A\r",
        "\r",
        near_miss,
        at_column(label, 1),
        at_column(label, 26, " more"),
        at_column(label, fits),
        at_column(label, fits + 1),  // straddles column 200
        at_column(label, 250),
        at_column(label.substr(0, label.size() - 1), fits + 1, label.substr(label.size() - 1)),
        std::string(300, 'z') + label,
        label + label,
        label.substr(0, 1) + label,
        label.substr(0, label.size() - 1),
        "x\x1A" + label,
    };
}

std::string random_file(std::mt19937& rng, const std::vector<std::string>& bodies, int max_lines) {
    const char* ends[] = {"\n", "\r\n", "\r\r\n"};
    std::string bytes;
    const int lines = static_cast<int>(rng() % static_cast<unsigned>(max_lines));
    for (int i = 0; i < lines; ++i) bytes += bodies[rng() % bodies.size()] + ends[rng() % 3];
    if (rng() % 2 == 0) bytes += bodies[rng() % bodies.size()];
    return bytes;
}

class LabelSearch : public testing::TestWithParam<Source> {};

INSTANTIATE_TEST_SUITE_P(Sources, LabelSearch, testing::Values(Source::memory, Source::file),
                         [](const auto& info) { return std::string(textrec_test::source_name(info.param)); });

TEST_P(LabelSearch, ShortLinesMatchLineByLineSearch) {
    std::mt19937 rng(4242);
    // Labels with a rare byte first, in the middle and last, and self-overlapping ones.
    const std::string labels[] = {"Z-Matrix orientation:", "NAtoms=", "aab", "ZZ:", "e=Z", "x Zx"};
    for (const std::string& label : labels) {
        const auto bodies = bodies_for(label);
        for (int round = 0; round < 300; ++round) {
            const std::string bytes = random_file(rng, bodies, 16);
            SCOPED_TRACE(label + " in " + testing::PrintToString(bytes));
            search_against_model(GetParam(), bytes, label, rng);
            if (HasFatalFailure()) return;
        }
    }
}

TEST_P(LabelSearch, LinesLongerThanTheBufferMatchLineByLineSearch) {
    std::mt19937 rng(99);
    const std::string label = "Z-Matrix orientation:";
    auto bodies = bodies_for(label);
    bodies.push_back(at_column(label, 5, std::string(big + 10, 'q')));
    bodies.push_back(at_column(label, columns - label.size() + 2, std::string(big, 'q')));
    bodies.push_back(std::string(big + 10, 'r') + label);
    bodies.push_back(std::string(big - 30, 's'));
    bodies.push_back(std::string(2 * big + 1, 't'));
    for (int round = 0; round < 25; ++round) {
        const std::string bytes = random_file(rng, bodies, 10);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(bytes.size()) + " bytes");
        search_against_model(GetParam(), bytes, label, rng);
        if (HasFatalFailure()) return;
    }
}

TEST_P(LabelSearch, LabelAcrossTheBufferBoundary) {
    // The first line ends so that the label of the second line is cut by the
    // end of the first buffer at every place; the file may end just after it.
    std::mt19937 rng(5);
    const std::string label = "Z-Matrix orientation:";
    for (std::size_t cut = 0; cut <= label.size() + 1; ++cut) {
        for (int variant = 0; variant < 4; ++variant) {
            std::string bytes = std::string(big - cut - 1 - 3, 'p') + "\n   " + label;
            if (variant == 1) bytes += "\r\n";
            if (variant == 2) bytes += "\nnext\n";
            if (variant == 3) bytes = std::string(big - cut - 1, 'p') + "\n\x1A\r\n" + label + "\n";
            SCOPED_TRACE("cut " + std::to_string(cut) + " variant " + std::to_string(variant));
            search_against_model(GetParam(), bytes, label, rng);
            if (HasFatalFailure()) return;
        }
    }
}

TEST_P(LabelSearch, FoundLineIsTheNextReadAndStepbackTarget) {
    const std::string bytes = "head\n NAtoms=    12 NActive=    12\nafter\n";
    Opened in(bytes, GetParam());
    ASSERT_TRUE(in.file().find_line_containing("NAtoms=", columns));
    EXPECT_EQ(read_into(in.file(), 79), stored(" NAtoms=    12 NActive=    12", 79));
    EXPECT_FALSE(in.file().find_line_containing("NAtoms=", columns));
    in.file().stepback();
    EXPECT_EQ(read_into(in.file(), 79), stored("after", 79));
    in.file().tostart();
    ASSERT_TRUE(in.file().find_line_containing("NAtoms=", columns));
    in.file().stepback();  // the found line counts as the last line taken
    EXPECT_EQ(read_into(in.file(), 79), stored(" NAtoms=    12 NActive=    12", 79));
}

}  // namespace
