#pragma once
// The oracle of the atom-row reading, for its test and its fuzz target: what
// a read of one row from given bytes comes to (the values, the diagnostic it
// ends with, the line read next), and the free-format reading of the same
// six targets that next_atom_row must equal.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scanout/scan_reader.hpp"
#include "textrec/failure.hpp"
#include "textrec/freeread.hpp"
#include "textrec/line_reader.hpp"

namespace testsupport {

struct RowOutcome {
    int failure = 0;  // the diagnostic number, 0 when the row was read
    scanout::AtomRow row;
    std::string after;  // the line read next, or "<end>"
};

// Equal values to the bit, the same diagnostic and the same next line.
inline bool operator==(const RowOutcome& a, const RowOutcome& b) {
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    return a.failure == b.failure && a.row.IELE == b.row.IELE && bits(a.row.x) == bits(b.row.x) &&
           bits(a.row.y) == bits(b.row.y) && bits(a.row.z) == bits(b.row.z) && a.after == b.after;
}

// Centre, atomic number, type and x, y, z by the free-format reading.
inline scanout::AtomRow free_format_row(textrec::LineReader& file) {
    scanout::AtomRow row;
    std::int32_t unused = 0;
    textrec::freeread(file, {textrec::into(unused), textrec::into(row.IELE), textrec::into(unused),
                             textrec::into(row.x), textrec::into(row.y), textrec::into(row.z)});
    return row;
}

// The next line, all of it however small the buffer, or "<end>".
inline std::string whole_next_line(textrec::LineReader& file) {
    textrec::Line line = file.next_line();
    if (line.kind != textrec::LineKind::text) return "<end>";
    std::string text(line.text);
    while (line.cut) {
        line = file.more_of_line();
        text += line.text;
    }
    return text;
}

// One row read by `read` from `bytes` with a read buffer of `buffer_size`.
template <class Read>
RowOutcome row_outcome(std::string_view bytes, std::size_t buffer_size, Read read) {
    textrec::LineReader file = textrec::LineReader::from_memory(bytes, scanout::scan_unit, "scan.out", buffer_size);
    RowOutcome o;
    try {
        o.row = read(file);
    } catch (const textrec::IoFailure& e) {
        o.failure = e.number();
        return o;
    }
    o.after = whole_next_line(file);
    return o;
}

}  // namespace testsupport
