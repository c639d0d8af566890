#include "pause.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "failure.hpp"
#include "layout.hpp"

namespace textrec {

namespace {

constexpr std::string_view pause_banner = "Parvolite has finished its work and is paused.";
volatile sig_atomic_t terminate_caught = 0;

extern "C" void note_terminate(int) { terminate_caught = 1; }

bool interactive_input() {
    if (::isatty(0) == 1) return true;
    struct stat st {};
    return ::fstat(0, &st) == 0 && S_ISSOCK(st.st_mode);
}

void wait_for_terminate(Console& console) {
    // The handler is in place before the hint appears, so a signal sent the
    // moment the hint is read is caught and not fatal.
    sigset_t block{};
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    sigset_t previous{};
    sigprocmask(SIG_BLOCK, &block, &previous);
    struct sigaction action {};
    action.sa_handler = note_terminate;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);

    const std::string hint = "To continue from background, execute 'kill -15 " + std::to_string(::getpid()) + "'";
    writeline(console.out, {text(hint)});
    console.out.flush();

    sigset_t wait_mask = previous;
    sigdelset(&wait_mask, SIGTERM);
    while (terminate_caught == 0) sigsuspend(&wait_mask);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Reads up to 79 characters, one at a time, stopping after a line feed or NUL.
std::string read_answer() {
    std::string answer;
    while (answer.size() < 79) {
        char c = 0;
        const ssize_t got = ::read(0, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        // Past the end of input the answer can match nothing.
        if (got <= 0) return std::string(1, '\n') + "end";
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        answer += c;
        if (c == '\n' || c == '\0') break;
    }
    return answer;
}

}  // namespace

void pauserun(Console& console) {
    writeline(console.out, {text(pause_banner)});
    console.out.append("PAUSE prompt> ");
    console.out.flush();
    if (!interactive_input()) {
        wait_for_terminate(console);
        return;
    }
    std::string answer = read_answer();
    if (!answer.empty() && (answer.back() == '\n' || answer.back() == '\0')) answer.pop_back();
    std::string_view rest(answer);
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (std::string_view("CONTINUE").starts_with(rest)) return;
    throw RunEnd{0};
}

}  // namespace textrec
