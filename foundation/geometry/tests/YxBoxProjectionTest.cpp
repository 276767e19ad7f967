#include "foundation/geometry/YxBoxProjection.h"
#include "foundation/system/YxProcessor.h"

#include "foundation/testing/YxMathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace mathtest;

namespace {

// Runs f on the plain or the SSE path.
template <class F> void OnPath(bool sse, F f) {
    ScopedPath path(sse);
    f();
}

// View space to clip space: 90 degrees, square, depth 1 to 10, so that a
// view point is inside when |x| <= z, |y| <= z and 1 <= z <= 10.
YxMatrix Projection() {
    YxMatrix m;
    m.Perspective(3.14159265f / 2, 1.0f, 1.0f, 10.0f);
    return m;
}

const YxRect kViewport(0, 0, 640, 480);
const YxRect kUntouched(-5, -5, -5, -5);

YxVector Corner(const YxBbox &b, int k) {
    return {k & 4 ? b.Max.x : b.Min.x, k & 2 ? b.Max.y : b.Min.y, k & 1 ? b.Max.z : b.Min.z};
}

DWORD Flags(const YxVector4 &c) {
    DWORD f = 0;
    f |= c.x < -c.w ? YXCLIP_LEFT : 0;
    f |= c.x > c.w ? YXCLIP_RIGHT : 0;
    f |= c.y > c.w ? YXCLIP_TOP : 0;
    f |= c.y < -c.w ? YXCLIP_BOTTOM : 0;
    f |= c.z < 0 ? YXCLIP_FRONT : 0;
    f |= c.z > c.w ? YXCLIP_BACK : 0;
    return f;
}

// The projection of all eight corners worked out in doubles. The screen
// rectangle takes the corners in front of the eye, or on the SSE path all
// of them with |1/w|.
struct Projected {
    DWORD orFlags = 0, andFlags = ~DWORD(0);
    YxRect screen;
    bool any = false;
};

Projected Reference(const YxMatrix &m, const YxBbox &box, const YxRect &vp, bool allCorners) {
    Projected p;
    const double hw = (vp.right - vp.left) / 2.0, hh = (vp.bottom - vp.top) / 2.0;
    const double start = allCorners ? 1e10 : 1e6;
    double l = start, t = start, r = -start, b = -start;
    for (int k = 0; k < 8; ++k) {
        const YxVector c = Corner(box, k);
        const YxVector4 h = RowTimes(m, c.x, c.y, c.z, 1.0);
        p.orFlags |= Flags(h);
        p.andFlags &= Flags(h);
        if (!allCorners && !(h.w > 0))
            continue;
        const double inv = 1.0 / std::fabs(double(h.w));
        const double sx = h.x * inv * hw + vp.left + hw, sy = vp.top + hh - h.y * inv * hh;
        l = std::fmin(l, sx);
        r = std::fmax(r, sx);
        t = std::fmin(t, sy);
        b = std::fmax(b, sy);
        p.any = true;
    }
    p.screen = YxRect(float(l), float(t), float(r), float(b));
    return p;
}

// What a box in front of the near plane gets: the flagged sides become
// the viewport's.
void WidenFlaggedSides(YxRect &r, DWORD orFlags) {
    if (orFlags & YXCLIP_LEFT)
        r.left = kViewport.left;
    if (orFlags & YXCLIP_RIGHT)
        r.right = kViewport.right;
    if (orFlags & YXCLIP_TOP)
        r.top = kViewport.top;
    if (orFlags & YXCLIP_BOTTOM)
        r.bottom = kViewport.bottom;
}

void ExpectRect(const YxRect &a, const YxRect &b, double tol, const char *what) {
    EXPECT_NEAR(a.left, b.left, tol) << what;
    EXPECT_NEAR(a.top, b.top, tol) << what;
    EXPECT_NEAR(a.right, b.right, tol) << what;
    EXPECT_NEAR(a.bottom, b.bottom, tol) << what;
}

} // namespace

