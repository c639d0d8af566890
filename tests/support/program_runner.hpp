#pragma once
// Runs the built parvolite program as a child process in a directory, with
// prepared standard input, and collects its standard output, standard error
// and exit status. The closing pause is ended the way a user of a pipe ends
// it: with signal 15 once the kill hint has appeared. A check of the tests'
// own runs the same way in a forked child (run_in_child).

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

struct RunOptions {
    // Send SIGTERM to the process named in the pause's kill hint.
    bool answer_kill_hint = true;
    std::chrono::milliseconds timeout{20000};
    // Extra argv entries (the program ignores them).
    std::vector<std::string> args;
    // Environment overrides "NAME=VALUE"; "NAME" alone removes it.
    std::vector<std::string> env;
    // Command prefix, e.g. {"setpriv", "--reuid=nobody", ...}.
    std::vector<std::string> wrapper;
    // A program to run in place of the one under test, without its emulator
    // (e.g. the Linux build, to compare the Windows build's output with).
    std::filesystem::path program;
    // When non-empty, standard input is this file instead of a pipe.
    std::filesystem::path stdin_file;
    // Standard input is a closed descriptor.
    bool close_stdin = false;
    // When non-empty, standard output goes to this file (e.g. /dev/full).
    std::filesystem::path stdout_file;
    // The reading end of standard output is closed at once (the reader went
    // away); nothing is collected from it.
    bool close_stdout = false;
    // Steps taken while the program runs, in order: once standard output
    // holds `when_out_contains` and `when` (if set, polled every few
    // milliseconds with the process number) is true, `action` runs with the
    // process number (e.g. to change files or send a signal), then
    // `more_input` is written and, with `then_close_stdout`, the reading end
    // of standard output is closed. Standard input stays open until every
    // stage has run.
    struct Stage {
        std::string when_out_contains;
        std::function<void(int pid)> action;
        std::string more_input;
        std::function<bool(int pid)> when;
        bool then_close_stdout = false;
    };
    std::vector<Stage> stages;
};

struct RunResult {
    int status = -1;  // exit status, or -1 when killed by a signal
    int signal = 0;   // terminating signal, if any
    bool timed_out = false;
    int pid = 0;          // process number of the program
    long max_rss_kb = 0;  // peak resident memory of the program (ru_maxrss)
    int stages_run = 0;   // how many RunOptions::stages were reached
    std::string out;
    std::string err;
};

// A check run in a forked child, for what must not touch the test process:
// dropped privileges, a redirected standard input and output.
struct ChildOptions {
    // Run as a user whom permission bits bind: nobody when the suite runs as
    // root, the suite's own user otherwise.
    bool unprivileged = false;
    // Standard input: a pipe holding these bytes, then its end.
    std::string input;
};

struct ChildResult {
    std::string report;       // what the check returned, or "exception: ..."
    std::string out;          // what the child wrote to standard output
    int status = -1;          // the child's exit status
    std::string skip_reason;  // why the check could not run; empty when it ran
};

inline ChildOptions unprivileged() {
    ChildOptions options;
    options.unprivileged = true;
    return options;
}
inline ChildOptions with_input(std::string bytes) {
    ChildOptions options;
    options.input = std::move(bytes);
    return options;
}

// Runs `check` in a child whose standard output is collected; the child ends
// with _exit, so nothing it left buffered goes out on the way.
ChildResult run_in_child(const ChildOptions& options, const std::function<std::string()>& check);

// Path of the program under test.
std::filesystem::path program_path();
// The command the program runs under (e.g. {"wine"} for the Windows build
// tested from the Linux host), put before RunOptions::wrapper's; empty for
// the Linux build.
std::vector<std::string> program_emulator();
// Whether the program under test is the Windows build. Its pause, with
// standard input no console, prints no kill hint and reads the answer from
// the input; its diagnostics give the Windows form of a name (windows_name).
bool program_is_windows();
// What the pause prints after its prompt when standard input is a pipe: the
// kill hint for the Linux build, nothing for the Windows build.
std::string pipe_pause_tail(int pid);
// The name the program gives `path` in its diagnostics: the path itself for
// the Linux build; for the Windows build under Wine, the Z: drive's name for
// it ("/tmp/x" is "Z:\tmp\x").
std::string program_name_for(const std::filesystem::path& path);

RunResult run_program(const std::filesystem::path& dir, std::string_view input, const RunOptions& options = {});

// A fresh directory under the system's temporary directory, removed on
// destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, std::string_view bytes);
std::string read_file(const std::filesystem::path& path);

// The standard output of a run up to the pause: everything before the pause
// banner line.
std::string_view before_pause(std::string_view out);

}  // namespace testsupport
