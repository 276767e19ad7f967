// The plain and SSE code paths of the math routines give the same results
// (within single-precision rounding where the paths compute differently).
#include "foundation/containers/YxStrided.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/system/YxProcessor.h"

#include "foundation/testing/YxMathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace mathtest;

namespace {

// Runs f once on each path and hands both results to check.
template <class F, class Check> void OnBothPaths(F f, Check check) {
    // Each call of f runs within the lifetime of its own ScopedPath, and check runs after both
    // have ended. Since f is called twice, it must not draw random numbers or alter its inputs, or
    // the results would differ for reasons other than the path.
    auto plain = [&] {
        ScopedPath p(false);
        return f();
    }();
    auto sse = [&] {
        ScopedPath p(true);
        return f();
    }();
    check(plain, sse);
}

// A 16-byte aligned buffer with room to offset it.
struct Buffer {
    // With the start aligned to 16, an offset of 4, 8 or 12 is certain to be misaligned. The bytes
    // start out indeterminate, so users fill them first.
    alignas(16) BYTE bytes[1024];
};

} // namespace

TEST(YxMathPaths, NormalizeEstimatesOnTheVectorPath) {
    YxVector v(3.0f, 0.0f, 4.0f);
    {
        ScopedPath p(true);
        v.Normalize();
    }
    // The length is 5, so the exact answer is (0.6, 0, 0.8). The tolerance is relative: 2^-12 of
    // 0.6 is about 0.00015.
    EXPECT_NEAR(v.x, 0.6f, 0.6f * std::ldexp(1.0, -12));
    EXPECT_NEAR(v.z, 0.8f, 0.8f * std::ldexp(1.0, -12));

    std::mt19937 rng(31);
    std::uniform_real_distribution<float> u(-100.0f, 100.0f);
    int differing = 0;
    for (int n = 0; n < 50; ++n) {
        const YxVector a(u(rng), u(rng), u(rng));
        OnBothPaths(
            [&] {
                YxVector c = a;
                c.Normalize();
                return c;
            },
            [&](const YxVector &plain, const YxVector &sse) {
                // The estimate instruction may be off by a relative 1.5 * 2^-12. Components of a
                // unit vector are at most 1 in size, so 2^-11 covers that error with room for
                // float rounding.
                ExpectNear(sse, plain, std::ldexp(1.0, -11));
                // The tolerance would also pass if both runs took the same path; counting inexact
                // matches shows that the switch had an effect.
                differing += !(sse == plain);
            });
    }
    // The feature word is read at every call: the estimate shows.
    EXPECT_GT(differing, 0);

    ScopedPath p(true);
    YxVector zero(0.0f);
    // The estimate for 0 is infinity, and 0 times infinity is NaN.
    zero.Normalize();
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
}

TEST(YxMathPaths, ColourPackingAgrees) {
    const YxColor edge[] = {{1.0f, 0.5f, 0.0f, 1.0f},
                            {-0.5f, 2.0f, 0.0f, 1.0f},
                            {1.0f, 0.0f, 0.0f, 1.0f},
                            {0.999f, 0.004f, 0.5f, 0.0f},
                            {1e20f, -1e20f, 0.25f, 1.0f}};
    // One entry fewer than edge: the last colour, with channels of 1e20 and -1e20, is only checked
    // for agreement between the paths, hence the index test below.
    const DWORD argb[] = {0xFFFF7F00, 0xFF00FF00, 0xFFFF0000, 0x00FE017F};
    for (size_t i = 0; i < sizeof(edge) / sizeof(edge[0]); ++i) {
        OnBothPaths([&] { return edge[i].GetRGBA(); },
                    [&](DWORD plain, DWORD sse) {
                        EXPECT_EQ(plain, sse) << i;
                        if (i < sizeof(argb) / sizeof(argb[0])) {
                            EXPECT_EQ(sse, argb[i]) << i;
                        }
                    });
        OnBothPaths([&] { return edge[i].GetABGR(); },
                    [&](DWORD plain, DWORD sse) { EXPECT_EQ(plain, sse) << i; });
    }

    std::mt19937 rng(5);
    // Reaches past 0 and 1 on both sides, so clamping is exercised along with ordinary values.
    std::uniform_real_distribution<float> u(-0.2f, 1.2f);
    for (int n = 0; n < 200; ++n) {
        const YxColor c(u(rng), u(rng), u(rng), u(rng));
        OnBothPaths([&] { return c.GetRGBA(); },
                    [&](DWORD plain, DWORD sse) {
                        // Compared byte by byte because a product near an integer may truncate to
                        // neighbouring values on the two paths. As whole words, a difference of
                        // one in red would already be 0x10000.
                        for (int shift = 0; shift < 32; shift += 8)
                            EXPECT_LE(std::abs(int((plain >> shift) & 0xFF) - int((sse >> shift) & 0xFF)), 1);
                    });
    }
}

