/*
 * Checks the geometry, vertex flags, render states and world matrix of the shapes that the render
 * manager draws at once, without a queue. Each test clears the log, calls one Draw method and
 * reads the recorded calls back as draws, whose Sequence gives the vertices in the order they are
 * joined. Boxes, points and frustums are compared as sets of edges, so the order of drawing is
 * free there. Arrows, circles, trajectories and screen shapes are compared vertex by vertex
 * against positions worked out in the test.
 */
#include "render/engine/tests/ZMRenderDebugFixture.h"

#include <bit>
#include <functional>
#include <map>
#include <numbers>
#include <string>

namespace {

constexpr DWORD kColor = 0xFF336699;
// World and screen shapes differ in the lowest bit of their flags only.
constexpr DWORD kWorldFlags = 0x15;
constexpr DWORD kScreenFlags = 0x14;

// One row for each shape, so that the rules common to all of them are checked by a single loop. A
// new shape needs only a new row in ImmediateCases.
struct ImmediateCase {
    const char *name;
    DWORD flags;
    // Whether the shape is drawn with the transform (else the identity).
    bool transformed;
    // The screen shapes take no transform, so their lambdas leave the last argument unnamed and
    // the test expects the identity for them.
    std::function<void(ZMRenderManager *, ZM2_3D::ZMRenderContext *, const YxMatrix *)> draw;
};

const std::vector<ImmediateCase> &ImmediateCases() {
    // Built at the first call and kept until the program ends, so the reference returned stays
    // valid.
    static const std::vector<ImmediateCase> cases = {
        {"AABB", kWorldFlags, true,
         [](auto *m, auto *c, auto *t) {
             m->DrawAABB(c, YxBbox(YxVector(0, 0, 0), YxVector(1, 1, 1)), kColor, t);
         }},
        {"Normal", kWorldFlags, true,
         [](auto *m, auto *c, auto *t) {
             m->DrawNormal(c, YxRay(YxVector(0, 0, 0), YxVector(0, 2, 0)), kColor, t);
         }},
        {"Point", kWorldFlags, true,
         [](auto *m, auto *c, auto *t) { m->DrawPoint(c, YxVector(1, 2, 3), kColor, t); }},
        {"Plane", kWorldFlags, true,
         [](auto *m, auto *c, auto *t) {
             m->DrawPlane(c, YxPlane(YxVector(0, 0, 1), 0.0f), YxVector(1, 1, 1), kColor, t);
         }},
        {"Frustum", kWorldFlags, true,
         [](auto *m, auto *c, auto *t) { m->DrawFrustum(c, YxFrustum(), kColor, t); }},
        {"Sphere", kWorldFlags, true,
         [](auto *m, auto *c, auto *t) {
             m->DrawSphere(c, YxSphere(YxVector(0, 0, 0), 1.0f), kColor, t, 8);
         }},
        {"Parabolic", kWorldFlags, true,
         [](auto *m, auto *c, auto *t) {
             m->DrawParabolic(c, YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(0, -1, 0), 1.0f, 4, kColor,
                              t);
         }},
        {"Point2D", kScreenFlags, false,
         [](auto *m, auto *c, auto *) { m->DrawPoint2D(c, Yx2DVector(3, 4), kColor); }},
        {"Rectangle", kScreenFlags, false,
         [](auto *m, auto *c, auto *) { m->DrawRectangle(c, YxRect(1, 2, 3, 4), kColor); }},
        {"FillRectangle", kScreenFlags, false,
         [](auto *m, auto *c, auto *) { m->DrawFillRectangle(c, YxRect(1, 2, 3, 4), kColor); }},
    };
    return cases;
}

using DebugShapes = DebugDrawTest;

TEST_F(DebugShapes, EveryShapeUnbindsStageZeroFirstAndDrawsItsColourInItsVertexFormat) {
    const YxMatrix transform = Translation(5, 6, 7);
    for (const ImmediateCase &shape : ImmediateCases()) {
        SCOPED_TRACE(shape.name);
        // A matrix that no shape should draw with. A shape that left the world matrix alone would
        // show this translation, which is neither the transform given nor the identity.
        Context()->SetWorldTransformationMatrix(Translation(9, 9, 9));
        Log().Clear();
        shape.draw(Manager(), Context(), &transform);
        const auto &calls = Log().GetCalls();
        // The number of calls stands for "not found". If stage 0 is never unbound, unbind keeps
        // that number, which is above any index of a draw, and the comparison below fails as it
        // should.
        size_t unbind = calls.size(), firstDraw = calls.size();
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].name == "SetTexture" && calls[i].args == std::vector<DWORD>{0, 0} &&
                unbind == calls.size())
                unbind = i;
            if (calls[i].name == "DrawPrimitive" && firstDraw == calls.size())
                firstDraw = i;
        }
        ASSERT_LT(firstDraw, calls.size()) << "something is drawn";
        EXPECT_LT(unbind, firstDraw) << "stage 0 is left without a texture before drawing";
        for (const RecordedDraw &draw : Draws()) {
            EXPECT_EQ(draw.flags, shape.flags);
            for (DWORD color : draw.colors)
                EXPECT_EQ(color, kColor);
            EXPECT_TRUE(SameMatrix(draw.world, shape.transformed ? transform : YxMatrix::Identity()));
        }
    }
}

