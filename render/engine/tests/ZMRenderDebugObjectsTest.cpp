/*
 * Tests the shapes that the manager draws over an entity according to the bits of
 * DisplayObjectInformation, and the separate drawing of patch edges. The fixture builds a
 * one-triangle mesh on a moved entity; Show sets the flags, clears the log, draws, and returns the
 * recorded draws. The expected shapes are worked out from the mesh and entity data and compared
 * with the recorded vertices. Tests interested in state changes read the log itself after Show,
 * which still holds the matrix and render state calls.
 */
#include "engine/testing/render/ZMTestPatchMesh.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/tests/ZMRenderDebugFixture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <string>

namespace {

DWORD Argb(float iRed, float iGreen, float iBlue) {
    return YxColor(iRed, iGreen, iBlue, 1.0f).GetRGBA();
}

class ObjectInformation : public DebugDrawTest {
protected:
    void SetUp() override {
        ZMContext &context = m_Recording.Context();
        m_Mesh = static_cast<ZMMesh *>(context.CreateObject(ZMCID_MESH, "Triangle"));
        m_Mesh->SetVertexCount(3);
        const YxVector positions[] = {YxVector(0, 0, 0), YxVector(2, 0, 0), YxVector(0, 3, 0)};
        for (int i = 0; i < 3; ++i) {
            m_Mesh->SetVertexPosition(i, &positions[i]);
            // The normals have lengths 1, 2 and 3, so that a normalized or exchanged one would be
            // noticed.
            const YxVector normal(0, 0, float(i + 1));
            m_Mesh->SetVertexNormal(i, &normal);
        }
        m_Mesh->SetFaceCount(1);
        m_Mesh->SetFaceVertexIndex(0, 0, 1, 2);
        // Comes after the positions and face indices, from which the face normal is computed.
        m_Mesh->BuildFaceNormals();
        m_Entity = static_cast<ZM3dEntity *>(context.CreateObject(ZMCID_3DENTITY, "Entity"));
        m_Entity->SetCurrentMesh(m_Mesh);
        // Moved off the origin so that the entity's matrix differs from identity and its world box
        // from its local one.
        m_Entity->SetWorldMatrix(Translation(5, 0, 0));
    }
    // Clearing before the draw leaves in the log just what this one call did, so results of
    // successive calls do not mix.
    std::vector<RecordedDraw> Show(int iFlags) {
        Manager()->GetSettings().DisplayObjectInformation = iFlags;
        Log().Clear();
        Manager()->DrawObjectInformation(Context(), m_Entity);
        return Draws();
    }

