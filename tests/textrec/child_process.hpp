#pragma once
// Runs a check in a forked child, for what must not touch the test process:
// dropped privileges, a redirected standard input and output. The child
// reports a text through a pipe and ends with _exit, so nothing it buffered
// is flushed on the way out.

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace textrec_test {

struct ChildResult {
    std::string report;  // what the check returned, or "exception: ..."
    std::string out;     // what the child wrote to standard output
    int status = -1;
};

inline std::string read_all(int fd) {
    std::string bytes;
    char buf[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got > 0) {
            bytes.append(buf, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return bytes;
        }
    }
}

inline void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) _exit(120);
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

struct ChildOptions {
    bool as_nobody = false;                  // drop to uid and gid 65534 first
    std::optional<std::string> stdin_bytes;  // standard input from a pipe holding these
    bool capture_stdout = false;
};

inline ChildOptions as_nobody() {
    ChildOptions o;
    o.as_nobody = true;
    return o;
}

// Standard input from a pipe holding `bytes`, standard output captured.
inline ChildOptions with_console(std::string bytes) {
    ChildOptions o;
    o.stdin_bytes = std::move(bytes);
    o.capture_stdout = true;
    return o;
}

inline ChildResult child_failure(const char* what) {
    ChildResult r;
    r.report = what;
    return r;
}

inline ChildResult run_in_child(const ChildOptions& options, const std::function<std::string()>& check) {
    int report_pipe[2];
    int out_pipe[2] = {-1, -1};
    int in_pipe[2] = {-1, -1};
    if (::pipe(report_pipe) != 0) return child_failure("pipe failed");
    if (options.capture_stdout && ::pipe(out_pipe) != 0) return child_failure("pipe failed");
    if (options.stdin_bytes) {
        if (::pipe(in_pipe) != 0) return child_failure("pipe failed");
        // Small inputs fit the pipe; the write end closes so the child sees the end.
        write_all(in_pipe[1], *options.stdin_bytes);
        ::close(in_pipe[1]);
    }
    const pid_t pid = ::fork();
    if (pid < 0) return child_failure("fork failed");
    if (pid == 0) {
        ::close(report_pipe[0]);
        if (options.stdin_bytes) {
            ::dup2(in_pipe[0], 0);
            ::close(in_pipe[0]);
        }
        if (options.capture_stdout) {
            ::close(out_pipe[0]);
            ::dup2(out_pipe[1], 1);
            ::close(out_pipe[1]);
        }
        std::string report;
        if (options.as_nobody && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
             ::setresuid(65534, 65534, 65534) != 0)) {
            report = "cannot drop privileges";
        } else {
            try {
                report = check();
            } catch (const std::exception& e) {
                report = std::string("exception: ") + e.what();
            } catch (...) {
                report = "exception";
            }
        }
        write_all(report_pipe[1], report);
        _exit(0);
    }
    ::close(report_pipe[1]);
    if (options.stdin_bytes) ::close(in_pipe[0]);
    if (options.capture_stdout) ::close(out_pipe[1]);
    ChildResult result;
    // The child's output is small, so reading one pipe after the other cannot block it.
    result.report = read_all(report_pipe[0]);
    ::close(report_pipe[0]);
    if (options.capture_stdout) {
        result.out = read_all(out_pipe[0]);
        ::close(out_pipe[0]);
    }
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return result;
}

}  // namespace textrec_test