// Ten vertices in a strip make nine segments and six in a list make three, twelve in all. As the
// twelve edges of the box must all be found among them, no edge is drawn twice.
TEST_F(DebugShapes, ABoxDrawsItsTwelveEdgesAsAStripOfTenVerticesAndThreeLines) {
    const YxBbox box(YxVector(1, 2, 3), YxVector(4, 6, 8));
    Log().Clear();
    Manager()->DrawAABB(Context(), box, kColor);
    const std::vector<RecordedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].type, DWORD(YXPRIMITIVE_LINESTRIP));
    EXPECT_EQ(draws[0].Sequence().size(), 10u);
    EXPECT_EQ(draws[1].type, DWORD(YXPRIMITIVE_LINELIST));
    EXPECT_EQ(draws[1].Sequence().size(), 6u);
    // The box's edges join corners that differ on one axis only.
    std::set<Edge> expected;
    // The bits of a corner number choose the side on each axis: bit 0 for x, bit 1 for y, bit 2
    // for z. Corners 0 (1, 2, 3) and 4 (1, 2, 8) differ in one bit and make an edge. Corners 0 and
    // 3 differ in two and would make the diagonal of a face, which is left out.
    const float xs[] = {1, 4}, ys[] = {2, 6}, zs[] = {3, 8};
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b)
            if (std::popcount(unsigned(a ^ b)) == 1)
                expected.insert(EdgeOf(YxVector(xs[a & 1], ys[(a >> 1) & 1], zs[a >> 2]),
                                       YxVector(xs[b & 1], ys[(b >> 1) & 1], zs[b >> 2])));
    ASSERT_EQ(expected.size(), 12u);
    EXPECT_EQ(EdgesOf(draws), expected);
}

// The line from the origin to the tip, then two lines from the tip to the
// arrow head's ends: 0.8 of the length back along the ray and 0.1 of it to
// either side.
void ExpectArrow(const std::vector<YxVector> &iLines, const YxVector &iOrigin, const YxVector &iDirection) {
    // At least six and not exactly six, because a plane draws its patch after the arrow in the
    // same list. A failure here leaves only this helper, and the calling test goes on.
    ASSERT_GE(iLines.size(), 6u);
    const YxVector tip = iOrigin + iDirection;
    const float length = iDirection.Magnitude();
    ExpectNear(iLines[0], iOrigin, "origin");
    ExpectNear(iLines[1], tip, "tip");
    ExpectNear(iLines[2], tip, "first head line starts at the tip");
    ExpectNear(iLines[4], tip, "second head line starts at the tip");
    // The direction must not be zero here, so the arrow of length zero has a test of its own that
    // does without this helper.
    const YxVector unit = iDirection * (1.0f / length);
    // Each end is split into a part along the ray and the rest at right angles to it. For a ray of
    // length 4 the parts must be 3.2 and 0.4.
    for (const YxVector &end : {iLines[3], iLines[5]}) {
        const YxVector offset = end - iOrigin;
        const float along = DotProduct(offset, unit);
        EXPECT_NEAR(along, 0.8f * length, 1e-4f);
        EXPECT_NEAR((offset - unit * along).Magnitude(), 0.1f * length, 1e-4f);
    }
    // The lengths above would also fit two ends on the same side. Their middle lies on the ray
    // only if they are opposite each other.
    ExpectNear((iLines[3] + iLines[5]) * 0.5f, iOrigin + iDirection * 0.8f, "the head is symmetric");
}

