// Element symbols by atomic number and the width of the point number.

#include "generate/elements.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "generate/point_writer.hpp"

namespace {

// One-letter symbols carry a trailing blank, so "H " and "He" both fill two columns.
TEST(Elements, TableEntriesAreTwoColumnSymbols) {
    struct Case {
        int z;
        const char* symbol;
    };
    const Case cases[] = {{0, "Bq"},  {1, "H "},  {2, "He"},  {6, "C "},   {26, "Fe"},  {53, "I "},
                          {54, "Xe"}, {74, "W "}, {92, "U "}, {103, "Lr"}, {108, "Hs"}, {109, "Mt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        // This indexes the table directly, so a case here must stay within 0 to 109; numbers
        // outside that range belong in the next test, which calls only element_symbol.
        EXPECT_EQ(generate::IND2NAME[static_cast<std::size_t>(c.z)], c.symbol);
        EXPECT_EQ(generate::element_symbol(c.z), c.symbol);
    }
    // Joining the entries pins the whole table, order included: 110 symbols of two columns make
    // 220 characters, so a missing, swapped or unpadded entry changes the string.
    std::string whole;
    for (std::string_view s : generate::IND2NAME) whole += s;
    EXPECT_EQ(whole,
              "BqH HeLiBeB C N O F NeNaMgAlSiP S ClArK CaScTiV CrMnFeCoNiCuZnGaGeAsSeBrKrRbSrY ZrNbMoTcRuRhPdAgCdInSnSb"
              "TeI XeCsBaLaCePrNdPmSmEuGdTbDyHoErTmYbLuHfTaW ReOsIrPtAuHgTlPbBiPoAtRnFrRaAcThPaU NpPuAmCmBkCfEsFmMdNo"
              "LrRfDbSgBhHsMt");
}

TEST(Elements, NumbersBeyondTheTable) {
    struct Case {
        int z;
        const char* symbol;
    };
    // Symbols go on to 118; from 119 up, and for negative numbers down to INT_MIN, the answer is
    // "X ".
    const Case cases[] = {{110, "Ds"}, {111, "Rg"}, {112, "Cn"}, {113, "Nh"},     {114, "Fl"},
                          {115, "Mc"}, {116, "Lv"}, {117, "Ts"}, {118, "Og"},     {119, "X "},
                          {200, "X "}, {-1, "X "},  {-5, "X "},  {INT_MIN, "X "}, {INT_MAX, "X "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_EQ(generate::element_symbol(c.z), c.symbol);
    }
}

TEST(PointNumber, HasFourDigitsThenAsManyAsItNeeds) {
    struct Case {
        int point;
        int width;
    };
    // The cases sit on both sides of each change: 9999 still fits the minimum of four, 10000 takes
    // five, and INT_MAX (2147483647) takes ten.
    const Case cases[] = {{0, 4},     {1, 4},      {999, 4},       {9999, 4},        {10000, 5},
                          {99999, 5}, {100000, 6}, {999999999, 9}, {1000000000, 10}, {INT_MAX, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(generate::point_number_width(c.point), c.width);
    }
}

}  // namespace

namespace {

TEST(Elements, LabelsNameTheirElement) {
    struct Case {
        const char* label;
        std::optional<std::int32_t> z;
    };
    // Case is ignored, and a label may go on after its symbol. "Hw" gives hydrogen although no
    // element has that symbol, yet "Variables:" gives nothing although V is one. "B1=1.42" counts
    // as boron, while "D1=180." names no element. "X" gives -1, a result distinct from nullopt.
    const Case cases[] = {
        {"C", 6},
        {"C1", 6},
        {"Cl", 17},
        {"CL", 17},
        {"cl2", 17},
        {"C-CT", 6},
        {"Cl(Fragment=1)", 17},
        {"Hw", 1},
        {"HW1", 1},
        {"8", 8},
        {"X", -1},
        {"X3", -1},
        {"Xe", 54},
        {"Bq", 0},
        {"Og", 118},
        {"Variables:", std::nullopt},
        {"B1=1.42", 5},
        {"D1=180.", std::nullopt},
        {"", std::nullopt},
        {"-C", std::nullopt},
        {"200", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(generate::element_of_label(c.label), c.z);
    }
}

}  // namespace
