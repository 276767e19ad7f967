// Display switching on headless windows over recording drivers, each case
// in a process of its own.

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMRenderContext.h"
#include "foundation/math/YxVector.h"
#include "platform/window/window.h"
#include "player/tests/PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr DWORD kDirectX = 0;
constexpr DWORD kOpenGL = 1;

const std::vector<ZMDisplayMode> kModes = {
    {1024, 768, 32, 60}, {800, 600, 32, 60}, {800, 600, 16, 60}, {640, 480, 32, 60}};

const std::vector<std::string> kResolutions = {"Windowed Resolution", "Fullscreen Resolution",
                                               "Fullscreen Bpp"};

// A started player over one recording driver of the family, its level
// carrying the resolution attributes, its main window placed away from the
// screen's corner, playing.
struct Switcher {
    Switcher(Faults &ioFaults, DWORD iFamily, DWORD iFlags) : faults(ioFaults) {
        CompositionPlan plan;
        plan.levelAttributes = kResolutions;
        faults.Equal(SaveComposition(folder.Path() + "/level.zmo", plan), std::string(), "saved");
        rasterizers = RecordingRasterizers(
            &log, {{RecordingDriver("Recording", iFamily, ZMRST_HARDWARE | 0x200, kModes)}});
        engine.UsePlugins(CPlayerGetModules(), rasterizers);
        wnd::MoveWindow(windows.main, 50, 40, 700, 500);
        started =
            engine.Init(windows.main, windows.render, iFlags, (folder.Path() + "/level.zmo").c_str()) == 1;
        faults.Check(started, "started");
        if (started)
            engine.ResetAndPlay();
    }
    ~Switcher() { engine.Shutdown(); }

