// The application on headless windows over a recording OpenGL driver: its
// two windows, the window procedure they share and the message loop, each
// case in a process of its own.

#include "player/CBrevaneApp.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMMessage.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMScene.h"
#include "engine/core/ZMTimeManager.h"
#include "platform/system/system.h"
#include "platform/window/window.h"
#include "player/controller/Controller.h"
#include "player/tests/PlayerTestSupport.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/YxIntersectionDesc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Starts the real application object on a saved composition and checks what it does to its
// windows, its engine and the drawing calls. Cases run as lambdas under ExpectCase and report
// through a Faults collector. App builds the level file, the recording driver, the engine, the
// lock and the application in that order, and a case that finds started false must return at once.
// A case then sends window messages or calls Run, and compares engine state, window state and two
// records: the driver's call log and the calls noted by the recorder manager. Counters run on from
// start-up, so cases compare differences, not totals.
constexpr DWORD kOpenGL = 1;

// Both modes have the same size and differ in depth alone, so a mode picked from this list is
// 800x600 whichever depth is chosen.
const std::vector<ZMDisplayMode> kModes = {{800, 600, 32, 60}, {800, 600, 16, 60}};

// The application started as the program starts it, on the plan's
// composition, with a recorder among its managers.
struct App {
    // The order matters: the environment, the level file and the plugins have to be in place
    // before InitInstance, which makes the windows and starts the engine. A failed start does not
    // throw; it leaves started false and a recorded fault, and the caller has to stop there.
    App(Faults &ioFaults, const CompositionPlan &iPlan) : faults(ioFaults) {
        // The last argument lets these values replace ones inherited from the shell. They change
        // the whole process, which is why they are set before anything that may read them.
        setenv("TUNDREL_HEADLESS", "1", 1);
        setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
        const std::string path = folder.Path() + "/level.zmo";
        faults.Equal(SaveComposition(path, iPlan), std::string(), "saved");
        rasterizers = RecordingRasterizers(
            &log, {{RecordingDriver("Recording", kOpenGL, ZMRST_HARDWARE | 0x200, kModes)}});
        engine.UsePlugins(modules, rasterizers);
        mutex = std::make_unique<SingleInstanceMutex>(CBrevaneInstanceLockName());
        app = std::make_unique<CBrevaneApp>(*mutex, &engine);
        started = app->InitInstance(path.c_str()) == TRUE;
        faults.Check(started, "started");
    }
    // Runs after a failed start too, so the three calls meet whatever InitInstance left behind.
    // The engine is shut down while the windows still exist, and the mutex is closed last.
    ~App() {
        engine.Shutdown();
        app->DestroyWindows();
        mutex->Close();
    }

    // Goes to the main window, which shares its procedure with the render window. The parameters
    // default to zero, so a case that leaves out iLParam also hands over a null record.
    intptr_t Send(uint32_t iMessage, uintptr_t iWParam = 0, intptr_t iLParam = 0) {
        return wnd::SendMessage(app->GetMainWindow(), iMessage, iWParam, iLParam);
    }
    // Takes the engine's attribute number, has the engine turn it into the level's attribute type
    // and then asks the level. It therefore needs a started engine with a level loaded.
    bool Has(int iAttribute) { return engine.GetLevel()->HasAttribute(engine.GetAttributeType(iAttribute)); }
    int Frames() { return engine.GetContext()->GetTimeManager()->m_FrameNumber; }
    // Counts from the creation of the log, so scenes drawn during start-up are included. Take the
    // value before and after a step and subtract.
    int Renders() { return log.Count("BeginScene"); }
    // Whether the queue holds WM_QUIT; every message is taken.
    static bool QuitQueued() {
        bool quit = false;
        wnd::Message message;
        // An earlier WM_QUIT stays noted while the messages behind it are drained. Since the queue
        // ends up empty, a later call reports just what was posted after this one.
        while (wnd::PeekMessage(message))
            quit = quit || message.message == wnd::WM_QUIT;
        return quit;
    }

    Faults &faults;
    // Members are destroyed in reverse order, and the declarations rely on it: app goes before the
    // mutex and engine it was given, and the log outlives the rasterizers that were given its
    // address.
    CaseFolder folder;
    ZMRasterizerCallLog log;
    std::vector<ZMRASTERIZERINFOFCT> rasterizers;
    // The recorder among these modules supplies the entries that RecordedCalls() returns, apart
    // from the driver's log above.
    std::vector<CPlayerModule> modules = ModulesWithRecorder();
    TestPlayerEngine engine;
    std::unique_ptr<SingleInstanceMutex> mutex;
    std::unique_ptr<CBrevaneApp> app;
    bool started = false;
};

