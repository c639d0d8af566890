#pragma once
// The run: the console dialogue and the order of the whole job.

#include <cstdint>

#include "generate/point_writer.hpp"
#include "template/template_table.hpp"
#include "textrec/console.hpp"

namespace run {

struct RunState {
    generate::PathField SCANOUTFILE;
    generate::PathField STDINPUTFILE;
    std::int32_t ISEL = 0;  // stays 0 when the answer gives no value
    generate::PathField NEWWFNFILE;
    template_::TemplateTable table;
    std::int32_t NATM = 0;
    std::int32_t IPOINT = 0;
};

// Runs the whole sequence, from the banner to the end of the pause.
void run_sequence(textrec::Console& console, RunState& state);

// Runs the program: the sequence, with every failure turned into its
// diagnostic on standard error. Returns the exit status.
int run_program();

}  // namespace run
