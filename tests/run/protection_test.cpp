// Nothing the user owns is destroyed by a run: a point file never overwrites
// the run's own standard streams (nor an input: common_faults_test.cpp), two
// runs never write the same point files at once,
// every signal, file size limit and memory shortage ends the run with its
// message and whole files only, and a scan output cut while it is read is a
// read failure. Each case runs the real program in a temporary directory and
// checks standard error, the exit status and the bytes of every file left.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "job_fixture.hpp"
#include "support/program_runner.hpp"
#include "textrec/shown_text.hpp"

namespace {

namespace fs = std::filesystem;
using namespace jobfixture;
using namespace std::chrono_literals;
using testsupport::read_file;
using testsupport::RunOptions;
using testsupport::TempDir;
using testsupport::write_file;

std::string point_name(std::string_view base, int point) { return std::string(base) + number4(point) + ".gjf"; }

// Mode 0 with no prefix: a point file is the template's head, the geometry
// and the template's tail.
std::string mode0_answers(std::string_view scan, std::string_view tmpl) { return answers(scan, tmpl, "0", ""); }
std::string water_point(int point) { return head_plain + std::string(geometry[point - 1]) + tail; }

// A scan output of `tables` one-atom tables, and the point file of each.
const std::string carbon_table = zmatrix_table(carbon_row);
const std::string carbon_point = head_plain + std::string(carbon_geometry_line) + tail;
// The job's template with one carbon atom for its geometry: its point files
// are the water template's, and its atoms are those of the scan.
const std::string carbon_template = [] {
    std::string text(template_text);
    const std::string water =
        "O   0.000000   0.000000   0.000000\nH   0.000000   0.000000   0.960000\n"
        "H   0.926647   0.000000  -0.251404\n";
    return text.replace(text.find(water), water.size(), "C   0.100000   0.200000  -0.300000\n");
}();
// Its second job step starts on line 9.
constexpr int carbon_template_link = 9;
// The note that follows point 1 where the carbon template, in `folder` (a
// path ending in '/'), meets tables of `atoms` carbon atoms.
std::string carbon_atoms_note(const std::string& folder, int atoms) {
    return "parvolite: note: the geometry of the template " + folder + std::string(template_name) +
           " has 1, C; the first table of the scan output " + folder + std::string(scan_name) + " has " +
           std::to_string(atoms) +
           ": they differ after line 7 (\"C   0.100000   0.200000  -0.300000\"), the template's last atom; a basis "
           "or ECP section after the geometry was written for the template's atoms\n";
}
std::string carbon_scan_head() {
    // Appended, not joined with +: GCC 12 warns falsely about the copy that
    // operator+ makes once the tests are optimised at link time.
    std::string head(scan_prologue);
    head += " NAtoms=    1 NActive=    1\n";
    return head;
}
std::string carbon_scan(int tables) {
    std::string scan = carbon_scan_head();
    for (int k = 0; k < tables; ++k) scan += carbon_table;
    return scan;
}

// A template name long enough that a few thousand " Generating " lines
// outgrow the console's buffer and a pipe together.
const std::string long_base = std::string(140, 'p');
const std::string long_template = long_base + ".gjf";
constexpr int many_points = 3000;

// Writes the carbon job with the long template name into `dir`.
void write_many_point_job(const fs::path& dir) {
    write_file(dir / scan_name, carbon_scan(many_points));
    write_file(dir / long_template, carbon_template);
}

// The point files `base`0001.gjf on in `dir`: each of 1 to `whole` holds
// `bytes(k)`, and none after `last` exists.
void expect_point_files(const fs::path& dir, std::string_view base, int whole, int last,
                        const std::function<std::string(int)>& bytes) {
    for (int k = 1; k <= whole; ++k) {
        const fs::path file = dir / point_name(base, k);
        ASSERT_TRUE(fs::exists(file)) << "point " << k;
        ASSERT_TRUE(read_file(file) == bytes(k)) << "point " << k << " is not whole";
    }
    for (int k = last + 1; k <= last + 2; ++k) EXPECT_FALSE(fs::exists(dir / point_name(base, k))) << "point " << k;
}

// After a run stopped part-way with `stop` on standard error: the files left
// are points 1 to m, each whole, and the message either names point m + 1 as
// removed or ends with `plain_end`. Returns m.
int expect_stopped_with_whole_files(const TempDir& dir, std::string_view base, int points, const std::string& err,
                                    const std::string& stop, const std::string& plain_end,
                                    const std::function<std::string(int)>& bytes) {
    int m = 0;
    while (m < points && fs::exists(dir / point_name(base, m + 1))) ++m;
    const std::string removed = absolute(dir) + point_name(base, m + 1);
    if (err != stop + plain_end) {
        EXPECT_EQ(err, stop + "; the incomplete file " + removed + " was removed\n");
    }
    expect_point_files(dir.path(), base, m, m, bytes);
    return m;
}

// A FIFO, as standard output or as a point file, that the test reads only
// when it chooses: once it is full, the program's next write to it blocks.
class HeldFifo {
public:
    explicit HeldFifo(const fs::path& path) : path_(path) {
        if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo");
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) throw std::runtime_error("open FIFO");
    }
    ~HeldFifo() { ::close(fd_); }
    HeldFifo(const HeldFifo&) = delete;
    HeldFifo& operator=(const HeldFifo&) = delete;

    const fs::path& path() const { return path_; }

    // The FIFO has no room left: a writer of it is blocked. Asked of a
    // writing end of its own, opened and closed at once.
    bool full() const {
        const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0) return false;
        pollfd p{writer, POLLOUT, 0};
        const bool no_room = ::poll(&p, 1, 0) == 0;
        ::close(writer);
        return no_room;
    }

    // What the FIFO holds, without waiting: once the program has ended, all
    // it wrote there.
    std::string held() {
        char buf[65536];
        for (ssize_t got; (got = ::read(fd_, buf, sizeof buf)) > 0;)
            received_.append(buf, static_cast<std::size_t>(got));
        return received_;
    }

    // Reads until the program closes its end, ending its pause with signal 15
    // once the kill hint has come. Gives up after ten seconds.
    std::string drain(int pid) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        bool hint_answered = false;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 100);
            char buf[65536];
            const ssize_t got = ::read(fd_, buf, sizeof buf);
            if (got == 0) break;
            if (got > 0) received_.append(buf, static_cast<std::size_t>(got));
            if (!hint_answered && received_.ends_with(kill_hint(pid))) {
                ::kill(pid, SIGTERM);
                hint_answered = true;
            }
        }
        return received_;
    }

private:
    fs::path path_;
    int fd_ = -1;
    std::string received_;
};

// A memory file that may grow but never shrink, reached by the program through
// a symbolic link at `link`: a file that refuses to be cut back.
class SealedFile {
public:
    explicit SealedFile(const fs::path& link) {
        fd_ = ::memfd_create("point", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd_ < 0 || ::fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK) != 0) throw std::runtime_error("memfd");
        fs::create_symlink("/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_), link);
    }
    ~SealedFile() { ::close(fd_); }
    SealedFile(const SealedFile&) = delete;
    SealedFile& operator=(const SealedFile&) = delete;

private:
    int fd_ = -1;
};

// A stage that runs `action` once `when` holds.
RunOptions::Stage once(std::function<bool(int)> when, std::function<void(int)> action) {
    return {"", std::move(action), "", std::move(when)};
}

void set_limit(int pid, __rlimit_resource resource, rlim_t bytes) {
    const rlimit limit{bytes, bytes};
    ASSERT_EQ(::prlimit(pid, resource, &limit, nullptr), 0);
}

// The names of the entries in `dir`.
std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// The message of a run refused because its first point file is locked.
std::string in_use(const TempDir& dir, std::string_view base) {
    return "parvolite: " + absolute(dir) + point_name(base, 1) + " is in use by another process; no file was written\n";
}

