#pragma once
// Interruption of the generation loop. While an InterruptGuard lives, SIGINT
// and SIGTERM only note their number; the loop polls interrupt_signal() where
// it can stop cleanly. Before and after, both signals keep their previous
// disposition (the pause installs its own SIGTERM handler later).

#include <signal.h>

namespace textrec {

class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction previous_int_ {};
    struct sigaction previous_term_ {};
};

// The first signal noted since the guard was made, or 0.
int interrupt_signal();

}  // namespace textrec
