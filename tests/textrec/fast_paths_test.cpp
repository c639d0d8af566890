// The word-at-a-time reading of atom rows where its words meet the end of the
// read buffer, and the rows it hands on to the general reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/program_runner.hpp"
#include "textrec/freeread.hpp"
#include "textrec/layout.hpp"
#include "textrec/line_file.hpp"

namespace {

using testsupport::TempDir;
using testsupport::write_file;
using textrec::LineFile;

// The six values in the order they stand in an atom row. The zeros only give a defined start; a
// successful read of a full row replaces all of them.
struct Row {
    std::int32_t centre = 0, atomic = 0, type = 0;
    double x = 0, y = 0, z = 0;
};

// Three integers followed by three reals in a single call. That call also finishes the line, so
// calling it again reads the next row.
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
    // Splits at blanks only, which is enough for the rows above because none of them uses commas,
    // quotes or tabs. It shares no code with the reader under test, so an error there cannot hide
    // in the expected values.
    std::string words[6];
    std::size_t k = 0;
    for (std::size_t i = 0; i < text.size() && k < 6;) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // For the last word find gives npos. The length npos - i is then far too large, and substr
        // cuts it back to the end of the text.
        const std::size_t end = text.find(' ', i);
        words[k] = text.substr(i, end - i);
        // The C library does not know the exponent letter D: strtod would stop at it and turn
        // "1.5D+02" into 1.5 instead of 150.
        for (char& c : words[k])
            if (c == 'D') c = 'e';
        ++k;
        i = end == std::string::npos ? text.size() : end;
    }
    // Base 10 is given explicitly, and strtol accepts the plus sign of "+7".
    const auto integer = [](const std::string& w) {
        return static_cast<std::int32_t>(std::strtol(w.c_str(), nullptr, 10));
    };
    const auto real = [](const std::string& w) { return std::strtod(w.c_str(), nullptr); };
    return {integer(words[0]), integer(words[1]), integer(words[2]), real(words[3]), real(words[4]), real(words[5])};
}

