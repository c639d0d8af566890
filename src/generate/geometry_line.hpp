#pragma once
// One geometry line of a point file: the element symbol, two blanks and the
// x, y and z coordinates in fields of 12 columns with 8 decimals.

#include "scanout/scan_reader.hpp"
#include "textrec/line_writer.hpp"

namespace generate {

void write_geometry_line(textrec::LineWriter& out, const scanout::AtomRow& row);
// The same line written as a layout of five elements: the plain twin of the
// one buffer write_geometry_line fills.
void write_geometry_line_plain(textrec::LineWriter& out, const scanout::AtomRow& row);

}  // namespace generate
