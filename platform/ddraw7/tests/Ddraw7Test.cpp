/*
 * Runs the DirectDraw 7 layer against a scripted in-memory runtime and checks what callers can
 * observe: result codes, reference counts, pixels, log lines and counts of loads and live objects.
 * The shared fixture scripts two adapters and loads the library, and tests then reach the API as a
 * client would, by looking up an exported entry point and casting it. Objects made on the way are
 * reference counted and hold what they were made from, so the final Release results double as leak
 * checks. Order matters throughout: a runtime must exist before the library loads, and a
 * cooperative level must be set before surfaces are created.
 */
#include "platform/ddraw7/ddraw7.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ddraw7;

// Sets data1 and leaves the other fields at their defaults, so guids made from different numbers
// differ. The fixture gives 7 to the second adapter, which leaves a value such as 9 to stand for
// an unknown one.
ddraw7::Guid MakeGuid(uint32_t value) {
    ddraw7::Guid guid;
    guid.data1 = value;
    return guid;
}

// The limits scripted here decide which later calls must fail. A 24-bit target is refused because
// the device renders at 16 and 32 bits, a DXT3 texture because DXT1 is the one compressed format
// listed, and a device of kind TnLHal because this is the sole device of each adapter.
DeviceScript HalDevice() {
    DeviceScript device;
    device.description = "Hardware";
    device.name = "HAL";
    device.desc.kind = DeviceKind::Hal;
    device.desc.devCaps = kDevCapsHwRasterization;
    device.desc.renderBitDepth = kDepth16 | kDepth32;
    PixelFormat depth;
    depth.flags = kPfZBuffer;
    depth.bitCount = 16;
    device.depthFormats = {depth};
    device.creatableFourCCs = {kFourCCDXT1};
    return device;
}

// GoogleTest builds a new fixture for each test, so the log, load counts and injected failures of
// one test cannot reach the next. The runtime is a member and therefore outlives TearDown, which
// means the library is freed while its runtime still exists.
class Ddraw7Test : public testing::Test {
protected:
    void SetUp() override {
        m_Runtime.monitors = {{"\\\\.\\DISPLAY1", {0, 0, 800, 600}, true},
                              {"\\\\.\\DISPLAY2", {800, 0, 1824, 768}, false}};
        AdapterScript primary;
        primary.description = "Primary Display Driver";
        primary.name = "display";
        // The 24-bit desktop is deliberate input for the tests: a primary surface made without a
        // mode change has a depth the device cannot render, and RestoreDisplayMode has a depth to
        // return to that differs from the 16-bit mode set before it.
        primary.desktop = {800, 600, 24, 60};
        // The first two modes differ in refresh rate alone, so a test can tell whether the rate is
        // used to choose a mode and whether it is reported during enumeration.
        primary.modes = {{640, 480, 16, 60}, {640, 480, 16, 75}, {800, 600, 24, 60}};
        primary.devices = {HalDevice()};
        // Copied after the modes and devices are filled in, so both adapters offer the same ones.
        // The lines below change just its identity and its monitor, where 1 is the index of the
        // second entry in monitors.
        AdapterScript second = primary;
        second.hasGuid = true;
        second.guid = MakeGuid(7);
        second.description = "Second";
        second.monitor = 1;
        m_Runtime.adapters = {primary, second};
        // Written in upper case here and in lower case in the tests; both must load, so the name
        // is matched without regard to case. This load also accounts for the count of 1 that tests
        // start from.
        m_Library = LoadLibrary("DDRAW.DLL");
        ASSERT_NE(m_Library, nullptr);
    }
    void TearDown() override { FreeLibrary(m_Library); }

    // Returns an object with one reference, which the calling test has to release. A null guid
    // selects the primary adapter. The check is EXPECT because the ASSERT macros return without a
    // value and cannot be used in a function that returns a pointer.
    DirectDraw *Create(const ddraw7::Guid *guid = nullptr) {
        CreateProc create = reinterpret_cast<CreateProc>(GetProcAddress(m_Library, "DirectDrawCreateEx"));
        DirectDraw *directDraw = nullptr;
        EXPECT_EQ(create(guid, &directDraw), kOk);
        return directDraw;
    }

