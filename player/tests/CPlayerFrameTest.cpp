// The frame step, the level's requests and the window messages on headless
// windows over a recording OpenGL driver, each case in a process of its own.

#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/core/ZMVariableManager.h"
#include "platform/window/window.h"
#include "player/tests/PlayerTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The family number that RecordingDriver stores in the driver's 2D capabilities.
constexpr DWORD kOpenGL = 1;

// One resolution at two colour depths. The plan in Player asks for 800 by 600 and keeps the
// default depth of 32, so its full-screen settings match the first entry.
const std::vector<ZMDisplayMode> kModes = {{800, 600, 32, 60}, {800, 600, 16, 60}};

// SaveLevel looks these names up among the registered attribute types and registers any name it
// does not find, so a misspelt name would not fail the save; it would only leave the level without
// the player's own attribute.
const std::vector<std::string> kEveryAttribute = {"Quit",
                                                  "Switch Fullscreen",
                                                  "Switch Resolution",
                                                  "Switch Mouse Clipping",
                                                  "Windowed Resolution",
                                                  "Fullscreen Resolution",
                                                  "Fullscreen Bpp",
                                                  "CartridgeInserted",
                                                  "CartridgeRemoved",
                                                  "ControllerInserted",
                                                  "ControllerRemoved"};

// The hook receives nothing but the milliseconds, so the list has to be reachable without an
// object. It is not cleared between cases; each case starts with an empty one because it has its
// own process.
std::vector<DWORD> &Sleeps() {
    static std::vector<DWORD> sleeps;
    return sleeps;
}

void RecordSleep(DWORD iMilliseconds) {
    Sleeps().push_back(iMilliseconds);
}

// A started player, windowed unless the flags ask otherwise, its level
// carrying every attribute of the player's, playing, its sleeps recorded.
struct Player {
    // The order matters: the composition is saved by an engine that is started and shut down
    // inside SaveComposition, and only then does the player's engine start in the same process. A
    // failed start is recorded as a fault here, so a case only has to test `started` and return.
    Player(Faults &ioFaults, DWORD iFlags = 0) : faults(ioFaults) {
        CPlayerSetSleep(RecordSleep);
        CompositionPlan plan;
        plan.levelAttributes = kEveryAttribute;
        plan.windowed[0] = plan.fullscreen[0] = 800.0f;
        plan.windowed[1] = plan.fullscreen[1] = 600.0f;
        faults.Equal(SaveComposition(folder.Path() + "/level.zmo", plan), std::string(), "saved");
        // One rasterizer with a single driver. It writes to the member log, whose address it keeps
        // using for as long as the engine runs.
        rasterizers = RecordingRasterizers(
            &log, {{RecordingDriver("Recording", kOpenGL, ZMRST_HARDWARE | 0x200, kModes)}});
        engine.UsePlugins(CPlayerGetModules(), rasterizers);
        started =
            engine.Init(windows.main, windows.render, iFlags, (folder.Path() + "/level.zmo").c_str()) == 1;
        faults.Check(started, "started");
        if (started)
            engine.ResetAndPlay();
    }
    // Shutdown runs in the body, while the log, the windows and the folder still exist; the
    // members are destroyed only afterwards.
    ~Player() {
        engine.Shutdown();
        CPlayerSetSleep(nullptr);
    }

    // The player's attribute numbers are not the engine's attribute types; GetAttributeType
    // translates one into the other, here and in Has.
    void Set(int iAttribute) { engine.GetLevel()->SetAttribute(engine.GetAttributeType(iAttribute)); }
    bool Has(int iAttribute) { return engine.GetLevel()->HasAttribute(engine.GetAttributeType(iAttribute)); }
    // A render is counted by its BeginScene call in the driver's log. Starting the player may
    // already have added some, so the cases compare against a count taken beforehand.
    int Renders() { return log.Count("BeginScene"); }
    bool Playing() { return engine.GetContext()->IsPlaying(); }
    // Whether the queue holds WM_QUIT; every message is taken.
    static bool QuitQueued() {
        // The loop does not stop at the first WM_QUIT but empties the queue, so a second call
        // reports only what was posted since.
        bool quit = false;
        wnd::Message message;
        while (wnd::PeekMessage(message))
            quit = quit || message.message == wnd::WM_QUIT;
        return quit;
    }

    // Members are built in this order and destroyed in reverse: the folder sets the temporary path
    // before anything else exists, and the engine goes before the rasterizers, log and windows it
    // uses.
    Faults &faults;
    CaseFolder folder;
    PlayerWindows windows;
    ZMRasterizerCallLog log;
    std::vector<ZMRASTERIZERINFOFCT> rasterizers;
    TestPlayerEngine engine;
    bool started = false;
};

using FrameTest = PlayerProcessTest;

