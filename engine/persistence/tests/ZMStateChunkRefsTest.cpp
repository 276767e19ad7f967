/*
 * Writes chunks that hold object references, sub-chunks and manager values, and checks what is
 * stored, read back and renumbered. An unbound chunk stores ids and records their positions in
 * lists behind its data; a chunk bound to a file stores file indices and records none. Renumbering
 * goes by those lists, down through nested sub-chunks, and leaves equal words outside them alone.
 * Appending one chunk to another has to shift the lists and the identifier links along with the
 * words. The fixture supplies objects with ids 11, 12 and 13 and a context that tests fill with
 * objects or load tables as they need them.
 */
#include "ChunkTestObjects.h"
#include "ChunkTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

const ZMGUID kMessages(0x466A0FAC, 0);
const ZMGUID kAttributes(0x3D242466, 0);
const ZMGUID kMessageType(0x03881E12, 0x5BA34E2B);

class ZMStateChunkRefs : public ::testing::Test {
protected:
    // Declared first, so it is built before the objects and the context below and destroyed after
    // them.
    TestObjects m_Services;
    ZMObject m_A{11}, m_B{12}, m_Dynamic{13, ZM_OBJECT_DYNAMIC_BITS};
    ZMContext m_Context;
};

// A parameter's value section holding a manager-owned integer.
ChunkPtr ParameterChunk(ZMGUID iType, int iValue) {
    // Behind the identifier pair come two GUID words, the integer 1, the buffer's size and the
    // value. A reader therefore skips three words to reach the buffer.
    ChunkPtr c = NewChunk(46);
    c->WriteIdentifier(0x40);
    c->WriteGuid(iType);
    c->WriteInt(1);
    c->WriteBufferDwords(4, &iValue);
    c->CloseChunk();
    return c;
}

} // namespace

// The data are 11, 0, 12 and the sequence 2, 12, 11, six words in all. The list behind them has
// four: positions 0 and 2, then the mark 0xFFFFFFFF with the sequence's position 3. The null
// reference is written as 0 and not recorded.
TEST_F(ZMStateChunkRefs, UnboundReferencesAreIdsWithRecordedPositions) {
    ChunkPtr c = NewChunk();
    c->WriteObject(&m_A);
    c->WriteObject(nullptr);
    c->WriteObjectID(12);
    // The count is written before the elements, and the list names the position of that count.
    // Objects and bare ids may be mixed within one sequence.
    c->StartObjectIDSequence(2);
    c->WriteObjectSequence(&m_B);
    c->WriteObjectIDSequence(11);
    c->CloseChunk();
    // Data, then the object list: positions 0 and 2, and the sequence at 3.
    EXPECT_EQ(ClosedWords(*c), (std::vector<DWORD>{6, 11, 0, 12, 2, 12, 11, 4, 0, 2, 0xFFFFFFFF, 3}));
    EXPECT_EQ(c->GetFlags() & ZM_CHUNK_OBJECTLIST, ZM_CHUNK_OBJECTLIST);

    // Only reading back as objects needs the context. Writing took the ids from the objects
    // themselves.
    m_Context.objects = {{11, &m_A}, {12, &m_B}};
    c->StartRead();
    EXPECT_EQ(c->ReadObject(&m_Context), &m_A);
    EXPECT_EQ(c->ReadObject(&m_Context), nullptr);
    EXPECT_EQ(c->ReadObjectID(), 12u);
    const XArray<ZM_ID> *ids = c->ReadObjectIDArray();
    ASSERT_EQ(ids->Size(), 2);
    EXPECT_EQ((*ids)[0], 12u);
    EXPECT_EQ((*ids)[1], 11u);
}

TEST_F(ZMStateChunkRefs, DynamicObjectsNeedTheDynamicMark) {
    struct Case {
        ZM_CLASSID classID;
        BOOL allowDynamic;
        DWORD expected;
    } cases[] = {
        {1, TRUE, 13},
        {1, FALSE, 0},
        {ZM_CHUNK_ANYCLASS, FALSE, 13},
    };
    // A dynamic object is written as 0 unless the chunk allows dynamic objects or has the class
    // ZM_CHUNK_ANYCLASS. Single references and sequence elements follow the same rule.
    for (const Case &k : cases) {
        ChunkPtr c = NewChunk(k.classID);
        c->AllowDynamicObjects(k.allowDynamic);
        c->WriteObject(&m_Dynamic);
        c->StartObjectIDSequence(1);
        c->WriteObjectSequence(&m_Dynamic);
        c->StartRead();
        EXPECT_EQ(c->ReadObjectID(), k.expected) << k.classID << k.allowDynamic;
        EXPECT_EQ((*c->ReadObjectIDArray())[0], k.expected) << k.classID << k.allowDynamic;
    }
}

