// freeread over arbitrary bytes into the target lists the program uses and a
// few more. Byte 0 chooses the list, the rest is the file. The file is read
// with that list again and again: each read takes at least one line, so it
// must end with a diagnostic of free-format reading within one read more
// than the file has lines, and never with another failure.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.hpp"
#include "naive_lines.hpp"
#include "textrec/failure.hpp"
#include "textrec/fixed_text.hpp"
#include "textrec/freeread.hpp"
#include "textrec/line_file.hpp"

namespace {

struct Targets {
    textrec::FixedText<2> t2;
    textrec::FixedText<79> t79;
    textrec::FixedText<79> t79b;
    textrec::FixedText<200> t200;
    std::int32_t i1 = 0, i2 = 0, i3 = 0;
    double r1 = 0, r2 = 0, r3 = 0;
};

void read_once(textrec::LineFile& file, Targets& t, unsigned list) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned list = data[0] % 6;
    const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t lines = fuzzsupport::split_lines(content).size();

    textrec::LineFile file = textrec::LineFile::from_memory(content, 10, "memory");
    Targets t;
    std::size_t reads = 0;
    try {
        for (;;) {
            FUZZ_CHECK(reads <= lines);
            read_once(file, t, list);
            ++reads;
        }
    } catch (const textrec::IoFailure& failure) {
        const int n = failure.number();
        FUZZ_CHECK(n == textrec::diag::end_of_file || n == textrec::diag::syntax_error ||
                   n == textrec::diag::conversion_error);
        FUZZ_CHECK(failure.unit() == 10 && failure.file() == "memory");
    }
    return 0;
}
