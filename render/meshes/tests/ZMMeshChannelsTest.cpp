/*
 * Tests the channels of ZMMesh, the extra material layers drawn over its faces: adding and
 * removing them, their own coordinates, typed data and face indices, their flags, and whether one
 * fits into the main pass. The tests before the last need only a small grid and no drawing
 * context. The last one runs PrepareMaterials on a recording rasterizer, since the number of
 * texture stages and a refused state decide the outcome there.
 */
#include "ZMMeshTestSupport.h"

#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "rasterizers/common/ZMRasterizer.h"

typedef MeshTest MeshChannels;

// A material identifies its channel, so adding it again returns the number it already has. Null
// neither makes a channel nor finds one: both calls answer -1.
TEST_F(MeshChannels, TheSameMaterialTwiceGivesTheFirstChannel) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 2, 2);
    ZMMaterial *a = NewMaterial(), *b = NewMaterial();
    EXPECT_EQ(mesh.AddChannel(a), 0);
    EXPECT_EQ(mesh.AddChannel(b), 1);
    EXPECT_EQ(mesh.AddChannel(a), 0);
    EXPECT_EQ(mesh.GetChannelCount(), 2);
    EXPECT_EQ(mesh.AddChannel(nullptr), -1);
    EXPECT_EQ(mesh.GetChannelCount(), 2);
    EXPECT_EQ(mesh.GetChannelByMaterial(b), 1);
    EXPECT_EQ(mesh.GetChannelByMaterial(nullptr), -1);
}

TEST_F(MeshChannels, ANewChannelHoldsACopyOfTheTextureCoordinates) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 2, 1);
    int channel = mesh.AddChannel(NewMaterial());
    mesh.SetVertexTextureCoordinates(4, 9.0f, 8.0f);
    float u = 0, v = 0;
    // Vertex 4 still has the 1, 1 the grid gave it, as the 9, 8 written above went to the main set
    // only.
    mesh.GetVertexTextureCoordinates(4, &u, &v, channel);
    EXPECT_EQ(u, 1.0f);
    EXPECT_EQ(v, 1.0f);
    // Source times zero plus destination times source colour: a new channel multiplies what is
    // already drawn.
    EXPECT_EQ(mesh.GetChannelSourceBlend(channel), YXBLEND_ZERO);
    EXPECT_EQ(mesh.GetChannelDestBlend(channel), YXBLEND_SRCCOLOR);
    EXPECT_EQ(mesh.GetChannelFlags(channel), ZMDWORD(YXCHANNEL_ACTIVE));

    int uncopied = mesh.AddChannel(NewMaterial(), FALSE);
    mesh.SetVertexTextureCoordinates(4, 5.0f, 6.0f, uncopied);
    mesh.GetVertexTextureCoordinates(4, &u, &v, uncopied);
    EXPECT_EQ(u, 5.0f);
    mesh.GetVertexTextureCoordinates(4, &u, &v);
    EXPECT_EQ(u, 9.0f) << "the main set is untouched";
}

TEST_F(MeshChannels, RetypingDropsTheDataAndUnlightsTheChannel) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 1, 1);
    int channel = mesh.AddChannel(NewMaterial());
    const float written[3] = {1, 2, 3};
    // From here a vertex holds three floats instead of a coordinate pair, hence the stride of 12
    // below; the default blend and the lit state go with the old type.
    mesh.SetChannelType(channel, CHANNELTYPE_FLOAT3);
    ASSERT_TRUE(mesh.SetVertexData(3, channel, const_cast<float *>(written)));
    float read[3] = {};
    ASSERT_TRUE(mesh.GetVertexData(3, channel, read));
    EXPECT_EQ(read[2], 3.0f);
    EXPECT_EQ(mesh.GetChannelType(channel), CHANNELTYPE_FLOAT3);
    EXPECT_FALSE(mesh.IsChannelLit(channel));
    EXPECT_EQ(mesh.GetChannelDestBlend(channel), YXBLEND_ZERO);
    ZMDWORD stride = 0;
    EXPECT_NE(mesh.GetTextureCoordinatesPtr(&stride, channel), nullptr);
    EXPECT_EQ(stride, 12u);
}