    // Matches a whole line exactly, at any position in the log, so it says nothing about the order
    // of calls or how often one was made.
    bool Logged(const std::string &line) const {
        const std::vector<std::string> &log = m_Runtime.Log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    MemoryRuntime m_Runtime;
    Library *m_Library = nullptr;
};

// Uses plain TEST because the fixture would already hold a live runtime. The nested scopes show
// that the newest runtime answers, that the outer one takes over again once the inner one is
// destroyed, and that nothing loads after both are gone.
TEST(Ddraw7AbsentTest, NothingLoadsWithoutARuntimeAndTheLastRuntimeMadeAnswers) {
    EXPECT_EQ(LoadLibrary("ddraw.dll"), nullptr);
    MonitorInfo info;
    EXPECT_FALSE(GetMonitorInfo(ScriptedMonitor(0), info));
    {
        MemoryRuntime outer;
        {
            MemoryRuntime inner;
            Library *library = LoadLibrary("ddraw.dll");
            EXPECT_NE(library, nullptr);
            EXPECT_EQ(inner.LoadCount(), 1);
        }
        EXPECT_NE(LoadLibrary("ddraw.dll"), nullptr);
        EXPECT_EQ(outer.LoadCount(), 1);
    }
    EXPECT_EQ(LoadLibrary("ddraw.dll"), nullptr);
}

TEST_F(Ddraw7Test, LoadsByNameExportsTwoEntryPointsAndCountsLoads) {
    EXPECT_EQ(LoadLibrary("opengl32.dll"), nullptr);
    EXPECT_NE(GetProcAddress(m_Library, "DirectDrawEnumerateExA"), nullptr);
    EXPECT_EQ(GetProcAddress(m_Library, "DirectDrawCreate"), nullptr);
    // Takes effect on a library that is already loaded, since the entry point is looked up in the
    // script at each GetProcAddress call.
    m_Runtime.missingEntryPoints = {"DirectDrawCreateEx"};
    EXPECT_EQ(GetProcAddress(m_Library, "DirectDrawCreateEx"), nullptr);
    Library *again = LoadLibrary("ddraw.dll");
    // Two loads: the one in SetUp and the one just above.
    EXPECT_EQ(m_Runtime.LoadCount(), 2);
    FreeLibrary(again);
    EXPECT_EQ(m_Runtime.LoadCount(), 1);
}

struct Enumerated {
    std::vector<std::string> descriptions;
    std::vector<bool> withGuid;
    std::vector<Monitor *> monitors;
    // Far above the two scripted adapters, so an enumeration runs to its end unless a test lowers
    // it.
    int stopAfter = 100;
};

// The context must point to an Enumerated. The entry is stored before the limit is tested, so the
// adapter that triggers the cancel is still recorded: with stopAfter 1, the first call stores one
// description, finds 1 < 1 false and cancels.
int Collect(const ddraw7::Guid *guid, const char *description, const char *, void *context,
            Monitor *monitor) {
    Enumerated &seen = *static_cast<Enumerated *>(context);
    seen.descriptions.push_back(description);
    seen.withGuid.push_back(guid != nullptr);
    seen.monitors.push_back(monitor);
    return int(seen.descriptions.size()) < seen.stopAfter ? kEnumContinue : kEnumCancel;
}

TEST_F(Ddraw7Test, EnumeratesSecondaryDevicesOnlyWhenAskedAndStopsWhenCancelled) {
    EnumerateProc enumerate =
        reinterpret_cast<EnumerateProc>(GetProcAddress(m_Library, "DirectDrawEnumerateExA"));
    Enumerated primaryOnly, all, first;
    EXPECT_EQ(enumerate(Collect, &primaryOnly, 0), kOk);
    EXPECT_EQ(primaryOnly.descriptions, (std::vector<std::string>{"Primary Display Driver"}));
    EXPECT_EQ(enumerate(Collect, &all, kEnumAttachedSecondaryDevices), kOk);
    EXPECT_EQ(all.descriptions, (std::vector<std::string>{"Primary Display Driver", "Second"}));
    EXPECT_EQ(all.withGuid, (std::vector<bool>{false, true}));
    // The primary adapter is reported with neither a guid nor a monitor, even though a primary
    // monitor is scripted; the second adapter brings both.
    EXPECT_EQ(all.monitors, (std::vector<Monitor *>{nullptr, ScriptedMonitor(1)}));
    first.stopAfter = 1;
    enumerate(Collect, &first, 7);
    EXPECT_EQ(first.descriptions.size(), 1u);

    MonitorInfo info;
    ASSERT_TRUE(GetMonitorInfo(all.monitors[1], info));
    EXPECT_STREQ(info.device, "\\\\.\\DISPLAY2");
    EXPECT_EQ(info.flags & kMonitorPrimary, 0u);
    EXPECT_EQ(info.monitor.left, 800);
    // Two monitors are scripted, with indexes 0 and 1, so index 2 lies past the end and the query
    // must fail.
    EXPECT_FALSE(GetMonitorInfo(ScriptedMonitor(2), info));
}

TEST_F(Ddraw7Test, AnObjectEndsOnlyWhenWhatWasMadeFromItHasEnded) {
    const ddraw7::Guid second = MakeGuid(7), unknown = MakeGuid(9);
    CreateProc create = reinterpret_cast<CreateProc>(GetProcAddress(m_Library, "DirectDrawCreateEx"));
    DirectDraw *none = nullptr;
    EXPECT_EQ(create(&unknown, &none), kInvalidParams);
    DirectDraw *directDraw = Create(&second);
    ASSERT_NE(directDraw, nullptr);
    Direct3D *direct3D = nullptr;
    ASSERT_EQ(directDraw->QueryDirect3D(&direct3D), kOk);
    ASSERT_EQ(directDraw->SetCooperativeLevel(nullptr, kCoopNormal), kOk);
    SurfaceDesc primary;
    primary.flags = kSdCaps;
    primary.caps.caps = kCapsPrimarySurface | kCaps3DDevice;
    Surface *surface = nullptr;
    ASSERT_EQ(directDraw->CreateSurface(primary, &surface), kOk);
    // The three are the DirectDraw object, Direct3D and the surface.
    EXPECT_EQ(m_Runtime.LiveObjects(), 3);

    EXPECT_EQ(directDraw->Release(), 2u); // the surface and Direct3D hold it
    EXPECT_EQ(surface->Release(), 0u);
    EXPECT_EQ(direct3D->Release(), 0u);
    EXPECT_EQ(m_Runtime.LiveObjects(), 0);
    // By now the count has reached zero through the two releases above, not through a call on
    // directDraw itself. The runtime answers a late call with 0 and a log line, so use after the
    // end shows up in a test.
    EXPECT_EQ(directDraw->AddRef(), 0u);
    EXPECT_EQ(m_Runtime.Log().back(), "DirectDraw.AddRef on an ended object");
}

// Walks through the refusals before the success: exclusive without a window, exclusive without
// full screen, a mode change at the normal level, and a 32-bit mode that is not in the script. The
// window is destroyed after the DirectDraw object that was given it.
TEST_F(Ddraw7Test, ExclusiveLevelsNeedAWindowAndModesChangeOnlyUnderThem) {
    wnd::Node *window = wnd::CreateNode("Test", "Test", nullptr, nullptr, sys::Rect{0, 0, 64, 64}, 0);
    DirectDraw *directDraw = Create();
    const uint32_t exclusive = kCoopExclusive | kCoopFullScreen;
    EXPECT_EQ(directDraw->SetCooperativeLevel(nullptr, exclusive), kInvalidParams);
    EXPECT_EQ(directDraw->SetCooperativeLevel(window, kCoopExclusive), kInvalidParams);
    ASSERT_EQ(directDraw->SetCooperativeLevel(window, kCoopNormal), kOk);
    EXPECT_EQ(directDraw->SetDisplayMode(640, 480, 16, 0, 0), kNoExclusiveMode);
    ASSERT_EQ(directDraw->SetCooperativeLevel(window, exclusive), kOk);
    EXPECT_EQ(directDraw->SetDisplayMode(640, 480, 32, 0, 0), kInvalidMode);
    // 640x480 at 16 bits is listed at both 60 and 75 Hz, so the rate passed here selects the
    // second entry; the checks below would read 60 if it were ignored.
    ASSERT_EQ(directDraw->SetDisplayMode(640, 480, 16, 75, 0), kOk);

    SurfaceDesc mode;
    ASSERT_EQ(directDraw->GetDisplayMode(mode), kOk);
    EXPECT_EQ(mode.width, 640);
    EXPECT_EQ(mode.pixelFormat.bitCount, 16u);
    EXPECT_EQ(mode.refreshRate, 75);
    EXPECT_EQ(m_Runtime.CurrentMode(0).refreshRate, 75);
    EXPECT_EQ(m_Runtime.CooperativeLevel(0), exclusive);
    ASSERT_EQ(directDraw->RestoreDisplayMode(), kOk);
    EXPECT_EQ(m_Runtime.CurrentMode(0).bits, 24);
    EXPECT_TRUE(Logged("DirectDraw.SetCooperativeLevel(window, 0x11)"));
    EXPECT_TRUE(Logged("DirectDraw.SetDisplayMode(640, 480, 16, 75, 0x0)"));
    EXPECT_EQ(directDraw->Release(), 0u);
    wnd::DestroyNode(window);
}

int CollectRefresh(const SurfaceDesc &mode, void *context) {
    static_cast<std::vector<int> *>(context)->push_back(mode.refreshRate);
    return kEnumContinue;
}

TEST_F(Ddraw7Test, ModesCarryTheirRefreshRatesOnlyWhenAsked) {
    DirectDraw *directDraw = Create();
    std::vector<int> plain, rates;
    directDraw->EnumDisplayModes(0, CollectRefresh, &plain);
    directDraw->EnumDisplayModes(kEnumModesRefreshRates, CollectRefresh, &rates);
    // Three zeros, not two: modes that differ just in refresh rate are still reported separately
    // when the rate is left out.
    EXPECT_EQ(plain, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(rates, (std::vector<int>{60, 75, 60}));
    directDraw->Release();
}

TEST_F(Ddraw7Test, DevicesNeedA3DSurfaceOfADepthTheyRender) {
    DirectDraw *directDraw = Create();
    Direct3D *direct3D = nullptr;
    directDraw->QueryDirect3D(&direct3D);
    SurfaceDesc primary;
    primary.flags = kSdCaps;
    primary.caps.caps = kCapsPrimarySurface | kCaps3DDevice;
    Surface *surface = nullptr;
    EXPECT_EQ(directDraw->CreateSurface(primary, &surface), kNoCooperativeLevelSet);
    directDraw->SetCooperativeLevel(nullptr, kCoopNormal);
    ASSERT_EQ(directDraw->CreateSurface(primary, &surface), kOk); // 24 bits: not rendered
    Device *device = nullptr;
    EXPECT_EQ(direct3D->CreateDevice(DeviceKind::Hal, surface, &device), kInvalidPixelFormat);
    // The surface is unsuitable here too, yet the result is kInvalidParams, so a device kind the
    // adapter lacks is reported ahead of a wrong pixel format.
    EXPECT_EQ(direct3D->CreateDevice(DeviceKind::TnLHal, surface, &device), kInvalidParams);
    EXPECT_EQ(device, nullptr);
    surface->Release();

    SurfaceDesc texture;
    texture.flags = kSdCaps | kSdWidth | kSdHeight | kSdPixelFormat;
    texture.caps.caps = kCapsTexture;
    texture.width = texture.height = 64;
    texture.pixelFormat.flags = kPfFourCC;
    texture.pixelFormat.fourCC = kFourCCDXT3;
    EXPECT_EQ(directDraw->CreateSurface(texture, &surface), kInvalidPixelFormat);
    texture.pixelFormat.fourCC = kFourCCDXT1;
    ASSERT_EQ(directDraw->CreateSurface(texture, &surface), kOk);
    EXPECT_TRUE(Logged("DirectDraw.CreateSurface(caps 0x1000/0x0, 64x64, DXT1)"));
    surface->Release();
    direct3D->Release();
    EXPECT_EQ(directDraw->Release(), 0u);
}

// The number given to Fail is the occurrence to hit, counted from 1, and 0 makes every later call
// fail. Hence the second GetCaps fails and the third works again, while both LoadLibrary calls at
// the end return null.
TEST_F(Ddraw7Test, AnInjectedFailureHitsTheCallOfItsOccurrence) {
    m_Runtime.Fail("DirectDraw.GetCaps", 2, kUnsupported);
    m_Runtime.Fail("DirectDraw.Release", 1);
    m_Runtime.Fail("LoadLibrary", 0);
    DirectDraw *directDraw = Create();
    Caps caps;
    EXPECT_EQ(directDraw->GetCaps(&caps, nullptr), kOk);
    EXPECT_EQ(directDraw->GetCaps(&caps, nullptr), kUnsupported);
    EXPECT_EQ(directDraw->GetCaps(&caps, nullptr), kOk);
    // The third, successful call logged the last line, so the failed second call is next to last.
    EXPECT_EQ(m_Runtime.Log()[m_Runtime.Log().size() - 2], "DirectDraw.GetCaps() failed");
    // A failed Release leaves the count untouched and returns it, so the object still needs the
    // second call to end.
    EXPECT_EQ(directDraw->Release(), 1u);
    EXPECT_EQ(directDraw->Release(), 0u);
    EXPECT_EQ(LoadLibrary("ddraw.dll"), nullptr);
    EXPECT_EQ(LoadLibrary("ddraw.dll"), nullptr);
    EXPECT_EQ(m_Runtime.LoadCount(), 1);
}

// Steps down by pitch, because a row may take more bytes than its pixels need. At 16 bits, pixel
// (13, 21) starts at 21 * pitch + 26 and two bytes are copied; value starts at zero so the upper
// two stay clear, which gives the right number on a little-endian machine.
uint32_t Pixel(Surface *surface, int x, int y) {
    SurfaceDesc desc;
    EXPECT_EQ(surface->Lock(nullptr, desc, kLockWait | kLockReadOnly), kOk);
    uint32_t value = 0;
    memcpy(&value,
           static_cast<uint8_t *>(desc.bits) + y * desc.pitch + x * int(desc.pixelFormat.bitCount / 8),
           desc.pixelFormat.bitCount / 8);
    surface->Unlock();
    return value;
}

TEST_F(Ddraw7Test, SurfacesKeepPixelsThatBlitsFillCopyAndFlipsShow) {
    wnd::Node *window = wnd::CreateNode("Test", "Test", nullptr, nullptr, sys::Rect{0, 0, 64, 64}, 0);
    DirectDraw *directDraw = Create();
    Direct3D *direct3D = nullptr;
    directDraw->QueryDirect3D(&direct3D);
    ASSERT_EQ(directDraw->SetCooperativeLevel(window, kCoopExclusive | kCoopFullScreen), kOk);
    // The 16-bit mode has to come before the surfaces, which take their format from the display
    // when none is given; on the 24-bit desktop, the device created further down would be refused.
    ASSERT_EQ(directDraw->SetDisplayMode(640, 480, 16, 0, 0), kOk);
    SurfaceDesc chain;
    chain.flags = kSdCaps | kSdBackBufferCount;
    chain.caps.caps = kCapsPrimarySurface | kCapsFlip | kCapsComplex | kCaps3DDevice;
    chain.backBufferCount = 1;
    Surface *front = nullptr, *back = nullptr, *plain = nullptr, *depth = nullptr;
    ASSERT_EQ(directDraw->CreateSurface(chain, &front), kOk);
    SurfaceCaps backCaps;
    backCaps.caps = kCapsBackBuffer;
    ASSERT_EQ(front->GetAttachedSurface(backCaps, &back), kOk);
    SurfaceDesc offscreen;
    offscreen.flags = kSdCaps | kSdWidth | kSdHeight;
    offscreen.caps.caps = kCapsOffscreenPlain;
    offscreen.width = 4;
    offscreen.height = 2;
    ASSERT_EQ(directDraw->CreateSurface(offscreen, &plain), kOk);

    ASSERT_EQ(plain->Blt(nullptr, nullptr, nullptr, kBltColorFill | kBltWait, 0xF800), kOk);
    const sys::Rect target{10, 20, 14, 22};
    ASSERT_EQ(back->Blt(&target, plain, nullptr, kBltWait, 0), kOk);
    // Five pixels wide against a source of four, so the blit is refused instead of being clipped.
    const sys::Rect tooLarge{0, 0, 5, 2};
    EXPECT_EQ(back->Blt(&target, plain, &tooLarge, kBltWait, 0), kInvalidParams);
    EXPECT_EQ(Pixel(back, 13, 21), 0xF800u);
    // Right and bottom edges are exclusive: the target spans x from 10 to 13, so 14 keeps its
    // initial zero.
    EXPECT_EQ(Pixel(back, 14, 21), 0u);
    ASSERT_EQ(front->Flip(kFlipWait), kOk);
    // A flip swaps the contents while the pointers keep their roles: front now reads the colour
    // drawn to back, and back reads the untouched zeros that front had.
    EXPECT_EQ(Pixel(front, 10, 20), 0xF800u);
    EXPECT_EQ(Pixel(back, 10, 20), 0u);

    SurfaceDesc depthDesc = offscreen;
    depthDesc.flags |= kSdPixelFormat;
    depthDesc.caps.caps = kCapsZBuffer;
    depthDesc.width = 640;
    depthDesc.height = 480;
    depthDesc.pixelFormat.flags = kPfZBuffer;
    depthDesc.pixelFormat.bitCount = 16;
    ASSERT_EQ(directDraw->CreateSurface(depthDesc, &depth), kOk);
    EXPECT_EQ(plain->AddAttachedSurface(depth), kInvalidParams); // not of its size
    ASSERT_EQ(back->AddAttachedSurface(depth), kOk);
    Device *device = nullptr;
    ASSERT_EQ(direct3D->CreateDevice(DeviceKind::Hal, back, &device), kOk);
    EXPECT_EQ(device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0x1F, 1.0f, 0), kOk);
    // The clear colour is stored in the 16-bit target as the number that was passed, with no
    // conversion from a 32-bit colour.
    EXPECT_EQ(Pixel(back, 0, 0), 0x1Fu);
    ASSERT_EQ(back->DeleteAttachedSurface(depth), kOk);
    // The device was created while the depth surface was attached, so this result shows that Clear
    // looks for the attachment at the time of the call.
    EXPECT_EQ(device->Clear(0, nullptr, kClearZBuffer, 0, 1.0f, 0), kZBufferNotPresent);

    m_Runtime.LoseSurfaces();
    EXPECT_EQ(front->IsLost(), kSurfaceLost);
    EXPECT_EQ(front->Flip(0), kSurfaceLost);
    EXPECT_EQ(back->Blt(nullptr, plain, nullptr, 0, 0), kSurfaceLost);
    ASSERT_EQ(front->Restore(), kOk);
    EXPECT_EQ(front->IsLost(), kOk);

    Clipper *clipper = nullptr;
    ASSERT_EQ(directDraw->CreateClipper(0, &clipper), kOk);
    ASSERT_EQ(front->SetClipper(clipper), kOk);
    EXPECT_EQ(clipper->Release(), 1u); // the surface holds it
    // The vector of Object pointers gives these different types one common base to loop over. back
    // is in the list because GetAttachedSurface handed out a reference of its own. The clipper is
    // absent: its last reference belongs to front and goes with it.
    for (Object *object : std::vector<Object *>{device, depth, plain, back, front, direct3D})
        object->Release();
    EXPECT_EQ(directDraw->Release(), 0u);
    EXPECT_EQ(m_Runtime.LiveObjects(), 0);
    wnd::DestroyNode(window);
}

struct TextureCase {
    const char *name;
    uint32_t caps2;
    int width, height;
    uint32_t sdFlags;
    // Takes effect only when sdFlags contains kSdMipMapCount; the other cases leave it at 0.
    int mipMapCount;
    // Also an input: a value above 1 makes the test request the mipmap capability.
    int expectedLevels; // per face
};

class Ddraw7TextureTest : public Ddraw7Test, public testing::WithParamInterface<TextureCase> {};

// Counts the levels from top downwards and appends each width to widths. The extra AddRef lets the
// loop release every level alike without using up the caller's reference. The next level is
// fetched before the current one is released, and the first failed lookup ends the walk.
int ChainLength(Surface *top, std::vector<int> &widths) {
    SurfaceCaps next;
    next.caps = kCapsTexture | kCapsMipMap;
    Surface *level = top;
    level->AddRef();
    int count = 0;
    for (;;) {
        SurfaceDesc desc;
        level->GetSurfaceDesc(desc);
        widths.push_back(desc.width);
        ++count;
        Surface *below = nullptr;
        const Result found = level->GetAttachedSurface(next, &below);
        level->Release();
        if (found != kOk)
            return count;
        level = below;
    }
}

TEST_P(Ddraw7TextureTest, TexturesHoldTheirLevelsAndCubeMapsTheirFacesEachFoundByItsBits) {
    const TextureCase &c = GetParam();
    DirectDraw *directDraw = Create();
    ASSERT_EQ(directDraw->SetCooperativeLevel(nullptr, kCoopNormal), kOk);
    SurfaceDesc desc;
    desc.flags = kSdCaps | kSdWidth | kSdHeight | c.sdFlags;
    // This bit is all that separates Plain from FullChain, and CubeWithout from CubeWithLevels.
    // With it and no count, the chain runs down to 1x1: 8x4, 4x2, 2x1, 1x1 makes four levels.
    desc.caps.caps = kCapsTexture | kCapsComplex | (c.expectedLevels > 1 ? uint32_t(kCapsMipMap) : 0u);
    desc.caps.caps2 = c.caps2;
    desc.width = c.width;
    desc.height = c.height;
    desc.mipMapCount = c.mipMapCount;
    Surface *texture = nullptr;
    ASSERT_EQ(directDraw->CreateSurface(desc, &texture), kOk);
    const bool cube = c.caps2 & kCaps2CubeMap;
    // Starts after positive X because in DirectDraw the created surface is itself that face. The
    // other five bits are adjacent, so shifting left visits each in turn. For a texture that is
    // not a cube map, each lookup must fail and leave found null.
    for (uint32_t face = kCaps2CubeMapNegativeX; face <= kCaps2CubeMapNegativeZ; face <<= 1) {
        SurfaceCaps faceCaps;
        faceCaps.caps2 = face;
        Surface *found = nullptr;
        EXPECT_EQ(texture->GetAttachedSurface(faceCaps, &found), cube ? kOk : kNotFound);
        if (!found)
            continue;
        std::vector<int> widths;
        EXPECT_EQ(ChainLength(found, widths), c.expectedLevels);
        found->Release();
    }
    std::vector<int> widths;
    EXPECT_EQ(ChainLength(texture, widths), c.expectedLevels);
    // For CountedChain this is 16 >> 2 = 4, the last of 16, 8, 4. The lower bound of 1 would
    // matter for a texture taller than it is wide, whose width reaches 1 before its height does.
    EXPECT_EQ(widths.back(), std::max(c.width >> (c.expectedLevels - 1), 1));
    // Releasing the top surface ends its levels and faces as well, which the live count below
    // confirms.
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(directDraw->Release(), 0u);
    EXPECT_EQ(m_Runtime.LiveObjects(), 0);
}

// The lambda turns each case name into part of the test name, so names must be unique and limited
// to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Textures, Ddraw7TextureTest,
    testing::Values(TextureCase{"Plain", 0, 8, 4, 0, 0, 1}, TextureCase{"FullChain", 0, 8, 4, 0, 0, 4},
                    TextureCase{"CountedChain", 0, 16, 16, kSdMipMapCount, 3, 3},
                    TextureCase{"CubeWithLevels", kCaps2CubeMap | kCaps2CubeMapAllFaces, 4, 4, 0, 0, 3},
                    TextureCase{"CubeWithout", kCaps2CubeMap | kCaps2CubeMapAllFaces, 4, 4, 0, 0, 1}),
    [](const testing::TestParamInfo<TextureCase> &info) { return std::string(info.param.name); });

