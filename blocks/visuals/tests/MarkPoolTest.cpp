// The mark pool on its own: recycling of full pools, strips and their
// sections, fading, referentials that go away, decals cut from a mesh, the
// mark clipper, and one batch per material on the recording context.

#include "blocks/visuals/ZMMarkPool.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "foundation/containers/YxStrided.h"
#include "foundation/math/YxRandom.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMRenderClassIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace {

// The position is the centre of the quad, the normal points up and the material id 0 means no
// material. A lifespan of 0 makes the mark permanent, as the tests below rely on; the other fields
// keep the defaults of ZMMarkRequest.
ZMMarkRequest Mark(const YxVector &iPosition, float iLifespan = 5000, ZM_ID iMaterial = 0) {
    ZMMarkRequest request;
    request.position = iPosition;
    request.normal = YxVector(0, 1, 0);
    request.lifespan = iLifespan;
    request.material = iMaterial;
    return request;
}

// Points 0 and 3 are opposite corners, so their mean is the centre. With corners at (-1, 1, 1) and
// (1, 1, -1) it gives (0, 1, 0).
YxVector Centre(const ZMMarkRecord &iRecord) {
    return (iRecord.points[0] + iRecord.points[3]) * 0.5f;
}

class MarkPool : public ::testing::Test {
protected:
    // A failed ASSERT in a helper leaves only the helper: the test body goes on after it, so a
    // broken list shows up as a failure here and may be followed by others.
    void Frame(float iDeltaTime = 20) {
        m_Pool.Update(iDeltaTime);
        ASSERT_TRUE(m_Pool.CheckLists());
    }
    // Walks the linked list of the material's group. A material without a group counts as 0, which
    // lets a test tell that no strip was begun.
    int Sections(ZM_ID iMaterial = 0) {
        int count = 0;
        if (ZMMarkGroup *group = m_Pool.FindGroup(iMaterial))
            for (const ZMMarkRecord *r = group->head; r; r = r->next)
                ++count;
        return count;
    }
    // The pointers lead into the log's own calls, so they are good only until the next Draw(),
    // which clears the log.
    std::vector<const ZMRasterizerCall *> Draws() {
        std::vector<const ZMRasterizerCall *> draws;
        for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls())
            if (call.name == "DrawPrimitive")
                draws.push_back(&call);
        return draws;
    }
    // The log is cleared first, so that what Draws() returns afterwards belongs to this one pass.
    void Draw() {
        m_Kit.RasterizerLog()->Clear();
        m_Pool.Draw(m_Kit.RenderContext(), &m_Kit.Context(), 0.2f);
    }

    // Declared before the pool, so the context is built first and outlives the pool, which is
    // destroyed before it.
    ZMBlockTestContext m_Kit{{.render = ZMBlockTestRender::Recording}};
    ZMMarkPool m_Pool;
};

// All lifespans are equal, so age decides. When the fourth request comes, the first mark has been
// through three updates, the second through two and the third through one.
TEST_F(MarkPool, AFullPoolReusesTheRecordClosestToExpiry) {
    m_Pool.Resize(3, FALSE);
    for (int i = 0; i < 4; ++i) {
        m_Pool.AddSingleMark(Mark(YxVector(float(i), 0, 0)));
        // The update between requests is what gives the marks different ages. Several requests
        // within one frame behave differently, as the table of ARequestWithNothingToTakeIsDropped
        // shows.
        Frame();
    }
    EXPECT_EQ(m_Pool.RecordsInUse(), 3);
    const std::vector<ZMMarkRecord> &records = m_Pool.MarkRecords();
    EXPECT_FLOAT_EQ(Centre(records[0]).x, 3) << "the fourth mark took the first one's record";
    EXPECT_FLOAT_EQ(Centre(records[1]).x, 1);
    EXPECT_FLOAT_EQ(Centre(records[2]).x, 2);
}

