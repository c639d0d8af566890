// Quoted input text on a terminal: control bytes and invalid UTF-8 shown as
// \xHH, everything else as it is.

#include "textrec/shown_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// A table of raw byte strings and their expected display forms is run through shown_text in one
// loop, so a new rule is covered by adding a row.
struct Case {
    const char* what;
    std::string bytes;
    // Escapes are spelled with a doubled backslash, so "\\x1B" is four visible characters with
    // uppercase hex digits, not the ESC byte.
    std::string shown;
};

TEST(ShownText, EscapesWhatCouldDriveATerminal) {
    // The NUL is appended as a counted string because a plain literal would end at it. Invalid
    // sequences are escaped byte by byte: E2 80 before "z" gives \xE2\x80, and the "z" stays.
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
    // EXPECT_EQ lets later rows run after a mismatch, and the label tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(textrec::shown_text(c.bytes), c.shown) << c.what;
}

}  // namespace
