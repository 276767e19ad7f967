// "Sky Around", "Clouds Around" and "Sky Around(CubeMap)" frame by frame on
// the recording render context: the cube each makes, the projection it is
// drawn with and what the drawing puts back, the background clearing of the
// player's context, and what deletion leaves.

#include "blocks/worldenv/WorldEnvLibrary.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The records as the blocks' buffers hold them.
struct SkyRecord {
    // Holds the value after limiting: an input of 1.5 is read back as 1.
    float distortion;
    // The camera's projection, kept by the block so that it can be put back after the cube is
    // drawn.
    YxMatrix saved;
    ZM3dEntity *entity;
    BOOL active;
};
// The orientation pointer sits before the entity, so Entity(), which reads a SkyRecord, would
// return the wrong object for this block. Its tests read this record directly.
struct CloudsRecord {
    float distortion;
    YxMatrix saved;
    ZM3dEntity *orientation;
    ZM3dEntity *entity;
    BOOL active;
};
// Starts with the material's saved effect, which shifts the members after it, so this block too
// must be read through its own record and not through Entity().
struct CubeMapRecord {
    ZMDWORD savedEffect;
    float distortion;
    YxMatrix saved;
    ZM3dEntity *entity;
    BOOL active;
    ZMBehavior *behavior;
};

constexpr int kDistortion = 6;
// The sides differ on purpose of the aspect check: a view that fills the window is 80 / 40 = 2
// times as wide as high, so the vertical scale is twice the horizontal one.
constexpr int kWidth = 80, kHeight = 40;

// What a probe hung after a cube's own callbacks sees while the cube is drawn and after.
struct Probe {
    int draws = 0;
    YxMatrix during;
    YxMatrix after;
    // 99 is neither 0 nor 1, so a state that no probe has read cannot pass for off or on.
    DWORD zWrite = 99, zEnable = 99, zWriteAfter = 99, zEnableAfter = 99;
    int effect = -1;
    int texGen = -1;
    // Optional. While it is null, ProbeBefore leaves effect and texGen at -1.
    ZMMaterial *material = nullptr;
};

// Records the state the cube is drawn with. The probe arrives as a plain pointer, so whoever
// attaches this callback must pass a Probe, as Hang does.
void ProbeBefore(ZMRenderContext *iRender, ZMRenderObject *, void *iProbe) {
    auto *probe = static_cast<Probe *>(iProbe);
    auto *render = static_cast<ZM2_3D::ZMRenderContext *>(iRender);
    ++probe->draws;
    probe->during = render->GetProjectionTransformationMatrix();
    probe->zWrite = render->GetState(YXRENDERSTATE_ZWRITEENABLE);
    probe->zEnable = render->GetState(YXRENDERSTATE_ZENABLE);
    if (probe->material) {
        probe->effect = probe->material->GetEffect();
        if (ZMParameter *texGen = probe->material->GetEffectParameter())
            texGen->GetValue(&probe->texGen);
    }
}

// Takes the same readings once the cube is drawn. It leaves the draw count alone, so one drawing
// counts as one.
void ProbeAfter(ZMRenderContext *iRender, ZMRenderObject *, void *iProbe) {
    auto *probe = static_cast<Probe *>(iProbe);
    auto *render = static_cast<ZM2_3D::ZMRenderContext *>(iRender);
    probe->after = render->GetProjectionTransformationMatrix();
    probe->zWriteAfter = render->GetState(YXRENDERSTATE_ZWRITEENABLE);
    probe->zEnableAfter = render->GetState(YXRENDERSTATE_ZENABLE);
}

// Compares bytes, not values, so a projection that was recomputed and differs by a rounding error
// fails; only an exact copy of the saved one passes.
bool SameBits(const YxMatrix &a, const YxMatrix &b) {
    return std::memcmp(&a, &b, sizeof(YxMatrix)) == 0;
}