// A run that would write the point files of another that is writing them,
// or whose first point file another program holds locked, is refused before
// it announces, empties or writes any; a run on the same template through a
// symbolic link from another folder writes other files and goes on. The
// first run is held inside its generation by a full standard output while
// the second one runs; the second asks for mode 3, whose files differ, so
// every file in the first run's folder must then be the first run's, and
// nothing else is left.
TEST(Protection, PointFilesInUseRefuseASecondRunBeforeItWritesAny) {
    enum class Holder { running_run, other_program };
    struct Case {
        const char* what;
        Holder holder;
        std::string second_template;
        // Done while the first run holds the lock, before the second starts.
        std::function<void(const fs::path& dir)> meanwhile;
        // The second run's folder, when it is not the first run's.
        std::string second_folder;
    };
    const std::string base = long_base;
    const Case cases[] = {
        {"a second run on the same template", Holder::running_run, long_template, nullptr, ""},
        {"a template of the same base name", Holder::running_run, base + ".com",
         [&](const fs::path& dir) { write_file(dir / (base + ".com"), carbon_template); }, ""},
        {"the template saved anew (written and renamed over)", Holder::running_run, long_template,
         [&](const fs::path& dir) {
             write_file(dir / "saved.tmp", carbon_template);
             fs::rename(dir / "saved.tmp", dir / long_template);
         },
         ""},
        {"a lock another program holds", Holder::other_program, long_template, nullptr, ""},
        {"the template through a symbolic link from another folder", Holder::running_run, long_template,
         [&](const fs::path& dir) {
             fs::create_directory(dir / "other");
             fs::create_symlink(fs::path("..") / long_template, dir / "other" / long_template);
         },
         "other"},
    };
    // The second run's files, where it may write them.
    const auto mode3_point = [](int k) {
        return "%chk=b" + number4(k) + ".chk\n" + head_marked + "C     0.10000000  0.20000000 -0.30000000\n" + tail +
               "b" + number4(k) + ".wfn\n\n";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_many_point_job(dir.path());
        std::set<std::string> left = {std::string(scan_name), long_template};
        const fs::path second_dir = dir / c.second_folder;
        const std::string second_input =
            answers(c.second_folder.empty() ? std::string(scan_name) : "../" + std::string(scan_name),
                    c.second_template, "3", "b");
        testsupport::RunResult second;
        if (c.holder == Holder::other_program) {
            const std::string finished = "finished by another program\n";
            write_file(dir / point_name(base, 1), finished);
            const int fd = ::open((dir / point_name(base, 1)).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            second = testsupport::run_program(second_dir, second_input);
            ::close(fd);
            EXPECT_EQ(read_file(dir / point_name(base, 1)), finished);
            left.insert(point_name(base, 1));
        } else {
            HeldFifo console(dir / "console");
            RunOptions options;
            options.stdout_file = console.path();
            std::string first_out;
            options.stages = {once([&](int) { return console.full(); },
                                   [&](int pid) {
                                       if (c.meanwhile) c.meanwhile(dir.path());
                                       second = testsupport::run_program(second_dir, second_input);
                                       first_out = console.drain(pid);
                                   })};
            const auto first = testsupport::run_program(dir.path(), mode0_answers(scan_name, long_template), options);
            ASSERT_EQ(first.stages_run, 1);
            EXPECT_EQ(first.status, 0);
            EXPECT_EQ(first.err, "");
            EXPECT_TRUE(first_out == dialogue(0) + generating(1, many_points, base) + std::string(closing) +
                                         std::string(pause_banner) + kill_hint(first.pid));
            expect_point_files(dir.path(), base, many_points, many_points, [](int) { return carbon_point; });
            for (int k = 1; k <= many_points; ++k) left.insert(point_name(base, k));
            left.insert("console");
            if (c.second_template != long_template) left.insert(c.second_template);
        }
        if (c.second_folder.empty()) {
            EXPECT_EQ(second.status, 1);
            EXPECT_EQ(second.err,
                      link_note(absolute(dir) + c.second_template, carbon_template_link) + in_use(dir, base));
            EXPECT_EQ(second.out, dialogue(3));
        } else {
            EXPECT_EQ(second.status, 0);
            // Its note on the template comes before the many point files.
            EXPECT_EQ(second.err,
                      link_note(absolute(dir) + c.second_folder + "/" + c.second_template, carbon_template_link) +
                          "parvolite: note: 1 note came before the point files, above their " +
                          std::to_string(many_points) + " \"Generating\" lines\n");
            EXPECT_TRUE(second.out == dialogue(3) + generating(1, many_points, base) + std::string(closing) +
                                          std::string(pause_banner) + kill_hint(second.pid));
            expect_point_files(second_dir, base, many_points, many_points, mode3_point);
            left.insert(c.second_folder);
        }
        EXPECT_TRUE(entries(dir.path()) == left) << "files left that are neither inputs nor the first run's";
    }
}

// Where the point files cannot be locked, the run says so: a file system
// that keeps no locks lets it go on after a note, with every file written;
// any other failure of the lock stops it before its first point file, which
// it made for the lock and removes again. Every flock(2) of the program is
// made to fail by a stand-in loaded before the C library.
TEST(Protection, PointFilesThatCannotBeLockedAreNotedOrStopTheRun) {
    // AddressSanitizer wants its own library loaded first, and is told not to
    // mind the stand-in.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asan_options =
        "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
    struct Case {
        const char* what;
        int error;
        bool goes_on;
    };
    const Case cases[] = {
        {"no locks on this file system (ENOLCK)", ENOLCK, true},
        {"locks not supported (EOPNOTSUPP)", EOPNOTSUPP, true},
        {"any other failure (EIO)", EIO, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_job(dir.path());
        RunOptions options;
        options.env = {std::string("LD_PRELOAD=") + PARVOLITE_FLOCK_FAILURE,
                       "PARVOLITE_TEST_FLOCK_ERRNO=" + std::to_string(c.error), asan_options};
        const auto r = testsupport::run_program(dir.path(), mode0_answers(scan_name, template_name), options);
        const std::string first = absolute(dir) + point_name("water_sp", 1);
        const std::string reason = std::generic_category().message(c.error);
        if (c.goes_on) {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "parvolite: note: " + first + " could not be locked (" + reason +
                                 "); a second run writing the same files at the same time would not be stopped\n");
            EXPECT_EQ(r.out, dialogue(0) + generating(1, 3, "water_sp") + std::string(closing) +
                                 std::string(pause_banner) + kill_hint(r.pid));
            expect_point_files(dir.path(), "water_sp", 3, 3, water_point);
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "parvolite: " + first + " could not be locked: " + reason + "; no file was written\n");
            EXPECT_EQ(r.out, dialogue(0));
            expect_point_files(dir.path(), "water_sp", 0, 0, water_point);
        }
    }
}

// The run's own standard input, output or error redirected to one of its
// point files (parvolite > water_sp0002.gjf) ends the run at that point, the
// file left as the redirection made it.
TEST(Protection, StandardStreamThatIsAPointFileEndsTheRunAndLeavesItUntouched) {
    enum class Stream { input, output, error };
    struct Case {
        const char* what;
        Stream stream;
    };
    const Case cases[] = {
        {"standard input", Stream::input},
        {"standard output", Stream::output},
        {"standard error", Stream::error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_job(dir.path());
        const std::string point = point_name("water_sp", 2);
        const std::string input = mode0_answers(scan_name, template_name);
        RunOptions options;
        if (c.stream == Stream::input) {
            write_file(dir / point, input);
            options.stdin_file = dir / point;
        } else if (c.stream == Stream::output) {
            write_file(dir / point, "");
            options.stdout_file = dir / point;
        } else {
            options.wrapper = {"sh", "-c", "exec \"$@\" 2>" + point, "sh"};
        }
        const auto r = testsupport::run_program(dir.path(), input, options);
        const std::string refusal =
            "parvolite: " + absolute(dir) + point + " is the same file as " + c.what + "; it was left untouched\n";
        const std::string out = dialogue(0) + generating(1, 2, "water_sp");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.stream == Stream::error ? "" : refusal);
        EXPECT_EQ(r.out, c.stream == Stream::output ? "" : out);
        const std::string left = c.stream == Stream::input ? input : c.stream == Stream::output ? out : refusal;
        EXPECT_EQ(read_file(dir / point), left);
        expect_point_files(dir.path(), "water_sp", 1, 2, water_point);
    }
}

// SIGHUP (the terminal closed) is handled as SIGINT and SIGTERM are, and
// every one of them ends a run whose write is blocked, whether on a point
// file (a FIFO nobody reads) or on standard output (a full pipe): within a
// second, with 128 + the signal and whole files only. A FIFO point file is
// named and left alone, whether its write was blocked among the atom rows or
// in the point's last flush.
TEST(Protection, SignalsEndABlockedRunAtOnceWithWholeFilesOnly) {
    struct Case {
        const char* what;
        int sig;
        int atoms;  // of each point, whose second file is the FIFO; 0: standard output is the FIFO
    };
    // Points larger than the write buffer and a FIFO together, and points
    // larger than a FIFO but written in one flush.
    constexpr int big_atoms = 20000;
    constexpr int fifo_atoms = 2000;
    const Case cases[] = {
        {"SIGHUP, point file blocked", SIGHUP, big_atoms},
        {"SIGINT, point file blocked in its last flush", SIGINT, fifo_atoms},
        {"SIGHUP, standard output blocked", SIGHUP, 0},
        {"SIGTERM, standard output blocked", SIGTERM, 0},
        {"SIGINT, standard output blocked", SIGINT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const bool at_point = c.atoms > 0;
        std::optional<HeldFifo> held;
        RunOptions options;
        options.timeout = 10s;
        std::string base = long_base;
        std::string rows;
        std::string point_geometry;
        for (int i = 0; i < c.atoms; ++i) {
            rows += carbon_row;
            point_geometry += carbon_geometry_line;
        }
        const std::string point = head_plain + point_geometry + tail;
        if (at_point) {
            base = "water_sp";
            std::string scan(scan_prologue);
            scan += " NAtoms=   " + std::to_string(c.atoms) + "\n";
            for (int k = 0; k < 3; ++k) scan += zmatrix_table(rows);
            write_file(dir / scan_name, scan);
            write_file(dir / template_name, carbon_template);
            held.emplace(dir / point_name(base, 2));
        } else {
            write_many_point_job(dir.path());
            held.emplace(dir / "console");
            options.stdout_file = held->path();
        }
        std::chrono::steady_clock::time_point signalled;
        options.stages = {once([&](int) { return held->full(); },
                               [&](int pid) {
                                   signalled = std::chrono::steady_clock::now();
                                   ::kill(pid, c.sig);
                               })};
        const auto r = testsupport::run_program(
            dir.path(), mode0_answers(scan_name, at_point ? std::string(template_name) : long_template), options);
        const auto took = std::chrono::steady_clock::now() - signalled;

        ASSERT_EQ(r.stages_run, 1);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 128 + c.sig);
        EXPECT_LT(took, 1s);
        const std::string stop = "parvolite: interrupted by signal " + std::to_string(c.sig);
        if (at_point) {
            // The one-carbon template over many carbon atoms: a note once
            // point 1 is written.
            EXPECT_EQ(r.err, carbon_atoms_note(absolute(dir), c.atoms) + stop + "; the incomplete file " +
                                 absolute(dir) + point_name(base, 2) + " was not removed: not a regular file\n");
            EXPECT_EQ(r.out, dialogue(0) + generating(1, 2, base));
            expect_point_files(dir.path(), base, 1, 2, [&](int) { return point; });
            EXPECT_TRUE(fs::is_fifo(held->path()));
            // What the FIFO took before the stop is a true beginning of the point.
            const std::string received = held->drain(r.pid);
            EXPECT_GT(received.size(), 0u);
            EXPECT_LT(received.size(), point.size());
            EXPECT_TRUE(point.starts_with(received));
        } else {
            const int whole = expect_stopped_with_whole_files(
                dir, base, many_points, r.err, stop, "; no file was being written\n", [](int) { return carbon_point; });
            EXPECT_GT(whole, 0);
            EXPECT_LT(whole, many_points);
        }
    }
}

// Holds the program still with SIGSTOP until it is seen stopped; false
// (and not held) when it ended first.
bool hold(int pid) {
    if (::kill(pid, SIGSTOP) != 0) return false;
    const std::string stat_name = "/proc/" + std::to_string(pid) + "/stat";
    for (int tries = 0; tries < 2000; ++tries) {
        std::ifstream stat(stat_name);
        const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The state follows the program's name in parentheses.
        const std::size_t name_end = line.rfind(')');
        if (name_end == std::string::npos || name_end + 2 >= line.size()) return false;
        const char state = line[name_end + 2];
        if (state == 'T' || state == 't') return true;
        if (state == 'Z' || state == 'X') return false;
        std::this_thread::sleep_for(1ms);
    }
    ::kill(pid, SIGCONT);
    return false;
}

