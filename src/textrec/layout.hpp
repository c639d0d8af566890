#pragma once
// LineLayout: the element list of one formatted write, and the two number
// fields. writeline sends the lines a layout describes to a LineFile;
// formatinto builds the same characters in a FixedText.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "fixed_text.hpp"
#include "line_file.hpp"

namespace textrec {

struct Element {
    enum class Kind { text, skip, zero_filled, fixed_point, line_break };
    Kind kind;
    std::string_view chars{};  // text and literal
    std::int64_t integer = 0;  // zero-filled value, or the skip count
    double real = 0.0;
    int width = 0;
    int digits = 0;  // minimum digits, or decimals
};

using LineLayout = std::span<const Element>;

// A text value or a literal: all its characters, trailing blanks included.
constexpr Element text(std::string_view chars) { return {Element::Kind::text, chars}; }
constexpr Element literal(std::string_view chars) { return {Element::Kind::text, chars}; }
// Moves the column n places on; blanks only where a later element writes.
constexpr Element skip(int n) { return {Element::Kind::skip, {}, n}; }
// Zero-filled integer of width w with at least m digits.
constexpr Element zero_filled(std::int32_t value, int w, int m) {
    return {Element::Kind::zero_filled, {}, value, 0.0, w, m};
}
// Fixed-point real of width w with d decimals.
constexpr Element fixed_point(double value, int w, int d) { return {Element::Kind::fixed_point, {}, 0, value, w, d}; }
constexpr Element line_break() { return {Element::Kind::line_break}; }

// Largest field width the number elements support.
inline constexpr int max_field_width = 64;

// The characters of a zero-filled integer field; returns their count (w).
int format_zero_filled(char* out, std::int64_t value, int w, int m);
// The characters of a fixed-point real field; returns their count (w).
int format_fixed_point(char* out, double value, int w, int d);
// The field format_fixed_point gives for the nearest double to the decimal
// (-)digits / 10^decimals, built without that double: false, with `out` left
// unspecified, when it cannot vouch for that (more than d decimals, 10^4 or
// more, d outside 0 to 9, w outside 1 to max_field_width).
bool fixed_point_of_decimal(char* out, std::uint64_t digits, int decimals, bool negative, int w, int d);
// The same for the decimal (-)whole.fraction given by its digits as text
// (either part may be empty; the whole part may have leading zeros).
bool fixed_point_of_digits(char* out, std::string_view whole, std::string_view fraction, bool negative, int w, int d);

// Writes the line or lines the layout describes.
void writeline(LineFile& file, LineLayout layout);
inline void writeline(LineFile& file, std::initializer_list<Element> layout) {
    writeline(file, LineLayout(layout.begin(), layout.size()));
}

// Fills `field` with blanks, then places the layout's characters from its first
// column; diagnostic 66 when they do not fit.
void formatinto(char* field, std::size_t width, LineLayout layout);
template <std::size_t W>
void formatinto(FixedText<W>& field, std::initializer_list<Element> layout) {
    formatinto(field.data(), W, LineLayout(layout.begin(), layout.size()));
}

// A console message line: one blank, then the text (a single blank without text).
void freewrite(LineFile& console, std::string_view message = {});

}  // namespace textrec
