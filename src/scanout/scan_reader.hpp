#pragma once
// Reader of a Gaussian 09 scan job's text output. It reads the atom count from
// the first line holding "NAtoms=" and then visits every "Z-Matrix
// orientation:" table in file order, handing out its atom rows one at a time.
// Everything else in the output is passed over; no geometry is stored whole.

#include <cstdint>
#include <string>
#include <string_view>

#include "textrec/line_reader.hpp"

namespace scanout {

inline constexpr int scan_unit = 10;
inline constexpr std::string_view atom_count_label = "NAtoms=";
inline constexpr std::string_view block_label = "Z-Matrix orientation:";
// A label counts only within the first columns of a line.
inline constexpr std::size_t label_columns = 200;
// Atomic number Gaussian gives the dummy centres of a Z-matrix.
inline constexpr std::int32_t dummy_centre = -1;

// Searches forward for the first line holding `label` in its first 200
// columns; 1 with that line next to be read, 0 at the end of the file.
int loclabel(textrec::LineReader& file, std::string_view label);

// Where the atom count is read from, as far as the search found it.
struct AtomCountLine {
    bool found = false;
    std::uint64_t number = 0;  // its line number, from 1 (not found: where the search stopped)
    std::string text;          // its first 200 columns, trailing blanks dropped
    // Not found because a 0x1A line stopped the search, at `number`.
    bool stopped_at_end_mark = false;
};

// The charge and multiplicity Gaussian prints before its first geometry:
// the first line that holds "Charge =" and after it "Multiplicity =" in its
// first 200 columns, looked for up to the first "NAtoms=" line (that line
// included).
struct ChargeLine {
    bool found = false;
    std::uint64_t number = 0;  // from 1
    std::string text;          // its first 200 columns, trailing blanks dropped
    std::int32_t charge = 0;
    std::int32_t multiplicity = 0;
};

// The second value of the first line holding "NAtoms="; the file is left at
// its beginning. `where`, when given, is filled in before the count is read,
// so that it tells where a count that cannot be read was looked for;
// `charge`, when given, gets the charge line the lines up to it hold.
std::int32_t read_atom_count(textrec::LineReader& file, AtomCountLine* where = nullptr, ChargeLine* charge = nullptr);

// Positions the file on the first atom row of the next table; false when
// there is none.
bool next_block(textrec::LineReader& file);

// The lines Gaussian prints where an optimisation ends, about the geometry
// of the last table before them: converged ("Optimization completed", also
// "... on the basis of negligible forces."), or given up.
inline constexpr std::string_view optimisation_completed_label = "Optimization completed";
inline constexpr std::string_view optimisation_stopped_label = "Optimization stopped.";
enum class OptimisationEnd { none, completed, stopped };
// The table search looks for them by their "z", rarer in Gaussian's output
// than the "O" they begin with.
inline constexpr std::size_t optimisation_end_anchor = 6;

// next_block, telling also which of those lines the search met first in the
// lines it passed over, those after the table before (the label line's four
// lines and the atom rows are read, not searched).
bool next_block(textrec::LineReader& file, OptimisationEnd& after_previous);

// Gaussian prints each coordinate of a row in 12 columns with six decimals.
inline constexpr int printed_coordinate_width = 12;
inline constexpr int printed_coordinate_decimals = 6;

struct AtomRow {
    std::int32_t IELE = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // For a row read at Gaussian's columns: x, y and z as printed there, one
    // after the other, which the geometry line may build its fields from.
    bool has_printed = false;
    char printed[3 * printed_coordinate_width] = {};
};

// Reads the next atom row: centre number, atomic number, atomic type, x, y, z.
AtomRow next_atom_row(textrec::LineReader& file);

}  // namespace scanout
