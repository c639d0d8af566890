// The platform layer on the system it was built for: the same cases on every
// system, with the name rules chosen by the system's separator.

#include "platform/platform.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::Fault;
using platform::Handle;

// Asked at run time, so that the cases for both systems are compiled everywhere and only the
// choice between them differs.
bool on_windows() { return platform::separator() == '\\'; }

// Names reach the platform layer as UTF-8, whatever the system's own form.
std::string utf8(const fs::path& path) {
    // u8string gives UTF-8 on every system, but in a string type of its own, so the bytes are
    // copied one by one into a plain string.
    const std::u8string bytes = path.u8string();
    return std::string(bytes.begin(), bytes.end());
}

// The u8string tells the path that the bytes are UTF-8. Built from a plain string, the path would
// be read in the system's narrow encoding, which on Windows need not be UTF-8.
fs::path from_utf8(std::string_view name) { return fs::path(std::u8string(name.begin(), name.end())); }

// A fresh directory of the test's own, removed afterwards.
class PlatformTest : public ::testing::Test {
protected:
    // The process id keeps parallel runs apart and the counter keeps the tests of one run apart. A
    // directory left by an earlier process with the same id is removed first, so each test starts
    // with an empty one.
    PlatformTest() {
        static int count = 0;
        dir_ = fs::temp_directory_path() /
               ("parvolite-platform-" + std::to_string(platform::process_id()) + "-" + std::to_string(++count));
        fs::remove_all(dir_);
        fs::create_directory(dir_);
    }
    // Handles are closed before the directory goes, since Windows can refuse to delete a file that
    // is still open. The error code form keeps a failed removal from throwing out of the
    // destructor.
    ~PlatformTest() override {
        for (const Handle h : open_) platform::close_file(h);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string name(std::string_view leaf) const { return utf8(dir_ / from_utf8(leaf)); }

    // Valid handles are noted in open_, so a test may leave them open and the destructor closes
    // them. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value; after a failure the caller still gets the invalid handle.
    Handle opened(const platform::Opened& opened) {
        EXPECT_EQ(opened.fault, Fault::none);
        EXPECT_TRUE(opened.handle.valid());
        if (opened.handle.valid()) open_.push_back(opened.handle);
        return opened.handle;
    }
    Handle for_writing(const std::string& file) { return opened(platform::open_for_writing(file)); }
    Handle for_reading(const std::string& file) { return opened(platform::open_for_reading(file)); }
    // The handle leaves open_ before it is closed. Otherwise the destructor would close it a
    // second time, and by then the system may have given the same value to another file.
    void close(Handle h) {
        std::erase_if(open_, [h](Handle o) { return o.value == h.value; });
        EXPECT_TRUE(platform::close_file(h));
    }

    // Writes at the handle's current position. A failed ASSERT ends only this function, and the
    // test goes on.
    static void put(Handle h, std::string_view bytes) {
        std::size_t written = 0;
        ASSERT_EQ(platform::write_bytes(h, bytes.data(), bytes.size(), written), Fault::none);
        EXPECT_EQ(written, bytes.size());
    }
    // Reads from the current position to the end. Zero means the end; a negative count is a
    // failure, which is reported and also ends the loop, so it cannot run forever.
    static std::string rest_of(Handle h) {
        std::string all;
        char buffer[7];  // small, so that a read ends in the middle of the file
        for (;;) {
            const std::int64_t got = platform::read_bytes(h, buffer, sizeof buffer);
            EXPECT_GE(got, 0);
            if (got <= 0) return all;
            all.append(buffer, static_cast<std::size_t>(got));
        }
    }
    // Reads through a handle of its own, so the positions of other handles stay as they are. Tests
    // also call it while a writer is open, so the platform layer must allow both at once.
    std::string contents(const std::string& file) {
        const Handle h = for_reading(file);
        std::string all = rest_of(h);
        close(h);
        return all;
    }
    void make_file(const std::string& file, std::string_view bytes) {
        const Handle h = for_writing(file);
        put(h, bytes);
        close(h);
    }
    // A failed expectation does not stop the function, so the missing facts are caught once more
    // before they are used, and a default id is returned.
    platform::FileId id_of(Handle h) {
        const std::optional<platform::FileFacts> facts = platform::file_facts(h);
        EXPECT_TRUE(facts && facts->id.known);
        return facts ? facts->id : platform::FileId{};
    }

    fs::path dir_;
    // Handles still to be closed by the destructor; close() takes its own out.
    std::vector<Handle> open_;
};

TEST_F(PlatformTest, WritesReadsAndSeeksBytesUnchanged) {
    const std::string file = name("data.txt");
    // Line ends and a NUL go out as they are: no text mode anywhere.
    const std::string bytes = std::string("one\ntwo\r\n\0three", 15) + "\x1A\n";
    // Offset 4 is the "t" of "two". The second write replaces three bytes in place, and the length
    // stays 17.
    const Handle w = for_writing(file);
    put(w, bytes);
    ASSERT_TRUE(platform::seek_to(w, 4));
    put(w, "TWO");
    close(w);
    std::string expected = bytes;
    expected.replace(4, 3, "TWO");
    EXPECT_EQ(contents(file), expected);

    const Handle r = for_reading(file);
    // Offset 9 is the NUL, so eight bytes are left. That is one more than rest_of's buffer holds,
    // and the reading has to go on past both the NUL and the first full buffer.
    ASSERT_TRUE(platform::seek_to(r, 9));
    EXPECT_EQ(rest_of(r), expected.substr(9));
    const std::optional<platform::FileFacts> facts = platform::file_facts(r);
    ASSERT_TRUE(facts);
    EXPECT_TRUE(facts->regular);
    EXPECT_EQ(facts->size, expected.size());
}

// A read at an offset leaves the next plain read where it was, and is short
// only at the end of the file.
TEST_F(PlatformTest, AReadAtAnOffsetLeavesThePositionAlone) {
    const std::string file = name("at.txt");
    make_file(file, "0123456789");
    const Handle r = for_reading(file);
    // Three bytes read put the position at 3. The offset reads below must not move it, so the last
    // check finds "3456789".
    char first[3];
    ASSERT_EQ(platform::read_bytes(r, first, 3), 3);
    struct Case {
        std::uint64_t offset;
        std::size_t n;
        std::string_view bytes;
    };
    // Asking for five bytes at 8 gives the two that are left. At the end, 10, and past it, 20, the
    // count is zero and not a failure.
    const Case cases[] = {{6, 4, "6789"}, {0, 2, "01"}, {8, 5, "89"}, {10, 1, ""}, {20, 1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        char buffer[8] = {};
        const std::int64_t got = platform::read_at(r, c.offset, buffer, c.n);
        ASSERT_EQ(got, static_cast<std::int64_t>(c.bytes.size()));
        EXPECT_EQ(std::string_view(buffer, c.bytes.size()), c.bytes);
    }
    EXPECT_EQ(rest_of(r), "3456789");
}

TEST_F(PlatformTest, OpeningForWritingKeepsTheContentUntilTruncated) {
    const std::string file = name("old.txt");
    make_file(file, "previous content");
    // This handle stays open through the whole test at position 0, while contents() looks at the
    // file through others.
    const Handle w = for_writing(file);
    EXPECT_EQ(contents(file), "previous content");
    // Cuts the 16 bytes to the first eight. The next write lands on byte 0 and turns "previous"
    // into "Previous"; at the new end it would have given "previousP".
    ASSERT_TRUE(platform::truncate_file(w, 8));
    EXPECT_EQ(contents(file), "previous");
    // The write goes where the file pointer was, not to the new end.
    put(w, "P");
    EXPECT_EQ(contents(file), "Previous");
    ASSERT_TRUE(platform::truncate_file(w, 0));
    EXPECT_EQ(platform::file_facts(w)->size, 0u);
}

TEST_F(PlatformTest, OneFileHasOneIdThroughEveryName) {
    const std::string file = name("same.txt");
    make_file(file, "x");
    // The same content in another file, so an id drawn from the bytes would fail the last check.
    make_file(name("other.txt"), "x");
    fs::create_directory(dir_ / "sub");
    fs::create_hard_link(dir_ / "same.txt", dir_ / "hard.txt");

    // The handles stay open until the test ends, so all these files exist together and no id can
    // be given out again between two checks.
    const platform::FileId id = id_of(for_reading(file));
    EXPECT_EQ(id_of(for_writing(file)), id);
    EXPECT_EQ(id_of(for_reading(name("sub/../same.txt"))), id);
    EXPECT_EQ(id_of(for_reading(name("hard.txt"))), id);
    EXPECT_NE(id_of(for_reading(name("other.txt"))), id);
}

TEST_F(PlatformTest, OneFileHasOneIdThroughASymbolicLink) {
    make_file(name("target.txt"), "x");
    std::error_code ec;
    // With the error code a refused link does not throw, and the test can be skipped instead of
    // failing.
    fs::create_symlink(dir_ / "target.txt", dir_ / "link.txt", ec);
    // Windows lets only privileged users (or developer mode) make links.
    if (ec) GTEST_SKIP() << "cannot make a symbolic link here: " << ec.message();
    // The open follows the link, so the id is that of the target and not of the link itself.
    EXPECT_EQ(id_of(for_reading(name("link.txt"))), id_of(for_reading(name("target.txt"))));
    EXPECT_TRUE(platform::names_non_directory(name("link.txt")));
}

// What a stop asks before it removes a file: how many names the open file
// has, and whether its name is a symbolic link (and to which file) or leads
// to another file now.
TEST_F(PlatformTest, AFileTellsItsNamesAndANameWhetherItIsALink) {
    make_file(name("one.txt"), "x");
    make_file(name("two.txt"), "x");
    fs::create_hard_link(dir_ / "two.txt", dir_ / "second.txt");
    const std::optional<platform::FileFacts> one = platform::file_facts(for_reading(name("one.txt")));
    const std::optional<platform::FileFacts> two = platform::file_facts(for_reading(name("two.txt")));
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->names, 1u);
    EXPECT_EQ(two->names, 2u);
    const std::optional<platform::NameFacts> plain = platform::name_facts(name("one.txt"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->symbolic_link);
    EXPECT_EQ(plain->id, one->id);
    EXPECT_FALSE(platform::name_facts(name("none.txt")));
    EXPECT_EQ(platform::final_name(name("none.txt")), "");
    EXPECT_EQ(platform::final_name(name("one.txt")), platform::full_name(name("one.txt")));

    std::error_code ec;
    fs::create_symlink(dir_ / "one.txt", dir_ / "link.txt", ec);
    // Windows lets only privileged users (or developer mode) make links.
    if (ec) GTEST_SKIP() << "cannot make a symbolic link here: " << ec.message();
    const std::optional<platform::NameFacts> link = platform::name_facts(name("link.txt"));
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->symbolic_link);
    EXPECT_EQ(platform::final_name(name("link.txt")), platform::final_name(name("one.txt")));
}

// A NUL inside a name would end the system's name early, at another file:
// such a name names no file.
TEST_F(PlatformTest, ANameWithANulInsideNamesNoFile) {
    make_file(name("sp"), "a template");
    const std::string with_nul = name("sp") + std::string(1, '\0') + "x.gjf";
    EXPECT_FALSE(platform::names_non_directory(with_nul));
    EXPECT_EQ(platform::open_for_reading(with_nul).fault, Fault::bad_name);
    EXPECT_EQ(platform::open_for_writing(with_nul).fault, Fault::bad_name);
    EXPECT_EQ(platform::open_or_create_for_writing(with_nul).fault, Fault::bad_name);
    EXPECT_FALSE(platform::remove_file(with_nul));
    EXPECT_FALSE(platform::name_facts(with_nul));
    EXPECT_EQ(contents(name("sp")), "a template");
}

// Whether the open made the file: only for a name that led to nothing.
TEST_F(PlatformTest, OpenOrCreateTellsWhetherItMadeTheFile) {
    make_file(name("there.txt"), "kept");
    // Both results are passed to opened(), which checks them and leaves their handles to the
    // fixture to close.
    platform::Opened made = platform::open_or_create_for_writing(name("new.txt"));
    opened(made);
    EXPECT_TRUE(made.created);
    EXPECT_TRUE(fs::exists(dir_ / "new.txt"));
    platform::Opened there = platform::open_or_create_for_writing(name("there.txt"));
    opened(there);
    EXPECT_FALSE(there.created);
    EXPECT_EQ(contents(name("there.txt")), "kept");
}

// The lock is refused to a second open until the first closes, and leaves
// the file writable and readable through that second open all along.
TEST_F(PlatformTest, TheLockStopsASecondLockNotItsWritesAndEndsWithItsHandle) {
    const std::string file = name("locked.txt");
    // Two separate opens in one process: a lock that belonged to the process would let the second
    // one in, and the refusal below would not be seen.
    const Handle first = for_writing(file);
    const Handle second = for_writing(file);
    ASSERT_EQ(platform::try_lock_exclusive(first).outcome, platform::Lock::taken);
    const platform::LockResult refused = platform::try_lock_exclusive(second);
    EXPECT_EQ(refused.outcome, platform::Lock::held_elsewhere);
    EXPECT_FALSE(refused.reason.empty());
    // The 21 bytes go in through the handle that was refused the lock. Cutting them to seven
    // leaves "written", which a third open then reads.
    put(second, "written while locked\n");
    EXPECT_TRUE(platform::truncate_file(second, 7));
    EXPECT_EQ(contents(file), "written");
    // Closing is the only release here. The second handle then gets the lock without being opened
    // again.
    close(first);
    EXPECT_EQ(platform::try_lock_exclusive(second).outcome, platform::Lock::taken);
}

TEST_F(PlatformTest, OnlyRegularFilesOpenForReading) {
    struct Case {
        std::string file;
        Fault reading;
    };
    const std::string null_device = on_windows() ? "NUL" : "/dev/null";
    make_file(name("plain.txt"), "x");
    // The last case has two names of 150 characters, each within the usual limit of 255 for one
    // name. With the directory before them they pass the classic Windows limit of 260 for a whole
    // path, so only there is the name itself at fault.
    const std::vector<Case> cases = {
        {name("missing.txt"), Fault::not_found},
        {name("no-such-dir/file.txt"), Fault::not_found},
        // A file where a folder is needed is a bad name, not a missing one.
        {name("plain.txt/file.txt"), Fault::bad_name},
        {name("plain.txt/deeper/file.txt"), Fault::bad_name},
        {utf8(dir_), Fault::not_regular},
        {null_device, Fault::not_regular},
        {"", Fault::bad_name},
        // Past the system's limit for one name or a whole path.
        {name(std::string(300, 'n')), Fault::bad_name},
        // Short names, but more than Windows allows in all; elsewhere just
        // a folder that is not there.
        {name(std::string(150, 'a') + "/" + std::string(150, 'b')), on_windows() ? Fault::bad_name : Fault::not_found},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const platform::Opened opened = platform::open_for_reading(c.file);
        // A refusal must show in both fields: no valid handle, and the fault that tells the cases
        // apart.
        EXPECT_FALSE(opened.handle.valid());
        EXPECT_EQ(opened.fault, c.reading);
    }
    // Opening for writing sorts these names as reading does: a missing folder, a file in place of
    // a folder, and a name that is too long.
    EXPECT_EQ(platform::open_for_writing(name("no-such-dir/file.txt")).fault, Fault::not_found);
    EXPECT_EQ(platform::open_for_writing(name("plain.txt/file.txt")).fault, Fault::bad_name);
    EXPECT_EQ(platform::open_for_writing(name(std::string(300, 'n'))).fault, Fault::bad_name);
}

TEST_F(PlatformTest, TheNullDeviceIsNoTerminal) {
    // The null device opens for writing, although opening it for reading is refused as not
    // regular.
    const Handle null_device = for_writing(on_windows() ? "NUL" : "/dev/null");
    EXPECT_FALSE(platform::is_terminal(null_device));
    // No terminal stands behind this handle, and the name passed in comes back.
    EXPECT_EQ(platform::stream_name(null_device, "stdout"), "stdout");
    EXPECT_FALSE(platform::is_terminal(for_writing(name("plain.txt"))));
}

TEST_F(PlatformTest, ANonAsciiNameReachesTheSystemAsItsOwnName) {
    // Latin, Greek and CJK letters, and one beyond the Basic Multilingual
    // Plane (a surrogate pair in UTF-16).
    const std::string leaf = "\xC3\xA9t\xC3\xA9-\xCE\xB1\xCE\xB2-\xE6\xB0\xB4-\xF0\x9F\x8C\x8A.gjf";
    const std::string file = name(leaf);
    make_file(file, "bytes\n");
    EXPECT_TRUE(fs::is_regular_file(dir_ / from_utf8(leaf)));
    std::vector<std::string> listed;
    // The listing comes from the standard library and not from the platform layer, so a name
    // converted wrongly on creation would show up here under another spelling.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_))
        listed.push_back(utf8(entry.path().filename()));
    EXPECT_EQ(listed, std::vector<std::string>{leaf});
    EXPECT_EQ(contents(file), "bytes\n");
    EXPECT_TRUE(platform::names_non_directory(file));
    EXPECT_TRUE(platform::full_name(file).ends_with(leaf));
    EXPECT_TRUE(platform::remove_file(file));
    EXPECT_FALSE(fs::exists(dir_ / from_utf8(leaf)));
    // A refusal comes with the system's words for it.
    const platform::Outcome again = platform::remove_file(file);
    EXPECT_FALSE(again);
    EXPECT_FALSE(again.reason.empty());
}

TEST_F(PlatformTest, NamesNonDirectoryOnlyForExistingNonDirectories) {
    make_file(name("file.txt"), "x");
    // False covers three different things: a directory, a name that leads to nothing and an empty
    // name. A caller cannot tell from it that the name is free.
    EXPECT_TRUE(platform::names_non_directory(name("file.txt")));
    EXPECT_FALSE(platform::names_non_directory(utf8(dir_)));
    EXPECT_FALSE(platform::names_non_directory(name("missing.txt")));
    EXPECT_FALSE(platform::names_non_directory(""));
}

TEST_F(PlatformTest, TheWorkingDirectoryIsTheSystemsOwn) {
    // The working directory belongs to the whole process. It is put back before the checks, so
    // that later tests do not start in a directory the fixture is about to remove.
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    const std::string asked = platform::working_directory();
    fs::current_path(before);
    // Compared as places, not as text: the temporary directory may be reached through a link, and
    // the system may then report another spelling of it.
    EXPECT_TRUE(fs::equivalent(from_utf8(asked), dir_)) << asked;
    // A name that is already absolute comes back unchanged.
    EXPECT_EQ(platform::full_name(name("a.txt")), name("a.txt"));
}

// No fixture is needed, as these functions are given names only and none of the names has to
// exist.
TEST(PlatformNames, AbsoluteNamesAndTheHomeDirectoryFollowTheSystem) {
    struct Case {
        std::string_view name;
        bool absolute;
        bool at_home;
    };
    // The backslash is an ordinary character here, so drive and server names are relative and
    // "~\x" is not in the home directory. "~user" is not taken as the home directory either.
    const std::vector<Case> posix = {
        {"/abs", true, false},  {"rel/a", false, false},   {"C:\\abs", false, false},     {"~/in/home", false, true},
        {"~\\x", false, false}, {"~user/x", false, false}, {"\\\\host\\x", false, false},
    };
    // Absolute takes a drive letter with a separator, or a server name. "C:rel" depends on the
    // current directory of its drive and "/abs" on the current drive, so both are relative, and
    // the digit in "1:\x" is no drive letter.
    const std::vector<Case> windows = {
        {"C:\\abs", true, false},          {"c:/abs", true, false},       {"\\\\server\\share\\a", true, false},
        {"//server/share/a", true, false}, {"\\\\?\\C:\\a", true, false}, {"C:rel", false, false},
        {"rel\\a", false, false},          {"/abs", false, false},        {"1:\\x", false, false},
        {"~/in/home", false, true},        {"~\\in\\home", false, true},  {"~user\\x", false, false},
    };
    for (const Case& c : on_windows() ? windows : posix) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::is_absolute(c.name), c.absolute);
        EXPECT_EQ(platform::starts_at_home(c.name), c.at_home);
    }
}

}  // namespace
