/*
 * Builds stored chunk forms word by word, in several layout versions, and checks which of them a
 * chunk accepts, what their references, manager values and sub-chunks read as, and how they store
 * back. The version sits in byte 2 of a form, and it decides how the words after the first four
 * bytes are laid out. The tests load such a form, remap or read it, and compare the outcome with
 * numbers that follow from the listed words. A further test damages the form of a nested chunk at
 * random and sends whatever is still accepted through a long run of reads and remaps.
 */
#include "ChunkTestObjects.h"
#include "ChunkTestSupport.h"

#include "foundation/memory/YxMemoryManager.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// RichChunk writes its manager values under this GUID and Exercise remaps the same one, so both
// have to keep using this constant for the remap to find anything.
const ZMGUID kMessages(0x466A0FAC, 0);
// In version 3 data an object ID is preceded by these three words; there is no list that tells
// where the references are.
const DWORD kRef[3] = {0xE32BC4C9, 0x134212E3, 0xFCBAE9DC};
// The five words that precede an ID array in version 3 data; the count and then the IDs follow
// them.
const DWORD kSeq[5] = {0xE192BD47, 0x13246628, 0x13EAB3CE, 0x7891AEFC, 0x13984562};

std::vector<DWORD> Join(std::initializer_list<std::vector<DWORD>> iParts) {
    std::vector<DWORD> words;
    for (const std::vector<DWORD> &part : iParts)
        words.insert(words.end(), part.begin(), part.end());
    return words;
}

} // namespace

// The header counts I, C and M stand before the data, and the lists come after it without counts
// of their own. Object list entry 0 points at data word 0, the ID 11; manager list entry 1 points
// at the GUID in words 1 and 2, whose value follows in word 3.
TEST(ZMStateChunkForms, Version5HeaderIsRebuiltWithoutTheFile) {
    ZMFile file;
    // Class word, N, unused, I, C, M, data, lists.
    std::vector<DWORD> words = {0x12A, 4, 0xCCCC, 1, 0, 1, 11, kMessages.d1, kMessages.d2, 2, 0, 1};
    ChunkPtr c = Load(StoredForm(3, 0, 5, ZM_CHUNK_FILE, words), &file);
    ASSERT_TRUE(c);
    // Only part of the class word 0x12A is the class ID: the 0x100 bit is not in it.
    EXPECT_EQ(c->GetChunkClassID(), 0x2A);
    EXPECT_EQ(c->GetChunkVersion(), 5);
    EXPECT_EQ(c->GetDataVersion(), 3);
    // N counts words and GetDataSize counts bytes: 4 x 4 = 16.
    EXPECT_EQ(c->GetDataSize(), 16);
    // The form carries ZM_CHUNK_FILE and a file is passed in, yet the chunk ends up bound to none
    // and the flag is gone.
    EXPECT_EQ(c->GetFile(), nullptr);
    EXPECT_EQ(c->GetFlags() & (ZM_CHUNK_FILE | ZM_CHUNK_OBJECTLIST | ZM_CHUNK_MANAGERLIST),
              ZM_CHUNK_OBJECTLIST | ZM_CHUNK_MANAGERLIST);
    EXPECT_EQ(c->RemapObject(11, 21), 1);
    const int table[3] = {7, 8, 9};
    // The old value 2 is an index into the table, so it becomes table[2] = 9.
    EXPECT_EQ(c->RemapManagerInt(kMessages, table, 3), 1);
    c->StartRead();
    EXPECT_EQ(c->ReadObjectID(), 21u);
    // Steps over the two GUID words to reach the remapped value.
    c->Skip(2);
    EXPECT_EQ(c->ReadInt(), 9);
}