TEST_F(ZMStateChunkRefs, BoundReferencesAreFileIndices) {
    // Id 11 is stored as index 0 and id 12 as index 1. Id 99 has no index and becomes 0xFFFFFFFF,
    // so it cannot be mistaken for the valid index 0.
    ZMFile file;
    file.indexOf = {{11, 0}, {12, 1}};
    ChunkPtr c = NewChunk(1, &file);
    c->WriteObject(&m_A);
    c->WriteObjectID(99); // not in the file
    c->StartObjectIDSequence(2);
    c->WriteObjectSequence(&m_B);
    c->WriteObjectIDSequence(99);
    c->CloseChunk();
    EXPECT_EQ(ClosedWords(*c), (std::vector<DWORD>{5, 0, 0xFFFFFFFF, 2, 1, 0xFFFFFFFF}));
    EXPECT_EQ(c->GetFlags() & ZM_CHUNK_OBJECTLIST, 0);

    // Loading goes through another file table: index 0 becomes id 501, 1 becomes 502 and the
    // negative index becomes 0. The ids used when writing do not come back.
    ZMFile loading;
    loading.idAt = {{0, 501}, {1, 502}};
    ChunkPtr back = Load(Stored(*c), &loading);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ReadObjectID(), 501u);
    EXPECT_EQ(back->ReadObjectID(), 0u);
    const XArray<ZM_ID> *ids = back->ReadObjectIDArray();
    ASSERT_EQ(ids->Size(), 2);
    EXPECT_EQ((*ids)[0], 502u);
    EXPECT_EQ((*ids)[1], 0u);
}

TEST_F(ZMStateChunkRefs, SequenceCountPastTheDataLeavesTheArrayEmpty) {
    // The first of the three data words claims 1000 elements while only two follow. The caller
    // still gets an array, an empty one, and the read error is what tells this from a genuinely
    // empty sequence.
    ChunkPtr c = Load(StoredForm(0, 1, ZM_CHUNK_VERSION, 0, {3, 1000, 11, 12}));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ReadObjectIDArray()->Size(), 0);
    EXPECT_TRUE(c->HasReadError());
}

TEST_F(ZMStateChunkRefs, SharedObjectArrayKeepsExistingObjects) {
    m_Context.objects = {{11, &m_A}};
    ChunkPtr c = NewChunk();
    // Of the three ids only 11 is known to the context. The unknown 12 and the 0 are left out of
    // the array, not entered as null.
    c->StartObjectIDSequence(3);
    c->WriteObjectIDSequence(11);
    c->WriteObjectIDSequence(12);
    c->WriteObjectIDSequence(0);
    c->StartRead();
    const XObjectPointerArray *objects = c->ReadObjectArrayShared(&m_Context);
    ASSERT_EQ(objects->Size(), 1);
    EXPECT_EQ((*objects)[0], &m_A);
}

namespace {

// A closed chunk holding one sequence of the ids.
ChunkPtr SequenceOf(const std::vector<ZM_ID> &iIDs) {
    ChunkPtr c = NewChunk();
    // The announced count must match the number of ids written below. An empty vector gives a
    // sequence of length 0.
    c->StartObjectIDSequence(static_cast<int>(iIDs.size()));
    for (ZM_ID id : iIDs)
        c->WriteObjectIDSequence(id);
    c->CloseChunk();
    return c;
}

std::vector<ZM_ID> IDsOf(const XArray<ZM_ID> *iArray) {
    // Copies the ids out, because the next read replaces what the returned array holds. A null
    // array counts as empty.
    return iArray ? std::vector<ZM_ID>(iArray->Begin(), iArray->End()) : std::vector<ZM_ID>();
}

std::vector<ZM_ID> IDsOf(const XObjectPointerArray *iArray) {
    std::vector<ZM_ID> ids;
    for (int i = 0; iArray && i < iArray->Size(); ++i)
        ids.push_back((*iArray)[i]->id);
    return ids;
}

} // namespace

// Sequences of every length read one after another, and the same chunk read
// again: each result holds exactly the sequence just read.
TEST_F(ZMStateChunkRefs, SharedArraysHoldOnlyTheSequenceJustRead) {
    m_Context.objects = {{11, &m_A}, {12, &m_B}};
    const std::vector<std::vector<ZM_ID>> sequences = {{11, 12, 11}, {12}, {}, {11, 0, 12, 12}, {0}};
    // What the object reads should give: zeros drop out and repeats stay, so {11, 0, 12, 12}
    // becomes {11, 12, 12}.
    const std::vector<std::vector<ZM_ID>> existing = {{11, 12, 11}, {12}, {}, {11, 12, 12}, {}};
    // The lengths run 3, 1, 0, 4, 1, so a shorter sequence follows a longer one and leftovers
    // would show. The second round repeats this with whatever the first has left.
    for (int round = 0; round < 2; ++round)
        for (size_t k = 0; k < sequences.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "round " << round << " sequence " << k);
            ChunkPtr c = SequenceOf(sequences[k]);
            c->StartRead();
            EXPECT_EQ(IDsOf(c->ReadObjectIDArray()), sequences[k]);
            c->StartRead();
            EXPECT_EQ(IDsOf(c->ReadObjectArrayShared(&m_Context)), existing[k]);
            c->StartRead();
            EXPECT_EQ(IDsOf(c->ReadObjectIDArray()), sequences[k]);
            EXPECT_FALSE(c->HasReadError());
        }
}

