// Real faults during a whole run that only a POSIX system has, or that the
// tests can only make there: refused permissions, FIFOs, names past PATH_MAX,
// a removed working directory and signals. Each ends with its diagnostic (or
// message) and exit status; nothing hangs, and the files of points finished
// before the fault stay whole. The faults both systems share are in
// common_faults_test.cpp.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "job_fixture.hpp"
#include "support/program_runner.hpp"
#include "textrec/failure.hpp"
#include "textrec/line_reader.hpp"
#include "textrec/line_writer.hpp"

namespace {

namespace fs = std::filesystem;
using namespace jobfixture;
using testsupport::read_file;
using testsupport::RunOptions;
using testsupport::TempDir;
using testsupport::write_file;

TEST(Faults, ReadOnlyPointFileIsDiagnostic47AndNotEmptied) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    write_job(dir.path());
    write_file(dir / "water_sp0001.gjf", "an older point file\n");
    fs::permissions(dir / "water_sp0001.gjf", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    RunOptions options;
    RUN_UNPRIVILEGED(options);
    const auto r = testsupport::run_program(dir.path(), answers(scan_name, template_name, "3", "p"), options);
    const std::string abs = absolute(dir);
    EXPECT_EQ(r.status, 47);
    EXPECT_EQ(r.err, link_note(abs + std::string(template_name)) +
                         diagnostic(47, "write to READONLY file", 20, abs + "water_sp0001.gjf"));
    EXPECT_EQ(read_file(dir / "water_sp0001.gjf"), "an older point file\n");
    EXPECT_FALSE(fs::exists(dir / "water_sp0002.gjf"));
}

// The prompts' existence test passes (the directory may be searched); the
// open that follows is refused.
TEST(Faults, UnreadableInputIsDiagnostic9ForItsUnit) {
    struct Case {
        std::string_view file;
        int unit;
        std::string out_tail;  // what follows the template prompt
    };
    const Case cases[] = {
        {template_name, 11, ""},
        {scan_name, 10, " \n" + std::string(mode_prompt) + std::string(prefix_prompt) + std::string(explanation[3])},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        fs::permissions(dir.path(), fs::perms::all);
        write_job(dir.path());
        fs::permissions(dir / c.file, fs::perms::none);
        RunOptions options;
        RUN_UNPRIVILEGED(options);
        const auto r = testsupport::run_program(dir.path(), answers(scan_name, template_name, "3", "p"), options);
        EXPECT_EQ(r.status, 9);
        // The template's note on its second job step comes first when it is read.
        EXPECT_EQ(r.err,
                  (c.unit == 10 ? link_note(absolute(dir) + std::string(template_name)) : std::string()) +
                      diagnostic(9, "permission to access file denied", c.unit, absolute(dir) + std::string(c.file)));
        EXPECT_EQ(r.out,
                  std::string(banner) + std::string(scan_prompt) + " \n" + std::string(template_prompt) + c.out_tail);
        EXPECT_EQ(point_files_in(dir.path()), 0);
    }
}

// A point file's whole name grows past the system's limit (the working
// directory is just short enough for the template).
TEST(Faults, PointFileNameLongerThanTheSystemAllowsIsDiagnostic43) {
    TempDir dir;
    write_job(dir.path());
    // "<cwd>/t.gjf" stays below PATH_MAX, "<cwd>/t0001.gjf" reaches it.
    fs::path deep = fs::canonical(dir.path());
    const std::size_t wanted = PATH_MAX - 8;
    while (wanted - deep.string().size() > 402) deep /= std::string(200, 'd');
    const std::size_t rest = wanted - deep.string().size() - 2;
    deep /= std::string(rest / 2, 'd');
    deep /= std::string(rest - rest / 2, 'e');
    ASSERT_EQ(deep.string().size(), wanted);
    fs::create_directories(deep);
    write_file(deep / "t.gjf", template_text);
    const std::string scan_path = fs::canonical(dir.path()).string() + "/" + std::string(scan_name);
    const auto r = testsupport::run_program(deep, answers(scan_path, "t.gjf", "3", "p"));
    EXPECT_EQ(r.status, 43);
    EXPECT_EQ(r.err, link_note(deep.string() + "/t.gjf") +
                         diagnostic(43, "file name specification error", 20, deep.string() + "/t0001.gjf"));
    EXPECT_EQ(r.out, dialogue(3) + generating(1, 1, "t"));
}

// The working directory removed after the template was read: a relative
// point file name can no longer be made absolute. It must not be taken as
// a name in the root directory; the create fails where the user meant it.
TEST(Faults, WorkingDirectoryRemovedAtTheModePromptWritesNothingElsewhere) {
    TempDir dir;
    write_file(dir / scan_name, scan_output());
    fs::create_directory(dir / "work");
    const std::string tmpl = "parvolite-cwd-gone.gjf";
    write_file(dir / "work" / tmpl, template_text);
    const fs::path stray = fs::path("/") / "parvolite-cwd-gone0001.gjf";
    ASSERT_FALSE(fs::exists(stray));
    RunOptions options;
    const fs::path work = dir / "work";
    options.stages = {{std::string(mode_prompt), [&](int) { fs::remove_all(work); }, "0\n\n", nullptr}};
    const auto r = testsupport::run_program(work, absolute(dir) + std::string(scan_name) + "\n" + tmpl + "\n", options);
    const bool written_in_root = fs::exists(stray);
    fs::remove(stray);
    EXPECT_FALSE(written_in_root);
    EXPECT_EQ(r.status, 29);
    EXPECT_EQ(r.err, diagnostic(29, "file not found", 20, "parvolite-cwd-gone0001.gjf"));
}

// The opens at the two prompts cannot meet a bad name in a run (the prompt
// re-asks for a name that names nothing), so both opens are tried directly.
TEST(Faults, OpensOfBadNamesAreDiagnostic43) {
    TempDir dir;
    write_file(dir / "plain", "text\n");
    const std::string abs = absolute(dir);
    std::string too_long_path = abs;
    while (too_long_path.size() <= PATH_MAX) too_long_path += "d/../";
    too_long_path += "plain";
    const std::string names[] = {
        abs + "plain/x.gjf",                   // a file where a directory is needed
        abs + std::string(NAME_MAX + 1, 'n'),  // one component too long
        too_long_path,                         // the whole name too long
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 80));
        for (const int unit : {10, 11, 20}) {
            try {
                if (unit == 20)
                    textrec::LineWriter::openreplace(name, unit);
                else
                    textrec::LineReader::openold(name, unit);
                ADD_FAILURE() << "opened, unit " << unit;
            } catch (const textrec::IoFailure& failure) {
                EXPECT_EQ(failure.number(), 43);
                EXPECT_EQ(failure.unit(), unit);
                EXPECT_EQ(failure.file(), name);
            }
        }
    }
    EXPECT_EQ(read_file(dir / "plain"), "text\n");
}

