/*
 * Compares picking with pixels that were really drawn: the tests render boxes through OpenGL, read
 * the frame back and ask Pick about the same pixel. The fixture sets up a near box, a far box
 * behind it and a hidden one to the left. Each test renders before it picks, because Pick answers
 * from the last frame.
 */
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "foundation/geometry/YxIntersect.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 32;
// Both colours have FF as their top byte, which PixelAt forces on what it reads, so they can be
// compared directly.
constexpr DWORD kNearColor = 0xFFFF0000;
constexpr DWORD kFarColor = 0xFF0000FF;

// Two overlapping boxes drawn by the OpenGL driver (headless, llvmpipe),
// seen from the origin along +z.
class RenderContextPickGL : public ::testing::Test {
protected:
    void SetUp() override {
        m_GL = std::make_unique<ZMGLTestRenderContext>(kWidth, kHeight);
        m_Context = m_GL->RenderContext();
        ASSERT_NE(m_Context, nullptr);
        // The near box lies within the outline of the far one: seen from the origin its front
        // spans 1 / 9.5, about 0.105, to each side, the far one 2 / 14.5, about 0.138.
        m_Near = Entity("Near", YxVector(0.0f, 0.0f, 10.0f), 1.0f, kNearColor);
        m_Far = Entity("Far", YxVector(0.0f, 0.0f, 15.0f), 2.0f, kFarColor);
        m_Hidden = Entity("Hidden", YxVector(-4.0f, 0.0f, 10.0f), 1.0f, kNearColor);
        m_Hidden->Show(ZMHIDE);
    }
    ZM3dEntity *Entity(const char *iName, const YxVector &iPosition, float iHalf, DWORD iColor) {
        // Half a unit deep to each side, so the near box at 10 has its front face at 9.5.
        const YxBbox box(YxVector(-iHalf, -iHalf, -0.5f), YxVector(iHalf, iHalf, 0.5f));
        ZM3dEntity *entity = ZMCreateTestEntity(
            &m_GL->Context(), iName, ZMCreateTestBoxMesh(&m_GL->Context(), iName, box, iColor), iPosition);
        m_Context->AddObject(entity);
        return entity;
    }
    // The pixel's colour in the last frame (the box rows are symmetric about the middle).
    DWORD PixelAt(int iX, int iY) {
        // A frame of the wrong size yields 0, which can't equal either box colour, as its top byte
        // is not FF.
        const std::vector<DWORD> pixels = m_GL->ReadBack();
        if (pixels.size() != size_t(kWidth * kHeight))
            return 0;
        return (pixels[size_t(iY * kWidth + iX)] & 0x00FFFFFF) | 0xFF000000;
    }
    // Where the ray from the eye through the pixel enters the box.
    float EntryDistance(int iX, int iY, ZM3dEntity *iEntity) {
        // The ray starts at the origin, where the eye is, so the length of the entry point is the
        // distance itself.
        YxVector nearPoint;
        m_Context->ScreenToViewpoint(Yx2DVector(float(iX), float(iY)), &nearPoint);
        YxBbox box = iEntity->GetBoundingBox();
        YxVector entry;
        EXPECT_EQ(YxIntersect::RayBox(YxRay(YxVector(0.0f, 0.0f, 0.0f), nearPoint), box, entry), 1);
        return entry.Magnitude();
    }

    std::unique_ptr<ZMGLTestRenderContext> m_GL;
    ZM2_3D::ZMRenderContext *m_Context = nullptr;
    ZM3dEntity *m_Near = nullptr;
    ZM3dEntity *m_Far = nullptr;
    ZM3dEntity *m_Hidden = nullptr;
};

TEST_F(RenderContextPickGL, PickInsideBothReturnsTheNearerAtItsDistance) {
    ASSERT_EQ(m_Context->Render(0), ZMERR_OK);
    // One pixel off the middle, (25, 17), so the ray is slanted and the expected distance runs
    // along it instead of being the plain depth of 9.5.
    const int x = kWidth / 2 + 1, y = kHeight / 2 + 1;
    EXPECT_EQ(PixelAt(x, y), kNearColor) << "the nearer box covers the point";
    YxIntersectionDesc hit;
    EXPECT_EQ(m_Context->Pick(x, y, &hit, FALSE), m_Near);
    EXPECT_EQ(hit.Object, m_Near);
    EXPECT_EQ(hit.Entity2d, nullptr);
    EXPECT_NEAR(hit.Distance, EntryDistance(x, y, m_Near), 1e-3f);
}

TEST_F(RenderContextPickGL, NothingIsPickedWhereNothingWasDrawn) {
    ASSERT_EQ(m_Context->Render(0), ZMERR_OK);
    // The hidden box lies there, but the last frame did not draw it.
    YxVector centre(-4.0f, 0.0f, 10.0f), screen;
    m_Context->Transform(&screen, &centre);
    const int x = int(screen.x), y = int(screen.y);
    ASSERT_GE(x, 0);
    // Keeps the point at least 8 pixels left of the middle, away from the two visible boxes.
    ASSERT_LT(x, kWidth / 2 - 8);
    EXPECT_NE(PixelAt(x, y), kNearColor);
    EXPECT_EQ(m_Context->Pick(x, y, nullptr, TRUE), nullptr);
    // Picking the box at the same pixel once it is drawn proves that the null above was not due to
    // a badly chosen point.
    m_Hidden->Show(ZMSHOW);
    ASSERT_EQ(m_Context->Render(0), ZMERR_OK);
    EXPECT_EQ(PixelAt(x, y), kNearColor);
    EXPECT_EQ(m_Context->Pick(x, y, nullptr, TRUE), m_Hidden);
}

TEST_F(RenderContextPickGL, AnUnpickableEntityIsSkippedUnlessAskedFor) {
    m_Near->SetPickable(FALSE);
    ASSERT_EQ(m_Context->Render(0), ZMERR_OK);
    const int x = kWidth / 2, y = kHeight / 2;
    // The near box still covers this pixel, yet the pick goes through it to the far one; TRUE as
    // the last argument takes unpickable entities too.
    EXPECT_EQ(m_Context->Pick(x, y, nullptr, FALSE), m_Far);
    EXPECT_EQ(m_Context->Pick(x, y, nullptr, TRUE), m_Near);
}

} // namespace
