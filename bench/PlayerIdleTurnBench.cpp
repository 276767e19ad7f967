// The player's idle turns, headless on llvmpipe: CPlayerEngine::Process on
// the sample composition (a level with a camera and a background colour,
// one behavior step and one render a turn) in the application's windows of
// 800 x 600, against a plain EGL loop that clears and swaps a pbuffer of
// that size on Mesa's surfaceless platform. Each iteration waits for GL, so
// that both pay for the pixels: the player's headless present waits itself
// (the finish after its turn then finds nothing left), the plain loop waits
// after its swap as that present does. Reports turns (frames) per second and
// the behavior steps a turn ran.
#include "engine/core/ZMContext.h"
#include "engine/core/ZMTimeManager.h"
#include "player/CBrevaneApp.h"
#include "player/CPlayerBackends.h"
#include "player/CPlayerEngine.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

void Counters(benchmark::State &state) {
    state.counters["turns/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlayerIdleTurn(benchmark::State &state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    CPlayerSelectBackends(FALSE);
    SingleInstanceMutex mutex(CBrevaneInstanceLockName());
    CPlayerEngine engine;
    CBrevaneApp app(mutex, &engine);
    app.RegisterWindowClasses();
    if (!app.CreateWindows() ||
        !engine.Init(app.GetMainWindow(), app.GetRenderWindow(), 0, TUNDREL_SAMPLE_COMPOSITION)) {
        engine.Shutdown();
        state.SkipWithError("the player did not start on the sample composition");
        return;
    }
    engine.ResetAndPlay();
    const int first = engine.GetContext()->GetTimeManager()->m_FrameNumber;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.Process(0));
        glFinish();
    }
    state.counters["steps/turn"] =
        double(engine.GetContext()->GetTimeManager()->m_FrameNumber - first) / double(state.iterations());
    engine.Shutdown();
    app.DestroyWindows();
    Counters(state);
}
BENCHMARK(BM_PlayerIdleTurn)->Unit(benchmark::kMillisecond)->UseRealTime();

// The display the player's GL layer uses too: it is left initialised.
EGLDisplay SurfacelessDisplay() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay
                             ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                             : EGL_NO_DISPLAY;
    return display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) ? display : EGL_NO_DISPLAY;
}

void BM_PlainEglClearAndSwap(benchmark::State &state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    EGLDisplay display = SurfacelessDisplay();
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             24,
                             EGL_STENCIL_SIZE,
                             8,
                             EGL_NONE};
    const EGLint size[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API) ||
        !eglChooseConfig(display, wanted, &config, 1, &count) || count < 1) {
        state.SkipWithError("no EGL configuration");
        return;
    }
    EGLSurface surface = eglCreatePbufferSurface(display, config, size);
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (surface != EGL_NO_SURFACE && context != EGL_NO_CONTEXT &&
        eglMakeCurrent(display, surface, surface, context)) {
        glClearColor(0.125f, 0.1875f, 0.3125f, 1.0f);
        for (auto _ : state) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            eglSwapBuffers(display, surface);
            glFinish();
        }
        Counters(state);
    } else {
        state.SkipWithError("no EGL surface");
    }
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE)
        eglDestroySurface(display, surface);
}
BENCHMARK(BM_PlainEglClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
