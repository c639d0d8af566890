#pragma once
// Notes on standard error where a run would otherwise do something useless in
// silence. They change nothing on standard output, in a file or in the exit
// status.

#include <cstdint>
#include <string_view>

#include "scanout/scan_reader.hpp"
#include "template/template_table.hpp"
#include "textrec/failure.hpp"
#include "textrec/line_reader.hpp"

namespace run {

// After the template is read: lines cut at 79 columns, and a geometry that no
// blank line closes.
void note_template(const template_::TemplateTable& table, std::string_view template_name);

// Once the mode is known: a template with its own checkpoint line in a mode
// that adds one.
void note_checkpoint_line(const template_::TemplateTable& table, std::string_view template_name, std::int32_t ISEL);

// After a generation that found no table: what the scan output holds instead.
// Leaves the file at its start.
void note_no_tables(textrec::LineReader& scan);

// Before the diagnostic of an atom count that cannot be read: why, from
// where it was looked for.
void note_unread_atom_count(const scanout::AtomCountLine& line, std::string_view scan_name);

// After the diagnostic of a failure while a point file was written: the file
// it left unfinished.
void note_incomplete_file(const textrec::UnfinishedFile& file);

}  // namespace run