TEST_F(FrameTest, EveryTurnStepsAndRendersUntilTheLevelAsksToQuit) {
    ExpectCase(
        [](Faults &faults) {
            Player p(faults);
            if (!p.started)
                return;
            // Both counters are read after the start, so the checks below measure only the three
            // turns: each must add one behavior step and one render.
            const int frames = p.engine.GetContext()->GetTimeManager()->m_FrameNumber;
            const int renders = p.Renders();
            for (int i = 0; i < 3; ++i)
                faults.Equal(p.engine.Process(0), 1, "a turn goes on");
            faults.Equal(p.engine.GetContext()->GetTimeManager()->m_FrameNumber - frames, 3,
                         "behavior steps");
            faults.Equal(p.Renders() - renders, 3, "renders");
            faults.Check(Sleeps().empty(), "a playing turn does not sleep");

            // A request is an attribute on the level, and a turn consumes it by removing it. This
            // one must disappear while the display stays windowed.
            p.Set(CPLAYER_SWITCHFULLSCREEN);
            faults.Equal(p.engine.Process(0), 1, "a full-screen request goes on");
            faults.Check(!p.Has(CPLAYER_SWITCHFULLSCREEN), "the full-screen request is gone");
            faults.Check(!p.engine.GetRenderContext()->IsFullScreen(), "the display stays windowed");

            // A single request is enough to turn clipping on; the case checks both the player's
            // own flag and the rectangle the window layer holds.
            p.Set(CPLAYER_SWITCHMOUSECLIPPING);
            p.engine.Process(0);
            faults.Check(!p.Has(CPLAYER_SWITCHMOUSECLIPPING), "the clipping request is gone");
            faults.Check(p.engine.IsMouseClipped(), "the mouse is clipped");
            sys::Rect clip;
            faults.Check(wnd::GetClipCursor(clip), "the cursor is kept in a rectangle");

            p.Set(CPLAYER_QUIT);
            faults.Equal(p.engine.Process(0), 0, "a quit request ends the loop");
            faults.Check(!p.Has(CPLAYER_QUIT), "the quit request is gone");
            // The quit request was removed by the turn that returned 0, so it ends the loop once
            // and does not linger.
            faults.Equal(p.engine.Process(0), 1, "the next turn goes on");
        },
        "");
}

TEST_F(FrameTest, PausedATurnSleepsAndRendersNothingWhilePaintRendersAWindowedContext) {
    ExpectCase(
        [](Faults &faults) {
            Player p(faults);
            if (!p.started)
                return;
            p.engine.GetContext()->Pause();
            const int renders = p.Renders();
            // Set before the paused turn to show that requests wait: the turn must return 1 and
            // leave the attribute on the level.
            p.Set(CPLAYER_QUIT);
            faults.Equal(p.engine.Process(0), 1, "a paused turn goes on");
            // The whole list is compared, so this also shows that nothing slept during the start:
            // exactly one sleep of 10 milliseconds.
            faults.Equal(Sleeps(), std::vector<DWORD>{10}, "the sleeps");
            faults.Equal(p.Renders(), renders, "a paused turn renders nothing");
            faults.Check(p.Has(CPLAYER_QUIT), "a paused turn reads no request");
            // The context is still paused here, so the one extra render comes from the paint
            // handler and not from a turn.
            p.engine.OnPaint();
            faults.Equal(p.Renders(), renders + 1, "paint renders");
        },
        "");
}

TEST_F(FrameTest, PaintRendersNothingFullScreen) {
    ExpectCase(
        [](Faults &faults) {
            // The flag makes Init itself go full screen; the check below confirms it, since
            // otherwise the paint result would say nothing about that mode.
            Player p(faults, CPLAYER_FULLSCREEN);
            if (!p.started)
                return;
            faults.Check(p.engine.GetRenderContext()->IsFullScreen(), "full screen");
            const int renders = p.Renders();
            p.engine.OnPaint();
            faults.Equal(p.Renders(), renders, "paint renders nothing full screen");
        },
        "");
}

TEST_F(FrameTest, ControllerNotificationsRemoveTheOppositeStateOnlyWhenItChanges) {
    ExpectCase(
        [](Faults &faults) {
            Player p(faults);
            if (!p.started)
                return;
            // One notification and the attributes expected to be gone or still there after it; -1
            // means there is nothing to check on that side.
            struct Step {
                uint32_t message;
                int removed;
                int kept;
            };
            // Both devices count as present at start: a first "inserted" changes nothing.
            const Step steps[] = {
                {wnd::WM_USER + 1, -1, CPLAYER_CONTROLLERREMOVED},
                {wnd::WM_USER + 2, CPLAYER_CONTROLLERINSERTED, CPLAYER_CONTROLLERREMOVED},
                {wnd::WM_USER + 1, CPLAYER_CONTROLLERREMOVED, -1},
                {wnd::WM_USER + 3, -1, CPLAYER_CARTRIDGEREMOVED},
                {wnd::WM_USER + 4, CPLAYER_CARTRIDGEINSERTED, CPLAYER_CARTRIDGEREMOVED},
                {wnd::WM_USER + 3, CPLAYER_CARTRIDGEREMOVED, -1},
            };
            // All four attributes are put on the level first, so a missing one can only have been
            // taken off by a message.
            for (int attribute : {CPLAYER_CONTROLLERINSERTED, CPLAYER_CONTROLLERREMOVED,
                                  CPLAYER_CARTRIDGEINSERTED, CPLAYER_CARTRIDGEREMOVED})
                p.Set(attribute);
            int position = 0;
            // The steps build on each other. For the controller, the first message changes nothing
            // and "removed" stays; the second takes "inserted" off; the third repeats the first
            // message but now is a change, so "removed" goes. The last three do the same for the
            // cartridge.
            for (const Step &step : steps) {
                const std::string what = "step " + std::to_string(position++);
                p.engine.OnControllerMessage(step.message, 0, 0);
                if (step.removed >= 0)
                    faults.Check(!p.Has(step.removed), what + ": removed");
                if (step.kept >= 0)
                    faults.Check(p.Has(step.kept), what + ": kept");
            }
        },
        "");
}