// A FIFO without a writer passes the prompts' existence test; the open
// refuses it at once, without waiting for a writer. (Devices: see
// common_faults_test.cpp.)
TEST(Faults, FifoAsInputIsDiagnostic30) {
    for (const bool is_template : {false, true}) {
        SCOPED_TRACE(is_template ? "template" : "scan output");
        TempDir dir;
        write_job(dir.path());
        const std::string path = absolute(dir) + "odd";
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        const auto r = testsupport::run_program(
            dir.path(), is_template ? answers(scan_name, path, "3", "p") : answers(path, template_name, "3", "p"));
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 30);
        EXPECT_EQ(r.err, (is_template ? std::string() : link_note(absolute(dir) + std::string(template_name))) +
                             diagnostic(30, "open failure", is_template ? 11 : 10, path));
        EXPECT_EQ(point_files_in(dir.path()), 0);
    }
}

// The signal comes in the middle of point 2. Point 2's file is a FIFO that
// the test reads: the program's write blocks once the FIFO is full, so the
// signal is sent while the loop is surely inside that point; the FIFO is then
// drained and the loop reaches its next check. The FIFO is not the run's
// own file to remove: it is named and left alone.
class Interruption : public testing::TestWithParam<int> {};

TEST_P(Interruption, StopsTheLoopLeavesAnUnfinishedFifoAndKeepsTheOthers) {
    const int sig = GetParam();
    constexpr int atoms = 20000;  // a point is more than the write buffer and the FIFO hold
    std::string table_rows;
    std::string geometry_lines;
    for (int i = 0; i < atoms; ++i) {
        table_rows += carbon_row;
        geometry_lines += carbon_geometry_line;
    }
    std::string scan(scan_prologue);
    scan += " NAtoms=   " + std::to_string(atoms) + " NActive=   " + std::to_string(atoms) + "\n";
    for (int k = 0; k < 3; ++k) scan += zmatrix_table(table_rows) + std::string(scan_interlude);
    const std::string whole_point = head_plain + geometry_lines + tail;

    TempDir dir;
    write_file(dir / scan_name, scan);
    write_file(dir / template_name, template_text);
    const std::string second = absolute(dir) + "water_sp0002.gjf";
    ASSERT_EQ(::mkfifo(second.c_str(), 0644), 0);
    const int fifo = ::open(second.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fifo, 0);

    std::string received;
    RunOptions options;
    RunOptions::Stage stage{"",
                            [&](int pid) {
                                ::kill(pid, sig);
                                ::fcntl(fifo, F_SETFL, 0);
                                char buf[65536];
                                for (ssize_t got; (got = ::read(fifo, buf, sizeof buf)) != 0;)
                                    if (got > 0) received.append(buf, static_cast<std::size_t>(got));
                            },
                            "",
                            [&](int) {
                                pollfd p{fifo, POLLIN, 0};
                                return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
                            }};
    options.stages = {stage};
    const auto r = testsupport::run_program(dir.path(), answers(scan_name, template_name, "0", ""), options);
    ::close(fifo);

    ASSERT_EQ(r.stages_run, 1) << r.status << "\n"
                               << r.err << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 128 + sig);
    // The water template over a carbon scan: a note once point 1 is written.
    EXPECT_EQ(r.err, water_template_atoms_note(absolute(dir) + std::string(template_name),
                                               absolute(dir) + std::string(scan_name), "20000") +
                         "parvolite: interrupted by signal " + std::to_string(sig) + "; the incomplete file " + second +
                         " was not removed: not a regular file\n");
    EXPECT_EQ(r.out, dialogue(0) + generating(1, 2));
    EXPECT_TRUE(read_file(dir / "water_sp0001.gjf") == whole_point);
    EXPECT_TRUE(fs::is_fifo(second));
    EXPECT_EQ(point_files_in(dir.path()), 2);
    // What went out of point 2 before the stop is a true beginning of it.
    EXPECT_GT(received.size(), 0u);
    EXPECT_LT(received.size(), whole_point.size());
    EXPECT_TRUE(whole_point.starts_with(received));
}

