// Material batches on a render context over the recording rasterizer: what
// the scene draw collects, the order a group draws in, the material headers
// and the merged sprite quads.
#include "render/engine/ZMRenderBatches.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "engine/testing/render/ZMTestBatchObjects.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMSprite3D.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two stages are needed for the light-map tests, which look for a preset on stage 1. Leaving the
// capabilities at 0 gives the plain DrawPrimitive path for sprites; HardwareBatches passes 0x44 to
// get vertex buffers.
ZMRecordingDriverScript TwoStages(DWORD iRasterizerCaps = 0) {
    ZMRecordingDriverScript driver;
    driver.caps3D.MaxNumberTextureStage = 2;
    driver.caps3D.RasterizerCaps = iRasterizerCaps;
    return driver;
}

// Tests tell materials apart by their red value in tenths, so 0.3 reads as 3. Rounding matters
// because a float such as 0.3 isn't exact and truncation could give the number below.
int Red(const ZMRasterizerCall &iCall) {
    return int(std::lround(iCall.material.Diffuse[0] * 10.0f));
}

// Runs the batches against a rasterizer that logs its calls. Tests either add entities to the
// scene and call Frame, or collect by hand with Begin, Render and Draw when the order of
// collection must be known. They then read the log, mostly through MaterialsMadeCurrent and
// Events.
class Batches : public ::testing::Test {
protected:
    explicit Batches(const ZMRecordingDriverScript &iDriver = TwoStages()) : m_Recording(iDriver) {}

    ZMContext &Context() { return m_Recording.Context(); }
    ZMMaterial *Material(const char *iName, float iRed, ZMTexture *iTexture = nullptr) {
        return ZMMakeTestMaterial(Context(), iName, iRed, iTexture);
    }
    ZMTexture *Texture(const char *iName) {
        return static_cast<ZMTexture *>(Context().CreateObject(ZMCID_TEXTURE, iName));
    }
    // An attached entity with a quad of the material, in view.
    ZM3dEntity *Entity(const char *iName, ZMMaterial *iMaterial, int iPriority = 0, float iX = 0.0f) {
        ZM3dEntity *entity = ZMMakeTestMeshEntity(
            Context(), iName, ZMMakeTestQuadMesh(Context(), iName, iMaterial), YxVector(iX, 0.0f, 10.0f));
        // The priority is the entity's Z order. The entity also joins the scene here, so every
        // later Frame draws it.
        entity->SetZOrder(iPriority);
        m_RenderContext->AddObject(entity);
        return entity;
    }
    void Frame() {
        // Cleared first, so that the checks after a frame see the calls of that frame alone.
        m_Log.Clear();
        ASSERT_EQ(m_RenderContext->Render(), ZMERR_OK);
    }
    // The red tenths of each material made current, in order.
    std::vector<int> MaterialsMadeCurrent() const {
        std::vector<int> reds;
        for (const ZMRasterizerCall &call : m_Log.GetCalls())
            if (call.name == "SetMaterial")
                reds.push_back(Red(call));
        return reds;
    }
    // The calls of interest to a group's order, in order.
    std::vector<std::string> Events() const {
        // Reduces the log to short texts that can be compared as one list. Calls outside the cases
        // below are dropped, as are stage 1 presets of 0, so unrelated state changes don't disturb
        // the expected order.
        std::vector<std::string> events;
        for (const ZMRasterizerCall &call : m_Log.GetCalls()) {
            if (call.name == "SetMaterial")
                events.push_back("material " + std::to_string(Red(call)));
            else if (call.name == "DisableTextureStages" || call.name == "DrawPrimitiveSubVBIB" ||
                     call.name == "DrawPrimitiveSubVB")
                events.push_back(call.name);
            else if (call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_PROJECTION)
                events.push_back(call.matrix[3][2] == m_Projection[3][2] ? "projection"
                                                                         : "projection biased");
            else if (call.name == "SetTextureStageState" && call.args[0] == 1 &&
                     call.args[1] == YXTSS_COMBINEPRESET && call.args[2] != 0)
                events.push_back("stage 1 preset " + std::to_string(call.args[2]));
        }
        return events;
    }
    ZMRenderBatchList &List() { return m_RenderContext->GetBatchList(); }

    // Declared first because the two members below are initialised from it.
    ZMRecordingRenderContext m_Recording;
    ZMRasterizerCallLog &m_Log = m_Recording.Log();
    ZM2_3D::ZMRenderContext *m_RenderContext = m_Recording.RenderContext();
    // Set by the test that looks at projection events; the fixture doesn't fill it.
    YxMatrix m_Projection;
};

TEST_F(Batches, WithBatchingDisabledNothingIsCollectedAndEntitiesDrawInTraversalOrder) {
    ZMMaterial *a = Material("A", 0.2f), *b = Material("B", 0.4f);
    // The materials run A, B, A from left to right, so drawing in traversal order needs three
    // changes while batching can do with two.
    Entity("First", a, 0, -2.0f);
    Entity("Second", b, 0, 0.0f);
    Entity("Third", a, 0, 2.0f);
    m_Recording.Manager()->GetSettings().BatchingDisable = 1;
    Frame();
    EXPECT_EQ(List().GetCreatedGroupCount(), 0);
    EXPECT_FALSE(m_RenderContext->IsBatchingActive());
    EXPECT_EQ(MaterialsMadeCurrent(), (std::vector<int>{2, 4, 2})) << "one material change per entity";
    EXPECT_EQ(m_Log.Count("DrawPrimitiveSubVBIB"), 3);

    m_Recording.Manager()->GetSettings().BatchingDisable = 0;
    Frame();
    // The third entity joins the batch that the first one opened, although B's entity was met in
    // between. This saves a material change but no draw call.
    EXPECT_EQ(MaterialsMadeCurrent(), (std::vector<int>{2, 4})) << "one per material";
    EXPECT_EQ(m_Log.Count("DrawPrimitiveSubVBIB"), 3) << "each part still draws";
}

