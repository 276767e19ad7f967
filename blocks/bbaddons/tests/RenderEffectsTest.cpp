// "Gauge" on 2D entities and sprites, "Volumetric Fog" against its formula,
// and "Replace Rendering" on the recording render context.

#include "BBAddonsFixture.h"
#include "blocks/bbaddons/BBAddons_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "foundation/geometry/YxRect.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMSprite.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

const Pins kGaugePins = {
    {"On", "Off"},
    {"Exit On", "Exit Off"},
    {{"Bar Progression", GUID_PERCENTAGE}, {"Orientation", GUID_SPRITETEXTALIGNMENT}, {"Stretch", GUID_BOOL}},
    {}};
const Pins kFogPins = {{"On", "Off"},
                       {"Exit On", "Exit Off"},
                       {{"Material", GUID_MATERIAL}, {"FogDensity", GUID_PERCENTAGE}, {"Group", GUID_GROUP}},
                       {}};
const Pins kReplacePins = {{"On", "Off"},
                           {"Exit On", "Exit Off"},
                           {{"In Material", GUID_MATERIAL}, {"Out Material", GUID_MATERIAL}},
                           {}};

void ExpectRect(const YxRect &iRect, const YxRect &iExpected) {
    EXPECT_FLOAT_EQ(iRect.left, iExpected.left);
    EXPECT_FLOAT_EQ(iRect.top, iExpected.top);
    EXPECT_FLOAT_EQ(iRect.right, iExpected.right);
    EXPECT_FLOAT_EQ(iRect.bottom, iExpected.bottom);
}

class Gauge : public ::testing::Test {
protected:
    template <class T> T *Make(ZM_CLASSID iClass, const char *iName, const YxRect &iRect) {
        auto *entity = static_cast<T *>(m_Kit.Context().CreateObject(iClass, iName));
        entity->SetRect(iRect);
        entity->Show(ZMSHOW);
        return entity;
    }
    ZMBehavior *Attach(ZMBlockGraph &ioGraph, ZM2dEntity *iEntity, float iProgression, int iOrientation,
                       BOOL iStretch) {
        ZMBehavior *block = ioGraph.AddBlock("Gauge", iEntity);
        AddPins(block, kGaugePins);
        ioGraph.Mirror(block);
        ioGraph.SendCallback(block, ZMBEHAVIOR_CALLBACK_ATTACH);
        ioGraph.SetInput(block, 0, iProgression);
        ioGraph.SetInput(block, 1, iOrientation);
        ioGraph.SetInput(block, 2, iStretch);
        return block;
    }
    static YxRect RectOf(ZM2dEntity *iEntity) {
        YxRect rect;
        iEntity->GetRect(rect);
        return rect;
    }

    ZMBlockTestContext m_Kit{{.modules = {BBAddonsModule()}}};
};

