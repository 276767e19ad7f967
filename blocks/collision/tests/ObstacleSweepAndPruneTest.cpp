/*
 * Checks a broad phase that keeps one box record per obstacle and, for each of the three axes, a
 * sorted list of the ends of those boxes. One test runs a random scene for 100 frames and compares
 * each answer with a plain loop over the same records; the others use a few boxes with known
 * results. A frame has a fixed order: entities move, obstacles come and go, SweepMovingBoxes()
 * brings the records up to date, the queries run, and SetMovingBoxes() ends it. The answers are
 * compared as ordered lists, so the order of the records counts as well as their content.
 */
#include "blocks/collision/ObstacleSweepAndPrune.h"
#include "CollisionFixture.h"
#include "foundation/containers/XRange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

// Holds the slow but simple counterparts of the queries. They read the boxes stored in the
// records, not those of the entities, so both sides judge the same data even while a fixed box
// lags behind its entity.
class SweepAndPrune : public CollisionFixture {
protected:
    // The two comparisons differ on purpose: a box that starts exactly at the query's maximum
    // counts, one that ends exactly at its minimum does not. Hits are gathered in record order,
    // which the caller's comparison relies on.
    std::vector<ZM3dEntity *> BruteQueryBox(const YxBbox &iQuery) const {
        std::vector<ZM3dEntity *> found;
        for (int i = 0; i < m_Broad.GetRecordCount(); ++i) {
            const YxBbox &b = m_Broad.GetRecord(i)->m_Box;
            bool in = true;
            for (int a = 0; a < 3; ++a)
                in = in && b.Min[a] <= iQuery.Max[a] && b.Max[a] > iQuery.Min[a];
            if (in)
                found.push_back(m_Broad.GetRecord(i)->m_Entity);
        }
        return found;
    }
    // Both comparisons are strict, unlike those of the box query: boxes spanning 0 to 1 and 1 to 2
    // on an axis only touch, 1 < 1 fails, and they do not overlap.
    static bool Strict(const YxBbox &a, const YxBbox &b) {
        for (int axis = 0; axis < 3; ++axis)
            if (!(a.Min[axis] < b.Max[axis] && b.Min[axis] < a.Max[axis]))
                return false;
        return true;
    }
    // An entity without a record leaves the member pointer null, which ends the second loop at
    // once and gives an empty list. That covers a null entity too, which the random test passes
    // for a removed slot.
    std::vector<ZM3dEntity *> BruteQueryMember(ZM3dEntity *iMember) const {
        const YxBbox *member = nullptr;
        for (int i = 0; i < m_Broad.GetRecordCount(); ++i)
            if (m_Broad.GetRecord(i)->m_Entity == iMember)
                member = &m_Broad.GetRecord(i)->m_Box;
        std::vector<ZM3dEntity *> found;
        for (int i = 0; member && i < m_Broad.GetRecordCount(); ++i)
            if (m_Broad.GetRecord(i)->m_Entity != iMember && Strict(m_Broad.GetRecord(i)->m_Box, *member))
                found.push_back(m_Broad.GetRecord(i)->m_Entity);
        return found;
    }
    // Starting j after i gives each pair once, never pairs a record with itself, and names the
    // older record first.
    std::vector<std::pair<ZM_ID, ZM_ID>> BrutePairs() const {
        std::vector<std::pair<ZM_ID, ZM_ID>> pairs;
        for (int i = 0; i < m_Broad.GetRecordCount(); ++i)
            for (int j = i + 1; j < m_Broad.GetRecordCount(); ++j)
                if (Strict(m_Broad.GetRecord(i)->m_Box, m_Broad.GetRecord(j)->m_Box))
                    pairs.push_back(
                        {m_Broad.GetRecord(i)->m_Entity->GetID(), m_Broad.GetRecord(j)->m_Entity->GetID()});
        return pairs;
    }
    static std::vector<ZM3dEntity *> Copy(const XArray<ZM3dEntity *> &iFound) {
        return std::vector<ZM3dEntity *>(iFound.Begin(), iFound.End());
    }
    // Called after queries, which must leave the overlap flags of the records at zero. A failed
    // ASSERT in a helper leaves only the helper, not the test that called it.
    void ExpectNoFlags() const {
        for (int i = 0; i < m_Broad.GetRecordCount(); ++i)
            ASSERT_EQ(m_Broad.GetRecord(i)->m_OverlapFlags, 0) << "record " << i;
    }
    // Each record puts two ends on each axis, its minimum and its maximum, so 500 records make
    // lists of 1000. An entry reaches its number through a pointer, hence the dereference; equal
    // neighbours are allowed.
    void ExpectSortedAxes() const {
        for (int axis = 0; axis < 3; ++axis) {
            const XArray<ObstacleBoxEndpoint> &list = m_Broad.GetAxis(axis);
            ASSERT_EQ(list.Size(), 2 * m_Broad.GetRecordCount());
            for (int i = 1; i < list.Size(); ++i)
                ASSERT_LE(*list[i - 1].m_Value, *list[i].m_Value) << "axis " << axis << " entry " << i;
        }
    }

