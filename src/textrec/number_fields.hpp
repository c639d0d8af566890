#pragma once
// The two number fields of a layout: a zero-filled integer and a fixed-point
// real, each of a given width; a value that does not fit gives asterisks.

#include <cstdint>

namespace textrec {

// Largest field width the number fields support; wider ones are cut to it.
inline constexpr int max_field_width = 64;

// The characters of a zero-filled integer field; returns their count (w).
int format_zero_filled(char* out, std::int64_t value, int w, int m);
// The characters of a fixed-point real field; returns their count (w). The
// magnitude is rounded exactly to d decimals, ties to even, by the library's
// std::to_chars.
int format_fixed_point(char* out, double value, int w, int d);

}  // namespace textrec