// A sequence read whole leaves the read just after its elements, and each
// element is what a read of it alone gives: an id, or a file index turned
// into an id (0 for a negative index or a chunk without its file).
TEST_F(ZMStateChunkRefs, WholeSequencesReadAsTheirElementsOneByOne) {
    ZMFile loading;
    loading.idAt = {{0, 501}, {2, 503}};
    // Taken as ids, these words come back unchanged. Taken as file indices, 2 gives 503, the
    // negative one 0, 0 gives 501, and 7, which the table lacks, gives 0.
    const std::vector<DWORD> elements = {2, 0xFFFFFFFF, 0, 7};
    struct Case {
        BYTE flags;
        ZMFile *file;
        std::vector<ZM_ID> expected;
    } cases[] = {
        {0, &loading, {2, 0xFFFFFFFF, 0, 7}},
        {ZM_CHUNK_FILE, &loading, {503, 0, 501, 0}},
        {ZM_CHUNK_FILE, nullptr, {0, 0, 0, 0}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message()
                     << "flags " << int(k.flags) << (k.file ? " with" : " without") << " file");
        std::vector<DWORD> words = {9, 4};
        words.insert(words.end(), elements.begin(), elements.end());
        words.push_back(77);
        words.push_back(4);
        words.insert(words.end(), elements.begin(), elements.end());
        // The words are 9, the sequence, 77 and the same sequence again, twelve in all, and that
        // count goes in front. The 77 shows where the read of the whole sequence stopped.
        words.insert(words.begin(), static_cast<DWORD>(words.size()));
        ChunkPtr c = Load(StoredForm(0, 1, ZM_CHUNK_VERSION, k.flags, words), k.file);
        ASSERT_TRUE(c);
        ASSERT_EQ(c->ReadInt(), 9);
        EXPECT_EQ(IDsOf(c->ReadObjectIDArray()), k.expected);
        EXPECT_EQ(c->ReadInt(), 77);
        // StartReadSequence returns the count 4 and leaves the position at the first element. The
        // parentheses make that a vector of four ids, not one holding the value 4.
        std::vector<ZM_ID> oneByOne(c->StartReadSequence());
        for (ZM_ID &id : oneByOne)
            id = c->ReadObjectID();
        EXPECT_EQ(oneByOne, k.expected);
        EXPECT_FALSE(c->HasReadError());
        EXPECT_EQ(c->ReadInt(), 0); // past the end
        EXPECT_TRUE(c->HasReadError());
    }
}

// Two threads read their chunks in turn, then both at once: what a thread
// was given stays its own until it reads again.
TEST_F(ZMStateChunkRefs, EachThreadKeepsTheSequenceItRead) {
    m_Context.objects = {{11, &m_A}, {12, &m_B}};
    ChunkPtr mine = SequenceOf({11, 12}), theirs = SequenceOf({12});
    mine->StartRead();
    // This pointer is kept across the object read below and the other thread's reads. Ids and
    // objects must therefore not share an array, nor may two threads.
    const XArray<ZM_ID> *ids = mine->ReadObjectIDArray();
    mine->StartRead();
    const XObjectPointerArray *objects = mine->ReadObjectArrayShared(&m_Context);
    std::vector<ZM_ID> theirIDs, theirObjects;
    // Joined at once, so the first half runs strictly in turn and its two result vectors can be
    // read without a race.
    std::thread([&] {
        theirs->StartRead();
        theirIDs = IDsOf(theirs->ReadObjectIDArray());
        theirs->StartRead();
        theirObjects = IDsOf(theirs->ReadObjectArrayShared(&m_Context));
    }).join();
    EXPECT_EQ(theirIDs, std::vector<ZM_ID>{12});
    EXPECT_EQ(theirObjects, std::vector<ZM_ID>{12});
    EXPECT_EQ(IDsOf(ids), (std::vector<ZM_ID>{11, 12}));
    EXPECT_EQ(IDsOf(objects), (std::vector<ZM_ID>{11, 12}));

    // Each thread its own chunks, read in turn many times over.
    auto readAll = [this](const std::vector<ZM_ID> &iIDs, int *oWrong) {
        std::vector<ChunkPtr> chunks;
        for (int k = 0; k < 8; ++k)
            chunks.push_back(SequenceOf(iIDs));
        // Each thread makes 500 rounds over eight chunks, 4000 comparisons. The id array is
        // compared only after the object read, so a mix-up between the two shows as well.
        for (int round = 0; round < 500; ++round)
            for (ChunkPtr &c : chunks) {
                c->StartRead();
                const XArray<ZM_ID> *read = c->ReadObjectIDArray();
                c->StartRead();
                const XObjectPointerArray *found = c->ReadObjectArrayShared(&m_Context);
                *oWrong += IDsOf(read) != iIDs || IDsOf(found) != iIDs;
            }
    };
    // Each thread counts in a variable of its own, and wrongThere is read only after the join.
    int wrongHere = 0, wrongThere = 0;
    std::thread other(readAll, std::vector<ZM_ID>{12, 12, 11}, &wrongThere);
    readAll({11}, &wrongHere);
    other.join();
    EXPECT_EQ(wrongHere, 0);
    EXPECT_EQ(wrongThere, 0);
}

