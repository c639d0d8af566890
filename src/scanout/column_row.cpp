#include "scanout/column_row.hpp"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textrec/digits.hpp"
#include "textrec/layout.hpp"

namespace scanout {

namespace {

using Bits = RowBytes::Bits;

constexpr Bits bit(int i) { return Bits{1} << i; }
constexpr Bits columns(int first, int last) { return (bit(last + 1) - 1) & ~(bit(first) - 1); }

// The layout, by column from 0: the values end in fixed columns, each
// field's first column and the four before x are blank, a coordinate's
// point stands seven columns before its end, and a value starts late
// enough to have at most six digits (centre), eight (atomic number and
// type) or four before the point.
constexpr Bits row_columns = columns(0, static_cast<int>(column_row_length) - 1);
constexpr Bits value_ends = bit(6) | bit(17) | bit(29) | bit(45) | bit(57) | bit(69);
constexpr Bits blank_columns = bit(0) | bit(7) | bit(18) | columns(30, 34) | bit(46) | bit(58);
constexpr int point_columns[] = {39, 51, 63};
constexpr Bits points = bit(39) | bit(51) | bit(63);
constexpr Bits value_starts =
    columns(1, 6) | columns(10, 17) | columns(22, 29) | columns(35, 38) | columns(47, 50) | columns(59, 62);
constexpr int coordinate_first[] = {34, 46, 58};
constexpr int atomic_end = 17;
constexpr int coordinate_decimals = 6;

// The coordinate whose digits start in column `start` (a minus sign before
// it when `negative`) and whose field starts in `first`.
void read_coordinate(const char* line, int first, int point, int start, bool negative, double& value,
                     textrec::FixedPointCopy& copy) {
    const int whole_digits = point - start;
    const std::uint64_t whole = textrec::digits_value(textrec::load_word(line + start), whole_digits);
    const std::uint64_t fraction =
        textrec::digits_value(textrec::load_word(line + point - 1) >> 16, coordinate_decimals);
    const std::uint64_t digits = whole * 1000000 + fraction;
    // The nearest double, as the free-format reading computes it.
    const double magnitude = static_cast<double>(digits) / 1e6;
    value = negative ? -magnitude : magnitude;

    copy.ready = false;
    const int sign_first = start - (negative ? 1 : 0);
    const bool leading_zero = whole_digits > 1 && line[start] == '0';
    if (copy.width == 12 && copy.decimals == 8 && sign_first >= first + 2 && !leading_zero) {
        // The text fits ten columns: moved two columns left, with two more
        // zero decimals, it is the field itself.
        std::memcpy(copy.chars, line + first + 2, 10);
        copy.chars[10] = copy.chars[11] = '0';
        if (negative && digits == 0) copy.chars[sign_first - first - 2] = ' ';  // no sign on zero
        copy.ready = true;
    } else if (copy.width > 0 && static_cast<std::size_t>(copy.width) <= sizeof copy.chars) {
        copy.ready = textrec::fixed_point_of_digits(copy.chars, {line + start, static_cast<std::size_t>(whole_digits)},
                                                    {line + point + 1, coordinate_decimals}, negative, copy.width,
                                                    copy.decimals);
    }
}

}  // namespace

RowBytes classify_row_bytes_bytewise(const char* line) {
    RowBytes b;
    for (std::size_t i = 0; i < column_row_length; ++i) {
        if (line[i] == ' ') b.blank |= Bits{1} << i;
        if (line[i] >= '0' && line[i] <= '9') b.digit |= Bits{1} << i;
    }
    return b;
}

RowBytes classify_row_bytes(const char* line) {
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    // Sixteen bytes at a time; the last load overlaps the one before.
    std::uint64_t blanks[5], digits[5];
    constexpr int tail = static_cast<int>(column_row_length) - 16;
    constexpr int loads[] = {0, 16, 32, 48, tail};
    for (int i = 0; i < 5; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + loads[i]));
        const __m128i above_zero = _mm_sub_epi8(v, zero);
        blanks[i] = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)));
        digits[i] =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(above_zero, nine), above_zero)));
    }
    const auto join = [](const std::uint64_t(&m)[5]) {
        const std::uint64_t head = m[0] | m[1] << 16 | m[2] << 32 | m[3] << 48;
        return Bits{head} | Bits{m[4] >> (64 - tail)} << 64;
    };
    return {join(blanks), join(digits)};
#else
    return classify_row_bytes_bytewise(line);
#endif
}

bool read_column_row(std::string_view line, int field_width, int field_decimals, AtomRow& row) {
    // The digits are read a word at a time, the first byte lowest.
    if (!textrec::word_at_a_time || line.size() != column_row_length) return false;
    const char* const p = line.data();
    if (p[point_columns[0]] != '.' || p[point_columns[1]] != '.' || p[point_columns[2]] != '.') return false;
    const RowBytes b = classify_row_bytes(p);
    // The digits, with the points, make one run in each value's columns:
    // ending where the value ends, starting where it may start.
    const Bits filled = b.digit | points;
    const Bits starts = filled & ~(filled << 1);
    if ((filled & ~(filled >> 1)) != value_ends || (starts & ~value_starts) != 0 ||
        (b.blank & blank_columns) != blank_columns)
        return false;
    // Every other byte is a blank or a minus sign just before a run.
    const Bits others = row_columns & ~(filled | b.blank);
    if ((others & ~(starts >> 1)) != 0) return false;
    // Runs, and so signs, all start before column 64.
    for (auto sign = static_cast<std::uint64_t>(others); sign != 0; sign &= sign - 1)
        if (p[std::countr_zero(sign)] != '-') return false;

    auto start = static_cast<std::uint64_t>(starts);
    const auto next_value = [&](bool& negative) {
        const int column = std::countr_zero(start);
        start &= start - 1;
        negative = ((static_cast<std::uint64_t>(others) >> (column - 1)) & 1) != 0;
        return column;
    };
    bool negative = false;
    next_value(negative);  // the centre number
    const int atomic = next_value(negative);
    const auto magnitude =
        static_cast<std::int32_t>(textrec::digits_value(textrec::load_word(p + atomic), atomic_end + 1 - atomic));
    row.IELE = negative ? -magnitude : magnitude;
    next_value(negative);  // the atomic type
    double* const values[] = {&row.x, &row.y, &row.z};
    textrec::FixedPointCopy* const copies[] = {&row.x_field, &row.y_field, &row.z_field};
    for (int i = 0; i < 3; ++i) {
        const int column = next_value(negative);
        copies[i]->width = field_width;
        copies[i]->decimals = field_decimals;
        read_coordinate(p, coordinate_first[i], point_columns[i], column, negative, *values[i], *copies[i]);
    }
    return true;
}

}  // namespace scanout
