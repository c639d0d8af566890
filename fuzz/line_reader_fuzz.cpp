// The line reader over memory, driven by a script of operations (read_record,
// stepback, tostart, a line read in its parts, the label search), against the
// line model: the same lines, the same end-of-file points and the same
// position after every step back. The script runs twice: with the file
// buffer, and with a buffer so small that most lines come cut.
//
// Input: byte 0 is the script length k, bytes 1..k the script, the rest the
// file.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "support/line_model.hpp"
#include "textrec/fixed_text.hpp"
#include "textrec/line_reader.hpp"

namespace {

using testsupport::LineModel;
using textrec::LineKind;
using textrec::LineReader;

constexpr std::string_view labels[] = {"a", "b", "ab", "ba", "aa", "Z-M", " a"};
constexpr std::size_t column_limits[] = {1, 2, 3, 4, 6, 10, 200, 200};
// Texts the label search looks out for as well, sharing bytes with the labels.
constexpr std::string_view watched_texts[] = {"ab", "ba", "b a"};

void check_read_record(LineReader& reader, LineModel& model, std::size_t width) {
    std::string field(width, '#');
    const std::string before = field;
    bool cut = false;
    bool cut_text = false;
    const int status = textrec::read_record(reader, field.data(), width, &cut, &cut_text);
    const std::optional<std::string> want = model.read();
    if (!want) {
        FUZZ_CHECK(status == textrec::read_end);
        FUZZ_CHECK(field == before);
        return;
    }
    FUZZ_CHECK(status == textrec::read_ok);
    std::string expected(width, '#');
    textrec::store_text(expected.data(), width, *want);
    FUZZ_CHECK(field == expected);
    FUZZ_CHECK(cut == (want->size() > width));
    FUZZ_CHECK(cut_text == (want->size() > width && want->find_first_not_of(' ', width) != std::string::npos));
}

// The line's parts until `wanted` bytes are had (the rest is left for the
// next read to pass over), or all of them.
void check_parts(LineReader& reader, LineModel& model, std::size_t wanted) {
    textrec::Line part = reader.next_line();
    const std::optional<std::string> want = model.read();
    if (!want) {
        FUZZ_CHECK(part.kind == LineKind::end);
        return;
    }
    FUZZ_CHECK(part.kind == LineKind::text);
    std::string text(part.text);
    while (part.cut && text.size() < wanted) {
        part = reader.more_of_line();
        FUZZ_CHECK(part.kind == LineKind::text);
        text += part.text;
    }
    FUZZ_CHECK(text.size() <= want->size());
    FUZZ_CHECK(want->compare(0, text.size(), text) == 0);
    if (!part.cut) FUZZ_CHECK(text.size() == want->size());
}

void run_script(std::string_view content, const std::uint8_t* script, std::size_t script_len, std::size_t buffer_size) {
    LineModel model(content);
    LineReader reader = LineReader::from_memory(content, 10, "memory", buffer_size);
    for (std::size_t i = 0; i < script_len; ++i) {
        const unsigned op = script[i] % 6;
        const unsigned param = script[i] / 6;
        switch (op) {
            case 0: check_read_record(reader, model, param); break;
            case 1:
                reader.stepback();
                model.stepback();
                break;
            case 2:
                reader.tostart();
                model.tostart();
                break;
            case 3: check_parts(reader, model, param >= 40 ? SIZE_MAX : param); break;
            case 4: {
                const std::string_view label = labels[param % 7];
                std::size_t columns = column_limits[(param / 7) % 8];
                if (columns < label.size()) columns = label.size();
                FUZZ_CHECK(reader.find_line_containing(label, columns) == model.find(label, columns));
                break;
            }
            case 5: {
                const std::string_view label = labels[param % 7];
                std::size_t columns = column_limits[(param / 7) % 8];
                if (columns < label.size()) columns = label.size();
                const std::vector<std::string> texts(std::begin(watched_texts), std::end(watched_texts));
                textrec::WatchedTexts watched{watched_texts, param % 2};
                int want = -1;
                FUZZ_CHECK(reader.find_line_containing(label, columns, watched) ==
                           model.find(label, columns, texts, want));
                FUZZ_CHECK(watched.first_met == want);
                break;
            }
        }
    }
    // Whatever the script did, reading on from where it left gives the rest.
    while (!model.at_end()) check_read_record(reader, model, 16);
    check_read_record(reader, model, 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t script_len = data[0] < size - 1 ? data[0] : size - 1;
    const std::string content(reinterpret_cast<const char*>(data + 1 + script_len), size - 1 - script_len);
    run_script(content, data + 1, script_len, LineReader::file_buffer_size);
    run_script(content, data + 1, script_len, 2 + size % 15);
    return 0;
}
