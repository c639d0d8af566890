#include "pause.hpp"

#include <string>
#include <string_view>

#include "failure.hpp"
#include "layout.hpp"

namespace textrec {

namespace {

constexpr std::string_view pause_banner = "Parvolite has finished its work and is paused.";
constexpr std::size_t answer_length = 79;

void print_kill_hint(void* context) {
    LineWriter& out = static_cast<Console*>(context)->out;
    const std::string hint =
        "To continue from background, execute 'kill -15 " + std::to_string(platform::process_id()) + "'";
    writeline(out, {text(hint)});
    out.flush();
}

// Reads up to 79 characters, one at a time, stopping after a line feed or
// NUL, in upper case. The rest of a longer line is read and dropped, so that
// it is not left at the terminal for the shell to run.
std::string read_answer() {
    std::string answer;
    char c = 0;
    while (answer.size() < answer_length) {
        // Past the end of input the answer can match nothing.
        if (platform::read_bytes(platform::standard_input(), &c, 1) <= 0) return "\nend";
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        answer += c;
        if (c == '\n' || c == '\0') return answer;
    }
    while (platform::read_bytes(platform::standard_input(), &c, 1) > 0 && c != '\n') {
    }
    return answer;
}

}  // namespace

void pauserun(Console& console) {
    writeline(console.out, {text(pause_banner)});
    console.out.append("PAUSE prompt> ");
    console.out.flush();
    if (!platform::input_is_interactive() && platform::wait_for_termination_request(print_kill_hint, &console)) return;
    std::string answer = read_answer();
    if (!answer.empty() && (answer.back() == '\n' || answer.back() == '\0')) answer.pop_back();
    std::string_view rest(answer);
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (std::string_view("CONTINUE").starts_with(rest)) return;
    throw ExitWith{exit_status::success, {}};
}

}  // namespace textrec