// The read position of the program's descriptor on `file`, when it has one.
std::optional<std::uint64_t> read_position(int pid, const fs::path& file) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    for (fs::directory_iterator it(proc + "/fd", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code link_ec;
        if (fs::read_symlink(it->path(), link_ec) != file) continue;
        std::ifstream info(proc + "/fdinfo/" + it->path().filename().string());
        std::string key;
        std::uint64_t position = 0;
        if (info >> key >> position && key == "pos:") return position;
    }
    return std::nullopt;
}

// As a user who may write the point files but not the folder that holds
// them, a stop inside a point cannot remove its file: the message says so
// and why, and the file is cut back to its last whole line. The program is
// held still while the test makes sure that it is inside a point with rows
// still to come, and the signal is sent then.
TEST(Protection, StopInAFolderTheUserCannotWriteCutsTheFileBackAndSaysItWasNotRemoved) {
    RunOptions options;
    RUN_UNPRIVILEGED(options);
    constexpr int atoms = 100000;  // a point of many write buffers
    constexpr std::uint64_t buffer = 256 << 10;
    std::string rows;
    std::string point_geometry;
    for (int i = 0; i < atoms; ++i) {
        rows += carbon_row;
        point_geometry += carbon_geometry_line;
    }
    const std::string point = head_plain + point_geometry + tail;
    const std::uint64_t rows_end = head_plain.size() + point_geometry.size();
    constexpr int points = 3;
    TempDir dir;
    std::string scan(scan_prologue);
    scan += " NAtoms=   " + std::to_string(atoms) + "\n";
    for (int k = 0; k < points; ++k) scan += zmatrix_table(rows);
    write_file(dir / scan_name, scan);
    write_file(dir / template_name, carbon_template);
    for (int k = 1; k <= points; ++k) {
        write_file(dir / point_name("water_sp", k), "");
        fs::permissions(dir / point_name("water_sp", k),
                        fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
    }
    const auto folder_perms = fs::status(dir.path()).permissions();
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    const auto size_of = [&](int k) {
        std::error_code ec;
        const auto size = fs::file_size(dir / point_name("water_sp", k), ec);
        return ec ? std::uintmax_t{0} : size;
    };
    int stopped_in = 0;
    options.stages = {once(
        [&](int pid) {
            int k = points;
            while (k > 0 && size_of(k) == 0) --k;
            if (k == 0 || !hold(pid)) return false;
            // Held inside point k, with a flush behind it and rows to come.
            if (size_of(k) > 0 && size_of(k) + buffer < rows_end && (k == points || size_of(k + 1) == 0)) {
                stopped_in = k;
                return true;
            }
            ::kill(pid, SIGCONT);
            return false;
        },
        [&](int pid) {
            ::kill(pid, SIGINT);
            ::kill(pid, SIGCONT);
        })};
    const auto r = testsupport::run_program(dir.path(), mode0_answers(scan_name, template_name), options);
    fs::permissions(dir.path(), folder_perms);

    ASSERT_EQ(r.stages_run, 1);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 130);
    const std::string unfinished = absolute(dir) + point_name("water_sp", stopped_in);
    EXPECT_EQ(r.err, "parvolite: interrupted by signal 2; the incomplete file " + unfinished +
                         " could not be removed: Permission denied; it ends after its last whole line\n");
    EXPECT_EQ(r.out, dialogue(0) + generating(1, stopped_in));
    // Points before it whole, points after it as they were (empty), and it
    // a beginning of the point, cut back to a line end below a flush's end.
    for (int k = 1; k <= points; ++k) {
        if (k == stopped_in) continue;
        EXPECT_TRUE(read_file(dir / point_name("water_sp", k)) == (k < stopped_in ? point : "")) << "point " << k;
    }
    const std::string left = read_file(unfinished);
    ASSERT_GT(left.size(), 0u);
    EXPECT_TRUE(point.starts_with(left));
    const std::size_t flushed = (left.size() / buffer + 1) * buffer;
    EXPECT_EQ(left.size(), point.rfind('\n', flushed - 1) + 1);
}

// A signal during the search for the next table, after the last one, over a
// long tail, ends the run with its status as a signal during a point does:
// no closing lines and no pause. The program is held still once its read
// position is well into the tail and short of its end, and signalled then.
TEST(Protection, SignalDuringTheSearchAfterTheLastTableEndsTheRun) {
    TempDir dir;
    std::string scan = carbon_scan(1);
    const std::uint64_t tail_start = scan.size();
    const std::string tail_line = " Leave Link  202 at Thu Dec 17 10:12:41 2026, MaxMem=  26214400 cpu:  0.0\n";
    while (scan.size() < (std::size_t{64} << 20)) scan += tail_line;
    write_file(dir / scan_name, scan);
    write_file(dir / template_name, carbon_template);
    const fs::path scan_path = fs::canonical(dir / scan_name);
    constexpr std::uint64_t buffer = 256 << 10;

    RunOptions options;
    options.stages = {once(
        [&](int pid) {
            const std::optional<std::uint64_t> before = read_position(pid, scan_path);
            if (!before || *before < tail_start + 2 * buffer || !hold(pid)) return false;
            const std::optional<std::uint64_t> at = read_position(pid, scan_path);
            if (at && *at < scan.size()) return true;
            ::kill(pid, SIGCONT);
            return false;
        },
        [&](int pid) {
            ::kill(pid, SIGTERM);
            ::kill(pid, SIGCONT);
        })};
    // A busy machine may let the whole tail be read between two looks at
    // the position: such a run holds nothing to stop, and is run again.
    auto r = testsupport::run_program(dir.path(), mode0_answers(scan_name, template_name), options);
    for (int attempt = 1; attempt < 5 && r.stages_run == 0; ++attempt)
        r = testsupport::run_program(dir.path(), mode0_answers(scan_name, template_name), options);

    ASSERT_EQ(r.stages_run, 1);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 143);
    EXPECT_EQ(r.err, "parvolite: interrupted by signal 15; no file was being written\n");
    EXPECT_EQ(r.out, dialogue(0) + generating(1, 1));
    expect_point_files(dir.path(), "water_sp", 1, 1, [](int) { return carbon_point; });
}

// A stop signal while standard output is a pipe that nobody reads and no
// write waits yet: the " Generating " lines held for it, more than the pipe
// takes and fewer than fill the console's buffer, cannot all go out, and must
// not hold the run. It ends with 128 + the signal within a second or two,
// naming only what is true, also when standard error is the same pipe.
TEST(Protection, StopWhileNobodyReadsStandardOutputEndsTheRunWithinASecond) {
    struct Case {
        const char* what;
        int sig;
        bool errors_to_output;  // 2>&1
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, false},
        {"SIGINT, standard error the same pipe", SIGINT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_many_point_job(dir.path());
        HeldFifo console(dir / "console");
        RunOptions options;
        options.stdout_file = console.path();
        options.timeout = 10s;
        // Descriptor 3 keeps the test's own standard error pipe open, so
        // that the test sees the program's end.
        if (c.errors_to_output) options.wrapper = {"sh", "-c", "exec \"$@\" 3>&2 2>&1", "sh"};
        // About 130 kB of lines wait in the console's buffer by then.
        const fs::path trigger = dir / point_name(long_base, 800);
        std::chrono::steady_clock::time_point signalled;
        options.stages = {once([&](int) { return fs::exists(trigger); },
                               [&](int pid) {
                                   signalled = std::chrono::steady_clock::now();
                                   ::kill(pid, c.sig);
                               })};
        const auto r = testsupport::run_program(dir.path(), mode0_answers(scan_name, long_template), options);
        const auto took = std::chrono::steady_clock::now() - signalled;
        const std::string received = console.held();

        ASSERT_EQ(r.stages_run, 1);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 128 + c.sig);
        EXPECT_LT(took, 2s);
        const std::string stop = "parvolite: interrupted by signal " + std::to_string(c.sig);
        const std::string plain_end = "; no file was being written\n";
        int whole = 0;
        if (c.errors_to_output) {
            // The pipe is full: the message is dropped with the lines.
            EXPECT_EQ(r.err, "");
            whole = expect_stopped_with_whole_files(dir, long_base, many_points, stop + plain_end, stop, plain_end,
                                                    [](int) { return carbon_point; });
        } else {
            whole = expect_stopped_with_whole_files(dir, long_base, many_points, r.err, stop, plain_end,
                                                    [](int) { return carbon_point; });
        }
        EXPECT_GE(whole, 800);
        EXPECT_LT(whole, many_points);
        // What reached the pipe is a true beginning of standard output.
        EXPECT_GT(received.size(), dialogue(0).size());
        EXPECT_TRUE((dialogue(0) + generating(1, whole + 1, long_base)).starts_with(received));
    }
}

// A file size limit fails a point file's write part-way through a line, as a
// full disk does: diagnostic 38 for the file, a note that it is incomplete,
// and the file ends after its last whole line. The limit is set on the
// running program, at the prefix prompt or once a good many point files are
// written (the program held by a full standard output). A point file that
// refuses to be cut back (a sealed memory file, reached through a symbolic
// link) ends mid-line, and the note says so and why.
TEST(Protection, FileSizeLimitIsDiagnostic38AndTheFileEndsAfterItsLastWholeLine) {
    struct Case {
        const char* what;
        rlim_t limit;
        bool during_generation;
        bool cannot_be_cut;
    };
    // A point file is its 480-byte head (six 80-byte lines), one 41-byte
    // atom line and its tail.
    const Case cases[] = {
        {"inside the atom line, from the start", 500, false, false},
        {"at the end of the head, from the start", 480, false, false},
        {"inside the atom line, set during the generation", 500, true, false},
        {"inside the atom line, in a file that cannot be cut back", 500, false, true},
    };
    const std::size_t whole_lines = 480;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_many_point_job(dir.path());
        std::optional<HeldFifo> held;
        std::string out;
        RunOptions options;
        std::string input = mode0_answers(scan_name, long_template);
        std::optional<SealedFile> sealed;
        if (c.cannot_be_cut) sealed.emplace(dir / point_name(long_base, 1));
        if (c.during_generation) {
            held.emplace(dir / "console");
            options.stdout_file = held->path();
            options.stages = {once([&](int) { return held->full(); },
                                   [&](int pid) {
                                       set_limit(pid, RLIMIT_FSIZE, c.limit);
                                       out = held->drain(pid);
                                   })};
        } else {
            input.pop_back();  // the prefix is typed once the limit is set
            options.stages = {
                {std::string(prefix_prompt), [&](int pid) { set_limit(pid, RLIMIT_FSIZE, c.limit); }, "\n", nullptr}};
        }
        const auto r = testsupport::run_program(dir.path(), input, options);
        if (!c.during_generation) out = r.out;

        ASSERT_EQ(r.stages_run, 1);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 38);
        int failed = 1;
        while (failed < many_points && fs::exists(dir / point_name(long_base, failed + 1))) ++failed;
        if (c.during_generation) {
            EXPECT_GT(failed, 1);
        }
        const std::string name = absolute(dir) + point_name(long_base, failed);
        const std::string ending =
            c.cannot_be_cut
                ? "; it ends mid-line, as it could not be cut back to its last whole line: Operation not permitted"
                : "";
        EXPECT_EQ(r.err, diagnostic(38, "error during write", 20, name) + "parvolite: note: " + name +
                             " is incomplete" + ending + "\n");
        EXPECT_EQ(out, dialogue(0) + generating(1, failed, long_base));
        EXPECT_EQ(read_file(name), carbon_point.substr(0, c.cannot_be_cut ? c.limit : whole_lines));
        expect_point_files(dir.path(), long_base, failed - 1, failed, [](int) { return carbon_point; });
    }
}

