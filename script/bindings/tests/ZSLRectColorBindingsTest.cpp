// Scripts using "Rect" and "Color": the clipping tests and their edges, the
// point clip, the homogeneous mapping, and the colour packing with its
// clamps.

#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxColor.h"
#include "script/bindings/tests/ZSLMathFixture.h"

#include <cmath>

namespace {

// Checks the script classes for rectangles and colours against tables of fixed cases and against
// C++ formulas on random inputs. Fixed cases mostly go through two helpers that compile and run a
// body in both modes, require equal results and hand back one copy. Random trials compile for
// themselves and compare bits. Rectangles, points and colours reach the script through the a and b
// inputs, and results come back in r0 onwards or, for packed colours and counts, in n.
typedef ZSLMathInputs Inputs;
typedef std::vector<float> Floats;

// In the order of the Rect constructor's arguments, so that output i of a copied rectangle
// corresponds to input a[i].
const char *const kEdges[] = {"left", "top", "right", "bottom"};
// Constructor order, with alpha last; in a packed colour alpha is the highest byte instead.
const char *const kChannels[] = {"r", "g", "b", "a"};

class ZSLRectColorBindingsTest : public ZSLMathFixture {
protected:
    // The outputs of the body in both modes, which must agree.
    Floats Outputs(const std::string &iBody, const Inputs &iIn, int iCount) {
        // Indexed by the mode: 0 for word code, 1 for machine code.
        Floats results[2];
        for (BOOL release : {FALSE, TRUE}) {
            Compile(iBody, release);
            // EXPECT, since the fatal ASSERT forms cannot be used in a function that returns a
            // value.
            EXPECT_EQ(Run(iIn), ZSL_STATE_HALTED) << iBody;
            for (int i = 0; i < iCount; ++i)
                results[release].push_back(Out(i));
        }
        // Compares by value, so a NaN output would count as a disagreement even if both modes
        // produced it.
        EXPECT_EQ(results[0], results[1]) << iBody;
        return results[1];
    }
    ZMDWORD PackedResult(const std::string &iBody) {
        ZMDWORD results[2];
        for (BOOL release : {FALSE, TRUE}) {
            Compile(iBody, release);
            EXPECT_EQ(Run(Inputs()), ZSL_STATE_HALTED) << iBody;
            // Read as unsigned, because a colour with an alpha of 0x80 or more sets the top bit of
            // the integer.
            results[release] = ZMDWORD(OutInt());
        }
        EXPECT_EQ(results[0], results[1]) << iBody;
        return results[1];
    }
};

// The array references accept exactly four floats, so a test that passes a point pads it with two
// zeros.
Inputs Rects(const float (&iA)[4], const float (&iB)[4]) {
    Inputs in;
    std::copy(iA, iA + 4, in.a);
    std::copy(iB, iB + 4, in.b);
    return in;
}

TEST_F(ZSLRectColorBindingsTest, IsInsideTellsOutsidePartlyAndWholly) {
    const struct {
        float rect[4], clip[4];
        // 0 for outside, 1 for wholly inside, 2 for partly inside.
        int inside;
    } cases[] = {
        {{10, 0, 20, 10}, {0, 0, 10, 10}, 0}, // a left edge on the clip's right edge is outside
        {{-10, 0, 0, 10}, {0, 0, 10, 10}, 2}, // a right edge on its left edge is not
        {{0, 10, 10, 20}, {0, 0, 10, 10}, 0}, // nor a top edge on its bottom edge
        {{0, 0, 10, 10}, {0, 0, 5, 5}, 2},    {{0, 0, 10, 10}, {-1, -1, 11, 11}, 1},
        {{0, 0, 10, 10}, {0, 0, 10, 10}, 1},  {{30, 30, 40, 40}, {0, 0, 10, 10}, 0},
    };
    for (const auto &c : cases) {
        const Inputs in = Rects(c.rect, c.clip);
        for (BOOL release : {FALSE, TRUE}) {
            // The two queries come before Clip because Clip changes a; its edges are copied out
            // last.
            Compile(" Rect a(a0, a1, a2, a3);\n Rect b(b0, b1, b2, b3);\n n = a.IsInside(b);\n r0 = "
                    "a.IsOutside(b);\n"
                    " r1 = a.Clip(b);\n r2 = a.left; r3 = a.top; r4 = a.right; r5 = a.bottom;\n",
                    release);
            ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
            EXPECT_EQ(OutInt(), c.inside) << c.rect[0] << "," << c.rect[1];
            EXPECT_EQ(Out(0), c.inside == 0 ? 1.0f : 0.0f);
            EXPECT_EQ(Out(1), c.inside == 0 ? 0.0f : 1.0f) << "Clip reports whether anything remains";
            const float *expected = c.rect;
            float clipped[4];
            // Anything not outside is cut to the overlap, even one without area: {-10, 0, 0, 10}
            // against {0, 0, 10, 10} becomes {0, 0, 0, 10}, zero wide, and Clip still reports 1.
            if (c.inside != 0) {
                clipped[0] = std::max(c.rect[0], c.clip[0]);
                clipped[1] = std::max(c.rect[1], c.clip[1]);
                clipped[2] = std::min(c.rect[2], c.clip[2]);
                clipped[3] = std::min(c.rect[3], c.clip[3]);
                expected = clipped;
            }
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(Out(2 + i), expected[i])
                    << "edge " << i << (c.inside ? "" : ": outside, unchanged");
        }
    }
}

TEST_F(ZSLRectColorBindingsTest, PointsInsideIncludeTheEdges) {
    const struct {
        float x, y;
        // A point on the right or bottom edge counts as inside, so (10, 10) gives 1 and 10.5 gives
        // 0, whereas a rectangle that begins on the clip's right edge is outside.
        int inside;
    } cases[] = {{10, 10, 1}, {0, 0, 1}, {10.5f, 5, 0}, {5, -0.5f, 0}, {5, 5, 1}};
    for (const auto &c : cases) {
        Inputs in = Rects({0, 0, 10, 10}, {c.x, c.y, 0, 0});
        EXPECT_EQ(Outputs(" Rect a(a0, a1, a2, a3);\n Vector2D p(b0, b1);\n r0 = a.IsInside(p);\n", in, 1)[0],
                  float(c.inside))
            << c.x << "," << c.y;
    }
}

TEST_F(ZSLRectColorBindingsTest, PointClipKeepsOffTheRightAndBottomByDefault) {
    const struct {
        const char *call;
        // The point passed in and the point expected. By default the largest result is one less
        // than the right or bottom edge: 15 becomes 9, and so does 10, which lies on the edge.
        // With FALSE the edge itself is allowed. The left and top limits are the same either way.
        float x, y, ex, ey;
    } cases[] = {
        {"a.Clip(p)", 15, 3, 9, 3},          {"a.Clip(p, FALSE)", 15, 3, 10, 3}, {"a.Clip(p)", -4, 12, 0, 9},
        {"a.Clip(p, FALSE)", -4, 12, 0, 10}, {"a.Clip(p)", 10, 10, 9, 9},        {"a.Clip(p)", 4, 5, 4, 5},
    };
    for (const auto &c : cases) {
        const Inputs in = Rects({0, 0, 10, 10}, {c.x, c.y, 0, 0});
        const Floats r = Outputs(std::string(" Rect a(a0, a1, a2, a3);\n Vector2D p(b0, b1);\n ") + c.call +
                                     ";\n r0 = p.x; r1 = p.y;\n",
                                 in, 2);
        EXPECT_EQ(r, (Floats{c.ex, c.ey})) << c.call << " of " << c.x << "," << c.y;
    }
}

TEST_F(ZSLRectColorBindingsTest, BoundingAndHomogeneousPoints) {
    // The rectangle input carries two points here, (5, 1) and (2, 7). Neither is the top left
    // corner, so Bounding has to pick the smaller and larger value per axis.
    Inputs in = Rects({5, 1, 2, 7}, {0, 0, 0, 0});
    EXPECT_EQ(Outputs(" Rect a;\n Vector2D p(a0, a1);\n Vector2D q(a2, a3);\n a.Bounding(p, q);\n" +
                          ZSLCopyOut("a", kEdges, 4),
                      in, 4),
              (Floats{2, 1, 5, 7}));
    in = Rects({10, 20, 30, 60}, {0.5f, 0.5f, 0, 0});
    // The homogeneous point is a fraction of the rectangle: x is 10 + 0.5 * (30 - 10) = 20, and y
    // lies halfway between 20 and 60.
    EXPECT_EQ(Outputs(" Rect a(a0, a1, a2, a3);\n Vector2D h(b0, b1);\n Vector2D d;\n"
                      " a.TransformFromHomogeneous(d, h);\n r0 = d.x; r1 = d.y;\n",
                      in, 2),
              (Floats{20, 40}));
}

TEST_F(ZSLRectColorBindingsTest, RectangleOperationsMatchSinglePrecision) {
    const struct {
        const char *statement;
        std::function<Floats(const float *r, const float *v, float s)> expect;
    } cases[] = {
        {"a.SetHalfSize(v)",
         [](const float *r, const float *v, float) {
             // The centre stays and the given sizes are distances from it: {0, 0, 10, 20} with (2,
             // 3) has its centre at (5, 10) and becomes {3, 7, 7, 13}.
             const float cx = r[0] + (r[2] - r[0]) * 0.5f, cy = r[1] + (r[3] - r[1]) * 0.5f;
             return Floats{cx - v[0], cy - v[1], cx + v[0], cy + v[1]};
         }},
        {"a += v",
         [](const float *r, const float *v, float) {
             return Floats{r[0] + v[0], r[1] + v[1], r[2] + v[0], r[3] + v[1]};
         }},
        {"a -= v",
         [](const float *r, const float *v, float) {
             return Floats{r[0] - v[0], r[1] - v[1], r[2] - v[0], r[3] - v[1]};
         }},
        {"a *= v",
         [](const float *r, const float *v, float) {
             return Floats{r[0] * v[0], r[1] * v[1], r[2] * v[0], r[3] * v[1]};
         }},
        {"a /= v",
         [](const float *r, const float *v, float) {
             // Multiplying by a reciprocal can differ in the last bit from dividing directly, and
             // the comparison is by bits, so the expectation keeps this form.
             const float h = 1.0f / v[0], w = 1.0f / v[1];
             return Floats{r[0] * h, r[1] * w, r[2] * h, r[3] * w};
         }},
        {"a.Normalize()",
         [](const float *r, const float *, float) {
             // Random rectangles often have their edges swapped, which gives this case something
             // to reorder.
             return Floats{std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]),
                           std::max(r[1], r[3])};
         }},
        {"a.SetWidth(s)",
         [](const float *r, const float *, float s) {
             // The left edge is the anchor; the old right edge has no influence.
             return Floats{r[0], r[1], r[0] + s, r[3]};
         }},
        {"a.Clear()",
         [](const float *, const float *, float) {
             return Floats{0, 0, 0, 0};
         }},
    };
    for (const auto &c : cases)
        for (BOOL release : {FALSE, TRUE}) {
            SCOPED_TRACE(c.statement);
            Compile(std::string(" Rect a(a0, a1, a2, a3);\n Vector2D v(b0, b1);\n ") + c.statement + ";\n" +
                        ZSLCopyOut("a", kEdges, 4),
                    release);
            for (int trial = 0; trial < 12 && !HasFailure(); ++trial) {
                const Inputs in = RandomInputs();
                ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
                const Floats expected = c.expect(in.a, in.b, in.s);
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(Bits(Out(i)), Bits(expected[size_t(i)])) << i;
            }
        }
}