TEST_F(Gauge, EachOrientationShrinksTheRectangle) {
    const YxRect start(10, 20, 110, 40);
    struct Case {
        int orientation;
        float progression;
        YxRect expected;
    };
    const Case cases[] = {
        {4, 0.5f, {10, 20, 60, 40}},   {1, 0, {60, 30, 60, 30}},     {1, 0.5f, {35, 25, 85, 35}},
        {2, 0.5f, {-40, 20, 10, 40}},  {8, 0.5f, {10, 10, 110, 20}}, {16, 0.5f, {10, 20, 110, 30}},
        {32, 0.5f, {10, 25, 110, 35}}, {64, 0.5f, {35, 20, 85, 40}}, {3, 0.5f, {10, 20, 110, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orientation);
        ZM2dEntity *bar = Make<ZM2dEntity>(ZMCID_2DENTITY, "Bar", start);
        ZMBlockGraph graph(m_Kit.Context());
        ZMBehavior *block = Attach(graph, bar, c.progression, c.orientation, TRUE);
        EXPECT_EQ(graph.Frame({0}), Names{"Exit On"});
        EXPECT_EQ(ZMBlockGraph::Result(block), 1);
        ExpectRect(RectOf(bar), c.expected);
        EXPECT_FALSE(bar->IsUsingSourceRect());
    }
}

TEST_F(Gauge, WithoutStretchTheSpriteIsCut) {
    auto *sprite = Make<ZMSprite>(ZMCID_SPRITE, "Sprite", YxRect(0, 0, 128, 32));
    ASSERT_TRUE(sprite->Create(128, 32));
    ZMBlockGraph graph(m_Kit.Context());
    Attach(graph, sprite, 0.5f, 4, FALSE);
    graph.Frame({0});
    YxRect source;
    sprite->GetSourceRect(source);
    EXPECT_TRUE(sprite->IsUsingSourceRect());
    ExpectRect(source, YxRect(0, 0, 64, 32));
    ExpectRect(RectOf(sprite), YxRect(0, 0, 64, 32));
}

TEST_F(Gauge, DetachingGivesTheAttachedRectangleBackAndOffStops) {
    const YxRect start(10, 20, 110, 40);
    ZM2dEntity *bar = Make<ZM2dEntity>(ZMCID_2DENTITY, "Bar", start);
    ZMBlockGraph graph(m_Kit.Context());
    ZMBehavior *block = Attach(graph, bar, 0.25f, 4, FALSE);
    graph.Frame({0});
    ExpectRect(RectOf(bar), YxRect(10, 20, 35, 40));
    EXPECT_EQ(graph.Frame({1}), Names{"Exit Off"});
    EXPECT_EQ(ZMBlockGraph::Result(block), 0);
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_DETACH);
    ExpectRect(RectOf(bar), start);
    EXPECT_FALSE(bar->IsUsingSourceRect());
    YxRect source;
    bar->GetSourceRect(source);
    ExpectRect(source, YxRect(0, 0, 1, 1));
}

TEST_F(Gauge, DetachingLoadsTheSceneInitialValueWhenThereIsOne) {
    ZM2dEntity *bar = Make<ZM2dEntity>(ZMCID_2DENTITY, "Bar", YxRect(0, 0, 50, 50));
    ASSERT_EQ(m_Kit.Level()->AddObject(bar), ZMERR_OK);
    ZMScene *scene = m_Kit.LevelScene();
    scene->Activate(bar, FALSE);
    ASSERT_TRUE(scene->SetObjectInitialValue(bar, bar->Save(nullptr, 0)));
    bar->SetRect(YxRect(10, 20, 110, 40));
    ZMBlockGraph graph(m_Kit.Context());
    ZMBehavior *block = Attach(graph, bar, 0.5f, 4, TRUE);
    graph.Frame({0});
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_DETACH);
    ExpectRect(RectOf(bar), YxRect(0, 0, 50, 50));
}

TEST_F(Gauge, ANewTargetGetsTheBarAndThePreviousOneItsRectangleBack) {
    ZM2dEntity *first = Make<ZM2dEntity>(ZMCID_2DENTITY, "First", YxRect(0, 0, 100, 10));
    ZM2dEntity *second = Make<ZM2dEntity>(ZMCID_2DENTITY, "Second", YxRect(0, 20, 40, 30));
    ZMBlockGraph graph(m_Kit.Context());
    ZMBehavior *block = Attach(graph, first, 0.5f, 4, TRUE);
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    ASSERT_EQ(block->GetLocalParameterCount(), 2);
    EXPECT_EQ(block->GetLocalParameterObject(1), first);
    graph.Frame({0});
    ExpectRect(RectOf(first), YxRect(0, 0, 50, 10));
    ZMSetBlockTarget(m_Kit.Context(), block, second);
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_EQ(block->GetLocalParameterObject(1), second);
    ExpectRect(RectOf(first), YxRect(0, 0, 100, 10));
    graph.Frame({});
    ExpectRect(RectOf(second), YxRect(0, 20, 20, 30));
    ExpectRect(RectOf(first), YxRect(0, 0, 100, 10));
}