// Memory running out anywhere from the opening of the scan output to the
// last point ends the run with status 1 and "out of memory", and removes and
// names the file being written; no run dies, and no partial file is left.
// The address space is limited at the prefix prompt, a little above what the
// program then uses.
TEST(Protection, AddressSpaceLimitSweepEndsNormallyOrOutOfMemoryWithWholeFiles) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
    // How many points each run that ran out of memory had begun.
    std::set<int> begun_when_out;
    bool ended_normally = false;
    std::vector<rlim_t> sweep_kib;
    for (rlim_t kib = 0; kib <= 1024; kib += 16) sweep_kib.push_back(kib);
    sweep_kib.push_back(65536);
    for (const rlim_t extra_kib : sweep_kib) {
        SCOPED_TRACE(std::to_string(extra_kib) + " KiB above the program's address space");
        TempDir dir;
        write_job(dir.path());
        RunOptions options;
        options.stages = {{std::string(prefix_prompt),
                           [&](int pid) {
                               std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
                               rlim_t pages = 0;
                               statm >> pages;
                               set_limit(pid, RLIMIT_AS, pages * ::sysconf(_SC_PAGESIZE) + extra_kib * 1024);
                           },
                           "\n", nullptr}};
        std::string input = mode0_answers(scan_name, template_name);
        input.pop_back();  // the prefix is typed once the limit is set
        const auto r = testsupport::run_program(dir.path(), input, options);
        ASSERT_EQ(r.stages_run, 1);
        ASSERT_EQ(r.signal, 0) << r.err;
        if (r.status == 0) {
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, dialogue(0) + generating(1, 3, "water_sp") + std::string(closing) +
                                 std::string(pause_banner) + kill_hint(r.pid));
            expect_point_files(dir.path(), "water_sp", 3, 3, water_point);
            ended_normally = true;
        } else {
            ASSERT_EQ(r.status, 1) << r.err;
            const int whole = expect_stopped_with_whole_files(dir, "water_sp", 3, r.err, "parvolite: out of memory",
                                                              "\n", water_point);
            // The point begun last is the one whose file is gone.
            EXPECT_TRUE(r.out == dialogue(0) + generating(1, whole, "water_sp") ||
                        r.out == dialogue(0) + generating(1, whole + 1, "water_sp"))
                << r.out;
            begun_when_out.insert(
                static_cast<int>((r.out.size() - dialogue(0).size()) / generating(1, 1, "water_sp").size()));
        }
    }
    // The sweep runs out of memory before the generation and at a point, and
    // has room enough at its end.
    EXPECT_TRUE(ended_normally);
    EXPECT_TRUE(begun_when_out.contains(0));
    EXPECT_TRUE(begun_when_out.contains(1));
}

// Memory that runs out from the very start of the program, the address space
// limited before it starts: every run that gets past the dynamic loader
// (whose own failure comes before any of the program's code) ends with status
// 1 and "out of memory", or normally once there is room enough; none dies.
TEST(Protection, AddressSpaceLimitFromTheStartEndsWithOutOfMemoryNotADeath) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
    if (std::system("command -v prlimit >/dev/null 2>&1") != 0) GTEST_SKIP() << "no prlimit";
    bool out_before_the_banner = false;
    bool ended_normally = false;
    for (rlim_t kib = 4096; kib <= 65536 && !ended_normally; kib += 64) {
        SCOPED_TRACE(std::to_string(kib) + " KiB of address space");
        TempDir dir;
        write_job(dir.path());
        RunOptions options;
        options.wrapper = {"prlimit", "--as=" + std::to_string(kib * 1024), "--"};
        const auto r = testsupport::run_program(dir.path(), mode0_answers(scan_name, template_name), options);
        // The loader's own failure (status 127 and its message), out of reach.
        if (r.status == 127 && !r.err.starts_with("parvolite")) continue;
        ASSERT_EQ(r.signal, 0) << r.err;
        if (r.status == 0) {
            ended_normally = true;
            EXPECT_EQ(r.err, "");
            expect_point_files(dir.path(), "water_sp", 3, 3, water_point);
            continue;
        }
        ASSERT_EQ(r.status, 1) << r.err;
        ASSERT_TRUE(r.err.starts_with("parvolite: out of memory")) << r.err;
        const std::string whole_out =
            dialogue(0) + generating(1, 3, "water_sp") + std::string(closing) + std::string(pause_banner);
        EXPECT_TRUE(whole_out.starts_with(r.out)) << r.out;
        if (r.out.empty()) {
            EXPECT_EQ(r.err, "parvolite: out of memory\n");
            out_before_the_banner = true;
        }
    }
    EXPECT_TRUE(out_before_the_banner);
    EXPECT_TRUE(ended_normally);
}

