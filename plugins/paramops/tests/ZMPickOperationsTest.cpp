// "Pick Object" through the render engine's own picking on the recording
// render context: 64 × 64 pixels seen from the origin along +z, where an
// entity of half-size 1 at depth 10 covers about 16 pixels.
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "platform/window/window.h"
#include "plugins/paramops/ZMEntityOperations.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/meshes/ZMMesh.h"

#include <string>

namespace {

// Put into the output before each run, so that an expected 0 shows the operation wrote it and did
// not just leave the output alone.
constexpr ZM_ID kKept = 4242;
// Where the window lies on the screen: the operation takes screen points.
constexpr int kLeft = 100;
// The two offsets differ and neither is 0, so a missing screen-to-client step or exchanged axes
// would move the point: client (16, 32) is screen (116, 82).
constexpr int kTop = 50;

class PickOperationsTest : public ParamOpTest {
protected:
    // The default argument keeps the class default-constructible, as TEST_F needs, while the
    // derived fixture can still pass false.
    explicit PickOperationsTest(bool iWithRenderContext = true) : ParamOpTest(iWithRenderContext) {}

    void SetUp() override {
        // Without a render context no scene is built and the entity pointers stay null; the
        // helpers below would dereference the missing context.
        if (!RenderContext())
            return;
        m_Level = Make<ZMLevel>(ZMCID_LEVEL, "Level");
        Context().SetCurrentLevel(m_Level);
        // One unit at depth 10 is about 8 pixels and the view's centre is at 32, so x = -2 puts
        // the box around pixel 16, from about 8 to 24 across and 24 to 40 down. The body part at x
        // = 2 lies around pixel 48 in the same way.
        m_Box = Placed(Make<ZM3dEntity>(ZMCID_3DENTITY, "Box"), -2.0f);
        m_Hero = Make<ZMCharacter>(ZMCID_CHARACTER, "Hero");
        m_Pelvis = Placed(Make<ZMBodyPart>(ZMCID_BODYPART, "Hero Pelvis"), 2.0f);
        // This link is what lets a pick on the pelvis give the hero when the output is a
        // character.
        ASSERT_EQ(m_Hero->AddBodyPart(m_Pelvis), ZMERR_OK);
        // Over part of the box, and behind the body part and the empty corner.
        m_Label = Sprite("Label", YxRect(18.0f, 30.0f, 26.0f, 40.0f), FALSE);
        // Starts at x = 36, clear of the box, and fills the rest of the width, so the body part is
        // seen in front of it.
        m_Backdrop = Sprite("Backdrop", YxRect(36.0f, 0.0f, 64.0f, 64.0f), TRUE);
        ASSERT_EQ(RenderContext()->Render(0), ZMERR_OK);
        wnd::MoveWindow(RenderContext()->GetWindowHandle(), kLeft, kTop, 64, 64);
    }

    // A square of half-size 1 facing the eye from both sides, at depth 10.
    template <class T> T *Placed(T *iEntity, float iX) {
        auto *mesh = Make<ZMMesh>(ZMCID_MESH, "Square");
        const YxVector corners[4] = {YxVector(-1, -1, 0), YxVector(1, -1, 0), YxVector(1, 1, 0),
                                     YxVector(-1, 1, 0)};
        mesh->SetVertexCount(4);
        for (int i = 0; i < 4; ++i)
            mesh->SetVertexPosition(i, &corners[i]);
        // The last two triangles repeat the first two with the opposite winding, so back-face
        // culling cannot hide the square.
        const int faces[4][3] = {{0, 1, 2}, {0, 2, 3}, {2, 1, 0}, {3, 2, 0}};
        mesh->SetFaceCount(4);
        for (int f = 0; f < 4; ++f)
            mesh->SetFaceVertexIndex(f, faces[f][0], faces[f][1], faces[f][2]);
        // Comes after the vertices and the faces, from which the normals are computed.
        mesh->BuildNormals();
        iEntity->AddMesh(mesh);
        iEntity->SetCurrentMesh(mesh);
        iEntity->SetPosition(iX, 0.0f, 10.0f);
        RenderContext()->AddObject(iEntity);
        return iEntity;
    }
    ZM2dEntity *Sprite(const char *iName, const YxRect &iRect, BOOL iBackground) {
        auto *sprite = Make<ZM2dEntity>(ZMCID_2DENTITY, iName);
        sprite->ModifyFlags(0, ZM_2DENTITY_RATIOOFFSET | ZM_2DENTITY_CLIPTOCAMERAVIEW);
        sprite->SetBackground(iBackground);
        sprite->SetRect(iRect);
        m_Level->GetLevelScene()->AddObject(sprite);
        RenderContext()->AddObject(sprite);
        return sprite;
    }
    // The pick at the client point (x, y), given in screen pixels, into an
    // output of the type first holding kKept.
    ZM_ID Picked(ZMGUID iResult, int iX, int iY) {
        // Run builds a new operation object for each call, so no pick can see the result of an
        // earlier one.
        return Run<ZM_ID>(ZM_OP_PICKOBJECT, iResult, GUID_INT, Source(GUID_INT, kLeft + iX), GUID_INT,
                          Source(GUID_INT, kTop + iY), kKept);
    }
    ZM_ID PickedAt(ZMGUID iResult, Yx2DVector iPoint) {
        // Whole offsets keep the fraction: 17.9 becomes 117.9, still left of the label's edge at
        // screen x 118.
        Yx2DVector screen(iPoint.x + kLeft, iPoint.y + kTop);
        return Run<ZM_ID>(ZM_OP_PICKOBJECT, iResult, GUID_2DVECTOR, Source(GUID_2DVECTOR, screen), GUID_NONE,
                          nullptr, kKept);
    }
    // Gives 0 for null, the same value the operation outputs when it finds nothing.
    static ZM_ID Id(ZMObject *iObject) { return iObject ? iObject->GetID() : ZM_ID(0); }

