// Faults of a whole run that mean the same on every system: a point file that
// is an input, a point file whose folder became a file, a scan output changed
// before its open, a device as an input, a full disk, and standard streams
// that fail.
// Built into the Linux tests and into the Windows build's tests under Wine
// (tests/windows); names are typed and expected in the form of the build
// under test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "run/job_fixture.hpp"
#include "support/program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using namespace jobfixture;
using testsupport::program_is_windows;
using testsupport::read_file;
using testsupport::RunOptions;
using testsupport::TempDir;
using testsupport::write_file;

// The name the program gives `name` (with '/' between its folders) in `dir`.
std::string named(const TempDir& dir, std::string_view name) {
    return testsupport::program_name_for(fs::canonical(dir.path()) / name);
}

// A name typed with the system's own separator between its folders (the
// Windows build takes '/' too; '\' shows that it takes its own).
std::string typed(std::string_view folder, std::string_view name) {
    return std::string(folder) + (program_is_windows() ? "\\" : "/") + std::string(name);
}

std::string point_name(std::string_view base, int point) { return std::string(base) + number4(point) + ".gjf"; }

// The file of point k (1 to 3) in mode 3 with prefix p.
std::string mode3_point(int k) {
    return "%chk=p" + number4(k) + ".chk\n" + head_marked + std::string(geometry[k - 1]) + tail + "p" + number4(k) +
           ".wfn\n\n";
}

// A point file that is one of the inputs, by the same name, a symbolic or a
// hard link, ends the run before the file is touched; the points before it
// are whole.
TEST(Faults, PointFileThatIsAnInputEndsTheRunAndLeavesItUntouched) {
    enum class Link { none, symbolic, hard };
    struct Case {
        const char* what;
        std::string scan;
        Link link;
        bool to_template;  // the link leads to the template, not the scan output
        int point;         // the point file that is an input
    };
    const Case cases[] = {
        {"scan output named as the first point file", "sp0001.gjf", Link::none, false, 1},
        {"symbolic link to the scan output", "scan.out", Link::symbolic, false, 2},
        {"hard link to the scan output", "scan.out", Link::hard, false, 3},
        {"symbolic link to the template", "scan.out", Link::symbolic, true, 2},
        {"hard link to the template", "scan.out", Link::hard, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / c.scan, scan_output());
        write_file(dir / "sp.gjf", template_text);
        const std::string input = c.to_template ? "sp.gjf" : c.scan;
        const std::string point = point_name("sp", c.point);
        if (c.link == Link::symbolic) fs::create_symlink(input, dir / point);
        if (c.link == Link::hard) fs::create_hard_link(dir / input, dir / point);

        const auto r = testsupport::run_program(dir.path(), answers(c.scan, "sp.gjf", "0", ""));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "parvolite: " + named(dir, point) + " is the same file as " +
                             (c.to_template ? "the template " : "the scan output ") + named(dir, input) +
                             "; it was left untouched\n");
        EXPECT_EQ(r.out, dialogue(0) + generating(1, c.point, "sp"));
        EXPECT_EQ(read_file(dir / c.scan), scan_output());
        EXPECT_EQ(read_file(dir / "sp.gjf"), template_text);
        EXPECT_EQ(fs::is_symlink(dir / point), c.link == Link::symbolic);
        if (c.link == Link::hard) {
            EXPECT_EQ(fs::hard_link_count(dir / input), 2u);
        }
        for (int k = 1; k < c.point; ++k)
            EXPECT_EQ(read_file(dir / point_name("sp", k)), head_plain + std::string(geometry[k - 1]) + tail);
        EXPECT_FALSE(fs::exists(dir / point_name("sp", c.point + 1)));
    }
}

// A point file's folder turned into a file after the template was read: the
// file's open fails with a name error, and the file in the way is kept.
TEST(Faults, PointFileWhoseFolderIsAFileIsDiagnostic43) {
    TempDir dir;
    write_file(dir / scan_name, scan_output());
    fs::create_directory(dir / "sub");
    write_file(dir / "sub" / template_name, template_text);
    RunOptions options;
    const fs::path d = dir.path();
    options.stages = {{std::string(mode_prompt),
                       [&](int) {
                           fs::rename(d / "sub", d / "sub.old");
                           write_file(d / "sub", "a file now\n");
                       },
                       "3\np\n", nullptr}};
    const auto r = testsupport::run_program(
        dir.path(), std::string(scan_name) + "\n" + typed("sub", template_name) + "\n", options);
    EXPECT_EQ(r.status, 43);
    EXPECT_EQ(r.err, link_note(named(dir, "sub/water_sp.gjf")) +
                         diagnostic(43, "file name specification error", 20, named(dir, "sub/water_sp0001.gjf")));
    EXPECT_EQ(r.out, dialogue(3) + generating(1, 1, typed("sub", "water_sp")));
    EXPECT_EQ(read_file(dir / "sub"), "a file now\n");
}

