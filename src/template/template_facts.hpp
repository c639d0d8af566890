#pragma once
// Facts about a template that the notes of a run report: what the point files
// copy from it that Gaussian would read otherwise than the user meant.

#include <cstdint>
#include <initializer_list>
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

// Route lines: from the first head line beginning with "#" (after blanks)
// to the blank line after it.
std::optional<LineRange> route_lines(const TemplateTable& table);

// A keyword of the route as it stands in a line.
struct RouteKeyword {
    std::int32_t line = 0;
    std::string_view word;  // as written, up to where it ends
};

// The first route keyword that is one of `names`, compared without regard to
// case; with `with_value`, only one followed by "=". A keyword follows the
// "#" (or "#P", "#N", "#T"), a blank, a tab or a comma, and ends at the end
// of the line, a blank, a comma, "=" or "(".
std::optional<RouteKeyword> route_keyword(const TemplateTable& table, std::initializer_list<std::string_view> names,
                                          bool with_value);

// The first tail line that begins (after blanks) with "--Link1--", in any
// case: the start of a further job step. 0 when there is none.
std::int32_t further_job_step(const TemplateTable& table);

// The first geometry line that carries more than an element and three
// Cartesian coordinates: a freeze code before them, an ONIOM layer or link
// atom after them, or an atom type or parameters after the element
// ("C-CT", "C(Fragment=1)"). Z-matrix lines are none of these. 0 when
// there is none.
std::int32_t first_row_carrying_more(const TemplateTable& table);

// The first field of a geometry line (parentheses keep their commas and
// blanks), with the line's number.
struct GeometryLabel {
    std::int32_t line = 0;
    std::string_view label;
};
std::vector<GeometryLabel> geometry_labels(const TemplateTable& table);

// The charge and multiplicity: the first two integers of the head's last
// line, separated by blanks, tabs or commas; nothing when either is missing.
struct ChargeAndMultiplicity {
    std::int32_t line = 0;
    std::int32_t charge = 0;
    std::int32_t multiplicity = 0;
};
std::optional<ChargeAndMultiplicity> charge_and_multiplicity(const TemplateTable& table);

}  // namespace template_
