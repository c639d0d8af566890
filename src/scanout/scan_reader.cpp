#include "scanout/scan_reader.hpp"

#include <cstring>

#include "textrec/failure.hpp"
#include "textrec/fast_paths.hpp"
#include "textrec/fixed_text.hpp"
#include "textrec/freeread.hpp"

namespace scanout {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// One value of a row at p, [sign] digits [. digits], up to a blank, a tab or
// the end of the line: its digits as an integer and the count of decimals.
// False for anything else, or more than 15 significant digits.
bool scan_plain_number(const char*& p, const char* end, bool& negative, std::uint64_t& digits, int& decimals) {
    negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    digits = 0;
    decimals = -1;
    int count = 0;
    int significant = 0;
    for (; p < end && !is_blank(*p); ++p) {
        if (*p == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (!is_digit(*p)) return false;
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
        significant += digits != 0;
        ++count;
        if (decimals >= 0) ++decimals;
    }
    return count > 0 && significant <= 15;
}

// An atom row of six plain values separated by blanks or tabs, the common
// case: the values the free-format reading gives for it. False, with nothing
// promised of `row`, for every other line; the free-format reading has it.
bool read_plain_row(std::string_view line, AtomRow& row) {
    const char* p = line.data();
    const char* const end = p + line.size();
    std::int32_t integers[3];
    double reals[3];
    for (int k = 0; k < 6; ++k) {
        while (p < end && is_blank(*p)) ++p;
        bool negative = false;
        std::uint64_t digits = 0;
        int decimals = 0;
        if (!scan_plain_number(p, end, negative, digits, decimals)) return false;
        if (k < 3) {
            // An integer: digits alone, within 32 bits.
            if (decimals >= 0 || digits > 2147483647) return false;
            integers[k] = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(digits)
                                                             : static_cast<std::int64_t>(digits));
        } else {
            // Both the digits and the power of ten are exact doubles, so one
            // division gives the nearest double to the decimal value.
            if (decimals > 22) return false;
            const double magnitude = static_cast<double>(digits) / exact_powers_of_ten[decimals < 0 ? 0 : decimals];
            reals[k - 3] = negative ? -magnitude : magnitude;
        }
    }
    row.IELE = integers[1];
    row.x = reals[0];
    row.y = reals[1];
    row.z = reals[2];
    return true;
}

// Gaussian's own atom row, written with 1X,I6,I11,I12,4X,3F12.6: 70 columns,
// the integers right-aligned, the coordinates with six decimals. Where each
// field starts with a blank the values are parted as the free-format reading
// parts them, so reading them at their columns gives what it gives.
constexpr std::size_t gaussian_row_width = 70;
constexpr std::size_t integer_fields[][2] = {{1, 7}, {7, 18}, {18, 30}};  // [first, end) columns
constexpr std::size_t coordinate_fields[] = {34, 46, 58};                 // first columns, 12 wide

bool is_digit_at(const char* p) { return static_cast<unsigned>(*p - '0') < 10U; }

// [blanks] [-] digits in [first, end), its first column a blank; at most
// nine digits, so that it fits 32 bits.
bool integer_field(const char* first, const char* end, std::int32_t& value) {
    const char* p = end;
    std::int32_t v = 0;
    std::int32_t scale = 1;
    while (p > first + 1 && is_digit_at(p - 1) && scale <= 100000000) {
        --p;
        v += (*p - '0') * scale;
        scale *= 10;
    }
    if (p == end) return false;
    if (p[-1] == '-') {
        v = -v;
        --p;
    }
    // The rest of the field, at most 11 columns, must be blank.
    static constexpr char blanks[] = "            ";
    if (std::memcmp(first, blanks, static_cast<std::size_t>(p - first)) != 0) return false;
    value = v;
    return true;
}

// A blank, then [blanks] [-] digits in the next four columns, a point and six
// decimals: the nearest double to it, as one division of exact doubles gives.
bool coordinate_field(const char* first, double& value) {
    if (first[0] != ' ' || first[5] != '.') return false;
    std::uint32_t decimals = 0;
    for (int k = 6; k < 12; ++k) {
        if (!is_digit_at(first + k)) return false;
        decimals = decimals * 10 + static_cast<std::uint32_t>(first[k] - '0');
    }
    int k = 4;
    std::uint32_t whole = 0;
    std::uint32_t scale = 1;
    for (; k > 0 && is_digit_at(first + k); --k) {
        whole += static_cast<std::uint32_t>(first[k] - '0') * scale;
        scale *= 10;
    }
    if (k == 4) return false;
    const bool negative = k > 0 && first[k] == '-';
    if (negative) --k;
    for (; k > 0; --k)
        if (first[k] != ' ') return false;
    const double magnitude = static_cast<double>(std::uint64_t{whole} * 1000000 + decimals) / 1e6;
    value = negative ? -magnitude : magnitude;
    return true;
}

bool read_gaussian_row(std::string_view line, AtomRow& row) {
    if (line.size() != gaussian_row_width) return false;
    const char* const p = line.data();
    if (p[0] != ' ' || p[30] != ' ' || p[31] != ' ' || p[32] != ' ' || p[33] != ' ') return false;
    std::int32_t integers[3];
    for (int k = 0; k < 3; ++k)
        if (!integer_field(p + integer_fields[k][0], p + integer_fields[k][1], integers[k])) return false;
    double reals[3];
    for (int k = 0; k < 3; ++k)
        if (!coordinate_field(p + coordinate_fields[k], reals[k])) return false;
    row.IELE = integers[1];
    row.x = reals[0];
    row.y = reals[1];
    row.z = reals[2];
    return true;
}

}  // namespace

