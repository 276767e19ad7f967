// 2D entities and sprites drawn by the OpenGL rasterizer (EGL, llvmpipe),
// read back pixel by pixel.
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMSprite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Opaque black that Clear writes and that the tests expect wherever nothing was drawn. The alpha
// is part of it because the comparisons take whole ARGB words.
constexpr DWORD kBlack = 0xFF000000;

// Fixture that renders into an 80 x 60 buffer and compares it with colours worked out per pixel. A
// test builds its entities first, then calls Clear, renders the layers with DrawScene in between,
// and ends with Pixels. Clear opens the scene and Pixels closes it, so every draw has to fall
// between the two.
class TwoDGL : public ::testing::Test {
protected:
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 60;

    // A failed ASSERT here keeps the test body from running, so the tests use the render context
    // and the level without checking them. The level has to be current before New runs, since New
    // adds each entity to its scene.
    void SetUp() override {
        m_GL = std::make_unique<ZMGLTestRenderContext>(kWidth, kHeight);
        m_RenderContext = m_GL->RenderContext();
        ASSERT_NE(m_RenderContext, nullptr);
        ASSERT_TRUE(m_RenderContext->UpdateProjection(TRUE));
        m_Level = static_cast<ZMLevel *>(Context().CreateObject(ZMCID_LEVEL, "Level"));
        Context().SetCurrentLevel(m_Level);
    }

    ZMContext &Context() { return m_GL->Context(); }
    ZMRenderManager *Manager() const { return m_GL->Manager(); }
    ZMRasterizerContext *Raster() const { return m_RenderContext->GetRasterizerContext(); }

