#pragma once
// Runs a program under a pseudo-terminal, the way a person at a terminal
// runs it: the test waits until a text is on the screen, then types a line.
// Standard input, output and error are all the terminal, so the screen holds
// the prompts, the echoed answers and any diagnostic in the order they came.

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ptysession {

class PtySession {
public:
    // Starts `program` in `dir`; `env` entries "NAME=VALUE" are set in the child.
    PtySession(const std::filesystem::path& program, const std::filesystem::path& dir,
               const std::vector<std::string>& env = {}) {
        winsize size{};
        size.ws_row = 50;
        size.ws_col = 250;
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ < 0) throw std::runtime_error("forkpty");
        if (pid_ == 0) {
            for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const char* name = ::ptsname(master_);
        device_ = name != nullptr ? name : "";
    }

    ~PtySession() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            reap();
        }
        ::close(master_);
    }

    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Reads the screen (with LF line ends, as screen() gives it) until `text`
    // appears after the end of the text waited for last; false when the
    // program ends before it appears.
    bool wait_for(std::string_view text) {
        for (;;) {
            const std::string now = screen();
            const std::size_t at = now.find(text, mark_);
            if (at != std::string::npos) {
                mark_ = at + text.size();
                return true;
            }
            if (!read_more()) return false;
        }
    }

    // Types one line and Enter.
    void type(std::string_view line) { type_raw(std::string(line) + "\n"); }

    // Types bytes as they are (a control character such as Ctrl-D included).
    void type_raw(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t put = ::write(master_, bytes.data(), bytes.size());
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) throw std::runtime_error("write to the terminal");
            bytes.remove_prefix(static_cast<std::size_t>(put));
        }
    }

    // Reads the screen until the program has ended; its exit status, or -1
    // when a signal ended it.
    int wait_exit() {
        while (read_more()) {
        }
        reap();
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

    // Everything shown so far, with the terminal's CR LF line ends as LF.
    std::string screen() const {
        std::string s;
        for (std::size_t i = 0; i < shown_.size(); ++i)
            if (!(shown_[i] == '\r' && i + 1 < shown_.size() && shown_[i + 1] == '\n')) s += shown_[i];
        return s;
    }

    // Name of the terminal device the program runs on, e.g. /dev/pts/3.
    const std::string& device() const { return device_; }

private:
    bool read_more() {
        char buf[4096];
        for (;;) {
            const ssize_t got = ::read(master_, buf, sizeof buf);
            if (got > 0) {
                shown_.append(buf, static_cast<std::size_t>(got));
                return true;
            }
            if (got < 0 && errno == EINTR) continue;
            return false;  // EIO once the program has closed the terminal
        }
    }

    void reap() {
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::string device_;
    std::string shown_;
    std::size_t mark_ = 0;
};

}  // namespace ptysession
