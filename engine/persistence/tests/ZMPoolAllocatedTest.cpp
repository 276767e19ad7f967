#include "engine/persistence/ZMPoolAllocated.h"
#include "engine/persistence/ZMDataStream.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/files/YxOutputFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr ZM_CLASSID kChunkClass = 1;

// A record of a size class nothing else of the tests uses, which notes its
// destruction and fails the test when it is destroyed twice.
struct Record : ZMPoolAllocated {
    explicit Record(int iValue) : value(iValue) { ++s_Live; }
    ~Record() {
        EXPECT_EQ(value, kAlive) << "destroyed twice or overwritten";
        value = 0;
        --s_Live;
    }
    static constexpr int kAlive = 0x600D;
    static inline int s_Live = 0;
    int value;
    char padding[1000];
};

// The pool's occupation of a size class in the memory report, -1 before
// the pool exists.
int PoolOccupation(size_t iBytes) {
    const std::string name = "ZMPoolAllocatedTest_Report";
    EXPECT_TRUE(YxMemoryManager::Instance()->WriteReport(name.c_str()));
    const std::string path = std::string(YxGetProgramFolder().CStr()) + name + ".txt";
    std::string text;
    if (FILE *file = fopen(path.c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = fread(buffer, 1, sizeof(buffer), file)) > 0;)
            text.append(buffer, got);
        fclose(file);
    }
    remove(path.c_str());
    char line[64];
    snprintf(line, sizeof(line), " Pool %10d : ", static_cast<int>((iBytes + 3) / 4 * 4));
    const size_t at = text.find(line);
    return at == std::string::npos ? -1 : atoi(text.c_str() + text.find("Occupation : ", at) + 13);
}

int RecordOccupation() {
    return PoolOccupation(sizeof(Record));
}

// The stored form of a chunk of iWords data words counting up from iFirst.
std::vector<BYTE> StoredWords(int iWords, DWORD iFirst) {
    ZMStateChunk chunk(kChunkClass, nullptr);
    chunk.StartWrite();
    for (int i = 0; i < iWords; ++i)
        chunk.WriteDword(iFirst + i);
    std::vector<BYTE> bytes(chunk.WriteStoredForm(nullptr));
    chunk.WriteStoredForm(bytes.data());
    return bytes;
}

ZMStateChunk *ReadChunk(const std::vector<BYTE> &iStored) {
    ZMMemoryDataStream stream(static_cast<int>(iStored.size()), const_cast<BYTE *>(iStored.data()));
    return stream.ReadStateChunk(static_cast<int>(iStored.size()), nullptr);
}

} // namespace

// Many records deleted together, nulls among them and more than one batch:
// each is destroyed once, and every block is free again afterwards.
TEST(ZMPoolBatchDelete, DestroysEachObjectOnceAndGivesEveryBlockBack) {
    std::vector<Record *> records;
    for (int i = 0; i < 700; ++i)
        records.push_back(i % 7 == 3 ? nullptr : new Record(Record::kAlive));
    ASSERT_EQ(Record::s_Live, 600);
    ASSERT_GT(RecordOccupation(), 0);
    {
        ZMPoolBatchDelete<Record> batch;
        for (Record *record : records)
            batch.Delete(record);
        EXPECT_EQ(Record::s_Live, 0) << "destroyed at once, given back later";
    }
    EXPECT_EQ(RecordOccupation(), 0) << "every block is back in the pool";
    // A block handed out again holds a record of its own.
    Record *again = new Record(Record::kAlive);
    delete again;
}

// State chunks made with data and dropped together leave nothing behind.
TEST(ZMPoolBatchDelete, StateChunksWithReadersGoTogether) {
    std::vector<ZMStateChunk *> chunks;
    for (int i = 0; i < 600; ++i) {
        ZMStateChunk *chunk = ZMCreateStateChunk(kChunkClass);
        chunk->StartWrite();
        chunk->WriteInt(i);
        chunk->CloseChunk();
        chunk->StartRead();
        chunks.push_back(chunk);
    }
    {
        ZMPoolBatchDelete<ZMStateChunk> batch;
        for (ZMStateChunk *chunk : chunks)
            batch.Delete(chunk);
    }
    for (int i = 0; i < 600; ++i) {
        ZMStateChunk *chunk = ZMCreateStateChunk(kChunkClass);
        chunk->StartWrite();
        chunk->WriteInt(i + 1);
        chunk->CloseChunk();
        chunk->StartRead();
        EXPECT_EQ(chunk->ReadInt(), i + 1);
        ZMDeleteStateChunk(chunk);
    }
}

