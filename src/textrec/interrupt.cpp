#include "interrupt.hpp"

namespace textrec {

namespace {

volatile sig_atomic_t noted_signal = 0;

extern "C" void note_signal(int sig) {
    if (noted_signal == 0) noted_signal = sig;
}

}  // namespace

InterruptGuard::InterruptGuard() {
    noted_signal = 0;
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

int interrupt_signal() { return noted_signal; }

}  // namespace textrec