    // Makes a top-level entity whose rectangle is taken as plain pixels. The cast is unchecked, so
    // iClass has to name T or a class derived from it. The two flags go before the rectangle is
    // set, and the null parent puts the entity in the foreground until SetBackground moves it.
    template <class T> T *New(ZM_CLASSID iClass, const YxRect &iRect) {
        T *entity = static_cast<T *>(Context().CreateObject(iClass, "Entity"));
        m_Level->GetLevelScene()->AddObject(entity);
        entity->ModifyFlags(0, ZM_2DENTITY_RATIOOFFSET | ZM_2DENTITY_CLIPTOCAMERAVIEW);
        entity->SetParent(nullptr);
        entity->SetRect(iRect);
        return entity;
    }
    // A white material showing a texture of the texels without filtering.
    ZMMaterial *TexturedMaterial(int iWidth, int iHeight, const std::vector<DWORD> &iTexels) {
        auto *texture = static_cast<ZMTexture *>(Context().CreateObject(ZMCID_TEXTURE, "Texture"));
        EXPECT_TRUE(texture->Create(iWidth, iHeight));
        // iTexels holds the rows one after the other and needs at least iWidth * iHeight words.
        // With a width of 8, index 10 is column 2 of row 1.
        for (int i = 0; i < iWidth * iHeight; ++i)
            texture->GetBitmapData().SetPixel(i % iWidth, i / iWidth, iTexels[size_t(i)]);
        texture->UseMipmap(0);
        // White leaves the texel colours as they are, so the tests can expect the very words they
        // wrote.
        ZMMaterial *material = Material(0xFFFFFFFF);
        material->SetTexture(texture);
        // Nearest filtering keeps every pixel equal to one texel. Linear filtering would blend
        // neighbours where a texel covers two by two pixels.
        material->SetTextureMinMode(YXTEXTUREFILTER_NEAREST);
        material->SetTextureMagMode(YXTEXTUREFILTER_NEAREST);
        return material;
    }
    ZMMaterial *Material(DWORD iColor) {
        ZMMaterial *material = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Mat"));
        material->SetDiffuse(YxColor(iColor));
        return material;
    }
    // Depth is cleared to 1.0 so that the quad of DrawScene at 0.5 passes its less-or-equal test.
    // The ASSERT leaves only this helper, not the test that called it.
    void Clear() {
        ASSERT_TRUE(Raster()->MakeCurrent(TRUE));
        Raster()->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, kBlack, 1.0f, 0, 0, nullptr);
        Raster()->BeginScene();
    }
    // The back buffer as ARGB words, row 0 at the top.
    std::vector<DWORD> Pixels() {
        // The scene is closed before the buffer is read. The size check is an EXPECT because an
        // ASSERT cannot be used in a function that returns a value.
        Raster()->EndScene();
        std::vector<DWORD> pixels = m_GL->ReadBack();
        EXPECT_EQ(pixels.size(), size_t(kWidth * kHeight));
        return pixels;
    }
    // A depth-tested quad at depth 0.5 standing for the 3D scene.
    void DrawScene(const YxRect &iRect, DWORD iColor) {
        // All the states are set again here because the background layer drawn before leaves depth
        // writes off.
        const DWORD states[][2] = {{YXRENDERSTATE_ZENABLE, 1},
                                   {YXRENDERSTATE_ZWRITEENABLE, 1},
                                   {YXRENDERSTATE_ZFUNC, YXCMP_LESSEQUAL},
                                   {YXRENDERSTATE_ALPHABLENDENABLE, 0}};
        for (const auto &state : states)
            Raster()->SetRenderState(state[0], state[1]);
        // No texture, so the quad shows the plain vertex colour.
        Raster()->SetTexture(0, 0);
        // Corners in screen pixels with w = 1, clockwise from the top left, which the fan splits
        // into triangles 0-1-2 and 0-2-3.
        float positions[4][4] = {{iRect.left, iRect.top, 0.5f, 1.0f},
                                 {iRect.right, iRect.top, 0.5f, 1.0f},
                                 {iRect.right, iRect.bottom, 0.5f, 1.0f},
                                 {iRect.left, iRect.bottom, 0.5f, 1.0f}};
        DWORD colors[4] = {iColor, iColor, iColor, iColor};
        YxPrimitiveData data;
        data.VertexCount = 4;
        data.Flags = YXVD_TRANSFORMED | YXVD_COLORS;
        data.Positions = YxStridedData(positions, sizeof(positions[0]));
        data.Colors = YxStridedData(colors, sizeof(DWORD));
        ASSERT_TRUE(Raster()->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, 4, &data));
    }

    std::unique_ptr<ZMGLTestRenderContext> m_GL;
    ZM2_3D::ZMRenderContext *m_RenderContext = nullptr;
    ZMLevel *m_Level = nullptr;
};

// The right and bottom edges are excluded, as in rasterization: a rectangle from 10 to 50 covers
// the 40 columns 10 to 49, and rectangles that share an edge share no pixel.
BOOL Inside(const YxRect &iRect, int iX, int iY) {
    return iX >= iRect.left && iX < iRect.right && iY >= iRect.top && iY < iRect.bottom;
}

// The three rectangles overlap in pairs and all together. Pixel (45, 30) lies in all three and
// must be blue, while (35, 20) lies in the first two only and must be green.
TEST_F(TwoDGL, TheBackgroundLayerShowsUnderTheSceneAndTheForegroundOverIt) {
    const YxRect back(10, 10, 50, 40), scene(30, 15, 60, 45), fore(40, 20, 70, 50);
    const DWORD red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
    New<ZM2dEntity>(ZMCID_2DENTITY, back)->SetBackground(TRUE);
    // SetBackground has moved the entity to the back root, where it is the only child, so it is
    // reached through index 0.
    Manager()->Get2dRootBack()->GetChild(0)->SetMaterial(Material(red));
    New<ZM2dEntity>(ZMCID_2DENTITY, fore)->SetMaterial(Material(blue));
    Clear();
    Manager()->Get2dRootBack()->Render(m_RenderContext);
    DrawScene(scene, green);
    Manager()->Get2dRootFore()->Render(m_RenderContext);
    const std::vector<DWORD> pixels = Pixels();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Tested from the topmost layer down, so the first rectangle that contains the pixel
            // gives its colour.
            const DWORD expected = Inside(fore, x, y)    ? blue
                                   : Inside(scene, x, y) ? green
                                   : Inside(back, x, y)  ? red
                                                         : kBlack;
            ASSERT_EQ(pixels[size_t(y) * kWidth + x], expected) << x << ", " << y;
        }
}

