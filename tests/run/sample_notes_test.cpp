// The notes of every real scan output with every real template in all four
// modes. Each pair's notes are written here (those on converged and given-up
// optimisations taken from the tests' own reading of the output), so a note
// that should not come fails as surely as one that is missing; standard
// output and the status are compared exactly, and the point files with
// digests of the files the program wrote before it gave any of these notes
// (dvb_un_sp.gjf's since its files have an empty line before the .wfn name in
// modes 1 and 3).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "job_fixture.hpp"
#include "optimisation_ends.hpp"
#include "support/program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using namespace jobfixture;

// The real samples: the build's PARVOLITE_SAMPLES_DIR.
const fs::path samples = PARVOLITE_SAMPLES_DIR;

// Lines of standard error with "%s" for the scan output's full name and "%t"
// for the template's.
using Lines = std::vector<std::string>;

struct TemplateCase {
    const char* name;  // in samples/templates
    bool has_geometry_section;
    Lines after_reading;  // before the mode is asked
    Lines wfn_modes;      // after the mode answer, in modes 1 and 3
    Lines other_modes;    // after the mode answer, in modes 0 and 2
    bool own_checkpoint_line;
    Lines after_count_wfn_modes;  // once the atom count is read, in modes 1 and 3
    // The charge and multiplicity and where they stand ("0 1", line, text).
    const char* pair;
    int pair_line;
    const char* pair_text;
    // The geometry's elements and the line of its first row; nullptr where a
    // geometry line names no element, so that nothing is compared.
    const char* atoms;
    int first_row;
};

const std::string own_checkpoint =
    "parvolite: note: the template %t has a checkpoint line of its own (line 1); with this mode the generated files "
    "hold two, the generated one first";

const TemplateCase templates[] = {
    {"Mo4OCl4-sp.com", true, {}, {}, {}, true, {}, "-2 1", 10, "-2 1", "Mo O Cl Cl Cl Cl", 11},
    {"water_hf_solvent_smd.com", true, {}, {}, {}, false, {}, "0 1", 7, "0, 1", "O H H", 8},
    {"Trp_polar.com",
     true,
     {},
     {},
     {},
     true,
     {},
     "0 1",
     6,
     "0 1",
     "N C C O C H H C C N H C C C H C H C H C H H H H H O H",
     7},
    {"dvb_scan_unrelaxed.gjf",
     true,
     {},
     {},
     {},
     true,
     {},
     "0 1",
     8,
     "0 1",
     "C C C C C H H H C C H H H C H C H H C H",
     9},
    // A Z-matrix with its values in place: nothing copied after it.
    {"1615.gjf",
     true,
     {"parvolite: note: line 1 of the template %t is longer than 79 characters; only the first 79 reach the generated "
      "files"},
     {},
     {},
     true,
     {},
     "0 1",
     10,
     "0 1",
     "H F",
     11},
    {"dvb_sp.gjf", false, {}, {}, {}, false, {}, nullptr, 0, nullptr, nullptr, 0},
    // A Z-matrix whose variables lie inside the geometry section: all replaced.
    {"dvb_un_sp.gjf",
     true,
     {},
     {},
     {"parvolite: note: the template %t has no blank line after its geometry; the generated files end right after the "
      "last atom, and Gaussian needs that blank line"},
     true,
     {"parvolite: note: the template %t has no blank line after its geometry (its last line is line 83 (\" "
      "D17=180.\")); the generated files have an empty line after the last atom, so that Gaussian does not read the "
      ".wfn name as part of the geometry"},
     "1 2",
     8,
     "1 2",
     nullptr,
     0},
};
constexpr std::size_t template_count = sizeof(templates) / sizeof(templates[0]);

struct ScanCase {
    const char* name;  // in samples/gaussian
    int points;
    int status;
    Lines notes;  // after the prefix, the diagnostic last
    // Digest of the point files of the four modes, per template ("-": none).
    const char* digests[template_count];
    // The charge and multiplicity printed before the atom count ("0 1",
    // line, text; nullptr: none), and the elements of the first table.
    const char* pair = nullptr;
    int pair_line = 0;
    const char* pair_text = nullptr;
    const char* atoms = nullptr;
};