TEST(YxMathPaths, FourComponentBatchesAgreeAlignedOrNot) {
    const YxVector4 scale(2.0f, -0.5f, 3.0f, 0.25f), offset(1.0f, 2.0f, -3.0f, 4.0f);
    struct Case {
        int inOffset, inStride, outOffset, outStride;
    };
    // Stride 20 from offset 4 puts the elements at 4, 24, 44 and 64, so the alignment changes from
    // one to the next and the fourth lies on a 16-byte boundary.
    const Case cases[] = {{0, 16, 0, 16}, {0, 32, 4, 20}, {8, 24, 0, 48}, {4, 20, 12, 28}};
    for (const Case &c : cases) {
        for (bool withOffset : {false, true}) {
            Buffer in;
            for (size_t i = 0; i < sizeof(in.bytes) / 4; ++i) {
                // Values run from -40 to 151.25 in steps of 0.75. These, the scales and the
                // offsets are short binary fractions, so every product and sum is exact in a
                // float; that is why the paths can be compared byte for byte.
                const float f = float(i) * 0.75f - 40.0f;
                std::memcpy(in.bytes + 4 * i, &f, 4);
            }
            auto run = [&] {
                Buffer out;
                // The gaps between elements are compared too, so they need a known value; a stray
                // write by one path alone then shows.
                std::memset(out.bytes, 0, sizeof(out.bytes));
                YxVector4 *o = reinterpret_cast<YxVector4 *>(out.bytes + c.outOffset);
                const YxVector4 *i = reinterpret_cast<const YxVector4 *>(in.bytes + c.inOffset);
                if (withOffset)
                    YxScaleOffsetVectors4(o, i, scale, offset, 9, c.outStride, c.inStride);
                else
                    YxScaleVectors4(o, i, scale, 9, c.outStride, c.inStride);
                return std::vector<BYTE>(out.bytes, out.bytes + sizeof(out.bytes));
            };
            OnBothPaths(run, [&](const std::vector<BYTE> &plain, const std::vector<BYTE> &sse) {
                EXPECT_EQ(plain, sse) << c.inOffset << "/" << c.outStride;
            });
            // Checks the first element against direct arithmetic rather than the other path. In
            // the first case w is 3 * 0.75 - 40 = -37.75, which scales to -9.4375, or -5.4375 with
            // the offset.
            const std::vector<BYTE> r = run();
            YxVector4 first;
            std::memcpy(&first, r.data() + c.outOffset, 16);
            YxVector4 src;
            std::memcpy(&src, in.bytes + c.inOffset, 16);
            EXPECT_EQ(first.w, src.w * 0.25f + (withOffset ? 4.0f : 0.0f));
        }
    }
}

