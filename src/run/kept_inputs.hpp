#pragma once
// The two inputs of a run, which no point file may overwrite: the scan
// output, and the template, kept open since its analysis and locked for the
// whole generation, so that a second run on the same template is refused
// instead of writing the same point files at the same time. The lock ends
// with the process and leaves no file behind.

#include <span>
#include <vector>

#include "textrec/line_reader.hpp"
#include "textrec/line_writer.hpp"

namespace run {

class KeptInputs {
public:
    // Ends the run with status 1 when another run holds the template.
    KeptInputs(const textrec::LineReader& scan, textrec::LineReader template_file);

    std::span<const textrec::KeptFile> files() const { return files_; }

private:
    textrec::LineReader template_;
    std::vector<textrec::KeptFile> files_;
};

}  // namespace run
