// Display switching on headless windows over recording drivers, and the
// DirectX 7 steps again over the program's own DirectX 7 rasterizer on the
// in-memory runtime, each case in a process of its own.

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMRenderContext.h"
#include "foundation/math/YxVector.h"
#include "platform/ddraw7/ddraw7.h"
#include "platform/window/window.h"
#include "player/tests/PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Moves a running player between windowed and full screen and between resolutions, then compares
// the windows, the render context and the display mode. Switcher starts the engine over one of
// three driver sources. A case writes the wanted size or depth into the level's attributes, calls
// the engine's switching methods and reads back the result. The DirectX cases run over both a
// recording driver and the in-memory runtime, with the same expected numbers. Those numbers rest
// on an 800x600 screen and on the main window being placed at (50, 40) before the start.
constexpr DWORD kDirectX = 0;
constexpr DWORD kOpenGL = 1;

// Where the player's drivers come from: a recording driver of a family, or
// the program's rasterizers with DirectX 7 on the in-memory runtime.
enum class Drivers { RecordedDirectX, RecordedOpenGL, RuntimeDirectX };
constexpr Drivers kEveryDirectX[] = {Drivers::RecordedDirectX, Drivers::RuntimeDirectX};

std::string NameOf(Drivers iDrivers) {
    // The label is printed with a failure to tell the two DirectX sources apart. Both recording
    // families share one label, which is enough because the OpenGL case does not use it.
    return iDrivers == Drivers::RuntimeDirectX ? "runtime: " : "recorded: ";
}

// 16 bits are offered at 800x600 alone. A depth change to 16 therefore works at that size, and a
// move to 1024x768 has to ask for 32 bits as well.
const std::vector<ZMDisplayMode> kModes = {
    {1024, 768, 32, 60}, {800, 600, 32, 60}, {800, 600, 16, 60}, {640, 480, 32, 60}};

// The level must carry these for Switcher's Value to find a parameter to read or write.
const std::vector<std::string> kResolutions = {"Windowed Resolution", "Fullscreen Resolution",
                                               "Fullscreen Bpp"};

ddraw7::PixelFormat DepthFormat(uint32_t iBits, uint32_t iStencilBits) {
    ddraw7::PixelFormat format;
    // The stencil flag is set just when there are stencil bits, so the flags and the counts agree.
    format.flags = ddraw7::kPfZBuffer | (iStencilBits ? ddraw7::kPfStencilBuffer : 0u);
    format.bitCount = iBits;
    format.stencilBits = iStencilBits;
    return format;
}

// A hardware card whose desktop is the headless screen, with the modes of
// the recording drivers.
void ScriptCard(ddraw7::MemoryRuntime &ioRuntime) {
    // The script is assembled from the inside out. The device is copied into the card and the card
    // into the runtime, so a field set after its copy would have no effect.
    ddraw7::DeviceScript device;
    device.desc.kind = ddraw7::DeviceKind::Hal;
    device.description = device.name = "HAL";
    device.desc.devCaps = ddraw7::kDevCapsHwRasterization;
    device.desc.renderBitDepth = ddraw7::kDepth16 | ddraw7::kDepth32;
    device.desc.zBufferBitDepth = ddraw7::kDepth16 | ddraw7::kDepth24;
    // A plain 16-bit buffer, and a 32-bit one with 8 stencil bits, which leaves 32 - 8 = 24 for
    // depth and so fits the two depths declared above.
    device.depthFormats = {DepthFormat(16, 0), DepthFormat(32, 8)};
    ddraw7::PixelFormat texture;
    texture.flags = ddraw7::kPfRgb;
    texture.bitCount = 16;
    // Five bits of red, six of green and five of blue, which fill the 16 bits without overlap.
    texture.redMask = 0xF800;
    texture.greenMask = 0x7E0;
    texture.blueMask = 0x1F;
    device.textureFormats = {texture};
    ddraw7::AdapterScript card;
    card.description = "Card";
    card.name = "display";
    card.hardware.caps = ddraw7::kDdCaps3D | ddraw7::kDdCapsGdi;
    card.hardware.caps2 = ddraw7::kDdCaps2CanRenderWindowed;
    // Has to match the headless screen, because the centring and covering checks compute their
    // positions from 800x600.
    card.desktop = {800, 600, 32, 60};
    for (const ZMDisplayMode &mode : kModes)
        card.modes.push_back({mode.Width, mode.Height, mode.Bpp, mode.RefreshRate});
    card.devices = {device};
    // Replaces the list, which makes this card adapter 0, the index MadeFullScreen asks about.
    ioRuntime.adapters = {card};
}

