/*
 * Reads free-format values for a list of targets, in order. A FreeReader takes a first line, then
 * for each target scans one value with next_value and hands it to store, which converts it for
 * that target's kind. The scanned token outlives the call, so a repeated value is scanned once and
 * converted again for each target it serves. Characters come through peek, which joins the parts
 * of a cut line. Bad input leaves through file_.fail, so targets stored before the failure keep
 * their new values.
 */
#include "freeread.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "failure.hpp"

namespace textrec {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_exponent_letter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q'; }

// Checks the real form [sign] digits [. digits] [letter [sign] digits] and
// writes it with 'e' as the exponent letter and no '+' for from_chars.
bool normalise_real(const char* text, std::size_t n, char* out, std::size_t& out_n) {
    std::size_t i = 0;
    out_n = 0;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') out[out_n++] = '-';
        ++i;
    }
    std::size_t mantissa_digits = 0;
    while (i < n && is_digit(text[i])) {
        out[out_n++] = text[i++];
        ++mantissa_digits;
    }
    if (i < n && text[i] == '.') {
        out[out_n++] = text[i++];
        while (i < n && is_digit(text[i])) {
            out[out_n++] = text[i++];
            ++mantissa_digits;
        }
    }
    // "5." and ".5" both have a mantissa digit and pass; a lone sign or dot does not.
    if (mantissa_digits == 0) return false;
    // "+1.5D+03" comes out as "1.5e03".
    if (i < n && is_exponent_letter(text[i])) {
        out[out_n++] = 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            if (text[i] == '-') out[out_n++] = '-';
            ++i;
        }
        std::size_t exponent_digits = 0;
        while (i < n && is_digit(text[i])) {
            out[out_n++] = text[i++];
            ++exponent_digits;
        }
        if (exponent_digits == 0) return false;
    }
    out[out_n] = '\0';
    return i == n;
}

}  // namespace

bool convert_real(const char* text, std::size_t n, double& value, bool& out_of_range) {
    out_of_range = false;
    // The normalised form is never longer than the input, so n characters and the NUL that strtod
    // needs fit.
    char buf[max_value_length + 2];
    std::size_t len = 0;
    if (n > max_value_length || !normalise_real(text, n, buf, len)) return false;
    double parsed = 0.0;
    const auto res = std::from_chars(buf, buf + len, parsed, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Tells overflow from underflow; an underflow reads as the nearest
        // representable value.
        parsed = std::strtod(buf, nullptr);
        // "1e400" becomes infinite here and is flagged, with value left unset; "1e-400" goes on
        // and is stored.
        if (std::isinf(parsed)) {
            out_of_range = true;
            return true;
        }
    } else if (res.ec != std::errc() || res.ptr != buf + len) {
        return false;
    }
    value = parsed;
    return true;
}

bool convert_integer(const char* text, std::size_t n, std::int32_t& value, bool& out_of_range) {
    out_of_range = false;
    std::size_t i = 0;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    // An empty text or a lone sign is not plain; it falls through to convert_real, which refuses
    // it.
    bool plain = i < n;
    for (std::size_t k = i; k < n; ++k)
        if (!is_digit(text[k])) plain = false;
    if (plain) {
        // from_chars takes a minus sign but no plus sign.
        const char* first = text[0] == '+' ? text + 1 : text;
        std::int32_t parsed = 0;
        const auto res = std::from_chars(first, text + n, parsed);
        if (res.ec == std::errc::result_out_of_range) {
            out_of_range = true;
            return true;
        }
        if (res.ec != std::errc() || res.ptr != text + n) return false;
        value = parsed;
        return true;
    }
    // A real form is read as a real and truncated toward zero.
    double real = 0.0;
    if (!convert_real(text, n, real, out_of_range)) return false;
    if (out_of_range) return true;
    const double whole = std::trunc(real);
    // The range is checked before the cast, which is undefined for a double beyond 32 bits.
    // Truncation comes first, so "2147483647.9" still gives 2147483647.
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) {
        out_of_range = true;
        return true;
    }
    value = static_cast<std::int32_t>(whole);
    return true;
}

namespace {

// Lies outside 0 to 255, the range in which peek returns bytes, so no character can be taken for
// it.
constexpr int end_of_line = -1;

// One object serves one freeread call, so an unused repeat count or a pending comma never carries
// over into the next read.
class FreeReader {
public:
    explicit FreeReader(LineReader& file) : file_(file) {}

    // The first line is taken even when there are no targets. After a slash the remaining targets
    // keep their values, and the rest of the line is still dropped.
    void read(std::initializer_list<FreeTarget> targets) {
        take_line();
        for (const FreeTarget& target : targets) {
            if (!next_value(target.kind)) break;  // a slash
            if (!null_) store(target);
        }
        file_.drop_rest_of_line();
    }

private:
    void take_line() {
        const Line line = file_.next_line();
        if (line.kind == LineKind::end) file_.fail(diag::end_of_file);
        if (line.kind == LineKind::failed) file_.fail(diag::read_error);
        rest_ = line.text;
        cut_ = line.cut;
    }

    // The next character of the current line, or end_of_line.
    int peek() {
        // A part may be empty and still be cut, hence a loop. Replacing rest_ loses nothing, as
        // the value's characters are already copied into token_.
        while (rest_.empty() && cut_) {
            const Line part = file_.more_of_line();
            if (part.kind == LineKind::failed) file_.fail(diag::read_error);
            rest_ = part.text;
            cut_ = part.cut;
        }
        return rest_.empty() ? end_of_line : static_cast<unsigned char>(rest_.front());
    }
    // Call only after peek has returned a character: rest_ must not be empty.
    void advance() { rest_.remove_prefix(1); }

