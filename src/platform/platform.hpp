#pragma once
// The operating system, in one small set of plain functions. Everything above
// this header is the same on every system; platform_posix.cpp and
// platform_windows.cpp are the two halves below it, one chosen at build time.
//
// Names are UTF-8 byte strings throughout; a half that needs another form
// (wide characters on Windows) converts at the call. A name with a NUL inside
// names no file: opens refuse it as a bad name, and nothing exists under it.
// Every open is binary and not inherited by child processes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An open file or standard stream; a plain value, closed only by close_file.
struct Handle {
    std::intptr_t value = -1;
    bool valid() const { return value != -1; }
};

// Why a call failed, in the terms the diagnostics need.
enum class Fault {
    none,
    not_found,      // no such file, or (for a new file) no such directory
    access_denied,  // refused by the file's permissions
    bad_name,       // empty, too long, or a file where a directory is needed
    not_regular,    // opened, but not a regular file (reading needs one)
    interrupted,    // a write gave way to a noted interrupt (see below)
    failed,         // anything else
};

// A call that says why it failed, in the system's own words.
struct Outcome {
    bool done = true;
    std::string reason;  // when not done, e.g. "Permission denied"
    // Not done because a signal that an InterruptGuard noted ended a wait.
    bool interrupted = false;
    explicit operator bool() const { return done; }
};

struct Opened {
    Handle handle;
    Fault fault = Fault::none;
    // A file to be written that may only be read: opened for reading, left
    // as it was; the first write to it is refused.
    bool read_only = false;
    // A file to be written that did not exist: this open made it (told by
    // open_or_create_for_writing).
    bool created = false;
};

// A regular file, for reading. Never waits (a FIFO is refused, not waited on).
Opened open_for_reading(const std::string& name);
// A file to be written: created when missing, otherwise opened as it is,
// not yet emptied (truncate_file does that), so that it can first be compared
// with the files that must not be overwritten.
Opened open_for_writing(const std::string& name);
// The same, telling in Opened::created whether the open made the file: on
// POSIX one more system call where the file exists.
Opened open_or_create_for_writing(const std::string& name);
bool close_file(Handle handle);
Outcome remove_file(const std::string& name);

// Which file an open handle is, beyond its name: two handles on the same file
// (through a second name, a symbolic or a hard link) have equal ids.
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool known = false;
    friend bool operator==(const FileId&, const FileId&) = default;
};
struct FileFacts {
    FileId id;
    bool regular = false;
    std::uint64_t size = 0;
    // Its names in the file system (hard links); 1 where the system does not
    // tell.
    std::uint64_t names = 1;
};
std::optional<FileFacts> file_facts(Handle handle);

// What a name leads to now, a symbolic link at its end not followed (on
// Windows: a reparse point, a symbolic link or a junction); nothing when it
// leads nowhere.
struct NameFacts {
    bool symbolic_link = false;
    FileId id;  // of the link itself, for a symbolic link
};
std::optional<NameFacts> name_facts(const std::string& name);
// The absolute name of the file a name leads to, every symbolic link on the
// way followed; empty when it leads to none.
std::string final_name(const std::string& name);

// Cuts a regular file to `size` bytes. A wait in the call that a noted signal
// interrupts is given up (Outcome::interrupted).
Outcome truncate_file(Handle handle, std::uint64_t size);

// An exclusive advisory lock on an open file, held until the handle is
// closed or the process ends. It keeps every other handle on the file, in
// this process or another, from taking the same lock, and nothing from
// reading or writing the file (on Windows it covers one byte far beyond any
// end a file reaches).
enum class Lock {
    taken,
    held_elsewhere,  // another handle on the file holds it
    unsupported,     // the file system keeps no locks
    interrupted,     // a wait in the call gave way to a noted signal
    failed,          // anything else
};
struct LockResult {
    Lock outcome = Lock::taken;
    std::string reason;  // the system's words, when the lock was not taken
};
// Never waits.
LockResult try_lock_exclusive(Handle handle);

// Reads up to n bytes: the count, 0 at the end, -1 on a failure, and
// read_interrupted when a signal that an InterruptGuard noted ends a wait for
// them (a network or user-space file system that stalls, on POSIX): the caller
// stops as the generation does at a noted signal. Outside a guard the signal
// ends the process, and a read cut short by another signal is tried again.
inline constexpr std::int64_t read_interrupted = -2;
std::int64_t read_bytes(Handle handle, char* buffer, std::size_t n);
// Writes all n bytes; `written` counts those that went out. Fault::interrupted
// when a signal that an InterruptGuard noted ends a wait for room: the caller
// gives up instead of waiting on a reader that may never come. A file waits
// no longer once the signal is noted; standard output and standard error
// (on POSIX) get until a short deadline after it, for all their writes
// together, and drop what they cannot take by then, so that the run still
// ends when nobody reads them. On Windows a blocked write is cancelled when
// the signal comes.
Fault write_bytes(Handle handle, const char* bytes, std::size_t n, std::size_t& written);
bool seek_to(Handle handle, std::uint64_t offset);
// Reads up to n bytes from `offset` on, leaving the position of read_bytes
// where it was: the count (short only at the end), -1 on a failure,
// read_interrupted as for read_bytes.
std::int64_t read_at(Handle handle, std::uint64_t offset, char* buffer, std::size_t n);

// The standard streams.
Handle standard_input();
Handle standard_output();
Handle standard_error();
// A terminal or console, for the console line rules.
bool is_terminal(Handle handle);
// Standard input as a person answers it: a terminal, or on POSIX a socket.
bool input_is_interactive();
// The name diagnostics give a standard stream: the terminal's device name,
// else `fallback` ("stdin" or "stdout").
std::string stream_name(Handle handle, std::string_view fallback);

// Names.
// Whether the name is absolute for this system.
bool is_absolute(std::string_view name);
// Whether the name starts with "~" and a separator of this system.
bool starts_at_home(std::string_view name);
// The home directory, when the environment names one.
std::optional<std::string> home_directory();
// The working directory, asked anew each time; empty when it cannot be had.
std::string working_directory();
// The separator put between the working directory and a relative name.
char separator();
// The full name the system gives a name, for diagnostics; the name itself
// when the system gives none.
std::string full_name(const std::string& name);
// Whether the name leads to an existing entry that is not a directory
// (symbolic links followed).
bool names_non_directory(const std::string& name);

// The process.
int process_id();
// Set once at the start of a run: a closed pipe or a file size limit makes a
// write fail instead of ending the process, and the console speaks UTF-8
// (restored at exit).
void prepare_process();

// While an InterruptGuard lives, an interrupt, a termination request and the
// loss of the terminal (SIGINT, SIGTERM, SIGHUP on POSIX; Ctrl+C, Ctrl+Break
// and closing the console on Windows) only note their signal number; the
// generation polls noted_interrupt() where it can stop cleanly. System calls
// are not restarted, so a blocked write gives way (Fault::interrupted).
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
};
// The first signal noted since the guard was made (2, 15 or 1), or 0.
int noted_interrupt();

// The pause for a run whose input is no terminal: `announce` is called once
// the termination request is caught (so that the kill hint it prints cannot
// be answered too early), then the call waits for that request. False, with
// `announce` not called, on a system that has no such request to wait for.
bool wait_for_termination_request(void (*announce)(void*), void* context);

}  // namespace platform
