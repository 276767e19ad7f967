// "Create Decal" against areas computed here: a camera above a grid of 2 x 2
// quads or a sphere, the faces kept whole or clipped, the weld, the culling,
// the projected coordinates and the offset; and its two helpers, the
// frustum outcode and the polygon clipper.

#include "blocks/bbaddons/BBAddons_internal.h"
#include "blocks/bbaddons/tests/BBAddonsFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "foundation/containers/YxStrided.h"
#include "render/entities/ZMCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <tuple>

namespace {

// Input positions on the block, in the order of the input list in kCreateDecalPins; the two must
// change together, because the tests set inputs by these numbers.
enum { kFrustum, kDecalMaterial, kOffset, kBackfaceCull, kPrelit, kWholeFaces, kGenerateUVs };

const Pins kCreateDecalPins = {{"In"},
                               {"Out"},
                               {{"Frustum", GUID_CAMERA},
                                {"Decal Material", GUID_MATERIAL},
                                {"Offset", GUID_FLOAT},
                                {"Backface Cull", GUID_BOOL},
                                {"Prelit", GUID_BOOL},
                                {"Whole Faces", GUID_BOOL},
                                {"Generate UVs", GUID_BOOL}},
                               {{"Decal", GUID_3DENTITY}}};

TEST(CreateDecalDeclaration, IsDeclaredWithARunTimePrototype) {
    ZMBlockTestContext kit({.modules = {BBAddonsModule()}});
    const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(
        {"Create Decal", ZMGUID(0x27b71ada, 0x22191538),
         "Creates a decal (object and mesh) on the targeted object.", "Mesh Modifications/Creation", 0x10000,
         41, ZMGUID(0x5A4F524D, 0x414E454C), ZMGUID(0, 0), 1u, 0x40000u, 0u});
    ASSERT_NE(prototype, nullptr);
    EXPECT_TRUE(const_cast<ZMBehaviorPrototype *>(prototype)->IsRunTimePrototype());
    // The pins and parameters come from the composition; the setting is the prototype's.
    ZMExpectPrototypeLists(prototype, {}, {}, {}, {}, {{"Dynamic", GUID_BOOL, "TRUE", true}}, "Create Decal");
}

// A face held by its corner positions instead of indices, so the source mesh and the decal can be
// measured alike although their vertices are numbered differently.
struct Triangle {
    YxVector p[3];
};

// Sets a camera ten units above a flat 2 x 2 grid centred on the origin, with the decal block
// targeting that grid. Each test changes the view, an input or the target's mesh, then fires the
// block and measures the resulting mesh.
class CreateDecal : public ::testing::Test {
protected:
    CreateDecal() {
        m_Target = MakeObject3D(m_Kit, "Grid", ZMCreateTestGridMesh(&m_Kit.Context(), "Grid", 2, 1));
        m_Camera = m_Kit.MakeCamera("Projector", YxVector(0, 10, 0));
        const YxVector down(0, -1, 0);
        // The camera looks along -y, so the y axis cannot serve as its up vector; +z is given
        // instead and becomes the top of the view.
        const YxVector north(0, 0, 1);
        m_Camera->SetOrientation(&down, &north);
        m_Camera->SetFrontPlane(1);
        m_Camera->SetBackPlane(100);
        // A half-width of 0.75 falls inside the grid's 1, so unless a test changes the view, the
        // footprint's edge cuts through faces.
        View(0.75f, 1, 1);
        m_Block = m_Graph.AddBlock("Create Decal", m_Target);
        AddPins(m_Block, kCreateDecalPins);
        m_Graph.Mirror(m_Block);
        m_Graph.SetObject(m_Block, kFrustum, m_Camera);
        m_Graph.SetInput(m_Block, kOffset, 0.0f);
        m_Graph.SetInput(m_Block, kPrelit, BOOL(TRUE));
        m_Graph.AttachTo(m_Kit.MakeObject("Owner"));
    }
    // A view whose half-width on the ground (10 below) is iHalfWidth, of that aspect.
    void View(float iHalfWidth, int iWidth, int iHeight) {
        // Half the angle has the tangent half-width / 10, 10 being the camera's height: 0.75 gives
        // 2 x atan(0.075), about 0.15 radians. The half-depth follows from the aspect, so 1.5 at
        // 3:2 reaches 1 along z.
        m_Camera->SetFov(2 * std::atan(iHalfWidth / 10));
        m_Camera->SetAspectRatio(iWidth, iHeight);
    }
    // Fires In for one frame and turns the Decal output's ID back into an entity. A missing decal
    // is reported here and gives null, so callers still assert before using the mesh, and a test
    // that expects no decal calls Frame itself.
    ZMMesh *Run() {
        m_Graph.Frame({0});
        auto *decal =
            dynamic_cast<ZM3dEntity *>(m_Kit.Context().GetObject(m_Graph.Output<ZM_ID>(m_Block, 0)));
        EXPECT_NE(decal, nullptr);
        return decal ? decal->GetCurrentMesh() : nullptr;
    }
    static std::vector<Triangle> Triangles(ZMMesh *iMesh) {
        std::vector<Triangle> triangles;
        for (int f = 0; f < iMesh->GetFaceCount(); ++f) {
            int v[3];
            iMesh->GetFaceVertexIndex(f, v[0], v[1], v[2]);
            Triangle t;
            for (int k = 0; k < 3; ++k)
                iMesh->GetVertexPosition(v[k], &t.p[k]);
            triangles.push_back(t);
        }
        return triangles;
    }
    // Half the length of the cross product is a triangle's area whatever its winding. The sum
    // equals the covered area only while no faces overlap.
    static double Area(ZMMesh *iMesh) {
        double area = 0;
        for (const Triangle &t : Triangles(iMesh))
            area += 0.5 * Magnitude(CrossProduct(t.p[1] - t.p[0], t.p[2] - t.p[0]));
        return area;
    }
    static std::vector<YxVector> Positions(ZMMesh *iMesh) {
        std::vector<YxVector> positions(static_cast<size_t>(iMesh->GetVertexCount()));
        for (int i = 0; i < iMesh->GetVertexCount(); ++i)
            iMesh->GetVertexPosition(i, &positions[size_t(i)]);
        return positions;
    }

