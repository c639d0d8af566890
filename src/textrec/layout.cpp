/*
 * Turns a list of layout elements into characters, for an output file or for a fixed-width field
 * in memory. render walks the elements once and formats the numbers, while the sink decides where
 * characters go and whether they fit. WriterSink passes everything on to a LineWriter; FieldSink
 * tracks a column and throws when the field is full.
 */
#include "layout.hpp"

#include <cstring>
#include <string>
#include <utility>

#include "failure.hpp"
#include "number_fields.hpp"

namespace textrec {

namespace {

// Sends the characters of a layout, one line at a time, to a sink with
// put(chars, n), blanks(n) and end_line().
template <typename Sink>
void render(LineLayout layout, Sink& sink) {
    // Skipped columns are held back until an element writes, so a skip at the end of a line leaves
    // no trailing blanks. An empty text after a skip still brings them out.
    std::size_t pending_skip = 0;
    char field[max_field_width];
    auto emit = [&](const char* chars, std::size_t n) {
        if (pending_skip > 0) sink.blanks(std::exchange(pending_skip, 0));
        sink.put(chars, n);
    };
    for (const Element& e : layout) {
        // Keeps the formatted number within the field buffer.
        const int w = e.width < max_field_width ? e.width : max_field_width;
        switch (e.kind) {
            case Element::Kind::text: emit(e.chars.data(), e.chars.size()); break;
            case Element::Kind::skip:
                if (e.integer > 0) pending_skip += static_cast<std::size_t>(e.integer);
                break;
            case Element::Kind::zero_filled:
                emit(field, static_cast<std::size_t>(format_zero_filled(field, e.integer, w, e.digits)));
                break;
            case Element::Kind::fixed_point:
                emit(field, static_cast<std::size_t>(format_fixed_point(field, e.real, w, e.digits)));
                break;
            case Element::Kind::line_break:
                pending_skip = 0;
                sink.end_line();
                break;
        }
    }
    // The last line is ended here, so an empty layout gives one empty line and a closing
    // line_break adds another.
    sink.end_line();
}

class WriterSink {
public:
    explicit WriterSink(LineWriter& file) : file_(file) {}
    void put(const char* chars, std::size_t n) { file_.append({chars, n}); }
    void blanks(std::size_t n) { file_.append_blanks(n); }
    void end_line() { file_.end_line(); }

private:
    LineWriter& file_;
};

class FieldSink {
public:
    FieldSink(char* field, std::size_t width) : field_(field), width_(width) {}
    void put(const char* chars, std::size_t n) {
        // column_ never exceeds width_, so the subtraction cannot wrap.
        if (ended_ || n > width_ - column_) overflow();
        if (n > 0) std::memcpy(field_ + column_, chars, n);
        column_ += n;
    }
    void blanks(std::size_t n) {
        if (ended_ || n > width_ - column_) overflow();
        // Only the column moves: formatinto has already filled the field with blanks.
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

}  // namespace

void writeline(LineWriter& file, LineLayout layout) {
    file.check_writable();
    WriterSink sink(file);
    render(layout, sink);
}

void formatinto(char* field, std::size_t width, LineLayout layout) {
    // The field is cleared before the layout is read, so no text element may point into it.
    std::memset(field, ' ', width);
    FieldSink sink(field, width);
    render(layout, sink);
}

void freewrite(LineWriter& console, std::string_view message) {
    const Element layout[] = {text(" "), text(message)};
    writeline(console, layout);
}

}  // namespace textrec
