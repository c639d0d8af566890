// The one-pass search for either of two bytes, against a plain loop: every
// length and start around the 128-byte steps, with the bytes anywhere.

#include "textrec/byte_search.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

const char* first_of_either(const char* p, const char* end, char a, char b) {
    while (p < end && *p != a && *p != b) ++p;
    return p;
}

TEST(FindEither, FindsTheFirstOfTheTwoBytesWhereverTheyStand) {
    std::mt19937 rng(26);
    std::string text(1200, ' ');
    for (char& c : text) c = static_cast<char>('a' + rng() % 20);
    for (std::size_t start = 0; start < 70; start += 3) {
        for (std::size_t length = 0; length + start <= text.size(); length += 1 + length / 7) {
            std::string s = text;
            // None, one or both bytes, at random places in the stretch.
            const unsigned kind = rng() % 4;
            if (length > 0 && (kind & 1)) s[start + rng() % length] = 'Z';
            if (length > 0 && (kind & 2)) s[start + rng() % length] = '\x1a';
            if (length > 0 && kind == 3 && rng() % 2) s[start + length - 1] = 'Z';
            const char* p = s.data() + start;
            const char* end = p + length;
            ASSERT_EQ(textrec::find_either(p, end, 'Z', '\x1a') - s.data(),
                      first_of_either(p, end, 'Z', '\x1a') - s.data())
                << "start " << start << ", length " << length;
        }
    }
}

}  // namespace
