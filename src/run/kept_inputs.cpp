#include "run/kept_inputs.hpp"

namespace run {

namespace {

void keep(std::vector<textrec::KeptFile>& files, const textrec::LineReader& input, std::string_view role) {
    const std::optional<platform::Handle> handle = input.file_handle();
    if (!handle) return;
    if (const std::optional<platform::FileFacts> facts = platform::file_facts(*handle))
        files.push_back({facts->id, std::string(role) + " " + input.name()});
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
    keep(files_, scan, "the scan output");
    keep(files_, template_, "the template");
    keep_stream(files_, platform::standard_input(), "standard input");
    keep_stream(files_, platform::standard_output(), "standard output");
    keep_stream(files_, platform::standard_error(), "standard error");
}

}  // namespace run
