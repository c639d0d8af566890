#include "interrupt.hpp"

#include <atomic>

namespace textrec {

namespace {

// Read by the thread that writes point files too (textrec/write_behind.hpp):
// a lock-free atomic, which a signal handler may set.
std::atomic<int> noted_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void note_signal(int sig) {
    int none = 0;
    noted_signal.compare_exchange_strong(none, sig);
}

}  // namespace

InterruptGuard::InterruptGuard() {
    noted_signal.store(0);
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls restart: the loop stops at its own checks.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previous_int_);
    sigaction(SIGTERM, &action, &previous_term_);
}

InterruptGuard::~InterruptGuard() {
    sigaction(SIGINT, &previous_int_, nullptr);
    sigaction(SIGTERM, &previous_term_, nullptr);
}

int interrupt_signal() { return noted_signal.load(std::memory_order_relaxed); }

}  // namespace textrec
