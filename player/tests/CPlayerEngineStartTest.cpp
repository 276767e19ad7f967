// Start-up, composition load, level start and shutdown of the engine
// driver, each case in a process of its own.

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMRenderContext.h"
#include "foundation/math/YxVector.h"
#include "platform/cdaudio/cdaudio.h"
#include "platform/input/input.h"
#include "platform/midi/midi.h"
#include "platform/sound/sound.h"
#include "platform/system/system.h"
#include "platform/window/window.h"
#include "player/CPlayerBackends.h"
#include "player/tests/PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr DWORD kOpenGL = 1;

// All eleven names at once, so that the saved level starts out with every one set and the test can
// see which of them the start removes, keeps or gives a value.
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

// Reads in binary, so line ends are compared as written. A file that cannot be opened gives an
// empty text, and the comparison then fails instead of the read.
std::string ReadFile(const std::string &iPath) {
    std::ifstream in(iPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The two parts are joined without a separator, so one of them has to bring the slash.
std::string MissingGuidsPath() {
    return sys::GetTempFolder() + CPlayerMissingGuidsFile();
}

// Stays at (-1, -1) when the level has no parameter for the attribute, a value no resolution has,
// so an absent attribute cannot pass for a correct one.
Yx2DVector VectorOf(ZMLevel *iLevel, int iType) {
    Yx2DVector value(-1.0f, -1.0f);
    if (ZMObject *parameter = iLevel->GetAttributeParameter(iType))
        static_cast<ZMParameter *>(parameter)->GetValue(&value, FALSE);
    return value;
}

// As with VectorOf, -1 stands for an absent attribute.
int IntOf(ZMLevel *iLevel, int iType) {
    int value = -1;
    if (ZMObject *parameter = iLevel->GetAttributeParameter(iType))
        static_cast<ZMParameter *>(parameter)->GetValue(&value, FALSE);
    return value;
}

// Keeps the order and the repeats of the recorded calls and drops the names not asked for, so a
// test can state the sequence of a few callbacks without listing all the others.
std::vector<std::string> Callbacks(const std::vector<std::string> &iWanted) {
    std::vector<std::string> names;
    for (const ZMManagerCall &call : RecordedCalls().GetCalls())
        if (std::find(iWanted.begin(), iWanted.end(), call.callback) != iWanted.end())
            names.push_back(call.callback);
    return names;
}

using StartUpTest = PlayerProcessTest;

// A failing start-up step: the program's modules and rasterizers, or the
// changes each case makes to them.
struct FailureCase {
    // The text expected after "Initialisation Error: ", which tells at which step the start
    // stopped.
    const char *message;
    // Edits the copied module and rasterizer lists in place, before the engine is given them. The
    // log is passed as well, so that a case can make a rasterizer call fail.
    std::function<void(TestPlayerEngine &, ZMRasterizerCallLog &, std::vector<CPlayerModule> &,
                       std::vector<ZMRASTERIZERINFOFCT> &)>
        prepare;
    // The composition: none, a missing one, or a saved level.
    enum { Empty, Missing, Saved } composition = Saved;
};

// Takes away only the plug-in function and leaves the module in the list, so the other libraries
// keep their indexes. A name that matches no module changes nothing.
void Without(std::vector<CPlayerModule> &ioModules, const char *iName) {
    for (CPlayerModule &module : ioModules)
        if (std::string(module.m_Name) == iName)
            module.m_GetPluginInfo = nullptr;
}

// The cases follow the order of the start: each one lets the earlier steps succeed and breaks the
// next. Whatever the step, Init must return 0, and Shutdown must then work on the half-made
// engine.
TEST_F(StartUpTest, EveryFailingStepShowsItsTextAndShutdownReleasesWhatWasMade) {
    const std::vector<FailureCase> cases = {
        {"Unable to load a RenderEngine.\nPlayer will quit!",
         [](auto &, auto &, auto &modules, auto &) { Without(modules, "zm2_3d"); }},
        {"Unable to initialize Managers.\nPlayer will quit!",
         [](auto &, auto &, auto &modules, auto &) { Without(modules, "InputManager"); }},
        {"Unable to initialize display driver.\nPlayer will quit!",
         [](auto &, auto &log, auto &, auto &rasterizers) {
             // Both drivers are software ones, so none is chosen, although the DirectX one has the
             // 0x200 bits. The rasterizers themselves register normally, which puts the failure at
             // the driver and not before it.
             rasterizers =
                 RecordingRasterizers(&log, {{RecordingDriver("DX software", 0, ZMRST_SOFTWARE | 0x200),
                                              RecordingDriver("GL software", kOpenGL, ZMRST_SOFTWARE)}});
         }},
        {"Cannot initialize RenderContext.\nPlayer will quit!",
         [](auto &, auto &log, auto &, auto &rasterizers) {
             // A hardware OpenGL driver is acceptable, so the start gets past the choice of
             // driver. Only the failing "Create" call then stops it, at the render context.
             rasterizers = RecordingRasterizers(&log, {{RecordingDriver("GL", kOpenGL, ZMRST_HARDWARE)}});
             log.FailOn("Create");
         }},
        {"Unable to load composition from file.", [](auto &, auto &, auto &, auto &) {},
         FailureCase::Missing},
        {"Cannot find Level.\nPlayer will quit!", [](auto &, auto &, auto &, auto &) {}, FailureCase::Empty},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.message);
        ExpectCase(
            [&c](Faults &faults) {
                CaseFolder folder;
                const std::string path = folder.Path() + "/level.zmo";
                // Saved is the default, so in the cases about earlier steps the composition is a
                // good one and cannot be the reason for the failure.
                if (c.composition == FailureCase::Saved)
                    faults.Equal(SaveComposition(path, CompositionPlan()), std::string(), "saved");
                // Declared before the engine, so the windows are still there when the engine is
                // destroyed.
                PlayerWindows windows;
                TestPlayerEngine engine;
                ZMRasterizerCallLog log;
                // Copies, because prepare may change them and the program's own tables must stay
                // as they are.
                std::vector<CPlayerModule> modules(CPlayerGetModules().begin(), CPlayerGetModules().end());
                std::vector<ZMRASTERIZERINFOFCT> rasterizers(CPlayerGetRasterizers().begin(),
                                                             CPlayerGetRasterizers().end());
                c.prepare(engine, log, modules, rasterizers);
                // Has to follow prepare, which makes the changes, and precede Init, which uses the
                // lists.
                engine.UsePlugins(modules, rasterizers);
                // An empty name and a name with no file behind it end differently: the first gets
                // as far as "Cannot find Level", the second stops with the load error. The pointer
                // into path stays valid because path outlives the call.
                const char *name = c.composition == FailureCase::Empty     ? ""
                                   : c.composition == FailureCase::Missing ? "no such file.zmo"
                                                                           : path.c_str();
                faults.Equal(engine.Init(windows.main, windows.render, 0, name), 0, "Init");
                // Called although Init failed: the steps that did succeed have to be undone. The
                // checks after it want no context and no library left, also when the start stopped
                // early.
                engine.Shutdown();
                faults.Equal(engine.GetContext(), static_cast<ZMContext *>(nullptr),
                             "context after shutdown");
                faults.Equal(ZMGetPluginManager()->GetLibraryCount(), 0, "libraries after shutdown");
            },
            std::string("Initialisation Error: ") + c.message);
    }
}

// Follows one good start from Init to Shutdown: the context, the level's attributes, the message
// types, the first frame, the mouse clip and the order of the closing callbacks.
TEST_F(StartUpTest, TheLevelStartsOnAWindowedContextOfThePlayersSizeAndShutsDownInOrder) {
    ExpectCase(
        [](Faults &faults) {
            CaseFolder folder;
            const std::string path = folder.Path() + "/level.zmo";
            CompositionPlan plan;
            plan.levelAttributes = kEveryAttribute;
            // Differs from the 32 expected below for the full-screen depth, so that result cannot
            // simply be the plan's value read back.
            plan.bpp = 16;
            faults.Equal(SaveComposition(path, plan), std::string(), "saved");
            PlayerWindows windows;
            TestPlayerEngine engine;
            // The recorder's entries are what Callbacks reads further down; with the plain module
            // list there would be none to compare.
            const std::vector<CPlayerModule> modules = ModulesWithRecorder();
            engine.UsePlugins(modules, CPlayerGetRasterizers());
            faults.Equal(engine.Init(windows.main, windows.render, 0, path.c_str()), 1, "Init");
            ZMRenderContext *context = engine.GetRenderContext();
            ZMLevel *level = engine.GetLevel();
            // Leaves the case at once, since nearly all the checks below go through these two
            // pointers.
            if (!context || !level) {
                faults.Check(false, "no render context or level");
                return;
            }
            faults.Equal(context->GetWidth(), 800, "width");
            faults.Equal(context->GetHeight(), 600, "height");
            faults.Check(!context->IsFullScreen(), "windowed");
            // The main window is passed to Init too; the context must sit on the render window,
            // not on that one.
            faults.Equal(context->GetWindowHandle(), windows.render, "on the render window");
            faults.Equal(level->GetRenderContext(0), context, "attached");
            faults.Equal(engine.GetContext()->GetPlayerRenderContext(), context, "the main render context");

            // These six were saved on the level and must be gone after the start, or the player
            // would act on an old request such as "Quit". The type is checked first, because
            // asking the level about -1 would prove nothing about the attribute.
            for (int attribute :
                 {CPLAYER_QUIT, CPLAYER_SWITCHFULLSCREEN, CPLAYER_SWITCHRESOLUTION,
                  CPLAYER_SWITCHMOUSECLIPPING, CPLAYER_CARTRIDGEREMOVED, CPLAYER_CONTROLLERREMOVED})
                faults.Check(engine.GetAttributeType(attribute) >= 0 &&
                                 !level->HasAttribute(engine.GetAttributeType(attribute)),
                             std::string("stale ") + CPlayerAttributeName(attribute));
            // The two "Inserted" attributes were saved the same way but must survive the start, so
            // the removal may not be widened to all the player's attributes.
            for (int attribute : {CPLAYER_CARTRIDGEINSERTED, CPLAYER_CONTROLLERINSERTED})
                faults.Check(level->HasAttribute(engine.GetAttributeType(attribute)),
                             std::string("kept ") + CPlayerAttributeName(attribute));
            // The start has to write the sizes in use into the level. An attribute without a
            // parameter would show here as (-1, -1).
            const Yx2DVector windowed = VectorOf(level, engine.GetAttributeType(CPLAYER_WINDOWEDRESOLUTION));
            const Yx2DVector fullscreen =
                VectorOf(level, engine.GetAttributeType(CPLAYER_FULLSCREENRESOLUTION));
            faults.Check(windowed.x == 800.0f && windowed.y == 600.0f, "windowed resolution");
            faults.Check(fullscreen.x == 800.0f && fullscreen.y == 600.0f, "full-screen resolution");
            // The player's depth replaces whatever the saved level held.
            faults.Equal(IntOf(level, engine.GetAttributeType(CPLAYER_FULLSCREENBPP)), 32,
                         "full-screen depth");

            ZMMessageManager *messages = engine.GetContext()->GetMessageManager();
            faults.Equal(std::string(messages->GetMessageTypeName(engine.GetClickMessageType())),
                         std::string("OnClick"), "click");
            faults.Equal(std::string(messages->GetMessageTypeName(engine.GetDoubleClickMessageType())),
                         std::string("OnDblClick"), "double click");
            faults.Equal(std::string(engine.GetContext()->GetLastZcoLoaded()), path,
                         "the composition played is the last loaded");
            // The first pair of back-to-front callbacks comes before PostLaunchScene, so it
            // belongs to the clearing and not to a frame of the scene. Exactly one more pair
            // follows: Init plays one frame and no more.
            const std::vector<std::string> frame =
                Callbacks({"PostLaunchScene", "OnPreBackToFront", "OnPostBackToFront"});
            faults.Equal(frame,
                         std::vector<std::string>{"OnPreBackToFront", "OnPostBackToFront", "PostLaunchScene",
                                                  "OnPreBackToFront", "OnPostBackToFront"},
                         "both buffers cleared, then one frame after the scene started");
            faults.Check(!std::filesystem::exists(MissingGuidsPath()), "no missing plug-ins listed");

            faults.Equal(engine.ClipMouse(1), 1, "clipped");
            YxRect screen;
            // The window has to be asked for its rectangle on the screen, as the clip is in screen
            // coordinates. Its edges are cast to int to compare them with those of sys::Rect.
            context->GetWindowRect(screen, TRUE);
            sys::Rect clip;
            faults.Check(wnd::GetClipCursor(clip) && clip.left == int(screen.left) &&
                             clip.top == int(screen.top) && clip.right == int(screen.right) &&
                             clip.bottom == int(screen.bottom),
                         "the clip is the render context's screen rectangle");
            faults.Equal(engine.ClipMouse(0), 1, "released");
            // GetClipCursor gives false when no clip is set, so the rectangle is not looked at
            // here.
            faults.Check(!wnd::GetClipCursor(clip), "free cursor");

            // Drops the calls of the start and the first frame, so the list compared below holds
            // those of the shutdown alone.
            RecordedCalls().Clear();
            engine.Shutdown();
            // PreClearAll and PostClearAll appear twice: once for the clear after the reset, and
            // again while closing, after OnRasterizerEvent has marked the end of the render
            // context. "Destroyed" must be last, since the recorder has to outlive the callbacks
            // it receives.
            faults.Equal(Callbacks({"OnReset", "PreClearAll", "PostClearAll", "OnRasterizerEvent", "OnZMEnd",
                                    "Destroyed"}),
                         std::vector<std::string>{"OnReset", "PreClearAll", "PostClearAll",
                                                  "OnRasterizerEvent", "PreClearAll", "PostClearAll",
                                                  "OnZMEnd", "Destroyed"},
                         "reset, clear, render context, close");
            faults.Equal(ZMGetPluginManager()->GetLibraryCount(), 0, "shut down");
        },
        "");
}

// Loads the same composition from two places. From a folder of its own, that folder must be among
// the media paths; from the program's folder it must not be added.
TEST_F(StartUpTest, ACompositionElsewhereAddsItsFolderToTheMediaPaths) {
    for (bool beside : {false, true}) {
        SCOPED_TRACE(beside ? "beside the program" : "elsewhere");
        ExpectCase(
            [beside](Faults &faults) {
                CaseFolder folder;
                const std::string program = sys::GetModuleFileName();
                // Cutting at the last slash gives the program's folder without the slash itself,
                // the same form as folder.Path(), so both can be extended in the same way below.
                const std::string home = beside ? program.substr(0, program.rfind('/')) : folder.Path();
                // The process id keeps test processes that run at the same time from using one
                // file name in the program's folder.
                const std::string path = home + "/level-" + std::to_string(getpid()) + ".zmo";
                faults.Equal(SaveComposition(path, CompositionPlan()), std::string(), "saved");
                PlayerWindows windows;
                TestPlayerEngine engine;
                faults.Equal(engine.Init(windows.main, windows.render, 0, path.c_str()), 1, "Init");
                // Deleted by hand because in one of the two cases the file lies in the program's
                // own folder. Init has loaded it by then, and the checks below need only the path.
                std::remove(path.c_str());
                ZMPathManager *paths = engine.GetContext()->GetPathManager();
                // The media path is looked up with a trailing slash, so the entry must have been
                // added in that form.
                const XString added((home + "/").c_str());
                // GetPathIndex gives a negative index for a path it does not hold. The same test
                // serves both cases: found is expected elsewhere, not found beside the program, in
                // all three categories.
                for (int category : {BITMAP_PATH_IDX, DATA_PATH_IDX, SOUND_PATH_IDX})
                    faults.Equal(paths->GetPathIndex(category, added) >= 0, !beside,
                                 "category " + std::to_string(category));
                // This plan sets no level attributes, so the name is unknown and its type is -1.
                // With kEveryAttribute saved in the level, the same lookup gives a valid type.
                faults.Equal(engine.GetAttributeType(CPLAYER_SWITCHMOUSECLIPPING), -1,
                             "a name nobody registers");
                faults.Equal(engine.GetAttributeType(CPLAYER_CARTRIDGEINSERTED), -1, "nor this one");
                faults.Equal(engine.GetAttributeType(CPLAYER_FULLSCREENBPP) >= 0, true, "the core's own");
                engine.Shutdown();
            },
            "");
    }
}

// A composition that needs managers nobody registers must fail to load, and the GUIDs must be
// written to a file that names the composition.
TEST_F(StartUpTest, MissingPluginsAreListedInTheTemporaryFolder) {
    ExpectCase(
        [](Faults &faults) {
            CaseFolder folder;
            const std::string path = folder.Path() + "/needs plug-ins.zmo";
            CompositionPlan plan;
            // The values test the number format: 0x00000F0F has leading zeros, and the second GUID
            // has a half that is 0.
            plan.missingManagers = {ZMGUID(0xABC00001, 0x00000F0F), ZMGUID(0x1234ABCD, 0x0)};
            faults.Equal(SaveComposition(path, plan), std::string(), "saved");
            PlayerWindows windows;
            TestPlayerEngine engine;
            faults.Equal(engine.Init(windows.main, windows.render, 0, path.c_str()), 0, "Init");
            std::string expected = "File Name : " + path + "\nMissing GUIDS:\n";
            char line[32];
            for (const ZMGUID &guid : plan.missingManagers) {
                // Lower-case hexadecimal without padding, so the two lines are "abc00001,f0f" and
                // "1234abcd,0". The longest possible line has 18 characters and fits the buffer.
                snprintf(line, sizeof(line), "%x,%x\n", unsigned(guid.d1), unsigned(guid.d2));
                expected += line;
            }
            faults.Equal(ReadFile(MissingGuidsPath()), expected, "the list");
            engine.Shutdown();
        },
        "Initialisation Error: Unable to load composition from file\\.");
}

// The composition fails to load as in the test before, but the list's path is now a link to
// another file, whose content must not change.
TEST_F(StartUpTest, TheListIsNotWrittenThroughASymbolicLink) {
    ExpectCase(
        [](Faults &faults) {
            CaseFolder folder;
            const std::string path = folder.Path() + "/needs.zmo";
            const std::string target = folder.Path() + "/target";
            // The stream is a temporary, closed at the end of this statement, so the text is on
            // disk before the link is made.
            std::ofstream(target) << "kept";
            // Has to be in place before Init, which is when the list would be written.
            // create_symlink throws if the path already exists, so the temporary folder must not
            // hold a list from an earlier run.
            std::filesystem::create_symlink(target, MissingGuidsPath());
            CompositionPlan plan;
            plan.missingManagers = {ZMGUID(0xABC00001, 1)};
            faults.Equal(SaveComposition(path, plan), std::string(), "saved");
            PlayerWindows windows;
            TestPlayerEngine engine;
            faults.Equal(engine.Init(windows.main, windows.render, 0, path.c_str()), 0, "Init");
            faults.Equal(ReadFile(target), std::string("kept"), "the link's target");
            engine.Shutdown();
        },
        "Unable to load composition from file\\.");
}

// Asks for full screen with a driver that offers only 640x480x32. That must not end the start:
// Init succeeds and the player runs in a window.
TEST_F(StartUpTest, WithoutAFullScreenModeTheContextStartsWindowed) {
    ExpectCase(
        [](Faults &faults) {
            CaseFolder folder;
            const std::string path = folder.Path() + "/level.zmo";
            faults.Equal(SaveComposition(path, CompositionPlan()), std::string(), "saved");
            PlayerWindows windows;
            TestPlayerEngine engine;
            ZMRasterizerCallLog log;
            const std::vector<ZMRASTERIZERINFOFCT> rasterizers = RecordingRasterizers(
                &log, {{RecordingDriver("GL", kOpenGL, ZMRST_HARDWARE, {{640, 480, 32, 60}})}});
            engine.UsePlugins(CPlayerGetModules(), rasterizers);
            faults.Equal(engine.Init(windows.main, windows.render, CPLAYER_FULLSCREEN, path.c_str()), 1,
                         "Init");
            faults.Check(!engine.IsFullscreenModeAvailable(), "no full-screen mode");
            faults.Check(engine.GetRenderContext() && !engine.GetRenderContext()->IsFullScreen(), "windowed");
            // Last gives a pointer that may be null, hence the test before its arguments are read.
            // The check goes down to the rasterizer call because the render context could report
            // windowed while its rasterizer context was made otherwise; the seventh argument must
            // be 0.
            const ZMRasterizerCall *created = log.Last("Create");
            faults.Check(created && created->args[6] == 0, "the rasterizer context was made windowed");
            // The rasterizers hold the log's address, and the log, declared after the engine, is
            // destroyed before it. Shutting down here lets the render context go while the log
            // still exists.
            engine.Shutdown();
        },
        "");
}

// Only windows and input depend on the display. MIDI, sound and audio CDs use the system back end
// in both cases.
TEST_F(StartUpTest, TheProgramsBackEndsFollowTheDisplay) {
    for (bool display : {false, true}) {
        SCOPED_TRACE(display ? "display" : "headless");
        ExpectCase(
            [display](Faults &faults) {
                // SDL's dummy driver stands for a display.
                setenv("SDL_VIDEODRIVER", "dummy", 1);
                // The variable is set beforehand because SDL reads it when its video part starts,
                // and the last argument of setenv replaces a value inherited from the environment.
                // The result must say whether the display is really in use, not just repeat that
                // the call worked.
                faults.Equal(CPlayerSelectBackends(display), BOOL(display), "the display used");
                faults.Check(wnd::CurrentBackend() == (display ? wnd::Backend::Sdl : wnd::Backend::Headless),
                             "windows");
                faults.Check(inp::CurrentBackend() == (display ? inp::Backend::Sdl : inp::Backend::Headless),
                             "input");
                faults.Check(midi::CurrentBackend() == midi::Backend::System, "MIDI");
                faults.Check(snd::CurrentBackend() == snd::Backend::System, "sound");
                faults.Check(cda::CurrentBackend() == cda::Backend::System, "audio CDs");
            },
            "");
    }
}

} // namespace
