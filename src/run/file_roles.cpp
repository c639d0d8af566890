/*
 * Puts a role's fixed words and one blank before a file name escaped by shown_text, so that
 * messages name files alike.
 */
#include "run/file_roles.hpp"

#include "textrec/shown_text.hpp"

namespace run {

namespace {
std::string in_role(std::string_view role, std::string_view name) {
    return std::string(role) + " " + textrec::shown_text(name);
}
}  // namespace

std::string the_template(std::string_view template_name) { return in_role(template_role, template_name); }

std::string the_scan_output(std::string_view scan_name) { return in_role(scan_output_role, scan_name); }

}  // namespace run