    // Must stay declared before m_Graph, which is built from this kit's context and is destroyed
    // before it.
    ZMBlockTestContext m_Kit{{.modules = {BBAddonsModule()}, .render = ZMBlockTestRender::Recording}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZM3dEntity *m_Target = nullptr;
    ZMCamera *m_Camera = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(CreateDecal, InsideFacesAreCopiedTheOthersClippedToTheFootprint) {
    // x within 1.5 (past the grid), z from -0.5 to 1.5: the quads of z in [0, 1] lie inside.
    const YxVector place(0, 10, 0.5f);
    // Centred on z = 0.5 with a half-depth of 1, the view covers z from -0.5 to 1.5.
    m_Camera->SetPosition(&place);
    View(1.5f, 3, 2);
    ZMMesh *mesh = Run();
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), "Grid_DecalMesh");
    ZMObject *decal = m_Kit.Context().GetObject(m_Graph.Output<ZM_ID>(m_Block, 0));
    EXPECT_STREQ(decal->GetName(), "Grid_Decal");
    EXPECT_TRUE(decal->IsDynamic()) << "dynamic by default";
    // The grid spans -1 to 1 on both axes: its full width of 2 is in view, but only 1.5 of its
    // depth, which makes an area of 3.
    const double overlapX = 2.0;
    const double overlapZ = 1.0 - (-0.5);
    EXPECT_NEAR(Area(mesh), overlapX * overlapZ, 1e-4);
    // Holds exact coordinates, so two vertices count as duplicates only when all three floats are
    // equal, the same rule the weld follows.
    std::set<std::tuple<float, float, float>> unique;
    int atFarEdge = 0;
    for (const YxVector &p : Positions(mesh)) {
        EXPECT_TRUE(unique.insert({p.x, p.y, p.z}).second) << "a position welded twice";
        EXPECT_GE(p.z, -0.5f - 1e-4f);
        atFarEdge += std::fabs(p.z - 1) < 1e-6f;
    }
    // The grid has three vertices on z = 1, at x = -1, 0 and 1. Another count would mean that one
    // was lost, doubled or added by clipping.
    EXPECT_EQ(atFarEdge, 3) << "the inside quads' far corners, copied whole and welded";
}

TEST_F(CreateDecal, WholeFacesClipNothing) {
    m_Graph.SetInput(m_Block, kWholeFaces, BOOL(TRUE));
    // The view covers only the middle 1 x 1 of the 2 x 2 grid, yet all 8 triangles must come back
    // whole, with their 9 shared vertices and the full area of 4.
    View(0.5f, 1, 1);
    ZMMesh *mesh = Run();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetFaceCount(), 8);
    EXPECT_EQ(mesh->GetVertexCount(), 9);
    EXPECT_NEAR(Area(mesh), 4.0, 1e-4);
}

