// Line rules of LineReader reading, from memory (with buffers of several
// sizes, so that lines come cut) and from real files.

#include "textrec/line_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/reader_fixture.hpp"
#include "textrec/fixed_text.hpp"
#include "textrec/freeread.hpp"

namespace {

using namespace std::string_literals;
using testsupport::LineModel;
using testsupport::OpenedReader;
using testsupport::read_into;
using testsupport::ReaderSetup;
using testsupport::stored;
using textrec::FixedText;
using textrec::LineReader;

constexpr std::size_t big = LineReader::file_buffer_size;
const std::optional<std::string> eof = std::nullopt;

class LineRules : public testing::TestWithParam<ReaderSetup> {};

INSTANTIATE_TEST_SUITE_P(Setups, LineRules, testing::ValuesIn(testsupport::reader_setups),
                         [](const auto& info) { return testsupport::setup_name(info.param); });

TEST_P(LineRules, ByteFixturesReadAsTheLineRulesSay) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::optional<std::string>> reads;  // into width 79; eof = end of file
    };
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
        OpenedReader in(GetParam(), c.bytes);
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            SCOPED_TRACE("read " + std::to_string(i + 1));
            const auto got = read_into(in.reader(), 79);
            if (c.reads[i]) {
                ASSERT_TRUE(got.has_value());
                EXPECT_EQ(*got, stored(*c.reads[i], 79));
            } else {
                EXPECT_EQ(got, eof);
            }
        }
    }
}

TEST_P(LineRules, StatusFormAtTheEndLeavesTheFieldAsItWas) {
    OpenedReader in(GetParam(), "only\n");
    FixedText<79> field;
    EXPECT_EQ(textrec::readline_status(in.reader(), field), textrec::read_ok);
    EXPECT_EQ(field.view(), stored("only", 79));
    field.assign("kept");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(textrec::readline_status(in.reader(), field), textrec::read_end);
        EXPECT_EQ(field.view(), stored("kept", 79));
    }
}

TEST_P(LineRules, PlainFormAtTheEndIsDiagnostic24) {
    OpenedReader in(GetParam(), "a\n\x1A\nb", 17);
    FixedText<79> field;
    textrec::readline(in.reader(), field);
    for (const char* before : {"a", "b"}) {  // the 0x1A line, then the true end after b
        const auto failure = testsupport::failure_of([&] { textrec::readline(in.reader(), field); });
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->number(), 24);
        EXPECT_EQ(failure->unit(), 17);
        EXPECT_EQ(failure->file(), in.reader().name());
        EXPECT_EQ(field.view(), stored(before, 79));
        if (before[0] == 'a') {
            textrec::readline(in.reader(), field);
            EXPECT_EQ(field.view(), stored("b", 79));
        }
    }
    if (GetParam().source == testsupport::Source::file) {
        EXPECT_EQ(in.reader().name(), in.path().string());
    }
}

TEST_P(LineRules, StepbackAndTostart) {
    OpenedReader in(GetParam(), "one\ntwo\n\x1A\r\nthree");
    LineReader& f = in.reader();
    f.stepback();  // before any read: nothing
    EXPECT_EQ(read_into(f, 79), stored("one", 79));
    f.stepback();
    EXPECT_EQ(read_into(f, 79), stored("one", 79));
    EXPECT_EQ(read_into(f, 79), stored("two", 79));
    EXPECT_EQ(read_into(f, 79), eof);  // the 0x1A line
    f.stepback();
    EXPECT_EQ(read_into(f, 79), eof);  // meets it again
    EXPECT_EQ(read_into(f, 79), stored("three", 79));
    EXPECT_EQ(read_into(f, 79), eof);
    EXPECT_EQ(read_into(f, 79), eof);
    f.stepback();  // after the true end: the last line
    EXPECT_EQ(read_into(f, 79), stored("three", 79));
    f.tostart();
    f.stepback();  // nothing taken since tostart
    EXPECT_EQ(read_into(f, 79), stored("one", 79));
    EXPECT_EQ(read_into(f, 79), stored("two", 79));
    f.tostart();
    EXPECT_EQ(read_into(f, 79), stored("one", 79));
}