    ObstacleSweepAndPrune m_Broad;
};

TEST_F(SweepAndPrune, AgreesWithBruteForceOverFramesOfSmallMoves) {
    // The fixed seed makes a failure repeatable with the same build. Another standard library may
    // draw other numbers from the distributions, which does no harm, as the expected answers are
    // worked out from the scene itself.
    std::mt19937 random(116);
    std::uniform_real_distribution<float> position(0, 100), half(0.5f, 4), move(-0.3f, 0.3f), unit(0, 1);
    // The heights are scaled to 0 to 20 while x and z run to 100, which packs the boxes closer and
    // makes overlaps more frequent.
    auto randomBox = [&] {
        return BoxAround(YxVector(position(random), position(random) * 0.2f, position(random)),
                         YxVector(half(random), half(random), half(random)));
    };
    std::vector<ZM3dEntity *> entities;
    std::vector<YxBbox> boxes;
    std::vector<bool> moving;
    // Every tenth obstacle moves, which makes the 50 moving ones among 500 counted below. The
    // three vectors share their index, so they must grow together.
    for (int i = 0; i < 500; ++i) {
        boxes.push_back(randomBox());
        entities.push_back(MakeBox(boxes.back()));
        moving.push_back(i % 10 == 0);
        m_Broad.AddObstacle(entities.back(), moving.back());
    }
    // Entity 3 was added as fixed and entity 0 as moving; both are added again in the same role,
    // so neither count may change.
    m_Broad.AddObstacle(entities[3], FALSE);
    m_Broad.AddObstacle(entities[0], TRUE);
    ASSERT_EQ(m_Broad.GetRecordCount(), 500) << "adding twice keeps one record";
    ASSERT_EQ(m_Broad.GetMovingCount(), 50);

    size_t pairsSeen = 0, queriesSeen = 0;
    for (int frame = 0; frame < 100; ++frame) {
        SCOPED_TRACE(frame);
        for (size_t i = 0; i < entities.size(); ++i) {
            if (!moving[i] || !entities[i])
                continue;
            // At most 0.3 on each axis, little beside boxes at least 1 wide, so the sorted lists
            // change only slightly from frame to frame. Adding the step to both corners keeps the
            // size.
            const YxVector step(move(random), move(random), move(random));
            boxes[i] = YxBbox(boxes[i].Min + step, boxes[i].Max + step);
            MoveTo(entities[i], boxes[i]);
        }
        // Between frames obstacles come and go.
        const size_t gone = size_t(unit(random) * float(entities.size()));
        // The slot is set to null and not erased, so that the indexes of the three vectors still
        // agree. When the draw hits a slot already emptied, nothing is removed in this frame.
        if (entities[gone]) {
            m_Broad.RemoveObstacle(entities[gone]);
            entities[gone] = nullptr;
        }
        boxes.push_back(randomBox());
        entities.push_back(MakeBox(boxes.back()));
        moving.push_back(frame % 3 == 0);
        m_Broad.AddObstacle(entities.back(), moving.back());

        // Must come after the moves and before the queries, since the checks below expect the
        // records of the moving obstacles to cover where their entities are now.
        m_Broad.SweepMovingBoxes();
        ExpectSortedAxes();
        for (size_t i = 0; i < entities.size(); ++i) {
            if (!moving[i] || !entities[i])
                continue;
            const YxBbox &now = entities[i]->GetBoundingBox(FALSE);
            // Records are searched by entity because removals break any match between record
            // numbers and the indexes used here. The box need only contain the entity's, not equal
            // it.
            for (int r = 0; r < m_Broad.GetRecordCount(); ++r) {
                if (m_Broad.GetRecord(r)->m_Entity == entities[i]) {
                    ASSERT_TRUE(m_Broad.GetRecord(r)->m_Box.IsBoxInside(now))
                        << "a moving box covers its entity";
                }
            }
        }
        for (int q = 0; q < 5; ++q) {
            const YxBbox query =
                BoxAround(YxVector(position(random), position(random) * 0.2f, position(random)),
                          YxVector(half(random) * 3, half(random) * 3, half(random) * 3));
            const std::vector<ZM3dEntity *> expected = BruteQueryBox(query);
            queriesSeen += expected.size();
            ASSERT_EQ(Copy(m_Broad.QueryBox(query)), expected);
            ExpectNoFlags();
        }
        // The entity drawn may be null, its obstacle having been removed; both sides must then
        // answer with an empty list.
        for (int q = 0; q < 5; ++q) {
            ZM3dEntity *member = entities[size_t(unit(random) * float(entities.size()))];
            ASSERT_EQ(Copy(m_Broad.QueryMember(member)), BruteQueryMember(member));
            ExpectNoFlags();
        }
        const XArray<ObstaclePair> &pairs = m_Broad.FindOverlappingPairs();
        std::vector<std::pair<ZM_ID, ZM_ID>> found;
        for (const ObstaclePair &pair : pairs)
            found.push_back({pair.m_First, pair.m_Second});
        const std::vector<std::pair<ZM_ID, ZM_ID>> expected = BrutePairs();
        pairsSeen += expected.size();
        ASSERT_EQ(found, expected) << "the same pairs, in the order the records were made";
        ExpectNoFlags();
        m_Broad.SetMovingBoxes();
    }
    // Keeps the comparisons from passing on empty lists: over 100 frames the totals ask for more
    // than 10 pairs a frame and more than 2 hits for each of the 500 box queries.
    EXPECT_GT(pairsSeen, 1000u) << "the scene is dense enough to test the pairs";
    EXPECT_GT(queriesSeen, 1000u);
}