// Answers picks with what the test gives it, and notes where it was asked.
class PickingRenderContext : public ZMRenderContext {
public:
    using ZMRenderContext::ZMRenderContext;
    // The object is both returned and written to the record, while the 2D entity travels in the
    // record alone. A caller passing a null record still gets the object but learns of no entity.
    ZMRenderObject *Pick(int iX, int iY, YxIntersectionDesc *oResult, BOOL iIgnoreUnpickable) override {
        asked = sys::Point{iX, iY};
        ignoreUnpickable = iIgnoreUnpickable;
        if (oResult) {
            oResult->Object = object;
            oResult->Entity2d = entity;
        }
        return object;
    }
    ZMRenderObject *object = nullptr;
    ZM2dEntity *entity = nullptr;
    // A point outside the window, so that a pick that did not take place can be told from one at a
    // real position.
    sys::Point asked{-1, -1};
    // Starts TRUE so that the first check for FALSE passes only if a pick has written it.
    BOOL ignoreUnpickable = TRUE;
};

// A render object of the level's scene that keeps the messages it is sent.
template <class T> T *Listener(ZMContext *iContext, ZMLevel *iLevel, ZM_CLASSID iClass, const char *iName) {
    // The cast is unchecked, so iClass must be the class id that creates a T.
    auto *object = static_cast<T *>(iContext->CreateObject(iClass, iName));
    iLevel->AddObject(object);
    iLevel->GetLevelScene()->Activate(object, FALSE);
    object->SetAsWaitingForMessages(TRUE);
    return object;
}

// The names of the message types the object kept at the last delivery.
std::vector<std::string> Kept(ZMMessageManager *iMessages, ZMBeObject *iObject) {
    std::vector<std::string> names;
    // Names come out in the order the object holds its messages. The list belongs to the last
    // processed frame, so call this after Process and before the next one.
    for (int i = 0; i < iObject->GetLastFrameMessageCount(); ++i)
        names.push_back(iMessages->GetMessageTypeName(iObject->GetLastFrameMessage(i)->GetType()));
    return names;
}

using AppTest = PlayerProcessTest;

// Another player holds the lock: the start ends before it makes a window,
// opens the controller or starts the engine.
TEST_F(AppTest, ASecondInstanceCreatesNothing) {
    // Built by hand, because App creates a single lock and fails the case when the start does not
    // succeed.
    ExpectCase(
        [](Faults &faults) {
            CaseFolder folder;
            setenv("TUNDREL_HEADLESS", "1", 1);
            setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
            // Construction order decides the roles: the first object takes the name, and the
            // second, made while the first is alive, finds it in use. The application is then
            // given the second.
            SingleInstanceMutex first(CBrevaneInstanceLockName());
            SingleInstanceMutex second(CBrevaneInstanceLockName());
            faults.Check(!first.AlreadyExists() && second.AlreadyExists(), "the lock is held by the first");
            TestPlayerEngine engine;
            CBrevaneApp app(second, &engine);
            // A null composition path will do here, since the start has to end before the path
            // matters.
            faults.Check(app.InitInstance(nullptr) == FALSE, "the start fails");
            faults.Check(app.GetMainWindow() == nullptr && app.GetRenderWindow() == nullptr, "no window");
            faults.Check(app.GetLoadingDialog() == nullptr, "no loading dialog");
            faults.Check(engine.GetContext() == nullptr, "no engine");
            // A result of 1 shows that the controller could still be opened, so the refused start
            // had not opened it. The close after it undoes this probe.
            faults.Equal(ControllerOpen(), 1, "the controller was left closed");
            ControllerClose();
        },
        "");
}