TEST_F(MeshChannels, VertexDataChecksBothIndices) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 1, 1);
    int channel = mesh.AddChannelExt(nullptr, FALSE, CHANNELTYPE_FLOAT4);
    ASSERT_EQ(channel, 0) << "a typed channel needs no material";
    float data[4] = {1, 2, 3, 4};
    // The grid has vertices 0 to 3 and the mesh has only channel 0, so vertices 4 and -1 and
    // channel 1 each lie just outside.
    EXPECT_FALSE(mesh.SetVertexData(4, channel, data));
    EXPECT_FALSE(mesh.SetVertexData(-1, channel, data));
    EXPECT_FALSE(mesh.GetVertexData(4, channel, data));
    EXPECT_FALSE(mesh.SetVertexData(0, 1, data));
    EXPECT_TRUE(mesh.SetVertexData(3, channel, data));
}

TEST_F(MeshChannels, OwnFaceIndicesNumberTheVerticesTheyUse) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 2, 1); // 6 vertices, 4 faces
    int channel = mesh.AddChannel(NewMaterial());
    // Vertices are numbered in order of first use: 5, 1, 4 become 0, 1, 2, then 4 and 1 repeat as
    // 2 and 1, and 2 becomes 3.
    WORD subset[] = {5, 1, 4, 4, 1, 2};
    ASSERT_TRUE(mesh.SetChannelFaceIndices(channel, 6, subset));
    const ZMMeshChannel *c = mesh.GetChannel(channel);
    ASSERT_NE(c->Vertices, nullptr);
    EXPECT_EQ(std::vector<WORD>(c->Vertices->Begin(), c->Vertices->End()), (std::vector<WORD>{5, 1, 4, 2}));
    EXPECT_EQ(std::vector<WORD>(c->FaceIndices->Begin(), c->FaceIndices->End()),
              (std::vector<WORD>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(c->VertexCount, 4);

    // Index 6 is one past the last vertex; the call has to refuse the list before it changes
    // anything.
    WORD outside[] = {0, 1, 6};
    EXPECT_FALSE(mesh.SetChannelFaceIndices(channel, 3, outside));
    EXPECT_EQ(c->VertexCount, 4) << "unchanged";

    // No indices means the channel covers the whole mesh again, so the count returns to 6.
    EXPECT_TRUE(mesh.SetChannelFaceIndices(channel, 0, nullptr));
    EXPECT_EQ(c->Vertices, nullptr);
    EXPECT_EQ(c->VertexCount, 6);
}

TEST_F(MeshChannels, RemovingByMaterialRemovesEveryChannelOfIt) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 1, 1);
    ZMMaterial *a = NewMaterial(), *b = NewMaterial();
    mesh.AddChannel(a);
    mesh.AddChannel(b);
    mesh.AddChannelExt(nullptr, FALSE, CHANNELTYPE_FLOAT1);
    mesh.SetChannelMaterial(2, a);
    EXPECT_EQ(mesh.GetChannelMaterial(2), nullptr) << "a typed channel keeps no material";
    mesh.AddChannel(NewMaterial());
    // SetChannelMaterial can give two channels one material, which AddChannel would not; channels
    // 0 and 3 now both have it.
    mesh.SetChannelMaterial(3, a);
    EXPECT_TRUE(mesh.RemoveChannel(a));
    ASSERT_EQ(mesh.GetChannelCount(), 2);
    // Channels 0 and 3 are gone, and the two left close up to 0 and 1 in their old order.
    EXPECT_EQ(mesh.GetChannelMaterial(0), b);
    EXPECT_EQ(mesh.GetChannelType(1), CHANNELTYPE_FLOAT1);
}

TEST_F(MeshChannels, EveryVertexBufferIndexIsGivenBackOnce) {
    ZMRasterizer *rasterizer = Manager()->GetRasterizerCount() ? Manager()->GetRasterizer(0) : nullptr;
    ASSERT_NE(rasterizer, nullptr);
    DWORD indices[2];
    {
        // The mesh lives in this block so that its destructor gives back the second index before
        // the last check.
        ZMMesh mesh(&m_Engine.Context());
        MakeGrid(mesh, 1, 1);
        mesh.AddChannel(NewMaterial());
        mesh.AddChannel(NewMaterial());
        indices[0] = mesh.GetChannel(0)->VertexBufferIndex;
        indices[1] = mesh.GetChannel(1)->VertexBufferIndex;
        ASSERT_NE(indices[0], 0u);
        EXPECT_NE(indices[0], indices[1]);
        // The other channel moves to number 0 but keeps its buffer index, which is why both
        // indices were noted beforehand.
        mesh.RemoveChannel(0);
        EXPECT_FALSE(rasterizer->IsObjectIndexUsed(indices[0], ZM_OBJECTKIND_MESHVB));
        EXPECT_TRUE(rasterizer->IsObjectIndexUsed(indices[1], ZM_OBJECTKIND_MESHVB));
    }
    EXPECT_FALSE(rasterizer->IsObjectIndexUsed(indices[1], ZM_OBJECTKIND_MESHVB));
}

