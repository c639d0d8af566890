// Point file names: the template path less its last four characters, the
// number and ".gjf"; the facts the notes on odd template names report.

#include <gtest/gtest.h>

#include <string>

#include "generate/point_writer.hpp"
#include "textrec/fixed_text.hpp"

namespace {

TEST(PointFileName, ReplacesTheLastFourCharactersOfTheTemplatePath) {
    struct Case {
        std::string path;
        std::int32_t point;
        std::string name;
        bool extension;
    };
    const Case cases[] = {
        {"sp.gjf", 1, "sp0001.gjf", true},
        {"/data/scan/sp.com", 12, "/data/scan/sp0012.gjf", true},
        {"sp.gjf", 10000, "sp10000.gjf", true},
        {"mytemplate", 1, "mytemp0001.gjf", false},
        {"sub/ab", 1, "su0001.gjf", false},
        {"ab", 3, "0003.gjf", false},
        {".gjf", 1, "0001.gjf", true},
        {"a.b/c", 1, "a0001.gjf", false},
        {"x.a.b", 1, "x0001.gjf", false},
        {"dir.x\\y", 1, "dir0001.gjf", false},
        {"sp.gjf   ", 1, "sp0001.gjf", true},
        {"  sp.gjf", 1, "  sp0001.gjf", true},
        {"", 1, "0001.gjf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        generate::PathField field;
        field.assign(c.path);
        EXPECT_EQ(generate::point_file_name(field.view(), c.point), c.name);
        EXPECT_EQ(generate::ends_in_extension(field.view()), c.extension);
    }
}

TEST(PointFileName, FitsItsFieldUpToTheLongestTemplatePath) {
    for (const std::int32_t point : {1, 9999, 10000, 123456}) {
        SCOPED_TRACE(point);
        const int longest = generate::longest_template_path(point);
        for (const int length : {longest, longest + 1}) {
            // Appended, not concatenated: GCC 12 warns falsely on the operator+ form.
            std::string path(static_cast<std::size_t>(length - 4), 'a');
            path.append(".gjf");
            generate::PathField field;
            field.assign(path);
            EXPECT_EQ(generate::point_file_name(field.view(), point).size() <= 200, length == longest);
        }
    }
    EXPECT_EQ(generate::longest_template_path(1), 196);
    EXPECT_EQ(generate::longest_template_path(10000), 195);
}

}  // namespace
