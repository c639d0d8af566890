// The POSIX half of the platform layer.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/platform.hpp"

namespace platform {

namespace {

int fd_of(Handle handle) { return static_cast<int>(handle.value); }
Handle handle_of(int fd) { return Handle{fd}; }

Fault fault_of(int err) {
    switch (err) {
        case ENOENT: return Fault::not_found;
        case EACCES:
        case EPERM: return Fault::access_denied;
        case ENOTDIR:
        case ENAMETOOLONG: return Fault::bad_name;
        default: return Fault::failed;
    }
}

Outcome refused(int err) { return {false, std::generic_category().message(err)}; }

// A name the system cannot be given: empty, or with a NUL inside, where the
// system's name would stop short and name another file.
bool unusable(const std::string& name) { return name.empty() || name.find('\0') != std::string::npos; }

// Written by the signal handlers, read by the generation: a lock-free atomic.
std::atomic<int> noted_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void note_signal(int sig) {
    int none = 0;
    noted_signal.compare_exchange_strong(none, sig);
}

// Whether a call that a signal interrupted (EINTR) is to be given up: a
// stop signal was noted. Only the stop handlers of an InterruptGuard note
// one; any other signal that cuts a call short has the call tried again.
bool stop_noted() { return noted_signal.load(std::memory_order_relaxed) != 0; }

constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous_actions[std::size(interrupt_signals)];

volatile sig_atomic_t termination_caught = 0;
extern "C" void note_termination(int) { termination_caught = 1; }

// Once a stop signal is noted, standard output and standard error get this
// long, from their first write after it and for all their writes together,
// to take what is left; what they cannot take by then is dropped, so that
// the run ends within a second even when nobody reads them.
constexpr std::chrono::milliseconds stop_grace{500};
std::optional<std::chrono::steady_clock::time_point> stop_deadline;

// Milliseconds left before the deadline, which starts at the first call.
std::chrono::milliseconds left_after_stop() {
    const auto now = std::chrono::steady_clock::now();
    if (!stop_deadline) stop_deadline = now + stop_grace;
    if (*stop_deadline <= now) return std::chrono::milliseconds{0};
    return std::chrono::ceil<std::chrono::milliseconds>(*stop_deadline - now);
}

enum class Room { ready, stopped, failed };

// Waits until fd can take bytes. The stop signals are let through only
// inside ppoll, so that one noted at any moment, even just before the wait,
// ends it: at once, or with `until_deadline` once the stop's deadline is
// past.
Room wait_for_room(int fd, bool until_deadline) {
    sigset_t stops{};
    sigemptyset(&stops);
    for (const int sig : interrupt_signals) sigaddset(&stops, sig);
    sigset_t previous{};
    sigprocmask(SIG_BLOCK, &stops, &previous);
    Room room = Room::failed;
    for (;;) {
        timespec limit{};
        timespec* timeout = nullptr;
        if (noted_interrupt() != 0) {
            if (!until_deadline) {
                room = Room::stopped;
                break;
            }
            const std::chrono::milliseconds left = left_after_stop();
            limit.tv_sec = static_cast<time_t>(left.count() / 1000);
            limit.tv_nsec = static_cast<long>(left.count() % 1000) * 1000000L;
            timeout = &limit;
        }
        pollfd ready{fd, POLLOUT, 0};
        const int got = ::ppoll(&ready, 1, timeout, &previous);
        if (got > 0) {
            // A closed pipe or a bad descriptor is for the write to report.
            room = Room::ready;
            break;
        }
        if (got == 0) {
            room = Room::stopped;
            break;
        }
        if (errno != EINTR) break;
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return room;
}

// The standard streams are inherited in blocking mode, and shared with the
// shell, so they stay in it: a write to a full pipe there would wait in the
// kernel with nothing to end it. So they are written only in pieces they have
// room for: after poll reports room, at most PIPE_BUF bytes, which a pipe or
// FIFO takes without waiting. Every wait is in wait_for_room.
bool is_standard_stream(int fd) { return fd >= 0 && fd <= 2; }

Fault write_to_stream(int fd, const char* bytes, std::size_t n, std::size_t& written) {
    while (written < n) {
        const Room room = wait_for_room(fd, true);
        if (room == Room::stopped) return Fault::interrupted;
        if (room == Room::failed) return Fault::failed;
        const std::size_t piece = n - written < PIPE_BUF ? n - written : PIPE_BUF;
        const ssize_t put = ::write(fd, bytes + written, piece);
        if (put > 0) {
            written += static_cast<std::size_t>(put);
            continue;
        }
        // Cut short by a signal, or a stream another program left
        // non-blocking: the next wait decides.
        if (put < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        return Fault::failed;
    }
    return Fault::none;
}

}  // namespace

Opened open_for_reading(const std::string& name) {
    if (unusable(name)) return {Handle{}, Fault::bad_name};
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {Handle{}, fault_of(errno)};
    struct stat st {};
    // The reader steps back and rewinds, so only regular files will do.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {Handle{}, Fault::not_regular};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return {handle_of(fd)};
}

Opened open_for_writing(const std::string& name) {
    if (unusable(name)) return {Handle{}, Fault::bad_name};
    // O_NONBLOCK stays: it changes nothing for regular files, and a FIFO or
    // device that is not ready is waited for in write_bytes.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) return {handle_of(fd)};
    const int err = errno;
    if (err == EACCES || err == EPERM || err == EROFS) {
        fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) return {handle_of(fd), Fault::none, true};
    }
    return {Handle{}, fault_of(err)};
}

Opened open_or_create_for_writing(const std::string& name) {
    if (unusable(name)) return {Handle{}, Fault::bad_name};
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) return {handle_of(fd), Fault::none, false, true};
    // There already (a symbolic link too, dangling or not), or not to be
    // made here: opened as it is, and that open says why not.
    return open_for_writing(name);
}

bool close_file(Handle handle) {
    // Not retried on EINTR: the descriptor is gone either way.
    return ::close(fd_of(handle)) == 0 || errno == EINTR;
}

Outcome remove_file(const std::string& name) {
    if (unusable(name)) return refused(EINVAL);
    if (::unlink(name.c_str()) == 0) return {};
    return refused(errno);
}

std::optional<FileFacts> file_facts(Handle handle) {
    struct stat st {};
    if (::fstat(fd_of(handle), &st) != 0) return std::nullopt;
    FileFacts facts;
    facts.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
    facts.regular = S_ISREG(st.st_mode);
    facts.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    facts.names = static_cast<std::uint64_t>(st.st_nlink);
    return facts;
}

std::optional<NameFacts> name_facts(const std::string& name) {
    struct stat st {};
    if (unusable(name) || ::lstat(name.c_str(), &st) != 0) return std::nullopt;
    NameFacts facts;
    facts.symbolic_link = S_ISLNK(st.st_mode);
    facts.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
    return facts;
}

std::string final_name(const std::string& name) {
    if (unusable(name)) return {};
    char* resolved = ::realpath(name.c_str(), nullptr);
    if (resolved == nullptr) return {};
    std::string full(resolved);
    std::free(resolved);  // NOLINT(cppcoreguidelines-no-malloc): realpath's own allocation
    return full;
}

Outcome truncate_file(Handle handle, std::uint64_t size) {
    for (;;) {
        if (::ftruncate(fd_of(handle), static_cast<off_t>(size)) == 0) return {};
        const int err = errno;
        if (err != EINTR) return refused(err);
        if (stop_noted()) {
            Outcome given_up = refused(err);
            given_up.interrupted = true;
            return given_up;
        }
    }
}

LockResult try_lock_exclusive(Handle handle) {
    for (;;) {
        if (::flock(fd_of(handle), LOCK_EX | LOCK_NB) == 0) return {};
        const int err = errno;
        std::string reason = std::generic_category().message(err);
        if (err == EINTR) {
            if (stop_noted()) return {Lock::interrupted, std::move(reason)};
            continue;
        }
        if (err == EWOULDBLOCK) return {Lock::held_elsewhere, std::move(reason)};
        if (err == ENOLCK || err == EOPNOTSUPP) return {Lock::unsupported, std::move(reason)};
        return {Lock::failed, std::move(reason)};
    }
}

std::int64_t read_bytes(Handle handle, char* buffer, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(fd_of(handle), buffer, n);
        if (got >= 0) return got;
        if (errno != EINTR) return -1;
        if (stop_noted()) return read_interrupted;
    }
}

