/*
 * Renders frames through a render context on a recording rasterizer driver and checks which calls
 * reached that driver, in what order and with what values. The base fixture builds the engine,
 * window and context afresh for each test, and a derived one adds a manager, sprites and callbacks
 * that write named marks into the same log as the driver. A test usually clears the log, renders,
 * then searches the log for calls or for the last value of a render state. Two bracket managers
 * note log positions around the debug overlay, so the log and those positions have to be cleared
 * together. Time moves through a fake clock and keys come from scripted steps, which makes frame
 * rates and the debug mode's key waits repeatable.
 */
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/testing/ZMFakeClock.h"
#include "engine/testing/ZMRecordingManager.h"
#include "engine/testing/render/ZMTestRasterizerRecords.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "foundation/containers/YxStrided.h"
#include "platform/input/input.h"
#include "platform/window/window.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMLight.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

using RenderContext = ZM2_3D::ZMRenderContext;
using ZM2_3D::ZMRenderedScene;

namespace {

// With kHeight this sizes both the window and the render context; expected values such as the far
// corner of the background quad are taken from the two.
constexpr int kWidth = 800;
// Fog modes.
constexpr int kFogNone = 0;
constexpr int kFogExp = 1;
constexpr int kFogExp2 = 2;
constexpr int kFogLinear = 3;
constexpr int kHeight = 600;

// Adds a call that has nothing but a name. Its receiver stays unset, and that is how
// FrameOrder::Order() tells a mark from a call made by the rasterizer.
void Mark(ZMRasterizerCallLog *iLog, const std::string &iName) {
    ZMRasterizerCall call;
    call.name = iName;
    iLog->Add(call);
}

// Writes the render callbacks it receives into the rasterizer's log, so
// that one log shows the order of everything a frame does.
class MarkingManager : public ZMBaseManager {
public:
    MarkingManager(ZMContext *iContext, ZMRasterizerCallLog *iLog)
        : ZMBaseManager(iContext, ZMGUID(0x4D41524B, 1), "Marking Manager"), m_Log(iLog) {}

    // The mask names the same six callbacks that are overridden below; a new override needs its
    // bit here as well.
    ZMDWORD GetValidFunctionsMask() override {
        return ZM_MANAGER_ONPRERENDER | ZM_MANAGER_ONPOSTRENDER | ZM_MANAGER_ONPRESPRITERENDER |
               ZM_MANAGER_ONPOSTSPRITERENDER | ZM_MANAGER_ONPREBACKTOFRONT | ZM_MANAGER_ONPOSTBACKTOFRONT;
    }
    ZMERROR OnPreRender(ZMRenderContext *) override { return Marked("OnPreRender"); }
    ZMERROR OnPostRender(ZMRenderContext *) override { return Marked("OnPostRender"); }
    ZMERROR OnPreSpriteRender(ZMRenderContext *) override { return Marked("OnPreSpriteRender"); }
    ZMERROR OnPostSpriteRender(ZMRenderContext *) override { return Marked("OnPostSpriteRender"); }
    ZMERROR OnPreBackToFront(ZMRenderContext *) override { return Marked("OnPreBackToFront"); }
    ZMERROR OnPostBackToFront(ZMRenderContext *) override { return Marked("OnPostBackToFront"); }

private:
    // Shared body of the overrides: logs the callback's own name and reports success, so the frame
    // carries on as if the manager were not there.
    ZMERROR Marked(const char *iName) {
        Mark(m_Log, iName);
        return ZMERR_OK;
    }
    ZMRasterizerCallLog *m_Log;
};

// Notes where the log stands when the managers' post-render callbacks reach
// the render manager and when they leave it: its debug overlay sets render
// states of its own, which are not the frame's.
class OverlayBracket : public ZMBaseManager {
public:
    // The priority goes into the GUID because the fixture registers two brackets at once:
    // priorities 1 and -1 give second words 3 and 1, so the two managers stay distinct.
    OverlayBracket(ZMContext *iContext, ZMRasterizerCallLog *iLog, std::vector<size_t> *iMarks, int iPriority)
        : ZMBaseManager(iContext, ZMGUID(0x4F564C59, DWORD(iPriority + 2)), "Overlay Bracket"), m_Log(iLog),
          m_Marks(iMarks), m_Priority(iPriority) {}
    ZMDWORD GetValidFunctionsMask() override { return ZM_MANAGER_ONPOSTRENDER; }
    // The pair relies on priority order: the bracket with 1 runs ahead of the render manager's
    // callback and the one with -1 after it. FrameRendering::InOverlay() reads the marks on that
    // assumption.
    int GetFunctionPriority(ZMDWORD) override { return m_Priority; }
    ZMERROR OnPostRender(ZMRenderContext *) override {
        // The size of the log is the index the next call will get, so an opening mark points at
        // the first overlay call and a closing mark one past the last.
        m_Marks->push_back(m_Log->GetCalls().size());
        return ZMERR_OK;
    }

private:
    ZMRasterizerCallLog *m_Log;
    std::vector<size_t> *m_Marks;
    int m_Priority;
};

// A 2D entity that marks the log when it is drawn.
class MarkingSprite : public ZM2dEntity {
public:
    MarkingSprite(ZMContext *iContext, ZMRasterizerCallLog *iLog, const char *iName)
        : ZM2dEntity(iContext, iName), m_Log(iLog), m_Mark(iName) {}
    // Draws nothing through the rasterizer; the mark alone shows when the layer's turn came.
    ZMERROR Render(RenderContext *) override {
        Mark(m_Log, m_Mark);
        return ZMERR_OK;
    }

private:
    ZMRasterizerCallLog *m_Log;
    std::string m_Mark;
};

// A camera whose front plane is scripted, 0 included.
class ScriptedCamera : public ZMCamera {
public:
    using ZMCamera::ZMCamera;
    float GetFrontPlane() const override { return m_Front; }
    // Public and plain so that a test can change it between frames, including to values the real
    // accessor's class might treat differently.
    float m_Front = 1.0f;
};

// The argument must point to a pair of log and mark text that lives as long as the callback stays
// registered; FrameOrder keeps its pairs as members for this.
void MarkCallBack(ZMRenderContext *, ZMRenderObject *, void *iArgument) {
    auto *mark = static_cast<std::pair<ZMRasterizerCallLog *, std::string> *>(iArgument);
    Mark(mark->first, mark->second);
}

// Top-level 2D entities live in their layer's root without naming it as parent.
bool InRoot(ZM2dEntity *iRoot, ZM2dEntity *iEntity) {
    // Looks at direct children only and compares pointers, so an entity nested deeper under the
    // root counts as absent.
    for (int i = 0; i < iRoot->GetChildrenCount(); ++i)
        if (iRoot->GetChild(i) == iEntity)
            return true;
    return false;
}

// A render context of 800 x 600 on a recording driver.
class FrameRendering : public ::testing::Test {
protected:
    // The order matters here: the driver script has to be complete before the engine is built from
    // it, and the window has to exist before the context is created on it.
    void SetUp() override {
        ZMTestRasterizerScript script;
        script.module = "Recording";
        script.description = "Recording";
        script.drivers.push_back(ZMRecordingDriverScript());
        script.drivers[0].caps3D.RasterCaps = 0x100100;
        // The driver records into m_Log through this pointer, so the same log object must stay in
        // place for the life of the engine.
        m_Engine = std::make_unique<ZMTestRenderEngine>(ZMMakeTestRasterizerRecords(&m_Log, {script}));
        m_Window = wnd::CreateNode("Render", "Render", nullptr, nullptr, sys::Rect{0, 0, kWidth, kHeight}, 0);
        const ZMIntRect rect{0, 0, kWidth, kHeight};
        m_Context = static_cast<RenderContext *>(
            Manager()->CreateRenderContext(m_Window, 0, &rect, FALSE, 32, 24, 8));
        // A fatal check, because the tests dereference m_Context without testing it again.
        ASSERT_NE(m_Context, nullptr);
        // Both brackets append to the same vector, one on entering the overlay and one on leaving
        // it, so each frame that reaches the post-render callbacks adds a pair of marks.
        Context().RegisterNewManager(new OverlayBracket(&Context(), &m_Log, &m_OverlayMarks, 1));
        Context().RegisterNewManager(new OverlayBracket(&Context(), &m_Log, &m_OverlayMarks, -1));
        // The key script is outside the fixture, so it is emptied here and again in TearDown to
        // keep one test's keys from reaching the next.
        inp::ScriptKeyStates({});
        // Drops the calls made while creating the context, so counts in a test start at zero. The
        // overlay marks are still empty, since no frame has run with the brackets registered.
        m_Log.Clear();
    }
    void TearDown() override {
        inp::ScriptKeyStates({});
        // The engine goes before the window because its render context was created on that window.
        m_Engine.reset();
        wnd::DestroyNode(m_Window);
    }
    ZMRenderManager *Manager() const { return m_Engine->Manager(); }
    ZMRenderedScene *Scene() const { return m_Context->GetRenderedScene(); }
    ZMContext &Context() { return m_Engine->Context(); }
    ZMRenderSettings &Settings() { return Manager()->GetSettings(); }