// A parent bound to a file records none of its own references: those of an
// unbound sub-chunk are still renumbered, and words that merely equal an id
// never are.
TEST_F(ZMStateChunkRefs, RenumberingFollowsTheListsAlone) {
    ZMFile file;
    file.indexOf = {{11, 0}};
    ChunkPtr inner = NewChunk(2);
    inner->WriteObjectID(11);
    inner->WriteInt(11);
    ChunkPtr bound = NewChunk(1, &file);
    bound->WriteObjectID(11);
    bound->WriteInt(11);
    bound->WriteSubChunk(inner.get());
    bound->CloseChunk();
    ChunkPtr plain = NewChunk(1);
    plain->WriteInt(11);
    plain->WriteDword(11);
    plain->CloseChunk();
    const std::vector<DWORD> plainWords = ClosedWords(*plain);

    // Only the sub-chunk's reference counts. The parent's own reference is a file index without a
    // list entry, and the plain integers equal to 11 are in no list.
    EXPECT_EQ(bound->RemapObjects(IdentityPlusOne()), 1);
    bound->StartRead();
    EXPECT_EQ(bound->ReadInt(), 0); // the file index, not an id
    EXPECT_EQ(bound->ReadInt(), 11);
    ChunkPtr sub(bound->ReadSubChunk());
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->ReadObjectID(), 12u);
    EXPECT_EQ(sub->ReadInt(), 11);
    EXPECT_EQ(plain->RemapObjects(IdentityPlusOne()), 0);
    EXPECT_EQ(ClosedWords(*plain), plainWords);
}

TEST_F(ZMStateChunkRefs, RemapThroughLoadTableOrCopyMap) {
    ChunkPtr c = NewChunk();
    c->WriteObjectID(11);
    c->StartObjectIDSequence(2);
    c->WriteObjectIDSequence(12);
    c->WriteObjectIDSequence(0);
    c->WriteInt(11); // a plain value, never renumbered

    // Copied before any renumbering, so the copy still holds 11 and 12 for the second half.
    ChunkPtr copy(ZMCopyStateChunk(c.get()));
    EXPECT_EQ(c->RemapObjects(&m_Context), 0); // no load in progress
    m_Context.loading = true;
    m_Context.loadRemap = {{11, 111}};
    // Counts two changes: 11 becomes 111, and 12 becomes 0 because the load table lacks it. The 0
    // already in the sequence does not count.
    EXPECT_EQ(c->RemapObjects(&m_Context), 2); // 12 has no entry: 0
    EXPECT_EQ(ClosedWords(*c), (std::vector<DWORD>{5, 111, 2, 0, 0, 11, 3, 0, 0xFFFFFFFF, 1}));

    ZMDependencyContext copies;
    copies.copies = {{12, 212}};
    // With a copy map an id that has no copy stays as it is, while the load table would make it 0.
    // The context is still loading and maps 11 to 111, yet 11 is kept, so the copy map alone
    // decides.
    EXPECT_EQ(copy->RemapObjects(&m_Context, &copies), 1);
    copy->StartRead();
    EXPECT_EQ(copy->ReadObjectID(), 11u);
    EXPECT_EQ((*copy->ReadObjectIDArray())[0], 212u);
}

TEST_F(ZMStateChunkRefs, RemapByArraysAndSingleId) {
    ChunkPtr c = NewChunk();
    c->WriteObjectID(11);
    c->WriteObjectID(12);
    XArray<ZM_ID> old;
    old.PushBack(11);
    old.PushBack(12);
    XObjectPointerArray images;
    images.PushBack(&m_B);
    images.PushBack(nullptr); // no copy: 12 stays
    // The two arrays are matched by index: 11 takes the id of m_B, which is 12. The chunk now
    // holds 12 twice, so the next renumbering changes two words.
    EXPECT_EQ(c->RemapObjectsByArrays(old, images), 1);
    EXPECT_EQ(c->RemapObject(12, 77), 2);
    c->StartRead();
    EXPECT_EQ(c->ReadObjectID(), 77u);
    EXPECT_EQ(c->ReadObjectID(), 77u);
}

