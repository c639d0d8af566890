// The notes of every real scan output with every real template in all four
// modes. Each pair's notes are written here (those on converged and given-up
// optimisations taken from the tests' own reading of the output), so a note
// that should not come fails as surely as one that is missing; standard
// output and the status are compared exactly, and the point files with
// digests of the files the program wrote before it gave any of these notes.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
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

// What one template adds to standard error by itself, whatever the scan output. The test puts
// these lines before the scan's own notes: first after_reading, then the lines for the mode, then
// the checkpoint note.
struct TemplateCase {
    // Must end in a dot and three letters, as the test cuts four characters to get the base of the
    // point file names: "1615.gjf" gives "1615".
    const char* name;  // in samples/templates
    // When false, the run is expected to stop with status 1 and one error line, and neither the
    // other fields here nor the scan's notes, points and status count.
    bool has_geometry_section;
    Lines after_reading;  // before the mode is asked
    Lines wfn_modes;      // after the mode answer, in modes 1 and 3
    Lines other_modes;    // after the mode answer, in modes 0 and 2
    // Adds own_checkpoint in modes 2 and 3. That pair cuts across wfn_modes (1 and 3) and
    // other_modes (0 and 2), so the note can stand in neither list.
    bool own_checkpoint_line;
};

const std::string own_checkpoint =
    "parvolite: note: the template %t has a checkpoint line of its own (line 1); with this mode the generated files "
    "hold two, the generated one first";

// The order of these rows is the order of the digests in every ScanCase: a row added, moved or
// removed here needs the same change in each digests array.
const TemplateCase templates[] = {
    {"Mo4OCl4-sp.com", true, {}, {}, {}, true},
    {"water_hf_solvent_smd.com", true, {}, {}, {}, false},
    {"Trp_polar.com", true, {}, {}, {}, true},
    {"dvb_scan_unrelaxed.gjf", true, {}, {}, {}, true},
    // A Z-matrix with its values in place: nothing copied after it.
    {"1615.gjf",
     true,
     {"parvolite: note: line 1 of the template %t is longer than 79 characters; only the first 79 reach the generated "
      "files"},
     {},
     {},
     true},
    {"dvb_sp.gjf", false, {}, {}, {}, false},
    // A Z-matrix whose variables lie inside the geometry section: all replaced.
    {"dvb_un_sp.gjf",
     true,
     {},
     {"parvolite: note: the template %t has no blank line after its geometry; in the generated files the .wfn name "
      "follows the last atom at once, where Gaussian reads it as part of the geometry"},
     {"parvolite: note: the template %t has no blank line after its geometry; the generated files end right after the "
      "last atom, and Gaussian needs that blank line"},
     true},
};
// Sizes ScanCase::digests. One digest too many does not compile, but one too few does, and leaves
// a null pointer that must not reach the string comparison.
constexpr std::size_t template_count = sizeof(templates) / sizeof(templates[0]);

// What the program makes of one scan output; it holds for every template that has a geometry
// section.
struct ScanCase {
    const char* name;  // in samples/gaussian
    // Files expected from each single mode, not from the four together. It is 0 for a scan that
    // stops with an error, and also for one that ends normally with nothing to write.
    int points;
    int status;
    Lines notes;  // after the prefix, the diagnostic last
    // Digest of the point files of the four modes, per template ("-": none).
    const char* digests[template_count];
};

// This string and diagnostic24 are copied into scans while that array is initialised, so both must
// be defined above it.
const std::string no_natoms =
    "parvolite: note: the scan output %s holds no line with \"NAtoms=\", where the atom count is read from";
const std::string diagnostic24 = "parvolite: severe (24): end-of-file during read, unit 10, file %s";