// A template of more lines than a run holds is refused before the mode is
// asked, as soon as the count passes the limit, with one line saying so.
TEST(Protection, TemplateOfMoreLinesThanARunHoldsIsRefusedBeforeTheMode) {
    TempDir dir;
    write_file(dir / scan_name, scan_output());
    const std::string head = "#p hf\n\ntitle\n\n0 1\nH 0 0 0\n\n";
    const std::string huge = head + std::string(10'000'001 - 7, '\n');  // ten million and one lines
    write_file(dir / template_name, huge);
    const auto r = testsupport::run_program(dir.path(), answers(scan_name, template_name, "3", "p"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "parvolite: the template " + absolute(dir) + std::string(template_name) +
                         " has more than 10000000 lines, more than parvolite holds; no file was written\n");
    EXPECT_EQ(r.out, std::string(banner) + std::string(scan_prompt) + " \n" + std::string(template_prompt));
    expect_point_files(dir.path(), "water_sp", 0, 0, water_point);
}

// A scan output cut at a table boundary while it is read, once point 5 is
// written, ends with a read failure after the tables still in it, each point
// file whole; one that grows is read to its new end.
TEST(Protection, ScanOutputCutWhileReadIsAReadFailureAndOneThatGrowsIsReadOn) {
    struct Case {
        const char* what;
        int tables;
        int tables_after;  // the tables the file holds after the change
    };
    const Case cases[] = {
        {"cut to half", 20000, 10000},
        {"grown", 4000, 4100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path scan = dir / scan_name;
        write_file(scan, carbon_scan(c.tables));
        write_file(dir / template_name, carbon_template);
        RunOptions options;
        const fs::path fifth = dir / point_name("water_sp", 5);
        options.stages = {once([&](int) { return fs::exists(fifth); },
                               [&](int) {
                                   if (c.tables_after < c.tables) {
                                       fs::resize_file(
                                           scan, carbon_scan_head().size() + carbon_table.size() * c.tables_after);
                                   } else {
                                       std::ofstream more(scan, std::ios::binary | std::ios::app);
                                       for (int k = c.tables; k < c.tables_after; ++k) more << carbon_table;
                                   }
                               })};
        const auto r = testsupport::run_program(dir.path(), mode0_answers(scan_name, template_name), options);

        ASSERT_EQ(r.stages_run, 1);
        const std::string out = dialogue(0) + generating(1, c.tables_after, "water_sp");
        if (c.tables_after < c.tables) {
            EXPECT_EQ(r.status, 39);
            EXPECT_EQ(r.err, diagnostic(39, "error during read", 10, absolute(dir) + std::string(scan_name)));
            EXPECT_TRUE(r.out == out) << r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0);
        } else {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(r.out == out + std::string(closing) + std::string(pause_banner) + kill_hint(r.pid));
        }
        expect_point_files(dir.path(), "water_sp", c.tables_after, c.tables_after, [](int) { return carbon_point; });
    }
}

// A scan output rewritten in place while it is read, and longer than before:
// the run, held by a full standard output, has part of the old output in its
// buffer; at its next read the bytes before the read position are no longer
// those it read, and the run stops with a read failure. Every point file
// left is one of the old output's (the new one has other atoms), whole, but
// for one that the failure cut off after its last whole line.
TEST(Protection, ScanOutputRewrittenWhileReadIsAReadFailure) {
    TempDir dir;
    write_many_point_job(dir.path());
    const std::string old_scan = carbon_scan(many_points);
    std::string new_scan = carbon_scan_head() + " Rewritten.\n";
    const std::string oxygen_table =
        zmatrix_table("      1          8           0        0.400000    0.500000   -0.600000\n");
    for (int k = 0; k < many_points + 1000; ++k) new_scan += oxygen_table;
    // Wherever the reader stands in the tables, the 64 bytes before it
    // differ in the new output.
    for (std::size_t at = carbon_scan_head().size(); at + 64 <= old_scan.size(); ++at)
        ASSERT_NE(old_scan.compare(at, 64, new_scan, at, 64), 0) << at;

    HeldFifo console(dir / "console");
    RunOptions options;
    options.stdout_file = console.path();
    std::string out;
    options.stages = {once([&](int) { return console.full(); },
                           [&](int pid) {
                               write_file(dir / scan_name, new_scan);
                               out = console.drain(pid);
                           })};
    const auto r = testsupport::run_program(dir.path(), mode0_answers(scan_name, long_template), options);

    ASSERT_EQ(r.stages_run, 1);
    EXPECT_EQ(r.status, 39);
    const std::string failure = diagnostic(39, "error during read", 10, absolute(dir) + std::string(scan_name));
    ASSERT_TRUE(r.err.starts_with(failure)) << r.err;
    int whole = 0;
    while (whole < many_points && fs::exists(dir / point_name(long_base, whole + 1))) ++whole;
    EXPECT_GT(whole, 1);
    EXPECT_LT(whole, many_points);
    const fs::path last = dir / point_name(long_base, whole);
    if (r.err != failure) {
        // The failure came inside the last point: the note names it, and it
        // ends after its last whole line.
        EXPECT_NE(r.err.find(absolute(dir) + point_name(long_base, whole)), std::string::npos) << r.err;
        const std::string cut = read_file(last);
        EXPECT_TRUE(cut.size() < carbon_point.size() && carbon_point.starts_with(cut) && cut.ends_with("\n"));
        --whole;
    }
    expect_point_files(dir.path(), long_base, whole, whole + 1, [](int) { return carbon_point; });
    EXPECT_TRUE(out == dialogue(0) + generating(1, r.err != failure ? whole + 1 : whole, long_base));
}

// Runs the program with one call on one file stalling until a signal comes
// (tests/support/stalled_calls.cpp): `call` on `file`, from `from` on for a
// read, once or every time. Its mark, `mark`, appears when a call stalls.
void stall_calls(RunOptions& options, std::string_view call, const fs::path& file, std::uint64_t from, bool once,
                 const fs::path& mark) {
    // AddressSanitizer wants its own library loaded first, and is told not to
    // mind the stand-in.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.env = {std::string("LD_PRELOAD=") + PARVOLITE_STALLED_CALLS,
                   "PARVOLITE_TEST_STALL_CALL=" + std::string(call),
                   "PARVOLITE_TEST_STALL_FILE=" + file.string(),
                   "PARVOLITE_TEST_STALL_FROM=" + std::to_string(from),
                   "PARVOLITE_TEST_STALL_MARK=" + mark.string(),
                   "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
    if (once) options.env.emplace_back("PARVOLITE_TEST_STALL_ONCE=1");
}

// A scan output of `tables` tables of `atoms` carbon atoms each: points of
// several write buffers.
struct BigPoints {
    int atoms = 0;
    std::string rows;
    std::string point;  // each point file, whole
    std::string scan;
    // Where table k's atom rows begin in the scan output.
    std::uint64_t rows_start(int k) const {
        const std::string table = zmatrix_table(rows);
        const std::uint64_t header = table.find(carbon_row);
        return scan.find(" NAtoms=") + natoms_line().size() + (k - 1) * table.size() + header;
    }
    std::string natoms_line() const { return " NAtoms=   " + std::to_string(atoms) + "\n"; }
};

BigPoints big_points(int atoms, int tables) {
    BigPoints big;
    big.atoms = atoms;
    std::string geometry_lines;
    for (int i = 0; i < atoms; ++i) {
        big.rows += carbon_row;
        geometry_lines += carbon_geometry_line;
    }
    big.point = head_plain + geometry_lines + tail;
    big.scan = std::string(scan_prologue) + big.natoms_line();
    for (int k = 0; k < tables; ++k) big.scan += zmatrix_table(big.rows);
    return big;
}

// A file a stop left in place: a true beginning of the point, cut back to
// the last line end before the end of the write buffers that went out.
void expect_cut_back_point(const std::string& left, const std::string& point) {
    constexpr std::size_t buffer = 256 << 10;
    ASSERT_GT(left.size(), 0u);
    EXPECT_TRUE(point.starts_with(left));
    const std::size_t flushed = (left.size() / buffer + 1) * buffer;
    EXPECT_EQ(left.size(), point.rfind('\n', flushed - 1) + 1);
}

// A stop while point 2's file is being written removes it only where its
// name is the run's own: a plain file. A symbolic link to a file in another
// folder, a second hard link, or a name that leads elsewhere now (the file
// moved away) may be the user's own file written through: the file is cut
// back to its last whole line and left, with every other name, and the stop
// line says why. The reading of the scan output stalls once, in the middle
// of point 2, for the signal to come there; the stall ends with the signal.
TEST(Protection, StopLeavesAPointFileWithOtherNamesCutBackAndSaysWhy) {
    enum class Kind { plain, symbolic_link, hard_link, moved };
    struct Case {
        const char* what;
        Kind kind;
        std::string why;  // after "was not removed: "; empty when removed
    };
    const Case cases[] = {
        {"a plain file is removed", Kind::plain, ""},
        {"a symbolic link to a file in another folder", Kind::symbolic_link, "it is a symbolic link to %k"},
        {"a second hard link in another folder", Kind::hard_link, "it has 2 names"},
        {"a file moved away from its name", Kind::moved, "its name no longer leads to it"},
    };
    const BigPoints big = big_points(30000, 3);
    const std::string before = "the user's own file, 43 bytes long, before\n";
    ASSERT_EQ(before.size(), 43u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir / "run");
        fs::create_directory(dir / "keep");
        const fs::path run = dir / "run";
        const fs::path keep = dir / "keep" / "keep.gjf";
        const fs::path point2 = run / point_name("water_sp", 2);
        write_file(run / scan_name, big.scan);
        write_file(run / template_name, carbon_template);
        if (c.kind == Kind::symbolic_link) {
            write_file(keep, before);
            fs::create_symlink("../keep/keep.gjf", point2);
        } else if (c.kind == Kind::hard_link) {
            write_file(keep, before);
            fs::create_hard_link(keep, point2);
        }
        RunOptions options;
        options.timeout = 10s;
        const fs::path mark = dir / "stalled";
        stall_calls(options, "read", run / scan_name, big.rows_start(2) + big.rows.size() / 2, true, mark);
        options.stages = {once([&](int) { return fs::exists(mark); },
                               [&](int pid) {
                                   if (c.kind == Kind::moved) fs::rename(point2, dir / "keep" / "moved.gjf");
                                   ::kill(pid, SIGINT);
                               })};
        const auto r = testsupport::run_program(run, mode0_answers(scan_name, template_name), options);

        ASSERT_EQ(r.stages_run, 1);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 130);
        const std::string folder = fs::canonical(run).string() + "/";
        const std::string stop = carbon_atoms_note(folder, big.atoms) +
                                 "parvolite: interrupted by signal 2; the incomplete file " + folder +
                                 point_name("water_sp", 2);
        std::string why = c.why;
        if (const std::size_t at = why.find("%k"); at != std::string::npos)
            why.replace(at, 2, fs::canonical(keep).string());
        EXPECT_EQ(r.err, stop + (why.empty() ? " was removed\n"
                                             : " was not removed: " + why + "; it ends after its last whole line\n"));
        EXPECT_EQ(r.out, dialogue(0) + generating(1, 2));
        expect_point_files(run, "water_sp", 1, 2, [&](int) { return big.point; });
        switch (c.kind) {
            case Kind::plain:
                EXPECT_FALSE(fs::exists(point2));
                EXPECT_TRUE(entries(dir / "keep").empty());
                break;
            case Kind::symbolic_link:
                EXPECT_TRUE(fs::is_symlink(point2));
                EXPECT_EQ(fs::read_symlink(point2), "../keep/keep.gjf");
                expect_cut_back_point(read_file(keep), big.point);
                break;
            case Kind::hard_link:
                EXPECT_EQ(fs::hard_link_count(keep), 2u);
                EXPECT_TRUE(fs::equivalent(point2, keep));
                expect_cut_back_point(read_file(keep), big.point);
                break;
            case Kind::moved:
                EXPECT_FALSE(fs::exists(point2));
                expect_cut_back_point(read_file(dir / "keep" / "moved.gjf"), big.point);
                break;
        }
    }
}

// On a file system whose calls stall and give way to a signal with EINTR
// (network and user-space file systems), SIGTERM, SIGINT and SIGHUP end the
// run at once with 128 + the signal, as while a write waits: in a stalled
// read of the scan output inside a point (whose file is removed) or in the
// search after the last table, in a stalled positioned re-read of its last
// bytes, in a stalled emptying of an existing point file and in a stalled
// lock of the first one (which the run made, and removes again). Without
// that, every call would stall again, and only SIGKILL would end the run.
TEST(Protection, SignalsEndARunWhoseCallsStallWithEINTR) {
    enum class Where { inside_point_2, after_the_last_table, emptying_point_2, locking_point_1 };
    struct Case {
        const char* what;
        std::string_view call;
        Where where;
        int sig;
    };
    const Case cases[] = {
        {"SIGTERM, a stalled read inside a point", "read", Where::inside_point_2, SIGTERM},
        {"SIGINT, a stalled read inside a point", "read", Where::inside_point_2, SIGINT},
        {"SIGHUP, a stalled read inside a point", "read", Where::inside_point_2, SIGHUP},
        {"SIGTERM, a stalled read in the search after the last table", "read", Where::after_the_last_table, SIGTERM},
        {"SIGINT, a stalled re-read of the last bytes inside a point", "pread", Where::inside_point_2, SIGINT},
        {"SIGHUP, a stalled emptying of an existing point file", "ftruncate", Where::emptying_point_2, SIGHUP},
        {"SIGTERM, a stalled lock of the first point file", "flock", Where::locking_point_1, SIGTERM},
    };
    const BigPoints big = big_points(30000, 2);
    const std::string long_tail(std::size_t{4} << 20, '\n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path scan = dir / scan_name;
        write_file(scan, big.scan + (c.where == Where::after_the_last_table ? long_tail : ""));
        write_file(dir / template_name, carbon_template);
        const fs::path point1 = dir / point_name("water_sp", 1);
        const fs::path point2 = dir / point_name("water_sp", 2);
        if (c.where == Where::emptying_point_2) write_file(point2, "an older point file\n");
        RunOptions options;
        options.timeout = 10s;
        const fs::path mark = dir / "stalled";
        const fs::path stalled_file = c.where == Where::emptying_point_2  ? point2
                                      : c.where == Where::locking_point_1 ? point1
                                                                          : scan;
        const std::uint64_t from = c.where == Where::after_the_last_table ? big.scan.size() + (1 << 20)
                                                                          : big.rows_start(2) + big.rows.size() / 2;
        stall_calls(options, c.call, stalled_file, from, false, mark);
        options.stages = {once([&](int) { return fs::exists(mark); }, [&](int pid) { ::kill(pid, c.sig); })};
        const auto r = testsupport::run_program(dir.path(), mode0_answers(scan_name, template_name), options);

        ASSERT_EQ(r.stages_run, 1) << r.status << r.err;
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 128 + c.sig);
        // The atoms note comes once point 1 is written.
        const std::string stop =
            (c.where == Where::locking_point_1 ? "" : carbon_atoms_note(absolute(dir), big.atoms)) +
            "parvolite: interrupted by signal " + std::to_string(c.sig) + "; ";
        const int whole = c.where == Where::locking_point_1 ? 0 : c.where == Where::after_the_last_table ? 2 : 1;
        const bool in_point = c.where == Where::inside_point_2 || c.where == Where::emptying_point_2;
        EXPECT_EQ(r.err, stop + (in_point ? "the incomplete file " + absolute(dir) + point_name("water_sp", 2) +
                                                " was removed\n"
                                          : "no file was being written\n"));
        EXPECT_EQ(r.out, dialogue(0) + (c.where == Where::locking_point_1 ? "" : generating(1, in_point ? 2 : whole)));
        expect_point_files(dir.path(), "water_sp", whole, whole, [&](int) { return big.point; });
        // Nothing else is left: no file the lock made, no older point file.
        std::set<std::string> left = {std::string(scan_name), std::string(template_name), "stalled"};
        for (int k = 1; k <= whole; ++k) left.insert(point_name("water_sp", k));
        EXPECT_EQ(entries(dir.path()), left);
    }
}

