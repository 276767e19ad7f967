#pragma once
// The fixture of the tests that draw on an OpenGL render context of
// iWidth x iHeight pixels (EGL, llvmpipe) and read the picture back.

#include "engine/testing/render/ZMGLTestRenderContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

template <int iWidth, int iHeight> class ZMGLTestFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = iWidth;
    static constexpr int kHeight = iHeight;

    void SetUp() override {
        m_GL = std::make_unique<ZMGLTestRenderContext>(kWidth, kHeight);
        m_RenderContext = m_GL->RenderContext();
        ASSERT_NE(m_RenderContext, nullptr);
        ASSERT_TRUE(m_RenderContext->UpdateProjection(TRUE));
    }

    ZMContext &Context() { return m_GL->Context(); }
    ZMRenderManager *Manager() const { return m_GL->Manager(); }
    ZMRasterizerContext *Raster() const { return m_RenderContext->GetRasterizerContext(); }

    std::vector<DWORD> Pixels() {
        std::vector<DWORD> pixels = m_GL->ReadBack();
        EXPECT_EQ(pixels.size(), size_t(kWidth * kHeight));
        return pixels;
    }

    std::unique_ptr<ZMGLTestRenderContext> m_GL;
    ZM2_3D::ZMRenderContext *m_RenderContext = nullptr;
};
