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

constexpr int symbol_gap = 2;

// The field of 12 columns with 8 decimals of a value Gaussian printed in 12
// columns with six is that text two columns to the left with "00" after it,
// exactly: the printed decimals are the value's, rounded to six.
constexpr bool fields_from_print = coordinate_width == scanout::printed_coordinate_width &&
                                   coordinate_decimals == scanout::printed_coordinate_decimals + 2;

// The column of the units digit in the printed text.
constexpr int units_column = scanout::printed_coordinate_width - scanout::printed_coordinate_decimals - 2;

// The field from the printed text: blanks, [-], digits, a point and six
// decimals. False, with nothing written, where that text is not the field: a
// value reaching into the first two columns, or a leading zero.
bool field_from_print(char* out, const char* printed) {
    if (printed[0] != ' ' || printed[1] != ' ') return false;
    int first = 2;
    while (printed[first] == ' ') ++first;
    const bool negative = printed[first] == '-';
    const int digit = negative ? first + 1 : first;
    if (printed[digit] == '0' && printed[digit + 1] != '.') return false;
    std::memcpy(out, printed + 2, coordinate_width - 2);
    out[coordinate_width - 2] = '0';
    out[coordinate_width - 1] = '0';
    // A negative zero is written as zero, without its sign.
    if (negative && digit == units_column && std::memcmp(printed + digit, "0.000000", 8) == 0) out[first - 2] = ' ';
    return true;
}

}  // namespace

void format_coordinate(char* out, double value, const char* printed) {
    if (textrec::fast_paths::field && fields_from_print && printed != nullptr && field_from_print(out, printed)) return;
    format_coordinate_plain(out, value);
}

void format_coordinate_plain(char* out, double value) {
    textrec::format_fixed_point(out, value, coordinate_width, coordinate_decimals);
}

void write_geometry_line(textrec::LineWriter& out, const scanout::AtomRow& row) {
    const std::string_view symbol = element_symbol(row.IELE);
    if (!textrec::fast_paths::line || symbol.size() != 2) {
        write_geometry_line_plain(out, row);
        return;
    }
    // The layout's characters, built in one buffer and handed on at once.
    char line[2 + symbol_gap + 3 * coordinate_width];
    std::memcpy(line, symbol.data(), 2);
    std::memset(line + 2, ' ', symbol_gap);
    const double values[] = {row.x, row.y, row.z};
    for (std::size_t k = 0; k < 3; ++k) {
        format_coordinate(line + 2 + symbol_gap + k * coordinate_width, values[k],
                          row.has_printed ? row.printed + k * scanout::printed_coordinate_width : nullptr);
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
