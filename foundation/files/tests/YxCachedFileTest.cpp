/*
 * Tests the block cache of YxCachedFile and the windows that YxSubFile lays over such a stream. A
 * 70000-byte file with computable content is written for each test, so a read can be checked
 * against the matching substring and a write against the bytes on disk. The sub-file tests inherit
 * this setup and use a cached file as their stream.
 */
#include "foundation/files/YxCachedFile.h"
#include "foundation/files/YxSubFile.h"
#include "foundation/testing/YxLogRecorder.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Without the i / 253 term the bytes would repeat every 256, and a read from the wrong cache block
// could pass. With it, byte 0 is 0 while byte 256 is 7936 + 1, masked to 1.
std::string Pattern(int size) {
    std::string bytes(size, 0);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + i / 253) & 0xFF);
    return bytes;
}

class YxCachedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Content = Pattern(70000);
        m_Path = m_Folder.Write("data.bin", m_Content);
    }

    ScratchFolder m_Folder;
    std::string m_Content;
    std::string m_Path;
    YxLogRecorder m_Log;
};

} // namespace

TEST_F(YxCachedFileTest, ReadsGiveTheFileBytesAndStopAtItsEnd) {
    // The cases place reads around block edges, such as 32760 + 10 crossing 32768, and around the
    // end of the file, where 69990 + 100 gives 10 bytes and positions from 70000 on give none.
    struct Case {
        int block;
        int position;
        int length;
    } cases[] = {
        {32768, 0, 10},      {32768, 32760, 10},  {32768, 32768, 32768},
        {32768, 100, 69000}, {32768, 69990, 100}, {32768, 70000, 1},
        {32768, 80000, 10},  {32768, 0, 70000},   {4096, 4095, 4098},
        {4096, 12288, 8192}, {7, 3, 50},          {7, 69995, 7},
        {100000, 69999, 2},  {1, 1234, 17},       {32768, 65536, 4464},
    };
    for (const Case &c : cases) {
        YxCachedFile file(c.block);
        ASSERT_TRUE(file.Open(m_Path.c_str(), YXFILE_READ));
        // A read from elsewhere first, so the cache holds another block.
        char scratch[3];
        file.Read(scratch, 3);
        ASSERT_TRUE(file.Seek(c.position, YXSEEK_BEGIN));
        std::vector<char> buffer(c.length, '?');
        // Clips the request to the file: position 69995 with length 7 expects 5.
        int expected = c.position >= 70000 ? 0 : std::min(c.length, 70000 - c.position);
        EXPECT_EQ(file.Read(buffer.data(), c.length), expected) << c.block << " " << c.position;
        // A substr start beyond the size throws, so position 80000 is held to 70000, which gives
        // an empty string.
        EXPECT_EQ(std::string(buffer.data(), expected),
                  m_Content.substr(std::min(c.position, 70000), expected))
            << c.block << " " << c.position;
        // A seek past the end is kept, not pulled back: the case at 80000 still tells 80000 after
        // reading nothing.
        EXPECT_EQ(file.Tell(), c.position + expected);
    }
}

TEST_F(YxCachedFileTest, TheBlockHoldingTheReadsEndStaysCached) {
    YxCachedFile file;
    ASSERT_TRUE(file.Open(m_Path.c_str(), YXFILE_READ));
    // -1 means that no block is cached; otherwise the value is the file offset where the block
    // starts.
    EXPECT_EQ(file.GetCachedBlock(), -1);
    file.Seek(32760, YXSEEK_BEGIN);
    char buffer[10];
    ASSERT_EQ(file.Read(buffer, 10), 10);
    // The read covers offsets 32760 to 32769 and so ends in the second block.
    EXPECT_EQ(file.GetCachedBlock(), 32768);
    // The offset from the end is negative here: 70000 - 4 = 69996. YxSubFile counts the other way,
    // with a positive offset going back from the end.
    file.Seek(-4, YXSEEK_END);
    EXPECT_EQ(file.Tell(), 69996);
    file.Seek(-6, YXSEEK_CURRENT);
    EXPECT_EQ(file.Tell(), 69990);
    ASSERT_EQ(file.Read(buffer, 10), 10);
    EXPECT_EQ(file.GetCachedBlock(), 65536);

    file.SetCacheSize(1024);
    EXPECT_EQ(file.GetCacheSize(), 1024);
    // A new block size drops the cached block. Offset 2000 then falls in the block from 1024 to
    // 2047.
    EXPECT_EQ(file.GetCachedBlock(), -1);
    file.Seek(2000, YXSEEK_BEGIN);
    ASSERT_EQ(file.Read(buffer, 10), 10);
    EXPECT_EQ(std::string(buffer, 10), m_Content.substr(2000, 10));
    EXPECT_EQ(file.GetCachedBlock(), 1024);
}

