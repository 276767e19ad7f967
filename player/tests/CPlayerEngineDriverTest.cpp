// The choice of display driver and full-screen mode, over scripted drivers.

#include "engine/testing/render/ZMTestRasterizerRecords.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "player/tests/PlayerTestSupport.h"
#include "render/engine/ZMRenderManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The cases tell a DirectX driver from an OpenGL one by this second argument of RecordingDriver;
// the strings "DX" and "GL" are labels for the expected result.
constexpr DWORD kDirectX = 0;
constexpr DWORD kOpenGL = 1;
constexpr DWORD kSoftware = ZMRST_SOFTWARE;
constexpr DWORD kHardware = ZMRST_HARDWARE;

// Holds both 800x600 fallbacks, 32 and 16 bits, so a driver given this list is not passed over for
// want of a mode.
const std::vector<ZMDisplayMode> kUsualModes = {{800, 600, 32, 60}, {800, 600, 16, 60}};

// The name of the driver the player chooses among the drivers of one
// rasterizer, "" when it chooses none.
std::string Choose(TestPlayerEngine &ioEngine, std::vector<ZMRecordingDriverScript> iDrivers) {
    // All the drivers go under one rasterizer, so their order in iDrivers is the order in which
    // the choice meets them.
    ZMTestRasterizerScript script;
    script.module = "Recording";
    script.drivers = std::move(iDrivers);
    // Declared before the render engine because the records take its address; locals go in reverse
    // order, so the log outlives the engine.
    ZMRasterizerCallLog log;
    ZMTestRenderEngine engine(ZMMakeTestRasterizerRecords(&log, {script}));
    ioEngine.m_RenderManager = engine.Manager();
    const int chosen = ioEngine.ChooseDriver();
    std::string name;
    // The name is copied into a std::string here because the description belongs to the manager of
    // the local render engine. A zero result from ChooseDriver leaves it empty.
    if (chosen)
        name = engine.Manager()->GetRenderDriverDescription(ioEngine.GetDriver())->DriverName.CStr();
    // The local render engine goes on return, so the player must not keep its manager. The size,
    // depth and availability that the choice stored in the player stay readable afterwards.
    ioEngine.m_RenderManager = nullptr;
    return name;
}

// In the first case GL leads the list and still loses. "DX other bits" fails on 0x100, "DX
// software" on its type, and "DX wanted too" matches but comes later, which leaves the fourth
// driver.
TEST(DriverChoice, HardwareDirectXWithTheWantedBitsFirstThenHardwareOpenGL) {
    const struct {
        const char *what;
        std::vector<ZMRecordingDriverScript> drivers;
        std::string chosen;
    } cases[] = {
        {"the first hardware DirectX 7 driver with bits 0x200",
         {RecordingDriver("GL", kOpenGL, kHardware, kUsualModes),
          RecordingDriver("DX other bits", kDirectX, kHardware | 0x100, kUsualModes),
          RecordingDriver("DX software", kDirectX, kSoftware | 0x200, kUsualModes),
          RecordingDriver("DX wanted", kDirectX, kHardware | 0x200, kUsualModes),
          RecordingDriver("DX wanted too", kDirectX, kHardware | 0x200, kUsualModes)},
         "DX wanted"},
        {"only software DirectX: a hardware OpenGL driver",
         {RecordingDriver("DX software", kDirectX, kSoftware | 0x200, kUsualModes),
          RecordingDriver("GL software", kOpenGL, kSoftware, kUsualModes),
          RecordingDriver("GL", kOpenGL, kHardware, kUsualModes)},
         "GL"},
        {"OpenGL takes any capability bits", {RecordingDriver("GL", kOpenGL, kHardware | 0x100)}, "GL"},
        {"only software drivers",
         {RecordingDriver("DX software", kDirectX, kSoftware | 0x200),
          RecordingDriver("GL software", kOpenGL, kSoftware)},
         ""},
        {"DirectX drivers without the wanted bits",
         {RecordingDriver("DX other bits", kDirectX, kHardware)},
         ""},
    };
    for (const auto &c : cases) {
        TestPlayerEngine engine;
        EXPECT_EQ(Choose(engine, c.drivers), c.chosen) << c.what;
    }
}

TEST(DriverChoice, TheFullScreenModeIsTheConfiguredOneOr800x600x32Or800x600x16) {
    // The table separates preference from list order: in the second case 800x600x16 is listed
    // before 800x600x32, yet 32 bits win. The first case matches a mode whose fourth value is 75,
    // so that value does not have to be 60.
    const struct {
        const char *what;
        std::vector<ZMDisplayMode> modes;
        int width, height, bpp;
        BOOL available;
    } cases[] = {
        {"the configured mode",
         {{640, 480, 16, 60}, {1024, 768, 16, 75}, {800, 600, 32, 60}},
         1024,
         768,
         16,
         TRUE},
        {"800x600x32", {{640, 480, 16, 60}, {800, 600, 16, 60}, {800, 600, 32, 60}}, 800, 600, 32, TRUE},
        {"800x600x16", {{800, 600, 16, 60}, {1024, 768, 32, 60}}, 800, 600, 16, TRUE},
        {"none", {{640, 480, 32, 60}, {800, 600, 24, 60}}, 800, 600, 16, FALSE},
    };
    for (const auto &c : cases) {
        TestPlayerEngine engine;
        engine.m_FullscreenWidth = 1024;
        engine.m_FullscreenHeight = 768;
        engine.m_FullscreenBpp = 16;
        // The driver is expected even in the "none" case: lacking a usable mode does not rule a
        // driver out. There the 24-bit 800x600 mode is not accepted, and the player is left with
        // 800x600x16 marked as unavailable.
        ASSERT_EQ(Choose(engine, {RecordingDriver("GL", kOpenGL, kHardware, c.modes)}), "GL") << c.what;
        EXPECT_EQ(engine.GetFullscreenWidth(), c.width) << c.what;
        EXPECT_EQ(engine.GetFullscreenHeight(), c.height) << c.what;
        EXPECT_EQ(engine.GetFullscreenBpp(), c.bpp) << c.what;
        EXPECT_EQ(engine.IsFullscreenModeAvailable(), c.available) << c.what;
    }
}

} // namespace
