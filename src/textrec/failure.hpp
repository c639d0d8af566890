#pragma once
// How a run ends early. An IoFailure is one of the numbered diagnostics: its
// number, unit and file part, printed as one line on standard error, with the
// number as the exit status. Every other early end is an ExitWith: a status
// and, unless empty, a line for standard error. The program's entry point
// catches both, once. The lines the program writes to standard error in its
// own name are built here too, each with the program's tag put before it once.

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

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

// The exit statuses that are no diagnostic number.
namespace exit_status {
inline constexpr int success = 0;
// The run refuses to go on: a template without geometry or with more lines
// than a run holds, a point file that is one of the inputs, point files in use
// by another process, memory exhausted.
inline constexpr int refused = 1;
// A generation stopped by signal `sig` ends with 128 + sig.
constexpr int interrupted(int sig) { return 128 + sig; }
}  // namespace exit_status

// Unit shown by a diagnostic of an in-memory formatted write.
inline constexpr int internal_unit = 0;
inline constexpr std::string_view internal_file = "Internal Formatted Write";

// A file that the run was writing when it ended early, and what became of it.
struct UnfinishedFile {
    enum class Fate {
        kept,         // left in place, after a failure
        removed,      // after a stop
        not_removed,  // after a stop: a regular file the system would not remove
        not_regular,  // after a stop: a FIFO or a device, left alone
        // After a stop, a regular file that is not the run's alone to remove,
        // left in place:
        symbolic_link,  // its name is a symbolic link (to link_target)
        more_names,     // it has `names` names (hard links)
        name_moved,     // its name no longer leads to it
    };
    std::string name;
    Fate fate = Fate::kept;
    std::string not_removed_because;  // the system's reason, for not_removed
    // A file left in place ends after its last whole line, unless it could not
    // be cut back to it: then this holds the system's reason.
    std::string not_cut_because;
    std::string link_target;  // for symbolic_link: the file it leads to, when known
    std::uint64_t names = 1;  // for more_names
};

class IoFailure : public std::exception {
public:
    IoFailure(int number, int unit, std::string file);
    // The same failure, met while `unfinished` was being written.
    IoFailure(const IoFailure& failure, UnfinishedFile unfinished);
    int number() const { return number_; }
    int unit() const { return unit_; }
    const std::string& file() const { return file_; }
    // The diagnostic line, without its line feed.
    const char* what() const noexcept override { return line_.c_str(); }
    // The file the failure left unfinished, if any.
    const std::optional<UnfinishedFile>& unfinished() const { return unfinished_; }

private:
    int number_;
    int unit_;
    std::string file_;
    std::string line_;
    std::optional<UnfinishedFile> unfinished_;
};

// Ends the run with `status`; `message`, when not empty, is written to
// standard error as one line.
struct ExitWith {
    int status;
    std::string message;
};

// Message text for a diagnostic number, with %d for the unit and %s for the file.
std::string_view message_text(int number);

// The whole diagnostic line, without its line feed:
// "parvolite: severe (N): <message with unit and file>", the file shown by
// shown_text.
std::string diagnostic_line(int number, int unit, std::string_view file);

// The tag that opens every line the program writes in its own name.
inline constexpr std::string_view program_tag = "parvolite: ";

// A line in the program's own name, without its line feed: the tag and the
// text ("parvolite: <text>"), for a run that stops or refuses to go on.
std::string stop_line(std::string_view text);
// A note: "parvolite: note: <text>", for a run that goes on as before.
std::string note_line(std::string_view text);

// Every exit status a run can end with, in increasing order.
std::span<const int> every_exit_status();

// The diagnostic for a failed open.
int open_diagnostic(platform::Fault fault);

}  // namespace textrec
