/*
 * Exercises the state chunk, a buffer of 32-bit words that typed writers fill and typed readers
 * walk. The usual path is StartWrite, writes, CloseChunk, StartRead, an identifier search and then
 * reads in the order of the writes. Several cases leave out one of those calls to pin down what
 * happens without it. Stored and Load carry a chunk through its byte form, and ClosedWords exposes
 * its raw words with the word count first, so layouts can be compared literally. Sizes are given
 * in bytes, while positions and Skip count words.
 */
#include "ChunkTestSupport.h"

#include "foundation/memory/YxMemoryManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both halves are non-zero and different, so a swapped or dropped half makes the comparison fail.
const ZMGUID kGuid(0x12345678, 0x9ABCDEF0);

// Every plain typed value, written in one order under three identifiers.
void WriteValues(ZMStateChunk &c) {
    // The order of the calls below is a contract with the tests that read the values back: values
    // carry no type tags, so a call added or moved here shifts each later read of its section.
    c.StartWrite();
    c.SetDataVersion(3);
    c.WriteIdentifier(0x10);
    c.WriteByte(-5);
    c.WriteInt(-123456);
    c.WriteDword(0xDEADBEEF);
    c.WriteDwordRaw(0x01020304);
    c.WriteFloat(3.25f);
    c.WriteGuid(kGuid);
    c.WriteVector(YxVector(1.0f, -2.0f, 0.5f));
    YxMatrix m;
    // Element i holds i * 0.25, so each of the sixteen places has its own value and a transposed
    // matrix would be noticed.
    for (int i = 0; i < 16; ++i)
        static_cast<float *>(m)[i] = static_cast<float>(i) * 0.25f;
    c.WriteMatrix(m);
    c.WriteIdentifier(0x20);
    const char bytes[7] = {1, 2, 3, 4, 5, 6, 7};
    const WORD words[3] = {0x1111, 0x2222, 0x3333};
    const DWORD dwords[2] = {0xAAAAAAAA, 0xBBBBBBBB};
    // The WriteBuffer family puts the byte size in front of the data, and the NoSize family writes
    // the data alone, so its reader must already know the length. Sizes are bytes even for the
    // Words and Dwords forms: 6 bytes are three WORDs, 8 bytes are two DWORDs.
    c.WriteBuffer(7, bytes);
    c.WriteBufferWords(6, words);
    c.WriteBufferDwords(8, dwords);
    // A null pointer overrides the size given with it: the reader gets size 0 and a null buffer,
    // not 5 bytes.
    c.WriteBuffer(5, nullptr);
    c.WriteBufferNoSize(3, bytes);
    c.WriteBufferNoSizeWords(6, words);
    c.WriteBufferNoSizeDwords(8, dwords);
    c.WriteIdentifier(0x30);
    c.WriteString("abc");
    // Null and empty strings stay distinct. Null is stored as size 0, while the empty string has
    // size 1 for its terminator.
    c.WriteString(nullptr);
    c.WriteString("");
    c.WriteString("a longer text of several words");
    c.CloseChunk();
}

} // namespace

TEST(ZMStateChunk, NewChunkFlagsFollowTheFile) {
    ZMFile *file = reinterpret_cast<ZMFile *>(0x1000); // never dereferenced
    // The file flag comes from passing a file, and the dynamic flag is there either way. A class
    // ID of -1 must come back as -1 and not be narrowed to 255.
    ChunkPtr bound = NewChunk(5, file), loose = NewChunk(-1);
    EXPECT_EQ(bound->GetFlags(), ZM_CHUNK_FILE | ZM_CHUNK_DYNAMIC);
    EXPECT_EQ(bound->GetFile(), file);
    EXPECT_EQ(loose->GetFlags(), ZM_CHUNK_DYNAMIC);
    EXPECT_EQ(loose->GetChunkClassID(), -1);
    EXPECT_EQ(loose->GetChunkVersion(), 0);
    loose->AllowDynamicObjects(FALSE);
    EXPECT_EQ(loose->GetFlags(), 0);
}

