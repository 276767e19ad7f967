// "Planar Shadow" on the recording render context: the stencil marking of
// the owner, the confined shadow draw, the clip planes without stencil, the
// states it leaves as they were, and the cases that draw nothing.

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
#include <map>

namespace {

// Runs the two shadow callbacks by hand around the point where the owner would be drawn, and reads
// the outcome from the recorded calls and the context's states. Pre marks the owner in a stencil
// bit and Post draws the shadow where that bit is set, so with stencil Pre has to come first; the
// clip-plane tests call Post alone. States and Draws see what was logged since the last clear, so
// where a test clears the log decides which callback it judges. One test lets the frame loop do
// the calling instead.
enum { kGroups, kLight, kColor, kNormal };
enum { kDiscard };
// The four bytes all differ, so a swapped channel in the vertex colours would show.
constexpr DWORD kShadowColor = 0x80102030;

class ShadowScene {
public:
    // Eight stencil bits select the stencil path; (0, 6) selects clip planes, and (0, 3) offers
    // too few of them.
    explicit ShadowScene(int iStencilBits = 8, DWORD iClipPlanes = 0)
        : m_Kit({.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}},
                 .render = ZMBlockTestRender::Recording,
                 .stencilBits = iStencilBits,
                 .clipPlanes = iClipPlanes}) {
        // The top face lies at y = -1 and spans x from -2 to 2 and z from 2 to 6, below the
        // viewpoint at the origin.
        m_Owner = ZMMakePlate(m_Kit, "Floor", 2, YxVector(0, -1, 4));
        const YxBbox cube(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f));
        m_Caster = m_Kit.MakeEntity("Cube", YxVector(0, 0, 4), nullptr, m_Kit.MakeBoxMesh("Cube", cube));
        ZMSetGroupMesh(m_Kit, m_Caster, "Planar Shadow Object", 1);
        // High above the cube, so that the shadow falls down onto the floor.
        m_Light = m_Kit.MakeLight("Light", YxVector(0.5f, 6, 4));
        m_Block = m_Graph.AddBlock("Planar Shadow");
        m_Graph.Mirror(m_Block);
        m_Graph.SetObject(m_Block, kLight, m_Light);
        m_Graph.SetInput(m_Block, kColor, YxColor(kShadowColor));
        m_Graph.AttachTo(m_Owner);
        m_Loop.Watch(m_Graph);
    }

    ZM2_3D::ZMRenderContext *Render() { return m_Kit.RenderContext(); }
    ZMRasterizerCallLog &Log() { return *m_Kit.RasterizerLog(); }
    void Pre() { Visuals::ZMPlanarShadowPreRender(Render(), m_Owner); }
    // Takes the block by ID, while Pre needs nothing but the owner.
    void Post() { Visuals::ZMPlanarShadowPostRender(Render(), m_Owner, m_Block->GetID()); }
    // The render states the calls since the log was cleared set, in order.
    std::vector<std::pair<DWORD, DWORD>> States() const {
        std::vector<std::pair<DWORD, DWORD>> states;
        for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls())
            if (call.name == "SetRenderState")
                states.emplace_back(call.args[0], call.args[1]);
        return states;
    }
    int Draws() const { return m_Kit.RasterizerLog()->Count("DrawPrimitive"); }

    // Declared first because the graph and the loop are constructed from it.
    ZMBlockTestContext m_Kit;
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZM3dEntity *m_Owner = nullptr;
    ZM3dEntity *m_Caster = nullptr;
    ZMLight *m_Light = nullptr;
    ZMBehavior *m_Block = nullptr;
};

// The value the state had last in the list, or the fallback.
DWORD Last(const std::vector<std::pair<DWORD, DWORD>> &iStates, DWORD iState, DWORD iFallback = 0xDEAD) {
    // A later entry overwrites an earlier one. If the state isn't in the list the fallback comes
    // back, so a result of 0xDEAD means that nothing set it.
    DWORD value = iFallback;
    for (const auto &[state, v] : iStates)
        if (state == iState)
            value = v;
    return value;
}

