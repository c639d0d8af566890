// The free-format reading grammar, case by case, read from files and from
// memory with buffers so small that values lie across the parts of cut lines.

#include "textrec/freeread.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "support/reader_fixture.hpp"

namespace {

using namespace std::string_literals;
using testsupport::OpenedReader;
using testsupport::ReaderSetup;
using textrec::FixedText;
using textrec::FreeTarget;

using Value = std::variant<std::string, std::int32_t, double>;

// Targets before the read: text "keep", integer -7, real -7.5.
const std::string kept_text = "keep";
// A null value in the input leaves its target alone, so a row that expects a null lists kept_int,
// kept_real or kept_text at that place. For "1,,3" the three integers end as 1, -7, 3.
constexpr std::int32_t kept_int = -7;
constexpr double kept_real = -7.5;

// The letters in kinds and the entries in values run in parallel: kinds[k] picks the type of
// target k and values[k] must hold the matching alternative. A real therefore has to be written
// 5.0 in a table, because a plain 5 would be stored as an integer and std::get<double> would
// throw.
struct Case {
    const char* name;
    std::string bytes;
    // At most six letters, the limit set by both the target arrays in run_case and the longest
    // list in call_freeread.
    std::string kinds;                                // t text of width 79, i integer, r real
    std::vector<Value> values;                        // after the read (text trimmed); empty on failure
    int failure = 0;                                  // diagnostic number, 0 for none
    // Left out, it means that the place where the read leaves the file is not checked for this
    // case.
    std::optional<std::string> after = std::nullopt;  // the next line then read, trimmed
};

// freeread takes its targets as a braced list, so the case's list is spelled out by size.
void call_freeread(textrec::LineReader& file, const std::vector<FreeTarget>& t) {
    switch (t.size()) {
        // An empty list is still a read: it takes one line, and it fails with 24 at the end of the
        // file.
        case 0: return textrec::freeread(file, {});
        case 1: return textrec::freeread(file, {t[0]});
        case 2: return textrec::freeread(file, {t[0], t[1]});
        case 3: return textrec::freeread(file, {t[0], t[1], t[2]});
        case 4: return textrec::freeread(file, {t[0], t[1], t[2], t[3]});
        case 5: return textrec::freeread(file, {t[0], t[1], t[2], t[3], t[4]});
        case 6: return textrec::freeread(file, {t[0], t[1], t[2], t[3], t[4], t[5]});
        // FAIL marks the test as failed but returns from this helper alone, so run_case still goes
        // on to its checks with the targets unread.
        default: FAIL() << "too many targets";
    }
}

// Runs one table row: opens its bytes, gives each target its start value, reads, then compares
// either the failure or the values, and last the line that follows. An ASSERT in here leaves this
// function alone, so run_cases still goes on to the next row.
void run_case(const Case& c, const ReaderSetup& setup) {
    // The unit number 12 is chosen here so that the failure branch can check that a diagnostic
    // carries the unit it was opened with.
    OpenedReader in(setup, c.bytes, 12);
    // The three arrays get their full size before any target is made and do not grow afterwards,
    // so the elements handed to into() stay where they are during the read.
    std::vector<FixedText<79>> texts(6, FixedText<79>(kept_text));
    std::vector<std::int32_t> ints(6, kept_int);
    std::vector<double> reals(6, kept_real);
    std::vector<FreeTarget> targets;
    // Target k uses slot k of the array for its kind, and slot k of the other two stays unused.
    // For "tir" the targets are texts[0], ints[1] and reals[2], which lets the checks below use
    // the same index k.
    for (std::size_t k = 0; k < c.kinds.size(); ++k) {
        if (c.kinds[k] == 't') targets.push_back(textrec::into(texts[k]));
        if (c.kinds[k] == 'i') targets.push_back(textrec::into(ints[k]));
        if (c.kinds[k] == 'r') targets.push_back(textrec::into(reals[k]));
    }
    // The failure is caught and kept as a value, because the file position is also checked after a
    // read that failed.
    const auto failure = testsupport::failure_of([&] { call_freeread(in.reader(), targets); });
    // What the targets hold after a failed read is not compared here; EveryReadStartsOnANewLine
    // looks at that for one integer.
    if (c.failure != 0) {
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->number(), c.failure);
        EXPECT_EQ(failure->unit(), 12);
        EXPECT_EQ(failure->file(), in.reader().name());
    } else {
        ASSERT_FALSE(failure.has_value()) << failure->what();
        // Stops a row with too few or too many expected values before values[k] could be read past
        // its end.
        ASSERT_EQ(c.values.size(), c.kinds.size());
        for (std::size_t k = 0; k < c.kinds.size(); ++k) {
            SCOPED_TRACE("target " + std::to_string(k + 1));
            switch (c.kinds[k]) {
                case 't':
                    // The field is padded with blanks to 79 columns, so it is trimmed before
                    // comparing. Leading blanks still count, which is how the row with '  x  ' can
                    // expect two blanks and an x.
                    EXPECT_EQ(std::string(textrec::trimmed(texts[k].view())), std::get<std::string>(c.values[k]));
                    break;
                case 'i': EXPECT_EQ(ints[k], std::get<std::int32_t>(c.values[k])); break;
                // Reals are compared exactly, with no tolerance: the reader must give the same
                // double as the compiler does for the literal in the table.
                default: EXPECT_EQ(reals[k], std::get<double>(c.values[k])); break;
            }
        }
    }
    // This also runs after an expected failure. With "1\n\x1A\n2\n" and two integers the read
    // fails with 24 at the 0x1A line, and the next line read must be "2", so the failed read has
    // moved past that line.
    if (c.after) {
        const auto next = testsupport::read_into(in.reader(), 79);
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(std::string(textrec::trimmed(*next)), *c.after);
    }
}