TEST_F(Batches, OneMaterialInARowIsOneGroupAndOneBatchAndASecondFrameAllocatesNothing) {
    ZMMaterial *shared = Material("Shared", 0.3f);
    ZM3dEntity *first = Entity("First", shared, 0, -1.0f);
    ZM3dEntity *second = Entity("Second", shared, 0, 1.0f);
    Frame();
    EXPECT_EQ(MaterialsMadeCurrent(), (std::vector<int>{3})) << "made current once";
    EXPECT_EQ(List().GetCreatedGroupCount(), 1);
    EXPECT_EQ(List().GetCreatedBatchCount(), 1);
    // Each part keeps its own world matrix, set after the batch's header.
    std::vector<float> worlds;
    // World matrices set before the material is made current belong to no part of the batch and
    // are skipped.
    bool header = false;
    for (const ZMRasterizerCall &call : m_Log.GetCalls()) {
        header = header || call.name == "SetMaterial";
        if (header && call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_WORLD)
            worlds.push_back(call.matrix[3][0]);
    }
    // Two are required and only the first two are compared, because further world matrices may be
    // set after the parts have drawn.
    ASSERT_GE(worlds.size(), 2u);
    EXPECT_EQ(std::vector<float>(worlds.begin(), worlds.begin() + 2),
              (std::vector<float>{first->GetWorldMatrix()[3][0], second->GetWorldMatrix()[3][0]}));

    // Priority 5 against the default 0 needs a group of its own, which raises the created groups
    // and batches from 1 to 2. Three frames in a row then show that neither count grows any more.
    Entity("Front", Material("Front", 0.5f), 5);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(MaterialsMadeCurrent(), (std::vector<int>{5, 3})) << "the higher priority first";
    EXPECT_EQ(List().GetCreatedGroupCount(), 2);
    EXPECT_EQ(List().GetCreatedBatchCount(), 2) << "later frames reuse the recycled ones";
    EXPECT_EQ(List().GetGroupCount(), 0) << "everything went back to the free lists";
}

TEST_F(Batches, AGroupIsReusedOnlyForTheSameKeyFollowingItself) {
    // Only the group opened last is a candidate for reuse. The keys 10000, 10000, 10005, 10000
    // thus give three groups: the second call gets the first group again, while the last call
    // doesn't return to it. Merging them would move later objects ahead of the group in between.
    ZMRenderBatchList list;
    ZMBatchPriorityGroup *first = list.GetBatch(10000);
    EXPECT_EQ(list.GetBatch(10000), first);
    ZMBatchPriorityGroup *front = list.GetBatch(10005);
    ZMBatchPriorityGroup *again = list.GetBatch(10000);
    EXPECT_NE(again, first) << "a priority met again later opens a new group";
    ASSERT_EQ(list.GetGroupCount(), 3);
    EXPECT_EQ(list.GetGroup(1), front);
    EXPECT_EQ(again->GetKey(), 10000u);
}

TEST_F(Batches, KeysAreEqualOnMaterialFormatAndFlagsWhateverTheirHash) {
    ZMMaterial *a = Material("A", 0.1f), *b = Material("B", 0.2f);
    const ZMMaterialKey key = ZMMaterialKey::Of(a, 0x112, ZM_BATCHKEY_LIT);
    // The hash is the exclusive or of format, material ID and flags, so different keys may well
    // share one. Equality must therefore compare the fields themselves.
    EXPECT_EQ(key.Hash, 0x112u ^ DWORD(a->GetID()) ^ DWORD(ZM_BATCHKEY_LIT));
    EXPECT_EQ(key.Material, reinterpret_cast<uintptr_t>(a));
    EXPECT_TRUE(key == ZMMaterialKey(a, 0x112, 0xDEAD, ZM_BATCHKEY_LIT)) << "the hash is no part of equality";
    struct Case {
        ZMMaterialKey other;
        bool equal;
    } cases[] = {
        {ZMMaterialKey(a, 0x112, key.Hash, ZM_BATCHKEY_LIT), true},
        {ZMMaterialKey(b, 0x112, key.Hash, ZM_BATCHKEY_LIT), false},
        {ZMMaterialKey(a, 0x1C2, key.Hash, ZM_BATCHKEY_LIT), false},
        {ZMMaterialKey(a, 0x112, key.Hash, 0), false},
    };
    // Each other key is given the hash of the first, so the table can't separate them by hash.
    // Only the identical key joins the existing batch; a difference in material, format or flags
    // opens a second one.
    for (const Case &c : cases) {
        EXPECT_EQ(key == c.other, c.equal);
        ZMRenderBatchList list;
        ZMBatchPriorityGroup *group = list.GetBatch(10000);
        group->AddMeshPart(key, ZMMeshPartRecord(), nullptr, 0);
        group->AddMeshPart(c.other, ZMMeshPartRecord(), nullptr, 0);
        EXPECT_EQ(group->GetBatchCount(0), c.equal ? 1 : 2);
    }
}

