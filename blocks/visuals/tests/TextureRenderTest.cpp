// "Texture Render" on the recording render context: one render into a
// texture over the block's background, a cube map face by face and all at
// once, the missing owner, and a behavior of the first version with the
// texture it makes itself.

#include "blocks/visuals/VisualsLibrary.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMCamera.h"

#include <gtest/gtest.h>

namespace {

// Input positions as the block declares them; inserting a name here shifts the ones after it and
// sends values to the wrong input.
enum { kCamera, kBackgroundColor, kBackgroundTexture };
// Setting positions, used by SetSetting as well as by the block's GetLocalParameter and
// SetLocalParameterValue. They count from zero, so kFaceByFace is 4.
enum { kFirstLocal, kWidth, kHeight, kRenderOptions, kFaceByFace, kUpdateSystemMemory };
// Lets the test without an owner create the block directly, without a graph around it.
const ZMGUID kTextureRenderGuid(0x67fc7084, 0x141154f7);

// Rows right, up and direction of each face.
const float kFaces[6][3][3] = {
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
};

// A render into a target: its face and the view matrix of the first draw setup after it.
struct TargetRender {
    // Taken from the fourth argument of the recorded SetTargetTexture call; 0 for a plain texture.
    DWORD face;
    YxMatrix view;
};

// The tests share one camera, one texture and one block. AddBlock must run before Activation, and
// Renders reads the log of the latest activation only.
class TextureRender : public ::testing::Test {
protected:
    // The place, field of view and 4 to 3 ratio are the reference values the face by face test
    // compares with after its renders.
    TextureRender() {
        m_Camera = m_Kit.MakeCamera("Eye", YxVector(1, 2, 3));
        m_Camera->SetFov(0.8f);
        m_Camera->SetAspectRatio(4, 3);
        m_Texture = static_cast<ZMTexture *>(m_Kit.Context().CreateObject(ZMCID_TEXTURE, "Target"));
        m_Texture->Create(64, 64, 32);
    }
    // The graph hangs on an object of its own, "Owner", while iTarget is the object the block
    // itself works on. It may be null, as in the first version test, where the block has to make
    // its texture.
    ZMBehavior *AddBlock(ZMObject *iTarget) {
        m_Block = m_Graph.AddBlock("Texture Render", iTarget);
        m_Graph.Mirror(m_Block);
        m_Graph.AttachTo(m_Kit.MakeObject("Owner"));
        m_Graph.SetObject(m_Block, kCamera, m_Camera);
        m_Loop.Watch(m_Graph);
        return m_Block;
    }
    // Slot 0 is created again at 16 x 16, which replaces the fixture's 64 x 64 image, so that the
    // six faces have one size before the bitmap is marked as a cube map.
    void MakeCubeMap() {
        for (int slot = 0; slot < 6; ++slot)
            m_Texture->Create(16, 16, 32, slot);
        m_Texture->GetBitmapData().SetCubeMap(TRUE);
    }
    // Clearing the log first means that Renders and the loops over GetCalls see the calls of this
    // one frame and none from the setup or an earlier activation.
    const ZMFrameRecord &Activation() {
        m_Kit.RasterizerLog()->Clear();
        m_Graph.Activate(0);
        return m_Loop.Frame();
    }
    // Walks the calls in order. A SetTargetTexture with a texture opens an entry, and the first
    // view matrix after it completes the entry; later view matrices are passed over until the next
    // target. A call with 0 as its first argument, the return to the back buffer, opens none. A
    // target without a view matrix keeps the default one.
    std::vector<TargetRender> Renders() const {
        std::vector<TargetRender> renders;
        bool waiting = false;
        for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls()) {
            if (call.name == "SetTargetTexture" && call.args[0] != 0) {
                renders.push_back({call.args[3], YxMatrix()});
                waiting = true;
            }
            if (waiting && call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_VIEW) {
                renders.back().view = call.matrix;
                waiting = false;
            }
        }
        return renders;
    }

