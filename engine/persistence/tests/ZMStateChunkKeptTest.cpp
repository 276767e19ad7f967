// What a chunk keeps of its closed data between calls (the split of its
// buffer into data and lists, what the identifier searches learnt of the
// chain) must follow every change of those data.
#include "ChunkTestSupport.h"

#include "engine/persistence/ZMDataStream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Content writes its manager value under this GUID and Act renumbers under the same one. If the
// two differed, Act would count no manager value and a stale manager list would go unseen.
const ZMGUID kManager(0x466A0FAC, 0);

// The identifier chain walked pair by pair, knowing nothing beforehand:
// what every search has to answer.
class ChainModel {
public:
    // The words are copied, so Remap changes the model's own chain and leaves the caller's vector
    // as it was.
    explicit ChainModel(const std::vector<DWORD> &iData) : m_Data(iData) {}

    int Position() const { return m_Position; }
    void Rewind() { m_Current = m_Position = 0; }
    // A search starts at the pair after the current one and comes to the current pair last. With
    // {5, 3, 50, 6, 0, 60} and the current pair at 0, seeking 5 first looks at 3, finds 6 there,
    // meets the end link 0, wraps to word 0 and finds 5.
    int Seek(DWORD iIdentifier) {
        int count = Count();
        // A link needs room for two words, so with six words a link of 5 or more is refused here.
        // The search then fails at once, although Next alone would give -1 and send the walk back
        // to word 0.
        if (count < 2 || m_Current + 1 >= count || static_cast<int>(m_Data[m_Current + 1]) >= count - 1)
            return 0;
        int pair = Next(m_Current);
        // Random links can form a ring that never meets the current pair. In {1, 2, 2, 2} the pair
        // at 2 links to itself, and only this budget of three steps ends a search for an
        // identifier that is missing.
        for (int steps = count / 2 + 1; steps > 0; --steps) {
            if (pair < 0)
                pair = 0;
            // The identifier is compared before the test for the current pair, so a chain of one
            // pair finds that same pair again on every search.
            if (m_Data[pair] == iIdentifier)
                return Found(pair);
            if (pair == m_Current)
                return 0;
            pair = Next(pair);
        }
        return 0;
    }
    // Sizes are sought from word 0 wherever the current pair is, so a repeated identifier gives
    // its first pair. A hit moves the current pair as Seek does; a miss returns -1 and moves
    // nothing.
    int SeekSize(DWORD iIdentifier) {
        int steps = Count() / 2 + 1;
        for (int pair = Count() >= 2 ? 0 : -1; pair >= 0 && steps-- > 0; pair = Next(pair)) {
            if (m_Data[pair] != iIdentifier)
                continue;
            Found(pair);
            int next = Next(pair);
            // The section runs from behind the pair to the next pair, or to the end of the data
            // when there is none or the link points backwards. In {1, 3, 10, 7, 0, 70} identifier
            // 1 gives 4 * (3 - 2) = 4 and identifier 7 gives 4 * (6 - 5) = 4. Overlapping pairs
            // can give a negative size: {5, 1, 0} yields -4.
            return 4 * ((next > pair ? next : Count()) - (pair + 2));
        }
        return -1;
    }
    // A renumbering of one id through the recorded single positions.
    int Remap(const std::vector<int> &iListed, DWORD iOld, DWORD iNew) {
        int changed = 0;
        // A listed position may hold an identifier or a link as well as a plain word, so a
        // renumbering here can change what later searches walk. Id 0 is never renumbered, and an
        // id mapped to itself does not count.
        for (int p : iListed)
            if (iOld != 0 && iOld != iNew && m_Data[p] == iOld) {
                m_Data[p] = iNew;
                ++changed;
            }
        return changed;
    }

private:
    int Count() const { return static_cast<int>(m_Data.size()); }
    // Gives the position of the linked pair, or -1 when the chain ends. Zero, a negative link and
    // one without room for a whole pair all end it: of six words, link 4 is followed and link 5 is
    // not.
    int Next(int iPair) const {
        if (iPair < 0 || iPair + 1 >= Count())
            return -1;
        int next = static_cast<int>(m_Data[iPair + 1]);
        return next <= 0 || next >= Count() - 1 ? -1 : next;
    }
    // Both searches record a hit here. Reading goes on two words further, behind the identifier
    // and its link.
    int Found(int iPair) {
        m_Current = iPair;
        m_Position = iPair + 2;
        return 1;
    }

    std::vector<DWORD> m_Data;
    // The pair the next Seek starts from. It is kept apart from m_Position because a chunk's reads
    // move its position without changing where its next search begins.
    int m_Current = 0;
    int m_Position = 0;
};

