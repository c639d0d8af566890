#pragma once
// Facts about a template that the notes of a run report: what the point files
// copy from it that Gaussian would read otherwise than the user meant.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "template/template_table.hpp"

namespace template_ {

// Lines copied into every point file (head and tail, not the geometry, which
// is replaced) that lose more than blanks to the 79 columns.
std::vector<std::int32_t> copied_cut_lines(const TemplateTable& table);

// Head lines that hold "#" without beginning with it (after blanks): a mode
// that marks the route marks them as well.
std::vector<std::int32_t> marked_non_route_lines(const TemplateTable& table);

struct LineRange {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

// Whether `line`, the `atom`-th line (from 1) of a geometry, is a Z-matrix
// line: a symbol and then, for min(atom - 1, 3) earlier atoms, an atom number
// and a value (a number or a variable), separated by blanks or commas.
bool is_zmatrix_line(std::string_view line, std::int32_t atom);

// The variables of a Z-matrix geometry that the tail copies after it: the
// lines right after the geometry's closing blank line that assign values
// ("name=value", "name value") or head such a block ("Variables:"), when one
// of them sets a variable the geometry uses. Nothing for any other geometry.
std::optional<LineRange> copied_variables(const TemplateTable& table);

}  // namespace template_