TEST_F(ZMStateChunkRefs, NullSubChunkIsOneWordAndReadsBackNull) {
    ChunkPtr c = NewChunk();
    c->WriteSubChunk(nullptr);
    c->WriteInt(5);
    // The data are 0 and 5, and the sub-chunk list behind them has one entry, position 0. Even a
    // null sub-chunk is recorded.
    EXPECT_EQ(ClosedWords(*c), (std::vector<DWORD>{2, 0, 5, 1, 0}));
    c->StartRead();
    EXPECT_EQ(c->ReadSubChunk(), nullptr);
    EXPECT_EQ(c->ReadInt(), 5);
    // ReadSubChunk also returns null on damage, so the missing read error is what marks this null
    // as one that was written.
    EXPECT_FALSE(c->HasReadError());
}

TEST_F(ZMStateChunkRefs, SubChunksNestWithTheirListsAndRenumber) {
    ChunkPtr inner = NewChunk(-3);
    inner->SetDataVersion(9);
    inner->WriteIdentifier(0x5);
    inner->WriteObjectID(11);
    inner->WriteManagerInt(kMessages, 2);
    ChunkPtr middle = NewChunk(2);
    middle->WriteObjectID(12);
    middle->WriteSubChunk(inner.get());
    ChunkPtr outer = NewChunk(1);
    outer->WriteInt(42);
    outer->StartSubChunkSequence(2);
    outer->WriteSubChunkSequence(middle.get());
    outer->WriteSubChunkSequence(nullptr);

    // Header words of the inner chunk as held in the middle one.
    std::vector<DWORD> words = ClosedWords(*middle);
    // The first word counts what follows it: seven header words, six data words, one object entry
    // and one manager entry, 15 in all. The six data words are the identifier pair, the id, and
    // the manager's GUID with its value. The header ends with the three list counts 1, 0 and 1.
    EXPECT_EQ(std::vector<DWORD>(words.begin() + 2, words.begin() + 10),
              (std::vector<DWORD>{7 + 6 + 1 + 0 + 1, 0xFFFFFFFD, 9 | 7 << 16, 6, 0, 1, 0, 1}));

    m_Context.loading = true;
    m_Context.loadRemap = {{11, 111}, {12, 112}};
    // Id 12 lies one level down and 11 two levels down, so a single call on the outer chunk has to
    // descend through both.
    EXPECT_EQ(outer->RemapObjects(&m_Context), 2);
    const int table[3] = {30, 31, 32};
    // The value 2 picks table entry 32, which is read from the innermost chunk below.
    EXPECT_EQ(outer->RemapManagerInt(kMessages, table, 3), 1);
    EXPECT_EQ(outer->RemapManagerInt(kAttributes, table, 3), 0);

    ChunkPtr stored = Load(Stored(*outer));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ReadInt(), 42);
    EXPECT_EQ(stored->StartReadSequence(), 2);
    ChunkPtr m(stored->ReadSubChunk());
    ASSERT_TRUE(m);
    EXPECT_EQ(stored->ReadSubChunk(), nullptr);
    EXPECT_EQ(m->GetChunkClassID(), 2);
    EXPECT_EQ(m->ReadObjectID(), 112u);
    ChunkPtr i(m->ReadSubChunk());
    ASSERT_TRUE(i);
    EXPECT_EQ(i->GetChunkClassID(), -3);
    EXPECT_EQ(i->GetDataVersion(), 9);
    EXPECT_EQ(i->GetChunkVersion(), ZM_CHUNK_VERSION);
    ASSERT_EQ(i->SeekIdentifier(0x5), 1);
    EXPECT_EQ(i->ReadObjectID(), 111u);
    EXPECT_EQ(i->ReadGuid(), kMessages);
    EXPECT_EQ(i->ReadInt(), 32);
    // The rebuilt chunk keeps its lists: it renumbers on its own.
    EXPECT_EQ(i->RemapObject(111, 5), 1);
}

TEST_F(ZMStateChunkRefs, SubChunkSkipAndBinding) {
    ZMFile file;
    ChunkPtr bound = NewChunk(4, &file);
    bound->WriteInt(1);
    ChunkPtr c = NewChunk(1, &file);
    c->WriteSubChunk(bound.get());
    c->WriteSubChunk(bound.get());
    c->WriteInt(7);
    c->StartRead();
    // Asked to skip, the chunk gives null but still moves past the whole sub-chunk. The next read
    // would otherwise return the first one again.
    EXPECT_EQ(c->ReadSubChunk(TRUE), nullptr);
    ChunkPtr again(c->ReadSubChunk());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetFile(), &file);
    EXPECT_EQ(again->GetFlags() & ZM_CHUNK_FILE, ZM_CHUNK_FILE);
    EXPECT_EQ(c->ReadInt(), 7);

    ChunkPtr loose = Load(Stored(*c)); // the parent has no file: unbound
    ASSERT_TRUE(loose);
    ChunkPtr sub(loose->ReadSubChunk());
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->GetFile(), nullptr);
    EXPECT_EQ(sub->GetFlags() & ZM_CHUNK_FILE, 0);
}

