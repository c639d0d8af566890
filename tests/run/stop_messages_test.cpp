// The words of a stop for every fate of the file it left unfinished, the
// ones a whole run reaches only with a refusing system among them.

#include "run/stop_messages.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using Fate = textrec::UnfinishedFile::Fate;

TEST(StopMessages, SayWhatBecameOfTheUnfinishedFile) {
    // In the cases below, the third value of UnfinishedFile is the reason the removal failed and
    // the fourth the reason the cut back failed. An empty fourth value with Fate::not_removed
    // means that the file was cut back and ends after a whole line.
    struct Case {
        const char* what;
        std::optional<textrec::UnfinishedFile> file;
        std::string fate;  // the words after "; "
    };
    const Case cases[] = {
        {"no file", std::nullopt, "no file was being written"},
        {"removed", textrec::UnfinishedFile{"/w/a.gjf", Fate::removed, {}, {}},
         "the incomplete file /w/a.gjf was removed"},
        {"a FIFO", textrec::UnfinishedFile{"/w/a.gjf", Fate::not_regular, {}, {}},
         "the incomplete file /w/a.gjf was not removed: not a regular file"},
        {"not removed, cut back", textrec::UnfinishedFile{"/w/a.gjf", Fate::not_removed, "Permission denied", {}},
         "the incomplete file /w/a.gjf could not be removed: Permission denied; it ends after its last whole line"},
        {"not removed, not cut back",
         textrec::UnfinishedFile{"/w/a.gjf", Fate::not_removed, "Permission denied", "Operation not permitted"},
         "the incomplete file /w/a.gjf could not be removed: Permission denied; it ends mid-line, as it could not be "
         "cut back to its last whole line: Operation not permitted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The interruption message speaks of the file even when there was none.
        EXPECT_EQ(run::interruption_message({2, c.file}), "parvolite: interrupted by signal 2; " + c.fate);
        // Out of memory drops the "; " and the words after it when there is no file. The
        // parentheses are needed because + binds tighter than the conditional operator.
        EXPECT_EQ(run::out_of_memory_message(c.file), "parvolite: out of memory" + (c.file ? "; " + c.fate : ""));
    }
}

}  // namespace