// 4 is missing from this set, so a written chain holds it as an identifier only when a word was
// damaged. The random search test asks for 4 to provoke misses.
const DWORD kIdentifiers[] = {1, 2, 3, 5, 0x40};

DWORD AnyIdentifier(std::mt19937 &ioRandom) {
    return kIdentifiers[ioRandom() % (sizeof(kIdentifiers) / sizeof(kIdentifiers[0]))];
}

// Half written chains (identifiers repeated at random, now and then one word
// damaged), half words at random, which link anywhere, loop and overlap.
std::vector<DWORD> AnyData(std::mt19937 &ioRandom) {
    std::vector<DWORD> data;
    if (ioRandom() % 2) {
        // Start of the pair written last, or -1 before the first. A pair's link can be filled in
        // only once the start of the next one is known.
        int last = -1;
        for (int pairs = static_cast<int>(ioRandom() % 7); pairs > 0; --pairs) {
            if (last >= 0)
                data[last + 1] = static_cast<DWORD>(data.size());
            last = static_cast<int>(data.size());
            data.push_back(AnyIdentifier(ioRandom));
            // The link stays 0 until another pair follows, so the last pair ends the chain. A pair
            // 1 with one value followed by a bare pair 2 gives {1, 3, v, 2, 0}.
            data.push_back(0);
            for (int k = static_cast<int>(ioRandom() % 3); k > 0; --k)
                data.push_back(ioRandom() % 8);
        }
        // The damaged word takes a value from 0 to size + 1, so a link can end the chain early,
        // point back or point past the data.
        if (!data.empty() && ioRandom() % 3 == 0)
            data[ioRandom() % data.size()] = ioRandom() % (data.size() + 2);
        return data;
    }
    for (int count = static_cast<int>(ioRandom() % 16), i = 0; i < count; ++i)
        data.push_back(ioRandom() % 2 ? AnyIdentifier(ioRandom) : ioRandom() % (count + 1));
    return data;
}

// A stored form of the data with an object list of the given positions.
std::vector<BYTE> FormOf(const std::vector<DWORD> &iData, const std::vector<int> &iListed) {
    // The words are the data count, the data, then the list count and its positions. Data {5, 0,
    // 9} with position 2 listed becomes {3, 5, 0, 9, 1, 2}. Without positions both the list and
    // its flag are left out.
    std::vector<DWORD> words = {static_cast<DWORD>(iData.size())};
    words.insert(words.end(), iData.begin(), iData.end());
    if (!iListed.empty()) {
        words.push_back(static_cast<DWORD>(iListed.size()));
        words.insert(words.end(), iListed.begin(), iListed.end());
    }
    return StoredForm(0, 1, ZM_CHUNK_VERSION, iListed.empty() ? 0 : ZM_CHUNK_OBJECTLIST, words);
}

// A written chunk: references at the top and in a sub-chunk, a manager value.
ChunkPtr Content(int iReferences) {
    // The sub-chunk's ids start at 100 and those at the top at 200, so a value read back shows
    // which level it came from.
    ChunkPtr inner = NewChunk(2);
    inner->WriteIdentifier(0x10);
    for (int i = 0; i < iReferences; ++i)
        inner->WriteObjectID(100 + i);
    inner->CloseChunk();
    ChunkPtr c = NewChunk(1);
    c->WriteIdentifier(0x20);
    for (int i = 0; i < iReferences; ++i)
        c->WriteObjectID(200 + i);
    // The value stays within 0 to 3, the range of Act's four-entry table, so the first renumbering
    // finds it.
    c->WriteManagerInt(kManager, iReferences % 4);
    c->WriteIdentifier(0x30);
    c->WriteSubChunk(inner.get());
    c->CloseChunk();
    return c;
}

// What a chunk does with its data: renumbering, reading and its sub-chunk.
struct Conduct {
    int objects = 0;
    int managers = 0;
    std::vector<BYTE> stored;
    int found = 0;
    // -1 means that no sub-chunk was read, which a sub-chunk without references (0) must not be
    // taken for.
    int subObjects = -1;
    DWORD subFirst = 0;
};