    // The calls of that name, in order.
    std::vector<const ZMRasterizerCall *> Calls(const std::string &iName) const {
        std::vector<const ZMRasterizerCall *> calls;
        for (const ZMRasterizerCall &call : m_Log.GetCalls())
            if (call.name == iName)
                calls.push_back(&call);
        return calls;
    }
    // Whether the call at that position of the log came from the render
    // manager's debug overlay (the log being cleared with the marks).
    bool InOverlay(size_t iCall) const {
        // Marks are read two at a time as half-open ranges: with marks 10 and 14, calls 10 to 13
        // belong to the overlay and call 14 does not. A mark without a partner is ignored.
        for (size_t i = 0; i + 1 < m_OverlayMarks.size(); i += 2)
            if (iCall >= m_OverlayMarks[i] && iCall < m_OverlayMarks[i + 1])
                return true;
        return false;
    }
    // Marks are indices into the log, so clearing one without the other would make InOverlay()
    // judge new calls by old positions. Tests that use LastState() or Order() after an earlier
    // frame need this rather than m_Log.Clear().
    void ClearLog() {
        m_Log.Clear();
        m_OverlayMarks.clear();
    }
    // The last value the frame set for the render state, or -1.
    long long LastState(DWORD iState) const {
        // The wider signed type keeps -1 apart from every DWORD, including 0xFFFFFFFF, so "not set
        // in this frame" can't be mistaken for a value.
        long long value = -1;
        const std::vector<ZMRasterizerCall> &calls = m_Log.GetCalls();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].name == "SetRenderState" && calls[i].args[0] == iState && !InOverlay(i))
                value = calls[i].args[1];
        return value;
    }

    // Declared ahead of the engine and so destroyed after it. Tests advance it by hand to give a
    // frame a known length.
    ZMFakeClock m_Clock;
    // The logs outlive the engine, whose managers write to them.
    ZMManagerCallLog m_ManagerCalls;
    ZMRasterizerCallLog m_Log;
    // Even entries open an overlay range and odd entries close it.
    std::vector<size_t> m_OverlayMarks;
    std::unique_ptr<ZMTestRenderEngine> m_Engine;
    wnd::Node *m_Window = nullptr;
    // Not owned here: the render manager creates it, and a test that destroys it early sets this
    // to null.
    RenderContext *m_Context = nullptr;
};

// One frame with every layer marked: the marks and the rasterizer's frame
// states, view and present, in the order they came.
class FrameOrder : public FrameRendering {
protected:
    // Hooks a mark into each stage: a manager for the engine-wide callbacks, a sprite under each
    // 2D root, and callbacks on the context's own three lists.
    void SetUp() override {
        FrameRendering::SetUp();
        Context().RegisterNewManager(new MarkingManager(&Context(), &m_Log));
        m_Back = std::make_unique<MarkingSprite>(&Context(), &m_Log, "background sprites");
        m_Fore = std::make_unique<MarkingSprite>(&Context(), &m_Log, "foreground sprites");
        // Parenting to the two roots is what puts one sprite behind the 3D scene and the other in
        // front of it.
        m_Back->SetParent(Manager()->Get2dRootBack());
        m_Fore->SetParent(Manager()->Get2dRootFore());
        m_Context->GetRenderCallBacks().AddPreCallBack(MarkCallBack, &m_PreMark, 0, Manager());
        m_Context->GetRenderCallBacks().AddPostCallBack(MarkCallBack, &m_PostMark, 0, Manager());
        m_Context->GetTransparentCallBacks().AddPostCallBack(MarkCallBack, &m_TransparentMark, 0, Manager());
        m_Context->GetSpriteCallBacks().AddPostCallBack(MarkCallBack, &m_SpriteMark, 0, Manager());
        // Clears after the registrations, so that a test's log starts with its own frame.
        ClearLog();
    }
    void TearDown() override {
        // The sprites were built on the engine's context and hang under its roots, so they have to
        // go while the engine still exists; the base TearDown destroys it.
        m_Back.reset();
        m_Fore.reset();
        FrameRendering::TearDown();
    }
    // Reduces the log to a list of stages. Marks keep their names, while one telling render state
    // stands for a whole group of rasterizer calls and everything else is dropped.
    std::vector<std::string> Order() const {
        std::vector<std::string> order;
        const std::vector<ZMRasterizerCall> &calls = m_Log.GetCalls();
        for (size_t i = 0; i < calls.size(); ++i) {
            const ZMRasterizerCall &call = calls[i];
            // Skips only rasterizer calls in the overlay. A mark inside the range is kept, because
            // the marking manager's own post-render callback may run between the two brackets.
            if (InOverlay(i) && call.receiver)
                continue;
            if (!call.receiver)
                order.push_back(call.name);
            else if (call.name == "SetRenderState" && call.args[0] == YXRENDERSTATE_FOGENABLE)
                order.push_back("frame states");
            else if (call.name == "SetRenderState" && call.args[0] == YXRENDERSTATE_AMBIENT)
                order.push_back("view and lights");
            else if (call.name == "BackToFront")
                order.push_back("present");
        }
        return order;
    }

    std::unique_ptr<MarkingSprite> m_Back;
    std::unique_ptr<MarkingSprite> m_Fore;
    // Each pair is handed to MarkCallBack by address, so these members must not be moved or
    // replaced while the callbacks are registered.
    std::pair<ZMRasterizerCallLog *, std::string> m_PreMark{&m_Log, "pre-render callbacks"};
    std::pair<ZMRasterizerCallLog *, std::string> m_PostMark{&m_Log, "post-render callbacks"};
    std::pair<ZMRasterizerCallLog *, std::string> m_TransparentMark{&m_Log, "transparent-phase callbacks"};
    std::pair<ZMRasterizerCallLog *, std::string> m_SpriteMark{&m_Log, "sprite callbacks"};
};

