#include "layout.hpp"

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

}  // namespace

int format_fixed_point(char* out, double value, int w, int d) {
    if (std::isnan(value)) return right_align(out, "NaN", 3, w);
    if (std::isinf(value)) return value < 0 ? right_align(out, "-Infinity", 9, w) : right_align(out, "Infinity", 8, w);
    std::uint64_t scaled = 0;
    if (scaled_magnitude(std::fabs(value), d, scaled)) {
        // The usual case, written from the right straight into the field.
        const std::uint64_t unit = powers_of_ten[d];
        std::uint64_t whole = scaled / unit;
        std::uint64_t decimals = scaled % unit;
        const bool negative = std::signbit(value) && scaled != 0;
        int whole_digits = 1;
        for (std::uint64_t v = whole; v >= 10; v /= 10) ++whole_digits;
        int len = static_cast<int>(negative) + whole_digits + 1 + d;
        // A leading "0" gives way to the sign when the field has no other room.
        const bool drop_zero = negative && whole == 0 && len == w + 1;
        if (drop_zero) --len;
        if (len > w) {
            fill_asterisks(out, w);
            return w;
        }
        char* p = out + w;
        int i = 0;
        for (; i + 2 <= d; i += 2) {
            p -= 2;
            std::memcpy(p, digit_pairs + 2 * (decimals % 100), 2);
            decimals /= 100;
        }
        if (i < d) *--p = static_cast<char>('0' + decimals % 10);
        *--p = '.';
        if (!drop_zero) {
            do {
                *--p = static_cast<char>('0' + whole % 10);
                whole /= 10;
            } while (whole != 0);
        }
        if (negative) *--p = '-';
        std::memset(out, ' ', static_cast<std::size_t>(p - out));
        return w;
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

namespace {

// Receives the characters of a layout, one line at a time.
class LayoutSink {
public:
    virtual void put(const char* chars, std::size_t n) = 0;
    virtual void blanks(std::size_t n) = 0;
    virtual void end_line() = 0;

protected:
    ~LayoutSink() = default;
};

void render(LineLayout layout, LayoutSink& sink) {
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

class FileSink final : public LayoutSink {
public:
    explicit FileSink(LineFile& file) : file_(file) {}
    void put(const char* chars, std::size_t n) override { file_.append(chars, n); }
    void blanks(std::size_t n) override { file_.append_blanks(n); }
    void end_line() override { file_.end_record(); }

private:
    LineFile& file_;
};

class FieldSink final : public LayoutSink {
public:
    FieldSink(char* field, std::size_t width) : field_(field), width_(width) {}
    void put(const char* chars, std::size_t n) override {
        if (ended_ || n > width_ - column_) overflow();
        std::memcpy(field_ + column_, chars, n);
        column_ += n;
    }
    void blanks(std::size_t n) override {
        if (ended_ || n > width_ - column_) overflow();
        column_ += n;
    }
    // An in-memory layout is one record: nothing fits after a line break.
    void end_line() override { ended_ = true; }

private:
    [[noreturn]] void overflow() const {
        throw IoFailure(diag::record_overflow, internal_unit, std::string(internal_file));
    }
    char* field_;
    std::size_t width_;
    std::size_t column_ = 0;
    bool ended_ = false;
};

}  // namespace

void writeline(LineFile& file, LineLayout layout) {
    file.check_writable();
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