// Reads follow WriteValues call by call, with a search at the head of each section.
TEST(ZMStateChunk, TypedValuesReadBackValueForValue) {
    ChunkPtr c = NewChunk(7);
    WriteValues(*c);
    EXPECT_EQ(c->GetChunkVersion(), ZM_CHUNK_VERSION);

    c->StartRead();
    ASSERT_EQ(c->SeekIdentifier(0x10), 1);
    // A negative byte must keep its sign on the way through a 32-bit word; read as unsigned it
    // would be 251.
    EXPECT_EQ(c->ReadByte(), -5);
    EXPECT_EQ(c->ReadInt(), -123456);
    EXPECT_EQ(c->ReadDword(), 0xDEADBEEFu);
    EXPECT_EQ(c->ReadDwordRaw(), 0x01020304u);
    EXPECT_EQ(c->ReadFloat(), 3.25f);
    EXPECT_EQ(c->ReadGuid(), kGuid);
    YxVector v;
    c->ReadVector(v);
    EXPECT_EQ(v.y, -2.0f);
    EXPECT_EQ(v.z, 0.5f);
    YxMatrix m;
    c->ReadMatrix(m);
    // The last element, index 15, gives 3.75 and index 1 gives 0.25, which together fix the row
    // order.
    EXPECT_EQ(m[3].w, 15 * 0.25f);
    EXPECT_EQ(m[0].y, 0.25f);
    // The section holds five single words, two for the GUID, three for the vector and sixteen for
    // the matrix: 26 words, or 104 bytes. The identifier pair is not counted.
    EXPECT_EQ(c->SeekIdentifierAndReturnSize(0x10), 4 * (7 + 3 + 16));

    ASSERT_EQ(c->SeekIdentifier(0x20), 1);
    void *bytes = nullptr;
    EXPECT_EQ(c->ReadBuffer(&bytes), 7);
    EXPECT_EQ(memcmp(bytes, "\1\2\3\4\5\6\7", 7), 0);
    // The caller owns what ReadBuffer hands out and releases it with delete[], whereas text from
    // ReadString(char **) goes back to the memory manager. The two must not be mixed.
    delete[] static_cast<BYTE *>(bytes);
    WORD words[3] = {};
    // The second argument is the capacity of the destination in bytes, and the result is the
    // number of bytes stored, not of words.
    EXPECT_EQ(c->ReadAndFillBufferWords(words, sizeof(words)), 6);
    EXPECT_EQ(words[2], 0x3333);
    DWORD dwords[2] = {};
    EXPECT_EQ(c->ReadAndFillBufferDwords(dwords, sizeof(dwords)), 8);
    EXPECT_EQ(dwords[1], 0xBBBBBBBBu);
    EXPECT_EQ(c->ReadBuffer(&bytes), 0);
    EXPECT_EQ(bytes, nullptr);
    char three[3];
    c->ReadAndFillBufferNoSize(3, three);
    EXPECT_EQ(memcmp(three, "\1\2\3", 3), 0);
    c->ReadAndFillBufferNoSizeWords(6, words);
    c->ReadAndFillBufferNoSizeDwords(8, dwords);
    EXPECT_EQ(words[0], 0x1111);
    EXPECT_EQ(dwords[0], 0xAAAAAAAAu);

    ASSERT_EQ(c->SeekIdentifier(0x30), 1);
    char *text = nullptr;
    // The returned size includes the terminator, so three letters give 4.
    EXPECT_EQ(c->ReadString(&text), 4);
    EXPECT_STREQ(text, "abc");
    YxMemoryManager::Instance()->Free(text);
    EXPECT_EQ(c->ReadString(&text), 0);
    EXPECT_EQ(text, nullptr);
    XString empty;
    // Size 1 with length 0 tells an empty string from the null one before it, which returned 0.
    EXPECT_EQ(c->ReadString(&empty), 1);
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_EQ(c->ReadString(), XString("a longer text of several words"));
    EXPECT_FALSE(c->HasReadError());
}

// The byte form starts with the data version, the class ID and the chunk version. Comparing a
// second store with the first covers the whole form, including parts that no typed read looks at.
TEST(ZMStateChunk, StoredFormRoundTripsByteForByte) {
    ChunkPtr c = NewChunk(7);
    WriteValues(*c);
    std::vector<BYTE> stored = Stored(*c);
    ASSERT_EQ(stored[0], 3);
    ASSERT_EQ(stored[1], 7);
    ASSERT_EQ(stored[2], ZM_CHUNK_VERSION);
    ChunkPtr copy = Load(stored);
    ASSERT_TRUE(copy);
    EXPECT_EQ(Stored(*copy), stored);
    EXPECT_EQ(copy->GetDataVersion(), 3);
    EXPECT_EQ(copy->GetDataSize(), c->GetDataSize());
    copy->StartRead();
    ASSERT_EQ(copy->SeekIdentifier(0x30), 1);
    EXPECT_EQ(copy->ReadString(), XString("abc"));
}

TEST(ZMStateChunk, EmptyChunkStoresAsEightBytes) {
    ChunkPtr c = NewChunk(2);
    c->StartWrite();
    c->CloseChunk();
    std::vector<BYTE> stored = Stored(*c);
    // The only content is a word count of 0, four bytes behind the four header bytes.
    EXPECT_EQ(stored, StoredForm(0, 2, ZM_CHUNK_VERSION, ZM_CHUNK_DYNAMIC, {0}));
    ChunkPtr back = Load(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetDataSize(), 0);
    // Reading needs no StartRead here. With no words to read, the first read already fails,
    // yielding 0 and the error.
    EXPECT_EQ(back->ReadInt(), 0);
    EXPECT_TRUE(back->HasReadError());
}

// Data are padded to whole words, but the size in front stays the unpadded byte count. The words
// are little-endian, so "abc" with its terminator is 0x00636261, and "abcd" needs 5 bytes and
// therefore a second word.
TEST(ZMStateChunk, StringsAndBuffersPadToWholeWords) {
    struct Case {
        const char *text;
        std::vector<DWORD> words;
    } cases[] = {
        {"abc", {4, 0x00636261}},
        {"abcd", {5, 0x64636261, 0}},
        {"", {1, 0}},
        {nullptr, {0}},
    };
    for (const Case &k : cases) {
        ChunkPtr c = NewChunk();
        c->WriteString(k.text);
        std::vector<DWORD> words = ClosedWords(*c);
        // The first word from ClosedWords is the count of those that follow, which is why the
        // comparison below starts one further on.
        ASSERT_EQ(words[0], k.words.size());
        EXPECT_EQ(std::vector<DWORD>(words.begin() + 1, words.end()), k.words) << (k.text ? k.text : "null");
    }
}

