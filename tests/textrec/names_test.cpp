// The name rule, the existence test and the failures of opening files.

#include "textrec/names.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/program_runner.hpp"
#include "support/reader_fixture.hpp"
#include "textrec/fixed_text.hpp"
#include "textrec/freeread.hpp"
#include "textrec/layout.hpp"
#include "textrec/line_reader.hpp"
#include "textrec/line_writer.hpp"

namespace {

using namespace std::string_literals;
using testsupport::TempDir;
using textrec::LineReader;
using textrec::LineWriter;
namespace fs = std::filesystem;

// Sets or removes HOME for one test, and puts it back.
class HomeAs {
public:
    // A null value removes HOME. The old value is copied into a std::string before the change,
    // because setenv and unsetenv may invalidate the pointer that getenv returned.
    explicit HomeAs(const char* value) {
        if (const char* old = std::getenv("HOME")) saved_ = old;
        if (value != nullptr) {
            ::setenv("HOME", value, 1);
        } else {
            ::unsetenv("HOME");
        }
    }
    // Undoes the change by the state found at construction: an empty saved_ means HOME was not
    // set, so it is removed again rather than set to an empty string.
    ~HomeAs() {
        if (saved_) {
            ::setenv("HOME", saved_->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
    }

private:
    std::optional<std::string> saved_;
};

// Works in another directory for one test, and goes back.
class InDirectory {
public:
    // The member initializer reads the old directory before the body changes it; in the other
    // order saved_ would hold the new one.
    explicit InDirectory(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
    // Locals are destroyed in reverse order, so a test that declares this after its TempDir leaves
    // the directory before the TempDir is destroyed.
    ~InDirectory() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

TEST(NameRule, TrimsExpandsHomeAndMakesAbsolute) {
    TempDir dir;
    InDirectory in(dir.path());
    // Read back from the system instead of taken from dir.path(), since the working directory
    // comes with symbolic links resolved and may be spelled differently.
    const std::string cwd = fs::current_path().string();
    struct Case {
        // A std::string, filled from literals with the s suffix where needed, so that NUL
        // characters inside the field count towards its length.
        std::string field;
        const char* home;  // nullptr: HOME not set
        std::string name;
    };
    // Trailing blanks and NULs go in any mixture, while inner blanks stay. Only a leading "~/" is
    // expanded, so "~" and "~x" are plain relative names. Expansion comes before the name is made
    // absolute: "~/x" with HOME "rel-home" becomes "rel-home/x" and then gets the working
    // directory in front. An unset HOME counts as empty, which gives "/x". A field with nothing
    // left after trimming stays empty and does not become the working directory.
    const Case cases[] = {
        {"  /a/b  ", "/h", "/a/b"},
        {"/a/b\0\0"s, "/h", "/a/b"},
        {"/a/b \0 \0"s, "/h", "/a/b"},
        {"/a b/c d ", "/h", "/a b/c d"},
        {"rel/x", "/h", cwd + "/rel/x"},
        {"  rel", "/h", cwd + "/rel"},
        {"\trel", "/h", cwd + "/\trel"},  // a tab is no blank
        {"~/x", "/home/user", "/home/user/x"},
        {"  ~/x  ", "/home/user", "/home/user/x"},
        {"~/x", nullptr, "/x"},
        {"~/x", "rel-home", cwd + "/rel-home/x"},
        {"~x", "/h", cwd + "/~x"},
        {"~", "/h", cwd + "/~"},
        {"", "/h", ""},
        {std::string(79, ' '), "/h", ""},
        {"\0\0 "s, "/h", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.field) + " HOME " + (c.home ? c.home : "unset"));
        // Lives for one pass of the loop, so HOME is restored before the next case sets its own.
        HomeAs home(c.home);
        EXPECT_EQ(textrec::resolve_name(c.field), c.name);
    }
}

TEST(NameRule, FileexistsTellsFilesFromTheRest) {
    TempDir dir;
    testsupport::write_file(dir / "file", "x\n");
    fs::create_directory(dir / "sub");
    // A fifo counts as existing here, although openold refuses one with number 30 in the test of
    // open failures.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink(dir / "file", dir / "link-to-file");
    fs::create_symlink(dir / "sub", dir / "link-to-dir");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    const std::string d = dir.path().string();
    struct Case {
        std::string field;
        bool exists;
    };
    // Links are judged by what they lead to: a link to a file exists, a link to a directory or to
    // nothing does not. The field is trimmed and expanded by the name rule first, so 200 blanks
    // are an empty name, which is no file.
    const Case cases[] = {
        {d + "/file", true},
        {"  " + d + "/file   \0\0"s, true},
        {d + "/fifo", true},
        {d + "/link-to-file", true},
        {d + "/sub", false},
        {d + "/sub/", false},
        {d + "/link-to-dir", false},
        {d + "/dangling", false},
        {d + "/missing", false},
        {d + "/file/x", false},
        {"", false},
        {std::string(200, ' '), false},
        {"~/file", true},
        {"file", true},
        {"sub", false},
    };
    // HOME and the working directory both point at the temporary directory, so "~/file", "file"
    // and "sub" lead to the entries made above.
    HomeAs home(d.c_str());
    InDirectory in(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.field));
        EXPECT_EQ(textrec::fileexists(c.field), c.exists);
    }
}

TEST(OpenFailure, NumbersAndFileParts) {
    TempDir dir;
    testsupport::write_file(dir / "file", "x\n");
    fs::create_directory(dir / "sub");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const std::string d = dir.path().string();
    // Linux allows 255 bytes for one part of a path, so 300 fails for its length whether or not
    // such a file exists.
    const std::string long_part(300, 'n');
    InDirectory in(dir.path());
    const std::string cwd = fs::current_path().string();
    enum Op { old_file, replace };
    struct Case {
        const char* name;
        Op op;
        std::string field;
        int number;
        // This is the resolved name, not the field as given: "missing" is reported as the working
        // directory plus "/missing", and a blank field as an empty string.
        std::string file;  // the file part
    };
    // The number follows the cause, not the direction of the open: 29 when the file or its
    // directory is not there, 43 when the name cannot lead to a file (empty, too long, or passing
    // through a regular file), 30 when something is there but of the wrong kind.
    const Case cases[] = {
        {"empty name", old_file, "", 43, ""},
        {"blank name", old_file, "    ", 43, ""},
        {"empty name for writing", replace, "", 43, ""},
        {"missing", old_file, d + "/missing", 29, d + "/missing"},
        {"missing, relative", old_file, "missing", 29, cwd + "/missing"},
        {"missing directory for writing", replace, d + "/nodir/out", 29, d + "/nodir/out"},
        {"file where a directory is needed", old_file, d + "/file/x", 43, d + "/file/x"},
        {"file where a directory is needed, writing", replace, d + "/file/x", 43, d + "/file/x"},
        {"name too long", old_file, d + "/" + long_part, 43, d + "/" + long_part},
        {"name too long, writing", replace, d + "/" + long_part, 43, d + "/" + long_part},
        {"directory", old_file, d + "/sub", 30, d + "/sub"},
        {"directory for writing", replace, d + "/sub", 30, d + "/sub"},
        {"fifo is no regular file", old_file, d + "/fifo", 30, d + "/fifo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = testsupport::failure_of([&] {
            if (c.op == old_file) {
                LineReader::openold(c.field, 21);
            } else {
                LineWriter::openreplace(c.field, 22);
            }
        });
        // Stops the test here if the open succeeded, because the lines below dereference the
        // optional.
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->number(), c.number);
        EXPECT_EQ(failure->unit(), c.op == old_file ? 21 : 22);
        EXPECT_EQ(failure->file(), c.file);
    }
    EXPECT_TRUE(fs::exists(dir / "file"));  // failed opens change nothing
}

