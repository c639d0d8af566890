#pragma once
// A small scan job in Gaussian 09's own output layout (water, three points of
// a bond scan), a template for it and the pieces of the files Parvolite must
// write from them; shared by the dialogue and whole-job tests.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_runner.hpp"

namespace jobfixture {

// A line as the template table holds it: cut or padded to 79 columns.
inline std::string L79(std::string_view text) {
    std::string line(text.substr(0, 79));
    line.resize(79, ' ');
    return line + '\n';
}

// The opening of a Gaussian 09 output up to the job's first geometry table.
inline constexpr std::string_view scan_prologue =
    " Entering Gaussian System, Link 0=g09\n"
    " Input=water_scan.gjf\n"
    " Output=water_scan.out\n"
    " Initial command:\n"
    " /opt/g09/l1.exe \"/scratch/Gau-20417.inp\" -scrdir=\"/scratch/\"\n"
    " Entering Link 1 = /opt/g09/l1.exe PID=     20418.\n"
    "  \n"
    " Copyright (c) 1988,1990,1992,1993,1995,1998,2003,2009,2013,\n"
    "            Gaussian, Inc.  All Rights Reserved.\n"
    " ******************************************\n"
    " Gaussian 09:  ES64L-G09RevD.01 24-Apr-2013\n"
    "                17-Dec-2026 \n"
    " ******************************************\n"
    " %mem=200MB\n"
    " ----------------------------------\n"
    " #p hf/3-21g opt=modredundant\n"
    " ----------------------------------\n"
    " 1/18=120,19=15,38=1,57=2/1,3;\n"
    " 2/9=110,12=2,17=6,18=5,40=1/2;\n"
    " -------------\n"
    " water OH scan\n"
    " -------------\n"
    " Symbolic Z-matrix:\n"
    " Charge =  0 Multiplicity = 1\n"
    " O\n"
    " H                    1    B1\n"
    " H                    1    B2       2    A1\n"
    "       Variables:\n"
    "  B1                    0.96\n"
    "  B2                    0.96\n"
    "  A1                  104.5\n"
    " \n"
    " The following ModRedundant input section has been read:\n"
    " B       1       2      0.9600 S   2 0.0500\n"
    " GradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGrad\n"
    " Berny optimization.\n"
    " Initialization pass.\n"
    " GradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGrad\n";

// One carbon atom's row as a table prints it, and its line in a point file:
// the carbon scans of the tests that need large points.
inline constexpr std::string_view carbon_row =
    "      1          6           0        0.100000    0.200000   -0.300000\n";
inline constexpr std::string_view carbon_geometry_line = "C     0.10000000  0.20000000 -0.30000000\n";

// The note that follows point 1 where the water template `tmpl` meets a first
// table of `table_atoms` (a count, with the symbols where they are listed) in
// the scan output `scan`, both named as the program shows them.
inline std::string water_template_atoms_note(std::string_view tmpl, std::string_view scan,
                                             std::string_view table_atoms) {
    return "parvolite: note: the geometry of the template " + std::string(tmpl) +
           " has 3, O H H; the first table of the scan output " + std::string(scan) + " has " +
           std::string(table_atoms) +
           ": they differ from line 7 (\"O   0.000000   0.000000   0.000000\") on; a basis or ECP section after the "
           "geometry was written for the template's atoms\n";
}

// A "Z-Matrix orientation:" table around the given atom rows.
inline std::string zmatrix_table(std::string_view rows) {
    return std::string(
               "                          Z-Matrix orientation:                          \n"
               " ---------------------------------------------------------------------\n"
               " Center     Atomic      Atomic             Coordinates (Angstroms)\n"
               " Number     Number       Type             X           Y           Z\n"
               " ---------------------------------------------------------------------\n") +
           std::string(rows) + " ---------------------------------------------------------------------\n";
}

// What Gaussian prints after a geometry table: a distance matrix, the
// standard orientation (which is not read), the atom count, the energy and
// the convergence test of a step that has not converged (no line that ends
// an optimisation: the tests of those lines add their own).
inline constexpr std::string_view scan_interlude =
    "                    Distance matrix (angstroms):\n"
    "                    1          2          3\n"
    "     1  O    0.000000\n"
    "     2  H    0.960000   0.000000\n"
    "     3  H    0.960000   1.518702   0.000000\n"
    " Stoichiometry    H2O\n"
    " Framework group  CS[SG(H2O)]\n"
    " Deg. of freedom     2\n"
    " Full point group                 CS      NOp   2\n"
    "                         Standard orientation:                         \n"
    " ---------------------------------------------------------------------\n"
    " Center     Atomic      Atomic             Coordinates (Angstroms)\n"
    " Number     Number       Type             X           Y           Z\n"
    " ---------------------------------------------------------------------\n"
    "      1          8           0        0.000000    0.118372    0.000000\n"
    "      2          1           0        0.759309   -0.473487    0.000000\n"
    "      3          1           0       -0.759309   -0.473487    0.000000\n"
    " ---------------------------------------------------------------------\n"
    " Standard basis: 3-21G (6D, 7F)\n"
    " There are    10 symmetry adapted cartesian basis functions of A'  symmetry.\n"
    " NAtoms=    3 NActive=    3 NUniq=    3 SFac= 1.00D+00 NAtFMM=   60 NAOKFM=F Big=F\n"
    " SCF Done:  E(RHF) =  -75.5859520141     A.U. after   11 cycles\n"
    "            NFock= 11  Conv=0.72D-08     -V/T= 2.0026\n"
    "         Item               Value     Threshold  Converged?\n"
    " Maximum Force            0.021351     0.000450     NO \n"
    " GradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGrad\n";

inline constexpr std::string_view scan_epilogue =
    " Job cpu time:       0 days  0 hours  0 minutes 12.3 seconds.\n"
    " File lengths (MBytes):  RWF=      5 Int=      0 D2E=      0 Chk=      1 Scr=      1\n"
    " Normal termination of Gaussian 09 at Thu Dec 17 10:12:41 2026.\n";

inline constexpr std::string_view rows1 =
    "      1          8           0        0.000000    0.000000    0.000000\n"
    "      2          1           0        0.000000    0.000000    0.960000\n"
    "      3          1           0        0.926647    0.000000   -0.251404\n";
inline constexpr std::string_view rows2 =
    "      1          8           0        0.000000    0.000000    0.000000\n"
    "      2          1           0        0.000000    0.000000    1.010000\n"
    "      3          1           0        0.951891   -0.000000   -0.306152\n";
inline constexpr std::string_view rows3 =
    "      1          8           0        0.000000    0.000000    0.000000\n"
    "      2          1           0        0.000000    0.000000    1.060000\n"
    "      3          1           0        0.972372    0.000000   -0.359963\n";

// The whole scan output: three points.
inline std::string scan_output() {
    std::string s(scan_prologue);
    for (std::string_view rows : {rows1, rows2, rows3}) s += zmatrix_table(rows) + std::string(scan_interlude);
    return s + std::string(scan_epilogue);
}

// The template: Link 0 line, route, title, charge and multiplicity, its own
// geometry, then a second job step whose route holds a "#" of its own.
inline constexpr std::string_view template_text =
    "%mem=200MB\n"
    "#p b3lyp/6-31g(d) sp\n"
    "\n"
    "water scan point\n"
    "\n"
    "0 1\n"
    "O   0.000000   0.000000   0.000000\n"
    "H   0.000000   0.000000   0.960000\n"
    "H   0.926647   0.000000  -0.251404\n"
    "\n"
    "--Link1--\n"
    "#p b3lyp/6-31g(d) geom=check guess=read pop=full\n"
    "\n"
    "water scan point, population\n"
    "\n"
    "0 1\n"
    "\n";

// The note a wfn mode gives on that template's second job step, naming the
// template by its full name (`line`: where the step starts in a template of
// another geometry).
inline std::string link_note(std::string_view template_full_name, int line = 11) {
    return "parvolite: note: line " + std::to_string(line) + " of the template " + std::string(template_full_name) +
           " (\"--Link1--\") starts a further job step; \" out=wfn\" reaches only the first step's route lines and "
           "the .wfn name goes after the last step, so the first step has no name where Gaussian reads it\n";
}
// The same where the mode `mode` gives it: in modes 1 and 3.
inline std::string link_note_in_mode(std::string_view template_full_name, int mode) {
    return mode == 1 || mode == 3 ? link_note(template_full_name) : std::string();
}

inline const std::string head_plain =
    L79("%mem=200MB") + L79("#p b3lyp/6-31g(d) sp") + L79("") + L79("water scan point") + L79("") + L79("0 1");
inline const std::string head_marked =
    L79("%mem=200MB") + "#p b3lyp/6-31g(d) sp out=wfn\n" + L79("") + L79("water scan point") + L79("") + L79("0 1");
inline const std::string tail = L79("") + L79("--Link1--") + L79("#p b3lyp/6-31g(d) geom=check guess=read pop=full") +
                                L79("") + L79("water scan point, population") + L79("") + L79("0 1") + L79("");

inline constexpr std::string_view geometry[3] = {
    "O     0.00000000  0.00000000  0.00000000\n"
    "H     0.00000000  0.00000000  0.96000000\n"
    "H     0.92664700  0.00000000 -0.25140400\n",
    "O     0.00000000  0.00000000  0.00000000\n"
    "H     0.00000000  0.00000000  1.01000000\n"
    "H     0.95189100  0.00000000 -0.30615200\n",
    "O     0.00000000  0.00000000  0.00000000\n"
    "H     0.00000000  0.00000000  1.06000000\n"
    "H     0.97237200  0.00000000 -0.35996300\n",
};

inline constexpr std::string_view scan_name = "water_scan.out";
inline constexpr std::string_view template_name = "water_sp.gjf";

// Writes the scan output and the template into `dir`.
inline void write_job(const std::filesystem::path& dir) {
    testsupport::write_file(dir / scan_name, scan_output());
    testsupport::write_file(dir / template_name, template_text);
}

// Point files of the job's template left in `dir`.
inline int point_files_in(const std::filesystem::path& dir) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().starts_with("water_sp0")) ++n;
    return n;
}