    ZMParameter *Value(int iAttribute) {
        ZMObject *object = engine.GetLevel()->GetAttributeParameter(engine.GetAttributeType(iAttribute));
        return static_cast<ZMParameter *>(object);
    }
    void SetSize(int iAttribute, float iWidth, float iHeight) {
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
    PlayerWindows windows;
    ZMRasterizerCallLog log;
    std::vector<ZMRASTERIZERINFOFCT> rasterizers;
    TestPlayerEngine engine;
    bool started = false;
};

using DisplayTest = PlayerProcessTest;

TEST_F(DisplayTest, DeactivatedTheGameIsACentredMinimisedWindowActivatedFullScreenAgain) {
    ExpectCase(
        [](Faults &faults) {
            Switcher s(faults, kDirectX, CPLAYER_FULLSCREEN);
            if (!s.started)
                return;
            faults.Check(s.Context()->IsFullScreen(), "started full screen");
            s.SetSize(CPLAYER_WINDOWEDRESOLUTION, 640.0f, 480.0f);
            s.engine.OnActivateApp(0);
            faults.Check(!s.Context()->IsFullScreen(), "windowed");
            faults.Check(!s.Playing(), "paused");
            // (800 - 640) / 2, (600 - 480) / 2 on the headless 800x600 screen.
            s.ExpectMainRect({80, 60, 720, 540}, "centred");
            faults.Check(!wnd::IsTopmost(s.windows.main), "not topmost");
            faults.Check(wnd::IsIconic(s.windows.main), "minimised");
            faults.Check(!s.engine.IsSwitching(), "the switch is over");

            s.engine.OnActivateApp(2);
            faults.Check(!s.Context()->IsFullScreen(), "another value does nothing");
            s.engine.OnActivateApp(1);
            faults.Check(s.Context()->IsFullScreen(), "full screen again");
            faults.Check(s.Playing(), "playing");
            faults.Check(wnd::IsTopmost(s.windows.main), "the DirectX 7 family keeps its window on top");
            s.ExpectMainRect({0, 0, 800, 600}, "covering the screen");
            faults.Check(!(wnd::GetStyles(s.windows.main) & wnd::WS_SIZEBOX), "no sizing frame");
            const CPlayerRect &saved = s.engine.GetSavedWindowRect();
            faults.Check(saved.Left == 80 && saved.Top == 60 && saved.Right == 720 && saved.Bottom == 540,
                         "the window's place is kept");
            s.engine.OnActivateApp(1);
            faults.Check(s.Context()->IsFullScreen() && s.Playing(), "activated twice");
        },
        "");
}

TEST_F(DisplayTest, WithOpenGLTheMainWindowIsNeitherResizedNorMadeTopmost) {
    ExpectCase(
        [](Faults &faults) {
            Switcher s(faults, kOpenGL, 0);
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
    ExpectCase(
        [](Faults &faults) {
            Switcher s(faults, kDirectX, CPLAYER_FULLSCREEN);
            if (!s.started)
                return;
            s.SetSize(CPLAYER_FULLSCREENRESOLUTION, 1234.0f, 567.0f);
            faults.Equal(s.engine.SwitchResolution(), 1, "asked");
            const Yx2DVector back = s.Size(CPLAYER_FULLSCREENRESOLUTION);
            faults.Check(back.x == 800.0f && back.y == 600.0f, "the mode in use written back");
            faults.Equal(s.engine.GetFullscreenWidth(), 800, "width kept");
            faults.Equal(s.Context()->GetWidth(), 800, "surface kept");

            const size_t creations = s.log.Count("Create");
            s.SetBpp(16);
            faults.Equal(s.engine.SwitchResolution(), 1, "asked");
            faults.Equal(s.engine.GetFullscreenBpp(), 16, "depth");
            faults.Check(s.log.Count("Create") > int(creations), "the surface was made again");
            const ZMRasterizerCall *created = s.log.Last("Create");
            faults.Check(created && created->args[5] == 16 && created->args[6] == 1,
                         "in 16 bits, full screen");
            faults.Check(s.Context()->IsFullScreen() && s.Playing(), "full screen and playing");
            faults.Check(wnd::IsTopmost(s.windows.main), "on top");

            s.SetSize(CPLAYER_FULLSCREENRESOLUTION, 1024.0f, 768.0f);
            s.SetBpp(32);
            faults.Equal(s.engine.SwitchResolution(), 1, "asked");
            faults.Equal(s.Context()->GetWidth(), 1024, "an offered size");
            s.ExpectMainRect({0, 0, 1024, 768}, "covering the new mode");
        },
        "");
}

TEST_F(DisplayTest, AWindowedResolutionResizesWhileWindowedAndIsOnlyKeptWhileFullScreen) {
    ExpectCase(
        [](Faults &faults) {
            Switcher s(faults, kDirectX, 0);
            if (!s.started)
                return;
            s.SetSize(CPLAYER_WINDOWEDRESOLUTION, 640.0f, 480.0f);
            faults.Equal(s.engine.SwitchResolution(), 1, "asked");
            s.ExpectMainRect({80, 60, 720, 540}, "centred");
            sys::Rect render;
            wnd::GetClientRect(s.windows.render, render);
            faults.Check(render.right == 640 && render.bottom == 480, "the render window's size");
            faults.Equal(s.Context()->GetWidth(), 640, "surface width");
            faults.Equal(s.Context()->GetHeight(), 480, "surface height");
            faults.Check(!s.Context()->IsFullScreen(), "still windowed");
            faults.Check(!(wnd::GetStyles(s.windows.main) & wnd::WS_SIZEBOX), "no sizing frame");
        },
        "");
    ExpectCase(
        [](Faults &faults) {
            Switcher s(faults, kDirectX, CPLAYER_FULLSCREEN);
            if (!s.started)
                return;
            s.SetSize(CPLAYER_WINDOWEDRESOLUTION, 640.0f, 480.0f);
            faults.Equal(s.engine.SwitchResolution(), 1, "asked");
            faults.Check(s.Context()->IsFullScreen(), "still full screen");
            faults.Equal(s.Context()->GetWidth(), 800, "full-screen surface");
            s.ExpectMainRect({50, 40, 750, 540}, "not moved");
            s.engine.OnActivateApp(0);
            s.ExpectMainRect({80, 60, 720, 540}, "the kept size at the switch to windowed");
        },
        "");
}

TEST_F(DisplayTest, SizesNoDisplayCanShowKeepTheOldOnes) {
    ExpectCase(
        [](Faults &faults) {
            Switcher s(faults, kDirectX, 0);
            if (!s.started)
                return;
            const float nan = std::numeric_limits<float>::quiet_NaN();
            const float infinity = std::numeric_limits<float>::infinity();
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
                s.engine.ReadWindowedResolution();
                const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
                faults.Equal(s.engine.GetWindowedWidth(), c.expectedWidth, what + " width");
                faults.Equal(s.engine.GetWindowedHeight(), c.expectedHeight, what + " height");
            }
            s.SetSize(CPLAYER_WINDOWEDRESOLUTION, 640.0f, 480.0f);
            faults.Equal(s.engine.ReadWindowedResolution(), 0, "no change");
        },
        "");
}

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
            engine.OnActivateApp(1);
            faults.Check(!engine.GetRenderContext()->IsFullScreen(), "windowed");
            engine.Shutdown();
            TestPlayerEngine idle;
            faults.Equal(idle.SwitchFullscreen(), 0, "no render context");
            faults.Equal(idle.SwitchResolution(), 0, "no render context");
            faults.Equal(idle.ClipMouse(1), 0, "no render context");
        },
        "");
}

} // namespace