TEST(OpenFailure, ReadAndWriteErrors) {
    // Reading this process's memory at offset 0 fails with EIO: a read error
    // that is not the end of the file, for each way of reading.
    if (!fs::is_regular_file("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
    // Each way of reading gets a freshly opened reader, so an earlier error cannot affect it. The
    // open stands outside failure_of, so only a failure of the read itself is caught.
    const auto read_error = [](auto read) {
        auto f = LineReader::openold("/proc/self/mem", 31);
        return testsupport::failure_of([&] { read(f); });
    };
    const auto by_readline = read_error([](LineReader& f) {
        textrec::FixedText<79> field;
        textrec::readline(f, field);
    });
    const auto by_freeread = read_error([](LineReader& f) { textrec::freeread(f, {}); });
    // The search must report the read error and not treat it as text that was not found.
    const auto by_search = read_error([](LineReader& f) { f.find_line_containing("NAtoms=", 200); });
    for (const auto& failure : {by_readline, by_freeread, by_search}) {
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->number(), 39);
        EXPECT_EQ(failure->unit(), 31);
        EXPECT_EQ(failure->file(), "/proc/self/mem");
    }
    // The status form returns the number instead of throwing, and the field must keep its earlier
    // contents when the read fails.
    auto status_form = LineReader::openold("/proc/self/mem", 31);
    textrec::FixedText<79> field("kept");
    EXPECT_EQ(textrec::readline_status(status_form, field), 39);
    EXPECT_EQ(field.view(), textrec::FixedText<79>("kept").view());

    // A full device: the lines written fail when they go out.
    auto full = LineWriter::openreplace("/dev/full", 32);
    // Opening /dev/full succeeds and only writing to it fails. Whether the line goes out in
    // writeline or in closefile, the failure is caught, since both calls are in the lambda.
    const auto write_failure = testsupport::failure_of([&] {
        textrec::writeline(full, {textrec::text("line")});
        full.closefile();
    });
    ASSERT_TRUE(write_failure.has_value());
    EXPECT_EQ(write_failure->number(), 38);
    EXPECT_EQ(write_failure->unit(), 32);
    EXPECT_EQ(write_failure->file(), "/dev/full");
}

TEST(OpenReplace, CreatesWithTheUmaskAndEmptiesAnExistingFile) {
    TempDir dir;
    struct Case {
        mode_t mask;
        fs::perms mode;
    };
    // The expected mode is 0666 with the bits of the mask removed: mask 027 clears group write and
    // all bits for others, leaving 0640.
    const Case cases[] = {{022, fs::perms(0644)}, {027, fs::perms(0640)}, {0, fs::perms(0666)}, {077, fs::perms(0600)}};
    // umask can only be read by setting it, so this call sets a passing value to learn the old
    // one. The mask belongs to the whole process and is put back after the loop.
    const mode_t saved = ::umask(022);
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        ::umask(c.mask);
        // A new name for each mask, because the mask applies only when a file is created; an
        // existing file would keep its mode.
        const fs::path path = dir / ("new" + std::to_string(i++));
        auto f = LineWriter::openreplace(path.string(), 40);
        f.closefile();
        EXPECT_EQ(fs::status(path).permissions(), c.mode);
    }
    ::umask(saved);

    const fs::path existing = dir / "existing";
    testsupport::write_file(existing, "old line 1\nold line 2\n");
    auto f = LineWriter::openreplace(existing.string(), 41);
    // Checked before anything is written, which shows that the open itself empties the file.
    EXPECT_EQ(testsupport::read_file(existing), "");
    textrec::writeline(f, {textrec::text("new")});
    f.closefile();
    EXPECT_EQ(testsupport::read_file(existing), "new\n");
}

