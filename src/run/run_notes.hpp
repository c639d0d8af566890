#pragma once
// Notes on standard error where a run would otherwise do something useless in
// silence, or give Gaussian an input it reads otherwise than the user meant.
// They change nothing on standard output, in a file or in the exit status.
// Every name and every text quoted from an input is shown with the bytes that
// could drive a terminal escaped.

#include <cstdint>
#include <string_view>
#include <vector>

#include "scanout/scan_reader.hpp"
#include "scanout/scan_survey.hpp"
#include "template/template_table.hpp"
#include "textrec/failure.hpp"
#include "textrec/line_reader.hpp"

namespace run {

// After the template is read.
// Copied lines that lose text to the 79 columns.
void note_cut_lines(const template_::TemplateTable& table, std::string_view template_name);
// A template path without the four-character extension that the point
// files' names replace.
void note_template_name(std::string_view STDINPUTFILE, std::string_view template_name);

// Once the mode is known.
// A geometry that no blank line closes.
void note_unclosed_geometry(const template_::TemplateTable& table, std::string_view template_name, std::int32_t ISEL);
// A template with its own checkpoint line in a mode that adds one.
void note_checkpoint_line(const template_::TemplateTable& table, std::string_view template_name, std::int32_t ISEL);
// A Z-matrix's variables, copied after the new Cartesian geometry.
void note_copied_variables(const template_::TemplateTable& table, std::string_view template_name, std::int32_t ISEL);
// Head lines that a wfn mode marks without their being route lines.
void note_marked_non_route_lines(const template_::TemplateTable& table, std::string_view template_name,
                                 std::int32_t ISEL);

// Once the prefix is known: a "~" that Gaussian will not expand.
void note_home_prefix(std::string_view NEWWFNFILE, std::int32_t ISEL);

// Before the diagnostic of a point file name too long for its field.
void note_long_point_name(std::string_view STDINPUTFILE);

// After the generation: the reading stopped at a 0x1A line with tables
// after it.
void note_end_mark(const scanout::ScanSurvey& survey, std::string_view scan_name);
// After a generation whose last atom row was the scan output's last line,
// without a line feed: a scan output still being written may have ended in
// the middle of a number there.
void note_unterminated_last_row(std::string_view scan_name, std::string_view point_file);
// After a generation that found no table: what the scan output holds instead.
void note_no_tables(const scanout::ScanSurvey& survey, std::string_view scan_name);
// A generation that found no table, when the scan output cannot be read
// again to say why.
void note_no_tables(std::string_view scan_name);
// After a generation that ended without a stop or a diagnostic, of its
// IPOINT point files: those whose tables Gaussian called converged, then
// those whose optimisations it gave up (each note only where it names any).
void note_converged_points(const std::vector<std::int32_t>& points, std::int32_t IPOINT, std::string_view STDINPUTFILE);
void note_unconverged_points(const std::vector<std::int32_t>& points, std::int32_t IPOINT,
                             std::string_view STDINPUTFILE);
// After the atom count is read: a count of 0 or less, which writes files
// without a geometry.
void note_empty_geometry(const scanout::AtomCountLine& line, std::int32_t NATM, std::string_view scan_name);
// Before the diagnostic of an atom count that cannot be read: why, from
// where it was looked for.
void note_unread_atom_count(const scanout::AtomCountLine& line, std::string_view scan_name);
// After that note: the tables the output holds.
void note_tables_without_atom_count(const scanout::ScanSurvey& survey, std::string_view scan_name);

// After the diagnostic of a failure while a point file was written: the file
// it left unfinished.
void note_incomplete_file(const textrec::UnfinishedFile& file);

// Point files on a file system that keeps no locks: a second run writing the
// same files is not stopped.
void note_point_files_unlocked(std::string_view first_point_file, std::string_view reason);

}  // namespace run