// Chunks read from small stored forms hold their words in their own block:
// read back, dropped one by one or together, each gives back the block of
// its own size, and a form too large for the block still reads.
TEST(ZMPoolBatchDelete, ChunksReadFromStoredFormsGiveTheirBlocksBack) {
    constexpr int kWords = 161; // with the count word, a block size no other test makes
    const size_t block = sizeof(ZMStateChunk) + (kWords + 1) * sizeof(DWORD);
    ASSERT_LE(block, YxMemoryManager::kLargestPoolSize);
    int before = PoolOccupation(block);
    std::vector<ZMStateChunk *> chunks;
    for (int i = 0; i < 300; ++i) {
        ZMStateChunk *chunk = ReadChunk(StoredWords(kWords, 1000 * i));
        ASSERT_TRUE(chunk);
        chunks.push_back(chunk);
    }
    EXPECT_GT(PoolOccupation(block), before < 0 ? 0 : before) << "the words share the chunks' blocks";
    for (int i = 0; i < 300; ++i) {
        ZMStateChunk *chunk = chunks[i];
        for (int w = 0; w < kWords; ++w)
            ASSERT_EQ(chunk->ReadDword(), DWORD(1000 * i + w)) << i;
        EXPECT_FALSE(chunk->HasReadError());
    }
    for (int i = 0; i < 300; i += 3)
        ZMDeleteStateChunk(chunks[i]);
    {
        ZMPoolBatchDelete<ZMStateChunk> batch;
        for (int i = 0; i < 300; ++i)
            if (i % 3)
                batch.Delete(chunks[i]);
    }
    EXPECT_EQ(PoolOccupation(block), before < 0 ? 0 : before);

    // The same chunk reads a larger form, then a smaller one again.
    ZMStateChunk *chunk = ReadChunk(StoredWords(4, 7));
    ASSERT_TRUE(chunk);
    for (int words : {600, 3}) {
        std::vector<BYTE> stored = StoredWords(words, 50);
        ASSERT_TRUE(chunk->ReadStoredForm(stored.data(), static_cast<int>(stored.size())));
        for (int w = 0; w < words; ++w)
            ASSERT_EQ(chunk->ReadDword(), DWORD(50 + w)) << words;
        EXPECT_FALSE(chunk->HasReadError()) << words;
    }
    ZMDeleteStateChunk(chunk);
}

// A chunk that takes over a read chunk keeps its words after the read
// chunk's block is handed out again, and its copies and rewrites too.
TEST(ZMPoolBatchDelete, WordsTakenFromAReadChunkOutliveItsBlock) {
    ZMStateChunk *read = ReadChunk(StoredWords(20, 300));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ReadDword(), 300u);
    ZMStateChunk *taker = ZMCreateStateChunk(kChunkClass);
    taker->StartWrite();
    taker->AddChunkAndDelete(read);
    // The freed block, of the same size, now holds other words.
    ZMStateChunk *reuse = ReadChunk(StoredWords(20, 900));
    ASSERT_TRUE(reuse);
    for (int w = 1; w < 20; ++w)
        ASSERT_EQ(taker->ReadDword(), DWORD(300 + w));
    EXPECT_FALSE(taker->HasReadError());
    taker->StartRead();
    EXPECT_EQ(taker->ReadDword(), 300u);

    ZMStateChunk *copy = ZMCopyStateChunk(reuse);
    ZMDeleteStateChunk(reuse);
    EXPECT_EQ(copy->ReadDword(), 900u);
    copy->StartWrite();
    copy->WriteDword(5);
    copy->CloseChunk();
    EXPECT_EQ(copy->ReadDword(), 5u);
    ZMDeleteStateChunk(copy);
    ZMDeleteStateChunk(taker);
}
