#include "layout.hpp"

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

int format_fixed_point(char* out, double value, int w, int d) {
    if (std::isnan(value)) return right_align(out, "NaN", 3, w);
    if (std::isinf(value)) return value < 0 ? right_align(out, "-Infinity", 9, w) : right_align(out, "Infinity", 8, w);
    // to_chars rounds the exact binary value to d decimals, ties to even.
    char text[400];
    text[0] = '-';
    const auto res = std::to_chars(text + 1, text + sizeof text, std::fabs(value), std::chars_format::fixed, d);
    int n = static_cast<int>(res.ptr - text);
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
            case Element::Kind::text:
                emit(e.chars.data(), e.chars.size());
                break;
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
