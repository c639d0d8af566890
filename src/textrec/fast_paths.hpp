#pragma once
// The fast paths in force. Each sits beside its plain twin in one module and
// gives the same results. The CMake list PARVOLITE_FAST_PATHS names those in
// force (all five by default); every other one is replaced by its twin, and
// the empty list builds the plain program, on which the whole test suite
// runs as well.

namespace textrec::fast_paths {

// "label": the label search over the whole read buffer, not line by line
// (LineReader::find_line_containing).
inline constexpr bool label = PARVOLITE_FAST_LABEL != 0;
// "rows": an atom row in its usual columns read at those columns, not by the
// free-format reading (scanout::next_atom_row).
inline constexpr bool rows = PARVOLITE_FAST_ROWS != 0;
// "field": the coordinate field of a row read at its columns built from the
// coordinate's printed text, not from its value (generate::format_coordinate;
// it has the text only with "rows" and is used only with "line").
inline constexpr bool field = PARVOLITE_FAST_FIELD != 0;
// "line": a geometry line built in one buffer, not as a layout
// (generate::write_geometry_line).
inline constexpr bool line = PARVOLITE_FAST_LINE != 0;
// "open": a point file its open made taken as new and empty, without looking
// at it (LineWriter::openreplace).
inline constexpr bool open = PARVOLITE_FAST_OPEN != 0;

}  // namespace textrec::fast_paths