TEST_F(YxCachedFileTest, WritesLandAtThePositionAndRefreshTheCache) {
    YxCachedFile file(1024);
    ASSERT_TRUE(file.Open(m_Path.c_str(), YXFILE_READWRITE));
    char buffer[8];
    file.Seek(2048, YXSEEK_BEGIN);
    // Brings the block at 2048 into the cache, so that the later read would show old bytes if the
    // write did not refresh it.
    ASSERT_EQ(file.Read(buffer, 8), 8);
    file.Seek(2050, YXSEEK_BEGIN);
    EXPECT_EQ(file.Write("WXYZ", 4), 4);
    EXPECT_EQ(file.Tell(), 2054);
    file.Seek(2048, YXSEEK_BEGIN);
    ASSERT_EQ(file.Read(buffer, 8), 8);
    // Only offsets 2050 to 2053 change; the two bytes on either side must be the original ones.
    EXPECT_EQ(std::string(buffer, 8), m_Content.substr(2048, 2) + "WXYZ" + m_Content.substr(2054, 2));
    // Closing makes sure that buffered output has reached the disk before the file is read by
    // another route.
    file.Close();
    EXPECT_EQ(ScratchFolder::Read(m_Path).substr(2050, 4), "WXYZ");
}

TEST_F(YxCachedFileTest, UncachedOperationsWarnAndReadAtThePosition) {
    std::string text = m_Folder.Write("lines.txt", "first\nsecond\nthird\n");
    YxCachedFile file;
    ASSERT_TRUE(file.Open(text.c_str(), YXFILE_READ));
    char buffer[32];
    // These six bytes are "first" and its line feed. ReadLine must go on from position 6, however
    // far the cache has read ahead, and its seven bytes lead to 13.
    ASSERT_EQ(file.Read(buffer, 6), 6);
    ASSERT_TRUE(file.ReadLine(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "second\n");
    EXPECT_EQ(file.Tell(), 13);
    EXPECT_EQ(file.ReadItems(buffer, 1, 5), 5);
    EXPECT_EQ(std::string(buffer, 5), "third");
    EXPECT_EQ(file.Flush(), 0);
    // The cached read logs nothing, and ReadLine reports itself as GetString.
    EXPECT_EQ(m_Log.Texts(), (std::vector<std::string>{"8 GetString : Not Cached", "8 ReadItems : Not Cached",
                                                       "8 Flush : Not Cached"}));
}

TEST_F(YxCachedFileTest, ClosedFileReadsNothing) {
    YxCachedFile file;
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4), 0);
    EXPECT_EQ(file.Write(buffer, 4), 0);
    ASSERT_TRUE(file.Open(m_Path.c_str(), YXFILE_READ));
    // The result of the seek is not checked; what counts is that the read after it gives nothing.
    file.Seek(-5, YXSEEK_BEGIN);
    EXPECT_EQ(file.Read(buffer, 4), 0);
}

// A window on an archive-like stream.
class YxSubFileTest : public YxCachedFileTest {};