TEST_F(MarkPool, APermanentMarkIsNeverTakenWhileAnotherCanBe) {
    m_Pool.Resize(2, FALSE);
    // A lifespan of 0 is a smaller number than what is left of the 9000 of the next mark. A search
    // for the smallest remaining time that took the 0 at face value would give up the permanent
    // mark first.
    m_Pool.AddSingleMark(Mark(YxVector(0, 0, 0), 0));
    m_Pool.AddSingleMark(Mark(YxVector(1, 0, 0), 9000));
    Frame();
    m_Pool.AddSingleMark(Mark(YxVector(2, 0, 0)));
    Frame();
    EXPECT_FLOAT_EQ(Centre(m_Pool.MarkRecords()[0]).x, 0);
    EXPECT_FLOAT_EQ(Centre(m_Pool.MarkRecords()[1]).x, 2);
    // The step is far longer than the 5000 of the timed mark in record 1, so that mark expires; a
    // further update runs before the records are counted.
    Frame(100000);
    Frame();
    EXPECT_EQ(m_Pool.RecordsInUse(), 1) << "the permanent mark outlives every other";
}

// Requests that find no record are dropped, leaving every list sound.
TEST_F(MarkPool, ARequestWithNothingToTakeIsDropped) {
    struct Case {
        const char *name;
        int maximum;
        float lifespan;
        int requestsInOneFrame;
        // How many marks of the first round must survive. In the last case three requests in one
        // frame move a single record, so 2 - 1 = 1 is kept.
        int kept;
    };
    const Case cases[] = {
        {"every record permanent", 2, 0, 1, 2},
        {"no record at all", 0, 5000, 3, 0},
        {"several requests in one frame", 2, 5000, 3, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_Pool.Resize(c.maximum, FALSE);
        // The pool is shared by the cases, so marks left from the case before are removed; they
        // would otherwise take part in the count.
        m_Pool.Clear();
        // The first round lies at x = 0 and x = 1, which keeps it apart from the later requests at
        // x = 10. With a maximum of 0 the loop does nothing.
        for (int i = 0; i < c.maximum; ++i)
            m_Pool.AddSingleMark(Mark(YxVector(float(i), 0, 0), c.lifespan));
        Frame();
        for (int i = 0; i < c.requestsInOneFrame; ++i) {
            m_Pool.AddSingleMark(Mark(YxVector(10, 0, float(i))));
            // Checked after each request and not just once a frame, because it is the dropped
            // request that could leave a record in two lists or in none.
            ASSERT_TRUE(m_Pool.CheckLists());
        }
        EXPECT_EQ(m_Pool.RecordsInUse(), c.maximum);
        int moved = 0;
        // The comparison adds 1 for each record now centred at x = 10. It can be exact, as corners
        // at 9.5 and 10.5 and their mean have exact float values.
        for (const ZMMarkRecord &record : m_Pool.MarkRecords())
            moved += Centre(record).x == 10;
        EXPECT_EQ(c.maximum - moved, c.kept);
    }
}

TEST_F(MarkPool, ASeededRunOfRequestsAndFramesKeepsEveryRecordInOneList) {
    for (const BOOL continuous : {FALSE, TRUE}) {
        SCOPED_TRACE(continuous);
        // Seeded again for each mode, and the choice of mode draws no number, so single and
        // continuous marks go through the same run of requests, updates and resizes.
        std::mt19937 random(7);
        m_Pool.Resize(16, FALSE);
        m_Pool.Clear();
        for (int step = 0; step < 2000; ++step) {
            // Values 0 to 5 send a request, 6 to 8 update the pool, and 9 resizes it one time in
            // twenty. A value of 0 also makes the request permanent, so that records which do not
            // expire are mixed in.
            const int what = int(random() % 10);
            // Built on each step, even when no request is sent. The x spacing of 0.3 gives
            // neighbours on either side of the distance at which a strip adds a section: equal
            // points are too close, different ones are not.
            ZMMarkRequest request = Mark(YxVector(float(random() % 50) * 0.3f, 0, float(random() % 7)),
                                         what == 0 ? 0.0f : float(random() % 400), ZM_ID(random() % 3));
            request.end = random() % 5 == 0;
            if (what < 6) {
                if (continuous)
                    m_Pool.AddContinuousMark(request);
                else
                    m_Pool.AddSingleMark(request);
            } else if (what < 9) {
                m_Pool.Update(float(random() % 60));
            } else if (random() % 20 == 0) {
                // Sizes run from 0 to 19, so the pool shrinks below the number of marks in use,
                // grows again and may hold no record at all.
                m_Pool.Resize(int(random() % 20), FALSE);
            }
            ASSERT_TRUE(m_Pool.CheckLists()) << "step " << step;
        }
    }
}

// The distance is taken from the last section kept, not from the last request. At a spacing of
// 0.04 the requests at 0, 0.12, 0.24, 0.36 and 0.48 make sections, 5 out of 13; at 0.2 each of the
// 6 points does.
TEST_F(MarkPool, AStripAddsASectionOnlyBeyondATenthOfAUnit) {
    struct Case {
        float spacing;
        int points;
        int sections;
    };
    for (const Case c : {Case{0.04f, 13, 5}, Case{0.2f, 6, 6}}) {
        SCOPED_TRACE(c.spacing);
        m_Pool.Resize(50, FALSE);
        // Without this the second case would count the first one's sections too, as both use the
        // same material group.
        m_Pool.Clear();
        for (int i = 0; i < c.points; ++i)
            m_Pool.AddContinuousMark(Mark(YxVector(c.spacing * float(i), 0, 0)));
        EXPECT_EQ(Sections(), c.sections);
        ASSERT_TRUE(m_Pool.CheckLists());
    }
}

TEST_F(MarkPool, AfterAnEndTheNextRequestStartsANewStrip) {
    m_Pool.Resize(10, FALSE);
    ZMMarkRequest request = Mark(YxVector(0, 0, 0));
    // The pool holds no strip yet, so there is nothing this request could end.
    request.end = TRUE;
    m_Pool.AddContinuousMark(request);
    EXPECT_EQ(Sections(), 0) << "an end without a strip is ignored";
    m_Pool.AddContinuousMark(Mark(YxVector(0, 0, 0)));
    m_Pool.AddContinuousMark(Mark(YxVector(1, 0, 0)));
    request.end = TRUE;
    request.position = YxVector(2, 0, 0);
    m_Pool.AddContinuousMark(request);
    // This lies only 0.05 from the end of the strip at x = 2, too near to add a section to a
    // running strip. That it gets a section of its own shows that the strip before it was closed.
    m_Pool.AddContinuousMark(Mark(YxVector(2.05f, 0, 0)));
    ZMMarkGroup *group = m_Pool.FindGroup(0);
    ASSERT_NE(group, nullptr);
    // The list runs from the newest section to the oldest, so the expected kinds read backwards in
    // time: the new strip's first section, then the end, middle and start of the closed one.
    std::vector<DWORD> kinds;
    for (const ZMMarkRecord *r = group->head; r; r = r->next)
        kinds.push_back(r->kind);
    EXPECT_EQ(kinds,
              (std::vector<DWORD>{ZMMARK_STRIPFIRST, ZMMARK_STRIPLAST, ZMMARK_STRIPNEXT, ZMMARK_STRIPFIRST}));
    Draw();
    const std::vector<const ZMRasterizerCall *> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // The third argument is the number of indices. Each join of two sections is a quad of 6, so
    // three sections give 2 * 6 = 12, and the lone section of the new strip adds none.
    EXPECT_EQ(draws[0]->args[2], 12u) << "two joins of the ended strip, none to the new one";
}

// A strip is drawn as quads between neighbouring sections, so a single section has no area yet.
// The second request, one unit further on, gives it the first quad.
TEST_F(MarkPool, AStripOfOneSectionDrawsNothing) {
    m_Pool.Resize(10, FALSE);
    m_Pool.AddContinuousMark(Mark(YxVector(0, 0, 0)));
    Draw();
    EXPECT_TRUE(Draws().empty());
    m_Pool.AddContinuousMark(Mark(YxVector(0, 0, 1)));
    Draw();
    EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(MarkPool, AMarkFadesOverItsFadingTime) {
    m_Pool.Resize(1, FALSE);
    m_Pool.AddSingleMark(Mark(YxVector(0, 0, 0)));
    // 225 frames of 20 make 4500, which leaves 500 of the 5000.
    for (int frame = 0; frame < 225; ++frame)
        Frame();
    const ZMMarkRecord &record = m_Pool.MarkRecords()[0];
    // Half opacity with 500 left means a fading time of 1000 by default. The tolerance is one
    // frame's worth: 20 / 1000 = 0.02.
    EXPECT_NEAR(record.color.a, 0.5f, 0.02f);
    // The packed colour has to follow the fading one; a stale copy would still hold the full
    // alpha.
    EXPECT_EQ(record.packedColor, record.color.GetRGBA());
    // No fading time: no fading, and no value that is not a number.
    ZMMarkRequest request = Mark(YxVector(0, 0, 0));
    request.fadingTime = 0;
    m_Pool.Clear();
    m_Pool.AddSingleMark(request);
    // The mark goes through its first update without ageing; the next step then leaves it 10
    // before its end, where a fade would show if there was one.
    Frame(0);
    Frame(4990);
    // The exact comparison also fails for a value that is not a number, since such a value is
    // unequal to everything.
    EXPECT_EQ(m_Pool.MarkRecords()[0].color.a, 1.0f);
}

TEST_F(MarkPool, ADeletedReferentialsMarkVanishesThenFreesItsRecord) {
    m_Pool.Resize(2, FALSE);
    ZM3dEntity *entity = m_Kit.MakeEntity("Wall", YxVector(0, 0, 5));
    ZMMarkRequest request = Mark(YxVector(0, 0, 0));
    request.referential = entity;
    m_Pool.AddSingleMark(request);
    // The mark stays in the pool while its referential is gone. Drawing has to cope with that
    // before any update has run.
    m_Kit.Context().DestroyObject(entity);
    Draw();
    EXPECT_TRUE(Draws().empty());
    // Drawing passes over the mark but leaves the record where it is; the next update is what
    // gives it back.
    EXPECT_EQ(m_Pool.RecordsInUse(), 1);
    Frame();
    EXPECT_EQ(m_Pool.RecordsInUse(), 0);
}

// The single mark follows its referential: the offset is divided by the
// scale vector's length, the half sizes by the scale.
TEST_F(MarkPool, ASingleMarkOnAReferentialIsInItsSpace) {
    m_Pool.Resize(1, FALSE);
    // The entity's place at z = 5 does not appear in the expected corners: the request's position
    // is read in the referential's space and the points are kept there.
    ZM3dEntity *entity = m_Kit.MakeEntity("Wall", YxVector(0, 0, 5));
    ZMMarkRequest request = Mark(YxVector(0, 0, 0));
    request.referential = entity;
    // With a scale of 1 on each axis the scale vector is sqrt(3) long, so this offset becomes 1
    // and lifts the corners to y = 1. The size of 2 gives half sizes of 1.
    request.offset = std::sqrt(3.0f);
    request.size = 2;
    m_Pool.AddSingleMark(request);
    const ZMMarkRecord &record = m_Pool.MarkRecords()[0];
    // n = +y, no direction: d = Y x n is zero, so d = +z and e = n x d = +x.
    const YxVector corners[4] = {YxVector(-1, 1, 1), YxVector(1, 1, 1), YxVector(-1, 1, -1),
                                 YxVector(1, 1, -1)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(record.points[i].x, corners[i].x, 1e-5f) << i;
        EXPECT_NEAR(record.points[i].y, corners[i].y, 1e-5f) << i;
        EXPECT_NEAR(record.points[i].z, corners[i].z, 1e-5f) << i;
    }
    // The record keeps the id of its referential, which is how a mark can outlive the entity
    // without holding a dangling pointer.
    EXPECT_EQ(record.referentialId, entity->GetID());
}

// "Maximum Marks" comes from a composition: a count no process can hold makes
// an empty pool, a negative one too.
TEST_F(MarkPool, AnImpossibleMaximumGivesAnEmptyPool) {
    for (const int maximum : {-5, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(maximum);
        // A working pool comes first, so the impossible size has to empty something and does not
        // just leave an empty pool as it was.
        m_Pool.Resize(4, FALSE);
        m_Pool.Resize(maximum, FALSE);
        EXPECT_TRUE(m_Pool.MarkRecords().empty());
        // A request to a pool without records has to be dropped quietly, with the lists still
        // sound.
        m_Pool.AddSingleMark(Mark(YxVector(0, 0, 0)));
        EXPECT_EQ(m_Pool.RecordsInUse(), 0);
        EXPECT_TRUE(m_Pool.CheckLists());
    }
}

TEST_F(MarkPool, ARandomOrientationTurnsTheQuadByTheNextDraw) {
    m_Pool.Resize(1, FALSE);
    ZMMarkRequest request = Mark(YxVector(0, 0, 0));
    request.randomOrientation = TRUE;
    YxSrand(11);
    // The draw is mapped to a full turn: 0 gives no turn and 32767 gives 2 pi. The test takes the
    // number first to know what the pool will get.
    const float angle = float(YxRand()) * 2 * std::numbers::pi_v<float> / 32767;
    // Set back to the same seed, so that the pool's own draw repeats the one just taken. Without
    // it the pool would get the second number and the angles would differ.
    YxSrand(11);
    m_Pool.AddSingleMark(request);
    // Unturned, the first corner lies at d - e = (-0.5, 0, 0.5) about +y.
    const YxVector d = Rotate(YxVector(0, 0, 0.5f), YxVector(0, 1, 0), angle);
    // The turned side direction follows from the turned d in the same way as in the unturned quad,
    // so the first corner is again d - e.
    const YxVector e = CrossProduct(YxVector(0, 1, 0), d);
    const YxVector &corner = m_Pool.MarkRecords()[0].points[0];
    EXPECT_NEAR(corner.x, d.x - e.x, 1e-5f);
    EXPECT_NEAR(corner.z, d.z - e.z, 1e-5f);
    // Guards the test itself: with an angle near zero an unturned quad would pass the two checks
    // above.
    EXPECT_GT(std::fabs(corner.x + 0.5f) + std::fabs(corner.z - 0.5f), 1e-3f) << "the seed gives a turn";
}

TEST_F(MarkPool, EachMaterialGroupIsOneBiasedTriangleList) {
    m_Pool.Resize(10, FALSE);
    auto *first = static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, "First"));
    auto *second = static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, "Second"));
    m_Pool.AddSingleMark(Mark(YxVector(0, 0, 0), 5000, first->GetID()));
    m_Pool.AddSingleMark(Mark(YxVector(2, 0, 0), 5000, first->GetID()));
    m_Pool.AddSingleMark(Mark(YxVector(4, 0, 0), 5000, second->GetID()));
    YxMatrix projection;
    projection.Identity();
    // Gives the depth entry a value that is easy to follow: it has to be -0.5 * 1.001 = -0.5005
    // while marks are drawn and -0.5 again afterwards.
    projection[3][2] = -0.5f;
    m_Kit.RenderContext()->SetProjectionTransformationMatrix(projection);
    Draw();
    const std::vector<ZMRasterizerCall> &calls = m_Kit.RasterizerLog()->GetCalls();
    std::vector<int> quads;
    // The loop replays the log in order and keeps the last projection depth set, so at each draw
    // call this is the value in force, and after the loop the one left behind.
    float lastDepth = 0;
    bool worldIdentity = false;
    bool stageOff = false;
    for (const ZMRasterizerCall &call : calls) {
        if (call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_PROJECTION)
            lastDepth = call.matrix[3][2];
        if (call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_WORLD) {
            YxMatrix identity;
            identity.Identity();
            // Compared byte by byte and overwritten by each world matrix, so the result speaks of
            // the last one set.
            worldIdentity = std::memcmp(&call.matrix, &identity, sizeof(identity)) == 0;
        }
        if (call.name == "SetTextureStageState" && call.args == std::vector<DWORD>{1, 40, 0})
            stageOff = true;
        if (call.name == "DrawPrimitive") {
            EXPECT_EQ(call.args[0], DWORD(YXPRIMITIVE_TRIANGLELIST));
            EXPECT_FLOAT_EQ(lastDepth, -0.5f * 1.001f);
            // A quad has 4 vertices and 6 indices. For two quads that is 8 * 6 = 48 on one side
            // and 12 * 4 = 48 on the other.
            EXPECT_EQ(call.vertices.count * 6, int(call.args[2]) * 4);
            quads.push_back(call.vertices.count / 4);
        }
    }
    // Sorted because the order in which the groups are drawn does not matter here; what counts is
    // one call with the two quads of one material and one call with the single quad of the other.
    std::sort(quads.begin(), quads.end());
    EXPECT_EQ(quads, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(lastDepth, -0.5f) << "the projection is put back";
    EXPECT_TRUE(worldIdentity);
    EXPECT_TRUE(stageOff);
}

