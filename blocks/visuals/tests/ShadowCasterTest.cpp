// "ShadowCaster" over a floor that receives its shadow, frame by frame on
// the recording render context: the declaration, the helper objects and
// texture side, the silhouette render into the texture, the receiver's
// channel with its projected coordinates, and what takes the channel off.

#include "blocks/visuals/VisualsLibrary.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMLight.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Input positions in the order the declaration test lists them. SetInput and SetObject address an
// input by this index, so reordering the block's inputs means reordering these names too.
enum { kLight, kMinDistance, kMaxDistance, kSoftShadow };
// Local parameter positions, counted the same way: local 0 is the unnamed buffer that ReadRecord
// copies out, local 1 the resolution that SetSetting changes.
enum { kRecord, kResolution, kShadowMaterial };

// The block's record as local 0 holds it: five 32-bit addresses and an attribute index.
struct Record {
    ZMCamera *camera;
    ZMTexture *texture;
    ZMMaterial *projection;
    ZMMaterial *black;
    // Holds its place between black and receiverAttribute: without it the attribute index would be
    // read from offset 16 instead of 20.
    ZMMaterial *shadow;
    int receiverAttribute;
};
// Five 4-byte addresses and an int give 5 * 4 + 4 = 24. A build with 64-bit pointers stops here,
// as does a field added on this side alone, before ReadRecord can misread the buffer.
static_assert(sizeof(Record) == 24);

// Finds both the declaration and the prototype, and lets the last test make a block without a
// graph.
const ZMGUID kShadowCasterGuid(0x0718360b, 0x71e5002f);

TEST(ShadowCasterDeclaration, IsDeclaredAsItsTableSays) {
    ZMBlockTestContext kit(
        {.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}}});
    // The whole list is compared in order, so a block added, dropped or moved in the library's
    // registration fails here even when ShadowCaster is unchanged.
    EXPECT_EQ(ZMRegisteredBlockNames(Visuals::RegisterBehaviorDeclarations),
              (std::vector<std::string>{"Change Sprite Slot", "Display Progression Bar", "Edit 2D Entity",
                                        "Set Color Key 2D", "Set Rectangles", "Set 2D Parent",
                                        "Set 2D Position", "Set 2D Material", "Blink", "Make Transparent",
                                        "Set Z Buffer", "Set Render Order", "Use Z information",
                                        "ShadowCaster", "Show Object Information", "Set 3DSprite Mode",
                                        "Sprite Movie Player", "Sprite Multi Angle"}));
    ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(kShadowCasterGuid);
    ASSERT_NE(declaration, nullptr);
    EXPECT_STREQ(declaration->GetName(), "ShadowCaster");
    EXPECT_STREQ(declaration->GetDescription(), "Projects a shadow of the target object.");
    EXPECT_STREQ(declaration->GetCategory(), "Visuals/Shadows");
    EXPECT_EQ(declaration->GetType(), 4);
    EXPECT_EQ(declaration->GetVersion(), 0x10000u);
    EXPECT_EQ(declaration->GetCompatibleClassId(), 33);
    EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x5A4F524D, 0x414E454C));
    EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel");
    ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(kShadowCasterGuid);
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->GetFlags(), 1u);
    EXPECT_EQ(prototype->GetBehaviorFlags(), 0x40000u);
    EXPECT_NE(prototype->GetCallbackFunction(), nullptr);
    EXPECT_EQ(prototype->GetCallbackMask(), 0xFFFFFFFFu);
    // The defaults 5 and 50 come back in Fade as the start and the width of its range, so a change
    // to either has to be made there as well.
    ZMExpectPrototypeLists(prototype, {"On", "Off"}, {"Exit On", "Exit Off"},
                           {{"Light", GUID_LIGHT},
                            {"Min Light Distance", GUID_FLOAT, "5.0f"},
                            {"Max Light Distance", GUID_FLOAT, "50.0f"},
                            {"Soft Shadow", GUID_BOOL, "FALSE"}},
                           {},
                           {{nullptr, GUID_VOIDBUF},
                            {"Shadow Resolution Size", GUID_INT, "128", true},
                            {"Shadow Material", GUID_MATERIAL, nullptr, true}},
                           "ShadowCaster");
}

