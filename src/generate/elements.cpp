/*
 * Maps atomic numbers to two-character symbols and geometry labels back to atomic numbers. The
 * label search compares against element_symbol, so both directions share the same tables and a
 * changed entry affects both. One-letter symbols keep a trailing blank, which that comparison and
 * fixed-width output depend on.
 */
#include "generate/elements.hpp"

#include <algorithm>
#include <string>

namespace generate {

const std::array<std::string_view, 110> IND2NAME = {
    "Bq", "H ", "He", "Li", "Be", "B ", "C ", "N ", "O ", "F ", "Ne", "Na", "Mg", "Al", "Si", "P ", "S ", "Cl", "Ar",
    "K ", "Ca", "Sc", "Ti", "V ", "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb",
    "Sr", "Y ", "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I ", "Xe", "Cs", "Ba",
    "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W ", "Re",
    "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U ", "Np", "Pu",
    "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db", "Sg", "Bh", "Hs", "Mt",
};

namespace {
// Entry 0 is atomic number 110, continuing where IND2NAME ends.
constexpr std::array<std::string_view, 9> heaviest = {"Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og"};
}

std::string_view element_symbol(std::int32_t atomic_number) {
    // The lower bound keeps a negative number, such as -1 for a dummy, from becoming a huge index
    // in the cast.
    if (atomic_number >= 0 && atomic_number < 110) return IND2NAME[static_cast<std::size_t>(atomic_number)];
    if (atomic_number >= 110 && atomic_number <= 118) return heaviest[static_cast<std::size_t>(atomic_number - 110)];
    return "X ";
}

std::optional<std::int32_t> element_of_label(std::string_view label) {
    const auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (label.empty()) return std::nullopt;
    if (is_digit(label[0])) {
        std::int32_t number = 0;
        // Stopping once the number passes 118 keeps a long digit run from overflowing: "11899"
        // ends at 1189 and is refused. Text after the digits is ignored.
        for (std::size_t i = 0; i < label.size() && is_digit(label[i]) && number <= 118; ++i)
            number = number * 10 + (label[i] - '0');
        if (number > 118) return std::nullopt;
        return number;
    }
    std::size_t letters = 0;
    while (letters < label.size() && is_letter(label[letters])) ++letters;
    // Longer words are no labels ("Variables:").
    if (letters > 2) return std::nullopt;
    // Two letters where they make a symbol ("Cl", "CL"), else one ("Hw").
    for (std::size_t n = std::min<std::size_t>(letters, 2); n > 0; --n) {
        // Two letters go first, so "CA" is calcium (20), not carbon; "Hw" fails as a pair and then
        // matches "H " (1).
        std::string symbol(1, upper(label[0]));
        symbol += n == 2 ? lower(label[1]) : ' ';
        // element_symbol gives "X " only outside 0 to 118, so the search below would never find
        // the dummy. "Xe" has already matched as a pair.
        if (symbol == "X ") return -1;
        for (std::int32_t z = 0; z <= 118; ++z)
            if (element_symbol(z) == symbol) return z;
    }
    return std::nullopt;
}

}  // namespace generate
