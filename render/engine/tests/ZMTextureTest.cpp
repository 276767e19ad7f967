/*
 * Tests when a texture makes, refreshes, replaces or drops its device copy, using a scripted
 * rasterizer that records its calls. Tests change the bitmap or the manager's settings, call
 * EnsureVideoMemory or SetAsCurrent, then read the call log and the device description; clearing
 * the log between steps ties the counts to one step. Derived fixtures change what the driver
 * claims to support. A last fixture writes small DDS headers to a scratch folder to check how such
 * files are recognised and turned into slots.
 */
#include "render/engine/ZMTexture.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "platform/testing/ScratchFolder.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds the script of a driver with the given capabilities and texture formats. The order of the
// formats matters, since it settles ties when a texture needs a replacement format.
ZMRecordingDriverScript DriverWith(DWORD iRasterizerCaps, std::vector<YX_PIXELFORMAT> iFormats = {}) {
    ZMRecordingDriverScript driver;
    driver.caps3D.RasterizerCaps = iRasterizerCaps;
    driver.textureFormats = std::move(iFormats);
    return driver;
}

class TextureDevice : public ::testing::Test {
protected:
    // The recording context takes the script while it is being built, so a derived fixture has to
    // pass its driver here and cannot change it in its own body.
    explicit TextureDevice(const ZMRecordingDriverScript &iDriver = ZMRecordingDriverScript())
        : m_Recording(iDriver) {}

    ZMTexture *NewTexture(const char *iName = "T", int iWidth = 64, int iHeight = 32) {
        ZMTexture *texture =
            static_cast<ZMTexture *>(m_Recording.Context().CreateObject(ZMCID_TEXTURE, iName));
        // A width of 0 leaves the texture without an image, which some tests need. The check is an
        // EXPECT because a fatal assertion cannot be used in a function that returns a value.
        if (texture && iWidth > 0) {
            EXPECT_TRUE(texture->Create(iWidth, iHeight));
        }
        return texture;
    }
    ZM2_3D::ZMRenderContext *RenderContext() const { return m_Recording.RenderContext(); }
    ZMRasterizerContext *Raster() const { return m_Recording.Rasterizer(); }
    ZMRasterizerCallLog &Log() { return m_Recording.Log(); }
    // Looks the description up anew at each call, since the copy behind a texture's index may have
    // been replaced in between.
    ZMTextureDesc *Device(ZMTexture *iTexture) const {
        return Raster()->GetTextureData(iTexture->GetRstTextureIndex());
    }

    ZMRecordingRenderContext m_Recording;
};

TEST_F(TextureDevice, IsMadeByTheRenderEngineWithAnIndexOfItsOwn) {
    ZMTexture *first = NewTexture("A");
    ZMTexture *second = NewTexture("B");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetClassID(), ZMCID_TEXTURE);
    // Index 0 is what unbinds a stage, so a texture needs a positive one.
    EXPECT_GT(first->GetRstTextureIndex(), 0);
    EXPECT_NE(first->GetRstTextureIndex(), second->GetRstTextureIndex());
    // -1 asks for all levels; once a copy exists the count is the device's.
    EXPECT_EQ(first->GetMipmapCount(), -1);
    EXPECT_FALSE(first->IsInVideoMemory());
    EXPECT_EQ(first->GetDeviceTextureData(), nullptr);
    EXPECT_EQ(first->GetVideoPixelFormat(), UNKNOWN_PF);
    EXPECT_EQ(first->GetBitmapData().GetDesiredVideoFormat(),
              YX_PIXELFORMAT(m_Recording.Manager()->GetSettings().TextureVideoFormat));
    EXPECT_EQ(first->GetDesiredVideoFormatCopy(), first->GetBitmapData().GetDesiredVideoFormat());
    EXPECT_EQ(ZMClassIsChildOf(ZMCID_TEXTURE, ZMCID_BEOBJECT), TRUE);
    const ZMClassDesc *desc = ZMGetClassDesc(ZMCID_TEXTURE);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->m_DefaultOptions, 2u);
    EXPECT_EQ(desc->m_Parameter, ZMGUID(0x155B2870, 0x183679F8));
}