// The constructor wires the block to a caster, a light and a receiving floor and activates On. A
// test then changes inputs or positions, runs single frames through Frame, and judges the outcome
// from two sides: the rasterizer's call log, and the objects whose addresses stand in the block's
// record. Googletest builds a new fixture for each test, so no channel or helper carries over.
class ShadowCaster : public ::testing::Test {
protected:
    ShadowCaster() {
        // Centred on the origin, so the middle of the caster's box falls on its position (0, 2,
        // 0), the point light distances are measured from.
        const YxBbox unit(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f));
        m_Owner = m_Kit.MakeEntity("Caster", YxVector(0, 2, 0), nullptr, m_Kit.MakeBoxMesh("Caster", unit));
        // Seen from the caster the light is at (0.3, 10, 0.2), a distance of about 10.007. That
        // lies between the default limits 5 and 50, so the silhouette gets a partial fade.
        m_Light = m_Kit.MakeLight("Light", YxVector(0.3f, 12, 0.2f));
        m_Floor = MakeFloor();
        m_Block = m_Graph.AddBlock("ShadowCaster");
        m_Graph.Mirror(m_Block);
        m_Graph.SetObject(m_Block, kLight, m_Light);
        m_Graph.AttachTo(m_Owner);
        m_Loop.Watch(m_Graph);
        // Index 0 is On. No frame runs here, so a test can still change the inputs first, and some
        // read the record without running one.
        m_Graph.Activate(0);
    }

    // A 3D object showing a 4 x 4 square face up at y = 0, a receiver.
    ZM3dEntity *MakeFloor() {
        auto *floor = static_cast<ZM3dEntity *>(m_Kit.Context().CreateObject(ZMCID_3DOBJECT, "Floor"));
        floor->SetCurrentMesh(m_Kit.MakeQuadMesh("Floor", 2));
        // The quad mesh is made upright; a quarter turn about x lays it flat with its face towards
        // the light.
        floor->Rotate(1, 0, 0, -std::numbers::pi_v<float> / 2);
        // An ASSERT would not compile here: googletest's fatal checks return without a value, and
        // this function returns a pointer.
        EXPECT_EQ(m_Kit.Level()->AddObject(floor), ZMERR_OK);
        m_Kit.LevelScene()->Activate(floor, FALSE);
        floor->SetAttribute(
            m_Kit.Context().GetAttributeManager()->GetAttributeTypeByName("Shadow Caster Receiver"));
        return floor;
    }
    // Copies the buffer anew on each call, so addresses the block has changed since the last read
    // are seen.
    Record ReadRecord() { return m_Graph.Local<Record>(m_Block, kRecord); }
    ZMMesh *FloorMesh() { return m_Floor->GetCurrentMesh(); }
    // Looks the channel up by the block's projection material. A negative result means the mesh
    // has no such channel, which differs from a channel that exists but is inactive.
    int Channel() { return FloorMesh()->GetChannelByMaterial(ReadRecord().projection); }
    // Empties the log first, so a test sees the calls of this frame alone. Pointers into the log
    // must not be used after the next call.
    const ZMFrameRecord &Frame() {
        m_Kit.RasterizerLog()->Clear();
        return m_Loop.Frame();
    }
    // Expected gray level: the distance from the light to the centre of the caster's box, mapped
    // so that 5 gives 0 and 50 gives 1. The starting distance of about 10.007 gives 5.007 / 45,
    // about 0.111. Nothing is clamped and the limits are literals, so it suits only tests that
    // keep the default limits and a distance between them.
    float Fade() {
        const YxBbox &box = m_Owner->GetHierarchicalBox();
        YxVector light;
        m_Light->GetPosition(&light);
        const YxVector d = light - (box.Min + box.Max) * 0.5f;
        return (std::sqrt(DotProduct(d, d)) - 5) / 45;
    }

    // Declared before the graph and the loop because both are built from its context; destruction
    // runs in reverse, so the context outlives them.
    ZMBlockTestContext m_Kit{
        {.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}},
         .render = ZMBlockTestRender::Recording}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZM3dEntity *m_Owner = nullptr;
    ZMLight *m_Light = nullptr;
    ZM3dEntity *m_Floor = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(ShadowCaster, ItsHelpersAreNeitherListedNorSavedAndTheTextureSideIsAPowerOfTwo) {
    const Record record = ReadRecord();
    ZMObject *helpers[] = {record.camera, record.texture, record.projection, record.black};
    const char *names[] = {"ShadowCaster Camera", "ShadowCaster Texture", "SC Material",
                           "ShadowCasterBlackMaterial"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(helpers[i], nullptr) << names[i];
        EXPECT_STREQ(helpers[i]->GetName(), names[i]);
        // Comparing with the whole constant requires all of its bits; a test for nonzero would
        // accept a single one.
        EXPECT_EQ(helpers[i]->GetObjectFlags() & ZM_OBJECT_NOTTOBELISTEDANDSAVED,
                  ZMDWORD(ZM_OBJECT_NOTTOBELISTEDANDSAVED));
    }
    EXPECT_EQ(record.receiverAttribute,
              m_Kit.Context().GetAttributeManager()->GetAttributeTypeByName("Shadow Caster Receiver"));
    // Read before the first SetSetting, while the resolution still has its declared default.
    EXPECT_EQ(record.texture->GetBitmapData().GetWidth(), 128);
    struct Case {
        int setting;
        int side;
    };
    // A side from a file is bounded: no texture of 2^30 x 2^30 texels.
    for (const Case c : {Case{100, 128}, Case{128, 128}, Case{129, 256}, Case{1 << 30, 2048}, Case{-5, 1}}) {
        // No frame runs between the setting and the reads, so the block has to answer the change
        // at once. 129 goes up to the next power, 256, while 128 stays as it is.
        m_Graph.SetSetting(m_Block, kResolution, c.setting);
        EXPECT_EQ(ReadRecord().texture->GetBitmapData().GetWidth(), c.side) << c.setting;
        EXPECT_EQ(ReadRecord().texture->GetBitmapData().GetHeight(), c.side) << c.setting;
    }
}

