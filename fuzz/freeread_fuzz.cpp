// freeread over arbitrary bytes into the target lists the program uses and a
// few more. Byte 0 chooses the list, the rest is the file. The file is read
// with that list again and again: each read takes at least one line, so it
// must end with a diagnostic of free-format reading within one read more
// than the file has lines, and never with another failure. A second reader
// with a buffer so small that values lie across the parts of cut lines reads
// the same bytes in step and must fill the targets and end just the same.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.hpp"
#include "support/line_model.hpp"
#include "textrec/failure.hpp"
#include "textrec/fixed_text.hpp"
#include "textrec/freeread.hpp"
#include "textrec/line_reader.hpp"

namespace {

struct Targets {
    textrec::FixedText<2> t2;
    textrec::FixedText<79> t79;
    textrec::FixedText<79> t79b;
    textrec::FixedText<200> t200;
    std::int32_t i1 = 0, i2 = 0, i3 = 0;
    double r1 = 0, r2 = 0, r3 = 0;

    // Equal values, the sign of a zero and the bits of a NaN included.
    bool same_as(const Targets& o) const {
        return t2 == o.t2 && t79 == o.t79 && t79b == o.t79b && t200 == o.t200 && i1 == o.i1 && i2 == o.i2 &&
               i3 == o.i3 && std::bit_cast<std::uint64_t>(r1) == std::bit_cast<std::uint64_t>(o.r1) &&
               std::bit_cast<std::uint64_t>(r2) == std::bit_cast<std::uint64_t>(o.r2) &&
               std::bit_cast<std::uint64_t>(r3) == std::bit_cast<std::uint64_t>(o.r3);
    }
};

void read_once(textrec::LineReader& file, Targets& t, unsigned list) {
    using textrec::into;
    switch (list) {
        case 0: textrec::freeread(file, {into(t.t79), into(t.i1)}); break;  // the atom count line
        case 1:                                                             // an atom row
            textrec::freeread(file, {into(t.i1), into(t.i2), into(t.i3), into(t.r1), into(t.r2), into(t.r3)});
            break;
        case 2: textrec::freeread(file, {into(t.i1)}); break;  // the mode
        case 3: textrec::freeread(file, {}); break;            // a skipped line
        case 4: textrec::freeread(file, {into(t.t2), into(t.t200), into(t.r1)}); break;
        default: textrec::freeread(file, {into(t.t79), into(t.t79b), into(t.i1), into(t.r1)}); break;
    }
}

// The diagnostic that ends the read, or 0.
int try_read(textrec::LineReader& file, Targets& t, unsigned list) {
    try {
        read_once(file, t, list);
    } catch (const textrec::IoFailure& failure) {
        FUZZ_CHECK(failure.unit() == 10 && failure.file() == "memory");
        return failure.number();
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned list = data[0] % 6;
    const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t lines = testsupport::split_lines(content).size();

    textrec::LineReader file = textrec::LineReader::from_memory(content, 10, "memory");
    textrec::LineReader small = textrec::LineReader::from_memory(content, 10, "memory", 2 + data[0] / 6 % 12);
    Targets t, s;
    for (std::size_t reads = 0;; ++reads) {
        FUZZ_CHECK(reads <= lines);
        const int n = try_read(file, t, list);
        FUZZ_CHECK(try_read(small, s, list) == n);
        FUZZ_CHECK(t.same_as(s));
        if (n == 0) continue;
        FUZZ_CHECK(n == textrec::diag::end_of_file || n == textrec::diag::syntax_error ||
                   n == textrec::diag::conversion_error);
        break;
    }
    return 0;
}
