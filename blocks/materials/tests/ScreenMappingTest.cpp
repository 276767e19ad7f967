// "Screen Mapping" on a sphere seen by the recording render context: the
// coordinates against where the vertices land on the screen, the rotation's
// threshold, and the drawing that replaces the entity's own with
// perspective correction disabled.

#include "blocks/materials/tests/MaterialsFixture.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "foundation/geometry/YxRect.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Fired = std::vector<std::string>;
using UVs = std::vector<Yx2DVector>;

// Indices into the block's input parameters, in the order of its row in the prototype table. The
// tests leave the channel at its default.
enum ScreenInput { kChannel, kScreenUVs, kRotation };

// The constructor builds a ball in front of a camera and draws it once, Mapping sets up the block
// with a frame loop, and Play runs a frame. Results are then read in two ways: with perspective
// correction the block writes texture coordinates into the mesh, which Coordinates reads and
// OnScreen predicts; without it the mesh stays as it was and the rasterizer log shows the
// replacing draw.
class ScreenMappingTest : public ::testing::Test {
protected:
    ScreenMappingTest()
        : m_Kit({.modules = {MaterialsModule()}, .render = ZMBlockTestRender::Recording}),
          m_Sphere(ZMCreateTestSphereMesh(&m_Kit.Context(), "Sphere", 1, 6, 8)),
          m_Material(static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, "Paint"))) {
        m_Camera = m_Kit.MakeCamera("Camera", YxVector(0, 0, 0), true);
        m_Ball = static_cast<ZM3dEntity *>(m_Kit.Context().CreateObject(ZMCID_3DOBJECT, "Ball"));
        // Off the view's axis and turned, so that a swapped axis, a wrong sign or a forgotten
        // world matrix changes the expected coordinates instead of cancelling out.
        const YxVector position(0.7f, -0.4f, 6);
        m_Ball->SetPosition(&position);
        m_Ball->Rotate(0, 1, 0, 0.4f);
        m_Ball->AddMesh(m_Sphere);
        m_Ball->SetCurrentMesh(m_Sphere, FALSE);
        EXPECT_EQ(m_Kit.Level()->AddObject(m_Ball), ZMERR_OK);
        m_Kit.LevelScene()->Activate(m_Ball, FALSE);
        m_Kit.RenderContext()->AddObject(m_Ball);
        // A single material over the whole sphere is what the drawing without perspective
        // correction requires.
        PaintFaces(0, m_Sphere->GetFaceCount(), m_Material);
        // The block projects with the matrices of the last drawing.
        EXPECT_EQ(m_Kit.RenderContext()->Render(), ZMERR_OK);
    }
    // Paints the faces from iFirst up to but not including iEnd.
    void PaintFaces(int iFirst, int iEnd, ZMMaterial *iMaterial) {
        for (int face = iFirst; face < iEnd; ++face)
            m_Sphere->SetFaceMaterial(face, iMaterial);
    }
    // The block in a graph that is a script of an object of the level.
    ZMBehavior *Mapping(const YxRect &iScreen, float iRotation, BOOL iNoPerspective = FALSE,
                        ZMObject *iTarget = nullptr) {
        // Each call replaces the graph and the loop, so a block from an earlier call is no longer
        // the one that Play starts.
        m_Graph = std::make_unique<ZMBlockGraph>(m_Kit.Context());
        // A null target means the ball, so a test that wants an unsuitable target has to pass
        // another object.
        ZMBehavior *block = m_Graph->AddBlock("Screen Mapping", iTarget ? iTarget : m_Ball);
        m_Graph->Mirror(block);
        m_Graph->SetInput(block, kScreenUVs, iScreen);
        m_Graph->SetInput(block, kRotation, iRotation);
        // Setting 0 is the block's "Disable Perspective Correction".
        m_Graph->SetSetting(block, 0, iNoPerspective);
        m_Graph->AttachTo(m_Kit.MakeObject("Owner"));
        // Given the render context, the loop draws after the behaviors in the same frame, which
        // the drawing callbacks of the block depend on.
        m_Loop = std::make_unique<ZMFrameLoop>(m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext());
        m_Loop->Watch(*m_Graph);
        return block;
    }
    // One frame, the block started in it when asked: behaviors, then drawing.
    Fired Play(bool iStart) {
        // Activated before the frame runs, so the block executes in this frame and not in the
        // next.
        if (iStart)
            m_Graph->Activate(0);
        return m_Loop->Frame().fired;
    }
    UVs Coordinates() const {
        UVs uvs;
        for (int i = 0; i < m_Sphere->GetVertexCount(); ++i) {
            Yx2DVector uv;
            m_Sphere->GetVertexTextureCoordinates(i, &uv.x, &uv.y);
            uvs.push_back(uv);
        }
        return uvs;
    }
    // Where each vertex lands, as fractions of the view rectangle.
    UVs OnScreen() {
        ZM2_3D::ZMRenderContext *render = m_Kit.RenderContext();
        YxRect view;
        render->GetViewRect(view);
        UVs places;
        for (int i = 0; i < m_Sphere->GetVertexCount(); ++i) {
            YxVector position, screen;
            m_Sphere->GetVertexPosition(i, &position);
            // Takes the vertex from the ball's space to pixels with the matrices of the last
            // drawing. Subtracting the view's origin and dividing by its size then gives 0 at the
            // left or top edge and 1 at the right or bottom.
            render->Transform(&screen, &position, m_Ball);
            places.emplace_back((screen.x - view.left) / view.GetWidth(),
                                (screen.y - view.top) / view.GetHeight());
        }
        return places;
    }
    // Fills the mesh with a value far from any the tests expect, so that a vertex the block
    // skipped, or one it should have left alone, can be told apart.
    void ResetCoordinates() {
        for (int i = 0; i < m_Sphere->GetVertexCount(); ++i)
            m_Sphere->SetVertexTextureCoordinates(i, 7, 7);
    }
    // The draws of every kind since the log was cleared, and of them the
    // ones in screen space.
    std::vector<const ZMRasterizerCall *> Draws() const {
        // The pointers lead into the log's own calls, so they are to be used before the log is
        // cleared or more is drawn.
        std::vector<const ZMRasterizerCall *> draws;
        for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls())
            if (call.name.starts_with("DrawPrimitive"))
                draws.push_back(&call);
        return draws;
    }
    int ScreenDraws() const {
        return int(std::ranges::count_if(Draws(), [](const ZMRasterizerCall *iCall) {
            // This flag marks vertices that are already in screen space, which sets the block's
            // draw apart from the entity's own.
            return (iCall->vertices.flags & YXVD_TRANSFORMED) != 0;
        }));
    }
    // A frame's drawing of the ball: by itself, not in screen space.
    void ExpectOwnDrawing() const {
        // Checked as well as the count below, because a frame that drew nothing would also have no
        // draws in screen space.
        EXPECT_FALSE(Draws().empty());
        EXPECT_EQ(ScreenDraws(), 0);
    }

    // Has to stay the first member: the mesh and the material are created in its context during
    // initialisation, and it is destroyed last, after the graph and the loop that refer to that
    // context.
    ZMBlockTestContext m_Kit;
    ZMMesh *m_Sphere;
    ZMMaterial *m_Material;
    ZMCamera *m_Camera = nullptr;
    ZM3dEntity *m_Ball = nullptr;
    std::unique_ptr<ZMBlockGraph> m_Graph;
    std::unique_ptr<ZMFrameLoop> m_Loop;
};