// Sets up a level with a camera and an owner object for one block per test. Make comes first and
// leaves the cube ready to be read from the block's record, Hang then attaches the probe, and On
// activates input 0 and draws a frame.
class SkyCubes : public ::testing::Test {
protected:
    SkyCubes() {
        // As in the player, the level draws into the render context: what joins its scene is drawn.
        m_Kit.Level()->AddRenderContext(m_Kit.RenderContext(), TRUE);
        // Placed away from the origin, so that a cube left at the origin cannot be mistaken for
        // one that follows the camera.
        m_Camera = m_Kit.MakeCamera("Camera", YxVector(3, 1, -2), true);
        m_Owner = m_Kit.MakeObject("Owner");
    }
    ZMBehavior *Make(const char *iName) {
        m_Block = m_Graph.AddBlock(iName);
        m_Graph.Mirror(m_Block);
        m_Graph.AttachTo(m_Owner);
        m_Loop.Watch(m_Graph);
        return m_Block;
    }
    // Copies local 0 afresh at each call, so a pointer the block has since cleared is seen as
    // null. Nothing checks the type: Record must be the one belonging to m_Block.
    template <class Record> Record Read() { return m_Graph.Local<Record>(m_Block, 0); }
    ZM3dEntity *Entity() { return Read<SkyRecord>().entity; }
    void Hang(ZM3dEntity *iEntity) {
        iEntity->AttachPreRenderCallBack(ProbeBefore, &m_Probe);
        iEntity->AttachPostRenderCallBack(ProbeAfter, &m_Probe);
    }
    // Turned on, then one frame drawn.
    void On() {
        m_Graph.Activate(0);
        m_Loop.Frame();
    }
    YxMatrix CameraProjection() { return m_Kit.RenderContext()->GetProjectionTransformationMatrix(); }

