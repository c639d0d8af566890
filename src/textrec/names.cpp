#include "names.hpp"

#include "platform/platform.hpp"

namespace textrec {

std::string resolve_name(std::string_view field) {
    std::size_t first = 0;
    while (first < field.size() && field[first] == ' ') ++first;
    std::size_t last = field.size();
    while (last > first && (field[last - 1] == ' ' || field[last - 1] == '\0')) --last;
    std::string name(field.substr(first, last - first));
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

bool fileexists(std::string_view field) {
    const std::string name = resolve_name(field);
    return !name.empty() && platform::names_non_directory(name);
}

}  // namespace textrec