    // The kit has to be declared before the graph and the loop: members are built in declaration
    // order, and both take the kit's context. It is also destroyed after them.
    ZMBlockTestContext m_Kit{
        {.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}},
         .render = ZMBlockTestRender::Recording}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZMCamera *m_Camera = nullptr;
    ZMTexture *m_Texture = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(TextureRender, OneActivationRendersIntoTheTextureOverTheBackgroundAndPutsEverythingBack) {
    AddBlock(m_Texture);
    ZMMaterial *background = m_Kit.RenderContext()->GetBackgroundMaterial();
    ASSERT_NE(background, nullptr);
    // A colour unlike the block's red, so that the check after the render can tell a restored
    // background from one left at the block's colour.
    background->SetDiffuse(YxColor(0.1f, 0.2f, 0.3f, 1));
    m_Graph.SetInput(m_Block, kBackgroundColor, YxColor(1, 0, 0, 1));
    EXPECT_EQ(Activation().fired, std::vector<std::string>{"Out"});
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
    const std::vector<TargetRender> renders = Renders();
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_EQ(renders[0].face, 0u);
    // Cleared to the block's colour while the texture is the target.
    bool inTexture = false;
    // Stays 0 when no Clear happens while a texture is the target, which then fails the comparison
    // below.
    DWORD clearColor = 0;
    for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls()) {
        if (call.name == "SetTargetTexture")
            inTexture = call.args[0] != 0;
        if (inTexture && call.name == "Clear")
            clearColor = call.args[1];
    }
    // Opaque red packed with alpha in the top byte: 1, 0, 0, 1 gives FF FF 00 00.
    EXPECT_EQ(clearColor, 0xFFFF0000u);
    EXPECT_EQ(background->GetDiffuse().GetRGBA(), YxColor(0.1f, 0.2f, 0.3f, 1).GetRGBA());
    EXPECT_EQ(m_Kit.RenderContext()->GetAttachedCamera(), nullptr) << "nothing was attached before";
    EXPECT_EQ(m_Kit.RasterizerLog()->Last("SetTargetTexture")->args[0], 0u) << "the back buffer again";
}

TEST_F(TextureRender, ACubeMapFaceByFaceTakesSixActivationsFromTheCurrentSlot) {
    MakeCubeMap();
    // Starting in the middle shows both that the block begins at the current slot and that it
    // wraps: 4, 5, then 0 to 3.
    m_Texture->GetBitmapData().SetCurrentSlot(4);
    AddBlock(m_Texture);
    m_Graph.SetSetting(m_Block, kFaceByFace, TRUE);
    const DWORD expected[] = {4, 5, 0, 1, 2, 3};
    for (const DWORD face : expected) {
        SCOPED_TRACE(face);
        EXPECT_EQ(Activation().fired, std::vector<std::string>{"Out"});
        // For face 0 the right row is (0, 0, -1), so the view holds -1 at row 2, column 0: row and
        // column change places between kFaces and the view matrix.
        const std::vector<TargetRender> renders = Renders();
        ASSERT_EQ(renders.size(), 1u);
        EXPECT_EQ(renders[0].face, face);
        // The view is the inverse of the face's matrix: its columns are the face's rows.
        for (int axis = 0; axis < 3; ++axis)
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(renders[0].view[i][axis], kFaces[face][axis][i], 1e-6f) << axis << i;
        // The block leaves the next face as the current slot, which is how the next activation
        // knows where to go on. After face 5 it is 0, and after the sixth activation it is 4
        // again.
        EXPECT_EQ(m_Texture->GetBitmapData().GetCurrentSlot(), int((face + 1) % 6));
    }
    // After six renders the camera must have the lens and place the fixture gave it, whatever the
    // block set for the faces.
    EXPECT_FLOAT_EQ(m_Camera->GetFov(), 0.8f);
    int width = 0;
    int height = 0;
    m_Camera->GetAspectRatio(width, height);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    YxVector position;
    m_Camera->GetPosition(&position);
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.z, 3.0f);
}

