#pragma once
// Runs the built parvolite program as a child process in a directory, with
// prepared standard input, and collects its standard output, standard error
// and exit status. The closing pause is ended the way a user of a pipe ends
// it: with signal 15 once the kill hint has appeared.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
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
    // When non-empty, standard input is this file instead of a pipe.
    std::filesystem::path stdin_file;
};

struct RunResult {
    int status = -1;       // exit status, or -1 when killed by a signal
    int signal = 0;        // terminating signal, if any
    bool timed_out = false;
    int pid = 0;           // process number of the program
    std::string out;
    std::string err;
};

// Path of the program under test.
std::filesystem::path program_path();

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
