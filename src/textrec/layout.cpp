#include "layout.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "failure.hpp"

namespace textrec {

namespace {

void fill_asterisks(char* out, int w) { std::memset(out, '*', static_cast<std::size_t>(w)); }

// Right-aligns text[0..n) in w columns; asterisks when it does not fit.
int right_align(char* out, const char* text, int n, int w) {
    if (n > w) {
        fill_asterisks(out, w);
    } else {
        std::memset(out, ' ', static_cast<std::size_t>(w - n));
        std::memcpy(out + (w - n), text, static_cast<std::size_t>(n));
    }
    return w;
}

}  // namespace

int format_zero_filled(char* out, std::int64_t value, int w, int m) {
    char digits[32];
    const std::uint64_t magnitude =
        value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const auto res = std::to_chars(digits, digits + sizeof digits, magnitude);
    const int ndigits = static_cast<int>(res.ptr - digits);
    char text[96];
    int n = 0;
    if (value < 0) text[n++] = '-';
    for (int i = ndigits; i < m && n < 64; ++i) text[n++] = '0';
    std::memcpy(text + n, digits, static_cast<std::size_t>(ndigits));
    n += ndigits;
    return right_align(out, text, n, w);
}

namespace {

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr std::uint64_t powers_of_ten[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// The magnitude rounded to d decimals, as an integer count of 10^-d: exact
// (the binary value times 10^d in 128 bits, ties to even). False when the
// value is too large for that, or d is outside 0 to 9.
bool scaled_magnitude(double magnitude, int d, std::uint64_t& scaled) {
    if (d < 0 || d > 9 || !(magnitude < 0x1p33)) return false;
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased = static_cast<int>(bits >> 52);
    if (biased == 0) {
        // Zero or subnormal: far below half of 10^-9.
        scaled = 0;
        return true;
    }
    __extension__ using u128 = unsigned __int128;
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = 1075 - biased;  // magnitude = mantissa / 2^shift, shift > 0 here
    const u128 product = static_cast<u128>(mantissa) * powers_of_ten[d];
    if (shift > 100) {
        scaled = 0;  // product < 2^83 is below half of 2^shift
        return true;
    }
    std::uint64_t q = static_cast<std::uint64_t>(product >> shift);
    const u128 rest = product & ((static_cast<u128>(1) << shift) - 1);
    const u128 half = static_cast<u128>(1) << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    scaled = q;
    return true;
}

// The magnitude's digits, a point and d decimals (the point also when d is
// 0), for the values scaled_magnitude leaves; returns the end.
char* fixed_digits(char* text, char* text_end, double magnitude, int d) {
    // to_chars rounds the exact binary value to d decimals, ties to even.
    char* end = std::to_chars(text, text_end, magnitude, std::chars_format::fixed, d).ptr;
    if (d == 0) *end++ = '.';
    return end;
}

// The eight decimal digits of v (below 10^8) as the bytes of a word, the
// first digit in the lowest byte (so on little-endian machines a memcpy puts
// them in order): split into halves of four digits, the halves into pairs,
// the pairs into digits, each step in all lanes of the word at once.
std::uint64_t eight_digits(std::uint64_t v) {
    if constexpr (std::endian::native != std::endian::little) {
        char text[8];
        for (int i = 7; i >= 0; --i, v /= 10) text[i] = static_cast<char>('0' + v % 10);
        std::uint64_t word = 0;
        std::memcpy(&word, text, 8);
        return word;
    }
    const std::uint64_t halves = v / 10000 | (v % 10000) << 32;
    const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007F;
    const std::uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
    const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;
    const std::uint64_t digits = tens | (pairs - tens * 10) << 8;
    return digits + 0x3030303030303030;
}

// D decimal digits of `decimals` (below 10^D) written to end on; returns
// where they start.
template <int D>
char* write_decimals(char* end, std::uint64_t decimals) {
    char* p = end;
    if constexpr (D == 8) {
        p -= 8;
        const std::uint64_t digits = eight_digits(decimals);
        std::memcpy(p, &digits, 8);
    } else {
        for (int i = 0; i + 2 <= D; i += 2) {
            p -= 2;
            std::memcpy(p, digit_pairs + 2 * (decimals % 100), 2);
            decimals /= 100;
        }
        if constexpr (D % 2 != 0) *--p = static_cast<char>('0' + decimals);
    }
    return p;
}

// "  0." to "999.": a whole part below 1000 right-aligned in three columns,
// then the point.
constexpr auto small_wholes = [] {
    std::array<std::array<char, 4>, 1000> table{};
    for (std::size_t v = 0; v < table.size(); ++v) {
        table[v] = {' ', ' ', ' ', '.'};
        std::size_t i = 2;
        for (std::size_t rest = v; i == 2 || rest != 0; rest /= 10) table[v][i--] = static_cast<char>('0' + rest % 10);
    }
    return table;
}();

template <int D>
[[gnu::noinline]] int write_scaled_wide(char* out, int w, std::uint64_t scaled, bool negative_value);

// The field of w columns for a magnitude rounded to D decimals, `scaled` a
// count of 10^-D, written from the right straight into the field. D is a
// constant so that the divisions are multiplications.
template <int D>
int write_scaled(char* out, int w, std::uint64_t scaled, bool negative_value) {
    constexpr std::uint64_t unit = powers_of_ten[D];
    const std::uint64_t whole = scaled / unit;
    if (whole >= 1000 || w < D + 4) return write_scaled_wide<D>(out, w, scaled, negative_value);
    // The common case: blanks, three columns from the table, the decimals.
    const bool negative = negative_value && scaled != 0;
    const int head = w - D - 4;
    const int sign_column = head + (whole >= 100 ? -1 : whole >= 10 ? 0 : 1);
    if (negative && sign_column < 0) {
        fill_asterisks(out, w);
        return w;
    }
    if (head > 0) std::memset(out, ' ', static_cast<std::size_t>(head));
    std::memcpy(out + head, small_wholes[whole].data(), 4);
    write_decimals<D>(out + w, scaled % unit);
    if (negative) out[sign_column] = '-';
    return w;
}

// write_scaled for a whole part of 1000 and more, or a narrow field.
template <int D>
int write_scaled_wide(char* out, int w, std::uint64_t scaled, bool negative_value) {
    constexpr std::uint64_t unit = powers_of_ten[D];
    std::uint64_t whole = scaled / unit;
    const std::uint64_t decimals = scaled % unit;
    const bool negative = negative_value && scaled != 0;
    int whole_digits = 1;
    for (std::uint64_t v = whole; v >= 10; v /= 10) ++whole_digits;
    int len = static_cast<int>(negative) + whole_digits + 1 + D;
    // A leading "0" gives way to the sign when the field has no other room.
    const bool drop_zero = negative && whole == 0 && len == w + 1;
    if (drop_zero) --len;
    if (len > w) {
        fill_asterisks(out, w);
        return w;
    }
    // The blanks first, whole words of them where the field is wide enough;
    // the digits written next overwrite what lies past the blanks.
    const int blank_count = w - len;
    if (w >= 8) {
        constexpr std::uint64_t eight_blanks = 0x2020202020202020;
        for (int i = 0; i < blank_count; i += 8) std::memcpy(out + (i < w - 8 ? i : w - 8), &eight_blanks, 8);
    } else {
        std::memset(out, ' ', static_cast<std::size_t>(blank_count));
    }
    char* p = write_decimals<D>(out + w, decimals);
    *--p = '.';
    if (!drop_zero) {
        do {
            *--p = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole != 0);
    }
    if (negative) *--p = '-';
    return w;
}

}  // namespace

int format_fixed_point(char* out, double value, int w, int d) {
    if (std::isnan(value)) return right_align(out, "NaN", 3, w);
    if (std::isinf(value)) return value < 0 ? right_align(out, "-Infinity", 9, w) : right_align(out, "Infinity", 8, w);
    std::uint64_t scaled = 0;
    if (scaled_magnitude(std::fabs(value), d, scaled)) {
        const bool negative = std::signbit(value);
        switch (d) {
            case 0: return write_scaled<0>(out, w, scaled, negative);
            case 1: return write_scaled<1>(out, w, scaled, negative);
            case 2: return write_scaled<2>(out, w, scaled, negative);
            case 3: return write_scaled<3>(out, w, scaled, negative);
            case 4: return write_scaled<4>(out, w, scaled, negative);
            case 5: return write_scaled<5>(out, w, scaled, negative);
            case 6: return write_scaled<6>(out, w, scaled, negative);
            case 7: return write_scaled<7>(out, w, scaled, negative);
            case 8: return write_scaled<8>(out, w, scaled, negative);
            default: return write_scaled<9>(out, w, scaled, negative);
        }
    }
    char text[400];
    text[0] = '-';
    int n = static_cast<int>(fixed_digits(text + 1, text + sizeof text, std::fabs(value), d) - text);
    bool all_zero = true;
    for (int i = 1; i < n; ++i)
        if (text[i] >= '1' && text[i] <= '9') all_zero = false;
    const bool negative = std::signbit(value) && !all_zero;
    const char* body = negative ? text : text + 1;
    int len = negative ? n : n - 1;
    // A leading "0" gives way to the sign when the field has no other room.
    if (negative && len == w + 1 && text[1] == '0' && text[2] == '.') {
        text[1] = '-';
        body = text + 1;
        len = n - 1;
    }
    return right_align(out, body, len, w);
}

bool fixed_point_of_decimal(char* out, std::uint64_t digits, int decimals, bool negative, int w, int d) {
    // Below 10^4 half an ulp is at most 2^-40, far less than half of 10^-9:
    // the nearest double x to the decimal v lies so close to v, itself a
    // multiple of 10^-d, that x rounded to d decimals is v, never a tie, and
    // x's sign is the text's, zero included. format_fixed_point then writes
    // v times 10^d with write_scaled, as here.
    if (static_cast<unsigned>(d) > 9 || static_cast<unsigned>(decimals) > static_cast<unsigned>(d) ||
        static_cast<unsigned>(w - 1) >= max_field_width || digits >= 10000 * powers_of_ten[decimals])
        return false;
    const std::uint64_t scaled = digits * powers_of_ten[d - decimals];
    switch (d) {
        case 0: write_scaled<0>(out, w, scaled, negative); return true;
        case 1: write_scaled<1>(out, w, scaled, negative); return true;
        case 2: write_scaled<2>(out, w, scaled, negative); return true;
        case 3: write_scaled<3>(out, w, scaled, negative); return true;
        case 4: write_scaled<4>(out, w, scaled, negative); return true;
        case 5: write_scaled<5>(out, w, scaled, negative); return true;
        case 6: write_scaled<6>(out, w, scaled, negative); return true;
        case 7: write_scaled<7>(out, w, scaled, negative); return true;
        case 8: write_scaled<8>(out, w, scaled, negative); return true;
        default: write_scaled<9>(out, w, scaled, negative); return true;
    }
}

bool fixed_point_of_digits(char* out, std::string_view whole, std::string_view fraction, bool negative, int w, int d) {
    std::uint64_t whole_value = 0;
    for (const char c : whole) {
        whole_value = whole_value * 10 + static_cast<unsigned char>(c - '0');
        if (whole_value >= 10000) return false;
    }
    if (d == 8 && w >= 12 && w <= max_field_width && whole_value < 1000 && fraction.size() <= 8) {
        // Eight decimals in a field of 12 or more: the fraction's digits
        // padded with zeros, the three columns before the point from the
        // table; the same characters write_scaled gives for that decimal.
        char* const decimals = out + w - 8;
        std::memset(decimals, '0', 8);
        const std::size_t n = fraction.size();
        if (n >= 4) {
            // Two copies of four that overlap cover four to eight digits.
            std::memcpy(decimals, fraction.data(), 4);
            std::memcpy(decimals + n - 4, fraction.data() + n - 4, 4);
        } else {
            for (std::size_t i = 0; i < n; ++i) decimals[i] = fraction[i];
        }
        const bool zero = whole_value == 0 && std::memcmp(decimals, "00000000", 8) == 0;
        const int head = w - 12;
        const int sign_column = head + (whole_value >= 100 ? -1 : whole_value >= 10 ? 0 : 1);
        if (negative && !zero && sign_column < 0) {
            fill_asterisks(out, w);
            return true;
        }
        if (head > 0) std::memset(out, ' ', static_cast<std::size_t>(head));
        std::memcpy(out + head, small_wholes[whole_value].data(), 4);
        if (negative && !zero) out[sign_column] = '-';
        return true;
    }
    if (fraction.size() > 9) return false;
    std::uint64_t digits = whole_value;
    for (const char c : fraction) digits = digits * 10 + static_cast<unsigned char>(c - '0');
    return fixed_point_of_decimal(out, digits, static_cast<int>(fraction.size()), negative, w, d);
}

namespace {

// Sends the characters of a layout, one line at a time, to a sink with
// put(chars, n), blanks(n) and end_line().
template <typename Sink>
void render(LineLayout layout, Sink& sink) {
    std::size_t pending_skip = 0;
    char field[max_field_width];
    auto emit = [&](const char* chars, std::size_t n) {
        if (pending_skip > 0) sink.blanks(std::exchange(pending_skip, 0));
        sink.put(chars, n);
    };
    for (const Element& e : layout) {
        switch (e.kind) {
            case Element::Kind::text: emit(e.chars.data(), e.chars.size()); break;
            case Element::Kind::skip:
                if (e.integer > 0) pending_skip += static_cast<std::size_t>(e.integer);
                break;
            case Element::Kind::zero_filled: {
                const int w = e.width < max_field_width ? e.width : max_field_width;
                emit(field, static_cast<std::size_t>(format_zero_filled(field, e.integer, w, e.digits)));
                break;
            }
            case Element::Kind::fixed_point: {
                const int w = e.width < max_field_width ? e.width : max_field_width;
                emit(field, static_cast<std::size_t>(format_fixed_point(field, e.real, w, e.digits)));
                break;
            }
            case Element::Kind::line_break:
                pending_skip = 0;
                sink.end_line();
                break;
        }
    }
    sink.end_line();
}

class FileSink {
public:
    explicit FileSink(LineFile& file) : file_(file) {}
    void put(const char* chars, std::size_t n) { file_.append(chars, n); }
    void blanks(std::size_t n) { file_.append_blanks(n); }
    void end_line() { file_.end_record(); }

private:
    LineFile& file_;
};

class FieldSink {
public:
    FieldSink(char* field, std::size_t width) : field_(field), width_(width) {}
    void put(const char* chars, std::size_t n) {
        if (ended_ || n > width_ - column_) overflow();
        if (n > 0) std::memcpy(field_ + column_, chars, n);
        column_ += n;
    }
    void blanks(std::size_t n) {
        if (ended_ || n > width_ - column_) overflow();
        column_ += n;
    }
    // An in-memory layout is one record: nothing fits after a line break.
    void end_line() { ended_ = true; }

private:
    [[noreturn]] void overflow() const {
        throw IoFailure(diag::record_overflow, internal_unit, std::string(internal_file));
    }
    char* field_;
    std::size_t width_;
    std::size_t column_ = 0;
    bool ended_ = false;
};

// The most characters the layout writes, line feeds included; more than any
// buffer holds when a width is negative or a skip is very long (those go
// through a FileSink).
std::size_t most_characters(LineLayout layout) {
    constexpr std::size_t too_many = std::size_t{1} << 40;
    std::size_t n = 1;
    for (const Element& e : layout) {
        switch (e.kind) {
            case Element::Kind::text: n += e.chars.size(); break;
            case Element::Kind::skip:
                if (e.integer > std::int64_t{1} << 30) return too_many;
                if (e.integer > 0) n += static_cast<std::size_t>(e.integer);
                break;
            case Element::Kind::zero_filled:
            case Element::Kind::fixed_point:
                if (e.width < 0) return too_many;
                n += static_cast<std::size_t>(e.width < max_field_width ? e.width : max_field_width);
                break;
            case Element::Kind::line_break: ++n; break;
        }
    }
    return n;
}

// Copies the text to out and returns the end; texts of 4 to 16 characters
// (the coordinate fields, most template lines' words) without a library
// call: two copies of half the size or more that overlap cover them.
char* copy_text(char* out, std::string_view text) {
    const std::size_t n = text.size();
    const char* const p = text.data();
    if (n >= 8 && n <= 16) {
        std::memcpy(out, p, 8);
        std::memcpy(out + n - 8, p + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(out, p, 4);
        std::memcpy(out + n - 4, p + n - 4, 4);
    } else if (n > 0) {
        // An empty view may hold no pointer at all.
        std::memcpy(out, p, n);
    }
    return out + n;
}

// Writes straight into memory that has room for the whole layout (see
// most_characters).
class BufferSink {
public:
    explicit BufferSink(char* out) : out_(out) {}
    void put(const char* chars, std::size_t n) { out_ = copy_text(out_, {chars, n}); }
    void blanks(std::size_t n) {
        std::memset(out_, ' ', n);
        out_ += n;
    }
    void end_line() { *out_++ = '\n'; }
    char* end() const { return out_; }

private:
    char* out_;
};

}  // namespace

void writeline(LineFile& file, LineLayout layout) {
    file.check_writable();
    char* const out = file.reserve(most_characters(layout));
    if (out != nullptr) {
        BufferSink sink(out);
        render(layout, sink);
        file.commit(static_cast<std::size_t>(sink.end() - out));
        return;
    }
    FileSink sink(file);
    render(layout, sink);
}

void formatinto(char* field, std::size_t width, LineLayout layout) {
    std::memset(field, ' ', width);
    FieldSink sink(field, width);
    render(layout, sink);
}

void freewrite(LineFile& console, std::string_view message) {
    const Element layout[] = {literal(" "), text(message)};
    writeline(console, layout);
}

}  // namespace textrec
