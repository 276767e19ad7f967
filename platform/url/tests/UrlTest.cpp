/*
 * Fetches real files through url::DownloadToCacheFile and checks what lands in the download cache,
 * under which name, and what a failed fetch leaves. The fixture owns two scratch folders:
 * XDG_CACHE_HOME points at one, and the other holds the sources that file URLs name. Successful
 * fetches therefore need no network and stay out of the user's own cache.
 */
#include "platform/url/url.h"

#include "platform/testing/ScratchFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace {

// The error code makes a missing folder read as an empty one, so a cache that was not made counts
// as holding no files.
std::vector<std::string> FilesIn(const std::string &folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    return names;
}

class UrlTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_CACHE_HOME", m_Cache.Path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_CACHE_HOME"); }

    // A failed fetch is reported but does not stop the test; the path returned is then empty.
    std::string Fetch(const std::string &address) {
        std::string local, error;
        EXPECT_TRUE(url::DownloadToCacheFile(address.c_str(), local, &error)) << address << ": " << error;
        return local;
    }

    ScratchFolder m_Cache;
    ScratchFolder m_Files;
};

TEST_F(UrlTest, FileUrlsCopyTheFileIntoTheCache) {
    // The fixed seed gives the same bytes in each run. Zeros and line ends are among them, so a
    // copy made as text would differ.
    std::mt19937 random(7);
    std::string content(300000, '\0');
    for (char &c : content)
        c = char(random());
    m_Files.Write("Media/My File.bin", content);

    std::string local = Fetch("file://" + m_Files.Path() + "/Media/My%20File.bin");
    EXPECT_EQ(ScratchFolder::Read(local), content);
    EXPECT_EQ(std::filesystem::path(local).parent_path().string(), url::CacheFolder());
    EXPECT_EQ(url::CacheFolder(), m_Cache / "tundrel/url");
    // A single file shows that the temporary one was moved into place, not left beside the target.
    EXPECT_EQ(FilesIn(url::CacheFolder()).size(), 1u);
}

TEST_F(UrlTest, FileUrlsTakeTheEnginesPaths) {
    m_Files.Write("Media/Level One.txt", "level");
    // These spell one file with a drive letter, an upper-case scheme and host name, and
    // backslashes, with letter case that differs from the disk's in the first and last.
    std::string variants[] = {
        "file://C:" + m_Files.Path() + "/media/LEVEL%20ONE.TXT",
        "FILE://localhost" + m_Files.Path() + "/Media/Level One.txt",
        "file://" + m_Files.Path() + "\\MEDIA\\level one.txt",
    };
    for (const std::string &address : variants)
        EXPECT_EQ(ScratchFolder::Read(Fetch(address)), "level") << address;
}

TEST_F(UrlTest, TheSameUrlLandsInTheSameFileReplacedByEachFetch) {
    std::string source = m_Files.Write("a.txt", "first");
    std::string address = "file://" + source;
    std::string first = Fetch(address);
    m_Files.Write("a.txt", "second, longer");
    std::string second = Fetch(address);
    EXPECT_EQ(first, second);
    EXPECT_EQ(ScratchFolder::Read(second), "second, longer");
    // Both sources are called a.txt; the hash of the whole URL keeps their cache files apart.
    EXPECT_NE(Fetch("file://" + m_Files.Write("b/a.txt", "other")), first) << "another URL, another file";
}

TEST_F(UrlTest, NamesFromTheUrlCannotLeaveTheCache) {
    m_Files.Write("..evil name;rm -rf ~", "x");
    std::string local = Fetch("file://" + m_Files.Path() + "/..evil%20name;rm%20-rf%20~");
    EXPECT_EQ(std::filesystem::path(local).parent_path().string(), url::CacheFolder());
    std::string name = std::filesystem::path(local).filename().string();
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_."),
              std::string::npos)
        << name;
    // The hash comes first in the name, so the leading dots of the URL's name cannot make a hidden
    // file.
    EXPECT_NE(name[0], '.');
}

TEST_F(UrlTest, FailuresLeaveNothingBehind) {
    struct Case {
        std::string address;
    } cases[] = {
        {"file://" + m_Files.Path() + "/absent.txt"},
        {"file://" + m_Files.Path()},
        // Nothing listens on port 1 of this machine: the transfer itself fails.
        {"http://127.0.0.1:1/a.txt"},
        {"gopher://example.invalid/x"},
        {"dict://example.invalid/x"},
        {"javascript:alert(1)"},
        {"no scheme at all"},
    };
    // The first two cases fail the regular-file check, the http one fails in the transfer, and the
    // others fail on their scheme; the last two have no "://" at all.
    for (const Case &c : cases) {
        std::string local = "unchanged", error;
        EXPECT_FALSE(url::DownloadToCacheFile(c.address.c_str(), local, &error)) << c.address;
        EXPECT_EQ(local, "unchanged");
        EXPECT_FALSE(error.empty()) << c.address;
    }
    std::string local;
    EXPECT_FALSE(url::DownloadToCacheFile(nullptr, local));
    EXPECT_FALSE(url::DownloadToCacheFile("", local));
    // The http case got as far as opening a temporary file, so an empty folder shows that it was
    // removed.
    EXPECT_TRUE(FilesIn(m_Cache / "tundrel/url").empty());
}

TEST_F(UrlTest, NoCacheFolderIsAnError) {
    // The fixture does not look after HOME, so the test restores it itself. The checks are EXPECTs
    // because an ASSERT would return before that.
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    unsetenv("XDG_CACHE_HOME");
    unsetenv("HOME");
    std::string local, error;
    EXPECT_EQ(url::CacheFolder(), "");
    EXPECT_FALSE(url::DownloadToCacheFile(("file://" + m_Files.Write("a", "a")).c_str(), local, &error));
    EXPECT_FALSE(error.empty());
    setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