TEST(PlanarShadow, ThePreRenderCallbackMarksTheOwnerWithTheFirstFreeStencilBit) {
    ShadowScene scene;
    // Bits 0 and 1 are taken, so bit 2 is the first free one: write mask 0x4, and 0x7 in use
    // afterwards.
    scene.Render()->UseStencilBits(0x3);
    scene.Log().Clear();
    scene.Pre();
    const auto states = scene.States();
    EXPECT_EQ(Last(states, YXRENDERSTATE_STENCILENABLE), 1u);
    EXPECT_EQ(Last(states, YXRENDERSTATE_STENCILFUNC), DWORD(YXCMP_ALWAYS));
    EXPECT_EQ(Last(states, YXRENDERSTATE_STENCILWRITEMASK), 0x4u);
    // All eight bits of the reference are set, so it covers whichever single bit the write mask
    // lets through.
    EXPECT_EQ(Last(states, YXRENDERSTATE_STENCILREF), 255u);
    EXPECT_EQ(Last(states, YXRENDERSTATE_STENCILPASS), 3u);
    EXPECT_EQ(Last(states, YXRENDERSTATE_STENCILFAIL), 1u);
    EXPECT_EQ(Last(states, YXRENDERSTATE_STENCILZFAIL), 1u);
    EXPECT_EQ(scene.Render()->GetUsedStencilBits(), 0x7u);
    // The flag on the owner records whether stencil testing was on before Pre; the next test
    // expects it set.
    EXPECT_EQ(scene.m_Owner->GetFlags() & 0x20, 0u) << "stencil testing was off";
}