TEST_F(ShadowCaster, AFrameDrawsTheSilhouetteIntoTheTextureAndProjectsItOnTheFloor) {
    const ZMFrameRecord &frame = Frame();
    EXPECT_EQ(frame.fired, std::vector<std::string>{"Exit On"});
    // This result keeps the block running without a new On, which the tests that run a second
    // frame depend on.
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_ACTIVATENEXTFRAME);

    // Into the texture, cleared, then back to the back buffer.
    const ZMRasterizerCallLog &log = *m_Kit.RasterizerLog();
    std::vector<DWORD> targets;
    const ZMRasterizerCall *fade = nullptr;
    bool inTexture = false;
    bool cleared = false;
    // Follows the current target through the log: a Clear or a fan counts only while a nonzero
    // texture is set, so the scene's own drawing is not taken for the silhouette's.
    for (const ZMRasterizerCall &call : log.GetCalls()) {
        if (call.name == "SetTargetTexture") {
            targets.push_back(call.args[0]);
            inTexture = call.args[0] != 0;
        }
        cleared = cleared || (inTexture && call.name == "Clear" && (call.args[0] & 0x30) == 0x30);
        // The fade quad is known by its primitive type, and the first fan is kept even if others
        // follow.
        if (inTexture && call.name == "DrawPrimitive" && call.args[0] == YXPRIMITIVE_TRIANGLEFAN && !fade)
            fade = &call;
    }
    // Exactly one switch to the texture and one back; without the second, later drawing would land
    // in the texture.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_NE(targets[0], 0u);
    EXPECT_EQ(targets[1], 0u);
    EXPECT_TRUE(cleared);
    ASSERT_NE(fade, nullptr);
    YxPrimitiveData data = fade->vertices.Data();
    ASSERT_EQ(data.VertexCount, 4);
    const float f = Fade();
    // The fade value fills all four components, alpha included.
    const DWORD gray = YxColor(f, f, f, f).GetRGBA();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(*reinterpret_cast<const DWORD *>(static_cast<const BYTE *>(data.Colors.Ptr) +
                                                   i * data.Colors.Stride),
                  gray);

    // The floor multiplies its colours by the texture on a channel of its own.
    ASSERT_GE(Channel(), 0);
    EXPECT_TRUE(FloorMesh()->IsChannelActive(Channel()));
    EXPECT_EQ(ReadRecord().projection->GetEffect(), YXEFFECT_NONE) << "the recording driver cannot project";
}

// The first fan drawn while the texture is the target: the fade quad's colours.
std::vector<DWORD> FadeColours(const ZMRasterizerCallLog &iLog) {
    bool inTexture = false;
    for (const ZMRasterizerCall &call : iLog.GetCalls()) {
        if (call.name == "SetTargetTexture")
            inTexture = call.args[0] != 0;
        if (!inTexture || call.name != "DrawPrimitive" || call.args[0] != YXPRIMITIVE_TRIANGLEFAN)
            continue;
        YxPrimitiveData data = call.vertices.Data();
        std::vector<DWORD> colours;
        for (int i = 0; i < data.VertexCount; ++i)
            colours.push_back(*reinterpret_cast<const DWORD *>(static_cast<const BYTE *>(data.Colors.Ptr) +
                                                               i * data.Colors.Stride));
        return colours;
    }
    // No fan was drawn into the texture; the empty list then fails the comparison with four
    // colours.
    return {};
}