// An identifier takes two words: its value, then the position of the next identifier, or 0 for the
// last. Here word 1 holds 3, word 4 holds 7 and word 8 holds 0. A search follows these links from
// the current identifier and goes round to the first one, so sections can be read in any order.
TEST(ZMStateChunk, IdentifierSearchWrapsToTheStart) {
    ChunkPtr c = NewChunk();
    c->WriteIdentifier(1);
    c->WriteInt(10);
    c->WriteIdentifier(2);
    c->WriteInt(20);
    c->WriteInt(21);
    c->WriteIdentifier(3);
    c->WriteInt(30);
    c->WriteInt(31);
    c->WriteInt(32);
    c->CloseChunk();
    // The chain: [1, 3, 10, 2, 7, 20, 21, 3, 0, 30, 31, 32].
    EXPECT_EQ(ClosedWords(*c), (std::vector<DWORD>{12, 1, 3, 10, 2, 7, 20, 21, 3, 0, 30, 31, 32}));

    c->StartRead();
    ASSERT_EQ(c->SeekIdentifier(3), 1);
    EXPECT_EQ(c->ReadInt(), 30);
    ASSERT_EQ(c->SeekIdentifier(1), 1);
    EXPECT_EQ(c->ReadInt(), 10);
    ASSERT_EQ(c->SeekIdentifier(1), 1); // the current one is found again
    EXPECT_EQ(c->SeekIdentifier(4), 0);
    EXPECT_EQ(c->ReadInt(), 10); // a failed search leaves the position
    // Not found is -1 here rather than 0, which keeps it apart from a section that exists but is
    // empty.
    EXPECT_EQ(c->SeekIdentifierAndReturnSize(4), -1);
    // A section runs from behind its pair to the next identifier or to the end of the data.
    // Identifier 3 has words 9 to 11, so 12 bytes; identifier 2 has words 5 and 6, so 8 bytes.
    EXPECT_EQ(c->SeekIdentifierAndReturnSize(3), 12);
    EXPECT_EQ(c->SeekIdentifierAndReturnSize(2), 8);
    EXPECT_EQ(c->ReadInt(), 20);
}

TEST(ZMStateChunk, EveryReadStopsAtTheEnd) {
    ChunkPtr c = NewChunk();
    c->WriteIdentifier(1);
    c->WriteInt(7);
    c->CloseChunk();
    c->StartRead();
    // Steps over the identifier pair to the value in word 2, the last word of the chunk.
    c->Skip(2);
    EXPECT_EQ(c->ReadInt(), 7);
    EXPECT_FALSE(c->HasReadError());

    EXPECT_EQ(c->ReadInt(), 0);
    EXPECT_EQ(c->ReadFloat(), 0.0f);
    EXPECT_EQ(c->ReadGuid(), ZMGUID());
    EXPECT_EQ(c->ReadString(), XString());
    // A non-null start value proves that the failed read sets the pointer to null, so a caller may
    // test or delete it afterwards. The vector below starts at 5 for the same reason.
    void *buffer = reinterpret_cast<void *>(1);
    EXPECT_EQ(c->ReadBuffer(&buffer), 0);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(c->ReadSubChunk(), nullptr);
    EXPECT_EQ(c->ReadObjectID(), 0u);
    YxVector v(5.0f, 5.0f, 5.0f);
    c->ReadVector(v);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_TRUE(c->HasReadError());
    // The error stays after the position is valid again...
    ASSERT_EQ(c->SeekIdentifier(1), 1);
    // A good read does not reset the error, so a loader can make many reads and ask once at the
    // end.
    EXPECT_EQ(c->ReadInt(), 7);
    EXPECT_TRUE(c->HasReadError());
    // ... until the content is replaced.
    c->StartWrite();
    EXPECT_FALSE(c->HasReadError());
}

// Replacing the content ends reading at once, wherever the last word read
// left the position: later word reads fail instead of reading on.
TEST(ZMStateChunk, WordReadsFailOnceReadingEnds) {
    struct Case {
        const char *what;
        void (*leave)(ZMStateChunk &);
    } cases[] = {
        {"start writing", [](ZMStateChunk &c) { c.StartWrite(); }},
        {"clear", [](ZMStateChunk &c) { c.Clear(); }},
    };
    for (const Case &k : cases) {
        ChunkPtr c = NewChunk();
        // The first write on a new chunk starts the writer by itself. Eight words leave seven
        // unread after the single read below, so a reader that wrongly carried on would return
        // 0x1002.
        for (DWORD word = 1; word <= 8; ++word)
            c->WriteDword(0x1000 + word);
        c->StartRead();
        EXPECT_EQ(c->ReadDword(), 0x1001u) << k.what;
        k.leave(*c);
        EXPECT_EQ(c->ReadDword(), 0u) << k.what;
        EXPECT_TRUE(c->HasReadError()) << k.what;
        // The failed read moved no write position.
        c->WriteDword(0x2000);
        EXPECT_EQ(c->GetCurrentPos(), 1) << k.what;
        c->CloseChunk();
        EXPECT_EQ(ClosedWords(*c), (std::vector<DWORD>{1, 0x2000})) << k.what;
    }
}

