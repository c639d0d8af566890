// The fatal diagnostic line for every number.

#include "textrec/failure.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the line in two ways, from the function that builds it and from the exception that
// carries it, so the two cannot drift apart.
TEST(Diagnostic, LineForEveryNumber) {
    struct Case {
        int number;
        int unit;
        const char* file;
        const char* line;
    };
    // The number selects the wording, and the unit and file are appended as given. An empty file
    // name still leaves "file " with its trailing blank, and unit 0 or a negative unit is printed
    // like any other.
    const Case cases[] = {
        {24, -4, "stdin", "parvolite: severe (24): end-of-file during read, unit -4, file stdin"},
        {29, 10, "/w/scan.out", "parvolite: severe (29): file not found, unit 10, file /w/scan.out"},
        {9, 11, "/w/sp.gjf", "parvolite: severe (9): permission to access file denied, unit 11, file /w/sp.gjf"},
        {30, 12, "/w/dir", "parvolite: severe (30): open failure, unit 12, file /w/dir"},
        {43, 10, "", "parvolite: severe (43): file name specification error, unit 10, file "},
        {39, 10, "/w/scan.out", "parvolite: severe (39): error during read, unit 10, file /w/scan.out"},
        {38, -1, "stdout", "parvolite: severe (38): error during write, unit -1, file stdout"},
        {47, 13, "/w/sp0001.gjf", "parvolite: severe (47): write to READONLY file, unit 13, file /w/sp0001.gjf"},
        {59, -4, "/dev/pts/3", "parvolite: severe (59): list-directed I/O syntax error, unit -4, file /dev/pts/3"},
        {64, 10, "/w/scan.out", "parvolite: severe (64): input conversion error, unit 10, file /w/scan.out"},
        {66, 0, "Internal Formatted Write",
         "parvolite: severe (66): output statement overflows record, unit 0, file Internal Formatted Write"},
        // The file part is put in as it is, marks and all.
        {29, 1, "/w/a %d %s b", "parvolite: severe (29): file not found, unit 1, file /w/a %d %s b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(textrec::diagnostic_line(c.number, c.unit, c.file), c.line);
        const textrec::IoFailure failure(c.number, c.unit, c.file);
        // Compared as C text, since what() returns a pointer and comparing pointers would say
        // nothing about the characters.
        EXPECT_STREQ(failure.what(), c.line);
        // The parts stay available separately, so a caller can act on the number without taking
        // the message apart.
        EXPECT_EQ(failure.number(), c.number);
        EXPECT_EQ(failure.unit(), c.unit);
        EXPECT_EQ(failure.file(), c.file);
    }
}

}  // namespace