// For versions 4 and 5 the data must have at least one word, and the lists must lie inside the
// form and point inside the data. With N = 1 the sole valid entry is 0, so the list entry 1 is
// refused. Version 4 has no M word: after I = 1 and C = 0 the data 11, 12 starts at once, and the
// last 1 is the object list.
TEST(ZMStateChunkForms, OlderHeadersNeedData) {
    struct Case {
        const char *what;
        BYTE version;
        std::vector<DWORD> words;
        BOOL accepted;
    } cases[] = {
        {"version 4: no manager count", 4, {1, 2, 0, 1, 0, 11, 12, 1}, TRUE},
        {"no data words", 5, {1, 0, 0, 0, 0, 0}, FALSE},
        {"negative data count", 4, {1, 0xFFFFFFFF, 0, 0, 0}, FALSE},
        {"lists past the form", 5, {1, 1, 0, 9, 0, 0, 5}, FALSE},
        {"list entry outside the data", 5, {1, 1, 0, 1, 0, 0, 5, 1}, FALSE},
        {"header cut short", 5, {1, 1}, FALSE},
        {"current layout cut short", 7, {5, 1, 2}, FALSE},
        {"list flag without its list", 7, {1, 5}, FALSE},
    };
    for (const Case &k : cases) {
        // The object list flag goes to version 7 cases of exactly two words, which singles out the
        // last one. Another version 7 case of two words would get the flag as well.
        std::vector<BYTE> stored = StoredForm(
            0, 1, k.version, k.version == 7 && k.words.size() == 2 ? ZM_CHUNK_OBJECTLIST : 0, k.words);
        ChunkPtr c = NewChunk();
        // Gives the chunk content beforehand, so that a size of 0 after a refusal shows the old
        // data was dropped and not left in place.
        c->WriteInt(5);
        EXPECT_EQ(c->ReadStoredForm(stored.data(), static_cast<int>(stored.size())), k.accepted) << k.what;
        if (!k.accepted) {
            EXPECT_EQ(c->GetDataSize(), 0) << k.what;
        }
    }
}

// A version above the known layouts is no failure: class and version are taken over, but the three
// data words are not.
TEST(ZMStateChunkForms, LaterVersionsAreTakenWithoutData) {
    ChunkPtr c = Load(StoredForm(1, 2, 8, 0, {3, 1, 2, 3}));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetDataSize(), 0);
    EXPECT_EQ(c->GetChunkVersion(), 8);
}

// A null reference is a bare 0 without marks. The fourth reference has a wrong third mark word, so
// reading it gives 0 and sets the read error.
TEST(ZMStateChunkForms, Version3ReferencesAreMarked) {
    std::vector<DWORD> data = Join({{kRef[0], kRef[1], kRef[2], 55},
                                    {0},
                                    {kSeq[0], kSeq[1], kSeq[2], kSeq[3], kSeq[4], 2, 56, 57},
                                    {kRef[0], kRef[1], 0x1234, 58}}); // a broken mark
    std::vector<DWORD> words = Join({{1, static_cast<DWORD>(data.size()), 0, 0, 0}, data});
    ChunkPtr c = Load(StoredForm(0, 1, 3, 0, words));
    ASSERT_TRUE(c);
    // Copied before the first read, so the remap below starts from the words as they were loaded.
    ChunkPtr copy(ZMCopyStateChunk(c.get()));
    EXPECT_EQ(c->ReadObjectID(), 55u);
    EXPECT_EQ(c->ReadObjectID(), 0u);
    const XArray<ZM_ID> *ids = c->ReadObjectIDArray();
    ASSERT_EQ(ids->Size(), 2);
    EXPECT_EQ((*ids)[1], 57u);
    EXPECT_EQ(c->ReadObjectID(), 0u);
    EXPECT_TRUE(c->HasReadError());

    // Counts 55, 56 and 57; the null reference and the 58 behind the broken mark are left alone.
    EXPECT_EQ(copy->RemapObjects(IdentityPlusOne()), 3);
    copy->StartRead();
    EXPECT_EQ(copy->ReadObjectID(), 56u);
}