// The result tells the caller how the texture was bound: 2 with the alpha test on, 1 with it off,
// 0 if nothing could be bound.
TEST_F(TextureDevice, SetAsCurrentSetsTheAlphaTestOfTransparentImagesAndBindsTheStage) {
    struct Case {
        BOOL transparent;
        int stage;
        int result;
        DWORD alphaTest;
    };
    const Case cases[] = {{TRUE, 0, 2, TRUE}, {FALSE, 0, 1, FALSE}, {TRUE, 3, 2, TRUE}, {FALSE, 1, 1, FALSE}};
    for (const Case &c : cases) {
        ZMTexture *texture = NewTexture();
        texture->GetBitmapData().SetTransparent(c.transparent);
        // Without this, Last could return the bind of an earlier row.
        Log().Clear();
        EXPECT_EQ(texture->SetAsCurrent(RenderContext(), FALSE, c.stage), c.result) << c.transparent;
        const std::map<DWORD, DWORD> states = m_Recording.RenderStates();
        // The state has to be set for opaque textures as well, or the test left on by a
        // transparent one would carry over.
        EXPECT_EQ(states.at(YXRENDERSTATE_ALPHATESTENABLE), c.alphaTest);
        // Reference and function matter only while the alpha test is on, so opaque rows do not
        // look at them.
        if (c.transparent) {
            EXPECT_EQ(states.at(YXRENDERSTATE_ALPHAREF), 0u);
            EXPECT_EQ(states.at(YXRENDERSTATE_ALPHAFUNC), 6u);
        }
        const ZMRasterizerCall *bind = Log().Last("SetTexture");
        ASSERT_NE(bind, nullptr);
        EXPECT_EQ(bind->args[0], DWORD(texture->GetRstTextureIndex()));
        EXPECT_EQ(bind->args[1], DWORD(c.stage));
        EXPECT_TRUE(texture->IsInVideoMemory());
    }
}

TEST_F(TextureDevice, ATextureThatCannotReachVideoMemoryUnbindsTheStage) {
    ZMTexture *texture = NewTexture();
    // Makes the device refuse to create the texture, while the bitmap itself is valid.
    Log().FailOn("CreateObject");
    EXPECT_EQ(texture->SetAsCurrent(RenderContext(), FALSE, 2), 0);
    const ZMRasterizerCall *bind = Log().Last("SetTexture");
    ASSERT_NE(bind, nullptr);
    // Binding index 0 clears the stage, so whatever was bound there before is not drawn in place
    // of the failed texture.
    EXPECT_EQ(bind->args[0], 0u);
    EXPECT_EQ(bind->args[1], 2u);
    EXPECT_FALSE(texture->IsInVideoMemory());

    ZMTexture *empty = NewTexture("Empty", 0, 0);
    // Lets creation work again, so the next failure can only come from the empty bitmap.
    Log().SucceedOn("CreateObject");
    EXPECT_EQ(empty->SetAsCurrent(RenderContext(), FALSE, 0), 0) << "an invalid bitmap";
    EXPECT_EQ(texture->SetAsCurrent(nullptr, FALSE, 0), 0);
}

