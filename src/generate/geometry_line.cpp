#include "generate/geometry_line.hpp"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "generate/elements.hpp"
#include "textrec/fast_paths.hpp"
#include "textrec/layout.hpp"
#include "textrec/number_fields.hpp"

namespace generate {

namespace {

constexpr int coordinate_width = 12;
constexpr int coordinate_decimals = 8;
constexpr int symbol_gap = 2;

}  // namespace

void write_geometry_line(textrec::LineWriter& out, const scanout::AtomRow& row) {
    const std::string_view symbol = element_symbol(row.IELE);
    if (!textrec::use_fast_paths || symbol.size() != 2) {
        write_geometry_line_plain(out, row);
        return;
    }
    // The layout's characters, built in one buffer and handed on at once.
    char line[2 + symbol_gap + 3 * coordinate_width];
    std::memcpy(line, symbol.data(), 2);
    std::memset(line + 2, ' ', symbol_gap);
    char* field = line + 2 + symbol_gap;
    const char* printed = row.printed;
    for (const double v : {row.x, row.y, row.z}) {
        // A coordinate read as printed with six decimals is that text with two
        // zeros; any other is rounded to its field.
        if (!row.has_printed || !textrec::coordinate_field_from_print(field, printed))
            textrec::format_fixed_point(field, v, coordinate_width, coordinate_decimals);
        field += coordinate_width;
        printed += coordinate_width;
    }
    out.check_writable();
    out.append({line, sizeof line});
    out.end_line();
}

void write_geometry_line_plain(textrec::LineWriter& out, const scanout::AtomRow& row) {
    textrec::writeline(out, {textrec::text(element_symbol(row.IELE)), textrec::skip(symbol_gap),
                             textrec::fixed_point(row.x, coordinate_width, coordinate_decimals),
                             textrec::fixed_point(row.y, coordinate_width, coordinate_decimals),
                             textrec::fixed_point(row.z, coordinate_width, coordinate_decimals)});
}

}  // namespace generate
