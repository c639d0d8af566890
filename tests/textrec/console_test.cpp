// The console takes from standard input only the lines it uses, and what was
// written to standard output is out before it reads. Each case runs in a child
// whose standard input and output are pipes.

#include "textrec/console.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "support/program_runner.hpp"
#include "textrec/failure.hpp"
#include "textrec/fixed_text.hpp"
#include "textrec/freeread.hpp"
#include "textrec/layout.hpp"

namespace {

using textrec::Console;
using textrec::FixedText;

// One console read, run in a child process. The report joins what the read returned and the input
// it left behind, so a read that takes too much or too little shows up even when its value is
// right.
struct Case {
    const char* name;
    std::string input;
    std::function<std::string(Console&)> read;  // what the console read
    std::string report;                         // that, then "|" and what is left on standard input
};

// Drops the padding of the fixed 79-character text, so that the cases can name just the characters
// read.
std::string trimmed(const FixedText<79>& f) { return std::string(textrec::trimmed(f.view())); }

// What is left on standard input.
std::string rest_of_input() {
    // Reads descriptor 0 directly, past the console's own reader. Anything the console had taken
    // ahead into a buffer would be missing here, which is how reading too far is noticed.
    std::string bytes;
    char buf[4096];
    for (;;) {
        const ssize_t got = ::read(0, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return bytes;
        bytes.append(buf, static_cast<std::size_t>(got));
    }
}

TEST(Console, ReadsOnlyTheLinesItUses) {
    // A read uses up whole lines: "5 6" with one target gives 5 and drops the 6. A list read goes
    // on over lines until its targets are filled, and a quoted text broken by a line end is
    // joined, so 'a and b' give "ab". A CR is dropped only in front of the LF. Of 10000 characters
    // 79 are kept, yet the rest of that line is consumed too. The malformed answer is also
    // consumed before the exception reaches the caller.
    const Case cases[] = {
        {"readline", "a\nb\n",
         [](Console& c) {
             FixedText<79> f;
             textrec::readline(c.in, f);
             return trimmed(f);
         },
         "a|b\n"},
        {"readline of a crlf line", "a\r\nb\n",
         [](Console& c) {
             FixedText<79> f;
             textrec::readline(c.in, f);
             return trimmed(f);
         },
         "a|b\n"},
        {"freeread of one value", "5 6\nrest\n",
         [](Console& c) {
             std::int32_t v = 0;
             textrec::freeread(c.in, {textrec::into(v)});
             return std::to_string(v);
         },
         "5|rest\n"},
        {"freeread over lines", "\n'a\nb' 2\nrest\n",
         [](Console& c) {
             FixedText<79> f;
             std::int32_t v = 0;
             textrec::freeread(c.in, {textrec::into(f), textrec::into(v)});
             return trimmed(f) + std::to_string(v);
         },
         "ab2|rest\n"},
        {"cr inside a text value", "abcd\rx c\r\nrest\n",
         [](Console& c) {
             FixedText<79> f, g;
             textrec::freeread(c.in, {textrec::into(f), textrec::into(g)});
             return trimmed(f) + "," + trimmed(g);
         },
         "abcd\rx,c|rest\n"},
        {"freeread with no targets", "skip me\nrest\n",
         [](Console& c) {
             textrec::freeread(c.in, {});
             return std::string("done");
         },
         "done|rest\n"},
        {"0x1a line", "\x1A\r\nrest\n",
         [](Console& c) {
             FixedText<79> f;
             return std::to_string(textrec::readline_status(c.in, f));
         },
         "-1|rest\n"},
        {"line longer than the console buffer", std::string(10000, 'x') + "\nrest\n",
         [](Console& c) {
             FixedText<79> f;
             textrec::readline(c.in, f);
             return std::to_string(textrec::trimlength(f.view()));
         },
         "79|rest\n"},
        {"end of input", "",
         [](Console& c) {
             FixedText<79> f;
             textrec::readline(c.in, f);
             return std::string("read");
         },
         "exception: parvolite: severe (24): end-of-file during read, unit -4, file stdin|"},
        {"malformed answer", "abc\nrest\n",
         [](Console& c) {
             std::int32_t v = 0;
             textrec::freeread(c.in, {textrec::into(v)});
             return std::string("read");
         },
         "exception: parvolite: severe (59): list-directed I/O syntax error, unit -4, file stdin|rest\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A child is needed because the console works on the process's real standard input and
        // output.
        const auto result = testsupport::run_in_child(testsupport::with_input(c.input), [&] {
            // Never destroyed: the destructor would flush what the read should have.
            auto* console = new Console;
            // List output puts a blank before the text, hence " prompt" in the check below. The
            // text has to be written before the read for the case to show that reading sends it
            // out.
            textrec::freewrite(console->out, "prompt");
            std::string report;
            try {
                // A failed read is a result like any other here: its message goes into the report,
                // and the remaining input is still collected afterwards.
                report = c.read(*console);
            } catch (const textrec::IoFailure& e) {
                report = std::string("exception: ") + e.what();
            }
            return report + "|" + rest_of_input();
        });
        // Compared before the output, as it tells which value or which leftover was wrong.
        EXPECT_EQ(result.report, c.report);
        // The prompt went out before the read, though the child never flushed.
        EXPECT_EQ(result.out, " prompt\n");
    }
}

TEST(Console, UnitsAndNamesOfPipes) {
    // Default options are enough, as nothing is read or written; only the unit numbers and the
    // names that appear in diagnostics are asked for.
    const auto result = testsupport::run_in_child({}, [] {
        Console console;
        return std::to_string(console.in.unit()) + " " + console.in.name() + " " + std::to_string(console.out.unit()) +
               " " + console.out.name();
    });
    // These are the same unit and file that the end-of-file message carries for standard input.
    EXPECT_EQ(result.report, "-4 stdin -1 stdout");
}

}  // namespace