// A started player over the drivers, its level carrying the resolution
// attributes, its main window placed away from the screen's corner, playing.
struct Switcher {
    // The level file and the drivers must be ready before Init. A failed start is recorded as a
    // fault and leaves started false, and the cases return on it before touching the level or the
    // context.
    Switcher(Faults &ioFaults, Drivers iDrivers, DWORD iFlags) : faults(ioFaults) {
        CompositionPlan plan;
        plan.levelAttributes = kResolutions;
        faults.Equal(SaveComposition(folder.Path() + "/level.zmo", plan), std::string(), "saved");
        if (iDrivers == Drivers::RuntimeDirectX) {
            // The runtime is not passed to the engine, so it has to exist and hold its card before
            // Init looks for drivers.
            runtime = std::make_unique<ddraw7::MemoryRuntime>();
            ScriptCard(*runtime);
            engine.UsePlugins(CPlayerGetModules(), CPlayerGetRasterizers());
        } else {
            const DWORD family = iDrivers == Drivers::RecordedOpenGL ? kOpenGL : kDirectX;
            rasterizers = RecordingRasterizers(
                &log, {{RecordingDriver("Recording", family, ZMRST_HARDWARE | 0x200, kModes)}});
            engine.UsePlugins(CPlayerGetModules(), rasterizers);
        }
        // Gives the rectangle 50, 40, 750, 540, since the last two arguments are a width and a
        // height. Cases that expect an unmoved window compare with these edges.
        wnd::MoveWindow(windows.main, 50, 40, 700, 500);
        started =
            engine.Init(windows.main, windows.render, iFlags, (folder.Path() + "/level.zmo").c_str()) == 1;
        faults.Check(started, "started");
        // The comparison adds 0 or 1 to kDirectX, which gives kOpenGL for the recorded OpenGL
        // driver and kDirectX for the other two sources.
        if (started)
            faults.Equal(DriverFamily(), int(kDirectX) + (iDrivers == Drivers::RecordedOpenGL), "the family");
        // Cases check that a switch pauses or resumes play, so the player has to be playing before
        // they begin.
        if (started)
            engine.ResetAndPlay();
    }
    // Runs before the members are destroyed, so the windows, the runtime and the log are still
    // there while the engine shuts down.
    ~Switcher() { engine.Shutdown(); }

    int DriverFamily() { return engine.DriverFamily(); }
    // Whether the display was last made full screen in that mode.
    bool MadeFullScreen(int iWidth, int iHeight, int iBpp) {
        // The runtime is asked for its present state. The exclusive flag is needed besides the
        // size, because the desktop is itself 800x600 in 32 bits and would look the same after the
        // display was given back.
        if (runtime) {
            const ddraw7::DisplayModeScript mode = runtime->CurrentMode(0);
            return mode.width == iWidth && mode.height == iHeight && mode.bits == iBpp &&
                   (runtime->CooperativeLevel(0) & ddraw7::kCoopExclusive);
        }
        // A recording driver has no display to ask, so the last context creation stands for it:
        // arguments 3 to 5 hold width, height and depth, and argument 6 is 1 for full screen.
        // Without a creation the answer is false.
        const ZMRasterizerCall *created = log.Last("Create");
        return created && created->args[3] == DWORD(iWidth) && created->args[4] == DWORD(iHeight) &&
               created->args[5] == DWORD(iBpp) && created->args[6] == 1;
    }

