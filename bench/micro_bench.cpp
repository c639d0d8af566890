// Micro-benchmarks of the hot paths of a run: the label search over the read
// buffer, the read of an atom row, the fixed-point field and the building of
// one point file. The inputs are built here in Gaussian's layout.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "generate/geometry_line.hpp"
#include "generate/point_writer.hpp"
#include "scanout/scan_reader.hpp"
#include "template/template_table.hpp"
#include "textrec/fixed_text.hpp"
#include "textrec/line_reader.hpp"
#include "textrec/line_writer.hpp"

namespace {

// Reproducible pseudo-random numbers (a linear congruential generator).
struct Lcg {
    std::uint64_t state;
    std::uint64_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    }
    double coordinate() { return static_cast<double>(next() % 20000001) / 1e6 - 10.0; }
};

std::string atom_row(int centre, int element, Lcg& rng) {
    char line[96];
    std::snprintf(line, sizeof line, " %6d %10d %11d    %12.6f%12.6f%12.6f\n", centre, element, 0, rng.coordinate(),
                  rng.coordinate(), rng.coordinate());
    return line;
}

std::string orientation_table(const char* label, int atoms, Lcg& rng) {
    std::string t = std::string("                         ") + label + "                         \n";
    const std::string rule = " " + std::string(69, '-') + "\n";
    t += rule;
    t += " Center     Atomic      Atomic             Coordinates (Angstroms)\n";
    t += " Number     Number       Type             X           Y           Z\n";
    t += rule;
    for (int i = 1; i <= atoms; ++i) t += atom_row(i, 1 + static_cast<int>(rng.next() % 8), rng);
    t += rule;
    return t;
}

// The text an optimisation step prints between two tables, about 1,700 bytes
// per atom: SCF cycles, orbital energies, charges, forces, convergence.
std::string step_text(int atoms, Lcg& rng) {
    std::string s;
    char line[160];
    for (int cycle = 1; cycle <= 12; ++cycle) {
        std::snprintf(line, sizeof line,
                      " Cycle %3d  Pass 1  IDiag  1:\n E= -1234.%09d     Delta-E=  %14.10f Rises=F Damp=F\n", cycle,
                      static_cast<int>(rng.next() % 1000000000), rng.coordinate() * 1e-3);
        s += line;
        s += " DIIS: error= 1.23D-05 at cycle   7 NSaved=   7.\n NSaved= 7 IEnMin= 7 EnMin= -1234.5678 IErMin= 7\n";
    }
    s += " SCF Done:  E(RB3LYP) =  -1234.56789012     A.U. after   12 cycles\n";
    for (int i = 0; i < atoms * 4; ++i) {
        std::snprintf(line, sizeof line, " Alpha  occ. eigenvalues --  %9.5f %9.5f %9.5f %9.5f %9.5f\n",
                      rng.coordinate(), rng.coordinate(), rng.coordinate(), rng.coordinate(), rng.coordinate());
        s += line;
    }
    for (int i = 1; i <= atoms * 12; ++i) {
        std::snprintf(line, sizeof line, "    %3d  C    1S        %10.5f %10.5f %10.5f %10.5f %10.5f\n", i,
                      rng.coordinate(), rng.coordinate(), rng.coordinate(), rng.coordinate(), rng.coordinate());
        s += line;
    }
    s += " Mulliken charges:\n               1\n";
    for (int i = 1; i <= atoms; ++i) {
        std::snprintf(line, sizeof line, "     %3d  C   %10.6f\n", i, rng.coordinate() / 10);
        s += line;
    }
    s +=
        " Dipole moment (field-independent basis, Debye):\n    X=   0.1234    Y=  -0.5678    Z=   0.9012  Tot=   1.0\n";
    s += "         Item               Value     Threshold  Converged?\n Maximum Force            0.000450     0.000450 "
         "    YES\n";
    return s;
}

std::string scan_output(int atoms, int steps) {
    Lcg rng{12345};
    std::string s = " Entering Link 1\n NAtoms=" + std::string(4, ' ') + std::to_string(atoms) +
                    " NActive=   " + std::to_string(atoms) + " NUniq=   1 SFac= 1.00D+00\n";
    for (int i = 0; i < steps; ++i) {
        s += orientation_table("Z-Matrix orientation:", atoms, rng);
        s += orientation_table("Standard orientation:", atoms, rng);
        s += step_text(atoms, rng);
    }
    return s;
}