TEST_F(FrameOrder, DrawsEveryLayerBetweenTheCallbacksInOrderAndPresentsBetweenItsOwn) {
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    // The sprite callbacks enclose the 3D part: OnPreSpriteRender comes before the background
    // sprites and OnPostSpriteRender only after the foreground ones. The background is drawn
    // before the view is set.
    const std::vector<std::string> expected = {"frame states",
                                               "OnPreSpriteRender",
                                               "background sprites",
                                               "view and lights",
                                               "pre-render callbacks",
                                               "OnPreRender",
                                               "transparent-phase callbacks",
                                               "post-render callbacks",
                                               "OnPostRender",
                                               "foreground sprites",
                                               "OnPostSpriteRender",
                                               "sprite callbacks",
                                               "OnPreBackToFront",
                                               "present",
                                               "OnPostBackToFront"};
    EXPECT_EQ(Order(), expected);
    // Both sprite layers and the 3D objects share a single BeginScene and EndScene pair; the
    // present comes after them in the order above.
    EXPECT_EQ(m_Log.Count("BeginScene"), 1);
    EXPECT_EQ(m_Log.Count("EndScene"), 1);
    EXPECT_EQ(m_Context->GetSceneDrawCount(), 1);
    EXPECT_EQ(Context().GetRenderCounter(), 1);
}

