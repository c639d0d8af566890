// Notes on real Gaussian outputs and templates: where a run would do
// something useless in silence, standard error says so, and standard
// output, the files and the exit status stay what they were without it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "job_fixture.hpp"
#include "support/program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using namespace jobfixture;

// The real samples lie beside the sources' checkout.
const fs::path samples = fs::path(PARVOLITE_SOURCE_DIR) / ".." / "shared" / "samples";

struct Case {
    const char* scan;  // in samples/gaussian
    fs::path template_file;
    int mode;
    int status;
    int points;
    std::vector<std::string> notes;  // "%s" for the scan output's full name, "%t" for the template's
    std::string diagnostic;          // after the notes, with "%s" as above
};

std::string filled(std::string text, const std::string& scan, const std::string& tmpl) {
    for (std::size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, scan);
    for (std::size_t at; (at = text.find("%t")) != std::string::npos;) text.replace(at, 2, tmpl);
    return text;
}

std::string no_table_note(int input, int standard) {
    return "parvolite: note: the scan output %s holds no \"Z-Matrix orientation:\" table, so no file was written; it "
           "holds " +
           std::to_string(input) + " \"Input orientation:\" and " + std::to_string(standard) +
           " \"Standard orientation:\" tables instead (see NOTES in parvolite(1))";
}

const std::string no_natoms_note =
    "parvolite: note: the scan output %s holds no line with \"NAtoms=\", where the atom count is read from";

TEST(Notes, RealSamplesThatWouldOtherwiseFailInSilence) {
    if (!fs::is_directory(samples)) GTEST_SKIP() << "no samples at " << samples;
    const fs::path example_template = fs::path(PARVOLITE_SOURCE_DIR) / "examples" / "sp.gjf";
    const fs::path long_chk_template = samples / "templates" / "1615.gjf";
    const Case cases[] = {
        {"relaxed_PES_testCO2.log", example_template, 1, 0, 0, {no_table_note(37, 0)}, ""},
        {"H2O.log", example_template, 1, 0, 0, {no_table_note(6, 6)}, ""},
        {"534.out",
         example_template,
         1,
         24,
         0,
         {no_natoms_note},
         "parvolite: severe (24): end-of-file during read, unit 10, file %s"},
        {"DCV4T+C60.log",
         example_template,
         1,
         24,
         0,
         {no_natoms_note},
         "parvolite: severe (24): end-of-file during read, unit 10, file %s"},
        {"issue1150.log",
         example_template,
         1,
         59,
         0,
         {"parvolite: note: the atom count is the second value of line 170 of %s, the first that holds "
          "\"NAtoms=\":  NUMDOF-- NAT=    56 NAtoms=    64"},
         "parvolite: severe (59): list-directed I/O syntax error, unit 10, file %s"},
        // A %Chk= line of 92 characters, in a mode that adds a checkpoint line.
        {"dvb_scan_unrelaxed.log",
         long_chk_template,
         3,
         0,
         13,
         {"parvolite: note: line 1 of the template %t is longer than 79 characters; only the first 79 reach the "
          "generated files",
          "parvolite: note: the template %t has a checkpoint line of its own (line 1); with this mode the generated "
          "files hold two, the generated one first"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scan);
        testsupport::TempDir dir;
        const fs::path scan = fs::canonical(dir.path()) / c.scan;
        const fs::path tmpl = fs::canonical(dir.path()) / "t.gjf";
        fs::copy_file(samples / "gaussian" / c.scan, scan);
        fs::copy_file(c.template_file, tmpl);
        const auto r = testsupport::run_program(dir.path(), answers(c.scan, "t.gjf", std::to_string(c.mode), "p"));
        std::string err;
        for (const std::string& note : c.notes) err += filled(note, scan.string(), tmpl.string()) + "\n";
        if (!c.diagnostic.empty()) err += filled(c.diagnostic, scan.string(), tmpl.string()) + "\n";
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(r.status, c.status);
        // Standard output as without the notes: the dialogue, a Generating
        // line per file, and the closing lines of a normal end.
        std::string out = dialogue(c.mode);
        for (int k = 1; k <= c.points; ++k) {
            std::string number = std::to_string(k);
            out += " Generating t" + std::string(4 - number.size(), '0') + number + ".gjf\n";
        }
        if (c.status == 0) out += std::string(closing) + std::string(pause_banner) + kill_hint(r.pid);
        EXPECT_EQ(r.out, out);
        int files = 0;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename().string().starts_with("t0")) ++files;
        EXPECT_EQ(files, c.points);
    }
}

}  // namespace