// One texture goes through the whole life of its copy, and each step starts from the state the
// last one left, so the order of the steps counts.
TEST_F(TextureDevice, TheDeviceCopyFollowsMipmapsModificationsAndSize) {
    ZMTexture *texture = NewTexture();
    ASSERT_TRUE(texture->EnsureVideoMemory(RenderContext()));
    EXPECT_NE(texture->GetMipmapCount(), 0) << "the device's level count";
    EXPECT_NE(Device(texture)->MipMapCount, 0u);
    EXPECT_EQ(Log().Count("LoadTexture"), 1);
    EXPECT_EQ(Log().Last("LoadTexture")->args[2], DWORD(-1)) << "every level built from the image";

    Log().Clear();
    EXPECT_TRUE(texture->EnsureVideoMemory(RenderContext()));
    EXPECT_EQ(Log().Count("LoadTexture"), 0) << "nothing changed";

    // Changed pixels cost a new upload but no new device object, as the zero count for
    // CreateObject shows.
    texture->GetBitmapData().SetPixel(1, 1, 0xFF123456);
    texture->GetBitmapData().ReleaseSurfacePtr();
    EXPECT_TRUE(texture->EnsureVideoMemory(RenderContext()));
    EXPECT_EQ(Log().Count("LoadTexture"), 1) << "a modified bitmap is uploaded again";
    EXPECT_EQ(Log().Count("CreateObject"), 0);
    EXPECT_FALSE(texture->GetBitmapData().ToRestore());

    // A different level count cannot be met by the existing copy, so it is dropped at once and
    // made again at the next request.
    EXPECT_TRUE(texture->UseMipmap(0));
    EXPECT_FALSE(texture->IsInVideoMemory()) << "from all levels to none";
    EXPECT_TRUE(texture->EnsureVideoMemory(RenderContext()));
    EXPECT_EQ(Device(texture)->MipMapCount, 0u);
    EXPECT_EQ(texture->GetMipmapCount(), 0);
    Log().Clear();
    // Asking for the value already set must not throw the copy away.
    texture->UseMipmap(0);
    EXPECT_TRUE(texture->IsInVideoMemory()) << "the same value again";
    EXPECT_EQ(Log().Count("DeleteObject"), 0);

    EXPECT_TRUE(texture->Create(32, 32));
    EXPECT_FALSE(texture->IsInVideoMemory()) << "a new size";
    EXPECT_TRUE(texture->EnsureVideoMemory(RenderContext()));
    EXPECT_EQ(Device(texture)->Format.Width, 32);
    // Nothing is checked between this and the next request; the new format only has to be in force
    // once EnsureVideoMemory returns.
    texture->GetBitmapData().SetDesiredVideoFormat(_16_RGB565);
    EXPECT_TRUE(texture->EnsureVideoMemory(RenderContext()));
    EXPECT_EQ(texture->GetVideoPixelFormat(), _16_RGB565) << "a new video format makes a new copy";
}

TEST_F(TextureDevice, TheDescriptionAsksTheFlagsOfTheBitmapAndTheSettings) {
    struct Case {
        int cacheManagement;
        BOOL cube;
        BOOL dynamic;
        BOOL nonPow2;
        DWORD flags;
    };
    // 0x801 is common to all rows. Cache management adds 0x80, a cube map 0x2000, and the dynamic
    // and non-power-of-two settings together 0x100 and 0x200000. With the 0x1000 that the check
    // adds for the alpha format, the first row gives 0x1881 and the last 0x201901.
    const Case cases[] = {
        {1, FALSE, FALSE, FALSE, 0x801 | 0x80},
        {0, FALSE, FALSE, FALSE, 0x801},
        {0, TRUE, FALSE, FALSE, 0x801 | 0x2000},
        {0, FALSE, TRUE, TRUE, 0x801 | 0x100 | 0x200000},
    };
    for (const Case &c : cases) {
        // The setting belongs to the manager and outlasts a row, so each row writes it again.
        m_Recording.Manager()->GetSettings().TextureCacheManagement = c.cacheManagement;
        ZMTexture *texture = NewTexture("T", 16, 16);
        ZMBitmapData &bitmap = texture->GetBitmapData();
        bitmap.SetDesiredVideoFormat(_32_ARGB8888);
        if (c.cube) {
            bitmap.SetCubeMap(TRUE);
            // Face 0 exists from NewTexture; the other five complete the cube, which is then
            // uploaded with one call for each face.
            for (int face = 1; face < 6; ++face)
                bitmap.CreateImage(16, 16, 32, face);
        }
        bitmap.ModifyFlags(c.dynamic ? DWORD(ZMBITMAPDATA_DYNAMIC) : 0, 0);
        bitmap.AuthorizeConditionalNonPow2(c.nonPow2);
        Log().Clear();
        ASSERT_TRUE(texture->EnsureVideoMemory(RenderContext())) << c.flags;
        EXPECT_EQ(Device(texture)->Flags, c.flags | 0x1000) << std::hex << c.flags << " and an alpha format";
        EXPECT_EQ(Log().Count(c.cube ? "LoadCubeMapTexture" : "LoadTexture"), c.cube ? 6 : 1);
    }
}

class TextureAlphaFormats : public TextureDevice {
protected:
    // _16_ARGB4444 stands before _16_ARGB1555, and the tie between them depends on that.
    TextureAlphaFormats()
        : TextureDevice(DriverWith(0, {_32_RGB888, _16_ARGB4444, _16_ARGB1555, _32_ARGB8888})) {}
};