// A sub-chunk starts with the number of words that follow it, and what comes next depends on the
// layout of the parent. The three parents here cover each way of reading that header.
TEST(ZMStateChunkForms, SubChunkHeadersOfOlderParents) {
    // Version 4: the header has no manager count.
    std::vector<DWORD> v4 = {8, 1, 2 | 4 << 16, 1, 0, 1, 0, 11, 0};
    // N is the 9 words of the sub-chunk, C = 1 announces one sub-chunk list entry, and the final 0
    // is that entry: the sub-chunk begins at data word 0.
    std::vector<DWORD> words4 = Join({{1, static_cast<DWORD>(v4.size()), 0, 0, 1}, v4, {0}});
    ChunkPtr parent4 = Load(StoredForm(0, 1, 4, 0, words4));
    ASSERT_TRUE(parent4);
    // The parent has no object list of its own, so the one ID counted is the 11 inside the
    // sub-chunk, found through the sub-chunk list.
    EXPECT_EQ(parent4->RemapObjects(IdentityPlusOne()), 1);
    ChunkPtr sub4(parent4->ReadSubChunk());
    ASSERT_TRUE(sub4);
    EXPECT_EQ(sub4->GetChunkVersion(), 4);
    // The sub-chunk's third word packs both versions: 2 in the low half is the data version, 4 in
    // the high half the chunk version.
    EXPECT_EQ(sub4->GetDataVersion(), 2);
    EXPECT_EQ(sub4->ReadObjectID(), 12u);

    // Before version 4: class id, N, an unused word, the data.
    std::vector<DWORD> v3 = {5, 7, 2, 0, 100, 101};
    std::vector<DWORD> words3 = Join({{1, static_cast<DWORD>(v3.size() + 1), 0, 0, 0}, v3, {77}});
    ChunkPtr parent3 = Load(StoredForm(0, 1, 3, 0, words3));
    ASSERT_TRUE(parent3);
    ChunkPtr sub3(parent3->ReadSubChunk());
    ASSERT_TRUE(sub3);
    EXPECT_EQ(sub3->GetChunkClassID(), 7);
    EXPECT_EQ(sub3->GetChunkVersion(), 0);
    EXPECT_EQ(sub3->GetDataSize(), 8);
    // The 77 behind the sub-chunk is read next only if the parent moved on by the size word and
    // the five words it counts.
    EXPECT_EQ(parent3->ReadInt(), 77);

    // In a current parent the older layout is told by its size: word 2 + 4.
    std::vector<DWORD> older = {6, 9, 2, 0, 100, 101, 0};
    // The parent's data is the 7 words of the sub-chunk plus the 77, so N = 8. The sub-chunk's
    // size word says 6, which equals its word 2 plus 4.
    std::vector<DWORD> words7 = Join({{static_cast<DWORD>(older.size() + 1)}, older, {77}});
    ChunkPtr parent7 = Load(StoredForm(0, 1, 7, 0, words7));
    ASSERT_TRUE(parent7);
    ChunkPtr sub7(parent7->ReadSubChunk());
    ASSERT_TRUE(sub7);
    EXPECT_EQ(sub7->GetChunkClassID(), 9);
    EXPECT_EQ(parent7->ReadInt(), 77);
}

