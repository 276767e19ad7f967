// "Simple Shadow" over floors of the floor manager, frame by frame: which
// floors get the channel, its texture coordinates and faces, and every way
// the channel goes away again.

#include "blocks/collision/CollisionLibrary.h"
#include "blocks/collision/FloorManager.h"
#include "blocks/visuals/VisualsLibrary.h"
#include "blocks/visuals/tests/PlanarTestScene.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A unit cube as a 3D object of the level, active in its scene.
ZM3dEntity *MakeBall(ZMBlockTestContext &ioKit, const YxVector &iAt) {
    // A half extent of 0.5 leaves the cube's faces half a unit from iAt. The tests derive their
    // height limits from that, so a new size here would shift the expected results of the floor
    // cases.
    auto *ball = static_cast<ZM3dEntity *>(ioKit.Context().CreateObject(ZMCID_3DOBJECT, "Ball"));
    const YxBbox unit(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f));
    ball->SetCurrentMesh(ioKit.MakeBoxMesh("Ball", unit));
    ball->SetPosition(&iAt);
    EXPECT_EQ(ioKit.Level()->AddObject(ball), ZMERR_OK);
    // The scene activation comes after the level has taken the object in, so the ball is part of
    // the level by the time its script runs on frames.
    ioKit.LevelScene()->Activate(ball, FALSE);
    return ball;
}

// Positions of the block's input parameters, passed as indices to SetObject and SetInput. Their
// order has to follow the block's own declaration: swapping two would write a value into the wrong
// input.
enum { kTexture, kSizeScale, kMaximumHeight };

// The layout of the block's local parameter 0, read and written here as raw bytes. The fields must
// keep the order and sizes the block uses. Entries of floors count only below floorCount; those
// above it may be left over.
struct Record {
    ZM_ID material;
    ZM_ID texture;
    float sizeScale;
    ZM_ID floors[50];
    int floorCount;
};
// Two ids, a float, fifty ids and an int, at four bytes each, give 4 + 4 + 4 + 200 + 4 = 216. A
// changed or padded field stops the build here instead of shifting the values the tests read.
static_assert(sizeof(Record) == 216);

// The block is attached and its first input activated before a test body starts, but no frame has
// run yet. A test can therefore look at what creation alone left behind, or add floors that the
// first Frame() will find.
class SimpleShadow : public ::testing::Test {
protected:
    SimpleShadow() {
        // The manager comes from the Collision module listed in m_Kit. The kit is a member with an
        // initializer, so it is complete when this body runs.
        m_Floors = dynamic_cast<FloorManager *>(m_Kit.Context().GetManagerByGuid(ZM_FLOORMANAGER_GUID));
        // The owner stands off centre, with different offsets in x and z, so that swapped axes or
        // a lost sign show up in the texture coordinates.
        m_Owner = MakeBall(m_Kit, YxVector(0.3f, 1, -0.2f));
        m_Block = m_Graph.AddBlock("Simple Shadow");
        m_Graph.Mirror(m_Block);
        m_Graph.AttachTo(m_Owner);
        m_Loop.Watch(m_Graph);
        m_Graph.Activate(0);
    }
    // Makes a square plate reaching iHalf to either side of iAt and registers it with the floor
    // manager. The registration is what makes it a floor for the block; RemoveFloorObject undoes
    // it while the entity itself lives on.
    ZM3dEntity *MakeFloor(const char *iName, const YxVector &iAt, float iHalf = 2) {
        ZM3dEntity *floor = ZMMakePlate(m_Kit, iName, iHalf, iAt);
        m_Floors->AddFloorObject(floor, ZMFLOOR_FACES, FALSE, 0, FALSE, FALSE);
        return floor;
    }
    // Returns a copy. Changes to it reach the block only through SetLocalParameterValue, and a
    // copy taken before a frame does not show what that frame stored.
    Record ReadRecord() { return m_Graph.Local<Record>(m_Block, 0); }
    // Looks the material up by the stored id on each call, because creation and loading can
    // replace it. The result is null once the object is gone or if the id names something that is
    // not a material.
    ZMMaterial *Material() {
        return dynamic_cast<ZMMaterial *>(m_Kit.Context().GetObject(ReadRecord().material));
    }
    // The index of the shadow's channel on the floor's mesh, negative if there is none. Tests
    // compare with 0, since 0 is itself a valid index.
    int Channel(ZM3dEntity *iFloor) { return iFloor->GetCurrentMesh()->GetChannelByMaterial(Material()); }