    // Declared before the graph and the loop because their initialisers use it, and members are
    // initialised in declaration order.
    ZMBlockTestContext m_Kit{
        {.modules = {{"WorldEnv", 1, WorldEnv::ZMGetPluginInfo, WorldEnv::RegisterBehaviorDeclarations}},
         .render = ZMBlockTestRender::Recording,
         .width = kWidth,
         .height = kHeight}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZMCamera *m_Camera = nullptr;
    ZMBeObject *m_Owner = nullptr;
    ZMBehavior *m_Block = nullptr;
    Probe m_Probe;
};

TEST_F(SkyCubes, TheSixFacedCubesHaveTheirVerticesFacesAndMaterials) {
    struct Case {
        const char *block, *entity, *mesh, *material;
        BOOL blending;
        ZMDWORD order;
    };
    // Sides 0 to 3 go round the cube (z = -10, x = 10, z = 10, x = -10), then come the top at y =
    // 10 and the bottom at y = -10. Corners are repeated for each side, which makes 6 * 4 = 24
    // vertices.
    const YxVector corners[6][4] = {
        {{-10, -10, -10}, {-10, 10, -10}, {10, 10, -10}, {10, -10, -10}},
        {{10, -10, -10}, {10, 10, -10}, {10, 10, 10}, {10, -10, 10}},
        {{10, -10, 10}, {10, 10, 10}, {-10, 10, 10}, {-10, -10, 10}},
        {{-10, -10, 10}, {-10, 10, 10}, {-10, 10, -10}, {-10, -10, -10}},
        {{10, 10, 10}, {10, 10, -10}, {-10, 10, -10}, {-10, 10, 10}},
        {{10, -10, -10}, {10, -10, 10}, {-10, -10, 10}, {-10, -10, -10}},
    };
    const float uvs[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (const Case c :
         {Case{"Sky Around", "SkyAround", "SkyAround-cube", "Sky-Cube Material %d", FALSE, 0x100000},
          Case{"Clouds Around", "CloudsAround", "CloudsAround-cube", "Fog-Cube Material %d", TRUE,
               0x10000}}) {
        SCOPED_TRACE(c.block);
        // A local graph, not m_Graph, because this test builds two blocks. No frame is run, so the
        // checks see the cube as it stands after loading.
        ZMBlockGraph graph(m_Kit.Context());
        ZMBehavior *block = graph.AddBlock(c.block);
        ZMTexture *front = static_cast<ZMTexture *>(m_Kit.Context().CreateObject(ZMCID_TEXTURE, "Front"));
        // Object input 2 must end up on the material of side 2 alone; the last check in the loop
        // expects no texture on the other five.
        graph.SetObject(block, 2, front);
        graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD);
        ZM3dEntity *entity = std::string(c.block) == "Clouds Around"
                                 ? graph.Local<CloudsRecord>(block, 0).entity
                                 : graph.Local<SkyRecord>(block, 0).entity;
        ASSERT_NE(entity, nullptr);
        EXPECT_STREQ(entity->GetName(), c.entity);
        EXPECT_FALSE(entity->IsVisible());
        EXPECT_FALSE(entity->IsPickable());
        // The mask covers both order bits, so the other block's bit must be clear: the sky gives
        // 0x380000 and the clouds 0x290000.
        EXPECT_EQ(entity->GetMoveableFlags() & 0x390000u, 0x280000u | c.order);
        EXPECT_NE(entity->GetObjectFlags() & ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0u);
        ZMMesh *mesh = entity->GetCurrentMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_STREQ(mesh->GetName(), c.mesh);
        EXPECT_EQ(mesh->GetLitMode(), YX_PRELITMESH);
        ASSERT_EQ(mesh->GetVertexCount(), 24);
        ASSERT_EQ(mesh->GetFaceCount(), 12);
        for (int k = 0; k < 6; ++k) {
            for (int v = 0; v < 4; ++v) {
                YxVector p;
                mesh->GetVertexPosition(4 * k + v, &p);
                EXPECT_TRUE(p.x == corners[k][v].x && p.y == corners[k][v].y && p.z == corners[k][v].z)
                    << k << " " << v;
                float u = -1, w = -1;
                mesh->GetVertexTextureCoordinates(4 * k + v, &u, &w);
                EXPECT_TRUE(u == uvs[v][0] && w == uvs[v][1]) << k << " " << v;
            }
            // Two triangles per side, sharing the diagonal between vertices 4k + 2 and 4k. For k =
            // 1 they are 6, 5, 4 and 6, 4, 7.
            int a, b, d;
            mesh->GetFaceVertexIndex(2 * k, a, b, d);
            EXPECT_EQ(std::vector<int>({a, b, d}), std::vector<int>({4 * k + 2, 4 * k + 1, 4 * k}));
            mesh->GetFaceVertexIndex(2 * k + 1, a, b, d);
            EXPECT_EQ(std::vector<int>({a, b, d}), std::vector<int>({4 * k + 2, 4 * k, 4 * k + 3}));
            ZMMaterial *material = mesh->GetFaceMaterial(2 * k);
            ASSERT_NE(material, nullptr);
            EXPECT_EQ(mesh->GetFaceMaterial(2 * k + 1), material);
            char name[32];
            std::snprintf(name, sizeof(name), c.material, k);
            EXPECT_STREQ(material->GetName(), name);
            EXPECT_EQ(material->GetTextureAddressMode(), YXTEXTURE_ADDRESSCLAMP);
            EXPECT_EQ(material->AlphaBlendEnabled(), c.blending);
            EXPECT_EQ(material->GetTexture(0), k == 2 ? front : nullptr);
        }
    }
}

TEST_F(SkyCubes, TheCubeMapsCubeHasEightWhiteCornersAndTwelveFaces) {
    Make("Sky Around(CubeMap)");
    ZM3dEntity *entity = Read<CubeMapRecord>().entity;
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(Read<CubeMapRecord>().behavior, m_Block);
    ZMMesh *mesh = entity->GetCurrentMesh();
    EXPECT_STREQ(entity->GetName(), "SkyAroundCubeMap");
    EXPECT_STREQ(mesh->GetName(), "SkyAroundCubeMap-cube");
    ASSERT_EQ(mesh->GetVertexCount(), 8);
    ASSERT_EQ(mesh->GetFaceCount(), 12);
    // Here the sides share their corners, so 36 indices refer to only 8 vertices. The order within
    // a triangle matters, as it sets the direction the face looks in.
    const int faces[12][3] = {{2, 1, 0}, {2, 0, 3}, {6, 2, 3}, {6, 3, 7}, {4, 6, 7}, {4, 7, 5},
                              {1, 4, 5}, {1, 5, 0}, {1, 2, 6}, {1, 6, 4}, {5, 7, 3}, {5, 3, 0}};
    for (int f = 0; f < 12; ++f) {
        int a, b, c;
        mesh->GetFaceVertexIndex(f, a, b, c);
        EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>(faces[f], faces[f] + 3)) << f;
        // The faces start without a material; the block puts its input material on them when it
        // runs.
        EXPECT_EQ(mesh->GetFaceMaterial(f), nullptr);
    }
    YxVector p;
    mesh->GetVertexPosition(4, &p);
    EXPECT_TRUE(p.x == -10 && p.y == 10 && p.z == 10);
    EXPECT_EQ(mesh->GetVertexColor(7), 0xFFFFFFFFu);
    EXPECT_EQ(mesh->GetVertexSpecularColor(7), 0xFF000000u);
}

