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

// A valid UTF-8 sequence for a C1 control (U+0080-U+009F) or a
// bidirectional control, which reorders what a terminal shows after it:
// U+061C, U+200E, U+200F, U+202A-U+202E and U+2066-U+2069.
bool is_control_sequence(std::string_view sequence) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(sequence[k]); };
    if (sequence.size() == 2) return (byte(0) == 0xC2 && byte(1) <= 0x9F) || (byte(0) == 0xD8 && byte(1) == 0x9C);
    if (sequence.size() != 3 || byte(0) != 0xE2) return false;
    if (byte(1) == 0x80) return byte(2) == 0x8E || byte(2) == 0x8F || in(byte(2), 0xAA, 0xAE);
    return byte(1) == 0x81 && in(byte(2), 0xA6, 0xA9);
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
        if (length == 0 || c < 0x20 || c == 0x7F) {
            append_escaped(out, c);
            ++at;
        } else if (is_control_sequence(bytes.substr(at, length))) {
            for (const char b : bytes.substr(at, length)) append_escaped(out, static_cast<unsigned char>(b));
            at += length;
        } else {
            out.append(bytes.substr(at, length));
            at += length;
        }
    }
    return out;
}

}  // namespace textrec