TEST_F(DebugShapes, ANormalIsAnArrowOfThreeLinesOverFourVertices) {
    // The second vector of a ray is its end point, not its direction: (1, 1, 1) and (1, 1, 5) give
    // the direction (0, 0, 4). The rays run along z, diagonally and down y, since the side on
    // which the head is spread has to be found for any direction.
    const YxRay rays[] = {YxRay(YxVector(1, 1, 1), YxVector(1, 1, 5)),
                          YxRay(YxVector(0, 0, 0), YxVector(2, 2, 2)),
                          YxRay(YxVector(-3, 0, 2), YxVector(-3, -10, 2))};
    for (const YxRay &ray : rays) {
        Log().Clear();
        Manager()->DrawNormal(Context(), ray, kColor);
        const std::vector<RecordedDraw> draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].type, DWORD(YXPRIMITIVE_LINELIST));
        // Origin, tip and the two head ends are stored once each, and the indices use the tip
        // three times to make the six line ends.
        EXPECT_EQ(draws[0].positions.size(), 4u);
        ExpectArrow(draws[0].Sequence(), ray.m_Origin, ray.m_Direction);
    }
}

TEST_F(DebugShapes, ANormalOfLengthZeroStaysOnItsOrigin) {
    Log().Clear();
    // Start and end are equal, so the direction is zero and dividing by its length would give NaN.
    // The arrow is still drawn, with all its vertices on the origin; at(0) would throw if there
    // were no draw.
    Manager()->DrawNormal(Context(), YxRay(YxVector(1, 2, 3), YxVector(1, 2, 3)), kColor);
    for (const YxVector &p : Draws().at(0).Sequence())
        ExpectNear(p, YxVector(1, 2, 3), "no NaN from a zero direction");
}

// Shared by the point, plane and sphere tests. A state that was never set is a failure too, even
// where its value would happen to be right.
void ExpectShapeStates(const std::map<DWORD, DWORD> &iStates) {
    const std::map<DWORD, DWORD> expected = {{137, 0}, {29, 0}, {15, 0}, {22, 3}, {8, 3},
                                             {9, 1},   {27, 0}, {7, 1},  {14, 1}};
    for (const auto &[state, value] : expected) {
        ASSERT_TRUE(iStates.count(state)) << "state " << state;
        EXPECT_EQ(iStates.at(state), value) << "state " << state;
    }
}

TEST_F(DebugShapes, APointIsThreeLinesOfLengthTwoAlongTheAxes) {
    Log().Clear();
    Manager()->DrawPoint(Context(), YxVector(1, 2, 3), kColor);
    ExpectShapeStates(m_Recording.RenderStates());
    const std::vector<RecordedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, DWORD(YXPRIMITIVE_LINELIST));
    // Each line reaches 1 to either side of the point: from (1, 2, 3) the one along x runs from 0
    // to 2.
    const std::set<Edge> expected = {EdgeOf(YxVector(0, 2, 3), YxVector(2, 2, 3)),
                                     EdgeOf(YxVector(1, 1, 3), YxVector(1, 3, 3)),
                                     EdgeOf(YxVector(1, 2, 2), YxVector(1, 2, 4))};
    EXPECT_EQ(EdgesOf(draws), expected);
    // A set of edges would hide a line drawn twice, so the number of vertices is checked as well.
    EXPECT_EQ(draws[0].Sequence().size(), 6u);
}

