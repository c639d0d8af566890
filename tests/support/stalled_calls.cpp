// Stand-ins for read(2), pread(2), ftruncate(2) and flock(2), loaded into a
// program under test with LD_PRELOAD: one of them stalls on one file, as on a
// network or user-space file system that blocks it, until a signal comes, and
// then fails with EINTR. Set by the environment:
//   PARVOLITE_TEST_STALL_FILE  the file whose calls stall (told by device and
//                              inode, whatever name the program opened it by)
//   PARVOLITE_TEST_STALL_CALL  "read", "pread", "ftruncate" or "flock": which
//                              call stalls
//   PARVOLITE_TEST_STALL_FROM  a read that starts at this offset or past it
//                              stalls (the other calls stall wherever)
//   PARVOLITE_TEST_STALL_ONCE  when set, only the first such call stalls;
//                              later ones go through as usual
//   PARVOLITE_TEST_STALL_MARK  a file made when a call stalls, for the test
//                              to know when to send its signal
// Every other call goes straight to the system.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

bool stalled_once = false;

bool is_stalled_call(const char* call) {
    const char* wanted = std::getenv("PARVOLITE_TEST_STALL_CALL");
    return wanted != nullptr && std::strcmp(wanted, call) == 0;
}

bool is_stalled_file(int fd) {
    const char* name = std::getenv("PARVOLITE_TEST_STALL_FILE");
    struct stat named {};
    struct stat opened {};
    return name != nullptr && ::stat(name, &named) == 0 && ::fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

// Whether this call stalls. A read stalls from PARVOLITE_TEST_STALL_FROM on:
// `offset` is its offset, or -1 for the descriptor's own position.
bool stalls(const char* call, int fd, off_t offset) {
    if (!is_stalled_call(call) || !is_stalled_file(fd)) return false;
    if (stalled_once && std::getenv("PARVOLITE_TEST_STALL_ONCE") != nullptr) return false;
    if (offset < 0) offset = ::lseek(fd, 0, SEEK_CUR);
    const char* from = std::getenv("PARVOLITE_TEST_STALL_FROM");
    return offset >= (from != nullptr ? std::atoll(from) : 0);
}

// The same for a call that reads nothing: it stalls wherever.
bool stalls(const char* call, int fd) { return stalls(call, fd, std::numeric_limits<off_t>::max()); }

// Waits for a signal whose handler runs, then fails as an interrupted
// call does. Every signal stays blocked until the wait, so that one sent as soon
// as the mark appears cannot come before it.
long stall() {
    sigset_t all{};
    sigfillset(&all);
    sigset_t before{};
    ::sigprocmask(SIG_BLOCK, &all, &before);
    stalled_once = true;
    if (const char* mark = std::getenv("PARVOLITE_TEST_STALL_MARK")) {
        const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    ::sigsuspend(&before);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = EINTR;
    return -1;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t n) {
    if (stalls("read", fd, -1)) return stall();
    return ::syscall(SYS_read, fd, buffer, n);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t n, off_t offset) {
    if (stalls("pread", fd, offset)) return stall();
    return ::syscall(SYS_pread64, fd, buffer, n, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t n, off_t offset) { return pread(fd, buffer, n, offset); }

extern "C" int ftruncate(int fd, off_t length) {
    if (stalls("ftruncate", fd)) return static_cast<int>(stall());
    return static_cast<int>(::syscall(SYS_ftruncate, fd, length));
}

extern "C" int flock(int fd, int operation) {
    if (stalls("flock", fd)) return static_cast<int>(stall());
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
