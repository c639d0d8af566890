// Quoted input text on a terminal: control bytes, bidirectional controls and
// invalid UTF-8 shown as \xHH, everything else as it is.

#include "textrec/shown_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs textrec::shown_text over a table of byte strings and compares each result with the exact
// text expected. Rows that must be escaped sit beside close neighbours that must stay, so a range
// drawn one code point too wide or too narrow fails a row.
struct Case {
    const char* what;
    // A std::string, since a row may hold a NUL; a plain literal would end there, so that row
    // appends its NUL separately.
    std::string bytes;
    // Escapes go byte by byte in upper-case hex: U+202E, bytes E2 80 AE, becomes twelve
    // characters. Input backslashes are not doubled, so the bytes cannot always be recovered from
    // this text.
    std::string shown;
};

TEST(ShownText, EscapesWhatCouldDriveATerminal) {
    // A hex escape in a literal takes every hex digit that follows, so the U+202E row splits its
    // literal before "b".
    const Case cases[] = {
        {"plain text", "NAtoms=    3 NActive=    3", "NAtoms=    3 NActive=    3"},
        {"backslashes stay", "C:\\scans\\x.out \\x41", "C:\\scans\\x.out \\x41"},
        {"ESC, BEL and NUL", std::string("a\x1b[2Jb\x07", 7) + std::string(1, '\0'), "a\\x1B[2Jb\\x07\\x00"},
        {"tab, CR and the first and last C0 bytes", "\t\r\x01\x1f", "\\x09\\x0D\\x01\\x1F"},
        {"DEL", "a\x7f", "a\\x7F"},
        {"blank and tilde stay", " ~", " ~"},
        {"two-, three- and four-byte UTF-8 stay", "\xc3\xa5 \xe2\x80\x93 \xf0\x9f\x98\x80",
         "\xc3\xa5 \xe2\x80\x93 \xf0\x9f\x98\x80"},
        {"C1 controls U+0080 and U+009F", "\xc2\x80x\xc2\x9b", "\\xC2\\x80x\\xC2\\x9B"},
        {"U+00A0 is no control", "\xc2\xa0", "\xc2\xa0"},
        {"the right-to-left override U+202E",
         "a\xe2\x80\xae"
         "b",
         "a\\xE2\\x80\\xAEb"},
        {"the other bidirectional controls, at both ends of their ranges",
         "\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x81\xa6\xe2\x81\xa9",
         "\\xD8\\x9C\\xE2\\x80\\x8E\\xE2\\x80\\x8F\\xE2\\x80\\xAA\\xE2\\x81\\xA6\\xE2\\x81\\xA9"},
        {"their neighbours stay", "\xd8\x9b\xe2\x80\x8d\xe2\x80\x90\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
         "\xd8\x9b\xe2\x80\x8d\xe2\x80\x90\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
        {"a lone continuation byte", "a\x80z", "a\\x80z"},
        {"a Latin-1 byte", "caf\xe9!", "caf\\xE9!"},
        {"a sequence cut by the end", "x\xe2\x80", "x\\xE2\\x80"},
        {"a sequence cut by an ASCII byte", "\xe2\x80z", "\\xE2\\x80z"},
        {"overlong forms", "\xc0\xaf \xe0\x80\xaf", "\\xC0\\xAF \\xE0\\x80\\xAF"},
        {"a surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF and never-valid bytes", "\xf4\x90\x80\x80\xff\xfe", "\\xF4\\x90\\x80\\x80\\xFF\\xFE"},
        {"the last valid code points", "\xed\x9f\xbf\xf4\x8f\xbf\xbf", "\xed\x9f\xbf\xf4\x8f\xbf\xbf"},
        {"empty", "", ""},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch.
    for (const Case& c : cases) EXPECT_EQ(textrec::shown_text(c.bytes), c.shown) << c.what;
}

}  // namespace