int loclabel(textrec::LineReader& file, std::string_view label) {
    // Each line is looked at as it is read: a search that meets the end of
    // the file reports no match, whatever an earlier search found, so a file
    // that ends right after a table ends the run normally.
    return file.find_line_containing(label, label_columns) ? 1 : 0;
}

std::int32_t read_atom_count(textrec::LineReader& file, AtomCountLine* where) {
    // The search goes line by line to count them: the label stands near the
    // start of every output that has it.
    AtomCountLine here;
    AtomCountLine& line = where != nullptr ? *where : here;
    line.number = 1;
    line.found = file.find_line_containing(atom_count_label, label_columns, &line.number);
    line.stopped_at_end_mark = !line.found && file.stopped_at_end_mark();
    if (line.found) {
        const textrec::Line found = file.next_line();
        std::string scratch;
        bool longer = false;
        line.text = textrec::trimmed(file.line_head(found, label_columns, scratch, longer));
        file.stepback();
    }
    // The line's first word is passed over, its second value is the count.
    textrec::FixedText<79> C79TMP;
    std::int32_t NATM = 0;
    textrec::freeread(file, {textrec::into(C79TMP), textrec::into(NATM)});
    textrec::tostart(file);
    return NATM;
}

bool next_block(textrec::LineReader& file) {
    if (loclabel(file, block_label) == 0) return false;
    // The label line, the rule under it, two heading lines and their rule.
    for (int i = 0; i < 5; ++i) textrec::freeread(file, {});
    return true;
}

AtomRow next_atom_row(textrec::LineReader& file) {
    if (textrec::use_fast_paths) {
        const textrec::Line line = file.next_line();
        AtomRow row;
        if (line.kind == textrec::LineKind::end) file.fail(textrec::diag::end_of_file);
        if (line.kind == textrec::LineKind::failed) file.fail(textrec::diag::read_error);
        if (!line.cut && (read_gaussian_row(line.text, row) || read_plain_row(line.text, row))) return row;
        // Any other line is the free-format reading's, from its start.
        file.stepback();
    }
    AtomRow row;
    std::int32_t unused = 0;
    textrec::freeread(file, {textrec::into(unused), textrec::into(row.IELE), textrec::into(unused),
                             textrec::into(row.x), textrec::into(row.y), textrec::into(row.z)});
    return row;
}

}  // namespace scanout