namespace {

// A chunk using every kind of content, nested two levels.
ChunkPtr RichChunk(ZMFile *iFile) {
    // Exercise hands the GUID written here to RemapParameterInt, so the two literals must stay
    // equal.
    ChunkPtr leaf = NewChunk(46);
    leaf->WriteIdentifier(0x40);
    leaf->WriteGuid(ZMGUID(0x03881E12, 0x5BA34E2B));
    leaf->WriteInt(1);
    int value = 1;
    leaf->WriteBufferDwords(4, &value);
    leaf->WriteManagerInt(kMessages, 2);

    // The middle chunk is the one bound to the file; the leaf and the outer chunk are made without
    // it.
    ChunkPtr middle = NewChunk(8, iFile);
    middle->WriteIdentifier(0x1);
    middle->WriteString("middle");
    middle->WriteObjectID(11);
    // The announced count must match the writes that follow: the leaf and a null sub-chunk.
    middle->StartSubChunkSequence(2);
    middle->WriteSubChunkSequence(leaf.get());
    middle->WriteSubChunkSequence(nullptr);

    ChunkPtr c = NewChunk(3);
    c->WriteIdentifier(0x10);
    c->WriteObjectID(12);
    c->StartObjectIDSequence(3);
    c->WriteObjectIDSequence(11);
    c->WriteObjectIDSequence(0);
    c->WriteObjectIDSequence(13);
    c->WriteIdentifier(0x20);
    // The middle and leaf chunks still belong to their ChunkPtr and are destroyed on return, so
    // the outer chunk cannot depend on them afterwards.
    c->WriteSubChunk(middle.get());
    c->StartManagerSequence(kMessages, 2);
    c->WriteManagerSequence(0);
    c->WriteManagerSequence(1);
    c->WriteIdentifier(0x30);
    c->WriteString("a text in the outer chunk");
    c->WriteBuffer(5, "12345");
    c->CloseChunk();
    return c;
}

// Reads whatever the chunk may hold, the way loaders do.
void Exercise(ZMStateChunk &iChunk, int iDepth) {
    ZMContext context;
    iChunk.StartRead();
    // RichChunk uses the first five identifiers, spread over its three levels, and 0x99 nowhere.
    // Undamaged, each level therefore takes some rounds and skips the others.
    for (DWORD id : {0x1u, 0x10u, 0x20u, 0x30u, 0x40u, 0x99u}) {
        iChunk.SeekIdentifierAndReturnSize(id);
        if (!iChunk.SeekIdentifier(id))
            continue;
        // The reads follow one another whatever the data holds, so most meet words of another
        // kind. Their results go unchecked: the point is that they return.
        iChunk.ReadObjectID();
        iChunk.ReadObjectIDArray();
        iChunk.ReadObjectArrayShared(&context);
        // Smaller than many sizes a damaged form can claim, so the fill calls are offered more
        // than fits.
        char small[8];
        iChunk.ReadAndFillBuffer(small, sizeof(small));
        iChunk.ReadAndFillBufferNoSizeDwords(sizeof(small), small);
        char *text = nullptr;
        iChunk.ReadString(&text);
        // Each result goes back the way it was allocated: the string to the memory manager, the
        // buffer below through delete[] as bytes.
        YxMemoryManager::Instance()->Free(text);
        iChunk.ReadString();
        void *buffer = nullptr;
        iChunk.ReadBuffer(&buffer);
        delete[] static_cast<BYTE *>(buffer);
        ZMGUID manager;
        int count = iChunk.StartManagerReadSequence(&manager);
        // Damage can turn the count into a huge number, so the loop stops at 16; a negative count
        // runs it not at all.
        for (int i = 0; i < count && i < 16; ++i)
            iChunk.ReadManagerIntSequence();
        // Goes back to the start, so that the next identifier is sought from there and not from
        // wherever the reads stopped.
        iChunk.StartRead();
    }
    // Tries eight times, since a null result may be a stored null sub-chunk with others behind it;
    // i = 2 and 5 pass TRUE. The depth limit ends the recursion at depth 4.
    for (int i = 0; i < 8 && iDepth < 4; ++i)
        if (ChunkPtr sub{iChunk.ReadSubChunk(i % 3 == 2)})
            Exercise(*sub, iDepth + 1);
    const int table[3] = {5, 6, 7};
    iChunk.RemapObjects(IdentityPlusOne());
    iChunk.RemapManagerInt(kMessages, table, 3);
    iChunk.RemapParameterInt(ZMGUID(0x03881E12, 0x5BA34E2B), table, 3);
}

} // namespace

