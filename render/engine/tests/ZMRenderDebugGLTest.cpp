#include "engine/testing/render/ZMTestRenderEngine.h"
#include "platform/testing/MesaDrivers.h"
#include "platform/window/window.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/opengl/ZMGLRasterizer.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;

class DebugDrawingGL : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ZMRasterizerInfo info;
        ZMGLRasterizerInfo(&info);
        m_Engine = std::make_unique<ZMTestRenderEngine>(std::vector<ZMRasterizerInfo>{info});
        m_Window = wnd::CreateNode("Render", "Render", nullptr, nullptr, sys::Rect{0, 0, kWidth, kHeight}, 0);
        ASSERT_GE(m_Engine->Manager()->GetRenderDriverCount(), 1);
        m_Context = static_cast<ZM2_3D::ZMRenderContext *>(
            m_Engine->Manager()->CreateRenderContext(m_Window, 0, nullptr, FALSE, 32, 24, 8));
        ASSERT_NE(m_Context, nullptr);
    }
    void TearDown() override {
        m_Engine.reset();
        wnd::DestroyNode(m_Window);
        KeepMesaDriversLoaded();
    }
    // The colour buffer as ARGB words, top row first.
    std::vector<DWORD> ReadBack() {
        ZMRasterizerContext *raster = m_Context->GetRasterizerContext();
        YxImageDesc image;
        const int bytes = raster->CopyToMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image);
        std::vector<DWORD> pixels(static_cast<size_t>(bytes > 0 ? bytes / 4 : 0));
        image.Image = reinterpret_cast<BYTE *>(pixels.data());
        if (bytes <= 0 || raster->CopyToMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image) != bytes)
            return {};
        return pixels;
    }

    std::unique_ptr<ZMTestRenderEngine> m_Engine;
    wnd::Node *m_Window = nullptr;
    ZM2_3D::ZMRenderContext *m_Context = nullptr;
};

TEST_F(DebugDrawingGL, AFilledRectangleCoversExactlyItsPixels) {
    m_Context->GetRenderedScene()->GetBackgroundMaterial()->SetDiffuse(YxColor(0.0f, 0.0f, 0.2f, 1.0f));
    const YxRect rect(8, 4, 20, 12);
    const DWORD green = 0xFF00FF00;
    m_Engine->Manager()->RegisterFillRectangle(rect, green);
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    const std::vector<DWORD> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= 8 && x < 20 && y >= 4 && y < 12;
            const DWORD pixel = pixels[size_t(y * kWidth + x)];
            if (inside)
                ASSERT_EQ(pixel, green) << x << ", " << y;
            else
                ASSERT_EQ(pixel, 0xFF000033u) << x << ", " << y;
        }
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    for (DWORD pixel : ReadBack())
        ASSERT_EQ(pixel, 0xFF000033u) << "drawn once";
}

} // namespace
