// gen_scan: writes a made-up Gaussian 09 relaxed-scan log ("#p opt=modredundant",
// Z-matrix input) of a random molecule, for benchmarking parvolite.
//
//   gen_scan --atoms N --steps S [--seed K] [--out FILE]
//
// It replays the text of a real scan log (examples/scan.out, whose path is
// compiled in: a "#" job, five atoms, two scan points of five steps in all)
// for a molecule of N random atoms and S steps.  Every run of rows per atom,
// per internal coordinate or per orbital is printed at the new molecule's
// length in the example's layout, and every other line keeps its text with
// fresh decimals.  What a "#p" job prints besides is added: the link banners,
// the SCF cycles and a population analysis on every step.  Line lengths and
// the mix of digits, blanks and letters are thus those of real output.  The
// same arguments give the same bytes: the numbers come from std::mt19937_64,
// whose sequence the standard fixes.

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Elements in Hill order, so the formula comes out right; basis sizes are
// 6-31G(d)'s, weights how often each element is drawn, in percent.
struct Element {
    const char* symbol;
    int z, basis, primitives, weight;
};
const Element kElements[] = {{"C", 6, 15, 32, 35}, {"H", 1, 2, 4, 45},  {"Cl", 17, 19, 48, 2}, {"F", 9, 15, 32, 1},
                             {"N", 7, 15, 32, 7},  {"O", 8, 15, 32, 9}, {"S", 16, 19, 48, 1}};

std::mt19937_64 engine;
std::FILE* out_file;
std::string buffer;
std::vector<std::string> example;  // the example's lines
std::vector<int> kind, heavy;      // each atom's element; the atoms that are not hydrogen
std::string formula;
int n, charge, electrons, basis, primitives, points, current_link = 1;
std::int64_t clock_seconds = 1393920719;

int below(int k) { return static_cast<int>(engine() % static_cast<std::uint64_t>(k)); }
const Element& el(int i) { return kElements[kind[static_cast<std::size_t>(i)]]; }
bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::string f(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string f(const char* fmt, ...) {
    char line[4096];
    va_list ap;
    va_start(ap, fmt);
    int len = std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    return std::string(line, static_cast<std::size_t>(std::clamp(len, 0, static_cast<int>(sizeof line) - 1)));
}
void put(const std::string& s) {
    buffer += s;
    if (buffer.size() > (1 << 20)) std::fwrite(buffer.data(), 1, buffer.size(), out_file), buffer.clear();
}

// The line with fresh decimals and the new molecule's formula.  The zeros that
// lead a fraction stay, so a value keeps its size, and so do all-zero ones:
// the Z-matrix orientation's zeros are its layout.
std::string fresh(std::string s) {
    for (std::size_t i = 2; i < s.size(); ++i) {
        if (s[i - 1] != '.' || !digit(s[i - 2])) continue;
        while (i < s.size() && s[i] == '0') ++i;
        for (; i < s.size() && digit(s[i]); ++i) s[i] = static_cast<char>('0' + below(10));
    }
    for (std::size_t at; (at = s.find("CH3Cl")) != std::string::npos;) s.replace(at, 5, formula);
    return s;
}

// The blank-separated words of a line, as [begin, end) offsets.
std::vector<std::pair<std::size_t, std::size_t>> words(const std::string& s) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t at = s.find_first_not_of(' '); at != std::string::npos; at = s.find_first_not_of(' ', at)) {
        std::size_t end = std::min(s.find(' ', at), s.size());
        out.emplace_back(at, end);
        at = end;
    }
    return out;
}

std::string word(const std::string& s, std::size_t w) {
    auto ws = words(s);
    return w < ws.size() ? s.substr(ws[w].first, ws[w].second - ws[w].first) : "";
}