// 20000 quads have 80000 vertices, more than a 16-bit index can reach, so at least two draw calls
// are needed for the one group.
TEST_F(MarkPool, AGroupOfManyMarksIsDrawnInBatchesBelowSixteenBits) {
    m_Pool.Resize(20000, FALSE);
    for (int i = 0; i < 20000; ++i)
        m_Pool.AddSingleMark(Mark(YxVector(float(i % 100), 0, float(i / 100))));
    Draw();
    int total = 0;
    for (const ZMRasterizerCall *draw : Draws()) {
        EXPECT_LT(draw->vertices.count, 65536);
        // Indices count from the start of their own batch. One that still counted from the start
        // of the group would point past the batch's vertices.
        for (WORD index : draw->vertices.indices)
            ASSERT_LT(int(index), draw->vertices.count);
        total += draw->vertices.count;
    }
    // The sum shows that no mark is lost or drawn twice where one batch ends and the next begins.
    EXPECT_EQ(total, 80000);
}

// Half the length of the cross product of two edges; a degenerate triangle gives 0.
double TriangleArea(const YxVector &a, const YxVector &b, const YxVector &c) {
    return 0.5 * Magnitude(CrossProduct(b - a, c - a));
}

class DecalMarks : public MarkPool {
protected:
    DecalMarks() {
        // Two decal records are enough to see in ADecalBeyondSixteenBitsIsRefused that a refused
        // decal goes back beside the one that was free all along.
        m_Pool.Resize(2, TRUE);
        // Two triangles of the square of half-size 2 in z = 0, facing -z.
        m_Wall = m_Kit.MakeEntity("Wall", YxVector(0, 0, 0), nullptr, m_Kit.MakeQuadMesh("Wall", 2));
    }
    // The normal is -z to match the side the wall faces, and the position is the middle of the
    // wall in the wall's own space.
    ZMMarkRequest DecalMark(float iOffset = 0) {
        ZMMarkRequest request = Mark(YxVector(0, 0, 0));
        request.normal = YxVector(0, 0, -1);
        request.referential = m_Wall;
        request.offset = iOffset;
        return request;
    }
    // Each test adds a single decal to a fresh pool, which takes the first record.
    const ZMDecalRecord &Decal() { return m_Pool.DecalRecords()[0]; }
    // Adds up the triangles of the index list, so faces lying on each other would count twice and
    // a gap would make the sum too small.
    double Area(const ZMDecalRecord &iDecal) {
        double area = 0;
        // Written as i + 2 < size because size() - 2 would wrap round to a huge unsigned number
        // for an empty list. An empty decal has an area of 0.
        for (size_t i = 0; i + 2 < iDecal.indices.size(); i += 3)
            area += TriangleArea(iDecal.vertices[iDecal.indices[i]].position,
                                 iDecal.vertices[iDecal.indices[i + 1]].position,
                                 iDecal.vertices[iDecal.indices[i + 2]].position);
        return area;
    }