TEST_F(SweepAndPrune, QueryBoxKeepsABoxTouchingItsMaximumAndDropsOneTouchingItsMinimum) {
    ZM3dEntity *below = MakeBox(YxBbox(YxVector(0, 0, 0), YxVector(1, 1, 1)));
    ZM3dEntity *above = MakeBox(YxBbox(YxVector(2, 0, 0), YxVector(3, 1, 1)));
    ZM3dEntity *inside = MakeBox(YxBbox(YxVector(1.2f, 0.2f, 0.2f), YxVector(1.8f, 0.8f, 0.8f)));
    for (ZM3dEntity *e : {below, above, inside})
        m_Broad.AddObstacle(e, FALSE);
    // The query spans x from 1 (below's maximum) to 2 (above's minimum).
    const YxBbox query(YxVector(1, 0, 0), YxVector(2, 1, 1));
    // On x the first box fails because its maximum 1 is not greater than 1; the second passes
    // because its minimum 2 is not greater than 2. The result follows the order of adding, not of
    // position: "inside" starts at 1.2 but comes after "above".
    EXPECT_EQ(Copy(m_Broad.QueryBox(query)), (std::vector<ZM3dEntity *>{above, inside}));
    ExpectNoFlags();

    // Each query misses on a single axis and overlaps the boxes on the other two, so an answer
    // that ignored that axis would not be empty.
    const struct {
        const char *what;
        YxBbox query;
    } misses[] = {
        {"before every box on x", YxBbox(YxVector(-5, 0, 0), YxVector(-1, 1, 1))},
        {"before every box on z", YxBbox(YxVector(0, 0, -5), YxVector(3, 1, -1))},
        {"after every box on y", YxBbox(YxVector(0, 2, 0), YxVector(3, 3, 1))},
    };
    for (const auto &m : misses) {
        EXPECT_EQ(m_Broad.QueryBox(m.query).Size(), 0) << m.what;
        ExpectNoFlags();
    }
}

