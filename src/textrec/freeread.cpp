#include "freeread.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "digits.hpp"
#include "failure.hpp"
#include "layout.hpp"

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
    if (mantissa_digits == 0) return false;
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

constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common short forms (at most 15 significant digits, a small exponent):
// the digits as an integer and the power of ten are both exact doubles, so
// one multiplication or division gives the nearest double. False leaves the
// text to the general conversion, which also judges its syntax.
bool convert_short_real(const char* text, std::size_t n, double& value) {
    std::size_t i = 0;
    const bool negative = n > 0 && text[0] == '-';
    if (n > 0 && (text[0] == '+' || text[0] == '-')) ++i;
    std::uint64_t digits = 0;
    int significant = 0;
    int exponent = 0;
    std::size_t mantissa_digits = 0;
    for (; i < n && is_digit(text[i]); ++i, ++mantissa_digits) {
        digits = digits * 10 + static_cast<unsigned>(text[i] - '0');
        if (digits != 0) ++significant;
    }
    if (i < n && text[i] == '.') {
        for (++i; i < n && is_digit(text[i]); ++i, ++mantissa_digits) {
            digits = digits * 10 + static_cast<unsigned>(text[i] - '0');
            if (digits != 0) ++significant;
            --exponent;
        }
    }
    if (mantissa_digits == 0 || significant > 15) return false;
    if (i < n) {
        if (!is_exponent_letter(text[i])) return false;
        ++i;
        const bool exponent_negative = i < n && text[i] == '-';
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (i == n || n - i > 4) return false;
        int e = 0;
        for (; i < n; ++i) {
            if (!is_digit(text[i])) return false;
            e = e * 10 + (text[i] - '0');
        }
        exponent += exponent_negative ? -e : e;
    }
    if (exponent < -22 || exponent > 22) return false;
    const double whole = static_cast<double>(digits);
    const double magnitude =
        exponent < 0 ? whole / exact_powers_of_ten[-exponent] : whole * exact_powers_of_ten[exponent];
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

bool convert_real(const char* text, std::size_t n, double& value, bool& out_of_range) {
    out_of_range = false;
    if (n <= max_value_length && convert_short_real(text, n, value)) return true;
    char buf[max_value_length + 2];
    std::size_t len = 0;
    if (n > max_value_length || !normalise_real(text, n, buf, len)) return false;
    double parsed = 0.0;
    const auto res = std::from_chars(buf, buf + len, parsed, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Tells overflow from underflow; an underflow reads as the nearest
        // representable value.
        parsed = std::strtod(buf, nullptr);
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
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) {
        out_of_range = true;
        return true;
    }
    value = static_cast<std::int32_t>(whole);
    return true;
}

namespace {

class FreeReader {
public:
    explicit FreeReader(LineFile& file) : file_(file) {}

    void read(std::initializer_list<FreeTarget> targets) {
        take_line();
        for (const FreeTarget& target : targets) {
            if (!next_value(target.kind)) break;  // a slash
            if (!null_) store(target);
        }
        file_.end_line();
    }

private:
    void take_line() {
        const int status = file_.begin_line();
        if (status == read_end) file_.fail(diag::end_of_file);
        if (status != read_ok) file_.fail(status);
    }

    // Skips blanks, tabs, CRs and line ends; returns the first other character.
    int skip_separators() {
        for (;;) {
            const int c = file_.peek();
            if (c == ' ' || c == '\t' || c == '\r') {
                file_.bump();
            } else if (c == -1) {
                file_.end_line();
                take_line();
            } else {
                return c;
            }
        }
    }

    bool ends_value(int c, FreeTarget::Kind kind) const {
        return c == -1 || c == ' ' || c == '\t' || c == ',' || c == '/' ||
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
        if (repeat_left_ > 0) {
            --repeat_left_;
            null_ = repeat_null_;
            return true;
        }
        int c = skip_separators();
        for (;;) {
            if (c == '/') return false;
            if (c != ',') break;
            file_.bump();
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
            file_.bump();
            c = file_.peek();
        }
        std::int32_t repeat = 1;
        if (c == '*' && len_ > 0) {
            bool too_big = false;
            if (!convert_integer(token_, len_, repeat, too_big) || too_big || repeat <= 0) syntax_error();
            file_.bump();
            len_ = 0;
            c = file_.peek();
            if (ends_value(c, kind)) {
                repeat_null_ = null_ = true;
                repeat_left_ = repeat - 1;
                return true;
            }
        }
        if (len_ == 0 && kind == FreeTarget::Kind::text && (c == '"' || c == '\'')) {
            read_quoted(static_cast<char>(c));
        } else {
            while (!ends_value(c, kind)) {
                push(static_cast<char>(c));
                file_.bump();
                c = file_.peek();
            }
        }
        repeat_null_ = false;
        repeat_left_ = repeat - 1;
        return true;
    }

    void read_quoted(char mark) {
        quoted_ = true;
        file_.bump();
        for (;;) {
            const int c = file_.peek();
            if (c == -1) {
                // The text goes on over the next line; the line end adds nothing.
                file_.end_line();
                take_line();
                continue;
            }
            file_.bump();
            if (c == mark) {
                if (file_.peek() != mark) break;
                file_.bump();
            }
            push(static_cast<char>(c));
        }
        if (!ends_value(file_.peek(), FreeTarget::Kind::text)) syntax_error();
    }

    void store(const FreeTarget& target) {
        bool out_of_range = false;
        switch (target.kind) {
            case FreeTarget::Kind::text: store_text(target.chars, target.width, {token_, len_}); return;
            case FreeTarget::Kind::integer: {
                std::int32_t value = 0;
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

    LineFile& file_;
    char token_[max_value_length];
    std::size_t len_ = 0;
    bool null_ = false;
    bool quoted_ = false;
    bool pending_comma_ = true;
    std::int32_t repeat_left_ = 0;
    bool repeat_null_ = false;
};

}  // namespace

namespace {

// How the plain-line reading below sees a byte.
enum : unsigned char { ordinary, separator, special };

constexpr auto byte_classes = [] {
    std::array<unsigned char, 256> classes{};
    classes[' '] = classes['\t'] = separator;
    for (const unsigned char c : {',', '/', '*', '"', '\'', '\r', '\0'}) classes[c] = special;
    return classes;
}();

// A real of the plain form [sign] digits [. digits], at most 15 significant
// digits and at most 22 decimals, from p on: the value (the nearest double,
// as in convert_short_real), with p moved past it. False when the text at p
// does not start with that form.
bool scan_short_real(const char*& p, const char* end, double& value) {
    const char* q = p;
    const bool negative = q < end && *q == '-';
    if (q < end && (*q == '-' || *q == '+')) ++q;
    std::uint64_t digits = 0;
    int significant = 0;
    int decimals = 0;
    const char* const mantissa = q;
    for (; q < end && is_digit(*q); ++q) {
        digits = digits * 10 + static_cast<unsigned>(*q - '0');
        significant += digits != 0;
    }
    std::size_t mantissa_digits = static_cast<std::size_t>(q - mantissa);
    if (q < end && *q == '.') {
        const char* const fraction = ++q;
        for (; q < end && is_digit(*q); ++q) {
            digits = digits * 10 + static_cast<unsigned>(*q - '0');
            significant += digits != 0;
        }
        decimals = static_cast<int>(q - fraction);
        mantissa_digits += static_cast<std::size_t>(decimals);
    }
    if (mantissa_digits == 0 || significant > 15 || decimals > 22) return false;
    const double magnitude = static_cast<double>(digits) / exact_powers_of_ten[decimals];
    value = negative ? -magnitude : magnitude;
    p = q;
    return true;
}

constexpr std::uint32_t small_powers_of_ten[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Moves p past the blanks and tabs before the next value, stopping at most at
// `end` (the line's CR or line feed is neither). `bound` is the end of the
// readable bytes.
const char* skip_blanks(const char* p, const char* end, const char* bound) {
    if constexpr (word_at_a_time) {
        while (bound - p >= 8) {
            const std::uint64_t others = load_word(p) ^ every_byte(' ');
            if (others != 0) {
                p += std::countr_zero(others) >> 3;
                break;
            }
            p += 8;
        }
    }
    while (p < end && byte_classes[static_cast<unsigned char>(*p)] == separator) ++p;
    return p;
}

// An integer [sign] digits of at most 7 digits at p, scanned a word at a
// time: the value, with p moved past it. False leaves the text to the
// byte-by-byte scan.
bool scan_word_integer(const char*& p, const char* bound, std::int32_t& value) {
    const char* q = p;
    const bool negative = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    if (bound - q < 8) return false;
    const std::uint64_t word = load_word(q);
    const int n = leading_digits(word);
    if (n == 0 || n == 8) return false;
    const auto magnitude = static_cast<std::int32_t>(digits_value(word, n));
    value = negative ? -magnitude : magnitude;
    p = q + n;
    return true;
}

// The digits of a real's text, before and after the point.
struct Decimal {
    std::string_view whole;
    std::string_view fraction;
    bool negative = false;
};

// A real [sign] digits [. digits] with at most 7 digits before and 7 after
// the point, scanned a word at a time: the same value as scan_short_real
// gives, and the decimal it spells, with p moved past it. False leaves the
// text to scan_short_real.
bool scan_word_real(const char*& p, const char* bound, double& value, Decimal& decimal) {
    const char* q = p;
    const bool negative = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    if (bound - q < 17) return false;
    const std::uint64_t whole_word = load_word(q);
    const int whole_digits = leading_digits(whole_word);
    if (whole_digits == 8) return false;
    decimal.whole = {q, static_cast<std::size_t>(whole_digits)};
    decimal.fraction = {};
    q += whole_digits;
    std::uint64_t digits = 0;
    int decimals = 0;
    if (*q == '.') {
        ++q;
        const std::uint64_t fraction_word = load_word(q);
        decimals = leading_digits(fraction_word);
        if (decimals == 8 || whole_digits + decimals == 0) return false;
        decimal.fraction = {q, static_cast<std::size_t>(decimals)};
        q += decimals;
        if (whole_digits + decimals <= 8) {
            // Both sides' digits in one word, the point left out.
            const std::uint64_t whole_part =
                whole_digits == 0 ? 0 : whole_word & (~std::uint64_t{0} >> (64 - 8 * whole_digits));
            digits = digits_value(whole_part | (fraction_word << (8 * whole_digits)), whole_digits + decimals);
        } else {
            digits = std::uint64_t{digits_value(whole_word, whole_digits)} * small_powers_of_ten[decimals] +
                     digits_value(fraction_word, decimals);
        }
    } else {
        if (whole_digits == 0) return false;
        digits = digits_value(whole_word, whole_digits);
    }
    const double magnitude = static_cast<double>(digits) / exact_powers_of_ten[decimals];
    value = negative ? -magnitude : magnitude;
    decimal.negative = negative;
    p = q;
    return true;
}

// A read of numbers only from one line that lies wholly in the read buffer
// and holds nothing but blank- or tab-separated plain values, enough for
// every target: an atom row. Everything else (commas, slashes, repeats,
// quotes, CRs inside the line, too few values, a value that does not
// convert) is left to the general reader, with nothing stored or consumed.
bool read_plain_line(LineFile& file, std::initializer_list<FreeTarget> targets) {
    constexpr std::size_t most_targets = 8;
    if (targets.size() == 0 || targets.size() > most_targets) return false;
    std::string_view line;
    std::size_t raw_length = 0;
    if (!file.peek_buffered_line(line, raw_length)) return false;
    std::int32_t integers[most_targets];
    double reals[most_targets];
    bool copied[most_targets] = {};
    const char* p = line.data();
    const char* const end = p + line.size();
    // The line's line feed lies before this bound, so a word of digits read
    // from p never runs past the line: its CR or line feed ends the digits.
    const char* const bound = word_at_a_time ? file.buffered_end() : p;
    const auto ends_here = [end](const char* q) {
        return q == end || byte_classes[static_cast<unsigned char>(*q)] == separator;
    };
    std::size_t k = 0;
    for (const FreeTarget& target : targets) {
        p = skip_blanks(p, end, bound);
        const char* const first = p;
        // Short plain numbers are converted as they are scanned.
        if (target.kind == FreeTarget::Kind::integer && p < end) {
            const char* q = p;
            if (word_at_a_time && scan_word_integer(q, bound, integers[k]) && ends_here(q)) {
                ++k;
                p = q;
                continue;
            }
            q = p;
            const bool negative = q < end && *q == '-';
            if (q < end && (*q == '-' || *q == '+')) ++q;
            std::int32_t value = 0;
            const char* const digits = q;
            while (q < end && q - digits < 9 && is_digit(*q)) value = value * 10 + (*q++ - '0');
            if (q != digits && ends_here(q)) {
                integers[k++] = negative ? -value : value;
                p = q;
                continue;
            }
        } else if (target.kind == FreeTarget::Kind::real && p < end) {
            const char* q = p;
            Decimal decimal;
            if (word_at_a_time && scan_word_real(q, bound, reals[k], decimal) && ends_here(q)) {
                FixedPointCopy* const copy = target.copy;
                if (copy != nullptr && copy->width > 0 && static_cast<std::size_t>(copy->width) <= sizeof copy->chars)
                    copied[k] = fixed_point_of_digits(copy->chars, decimal.whole, decimal.fraction, decimal.negative,
                                                      copy->width, copy->decimals);
                ++k;
                p = q;
                continue;
            }
            q = p;
            if (scan_short_real(q, end, reals[k]) && ends_here(q)) {
                ++k;
                p = q;
                continue;
            }
        }
        while (p < end && byte_classes[static_cast<unsigned char>(*p)] == ordinary) ++p;
        if (p < end && byte_classes[static_cast<unsigned char>(*p)] == special) return false;
        const auto n = static_cast<std::size_t>(p - first);
        if (n == 0) return false;
        bool out_of_range = false;
        switch (target.kind) {
            case FreeTarget::Kind::integer:
                if (!convert_integer(first, n, integers[k], out_of_range) || out_of_range) return false;
                break;
            case FreeTarget::Kind::real:
                if (!convert_real(first, n, reals[k], out_of_range) || out_of_range) return false;
                break;
            case FreeTarget::Kind::text: return false;
        }
        ++k;
    }
    // The rest of the line is dropped, whatever it holds.
    file.take_buffered_line(raw_length);
    k = 0;
    for (const FreeTarget& target : targets) {
        if (target.kind == FreeTarget::Kind::integer) {
            *target.integer = integers[k];
        } else {
            *target.real = reals[k];
            if (target.copy != nullptr) target.copy->ready = copied[k];
        }
        ++k;
    }
    return true;
}

}  // namespace

void freeread(LineFile& file, std::initializer_list<FreeTarget> targets) {
    if (read_plain_line(file, targets)) return;
    for (const FreeTarget& target : targets)
        if (target.copy != nullptr) target.copy->ready = false;
    FreeReader reader(file);
    reader.read(targets);
}

}  // namespace textrec