// Standard input answering the four prompts.
inline std::string answers(std::string_view scan, std::string_view tmpl, std::string_view mode,
                           std::string_view prefix) {
    return std::string(scan) + "\n" + std::string(tmpl) + "\n" + std::string(mode) + "\n" + std::string(prefix) + "\n";
}

// Console lines of the dialogue, as the program writes them.
inline constexpr std::string_view banner =
    " Parvolite v1.0: Generating wfn/chk file for each point of Gaussian09 SCAN task\n"
    " Written by the Parvolite developers, released 2026-12-22\n"
    " Questions and bug reports: the Parvolite issue tracker\n"
    " \n";
inline constexpr std::string_view scan_prompt =
    " Input the path of output file of Gaussian SCAN task, e.g. c:\\miku.out\n";
inline constexpr std::string_view template_prompt =
    " Input the path of Gaussian input file of standard single point task\n"
    " e.g. c:\\Love_live\\niconiconi.gjf\n";
inline constexpr std::string_view mode_prompt =
    " 1: Generate .wfn   2: Generate .chk   3: Generate both .wfn and .chk\n";
inline constexpr std::string_view prefix_prompt = " Input the path of the files to be generated\n";
inline constexpr std::string_view explanation[4] = {
    "",
    " If you input e.g. c:\\kiv, then after you run all generated Gaussian input files, c:\\kiv0001.wfn, "
    "c:\\kiv0002.wfn... will be yielded\n",
    " If you input e.g. c:\\kiv, then after you run all generated Gaussian input files, c:\\kiv0001.chk, "
    "c:\\kiv0002.chk... will be yielded\n",
    " If you input e.g. c:\\kiv, then after you run all generated Gaussian input files,c:\\kiv0001.wfn, "
    "c:\\kiv0002.wfn... and c:\\kiv0001.chk, c:\\kiv0002.chk... will be yielded\n",
};
inline constexpr std::string_view closing =
    " \n"
    " All Gaussian input files have been generated current folder, run them by Gaussian then you will obtain "
    "corresponding .wfn/.chk files\n";