TEST_F(TextureAlphaFormats, ATransparentBitmapWithoutAnAlphaFormatTakesTheNearestAlphaFormat) {
    struct Case {
        YX_PIXELFORMAT desired;
        BOOL transparent;
        YX_PIXELFORMAT device;
    };
    // For _16_RGB565 both 16-bit alpha formats are equally near, so the first in the driver's
    // list, _16_ARGB4444, wins. _16_ARGB1555 stays as it is although _16_ARGB4444 is listed
    // earlier, because a format that has alpha is not replaced.
    const Case cases[] = {
        {_16_RGB565, TRUE, _16_ARGB4444}, // the first of two at the same distance
        {_32_RGB888, TRUE, _32_ARGB8888},
        {_16_RGB565, FALSE, _16_RGB565},
        {_16_ARGB1555, TRUE, _16_ARGB1555}, // already with alpha
    };
    for (const Case &c : cases) {
        ZMTexture *texture = NewTexture();
        texture->GetBitmapData().SetTransparent(c.transparent);
        texture->GetBitmapData().SetDesiredVideoFormat(c.desired);
        ASSERT_TRUE(texture->EnsureVideoMemory(RenderContext()));
        EXPECT_EQ(texture->GetVideoPixelFormat(), c.device) << c.desired;
        // 0x10000 follows the bitmap's transparency, while 0x1000 follows the format of the copy,
        // so the last row has only the second.
        EXPECT_EQ((Device(texture)->Flags & 0x10000) != 0, c.transparent);
        EXPECT_EQ((Device(texture)->Flags & 0x1000) != 0, c.transparent || c.desired == _16_ARGB1555);
    }
}

TEST_F(TextureAlphaFormats, WithoutADesiredFormatTheCopyIsSixteenBitsWithOneBitOfAlpha) {
    ZMTexture *texture = NewTexture();
    texture->GetBitmapData().SetDesiredVideoFormat(UNKNOWN_PF);
    ASSERT_TRUE(texture->EnsureVideoMemory(RenderContext()));
    YxImageDesc desc;
    ASSERT_TRUE(texture->GetVideoTextureDesc(desc));
    EXPECT_EQ(desc.BitsPerPixel, 16);
    // The four masks fill 16 bits without overlap: one bit of alpha, then five each for red, green
    // and blue.
    EXPECT_EQ(desc.AlphaMask, 0x8000u);
    EXPECT_EQ(desc.RedMask, 0x7C00u);
    EXPECT_EQ(desc.GreenMask, 0x3E0u);
    EXPECT_EQ(desc.BlueMask, 0x1Fu);
    EXPECT_NE(Device(texture)->Flags & 0x1000, 0u);
}

class TextureWithoutClampToEdge : public TextureDevice {
protected:
    // This driver cannot clamp to the edge, and the only format it lists has alpha, which the
    // replacement for clamping needs.
    TextureWithoutClampToEdge() : TextureDevice(DriverWith(ZMRST_NOCLAMPEDGE, {_16_ARGB4444})) {}
};

// Clamping is imitated by giving the border pixels zero alpha and letting the alpha test reject
// them. That is why an opaque bitmap binds with result 2 and why _16_RGB565, having no alpha,
// gives way to _16_ARGB4444.
TEST_F(TextureWithoutClampToEdge, ClampingClearsTheBorderAlphaAndUsesTheAlphaTest) {
    ZMTexture *texture = NewTexture("T", 4, 4);
    texture->GetBitmapData().SetDesiredVideoFormat(_16_RGB565);
    EXPECT_EQ(texture->SetAsCurrent(RenderContext(), TRUE, 0), 2);
    EXPECT_EQ(texture->GetVideoPixelFormat(), _16_ARGB4444);
    const ZMRasterizerCall *load = Log().Last("LoadTexture");
    ASSERT_NE(load, nullptr);
    const DWORD *pixels = reinterpret_cast<const DWORD *>(load->pixels.data());
    // In a 4 x 4 image index 0 is a corner, and index 5 is (1, 1), the first pixel inside the
    // border.
    EXPECT_EQ(pixels[0] >> 24, 0u) << "a corner";
    EXPECT_EQ(pixels[5] >> 24, 0xFFu) << "inside";
    Log().Clear();
    EXPECT_EQ(texture->SetAsCurrent(RenderContext(), TRUE, 0), 2);
    EXPECT_EQ(Log().Count("LoadTexture"), 0) << "the border is up to date";
    // The same texture without clamping needs no alpha test, so the result drops to 1.
    EXPECT_EQ(texture->SetAsCurrent(RenderContext(), FALSE, 0), 1);
}

