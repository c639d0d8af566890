// Atom rows in Gaussian's columns against the free-format reading: the input
// is one line (cut or padded with blanks to the row's length when byte 0 is
// even). Whenever the column reading takes it, the free-format reading must
// read the same atomic number and coordinates, and every field built must
// be the one the value formats to.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.hpp"
#include "scanout/column_row.hpp"
#include "textrec/failure.hpp"
#include "textrec/freeread.hpp"
#include "textrec/layout.hpp"
#include "textrec/line_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) line.resize(scanout::column_row_length, ' ');
    const int widths[][2] = {{12, 8}, {9, 3}, {0, 0}};
    const auto& [w, d] = widths[data[0] / 2 % 3];

    scanout::AtomRow row;
    if (!scanout::read_column_row(line, w, d, row)) return 0;
    FUZZ_CHECK(line.size() == scanout::column_row_length);

    const std::string text = line + "\n";
    textrec::LineFile file = textrec::LineFile::from_memory(text, scanout::scan_unit, "scan.out");
    std::int32_t unused = 0, atomic = 0;
    double x = 0, y = 0, z = 0;
    try {
        textrec::freeread(file, {textrec::into(unused), textrec::into(atomic), textrec::into(unused), textrec::into(x),
                                 textrec::into(y), textrec::into(z)});
    } catch (const textrec::IoFailure&) {
        FUZZ_CHECK(!"the column reading took a line the free-format reading refuses");
    }
    FUZZ_CHECK(row.IELE == atomic);
    const double values[] = {row.x, row.y, row.z};
    const double wanted[] = {x, y, z};
    const textrec::FixedPointCopy* const fields[] = {&row.x_field, &row.y_field, &row.z_field};
    for (int i = 0; i < 3; ++i) {
        FUZZ_CHECK(values[i] == wanted[i] && std::signbit(values[i]) == std::signbit(wanted[i]));
        if (fields[i]->ready) {
            char field[textrec::max_field_width];
            textrec::format_fixed_point(field, wanted[i], w, d);
            FUZZ_CHECK(std::string(fields[i]->chars, static_cast<std::size_t>(w)) ==
                       std::string(field, static_cast<std::size_t>(w)));
        }
    }
    return 0;
}
