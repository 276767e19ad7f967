/*
 * Renders on a real OpenGL context without a visible window and checks the results as exact pixel
 * values, image sizes and file names. Each test sets a background colour or a scripted key state,
 * calls the render context, then inspects either the buffers read back from the rasterizer or the
 * bitmap files written to a scratch folder. The start path and the key script live outside the
 * fixture, so it resets both around each test. The file checks also need the identify command of
 * ImageMagick on the path.
 */
#include "engine/core/ZMEnginePaths.h"
#include "engine/testing/ZMTestBmpWriter.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "platform/input/input.h"
#include "platform/testing/ScratchFolder.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using RenderContext = ZM2_3D::ZMRenderContext;

namespace {

// Small enough to compare every pixel, and unequal so that swapped width and height show up in the
// size checks.
constexpr int kWidth = 48;
constexpr int kHeight = 32;

// The output of a command, without its last line break.
std::string CommandOutput(const std::string &iCommand) {
    std::string output;
    // If the pipe can't be opened the result stays empty, so a comparison with the expected text
    // fails instead of crashing.
    if (FILE *pipe = popen(iCommand.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof(buffer), pipe))
            output += buffer;
        pclose(pipe);
    }
    // The tool ends its line with a break; dropping one lets the tests compare with plain text
    // such as "48 32".
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// The pixels of an uncompressed 32-bit BMP file as ARGB words, top row first.
std::vector<DWORD> BmpPixels(const std::string &iPath, int iWidth, int iHeight) {
    std::ifstream in(iPath, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<DWORD> pixels;
    // Bytes 10 and 11 hold the low half of the offset to the pixel data, which is enough for
    // headers this small. A file of 14 bytes or fewer gets offset 0 and then fails the size check
    // below.
    const size_t offset = bytes.size() > 14 ? bytes[10] | bytes[11] << 8 : 0;
    if (bytes.size() < offset + size_t(4 * iWidth * iHeight))
        return pixels;
    // The file stores its bottom row first, so reading starts at the last stored row. With 48 by
    // 32 pixels, the first word comes from 4 * 31 * 48 = 5952 bytes past the offset.
    for (int y = iHeight - 1; y >= 0; --y)
        for (int x = 0; x < iWidth; ++x) {
            // The stored order is blue, green, red, alpha, so joining from the low byte up gives
            // ARGB: 00 FF 00 FF becomes 0xFF00FF00.
            const unsigned char *p = &bytes[offset + 4 * size_t(y * iWidth + x)];
            pixels.push_back(DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24);
        }
    return pixels;
}

// A render context of the OpenGL driver on a headless window.
class FrameRenderingGL : public ::testing::Test {
protected:
    void SetUp() override {
        m_GL = std::make_unique<ZMGLTestRenderContext>(kWidth, kHeight);
        m_Context = m_GL->RenderContext();
        ASSERT_NE(m_Context, nullptr);
        m_SavedStartPath = ZMStartPathText();
        inp::ScriptKeyStates({});
    }
    void TearDown() override {
        // Put back because a test may have pointed the start path at a scratch folder that no
        // longer exists.
        ZMStartPathText() = m_SavedStartPath;
        inp::ScriptKeyStates({});
        // m_Context comes from this object and must not be used after this.
        m_GL.reset();
    }
    // The buffer read back as 32-bit words (colour) or 16-bit values widened.
    std::vector<DWORD> ReadBack(YXBUFFER_TYPE iBuffer) {
        ZMRasterizerContext *raster = m_Context->GetRasterizerContext();
        YxImageDesc image;
        // Copying takes two calls: this one, made before image.Image is set, supplies the byte
        // count for the allocation, and the second fills the memory. A count of zero or less, or a
        // different count the second time, gives an empty result.
        const int bytes = raster->CopyToMemoryBuffer(nullptr, iBuffer, image);
        std::vector<BYTE> data(static_cast<size_t>(bytes > 0 ? bytes : 0));
        image.Image = data.data();
        if (bytes <= 0 || raster->CopyToMemoryBuffer(nullptr, iBuffer, image) != bytes)
            return {};
        std::vector<DWORD> values;
        // The pixel size comes from the description the copy filled in: 32 bits give steps of 4
        // bytes, 16 bits steps of 2.
        const int step = image.BitsPerPixel / 8;
        for (int i = 0; i + step <= bytes; i += step)
            values.push_back(step == 4
                                 ? DWORD(data[i] | data[i + 1] << 8 | data[i + 2] << 16 | data[i + 3] << 24)
                                 : DWORD(data[i] | data[i + 1] << 8));
        return values;
    }
    // Clearing takes its colour from this material. The fixed alpha of 1 is why the expected words
    // start with 0xFF.
    void SetBackground(float iRed, float iGreen, float iBlue) {
        m_Context->GetRenderedScene()->GetBackgroundMaterial()->SetDiffuse(
            YxColor(iRed, iGreen, iBlue, 1.0f));
    }

    std::unique_ptr<ZMGLTestRenderContext> m_GL;
    // Borrowed from m_GL, which owns it.
    RenderContext *m_Context = nullptr;
    XString m_SavedStartPath;
};

TEST_F(FrameRenderingGL, RenderClearsEveryPixelToTheBackgroundDepthOneAndStencilZero) {
    SetBackground(1.0f, 1.0f, 1.0f);
    // White, stencil 5 and, on the next line, depth 0.25 all differ from what Render should leave,
    // so a buffer it failed to clear can't pass by chance.
    ASSERT_EQ(m_Context->Clear(ZM_RENDER_CLEARBACK | ZM_RENDER_CLEARZ | ZM_RENDER_CLEARSTENCIL, 5), ZMERR_OK);
    m_Context->GetRasterizerContext()->Clear(ZM_RENDER_CLEARZ, 0, 0.25f, 0, 0, nullptr);
    ASSERT_EQ(ReadBack(YXBUFFER_STENCILBUFFER).front(), 5u) << "the stencil starts elsewhere";

    SetBackground(51.0f / 255.0f, 102.0f / 255.0f, 204.0f / 255.0f);
    ASSERT_EQ(m_Context->Render(ZM_RENDER_USECURRENTSETTINGS), ZMERR_OK);
    // The colour parts are whole multiples of 1/255, so they convert without rounding doubt, here
    // to 0xFF3366CC.
    const DWORD argb = 0xFFu << 24 | 51u << 16 | 102u << 8 | 204u;
    const std::vector<DWORD> colour = ReadBack(YXBUFFER_BACKBUFFER);
    ASSERT_EQ(colour.size(), size_t(kWidth * kHeight));
    for (size_t i = 0; i < colour.size(); ++i)
        ASSERT_EQ(colour[i], argb) << "pixel " << i;
    // Depth is read as 16-bit values, where 1.0 is 0xFFFF.
    for (DWORD depth : ReadBack(YXBUFFER_DEPTHBUFFER))
        ASSERT_EQ(depth, 0xFFFFu);
    for (DWORD stencil : ReadBack(YXBUFFER_STENCILBUFFER))
        ASSERT_EQ(stencil, 0u);
    EXPECT_EQ(m_Context->GetUsedStencilBits(), 0u);
}

TEST_F(FrameRenderingGL, DumpToFileWritesABitmapOfTheSurfaceInTheClearColour) {
    ScratchFolder folder;
    ZMTestBmpWriter writer;
    SetBackground(0.0f, 1.0f, 0.0f);
    ASSERT_EQ(m_Context->Clear(ZM_RENDER_CLEARBACK), ZMERR_OK);
    const std::string path = folder / "frame.bmp";
    ASSERT_EQ(m_Context->DumpToFile(path.c_str(), nullptr, YXBUFFER_BACKBUFFER), ZMERR_OK);
    EXPECT_EQ(CommandOutput("identify -format '%m %w %h' '" + path + "'"), "BMP3 48 32");
    const std::vector<DWORD> pixels = BmpPixels(path, kWidth, kHeight);
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    for (DWORD pixel : pixels)
        ASSERT_EQ(pixel, 0xFF00FF00u);

    // The edges are left, top, right and bottom, so the part is 14 - 4 = 10 wide and 9 - 2 = 7
    // high.
    const YxRect part(4.0f, 2.0f, 14.0f, 9.0f);
    const std::string partPath = folder / "part.bmp";
    ASSERT_EQ(m_Context->DumpToFile(partPath.c_str(), &part, YXBUFFER_BACKBUFFER), ZMERR_OK);
    EXPECT_EQ(CommandOutput("identify -format '%w %h' '" + partPath + "'"), "10 7");
    EXPECT_EQ(m_Context->DumpToFile(nullptr, nullptr, YXBUFFER_BACKBUFFER), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(m_Context->DumpToFile((folder / "frame.unknown").c_str(), nullptr, YXBUFFER_BACKBUFFER),
              ZMERR_NOSAVEPLUGINS)
        << "no writer for the extension";
}

TEST_F(FrameRenderingGL, CtrlAltF10DumpsTheThreeBuffersUnderTheNextFreeNumber) {
    ScratchFolder scratch;
    ZMTestBmpWriter writer;
    // The buffers' words in the folder's path stay as they are.
    const std::string folder = scratch / "Color Depth";
    std::filesystem::create_directories(folder);
    // These folders catch a name made by replacing words in the whole path: Color to Depth would
    // turn "Color Depth" into "Depth Depth", and Depth to Stencil would then give "Stencil
    // Stencil". They must exist, or such a stray write would fail unseen.
    std::filesystem::create_directories(scratch / "Depth Depth");
    std::filesystem::create_directories(scratch / "Stencil Stencil");
    ZMStartPathText() = (folder + "/").c_str();
    // Only the colour names of 000 and 001 are taken, yet all three buffers must share number 002.
    for (const char *taken : {"ZMScreenShot000_Color.bmp", "ZMScreenShot001_Color.bmp"})
        std::ofstream(folder + "/" + taken) << "taken";
    m_GL->Manager()->GetSettings().EnableScreenDump = 1;
    // One step with the three keys held together; Render has to use it up.
    inp::ScriptKeyStates({{inp::kVirtualKeyControl, inp::kVirtualKeyAlt, inp::kVirtualKeyF10}});
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    for (const char *kind : {"Color", "Depth", "Stencil"}) {
        const std::string path = folder + "/ZMScreenShot002_" + kind + ".bmp";
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(CommandOutput("identify -format '%w %h' '" + path + "'"), "48 32") << kind;
    }
    for (const char *other : {"Depth Depth", "Stencil Stencil"})
        EXPECT_TRUE(std::filesystem::is_empty(scratch / other)) << other;
    EXPECT_FALSE(std::filesystem::exists(folder + "/ZMScreenShot003_Color.bmp"));
    EXPECT_EQ(inp::GetScriptedKeyStepsLeft(), 0u) << "the keys were waited for";

    // The first script is spent, so the same keys are given again and the setting is the only
    // thing that differs. A dump would now take number 003.
    inp::ScriptKeyStates({{inp::kVirtualKeyControl, inp::kVirtualKeyAlt, inp::kVirtualKeyF10}});
    m_GL->Manager()->GetSettings().EnableScreenDump = 0;
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    EXPECT_FALSE(std::filesystem::exists(folder + "/ZMScreenShot003_Color.bmp")) << "dumps are off";
}

TEST_F(FrameRenderingGL, TheDebugModeLaysItsTextOverThePresentedFrame) {
    m_GL->Manager()->GetSettings().EnableDebugMode = 1;
    SetBackground(0.0f, 0.0f, 51.0f / 255.0f);
    ASSERT_EQ(m_Context->Clear(ZM_RENDER_CLEARBACK), ZMERR_OK);
    m_Context->SetDebugState(ZM2_3D::ZM_DEBUGRENDER_ON);
    inp::ScriptKeyStates({{inp::kVirtualKeyEnd}});
    ASSERT_EQ(m_Context->BackToFront(), ZMERR_OK);
    int white = 0, background = 0;
    for (DWORD pixel : ReadBack(YXBUFFER_BACKBUFFER)) {
        // The mask ignores alpha for the text, while the background must match in all 32 bits,
        // with 51 as 0x33 in blue.
        white += (pixel & 0xFFFFFF) == 0xFFFFFF;
        background += pixel == 0xFF000033u;
    }
    EXPECT_GT(white, 0) << "the title's ink";
    // More than 768 of the 1536 pixels must keep the clear colour, so an overlay that fills the
    // frame fails.
    EXPECT_GT(background, kWidth * kHeight / 2) << "the frame stays under the text";
}

} // namespace
