/*
 * Answers questions about a template whose sections are already found, working from its table of
 * lines and the bounds IGEOMSTART and IGEOMEND. Small tests on characters, fields, names and
 * numbers come first; the functions after them walk the head, the geometry or the tail and combine
 * those tests. The table is not changed, and line numbers count from 1, which leaves 0 free to
 * mean "none". Views in the results own no text, so the table must outlive them.
 */
#include "template/template_facts.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "textrec/fixed_text.hpp"

namespace template_ {

namespace {

// Plain ASCII ranges, so the answer does not depend on the locale and an accented letter's bytes
// are no letters.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The fields of a line, separated by blanks, tabs and commas; where
// `within_parentheses` holds, a separator inside parentheses separates
// nothing (a geometry row's `C(Fragment=1,Iso=13)`).
std::vector<std::string_view> split_fields(std::string_view line, bool within_parentheses) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at < line.size();) {
        // A run of separators is skipped as one, so "1,,2" gives two fields and no empty one
        // between them.
        if (is_separator(line[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        int depth = 0;
        // The depth rises only with `within_parentheses`; otherwise it stays 0 and parentheses are
        // ordinary characters. "C(Fragment=1,Iso=13) 0.0" is then two fields with it and three
        // without. An unclosed "(" takes the rest of the line into its field.
        while (end < line.size() && (depth > 0 || !is_separator(line[end]))) {
            if (within_parentheses && line[end] == '(') ++depth;
            // A ")" without a partner must not take the depth below 0, or a later "(" would fail
            // to protect its separators.
            if (line[end] == ')' && depth > 0) --depth;
            ++end;
        }
        out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

std::vector<std::string_view> fields(std::string_view line) { return split_fields(line, false); }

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
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while ".", "+"
    // and the empty text fail.
    if (digits == 0) return false;
    // D is Fortran's exponent letter for double precision. The exponent needs a digit and must
    // reach the end of the text: "1.0D-3" passes, "1.0E" and "1.0E5x" do not.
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
    // One sign is dropped before the name is stored, so "-A1" and "A1" both record A1, while
    // "--A1" is refused.
    const std::string_view name = !text.empty() && (text[0] == '-' || text[0] == '+') ? text.substr(1) : text;
    if (!is_name(name)) return false;
    if (variables != nullptr) variables->emplace(name);
    return true;
}

bool zmatrix_line(std::string_view line, std::int32_t atom, std::set<std::string, std::less<>>* variables) {
    const std::vector<std::string_view> f = fields(line);
    // `atom` counts from 1. The first atom has no references, the second one, the third two, and
    // later atoms three, so the lines need 1, 3, 5 and 7 fields.
    const std::size_t pairs = static_cast<std::size_t>(std::min(atom - 1, 3));
    if (f.empty() || !is_name(f[0])) return false;
    // A line with three references may end in a flag saying what its third
    // value is (0 a dihedral, 1 or -1 a second angle).
    const bool flag = pairs == 3 && f.size() == 8 && (f[7] == "0" || f[7] == "1" || f[7] == "-1");
    if (f.size() != 1 + 2 * pairs && !flag) return false;
    std::vector<int> references;
    for (std::size_t k = 0; k < pairs; ++k) {
        const std::string_view reference = f[1 + 2 * k];
        // Six digits at most keep std::stoi within an int, so it cannot throw for a long run of
        // digits.
        if (!is_unsigned_integer(reference) || reference.size() > 6) return false;
        const int number = std::stoi(std::string(reference));
        // A reference names an atom defined on an earlier line, and the check after this one
        // refuses the same atom twice: for atom 3, "H 1 R 1 A" fails.
        if (number < 1 || number >= atom) return false;
        if (std::find(references.begin(), references.end(), number) != references.end()) return false;
        references.push_back(number);
        // Names from the pairs before a failing one stay in `variables`; a caller that passes a
        // set has to drop it when the line is refused.
        if (!is_zmatrix_value(f[2 + 2 * k], variables)) return false;
    }
    return true;
}

// The variables that a Z-matrix geometry uses; nothing when any of its lines
// is no Z-matrix line.
std::optional<std::set<std::string, std::less<>>> zmatrix_variables(const TemplateTable& table) {
    if (table.IGEOMSTART < 1 || table.IGEOMSTART > table.IGEOMEND) return std::nullopt;
    std::set<std::string, std::less<>> variables;
    // The atom number is the line's place in the geometry, not in the table. One line that does
    // not fit discards the whole set, so a Cartesian geometry, whose first row already has four
    // fields instead of one, gives nothing.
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
    // Taken before the blanks are trimmed, since afterwards "R1 1.09" could not be told from a
    // name running straight into other text. For "R1 = 1.09" the name is "R1", the rest becomes "=
    // 1.09" and then "1.09".
    const bool blank_after_name = !rest.empty() && is_blank(rest.front());
    rest = without_blanks(rest);
    const bool equals = !rest.empty() && rest.front() == '=';
    if (equals) rest = without_blanks(rest.substr(1));
    // The value must be a number to the end of the line, so "R1=" and "R1 1.09 F" assign nothing.
    if (!is_name(name) || !(equals || blank_after_name) || !is_number(rest)) return {};
    return name;
}

bool starts_with_letters(std::string_view text, std::string_view letters) {
    return text.size() >= letters.size() && same_letters(text.substr(0, letters.size()), letters);
}

// The fields of a geometry line: separated by blanks, tabs and commas outside
// parentheses.
std::vector<std::string_view> row_fields(std::string_view line) { return split_fields(line, true); }

bool is_integer(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    return is_unsigned_integer(text);
}

// A 32-bit integer with an optional sign.
std::optional<std::int32_t> integer_value(std::string_view text) {
    if (!is_integer(text)) return std::nullopt;
    const bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    for (const char c : text) {
        value = value * 10 + (c - '0');
        // The limit is one above INT32_MAX because -2147483648 is a valid result; the test after
        // the sign is applied refuses the positive 2147483648. Checking after each digit also
        // keeps the 64-bit sum from overflowing on a long text.
        if (value > std::int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// A Cartesian row that carries more than an element and its coordinates.
bool carries_more(std::string_view line) {
    const std::vector<std::string_view> f = row_fields(line);
    if (f.empty()) return false;
    if (f[0].find_first_of("-(") != std::string_view::npos) return true;
    // An element and three coordinates make four fields, so a shorter or equal row has nothing
    // extra.
    if (f.size() < 5) return false;
    // An atom number in the second and fourth fields: a Z-matrix line, as
    // "C 2 1.5 1 120.0".
    if (is_unsigned_integer(f[1]) && is_unsigned_integer(f[3])) return false;
    // "C -1 0.0 0.0 0.0" has a freeze code, an integer followed by three numbers; "C 0.0 0.0 0.0
    // H" has something after its coordinates.
    const bool freeze_code = is_integer(f[1]) && is_number(f[2]) && is_number(f[3]) && is_number(f[4]);
    const bool after_coordinates = is_number(f[1]) && is_number(f[2]) && is_number(f[3]);
    return freeze_code || after_coordinates;
}

}  // namespace

std::vector<std::int32_t> copied_cut_lines(const TemplateTable& table) {
    // The geometry lines are left out. With both bounds at 0 the whole list is kept, since line
    // numbers start at 1.
    std::vector<std::int32_t> lines;
    for (const std::int32_t i : table.cut_lines)
        if (i < table.IGEOMSTART || i > table.IGEOMEND) lines.push_back(i);
    return lines;
}

std::vector<std::int32_t> marked_non_route_lines(const TemplateTable& table) {
    std::vector<std::int32_t> lines;
    // The bound on NLINE is needed as well: IGEOMSTART can lie past the last line when the
    // template ends with its head, and entry() does not check its index.
    for (std::int32_t i = 1; i < table.IGEOMSTART && i <= table.NLINE; ++i) {
        const std::string_view entry = table.entry(i).view();
        const std::size_t first = entry.find_first_not_of(' ');
        // The test for npos comes first, as a blank line has no character to index.
        if (first != std::string_view::npos && entry[first] != '#' && textrec::findtext(entry, "#") != 0)
            lines.push_back(i);
    }
    return lines;
}

bool is_zmatrix_line(std::string_view line, std::int32_t atom) { return zmatrix_line(line, atom, nullptr); }

std::optional<LineRange> copied_variables(const TemplateTable& table) {
    if (!table.geometry_closed) return std::nullopt;
    const std::optional<std::set<std::string, std::less<>>> variables = zmatrix_variables(table);
    if (!variables || variables->empty()) return std::nullopt;
    LineRange block{table.IGEOMEND + 2, 0};
    bool sets_a_variable = false;
    for (std::int32_t i = block.first; i <= table.NLINE; ++i) {
        const std::string_view entry = table.entry(i).view();
        const std::string_view name = assigned_name(entry);
        // The first line that neither assigns nor heads a block ends the run; a blank line does so
        // too.
        if (name.empty() && !is_block_heading(entry)) break;
        sets_a_variable = sets_a_variable || variables->contains(name);
        block.last = i;
    }
    // Headings, or assignments to names the geometry does not use, are not enough. Past this test
    // at least one line was accepted, so `last` is not below `first`.
    if (!sets_a_variable) return std::nullopt;
    return block;
}

std::optional<LineRange> route_lines(const TemplateTable& table) {
    // With IGEOMSTART at 0 this is negative, the loop does not run and no route is reported.
    const std::int32_t head_end = std::min(table.IGEOMSTART - 1, table.NLINE);
    for (std::int32_t i = 1; i <= head_end; ++i) {
        const std::string_view text = without_blanks(table.entry(i).view());
        if (text.empty() || text[0] != '#') continue;
        LineRange route{i, i};
        while (route.last < head_end && !textrec::sametext(table.entry(route.last + 1).view(), " ")) ++route.last;
        return route;
    }
    return std::nullopt;
}

std::optional<RouteKeyword> route_keyword(const TemplateTable& table, std::initializer_list<std::string_view> names,
                                          bool with_value) {
    const std::optional<LineRange> route = route_lines(table);
    if (!route) return std::nullopt;
    const auto ends_word = [](char c) { return is_blank(c) || c == ',' || c == '=' || c == '('; };
    for (std::int32_t i = route->first; i <= route->last; ++i) {
        const std::string_view line = table.entry(i).view();
        // Each position is tried as the start of a word, so the match that stands earliest in the
        // route wins, whatever the order of `names`. The start of a line counts as following a
        // blank. A word right after "(" or "=" is not tried.
        for (std::size_t at = 0; at < line.size(); ++at) {
            const char before = at == 0 ? ' ' : line[at - 1];
            // In "#POpt" both "POpt", after the "#", and "Opt", after the "#P", are tried, because
            // the letter may be a print level or part of the word.
            const bool after_hash_letter =
                at >= 2 && line[at - 2] == '#' && std::string_view("PpNnTt").find(before) != std::string_view::npos;
            if (!(is_blank(before) || before == ',' || before == '#' || after_hash_letter)) continue;
            std::size_t end = at;
            while (end < line.size() && !ends_word(line[end])) ++end;
            const std::string_view word = line.substr(at, end - at);
            // The "=" must touch the word: "opt=tight" qualifies, "opt =tight" and "opt(tight)" do
            // not.
            if (with_value && (end == line.size() || line[end] != '=')) continue;
            for (const std::string_view name : names)
                if (same_letters(word, name)) return RouteKeyword{i, word};
        }
    }
    return std::nullopt;
}

std::int32_t further_job_step(const TemplateTable& table) {
    for (std::int32_t i = table.IGEOMEND + 1; i <= table.NLINE; ++i)
        if (starts_with_letters(without_blanks(table.entry(i).view()), "--Link1--")) return i;
    return 0;
}

std::int32_t first_row_carrying_more(const TemplateTable& table) {
    for (std::int32_t i = table.IGEOMSTART; i <= table.IGEOMEND; ++i) {
        const std::string_view line = table.entry(i).view();
        if (!is_zmatrix_line(line, i - table.IGEOMSTART + 1) && carries_more(line)) return i;
    }
    return 0;
}

std::vector<GeometryLabel> geometry_labels(const TemplateTable& table) {
    std::vector<GeometryLabel> labels;
    for (std::int32_t i = table.IGEOMSTART; i <= table.IGEOMEND; ++i) {
        const std::vector<std::string_view> f = row_fields(table.entry(i).view());
        // A row without fields still gets an entry with an empty label, so entry k of the result
        // belongs to line IGEOMSTART + k.
        labels.push_back({i, f.empty() ? std::string_view() : f[0]});
    }
    return labels;
}

std::optional<ChargeAndMultiplicity> charge_and_multiplicity(const TemplateTable& table) {
    // The line just above the geometry closes the head. An IGEOMSTART of 0 or 1 gives a number
    // below 1 and is refused, as is a line past the table.
    const std::int32_t i = table.IGEOMSTART - 1;
    if (i < 1 || i > table.NLINE) return std::nullopt;
    const std::vector<std::string_view> f = fields(table.entry(i).view());
    // Fields after the second are ignored: "0 1 0 1" gives charge 0 and multiplicity 1.
    if (f.size() < 2) return std::nullopt;
    const std::optional<std::int32_t> charge = integer_value(f[0]);
    const std::optional<std::int32_t> multiplicity = integer_value(f[1]);
    if (!charge || !multiplicity) return std::nullopt;
    return ChargeAndMultiplicity{i, *charge, *multiplicity};
}

}  // namespace template_
