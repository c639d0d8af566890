#pragma once
// The first of either of two bytes in a stretch of memory: the label search
// looks for a byte of its label and for the 0x1A that may end a file in one
// pass over the read buffer instead of two.

namespace textrec {

// The first byte in [p, end) equal to `a` or `b`, or end when there is none.
const char* find_either(const char* p, const char* end, char a, char b);

}  // namespace textrec
