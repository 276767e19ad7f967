// A point system drawn by the OpenGL rasterizer (EGL, llvmpipe): the one
// particle lights the pixel its position projects to, in its colour, and
// every other pixel keeps the background. The picture read back is compared
// with the one the test expects by ImageMagick's "compare" and pixel by pixel.

#include "blocks/particles/tests/ParticleRenderFixture.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "platform/testing/ScratchFolder.h"
#include "rasterizers/common/ZMRasterizerContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr DWORD kBackground = 0xFF102030;
constexpr int kSize = 64;

// A binary PPM of the 32-bit ARGB pixels, top row first.
void WritePpm(const std::string &iPath, const std::vector<DWORD> &iPixels) {
    std::ofstream file(iPath, std::ios::binary);
    file << "P6\n" << kSize << " " << kSize << "\n255\n";
    for (DWORD pixel : iPixels) {
        const char rgb[] = {char((pixel >> 16) & 0xFF), char((pixel >> 8) & 0xFF), char(pixel & 0xFF)};
        file.write(rgb, 3);
    }
}

// The number of pixels ImageMagick finds different; -1 when it cannot run.
int CompareImages(const std::string &iActual, const std::string &iExpected, const std::string &iOutput) {
    const std::string command =
        "compare -metric AE '" + iActual + "' '" + iExpected + "' null: 2> '" + iOutput + "'";
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return -1;
    std::ifstream result(iOutput);
    double different = -1;
    result >> different;
    return result ? static_cast<int>(different) : -1;
}

class ParticleRenderGL : public ParticleRenderFixture {
protected:
    ParticleRenderGL() : ParticleRenderFixture(ZMBlockTestRender::OpenGL) {}
};

TEST_F(ParticleRenderGL, APointParticleLightsTheProjectedPixelInItsColour) {
    ASSERT_NE(RenderContext(), nullptr);
    ASSERT_TRUE(RenderContext()->UpdateProjection(TRUE));
    SetLocal(m_Behavior, kSourceBlendSetting, YXBLEND_ONE);
    SetLocal(m_Behavior, kDestinationBlendSetting, YXBLEND_ZERO);
    Emit(1, PR_POINT);
    Particle &particle = *Live()[0];
    // The projection is affine across a plane of constant depth: the point
    // is put on the centre of pixel (41, 22).
    const float depth = 6;
    const Yx2DVector origin = m_Kit.OpenGL()->ProjectToPixels(YxVector(0, 0, depth));
    const Yx2DVector unit = m_Kit.OpenGL()->ProjectToPixels(YxVector(1, 1, depth));
    const YxVector position((41.5f - origin.x) / (unit.x - origin.x),
                            (22.5f - origin.y) / (unit.y - origin.y), depth);
    particle.position = YxVector4(position.x, position.y, position.z, 0);
    particle.colour = YxColor(1, 0.5f, 0.25f, 1);

    ZMRasterizerContext *raster = RenderContext()->GetRasterizerContext();
    ASSERT_TRUE(raster->MakeCurrent(TRUE));
    raster->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, kBackground, 1.0f, 0, 0, nullptr);
    raster->BeginScene();
    raster->SetTransformMatrix(YXTRANSFORM_VIEW, YxMatrix::Identity());
    RenderContext()->SetWorldTransformationMatrix(m_Owner->GetWorldMatrix());
    EXPECT_EQ(ParticleDrawPoints(RenderContext(), m_Owner, m_Emitter), 0);
    raster->EndScene();
    const std::vector<DWORD> pixels = m_Kit.OpenGL()->ReadBack();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));

    const Yx2DVector projected = m_Kit.OpenGL()->ProjectToPixels(position);
    const int x = static_cast<int>(std::floor(projected.x)), y = static_cast<int>(std::floor(projected.y));
    ASSERT_TRUE(x >= 0 && x < kSize && y >= 0 && y < kSize) << projected.x << ", " << projected.y;
    const float fx = projected.x - static_cast<float>(x), fy = projected.y - static_cast<float>(y);
    ASSERT_TRUE(fx > 0.1f && fx < 0.9f && fy > 0.1f && fy < 0.9f) << "clear of pixel edges";
    std::vector<DWORD> expected(pixels.size(), kBackground);
    expected[size_t(y * kSize + x)] = particle.colour.GetRGBA() | 0xFF000000;

    ScratchFolder folder;
    const std::string actualPath = folder / "drawn.ppm", expectedPath = folder / "expected.ppm";
    WritePpm(actualPath, pixels);
    WritePpm(expectedPath, expected);
    EXPECT_EQ(CompareImages(actualPath, expectedPath, folder / "compare.txt"), 0);
    for (size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i] & 0xFFFFFF, expected[i] & 0xFFFFFF) << i % kSize << ", " << i / kSize;
}

} // namespace