TEST_F(TextureDevice, TransparentImagesGetTheirAlphaFromTheColourKey) {
    ZMTexture *texture = NewTexture("T", 2, 1);
    ZMBitmapData &bitmap = texture->GetBitmapData();
    bitmap.SetPixel(0, 0, 0xFF00FF00);
    bitmap.SetPixel(1, 0, 0xFF0000FF);
    // The key matches pixel 0 although their alpha bytes differ, so only the colour is compared.
    bitmap.SetTransparentColor(0x0000FF00);
    bitmap.SetTransparent(TRUE);
    ASSERT_TRUE(texture->EnsureVideoMemory(RenderContext()));
    const DWORD *pixels = reinterpret_cast<const DWORD *>(Log().Last("LoadTexture")->pixels.data());
    // The matching pixel loses its alpha and the other stays opaque. In both, the full colour
    // channel arrives as 0xFE and not 0xFF.
    EXPECT_EQ(pixels[0], 0x0000FE00u);
    EXPECT_EQ(pixels[1], 0xFF0000FEu);
}

// Slots kept in a 16-bit stored format reach the rasterizer as opaque
// 32-bit pixels of their colours, the faces of a cube map as well.
TEST_F(TextureDevice, SlotsKeptInAStoredFormatUploadTheirColours) {
    // These colours use only bits that 5-6-5 storage keeps, 0xF8 for red and blue and 0xFC for
    // green, so they can come back exactly. The low bits are expected to stay zero when widened to
    // 8 bits.
    const DWORD colours[4] = {0xFF000000, 0xFFF80000, 0xFF00FC00, 0xFF0000F8};
    for (BOOL cube : {FALSE, TRUE}) {
        SCOPED_TRACE(cube ? "cube map" : "plain");
        ZMTexture *texture = NewTexture("T", 2, 2);
        ZMBitmapData &bitmap = texture->GetBitmapData();
        bitmap.SetSystemCaching(ZMBITMAP_VIDEOSHADOW);
        bitmap.SetStoredFormat(_16_RGB565);
        bitmap.SetDesiredVideoFormat(_32_ARGB8888);
        if (cube) {
            bitmap.SetCubeMap(TRUE);
            for (int face = 1; face < 6; ++face)
                ASSERT_TRUE(bitmap.CreateImage(2, 2, 32, face));
        }
        // Only slot 0 gets known pixels, so for a cube map the upload of face 0 has to be picked
        // out below.
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(bitmap.SetPixel(i % 2, i / 2, colours[i], 0));
        Log().Clear();
        ASSERT_TRUE(texture->EnsureVideoMemory(RenderContext()));
        const ZMRasterizerCall *load = cube ? nullptr : Log().Last("LoadTexture");
        // Keeps the first face 0 upload; the last cube map call in the log may belong to another
        // face.
        for (const ZMRasterizerCall &call : Log().GetCalls())
            if (cube && !load && call.name == "LoadCubeMapTexture" && call.args[2] == 0)
                load = &call;
        ASSERT_NE(load, nullptr) << "the slot or face 0";
        ASSERT_EQ(load->image.BitsPerPixel, 32);
        // 2 x 2 pixels of 4 bytes each: the upload is widened although the slot is stored in 16
        // bits.
        ASSERT_EQ(load->pixels.size(), 16u);
        const DWORD *pixels = reinterpret_cast<const DWORD *>(load->pixels.data());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pixels[i], colours[i]) << i;
    }
}

