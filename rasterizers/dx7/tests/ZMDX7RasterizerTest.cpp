/*
 * Runs the DirectX 7 rasterizer against a scripted, in-memory DirectDraw runtime. A test usually
 * fills the runtime's adapter list first and then calls Create(), because enumeration happens
 * while the rasterizer is being created; the resulting drivers are read back through Driver() and
 * DriverNames(). The runtime can be told to fail a given call, and it keeps a call log, a library
 * load count and a live object count, which show what was asked of it and what was left behind.
 * Two tests build a runtime of their own for each case, and Create() then works on that one
 * instead of the fixture's.
 */
#include "rasterizers/dx7/ZMDX7Rasterizer.h"

#include "foundation/system/YxMutex.h"
#include "foundation/system/YxProcessor.h"
#include "rasterizers/dx7/tests/ZMDX7TestMachine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace dx7test;
using ddraw7::DeviceKind;
using Names = std::vector<std::string>;

TEST(ZMDX7RasterizerTest, InformationNamesTheDirectXFamilyAndCreatesNothingWithoutARuntime) {
    ZMRasterizerInfo info;
    ZMDX7RasterizerInfo(&info);
    EXPECT_STREQ(info.DllName.CStr(), "ZMDX7Rasterizer");
    EXPECT_STREQ(info.Desc.CStr(), "DirectX 7 Rasterizer");
    ASSERT_NE(info.CreateRasterizer, nullptr);
    // This test has no fixture, so no scripted runtime stands behind the creation function and it
    // has to give null instead of a rasterizer without drivers.
    EXPECT_EQ(info.CreateRasterizer(nullptr, nullptr), nullptr);
    EXPECT_EQ(info.CloseRasterizer, ZMDestroyDX7Rasterizer);
}

TEST_F(DX7RasterizerTest, OneAdapterGivesItsDriversBestFirstNamedByKind) {
    // The devices are scripted worst first, so the expected names only match if the drivers are
    // really sorted. The adapter description is cut at the backslash: "RADEON 7500\Display"
    // becomes "RADEON 7500" before the kind is added.
    m_Runtime.adapters = {Adapter("RADEON 7500\\Display", {Device(DeviceKind::Rgb), Device(DeviceKind::Hal),
                                                           Device(DeviceKind::TnLHal)})};
    ASSERT_NE(Create(), nullptr);
    EXPECT_EQ(DriverNames(),
              (Names{"RADEON 7500 (T&L DX7)", "RADEON 7500 (Hardware DX7)", "RADEON 7500 (Software DX7)"}));
    for (int i = 0; i < 3; ++i) {
        // The index is the place after sorting, not the order of enumeration: the T&L device is
        // scripted third and still gets index 0.
        EXPECT_EQ(Driver(i)->m_DriverIndex, DWORD(i));
        EXPECT_TRUE(Driver(i)->m_Ready);
        EXPECT_TRUE(Driver(i)->m_CapsUpToDate);
        EXPECT_TRUE(Driver(i)->m_PrimaryDisplay);
        // The scripted adapter has no GUID, and a null pointer is how the driver keeps that fact.
        EXPECT_EQ(Driver(i)->m_DirectDrawGuid, nullptr);
        EXPECT_EQ(Driver(i)->m_Owner, m_Rasterizer);
    }
    EXPECT_TRUE(Driver(0)->m_HardwareTL);
    // Hardware rendering and hardware T&L are separate flags; the middle driver is the one that
    // has the first without the second.
    EXPECT_TRUE(Driver(1)->m_Hardware && !Driver(1)->m_HardwareTL);
    EXPECT_FALSE(Driver(2)->m_Hardware);
    EXPECT_EQ(Driver(0)->GetDeviceDesc().kind, DeviceKind::TnLHal);
}

