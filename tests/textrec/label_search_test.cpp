// The label search of LineReader, checked against the line model's: the
// lines read one by one, the label looked for in their first columns.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/reader_fixture.hpp"
#include "textrec/line_reader.hpp"

namespace {

using testsupport::LineModel;
using testsupport::OpenedReader;
using testsupport::read_into;
using testsupport::ReaderSetup;
using testsupport::stored;
using textrec::LineReader;

constexpr std::size_t big = LineReader::file_buffer_size;
// The columns the program searches.
constexpr std::size_t label_columns = 200;

// Searches until nothing is found, checking after every search what the next
// read gives and, now and then, what stepback gives; and after each search
// and read, whether it stopped at a 0x1A line.
// With `watched` texts, every search looks out for them as well (the fast
// search by their bytes at `anchor`), and meets the one the model meets.
void search_against_model(const ReaderSetup& setup, const std::string& bytes, const std::string& label,
                          std::mt19937& rng, std::size_t columns = label_columns,
                          const std::vector<std::string>& watched = {}, std::size_t anchor = 0) {
    OpenedReader in(setup, bytes);
    LineModel model(bytes);
    const std::vector<std::string_view> texts(watched.begin(), watched.end());
    for (int search = 0; search < 64; ++search) {
        SCOPED_TRACE("search " + std::to_string(search));
        if (watched.empty()) {
            const bool want = model.find(label, columns);
            ASSERT_EQ(in.reader().find_line_containing(label, columns), want);
        } else {
            int want_met = -1;
            const bool want = model.find(label, columns, watched, want_met);
            textrec::WatchedTexts seen{texts, anchor};
            ASSERT_EQ(in.reader().find_line_containing(label, columns, seen), want);
            ASSERT_EQ(seen.first_met, want_met);
        }
        ASSERT_EQ(in.reader().stopped_at_end_mark(), model.stopped_at_end_mark());
        if (rng() % 3 == 0) {
            model.stepback();
            in.reader().stepback();
        }
        const auto next = model.read();
        ASSERT_EQ(read_into(in.reader(), columns), next ? std::optional(stored(*next, columns)) : std::nullopt);
        ASSERT_EQ(in.reader().stopped_at_end_mark(), model.stopped_at_end_mark());
        if (rng() % 2 == 0) {
            model.stepback();
            in.reader().stepback();
            const auto again = model.read();
            ASSERT_EQ(read_into(in.reader(), columns), again ? std::optional(stored(*again, columns)) : std::nullopt);
        }
        if (model.at_end()) {
            // At the true end a further search fails again and leaves the last line.
            ASSERT_FALSE(in.reader().find_line_containing(label, columns));
            model.stepback();
            in.reader().stepback();
            const auto last = model.read();
            ASSERT_EQ(read_into(in.reader(), columns), last ? std::optional(stored(*last, columns)) : std::nullopt);
            return;
        }
    }
}

std::string at_column(const std::string& label, std::size_t column, const std::string& after = "") {
    return std::string(column - 1, ' ') + label + after;
}

std::vector<std::string> bodies_for(const std::string& label) {
    const std::size_t fits = label_columns - label.size() + 1;  // last column where it fits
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

class LabelSearch : public testing::TestWithParam<ReaderSetup> {};

INSTANTIATE_TEST_SUITE_P(Setups, LabelSearch, testing::ValuesIn(testsupport::reader_setups),
                         [](const auto& info) { return testsupport::setup_name(info.param); });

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
    bodies.push_back(at_column(label, label_columns - label.size() + 2, std::string(big, 'q')));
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
    // A 0x1A byte near the boundary, in a line of its own or not, before or
    // after the label, moves where the search changes hands.
    std::mt19937 rng(5);
    const std::string label = "Z-Matrix orientation:";
    for (std::size_t cut = 0; cut <= label.size() + 1; ++cut) {
        for (int variant = 0; variant < 8; ++variant) {
            std::string bytes = std::string(big - cut - 1 - 3, 'p') + "\n   " + label;
            if (variant == 1) bytes += "\r\n";
            if (variant == 2) bytes += "\nnext\n";
            if (variant == 3) bytes = std::string(big - cut - 1, 'p') + "\n\x1A\r\n" + label + "\n";
            if (variant == 4) bytes = std::string(big - cut - 2 - 3, 'p') + "\x1A\n   " + label + "\n";
            if (variant == 5) bytes += "\x1A\n\x1A\n" + label + "\n";
            if (variant == 6) bytes = std::string(big - cut - 1, 'p') + "\n\x1A" + label + "\n\x1A\n" + label;
            if (variant == 7) bytes = label + "\n" + std::string(big - cut - 2, 'p') + "\n\x1A\n" + label + "\n";
            SCOPED_TRACE("cut " + std::to_string(cut) + " variant " + std::to_string(variant));
            search_against_model(GetParam(), bytes, label, rng);
            if (HasFatalFailure()) return;
        }
    }
}

// The label with two watched texts that share their first byte and a third
// that shares the label's.
const std::string table_label = "Z-Matrix orientation:";
const std::vector<std::string> watched_texts = {"Optimization completed", "Optimization stopped.", "Z-M!"};

// Lines for files where the label search looks out for the watched texts.
std::vector<std::string> watched_bodies() {
    auto bodies = bodies_for(table_label);
    for (const std::string& text : watched_texts) {
        const std::size_t fits = label_columns - text.size() + 1;
        bodies.push_back(at_column(text, 2, " on the basis of negligible forces."));
        bodies.push_back(at_column(text, fits));
        bodies.push_back(at_column(text, fits + 1));  // straddles column 200
        bodies.push_back(text.substr(0, text.size() - 1));
        bodies.push_back(text + " " + table_label);  // in the found line: not passed over
        bodies.push_back("x\x1A " + text);
    }
    bodies.push_back(watched_texts[1] + " " + watched_texts[0]);  // the leftmost counts
    bodies.push_back(at_column(table_label, label_columns - table_label.size() + 2, " " + watched_texts[2]));
    bodies.push_back("Optimization Optimization stopped.");
    return bodies;
}

TEST_P(LabelSearch, WatchedTextsMatchLineByLineSearch) {
    std::mt19937 rng(31);
    const auto bodies = watched_bodies();
    for (int round = 0; round < 400; ++round) {
        const std::string bytes = random_file(rng, bodies, 14);
        const std::size_t anchor = round % 4;
        SCOPED_TRACE("anchor " + std::to_string(anchor) + ": " + testing::PrintToString(bytes));
        search_against_model(GetParam(), bytes, table_label, rng, label_columns, watched_texts, anchor);
        if (HasFatalFailure()) return;
    }
}

TEST_P(LabelSearch, WatchedTextAcrossTheBufferBoundary) {
    // The watched line is cut by the end of the first buffer at every place,
    // with the label's line after it, or a 0x1A line between them.
    std::mt19937 rng(8);
    const std::string& text = watched_texts[0];
    for (std::size_t cut = 0; cut <= text.size() + 2; ++cut) {
        for (int variant = 0; variant < 8; ++variant) {
            // The text begins `cut` bytes before the buffer's end.
            std::string bytes = table_label + "\n" + std::string(big - table_label.size() - 1 - cut - 2, 'p') + "\n " +
                                text + (variant % 4 == 3 ? "" : ".");
            if (variant % 4 == 0) bytes += "\n" + table_label + "\n";
            if (variant % 4 == 1) bytes += "\r\n\x1A\n" + table_label + "\n";
            if (variant % 4 == 2) bytes += " " + table_label + "\n";
            SCOPED_TRACE("cut " + std::to_string(cut) + " variant " + std::to_string(variant));
            // Found by its first byte and by one inside it.
            search_against_model(GetParam(), bytes, table_label, rng, label_columns, watched_texts,
                                 variant < 4 ? 0 : 3);
            if (HasFatalFailure()) return;
        }
    }
}

TEST_P(LabelSearch, FoundLineIsTheNextReadAndStepbackTarget) {
    const std::string bytes = "head\n NAtoms=    12 NActive=    12\nafter\n";
    OpenedReader in(GetParam(), bytes);
    ASSERT_TRUE(in.reader().find_line_containing("NAtoms=", label_columns));
    EXPECT_EQ(read_into(in.reader(), 79), stored(" NAtoms=    12 NActive=    12", 79));
    EXPECT_FALSE(in.reader().find_line_containing("NAtoms=", label_columns));
    in.reader().stepback();
    EXPECT_EQ(read_into(in.reader(), 79), stored("after", 79));
    in.reader().tostart();
    ASSERT_TRUE(in.reader().find_line_containing("NAtoms=", label_columns));
    in.reader().stepback();  // the found line counts as the last line taken
    EXPECT_EQ(read_into(in.reader(), 79), stored(" NAtoms=    12 NActive=    12", 79));
}

// The search looks for the label's first byte, the watched byte and 0x1A 64
// bytes at a time: each of them at every place of two such steps, after a
// line of every length, and lines of near misses ('Z' and 0x1A differ by a
// bit, as do 'Z' and 'z').
TEST(LabelSearchTable, BytesAtEveryPlaceOfTheSearchStepsMatchTheModel) {
    std::mt19937 rng(64);
    const std::string& text = watched_texts[0];
    const std::string pieces[] = {table_label, "\x1A", " " + text, "Z-Matrix", "\x1B\x5B\x3A z"};
    for (std::size_t before = 0; before < 130; ++before) {
        for (const std::string& piece : pieces) {
            for (const std::string& after : {table_label, "\x1A\n" + table_label, text + "\n" + table_label}) {
                const std::string bytes = std::string(before, 'q') + "\n" + piece + "\n" + after + "\n";
                SCOPED_TRACE(testing::PrintToString(bytes));
                search_against_model({testsupport::Source::memory}, bytes, table_label, rng, label_columns,
                                     watched_texts, 6);
                if (HasFatalFailure()) return;
                search_against_model({testsupport::Source::memory}, bytes, table_label, rng);
                if (HasFatalFailure()) return;
            }
        }
    }
}

// Inputs where a search most easily goes wrong, each searched again and
// again with every buffer size up to past the label's length and a few
// column limits; what every search finds, and where it leaves the file, is
// what the model's search gives.
TEST(LabelSearchTable, TrickyInputsMatchTheModel) {
    const std::string label = "Z-M";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"0x1a line before the label", "a\n\x1A\nZ-M\nZ-M\n"},
        {"0x1a cr line before the label", "a\n\x1A\r\nZ-M\n\x1A\r\nZ-M"},
        {"0x1a cr cr is a line of text", "\x1A\r\r\nZ-M\n"},
        {"0x1a at the start of a longer line", "\x1AZ-M\nx\x1A\nZ-M\n"},
        {"0x1a inside lines before the label", "a\x1A\n\x1A\x1A\n\x1A \nZ-M\n\x1A\n"},
        {"0x1a after the label in its line", "Z-M\x1A\nZ-M\x1A\r\n\x1A\nZ-M\n"},
        {"0x1a line right after the found line", "x\nZ-M\n\x1A\nZ-M\n\x1A\r"},
        {"0x1a byte past the columns", "......\x1AZ-M\n\x1A\rZ-M\n"},
        {"0x1a last line without lf", "Z-M\n\x1A"},
        {"0x1a cr last line without lf", "Z-M\n\x1A\r"},
        {"label just inside and just past the columns", "   Z-M\n    Z-M\n.....Z-M\n"},
        {"label past the columns, then within", "......Z-M Z-M\nZ-MZ-M\n"},
        {"label split by a line end", "Z-\nM\nZ\r\n-M\nZ-M\r\n"},
        {"label in a long line, after a long line", std::string(40, 'q') + "\n" + std::string(30, 'r') + "Z-M\nZ-M"},
        {"partial labels before the label", "ZZ-Z-Z-MM\nZ-Z-M\n"},
        {"file ending without lf", "x\nZ-M"},
        {"file ending in a cr", "x\nZ-M\r"},
        {"file ending in a partial label", "Z-M\nZ-"},
        {"empty lines and crs", "\n\r\n\r\r\nZ-M\r\r\n\n"},
        {"no label at all", "a\nb\r\nc"},
        {"empty file", ""},
    };
    std::mt19937 rng(17);
    for (const Case& c : cases) {
        for (const std::size_t columns : {std::size_t{3}, std::size_t{6}, std::size_t{200}}) {
            for (std::size_t buffer = 2; buffer <= 12; ++buffer) {
                SCOPED_TRACE(std::string(c.name) + ", columns " + std::to_string(columns) + ", buffer " +
                             std::to_string(buffer));
                search_against_model({testsupport::Source::memory, buffer}, c.bytes, label, rng, columns);
                if (HasFatalFailure()) return;
            }
            search_against_model({testsupport::Source::memory}, c.bytes, label, rng, columns);
            if (HasFatalFailure()) return;
        }
    }
}