TEST(YxBoxProjection, FlagsResultAndScreen) {
    const YxMatrix m = Projection();
    struct Case {
        const char *what;
        YxBbox box;
        DWORD orFlags, andFlags;
        BOOL visible;
        YxRect screen; // kUntouched when the screen must stay as it was
    };
    // Screen x = 320 + 320 x/z, screen y = 240 - 240 y/z.
    const Case cases[] = {
        {"inside", YxBbox(YxVector(-1, -1, 4), YxVector(2, 1, 4)), 0, 0, TRUE, YxRect(240, 180, 480, 300)},
        {"entirely left", YxBbox(YxVector(-9, -1, 2), YxVector(-5, 1, 4)), YXCLIP_LEFT, YXCLIP_LEFT, FALSE,
         kUntouched},
        {"beyond the far plane", YxBbox(YxVector(-1, -1, 11), YxVector(1, 1, 12)), YXCLIP_BACK, YXCLIP_BACK,
         FALSE, kUntouched},
        {"crossing the right side", YxBbox(YxVector(1, -1, 2), YxVector(3, 1, 2)), YXCLIP_RIGHT, 0, TRUE,
         YxRect(480, 120, 800, 360)},
        {"above and below", YxBbox(YxVector(-1, -5, 2), YxVector(1, 5, 2)), YXCLIP_TOP | YXCLIP_BOTTOM, 0,
         TRUE, YxRect(160, -360, 480, 840)},
        // In front of the near plane: the flagged sides take the viewport's.
        {"straddling the near plane", YxBbox(YxVector(-1, -0.4f, 0.5f), YxVector(0.2f, 0.4f, 2)),
         YXCLIP_FRONT | YXCLIP_LEFT, 0, TRUE, YxRect(0, 48, 448, 432)},
    };
    for (const Case &c : cases) {
        OnPath(false, [&] {
            YxRect screen = kUntouched;
            DWORD orFlags = 1, andFlags = 1;
            EXPECT_EQ(YxProjectBoxToScreen(m, c.box, &kViewport, &screen, orFlags, andFlags), c.visible)
                << c.what;
            EXPECT_EQ(orFlags, c.orFlags) << c.what;
            EXPECT_EQ(andFlags, c.andFlags) << c.what;
            ExpectRect(screen, c.screen, 1e-3, c.what);

            // Without a viewport, or without a screen, only the flags come out.
            screen = kUntouched;
            orFlags = andFlags = 1;
            EXPECT_EQ(YxProjectBoxToScreen(m, c.box, nullptr, &screen, orFlags, andFlags), c.visible)
                << c.what;
            EXPECT_EQ(orFlags, c.orFlags) << c.what;
            EXPECT_EQ(andFlags, c.andFlags) << c.what;
            ExpectRect(screen, kUntouched, 0, c.what);
            EXPECT_EQ(YxProjectBoxToScreen(m, c.box, &kViewport, nullptr, orFlags, andFlags), c.visible)
                << c.what;
        });
    }
}

TEST(YxBoxProjection, CornersBehindTheEyeOnEachPath) {
    const YxMatrix m = Projection();
    // Two corners lie behind the eye (w = z < 0) but the box is not wholly
    // beyond any plane.
    const YxBbox box(YxVector(-0.5f, -0.5f, -2), YxVector(0.5f, 0.5f, 4));
    OnPath(false, [&] {
        YxRect screen;
        DWORD orFlags, andFlags;
        ASSERT_TRUE(YxProjectBoxToScreen(m, box, &kViewport, &screen, orFlags, andFlags));
        EXPECT_TRUE(orFlags & YXCLIP_FRONT);
        const Projected ref = Reference(m, box, kViewport, false);
        EXPECT_EQ(orFlags, ref.orFlags);
        // Only the corners at z = 4 take part, then the flagged sides widen.
        YxRect expected = ref.screen;
        WidenFlaggedSides(expected, orFlags);
        ExpectRect(screen, expected, 1e-3, "plain");
    });
    OnPath(true, [&] {
        YxRect screen;
        DWORD orFlags, andFlags;
        ASSERT_TRUE(YxProjectBoxToScreen(m, box, &kViewport, &screen, orFlags, andFlags));
        const Projected plain = Reference(m, box, kViewport, false);
        const Projected all = Reference(m, box, kViewport, true);
        EXPECT_NE(plain.screen.left, all.screen.left) << "the fixture must tell the paths apart";
        YxRect expected = all.screen;
        WidenFlaggedSides(expected, orFlags);
        ExpectRect(screen, expected, 320 * 2.0 / 4096 * 4, "sse");
    });
}

