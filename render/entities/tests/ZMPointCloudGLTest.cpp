// A point cloud drawn by the OpenGL rasterizer (EGL, llvmpipe): the lit
// pixels are exactly those its stored points project to.
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "platform/testing/MesaDrivers.h"
#include "platform/window/window.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/opengl/ZMGLRasterizer.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/tests/ZMPointCloudTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

constexpr DWORD kBlack = 0xFF000000;
constexpr int kWidth = 80;
constexpr int kHeight = 60;

// Project and Unproject are inverses built on the same matrix. The test uses one to place points
// on chosen pixels and the other to predict where the stored points land, so both depend on the
// camera and projection set up here.
class CloudGL : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the engine is created, because Mesa reads it when the driver is loaded.
        // Software rendering keeps the pixels independent of the machine's graphics card.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ZMRasterizerInfo info;
        ZMGLRasterizerInfo(&info);
        m_Engine = std::make_unique<ZMTestRenderEngine>(std::vector<ZMRasterizerInfo>{info});
        m_Window = wnd::CreateNode("Render", "Render", nullptr, nullptr, sys::Rect{0, 0, kWidth, kHeight}, 0);
        ASSERT_GE(m_Engine->Manager()->GetRenderDriverCount(), 1);
        const ZMIntRect rect{0, 0, kWidth, kHeight};
        m_RenderContext = static_cast<ZM2_3D::ZMRenderContext *>(
            m_Engine->Manager()->CreateRenderContext(m_Window, 0, &rect, FALSE, 32, 24, 8));
        ASSERT_NE(m_RenderContext, nullptr);
        ZMCamera *camera = static_cast<ZMCamera *>(m_Engine->Context().CreateObject(ZMCID_CAMERA, "Eye"));
        m_RenderContext->AddObject(camera);
        m_RenderContext->AttachViewpointToCamera(camera);
        // Brings the rasterizer's matrices in line with the camera; ViewProjection reads them from
        // there.
        ASSERT_TRUE(m_RenderContext->UpdateProjection(TRUE));
    }
    void TearDown() override {
        // The engine goes before the window its render context was created on. From here on
        // m_RenderContext, a plain pointer, must not be used.
        m_Engine.reset();
        wnd::DestroyNode(m_Window);
        KeepMesaDriversLoaded();
    }
    ZMRasterizerContext *Raster() const { return m_RenderContext->GetRasterizerContext(); }

    // The view and projection of the rasterizer, as one matrix.
    YxMatrix ViewProjection() {
        YxMatrix both;
        Yx3DMultiplyMatrix4(both, Raster()->GetViewMatrix(), Raster()->GetProjectionMatrix());
        return both;
    }
    static float Column(const YxVector4 &iRow, int iColumn) {
        return iColumn == 0 ? iRow.x : iColumn == 1 ? iRow.y : iColumn == 2 ? iRow.z : iRow.w;
    }
    // The pixel a point of the cloud's space lands on; false off the surface.
    bool Project(const YxVector &iPoint, int &oX, int &oY) {
        const YxMatrix m = ViewProjection();
        float clip[4];
        for (int c = 0; c < 4; ++c)
            clip[c] = iPoint.x * Column(m[0], c) + iPoint.y * Column(m[1], c) + iPoint.z * Column(m[2], c) +
                      Column(m[3], c);
        // Dividing by w gives -1 to 1, which is scaled to pixels: 0 becomes 40 of 80. floor
        // matters just left of the surface, where -0.3 becomes -1 and is rejected; a plain cast
        // would give pixel 0. The point must lie in front of the camera, so that w is not zero.
        oX = int(std::floor((clip[0] / clip[3] + 1.0f) * 0.5f * kWidth));
        // Clip space counts y upwards and pixel rows downwards, hence the flip: 0.5 gives row 15
        // of 60.
        oY = int(std::floor((1.0f - clip[1] / clip[3]) * 0.5f * kHeight));
        return oX >= 0 && oX < kWidth && oY >= 0 && oY < kHeight;
    }
    // The point at depth iZ that projects onto the centre of pixel (iX, iY).
    YxVector Unproject(int iX, int iY, float iZ) {
        const YxMatrix m = ViewProjection();
        // The added 0.5 aims at the pixel's centre: column 40 gives 40.5 / 80 * 2 - 1 = 0.0125. It
        // leaves half a pixel of room on either side for rounding.
        const float nx = (iX + 0.5f) / kWidth * 2.0f - 1.0f;
        const float ny = 1.0f - (iY + 0.5f) / kHeight * 2.0f;
        // clip.c - n * clip.w = 0 for c = x, y: two equations in the point's x and y.
        const auto row = [&](int c, float n, float &a, float &b, float &k) {
            a = Column(m[0], c) - n * Column(m[0], 3);
            b = Column(m[1], c) - n * Column(m[1], 3);
            k = -(iZ * (Column(m[2], c) - n * Column(m[2], 3)) + Column(m[3], c) - n * Column(m[3], 3));
        };
        float a1, b1, k1, a2, b2, k2;
        row(0, nx, a1, b1, k1);
        row(1, ny, a2, b2, k2);
        // Cramer's rule for the two equations a * x + b * y = k.
        const float det = a1 * b2 - a2 * b1;
        return YxVector((k1 * b2 - k2 * b1) / det, (a1 * k2 - a2 * k1) / det, iZ);
    }
    std::vector<DWORD> Pixels() {
        Raster()->EndScene();
        YxImageDesc image;
        image.Image = nullptr;
        // The call without an image only returns the size in bytes; the second call fills the
        // buffer allocated from it.
        const int bytes = Raster()->CopyToMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image);
        std::vector<DWORD> pixels(size_t(bytes) / sizeof(DWORD));
        image.Image = reinterpret_cast<BYTE *>(pixels.data());
        EXPECT_EQ(Raster()->CopyToMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image), bytes);
        return pixels;
    }

    std::unique_ptr<ZMTestRenderEngine> m_Engine;
    wnd::Node *m_Window = nullptr;
    ZM2_3D::ZMRenderContext *m_RenderContext = nullptr;
};

} // namespace