// Puts text in place of word w: left-aligned over the blanks after it, or
// right-aligned over the blanks before it.
void set_word(std::string& s, std::size_t w, const std::string& text, bool left) {
    auto ws = words(s);
    if (w >= ws.size()) return;
    auto [at, end] = ws[w];
    std::size_t from = left ? at : (w ? ws[w - 1].second + 1 : 0),
                to = left ? std::max(at + text.size(), (w + 1 < ws.size() ? ws[w + 1].first - 1 : end)) : end;
    std::string field = left ? text + std::string(to - at > text.size() ? to - at - text.size() : 0, ' ')
                             : f("%*s", static_cast<int>(to - from), text.c_str());
    s.replace(from, to - from, field);
}

// The example molecule's counts (basis functions, primitives, electron pairs,
// atoms, degrees of freedom) replaced by the new molecule's in their fields.
std::string counts(std::string s) {
    const std::pair<const char*, int> table[] = {
        {"40", basis}, {"92", primitives}, {"13", electrons / 2}, {"5", n}, {"9", 3 * n - 6}};
    for (std::size_t w = words(s).size(); w-- > 0;)
        for (const auto& [from, to] : table)
            if (word(s, w) == from) set_word(s, w, std::to_string(to), false);
    return s;
}

std::string when() {
    std::time_t t = static_cast<std::time_t>(clock_seconds);
    std::tm tm{};
    char s[64];
    return std::string(s, std::strftime(s, sizeof s, "%a %b %e %H:%M:%S %Y", gmtime_r(&t, &tm)));
}

void link(int next) {
    clock_seconds += below(3);
    put(fresh(f(" Leave Link %4d at %s, MaxMem=   268435456 cpu:%12.1f\n", current_link, when().c_str(),
                0.5 + below(40) / 10.0)));
    if (next > 0) put(f(" (Enter /opt/g09/l%d.exe)\n", next));
    current_link = next;
}

// What a "#p" job prints before an example line and a "#" job does not: the
// link banners and the lines only the links' extra print shows.
void extras(std::size_t j) {
    const std::string& s = example[j];
    auto starts = [&](const char* prefix) { return s.rfind(prefix, 0) == 0; };
    if (j > 0 && example[j - 1] == " 99/9=1/99;") link(101);
    if (starts(" GradGrad") && j + 1 < example.size() && example[j + 1] == " Berny optimization.") link(103);
    if (has(s, "Z-Matrix orientation:")) link(202);
    if (starts(" Standard basis:")) link(301);
    if (starts(" NBasis=")) link(302);
    if (starts(" ExpMin=") || starts(" Initial guess from the checkpoint"))
        link(303), put(" DipDrv:  MaxL=1.\n"), link(401);
    if (starts(" Keep R1 ints"))
        link(502), put(" Closed shell SCF:\n Using DIIS extrapolation, IDIIS=  1040.\n Integral symmetry usage will be "
                       "decided dynamically.\n");
    if (s.empty() && j + 1 < example.size() && example[j + 1].rfind(" *****", 0) == 0 && !has(example[j + 1], "Axes"))
        link(601);
    if (starts(" Calling FoFJK"))
        link(701), put(" Compute integral first derivatives.\n ... and contract with generalized density number  0.\n"),
            link(702), put(" L702 exits ... SP integral derivatives will be done elsewhere.\n"), link(703),
            put(" Integral derivatives from FoFJK, PRISM(SPDF).\n");
    if (has(s, "Axes restored"))
        link(716), put(fresh(" Dipole        =   -0.59118660D-01  0.22633733D+00 -0.98552177D-01\n"));
    if (starts(" Summary of Optimized")) link(103);
    if (starts(" 1\\1\\")) link(9999);
}