    // Declared first because the graph and the loop take its context and clock. Members are
    // destroyed in reverse order, so the context outlives both of them.
    ZMBlockTestContext m_Kit{
        {.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations},
                     {"Collision", 3, Collision::ZMGetPluginInfo, Collision::RegisterBehaviorDeclarations}}}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock()};
    FloorManager *m_Floors = nullptr;
    ZM3dEntity *m_Owner = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(SimpleShadow, TheMaterialIsMadeOnCreationAndAFreshRecordStored) {
    // No frame has run, so these values come from creation and attachment alone, before any floor
    // was looked for.
    const Record record = ReadRecord();
    ZMMaterial *material = Material();
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "SimpleShadow Material");
    EXPECT_NE(material->GetObjectFlags() & ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0u);
    // Clamping repeats the edge texels outside 0 to 1, so the picture is not tiled over a floor
    // larger than the shadow.
    EXPECT_EQ(material->GetTextureAddressMode(), YXTEXTURE_ADDRESSCLAMP);
    EXPECT_EQ(material->GetTextureBlendMode(), YXTEXTUREBLEND_COPY);
    // The texture id starts at -1, not 0, and takes the id of the input texture once a frame has
    // run with one.
    EXPECT_EQ(record.texture, ZM_ID(-1));
    EXPECT_EQ(record.sizeScale, 2.0f);
    EXPECT_EQ(record.floorCount, 0);

    // A second creation destroys the material it held first.
    const ZM_ID first = record.material;
    // The old id is saved above because this call overwrites it in the record. Without the
    // destruction, each repeated creation would leave one more material in the context.
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_CREATE);
    EXPECT_EQ(m_Kit.Context().GetObject(first), nullptr);
    ASSERT_NE(Material(), nullptr);
    const ZM_ID second = ReadRecord().material;
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_DELETE);
    EXPECT_EQ(m_Kit.Context().GetObject(second), nullptr) << "deletion frees it";
}

TEST_F(SimpleShadow, ALoadedRecordNamingAnotherObjectDestroysNothingOfIt) {
    // The saved record's id now names another material of the composition.
    auto *other = static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, "Wall"));
    Record stale = ReadRecord();
    // The id of the material the block really made. Once the record is overwritten below, this is
    // the last trace of it.
    const ZM_ID held = stale.material;
    stale.material = other->GetID();
    m_Block->SetLocalParameterValue(0, &stale, sizeof(stale));
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_LOAD);
    // The stored id alone must not decide what loading destroys: here it names a wall's material,
    // which has to survive as the same object under the same id.
    EXPECT_EQ(m_Kit.Context().GetObject(other->GetID()), other);
    EXPECT_NE(Material(), nullptr);
    EXPECT_NE(ReadRecord().material, other->GetID());
    // The altered record no longer led the block to its first material, so the test frees that one
    // itself.
    m_Kit.Context().DestroyObject(m_Kit.Context().GetObject(held));
}

TEST_F(SimpleShadow, AFloorCountBeyondTheFiftyIdsOfALoadedRecordIsBounded) {
    ZM3dEntity *floor = MakeFloor("Floor", YxVector(0, 0, 0));
    // One count lies far above the array and one below zero. Used as a loop bound, 1 << 20 would
    // read about four megabytes past 50 ids. The second pass starts with the channel of the first
    // still on the floor.
    for (const int count : {1 << 20, -7}) {
        Record damaged = ReadRecord();
        damaged.floorCount = count;
        m_Block->SetLocalParameterValue(0, &damaged, sizeof(damaged));
        m_Loop.Frame();
        // The count is 1 again because the frame stores the floors it found, whatever number the
        // record held before.
        EXPECT_EQ(ReadRecord().floorCount, 1) << count;
        EXPECT_GE(Channel(floor), 0) << count;
    }
}