class Effects : public ::testing::Test {
protected:
    ZMMaterial *Material(const char *iName, const YxColor &iDiffuse) {
        auto *material = static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, iName));
        material->SetDiffuse(iDiffuse);
        return material;
    }

    ZMBlockTestContext m_Kit{{.modules = {BBAddonsModule()}, .render = ZMBlockTestRender::Recording}};
};

// The fog coordinate of the vertex as the fog defines it, for unrotated, unscaled entities.
float FogV(const YxVector &iEye, const YxVector &iVertex, float iPlaneHeight, float iDensity) {
    const float h = iEye.y - iPlaneHeight;
    const float up = iEye.y - iVertex.y;
    const float along = -(iEye.z - iVertex.z);
    if (!(up + 0.001f > h))
        return 0;
    return h < 0 ? along * iDensity : along * (iDensity - h * iDensity / up);
}

TEST_F(Effects, VolumetricFogWritesTheFogCoordinatesBelowThePlane) {
    ZMMaterial *fogMaterial = Material("Fog", YxColor(1, 1, 1, 1));
    ZMMesh *mesh = m_Kit.MakeBoxMesh("Box", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)));
    ZM3dEntity *object = MakeObject3D(m_Kit, "Object", mesh, YxVector(0, 0, 10));
    ZM3dEntity *plane = m_Kit.MakeEntity("Plane", YxVector(0, -1, 0));
    ZM2_3D::ZMRenderContext *render = m_Kit.RenderContext();
    ZM3dEntity *view = render->GetViewpoint();
    ASSERT_NE(view, nullptr);
    ZMBlockGraph graph(m_Kit.Context());
    ZMBehavior *block = graph.AddBlock("Volumetric Fog", plane);
    AddPins(block, kFogPins);
    graph.Mirror(block);
    graph.SetObject(block, 0, fogMaterial);
    graph.SetInput(block, 1, 0.5f);
    for (float eyeHeight : {3.0f, -4.0f}) {
        SCOPED_TRACE(eyeHeight);
        const YxVector eye(0, eyeHeight, 0);
        view->SetPosition(&eye);
        ASSERT_EQ(BBAddons::ZMVolumetricFogRender(render, object, block), 0);
        const int channel = mesh->GetChannelByMaterial(fogMaterial);
        ASSERT_GE(channel, 0);
        ZMDWORD uvStride = 0, positionStride = 0;
        auto *uv = static_cast<const BYTE *>(mesh->GetTextureCoordinatesPtr(&uvStride, channel));
        auto *positions = static_cast<const BYTE *>(mesh->GetPositionsPtr(&positionStride));
        for (int i = 0; i < mesh->GetVertexCount(); ++i) {
            const YxVector local = *reinterpret_cast<const YxVector *>(positions + i * positionStride);
            const YxVector world(local.x, local.y, local.z + 10);
            const float v = reinterpret_cast<const float *>(uv + i * uvStride)[1];
            EXPECT_NEAR(v, FogV(eye, world, -1, 0.5f), 1e-4f) << i;
            if (eyeHeight > 0 && local.y > 0) {
                EXPECT_EQ(v, 0.0f) << "above the plane";
            }
            if (eyeHeight < 0 && local.y < 0) {
                EXPECT_GT(v, 0.0f) << "on the plane, seen from below";
            }
        }
    }
    EXPECT_EQ(mesh->GetChannelByMaterial(fogMaterial), 0) << "one channel, added once";
    ZMBlockGraph untargeted(m_Kit.Context());
    ZMBehavior *lost = untargeted.AddBlock("Volumetric Fog", m_Kit.MakeObject("Not an entity"));
    AddPins(lost, kFogPins);
    EXPECT_EQ(BBAddons::ZMVolumetricFogRender(render, object, lost), 40964);
}

