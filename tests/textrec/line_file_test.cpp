// Line rules of LineFile reading, from memory and from real files.

#include "textrec/line_file.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "textrec/fixed_text.hpp"
#include "textrec/freeread.hpp"
#include "textrec_helpers.hpp"

namespace {

using namespace std::string_literals;
using textrec::FixedText;
using textrec::LineFile;
using textrec_test::LineModel;
using textrec_test::Opened;
using textrec_test::read_into;
using textrec_test::Source;
using textrec_test::stored;

// Holds LineFile to its line rules, with every test run once from memory and once from a real
// file. Fixed byte fixtures come first, then random operation sequences in which run_against_model
// applies each operation to a LineFile and to a LineModel, so that a wrong position shows at a
// later read. Opened supplies the file under test, read_into makes one read into an optional, and
// stored gives the text as a field of that width holds it. The last two tests build their lines
// around file_buffer_size, where a line or its ending is split between two buffers.
constexpr std::size_t big = LineFile::file_buffer_size;
// Stands for a 0x1A line as well as for the true end of the file; only the reads that follow tell
// the two apart.
const std::optional<std::string> eof = std::nullopt;

class LineRules : public testing::TestWithParam<Source> {};

// The generator's results become part of the test names, so GoogleTest needs them unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sources, LineRules, testing::Values(Source::memory, Source::file),
                         [](const auto& info) { return std::string(textrec_test::source_name(info.param)); });

TEST_P(LineRules, ByteFixturesReadAsTheLineRulesSay) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::optional<std::string>> reads;  // into width 79; eof = end of file
    };
    // One CR before the LF, or at the end of an unterminated last line, belongs to the line end; a
    // CR before that one is text, so "a\r\r\n" reads as "a\r". What remains decides about 0x1A:
    // "\x1A\r\n" leaves the single byte and reads as end of file, yet the next read goes on with
    // the line after it, while "\x1A\r\r\n" leaves two bytes and is text. The s suffix on the NUL
    // case keeps the bytes after the NUL.
    const Case cases[] = {
        {"crlf", "a\r\nb\n", {"a", "b", eof, eof}},
        {"cr cr lf keeps one cr", "a\r\r\nb\n", {"a\r", "b", eof}},
        {"cr inside a line stays", "a\rb\n", {"a\rb", eof}},
        {"last line without lf", "a\nlast", {"a", "last", eof, eof}},
        {"cr at the end of a last line without lf", "a\nlast\r", {"a", "last", eof}},
        {"two crs at the end of a last line", "last\r\r", {"last\r", eof}},
        {"lone cr is an empty last line", "\r", {"", eof}},
        {"empty lines", "\n\r\n\n", {"", "", "", eof}},
        {"empty file", "", {eof, eof}},
        {"0x1a line is used up", "a\n\x1A\nb\n", {"a", eof, "b", eof}},
        {"0x1a crlf line", "a\n\x1A\r\nb\n", {"a", eof, "b", eof}},
        {"0x1a last line without lf", "a\n\x1A", {"a", eof, eof}},
        {"0x1a cr last line without lf", "a\n\x1A\r", {"a", eof, eof}},
        {"0x1a as first line", "\x1A\nb", {eof, "b", eof}},
        {"0x1a cr cr lf is a line", "\x1A\r\r\nb\n", {"\x1A\r", "b", eof}},
        {"two 0x1a bytes are a line", "\x1A\x1A\n", {"\x1A\x1A", eof}},
        {"0x1a after a blank is a line", " \x1A\n", {" \x1A", eof}},
        {"tab and nul are text", "a\tb\0c\n"s, {"a\tb\0c"s, eof}},
        {"85 characters into width 79", std::string(85, 'x') + "\nnext\n", {std::string(79, 'x'), "next", eof}},
        {"79 characters exactly", std::string(79, 'y') + "\r\n", {std::string(79, 'y'), eof}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened in(c.bytes, GetParam());
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            SCOPED_TRACE("read " + std::to_string(i + 1));
            // A read takes the whole line even when the field is shorter: of 85 characters the
            // last 6 are dropped, and the next read returns "next".
            const auto got = read_into(in.file(), 79);
            if (c.reads[i]) {
                // Must be fatal, since the next line dereferences the optional.
                ASSERT_TRUE(got.has_value());
                EXPECT_EQ(*got, stored(*c.reads[i], 79));
            } else {
                EXPECT_EQ(got, eof);
            }
        }
    }
}

TEST_P(LineRules, StatusFormAtTheEndLeavesTheFieldAsItWas) {
    Opened in("only\n", GetParam());
    FixedText<79> field;
    EXPECT_EQ(textrec::readline_status(in.file(), field), textrec::read_ok);
    EXPECT_EQ(field.view(), stored("only", 79));
    // A known value tells a field left alone from one that was blanked or refilled.
    field.assign("kept");
    // The second pass checks that the end is lasting: another read reports it again and still
    // leaves the field alone.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(textrec::readline_status(in.file(), field), textrec::read_end);
        EXPECT_EQ(field.view(), stored("kept", 79));
    }
}