// Level 0 is half the image, 128 x 32, and level 5 is 4 x 1. Level 6 would have a height of 0, so
// the short side sets the number of levels.
TEST_F(TextureDevice, UserMipmapLevelsHalveDownToTheShortSide) {
    ZMTexture *texture = NewTexture("T", 256, 64);
    ASSERT_TRUE(texture->SetUserMipMapMode(TRUE));
    for (int level = 0; level < 6; ++level) {
        YxImageDesc desc;
        ASSERT_TRUE(texture->GetUserMipMapLevel(level, desc)) << level;
        EXPECT_EQ(desc.Width, 128 >> level);
        EXPECT_EQ(desc.Height, 32 >> level);
        // At level 0 this is 1024 >> 1 = 512, which is 128 pixels of 4 bytes with no padding.
        EXPECT_EQ(desc.BytesPerLine, (256 * 4) >> (level + 1));
        EXPECT_EQ(desc.BitsPerPixel, 32);
        EXPECT_EQ(desc.AlphaMask, 0xFF000000u);
        EXPECT_NE(desc.Image, nullptr);
    }
    YxImageDesc beyond;
    EXPECT_FALSE(texture->GetUserMipMapLevel(6, beyond));
    EXPECT_FALSE(texture->GetUserMipMapLevel(-1, beyond));

    ASSERT_TRUE(texture->EnsureVideoMemory(RenderContext()));
    std::vector<DWORD> levels;
    for (const ZMRasterizerCall &call : Log().GetCalls())
        if (call.name == "LoadTexture")
            levels.push_back(call.args[2]);
    // Device levels run one ahead of user levels: the bitmap is device level 0 and user level n
    // goes to n + 1, so six user levels make seven uploads.
    EXPECT_EQ(levels, (std::vector<DWORD>{0, 1, 2, 3, 4, 5, 6})) << "the top level, then each user level";

    EXPECT_TRUE(texture->SetUserMipMapMode(FALSE));
    EXPECT_FALSE(texture->GetUserMipMapLevel(0, beyond));
}

// Each texture breaks one condition: a second slot, a width of 48, or no image at all.
TEST_F(TextureDevice, UserMipmapLevelsNeedOneImageWithSidesThatArePowersOfTwo) {
    ZMTexture *twoSlots = NewTexture("Two", 64, 64);
    twoSlots->GetBitmapData().CreateImage(64, 64, 32, 1);
    EXPECT_FALSE(twoSlots->SetUserMipMapMode(TRUE));
    ZMTexture *odd = NewTexture("Odd", 48, 32);
    EXPECT_FALSE(odd->SetUserMipMapMode(TRUE));
    ZMTexture *none = NewTexture("None", 0, 0);
    EXPECT_FALSE(none->SetUserMipMapMode(TRUE));
}

TEST_F(TextureDevice, VideoToSystemMemoryReadsTheLockedLevelBack) {
    ZMTexture *texture = NewTexture("T", 4, 2);
    YxImageDesc locked;
    // Neither a lock nor a read-back can work before the device holds a copy.
    EXPECT_FALSE(texture->LockVideoMemory(locked)) << "no device copy";
    EXPECT_FALSE(texture->VideoToSystemMemory());
    ASSERT_TRUE(texture->EnsureVideoMemory(RenderContext()));
    Log().Clear();
    // The result is not checked, because the checks below allow the recorded lock to succeed or
    // fail.
    texture->VideoToSystemMemory();
    const ZMRasterizerCall *lock = Log().Last("LockTexture");
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->args[2], 0u);
    EXPECT_EQ(lock->args[3], 2u) << "locked for reading";
    // A lock that succeeded must be released exactly once, and a failed one must not be released.
    EXPECT_EQ(Log().Count("UnlockTexture"), lock->result ? 1 : 0);
}

TEST_F(TextureDevice, CopyContextCopiesTheFrameBufferIntoTheTexture) {
    ZMTexture *texture = NewTexture();
    const YxRect source(0, 0, 8, 8), destination(1, 1, 9, 9);
    texture->CopyContext(RenderContext(), &source, &destination, 3);
    const ZMRasterizerCall *copy = Log().Last("CopyToTexture");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->args[0], DWORD(texture->GetRstTextureIndex()));
    // The last argument of CopyContext reaches the rasterizer unchanged.
    EXPECT_EQ(copy->args[3], 3u);
    EXPECT_FALSE(texture->CopyContext(nullptr, &source, &destination));
}

