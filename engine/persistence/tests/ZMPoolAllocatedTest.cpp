#include "engine/persistence/ZMPoolAllocated.h"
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

// The pool's occupation of the records' size class in the memory report.
int RecordOccupation() {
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
    snprintf(line, sizeof(line), " Pool %10d : ", static_cast<int>((sizeof(Record) + 3) / 4 * 4));
    const size_t at = text.find(line);
    return at == std::string::npos ? -1 : atoi(text.c_str() + text.find("Occupation : ", at) + 13);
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
