// A scan output rewritten while it is read: before each read the last 64
// bytes read are read again where they stand. Read in short steps, as a file
// that grows is, those bytes come from several reads; a rewrite of any of
// them is a failure at the next read, one before them cannot be seen, and
// an append is read on.

#include "textrec/byte_source.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/program_runner.hpp"

namespace {

using testsupport::TempDir;

// Overwrites one byte of `path` where it stands, leaving the rest.
void rewrite_byte(const std::filesystem::path& path, std::size_t at) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(at));
    file.put('#');
}

TEST(FileSource, ReReadsTheLast64BytesOfSeveralShortReadsBeforeEachRead) {
    constexpr std::size_t step = 10;
    constexpr std::size_t steps = 7;  // 70 bytes read: the window is bytes 6 to 69
    static_assert(step * steps > textrec::FileSource::recheck_size);
    struct Case {
        const char* what;
        int changed_at;  // the byte rewritten, or -1: 100 bytes appended instead
        bool fails;
    };
    const Case cases[] = {
        {"the last byte read", 69, true},
        {"a byte of the second read, the window's oldest part", 10, true},
        {"the window's first byte, of the first read", 6, true},
        {"a byte just before the window: not seen", 5, false},
        {"an append", -1, false},
    };
    std::string bytes;
    for (int i = 0; i < 200; ++i) bytes += static_cast<char>('a' + i % 26);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::filesystem::path path = dir / "scan.out";
        testsupport::write_file(path, bytes);
        const platform::Opened opened = platform::open_for_reading(path.string());
        ASSERT_EQ(opened.fault, platform::Fault::none);
        textrec::FileSource source(opened.handle);
        char buffer[256];
        for (std::size_t k = 0; k < steps; ++k) ASSERT_EQ(source.read(buffer, step), static_cast<std::int64_t>(step));
        if (c.changed_at >= 0) {
            rewrite_byte(path, static_cast<std::size_t>(c.changed_at));
        } else {
            std::ofstream(path, std::ios::binary | std::ios::app) << std::string(100, 'z');
        }
        const std::int64_t got = source.read(buffer, step);
        if (c.fails) {
            EXPECT_EQ(got, -1);
        } else {
            ASSERT_EQ(got, static_cast<std::int64_t>(step));
            EXPECT_EQ(std::string(buffer, step), bytes.substr(steps * step, step));
        }
    }
}

}  // namespace