class FreeRead : public testing::TestWithParam<ReaderSetup> {};

// Each TEST_P of this suite runs once for every entry in reader_setups, so the same tables are
// read from each source and buffer size listed there.
INSTANTIATE_TEST_SUITE_P(Setups, FreeRead, testing::ValuesIn(testsupport::reader_setups),
                         [](const auto& info) { return testsupport::setup_name(info.param); });

void run_cases(const std::vector<Case>& cases, const ReaderSetup& setup) {
    for (const Case& c : cases) {
        // The bytes are printed in escaped form, so that tabs, CRs and NULs show in the message of
        // a failed row.
        SCOPED_TRACE(std::string(c.name) + ": " + testing::PrintToString(c.bytes));
        run_case(c, setup);
    }
}

// A null needs two commas with no value between them, or a comma before the first value; blanks
// and line ends in between do not change that. In "1,2,\n5" one comma follows the 2, so the 5 is
// the third value and not the fourth. A slash leaves the remaining targets as they were, and the
// next read still starts on the following line.
TEST_P(FreeRead, SeparatorsLinesAndNullValues) {
    run_cases(
        {
            {"blanks", "1 2  3\nnext", "iii", {1, 2, 3}, 0, "next"},
            {"tabs and crs", " \t1\t\r2 \r\n\tnext", "ii", {1, 2}, 0, "\tnext"},
            {"rest of the line dropped", "1 2 3\nnext", "i", {1}, 0, "next"},
            {"values over lines, blank lines supply nothing", "1\n\n \t\r\n2\nnext", "ii", {1, 2}, 0, "next"},
            {"leading blank lines", "\n\n   5 6\nnext", "i", {5}, 0, "next"},
            {"crlf lines", "1\r\n2\r\nnext\r\n", "ii", {1, 2}, 0, "next"},
            {"commas", "1,2 ,3 , 4", "iiii", {1, 2, 3, 4}, 0},
            {"two commas give a null", "1,,3", "iii", {1, kept_int, 3}, 0},
            {"blanks between commas", "1, \t,3", "iii", {1, kept_int, 3}, 0},
            {"line end between commas", "1,\n,3", "iii", {1, kept_int, 3}, 0},
            {"comma at the start", ",2", "ii", {kept_int, 2}, 0},
            {"blanks then comma at the start", "  ,,3", "iii", {kept_int, kept_int, 3}, 0},
            {"comma before a line end is no null", "1,2,\n5", "iii", {1, 2, 5}, 0},
            {"null text", "a,,c", "ttt", {"a", kept_text, "c"}, 0},
            {"slash ends the read", "1 / 2\nnext", "ii", {1, kept_int}, 0, "next"},
            {"slash right after a value", "1/2", "ii", {1, kept_int}, 0},
            {"slash after commas", "1,2,/3", "iii", {1, 2, kept_int}, 0},
            {"slash alone", "/\nnext", "tir", {kept_text, kept_int, kept_real}, 0, "next"},
            {"slash ends a text", "ab/cd", "tt", {"ab", kept_text}, 0},
            {"comma ends a text", "a,b", "tt", {"a", "b"}, 0},
            {"nul ends a text", "ab\0cd"s, "t", {"ab"}, 0},
            {"cr inside a value is part of it", "a\rb c\r\nnext", "tt", {"a\rb", "c"}, 0, "next"},
            {"cr inside a number", "1\r2", "i", {}, 59},
            {"empty list takes one line", "a b c\nnext", "", {}, 0, "next"},
            {"empty list on a blank line", "\nnext", "", {}, 0, "next"},
        },
        GetParam());
}

