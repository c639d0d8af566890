#pragma once
// The template: a user's Gaussian input for a single-point job, held as a
// table of 79-column lines. Its head (Link 0 lines, route, title, charge and
// multiplicity), geometry and tail are found only by counting blank lines:
// the geometry starts on the line after the one that follows the second
// blank line and ends before the third.

#include <cstdint>
#include <string_view>
#include <vector>

#include "textrec/fixed_text.hpp"
#include "textrec/line_reader.hpp"

namespace template_ {

using TemplateLine = textrec::FixedText<79>;

struct TemplateTable {
    std::int32_t NLINE = 0;
    std::vector<TemplateLine> STDINCONTENT;  // entry i of the table is STDINCONTENT[i - 1]
    std::int32_t IGEOMSTART = 0;             // 0 while fewer than two blank lines were seen
    std::int32_t IGEOMEND = 0;
    // Lines that lose more than blanks to the table's 79 columns (1-based).
    std::vector<std::int32_t> cut_lines;
    // The geometry is closed by a blank line (the third of the template).
    bool geometry_closed = false;
    // The template has more lines than the analysis was allowed to hold:
    // the table was left empty.
    bool too_many_lines = false;

    const TemplateLine& entry(std::int32_t i) const { return STDINCONTENT[static_cast<std::size_t>(i - 1)]; }
    // A geometry section exists after the title: the head ends inside the table.
    bool has_geometry_section() const { return IGEOMSTART > 0 && IGEOMSTART - 1 <= NLINE; }
};

inline constexpr int template_unit = 11;

// The most lines a run holds of a template: ten million lines are 790 MB of
// table, and a point file copies the whole template, so that is past any
// real single-point job by far; it also keeps every line number and index
// well inside their 32 bits.
inline constexpr std::int32_t max_template_lines = 10'000'000;

// Reads an open template twice (count, then fill) and finds its sections. A
// template with more than `max_lines` lines is counted only that far and
// reported (too_many_lines), not read.
TemplateTable analyse_template(textrec::LineReader& file, std::int32_t max_lines = max_template_lines);

}  // namespace template_
