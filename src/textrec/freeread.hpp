#pragma once
// Free-format reading of words, 32-bit integers and double-precision reals.
// Values are separated by blanks, tabs, commas and line ends. A CR is passed
// over like a blank where a value is looked for, but it ends no value: one
// within or right after a value is part of it. Every read starts on a new
// line and drops the rest of its last line. A slash ends the
// read, a lone comma is a null value (the target keeps its value), r*v repeats
// a value and r* stands for r null values, texts may be quoted.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "fixed_text.hpp"
#include "line_reader.hpp"

namespace textrec {

struct FreeTarget {
    enum class Kind { text, integer, real };
    Kind kind;
    char* chars = nullptr;
    std::size_t width = 0;
    std::int32_t* integer = nullptr;
    double* real = nullptr;
};

template <std::size_t W>
FreeTarget into(FixedText<W>& field) {
    return {FreeTarget::Kind::text, field.data(), W};
}
inline FreeTarget into(std::int32_t& value) { return {FreeTarget::Kind::integer, nullptr, 0, &value}; }
inline FreeTarget into(double& value) { return {FreeTarget::Kind::real, nullptr, 0, nullptr, &value}; }

// Longest value accepted; a longer one is a syntax error (59).
inline constexpr std::size_t max_value_length = 2049;

// Fills the targets in order. Ends the run with 24 at the end of the file,
// 59 on a malformed value and 64 on a number out of range.
void freeread(LineReader& file, std::initializer_list<FreeTarget> targets);

// Conversions of one unquoted value, as freeread applies them: true when the
// text is well formed; *out_of_range tells a number beyond its target.
bool convert_integer(const char* text, std::size_t n, std::int32_t& value, bool& out_of_range);
bool convert_real(const char* text, std::size_t n, double& value, bool& out_of_range);

}  // namespace textrec