TEST_F(FrameOrder, OptionsChooseWhatRuns) {
    const DWORD defaults = ZM_RENDER_DEFAULTSETTINGS;
    // What is left of the order with the 3D part skipped: the view, the render callbacks and the
    // transparent phase drop out, while the sprite stages keep their places.
    const std::vector<std::string> sprites = {"frame states",       "OnPreSpriteRender",
                                              "background sprites", "foreground sprites",
                                              "OnPostSpriteRender", "sprite callbacks"};
    const std::vector<std::string> present = {"OnPreBackToFront", "present", "OnPostBackToFront"};
    // Takes its first list by value, so the shared lists above stay unchanged from case to case.
    auto join = [](std::vector<std::string> a, const std::vector<std::string> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Clears and scenes are counted apart from the order because Order() leaves out Clear and
    // BeginScene. Skipping the scene draw still clears once, for example, but begins no scene.
    struct Case {
        const char *name;
        DWORD options;
        std::vector<std::string> order;
        int clears;
        int scenes;
    };
    const Case cases[] = {
        {"only the sprite layers", defaults | ZM_RENDER_SKIP3D, join(sprites, present), 1, 1},
        {"no scene draw", defaults | ZM_RENDER_SKIPDRAWSCENE, present, 1, 0},
        {"no present", (defaults & ~DWORD(ZM_RENDER_DOBACKTOFRONT)) | ZM_RENDER_SKIP3D, sprites, 1, 1},
        {"nothing to clear", ZM_RENDER_DOBACKTOFRONT | ZM_RENDER_SKIPDRAWSCENE, present, 0, 0},
        {"foreground only",
         ZM_RENDER_FOREGROUNDSPRITES | ZM_RENDER_SKIP3D,
         {"frame states", "OnPreSpriteRender", "foreground sprites", "OnPostSpriteRender",
          "sprite callbacks"},
         0,
         1},
    };
    for (const Case &c : cases) {
        ClearLog();
        // The options are passed to this one call, so each case states its full set. Leaving out
        // the present bit removes the present callbacks together with the present itself.
        ASSERT_EQ(m_Context->Render(c.options), ZMERR_OK) << c.name;
        EXPECT_EQ(Order(), c.order) << c.name;
        EXPECT_EQ(m_Log.Count("Clear"), c.clears) << c.name;
        EXPECT_EQ(m_Log.Count("BeginScene"), c.scenes) << c.name;
    }
}

TEST_F(FrameRendering, RefusesWhenInactiveOrWithoutARasterizerContext) {
    m_Context->SetActive(FALSE);
    EXPECT_EQ(m_Context->Render(), ZMERR_RENDERCONTEXTINACTIVE);
    // Created straight through the context and not by the render manager, so it has no rasterizer
    // context. It also starts inactive.
    auto *bare = static_cast<RenderContext *>(Context().CreateObject(ZMCID_RENDERCONTEXT));
    EXPECT_EQ(bare->Render(), ZMERR_RENDERCONTEXTINACTIVE);
    // Activity is checked first: the same object reports inactive until this line, and only then
    // the missing rasterizer context.
    bare->SetActive(TRUE);
    EXPECT_EQ(bare->Render(), ZMERR_INVALIDRENDERCONTEXT);
    EXPECT_EQ(bare->Clear(), ZMERR_INVALIDRENDERCONTEXT);
    EXPECT_EQ(bare->DrawScene(), ZMERR_INVALIDRENDERCONTEXT);
    EXPECT_EQ(bare->BackToFront(), ZMERR_INVALIDRENDERCONTEXT);
    EXPECT_EQ(bare->DumpToFile("frame.bmp", nullptr, YXBUFFER_BACKBUFFER), ZMERR_INVALIDRENDERCONTEXT);
    // Confirms that neither refusing context got as far as clearing or presenting on the driver.
    EXPECT_EQ(m_Log.Count("Clear") + m_Log.Count("BackToFront"), 0);
}

TEST_F(FrameRendering, ClearUsesTheBackgroundColourTheWholeSurfaceAndTheStencilValue) {
    Scene()->GetBackgroundMaterial()->SetDiffuse(YxColor(1.0f, 0.0f, 0.0f, 1.0f));
    // A view smaller than the surface is needed to tell clearing the whole surface from clearing
    // the view.
    m_Context->SetViewRect(YxRect(10.0f, 20.0f, 110.0f, 220.0f));
    ClearLog();
    ASSERT_EQ(m_Context->Clear(ZM_RENDER_CLEARBACK | ZM_RENDER_CLEARSTENCIL, 5), ZMERR_OK);
    const ZMRasterizerCall *clear = m_Log.Last("Clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->args[0], DWORD(ZM_RENDER_CLEARBACK | ZM_RENDER_CLEARSTENCIL));
    // Opaque red packed as alpha, red, green, blue: 1.0, 1.0, 0, 0 becomes FF FF 00 00.
    EXPECT_EQ(clear->args[1], 0xFFFF0000u);
    // The log stores arguments as DWORDs, so the depth of 1.0 is compared by its bit pattern.
    EXPECT_EQ(clear->args[2], std::bit_cast<DWORD>(1.0f));
    EXPECT_EQ(clear->args[3], 5u);
    EXPECT_EQ(m_Context->GetUsedStencilBits(), 5u);
    const std::vector<const ZMRasterizerCall *> viewports = Calls("SetViewport");
    // Exactly two: the viewport is widened to the full 800 for the clear and then set back to the
    // view that starts at x = 10. Without the second call later drawing would cover the whole
    // surface.
    ASSERT_EQ(viewports.size(), 2u);
    EXPECT_EQ(viewports[0]->viewport.Width, kWidth) << "cleared whole";
    EXPECT_EQ(viewports[1]->viewport.X, 10) << "then the view again";
    ClearLog();
    // With the viewport option the current view is already the area to clear, so the viewport
    // isn't touched.
    EXPECT_EQ(m_Context->Clear(ZM_RENDER_CLEARZ | ZM_RENDER_CLEARVIEWPORT), ZMERR_OK);
    EXPECT_EQ(m_Log.Count("SetViewport"), 0) << "only the viewport";
    EXPECT_EQ(m_Log.Last("Clear")->args[0], DWORD(ZM_RENDER_CLEARZ | ZM_RENDER_CLEARVIEWPORT));
}

TEST_F(FrameRendering, ABackgroundTextureIsDrawnAsAQuadInsteadOfClearingTheColour) {
    // Lives on the stack, while the scene's material belongs to the fixture's engine; that is why
    // the test takes it off the material again at its end.
    ZMTexture texture(&Context(), "Sky");
    Scene()->GetBackgroundMaterial()->SetTexture(&texture);
    ClearLog();
    ASSERT_EQ(m_Context->Clear(ZM_RENDER_CLEARBACK | ZM_RENDER_CLEARZ), ZMERR_OK);
    const ZMRasterizerCall *quad = m_Log.Last("DrawPrimitive");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->args[0], DWORD(YXPRIMITIVE_TRIANGLEFAN));
    ASSERT_EQ(quad->vertices.count, 4);
    YxPrimitiveData data = quad->vertices.Data();
    // Vertex 2 of the four-vertex fan lies opposite vertex 0, so its position of (800, 600) and
    // texture coordinates of (1, 1) show that the quad spans the surface and the whole texture.
    const YxVector4 corner = YxStridedRead<YxVector4>(data.Positions.Ptr, data.Positions.Stride, 2);
    EXPECT_EQ(corner.x, float(kWidth));
    EXPECT_EQ(corner.y, float(kHeight));
    const Yx2DVector uv = YxStridedRead<Yx2DVector>(data.TexCoords[0].Ptr, data.TexCoords[0].Stride, 2);
    EXPECT_EQ(uv.x, 1.0f);
    EXPECT_EQ(uv.y, 1.0f);
    // The last value counts: whatever the quad needed, the objects drawn after it must find the
    // depth test enabled.
    EXPECT_EQ(LastState(YXRENDERSTATE_ZENABLE), 1) << "depth test back on";
    EXPECT_EQ(LastState(YXRENDERSTATE_CULLMODE), YXCULL_NONE);
    const ZMRasterizerCall *clear = m_Log.Last("Clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->args[0], DWORD(ZM_RENDER_CLEARZ)) << "the quad covered the colour";
    EXPECT_EQ(m_Log.Count("DrawPrimitive"), 1);

    ClearLog();
    // With colour as the only request, the quad does the entire job and no Clear call is sent.
    ASSERT_EQ(m_Context->Clear(ZM_RENDER_CLEARBACK), ZMERR_OK);
    EXPECT_EQ(m_Log.Count("Clear"), 0) << "nothing left to clear";
    Scene()->GetBackgroundMaterial()->SetTexture(nullptr);
}

TEST_F(FrameRendering, EverySceneDrawLooksForTheEffectManager) {
    ASSERT_EQ(m_Context->DrawScene(), ZMERR_OK);
    EXPECT_EQ(m_Context->GetEffectManager(), nullptr) << "none is registered";
    auto *effects =
        new ZMRecordingManager(&Context(), ZM2_3D::ZM_EFFECTMANAGER_GUID, "Effects", 0, &m_ManagerCalls);
    // Registered after a first draw on purpose: the second draw finds it, so the lookup can't be
    // done just once when the context is created.
    ASSERT_EQ(Context().RegisterNewManager(effects), ZMERR_OK);
    ASSERT_EQ(m_Context->DrawScene(), ZMERR_OK);
    EXPECT_EQ(m_Context->GetEffectManager(), effects);
}

TEST_F(FrameRendering, ASceneDrawAfterALoadOnlyResetsTheOptions) {
    // The draw reports success but begins no scene and leaves the draw counter at 0. Of the
    // options given here the background sprite bit survives, joined by the 0x70 bits.
    m_Context->SetRenderOptions(0x20000 | ZM_RENDER_SKIPDRAWSCENE | ZM_RENDER_BACKGROUNDSPRITES);
    EXPECT_EQ(m_Context->DrawScene(), ZMERR_OK);
    EXPECT_EQ(m_Context->GetRenderOptions(), DWORD(ZM_RENDER_BACKGROUNDSPRITES | 0x70));
    EXPECT_EQ(m_Log.Count("BeginScene"), 0);
    EXPECT_EQ(m_Context->GetSceneDrawCount(), 0);
}

TEST_F(FrameRendering, PresentWaitsForTheVerticalBlankAsTheSettingsSay) {
    ZMRasterizerContext *raster = m_Context->GetRasterizerContext();
    struct Case {
        int forced;
        DWORD options;
        BOOL wait;
    };
    // The time manager synchronises the frame rate by default: presents wait.
    const Case cases[] = {{0, ZM_RENDER_DOBACKTOFRONT, 1}, {3, ZM_RENDER_DOBACKTOFRONT, 3}};
    for (const Case &c : cases) {
        Settings().ForceVBLRate = c.forced;
        // A value that no case expects, so a present that failed to write the wait would be
        // noticed.
        raster->m_WaitVbl = 7;
        EXPECT_EQ(m_Context->BackToFront(c.options), ZMERR_OK);
        EXPECT_EQ(raster->m_WaitVbl, c.wait) << c.forced;
    }
    // With the frame rate free and nothing forced, the present doesn't wait, unless the call
    // itself asks for it with the wait option.
    Context().GetTimeManager()->SetLimitModes(ZM_FRAMERATE_FREE, 0);
    Settings().ForceVBLRate = 0;
    EXPECT_EQ(m_Context->BackToFront(ZM_RENDER_DOBACKTOFRONT), ZMERR_OK);
    EXPECT_EQ(raster->m_WaitVbl, FALSE);
    EXPECT_EQ(m_Context->BackToFront(ZM_RENDER_DOBACKTOFRONT | ZM_RENDER_WAITVBL), ZMERR_OK);
    EXPECT_EQ(raster->m_WaitVbl, TRUE);
}

TEST_F(FrameRendering, FrameRateIsMeasuredOverHalfASecondAndSmoothed) {
    struct Step {
        int frames;
        float rate;
    };
    // 100 ms a frame: the windows close after 600 ms with 10 frames a second.
    const Step steps[] = {{5, 0.0f}, {1, 9.0f}, {5, 9.0f}, {1, 9.9f}};
    for (const Step &step : steps) {
        for (int i = 0; i < step.frames; ++i) {
            // The clock moves before the render, so the frame sees the 100 ms as already passed.
            m_Clock.Advance(100.0);
            ASSERT_EQ(m_Context->Render(), ZMERR_OK);
        }
        ZM2_3D::ZMRenderStats stats;
        m_Context->GetStats(&stats);
        EXPECT_NEAR(stats.FrameRate, step.rate, 1e-4);
        EXPECT_NEAR(Settings().AverageFps, step.rate, 1e-4);
    }
}

// Used as a render callback, it makes that stage of the frame last exactly 7 ms on the fake clock.
void SpendSevenMilliseconds(ZMRenderContext *, ZMRenderObject *, void *iClock) {
    static_cast<ZMFakeClock *>(iClock)->Advance(7.0);
}

TEST_F(FrameRendering, TheRenderTimeGoesToProfileCategoryThree) {
    m_Context->GetRenderCallBacks().AddPreCallBack(SpendSevenMilliseconds, &m_Clock, 0, Manager());
    Context().StartProfileFrame();
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    // The second start closes the profile frame, so the statistics read next cover the two renders
    // in between.
    Context().StartProfileFrame();
    ZMProfileStats profile;
    Context().GetProfileStats(profile);
    // Category 3 adds up over the profile frame, 2 x 7 = 14 ms, whereas the callback time checked
    // below is that of the latest render alone, 7 ms.
    EXPECT_NEAR(profile.values[3], 14.0f, 1e-3);
    ZM2_3D::ZMRenderStats stats;
    m_Context->GetStats(&stats);
    EXPECT_NEAR(stats.PreRenderCallbackTime, 7.0f, 1e-3);
}

TEST_F(FrameRendering, ViewportKeepsTheCameraRatioCentredInTheSurface) {
    auto *camera = static_cast<ZMCamera *>(Context().CreateObject(ZMCID_CAMERA, "Camera"));
    Scene()->SetAttachedCamera(camera);
    struct Case {
        int width, height, ratioWidth, ratioHeight;
        int x, y, viewWidth, viewHeight;
    };
    // The view takes the full width if the height fits: 800 x 9 / 16 = 450, centred at (600 - 450)
    // / 2 = 75. For 1000 x 600 at 4:3 the height would be 750, so the height rules: 600 x 4 / 3 =
    // 800 wide, at x = 100. Fractions are cut: 801 x 9 / 16 = 450.56 gives 450.
    const Case cases[] = {
        {800, 600, 16, 9, 0, 75, 800, 450},  {800, 600, 4, 3, 0, 0, 800, 600},
        {1000, 600, 4, 3, 100, 0, 800, 600}, {600, 800, 4, 3, 0, 175, 600, 450},
        {801, 600, 16, 9, 0, 75, 801, 450},  {640, 480, 1, 1, 80, 0, 480, 480},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(m_Context->Resize(0, 0, c.width, c.height, 0), ZMERR_OK);
        camera->SetAspectRatio(c.ratioWidth, c.ratioHeight);
        ASSERT_EQ(m_Context->Render(), ZMERR_OK);
        const YxViewportParams &view = m_Context->GetViewportParams();
        EXPECT_EQ(view.X, c.x) << c.width << "x" << c.height << " " << c.ratioWidth << ":" << c.ratioHeight;
        EXPECT_EQ(view.Y, c.y) << c.width << "x" << c.height;
        EXPECT_EQ(view.Width, c.viewWidth) << c.width << "x" << c.height;
        EXPECT_EQ(view.Height, c.viewHeight) << c.width << "x" << c.height;
        EXPECT_NE(camera->GetObjectFlags() & ZM_OBJECT_UPTODATE, 0u) << "the settings were read";
    }
    // The first argument adds options and the second removes them, so this switches the camera
    // ratio off for the frames that follow.
    m_Context->ChangeRenderOptions(0, ZM_RENDER_USECAMERARATIO);
    ASSERT_EQ(m_Context->Resize(0, 0, 800, 600, 0), ZMERR_OK);
    camera->SetAspectRatio(16, 9);
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    EXPECT_EQ(m_Context->GetViewportParams().Height, 600) << "without the option the surface";
}

TEST_F(FrameRendering, CameraSettingsReachTheProjectionAndAFrontPlaneOfZeroBecomesATenth) {
    // A local camera that the scene points to, so it is detached before the test returns and the
    // camera is destroyed.
    ScriptedCamera camera(&Context(), "Scripted");
    camera.m_Front = 0.0f;
    camera.SetFov(0.9f);
    camera.SetBackPlane(50.0f);
    camera.SetPosition(1.0f, 2.0f, 3.0f);
    Scene()->SetAttachedCamera(&camera);
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    // A near distance of 0 would make the perspective depth mapping degenerate, with every point
    // landing at the same depth, so 0.1 takes its place. The value 2 further down passes through
    // unchanged.
    EXPECT_FLOAT_EQ(m_Context->GetNearPlane(), 0.1f);
    EXPECT_FLOAT_EQ(m_Context->GetFarPlane(), 50.0f);
    EXPECT_FLOAT_EQ(m_Context->GetFov(), 0.9f);
    EXPECT_TRUE(m_Context->IsPerspective());
    YxVector position;
    Scene()->GetViewpoint()->GetPosition(&position);
    EXPECT_FLOAT_EQ(position.z, 3.0f) << "the viewpoint stands where the camera is";
    camera.SetProjectionType(0);
    camera.m_Front = 2.0f;
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    EXPECT_FALSE(m_Context->IsPerspective());
    EXPECT_FLOAT_EQ(m_Context->GetNearPlane(), 2.0f);
    Scene()->SetAttachedCamera(nullptr);
}

TEST_F(FrameRendering, FogFollowsTheModeAndTheSettings) {
    // Stored is the context's mode after the frame; the other two are the values sent for vertex
    // and pixel fog, typed like the result of LastState().
    struct Case {
        int mode;
        int forceLinear, pixelFog;
        long long stored, vertexMode, pixelMode;
    };
    // Pixel fog moves the mode from the vertex state to the pixel state and leaves the other at 0.
    // Forcing linear fog turns mode 2 into 3.
    const Case cases[] = {
        {kFogExp2, 1, 0, 3, 3, 0},
        {kFogExp2, 0, 0, 2, 2, 0},
        {kFogExp, 0, 1, 1, 0, 1},
        {kFogLinear, 1, 1, 3, 0, 3},
    };
    m_Context->SetFogStart(5.0f);
    m_Context->SetFogEnd(50.0f);
    m_Context->SetFogColor(0xFF102030);
    for (const Case &c : cases) {
        // Set again for every case, because a forced linear mode is written back into the context:
        // after the first case it holds 3, not 2.
        m_Context->SetFogMode(c.mode);
        Settings().ForceLinearFog = c.forceLinear;
        Settings().UsePixelFog = c.pixelFog;
        ClearLog();
        ASSERT_EQ(m_Context->Render(), ZMERR_OK);
        EXPECT_EQ(m_Context->GetFogMode(), c.stored) << c.mode;
        EXPECT_EQ(LastState(YXRENDERSTATE_FOGENABLE), 1);
        EXPECT_EQ(LastState(YXRENDERSTATE_FOGVERTEXMODE), c.vertexMode) << c.mode;
        EXPECT_EQ(LastState(YXRENDERSTATE_FOGPIXELMODE), c.pixelMode) << c.mode;
        // Render state values are DWORDs, so float states travel as their bit patterns.
        EXPECT_EQ(LastState(YXRENDERSTATE_FOGSTART), std::bit_cast<DWORD>(5.0f));
        EXPECT_EQ(LastState(YXRENDERSTATE_FOGEND), std::bit_cast<DWORD>(50.0f));
        EXPECT_EQ(LastState(YXRENDERSTATE_FOGCOLOR), 0xFF102030);
    }
    m_Context->SetFogMode(kFogNone);
    ClearLog();
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    EXPECT_EQ(LastState(YXRENDERSTATE_FOGENABLE), 0);
    EXPECT_EQ(LastState(YXRENDERSTATE_FOGVERTEXMODE), -1) << "no fog states without fog";
}

TEST_F(FrameRendering, FrameStatesFollowTheSwitchesAndTheShadeOverride) {
    Settings().DisableSpecular = 1;
    Settings().DisableFilter = 1;
    // Mode 0 shows up below as a wireframe fill that is also locked against later changes during
    // the frame.
    m_Context->SetRenderModeOverride(0, TRUE, FALSE);
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    ZMRasterizerContext *raster = m_Context->GetRasterizerContext();
    EXPECT_EQ(LastState(YXRENDERSTATE_SPECULARENABLE), 0);
    // The ignored flag is what makes the switch hold: a material that sets the state afterwards
    // has no effect. Dithering, checked next, is set but left open to change.
    EXPECT_NE(raster->GetRenderStateFlags(YXRENDERSTATE_SPECULARENABLE) & ZMSTATE_IGNORED, 0u) << "locked";
    EXPECT_EQ(LastState(YXRENDERSTATE_DITHERENABLE), 1);
    EXPECT_EQ(raster->GetRenderStateFlags(YXRENDERSTATE_DITHERENABLE) & ZMSTATE_IGNORED, 0u);
    EXPECT_EQ(LastState(YXRENDERSTATE_FILLMODE), YXFILL_WIREFRAME);
    EXPECT_NE(raster->GetRenderStateFlags(YXRENDERSTATE_FILLMODE) & ZMSTATE_IGNORED, 0u);
    EXPECT_EQ(LastState(YXRENDERSTATE_CULLMODE), YXCULL_CCW);
    EXPECT_EQ(LastState(YXRENDERSTATE_ZFUNC), YXCMP_LESSEQUAL);
    const ZMRasterizerCall *filter = m_Log.Last("SetTextureStageState");
    ASSERT_NE(filter, nullptr);
    // The arguments are stage, state and value, so index 2 is the filter itself.
    EXPECT_EQ(filter->args[2], DWORD(YXTEXTUREFILTER_NEAREST));
    for (DWORD state : {YXTSS_MINFILTER, YXTSS_MAGFILTER})
        EXPECT_NE(raster->GetTextureStageStateFlags(0, state) & ZMSTATE_IGNORED, 0u) << "filter locked";
    // The second frame checks the way back. A lock that survived the change of settings would keep
    // the old value in force, so the flags have to be gone and the new values sent.
    m_Context->SetRenderModeOverride(2, TRUE, FALSE);
    Settings().DisableSpecular = 0;
    Settings().DisableFilter = 0;
    ClearLog();
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    EXPECT_EQ(raster->GetRenderStateFlags(YXRENDERSTATE_FILLMODE) & ZMSTATE_IGNORED, 0u) << "released";
    for (DWORD state : {YXTSS_MINFILTER, YXTSS_MAGFILTER})
        EXPECT_EQ(raster->GetTextureStageStateFlags(0, state) & ZMSTATE_IGNORED, 0u) << "filter released";
    EXPECT_EQ(m_Log.Last("SetTextureStageState")->args[2], DWORD(YXTEXTUREFILTER_LINEAR));
    EXPECT_EQ(LastState(YXRENDERSTATE_SPECULARENABLE), 1);
}

TEST_F(FrameRendering, LightsTakeConsecutiveSlotsAndFreedSlotsAreDisabled) {
    auto *first = static_cast<ZMLight *>(Context().CreateObject(ZMCID_LIGHT, "First"));
    auto *second = static_cast<ZMLight *>(Context().CreateObject(ZMCID_LIGHT, "Second"));
    ASSERT_NE(second, nullptr);
    // The height of 5 identifies this light in the log, whichever slot it is given.
    second->SetPosition(0.0f, 5.0f, 0.0f);
    Scene()->AddObject(first);
    Scene()->AddObject(second);
    m_Context->SetAmbientLight(0xFF202020);
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    std::vector<const ZMRasterizerCall *> lights = Calls("SetLight");
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[0]->args[0], 0u);
    EXPECT_EQ(lights[1]->args[0], 1u);
    EXPECT_FLOAT_EQ(lights[1]->light.Position.y, 5.0f);
    EXPECT_EQ(Scene()->m_LightsInUse, 2);
    EXPECT_EQ(LastState(YXRENDERSTATE_AMBIENT), 0xFF202020);

    // Hiding the light that holds slot 0 makes the other one move, which separates consecutive
    // numbering from fixed slots.
    first->Show(ZMHIDE);
    ClearLog();
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    // Fetched anew, since the earlier pointers led into the log that was just cleared.
    lights = Calls("SetLight");
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0]->args[0], 0u) << "the second light moves to slot 0";
    EXPECT_FLOAT_EQ(lights[0]->light.Position.y, 5.0f);
    std::vector<std::pair<DWORD, DWORD>> enables;
    for (const ZMRasterizerCall *call : Calls("EnableLight"))
        enables.push_back({call->args[0], call->args[1]});
    // Both slots used by the previous frame are disabled first, then slot 0 is enabled for the
    // remaining light. Without the first step slot 1 would go on shining with old data.
    EXPECT_EQ(enables, (std::vector<std::pair<DWORD, DWORD>>{{0, FALSE}, {1, FALSE}, {0, TRUE}}));
    EXPECT_EQ(Scene()->m_LightsInUse, 1);
}

