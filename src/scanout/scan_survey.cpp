/*
 * Counts the orientation labels over a whole scan output, carrying on past 0x1A lines to the true
 * end. The reader's position is shared with the caller: it is rewound before the pass and again
 * before returning, so the place held earlier is lost.
 */
#include "scanout/scan_survey.hpp"

#include <cstdint>
#include <string_view>

#include "scanout/scan_reader.hpp"
#include "textrec/failure.hpp"
#include "textrec/fixed_text.hpp"

namespace scanout {

namespace {
constexpr std::string_view input_label = "Input orientation:";
constexpr std::string_view standard_label = "Standard orientation:";
}  // namespace

ScanSurvey survey_scan_output(textrec::LineReader& file) {
    ScanSurvey survey;
    file.tostart();
    std::string scratch;
    for (std::int32_t number = 1;; ++number) {
        const textrec::Line line = file.next_line();
        if (line.kind == textrec::LineKind::failed) file.fail(textrec::diag::read_error);
        if (line.kind == textrec::LineKind::end) {
            if (!file.stopped_at_end_mark()) break;
            if (survey.end_mark_line == 0) survey.end_mark_line = number;
            continue;
        }
        bool longer = false;
        const std::string_view head = file.line_head(line, label_columns, scratch, longer);
        if (head.find(block_label) != std::string_view::npos) {
            ++survey.zmatrix_tables;
            if (survey.end_mark_line != 0) ++survey.zmatrix_after_end_mark;
        }
        if (head.find(input_label) != std::string_view::npos) ++survey.input_tables;
        if (head.find(standard_label) != std::string_view::npos) ++survey.standard_tables;
    }
    file.tostart();
    return survey;
}

}  // namespace scanout
