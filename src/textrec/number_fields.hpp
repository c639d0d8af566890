#pragma once
// The two number fields of a layout: a zero-filled integer and a fixed-point
// real, each of a given width; a value that does not fit gives asterisks.

#include <cstdint>

namespace textrec {

// Largest field width the number fields support; wider ones are cut to it.
inline constexpr int max_field_width = 64;

// The characters of a zero-filled integer field; returns their count (w).
int format_zero_filled(char* out, std::int64_t value, int w, int m);
// The characters of a fixed-point real field; returns their count (w).
int format_fixed_point(char* out, double value, int w, int d);
// The field of 12 columns with 8 decimals of a value printed in 12 columns
// with six decimals (blanks, [-], digits, a point, six digits) and read as
// exactly that value: the printed text two columns to the left, two zeros
// after it. False, with nothing written, where that text is not the field:
// a value reaching into the first two columns, or a leading zero.
bool coordinate_field_from_print(char* out, const char* printed);
// The same field by the library's exact rounding alone: the plain twin of the
// integer arithmetic format_fixed_point takes for 12 columns with 8 decimals.
int format_fixed_point_plain(char* out, double value, int w, int d);

}  // namespace textrec