    // The cast is unchecked and the result is used without a null test, so the attribute must be
    // one of those put on the level.
    ZMParameter *Value(int iAttribute) {
        ZMObject *object = engine.GetLevel()->GetAttributeParameter(engine.GetAttributeType(iAttribute));
        return static_cast<ZMParameter *>(object);
    }
    void SetSize(int iAttribute, float iWidth, float iHeight) {
        // Changes the stored attribute alone. The engine takes it up when a later call makes it
        // read the resolution.
        const Yx2DVector size{iWidth, iHeight};
        Value(iAttribute)->SetValue(&size, int(sizeof(size)));
    }
    Yx2DVector Size(int iAttribute) {
        Yx2DVector size;
        Value(iAttribute)->GetValue(&size, FALSE);
        return size;
    }
    void SetBpp(int iBpp) { Value(CPLAYER_FULLSCREENBPP)->SetValue(&iBpp, int(sizeof(iBpp))); }
    sys::Rect MainRect() {
        sys::Rect rect;
        wnd::GetWindowRect(windows.main, rect);
        return rect;
    }
    // Compares edges, not sizes: a 640x480 window centred on the screen is expected as 80, 60,
    // 720, 540. The actual edges go into the message.
    void ExpectMainRect(const sys::Rect &iRect, const std::string &iWhat) {
        const sys::Rect rect = MainRect();
        faults.Check(rect.left == iRect.left && rect.top == iRect.top && rect.right == iRect.right &&
                         rect.bottom == iRect.bottom,
                     iWhat + ": the main window at " + std::to_string(rect.left) + "," +
                         std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
                         std::to_string(rect.bottom));
    }
    ZMRenderContext *Context() { return engine.GetRenderContext(); }
    BOOL Playing() { return engine.GetContext()->IsPlaying(); }

    Faults &faults;
    CaseFolder folder;
    // Declared before the engine, so the windows it was given are destroyed after it.
    PlayerWindows windows;
    // Outlives the engine, whose rasterizer it plays.
    std::unique_ptr<ddraw7::MemoryRuntime> runtime;
    ZMRasterizerCallLog log;
    std::vector<ZMRASTERIZERINFOFCT> rasterizers;
    TestPlayerEngine engine;
    bool started = false;
};

using DisplayTest = PlayerProcessTest;