// A quoted text that crosses a line end is joined with nothing in between, and a CR at the line
// end is dropped: 'ab\r\n\r\ncd' gives abcd. A repeat count spreads over the targets, so "3*5 7"
// fills four integers with 5, 5, 5, 7, and what exceeds the list is dropped. A count with no value
// behind it gives that many nulls.
TEST_P(FreeRead, QuotedTextsAndRepeats) {
    run_cases(
        {
            {"apostrophes, doubled", "'It''s' x", "t", {"It's"}, 0},
            {"quotation marks, doubled", "\"say \"\"hi\"\"\"", "t", {"say \"hi\""}, 0},
            {"other mark inside", "\"it's\" 'a\"b'", "tt", {"it's", "a\"b"}, 0},
            {"blanks, commas and slash inside", "'a, b/c' 'd'", "tt", {"a, b/c", "d"}, 0},
            {"empty quoted text", "'' x", "tt", {"", "x"}, 0},
            {"quoted text over lines", "'ab\ncd' 5\nnext", "ti", {"abcd", 5}, 0, "next"},
            {"quoted text over crlf lines", "'ab\r\n\r\ncd'", "t", {"abcd"}, 0},
            {"leading blanks kept in quotes", "'  x  '", "t", {"  x"}, 0},
            {"repeat", "3*5 7", "iiii", {5, 5, 5, 7}, 0},
            {"repeat of a real", "2*1.5", "rr", {1.5, 1.5}, 0},
            {"repeat of a quoted text", "2*'a b'", "tt", {"a b", "a b"}, 0},
            {"repeat of nulls", "2* 9", "iii", {kept_int, kept_int, 9}, 0},
            {"repeat of nulls before a comma", "2*,9", "iii", {kept_int, kept_int, 9}, 0},
            {"repeat beyond the targets", "3*4\nnext", "ii", {4, 4}, 0, "next"},
            {"repeat count zero", "0*5", "i", {}, 59},
            {"quoted value for an integer", "'5'", "i", {}, 59},
            {"unfinished quote at the end", "'abc\n", "t", {}, 24},
        },
        GetParam());
}

