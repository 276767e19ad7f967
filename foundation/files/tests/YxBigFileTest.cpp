/*
 * Tests the archive class YxBigFile on real files in a scratch folder. The cases build an archive,
 * either as raw bytes from YxArchiveBytes or by adding entries and saving, and then check it
 * through sub-file windows, dumped names or the bytes of the whole file. The fixture supplies the
 * folder and a log recorder, so that messages can be compared as text. Order matters for entries
 * added from memory: they get a window only after a save has put them into an archive file.
 */
#include "foundation/files/YxBigFile.h"
#include "foundation/testing/YxArchiveTestSupport.h"
#include "foundation/testing/YxLogRecorder.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

typedef YxArchiveEntries Entries;

// Fills the string from a formula on index and seed, so that entries differ and a shifted read
// shows. The i / 251 term keeps the bytes from repeating every 256: with seed 1, byte 0 is 7 and
// byte 256 is 3328 + 7 + 1 = 3336, masked to 8.
std::string Pattern(int size, int seed) {
    std::string bytes(size, 0);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + seed * 7 + i / 251) & 0xFF);
    return bytes;
}

// The bytes of an entry read through its window; "<none>" when absent.
std::string ReadEntry(YxBigFile &archive, const char *name) {
    YxSubFile window;
    if (!archive.GetEntry(name, &window))
        return "<none>";
    std::string bytes(window.Size(), 0);
    // An entry of size 0 passes this test too, since reading nothing returns 0, and so comes back
    // as an empty string rather than "<short>".
    if (window.Read(bytes.data(), window.Size()) != window.Size())
        return "<short>";
    // One more byte is asked for after the full read; a result of 0 shows that the window ends
    // with its entry even when another entry's data follows in the archive.
    char extra;
    EXPECT_EQ(window.Read(&extra, 1), 0) << "nothing past the entry";
    return bytes;
}

// Records the percentages in the order they arrive, so a test can compare the whole sequence.
class Progress final : public YxBigFileProgress {
public:
    void SetProgress(int iPercent) override { calls.push_back(iPercent); }
    std::vector<int> calls;
};

class YxBigFileTest : public ::testing::Test {
protected:
    std::string Archive(const Entries &entries, const char *name = "archive.yxb") {
        return m_Folder.Write(name, YxArchiveBytes(entries));
    }
    // Gets the save order from a plain dump, which has one name to a line. Only text closed by a
    // line feed is taken as a name, so an unfinished last line would not be listed.
    std::vector<std::string> SavedOrder(YxBigFile &archive) {
        std::string path = m_Folder / "dump.txt";
        EXPECT_TRUE(archive.Dump(path.c_str(), FALSE));
        std::vector<std::string> names;
        std::string text = ScratchFolder::Read(path);
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            names.push_back(text.substr(start, end - start));
        return names;
    }

    ScratchFolder m_Folder;
    // Recorded texts begin with a number ahead of the message, as in "8 Entry nothing not found".
    YxLogRecorder m_Log;
};

} // namespace

TEST_F(YxBigFileTest, TheFileLayoutIsHeaderTableThenData) {
    YxBigFile archive;
    ASSERT_TRUE(archive.AddMemory("A.TXT", "xyz", 3));
    ASSERT_TRUE(archive.AddMemory("b", "", 0));
    std::string path = m_Folder / "out.yxb";
    ASSERT_TRUE(archive.Save(path.c_str()));
    // A table row is the name, a NUL and a four-byte size. The rows take 5 + 1 + 4 = 10 and 1 + 1
    // + 4 = 6 bytes, which gives the 16 in the header. The empty entry adds no data, so the file
    // has 8 + 10 + 6 + 3 = 27 bytes. The name added as "A.TXT" is stored in lower case.
    std::string expected = std::string("YXBG") + YxLittleEndianWord(16) + "a.txt" + '\0' +
                           YxLittleEndianWord(3) + "b" + '\0' + YxLittleEndianWord(0) + "xyz";
    EXPECT_EQ(expected.size(), 8u + 10 + 6 + 3);
    EXPECT_EQ(ScratchFolder::Read(path), expected);

    std::string details = m_Folder / "details.txt";
    ASSERT_TRUE(archive.Dump(details.c_str(), TRUE));
    EXPECT_EQ(ScratchFolder::Read(details), "Offset          0 : a.txt (3)\nOffset          0 : b (0)\n");
}

