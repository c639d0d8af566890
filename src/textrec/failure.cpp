#include "failure.hpp"

#include <cerrno>
#include <string>

namespace textrec {

namespace {

struct Message {
    int number;
    std::string_view text;
};

constexpr Message messages[] = {
    {diag::permission_denied, "permission to access file denied, unit %d, file %s"},
    {diag::end_of_file, "end-of-file during read, unit %d, file %s"},
    {diag::file_not_found, "file not found, unit %d, file %s"},
    {diag::open_failure, "open failure, unit %d, file %s"},
    {diag::write_error, "error during write, unit %d, file %s"},
    {diag::read_error, "error during read, unit %d, file %s"},
    {diag::name_error, "file name specification error, unit %d, file %s"},
    {diag::write_readonly, "write to READONLY file, unit %d, file %s"},
    {diag::syntax_error, "list-directed I/O syntax error, unit %d, file %s"},
    {diag::conversion_error, "input conversion error, unit %d, file %s"},
    {diag::record_overflow, "output statement overflows record, unit %d, file %s"},
};

}  // namespace

std::string_view message_text(int number) {
    for (const Message& m : messages)
        if (m.number == number) return m.text;
    return "unexpected input/output failure, unit %d, file %s";
}

std::string diagnostic_line(int number, int unit, std::string_view file) {
    std::string line = "parvolite: severe (" + std::to_string(number) + "): ";
    const std::string_view text = message_text(number);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'd') {
            line += std::to_string(unit);
            ++i;
        } else if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
            line.append(file);
            ++i;
        } else {
            line += text[i];
        }
    }
    return line;
}

IoFailure::IoFailure(int number, int unit, std::string file)
    : number_(number), unit_(unit), file_(std::move(file)), line_(diagnostic_line(number_, unit_, file_)) {}

int open_errno_diagnostic(int err) {
    switch (err) {
        case ENOENT: return diag::file_not_found;
        case EACCES:
        case EPERM: return diag::permission_denied;
        case ENOTDIR:
        case ENAMETOOLONG: return diag::name_error;
        default: return diag::open_failure;
    }
}

}  // namespace textrec
