#include "names.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace textrec {

namespace {

std::string working_directory() {
    std::vector<char> buf(4096);
    for (;;) {
        if (::getcwd(buf.data(), buf.size()) != nullptr) return buf.data();
        if (errno != ERANGE) return {};
        buf.resize(buf.size() * 2);
    }
}

}  // namespace

std::string resolve_name(std::string_view field) {
    std::size_t first = 0;
    while (first < field.size() && field[first] == ' ') ++first;
    std::size_t last = field.size();
    while (last > first && (field[last - 1] == ' ' || field[last - 1] == '\0')) --last;
    std::string name(field.substr(first, last - first));
    if (name.empty()) return name;
    if (name.starts_with("~/")) {
        const char* home = std::getenv("HOME");
        name.replace(0, 1, home != nullptr ? home : "");
    }
    if (!name.starts_with('/')) {
        // Without a working directory (removed, or beyond the system's limit)
        // the name stays relative: an empty one would make it a name in "/".
        const std::string cwd = working_directory();
        if (!cwd.empty()) name = cwd + "/" + name;
    }
    return name;
}

bool fileexists(std::string_view field) {
    const std::string name = resolve_name(field);
    if (name.empty()) return false;
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return false;
    return !S_ISDIR(st.st_mode);
}

}  // namespace textrec
