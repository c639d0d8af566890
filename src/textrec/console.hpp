#pragma once
// The console: standard output (unit -1) and standard input (unit -4), with
// standard output flushed before every console read so that each prompt is
// out before its answer is read.

#include <string_view>

#include "line_reader.hpp"
#include "line_writer.hpp"

namespace textrec {

struct Console {
    Console() : out(LineWriter::console()), in(LineReader::console([this] { out.flush(); })) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    LineWriter out;
    LineReader in;
};

// Writes one line to standard error.
void write_diagnostic(std::string_view line);
// Writes stop_line(text) to standard error, without taking memory from the
// heap for a short text: for a run that has run out of it.
void write_stop_line(std::string_view text);
// Writes the text as a note (note_line) to standard error: something the
// user should know, in a run that goes on as before.
void write_note(std::string_view text);
// The notes written so far in this run.
int notes_written();

}  // namespace textrec