// Two failures are told apart: 59 for text that is not a number of the wanted form, and 64 for a
// well-formed number outside the range of its target. An integer target also takes real forms and
// cuts them toward zero, so 2.7 gives 2 and -2.9 gives -2, while 3e9 is well formed but too large
// and gives 64.
TEST_P(FreeRead, Numbers) {
    // 2048 zeros and a 1 make 2049 characters with the value 1. One more zero in front keeps the
    // value but makes the number too long, so the limit is on characters and not on size.
    const std::string digits_2049 = std::string(2048, '0') + "1";
    run_cases(
        {
            {"signs", "+5 -5 007", "iii", {5, -5, 7}, 0},
            {"integer limits",
             "2147483647 -2147483648",
             "ii",
             {2147483647, std::numeric_limits<std::int32_t>::min()},
             0},
            {"real forms truncated toward zero",
             "2.7 -2.9 -0.5 1e3 2.5d1 1.999Q0",
             "iiiiii",
             {2, -2, 0, 1000, 25, 1},
             0},
            {"plain reals", "1.5 -.5 5. +1.25E+2 7 0.1", "rrrrrr", {1.5, -0.5, 5.0, 125.0, 7.0, 0.1}, 0},
            {"exponent letters in either case",
             "1.5E3 1.5e3 1.5D3 1.5d3 1.5Q3 1.5q3",
             "rrrrrr",
             {1500.0, 1500.0, 1500.0, 1500.0, 1500.0, 1500.0},
             0},
            {"negative exponents", "1.5d-3 -2E-1", "rr", {0.0015, -0.2}, 0},
            {"nearest binary value",
             "0.30000000000000004 1.7976931348623157e308",
             "rr",
             {0.30000000000000004, 1.7976931348623157e308},
             0},
            {"2049 digits", digits_2049, "i", {1}, 0},
            {"integer above the range", "2147483648", "i", {}, 64},
            {"integer below the range", "-2147483649", "i", {}, 64},
            {"real form above the integer range", "3e9", "i", {}, 64},
            {"real above the range", "1e400", "r", {}, 64},
            {"negative real above the range", "-1.0D400", "r", {}, 64},
            {"letters for an integer", "abc", "i", {}, 59},
            {"letters for a real", "abc", "r", {}, 59},
            {"second point", "1.2.3", "r", {}, 59},
            {"two signs", "+-5", "r", {}, 59},
            {"two signs for an integer", "--5", "i", {}, 59},
            {"exponent letter first", "e5", "r", {}, 59},
            {"exponent without digits", "1e", "r", {}, 59},
            {"exponent sign without digits", "1d+", "r", {}, 59},
            {"exponent without a letter", "1.5+3", "r", {}, 59},
            {"second exponent", "1e5e5", "r", {}, 59},
            {"point alone", ".", "r", {}, 59},
            {"sign alone", "-", "i", {}, 59},
            {"trailing letter", "12x", "i", {}, 59},
            {"bad second value", "12 abc", "ii", {}, 59},
            {"2050 digits", "0" + digits_2049, "i", {}, 59},
        },
        GetParam());
}

// Built by append: GCC 12 warns falsely (-Wrestrict) on operator+ of a
// character and a temporary string in these tables.
std::string in_quotes(std::string_view body, std::string_view after = {}) {
    // The body goes in as it stands. An apostrophe inside it would not be doubled and would end
    // the quoted text early.
    std::string text = "'";
    text.append(body).append("'").append(after);
    return text;
}

// The limit of 2049 characters applies to the value as written, before it is cut to the 79 columns
// of the field. A line end inside quotes does not count: 1000 and 1049 characters on two lines
// make exactly 2049 and pass. A last line without a line feed is a full line, whereas a line
// holding just 0x1A ends the read with 24.
TEST_P(FreeRead, TextLengthAndEndOfFile) {
    run_cases(
        {
            {"2049 characters", std::string(2049, 'a') + " 5", "ti", {std::string(79, 'a'), 5}, 0},
            {"2050 characters", std::string(2050, 'a'), "t", {}, 59},
            {"2050 quoted characters", in_quotes(std::string(2050, 'a')), "t", {}, 59},
            {"2049 quoted characters over lines",
             in_quotes(std::string(1000, 'a') + "\n" + std::string(1049, 'b'), " 5"),
             "ti",
             {std::string(79, 'a'), 5},
             0},
            {"empty file", "", "i", {}, 24},
            {"empty file, no targets", "", "", {}, 24},
            {"last line without lf, no targets", "x", "", {}, 0},
            {"end of file in a multi-line read", "1\n\n", "ii", {}, 24},
            {"0x1a line in a multi-line read", "1\n\x1A\n2\n", "ii", {}, 24, "2"},
            {"0x1a line, no targets", "\x1A\r\nnext", "", {}, 24, "next"},
        },
        GetParam());
}

