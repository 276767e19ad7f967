// The debug springs and the debug drawing on the recording rasterizer: the
// spring lines and their states, the surface triangles with their normals
// and the depth-biased projection, the material, and the spring table's life.

#include "engine/core/ZMContext.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "foundation/containers/YxStrided.h"
#include "foundation/math/YxColor.h"
#include "physics/PhysicsManager.h"
#include "physics/PhysicsSprings.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Checks the manager's debug drawing by reading back the calls a recording rasterizer has logged.
// A test physicalizes entities with Body, ties springs to them through ToWorld and calls Draw,
// which sets the debug flags, empties the log and runs OnPostRender by hand. StatesSet and
// Position then pull render states and vertex positions out of the logged calls. Bodies have to
// come before springs, since an anchor names its body by id. Whatever a test takes from the log by
// reference must be used before the next Draw clears it.
class PhysicsDebug : public ::testing::Test {
protected:
    // m_Kit is declared before m_Manager, so the context already exists when the manager is built
    // on it.
    PhysicsDebug()
        : m_Kit({.render = ZMBlockTestRender::Recording}), m_Manager(new PhysicsManager(&m_Kit.Context())) {
        // The camera stands at z = -10, so an entity at the origin is in view and one at z = -100
        // is behind it.
        m_Kit.MakeCamera("Camera", YxVector(0, 0, -10), true);
    }

    ZM2_3D::ZMRenderContext *Render() { return m_Kit.RenderContext(); }
    ZMRasterizerCallLog &Log() { return *m_Kit.RasterizerLog(); }

    // Makes a movable body of a unit box about iAt. With iBall set, the shape is a ball of radius
    // 0.25 instead of the box's hull. The mesh name doubles as the entity name, and a failed
    // physicalization is reported here and not to the caller.
    ZM3dEntity *Body(const char *iName, const YxVector &iAt, bool iBall, float iMass = 1) {
        YxBbox box;
        box.SetCorners(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f));
        ZM3dEntity *entity = m_Kit.MakeEntity(iName, iAt, nullptr, m_Kit.MakeBoxMesh(iName, box));
        ZMMesh *meshes[1] = {entity->GetCurrentMesh()};
        XString name;
        EXPECT_NE(m_Manager->PhysicalizeEntity(entity, 1, meshes, iBall, 0, meshes, 0.25f,
                                               MakeSurfaceName(entity, name), nullptr, FALSE,
                                               std::make_unique<kit::Material>(), iMass, nullptr, FALSE, TRUE,
                                               0, 0, 0, 0, 1, 1, 1, FALSE),
                  nullptr);
        return entity;
    }
    // The entity must have been physicalized: the record is dereferenced unchecked.
    kit::Id BodyOf(ZM3dEntity *iEntity) { return m_Manager->GetPhysicsObject(iEntity)->m_Body; }
    // From a point held by the world's fixed body to a point of the entity's body.
    kit::SpringTemplate ToWorld(const kit::Vector &iFixed, ZM3dEntity *iEntity, const kit::Vector &iOn,
                                double iConstant = 10) {
        // Both anchors are world positions at the time the spring is made, not offsets from the
        // body. Anchor 0 is the fixed end, so it becomes the first vertex of the spring's line.
        // The world record's body needs a world, which physicalizing iEntity has already brought
        // about.
        kit::SpringTemplate t;
        t.anchors[0] = {m_Manager->GetWorldRecord()->m_Body, iFixed};
        t.anchors[1] = {BodyOf(iEntity), iOn};
        t.constant = iConstant;
        return t;
    }
    void Draw(ZMDWORD iFlags) {
        m_Manager->m_DebugFlags = iFlags;
        // Cleared after the setup and right before drawing, so that the counts and states read
        // later belong to this one call.
        Log().Clear();
        m_Manager->OnPostRender(Render());
    }
    // Keeps the calls in the order they were made, repeats included, so a test can compare a
    // sequence and not just the final values.
    std::vector<std::pair<DWORD, DWORD>> StatesSet() {
        std::vector<std::pair<DWORD, DWORD>> states;
        for (const ZMRasterizerCall &call : Log().GetCalls())
            if (call.name == "SetRenderState")
                states.push_back({call.args[0], call.args[1]});
        return states;
    }
    static YxVector Position(const ZMRecordedVertices &iVertices, int iIndex) {
        YxPrimitiveData data = iVertices.Data();
        return YxStridedRead<YxVector>(data.Positions.Ptr, data.Positions.Stride, iIndex);
    }
    // Steps the kit's world directly, one internal step at a time. The manager's frame smoothing
    // takes no part, and the entities are not moved along.
    void Advance(int iSteps) {
        for (int i = 0; i < iSteps; ++i)
            m_Manager->GetWorld()->Advance(m_Manager->GetWorld()->GetStepLength());
    }

    ZMBlockTestContext m_Kit;
    PhysicsManager *m_Manager;
};

