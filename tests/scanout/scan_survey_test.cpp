// The look over a whole scan output that notes report: the tables of each
// kind and a 0x1A line that stops every reading of the file.

#include "scanout/scan_survey.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/reader_fixture.hpp"
#include "textrec/fixed_text.hpp"

namespace {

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
            if (c.bytes.empty() || c.bytes[0] == '\x1A') continue;
            EXPECT_EQ(status, textrec::read_ok);
        }
    }
}

// The charge and multiplicity Gaussian prints before the atom count.
TEST(ChargeLine, IsTheFirstBeforeTheAtomCount) {
    struct Case {
        const char* what;
        std::string bytes;
        bool found;
        std::uint64_t number;
        std::int32_t charge;
        std::int32_t multiplicity;
    };
    const std::string natoms = " NAtoms=    3 NActive=    3\n";
    const Case cases[] = {
        {"the usual line", " Symbolic Z-matrix:\n Charge =  0 Multiplicity = 2\n" + natoms, true, 2, 0, 2},
        {"a negative charge, more after it", " Charge = -1 Multiplicity = 2 for low   level calculation\n", true, 1, -1,
         2},
        {"the first of several", " Charge =  1 Multiplicity = 1\n Charge =  0 Multiplicity = 3\n", true, 1, 1, 1},
        {"after the atom count", natoms + " Charge =  0 Multiplicity = 1\n", false, 0, 0, 0},
        {"on the atom count line", " Charge =  0 Multiplicity = 1 NAtoms= 3\n", true, 1, 0, 1},
        {"no multiplicity", " Charge =  0\n Multiplicity = 1\n", false, 0, 0, 0},
        {"another charge", " Charge=              0.0000 electrons\n", false, 0, 0, 0},
        {"past column 200", std::string(195, ' ') + " Charge =  0 Multiplicity = 1\n", false, 0, 0, 0},
        {"after a 0x1A line", "\x1A\n Charge =  0 Multiplicity = 1\n", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (const std::size_t buffer : {std::size_t{16}, textrec::LineReader::file_buffer_size}) {
            SCOPED_TRACE(std::string(c.what) + ", buffer " + std::to_string(buffer));
            testsupport::OpenedReader in({testsupport::Source::memory, buffer}, c.bytes);
            const scanout::ChargeLine got = scanout::find_charge_line(in.reader());
            ASSERT_EQ(got.found, c.found);
            textrec::FixedText<200> first;
            if (c.bytes[0] != '\x1A') {
                EXPECT_EQ(textrec::readline_status(in.reader(), first), textrec::read_ok);
            }
            if (!got.found) continue;
            EXPECT_EQ(got.number, c.number);
            EXPECT_EQ(got.charge, c.charge);
            EXPECT_EQ(got.multiplicity, c.multiplicity);
        }
    }
}

}  // namespace