// The sixth digest is "-" in every row because the sixth template, dvb_sp.gjf, has no geometry
// section. Rows with 0 points have "-" throughout.
const ScanCase scans[] = {
    {"water-pes.g09",
     30,
     0,
     {},
     {"eea3094a657c0093", "99b047c53c9f8efb", "509bac2cd48c5d23", "8a664bcec91d0f1b", "58eef067fd11854f", "-",
      "7ad0de61b6109273"}},
    {"dvb_scan_unrelaxed.log",
     13,
     0,
     {},
     {"b2b44fce53bda92b", "71cf0c485412d2f7", "5f401476861c7b71", "65ada16c909f7191", "0a1a650ad603d96b", "-",
      "e8d6f00584bee07f"}},
    {"issue851.log",
     46,
     0,
     {},
     {"024130124c954319", "145309cc7567f759", "1c0e002b9bce74b5", "cfe41f468ac5f855", "56688fe3ab6d936d", "-",
      "aa883e6c6594ad89"}},
    {"NIST_CCCBDB_1himidaz_m1b1.out",
     5,
     0,
     {},
     {"f2dbabb0ad6f01ed", "36c2dc9b7a1a2765", "aee41ce207f6d45f", "9f8ff1288574edd7", "a7da62250c7238b1", "-",
      "465bb1de3974a7b5"}},
    {"frozen_scan.log",
     37,
     0,
     {},
     {"8f97ec49c337851f", "49300a10d4b71f89", "e3e0a34708e4495d", "686da76c97840817", "ebe946f26af033b3", "-",
      "b5f1aa5db2b45aad"}},
    {"Freyja-gaussian_scan.log",
     26,
     0,
     {},
     {"66a6223d66f8002f", "8907bd64d5f4c711", "f208f64d1a651683", "25b4eb6115aa61e5", "02789834189a494f", "-",
      "a8a08ebd7936e92d"}},
    {"Freyja-gaussian_irc.log",
     40,
     0,
     {},
     {"2693e680788d2ad1", "c4053e2cdd95c095", "9579693711aeb951", "c6ebaccf731d112d", "5ca6d804ac4213a1", "-",
      "7c1c6e95d488b7e5"}},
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
     {"-", "-", "-", "-", "-", "-", "-"}},
    {"H2O.log",
     0,
     0,
     {"parvolite: note: the scan output %s holds no \"Z-Matrix orientation:\" table, so no file was written; it holds "
      "6 \"Input orientation:\" and 6 \"Standard orientation:\" tables instead (see \"Cartesian scans\" under NOTES in "
      "parvolite(1))"},
     {"-", "-", "-", "-", "-", "-", "-"}},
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

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScanCase. Without it a failure would show the bytes of the struct instead of the scan's name.
void PrintTo(const ScanCase& s, std::ostream* os) { *os << s.name; }

std::string filled(std::string text, const std::string& scan, const std::string& tmpl) {
    // Each search starts again at the beginning of the text, so a replacement must not hold the
    // mark it replaces, or the loop would not end.
    for (std::size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, scan);
    for (std::size_t at; (at = text.find("%t")) != std::string::npos;) text.replace(at, 2, tmpl);
    return text;
}

// An empty list adds nothing, so callers need not test for one.
void append_lines(std::string& err, const Lines& lines, const std::string& scan, const std::string& tmpl) {
    for (const std::string& line : lines) err += filled(line, scan, tmpl) + "\n";
}