inline constexpr std::string_view pause_banner =
    "Parvolite has finished its work and is paused.\n"
    "PAUSE prompt> ";

// The pause's tail with standard input a pipe: the kill hint on Linux,
// nothing for the Windows build (see testsupport::pipe_pause_tail).
inline std::string kill_hint(int pid) { return testsupport::pipe_pause_tail(pid); }

// Standard output of a run whose dialogue went straight through, from the
// banner to the start of the generation loop.
inline std::string dialogue(int mode) {
    return std::string(banner) + std::string(scan_prompt) + " \n" + std::string(template_prompt) + " \n" +
           std::string(mode_prompt) + std::string(prefix_prompt) +
           std::string(mode >= 1 && mode <= 3 ? explanation[mode] : "");
}

// A test directory's full name with a trailing slash, as the program names
// the files in it.
inline std::string absolute(const testsupport::TempDir& dir) {
    return std::filesystem::canonical(dir.path()).string() + "/";
}

// The fatal diagnostic line for a number, its message, a unit and a file.
inline std::string diagnostic(int number, std::string_view message, int unit, std::string_view file) {
    return "parvolite: severe (" + std::to_string(number) + "): " + std::string(message) + ", unit " +
           std::to_string(unit) + ", file " + std::string(file) + "\n";
}

// A point number as the file names carry it: four digits, more above 9999.
inline std::string number4(int point) {
    const std::string n = std::to_string(point);
    return std::string(n.size() < 4 ? 4 - n.size() : 0, '0') + n;
}

// The Generating lines of points `from` to `to`, named as the template path
// was typed (without its last four characters).
inline std::string generating(int from, int to, std::string_view base = "water_sp") {
    std::string lines;
    for (int k = from; k <= to; ++k) lines += " Generating " + std::string(base) + number4(k) + ".gjf\n";
    return lines;
}

// The program as a user whom permission bits bind: nobody when the suite
// runs as root (who may write anything), the suite's own user otherwise.
// Nothing when that cannot be had.
inline std::optional<std::vector<std::string>> unprivileged() {
    if (::geteuid() != 0) return std::vector<std::string>{};
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) return std::nullopt;
    return std::vector<std::string>{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
}

}  // namespace jobfixture

// Runs the program under RunOptions `options` as an unprivileged user, or
// skips the test where none can be had.
#define RUN_UNPRIVILEGED(options)                                                                \
    do {                                                                                         \
        const auto wrapper = jobfixture::unprivileged();                                         \
        if (!wrapper) GTEST_SKIP() << "running as root without setpriv: cannot drop privileges"; \
        (options).wrapper = *wrapper;                                                            \
    } while (false)
