#pragma once
// Notes on standard error where a run would otherwise do something useless in
// silence. They change nothing on standard output, in a file or in the exit
// status.

#include <cstdint>
#include <string_view>

#include "template/template_table.hpp"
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

}  // namespace run