// Acting changes the chunk: its ids go up by one and its manager values go through the table. Two
// results can be compared only when both chunks held the same words beforehand.
Conduct Act(ZMStateChunk &ioChunk) {
    // Every entry lies outside the table's own indices, so a value is mapped once. Content(1)
    // holds 1, which becomes 6, and a second Act finds nothing in range to renumber.
    static const int table[4] = {7, 6, 5, 4};
    Conduct c;
    c.objects = ioChunk.RemapObjects(IdentityPlusOne());
    c.managers = ioChunk.RemapManagerInt(kManager, table, 4);
    // Stored after both renumberings, so the bytes show their effect and not just the counts they
    // returned.
    c.stored = Stored(ioChunk);
    // An earlier read or search may have left the chunk anywhere. Rewinding gives both compared
    // chunks the same start.
    ioChunk.StartRead();
    c.found = ioChunk.SeekIdentifier(0x30);
    if (ChunkPtr sub = ChunkPtr(c.found ? ioChunk.ReadSubChunk() : nullptr)) {
        // The sub-chunk's references are renumbered once with the parent and once more here by its
        // own list. In Content(1) the id 100 becomes 101 in the parent's words and is read as 102
        // below.
        c.subObjects = sub->RemapObjects(IdentityPlusOne());
        c.subFirst = sub->SeekIdentifier(0x10) ? sub->ReadDword() : 0;
    }
    return c;
}

// Two chunks that renumber, store, find and read their sub-chunks alike.
void ExpectActAlike(ZMStateChunk &ioChunk, ZMStateChunk &ioOther) {
    Conduct one = Act(ioChunk), other = Act(ioOther);
    EXPECT_EQ(one.objects, other.objects);
    EXPECT_EQ(one.managers, other.managers);
    EXPECT_EQ(one.stored, other.stored);
    EXPECT_EQ(one.found, other.found);
    EXPECT_EQ(one.subObjects, other.subObjects);
    EXPECT_EQ(one.subFirst, other.subFirst);
}

// The chunk behaves as a fresh chunk read from its stored form does.
void ExpectActsAsItsStoredForm(ZMStateChunk &ioChunk) {
    // The stored form must be taken before either chunk acts, since acting changes the words that
    // are to be compared.
    ChunkPtr fresh = Load(Stored(ioChunk));
    ASSERT_TRUE(fresh);
    ExpectActAlike(ioChunk, *fresh);
}

} // namespace

TEST(ZMStateChunkKept, SearchesAnswerAsAWalkOfTheChain) {
    // The fixed seed gives the same chunks and steps on every run, so the round and step in a
    // failure message lead back to the same data.
    std::mt19937 random(20261229);
    for (int round = 0; round < 3000; ++round) {
        std::vector<DWORD> data = AnyData(random);
        std::vector<int> listed;
        // Any word may be listed, identifiers and links among them, so that RemapObject can
        // rewrite the chain between two searches.
        for (int p = 0; p < static_cast<int>(data.size()); ++p)
            if (random() % 3 == 0)
                listed.push_back(p);
        ChunkPtr chunk = Load(FormOf(data, listed));
        ASSERT_TRUE(chunk) << "round " << round;
        ChainModel model(data);
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE(testing::Message() << "round " << round << " step " << step);
            DWORD id = random() % 5 == 0 ? 4 : AnyIdentifier(random);
            // Of ten draws one rewinds, five seek, three seek with the size and one renumbers. The
            // searches in between give the chunk something to remember before the words change.
            switch (random() % 10) {
            case 0:
                chunk->StartRead();
                model.Rewind();
                break;
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
                ASSERT_EQ(chunk->SeekIdentifier(id), model.Seek(id)) << "seeking " << id;
                break;
            case 6:
            case 7:
            case 8:
                ASSERT_EQ(chunk->SeekIdentifierAndReturnSize(id), model.SeekSize(id)) << "sizing " << id;
                break;
            default: {
                // Renumbering to 0 is included because a listed link set to 0 cuts the chain off
                // behind its pair.
                DWORD to = random() % 4 == 0 ? 0 : AnyIdentifier(random);
                ASSERT_EQ(chunk->RemapObject(id, to), model.Remap(listed, id, to));
                break;
            }
            }
            // Compared after every step: a search that misses and a renumbering must leave the
            // position where it was.
            ASSERT_EQ(chunk->GetCurrentPos(), model.Position());
        }
    }
}