TEST_F(ShadowCaster, ALightCloserThanTheMinimumKeepsTheSilhouetteFullyDark) {
    // The light's distance of about 10.007 is now under the minimum, where the plain formula gives
    // (10.007 - 20) / 30, a negative gray. The block has to stop at 0.
    m_Graph.SetInput(m_Block, kMinDistance, 20.0f);
    Frame();
    const DWORD dark = YxColor(0, 0, 0, 0).GetRGBA();
    EXPECT_EQ(FadeColours(*m_Kit.RasterizerLog()), (std::vector<DWORD>{dark, dark, dark, dark}));
}

TEST_F(ShadowCaster, APointLightsCoordinatesFollowTheLightCamerasView) {
    Frame();
    ASSERT_GE(Channel(), 0);
    ZMCamera *camera = ReadRecord().camera;
    ZMDWORD uvStride = 0;
    const auto *uvs = static_cast<const BYTE *>(FloorMesh()->GetTextureCoordinatesPtr(&uvStride, Channel()));
    ZMDWORD stride = 0;
    const auto *positions = static_cast<const BYTE *>(FloorMesh()->GetPositionsPtr(&stride));
    ASSERT_TRUE(uvs && positions);
    // Scale for a view angle of 0.2: 0.5 / tan(0.1) is about 4.983. A point on the edge of the
    // view has x / z = tan(0.1) and lands at 0.5 + 0.5 = 1.
    const float scale = 0.5f / std::tan(0.1f);
    for (int i = 0; i < FloorMesh()->GetVertexCount(); ++i) {
        YxVector p;
        // The positions are in the floor's own space, so the floor is passed as reference;
        // otherwise its quarter turn would be left out.
        camera->InverseTransform(&p, reinterpret_cast<const YxVector *>(positions + i * stride), m_Floor);
        const float *uv = reinterpret_cast<const float *>(uvs + i * uvStride);
        EXPECT_NEAR(uv[0], 0.5f + p.x * scale / p.z, 1e-4f) << i;
        // The sign is turned because v grows downwards in the texture while y grows upwards in the
        // camera's view.
        EXPECT_NEAR(uv[1], 0.5f - p.y * scale / p.z, 1e-4f) << i;
    }
}

TEST_F(ShadowCaster, ALightAtTheMaximumDistanceDeactivatesTheReceiversChannel) {
    Frame();
    ASSERT_GE(Channel(), 0);
    ASSERT_TRUE(FloorMesh()->IsChannelActive(Channel()));
    // Straight above the caster's centre at y = 2, so the distance is exactly 50: the limit itself
    // already counts as out of range.
    const YxVector far(0, 2 + 50, 0);
    m_Light->SetPosition(&far);
    Frame();
    // The channel has to remain, only switched off; this also keeps a negative index out of the
    // next call.
    ASSERT_GE(Channel(), 0);
    EXPECT_FALSE(FloorMesh()->IsChannelActive(Channel()));
}

TEST_F(ShadowCaster, OffAndTheSaveMessageTakeTheChannelAway) {
    Frame();
    ASSERT_GE(Channel(), 0);
    // The message takes effect at once: no frame runs before the channel is looked up again.
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_PRESAVE);
    EXPECT_LT(Channel(), 0);
    Frame();
    ASSERT_GE(Channel(), 0) << "the next active frame adds it again";
    // Index 1 is Off. The block ends in that frame, unlike after On, and takes its channel along.
    m_Graph.Activate(1);
    const ZMFrameRecord &frame = Frame();
    EXPECT_EQ(frame.fired, std::vector<std::string>{"Exit Off"});
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
    EXPECT_LT(Channel(), 0);
}

TEST_F(ShadowCaster, DeletionDestroysEveryHelper) {
    const Record record = ReadRecord();
    // Ids are taken before the message, since the record's pointers may not be followed once the
    // objects are gone.
    const ZM_ID ids[] = {record.camera->GetID(), record.texture->GetID(), record.projection->GetID(),
                         record.black->GetID()};
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_DELETE);
    for (ZM_ID id : ids)
        EXPECT_EQ(m_Kit.Context().GetObject(id), nullptr) << id;
}

TEST_F(ShadowCaster, WithoutAnOwnerTheBlockReportsItsTarget) {
    // Made without a graph or AttachTo, so the block has no owner to cast a shadow from.
    ZMBehavior *block = ZMNewBlock(m_Kit.Context(), kShadowCasterGuid, "ShadowCaster");
    EXPECT_EQ(ZMRunBlock(block, 0), ZMBR_TARGETERROR);
}

} // namespace
