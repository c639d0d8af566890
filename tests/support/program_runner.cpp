/*
 * Forks a child, feeds its standard input, gathers what it prints and reports how it ended. The
 * child is either a program, for which run_program first builds the arguments and environment, or
 * a check function, which run_in_child wraps so that its report comes back over standard error.
 * Both go through run_child, where one poll loop writes input, drains the outputs, runs the stages
 * and answers the kill hint until both outputs are closed or the time is up; the child is then
 * waited for. The small functions at the top adapt paths and expected text to a program run under
 * an emulator.
 */
#include "program_runner.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <stdexcept>

extern char** environ;

namespace testsupport {

// A path fixed at compile time wins; the environment variable is looked up only in builds without
// one.
std::filesystem::path program_path() {
#ifdef PARVOLITE_PROGRAM
    return PARVOLITE_PROGRAM;
#else
    const char* p = std::getenv("PARVOLITE_PROGRAM");
    if (p == nullptr) throw std::runtime_error("PARVOLITE_PROGRAM is not set");
    return p;
#endif
}

// A program run under an emulator is the Windows build.
#ifndef PARVOLITE_PROGRAM_EMULATOR
#define PARVOLITE_PROGRAM_EMULATOR ""
#endif

// The macro becomes a single argv entry, so a command with arguments in it would not be split into
// words.
std::vector<std::string> program_emulator() {
    const std::string emulator = PARVOLITE_PROGRAM_EMULATOR;
    if (emulator.empty()) return {};
    return {emulator};
}

bool program_is_windows() { return !program_emulator().empty(); }

std::string pipe_pause_tail(int pid) {
    if (program_is_windows()) return "";
    return "To continue from background, execute 'kill -15 " + std::to_string(pid) + "'\n";
}

// Expects an absolute path: the drive is simply put in front, so "a/b" would come out as "Z:a\b".
std::string program_name_for(const std::filesystem::path& path) {
    if (!program_is_windows()) return path.string();
    std::string name = "Z:" + path.string();
    for (char& c : name)
        if (c == '/') c = '\\';
    return name;
}

namespace {

// Must stay word for word what pipe_pause_tail expects; run_child searches the output for it.
constexpr std::string_view hint_start = "To continue from background, execute 'kill -15 ";

std::vector<std::string> child_environment(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    for (const std::string& o : overrides) {
        const std::string key = o.substr(0, o.find('='));
        // Comparing the key together with its "=" keeps longer names: "A=1" drops "A=0" but leaves
        // "AB=0". Dropping before adding also lets the last of two overrides for one name win.
        std::erase_if(env, [&](const std::string& v) { return v.compare(0, key.size() + 1, key + "=") == 0; });
        if (o.find('=') != std::string::npos) env.push_back(o);
    }
    return env;
}

// Forks a child with the standard streams the options ask for, working in
// `dir`, which then runs `body` (which must not return); feeds its standard
// input, collects its standard output and error, and waits for its end.
RunResult run_child(const std::filesystem::path& dir, std::string_view input, const RunOptions& options,
                    const std::function<void()>& body) {
    int in_pipe[2] = {-1, -1};
    int out_pipe[2];
    int err_pipe[2];
    const bool stdin_pipe = options.stdin_file.empty() && !options.close_stdin;
    // Close-on-exec keeps the pipe ends out of the program started; the dup2 copies on 0, 1 and 2
    // do not carry the flag and stay open.
    if (stdin_pipe && ::pipe2(in_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        if (options.close_stdin) {
            ::close(0);
        } else if (options.stdin_file.empty()) {
            ::dup2(in_pipe[0], 0);
        } else {
            // Opened before the chdir below, so a relative name is taken from the caller's
            // directory, not from `dir`.
            const int fd = ::open(options.stdin_file.c_str(), O_RDONLY);
            if (fd < 0) ::_exit(126);
            ::dup2(fd, 0);
        }
        if (options.stdout_file.empty()) {
            ::dup2(out_pipe[1], 1);
        } else {
            // Neither creates nor truncates: the file must exist already, or the child ends with
            // 126.
            const int fd = ::open(options.stdout_file.c_str(), O_WRONLY);
            if (fd < 0) ::_exit(126);
            ::dup2(fd, 1);
        }
        ::dup2(err_pipe[1], 2);
        // A body that does not exec must not hold the pipes' other ends: its
        // standard input would never end.
        for (const int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            if (fd > 2) ::close(fd);
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        body();
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // Counts the output ends still being read; the loop below runs until it is 0. The write ends
    // were closed just above because a read meets the end only when no process holds one.
    int open_fds = 2;
    if (!options.stdout_file.empty() || options.close_stdout) {
        ::close(out_pipe[0]);
        // poll skips a negative descriptor, so -1 marks a stream as done.
        out_pipe[0] = -1;
        --open_fds;
    }
    if (stdin_pipe) {
        // Standard input is written while the output is drained, so a large
        // input cannot stall both sides.
        ::close(in_pipe[0]);
        ::signal(SIGPIPE, SIG_IGN);
        ::fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
    }

    RunResult result;
    result.pid = pid;
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    bool hint_answered = false;
    std::size_t written = 0;
    std::string pending(input);
    std::size_t next_stage = 0;
    int in_fd = stdin_pipe ? in_pipe[1] : -1;
    // With nothing to send now or later, the child gets its end of input at once.
    if (in_fd >= 0 && input.empty() && options.stages.empty()) {
        ::close(in_fd);
        in_fd = -1;
    }
    while (open_fds > 0) {
        // Asks for POLLOUT only while bytes are waiting: an idle pipe is nearly always writable
        // and would turn the loop into a busy one.
        const bool to_write = in_fd >= 0 && written < pending.size();
        pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {to_write ? in_fd : -1, POLLOUT, 0}};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        // A stage waiting on a condition of its own is polled often.
        const bool polling = next_stage < options.stages.size() && options.stages[next_stage].when;
        const long interval = polling ? 2 : 200;
        const int ready = ::poll(fds, 3, static_cast<int>(left.count() < interval ? left.count() : interval));
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            char buf[65536];
            const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            // A hangup may come with bytes still in the pipe, so the stream counts as ended only
            // when a read returns 0 or fails for good.
            if (got > 0) {
                (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                (i == 0 ? out_pipe[0] : err_pipe[0]) = -1;
                --open_fds;
            }
        }
        if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t put = ::write(in_fd, pending.data() + written, pending.size() - written);
            if (put > 0) written += static_cast<std::size_t>(put);
            // When the child no longer reads, the rest is counted as written, so that the loop
            // stops offering it and can close the pipe.
            if (put < 0 && errno != EAGAIN && errno != EINTR) written = pending.size();
        }
        // One round may run several stages. Each searches the whole output so far, and `when` is
        // not called until the text has appeared.
        while (next_stage < options.stages.size() &&
               result.out.find(options.stages[next_stage].when_out_contains) != std::string::npos &&
               (!options.stages[next_stage].when || options.stages[next_stage].when(pid))) {
            const RunOptions::Stage& stage = options.stages[next_stage++];
            if (stage.action) stage.action(pid);
            pending += stage.more_input;
            ++result.stages_run;
            if (stage.then_close_stdout && out_pipe[0] >= 0) {
                ::close(out_pipe[0]);
                out_pipe[0] = -1;
                --open_fds;
            }
        }
        // Comes after the stages so that input added by the last one is still sent before the
        // child sees the end.
        if (in_fd >= 0 && written == pending.size() && next_stage == options.stages.size()) {
            ::close(in_fd);
            in_fd = -1;
        }
        if (options.answer_kill_hint && !hint_answered) {
            const std::size_t at = result.out.find(hint_start);
            // The hint may arrive in pieces, so it counts only once its closing quote and LF are
            // there. The signal goes to the forked process, not to the number printed.
            if (at != std::string::npos && result.out.find("'\n", at) != std::string::npos) {
                ::kill(pid, SIGTERM);
                hint_answered = true;
            }
        }
    }
    // Closed before the wait: a child still reading its input would otherwise never end, and
    // neither would wait4.
    if (in_fd >= 0) ::close(in_fd);
    if (out_pipe[0] >= 0) ::close(out_pipe[0]);
    if (err_pipe[0] >= 0) ::close(err_pipe[0]);
    int wstatus = 0;
    rusage usage{};
    // wait4 gives the resource usage of this child alone, not a sum over earlier runs.
    while (::wait4(pid, &wstatus, 0, &usage) < 0 && errno == EINTR) {
    }
    result.max_rss_kb = usage.ru_maxrss;
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
    return result;
}

// Continues after short writes and gives up silently on an error, since the child has nowhere left
// to report it.
void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

// Leaves root for nobody (uid and gid 65534), groups and all.
bool drop_to_nobody() {
    // The order matters: groups go first and the user id last, because giving up root takes away
    // the right to change the others. Setting real, effective and saved ids leaves no way back.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
           ::setresuid(65534, 65534, 65534) == 0;
}

// Differs from the 126 and 127 of run_child, so run_in_child can turn it into a skip reason.
constexpr int cannot_drop_status = 125;

}  // namespace

RunResult run_program(const std::filesystem::path& dir, std::string_view input, const RunOptions& options) {
    // The order is wrapper, emulator, program, arguments, for example "setpriv ... wine program
    // args".
    std::vector<std::string> argv_s = options.wrapper;
    if (options.program.empty()) {
        const std::vector<std::string> emulator = program_emulator();
        argv_s.insert(argv_s.end(), emulator.begin(), emulator.end());
        argv_s.push_back(program_path().string());
    } else {
        argv_s.push_back(options.program.string());
    }
    argv_s.insert(argv_s.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    // These pointers lead into argv_s, which must not change from here until the exec; the same
    // holds for envp and env_s. Both are built before the fork, which leaves the child little to
    // do.
    for (std::string& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_s = child_environment(options.env);
    std::vector<char*> envp;
    for (std::string& e : env_s) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Under Wine every start and every file costs many times what it does
    // natively.
    RunOptions run = options;
    // Turns the default 20 seconds into 100.
    if (options.program.empty() && program_is_windows()) run.timeout *= 5;
    // An ignored SIGPIPE survives fork and exec, and an earlier run_child may have left it ignored
    // here, so the child restores the default. execvpe looks a bare name up in this process's
    // PATH, not in the one from `options.env`.
    return run_child(dir, input, run, [&] {
        ::signal(SIGPIPE, SIG_DFL);
        ::execvpe(argv[0], argv.data(), envp.data());
    });
}

ChildResult run_in_child(const ChildOptions& options, const std::function<std::string()>& check) {
    RunOptions run;
    // A check may print the kill hint itself and must not be ended for it.
    run.answer_kill_hint = false;
    const bool drop = options.unprivileged && ::geteuid() == 0;
    const RunResult r = run_child(std::filesystem::current_path(), options.input, run, [&] {
        if (drop && !drop_to_nobody()) ::_exit(cannot_drop_status);
        std::string report;
        // An exception must not leave this body, or it would unwind into the child's copy of the
        // test runner.
        try {
            report = check();
        } catch (const std::exception& e) {
            report = std::string("exception: ") + e.what();
        } catch (...) {
            report = "exception";
        }
        write_all(2, report);
        // No exit handlers and no flush of what the check left buffered.
        ::_exit(0);
    });
    ChildResult result;
    // Whatever else the check writes to standard error ends up in the report too, ahead of the
    // returned text.
    result.report = r.err;
    result.out = r.out;
    result.status = r.status;
    if (r.status == cannot_drop_status) result.skip_reason = "running as root, and cannot become nobody";
    // Replaces a report that may have been cut off when the child was killed.
    if (r.timed_out) result.report = "timed out";
    return result;
}

}  // namespace testsupport
