#include "run/kept_inputs.hpp"

#include "run/stop_messages.hpp"
#include "textrec/failure.hpp"

namespace run {

namespace {

void keep(std::vector<textrec::KeptFile>& files, const textrec::LineReader& input, std::string_view role) {
    const std::optional<platform::Handle> handle = input.file_handle();
    if (!handle) return;
    if (const std::optional<platform::FileFacts> facts = platform::file_facts(*handle))
        files.push_back({facts->id, std::string(role) + " " + input.name()});
}

}  // namespace

KeptInputs::KeptInputs(const textrec::LineReader& scan, textrec::LineReader template_file)
    : template_(std::move(template_file)) {
    const std::optional<platform::Handle> handle = template_.file_handle();
    if (handle && !platform::try_lock_exclusive(*handle))
        throw textrec::ExitWith{textrec::exit_status::refused, template_in_use_refusal(template_.name())};
    keep(files_, scan, "the scan output");
    keep(files_, template_, "the template");
}

}  // namespace run
