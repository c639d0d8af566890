#pragma once
// Text from an input or a file name, made safe to quote on a terminal.

#include <string>
#include <string_view>

namespace textrec {

// `bytes` with every byte that could drive a terminal shown as \xHH: the
// controls 0x00-0x1F and 0x7F, the C1 controls U+0080-U+009F and the
// bidirectional controls U+061C, U+200E, U+200F, U+202A-U+202E and
// U+2066-U+2069 (every byte of their UTF-8 form), and each byte of an invalid
// UTF-8 sequence. Everything else, backslashes included, stays as it is.
std::string shown_text(std::string_view bytes);

}  // namespace textrec