TEST_F(YxBigFileTest, EntriesFromDiskAndMemoryReadBackByteForByte) {
    // 100000 and 40000 lie above the 32768 of YxStream::COPYBLOCKSIZE and 17 below it, so contents
    // larger and smaller than one copy block are both covered.
    std::string big = Pattern(100000, 1), small = Pattern(17, 2), referenced = Pattern(40000, 3);
    std::string bigPath = m_Folder.Write("src/Big.bin", big);
    std::string smallPath = m_Folder.Write("src/small.dat", small);
    std::string refPath = m_Folder.Write("src/ref.bin", referenced);

    YxBigFile archive;
    ASSERT_TRUE(archive.AddFile("Big.bin", bigPath.c_str(), FALSE, FALSE));
    ASSERT_TRUE(archive.AddFile("small.dat", smallPath.c_str(), FALSE, FALSE));
    // The third argument adds the file by reference: it must still be there, with its size
    // unchanged, when the archive is saved.
    ASSERT_TRUE(archive.AddFile("ref.bin", refPath.c_str(), TRUE, FALSE));
    // "in memory" has nine characters, so the size leaves out the literal's NUL.
    ASSERT_TRUE(archive.AddMemory("mem.txt", "in memory", 9));
    EXPECT_FALSE(archive.AddMemory("MEM.TXT", "other", 5)) << "the name exists";
    EXPECT_FALSE(archive.AddFile("small.dat", bigPath.c_str(), FALSE, FALSE));
    EXPECT_EQ(archive.GetEntryCount(), 4);
    EXPECT_TRUE(archive.GetEntry("mem.txt"));
    YxSubFile window;
    EXPECT_FALSE(archive.GetEntry("mem.txt", &window)) << "its bytes are not in an archive file yet";

    std::string path = m_Folder / "built.yxb";
    Progress progress;
    ASSERT_TRUE(archive.Save(path.c_str(), &progress));
    // Progress counts entries, not bytes: the four entries step by 25 although their sizes run
    // from 9 to 100000.
    EXPECT_EQ(progress.calls, (std::vector<int>{25, 50, 75, 100}));

    YxBigFile back;
    ASSERT_TRUE(back.Open(path.c_str(), TRUE));
    EXPECT_EQ(back.GetEntryCount(), 4);
    EXPECT_EQ(ReadEntry(back, "big.bin"), big);
    EXPECT_EQ(ReadEntry(back, "small.dat"), small);
    EXPECT_EQ(ReadEntry(back, "ref.bin"), referenced);
    EXPECT_EQ(ReadEntry(back, "mem.txt"), "in memory");
    EXPECT_EQ(ReadEntry(back, "C:\\Data\\MEM.TXT"), "in memory") << "folders and case do not matter";
    EXPECT_EQ(ReadEntry(back, "missing"), "<none>");
    EXPECT_EQ(SavedOrder(back), (std::vector<std::string>{"big.bin", "small.dat", "ref.bin", "mem.txt"}));

    // The prefix goes in front of the name asked for, so "dat" finds "small.dat" even though the
    // prefix was given in upper case.
    back.SetPrefix("SMALL.");
    EXPECT_EQ(ReadEntry(back, "dat"), small);
    // The refused duplicates and the missing entry are told by return values alone and leave no
    // message.
    EXPECT_TRUE(m_Log.Texts().empty());
}

TEST_F(YxBigFileTest, RemovingReorderingAndSavingInPlaceKeepEveryEntry) {
    Entries entries = {{"one", Pattern(5000, 1)},
                       {"two", Pattern(10, 2)},
                       {"three", Pattern(70000, 3)},
                       {"four", ""},
                       {"five", Pattern(1, 5)}};
    std::string path = Archive(entries);
    YxBigFile archive;
    ASSERT_TRUE(archive.Open(path.c_str(), TRUE));
    ASSERT_TRUE(archive.RemoveEntry("TWO"));
    EXPECT_FALSE(archive.RemoveEntry("two"));
    ASSERT_TRUE(archive.AddMemory("six", "666", 3));
    // The last argument lets new content replace an entry of the same name; with FALSE such a call
    // is refused, as for "small.dat" in the test before.
    ASSERT_TRUE(archive.AddFile("one", m_Folder.Write("new-one", "replaced").c_str(), FALSE, TRUE));

    // Names end at their line end only; unknown names are reported.
    std::string list = m_Folder.Write("order.txt", "SIX\r\nthree\nnothing\nfive");
    ASSERT_TRUE(archive.Reorder(list.c_str()));
    // Listed names come first, in the order of the list. The unlisted "one" and "four" follow,
    // with "one" still ahead as in the opened archive although its content was replaced.
    EXPECT_EQ(SavedOrder(archive), (std::vector<std::string>{"six", "three", "five", "one", "four"}));
    // "SIX" is matched in spite of its case and carriage return, so "nothing" is the one name
    // reported.
    EXPECT_EQ(m_Log.Texts(), (std::vector<std::string>{"8 Entry nothing not found in Big File " + path}));

    // A null name saves over the archive that was opened. The temporary file beside it must be
    // gone afterwards.
    ASSERT_TRUE(archive.Save(nullptr));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_EQ(ScratchFolder::Read(path), YxArchiveBytes({{"six", "666"},
                                                         {"three", entries[2].second},
                                                         {"five", entries[4].second},
                                                         {"one", "replaced"},
                                                         {"four", ""}}));
    // The archive reads its new file at once.
    EXPECT_EQ(ReadEntry(archive, "three"), entries[2].second);
    EXPECT_EQ(ReadEntry(archive, "six"), "666");
    EXPECT_EQ(ReadEntry(archive, "two"), "<none>");
    EXPECT_EQ(SavedOrder(archive), (std::vector<std::string>{"six", "three", "five", "one", "four"}));
}

