/*
 * Works out facts about a template table without changing it: which lines were cut, which lines
 * before the geometry hold a stray "#", and which block after the geometry sets its variables. The
 * last rests on two readings. First zmatrix_variables checks the geometry line by line through
 * zmatrix_line and collects the variable names; then copied_variables walks the lines behind it,
 * matching the names they assign against that set. Entries are numbered from 1, and a geometry
 * that is not wholly a Z-matrix yields no variables at all.
 */
#include "template/template_facts.hpp"

#include <algorithm>
#include <set>
#include <string>

#include "textrec/fixed_text.hpp"

namespace template_ {

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Splits at runs of blanks, tabs and commas, so no field is ever empty: "H, 1  R1" gives "H", "1"
// and "R1". The views point into `line` and are valid only as long as its text.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at < line.size();) {
        if (is_separator(line[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < line.size() && !is_separator(line[end])) ++end;
        out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

// A letter, then letters, digits or underscores.
bool is_name(std::string_view text) {
    if (text.empty() || !is_letter(text[0])) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return is_letter(c) || is_digit(c) || c == '_'; });
}

bool is_unsigned_integer(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

// [sign] digits [. [digits]] or [sign] . digits, then an optional exponent.
bool is_number(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t digits = 0;
    while (at < text.size() && is_digit(text[at])) ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && is_digit(text[at])) ++at, ++digits;
    }
    // Refuses a lone sign or point, while "5." and ".5" pass with one digit each.
    if (digits == 0) return false;
    // An exponent letter must be followed by digits: "1.0D-3" is a number, "1.0D" is not, as
    // is_unsigned_integer refuses empty text.
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        return is_unsigned_integer(text.substr(at));
    }
    return at == text.size();
}

// A value of a Z-matrix line: a number, or a variable with an optional sign
// (its name then goes into `variables`).
bool is_zmatrix_value(std::string_view text, std::set<std::string, std::less<>>* variables) {
    if (is_number(text)) return true;
    // The sign is dropped before the name is stored, so "D1" and "-D1" are one variable.
    const std::string_view name = !text.empty() && (text[0] == '-' || text[0] == '+') ? text.substr(1) : text;
    if (!is_name(name)) return false;
    if (variables != nullptr) variables->emplace(name);
    return true;
}

// Checks one line as the `atom`-th of a Z-matrix, counted from 1. On false, `variables` may
// already hold names from the line's earlier fields, so the caller must discard the set, as
// zmatrix_variables does.
bool zmatrix_line(std::string_view line, std::int32_t atom, std::set<std::string, std::less<>>* variables) {
    const std::vector<std::string_view> f = fields(line);
    // The first atom has no reference, the second one, the third two and later ones three, so the
    // lines need 1, 3, 5 and 7 fields.
    const std::size_t pairs = static_cast<std::size_t>(std::min(atom - 1, 3));
    if (f.empty() || !is_name(f[0])) return false;
    // A line with three references may end in a flag saying what its third
    // value is (0 a dihedral, 1 or -1 a second angle).
    const bool flag = pairs == 3 && f.size() == 8 && (f[7] == "0" || f[7] == "1" || f[7] == "-1");
    if (f.size() != 1 + 2 * pairs && !flag) return false;
    std::vector<int> references;
    for (std::size_t k = 0; k < pairs; ++k) {
        const std::string_view reference = f[1 + 2 * k];
        // Six digits at most keep the number within int, so std::stoi below cannot throw.
        if (!is_unsigned_integer(reference) || reference.size() > 6) return false;
        const int number = std::stoi(std::string(reference));
        // A reference must name an earlier atom: the third line may use 1 or 2 but not 3. The test
        // after this one also refuses the same atom twice in a line.
        if (number < 1 || number >= atom) return false;
        if (std::find(references.begin(), references.end(), number) != references.end()) return false;
        references.push_back(number);
        if (!is_zmatrix_value(f[2 + 2 * k], variables)) return false;
    }
    return true;
}

