#pragma once
// The one way a run fails: an IoFailure carrying the diagnostic number, the
// unit and the file part. It is thrown by the text-record layer and caught once
// by the program's entry point, which prints the diagnostic line and exits with
// the number. RunEnd and RunStop end a run early for reasons that are no I/O
// failure (the pause's immediate end, a template without geometry).

#include <exception>
#include <string>
#include <string_view>

namespace textrec {

namespace diag {
inline constexpr int permission_denied = 9;
inline constexpr int end_of_file = 24;
inline constexpr int file_not_found = 29;
inline constexpr int open_failure = 30;
inline constexpr int write_error = 38;
inline constexpr int read_error = 39;
inline constexpr int name_error = 43;
inline constexpr int write_readonly = 47;
inline constexpr int syntax_error = 59;
inline constexpr int conversion_error = 64;
inline constexpr int record_overflow = 66;
}  // namespace diag

// Unit shown by a diagnostic of an in-memory formatted write.
inline constexpr int internal_unit = 0;
inline constexpr std::string_view internal_file = "Internal Formatted Write";

class IoFailure : public std::exception {
public:
    IoFailure(int number, int unit, std::string file);
    int number() const { return number_; }
    int unit() const { return unit_; }
    const std::string& file() const { return file_; }
    const char* what() const noexcept override { return line_.c_str(); }

private:
    int number_;
    int unit_;
    std::string file_;
    std::string line_;
};

// Message text for a diagnostic number, with %d for the unit and %s for the file.
std::string_view message_text(int number);

// The whole diagnostic line, without its line feed:
// "parvolite: severe (N): <message with unit and file>".
std::string diagnostic_line(int number, int unit, std::string_view file);

// Ends the run at once with the given status (the pause's "any other answer").
struct RunEnd {
    int status;
};

// Ends the run with a message of its own on standard error.
struct RunStop {
    int status;
    std::string message;
};

// Maps the errno of a failed open to its diagnostic number.
int open_errno_diagnostic(int err);

}  // namespace textrec