TEST_F(CreateDecal, BackfaceCullKeepsTheFacesTurnedToTheCamera) {
    ZMMesh *sphere = ZMCreateTestSphereMesh(&m_Kit.Context(), "Ball", 1, 8, 12);
    m_Target->SetCurrentMesh(sphere);
    // Wide enough to hold the whole sphere, so no face is clipped and the face counts of source
    // and decal can be compared directly.
    View(2, 1, 1);
    int facing = 0;
    int faces = 0;
    for (const Triangle &t : Triangles(sphere)) {
        // On a sphere about the origin, a face's outer side points the way its centre lies, so a
        // centre above y = 0 counts as turned to the camera overhead.
        const YxVector centre = (t.p[0] + t.p[1] + t.p[2]) * (1.0f / 3);
        // Triangles without area, which a sphere grid can have at its poles, face no way at all.
        // They are left out here and in the decal's count below, so that both counts follow one
        // rule.
        if (Magnitude(CrossProduct(t.p[1] - t.p[0], t.p[2] - t.p[0])) < 1e-6f)
            continue;
        ++faces;
        facing += centre.y > 0;
    }
    struct Case {
        BOOL cull;
        int kept;
    };
    // The expected counts come from the source sphere: every face with an area when culling is
    // off, only the upper ones when it is on. The same block runs twice, so the second run must
    // not keep faces from the first.
    for (const Case c : {Case{FALSE, faces}, Case{TRUE, facing}}) {
        SCOPED_TRACE(c.cull);
        m_Graph.SetInput(m_Block, kBackfaceCull, c.cull);
        ZMMesh *mesh = Run();
        ASSERT_NE(mesh, nullptr);
        int kept = 0;
        for (const Triangle &t : Triangles(mesh)) {
            if (Magnitude(CrossProduct(t.p[1] - t.p[0], t.p[2] - t.p[0])) < 1e-6f)
                continue;
            ++kept;
            if (c.cull) {
                // The sum of the corner heights is three times the centre's height, so its sign is
                // that of the centre; the small margin absorbs rounding.
                EXPECT_GT(t.p[0].y + t.p[1].y + t.p[2].y, -1e-4f);
            }
        }
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(CreateDecal, GeneratedUVsProjectFromTheCamera) {
    m_Graph.SetInput(m_Block, kGenerateUVs, BOOL(TRUE));
    ZMMesh *mesh = Run();
    ASSERT_NE(mesh, nullptr);
    bool centre = false;
    bool corner = false;
    for (int i = 0; i < mesh->GetVertexCount(); ++i) {
        YxVector p;
        mesh->GetVertexPosition(i, &p);
        float uv[2];
        ZMDWORD stride = 0;
        std::memcpy(uv, static_cast<BYTE *>(mesh->GetTextureCoordinatesPtr(&stride)) + i * stride,
                    sizeof(uv));
        // The grid's middle vertex lies on the camera's axis and so must land in the middle of the
        // texture, at 0.5, 0.5.
        if (Magnitude(p) < 1e-6f) {
            centre = true;
            EXPECT_NEAR(uv[0], 0.5f, 1e-4f);
            EXPECT_NEAR(uv[1], 0.5f, 1e-4f);
        }
        // One vertex at 0, 0 is enough. The grid itself has vertices only at -1, 0 and 1, so a
        // vertex at the footprint's corner, 0.75 from the centre on both axes, exists only because
        // clipping made it.
        corner = corner || (std::fabs(uv[0]) < 1e-3f && std::fabs(uv[1]) < 1e-3f);
    }
    EXPECT_TRUE(centre);
    EXPECT_TRUE(corner) << "the view's top-left corner is a vertex of a clipped polygon";
}

TEST_F(CreateDecal, AnOffsetPushesEachVertexAlongItsNormal) {
    for (const float offset : {0.0f, 0.01f}) {
        SCOPED_TRACE(offset);
        m_Graph.SetInput(m_Block, kOffset, offset);
        ZMMesh *mesh = Run();
        ASSERT_NE(mesh, nullptr);
        // An empty mesh would let the loop below pass without checking anything.
        ASSERT_GT(mesh->GetVertexCount(), 0);
        // The grid lies in y = 0 with its normals along y, so each vertex's height is the offset
        // itself; the run with 0 shows that nothing else lifts it.
        for (const YxVector &p : Positions(mesh))
            EXPECT_NEAR(p.y, offset, 1e-6f);
    }
}

TEST_F(CreateDecal, WithoutACameraNothingIsMadeButOutFires) {
    // Frame is called directly, since Run would report the missing decal as a failure. The output
    // must stay 0, and the activation of In must be used up even though there is no work to do.
    m_Graph.SetObject(m_Block, kFrustum, nullptr);
    m_Graph.Frame({0});
    EXPECT_EQ(m_Graph.Output<ZM_ID>(m_Block, 0), 0u);
    EXPECT_FALSE(m_Block->IsInputActive(0));
}

TEST_F(CreateDecal, ADecalOfMoreVerticesThanSixteenBitsStaysEmpty) {
    // 22000 copies of a face across the footprint's edge: four clipped vertices each.
    std::vector<WORD> faces;
    // Each copy clips to the same square with corners at 0 and 0.75, so 22000 faces give 88000
    // vertices, more than the 65535 a WORD can hold. Welded they would be just four positions, so
    // the limit applies to the count before the weld. The decal and its mesh are still made, only
    // empty.
    for (int f = 0; f < 22000; ++f)
        faces.insert(faces.end(), {0, 1, 2});
    m_Target->SetCurrentMesh(ZMCreateTestMesh(
        &m_Kit.Context(), "Heavy", {YxVector(0, 0, 0), YxVector(0, 0, 2), YxVector(2, 0, 0)}, faces));
    ZMMesh *mesh = Run();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 0);
    EXPECT_EQ(mesh->GetFaceCount(), 0);
}

TEST(FrustumOutcode, SetsTheSecondBitOfAPairOnlyWhenTheFirstIsClear) {
    // At the origin looking down +z, 90 degrees, square.
    const YxFrustum frustum(YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 1), 1, 10,
                            std::numbers::pi_v<float> / 2, 1);
    struct Case {
        YxVector point;
        DWORD code;
    };
    // At depth 5 the half-width is 5 x tan 45 degrees = 5, so an offset of 9 is outside one side
    // plane and 0 is inside both. In the last case both planes of a side pair reject the point,
    // but only LEFT and BOTTOM are set, because the second bit of a pair is tried only when the
    // first is clear.
    const Case cases[] = {
        {{0, 0, 5}, 0},
        {{0, 0, 0.5f}, BBAddons::ZMFRUSTUM_NEAR},
        {{0, 0, 20}, BBAddons::ZMFRUSTUM_FAR},
        {{-9, 0, 5}, BBAddons::ZMFRUSTUM_LEFT},
        {{9, 0, 5}, BBAddons::ZMFRUSTUM_RIGHT},
        {{0, -9, 5}, BBAddons::ZMFRUSTUM_BOTTOM},
        {{0, 9, 5}, BBAddons::ZMFRUSTUM_UP},
        // Behind the origin it is outside both side planes of each pair.
        {{0, 0, -5}, BBAddons::ZMFRUSTUM_NEAR | BBAddons::ZMFRUSTUM_LEFT | BBAddons::ZMFRUSTUM_BOTTOM},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BBAddons::ZMFrustumOutcode(frustum, c.point), c.code)
            << c.point.x << "," << c.point.y << "," << c.point.z;
}