TEST_F(DX7RasterizerTest, SecondMonitorsNameTheirDeviceAndComeAfterThePrimaryDisplay) {
    ddraw7::AdapterScript voodoo = Adapter("Voodoo5", {Device(DeviceKind::Hal)});
    voodoo.hasGuid = true;
    voodoo.guid = MakeGuid(2);
    // Index into the runtime's monitors, counted from 0, so monitor 1 is the one whose device name
    // ends in DISPLAY2.
    voodoo.monitor = 1;
    // This device has its own GUID but sits on monitor 0, which the primary display already
    // covers. It gives no driver, so its name is absent from the expected list.
    ddraw7::AdapterScript onPrimary = Adapter("GeForce2 on the primary monitor", {Device(DeviceKind::Hal)});
    onPrimary.hasGuid = true;
    onPrimary.guid = MakeGuid(1);
    onPrimary.monitor = 0;
    // Copied from the Voodoo script so that the GUID flag and the Hal device carry over; only
    // description, GUID and monitor are changed.
    ddraw7::AdapterScript matrox = voodoo;
    matrox.description = "Matrox G400\\Secondary";
    matrox.guid = MakeGuid(3);
    matrox.monitor = 2;
    ddraw7::AdapterScript primary =
        Adapter("Primary Display Driver", {Device(DeviceKind::Rgb), Device(DeviceKind::Hal)});
    // The primary adapter is listed third on purpose: both its drivers must still come first, even
    // the software one ahead of the secondary hardware drivers.
    m_Runtime.adapters = {voodoo, onPrimary, primary, matrox};
    ASSERT_NE(Create(), nullptr);
    // The two secondary hardware drivers share a sort key: enumeration order stays.
    EXPECT_EQ(
        DriverNames(),
        (Names{"Primary Display Driver (Hardware DX7)", "Primary Display Driver (Software DX7)",
               "Voodoo5 (Hardware DX7) \\\\.\\DISPLAY2)", "Matrox G400 (Hardware DX7) \\\\.\\DISPLAY3)"}));
    const ZMDX7RasterizerDriver *second = Driver(2);
    EXPECT_FALSE(second->m_PrimaryDisplay);
    EXPECT_EQ(second->m_Monitor, ddraw7::ScriptedMonitor(1));
    // Addresses are compared here, not values: the pointer has to lead to the GUID stored in this
    // same driver. A pointer to the enumeration's own GUID, or to another driver's copy, would
    // fail even with equal contents.
    ASSERT_EQ(second->m_DirectDrawGuid, &second->m_Guid);
    EXPECT_EQ(second->m_Guid.data1, 2u);
    EXPECT_EQ(Driver(3)->m_Guid.data1, 3u);
}

TEST_F(DX7RasterizerTest, ModesAreThoseTheDeviceRendersByWidthHeightAndDepth) {
    ddraw7::DeviceScript software = Device(DeviceKind::Rgb);
    // The software device renders at 24 and 32 bits but not at 16, so the two drivers must filter
    // the same adapter modes differently.
    software.desc.renderBitDepth = ddraw7::kDepth24 | ddraw7::kDepth32;
    m_Runtime.adapters = {Adapter("Card", {Device(DeviceKind::Hal), software})};
    // Seven modes in mixed order. The 8-bit one fits neither device and must vanish from both
    // lists.
    m_Runtime.adapters[0].modes = {{1024, 768, 32, 85}, {640, 480, 8, 60},  {800, 600, 16, 60},
                                   {640, 480, 32, 60},  {640, 480, 24, 60}, {640, 480, 16, 75},
                                   {640, 480, 16, 60}};
    ASSERT_NE(Create(), nullptr);
    auto modes = [](const ZMRasterizerDriver *driver) {
        std::vector<std::vector<int>> list;
        for (int i = 0; i < driver->m_DisplayModes.Size(); ++i) {
            const ZMDisplayMode &mode = driver->m_DisplayModes[i];
            list.push_back({mode.Width, mode.Height, mode.Bpp, mode.RefreshRate});
        }
        return list;
    };
    // Refresh rate takes no part in the order: the 75 Hz mode was scripted before the 60 Hz one of
    // the same size and depth, and stays before it. The 24-bit mode is missing because this device
    // does not render at that depth.
    EXPECT_EQ(modes(Driver(0)), (std::vector<std::vector<int>>{{640, 480, 16, 75},
                                                               {640, 480, 16, 60},
                                                               {640, 480, 32, 60},
                                                               {800, 600, 16, 60},
                                                               {1024, 768, 32, 85}}));
    // The two 16-bit sizes drop out and the 24-bit mode comes in, which leaves three of the seven.
    EXPECT_EQ(modes(Driver(1)),
              (std::vector<std::vector<int>>{{640, 480, 24, 60}, {640, 480, 32, 60}, {1024, 768, 32, 85}}));
}