TEST_F(FrameRendering, StereoWithoutStereoHardwareDrawsOneEyeAndRestoresTheViewpoint) {
    ZM3dEntity *viewpoint = Scene()->GetViewpoint();
    viewpoint->SetPosition(1.0f, 0.0f, -10.0f);
    // A copy, not a reference, because rendering moves the viewpoint for the eye and the
    // comparison needs the matrix from before.
    const YxMatrix before = viewpoint->GetLocalMatrix();
    m_Context->SetStereoParameters(0.4f, 100.0f);
    struct Case {
        int mode;
        int eye;
        int draws;
        float viewX; // the view matrix's translation: minus the eye's x
        float shear; // the projection's [2][0] over its [0][0]
    };
    // Shift 2 x near x separation / focal distance = 0.008.
    const Case cases[] = {{1, 1, 1, -1.2f, 0.004f}, {2, 0, 1, -0.8f, -0.004f}, {3, 0, 0, 0.0f, 0.0f}};
    for (const Case &c : cases) {
        m_Context->SetStereoMode(c.mode);
        ClearLog();
        ASSERT_EQ(m_Context->Render(), ZMERR_OK) << c.mode;
        EXPECT_EQ(m_Log.Count("BeginScene"), c.draws) << c.mode;
        EXPECT_EQ(m_Log.Count("BackToFront"), 1) << "the frame is presented in every mode";
        EXPECT_EQ(m_Context->GetCurrentEye(), c.eye) << c.mode;
        EXPECT_EQ(m_Log.Count("SetDrawBuffer"), 0);
        if (c.draws) {
            const ZMRasterizerCall *view = nullptr;
            const ZMRasterizerCall *projection = nullptr;
            for (const ZMRasterizerCall &call : m_Log.GetCalls()) {
                // The search stops at the scene's start, as an unsheared projection is sent again
                // later in the frame and would otherwise be the last one found.
                if (call.name == "BeginScene")
                    break;
                if (call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_PROJECTION)
                    projection = &call;
            }
            for (const ZMRasterizerCall *call : Calls("SetTransformMatrix"))
                if (call->args[0] == YXTRANSFORM_VIEW)
                    view = call;
            ASSERT_NE(view, nullptr);
            ASSERT_NE(projection, nullptr);
            EXPECT_NEAR(view->matrix[3][0], c.viewX, 1e-5) << c.mode;
            EXPECT_NEAR(projection->matrix[2][0] / projection->matrix[0][0], c.shear, 1e-6) << c.mode;
        }
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(viewpoint->GetLocalMatrix()[r][k], before[r][k]) << c.mode;
        EXPECT_EQ(m_Context->GetProjection()[2][0], 0.0f) << "the projection is sent back unsheared";
    }
}