// Goes from full screen to windowed and back, with activation calls as the trigger. The second
// half relies on the first, since the place saved at the return to full screen is the one that
// centring produced.
TEST_F(DisplayTest, DeactivatedTheGameIsACentredMinimisedWindowActivatedFullScreenAgain) {
    for (Drivers drivers : kEveryDirectX) {
        SCOPED_TRACE(NameOf(drivers));
        ExpectCase(
            [drivers](Faults &faults) {
                Switcher s(faults, drivers, CPLAYER_FULLSCREEN);
                if (!s.started)
                    return;
                faults.Check(s.Context()->IsFullScreen(), "started full screen");
                // Written while full screen, so that the size is there to be read when
                // deactivation switches to a window.
                s.SetSize(CPLAYER_WINDOWEDRESOLUTION, 640.0f, 480.0f);
                s.engine.OnActivateApp(0);
                faults.Check(!s.Context()->IsFullScreen(), "windowed");
                faults.Check(!s.MadeFullScreen(800, 600, 32), "the display given back");
                faults.Check(!s.Playing(), "paused");
                // (800 - 640) / 2, (600 - 480) / 2 on the headless 800x600 screen.
                s.ExpectMainRect({80, 60, 720, 540}, "centred");
                faults.Check(!wnd::IsTopmost(s.windows.main), "not topmost");
                faults.Check(wnd::IsIconic(s.windows.main), "minimised");
                faults.Check(!s.engine.IsSwitching(), "the switch is over");

                // Just 0 and 1 carry a meaning here; a 2 must leave the game windowed instead of
                // counting as a nonzero yes.
                s.engine.OnActivateApp(2);
                faults.Check(!s.Context()->IsFullScreen(), "another value does nothing");
                s.engine.OnActivateApp(1);
                faults.Check(s.Context()->IsFullScreen(), "full screen again");
                faults.Check(s.MadeFullScreen(800, 600, 32), "the display taken again");
                faults.Check(s.Playing(), "playing");
                faults.Check(wnd::IsTopmost(s.windows.main), "the DirectX 7 family keeps its window on top");
                s.ExpectMainRect({0, 0, 800, 600}, "covering the screen");
                faults.Check(!(wnd::GetStyles(s.windows.main) & wnd::WS_SIZEBOX), "no sizing frame");
                // The window now covers the screen, so its windowed place survives in this saved
                // rectangle alone. It must hold the centred 80, 60, 720, 540 and not the covering
                // 0, 0, 800, 600.
                const CPlayerRect &saved = s.engine.GetSavedWindowRect();
                faults.Check(saved.Left == 80 && saved.Top == 60 && saved.Right == 720 && saved.Bottom == 540,
                             "the window's place is kept");
                // A repeated activation must neither toggle back to windowed nor leave the game
                // paused.
                s.engine.OnActivateApp(1);
                faults.Check(s.Context()->IsFullScreen() && s.Playing(), "activated twice");
            },
            "");
    }
}

// The counterpart of the DirectX cases: the switch succeeds, but the main window keeps the
// rectangle Switcher gave it, 50 + 700 = 750 and 40 + 500 = 540, and is not put on top.
TEST_F(DisplayTest, WithOpenGLTheMainWindowIsNeitherResizedNorMadeTopmost) {
    ExpectCase(
        [](Faults &faults) {
            Switcher s(faults, Drivers::RecordedOpenGL, 0);
            if (!s.started)
                return;
            faults.Check(!s.Context()->IsFullScreen(), "started windowed");
            faults.Equal(s.engine.SwitchFullscreen(), 1, "switched");
            faults.Check(s.Context()->IsFullScreen(), "full screen");
            faults.Check(s.Playing(), "playing");
            faults.Check(!wnd::IsTopmost(s.windows.main), "not topmost");
            s.ExpectMainRect({50, 40, 750, 540}, "where it was");
        },
        "");
}

TEST_F(DisplayTest, AFullScreenModeTheDriverLacksIsWrittenBackAnOfferedDepthSwitches) {
    for (Drivers drivers : kEveryDirectX) {
        SCOPED_TRACE(NameOf(drivers));
        ExpectCase(
            [drivers](Faults &faults) {
                Switcher s(faults, drivers, CPLAYER_FULLSCREEN);
                if (!s.started)
                    return;
                // This size is missing from kModes, so the engine has to keep the mode it has.
                s.SetSize(CPLAYER_FULLSCREENRESOLUTION, 1234.0f, 567.0f);
                // The call returns 1 even though the size is refused, so the result does not tell
                // whether the mode changed. That is read from the attribute, the engine's kept
                // width and the surface.
                faults.Equal(s.engine.SwitchResolution(), 1, "asked");
                const Yx2DVector back = s.Size(CPLAYER_FULLSCREENRESOLUTION);
                faults.Check(back.x == 800.0f && back.y == 600.0f, "the mode in use written back");
                faults.Equal(s.engine.GetFullscreenWidth(), 800, "width kept");
                faults.Equal(s.Context()->GetWidth(), 800, "surface kept");

                faults.Check(s.MadeFullScreen(800, 600, 32), "the mode in use");
                // Depth alone changes, and 800x600 in 16 bits is in kModes, so the context has to
                // be made again at the same size.
                s.SetBpp(16);
                faults.Equal(s.engine.SwitchResolution(), 1, "asked");
                faults.Equal(s.engine.GetFullscreenBpp(), 16, "depth");
                faults.Check(s.MadeFullScreen(800, 600, 16), "made again in 16 bits, full screen");
                faults.Check(s.Context()->IsFullScreen() && s.Playing(), "full screen and playing");
                faults.Check(wnd::IsTopmost(s.windows.main), "on top");

                // Size and depth are both written before the one call. With the depth still at 16
                // the request would be 1024x768 in 16 bits, which kModes does not offer.
                s.SetSize(CPLAYER_FULLSCREENRESOLUTION, 1024.0f, 768.0f);
                s.SetBpp(32);
                faults.Equal(s.engine.SwitchResolution(), 1, "asked");
                faults.Equal(s.Context()->GetWidth(), 1024, "an offered size");
                faults.Check(s.MadeFullScreen(1024, 768, 32), "the display shows it");
                s.ExpectMainRect({0, 0, 1024, 768}, "covering the new mode");
            },
            "");
    }
}

