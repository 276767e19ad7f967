/*
 * Feeds the render manager scripted rasterizers and checks which of them start, which records stay
 * listed, how their drivers are ordered and described, and where object indices come from. Scripts
 * made by the Driver and Rasterizer helpers become records that ZMTestRenderEngine starts the
 * manager with; the outcome is read back from the manager, the process-wide rasterizer list and
 * the test slots. A slot number is the position of a script in the input, so it stays the same
 * when records before it are dropped. The call log is declared ahead of the engine that uses it,
 * so it is still there when the engine is destroyed.
 */
#include "engine/testing/render/ZMTestRasterizerRecords.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMRenderEngine.h"
#include "render/engine/ZMRenderManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Family values of a driver's 2D capabilities. FindSoftwareDriver prefers the OpenGL family, while
// the rule about a second DirectX module goes by the module name.
constexpr DWORD kDirectX = 0;
constexpr DWORD kOpenGL = 1;

// Sets what the ordering and the software search depend on; modes, formats and other capabilities
// keep the script's defaults unless a test fills them in.
ZMRecordingDriverScript Driver(const char *iName, BOOL iHardware, DWORD iFamily) {
    ZMRecordingDriverScript script;
    script.name = iName;
    script.hardware = iHardware;
    script.caps2D.Family = iFamily;
    return script;
}

// iStart chooses whether creation succeeds, returns null or throws. The module name doubles as the
// description.
ZMTestRasterizerScript Rasterizer(const char *iModule, std::vector<ZMRecordingDriverScript> iDrivers,
                                  ZMTestRasterizerStart iStart = ZMTestRasterizerStart::Starts) {
    ZMTestRasterizerScript script;
    script.module = iModule;
    script.description = iModule;
    script.drivers = std::move(iDrivers);
    script.start = iStart;
    return script;
}

// Reads the process-wide list, not the manager, so that a test can compare the two.
std::vector<std::string> ListedModules() {
    std::vector<std::string> modules;
    XClassArray<ZMRasterizerInfo> &list = ZM2_3D::GetRasterizerList();
    for (int i = 0; i < list.Size(); ++i)
        modules.push_back(list[i].DllName.CStr());
    return modules;
}

// A position in the result is a driver index of the manager, which differs from the order in the
// scripts once hardware drivers are moved forward.
std::vector<std::string> DriverNames(ZMRenderManager *iManager) {
    std::vector<std::string> names;
    for (int i = 0; i < iManager->GetRenderDriverCount(); ++i)
        names.push_back(iManager->GetRenderDriverDescription(i)->DriverName.CStr());
    return names;
}

// The started rasterizers and the list correspond one to one, in order.
void ExpectListMatchesRasterizers(ZMRenderManager *iManager, const std::vector<int> &iSlots) {
    // The counts are asserted first so that the loop cannot index past either side. A failed
    // assertion leaves this helper only; the calling test goes on. With slots {0, 2}, rasterizer 1
    // must be the one created from the third script.
    ASSERT_EQ(iManager->GetRasterizerCount(), int(iSlots.size()));
    ASSERT_EQ(ZM2_3D::GetRasterizerList().Size(), int(iSlots.size()));
    for (size_t i = 0; i < iSlots.size(); ++i)
        EXPECT_EQ(iManager->GetRasterizer(int(i)), ZMGetTestRasterizerSlot(iSlots[i]).created) << i;
}

} // namespace

// The name is compared in upper case and the match may lie anywhere in it: "OtherZmDxModule"
// becomes "OTHERZMDXMODULE", which contains "ZMDX". Since the first DirectX module brought a
// driver, this one loses its record before its creation function is called.
TEST(RenderManagerRasterizers, ASecondDirectXModuleAfterOneWithDriversIsDroppedUnstarted) {
    ZMRasterizerCallLog log;
    ZMTestRenderEngine engine(ZMMakeTestRasterizerRecords(
        &log, {Rasterizer("ZMDX7Rasterizer", {Driver("DX HAL", TRUE, kDirectX)}),
               Rasterizer("OtherZmDxModule", {Driver("DX Other", TRUE, kDirectX)}),
               Rasterizer("ZMGL15Rasterizer", {Driver("GL", TRUE, kOpenGL)})}));
    EXPECT_EQ(ListedModules(), (std::vector<std::string>{"ZMDX7Rasterizer", "ZMGL15Rasterizer"}));
    EXPECT_EQ(ZMGetTestRasterizerSlot(1).creations, 0) << "the upper-cased name holds ZMDX";
    EXPECT_EQ(ZMGetTestRasterizerSlot(2).creations, 1);
    // The OpenGL module moves up to entry 1 in the list and in the manager, yet its slot is still
    // 2.
    ExpectListMatchesRasterizers(engine.Manager(), {0, 2});
    EXPECT_EQ(engine.Manager()->GetRenderDriverCount(), 2);
}

