// A whole run from memory: template analysis, the atom count and the
// generation loop, with every point file written to memory. The run must
// either finish, with one console line per point and each file carrying the
// additions of its mode, or end with a diagnostic of the table.
//
// Input: the mode line, the prefix line, the template, then a line
// "@@SCAN@@" and the scan output (without that line the scan output is empty).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "generate/point_writer.hpp"
#include "scanout/scan_reader.hpp"
#include "template/template_table.hpp"
#include "textrec/failure.hpp"
#include "textrec/fixed_text.hpp"
#include "textrec/freeread.hpp"
#include "textrec/line_reader.hpp"
#include "textrec/line_writer.hpp"

namespace {

constexpr std::string_view separator = "\n@@SCAN@@\n";

std::string_view take_line(std::string_view& rest) {
    const std::size_t lf = rest.find('\n');
    const std::string_view line = rest.substr(0, lf);
    rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
    return line;
}

std::string point_number(std::int32_t point) {
    std::string digits = std::to_string(point);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return digits;
}

// The parts of a finished point file that its mode decides.
void check_point_file(const std::string& file, std::int32_t point, std::int32_t isel, std::string_view prefix) {
    const std::string number = point_number(point);
    if (generate::wants_chk(isel)) FUZZ_CHECK(file.starts_with("%chk=" + std::string(prefix) + number + ".chk\n"));
    if (generate::wants_wfn(isel)) FUZZ_CHECK(file.ends_with(std::string(prefix) + number + ".wfn\n\n"));
    FUZZ_CHECK(file.empty() || file.back() == '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string mode_line(take_line(rest));
    const std::string prefix_line(take_line(rest));
    const std::size_t split = rest.find(separator);
    const std::string template_text(rest.substr(0, split));
    const std::string scan_text(split == std::string_view::npos ? std::string_view{}
                                                                : rest.substr(split + separator.size()));

    std::string console_text;
    std::deque<std::string> files;
    std::int32_t isel = 0;
    textrec::FixedText<200> prefix(prefix_line);
    const std::string_view trimmed_prefix = textrec::trimmed(prefix.view());
    try {
        textrec::LineReader mode = textrec::LineReader::from_memory(mode_line, -4, "stdin");
        textrec::freeread(mode, {textrec::into(isel)});

        textrec::LineReader tf = textrec::LineReader::from_memory(template_text, template_::template_unit, "t.gjf");
        const template_::TemplateTable table = template_::analyse_template(tf);
        textrec::closefile(tf);
        if (!table.has_geometry_section()) return 0;  // the program stops with its own message

        textrec::LineReader scan = textrec::LineReader::from_memory(scan_text, scanout::scan_unit, "scan.out");
        const std::int32_t NATM = scanout::read_atom_count(scan);

        textrec::LineWriter console = textrec::LineWriter::to_memory(&console_text, -1, "stdout");
        textrec::FixedText<200> template_path("/work/t.gjf");
        const generate::GenerationInput input{template_path.view(), isel, prefix.view(), &table, {}, {}};
        std::int32_t opened = 0;
        const generate::PointFileOpener opener = [&](std::string_view name, std::span<const textrec::KeptFile>) {
            // Only the file before the one being opened is kept.
            if (!files.empty()) {
                check_point_file(files.back(), opened, isel, trimmed_prefix);
                files.pop_front();
            }
            ++opened;
            FUZZ_CHECK(name == "/work/t" + point_number(opened) + ".gjf");
            files.emplace_back();
            return textrec::LineWriter::to_memory(&files.back(), generate::point_unit, std::string(name));
        };
        const std::int32_t points = generate::generate_points(scan, console, input, NATM, opener).IPOINT;
        textrec::closefile(console);
        textrec::closefile(scan);
        FUZZ_CHECK(points == opened);
        if (!files.empty()) check_point_file(files.back(), points, isel, trimmed_prefix);
        std::size_t lines = 0;
        std::string_view out(console_text);
        while (!out.empty()) lines += take_line(out).starts_with(" Generating ") ? 1 : 0;
        FUZZ_CHECK(lines == static_cast<std::size_t>(points));
    } catch (const textrec::IoFailure& failure) {
        FUZZ_CHECK(!textrec::message_text(failure.number()).starts_with("unexpected"));
        FUZZ_CHECK(failure.number() != textrec::diag::read_error);
    }
    return 0;
}
