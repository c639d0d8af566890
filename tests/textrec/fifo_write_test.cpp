// A point file that turns out to be a FIFO is written in full: the open does
// not wait for a reader, and a full pipe is waited for, not taken as a
// write failure.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "support/program_runner.hpp"
#include "textrec/layout.hpp"
#include "textrec/line_writer.hpp"

namespace {

TEST(FifoWrite, AFullPipeIsWaitedFor) {
    testsupport::TempDir dir;
    const std::string fifo = (dir / "point0001.gjf").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    // The writer end is open before the reading starts: a FIFO without a
    // writer reads as its end.
    textrec::LineWriter out = textrec::LineWriter::openreplace(fifo, 20);
    std::string received;
    std::thread drain([&] {
        // Reads slowly, so that the writer meets a full pipe many times.
        ::fcntl(reader, F_SETFL, 0);
        char buf[4096];
        for (;;) {
            const ssize_t got = ::read(reader, buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            received.append(buf, static_cast<std::size_t>(got));
            ::usleep(200);
        }
    });

    const std::string line(79, 'x');
    std::string expected;
    for (int i = 0; i < 4000; ++i) {
        textrec::writeline(out, {textrec::text(line)});
        expected += line + "\n";
    }
    out.closefile();
    drain.join();
    ::close(reader);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
}

}  // namespace
