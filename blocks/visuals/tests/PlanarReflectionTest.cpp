// "Planar Reflection" on the recording render context: the lights mirrored
// and put back bit for bit, the owner never reflected, an override mesh
// drawn alone and taken away again, and the viewer behind the mirror.

#include "blocks/visuals/VisualsLibrary.h"
#include "blocks/visuals/Visuals_internal.h"
#include "blocks/visuals/ZMPlanarGeometry.h"
#include "blocks/visuals/tests/PlanarTestScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "render/entities/ZMLight.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Calls the reflection callback directly on a small scene and judges it by the recorded rasterizer
// calls, the render states and what it leaves on the entities. ReflectionScene builds the mirror,
// a cube with a child, two lights and the block; its constructor arguments choose between stencil
// and clip planes. Callback empties the log first, so what Draws returns belongs to the latest
// callback alone. The last test also sends the block through the frame loop, to check its On and
// Off inputs.
enum { kGroups, kNormal };
enum { kDiscard };

class ReflectionScene {
public:
    // The defaults give eight stencil bits and no clip planes; (0, 6) leaves the block nothing but
    // clip planes to confine the reflection with.
    explicit ReflectionScene(int iStencilBits = 8, DWORD iClipPlanes = 0)
        : m_Kit({.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}},
                 .render = ZMBlockTestRender::Recording,
                 .stencilBits = iStencilBits,
                 .clipPlanes = iClipPlanes}) {
        m_Owner = ZMMakePlate(m_Kit, "Mirror", 2, YxVector(0, -1, 8));
        const YxBbox cube(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f));
        m_Cube = m_Kit.MakeEntity("Cube", YxVector(0, 0.5f, 8), nullptr, m_Kit.MakeBoxMesh("Cube", cube));
        // The child gets no group of its own, so its draw shows that the cube's hierarchy is
        // followed.
        m_Child = m_Kit.MakeEntity("Child", YxVector(1, 0.5f, 8), m_Cube, m_Kit.MakeBoxMesh("Child", cube));
        ZMSetGroupMesh(m_Kit, m_Cube, "Reflected Object", 1);
        m_Lights[0] = m_Kit.MakeLight("Light 1", YxVector(0.5f, 6, 8));
        m_Lights[1] = m_Kit.MakeLight("Light 2", YxVector(-3, 2.25f, 1.5f));
        // The turn about a skew axis fills this light's matrix with rounded fractions, which makes
        // the later bitwise comparison a strict one.
        m_Lights[1]->Rotate(0.3f, 1, 0.2f, 0.7f);
        m_Block = m_Graph.AddBlock("Planar Reflection");
        m_Graph.Mirror(m_Block);
        m_Graph.AttachTo(m_Owner);
        m_Loop.Watch(m_Graph);
        for (ZMLight *light : m_Lights)
            if (!Render()->IsObjectAttached(light))
                Render()->AddObject(light);
    }
    ZM2_3D::ZMRenderContext *Render() { return m_Kit.RenderContext(); }
    ZMRasterizerCallLog &Log() { return *m_Kit.RasterizerLog(); }
    void Callback() {
        Log().Clear();
        Visuals::ZMPlanarReflectionPreRender(Render(), m_Owner, m_Block->GetID());
    }
    // The index counts of the draws, in order.
    std::vector<size_t> Draws() {
        // Index counts tell the meshes apart: a box has 6 faces of 2 triangles, so 36 indices, and
        // the quad has 6.
        std::vector<size_t> draws;
        for (const ZMRasterizerCall &call : Log().GetCalls())
            if (call.name == "DrawPrimitive")
                draws.push_back(call.vertices.indices.size());
        return draws;
    }

    // The graph and the loop are built from the kit, so the kit must stay declared before them.
    ZMBlockTestContext m_Kit;
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZM3dEntity *m_Owner = nullptr;
    ZM3dEntity *m_Cube = nullptr;
    ZM3dEntity *m_Child = nullptr;
    ZMLight *m_Lights[2] = {};
    ZMBehavior *m_Block = nullptr;
};