TEST_F(DebugShapes, APlaneDrawsItsNormalAtThePointProjectedOntoItAndAPatchOfItself) {
    struct Case {
        YxPlane plane;
        YxVector point;
    };
    const Case cases[] = {{YxPlane(YxVector(0, 1, 0), -2.0f), YxVector(3, 7, 1)},
                          {YxPlane(Normalize(YxVector(1, 1, 0)), 1.0f), YxVector(2, 0, 5)},
                          {YxPlane(YxVector(0, 0, 2), 0.0f), YxVector(1, 1, 1)}};
    for (const Case &c : cases) {
        Log().Clear();
        Manager()->DrawPlane(Context(), c.plane, c.point, kColor);
        ExpectShapeStates(m_Recording.RenderStates());
        const std::vector<RecordedDraw> draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].type, DWORD(YXPRIMITIVE_LINELIST));
        EXPECT_EQ(draws[0].positions.size(), 8u);
        // Six indices for the three lines of the arrow and four for the two lines of the patch. Of
        // the eight vertices, four belong to each.
        EXPECT_EQ(draws[0].indices.size(), 10u);
        const YxVector &n = c.plane.m_Normal;
        // The signed distance times the normal is taken off the point. In the first case it is 7 -
        // 2 = 5, so (3, 7, 1) goes to (3, 2, 1), and the arrow runs from there to (3, 3, 1).
        const YxVector foot = c.point - n * (DotProduct(n, c.point) + c.plane.m_D);
        const std::vector<YxVector> lines = draws[0].Sequence();
        ExpectArrow(lines, foot, n);
        // Two lines of the patch lie in the plane through the foot.
        for (size_t i = 6; i < lines.size(); i += 2) {
            EXPECT_NEAR(DotProduct(lines[i] - foot, n), 0.0f, 1e-4f);
            EXPECT_NEAR(DotProduct(lines[i + 1] - foot, n), 0.0f, 1e-4f);
            ExpectNear((lines[i] + lines[i + 1]) * 0.5f, foot, "centred on the foot");
        }
    }
}

// Three edges meet at each corner, an odd number, so a single strip cannot cover all twelve
// without going over some again. Its sixteen segments retrace four, which the comparison of sets
// allows.
TEST_F(DebugShapes, AFrustumJoinsItsEightCornersByOneStripOfSeventeenIndices) {
    const YxFrustum frustum(YxVector(1, 2, 3), YxVector(1, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 1), 1.0f,
                            10.0f, 1.0f, 0.75f);
    YxVector corners[8];
    frustum.ComputeVertices(corners);
    Log().Clear();
    Manager()->DrawFrustum(Context(), frustum, kColor);
    const std::vector<RecordedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, DWORD(YXPRIMITIVE_LINESTRIP));
    EXPECT_EQ(draws[0].positions.size(), 8u);
    EXPECT_EQ(draws[0].indices.size(), 17u);
    std::set<Edge> expected;
    // ComputeVertices gives one end of the frustum as corners 0 to 3 in ring order and the other
    // as 4 to 7, with corner i facing corner 4 + i. The strip depends on that numbering.
    for (int i = 0; i < 4; ++i) {
        expected.insert(EdgeOf(corners[i], corners[(i + 1) % 4]));
        expected.insert(EdgeOf(corners[4 + i], corners[4 + (i + 1) % 4]));
        expected.insert(EdgeOf(corners[i], corners[4 + i]));
    }
    EXPECT_EQ(EdgesOf(draws), expected);
}

TEST_F(DebugShapes, ASphereIsThreeCirclesOfNVerticesAtEqualAngles) {
    const YxVector c(1, 2, 3);
    const float r = 2.0f;
    // With 2 vertices both lie at the same angle, the smallest count that is still drawn. With 9
    // they stand 45 degrees apart.
    for (int n : {2, 9, 32}) {
        SCOPED_TRACE(n);
        Log().Clear();
        Manager()->DrawSphere(Context(), YxSphere(c, r), kColor, nullptr, n);
        ExpectShapeStates(m_Recording.RenderStates());
        const std::vector<RecordedDraw> draws = Draws();
        ASSERT_EQ(draws.size(), 3u);
        for (int plane = 0; plane < 3; ++plane) {
            EXPECT_EQ(draws[plane].type, DWORD(YXPRIMITIVE_LINESTRIP));
            const std::vector<YxVector> points = draws[plane].Sequence();
            ASSERT_EQ(points.size(), size_t(n));
            for (int k = 0; k < n; ++k) {
                // The division is by n - 1, so the last vertex falls on the first and closes the
                // strip. With n = 9, k = 2 is a quarter turn and k = 8 the full one. In the first
                // circle k = 2 is (1, 4, 3), straight above the centre in y.
                const double a = 2.0 * std::numbers::pi * k / (n - 1);
                const float u = float(r * std::cos(a)), v = float(r * std::sin(a));
                // The circles lie in the xy, yz and zx planes, and each starts on the first axis
                // of its pair: at (3, 2, 3), (1, 4, 3) and (1, 2, 5).
                const YxVector expected = plane == 0   ? YxVector(c.x + u, c.y + v, c.z)
                                          : plane == 1 ? YxVector(c.x, c.y + u, c.z + v)
                                                       : YxVector(c.x + v, c.y, c.z + u);
                ExpectNear(points[k], expected, "circle vertex");
            }
        }
    }
    Log().Clear();
    // One vertex would make n - 1 zero, so nothing may be drawn.
    Manager()->DrawSphere(Context(), YxSphere(c, r), kColor, nullptr, 1);
    EXPECT_TRUE(Draws().empty()) << "one vertex makes no circle";
}

