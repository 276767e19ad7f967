/*
 * Checks the NULL rasterizer from three sides: through its information record, through the
 * description its driver carries, and through the life of one context. The first test goes through
 * the record's function pointers, as a caller that knows only the record would, while the others
 * build the rasterizer on the stack. No test needs a window or a device, so a null window handle
 * is passed throughout.
 */
#include "rasterizers/null/ZMNullRasterizer.h"

#include "foundation/system/YxMutex.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(NullRasterizer, TheInformationRecordMakesAStartedRasterizer) {
    ZMRasterizerInfo info;
    ZMNullRasterizerInfo(&info);
    EXPECT_STREQ(info.DllName.CStr(), "");
    EXPECT_STREQ(info.Desc.CStr(), "NULL Rasterizer");
    EXPECT_EQ(info.EnableReferenceRasterizer, nullptr);
    YxMutex lock;
    // The record's create function also starts the rasterizer, which is why a driver is expected
    // below without a call to Start.
    ZMRasterizer *rasterizer = info.CreateRasterizer(nullptr, &lock);
    ASSERT_NE(rasterizer, nullptr);
    EXPECT_EQ(rasterizer->GetEngineLock(), &lock);
    EXPECT_EQ(rasterizer->GetDriverCount(), 1);
    info.CloseRasterizer(rasterizer);
}

TEST(NullRasterizer, ItsOneDriverDescribesItself) {
    ZMNullRasterizer rasterizer;
    ASSERT_TRUE(rasterizer.Start(nullptr));
    const ZMRasterizerDriver &driver = *rasterizer.GetDriver(0);
    EXPECT_STREQ(driver.m_Desc.CStr(), "NULL Rasterizer");
    EXPECT_EQ(driver.m_Owner, &rasterizer);
    EXPECT_TRUE(driver.m_CapsUpToDate);
    EXPECT_FALSE(driver.m_Hardware);
    EXPECT_EQ(driver.m_DriverIndex, 0u);
    ASSERT_EQ(driver.m_DisplayModes.Size(), 1);
    const ZMDisplayMode &mode = driver.m_DisplayModes[0];
    EXPECT_EQ(mode.Width, 640);
    EXPECT_EQ(mode.Height, 480);
    EXPECT_EQ(mode.Bpp, 32);
    EXPECT_EQ(mode.RefreshRate, 0);
    ASSERT_EQ(driver.m_TextureFormats.Size(), 1);
    // The expected masks come from the same conversion the driver uses, so the test doesn't spell
    // out the channel layout; the conversion back to a pixel format then checks that the masks are
    // still recognised.
    YxImageDesc expected;
    YxPixelFormatToImageDesc(_32_ARGB8888, expected);
    const YxImageDesc &format = driver.m_TextureFormats[0]->Format;
    EXPECT_EQ(format.Size, 52);
    EXPECT_EQ(format.BitsPerPixel, 32);
    EXPECT_EQ(format.AlphaMask, expected.AlphaMask);
    EXPECT_EQ(format.RedMask, expected.RedMask);
    EXPECT_EQ(format.GreenMask, expected.GreenMask);
    EXPECT_EQ(format.BlueMask, expected.BlueMask);
    EXPECT_EQ(YxImageDescToPixelFormat(format), _32_ARGB8888);
    const ZM3dCapabilities none;
    EXPECT_EQ(memcmp(&driver.m_3DCaps, &none, sizeof(none)), 0) << "3D capabilities all 0";
    EXPECT_EQ(driver.m_2DCaps.Family, 0u);
    EXPECT_EQ(driver.m_2DCaps.MaxVideoMemory, 0u);
    EXPECT_EQ(driver.m_2DCaps.AvailableVideoMemory, 0u);
    // The three flags the driver combines, windowed, 3D and desktop shared, add up to 7.
    EXPECT_EQ(driver.m_2DCaps.Caps, 7u);
    EXPECT_TRUE(rasterizer.Start(nullptr));
    EXPECT_EQ(rasterizer.GetDriverCount(), 2) << "started twice, two drivers";
}

TEST(NullRasterizer, ItsContextsAcceptEverythingAndDrawNothing) {
    ZMNullRasterizer rasterizer;
    rasterizer.Start(nullptr);
    ZMRasterizerDriver *driver = rasterizer.GetDriver(0);
    ZMRasterizerContext *context = driver->CreateContext();
    ASSERT_EQ(driver->m_Contexts.Size(), 1);
    EXPECT_TRUE(context->Create(nullptr, 0, 0, 640, 480, 32, FALSE, 0, 24, 8));
    EXPECT_TRUE(context->BeginScene());
    // Clear and BackToFront answer FALSE, although creating the context and opening and closing a
    // scene answer TRUE.
    EXPECT_FALSE(context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0, 1.0f, 0, 0, nullptr));
    EXPECT_TRUE(context->EndScene());
    EXPECT_FALSE(context->BackToFront());
    // The counters start at -1 so that the zeros expected below prove that the call wrote them.
    int textures = -1, sprites = -1;
    float textureBytes = -1.0f, spriteBytes = -1.0f;
    EXPECT_EQ(context->GetSurfacesVideoMemoryOccupation(&textures, &sprites, &textureBytes, &spriteBytes),
              0.0f);
    EXPECT_EQ(textures, 0);
    EXPECT_EQ(sprites, 0);
    EXPECT_EQ(textureBytes, 0.0f);
    EXPECT_EQ(spriteBytes, 0.0f);
    EXPECT_TRUE(driver->DestroyContext(context));
    EXPECT_EQ(driver->m_Contexts.Size(), 0);
}

} // namespace
