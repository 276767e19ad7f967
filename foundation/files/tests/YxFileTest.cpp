/*
 * Checks YxFile on real files and the block copy that YxStream builds on Read and Write. The file
 * tests create content through the fixture, act on it through YxFile, then read the result back
 * with ScratchFolder, so the class under test doesn't vouch for itself. The copy tests mostly use
 * an in-memory stream that records write lengths and can fail a chosen read, which makes block
 * sizes and early stops visible. Several tests close or flush a file before reading it, so that
 * output still buffered reaches the disk first.
 */
#include "foundation/files/YxFile.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class YxFileTest : public ::testing::Test {
protected:
    // Gives the path without creating the file, for tests that need it missing or let YxFile
    // create it.
    std::string PathOf(const char *name) const { return m_Folder / name; }
    std::string MakeFile(const char *name, const std::string &content) const {
        return m_Folder.Write(name, content);
    }
    static std::string ContentOf(const std::string &path) { return ScratchFolder::Read(path); }

    ScratchFolder m_Folder;
};

// Bytes in memory, recording the length of every write.
class MemoryStream final : public YxStream {
public:
    explicit MemoryStream(std::string data = "") : m_Data(std::move(data)) {}

    int Tell() override { return m_Position; }
    int Size() override { return static_cast<int>(m_Data.size()); }
    BOOL IsValid() override { return TRUE; }
    // Ignores the origin and checks no range, so the offset counts from the start whatever the
    // caller passes.
    BOOL Seek(int iOffset, int) override {
        m_Position = iOffset;
        return TRUE;
    }
    int Read(void *oBuffer, int iLength) override {
        // A request reaching past the end yields 0 rather than a short count, and doesn't use up
        // m_FailReads because the test before it short-circuits. With m_FailReads at 1, the first
        // read in range passes and the second fails.
        if (m_Position + iLength > Size() || m_FailReads-- == 0)
            return 0;
        memcpy(oBuffer, m_Data.data() + m_Position, iLength);
        m_Position += iLength;
        return iLength;
    }
    // Appends at the end whatever m_Position is, so reading and writing don't share a position
    // here.
    int Write(const void *iBuffer, int iLength) override {
        m_Writes.push_back(iLength);
        m_Data.append(static_cast<const char *>(iBuffer), iLength);
        return iLength;
    }

    std::string m_Data;
    int m_Position = 0;
    int m_FailReads = -1; // reads left before one fails; negative for never
    std::vector<int> m_Writes;
};

// The i / 251 term keeps blocks apart. With i * 7 alone the bytes would repeat every 256, and a
// 32768-byte block copied twice would go unnoticed; with it, byte 0 is 0 and byte 32768 is 130.
std::string PatternBytes(int size) {
    std::string bytes(size, 0);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

} // namespace

TEST_F(YxFileTest, UnknownModeOpensForBinaryReading) {
    std::string path = MakeFile("a.bin", "ab\r\ncd");
    YxFile file;
    ASSERT_TRUE(file.Open(path.c_str(), 7));
    char buffer[6];
    // Six bytes with the '\r' still among them show that no text translation took place.
    EXPECT_EQ(file.Read(buffer, 6), 6);
    EXPECT_EQ(std::string(buffer, 6), "ab\r\ncd");
    EXPECT_EQ(file.Write("x", 1), 0);
}

TEST_F(YxFileTest, WindowsPathsNameHostFiles) {
    MakeFile("Data.bin", "xyz");
    // The drive prefix, the backslashes and the upper-case name all differ from the host's path,
    // and the open must still find "Data.bin".
    std::string windows = "C:" + m_Folder.Path() + "\\DATA.BIN";
    for (char &c : windows)
        if (c == '/')
            c = '\\';
    YxFile file;
    ASSERT_TRUE(file.Open(windows.c_str(), YXFILE_READ)) << windows;
    EXPECT_EQ(file.Size(), 3);
}

TEST_F(YxFileTest, MissingFileDoesNotOpen) {
    YxFile file;
    EXPECT_FALSE(file.Open(PathOf("missing.bin").c_str(), YXFILE_READ));
    EXPECT_FALSE(file.IsValid());
    EXPECT_FALSE(file.Open(nullptr, YXFILE_READ));
    // Closing a file that isn't open counts as success.
    EXPECT_TRUE(file.Close());
}

