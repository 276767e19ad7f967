/*
 * Exercises four file helpers through their public calls: mapping a whole file, turning paths into
 * URLs and back, cutting text into lines, and walking a folder tree. Mapping and walking work on
 * real files in a ScratchFolder, while the URL and line tests run on literals. The walker tests
 * share one fixture tree and drain the walker through a single helper, so their expected lists
 * hold paths relative to the tree's root. Calling Init on a used walker starts a new walk.
 */
#include "foundation/files/YxDirectoryWalker.h"
#include "foundation/files/YxMemoryMappedFile.h"
#include "foundation/files/YxTextLines.h"
#include "foundation/files/YxURL.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Drains the walker and cuts root off the front of what it returns, so expectations don't depend
// on where the scratch folder lies. root has to include its trailing separator, or the results
// would begin with one.
std::vector<std::string> Walk(YxDirectoryWalker &walker, const std::string &root) {
    std::vector<std::string> paths;
    while (const char *path = walker.Next()) {
        std::string p = path;
        EXPECT_EQ(p.compare(0, root.size(), root), 0) << p;
        paths.push_back(p.substr(root.size()));
    }
    EXPECT_EQ(walker.Next(), nullptr) << "the end stays the end";
    return paths;
}

} // namespace

TEST(YxMemoryMappedFileTest, MapsWholeFilesAndReportsWhyNot) {
    ScratchFolder folder;
    // The length 7 is passed because the literal holds a zero byte; without it the string would
    // end after "abc".
    std::string path = folder.Write("data.bin", std::string("abc\0def", 7));
    {
        YxMemoryMappedFile file(path.c_str());
        ASSERT_EQ(file.GetErrorType(), YXMAPPING_OK);
        ASSERT_EQ(file.GetFileSize(), 7u);
        EXPECT_EQ(memcmp(file.GetBase(), "abc\0def", 7), 0);
    }
    // An empty file exists and opens, yet has nothing to map, so it reports a different error from
    // a missing one. Both leave a null base and size 0.
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {folder / "missing.bin", YXMAPPING_CANNOTOPEN},
        {folder.Write("empty.bin", ""), YXMAPPING_CANNOTMAP},
    };
    for (const Case &c : cases) {
        YxMemoryMappedFile file(c.path.c_str());
        EXPECT_EQ(file.GetErrorType(), c.error) << c.path;
        EXPECT_EQ(file.GetBase(), nullptr) << c.path;
        EXPECT_EQ(file.GetFileSize(), 0u) << c.path;
    }
    YxMemoryMappedFile none(nullptr);
    EXPECT_EQ(none.GetErrorType(), YXMAPPING_CANNOTOPEN);
}

TEST(YxURLTest, PathsBecomeURLsOnlyWhenTheyNeedEscapes) {
    struct Case {
        const char *path;
        const char *url;
    } cases[] = {
        {"C:\\My Files\\a.txt", "file://C:/My%20Files/a.txt"},
        {"C:\\a.txt", "file://C:/a.txt"},
        {"C:/plain/a.txt", "C:/plain/a.txt"},
        {"http://host/a b+c", "http://host/a%20b%2bc"},
        {"FILE://C:\\x y", "FILE://C:\\x y"},
        {"a,b;c=d@e[f]g^h{i}", "file://a%2cb%3bc%3dd%40e%5bf%5dg%5eh%7bi%7d"},
        {"", ""},
    };
    for (const Case &c : cases) {
        // Starting from "stale" shows that the output is replaced even when the result is empty or
        // the path is null.
        XString url("stale");
        EXPECT_EQ(YxPathToURL(c.path, url), 0) << c.path;
        EXPECT_STREQ(url.CStr(), c.url) << c.path;
    }
    XString url("stale");
    EXPECT_EQ(YxPathToURL(nullptr, url), -1);
    EXPECT_STREQ(url.CStr(), "");
}

// Hex digits decode in either case. Incomplete or malformed escapes stay as text, and so does
// "%00", since a decoded zero byte would end the string early.
TEST(YxURLTest, EscapesDecodeBackIntoCharacters) {
    struct Case {
        const char *text;
        const char *path;
    } cases[] = {
        {"My%20Files", "My Files"},
        {"file://C:/a%2Cb%2cc", "file://C:/a,b,c"},
        {"100%", "100%"},
        {"%4", "%4"},
        {"%zz%41", "%zzA"},
        {"a%00b.txt", "a%00b.txt"},
        {"", ""},
    };
    for (const Case &c : cases) {
        XString text(c.text);
        YxURLToPath(text);
        EXPECT_STREQ(text.CStr(), c.path) << c.text;
        // The stored length must shrink with the text: "My%20Files" goes from 10 characters to 8.
        EXPECT_EQ(text.Length(), strlen(c.path)) << c.text;
    }
    // What one turns into a URL the other turns back, but for the separators.
    XString url;
    YxPathToURL("D:\\games\\save [1] {a}.dat", url);
    YxURLToPath(url);
    EXPECT_STREQ(url.CStr(), "file://D:/games/save [1] {a}.dat");
}

