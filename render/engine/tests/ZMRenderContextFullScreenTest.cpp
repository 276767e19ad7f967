/*
 * Moves a render context between a window and the full screen, and from one rasterizer driver to
 * another, and checks what is left after a success or a failure. A recorder registered as a
 * manager turns each switch callback into a line of text, and can have the rasterizer log refuse
 * one creation in the middle of a switch. The tests call Begin before Create, so that the recorder
 * hears the whole life of the context and the window has a parent to lose and regain. Tests that
 * need other drivers tear the fixture down and start it again before Begin.
 */
#include "engine/core/ZMContext.h"
#include "engine/testing/ZMRecordingManager.h"
#include "foundation/system/YxOperatingSystem.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/tests/ZMRenderContextFixture.h"

#include <string>
#include <vector>

using RenderContext = ZM2_3D::ZMRenderContext;

namespace {

// One flag for each callback that SwitchRecorder overrides; keep the two in step.
constexpr ZMDWORD kSwitchCallbacks =
    ZM_MANAGER_ONPREFULLSCREEN | ZM_MANAGER_ONPOSTFULLSCREEN | ZM_MANAGER_ONRASTERIZEREVENT;

// Records the switch callbacks as text. Armed, it makes the rasterizer
// refuse the first creation after the next destruction of a rasterizer
// context, and accept creations again once that failure is reported.
class SwitchRecorder : public ZMRecordingManager {
public:
    SwitchRecorder(ZMContext *iContext, ZMRasterizerCallLog *iRasterizerLog)
        : ZMRecordingManager(iContext, ZMGUID(0x5C1, 0x7E5), "Switches", kSwitchCallbacks, nullptr),
          m_RasterizerLog(iRasterizerLog) {}

    // The argument goes into the text, so that a test can tell the directions apart: "Pre 1" on
    // the way to full screen, "Pre 0" on the way back.
    ZMERROR OnPreFullScreen(int iSwitch, ZMRenderContext *iRenderContext) override {
        m_Lines.push_back("Pre " + std::to_string(iSwitch));
        return ZMRecordingManager::OnPreFullScreen(iSwitch, iRenderContext);
    }
    // The text ends in the result: "Post 0" after a switch that worked, "Post -14" after the
    // refused creation below.
    ZMERROR OnPostFullScreen(int iResult, ZMRenderContext *iRenderContext) override {
        m_Lines.push_back("Post " + std::to_string(iResult));
        return ZMRecordingManager::OnPostFullScreen(iResult, iRenderContext);
    }
    // Event 2 is seen when a rasterizer context goes away or its creation fails, event 1 when one
    // has been created. Armed, the first 2 makes "Create" fail; the failure sends a second 2,
    // which finds the flag down and lets "Create" succeed, so the fallback creation gets through
    // and sends 1.
    ZMERROR OnRasterizerEvent(ZMDWORD iEvent, ZMRenderContext *iRenderContext) override {
        m_Lines.push_back("Rasterizer " + std::to_string(iEvent));
        if (iEvent == 2 && m_FailNextCreation) {
            m_RasterizerLog->FailOn("Create");
            // Must drop here: were it still set at the second event 2, the creation that falls
            // back to the old state would be refused as well.
            m_FailNextCreation = FALSE;
        } else if (iEvent == 2) {
            m_RasterizerLog->SucceedOn("Create");
        }
        return ZMRecordingManager::OnRasterizerEvent(iEvent, iRenderContext);
    }

    std::vector<std::string> m_Lines;
    BOOL m_FailNextCreation = FALSE;

private:
    // Borrowed from the fixture, whose m_Log Begin passes in.
    ZMRasterizerCallLog *m_RasterizerLog;
};

class RenderContextSwitches : public RecordedRenderContextTest {
protected:
    // Needs m_Window to exist, so it comes after the fixture has started. The parent gives
    // StopFullScreen something to restore, since full screen leaves the window without one.
    void Begin() {
        m_Recorder = new SwitchRecorder(&Context(), &m_Log);
        Context().RegisterNewManager(m_Recorder);
        m_Parent = wnd::CreateNode("Main", "Main", nullptr, nullptr, sys::Rect{100, 50, 500, 450}, 0);
        wnd::SetParent(m_Window, m_Parent);
    }
    // The base goes first, while the parent node still exists. Tests that restart the fixture run
    // this twice: by hand before Begin, with m_Parent still null, and again from the test
    // framework at the end.
    void TearDown() override {
        RecordedRenderContextTest::TearDown();
        m_Window = nullptr;
        wnd::DestroyNode(m_Parent);
    }
    static YxRect WindowRect(YxWindowHandle iWindow) {
        YxRect rect;
        YxGetWindowRect(iWindow, rect);
        return rect;
    }

