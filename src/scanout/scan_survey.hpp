#pragma once
// A look over a whole scan output for what its reading passed over: the
// orientation tables of each kind and a 0x1A line that stopped the reading.
// For notes only: it reads the file again from its start.

#include <cstdint>

#include "textrec/line_reader.hpp"

namespace scanout {

struct ScanSurvey {
    // Lines holding each label in their first 200 columns, in the whole file,
    // 0x1A lines passed over.
    std::int32_t zmatrix_tables = 0;
    std::int32_t input_tables = 0;
    std::int32_t standard_tables = 0;
    // The first line that holds only 0x1A (0: none), where every reading of
    // the file stops, and the "Z-Matrix orientation:" lines after it.
    std::int32_t end_mark_line = 0;
    std::int32_t zmatrix_after_end_mark = 0;
};

// Reads the file from its start to its true end; leaves it at its start.
ScanSurvey survey_scan_output(textrec::LineReader& file);

}  // namespace scanout
