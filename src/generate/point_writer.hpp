#pragma once
// The generation loop: one Gaussian input file per geometry table of the scan
// output, named after the template with the point number before ".gjf", with
// the template's head and tail around the table's geometry and the checkpoint
// and wavefunction additions that the mode asks for.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "template/template_table.hpp"
#include "textrec/failure.hpp"
#include "textrec/fixed_text.hpp"
#include "textrec/line_reader.hpp"
#include "textrec/line_writer.hpp"

namespace generate {

inline constexpr int point_unit = 20;

// A path's field: the dialogue reads each path into 200 columns, and the
// generation builds each point file's name in as many.
inline constexpr std::size_t path_columns = 200;
using PathField = textrec::FixedText<path_columns>;
// The template path's last characters, a dot and three more (".gjf"), which
// the point number and ".gjf" take the place of.
inline constexpr std::size_t extension_length = 4;

// A hold on the set of point files, against another run writing the same
// files at the same time (see run::PointFilesLock).
class PointFilesClaim {
public:
    // Once the first table is found, before that point is announced or its
    // file touched. May end the run.
    virtual void take(std::string_view first_point_file) = 0;
    // Once the first point file is open for writing: from then on it is the
    // point's own, and what happens to it is the generation's business.
    virtual void first_file_opened() noexcept = 0;

protected:
    ~PointFilesClaim() = default;
};

// Told of the first point: before it is announced, and once its file is
// written, with the atomic numbers of its table (dummy centres left out).
class FirstPointWatch {
public:
    virtual void announcing() = 0;
    virtual void written(std::span<const std::int32_t> atomic_numbers) = 0;

protected:
    ~FirstPointWatch() = default;
};

struct GenerationInput {
    std::string_view STDINPUTFILE;  // the template path field (200 columns)
    std::int32_t ISEL = 0;          // 1 wfn, 2 chk, 3 both, other: neither
    std::string_view NEWWFNFILE;    // prefix of the wfn and chk names (200 columns)
    const template_::TemplateTable* table = nullptr;
    // The files no point file may be (see LineWriter::openreplace).
    std::span<const textrec::KeptFile> kept;
    // The run's hold on its point files, when it takes one.
    PointFilesClaim* claim = nullptr;
    // Whoever wants to know of the first point, when anyone does.
    FirstPointWatch* first_point = nullptr;
};

inline bool wants_wfn(std::int32_t isel) { return isel == 1 || isel == 3; }
inline bool wants_chk(std::int32_t isel) { return isel == 2 || isel == 3; }

// Width of the point number: four digits, more above 9999.
int point_number_width(std::int32_t point);

// The name of point `point`'s file, as the generation builds it: the template
// path less its last four characters, the number, ".gjf"; here whatever its
// length, where the generation stops at one over 200 characters.
std::string point_file_name(std::string_view STDINPUTFILE, std::int32_t point);
// The longest template path that gives point `point` a name that fits.
int longest_template_path(std::int32_t point);
// Whether the template path ends in a dot and three characters (no dot or
// separator among them), the part that the point number and ".gjf" replace.
bool ends_in_extension(std::string_view STDINPUTFILE);

// Whether a wfn mode writes an empty line before the .wfn name: where the
// line written just before it holds more than blanks and tabs (the
// template's last line, or the last atom when the template ends in its
// geometry), Gaussian would read the name as part of that line's section.
bool empty_line_before_wfn_name(const template_::TemplateTable& table, std::int32_t NATM);

// Opens a point file for writing, given its name and the files it may not be.
using PointFileOpener =
    std::function<textrec::LineWriter(std::string_view name, std::span<const textrec::KeptFile> kept)>;

// The opener of a real run: openreplace with unit 20.
textrec::LineWriter open_point_file(std::string_view name, std::span<const textrec::KeptFile> kept);

// The generation stopped by a signal that a platform::InterruptGuard noted,
// and by memory running out: with the point file it was writing, if any.
struct Interrupted {
    int signal = 0;
    std::optional<textrec::UnfinishedFile> unfinished;
};
struct OutOfMemory {
    std::optional<textrec::UnfinishedFile> unfinished;
};

struct Generated {
    std::int32_t IPOINT = 0;  // the number of points
    // The point file whose last atom row was the scan output's last line,
    // without a line feed (that row may be cut); empty when there is none.
    std::string ended_in_unterminated_row;
    // The points, in order, whose table is the last before a line that tells
    // Gaussian's optimisation converged, or that it gave up (the first such
    // line after a table counts).
    std::vector<std::int32_t> converged;
    std::vector<std::int32_t> not_converged;
};

// Runs the generation loop over the scan output.
// A noted signal ends it, before a point, after an atom row or at a refill
// of the scan output's buffer (the table search too), with Interrupted, and
// memory running out with OutOfMemory; the file being written is then let
// go (LineWriter::abandon). Any other failure while a point is written is
// thrown again as an IoFailure that names the file as unfinished; the file
// ends after its last whole line where it can be cut back to it.
Generated generate_points(textrec::LineReader& scan, textrec::LineWriter& console_out, const GenerationInput& input,
                          std::int32_t NATM, const PointFileOpener& open_point = open_point_file);

}  // namespace generate
