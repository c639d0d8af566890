#pragma once
// What no point file may overwrite: the scan output, the template, and the
// run's own standard input, output and error where they are regular files
// (a shell redirection to or from a point file). The template is kept open
// from its analysis to the end of the generation, so that the file it was
// read from keeps its identity.

#include <span>
#include <vector>

#include "textrec/line_reader.hpp"
#include "textrec/line_writer.hpp"

namespace run {

class KeptInputs {
public:
    KeptInputs(const textrec::LineReader& scan, textrec::LineReader template_file);

    std::span<const textrec::KeptFile> files() const { return files_; }

private:
    textrec::LineReader template_;
    std::vector<textrec::KeptFile> files_;
};

}  // namespace run
