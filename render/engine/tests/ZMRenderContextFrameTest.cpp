#include "engine/testing/ZMRecordingManager.h"
#include "engine/testing/render/ZMTestRasterizerRecords.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "platform/window/window.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using RenderContext = ZM2_3D::ZMRenderContext;

constexpr ZMDWORD kBackToFrontCallbacks = (1u << 25) | (1u << 26);

// A render engine with one recording driver, a context on a headless window
// and a manager that hears the presents.
class RenderContextFrame : public ::testing::Test {
protected:
    void SetUp() override {
        ZMTestRasterizerScript script;
        script.module = "Recording";
        script.drivers.push_back(ZMRecordingDriverScript());
        m_Engine = std::make_unique<ZMTestRenderEngine>(ZMMakeTestRasterizerRecords(&m_Log, {script}));
        m_Window = wnd::CreateNode("Render", "Render", nullptr, nullptr, sys::Rect{0, 0, 64, 48}, 0);
        auto *manager = new ZMRecordingManager(&m_Engine->Context(), ZMGUID(0x77, 0x78), "Presents",
                                               kBackToFrontCallbacks, &m_Calls);
        m_Engine->Context().RegisterNewManager(manager);
        m_Context = static_cast<RenderContext *>(m_Engine->Manager()->CreateRenderContext(m_Window));
        ASSERT_NE(m_Context, nullptr);
        m_Log.Clear();
        m_Calls.Clear();
    }
    void TearDown() override {
        m_Engine.reset();
        wnd::DestroyNode(m_Window);
    }

    // The frame's rasterizer calls and manager callbacks, as one list.
    std::vector<std::string> Frame() {
        std::vector<std::string> names = m_Log.Names();
        for (const ZMManagerCall &call : m_Calls.GetCalls())
            names.push_back(call.callback);
        return names;
    }

    ZMManagerCallLog m_Calls;
    ZMRasterizerCallLog m_Log;
    std::unique_ptr<ZMTestRenderEngine> m_Engine;
    wnd::Node *m_Window = nullptr;
    RenderContext *m_Context = nullptr;
};

TEST_F(RenderContextFrame, RenderClearsDrawsAnEmptySceneAndPresentsBetweenTheCallbacks) {
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Clear", "BeginScene", "EndScene", "BackToFront",
                                                 "OnPreBackToFront", "OnPostBackToFront"}));
    ASSERT_NE(m_Log.Last("Clear"), nullptr);
    EXPECT_EQ(m_Log.Last("Clear")->args[0], DWORD(YXCLEAR_DEPTH | YXCLEAR_BACKBUFFER | YXCLEAR_STENCIL));
}

TEST_F(RenderContextFrame, TheOptionsChooseWhatIsClearedAndWhetherTheFrameIsShown) {
    const struct {
        DWORD options;
        std::vector<std::string> frame;
        DWORD cleared;
    } cases[] = {
        {ZM_RENDER_CLEARZ, {"Clear", "BeginScene", "EndScene"}, YXCLEAR_DEPTH},
        {ZM_RENDER_DOBACKTOFRONT | ZM_RENDER_SKIPDRAWSCENE,
         {"BackToFront", "OnPreBackToFront", "OnPostBackToFront"},
         0},
        {ZM_RENDER_CLEARBACK | ZM_RENDER_CLEARSTENCIL | ZM_RENDER_SKIPDRAWSCENE,
         {"Clear"},
         YXCLEAR_BACKBUFFER | YXCLEAR_STENCIL},
    };
    for (const auto &c : cases) {
        m_Log.Clear();
        m_Calls.Clear();
        ASSERT_EQ(m_Context->Render(c.options), ZMERR_OK);
        EXPECT_EQ(Frame(), c.frame) << c.options;
        if (c.cleared) {
            EXPECT_EQ(m_Log.Last("Clear")->args[0], c.cleared) << c.options;
        }
    }
}

TEST_F(RenderContextFrame, AnInactiveContextRendersNothing) {
    m_Context->SetActive(FALSE);
    EXPECT_EQ(m_Context->Render(), ZMERR_RENDERCONTEXTINACTIVE);
    EXPECT_TRUE(Frame().empty());
    RenderContext *bare = static_cast<RenderContext *>(m_Engine->Context().CreateObject(ZMCID_RENDERCONTEXT));
    bare->SetActive(TRUE);
    EXPECT_EQ(bare->Render(), ZMERR_INVALIDRENDERCONTEXT);
    EXPECT_EQ(bare->Clear(), ZMERR_INVALIDRENDERCONTEXT);
    EXPECT_EQ(bare->BackToFront(), ZMERR_INVALIDRENDERCONTEXT);
}

} // namespace
