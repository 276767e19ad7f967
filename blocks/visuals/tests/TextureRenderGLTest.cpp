// "Texture Render" on OpenGL (llvmpipe): a 64 x 64 texture holds a red cube
// as the block's camera sees it, over the block's background colour; the
// render context's own background comes back afterwards.

#include "blocks/visuals/VisualsLibrary.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMCamera.h"

#include <gtest/gtest.h>

namespace {

// Positions of the block's inputs, passed as plain numbers to SetObject and SetInput, so their
// order must follow the block's declaration. This test leaves kBackgroundTexture unset.
enum { kCamera, kBackgroundColor, kBackgroundTexture };
// Settings count from zero on their own: kFirstLocal takes position 0 so that kWidth is 1 and
// kUpdateSystemMemory is 5.
enum { kFirstLocal, kWidth, kHeight, kRenderOptions, kFaceByFace, kUpdateSystemMemory };
constexpr int kSide = 64;

TEST(TextureRenderPixels, TheTextureShowsTheCamerasViewOverTheBackgroundColor) {
    ZMBlockTestContext kit(
        {.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}},
         .render = ZMBlockTestRender::OpenGL,
         .width = kSide,
         .height = kSide});
    ZM2_3D::ZMRenderContext *render = kit.RenderContext();
    ASSERT_NE(render, nullptr);
    // Grey differs from both the block's green and the cube's red, so the context's own background
    // showing up in the texture would fail the pixel checks.
    render->GetBackgroundMaterial()->SetDiffuse(YxColor(0.5f, 0.5f, 0.5f, 1));
    auto *red = static_cast<ZMMaterial *>(kit.Context().CreateObject(ZMCID_MATERIAL, "Red"));
    red->SetDiffuse(YxColor(1, 0, 0, 1));
    // The test makes no light; the emissive red keeps the cube's colour from depending on one.
    red->SetEmissive(YxColor(1, 0, 0, 1));
    // A cube of side 1 seen from four units away covers the middle of the view and leaves the
    // corners to the background.
    const YxBbox cube(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f));
    kit.MakeEntity("Cube", YxVector(0, 0, 0), nullptr, kit.MakeBoxMesh("Cube", cube, 0xFFFF0000, red));
    ZMCamera *camera = kit.MakeCamera("Eye", YxVector(0, 0, -4));
    // The view fills the square texture: "Use Camera Ratio" letterboxes any other ratio.
    camera->SetAspectRatio(1, 1);
    auto *texture = static_cast<ZMTexture *>(kit.Context().CreateObject(ZMCID_TEXTURE, "Target"));
    ASSERT_TRUE(texture->Create(kSide, kSide));
    texture->UseMipmap(0);

    ZMBlockGraph graph(kit.Context());
    ZMFrameLoop loop(kit.Context(), kit.Clock(), render);
    ZMBehavior *block = graph.AddBlock("Texture Render", texture);
    graph.Mirror(block);
    graph.AttachTo(kit.MakeObject("Owner"));
    graph.SetObject(block, kCamera, camera);
    graph.SetInput(block, kBackgroundColor, YxColor(0, 1, 0, 1));
    // The checks below read the pixels from the texture's bitmap, not from the device, hence this
    // setting.
    graph.SetSetting(block, kUpdateSystemMemory, TRUE);
    loop.Watch(graph);
    graph.Activate(0);
    EXPECT_EQ(loop.Frame().fired, std::vector<std::string>{"Out"});

    ZMBitmapData &bitmap = texture->GetBitmapData();
    // The OR forces the alpha byte to FF on the pixel read, so only red, green and blue are
    // compared.
    EXPECT_EQ(bitmap.GetPixel(kSide / 2, kSide / 2) | 0xFF000000, 0xFFFF0000u) << "the cube in the middle";
    // Three corners, each one pixel in from the border: a letterboxed or shifted view would leave
    // another colour in at least one of them.
    for (const auto &[x, y] : {std::pair{1, 1}, std::pair{kSide - 2, 1}, std::pair{1, kSide - 2}})
        EXPECT_EQ(bitmap.GetPixel(x, y) | 0xFF000000, 0xFF00FF00u) << x << "," << y;
    EXPECT_EQ(render->GetBackgroundMaterial()->GetDiffuse().GetRGBA(),
              YxColor(0.5f, 0.5f, 0.5f, 1).GetRGBA());
}

} // namespace