// A folder name of every kind of byte that could drive a terminal: ESC and
// BEL (a title and a cleared screen), DEL, a C1 control, an invalid byte and
// the right-to-left override U+202E.
const std::string hostile_folder =
    "h\x1b]0;T\x07\x1b[2J\x7f\xc2\x9b\xff\xe2\x80\xae"
    "x";

// One run whose standard error quotes a name in the hostile folder (or typed
// text): a note, a line that ends the run in the program's own name, or a
// numbered diagnostic. The job is the water job in that folder, typed from
// the folder above it, unless `setup` makes it otherwise.
struct HostileCase {
    const char* what;
    // "%h": the hostile folder's full name and a separator, as the program
    // shows it; "%d": that name alone; "%r": the folder as typed, from the
    // folder above it, and a separator.
    std::string err;
    int status = 0;
    int points = 0;                     // the point files `base`0001.gjf on that exist after the run
    std::string tmpl = "water_sp.gjf";  // the template as typed, within the hostile folder
    std::string mode = "0";
    std::string prefix = "p";
    std::string base = "water_sp";
    // The job's files in the folder `h`, in place of (or after) the water job.
    std::function<void(const fs::path& h)> setup = nullptr;
    // Anything the run needs besides: a stand-in, stages, a user whom
    // permissions bind (false: the case cannot be run here). `input` is
    // standard input, which it may shorten for a stage to finish.
    std::function<bool(RunOptions& options, const fs::path& h, std::string& input)> prepare = nullptr;
    bool lock_first_point = false;  // the test holds the first point file locked during the run
    std::string out_has = "";       // text standard output must hold
};

// Sends `sig` once a call of the program stalls on `file` (see stall_calls).
std::function<bool(RunOptions&, const fs::path&, std::string&)> signal_in_stalled(std::string call, std::string file,
                                                                                  int sig) {
    return [=](RunOptions& options, const fs::path& h, std::string&) {
        stall_calls(options, call, h / file, 0, false, h / ".." / "stalled");
        const fs::path mark = h / ".." / "stalled";
        options.stages = {once([=](int) { return fs::exists(mark); }, [=](int pid) { ::kill(pid, sig); })};
        return true;
    };
}