// A name that is a symbolic link is written through, whether its target
// exists (emptied first) or not (made); the link stays a link.
TEST(OpenReplace, WritesThroughSymbolicLinks) {
    TempDir dir;
    struct Case {
        const char* what;
        bool target_exists;
    };
    const Case cases[] = {{"a link to a file", true}, {"a dangling link", false}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = dir / ("target" + std::to_string(i));
        // The increment stands in the second use of i, so the target and link of one case share a
        // number.
        const fs::path link = dir / ("link" + std::to_string(i++));
        if (c.target_exists) testsupport::write_file(target, "old line 1\nold line 2\n");
        fs::create_symlink(target, link);
        auto f = LineWriter::openreplace(link.string(), 42);
        textrec::writeline(f, {textrec::text("new")});
        f.closefile();
        // is_symlink looks at the link itself. Together with reading the target directly, this
        // would catch a writer that replaced the link with a new file.
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(testsupport::read_file(target), "new\n");
    }
}

TEST(OpenReplace, ReadOnlyFileOpensUnchangedAndTheFirstWriteIs47) {
    TempDir dir;
    // Others need search permission here, because the child may run as a user who does not own the
    // directory.
    fs::permissions(dir.path(), fs::perms(0755));
    const fs::path ro = dir / "readonly.gjf";
    testsupport::write_file(ro, "keep\n");
    // Readable by all, so the child can still read the contents back, but writable by nobody
    // without special rights.
    fs::permissions(ro, fs::perms(0444));
    // No permission bits at all: binds the file's owner as well, when the
    // suite runs as a user other than root.
    const fs::path secret = dir / "secret";
    testsupport::write_file(secret, "x\n");
    fs::permissions(secret, fs::perms::none);
    const fs::path closed_dir = dir / "closed";
    fs::create_directory(closed_dir);
    // The directory can be entered and listed, but no entry can be made in it.
    fs::permissions(closed_dir, fs::perms(0555));

    // The child gathers its findings in one string, with "|" between the parts, and the checks are
    // made on that string afterwards.
    const auto result = testsupport::run_in_child(testsupport::unprivileged(), [&]() -> std::string {
        std::string report;
        auto f = LineWriter::openreplace(ro.string(), 50);
        // Read between the open and the first write, to show that opening a read-only file did not
        // empty it.
        report += "opened:" + testsupport::read_file(ro);
        // The refusal must come from writeline itself, as the report is built without a call to
        // closefile.
        const auto failure = testsupport::failure_of([&] { textrec::writeline(f, {textrec::text("lost")}); });
        report += failure ? std::string(failure->what()) : "no failure";
        report += "|";
        // Opening for reading is refused by the permissions.
        const auto denied = testsupport::failure_of([&] { LineReader::openold(secret.string(), 51); });
        report += denied ? std::string(denied->what()) : "no failure";
        report += "|";
        // Creating a file needs write permission on its directory, so this fails in the open with
        // 9, unlike the existing read-only file, which opens and fails later with 47.
        const auto no_create =
            testsupport::failure_of([&] { LineWriter::openreplace((closed_dir / "n").string(), 52); });
        report += no_create ? std::string(no_create->what()) : "no failure";
        return report;
    });
    // Must come before the checks, since a skipped run has no report to compare.
    if (!result.skip_reason.empty()) GTEST_SKIP() << result.skip_reason;
    EXPECT_EQ(result.report,
              "opened:keep\n"
              "parvolite: severe (47): write to READONLY file, unit 50, file " +
                  ro.string() +
                  "|"
                  "parvolite: severe (9): permission to access file denied, unit 51, file " +
                  secret.string() +
                  "|"
                  "parvolite: severe (9): permission to access file denied, unit 52, file " +
                  (closed_dir / "n").string());
    EXPECT_EQ(testsupport::read_file(ro), "keep\n");
    EXPECT_FALSE(fs::exists(closed_dir / "n"));
}

TEST(OpenOld, ReadOnlyFileOpensForReading) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms(0755));
    const fs::path ro = dir / "template.gjf";
    testsupport::write_file(ro, "line\n");
    fs::permissions(ro, fs::perms(0444));
    const auto result = testsupport::run_in_child(testsupport::unprivileged(), [&]() -> std::string {
        // Asking for write access as well would be refused for mode 0444, so this passes only if
        // openold opens for reading alone.
        auto f = LineReader::openold(ro.string(), 60);
        const auto line = testsupport::read_into(f, 79);
        // An empty result becomes "end", so a missing line shows up as a wrong report instead of a
        // dereferenced empty value.
        return line ? std::string(textrec::trimmed(*line)) : "end";
    });
    if (!result.skip_reason.empty()) GTEST_SKIP() << result.skip_reason;
    EXPECT_EQ(result.report, "line");
}

}  // namespace