// No message is sent and the loop is not run, so the values checked are those InitInstance left
// behind.
TEST_F(AppTest, TheWindowsAreMadeFromTheTwoClassesAndTheRenderWindowHasTheFocus) {
    ExpectCase(
        [](Faults &faults) {
            App a(faults, CompositionPlan());
            if (!a.started)
                return;
            wnd::Node *main = a.app->GetMainWindow();
            wnd::Node *render = a.app->GetRenderWindow();
            faults.Check(a.app->GetLoadingDialog() == nullptr, "the loading dialog is gone");
            faults.Equal(std::string(wnd::GetClassName(main)), std::string("Brevane"), "main class");
            faults.Equal(std::string(wnd::GetClassName(render)), std::string("BrevaneRender"),
                         "render class");
            for (wnd::Node *window : {main, render}) {
                faults.Equal(wnd::GetClassStyles(window), uint32_t(0x0B), "class styles");
                faults.Check(wnd::GetProcedure(window) == PlayerWindowProc, "the player's procedure");
            }
            // The style words are compared whole, not masked, so an extra bit fails the case just
            // as a missing one does.
            faults.Equal(wnd::GetStyles(main), uint32_t(0x00CA0000), "main styles");
            faults.Equal(wnd::GetExStyles(main), uint32_t(0), "main extended styles");
            faults.Equal(wnd::GetStyles(render), uint32_t(0x50000000), "render styles");
            faults.Equal(wnd::GetExStyles(render), uint32_t(wnd::WS_EX_TOPMOST), "render extended styles");
            faults.Check(wnd::IsVisible(render), "OpenGL keeps the game shown full screen");
            faults.Check(wnd::GetFocus() == render, "the focus");
            faults.Equal(a.engine.GetPlayState(), int(CPLAYER_PLAYING), "playing");
            faults.Equal(a.app->GetFlags(), DWORD(CPLAYER_FULLSCREEN | CPLAYER_NOSYSTEMKEYS), "flags");
        },
        "");
}

// The steps build on one another. The key checks need the full-screen state of the start, the
// paint check needs the windowed state that deactivation brings, and the close comes last because
// it destroys both windows.
TEST_F(AppTest, TheWindowProcedureHandsTheMessagesToTheEngineDriver) {
    ExpectCase(
        [](Faults &faults) {
            CompositionPlan plan;
            // Both attributes are present from the start, so that their removal can be seen.
            plan.levelAttributes = {"ControllerInserted", "CartridgeInserted"};
            App a(faults, plan);
            if (!a.started)
                return;
            // Empties the queue of what start-up posted, so that the later check for WM_QUIT
            // reflects the two key messages and not something older.
            App::QuitQueued();
            wnd::MinMaxInfo sizes;
            faults.Equal(a.Send(wnd::WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&sizes)), intptr_t(0),
                         "sizes");
            faults.Check(sizes.minTrackSize.x == 800 && sizes.minTrackSize.y == 600, "the least size");
            // iLParam is zero here, so the procedure receives no record to fill and must still
            // answer 0 without writing through the pointer.
            faults.Equal(a.Send(wnd::WM_GETMINMAXINFO), intptr_t(0), "sizes without a record");
            for (uint32_t message : {wnd::WM_SETFOCUS, wnd::WM_KILLFOCUS})
                faults.Equal(a.Send(message), intptr_t(0), "focus messages");

            // Alt+F4 and Alt+Enter are ignored; a system key never reaches the default procedure.
            faults.Equal(a.Send(wnd::WM_SYSKEYDOWN, 0x73, wnd::kKeyAltDown), intptr_t(0), "Alt+F4");
            faults.Equal(a.Send(wnd::WM_SYSKEYDOWN, 0x0D, wnd::kKeyAltDown), intptr_t(0), "Alt+Enter");
            faults.Check(a.engine.GetRenderContext()->IsFullScreen(), "still full screen");
            faults.Check(!App::QuitQueued(), "no quit");

            // The two messages must take away one attribute apiece. Checking that the cartridge is
            // still there after the first proves that they are told apart.
            a.Send(wnd::WM_USER + 2);
            faults.Check(!a.Has(CPLAYER_CONTROLLERINSERTED), "controller removed");
            faults.Check(a.Has(CPLAYER_CARTRIDGEINSERTED), "the cartridge stays");
            a.Send(wnd::WM_USER + 4);
            faults.Check(!a.Has(CPLAYER_CARTRIDGEINSERTED), "cartridge removed");

            a.Send(wnd::WM_ACTIVATEAPP, 0);
            faults.Check(!a.engine.GetRenderContext()->IsFullScreen(), "deactivated: windowed");
            faults.Check(wnd::GetParent(a.app->GetRenderWindow()) == a.app->GetMainWindow(),
                         "windowed, the render window is the main window's child");
            // Counted after the switch to windowed, so that drawing done by the switch itself is
            // not taken for the paint's one scene.
            const int renders = a.Renders();
            a.Send(wnd::WM_PAINT);
            faults.Equal(a.Renders(), renders + 1, "paint renders the windowed context");
            a.Send(wnd::WM_SIZE, wnd::kSizeMinimized);
            faults.Equal(a.engine.GetPlayState(), int(CPLAYER_MINIMIZED), "minimised");
            // The state must stay minimised: the restore message by itself does not put the engine
            // back to playing.
            a.Send(wnd::WM_SIZE, wnd::kSizeRestored);
            faults.Equal(a.engine.GetPlayState(), int(CPLAYER_MINIMIZED), "a restore calls nothing");

            // Both pointers are kept from before the close, so that IsNode can be asked about them
            // once the windows are gone.
            wnd::Node *main = a.app->GetMainWindow();
            wnd::Node *render = a.app->GetRenderWindow();
            faults.Check(wnd::IsNode(main), "the main window is there until closed");
            // Posted rather than sent, so it waits in the queue and it is the loop that picks it
            // up. A sent message would be handled before Run began.
            wnd::PostMessage(main, wnd::WM_CLOSE);
            faults.Equal(a.app->Run(), 0, "the loop ends with WM_CLOSE");
            faults.Check(!wnd::IsNode(main) && !wnd::IsNode(render), "closed by the default procedure");
        },
        "");
}