TEST(YxBoxProjection, NoCornerInFrontLeavesTheStartingValues) {
    // Every corner on the eye plane (w = 0) and none in front of the near
    // plane: visible, yet on the plain path no corner takes part.
    YxMatrix m;
    m.Clear();
    m[0].x = 1;
    m[1].y = 1;
    OnPath(false, [&] {
        YxRect screen;
        DWORD orFlags, andFlags;
        ASSERT_TRUE(YxProjectBoxToScreen(m, YxBbox(YxVector(-1), YxVector(1)), &kViewport, &screen, orFlags,
                                         andFlags));
        EXPECT_EQ(orFlags, DWORD(YXCLIP_LEFT | YXCLIP_RIGHT | YXCLIP_TOP | YXCLIP_BOTTOM));
        ExpectRect(screen, YxRect(1e6f, 1e6f, -1e6f, -1e6f), 0, "no corner takes part");
    });
}

TEST(YxBoxProjection, AgreesWithAllCornersOnRandomBoxes) {
    std::mt19937 rng(145);
    std::uniform_real_distribution<float> side(-8.0f, 8.0f), ahead(-3.0f, 12.0f), size(0.1f, 4.0f);
    int visible = 0, hidden = 0, front = 0;
    for (const bool sse : {false, true}) {
        OnPath(sse, [&] {
            for (int i = 0; i < 2000; ++i) {
                // A box around a random point of view space, seen from a
                // random camera.
                const YxMatrix view = RandomAffine(rng, Kind::Rotation);
                YxMatrix toWorld;
                Yx3DInverseMatrix(toWorld, view);
                const YxMatrix m = Mul(view, Projection());
                const YxVector c = TransformPoint(toWorld, YxVector(side(rng), side(rng), ahead(rng)));
                const YxVector h(size(rng), size(rng), size(rng));
                const YxBbox box(c - h, c + h);
                YxRect screen = kUntouched;
                DWORD orFlags, andFlags;
                const BOOL result = YxProjectBoxToScreen(m, box, &kViewport, &screen, orFlags, andFlags);
                const Projected ref = Reference(m, box, kViewport, sse);
                // Skip boxes with a corner on a clip plane within rounding.
                bool close = false;
                for (int k = 0; k < 8; ++k) {
                    const YxVector p = Corner(box, k);
                    const YxVector4 q = RowTimes(m, p.x, p.y, p.z, 1.0);
                    const double w = std::fabs(q.w) + 1;
                    close |= std::fabs(std::fabs(q.x) - std::fabs(q.w)) < 1e-4 * w ||
                             std::fabs(std::fabs(q.y) - std::fabs(q.w)) < 1e-4 * w ||
                             std::fabs(q.z) < 1e-4 * w || std::fabs(q.z - q.w) < 1e-4 * w ||
                             std::fabs(q.w) < 0.5;
                }
                if (close)
                    continue;
                ASSERT_EQ(orFlags, ref.orFlags) << i;
                ASSERT_EQ(andFlags, ref.andFlags) << i;
                ASSERT_EQ(result, (ref.andFlags & YXCLIP_ALL) == 0) << i;
                if (!result) {
                    ++hidden;
                    if (!(orFlags & YXCLIP_FRONT))
                        ExpectRect(screen, kUntouched, 0, "hidden box");
                    continue;
                }
                ++visible;
                front += (orFlags & YXCLIP_FRONT) != 0;
                YxRect expected = ref.screen;
                if (orFlags & YXCLIP_FRONT)
                    WidenFlaggedSides(expected, orFlags);
                // The SSE path's reciprocal carries about 12 bits.
                const double tol = sse ? 1.0 / 2048 : 1e-4;
                auto near = [&](float got, float want, float center) {
                    EXPECT_NEAR(got, want, tol * (1 + std::fabs(want - center))) << i;
                };
                near(screen.left, expected.left, 320);
                near(screen.right, expected.right, 320);
                near(screen.top, expected.top, 240);
                near(screen.bottom, expected.bottom, 240);
            }
        });
    }
    EXPECT_GT(visible, 500);
    EXPECT_GT(hidden, 500);
    EXPECT_GT(front, 100);
}