TEST_P(LineRules, StepbackAfterAFreereadReturnsItsLastLine) {
    OpenedReader in(GetParam(), "1\n\n  2  3\nnext\n");
    std::int32_t a = 0, b = 0;
    textrec::freeread(in.reader(), {textrec::into(a), textrec::into(b)});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    in.reader().stepback();
    EXPECT_EQ(read_into(in.reader(), 79), stored("  2  3", 79));
    EXPECT_EQ(read_into(in.reader(), 79), stored("next", 79));
}

// Random files and random read, stepback, tostart and free-format line drops,
// each checked against the line model.
void run_against_model(const ReaderSetup& setup, const std::string& bytes, std::mt19937& rng, int ops) {
    OpenedReader in(setup, bytes);
    LineModel model(bytes);
    const std::size_t widths[] = {2, 79, 200};
    for (int op = 0; op < ops; ++op) {
        const int kind = static_cast<int>(rng() % 11);
        SCOPED_TRACE("op " + std::to_string(op) + " kind " + std::to_string(kind));
        if (kind < 5) {
            const std::size_t w = widths[rng() % 3];
            const auto want = model.read();
            const auto got = read_into(in.reader(), w);
            ASSERT_EQ(got, want ? std::optional(stored(*want, w)) : std::nullopt);
        } else if (kind < 7) {
            model.stepback();
            in.reader().stepback();
        } else if (kind == 7) {
            model.tostart();
            in.reader().tostart();
        } else if (kind == 8) {
            // A word: the first value on the first line that holds one.
            std::optional<std::string> word;
            for (auto line = model.read(); line; line = model.read()) {
                const std::size_t first = line->find_first_not_of(" \t\r");
                if (first == std::string::npos) continue;
                // A CR inside a value is part of it.
                word = line->substr(first, line->find_first_of(" \t", first) - first);
                break;
            }
            textrec::FixedText<79> field("kept");
            const auto failure =
                testsupport::failure_of([&] { textrec::freeread(in.reader(), {textrec::into(field)}); });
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
            const auto failure = testsupport::failure_of([&] { textrec::freeread(in.reader(), {}); });
            ASSERT_EQ(failure.has_value(), !want.has_value());
            if (failure) {
                ASSERT_EQ(failure->number(), 24);
            }
        }
    }
}

std::string random_bytes(std::mt19937& rng, const std::vector<std::string>& bodies) {
    const char* ends[] = {"\n", "\r\n", "\r\r\n"};
    std::string bytes;
    const int lines = static_cast<int>(rng() % 12);
    for (int i = 0; i < lines; ++i) bytes += bodies[rng() % bodies.size()] + ends[rng() % 3];
    if (rng() % 2 == 0) bytes += bodies[rng() % bodies.size()];  // last line without LF
    return bytes;
}

TEST_P(LineRules, RandomFilesMatchTheLineModel) {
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
        if (HasFatalFailure()) return;
    }
}

TEST_P(LineRules, LinesLongerThanTheBufferMatchTheLineModel) {
    std::mt19937 rng(7);
    std::string wide = std::string(big + 3, 'w');
    wide[big - 1] = '\r';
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
            const std::string bytes = std::string(big - k - 1, 'p') + "\n" + second + (rng() % 2 ? "tail\n" : "");
            SCOPED_TRACE("k " + std::to_string(k) + " second " + testing::PrintToString(second));
            run_against_model(GetParam(), bytes, rng, 30);
            if (HasFatalFailure()) return;
        }
    }
}

// A line read whole: next_line, then the rest of a cut line part by part.
std::optional<std::string> whole_line(LineReader& reader) {
    textrec::Line line = reader.next_line();
    if (line.kind == textrec::LineKind::end) return std::nullopt;
    EXPECT_EQ(line.kind, textrec::LineKind::text);
    std::string text(line.text);
    while (line.cut) {
        line = reader.more_of_line();
        EXPECT_EQ(line.kind, textrec::LineKind::text);
        text += line.text;
    }
    return text;
}