// What shuts out a second DirectX module is a driver from the first, not its name alone. "zmdx7"
// starts but has no drivers, so "zmdx8" is started too, and the empty module keeps its record and
// its place among the rasterizers.
TEST(RenderManagerRasterizers, ADirectXModuleWithoutDriversDoesNotKeepTheNextOneOut) {
    ZMRasterizerCallLog log;
    ZMTestRenderEngine engine(ZMMakeTestRasterizerRecords(
        &log, {Rasterizer("zmdx7", {}), Rasterizer("zmdx8", {Driver("DX", TRUE, kDirectX)})}));
    EXPECT_EQ(ListedModules(), (std::vector<std::string>{"zmdx7", "zmdx8"}));
    ExpectListMatchesRasterizers(engine.Manager(), {0, 1});
}

// The failing records stand directly before good ones. Once "Null" is removed, "Good" slides into
// index 0, so a loop that stepped on after a removal would skip it; the same holds for "Last"
// after "Throws". The exception must not leave the manager's start either.
TEST(RenderManagerRasterizers, ACreateThatFailsOrThrowsRemovesItsRecord) {
    ZMRasterizerCallLog log;
    ZMTestRenderEngine engine(ZMMakeTestRasterizerRecords(
        &log, {Rasterizer("Null", {Driver("A", TRUE, kOpenGL)}, ZMTestRasterizerStart::ReturnsNull),
               Rasterizer("Good", {Driver("B", TRUE, kOpenGL)}),
               Rasterizer("Throws", {Driver("C", TRUE, kOpenGL)}, ZMTestRasterizerStart::Throws),
               Rasterizer("Last", {Driver("D", FALSE, kOpenGL)})}));
    EXPECT_EQ(ListedModules(), (std::vector<std::string>{"Good", "Last"}));
    ExpectListMatchesRasterizers(engine.Manager(), {1, 3});
    EXPECT_EQ(DriverNames(engine.Manager()), (std::vector<std::string>{"B", "D"}));
}

TEST(RenderManagerRasterizers, EveryRasterizerGetsTheEngineLockAndIsClosedWithTheManager) {
    ZMRasterizerCallLog log;
    {
        ZMTestRenderEngine engine(
            ZMMakeTestRasterizerRecords(&log, {Rasterizer("A", {Driver("A", TRUE, kOpenGL)}),
                                               Rasterizer("B", {Driver("B", TRUE, kOpenGL)})}));
        for (int slot : {0, 1}) {
            EXPECT_EQ(ZMGetTestRasterizerSlot(slot).engineLock, ZM2_3D::GetRenderEngineLock());
            EXPECT_EQ(ZMGetTestRasterizerSlot(slot).created->GetEngineLock(), ZM2_3D::GetRenderEngineLock());
        }
        // Still zero here, which shows that the two counted below come from closing the engine.
        EXPECT_EQ(log.Count("Destroyed"), 0);
    }
    EXPECT_EQ(log.Count("Destroyed"), 2);
}

TEST(RenderManagerRasterizers, TheReferenceSwitchReceivesTheSetting) {
    ZMRasterizerCallLog log;
    ZMTestRasterizerScript script = Rasterizer("A", {Driver("A", TRUE, kOpenGL)});
    // Gives the first record a switch function; the second has none, and its slot keeps -1 because
    // no value ever arrives.
    script.referenceSwitch = TRUE;
    ZMTestRenderEngine engine(ZMMakeTestRasterizerRecords(&log, {script, Rasterizer("B", {})}));
    EXPECT_EQ(ZMGetTestRasterizerSlot(0).referenceValue, 0) << "\"ZM2_3D/EnableRefRasterizer\" is 0";
    EXPECT_EQ(ZMGetTestRasterizerSlot(1).referenceValue, -1) << "a record without a switch";
}

