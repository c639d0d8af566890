#include "run/kept_inputs.hpp"

#include <string>
#include <utility>

#include "run/file_roles.hpp"

namespace run {

namespace {

// `named` is the input in its role, as a message names it.
void keep(std::vector<textrec::KeptFile>& files, const textrec::LineReader& input, std::string named) {
    const std::optional<platform::Handle> handle = input.file_handle();
    if (!handle) return;
    if (const std::optional<platform::FileFacts> facts = platform::file_facts(*handle))
        files.push_back({facts->id, std::move(named)});
}

// A point file may lead to the same terminal or device as a standard stream
// (/dev/null) and harm nothing; only a regular file would be overwritten.
void keep_stream(std::vector<textrec::KeptFile>& files, platform::Handle stream, std::string_view role) {
    if (!stream.valid()) return;
    const std::optional<platform::FileFacts> facts = platform::file_facts(stream);
    if (facts && facts->regular) files.push_back({facts->id, std::string(role)});
}

}  // namespace

KeptInputs::KeptInputs(const textrec::LineReader& scan, textrec::LineReader template_file)
    : template_(std::move(template_file)) {
    keep(files_, scan, the_scan_output(scan.name()));
    keep(files_, template_, the_template(template_.name()));
    keep_stream(files_, platform::standard_input(), standard_input_role);
    keep_stream(files_, platform::standard_output(), standard_output_role);
    keep_stream(files_, platform::standard_error(), standard_error_role);
}

}  // namespace run
