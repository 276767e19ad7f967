// "Pause & AntiAlias" on OpenGL (llvmpipe): the still image against the
// scene rendered off screen at twice the size and averaged by the test,
// and the render options around the pause; the failures on the recording
// render context.

#include "BBAddons2Fixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Compared as a whole option word, so one extra or missing bit fails the test.
constexpr DWORD kPaused = 0x1082;
constexpr DWORD kPausedWithFrames = 0x480;
// What the window had before the pause, the player's bit included.
constexpr DWORD kBefore = ZM_RENDER_DEFAULTSETTINGS | ZM_RENDER_WAITVBL | ZM_RENDER_PLAYERCONTEXT;
// Keeps the low 24 bits and drops the top byte, so a difference in alpha alone does not count.
constexpr DWORD kColourBits = 0xFFFFFF;

// Shared by both fixtures. The tests address the parameters by place: 0 is the level, 1 the
// foreground frames switch.
const Pins kPins = {{"On", "Off"}, {}, {{"Level", GUID_INT}, {"Enable Foreground 2D Frames", GUID_BOOL}}, {}};

// Reads the back buffer in two calls: the first, without memory to write to, fills in the
// description and returns the size in bytes; the second copies the pixels. Returns an empty vector
// on failure.
std::vector<DWORD> ReadPixels(ZMRasterizerContext *iRaster) {
    YxImageDesc image;
    const int bytes = iRaster->CopyToMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image);
    // A negative size must be caught before the conversion to size_t, which would turn it into a
    // huge count.
    std::vector<DWORD> pixels(size_t(bytes > 0 ? bytes / 4 : 0));
    image.Image = reinterpret_cast<BYTE *>(pixels.data());
    // A second size unlike the first means that the description no longer fits the buffer, so the
    // pixels are dropped.
    if (bytes <= 0 || iRaster->CopyToMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image) != bytes)
        return {};
    return pixels;
}

// Each colour channel of each 2 x 2 block averaged, rounded down.
std::vector<DWORD> Halved(const std::vector<DWORD> &iPixels, int iWidth, int iHeight) {
    std::vector<DWORD> halved;
    for (int y = 0; y < iHeight / 2; ++y)
        for (int x = 0; x < iWidth / 2; ++x) {
            DWORD pixel = 0;
            // Channels are summed apart so that no carry runs from one into the next. The top byte
            // is left out and stays 0, as in ColourBits.
            for (int shift : {0, 8, 16}) {
                DWORD sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += (iPixels[size_t((2 * y + dy) * iWidth + 2 * x + dx)] >> shift) & 0xFF;
                // Four values 255, 255, 255 and 0 sum to 765 and give 191, the 0.25 being cut off.
                // The block's image is compared exactly, so the rounding matters.
                pixel |= (sum / 4) << shift;
            }
            halved.push_back(pixel);
        }
    return halved;
}

// Takes the vector by value, so the caller's pixels keep their top byte.
std::vector<DWORD> ColourBits(std::vector<DWORD> iPixels) {
    for (DWORD &p : iPixels)
        p &= kColourBits;
    return iPixels;
}

class PauseAntiAliasGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so the tests may use m_Render
        // without checking it.
        m_Render = m_Kit.RenderContext();
        if (!m_Render)
            GTEST_SKIP() << "no OpenGL context here";
        m_Render->GetBackgroundMaterial()->SetDiffuse(YxColor(0xFF204060));
        m_Kit.MakeCamera("Camera", YxVector(0, 0, -10), true);
        auto *orange = static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, "Orange"));
        orange->SetDiffuse(YxColor(1, 0.75f, 0.25f, 1));
        // The scene is given no light here; the emissive colour makes the box stand out from the
        // background without one.
        orange->SetEmissive(YxColor(1, 0.75f, 0.25f, 1));
        ZM3dEntity *box = m_Kit.MakeEntity(
            "Box", YxVector(0, 0, 0), nullptr,
            m_Kit.MakeBoxMesh("Box", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)), 0xFFFFC040, orange));
        // Turned so that its edges run at a slant across the pixels. Straight edges could fall
        // between pixels, and averaging would then give no mixed colours.
        box->Rotate(1, 1, 0, 0.6f);
        // The player's window is the level's main render context.
        m_Kit.Level()->AddRenderContext(m_Render, TRUE);
        // The known value that the tests expect to find stored during the pause and restored after
        // it.
        m_Render->SetRenderOptions(kBefore);
        m_Block = AddMirroredBlock(m_Graph, "Pause & AntiAlias", kPins);
        m_Graph.SetInput(m_Block, 0, 1);
        m_Graph.SetInput(m_Block, 1, FALSE);
        m_Owner = m_Kit.MakeObject("Owner");
        m_Graph.AttachTo(m_Owner);
        // A script of the scene, as a loaded composition's scripts are.
        m_Kit.LevelScene()->AddObject(m_Graph.Graph());
        m_Kit.LevelScene()->Activate(m_Graph.Graph(), FALSE);
        m_Loop.Watch(m_Graph);
    }
    // The scene as the block's off-screen context draws it at twice the window's size.
    std::vector<DWORD> ReferenceAtTwiceTheSize() {
        const ZMIntRect rect = {0, 0, 2 * kWidth, 2 * kHeight};
        int colour = -1, depth = -1, stencil = -1;
        // The large context gets the window's own pixel format, so that only the size differs
        // between the two drawings.
        m_Render->GetPixelFormat(&colour, &depth, &stencil);
        auto *large = static_cast<ZM2_3D::ZMRenderContext *>(m_Kit.RenderManager()->CreateRenderContext(
            nullptr, m_Render->GetDriverIndex(), &rect, FALSE, colour, depth, stencil));
        if (!large)
            return {};
        // The new context has to be current before it is drawn to and read.
        large->MakeCurrent();
        large->SetRenderOptions(kBefore);
        m_Kit.Level()->AddRenderContext(large, TRUE);
        large->AttachViewpointToCamera(m_Render->GetAttachedCamera());
        large->Render(0);
        // The pixels are copied out before the context that holds them is destroyed.
        const std::vector<DWORD> pixels = ReadPixels(large->GetRasterizerContext());
        m_Kit.RenderManager()->DestroyRenderContext(large);
        // Destroying the large context leaves the window's one not current, and later drawing and
        // reading need it.
        m_Render->MakeCurrent();
        return pixels;
    }
    // Activates the inputs, runs one frame and returns the block's result. An empty list runs a
    // frame in which the block gets no new input.
    int Frame(std::initializer_list<int> iInputs) {
        for (int input : iInputs)
            m_Graph.Activate(input);
        m_Loop.Frame();
        return m_Loop.LastResult(m_Block);
    }

    static constexpr int kWidth = 800, kHeight = 600;
    ZMBlockTestContext m_Kit{{.modules = {BBAddons2Module()},
                              .render = ZMBlockTestRender::OpenGL,
                              .width = kWidth,
                              .height = kHeight}};
    // The graph and the loop are built from m_Kit, so they must stay declared after it: members
    // are built in this order and destroyed in reverse.
    ZMBlockGraph m_Graph{m_Kit.Context()};
    // The window is drawn each frame, as the player draws it.
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZM2_3D::ZMRenderContext *m_Render = nullptr;
    ZMBehavior *m_Block = nullptr;
    ZMBeObject *m_Owner = nullptr;
};