// Both scripts name their software driver first, so the expected order can only come from moving
// hardware drivers forward. Within the hardware and the software group the order of the
// rasterizers is kept.
TEST(RenderManagerDrivers, HardwareDriversOfEveryRasterizerComeFirst) {
    ZMRasterizerCallLog log;
    ZMTestRenderEngine engine(ZMMakeTestRasterizerRecords(
        &log, {Rasterizer("ZMDX7", {Driver("DX Soft", FALSE, kDirectX), Driver("DX HAL", TRUE, kDirectX)}),
               Rasterizer("ZMGL15", {Driver("GL Soft", FALSE, kOpenGL), Driver("GL HW", TRUE, kOpenGL)})}));
    ZMRenderManager *manager = engine.Manager();
    EXPECT_EQ(DriverNames(manager), (std::vector<std::string>{"DX HAL", "GL HW", "DX Soft", "GL Soft"}));
    for (int i = 0; i < manager->GetRenderDriverCount(); ++i) {
        ZMDriverDesc *description = manager->GetRenderDriverDescription(i);
        EXPECT_EQ(description->Index, i);
        EXPECT_EQ(description->Driver, manager->GetDriver(i));
        // The sorted drivers alternate between the two rasterizers: indices 0 and 2 are DirectX, 1
        // and 3 OpenGL, hence i % 2.
        EXPECT_EQ(description->Rasterizer, manager->GetRasterizer(i % 2));
    }
    // Indices on either side of the range 0 to 3 give null, so callers can probe without checking
    // the count first.
    EXPECT_EQ(manager->GetRenderDriverDescription(-1), nullptr);
    EXPECT_EQ(manager->GetRenderDriverDescription(4), nullptr);
    EXPECT_EQ(manager->GetDriver(4), nullptr);
    // The DirectX software driver at index 2 comes earlier but is passed over for the OpenGL one
    // at index 3.
    EXPECT_EQ(manager->FindSoftwareDriver(), 3) << "the software OpenGL driver first";
}

// The order of choice is a software OpenGL driver, then a software driver of another family, then
// index 0. In the last case 0 is a hardware driver, so a caller that must have software has to
// look at the Hardware field of the result.
TEST(RenderManagerDrivers, FindSoftwareDriverFallsBackToAnySoftwareDriverThenZero) {
    ZMRasterizerCallLog log;
    {
        ZMTestRenderEngine engine(ZMMakeTestRasterizerRecords(
            &log, {Rasterizer("A", {Driver("HW", TRUE, kOpenGL), Driver("Soft", FALSE, kDirectX)})}));
        EXPECT_EQ(engine.Manager()->FindSoftwareDriver(), 1);
    }
    ZMTestRenderEngine hardwareOnly(
        ZMMakeTestRasterizerRecords(&log, {Rasterizer("A", {Driver("HW", TRUE, 1)})}));
    EXPECT_EQ(hardwareOnly.Manager()->FindSoftwareDriver(), 0);
}

// Values set in the script must arrive in the description, including both lists in their order and
// both capability records.
TEST(RenderManagerDrivers, ADescriptionCopiesTheDriver) {
    ZMRasterizerCallLog log;
    ZMRecordingDriverScript driver = Driver("GL HW", TRUE, kOpenGL);
    driver.modes = {{800, 600, 32, 60}, {640, 480, 16, 0}};
    driver.textureFormats = {_32_ARGB8888, _16_RGB565};
    driver.caps3D.MaxTextureWidth = 2048;
    driver.caps2D.MaxVideoMemory = 77;
    ZMTestRenderEngine engine(ZMMakeTestRasterizerRecords(&log, {Rasterizer("GL", {driver})}));
    ZMDriverDesc *description = engine.Manager()->GetRenderDriverDescription(0);
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description->DriverDesc.CStr(), "GL HW");
    EXPECT_TRUE(description->Hardware);
    ASSERT_EQ(description->DisplayModes.Size(), 2);
    EXPECT_EQ(description->DisplayModes[0].Width, 800);
    EXPECT_EQ(description->DisplayModes[1].Bpp, 16);
    ASSERT_EQ(description->TextureFormats.Size(), 2);
    // Formats are held as image descriptions, so the second one is converted back before it is
    // compared.
    EXPECT_EQ(YxImageDescToPixelFormat(description->TextureFormats[1]), _16_RGB565);
    EXPECT_EQ(description->Caps3D.MaxTextureWidth, 2048u);
    EXPECT_EQ(description->Caps2D.MaxVideoMemory, 77u);
    EXPECT_EQ(description->Caps2D.Family, kOpenGL);
}

