#include "generate/point_writer.hpp"

#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "generate/elements.hpp"
#include "scanout/scan_reader.hpp"
#include "textrec/failure.hpp"
#include "textrec/interrupt.hpp"
#include "textrec/layout.hpp"
#include "textrec/write_behind.hpp"

namespace generate {

namespace {

using textrec::line_break;
using textrec::literal;
using textrec::text;

textrec::Element number(std::int32_t point) {
    const int w = point_number_width(point);
    return textrec::zero_filled(point, w, w);
}

constexpr int coordinate_width = 12;
constexpr int coordinate_decimals = 8;

// The field the row reader built from the coordinate's text, else the value formatted.
char* put_coordinate(char* out, double value, const textrec::FixedPointCopy& field) {
    if (field.ready)
        std::memcpy(out, field.chars, coordinate_width);
    else
        textrec::format_fixed_point(out, value, coordinate_width, coordinate_decimals);
    return out + coordinate_width;
}

// An atom's line: the element symbol, two blanks, then x, y and z in fixed
// point, built in one piece (one element to write instead of five).
class AtomLine {
public:
    explicit AtomLine(const scanout::AtomRow& row) {
        const std::string_view symbol = element_symbol(row.IELE);
        char* p = chars_;
        p += symbol.copy(p, max_symbol_length);
        *p++ = ' ';
        *p++ = ' ';
        p = put_coordinate(p, row.x, row.x_field);
        p = put_coordinate(p, row.y, row.y_field);
        p = put_coordinate(p, row.z, row.z_field);
        length_ = static_cast<std::size_t>(p - chars_);
    }
    std::string_view view() const { return {chars_, length_}; }

private:
    static constexpr std::size_t max_symbol_length = 2;
    char chars_[max_symbol_length + 2 + std::size_t{3} * coordinate_width];
    std::size_t length_;
};

// Stops the writing for a signal: removes the point file being written, if
// there is one, and names it. `out` is the file the loop is at (none between
// points).
using StopWriting = std::function<std::optional<std::string>(textrec::LineFile* out)>;

// Ends the run for SIGINT or SIGTERM, with status 128 + the signal; the
// point file being written is incomplete and is removed.
[[noreturn]] void stop_interrupted(int sig, textrec::LineFile* out, const StopWriting& stop) {
    std::string message = "parvolite: interrupted by signal " + std::to_string(sig) + "; ";
    if (const std::optional<std::string> removed = stop(out))
        message += "the incomplete file " + *removed + " was removed";
    else
        message += "no file was being written";
    throw textrec::RunStop{128 + sig, message};
}

// Polled once per atom row: the signal check itself stays in line.
void stop_if_interrupted(textrec::LineFile* out, const StopWriting& stop) {
    if (const int sig = textrec::interrupt_signal(); sig != 0) stop_interrupted(sig, out, stop);
}

void write_point(textrec::LineFile& out, textrec::LineFile& scan, const GenerationInput& input, std::int32_t NATM,
                 std::int32_t IPOINT, const StopWriting& stop) {
    const tmpl::TemplateTable& table = *input.table;
    const std::string_view prefix = textrec::trimmed(input.NEWWFNFILE);
    if (wants_chk(input.ISEL))
        textrec::writeline(out, {literal("%chk="), text(prefix), number(IPOINT), literal(".chk")});

    for (std::int32_t i = 1; i < table.IGEOMSTART; ++i) {
        const std::string_view entry = table.entry(i).view();
        if (wants_wfn(input.ISEL) && textrec::findtext(entry, "#") != 0)
            textrec::writeline(out, {text(textrec::trimmed(entry)), literal(" out=wfn")});
        else
            textrec::writeline(out, {text(entry)});
    }

    // Dummy centres (atomic number -1) are listed in the table but not counted
    // by NAtoms: they are passed over, and rows are read until NATM real atoms
    // are written.
    for (std::int32_t written = 0; written < NATM;) {
        const scanout::AtomRow row = scanout::next_atom_row(scan, coordinate_width, coordinate_decimals);
        if (row.IELE == scanout::dummy_centre) continue;
        textrec::writeline(out, {text(AtomLine(row).view())});
        ++written;
        stop_if_interrupted(&out, stop);
    }

    for (std::int32_t i = table.IGEOMEND + 1; i <= table.NLINE; ++i)
        textrec::writeline(out, {text(table.entry(i).view())});

    if (wants_wfn(input.ISEL)) textrec::writeline(out, {text(prefix), number(IPOINT), text(".wfn"), line_break()});
}

}  // namespace

int point_number_width(std::int32_t point) {
    int digits = 1;
    for (std::int32_t v = point; v >= 10; v /= 10) ++digits;
    return digits < 4 ? 4 : digits;
}

namespace {

// The loop itself; `announce` prints a point's " Generating " line.
std::int32_t generation_loop(textrec::LineFile& scan, const GenerationInput& input, std::int32_t NATM,
                             const std::function<void(std::string_view name)>& announce,
                             const PointFileOpener& open_point, const StopWriting& stop) {
    std::int32_t IPOINT = 0;
    textrec::FixedText<200> NEWGJFFILE;
    const int L = textrec::trimlength(input.STDINPUTFILE);
    const std::string_view base = input.STDINPUTFILE.substr(0, static_cast<std::size_t>(L > 4 ? L - 4 : 0));
    for (;;) {
        stop_if_interrupted(nullptr, stop);
        if (!scanout::next_block(scan)) break;
        ++IPOINT;
        textrec::formatinto(NEWGJFFILE, {text(base), number(IPOINT), literal(".gjf")});
        const std::string_view name = textrec::trimmed(NEWGJFFILE.view());
        announce(name);
        textrec::LineFile out = open_point(name);
        write_point(out, scan, input, NATM, IPOINT, stop);
        textrec::closefile(out);
    }
    return IPOINT;
}

constexpr std::string_view generating = " Generating ";

}  // namespace

std::int32_t generate_points(textrec::LineFile& scan, textrec::LineFile& console_out, const GenerationInput& input,
                             std::int32_t NATM, const PointFileOpener& open_point) {
    const auto announce = [&](std::string_view name) {
        textrec::writeline(console_out, {literal(generating), text(name)});
    };
    const auto stop = [](textrec::LineFile* out) -> std::optional<std::string> {
        if (out == nullptr) return std::nullopt;
        std::string name = out->name();
        out->discard();
        return name;
    };
    return generation_loop(scan, input, NATM, announce, open_point, stop);
}

std::int32_t generate_point_files(textrec::LineFile& scan, textrec::LineFile& console_out, const GenerationInput& input,
                                  std::int32_t NATM) {
    textrec::WriteBehind behind(console_out);
    // The file being written is the one behind: the loop is ahead of it.
    const StopWriting stop_behind = [&](textrec::LineFile*) { return behind.stop_for_interrupt(); };
    std::int32_t points = 0;
    try {
        const auto announce = [&](std::string_view name) { behind.line(std::string(generating) + std::string(name)); };
        const auto open = [&](std::string_view name) {
            return textrec::LineFile::written_behind(behind, name, point_unit);
        };
        points = generation_loop(scan, input, NATM, announce, open, stop_behind);
    } catch (...) {
        behind.finish_after(std::current_exception());
        // The work behind stopped for a signal before the failure.
        stop_interrupted(textrec::interrupt_signal(), nullptr, stop_behind);
    }
    if (!behind.finish()) stop_interrupted(textrec::interrupt_signal(), nullptr, stop_behind);
    return points;
}

}  // namespace generate