// The SCF cycles of a "#p" job, which the example's "#" job leaves out.
void scf_cycles(int total) {
    int cycles = (total == 0 ? 12 : 5) + n / 10 + below(4);
    double energy =
        -0.5 * (n - static_cast<double>(heavy.size())) - 60.0 * static_cast<double>(heavy.size()) - 0.123456789;
    for (int c = 1; c <= cycles; ++c) {
        int pass = c * 3 > cycles * 2 ? 2 : 1, cycle = pass == 2 ? c - cycles * 2 / 3 : c;
        std::string com, coeff;  // ten coefficients to a line
        for (int k = 0; k < std::min(cycle, 20); ++k) {
            if (k == 10) com += "\n Coeff-Com:", coeff += "\n Coeff:    ";
            com += below(5) ? " 0.861D-01" : "-0.652D-01", coeff += below(5) ? " 0.861D-01" : "-0.652D-01";
        }
        if (cycle == 1 && pass == 2) put(" Initial convergence to 1.0D-05 achieved.  Increase integral accuracy.\n");
        put(
            fresh(f(" Cycle %3d  Pass %d  IDiag  %d:\n E=%18.12f%s\n DIIS: error= 1.35D-02 at cycle %3d NSaved=%4d.\n"
                    " NSaved=%2d IEnMin=%2d EnMin=%18.12f     IErMin=%2d ErrMin= 1.35D-02\n"
                    " ErrMax= 1.35D-02  0.00D+00 EMaxC= 1.00D-01 BMatC= 1.63D-02 BMatP= 2.00D-02\n"
                    " IDIUse=3 WtCom= 9.87D-01 WtEn= 1.35D-02\n Coeff-Com:%s\n Coeff:    %s\n"
                    " Gap=     0.273 Goal=   None    Shift=    0.000\n RMSDP=1.08D-03 MaxDP=1.48D-02 DE=-2.67D-01 "
                    "OVMax= 2.56D-02\n\n",
                    cycle, pass, cycle == 1 ? 1 : 3, energy,
                    cycle > 1 ? "     Delta-E=       -0.266763605724 Rises=F Damp=F" : "", cycle, cycle, cycle, cycle,
                    energy, cycle, com.c_str(), coeff.c_str())));
    }
    put(fresh(f(" SCF Done:  E(RB3LYP) = %16.9f     A.U. after %4d cycles\n", energy, cycles)));
}

bool header(const std::string& s) {  // a line of column numbers: 1, 2, ...
    std::size_t count = words(s).size();
    for (std::size_t w = 0; w < count; ++w)
        if (word(s, w) != std::to_string(w + 1)) return false;
    return count > 0;
}

// A run of rows per atom (its first word counts 1, 2, ...) printed for the new
// molecule: row i follows the example's row i, or its last.  After a line of
// column numbers the run is a matrix, printed in blocks of five columns.
// Returns the index of the run's last line.
std::size_t atom_rows(const std::vector<std::size_t>& lines, std::size_t k) {
    const std::string head = header(example[lines[k]]) ? example[lines[k++]] : "";
    std::vector<std::string> rows;
    while (k + rows.size() < lines.size()) {
        const std::string& s = example[lines[k + rows.size()]];
        if (word(s, 0) != std::to_string(rows.size() + 1)) break;
        rows.push_back(s);
    }
    std::vector<int> atoms;
    for (int i = 0; i < n; ++i)
        if (rows.size() == 5 || el(i).z > 1) atoms.push_back(i);  // the example has five atoms, two of them heavy
    auto row = [&](std::size_t r, int atom) {
        std::string s = fresh(rows[std::min(r, rows.size() - 1)]);
        bool symbol = std::isalpha(static_cast<unsigned char>(s[words(s).at(1).first]));
        set_word(s, 1, symbol ? el(atom).symbol : std::to_string(el(atom).z), symbol);
        set_word(s, 0, std::to_string(atom + 1), false);
        return s;
    };
    if (head.empty()) {
        for (std::size_t r = 0; r < atoms.size(); ++r) put(row(r, atoms[r]) + "\n");
        return k + rows.size() - 1;
    }
    bool triangle = words(rows[0]).size() == 3;
    std::size_t columns = words(head).size() == 1 ? 1 : atoms.size();
    for (std::size_t b = 0; b < columns; b += 5) {
        put(head.substr(0, head.find_first_not_of(' ') - 10));
        for (std::size_t c = b; c < std::min(columns, b + 5); ++c) put(f("%11zu", c + 1));
        put("\n");
        for (std::size_t r = triangle ? b : 0; r < atoms.size(); ++r) {
            std::size_t cells = std::min({triangle ? r - b + 1 : 5, columns - b, std::size_t{5}});
            put(row(triangle ? r - b : r, atoms[r]).substr(0, 10 + 11 * cells) + "\n");
        }
    }
    return k + rows.size() - 1;
}