TEST_F(ZSLRectColorBindingsTest, ConvertClampsAndRounds) {
    const struct {
        const char *call;
        // Alpha, red, green, blue from the highest byte down. Float channels are clamped to 0..1,
        // scaled by 255 and rounded: 0.5 gives 127.5, packed as 0x80, and 0.25 gives 63.75, packed
        // as 0x40. Integer channels are clamped to 0..255, so 300 becomes 0xFF and -5 becomes 0.
        // Without an alpha the colour is opaque.
        ZMDWORD packed;
    } cases[] = {
        {"Color.Convert(2.0, -1.0, 0.5, 1.0)", 0xFFFF0080},
        {"Color.Convert(2.0, -1.0, 0.5)", 0xFFFF0080},
        {"Color.Convert(300, -5, 128)", 0xFFFF0080},
        {"Color.Convert(300, -5, 128, -1)", 0x00FF0080},
        {"Color.Convert(1, 2, 3, 400)", 0xFF010203},
        {"Color.Convert(0.0, 0.25, 1.0, 0.0)", 0x000040FF},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PackedResult(std::string(" n = ") + c.call + ";\n"), c.packed) << c.call;
}

TEST_F(ZSLRectColorBindingsTest, ConvertPacksAChannelThatIsNotANumberAsZero) {
    // The float form is the first "Convert".
    const ZMDWORD code = MethodCode("Color", "Convert");
    // Filled by the call through its last argument, as this form returns an integer instead of
    // writing to a result address.
    ZMDWORD packed = 0;
    ASSERT_EQ(CallBound(ZSLOP_NATIVE_INT, code, {Word(NAN), Word(1.0f), Word(INFINITY), Word(-INFINITY)},
                        nullptr, &packed),
              ZSL_STATE_HALTED);
    // Red is the NaN and packs as 0, green and blue reach 0xFF from 1 and infinity, and alpha
    // falls to 0 from minus infinity.
    EXPECT_EQ(packed, 0x0000FFFFu);
}