TEST_F(TwoDGL, TexturedLayersShowTheirTexelsUnderAndOverTheScene) {
    constexpr int kTexWidth = 8, kTexHeight = 4;
    auto texels = [](DWORD iSeed) {
        std::vector<DWORD> t;
        // Red follows the column and green the row, so each texel of an image is distinct and a
        // shifted or flipped image shows. With seed 90, columns 6 and 7 reach 270 and 300; the
        // carry lands on an alpha bit already set and leaves red at 14 and 44.
        for (int y = 0; y < kTexHeight; ++y)
            for (int x = 0; x < kTexWidth; ++x)
                t.push_back(0xFF000000u | DWORD(x * 30 + iSeed) << 16 | DWORD(y * 60) << 8 |
                            DWORD(iSeed + x * 7));
        return t;
    };
    const std::vector<DWORD> backTexels = texels(10), foreTexels = texels(90);
    // Each texel covers two by two pixels.
    const YxRect back(4, 6, 4 + 2 * kTexWidth, 6 + 2 * kTexHeight),
        fore(30, 20, 30 + 2 * kTexWidth, 20 + 2 * kTexHeight);
    // Covers the right part of the background and the top left part of the foreground, so both
    // orders are checked on textured pixels.
    const YxRect scene(12, 8, 40, 24);
    const DWORD green = 0xFF00FF00;
    ZM2dEntity *background = New<ZM2dEntity>(ZMCID_2DENTITY, back);
    background->SetBackground(TRUE);
    background->SetMaterial(TexturedMaterial(kTexWidth, kTexHeight, backTexels));
    New<ZM2dEntity>(ZMCID_2DENTITY, fore)->SetMaterial(TexturedMaterial(kTexWidth, kTexHeight, foreTexels));
    Clear();
    Manager()->Get2dRootBack()->Render(m_RenderContext);
    DrawScene(scene, green);
    Manager()->Get2dRootFore()->Render(m_RenderContext);
    const std::vector<DWORD> pixels = Pixels();
    // Halves the offset within the rectangle to find the texel. Foreground pixel (35, 23) gives
    // row 1 and column 2, index 10. It holds only for pixels inside iRect, which the caller checks
    // first.
    auto texel = [&](const std::vector<DWORD> &iTexels, const YxRect &iRect, int iX, int iY) {
        return iTexels[size_t((iY - int(iRect.top)) / 2) * kTexWidth + size_t((iX - int(iRect.left)) / 2)];
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const DWORD expected = Inside(fore, x, y)    ? texel(foreTexels, fore, x, y)
                                   : Inside(scene, x, y) ? green
                                   : Inside(back, x, y)  ? texel(backTexels, back, x, y)
                                                         : kBlack;
            ASSERT_EQ(pixels[size_t(y) * kWidth + x], expected) << x << ", " << y;
        }
}

constexpr int kImageWidth = 8, kImageHeight = 4;