TEST(PlanarReflection, TheLightsAreMirroredDuringTheDrawThenRestoredBitForBitAndReapplied) {
    ReflectionScene scene;
    // Taken by value, because the comparison below reads the live matrices after the callback.
    YxMatrix before[2];
    for (int i = 0; i < 2; ++i)
        before[i] = scene.m_Lights[i]->GetWorldMatrix();
    scene.Callback();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(&before[i], &scene.m_Lights[i]->GetWorldMatrix(), sizeof(YxMatrix)), 0) << i;
    // The lights went to the rasterizer mirrored about y = -1 (6 to -8, 2.25 to -4.25), then as they are.
    std::vector<float> firstLightHeights;
    for (const ZMRasterizerCall &call : scene.Log().GetCalls())
        if (call.name == "SetLight" && call.args[0] == 0)
            firstLightHeights.push_back(call.light.Position.y);
    ASSERT_GE(firstLightHeights.size(), 2u);
    // Either light may sit in slot 0, so both mirrored heights are accepted: 2 * -1 - 6 = -8 and 2
    // * -1 - 2.25 = -4.25.
    bool mirrored = false;
    for (float y : firstLightHeights)
        mirrored = mirrored || std::abs(y - -8.0f) < 1e-4f || std::abs(y - -4.25f) < 1e-4f;
    EXPECT_TRUE(mirrored);
    // The last position sent decides: restoring the entities alone would leave the rasterizer with
    // a light below the mirror.
    const float last = firstLightHeights.back();
    EXPECT_TRUE(std::abs(last - 6) < 1e-4f || std::abs(last - 2.25f) < 1e-4f) << last;
}

TEST(PlanarReflection, TheOwnerIsNeverReflectedAndTheHierarchyFollowsItsObject) {
    ReflectionScene scene;
    // In group 1 the owner qualifies just as the cube does, so only the block's own exclusion can
    // keep it out of the draws.
    ZMSetGroupMesh(scene.m_Kit, scene.m_Owner, "Reflected Object", 1);
    // With discarding on, the mirror would also be drawn into the stencil and add a third 36 to
    // the list.
    scene.m_Graph.SetSetting(scene.m_Block, kDiscard, FALSE);
    scene.Callback();
    EXPECT_EQ(scene.Draws(), (std::vector<size_t>{36, 36})) << "the cube and its child, never the mirror";
    // The cube at y = 0.5 above a mirror at y = -1 is drawn at y = -2.5.
    const ZMRasterizerCall *world = nullptr;
    for (const ZMRasterizerCall &call : scene.Log().GetCalls()) {
        // Keeps the first world matrix alone, which belongs to the cube; later ones don't replace
        // it.
        if (call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_WORLD && !world)
            world = &call;
    }
    ASSERT_NE(world, nullptr);
    // The height is 2 * -1 - 0.5 = -2.5, and the -1 at [1][1] below shows that the y axis is
    // flipped.
    EXPECT_NEAR(world->matrix[3][1], -2.5f, 1e-5f);
    EXPECT_NEAR(world->matrix[1][1], -1.0f, 1e-5f);
    EXPECT_EQ(scene.m_Kit.RenderContext()->GetWorldTransformationMatrix()[3][1], -1.0f)
        << "back to the owner's";
}

TEST(PlanarReflection, AnOverrideMeshIsDrawnAloneAndTheObjectKeepsItsMeshesAndFlags) {
    ReflectionScene scene;
    ZMMesh *quad = scene.m_Kit.MakeQuadMesh("Override", 1);
    ZMMesh *own = scene.m_Cube->GetCurrentMesh();
    ZMSetGroupMesh(scene.m_Kit, scene.m_Cube, "Reflected Object", 1, quad);
    scene.m_Graph.SetSetting(scene.m_Block, kDiscard, FALSE);
    const ZMDWORD flags = scene.m_Cube->GetMoveableFlags();
    scene.Callback();
    // A child drawn as well would add a 36.
    EXPECT_EQ(scene.Draws(), (std::vector<size_t>{6})) << "the quad, and no child";
    EXPECT_EQ(scene.m_Cube->GetCurrentMesh(), own);
    // A count of 2 would mean that the override stayed on the cube.
    EXPECT_EQ(scene.m_Cube->GetMeshCount(), 1);
    // Compares this one bit with its value before the callback; a change in another flag would go
    // unnoticed.
    EXPECT_EQ(scene.m_Cube->GetMoveableFlags() & YX_MOVEABLE_INDIRECTMATRIX,
              flags & YX_MOVEABLE_INDIRECTMATRIX);

    // An override the object holds already stays among its meshes.
    scene.m_Cube->AddMesh(quad);
    scene.Callback();
    EXPECT_EQ(scene.m_Cube->GetMeshCount(), 2);
    EXPECT_EQ(scene.m_Cube->GetCurrentMesh(), own);
}