TEST_F(CloudGL, PointsLightThePixelsTheyProjectTo) {
    // Points on pixel centres in front of the camera, at slightly different depths.
    std::set<std::pair<int, int>> targets;
    std::vector<YxVector> points;
    for (int i = 0; i < 40; ++i) {
        // x stays within 25 to 54 and y within 18 to 41, well inside the surface. The pair repeats
        // only after 120 steps, the least common multiple of 30 and 24, so the 40 pixels differ.
        const int x = 25 + (i * 7) % 30, y = 18 + (i * 11) % 24;
        if (targets.insert({x, y}).second)
            points.push_back(Unproject(x, y, 20.0f + 0.05f * i));
    }
    ZM3dPointCloud *cloud = ZMNewTestCloud(m_Engine->Context());
    std::vector<ZMDWORD> colors(points.size(), 0xFFFFFFFF);
    YxVector precision(0, 0, 0);
    ASSERT_TRUE(cloud->CreateFromPoints(int(points.size()), points.data(), nullptr, colors.data(), nullptr,
                                        precision));

    ASSERT_TRUE(Raster()->MakeCurrent(TRUE));
    // With a black background, a pixel that is not black afterwards was drawn by the cloud.
    Raster()->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, kBlack, 1.0f, 0, 0, nullptr);
    Raster()->BeginScene();
    cloud->ModifyMoveableFlags(YX_MOVEABLE_EXTENTSUPTODATE, 0);
    ASSERT_TRUE(cloud->Render(m_RenderContext, 0));
    const std::vector<DWORD> pixels = Pixels();
    // 80 x 60 = 4800 pixels without padding between rows, which the index y * kWidth + x below
    // relies on.
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));

    std::set<std::pair<int, int>> expected, lit;
    // The prediction uses the positions read back from the cloud, not those passed in, as storing
    // may round them.
    for (const ZMStoredPoint &p : ZMStoredPoints(cloud)) {
        int x, y;
        ASSERT_TRUE(Project(p.position, x, y));
        expected.insert({x, y});
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if ((pixels[y * kWidth + x] & 0xFFFFFF) != 0) {
                // White keeps 5, 6 and 5 bits per channel: 31 * 8 = 0xF8 and 63 * 4 = 0xFC. The
                // test above masks out alpha, which is also set in the black background.
                EXPECT_EQ(pixels[y * kWidth + x], 0xFFF8FCF8u)
                    << "white through 5-6-5, at " << x << ", " << y;
                lit.insert({x, y});
            }
    EXPECT_EQ(expected, targets) << "the stored points stay on their pixels";
    EXPECT_GT(expected.size(), 20u);
    // Equality of the sets works both ways: no point is missing and no stray pixel is lit.
    EXPECT_EQ(lit, expected);
}
