// The fast paths against their plain twins over many millions of inputs,
// longer than a test may take: the coordinate field from its printed text,
// atom rows and geometry lines. Prints what it compared, the first mismatches of each kind and
// their count, and exits with 1 when there was one.
//
//   twin_check [MILLIONS]   (default 10: that many million of each)

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "generate/geometry_line.hpp"
#include "scanout/scan_reader.hpp"
#include "support/atom_row_oracle.hpp"
#include "textrec/line_reader.hpp"
#include "textrec/line_writer.hpp"

namespace {

long mismatches = 0;  // of the kind being compared
long all_mismatches = 0;

void report_mismatch(const char* what, const std::string& input, const std::string& fast, const std::string& plain) {
    ++all_mismatches;
    if (++mismatches <= 10)
        std::printf("MISMATCH %s: %s\n  fast  \"%s\"\n  plain \"%s\"\n", what, input.c_str(), fast.c_str(),
                    plain.c_str());
}

// Values a geometry line meets, and those where a field is most easily
// wrong: coordinates as a table prints them (six decimals) and their
// neighbours, exact ties at 8 decimals (odd multiples of 2^-9), uniform
// values, any bits.
double next_value(std::mt19937_64& rng) {
    switch (rng() % 5) {
        case 0: {
            const double printed =
                static_cast<double>(static_cast<std::int64_t>(rng() % 2'200'000'000) - 1'100'000'000) / 1e6;
            const int step = static_cast<int>(rng() % 3);
            return step == 0 ? printed : std::nextafter(printed, step == 1 ? 1e9 : -1e9);
        }
        case 1: {
            // Odd multiples of 2^-9 up to 1100 either way.
            const std::int64_t k = static_cast<std::int64_t>(rng() % 563200) * 2 - 563199;
            return static_cast<double>(k) * 0x1p-9;
        }
        case 2: return std::uniform_real_distribution<double>(-1100.0, 1100.0)(rng);
        case 3:
            return std::ldexp(static_cast<double>(rng() % (1ULL << 53)), -static_cast<int>(rng() % 90)) *
                   (rng() % 2 == 0 ? 1 : -1);
        default: return std::bit_cast<double>(static_cast<std::uint64_t>(rng()));
    }
}

// Every text a row read at its columns may bring for a coordinate: a blank,
// then blanks, [-] and digits (leading zeros too) in the next four columns, a
// point and six decimals; each with the value read from it.
void check_fields(long n, std::mt19937_64& rng) {
    static const char digits[] = "0123456789";
    char fast[generate::coordinate_width];
    char plain[generate::coordinate_width];
    for (long i = 0; i < n; ++i) {
        char printed[scanout::printed_coordinate_width + 1] = "            ";
        // Whole digits in columns 4, 3, ...: one to four, a sign before them
        // where a column is left; zeros more often than the others.
        const int whole = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < whole; ++k) printed[4 - k] = rng() % 4 == 0 ? '0' : digits[rng() % 10];
        if (whole < 4 && rng() % 2 == 0) printed[4 - whole] = '-';
        printed[5] = '.';
        const bool zero_decimals = rng() % 8 == 0;
        for (int k = 6; k < 12; ++k) printed[k] = zero_decimals ? '0' : digits[rng() % 10];
        const double value = std::strtod(printed, nullptr);
        generate::format_coordinate(fast, value, printed);
        generate::format_coordinate_plain(plain, value);
        if (std::memcmp(fast, plain, sizeof fast) != 0)
            report_mismatch("coordinate field", std::string("\"") + printed + "\"", std::string(fast, sizeof fast),
                            std::string(plain, sizeof plain));
    }
    std::printf("coordinate fields: %ld printed texts, %ld mismatches\n", n, mismatches);
}

// A coordinate as tables have them: up to 1000 either way, near the axes,
// and zeros of either sign (printed -0.000000 too).
double row_coordinate(std::mt19937_64& rng) {
    const double sign = rng() % 2 == 0 ? 1.0 : -1.0;
    switch (rng() % 4) {
        case 0: return std::uniform_real_distribution<double>(-1000.0, 1000.0)(rng);
        case 1: return std::uniform_real_distribution<double>(-10.0, 10.0)(rng);
        case 2: return sign * static_cast<double>(rng() % 3) * 2e-7;
        default: return std::uniform_real_distribution<double>(-100.0, 100.0)(rng);
    }
}

std::string gaussian_row(std::mt19937_64& rng) {
    char line[128];
    std::snprintf(line, sizeof line, " %6d %10d %11d    %12.6f%12.6f%12.6f", static_cast<int>(rng() % 100000),
                  static_cast<int>(rng() % 130) - 1, static_cast<int>(rng() % 3), row_coordinate(rng),
                  row_coordinate(rng), row_coordinate(rng));
    return line;
}

// Gaussian's rows, and one in four with one or two bytes changed to a
// character that matters to either reading; then the line after the row.
// Each row read is also written as a geometry line both ways.
void check_rows(long n, std::mt19937_64& rng) {
    static const std::string characters = " -+.0123456789\t,/*'\"eDqx\r\x1a\n";
    long changed = 0;
    long read = 0;
    long printed = 0;
    for (long i = 0; i < n; ++i) {
        std::string bytes = gaussian_row(rng);
        if (i % 4 == 0) {
            for (int k = 0; k < 1 + static_cast<int>(rng() % 2); ++k)
                bytes[rng() % bytes.size()] = characters[rng() % characters.size()];
            ++changed;
        }
        bytes += rng() % 2 == 0 ? "\n 4.25 5\n" : "\r\n ------\n";
        const std::size_t buffer = rng() % 8 == 0 ? 16 : textrec::LineReader::file_buffer_size;
        const testsupport::RowOutcome want =
            testsupport::row_outcome(bytes, textrec::LineReader::file_buffer_size, testsupport::free_format_row);
        const testsupport::RowOutcome got = testsupport::row_outcome(bytes, buffer, scanout::next_atom_row);
        read += want.failure == 0 ? 1 : 0;
        if (got == want && want.failure == 0) {
            // The line of the row as read fast (from its printed coordinates,
            // where it has them) against the plain line of the values.
            std::string fast;
            std::string plain;
            textrec::LineWriter a = textrec::LineWriter::to_memory(&fast, 20, "fast");
            textrec::LineWriter b = textrec::LineWriter::to_memory(&plain, 20, "plain");
            generate::write_geometry_line(a, got.row);
            generate::write_geometry_line_plain(b, want.row);
            a.closefile();
            b.closefile();
            printed += got.row.has_printed ? 1 : 0;
            if (fast != plain) report_mismatch("line of a row", "\"" + bytes + "\"", fast, plain);
        }
        if (!(got == want)) {
            char shown[160];
            std::snprintf(shown, sizeof shown, "IELE %d x %.17g y %.17g z %.17g failure %d", got.row.IELE, got.row.x,
                          got.row.y, got.row.z, got.failure);
            char wanted[160];
            std::snprintf(wanted, sizeof wanted, "IELE %d x %.17g y %.17g z %.17g failure %d", want.row.IELE,
                          want.row.x, want.row.y, want.row.z, want.failure);
            report_mismatch("atom row", "\"" + bytes + "\"", shown, wanted);
        }
    }
    std::printf(
        "atom rows and their lines: %ld rows (%ld with bytes changed, %ld read, %ld of them at their columns), "
        "%ld mismatches\n",
        n, changed, read, printed, mismatches);
}

void check_lines(long n, std::mt19937_64& rng) {
    constexpr long batch = 10000;
    std::vector<scanout::AtomRow> rows(batch);
    std::string fast;
    std::string plain;
    for (long done = 0; done < n; done += batch) {
        for (scanout::AtomRow& row : rows)
            row = {static_cast<std::int32_t>(rng() % 125) - 2, next_value(rng), next_value(rng), next_value(rng)};
        fast.clear();
        plain.clear();
        {
            textrec::LineWriter a = textrec::LineWriter::to_memory(&fast, 20, "fast");
            textrec::LineWriter b = textrec::LineWriter::to_memory(&plain, 20, "plain");
            for (const scanout::AtomRow& row : rows) {
                generate::write_geometry_line(a, row);
                generate::write_geometry_line_plain(b, row);
            }
            a.closefile();
            b.closefile();
        }
        if (fast != plain)
            report_mismatch("geometry lines", "a batch of rows", fast.substr(0, 80), plain.substr(0, 80));
    }
    std::printf("geometry lines: %ld lines, %ld mismatches\n", n, mismatches);
}

}  // namespace

int main(int argc, char** argv) {
    const long millions = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10;
    if (millions <= 0) {
        std::fprintf(stderr, "usage: twin_check [MILLIONS]\n");
        return 2;
    }
    std::mt19937_64 rng(20261225);
    for (void (*check)(long, std::mt19937_64&) : {check_fields, check_rows, check_lines}) {
        mismatches = 0;
        check(millions * 1000000, rng);
    }
    return all_mismatches == 0 ? 0 : 1;
}
