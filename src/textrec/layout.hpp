#pragma once
// LineLayout: the element list of one formatted write. writeline sends the
// lines a layout describes to a LineWriter; formatinto builds the same
// characters in a fixed-width field.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "fixed_text.hpp"
#include "line_writer.hpp"

namespace textrec {

struct Element {
    enum class Kind { text, skip, zero_filled, fixed_point, line_break };
    Kind kind;
    std::string_view chars{};  // text
    std::int64_t integer = 0;  // zero-filled value, or the skip count
    double real = 0.0;
    int width = 0;
    int digits = 0;  // minimum digits, or decimals
};

using LineLayout = std::span<const Element>;

// A text value or a literal: all its characters, trailing blanks included.
constexpr Element text(std::string_view chars) { return {Element::Kind::text, chars}; }
// Moves the column n places on; blanks only where a later element writes.
constexpr Element skip(int n) { return {Element::Kind::skip, {}, n}; }
// Zero-filled integer of width w with at least m digits.
constexpr Element zero_filled(std::int32_t value, int w, int m) {
    return {Element::Kind::zero_filled, {}, value, 0.0, w, m};
}
// Fixed-point real of width w with d decimals.
constexpr Element fixed_point(double value, int w, int d) { return {Element::Kind::fixed_point, {}, 0, value, w, d}; }
constexpr Element line_break() { return {Element::Kind::line_break}; }

// Writes the line or lines the layout describes.
void writeline(LineWriter& file, LineLayout layout);
inline void writeline(LineWriter& file, std::initializer_list<Element> layout) {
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
void freewrite(LineWriter& console, std::string_view message = {});

}  // namespace textrec