// Reading stops as soon as the targets are filled. In "1 2 3 4 x" with two integers the x is not
// taken as a bad number, and in "1 2\n3 4" with three integers the 4 is dropped with its line.
TEST_P(FreeRead, AtomCountAndAtomRowLines) {
    run_cases(
        {
            {"atom count line",
             " NAtoms=     12 NActive=     12 NUniq=     12\nnext",
             "ti",
             {"NAtoms=", 12},
             0,
             "next"},
            {"label alone, count on the next line",
             " NAtoms=\n\n   12 NActive=\nnext",
             "ti",
             {"NAtoms=", 12},
             0,
             "next"},
            {"atom row",
             "      1          6           0        0.000000    0.000000    0.000000\n",
             "iiirrr",
             {1, 6, 0, 0.0, 0.0, 0.0},
             0},
            {"atom row with values",
             "    2    8    0   -1.234567    0.5   12.0\n",
             "iiirrr",
             {2, 8, 0, -1.234567, 0.5, 12.0},
             0},
            {"atom row with crlf and tabs",
             "\t3\t1 0  1.5D0 -2.25 3e-1\r\nnext",
             "iiirrr",
             {3, 1, 0, 1.5, -2.25, 0.3},
             0,
             "next"},
            {"too few values on the line", "1 2\n3 4\nnext", "iii", {1, 2, 3}, 0, "next"},
            {"more values than targets", "1 2 3 4 x\nnext", "ii", {1, 2}, 0, "next"},
            {"out of range in a row", "1 2147483648\n", "ii", {}, 64},
            {"malformed in a row", "1 2 3 0.0 0.0 0.0.0\n", "iiirrr", {}, 59},
            {"many digits in a row",
             "1 0.12345678901234567890123 1e-5\n",
             "irr",
             {1, 0.12345678901234567890123, 1e-5},
             0},
        },
        GetParam());
}