TEST_F(ScreenMappingTest, UnrotatedTheRectangleSpansWhereTheVerticesLandOnTheScreen) {
    struct Case {
        const char *name;
        YxRect screen;
        int projection;
    };
    const Case cases[] = {
        {"whole screen", YxRect(0, 0, 1, 1), ZM_PROJECTIONPERSPECTIVE},
        {"part of it", YxRect(0.2f, 0.1f, 0.6f, 0.5f), ZM_PROJECTIONPERSPECTIVE},
        {"orthographic", YxRect(0.2f, 0.1f, 0.6f, 0.5f), ZM_PROJECTIONORTHOGRAPHIC},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_Camera->SetProjectionType(c.projection);
        // The projection type takes effect on the block only through a new drawing, since it
        // projects with the matrices of the last one.
        ASSERT_EQ(m_Kit.RenderContext()->Render(), ZMERR_OK);
        ResetCoordinates();
        ZMBehavior *block = Mapping(c.screen, 0);
        EXPECT_EQ(Play(true), Fired{"Out"});
        EXPECT_EQ(m_Loop->LastResult(block), ZMBR_OK);
        const UVs places = OnScreen(), uvs = Coordinates();
        // Halved because device coordinates run from -1 to 1, two units across the view. For the
        // whole screen hw is 0.5, so a vertex a quarter of the way across has x = -0.5 and u =
        // -0.25 + 0 + 0.5 = 0.25, its own place on the screen.
        const float hw = (c.screen.right - c.screen.left) * 0.5f,
                    hh = (c.screen.bottom - c.screen.top) * 0.5f;
        for (std::size_t i = 0; i < uvs.size(); ++i) {
            // From the normalised device coordinates of the vertex.
            const float x = 2 * places[i].x - 1, y = 1 - 2 * places[i].y;
            EXPECT_NEAR(uvs[i].x, x * hw + c.screen.left + 0.5f, 1e-4f) << i;
            EXPECT_NEAR(uvs[i].y, c.screen.top - y * hh + 0.5f, 1e-4f) << i;
        }
    }
}