TEST_P(LineRules, PlainFormAtTheEndIsDiagnostic24) {
    // The 17 is the unit number that the failure must report back.
    Opened in("a\n\x1A\nb", GetParam(), 17);
    FixedText<79> field;
    textrec::readline(in.file(), field);
    // In the first pass the 0x1A line fails and the field still holds "a"; the readline at the
    // bottom then fetches "b". In the second pass the true end fails and "b" must survive.
    for (const char* before : {"a", "b"}) {  // the 0x1A line, then the true end after b
        const auto failure = textrec_test::failure_of([&] { textrec::readline(in.file(), field); });
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->number(), 24);
        EXPECT_EQ(failure->unit(), 17);
        EXPECT_EQ(failure->file(), in.file().name());
        EXPECT_EQ(field.view(), stored(before, 79));
        if (before[0] == 'a') {
            textrec::readline(in.file(), field);
            EXPECT_EQ(field.view(), stored("b", 79));
        }
    }
    if (GetParam() == Source::file) {
        EXPECT_EQ(in.file().name(), in.path().string());
    }
}

TEST_P(LineRules, StepbackAndTostart) {
    Opened in("one\ntwo\n\x1A\r\nthree", GetParam());
    LineFile& f = in.file();
    f.stepback();  // before any read: nothing
    EXPECT_EQ(read_into(f, 79), stored("one", 79));
    f.stepback();
    EXPECT_EQ(read_into(f, 79), stored("one", 79));
    EXPECT_EQ(read_into(f, 79), stored("two", 79));
    EXPECT_EQ(read_into(f, 79), eof);  // the 0x1A line
    // A 0x1A line counts as a line taken although it read as end of file, so stepback returns to
    // it and not to "two".
    f.stepback();
    EXPECT_EQ(read_into(f, 79), eof);  // meets it again
    EXPECT_EQ(read_into(f, 79), stored("three", 79));
    EXPECT_EQ(read_into(f, 79), eof);
    EXPECT_EQ(read_into(f, 79), eof);
    // The two failed reads at the end took no line, so a single stepback is enough to reach
    // "three".
    f.stepback();  // after the true end: the last line
    EXPECT_EQ(read_into(f, 79), stored("three", 79));
    f.tostart();
    // tostart also forgets the last line taken; otherwise this stepback could move away from the
    // start.
    f.stepback();  // nothing taken since tostart
    EXPECT_EQ(read_into(f, 79), stored("one", 79));
    EXPECT_EQ(read_into(f, 79), stored("two", 79));
    f.tostart();
    EXPECT_EQ(read_into(f, 79), stored("one", 79));
}

TEST_P(LineRules, StepbackAfterAFreereadReturnsItsLastLine) {
    Opened in("1\n\n  2  3\nnext\n", GetParam());
    std::int32_t a = 0, b = 0;
    textrec::freeread(in.file(), {textrec::into(a), textrec::into(b)});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    in.file().stepback();
    EXPECT_EQ(read_into(in.file(), 79), stored("  2  3", 79));
    EXPECT_EQ(read_into(in.file(), 79), stored("next", 79));
}

// Random files and random read, stepback, tostart and free-format line drops,
// each checked against the line model.
void run_against_model(Source source, const std::string& bytes, std::mt19937& rng, int ops) {
    Opened in(bytes, source);
    LineModel model(bytes);
    // With the 85 and 250 character bodies these widths give fields that cut both, only the longer
    // one, or again both with 200 still holding the 85.
    const std::size_t widths[] = {2, 79, 200};
    for (int op = 0; op < ops; ++op) {
        // Of 11 equally likely kinds, 0 to 4 read, 5 and 6 step back, 7 goes to the start, 8 reads
        // one word and 9 and 10 drop a line.
        const int kind = static_cast<int>(rng() % 11);
        SCOPED_TRACE("op " + std::to_string(op) + " kind " + std::to_string(kind));
        if (kind < 5) {
            const std::size_t w = widths[rng() % 3];
            const auto want = model.read();
            const auto got = read_into(in.file(), w);
            // Fatal, because once model and file disagree the later comparisons mean nothing.
            ASSERT_EQ(got, want ? std::optional(stored(*want, w)) : std::nullopt);
        } else if (kind < 7) {
            model.stepback();
            in.file().stepback();
        } else if (kind == 7) {
            model.tostart();
            in.file().tostart();
        } else if (kind == 8) {
            // A word: the first value on the first line that holds one.
            std::optional<std::string> word;
            // The model returns no line for a 0x1A line as well as for the true end, so the search
            // stops at either and freeread is expected to fail there with 24. Blank lines passed
            // on the way are used up in the model too.
            for (auto line = model.read(); line; line = model.read()) {
                const std::size_t first = line->find_first_not_of(" \t\r");
                if (first == std::string::npos) continue;
                // A CR inside a value is part of it.
                word = line->substr(first, line->find_first_of(" \t", first) - first);
                break;
            }
            textrec::FixedText<79> field("kept");
            const auto failure =
                textrec_test::failure_of([&] { textrec::freeread(in.file(), {textrec::into(field)}); });
            if (word && word->size() > textrec::max_value_length) {
                // Too long a value ends the run; the file is not used again.
                ASSERT_TRUE(failure.has_value());
                ASSERT_EQ(failure->number(), 59);
                return;
            }
            ASSERT_EQ(failure.has_value(), !word.has_value());
            if (failure) {
                ASSERT_EQ(failure->number(), 24);
            } else {
                ASSERT_EQ(field.view(), stored(*word, 79));
            }
        } else {
            // freeread with no targets takes exactly one line, 24 at the end.
            const auto want = model.read();
            const auto failure = textrec_test::failure_of([&] { textrec::freeread(in.file(), {}); });
            // A 0x1A line counts as the end here too: the model gives no line, and freeread must
            // fail although it has no targets to fill.
            ASSERT_EQ(failure.has_value(), !want.has_value());
            if (failure) {
                ASSERT_EQ(failure->number(), 24);
            }
        }
    }
}

