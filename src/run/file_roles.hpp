#pragma once
// How the run's sentences name its files: each role's words, and a file named
// in its role, written here once.

#include <string>
#include <string_view>

namespace run {

inline constexpr std::string_view scan_output_role = "the scan output";
inline constexpr std::string_view template_role = "the template";
inline constexpr std::string_view standard_input_role = "standard input";
inline constexpr std::string_view standard_output_role = "standard output";
inline constexpr std::string_view standard_error_role = "standard error";

// "the template NAME" and "the scan output NAME", the name escaped
// (shown_text).
std::string the_template(std::string_view template_name);
std::string the_scan_output(std::string_view scan_name);

}  // namespace run
