/*
 * Words the run's notes and hands each, as one sentence, to textrec::write_note; nothing here ends
 * the run or keeps state between calls. Many of the functions test their own condition first and
 * return silently when it does not hold, so a caller may call those unconditionally; others, such
 * as note_mode_not_a_number and note_end_mark, write whatever they are given and leave the test to
 * the caller. Facts about the template come from template_ functions over the TemplateTable, facts
 * about the scan from the survey and line records, and the effect of the mode ISEL from
 * generate::wants_wfn and generate::wants_chk. The helpers at the top keep line lists, quotations
 * and file lists worded alike.
 */
#include "run/run_notes.hpp"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "generate/elements.hpp"
#include "generate/point_writer.hpp"
#include "run/file_roles.hpp"
#include "run/stop_messages.hpp"
#include "scanout/scan_reader.hpp"
#include "template/template_facts.hpp"
#include "textrec/console.hpp"
#include "textrec/fixed_text.hpp"
#include "textrec/names.hpp"
#include "textrec/shown_text.hpp"

namespace run {

namespace {

using textrec::shown_text;

// "line 4", "lines 1 and 4", "lines 1, 2 and 4".
std::string line_list(const std::vector<std::int32_t>& lines) {
    // An empty list would give a bare "lines "; the callers return before that.
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The separator goes in front of entry i, and the last one takes " and ". For 1, 2 and 4,
        // i = 1 adds ", " and i = 2 adds " and "; with two lines the only separator is " and ".
        if (i > 0) text += i + 1 == lines.size() ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    return text;
}

// A template line as quoted: without its trailing blanks, in quotes.
std::string quoted_entry(const template_::TemplateTable& table, std::int32_t i) {
    std::string quoted(1, '"');
    // Trimmed first and escaped after, so that the trimming sees the line as the table holds it.
    // The surrounding quotes are added outside the escaping.
    quoted += shown_text(textrec::trimmed(table.entry(i).view()));
    quoted += '"';
    return quoted;
}

// True when the line begins with the label in any mix of cases, so "%Chk=a" counts. The match
// starts at the first character: a line with a blank before the "%" does not count.
bool starts_checkpoint_line(std::string_view line) {
    constexpr std::string_view label = "%chk=";
    // Keeps line[i] below within the view for lines shorter than the label.
    if (line.size() < label.size()) return false;
    for (std::size_t i = 0; i < label.size(); ++i) {
        // Only A to Z are folded, by arithmetic and without the locale; the label must therefore
        // stay in lower case, or no line could match it.
        const char c = line[i] >= 'A' && line[i] <= 'Z' ? static_cast<char>(line[i] - 'A' + 'a') : line[i];
        if (c != label[i]) return false;
    }
    return true;
}

// "line 4 of the template x.gjf (\"text\")".
std::string template_line(const template_::TemplateTable& table, std::int32_t i, std::string_view template_name) {
    // Takes a line number counted from 1, the same number that table.entry() is indexed by, so the
    // line named and the line quoted cannot drift apart.
    return "line " + std::to_string(i) + " of " + the_template(template_name) + " (" + quoted_entry(table, i) + ")";
}

// Element symbols, one blank between them.
std::string symbols(const std::vector<std::int32_t>& atoms) {
    std::string text;
    for (const std::int32_t z : atoms) {
        if (!text.empty()) text += ' ';
        // Trimmed so that padding in a symbol does not widen the single blank between two of them.
        text += textrec::trimmed(generate::element_symbol(z));
    }
    return text;
}

// Leaves out the "Z-Matrix orientation:" count, because its callers use it where there are no such
// tables.
std::string tables_of_other_kinds(const scanout::ScanSurvey& survey) {
    return std::to_string(survey.input_tables) + " \"Input orientation:\" and " +
           std::to_string(survey.standard_tables) + " \"Standard orientation:\" tables";
}

// "K of the N point files" or "all N point files".
std::string share_of_point_files(std::size_t named, std::int32_t IPOINT) {
    // With IPOINT = 12, three named points give "3 of the 12 point files" and twelve give "all 12
    // point files". Zero of zero would read "all 0 point files", which the callers prevent by
    // returning on an empty list.
    const std::string all = std::to_string(IPOINT) + " point files";
    return named == static_cast<std::size_t>(IPOINT) ? "all " + all : std::to_string(named) + " of the " + all;
}

// The point files' names as their " Generating " lines showed them.
std::string point_file_list(const std::vector<std::int32_t>& points, std::string_view STDINPUTFILE) {
    std::string list;
    for (const std::int32_t point : points) {
        if (!list.empty()) list += ", ";
        // The name is built from the point number by the same generate::point_file_name that the
        // other notes use, then escaped one by one, so the commas between names are never part of
        // the escaping.
        list += shown_text(generate::point_file_name(STDINPUTFILE, point));
    }
    return list;
}

}  // namespace

// Reports the lines that template_::copied_cut_lines picks out, all in one note, with the verb
// following their number.
void note_cut_lines(const template_::TemplateTable& table, std::string_view template_name) {
    const std::vector<std::int32_t> lines = template_::copied_cut_lines(table);
    if (lines.empty()) return;
    textrec::write_note(line_list(lines) + " of " + the_template(template_name) + (lines.size() == 1 ? " is" : " are") +
                        " longer than 79 characters; only the first 79 reach the generated files");
}

void note_template_name(std::string_view STDINPUTFILE) {
    // A name with a proper extension needs no note. Otherwise the first point file is worked out
    // and shown, since the replaced characters may belong to the name proper.
    if (generate::ends_in_extension(STDINPUTFILE)) return;
    const std::string first = textrec::resolve_name(generate::point_file_name(STDINPUTFILE, 1));
    // The name as typed: NULs after it count among its last four characters.
    textrec::write_note("the template name " + shown_text(textrec::typed_name(STDINPUTFILE)) +
                        " does not end in a dot and three characters such as \".gjf\"; its last four characters "
                        "are replaced all the same, so the first point file is " +
                        shown_text(first));
}

void note_rows_carrying_more(const template_::TemplateTable& table, std::string_view template_name) {
    const std::int32_t i = template_::first_row_carrying_more(table);
    // Template lines count from 1, so 0 is free to mean that no row was found. Only the first such
    // row is quoted, even when several carry more.
    if (i == 0) return;
    textrec::write_note(template_line(table, i, template_name) +
                        " carries more than an element and three coordinates; the generated files hold only those, "
                        "so freeze codes, ONIOM layers, atom types, fragments and isotopes are lost");
}

void note_new_optimisation(const template_::TemplateTable& table, std::string_view template_name) {
    // Looks for any of these words in the route; the word found is quoted back as the template has
    // it, and the line it stands on is quoted whole.
    const std::optional<template_::RouteKeyword> found =
        template_::route_keyword(table, {"opt", "scan", "irc", "ircmax"}, false);
    if (!found) return;
    textrec::write_note(template_line(table, found->line, template_name) + " asks for \"" + shown_text(found->word) +
                        "\": every generated file would start a new optimisation or scan, not a single point (a scan "
                        "job's input reused as the template is the usual cause)");
}

// Makes no test of its own: the caller has already found that the answer is no number.
void note_mode_not_a_number(std::string_view answer) {
    textrec::write_note("the mode answer \"" + shown_text(answer) +
                        "\" is not a number; the mode is a number: 1 .wfn, 2 .chk, 3 both, any other number adds "
                        "nothing");
}

void note_own_output_file(const template_::TemplateTable& table, std::string_view template_name, std::int32_t ISEL) {
    // The clash is between two .wfn requests, so a mode that adds none has nothing to clash with.
    if (!generate::wants_wfn(ISEL)) return;
    const std::optional<template_::RouteKeyword> found = template_::route_keyword(table, {"output", "out"}, true);
    if (!found) return;
    textrec::write_note(template_line(table, found->line, template_name) + " asks for an output file of its own (\"" +
                        shown_text(found->word) +
                        "=\"); the generated files hold that request and its name section as well as this run's, and "
                        "Gaussian then writes every point's file to the template's name or takes the wrong section "
                        "for it");
}

void note_further_job_step(const template_::TemplateTable& table, std::string_view template_name, std::int32_t ISEL) {
    if (!generate::wants_wfn(ISEL)) return;
    // As with the rows above, 0 stands for no such line. The note matters only when this run adds
    // \" out=wfn\" and a .wfn name, hence the mode test before it.
    const std::int32_t i = template_::further_job_step(table);
    if (i == 0) return;
    textrec::write_note(template_line(table, i, template_name) +
                        " starts a further job step; \" out=wfn\" reaches only the first step's route lines and the "
                        ".wfn name goes after the last step, so the first step has no name where Gaussian reads it");
}

void note_charge_differs(const template_::TemplateTable& table, std::string_view template_name,
                         const scanout::ChargeLine& scan_charge, std::string_view scan_name) {
    const std::optional<template_::ChargeAndMultiplicity> own = template_::charge_and_multiplicity(table);
    // Needs both pairs: without a readable pair in the template or a charge line in the scan there
    // is nothing to compare, and the note stays silent rather than guess.
    if (!own || !scan_charge.found) return;
    // Both numbers must agree. A template with 0 1 against a scan with 0 3 is reported although
    // the charges are equal.
    if (own->charge == scan_charge.charge && own->multiplicity == scan_charge.multiplicity) return;
    const auto pair = [](std::int32_t charge, std::int32_t multiplicity) {
        return std::to_string(charge) + " " + std::to_string(multiplicity);
    };
    // Each side is given with its values, its line number and the line itself, so that the reader
    // can check which line was taken for the charge.
    textrec::write_note("the charge and multiplicity of " + the_template(template_name) + ", " +
                        pair(own->charge, own->multiplicity) + " on line " + std::to_string(own->line) + " (" +
                        quoted_entry(table, own->line) + "), differ from those of " + the_scan_output(scan_name) +
                        ", " + pair(scan_charge.charge, scan_charge.multiplicity) + " on line " +
                        std::to_string(scan_charge.number) + " (\"" + shown_text(scan_charge.text) + "\")");
}

// Compares the sequence of elements, not just the number of atoms: the same atoms in another order
// are reported too. Both lists are reduced to real atoms first and then walked side by side to the
// first difference.
void note_atoms_differ(const template_::TemplateTable& table, std::string_view template_name,
                       std::span<const std::int32_t> table_atoms, std::string_view scan_name) {
    // Dummy centres and ghosts are left out on both sides.
    std::vector<std::int32_t> own;
    // Runs parallel to own: rows[k] is the template line of atom own[k]. Both are pushed together,
    // after the skipped centres, so one index serves both.
    std::vector<std::int32_t> rows;
    for (const template_::GeometryLabel& label : template_::geometry_labels(table)) {
        const std::optional<std::int32_t> z = generate::element_of_label(label.label);
        // One label that cannot be read as an element ends the whole comparison, since leaving out
        // just that row would shift the later ones and report a difference that may not exist.
        if (!z) return;
        if (*z <= 0) continue;
        own.push_back(*z);
        rows.push_back(label.line);
    }
    std::vector<std::int32_t> scan;
    for (const std::int32_t z : table_atoms)
        if (z > 0) scan.push_back(z);
    // No rows read (an atom count of 0 or less has its own note): nothing to compare.
    if (own.empty() || scan.empty() || own == scan) return;
    // Ends as the length of the common beginning. Template 8 1 1 against scan 8 1 6 gives 2, so
    // rows[2] is named; template 8 1 against scan 8 1 1 also gives 2, which is past the template's
    // end, and the last row is named instead.
    std::size_t first = 0;
    while (first < own.size() && first < scan.size() && own[first] == scan[first]) ++first;
    // Long lists say nothing a count does not.
    constexpr std::size_t listed = 20;
    // Gives "3, O H H" for a short list and the bare count, such as "21", for one above the limit.
    const auto atoms = [&](const std::vector<std::int32_t>& list) {
        return std::to_string(list.size()) + (list.size() <= listed && !list.empty() ? ", " + symbols(list) : "");
    };
    const auto line = [&](std::int32_t i) { return "line " + std::to_string(i) + " (" + quoted_entry(table, i) + ")"; };
    // rows.back() is valid here because an empty own has already returned, and rows has the same
    // length.
    const std::string where = first < own.size()
                                  ? "they differ from " + line(rows[first]) + " on"
                                  : "they differ after " + line(rows.back()) + ", the template's last atom";
    textrec::write_note("the geometry of " + the_template(template_name) + " has " + atoms(own) +
                        "; the first table of " + the_scan_output(scan_name) + " has " + atoms(scan) + ": " + where +
                        "; a basis or ECP section after the geometry was written for the template's atoms");
}

void note_unclosed_geometry(const template_::TemplateTable& table, std::string_view template_name, std::int32_t ISEL) {
    // With a .wfn name the geometry is not the end of the file, and
    // note_empty_line_before_wfn_name covers that case; this note is for the other modes only.
    if (!table.has_geometry_section() || table.geometry_closed || generate::wants_wfn(ISEL)) return;
    textrec::write_note(the_template(template_name) +
                        " has no blank line after its geometry; the generated files end right after the last atom, "
                        "and Gaussian needs that blank line");
}

void note_empty_line_before_wfn_name(const template_::TemplateTable& table, std::string_view template_name,
                                     std::int32_t ISEL, std::int32_t NATM) {
    // The decision itself is left to generate::empty_line_before_wfn_name, which takes the atom
    // count as well as the table; this function only explains the result.
    if (!generate::wants_wfn(ISEL) || !generate::empty_line_before_wfn_name(table, NATM)) return;
    const std::string last = "line " + std::to_string(table.NLINE) + " (" + quoted_entry(table, table.NLINE) + ")";
    // Lines after the geometry mean that the unclosed last line belongs to a later section. When
    // IGEOMEND is not below NLINE, the geometry itself runs to the end of the template, and the
    // second wording applies.
    if (table.IGEOMEND < table.NLINE)
        textrec::write_note("the last line of " + the_template(template_name) + ", " + last +
                            ", is not blank; the generated files have an empty line after it, so that Gaussian does "
                            "not read the .wfn name as part of that section");
    else
        textrec::write_note(the_template(template_name) + " has no blank line after its geometry (its last line is " +
                            last +
                            "); the generated files have an empty line after the last atom, so that Gaussian "
                            "does not read the .wfn name as part of the geometry");
}

void note_checkpoint_line(const template_::TemplateTable& table, std::string_view template_name, std::int32_t ISEL) {
    if (!generate::wants_chk(ISEL)) return;
    // Only lines before the geometry are looked at. The second bound keeps entry(i) within the
    // lines read when IGEOMSTART lies beyond them.
    for (std::int32_t i = 1; i < table.IGEOMSTART && i <= table.NLINE; ++i) {
        if (starts_checkpoint_line(table.entry(i).view())) {
            textrec::write_note(the_template(template_name) + " has a checkpoint line of its own (line " +
                                std::to_string(i) +
                                "); with this mode the generated files hold two, the generated one first");
            // The first checkpoint line is enough; a second one would repeat the note.
            return;
        }
    }
}

void note_copied_variables(const template_::TemplateTable& table, std::string_view template_name, std::int32_t ISEL) {
    const std::optional<template_::LineRange> block = template_::copied_variables(table);
    if (!block) return;
    const bool one = block->first == block->last;
    const std::string lines =
        one ? "its line " + std::to_string(block->first) + ", the variables, is"
            : "its lines " + std::to_string(block->first) + "-" + std::to_string(block->last) + ", the variables, are";
    // What follows the new geometry depends on the mode: with a .wfn name the copied variables
    // stand where that name is expected, without one they matter only if the route asks for a
    // further section.
    const std::string read_as =
        generate::wants_wfn(ISEL)
            ? "where Gaussian takes line " + std::to_string(block->first) + " (" + quoted_entry(table, block->first) +
                  ") for the next input section: the .wfn name, unless the route asks for another first"
            : std::string("which uses none of them: Gaussian takes ") + (one ? "it" : "them") +
                  " for the next input section the route asks for, if any";
    textrec::write_note(the_template(template_name) + " has a Z-matrix geometry; " + lines +
                        " copied after the new Cartesian geometry, " + read_as);
}

void note_marked_non_route_lines(const template_::TemplateTable& table, std::string_view template_name,
                                 std::int32_t ISEL) {
    // Only modes with a .wfn file add \" out=wfn\", so in the others a stray "#" changes nothing.
    if (!generate::wants_wfn(ISEL)) return;
    const std::vector<std::int32_t> lines = template_::marked_non_route_lines(table);
    if (lines.empty()) return;
    const bool one = lines.size() == 1;
    textrec::write_note(line_list(lines) + " of " + the_template(template_name) + (one ? " holds" : " hold") +
                        " \"#\" without beginning with it, and " + (one ? "gets" : "get") +
                        " \" out=wfn\" as the route lines do");
}

void note_home_prefix(std::string_view NEWWFNFILE, std::int32_t ISEL) {
    const std::string_view prefix = textrec::trimmed(NEWWFNFILE);
    const std::size_t first = prefix.find_first_not_of(' ');
    // An empty or blank prefix gives npos, which must be caught before prefix[first] is read.
    // Leading blanks are passed over for the test only; the note shows them with the rest of the
    // prefix.
    if (first == std::string_view::npos || prefix[first] != '~') return;
    const bool wfn = generate::wants_wfn(ISEL);
    const bool chk = generate::wants_chk(ISEL);
    if (!wfn && !chk) return;
    // The case with both is tested first; after it, chk alone decides between the remaining two,
    // because the return above has ruled out neither.
    const std::string where = chk && wfn ? "the %chk= line and the .wfn name"
                              : chk      ? "the %chk= line"
                                         : "the .wfn name";
    textrec::write_note("the prefix " + shown_text(prefix) +
                        " is written into the generated files as typed, and Gaussian does not expand the \"~\" at "
                        "its start in " +
                        where);
}

void note_long_point_name(std::string_view STDINPUTFILE) {
    // The first point whose name does not fit: 1, or where the number
    // gains a digit.
    constexpr std::size_t columns = generate::path_columns;
    // Tries points 1, 10000, 100000 and so on up to 1000000000; point 1 stands for all up to 9999.
    // The counter has 64 bits because the next step, 10000000000, must be reached to end the loop
    // and does not fit in 32.
    for (std::int64_t point = 1; point <= INT32_MAX; point = point < 10000 ? 10000 : point * 10) {
        const auto p = static_cast<std::int32_t>(point);
        // A name of exactly the allowed length still fits. Later candidates can only be reached
        // while the earlier ones fit, so the point named is the first that fails.
        if (generate::point_file_name(STDINPUTFILE, p).size() <= columns) continue;
        textrec::write_note(
            "the name of point file " + std::to_string(p) + " would be longer than " + std::to_string(columns) +
            " characters: the template path may be " + std::to_string(generate::longest_template_path(p)) +
            " characters long at most, and the one typed for " + shown_text(textrec::typed_name(STDINPUTFILE)) +
            " is " + std::to_string(textrec::trimlength(STDINPUTFILE)));
        return;
    }
}

void note_end_mark(const scanout::ScanSurvey& survey, std::string_view scan_name) {
    // Kept apart because it serves twice, as the number shown and as the choice between "line
    // after it was" and "lines after it were". The caller decides whether an end mark was met.
    const std::int32_t after = survey.zmatrix_after_end_mark;
    textrec::write_note("the reading of " + the_scan_output(scan_name) + " stopped at line " +
                        std::to_string(survey.end_mark_line) + ", which holds only the end-of-file mark 0x1A; the " +
                        std::to_string(after) + " \"Z-Matrix orientation:\" " +
                        (after == 1 ? "line after it was" : "lines after it were") + " not read");
}

// Says "may be cut" because a missing line feed alone does not show whether the row before it is
// whole.
void note_unterminated_last_row(std::string_view scan_name, std::string_view point_file) {
    textrec::write_note(the_scan_output(scan_name) +
                        " ends inside a table without a final line feed; the last point, in " + shown_text(point_file) +
                        ", may be cut");
}

void note_no_tables(const scanout::ScanSurvey& survey, std::string_view scan_name) {
    // "Input orientation:" tables are read as they are once renamed, a step
    // the manual shows.
    const std::string see =
        survey.input_tables > 0 ? "see \"Cartesian scans\" under NOTES in parvolite(1)" : "see NOTES in parvolite(1)";
    textrec::write_note(the_scan_output(scan_name) +
                        " holds no \"Z-Matrix orientation:\" table, so no file was written; it holds " +
                        tables_of_other_kinds(survey) + " instead (" + see + ")");
}

// For a caller without a survey: the same statement, without the counts of other tables.
void note_no_tables(std::string_view scan_name) {
    textrec::write_note(the_scan_output(scan_name) +
                        " holds no \"Z-Matrix orientation:\" table, so no file was written (see NOTES in "
                        "parvolite(1))");
}

void note_converged_points(const std::vector<std::int32_t>& points, std::int32_t IPOINT,
                           std::string_view STDINPUTFILE) {
    // Besides keeping silent when there is nothing to tell, this leaves share_of_point_files with
    // at least one point to name.
    if (points.empty()) return;
    textrec::write_note("Gaussian called the geometries of " + share_of_point_files(points.size(), IPOINT) +
                        " converged (\"" + std::string(scanout::optimisation_completed_label) +
                        "\" follows their tables): " + point_file_list(points, STDINPUTFILE));
}

// The counterpart of note_converged_points for the other label. The two take separate lists and
// are independent, so a scan with points of both kinds gets both notes.
void note_unconverged_points(const std::vector<std::int32_t>& points, std::int32_t IPOINT,
                             std::string_view STDINPUTFILE) {
    if (points.empty()) return;
    textrec::write_note("Gaussian stopped the optimisations of " + share_of_point_files(points.size(), IPOINT) +
                        " before they converged (\"" + std::string(scanout::optimisation_stopped_label) +
                        "\" follows their tables): " + point_file_list(points, STDINPUTFILE));
}

void note_tables_without_atom_count(const scanout::ScanSurvey& survey, std::string_view scan_name) {
    // The word "either" leans on a message about the missing atom count coming before this one; on
    // its own the sentence would read oddly.
    if (survey.zmatrix_tables == 0) {
        textrec::write_note(the_scan_output(scan_name) + " holds no \"Z-Matrix orientation:\" table either; it holds " +
                            tables_of_other_kinds(survey) + " (see NOTES in parvolite(1))");
        return;
    }
    textrec::write_note(the_scan_output(scan_name) + " holds these tables: " + std::to_string(survey.zmatrix_tables) +
                        " \"Z-Matrix orientation:\", " + std::to_string(survey.input_tables) +
                        " \"Input orientation:\" and " + std::to_string(survey.standard_tables) +
                        " \"Standard orientation:\"");
}

void note_empty_geometry(const scanout::AtomCountLine& line, std::int32_t NATM, std::string_view scan_name) {
    // Speaks only of a count that was read and is 0 or negative. When no line was found, NATM says
    // nothing about the file, and note_unread_atom_count has the words for that.
    if (NATM > 0 || !line.found) return;
    textrec::write_note("the atom count, the second value of line " + std::to_string(line.number) + " of " +
                        shown_text(scan_name) + " (the first that holds \"" + std::string(scanout::atom_count_label) +
                        "\"), is " + std::to_string(NATM) +
                        ", so the generated files hold no geometry: " + shown_text(line.text));
}

void note_unread_atom_count(const scanout::AtomCountLine& line, std::string_view scan_name) {
    const std::string label(scanout::atom_count_label);
    // Tested before found, because a reading cut short by the end mark cannot say that the file
    // holds no such line, only that none came before the mark.
    if (line.stopped_at_end_mark)
        textrec::write_note("the reading of " + the_scan_output(scan_name) + " stopped at line " +
                            std::to_string(line.number) +
                            ", which holds only the end-of-file mark 0x1A, before any line with \"" + label +
                            "\", where the atom count is read from");
    else if (!line.found)
        textrec::write_note(the_scan_output(scan_name) + " holds no line with \"" + label +
                            "\", where the atom count is read from");
    else
        textrec::write_note("the atom count is the second value of line " + std::to_string(line.number) + " of " +
                            shown_text(scan_name) + ", the first that holds \"" + label +
                            "\": " + shown_text(line.text));
}

void note_stale_point_files(std::string_view STDINPUTFILE, std::int32_t IPOINT) {
    // Without a point written by this run there are no files of its own for others to stay beside.
    if (IPOINT <= 0) return;
    // Grows to the last file of the unbroken series after this run's own. With IPOINT = 5 and
    // files 6, 7 and 9 present it ends at 7: the gap at 8 stops the search, and 9 is not
    // mentioned. The bound in the loop keeps last + 1 from overflowing.
    std::int32_t last = IPOINT;
    while (last < INT32_MAX && textrec::fileexists(generate::point_file_name(STDINPUTFILE, last + 1))) ++last;
    if (last == IPOINT) return;
    // IPOINT + 1 cannot overflow here, since last has moved past IPOINT. The name is already
    // escaped, so the notes below use it as it is.
    const std::string first_name =
        shown_text(textrec::resolve_name(generate::point_file_name(STDINPUTFILE, IPOINT + 1)));
    // A single file gets its own wording instead of a range from a name to itself.
    if (last == IPOINT + 1) {
        textrec::write_note(first_name + " was not written by this run and stays beside its files");
        return;
    }
    textrec::write_note(first_name + " to " +
                        shown_text(textrec::resolve_name(generate::point_file_name(STDINPUTFILE, last))) +
                        " were not written by this run and stay beside its files");
}

void note_point_files_folder(std::string_view STDINPUTFILE, std::int32_t IPOINT) {
    if (IPOINT <= 0) return;
    const std::filesystem::path first(textrec::resolve_name(generate::point_file_name(STDINPUTFILE, 1)));
    std::filesystem::path folder = first.parent_path();
    // A bare file name has an empty parent path, which stands for the current folder but would
    // name nothing for equivalent().
    if (folder.empty()) folder = ".";
    std::error_code error;
    // Asks the file system whether both are the same folder, so another spelling of the current
    // folder, or a link to it, brings no note. This overload reports failure through error instead
    // of throwing.
    const bool here = std::filesystem::equivalent(folder, ".", error);
    // If the folders cannot be compared, nothing is claimed about where the files are.
    if (error || here) return;
    textrec::write_note("the generated files are in the folder " + shown_text(folder.string()) +
                        ", not in the current folder");
}

void note_scrolled_notes(int notes_before_points, std::int32_t IPOINT) {
    constexpr std::int32_t screenful = 24;
    // Silent when no note came before the points, or when the "Generating" lines are fewer than
    // 24; with exactly 24 the reminder is written.
    if (notes_before_points <= 0 || IPOINT < screenful) return;
    textrec::write_note(std::to_string(notes_before_points) + (notes_before_points == 1 ? " note" : " notes") +
                        " came before the point files, above their " + std::to_string(IPOINT) +
                        " \"Generating\" lines");
}

void note_incomplete_file(const textrec::UnfinishedFile& file) {
    // That it ends after its last whole line goes without saying.
    if (file.not_cut_because.empty())
        textrec::write_note(shown_text(file.name) + " is incomplete");
    else
        textrec::write_note(shown_text(file.name) + " is incomplete; " + how_it_ends(file));
}

// Called by PointFilesLock::take when the file system offers no locks; the run then goes on, so
// this note is the only sign that the set of files is not guarded.
void note_point_files_unlocked(std::string_view first_point_file, std::string_view reason) {
    textrec::write_note(shown_text(first_point_file) + " could not be locked (" + std::string(reason) +
                        "); a second run writing the same files at the same time would not be stopped");
}

}  // namespace run
