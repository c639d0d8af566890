#pragma once
// Turning a path field into a file name, and the existence test.

#include <string>
#include <string_view>

namespace textrec {

// Name rule: leading blanks and trailing blanks and NULs dropped, "~" and a
// separator taken from the home directory (or the "~" dropped without one),
// relative names made absolute from the working directory (kept relative
// when it cannot be had). Empty when nothing names a file.
std::string resolve_name(std::string_view field);

// Whether the path names an existing entry that is not a directory
// (symbolic links followed).
bool fileexists(std::string_view field);

}  // namespace textrec