// The variables that a Z-matrix geometry uses; nothing when any of its lines
// is no Z-matrix line.
std::optional<std::set<std::string, std::less<>>> zmatrix_variables(const TemplateTable& table) {
    // An empty or unset range is refused here; otherwise the loop would not run and an empty set
    // would pass for a Z-matrix without variables.
    if (table.IGEOMSTART < 1 || table.IGEOMSTART > table.IGEOMEND) return std::nullopt;
    std::set<std::string, std::less<>> variables;
    for (std::int32_t i = table.IGEOMSTART; i <= table.IGEOMEND; ++i)
        if (!zmatrix_line(table.entry(i).view(), i - table.IGEOMSTART + 1, &variables)) return std::nullopt;
    return variables;
}

std::string_view without_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

bool same_letters(std::string_view a, std::string_view b) {
    // The length test comes first because std::equal is given only the end of `a`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// "Variables:" or "Constants:", the lines that head the blocks of values.
bool is_block_heading(std::string_view line) {
    const std::string_view text = without_blanks(line);
    return same_letters(text, "Variables:") || same_letters(text, "Constants:");
}

// The name a line "name=value" or "name value" assigns; empty for any other.
std::string_view assigned_name(std::string_view line) {
    const std::string_view text = without_blanks(line);
    std::size_t end = 0;
    while (end < text.size() && !is_blank(text[end]) && text[end] != '=') ++end;
    const std::string_view name = text.substr(0, end);
    std::string_view rest = text.substr(end);
    // Must be noted before the blanks are trimmed off: in "R1 1.09" the blank is all that parts
    // name and value. "R1 = 1.09" and "R1=1.09" pass through the equals sign instead.
    const bool blank_after_name = !rest.empty() && is_blank(rest.front());
    rest = without_blanks(rest);
    const bool equals = !rest.empty() && rest.front() == '=';
    if (equals) rest = without_blanks(rest.substr(1));
    if (!is_name(name) || !(equals || blank_after_name) || !is_number(rest)) return {};
    return name;
}

}  // namespace

std::vector<std::int32_t> copied_cut_lines(const TemplateTable& table) {
    std::vector<std::int32_t> lines;
    // Keeps only lines outside the geometry, both ends of which count as inside.
    for (const std::int32_t i : table.cut_lines)
        if (i < table.IGEOMSTART || i > table.IGEOMEND) lines.push_back(i);
    return lines;
}

std::vector<std::int32_t> marked_non_route_lines(const TemplateTable& table) {
    std::vector<std::int32_t> lines;
    // Stops before the geometry or at the last line held, whichever comes first, so no entry past
    // NLINE is read.
    for (std::int32_t i = 1; i < table.IGEOMSTART && i <= table.NLINE; ++i) {
        const std::string_view entry = table.entry(i).view();
        const std::size_t first = entry.find_first_not_of(' ');
        // A line whose first character after blanks is "#" is left out, as is a blank line; what
        // remains is a "#" further along, as in "job #2".
        if (first != std::string_view::npos && entry[first] != '#' && textrec::findtext(entry, "#") != 0)
            lines.push_back(i);
    }
    return lines;
}

bool is_zmatrix_line(std::string_view line, std::int32_t atom) { return zmatrix_line(line, atom, nullptr); }

std::optional<LineRange> copied_variables(const TemplateTable& table) {
    if (!table.geometry_closed) return std::nullopt;
    const std::optional<std::set<std::string, std::less<>>> variables = zmatrix_variables(table);
    // A Z-matrix written wholly in numbers has no variables for a block to set.
    if (!variables || variables->empty()) return std::nullopt;
    LineRange block{table.IGEOMEND + 2, 0};
    bool sets_a_variable = false;
    for (std::int32_t i = block.first; i <= table.NLINE; ++i) {
        const std::string_view entry = table.entry(i).view();
        const std::string_view name = assigned_name(entry);
        // The block runs on over headings and assignments and ends before the first line that is
        // neither, a blank one included.
        if (name.empty() && !is_block_heading(entry)) break;
        // A heading has an empty name, which is never in the set, so it extends the block without
        // counting as an assignment.
        sets_a_variable = sets_a_variable || variables->contains(name);
        block.last = i;
    }
    // Assignments to names the geometry does not use are not enough. This also covers a block with
    // no lines, so the initial last line of 0 is never returned.
    if (!sets_a_variable) return std::nullopt;
    return block;
}

}  // namespace template_
