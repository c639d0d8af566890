#include "console.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace textrec {

Console::Console() : in(LineFile::console_input()), out(LineFile::console_output()) {
    in.set_flush_before_read(&out);
    // A person at a terminal sees every line as it is written.
    out.set_line_flush(::isatty(1) == 1);
}

void write_diagnostic(std::string_view line) {
    std::string text(line);
    text += '\n';
    const char* p = text.data();
    std::size_t n = text.size();
    while (n > 0) {
        const ssize_t put = ::write(2, p, n);
        if (put > 0) {
            p += put;
            n -= static_cast<std::size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

}  // namespace textrec