    ZM3dEntity *m_Wall = nullptr;
};

TEST_F(DecalMarks, AMarkOnALargerQuadIsItsSquareMappedFromZeroToOne) {
    m_Pool.AddDecalMark(DecalMark());
    const ZMDecalRecord &decal = Decal();
    // The mark has the default size of 1, so a 1 by 1 square is cut out of the 4 by 4 wall,
    // whatever the number of triangles it is cut into.
    EXPECT_NEAR(Area(decal), 1.0, 1e-4);
    // The lowest values start at 1 and the highest at 0, so a decal without vertices fails the
    // checks below instead of passing them untouched.
    float low[2] = {1, 1};
    float high[2] = {0, 0};
    for (const ZMDecalVertex &v : decal.vertices) {
        EXPECT_LE(std::fabs(v.position.x), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(v.position.y), 0.5f + 1e-5f);
        low[0] = std::min(low[0], v.u), low[1] = std::min(low[1], v.v);
        high[0] = std::max(high[0], v.u), high[1] = std::max(high[1], v.v);
    }
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(low[k], 0, 1e-5f);
        EXPECT_NEAR(high[k], 1, 1e-5f);
    }
    EXPECT_EQ(m_Pool.DecalVertexTotal(), int(decal.vertices.size()));
    EXPECT_EQ(m_Pool.DecalIndexTotal(), int(decal.indices.size()));
}