// Every flock(2) of the program fails with `error`.
std::function<bool(RunOptions&, const fs::path&, std::string&)> failing_locks(int error) {
    return [=](RunOptions& options, const fs::path&, std::string&) {
        const char* asan = std::getenv("ASAN_OPTIONS");
        options.env = {std::string("LD_PRELOAD=") + PARVOLITE_FLOCK_FAILURE,
                       "PARVOLITE_TEST_FLOCK_ERRNO=" + std::to_string(error),
                       "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
        return true;
    };
}

// Every line of standard error that quotes a name, in every note, every
// refusal and stop line and the diagnostics 9, 24, 29, 30, 43 and 59, shows
// the name's control bytes, C1 and bidirectional controls and invalid UTF-8
// as \xHH (typed NULs too), whichever line it is; the words, the numbers and
// the statuses are those of a plain name. A new note or stop line that quotes
// a name is one row more here.
TEST(Protection, EveryLineOnStandardErrorShowsAHostileNameEscaped) {
    const std::string lines_before = std::to_string(std::count(scan_prologue.begin(), scan_prologue.end(), '\n'));
    const auto scan_of = [](std::string_view between, std::string_view tables) {
        return std::string(scan_prologue) + std::string(between) + std::string(tables);
    };
    const std::string natoms = " NAtoms=    3 NActive=    3\n";
    const std::string table1 = zmatrix_table(rows1);
    const std::string zmatrix = "#p hf/3-21g\n\nwater\n\n0 1\nO\nH 1 r1\nH 1 r1 2 a1\n\nr1=0.96\na1=104.5\n\n";
    const std::string nuls3(3, '\0');
    const std::string nuls5(5, '\0');
    // A folder whose template path, typed with two NULs after it, is 197
    // characters long: one too many for point 1's name.
    const std::string long_folder(197 - hostile_folder.size() - 1 - 1 - 5 - 2, 'd');
    const std::string unlocked = "; a second run writing the same files at the same time would not be stopped\n";
    // The run is in the folder above the hostile one: every run that writes
    // a point file ends with this note.
    const std::string folder_note =
        "parvolite: note: the generated files are in the folder %d, not in the current folder\n";
    // A template of one hydrogen atom, on line `line`, over the water scan.
    const auto one_hydrogen = [](int line) {
        return "parvolite: note: the geometry of the template %hwater_sp.gjf has 1, H; the first table of the scan "
               "output %hwater_scan.out has 3, O H H: they differ from line " +
               std::to_string(line) +
               " (\"H 0 0 0\") on; a basis or ECP section after the geometry was written for the template's atoms\n";
    };
    const std::string water_rows = "O 0 0 0\nH 0 0 0.96\nH 0.9 0 -0.25\n";
    // The water scan with lines that end an optimisation after tables 1 to 3
    // (nothing where `after` holds an empty text).
    const auto scan_with_ends = [&](const std::array<std::string_view, 3>& after) {
        std::string scan(scan_prologue);
        const std::string_view rows[3] = {rows1, rows2, rows3};
        for (int k = 0; k < 3; ++k)
            scan += zmatrix_table(rows[k]) + std::string(scan_interlude) + std::string(after[k]);
        return scan + std::string(scan_epilogue);
    };
    const HostileCase cases[] = {
        // Notes, in the order they come.
        {.what = "lines longer than 79 characters",
         .err = "parvolite: note: line 18 of the template %hwater_sp.gjf is longer than 79 characters; only the "
                "first 79 reach the generated files\n" +
                folder_note,
         .points = 3,
         .setup =
             [](const fs::path& h) {
                 write_file(h / template_name, std::string(template_text) + std::string(90, 'x') + "\n");
             }},
        {.what = "a template name without an extension",
         .err = "parvolite: note: the template name %hwater_sp does not end in a dot and three characters such as "
                "\".gjf\"; its last four characters are replaced all the same, so the first point file is "
                "%hwate0001.gjf\n" +
                folder_note,
         .points = 3,
         .tmpl = "water_sp",
         .base = "wate",
         .setup = [](const fs::path& h) { write_file(h / "water_sp", template_text); }},
        {.what = "a template name padded with NULs, which count in the point files' names",
         .err = "parvolite: note: the template name %hwater_sp.gjf\\x00\\x00\\x00 does not end in a dot and three "
                "characters such as \".gjf\"; its last four characters are replaced all the same, so the first "
                "point file is %hwater_sp.gj0001.gjf\n" +
                folder_note,
         .points = 3,
         .tmpl = "water_sp.gjf" + nuls3,
         .base = "water_sp.gj"},
        {.what = "a geometry row that carries more than an element and coordinates",
         .err = "parvolite: note: line 6 of the template %hwater_sp.gjf (\"O -1 0.0 0.0 0.0 \\x1B[2J\") carries more "
                "than an element and three coordinates; the generated files hold only those, so freeze codes, ONIOM "
                "layers, atom types, fragments and isotopes are lost\n" +
                folder_note,
         .points = 3,
         .setup =
             [](const fs::path& h) {
                 write_file(h / template_name,
                            "#p hf\n\nwater\n\n0 1\nO -1 0.0 0.0 0.0 \x1b[2J\nH 0 0 0.96\nH 0.9 0 -0.25\n\n");
             }},
        {.what = "a route that optimises again",
         .err =
             "parvolite: note: line 1 of the template %hwater_sp.gjf (\"#p hf opt \\x1B[2J\") asks for \"opt\": every "
             "generated file would start a new optimisation or scan, not a single point (a scan job's input "
             "reused as the template is the usual cause)\n" +
             folder_note,
         .points = 3,
         .setup =
             [&](const fs::path& h) {
                 write_file(h / template_name, "#p hf opt \x1b[2J\n\nwater\n\n0 1\n" + water_rows + "\n");
             }},
        {.what = "a geometry that no blank line closes",
         .err = "parvolite: note: the template %hwater_sp.gjf has no blank line after its geometry; the generated "
                "files end right after the last atom, and Gaussian needs that blank line\n" +
                one_hydrogen(6) + folder_note,
         .points = 3,
         .setup = [](const fs::path& h) { write_file(h / template_name, "#p hf\n\nt\n\n0 1\nH 0 0 0\n"); }},
        {.what = "a checkpoint line of the template's own",
         .err = "parvolite: note: the template %hwater_sp.gjf has a checkpoint line of its own (line 1); with "
                "this mode the generated files hold two, the generated one first\n" +
                folder_note,
         .points = 3,
         .mode = "2",
         .setup =
             [](const fs::path& h) { write_file(h / template_name, "%chk=x.chk\n" + std::string(template_text)); }},
        {.what = "Z-matrix variables copied after the geometry",
         .err = "parvolite: note: the template %hwater_sp.gjf has a Z-matrix geometry; its lines 10-11, the "
                "variables, are copied after the new Cartesian geometry, which uses none of them: Gaussian takes "
                "them for the next input section the route asks for, if any\n" +
                folder_note,
         .points = 3,
         .mode = "2",
         .setup = [&](const fs::path& h) { write_file(h / template_name, zmatrix); }},
        {.what = "a head line marked without being a route line",
         .err = "parvolite: note: line 3 of the template %hwater_sp.gjf holds \"#\" without beginning with it, and "
                "gets \" out=wfn\" as the route lines do\n" +
                one_hydrogen(6) + folder_note,
         .points = 3,
         .mode = "1",
         .setup = [](const fs::path& h) { write_file(h / template_name, "#p hf\n\nt #1\n\n0 1\nH 0 0 0\n\n"); }},
        {.what = "a route asking for an output file of its own",
         .err = "parvolite: note: line 1 of the template %hwater_sp.gjf (\"#p hf Output=WFN \\x1B[2J\") asks for an "
                "output file of its own (\"Output=\"); the generated files hold that request and its name section as "
                "well as this run's, and Gaussian then writes every point's file to the template's name or takes the "
                "wrong section for it\n" +
                folder_note,
         .points = 3,
         .mode = "1",
         .setup =
             [&](const fs::path& h) {
                 write_file(h / template_name,
                            "#p hf Output=WFN \x1b[2J\n\nwater\n\n0 1\n" + water_rows + "\nown.wfn\n\n");
             }},
        {.what = "a further job step",
         .err = "parvolite: note: line 11 of the template %hwater_sp.gjf (\"--Link1-- \\x1B[2J\") starts a further job "
                "step; \" out=wfn\" reaches only the first step's route lines and the .wfn name goes after the last "
                "step, so the first step has no name where Gaussian reads it\n" +
                folder_note,
         .points = 3,
         .mode = "3",
         .setup =
             [](const fs::path& h) {
                 std::string text(template_text);
                 text.replace(text.find("--Link1--"), 9, "--Link1-- \x1b[2J");
                 write_file(h / template_name, text);
             }},
        {.what = "a prefix beginning with ~ (typed text)",
         .err = link_note("%hwater_sp.gjf") +
                "parvolite: note: the prefix ~/\\x1B[31mw\\xE2\\x80\\xAE is written into the generated files as "
                "typed, and Gaussian does not expand the \"~\" at its start in the .wfn name\n" +
                folder_note,
         .points = 3,
         .mode = "1",
         .prefix = "~/\x1b[31mw\xe2\x80\xae"},
        {.what = "a last section without a blank line after it: an empty line before the .wfn name",
         .err = "parvolite: note: the last line of the template %hwater_sp.gjf, line 10 (\"LANL2DZ \\x1B[2J\"), is not "
                "blank; the generated files have an empty line after it, so that Gaussian does not read the .wfn name "
                "as part of that section\n" +
                folder_note,
         .points = 3,
         .mode = "1",
         .setup =
             [&](const fs::path& h) {
                 write_file(h / template_name, "#p hf\n\nwater\n\n0 1\n" + water_rows + "\nLANL2DZ \x1b[2J\n");
             }},
        {.what = "a geometry ending the template: an empty line before the .wfn name",
         .err = "parvolite: note: the template %hwater_sp.gjf has no blank line after its geometry (its last line is "
                "line 8 (\"H\\x1B[2J 0.9 0 -0.25\")); the generated files have an empty line after the last atom, so "
                "that Gaussian does not read the .wfn name as part of the geometry\n" +
                folder_note,
         .points = 3,
         .mode = "3",
         .setup =
             [](const fs::path& h) {
                 write_file(h / template_name, "#p hf\n\nwater\n\n0 1\nO 0 0 0\nH 0 0 0.96\nH\x1b[2J 0.9 0 -0.25");
             }},
        {.what = "a charge and multiplicity that differ from the scan's",
         .err = "parvolite: note: the charge and multiplicity of the template %hwater_sp.gjf, 0 2 on line 5 (\"0 2 "
                "\\x1B[2J\"), differ from those of the scan output %hwater_scan.out, 0 1 on line 24 (\" Charge =  0 "
                "Multiplicity = 1 \\x1B]0;T\\x07\")\n" +
                folder_note,
         .points = 3,
         .setup =
             [&](const fs::path& h) {
                 std::string scan = scan_output();
                 const std::string charge = " Charge =  0 Multiplicity = 1\n";
                 scan.replace(scan.find(charge), charge.size(), " Charge =  0 Multiplicity = 1 \x1b]0;T\x07\n");
                 write_file(h / scan_name, scan);
                 write_file(h / template_name, "#p uhf\n\nwater\n\n0 2 \x1b[2J\n" + water_rows + "\n");
             }},
        {.what = "a template's atoms that are not the scan's",
         .err = "parvolite: note: the geometry of the template %hwater_sp.gjf has 3, O C H; the first table of the "
                "scan output %hwater_scan.out has 3, O H H: they differ from line 7 (\"C\\x1B[2J 0 0 0.96\") on; a "
                "basis or ECP section after the geometry was written for the template's atoms\n" +
                folder_note,
         .points = 3,
         .setup =
             [](const fs::path& h) {
                 write_file(h / template_name, "#p hf\n\nwater\n\n0 1\nO 0 0 0\nC\x1b[2J 0 0 0.96\nH 0.9 0 -0.25\n\n");
             }},
        {.what = "a template path too long for point 1's name, padded with NULs",
         .err = "parvolite: note: the template name %h" + long_folder +
                "/t.gjf\\x00\\x00 does not end in a dot and three characters such as \".gjf\"; its last four "
                "characters are replaced all the same, so the first point file is %h" +
                long_folder +
                "/t.g0001.gjf\n"
                "parvolite: note: the name of point file 1 would be longer than 200 characters: the template path "
                "may be 196 characters long at most, and the one typed for %h" +
                long_folder +
                "/t.gjf\\x00\\x00 is 197\n"
                "parvolite: severe (66): output statement overflows record, unit 0, file Internal Formatted Write\n",
         .status = 66,
         .tmpl = long_folder + "/t.gjf" + std::string(2, '\0'),
         .base = long_folder + "/t.g",
         .setup =
             [&](const fs::path& h) {
                 fs::create_directory(h / long_folder);
                 write_file(h / long_folder / "t.gjf", template_text);
             }},
        {.what = "a 0x1A line before the tables",
         .err = "parvolite: note: the reading of the scan output %hwater_scan.out stopped at line " +
                std::to_string(std::stoi(lines_before) + 2) +
                ", which holds only the end-of-file mark 0x1A; the 1 \"Z-Matrix orientation:\" line after it was "
                "not read\n",
         .setup = [&](const fs::path& h) { write_file(h / scan_name, scan_of(natoms + "\x1A\n", table1)); }},
        {.what = "a last row without a line feed",
         .err = "parvolite: note: the scan output %hwater_scan.out ends inside a table without a final line feed; "
                "the last point, in %hwater_sp0001.gjf, may be cut\n" +
                folder_note,
         .points = 1,
         .setup =
             [&](const fs::path& h) {
                 write_file(h / scan_name, scan_of(natoms, table1.substr(0, table1.find(rows1) + rows1.size() - 1)));
             }},
        {.what = "no table",
         .err = "parvolite: note: the scan output %hwater_scan.out holds no \"Z-Matrix orientation:\" table, so no "
                "file was written; it holds 0 \"Input orientation:\" and 0 \"Standard orientation:\" tables instead "
                "(see NOTES in parvolite(1))\n",
         .setup = [&](const fs::path& h) { write_file(h / scan_name, scan_of(natoms, "")); }},
        {.what = "no table, and tables to rename",
         .err = "parvolite: note: the scan output %hwater_scan.out holds no \"Z-Matrix orientation:\" table, so no "
                "file was written; it holds 1 \"Input orientation:\" and 0 \"Standard orientation:\" tables instead "
                "(see \"Cartesian scans\" under NOTES in parvolite(1))\n",
         .setup =
             [&](const fs::path& h) {
                 std::string input = table1;
                 input.replace(input.find("Z-Matrix"), 8, "   Input");
                 write_file(h / scan_name, scan_of(natoms, input));
             }},
        {.what = "point files that Gaussian called converged",
         .err = "parvolite: note: Gaussian called the geometries of 2 of the 3 point files converged (\"Optimization "
                "completed\" follows their tables): %rwater_sp0002.gjf, %rwater_sp0003.gjf\n" +
                folder_note,
         .points = 3,
         .setup =
             [&](const fs::path& h) {
                 write_file(h / scan_name, scan_with_ends({"", " Optimization completed.\n",
                                                           " Optimization completed on the basis of negligible "
                                                           "forces.\n"}));
             }},
        {.what = "point files whose optimisations Gaussian stopped",
         .err = "parvolite: note: Gaussian stopped the optimisations of 1 of the 3 point files before they converged "
                "(\"Optimization stopped.\" follows their tables): %rwater_sp0001.gjf\n" +
                folder_note,
         .points = 3,
         .setup =
             [&](const fs::path& h) {
                 write_file(h / scan_name, scan_with_ends({" Optimization stopped.\n", "", ""}));
             }},
        {.what = "files of an earlier, longer run",
         .err = "parvolite: note: %hwater_sp0004.gjf to %hwater_sp0005.gjf were not written by this run and stay "
                "beside its files\n" +
                folder_note,
         .points = 5,  // 4 and 5 are the earlier run's
         .setup =
             [](const fs::path& h) {
                 write_file(h / "water_sp0004.gjf", "old\n");
                 write_file(h / "water_sp0005.gjf", "old\n");
             }},
        {.what = "point files in another folder than the current one",
         .err = folder_note,
         .points = 3,
         .setup =
             [&](const fs::path& h) { write_file(h / template_name, "#p hf\n\nwater\n\n0 1\n" + water_rows + "\n"); }},
        {.what = "no atom count (diagnostic 24)",
         .err = "parvolite: note: the scan output %hwater_scan.out holds no line with \"NAtoms=\", where the atom "
                "count is read from\n"
                "parvolite: note: the scan output %hwater_scan.out holds these tables: 1 \"Z-Matrix orientation:\", "
                "0 \"Input orientation:\" and 0 \"Standard orientation:\"\n"
                "parvolite: severe (24): end-of-file during read, unit 10, file %hwater_scan.out\n",
         .status = 24,
         .setup = [&](const fs::path& h) { write_file(h / scan_name, scan_of("", table1)); }},
        {.what = "an atom count of 0",
         .err = "parvolite: note: the atom count, the second value of line " +
                std::to_string(std::stoi(lines_before) + 1) +
                " of %hwater_scan.out (the first that holds \"NAtoms=\"), is 0, so the generated files hold no "
                "geometry:  NAtoms=    0\n" +
                folder_note,
         .points = 1,
         .setup = [&](const fs::path& h) { write_file(h / scan_name, scan_of(" NAtoms=    0\n", table1)); }},
        {.what = "an atom count that is no number (diagnostic 59)",
         .err = "parvolite: note: the atom count is the second value of line " +
                std::to_string(std::stoi(lines_before) + 1) +
                " of %hwater_scan.out, the first that holds \"NAtoms=\":  NAtoms= \\x1B[5mthree\n"
                "parvolite: note: the scan output %hwater_scan.out holds these tables: 1 \"Z-Matrix orientation:\", "
                "0 \"Input orientation:\" and 0 \"Standard orientation:\"\n"
                "parvolite: severe (59): list-directed I/O syntax error, unit 10, file %hwater_scan.out\n",
         .status = 59,
         .setup = [&](const fs::path& h) { write_file(h / scan_name, scan_of(" NAtoms= \x1b[5mthree\n", table1)); }},
        {.what = "a table short of rows (diagnostic 59), its point file incomplete",
         .err = "parvolite: severe (59): list-directed I/O syntax error, unit 10, file %hwater_scan.out\n"
                "parvolite: note: %hwater_sp0001.gjf is incomplete\n",
         .status = 59,
         .points = 1,
         .setup =
             [&](const fs::path& h) {
                 write_file(h / scan_name, scan_of(natoms, zmatrix_table(rows1.substr(0, rows1.rfind("      3")))));
             }},
        {.what = "a mode answer that is no number (diagnostic 59)",
         .err =
             "parvolite: note: the mode answer \"\\x1B[2Jwfn\\xE2\\x80\\xAE\" is not a number; the mode is a number: "
             "1 .wfn, 2 .chk, 3 both, any other number adds nothing\n"
             "parvolite: severe (59): list-directed I/O syntax error, unit -4, file stdin\n",
         .status = 59,
         .mode = "\x1b[2Jwfn\xe2\x80\xae"},
        {.what = "a full disk (diagnostic 38), the point file incomplete",
         .err = "parvolite: severe (38): error during write, unit 20, file %hwater_sp0002.gjf\n"
                "parvolite: note: %hwater_sp0002.gjf is incomplete\n",
         .status = 38,
         .points = 2,
         .setup = [](const fs::path& h) { fs::create_symlink("/dev/full", h / "water_sp0002.gjf"); }},
        {.what = "point files that cannot be locked on this file system",
         .err = "parvolite: note: %hwater_sp0001.gjf could not be locked (" + std::generic_category().message(ENOLCK) +
                ")" + unlocked + folder_note,
         .points = 3,
         .prepare = failing_locks(ENOLCK)},
        // Lines that end the run in the program's own name.
        {.what = "a point file that is the scan output",
         .err = "parvolite: %hwater_sp0002.gjf is the same file as the scan output %hwater_scan.out; it was left "
                "untouched\n",
         .status = 1,
         .points = 2,
         .setup = [](const fs::path& h) { fs::create_symlink(scan_name, h / "water_sp0002.gjf"); }},
        {.what = "a template without a geometry section",
         .err = "parvolite: the template %hwater_sp.gjf has no geometry section after its title (it needs a blank "
                "line after the route section and another after the title)\n",
         .status = 1,
         .setup = [](const fs::path& h) { write_file(h / template_name, "#p hf\n\ntitle\n"); }},
        {.what = "a template of too many lines",
         .err = "parvolite: the template %hwater_sp.gjf has more than 10000000 lines, more than parvolite holds; no "
                "file was written\n",
         .status = 1,
         .setup =
             [](const fs::path& h) {
                 write_file(h / template_name, "#p hf\n\nt\n\n0 1\nH 0 0 0\n\n" + std::string(10'000'001 - 7, '\n'));
             }},
        {.what = "a first point file locked by another program",
         .err = "parvolite: %hwater_sp0001.gjf is in use by another process; no file was written\n",
         .status = 1,
         .points = 1,
         .lock_first_point = true},
        {.what = "a first point file whose lock fails",
         .err = "parvolite: %hwater_sp0001.gjf could not be locked: " + std::generic_category().message(EIO) +
                "; no file was written\n",
         .status = 1,
         .prepare = failing_locks(EIO)},
        {.what = "a stop while an existing point file is emptied: removed",
         .err = "parvolite: interrupted by signal 2; the incomplete file %hwater_sp0002.gjf was removed\n",
         .status = 130,
         .points = 1,
         .setup = [](const fs::path& h) { write_file(h / "water_sp0002.gjf", "an older point file\n"); },
         .prepare = signal_in_stalled("ftruncate", "water_sp0002.gjf", SIGINT)},
        {.what = "a stop while a point file that is a symbolic link is emptied: left",
         .err = "parvolite: interrupted by signal 15; the incomplete file %hwater_sp0002.gjf was not removed: it is "
                "a symbolic link to %hkeep.gjf; it ends after its last whole line\n",
         .status = 143,
         .points = 2,
         .setup =
             [](const fs::path& h) {
                 write_file(h / "keep.gjf", "the user's own file\n");
                 fs::create_symlink("keep.gjf", h / "water_sp0002.gjf");
             },
         .prepare = signal_in_stalled("ftruncate", "water_sp0002.gjf", SIGTERM)},
        // The numbered diagnostics.
        {.what = "an unreadable scan output (diagnostic 9)",
         .err = link_note("%hwater_sp.gjf") +
                "parvolite: severe (9): permission to access file denied, unit 10, file %hwater_scan.out\n",
         .status = 9,
         .mode = "3",
         .prepare =
             [](RunOptions& options, const fs::path& h, std::string&) {
                 const auto wrapper = unprivileged();
                 if (!wrapper) return false;
                 options.wrapper = *wrapper;
                 fs::permissions(h / "..", fs::perms::all);
                 fs::permissions(h, fs::perms::all);
                 fs::permissions(h / scan_name, fs::perms::none);
                 return true;
             }},
        {.what = "a scan output removed at the mode prompt (diagnostic 29)",
         .err = "parvolite: severe (29): file not found, unit 10, file %hwater_scan.out\n",
         .status = 29,
         .prepare =
             [](RunOptions& options, const fs::path& h, std::string& input) {
                 input = input.substr(0, input.find('\n', input.find('\n') + 1) + 1);
                 options.stages = {
                     {std::string(mode_prompt), [=](int) { fs::remove(h / scan_name); }, "0\np\n", nullptr}};
                 return true;
             }},
        {.what = "a scan output that is a FIFO (diagnostic 30)",
         .err = "parvolite: severe (30): open failure, unit 10, file %hwater_scan.out\n",
         .status = 30,
         .setup =
             [](const fs::path& h) {
                 fs::remove(h / scan_name);
                 ASSERT_EQ(::mkfifo((h / scan_name).c_str(), 0644), 0);
             }},
        {.what = "a folder in place of the first point file (diagnostic 30)",
         .err = "parvolite: severe (30): open failure, unit 20, file %hwater_sp0001.gjf\n",
         .status = 30,
         .points = 1,
         .setup = [](const fs::path& h) { fs::create_directory(h / "water_sp0001.gjf"); }},
        {.what = "five NULs after the template name: a NUL inside the point file's name (diagnostic 43)",
         .err = "parvolite: note: the template name %hwater_sp.gjf\\x00\\x00\\x00\\x00\\x00 does not end in a dot "
                "and three characters such as \".gjf\"; its last four characters are replaced all the same, so the "
                "first point file is %hwater_sp.gjf\\x000001.gjf\n"
                "parvolite: severe (43): file name specification error, unit 20, file %hwater_sp.gjf\\x000001.gjf\n",
         .status = 43,
         .tmpl = "water_sp.gjf" + nuls5},
        {.what = "a NUL inside a typed name: no file, asked again",
         .err = folder_note,
         .points = 3,
         .tmpl = "water_sp" + std::string(1, '\0') + "x.gjf\n" + hostile_folder + "/water_sp.gjf",
         .setup = [](const fs::path& h) { write_file(h / "water_sp", template_text); },
         .out_has = " Cannot find the file, input again\n"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path h = dir / hostile_folder;
        fs::create_directory(h);
        write_job(h);
        if (c.setup) c.setup(h);
        std::string input =
            answers(hostile_folder + "/" + std::string(scan_name), hostile_folder + "/" + c.tmpl, c.mode, c.prefix);
        RunOptions options;
        options.timeout = 10s;
        if (c.prepare && !c.prepare(options, h, input)) {
            std::cout << "[  SKIPPED ] " << c.what << ": no user whom permissions bind\n";
            continue;
        }
        int lock_fd = -1;
        if (c.lock_first_point) {
            write_file(h / "water_sp0001.gjf", "");
            lock_fd = ::open((h / "water_sp0001.gjf").c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(lock_fd, LOCK_EX), 0);
        }
        const auto r = testsupport::run_program(dir.path(), input, options);
        if (lock_fd >= 0) ::close(lock_fd);

        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, c.status);
        std::string err = c.err;
        const std::pair<std::string_view, std::string> names[] = {
            {"%h", textrec::shown_text(fs::canonical(h).string() + "/")},
            {"%d", textrec::shown_text(fs::canonical(h).string())},
            {"%r", textrec::shown_text(hostile_folder + "/")}};
        for (const auto& [key, shown] : names)
            for (std::size_t at; (at = err.find(key)) != std::string::npos;) err.replace(at, 2, shown);
        EXPECT_EQ(r.err, err);
        // No line holds a byte that escaping would change.
        for (std::size_t from = 0, to; (to = r.err.find('\n', from)) != std::string::npos; from = to + 1) {
            const std::string line = r.err.substr(from, to - from);
            EXPECT_EQ(textrec::shown_text(line), line);
        }
        if (!c.out_has.empty()) {
            EXPECT_NE(r.out.find(c.out_has), std::string::npos) << r.out;
        }
        for (int k = 1; k <= c.points; ++k) EXPECT_TRUE(fs::exists(fs::symlink_status(h / point_name(c.base, k)))) << k;
        EXPECT_FALSE(fs::exists(fs::symlink_status(h / point_name(c.base, c.points + 1))));
    }
}

}  // namespace