// The name of an internal coordinate or Z-matrix variable leading a row
// ("R1", "A12"), after the "!" of a parameter table; 0 when there is none.
char coordinate(const std::string& s) {
    std::string w = word(s, word(s, 0) == "!" ? 1 : 0);
    return w.size() > 1 && std::strchr("RABD", w[0]) && std::all_of(w.begin() + 1, w.end(), digit) ? w[0] : 0;
}

// A run of rows per coordinate printed for the new molecule: the Z-matrix's
// variables (B, A, D), or the redundant internals (R, A, D) at about the
// counts a molecule of N atoms has.  The k-th row of a kind follows the
// example's k-th of that kind, or its last.
std::size_t coordinate_rows(const std::vector<std::size_t>& lines, std::size_t k) {
    std::vector<std::string> rows;
    while (k + rows.size() < lines.size() && coordinate(example[lines[k + rows.size()]]))
        rows.push_back(example[lines[k + rows.size()]]);
    bool zmatrix = coordinate(rows[0]) == 'B';
    const char* kinds = zmatrix ? "BAD" : "RAD";
    const int count[] = {n - 1, zmatrix ? n - 2 : 2 * n - 4, zmatrix ? n - 3 : 3 * n - 15};
    for (int t = 0; t < 3; ++t) {
        std::vector<std::string> like;
        for (const std::string& r : rows)
            if (coordinate(r) == kinds[t]) like.push_back(r);
        if (like.empty()) like.push_back(rows.back());
        for (int c = 0; c < count[t]; ++c) {
            std::string s = fresh(like[std::min<std::size_t>(static_cast<std::size_t>(c), like.size() - 1)]);
            std::size_t w = word(s, 0) == "!" ? 1 : 0;
            set_word(s, w, f("%c%d", kinds[t], c + 1), true);
            std::string definition = std::string(1, kinds[t]) + "(";  // the first bond, R(1,2), is the scanned one
            for (int a = 0, first = c ? 1 + below(n - 1) : 0; a < t + 2; ++a)
                definition += std::to_string((first + a) % n + 1) + (a < t + 1 ? "," : ")");
            if (w == 1) set_word(s, 2, definition, true);
            put(s + "\n");
        }
    }
    return k + rows.size() - 1;
}

// A run of lines listing values after a label (eigenvalues, orbital
// symmetries) printed with the new molecule's number of values.
struct List {
    const char* label;
    std::size_t label_width, value_width, per_line;
    int count;
};
std::size_t value_lines(const std::vector<std::size_t>& lines, std::size_t k, const List& list) {
    const std::string& first = example[lines[k]];
    const std::size_t width = list.label_width;
    std::string values, label = first.substr(0, width), continuation = label;
    std::size_t end = k;
    for (; end < lines.size(); ++end) {
        const std::string& s = example[lines[end]];
        bool continued = s.size() > width && s.find_first_not_of(' ') >= width;
        if (end > k && s.rfind(label, 0) != 0 && !continued) break;
        if (end == k + 1) continuation = s.substr(0, width);
        values += s.substr(width);
    }
    for (int v = 0; v < list.count; v += static_cast<int>(list.per_line)) {
        put(v == 0 ? label : continuation);
        for (int c = v; c < std::min(list.count, v + static_cast<int>(list.per_line)); ++c)
            put(fresh(values.substr(static_cast<std::size_t>(c) * list.value_width % values.size(), list.value_width)));
        put("\n");
    }
    return end - 1;
}

