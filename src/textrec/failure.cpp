/*
 * Turns a failure's number, unit and file name into the one line shown for it, and a failed open
 * into its number. The number selects a text from a constant table, the placeholders are filled
 * in, and the finished line is stored in the exception when it is constructed. Lines that carry
 * the program's tag get it from one function, which the diagnostic and note builders both call.
 */
#include "failure.hpp"

#include <string>

#include "shown_text.hpp"

namespace textrec {

namespace {

// The tag of every line the program writes to standard error in its own name.

struct Message {
    int number;
    std::string_view text;
};

constexpr Message messages[] = {
    {diag::permission_denied, "permission to access file denied, unit %d, file %s"},
    {diag::end_of_file, "end-of-file during read, unit %d, file %s"},
    {diag::file_not_found, "file not found, unit %d, file %s"},
    {diag::open_failure, "open failure, unit %d, file %s"},
    {diag::write_error, "error during write, unit %d, file %s"},
    {diag::read_error, "error during read, unit %d, file %s"},
    {diag::name_error, "file name specification error, unit %d, file %s"},
    {diag::write_readonly, "write to READONLY file, unit %d, file %s"},
    {diag::syntax_error, "list-directed I/O syntax error, unit %d, file %s"},
    {diag::conversion_error, "input conversion error, unit %d, file %s"},
    {diag::record_overflow, "output statement overflows record, unit %d, file %s"},
};

// The statuses above with the diagnostic numbers: the manual's EXIT STATUS
// lists exactly these.
constexpr int statuses[] = {
    exit_status::success,
    exit_status::refused,
    diag::permission_denied,
    diag::end_of_file,
    diag::file_not_found,
    diag::open_failure,
    diag::write_error,
    diag::read_error,
    diag::name_error,
    diag::write_readonly,
    diag::syntax_error,
    diag::conversion_error,
    diag::record_overflow,
    exit_status::interrupted(1),   // the terminal went away
    exit_status::interrupted(2),   // an interrupt
    exit_status::interrupted(15),  // a termination request
};

}  // namespace

// The view returned points at a string literal, so it stays valid for the whole run.
std::string_view message_text(int number) {
    for (const Message& m : messages)
        if (m.number == number) return m.text;
    return "unexpected input/output failure, unit %d, file %s";
}

std::string diagnostic_line(int number, int unit, std::string_view file) {
    std::string line = stop_line("severe (" + std::to_string(number) + "): ");
    const std::string_view text = message_text(number);
    // Only the message text is scanned, so a percent sign in the file name is never taken for a
    // placeholder. With unit -4, "unit %d" becomes "unit -4"; any other percent sign is copied as
    // it stands.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'd') {
            line += std::to_string(unit);
            ++i;
        } else if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
            // A name may hold bytes that would drive the terminal.
            line += shown_text(file);
            ++i;
        } else {
            line += text[i];
        }
    }
    return line;
}

std::string stop_line(std::string_view text) {
    std::string line(program_tag);
    line += text;
    return line;
}

std::string note_line(std::string_view text) { return stop_line("note: " + std::string(text)); }

// The line is built from the members, since `file` has been moved from by then; this relies on
// line_ being declared after the other three.
IoFailure::IoFailure(int number, int unit, std::string file)
    : number_(number), unit_(unit), file_(std::move(file)), line_(diagnostic_line(number_, unit_, file_)) {}

// Copies the failure with its finished line, then replaces any unfinished file the copy carried.
IoFailure::IoFailure(const IoFailure& failure, UnfinishedFile unfinished) : IoFailure(failure) {
    unfinished_ = std::move(unfinished);
}

// Nothing sorts the table: its written order gives the increasing one, ending in 129, 130 and 143.
std::span<const int> every_exit_status() { return statuses; }

int open_diagnostic(platform::Fault fault) {
    switch (fault) {
        case platform::Fault::not_found: return diag::file_not_found;
        case platform::Fault::access_denied: return diag::permission_denied;
        case platform::Fault::bad_name: return diag::name_error;
        // Every other fault counts as a plain open failure, 30.
        default: return diag::open_failure;
    }
}

}  // namespace textrec