TEST_F(PauseAntiAliasGLTest, LevelOneShowsTheSceneAtTwiceTheSizeAveragedInTwoByTwoBlocks) {
    m_Loop.Frame();
    // Counted before the pause, to show afterwards that the block left no context behind.
    const int contexts = m_Kit.RenderManager()->GetRenderContextCount();
    EXPECT_EQ(Frame({0}), 1);
    EXPECT_EQ(m_Render->GetRenderOptions(), kPaused);
    EXPECT_EQ(m_Graph.Local<int>(m_Block, 0), int(kBefore));
    EXPECT_EQ(m_Kit.RenderManager()->GetRenderContextCount(), contexts) << "the off-screen context is gone";
    EXPECT_EQ(m_Kit.Context().GetPlayerRenderContext(), m_Render);
    // Read before the reference is made, since that draws through another context and makes it the
    // main one for a while.
    const std::vector<DWORD> still = ColourBits(m_Kit.OpenGL()->ReadBack());

    const std::vector<DWORD> large = ReferenceAtTwiceTheSize();
    // Twice the width and twice the height: 4 * 800 * 600 = 1,920,000 pixels.
    ASSERT_EQ(large.size(), size_t(4 * kWidth * kHeight));
    // With a single colour the comparison below would hold for an empty picture too.
    EXPECT_GE(std::set<DWORD>(large.begin(), large.end()).size(), 2u) << "the box shows";
    ASSERT_EQ(still.size(), size_t(kWidth * kHeight));
    EXPECT_GT(std::set<DWORD>(still.begin(), still.end()).size(), 2u) << "its edges are smoothed";
    EXPECT_TRUE(still == Halved(large, 2 * kWidth, 2 * kHeight));
}

TEST_F(PauseAntiAliasGLTest, OnAgainChangesNothingAndOffRestoresTheExactOptions) {
    EXPECT_EQ(Frame({0}), 1);
    const std::vector<DWORD> still = m_Kit.OpenGL()->ReadBack();
    EXPECT_EQ(Frame({0}), 1);
    EXPECT_EQ(m_Render->GetRenderOptions(), kPaused);
    // Had the second "On" stored the options again, it would have stored the pause options, and
    // "Off" could not bring the real ones back.
    EXPECT_EQ(m_Graph.Local<int>(m_Block, 0), int(kBefore));
    EXPECT_TRUE(m_Kit.OpenGL()->ReadBack() == still);
    EXPECT_EQ(Frame({}), 1) << "the pause goes on";
    EXPECT_EQ(Frame({1}), 0);
    EXPECT_EQ(m_Render->GetRenderOptions(), kBefore);
}

TEST_F(PauseAntiAliasGLTest, ForegroundFramesTakeTheOtherPauseOptions) {
    m_Graph.SetInput(m_Block, 1, TRUE);
    EXPECT_EQ(Frame({0}), 1);
    EXPECT_EQ(m_Render->GetRenderOptions(), kPausedWithFrames);
}

TEST_F(PauseAntiAliasGLTest, PauseRestoresAndPlayTakesANewSnapshot) {
    EXPECT_EQ(Frame({0}), 1);
    // Message 5 gives the window its options back, as "Off" does, and message 6 below resumes the
    // pause without a new "On".
    EXPECT_EQ(m_Graph.SendCallback(m_Block, 5), 0);
    EXPECT_EQ(m_Render->GetRenderOptions(), kBefore);
    // The frame drawn while the composition is paused covers the still image.
    m_Render->GetBackgroundMaterial()->SetDiffuse(YxColor(0xFF000000));
    m_Render->Render(ZM_RENDER_CLEARBACK | ZM_RENDER_CLEARZ);
    const std::vector<DWORD> cleared = ColourBits(m_Kit.OpenGL()->ReadBack());
    // Set back before play, so that a new snapshot shows the first background and can be told from
    // the black picture.
    m_Render->GetBackgroundMaterial()->SetDiffuse(YxColor(0xFF204060));
    EXPECT_EQ(m_Graph.SendCallback(m_Block, 6), 0);
    EXPECT_EQ(m_Render->GetRenderOptions(), kPaused);
    EXPECT_EQ(m_Graph.Local<int>(m_Block, 0), int(kBefore)) << "play does not store the options";
    EXPECT_FALSE(ColourBits(m_Kit.OpenGL()->ReadBack()) == cleared) << "a fresh snapshot";
}