TEST_F(Batches, TablesGrowByRehashingAndHighChannelsShareTheLastTable) {
    ZMBatchHashMap<ZMMaterialKey, int> map;
    EXPECT_EQ(map.GetBucketCount(), 16);
    // The hashes are multiples of 16 and so agree in their low four bits, which makes the entries
    // likely to meet in a table of 16 buckets. The format i keeps the keys distinct.
    for (int i = 0; i < 12; ++i)
        map.Insert(ZMMaterialKey(nullptr, DWORD(i), DWORD(i * 16), 0), i);
    EXPECT_EQ(map.GetBucketCount(), 16) << "twelve entries fit three quarters of 16";
    // Three quarters of 16 is 12, so the thirteenth entry doubles the table to 32.
    map.Insert(ZMMaterialKey(nullptr, 12, 12 * 16, 0), 12);
    EXPECT_EQ(map.GetBucketCount(), 32);
    // After growth each key must still be found and ValueAt must keep the order of insertion,
    // since batches are addressed by that index when a group draws.
    for (int i = 0; i <= 12; ++i) {
        ASSERT_NE(map.Find(ZMMaterialKey(nullptr, DWORD(i), DWORD(i * 16), 0)), nullptr) << i;
        EXPECT_EQ(*map.Find(ZMMaterialKey(nullptr, DWORD(i), DWORD(i * 16), 0)), i);
        EXPECT_EQ(map.ValueAt(i), i) << "kept in insertion order";
    }

    ZMRenderBatchList list;
    ZMBatchPriorityGroup *group = list.GetBatch(10000);
    // Channels 8 and 12 go to table 7 along with channel 7. The channel number also serves as the
    // format, so the three keys differ and each one opens a batch that can be counted.
    for (int channel : {7, 8, 12})
        group->AddMeshPart(ZMMaterialKey::Of(nullptr, DWORD(channel), 0), ZMMeshPartRecord(), nullptr,
                           channel);
    EXPECT_EQ(group->GetBatchCount(7), 3);
    EXPECT_EQ(group->GetBatchCount(6), 0);
}

// The ten parts split by key, channel and multi-material batch. On channel 0 keyA gets four and
// keyB one; on channel 1 keyA gets two and keyB one; the multi-material batch gets two of keyA.
// That makes 4 + 1 + 2 + 1 + 2 = 10. The order alternates so that a remembered last batch is both
// hit and missed.
TEST_F(Batches, PartsInARowAndInterleavedGoToTheBatchOfTheirKeyAndTable) {
    ZMMaterial *a = Material("A", 0.1f), *b = Material("B", 0.2f);
    const ZMMaterialKey keyA = ZMMaterialKey::Of(a, 0x112, 0), keyB = ZMMaterialKey::Of(b, 0x112, 0);
    ZMMultiMaterialKey light;
    light.Count = 1;
    light.Words[0] = 0x1234;
    // Key, multi-material batch or not, channel.
    struct Add {
        const ZMMaterialKey *key;
        bool multi;
        int channel;
    } adds[] = {{&keyA, false, 0}, {&keyA, false, 0}, {&keyA, true, 0}, {&keyA, false, 1}, {&keyB, false, 0},
                {&keyA, false, 0}, {&keyB, false, 1}, {&keyA, true, 0}, {&keyA, false, 1}, {&keyA, false, 0}};
    ZMRenderBatchList list;
    // The second round works on recycled groups and batches: entries left over from the first
    // would show up as doubled counts.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        // Collecting needs no render context, so null will do as long as nothing is drawn.
        list.Begin(nullptr);
        ZMBatchPriorityGroup *group = list.GetBatch(10000);
        // The multi-material batch has to exist before parts can be put into it. Parts that go
        // there aren't counted among the batches of the group's channels.
        ZMMultiMaterialBatch *multi = group->AddMultiMaterialPart(light);
        for (const Add &add : adds)
            group->AddMeshPart(*add.key, ZMMeshPartRecord(), add.multi ? multi : nullptr, add.channel);
        ASSERT_EQ(group->GetBatchCount(0), 2);
        EXPECT_EQ(group->GetBatch(0, 0)->GetKey(), keyA);
        EXPECT_EQ(group->GetBatch(0, 0)->GetEntryCount(), 4);
        EXPECT_EQ(group->GetBatch(0, 1)->GetEntryCount(), 1);
        ASSERT_EQ(group->GetBatchCount(1), 2);
        EXPECT_EQ(group->GetBatch(1, 0)->GetEntryCount(), 2);
        EXPECT_EQ(group->GetBatch(1, 1)->GetKey(), keyB);
        ASSERT_EQ(multi->GetBatchCount(), 1);
        EXPECT_EQ(multi->GetBatch(0)->GetEntryCount(), 2);
        EXPECT_EQ(group->GetEntryCount(), 10) << "every part in a batch that draws";
    }
}