// Each stored count covers two words, a size and one word of data, so the size claims more than is
// there. 0xFFFFFFF0 is -16 as a signed size, and 0x7FFFFFFF goes past the int range once rounded
// up to a whole word, so a check made after rounding would be fooled.
TEST(ZMStateChunk, SizesFromTheDataNeverPassItsEnd) {
    struct Case {
        const char *what;
        std::vector<DWORD> data;
    } cases[] = {
        {"string longer than the data", {100, 0x41414141}},
        {"negative size", {0xFFFFFFF0, 0x41414141}},
        {"size that overflows when padded", {0x7FFFFFFF, 0x41414141}},
    };
    for (const Case &k : cases) {
        std::vector<DWORD> words = {static_cast<DWORD>(k.data.size())};
        words.insert(words.end(), k.data.begin(), k.data.end());
        ChunkPtr c = Load(StoredForm(0, 1, ZM_CHUNK_VERSION, 0, words));
        ASSERT_TRUE(c);
        char *text = reinterpret_cast<char *>(1);
        EXPECT_EQ(c->ReadString(&text), 0) << k.what;
        EXPECT_EQ(text, nullptr) << k.what;
        EXPECT_TRUE(c->HasReadError()) << k.what;
        c->StartRead();
        char destination[256];
        // The size of 100 fits the 256-byte destination, so it is the end of the data and not the
        // capacity that has to reject it.
        EXPECT_EQ(c->ReadAndFillBufferDwords(destination, sizeof(destination)), 0) << k.what;
    }
}

// The chunk holds a size word of 12, three data words and then 99, five words in all.
TEST(ZMStateChunk, BufferReadsRespectTheDestinationCapacity) {
    ChunkPtr c = NewChunk();
    const char twelve[12] = "hello world";
    c->WriteBufferDwords(12, twelve);
    c->WriteInt(99);
    c->StartRead();
    char small[8];
    memset(small, '#', sizeof(small));
    // A buffer that does not fit is refused whole: nothing is copied, not even the 8 bytes there
    // is room for, and the error is set.
    EXPECT_EQ(c->ReadAndFillBufferDwords(small, sizeof(small)), 0);
    EXPECT_EQ(std::string(small, 8), "########");
    EXPECT_TRUE(c->HasReadError());

    c->StartRead();
    EXPECT_EQ(c->ReadAndFillBufferDwords(nullptr, 0), 0); // skips the data
    EXPECT_EQ(c->ReadInt(), 99);

    c->StartRead();
    // Passes the size and two data words, which leaves the last data word and the 99.
    c->Skip(3);
    char tail[12];
    memset(tail, '#', sizeof(tail));
    c->ReadAndFillBufferNoSize(12, tail); // 12 bytes asked, 8 left
    // The short read zeroes the full requested length instead of handing over the 8 bytes it could
    // have had.
    EXPECT_EQ(std::string(tail, 12), std::string(12, '\0'));
}

TEST(ZMStateChunk, StoredStringWithoutTerminatorStaysInside) {
    // Size 4 and four letters: the copy is still terminated.
    ChunkPtr c = Load(StoredForm(0, 1, ZM_CHUNK_VERSION, 0, {2, 4, 0x64636261}));
    ASSERT_TRUE(c);
    char *text = nullptr;
    EXPECT_EQ(c->ReadString(&text), 4);
    EXPECT_STREQ(text, "abc");
    YxMemoryManager::Instance()->Free(text);
    c->StartRead();
    // The two forms differ on such data: the char pointer form gives up the fourth letter for the
    // terminator, while the XString form keeps all four.
    EXPECT_EQ(c->ReadString(), XString("abcd"));
}

// The first write after reading discards the old content instead of appending to it. The result is
// three words: identifier 2, a link of 0 because no identifier follows, and the 6.
TEST(ZMStateChunk, WritingOnAReadChunkStartsAfresh) {
    ChunkPtr c = NewChunk();
    c->WriteIdentifier(1);
    c->WriteInt(5);
    c->StartRead();
    EXPECT_EQ(c->SeekIdentifier(1), 1);
    c->WriteIdentifier(2);
    c->WriteInt(6);
    c->CloseChunk();
    EXPECT_EQ(ClosedWords(*c), (std::vector<DWORD>{3, 2, 0, 6}));
}

TEST(ZMStateChunk, WriterGrowsAndKeepsLockedWords) {
    ChunkPtr c = NewChunk();
    c->StartWrite();
    // Locking gives access to words at the current position but does not move it. Skip must follow
    // to make them part of the data.
    DWORD *room = c->LockWriteBuffer(3);
    room[0] = 1;
    room[1] = 2;
    room[2] = 3;
    // Words locked and not yet skipped over move with the data as they grow.
    room = c->LockWriteBuffer(5000);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room[0], 1u);
    EXPECT_EQ(room[2], 3u);
    EXPECT_EQ(room[3], 0u);
    c->Skip(3);
    EXPECT_EQ(c->GetCurrentPos(), 3);
    for (int i = 0; i < 1000; ++i)
        c->WriteInt(i);
    c->UpdateDataSize();
    c->StartRead();
    // Three skipped words and 1000 written ones count; the rest of the 5000 locked words does not.
    EXPECT_EQ(c->GetDataSize(), 4 * 1003);
    const DWORD *read = c->LockReadBuffer();
    EXPECT_EQ(read[2], 3u);
    c->Skip(1002);
    // Word 1002 is the last one, and with three words in front of the loop it holds 1002 - 3 =
    // 999.
    EXPECT_EQ(c->ReadInt(), 999);
}