// The same attribute is changed in both display states. Windowed, it takes effect at once; full
// screen, it waits for the next switch to a window.
TEST_F(DisplayTest, AWindowedResolutionResizesWhileWindowedAndIsOnlyKeptWhileFullScreen) {
    for (Drivers drivers : kEveryDirectX) {
        SCOPED_TRACE(NameOf(drivers));
        ExpectCase(
            [drivers](Faults &faults) {
                Switcher s(faults, drivers, 0);
                if (!s.started)
                    return;
                // On the 800x600 screen this leaves margins of (800 - 640) / 2 = 80 and (600 -
                // 480) / 2 = 60, hence the edges below.
                s.SetSize(CPLAYER_WINDOWEDRESOLUTION, 640.0f, 480.0f);
                faults.Equal(s.engine.SwitchResolution(), 1, "asked");
                s.ExpectMainRect({80, 60, 720, 540}, "centred");
                // A client rectangle starts at 0, 0, so its right and bottom edges are the width
                // and height.
                sys::Rect render;
                wnd::GetClientRect(s.windows.render, render);
                faults.Check(render.right == 640 && render.bottom == 480, "the render window's size");
                faults.Equal(s.Context()->GetWidth(), 640, "surface width");
                faults.Equal(s.Context()->GetHeight(), 480, "surface height");
                faults.Check(!s.Context()->IsFullScreen(), "still windowed");
                faults.Check(!(wnd::GetStyles(s.windows.main) & wnd::WS_SIZEBOX), "no sizing frame");
            },
            "");
    }
    for (Drivers drivers : kEveryDirectX) {
        SCOPED_TRACE(NameOf(drivers));
        ExpectCase(
            [drivers](Faults &faults) {
                Switcher s(faults, drivers, CPLAYER_FULLSCREEN);
                if (!s.started)
                    return;
                s.SetSize(CPLAYER_WINDOWEDRESOLUTION, 640.0f, 480.0f);
                // Returns 1 here too, although nothing visible changes: the new size is just kept.
                faults.Equal(s.engine.SwitchResolution(), 1, "asked");
                faults.Check(s.Context()->IsFullScreen(), "still full screen");
                faults.Equal(s.Context()->GetWidth(), 800, "full-screen surface");
                s.ExpectMainRect({50, 40, 750, 540}, "not moved");
                // The switch to windowed applies the kept size, which shows that the earlier
                // request was not lost.
                s.engine.OnActivateApp(0);
                s.ExpectMainRect({80, 60, 720, 540}, "the kept size at the switch to windowed");
            },
            "");
    }
}

