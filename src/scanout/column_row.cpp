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

constexpr int tail_first = static_cast<int>(column_row_length) - 16;

// The bits of the columns First to First + Width - 1, the first lowest.
template <int First, int Width>
std::uint32_t field_bits(const ClassBits& bits) {
    static_assert(Width < 32 && First + Width <= static_cast<int>(column_row_length));
    constexpr std::uint32_t mask = (1u << Width) - 1;
    if constexpr (First + Width <= 64)
        return static_cast<std::uint32_t>(bits.head >> First) & mask;
    else
        return (bits.tail >> (First - tail_first)) & mask;
}

struct RightAligned {
    int first = 0;  // the field's column of the first digit
    bool negative = false;
};

// Whether a field of Width columns from column First holds blanks, at most a
// minus sign, and then the run `digits` ending in its last column, with a
// blank in its first column (which parts it from the value before).
template <int First, int Width>
bool right_aligned(const char* line, std::uint32_t digits, std::uint32_t blanks, RightAligned& out) {
    const std::uint32_t lowest = digits & (0u - digits);
    if (digits == 0 || digits + lowest != 1u << Width) return false;
    out.first = std::countr_zero(lowest);
    const std::uint32_t before = lowest - 1;
    const std::uint32_t not_blank = before & ~blanks;
    out.negative = not_blank != 0;
    if (out.negative && (not_blank != lowest >> 1 || line[First + out.first - 1] != '-')) return false;
    return ((before & ~not_blank) & 1) != 0;
}

constexpr int most_integer_digits = 8;

template <int First, int Width>
bool read_integer(const char* line, const RowBytes& b, std::int32_t* value) {
    RightAligned field;
    if (!right_aligned<First, Width>(line, field_bits<First, Width>(b.digit), field_bits<First, Width>(b.blank),
                                     field) ||
        Width - field.first > most_integer_digits)
        return false;
    if (value != nullptr) {
        const auto magnitude = static_cast<std::int32_t>(
            textrec::digits_value(textrec::load_word(line + First + field.first), Width - field.first));
        *value = field.negative ? -magnitude : magnitude;
    }
    return true;
}

// In a coordinate's twelve columns: the point in the sixth, and a digit in
// the fifth and in each of the last six.
constexpr int point_column = 5;
constexpr std::uint32_t always_digits = 0xFD0;
constexpr int coordinate_decimals = 6;

template <int First>
bool read_coordinate(const char* line, const RowBytes& b, double& value, textrec::FixedPointCopy& copy) {
    const char* const f = line + First;
    const std::uint32_t digits = field_bits<First, 12>(b.digit);
    RightAligned field;
    if (f[point_column] != '.' || (digits & always_digits) != always_digits ||
        !right_aligned<First, 12>(line, digits | 1u << point_column, field_bits<First, 12>(b.blank), field))
        return false;
    // The blank first column leaves one to four whole digits.
    const int whole_digits = point_column - field.first;
    const std::uint64_t whole = textrec::digits_value(textrec::load_word(f + field.first), whole_digits);
    const std::uint64_t fraction = textrec::digits_value(textrec::load_word(f + 4) >> 16, coordinate_decimals);
    const std::uint64_t all_digits = whole * 1000000 + fraction;
    // The nearest double, as the free-format reading computes it.
    const double magnitude = static_cast<double>(all_digits) / 1e6;
    value = field.negative ? -magnitude : magnitude;

    copy.ready = false;
    const int sign_first = field.first - (field.negative ? 1 : 0);
    const bool leading_zero = whole_digits > 1 && f[field.first] == '0';
    if (copy.width == 12 && copy.decimals == 8 && sign_first >= 2 && !leading_zero) {
        // The text fits ten columns: moved two columns left, with two more
        // zero decimals, it is the field itself.
        std::memcpy(copy.chars, f + 2, 10);
        copy.chars[10] = copy.chars[11] = '0';
        if (field.negative && all_digits == 0) copy.chars[sign_first - 2] = ' ';  // no sign on zero
        copy.ready = true;
    } else if (copy.width > 0 && static_cast<std::size_t>(copy.width) <= sizeof copy.chars) {
        copy.ready =
            textrec::fixed_point_of_digits(copy.chars, {f + field.first, static_cast<std::size_t>(whole_digits)},
                                           {f + 6, coordinate_decimals}, field.negative, copy.width, copy.decimals);
    }
    return true;
}

}  // namespace

RowBytes classify_row_bytes_bytewise(const char* line) {
    RowBytes b;
    const auto mark = [](ClassBits& bits, std::size_t i) {
        if (i < 64) bits.head |= std::uint64_t{1} << i;
        if (i >= static_cast<std::size_t>(tail_first)) bits.tail |= 1u << (i - tail_first);
    };
    for (std::size_t i = 0; i < column_row_length; ++i) {
        if (line[i] == ' ') mark(b.blank, i);
        if (line[i] >= '0' && line[i] <= '9') mark(b.digit, i);
    }
    return b;
}

RowBytes classify_row_bytes(const char* line) {
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    RowBytes b;
    const auto classify16 = [&](int at, std::uint32_t& blanks, std::uint32_t& digits) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at));
        const __m128i above_zero = _mm_sub_epi8(v, zero);
        blanks = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)));
        digits =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(above_zero, nine), above_zero)));
    };
    for (int at = 0; at < 64; at += 16) {
        std::uint32_t blanks = 0, digits = 0;
        classify16(at, blanks, digits);
        b.blank.head |= std::uint64_t{blanks} << at;
        b.digit.head |= std::uint64_t{digits} << at;
    }
    classify16(tail_first, b.blank.tail, b.digit.tail);
    return b;
#else
    return classify_row_bytes_bytewise(line);
#endif
}

bool read_column_row(std::string_view line, int field_width, int field_decimals, AtomRow& row) {
    // The digits are read a word at a time, the first byte lowest.
    if (!textrec::word_at_a_time || line.size() != column_row_length) return false;
    const char* const p = line.data();
    const RowBytes b = classify_row_bytes(p);
    row.x_field.width = row.y_field.width = row.z_field.width = field_width;
    row.x_field.decimals = row.y_field.decimals = row.z_field.decimals = field_decimals;
    // Four blanks between the integers and the coordinates.
    return field_bits<30, 4>(b.blank) == 0xF && read_integer<0, 7>(p, b, nullptr) &&
           read_integer<7, 11>(p, b, &row.IELE) && read_integer<18, 12>(p, b, nullptr) &&
           read_coordinate<34>(p, b, row.x, row.x_field) && read_coordinate<46>(p, b, row.y, row.y_field) &&
           read_coordinate<58>(p, b, row.z, row.z_field);
}

}  // namespace scanout