// Growth by a filled write leaves the rest of the new room uncleared until
// it is asked for: words skipped or locked afterwards still read as zero.
TEST(ZMStateChunk, WordsSkippedAfterALargeWriteAreZero) {
    ChunkPtr c = NewChunk();
    c->StartWrite();
    // A recognizable non-zero pattern, so that stale words cannot pass for cleared ones.
    std::vector<DWORD> filled(700, 0xA5A5A5A5u);
    for (int round = 0; round < 3; ++round) {
        c->WriteBufferNoSize(static_cast<int>(filled.size() * 4), filled.data());
        DWORD *room = c->LockWriteBuffer(5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(room[i], 0u) << round << " " << i;
        // Only the first 5 of these 300 words were locked before, so the other 295 must be cleared
        // by the skip itself.
        c->Skip(300);
        c->WriteInt(round);
    }
    c->CloseChunk();
    std::vector<DWORD> words = ClosedWords(*c);
    // Each round adds 700 filled words, 300 skipped ones and one integer: 1001 words, behind the
    // leading count.
    ASSERT_EQ(words.size(), 1u + 3 * 1001);
    for (int round = 0; round < 3; ++round) {
        const DWORD *section = words.data() + 1 + round * 1001;
        EXPECT_EQ(section[0], 0xA5A5A5A5u);
        EXPECT_EQ(section[699], 0xA5A5A5A5u);
        for (int i = 700; i < 1000; ++i)
            ASSERT_EQ(section[i], 0u) << round << " " << i;
        EXPECT_EQ(section[1000], DWORD(round));
    }
}

// Writers start in storage an earlier writer gave up (the last one's, or a
// large block the memory manager kept), holding that writer's words: words
// the new writer skips or locks read as zero, and words it writes keep their
// places while the data grow past the storage it started in.
TEST(ZMStateChunk, WordsOfAnEarlierWriterNeverShowInTheNext) {
    YxMemoryManager *memory = YxMemoryManager::Instance();
    const int largeWords = static_cast<int>(YxMemoryManager::kLargeBlockBytes / 4);
    struct Case {
        const char *what;
        int earlierWords;
        BOOL keptBlock; // the new writer grows into a kept block, not the last storage
    } cases[] = {
        {"small storage of the last writer", 700, FALSE},
        {"large storage of the last writer", largeWords, FALSE},
        {"a kept large block", largeWords, TRUE},
    };
    for (const Case &k : cases) {
        std::vector<DWORD> filled(k.earlierWords, 0xA5A5A5A5u);
        const DWORD *earlierBase;
        {
            // Both chunks end with this block and give up their storage, which is how the next
            // writers come to start in used words.
            ChunkPtr earlier = NewChunk(), second = NewChunk();
            earlier->StartWrite();
            earlier->WriteBufferNoSize(k.earlierWords * 4, filled.data());
            // The lock returns the address of the current position, which is k.earlierWords past
            // the start, so the subtraction gives the base of the storage. It is kept only to
            // compare addresses later.
            earlierBase = earlier->LockWriteBuffer(0) - k.earlierWords;
            if (k.keptBlock) {
                // One of two storages given up is kept by the memory manager.
                second->StartWrite();
                second->WriteBufferNoSize(k.earlierWords * 4, filled.data());
            }
        }
        // The last storage goes to a writer that stays open.
        ChunkPtr holder = NewChunk();
        // Starting the holder takes the last storage away, which forces the next writer to grow
        // into the kept block. In the other cases the holder stays unstarted and leaves that
        // storage for the writer under test.
        if (k.keptBlock)
            holder->StartWrite();
        size_t kept = memory->GetKeptLargeBytes();
        ChunkPtr c = NewChunk();
        c->StartWrite();
        c->WriteInt(7);
        // With the 7 written before, the position is now exactly where the earlier writer stopped,
        // and everything skipped lies over its old pattern.
        c->Skip(k.earlierWords - 1);
        // These checks prove the intended reuse took place; without it the zero checks would say
        // nothing. A kept block shows as a drop of 8 bytes per earlier word, the last storage as
        // an unchanged base address.
        if (k.keptBlock)
            EXPECT_EQ(memory->GetKeptLargeBytes(), kept - 8 * k.earlierWords) << k.what;
        else
            EXPECT_EQ(c->LockWriteBuffer(0), earlierBase + k.earlierWords) << k.what;
        DWORD *room = c->LockWriteBuffer(1);
        ASSERT_NE(room, nullptr) << k.what;
        EXPECT_EQ(room[0], 0u) << k.what;
        // Together with the words before, this makes 3 * earlierWords + 5, for example 2105 words
        // when the earlier writer had 700, so the new writer has to grow while it writes.
        const int written = 2 * k.earlierWords + 5;
        for (int i = 0; i < written; ++i)
            c->WriteDword(0x10000 + i);
        c->CloseChunk();
        std::vector<DWORD> stored = ClosedWords(*c);
        ASSERT_EQ(stored.size(), 1u + k.earlierWords + written) << k.what;
        EXPECT_EQ(stored[1], 7u) << k.what;
        for (int i = 2; i <= k.earlierWords; ++i)
            ASSERT_EQ(stored[i], 0u) << k.what << " " << i;
        for (int i = 0; i < written; ++i)
            ASSERT_EQ(stored[1 + k.earlierWords + i], DWORD(0x10000 + i)) << k.what << " " << i;
    }
}

TEST(ZMStateChunk, CopiesKeepTheirOwnReaderAndWriter) {
    ChunkPtr c = NewChunk(4);
    c->WriteIdentifier(1);
    c->WriteInt(11);
    c->WriteInt(12);
    // Copying an open writer carries over its words and its position, and each side can then go on
    // alone. The original ends with four words and the copy with five, each plus the count.
    ChunkPtr writing(ZMCopyStateChunk(c.get()));
    writing->WriteInt(13);
    c->CloseChunk();
    writing->CloseChunk();
    EXPECT_EQ(ClosedWords(*c).size(), 5u);
    EXPECT_EQ(ClosedWords(*writing).size(), 6u);

    c->StartRead();
    c->SeekIdentifier(1);
    EXPECT_EQ(c->ReadInt(), 11);
    ChunkPtr reading(ZMCopyStateChunk(c.get()));
    EXPECT_EQ(reading->GetChunkClassID(), 4);
    // The copy takes over the read position, so it continues with 12. The original still reads its
    // own 12 afterwards, since the two positions are separate.
    EXPECT_EQ(reading->ReadInt(), 12);
    EXPECT_EQ(c->ReadInt(), 12);
    EXPECT_EQ(ZMCopyStateChunk(nullptr), nullptr);
}

TEST(ZMStateChunk, ClearDropsEverything) {
    ChunkPtr c = NewChunk(9);
    c->WriteInt(1);
    // An object ID gives the chunk an ID list as well as data, so Clear has more than the buffer
    // to drop.
    c->WriteObjectID(5);
    c->CloseChunk();
    c->Clear();
    EXPECT_EQ(c->GetChunkClassID(), 0);
    EXPECT_EQ(c->GetDataSize(), 0);
    EXPECT_EQ(c->GetCurrentPos(), 0);
    // The lists went with the buffer: what it stores reads back.
    EXPECT_EQ(c->GetFlags(), ZM_CHUNK_DYNAMIC);
    ChunkPtr back = Load(Stored(*c));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetDataSize(), 0);
    ZMDeleteStateChunk(nullptr);
}