// Moves each row byte by byte over the end of the first block. Wherever a word is split, the
// values must be the same as those of the undivided text.
TEST(AtomRowFastPath, RowsAcrossTheReadBufferEndOnEveryByte) {
    const TempDir dir;
    const std::string path = (dir.path() / "scan.out").string();
    for (const char* row : rows) {
        const std::string text = row;
        const Row want = expected(text);
        // The row starts from 90 bytes before the end of the first read block
        // to just after it, so every word of it meets that end in turn.
        for (std::size_t before = 0; before <= 90; ++before) {
            // The filler and its line feed fill the block up to `before` bytes from its end. With
            // 90 the row starts 90 bytes before the end, and with 0 it starts on the first byte of
            // the next block.
            const std::size_t filler = LineFile::file_buffer_size - before - 1;
            // Every third offset uses CR LF, so that line end meets the block end as well.
            const std::string crlf = before % 3 == 0 ? "\r\n" : "\n";
            // The row is written twice: the second one comes out right only if reading the first
            // stopped exactly at its line end.
            write_file(path, std::string(filler, 'x') + "\n" + text + crlf + text + crlf);
            SCOPED_TRACE(text + " at " + std::to_string(before) + " bytes before the block end");
            LineFile file = LineFile::openold(path, 10);
            // A read without targets skips the filler line and leaves the file at the start of the
            // first row.
            textrec::freeread(file, {});
            for (int i = 0; i < 2; ++i) {
                const Row got = read_row(file);
                EXPECT_EQ(got.centre, want.centre);
                EXPECT_EQ(got.atomic, want.atomic);
                EXPECT_EQ(got.type, want.type);
                // Exact equality is meant. The fast reading has to give the very double that
                // strtod gives, not one close to it.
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
        // The text ends with the row's own line feed, so the last number is followed by a single
        // byte. A file on disk would put the row inside a larger read buffer and would not test
        // this.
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
    // The sign is asked for directly because -0.0 == 0.0 holds, so a plain comparison would pass
    // even if the minus were lost.
    EXPECT_TRUE(std::signbit(got.x));
    EXPECT_TRUE(std::signbit(got.y));
    EXPECT_FALSE(std::signbit(got.z));
}

// The field format_fixed_point gives for the nearest double to the text.
std::string formatted(const std::string& text, int w, int d) {
    // The field is w characters without a terminating null, so the string is built with an
    // explicit length. This is the reference the shortcuts below are measured against.
    char field[textrec::max_field_width];
    textrec::format_fixed_point(field, std::strtod(text.c_str(), nullptr), w, d);
    return {field, static_cast<std::size_t>(w)};
}

// The text of (-)digits / 10^decimals, with `zeros` leading zeros.
std::string decimal_text(std::uint64_t digits, int decimals, bool negative, int zeros) {
    // Pads with zeros until one digit stands before the point. For digits 5 and decimals 3, "5"
    // becomes "0005" and then "0.005". With no decimals the point is left out.
    std::string s = std::to_string(digits);
    if (static_cast<int>(s.size()) <= decimals) s.insert(0, static_cast<std::size_t>(decimals) + 1 - s.size(), '0');
    if (decimals > 0) s.insert(s.size() - static_cast<std::size_t>(decimals), ".");
    return (negative ? "-" : "") + std::string(static_cast<std::size_t>(zeros), '0') + s;
}

// The two shortcuts build a field from decimal digits without going through a double. They must
// agree, character by character, with formatting the nearest double, over the whole range they
// accept.
TEST(FixedPointOfDecimal, MatchesTheFormattedNearestDouble) {
    // A fixed seed gives the same random cases on each run, so a failure can be repeated.
    std::mt19937_64 rng(6);
    const std::uint64_t pow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    for (int d = 0; d <= 9; ++d) {
        for (int decimals = 0; decimals <= d; ++decimals) {
            // Keeps the value below 10000 however many decimals there are: with 2 decimals the
            // digits stay below 1000000, and 999999 stands for 9999.99.
            const std::uint64_t limit = 10000 * pow10[decimals];
            // Zero, the ends of the range, the ends of the fields' widths, random values.
            std::vector<std::uint64_t> cases = {0,
                                                1,
                                                limit - 1,
                                                limit / 10,
                                                limit / 10 - 1,
                                                limit / 100,
                                                limit / 100 - 1,
                                                limit / 1000,
                                                limit / 1000 - 1};
            for (int i = 0; i < 400; ++i) cases.push_back(rng() % limit);
            for (const std::uint64_t digits : cases) {
                // Negative zero is among the cases too: "-0.00" is read as -0.0, and the shortcut
                // has to treat its sign as the formatter does.
                for (const bool negative : {false, true}) {
                    // The narrow widths cannot hold many of these values. The shortcut must still
                    // accept them and give the same field as the formatter.
                    for (const int w : {1, 5, 8, 11, 12, 13, 20}) {
                        const std::string text = decimal_text(digits, decimals, negative, 0);
                        SCOPED_TRACE(text + " w=" + std::to_string(w) + " d=" + std::to_string(d));
                        const std::string want = formatted(text, w, d);
                        char field[textrec::max_field_width];
                        ASSERT_TRUE(textrec::fixed_point_of_decimal(field, digits, decimals, negative, w, d));
                        EXPECT_EQ(std::string(field, static_cast<std::size_t>(w)), want);
                        // The same decimal as digit text: leading zeros, no whole digits, no point.
                        const std::string unsigned_text = text.substr(negative ? 1 : 0);
                        // Without decimals there is no point: find gives npos, whole becomes the
                        // entire text and the fraction is empty.
                        const std::size_t point = unsigned_text.find('.');
                        const std::string whole = unsigned_text.substr(0, point);
                        const std::string fraction = point == std::string::npos ? "" : unsigned_text.substr(point + 1);
                        // For 0.5 the three forms are "0", "000" and an empty whole part, as in
                        // ".5". When the whole part is not zero the third form just repeats the
                        // first.
                        for (const std::string& w_text : {whole, "00" + whole, whole == "0" ? "" : whole}) {
                            // With neither whole nor fraction digits there is no number to format.
                            if (w_text.empty() && fraction.empty()) continue;
                            SCOPED_TRACE("whole digits \"" + w_text + "\"");
                            // Wipes the result of the call before, which was the same text, so a
                            // call that writes nothing cannot pass.
                            std::fill(std::begin(field), std::end(field), 'x');
                            ASSERT_TRUE(textrec::fixed_point_of_digits(field, w_text, fraction, negative, w, d));
                            EXPECT_EQ(std::string(field, static_cast<std::size_t>(w)), want);
                        }
                    }
                }
            }
            // Beyond what it can vouch for.
            char field[textrec::max_field_width];
            // The limit itself is the first digit count refused: it stands for exactly 10000, one
            // step past the largest value tried above.
            EXPECT_FALSE(textrec::fixed_point_of_decimal(field, limit, decimals, false, 12, d));
            EXPECT_FALSE(textrec::fixed_point_of_digits(field, "10000", std::string(decimals, '0'), false, 12, d));
        }
        char field[textrec::max_field_width];
        // One decimal more than the field shows would need rounding, so both shortcuts decline
        // even for small values. The caller then has to format the double.
        EXPECT_FALSE(textrec::fixed_point_of_decimal(field, 5, d + 1, false, 12, d));
        EXPECT_FALSE(textrec::fixed_point_of_digits(field, "1", std::string(d + 1, '5'), false, 12, d));
    }
}

// Coordinates read through an atom row: every field the read builds is the
// one format_fixed_point gives for the value it reads, and the plain six-
// decimal coordinates get one.
TEST(FixedPointOfDecimal, AtomRowFieldsMatchTheFormattedValue) {
    // built tells whether the read must deliver a finished field; it is compared only for the
    // cases written out here, not for the random ones.
    struct Case {
        const char* text;
        bool built;
    };
    // All of these are read with 8 decimals in the field. "9999.9999999", with seven decimals,
    // gets its field, while "1.12345678", with eight, does not. Nor do values of 10000 and above
    // or a value with an exponent. Signs, leading zeros and a missing whole or fraction part are
    // no obstacle.
    std::vector<Case> cases = {
        {"0.000000", true},    {"-0.000000", true},   {"999.999999", true},   {"-99.999999", true},
        {"-100.000000", true}, {"1000.000000", true}, {"9999.9999999", true}, {"-9999.999", true},
        {"10000.5", false},    {"0.5", true},         {"-0.25", true},        {"1.", true},
        {"7", true},           {"0007.125", true},    {"-000.0000001", true}, {"+12.5", true},
        {"+0.0", true},        {"-.5", true},         {"1.12345678", false},  {"0.123456789", false},
        {"1.5e+02", false},    {"12345678.5", false}, {"-1234.5678", true},   {"-123.4567", true},
    };
    std::mt19937_64 rng(60);
    std::vector<std::string> random_texts;
    for (int i = 0; i < 3000; ++i) {
        // Gives 0 to 7 decimals, with values below 10000 and up to two extra leading zeros.
        const int decimals = static_cast<int>(rng() % 8);
        const std::uint64_t limit = 10000 * static_cast<std::uint64_t>(std::pow(10, decimals));
        random_texts.push_back(decimal_text(rng() % limit, decimals, rng() % 2 == 0, static_cast<int>(rng() % 3)));
    }
    // The cases keep pointers into these strings, so this may only run once random_texts is
    // complete: a later push_back could move the strings. The false is a filler that is never
    // checked.
    for (const std::string& t : random_texts) cases.push_back({t.c_str(), false});
    // Must equal the number of cases written out above. If one is added there without raising
    // this, its built flag goes unchecked.
    const std::size_t fixed_cases = 24;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string text = cases[i].text;
        SCOPED_TRACE(text);
        // The same number stands in all three coordinate columns, so one row tests the x, y and z
        // targets alike.
        const std::string row = "      1          6           0   " + text + "  " + text + "  " + text + "\n";
        // Only the first row is read. The second puts more bytes behind it, unlike the test of a
        // row at the very end of memory.
        const std::string rows_text = row + row;
        LineFile file = LineFile::from_memory(rows_text, 10, "memory");
        std::int32_t centre = 0, atomic = 0, type = 0;
        double x = 0, y = 0, z = 0;
        // Width 12 and 8 decimals, the same numbers that are passed to formatted below. Each
        // coordinate has its own copy, since the read sets them separately.
        textrec::FixedPointCopy fx{12, 8}, fy{12, 8}, fz{12, 8};
        ASSERT_NO_THROW(textrec::freeread(file, {textrec::into(centre), textrec::into(atomic), textrec::into(type),
                                                 textrec::into(x, fx), textrec::into(y, fy), textrec::into(z, fz)}));
        EXPECT_EQ(x, std::strtod(text.c_str(), nullptr));
        // Holds for zeros as well: "-0.000000" must keep its minus and "+0.0" must not gain one.
        EXPECT_EQ(std::signbit(x), text[0] == '-');
        for (const textrec::FixedPointCopy* f : {&fx, &fy, &fz}) {
            // The random texts come after the fixed ones. For them a field may be missing, but one
            // that is ready must still be right.
            if (i < fixed_cases) {
                EXPECT_EQ(f->ready, cases[i].built);
            }
            if (f->ready) {
                // The field has no terminating null, so its length is given.
                EXPECT_EQ(std::string(f->chars, 12), formatted(text, 12, 8));
            }
        }
    }
}

// A row the general reader takes leaves no field ready, even one a read
// before built.
TEST(FixedPointOfDecimal, GeneralReadLeavesNoField) {
    // The rows differ only in the comma after 1.5, which sends the second one to the general
    // reader.
    const std::string text = "1 6 0 1.5 2.5 3.5\n1 6 0 1.5, 2.5 3.5\n";
    LineFile file = LineFile::from_memory(text, 10, "memory");
    std::int32_t centre = 0, atomic = 0, type = 0;
    double x = 0, y = 0, z = 0;
    textrec::FixedPointCopy fx{12, 8}, fy{12, 8}, fz{12, 8};
    textrec::freeread(file, {textrec::into(centre), textrec::into(atomic), textrec::into(type), textrec::into(x, fx),
                             textrec::into(y, fy), textrec::into(z, fz)});
    // Needed for the last check to mean anything: the fields have to be ready first, so that the
    // second read has something to withdraw.
    EXPECT_TRUE(fx.ready && fy.ready && fz.ready);
    textrec::freeread(file, {textrec::into(centre), textrec::into(atomic), textrec::into(type), textrec::into(x, fx),
                             textrec::into(y, fy), textrec::into(z, fz)});
    // The general reader still delivers the value. Only the finished field is absent, and a caller
    // that ignored ready would print the text of the row before.
    EXPECT_EQ(y, 2.5);
    EXPECT_FALSE(fx.ready || fy.ready || fz.ready);
}

}  // namespace
