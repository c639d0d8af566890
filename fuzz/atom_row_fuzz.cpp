// Atom rows against the free-format reading of the same bytes: next_atom_row
// must give the values that reading gives (to the bit), end with the same
// diagnostic, and leave the file at the same line.
//
// Input: one byte choosing the read buffer ('0' the usual one, '1' 64 bytes,
// '2' 16, '3' the smallest: rows come cut), then the scan output from the
// row on.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "scanout/scan_reader.hpp"
#include "support/atom_row_oracle.hpp"
#include "textrec/line_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t buffers[] = {textrec::LineReader::file_buffer_size, 64, 16, textrec::LineReader::min_buffer_size};
    const std::size_t buffer_size = buffers[data[0] % 4];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const testsupport::RowOutcome want =
        testsupport::row_outcome(bytes, textrec::LineReader::file_buffer_size, testsupport::free_format_row);
    const testsupport::RowOutcome got = testsupport::row_outcome(bytes, buffer_size, scanout::next_atom_row);
    FUZZ_CHECK(got == want);
    return 0;
}