Fault write_bytes(Handle handle, const char* bytes, std::size_t n, std::size_t& written) {
    written = 0;
    const int fd = fd_of(handle);
    if (is_standard_stream(fd)) return write_to_stream(fd, bytes, n, written);
    while (written < n) {
        // A signal that cut the last write short (a pipe gives a short
        // count, not EINTR) or came before this one ends the wait for room.
        if (written > 0 && noted_interrupt() != 0) return Fault::interrupted;
        const ssize_t put = ::write(fd, bytes + written, n - written);
        if (put > 0) {
            written += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) {
            if (noted_interrupt() != 0) return Fault::interrupted;
            continue;
        }
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A FIFO or device opened without blocking, not ready yet.
            const Room room = wait_for_room(fd, false);
            if (room == Room::ready) continue;
            if (room == Room::stopped) return Fault::interrupted;
        }
        return Fault::failed;
    }
    return Fault::none;
}

std::int64_t read_at(Handle handle, std::uint64_t offset, char* buffer, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t put = ::pread(fd_of(handle), buffer + got, n - got, static_cast<off_t>(offset + got));
        if (put == 0) break;
        if (put > 0) {
            got += static_cast<std::size_t>(put);
            continue;
        }
        if (errno != EINTR) return -1;
        if (stop_noted()) return read_interrupted;
    }
    return static_cast<std::int64_t>(got);
}

