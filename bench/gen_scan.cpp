// gen_scan: writes a synthetic Gaussian 09 relaxed-scan log for benchmarking
// and testing parvolite.
//
//   gen_scan --atoms N --steps S [--seed K] [--out FILE] [--molecule ch3cl]
//            [--print extra|normal]
//
// The output imitates the text layout of a "#p opt=modredundant" job with a
// Z-matrix input (or of a plain "#" job with --print normal): every optimisation step prints a "Z-Matrix orientation:"
// table followed by the usual per-step sections (distance matrix, standard
// orientation, SCF cycles, population analysis, forces, Berny step), and the
// job closes with a scan summary, an archive entry and a normal-termination
// line.  All numbers are made up, but they are mutually consistent enough to
// look plausible: geometries move a little from step to step, energies fall
// within a scan point, forces shrink until the point converges.
//
// Reproducibility: the same arguments give byte-identical output.  Random
// numbers come from std::mt19937_64, whose sequence the standard fixes; all
// derived values (uniform doubles, bell-shaped noise) are computed here, never
// through <random> distributions, and no two draws ever sit in unsequenced
// parts of one expression (chained output calls are sequenced left to right
// since C++17), so the compiler cannot reorder the sequence.  Geometry updates
// use only IEEE arithmetic and sqrt; trigonometry comes from local series.
// Only printed-only quantities (bond angles and dihedrals shown in tables) go
// through std::atan2.
//
// Only the C++ standard library is used.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBohr = 0.52917721092;     // Angstrom per bohr
constexpr double kDebyePerEA = 4.80320471;  // Debye per (e * Angstrom)
constexpr double kRotConst = 505.379006;    // GHz * amu * Angstrom^2

// Molecules with more atoms than these get no distance matrix / no condensed
// population matrix, as the real program drops them for large systems.  The
// condensed matrix is printed with the first step's population analysis only.
constexpr int kDistancePrintLimit = 100;
constexpr int kCondensedPrintLimit = 50;

// ---------------------------------------------------------------------------
// Random numbers

class Rng {
public:
    explicit Rng(std::uint64_t seed) : engine_(seed) {}

    // Uniform in [0, 1) from the top 53 bits.
    double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

    // Uniform in [-1, 1).
    double symmetric() { return 2.0 * uniform() - 1.0; }

    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

    // Integer in [0, n); the modulo bias is irrelevant for n this small.
    int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(n)); }

    // Roughly unit-variance bell curve (Irwin-Hall with four terms).
    double bell() {
        double s = uniform();
        s += uniform();
        s += uniform();
        s += uniform();
        return (s - 2.0) * 1.7320508075688772;
    }

private:
    std::mt19937_64 engine_;
};