// 64-bit FNV-1a, stable across compilers.
std::uint64_t fnv1a(std::uint64_t h, std::string_view bytes) {
    // The hash so far comes in as h and goes out again, so calls can be chained: hashing "a" and
    // then "b" equals hashing "ab", and no bytes leave h as it was.
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would widen to a negative number and flip the
        // upper bits of h too; the cast keeps the digest the same on every platform.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

// Always 16 lower-case digits, leading zeros kept, as in the digest "02789834189a494f".
std::string hex(std::uint64_t v) {
    std::string text(16, '0');
    // Fills from the right: 0x1f puts 'f' at index 15 and '1' at index 14, and the rest stay '0'.
    for (int k = 15; k >= 0; --k, v >>= 4) text[static_cast<std::size_t>(k)] = "0123456789abcdef"[v & 0xF];
    return text;
}

// One test for each scan output; the templates and modes are loops inside it, which makes 28 runs
// of the program per test.
class SampleNotes : public testing::TestWithParam<ScanCase> {};

TEST_P(SampleNotes, AreExactlyTheNotesOfEachPairInEveryMode) {
    if (!fs::is_directory(samples)) GTEST_SKIP() << "no samples at " << samples << " (PARVOLITE_SAMPLES_DIR)";
    const ScanCase& s = GetParam();
    // Depends on the scan output alone, so it is read once, before the loops.
    const auto ends = optimisationends::read_optimisation_ends(testsupport::read_file(samples / "gaussian" / s.name));
    for (std::size_t t = 0; t < template_count; ++t) {
        const TemplateCase& tc = templates[t];
        const std::string base = std::string(tc.name).substr(0, std::string(tc.name).size() - 4);
        // The FNV-1a starting value. One digest runs through all four modes of a template, so it
        // depends on the order of the modes below.
        std::uint64_t digest = 0xcbf29ce484222325ULL;
        int files_seen = 0;
        for (const int mode : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::string(tc.name) + ", mode " + std::to_string(mode));
            // A new directory for each run, so a point file left by an earlier mode cannot pass
            // for one of this run.
            testsupport::TempDir dir;
            // The expected notes hold full names with symbolic links resolved. The directory is
            // resolved rather than the file, because canonical() fails on a path that does not
            // exist yet.
            const fs::path scan = fs::canonical(dir.path()) / s.name;
            const fs::path tmpl = fs::canonical(dir.path()) / tc.name;
            fs::copy_file(samples / "gaussian" / s.name, scan);
            fs::copy_file(samples / "templates" / tc.name, tmpl);
            const auto r = testsupport::run_program(dir.path(), answers(s.name, tc.name, std::to_string(mode), "p"));

            std::string err;
            std::string out;
            int status = s.status;
            int points = s.points;
            // The refusal comes before the mode is asked: the expected output ends at the template
            // prompt and is the same in all four modes.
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
                append_lines(err, s.notes, scan.string(), tmpl.string());
                // The tables that Gaussian's own lines call converged or given up.
                if (status == 0) err += optimisationends::notes_for(ends, base);
                out = dialogue(mode) + generating(1, points, base);
                // The hint holds the process id of this run, so the expected output can only be
                // put together after the program has run.
                if (status == 0) out += std::string(closing) + std::string(pause_banner) + kill_hint(r.pid);
            }
            EXPECT_EQ(r.err, err);
            EXPECT_EQ(r.out, out);
            EXPECT_EQ(r.status, status);

            for (int k = 1; k <= points; ++k) {
                const std::string name = base + number4(k) + ".gjf";
                ASSERT_TRUE(fs::exists(dir / name)) << name;
                // The name goes in before the contents, so files with swapped contents change the
                // digest as well.
                digest = fnv1a(fnv1a(digest, name + "\n"), testsupport::read_file(dir / name));
                ++files_seen;
            }
            // Looks for one file too many: number 31 after 30 points, number 1 where none is
            // expected.
            EXPECT_FALSE(fs::exists(dir / (base + number4(points + 1) + ".gjf")));
        }
        EXPECT_EQ(files_seen == 0 ? std::string("-") : hex(digest), s.digests[t]) << tc.name;
    }
}

// GoogleTest takes only letters, digits and underscores here and needs each name to be unique:
// "H2O.log" becomes "H2O_log". Two scans must not differ only in the characters replaced.
INSTANTIATE_TEST_SUITE_P(RealSamples, SampleNotes, testing::ValuesIn(scans), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name))
        name += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '_';
    return name;
});

}  // namespace
