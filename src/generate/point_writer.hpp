#pragma once
// The generation loop: one Gaussian input file per geometry table of the scan
// output, named after the template with the point number before ".gjf", with
// the template's head and tail around the table's geometry and the checkpoint
// and wavefunction additions that the mode asks for.

#include <cstdint>
#include <functional>
#include <string_view>

#include "template/template_table.hpp"
#include "textrec/fixed_text.hpp"
#include "textrec/line_file.hpp"

namespace generate {

inline constexpr int point_unit = 20;

struct GenerationInput {
    std::string_view STDINPUTFILE;  // the template path field (200 columns)
    std::int32_t ISEL = 0;          // 1 wfn, 2 chk, 3 both, other: neither
    std::string_view NEWWFNFILE;    // prefix of the wfn and chk names (200 columns)
    const tmpl::TemplateTable* table = nullptr;
};

inline bool wants_wfn(std::int32_t isel) { return isel == 1 || isel == 3; }
inline bool wants_chk(std::int32_t isel) { return isel == 2 || isel == 3; }

// Width of the point number: four digits, more above 9999.
int point_number_width(std::int32_t point);

// Opens a point file for writing (openreplace with unit 20 in a real run).
using PointFileOpener = std::function<textrec::LineFile(std::string_view name)>;

// Runs the generation loop over the scan output; returns the number of points.
// A signal noted by an InterruptGuard (textrec/interrupt.hpp) ends it with a
// RunStop of status 128 + the signal, before a point or after an atom row;
// the file being written is then removed.
std::int32_t generate_points(textrec::LineFile& scan, textrec::LineFile& console_out, const GenerationInput& input,
                             std::int32_t NATM, const PointFileOpener& open_point);

// The generation of a real run: the point files by openreplace with unit 20,
// created and written, with the " Generating " lines, on a thread of their
// own while the scan output is read (textrec/write_behind.hpp); outputs and
// failures as generate_points with that opener would give them. A signal
// stops the writing between two points' work, or within a large point
// between two blocks of its lines; the file then being written is removed.
std::int32_t generate_point_files(textrec::LineFile& scan, textrec::LineFile& console_out, const GenerationInput& input,
                                  std::int32_t NATM);

}  // namespace generate