// Replays the example's lines in order, each run of rows for the new molecule.
void replay(const std::vector<std::size_t>& lines, int point, int step, int total) {
    const int occupied = electrons / 2;
    const List lists[] = {{"       Occupied", 16, 4, 10, occupied},
                          {"       Virtual", 16, 4, 10, basis - occupied},
                          {" Alpha  occ. eigenvalues --", 27, 10, 5, occupied},
                          {" Alpha virt. eigenvalues --", 27, 10, 5, basis - occupied},
                          {"     Eigenvalues ---", 20, 10, 5, 3 * n - 6}};
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string& s = example[lines[k]];
        extras(lines[k]);
        const List* list = nullptr;
        for (const List& l : lists)
            if (s.rfind(l.label, 0) == 0) list = &l;
        if (list) {
            k = value_lines(lines, k, *list);
        } else if (has(s, "Condensed") && n > 50) {  // left out for large molecules
            while (k + 1 < lines.size() && !has(example[lines[k + 1]], "Mulliken")) ++k;
        } else if (word(s, 0) == "1") {
            k = atom_rows(lines, k);
        } else if (coordinate(s)) {
            k = coordinate_rows(lines, k);
        } else if (s.rfind(" Charge =", 0) == 0) {  // the symbolic Z-matrix: one row per atom
            put(f(" Charge = %2d Multiplicity = 1\n", charge));
            for (int i = 0; i < n; ++i) {
                std::string row = f(" %-2s", el(i).symbol) + (i >= 1 ? f("%20d    B%-3d", below(i) + 1, i) : "") +
                                  (i >= 2 ? f("%6d    A%-3d", below(i) + 1, i - 1) : "") +
                                  (i >= 3 ? f("%6d    D%-3d%6d", below(i) + 1, i - 2, 0) : "");
                put(row.erase(row.find_last_not_of(' ') + 1) + "\n");
            }
            while (k + 1 < lines.size() && !has(example[lines[k + 1]], "Variables:")) ++k;
        } else if (s.rfind(" B       1       2 S", 0) == 0) {
            put(f(" B       1       2 S %3d 0.0500\n", points - 1));
        } else if (has(s, "Number of optimizations in scan")) {
            put(f(" Number of optimizations in scan=%4d\n", points));
        } else if (has(s, "Step number")) {
            put(f(" Step number %3d out of a maximum of  100 on scan point %5d out of %5d\n", step, point, points));
        } else if (s.rfind(" SCF Done:", 0) == 0) {
            scf_cycles(total);
        } else if (s.rfind(" Summary of Optimized", 0) == 0) {
            put(s + "\n");
            for (int b = 0; b < points; b += 5) {
                std::string head, energies = "     Eigenvalues --  ", scanned = "           R1       ";
                for (int p = b; p < std::min(points, b + 5); ++p)
                    head += f(p == b ? "%28d" : "%10d", p + 1), energies += fresh("  -0.13334"),
                        scanned += f("%10.5f", 1.78361 + 0.05 * p);
                put(head + "\n" + energies + "\n" + scanned + "\n");
            }
            k += 3;
        } else if (has(s, "basis functions") || has(s, "electrons") || has(s, "NAtoms=") || has(s, "NB") ||
                   has(s, "freedom")) {
            put(counts(fresh(s)) + "\n");
        } else if (!has(s, "Initial convergence to")) {  // the SCF cycles print that line
            put(fresh(s) + "\n");
        }
    }
}

std::size_t find(std::size_t from, const char* part) {
    while (from < example.size() && !has(example[from], part)) ++from;
    return from;
}
std::vector<std::size_t> span(std::size_t from, std::size_t to) {
    std::vector<std::size_t> out;
    for (; from < to; ++from) out.push_back(from);
    return out;
}