    ZMMesh *m_Mesh = nullptr;
    ZM3dEntity *m_Entity = nullptr;
};

TEST_F(ObjectInformation, EachFlagDrawsItsShapeInItsColourWithItsMatrix) {
    auto *child = static_cast<ZM3dEntity *>(m_Recording.Context().CreateObject(ZMCID_3DENTITY, "Child"));
    // The hierarchy box, flag 4, is not drawn for an entity without children.
    m_Entity->AddChild(child);
    struct Case {
        int flag;
        DWORD color;
        // True when the vertices are in the entity's own space and its world matrix places them;
        // false when they are already in world space and drawn with identity.
        bool entityMatrix;
        DWORD type;
        size_t draws;
    };
    // The flags are separate bits, tried one at a time. A box takes two strips and the sphere
    // three circles.
    const Case cases[] = {
        {1, Argb(0.8f, 0, 0), false, YXPRIMITIVE_LINESTRIP, 2},
        {2, Argb(0.8f, 0.8f, 0), true, YXPRIMITIVE_LINESTRIP, 2},
        {4, Argb(0, 0, 0.8f), false, YXPRIMITIVE_LINESTRIP, 2},
        {8, Argb(0, 0.8f, 0), true, YXPRIMITIVE_LINESTRIP, 3},
        {16, Argb(0, 0.8f, 1), true, YXPRIMITIVE_POINTLIST, 1},
        {32, Argb(0, 0.8f, 1), true, YXPRIMITIVE_LINELIST, 1},
        {64, Argb(0.8f, 0.6f, 1), true, YXPRIMITIVE_TRIANGLELIST, 1},
        {128, Argb(1, 0.8f, 0), true, YXPRIMITIVE_LINELIST, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("flag " + std::to_string(c.flag));
        const std::vector<RecordedDraw> draws = Show(c.flag);
        ASSERT_EQ(draws.size(), c.draws);
        EXPECT_EQ(draws[0].type, c.type);
        for (const RecordedDraw &draw : draws) {
            for (DWORD color : draw.colors)
                EXPECT_EQ(color, c.color);
            EXPECT_TRUE(
                SameMatrix(draw.world, c.entityMatrix ? m_Entity->GetWorldMatrix() : YxMatrix::Identity()));
        }
    }
}

TEST_F(ObjectInformation, TheBoxesAreTheEntitysBoxesAndTheHierarchyBoxIsGrown) {
    auto *child = static_cast<ZM3dEntity *>(m_Recording.Context().CreateObject(ZMCID_3DENTITY, "Child"));
    m_Entity->AddChild(child);
    struct Case {
        int flag;
        YxBbox box;
    };
    const YxBbox h = m_Entity->GetHierarchicalBox(FALSE);
    // Half the size would be a factor of 0.5; 0.505 makes the box one per cent larger about its
    // centre. A side of 2 becomes 2.02.
    const YxVector center = (h.Min + h.Max) * 0.5f, half = (h.Max - h.Min) * 0.505f;
    // FALSE asks for the world box, matching the identity matrix of flag 1, and TRUE for the local
    // box that flag 2 draws under the entity's matrix.
    const Case cases[] = {{1, m_Entity->GetBoundingBox(FALSE)},
                          {2, m_Entity->GetBoundingBox(TRUE)},
                          {4, YxBbox(center - half, center + half)}};
    for (const Case &c : cases) {
        std::vector<RecordedDraw> draws = Show(c.flag);
        // The first strip alone already reaches both extreme corners, so merging its points gives
        // the whole box.
        const std::vector<YxVector> strip = draws.at(0).Sequence();
        YxBbox drawn;
        for (const YxVector &p : strip)
            drawn.Merge(p);
        ExpectNear(drawn.Min, c.box.Min, "minimum");
        ExpectNear(drawn.Max, c.box.Max, "maximum");
    }
}

TEST_F(ObjectInformation, TheHierarchyBoxNeedsChildren) {
    EXPECT_TRUE(Show(4).empty());
}

TEST_F(ObjectInformation, TheSphereCirclesTheMeshsBaryCentreAtItsRadius) {
    YxVector bary;
    // The centre stays in mesh space, as do the recorded points, because the entity's translation
    // is in the world matrix and not in the vertices.
    m_Mesh->GetBaryCenter(&bary);
    const float radius = m_Mesh->GetRadius();
    const std::vector<RecordedDraw> draws = Show(8);
    ASSERT_EQ(draws.size(), 3u);
    for (const RecordedDraw &circle : draws) {
        EXPECT_EQ(circle.positions.size(), 32u);
        // Each point of the three circles must lie at the radius from the centre, whichever plane
        // its circle is in.
        for (const YxVector &p : circle.Sequence())
            EXPECT_NEAR((p - bary).Magnitude(), radius, 1e-4f);
    }
}

TEST_F(ObjectInformation, TheMeshsVerticesNormalsAndFacesAreDrawnFromItsData) {
    const std::vector<YxVector> vertices = {YxVector(0, 0, 0), YxVector(2, 0, 0), YxVector(0, 3, 0)};
    const std::vector<YxVector> points = Show(16).at(0).Sequence();
    ASSERT_EQ(points.size(), 3u);
    for (int i = 0; i < 3; ++i)
        ExpectNear(points[i], vertices[i], "vertex");

    const std::vector<YxVector> normals = Show(32).at(0).Sequence();
    ASSERT_EQ(normals.size(), 6u);
    // The line list holds a start and an end for each vertex. Normals keep their length: the third
    // runs from 0, 3, 0 to 0, 3, 3.
    for (int i = 0; i < 3; ++i) {
        ExpectNear(normals[2 * i], vertices[i], "normal start");
        ExpectNear(normals[2 * i + 1], vertices[i] + YxVector(0, 0, float(i + 1)), "normal end");
    }

    Context()->SetState(YXRENDERSTATE_FILLMODE, YXFILL_POINT);
    const std::vector<RecordedDraw> faces = Show(64);
    EXPECT_EQ(faces.at(0).indices, (std::vector<WORD>{0, 1, 2}));
    std::vector<DWORD> fills;
    bool drawnWireframe = false;
    // Replays the log in order, so that the last fill mode recorded before the draw is the one in
    // force for it.
    for (const ZMRasterizerCall &call : Log().GetCalls()) {
        if (call.name == "SetRenderState" && call.args[0] == YXRENDERSTATE_FILLMODE)
            fills.push_back(call.args[1]);
        if (call.name == "DrawPrimitive")
            drawnWireframe = !fills.empty() && fills.back() == YXFILL_WIREFRAME;
    }
    EXPECT_TRUE(drawnWireframe);
    EXPECT_EQ(fills.back(), DWORD(YXFILL_SOLID)) << "the fill mode the faces found comes back";

    const std::vector<YxVector> faceNormal = Show(128).at(0).Sequence();
    ASSERT_EQ(faceNormal.size(), 2u);
    // The mean of the three corners: (0 + 2 + 0) / 3, (0 + 0 + 3) / 3 and 0.
    const YxVector centre(2.0f / 3.0f, 1.0f, 0.0f);
    ExpectNear(faceNormal[0], centre, "face centre");
    ExpectNear(faceNormal[1], centre + m_Mesh->GetFaceNormal(0), "face normal");
}

TEST_F(ObjectInformation, TheProjectionIsNudgedForTheDrawingAndRestoredAfter) {
    const YxMatrix projection = Context()->GetProjectionTransformationMatrix();
    // Were this entry zero, scaling it would change nothing and the nudge could not be seen.
    ASSERT_NE(projection[3][2], 0.0f);
    // Three shapes in one call, yet the projection is expected to be set just twice: once nudged,
    // once restored.
    Show(1 | 8 | 16);
    std::vector<YxMatrix> set;
    size_t lastDraw = 0, lastProjection = 0;
    const auto &calls = Log().GetCalls();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name == "SetTransformMatrix" && calls[i].args[0] == YXTRANSFORM_PROJECTION) {
            set.push_back(calls[i].matrix);
            lastProjection = i;
        }
        if (calls[i].name == "DrawPrimitive")
            lastDraw = i;
    }
    ASSERT_EQ(set.size(), 2u);
    YxMatrix nudged = projection;
    // Done with the same float operation as the drawing is expected to use, because SameMatrix
    // allows no tolerance.
    nudged[3][2] *= 1.001f;
    EXPECT_TRUE(SameMatrix(set[0], nudged));
    EXPECT_TRUE(SameMatrix(set[1], projection));
    // Restoring before the last draw would leave that shape without the nudge.
    EXPECT_GT(lastProjection, lastDraw);
}

