// "Show Object Information" over a cube in front of the recording render
// context's camera: the declaration, the box, normals and sphere it hands
// the rasterizer, the depth nudge of the projection and the one-frame life
// of its drawing.

#include "blocks/visuals/VisualsLibrary.h"
#include "engine/behavior/ZMBehaviorManager.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Input positions in the order of the declaration below, for use with SetInput; an input inserted
// in the middle shifts those after it.
enum {
    kShowBox,
    kBoxColor,
    kLocal,
    kHierarchical,
    kShowVertexNormals,
    kVertexNormalsColor,
    kVertexNormalsSize,
    kShowFaceNormals,
    kFaceNormalsColor,
    kFaceNormalsSize,
    kShowSphere,
    kSphereColor,
};

// Flags recorded for line vertices whose packed colour follows the position, the layout that
// ColorOf reads.
constexpr DWORD kColoredLines = 0x15;
// Flags recorded when a material draws the normals: a normal then follows the position, as
// NormalOf expects.
constexpr DWORD kLitLines = 0x7;

TEST(ShowObjectInformationDeclaration, IsDeclaredAsItsTableSays) {
    ZMBlockTestContext kit(
        {.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}}});
    const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(
        {"Show Object Information", ZMGUID(0x17cb4c57, 0x00f525fb), nullptr, "Visuals/Show-Hide", 0x10000, 33,
         ZMGUID(0x5A4F524D, 0x414E454C), ZMGUID(), 1, 0x40000, 0});
    ASSERT_NE(prototype, nullptr);
    // The two materials are locals 0 and 1, vertex before face; the material test below sets local
    // 0 by that number.
    ZMExpectPrototypeLists(prototype, {"In"}, {"Out"},
                           {{"Show Bounding Box", GUID_BOOL, "TRUE"},
                            {"Bounding Box color", GUID_COLOR, "255,255,255,255"},
                            {"Local", GUID_BOOL, "FALSE"},
                            {"Hierarchical Box", GUID_BOOL, "FALSE"},
                            {"Show Vertex Normals", GUID_BOOL, "FALSE"},
                            {"Vertex Normals Color", GUID_COLOR, "0,0,255,255"},
                            {"Vertex Normals Size", GUID_FLOAT, "1"},
                            {"Show Face Normals", GUID_BOOL, "FALSE"},
                            {"Face Normals Color", GUID_COLOR, "0,255,255,255"},
                            {"Face Normals Size", GUID_FLOAT, "1"},
                            {"Show Bounding Sphere", GUID_BOOL, "FALSE"},
                            {"Bounding Sphere color", GUID_COLOR, "255,0,0,255"}},
                           {},
                           {{"Vertex Normal Material", GUID_MATERIAL, nullptr, true},
                            {"Face Normal Material", GUID_MATERIAL, nullptr, true}},
                           "Show Object Information");
}

YxVector PositionOf(const ZMRecordedVertices &iVertices, int iIndex) {
    YxVector position;
    // The recorded vertices are raw bytes, so the value is copied out rather than reached through
    // a cast, which would need suitable alignment. The index is widened before it is multiplied by
    // the stride.
    std::memcpy(&position, iVertices.bytes.data() + size_t(iIndex) * iVertices.stride, sizeof(YxVector));
    return position;
}

// The packed colour after the position (and normal when there is one).
DWORD ColorOf(const ZMRecordedVertices &iVertices, int iIndex) {
    DWORD color;
    // Reads straight after the position, so it suits only vertices recorded with kColoredLines,
    // which carry no normal.
    std::memcpy(&color, iVertices.bytes.data() + size_t(iIndex) * iVertices.stride + sizeof(YxVector),
                sizeof(DWORD));
    return color;
}

YxVector NormalOf(const ZMRecordedVertices &iVertices, int iIndex) {
    YxVector normal;
    // The same offset as the colour's, so the flags have to be kLitLines for this to be a normal.
    std::memcpy(&normal, iVertices.bytes.data() + size_t(iIndex) * iVertices.stride + sizeof(YxVector),
                sizeof(YxVector));
    return normal;
}

// Compares each component by itself, with room for the rounding that transforms and scaling leave;
// the label tells which of many points failed.
void ExpectNear(const YxVector &a, const YxVector &b, const char *iWhat) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << iWhat;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << iWhat;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << iWhat;
}