TEST_F(YxSubFileTest, ReadsStayInsideTheWindow) {
    YxCachedFile stream(4096);
    ASSERT_TRUE(stream.Open(m_Path.c_str(), YXFILE_READ));
    YxSubFile window;
    ASSERT_TRUE(window.Open(&stream, 5000, 100));
    EXPECT_TRUE(window.IsValid());
    EXPECT_EQ(window.Size(), 100);

    struct Case {
        int origin;
        int offset;
        int position;
        int length;
        int read;
    } cases[] = {
        {YXSEEK_BEGIN, 0, 0, 40, 40},   {YXSEEK_BEGIN, 90, 90, 40, 10},  {YXSEEK_END, 30, 70, 100, 30},
        {YXSEEK_BEGIN, 100, 100, 1, 0}, {YXSEEK_BEGIN, -1, -1, 1, 0},    {YXSEEK_BEGIN, 500, 500, 10, 0},
        {YXSEEK_CURRENT, 0, 0, 0, 0},   {YXSEEK_BEGIN, 99, 99, 1000, 1},
    };
    for (const Case &c : cases) {
        // Stepping back by the present position lands on 0 wherever the case before left the
        // window.
        if (c.origin == YXSEEK_CURRENT)
            window.Seek(-window.Tell(), YXSEEK_CURRENT);
        else
            window.Seek(c.offset, c.origin);
        // A seek may leave the window: -1 and 500 are kept as positions, and it is the read that
        // gives nothing.
        EXPECT_EQ(window.Tell(), c.position) << c.offset;
        std::vector<char> buffer(c.length > 0 ? c.length : 1, '?');
        EXPECT_EQ(window.Read(buffer.data(), c.length), c.read) << c.offset;
        if (c.read > 0) {
            EXPECT_EQ(std::string(buffer.data(), c.read), m_Content.substr(5000 + c.position, c.read));
        }
    }
}

TEST_F(YxSubFileTest, WindowsSharingAStreamFindTheirPlaceAgain) {
    YxCachedFile stream;
    ASSERT_TRUE(stream.Open(m_Path.c_str(), YXFILE_READWRITE));
    YxSubFile a, b;
    a.Open(&stream, 10, 20);
    b.Open(&stream, 40000, 20);
    char x[5], y[5];
    ASSERT_EQ(a.Read(x, 5), 5);
    ASSERT_EQ(b.Read(y, 5), 5);
    // Window b has left the shared stream at 40005, so a must move it back to 15 before reading.
    ASSERT_EQ(a.Read(x, 5), 5);
    EXPECT_EQ(std::string(x, 5), m_Content.substr(15, 5));
    EXPECT_EQ(std::string(y, 5), m_Content.substr(40000, 5));

    // Writes stop at the window's end too.
    a.Seek(18, YXSEEK_BEGIN);
    // Position 18 of 20 leaves room for two bytes, at file offsets 28 and 29; "cdef" must not
    // reach offset 30.
    EXPECT_EQ(a.Write("abcdef", 6), 2);
    stream.Close();
    std::string after = ScratchFolder::Read(m_Path);
    EXPECT_EQ(after.substr(28, 4), "ab" + m_Content.substr(30, 2));
}

TEST_F(YxSubFileTest, ValidOnlyOverAWholeNonEmptyWindow) {
    YxCachedFile stream;
    ASSERT_TRUE(stream.Open(m_Path.c_str(), YXFILE_READ));
    // Start 1 with size 70000 would end one byte past the file, while start 69999 with size 1 ends
    // exactly with it.
    struct Case {
        YxStream *stream;
        int start;
        int size;
        BOOL valid;
    } cases[] = {
        {&stream, 0, 70000, TRUE}, {&stream, 1, 70000, FALSE}, {&stream, 100, 0, FALSE},
        {nullptr, 0, 10, FALSE},   {&stream, 69999, 1, TRUE},
    };
    for (const Case &c : cases) {
        YxSubFile window;
        window.Open(c.stream, c.start, c.size);
        EXPECT_EQ(window.IsValid(), c.valid) << c.start << " " << c.size;
    }
    // A window that was never opened has no stream, so both calls are refused.
    YxSubFile none;
    char buffer[4];
    EXPECT_EQ(none.Read(buffer, 4), 0);
    EXPECT_FALSE(none.Seek(0, YXSEEK_BEGIN));
}
