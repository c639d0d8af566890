// A stand-in for flock(2), loaded into a program under test with LD_PRELOAD:
// every call fails with the error number PARVOLITE_TEST_FLOCK_ERRNO names, as
// on a file system that keeps no locks.

#include <cerrno>
#include <cstdlib>

extern "C" int flock(int /*fd*/, int /*operation*/) {
    const char* number = std::getenv("PARVOLITE_TEST_FLOCK_ERRNO");
    errno = number != nullptr ? std::atoi(number) : ENOLCK;
    return -1;
}