// A unit cube at (0, 0, 5) is the block's target. Frame runs the loop once and cuts the block's
// own calls out of the rasterizer's log; Draws, WorldBefore and StatesOf then question that
// excerpt. Draws and WorldBefore return pointers into the vector they are given, so a test has to
// keep the excerpt in a local while it uses them.
class ShowObjectInformation : public ::testing::Test {
protected:
    ShowObjectInformation() {
        const YxBbox unit(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f));
        m_Mesh = m_Kit.MakeBoxMesh("Cube", unit);
        // The normals tests compare the drawn lines with the mesh's own normals, so these have to
        // exist before the first frame.
        m_Mesh->BuildNormals();
        m_Cube = m_Kit.MakeEntity("Cube", YxVector(0, 0, 5), nullptr, m_Mesh);
        m_Block = m_Graph.AddBlock("Show Object Information");
        m_Graph.Mirror(m_Block);
        m_Graph.AttachTo(m_Cube);
        m_Loop.Watch(m_Graph);
    }
    // One frame, "In" fired before it when asked; the calls of the block's
    // drawing, from the nudged projection to the one that puts it back.
    std::vector<ZMRasterizerCall> Frame(bool iFire = true) {
        // The manager lets go of an object whose scripts all ended: firing brings it back.
        if (iFire) {
            // Index 0 is In. Both the activation and the queued cube have to precede the loop's
            // frame below, which takes them up.
            m_Graph.Activate(0);
            ZMGetBehaviorManager(&m_Kit.Context())->AddObjectNextFrame(m_Cube);
        }
        m_Kit.RasterizerLog()->Clear();
        m_Loop.Frame();
        const std::vector<ZMRasterizerCall> &calls = m_Kit.RasterizerLog()->GetCalls();
        std::vector<ZMRasterizerCall> drawing;
        const ZMRasterizerCall *previous = nullptr;
        for (const ZMRasterizerCall &call : calls) {
            const bool projection =
                call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_PROJECTION;
            // Once the excerpt has begun, calls are kept up to and including the next projection,
            // the one that puts the old matrix back.
            if (!drawing.empty()) {
                drawing.push_back(call);
                if (projection)
                    break;
            } else if (projection && previous &&
                       std::abs(call.matrix[3][2] - previous->matrix[3][2] * 1.008f) <=
                           1e-6f * std::abs(call.matrix[3][2])) {
                drawing.push_back(call);
            }
            // Updated after the comparison, so that each projection is measured against the one
            // before it. The excerpt begins where element [3][2] is 1.008 times the earlier value:
            // -1 followed by -1.008 would start it. The first projection in the log has nothing to
            // be compared with and cannot.
            if (projection)
                previous = &call;
        }
        // Empty when no nudged projection was set, which is how a frame without the block's
        // drawing is recognised.
        return drawing;
    }
    static std::vector<const ZMRasterizerCall *> Draws(const std::vector<ZMRasterizerCall> &iCalls) {
        std::vector<const ZMRasterizerCall *> draws;
        for (const ZMRasterizerCall &call : iCalls)
            if (call.name == "DrawPrimitive")
                draws.push_back(&call);
        return draws;
    }
    // The last world matrix and render states set before the call.
    static const ZMRasterizerCall *WorldBefore(const std::vector<ZMRasterizerCall> &iCalls,
                                               const ZMRasterizerCall *iDraw) {
        // Elements are matched by address, so iDraw must point into iCalls itself and not into a
        // copy. The result stays null when no world matrix was set before the draw.
        const ZMRasterizerCall *world = nullptr;
        for (const ZMRasterizerCall &call : iCalls) {
            if (&call == iDraw)
                break;
            if (call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_WORLD)
                world = &call;
        }
        return world;
    }
    static std::map<DWORD, DWORD> StatesOf(const std::vector<ZMRasterizerCall> &iCalls) {
        // A state set twice keeps its last value, so the map describes the end of the excerpt and
        // not a particular draw.
        std::map<DWORD, DWORD> states;
        for (const ZMRasterizerCall &call : iCalls)
            if (call.name == "SetRenderState")
                states[call.args[0]] = call.args[1];
        return states;
    }

    ZMBlockTestContext m_Kit{{.modules = {VisualsModule()}, .render = ZMBlockTestRender::Recording}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZMMesh *m_Mesh = nullptr;
    ZM3dEntity *m_Cube = nullptr;
    ZMBehavior *m_Block = nullptr;

private:
    // Static because m_Kit's initializer calls it while the fixture is still being built.
    static ZMBlockTestModule VisualsModule() {
        return {"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations};
    }
};

// Twelve pairs of corner numbers, one per edge, in the exact order in which the block sends them.
const WORD kBoxEdges[] = {0, 1, 0, 3, 2, 1, 2, 3, 2, 6, 6, 7, 6, 5, 5, 1, 5, 4, 4, 7, 4, 0, 7, 3};

void ExpectBox(const ZMRasterizerCall &iDraw, const YxVector &iMin, const YxVector &iMax, DWORD iColor) {
    const ZMRecordedVertices &v = iDraw.vertices;
    EXPECT_EQ(iDraw.args[0], DWORD(YXPRIMITIVE_LINELIST));
    EXPECT_EQ(v.flags, kColoredLines);
    // Ten vertices are recorded though the edges use only corners 0 to 7; the last two are checked
    // for their colour alone.
    EXPECT_EQ(v.count, 10);
    EXPECT_EQ(v.indices, std::vector<WORD>(std::begin(kBoxEdges), std::end(kBoxEdges)));
    for (int corner = 0; corner < 8; ++corner) {
        // Corners 0 to 3 go round the face at minimum z, and 4 to 7 repeat them at maximum z.
        // Corner 6 is thus the maximum on all three axes, and corner 4 the minimum in x and y.
        const bool x = corner == 1 || corner == 2 || corner == 5 || corner == 6;
        const bool y = corner == 2 || corner == 3 || corner == 6 || corner == 7;
        const YxVector expected(x ? iMax.x : iMin.x, y ? iMax.y : iMin.y, corner >= 4 ? iMax.z : iMin.z);
        ExpectNear(PositionOf(v, corner), expected, "corner");
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ColorOf(v, i), iColor) << i;
}

TEST_F(ShowObjectInformation, TheDefaultBoxIsTwelveWhiteEdgesWithItsStatesOverANudgedProjection) {
    const std::vector<ZMRasterizerCall> calls = Frame();
    const auto draws = Draws(calls);
    ASSERT_EQ(draws.size(), 1u);
    // The cube's centre at z = 5 with half a side of 0.5 gives 4.5 to 5.5. The corners are already
    // in world coordinates, which is why the world matrix below has to be the identity.
    ExpectBox(*draws[0], YxVector(-0.5f, -0.5f, 4.5f), YxVector(0.5f, 0.5f, 5.5f), 0xFFFFFFFF);
    const ZMRasterizerCall *world = WorldBefore(calls, draws[0]);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(std::memcmp(&world->matrix, &YxMatrix::Identity(), sizeof(YxMatrix)), 0);
    // Pairs of state number and value. Other states may appear in the excerpt, since only these
    // are looked up.
    const std::map<DWORD, DWORD> expected = {{28, 0}, {128, 0}, {22, 1}, {27, 0},
                                             {7, 1},  {14, 1},  {29, 0}, {15, 0}};
    const std::map<DWORD, DWORD> states = StatesOf(calls);
    for (const auto &[state, value] : expected) {
        ASSERT_TRUE(states.count(state)) << state;
        EXPECT_EQ(states.at(state), value) << state;
    }
    std::vector<YxMatrix> projections;
    for (const ZMRasterizerCall &call : calls)
        if (call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_PROJECTION)
            projections.push_back(call.matrix);
    // The excerpt's first and last calls: the nudged projection and the restored one.
    ASSERT_EQ(projections.size(), 2u);
    EXPECT_FLOAT_EQ(projections[0][3][2], projections[1][3][2] * 1.008f) << "put back after the drawing";
    // Everything but element [3][2] has to be equal without tolerance, so the nudge shifts depth
    // and leaves the lines in place on the screen.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (row != 3 || column != 2) {
                EXPECT_EQ(projections[0][row][column], projections[1][row][column]) << row << column;
            }
}

