#include "scanout/scan_reader.hpp"

#include <bit>
#include <cstdint>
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

// The columns are looked at eight at a time, as one word whose lowest byte is
// the leftmost column.
std::uint64_t word_at(const char* p) {
    std::uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&w, p, sizeof w);
    } else {
        for (int k = 7; k >= 0; --k) w = w << 8 | static_cast<unsigned char>(p[k]);
    }
    return w;
}

constexpr std::uint64_t each_byte(std::uint8_t b) { return 0x0101010101010101ULL * b; }
constexpr std::uint64_t blank_word = each_byte(' ');

// The high bit of every byte of w that is not a decimal digit. No byte's sum
// carries into the next, whatever the bytes.
std::uint64_t non_digits(std::uint64_t w) {
    const std::uint64_t x = w ^ each_byte('0');
    return (((x & each_byte(0x7F)) + each_byte(0x76)) | x) & each_byte(0x80);
}

// The value of eight digits, the leftmost in the lowest byte; a zero byte
// counts as the digit 0. Pairs, then fours, then the eight are joined.
std::uint32_t eight_digit_value(std::uint64_t digits) {
    std::uint64_t v = digits & each_byte(0x0F);
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
    return static_cast<std::uint32_t>((v * 10000 + (v >> 32)) & 0xFFFFFFFFULL);
}

// Whether the n columns from p, at most 16 and all inside the row, are blank.
bool blank_columns(const char* p, std::size_t n) {
    if (n >= 8) return word_at(p) == blank_word && word_at(p + n - 8) == blank_word;
    return n == 0 || ((word_at(p) ^ blank_word) << (64 - 8 * n)) == 0;
}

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
    if (!blank_columns(first, static_cast<std::size_t>(p - first))) return false;
    value = v;
    return true;
}

// A blank, then [blanks] [-] digits in the next four columns, a point and six
// decimals: the nearest double to it, as one division of exact doubles gives.
bool coordinate_field(const char* first, double& value) {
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
    textrec::WatchedTexts watched{ends};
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
    if (textrec::use_fast_paths) {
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