// The threshold lies between 1.0e-7 and 1.2e-7 radians. Below it, in either direction, the result
// equals that of no rotation; above it the coordinates are turned and the added 0.5 becomes a
// subtracted one.
TEST_F(ScreenMappingTest, BelowTheSmallestRotationTheUnrotatedBranchHoldsAboveItTheOffsetMovesByOne) {
    Mapping(YxRect(0, 0, 1, 1), 0);
    Play(true);
    const UVs straight = Coordinates();
    for (float angle : {1.0e-7f, -1.0e-7f}) {
        ResetCoordinates();
        Mapping(YxRect(0, 0, 1, 1), angle);
        Play(true);
        EXPECT_EQ(Coordinates().size(), straight.size());
        for (std::size_t i = 0; i < straight.size(); ++i) {
            EXPECT_FLOAT_EQ(Coordinates()[i].x, straight[i].x) << angle;
            EXPECT_FLOAT_EQ(Coordinates()[i].y, straight[i].y) << angle;
        }
    }
    for (float angle : {1.2e-7f, 0.5f}) {
        ResetCoordinates();
        Mapping(YxRect(0, 0, 1, 1), angle);
        Play(true);
        const UVs turned = Coordinates();
        for (std::size_t i = 0; i < straight.size(); ++i) {
            // Takes the 0.5 of the unrotated result off again, leaving the coordinates that are
            // rotated about the origin. At 1.2e-7 the sine is almost 0 and the cosine almost 1, so
            // a straight 0.75 becomes 0.25 - 0.5 = -0.25, lower by one.
            const float u0 = straight[i].x - 0.5f, v0 = straight[i].y - 0.5f;
            EXPECT_NEAR(turned[i].x, v0 * std::sin(angle) + u0 * std::cos(angle) - 0.5f, 1e-5f) << angle;
            EXPECT_NEAR(turned[i].y, v0 * std::cos(angle) - u0 * std::sin(angle) - 0.5f, 1e-5f) << angle;
        }
    }
}