TEST_F(ShowObjectInformation, LocalDrawsTheLocalBoxUnderTheEntitysMatrix) {
    // The turn makes world and local boxes differ in more than position, so the wrong one cannot
    // pass.
    m_Cube->Rotate(0, 1, 0, 0.5f);
    m_Graph.SetInput(m_Block, kLocal, BOOL(TRUE));
    m_Graph.SetInput(m_Block, kBoxColor, YxColor(1, 0, 0, 1));
    const std::vector<ZMRasterizerCall> calls = Frame();
    const auto draws = Draws(calls);
    ASSERT_EQ(draws.size(), 1u);
    // The corners lack the cube's z of 5, because the world matrix checked below supplies it.
    // Opaque red packs as 0xFFFF0000, with alpha in the top byte and red next.
    ExpectBox(*draws[0], YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f), 0xFFFF0000);
    const ZMRasterizerCall *world = WorldBefore(calls, draws[0]);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(std::memcmp(&world->matrix, &m_Cube->GetWorldMatrix(), sizeof(YxMatrix)), 0);
}

TEST_F(ShowObjectInformation, TheHierarchicalBoxTakesTheChildrenIn) {
    const YxBbox unit(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f));
    // The position is a world one: relative to the cube the child would stand at z = 10 and
    // stretch the box in depth. Its x of 3 plus half a side gives the 3.5 expected below, the only
    // face that moves.
    m_Kit.MakeEntity("Child", YxVector(3, 0, 5), m_Cube, m_Kit.MakeBoxMesh("Child", unit));
    // FALSE goes first, with the child already in place, to show that its mere presence does not
    // widen the box.
    for (const BOOL hierarchical : {FALSE, TRUE}) {
        m_Graph.SetInput(m_Block, kHierarchical, hierarchical);
        const std::vector<ZMRasterizerCall> calls = Frame();
        const auto draws = Draws(calls);
        ASSERT_EQ(draws.size(), 1u);
        ExpectBox(*draws[0], YxVector(-0.5f, -0.5f, 4.5f), YxVector(hierarchical ? 3.5f : 0.5f, 0.5f, 5.5f),
                  0xFFFFFFFF);
    }
}

