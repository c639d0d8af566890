#include "scanout/scan_reader.hpp"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "scanout/column_words.hpp"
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
bool read_integer_field(const char* first, const char* end, std::int32_t& value) {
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
    if (!blank_columns(first, static_cast<std::size_t>(p - first))) return false;
    value = v;
    return true;
}

// A blank, then [blanks] [-] digits in the next four columns, a point and six
// decimals: the nearest double to it, as one division of exact doubles gives.
bool read_coordinate_field(const char* first, double& value) {
    // Columns 4 to 11: the last whole digit, the point, the six decimals.
    const std::uint64_t tail = word_at(first + 4);
    constexpr std::uint64_t point_byte = 0xFF00;
    if (first[0] != ' ' || (non_digits(tail) & ~point_byte) != 0 || (tail & point_byte) != std::uint64_t{'.'} << 8)
        return false;
    const std::uint32_t decimals = eight_digit_value(tail & ~(point_byte | 0xFF));
    // The rest of the whole part, then [-], then blanks.
    std::uint32_t whole = static_cast<std::uint32_t>(first[4] - '0');
    std::uint32_t scale = 10;
    int k = 3;
    for (; k > 0 && is_digit(first[k]); --k) {
        whole += static_cast<std::uint32_t>(first[k] - '0') * scale;
        scale *= 10;
    }
    const bool negative = k > 0 && first[k] == '-';
    if (negative) --k;
    for (; k > 0; --k)
        if (first[k] != ' ') return false;
    const double magnitude = static_cast<double>(std::uint64_t{whole} * 1000000 + decimals) / 1e6;
    value = negative ? -magnitude : magnitude;
    return true;
}

constexpr std::string_view charge_label = "Charge =";
constexpr std::string_view multiplicity_label = "Multiplicity =";

// The integer after `label` (and blanks) in `text`, from `at` on; `at` moves
// past it.
std::optional<std::int32_t> integer_after(std::string_view text, std::string_view label, std::size_t& at) {
    const std::size_t found = text.find(label, at);
    if (found == std::string_view::npos) return std::nullopt;
    std::size_t i = found + label.size();
    while (i < text.size() && text[i] == ' ') ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    const std::size_t digits = i;
    std::int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value <= INT32_MAX)
        value = value * 10 + (text[i++] - '0');
    if (i == digits || value > INT32_MAX) return std::nullopt;
    at = i;
    return static_cast<std::int32_t>(negative ? -value : value);
}

// The charge line's pair, where `head` (line `number`) holds it.
void read_charge_line(std::string_view head, std::uint64_t number, ChargeLine& pair) {
    std::size_t at = 0;
    const std::optional<std::int32_t> charge = integer_after(head, charge_label, at);
    const std::optional<std::int32_t> multiplicity =
        charge ? integer_after(head, multiplicity_label, at) : std::nullopt;
    if (charge && multiplicity) pair = {true, number, std::string(textrec::trimmed(head)), *charge, *multiplicity};
}

bool read_gaussian_row(std::string_view line, AtomRow& row) {
    if (line.size() != gaussian_row_width) return false;
    const char* const p = line.data();
    if (p[0] != ' ' || p[30] != ' ' || p[31] != ' ' || p[32] != ' ' || p[33] != ' ') return false;
    std::int32_t integers[3];
    for (int k = 0; k < 3; ++k)
        if (!read_integer_field(p + integer_fields[k][0], p + integer_fields[k][1], integers[k])) return false;
    double reals[3];
    for (int k = 0; k < 3; ++k)
        if (!read_coordinate_field(p + coordinate_fields[k], reals[k])) return false;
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

std::int32_t read_atom_count(textrec::LineReader& file, AtomCountLine* where, ChargeLine* charge) {
    // The search goes line by line to count them (the label stands near the
    // start of every output that has it), and looks at each line for the
    // charge line as well, so that the start of the file is read once.
    AtomCountLine here;
    AtomCountLine& line = where != nullptr ? *where : here;
    std::string scratch;
    for (line.number = 1;; ++line.number) {
        const textrec::Line next = file.next_line();
        if (next.kind == textrec::LineKind::failed) file.fail(textrec::diag::read_error);
        if (next.kind == textrec::LineKind::end) break;
        bool longer = false;
        const std::string_view head = file.line_head(next, label_columns, scratch, longer);
        if (charge != nullptr && !charge->found) read_charge_line(head, line.number, *charge);
        if (head.find(atom_count_label) != std::string_view::npos) {
            line.found = true;
            line.text = textrec::trimmed(head);
            file.stepback();
            break;
        }
    }
    line.stopped_at_end_mark = !line.found && file.stopped_at_end_mark();
    // The line's first word is passed over, its second value is the count.
    textrec::FixedText<79> C79TMP;
    std::int32_t NATM = 0;
    textrec::freeread(file, {textrec::into(C79TMP), textrec::into(NATM)});
    textrec::tostart(file);
    return NATM;
}

namespace {
// The label line, the rule under it, two heading lines and their rule.
void skip_table_heading(textrec::LineReader& file) {
    for (int i = 0; i < 5; ++i) textrec::freeread(file, {});
}
}  // namespace

bool next_block(textrec::LineReader& file) {
    if (loclabel(file, block_label) == 0) return false;
    skip_table_heading(file);
    return true;
}

bool next_block(textrec::LineReader& file, OptimisationEnd& after_previous) {
    static constexpr std::string_view ends[] = {optimisation_completed_label, optimisation_stopped_label};
    static_assert(optimisation_completed_label[optimisation_end_anchor] == 'z' &&
                  optimisation_stopped_label[optimisation_end_anchor] == 'z');
    textrec::WatchedTexts watched{ends, optimisation_end_anchor};
    const bool found = file.find_line_containing(block_label, label_columns, watched);
    after_previous = watched.first_met == 0   ? OptimisationEnd::completed
                     : watched.first_met == 1 ? OptimisationEnd::stopped
                                              : OptimisationEnd::none;
    if (!found) return false;
    skip_table_heading(file);
    return true;
}

AtomRow next_atom_row(textrec::LineReader& file) {
    // One row for both readings, built where the caller receives it (a
    // Gaussian row is filled in only once read whole).
    AtomRow row;
    if (textrec::fast_paths::rows) {
        const textrec::Line line = file.next_line();
        if (line.kind == textrec::LineKind::end) file.fail(textrec::diag::end_of_file);
        if (line.kind == textrec::LineKind::failed) file.fail(textrec::diag::read_error);
        if (!line.cut && read_gaussian_row(line.text, row)) return row;
        // Any other line is the free-format reading's, from its start.
        file.stepback();
    }
    std::int32_t unused = 0;
    textrec::freeread(file, {textrec::into(unused), textrec::into(row.IELE), textrec::into(unused),
                             textrec::into(row.x), textrec::into(row.y), textrec::into(row.z)});
    return row;
}

}  // namespace scanout