bool seek_to(Handle handle, std::uint64_t offset) {
    return ::lseek(fd_of(handle), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

Handle standard_input() { return handle_of(0); }
Handle standard_output() { return handle_of(1); }
Handle standard_error() { return handle_of(2); }

bool is_terminal(Handle handle) { return ::isatty(fd_of(handle)) == 1; }

bool input_is_interactive() {
    if (::isatty(0) == 1) return true;
    struct stat st {};
    return ::fstat(0, &st) == 0 && S_ISSOCK(st.st_mode);
}

std::string stream_name(Handle handle, std::string_view fallback) {
    if (is_terminal(handle)) {
        const char* tty = ::ttyname(fd_of(handle));
        if (tty != nullptr) return tty;
    }
    return std::string(fallback);
}

bool is_absolute(std::string_view name) { return name.starts_with('/'); }
bool starts_at_home(std::string_view name) { return name.starts_with("~/"); }

std::optional<std::string> home_directory() {
    const char* home = std::getenv("HOME");
    if (home == nullptr) return std::nullopt;
    return std::string(home);
}

std::string working_directory() {
    std::vector<char> buf(4096);
    for (;;) {
        if (::getcwd(buf.data(), buf.size()) != nullptr) return buf.data();
        if (errno != ERANGE) return {};
        buf.resize(buf.size() * 2);
    }
}

char separator() { return '/'; }

std::string full_name(const std::string& name) { return name; }

bool names_non_directory(const std::string& name) {
    if (unusable(name)) return false;
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return false;
    return !S_ISDIR(st.st_mode);
}

int process_id() { return static_cast<int>(::getpid()); }

void prepare_process() {
    // A closed pipe and a file size limit fail the write (error 38) instead
    // of ending the process half-way through a line.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

InterruptGuard::InterruptGuard() {
    noted_signal.store(0);
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write blocked on a full pipe returns with EINTR, so
    // the run can stop instead of waiting for a reader.
    action.sa_flags = 0;
    for (std::size_t i = 0; i < std::size(interrupt_signals); ++i)
        sigaction(interrupt_signals[i], &action, &previous_actions[i]);
}

InterruptGuard::~InterruptGuard() {
    for (std::size_t i = 0; i < std::size(interrupt_signals); ++i)
        sigaction(interrupt_signals[i], &previous_actions[i], nullptr);
}

int noted_interrupt() { return noted_signal.load(std::memory_order_relaxed); }

bool wait_for_termination_request(void (*announce)(void*), void* context) {
    // The handler is in place before the hint appears, so a signal sent the
    // moment the hint is read is caught and not fatal.
    sigset_t block{};
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    sigset_t previous{};
    sigprocmask(SIG_BLOCK, &block, &previous);
    struct sigaction action {};
    action.sa_handler = note_termination;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);

    announce(context);

    sigset_t wait_mask = previous;
    sigdelset(&wait_mask, SIGTERM);
    while (termination_caught == 0) sigsuspend(&wait_mask);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return true;
}

}  // namespace platform
