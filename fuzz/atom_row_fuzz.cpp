// Atom rows against the free-format reading of the same bytes: next_atom_row
// must give the values that reading gives (to the bit), end with the same
// diagnostic, and leave the file at the same line.
//
// Input: one byte choosing the read buffer ('0' the usual one, '1' 64 bytes,
// '2' 16, '3' the smallest: rows come cut), then the scan output from the
// row on.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "scanout/scan_reader.hpp"
#include "textrec/failure.hpp"
#include "textrec/freeread.hpp"
#include "textrec/line_reader.hpp"

namespace {

struct Outcome {
    int failure = 0;
    std::int32_t atomic = 0;
    std::uint64_t x = 0, y = 0, z = 0;
    std::string after;
};

// The next line, all of it however small the buffer, or "<end>".
std::string whole_next_line(textrec::LineReader& file) {
    textrec::Line line = file.next_line();
    if (line.kind != textrec::LineKind::text) return "<end>";
    std::string text(line.text);
    while (line.cut) {
        line = file.more_of_line();
        text += line.text;
    }
    return text;
}

template <class Read>
Outcome outcome(std::string_view bytes, std::size_t buffer_size, Read read) {
    textrec::LineReader file = textrec::LineReader::from_memory(bytes, scanout::scan_unit, "scan.out", buffer_size);
    Outcome o;
    try {
        const scanout::AtomRow row = read(file);
        o.atomic = row.IELE;
        o.x = std::bit_cast<std::uint64_t>(row.x);
        o.y = std::bit_cast<std::uint64_t>(row.y);
        o.z = std::bit_cast<std::uint64_t>(row.z);
    } catch (const textrec::IoFailure& e) {
        o.failure = e.number();
        return o;
    }
    o.after = whole_next_line(file);
    return o;
}

scanout::AtomRow free_format_row(textrec::LineReader& file) {
    scanout::AtomRow row;
    std::int32_t unused = 0;
    textrec::freeread(file, {textrec::into(unused), textrec::into(row.IELE), textrec::into(unused),
                             textrec::into(row.x), textrec::into(row.y), textrec::into(row.z)});
    return row;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t buffers[] = {textrec::LineReader::file_buffer_size, 64, 16, textrec::LineReader::min_buffer_size};
    const std::size_t buffer_size = buffers[data[0] % 4];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const Outcome want = outcome(bytes, textrec::LineReader::file_buffer_size, free_format_row);
    const Outcome got = outcome(bytes, buffer_size, scanout::next_atom_row);
    FUZZ_CHECK(got.failure == want.failure);
    FUZZ_CHECK(got.atomic == want.atomic);
    FUZZ_CHECK(got.x == want.x && got.y == want.y && got.z == want.z);
    FUZZ_CHECK(got.after == want.after);
    return 0;
}
