#include "names.hpp"

#include "platform/platform.hpp"

namespace textrec {

namespace {

// The end of the name in a field: before its trailing blanks, and with
// `nuls_too` its trailing NULs as well.
std::size_t name_end(std::string_view field, std::size_t first, bool nuls_too) {
    std::size_t last = field.size();
    while (last > first && (field[last - 1] == ' ' || (nuls_too && field[last - 1] == '\0'))) --last;
    return last;
}

std::size_t name_start(std::string_view field) {
    std::size_t first = 0;
    while (first < field.size() && field[first] == ' ') ++first;
    return first;
}

}  // namespace

std::string resolve_name(std::string_view field) {
    const std::size_t first = name_start(field);
    std::string name(field.substr(first, name_end(field, first, true) - first));
    if (name.empty()) return name;
    if (platform::starts_at_home(name)) name.replace(0, 1, platform::home_directory().value_or(""));
    if (!platform::is_absolute(name)) {
        // Asked at every name: the working directory may change. Without one
        // (removed, or beyond the system's limit) the name stays relative:
        // an empty one would make it a name in the root directory.
        const std::string cwd = platform::working_directory();
        if (!cwd.empty()) name = cwd + platform::separator() + name;
    }
    return platform::full_name(name);
}

std::string typed_name(std::string_view field) {
    std::string name = resolve_name(field);
    const std::size_t first = name_start(field);
    // The trailing NULs, with any blanks among them, that the rule dropped.
    const std::size_t kept = name_end(field, first, true);
    if (!name.empty()) name.append(field.substr(kept, name_end(field, first, false) - kept));
    return name;
}

bool fileexists(std::string_view field) {
    const std::string name = resolve_name(field);
    return !name.empty() && platform::names_non_directory(name);
}

}  // namespace textrec