TEST_F(SimpleShadow, AFloorBeneathGetsTheChannelWithTheSquaresCoordinates) {
    ZM3dEntity *floor = MakeFloor("Floor", YxVector(0, 0, 0));
    ZMTexture *blob = static_cast<ZMTexture *>(m_Kit.Context().CreateObject(ZMCID_TEXTURE, "Blob"));
    m_Graph.SetObject(m_Block, kTexture, blob);
    m_Graph.SetInput(m_Block, kSizeScale, 1.5f);
    EXPECT_EQ(m_Loop.Frame().fired, std::vector<std::string>{"Exit On"});
    // The block asks to run again on the next frame, which is why later tests call Frame()
    // repeatedly after the single activation in the constructor.
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_ACTIVATENEXTFRAME);
    const Record record = ReadRecord();
    ASSERT_EQ(record.floorCount, 1);
    EXPECT_EQ(record.floors[0], floor->GetID());
    EXPECT_EQ(record.texture, blob->GetID());
    EXPECT_EQ(Material()->GetTexture(0), blob);
    ZMMesh *mesh = floor->GetCurrentMesh();
    const int channel = Channel(floor);
    ASSERT_GE(channel, 0);
    // Zero times the source plus the source colour times the destination multiplies the floor by
    // the texture: white texels leave it unchanged and black ones turn it black.
    EXPECT_EQ(mesh->GetChannelSourceBlend(channel), YXBLEND_ZERO);
    EXPECT_EQ(mesh->GetChannelDestBlend(channel), YXBLEND_SRCCOLOR);
    // u = 0.5 + k sx (p.x - x), v = 0.5 + k sz (p.z - z), k = 1 / (1 x (-1) x 1.5).
    const double k = 1.0 / (-1.0 * 1.5);
    ZMDWORD stride = 0;
    ZMDWORD uvStride = 0;
    const auto *positions = static_cast<const BYTE *>(mesh->GetPositionsPtr(&stride));
    // The channel index selects the shadow's own coordinates, not those of the mesh's base
    // texture.
    const auto *uvs = static_cast<const BYTE *>(mesh->GetTextureCoordinatesPtr(&uvStride, channel));
    ASSERT_TRUE(positions && uvs);
    // With k = -2/3, a vertex at x = 2 gets u = 0.5 - 2/3 x (0.3 - 2) = 1.633, and a point right
    // under the owner gets 0.5. The plate stands at the origin, so its local x and z can be used
    // as world coordinates.
    for (int i = 0; i < mesh->GetVertexCount(); ++i) {
        YxVector p;
        // The strides are in bytes and the vertices may be interleaved with other data, so the
        // values are copied out at byte offsets instead of indexing an array of vectors.
        std::memcpy(&p, positions + i * stride, sizeof(p));
        float uv[2];
        std::memcpy(uv, uvs + i * uvStride, sizeof(uv));
        EXPECT_NEAR(uv[0], 0.5 + k * (0.3 - p.x), 1e-5) << i;
        EXPECT_NEAR(uv[1], 0.5 + k * (-0.2 - p.z), 1e-5) << i;
    }
}