// Watched texts where they are most easily miscounted, searched with every
// buffer size up to past their length and a few column limits.
TEST(LabelSearchTable, WatchedTextsInTrickyPlacesMatchTheModel) {
    const std::string label = "Z-M";
    const std::vector<std::string> watched = {"Op c", "Op s.", "Z-"};
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"before the first label", "Op c\nZ-M\nx\nZ-M\n"},
        {"the first of two counts", "Z-M\nOp s.\nOp c\nZ-M\nOp c\n"},
        {"leftmost in its line", "Z-M\n Op s. Op c\nZ-M\n"},
        {"in the found line, before the label", "Z-M\nOp c Z-M\nOp s.\nZ-M\n"},
        {"one sharing the label's first byte", "Z-M\nZ-x\nZ-M\n"},
        {"just inside and just past the columns", "Z-M\n   Op c\n  Op s.\nZ-M\n Op c\n"},
        {"past the columns, then within", "Z-M\n......Op c\nOp s.\nZ-M\n"},
        {"after a 0x1a line", "Z-M\n\x1A\nOp c\nZ-M\n"},
        {"before a 0x1a line", "Z-M\nOp s.\n\x1A\r\nZ-M\nOp c\n"},
        {"beside a 0x1a byte", "Z-M\nx\x1AOp c\nZ-M\n"},
        {"at the end without lf", "Z-M\nOp c"},
        {"cut at the end", "Z-M\nOp "},
        {"split by a line end", "Z-M\nOp\n c\nZ-M\n"},
        {"partial texts before it", "Z-M\nOpOp Op s.\nZ-M\n"},
    };
    std::mt19937 rng(23);
    for (const Case& c : cases) {
        for (const std::size_t columns : {std::size_t{4}, std::size_t{6}, std::size_t{200}}) {
            for (std::size_t buffer = 2; buffer <= 12; ++buffer) {
                SCOPED_TRACE(std::string(c.name) + ", columns " + std::to_string(columns) + ", buffer " +
                             std::to_string(buffer));
                for (const std::size_t anchor : {0, 1}) {
                    search_against_model({testsupport::Source::memory, buffer}, c.bytes, label, rng, columns, watched,
                                         anchor);
                    if (HasFatalFailure()) return;
                }
            }
            search_against_model({testsupport::Source::memory}, c.bytes, label, rng, columns, watched, 1);
            if (HasFatalFailure()) return;
        }
    }
}

// Random files of short lines from the tricky pieces, at random buffer sizes.
TEST(LabelSearchTable, RandomFilesAtRandomBufferSizesMatchTheModel) {
    std::mt19937 rng(2026);
    const std::string label = "NAtoms=";
    auto bodies = bodies_for(label);
    for (std::string& body : bodies)
        if (body.size() > 40) body.resize(40);
    bodies.push_back("\x1A" + label);
    bodies.push_back(label + "\r");
    for (int round = 0; round < 2000; ++round) {
        const std::string bytes = random_file(rng, bodies, 12);
        const std::size_t buffer = 2 + rng() % 60;
        const std::size_t columns = label.size() + rng() % 40;
        SCOPED_TRACE("buffer " + std::to_string(buffer) + ", columns " + std::to_string(columns) + ": " +
                     testing::PrintToString(bytes));
        search_against_model({testsupport::Source::memory, buffer}, bytes, label, rng, columns);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