TEST(PlanarReflection, WithStencilTheMirrorIsMarkedFirstAndTheReflectionKeptInsideIt) {
    ReflectionScene scene;
    scene.Callback();
    const std::vector<size_t> draws = scene.Draws();
    ASSERT_EQ(draws.size(), 3u) << "the mirror into the stencil, then the cube and its child";
    // Function and mask still hold the values of the reflection pass; the enable state is what
    // goes back to its former value.
    EXPECT_EQ(scene.Render()->GetState(YXRENDERSTATE_STENCILFUNC), DWORD(YXCMP_EQUAL));
    EXPECT_EQ(scene.Render()->GetState(YXRENDERSTATE_STENCILMASK), 0x1u);
    EXPECT_EQ(scene.Render()->GetState(YXRENDERSTATE_STENCILENABLE), 0u) << "off before";
    EXPECT_EQ(scene.m_Owner->GetMoveableFlags() & YX_MOVEABLE_STENCILONLY, 0u);
}

TEST(PlanarReflection, WithoutStencilClipPlanesConfineItAndTheirStateEndsAsItBegan) {
    // Starting with plane 0 enabled tells a real restore from a plain reset to 0.
    for (const DWORD before : {DWORD(0), DWORD(1)}) {
        ReflectionScene scene(0, 6);
        scene.Render()->SetState(YXRENDERSTATE_CLIPPLANEENABLE, before);
        scene.Callback();
        std::vector<DWORD> slots;
        bool allFour = false;
        for (const ZMRasterizerCall &call : scene.Log().GetCalls()) {
            if (call.name == "SetUserClipPlane")
                slots.push_back(call.args[0]);
            // 15 is binary 1111, planes 0 to 3 enabled together.
            allFour = allFour || (call.name == "SetRenderState" &&
                                  call.args[0] == YXRENDERSTATE_CLIPPLANEENABLE && call.args[1] == 15);
        }
        // Pins the order in which the slots are filled as well as which ones are used.
        EXPECT_EQ(slots, (std::vector<DWORD>{2, 0, 1, 3})) << before;
        EXPECT_TRUE(allFour) << before;
        EXPECT_EQ(scene.Render()->GetState(YXRENDERSTATE_CLIPPLANEENABLE), before);
        EXPECT_EQ(scene.Draws().size(), 2u) << "the cube and its child, no stencil pass";
    }
}

TEST(PlanarReflection, AViewerBehindTheMirrorSeesNoReflectionAndOffStopsIt) {
    ReflectionScene scene;
    // The plate faces up, so at y = 1 the viewpoint at the origin lies below its plane.
    scene.m_Owner->SetPosition(0, 1, 8);
    scene.Callback();
    EXPECT_TRUE(scene.Draws().empty());

    scene.m_Graph.Activate(0);
    EXPECT_EQ(scene.m_Loop.Frame().fired, std::vector<std::string>{"Exit On"});
    // The block asks to run again next frame until Off makes it return ZMBR_OK.
    EXPECT_EQ(scene.m_Loop.LastResult(scene.m_Block), ZMBR_ACTIVATENEXTFRAME);
    scene.m_Graph.Activate(1);
    EXPECT_EQ(scene.m_Loop.Frame().fired, std::vector<std::string>{"Exit Off"});
    EXPECT_EQ(scene.m_Loop.LastResult(scene.m_Block), ZMBR_OK);
}

} // namespace