TEST_F(DX7RasterizerTest, CapabilityWordsFollowTheDeviceDescriptionWordByWord) {
    struct Case {
        DeviceKind kind;
        DWORD aspectRatio;
        DWORD filters;
        std::vector<DWORD> expected; // words that differ by kind: 0, 12 to 15 and 24
    };
    // Word 0 keeps the 0x10 set below, gains 0x80000 on both hardware kinds and 0x10000 on T&L
    // only, hence 0x90010, 0x80010 and 0x10. The software device reports 0 in words 12 and 13
    // although its description says 8 stages and 4 textures. An aspect ratio of 0 comes out as
    // 2048 in word 14, while 4 is passed on unchanged. Word 15 holds the filters of the case plus
    // some low bits that depend on the case.
    const Case cases[] = {
        {DeviceKind::TnLHal,
         0,
         0x1000000 | 0x200 | 0x20000,
         {0x90010, 8, 4, 2048, 0x1000000 | 0x200 | 0x20000 | 0x1 | 0x2 | 0x28, 653 + 0x40}},
        {DeviceKind::Hal, 4, 0x2000000, {0x80010, 8, 4, 4, 0x2000000 | 0x2, 653 + 0x20}},
        {DeviceKind::Rgb, 0, 0x100 | 0x10000, {0x10, 0, 0, 2048, 0x100 | 0x10000 | 0x1 | 0x14, 653 + 0x10}},
    };
    for (const Case &test : cases) {
        ddraw7::DeviceScript device = Device(test.kind);
        ddraw7::DeviceDesc &desc = device.desc;
        // Added with OR, so that the capabilities Device() set for the kind stay in place.
        desc.devCaps |= 0x10;
        desc.renderBitDepth = 0x500;
        desc.zBufferBitDepth = 0x600;
        desc.stencilCaps = 0xFF;
        desc.minTextureWidth = 1;
        desc.minTextureHeight = 2;
        desc.maxTextureWidth = 2048;
        desc.maxTextureHeight = 1024;
        desc.maxUserClipPlanes = 6;
        desc.vertexProcessingCaps = 0x3B;
        desc.maxActiveLights = 8;
        desc.maxTextureBlendStages = 8;
        desc.maxSimultaneousTextures = 4;
        desc.maxTextureAspectRatio = test.aspectRatio;
        // These nine values do not keep their order in the result: the first, 0x72, ends in word
        // 18, the second, 0x3100, in word 21, and the last, 0x1F, in word 16. As they differ from
        // one another, two swapped fields would show.
        desc.triangleCaps = {0x72, 0x3100, 0x7F, 0x1FFF, 0x1FF, 0xFF, 0x8A2, test.filters, 0x1F};
        device.depthFormats = {Depth(16), Depth(32, 8), Depth(16, 1)};
        m_Runtime.adapters = {Adapter("Card", {device})};
        ASSERT_NE(Create(), nullptr);
        const std::vector<DWORD> expected = {test.expected[0],
                                             0x500,
                                             0x600,
                                             0x4800,
                                             0xFF,
                                             1,
                                             2,
                                             2048,
                                             1024,
                                             6,
                                             0x3B,
                                             8,
                                             test.expected[1],
                                             test.expected[2],
                                             test.expected[3],
                                             test.expected[4],
                                             0x1F,
                                             0x8A2,
                                             0x72,
                                             0xFF,
                                             0x7F,
                                             0x3100,
                                             0x1FFF,
                                             0x1FF,
                                             test.expected[5],
                                             0,
                                             0xFFFF};
        // The capability structure is read as a flat array of 27 DWORDs, so the test also pins its
        // layout. Inserting, reordering or resizing a field there shifts the words and breaks the
        // comparison.
        const DWORD *words = reinterpret_cast<const DWORD *>(&Driver(0)->m_3DCaps);
        EXPECT_EQ(std::vector<DWORD>(words, words + 27), expected) << ddraw7::DeviceKindName(test.kind);
    }
}

