#pragma once
// Turning a path field into a file name, and the existence test.

#include <string>
#include <string_view>

namespace textrec {

// Name rule: leading blanks and trailing blanks and NULs dropped, "~" and a
// separator taken from the home directory (or the "~" dropped without one),
// relative names made absolute from the working directory (kept relative
// when it cannot be had). Empty when nothing names a file. A NUL before the
// name's last byte stays in it: such a name names no file.
std::string resolve_name(std::string_view field);

// The field as the user typed it, resolved by the same rule but with its
// trailing NULs kept (and the blanks among them): for the notes on what was
// typed, whose NULs count in the point files' names.
std::string typed_name(std::string_view field);

// Whether the path names an existing entry that is not a directory
// (symbolic links followed).
bool fileexists(std::string_view field);

}  // namespace textrec