TEST(ZMStateChunk, NeverWrittenChunkStoresAsAnEmptyChunk) {
    // What an object's save returns when it has nothing to say.
    ChunkPtr fresh = NewChunk(9);
    fresh->SetDataVersion(2);
    std::vector<BYTE> stored = Stored(*fresh);
    // Class ID and data version survive although nothing was ever written or closed, and the count
    // is 0, just as for a chunk closed empty.
    EXPECT_EQ(stored, StoredForm(2, 9, ZM_CHUNK_VERSION, ZM_CHUNK_DYNAMIC, {0}));
    ChunkPtr back = Load(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetChunkClassID(), 9);
    EXPECT_EQ(back->GetDataVersion(), 2);
    EXPECT_EQ(back->GetDataSize(), 0);
    EXPECT_EQ(back->SeekIdentifier(1), 0);
    EXPECT_EQ(Stored(*back), stored);
}

// Words written one at a time keep their order and positions while the data
// grow under them, whatever out-of-line write comes between.
TEST(ZMStateChunk, WordWritesAcrossEveryGrowthKeepTheirOrder) {
    struct Case {
        const char *what;
        // Besides writing to the chunk, each step appends the words it must have produced to the
        // expected list, keeping both in step.
        void (*between)(ZMStateChunk &, std::vector<DWORD> &);
    } cases[] = {
        {"words only", [](ZMStateChunk &, std::vector<DWORD> &) {}},
        {"a float",
         [](ZMStateChunk &c, std::vector<DWORD> &words) {
             c.WriteFloat(1.0f);
             words.push_back(0x3F800000u);
         }},
        {"a padded buffer",
         [](ZMStateChunk &c, std::vector<DWORD> &words) {
             c.WriteBufferNoSize(3, "xyz");
             // Three letters are padded to one word with a zero byte on top.
             words.push_back(0x007A7978u);
         }},
        {"a locked word",
         [](ZMStateChunk &c, std::vector<DWORD> &words) {
             *c.LockWriteBuffer(1) = 0xC0FFEEu;
             c.Skip(1);
             words.push_back(0xC0FFEEu);
         }},
    };
    for (const Case &k : cases) {
        ChunkPtr c = NewChunk();
        c->StartWrite();
        std::vector<DWORD> expected;
        // The step in between runs when i is 3, 10, 17 and so on, 300 times, so the cases that add
        // a word end with 2400.
        for (DWORD i = 0; i < 2100; ++i) {
            c->WriteDword(0x5000 + i);
            expected.push_back(0x5000 + i);
            if (i % 7 == 3)
                k.between(*c, expected);
            // Checking the position after each round names the first write that went wrong, which
            // a comparison at the end would not.
            ASSERT_EQ(c->GetCurrentPos(), static_cast<int>(expected.size())) << k.what << " " << i;
        }
        std::vector<DWORD> closed = ClosedWords(*c);
        // Puts the count in front to match the form ClosedWords returns.
        expected.insert(expected.begin(), static_cast<DWORD>(expected.size()));
        EXPECT_EQ(closed, expected) << k.what;
    }
}

