// The look over a whole scan output that notes report: the tables of each
// kind and a 0x1A line that stops every reading of the file.

#include "scanout/scan_survey.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/reader_fixture.hpp"
#include "textrec/fixed_text.hpp"

namespace {

// Each constant is one whole line with its LF, so the cases can join them and their line numbers
// can be counted by hand.
const std::string zmatrix = "                          Z-Matrix orientation:                          \n";
const std::string input = "                          Input orientation:                          \n";
const std::string standard = "                         Standard orientation:                         \n";

TEST(ScanSurvey, CountsTheWholeFileAndTheFirstEndMark) {
    struct Case {
        const char* what;
        std::string bytes;
        scanout::ScanSurvey want;
    };
    const Case cases[] = {
        {"no table", " Entering Gaussian System\n", {}},
        {"every kind", zmatrix + input + standard + zmatrix + " x\n", {2, 1, 1, 0, 0}},
        {"labels past column 200 do not count", std::string(190, ' ') + zmatrix + zmatrix, {1, 0, 0, 0, 0}},
        {"a 0x1A line first", "\x1A\n" + zmatrix + input + zmatrix, {2, 1, 0, 1, 2}},
        {"a 0x1A CR line after a table", zmatrix + "a\n\x1A\r\n" + zmatrix + "\x1A\n" + zmatrix, {3, 0, 0, 3, 2}},
        {"a 0x1A line last, without LF", zmatrix + "\x1A", {1, 0, 0, 2, 0}},
        {"0x1A with more on its line is text", "\x1A x\n" + zmatrix, {1, 0, 0, 0, 0}},
        {"CRLF lines and no LF at the end", "a\r\n" + standard + "b\r\n" + zmatrix.substr(0, 50), {1, 0, 1, 0, 0}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        // With 16 bytes no label fits the buffer whole, so it has to be found across the pieces of
        // a cut line.
        for (const std::size_t buffer : {std::size_t{16}, textrec::LineReader::file_buffer_size}) {
            SCOPED_TRACE(std::string(c.what) + ", buffer " + std::to_string(buffer));
            testsupport::OpenedReader in({testsupport::Source::memory, buffer}, c.bytes);
            in.reader().next_line();
            const scanout::ScanSurvey got = scanout::survey_scan_output(in.reader());
            EXPECT_EQ(got.zmatrix_tables, c.want.zmatrix_tables);
            EXPECT_EQ(got.input_tables, c.want.input_tables);
            EXPECT_EQ(got.standard_tables, c.want.standard_tables);
            EXPECT_EQ(got.end_mark_line, c.want.end_mark_line);
            EXPECT_EQ(got.zmatrix_after_end_mark, c.want.zmatrix_after_end_mark);
            // The file is back at its start.
            textrec::FixedText<200> first;
            const int status = textrec::readline_status(in.reader(), first);
            // An empty file or a leading 0x1A line reads as the end even from the start, so
            // read_ok cannot be expected there.
            if (c.bytes.empty() || c.bytes[0] == '\x1A') continue;
            EXPECT_EQ(status, textrec::read_ok);
        }
    }
}

}  // namespace