TEST_F(ObjectInformation, FlagsZeroDrawNothing) {
    Show(0);
    // Not even the projection is touched, since the whole log must be empty and not just its
    // draws.
    EXPECT_TRUE(Log().GetCalls().empty());
}

TEST_F(ObjectInformation, PatchEdgesAreDrawnForPatchMeshesOnly) {
    ZMTestPatchEdges reader;
    ZMTestPatchMesh patch(&m_Recording.Context(), "Patch");
    patch.m_ControlVertices = {YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(1, 1, 0)};
    // Each pair indexes the control vertices; together they close a triangle.
    patch.m_Edges = {{0, 1}, {1, 2}, {2, 0}};
    const DWORD color = Argb(0.6f, 0, 0);
    Log().Clear();
    Manager()->DrawPatchEdges(Context(), m_Mesh, nullptr, color);
    EXPECT_TRUE(Draws().empty()) << "a plain mesh has no patch edges";
    Manager()->DrawPatchEdges(Context(), &patch, nullptr, color);
    // The plain mesh added no draw, so the single one in the log belongs to the patch.
    const std::vector<RecordedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, DWORD(YXPRIMITIVE_LINELIST));
    const std::set<Edge> expected = {EdgeOf(YxVector(0, 0, 0), YxVector(1, 0, 0)),
                                     EdgeOf(YxVector(1, 0, 0), YxVector(1, 1, 0)),
                                     EdgeOf(YxVector(1, 1, 0), YxVector(0, 0, 0))};
    // Edges are compared as a set without direction, so neither the order of the segments nor of
    // their ends matters.
    EXPECT_EQ(EdgesOf(draws), expected);
    EXPECT_EQ(draws[0].colors[0], color);
}

} // namespace