// The last word reads back; the read after it yields 0, sets the error and
// leaves the position at the end: in a chunk that starts reading by itself
// and in a copy of one that reads, which reads on in its own words.
TEST(ZMStateChunk, WordReadsEndExactlyAtTheLastWord) {
    struct Case {
        const char *what;
        // The number of words already consumed when the reader is handed over, so the loop knows
        // which value comes next.
        int from;
        ChunkPtr (*reader)(ZMStateChunk &);
    } cases[] = {
        {"never started", 0, [](ZMStateChunk &c) { return ChunkPtr(ZMCopyStateChunk(&c)); }},
        {"a copy", 1,
         [](ZMStateChunk &c) {
             c.StartRead();
             c.ReadDword();
             ChunkPtr copy(ZMCopyStateChunk(&c));
             // Clearing the original before the copy is used shows that the copy does not read
             // from the original's buffer.
             c.Clear();
             return copy;
         }},
    };
    for (const Case &k : cases) {
        ChunkPtr c = NewChunk();
        for (DWORD word = 1; word <= 3; ++word)
            c->WriteDword(word * 11);
        c->CloseChunk();
        ChunkPtr r = k.reader(*c);
        for (int i = k.from; i < 3; ++i)
            EXPECT_EQ(r->ReadDword(), DWORD(11 * (i + 1))) << k.what;
        EXPECT_FALSE(r->HasReadError()) << k.what;
        EXPECT_EQ(r->GetCurrentPos(), 3) << k.what;
        EXPECT_EQ(r->ReadDword(), 0u) << k.what;
        EXPECT_TRUE(r->HasReadError()) << k.what;
        // A failed read does not advance, so the position cannot run past the data however often a
        // caller reads on.
        EXPECT_EQ(r->GetCurrentPos(), 3) << k.what;
        r->StartRead();
        EXPECT_EQ(r->ReadDword(), 11u) << k.what;
    }
}

// A derived chunk that takes over its base's writer goes on writing after
// the base's words, not over them.
TEST(ZMStateChunk, ExtendedChunkWritesAfterItsBasePart) {
    ChunkPtr base = NewChunk(2);
    base->WriteIdentifier(0x10);
    base->WriteInt(1);
    // The base is released into the call because the derived chunk takes it over; keeping it in
    // its ChunkPtr would delete it twice. Position 3 is the identifier pair plus one integer.
    ChunkPtr derived(ZMExtendStateChunk(5, base.release(), nullptr));
    EXPECT_EQ(derived->GetCurrentPos(), 3);
    derived->WriteInt(2);
    derived->CloseChunk();
    EXPECT_EQ(ClosedWords(*derived), (std::vector<DWORD>{4, 0x10, 0, 1, 2}));
}

// Closed buffers of every size up to past the largest pooled block: each
// stores back byte for byte, and a copy, a rewritten chunk and the
// original each keep their own words.
TEST(ZMStateChunk, BuffersOfEverySizeKeepTheirWords) {
    std::vector<ChunkPtr> kept;
    // Every size from 0 to 8 is tried, then every seventh up to 295, covering the smallest buffers
    // one by one and the larger ones in steps.
    for (int words = 0; words <= 300; words += words < 8 ? 1 : 7) {
        SCOPED_TRACE(words);
        ChunkPtr written = NewChunk(1);
        written->WriteIdentifier(0x11);
        for (int i = 0; i < words; ++i)
            written->WriteDword(0xA0000000u + 1000u * words + i);
        const std::vector<BYTE> stored = Stored(*written);
        ChunkPtr read = Load(stored);
        ASSERT_TRUE(read);
        ChunkPtr copy(ZMCopyStateChunk(read.get()));
        ChunkPtr rewritten = Load(stored);
        ASSERT_TRUE(rewritten);
        // Rewriting one chunk loaded from the same bytes must leave the other and its copy
        // untouched, which the comparisons below confirm.
        rewritten->StartWrite();
        rewritten->WriteDword(7);
        EXPECT_EQ(Stored(*read), stored);
        EXPECT_EQ(Stored(*copy), stored);
        EXPECT_EQ(ClosedWords(*rewritten), (std::vector<DWORD>{1, 7}));
        EXPECT_EQ(read->GetDataSize(), 4 * (words + 2));
        // Chunks stay alive until all sizes are done, so the final loop also catches a buffer
        // overwritten by a chunk made later.
        kept.push_back(std::move(read));
        kept.push_back(std::move(copy));
    }
    for (size_t k = 0; k < kept.size(); ++k) {
        // The two words of the identifier pair are taken off to get back the number of values
        // written.
        int words = kept[k]->GetDataSize() / 4 - 2;
        kept[k]->StartRead();
        ASSERT_EQ(kept[k]->SeekIdentifier(0x11), 1) << k;
        for (int i = 0; i < words; ++i)
            ASSERT_EQ(kept[k]->ReadDword(), 0xA0000000u + 1000u * words + i) << k << " word " << i;
        EXPECT_FALSE(kept[k]->HasReadError());
    }
}

namespace {

// Words 0-1 and 7-8 are identifier pairs; word 4 is a negative size.
void WriteReadingContent(ZMStateChunk &c) {
    // The scripts below depend on these positions: the GUID is at words 5 and 6, the string size
    // at 9, its text at 10, the 9 at 11 and the object ID sequence starts at 12.
    c.StartWrite();
    c.WriteIdentifier(1);
    c.WriteInt(7);
    c.WriteInt(8);
    c.WriteInt(-5);
    c.WriteGuid(kGuid);
    c.WriteIdentifier(2);
    c.WriteString("abc");
    c.WriteInt(9);
    c.StartObjectIDSequence(2);
    c.WriteObjectIDSequence(3);
    c.WriteObjectIDSequence(4);
    c.WriteObjectID(6);
    c.CloseChunk();
}

typedef std::vector<long long> Trace;

// Position and error are recorded with each value, so two readers that return the same value but
// stand in different places still differ.
void Note(Trace &t, ZMStateChunk &c, long long iValue) {
    t.push_back(iValue);
    t.push_back(c.GetCurrentPos());
    t.push_back(c.HasReadError());
}

} // namespace

