/*
 * Checks how a path is split into drive, folder, name and extension, and how such parts are joined
 * again. Both directions work in fixed-size arrays, so each has a table of ordinary and null input
 * and a test with parts too long to fit. Splitting keeps the colon, the slashes and the dot with
 * their parts, while joining adds them where they are absent.
 */
#include "foundation/files/YxPathSplitter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(YxPathSplitter, SplitsIntoFourParts) {
    // The last dot starts the extension, so "file.tar.gz" gives ".gz", but a dot in a folder name
    // doesn't count. ".hidden" is therefore an extension with an empty name.
    struct Case {
        const char *path, *drive, *dir, *name, *extension;
    } cases[] = {
        {"C:\\dir\\sub\\file.tar.gz", "C:", "\\dir\\sub\\", "file.tar", ".gz"},
        {"/usr/lib/libx.so", "", "/usr/lib/", "libx", ".so"},
        {"d:name", "d:", "", "name", ""},
        {"name", "", "", "name", ""},
        {"dir.v2/readme", "", "dir.v2/", "readme", ""},
        {".hidden", "", "", "", ".hidden"},
        {"", "", "", "", ""},
        {nullptr, "", "", "", ""},
    };
    for (const Case &c : cases) {
        YxPathSplitter split(c.path);
        EXPECT_STREQ(split.GetDrive(), c.drive) << c.path;
        EXPECT_STREQ(split.GetDir(), c.dir) << c.path;
        EXPECT_STREQ(split.GetName(), c.name) << c.path;
        EXPECT_STREQ(split.GetExtension(), c.extension) << c.path;
    }
}

TEST(YxPathSplitter, CutsLongPartsToTheirArrays) {
    std::string dir(400, 'd');
    std::string path = "C:\\" + dir + "\\" + std::string(300, 'n') + "." + std::string(300, 'e');
    YxPathSplitter split(path.c_str());
    EXPECT_EQ(strlen(split.GetDir()), 255u);
    EXPECT_EQ(strlen(split.GetName()), 255u);
    EXPECT_EQ(strlen(split.GetExtension()), 255u);
    // The dot takes one of the 255 characters, since the cut falls at the end of the part.
    EXPECT_EQ(split.GetExtension()[0], '.');
}

TEST(YxPathMaker, JoinsTheParts) {
    // The added separator follows the folder's own style: "/tmp" is joined with '/', while "data",
    // which has none, gets a backslash.
    struct Case {
        const char *drive, *dir, *name, *extension, *path;
    } cases[] = {
        {"C", "\\dir", "file", "txt", "C:\\dir\\file.txt"},
        {"C:", "\\dir\\", "file", ".txt", "C:\\dir\\file.txt"},
        {"", "/tmp", "f", ".log", "/tmp/f.log"},
        {nullptr, "data", "f", nullptr, "data\\f"},
        {nullptr, nullptr, "f", nullptr, "f"},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(YxPathMaker(c.drive, c.dir, c.name, c.extension).GetFileName(), c.path);
}

TEST(YxPathMaker, CutsTheResultToItsArray) {
    std::string dir(200, 'd'), name(200, 'n');
    YxPathMaker path(nullptr, dir.c_str(), name.c_str(), "txt");
    // The full path would be 200 + 1 + 200 + 4 = 405 characters. The cut to 259 keeps the folder
    // and its separator, leaving 58 characters of the name and no extension.
    EXPECT_EQ(strlen(path.GetFileName()), 259u);
    EXPECT_EQ(std::string(path.GetFileName()).substr(0, 201), dir + "\\");
}