TEST_F(SkyCubes, TheSkysProjectionWidensTheCamerasAndTheDrawingPutsItBack) {
    Make("Sky Around");
    Hang(Entity());
    struct Case {
        float distortion;
        bool cameraFov;
    };
    // Distortion 0 keeps the camera's horizontal scale and 1 brings it down to 0. 1.5 must behave
    // like 1, since the block limits the value.
    for (const Case c : {Case{0.0f, true}, Case{1.0f, false}, Case{1.5f, false}}) {
        SCOPED_TRACE(c.distortion);
        m_Graph.SetInput(m_Block, kDistortion, c.distortion);
        // The probe lives through all three rounds; without this reset the second would count 2
        // draws.
        m_Probe.draws = 0;
        On();
        ASSERT_EQ(m_Probe.draws, 1) << "the shown sky is drawn";
        // Read after the frame, when the record holds the projection that the block saved for this
        // drawing.
        const YxMatrix camera = Read<SkyRecord>().saved;
        EXPECT_TRUE(SameBits(m_Probe.after, camera)) << "the camera's projection comes back bit for bit";
        const YxMatrix &p = m_Probe.during;
        const float m00 = c.cameraFov ? camera[0].x : 0.0f;
        EXPECT_NEAR(p[0].x, m00, 1e-5f);
        YxRect view;
        m_Kit.RenderContext()->GetViewRect(view);
        ASSERT_GT(view.bottom - view.top, 0.0f);
        // The vertical scale is the horizontal one times width over height, so a view of 80 by 40
        // expects 2 * m00.
        EXPECT_NEAR(p[1].y, m00 * (view.right - view.left) / (view.bottom - view.top), 1e-5f);
        // In a left-handed perspective matrix this entry is far / (far - near), and p[3].z is
        // -near times it. Equal sizes mean a near plane at 1, and 200 / 199 = 1.0050251 puts the
        // far plane at 200.
        EXPECT_FLOAT_EQ(p[2].z, 1.0050251f);
        EXPECT_FLOAT_EQ(p[2].w, 1.0f);
        EXPECT_FLOAT_EQ(p[3].z, -1.0050251f);
        // Five entries are checked above; these are the other eleven of the sixteen.
        const float others[] = {p[0].y, p[0].z, p[0].w, p[1].x, p[1].z, p[1].w,
                                p[2].x, p[2].y, p[3].x, p[3].y, p[3].w};
        for (float o : others)
            EXPECT_EQ(o, 0.0f);
        EXPECT_FLOAT_EQ(Read<SkyRecord>().distortion, std::min(c.distortion, 1.0f));
    }
    YxVector at;
    Entity()->GetPosition(&at);
    EXPECT_TRUE(at.x == 3 && at.y == 1 && at.z == -2) << "the cube sits at the camera";
}

TEST_F(SkyCubes, AShownSkyStopsTheBackgroundClearingAndAHiddenOrDeletedOneStartsIt) {
    Make("Sky Around");
    ZM2_3D::ZMRenderContext *render = m_Kit.RenderContext();
    // Clearing must be on at the start, or finding it on again later would not show that the block
    // restored it.
    ASSERT_TRUE(render->GetClearBackground());
    On();
    // The block asks to run again next frame, so a shown sky keeps updating without a new
    // activation.
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_TRUE(Entity()->IsVisible());
    EXPECT_FALSE(render->GetClearBackground());
    // Input 1 turns the sky off, and the block then hides the cube, restores clearing and ends its
    // activity in the same frame.
    m_Graph.Activate(1);
    EXPECT_EQ(m_Loop.Frame().fired, std::vector<std::string>{"Exit Off"});
    EXPECT_FALSE(Entity()->IsVisible());
    EXPECT_TRUE(render->GetClearBackground());
    EXPECT_FALSE(Read<SkyRecord>().active);

    // Shown again so that the pause callback starts from a visible sky; it must hide the cube and
    // restore clearing by itself.
    On();
    ASSERT_FALSE(render->GetClearBackground());
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_PAUSE);
    EXPECT_FALSE(Entity()->IsVisible());
    EXPECT_TRUE(render->GetClearBackground());

    On();
    ZM3dEntity *entity = Entity();
    ZMMesh *mesh = entity->GetCurrentMesh();
    // Ids are collected before deletion because the pointers are invalid afterwards, while looking
    // up an id then gives null. Faces 0 and 10 carry the materials of the first and last side, as
    // 10 / 2 = 5.
    const ZM_ID ids[] = {entity->GetID(), mesh->GetID(), mesh->GetFaceMaterial(0)->GetID(),
                         mesh->GetFaceMaterial(10)->GetID()};
    EXPECT_EQ(m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_DELETE), ZMBR_OK);
    EXPECT_TRUE(render->GetClearBackground());
    for (ZM_ID id : ids)
        EXPECT_EQ(m_Kit.Context().GetObject(id), nullptr) << id;
    // Deletion also clears the pointer in the record, so a later frame ends in a parameter error
    // instead of using a destroyed entity.
    EXPECT_EQ(Entity(), nullptr);
    m_Loop.Frame();
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_PARAMETERERROR) << "no cube left to show";
}