TEST_F(FrameRendering, StereoHardwareDrawsBothEyesIntoTheirBuffers) {
    // Set on the driver description before rendering, since it decides whether the frame draws one
    // eye or two.
    Manager()->GetDriver(0)->m_Stereo = TRUE;
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    std::vector<DWORD> buffers;
    for (const ZMRasterizerCall *call : Calls("SetDrawBuffer"))
        buffers.push_back(call->args[0]);
    // Two eyes make two scenes and two clears, but three buffer selections: the last, with 0, has
    // no scene of its own.
    EXPECT_EQ(buffers, (std::vector<DWORD>{2, 1, 0}));
    EXPECT_EQ(m_Log.Count("BeginScene"), 2);
    EXPECT_EQ(m_Log.Count("Clear"), 2);
}

TEST_F(FrameRendering, DumpToFileRefusesANullNameAndAnEmptyCopy) {
    EXPECT_EQ(m_Context->DumpToFile(nullptr, nullptr, YXBUFFER_BACKBUFFER), ZMERR_INVALIDPARAMETER);
    // Makes the copy from the surface fail, so the second refusal comes from the missing image and
    // not from the file name, which is valid this time.
    m_Log.FailOn("CopyToMemoryBuffer");
    EXPECT_EQ(m_Context->DumpToFile("frame.bmp", nullptr, YXBUFFER_BACKBUFFER), ZMERR_INVALIDPARAMETER);
}