// Rows of three integers and three reals written in many forms, some lying
// across the end of the first read buffer, read back and compared with the
// values they were written from.
TEST_P(FreeRead, RandomNumberRowsMatchTheirValues) {
    // The seed is fixed, so each run and each setup gets the same rows and a failing row number
    // can be found again.
    std::mt19937_64 rng(8086);
    struct Row {
        std::int32_t ints[3];
        double reals[3];
    };
    // The filler line with its line feed takes file_buffer_size - 699 bytes. A buffer of
    // file_buffer_size thus has 699 bytes left for the first rows, and a row soon crosses its end.
    std::string bytes = std::string(textrec::LineReader::file_buffer_size - 700, '-') + "\n";
    std::vector<Row> rows;
    const char* separators[] = {" ", "  ", "\t", " \t ", ",", " , "};
    // The last ending puts two surplus items after the sixth value; they must be dropped with the
    // line and not reach the next row.
    const char* ends[] = {"\n", "\r\n", " \n", "\t 9 extra\n"};
    for (int r = 0; r < 4000; ++r) {
        Row row{};
        std::string line = rng() % 2 ? "   " : "";
        for (int k = 0; k < 6; ++k) {
            // The two comma forms are the last of the six separators and can be drawn only when
            // the range is 6, which happens one time in four. About one separator in twelve is a
            // comma.
            if (k > 0) line += separators[rng() % (rng() % 4 == 0 ? 6 : 4)];
            char text[64];
            if (k < 3) {
                // The remainder lies in 0 to 4000000000, so the result lies between -2000000000
                // and 2000000000 and fits 32 bits. The cast to a signed type comes before the
                // subtraction, which would otherwise wrap around for small remainders.
                row.ints[k] = static_cast<std::int32_t>(static_cast<std::int64_t>(rng() % 4000000001ULL) - 2000000000);
                std::snprintf(text, sizeof text, rng() % 5 == 0 ? "%+d" : "%d", row.ints[k]);
            } else {
                // A whole number below 2^53 is scaled by a power of two from 2^-90 to 2^-11, so v
                // is exact and stays below 2^42. Even "%.20f" then needs far fewer than the 64
                // characters of the buffer.
                const double v =
                    std::ldexp(static_cast<double>(rng() % (1ULL << 53)), static_cast<int>(rng() % 80) - 90) *
                    (rng() % 2 ? 1 : -1);
                const char* forms[] = {"%.6f", "%.17g", "%.10e", "%.3E", "%.15g", "%.20f"};
                std::snprintf(text, sizeof text, forms[rng() % 6], v);
                std::string t = text;
                const std::size_t e = t.find_first_of("eE");
                // Half of the numbers with an exponent get one of the letters D, d, Q or q; the
                // others keep the e or E that snprintf wrote.
                if (e != std::string::npos && rng() % 2) t[e] = "DdQq"[rng() % 4];
                std::snprintf(text, sizeof text, "%s", t.c_str());
                // strtod does not take D or Q as an exponent letter and would stop in front of it,
                // so it gets a copy with a plain e.
                std::string for_strtod = t;
                if (e != std::string::npos) for_strtod[e] = 'e';
                // The expected value comes from the printed text and not from v, because forms
                // such as "%.6f" drop digits: a tiny v prints as 0.000000 and has to be read as
                // zero.
                row.reals[k - 3] = std::strtod(for_strtod.c_str(), nullptr);
            }
            line += text;
        }
        bytes += line + ends[rng() % 4];
        rows.push_back(row);
    }
    OpenedReader in(GetParam(), bytes);
    // Takes the filler line, so that the first row is the next line to be read.
    textrec::freeread(in.reader(), {});
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        // A fresh row for each read, so that a target left unset shows as zero and not as the
        // value of the row before.
        Row got{};
        textrec::freeread(in.reader(),
                          {textrec::into(got.ints[0]), textrec::into(got.ints[1]), textrec::into(got.ints[2]),
                           textrec::into(got.reals[0]), textrec::into(got.reals[1]), textrec::into(got.reals[2])});
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(got.ints[k], rows[r].ints[k]);
            ASSERT_EQ(got.reals[k], rows[r].reals[k]);
        }
    }
    // Once as many rows are read as were written, the file must be at its end: no row was split in
    // two or left over.
    EXPECT_EQ(testsupport::read_into(in.reader(), 79), std::nullopt);
}

// The first read takes 1 and drops "2 3" with its line, so the second gets 4 and not 2.
TEST_P(FreeRead, EveryReadStartsOnANewLine) {
    OpenedReader in(GetParam(), "1 2 3\n4 5\n\n6\n");
    std::int32_t a = 0, b = 0;
    textrec::freeread(in.reader(), {textrec::into(a)});
    textrec::freeread(in.reader(), {textrec::into(b)});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 4);
    textrec::freeread(in.reader(), {textrec::into(a)});  // the blank line supplies nothing
    EXPECT_EQ(a, 6);
    const auto failure = testsupport::failure_of([&] { textrec::freeread(in.reader(), {textrec::into(a)}); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->number(), 24);
    // The read that met the end of the file has left its target unchanged.
    EXPECT_EQ(a, 6);
}

struct AtomRow {
    std::int32_t centre = 0, atomic = 0, type = 0;
    double x = 0, y = 0, z = 0;
    // The members are compared with ==, for which -0.0 equals 0.0. A lost sign of zero passes
    // here, which is why NegativeZeroKeepsItsSign checks it separately.
    friend bool operator==(const AtomRow&, const AtomRow&) = default;
};