TEST_F(SweepAndPrune, MembersPairsAndRemovals) {
    ZM3dEntity *a = MakeBox(YxBbox(YxVector(0, 0, 0), YxVector(2, 2, 2)));
    ZM3dEntity *b = MakeBox(YxBbox(YxVector(1, 1, 1), YxVector(3, 3, 3)));
    ZM3dEntity *c = MakeBox(YxBbox(YxVector(10, 0, 0), YxVector(11, 1, 1)));
    ZM3dEntity *stranger = MakeBox(YxBbox(YxVector(0, 0, 0), YxVector(1, 1, 1)));
    // The newer record overlaps the older; the pair still names the older first.
    m_Broad.AddObstacle(b, FALSE);
    // Added after b although its box starts lower on every axis, so the order in the pair below
    // can come only from the records. The two share the cube from 1 to 2.
    m_Broad.AddObstacle(a, TRUE);
    m_Broad.AddObstacle(c, FALSE);
    EXPECT_EQ(Copy(m_Broad.QueryMember(a)), (std::vector<ZM3dEntity *>{b}));
    // c overlaps a on y and z, but lies from 10 to 11 on x; agreeing on two axes is not enough.
    EXPECT_EQ(Copy(m_Broad.QueryMember(c)), (std::vector<ZM3dEntity *>{}));
    EXPECT_EQ(m_Broad.QueryMember(stranger).Size(), 0) << "no record, no candidates";
    ExpectNoFlags();
    const XArray<ObstaclePair> &pairs = m_Broad.FindOverlappingPairs();
    ASSERT_EQ(pairs.Size(), 1);
    EXPECT_EQ(pairs[0].m_First, b->GetID());
    EXPECT_EQ(pairs[0].m_Second, a->GetID());

    m_Broad.RemoveObstacle(stranger);
    EXPECT_EQ(m_Broad.GetRecordCount(), 3) << "removing an entity without a record does nothing";
    m_Broad.RemoveObstacle(a);
    EXPECT_EQ(m_Broad.GetRecordCount(), 2);
    // a was the only moving obstacle, so its removal must lower this count along with that of the
    // records.
    EXPECT_EQ(m_Broad.GetMovingCount(), 0);
    ExpectSortedAxes();
    EXPECT_EQ(m_Broad.FindOverlappingPairs().Size(), 0);
    m_Broad.Clear();
    EXPECT_EQ(m_Broad.GetRecordCount(), 0);
    EXPECT_EQ(m_Broad.GetAxis(0).Size(), 0);
}

TEST_F(SweepAndPrune, SortingKeepsEqualEndsInOrderAndFollowsRefreshedBoxes) {
    std::vector<ZM3dEntity *> same;
    for (int i = 0; i < 4; ++i) {
        same.push_back(MakeBox(YxBbox(YxVector(0, 0, 0), YxVector(1, 1, 1))));
        m_Broad.AddObstacle(same.back(), FALSE);
    }
    // Lists the records behind the entries of an axis, so that two orders can be compared even
    // where the values are equal and sorting alone would not tell them apart.
    auto order = [&](int axis) {
        std::vector<const ObstacleBoxRecord *> records;
        for (const ObstacleBoxEndpoint &entry : m_Broad.GetAxis(axis))
            records.push_back(entry.m_Record);
        return records;
    };
    const auto before = order(0);
    // Minima first in the order the records came, then the maxima likewise.
    for (int i = 0; i < 4; ++i) {
        // Eight entries in all: the four minima at 0 take places 0 to 3, the four maxima at 1 take
        // places 4 to 7.
        EXPECT_EQ(before[i], m_Broad.GetRecord(i));
        EXPECT_EQ(before[4 + i], m_Broad.GetRecord(i));
    }
    m_Broad.RefreshAllBoxes();
    EXPECT_EQ(order(0), before) << "equal values never swap";

    // Moves only the entity. Its record still spans 0 to 1 on x, so a query from 5.5 to 7 finds
    // nothing.
    MoveTo(same[0], YxBbox(YxVector(5, 0, 0), YxVector(6, 1, 1)));
    EXPECT_EQ(m_Broad.QueryBox(YxBbox(YxVector(5.5f, 0, 0), YxVector(7, 1, 1))).Size(), 0)
        << "a fixed box stays until refreshed";
    m_Broad.RefreshAllBoxes();
    ExpectSortedAxes();
    // The refreshed record spans 5 to 6 on x and now meets the query, while the three others still
    // end at 1.
    EXPECT_EQ(Copy(m_Broad.QueryBox(YxBbox(YxVector(5.5f, 0, 0), YxVector(7, 1, 1)))),
              (std::vector<ZM3dEntity *>{same[0]}));
}

} // namespace