TEST_F(MeshChannels, ActivationAndLightingFlags) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 1, 1);
    mesh.AddChannel(NewMaterial());
    mesh.AddChannel(NewMaterial());
    DWORD stamp = mesh.GetChangeStamp();
    mesh.ActivateChannel(0, TRUE);
    EXPECT_EQ(mesh.GetChangeStamp(), stamp) << "no change, no stamp";
    mesh.ActivateChannel(0, FALSE);
    EXPECT_NE(mesh.GetChangeStamp(), stamp);
    EXPECT_FALSE(mesh.IsChannelActive(0));
    mesh.ActivateAllChannels(FALSE);
    EXPECT_FALSE(mesh.IsChannelActive(1));
    mesh.LitChannel(1, FALSE);
    EXPECT_FALSE(mesh.IsChannelLit(1));
    mesh.SetChannelFlags(1, YXCHANNEL_SAMEUV);
    ZMDWORD stride = 0;
    // With YXCHANNEL_SAMEUV the channel answers with the coordinates of the main set, channel -1:
    // the same pointer and the same stride.
    EXPECT_EQ(mesh.GetTextureCoordinatesPtr(&stride, 1), mesh.GetTextureCoordinatesPtr(&stride, -1));
    EXPECT_EQ(stride, 32u);
    EXPECT_EQ(mesh.GetChannelFlags(7), 0u);
    EXPECT_FALSE(mesh.IsChannelActive(7));
}

namespace {

ZMRecordingDriverScript StagesScript(DWORD iStages) {
    ZMRecordingDriverScript script;
    script.caps3D.MaxNumberTextureStage = iStages;
    return script;
}

// Materials only test whether a texture is there; this one is never used.
ZMTexture *SomeTexture() {
    return reinterpret_cast<ZMTexture *>(0x1000);
}

} // namespace

TEST_F(MeshChannels, ALightMapJoinsTheMainPassWhenASecondStageAcceptsIt) {
    // One stage leaves no room for the light map, and a refused stage state rules it out even with
    // two; both cases fall back to a pass of its own.
    struct Case {
        DWORD stages;
        bool refuse;
        bool singlePass;
    } cases[] = {{2, false, true}, {1, false, false}, {2, true, false}};
    for (const Case &c : cases) {
        ZMRasterizerCallLog log;
        ZMRecordingRasterizer rasterizer(&log, {StagesScript(c.stages)});
        rasterizer.Start(nullptr);
        ZMRasterizerContext *context = rasterizer.GetDriver(0)->CreateContext();
        if (c.refuse)
            log.FailOn("SetTextureStageState");
        ZMMesh mesh(&m_Engine.Context());
        MakeGrid(mesh, 1, 1);
        ZMMaterial *base = NewMaterial(), *lightMap = NewMaterial();
        // The texture matters: a channel without one would get its own pass whatever the stages
        // allow.
        lightMap->SetTexture(SomeTexture());
        mesh.SetFaceMaterial(0, base);
        mesh.SetFaceMaterial(1, base);
        int channel = mesh.AddChannel(lightMap);
        mesh.PrepareMaterials(context);
        EXPECT_EQ(mesh.GetSinglePassChannels().Size(), c.singlePass ? 1 : 0) << c.stages << " stages";
        EXPECT_EQ(bool(mesh.GetChannelFlags(channel) & YXCHANNEL_MONO), c.singlePass);
        EXPECT_EQ(bool(mesh.GetChannelFlags(channel) & YXCHANNEL_LAST), !c.singlePass);
        EXPECT_EQ(bool(mesh.GetChannelMode() & ZM_CHANNELMODE_OWNPASS), !c.singlePass);
        EXPECT_FALSE(mesh.IsChannelLit(channel)) << "a modulating channel is not lit";
        if (c.singlePass) {
            const ZMRasterizerCall *combine = nullptr;
            for (const ZMRasterizerCall &call : log.GetCalls())
                if (call.name == "SetTextureStageState" && call.args[1] == YXTSS_COMBINEPRESET)
                    combine = &call;
            ASSERT_NE(combine, nullptr);
            EXPECT_EQ(combine->args[0], 1u) << "stage 1";
            // The preset holds the source blend shifted up by four bits, with the destination
            // blend below it.
            EXPECT_EQ(combine->args[2], DWORD(YXBLEND_ZERO << 4 | YXBLEND_SRCCOLOR));
        }
        rasterizer.GetDriver(0)->DestroyContext(context);
        rasterizer.Close();
    }
}