// Each round damages a fresh copy of the same stored form and loads it. A refusal is a valid
// outcome; an accepted chunk must survive Exercise and store back to a stable form.
TEST(ZMStateChunkForms, DamagedStoredFormsNeverLeaveTheChunk) {
    TestObjects services;
    ZMFile file;
    ChunkPtr rich = RichChunk(&file);
    const std::vector<BYTE> original = Stored(*rich);
    // Values near the limits of counts and offsets: zero, the ends of the signed and unsigned
    // 32-bit range, and the length of the form in words.
    const DWORD interesting[] = {0,          1,          2,          3,
                                 7,          0xFFFFFFFF, 0x7FFFFFFF, 0x80000000,
                                 0xFFFFFFFE, 0x40,       0x10000,    static_cast<DWORD>(original.size() / 4)};
    // The fixed seed gives the same damage on each run, so the round number in a failure message
    // can be reproduced.
    std::mt19937 random(20240521);
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<BYTE> damaged = original;
        int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            switch (random() % 5) {
            case 0:
                damaged[random() % damaged.size()] = static_cast<BYTE>(random());
                break;
            case 1: {
                DWORD word = interesting[random() % (sizeof(interesting) / sizeof(interesting[0]))];
                // Picks a whole aligned word, so counts, list entries and data words are replaced
                // in one piece.
                size_t at = 4 * (random() % (damaged.size() / 4));
                memcpy(&damaged[at], &word, 4);
                break;
            }
            case 2:
                damaged.resize(random() % damaged.size());
                break;
            case 3:
                // Versions 0 to 9 reach the older layouts, the current one and later ones that
                // load without data.
                damaged[2] = static_cast<BYTE>(random() % 10);
                break;
            default:
                damaged[3] = static_cast<BYTE>(random() & 0x1F);
                break;
            }
            // Cutting can leave 0 to 3 bytes. Another change would then divide by a word count of
            // 0 or write behind the end, so the damaging stops here.
            if (damaged.size() < 4)
                break;
        }
        ChunkPtr c = NewChunk(0, &file);
        if (!c->ReadStoredForm(damaged.data(), static_cast<int>(damaged.size())))
            continue;
        ++accepted;
        // Exercise remaps IDs inside the chunk, so the copy is taken first and keeps the content
        // as it was loaded.
        ChunkPtr copy(ZMCopyStateChunk(c.get()));
        Exercise(*c, 0);
        // Whatever was accepted stores again in a form that is accepted as it is.
        std::vector<BYTE> again = Stored(*copy);
        ChunkPtr reloaded = Load(again, &file);
        ASSERT_TRUE(reloaded) << "round " << round;
        // Compared with the first storing and not with the damaged bytes, because an older layout
        // may be stored in the current one.
        EXPECT_EQ(Stored(*reloaded), again) << "round " << round;
        ChunkPtr owner = NewChunk(1);
        owner->WriteIdentifier(0x77);
        // The owner takes over the copy and deletes it, hence release() and not get().
        owner->AddChunkAndDelete(copy.release());
        Exercise(*owner, 0);
    }
    // The damage must leave enough forms readable for the test to mean something.
    EXPECT_GT(accepted, 1000);
}

