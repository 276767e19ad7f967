// Fuzzes the reading of state chunks: a stored form as a composition holds
// it, then a run of typed reads, searches, nested sub-chunks, renumberings,
// a merge and a store/reload, as loaders do them.
//
// Input: one byte n, n bytes naming the reads, then the stored form.

#include "foundation/testing/YxFuzzSeeds.h"

#include "engine/persistence/ZMStateChunk.h"
#include "foundation/memory/YxMemoryManager.h"

#include <cstring>

namespace {

// The seeds store their manager values under this id and case 17 of Read renumbers under it, so
// both must use the same one for the renumbering to meet a seeded value.
constexpr ZMGUID kManager(0x466A0FAC, 0);
// Bounds the recursion between Read and ReadAll. A sub-chunk met at depth 8 is still taken out and
// deleted, but its contents are not read.
constexpr int kMaxNesting = 8;

class PlusOne : public ZMObjectIdMap {
public:
    ZM_ID Map(ZM_ID iID) const override { return iID + 1; }
};

// Aborting makes the fuzzing engine record the input as a failure; a plain return would count as
// success.
void Fail(const char *iWhat) {
    std::fprintf(stderr, "%s\n", iWhat);
    std::abort();
}

void ReadAll(ZMStateChunk &ioChunk, const unsigned char *iOps, size_t iCount, int iDepth);

// Runs one step: iOp % 20 picks it, and the seeks and skips take iOp >> 5, 0 to 7, as their
// argument. Op 54 is 54 % 20 = 14 with 54 >> 5 = 1, a search for identifier 1. Steps share the
// chunk's read position, so each begins where the one before it stopped.
void Read(ZMStateChunk &ioChunk, unsigned char iOp, int iDepth) {
    char small[16];
    switch (iOp % 20) {
    case 0:
        ioChunk.ReadInt();
        break;
    case 1:
        ioChunk.ReadGuid();
        break;
    case 2: {
        YxMatrix m;
        ioChunk.ReadMatrix(m);
        break;
    }
    case 3: {
        void *buffer = nullptr;
        ioChunk.ReadBuffer(&buffer);
        // The buffer is the caller's to delete. It stays null when the read sets nothing, which
        // delete[] accepts.
        delete[] static_cast<unsigned char *>(buffer);
        break;
    }
    case 4:
        ioChunk.ReadAndFillBuffer(small, sizeof(small));
        break;
    case 5:
        ioChunk.ReadAndFillBufferNoSize(sizeof(small), small);
        break;
    case 6:
        ioChunk.ReadString();
        break;
    case 7: {
        char *text = nullptr;
        ioChunk.ReadString(&text);
        ZMStateChunk *sub = ZMCreateStateChunk(0);
        sub->WriteString(text); // the text must end inside its allocation
        ZMDeleteStateChunk(sub);
        if (text)
            YxMemoryManager::Instance()->Free(text);
        break;
    }
    case 8:
        ioChunk.ReadObjectID();
        break;
    case 9:
        ioChunk.ReadObjectIDArray();
        break;
    case 10:
        ioChunk.StartReadSequence();
        break;
    case 11: {
        ZMGUID manager;
        int count = ioChunk.StartManagerReadSequence(&manager);
        // The count comes from the stored bytes, so the cap keeps a huge one from costing time; 0
        // or less reads nothing.
        for (int i = 0; i < count && i < 64; ++i)
            ioChunk.ReadManagerIntSequence();
        break;
    }
    case 12:
    case 13: {
        ZMStateChunk *sub = ioChunk.ReadSubChunk(iOp % 20 == 13);
        if (sub && iDepth < kMaxNesting) {
            // These steps hold a single sub-chunk read, 12, so each level opens at most one more
            // and the work grows with the depth, not as a power of it.
            const unsigned char ops[] = {0, 3, 6, 8, 12, 16, 17, 18};
            ReadAll(*sub, ops, sizeof(ops), iDepth + 1);
        }
        ZMDeleteStateChunk(sub);
        break;
    }
    case 14:
        ioChunk.SeekIdentifier(iOp >> 5);
        break;
    case 15:
        ioChunk.SeekIdentifierAndReturnSize(iOp >> 5);
        break;
    case 16:
        ioChunk.RemapObjects(PlusOne());
        break;
    case 17: {
        const int table[4] = {3, 2, 1, 0};
        ioChunk.RemapManagerInt(kManager, table, 4);
        ioChunk.RemapParameterInt(kManager, table, 4);
        break;
    }
    case 18:
        ioChunk.StartRead();
        break;
    default:
        ioChunk.Skip(iOp >> 5);
        break;
    }
}

void ReadAll(ZMStateChunk &ioChunk, const unsigned char *iOps, size_t iCount, int iDepth) {
    ioChunk.StartRead();
    for (size_t i = 0; i < iCount; ++i)
        Read(ioChunk, iOps[i], iDepth);
}

// The first call, given no buffer, returns the size and the second fills that many bytes, so the
// chunk must not change in between.
FuzzInput StoredFormOf(ZMStateChunk &ioChunk) {
    FuzzInput stored(ioChunk.WriteStoredForm(nullptr));
    ioChunk.WriteStoredForm(stored.data());
    return stored;
}

// A stored form reads back to the same stored form.
void CheckStoredFormIsStable(ZMStateChunk &ioChunk) {
    FuzzInput stored = StoredFormOf(ioChunk);
    ZMStateChunk *back = ZMCreateStateChunk(0);
    if (!back->ReadStoredForm(stored.data(), static_cast<int>(stored.size())))
        Fail("a stored form was refused when read back");
    if (StoredFormOf(*back) != stored)
        Fail("a stored form read back differently");
    ZMDeleteStateChunk(back);
}

// The chunk as a base class's part of a save: the identifier written after
// it must be found along the chain (the base part may hold the same one).
void MergeIntoASave(const ZMStateChunk &iChunk) {
    // The merge takes over and deletes the chunk it is given, so it gets a copy.
    ZMStateChunk *base = ZMCopyStateChunk(&iChunk);
    base->CloseChunk();
    // The word position just after identifier 0x20: identifier 0x10 takes two words and its int
    // one, then come the base's data words, then two for 0x20. A base of 20 bytes gives 3 + 5 + 2
    // = 10. It is worked out here because the merge deletes base.
    const int after = 3 + base->GetDataSize() / 4 + 2;
    ZMStateChunk *derived = ZMCreateStateChunk(5);
    derived->WriteIdentifier(0x10);
    derived->WriteInt(1);
    derived->AddChunkAndDelete(base);
    derived->WriteIdentifier(0x20);
    derived->WriteInt(2);
    derived->CloseChunk();
    BOOL found = FALSE;
    // A hit inside the base part has another position, so the search goes on from it. An
    // identifier takes at least 8 bytes, so size / 8 + 1 tries cover as many as could fit.
    for (int tries = derived->GetDataSize() / 8 + 1; tries > 0 && !found; --tries)
        found = derived->SeekIdentifier(0x20) && derived->GetCurrentPos() == after;
    if (!found || derived->ReadInt() != 2)
        Fail("a merged chunk lost the chain of the chunk it was merged into");
    CheckStoredFormIsStable(*derived);
    ZMDeleteStateChunk(derived);
}

std::vector<FuzzInput> MakeSeeds() {
    std::vector<FuzzInput> seeds;
    const unsigned char ops[] = {14 | 1 << 5, 0, 1, 3, 6, 9, 11, 12, 15 | 2 << 5, 16, 17, 7, 8, 2, 13};
    // Takes over the chunk: it is deleted once its stored form is in the seed.
    auto seed = [&](ZMStateChunk *iChunk) {
        FuzzInput input = {sizeof(ops)};
        FuzzAppend(input, ops, sizeof(ops));
        FuzzInput stored = StoredFormOf(*iChunk);
        FuzzAppend(input, stored.data(), stored.size());
        seeds.push_back(input);
        ZMDeleteStateChunk(iChunk);
    };
    ZMStateChunk *values = ZMCreateStateChunk(3);
    values->WriteIdentifier(1);
    values->WriteInt(7);
    values->WriteGuid(kManager);
    values->WriteBuffer(5, "abcd");
    values->WriteString("text");
    values->WriteObjectID(11);
    values->StartObjectIDSequence(2);
    values->WriteObjectIDSequence(11);
    values->WriteObjectIDSequence(12);
    values->StartManagerSequence(kManager, 2);
    values->WriteManagerSequence(0);
    values->WriteManagerSequence(3);
    ZMStateChunk *sub = ZMCreateStateChunk(4);
    sub->WriteIdentifier(2);
    sub->WriteObjectID(13);
    sub->WriteManagerInt(kManager, 1);
    values->WriteIdentifier(2);
    values->StartSubChunkSequence(2);
    values->WriteSubChunkSequence(sub);
    values->WriteSubChunkSequence(nullptr);
    values->WriteSubChunk(sub);
    // The writes leave sub with this function, which is why it can be written twice before it is
    // deleted here.
    ZMDeleteStateChunk(sub);
    values->WriteMatrix(YxMatrix::Identity());
    seed(values);
    seed(ZMCreateStateChunk(1));
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    FuzzWriteSeedsWhenAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *iData, size_t iSize) {
    if (iSize < 1)
        return 0;
    // A count larger than what follows is cut down: 10 bytes starting with 200 give 9 steps and an
    // empty stored form, while 10 bytes starting with 3 give 3 steps and a form of 6.
    size_t ops = iData[0] < iSize ? iData[0] : iSize - 1;
    ZMStateChunk *chunk = ZMCreateStateChunk(0);
    if (chunk->ReadStoredForm(iData + 1 + ops, static_cast<int>(iSize - 1 - ops))) {
        // The steps may renumber the chunk's contents, so the checks below work on a copy taken
        // before them.
        ZMStateChunk *copy = ZMCopyStateChunk(chunk);
        ReadAll(*chunk, iData + 1, ops, 0);
        CheckStoredFormIsStable(*copy);
        MergeIntoASave(*copy);
        ZMDeleteStateChunk(copy);
    }
    ZMDeleteStateChunk(chunk);
    return 0;
}
