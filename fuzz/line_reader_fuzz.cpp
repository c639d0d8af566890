// The line reader of a LineFile read from memory, driven by a script of
// operations (read_record, stepback, tostart, character reading, the label
// search), against a model built on a plain line splitter: the same lines,
// the same end-of-file points and the same position after every step back.
//
// Input: byte 0 is the script length k, bytes 1..k the script, the rest the
// file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "naive_lines.hpp"
#include "textrec/fixed_text.hpp"
#include "textrec/line_file.hpp"

namespace {

constexpr std::string_view labels[] = {"a", "b", "ab", "ba", "aa", "Z-M", " a"};
constexpr std::size_t column_limits[] = {1, 2, 3, 4, 6, 10, 200, 200};

struct Model {
    std::vector<fuzzsupport::NaiveLine> lines;
    std::size_t next = 0;               // index of the next line to read
    std::optional<std::size_t> last{};  // the last line taken
};

void check_read_record(textrec::LineFile& file, Model& m, std::size_t width) {
    std::string field(width, '#');
    const std::string before = field;
    const int status = file.read_record(field.data(), width);
    if (m.next == m.lines.size()) {
        FUZZ_CHECK(status == textrec::read_end);
        FUZZ_CHECK(field == before);
        return;
    }
    const fuzzsupport::NaiveLine& line = m.lines[m.next];
    m.last = m.next++;
    if (line.end_mark) {
        FUZZ_CHECK(status == textrec::read_end);
        FUZZ_CHECK(field == before);
        return;
    }
    FUZZ_CHECK(status == textrec::read_ok);
    std::string expected(width, '#');
    textrec::store_text(expected.data(), width, line.text);
    FUZZ_CHECK(field == expected);
}

void check_characters(textrec::LineFile& file, Model& m, std::size_t wanted) {
    const int status = file.begin_line();
    if (m.next == m.lines.size()) {
        FUZZ_CHECK(status == textrec::read_end);
        return;
    }
    const fuzzsupport::NaiveLine& line = m.lines[m.next];
    m.last = m.next++;
    if (line.end_mark) {
        FUZZ_CHECK(status == textrec::read_end);
        return;
    }
    FUZZ_CHECK(status == textrec::read_ok);
    std::size_t taken = 0;
    while (taken < wanted) {
        const int c = file.peek();
        if (c == -1) {
            FUZZ_CHECK(taken == line.text.size());
            break;
        }
        FUZZ_CHECK(taken < line.text.size());
        FUZZ_CHECK(c == static_cast<unsigned char>(line.text[taken]));
        file.bump();
        ++taken;
    }
    file.end_line();
}

void check_search(textrec::LineFile& file, Model& m, std::string_view label, std::size_t columns) {
    const bool found = file.find_line_containing(label, columns);
    bool expected = false;
    while (m.next < m.lines.size()) {
        const fuzzsupport::NaiveLine& line = m.lines[m.next];
        m.last = m.next;
        if (line.end_mark) {
            ++m.next;
            break;
        }
        if (line.text.substr(0, columns).find(label) != std::string_view::npos) {
            expected = true;
            break;
        }
        ++m.next;
    }
    FUZZ_CHECK(found == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t script_len = data[0] < size - 1 ? data[0] : size - 1;
    const std::uint8_t* script = data + 1;
    const std::string content(reinterpret_cast<const char*>(data + 1 + script_len), size - 1 - script_len);

    Model m;
    m.lines = fuzzsupport::split_lines(content);
    textrec::LineFile file = textrec::LineFile::from_memory(content, 10, "memory");

    for (std::size_t i = 0; i < script_len; ++i) {
        const unsigned op = script[i] % 5;
        const unsigned param = script[i] / 5;
        switch (op) {
            case 0: check_read_record(file, m, param); break;
            case 1:
                file.stepback();
                if (m.last) m.next = *m.last;
                break;
            case 2:
                file.tostart();
                m.next = 0;
                m.last.reset();
                break;
            case 3: check_characters(file, m, param >= 40 ? SIZE_MAX : param); break;
            case 4: {
                const std::string_view label = labels[param % 7];
                std::size_t columns = column_limits[(param / 7) % 8];
                if (columns < label.size()) columns = label.size();
                check_search(file, m, label, columns);
                break;
            }
        }
    }
    // Whatever the script did, reading on from where it left gives the rest.
    while (m.next < m.lines.size()) check_read_record(file, m, 16);
    check_read_record(file, m, 16);
    return 0;
}
