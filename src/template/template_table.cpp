/*
 * Builds the line table of a template in two passes over one reader: the first only counts lines,
 * the second fills the table and places the geometry by counting blank lines.
 */
#include "template/template_table.hpp"

namespace template_ {

TemplateTable analyse_template(textrec::LineReader& file, std::int32_t max_lines) {
    TemplateTable table;
    // Counting pass: any failed read, end of file or not, ends the count; so
    // does the first line past the limit.
    TemplateLine C79TMP;
    // Reads at most max_lines + 1 lines, enough to tell a full template from one past the limit.
    std::int64_t count = 0;
    while (count <= max_lines && textrec::readline_status(file, C79TMP) == textrec::read_ok) ++count;
    if (count > max_lines) {
        table.too_many_lines = true;
        return table;
    }
    table.NLINE = static_cast<std::int32_t>(count);
    textrec::tostart(file);

    table.STDINCONTENT.resize(static_cast<std::size_t>(table.NLINE));
    table.IGEOMEND = table.NLINE;
    int blank_lines = 0;
    for (std::int32_t i = 1; i <= table.NLINE; ++i) {
        TemplateLine& entry = table.STDINCONTENT[static_cast<std::size_t>(i - 1)];
        bool cut_text = false;
        textrec::readline(file, entry, nullptr, &cut_text);
        if (cut_text) table.cut_lines.push_back(i);
        if (!textrec::sametext(entry.view(), " ")) continue;
        ++blank_lines;
        if (blank_lines == 2) table.IGEOMSTART = i + 2;
        if (blank_lines == 3) {
            table.IGEOMEND = i - 1;
            table.geometry_closed = true;
        }
    }
    table.cut_lines.shrink_to_fit();
    return table;
}

}  // namespace template_