// Recycling empties a batch but weighs the storage against what was just used. After 1000 parts,
// 600 keep it and 100 release it. A small storage is kept even for an unused batch, as with 100
// and then 0, while one for 5000 is given up.
TEST_F(Batches, ARecycledBatchKeepsTheStorageItUsedAndGivesBackWhatItNoLongerNeeds) {
    // Parts held in each frame, and whether the storage of the frame before
    // survives the recycling.
    struct Case {
        size_t before, now;
        bool kept;
    } cases[] = {{1000, 1000, true}, {1000, 600, true}, {1000, 100, false}, {100, 0, true}, {5000, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        SCOPED_TRACE(c.now);
        ZMMaterialBatch batch;
        // The same batch goes through both sizes, so the second round starts with the capacity
        // left by the first. The outcome is checked for the round whose size equals now; where
        // both sizes are 1000 that is each of the two rounds.
        for (size_t n : {c.before, c.now}) {
            batch.Reset(ZMMaterialKey());
            batch.GetParts().resize(n);
            const ZMMeshPartRecord *storage = batch.GetParts().data();
            const size_t capacity = batch.GetParts().capacity();
            batch.Recycle();
            EXPECT_TRUE(batch.GetParts().empty());
            if (n == c.now) {
                // Both the address and the capacity must be unchanged, as either one alone could
                // match by chance after a new allocation.
                EXPECT_EQ(batch.GetParts().capacity() == capacity && batch.GetParts().data() == storage,
                          c.kept);
            }
        }
    }
    // The vertices of a small-object buffer likewise.
    ZMMaterialBatch sprites;
    const YxVector corners[4];
    const float uvs[4][2] = {};
    for (int frame = 0; frame < 3; ++frame) {
        sprites.Reset(ZMMaterialKey::Of(nullptr, 0x1C2, 0));
        // 5000 quads make 20000 vertices, which fit in one buffer. The third frame needs only 40,
        // so the large storage is released then.
        const int quads = frame < 2 ? 5000 : 10;
        for (int q = 0; q < quads; ++q)
            sprites.BufferForQuad().AddQuad(corners, uvs);
        const ZMSmallObjectVertex *storage = sprites.GetSmallObjectBuffer(0).Vertices.data();
        sprites.Recycle();
        EXPECT_EQ(sprites.GetSmallObjectBuffer(0).VertexCount, 0);
        EXPECT_EQ(sprites.GetSmallObjectBuffer(0).Vertices.data() == storage, frame < 2) << frame;
    }
}

// Marks the moment at which the callback runs by adding a fake SetMaterial call to the log. Its
// red of 9.9 reads as 99, a number no real material of the tests uses, so Events shows where the
// object was drawn.
void RecordPosition(ZMRenderContext *, ZMRenderObject *, void *iLog) {
    auto *log = static_cast<ZMRasterizerCallLog *>(iLog);
    ZMRasterizerCall marker;
    marker.name = "SetMaterial";
    marker.material.Diffuse[0] = 9.9f;
    log->Add(marker);
}

// The order to keep is direct objects, multi-material batches, the main channel's batches, and
// then the further channels with a biased projection. The entities are built so that each of them
// takes one of these paths, and the decaled one takes the last two.
TEST_F(Batches, AGroupDrawsDirectObjectsMultiMaterialsMainBatchesThenBiasedChannels) {
    ZM3dEntity *direct = Entity("Direct", Material("Direct", 0.9f));
    // A render callback keeps the entity out of the batches: it is drawn as a direct object, and
    // so its marker comes first.
    direct->AttachRenderCallBack(RecordPosition, &m_Log);
    ZM3dEntity *lightMapped = Entity("LightMapped", Material("Multi", 0.2f));
    ZMMaterial *light = Material("Light", 0.4f, Texture("LightMap"));
    // The light map's channel can be combined with the base material through a second stage. The
    // decal added further down has no texture and gets a pass of its own.
    ASSERT_EQ(lightMapped->GetCurrentMesh()->AddChannel(light), 0);
    ZM3dEntity *plain = Entity("Plain", Material("Plain", 0.6f));
    ZM3dEntity *decaled = Entity("Decaled", Material("Base", 0.8f));
    ASSERT_EQ(decaled->GetCurrentMesh()->AddChannel(Material("Decal", 0.5f)), 0);
    // Taken before drawing, as both Events and the bias check below compare against the plain
    // projection.
    m_Projection = m_RenderContext->GetProjectionTransformationMatrix();

    // The entities are rendered by hand to fix the order of collection, and the log is cleared
    // afterwards so that it holds the calls made by Draw alone.
    List().Begin(m_RenderContext);
    for (ZM3dEntity *entity : {direct, lightMapped, plain, decaled})
        entity->Render(m_RenderContext);
    m_Log.Clear();
    List().Draw(m_RenderContext);
    // The preset packs the source blend above the destination blend: with 1 for YXBLEND_ZERO and 3
    // for YXBLEND_SRCCOLOR this gives 1 * 16 + 3 = 19.
    const DWORD lightPreset = DWORD(YXBLEND_ZERO) << 4 | DWORD(YXBLEND_SRCCOLOR);
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"material 99", "DisableTextureStages",
                                        // The light map's stage, then its batch.
                                        "stage 1 preset " + std::to_string(lightPreset), "material 2",
                                        "DrawPrimitiveSubVBIB", "DisableTextureStages",
                                        // The main channel.
                                        "material 6", "DrawPrimitiveSubVBIB", "DisableTextureStages",
                                        "material 8", "DrawPrimitiveSubVBIB", "DisableTextureStages",
                                        // The decal's own pass, nearer the viewer.
                                        "projection biased", "DrawPrimitiveSubVB", "DisableTextureStages",
                                        "projection"}));
    const ZMRasterizerCall *biased = nullptr;
    // Takes the first projection set during Draw, which is the biased one; the later call puts the
    // plain projection back.
    for (const ZMRasterizerCall &call : m_Log.GetCalls())
        if (!biased && call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_PROJECTION)
            biased = &call;
    ASSERT_NE(biased, nullptr);
    // The bias scales the one element [3][2] by 1.0025, which draws the decal slightly nearer than
    // the surface it lies on.
    EXPECT_FLOAT_EQ(biased->matrix[3][2], m_Projection[3][2] * 1.0025f);
    // The decal blends over the base without writing depth, as drawn at once.
    EXPECT_EQ(m_Recording.RenderStates()[YXRENDERSTATE_ZWRITEENABLE], 0u);
    EXPECT_EQ(m_Recording.RenderStates()[YXRENDERSTATE_SRCBLEND], DWORD(YXBLEND_ZERO));
    EXPECT_EQ(m_Recording.RenderStates()[YXRENDERSTATE_DESTBLEND], DWORD(YXBLEND_SRCCOLOR));
}

// The corners of a sprite's quad as the test computes them.
struct Corners {
    // Starts at the lower left corner and goes up, across and down again: lower left, upper left,
    // upper right, lower right. The texture coordinates use the same index.
    YxVector position[4];
    float uv[4][2];
};