const std::string no_natoms =
    "parvolite: note: the scan output %s holds no line with \"NAtoms=\", where the atom count is read from";
const std::string diagnostic24 = "parvolite: severe (24): end-of-file during read, unit 10, file %s";

const ScanCase scans[] = {
    {"water-pes.g09",
     30,
     0,
     {},
     {"eea3094a657c0093", "99b047c53c9f8efb", "509bac2cd48c5d23", "8a664bcec91d0f1b", "58eef067fd11854f", "-",
      "370543ff1f43f257"},
     "0 1",
     105,
     " Charge =  0 Multiplicity = 1",
     "O H H"},
    {"dvb_scan_unrelaxed.log",
     13,
     0,
     {},
     {"b2b44fce53bda92b", "71cf0c485412d2f7", "5f401476861c7b71", "65ada16c909f7191", "0a1a650ad603d96b", "-",
      "21d1d7f1a5d4cbef"},
     "0 1",
     107,
     " Charge =  0 Multiplicity = 1",
     "C C C C C H H H C C H H H C H C H H C H"},
    {"issue851.log",
     46,
     0,
     {},
     {"024130124c954319", "145309cc7567f759", "1c0e002b9bce74b5", "cfe41f468ac5f855", "56688fe3ab6d936d", "-",
      "43aa8ca5d33defe1"},
     "1 1",
     105,
     " Charge =  1 Multiplicity = 1",
     "O H H H"},
    {"NIST_CCCBDB_1himidaz_m1b1.out",
     5,
     0,
     {},
     {"f2dbabb0ad6f01ed", "36c2dc9b7a1a2765", "aee41ce207f6d45f", "9f8ff1288574edd7", "a7da62250c7238b1", "-",
      "299be32a10e7e64d"},
     "1 2",
     119,
     " Charge =  1 Multiplicity = 2",
     "C C N H H H"},
    {"frozen_scan.log",
     37,
     0,
     {},
     {"8f97ec49c337851f", "49300a10d4b71f89", "e3e0a34708e4495d", "686da76c97840817", "ebe946f26af033b3", "-",
      "13a8f22a78ddc5c3"},
     "0 1",
     107,
     " Charge =  0 Multiplicity = 1",
     "C H H C C H H C H H H O H O"},
    {"Freyja-gaussian_scan.log",
     26,
     0,
     {},
     {"66a6223d66f8002f", "8907bd64d5f4c711", "f208f64d1a651683", "25b4eb6115aa61e5", "02789834189a494f", "-",
      "7118d7cf8ff22357"},
     "0 2",
     103,
     " Charge =  0 Multiplicity = 2",
     "O Fe Cu"},
    {"Freyja-gaussian_irc.log",
     40,
     0,
     {},
     {"2693e680788d2ad1", "c4053e2cdd95c095", "9579693711aeb951", "c6ebaccf731d112d", "5ca6d804ac4213a1", "-",
      "de70044d2a21845d"},
     "0 2",
     117,
     " Charge =  0 Multiplicity = 2",
     "C H H H O H Cu O"},
    {"DCV4T+C60.log",
     0,
     24,
     {no_natoms,
      "parvolite: note: the scan output %s holds these tables: 1 \"Z-Matrix orientation:\", 0 \"Input "
      "orientation:\" and 0 \"Standard orientation:\"",
      diagnostic24},
     {"-", "-", "-", "-", "-", "-", "-"}},
    {"relaxed_PES_testCO2.log",
     0,
     0,
     {"parvolite: note: the scan output %s holds no \"Z-Matrix orientation:\" table, so no file was written; it holds "
      "37 \"Input orientation:\" and 0 \"Standard orientation:\" tables instead (see \"Cartesian scans\" under NOTES "
      "in parvolite(1))"},
     {"-", "-", "-", "-", "-", "-", "-"},
     "0 1",
     112,
     " Charge =  0 Multiplicity = 1",
     nullptr},
    {"H2O.log",
     0,
     0,
     {"parvolite: note: the scan output %s holds no \"Z-Matrix orientation:\" table, so no file was written; it holds "
      "6 \"Input orientation:\" and 6 \"Standard orientation:\" tables instead (see \"Cartesian scans\" under NOTES "
      "in parvolite(1))"},
     {"-", "-", "-", "-", "-", "-", "-"},
     "0 1",
     103,
     " Charge =  0 Multiplicity = 1",
     nullptr},
    {"534.out",
     0,
     24,
     {no_natoms,
      "parvolite: note: the scan output %s holds no \"Z-Matrix orientation:\" table either; it holds 1 \"Input "
      "orientation:\" and 7 \"Standard orientation:\" tables (see NOTES in parvolite(1))",
      diagnostic24},
     {"-", "-", "-", "-", "-", "-", "-"}},
    {"issue1150.log",
     0,
     59,
     {"parvolite: note: the atom count is the second value of line 170 of %s, the first that holds \"NAtoms=\":  "
      "NUMDOF-- NAT=    56 NAtoms=    64",
      "parvolite: note: the scan output %s holds no \"Z-Matrix orientation:\" table either; it holds 1 \"Input "
      "orientation:\" and 0 \"Standard orientation:\" tables (see NOTES in parvolite(1))",
      "parvolite: severe (59): list-directed I/O syntax error, unit 10, file %s"},
     {"-", "-", "-", "-", "-", "-", "-"}},
};