TEST(YxReadLineTest, SplitsAtLineFeedsAndCutsLongLines) {
    const char *text = "one\n\nthree is long\nlast";
    const char *cursor = text;
    // Six bytes hold five characters and the terminator, so "three is long" comes out as "three",
    // " is l" and "ong". The cursor stops where a piece was cut, and the next call goes on from
    // there.
    char buffer[6];
    std::vector<std::string> lines;
    while (YxReadLine(cursor, buffer, sizeof buffer))
        lines.push_back(buffer);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "three", " is l", "ong", "last"}));
    EXPECT_STREQ(buffer, "");

    cursor = "ends\n";
    EXPECT_TRUE(YxReadLine(cursor, buffer, sizeof buffer));
    EXPECT_FALSE(YxReadLine(cursor, buffer, sizeof buffer)) << "nothing after the last line feed";
    // A buffer of one byte has room for the terminator alone, so the call fails although text
    // remains.
    cursor = "x";
    EXPECT_FALSE(YxReadLine(cursor, buffer, 1));
    cursor = nullptr;
    EXPECT_FALSE(YxReadLine(cursor, buffer, sizeof buffer));
}

class YxDirectoryWalkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tree mixes letter case to show that patterns ignore it, and names a folder "z.dll"
        // to show that a folder matching the pattern isn't reported as a file.
        for (const char *file : {"a.dll", "B.DLL", "b.txt", "sub/c.dll", "sub/d.txt", "sub/deep/e.dll",
                                 "sub/deep/f.Dll", "other/g.txt", "z.dll/inside.dll"})
            m_Folder.Write(file, "x");
        m_Root = m_Folder.Path() + "\\";
    }

    ScratchFolder m_Folder;
    std::string m_Root;
};

TEST_F(YxDirectoryWalkerTest, FlatWalkReturnsMatchingFilesOnly) {
    YxDirectoryWalker walker(m_Folder.Path().c_str(), "*.dll", FALSE, FALSE);
    EXPECT_EQ(Walk(walker, m_Root), (std::vector<std::string>{"a.dll", "B.DLL"}));

    // One trailing separator is dropped; Init starts again.
    walker.Init((m_Folder.Path() + "/").c_str(), "*.txt", FALSE, FALSE);
    EXPECT_EQ(Walk(walker, m_Root), (std::vector<std::string>{"b.txt"}));
    // Null for the folder and the pattern keeps those of the previous Init, so this still searches
    // for *.txt. The last argument now asks for folders too.
    walker.Init(nullptr, nullptr, FALSE, TRUE);
    EXPECT_EQ(Walk(walker, m_Root), (std::vector<std::string>{"b.txt"})) << "no folder matches *.txt";
    // Without recursion a folder has to match the pattern to be listed: "z.dll" appears, "sub" and
    // "other" don't.
    walker.Init(nullptr, "*.dll", FALSE, TRUE);
    EXPECT_EQ(Walk(walker, m_Root), (std::vector<std::string>{"a.dll", "B.DLL", "z.dll"}));
}

TEST_F(YxDirectoryWalkerTest, RecursiveWalkGoesDepthFirst) {
    // A folder's own files come before its subfolders, so "sub\c.dll" precedes "sub\deep\e.dll".
    // "other" is entered but adds nothing, as it holds just a .txt file.
    YxDirectoryWalker walker(m_Folder.Path().c_str(), "*.dll", TRUE, FALSE);
    EXPECT_EQ(Walk(walker, m_Root),
              (std::vector<std::string>{"a.dll", "B.DLL", "sub\\c.dll", "sub\\deep\\e.dll",
                                        "sub\\deep\\f.Dll", "z.dll\\inside.dll"}));
}

TEST_F(YxDirectoryWalkerTest, FoldersComeOnceBeforeWhatTheyHold) {
    // With recursion, folders are listed whether or not they match the pattern, so "other" appears
    // here even though nothing inside it does.
    YxDirectoryWalker walker(m_Folder.Path().c_str(), "*.dll", TRUE, TRUE);
    EXPECT_EQ(
        Walk(walker, m_Root),
        (std::vector<std::string>{"a.dll", "B.DLL", "other", "sub", "sub\\c.dll", "sub\\deep",
                                  "sub\\deep\\e.dll", "sub\\deep\\f.Dll", "z.dll", "z.dll\\inside.dll"}));
}

TEST_F(YxDirectoryWalkerTest, MissingFolderGivesNothing) {
    YxDirectoryWalker walker((m_Folder / "missing").c_str(), "*.*", TRUE, TRUE);
    EXPECT_EQ(walker.Next(), nullptr);
    YxDirectoryWalker empty;
    EXPECT_EQ(empty.Next(), nullptr);
}