TEST_F(SkyCubes, CloudsDrawWithoutDepthAndPutItBackWithoutTouchingTheClearing) {
    Make("Clouds Around");
    ZM3dEntity *entity = Read<CloudsRecord>().entity;
    // Attached before On, so that the first drawing is already counted.
    Hang(entity);
    On();
    ASSERT_EQ(m_Probe.draws, 1);
    EXPECT_EQ(m_Probe.zWrite, 0u);
    EXPECT_EQ(m_Probe.zEnable, 0u);
    EXPECT_EQ(m_Probe.zWriteAfter, 1u);
    EXPECT_EQ(m_Probe.zEnableAfter, 1u);
    // Unlike the sky, the clouds leave clearing on while they are shown.
    EXPECT_TRUE(m_Kit.RenderContext()->GetClearBackground());
    EXPECT_EQ(entity->GetCurrentMesh()->GetFaceMaterial(0)->GetSourceBlend(), YXBLEND_SRCALPHA);
    EXPECT_EQ(entity->GetCurrentMesh()->GetFaceMaterial(0)->GetDestBlend(), YXBLEND_INVSRCALPHA);
    // Colours left unfed read as half-transparent white and no addition.
    EXPECT_EQ(entity->GetCurrentMesh()->GetVertexColor(0), YxColor(1, 1, 1, 0.5f).GetRGBA());
    EXPECT_EQ(entity->GetCurrentMesh()->GetVertexSpecularColor(23), 0u);
    // The block is still active, so the next frame picks up the new colour without another
    // activation. The last vertex is checked to show that the colour reaches the end of the mesh.
    m_Graph.SetInput(m_Block, 7, YxColor(0.2f, 0.4f, 0.6f, 0.8f));
    m_Loop.Frame();
    EXPECT_EQ(entity->GetCurrentMesh()->GetVertexColor(23), YxColor(0.2f, 0.4f, 0.6f, 0.8f).GetRGBA());
    const YxMatrix &world = entity->GetWorldMatrix();
    EXPECT_TRUE(world[0].x == 1 && world[1].y == 1 && world[2].z == 1 && world[0].y == 0)
        << "without an orientation object the cube keeps the world's axes";
}

TEST_F(SkyCubes, TheCubeMapDrawsItsMaterialAsASkyMapAndGivesItsEffectBack) {
    Make("Sky Around(CubeMap)");
    auto *material = static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, "Cube"));
    m_Graph.SetObject(m_Block, 0, material);
    // Input 1 scales the cube: with corners at 10 units from the centre, 3 moves them out to 30.
    m_Graph.SetInput(m_Block, 1, 3.0f);
    ZM3dEntity *entity = Read<CubeMapRecord>().entity;
    Hang(entity);
    // Has to be set before On, because ProbeBefore reads the effect only when it has a material.
    m_Probe.material = material;
    On();
    ASSERT_EQ(m_Probe.draws, 1);
    // The effect belongs to the caller's material, so the block sets it just for the drawing; the
    // check after the frame expects none again.
    EXPECT_EQ(m_Probe.effect, YXEFFECT_TEXGEN);
    EXPECT_EQ(m_Probe.texGen, 32);
    EXPECT_EQ(material->GetEffect(), YXEFFECT_NONE);
    EXPECT_EQ(entity->GetCurrentMesh()->GetFaceMaterial(5), material) << "the empty material is replaced";
    YxVector scale;
    entity->GetScale(&scale);
    EXPECT_FLOAT_EQ(scale.x, 3.0f);
    EXPECT_FALSE(m_Kit.RenderContext()->GetClearBackground());
}

TEST_F(SkyCubes, ANewSceneTakesTheCubeAlongWithItsOwner) {
    Make("Sky Around");
    On();
    ZM3dEntity *entity = Entity();
    ZMScene *scene = m_Kit.LevelScene();
    ASSERT_TRUE(entity->IsInScene(scene));
    // The cube follows its owner at the new-scene callback: with the owner out of the scene the
    // cube must leave too, and once the owner is back the second callback must bring it in again.
    scene->RemoveObjectFromScene(m_Owner);
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_NEWSCENE);
    EXPECT_FALSE(entity->IsInScene(scene)) << "the owner is not in the new scene";
    scene->AddObjectToScene(m_Owner);
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_NEWSCENE);
    EXPECT_TRUE(entity->IsInScene(scene));
}

} // namespace
