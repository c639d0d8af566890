// Template analysis on arbitrary text against a plain line splitter: the line
// count stops before the first 0x1A line, every entry is its line cut or
// padded to 79 columns, and the sections follow from the all-blank entries.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.hpp"
#include "support/line_model.hpp"
#include "template/template_table.hpp"
#include "textrec/line_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    const auto lines = testsupport::split_lines(content);

    textrec::LineReader file = textrec::LineReader::from_memory(content, template_::template_unit, "template");
    const template_::TemplateTable table = template_::analyse_template(file);

    std::int32_t count = 0;
    while (static_cast<std::size_t>(count) < lines.size() && !lines[static_cast<std::size_t>(count)].end_mark) ++count;
    FUZZ_CHECK(table.NLINE == count);
    FUZZ_CHECK(table.STDINCONTENT.size() == static_cast<std::size_t>(count));

    std::int32_t start = 0;
    std::int32_t end = count;
    int blanks = 0;
    for (std::int32_t i = 1; i <= count; ++i) {
        const std::string_view text = lines[static_cast<std::size_t>(i - 1)].text;
        template_::TemplateLine expected;
        expected.assign(text);
        FUZZ_CHECK(table.entry(i) == expected);
        if (text.substr(0, 79).find_first_not_of(' ') != std::string_view::npos) continue;
        ++blanks;
        if (blanks == 2) start = i + 2;
        if (blanks == 3) end = i - 1;
    }
    FUZZ_CHECK(table.IGEOMSTART == start);
    FUZZ_CHECK(table.IGEOMEND == end);
    return 0;
}