// All "Z-Matrix orientation:" tables of a scan output of 20 steps at 60 atoms
// (about 2 MB), found one after the other from the start.
void BM_LabelSearch(benchmark::State& state) {
    const std::string text = scan_output(60, 20);
    std::int64_t found = 0;
    for (auto _ : state) {
        textrec::LineReader file = textrec::LineReader::from_memory(text, 10, "scan.log");
        while (file.find_line_containing(scanout::block_label, scanout::label_columns)) {
            file.next_line();  // past the label line
            ++found;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LabelSearch);

// The same search as the generation makes it, looking out for the lines that
// end an optimisation as well.
void BM_LabelSearchWatching(benchmark::State& state) {
    const std::string text = scan_output(60, 20);
    const std::string_view ends[] = {scanout::optimisation_completed_label, scanout::optimisation_stopped_label};
    std::int64_t found = 0;
    for (auto _ : state) {
        textrec::LineReader file = textrec::LineReader::from_memory(text, 10, "scan.log");
        textrec::WatchedTexts watched{ends, scanout::optimisation_end_anchor};
        while (file.find_line_containing(scanout::block_label, scanout::label_columns, watched)) {
            file.next_line();  // past the label line
            found += 1 + watched.first_met;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LabelSearchWatching);

std::string table_rows(int atoms) {
    Lcg rng{7};
    std::string rows;
    for (int i = 1; i <= atoms; ++i) rows += atom_row(i, 1 + i % 8, rng);
    return rows;
}

// The rows of a 60-atom table as the generation reads them (next_atom_row).
void BM_AtomRowRead(benchmark::State& state) {
    constexpr int atoms = 60;
    const std::string rows = table_rows(atoms);
    double sum = 0;
    for (auto _ : state) {
        textrec::LineReader file = textrec::LineReader::from_memory(rows, 10, "scan.log");
        for (int i = 0; i < atoms; ++i) sum += scanout::next_atom_row(file).x;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * atoms);
}
BENCHMARK(BM_AtomRowRead);

// The coordinate field (width 12, 8 decimals) of values as a table prints
// them, each given with its printed text as a row read at Gaussian's columns
// brings it.
void BM_FixedPointField(benchmark::State& state) {
    Lcg rng{3};
    struct Printed {
        double value;
        char text[16];
    };
    std::vector<Printed> values(1024);
    for (Printed& p : values) {
        std::snprintf(p.text, sizeof p.text, "%12.6f", rng.coordinate());
        p.value = std::strtod(p.text, nullptr);
    }
    char field[generate::coordinate_width];
    for (auto _ : state) {
        for (const Printed& p : values) {
            generate::format_coordinate(field, p.value, p.text);
            benchmark::DoNotOptimize(field);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_FixedPointField);

// One point file of a 60-atom table in mode 3, built into memory: the search
// for the table, its rows, the head, tail and additions.
void BM_PointFile(benchmark::State& state) {
    Lcg rng{11};
    const std::string scan = " NAtoms=     60 NActive=    60\n" + orientation_table("Z-Matrix orientation:", 60, rng);
    const std::string template_text =
        "%chk=old.chk\n%mem=2GB\n#p B3LYP/6-31G(d) sp\n\nsingle point\n\n0 1\nC 0.0 0.0 0.0\n\n";
    textrec::LineReader template_file =
        textrec::LineReader::from_memory(template_text, template_::template_unit, "t.gjf");
    const template_::TemplateTable table = template_::analyse_template(template_file);
    const generate::PathField path("/tmp/scan/t.gjf");
    const generate::PathField prefix("/tmp/scan/w");
    const generate::GenerationInput input{path.view(), 3, prefix.view(), &table, {}, {}};
    std::string point;
    std::string console;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        textrec::LineReader file = textrec::LineReader::from_memory(scan, scanout::scan_unit, "scan.log");
        const std::int32_t NATM = scanout::read_atom_count(file);
        textrec::LineWriter console_out = textrec::LineWriter::to_memory(&console, -1, "stdout");
        point.clear();
        console.clear();
        generate::generate_points(
            file, console_out, input, NATM, [&](std::string_view name, std::span<const textrec::KeptFile>) {
                return textrec::LineWriter::to_memory(&point, generate::point_unit, std::string(name));
            });
        bytes += static_cast<std::int64_t>(point.size());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PointFile);

}  // namespace
