#pragma once
// Element symbols by atomic number, two characters each.

#include <array>
#include <cstdint>
#include <string_view>

namespace generate {

// Index 0 is a ghost centre (Bq); 1 to 109 hydrogen to meitnerium.
extern const std::array<std::string_view, 110> IND2NAME;

// The symbol for any atomic number: IND2NAME for 0 to 109, the symbols of
// 110 to 118, and "X " for every other value.
std::string_view element_symbol(std::int32_t atomic_number);

}  // namespace generate