TEST_F(ScreenMappingTest, WithoutPerspectiveCorrectionOneTriangleListReplacesTheEntitysDrawing) {
    ResetCoordinates();
    ZMBehavior *block = Mapping(YxRect(0, 0, 1, 1), 0, TRUE);
    // The drawing in the constructor is already in the log and would be counted with the block's.
    m_Kit.RasterizerLog()->Clear();
    EXPECT_EQ(Play(true), Fired{"Out"});
    EXPECT_EQ(m_Loop->LastResult(block), ZMBR_OK);
    ASSERT_EQ(Draws().size(), 1u);
    const ZMRasterizerCall *draw = Draws().front();
    EXPECT_EQ(draw->name, "DrawPrimitive");
    EXPECT_EQ(draw->args[0], DWORD(YXPRIMITIVE_TRIANGLELIST));
    // A triangle list without shared strips needs three indices for each face.
    EXPECT_EQ(draw->vertices.indices.size(), std::size_t(m_Sphere->GetFaceCount() * 3));
    EXPECT_EQ(ScreenDraws(), 1);
    // Screen-space coordinates in the draw, the mesh's own left as they were.
    const YxPrimitiveData data = draw->vertices.Data();
    const UVs places = OnScreen();
    // Fatal because the loop uses the draw's vertex count to index the places computed from the
    // mesh.
    ASSERT_EQ(data.VertexCount, m_Sphere->GetVertexCount());
    for (int i = 0; i < data.VertexCount; ++i) {
        const Yx2DVector uv = YxStridedRead<Yx2DVector>(data.TexCoords[0].Ptr, data.TexCoords[0].Stride, i);
        const YxVector4 p = YxStridedRead<YxVector4>(data.Positions.Ptr, data.Positions.Stride, i);
        EXPECT_NEAR(uv.x, places[std::size_t(i)].x, 1e-4f) << i;
        EXPECT_NEAR(uv.y, places[std::size_t(i)].y, 1e-4f) << i;
        // With the same w at every vertex the texture coordinates are interpolated linearly on the
        // screen, which is what switches the perspective correction off.
        EXPECT_EQ(p.w, 1.0f);
        EXPECT_EQ(YxStridedRead<DWORD>(data.Colors.Ptr, data.Colors.Stride, i), 0xFFFFFFFFu);
    }
    // The mesh still holds the 7s of ResetCoordinates, so the coordinates went into the draw
    // alone.
    EXPECT_EQ(Coordinates(), UVs(Coordinates().size(), Yx2DVector(7, 7)));
    // The callbacks last one frame: the next draws the entity itself.
    m_Kit.RasterizerLog()->Clear();
    Play(false);
    ExpectOwnDrawing();
}

TEST_F(ScreenMappingTest, ABehaviorGoneBeforeTheDrawingLeavesTheEntitysOwnDrawing) {
    ZMBehavior *block = Mapping(YxRect(0, 0, 1, 1), 0.5f, TRUE);
    // A loop without the render context runs behaviors but does not draw. That leaves a gap
    // between the block's execution and the drawing in which the block can be destroyed.
    ZMFrameLoop behaviors(m_Kit.Context(), m_Kit.Clock());
    m_Graph->Activate(0);
    behaviors.Frame();
    // The test graph drops its hold on the block first, then the behavior graph does, and only
    // then is the object destroyed, so neither is left with a pointer to it.
    m_Graph->Forget(block);
    m_Graph->Graph()->RemoveSubBehavior(block);
    m_Kit.Context().DestroyObject(block, 0);
    m_Kit.RasterizerLog()->Clear();
    ASSERT_EQ(m_Kit.RenderContext()->Render(), ZMERR_OK);
    ExpectOwnDrawing();
}

TEST_F(ScreenMappingTest, WithoutPerspectiveCorrectionTwoMaterialsAreRefused) {
    auto *other = static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, "Other"));
    // Repaints the first half only; the other faces keep "Paint", which gives the mesh two
    // materials.
    PaintFaces(0, m_Sphere->GetFaceCount() / 2, other);
    ZMBehavior *block = Mapping(YxRect(0, 0, 1, 1), 0, TRUE);
    // Emptied so that the comparison below sees just the message of this run.
    m_Kit.Context().ClearConsole();
    m_Kit.RasterizerLog()->Clear();
    Play(true);
    EXPECT_EQ(m_Loop->LastResult(block), ZMBR_GENERICERROR);
    EXPECT_EQ(m_Kit.Context().GetConsoleTexts(),
              std::vector<std::string>{
                  "Disabling perspective correction only works if there is a single material on the object"});
    // The refusal must not cost the frame its picture: the entity is drawn as usual.
    ExpectOwnDrawing();
}

TEST_F(ScreenMappingTest, WithoutTargetItIsATargetErrorAndWithoutMeshItEnds) {
    // The object passed here is not a 3D entity, so the block reports the same error as for a
    // missing target.
    ZMBehavior *block = Mapping(YxRect(0, 0, 1, 1), 0, FALSE, m_Kit.MakeObject("Flat"));
    Play(true);
    EXPECT_EQ(m_Loop->LastResult(block), ZMBR_TARGETERROR);
    // A 3D entity that never receives a mesh has nothing to map, and the block ends normally even
    // with perspective correction disabled.
    auto *bare = static_cast<ZM3dEntity *>(m_Kit.Context().CreateObject(ZMCID_3DOBJECT, "Bare"));
    block = Mapping(YxRect(0, 0, 1, 1), 0, TRUE, bare);
    Play(true);
    EXPECT_EQ(m_Loop->LastResult(block), ZMBR_OK);
}

} // namespace
