#pragma once
// One geometry line of a point file: the element symbol, two blanks and the
// x, y and z coordinates in fields of 12 columns with 8 decimals.

#include "scanout/scan_reader.hpp"
#include "textrec/line_writer.hpp"

namespace generate {

inline constexpr int coordinate_width = 12;
inline constexpr int coordinate_decimals = 8;

void write_geometry_line(textrec::LineWriter& out, const scanout::AtomRow& row);
// The same line written as a layout of five elements: the plain twin of the
// one buffer write_geometry_line fills.
void write_geometry_line_plain(textrec::LineWriter& out, const scanout::AtomRow& row);

// The coordinate field of `value` (coordinate_width characters), built from
// its text as Gaussian printed it where `printed` gives that text (12
// columns, six decimals, as a row read at Gaussian's columns brings it, and
// `value` the value read from it) and the text serves.
void format_coordinate(char* out, double value, const char* printed);
// The same field from the value alone: the plain twin of the printed text.
void format_coordinate_plain(char* out, double value);

}  // namespace generate