TEST_F(DebugShapes, ATrajectoryIsALineListOfSubdivisionsPlusTwoSamples) {
    const YxVector start(1, 2, 3), speed(2, 5, 0), acceleration(0, -10, 1);
    const float duration = 2.0f;
    for (int subdivisions : {0, 3, 10}) {
        Log().Clear();
        Manager()->DrawParabolic(Context(), start, speed, acceleration, duration, subdivisions, kColor);
        const std::vector<RecordedDraw> draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].type, DWORD(YXPRIMITIVE_LINELIST));
        const std::vector<YxVector> samples = draws[0].Sequence();
        // The start and the end are added to the subdivisions, so 0 still gives a line between the
        // two. Being a list, the vertices are joined in pairs, 0 with 1 and 2 with 3, and not into
        // one continuous path.
        const int n = subdivisions + 2;
        ASSERT_EQ(samples.size(), size_t(n));
        for (int k = 0; k < n; ++k) {
            // The last sample falls exactly on the duration. With 3 subdivisions the five times
            // are 0, 0.5, 1, 1.5 and 2, and at 1 the position is (1 + 2, 2 + 5 - 5, 3 + 0.5) = (3,
            // 2, 3.5).
            const double t = k * double(duration) / (n - 1);
            const YxVector expected(float(start.x + speed.x * t + 0.5 * acceleration.x * t * t),
                                    float(start.y + speed.y * t + 0.5 * acceleration.y * t * t),
                                    float(start.z + speed.z * t + 0.5 * acceleration.z * t * t));
            ExpectNear(samples[k], expected, "sample");
        }
    }
    Log().Clear();
    Manager()->DrawParabolic(Context(), start, speed, acceleration, duration, -1, kColor);
    EXPECT_TRUE(Draws().empty()) << "one sample makes no segment";
}

TEST_F(DebugShapes, ScreenShapesLieAtDepthZeroWithWOne) {
    const YxRect rect(10, 20, 30, 45);
    // The corners go round the rectangle from left and top. The outline repeats the first to close
    // its strip, while the fan fills the area from the four alone, as two triangles.
    const std::vector<YxVector> corners = {YxVector(10, 20, 0), YxVector(30, 20, 0), YxVector(30, 45, 0),
                                           YxVector(10, 45, 0)};
    struct Case {
        std::function<void()> draw;
        YXPRIMITIVETYPE type;
        std::vector<YxVector> sequence;
    };
    const Case cases[] = {
        {[&] { Manager()->DrawPoint2D(Context(), Yx2DVector(10.5f, 20.0f), kColor); },
         YXPRIMITIVE_POINTLIST,
         {YxVector(10.5f, 20, 0)}},
        {[&] { Manager()->DrawRectangle(Context(), rect, kColor); },
         YXPRIMITIVE_LINESTRIP,
         {corners[0], corners[1], corners[2], corners[3], corners[0]}},
        {[&] { Manager()->DrawFillRectangle(Context(), rect, kColor); }, YXPRIMITIVE_TRIANGLEFAN, corners},
    };
    for (const Case &c : cases) {
        Log().Clear();
        c.draw();
        const std::vector<RecordedDraw> draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].type, DWORD(c.type));
        const std::vector<YxVector> sequence = draws[0].Sequence();
        ASSERT_EQ(sequence.size(), c.sequence.size());
        // Order and starting corner count here, unlike in the edge sets above: a fan through
        // corners out of order would not cover the rectangle.
        for (size_t i = 0; i < sequence.size(); ++i)
            ExpectNear(sequence[i], c.sequence[i], "corner");
        // Sequence leaves out w, so it is read from the recorded positions.
        for (const YxVector4 &p : draws[0].positions)
            EXPECT_EQ(p.w, 1.0f);
    }
}

} // namespace