// A signal at any moment of a long run: every point file left is whole, the
// one the message names is gone, none after it was made, and the console
// names exactly the files begun.
TEST_P(Interruption, AtAnyMomentLeavesWholeFilesOnly) {
    const int sig = GetParam();
    constexpr int tables = 1500;
    const std::string row = "      1          6           0        0.100000    0.200000   -0.300000\n";
    std::string scan(scan_prologue);
    scan += " NAtoms=   3 NActive=   3\n";
    for (int k = 0; k < tables; ++k) scan += zmatrix_table(row + row + row) + std::string(scan_interlude);
    const std::string whole_point = head_plain + "C     0.10000000  0.20000000 -0.30000000\n" +
                                    "C     0.10000000  0.20000000 -0.30000000\n" +
                                    "C     0.10000000  0.20000000 -0.30000000\n" + tail;
    for (const int when : {1, 40, 300, 800, 1200}) {
        SCOPED_TRACE("signal once point " + std::to_string(when) + " exists");
        TempDir dir;
        write_file(dir / scan_name, scan);
        write_file(dir / template_name, template_text);
        const fs::path trigger = dir / ("water_sp" + number4(when) + ".gjf");
        RunOptions options;
        options.stages = {{"", [&](int pid) { ::kill(pid, sig); }, "", [&](int) { return fs::exists(trigger); }}};
        const auto r = testsupport::run_program(dir.path(), answers(scan_name, template_name, "0", ""), options);
        ASSERT_FALSE(r.timed_out);

        // The points begun, as the console names them.
        const std::string head = dialogue(0);
        ASSERT_TRUE(r.out.starts_with(head));
        int begun = 0;
        while (r.out.compare(head.size() + static_cast<std::size_t>(begun) * generating(1, 1).size(),
                             generating(1, 1).size(), generating(begun + 1, begun + 1)) == 0)
            ++begun;
        int whole = begun;
        if (r.status == 0) {
            // Finished before the signal was noticed.
            EXPECT_EQ(begun, tables);
        } else {
            ASSERT_EQ(r.status, 128 + sig) << r.err;
            EXPECT_EQ(r.out.size(), head.size() + static_cast<std::size_t>(begun) * generating(1, 1).size());
            const std::string prefix = "parvolite: interrupted by signal " + std::to_string(sig) + "; ";
            const std::string removed = absolute(dir) + "water_sp" + number4(begun) + ".gjf";
            // The water template over a carbon scan: a note once point 1 is
            // written, unless the signal came first.
            const std::string atoms_note = water_template_atoms_note(
                absolute(dir) + std::string(template_name), absolute(dir) + std::string(scan_name), "3, C C C");
            const std::string err = r.err.starts_with(atoms_note) ? r.err.substr(atoms_note.size()) : r.err;
            if (err == prefix + "the incomplete file " + removed + " was removed\n") {
                --whole;
                EXPECT_FALSE(fs::exists(removed));
            } else {
                EXPECT_EQ(err, prefix + "no file was being written\n");
            }
        }
        for (int k = 1; k <= tables; ++k) {
            const fs::path file = dir / ("water_sp" + number4(k) + ".gjf");
            ASSERT_EQ(fs::exists(file), k <= whole) << "point " << k;
            if (k <= whole) {
                ASSERT_TRUE(read_file(file) == whole_point) << "point " << k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, Interruption, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == SIGINT ? "SIGINT" : "SIGTERM";
                         });

}  // namespace
