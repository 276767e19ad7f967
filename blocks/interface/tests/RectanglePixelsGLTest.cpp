// "Draw Rectangle" on OpenGL (llvmpipe): the queued rectangle covers exactly
// its pixels in its colour, over the sprite beneath it, and leaves the rest
// of the frame as it was.

#include "ScreenFixture.h"

#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMMaterial.h"

#include <string>
#include <vector>

namespace {

constexpr int kSide = 128;
enum { kInterior, kColor, kMaterial, kScreen };

// The colour as the back buffer holds it, without its alpha.
DWORD Rgb(int iRed, int iGreen, int iBlue) {
    return DWORD(iRed) << 16 | DWORD(iGreen) << 8 | DWORD(iBlue);
}

TEST(RectanglePixels, AFilledRectangleCoversExactlyItsPixelsOverTheSprites) {
    ZMBlockTestContext kit({.modules = {InterfaceModule()},
                            .render = ZMBlockTestRender::OpenGL,
                            .width = kSide,
                            .height = kSide});
    ZM2_3D::ZMRenderContext *render = kit.RenderContext();
    if (!render)
        GTEST_SKIP() << "no OpenGL context here";
    ZMContext &context = kit.Context();
    render->GetBackgroundMaterial()->SetDiffuse(YxColor(0, 0, 0, 1));
    // A red sprite under the rectangle's top-left corner.
    auto *red = static_cast<ZMMaterial *>(context.CreateObject(ZMCID_MATERIAL, "red"));
    red->SetDiffuse(YxColor(1, 0, 0, 1));
    auto *sprite = static_cast<ZM2dEntity *>(context.CreateObject(ZMCID_2DENTITY, "under"));
    sprite->ModifyFlags(0, ZM_2DENTITY_RATIOOFFSET | ZM_2DENTITY_CLIPTOCAMERAVIEW);
    sprite->SetRect(YxRect(0, 0, 50, 50));
    sprite->SetMaterial(red);
    kit.LevelScene()->AddObject(sprite);
    render->AddObject(sprite);

    ZMBlockGraph graph(context, "Draw Rectangle");
    graph.SetInput(kColor, YxColor(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1));
    ASSERT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
    ASSERT_EQ(render->Render(), ZMERR_OK);
    const std::vector<DWORD> pixels = kit.OpenGL()->ReadBack();
    ASSERT_EQ(pixels.size(), size_t(kSide * kSide));

    int wrong = 0;
    std::string first;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool inside = x >= 10 && x < 100 && y >= 10 && y < 100;
            const bool underSprite = x < 50 && y < 50;
            const DWORD expected = inside        ? Rgb(0x33, 0x66, 0x99)
                                   : underSprite ? Rgb(255, 0, 0)
                                                 : Rgb(0, 0, 0);
            const DWORD drawn = pixels[size_t(y * kSide + x)] & 0x00FFFFFF;
            if (drawn != expected && wrong++ == 0)
                first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(drawn);
        }
    EXPECT_EQ(wrong, 0) << "first at " << first;
}

} // namespace
