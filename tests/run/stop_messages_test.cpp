// The words of a stop for every fate of the file it left unfinished, the
// ones a whole run reaches only with a refusing system among them.

#include "run/stop_messages.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using Fate = textrec::UnfinishedFile::Fate;

// The fates are built by hand and passed straight to the two message functions, so no file or
// signal is involved.
TEST(StopMessages, SayWhatBecameOfTheUnfinishedFile) {
    struct Case {
        const char* what;
        std::optional<textrec::UnfinishedFile> file;
        // Without the "; ", because the out-of-memory message leaves out both when there is no
        // file.
        std::string fate;  // the words after "; "
    };
    // After the name and the fate come the reason it was not removed, the reason it was not cut
    // back, the link's target and the number of names. An empty fourth value gives "ends after its
    // last whole line", a filled one "ends mid-line". Control characters in a target must come out
    // as text: the byte 0x1B as the four characters \x1B.
    const Case cases[] = {
        {"no file", std::nullopt, "no file was being written"},
        {"removed", textrec::UnfinishedFile{"/w/a.gjf", Fate::removed, {}, {}, {}, 1},
         "the incomplete file /w/a.gjf was removed"},
        {"a FIFO", textrec::UnfinishedFile{"/w/a.gjf", Fate::not_regular, {}, {}, {}, 1},
         "the incomplete file /w/a.gjf was not removed: not a regular file"},
        {"not removed, cut back",
         textrec::UnfinishedFile{"/w/a.gjf", Fate::not_removed, "Permission denied", {}, {}, 1},
         "the incomplete file /w/a.gjf could not be removed: Permission denied; it ends after its last whole line"},
        {"not removed, not cut back",
         textrec::UnfinishedFile{"/w/a.gjf", Fate::not_removed, "Permission denied", "Operation not permitted", {}, 1},
         "the incomplete file /w/a.gjf could not be removed: Permission denied; it ends mid-line, as it could not be "
         "cut back to its last whole line: Operation not permitted"},
        {"a symbolic link, its target escaped",
         textrec::UnfinishedFile{"/w/a.gjf", Fate::symbolic_link, {}, {}, "/keep/\x1b]0;t\x07.gjf", 1},
         "the incomplete file /w/a.gjf was not removed: it is a symbolic link to /keep/\\x1B]0;t\\x07.gjf; it "
         "ends after its last whole line"},
        {"a symbolic link whose target cannot be had",
         textrec::UnfinishedFile{"/w/a.gjf", Fate::symbolic_link, {}, {}, {}, 1},
         "the incomplete file /w/a.gjf was not removed: it is a symbolic link; it ends after its last whole line"},
        {"three names, not cut back",
         textrec::UnfinishedFile{"/w/a.gjf", Fate::more_names, {}, "Operation not permitted", {}, 3},
         "the incomplete file /w/a.gjf was not removed: it has 3 names; it ends mid-line, as it could not be cut "
         "back to its last whole line: Operation not permitted"},
        {"a name that leads elsewhere now", textrec::UnfinishedFile{"/w/a.gjf", Fate::name_moved, {}, {}, {}, 1},
         "the incomplete file /w/a.gjf was not removed: its name no longer leads to it; it ends after its last "
         "whole line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An interruption names the fate even when no file was being written.
        EXPECT_EQ(run::interruption_message({2, c.file}), "parvolite: interrupted by signal 2; " + c.fate);
        // With no file the message stops at "out of memory"; otherwise it ends in the same words
        // as the interruption.
        EXPECT_EQ(run::out_of_memory_message(c.file), "parvolite: out of memory" + (c.file ? "; " + c.fate : ""));
    }
}

}  // namespace