    SwitchRecorder *m_Recorder = nullptr;
    wnd::Node *m_Parent = nullptr;
};

} // namespace

TEST_F(RenderContextSwitches, FullScreenAndBackRestoresTheWindowAndItsSettings) {
    Begin();
    RenderContext *context = Create();
    ASSERT_NE(context, nullptr);
    const YxRect before = WindowRect(m_Window);
    // Drops what the creation itself recorded, so that the list compared at the end starts with
    // the first switch.
    m_Recorder->m_Lines.clear();
    // Leaving full screen while windowed counts as a success and sends no callback.
    EXPECT_EQ(context->StopFullScreen(), ZMERR_OK) << "windowed already";
    EXPECT_TRUE(m_Recorder->m_Lines.empty());

    ASSERT_EQ(context->GoFullScreen(800, 600, 32, 0, 60), ZMERR_OK);
    EXPECT_TRUE(context->IsFullScreen());
    EXPECT_EQ(context->GetWidth(), 800);
    EXPECT_EQ(context->GetViewportParams().Height, 600);
    EXPECT_EQ(wnd::GetParent(m_Window), nullptr);
    // The refused second call must leave no trace: the last "Create" below still has the width
    // 800, and the recorded lines hold a single "Pre 1".
    EXPECT_EQ(context->GoFullScreen(640, 480, 32, 0, 0), ZMERR_ALREADYFULLSCREEN);
    const ZMRasterizerCall *create = m_Log.Last("Create");
    ASSERT_NE(create, nullptr);
    // Arguments 1 to 6 are left, top, width, height, colour depth and the full screen flag; 7 is
    // the refresh rate.
    EXPECT_EQ(create->args[3], 800u);
    EXPECT_EQ(create->args[6], 1u) << "full screen";
    EXPECT_EQ(create->args[7], 60u) << "refresh rate";

    ASSERT_EQ(context->StopFullScreen(), ZMERR_OK);
    EXPECT_FALSE(context->IsFullScreen());
    EXPECT_EQ(wnd::GetParent(m_Window), m_Parent);
    const YxRect after = WindowRect(m_Window);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(context->GetWidth(), kWidth);
    EXPECT_EQ(context->GetCurrentSettings().StencilBpp, 8);
    // The order differs by direction: going in, the old rasterizer context is gone before "Pre 1";
    // coming back, "Pre 0" is sent while it still exists.
    EXPECT_EQ(m_Recorder->m_Lines,
              (std::vector<std::string>{"Rasterizer 2", "Pre 1", "Rasterizer 1", "Post 0", "Pre 0",
                                        "Rasterizer 2", "Rasterizer 1", "Post 0"}));
}

TEST_F(RenderContextSwitches, AFailedFullScreenCreationLeavesTheContextWindowedAsBefore) {
    Begin();
    RenderContext *context = Create();
    ASSERT_NE(context, nullptr);
    const YxRect before = WindowRect(m_Window);
    // Armed only after Create, so the refusal hits the creation that GoFullScreen asks for.
    m_Recorder->m_FailNextCreation = TRUE;
    m_Recorder->m_Lines.clear();
    EXPECT_EQ(context->GoFullScreen(800, 600, 32, 0, 0), ZMERR_CANTCREATERENDERCONTEXT);
    EXPECT_FALSE(context->IsFullScreen());
    ASSERT_NE(context->GetRasterizerContext(), nullptr);
    EXPECT_EQ(context->GetWidth(), kWidth);
    EXPECT_EQ(context->GetHeight(), kHeight);
    EXPECT_EQ(context->GetCurrentSettings().ZBpp, 24);
    EXPECT_EQ(wnd::GetParent(m_Window), m_Parent);
    EXPECT_EQ(WindowRect(m_Window).left, before.left);
    EXPECT_EQ(WindowRect(m_Window).bottom, before.bottom);
    // The windowed context goes (2), the full screen creation is refused (2), a windowed one is
    // made again (1), and the closing callback carries the error instead of 0.
    EXPECT_EQ(m_Recorder->m_Lines, (std::vector<std::string>{"Rasterizer 2", "Pre 1", "Rasterizer 2",
                                                             "Rasterizer 1", "Post -14"}));
}

TEST_F(RenderContextSwitches, AnUnknownDriverForFullScreenAlsoComesBackWindowed) {
    Begin();
    RenderContext *context = Create();
    ASSERT_NE(context, nullptr);
    // Driver 9 gives the same error as a refused creation, and the index checked below must still
    // be 0, not the 9 asked for.
    EXPECT_EQ(context->GoFullScreen(800, 600, 32, 9, 0), ZMERR_CANTCREATERENDERCONTEXT);
    EXPECT_FALSE(context->IsFullScreen());
    EXPECT_NE(context->GetRasterizerContext(), nullptr);
    EXPECT_EQ(context->GetDriverIndex(), 0);
}