// The scan output is opened only after the mode and the prefix: what stands
// at its path then decides.
TEST(Faults, ScanOutputChangedAtTheModePromptFailsItsOpen) {
    struct Case {
        const char* what;
        void (*change)(const fs::path& dir);
        int number;
        std::string_view message;
    };
    const Case cases[] = {
        {"removed", [](const fs::path& d) { fs::remove(d / "in" / scan_name); }, 29, "file not found"},
        {"replaced by a directory",
         [](const fs::path& d) {
             fs::remove(d / "in" / scan_name);
             fs::create_directory(d / "in" / scan_name);
         },
         30, "open failure"},
        {"its directory replaced by a file",
         [](const fs::path& d) {
             fs::rename(d / "in", d / "in.old");
             write_file(d / "in", "a file now\n");
         },
         43, "file name specification error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir / "in");
        write_file(dir / "in" / scan_name, scan_output());
        write_file(dir / template_name, template_text);
        RunOptions options;
        const fs::path d = dir.path();
        options.stages = {{std::string(mode_prompt), [&](int) { c.change(d); }, "3\np\n", nullptr}};
        const auto r = testsupport::run_program(
            dir.path(), typed("in", scan_name) + "\n" + std::string(template_name) + "\n", options);
        EXPECT_EQ(r.stages_run, 1);
        EXPECT_EQ(r.status, c.number);
        EXPECT_EQ(r.err, link_note(named(dir, template_name)) +
                             diagnostic(c.number, c.message, 10, named(dir, "in/" + std::string(scan_name))));
        EXPECT_EQ(r.out, dialogue(3));
        EXPECT_EQ(point_files_in(dir.path()), 0);
    }
}

// A device passes the prompts' existence test; the open refuses it at once,
// without reading. Linux: /dev/zero; Windows: the null device, in any case
// of letters, named as the system names it.
TEST(Faults, DeviceAsAnInputIsDiagnostic30) {
    struct Case {
        bool is_template;
        std::string_view windows_device;
    };
    for (const Case& c : {Case{false, "NUL"}, Case{true, "nul"}}) {
        SCOPED_TRACE(c.is_template ? "template" : "scan output");
        TempDir dir;
        write_job(dir.path());
        const std::string device = program_is_windows() ? std::string(c.windows_device) : "/dev/zero";
        const std::string name = program_is_windows() ? "\\\\.\\" + device : device;
        const auto r = testsupport::run_program(dir.path(), c.is_template ? answers(scan_name, device, "3", "p")
                                                                          : answers(device, template_name, "3", "p"));
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 30);
        EXPECT_EQ(r.err, (c.is_template ? std::string() : link_note(named(dir, template_name))) +
                             diagnostic(30, "open failure", c.is_template ? 11 : 10, name));
        EXPECT_EQ(point_files_in(dir.path()), 0);
    }
}

// A point file on a full disk: diagnostic 38 and a note naming the file;
// the point before it is whole.
TEST(Faults, DiskFullAtAPointFileIsDiagnostic38AndEarlierPointsStayWhole) {
    TempDir dir;
    write_job(dir.path());
    fs::create_symlink("/dev/full", dir / "water_sp0002.gjf");
    const auto r = testsupport::run_program(dir.path(), answers(scan_name, template_name, "3", "p"));
    const std::string name = named(dir, "water_sp0002.gjf");
    EXPECT_EQ(r.status, 38);
    EXPECT_EQ(r.err, link_note(named(dir, template_name)) + diagnostic(38, "error during write", 20, name) +
                         "parvolite: note: " + name + " is incomplete\n");
    EXPECT_EQ(r.out, dialogue(3) + generating(1, 2));
    EXPECT_EQ(read_file(dir / "water_sp0001.gjf"), mode3_point(1));
    EXPECT_TRUE(fs::is_symlink(dir / "water_sp0002.gjf"));
    EXPECT_FALSE(fs::exists(dir / "water_sp0003.gjf"));
}

// A standard output that fails (a pipe whose reader has gone: on Linux no
// SIGPIPE, on Windows a failed write) ends the run with diagnostic 38, not
// with a death by signal; point files written before it stay.
TEST(Faults, FailingStandardOutputIsDiagnostic38NotADeathBySignal) {
    const std::string stdout_failure = diagnostic(38, "error during write", -1, "stdout");
    {
        SCOPED_TRACE("closed pipe from the start");
        TempDir dir;
        write_job(dir.path());
        RunOptions options;
        options.close_stdout = true;
        const auto r = testsupport::run_program(dir.path(), answers(scan_name, template_name, "3", "p"), options);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 38);
        EXPECT_EQ(r.err, stdout_failure);
        EXPECT_EQ(point_files_in(dir.path()), 0);
    }
    {
        SCOPED_TRACE("/dev/full");
        TempDir dir;
        write_job(dir.path());
        RunOptions options;
        options.stdout_file = "/dev/full";
        const auto r = testsupport::run_program(dir.path(), answers(scan_name, template_name, "3", "p"), options);
        EXPECT_EQ(r.status, 38);
        EXPECT_EQ(r.err, stdout_failure);
    }
    {
        // The reader goes away while the prefix is asked: the files are
        // written, the report of them fails.
        SCOPED_TRACE("reader gone at the prefix prompt");
        TempDir dir;
        write_job(dir.path());
        RunOptions options;
        RunOptions::Stage stage{std::string(prefix_prompt), nullptr, "p\n", nullptr};
        stage.then_close_stdout = true;
        options.stages = {stage};
        const auto r = testsupport::run_program(
            dir.path(), std::string(scan_name) + "\n" + std::string(template_name) + "\n3\n", options);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 38);
        EXPECT_EQ(r.err, link_note(named(dir, template_name)) + stdout_failure);
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(read_file(dir / point_name("water_sp", k)), mode3_point(k));
    }
}

TEST(Faults, UnusableStandardInputIsDiagnostic39) {
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed descriptor" : "a directory");
        TempDir dir;
        RunOptions options;
        if (closed)
            options.close_stdin = true;
        else
            options.stdin_file = dir.path();
        const auto r = testsupport::run_program(dir.path(), "", options);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 39);
        EXPECT_EQ(r.err, diagnostic(39, "error during read", -4, "stdin"));
        EXPECT_EQ(r.out, std::string(banner) + std::string(scan_prompt));
    }
}

}  // namespace