TEST_F(ZMStateChunkRefs, SubChunkRunningPastTheDataIsRefused) {
    struct Case {
        const char *what;
        // The words are the size behind it, the class, the version word, the data count, one more
        // word and three list counts. In the second case five data words cannot fit a size of 7,
        // which the header alone uses up. In the last, list entry 3 points into a sub-chunk that
        // has no data.
        std::vector<DWORD> data;
    } cases[] = {
        {"size past the data", {50, 1, 7 << 16, 0, 0, 0, 0, 0}},
        {"counts above the size", {7, 1, 7 << 16, 5, 0, 0, 0, 0}},
        {"negative count", {8, 1, 7 << 16, 0, 0, 0xFFFFFFFF, 0, 0, 0}},
        {"list entry outside its data", {8, 1, 7 << 16, 0, 0, 1, 0, 0, 3}},
    };
    for (const Case &k : cases) {
        std::vector<DWORD> words = {static_cast<DWORD>(k.data.size())};
        words.insert(words.end(), k.data.begin(), k.data.end());
        ChunkPtr c = Load(StoredForm(0, 1, ZM_CHUNK_VERSION, 0, words));
        ASSERT_TRUE(c) << k.what;
        EXPECT_EQ(c->ReadSubChunk(), nullptr) << k.what;
        EXPECT_TRUE(c->HasReadError()) << k.what;
    }
}

TEST_F(ZMStateChunkRefs, ManagerValuesAndSequences) {
    ChunkPtr c = NewChunk();
    c->WriteManagerInt(kMessages, 1);
    c->StartManagerSequence(kMessages, 3);
    c->WriteManagerSequence(0);
    c->WriteManagerSequence(7); // outside the table
    c->WriteManagerSequence(-1);
    c->WriteManagerInt(kAttributes, 1);
    const int table[2] = {100, 101};
    // Two values change: 1 to 101 and, in the sequence, 0 to 100. 7 and -1 fall outside the
    // two-entry table and stay, and the 1 under kAttributes belongs to another manager.
    EXPECT_EQ(c->RemapManagerInt(kMessages, table, 2), 2);

    c->StartRead();
    EXPECT_EQ(c->ReadGuid(), kMessages);
    EXPECT_EQ(c->ReadInt(), 101);
    ZMGUID manager;
    ASSERT_EQ(c->StartManagerReadSequence(&manager), 3);
    EXPECT_EQ(manager, kMessages);
    EXPECT_EQ(c->ReadManagerIntSequence(), 100);
    EXPECT_EQ(c->ReadManagerIntSequence(), 7);
    EXPECT_EQ(c->ReadManagerIntSequence(), -1);
    EXPECT_EQ(c->ReadGuid(), kAttributes);
    EXPECT_EQ(c->ReadInt(), 1);

    // The same GUID and value written as plain words leave no manager entry, so nothing ties them
    // to a manager.
    ChunkPtr plain = NewChunk();
    plain->WriteGuid(kMessages);
    plain->WriteInt(1);
    EXPECT_EQ(plain->RemapManagerInt(kMessages, table, 2), 0); // nothing recorded
}

TEST_F(ZMStateChunkRefs, ParameterValuesOutsideTheTableBecomeZero) {
    const int table[3] = {20, 21, 22};
    struct Case {
        ZMGUID type;
        int value;
        int expected;
    } cases[] = {
        {kMessageType, 2, 22},
        {kMessageType, 5, 0},
        {kMessageType, -1, 0},
        {kAttributes, 2, 2}, // another type stays
    };
    // A matching type with a value outside the table gives 0 here, whereas RemapManagerInt leaves
    // such a value alone. Index 2 gives 22, while 5 and -1 both give 0.
    for (const Case &k : cases) {
        ChunkPtr c = ParameterChunk(k.type, k.value);
        c->RemapParameterInt(kMessageType, table, 3);
        ASSERT_EQ(c->SeekIdentifier(0x40), 1);
        // Passes the two GUID words and the integer 1 to reach the buffer.
        c->Skip(3);
        // No case expects -99, so a buffer that was never filled cannot pass.
        int value = -99;
        c->ReadAndFillBufferDwords(&value, sizeof(value));
        EXPECT_EQ(value, k.expected) << k.value;
    }
    // Inside a sub-chunk too.
    ChunkPtr outer = NewChunk();
    ChunkPtr parameter = ParameterChunk(kMessageType, 1);
    outer->WriteSubChunk(parameter.get());
    EXPECT_EQ(outer->RemapParameterInt(kMessageType, table, 3), 1);
}