TEST_F(ShowObjectInformation, NormalsGiveTwoLineEndsPerVertexAndPerFace) {
    // The box is on by default and would add a draw of its own, along with its render states.
    m_Graph.SetInput(m_Block, kShowBox, BOOL(FALSE));
    m_Graph.SetInput(m_Block, kShowVertexNormals, BOOL(TRUE));
    m_Graph.SetInput(m_Block, kVertexNormalsSize, 2.0f);
    m_Graph.SetInput(m_Block, kShowFaceNormals, BOOL(TRUE));
    m_Graph.SetInput(m_Block, kFaceNormalsColor, YxColor(0, 1, 0, 1));
    const std::vector<ZMRasterizerCall> calls = Frame();
    EXPECT_FALSE(StatesOf(calls).count(22)) << "the normals set no render states";
    const auto draws = Draws(calls);
    // Vertex normals are drawn before face normals, and the two indices below rely on that order.
    ASSERT_EQ(draws.size(), 2u);
    const int n = m_Mesh->GetVertexCount(), m = m_Mesh->GetFaceCount();
    const ZMRecordedVertices &vertex = draws[0]->vertices;
    EXPECT_EQ(vertex.flags, kColoredLines);
    ASSERT_EQ(vertex.count, 2 * n);
    for (int i = 0; i < n; ++i) {
        YxVector p, normal;
        m_Mesh->GetVertexPosition(i, &p);
        m_Mesh->GetVertexNormal(i, &normal);
        // Line i takes entries 2 * i and 2 * i + 1, foot and tip: vertex 3 is found at 6 and 7.
        // The size of 2 scales only the tip's offset.
        ExpectNear(PositionOf(vertex, 2 * i), p, "vertex foot");
        ExpectNear(PositionOf(vertex, 2 * i + 1), p + normal * 2.0f, "vertex tip");
        // This colour was left at its declared default, 0,0,255,255: opaque blue, with alpha in
        // the top byte.
        EXPECT_EQ(ColorOf(vertex, 2 * i), 0xFF0000FFu);
    }
    const ZMRecordedVertices &face = draws[1]->vertices;
    ASSERT_EQ(face.count, 2 * m);
    for (int f = 0; f < m; ++f) {
        // The factor is a little under a third: three coordinates of 0.5 give 0.499995, well
        // inside the tolerance of ExpectNear.
        const YxVector centre =
            (m_Mesh->GetFaceVertex(f, 0) + m_Mesh->GetFaceVertex(f, 1) + m_Mesh->GetFaceVertex(f, 2)) *
            0.33333f;
        ExpectNear(PositionOf(face, 2 * f), centre, "face foot");
        // The face size keeps its default of 1, so the normal is added unscaled.
        ExpectNear(PositionOf(face, 2 * f + 1), centre + m_Mesh->GetFaceNormal(f), "face tip");
        EXPECT_EQ(ColorOf(face, 2 * f + 1), 0xFF00FF00u);
    }
    for (const auto *draw : draws)
        EXPECT_EQ(draw->args[0], DWORD(YXPRIMITIVE_LINELIST));
}

