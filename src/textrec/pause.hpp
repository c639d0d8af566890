#pragma once
// The closing pause of a run.

#include "console.hpp"

namespace textrec {

// Standard input from a file or pipe: prints the kill hint and waits for
// signal 15, then returns (where the system has no such signal, the answer is
// read as from a terminal). From a terminal or socket: reads one answer; a
// beginning of "CONTINUE" (any case, blanks around it, empty) returns, any
// other answer ends the run at once with status 0.
void pauserun(Console& console);

}  // namespace textrec