TEST(ZMStateChunkKept, WrittenChainsSoughtInAnyOrder) {
    struct Step {
        char op; // 'r' rewind, 's' seek (expect 1/0), 'z' seek with size (expect the size)
        DWORD id;
        int expect;
        int value; // the word after the pair when found
    };
    // The repeated case {5, 6, 5} is stored as {5, 3, 50, 6, 6, 61, 5, 0, 52}. After a rewind the
    // current pair is the one at 0, so the first search for 5 passes 6 and finds the later pair
    // (52). The second search wraps round to the first pair (50).
    struct Case {
        const char *what;
        std::vector<DWORD> ids; // written in this order, each followed by 10 x id + its rank
        std::vector<Step> steps;
    } cases[] = {
        {"in written order", {1, 2, 3}, {{'s', 1, 1, 10}, {'s', 2, 1, 21}, {'s', 3, 1, 32}}},
        {"out of written order",
         {1, 2, 3},
         {{'s', 3, 1, 32},
          {'s', 1, 1, 10},
          {'s', 2, 1, 21},
          {'s', 2, 1, 21},
          {'r', 0, 0, 0},
          {'s', 2, 1, 21}}},
        {"missing ones leave the position",
         {1, 2, 3},
         {{'s', 2, 1, 21}, {'s', 4, 0, 0}, {'z', 4, -1, 0}, {'s', 3, 1, 32}}},
        {"the first identifier repeated: the search after a rewind finds the later one",
         {5, 6, 5},
         {{'s', 5, 1, 52}, {'s', 5, 1, 50}, {'r', 0, 0, 0}, {'s', 6, 1, 61}, {'s', 5, 1, 52}}},
        {"a repeated identifier sized from the start", {5, 6, 5}, {{'s', 5, 1, 52}, {'z', 5, 4, 50}}},
        {"one identifier only", {7}, {{'s', 7, 1, 70}, {'s', 7, 1, 70}, {'z', 7, 4, 70}, {'s', 8, 0, 0}}},
        {"the pair after the current one comes before a later one alike",
         {1, 2, 2, 3},
         {{'s', 1, 1, 10},
          {'s', 2, 1, 21},
          {'s', 2, 1, 22},
          {'s', 2, 1, 21},
          {'s', 3, 1, 33},
          {'s', 1, 1, 10}}},
        {"the pair after the current one lacks it: the walk goes on round",
         {4, 5, 6},
         {{'s', 5, 1, 51}, {'s', 4, 1, 40}, {'s', 6, 1, 62}, {'s', 5, 1, 51}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ChunkPtr c = NewChunk();
        for (size_t i = 0; i < k.ids.size(); ++i) {
            c->WriteIdentifier(k.ids[i]);
            c->WriteInt(static_cast<int>(10 * k.ids[i] + i));
        }
        // Closing ends the writing, so the searches below run on closed data.
        c->CloseChunk();
        for (const Step &s : k.steps) {
            SCOPED_TRACE(testing::Message() << s.op << " " << s.id);
            if (s.op == 'r') {
                c->StartRead();
                continue;
            }
            int before = c->GetCurrentPos();
            int got = s.op == 's' ? c->SeekIdentifier(s.id) : c->SeekIdentifierAndReturnSize(s.id);
            ASSERT_EQ(got, s.expect);
            // Both failure values can share one branch because each identifier is followed by a
            // single word: a size that is found is 4 here and never 0.
            if (s.expect == 0 || s.expect == -1)
                EXPECT_EQ(c->GetCurrentPos(), before);
            else
                EXPECT_EQ(c->ReadInt(), s.value);
        }
    }
}

TEST(ZMStateChunkKept, RenumberingThatChangesTheChainIsSeen) {
    struct Case {
        const char *what;
        std::vector<DWORD> data;
        // The listed word is an identifier or a link of the chain itself, so RemapObject changes
        // the chain and not just a value in it.
        std::vector<int> listed;
        DWORD before;    // sought first
        int beforeFound; // and what that search gives
        DWORD from, to;  // then renumbered
        DWORD after;     // then sought
        int afterValue;  // the word after the pair found
        bool rewind;     // between the renumbering and the last search
    } cases[] = {
        {"an identifier renumbered into the chain", {1, 3, 10, 7, 0, 70}, {3}, 9, 0, 7, 9, 9, 70, true},
        {"a later pair takes the first pair's identifier",
         {5, 3, 50, 6, 0, 60},
         {3},
         5,
         1,
         6,
         5,
         5,
         60,
         true},
        {"the pair after the current one renumbered into the chain",
         {1, 3, 10, 7, 0, 70},
         {3},
         1,
         1,
         7,
         9,
         9,
         70,
         false},
        {"the current pair cut off the chain",
         {1, 3, 10, 2, 6, 20, 3, 9, 30, 9, 0, 90},
         {4},
         3,
         1,
         6,
         0,
         9,
         90,
         false},
    };
    // In the last case the word at 4 is the link from pair 3 to pair 6. Once 6 becomes 0, pair 6
    // can no longer be reached from the start, but it is still the current pair. The search must
    // therefore go on through its link to pair 9 and read 90.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ChunkPtr c = Load(FormOf(k.data, k.listed));
        ASSERT_TRUE(c);
        c->StartRead();
        ASSERT_EQ(c->SeekIdentifier(k.before), k.beforeFound);
        // Exactly one word may change. More would mean that equal words outside the list had been
        // touched.
        ASSERT_EQ(c->RemapObject(k.from, k.to), 1);
        if (k.rewind)
            c->StartRead();
        ASSERT_EQ(c->SeekIdentifier(k.after), 1);
        EXPECT_EQ(c->ReadInt(), static_cast<int>(k.afterValue));
    }
    // Sizes follow the renumbered chain too.
    ChunkPtr c = Load(FormOf({1, 3, 10, 7, 0, 70}, {3}));
    // The miss comes first on purpose: if the chunk remembered that 9 is absent, the renumbering
    // has to make it forget.
    ASSERT_EQ(c->SeekIdentifierAndReturnSize(9), -1);
    ASSERT_EQ(c->RemapObject(7, 9), 1);
    EXPECT_EQ(c->SeekIdentifierAndReturnSize(9), 4);
    EXPECT_EQ(c->ReadInt(), 70);
}

TEST(ZMStateChunkKept, ViewFollowsEveryChangeOfTheBuffer) {
    struct Case {
        const char *what;
        void (*change)(ZMStateChunk &);
    } cases[] = {
        {"nothing: a second renumbering sees the first", [](ZMStateChunk &) {}},
        {"another stored form read",
         [](ZMStateChunk &c) {
             // The form is copied into a vector, so it outlives the temporary chunk it came from.
             std::vector<BYTE> other = Stored(*Content(3));
             ASSERT_TRUE(c.ReadStoredForm(other.data(), static_cast<int>(other.size())));
         }},
        {"written again",
         [](ZMStateChunk &c) {
             c.StartWrite();
             c.WriteIdentifier(0x20);
             c.WriteObjectID(7);
             c.WriteObjectID(8);
             c.CloseChunk();
         }},
        {"another chunk appended", [](ZMStateChunk &c) { c.AddChunkAndDelete(Content(3).release()); }},
        {"rewound", [](ZMStateChunk &c) { c.StartRead(); }},
        {"cleared", [](ZMStateChunk &c) { c.Clear(); }},
        {"cleared, then another chunk taken over while it was read",
         [](ZMStateChunk &c) {
             c.Clear();
             ChunkPtr other = Load(Stored(*Content(3)));
             ASSERT_TRUE(other);
             // The other chunk has now renumbered and been read, so whatever it keeps comes along
             // when it is taken over.
             Act(*other);
             c.AddChunkAndDelete(other.release());
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ChunkPtr c = Load(Stored(*Content(1)));
        ASSERT_TRUE(c);
        Act(*c); // whatever the chunk keeps, it holds now
        k.change(*c);
        // For the unchanged case the first Act has raised id 200 to 201. Both the chunk and its
        // reloaded form must now make 202 of it.
        ExpectActsAsItsStoredForm(*c);
    }
}

TEST(ZMStateChunkKept, CopyKeepsNothingOfItsSource) {
    ChunkPtr source = Load(Stored(*Content(2)));
    ASSERT_TRUE(source);
    // The source's first sub-chunk id goes from 100 to 101 here. Renumbering the copy makes it
    // 102, the value read at the end.
    Act(*source);
    source->StartRead();
    const std::vector<BYTE> before = Stored(*source);
    ChunkPtr copy(ZMCopyStateChunk(source.get()));
    // Four references: two at the top and two in the sub-chunk.
    EXPECT_EQ(copy->RemapObjects(IdentityPlusOne()), 4);
    EXPECT_EQ(Stored(*source), before);
    EXPECT_NE(Stored(*copy), before);
    ASSERT_EQ(copy->SeekIdentifier(0x30), 1);
    ChunkPtr sub(copy->ReadSubChunk());
    ASSERT_TRUE(sub);
    ASSERT_EQ(sub->SeekIdentifier(0x10), 1);
    EXPECT_EQ(sub->ReadDword(), 102u); // renumbered in the copy's own words
}

TEST(ZMStateChunkKept, DamagedStoredFormsAreStillRefused) {
    const BYTE kObjects = ZM_CHUNK_OBJECTLIST, kManagers = ZM_CHUNK_MANAGERLIST;
    struct Case {
        const char *what;
        BYTE flags;
        // The first word is the data count and any flagged list follows the data. {1, 5, 1, 1}
        // lists position 1 where only 0 exists. In {3, 1, 2, 3, 1, 1} the manager entry at 1 needs
        // two GUID words and a value, so it would reach word 3, one past the data.
        std::vector<DWORD> words;
    } cases[] = {
        {"a data count past the words", 0, {5, 1}},
        {"a negative data count", 0, {0xFFFFFFFF, 1}},
        {"a flagged list that is not there", kObjects, {2, 5, 6}},
        {"a list count past the words", kObjects, {1, 5, 3, 0}},
        {"an entry outside the data", kObjects, {1, 5, 1, 1}},
        {"a negative entry", kObjects, {1, 5, 1, 0xFFFFFFFE}},
        {"a sequence mark with nothing after it", kObjects, {2, 5, 6, 1, 0xFFFFFFFF}},
        {"a manager value running past the data", kManagers, {3, 1, 2, 3, 1, 1}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // A chunk that held something, its view kept, takes nothing from a refused form.
        ChunkPtr c = Load(Stored(*Content(2)));
        ASSERT_TRUE(c);
        Act(*c);
        std::vector<BYTE> form = StoredForm(0, 1, ZM_CHUNK_VERSION, k.flags, k.words);
        EXPECT_FALSE(c->ReadStoredForm(form.data(), static_cast<int>(form.size())));
        // A refused form empties the chunk. The data Content(2) left must be gone, together with
        // the lists and whatever the searches kept.
        EXPECT_EQ(c->GetDataSize(), 0);
        EXPECT_EQ(c->RemapObjects(IdentityPlusOne()), 0);
        EXPECT_EQ(c->SeekIdentifier(0x20), 0);
        EXPECT_EQ(Stored(*c).size(), 8u);
    }
}

TEST(ZMStateChunkKept, LooseFormsAreTakenInTheJoinedLayout) {
    const BYTE kObjects = ZM_CHUNK_OBJECTLIST, kSubChunks = ZM_CHUNK_SUBCHUNKLIST;
    struct Case {
        const char *what;
        BYTE flags;
        std::vector<DWORD> words;
        // Bytes appended behind the last whole word. They are too few to make another word and
        // must be dropped.
        int extraBytes;
        std::vector<DWORD> joined;
        int references;
    } cases[] = {
        {"a flagged empty list", kObjects | kSubChunks, {2, 5, 6, 1, 1, 0}, 0, {2, 5, 6, 1, 1}, 1},
        {"words after the lists", kObjects, {2, 5, 6, 1, 0, 99}, 0, {2, 5, 6, 1, 0}, 1},
        {"bytes short of a word at the end", kObjects, {2, 5, 6, 1, 1}, 3, {2, 5, 6, 1, 1}, 1},
        {"no words at all", 0, {}, 2, {0}, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<BYTE> form = StoredForm(0, 1, ZM_CHUNK_VERSION, k.flags, k.words);
        form.resize(form.size() + k.extraBytes, 0xEE);
        ChunkPtr c = Load(form);
        ASSERT_TRUE(c);
        // A list flag survives only if the list has entries, so the flagged but empty sub-chunk
        // list of the first case loses its flag.
        EXPECT_EQ(c->GetFlags() & (kObjects | kSubChunks), k.references ? kObjects : 0);
        // Checked before the renumbering below, which changes the listed word.
        EXPECT_EQ(ClosedWords(*c), k.joined);
        EXPECT_EQ(c->RemapObjects(IdentityPlusOne()), k.references);
    }
}

namespace {

// Every data word from the start, then what a read past them gives and
// where it leaves the position.
std::vector<DWORD> ReadFromTheStart(ZMStateChunk &ioChunk) {
    ioChunk.StartRead();
    std::vector<DWORD> words;
    for (int i = ioChunk.GetDataSize() / 4; i > 0; --i)
        words.push_back(ioChunk.ReadDword());
    // One read more than there are words. The callers expect 0 from it and a position still at the
    // end: three words 0x20, 0, 11 give {0x20, 0, 11, 0, 3}.
    words.push_back(ioChunk.ReadDword());
    words.push_back(static_cast<DWORD>(ioChunk.GetCurrentPos()));
    return words;
}

// The same of a fresh chunk that reads the chunk's stored form.
std::vector<DWORD> ReadFromTheStartAnew(ZMStateChunk &ioChunk) {
    ChunkPtr fresh = Load(Stored(ioChunk));
    // A form that fails to load gives an empty vector. It can never equal a real result, which has
    // at least the word read past the end and the position.
    return fresh ? ReadFromTheStart(*fresh) : std::vector<DWORD>();
}

} // namespace

// A load takes its chunks from the file's stream in one step: each must hold
// what a chunk that reads the same stored form holds, read from its start
// however often it is rewound, whatever the form's layout or damage.
TEST(ZMStateChunkKept, ChunksOfAStreamHoldWhatTheirStoredFormsHold) {
    const BYTE kObjects = ZM_CHUNK_OBJECTLIST, kSubChunks = ZM_CHUNK_SUBCHUNKLIST;
    std::vector<std::vector<BYTE>> forms;
    for (int references = 0; references < 4; ++references)
        forms.push_back(Stored(*Content(references)));
    forms.push_back(StoredForm(0, 1, ZM_CHUNK_VERSION, kObjects | kSubChunks, {2, 5, 6, 1, 1, 0}));
    forms.push_back(StoredForm(0, 1, ZM_CHUNK_VERSION, kObjects, {2, 5, 6, 1, 0, 99}));
    forms.push_back(StoredForm(0, 1, ZM_CHUNK_VERSION, 0, {2, 0x20, 0, 7}));
    // This form and the next are refused ones, with an entry outside the data and a count past the
    // words. They check that the stream refuses what ReadStoredForm refuses.
    forms.push_back(StoredForm(0, 1, ZM_CHUNK_VERSION, kObjects, {1, 5, 1, 1}));
    forms.push_back(StoredForm(0, 1, ZM_CHUNK_VERSION, 0, {5, 1}));
    // Three forms name chunk version 5 or 9 instead of ZM_CHUNK_VERSION. No expected words are
    // given for them; the streamed chunk only has to agree with the one read directly.
    forms.push_back(StoredForm(4, 3, 5, 0, {3, 2, 0, 0, 0, 0, 0x20, 0}));
    forms.push_back(StoredForm(0, 1, 5, 0, {3, 0, 0, 0, 0, 0}));
    forms.push_back(StoredForm(0, 1, 9, 0, {2, 0x20, 0}));
    std::vector<BYTE> ragged = StoredForm(0, 1, ZM_CHUNK_VERSION, kObjects, {2, 5, 6, 1, 1});
    ragged.resize(ragged.size() + 3, 0xEE);
    forms.push_back(ragged);
    std::mt19937 random(31);
    for (int i = 0; i < 200; ++i) {
        std::vector<DWORD> data = AnyData(random);
        std::vector<int> listed;
        // Up to two positions are drawn independently, so the same word may be listed twice.
        for (int k = static_cast<int>(random() % 3); k > 0 && !data.empty(); --k)
            listed.push_back(static_cast<int>(random() % data.size()));
        forms.push_back(FormOf(data, listed));
    }
    for (size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE("form " + std::to_string(i));
        const std::vector<BYTE> &form = forms[i];
        ZMMemoryDataStream stream(static_cast<int>(form.size()), const_cast<BYTE *>(form.data()));
        ChunkPtr streamed(stream.ReadStateChunk(static_cast<int>(form.size()), nullptr));
        ChunkPtr read = Load(form);
        // The stream must end behind the form even when the chunk was refused, or whatever follows
        // it would be read from the wrong place.
        EXPECT_EQ(stream.Position(), static_cast<int>(form.size()));
        ASSERT_EQ(!streamed, !read);
        if (!read)
            continue;
        EXPECT_EQ(streamed->GetChunkClassID(), read->GetChunkClassID());
        EXPECT_EQ(streamed->GetDataVersion(), read->GetDataVersion());
        EXPECT_EQ(streamed->GetChunkVersion(), read->GetChunkVersion());
        EXPECT_EQ(streamed->GetFlags(), read->GetFlags());
        const std::vector<DWORD> words = ReadFromTheStart(*read);
        EXPECT_EQ(ReadFromTheStart(*streamed), words);
        // Rewound after a read, and after a read that stopped half way.
        EXPECT_EQ(ReadFromTheStart(*streamed), words);
        streamed->StartRead();
        streamed->ReadDword();
        EXPECT_EQ(ReadFromTheStart(*streamed), words);
        // Comes last because acting renumbers both chunks, after which they no longer hold the
        // words compared above.
        ExpectActAlike(*streamed, *read);
    }
}

// A chunk that starts reading words read before it had a reader, or words
// that changed since it last read, reads the words it holds now.
TEST(ZMStateChunkKept, StartingToReadTakesTheWordsHeldNow) {
    const std::vector<BYTE> first = StoredForm(0, 1, ZM_CHUNK_VERSION, 0, {3, 0x20, 0, 11});
    const std::vector<BYTE> second = StoredForm(0, 1, ZM_CHUNK_VERSION, 0, {4, 0x30, 0, 21, 22});
    ZMMemoryDataStream stream(static_cast<int>(first.size()), const_cast<BYTE *>(first.data()));
    ChunkPtr c(stream.ReadStateChunk(static_cast<int>(first.size()), nullptr));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ReadDword(), 0x20u); // no reader yet
    EXPECT_EQ(ReadFromTheStart(*c), (std::vector<DWORD>{0x20, 0, 11, 0, 3}));
    ASSERT_TRUE(c->ReadStoredForm(second.data(), static_cast<int>(second.size())));
    EXPECT_EQ(ReadFromTheStart(*c), (std::vector<DWORD>{0x30, 0, 21, 22, 0, 4}));
    // A chunk version above ZM_CHUNK_VERSION is accepted but leaves no data: the result is the 0
    // of a read past the end and position 0. The words of the second form must not show through.
    const std::vector<BYTE> later = StoredForm(0, 1, ZM_CHUNK_VERSION + 2, 0, {2, 0x40, 0});
    ASSERT_TRUE(c->ReadStoredForm(later.data(), static_cast<int>(later.size())));
    EXPECT_EQ(ReadFromTheStart(*c), (std::vector<DWORD>{0, 0}));
    ASSERT_TRUE(c->ReadStoredForm(second.data(), static_cast<int>(second.size())));
    c->StartWrite();
    // The chunk is not closed before it is read, so StartRead has to make the word just written
    // visible by itself.
    c->WriteDword(9);
    EXPECT_EQ(ReadFromTheStart(*c), (std::vector<DWORD>{9, 0, 1}));
    struct Step {
        const char *what;
        void (*change)(ZMStateChunk &);
    } steps[] = {
        {"another chunk appended", [](ZMStateChunk &k) { k.AddChunkAndDelete(Content(2).release()); }},
        {"renumbered", [](ZMStateChunk &k) { k.RemapObjects(IdentityPlusOne()); }},
        {"copied",
         [](ZMStateChunk &k) {
             ChunkPtr copy(ZMCopyStateChunk(&k));
             k.Clear();
             k.AddChunkAndDelete(copy.release());
         }},
        {"cleared", [](ZMStateChunk &k) { k.Clear(); }},
    };
    // The steps build on one another: every change meets the words and the reader that the step
    // before left behind.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change(*c);
        EXPECT_EQ(ReadFromTheStart(*c), ReadFromTheStartAnew(*c));
    }
    EXPECT_EQ(ReadFromTheStart(*c), (std::vector<DWORD>{0, 0}));
}

// Each chunk reads through a reader of its own, wherever that reader came
// from: read in turn, no chunk moves another's position, and a chunk that
// takes over one being read goes on where that one was.
TEST(ZMStateChunkKept, EveryChunkReadsAtItsOwnPosition) {
    std::vector<ChunkPtr> chunks;
    // Values carry the chunk's number: chunk 2 holds 20, 21, 22 and 102. A read that strayed into
    // another chunk would show at once.
    for (int k = 0; k < 4; ++k) {
        ChunkPtr written = NewChunk(1);
        written->WriteIdentifier(0x20);
        for (int i = 0; i < 3; ++i)
            written->WriteInt(10 * k + i);
        written->WriteIdentifier(0x30);
        written->WriteInt(100 + k);
        written->CloseChunk();
        chunks.push_back(Load(Stored(*written)));
        ASSERT_TRUE(chunks.back());
        chunks.back()->StartRead();
        ASSERT_EQ(chunks.back()->SeekIdentifier(0x20), 1);
    }
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(chunks[k]->ReadInt(), 10 * k + i) << "chunk " << k << " value " << i;

    chunks[2]->StartRead();
    ASSERT_EQ(chunks[2]->SeekIdentifier(0x20), 1);
    // One value is read before the handover, so the taker has to go on with 21 and not start again
    // at 20.
    EXPECT_EQ(chunks[2]->ReadInt(), 20);
    ChunkPtr taker = NewChunk(5);
    taker->StartWrite();
    taker->AddChunkAndDelete(chunks[2].release());
    // New chunks take the memory the taken one left.
    std::vector<ChunkPtr> after;
    for (int k = 0; k < 4; ++k) {
        after.push_back(NewChunk(1));
        after.back()->StartRead();
    }
    EXPECT_EQ(taker->ReadInt(), 21);
    EXPECT_EQ(taker->ReadInt(), 22);
    ASSERT_EQ(taker->SeekIdentifier(0x30), 1);
    EXPECT_EQ(taker->ReadInt(), 102);
    taker->StartRead();
    EXPECT_EQ(taker->SeekIdentifier(0x20), 1);
    EXPECT_EQ(taker->ReadInt(), 20);
    // Chunk 2 is left out because its pointer was released to the taker and is now null.
    for (int k : {0, 1, 3}) {
        ASSERT_EQ(chunks[k]->SeekIdentifier(0x30), 1);
        EXPECT_EQ(chunks[k]->ReadInt(), 100 + k);
        EXPECT_FALSE(chunks[k]->HasReadError());
    }
}