TEST_F(DX7RasterizerTest, TwoDimensionalWordsTellMemoryAndWhatTheDisplayAllows) {
    struct Case {
        uint32_t caps;
        uint32_t caps2;
        bool secondary;
        DWORD flags;
    };
    // 0x400 alone gives flag 4, and 0x1 with 0x80000 gives 1 and 2, so all together make 7. On a
    // secondary display flag 1 is taken away, which turns the same capabilities into 6.
    const Case cases[] = {
        {0x1 | 0x400, 0x80000, false, 7},
        {0x1 | 0x400, 0x80000, true, 6},
        {0x400, 0, false, 4},
        {0x1, 0x80000, false, 3},
    };
    for (const Case &test : cases) {
        ddraw7::AdapterScript adapter = Adapter("Card", {Device(DeviceKind::Hal)});
        adapter.hardware = {test.caps, test.caps2, 32u << 20, 20u << 20};
        // The emulation layer claims every capability used here but only one byte of memory. If
        // the driver read it in place of the hardware description, the third and fourth cases and
        // both memory checks would fail.
        adapter.emulation = {0x1 | 0x400, 0x80000, 1, 1};
        if (test.secondary) {
            adapter.hasGuid = true;
            adapter.monitor = 1;
        }
        m_Runtime.adapters = {adapter};
        ASSERT_NE(Create(), nullptr);
        const ZM2dCapabilities &caps = Driver(0)->m_2DCaps;
        EXPECT_EQ(caps.Family, 0u);
        EXPECT_EQ(caps.MaxVideoMemory, 32u << 20);
        EXPECT_EQ(caps.AvailableVideoMemory, 20u << 20);
        EXPECT_EQ(caps.Caps, test.flags) << test.caps << " " << test.secondary;
    }
}

TEST_F(DX7RasterizerTest, SecondaryDevicesWithoutAKnownMonitorAreSkipped) {
    ddraw7::AdapterScript unknown = Adapter("Lost", {Device(DeviceKind::Hal)});
    unknown.hasGuid = true;
    unknown.monitor = 7; // the runtime knows no such monitor
    // The second way of having no monitor: an index of -1, where the first script has an index
    // outside the runtime's list.
    ddraw7::AdapterScript none = unknown;
    none.monitor = -1;
    m_Runtime.adapters = {unknown, none, Adapter("Card", {Device(DeviceKind::Hal)})};
    ASSERT_NE(Create(), nullptr);
    EXPECT_EQ(DriverNames(), (Names{"Card (Hardware DX7)"}));
}

// Lets one call fail at a chosen occurrence and checks which drivers survive. Losing the
// DirectDraw object or its Direct3D interface costs the adapter both drivers; a later failure
// costs only the device being tried, and enumeration goes on with the next.
TEST_F(DX7RasterizerTest, ADeviceWhoseObjectsCannotBeMadeIsSkipped) {
    struct Case {
        const char *call;
        int occurrence;
        Names expected;
    };
    const std::string hal = "Card (Hardware DX7)", software = "Card (Software DX7)",
                      second = "Second (Hardware DX7) \\\\.\\DISPLAY2)";
    // Occurrences count from 1 across all adapters. The second CreateDevice belongs to the first
    // card's software device, and the third EnumTextureFormats to the second card, after the first
    // card's two devices have used up the others.
    const Case cases[] = {
        {"DirectDrawCreateEx", 1, {second}},
        {"DirectDraw.QueryDirect3D", 1, {second}},
        {"DirectDraw.GetDisplayMode", 1, {software, second}},
        {"DirectDraw.SetCooperativeLevel", 1, {software, second}},
        {"DirectDraw.CreateSurface", 1, {software, second}},
        {"Direct3D.CreateDevice", 2, {hal, second}},
        {"Device.EnumTextureFormats", 3, {hal, software}},
        {"Direct3D.EnumZBufferFormats", 1, {software, second}},
    };
    for (const Case &test : cases) {
        // A fresh runtime for each case starts the occurrence counts anew and keeps the failure of
        // one case out of the next.
        ddraw7::MemoryRuntime runtime;
        // Without the monitors, the secondary adapter's monitor 1 could not be found and its
        // driver would be skipped for the wrong reason.
        runtime.monitors = m_Runtime.monitors;
        ddraw7::AdapterScript secondary = Adapter("Second", {Device(DeviceKind::Hal)});
        secondary.hasGuid = true;
        secondary.monitor = 1;
        runtime.adapters = {Adapter("Card", {Device(DeviceKind::Hal), Device(DeviceKind::Rgb)}), secondary};
        runtime.Fail(test.call, test.occurrence);
        ASSERT_NE(Create(), nullptr) << test.call;
        EXPECT_EQ(DriverNames(), test.expected) << test.call;
        // No object may be alive even while the rasterizer still exists: those made during
        // enumeration are temporary, also on the path that failed.
        EXPECT_EQ(runtime.LiveObjects(), 0) << test.call;
        // The rasterizer keeps the library loaded until it is destroyed, so this has to come
        // before the load count check and before the runtime goes out of scope.
        Destroy();
        EXPECT_EQ(runtime.LoadCount(), 0) << test.call;
    }
}