// Every buffer size from the smallest up, every line end and CR shifted
// across the ends of the buffer: the parts of a line make the model's line,
// a field holds what the storing rule puts there and is cut exactly when
// the line is longer (losing text when more than blanks is past the field),
// and stepback goes back to the line's start.
TEST(CutLines, ReadAsTheModelSaysAtEveryBufferSizeAndShift) {
    const std::string lines[] = {"abcdefghij\r\n", "abc\r\r\n", "a\r\rb\r\n", "\r\r\r\n",     "\x1A\r\n",   "\x1A\n",
                                 "\x1A\r\r\n",     "\n",        "\r\n",       "ab      \r\n", "  x  x   \n"};
    const std::string endings[] = {"", "tail", "tail\r", "\x1A", "\x1A\r", "last line, longer\r\r"};
    for (std::size_t buffer = 2; buffer <= 12; ++buffer) {
        for (std::size_t shift = 0; shift <= buffer; ++shift) {
            for (const std::string& line : lines) {
                for (const std::string& ending : endings) {
                    const std::string bytes = std::string(shift, 's') + "\n" + line + line + ending;
                    SCOPED_TRACE("buffer " + std::to_string(buffer) + ": " + testing::PrintToString(bytes));
                    LineModel model(bytes);
                    auto reader = LineReader::from_memory(bytes, 10, "memory", buffer);
                    for (auto want = model.read();; want = model.read()) {
                        ASSERT_EQ(whole_line(reader), want);
                        if (!want && model.at_end()) break;
                    }
                    ASSERT_EQ(whole_line(reader), std::nullopt);
                    // Widths below, at and above every part's length.
                    for (const std::size_t width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 200}) {
                        model.tostart();
                        reader.tostart();
                        for (auto want = model.read();; want = model.read()) {
                            textrec::FixedText<200> field;
                            bool cut = false;
                            bool cut_text = false;
                            const int status = textrec::read_record(reader, field.data(), width, &cut, &cut_text);
                            ASSERT_EQ(status, want ? textrec::read_ok : textrec::read_end);
                            if (want) {
                                ASSERT_EQ(field.view().substr(0, width), stored(*want, width)) << "width " << width;
                                ASSERT_EQ(cut, want->size() > width) << "width " << width;
                                const bool text_past =
                                    want->size() > width && want->find_first_not_of(' ', width) != std::string::npos;
                                ASSERT_EQ(cut_text, text_past) << "width " << width;
                                model.stepback();
                                reader.stepback();
                                ASSERT_EQ(whole_line(reader), model.read());
                            }
                            if (!want && model.at_end()) break;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace

// A file changed in place while it is read, between the first block read and
// the next: before each read, the last bytes read (up to 64) are read again
// where they stand and must be unchanged. An append passes; a rewrite of
// those bytes, a rewrite that moves the text, and a cut are read failures; a
// rewrite elsewhere that leaves those bytes as they were cannot be seen.
TEST(FileChangedWhileRead, ARewriteOfTheLastBytesReadIsAReadFailure) {
    std::string content;
    for (int i = 0; content.size() < 2 * big; ++i) content += "line " + std::to_string(100000 + i) + "\n";
    const auto with_byte = [](std::string s, std::size_t at, char c) {
        s[at] = c;
        return s;
    };
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> changed;
        bool fails;
    };
    const Case cases[] = {
        {"appended", [](const std::string& s) { return s + "more\n"; }, false},
        {"last byte read changed", [&](const std::string& s) { return with_byte(s, big - 1, '\r'); }, true},
        {"byte 64 before the block end changed", [&](const std::string& s) { return with_byte(s, big - 64, '#'); },
         true},
        {"one line more at the start", [](const std::string& s) { return "first\n" + s; }, true},
        {"cut before the block end", [](const std::string& s) { return s.substr(0, big - 10); }, true},
        {"byte 65 before the block end changed: unseen",
         [&](const std::string& s) { return with_byte(s, big - 65, '#'); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenedReader file(testsupport::Source::file, content);
        const std::string now = c.changed(content);
        ASSERT_TRUE(file.reader().next_line().text == "line 100000");  // the first block is read
        testsupport::write_file(file.path(), now);
        std::size_t lines = 1;
        textrec::Line line;
        for (line = file.reader().next_line(); line.kind == textrec::LineKind::text; line = file.reader().next_line())
            ++lines;
        if (c.fails) {
            EXPECT_EQ(line.kind, textrec::LineKind::failed);
            // Nothing past the first block was taken.
            EXPECT_LE(lines * 12, big);
        } else {
            // The first block as it was read, the rest as it is now.
            const std::string seen = content.substr(0, big) + now.substr(big);
            EXPECT_EQ(line.kind, textrec::LineKind::end);
            EXPECT_EQ(lines, static_cast<std::size_t>(std::count(seen.begin(), seen.end(), '\n')));
        }
    }
}