TEST_F(ShowObjectInformation, ANormalMaterialGivesLitLinesWithUnitNormals) {
    auto *material = static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, "Lines"));
    // Local 0 is the material for vertex normals. With one set, the lines carry a normal for the
    // lighting in place of a packed colour, hence the other vertex flags below.
    m_Block->SetLocalParameterObject(0, material);
    m_Graph.SetInput(m_Block, kShowBox, BOOL(FALSE));
    m_Graph.SetInput(m_Block, kShowVertexNormals, BOOL(TRUE));
    // A size other than 1 shows that it lengthens the line only: the recorded normals still have
    // to be of unit length.
    m_Graph.SetInput(m_Block, kVertexNormalsSize, 3.0f);
    const std::vector<ZMRasterizerCall> calls = Frame();
    const auto draws = Draws(calls);
    ASSERT_EQ(draws.size(), 1u);
    const ZMRecordedVertices &v = draws[0]->vertices;
    EXPECT_EQ(v.flags, kLitLines);
    ASSERT_EQ(v.count, 2 * m_Mesh->GetVertexCount());
    for (int i = 0; i < m_Mesh->GetVertexCount(); ++i) {
        YxVector normal;
        m_Mesh->GetVertexNormal(i, &normal);
        normal = Normalize(normal);
        ExpectNear(NormalOf(v, 2 * i), normal, "foot normal");
        // Foot and tip share the vertex's normal, so a line is lit evenly along its length.
        ExpectNear(NormalOf(v, 2 * i + 1), normal, "tip normal");
    }
}

TEST_F(ShowObjectInformation, TheSphereIsThreeClosedCirclesAroundTheBarycentre) {
    m_Graph.SetInput(m_Block, kShowBox, BOOL(FALSE));
    m_Graph.SetInput(m_Block, kShowSphere, BOOL(TRUE));
    const std::vector<ZMRasterizerCall> calls = Frame();
    const auto draws = Draws(calls);
    ASSERT_EQ(draws.size(), 3u);
    YxVector centre;
    // Centre and radius come from the mesh in its own coordinates, so the recorded points are
    // compared there too, without the cube's position.
    m_Mesh->GetBaryCenter(&centre);
    const float radius = m_Mesh->GetRadius();
    // Each circle leaves one axis alone: z, then x, then y.
    for (int plane = 0; plane < 3; ++plane) {
        const ZMRecordedVertices &v = draws[plane]->vertices;
        EXPECT_EQ(draws[plane]->args[0], DWORD(YXPRIMITIVE_LINESTRIP));
        // A line strip does not close itself, so the 32nd point repeats the first and the circle
        // has 31 segments.
        ASSERT_EQ(v.count, 32);
        ExpectNear(PositionOf(v, 31), PositionOf(v, 0), "closed");
        for (int i = 0; i < 32; ++i) {
            const YxVector d = PositionOf(v, i) - centre;
            EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), radius, 1e-4f);
            // The axis left alone: plane 0 gives 2, which is z; plane 1 gives 3 % 3 = 0, x; plane
            // 2 gives 4 % 3 = 1, y.
            EXPECT_NEAR(d[(plane + 2) % 3], 0.0f, 1e-5f);
            EXPECT_EQ(ColorOf(v, i), 0xFFFF0000u);
        }
        // Circle 0 starts on +x, circle 1 on +y and circle 2 on +z, each one radius from the
        // centre.
        EXPECT_NEAR(PositionOf(v, 0)[plane] - centre[plane], radius, 1e-4f) << "starts on its first axis";
    }
}

TEST_F(ShowObjectInformation, AnEntityWithoutMeshShowsOnlyItsBox) {
    // With the mesh gone, the box is supplied by hand. Normals and sphere take their data from a
    // mesh, so the block has to skip them although all three are switched on.
    m_Cube->SetCurrentMesh(nullptr);
    const YxBbox box(YxVector(-1, -1, -1), YxVector(1, 1, 1));
    m_Cube->SetBoundingBox(&box, TRUE);
    for (int input : {kShowVertexNormals, kShowFaceNormals, kShowSphere})
        m_Graph.SetInput(m_Block, input, BOOL(TRUE));
    const std::vector<ZMRasterizerCall> calls = Frame();
    const auto draws = Draws(calls);
    ASSERT_EQ(draws.size(), 1u);
    // Ten vertices mark the remaining draw as the box; a circle would have 32.
    EXPECT_EQ(draws[0]->vertices.count, 10);
}

TEST_F(ShowObjectInformation, OneInShowsOneFrame) {
    EXPECT_EQ(Draws(Frame()).size(), 1u);
    // The first frame's drawing must not be repeated by the render context on its own. The third
    // call then shows that a block which has ended can be started again.
    EXPECT_TRUE(Frame(false).empty()) << "nothing without a new In";
    EXPECT_EQ(Draws(Frame()).size(), 1u);
}

} // namespace