TEST(ClipPolygonToPlane, ReportsUnchangedClippedOrDropped) {
    YxPlane plane;
    // The plane is x = 0 with its normal along +x, and the side kept is the one behind it, where x
    // is negative.
    plane.Create(YxVector(1, 0, 0), YxVector(0, 0, 0));
    struct Case {
        const char *name;
        std::vector<YxVector> polygon;
        // 1 means the polygon was wholly inside and is unchanged, 2 that it was clipped in place,
        // 0 that it is wholly outside; in that last case the array keeps its old vertices, so
        // callers must go by the result.
        int result;
        std::vector<YxVector> expected;
    };
    // Each edge adds its crossing, if any, and then its end vertex if that is inside, so the first
    // input vertex comes out last. In "across" the first edge gives 0,0, the third gives 0,2 and
    // then -1,2, and the closing edge gives -1,0. In "a hair outside" neither edge at the dropped
    // vertex adds a crossing, so four vertices become three.
    const Case cases[] = {
        {"inside", {{-1, 0, 0}, {-1, 1, 0}, {-2, 0, 0}}, 1, {{-1, 0, 0}, {-1, 1, 0}, {-2, 0, 0}}},
        {"outside", {{1, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 0, {{1, 0, 0}, {1, 1, 0}, {2, 0, 0}}},
        {"across",
         {{-1, 0, 0}, {1, 0, 0}, {1, 2, 0}, {-1, 2, 0}},
         2,
         {{0, 0, 0}, {0, 2, 0}, {-1, 2, 0}, {-1, 0, 0}}},
        // Just outside after an inside vertex: dropped, not replaced by a crossing.
        {"a hair outside",
         {{-1, -1, 0}, {1e-8f, 0, 0}, {-1, 1, 0}, {-2, 0, 0}},
         2,
         {{-1, 1, 0}, {-2, 0, 0}, {-1, -1, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XArrayVector polygon;
        for (const YxVector &p : c.polygon)
            polygon.PushBack(p);
        EXPECT_EQ(BBAddons::ZMClipPolygonToPlane(polygon, plane), c.result);
        // The sizes must match before the loop indexes both lists. Vertices are compared in order,
        // so a rotated but otherwise equal polygon fails.
        ASSERT_EQ(polygon.Size(), int(c.expected.size()));
        for (int i = 0; i < polygon.Size(); ++i) {
            EXPECT_FLOAT_EQ(polygon[i].x, c.expected[size_t(i)].x) << i;
            EXPECT_FLOAT_EQ(polygon[i].y, c.expected[size_t(i)].y) << i;
        }
    }
}

TEST(WeldMeshVertices, MergesExactlyEqualPositionsAndRemapsTheFaces) {
    ZMBlockTestContext kit;
    // Two triangles that share no vertex: 3 repeats 1 and 5 repeats 2, while 4 differs from 1 by a
    // millionth in y and must survive.
    ZMMesh *mesh = ZMCreateTestMesh(&kit.Context(), "Pair",
                                    {YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(0, 1, 0),
                                     YxVector(1, 0, 0), YxVector(1, 1e-6f, 0), YxVector(0, 1, 0)},
                                    {0, 1, 2, 3, 4, 5});
    BBAddons::ZMWeldMeshVertices(mesh);
    // Vertices 0, 1, 2 and 4 remain and are renumbered 0 to 3, so the second face goes from 3, 4,
    // 5 to 1, 3, 2 with its winding kept.
    ASSERT_EQ(mesh->GetVertexCount(), 4);
    int v[3];
    mesh->GetFaceVertexIndex(1, v[0], v[1], v[2]);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 3);
    EXPECT_EQ(v[2], 2);
    YxVector p;
    // The near duplicate must keep its own y; a weld with a tolerance would have merged it with
    // vertex 1.
    mesh->GetVertexPosition(3, &p);
    EXPECT_FLOAT_EQ(p.y, 1e-6f);
}

} // namespace