TEST_F(ZMStateChunkRefs, AppendedChunkContinuesTheChainAndLists) {
    ChunkPtr base = NewChunk(1);
    base->SetDataVersion(4);
    base->WriteIdentifier(0x1);
    base->WriteObjectID(11);
    base->WriteIdentifier(0x2);
    base->WriteManagerInt(kMessages, 0);
    base->UpdateDataSize();

    ChunkPtr derived = NewChunk(5);
    derived->WriteIdentifier(0x10);
    derived->WriteInt(1);
    derived->WriteObjectID(12);
    // Four words are already written, so everything in the appended chunk moves by four: its pairs
    // from 0 and 3 to 4 and 7, its object entry from 2 to 6 and its manager entry from 5 to 9. The
    // links have to move by the same amount.
    derived->AddChunkAndDelete(base.release());
    // Writing goes on after the append, so this pair has to be linked from the last appended one,
    // 0x2, and not from 0x10.
    derived->WriteIdentifier(0x20);
    derived->WriteInt(2);
    derived->CloseChunk();
    EXPECT_EQ(derived->GetDataVersion(), 4);

    derived->StartRead();
    ASSERT_EQ(derived->SeekIdentifier(0x2), 1);
    EXPECT_EQ(derived->ReadGuid(), kMessages);
    ASSERT_EQ(derived->SeekIdentifier(0x20), 1);
    EXPECT_EQ(derived->ReadInt(), 2);
    ASSERT_EQ(derived->SeekIdentifier(0x10), 1);
    // Identifier 0x1 holds one id before the pair 0x2 begins at word 7, so its size is 4 * (7 - 6)
    // = 4.
    EXPECT_EQ(derived->SeekIdentifierAndReturnSize(0x1), 4);

    EXPECT_EQ(derived->RemapObject(11, 21) + derived->RemapObject(12, 22), 2);
    const int table[1] = {9};
    EXPECT_EQ(derived->RemapManagerInt(kMessages, table, 1), 1);
    ASSERT_EQ(derived->SeekIdentifier(0x1), 1);
    EXPECT_EQ(derived->ReadObjectID(), 21u);
    ASSERT_EQ(derived->SeekIdentifier(0x2), 1);
    derived->Skip(2);
    EXPECT_EQ(derived->ReadInt(), 9);
}

TEST_F(ZMStateChunkRefs, EmptyChunkTakesTheOtherOverWhole) {
    ChunkPtr base = NewChunk(1, nullptr);
    base->SetDataVersion(6);
    base->WriteIdentifier(0x1);
    base->WriteObjectID(11);
    base->UpdateDataSize();
    ChunkPtr derived = NewChunk(5);
    derived->StartWrite();
    derived->AddChunkAndDelete(base.release());
    derived->WriteIdentifier(0x2);
    derived->WriteInt(3);
    EXPECT_EQ(derived->GetDataVersion(), 6);
    EXPECT_EQ(derived->GetChunkClassID(), 5);
    // The six data words are the pair 0x1 with its id and the pair 0x2 with its value. The first
    // link is 3, so a pair written after the takeover still joins the chain taken over. The object
    // entry keeps position 2, as nothing stood in front of it.
    EXPECT_EQ(ClosedWords(*derived), (std::vector<DWORD>{6, 1, 3, 11, 2, 0, 3, 1, 2}));
}

namespace {

// A base class's part written with values of every shape; with identifiers
// around them when asked.
ChunkPtr BasePart(BOOL iIdentified, BOOL iClosed) {
    ChunkPtr base = NewChunk(1);
    base->SetDataVersion(3);
    if (iIdentified)
        base->WriteIdentifier(0xB1);
    base->WriteInt(7);
    ChunkPtr sub = NewChunk(2);
    sub->WriteObjectID(11);
    base->StartSubChunkSequence(1);
    base->WriteSubChunkSequence(sub.get());
    base->WriteSubChunk(nullptr);
    // Five bytes with the terminator, so the text does not end on a word boundary. The values
    // behind it must still be found.
    base->WriteBuffer(5, "abcd");
    base->StartObjectIDSequence(2);
    base->WriteObjectIDSequence(11);
    base->WriteObjectIDSequence(12);
    base->StartManagerSequence(kMessages, 2);
    base->WriteManagerSequence(0);
    base->WriteManagerSequence(1);
    base->WriteFloat(1.5f);
    if (iIdentified) {
        base->WriteIdentifier(0xB2);
        base->WriteInt(300);
    }
    // The unclosed form checks that a chunk whose lists have not yet been joined to its data can
    // be appended too.
    if (iClosed)
        base->CloseChunk();
    return base;
}

// Reads BasePart's values (without its identifiers) as they were written.
void ExpectBaseValues(ZMStateChunk &ioChunk) {
    // Expects the position at the 7 and the renumberings already made: 11 to 21, and manager
    // values 0 and 1 to 5 and 6. It stops behind the float, where the caller goes on reading.
    EXPECT_EQ(ioChunk.ReadInt(), 7);
    EXPECT_EQ(ioChunk.StartReadSequence(), 1);
    ChunkPtr sub(ioChunk.ReadSubChunk());
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->ReadObjectID(), 21u);
    EXPECT_EQ(ioChunk.ReadSubChunk(), nullptr);
    char text[8] = {};
    EXPECT_EQ(ioChunk.ReadAndFillBuffer(text, sizeof(text)), 5);
    EXPECT_STREQ(text, "abcd");
    const XArray<ZM_ID> *ids = ioChunk.ReadObjectIDArray();
    ASSERT_EQ(ids->Size(), 2);
    EXPECT_EQ((*ids)[0], 21u);
    EXPECT_EQ((*ids)[1], 12u);
    ZMGUID manager;
    EXPECT_EQ(ioChunk.StartManagerReadSequence(&manager), 2);
    EXPECT_EQ(manager, kMessages);
    EXPECT_EQ(ioChunk.ReadManagerIntSequence(), 5);
    EXPECT_EQ(ioChunk.ReadManagerIntSequence(), 6);
    EXPECT_EQ(ioChunk.ReadFloat(), 1.5f);
}

} // namespace

