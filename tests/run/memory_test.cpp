// Memory stays bounded whatever the size of the scan output: a line of
// 200 MB and a file of about 1 GB of tables leave the program's peak resident
// memory under 16 MB, and the files written are those of a small input with
// the same tables. The large inputs are written in the test's directory with
// streaming writes and removed with it.

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "job_fixture.hpp"
#include "support/program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using namespace jobfixture;
using testsupport::TempDir;

constexpr long peak_limit_kb = 16 * 1024;

std::uint64_t free_bytes(const fs::path& dir) {
    struct statvfs st {};
    if (::statvfs(dir.c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

// Writes a file piece by piece through `emit`.
void stream_file(const fs::path& path, const std::function<void(std::ofstream&)>& emit) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    emit(out);
    out.close();
    ASSERT_TRUE(out) << "cannot write " << path;
}

constexpr std::string_view rows[3] = {rows1, rows2, rows3};

// Output between two tables that the reader passes over: lines of an SCF
// cycle as Gaussian prints them, about `bytes` in all.
void emit_filler(std::ofstream& out, std::size_t bytes) {
    static const std::string block = [] {
        std::string b;
        for (int i = 0; i < 100; ++i)
            b += " Cycle  " + std::to_string(i + 1) +
                 "  Pass 1  IDiag  1:\n E= -75.5859520141     Delta-E=       -0.000000000001 Rises=F Damp=F\n";
        return b;
    }();
    for (std::size_t n = 0; n < bytes; n += block.size()) out << block;
}

struct JobRun {
    testsupport::RunResult result;
    int points = 0;
};

JobRun run_job(const TempDir& dir, int points) {
    testsupport::write_file(dir / template_name, template_text);
    JobRun run;
    run.points = points;
    testsupport::RunOptions options;
    options.timeout = std::chrono::minutes(8);
    run.result = testsupport::run_program(dir.path(), answers(scan_name, template_name, "3", "p"), options);
    return run;
}

// Both runs end normally and wrote the same files.
void expect_same_files(const TempDir& big, const TempDir& small, int points) {
    for (int k = 1; k <= points; ++k) {
        const std::string n = std::to_string(k);
        const std::string name = "water_sp" + std::string(n.size() < 4 ? 4 - n.size() : 0, '0') + n + ".gjf";
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(small / name));
        ASSERT_TRUE(testsupport::read_file(big / name) == testsupport::read_file(small / name));
    }
    EXPECT_FALSE(fs::exists(big / ("water_sp" + std::string(4 - std::to_string(points + 1).size(), '0') +
                                   std::to_string(points + 1) + ".gjf")));
}

class BoundedMemory : public testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "peak memory means nothing under AddressSanitizer";
#endif
    }
};

TEST_F(BoundedMemory, OneLineOf200MegabytesBeforeTheTables) {
    constexpr std::size_t long_line = std::size_t{200} << 20;
    const std::uint64_t need = long_line + (std::uint64_t{64} << 20);
    if (free_bytes(fs::temp_directory_path()) < need)
        GTEST_SKIP() << "needs " << (need >> 20) << " MB free in " << fs::temp_directory_path() << ", has "
                     << (free_bytes(fs::temp_directory_path()) >> 20) << " MB";
    TempDir big;
    TempDir small;
    auto tables = [](std::ofstream& out) {
        for (int k = 0; k < 3; ++k) out << zmatrix_table(rows[k]) << scan_interlude;
        out << scan_epilogue;
    };
    stream_file(big / scan_name, [&](std::ofstream& out) {
        out << scan_prologue;
        // Labels past column 200 of the long line do not count.
        const std::string chunk(1 << 20, 'x');
        out << std::string(300, ' ') << "Z-Matrix orientation: NAtoms= 7";
        for (std::size_t n = 0; n < long_line; n += chunk.size()) out << chunk;
        out << "\n";
        tables(out);
    });
    stream_file(small / scan_name, [&](std::ofstream& out) {
        out << scan_prologue;
        tables(out);
    });
    const JobRun b = run_job(big, 3);
    fs::remove(big / scan_name);
    const JobRun s = run_job(small, 3);
    std::printf("peak resident memory: %ld kB with the 200 MB line, %ld kB without\n", b.result.max_rss_kb,
                s.result.max_rss_kb);
    ASSERT_EQ(b.result.status, 0) << b.result.err;
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_LT(b.result.max_rss_kb, peak_limit_kb);
    expect_same_files(big, small, 3);
}

TEST_F(BoundedMemory, OneGigabyteOfTables) {
    constexpr int points = 1000;
    constexpr std::size_t filler = std::size_t{1} << 20;  // about 1 GB in all
    const std::uint64_t need = std::uint64_t{points} * filler + (std::uint64_t{64} << 20);
    if (free_bytes(fs::temp_directory_path()) < need)
        GTEST_SKIP() << "needs " << (need >> 20) << " MB free in " << fs::temp_directory_path() << ", has "
                     << (free_bytes(fs::temp_directory_path()) >> 20) << " MB";
    TempDir big;
    TempDir small;
    stream_file(big / scan_name, [&](std::ofstream& out) {
        out << scan_prologue;
        for (int k = 0; k < points; ++k) {
            out << zmatrix_table(rows[k % 3]) << scan_interlude;
            emit_filler(out, filler);
        }
        out << scan_epilogue;
    });
    const std::uint64_t big_size = fs::file_size(big / scan_name);
    stream_file(small / scan_name, [&](std::ofstream& out) {
        out << scan_prologue;
        for (int k = 0; k < points; ++k) out << zmatrix_table(rows[k % 3]) << scan_interlude;
        out << scan_epilogue;
    });
    const JobRun b = run_job(big, points);
    fs::remove(big / scan_name);
    const JobRun s = run_job(small, points);
    std::printf("peak resident memory: %ld kB on %llu MB of tables, %ld kB on the small input\n", b.result.max_rss_kb,
                static_cast<unsigned long long>(big_size >> 20), s.result.max_rss_kb);
    ASSERT_EQ(b.result.status, 0) << b.result.err;
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_GE(big_size, std::uint64_t{1000000000});
    EXPECT_LT(b.result.max_rss_kb, peak_limit_kb);
    expect_same_files(big, small, points);
}

}  // namespace
