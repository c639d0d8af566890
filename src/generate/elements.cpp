/*
 * Turns an atomic number into the symbol that opens a geometry line, by range checks over two
 * constant tables.
 */
#include "generate/elements.hpp"

namespace generate {

// An entry's position is its atomic number, so the order is fixed. One-letter symbols keep a
// trailing blank: write_geometry_line copies two bytes and leaves its fast path for any other
// length.
const std::array<std::string_view, 110> IND2NAME = {
    "Bq", "H ", "He", "Li", "Be", "B ", "C ", "N ", "O ", "F ", "Ne", "Na", "Mg", "Al", "Si", "P ", "S ", "Cl", "Ar",
    "K ", "Ca", "Sc", "Ti", "V ", "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb",
    "Sr", "Y ", "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I ", "Xe", "Cs", "Ba",
    "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W ", "Re",
    "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U ", "Np", "Pu",
    "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db", "Sg", "Bh", "Hs", "Mt",
};

namespace {
constexpr std::array<std::string_view, 9> heaviest = {"Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og"};
}

std::string_view element_symbol(std::int32_t atomic_number) {
    // The cast would turn a negative number into a huge index, hence the lower bound.
    if (atomic_number >= 0 && atomic_number < 110) return IND2NAME[static_cast<std::size_t>(atomic_number)];
    // Offset by 110: 112 gives index 2, "Cn".
    if (atomic_number >= 110 && atomic_number <= 118) return heaviest[static_cast<std::size_t>(atomic_number - 110)];
    return "X ";
}

}  // namespace generate
