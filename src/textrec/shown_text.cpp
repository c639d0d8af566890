/*
 * Makes bytes fit to show in a message: valid UTF-8 is copied unchanged, while control characters
 * and bytes outside any valid sequence become \x and two hex digits. A backslash is copied as it
 * stands, so the result cannot always be turned back into the bytes.
 */
#include "shown_text.hpp"

namespace textrec {

namespace {

bool in(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

// The length of the valid UTF-8 sequence starting at `at`, or 0.
std::size_t utf8_length(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t k) {
        // Past the end this gives 0, which no continuation range holds, so a sequence cut short is
        // refused without a length test.
        return at + k < bytes.size() ? static_cast<unsigned char>(bytes[at + k]) : static_cast<unsigned char>(0);
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    // The second byte's range rules out overlong forms, surrogates and
    // code points past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    std::size_t length = 0;
    // C0 and C1 could only start overlong forms of ASCII.
    if (in(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (in(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (in(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (!in(byte(1), low, high)) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (!in(byte(k), 0x80, 0xBF)) return 0;
    return length;
}

void append_escaped(std::string& out, unsigned char c) {
    constexpr char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 0xF];
}

}  // namespace

std::string shown_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[at]);
        const std::size_t length = utf8_length(bytes, at);
        // U+0080 to U+009F are valid UTF-8 but still controls: C2 85 becomes "\xC2\x85".
        const bool c1_control = length == 2 && c == 0xC2 && static_cast<unsigned char>(bytes[at + 1]) <= 0x9F;
        if (length == 0 || c < 0x20 || c == 0x7F) {
            append_escaped(out, c);
            // One byte only, so a good character after a broken lead survives: E2 41 gives
            // "\xE2A".
            ++at;
        } else if (c1_control) {
            append_escaped(out, c);
            append_escaped(out, static_cast<unsigned char>(bytes[at + 1]));
            at += 2;
        } else {
            out.append(bytes.substr(at, length));
            at += length;
        }
    }
    return out;
}

}  // namespace textrec