// ---------------------------------------------------------------------------
// Small maths helpers (deterministic: no libm transcendental calls)

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double norm(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 unit(Vec3 a) {
    double n = norm(a);
    return n > 0.0 ? a * (1.0 / n) : Vec3{0.0, 0.0, 1.0};
}

// Reduce to [-pi, pi] and evaluate Taylor series; plenty accurate here.
double reduce_angle(double x) {
    double twopi = 2.0 * kPi;
    double k = std::floor((x + kPi) / twopi);
    return x - k * twopi;
}
double series_sin(double x) {
    x = reduce_angle(x);
    double x2 = x * x, term = x, sum = x;
    for (int n = 1; n < 12; ++n) {
        term *= -x2 / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}
double series_cos(double x) {
    x = reduce_angle(x);
    double x2 = x * x, term = 1.0, sum = 1.0;
    for (int n = 1; n < 12; ++n) {
        term *= -x2 / static_cast<double>((2 * n - 1) * (2 * n));
        sum += term;
    }
    return sum;
}

// Rotate p about the axis through origin o with unit direction k.
Vec3 rotate_about(Vec3 p, Vec3 o, Vec3 k, double angle) {
    double c = series_cos(angle), s = series_sin(angle);
    Vec3 v = p - o;
    Vec3 r = v * c + cross(k, v) * s + k * (dot(k, v) * (1.0 - c));
    return o + r;
}

Vec3 random_direction(Rng& rng) {
    for (;;) {
        Vec3 v;
        v.x = rng.symmetric();
        v.y = rng.symmetric();
        v.z = rng.symmetric();
        double r2 = dot(v, v);
        if (r2 > 1e-4 && r2 <= 1.0) return v * (1.0 / std::sqrt(r2));
    }
}

double bond_angle_deg(Vec3 a, Vec3 b, Vec3 c) {
    Vec3 u = a - b, v = c - b;
    return std::atan2(norm(cross(u, v)), dot(u, v)) * (180.0 / kPi);
}

double dihedral_deg(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    Vec3 b1 = b - a, b2 = c - b, b3 = d - c;
    Vec3 n1 = cross(b1, b2), n2 = cross(b2, b3);
    Vec3 m1 = cross(n1, unit(b2));
    double x = dot(n1, n2), y = dot(m1, n2);
    return std::atan2(y, x) * (180.0 / kPi);
}

// ---------------------------------------------------------------------------
// Elements

struct Element {
    int z;
    const char* symbol;
    double mass;    // most abundant isotope
    double radius;  // covalent radius, Angstrom
    int valence;
    int basis;  // 6-31G(d) basis functions (6D, 7F)
    int primitives;
    int valence_electrons;
    double atom_energy;  // rough B3LYP atomic energy, Hartree
    double charge;       // typical Mulliken charge
    int ncore;
    std::array<double, 14> core;  // core orbital energies, Hartree
};

constexpr int kH = 0, kC = 1, kN = 2, kO = 3, kS = 4, kCl = 5;
constexpr int kElementCount = 11;

const std::array<Element, kElementCount> kElements = {{
    {1, "H", 1.007825, 0.32, 1, 2, 4, 1, -0.50027, 0.14, 0, {}},
    {6, "C", 12.000000, 0.76, 4, 15, 28, 4, -37.84628, -0.22, 1, {-10.1876}},
    {7, "N", 14.003074, 0.71, 3, 15, 28, 5, -54.58449, -0.48, 1, {-14.3512}},
    {8, "O", 15.994915, 0.66, 2, 15, 28, 6, -75.06062, -0.53, 1, {-19.1398}},
    {16, "S", 31.972071, 1.05, 2, 19, 52, 6, -398.10495, -0.09, 5, {-88.9087, -7.9683, -5.9321, -5.9302, -5.9288}},
    {17, "Cl", 34.968853, 1.02, 1, 19, 52, 7, -460.13621, -0.14, 5, {-101.5521, -9.4784, -7.2398, -7.2385, -7.2371}},
    {26,
     "Fe",
     55.934942,
     1.32,
     4,
     36,
     104,
     8,
     -1263.59974,
     0.55,
     9,
     {-258.3412, -30.8731, -26.6322, -26.6301, -26.6288, -3.5917, -2.3481, -2.3466, -2.3452}},
    {29,
     "Cu",
     62.929601,
     1.32,
     4,
     36,
     104,
     11,
     -1640.21372,
     0.43,
     9,
     {-325.0968, -40.1177, -35.0124, -35.0109, -35.0093, -4.5836, -3.0271, -3.0254, -3.0238}},
    {30,
     "Zn",
     63.929147,
     1.22,
     2,
     36,
     104,
     12,
     -1779.34278,
     0.61,
     9,
     {-348.0742, -42.6058, -37.2841, -37.2826, -37.2812, -4.9504, -3.3218, -3.3203, -3.3187}},
    {34,
     "Se",
     79.916521,
     1.20,
     2,
     33,
     96,
     6,
     -2401.53116,
     -0.06,
     14,
     {-454.3365, -59.1894, -52.8273, -52.8259, -52.8246, -7.9161, -5.6083, -5.6069, -5.6054, -1.7102, -1.7094, -1.7087,
      -1.7079, -1.7071}},
    {35,
     "Br",
     78.918338,
     1.20,
     1,
     33,
     96,
     7,
     -2572.30744,
     -0.11,
     14,
     {-482.8817, -63.1928, -56.7316, -56.7301, -56.7287, -8.6840, -6.2925, -6.2911, -6.2896, -2.0935, -2.0927, -2.0919,
      -2.0911, -2.0903}},
}};

// Cumulative draw weights: mostly H and C, some N, O, S, Cl, rarely heavier.
const std::array<double, kElementCount> kDrawCumulative = {0.440, 0.770, 0.840, 0.920, 0.950, 0.980,
                                                           0.984, 0.988, 0.992, 0.996, 1.000};

int draw_element(Rng& rng) {
    double u = rng.uniform();
    for (int e = 0; e < kElementCount; ++e)
        if (u < kDrawCumulative[static_cast<std::size_t>(e)]) return e;
    return kC;
}

const Element& el(int e) { return kElements[static_cast<std::size_t>(e)]; }

// ---------------------------------------------------------------------------
// Output buffer with fast fixed-format number printing

constexpr std::array<std::uint64_t, 19> kPow10i = {1ULL,
                                                   10ULL,
                                                   100ULL,
                                                   1000ULL,
                                                   10000ULL,
                                                   100000ULL,
                                                   1000000ULL,
                                                   10000000ULL,
                                                   100000000ULL,
                                                   1000000000ULL,
                                                   10000000000ULL,
                                                   100000000000ULL,
                                                   1000000000000ULL,
                                                   10000000000000ULL,
                                                   100000000000000ULL,
                                                   1000000000000000ULL,
                                                   10000000000000000ULL,
                                                   100000000000000000ULL,
                                                   1000000000000000000ULL};

double pow10d(int e) {
    // Exact for 0..22; negative powers are one correctly rounded division.
    double p = 1.0;
    int a = e < 0 ? -e : e;
    for (int i = 0; i < a; ++i) p *= 10.0;
    return e < 0 ? 1.0 / p : p;
}

// Writes v with `dec` decimals (like %.*f, negative zero-rounded values keep
// their minus sign).  Returns the number of characters written; dst must hold
// at least 48 bytes.
int format_fixed(char* dst, double v, int dec) {
    bool neg = v < 0.0;
    double a = neg ? -v : v;
    double scaled = a * static_cast<double>(kPow10i[static_cast<std::size_t>(dec)]);
    if (!(scaled < 9.0e18)) return std::snprintf(dst, 48, "%.*f", dec, v);
    std::uint64_t r = static_cast<std::uint64_t>(scaled + 0.5);
    std::uint64_t ip = r / kPow10i[static_cast<std::size_t>(dec)];
    std::uint64_t fp = r % kPow10i[static_cast<std::size_t>(dec)];
    char* p = dst;
    if (neg) *p++ = '-';
    char tmp[24];
    int k = 0;
    do {
        tmp[k++] = static_cast<char>('0' + ip % 10);
        ip /= 10;
    } while (ip != 0);
    while (k > 0) *p++ = tmp[--k];
    if (dec > 0) {
        *p++ = '.';
        for (int i = dec - 1; i >= 0; --i) {
            p[i] = static_cast<char>('0' + fp % 10);
            fp /= 10;
        }
        p += dec;
    }
    return static_cast<int>(p - dst);
}

// Gaussian's D exponent form: "1.23D-02" (lead=true) or "0.123D-01" (lead=false).
int format_dexp(char* dst, double v, int mant, bool lead) {
    char* p = dst;
    if (v < 0.0) {
        *p++ = '-';
        v = -v;
    }
    int e = 0;
    std::uint64_t digits = 0;
    std::uint64_t top = kPow10i[static_cast<std::size_t>(mant + (lead ? 1 : 0))];
    if (v > 0.0 && v == v) {
        e = static_cast<int>(std::floor(std::log10(v)));
        while (v >= pow10d(e + 1)) ++e;
        while (v < pow10d(e)) --e;
        int shift = lead ? mant - e : mant - e - 1;
        digits = static_cast<std::uint64_t>(v * pow10d(shift) + 0.5);
        if (digits >= top) {  // rounding carried into a new digit
            ++e;
            digits /= 10;
        }
        if (!lead) ++e;
    }
    if (lead) {
        std::uint64_t div = kPow10i[static_cast<std::size_t>(mant)];
        *p++ = static_cast<char>('0' + digits / div);
        digits %= div;
    } else {
        *p++ = '0';
    }
    *p++ = '.';
    for (int i = mant - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    p += mant;
    *p++ = 'D';
    *p++ = e < 0 ? '-' : '+';
    int ae = e < 0 ? -e : e;
    if (ae >= 100) *p++ = static_cast<char>('0' + ae / 100);
    *p++ = static_cast<char>('0' + (ae / 10) % 10);
    *p++ = static_cast<char>('0' + ae % 10);
    return static_cast<int>(p - dst);
}

class Out {
public:
    explicit Out(std::FILE* f) : file_(f), buf_(kCapacity) {}
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;
    ~Out() { flush(); }

    void flush() {
        if (used_ == 0) return;
        if (std::fwrite(buf_.data(), 1, used_, file_) != used_) {
            std::fprintf(stderr, "gen_scan: write failed\n");
            std::exit(1);
        }
        used_ = 0;
    }

    // While muted everything written is dropped; callers still compute (and
    // draw random numbers for) what they would print, so a lower print level
    // does not change the rest of the job.
    void mute(bool on) { muted_ = on; }

    Out& s(std::string_view t) {
        if (muted_) return *this;
        if (used_ + t.size() > buf_.size()) {
            flush();
            if (t.size() > buf_.size()) {
                if (std::fwrite(t.data(), 1, t.size(), file_) != t.size()) std::exit(1);
                return *this;
            }
        }
        std::memcpy(buf_.data() + used_, t.data(), t.size());
        used_ += t.size();
        return *this;
    }
    Out& c(char ch) {
        if (muted_) return *this;
        room(1);
        buf_[used_++] = ch;
        return *this;
    }
    Out& nl() { return c('\n'); }
    Out& sp(int n) {
        if (n <= 0 || muted_) return *this;
        room(static_cast<std::size_t>(n));
        std::memset(buf_.data() + used_, ' ', static_cast<std::size_t>(n));
        used_ += static_cast<std::size_t>(n);
        return *this;
    }
    // Text left-justified in a field of width w.
    Out& left(std::string_view t, int w) {
        s(t);
        return sp(w - static_cast<int>(t.size()));
    }
    Out& right(std::string_view t, int w) {
        sp(w - static_cast<int>(t.size()));
        return s(t);
    }
    Out& i(long long v, int w) {
        char tmp[32];
        int n = std::snprintf(tmp, sizeof tmp, "%lld", v);
        return right(std::string_view(tmp, static_cast<std::size_t>(n)), w);
    }
    Out& f(double v, int w, int dec) {
        char tmp[64];
        int n = format_fixed(tmp, v, dec);
        return right(std::string_view(tmp, static_cast<std::size_t>(n)), w);
    }
    Out& d(double v, int w, int mant, bool lead = true) {
        char tmp[48];
        int n = format_dexp(tmp, v, mant, lead);
        return right(std::string_view(tmp, static_cast<std::size_t>(n)), w);
    }

private:
    static constexpr std::size_t kCapacity = std::size_t{1} << 24;  // 16 MiB

    void room(std::size_t n) {
        if (used_ + n > buf_.size()) flush();
    }

    std::FILE* file_;
    std::vector<char> buf_;
    std::size_t used_ = 0;
    bool muted_ = false;
};

// Value with up to four decimals, trailing zeros dropped but one kept, the
// decimal point placed at a fixed column: integer part right-justified in
// `intw` characters, decimals left-justified in five (".dddd").
void put_trimmed(Out& o, double v, int intw) {
    char tmp[64];
    int n = format_fixed(tmp, v, 4);
    std::string_view t(tmp, static_cast<std::size_t>(n));
    std::size_t dotpos = t.find('.');
    std::string_view ip = t.substr(0, dotpos);
    std::string_view fp = t.substr(dotpos);  // ".dddd"
    while (fp.size() > 2 && fp.back() == '0') fp.remove_suffix(1);
    o.right(ip, intw);
    o.left(fp, 5);
}

// ---------------------------------------------------------------------------
// Calendar (for the time stamps Gaussian prints)

struct Civil {
    int year;
    int month;    // 1..12
    int day;      // 1..31
    int weekday;  // 0 = Sunday
    int hour, minute, second;
};

Civil civil_from_seconds(std::int64_t t) {
    std::int64_t days = t / 86400;
    std::int64_t rem = t % 86400;
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    Civil c{};
    c.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    std::int64_t z = days + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = static_cast<int>(y + (c.month <= 2 ? 1 : 0));
    c.hour = static_cast<int>(rem / 3600);
    c.minute = static_cast<int>((rem / 60) % 60);
    c.second = static_cast<int>(rem % 60);
    return c;
}

constexpr std::array<const char*, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "Mon Mar  3 09:14:21 2014"
std::string stamp(std::int64_t t) {
    Civil c = civil_from_seconds(t);
    char tmp[64];
    std::snprintf(tmp, sizeof tmp, "%s %s %2d %02d:%02d:%02d %d", kDayNames[static_cast<std::size_t>(c.weekday)],
                  kMonthNames[static_cast<std::size_t>(c.month - 1)], c.day, c.hour, c.minute, c.second, c.year);
    return tmp;
}

// " 3-Mar-2014" style date (day right-justified in two characters).
std::string short_date(std::int64_t t, bool pad_day) {
    Civil c = civil_from_seconds(t);
    char tmp[32];
    std::snprintf(tmp, sizeof tmp, pad_day ? "%2d-%s-%d" : "%02d-%s-%d", c.day,
                  kMonthNames[static_cast<std::size_t>(c.month - 1)], c.year);
    return tmp;
}

// ---------------------------------------------------------------------------
// Molecule

struct Molecule {
    std::vector<int> elem;
    std::vector<int> parent;
    std::vector<std::vector<int>> nbr;
    std::vector<Vec3> ref;

    int size() const { return static_cast<int>(elem.size()); }
    void add(int e, int p, Vec3 pos) {
        int idx = size();
        elem.push_back(e);
        parent.push_back(p);
        nbr.emplace_back();
        if (p >= 0) {
            nbr[static_cast<std::size_t>(p)].push_back(idx);
            nbr.back().push_back(p);
        }
        ref.push_back(pos);
    }
};

std::size_t uz(int v) { return static_cast<std::size_t>(v); }

// Direction for a new bond at atom p, roughly tetrahedral with respect to the
// bonds p already has; `attempt` varies the choice between retries.
Vec3 bond_direction(const Molecule& m, int p, int attempt, Rng& rng) {
    const std::vector<int>& nb = m.nbr[uz(p)];
    Vec3 origin = m.ref[uz(p)];
    Vec3 wobble = random_direction(rng) * 0.07;
    if (nb.empty()) return random_direction(rng);
    if (nb.size() == 1) {
        Vec3 u = unit(m.ref[uz(nb[0])] - origin);
        Vec3 helper = std::fabs(u.x) < 0.9 ? Vec3{1.0, 0.0, 0.0} : Vec3{0.0, 1.0, 0.0};
        Vec3 e1 = unit(cross(u, helper));
        Vec3 e2 = cross(u, e1);
        double theta = (109.5 + 6.0 * rng.symmetric()) * (kPi / 180.0);
        double phi = 2.0 * kPi * rng.uniform();
        Vec3 side = e1 * series_cos(phi) + e2 * series_sin(phi);
        return unit(u * series_cos(theta) + side * series_sin(theta) + wobble);
    }
    if (nb.size() == 2) {
        Vec3 u1 = unit(m.ref[uz(nb[0])] - origin), u2 = unit(m.ref[uz(nb[1])] - origin);
        Vec3 back = unit((u1 + u2) * -1.0);
        Vec3 normal = unit(cross(u1, u2));
        double sign = attempt % 2 == 0 ? 1.0 : -1.0;
        return unit(back * 0.577 + normal * (0.816 * sign) + wobble);
    }
    if (nb.size() == 3) {
        Vec3 sum;
        for (int q : nb) sum = sum + unit(m.ref[uz(q)] - origin);
        if (norm(sum) < 0.2) {
            Vec3 u1 = unit(m.ref[uz(nb[0])] - origin), u2 = unit(m.ref[uz(nb[1])] - origin);
            sum = cross(u1, u2) * (attempt % 2 == 0 ? 1.0 : -1.0);
        }
        return unit(unit(sum * -1.0) + wobble);
    }
    // More than four partners (metal centres): anything away from the others.
    for (int t = 0; t < 200; ++t) {
        Vec3 d = random_direction(rng);
        bool ok = true;
        for (int q : nb)
            if (dot(d, unit(m.ref[uz(q)] - origin)) > 0.0) ok = false;
        if (ok) return d;
    }
    return random_direction(rng);
}

// Grows a tree-shaped molecule atom by atom: each new atom bonds to an earlier
// one at a covalent distance, away from that atom's other bonds and clear of
// every other atom.
Molecule grow_molecule(int natoms, Rng& rng) {
    Molecule m;
    m.add(kC, -1, Vec3{});
    std::vector<int> used(1, 0), misses(1, 0);
    int failures = 0;
    while (m.size() < natoms) {
        int e = draw_element(rng);
        int val = el(e).valence;
        bool last = m.size() == natoms - 1;
        int free_slots = 0;
        for (int a = 0; a < m.size(); ++a) free_slots += std::max(0, el(m.elem[uz(a)]).valence - used[uz(a)]);
        // Never let the molecule close off before all atoms are placed.
        if (!last && free_slots - 1 + (val - 1) <= 0) continue;

        std::vector<int> cands, heavy;
        for (int a = 0; a < m.size(); ++a) {
            if (used[uz(a)] < el(m.elem[uz(a)]).valence) {
                cands.push_back(a);
                if (m.elem[uz(a)] != kH) heavy.push_back(a);
            }
        }
        if (cands.empty())
            for (int a = 0; a < m.size(); ++a) cands.push_back(a);
        const std::vector<int>* pool = &cands;
        if (e != kH && !heavy.empty() && rng.uniform() < 0.85) pool = &heavy;
        int p = (*pool)[uz(rng.below(static_cast<int>(pool->size())))];

        double slack = failures > 2000 ? 0.8 : 1.0;
        double blen = el(e).radius + el(m.elem[uz(p)]).radius + 0.02 * rng.symmetric();
        Vec3 origin = m.ref[uz(p)];
        bool placed = false;
        Vec3 pos;
        for (int t = 0; t < 60 && !placed; ++t) {
            Vec3 dir = bond_direction(m, p, t, rng);
            pos = origin + dir * blen;
            bool ok = true;
            for (int a = 0; a < m.size() && ok; ++a) {
                if (a == p) continue;
                double lim = std::max(1.65, 1.3 * (el(e).radius + el(m.elem[uz(a)]).radius)) * slack;
                Vec3 dv = pos - m.ref[uz(a)];
                if (dot(dv, dv) < lim * lim) ok = false;
            }
            placed = ok;
        }
        if (!placed) {
            // Crowded: after a few misses stop offering this atom as a parent.
            if (++misses[uz(p)] >= 4) used[uz(p)] = std::max(used[uz(p)], el(m.elem[uz(p)]).valence);
            ++failures;
            continue;
        }
        m.add(e, p, pos);
        used[uz(p)] += 1;
        used.push_back(1);
        misses.push_back(0);
    }
    // Closed-shell singlet needs an even electron count.
    int electrons = 0;
    for (int e : m.elem) electrons += el(e).z;
    if (electrons % 2 != 0) {
        int a = natoms - 1;
        int& e = m.elem[uz(a)];
        switch (e) {
            case kH: e = kO; break;  // terminal OH-like oxygen
            case kC: e = kN; break;
            case kN: e = kO; break;
            case kO: e = kN; break;
            case kS: e = kCl; break;
            case kCl: e = kS; break;
            default: e = el(e).z % 2 != 0 ? kC : kN; break;  // heavier centres
        }
        // Keep a covalent distance for the new element.
        Vec3 o = m.ref[uz(m.parent[uz(a)])];
        double len = el(e).radius + el(m.elem[uz(m.parent[uz(a)])]).radius;
        m.ref[uz(a)] = o + unit(m.ref[uz(a)] - o) * len;
    }
    return m;
}

// Chloromethane, slightly off the ideal C3v geometry as a hand-built input is.
Molecule chloromethane(Rng& rng) {
    Molecule m;
    m.add(kC, -1, Vec3{0.0, 0.0, 0.0});
    m.add(kCl, 0, Vec3{0.0, 0.0, 1.7812});
    m.add(kH, 0, Vec3{1.0315, 0.0, -0.3431});
    m.add(kH, 0, Vec3{-0.5157, 0.8933, -0.3431});
    m.add(kH, 0, Vec3{-0.5157, -0.8933, -0.3431});
    for (int a = 1; a < m.size(); ++a) {
        Vec3& r = m.ref[uz(a)];
        r.x += 0.004 * rng.symmetric();
        r.y += 0.004 * rng.symmetric();
        r.z += 0.004 * rng.symmetric();
    }
    return m;
}

// ---------------------------------------------------------------------------
// Internal coordinates

struct Internal {
    char kind;  // 'R', 'A', 'D'
    int a, b, c, d;
    int number;  // R1, A7, ...
};

std::vector<Internal> redundant_internals(const Molecule& m) {
    std::vector<Internal> bonds, angles, dihedrals;
    int n = m.size();
    for (int i = 1; i < n; ++i) {
        int p = m.parent[uz(i)];
        bonds.push_back({'R', std::min(i, p), std::max(i, p), -1, -1, 0});
    }
    for (int b = 0; b < n; ++b) {
        const auto& nb = m.nbr[uz(b)];
        for (std::size_t x = 0; x < nb.size(); ++x)
            for (std::size_t y = x + 1; y < nb.size(); ++y)
                angles.push_back({'A', std::min(nb[x], nb[y]), b, std::max(nb[x], nb[y]), -1, 0});
    }
    for (const Internal& bond : bonds) {
        int b = bond.a, c = bond.b;
        for (int a : m.nbr[uz(b)]) {
            if (a == c) continue;
            for (int d : m.nbr[uz(c)]) {
                if (d == b || d == a) continue;
                if (a < d)
                    dihedrals.push_back({'D', a, b, c, d, 0});
                else
                    dihedrals.push_back({'D', d, c, b, a, 0});
            }
        }
    }
    auto key = [](const Internal& q) { return std::array<int, 4>{q.a, q.b, q.c, q.d}; };
    auto by_key = [&](const Internal& x, const Internal& y) { return key(x) < key(y); };
    std::sort(bonds.begin(), bonds.end(), by_key);
    std::sort(angles.begin(), angles.end(), by_key);
    std::sort(dihedrals.begin(), dihedrals.end(), by_key);
    std::vector<Internal> all;
    int k = 0;
    for (auto& q : bonds) q.number = ++k;
    k = 0;
    for (auto& q : angles) q.number = ++k;
    k = 0;
    for (auto& q : dihedrals) q.number = ++k;
    all.insert(all.end(), bonds.begin(), bonds.end());
    all.insert(all.end(), angles.begin(), angles.end());
    all.insert(all.end(), dihedrals.begin(), dihedrals.end());
    return all;
}

// Value in Angstrom or degrees.
double internal_value(const Internal& q, const std::vector<Vec3>& g) {
    switch (q.kind) {
        case 'R': return norm(g[uz(q.a)] - g[uz(q.b)]);
        case 'A': return bond_angle_deg(g[uz(q.a)], g[uz(q.b)], g[uz(q.c)]);
        default: return dihedral_deg(g[uz(q.a)], g[uz(q.b)], g[uz(q.c)], g[uz(q.d)]);
    }
}

// Value in bohr or radians, as the Berny step table prints.
double internal_value_au(const Internal& q, const std::vector<Vec3>& g) {
    double v = internal_value(q, g);
    return q.kind == 'R' ? v / kBohr : v * (kPi / 180.0);
}

std::string internal_name(const Internal& q) { return std::string(1, q.kind) + std::to_string(q.number); }

std::string internal_definition(const Internal& q) {
    std::string s(1, q.kind);
    s += '(' + std::to_string(q.a + 1) + ',' + std::to_string(q.b + 1);
    if (q.c >= 0) s += ',' + std::to_string(q.c + 1);
    if (q.d >= 0) s += ',' + std::to_string(q.d + 1);
    s += ')';
    return s;
}

// Z-matrix references for each atom: bond partner, angle partner, dihedral
// partner (-1 where the atom has fewer than three predecessors).
struct ZRow {
    int p = -1, q = -1, r = -1;
};

std::vector<ZRow> zmatrix_rows(const Molecule& m) {
    int n = m.size();
    std::vector<ZRow> rows(uz(n));
    for (int i = 1; i < n; ++i) {
        ZRow& z = rows[uz(i)];
        z.p = m.parent[uz(i)];
        if (i >= 2) {
            if (m.parent[uz(z.p)] >= 0) {
                z.q = m.parent[uz(z.p)];
            } else {
                for (int x : m.nbr[uz(z.p)])
                    if (x < i && x != i) {
                        z.q = x;
                        break;
                    }
            }
        }
        if (i >= 3) {
            auto usable = [&](int x) { return x >= 0 && x < i && x != z.p && x != z.q; };
            if (usable(m.parent[uz(z.q)])) {
                z.r = m.parent[uz(z.q)];
            } else {
                for (int x : m.nbr[uz(z.p)])
                    if (usable(x)) {
                        z.r = x;
                        break;
                    }
                if (z.r < 0)
                    for (int x : m.nbr[uz(z.q)])
                        if (usable(x)) {
                            z.r = x;
                            break;
                        }
                if (z.r < 0)
                    for (int x = 0; x < i; ++x)
                        if (usable(x)) {
                            z.r = x;
                            break;
                        }
            }
        }
    }
    return rows;
}

// ---------------------------------------------------------------------------
// Scan definition

struct Scan {
    bool dihedral = false;
    int a = -1, b = -1, c = -1, d = -1;  // D(a,b,c,d) or B(b,c)
    std::vector<int> moving;             // atoms displaced by the scan
    double step = 0.0;                   // degrees or Angstrom per point
    int points = 1;
};

void collect_subtree(const Molecule& m, int root, std::vector<int>& out) {
    for (int x : m.nbr[uz(root)]) {
        if (m.parent[uz(x)] == root) {
            out.push_back(x);
            collect_subtree(m, x, out);
        }
    }
}

double round4(double v) { return std::floor(v * 10000.0 + 0.5) / 10000.0; }

Scan choose_scan(const Molecule& m, int points) {
    Scan s;
    s.points = points;
    int n = m.size();
    // Prefer a torsion about a heavy-atom bond that turns the smallest group.
    std::size_t best = 0;
    for (int c = 1; c < n; ++c) {
        int p = m.parent[uz(c)];
        if (m.elem[uz(c)] == kH || m.nbr[uz(p)].size() < 2) continue;
        std::vector<int> sub;
        collect_subtree(m, c, sub);
        if (sub.empty()) continue;
        if (!s.dihedral || sub.size() < best) {
            s.dihedral = true;
            best = sub.size();
            s.b = p;
            s.c = c;
            s.moving = sub;
        }
    }
    if (s.dihedral) {
        for (int x : m.nbr[uz(s.b)])
            if (x != s.c) {
                s.a = x;
                break;
            }
        s.d = *std::min_element(s.moving.begin(), s.moving.end(), [&](int x, int y) {
            return (m.parent[uz(x)] == s.c ? 0 : 1) * 1000000 + x < (m.parent[uz(y)] == s.c ? 0 : 1) * 1000000 + y;
        });
        s.step = points <= 36 ? 10.0 : std::max(0.0001, round4(360.0 / points));
        return s;
    }
    // Otherwise stretch the bond to the last terminal heavy atom (or last atom).
    int t = n - 1;
    for (int x = n - 1; x >= 1; --x) {
        if (m.elem[uz(x)] != kH && m.nbr[uz(x)].size() == 1) {
            t = x;
            break;
        }
    }
    s.b = m.parent[uz(t)];
    s.c = t;
    s.moving = {t};
    s.step = points <= 20 ? 0.05 : std::max(0.0001, round4(1.0 / points));
    return s;
}

// ---------------------------------------------------------------------------
// The job

struct Options {
    int atoms = 0;
    long long steps = 0;
    std::uint64_t seed = 1;
    std::string out;
    std::string molecule;
    bool verbose = true;  // "#p" extra print; false gives a plain "#" job
};

class Job {
public:
    Job(const Options& opt, Out& out) : opt_(opt), o_(out), rng_(opt.seed * 0x9E3779B97F4A7C15ULL + 0x5CA1AB1EULL) {
        mol_ = opt.molecule == "ch3cl" ? chloromethane(rng_) : grow_molecule(opt.atoms, rng_);
        n_ = mol_.size();
        internals_ = redundant_internals(mol_);
        zrows_ = zmatrix_rows(mol_);
        plan_points();
        scan_ = choose_scan(mol_, static_cast<int>(point_len_.size()));
        setup_electronic_structure();
        setup_frozen();
        clock_ = 1393804800LL + static_cast<std::int64_t>(opt.seed % 400ULL) * 86400LL + 8 * 3600 +
                 static_cast<std::int64_t>((opt.seed * 7919ULL) % 7200ULL);
        start_clock_ = clock_;
        pid_ = 10000 + static_cast<int>(opt.seed % 50000ULL);
    }

    void run() {
        header();
        long long global = 0;
        std::vector<Vec3> cur = geometry(0, 0);
        for (std::size_t pt = 0; pt < point_len_.size(); ++pt) {
            int len = point_len_[pt];
            for (int k = 0; k < len; ++k) {
                ++global;
                bool conv = k == len - 1;
                std::vector<Vec3> next;
                if (!conv)
                    next = geometry(static_cast<int>(pt), k + 1);
                else if (pt + 1 < point_len_.size())
                    next = geometry(static_cast<int>(pt) + 1, 0);
                bool final_step = conv && pt + 1 == point_len_.size();
                step(global, static_cast<int>(pt), k, conv, final_step, cur, next);
                if (!next.empty()) cur = std::move(next);
            }
        }
        trailer();
    }

private:
    // ----- planning -----------------------------------------------------------

    void plan_points() {
        long long left = opt_.steps;
        bool small = opt_.steps < 20;
        bool first = true;
        while (left > 0) {
            int len;
            if (small)
                len = first ? 2 + rng_.below(2) : 1 + rng_.below(2);
            else
                len = first ? 5 + rng_.below(5) : 3 + rng_.below(4);
            if (len > left) len = static_cast<int>(left);
            point_len_.push_back(len);
            left -= len;
            first = false;
        }
    }

    void setup_electronic_structure() {
        electrons_ = 0;
        basis_ = 0;
        primitives_ = 0;
        for (int e : mol_.elem) {
            electrons_ += el(e).z;
            basis_ += el(e).basis;
            primitives_ += el(e).primitives;
        }
        occupied_ = electrons_ / 2;
        // Core levels, with a small per-centre chemical shift.
        std::vector<double> core;
        for (int e : mol_.elem) {
            double shift = 0.03 * rng_.symmetric();
            for (int k = 0; k < el(e).ncore; ++k) core.push_back(el(e).core[uz(k)] + shift);
        }
        int nval = occupied_ - static_cast<int>(core.size());
        std::vector<double> val;
        for (int k = 0; k < nval; ++k) val.push_back(rng_.range(-1.18, -0.27));
        std::sort(val.begin(), val.end());
        if (!val.empty()) val.back() = -0.215 - 0.045 * rng_.uniform();  // HOMO
        int nvirt = basis_ - occupied_;
        std::vector<double> virt;
        double lumo = -0.035 + 0.07 * rng_.uniform();
        for (int k = 0; k < nvirt; ++k) {
            double t = nvirt > 1 ? static_cast<double>(k) / static_cast<double>(nvirt - 1) : 0.0;
            double jitter = 0.02 * rng_.symmetric();
            virt.push_back(lumo + (k == 0 ? 0.0 : 0.04 + 4.1 * t * std::sqrt(t) + jitter));
        }
        std::sort(virt.begin(), virt.end());
        std::sort(core.begin(), core.end());
        orbitals_.clear();
        orbitals_.insert(orbitals_.end(), core.begin(), core.end());
        orbitals_.insert(orbitals_.end(), val.begin(), val.end());
        orbitals_.insert(orbitals_.end(), virt.begin(), virt.end());
        ncore_ = static_cast<int>(core.size());

        // Mulliken charges: element typical value plus a stable per-atom offset.
        charge_base_.resize(uz(n_));
        double sum = 0.0;
        for (int a = 0; a < n_; ++a) {
            double q = el(mol_.elem[uz(a)]).charge + 0.06 * rng_.symmetric();
            charge_base_[uz(a)] = q;
            sum += q;
        }
        for (double& q : charge_base_) q -= sum / n_;

        // Condensed-to-atoms populations, fixed pattern plus per-step noise.
        if (n_ <= kCondensedPrintLimit) {
            cond_base_.assign(uz(n_ * n_), 0.0);
            for (int a = 0; a < n_; ++a) {
                for (int b = a; b < n_; ++b) {
                    double v;
                    if (a == b) {
                        v = 0.0;  // filled in below from the row sum
                    } else if (mol_.parent[uz(a)] == b || mol_.parent[uz(b)] == a) {
                        v = 0.33 + 0.06 * rng_.symmetric();
                    } else {
                        double r = norm(mol_.ref[uz(a)] - mol_.ref[uz(b)]);
                        v = r < 2.8 ? -0.035 + 0.02 * rng_.symmetric() : 0.004 * rng_.symmetric() / r;
                    }
                    cond_base_[uz(a * n_ + b)] = v;
                    cond_base_[uz(b * n_ + a)] = v;
                }
            }
            // Each row adds up to the atom's gross population, Z - q.
            for (int a = 0; a < n_; ++a) {
                double off = 0.0;
                for (int b = 0; b < n_; ++b)
                    if (b != a) off += cond_base_[uz(a * n_ + b)];
                cond_base_[uz(a * n_ + a)] = el(mol_.elem[uz(a)]).z - charge_base_[uz(a)] - off;
            }
        }

        // Hessian eigenvalues for the Berny step.
        int nh = std::max(1, 3 * n_ - 6);
        hess_.clear();
        for (int k = 0; k < nh; ++k) {
            double t = static_cast<double>(k) / static_cast<double>(nh);
            hess_.push_back(0.0022 + 0.36 * t * t + 0.003 * rng_.uniform());
        }
        std::sort(hess_.begin(), hess_.end());

        e_base_ = 0.0;
        for (int e : mol_.elem) e_base_ += el(e).atom_energy;
        for (int a = 1; a < n_; ++a) {
            bool hbond = mol_.elem[uz(a)] == kH || mol_.elem[uz(mol_.parent[uz(a)])] == kH;
            e_base_ -= hbond ? 0.165 : 0.128;
            e_base_ -= 0.01 * rng_.uniform();
        }
    }

    void setup_frozen() {
        frozen_.assign(uz(n_), false);
        for (int x : {scan_.a, scan_.b, scan_.c, scan_.d})
            if (x >= 0) frozen_[uz(x)] = true;
        scan_internal_ = -1;
        for (std::size_t k = 0; k < internals_.size(); ++k) {
            const Internal& q = internals_[k];
            if (scan_.dihedral && q.kind == 'D' &&
                ((q.a == scan_.a && q.b == scan_.b && q.c == scan_.c && q.d == scan_.d) ||
                 (q.a == scan_.d && q.b == scan_.c && q.c == scan_.b && q.d == scan_.a)))
                scan_internal_ = static_cast<int>(k);
            if (!scan_.dihedral && q.kind == 'R' && q.a == std::min(scan_.b, scan_.c) &&
                q.b == std::max(scan_.b, scan_.c))
                scan_internal_ = static_cast<int>(k);
        }
        // Turn the torsion so that the dihedral grows by +step per point.
        std::vector<Vec3> g0 = mol_.ref;
        if (scan_.dihedral) {
            Vec3 o = g0[uz(scan_.b)];
            Vec3 axis = unit(g0[uz(scan_.c)] - o);
            Vec3 d1 = rotate_about(g0[uz(scan_.d)], o, axis, 0.01);
            double before = dihedral_deg(g0[uz(scan_.a)], o, g0[uz(scan_.c)], g0[uz(scan_.d)]);
            double after = dihedral_deg(g0[uz(scan_.a)], o, g0[uz(scan_.c)], d1);
            double change = after - before;
            if (change > 180.0) change -= 360.0;
            if (change < -180.0) change += 360.0;
            scan_turn_ = change >= 0.0 ? 1.0 : -1.0;
        }
        scan_start_ = scan_.dihedral ? dihedral_deg(g0[uz(scan_.a)], g0[uz(scan_.b)], g0[uz(scan_.c)], g0[uz(scan_.d)])
                                     : norm(g0[uz(scan_.c)] - g0[uz(scan_.b)]);
    }

    // Geometry of optimisation step k (0-based) of scan point pt.
    std::vector<Vec3> geometry(int pt, int k) {
        std::vector<Vec3> g = mol_.ref;
        if (pt > 0) {
            Vec3 axis_o = g[uz(scan_.b)];
            if (scan_.dihedral) {
                Vec3 axis = unit(g[uz(scan_.c)] - axis_o) * scan_turn_;
                double ang = scan_.step * pt * (kPi / 180.0);
                for (int x : scan_.moving) g[uz(x)] = rotate_about(g[uz(x)], axis_o, axis, ang);
            } else {
                Vec3 dir = unit(g[uz(scan_.c)] - axis_o);
                g[uz(scan_.c)] = g[uz(scan_.c)] + dir * (scan_.step * pt);
            }
        }
        if (pt == 0 && k == 0) return g;  // the input geometry itself
        double amp = (pt == 0 ? 0.030 : 0.012);
        for (int j = 0; j < k; ++j) amp *= 0.5;
        for (int a = 0; a < n_; ++a) {
            if (frozen_[uz(a)]) continue;
            Vec3& r = g[uz(a)];
            r.x += amp * rng_.symmetric();
            r.y += amp * rng_.symmetric();
            r.z += amp * rng_.symmetric();
        }
        return g;
    }

    double point_energy(int pt) const {
        double t = scan_.step * pt;
        if (scan_.dihedral) {
            double th = t * (kPi / 180.0);
            return 0.0016 * (1.0 - series_cos(3.0 * th)) + 0.0007 * (1.0 - series_cos(th));
        }
        return 0.21 * t * t - 0.06 * t * t * t;
    }

    // ----- clock ----------------------------------------------------------------

    void link_leave(int link, double seconds) {
        clock_ += static_cast<std::int64_t>(seconds + 0.5);
        cpu_ += seconds * 7.6;
        if (!opt_.verbose) return;
        o_.s(" Leave Link ").i(link, 4).s(" at ").s(stamp(clock_)).s(", MaxMem=  ").i(268435456, 10);
        o_.s(" cpu:").f(seconds * 7.6, 12, 1).nl();
    }
    void link_enter(int link) {
        if (!opt_.verbose) return;
        char tmp[48];
        std::snprintf(tmp, sizeof tmp, " (Enter /opt/g09/l%d.exe)\n", link);
        o_.s(tmp);
    }

    // ----- header ---------------------------------------------------------------

    std::string stoichiometry(bool with_ones) const {
        std::array<int, kElementCount> count{};
        for (int e : mol_.elem) ++count[uz(e)];
        std::vector<int> order;
        if (count[uz(kC)] > 0) {
            order.push_back(kC);
            order.push_back(kH);
        }
        std::vector<int> rest;
        for (int e = 0; e < kElementCount; ++e)
            if (!(count[uz(kC)] > 0 && (e == kC || e == kH))) rest.push_back(e);
        std::sort(rest.begin(), rest.end(), [](int a, int b) { return std::strcmp(el(a).symbol, el(b).symbol) < 0; });
        order.insert(order.end(), rest.begin(), rest.end());
        std::string s;
        for (int e : order) {
            if (count[uz(e)] == 0) continue;
            s += el(e).symbol;
            if (count[uz(e)] > 1 || with_ones) s += std::to_string(count[uz(e)]);
        }
        return s;
    }

    std::string route() const {
        return opt_.verbose ? "#p opt=modredundant b3lyp/6-31g(d)" : "# opt=modredundant b3lyp/6-31g(d)";
    }

    std::string title() const {
        if (opt_.molecule == "ch3cl") return "CH3Cl C-Cl stretch, relaxed scan";
        return "parvolite benchmark scan " + stoichiometry(false) + " seed " + std::to_string(opt_.seed);
    }

    void dashed(std::string_view text) {
        o_.c(' ').s(std::string(text.size(), '-')).nl();
        o_.c(' ').s(text).nl();
        o_.c(' ').s(std::string(text.size(), '-')).nl();
    }

    void header() {
        o_.s(" Entering Gaussian System, Link 0=g09\n");
        o_.s(" Input=scan.com\n Output=scan.log\n Initial command:\n");
        o_.s(" /opt/g09/l1.exe \"/scratch/Gau-").i(pid_ - 1, 0).s(".inp\" -scrdir=\"/scratch/\"\n");
        o_.s(" Entering Link 1 = /opt/g09/l1.exe PID=").i(pid_, 10).s(".\n");
        o_.s("  \n");
        o_.s(" ******************************************\n");
        o_.s(" Gaussian 09:  ES64L-G09RevD.01 24-Apr-2013\n");
        o_.sp(16).s(short_date(clock_, true)).s(" \n");
        o_.s(" ******************************************\n");
        o_.s(" %mem=2GB\n %nprocshared=8\n Will use up to    8 processors via shared memory.\n");
        o_.s(" %chk=scan.chk\n");
        dashed(route());
        o_.s(
            " 1/18=120,19=15,26=3,38=1,57=2/1,3;\n"
            " 2/9=110,12=2,17=6,18=5,40=1/2;\n"
            " 3/5=1,6=6,7=1,11=2,16=1,25=1,30=1,71=1,74=-5/1,2,3;\n"
            " 4//1;\n"
            " 5/5=2,38=5/2;\n"
            " 6/7=2,8=2,9=2,10=2,28=1/1;\n"
            " 7/30=1/1,2,3,16;\n"
            " 1/18=20,19=15,26=3/3(2);\n"
            " 2/9=110/2;\n"
            " 99//99;\n"
            " 2/9=110/2;\n"
            " 3/5=1,6=6,7=1,11=2,16=1,25=1,30=1,71=1,74=-5,82=7/1,2,3;\n"
            " 4/5=5,16=3,69=1/1;\n"
            " 5/5=2,38=5/2;\n"
            " 7/30=1/1,2,3,16;\n"
            " 1/18=20,19=15,26=3/3(-5);\n"
            " 2/9=110/2;\n"
            " 6/7=2,8=2,9=2,10=2,19=2,28=1/1;\n"
            " 99/9=1/99;\n");
        link_leave(1, 0.1);
        link_enter(101);
        dashed(title());
        o_.s(" Symbolic Z-matrix:\n Charge =  0 Multiplicity = 1\n");
        zmatrix_echo();
        o_.s(" \n The following ModRedundant input section has been read:\n");
        if (scan_.dihedral) {
            o_.s(" D").i(scan_.a + 1, 8).i(scan_.b + 1, 8).i(scan_.c + 1, 8).i(scan_.d + 1, 8);
        } else {
            o_.s(" B").i(scan_.b + 1, 8).i(scan_.c + 1, 8);
        }
        int nscan = scan_.points - 1;
        o_.s(nscan < 1000 ? " S" : " S ").i(nscan, nscan < 1000 ? 4 : 0).c(' ').f(scan_.step, 0, 4);
        o_.nl();
        link_leave(101, 0.3);
        link_enter(103);
        o_.s("\n GradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGrad\n");
        o_.s(" Berny optimization.\n Initialization pass.\n");
        parameter_table("    Initial Parameters    ", mol_.ref, nullptr);
        o_.s(" Trust Radius=3.00D-01 FncErr=1.00D-07 GrdErr=1.00D-06\n");
        o_.s(" Number of optimizations in scan=").i(scan_.points, 4).nl();
        o_.s(" Number of steps in this run=").i(kMaxSteps, 7).s(" maximum allowed number of steps=");
        o_.i(kMaxSteps, 7).s(".\n");
        natoms_line();
        o_.s(" GradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGrad\n");
        link_leave(103, 0.1);
    }

    void natoms_line() {
        o_.s(" NAtoms=").i(n_, 5).s(" NActive=").i(n_, 5).s(" NUniq=").i(n_, 5);
        o_.s(" SFac= 1.00D+00 NAtFMM=   60 NAOKFM=F Big=F\n");
    }

    void zmatrix_echo() {
        auto var = [](char k, int i) { return std::string(1, k) + std::to_string(i); };
        for (int i = 0; i < n_; ++i) {
            const ZRow& z = zrows_[uz(i)];
            std::string_view sym = el(mol_.elem[uz(i)]).symbol;
            if (i == 0) {
                o_.c(' ').s(sym).nl();
                continue;
            }
            o_.c(' ').left(sym, 19).i(z.p + 1, 3).sp(4);
            if (i == 1) {
                o_.s(var('B', i)).nl();
                continue;
            }
            o_.left(var('B', i), 7).i(z.q + 1, 3).sp(4);
            if (i == 2) {
                o_.s(var('A', i - 1)).nl();
                continue;
            }
            o_.left(var('A', i - 1), 7).i(z.r + 1, 3).sp(4).left(var('D', i - 2), 7).i(0, 3).nl();
        }
        o_.s("       Variables:\n");
        const std::vector<Vec3>& g = mol_.ref;
        for (int i = 1; i < n_; ++i) {
            o_.s("  ").left(var('B', i), 6).f(norm(g[uz(i)] - g[uz(zrows_[uz(i)].p)]), 23, 5);
            o_.sp(18).nl();
        }
        for (int i = 2; i < n_; ++i) {
            const ZRow& z = zrows_[uz(i)];
            o_.s("  ").left(var('A', i - 1), 6).f(bond_angle_deg(g[uz(i)], g[uz(z.p)], g[uz(z.q)]), 23, 5);
            o_.sp(18).nl();
        }
        for (int i = 3; i < n_; ++i) {
            const ZRow& z = zrows_[uz(i)];
            double dv = dihedral_deg(g[uz(i)], g[uz(z.p)], g[uz(z.q)], g[uz(z.r)]);
            o_.s("  ").left(var('D', i - 2), 6).f(dv, 23, 5).sp(18).nl();
        }
    }

    // Berny's boxed parameter table; derivs == nullptr prints derivative
    // estimates (initial table), otherwise the final -DE/DX values.
    void parameter_table(std::string_view heading, const std::vector<Vec3>& g, const std::vector<double>* derivs) {
        o_.sp(27).s("----------------------------\n");
        o_.sp(27).c('!').s(heading).s("!\n");
        o_.sp(27).s("! (Angstroms and Degrees)  !\n");
        o_.s(" --------------------------                            --------------------------\n");
        o_.s(" ! Name  Definition              Value          Derivative Info.                !\n");
        o_.c(' ').s(std::string(80, '-')).nl();
        for (std::size_t k = 0; k < internals_.size(); ++k) {
            const Internal& q = internals_[k];
            o_.s(" ! ").left(internal_name(q), 6).left(internal_definition(q), 20);
            put_trimmed(o_, internal_value(q, g), 5);
            o_.sp(9);
            if (derivs == nullptr) {
                o_.left(static_cast<int>(k) == scan_internal_ ? "Scan" : "estimate D2E/DX2", 32);
            } else {
                // F10.4 with trailing zeros blanked (one decimal kept).
                o_.s("-DE/DX =");
                char tmp[48];
                int nch = format_fixed(tmp, (*derivs)[k], 4);
                std::string_view t(tmp, static_cast<std::size_t>(nch));
                int blanks = 0;
                while (blanks < 3 && t.back() == '0') {
                    t.remove_suffix(1);
                    ++blanks;
                }
                o_.right(t, 10 - blanks).sp(14 + blanks);
            }
            o_.s("!\n");
        }
        o_.c(' ').s(std::string(80, '-')).nl();
    }

    // ----- per-step sections ------------------------------------------------------

    void orientation_table(std::string_view title, const std::vector<Vec3>& g) {
        o_.sp(25).s(title).sp(25).nl();
        o_.s(" ---------------------------------------------------------------------\n");
        o_.s(" Center     Atomic      Atomic             Coordinates (Angstroms)\n");
        o_.s(" Number     Number       Type             X           Y           Z\n");
        o_.s(" ---------------------------------------------------------------------\n");
        for (int a = 0; a < n_; ++a) {
            const Vec3& r = g[uz(a)];
            o_.i(a + 1, 7).i(el(mol_.elem[uz(a)]).z, 11).i(0, 12).sp(4);
            o_.f(r.x, 12, 6).f(r.y, 12, 6).f(r.z, 12, 6).nl();
        }
        o_.s(" ---------------------------------------------------------------------\n");
    }

    // Coordinates in the Z-matrix frame: atom 1 at the origin, atom 2 on +z,
    // atom 3 in the xz plane with positive x.
    std::vector<Vec3> zmatrix_frame(const std::vector<Vec3>& g) {
        std::vector<Vec3> out(uz(n_));
        Vec3 o = g[0];
        Vec3 ez = unit(g[1] - o);
        Vec3 ex{1.0, 0.0, 0.0};
        if (n_ >= 3) {
            Vec3 v = g[2] - o;
            ex = unit(v - ez * dot(v, ez));
        }
        Vec3 ey = cross(ez, ex);
        for (int a = 0; a < n_; ++a) {
            Vec3 v = g[uz(a)] - o;
            out[uz(a)] = Vec3{dot(v, ex), dot(v, ey), dot(v, ez)};
        }
        // Exact zeros by construction; now and then one comes out as a tiny
        // negative number, as it does from the real program's rounding.
        out[0] = Vec3{};
        out[1].x = 0.0;
        out[1].y = 0.0;
        if (n_ >= 3) out[2].y = 0.0;
        if (rng_.below(9) == 0) {
            double tiny = -1e-7 * (0.05 + rng_.uniform());
            int which = rng_.below(3);
            if (which == 0)
                out[1].x = tiny;
            else if (which == 1)
                out[1].y = tiny;
            else
                out[n_ >= 3 ? 2 : 1].y = tiny;
        }
        return out;
    }

    // Centre of mass at the origin, principal axes along x, y, z (z = smallest
    // moment).  Returns moments of inertia (amu A^2) in `moments`, ascending.
    std::vector<Vec3> standard_frame(const std::vector<Vec3>& g, std::array<double, 3>& moments) {
        double mt = 0.0;
        Vec3 com;
        for (int a = 0; a < n_; ++a) {
            double m = el(mol_.elem[uz(a)]).mass;
            com = com + g[uz(a)] * m;
            mt += m;
        }
        com = com * (1.0 / mt);
        double t[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        for (int a = 0; a < n_; ++a) {
            double m = el(mol_.elem[uz(a)]).mass;
            Vec3 r = g[uz(a)] - com;
            double rr[3] = {r.x, r.y, r.z};
            double r2 = dot(r, r);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) t[i][j] += m * ((i == j ? r2 : 0.0) - rr[i] * rr[j]);
        }
        double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int sweep = 0; sweep < 30; ++sweep) {
            double off = t[0][1] * t[0][1] + t[0][2] * t[0][2] + t[1][2] * t[1][2];
            if (off < 1e-22) break;
            for (int p = 0; p < 2; ++p) {
                for (int q = p + 1; q < 3; ++q) {
                    if (std::fabs(t[p][q]) < 1e-300) continue;
                    double theta = (t[q][q] - t[p][p]) / (2.0 * t[p][q]);
                    double tt = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                    double c = 1.0 / std::sqrt(tt * tt + 1.0), s = tt * c;
                    for (int k = 0; k < 3; ++k) {
                        double tkp = t[k][p], tkq = t[k][q];
                        t[k][p] = c * tkp - s * tkq;
                        t[k][q] = s * tkp + c * tkq;
                    }
                    for (int k = 0; k < 3; ++k) {
                        double tpk = t[p][k], tqk = t[q][k];
                        t[p][k] = c * tpk - s * tqk;
                        t[q][k] = s * tpk + c * tqk;
                    }
                    for (int k = 0; k < 3; ++k) {
                        double vkp = v[k][p], vkq = v[k][q];
                        v[k][p] = c * vkp - s * vkq;
                        v[k][q] = s * vkp + c * vkq;
                    }
                }
            }
        }
        std::array<int, 3> idx = {0, 1, 2};
        std::sort(idx.begin(), idx.end(), [&](int a, int b) { return t[a][a] < t[b][b]; });
        for (int k = 0; k < 3; ++k) moments[uz(k)] = t[idx[uz(k)]][idx[uz(k)]];
        // x: largest moment, y: middle, z: smallest.
        Vec3 axes[3];
        for (int k = 0; k < 3; ++k) {
            int col = idx[uz(2 - k)];
            axes[k] = Vec3{v[0][col], v[1][col], v[2][col]};
        }
        for (int k = 0; k < 2; ++k) {  // sign: positive third moment of mass
            double skew = 0.0;
            for (int a = 0; a < n_; ++a) {
                double c = dot(g[uz(a)] - com, axes[k]);
                skew += el(mol_.elem[uz(a)]).mass * c * c * c;
            }
            if (skew < 0.0) axes[k] = axes[k] * -1.0;
        }
        axes[2] = cross(axes[0], axes[1]);
        std::vector<Vec3> out(uz(n_));
        for (int a = 0; a < n_; ++a) {
            Vec3 r = g[uz(a)] - com;
            out[uz(a)] = Vec3{dot(r, axes[0]), dot(r, axes[1]), dot(r, axes[2])};
        }
        return out;
    }

    void distance_matrix(const std::vector<Vec3>& g) {
        o_.s("                    Distance matrix (angstroms):\n");
        for (int c0 = 0; c0 < n_; c0 += 5) {
            int c1 = std::min(n_, c0 + 5);
            o_.sp(10);
            for (int c = c0; c < c1; ++c) o_.i(c + 1, 11);
            o_.nl();
            for (int r = c0; r < n_; ++r) {
                o_.i(r + 1, 6).sp(2).left(el(mol_.elem[uz(r)]).symbol, 2);
                int last = std::min(c1 - 1, r);
                for (int c = c0; c <= last; ++c) o_.f(norm(g[uz(r)] - g[uz(c)]), 11, 6);
                o_.nl();
            }
        }
    }

    void symmetry_block() {
        std::string st = stoichiometry(false);
        o_.s(" Stoichiometry    ").s(st).nl();
        o_.s(" Framework group  C1[X(").s(st).s(")]\n");
        o_.s(" Deg. of freedom").i(3 * n_ - 6, 6).nl();
        o_.s(" Full point group                 C1      NOp   1\n");
        o_.s(" Largest Abelian subgroup         C1      NOp   1\n");
        o_.s(" Largest concise Abelian subgroup C1      NOp   1\n");
    }

    double nuclear_repulsion(const std::vector<Vec3>& g) const {
        double e = 0.0;
        for (int a = 0; a < n_; ++a)
            for (int b = a + 1; b < n_; ++b)
                e += el(mol_.elem[uz(a)]).z * el(mol_.elem[uz(b)]).z * kBohr / norm(g[uz(a)] - g[uz(b)]);
        return e;
    }

    double link_time_scf() const {
        double nb = basis_;
        return 2.0e-6 * nb * nb * std::sqrt(nb);
    }

    void scf(long long global, double energy) {
        o_.s(" Keep R1 ints in memory in canonical form, NReq=").i(1000000LL + 37LL * basis_ * basis_, 0);
        o_.s(".\n");
        o_.s(" Requested convergence on RMS density matrix=1.00D-08 within 128 cycles.\n");
        o_.s(" Requested convergence on MAX density matrix=1.00D-06.\n");
        o_.s(" Requested convergence on             energy=1.00D-06.\n");
        o_.s(" No special actions if energy rises.\n");
        // Bigger basis sets take longer to converge; a restarted guess is quicker.
        int ncyc = (global == 1 ? 10 + rng_.below(3) : 5 + rng_.below(3)) + std::min(12, basis_ / 60);
        int pass2 = ncyc - 3;
        double de0 = global == 1 ? 0.35 : 0.012;
        double err0 = global == 1 ? 4.5e-2 : 2.2e-3;
        double prev = 0.0, emin = 0.0;
        int imin = 1;
        std::vector<double> coeff;
        if (!opt_.verbose) {
            o_.s(" Integral accuracy reduced to 1.0D-05 until final iterations.\n");
            o_.mute(true);  // the cycle listing is extra print
        }
        for (int c = 1; c <= ncyc; ++c) {
            double frac = 1.0;
            for (int j = 1; j < c; ++j) frac *= 0.22;
            double e = c == ncyc ? energy : energy + de0 * frac * (1.0 + 0.2 * rng_.symmetric());
            double err = err0 * frac * (0.6 + 0.8 * rng_.uniform());
            if (c == pass2) {
                o_.s(" Initial convergence to 1.0D-05 achieved.  Increase integral accuracy.\n");
            }
            int pass = c >= pass2 ? 2 : 1;
            int cyc = c >= pass2 ? c - pass2 + 1 : c;
            o_.s(" Cycle").i(cyc, 4).s("  Pass").i(pass, 2).s("  IDiag").i(c == 1 || c == pass2 ? 1 : 3, 3);
            o_.s(":\n");
            o_.s(" E= ").f(e, 0, 12);
            if (c > 1 && c != pass2) {
                o_.s("     Delta-E=").f(e - prev, 22, 12).s(" Rises=F Damp=F");
            }
            o_.nl();
            if (c == 1 || c == pass2 || e < emin) {
                emin = e;
                imin = c == pass2 ? 1 : cyc;
            }
            int nsaved = c >= pass2 ? c - pass2 + 1 : c;
            o_.s(" DIIS: error=").d(err, 9, 2).s(" at cycle").i(cyc, 4).s(" NSaved=").i(nsaved, 4).s(".\n");
            o_.s(" NSaved=").i(nsaved, 2).s(" IEnMin=").i(imin, 2).s(" EnMin= ").f(emin, 0, 12);
            o_.s("     IErMin=").i(nsaved, 2).s(" ErrMin=").d(err, 9, 2).nl();
            o_.s(" ErrMax=").d(err, 9, 2).s("  0.00D+00 EMaxC= 1.00D-01 BMatC=").d(err * err * 90.0, 9, 2);
            o_.s(" BMatP=").d(err * err * 110.0, 9, 2).nl();
            bool full = err > 1.0e-2;
            o_.s(" IDIUse=").i(full ? 3 : 1, 1).s(" WtCom=").d(full ? 1.0 - err : 1.0, 9, 2);
            o_.s(" WtEn=").d(full ? err : 0.0, 9, 2).nl();
            coeff.assign(uz(nsaved), 0.0);
            double sum = 0.0;
            for (int k = 0; k + 1 < nsaved; ++k) {
                coeff[uz(k)] = 0.12 * rng_.symmetric();
                sum += coeff[uz(k)];
            }
            coeff[uz(nsaved - 1)] = 1.0 - sum;
            coeff_lines(" Coeff-Com:", coeff);
            if (full) {
                std::vector<double> en(uz(nsaved), 0.0);
                en.back() = 1.0;
                coeff_lines(" Coeff-En: ", en);
            }
            coeff_lines(" Coeff:    ", coeff);
            double gap = 0.27 + 0.02 * rng_.uniform();
            o_.s(" Gap=").f(gap, 10, 3).s(" Goal=   None    Shift=    0.000\n");
            if (c == 1 && global == 1) {
                o_.s(" GapD=").f(gap, 9, 3).s(" DampG=2.000 DampE=0.500 DampFc=1.0000 IDamp=-1.\n");
                o_.s(" Damping current iteration by 5.00D-01\n");
            }
            o_.s(" RMSDP=").d(err * 0.08, 0, 2).s(" MaxDP=").d(err * 1.1, 0, 2);
            if (c == 1 || c == pass2)
                o_.sp(14);
            else
                o_.s(" DE=").d(e - prev, 0, 2);
            o_.s(" OVMax=").d(err * 1.9, 9, 2).nl();
            if (c < ncyc) o_.nl();
            prev = e;
        }
        if (!opt_.verbose) {
            o_.mute(false);
            o_.s(" Initial convergence to 1.0D-05 achieved.  Increase integral accuracy.\n");
        }
        scf_cycles_ = ncyc;
    }

    void coeff_lines(std::string_view label, const std::vector<double>& v) {
        for (std::size_t k = 0; k < v.size(); k += 10) {
            o_.s(label);
            std::size_t end = std::min(v.size(), k + 10);
            for (std::size_t j = k; j < end; ++j) o_.d(v[j], 10, 3, false);
            o_.nl();
        }
    }

    void population(bool first, const std::vector<Vec3>& std_geom, std::vector<double>& charges) {
        o_.s("\n **********************************************************************\n\n");
        o_.s("            Population analysis using the SCF density.\n\n");
        o_.s(" **********************************************************************\n\n");
        o_.s(" Orbital symmetries:\n");
        symmetry_labels("       Occupied  ", occupied_);
        symmetry_labels("       Virtual   ", basis_ - occupied_);
        o_.s(" The electronic state is 1-A.\n");
        // Per-step jitter on valence and virtual levels, kept in order.
        eig_.assign(orbitals_.begin(), orbitals_.end());
        for (std::size_t k = uz(ncore_); k < eig_.size(); ++k) {
            double j = 0.0015 * rng_.symmetric();
            eig_[k] += j;
        }
        std::sort(eig_.begin() + ncore_, eig_.begin() + occupied_);
        std::sort(eig_.begin() + occupied_, eig_.end());
        for (int k = 0; k < occupied_; k += 5) {
            o_.s(" Alpha  occ. eigenvalues --");
            for (int j = k; j < std::min(occupied_, k + 5); ++j) o_.f(eig_[uz(j)], 10, 5);
            o_.nl();
        }
        for (int k = occupied_; k < basis_; k += 5) {
            o_.s(" Alpha virt. eigenvalues --");
            for (int j = k; j < std::min(basis_, k + 5); ++j) o_.f(eig_[uz(j)], 10, 5);
            o_.nl();
        }
        // The condensed matrix belongs to the first analysis only; large systems
        // get just its heading.
        if (first) o_.s("          Condensed to atoms (all electrons):\n");
        if (n_ <= kCondensedPrintLimit && first) {
            cond_.assign(cond_base_.begin(), cond_base_.end());
            for (int a = 0; a < n_; ++a) {
                for (int b = a; b < n_; ++b) {
                    double j = 0.0008 * rng_.symmetric();
                    if (b == a) continue;
                    cond_[uz(a * n_ + b)] += j;
                    cond_[uz(b * n_ + a)] += j;
                    cond_[uz(a * n_ + a)] -= j;
                    cond_[uz(b * n_ + b)] -= j;
                }
            }
            for (int c0 = 0; c0 < n_; c0 += 6) {
                int c1 = std::min(n_, c0 + 6);
                o_.sp(4);
                for (int c = c0; c < c1; ++c) o_.i(c + 1, 11);
                o_.nl();
                for (int r = 0; r < n_; ++r) {
                    o_.i(r + 1, 6).sp(2).left(el(mol_.elem[uz(r)]).symbol, 2);
                    for (int c = c0; c < c1; ++c) o_.f(cond_[uz(r * n_ + c)], 11, 6);
                    o_.nl();
                }
            }
        }
        charges.resize(uz(n_));
        double sum = 0.0;
        for (int a = 0; a < n_; ++a) {
            double j = 0.004 * rng_.symmetric();
            charges[uz(a)] = charge_base_[uz(a)] + j;
            sum += charges[uz(a)];
        }
        for (double& q : charges) q -= sum / n_;
        o_.s(" Mulliken charges:\n              1\n");
        for (int a = 0; a < n_; ++a)
            o_.i(a + 1, 6).sp(2).left(el(mol_.elem[uz(a)]).symbol, 2).f(charges[uz(a)], 11, 6).nl();
        o_.s(" Sum of Mulliken charges =   0.00000\n");
        o_.s(" Mulliken charges with hydrogens summed into heavy atoms:\n              1\n");
        for (int a = 0; a < n_; ++a) {
            if (mol_.elem[uz(a)] == kH) continue;
            double q = charges[uz(a)];
            for (int x : mol_.nbr[uz(a)])
                if (mol_.elem[uz(x)] == kH) q += charges[uz(x)];
            o_.i(a + 1, 6).sp(2).left(el(mol_.elem[uz(a)]).symbol, 2).f(q, 11, 6).nl();
        }
        o_.s(" Sum of Mulliken charges with hydrogens summed into heavy atoms =   0.00000\n");
        multipoles(std_geom, charges);
    }

    void symmetry_labels(std::string_view lead, int count) {
        for (int k = 0; k < count; k += 10) {
            o_.s(k == 0 ? lead : std::string_view("                 "));
            int m = std::min(count - k, 10);
            for (int j = 0; j < m; ++j) o_.s(j == 0 ? "(A)" : " (A)");
            o_.nl();
        }
    }

    void multipoles(const std::vector<Vec3>& g, const std::vector<double>& q) {
        double r2 = 0.0;
        Vec3 mu;
        double xx = 0, yy = 0, zz = 0, xy = 0, xz = 0, yz = 0;
        double xxx = 0, yyy = 0, zzz = 0, xyy = 0, xxy = 0, xxz = 0, xzz = 0, yzz = 0, yyz = 0, xyz = 0;
        for (int a = 0; a < n_; ++a) {
            const Vec3& r = g[uz(a)];
            double qa = q[uz(a)] * kDebyePerEA;
            r2 += el(mol_.elem[uz(a)]).z * dot(r, r) / (kBohr * kBohr);
            mu = mu + r * qa;
            xx += qa * r.x * r.x;
            yy += qa * r.y * r.y;
            zz += qa * r.z * r.z;
            xy += qa * r.x * r.y;
            xz += qa * r.x * r.z;
            yz += qa * r.y * r.z;
            xxx += qa * r.x * r.x * r.x;
            yyy += qa * r.y * r.y * r.y;
            zzz += qa * r.z * r.z * r.z;
            xyy += qa * r.x * r.y * r.y;
            xxy += qa * r.x * r.x * r.y;
            xxz += qa * r.x * r.x * r.z;
            xzz += qa * r.x * r.z * r.z;
            yzz += qa * r.y * r.z * r.z;
            yyz += qa * r.y * r.y * r.z;
            xyz += qa * r.x * r.y * r.z;
        }
        double base = -0.42 * electrons_;
        xx += base;
        yy += base * 1.03;
        zz += base * 0.96;
        o_.s(" Electronic spatial extent (au):  <R**2>=").f(r2 + 2.0 * electrons_, 20, 4).nl();
        o_.s(" Charge=              0.0000 electrons\n");
        o_.s(" Dipole moment (field-independent basis, Debye):\n");
        o_.s("    X=").f(mu.x, 20, 4).s("    Y=").f(mu.y, 20, 4).s("    Z=").f(mu.z, 20, 4);
        o_.s("  Tot=").f(norm(mu), 20, 4).nl();
        o_.s(" Quadrupole moment (field-independent basis, Debye-Ang):\n");
        o_.s("   XX=").f(xx, 20, 4).s("   YY=").f(yy, 20, 4).s("   ZZ=").f(zz, 20, 4).nl();
        o_.s("   XY=").f(xy, 20, 4).s("   XZ=").f(xz, 20, 4).s("   YZ=").f(yz, 20, 4).nl();
        double tr = (xx + yy + zz) / 3.0;
        o_.s(" Traceless Quadrupole moment (field-independent basis, Debye-Ang):\n");
        o_.s("   XX=").f(xx - tr, 20, 4).s("   YY=").f(yy - tr, 20, 4).s("   ZZ=").f(zz - tr, 20, 4).nl();
        o_.s("   XY=").f(xy, 20, 4).s("   XZ=").f(xz, 20, 4).s("   YZ=").f(yz, 20, 4).nl();
        o_.s(" Octapole moment (field-independent basis, Debye-Ang**2):\n");
        o_.s("  XXX=").f(xxx, 20, 4).s("  YYY=").f(yyy, 20, 4).s("  ZZZ=").f(zzz, 20, 4);
        o_.s("  XYY=").f(xyy, 20, 4).nl();
        o_.s("  XXY=").f(xxy, 20, 4).s("  XXZ=").f(xxz, 20, 4).s("  XZZ=").f(xzz, 20, 4);
        o_.s("  YZZ=").f(yzz, 20, 4).nl();
        o_.s("  YYZ=").f(yyz, 20, 4).s("  XYZ=").f(xyz, 20, 4).nl();
        double h = base * 4.1;
        o_.s(" Hexadecapole moment (field-independent basis, Debye-Ang**3):\n");
        o_.s(" XXXX=").f(h + xx * 3.1, 20, 4).s(" YYYY=").f(h + yy * 2.7, 20, 4);
        o_.s(" ZZZZ=").f(h + zz * 2.2, 20, 4).s(" XXXY=").f(xy * 2.9, 20, 4).nl();
        o_.s(" XXXZ=").f(xz * 3.3, 20, 4).s(" YYYX=").f(xy * 2.1, 20, 4);
        o_.s(" YYYZ=").f(yz * 2.4, 20, 4).s(" ZZZX=").f(xz * 1.8, 20, 4).nl();
        o_.s(" ZZZY=").f(yz * 1.7, 20, 4).s(" XXYY=").f(h * 0.31, 20, 4);
        o_.s(" XXZZ=").f(h * 0.28, 20, 4).s(" YYZZ=").f(h * 0.26, 20, 4).nl();
        o_.s(" XXYZ=").f(yz * 0.9, 20, 4).s(" YYXZ=").f(xz * 0.8, 20, 4);
        o_.s(" ZZXY=").f(xy * 0.7, 20, 4).nl();
    }

    void forces(const std::vector<double>& fcart) {
        o_.s(" -------------------------------------------------------------------\n");
        o_.s(" Center     Atomic                   Forces (Hartrees/Bohr)\n");
        o_.s(" Number     Number              X              Y              Z\n");
        o_.s(" -------------------------------------------------------------------\n");
        double mx = 0.0, ss = 0.0;
        for (int a = 0; a < n_; ++a) {
            o_.i(a + 1, 7).i(el(mol_.elem[uz(a)]).z, 9).sp(7);
            for (int k = 0; k < 3; ++k) {
                double v = fcart[uz(3 * a + k)];
                o_.f(v, 15, 9);
                mx = std::max(mx, std::fabs(v));
                ss += v * v;
            }
            o_.nl();
        }
        o_.s(" -------------------------------------------------------------------\n");
        o_.s(" Cartesian Forces:  Max").f(mx, 16, 9).s(" RMS").f(std::sqrt(ss / (3.0 * n_)), 16, 9).nl();
    }

    void internal_coordinate_forces(double scale) {
        o_.s(" Internal Coordinate Forces (Hartree/Bohr or radian)\n");
        o_.s(" Cent Atom N1     Length/X     N2    Alpha/Y     N3     Beta/Z      J\n");
        o_.s(" ---------------------------------------------------------------------\n");
        for (int i = 0; i < n_; ++i) {
            const ZRow& z = zrows_[uz(i)];
            o_.i(i + 1, 6).sp(2).left(el(mol_.elem[uz(i)]).symbol, 2);
            if (i == 0) {
                o_.nl();
                continue;
            }
            double fb = scale * rng_.bell();
            o_.i(z.p + 1, 7).f(fb, 12, 6).c('(').i(i, 6).c(')');
            if (i >= 2) {
                double fa = scale * 0.6 * rng_.bell();
                o_.i(z.q + 1, 7).f(fa, 11, 6).c('(').i(n_ - 2 + i, 6).c(')');
            }
            if (i >= 3) {
                double fd = scale * 0.2 * rng_.bell();
                o_.i(z.r + 1, 7).f(fd, 11, 6).c('(').i(2 * n_ - 5 + i, 6).c(')').i(0, 7);
            }
            o_.nl();
        }
        o_.s(" ---------------------------------------------------------------------\n");
    }

    void berny(long long global, int pt, int k, bool conv, double energy, const std::vector<Vec3>& cur,
               const std::vector<Vec3>& next, double fscale) {
        std::size_t ni = internals_.size();
        std::vector<double> oldx(ni), newx(ni), grad(ni);
        double fmax = 0.0, fss = 0.0, dmax = 0.0, dss = 0.0;
        for (std::size_t q = 0; q < ni; ++q) {
            oldx[q] = internal_value_au(internals_[q], cur);
            double g = fscale * rng_.bell();
            if (static_cast<int>(q) == scan_internal_) g *= 2.0;  // frozen, keeps its force
            grad[q] = g;
            if (static_cast<int>(q) != scan_internal_) {
                fmax = std::max(fmax, std::fabs(g));
                fss += g * g;
            }
            double nx;
            if (!conv && !next.empty()) {
                nx = internal_value_au(internals_[q], next);
                double dx = nx - oldx[q];
                if (internals_[q].kind == 'D') {
                    while (dx > kPi) dx -= 2.0 * kPi;
                    while (dx < -kPi) dx += 2.0 * kPi;
                    nx = oldx[q] + dx;
                }
            } else {
                double r = rng_.bell();
                nx = oldx[q] + 2.0e-5 * r;
            }
            if (static_cast<int>(q) == scan_internal_) nx = oldx[q];
            newx[q] = nx;
            double dx = nx - oldx[q];
            dmax = std::max(dmax, std::fabs(dx));
            dss += dx * dx;
        }
        double frms = std::sqrt(fss / static_cast<double>(ni));
        double drms = std::sqrt(dss / static_cast<double>(ni));
        if (conv) {  // comfortably inside the thresholds
            fmax = std::min(fmax, 0.00045 * (0.1 + 0.8 * rng_.uniform()));
            frms = std::min(frms, fmax * 0.4);
            dmax = std::min(dmax, 0.0018 * (0.1 + 0.8 * rng_.uniform()));
            drms = std::min(drms, dmax * 0.45);
        } else if (fmax < 0.00045 && frms < 0.0003 && dmax < 0.0018 && drms < 0.0012) {
            dmax = 0.0018 * (1.2 + rng_.uniform());  // not yet converged
        }

        o_.s(" GradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGrad\n");
        o_.s(" Berny optimization.\n");
        if (k > 0) o_.s(" Using GEDIIS/GDIIS optimizer.\n");
        if (opt_.verbose) o_.s(" FormGI is forming the generalized inverse of G from B-inverse, IUseBInv=T.\n");
        o_.s(" Internal  Forces:  Max").f(fmax, 16, 9).s(" RMS").f(frms, 16, 9).nl();
        o_.s(" Search for a local minimum.\n");
        o_.s(" Step number").i(k + 1, 4).s(" out of a maximum of").i(kMaxSteps, 5);
        o_.s(" on scan point").i(pt + 1, 6).s(" out of").i(scan_.points, 6).nl();
        o_.s(" All quantities printed in internal units (Hartrees-Bohrs-Radians)\n");
        o_.s(" Mixed Optimization -- En-DIIS/RFO-DIIS\n");
        if (k == 0) {
            o_.s(global == 1 ? " Second derivative matrix not updated -- first step.\n"
                             : " Second derivative matrix not updated -- analytic derivatives used.\n");
        } else {
            o_.s(" Update second derivatives using D2CorX and points").i(k, 5).i(k + 1, 5).nl();
            double de = energy - prev_energy_;
            double r = 0.7 + 0.5 * rng_.uniform();
            o_.s(" DE=").d(de, 9, 2).s(" DEPred=").d(de / r, 9, 2).s(" R=").d(r, 9, 2).nl();
            o_.s(" TightC=F SS=  1.41D+00  RLast=").d(dmax * 3.0, 9, 2).s(" DXNew= 5.0454D-01");
            o_.d(dmax * 9.0, 11, 4).nl();
            o_.s(" Trust test=").d(r, 9, 2).s(" RLast=").d(dmax * 3.0, 9, 2);
            o_.s(" DXMaxT set to 5.05D-01\n");
            o_.s(" ITU=  1");
            for (int j = 0; j < std::min(k, 10); ++j) o_.s(j == k - 1 ? "  0" : "  1");
            o_.nl();
        }
        for (std::size_t j = 0; j < hess_.size(); j += 5) {
            o_.s("     Eigenvalues ---");
            for (std::size_t m = j; m < std::min(hess_.size(), j + 5); ++m) {
                double v = hess_[m] * (1.0 + 0.004 * rng_.symmetric());
                o_.f(v, 10, 5);
            }
            o_.nl();
        }
        o_.s(" RFO step:  Lambda=").d(-fmax * fmax * 6.0, 0, 8).s(" EMin=").d(hess_[0], 15, 8).nl();
        if (k == 0) {
            o_.s(" Linear search not attempted -- first point.\n");
        } else {
            o_.s(" Quartic linear search produced a step of ").f(0.9 + 0.2 * rng_.uniform(), 8, 5);
            o_.s(".\n");
        }
        double rc = drms * 0.6;
        for (int it = 1; it <= 3; ++it) {
            o_.s(" Iteration").i(it, 3).s(" RMS(Cart)=").f(rc, 12, 8).s(" RMS(Int)=").f(rc * 0.31, 12, 8).nl();
            rc *= 0.02;
        }
        o_.s(" Variable       Old X    -DE/DX   Delta X   Delta X   Delta X     New X\n");
        o_.s("                                 (Linear)    (Quad)   (Total)\n");
        for (std::size_t q = 0; q < ni; ++q) {
            double dx = newx[q] - oldx[q];
            double lin = dx * (0.1 * rng_.symmetric());
            o_.sp(4).left(internal_name(internals_[q]), 6).f(oldx[q], 11, 5).f(grad[q], 10, 5);
            o_.f(lin, 10, 5).f(dx - lin, 10, 5).f(dx, 10, 5).f(newx[q], 10, 5).nl();
        }
        o_.s("         Item               Value     Threshold  Converged?\n");
        conv_line(" Maximum Force", fmax, 0.000450);
        conv_line(" RMS     Force", frms, 0.000300);
        conv_line(" Maximum Displacement", dmax, 0.001800);
        conv_line(" RMS     Displacement", drms, 0.001200);
        o_.s(" Predicted change in Energy=").d(-fmax * dmax * 0.5, 0, 6).nl();
        if (conv) {
            o_.s(" Optimization completed.\n    -- Stationary point found.\n");
            for (std::size_t q = 0; q < ni; ++q) grad[q] = static_cast<int>(q) == scan_internal_ ? grad[q] : 0.0;
            parameter_table("   Optimized Parameters   ", cur, &grad);
        }
        o_.s(" GradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGrad\n");
    }

    void conv_line(std::string_view label, double v, double thr) {
        o_.left(label, 21).f(v, 13, 6).f(thr, 13, 6).s(v < thr ? "     YES\n" : "     NO \n");
    }

    void step(long long global, int pt, int k, bool conv, bool final_step, const std::vector<Vec3>& cur,
              const std::vector<Vec3>& next) {
        double frac = 1.0;
        for (int j = 0; j < k; ++j) frac *= 0.3;
        double relax = (pt == 0 ? 0.0042 : 0.0007) * frac;
        if (conv) relax *= 0.02;
        double energy = e_base_ + point_energy(pt) + relax + 2.0e-7 * rng_.symmetric();
        double fscale = (pt == 0 ? 0.011 : 0.0035) * frac;
        if (conv) fscale = std::min(fscale, 0.00004);

        if (!opt_.verbose) o_.nl();
        link_enter(202);
        std::vector<Vec3> zgeom = zmatrix_frame(cur);
        orientation_table("Z-Matrix orientation:", zgeom);
        if (n_ <= kDistancePrintLimit) distance_matrix(zgeom);
        symmetry_block();
        std::array<double, 3> mom{};
        std::vector<Vec3> sgeom = standard_frame(cur, mom);
        orientation_table("Standard orientation:", sgeom);
        o_.s(" Rotational constants (GHZ):");
        for (int j = 0; j < 3; ++j) o_.f(mom[uz(j)] > 1e-8 ? kRotConst / mom[uz(j)] : 0.0, 15, 7);
        o_.nl();
        link_leave(202, 0.1);

        link_enter(301);
        o_.s(" Standard basis: 6-31G(d) (6D, 7F)\n");
        o_.s(" There are").i(basis_, 6).s(" symmetry adapted cartesian basis functions of A   symmetry.\n");
        o_.s(" There are").i(basis_, 6).s(" symmetry adapted basis functions of A   symmetry.\n");
        o_.i(basis_, 6).s(" basis functions,").i(primitives_, 6).s(" primitive gaussians,");
        o_.i(basis_, 6).s(" cartesian basis functions\n");
        o_.i(occupied_, 6).s(" alpha electrons").i(occupied_, 9).s(" beta electrons\n");
        o_.s("       nuclear repulsion energy").f(nuclear_repulsion(cur), 19, 10).s(" Hartrees.\n");
        natoms_line();
        link_leave(301, 0.2);
        link_enter(302);
        o_.s(" NBasis=").i(basis_, 6).s(" RedAO= T EigKep= ").d(3.0e-4 + 1.0e-5 * rng_.uniform(), 0, 2);
        o_.s("  NBF=").i(basis_, 6).nl();
        o_.s(" NBsUse=").i(basis_, 6).s(" 1.00D-06 EigRej= -1.00D+00 NBFU=").i(basis_, 6).nl();
        link_leave(302, 0.4);
        link_enter(303);
        if (opt_.verbose) o_.s(" DipDrv:  MaxL=1.\n");
        link_leave(303, 0.1);
        link_enter(401);
        if (global == 1) {
            o_.s(" ExpMin= 1.03D-01 ExpMax= 3.05D+03 ExpMxC= 4.57D+02 IAcc=3 IRadAn=         5 AccDes= 0.00D+00\n");
            o_.s(" Harris functional with IExCor=  402 and IRadAn=       5 diagonalized for initial guess.\n");
            o_.s(" HarFok:  IExCor=  402 AccDes= 0.00D+00 IRadAn=         5 IDoV= 1 UseB2=F ITyADJ=14\n");
            o_.s(" Initial guess orbital symmetries:\n");
            symmetry_labels("       Occupied  ", occupied_);
            symmetry_labels("       Virtual   ", basis_ - occupied_);
            o_.s(" The electronic state of the initial guess is 1-A.\n");
        } else {
            o_.s(" Initial guess from the checkpoint file:  \"scan.chk\"\n");
            o_.s(" B after Tr=").f(0.001 * rng_.bell(), 13, 6);
            o_.f(0.001 * rng_.bell(), 12, 6).f(0.001 * rng_.bell(), 12, 6).nl();
            o_.s("         Rot=    1.000000   ").f(0.0001 * rng_.bell(), 9, 6);
            o_.f(0.0001 * rng_.bell(), 12, 6).f(0.0001 * rng_.bell(), 12, 6).s(" Ang=   0.02 deg.\n");
        }
        link_leave(401, 0.6);
        link_enter(502);
        o_.mute(!opt_.verbose);
        o_.s(" Closed shell SCF:\n Using DIIS extrapolation, IDIIS=  1040.\n");
        o_.s(" Integral symmetry usage will be decided dynamically.\n");
        o_.mute(false);
        scf(global, energy);
        o_.s(" SCF Done:  E(RB3LYP) =");
        {
            double a = std::fabs(energy);
            int ipd = 1;
            for (double t = 10.0; a >= t && ipd < 12; t *= 10.0) ++ipd;
            o_.f(energy, 16, std::max(0, 12 - ipd));
        }
        o_.s("     A.U. after").i(scf_cycles_, 5).s(" cycles\n");
        o_.s("            NFock=").i(scf_cycles_, 3).s("  Conv=").d(4.0e-9 + 5.0e-9 * rng_.uniform(), 0, 2, false);
        o_.s("     -V/T= ").f(2.0062 + 0.0008 * rng_.uniform(), 0, 4).nl();
        link_leave(502, link_time_scf() * scf_cycles_);
        link_enter(601);
        std::vector<double> charges;
        // Without extra print the analysis appears for the first and last
        // geometries only.
        bool show_pop = opt_.verbose || global == 1 || final_step;
        if (!show_pop) o_.mute(true);
        population(global == 1, sgeom, charges);
        o_.s(" N-N=")
            .d(nuclear_repulsion(cur), 19, 12)
            .s(" E-N=")
            .d(-2.4 * nuclear_repulsion(cur) + energy * 2.0, 19, 12);
        o_.s("  KE=").d(-energy * 0.9969, 19, 12).nl();
        o_.mute(false);
        link_leave(601, 0.3);
        link_enter(701);
        if (opt_.verbose)
            o_.s(" Compute integral first derivatives.\n ... and contract with generalized density number  0.\n");
        link_leave(701, link_time_scf() * 0.8);
        link_enter(702);
        if (opt_.verbose) o_.s(" L702 exits ... SP integral derivatives will be done elsewhere.\n");
        link_leave(702, 0.1);
        link_enter(703);
        if (opt_.verbose) o_.s(" Integral derivatives from FoFJK, PRISM(SPDF).\n");
        o_.s(" Calling FoFJK, ICntrl=      2127 FMM=F ISym2X=0 I1Cent= 0 IOpClX= 0 NMat=1 NMatS=1 NMatT=0.\n");
        link_leave(703, link_time_scf() * 2.1);
        link_enter(716);
        o_.mute(!opt_.verbose);
        o_.s(" Dipole        =").d(0.1 * rng_.bell(), 18, 8, false).d(0.1 * rng_.bell(), 16, 8, false);
        o_.d(0.1 * rng_.bell(), 16, 8, false).nl();
        o_.mute(false);
        o_.s(" ***** Axes restored to original set *****\n");
        std::vector<double> fc(uz(3 * n_));
        for (int a = 0; a < n_; ++a)
            for (int j = 0; j < 3; ++j) fc[uz(3 * a + j)] = fscale * rng_.bell();
        forces(fc);
        internal_coordinate_forces(fscale);
        link_leave(716, 0.1);
        link_enter(103);
        berny(global, pt, k, conv, energy, cur, next, fscale);
        if (conv) {
            point_energies_.push_back(energy);
            point_values_.push_back(scan_internal_ >= 0 ? internal_value(internals_[uz(scan_internal_)], cur)
                                                        : scan_start_ + scan_.step * pt);
        }
        prev_energy_ = energy;
        link_leave(103, 0.2);
        last_geom_ = cur;
    }

    // ----- end of job -------------------------------------------------------------

    void trailer() {
        std::size_t np = point_energies_.size();
        double shift = std::trunc(point_energies_.empty() ? 0.0 : point_energies_[0]);
        o_.s(" Summary of Optimized Potential Surface Scan (add ").f(shift, 0, 1).s(" to energies):\n");
        std::string label = scan_internal_ >= 0 ? internal_name(internals_[uz(scan_internal_)]) : std::string("S1");
        for (std::size_t j = 0; j < np; j += 5) {
            std::size_t end = std::min(np, j + 5);
            o_.sp(18);
            for (std::size_t m = j; m < end; ++m) o_.i(static_cast<long long>(m + 1), 10);
            o_.nl();
            o_.s("     Eigenvalues --  ");
            for (std::size_t m = j; m < end; ++m) o_.f(point_energies_[m] - shift, 10, 5);
            o_.nl();
            o_.sp(11).left(label, 10);
            for (std::size_t m = j; m < end; ++m) {
                double v = point_values_[m];
                if (scan_.dihedral) {
                    while (v > 180.0) v -= 360.0;
                    while (v <= -180.0) v += 360.0;
                }
                o_.f(v, 10, 5);
            }
            o_.nl();
        }
        link_leave(103, 0.1);
        link_enter(9999);
        archive();
        double cpu = cpu_;
        long long days = static_cast<long long>(cpu / 86400.0);
        cpu -= static_cast<double>(days) * 86400.0;
        long long hours = static_cast<long long>(cpu / 3600.0);
        cpu -= static_cast<double>(hours) * 3600.0;
        long long minutes = static_cast<long long>(cpu / 60.0);
        cpu -= static_cast<double>(minutes) * 60.0;
        o_.s(" Job cpu time:").i(days, 8).s(" days ").i(hours, 2).s(" hours ").i(minutes, 2);
        o_.s(" minutes ").f(cpu, 4, 1).s(" seconds.\n");
        o_.s(" File lengths (MBytes):  RWF=").i(20 + basis_ / 4, 7).s(" Int=      0 D2E=      0 Chk=");
        o_.i(2 + basis_ / 60, 7).s(" Scr=      1\n");
        o_.s(" Normal termination of Gaussian 09 at ").s(stamp(clock_)).s(".\n");
    }

    void archive() {
        std::string a = "1\\1\\GINC-NODE017\\Scan\\RB3LYP\\6-31G(d)\\" + stoichiometry(true) + "\\BENCH\\" +
                        short_date(start_clock_, false) + "\\0\\\\" + route() + "\\\\" + title() + "\\\\0,1\\";
        std::vector<Vec3> z = zmatrix_frame(last_geom_);
        char tmp[128];
        for (int i = 0; i < n_; ++i) {
            a += el(mol_.elem[uz(i)]).symbol;
            for (double v : {z[uz(i)].x, z[uz(i)].y, z[uz(i)].z}) {
                int k = format_fixed(tmp, v, 10);
                std::string num(tmp, static_cast<std::size_t>(k));
                while (num.size() > 1 && num.back() == '0') num.pop_back();
                if (num == "-0.") num = "0.";
                a += ',' + num;
            }
            a += '\\';
        }
        a += "\\Version=ES64L-G09RevD.01\\State=1-A\\HF=";
        for (std::size_t j = 0; j < point_energies_.size(); ++j) {
            int k = format_fixed(tmp, point_energies_[j], 7);
            if (j) a += ',';
            a.append(tmp, static_cast<std::size_t>(k));
        }
        a += "\\RMSD=4.518e-09\\RMSF=1.912e-05\\PG=C01 [X(" + stoichiometry(true) + ")]\\\\@";
        o_.s(" ");
        std::size_t col = 0;
        for (char ch : a) {
            if (col == 70) {
                o_.s("\n ");
                col = 0;
            }
            o_.c(ch);
            ++col;
        }
        o_.s("\n\n\n A CAREFUL RECORD OF SMALL STEPS OUTLASTS A GRAND LEAP.\n");
    }

    static constexpr int kMaxSteps = 100;

    Options opt_;
    Out& o_;
    Rng rng_;
    Molecule mol_;
    int n_ = 0;
    std::vector<Internal> internals_;
    std::vector<ZRow> zrows_;
    std::vector<int> point_len_;
    Scan scan_;
    std::vector<bool> frozen_;
    int scan_internal_ = -1;
    double scan_start_ = 0.0;
    double scan_turn_ = 1.0;

    int electrons_ = 0, basis_ = 0, primitives_ = 0, occupied_ = 0, ncore_ = 0;
    std::vector<double> orbitals_, eig_;
    std::vector<double> charge_base_;
    std::vector<double> cond_base_, cond_;
    std::vector<double> hess_;
    double e_base_ = 0.0;
    double prev_energy_ = 0.0;
    int scf_cycles_ = 0;

    std::vector<double> point_energies_, point_values_;
    std::vector<Vec3> last_geom_;

    std::int64_t clock_ = 0, start_clock_ = 0;
    double cpu_ = 0.0;
    int pid_ = 0;
};

// ---------------------------------------------------------------------------
// Command line

void usage(std::FILE* f) {
    std::fputs(
        "usage: gen_scan --atoms N --steps S [--seed K] [--out FILE] [--molecule ch3cl]\n"
        "                [--print extra|normal]\n"
        "  Writes a synthetic Gaussian 09 relaxed-scan log with S optimisation steps\n"
        "  (one \"Z-Matrix orientation:\" table each) for a random N-atom molecule.\n"
        "  --seed K          selects the molecule and all noise (default 1)\n"
        "  --out FILE        output file (default: standard output)\n"
        "  --molecule ch3cl  use chloromethane (5 atoms) instead of a random molecule\n"
        "  --print LEVEL     extra: \"#p\" job with SCF cycles and link times (default);\n"
        "                    normal: \"#\" job, population analysis on first/last step\n",
        f);
}

bool parse_number(const char* s, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    if (errno != 0 || end == s || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    bool have_atoms = false, have_steps = false;
    for (int a = 1; a < argc; ++a) {
        std::string_view arg = argv[a];
        auto value = [&]() -> const char* {
            if (a + 1 >= argc) {
                std::fprintf(stderr, "gen_scan: %s needs a value\n", argv[a]);
                std::exit(2);
            }
            return argv[++a];
        };
        long long v = 0;
        if (arg == "--atoms") {
            if (!parse_number(value(), 3, 99999, v)) {
                std::fprintf(stderr, "gen_scan: --atoms must be an integer from 3 to 99999\n");
                return 2;
            }
            opt.atoms = static_cast<int>(v);
            have_atoms = true;
        } else if (arg == "--steps") {
            if (!parse_number(value(), 1, 100000000, v)) {
                std::fprintf(stderr, "gen_scan: --steps must be a positive integer\n");
                return 2;
            }
            opt.steps = v;
            have_steps = true;
        } else if (arg == "--seed") {
            const char* s = value();
            char* end = nullptr;
            errno = 0;
            unsigned long long sv = std::strtoull(s, &end, 10);
            if (errno != 0 || end == s || *end != '\0' || s[0] == '-') {
                std::fprintf(stderr, "gen_scan: --seed must be a non-negative integer\n");
                return 2;
            }
            opt.seed = sv;
        } else if (arg == "--out") {
            opt.out = value();
        } else if (arg == "--molecule") {
            opt.molecule = value();
            if (opt.molecule != "ch3cl") {
                std::fprintf(stderr, "gen_scan: unknown molecule '%s' (known: ch3cl)\n", opt.molecule.c_str());
                return 2;
            }
        } else if (arg == "--print") {
            std::string_view level = value();
            if (level == "extra") {
                opt.verbose = true;
            } else if (level == "normal") {
                opt.verbose = false;
            } else {
                std::fprintf(stderr, "gen_scan: --print takes 'extra' (#p, default) or 'normal' (#)\n");
                return 2;
            }
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "gen_scan: unknown argument '%s'\n", argv[a]);
            usage(stderr);
            return 2;
        }
    }
    if (!opt.molecule.empty()) {
        if (have_atoms && opt.atoms != 5) {
            std::fprintf(stderr, "gen_scan: --molecule ch3cl has 5 atoms\n");
            return 2;
        }
        opt.atoms = 5;
        have_atoms = true;
    }
    if (!have_atoms || !have_steps) {
        std::fprintf(stderr, "gen_scan: --atoms and --steps are required\n");
        usage(stderr);
        return 2;
    }

    std::FILE* f = stdout;
    if (!opt.out.empty()) {
        f = std::fopen(opt.out.c_str(), "wb");
        if (f == nullptr) {
            std::fprintf(stderr, "gen_scan: cannot open %s for writing\n", opt.out.c_str());
            return 1;
        }
    }
    {
        Out out(f);
        Job job(opt, out);
        job.run();
        out.flush();
    }
    if (std::fflush(f) != 0 || (f != stdout && std::fclose(f) != 0)) {
        std::fprintf(stderr, "gen_scan: write failed\n");
        return 1;
    }
    return 0;
}