// With mipmaps disabled a texture that asks for them gets a device copy
// without any, kept from frame to frame, and gets them back once enabled.
TEST_F(TextureDevice, DisabledMipmapsLeaveThemOutOfTheDeviceCopy) {
    ZMTexture *texture = NewTexture();
    ASSERT_NE(texture->GetMipmapCount(), 0);
    m_Recording.Manager()->GetSettings().DisableMipmap = 1;
    ASSERT_TRUE(texture->EnsureVideoMemory(RenderContext()));
    EXPECT_EQ(Device(texture)->MipMapCount, 0u);
    // The count must not be overwritten by the copy's 0 here, or there would be nothing to restore
    // when mipmaps are enabled again.
    EXPECT_NE(texture->GetMipmapCount(), 0) << "the texture still asks for them";
    Log().Clear();
    EXPECT_TRUE(texture->EnsureVideoMemory(RenderContext()));
    EXPECT_EQ(Log().Count("CreateObject"), 0) << "the copy fits the setting";

    // The copy without levels no longer fits the setting, so the next request has to replace it.
    m_Recording.Manager()->GetSettings().DisableMipmap = 0;
    ASSERT_TRUE(texture->EnsureVideoMemory(RenderContext()));
    EXPECT_NE(Device(texture)->MipMapCount, 0u);
}

TEST_F(TextureDevice, FlushTexturesFreesEveryDeviceCopyUnlessDisabled) {
    for (int disabled : {0, 1}) {
        ZMTexture *a = NewTexture("A");
        ZMTexture *b = NewTexture("B");
        ASSERT_TRUE(a->EnsureVideoMemory(RenderContext()));
        ASSERT_TRUE(b->EnsureVideoMemory(RenderContext()));
        // Set after both uploads, so the setting is tested for its effect on flushing alone.
        m_Recording.Manager()->GetSettings().DisableTexturesFlushing = disabled;
        m_Recording.Manager()->FlushTextures();
        // The flag is also the expected answer: with 0 both copies are gone, with 1 both remain.
        EXPECT_EQ(a->IsInVideoMemory(), BOOL(disabled));
        EXPECT_EQ(b->IsInVideoMemory(), BOOL(disabled));
    }
}

TEST_F(TextureDevice, TexturesForgetARasterizerContextThatGoesAway) {
    ZMTexture *texture = NewTexture();
    ASSERT_TRUE(texture->EnsureVideoMemory(RenderContext()));
    EXPECT_EQ(texture->GetRasterizerContext(), Raster());
    // The manager tells its textures to let go of the context, after which there is no copy left
    // to free and FreeVideoMemory returns false.
    m_Recording.Manager()->ForgetRasterizerContext(RenderContext());
    EXPECT_EQ(texture->GetRasterizerContext(), nullptr);
    EXPECT_FALSE(texture->IsInVideoMemory());
    EXPECT_FALSE(texture->FreeVideoMemory());
}

TEST_F(TextureDevice, AMovieWithoutReaderIsReported) {
    ZMTexture *texture = NewTexture();
    // No file name fails silently; only a named movie that cannot be opened writes a console line.
    EXPECT_EQ(texture->LoadMovie(nullptr), 0);
    EXPECT_TRUE(m_Recording.Context().GetConsoleLines().empty());
    EXPECT_EQ(texture->LoadMovie("clip.avi"), 0);
    ASSERT_EQ(m_Recording.Context().GetConsoleLines().size(), 1u);
    EXPECT_EQ(m_Recording.Context().GetConsoleLines()[0].text,
              "Movie can not be loaded, make sure movie CODEC is installed and movie format is RGB");
    EXPECT_EQ(texture->GetBitmapData().GetWidth(), 64) << "the image stays";
}