// Joins 0 to 11 lines with random endings, then in half the cases a last line without LF, so the
// result can be empty. Body and ending combine: "\x1A" with "\r\r\n" becomes the text "\x1A\r",
// while "\x1A\r" with "\n" becomes a line that reads as end of file.
std::string random_bytes(std::mt19937& rng, const std::vector<std::string>& bodies) {
    const char* ends[] = {"\n", "\r\n", "\r\r\n"};
    std::string bytes;
    const int lines = static_cast<int>(rng() % 12);
    for (int i = 0; i < lines; ++i) bytes += bodies[rng() % bodies.size()] + ends[rng() % 3];
    if (rng() % 2 == 0) bytes += bodies[rng() % bodies.size()];  // last line without LF
    return bytes;
}

TEST_P(LineRules, RandomFilesMatchTheLineModel) {
    // A fixed seed makes a failing round repeatable; the same generator then picks the operations,
    // so an added draw changes everything after it.
    std::mt19937 rng(20261222);
    const std::vector<std::string> bodies = {"",
                                             "a",
                                             "abc def",
                                             " ",
                                             "\t",
                                             "\x1A",
                                             "\x1A\r",
                                             "\r",
                                             "x\x1A",
                                             "\x1A\x1A",
                                             std::string(85, 'L'),
                                             std::string(250, 'M'),
                                             "NAtoms= 5"};
    for (int round = 0; round < 300; ++round) {
        const std::string bytes = random_bytes(rng, bodies);
        SCOPED_TRACE(testing::PrintToString(bytes));
        run_against_model(GetParam(), bytes, rng, 40);
        // A fatal assertion leaves only run_against_model, so without this check the remaining
        // rounds would still run.
        if (HasFatalFailure()) return;
    }
}

TEST_P(LineRules, LinesLongerThanTheBufferMatchTheLineModel) {
    std::mt19937 rng(7);
    std::string wide = std::string(big + 3, 'w');
    // When this line starts the file, the CR is the last byte of the first buffer-sized block and
    // a 'w' follows in the next. It must stay text, which cannot be known until that next byte is
    // seen.
    wide[big - 1] = '\r';
    // The lengths lie one below, at and one above the buffer size, and one body spans more than
    // two buffers and ends in a CR that may belong to the line end.
    const std::vector<std::string> bodies = {"short",
                                             "\x1A",
                                             std::string(big - 1, 'a'),
                                             std::string(big, 'b'),
                                             std::string(big + 1, 'c'),
                                             std::string(2 * big + 5, 'd') + "\r",
                                             wide};
    for (int round = 0; round < 12; ++round) {
        const std::string bytes = random_bytes(rng, bodies);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(bytes.size()) + " bytes");
        run_against_model(GetParam(), bytes, rng, 60);
        if (HasFatalFailure()) return;
    }
}

TEST_P(LineRules, LineEndsAcrossTheBufferBoundary) {
    // The first line puts the second line's bytes at every place around the
    // end of the first buffer.
    const std::string seconds[] = {"ab\r\n", "\x1A\r\n", "\x1A\n", "\r\r\n", "xy\r", "\x1A\r", "\x1A"};
    std::mt19937 rng(11);
    for (std::size_t k = 1; k <= 5; ++k) {
        for (const std::string& second : seconds) {
            // The first line takes big - k bytes with its LF, so k bytes of what follows lie
            // before the boundary. For "ab\r\n" and k = 3 the CR is the last byte before it and
            // the LF the first after. The optional tail turns an ending such as "xy\r" into a CR
            // inside a line.
            const std::string bytes = std::string(big - k - 1, 'p') + "\n" + second + (rng() % 2 ? "tail\n" : "");
            SCOPED_TRACE("k " + std::to_string(k) + " second " + testing::PrintToString(second));
            run_against_model(GetParam(), bytes, rng, 30);
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
