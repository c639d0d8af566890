#include "run/run_notes.hpp"

#include <string>

#include "generate/point_writer.hpp"
#include "scanout/scan_reader.hpp"
#include "textrec/console.hpp"
#include "textrec/failure.hpp"

namespace run {

namespace {

// "line 4", "lines 1 and 4", "lines 1, 2 and 4".
std::string line_list(const std::vector<std::int32_t>& lines) {
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += i + 1 == lines.size() ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    return text;
}

bool starts_checkpoint_line(std::string_view line) {
    constexpr std::string_view label = "%chk=";
    if (line.size() < label.size()) return false;
    for (std::size_t i = 0; i < label.size(); ++i) {
        const char c = line[i] >= 'A' && line[i] <= 'Z' ? static_cast<char>(line[i] - 'A' + 'a') : line[i];
        if (c != label[i]) return false;
    }
    return true;
}

// The tables holding `label` from the start of the file on.
int count_tables(textrec::LineReader& scan, std::string_view label) {
    scan.tostart();
    int count = 0;
    while (scanout::loclabel(scan, label) != 0) {
        ++count;
        scan.next_line();
    }
    return count;
}

}  // namespace

void note_template(const template_::TemplateTable& table, std::string_view template_name) {
    if (!table.cut_lines.empty())
        textrec::write_note(line_list(table.cut_lines) + " of the template " + std::string(template_name) +
                            (table.cut_lines.size() == 1 ? " is" : " are") +
                            " longer than 79 characters; only the first 79 reach the generated files");
    if (table.has_geometry_section() && !table.geometry_closed)
        textrec::write_note("the template " + std::string(template_name) +
                            " has no blank line after its geometry; the generated files end right after the last "
                            "atom, and Gaussian needs that blank line");
}

void note_checkpoint_line(const template_::TemplateTable& table, std::string_view template_name, std::int32_t ISEL) {
    if (!generate::wants_chk(ISEL)) return;
    for (std::int32_t i = 1; i < table.IGEOMSTART && i <= table.NLINE; ++i) {
        if (starts_checkpoint_line(table.entry(i).view())) {
            textrec::write_note("the template " + std::string(template_name) +
                                " has a checkpoint line of its own (line " + std::to_string(i) +
                                "); with this mode the generated files hold two, the generated one first");
            return;
        }
    }
}

void note_no_tables(textrec::LineReader& scan) {
    std::string counts;
    try {
        const int input = count_tables(scan, "Input orientation:");
        const int standard = count_tables(scan, "Standard orientation:");
        counts = "; it holds " + std::to_string(input) + " \"Input orientation:\" and " + std::to_string(standard) +
                 " \"Standard orientation:\" tables instead";
        scan.tostart();
    } catch (const textrec::IoFailure&) {
        // The counts are a courtesy: a file that cannot be read again gets none.
    }
    textrec::write_note("the scan output " + scan.name() + " holds no \"Z-Matrix orientation:\" table, so no file " +
                        "was written" + counts + " (see NOTES in parvolite(1))");
}

void note_unread_atom_count(const scanout::AtomCountLine& line, std::string_view scan_name) {
    const std::string label(scanout::atom_count_label);
    if (!line.found)
        textrec::write_note("the scan output " + std::string(scan_name) + " holds no line with \"" + label +
                            "\", where the atom count is read from");
    else
        textrec::write_note("the atom count is the second value of line " + std::to_string(line.number) + " of " +
                            std::string(scan_name) + ", the first that holds \"" + label + "\": " + line.text);
}

void note_incomplete_file(const textrec::UnfinishedFile& file) { textrec::write_note(file.name + " is incomplete"); }

}  // namespace run