// Follows a click from the window message through the pick to the delivered behavior messages. The
// engine's render context is swapped for one with scripted answers, so no geometry is needed to
// decide what lies under the cursor.
TEST_F(AppTest, AClickGoesToThePickedBehavioralObjectAndTheTwoDEntityUnderTheCursor) {
    ExpectCase(
        [](Faults &faults) {
            App a(faults, CompositionPlan());
            if (!a.started)
                return;
            ZMContext *context = a.engine.GetContext();
            ZMMessageManager *messages = context->GetMessageManager();
            ZMLevel *level = a.engine.GetLevel();
            auto *object = Listener<ZM3dEntity>(context, level, ZMCID_3DENTITY, "Clicked");
            auto *entity = Listener<ZM2dEntity>(context, level, ZMCID_2DENTITY, "Under");
            ZMRenderContext *rendering = a.engine.m_RenderContext;
            PickingRenderContext picking(context);
            a.engine.m_RenderContext = &picking;
            wnd::Node *render = a.app->GetRenderWindow();
            sys::Point origin{0, 0};
            // SetCursorPos takes screen coordinates, while the pick is expected in the render
            // window's own. Adding 30 and 40 to the window's origin on the screen must come back
            // as (30, 40) wherever the window stands.
            wnd::ClientToScreen(render, origin);
            wnd::SetCursorPos(origin.x + 30, origin.y + 40);
            // The four pairings of object and entity. The rows also vary the button message, so a
            // single click must arrive as OnClick and a double click as OnDblClick.
            const struct {
                bool object, entity;
                uint32_t message;
                std::vector<std::string> objectKept, entityKept;
            } cases[] = {
                {true, true, wnd::WM_LBUTTONDOWN, {"OnClick"}, {"OnClick"}},
                {true, false, wnd::WM_LBUTTONDBLCLK, {"OnDblClick"}, {}},
                {false, true, wnd::WM_LBUTTONDBLCLK, {}, {"OnDblClick"}},
                {false, false, wnd::WM_LBUTTONDOWN, {}, {}},
            };
            for (const auto &c : cases) {
                const std::string what = std::to_string(c.object) + std::to_string(c.entity);
                picking.object = c.object ? object : nullptr;
                picking.entity = c.entity ? entity : nullptr;
                // The position parameter is 0, yet the pick must be asked at (30, 40), so the
                // position has to come from the cursor and not from the message.
                faults.Equal(wnd::SendMessage(render, c.message, wnd::kLeftButtonDown, 0), intptr_t(0), what);
                faults.Check(picking.asked.x == 30 && picking.asked.y == 40, what + ": picked at the cursor");
                faults.Check(!picking.ignoreUnpickable, what + ": unpickable objects are not picked");
                // Checked before Process, while the messages are still waiting. With both targets
                // hit this is 1 + 1 = 2, and with neither it is 0.
                faults.Equal(messages->GetQueuedMessageCount(),
                             int(c.objectKept.size() + c.entityKept.size()), what + ": queued");
                // Delivers the queue and renews the kept lists. The rows that expect an empty list
                // also show that messages of the previous row are gone.
                a.engine.Process(0);
                faults.Equal(Kept(messages, object), c.objectKept, what + ": the object's");
                faults.Equal(Kept(messages, entity), c.entityKept, what + ": the 2D entity's");
            }
            a.engine.m_RenderContext = nullptr;
            // Back to the unused position, since the last row left (30, 40) here and a stray pick
            // would otherwise go unnoticed.
            picking.asked = sys::Point{-1, -1};
            a.Send(wnd::WM_LBUTTONDOWN, wnd::kLeftButtonDown, 0);
            faults.Check(picking.asked.x == -1, "nothing without a render context");
            // Must come before the end of the case: picking dies first, and the engine would
            // otherwise shut down with a pointer to a destroyed context.
            a.engine.m_RenderContext = rendering;
        },
        "");
}