// kFaceByFace is left at its default here, so one activation and one frame must produce six
// targets, faces 0 to 5.
TEST_F(TextureRender, ACubeMapAtOnceRendersTheSixFacesInOrder) {
    MakeCubeMap();
    AddBlock(m_Texture);
    Activation();
    const std::vector<TargetRender> renders = Renders();
    ASSERT_EQ(renders.size(), 6u);
    for (DWORD face = 0; face < 6; ++face)
        EXPECT_EQ(renders[face].face, face);
}

TEST_F(TextureRender, WithoutAnOwnerTextureTheConsoleIsToldAndTheTargetErrorReturned) {
    ZMBehavior *block = ZMNewBlock(m_Kit.Context(), kTextureRenderGuid, "Texture Render");
    // The list of console texts is compared as a whole, so anything written while the block was
    // created has to go first.
    m_Kit.Context().ClearConsole();
    EXPECT_EQ(ZMRunBlock(block, 0), 0xA004);
    EXPECT_EQ(m_Kit.Context().GetConsoleTexts(), std::vector<std::string>{"No texture Provided."});
}

TEST_F(TextureRender, AFirstVersionBehaviorRendersIntoItsOwnTextureOfItsSettings) {
    ZMBehavior *block = AddBlock(nullptr);
    // The version, the added output and the integer settings give the block the shape of an old
    // behavior. All of it must stand before the load message below, which makes the texture.
    block->SetVersion(0x10000);
    ASSERT_NE(block->CreateOutputParameter("Texture", GUID_TEXTURE), nullptr);
    for (const int position : {int(kWidth), int(kHeight)})
        block->GetLocalParameter(position)->SetGUID(GUID_INT);
    // Unequal sides, so that a swap of width and height would show in both the bitmap and the
    // recorded target.
    const int width = 32;
    const int height = 16;
    block->SetLocalParameterValue(kWidth, &width, sizeof(width));
    block->SetLocalParameterValue(kHeight, &height, sizeof(height));
    // The texture is expected in output 0 straight after this message, before any activation.
    m_Graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD);
    auto *texture = dynamic_cast<ZMTexture *>(block->GetOutputParameterObject(0));
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "RenderTexture");
    EXPECT_EQ(texture->GetBitmapData().GetWidth(), 32);
    EXPECT_EQ(texture->GetBitmapData().GetHeight(), 16);
    EXPECT_NE(texture->GetObjectFlags() & ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0u);

    EXPECT_EQ(Activation().fired, std::vector<std::string>{"Out"});
    // Keeps the first call that sets a texture; its second and third arguments are the target's
    // width and height.
    const ZMRasterizerCall *target = nullptr;
    for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls())
        if (call.name == "SetTargetTexture" && call.args[0] != 0 && !target)
            target = &call;
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->args[1], 32u);
    EXPECT_EQ(target->args[2], 16u);

    // Sizes that are not powers of two, or beyond the bound, keep the texture it has.
    for (const int side : {48, 1 << 30, 0}) {
        // Only the width changes and the height stays 16, so the width alone has to cause the
        // refusal. 48 is no power of two, 1 << 30 is one but too large, and 0 is neither.
        block->SetLocalParameterValue(kWidth, &side, sizeof(side));
        m_Graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
        EXPECT_EQ(block->GetOutputParameterObject(0), texture) << side;
    }
    // The id is read while the texture still exists; after the delete message the pointer may no
    // longer be followed, but the id can still be looked up.
    const ZM_ID id = texture->GetID();
    m_Graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_DELETE);
    EXPECT_EQ(m_Kit.Context().GetObject(id), nullptr);
}

TEST_F(TextureRender, ACurrentBehaviorIgnoresTheFirstVersionsMessages) {
    ZMBehavior *block = AddBlock(m_Texture);
    m_Graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD);
    // An output would mean that the load message had treated this block as one of the first
    // version.
    EXPECT_EQ(block->GetOutputParameterCount(), 0);
    Activation();
    EXPECT_EQ(Renders().size(), 1u);
}

} // namespace
