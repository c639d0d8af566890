#pragma once
// Element symbols by atomic number, two characters each.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace generate {

// Index 0 is a ghost centre (Bq); 1 to 109 hydrogen to meitnerium.
extern const std::array<std::string_view, 110> IND2NAME;

// The symbol for any atomic number: IND2NAME for 0 to 109, the symbols of
// 110 to 118, and "X " for every other value.
std::string_view element_symbol(std::int32_t atomic_number);

// The atomic number a geometry label names: its element symbol (one or two
// letters, in any case, then anything but a letter: "C1", "Cl(Fragment=1)",
// "C-CT"; of two letters that make no symbol the first, "Hw"), or an atomic
// number. The dummy "X" gives -1, the ghost "Bq" 0;
// nothing for a label that names no element.
std::optional<std::int32_t> element_of_label(std::string_view label);

}  // namespace generate