// The keys of the debug render mode, as virtual-key codes.
constexpr uint16_t kCtrl = inp::kVirtualKeyControl;
constexpr uint16_t kAlt = inp::kVirtualKeyAlt;
constexpr uint16_t kF11 = inp::kVirtualKeyF11;
constexpr uint16_t kEnd = inp::kVirtualKeyEnd;

TEST_F(FrameRendering, CtrlAltF11DoesNothingWhileDebugModeIsDisabled) {
    // A script is a list of steps, each holding the keys that are down at that moment. One step
    // still left afterwards means the frame consumed none.
    inp::ScriptKeyStates({{kCtrl, kAlt, kF11}});
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    EXPECT_EQ(m_Context->GetDebugState(), 0u);
    EXPECT_EQ(inp::GetScriptedKeyStepsLeft(), 1u) << "nobody waited for the keys";
}

TEST_F(FrameRendering, DebugModeStopsTheNextFrameUntilEnd) {
    Settings().EnableDebugMode = 1;
    // The second step still holds Ctrl, so the wait for release has to go past it; the script is
    // used up only if both steps were consumed.
    inp::ScriptKeyStates({{kCtrl, kAlt, kF11}, {kCtrl}});
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    EXPECT_EQ(m_Context->GetDebugState(),
              DWORD(ZM2_3D::ZM_DEBUGRENDER_ON | ZM2_3D::ZM_DEBUGRENDER_STEPOBJECT));
    EXPECT_EQ(inp::GetScriptedKeyStepsLeft(), 0u) << "Ctrl and Alt were waited for";

    // No key and X are both passed over. End stops the wait, which leaves two of the four steps.
    inp::ScriptKeyStates({{}, {'X'}, {kEnd}, {}});
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    EXPECT_EQ(inp::GetScriptedKeyStepsLeft(), 2u) << "it stopped until End";
    EXPECT_EQ(std::string(m_Context->GetDebugText().CStr()),
              "DEBUG RENDER MODE : Insert, Page Up, End , R , Up/Down\n\n");
    EXPECT_EQ(m_Context->GetDebugState(), DWORD(ZM2_3D::ZM_DEBUGRENDER_ON)) << "End only goes on";
}

TEST_F(FrameRendering, DebugModeKeysSetTheStateAndRShowsTheRenderStates) {
    Settings().EnableDebugMode = 1;
    m_Context->SetDebugState(ZM2_3D::ZM_DEBUGRENDER_ON);
    struct Case {
        std::vector<std::vector<uint16_t>> keys;
        DWORD state;
    };
    // The nested lists are steps and the keys held in each. Insert, Page Up, Home and the toggle
    // combination leave the wait at once, whereas R just switches the state display, so its script
    // needs End to get out.
    const Case cases[] = {
        {{{inp::kVirtualKeyInsert}}, ZM2_3D::ZM_DEBUGRENDER_ON | ZM2_3D::ZM_DEBUGRENDER_STEPOBJECT},
        {{{inp::kVirtualKeyPageUp}}, ZM2_3D::ZM_DEBUGRENDER_ON | ZM2_3D::ZM_DEBUGRENDER_STEPBATCH},
        {{{inp::kVirtualKeyHome}}, ZM2_3D::ZM_DEBUGRENDER_ON | ZM2_3D::ZM_DEBUGRENDER_TONEXTFRAME},
        {{{'R'}, {}, {kEnd}}, ZM2_3D::ZM_DEBUGRENDER_ON | ZM2_3D::ZM_DEBUGRENDER_SHOWSTATES},
        {{{kCtrl, kAlt, kF11}}, 0},
    };
    for (const Case &c : cases) {
        // Each case starts from the plain debug state, because the previous one has changed it and
        // the last expects 0.
        m_Context->SetDebugState(ZM2_3D::ZM_DEBUGRENDER_ON);
        inp::ScriptKeyStates(c.keys);
        ASSERT_EQ(m_Context->BackToFront(), ZMERR_OK);
        EXPECT_EQ(m_Context->GetDebugState(), c.state) << c.keys.size();
    }
    // The text was built during the R case and is still held by the context after the case that
    // followed.
    const std::string states = m_Context->GetRenderStateText().CStr();
    EXPECT_EQ(states.rfind("-* Render States *-\n\nClipping : ", 0), 0u) << states;
    EXPECT_NE(states.find("\nCull Mode : "), std::string::npos);
    EXPECT_NE(states.find("\nTexture Target : Off"), std::string::npos);
}

TEST_F(FrameRendering, DebugLinesShowTheLastOnesUpToTheLineCount) {
    Settings().EnableDebugMode = 1;
    // With room for two lines the display ends at the current one. That starts as the third line,
    // which would show two and three; one press of Up makes it the second and shows one and two.
    Settings().DebugModeLineCount = 2;
    m_Context->SetDebugState(ZM2_3D::ZM_DEBUGRENDER_ON);
    for (const char *line : {"one", "two", "three"})
        m_Context->AddDebugLine(line);
    inp::ScriptKeyStates({{inp::kVirtualKeyUp}, {kEnd}});
    ASSERT_EQ(m_Context->BackToFront(), ZMERR_OK);
    EXPECT_EQ(std::string(m_Context->GetDebugText().CStr()),
              "DEBUG RENDER MODE : Insert, Page Up, End , R , Up/Down\n\none\ntwo\n")
        << "Up moved the current line from the third to the second";
}

TEST_F(FrameRendering, TheSceneOwnsAPrivateViewpointAndABlackBackground) {
    ZM3dEntity *viewpoint = Scene()->GetViewpoint();
    ZMMaterial *background = Scene()->GetBackgroundMaterial();
    ASSERT_NE(viewpoint, nullptr);
    ASSERT_NE(background, nullptr);
    EXPECT_STREQ(viewpoint->GetName(), "InternalRenderedSceneViewPoint");
    EXPECT_STREQ(background->GetName(), "Background Material");
    // Masked, so these bits must all be set while others may vary. The background material has to
    // pass the same check.
    EXPECT_EQ(viewpoint->GetObjectFlags() & 0x2023u, 0x2023u);
    EXPECT_EQ(background->GetObjectFlags() & 0x2023u, 0x2023u);
    EXPECT_EQ(background->GetDiffuse().GetRGBA(), 0xFF000000u);
    EXPECT_EQ(background->GetEmissive().GetRGBA(), 0xFF000000u);
    // The viewpoint is listed among the scene's entities from the start, so counts in other tests
    // include it.
    ASSERT_EQ(Scene()->GetEntities().Size(), 1);
    EXPECT_EQ(Scene()->GetEntities()[0], viewpoint);
    EXPECT_EQ(m_Context->GetAmbientLight(), 0xFF0F0F0Fu);
    EXPECT_FLOAT_EQ(m_Context->GetFogEnd(), 100.0f);

    // The ID is taken first because the pointer can't be used once the object is gone; looking the
    // ID up must then find nothing.
    const ZM_ID viewpointID = viewpoint->GetID();
    Manager()->DestroyRenderContext(m_Context);
    m_Context = nullptr;
    EXPECT_EQ(Context().GetObject(viewpointID), nullptr) << "destroyed with the context";
}