TEST_F(DecalMarks, AnOffsetWeldsTheVerticesAndPushesThemAlongTheNormal) {
    // The factor sqrt(3) cancels the division by the length of the unit scale vector. The vertices
    // move 0.01 along the normal -z, to z = -0.01.
    m_Pool.AddDecalMark(DecalMark(0.01f * std::sqrt(3.0f)));
    const ZMDecalRecord &decal = Decal();
    for (size_t i = 0; i < decal.vertices.size(); ++i) {
        EXPECT_NEAR(decal.vertices[i].position.z, -0.01f, 1e-6f);
        // Compares each vertex with all those before it. Two at the same place would mean that the
        // triangles still have separate copies.
        for (size_t j = 0; j < i; ++j)
            EXPECT_GT(Magnitude(decal.vertices[i].position - decal.vertices[j].position), 1e-6f);
    }
    EXPECT_NEAR(Area(decal), 1.0, 1e-4);
}

TEST_F(DecalMarks, WholeFacesKeepTheQuadAsItIs) {
    ZMMarkRequest request = DecalMark();
    request.wholeFaces = TRUE;
    m_Pool.AddDecalMark(request);
    // Nothing is cut, so the four corners of the wall are kept and the area is the whole 4 * 4 =
    // 16 instead of the mark's 1.
    EXPECT_EQ(Decal().vertices.size(), 4u);
    EXPECT_NEAR(Area(Decal()), 16.0, 1e-4);
}