// Works out the corners from the sprite's public values, independently of the batch code. The
// lower left corner is (offset - 1) * size / 2 away from the position along each axis. With offset
// 0 the quad is centred; with width 2 and offset 0.5 it runs from -0.5 to 1.5.
Corners SpriteCorners(ZMSprite3D *iSprite) {
    Yx2DVector size, offset;
    iSprite->GetSize(size);
    iSprite->GetOffset(offset);
    YxRect uv;
    iSprite->GetUVMapping(uv);
    const YxMatrix &w = iSprite->GetWorldMatrix();
    // The first two rows of the world matrix are the sprite's x and y axes, and the fourth is its
    // position. Using the axes as they are carries rotation and scale into the corners.
    const YxVector x(w[0][0], w[0][1], w[0][2]), y(w[1][0], w[1][1], w[1][2]), p(w[3][0], w[3][1], w[3][2]);
    Corners c;
    c.position[0] = p + x * ((offset.x - 1.0f) * 0.5f * size.x) + y * ((offset.y - 1.0f) * 0.5f * size.y);
    c.position[1] = c.position[0] + y * size.y;
    c.position[2] = c.position[0] + y * size.y + x * size.x;
    c.position[3] = c.position[0] + x * size.x;
    // The vertical texture coordinate runs against the y axis, so the lower corners take
    // uv.bottom.
    const float uvs[4][2] = {
        {uv.left, uv.bottom}, {uv.left, uv.top}, {uv.right, uv.top}, {uv.right, uv.bottom}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k)
            c.uv[i][k] = uvs[i][k];
    return c;
}

// Copies the bytes instead of casting the pointer, which avoids trouble with alignment and
// aliasing. The caller must leave four bytes from the offset on.
DWORD Word(const std::vector<BYTE> &iBytes, size_t iOffset) {
    DWORD value;
    memcpy(&value, &iBytes[iOffset], 4);
    return value;
}

float Float(const std::vector<BYTE> &iBytes, size_t iOffset) {
    float value;
    memcpy(&value, &iBytes[iOffset], 4);
    return value;
}