void run(long long steps) {
    int total = 0;
    for (int i = 0; i < n; ++i) {
        int k = 0;
        for (int w = below(100); w >= kElements[k].weight; w -= kElements[k++].weight) {
        }
        kind.push_back(i < 2 && k == 1 ? 0 : k);  // a heavy atom to begin the chain
        if (el(i).z > 1) heavy.push_back(i);
        electrons += el(i).z, basis += el(i).basis, primitives += el(i).primitives;
    }
    charge = electrons % 2;  // a cation when the atoms' electrons are odd
    electrons -= charge;
    for (std::size_t e = 0; e < std::size(kElements); ++e) {
        int count = static_cast<int>(std::count(kind.begin(), kind.end(), static_cast<int>(e)));
        if (count > 0) formula += kElements[e].symbol + (count > 1 ? std::to_string(count) : "");
    }
    // Steps per scan point: three to six, the last point taking what is left.
    std::vector<int> lengths;
    for (long long left = steps; left > 0; left -= lengths.back())
        lengths.push_back(static_cast<int>(std::min<long long>(left, 3 + below(4))));
    points = static_cast<int>(lengths.size());
    // The example's steps, used as the job's first step, a later step, a
    // point's last and a point's first.  A "#" job prints the population
    // analysis only on its first and last steps; the others get the last's.
    std::vector<std::size_t> label;
    for (std::size_t j = 0; (j = find(j, "Z-Matrix orientation:")) < example.size(); ++j) label.push_back(j);
    std::size_t summary = find(0, " Summary of Optimized");
    label.push_back(summary);
    std::vector<std::size_t> population = span(find(label[4], "NFock") + 1, find(label[4], " N-N=") + 1), kinds[4];
    for (std::size_t k = 0; k < 4; ++k) {
        std::size_t from = label[k], to = label[k + 1], nfock = find(from, "NFock") + 1;
        kinds[k] = span(from, nfock);
        if (k > 0) kinds[k].insert(kinds[k].end(), population.begin(), population.end());
        std::vector<std::size_t> rest = span(k == 0 ? nfock : find(nfock, " Calling FoFJK"), to);
        kinds[k].insert(kinds[k].end(), rest.begin(), rest.end());
    }
    replay(span(0, label[0]), 0, 0, 0);
    for (int point = 1; point <= points; ++point)
        for (int step = 1, of = lengths[static_cast<std::size_t>(point - 1)]; step <= of; ++step, ++total)
            replay(kinds[total == 0 ? 0 : step == of ? 2 : step == 1 ? 3 : 1], point, step, total);
    replay(span(summary, example.size()), 0, 0, 0);
    link(0);
}

}  // namespace

int main(int argc, char** argv) {
    long long atoms = 0, steps = 0, seed = 1;
    const char* path = nullptr;
    auto number = [](const char* text, long long lo, long long hi, long long& v) {
        char* end = nullptr;
        v = std::strtoll(text, &end, 10);
        return end != text && *end == '\0' && v >= lo && v <= hi;
    };
    bool ok = argc % 2 == 1;
    for (int a = 1; ok && a + 1 < argc; a += 2) {
        std::string arg = argv[a];
        ok = arg == "--atoms"   ? number(argv[a + 1], 3, 99999, atoms)
             : arg == "--steps" ? number(argv[a + 1], 1, 100000000, steps)
             : arg == "--seed"  ? number(argv[a + 1], 0, INT64_MAX, seed)
             : arg == "--out"   ? (path = argv[a + 1]) != nullptr
                                : false;
    }
    if (!ok || atoms == 0 || steps == 0) {
        std::fprintf(stderr, "usage: gen_scan --atoms N(3..99999) --steps S [--seed K] [--out FILE]\n");
        return 2;
    }
    std::ifstream in(GEN_SCAN_EXAMPLE);
    for (std::string line; std::getline(in, line);) example.push_back(line);
    out_file = path ? std::fopen(path, "wb") : stdout;
    if (find(0, "Z-Matrix orientation:") == example.size() || out_file == nullptr) {
        std::fprintf(stderr, "gen_scan: cannot read %s or write %s\n", GEN_SCAN_EXAMPLE, path ? path : "the output");
        return 1;
    }
    engine.seed(static_cast<std::uint64_t>(seed));
    n = static_cast<int>(atoms);
    clock_seconds += 86400 * (seed % 365);
    run(steps);
    bool written = std::fwrite(buffer.data(), 1, buffer.size(), out_file) == buffer.size();
    if (!written || std::ferror(out_file) || std::fclose(out_file) != 0) {
        std::fprintf(stderr, "gen_scan: write failed\n");
        return 1;
    }
    return 0;
}