TEST(YxMathPaths, MatrixProductsAgree) {
    std::mt19937 rng(13);
    for (int n = 0; n < 20; ++n) {
        // Pairs kind 0 with 2 and 1 with 3, in both orders. The matrices are drawn outside the
        // lambdas so that both paths multiply the same pair.
        const YxMatrix a = RandomAffine(rng, Kind(n % 4)), b = RandomAffine(rng, Kind((n + 2) % 4));
        OnBothPaths(
            [&] {
                YxMatrix o;
                Yx3DMultiplyMatrix(o, a, b);
                return o;
            },
            [&](const YxMatrix &plain, const YxMatrix &sse) { ExpectNear(sse, plain, 1e-4, "affine"); });
        OnBothPaths(
            [&] {
                YxMatrix o;
                Yx3DMultiplyMatrix4(o, a, b);
                return o;
            },
            [&](const YxMatrix &plain, const YxMatrix &sse) { ExpectNear(sse, plain, 1e-4, "full"); });
    }

    // With non-affine inputs the vector path's column 3 is the sum over the
    // first matrix's column 3; the plain path writes zeros.
    YxMatrix p1, p2;
    // The check below relies on column 3 of p1 holding 0, 0, 1 in rows 0 to 2: element [i][3] then
    // sums to p2[i][0] * 0 + p2[i][1] * 0 + p2[i][2] * 1.
    p1.Perspective(1.0f, 1.0f, 1.0f, 10.0f);
    p2 = RandomAffine(rng, Kind::Rotation);
    YxMatrix o;
    {
        ScopedPath p(true);
        Yx3DMultiplyMatrix(o, p1, p2);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(o[i][3], p2[i][2], 1e-6) << i;
    // Exact, because the vector path overwrites this element with 1 after storing the rows.
    EXPECT_EQ(o[3][3], 1.0f);
    {
        ScopedPath p(false);
        Yx3DMultiplyMatrix(o, p1, p2);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(o[i][3], 0.0f);
}

// The plain products round each element's double sum, taken as
// s = s + m2[i][k] * m1[k][j] from s = 0 (the affine row 3 from m1[3][j]),
// once to float: the matrices of the scene come out to the bit whatever way
// the sums are scheduled. Terms that cancel make the order of the sums
// show, rows of negative zeros the starting 0, and the output may be
// either input.
TEST(YxMathPaths, PlainProductsRoundEachOrderedDoubleSumOnce) {
    auto reference = [](const YxMatrix &m1, const YxMatrix &m2, bool affine) {
        YxMatrix r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                if (affine && j == 3) {
                    r[i][j] = i == 3 ? 1.0f : 0.0f;
                    continue;
                }
                double sum = affine && i == 3 ? double(m1[3][j]) : 0.0;
                // A product of two floats needs at most 48 significant bits and is exact in a
                // double, so only the additions and the final conversion round. The order of the
                // terms is therefore all that can change a result.
                for (int k = 0; k < (affine ? 3 : 4); ++k)
                    sum = sum + double(m2[i][k]) * double(m1[k][j]);
                r[i][j] = float(sum);
            }
        return r;
    };
    using Product = void (*)(YxMatrix &, const YxMatrix &, const YxMatrix &);
    const struct {
        Product product;
        bool affine;
    } kProducts[] = {{Yx3DMultiplyMatrix, true}, {Yx3DMultiplyMatrix4, false}};
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    // Elements stay below 2^40, or 2^60 in the cancelling rows, so products stay below 2^100 and
    // no sum overflows a float.
    std::uniform_int_distribution<int> exponent(-40, 40);
    ScopedPath plain(false);
    for (int n = 0; n < 300; ++n) {
        YxMatrix a, b;
        for (int e = 0; e < 16; ++e) {
            // Element e is row e / 4, column e % 4. For n = 7 the condition below picks row 3 of
            // b. Its products are zeros of either sign, and adding them to a starting +0 gives +0,
            // where a sum begun from the first product could end as -0.
            static_cast<float *>(a)[e] = std::ldexp(mantissa(rng), exponent(rng));
            static_cast<float *>(b)[e] =
                n % 7 == 0 && e / 4 == n % 4 ? -0.0f : std::ldexp(mantissa(rng), exponent(rng));
        }
        // Terms 0 and 1 cancel exactly, taken in order; term 2 survives.
        if (n % 5 == 1)
            for (int i = 0; i < 4; ++i) {
                // The large pair makes a changed order visible: a smaller term added before the
                // pair has cancelled loses low bits that it keeps when added afterwards.
                a[0][i] = std::ldexp(mantissa(rng), 60);
                a[1][i] = -a[0][i];
                b[i][1] = b[i][0];
            }
        for (const auto &c : kProducts) {
            const YxMatrix expected = reference(a, b, c.affine);
            // left and right are both input and output of their calls, so a product that stored
            // elements before it had finished reading would spoil its own input.
            YxMatrix out, left = a, right = b;
            c.product(out, a, b);
            c.product(left, left, b);
            c.product(right, a, right);
            // memcmp tells -0 from +0, which a float comparison would treat as equal.
            for (const YxMatrix *m : {&out, &left, &right})
                EXPECT_EQ(std::memcmp(m, &expected, sizeof(YxMatrix)), 0)
                    << n << (c.affine ? " affine" : " full");
        }
    }
}

TEST(YxMathPaths, TransformsAgreeAndKeepWhatTheyDoNotWrite) {
    std::mt19937 rng(21);
    const YxMatrix m = RandomAffine(rng, Kind::Sheared);
    YxMatrix proj;
    proj.Perspective(1.0f, 1.3f, 1.0f, 100.0f);
    const YxMatrix mp = Mul(m, proj);
    std::uniform_real_distribution<float> u(-20.0f, 20.0f);

    Buffer src;
    for (size_t i = 0; i < sizeof(src.bytes) / 4; ++i) {
        const float f = u(rng);
        std::memcpy(src.bytes + 4 * i, &f, 4);
    }
    struct Case {
        int outOffset, outStride, inStride;
    };
    const Case cases[] = {{0, 16, 16}, {4, 20, 12}, {0, 32, 24}, {12, 44, 28}};
    for (const Case &c : cases) {
        auto run = [&] {
            std::vector<std::vector<BYTE>> results;
            for (int op = 0; op < 5; ++op) {
                Buffer out;
                // Four such bytes form a large finite float, about 3.4e38. Words that neither path
                // writes therefore compare equal; a fill that read as NaN would fail against
                // itself.
                std::memset(out.bytes, 0x7F, sizeof(out.bytes));
                const YxStridedData o(out.bytes + c.outOffset, c.outStride), i(src.bytes, c.inStride);
                switch (op) {
                case 0:
                    Yx3DMultiplyMatrixVectorStrided(o, i, m, 13);
                    break;
                case 1:
                    Yx3DRotateVectorStrided(o, i, m, 13);
                    break;
                case 2:
                    Yx3DMultiplyMatrixVector4Strided(o, i, mp, 13);
                    break;
                case 3:
                    // The Many forms are run in place on a copy of the source, stepping by
                    // inStride for reading and writing alike, so the output offset and stride play
                    // no part in these two operations.
                    std::memcpy(out.bytes, src.bytes, sizeof(out.bytes));
                    Yx3DMultiplyMatrixVectorMany(reinterpret_cast<YxVector *>(out.bytes), m,
                                                 reinterpret_cast<YxVector *>(out.bytes), 13, c.inStride);
                    break;
                case 4:
                    std::memcpy(out.bytes, src.bytes, sizeof(out.bytes));
                    Yx3DRotateVectorMany(reinterpret_cast<YxVector *>(out.bytes), m,
                                         reinterpret_cast<YxVector *>(out.bytes), 13, c.inStride);
                    break;
                }
                results.emplace_back(out.bytes, out.bytes + sizeof(out.bytes));
            }
            return results;
        };
        OnBothPaths(run, [&](const auto &plain, const auto &sse) {
            // Offsets and strides are multiples of four, so each step covers one whole float, gaps
            // included. The tolerance is part absolute and part relative: a value of 1000 may
            // differ by 0.011.
            for (size_t op = 0; op < plain.size(); ++op)
                for (size_t k = 0; k < plain[op].size(); k += 4) {
                    float a, b;
                    std::memcpy(&a, plain[op].data() + k, 4);
                    std::memcpy(&b, sse[op].data() + k, 4);
                    EXPECT_NEAR(a, b, 1e-3 + 1e-5 * std::fabs(a)) << "op " << op << " byte " << k;
                }
        });
        // The oracle for one element of each.
        const auto r = run();
        // Element 5 is followed through. In the second case it is read at byte 60 and written at 4
        // + 5 * 20 = 104. memcpy avoids reading a vector through a pointer into raw bytes.
        YxVector in0;
        std::memcpy(&in0, src.bytes + c.inStride * 5, 12);
        YxVector got;
        std::memcpy(&got, r[0].data() + c.outOffset + 5 * c.outStride, 12);
        ExpectNear(got, TransformPoint(m, in0), 1e-3);
        YxVector4 h;
        std::memcpy(&h, r[2].data() + c.outOffset + 5 * c.outStride, 16);
        // The source has three components, and the fourth is taken as 1. The result stays
        // homogeneous, so w is compared as it stands, with no division.
        const YxVector4 eh = RowTimes(mp, in0.x, in0.y, in0.z, 1.0);
        EXPECT_NEAR(h.w, eh.w, 1e-3);
        std::memcpy(&got, r[3].data() + 5 * c.inStride, 12);
        ExpectNear(got, TransformPoint(m, in0), 1e-3);
        // The word after the twelve bytes of a Many element is left alone.
        if (c.inStride >= 16) {
            // At stride 12 the next word is the following element's x, which is rewritten, so only
            // the wider strides have a gap to check.
            EXPECT_EQ(std::memcmp(r[3].data() + 5 * c.inStride + 12, src.bytes + 5 * c.inStride + 12, 4), 0);
        }
    }
}

TEST(YxMathPaths, RotationMatrixCarriesTheNormalizeEstimate) {
    YxMatrix m;
    {
        ScopedPath p(true);
        Yx3DMatrixFromRotation(m, YxVector(1.0f, 2.0f, -2.0f), 0.8f);
    }
    // The axis (1, 2, -2) has length 3, so the reference gets the exact thirds. The tolerance is
    // wide enough for an axis scaled by the estimate, which is off by up to about 0.0004 of its
    // length.
    ExpectNear(m, RotationMatrix(YxVector(1.0f / 3, 2.0f / 3, -2.0f / 3), 0.8f), 1e-3);
}

TEST(YxMathPaths, VertexCodesAreIdentical) {
    const YxBbox box(YxVector(-1.0f, -2.0f, 0.0f), YxVector(1.0f, 2.0f, 3.0f));
    std::mt19937 rng(77);
    // Halved, the grid runs from -1.5 to 2 in steps of 0.5, so x can equal -1 or 1, y can equal 2
    // and z can equal 0: the cases where a strict and a non-strict comparison disagree.
    std::uniform_int_distribution<int> grid(-3, 4);
    std::vector<float> points(3 * 4 * 23);
    for (float &f : points)
        f = float(grid(rng)) * 0.5f; // many points land exactly on a bound
    // Covers an empty call, counts below and at the four lanes of a register, and counts that
    // leave three over: 7 = 4 + 3 and 23 = 5 * 4 + 3.
    for (int count : {0, 1, 3, 4, 7, 23}) {
        for (int stride : {12, 16}) {
            // The buffer holds 276 floats, or 1104 bytes: 92 points at stride 12 but 69 at stride
            // 16. The cap keeps larger counts inside it.
            const int n = stride == 12 ? count : std::min(count, int(points.size() * 4 / 16));
            auto run = [&] {
                // One entry more than needed, preset to a marker. The whole vector is compared, so
                // a path that writes past n entries differs from one that does not. With n = 0 the
                // vector still has an element.
                std::vector<DWORD> codes(size_t(n) + 1, 0xABCDEF);
                box.ClassifyVertices(n, reinterpret_cast<const YxVector *>(points.data()), stride,
                                     codes.data());
                // Axis a fills the n entries from a * n, so for n = 4 the blocks start at 0, 4 and
                // 8, and entry 12 keeps the marker.
                std::vector<DWORD> axis(size_t(n) * 3 + 1, 0xABCDEF);
                for (int a = 0; a < 3; ++a)
                    box.ClassifyVerticesOneAxis(n, reinterpret_cast<const YxVector *>(points.data()), stride,
                                                a, axis.data() + a * n);
                codes.insert(codes.end(), axis.begin(), axis.end());
                return codes;
            };
            OnBothPaths(run, [&](const std::vector<DWORD> &plain, const std::vector<DWORD> &sse) {
                EXPECT_EQ(plain, sse) << count << "/" << stride;
            });
        }
    }
}

TEST(YxMathPaths, BoxTransformAgrees) {
    std::mt19937 rng(19);
    for (int n = 0; n < 10; ++n) {
        const YxMatrix m = RandomAffine(rng, Kind(n % 4));
        // The sides differ (3, 4 and 0.5) and the box is not centred on the origin, so a path that
        // mixed up axes or signs would give different corners.
        const YxBbox src(YxVector(-2, -1, 0), YxVector(1, 3, 0.5f));
        OnBothPaths(
            [&] {
                YxBbox b;
                b.TransformFrom(src, m);
                return b;
            },
            [&](const YxBbox &plain, const YxBbox &sse) {
                ExpectNear(sse.Max, plain.Max, 1e-4);
                ExpectNear(sse.Min, plain.Min, 1e-4);
            });
    }
}