namespace {

// Depth z/w = (z - 1) * 10 / 9 / z at view depth z.
double Depth(double z) {
    return (z - 1) * 10 / 9 / z;
}

struct DepthCase {
    const char *what;
    YxBbox box;
    double zMin, zMax;
};

template <size_t N> void ExpectDepths(const YxMatrix &m, const DepthCase (&cases)[N]) {
    for (const DepthCase &c : cases) {
        float zMin = -7, zMax = -7;
        YxComputeBoxDepthRange(m, c.box, zMin, zMax);
        EXPECT_NEAR(zMin, c.zMin, 1e-6) << c.what;
        EXPECT_NEAR(zMax, c.zMax, 1e-6) << c.what;
    }
}

} // namespace

TEST(YxBoxDepthRange, SmallestAndLargestDepth) {
    const DepthCase cases[] = {
        {"in view", YxBbox(YxVector(-1, -1, 2), YxVector(1, 1, 5)), Depth(2), Depth(5)},
        {"crossing the near plane", YxBbox(YxVector(-1, -1, 0.5f), YxVector(1, 1, 5)), Depth(0.5), Depth(5)},
        {"behind the eye", YxBbox(YxVector(-1, -1, -6), YxVector(1, 1, -2)), 0, 0},
        {"around the eye", YxBbox(YxVector(-1, -1, -6), YxVector(1, 1, 4)), 0, Depth(4)},
        {"flat", YxBbox(YxVector(-1, -1, 3), YxVector(1, 1, 3)), Depth(3), Depth(3)},
        // A negative extent counts as flat: only the face at Min.z is used.
        {"inverted in z", YxBbox(YxVector(-1, -1, 6), YxVector(1, 1, 2)), Depth(6), Depth(6)},
    };
    ExpectDepths(Projection(), cases);
}

TEST(YxBoxDepthRange, FlatFacesAreTestedZThenXThenY) {
    // A view looking along +x: depth grows with x.
    YxMatrix view = YxMatrix::Identity();
    view[0].Set(0, 0, 1, 0);
    view[2].Set(1, 0, 0, 0);
    const DepthCase cases[] = {
        {"box", YxBbox(YxVector(2, -1, -1), YxVector(5, 1, 1)), Depth(2), Depth(5)},
        // Inverted on x: flat on x, so only the face at Min.x counts.
        {"inverted on x", YxBbox(YxVector(5, -1, -1), YxVector(2, 1, 1)), Depth(5), Depth(5)},
        // Flat on z is tested first: the face at Min.z keeps both x values.
        {"inverted on x and flat on z", YxBbox(YxVector(5, -1, 1), YxVector(2, 1, 1)), Depth(2), Depth(5)},
    };
    ExpectDepths(Mul(view, Projection()), cases);
}

TEST(YxBoxDepthRange, AgreesWithAllCornersOnRandomBoxes) {
    std::mt19937 rng(1451);
    std::uniform_real_distribution<float> pos(-15.0f, 15.0f), size(0.1f, 6.0f);
    for (int i = 0; i < 2000; ++i) {
        const YxMatrix m = Mul(RandomAffine(rng, Kind::Rotation), Projection());
        const YxVector c(pos(rng), pos(rng), pos(rng)), h(size(rng), size(rng), size(rng));
        const YxBbox box(c - h, c + h);
        double lo = 1e10, hi = -1e10;
        bool close = false;
        for (int k = 0; k < 8; ++k) {
            const YxVector p = Corner(box, k);
            const YxVector4 q = RowTimes(m, p.x, p.y, p.z, 1.0);
            close |= std::fabs(q.w) < 0.05;
            const double d = q.w < 0 ? 0.0 : double(q.z) / q.w;
            lo = std::fmin(lo, d);
            hi = std::fmax(hi, d);
        }
        if (close)
            continue;
        float zMin, zMax;
        YxComputeBoxDepthRange(m, box, zMin, zMax);
        EXPECT_NEAR(zMin, lo, 1e-3 * (1 + std::fabs(lo))) << i;
        EXPECT_NEAR(zMax, hi, 1e-3 * (1 + std::fabs(hi))) << i;
    }
}
