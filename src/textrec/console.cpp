#include "console.hpp"

#include <string>

#include "failure.hpp"

namespace textrec {

void write_diagnostic(std::string_view line) {
    std::string text(line);
    text += '\n';
    std::size_t written = 0;
    // Nothing is left to tell a failure to.
    platform::write_bytes(platform::standard_error(), text.data(), text.size(), written);
}

void write_note(std::string_view text) { write_diagnostic(note_line(text)); }

}  // namespace textrec