TEST_F(YxFileTest, FifosAndDevicesNeverOpen) {
    // A peer holding both ends lets a plain open return, so only the type check refuses it.
    const std::string held = PathOf("held");
    ASSERT_EQ(mkfifo(held.c_str(), 0600), 0);
    const int both = open(held.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(both, 0);
    // No peer holds this one, so an open that waited for the other end would hang the test instead
    // of failing it.
    const std::string lone = PathOf("lone");
    ASSERT_EQ(mkfifo(lone.c_str(), 0600), 0);
    for (const std::string &name : {held, lone, std::string("/dev/null")})
        for (int mode : {YXFILE_READ, YXFILE_TEXTREAD, YXFILE_WRITE, YXFILE_READWRITE}) {
            YxFile file;
            EXPECT_FALSE(file.Open(name.c_str(), mode)) << name << " " << mode;
            EXPECT_FALSE(file.IsValid()) << name;
        }
    close(both);
}

TEST_F(YxFileTest, CreatingANewFileLeavesAnExistingOneAlone) {
    std::string existing = MakeFile("kept.bin", "old");
    YxFile file;
    // The failed open leaves the object usable: the same YxFile then creates "new.bin".
    EXPECT_FALSE(file.Open(existing.c_str(), YXFILE_CREATENEW));
    EXPECT_EQ(ContentOf(existing), "old");
    ASSERT_TRUE(file.Open(PathOf("new.bin").c_str(), YXFILE_CREATENEW));
    EXPECT_EQ(file.Write("new", 3), 3);
    file.Close();
    EXPECT_EQ(ContentOf(PathOf("new.bin")), "new");
}

// YXFILE_READWRITE neither truncates nor moves to the end, so "XY" overwrites the first two
// characters of "hello world" and the rest stays.
TEST_F(YxFileTest, WriteModesTruncateAppendOrUpdate) {
    struct Case {
        int mode;
        const char *expected;
    } cases[] = {
        {YXFILE_WRITE, "XY"},
        {YXFILE_APPEND, "hello worldXY"},
        {YXFILE_READAPPEND, "hello worldXY"},
        {YXFILE_READWRITE, "XYllo world"},
        {YXFILE_TEXTWRITE, "XY"},
        {YXFILE_TEXTAPPEND, "hello worldXY"},
    };
    for (const Case &c : cases) {
        // The file is written afresh for each mode, because the previous case has changed it.
        std::string path = MakeFile("w.bin", "hello world");
        YxFile file;
        ASSERT_TRUE(file.Open(path.c_str(), c.mode)) << c.mode;
        EXPECT_EQ(file.Write("XY", 2), 2) << c.mode;
        EXPECT_TRUE(file.Close());
        EXPECT_EQ(ContentOf(path), c.expected) << c.mode;
    }
}

TEST_F(YxFileTest, SeekTellAndSize) {
    std::string path = MakeFile("s.bin", "0123456789");
    YxFile file;
    ASSERT_TRUE(file.Open(path.c_str(), YXFILE_READ));
    EXPECT_TRUE(file.Seek(3, YXSEEK_BEGIN));
    EXPECT_EQ(file.Size(), 10);
    EXPECT_EQ(file.Tell(), 3); // Size leaves the position where it was
    EXPECT_TRUE(file.Seek(2, YXSEEK_CURRENT));
    EXPECT_EQ(file.Tell(), 5);
    EXPECT_TRUE(file.Seek(0, YXSEEK_END));
    EXPECT_EQ(file.Tell(), file.Size());
    // From position 10 this would land at -10, before the start, so the seek is refused.
    EXPECT_FALSE(file.Seek(-20, YXSEEK_CURRENT));
}

TEST_F(YxFileTest, ReadIsAWholeBlockOrNothing) {
    std::string path = MakeFile("r.bin", "0123456789");
    YxFile file;
    ASSERT_TRUE(file.Open(path.c_str(), YXFILE_READ));
    ASSERT_TRUE(file.Seek(5, YXSEEK_BEGIN));
    char buffer[10];
    // Five bytes remain and ten are asked for, so the result is 0 rather than 5, with the
    // end-of-file state set.
    EXPECT_EQ(file.Read(buffer, 10), 0);
    EXPECT_NE(file.IsEOF(), 0);
    ASSERT_TRUE(file.Seek(0, YXSEEK_BEGIN));
    // ReadItems takes the item size first: ten bytes hold two whole items of 4, and the partial
    // third isn't counted. With the arguments the other way round the answer would be 3.
    EXPECT_EQ(file.ReadItems(buffer, 4, 3), 2);
}

// Failing calls must leave their outputs alone, which is why buffer and value hold known contents
// beforehand. IsEOF is nonzero on a closed file, so a loop that runs until the end of the file
// stops at once.
TEST_F(YxFileTest, ClosedFileFailsEveryOperation) {
    YxFile file;
    char buffer[8] = "keep";
    EXPECT_FALSE(file.IsValid());
    EXPECT_EQ(file.Size(), 0);
    EXPECT_FALSE(file.Seek(0, YXSEEK_BEGIN));
    EXPECT_EQ(file.Read(buffer, 4), 0);
    EXPECT_EQ(file.Write(buffer, 4), 0);
    EXPECT_FALSE(file.ReadLine(buffer, 8));
    EXPECT_LT(file.Printf("%d", 1), 0);
    int value = 7;
    EXPECT_EQ(file.Scanf("%d", &value), EOF);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(file.ReadItems(buffer, 1, 4), 0);
    EXPECT_NE(file.IsEOF(), 0);
    EXPECT_EQ(file.Flush(), EOF);
    EXPECT_STREQ(buffer, "keep");
}

TEST_F(YxFileTest, TextModeLinesLoseTheirCarriageReturn) {
    std::string path = MakeFile("t.txt", "one\r\ntwo\r\nlast");
    struct Case {
        int mode;
        int size;
        std::vector<std::string> lines;
    } cases[] = {
        {YXFILE_TEXTREAD, 64, {"one\n", "two\n", "last"}},
        // A buffer that ends on the '\r' still sees one line ending.
        {YXFILE_TEXTREAD, 5, {"one\n", "two\n", "last"}},
        {YXFILE_READ, 64, {"one\r\n", "two\r\n", "last"}},
        {YXFILE_TEXTREAD, 3, {"on", "e\n", "tw", "o\n", "la", "st"}},
    };
    for (const Case &c : cases) {
        YxFile file;
        ASSERT_TRUE(file.Open(path.c_str(), c.mode));
        std::vector<std::string> lines;
        char buffer[64];
        while (file.ReadLine(buffer, c.size))
            lines.push_back(buffer);
        EXPECT_EQ(lines, c.lines) << c.mode << " " << c.size;
    }
}

TEST_F(YxFileTest, PrintfAndScanfRoundTrip) {
    std::string path = PathOf("p.txt");
    YxFile file;
    ASSERT_TRUE(file.Open(path.c_str(), YXFILE_TEXTWRITE));
    // The result counts characters: "42 word\n" has 8.
    EXPECT_EQ(file.Printf("%d %s\n", 42, "word"), 8);
    EXPECT_EQ(file.Flush(), 0);
    // Opens the same object again without a Close in between.
    ASSERT_TRUE(file.Open(path.c_str(), YXFILE_TEXTREAD));
    int value = 0;
    char word[16] = {};
    // The width 15 leaves one byte of word for the terminator.
    EXPECT_EQ(file.Scanf("%d %15s", &value, word), 2);
    EXPECT_EQ(value, 42);
    EXPECT_STREQ(word, "word");
}

TEST(YxStreamCopy, CopiesInBlocksOf32K) {
    struct Case {
        int size;
        // Sizes on both sides of a block boundary: 65536 gives two full writes and no empty third
        // one, and 65537 adds a write of a single byte.
        std::vector<int> writes;
    } cases[] = {
        {5, {5}}, {32768, {32768}}, {32769, {32768, 1}}, {65536, {32768, 32768}}, {65537, {32768, 32768, 1}},
    };
    for (const Case &c : cases) {
        std::string bytes = PatternBytes(c.size);
        MemoryStream source(bytes), target;
        EXPECT_EQ(target.CopyFrom(&source), c.size);
        EXPECT_EQ(target.m_Writes, c.writes) << c.size;
        EXPECT_EQ(target.m_Data, bytes) << c.size;
    }
}

TEST(YxStreamCopy, CopiesFromThePositionAndStopsAtAFailedRead) {
    MemoryStream source(PatternBytes(100000)), target;
    // The copy starts at the source's current position, so the expected bytes begin at offset 10.
    source.m_Position = 10;
    EXPECT_EQ(target.CopyFrom(&source, 40000), 40000);
    EXPECT_EQ(target.m_Data, PatternBytes(100000).substr(10, 40000));

    MemoryStream failing(PatternBytes(100000)), partial;
    failing.m_FailReads = 1;
    // The first block gets through and the second read fails. The result is still the length asked
    // for, so it doesn't tell how much was written; m_Writes does.
    EXPECT_EQ(partial.CopyFrom(&failing), 100000);
    EXPECT_EQ(partial.m_Writes, std::vector<int>{32768});
}

TEST_F(YxFileTest, CopyMovesLargeFilesByteForByte) {
    // Three full blocks and a remainder of 1234 bytes make the copy go round four times.
    std::string bytes = PatternBytes(3 * 32768 + 1234);
    std::string from = MakeFile("from.bin", bytes);
    std::string to = PathOf("to.bin");
    YxFile source, target;
    ASSERT_TRUE(source.Open(from.c_str(), YXFILE_READ));
    ASSERT_TRUE(target.Open(to.c_str(), YXFILE_WRITE));
    EXPECT_EQ(target.CopyFrom(&source), static_cast<int>(bytes.size()));
    EXPECT_TRUE(target.Close());
    EXPECT_EQ(ContentOf(to), bytes);
}

TEST_F(YxFileTest, CopyFromAFileThatDidNotOpenWritesNothing) {
    std::string to = PathOf("empty.bin");
    YxFile missing, target;
    EXPECT_FALSE(missing.Open(PathOf("none.bin").c_str(), YXFILE_READ));
    ASSERT_TRUE(target.Open(to.c_str(), YXFILE_WRITE));
    // Without a length the copy takes the source's size, which is 0 for a file that isn't open.
    // With an explicit length that number is returned even though nothing is written.
    EXPECT_EQ(target.CopyFrom(&missing), 0);
    EXPECT_EQ(target.CopyFrom(&missing, 70000), 70000);
    EXPECT_TRUE(target.Close());
    EXPECT_EQ(ContentOf(to), "");
}