// Lists the six targets in the order of the columns. A row that fails to read throws out of here,
// so no half-filled row is returned.
AtomRow read_row(textrec::LineReader& file) {
    AtomRow r;
    textrec::freeread(file, {textrec::into(r.centre), textrec::into(r.atomic), textrec::into(r.type),
                             textrec::into(r.x), textrec::into(r.y), textrec::into(r.z)});
    return r;
}

// Atom rows in their usual form and in rarer ones (many digits, eight digits
// on one side of the point, exponents, plus signs), starting at every place
// from 90 bytes before the end of a buffer to just after it, and at the very
// end of the bytes, with no byte after the line feed: the values are those
// the C library reads.
TEST(FreeReadRows, AtomRowsAtEveryPlaceAroundABufferEnd) {
    struct Case {
        const char* text;
        AtomRow values;
    };
    const Case rows[] = {
        {"      1          6           0        0.000000    0.000000    0.000000", {1, 6, 0, 0.0, 0.0, 0.0}},
        {"      2          8           0       -1.514406   -0.149062    2.857622",
         {2, 8, 0, -1.514406, -0.149062, 2.857622}},
        {"  12345678  -1234567  +7  1234567.1234567  -0.12345678  12345678.5",
         {12345678, -1234567, 7, 1234567.1234567, -0.12345678, 12345678.5}},
        {"      3          1           0        1.2345678901234567   0.00000000500000001   -0.0",
         {3, 1, 0, 1.2345678901234567, 0.00000000500000001, -0.0}},
        {"      4         17           0        1.5D+02    -2.5e-3    .75", {4, 17, 0, 150.0, -2.5e-3, 0.75}},
        {"5 53 0 -.5 5. +0.25", {5, 53, 0, -0.5, 5.0, 0.25}},
    };
    // Small enough to build a file for each starting place, yet longer than any of the rows, so
    // that a row can also lie whole inside one buffer.
    constexpr std::size_t buffer = 128;
    for (const Case& row : rows) {
        // The line of x and its line feed take 128 - before bytes. At 0 the row starts with the
        // first byte of the second buffer; at 10 its first ten characters lie in the first buffer
        // and the rest in the second; at 90 it ends ahead of the boundary, since each text is
        // shorter than that.
        for (std::size_t before = 0; before <= 90; ++before) {
            const std::string end = before % 3 == 0 ? "\r\n" : "\n";
            // The row is written twice: the second read shows that the first one, perhaps cut by
            // the buffer end, stopped exactly at its line end, and the second copy closes the
            // bytes.
            const std::string bytes = std::string(buffer - before - 1, 'x') + "\n" + row.text + end + row.text + end;
            SCOPED_TRACE(std::string(row.text) + " at " + std::to_string(before) + " bytes before the buffer end");
            auto file = textrec::LineReader::from_memory(bytes, 10, "memory", buffer);
            textrec::freeread(file, {});
            EXPECT_EQ(read_row(file), row.values);
            EXPECT_EQ(read_row(file), row.values);
        }
        // Here the row is the whole input, with no line in front of it and the default buffer
        // size.
        const std::string alone = std::string(row.text) + "\n";
        auto file = textrec::LineReader::from_memory(alone, 10, "memory");
        EXPECT_EQ(read_row(file), row.values) << row.text;
    }
}

// The third value is a plain zero after two negative ones, so a sign carried over from the number
// before would show.
TEST(FreeReadRows, NegativeZeroKeepsItsSign) {
    auto file = textrec::LineReader::from_memory("1 6 0 -0.000000 -0.0 0.000000\n", 10, "memory");
    const AtomRow r = read_row(file);
    EXPECT_TRUE(std::signbit(r.x));
    EXPECT_TRUE(std::signbit(r.y));
    EXPECT_FALSE(std::signbit(r.z));
}

}  // namespace
