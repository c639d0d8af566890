#include "console.hpp"

#include <string>

#include "failure.hpp"

namespace textrec {

namespace {

// The pieces and a line feed in one write. A short line takes no memory from
// the heap, so that running out of it can still be told.
void write_error_line(std::string_view first, std::string_view second) {
    char short_line[256];
    std::string long_line;
    const std::size_t n = first.size() + second.size() + 1;
    char* text = short_line;
    if (n > sizeof short_line) {
        long_line.resize(n);
        text = long_line.data();
    }
    first.copy(text, first.size());
    second.copy(text + first.size(), second.size());
    text[n - 1] = '\n';
    std::size_t written = 0;
    // Nothing is left to tell a failure to.
    platform::write_bytes(platform::standard_error(), text, n, written);
}

}  // namespace

void write_diagnostic(std::string_view line) { write_error_line(line, {}); }

void write_stop_line(std::string_view text) { write_error_line(program_tag, text); }

namespace {
int note_count = 0;
}  // namespace

void write_note(std::string_view text) {
    ++note_count;
    write_diagnostic(note_line(text));
}

int notes_written() { return note_count; }

}  // namespace textrec