// Version 5 words can move to the current layout unchanged. The version 4 sub-chunk header and the
// version 3 marks are read by their version, so those forms keep it when stored.
TEST(ZMStateChunkForms, OlderFormsStoreBackToTheSameContent) {
    ZMFile file;
    const ZMGUID kManager(0x466A0FAC, 0);
    struct Case {
        const char *what;
        BYTE version;
        std::vector<DWORD> words;
        BYTE storedVersion; // the layouts that read alike are stored in the current one
    } cases[] = {
        {"version 5: references and a manager value",
         5,
         {0x12A, 5, 0, 1, 0, 1, 11, kManager.d1, kManager.d2, 2, 0x77, 0, 1},
         ZM_CHUNK_VERSION},
        {"version 4: a sub-chunk without a manager count", 4,
         Join({{0x105, 9, 0, 0, 1}, {8, 1, 2 | 4 << 16, 1, 0, 1, 0, 11, 0}, {0}}), 4},
        {"version 3: a marked reference", 3,
         Join({{0x103, 5, 0, 0, 0}, {kRef[0], kRef[1], kRef[2], 11, 0x55}}), 3},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ChunkPtr first = Load(StoredForm(1, 0, k.version, ZM_CHUNK_FILE, k.words), &file);
        ASSERT_TRUE(first);
        std::vector<BYTE> stored = Stored(*first);
        EXPECT_EQ(stored[2], k.storedVersion);
        ChunkPtr again = Load(stored, &file);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetChunkClassID(), first->GetChunkClassID());
        EXPECT_EQ(again->GetDataVersion(), 1);
        EXPECT_EQ(again->GetDataSize(), first->GetDataSize());
        EXPECT_EQ(again->GetFile(), nullptr);
        // Storing settles after one pass: loading the stored bytes and storing them again changes
        // nothing.
        EXPECT_EQ(Stored(*again), stored);
        // The words mean what they meant: the same references, values and sub-chunks.
        for (ZMStateChunk *c : {first.get(), again.get()}) {
            // Both chunks must hold exactly one reference to 11; in the version 4 case it lies
            // inside the sub-chunk.
            EXPECT_EQ(c->RemapObject(11, 21), 1);
            c->StartRead();
        }
        std::vector<DWORD> read[2];
        for (int i = 0; i < 2; ++i) {
            ZMStateChunk *c = i ? again.get() : first.get();
            if (k.version == 4) {
                ChunkPtr sub(c->ReadSubChunk());
                ASSERT_TRUE(sub);
                sub->StartRead();
                read[i].push_back(sub->ReadObjectID());
            } else {
                read[i].push_back(c->ReadObjectID());
                // The word after the reference is the first GUID word in the version 5 case and
                // 0x55 in the version 3 case.
                read[i].push_back(c->ReadDword());
            }
        }
        EXPECT_EQ(read[0], read[1]);
        // Equal results could still both be wrong, so the ID is also checked against its remapped
        // value.
        EXPECT_EQ(read[1][0], 21u);
    }
}

// Here the words start with N and the data, and each list brings its own count. In {2, 0x55, 11,
// 1, 1} the data is 0x55 and 11, and the list has one entry, pointing at word 1. The manager case
// points at word 2, where the GUID begins.
TEST(ZMStateChunkForms, CurrentLayoutsStoreBackByteForByte) {
    ZMFile file;
    const ZMGUID kManager(0x466A0FAC, 0);
    const BYTE kDynamic = ZM_CHUNK_DYNAMIC;
    struct Case {
        const char *what;
        BYTE version;
        BYTE flags;
        std::vector<DWORD> words;
    } cases[] = {
        {"version 6: data only", 6, kDynamic, {2, 0x10, 0x11}},
        {"version 6: a reference bound to the file",
         6,
         kDynamic | ZM_CHUNK_FILE | ZM_CHUNK_OBJECTLIST,
         {2, 0x55, 11, 1, 1}},
        {"version 6: a manager value",
         6,
         kDynamic | ZM_CHUNK_MANAGERLIST,
         {5, 0x20, 0, kManager.d1, kManager.d2, 5, 1, 2}},
        {"version 6: a null sub-chunk", 6, ZM_CHUNK_SUBCHUNKLIST, {1, 0, 1, 0}},
        {"version 7: a reference", 7, kDynamic | ZM_CHUNK_OBJECTLIST, {2, 0x55, 11, 1, 1}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<BYTE> form = StoredForm(3, 9, k.version, k.flags, k.words);
        ChunkPtr chunk = Load(form, &file);
        ASSERT_TRUE(chunk);
        // Loading alone does not raise the version, which is what lets a version 6 form store back
        // unchanged.
        EXPECT_EQ(chunk->GetChunkVersion(), k.version);
        EXPECT_EQ(Stored(*chunk), form);
        // Once rewritten, a chunk is in the current layout.
        chunk->StartWrite();
        chunk->WriteDword(1);
        EXPECT_EQ(Stored(*chunk)[2], ZM_CHUNK_VERSION);
    }
}