TEST_F(YxBigFileTest, AMissingReferencedFileFailsTheSaveAndKeepsTheOldArchive) {
    std::string path = Archive({{"kept", "old bytes"}});
    std::string before = ScratchFolder::Read(path);
    std::string referenced = m_Folder.Write("gone.bin", Pattern(3000, 9));
    YxBigFile archive;
    ASSERT_TRUE(archive.Open(path.c_str(), TRUE));
    ASSERT_TRUE(archive.AddFile("gone.bin", referenced.c_str(), TRUE, FALSE));
    ASSERT_TRUE(archive.AddMemory("after", "tail", 4));
    // Removed only after it was added, so that the failure comes from the save and not from
    // AddFile.
    std::filesystem::remove(referenced);

    EXPECT_FALSE(archive.Save(nullptr));
    EXPECT_EQ(ScratchFolder::Read(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_EQ(ReadEntry(archive, "kept"), "old bytes") << "the archive stays usable";

    // Written elsewhere, the layout stays as the table says, with zeros.
    std::string copy = m_Folder / "copy.yxb";
    EXPECT_FALSE(archive.Save(copy.c_str()));
    EXPECT_EQ(
        ScratchFolder::Read(copy),
        YxArchiveBytes({{"kept", "old bytes"}, {"gone.bin", std::string(3000, '\0')}, {"after", "tail"}}));
    // Two saves have failed on the same file by now, so the number of messages is only bounded
    // from below and the first text is compared.
    ASSERT_GE(m_Log.Texts().size(), 1u);
    EXPECT_EQ(m_Log.Texts()[0], "8 File " + referenced + " is missing for the big file saving");

    // A referenced file that changed size is as good as missing.
    m_Folder.Write("gone.bin", "short");
    // The file exists again, but with 5 bytes instead of the 3000 it had when it was added.
    EXPECT_FALSE(archive.Save(copy.c_str()));
}

TEST_F(YxBigFileTest, SavingOverTheOpenArchiveGoesThroughTheTemporaryFile) {
    std::string path = Archive({{"a", Pattern(50000, 1)}, {"b", "bee"}});
    YxBigFile archive;
    ASSERT_TRUE(archive.Open(path.c_str(), TRUE));
    ASSERT_TRUE(archive.AddMemory("c", "sea", 3));
    // The target is the very path the archive was opened from. Entries "a" and "b" came from that
    // file and must survive beside the new one.
    ASSERT_TRUE(archive.Save(path.c_str()));
    EXPECT_EQ(ScratchFolder::Read(path),
              YxArchiveBytes({{"a", Pattern(50000, 1)}, {"b", "bee"}, {"c", "sea"}}));
    EXPECT_EQ(ReadEntry(archive, "c"), "sea");
}

TEST_F(YxBigFileTest, EmptyAndMissingFilesAreEmptyArchives) {
    YxBigFile archive;
    ASSERT_TRUE(archive.Open(m_Folder.Write("empty.yxb", "").c_str(), TRUE));
    EXPECT_EQ(archive.GetEntryCount(), 0);
    std::string missing = m_Folder / "new.yxb";
    // Opening a name that does not exist creates an empty file, but only inside an existing
    // folder: the path through missing folders below is refused.
    ASSERT_TRUE(archive.Open(missing.c_str(), TRUE));
    EXPECT_TRUE(std::filesystem::exists(missing));
    EXPECT_EQ(std::filesystem::file_size(missing), 0u);
    EXPECT_STREQ(archive.GetFileName(), missing.c_str());
    EXPECT_FALSE(archive.Open((m_Folder / "no/such/folder.yxb").c_str(), TRUE));

    // With no file opened before, a null name leaves no path to save to.
    YxBigFile unnamed;
    EXPECT_FALSE(unnamed.Save(nullptr));
    EXPECT_FALSE(unnamed.Reorder(nullptr));
}

TEST_F(YxBigFileTest, ArchivesThatDoNotFitTheirFileAreRefused) {
    // The valid archive has 8 header bytes, a table of 6 + 7 = 13 bytes and 5 + 3 = 8 data bytes.
    // Cutting its last byte therefore leaves "bb" one byte short.
    std::string good = YxArchiveBytes({{"a", "12345"}, {"bb", "678"}});
    // One correct six-byte row for a five-byte entry; two cases below put a wrong table size in
    // front of it.
    std::string table = "a" + std::string(1, '\0') + YxLittleEndianWord(5);
    // Some numbers are chosen for 32-bit arithmetic: 0xFFFFFFF8 plus the 8 header bytes wraps to
    // 0, and the entry sizes 0xFFFFFFFF and 2 add up to 1, which would seem to fit the two data
    // bytes.
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"wrong magic", "YXBF" + good.substr(4)},
        {"short header", "YXBG\x01"},
        {"magic only", "YXBG"},
        {"table beyond the file", "YXBG" + YxLittleEndianWord(1000) + table + "12345"},
        {"huge table size", "YXBG" + YxLittleEndianWord(0xFFFFFFF8u) + table + "12345"},
        {"truncated data", good.substr(0, good.size() - 1)},
        {"name without its end", "YXBG" + YxLittleEndianWord(3) + "abc"},
        {"size cut short", "YXBG" + YxLittleEndianWord(4) + "a" + '\0' + "\x05\x00"},
        {"size beyond the file",
         "YXBG" + YxLittleEndianWord(6) + "a" + '\0' + YxLittleEndianWord(0x7FFFFFFF)},
        {"sizes that wrap", "YXBG" + YxLittleEndianWord(12) + "a" + '\0' + YxLittleEndianWord(0xFFFFFFFFu) +
                                "b" + '\0' + YxLittleEndianWord(2) + "xy"},
        {"negative size",
         "YXBG" + YxLittleEndianWord(6) + "a" + '\0' + YxLittleEndianWord(0x80000000u) + "x"},
    };
    for (const Case &c : cases) {
        std::string path = m_Folder.Write("bad.yxb", c.bytes);
        // Each case gets its own archive object, so the entry count cannot be left over from an
        // earlier case.
        YxBigFile archive;
        EXPECT_FALSE(archive.Open(path.c_str(), TRUE)) << c.what;
        EXPECT_EQ(archive.GetEntryCount(), 0) << c.what;
        EXPECT_EQ(ScratchFolder::Read(path), c.bytes) << c.what << ": the file is left alone";
    }

    // Trailing bytes after the entries do no harm; a repeated name keeps the first.
    std::string path =
        m_Folder.Write("dup.yxb", YxArchiveBytes({{"x", "first"}, {"x", "second"}, {"y", "!"}}) + "junk");
    YxBigFile archive;
    ASSERT_TRUE(archive.Open(path.c_str(), TRUE));
    // Three rows were written, but "x" occurs twice. That "y" still reads correctly shows that the
    // six data bytes of the dropped "second" are stepped over when offsets are worked out.
    EXPECT_EQ(archive.GetEntryCount(), 2);
    EXPECT_EQ(ReadEntry(archive, "x"), "first");
    EXPECT_EQ(ReadEntry(archive, "y"), "!");
}

TEST_F(YxBigFileTest, NamesFromTheArchiveAreLookedUpAsStored) {
    std::string path = Archive({{"lower.txt", "l"}, {"Upper.TXT", "u"}});
    YxBigFile archive;
    // FALSE turns keep order off: entries stay readable, but the save order remains empty.
    ASSERT_TRUE(archive.Open(path.c_str(), FALSE));
    // The name asked for is lower-cased while stored names stay as they are, so "lower.txt" is
    // found under any case and "Upper.TXT" under none.
    EXPECT_EQ(ReadEntry(archive, "LOWER.TXT"), "l");
    EXPECT_EQ(ReadEntry(archive, "Upper.TXT"), "<none>") << "lookups lower-case the name";
    EXPECT_TRUE(SavedOrder(archive).empty()) << "without keep order nothing joins the save order";
}