TEST_F(DX7RasterizerTest, WithoutAnyDriverNothingIsCreatedAndTheRuntimeIsUnloaded) {
    struct Case {
        const char *call; // fails every time; null: no adapter at all
        // Name of an entry point the loaded library does not export; null when nothing is missing.
        const char *missing;
    };
    const Case cases[] = {
        {"DirectDrawCreateEx", nullptr},
        {"Direct3D.EnumDevices", nullptr},
        {"Direct3D.CreateDevice", nullptr},
        {nullptr, "DirectDrawEnumerateExA"},
        {nullptr, "DirectDrawCreateEx"},
        {"LoadLibrary", nullptr},
        {nullptr, nullptr},
    };
    for (const Case &test : cases) {
        ddraw7::MemoryRuntime runtime;
        // When both fields are null the adapter list stays empty, so the last case has a working
        // runtime with nothing to enumerate.
        if (test.call || test.missing)
            runtime.adapters = {Adapter("Card", {Device(DeviceKind::Hal)})};
        if (test.call)
            runtime.Fail(test.call, 0);
        if (test.missing)
            runtime.missingEntryPoints = {test.missing};
        const std::string what = test.call ? test.call : test.missing ? test.missing : "no adapter";
        EXPECT_EQ(Create(), nullptr) << what;
        EXPECT_EQ(runtime.LoadCount(), 0) << what;
        EXPECT_EQ(runtime.LiveObjects(), 0) << what;
        // A start that failed must not stay in the count of started rasterizers.
        EXPECT_EQ(ZMDX7GetStartedRasterizerCount(), 0) << what;
    }
}