TEST_F(FrameTest, SystemKeysFollowTheApplicationFlags) {
    ExpectCase(
        [](Faults &faults) {
            Player p(faults, CPLAYER_FULLSCREEN);
            if (!p.started)
                return;
            // Empties the queue of whatever the start left there, so a later WM_QUIT can only come
            // from a key.
            Player::QuitQueued();
            const DWORD ignored = CPLAYER_FULLSCREEN | CPLAYER_NOSYSTEMKEYS;
            faults.Equal(p.engine.OnSysKeyDown(ignored, 0x73, 0), intptr_t(0), "Alt+F4 ignored");
            faults.Equal(p.engine.OnSysKeyDown(ignored, 0x0D, 0), intptr_t(0), "Alt+Enter ignored");
            faults.Check(p.engine.GetRenderContext()->IsFullScreen(), "Alt+Enter ignored: still full screen");
            faults.Check(!Player::QuitQueued(), "Alt+F4 ignored: no quit");

            // The same key as above but without the flags: the player is still full screen, so the
            // switch goes to a window.
            faults.Equal(p.engine.OnSysKeyDown(0, 0x0D, 0), intptr_t(0), "Alt+Enter");
            faults.Check(!p.engine.GetRenderContext()->IsFullScreen(), "Alt+Enter switches to a window");
            faults.Equal(p.engine.OnSysKeyDown(0, 'A', 0), intptr_t(0), "Alt+A");
            faults.Check(!Player::QuitQueued(), "Alt+A does nothing");
            // The only key here that returns 1; the others return 0 whether they were ignored, had
            // no meaning or switched the display.
            faults.Equal(p.engine.OnSysKeyDown(0, 0x73, 0), intptr_t(1), "Alt+F4");
            faults.Check(Player::QuitQueued(), "Alt+F4 quits");
        },
        "");
}

TEST_F(FrameTest, MinimisePausesMaximisePlaysAndFocusLostBehaviorThreePausesTheComposition) {
    ExpectCase(
        [](Faults &faults) {
            Player p(faults);
            if (!p.started)
                return;
            // The test windows have a procedure that ignores messages, so changing the window does
            // not reach the player; the case calls OnSize itself after each change.
            wnd::ShowWindow(p.windows.main, wnd::SW_MINIMIZE);
            p.engine.OnSize(0);
            faults.Equal(p.engine.GetPlayState(), int(CPLAYER_MINIMIZED), "minimised");
            faults.Check(!p.Playing(), "minimised: paused");
            // The argument alone does not resume play: while the window is still minimised,
            // OnSize(1) leaves the composition paused. Only after SW_RESTORE does the same call
            // play again.
            p.engine.OnSize(1);
            faults.Check(!p.Playing(), "still iconic: paused");
            wnd::ShowWindow(p.windows.main, wnd::SW_RESTORE);
            p.engine.OnSize(1);
            faults.Equal(p.engine.GetPlayState(), int(CPLAYER_PLAYING), "maximised");
            faults.Check(p.Playing(), "maximised: playing");

            p.engine.OnSize(0);
            faults.Check(p.Playing(), "behavior 0: focus lost changes nothing");
            // The handler takes the variable's new value on its next call. The window is restored
            // by now, so the same OnSize(0) that was ignored above gives the focus-lost state and
            // not the minimised one.
            p.engine.GetContext()->GetVariableManager()->SetValue("Player/Focus Lost Behavior", 3);
            p.engine.OnSize(0);
            faults.Equal(p.engine.GetPlayState(), int(CPLAYER_FOCUSLOST), "behavior 3: focus lost");
            faults.Check(!p.Playing(), "behavior 3: paused");
            p.engine.OnSize(1);
            faults.Equal(p.engine.GetPlayState(), int(CPLAYER_PLAYING), "behavior 3: focus back");
            faults.Check(p.Playing(), "behavior 3: playing");
        },
        "");
}

} // namespace