TEST_F(Batches, SpriteQuadsOfOneMaterialAreBuiltInWorldSpaceAndDrawnInOneCall) {
    ZMMaterial *shared = Material("Shared", 0.6f, Texture("T"));
    shared->SetSpecular(YxColor(0.0f, 0.5f, 0.0f, 1.0f));
    // The specular colour reaches the vertices only with a power above the minimum; with power 0
    // the expected word further down would not be found.
    shared->SetPower(10.0f);
    std::vector<ZMSprite3D *> sprites;
    // Width, rotation and offset all vary with i, giving widths of 1, 2 and 3 and turns of 0, 0.4
    // and 0.8. An error in any term of the corner formula then shows in at least one sprite.
    for (int i = 0; i < 3; ++i) {
        ZMSprite3D *sprite = ZMMakeTestSprite(Context(), "S", shared, YxVector(float(i) - 1.0f, 0.5f, 10.0f),
                                              1.0f + float(i), 2.0f);
        sprite->SetMode(YXSPRITE3D_ORIENTABLE);
        const YxQuaternion turn(YxVector(0.3f, 1.0f, 0.2f), 0.4f * float(i));
        sprite->SetQuaternion(&turn);
        sprite->SetOffset(Yx2DVector(0.5f * float(i), -0.25f));
        sprite->SetUVMapping(YxRect(0.25f, 0.125f, 0.75f, 1.0f));
        m_RenderContext->AddObject(sprite);
        sprites.push_back(sprite);
    }
    // A second material checks that merging stops at the material: its quad must come in a draw of
    // its own.
    m_RenderContext->AddObject(ZMMakeTestSprite(Context(), "Other", Material("Other", 0.2f),
                                                YxVector(0.0f, -1.0f, 10.0f), 1.0f, 1.0f));
    Frame();
    EXPECT_EQ(m_Log.Count("DrawPrimitive"), 2) << "one draw per material";
    // The draw with 12 vertices is the one with the three merged quads, since the other material
    // contributes 4.
    const ZMRasterizerCall *draw = nullptr;
    for (const ZMRasterizerCall &call : m_Log.GetCalls())
        if (call.name == "DrawPrimitive" && call.vertices.count == 12)
            draw = &call;
    ASSERT_NE(draw, nullptr) << "the three quads of the shared material together";
    EXPECT_EQ(draw->args[0], DWORD(YXPRIMITIVE_TRIANGLELIST));
    const ZMRecordedVertices &v = draw->vertices;
    EXPECT_EQ(v.format, 0x1C2u);
    // One vertex takes 28 bytes: position at 0, diffuse at 12, specular at 16 and the texture
    // coordinates at 20.
    ASSERT_EQ(v.stride, 28);
    // Quad q adds 4q to the pattern 0, 1, 2, 0, 2, 3, so quad 1 gives 4, 5, 6, 4, 6, 7.
    EXPECT_EQ(v.indices, (std::vector<WORD>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
    const DWORD diffuse = YxColor(0.6f, 0.0f, 0.0f, 1.0f).GetRGBA();
    const DWORD specular = YxColor(0.0f, 0.5f, 0.0f, 1.0f).GetRGBA();
    // The traversal meets the sprites in an order of its own: match by position.
    for (ZMSprite3D *sprite : sprites) {
        const Corners expected = SpriteCorners(sprite);
        int found = -1;
        // Looks for the quad whose first corner lies at the expected x and y. The sprites are laid
        // out so that these corners differ, which makes the match unique.
        for (int q = 0; q < 3; ++q)
            if (std::fabs(Float(v.bytes, size_t(q) * 4 * 28) - expected.position[0].x) < 1e-5f &&
                std::fabs(Float(v.bytes, size_t(q) * 4 * 28 + 4) - expected.position[0].y) < 1e-5f)
                found = q;
        ASSERT_GE(found, 0);
        for (int i = 0; i < 4; ++i) {
            // Byte offset of one corner: for quad 1 and corner 2 this is (4 + 2) * 28 = 168.
            const size_t at = size_t(found * 4 + i) * 28;
            SCOPED_TRACE(i);
            EXPECT_NEAR(Float(v.bytes, at), expected.position[i].x, 1e-5f);
            EXPECT_NEAR(Float(v.bytes, at + 4), expected.position[i].y, 1e-5f);
            EXPECT_NEAR(Float(v.bytes, at + 8), expected.position[i].z, 1e-5f);
            EXPECT_EQ(Word(v.bytes, at + 12), diffuse);
            EXPECT_EQ(Word(v.bytes, at + 16), specular);
            EXPECT_FLOAT_EQ(Float(v.bytes, at + 20), expected.uv[i][0]);
            EXPECT_FLOAT_EQ(Float(v.bytes, at + 24), expected.uv[i][1]);
        }
    }
}

// The limit concerns the count after the quad is added: 65531 + 4 = 65535 still fits, while 65532
// + 4 = 65536 needs another buffer.
TEST_F(Batches, ASmallObjectBufferTakesQuadsUpTo65535Vertices) {
    const YxVector corners[4];
    const float uvs[4][2] = {};
    struct Case {
        int before;
        bool same;
    } cases[] = {{0, true}, {65530, true}, {65531, true}, {65532, false}, {65535, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        ZMMaterialBatch batch;
        batch.Reset(ZMMaterialKey::Of(nullptr, 0x1C2, 0));
        ZMSmallObjectBuffer &first = batch.BufferForQuad();
        first.AddQuad(corners, uvs);
        // Sets the count by hand, so the limit is reached without adding over sixteen thousand
        // quads. For the case 0 the count stays at the 4 vertices of the quad just added.
        first.VertexCount = c.before ? c.before : first.VertexCount;
        ZMSmallObjectBuffer &next = batch.BufferForQuad();
        EXPECT_EQ(&next == &first, c.same);
        const int before = next.VertexCount;
        next.AddQuad(corners, uvs);
        EXPECT_EQ(next.VertexCount, before + 4);
        EXPECT_LE(next.VertexCount, 65535);
        // The last index of a quad is its fourth vertex. From 65531 that is 65534, which still
        // fits in a WORD.
        EXPECT_EQ(next.Indices.back(), WORD(before + 3));
    }
    // A full buffer is passed over for a later one that has room.
    ZMMaterialBatch batch;
    batch.Reset(ZMMaterialKey::Of(nullptr, 0x1C2, 0));
    ZMSmallObjectBuffer &full = batch.BufferForQuad();
    full.AddQuad(corners, uvs);
    full.VertexCount = 65532;
    ZMSmallObjectBuffer &second = batch.BufferForQuad();
    second.AddQuad(corners, uvs);
    // Without the search for room, either the full buffer would be handed out again or a third one
    // would be opened.
    EXPECT_EQ(&batch.BufferForQuad(), &second);
    EXPECT_EQ(batch.GetSmallObjectBufferCount(), 2);
}

// An object may be destroyed between being collected and being drawn. The batch for the lost light
// map must then skip its stage setup, yet the parts collected under it still draw with the mesh's
// own material.
TEST_F(Batches, AMultiMaterialEntryWhoseMaterialIsGoneStopsItsHeaderButItsBatchesDraw) {
    ZM3dEntity *lightMapped = Entity("LightMapped", Material("Multi", 0.2f));
    ZMMaterial *light = Material("Light", 0.4f, Texture("LightMap"));
    ASSERT_EQ(lightMapped->GetCurrentMesh()->AddChannel(light), 0);
    List().Begin(m_RenderContext);
    lightMapped->Render(m_RenderContext);
    // Confirms that the entity took the multi-material path, without which the rest would test
    // nothing.
    ASSERT_EQ(List().GetGroup(0)->GetMultiMaterialCount(), 1);
    // The material goes between the traversal and the batches.
    Context().DestroyObject(light);
    m_Log.Clear();
    List().Draw(m_RenderContext);
    // The header ends early here, and the context must not be left in header mode, since setups
    // made after it would then be deferred.
    EXPECT_FALSE(m_RenderContext->IsInBatchHeader());
    const std::vector<std::string> events = Events();
    // 19 is the light map's preset, source 1 in the upper digit and destination 3 in the lower: 1
    // * 16 + 3.
    EXPECT_EQ(std::count(events.begin(), events.end(), "stage 1 preset 19"), 0)
        << "no stage for the lost material";
    EXPECT_EQ(MaterialsMadeCurrent(), (std::vector<int>{2}));
    EXPECT_EQ(m_Log.Count("DrawPrimitiveSubVBIB"), 1);
}

TEST_F(Batches, InDebugModeEachGroupBatchAndEntryHasItsLineInDrawOrder) {
    Entity("Front", Material("Front", 0.5f), 5);
    // This entity has a line in two places: under its base material and again under channel 1,
    // because the decal is a separate pass.
    ZM3dEntity *decaled = Entity("Decaled", Material("Base", 0.8f));
    ASSERT_EQ(decaled->GetCurrentMesh()->AddChannel(Material("Decal", 0.5f)), 0);
    ZMSprite3D *sprite =
        ZMMakeTestSprite(Context(), "Sprite", Material("Dots", 0.3f), YxVector(0, 0, 10), 1, 1);
    m_RenderContext->AddObject(sprite);
    m_RenderContext->SetDebugState(ZM2_3D::ZM_DEBUGRENDER_ON | ZM2_3D::ZM_DEBUGRENDER_TONEXTFRAME);
    Frame();
    std::vector<std::string> lines;
    for (int i = 0; i < m_RenderContext->GetDebugLineCount(); ++i) {
        std::string line = m_RenderContext->GetDebugLine(i).CStr();
        // The times vary: keep what comes before them.
        const size_t time = line.find(" : ");
        // The text from " : " on is a time and is cut off, except for material batches, where the
        // same separator comes before the material's name.
        if (line.rfind("-Material Batch", 0) != 0 && time != std::string::npos)
            line = line.substr(0, time);
        lines.push_back(line);
    }
    std::vector<std::string> batched;
    // Keeps the lines written by the batches and the entities in them; other debug lines of the
    // frame are ignored. Reading line[0] is allowed even for an empty string, where it gives the
    // terminating zero.
    for (const std::string &line : lines)
        if (line.rfind("Batch Priority", 0) == 0 || line[0] == '-' || line.rfind("Additionnal", 0) == 0 ||
            line.find("Small objects") != std::string::npos || line == "Front" || line == "Decaled")
            batched.push_back(line);
    EXPECT_EQ(batched,
              (std::vector<std::string>{"Batch Priority Group: 0", "-Material Batch : Front", "Front",
                                        "Batch Priority Group: 1", "-Material Batch : Base", "Decaled",
                                        "-Material Batch : Dots", "1 Small objects (2 faces,4 vertices)",
                                        "Additionnal Channel 1", "-Material Batch : Decal", "Decaled"}));
}

// A finished picture is shown by the BackToFront call, so counting these calls counts the
// presents.
int CountPresents(const ZMRasterizerCallLog &iLog) {
    return iLog.Count("BackToFront");
}

TEST_F(Batches, SteppingPresentsAfterEachObjectOrAfterEachBatch) {
    ZMMaterial *shared = Material("Shared", 0.3f);
    Entity("A", shared, 0, -1.0f);
    Entity("B", shared, 0, 1.0f);
    Entity("C", Material("Other", 0.4f));
    // Three entities in two materials tell the modes apart: stepping by object presents three
    // times, by batch twice. Without ZM_DEBUGRENDER_ON the step flag has no effect.
    struct Case {
        DWORD state;
        int presents;
    } cases[] = {
        {ZM2_3D::ZM_DEBUGRENDER_ON | ZM2_3D::ZM_DEBUGRENDER_STEPOBJECT, 3},
        {ZM2_3D::ZM_DEBUGRENDER_ON | ZM2_3D::ZM_DEBUGRENDER_STEPBATCH, 2},
        {ZM2_3D::ZM_DEBUGRENDER_STEPBATCH, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        // Collected anew for each case, because Draw returns the groups to the free lists and
        // leaves nothing for a second draw.
        List().Begin(m_RenderContext);
        // The entities of this test begin at index 1 of the scene's list, hence the i + 1.
        for (int i = 0; i < 3; ++i)
            static_cast<ZM3dEntity *>(m_RenderContext->GetRenderedScene()->GetEntities()[i + 1])
                ->Render(m_RenderContext);
        // Set after the collection, so that the presents counted are those made while the batches
        // draw.
        m_RenderContext->SetDebugState(c.state);
        m_Log.Clear();
        List().Draw(m_RenderContext);
        EXPECT_EQ(CountPresents(m_Log), c.presents);
    }
}

// Runs the same test for two effects whose stage setup depends on the object as well as on the
// material, which a shared batch header can't provide.
class DeferredSetups : public Batches, public ::testing::WithParamInterface<YX_EFFECT> {};

// What stage 0 received for the object: its texture matrix, or the packed
// light direction of the dot product.
std::vector<YxMatrix> PerObjectSetups(const ZMRasterizerCallLog &iLog, YX_EFFECT iEffect) {
    // Brings both effects into one form so that the test can compare them alike: a texture matrix
    // is taken as it is, and a packed direction is spread over the first row of an identity
    // matrix.
    std::vector<YxMatrix> setups;
    for (const ZMRasterizerCall &call : iLog.GetCalls()) {
        if (iEffect != YXEFFECT_DP3 && call.name == "SetTransformMatrix" &&
            call.args[0] == YXTRANSFORM_TEXTURE0)
            setups.push_back(call.matrix);
        if (iEffect == YXEFFECT_DP3 && call.name == "SetRenderState" &&
            call.args[0] == YXRENDERSTATE_TEXTUREFACTOR) {
            // Takes the three low bytes from the lowest up: 0x804020 gives 32, 64 and 128. The top
            // byte is left out.
            YxMatrix packed = YxMatrix::Identity();
            packed[0][0] = float(call.args[1] & 0xFF);
            packed[0][1] = float(call.args[1] >> 8 & 0xFF);
            packed[0][2] = float(call.args[1] >> 16 & 0xFF);
            setups.push_back(packed);
        }
    }
    return setups;
}

TEST_P(DeferredSetups, AreAppliedAgainForEachObjectAsWhenDrawnOneByOne) {
    const YX_EFFECT effect = GetParam();
    ZMMaterial *material = Material("Shiny", 0.5f, Texture("Env"));
    material->SetTexture(1, Texture("Normals"));
    material->SetEffect(effect);
    // Stands away from the origin and has no mesh, so it serves purely as the reference for the
    // effect.
    ZM3dEntity *referential = ZMMakeTestMeshEntity(Context(), "Referential", nullptr, YxVector(3, 2, -4));
    ZMParameter *parameter = material->GetEffectParameter();
    ASSERT_NE(parameter, nullptr);
    ZM_ID id = referential->GetID();
    // For the dot product the parameter holds the entity's ID directly. For the reflection it is a
    // structure with the reflection type in member 0 and the ID in member 1.
    if (effect == YXEFFECT_DP3) {
        parameter->SetValue(&id);
    } else {
        ZMStructHelper members(parameter, TRUE);
        int reflect = 2;
        members.GetMember(0)->SetValue(&reflect);
        members.GetMember(1)->SetValue(&id);
    }
    // The objects stand at x = -2, 0 and 2, so a setup that depends on position differs between
    // them.
    std::vector<ZM3dEntity *> entities;
    for (int i = 0; i < 3; ++i)
        entities.push_back(Entity("Object", material, 0, 2.0f * float(i) - 2.0f));

    // The reference values: without a Begin the entities draw at once, and the last setup logged
    // is the one in force for the object.
    std::vector<YxMatrix> oneByOne;
    for (ZM3dEntity *entity : entities) {
        m_Log.Clear();
        entity->Render(m_RenderContext);
        const std::vector<YxMatrix> setups = PerObjectSetups(m_Log, effect);
        ASSERT_FALSE(setups.empty());
        oneByOne.push_back(setups.back());
    }
    // The same entities in the same order, this time collected. Index i therefore means the same
    // object in both lists.
    List().Begin(m_RenderContext);
    for (ZM3dEntity *entity : entities)
        entity->Render(m_RenderContext);
    m_Log.Clear();
    List().Draw(m_RenderContext);
    const std::vector<YxMatrix> batched = PerObjectSetups(m_Log, effect);
    ASSERT_EQ(batched.size(), entities.size()) << "none in the header, one per object";
    for (size_t i = 0; i < batched.size(); ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(batched[i][r][c], oneByOne[i][r][c], 1e-5f) << i << ": m" << r << c;
    // Without this check a setup made once and used for all three would go unnoticed if the
    // objects happened to need equal values.
    EXPECT_NE(batched[0][0][0] + batched[0][0][1] + batched[0][0][2],
              batched[2][0][0] + batched[2][0][1] + batched[2][0][2])
        << "the objects differ";
    // Setups put off by the header must be dropped when the batch is done, or they would be
    // applied to objects of the next one.
    EXPECT_EQ(m_RenderContext->GetDeferredTexGenCount() + m_RenderContext->GetDeferredDotProductCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(ReflectAndDotProduct, DeferredSetups,
                         ::testing::Values(YXEFFECT_TEXGENREF, YXEFFECT_DP3));

// The same fixture on a driver with the capability bits 0x44, which leads the sprite quads through
// vertex buffers instead of a plain DrawPrimitive.
class HardwareBatches : public Batches {
protected:
    HardwareBatches() : Batches(TwoStages(0x44)) {}
};

TEST_F(HardwareBatches, SpriteQuadsGoThroughTheDynamicBufferAppendedThenDiscarded) {
    std::vector<ZMSprite3D *> sprites;
    // Two materials with two sprites each give two batches of 2 * 4 = 8 vertices, and so one lock
    // and one draw for each batch.
    for (float red : {0.2f, 0.4f}) {
        ZMMaterial *material = Material("M", red);
        for (int i = 0; i < 2; ++i) {
            sprites.push_back(
                ZMMakeTestSprite(Context(), "S", material, YxVector(float(i), red, 10.0f), 1, 1));
            m_RenderContext->AddObject(sprites.back());
        }
    }
    Frame();
    // (start, count, flags) of each lock, (type, start, count) of each draw.
    auto locks = [this] {
        std::vector<std::vector<DWORD>> found;
        for (const ZMRasterizerCall &call : m_Log.GetCalls())
            if (call.name == "LockVertexBuffer")
                found.push_back({call.args[1], call.args[2], call.args[3]});
        return found;
    };
    std::vector<std::vector<DWORD>> draws;
    for (const ZMRasterizerCall &call : m_Log.GetCalls())
        if (call.name == "DrawPrimitiveVB")
            draws.push_back({call.args[0], call.args[2], call.args[3]});
    // The first lock's start is not assumed to be 0, so the second is checked relative to it: 8
    // further on, with the flag 1 that leaves the vertices already written alone.
    const std::vector<std::vector<DWORD>> first = locks();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0][1], 8u);
    EXPECT_EQ(first[0][2], 1u) << "no overwrite";
    EXPECT_EQ(first[1], (std::vector<DWORD>{first[0][0] + 8, 8, 1})) << "appended behind the first";
    ASSERT_EQ(draws.size(), 2u);
    // The draw has to start where its own batch was locked; starting at 0 would show the first
    // batch's quads again.
    EXPECT_EQ(draws[1], (std::vector<DWORD>{DWORD(YXPRIMITIVE_TRIANGLELIST), first[1][0], 8}));
    EXPECT_EQ(m_Recording.RenderStates()[YXRENDERSTATE_CLIPPING], 1u);

    // Within the same frame, a buffer without room for the quads starts again.
    ZMVertexBufferDesc *buffer =
        m_Recording.Rasterizer()->GetVertexBufferData(m_Log.Last("DrawPrimitiveVB")->args[1]);
    ASSERT_NE(buffer, nullptr);
    // Leaves room for 4 vertices where a batch needs 8. The next lock must start again at 0 with
    // the flag 2 for discarding, and the second batch then appends at 8 as usual.
    buffer->CurrentVCount = buffer->MaxVertexCount - 4;
    List().Begin(m_RenderContext);
    for (ZMSprite3D *sprite : sprites)
        sprite->Render(m_RenderContext, 0);
    m_Log.Clear();
    List().Draw(m_RenderContext);
    const std::vector<std::vector<DWORD>> again = locks();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0], (std::vector<DWORD>{0, 8, 2})) << "discarded";
    EXPECT_EQ(again[1], (std::vector<DWORD>{8, 8, 1}));
}

} // namespace
