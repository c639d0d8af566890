#include "scanout/scan_survey.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scanout/scan_reader.hpp"
#include "textrec/failure.hpp"
#include "textrec/fixed_text.hpp"

namespace scanout {

namespace {
constexpr std::string_view input_label = "Input orientation:";
constexpr std::string_view standard_label = "Standard orientation:";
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

}  // namespace

ChargeLine find_charge_line(textrec::LineReader& file) {
    ChargeLine found;
    file.tostart();
    std::string scratch;
    for (std::uint64_t number = 1;; ++number) {
        const textrec::Line line = file.next_line();
        if (line.kind == textrec::LineKind::failed) file.fail(textrec::diag::read_error);
        if (line.kind == textrec::LineKind::end) break;
        bool longer = false;
        const std::string_view head = file.line_head(line, label_columns, scratch, longer);
        std::size_t at = 0;
        const std::optional<std::int32_t> charge = integer_after(head, charge_label, at);
        const std::optional<std::int32_t> multiplicity =
            charge ? integer_after(head, multiplicity_label, at) : std::nullopt;
        if (charge && multiplicity) {
            found = {true, number, std::string(textrec::trimmed(head)), *charge, *multiplicity};
            break;
        }
        if (head.find(atom_count_label) != std::string_view::npos) break;
    }
    file.tostart();
    return found;
}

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
