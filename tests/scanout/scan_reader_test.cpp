// The scan output reader: the label search, the atom count, the block search
// and the atom rows.

#include "scanout/scan_reader.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "support/reader_fixture.hpp"
#include "textrec/failure.hpp"
#include "textrec/fixed_text.hpp"

namespace {

using scanout::loclabel;
using testsupport::OpenedReader;
using testsupport::Source;
using textrec::FixedText;
using textrec::IoFailure;
using textrec::LineReader;

constexpr std::string_view label = "Z-Matrix orientation:";

// The next line as the plain field of a search sees it, or "<end>".
std::string next_line(LineReader& f) {
    FixedText<200> line;
    const int status = textrec::readline_status(f, line);
    if (status != textrec::read_ok) return "<end " + std::to_string(status) + ">";
    return std::string(textrec::trimmed(line.view()));
}

// The search done one line at a time: read into the 200-column field, look
// for the label, step back on a match; a failing read finds nothing.
int loclabel_by_lines(LineReader& f, std::string_view wanted) {
    FixedText<200> C200;
    for (;;) {
        if (textrec::readline_status(f, C200) != textrec::read_ok) return 0;
        if (textrec::findtext(C200.view(), wanted) != 0) {
            textrec::stepback(f);
            return 1;
        }
    }
}

class LocLabel : public testing::TestWithParam<Source> {};

TEST_P(LocLabel, FindsTheLabelWithinTheFirst200Columns) {
    const std::string pad179(179, ' ');
    struct Case {
        const char* what;
        std::string content;
        int found;
        std::string next;  // the line read after the search
    };
    const Case cases[] = {
        {"label at column 1", "a\nZ-Matrix orientation:\nb\n", 1, "Z-Matrix orientation:"},
        {"label inside a line", "a\n   Z-Matrix orientation: x\nb\n", 1, "   Z-Matrix orientation: x"},
        {"label ending in column 200", "a\n" + pad179 + "Z-Matrix orientation:\nb\n", 1,
         pad179 + "Z-Matrix orientation:"},
        {"label ending in column 201", "a\n" + pad179 + " Z-Matrix orientation:\nb\n", 0, "<end -1>"},
        {"late label on one line, then an early one",
         std::string(250, 'x') + "Z-Matrix orientation:\nc\nZ-Matrix orientation: 2\n", 1, "Z-Matrix orientation: 2"},
        {"a later label on a line whose first is past column 200",
         std::string(190, '.') + "Z-Matrix orientation:  Z-Matrix orientation:\n", 0, "<end -1>"},
        {"label split by the 200-column cut", std::string(190, '.') + "Z-Matrix orientation:\n", 0, "<end -1>"},
        {"case matters", "z-matrix orientation:\nZ-Matrix orientation\n", 0, "<end -1>"},
        {"CRLF lines", "a\r\nZ-Matrix orientation:\r\nb\r\n", 1, "Z-Matrix orientation:"},
        {"last line without LF", "a\nb Z-Matrix orientation:", 1, "b Z-Matrix orientation:"},
        {"0x1A line ends the search", "a\n\x1A\nZ-Matrix orientation:\n", 0, "Z-Matrix orientation:"},
        {"0x1A line with CR", "a\n\x1A\r\nZ-Matrix orientation:\n", 0, "Z-Matrix orientation:"},
        {"0x1A as the last line", "a\n\x1A", 0, "<end -1>"},
        {"0x1A with more text is a line", "\x1A \n x\x1A\nZ-Matrix orientation:\n", 1, "Z-Matrix orientation:"},
        {"0x1A with two CRs is a line", "\x1A\r\r\nZ-Matrix orientation:\n", 1, "Z-Matrix orientation:"},
        {"empty file", "", 0, "<end -1>"},
        // Lines longer than the file reader's block.
        {"label early in a very long line", "a\n Z-Matrix orientation:" + std::string(3 << 20, 'w') + "\nb\n", 1,
         " Z-Matrix orientation:" + std::string(178, 'w')},
        {"label late in a very long line",
         "a\n" + std::string(3 << 20, 'w') + "Z-Matrix orientation:\nZ-Matrix orientation: b\n", 1,
         "Z-Matrix orientation: b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenedReader f(GetParam(), c.content);
        EXPECT_EQ(loclabel(*f, label), c.found);
        EXPECT_EQ(next_line(*f), c.next);
    }
}

// Searches go on from where the last one left off; once the file is used up
// the search reports nothing, whatever the field held before.
TEST_P(LocLabel, ContinuesFromTheCurrentLineAndFailsAtTheEnd) {
    OpenedReader f(GetParam(), "x\nZ-Matrix orientation: 1\ny\nZ-Matrix orientation: 2\n");
    ASSERT_EQ(loclabel(*f, label), 1);
    EXPECT_EQ(loclabel(*f, label), 1);  // still standing on the same line
    EXPECT_EQ(next_line(*f), "Z-Matrix orientation: 1");
    ASSERT_EQ(loclabel(*f, label), 1);
    EXPECT_EQ(next_line(*f), "Z-Matrix orientation: 2");
    EXPECT_EQ(loclabel(*f, label), 0);
    EXPECT_EQ(loclabel(*f, label), 0);
    textrec::tostart(*f);
    EXPECT_EQ(loclabel(*f, label), 1);
    EXPECT_EQ(next_line(*f), "Z-Matrix orientation: 1");
}

// Random files against the line-by-line search: the bulk search must find
// the same lines and leave the file at the same place.
TEST_P(LocLabel, AgreesWithTheLineByLineSearch) {
    std::mt19937 rng(20261222u);
    const char* const pieces[] = {"Z-Matrix orientation:",
                                  "Z-Matrix",
                                  " orientation:",
                                  "Z-Matrix orientation",
                                  "\x1A",
                                  "\r",
                                  " ",
                                  "abc",
                                  "\t",
                                  "-----",
                                  "N",
                                  "Z-Matrix orientation:\r"};
    const int rounds = GetParam() == Source::file ? 6 : 40;
    for (int round = 0; round < rounds; ++round) {
        std::string content;
        const int lines = 1 + static_cast<int>(rng() % 200);
        for (int i = 0; i < lines; ++i) {
            switch (rng() % 8) {
                case 0: content += "\x1A"; break;
                case 1:
                    content.append(rng() % 260, ' ');
                    content += label;
                    break;
                case 2:
                    // Long lines cross the block boundaries of the file reader.
                    if (GetParam() == Source::file && rng() % 4 == 0) {
                        content.append((std::size_t{1} << 20) + rng() % 300000, 'q');
                        if (rng() % 2) content.insert(content.size() - 150000 - rng() % 100, label);
                    } else {
                        content.append(rng() % 400, '.');
                    }
                    break;
                default:
                    for (int k = static_cast<int>(rng() % 6); k > 0; --k) content += pieces[rng() % std::size(pieces)];
            }
            if (i + 1 < lines || rng() % 2) content += rng() % 5 == 0 ? "\r\n" : "\n";
        }
        if (GetParam() == Source::file && round == 0) {
            // A line with the label early in it that is longer than a block.
            content += "\n  Z-Matrix orientation: long" + std::string((std::size_t{1} << 21), 'w') + "\n";
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        OpenedReader bulk(GetParam(), content);
        OpenedReader by_lines(GetParam(), content);
        for (int step = 0; step <= lines + 2; ++step) {
            SCOPED_TRACE(step);
            ASSERT_EQ(loclabel(*bulk, label), loclabel_by_lines(*by_lines, label));
            ASSERT_EQ(next_line(*bulk), next_line(*by_lines));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, LocLabel, testing::Values(Source::memory, Source::file),
                         [](const auto& info) { return testsupport::source_name(info.param); });

TEST(AtomCount, IsTheSecondValueOfTheFirstNAtomsLineAndRewinds) {
    struct Case {
        const char* content;
        std::int32_t natm;
    };
    const Case cases[] = {
        {" Title\n NAtoms=    3 NActive=    3 NUniq=    3 SFac= 1.00D+00\n", 3},
        {"x\n NAtoms=   12\n NAtoms=    4\n", 12},
        {"NAtoms=\n  0\n", 0},  // the count may stand on the next line
        {"   Z-Matrix orientation:\n NAtoms= -2 x\n", -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        LineReader f = LineReader::from_memory(c.content, scanout::scan_unit, "scan.out");
        EXPECT_EQ(scanout::read_atom_count(f), c.natm);
        FixedText<200> first;
        textrec::readline(f, first);
        EXPECT_EQ(textrec::trimmed(first.view()),
                  std::string_view(c.content).substr(0, std::string_view(c.content).find('\n')));
    }
}

TEST(AtomCount, FailuresNameTheScanOutput) {
    struct Case {
        const char* content;
        int number;
    };
    const Case cases[] = {
        {"no count here\n Z-Matrix orientation:\n", 24},
        {"NAtoms=\n", 24},                   // the count is looked for on the following lines
        {"NAtoms=2\nNAtoms= 5\n", 59},       // "NAtoms=2" is one word; the next line's word is no count
        {" Stoichiometry NAtoms= 7\n", 59},  // its second word is the label itself
        {" NAtoms= 99999999999\n", 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        LineReader f = LineReader::from_memory(c.content, scanout::scan_unit, "/abs/scan.out");
        try {
            scanout::read_atom_count(f);
            ADD_FAILURE() << "no failure";
        } catch (const IoFailure& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.unit(), 10);
            EXPECT_EQ(e.file(), "/abs/scan.out");
        }
    }
}

// Where the count was looked for: the line number counts every line before
// it once, a line longer than the read buffer and a CRLF line too, and the
// text is the label line's first 200 columns without trailing blanks; a
// 0x1A line that stops the search is told apart from the end of the file.
TEST(AtomCount, TellsWhereTheCountWasLookedFor) {
    struct Case {
        const char* what;
        std::string content;
        bool found;
        std::uint64_t number;
        std::string text;
        bool stopped_at_end_mark = false;
    };
    const std::string long_line = std::string(300, 'x') + "\n";
    const Case cases[] = {
        {"first line", " NAtoms= a\n", true, 1, " NAtoms= a"},
        {"after a long and a CRLF line", long_line + "a\r\n" + " NAtoms= b  \r\n", true, 3, " NAtoms= b"},
        {"past 200 columns, then found",
         std::string(200, ' ') + "NAtoms= 1\n" + "NAtoms=x" + std::string(250, 'y') + "\n", true, 2,
         "NAtoms=x" + std::string(192, 'y')},
        {"not found", "a\nb\n", false, 0, ""},
        {"a 0x1A line first", "a\n\x1A\r\nb c\n NAtoms= 1\n", false, 2, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A buffer smaller than the long line, so that it comes cut.
        LineReader f = LineReader::from_memory(c.content, scanout::scan_unit, "scan.out", 64);
        scanout::AtomCountLine line;
        EXPECT_THROW(scanout::read_atom_count(f, &line), IoFailure);
        EXPECT_EQ(line.found, c.found);
        EXPECT_EQ(line.stopped_at_end_mark, c.stopped_at_end_mark);
        if (c.found || c.stopped_at_end_mark) {
            EXPECT_EQ(line.number, c.number);
            EXPECT_EQ(line.text, c.text);
        }
    }
}

constexpr std::string_view table =
    " some text\n"
    "                          Z-Matrix orientation:   (extra)\n"
    " ---------------------------------------------------------------------\n"
    " Center     Atomic      Atomic             Coordinates (Angstroms)\n"
    " Number     Number       Type             X           Y           Z\n"
    " ---------------------------------------------------------------------\n"
    "      1          8           0        0.000000    0.000000   -0.117000 extra 7\n"
    "      2         -1           0        1.5D+00    -2.5q-1\n"
    "                                       3.75E+01\n"
    "      3        118           0        1,2,3\n"
    " ---------------------------------------------------------------------\n";

// The charge and multiplicity Gaussian prints before the atom count, seen
// by its reading.
TEST(AtomCount, SeesTheFirstChargeLineUpToIt) {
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
            // Seen by the atom count's reading, which fails where the file
            // holds no atom count; the charge line is told all the same.
            scanout::ChargeLine got;
            bool counted = true;
            try {
                scanout::read_atom_count(in.reader(), nullptr, &got);
            } catch (const IoFailure&) {
                counted = false;
            }
            ASSERT_EQ(got.found, c.found);
            if (counted) {
                // Left at the file's start.
                FixedText<200> first;
                EXPECT_EQ(textrec::readline_status(in.reader(), first), textrec::read_ok);
                EXPECT_EQ(first.view().substr(0, 5), std::string_view(c.bytes).substr(0, 5));
            }
            if (!got.found) continue;
            EXPECT_EQ(got.number, c.number);
            EXPECT_EQ(got.charge, c.charge);
            EXPECT_EQ(got.multiplicity, c.multiplicity);
        }
    }
}

TEST(Blocks, RowsAreReadOneByOneAfterTheFiveSkippedLines) {
    LineReader f = LineReader::from_memory(table, scanout::scan_unit, "scan.out");
    ASSERT_TRUE(scanout::next_block(f));
    struct Row {
        std::int32_t IELE;
        double x, y, z;
    };
    // Values after the sixth are not read; a short row goes on over the next
    // line; commas separate as blanks do; D and Q exponents are reals.
    const Row rows[] = {{8, 0.0, 0.0, -0.117}, {-1, 1.5, -0.25, 37.5}, {118, 1.0, 2.0, 3.0}};
    for (const Row& want : rows) {
        const scanout::AtomRow row = scanout::next_atom_row(f);
        EXPECT_EQ(row.IELE, want.IELE);
        EXPECT_EQ(row.x, want.x);
        EXPECT_EQ(row.y, want.y);
        EXPECT_EQ(row.z, want.z);
    }
    EXPECT_FALSE(scanout::next_block(f));
}

TEST(Blocks, FailuresOfTheBlockAndRowReads) {
    const std::string head(table.substr(0, table.find("      1 ")));
    struct Case {
        const char* what;
        std::string content;
        int rows_before;  // rows read successfully before the failing one
        int number;
    };
    const Case cases[] = {
        {"label followed by three lines", " Z-Matrix orientation:\n ---\n Center\n Number\n", -1, 24},
        {"label as the last line", "x\n Z-Matrix orientation:", -1, 24},
        {"rule where a row should be", head + "      1   8   0   0.0 0.0 0.0\n ------\n", 1, 59},
        {"text in a row", head + "      1   8   0   0.0 abc 0.0\n", 0, 59},
        {"real where an integer is due", head + "      1   8.5x   0   0.0 0.0 0.0\n", 0, 59},
        {"rows ending with the file", head + "      1   8   0   0.0 0.0\n", 0, 24},
        {"the file ending after a row", head + "      1   8   0   0.0 0.0 0.0\n", 1, 24},
        {"a 0x1A line after a row", head + "      1   8   0   0.0 0.0 0.0\n\x1A\n      2   8   0   0.0 0.0 0.0\n", 1,
         24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineReader f = LineReader::from_memory(c.content, scanout::scan_unit, "/d/scan.out");
        try {
            ASSERT_TRUE(scanout::next_block(f));
            ASSERT_GE(c.rows_before, 0) << "the block search must fail";
            for (int i = 0; i < c.rows_before; ++i) scanout::next_atom_row(f);
            scanout::next_atom_row(f);
            ADD_FAILURE() << "no failure";
        } catch (const IoFailure& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.unit(), 10);
            EXPECT_EQ(e.file(), "/d/scan.out");
        }
    }
}

}  // namespace