// DDS files: the magic, then a header whose FourCC is word 21 and caps2 word 28,
// in a folder of their own (tests run side by side).
class DDSFiles : public ::testing::Test {
protected:
    std::string Write(int iBytes, DWORD iMagic, DWORD iFourCC, DWORD iCaps2) {
        // Rounds up to whole words, so 127 bytes still get a buffer of 32 words, of which only 127
        // bytes are written. iBytes has to be at least 1, because the first word is always set.
        std::vector<DWORD> words(size_t(iBytes + 3) / 4, 0);
        words[0] = iMagic;
        if (words.size() > 28) {
            words[21] = iFourCC;
            words[28] = iCaps2;
        }
        // The number of paths so far makes the name unique within a test: tex0.dds, then tex1.dds.
        std::string path = m_Folder / ("tex" + std::to_string(m_Paths.size()) + ".dds");
        FILE *file = fopen(path.c_str(), "wb");
        fwrite(words.data(), 1, size_t(iBytes), file);
        fclose(file);
        m_Paths.push_back(path);
        return path;
    }
    ScratchFolder m_Folder;
    std::vector<std::string> m_Paths;
};

TEST_F(DDSFiles, FloatingPointCubeAndVolumeFilesAreSpecial) {
    constexpr DWORD kMagic = 0x20534444;
    struct Case {
        int bytes;
        DWORD magic;
        DWORD fourCC;
        DWORD caps2;
        BOOL special;
    };
    // The codes 111, 113 and 116 count as floating point while their neighbours 110 and 117 do
    // not. In caps2, 0x200 marks a cube and 0x200000 a volume; 0x1000 marks neither. At 127 bytes
    // the header is one byte short, and a magic that is off by one is refused too.
    const Case cases[] = {
        {128, kMagic, 111, 0, TRUE},      {128, kMagic, 116, 0, TRUE},      {128, kMagic, 113, 0, TRUE},
        {128, kMagic, 110, 0, FALSE},     {128, kMagic, 117, 0, FALSE},     {128, kMagic, 0, 0x200, TRUE},
        {128, kMagic, 0, 0x200000, TRUE}, {128, kMagic, 0, 0x1000, FALSE},  {256, kMagic, 0, 0, FALSE},
        {127, kMagic, 111, 0, FALSE},     {128, 0x20534445, 111, 0, FALSE},
    };
    for (const Case &c : cases) {
        const std::string path = Write(c.bytes, c.magic, c.fourCC, c.caps2);
        EXPECT_EQ(ZMTexture::IsSpecialDDSFile(nullptr, path.c_str()), c.special)
            << c.bytes << " " << c.fourCC << " " << c.caps2;
    }
    // A file that cannot be opened and a null name both answer no.
    EXPECT_FALSE(ZMTexture::IsSpecialDDSFile(nullptr, "/nonexistent/x.dds"));
    EXPECT_FALSE(ZMTexture::IsSpecialDDSFile(nullptr, nullptr));
}

TEST_F(DDSFiles, ASpecialFileBecomesOneNamedSlotKeptAsTheOriginal) {
    ZMRecordingRenderContext recording;
    ZMTexture *texture = static_cast<ZMTexture *>(recording.Context().CreateObject(ZMCID_TEXTURE, "T"));
    const std::string cube = Write(128, 0x20534444, 0, 0x200);
    // The result is 0 without a player render context, yet the slots, name and options checked
    // next are set up all the same.
    EXPECT_EQ(texture->LoadImage(cube.c_str()), 0) << "no player render context";
    ZMBitmapData &bitmap = texture->GetBitmapData();
    // A cube map gets six slots, with the file name on the first.
    EXPECT_EQ(bitmap.GetSlotCount(), 6);
    EXPECT_TRUE(bitmap.IsCubeMap());
    EXPECT_STREQ(bitmap.GetSlotFileName(0), cube.c_str());
    EXPECT_EQ(bitmap.GetSaveOptions(), ZMBITMAP_INCLUDEORIGINAL);
    EXPECT_EQ(bitmap.GetSystemCaching(), ZMBITMAP_DISCARD);
    EXPECT_EQ(bitmap.GetFlags() & ZMBITMAPDATA_INVALID, 0u);

    const std::string volume = Write(128, 0x20534444, 0, 0x200000);
    // Loading over the cube map has to cut six slots down to one and clear the cube flag, or the
    // volume would keep settings of the file before it.
    texture->LoadImage(volume.c_str());
    EXPECT_EQ(bitmap.GetSlotCount(), 1);
    EXPECT_TRUE(bitmap.IsVolumeMap());
    EXPECT_FALSE(bitmap.IsCubeMap());
    EXPECT_EQ(texture->LoadImage(nullptr), 0);
}

} // namespace