TEST_F(AppTest, TheLevelsQuitEventEndsTheLoopAfterItsFrameEachStepFollowedByARender) {
    ExpectCase(
        [](Faults &faults) {
            constexpr int kFrames = 5;
            CompositionPlan plan;
            plan.quitFrame = kFrames;
            App a(faults, plan);
            if (!a.started)
                return;
            // Start-up has already moved both counters, so the loop's share is the difference from
            // these values.
            const int frames = a.Frames();
            const int renders = a.Renders();
            // Removes start-up's entries so that the order below begins with the loop's first
            // frame. The driver's log is left alone and is handled by the subtraction.
            RecordedCalls().Clear();
            faults.Equal(a.app->Run(), 0, "the exit code");
            faults.Equal(a.Frames() - frames, kFrames, "behavior steps");
            faults.Equal(a.Renders() - renders, kFrames, "renders");
            faults.Check(!a.Has(CPLAYER_QUIT), "the level's \"Quit\" is gone");
            std::vector<std::string> order;
            // Other callbacks are skipped, which leaves one mark for the end of a behavior step
            // and one for a finished render.
            for (const ZMManagerCall &call : RecordedCalls().GetCalls())
                if (call.callback == "PostProcess" || call.callback == "OnPostBackToFront")
                    order.push_back(call.callback);
            std::vector<std::string> expected;
            // Five frames give ten entries in strict alternation. Equal totals alone would also
            // accept five steps followed by five renders.
            for (int i = 0; i < kFrames; ++i) {
                expected.push_back("PostProcess");
                expected.push_back("OnPostBackToFront");
            }
            faults.Equal(order, expected, "each step followed by a render");
        },
        "");
}

// A close asked for (by SIGINT or SIGTERM) ends start-up before its next
// step, and the loop at its next turn, before another frame.
TEST_F(AppTest, ACloseRequestEndsTheStartAndTheLoop) {
    // App starts the application in its constructor, too early for a request that must come first,
    // so this case sets up the pieces itself.
    ExpectCase(
        [](Faults &faults) {
            CaseFolder folder;
            setenv("TUNDREL_HEADLESS", "1", 1);
            setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
            SingleInstanceMutex mutex(CBrevaneInstanceLockName());
            TestPlayerEngine engine;
            CBrevaneApp app(mutex, &engine);
            sys::RequestClose();
            faults.Check(app.InitInstance((folder.Path() + "/absent.zmo").c_str()) == FALSE, "no start");
            faults.Check(app.GetMainWindow() == nullptr, "no window");
            faults.Check(engine.GetContext() == nullptr, "no engine");
            // The request is held for the process and not by the application object, so it is
            // cleared once the checks are done.
            sys::ClearCloseRequest();
        },
        "");
    ExpectCase(
        [](Faults &faults) {
            App a(faults, CompositionPlan());
            if (!a.started)
                return;
            const int frames = a.Frames();
            // The start has succeeded by now, so this covers the loop alone: it must return 0
            // without a single further behavior step.
            sys::RequestClose();
            faults.Equal(a.app->Run(), 0, "the exit code of a close");
            faults.Equal(a.Frames() - frames, 0, "frames after the request");
        },
        "");
}

} // namespace