TEST_F(DisplayTest, SizesNoDisplayCanShowKeepTheOldOnes) {
    for (Drivers drivers : kEveryDirectX) {
        SCOPED_TRACE(NameOf(drivers));
        ExpectCase(
            [drivers](Faults &faults) {
                Switcher s(faults, drivers, 0);
                if (!s.started)
                    return;
                // Comparisons such as less-than and greater-than are false for a NaN, so a check
                // that merely rejects values that are too small or too large would let it through.
                const float nan = std::numeric_limits<float>::quiet_NaN();
                const float infinity = std::numeric_limits<float>::infinity();
                // The rows run in order on one engine, so an expected size may come from an
                // earlier row. Width and height are judged separately: -5x480 keeps the width of
                // 800 and takes 480, and infinity x 600 keeps 800 and takes 600. The limit is
                // 1024x768, with 1025x769 refused. Fractions are cut off, so 0.5 becomes 0 and is
                // refused, and 640.9 becomes 640.
                const struct {
                    float width, height;
                    int expectedWidth, expectedHeight;
                } cases[] = {
                    {nan, nan, 800, 600},         {-5.0f, 480.0f, 800, 480},   {0.0f, 0.5f, 800, 480},
                    {1e9f, 1e9f, 800, 480},       {1025.0f, 769.0f, 800, 480}, {infinity, 600.0f, 800, 600},
                    {1024.0f, 768.0f, 1024, 768}, {640.9f, 480.2f, 640, 480},
                };
                for (const auto &c : cases) {
                    s.SetSize(CPLAYER_WINDOWEDRESOLUTION, c.width, c.height);
                    // Calls the reading step alone, so the kept numbers are tested without
                    // resizing a window or a surface.
                    s.engine.ReadWindowedResolution();
                    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
                    faults.Equal(s.engine.GetWindowedWidth(), c.expectedWidth, what + " width");
                    faults.Equal(s.engine.GetWindowedHeight(), c.expectedHeight, what + " height");
                }
                // The last row left 640x480 in the engine, so the same size again must be reported
                // as no change.
                s.SetSize(CPLAYER_WINDOWEDRESOLUTION, 640.0f, 480.0f);
                faults.Equal(s.engine.ReadWindowedResolution(), 0, "no change");
            },
            "");
    }
}

// Set up without Switcher, which offers kModes to its recording drivers. Here the driver has
// 640x480 alone and so lacks the 800x600 mode the other cases go full screen in.
TEST_F(DisplayTest, WithoutAFullScreenModeEverySwitchIsRefused) {
    ExpectCase(
        [](Faults &faults) {
            CaseFolder folder;
            faults.Equal(SaveComposition(folder.Path() + "/level.zmo", CompositionPlan()), std::string(),
                         "saved");
            PlayerWindows windows;
            ZMRasterizerCallLog log;
            const std::vector<ZMRASTERIZERINFOFCT> rasterizers = RecordingRasterizers(
                &log,
                {{RecordingDriver("Recording", kDirectX, ZMRST_HARDWARE | 0x200, {{640, 480, 32, 60}})}});
            TestPlayerEngine engine;
            engine.UsePlugins(CPlayerGetModules(), rasterizers);
            faults.Equal(engine.Init(windows.main, windows.render, 0, (folder.Path() + "/level.zmo").c_str()),
                         1, "Init");
            faults.Equal(engine.SwitchFullscreen(), 0, "refused");
            // This call gives no result to compare, so the refusal is read from the context, which
            // must still be windowed.
            engine.OnActivateApp(1);
            faults.Check(!engine.GetRenderContext()->IsFullScreen(), "windowed");
            engine.Shutdown();
            // An engine on which Init was not called has no render context. The three calls must
            // return 0 instead of reaching through a null pointer.
            TestPlayerEngine idle;
            faults.Equal(idle.SwitchFullscreen(), 0, "no render context");
            faults.Equal(idle.SwitchResolution(), 0, "no render context");
            faults.Equal(idle.ClipMouse(1), 0, "no render context");
        },
        "");
}

} // namespace