TEST_F(DecalMarks, ADecalBeyondSixteenBitsIsRefused) {
    // 22000 faces on one triangle inside the mark: 66000 indices.
    std::vector<WORD> faces;
    // Each face uses the same three vertices, so it is the count of indices and not the size of
    // the mesh that goes beyond the limit. The triangle is wound to face -z like the wall, so its
    // faces are not passed over as turned away.
    for (int f = 0; f < 22000; ++f)
        faces.insert(faces.end(), {0, 1, 2});
    ZMMesh *mesh = ZMCreateTestMesh(
        &m_Kit.Context(), "Heavy",
        {YxVector(-0.1f, -0.1f, 0), YxVector(-0.1f, 0.1f, 0), YxVector(0.1f, 0.1f, 0)}, faces);
    m_Wall->SetCurrentMesh(mesh);
    m_Pool.AddDecalMark(DecalMark());
    EXPECT_EQ(m_Pool.DecalIndexTotal(), 0);
    EXPECT_TRUE(m_Pool.CheckLists());
    ASSERT_NE(m_Pool.FreeDecals(), nullptr);
    // The pool has two decal records. A second one behind the head of the free list means that
    // both are free.
    EXPECT_NE(m_Pool.FreeDecals()->next, nullptr) << "the record went back to the free list";
}

