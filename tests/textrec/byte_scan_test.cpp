// The one-pass search for the first of a few bytes against its byte-by-byte
// form: every set size, the byte found at every place of the vector steps
// and the tail after them, and bytes that differ from a wanted one by a bit.

#include "textrec/byte_scan.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using textrec::ByteSet;
using textrec::ScanWidth;

// Each width the processor has; the others would be the plain form again.
const ScanWidth widths[] = {ScanWidth::sse2, ScanWidth::avx2, ScanWidth::avx512};

ByteSet set_of(const std::string& bytes) {
    ByteSet set;
    for (const char b : bytes) EXPECT_TRUE(set.add(b));
    return set;
}

TEST(ByteScan, FindsWhatTheByteByByteSearchFindsAtEveryPlace) {
    for (const ScanWidth width : widths)
        if (!textrec::has_scan_width(width))
            std::printf("this processor lacks width %d: it is checked as the plain form\n", static_cast<int>(width));
    // 'Z' and 0x1A differ only in the bit 0x40, 'Z' and 'z' in 0x20; NUL and
    // bytes of 0x80 and above are compared as any other.
    const std::string sets[] = {"Z", std::string("Z\x1A", 2), std::string("Z\x1Az", 3), std::string("O\x1AZp", 4),
                                std::string("Z\x1A\0\x80\xFFz", 6)};
    const std::string others = std::string("Y[\x1B\x5A\x3A:z", 7) + std::string(1, '\0') + "\x81\xFE";
    for (const std::string& wanted : sets) {
        const ByteSet set = set_of(wanted);
        for (const std::size_t length : {0, 1, 15, 16, 31, 32, 63, 64, 65, 127, 128, 129, 200}) {
            for (std::size_t at = 0; at <= length; ++at) {
                for (const char w : wanted) {
                    // Filler of near misses, the wanted byte at `at` (none at
                    // `length`), and a further one after it.
                    std::string bytes(length + 1, ' ');
                    for (std::size_t i = 0; i < bytes.size(); ++i) {
                        const char o = others[i % others.size()];
                        bytes[i] = wanted.find(o) == std::string::npos ? o : ' ';
                    }
                    if (at < length) bytes[at] = w;
                    bytes[length] = w;  // past the end: never found
                    if (at + 3 < length) bytes[at + 3] = wanted[0];
                    SCOPED_TRACE(testing::PrintToString(wanted) + ", length " + std::to_string(length) + ", at " +
                                 std::to_string(at));
                    const char* const begin = bytes.data();
                    const char* const end = begin + length;
                    const char* const want = textrec::find_any_byte_at(ScanWidth::plain, begin, end, set);
                    ASSERT_EQ(want - begin, static_cast<std::ptrdiff_t>(at));
                    ASSERT_EQ(textrec::find_any_byte(begin, end, set) - begin, want - begin);
                    for (const ScanWidth width : widths) {
                        SCOPED_TRACE("width " + std::to_string(static_cast<int>(width)));
                        ASSERT_EQ(textrec::find_any_byte_at(width, begin, end, set) - begin, want - begin);
                        // From an odd start as well, the loads then unaligned.
                        if (length > 0 && at > 0) {
                            ASSERT_EQ(textrec::find_any_byte_at(width, begin + 1, end, set) - begin, want - begin);
                        }
                    }
                }
            }
        }
    }
}

TEST(ByteScan, SetHoldsEachByteOnceAndAtMostSix) {
    ByteSet set;
    for (const char b : std::string("aabbcdef")) EXPECT_TRUE(set.add(b));
    EXPECT_EQ(set.size(), 6U);
    EXPECT_FALSE(set.add('g'));
    EXPECT_TRUE(set.add('a'));
    const std::string empty = "abc";
    EXPECT_EQ(textrec::find_any_byte(empty.data(), empty.data() + 3, ByteSet{}), empty.data() + 3);
    for (const ScanWidth width : widths)
        EXPECT_EQ(textrec::find_any_byte_at(width, empty.data(), empty.data() + 3, ByteSet{}), empty.data() + 3);
}

}  // namespace
