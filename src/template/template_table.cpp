#include "template/template_table.hpp"

namespace tmpl {

TemplateTable analyse_template(textrec::LineFile& file) {
    TemplateTable table;
    // Counting pass: any failed read, end of file or not, ends the count.
    Line C79TMP;
    while (textrec::readline_status(file, C79TMP) == textrec::read_ok) ++table.NLINE;
    textrec::tostart(file);

    table.STDINCONTENT.resize(static_cast<std::size_t>(table.NLINE));
    table.IGEOMEND = table.NLINE;
    int blank_lines = 0;
    for (std::int32_t i = 1; i <= table.NLINE; ++i) {
        Line& entry = table.STDINCONTENT[static_cast<std::size_t>(i - 1)];
        textrec::readline(file, entry);
        if (!textrec::sametext(entry.view(), " ")) continue;
        ++blank_lines;
        if (blank_lines == 2) table.IGEOMSTART = i + 2;
        if (blank_lines == 3) table.IGEOMEND = i - 1;
    }
    return table;
}

TemplateTable analyse_template_file(std::string_view path) {
    textrec::LineFile file = textrec::LineFile::openold(path, template_unit);
    TemplateTable table = analyse_template(file);
    textrec::closefile(file);
    return table;
}

}  // namespace tmpl
