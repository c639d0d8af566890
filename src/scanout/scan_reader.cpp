#include "scanout/scan_reader.hpp"

#include <cstring>

#include "textrec/failure.hpp"
#include "textrec/fast_paths.hpp"
#include "textrec/fixed_text.hpp"
#include "textrec/freeread.hpp"

namespace scanout {

namespace {

// Gaussian's own atom row, written with 1X,I6,I11,I12,4X,3F12.6: 70 columns,
// the integers right-aligned, the coordinates with six decimals. Where each
// field starts with a blank the values are parted as the free-format reading
// parts them, so reading them at their columns gives what it gives.
constexpr std::size_t gaussian_row_width = 70;
constexpr std::size_t integer_fields[][2] = {{1, 7}, {7, 18}, {18, 30}};  // [first, end) columns
constexpr std::size_t coordinate_fields[] = {34, 46, 58};                 // first columns, 12 wide

bool is_digit(char c) { return static_cast<unsigned>(c - '0') < 10U; }

// [blanks] [-] digits in [first, end), its first column a blank; at most
// nine digits, so that it fits 32 bits.
bool integer_field(const char* first, const char* end, std::int32_t& value) {
    const char* p = end;
    std::int32_t v = 0;
    std::int32_t scale = 1;
    while (p > first + 1 && is_digit(p[-1]) && scale <= 100000000) {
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
        if (!is_digit(first[k])) return false;
        decimals = decimals * 10 + static_cast<std::uint32_t>(first[k] - '0');
    }
    int k = 4;
    std::uint32_t whole = 0;
    std::uint32_t scale = 1;
    for (; k > 0 && is_digit(first[k]); --k) {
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
    row.has_printed = true;
    std::memcpy(row.printed, p + coordinate_fields[0], sizeof row.printed);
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
        if (!line.cut && read_gaussian_row(line.text, row)) return row;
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