TEST_F(SimpleShadow, FloorsAboveTheBottomOrTooFarBelowGetNoChannel) {
    // For the plate at -1, the span from the ball's top to the plate's bottom is 1.5 + 1.05 =
    // 2.55, which 2.6 admits and 2.5 does not. The gap between the facing sides is just 1.5 and
    // would fit both limits, so measuring that would fail a case.
    struct Case {
        const char *name;
        float y;
        float maximumHeight;
        bool shadowed;
    };
    // The ball spans y 0.5 to 1.5; a plate's top is at its y, its bottom 0.05 lower.
    const Case cases[] = {
        {"just under the bottom", 0.5f, 100, true},      {"above the bottom", 0.6f, 100, false},
        {"within the height", -1.0f, 2.6f, true},        {"beyond the height", -1.0f, 2.5f, false},
        {"far below, default height", -200, 100, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZM3dEntity *floor = MakeFloor(c.name, YxVector(0, c.y, 0));
        m_Graph.SetInput(m_Block, kMaximumHeight, c.maximumHeight);
        m_Loop.Frame();
        EXPECT_EQ(Channel(floor) >= 0, c.shadowed);
        // The plates share one place, so each must stop being a floor before the next case. The
        // extra frame lets the block take its channel away.
        m_Floors->RemoveFloorObject(floor);
        m_Loop.Frame();
        EXPECT_LT(Channel(floor), 0) << "no longer a floor";
    }
}

TEST_F(SimpleShadow, MovingOffAFloorRemovesItsChannelInTheSameFrame) {
    ZM3dEntity *left = MakeFloor("Left", YxVector(0, 0, 0));
    ZM3dEntity *right = MakeFloor("Right", YxVector(20, 0, 0));
    m_Loop.Frame();
    EXPECT_GE(Channel(left), 0);
    EXPECT_LT(Channel(right), 0);
    // The left plate covers x from -2 to 2 and the right one from 18 to 22, so the owner is above
    // one of them at a time. The final count of 1 shows that the list is replaced, not extended.
    m_Owner->SetPosition(20, 1, 0);
    m_Loop.Frame();
    EXPECT_LT(Channel(left), 0);
    EXPECT_GE(Channel(right), 0);
    EXPECT_EQ(ReadRecord().floorCount, 1);
}

TEST_F(SimpleShadow, TheChannelKeepsTheFacesWhoseCornersShareNoClipBit) {
    // The plate's top and bottom span the square; each side lies wholly beyond one of its edges.
    for (const float half : {2.0f, 50.0f}) {
        // At a size scale of 2, corners at x = -2 and x = 2 get u = -0.65 and 1.35. Top and bottom
        // faces have corners beyond opposite edges and stay; a side at x = 2 has 1.35 throughout
        // and goes. Four triangles of three corners make the 12 indices.
        ZM3dEntity *floor = MakeFloor("Plate", YxVector(0, 0, 0), half);
        m_Loop.Frame();
        const int channel = Channel(floor);
        ASSERT_GE(channel, 0) << half;
        const ZMMeshChannel *kept = floor->GetCurrentMesh()->GetChannel(channel);
        ASSERT_NE(kept->FaceIndices, nullptr) << half;
        EXPECT_EQ(kept->FaceIndices->Size(), 12) << half;
        m_Floors->RemoveFloorObject(floor);
        m_Loop.Frame();
    }
}

TEST_F(SimpleShadow, OffPauseResetSceneChangeAndDeactivationRemoveTheChannels) {
    const ZMDWORD messages[] = {ZMBEHAVIOR_CALLBACK_PAUSE, ZMBEHAVIOR_CALLBACK_RESET,
                                ZMBEHAVIOR_CALLBACK_NEWSCENE, ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT};
    ZM3dEntity *floor = MakeFloor("Floor", YxVector(0, 0, 0));
    for (const ZMDWORD message : messages) {
        // The frame must bring the channel back after the previous message, so each message is
        // tested against a channel that is really there. It also shows that these messages do not
        // stop the block from running.
        m_Loop.Frame();
        ASSERT_GE(Channel(floor), 0) << message;
        m_Graph.SendCallback(m_Block, message);
        EXPECT_LT(Channel(floor), 0) << message;
    }
    m_Loop.Frame();
    ASSERT_GE(Channel(floor), 0);
    // Input 1 is the off input. Its result is plain OK without a request for the next frame, so
    // the block ends here.
    m_Graph.Activate(1);
    EXPECT_EQ(m_Loop.Frame().fired, std::vector<std::string>{"Exit Off"});
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
    EXPECT_LT(Channel(floor), 0);
}

TEST_F(SimpleShadow, OffOnABehaviorWithOneOutputFiresThatOutput) {
    MakeFloor("Floor", YxVector(0, 0, 0));
    m_Loop.Frame();
    // Removing output 1 leaves "Exit On" as the sole output, and switching off has to fall back to
    // it. The one entry expected below also shows that the on path does not run in that same
    // frame.
    ASSERT_EQ(m_Block->DeleteOutput(1), ZMERR_OK);
    ASSERT_EQ(m_Block->GetOutputCount(), 1);
    m_Graph.Activate(1);
    EXPECT_EQ(m_Loop.Frame().fired, std::vector<std::string>{"Exit On"});
}

TEST_F(SimpleShadow, MoreThanFiftyFloorsUseTheFirstFifty) {
    std::vector<ZM3dEntity *> floors;
    // The plates go down in steps of 0.01 to y = -0.59, all under the ball's bottom at 0.5. All
    // sixty qualify by position, so the limit of fifty ids is what leaves ten out.
    for (int i = 0; i < 60; ++i)
        floors.push_back(
            MakeFloor(("Floor " + std::to_string(i)).c_str(), YxVector(0, -0.01f * float(i), 0)));
    m_Loop.Frame();
    EXPECT_EQ(ReadRecord().floorCount, 50);
    int shadowed = 0;
    for (ZM3dEntity *floor : floors)
        shadowed += Channel(floor) >= 0;
    EXPECT_EQ(shadowed, 50);
    // "First" means the order of the manager's attribute list, not nearness or height. The record
    // has to hold the same ids in the same order.
    const Record record = ReadRecord();
    const XObjectPointerArray &list =
        m_Kit.Context().GetAttributeManager()->GetGlobalAttributeListPtr(m_Floors->GetFloorAttribute());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(record.floors[i], list[i]->GetID()) << i;
}

// A kit of its own, without the collision module: one kit at a time.
TEST(SimpleShadowAlone, WithoutTheFloorManagerNothingIsShadowed) {
    ZMBlockTestContext kit(
        {.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}}});
    ZMBlockGraph graph(kit.Context());
    ZMFrameLoop loop(kit.Context(), kit.Clock());
    ZM3dEntity *owner = MakeBall(kit, YxVector(0, 1, 0));
    ZMBehavior *block = graph.AddBlock("Simple Shadow");
    graph.Mirror(block);
    graph.AttachTo(owner);
    loop.Watch(graph);
    graph.Activate(0);
    loop.Frame();
    // A missing manager is not an error: the block finds no floors, yet stays active for the next
    // frame.
    EXPECT_EQ(loop.LastResult(block), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_EQ(graph.Local<Record>(block, 0).floorCount, 0);
}

} // namespace