// No frame is run: the message alone has to store the options.
TEST_F(PauseAntiAliasGLTest, LoadStoresTheCurrentOptions) {
    m_Render->SetRenderOptions(0x1234);
    EXPECT_EQ(m_Graph.SendCallback(m_Block, 11), 0);
    EXPECT_EQ(m_Graph.Local<int>(m_Block, 0), 0x1234);
}

// The recording render context: an off-screen context that cannot be made,
// and full screen.
class PauseAntiAliasRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Render = m_Kit.RenderContext();
        // A missing context is a failure here, not a reason to skip, and a fatal one, so the test
        // body does not run on a null pointer.
        ASSERT_NE(m_Render, nullptr);
        // The player's window is the level's main render context.
        m_Kit.Level()->AddRenderContext(m_Render, TRUE);
        m_Render->SetRenderOptions(kBefore);
        m_Block = AddMirroredBlock(m_Graph, "Pause & AntiAlias", kPins);
        m_Graph.SetInput(m_Block, 0, 1);
        m_Graph.AttachTo(m_Kit.MakeObject("Owner"));
        m_Loop.Watch(m_Graph);
    }
    int Frame(std::initializer_list<int> iInputs) {
        for (int input : iInputs)
            m_Graph.Activate(input);
        m_Loop.Frame();
        return m_Loop.LastResult(m_Block);
    }

    ZMBlockTestContext m_Kit{{.modules = {BBAddons2Module()}, .render = ZMBlockTestRender::Recording}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    // Given no render context, unlike the loop of the OpenGL tests. A test that needs the window
    // drawn calls Render itself.
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock()};
    ZM2_3D::ZMRenderContext *m_Render = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(PauseAntiAliasRecordingTest, AnOffScreenContextThatCannotBeMadeIsReported) {
    // Set only after SetUp, so the window's own context exists and the block's attempt is the one
    // that fails.
    m_Kit.RasterizerLog()->FailOn("Create");
    // Emptied so that the exact comparison below sees only what the block writes.
    m_Kit.Context().ClearConsole();
    EXPECT_EQ(Frame({0}), -6);
    EXPECT_EQ(m_Kit.Context().GetConsoleTexts(),
              std::vector<std::string>{"Error : the window size is too large."});
    // The failure does not undo the pause: the options stay changed although there is no still
    // image.
    EXPECT_EQ(m_Render->GetRenderOptions(), kPaused);
    EXPECT_EQ(m_Kit.Context().GetPlayerRenderContext(), m_Render);
    // Emptied so that the count below covers only the window's next drawing.
    m_Kit.RasterizerLog()->Clear();
    // The window's context is current again: its next frame draws.
    m_Render->Render(ZM_RENDER_CLEARBACK);
    EXPECT_GT(m_Kit.RasterizerLog()->Count("Clear"), 0);
}

TEST_F(PauseAntiAliasRecordingTest, InFullScreenTheBlockNeverPauses) {
    if (m_Render->GoFullScreen(64, 64, 32, m_Render->GetDriverIndex(), 0) != ZMERR_OK ||
        !m_Render->IsFullScreen())
        GTEST_SKIP() << "no full screen here";
    m_Render->SetRenderOptions(kBefore);
    m_Graph.SetInput(m_Block, 0, 1);
    const int stored = 0x2345;
    // Put in by hand as the options to restore. Finding them on the window afterwards shows that
    // the block went the way of "Off" in spite of "On".
    m_Block->SetLocalParameterValue(0, &stored, sizeof stored);
    EXPECT_EQ(Frame({0}), 0);
    EXPECT_EQ(m_Render->GetRenderOptions(), DWORD(stored));
    // The input is used up, so "On" does not stay waiting for a later frame.
    EXPECT_FALSE(m_Block->IsInputActive(0));
}

} // namespace
