#include "engine/core/ZMObjectNameIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The index beside a plain map of names to ids.
class Indexed {
public:
    void Add(ZM_ID iID, const std::string &iName) {
        m_Index.Add(iID, iName.c_str());
        m_Names[iID] = iName;
    }
    void Remove(ZM_ID iID) {
        m_Index.Remove(iID);
        m_Names.erase(iID);
    }

    // The ids the index files under the name and those the map holds, sorted.
    std::vector<ZM_ID> Found(const std::string &iName) const {
        ZMObjectNameIndex::IDs ids = m_Index.Find(iName.c_str());
        std::vector<ZM_ID> found(ids.Begin(), ids.End());
        std::sort(found.begin(), found.end());
        return found;
    }
    std::vector<ZM_ID> Expected(const std::string &iName) const {
        std::vector<ZM_ID> expected;
        for (const auto &entry : m_Names)
            if (entry.second == iName)
                expected.push_back(entry.first);
        return expected;
    }

    ZMObjectNameIndex m_Index;

private:
    std::map<ZM_ID, std::string> m_Names;
};

std::string Numbered(const char *iPrefix, int i) {
    return iPrefix + std::to_string(i);
}

} // namespace

TEST(ZMObjectNameIndex, NothingIsFoundForNullOrUnknownNamesOrIDs) {
    ZMObjectNameIndex index;
    EXPECT_EQ(index.Find(nullptr).Size(), 0);
    EXPECT_EQ(index.Find("Cube").Size(), 0);
    index.Add(1, "Cube");
    index.Add(2, nullptr);
    EXPECT_EQ(index.Find(nullptr).Size(), 0);
    EXPECT_EQ(index.Find("Cub").Size(), 0);
    EXPECT_EQ(index.Find("Cube1").Size(), 0);
    ASSERT_EQ(index.Find("Cube").Size(), 1);
    EXPECT_EQ(*index.Find("Cube").Begin(), 1u);
    index.Remove(2);
    index.Remove(99);
    EXPECT_EQ(index.Find("Cube").Size(), 1);
    index.Clear();
    EXPECT_EQ(index.Find("Cube").Size(), 0);
    // "Cube" and "Cubem3tbea" share their hash; a name is never found by its prefix.
    index.Add(3, "Cubem3tbea");
    EXPECT_EQ(index.Find("Cube").Size(), 0);
    EXPECT_EQ(index.Find("Cubem3tbea").Size(), 1);
}

// Names of every length around the room a record keeps for its name, names
// that are prefixes of others, pairs that share their hash, and thousands of
// names used once, so that the table grows and drops its empty names.
TEST(ZMObjectNameIndex, FindsWhatAPlainMapHoldsOverRandomSequences) {
    std::vector<std::string> names = {"a",
                                      "Cube",
                                      "Cube1",
                                      "Cube12",
                                      "Obj179599",
                                      "Obj362382",
                                      "Cubem3tbea",
                                      "ten chars!",
                                      "eleven char",
                                      "twelve chars",
                                      "thirteen chrs",
                                      std::string(40, 'x'),
                                      std::string(41, 'x')};
    const size_t special = names.size();
    for (int i = 0; i < 12000; ++i)
        names.push_back(Numbered("Unique", i));
    Indexed indexed;
    std::mt19937 random(3);
    std::vector<ZM_ID> alive;
    ZM_ID next = 1;
    auto check = [&](int iStep) {
        for (size_t n = 0; n < names.size(); n += n < special ? 1 : 97)
            ASSERT_EQ(indexed.Found(names[n]), indexed.Expected(names[n])) << names[n] << " at " << iStep;
    };
    for (int step = 0; step < 60000; ++step) {
        // Creations first, then mostly deletions, then a mix.
        int phase = step / 20000;
        bool add = alive.empty() || (phase == 0   ? random() % 10 < 8
                                     : phase == 1 ? random() % 10 < 2
                                                  : random() % 2);
        if (add) {
            const std::string &name = random() % 2 ? names[random() % special]
                                                   : names[special + random() % (names.size() - special)];
            indexed.Add(next, name);
            alive.push_back(next++);
        } else {
            size_t at = random() % alive.size();
            indexed.Remove(alive[at]);
            alive[at] = alive.back();
            alive.pop_back();
        }
        if (step % 2500 == 0)
            check(step);
    }
    check(60000);
    for (ZM_ID id : alive)
        indexed.Remove(id);
    for (size_t n = 0; n < special; ++n)
        EXPECT_EQ(indexed.Found(names[n]).size(), 0u) << names[n];
}

// Each name filed right after one it differs from by its last letters or
// its length: the name filed last, tried first, answers only for itself.
TEST(ZMObjectNameIndex, ANameFiledAfterASimilarOneIsFiledUnderItself) {
    const std::vector<std::string> order = {
        "Unit12",           "Unit12", "Unit13", "Unit1",  "Unit123",
        "Unit12",           "Unit1",  "Unit",   "Unit12", "Unit123456789012",
        "Unit123456789013", "",       "Unit",   "",       "Unit1234567890",
        "Unit123456789"};
    Indexed indexed;
    ZM_ID next = 1;
    for (const std::string &name : order)
        indexed.Add(next++, name);
    for (const std::string &name : order)
        EXPECT_EQ(indexed.Found(name), indexed.Expected(name)) << name;
    EXPECT_EQ(indexed.Found("Unit12").size(), 4u);
}

