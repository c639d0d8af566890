#include "generate/point_writer.hpp"

#include <new>
#include <string>
#include <vector>

#include "generate/geometry_line.hpp"
#include "scanout/scan_reader.hpp"
#include "textrec/failure.hpp"
#include "textrec/layout.hpp"

namespace generate {

namespace {

using textrec::line_break;
using textrec::text;

textrec::Element number(std::int32_t point) {
    const int w = point_number_width(point);
    return textrec::zero_filled(point, w, w);
}

constexpr std::string_view point_extension = ".gjf";

// The template path less its extension: the point files' names begin with it.
std::string_view point_name_base(std::string_view STDINPUTFILE) {
    const auto L = static_cast<std::size_t>(textrec::trimlength(STDINPUTFILE));
    return STDINPUTFILE.substr(0, L > extension_length ? L - extension_length : 0);
}

template <std::size_t W>
void format_point_name(textrec::FixedText<W>& field, std::string_view STDINPUTFILE, std::int32_t point) {
    textrec::formatinto(field, {text(point_name_base(STDINPUTFILE)), number(point), text(point_extension)});
}

// Ends the generation for a noted signal. Inside a point the loop adds the
// file being written.
void stop_if_interrupted() {
    if (const int sig = platform::noted_interrupt(); sig != 0) throw Interrupted{sig, std::nullopt};
}

// Sees a noted signal at each refill of the scan output's buffer, for the
// generation only: the search for the next table may run over a long tail.
class StopAtRefill {
public:
    explicit StopAtRefill(textrec::LineReader& scan) : scan_(scan) { scan_.set_refill_check(&stop_if_interrupted); }
    ~StopAtRefill() { scan_.set_refill_check(nullptr); }
    StopAtRefill(const StopAtRefill&) = delete;
    StopAtRefill& operator=(const StopAtRefill&) = delete;

private:
    textrec::LineReader& scan_;
};

// Gaussian reads a line of blanks and tabs as a blank line.
bool holds_more_than_blanks(std::string_view line) { return line.find_first_not_of(" \t") != std::string_view::npos; }

// `prefix` is the trimmed prefix of the wfn and chk names.
// `atomic_numbers`, when given, receives the atomic numbers of the rows
// written.
void write_point(textrec::LineWriter& out, textrec::LineReader& scan, const GenerationInput& input,
                 std::string_view prefix, std::int32_t NATM, std::int32_t IPOINT,
                 std::vector<std::int32_t>* atomic_numbers) {
    const template_::TemplateTable& table = *input.table;
    if (wants_chk(input.ISEL)) textrec::writeline(out, {text("%chk="), text(prefix), number(IPOINT), text(".chk")});

    for (std::int32_t i = 1; i < table.IGEOMSTART; ++i) {
        const std::string_view entry = table.entry(i).view();
        if (wants_wfn(input.ISEL) && textrec::findtext(entry, "#") != 0)
            textrec::writeline(out, {text(textrec::trimmed(entry)), text(" out=wfn")});
        else
            textrec::writeline(out, {text(entry)});
    }

    // Dummy centres (atomic number -1) are listed in the table but not counted
    // by NAtoms: they are passed over, and rows are read until NATM real atoms
    // are written.
    for (std::int32_t written = 0; written < NATM;) {
        const scanout::AtomRow row = scanout::next_atom_row(scan);
        if (row.IELE == scanout::dummy_centre) continue;
        write_geometry_line(out, row);
        if (atomic_numbers != nullptr) atomic_numbers->push_back(row.IELE);
        ++written;
        stop_if_interrupted();
    }

    for (std::int32_t i = table.IGEOMEND + 1; i <= table.NLINE; ++i)
        textrec::writeline(out, {text(table.entry(i).view())});

    if (wants_wfn(input.ISEL)) {
        if (empty_line_before_wfn_name(table, NATM)) textrec::writeline(out, {text("")});
        textrec::writeline(out, {text(prefix), number(IPOINT), text(".wfn"), line_break()});
    }
}

// What the search after point IPOINT's table met about it (before the first
// table: nothing to tell).
void note_optimisation_end(Generated& generated, scanout::OptimisationEnd end) {
    if (generated.IPOINT == 0) return;
    if (end == scanout::OptimisationEnd::completed) generated.converged.push_back(generated.IPOINT);
    if (end == scanout::OptimisationEnd::stopped) generated.not_converged.push_back(generated.IPOINT);
}

}  // namespace

int point_number_width(std::int32_t point) {
    int digits = 1;
    for (std::int32_t v = point; v >= 10; v /= 10) ++digits;
    return digits < 4 ? 4 : digits;
}

std::string point_file_name(std::string_view STDINPUTFILE, std::int32_t point) {
    // Room for any path field and number.
    textrec::FixedText<2 * path_columns> name;
    format_point_name(name, STDINPUTFILE, point);
    return std::string(textrec::trimmed(name.view()));
}

int longest_template_path(std::int32_t point) {
    // The number and ".gjf" take the place of the path's extension, as long.
    static_assert(point_extension.size() == extension_length);
    return static_cast<int>(path_columns) - point_number_width(point);
}

bool empty_line_before_wfn_name(const template_::TemplateTable& table, std::int32_t NATM) {
    if (table.IGEOMEND < table.NLINE) return holds_more_than_blanks(table.entry(table.NLINE).view());
    // No tail: the last atom, or without atoms the head's last line.
    return NATM > 0 || holds_more_than_blanks(table.entry(table.IGEOMSTART - 1).view());
}

bool ends_in_extension(std::string_view STDINPUTFILE) {
    const std::string_view path = textrec::trimmed(STDINPUTFILE);
    if (path.size() < extension_length) return false;
    const std::string_view extension = path.substr(path.size() - extension_length);
    return extension[0] == '.' && extension.substr(1).find_first_of("./\\") == std::string_view::npos;
}

textrec::LineWriter open_point_file(std::string_view name, std::span<const textrec::KeptFile> kept) {
    return textrec::LineWriter::openreplace(name, point_unit, kept);
}

Generated generate_points(textrec::LineReader& scan, textrec::LineWriter& console_out, const GenerationInput& input,
                          std::int32_t NATM, const PointFileOpener& open_point) {
    Generated generated;
    std::int32_t& IPOINT = generated.IPOINT;
    PathField NEWGJFFILE;
    const std::string_view prefix = textrec::trimmed(input.NEWWFNFILE);
    const StopAtRefill stop_at_refill(scan);
    for (;;) {
        stop_if_interrupted();
        scanout::OptimisationEnd after_previous = scanout::OptimisationEnd::none;
        const bool found = scanout::next_block(scan, after_previous);
        note_optimisation_end(generated, after_previous);
        if (!found) break;
        ++IPOINT;
        format_point_name(NEWGJFFILE, input.STDINPUTFILE, IPOINT);
        const std::string_view name = textrec::trimmed(NEWGJFFILE.view());
        if (IPOINT == 1 && input.claim != nullptr) input.claim->take(name);
        const bool watched = IPOINT == 1 && input.first_point != nullptr;
        if (watched) input.first_point->announcing();
        textrec::writeline(console_out, {text(" Generating "), text(name)});
        textrec::LineWriter out = open_point(name, input.kept);
        if (IPOINT == 1 && input.claim != nullptr) input.claim->first_file_opened();
        std::vector<std::int32_t> atomic_numbers;
        try {
            // A signal noted while the file was opened (its emptying may wait).
            stop_if_interrupted();
            write_point(out, scan, input, prefix, NATM, IPOINT, watched ? &atomic_numbers : nullptr);
            if (scan.ended_without_line_feed()) generated.ended_in_unterminated_row = out.name();
            out.flush();
            // A signal that cut this last flush short leaves the file unfinished.
            if (out.gave_up()) stop_if_interrupted();
            textrec::closefile(out);
        } catch (const Interrupted& stop) {
            throw Interrupted{stop.signal, out.abandon()};
        } catch (const textrec::IoFailure& failure) {
            const std::optional<textrec::UnfinishedFile> unfinished = out.keep_unfinished();
            if (!unfinished) throw;
            throw textrec::IoFailure(failure, *unfinished);
        } catch (const std::bad_alloc&) {
            throw OutOfMemory{out.abandon()};
        }
        if (watched) input.first_point->written(atomic_numbers);
    }
    // A signal noted during the last search ends the run as one during a point.
    stop_if_interrupted();
    return generated;
}

}  // namespace generate
