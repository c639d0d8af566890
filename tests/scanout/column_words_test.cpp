// The word tricks of the atom-row reading against their byte-by-byte
// meaning, for every byte of each class a row may hold, in runs and alone
// among other bytes, at every length from 0 to 16 columns.

#include "scanout/column_words.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace {

struct ByteClass {
    const char* name;
    unsigned first, last;  // the bytes of the class
    bool digit, blank;
};

constexpr ByteClass byte_classes[] = {
    {"digits", '0', '9', true, false}, {"colon", ':', ':', false, false},  {"slash", '/', '/', false, false},
    {"point", '.', '.', false, false}, {"minus", '-', '-', false, false},  {"blank", ' ', ' ', false, true},
    {"NUL", 0x00, 0x00, false, false}, {"high", 0x80, 0xFF, false, false},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The high bit of each byte of the eight from p that is not a digit.
std::uint64_t non_digits_one_by_one(const char* p) {
    std::uint64_t mask = 0;
    for (int k = 0; k < 8; ++k)
        if (!is_digit(p[k])) mask |= std::uint64_t{0x80} << (8 * k);
    return mask;
}

bool blank_one_by_one(const char* p, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k)
        if (p[k] != ' ') return false;
    return true;
}

// Checks every trick on the 24 bytes of `bytes` (the blank test over the
// first 0 to 16 of them); false after the first difference.
bool tricks_agree(const std::string& bytes) {
    const char* p = bytes.data();
    for (std::size_t at = 0; at <= 16; at += 8) {
        SCOPED_TRACE(testing::Message() << "word at " << at);
        const std::uint64_t w = scanout::word_at(p + at);
        for (std::size_t k = 0; k < 8; ++k) {
            if (((w >> (8 * k)) & 0xFF) != static_cast<unsigned char>(p[at + k])) {
                ADD_FAILURE() << "byte " << k << " of the word is not column " << at + k;
                return false;
            }
        }
        if (scanout::non_digits(w) != non_digits_one_by_one(p + at)) {
            ADD_FAILURE() << "non_digits " << std::hex << scanout::non_digits(w) << ", want "
                          << non_digits_one_by_one(p + at);
            return false;
        }
    }
    for (std::size_t n = 0; n <= 16; ++n) {
        if (scanout::blank_columns(p, n) != blank_one_by_one(p, n)) {
            ADD_FAILURE() << "blank_columns of " << n << " columns: " << scanout::blank_columns(p, n);
            return false;
        }
    }
    return true;
}

// Each byte of each class as a run of 0 to 16 columns followed by bytes of
// another kind, and alone at each of those columns among others: beside a
// digit where the byte is none, beside a blank where it is one, and beside
// bytes of its own class.
TEST(ColumnWords, EveryByteClassAtEveryLength) {
    for (const ByteClass& c : byte_classes) {
        SCOPED_TRACE(c.name);
        const char others[] = {c.digit ? ' ' : '5', c.blank ? 'x' : ' ', static_cast<char>(c.last)};
        for (unsigned b = c.first; b <= c.last; ++b) {
            for (std::size_t n = 0; n <= 16; ++n) {
                for (const char other : others) {
                    SCOPED_TRACE(testing::Message() << "byte " << b << ", length " << n << ", beside "
                                                    << static_cast<int>(static_cast<unsigned char>(other)));
                    std::string run(24, other);
                    run.replace(0, n, n, static_cast<char>(b));
                    std::string alone(24, other);
                    alone[n] = static_cast<char>(b);
                    if (!tricks_agree(run) || !tricks_agree(alone)) return;
                }
            }
        }
    }
}

// Eight digits, the leftmost in the lowest byte, with zero bytes for zeros.
TEST(ColumnWords, EightDigitValue) {
    struct Case {
        const char* columns;  // eight
        std::uint32_t value;
    };
    const Case cases[] = {
        {"00000000", 0},
        {"12345678", 12345678},
        {"99999999", 99999999},
        {"00000001", 1},
        {"10000000", 10000000},
        {"09080706", 9080706},
        {"\0\0"
         "345678",
         345678},
        {"\0\0\0\0\0\0\0\0", 0},
        {"1\0\0\0\0\0\0"
         "2",
         10000002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.columns, 8)));
        EXPECT_EQ(scanout::eight_digit_value(scanout::word_at(c.columns)), c.value);
    }
    // Any digits, with each column a zero byte now and then.
    std::mt19937_64 rng(88);
    for (int i = 0; i < 20000; ++i) {
        char columns[8];
        std::uint32_t want = 0;
        for (char& d : columns) {
            const unsigned digit = static_cast<unsigned>(rng() % 11);
            d = digit == 10 ? '\0' : static_cast<char>('0' + digit);
            want = want * 10 + (digit == 10 ? 0 : digit);
        }
        ASSERT_EQ(scanout::eight_digit_value(scanout::word_at(columns)), want) << std::string(columns, 8);
    }
}

}  // namespace