TEST(RenderManagerDrivers, TheNullDescriptionStandsForAMissingDriver) {
    ZMDriverDesc description;
    ZMBuildDriverDescription(description);
    EXPECT_STREQ(description.DriverDesc.CStr(), "NULL Rasterizer");
    EXPECT_STREQ(description.DriverName.CStr(), "NULL Rasterizer");
    EXPECT_TRUE(description.Complete);
    EXPECT_FALSE(description.Hardware);
    ASSERT_EQ(description.DisplayModes.Size(), 1);
    EXPECT_EQ(description.DisplayModes[0].Width, 640);
    EXPECT_EQ(description.DisplayModes[0].Height, 480);
    EXPECT_EQ(description.DisplayModes[0].Bpp, 32);
    EXPECT_EQ(description.TextureFormats.Size(), 0);
    EXPECT_EQ(description.Caps2D.Caps, 7u);
}

// The only record fails to start, so the list ends up empty; the fallback rasterizer is not added
// at this point. Index 0 means that none was given out, and releasing an index still reports
// success although no rasterizer is there to hold it.
TEST(RenderManagerDrivers, WithoutRasterizersThereIsNoDriverAndNoObjectIndex) {
    ZMRasterizerCallLog log;
    ZMTestRenderEngine engine(
        ZMMakeTestRasterizerRecords(&log, {Rasterizer("A", {}, ZMTestRasterizerStart::ReturnsNull)}));
    ZMRenderManager *manager = engine.Manager();
    EXPECT_EQ(manager->GetRenderDriverCount(), 0);
    EXPECT_EQ(ZM2_3D::GetRasterizerList().Size(), 0);
    EXPECT_EQ(manager->CreateObjectIndex(1), 0u);
    EXPECT_TRUE(manager->ReleaseObjectIndex(1, 1));
}

// Driver 0 is "HW" because hardware comes first, so the second rasterizer hands out the index
// although it was started last. The other rasterizer marks the same index as used, and one release
// through the manager frees it there as well.
TEST(RenderManagerDrivers, ObjectIndicesComeFromTheFirstDriversRasterizer) {
    ZMRasterizerCallLog log;
    ZMTestRenderEngine engine(
        ZMMakeTestRasterizerRecords(&log, {Rasterizer("A", {Driver("Soft", FALSE, kOpenGL)}),
                                           Rasterizer("B", {Driver("HW", TRUE, kOpenGL)})}));
    ZMRenderManager *manager = engine.Manager();
    const DWORD index = manager->CreateObjectIndex(1);
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(manager->GetRasterizer(1)->IsObjectIndexUsed(index, 1)) << "the hardware driver's rasterizer";
    EXPECT_TRUE(manager->GetRasterizer(0)->IsObjectIndexUsed(index, 1)) << "mirrored";
    EXPECT_TRUE(manager->ReleaseObjectIndex(index, 1));
    EXPECT_FALSE(manager->GetRasterizer(0)->IsObjectIndexUsed(index, 1));
}

// Works on a driver built by hand, without an engine. A description is filled again unless the
// driver's capabilities are out of date and the description already has texture formats; the three
// calls go through copied, kept and copied again.
TEST(RenderManagerDrivers, AnIncompleteDriverKeepsTheDescriptionThatHasFormats) {
    ZMRasterizer rasterizer;
    ZMRasterizerDriver driver(&rasterizer);
    driver.m_Desc = "First";
    driver.m_CapsUpToDate = FALSE;
    ZMDriverDesc description;
    description.Driver = &driver;
    ZMBuildDriverDescription(description);
    EXPECT_FALSE(description.Complete);
    EXPECT_STREQ(description.DriverName.CStr(), "First") << "no formats yet: copied";

    // A single blank format is enough to make the description count as filled, so the next call
    // keeps the name "First".
    description.TextureFormats.PushBack(YxImageDesc());
    driver.m_Desc = "Second";
    ZMBuildDriverDescription(description);
    EXPECT_STREQ(description.DriverName.CStr(), "First") << "the earlier copy stays";

    driver.m_CapsUpToDate = TRUE;
    ZMBuildDriverDescription(description);
    EXPECT_TRUE(description.Complete);
    EXPECT_STREQ(description.DriverName.CStr(), "Second");
    // The full copy replaces the format list as well: the driver has no formats, so the blank one
    // pushed above is gone.
    EXPECT_EQ(description.TextureFormats.Size(), 0);
}