TEST_F(DecalMarks, ADecalIsDrawnInTheReferentialsPlace) {
    // The decal is cut in the wall's own space, where z is 0, so the 3 in the drawn vertices can
    // only come from the wall's place.
    const YxVector place(0, 0, 3);
    m_Wall->SetPosition(&place);
    m_Pool.AddDecalMark(DecalMark());
    Draw();
    const std::vector<const ZMRasterizerCall *> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const YxPrimitiveData data = draws[0]->vertices.Data();
    ASSERT_EQ(data.VertexCount, int(Decal().vertices.size()));
    // Positions are read with the stride the draw call gave, as they may lie among other vertex
    // data.
    for (int i = 0; i < data.VertexCount; ++i)
        EXPECT_FLOAT_EQ(YxStridedRead<YxVector>(data.Positions.Ptr, data.Positions.Stride, i).z, 3);
}

// The mark clipper keeps the side of non-positive distance, with a band of
// one float epsilon either way.
TEST(MarkClipper, KeepsTheInsideWithItsEpsilonBand) {
    YxPlane plane;
    // The plane goes through the origin with the normal +x, so a point's distance is simply its x:
    // negative is inside, positive is outside.
    plane.Create(YxVector(1, 0, 0), YxVector(0, 0, 0));
    struct Case {
        const char *name;
        std::vector<YxVector> polygon;
        BOOL kept;
        std::vector<float> xs;
    };
    // In "across" the edges from x = -1 to x = 1 are cut at 0, which gives two new corners in
    // place of the two outside. In "within the band" 1e-8 is below the float epsilon of about
    // 1.2e-7, so the point stays uncut.
    const Case cases[] = {
        {"inside", {{-1, 0, 0}, {-1, 1, 0}, {-2, 0, 0}}, TRUE, {-1, -1, -2}},
        {"outside", {{1, 0, 0}, {1, 1, 0}, {2, 0, 0}}, FALSE, {}},
        {"across", {{-1, 0, 0}, {1, 0, 0}, {1, 2, 0}, {-1, 2, 0}}, TRUE, {-1, 0, 0, -1}},
        {"within the band", {{-1, 0, 0}, {1e-8f, 1, 0}, {-1, 2, 0}}, TRUE, {-1, 1e-8f, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The clipper changes the polygon in place, so it works on a copy of the constant case.
        std::vector<YxVector> polygon = c.polygon;
        EXPECT_EQ(ZMClipPolygonByPlane(polygon, plane), c.kept);
        std::vector<float> xs;
        for (const YxVector &p : polygon)
            xs.push_back(p.x);
        // Both lists are sorted, as the corner the clipped polygon starts from is of no interest.
        std::sort(xs.begin(), xs.end());
        std::vector<float> expected = c.xs;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(xs, expected);
    }
}

} // namespace