    // Skips blanks, tabs, CRs and line ends; returns the first other character.
    int skip_separators() {
        for (;;) {
            const int c = peek();
            if (c == ' ' || c == '\t' || c == '\r') {
                advance();
            } else if (c == end_of_line) {
                take_line();
            } else {
                return c;
            }
        }
    }

    // A NUL ends a text but not a number, where it joins the token and makes the conversion fail.
    static bool ends_value(int c, FreeTarget::Kind kind) {
        return c == end_of_line || c == ' ' || c == '\t' || c == ',' || c == '/' ||
               (c == '\0' && kind == FreeTarget::Kind::text);
    }

    void push(char c) {
        if (len_ >= max_value_length) syntax_error();
        token_[len_++] = c;
    }

    [[noreturn]] void syntax_error() const { file_.fail(diag::syntax_error); }

    // Sets up the next value for a target of `kind`: in token_ (or null_).
    // Returns false when a slash ends the read.
    bool next_value(FreeTarget::Kind kind) {
        // token_, len_ and quoted_ still hold the repeated value, so nothing is scanned.
        if (repeat_left_ > 0) {
            --repeat_left_;
            null_ = repeat_null_;
            return true;
        }
        int c = skip_separators();
        for (;;) {
            if (c == '/') return false;
            if (c != ',') break;
            advance();
            // A comma is a null value only if another comma came since the last value. In "1,,3"
            // the first comma sets the flag, the second gives the null, and 3 clears the flag
            // again.
            if (pending_comma_) {
                null_ = true;
                return true;
            }
            pending_comma_ = true;
            c = skip_separators();
        }
        pending_comma_ = false;
        null_ = false;
        quoted_ = false;
        len_ = 0;
        // A leading whole number followed by '*' is a repeat count.
        while (is_digit(static_cast<char>(c))) {
            push(static_cast<char>(c));
            advance();
            c = peek();
        }
        std::int32_t repeat = 1;
        if (c == '*' && len_ > 0) {
            bool too_big = false;
            if (!convert_integer(token_, len_, repeat, too_big) || too_big || repeat <= 0) syntax_error();
            advance();
            len_ = 0;
            c = peek();
            // For "3*," this call gives the first null and leaves two for the calls that follow.
            if (ends_value(c, kind)) {
                repeat_null_ = null_ = true;
                repeat_left_ = repeat - 1;
                return true;
            }
        }
        // A quote counts only at the start of a text, or right after its repeat count; elsewhere
        // it is an ordinary character.
        if (len_ == 0 && kind == FreeTarget::Kind::text && (c == '"' || c == '\'')) {
            read_quoted(static_cast<char>(c));
        } else {
            while (!ends_value(c, kind)) {
                push(static_cast<char>(c));
                advance();
                c = peek();
            }
        }
        repeat_null_ = false;
        // For "3*7" this call serves the first target and leaves two repeats.
        repeat_left_ = repeat - 1;
        return true;
    }

    // Reads up to the closing mark, with a doubled mark standing for one: 'it''s' gives it's. An
    // unclosed text runs on through the lines until the file ends, which fails the read.
    void read_quoted(char mark) {
        quoted_ = true;
        advance();
        for (;;) {
            const int c = peek();
            if (c == end_of_line) {
                // The text goes on over the next line; the line end adds nothing.
                take_line();
                continue;
            }
            advance();
            if (c == mark) {
                // A mark at the end of a line closes the text, even if the next line begins with
                // the same mark.
                if (peek() != mark) break;
                advance();
            }
            push(static_cast<char>(c));
        }
        // The closing mark must be followed by a separator, so 'a'b is a syntax error.
        if (!ends_value(peek(), FreeTarget::Kind::text)) syntax_error();
    }

    void store(const FreeTarget& target) {
        bool out_of_range = false;
        switch (target.kind) {
            case FreeTarget::Kind::text: store_text(target.chars, target.width, {token_, len_}); return;
            case FreeTarget::Kind::integer: {
                std::int32_t value = 0;
                // A number target meets a quoted token only through a repeat: in 2*'7' the first
                // target is a text and the second a number. The value goes through a local, so a
                // failed conversion leaves the target alone.
                if (quoted_ || !convert_integer(token_, len_, value, out_of_range)) syntax_error();
                if (out_of_range) file_.fail(diag::conversion_error);
                *target.integer = value;
                return;
            }
            case FreeTarget::Kind::real: {
                double value = 0.0;
                if (quoted_ || !convert_real(token_, len_, value, out_of_range)) syntax_error();
                if (out_of_range) file_.fail(diag::conversion_error);
                *target.real = value;
                return;
            }
        }
    }

    LineReader& file_;
    std::string_view rest_;
    bool cut_ = false;
    // Not NUL-terminated; len_ gives its length.
    char token_[max_value_length];
    std::size_t len_ = 0;
    bool null_ = false;
    bool quoted_ = false;
    // Starts true so that a comma before the first value makes the first target null.
    bool pending_comma_ = true;
    std::int32_t repeat_left_ = 0;
    bool repeat_null_ = false;
};

}  // namespace

void freeread(LineReader& file, std::initializer_list<FreeTarget> targets) {
    FreeReader reader(file);
    reader.read(targets);
}

}  // namespace textrec