TEST_F(PhysicsDebug, SpringsAreOneGreenLineListUnderTheirStatesAndNoSpringDrawsNothing) {
    // With an empty spring table not even the render states are touched.
    Draw(1);
    EXPECT_TRUE(StatesSet().empty());
    EXPECT_EQ(Log().Count("DrawPrimitive"), 0);

    ZM3dEntity *a = Body("A", YxVector(2, 0, 0), true);
    ZM3dEntity *b = Body("B", YxVector(-2, 0, 0), true);
    new PhysicsStiffSpring(m_Manager, ToWorld({2, 3, 0}, a, {2, 0, 0}));
    new PhysicsDampedSpring(m_Manager, ToWorld({-2, 3, 0}, b, {-2, 0.25, 0}));
    // Neither end is fixed here: the line has to join two moving bodies.
    kit::SpringTemplate between;
    between.anchors[0] = {BodyOf(a), {2, 0, 0}};
    between.anchors[1] = {BodyOf(b), {-2, 0, 0}};
    new PhysicsStiffSpring(m_Manager, between);
    // Both spring classes enter the same table, the one between two bodies as well.
    ASSERT_EQ(m_Manager->GetDebugSpringCount(), 3);

    Draw(1);
    const std::vector<std::pair<DWORD, DWORD>> expected = {{22, 1}, {14, 0}, {27, 0}, {19, 2}, {20, 1}};
    const std::vector<std::pair<DWORD, DWORD>> states = StatesSet();
    // Asserted first because the next check builds a range of five elements from the start of the
    // vector.
    ASSERT_GE(states.size(), expected.size());
    EXPECT_EQ(std::vector(states.begin(), states.begin() + 5), expected) << "then the draw's own";
    ASSERT_EQ(Log().Count("DrawPrimitive"), 1);
    const ZMRasterizerCall &draw = *Log().Last("DrawPrimitive");
    EXPECT_EQ(draw.args[0], DWORD(YXPRIMITIVE_LINELIST));
    // Three springs with two ends each give six vertices, and no vertex is shared between lines.
    ASSERT_EQ(draw.vertices.count, 6);
    EXPECT_EQ(draw.vertices.indices, (std::vector<WORD>{0, 1, 2, 3, 4, 5}));
    YxPrimitiveData data = draw.vertices.Data();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(YxStridedRead<DWORD>(data.Colors.Ptr, data.Colors.Stride, i),
                  YxColorFromFloats(0, 1, 0, 1));
    // Springs come in the order they were made, anchor 0 before anchor 1. Vertices 2 and 3, for
    // example, are the damped spring's fixed end and its point on B.
    const YxVector ends[6] = {{2, 3, 0}, {2, 0, 0}, {-2, 3, 0}, {-2, 0.25f, 0}, {2, 0, 0}, {-2, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        const YxVector at = Position(draw.vertices, i);
        EXPECT_NEAR(at.x, ends[i].x, 1e-5) << i;
        EXPECT_NEAR(at.y, ends[i].y, 1e-5) << i;
        EXPECT_NEAR(at.z, ends[i].z, 1e-5) << i;
    }
    // The vertices are already world positions, so a world matrix other than the identity would
    // move the lines a second time.
    const YxMatrix &world = Render()->GetWorldTransformationMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(world[r][c], r == c ? 1.0f : 0.0f) << r << c;
}

// A draw names its vertices with 16-bit indices: more springs than that
// are drawn in several line lists, every index naming a vertex of its own.
TEST_F(PhysicsDebug, SpringsBeyondWhatSixteenBitIndicesNameDrawInSeveralLists) {
    ZM3dEntity *a = Body("A", YxVector(2, 0, 0), true);
    // 40000 springs need 80000 vertices, more than the 65536 values a WORD index can take.
    const int springs = 40000;
    for (int i = 0; i < springs; ++i)
        new PhysicsStiffSpring(m_Manager, ToWorld({2, 3, 0}, a, {2, 0, 0}));
    ASSERT_EQ(m_Manager->GetDebugSpringCount(), springs);

    Draw(1);
    std::vector<int> counts;
    for (const ZMRasterizerCall &call : Log().GetCalls()) {
        if (call.name != "DrawPrimitive")
            continue;
        counts.push_back(call.vertices.count);
        // Indices start again from 0 in each list: the last one is 65533 in the first list and
        // 14465 in the second.
        ASSERT_EQ(int(call.vertices.indices.size()), call.vertices.count);
        EXPECT_EQ(call.vertices.indices.back(), WORD(call.vertices.count - 1));
        // The fixed ends are at y = 3 and the body ends at y = 0, so a list cut in the middle of a
        // spring would end at 3.
        EXPECT_NEAR(Position(call.vertices, call.vertices.count - 1).y, 0, 1e-5)
            << "a body end closes each list";
    }
    // The first list holds 32767 whole springs, 65534 vertices, and the second the other 7233
    // springs with 14466. The limit is even so that no line is split across two lists.
    EXPECT_EQ(counts, (std::vector<int>{65534, 2 * springs - 65534}));
}

TEST_F(PhysicsDebug, AWorldAnchoredEndStaysAndABodyEndFollowsItsBody) {
    ZM3dEntity *ball = Body("Falling", YxVector(0, 0, 0), true);
    // A constant of 0 leaves the spring without pull, so the ball falls while the line is still
    // recorded.
    new PhysicsStiffSpring(m_Manager, ToWorld({0, 4, 0}, ball, {0, 0.25, 0}, 0));
    Advance(30);
    // Advance moved the body alone. PreProcess brings the entity to it, so that the entity's
    // position can be compared with the drawn end.
    m_Manager->PreProcess();
    Draw(1);
    ASSERT_EQ(Log().Count("DrawPrimitive"), 1);
    const ZMRecordedVertices &line = Log().Last("DrawPrimitive")->vertices;
    const YxVector fixed = Position(line, 0), moving = Position(line, 1);
    EXPECT_NEAR(fixed.y, 4, 1e-6);
    YxVector centre;
    ball->GetPosition(&centre);
    EXPECT_LT(centre.y, -0.1f) << "the ball fell";
    // The anchor lies 0.25 straight above the centre and the ball falls without turning, so that
    // offset stays as it was.
    EXPECT_NEAR(moving.y, centre.y + 0.25f, 1e-4);
}

// Measures the oscillation of a mass on a spring and compares it with 2 * pi * sqrt(m / k). For a
// mass of 2 and a constant of 20 that is about 1.987 seconds, or 477 steps of 1/240.
TEST_F(PhysicsDebug, AStiffSpringHoldsABallWithThePeriodOfItsConstant) {
    ZM3dEntity *ball = Body("Bob", YxVector(1.2f, 0, 0), true, 2);
    // Without gravity the ball moves along x alone, about the rest length.
    m_Manager->GetWorld()->SetGravity({0, 0, 0});
    m_Manager->GetWorld()->SetStepLength(1.0 / 240);
    kit::SpringTemplate t = ToWorld({0, 0, 0}, ball, {1.2, 0, 0}, 20);
    // The ball starts 1.2 from the fixed point, so the spring begins stretched by 0.2.
    t.length = 1;
    PhysicsStiffSpring *spring = new PhysicsStiffSpring(m_Manager, t);
    EXPECT_EQ(spring->GetType(), 460);
    std::vector<double> crossings;
    kit::Transform pose;
    double previous = 0.2;
    // The bound is 20 seconds, about ten periods. The fourth upward crossing is due after 3.75
    // periods, near 7.5 seconds.
    for (int step = 1; step < 240 * 20 && crossings.size() < 4; ++step) {
        Advance(1);
        m_Manager->GetWorld()->GetTransform(BodyOf(ball), pose);
        const double now = pose.position[0] - 1;
        if (previous < 0 && now >= 0)
            crossings.push_back((step - now / (now - previous)) / 240.0);
        previous = now;
    }
    ASSERT_EQ(crossings.size(), 4u);
    // Four crossings in the same direction enclose three whole periods.
    const double period = (crossings.back() - crossings.front()) / 3;
    const double expected = 2 * std::numbers::pi * std::sqrt(2.0 / 20);
    EXPECT_NEAR(period, expected, 0.02 * expected);
}

TEST_F(PhysicsDebug, ASpringMadeWhileStoringIsOffIsNeverDrawn) {
    ZM3dEntity *ball = Body("Quiet", YxVector(0, 0, 0), true);
    // Storing is switched back on before the draw, so an empty result shows that the choice is
    // made when the spring is created and not when it is drawn.
    m_Manager->m_StoreDebugInfo = FALSE;
    new PhysicsStiffSpring(m_Manager, ToWorld({0, 2, 0}, ball, {0, 0, 0}));
    m_Manager->m_StoreDebugInfo = TRUE;
    EXPECT_EQ(m_Manager->GetDebugSpringCount(), 0);
    Draw(1);
    EXPECT_EQ(Log().Count("DrawPrimitive"), 0);
}

TEST_F(PhysicsDebug, TheTableEmptiesWithTheWorldAndALaterSpringDeletionFindsNothing) {
    ZM3dEntity *ball = Body("Reset", YxVector(0, 0, 0), true);
    new PhysicsStiffSpring(m_Manager, ToWorld({0, 2, 0}, ball, {0, 0, 0}));
    auto *late = new PhysicsDampedSpring(m_Manager, ToWorld({0, 3, 0}, ball, {0, 0, 0}));
    EXPECT_EQ(m_Manager->GetDebugSpringCount(), 2);
    // With the table emptied first, the spring's destructor has no entry left to remove and must
    // leave the count at 0.
    m_Manager->ClearDebugSprings();
    delete late;
    EXPECT_EQ(m_Manager->GetDebugSpringCount(), 0);
    m_Manager->RecordDebugSpring(late, ToWorld({0, 2, 0}, ball, {0, 0, 0}));
    m_Manager->OnPostReset();
    EXPECT_EQ(m_Manager->GetDebugSpringCount(), 0);
    // GetExistingWorld is asked because GetWorld would create a new world.
    EXPECT_EQ(m_Manager->GetExistingWorld(), nullptr);
}

TEST_F(PhysicsDebug, SurfacesAreTrianglesWithTheirOwnNormalsUnderABiasedProjection) {
    // The frustum of the camera, from one frame drawn without debug drawing.
    ZM3dEntity *seen = Body("Seen", YxVector(0, 0, 0), false);
    Body("Behind", YxVector(0, 0, -100), false);
    Body("Round", YxVector(2, 0, 0), true);
    Render()->Render();
    YxMatrix projection = Render()->GetProjectionTransformationMatrix();
    // A value unlike the one expected at the draw, so that both the biased matrix and the restored
    // one can be recognized.
    projection[3][2] = -0.25f;
    Render()->SetProjectionTransformationMatrix(projection);
    // An id that names no object makes the manager fall back on its own material, checked at the
    // end.
    m_Manager->m_DebugMaterialId = 123456;

    Draw(2);
    // These differ from the spring states in the second pair alone, which is {14, 1} here and {14,
    // 0} there.
    const std::vector<std::pair<DWORD, DWORD>> expected = {{22, 1}, {14, 1}, {27, 0}, {19, 2}, {20, 1}};
    const std::vector<std::pair<DWORD, DWORD>> states = StatesSet();
    ASSERT_GE(states.size(), expected.size());
    EXPECT_EQ(std::vector(states.begin(), states.begin() + 5), expected);
    ASSERT_EQ(Log().Count("DrawPrimitive"), 1) << "the object behind the camera and the ball are skipped";
    const ZMRasterizerCall &draw = *Log().Last("DrawPrimitive");
    EXPECT_EQ(draw.args[0], DWORD(YXPRIMITIVE_TRIANGLELIST));

    const kit::Surface &surface = *m_Manager->GetPhysicsObject(seen)->m_Surface;
    // Each triangle brings three vertices of its own, since corners shared with a neighbour could
    // not carry both normals.
    ASSERT_EQ(draw.vertices.count, int(3 * surface.TriangleCount()));
    YxPrimitiveData data = draw.vertices.Data();
    // Runs on across all ledges and triangles, so the drawing must visit them in the same order as
    // these loops.
    int v = 0;
    for (const kit::Ledge &ledge : surface.Ledges())
        for (const kit::Ledge::Triangle &triangle : ledge.Triangles()) {
            const kit::Vector p[3] = {ledge.Points()[triangle.corners[0]],
                                      ledge.Points()[triangle.corners[1]],
                                      ledge.Points()[triangle.corners[2]]};
            const double e1[3] = {p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
            const double e2[3] = {p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
            // The cross product of two edges, not scaled to unit length: its length is twice the
            // triangle's area. Half of a unit face has the area 0.5, so its normal comes out with
            // length 1.
            const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                 e1[0] * e2[1] - e1[1] * e2[0]};
            for (int c = 0; c < 3; ++c, ++v) {
                const YxVector at = Position(draw.vertices, v);
                // The entity stands unrotated at the origin, so the surface's own points equal the
                // drawn world positions.
                EXPECT_NEAR(at.x, p[c].x, 1e-6);
                EXPECT_NEAR(at.y, p[c].y, 1e-6);
                EXPECT_NEAR(at.z, p[c].z, 1e-6);
                const YxVector normal = YxStridedRead<YxVector>(data.Normals.Ptr, data.Normals.Stride, v);
                EXPECT_NEAR(normal.x, n[0], 1e-5) << v;
                EXPECT_NEAR(normal.y, n[1], 1e-5) << v;
                EXPECT_NEAR(normal.z, n[2], 1e-5) << v;
            }
        }

    // The projection at the draw, and as it was after it.
    const ZMRasterizerCall *biased = nullptr;
    for (const ZMRasterizerCall &call : Log().GetCalls()) {
        // The draw is an element of the same log, so comparing addresses finds its place. The last
        // projection set before it is the one in force; the later call that restores the old one
        // must not be taken.
        if (&call == &draw)
            break;
        if (call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_PROJECTION)
            biased = &call;
    }
    ASSERT_NE(biased, nullptr);
    EXPECT_FLOAT_EQ(biased->matrix[3][2], -1.005f);
    // The bias must not outlast the debug drawing.
    EXPECT_FLOAT_EQ(Render()->GetProjectionTransformationMatrix()[3][2], -0.25f);

    // A material id naming nothing: the manager's own green one.
    const ZMRasterizerCall *material = Log().Last("SetMaterial");
    ASSERT_NE(material, nullptr);
    EXPECT_FLOAT_EQ(material->material.Diffuse[1], 0.9f);
    EXPECT_FLOAT_EQ(material->material.Diffuse[3], 0.5f);
    EXPECT_FLOAT_EQ(material->material.Emissive[1], 0.2f);
}

} // namespace