TEST_F(RenderContextSwitches, ACreationDirectlyInFullScreenRemembersAWindowToComeBackTo) {
    Begin();
    const ZMIntRect rect{0, 0, 320, 200};
    // With the full screen flag set, the rectangle still gives the size of the window to return
    // to: 320 by 200, in the saved rectangle and again after StopFullScreen.
    auto *context =
        static_cast<RenderContext *>(Manager()->CreateRenderContext(m_Window, 0, &rect, TRUE, 32, 16, 0));
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->IsFullScreen());
    const YxRect &saved = context->GetSavedWindowRect();
    EXPECT_EQ(saved.right - saved.left, 320.0f);
    EXPECT_EQ(saved.bottom - saved.top, 200.0f) << "the windowed height, not in the right edge";
    ASSERT_EQ(context->StopFullScreen(), ZMERR_OK);
    EXPECT_EQ(context->GetWidth(), 320);
    EXPECT_EQ(context->GetHeight(), 200);
}

TEST_F(RenderContextSwitches, ChangeDriverMovesToADriverThatDrawsInAWindow) {
    // The framework has already set the fixture up, so that setup has to go before Start brings in
    // this test's own drivers.
    TearDown();
    Start({Driver("A", kOpenGL), Driver("B", kOpenGL), Driver("Full screen only", kDirectX, 0)});
    Begin();
    RenderContext *context = Create(0);
    ASSERT_NE(context, nullptr);
    // Unusual values, so that the "Create" of the new driver can be seen to take over the current
    // position and size.
    context->Resize(2, 3, 40, 30, 0);
    ZMRasterizerContext *first = context->GetRasterizerContext();
    EXPECT_FALSE(context->ChangeDriver(0)) << "the current driver";
    EXPECT_FALSE(context->ChangeDriver(2)) << "cannot draw in a window";
    EXPECT_FALSE(context->ChangeDriver(7));
    // The same pointer as before shows that the three refusals came before anything was destroyed.
    EXPECT_EQ(context->GetRasterizerContext(), first);
    m_Recorder->m_Lines.clear();
    m_Log.Clear();

    ASSERT_TRUE(context->ChangeDriver(1));
    EXPECT_EQ(context->GetDriverIndex(), 1);
    EXPECT_EQ(context->GetRasterizerContext()->GetDriver(), Manager()->GetDriver(1));
    const ZMRasterizerCall *create = m_Log.Last("Create");
    ASSERT_NE(create, nullptr);
    // Takes arguments 1 to 6: the position and size from Resize, 32 bits, and 0 for windowed.
    EXPECT_EQ((std::vector<DWORD>(create->args.begin() + 1, create->args.begin() + 7)),
              (std::vector<DWORD>{2, 3, 40, 30, 32, 0}));
    // No "Pre" or "Post" here: a change of driver is not a full screen switch.
    EXPECT_EQ(m_Recorder->m_Lines, (std::vector<std::string>{"Rasterizer 2", "Rasterizer 1"}));

    ASSERT_EQ(context->GoFullScreen(800, 600, 32, 1, 0), ZMERR_OK);
    // Driver 0 can draw in a window, so it is the full screen state alone that refuses it.
    EXPECT_FALSE(context->ChangeDriver(0)) << "full screen";
}

TEST_F(RenderContextSwitches, ADriverThatFailsGivesTheContextBackToTheOldOne) {
    TearDown();
    Start({Driver("A", kOpenGL), Driver("B", kOpenGL)});
    Begin();
    RenderContext *context = Create(0);
    ASSERT_NE(context, nullptr);
    m_Recorder->m_FailNextCreation = TRUE;
    // The context of driver A is destroyed first, then B's creation is refused, so A's has to be
    // created anew. The index and the rasterizer context must both name driver 0 again.
    EXPECT_FALSE(context->ChangeDriver(1));
    ASSERT_NE(context->GetRasterizerContext(), nullptr);
    EXPECT_EQ(context->GetRasterizerContext()->GetDriver(), Manager()->GetDriver(0));
    EXPECT_EQ(context->GetDriverIndex(), 0);
    EXPECT_EQ(context->GetWidth(), kWidth);
}

TEST_F(RenderContextSwitches, MinusOneRecreatesTheRasterizerContextOnTheCurrentDriver) {
    Begin();
    RenderContext *context = Create(0);
    ASSERT_NE(context, nullptr);
    m_Log.Clear();
    // Passing the current index, 0, would be refused; -1 asks for a new rasterizer context on the
    // same driver, with exactly one creation.
    EXPECT_TRUE(context->ChangeDriver(-1));
    EXPECT_EQ(m_Log.Count("Create"), 1);
    EXPECT_EQ(context->GetDriverIndex(), 0);
}