    ZMLevel *m_Level = nullptr;
    ZM3dEntity *m_Box = nullptr;
    ZMCharacter *m_Hero = nullptr;
    ZMBodyPart *m_Pelvis = nullptr;
    ZM2dEntity *m_Label = nullptr;
    ZM2dEntity *m_Backdrop = nullptr;
};

TEST_F(PickOperationsTest, TheOutputTypeChoosesWhatThePickGives) {
    // Asks the render context directly, in client pixels, so a wrong scene layout stops the test
    // here and is not taken for a fault of the operation.
    ASSERT_EQ(RenderContext()->Pick(16, 32), m_Box) << "the scene is seen as laid out";
    // Each row holds one point and the id expected for each output type. Sprites and 3D entities
    // do not hide each other from outputs of the other kind: under the label a 3D output still
    // gets the box, and behind the pelvis a 2D output still gets the backdrop. The body part
    // column repeats the 3D one, the box included. A render object output takes the label over the
    // box, but gets 0 where there is only the backdrop.
    const struct {
        const char *where;
        int x, y;
        ZM_ID entity2d, character, entity3d, bodyPart, renderObject;
    } cases[] = {
        {"the box alone", 16, 32, 0, 0, Id(m_Box), Id(m_Box), Id(m_Box)},
        {"the label over the box", 20, 36, Id(m_Label), 0, Id(m_Box), Id(m_Box), Id(m_Label)},
        {"the body part over the backdrop", 48, 32, Id(m_Backdrop), Id(m_Hero), Id(m_Pelvis), Id(m_Pelvis),
         Id(m_Pelvis)},
        {"the backdrop alone", 60, 8, Id(m_Backdrop), 0, 0, 0, 0},
        {"nothing", 4, 60, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        const std::pair<ZMGUID, ZM_ID> outputs[] = {{GUID_2DENTITY, c.entity2d},
                                                    {GUID_CHARACTER, c.character},
                                                    {GUID_3DENTITY, c.entity3d},
                                                    {GUID_BODYPART, c.bodyPart},
                                                    {GUID_RENDEROBJECT, c.renderObject}};
        for (const auto &[type, expected] : outputs)
            EXPECT_EQ(Picked(type, c.x, c.y), expected)
                << c.where << ", output " << Manager()->GuidToName(type);
    }
}

// The vector's coordinates are truncated: 17.9 is left of the label's edge at 18.
TEST_F(PickOperationsTest, AVectorPointIsTruncated) {
    // Rounding would turn 17.9 into 18 and hit the label; truncation gives (17, 36), where only
    // the box lies.
    EXPECT_EQ(PickedAt(GUID_RENDEROBJECT, Yx2DVector(17.9f, 36.9f)), Id(m_Box));
    EXPECT_EQ(PickedAt(GUID_RENDEROBJECT, Yx2DVector(18.0f, 36.0f)), Id(m_Label));
    EXPECT_EQ(PickedAt(GUID_CHARACTER, Yx2DVector(48.5f, 32.5f)), Id(m_Hero));
    EXPECT_EQ(PickedAt(GUID_3DENTITY, Yx2DVector(2.0f, 2.0f)), 0u);
}

// An output of no render class is never given what the pick found; a
// deleted entity is no longer picked.
TEST_F(PickOperationsTest, OnlyRenderObjectsArePicked) {
    ZMParameterOperation *operation = NewOperation(ZM_OP_PICKOBJECT, GUID_MATERIAL, GUID_INT, GUID_INT);
    EXPECT_EQ(operation->GetOperationFunction(), nullptr) << "no row gives a material";
    operation->GetInParameter1()->SetDirectSource(Source(GUID_INT, kLeft + 16));
    operation->GetInParameter2()->SetDirectSource(Source(GUID_INT, kTop + 32));
    operation->GetOutParameter()->SetValue(&kKept, sizeof(kKept));
    // The lookup found no function for a material, so the operation's function is called directly,
    // at a point where the box lies. The output held kKept, so the 0 read below shows that the box
    // was rejected and the output cleared.
    ZMParamOp::PickObjectAtIntegers(&Context(), operation->GetOutParameter(), operation->GetInParameter1(),
                                    operation->GetInParameter2());
    EXPECT_EQ(Result<ZM_ID>(operation), 0u);

    // m_Box dangles from here on, so the checks below compare with 0 and the label only.
    Context().DestroyObject(m_Box);
    EXPECT_EQ(Picked(GUID_3DENTITY, 16, 32), 0u);
    EXPECT_EQ(Picked(GUID_RENDEROBJECT, 20, 36), Id(m_Label));
}

// Runs with a context that has no render context; SetUp then returns early and the picks still
// have to overwrite kKept with 0.
class PickWithoutRenderContextTest : public PickOperationsTest {
protected:
    PickWithoutRenderContextTest() : PickOperationsTest(false) {}
};

TEST_F(PickWithoutRenderContextTest, GivesZero) {
    ASSERT_EQ(Context().GetPlayerRenderContext(), nullptr);
    EXPECT_EQ(Picked(GUID_3DENTITY, 16, 32), 0u);
    EXPECT_EQ(PickedAt(GUID_2DENTITY, Yx2DVector(16, 32)), 0u);
}

} // namespace