TEST_F(FrameRendering, AttachedObjectsGoToTheirListsAnd2dEntitiesUnderTheirRoot) {
    auto *camera = static_cast<ZMCamera *>(Context().CreateObject(ZMCID_CAMERA, "Camera"));
    auto *light = static_cast<ZMLight *>(Context().CreateObject(ZMCID_LIGHT, "Light"));
    auto *entity = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Entity"));
    auto *back = static_cast<ZM2dEntity *>(Context().CreateObject(ZMCID_2DENTITY, "Back"));
    auto *fore = static_cast<ZM2dEntity *>(Context().CreateObject(ZMCID_2DENTITY, "Fore"));
    auto *child = static_cast<ZM2dEntity *>(Context().CreateObject(ZMCID_2DENTITY, "Child"));
    // The flag has to be set before the entity is added, since it selects the root the entity goes
    // under.
    back->ModifyFlags(ZM_2DENTITY_BACKGROUND);
    child->SetParent(fore);
    for (ZMRenderObject *object :
         std::initializer_list<ZMRenderObject *>{camera, light, entity, back, fore, child})
        Scene()->AddObject(object);
    // Camera, light and plain entity plus the scene's own viewpoint make four; 2D entities are
    // kept in a separate list.
    EXPECT_EQ(Scene()->GetEntities().Size(), 4);
    ASSERT_EQ(Scene()->GetCameras().Size(), 1);
    ASSERT_EQ(Scene()->GetLights().Size(), 1);
    EXPECT_EQ(Scene()->GetLights()[0], light);
    EXPECT_EQ(Scene()->Get2dEntities().Size(), 3);
    EXPECT_TRUE(InRoot(Manager()->Get2dRootBack(), back));
    EXPECT_TRUE(InRoot(Manager()->Get2dRootFore(), fore));
    EXPECT_EQ(child->GetParent(), fore) << "an entity with a parent keeps it";

    Scene()->SetAttachedCamera(camera);
    // Removing the attached camera also detaches it, so the scene doesn't keep pointing at a
    // camera it no longer holds.
    Scene()->RemoveObject(camera);
    Scene()->RemoveObject(back);
    EXPECT_EQ(Scene()->GetAttachedCamera(), nullptr);
    EXPECT_EQ(Scene()->GetCameras().Size(), 0);
    EXPECT_EQ(Scene()->GetEntities().Size(), 3);

    const DWORD bit = m_Context->GetRenderContextMask();
    // The context's bit is set by hand here, so that the checks after Clear() show it being taken
    // away.
    for (ZMRenderObject *object : std::initializer_list<ZMRenderObject *>{light, fore})
        object->ModifyRenderContextMask(bit, 0);
    Scene()->Clear();
    EXPECT_EQ(light->GetRenderContextMask() & bit, 0u);
    EXPECT_EQ(fore->GetRenderContextMask() & bit, 0u);
    EXPECT_EQ(Scene()->GetEntities().Size(), 0);
    EXPECT_EQ(Scene()->Get2dEntities().Size(), 0);
    EXPECT_TRUE(InRoot(Manager()->Get2dRootFore(), fore)) << "the roots keep their children";
    // Clearing empties the entity list, the viewpoint's entry included, but the scene keeps the
    // viewpoint itself.
    EXPECT_NE(Scene()->GetViewpoint(), nullptr);
}

// A camera looking through a plane entity: "6UjqYm2yz9RwhzNkwu6Ynhp" names it.
TEST_F(FrameRendering, ACameraPlaneGivesAnOffAxisProjectionThroughItsBox) {
    // The attribute links the camera to the plane: its parameter holds the plane's object ID, not
    // a pointer. The link has to be in place before the frame, which looks the plane up and
    // reports it through GetCameraPlane().
    ZMAttributeManager *attributes = Context().GetAttributeManager();
    const int type =
        attributes->RegisterAttributeType("6UjqYm2yz9RwhzNkwu6Ynhp", GUID_3DENTITY, ZMCID_CAMERA);
    auto *plane = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Window"));
    // The box is off centre vertically and the plane is moved by 1 in x, so all four edges of the
    // projection follow from where the eye stands and a symmetric projection would fail.
    const YxBbox box(YxVector(-2.0f, -1.0f, 0.0f), YxVector(2.0f, 3.0f, 0.0f));
    plane->SetBoundingBox(&box, TRUE);
    plane->SetPosition(1.0f, 0.0f, 0.0f);
    auto *camera = static_cast<ZMCamera *>(Context().CreateObject(ZMCID_CAMERA, "Camera"));
    camera->SetPosition(0.0f, 0.0f, -10.0f);
    camera->SetFrontPlane(2.0f);
    ASSERT_EQ(camera->SetAttribute(type), 1);
    const ZM_ID planeID = plane->GetID();
    static_cast<ZMParameter *>(camera->GetAttributeParameter(type))->SetValue(&planeID, sizeof(planeID));
    m_Context->AttachViewpointToCamera(camera);
    const YxMatrix before = camera->GetWorldMatrix();

    struct Case {
        int projection;
        float zoom;
        float scale; // the orthographic edges are divided by half the zoom
    };
    // Zoom 4 gives a divisor of 2 and so a scale of 0.5: the left edge goes from -0.2 to -0.1 and
    // the right edge from 0.6 to 0.3.
    const Case cases[] = {{ZM_PROJECTIONPERSPECTIVE, 1.0f, 1.0f}, {ZM_PROJECTIONORTHOGRAPHIC, 4.0f, 0.5f}};
    for (const Case &c : cases) {
        camera->SetProjectionType(c.projection);
        camera->SetOrthographicZoom(c.zoom);
        ClearLog();
        ASSERT_EQ(m_Context->Render(), ZMERR_OK);
        EXPECT_EQ(m_Context->GetCameraPlane(), plane);
        // The eye is at (-1, 0, -10) in the plane's space: k = near / 10 = 0.2.
        YxMatrix expected;
        // The box edges are taken relative to the eye and multiplied by k: (-2 + 1) x 0.2 = -0.2
        // and (2 + 1) x 0.2 = 0.6 across, (-1 - 0) x 0.2 = -0.2 and (3 - 0) x 0.2 = 0.6
        // vertically.
        const float l = -0.2f * c.scale, r = 0.6f * c.scale, t = -0.2f * c.scale, b = 0.6f * c.scale;
        if (c.projection == ZM_PROJECTIONPERSPECTIVE)
            expected.PerspectiveRect(l, r, t, b, 2.0f, 4000.0f);
        else
            expected.OrthographicRect(l, r, t, b, 2.0f, 4000.0f);
        const ZMRasterizerCall *projection = nullptr;
        // Keeps the last projection of the frame, the one in force when it ended.
        for (const ZMRasterizerCall *call : Calls("SetTransformMatrix"))
            if (call->args[0] == YXTRANSFORM_PROJECTION)
                projection = call;
        ASSERT_NE(projection, nullptr);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_NEAR(projection->matrix[row][column], expected[row][column], 1e-5)
                    << c.projection << " " << row << column;
        // Exact equality is intended: the camera's matrix has to be put back as it was, since
        // small errors would add up from frame to frame.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(camera->GetWorldMatrix()[row][column], before[row][column])
                    << "the camera comes back";
    }
}

} // namespace
