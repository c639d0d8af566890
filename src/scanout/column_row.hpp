#pragma once
// Gaussian 09 prints every atom row of an orientation table in fixed columns:
// centre number, atomic number and atomic type as I7, I11 and I12, four
// blanks, then x, y and z as F12.6. A row in exactly that layout is read
// here straight from its columns, to the values the free-format reading of
// the same line gives; any other row is left to that reading.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scanout/scan_reader.hpp"

namespace scanout {

inline constexpr std::size_t column_row_length = 70;

// Which of a row's bytes are blanks and which are digits: bit i for byte i.
struct RowBytes {
    __extension__ using Bits = unsigned __int128;
    Bits blank = 0;
    Bits digit = 0;
};

// The classes of the first column_row_length bytes of `line` (which has at
// least that many); with vector compares where the machine has them.
RowBytes classify_row_bytes(const char* line);
// The same, one byte at a time.
RowBytes classify_row_bytes_bytewise(const char* line);

// Reads `line` (without its line end) when it is a row in Gaussian's
// columns with six-decimal coordinates, whole parts of at most four digits
// and integers of at most eight: the atomic number, the coordinates, and
// with a field width the coordinates' fixed-point fields, as next_atom_row
// gives them. False, with `row` unspecified, for every other line.
bool read_column_row(std::string_view line, int field_width, int field_decimals, AtomRow& row);

}  // namespace scanout