TEST_F(Effects, VolumetricFogRunsUntilOffAndLeavesTheChannel) {
    ZMMaterial *fogMaterial = Material("Fog", YxColor(1, 1, 1, 1));
    ZMMesh *mesh = m_Kit.MakeBoxMesh("Box", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)));
    ZM3dEntity *object = MakeObject3D(m_Kit, "Object", mesh, YxVector(0, 0, 10));
    m_Kit.RenderContext()->AddObject(object);
    m_Kit.MakeCamera("Eye", YxVector(0, 0, -5), true);
    ZMBlockGraph graph(m_Kit.Context());
    ZMBehavior *block = graph.AddBlock("Volumetric Fog", m_Kit.MakeEntity("Plane", YxVector(0, 5, 0)));
    AddPins(block, kFogPins);
    graph.Mirror(block);
    graph.SetObject(block, 0, fogMaterial);
    graph.SetObject(block, 2, m_Kit.MakeGroup("Fogged", {object, m_Kit.MakeObject("Not 3D")}));
    graph.AttachTo(m_Kit.MakeObject("Owner"));
    ZMFrameLoop loop(m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext());
    loop.Watch(graph);
    graph.Activate(0);
    loop.Run(2);
    EXPECT_EQ(loop.LastResult(block), 1);
    EXPECT_GE(mesh->GetChannelByMaterial(fogMaterial), 0);
    graph.Activate(1);
    loop.Run(1);
    EXPECT_EQ(loop.LastResult(block), 0);
    EXPECT_GE(mesh->GetChannelByMaterial(fogMaterial), 0);
}

TEST_F(Effects, ReplaceRenderingDrawsTheOutMaterialAndPutsTheInMaterialBack) {
    ZMMaterial *in = Material("In", YxColor(1, 0, 0, 1));
    ZMMaterial *out = Material("Out", YxColor(0, 1, 0, 1));
    m_Kit.MakeCamera("Eye", YxVector(0, 0, -5), true);
    // Lit drawing sets each material on the rasterizer.
    m_Kit.MakeLight("Light", YxVector(0, 5, 0));
    for (BOOL perObject : {FALSE, TRUE}) {
        SCOPED_TRACE(perObject);
        ZMMesh *mesh =
            m_Kit.MakeBoxMesh("Box", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)), 0xFFFFFFFF, in);
        mesh->SetLitMode(YX_LITMESH);
        ZM3dEntity *object = MakeObject3D(m_Kit, "Object", mesh, YxVector(0, 0, 10));
        m_Kit.RenderContext()->AddObject(object);
        ZMBlockGraph graph(m_Kit.Context());
        ZMBehavior *block = graph.AddBlock("Replace Rendering", object);
        AddPins(block, kReplacePins);
        graph.Mirror(block);
        graph.SetObject(block, 0, in);
        graph.SetObject(block, 1, out);
        graph.SetSetting(block, 0, perObject);
        graph.AttachTo(m_Kit.MakeObject("Owner"));
        ZMFrameLoop loop(m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext());
        loop.Watch(graph);
        graph.Activate(0);
        loop.Run(1);
        m_Kit.RasterizerLog()->Clear();
        loop.Run(1);
        std::vector<float> greens, reds;

        for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls()) {
            if (call.name != "SetMaterial")
                continue;
            greens.push_back(call.material.Diffuse[1]);
            reds.push_back(call.material.Diffuse[0]);
        }
        EXPECT_NE(std::find(greens.begin(), greens.end(), 1.0f), greens.end())
            << "drawn with the out material";
        EXPECT_EQ(std::find(reds.begin(), reds.end(), 1.0f), reds.end()) << "never with the in material";
        EXPECT_EQ(mesh->GetMaterial(0), in);
        EXPECT_EQ(loop.LastResult(block), 1);
        graph.Activate(1);
        loop.Run(1);
        m_Kit.RenderContext()->RemoveObject(object);
    }
}

} // namespace