// A closed chunk read without StartRead reads as one whose reading was
// started, however it came to be closed and whatever follows its first
// word reads.
TEST(ZMStateChunk, ReadsWithoutAStartMatchStartedReads) {
    struct Source {
        const char *what;
        ChunkPtr (*make)();
    } sources[] = {
        {"closed",
         [] {
             ChunkPtr c = NewChunk();
             WriteReadingContent(*c);
             return c;
         }},
        {"loaded",
         [] {
             ChunkPtr c = NewChunk();
             WriteReadingContent(*c);
             return Load(Stored(*c));
         }},
        {"copied",
         [] {
             ChunkPtr c = NewChunk();
             WriteReadingContent(*c);
             return ChunkPtr(ZMCopyStateChunk(c.get()));
         }},
        {"extended",
         [] {
             // Created as a plain pointer because AddChunkAndDelete takes it over.
             ZMStateChunk *base = ZMCreateStateChunk(1);
             WriteReadingContent(*base);
             ChunkPtr c = NewChunk(2);
             c->StartWrite();
             c->AddChunkAndDelete(base);
             return c;
         }},
    };
    struct Script {
        const char *what;
        void (*run)(ZMStateChunk &, Trace &);
    } scripts[] = {
        {"words then skip",
         [](ZMStateChunk &c, Trace &t) {
             Note(t, c, c.ReadInt());
             Note(t, c, c.ReadInt());
             c.Skip(3);
             Note(t, c, c.ReadInt());
         }},
        {"words then a copy",
         [](ZMStateChunk &c, Trace &t) {
             c.ReadInt();
             // The two reads consume the first identifier pair, so the copy reads the 7 in word 2,
             // skips the 8 and reads -5, while the original must still get the 7.
             c.ReadInt();
             ChunkPtr copy(ZMCopyStateChunk(&c));
             Note(t, *copy, copy->ReadInt());
             copy->Skip(1);
             Note(t, *copy, copy->ReadInt());
             Note(t, c, c.ReadInt());
         }},
        {"past the end",
         [](ZMStateChunk &c, Trace &t) {
             for (int i = 0; i < 20; ++i)
                 Note(t, c, c.ReadDword());
             c.Skip(1);
             Note(t, c, 0);
             c.StartRead();
             Note(t, c, c.ReadInt());
         }},
        {"words then seeks",
         [](ZMStateChunk &c, Trace &t) {
             c.ReadInt();
             Note(t, c, c.SeekIdentifier(2));
             Note(t, c, static_cast<long long>(c.ReadString().Length()));
             Note(t, c, c.ReadInt());
             // The search goes round from identifier 2 to identifier 1, whose section is words 2
             // to 6, that is 20 bytes, and the read after it gives 7.
             Note(t, c, c.SeekIdentifierAndReturnSize(1));
             Note(t, c, c.ReadInt());
         }},
        {"words then a failing string",
         [](ZMStateChunk &c, Trace &t) {
             // Four reads stop in front of the -5, which the string read then takes as its size
             // and has to reject.
             for (int i = 0; i < 4; ++i)
                 c.ReadInt();
             Note(t, c, c.ReadString().Length());
             Note(t, c, c.ReadInt());
         }},
        {"words then a pair",
         [](ZMStateChunk &c, Trace &t) {
             for (int i = 0; i < 5; ++i)
                 c.ReadInt();
             ZMGUID guid = c.ReadGuid();
             Note(t, c, guid.d1 + 1000LL * guid.d2);
             Note(t, c, c.ReadInt());
         }},
        {"words then the buffer",
         [](ZMStateChunk &c, Trace &t) {
             c.ReadInt();
             c.ReadInt();
             const DWORD *words = c.LockReadBuffer();
             Note(t, c, words ? words[0] : -1);
         }},
        {"words then a sequence",
         [](ZMStateChunk &c, Trace &t) {
             // Twelve reads end exactly at the start of the sequence, so the array is read from
             // its proper beginning.
             for (int i = 0; i < 12; ++i)
                 c.ReadInt();
             const XArray<ZM_ID> *ids = c.ReadObjectIDArray();
             Note(t, c, ids->Size());
             for (int i = 0; i < ids->Size(); ++i)
                 Note(t, c, (*ids)[i]);
             Note(t, c, c.ReadObjectID());
         }},
    };
    for (const Source &source : sources) {
        for (const Script &script : scripts) {
            Trace started, unstarted;
            // Each script needs two fresh chunks from the same source, since reading changes a
            // chunk's state.
            ChunkPtr a = source.make();
            ChunkPtr b = source.make();
            ASSERT_TRUE(a && b) << source.what;
            a->StartRead();
            script.run(*a, started);
            script.run(*b, unstarted);
            EXPECT_EQ(unstarted, started) << source.what << ", " << script.what;
            // Each note adds three entries, so this requires at least one; otherwise two empty
            // traces would count as a match.
            EXPECT_GT(started.size(), 2u) << source.what << ", " << script.what;
        }
    }
}

// Before its first read a chunk without a reader has no position to move.
TEST(ZMStateChunk, SkipBeforeTheFirstReadPassesOverNothing) {
    ChunkPtr c = NewChunk();
    WriteReadingContent(*c);
    c->Skip(2);
    EXPECT_EQ(c->GetCurrentPos(), 0);
    // The skip was dropped, not held back for later: the read gives word 0, the identifier 1.
    // After a StartRead the same skip would have led to the 7 in word 2.
    EXPECT_EQ(c->ReadInt(), 1);
    EXPECT_FALSE(c->HasReadError());
}
