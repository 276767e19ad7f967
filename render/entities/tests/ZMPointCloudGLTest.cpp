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

class CloudGL : public ::testing::Test {
protected:
    void SetUp() override {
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
        ASSERT_TRUE(m_RenderContext->UpdateProjection(TRUE));
    }
    void TearDown() override {
        m_Engine.reset();
        wnd::DestroyNode(m_Window);
        KeepMesaDriversLoaded();
    }
    ZMRasterizerContext *Raster() const { return m_RenderContext->GetRasterizerContext(); }

    // The pixel a point of the cloud's space lands on, through the
    // rasterizer's own matrices; false off the surface.
    bool Project(const YxVector &iPoint, int &oX, int &oY) {
        const YxMatrix &view = Raster()->GetViewMatrix();
        const YxMatrix &projection = Raster()->GetProjectionMatrix();
        YxMatrix both;
        Yx3DMultiplyMatrix4(both, view, projection);
        float clip[4];
        for (int c = 0; c < 4; ++c) {
            const auto at = [&](int r) {
                const YxVector4 &row = both[r];
                return c == 0 ? row.x : c == 1 ? row.y : c == 2 ? row.z : row.w;
            };
            clip[c] = iPoint.x * at(0) + iPoint.y * at(1) + iPoint.z * at(2) + at(3);
        }
        const float sx = (clip[0] / clip[3] + 1.0f) * 0.5f * kWidth;
        const float sy = (1.0f - clip[1] / clip[3]) * 0.5f * kHeight;
        oX = int(std::floor(sx));
        oY = int(std::floor(sy));
        return oX >= 0 && oX < kWidth && oY >= 0 && oY < kHeight;
    }
    std::vector<DWORD> Pixels() {
        Raster()->EndScene();
        YxImageDesc image;
        image.Image = nullptr;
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
    // Points near pixel centres in front of the camera, away from pixel edges.
    std::vector<YxVector> points;
    for (int i = 0; i < 40; ++i) {
        const float x = -3.0f + 0.15f * (YxRand() % 40) + 0.0371f;
        const float y = -2.0f + 0.1f * (YxRand() % 40) + 0.0213f;
        points.emplace_back(x, y, 20.0f + 0.01f * i);
    }
    ZM3dPointCloud *cloud = ZMNewTestCloud(m_Engine->Context());
    std::vector<ZMDWORD> colors(points.size(), 0xFFFFFFFF);
    YxVector precision(0, 0, 0);
    ASSERT_TRUE(cloud->CreateFromPoints(int(points.size()), points.data(), nullptr, colors.data(), nullptr,
                                        precision));

    ASSERT_TRUE(Raster()->MakeCurrent(TRUE));
    Raster()->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, kBlack, 1.0f, 0, 0, nullptr);
    Raster()->BeginScene();
    cloud->ModifyMoveableFlags(YX_MOVEABLE_EXTENTSUPTODATE, 0);
    ASSERT_TRUE(cloud->Render(m_RenderContext, 0));
    const std::vector<DWORD> pixels = Pixels();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));

    std::set<std::pair<int, int>> expected, lit;
    for (const ZMStoredPoint &p : ZMStoredPoints(cloud)) {
        int x, y;
        ASSERT_TRUE(Project(p.position, x, y));
        expected.insert({x, y});
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if ((pixels[y * kWidth + x] & 0xFFFFFF) != 0) {
                EXPECT_EQ(pixels[y * kWidth + x], 0xFFF8FCF8u)
                    << "white through 5-6-5, at " << x << ", " << y;
                lit.insert({x, y});
            }
    EXPECT_GT(expected.size(), 20u);
    EXPECT_EQ(lit, expected);
}