TEST_F(ZMStateChunkRefs, MergedPartsKeepTheirWordsAndOneChain) {
    // All eight mixes are tried, because the link across the seam depends on whether either part
    // has identifiers and the lists depend on whether the base was closed.
    for (BOOL derivedIds : {FALSE, TRUE})
        for (BOOL baseIds : {FALSE, TRUE})
            for (BOOL baseClosed : {FALSE, TRUE}) {
                SCOPED_TRACE(::testing::Message() << "derived ids " << derivedIds << ", base ids " << baseIds
                                                  << ", base closed " << baseClosed);
                ChunkPtr derived = NewChunk(5);
                if (derivedIds)
                    derived->WriteIdentifier(0xA1);
                derived->WriteInt(100);
                derived->AddChunkAndDelete(BasePart(baseIds, baseClosed).release());
                if (derivedIds)
                    derived->WriteIdentifier(0xA2);
                derived->WriteInt(200);
                derived->CloseChunk();
                EXPECT_EQ(derived->GetDataVersion(), 3);

                // Every list moved with the words it names.
                EXPECT_EQ(derived->RemapObject(11, 21), 2);
                const int table[2] = {5, 6};
                EXPECT_EQ(derived->RemapManagerInt(kMessages, table, 2), 2);

                // Word by word, every pair linking to the next and the last to nothing.
                std::vector<DWORD> pairs;
                std::vector<int> at;
                // Records where a pair starts and where it links to. The links can be checked only
                // after the whole walk, when the start of each following pair is known.
                auto pair = [&](DWORD iIdentifier) {
                    at.push_back(derived->GetCurrentPos());
                    EXPECT_EQ(derived->ReadDword(), iIdentifier);
                    pairs.push_back(derived->ReadDword());
                };
                derived->StartRead();
                if (derivedIds)
                    pair(0xA1);
                EXPECT_EQ(derived->ReadInt(), 100);
                if (baseIds)
                    pair(0xB1);
                ExpectBaseValues(*derived);
                if (baseIds) {
                    pair(0xB2);
                    EXPECT_EQ(derived->ReadInt(), 300);
                }
                if (derivedIds)
                    pair(0xA2);
                EXPECT_EQ(derived->ReadInt(), 200);
                EXPECT_FALSE(derived->HasReadError());
                // With all identifiers present, the link of 0xA1 must name 0xB1, that of 0xB1 name
                // 0xB2, and that of 0xB2 name 0xA2, which ends with 0.
                for (size_t i = 0; i < pairs.size(); ++i)
                    EXPECT_EQ(pairs[i], i + 1 < pairs.size() ? static_cast<DWORD>(at[i + 1]) : 0u) << i;

                if (!derivedIds)
                    continue; // the chain is searched from word 0
                struct {
                    DWORD identifier;
                    int first;
                } sections[] = {{0xA2, 200}, {0xA1, 100}, {0xB2, 300}, {0xB1, 7}};
                // Sought out of written order, so that searches have to pass the end of the chain
                // and go on from its start.
                for (const auto &s : sections) {
                    // The mask picks out the base's identifiers 0xB1 and 0xB2, which are absent
                    // when the base was written without any.
                    if ((s.identifier & 0xF0) == 0xB0 && !baseIds)
                        continue;
                    ASSERT_EQ(derived->SeekIdentifier(s.identifier), 1) << std::hex << s.identifier;
                    EXPECT_EQ(derived->ReadInt(), s.first);
                    EXPECT_GT(derived->SeekIdentifierAndReturnSize(s.identifier), 0);
                }
                // baseIds serves as the expected result: 1 when the base wrote its identifier, 0
                // when the search has to miss.
                EXPECT_EQ(derived->SeekIdentifier(0xB1), baseIds);
            }
}