// A sprite of kImageWidth x kImageHeight texels of a gradient, which
// oTexels receives row by row.
ZMSprite *GradientSprite(ZMSprite *ioSprite, std::vector<DWORD> &oTexels) {
    // oTexels has to come in empty: the texels are appended, but the copy into the sprite reads
    // from index 0. Blue falls from 200 to 60 across the columns, so no channel leaves its byte.
    EXPECT_TRUE(ioSprite->Create(kImageWidth, kImageHeight));
    for (int y = 0; y < kImageHeight; ++y)
        for (int x = 0; x < kImageWidth; ++x)
            oTexels.push_back(0xFF000000u | DWORD(x * 30) << 16 | DWORD(y * 60) << 8 | DWORD(200 - x * 20));
    for (int i = 0; i < kImageWidth * kImageHeight; ++i)
        EXPECT_TRUE(ioSprite->SetPixel(i % kImageWidth, i / kImageWidth, oTexels[size_t(i)]));
    ioSprite->ReleaseSurfacePtr();
    return ioSprite;
}

TEST_F(TwoDGL, ASpriteShowsItsTexelsOverItsRectangle) {
    std::vector<DWORD> texels;
    ZMSprite *sprite = GradientSprite(New<ZMSprite>(ZMCID_SPRITE, YxRect()), texels);
    // Twice the image's size: each texel covers two by two pixels.
    const YxRect rect(6, 9, 6 + 2 * kImageWidth, 9 + 2 * kImageHeight);
    sprite->SetRect(rect);
    Clear();
    Manager()->Get2dRootFore()->Render(m_RenderContext);
    const std::vector<DWORD> pixels = Pixels();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Pixel (9, 12) is three to the right of and three below the corner (6, 9), which
            // halves to column 1 of row 1, index 9.
            const DWORD expected =
                Inside(rect, x, y) ? texels[size_t((y - 9) / 2) * kImageWidth + (x - 6) / 2] : kBlack;
            ASSERT_EQ(pixels[size_t(y) * kWidth + x], expected) << x << ", " << y;
        }
}

// Once drawn, the sprite's one tile reads back from the device the texels
// it shows, and can be brought up to date; other tiles cannot.
TEST_F(TwoDGL, ASpritesTileReadsBackWhatTheDeviceHolds) {
    std::vector<DWORD> texels;
    ZMSprite *sprite = GradientSprite(New<ZMSprite>(ZMCID_SPRITE, YxRect()), texels);
    std::vector<DWORD> back(texels.size(), 0);
    YxImageDesc image;
    // The description points into the vector's own memory with four bytes a texel, so back must
    // not be resized while image is in use.
    YxPixelFormatToImageDesc(_32_ARGB8888, image);
    image.Width = kImageWidth;
    image.Height = kImageHeight;
    image.BytesPerLine = kImageWidth * 4;
    image.Image = reinterpret_cast<BYTE *>(back.data());
    YxRect tile;
    // Nothing has been rendered yet, so there is no device tile to read or to update.
    EXPECT_FALSE(sprite->ReadTileData(0, image, tile)) << "no device copy yet";
    EXPECT_FALSE(sprite->UpdateTileData(0));

    sprite->SetRect(YxRect(0, 0, kImageWidth, kImageHeight));
    Clear();
    Manager()->Get2dRootFore()->Render(m_RenderContext);
    Raster()->EndScene();
    ASSERT_EQ(sprite->GetTileCount(), 1);
    ASSERT_TRUE(sprite->ReadTileData(0, image, tile));
    EXPECT_EQ(tile.left, 0.0f);
    EXPECT_EQ(tile.top, 0.0f);
    EXPECT_EQ(tile.right, float(kImageWidth));
    EXPECT_EQ(tile.bottom, float(kImageHeight));
    EXPECT_EQ(back, texels);
    EXPECT_TRUE(sprite->UpdateTileData(0));
    // The neighbours of the only valid index, 0. The image is still usable here, so the refusal
    // can only come from the index.
    for (int wrong : {-1, 1}) {
        EXPECT_FALSE(sprite->ReadTileData(wrong, image, tile)) << wrong;
        EXPECT_FALSE(sprite->UpdateTileData(wrong)) << wrong;
    }
    image.Image = nullptr;
    EXPECT_FALSE(sprite->ReadTileData(0, image, tile)) << "an image without pixels";
}

} // namespace