// Names used once and dropped again, round after round: the table holds no
// trace of the dropped ones and keeps finding those that stay.
TEST(ZMObjectNameIndex, NamesComeAndGoRoundAfterRound) {
    Indexed indexed;
    indexed.Add(1, "Kept");
    ZM_ID next = 2;
    for (int round = 0; round < 40; ++round) {
        std::vector<ZM_ID> made;
        for (int i = 0; i < 5000; ++i) {
            indexed.Add(next, Numbered("Round", round * 5000 + i));
            made.push_back(next++);
        }
        ASSERT_EQ(indexed.Found(Numbered("Round", round * 5000 + 4999)), std::vector<ZM_ID>{next - 1});
        for (ZM_ID id : made)
            indexed.Remove(id);
        ASSERT_EQ(indexed.Found("Kept"), std::vector<ZM_ID>{1}) << round;
        ASSERT_TRUE(indexed.Found(Numbered("Round", round * 5000)).empty()) << round;
    }
}

// Runs of one name, whose record is dropped and handed to other names
// between the runs: each id stays filed under its own name.
TEST(ZMObjectNameIndex, ARunOfOneNameOutlivesItsDroppedRecord) {
    for (const char *between : {"Other", "Run"}) {
        SCOPED_TRACE(between);
        Indexed indexed;
        ZM_ID next = 1;
        std::vector<ZM_ID> dropped;
        for (int i = 0; i < 5000; ++i) {
            indexed.Add(next, Numbered("Unique", i));
            dropped.push_back(next++);
        }
        for (int i = 0; i < 3; ++i) {
            indexed.Add(next, "Run");
            dropped.push_back(next++);
        }
        ASSERT_EQ(indexed.Found("Run").size(), 3u);
        // Enough records left empty that they are all given up.
        for (ZM_ID id : dropped)
            indexed.Remove(id);
        ASSERT_TRUE(indexed.Found("Run").empty());
        const ZM_ID first = next++;
        indexed.Add(first, between);
        const ZM_ID second = next++;
        indexed.Add(second, "Run");
        indexed.Add(next, "Run");
        EXPECT_EQ(indexed.Found("Run"), indexed.Expected("Run"));
        EXPECT_EQ(indexed.Found(between), indexed.Expected(between));
        EXPECT_EQ(indexed.Found("Other"), indexed.Expected("Other"));
        EXPECT_TRUE(indexed.Found("Unique0").empty());
        indexed.m_Index.Clear();
        indexed.m_Index.Add(1, "Run");
        EXPECT_EQ(indexed.m_Index.Find("Run").Size(), 1) << "after a clear";
    }
}

// Ids filed in rising order, as objects are made, then ids past the
// highest filed: those never filed are ignored, whether the index already
// made room for them or not, and each is found once filed.
TEST(ZMObjectNameIndex, IdsPastTheHighestFiledAreFiledOnlyWhenAdded) {
    Indexed indexed;
    const char *names[] = {"Unit", "In", "Out", "Block"};
    const ZM_ID highest = 1000;
    for (ZM_ID id = 1; id <= highest; ++id)
        indexed.Add(id, names[id % 4]);
    for (ZM_ID id = highest + 1; id <= 4 * highest; ++id)
        indexed.Remove(id);
    for (const char *name : names)
        ASSERT_EQ(indexed.Found(name), indexed.Expected(name)) << name;
    ASSERT_EQ(indexed.Found("Unit").size(), highest / 4);

    const ZM_ID past[] = {2 * highest + 2, highest + 1, 3 * highest, 2 * highest + 1};
    for (ZM_ID id : past)
        indexed.Add(id, "Late");
    indexed.Remove(3 * highest);
    indexed.Remove(3 * highest + 1);
    EXPECT_EQ(indexed.Found("Late"), indexed.Expected("Late"));
    EXPECT_EQ(indexed.Found("Late").size(), 3u);
    indexed.Remove(highest + 1);
    indexed.Add(highest + 1, "Unit");
    EXPECT_EQ(indexed.Found("Unit"), indexed.Expected("Unit"));
    EXPECT_EQ(indexed.Found("Late"), indexed.Expected("Late"));

    indexed.m_Index.Clear();
    indexed.m_Index.Add(3, "Cube");
    indexed.m_Index.Remove(4);
    indexed.m_Index.Remove(highest);
    ASSERT_EQ(indexed.m_Index.Find("Cube").Size(), 1);
    EXPECT_EQ(*indexed.m_Index.Find("Cube").Begin(), 3u);
    EXPECT_EQ(indexed.m_Index.Find("Unit").Size(), 0);
}
