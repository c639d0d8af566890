#pragma once
// The console: standard input and standard output as LineFiles (units -4 and
// -1), standard output flushed before every console read.

#include "line_file.hpp"

namespace textrec {

struct Console {
    Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    LineFile in;
    LineFile out;
};

// Writes a diagnostic line to standard error.
void write_diagnostic(std::string_view line);

}  // namespace textrec