void PrintTo(const ScanCase& s, std::ostream* os) { *os << s.name; }

std::string filled(std::string text, const std::string& scan, const std::string& tmpl) {
    for (std::size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, scan);
    for (std::size_t at; (at = text.find("%t")) != std::string::npos;) text.replace(at, 2, tmpl);
    return text;
}

void append_lines(std::string& err, const Lines& lines, const std::string& scan, const std::string& tmpl) {
    for (const std::string& line : lines) err += filled(line, scan, tmpl) + "\n";
}

// 64-bit FNV-1a, stable across compilers.
std::uint64_t fnv1a(std::uint64_t h, std::string_view bytes) {
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::string hex(std::uint64_t v) {
    std::string text(16, '0');
    for (int k = 15; k >= 0; --k, v >>= 4) text[static_cast<std::size_t>(k)] = "0123456789abcdef"[v & 0xF];
    return text;
}

std::vector<std::string> words(const char* text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The note on a template whose charge and multiplicity are not the scan's.
Lines pair_notes(const TemplateCase& t, const ScanCase& s) {
    if (t.pair == nullptr || s.pair == nullptr || std::string(t.pair) == s.pair) return {};
    return {"parvolite: note: the charge and multiplicity of the template %t, " + std::string(t.pair) + " on line " +
            std::to_string(t.pair_line) + " (\"" + t.pair_text + "\"), differ from those of the scan output %s, " +
            s.pair + " on line " + std::to_string(s.pair_line) + " (\"" + s.pair_text + "\")"};
}

// The note on a template whose atoms are not those of the scan's first table.
Lines atom_notes(const TemplateCase& t, const ScanCase& s) {
    if (t.atoms == nullptr || s.atoms == nullptr) return {};
    const std::vector<std::string> own = words(t.atoms);
    const std::vector<std::string> scan = words(s.atoms);
    if (own == scan) return {};
    std::size_t first = 0;
    while (first < own.size() && first < scan.size() && own[first] == scan[first]) ++first;
    const auto listed = [](const std::vector<std::string>& atoms, const char* text) {
        return std::to_string(atoms.size()) + (atoms.size() <= 20 ? ", " + std::string(text) : "");
    };
    // The row as the note quotes it: from the template itself, cut at 79
    // columns, without its trailing blanks and CR.
    const auto row = [&](int line) {
        std::ifstream in(samples / "templates" / t.name);
        std::string text;
        for (int k = 0; k < line; ++k) std::getline(in, text);
        text = text.substr(0, 79);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
        return "line " + std::to_string(line) + " (\"" + text + "\")";
    };
    const std::string where = first < own.size() ? "from " + row(t.first_row + static_cast<int>(first)) + " on"
                                                 : "after " + row(t.first_row + static_cast<int>(own.size()) - 1) +
                                                       ", the template's last atom";
    return {"parvolite: note: the geometry of the template %t has " + listed(own, t.atoms) +
            "; the first table of the scan output %s has " + listed(scan, s.atoms) + ": they differ " + where +
            "; a basis or ECP section after the geometry was written for the template's atoms"};
}

class SampleNotes : public testing::TestWithParam<ScanCase> {};

TEST_P(SampleNotes, AreExactlyTheNotesOfEachPairInEveryMode) {
    if (!fs::is_directory(samples)) GTEST_SKIP() << "no samples at " << samples << " (PARVOLITE_SAMPLES_DIR)";
    const ScanCase& s = GetParam();
    const auto ends = optimisationends::read_optimisation_ends(testsupport::read_file(samples / "gaussian" / s.name));
    for (std::size_t t = 0; t < template_count; ++t) {
        const TemplateCase& tc = templates[t];
        const std::string base = std::string(tc.name).substr(0, std::string(tc.name).size() - 4);
        std::uint64_t digest = 0xcbf29ce484222325ULL;
        int files_seen = 0;
        for (const int mode : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::string(tc.name) + ", mode " + std::to_string(mode));
            testsupport::TempDir dir;
            const fs::path scan = fs::canonical(dir.path()) / s.name;
            const fs::path tmpl = fs::canonical(dir.path()) / tc.name;
            fs::copy_file(samples / "gaussian" / s.name, scan);
            fs::copy_file(samples / "templates" / tc.name, tmpl);
            const auto r = testsupport::run_program(dir.path(), answers(s.name, tc.name, std::to_string(mode), "p"));

            std::string err;
            std::string out;
            int status = s.status;
            int points = s.points;
            if (!tc.has_geometry_section) {
                err = "parvolite: the template " + tmpl.string() +
                      " has no geometry section after its title (it needs a blank line after the route section "
                      "and another after the title)\n";
                out = std::string(banner) + std::string(scan_prompt) + " \n" + std::string(template_prompt);
                status = 1;
                points = 0;
            } else {
                append_lines(err, tc.after_reading, scan.string(), tmpl.string());
                append_lines(err, mode == 1 || mode == 3 ? tc.wfn_modes : tc.other_modes, scan.string(), tmpl.string());
                if (tc.own_checkpoint_line && (mode == 2 || mode == 3))
                    append_lines(err, {own_checkpoint}, scan.string(), tmpl.string());
                // A scan output whose atom count stops the run leaves out what comes after it.
                const bool counted = s.status == 0;
                if (counted && (mode == 1 || mode == 3))
                    append_lines(err, tc.after_count_wfn_modes, scan.string(), tmpl.string());
                if (counted) append_lines(err, pair_notes(tc, s), scan.string(), tmpl.string());
                const auto notes_before = std::count(err.begin(), err.end(), '\n');
                if (points > 0) append_lines(err, atom_notes(tc, s), scan.string(), tmpl.string());
                append_lines(err, s.notes, scan.string(), tmpl.string());
                // The tables that Gaussian's own lines call converged or given up.
                if (status == 0) err += optimisationends::notes_for(ends, base);
                if (notes_before > 0 && points >= 24)
                    err += "parvolite: note: " + std::to_string(notes_before) +
                           (notes_before == 1 ? " note" : " notes") + " came before the point files, above their " +
                           std::to_string(points) + " \"Generating\" lines\n";
                out = dialogue(mode) + generating(1, points, base);
                if (status == 0) out += std::string(closing) + std::string(pause_banner) + kill_hint(r.pid);
            }
            EXPECT_EQ(r.err, err);
            EXPECT_EQ(r.out, out);
            EXPECT_EQ(r.status, status);

            for (int k = 1; k <= points; ++k) {
                const std::string name = base + number4(k) + ".gjf";
                ASSERT_TRUE(fs::exists(dir / name)) << name;
                digest = fnv1a(fnv1a(digest, name + "\n"), testsupport::read_file(dir / name));
                ++files_seen;
            }
            EXPECT_FALSE(fs::exists(dir / (base + number4(points + 1) + ".gjf")));
        }
        EXPECT_EQ(files_seen == 0 ? std::string("-") : hex(digest), s.digests[t]) << tc.name;
    }
}

INSTANTIATE_TEST_SUITE_P(RealSamples, SampleNotes, testing::ValuesIn(scans), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name))
        name += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '_';
    return name;
});

}  // namespace