TEST(PlanarShadow, WithEveryBitUsedTheStencilIsClearedAndBitZeroTaken) {
    ShadowScene scene;
    scene.Render()->UseStencilBits(0xFF);
    // Done before the log is cleared, so that this change can't be taken for one made by Pre.
    scene.Render()->SetState(YXRENDERSTATE_STENCILENABLE, 1);
    scene.Log().Clear();
    scene.Pre();
    const ZMRasterizerCall *clear = scene.Log().Last("Clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_NE(clear->args[0] & 0x40, 0u) << "the stencil buffer is cleared";
    const auto states = scene.States();
    // With no bit free the search starts over after the clear, and bit 0 gives mask 0x1.
    EXPECT_EQ(Last(states, YXRENDERSTATE_STENCILWRITEMASK), 0x1u);
    EXPECT_EQ(Last(states, YXRENDERSTATE_STENCILFUNC), 0xDEADu) << "already on: only the write mask changes";
    EXPECT_EQ(scene.m_Owner->GetFlags() & 0x20, 0x20u);
}

TEST(PlanarShadow, ThePostRenderDrawIsConfinedToTheOwnersBitAndBiasedInDepth) {
    ShadowScene scene;
    // Nothing is in use in a new scene, so Pre takes bit 0; the masks of 0x1 expected below follow
    // from that.
    scene.Pre();
    // Projection and mask are noted after Pre and before Post, since Post has to put back both.
    const YxMatrix projection = scene.Render()->GetProjectionTransformationMatrix();
    const DWORD mask = scene.Render()->GetState(YXRENDERSTATE_STENCILMASK);
    scene.Log().Clear();
    scene.Post();
    const std::vector<ZMRasterizerCall> &calls = scene.Log().GetCalls();
    // Collects states up to the first draw only, because the values restored after it would hide
    // what the draw ran with.
    std::map<DWORD, DWORD> atDraw;
    const ZMRasterizerCall *draw = nullptr;
    float depthAtDraw = 0;
    // Starts at the unbiased value, so a draw without a new projection matrix fails the comparison
    // below.
    float depth = projection[3][2];
    for (const ZMRasterizerCall &call : calls) {
        if (call.name == "SetRenderState" && !draw)
            atDraw[call.args[0]] = call.args[1];
        if (call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_PROJECTION)
            depth = call.matrix[3][2];
        if (call.name == "DrawPrimitive" && !draw) {
            draw = &call;
            depthAtDraw = depth;
        }
    }
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(atDraw[YXRENDERSTATE_STENCILFUNC], DWORD(YXCMP_EQUAL));
    EXPECT_EQ(atDraw[YXRENDERSTATE_STENCILMASK], 0x1u);
    EXPECT_EQ(atDraw[YXRENDERSTATE_STENCILWRITEMASK], 0x1u);
    EXPECT_EQ(atDraw[YXRENDERSTATE_STENCILPASS], 1u);
    EXPECT_EQ(atDraw[YXRENDERSTATE_ZWRITEENABLE], 0u);
    EXPECT_EQ(atDraw[YXRENDERSTATE_ALPHABLENDENABLE], 1u);
    // The bias scales the projection's depth translation by 1.005 for the draw; the next check
    // wants the old value back exactly.
    EXPECT_FLOAT_EQ(depthAtDraw, projection[3][2] * 1.005f);
    EXPECT_EQ(scene.Render()->GetProjectionTransformationMatrix()[3][2], projection[3][2]);
    EXPECT_EQ(scene.Render()->GetState(YXRENDERSTATE_STENCILMASK), mask);
    EXPECT_EQ(scene.Render()->GetState(YXRENDERSTATE_STENCILENABLE), 0u) << "off before the owner was drawn";

    // The cube's 36 indices, every vertex in the shadow colour and on the plate's top plane.
    YxPrimitiveData data = draw->vertices.Data();
    EXPECT_EQ(draw->vertices.indices.size(), 36u);
    for (int i = 0; i < data.VertexCount; ++i) {
        DWORD color;
        // Steps by the stream's own stride and copies the bytes out, so it assumes neither packing
        // nor alignment.
        std::memcpy(&color, static_cast<const BYTE *>(data.Colors.Ptr) + i * data.Colors.Stride,
                    sizeof(color));
        EXPECT_EQ(color, kShadowColor);
        YxVector p;
        std::memcpy(&p, static_cast<const BYTE *>(data.Positions.Ptr) + i * data.Positions.Stride, sizeof(p));
        // The floor stands at y = -1 in the world, yet the vertices lie at y = 0: they are in the
        // plate's own space, where its top face is at 0.
        EXPECT_NEAR(p.y, 0, 1e-4) << i;
    }
}

TEST(PlanarShadow, WithoutStencilFourClipPlanesConfineTheDrawAndGoOffAfterwards) {
    ShadowScene scene(0, 6);
    scene.Log().Clear();
    // Pre is left out because no stencil bit has to be marked here.
    scene.Post();
    std::vector<DWORD> slots;
    DWORD enabledAtDraw = 0;
    for (const ZMRasterizerCall &call : scene.Log().GetCalls()) {
        if (call.name == "SetUserClipPlane")
            slots.push_back(call.args[0]);
        if (call.name == "DrawPrimitive" && !enabledAtDraw)
            enabledAtDraw = scene.Render()->GetState(YXRENDERSTATE_CLIPPLANEENABLE) | 0x100;
    }
    // One plane for each edge of the plate, filled in this fixed order of slots.
    EXPECT_EQ(slots, (std::vector<DWORD>{2, 0, 1, 3}));
    EXPECT_EQ(Last(scene.States(), YXRENDERSTATE_CLIPPLANEENABLE), 0u);
    EXPECT_EQ(scene.Draws(), 1);
    bool enabled = false;
    // Looks for 15, binary 1111, at some point in the callback, since the last value is already
    // back to 0.
    for (const auto &[state, value] : scene.States())
        enabled = enabled || (state == YXRENDERSTATE_CLIPPLANEENABLE && value == 15);
    EXPECT_TRUE(enabled);
    // Each plane keeps the plate's inside: its centre lies on the positive side.
    for (int slot = 0; slot < 4; ++slot) {
        YxVector4 plane;
        ASSERT_TRUE(scene.Render()->GetUserClipPlane(slot, plane));
        // Puts the plate's centre (0, -1, 4) into the plane equation. A plane (1, 0, 0, 2), for
        // instance, which keeps x above -2, would give 2.
        EXPECT_GT(plane.x * 0 + plane.y * -1 + plane.z * 4 + plane.w, 0) << slot;
    }
}

TEST(PlanarShadow, WithoutStencilAndThreeClipPlanesNothingConfinesTheDraw) {
    // Three planes can't bound four edges, so the block sets none at all and draws the shadow
    // unconfined.
    ShadowScene scene(0, 3);
    scene.Log().Clear();
    scene.Post();
    EXPECT_EQ(scene.Log().Count("SetUserClipPlane"), 0);
    EXPECT_EQ(Last(scene.States(), YXRENDERSTATE_STENCILFUNC), 0xDEADu);
    EXPECT_EQ(scene.Draws(), 1);
}

TEST(PlanarShadow, NothingIsDrawnBehindThePlaneWithoutALightOrForAnotherGroup) {
    struct Case {
        const char *name;
        // The lambdas below capture nothing, which lets them convert to this plain function
        // pointer.
        void (*change)(ShadowScene &);
    };
    const Case cases[] = {
        {"viewer behind the plane", [](ShadowScene &s) { s.m_Owner->SetPosition(0, 1, 4); }},
        {"no light", [](ShadowScene &s) { s.m_Graph.SetObject(s.m_Block, kLight, nullptr); }},
        {"group 2 against 1",
         [](ShadowScene &s) { ZMSetGroupMesh(s.m_Kit, s.m_Caster, "Planar Shadow Object", 2); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case keeps one change from reaching the next.
        ShadowScene scene;
        c.change(scene);
        // Pre has already turned stencil testing on, so Post must turn it off again even when it
        // draws nothing.
        scene.Pre();
        // Cleared after Pre, so the draw count covers Post alone.
        scene.Log().Clear();
        scene.Post();
        EXPECT_EQ(scene.Draws(), 0);
        EXPECT_EQ(scene.Render()->GetState(YXRENDERSTATE_STENCILENABLE), 0u);
    }
}

TEST(PlanarShadow, StatesEndAsTheyBeganWhenStencilAndClipPlanesWereOn) {
    // The first round has stencil and no clip planes, the second six clip planes and no stencil.
    for (const DWORD clipPlanes : {DWORD(0), DWORD(6)}) {
        ShadowScene scene(clipPlanes ? 0 : 8, clipPlanes);
        ZM2_3D::ZMRenderContext *render = scene.Render();
        render->SetState(YXRENDERSTATE_STENCILENABLE, 1);
        // A mask other than the block's own 0x1, so a value left over from the draw would be
        // noticed.
        render->SetState(YXRENDERSTATE_STENCILMASK, 0x30);
        render->SetState(YXRENDERSTATE_CLIPPLANEENABLE, 1);
        if (!clipPlanes)
            scene.Pre();
        scene.Post();
        EXPECT_EQ(render->GetState(YXRENDERSTATE_STENCILENABLE), 1u) << clipPlanes;
        EXPECT_EQ(render->GetState(YXRENDERSTATE_STENCILMASK), 0x30u) << clipPlanes;
        EXPECT_EQ(render->GetState(YXRENDERSTATE_CLIPPLANEENABLE), 1u) << clipPlanes;
    }
}

// Whether a draw of the frame has the shadow colour.
bool ShadowDrawn(const ZMRasterizerCallLog &iLog) {
    for (const ZMRasterizerCall &call : iLog.GetCalls()) {
        // Draws without vertex colours can't be the shadow, and have no colour to read.
        if (call.name != "DrawPrimitive" || !(call.vertices.flags & YXVD_COLORS))
            continue;
        YxPrimitiveData data = call.vertices.Data();
        // Reads the first vertex alone. A draw with no vertices keeps 0, which never equals the
        // shadow colour.
        DWORD color = 0;
        if (data.VertexCount > 0)
            std::memcpy(&color, data.Colors.Ptr, sizeof(color));
        if (color == kShadowColor)
            return true;
    }
    return false;
}

TEST(PlanarShadow, EachFrameAddsTheCallbacksAndOffStopsThem) {
    ShadowScene scene;
    scene.m_Graph.Activate(0);
    scene.Log().Clear();
    EXPECT_EQ(scene.m_Loop.Frame().fired, std::vector<std::string>{"Exit On"});
    EXPECT_EQ(scene.m_Loop.LastResult(scene.m_Block), ZMBR_ACTIVATENEXTFRAME);
    // Runs a further frame before looking for the shadow; the log holds both frames since
    // Activate.
    scene.m_Loop.Frame();
    EXPECT_TRUE(ShadowDrawn(scene.Log()));
    scene.m_Graph.Activate(1);
    EXPECT_EQ(scene.m_Loop.Frame().fired, std::vector<std::string>{"Exit Off"});
    EXPECT_EQ(scene.m_Loop.LastResult(scene.m_Block), ZMBR_OK);
    // Leaves out the frame that handled Off, so the check is about the one after it.
    scene.Log().Clear();
    scene.m_Loop.Frame();
    EXPECT_FALSE(ShadowDrawn(scene.Log()));
}

} // namespace