TEST_F(DX7RasterizerTest, StartReleasesEveryObjectAndFreesTheEngineLock) {
    m_Runtime.adapters = {Adapter("Card", {Device(DeviceKind::Hal), Device(DeviceKind::Rgb)})};
    m_Runtime.adapters[0].desktop.bits = 24; // with the temporary mode
    m_Runtime.adapters[0].modes.push_back({1024, 768, 24, 85});
    // Enumeration runs under the lock: another thread asking for it meanwhile
    // gets it only when the enumeration is over.
    std::atomic<size_t> logWhenLocked{0};
    std::thread contender;
    // The hook runs inside the runtime's call, on the thread that is creating the rasterizer,
    // which makes it possible to act in the middle of the enumeration.
    m_Runtime.onCall = [&](const std::string &call) {
        if (call != "DirectDrawEnumerateExA")
            return;
        // Assigning to a std::thread that is still joinable ends the program, so this relies on
        // DirectDrawEnumerateExA being called once during Create().
        contender = std::thread([&] {
            m_Lock.Lock();
            logWhenLocked = m_Runtime.Log().size();
            m_Lock.Unlock();
        });
        // Gives the contender time to reach Lock() while enumeration is still going on. Without
        // the pause it might ask only afterwards, and the test would pass even if no lock were
        // held.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    DebugOutputRecorder debug;
    ASSERT_NE(Create(), nullptr);
    contender.join();
    // Had the contender got the lock early, it would have stored a smaller log size than the final
    // one.
    EXPECT_EQ(logWhenLocked, m_Runtime.Log().size());
    EXPECT_EQ(m_Runtime.LiveObjects(), 0);
    EXPECT_TRUE(debug.Texts().empty());

    std::promise<void> locked;
    // The lock is tried from a second thread, so one that is still held shows up as a timeout
    // after ten seconds and not as a hang of the test itself.
    std::thread later([&] {
        m_Lock.Lock();
        m_Lock.Unlock();
        locked.set_value();
    });
    const bool free = locked.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(free);
    if (free)
        later.join();
    else
        later.detach();
}

TEST_F(DX7RasterizerTest, ADirectDrawObjectLeftWithReferencesIsReportedToTheDebugger) {
    m_Runtime.adapters = {Adapter("Card", {Device(DeviceKind::Hal)})};
    // The first release of a DirectDraw object fails. Creation must still succeed, with the
    // leftover reference only reported.
    m_Runtime.Fail("DirectDraw.Release", 1);
    // Has to exist before Create(), because the message is sent during enumeration.
    DebugOutputRecorder debug;
    ASSERT_NE(Create(), nullptr);
    EXPECT_EQ(debug.Texts(), (Names{"Wrong DD Release"}));
}

TEST_F(DX7RasterizerTest, StartBuildsTheThreeCombinePresetsAndCountsStartedRasterizers) {
    m_Runtime.adapters = {Adapter("Card", {Device(DeviceKind::Hal)})};
    ASSERT_NE(Create(), nullptr);
    ZMDX7Rasterizer *rasterizer = static_cast<ZMDX7Rasterizer *>(m_Rasterizer);
    struct Case {
        int index;
        std::vector<DWORD> preset; // empty: none
    };
    // Indices 19, 34 and 145 have a preset, and 34 differs from the other two only in its colour
    // operation, 7 against 4. The rest must give null, including 256 and -1, which probe the
    // lookup beyond both ends.
    const Case cases[] = {{19, {4, 2, 1, 2, 1, 1}},
                          {34, {7, 2, 1, 2, 1, 1}},
                          {145, {4, 2, 1, 2, 1, 1}},
                          {0, {}},
                          {18, {}},
                          {255, {}},
                          {256, {}},
                          {-1, {}}};
    for (const Case &test : cases) {
        const ZMDX7CombinePreset *preset = rasterizer->GetCombinePreset(test.index);
        if (test.preset.empty()) {
            EXPECT_EQ(preset, nullptr) << test.index;
            continue;
        }
        ASSERT_NE(preset, nullptr) << test.index;
        EXPECT_EQ((std::vector<DWORD>{preset->ColorOp, preset->ColorArg1, preset->ColorArg2, preset->AlphaOp,
                                      preset->AlphaArg1, preset->AlphaArg2}),
                  test.preset)
            << test.index;
    }
    // Creation has already started this rasterizer. Starting it again succeeds but must not count
    // it twice, so the count stays at 1.
    EXPECT_TRUE(rasterizer->Start(m_Window));
    EXPECT_EQ(ZMDX7GetStartedRasterizerCount(), 1);
    ZMRasterizer *another = ZMCreateDX7Rasterizer(m_Window, &m_Lock);
    ASSERT_NE(another, nullptr);
    EXPECT_EQ(ZMDX7GetStartedRasterizerCount(), 2);
    // Each rasterizer holds its own load of the library, so destroying one leaves the other's in
    // place.
    EXPECT_EQ(m_Runtime.LoadCount(), 2);
    // The fixture's Destroy() only looks after m_Rasterizer, so the second one is destroyed by
    // hand.
    ZMDestroyDX7Rasterizer(another);
    Destroy();
    EXPECT_EQ(ZMDX7GetStartedRasterizerCount(), 0);
    EXPECT_EQ(m_Runtime.LoadCount(), 0);
}

TEST_F(DX7RasterizerTest, SoftwareDriversUseTheMMXDeviceWhenTheProcessorHasMMX) {
    m_Runtime.adapters = {Adapter("Card", {Device(DeviceKind::Rgb)})};
    // Processor features are state shared by the whole process, so they are read here and put back
    // at the end for the tests that follow.
    const DWORD features = YxGetProcessorFeatures();
    for (bool mmx : {true, false}) {
        // The first argument holds the features to switch on, the second those to switch off; in
        // each round one of them is the MMX bit and the other 0.
        YxModifyProcessorFeatures(mmx ? YX_PROCESSOR_FEATURE_MMX : 0, mmx ? 0 : YX_PROCESSOR_FEATURE_MMX);
        // Each round expects exactly one matching call, so entries of the previous round must not
        // be counted.
        m_Runtime.ClearLog();
        ASSERT_NE(Create(), nullptr);
        const std::string kind = mmx ? "MMX" : "RGB";
        EXPECT_EQ(Logged("Direct3D.CreateDevice(" + kind + ")"), 1) << kind;
        EXPECT_EQ(Logged("Direct3D.EnumZBufferFormats(" + kind + ")"), 1) << kind;
    }
    // Restores the MMX bit alone. If it was set at first, the arguments are MMX and 0; if it was
    // clear, they are 0 and MMX.
    YxModifyProcessorFeatures(features & YX_PROCESSOR_FEATURE_MMX, ~features & YX_PROCESSOR_FEATURE_MMX);
}

} // namespace
