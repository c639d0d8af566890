#include "textrec/fixed_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;
using textrec::FixedText;

TEST(FixedText, StoringRuleCutsOrPadsToTheWidth) {
    struct Case {
        std::string value;
        std::string field;  // as a width-5 field holds it
    };
    const Case cases[] = {
        {"", "     "},         {"ab", "ab   "},        {"abcde", "abcde"},
        {"abcdefgh", "abcde"}, {"\t\0x"s, "\t\0x  "s},  // tab and NUL are stored as they are
        {" a ", " a   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        FixedText<5> f(std::string(5, '#'));
        f.assign(c.value);
        EXPECT_EQ(std::string(f.view()), c.field);
    }
    EXPECT_EQ(FixedText<79>().view(), std::string(79, ' '));
    EXPECT_EQ(FixedText<2>("Zn").view(), "Zn");
}

TEST(FixedText, TrimLooksOnlyForTrailingBlanks) {
    struct Case {
        std::string text;
        int length;
    };
    const Case cases[] = {
        {std::string(79, ' '), 0},
        {"", 0},
        {"ab  ", 2},
        {"  ab", 4},
        {"a b ", 3},
        {"ab\t  ", 3},   // a trailing tab is text
        {"ab\0  "s, 3},  // so is a NUL
        {"ab \r", 4},    // and a CR
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(textrec::trimlength(c.text), c.length);
        EXPECT_EQ(textrec::trimmed(c.text), c.text.substr(0, static_cast<std::size_t>(c.length)));
    }
    EXPECT_EQ(textrec::trimlength(FixedText<79>("ab").view()), 2);
    // The last non-blank at every place of texts of every length up to 40
    // (the blanks are looked at eight at a time).
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t last = 0; last < length; ++last) {
            std::string text(length, ' ');
            text[last] = last % 2 == 0 ? 'x' : '\t';
            ASSERT_EQ(textrec::trimlength(text), static_cast<int>(last) + 1) << length << " " << last;
        }
    }
}

TEST(FixedText, FindtextIsExactAndOneBased) {
    const std::string line = std::string(25, ' ') + "Z-Matrix orientation:";
    const FixedText<200> field(line);
    EXPECT_EQ(textrec::findtext(field.view(), "Z-Matrix orientation:"), 26);
    EXPECT_EQ(textrec::findtext(field.view(), "Z-matrix orientation:"), 0);
    EXPECT_EQ(textrec::findtext(field.view(), "z-matrix ORIENTATION:"), 0);
    EXPECT_EQ(textrec::findtext("abab", "ab"), 1);
    EXPECT_EQ(textrec::findtext("xabab", "ba"), 3);
    EXPECT_EQ(textrec::findtext("ab", "abc"), 0);
    // The padding is part of the field: a label past the cut is gone.
    EXPECT_EQ(textrec::findtext(FixedText<10>("123456789NAtoms=").view(), "NAtoms="), 0);
}

TEST(FixedText, SametextPadsTheShorterWithBlanks) {
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    const Case cases[] = {
        {std::string(79, ' '), " ", true},
        {std::string(79, ' '), "", true},
        {"\t" + std::string(78, ' '), " ", false},  // a tab is no blank
        {"\0"s + std::string(78, ' '), " ", false},
        {"abc  ", "abc", true},
        {"abc", "abc  ", true},
        {"abc  x", "abc", false},
        {" abc", "abc", false},  // leading blanks count
        {"ABC", "abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.a) + " vs " + testing::PrintToString(c.b));
        EXPECT_EQ(textrec::sametext(c.a, c.b), c.same);
        EXPECT_EQ(textrec::sametext(c.b, c.a), c.same);
    }
}

TEST(FixedText, JointextThenStoreCutsAtTheWidth) {
    EXPECT_EQ(textrec::jointext("sp", "0001.gjf"), "sp0001.gjf");
    EXPECT_EQ(textrec::jointext("", ""), "");
    const std::string joined = textrec::jointext(std::string(75, 'a'), "0001.gjf");
    EXPECT_EQ(FixedText<79>(joined).view(), std::string(75, 'a') + "0001");
    EXPECT_EQ(textrec::jointext("a  ", " b"), "a   b");  // blanks are kept
}

}  // namespace