TEST_F(ZSLRectColorBindingsTest, ColoursFromFewerChannelsAreOpaque) {
    const struct {
        const char *construct;
        // Integer arguments are scaled by 1/255 and floats are taken as they are. A single float
        // fills red, green and blue but not alpha. The default colour is the exception to opacity:
        // all four channels are 0. Check clamps to 0..1, while the constructor's float form is
        // given values beyond that range.
        Floats channels;
    } cases[] = {
        {"Color c(0.5, 0.25, 1.0);", {0.5f, 0.25f, 1.0f, 1.0f}},
        {"Color c(255, 0, 51);", {1.0f, 0.0f, 51 * (1.0f / 255.0f), 1.0f}},
        {"Color c(0.5);", {0.5f, 0.5f, 0.5f, 1.0f}},
        {"Color c(255, 0, 51, 0);", {1.0f, 0.0f, 51 * (1.0f / 255.0f), 0.0f}},
        {"Color c;", {0, 0, 0, 0}},
        {"Color c;\n c.Set(0.5, 0.25, 1.0);", {0.5f, 0.25f, 1.0f, 1.0f}},
        {"Color c;\n c.Set(255, 0, 51);", {1.0f, 0.0f, 51 * (1.0f / 255.0f), 1.0f}},
        {"Color c(2.0, -1.0, 0.5, 3.0);\n c.Check();", {1.0f, 0.0f, 0.5f, 1.0f}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Outputs(std::string(" ") + c.construct + "\n" + ZSLCopyOut("c", kChannels, 4), Inputs(), 4),
                  c.channels)
            << c.construct;
}

TEST_F(ZSLRectColorBindingsTest, ColourArithmeticAndDistances) {
    const struct {
        const char *expression;
        // Applied channel by channel, alpha included, with the scalar s as the last argument.
        std::function<float(float, float, float)> op;
    } cases[] = {
        {"a - b", [](float x, float y, float) { return x - y; }},
        {"a + b", [](float x, float y, float) { return x + y; }},
        {"a * b", [](float x, float y, float) { return x * y; }},
        {"a / b", [](float x, float y, float) { return x / y; }},
        {"a * s", [](float x, float, float s) { return x * s; }},
    };
    for (const auto &c : cases)
        for (BOOL release : {FALSE, TRUE}) {
            SCOPED_TRACE(c.expression);
            Compile(std::string(" Color a(a0, a1, a2, a3);\n Color b(b0, b1, b2, b3);\n Color v = ") +
                        c.expression + ";\n" + ZSLCopyOut("v", kChannels, 4) +
                        " r4 = a.GetSquareDistance(b);\n n = a == a;\n",
                    release);
            for (int trial = 0; trial < 12 && !HasFailure(); ++trial) {
                const Inputs in = RandomInputs();
                ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(Bits(Out(i)), Bits(c.op(in.a[i], in.b[i], in.s))) << i;
                const float *x = in.a, *y = in.b;
                // Three squared differences, without a root and without alpha, summed in red,
                // green, blue order to match by bits.
                EXPECT_EQ(Bits(Out(4)), Bits((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) +
                                             (x[2] - y[2]) * (x[2] - y[2])));
                EXPECT_EQ(OutInt(), 1);
            }
        }
    // Two colours that differ in alpha alone: their distance is 0, yet "!=" still tells them
    // apart.
    Inputs in = Rects({0.5f, 0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f, 1.0f});
    EXPECT_EQ(Outputs(" Color a(a0, a1, a2, a3);\n Color b(b0, b1, b2, b3);\n r0 = a.GetSquareDistance(b);\n"
                      " r1 = a != b;\n",
                      in, 2),
              (Floats{0.0f, 1.0f}))
        << "alpha takes no part in the distance";
}

TEST_F(ZSLRectColorBindingsTest, PackedColoursRoundTrip) {
    // A lone integer is a packed colour, unlike the lone float that makes a grey. The bytes must
    // survive the trip through float channels: 0x80 becomes 128/255 and has to round back to 128.
    EXPECT_EQ(PackedResult(" Color c(0x80FF4000);\n n = c.GetRGBA();\n"), 0x80FF4000u);
    // GetRGB replaces the stored alpha of 0x10 with 0xFF.
    EXPECT_EQ(PackedResult(" Color c(0x10203040);\n n = c.GetRGB();\n"), 0xFF203040u);
    // Set takes the packed form too, and an alpha without any colour is kept.
    EXPECT_EQ(PackedResult(" Color c;\n c.Set(0x7F000000);\n n = c.GetRGBA();\n"), 0x7F000000u);
}

} // namespace