TEST_F(Ddraw7Test, CompressedTexturesAreFilledByBlitsFrom32BitSurfacesAndLevelsNeedTheHardware) {
    DirectDraw *directDraw = Create();
    ASSERT_EQ(directDraw->SetCooperativeLevel(nullptr, kCoopNormal), kOk);
    SurfaceDesc desc;
    desc.flags = kSdCaps | kSdWidth | kSdHeight | kSdPixelFormat;
    desc.caps.caps = kCapsTexture;
    desc.width = desc.height = 4;
    desc.pixelFormat.flags = kPfFourCC;
    desc.pixelFormat.fourCC = kFourCCDXT1;
    Surface *dxt = nullptr, *source = nullptr, *narrow = nullptr;
    ASSERT_EQ(directDraw->CreateSurface(desc, &dxt), kOk);
    desc.caps.caps = kCapsOffscreenPlain | kCapsSystemMemory;
    // Clears the four-character code left over from the DXT1 surface, since the same description
    // is reused for the RGB ones.
    desc.pixelFormat = PixelFormat();
    desc.pixelFormat.flags = kPfRgb | kPfAlphaPixels;
    desc.pixelFormat.bitCount = 32;
    ASSERT_EQ(directDraw->CreateSurface(desc, &source), kOk);
    desc.pixelFormat.bitCount = 16;
    ASSERT_EQ(directDraw->CreateSurface(desc, &narrow), kOk);
    ASSERT_EQ(source->Blt(nullptr, nullptr, nullptr, kBltColorFill, 0x80FF0000), kOk);
    EXPECT_EQ(dxt->Blt(nullptr, narrow, nullptr, kBltWait, 0), kInvalidParams);
    ASSERT_EQ(dxt->Blt(nullptr, source, nullptr, kBltWait, 0), kOk);
    SurfaceDesc compressed;
    ASSERT_EQ(dxt->Lock(nullptr, compressed, kLockWait | kLockReadOnly), kOk);
    uint32_t last = 0; // the memory runtime keeps compressed surfaces as 32-bit pixels
    // Reads the bottom right pixel of the 4x4 surface: row 3, then 3 pixels of 4 bytes each, which
    // is 12. A match there, alpha included, shows that the blit reached the far corner.
    memcpy(&last, static_cast<uint8_t *>(compressed.bits) + 3 * compressed.pitch + 12, 4);
    dxt->Unlock();
    EXPECT_EQ(last, 0x80FF0000u);

    // Changed after the DirectDraw object was created, and still obeyed, because the runtime
    // consults the adapter script when a surface is made.
    m_Runtime.adapters[0].mipMaps = false;
    desc.caps.caps = kCapsTexture | kCapsComplex | kCapsMipMap;
    Surface *levels = nullptr;
    EXPECT_EQ(directDraw->CreateSurface(desc, &levels), kNoMipMapHardware);
    // A refused creation leaves the pointer null, so there is nothing extra to release before the
    // final count.
    EXPECT_EQ(levels, nullptr);
    for (Surface *surface : {dxt, source, narrow})
        surface->Release();
    EXPECT_EQ(directDraw->Release(), 0u);
}

} // namespace
