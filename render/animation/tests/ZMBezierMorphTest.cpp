/*
 * Exercises Bezier key controllers, packed normals and morph controllers with Google Test. The
 * broadest Bezier check gives the same random keys to a controller and to a double-precision
 * model; the model settles its tangents once, on construction, and is then sampled at the same
 * times as the controller. Normals are compared with plain trigonometry and with hand-worked
 * headings. The morph tests share a fixture of three keys and cover blending, key insertion, dumps
 * and clones. The test fixture calls YxInitSinTable before each test body, so the math tables are
 * set up first.
 */
#include "render/animation/ZMBezierController.h"
#include "render/animation/ZMCompressedNormal.h"
#include "render/animation/ZMMorphController.h"

#include "foundation/math/YxTrigTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct D3 {
    double x = 0, y = 0, z = 0;
};
D3 operator+(D3 a, D3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
D3 operator-(D3 a, D3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 operator*(D3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}

// The tangent rules written out in double precision.
struct OracleKey {
    double time;
    // Tangents are slopes per unit of time, and the incoming one points back in time. A value
    // rising from 0 to 10 over 10 time units thus has out = 1 at its first key and in = -1 at its
    // second.
    D3 value, in, out;
    int inMode, outMode;
};

// Reference model for the controller's curve. Once the constructor has run, the tangents are fixed
// and At only reads them. Keys must come in ascending time order and there must be at least one,
// since At reads the first and last key unchecked.
class BezierOracle {
public:
    BezierOracle(std::vector<OracleKey> iKeys, double iLength)
        : k(std::move(iKeys)), length(iLength), n(int(k.size())) {
        // Works out one key at a time from the values, times and modes of its neighbours, not from
        // their tangents, so the order of the keys has no effect. Within a key the order matters:
        // a parabolic rule can clear the opposite tangent, and smoothing reads tangents set just
        // before it.
        for (int i = 0; i < n; ++i) {
            const int in = k[i].inMode, out = k[i].outMode;
            // Mode 2 gives a plain slope when the other end of the segment also has mode 2, or
            // when there is no earlier key. Otherwise the tangent is bent by a parabola through
            // neighbouring keys. Modes 1 and 32 keep the supplied tangent at this stage; modes 4
            // and 0 clear it.
            if (in == 2)
                (i == 0 || k[i - 1].outMode == 2) ? SimpleIn(i, 1) : ParabolicIn(i);
            else if (in == 8 || in == 16)
                SimpleIn(i, 2);
            else if (in != 1 && in != 32)
                k[i].in = {};
            if (out == 2)
                (i == n - 1 || k[i + 1].inMode == 2) ? SimpleOut(i, 1) : ParabolicOut(i);
            else if (out == 8 || out == 16)
                SimpleOut(i, 2);
            else if (out != 1 && out != 32)
                k[i].out = {};
            // Has to follow both branches above: a smooth side may copy the negated tangent of the
            // other side, which must be final by then.
            if (in == 1 || out == 1)
                Smooth(i);
        }
    }

    D3 At(double t) const {
        if (t <= k[0].time)
            return k[0].value;
        // Both ends hold their values. These two returns also guarantee that the search below
        // finds a key at or after t before running off the end.
        if (t >= k[n - 1].time)
            return k[n - 1].value;
        int hi = 1;
        // Stops at the first key whose time is not below t, so a time equal to a key's time falls
        // at u = 1 of the segment before it.
        while (k[hi].time < t)
            ++hi;
        const OracleKey &a = k[hi - 1], &b = k[hi];
        const double d = b.time - a.time, u = (t - a.time) / d;
        // A step at either end freezes the whole segment at its first value. Only u = 1, the exact
        // time of the next key, yields the next value.
        if (b.inMode == 4 || a.outMode == 4)
            return u == 1 ? b.value : a.value;
        // Turns slopes into Bezier control points a third of the segment away from each end. For 0
        // to 10 over 10 units with slopes 1 and -1 they are 3.33 and 6.67, and u = 0.5 gives 1.25
        // + 2.5 + 1.25 = 5.
        const D3 p1 = a.value + a.out * (d / 3), p2 = b.value + b.in * (d / 3);
        return a.value * ((1 - u) * (1 - u) * (1 - u)) + p1 * (3 * u * (1 - u) * (1 - u)) +
               p2 * (3 * u * u * (1 - u)) + b.value * (u * u * u);
    }

private:
    // A zero interval counts as 1, which keeps the divisions below finite. A single key with
    // length 0 gets there through the wrap-around interval.
    static double NonZero(double d) { return d == 0 ? 1 : d; }
    double Dtp(int i) const {
        // Before the first key the interval wraps round the animation: with length 50 and keys
        // from 2 to 40 it is 2 + 50 - 40 = 12. A length shorter than the key range makes it
        // negative, and the sign is kept.
        return NonZero(i == 0 ? k[0].time + length - k[n - 1].time : k[i].time - k[i - 1].time);
    }
    double Dtn(int i) const {
        return NonZero(i == n - 1 ? k[0].time + length - k[n - 1].time : k[i + 1].time - k[i].time);
    }
    // Slope towards the previous key, with index arithmetic that takes the first key to the last.
    // The factor is 1 for mode 2 and 2 for modes 8 and 16.
    void SimpleIn(int i, double f) { k[i].in = (k[(i - 1 + n) % n].value - k[i].value) * (f / Dtp(i)); }
    void SimpleOut(int i, double f) { k[i].out = (k[(i + 1) % n].value - k[i].value) * (f / Dtn(i)); }
    // Starting slope of the parabola through this key and the next two. Values 0, 1, 4 at times 0,
    // 1, 2 give s = 0.5 and 1 * 1.5 - 3 * 0.5 = 0, the slope of t squared at 0. With just one key
    // following, the plain slope is used. Callers pass the last key only when it is the sole key.
    void ParabolicOut(int i) {
        if (n == 1) {
            k[0].in = k[0].out = {};
            return;
        }
        const double dt1 = NonZero(k[i + 1].time - k[i].time);
        if (i + 2 < n) {
            const double dt2 = NonZero(k[i + 2].time - k[i + 1].time), s = dt1 / (dt1 + dt2);
            k[i].out = (k[i + 1].value - k[i].value) * ((1 + s) / dt1) -
                       (k[i + 2].value - k[i + 1].value) * (s / dt2);
        } else {
            k[i].out = (k[i + 1].value - k[i].value) * (1 / dt1);
        }
        // Clears the incoming tangent of the first key even if it was a custom one.
        if (i == 0)
            k[0].in = {};
    }
    // Mirror of ParabolicOut: the end slope of the parabola through this key and the two before
    // it, negated. Values 0, 1, 4 at times 0, 1, 2 give -(1 * -0.5 + 3 * 1.5) = -4 at the last
    // key. Key 1 has just one key before it and takes the plain slope, which also keeps the index
    // i - 2 from going negative.
    void ParabolicIn(int i) {
        if (n == 1) {
            k[0].in = k[0].out = {};
            return;
        }
        if (i == 1) {
            k[1].in = (k[0].value - k[1].value) * (1 / NonZero(k[1].time - k[0].time));
            if (n == 2)
                k[1].out = {};
            return;
        }
        const double dt0 = NonZero(k[i - 1].time - k[i - 2].time), dt1 = NonZero(k[i].time - k[i - 1].time);
        const double c = dt0 / (dt0 + dt1);
        k[i].in = ((k[i - 1].value - k[i - 2].value) * ((c - 1) / dt0) +
                   (k[i].value - k[i - 1].value) * ((2 - c) / dt1)) *
                  -1;
        if (i == n - 1)
            k[i].out = {};
    }
    void Smooth(int i) {
        OracleKey &key = k[i];
        const bool mirrored[] = {false, false, true, false, false, false, false, false, true};
        auto isMirrored = [&](int m) { return m == 2 || m == 8 || m == 16 || m == 32; };
        (void)mirrored;
        // Interior keys blend the slopes on both sides, the nearer neighbour weighing more: with 1
        // unit before and 3 after, f = 0.25 and the slope before counts for 0.75. The intervals
        // are not guarded against zero here, so key times must be distinct.
        if (i > 0 && i < n - 1) {
            const double dtp = key.time - k[i - 1].time, dtn = k[i + 1].time - key.time,
                         f = dtp / (dtp + dtn);
            const D3 t =
                (key.value - k[i - 1].value) * ((1 - f) / dtp) + (k[i + 1].value - key.value) * (f / dtn);
            // With both sides smooth, the blended slope goes to both, negated on the way in. If
            // one side has mode 2, 8, 16 or 32 the smooth side continues it in a straight line; if
            // it is a step, the smooth side is flat. Beside mode 0 the smooth side keeps its
            // supplied tangent.
            if (key.outMode == 1) {
                if (key.inMode == 1) {
                    key.in = t * -1;
                    key.out = t;
                } else if (isMirrored(key.inMode)) {
                    key.out = key.in * -1;
                } else if (key.inMode == 4) {
                    key.out = {};
                }
            } else if (isMirrored(key.outMode)) {
                key.in = key.out * -1;
            } else if (key.outMode == 4) {
                key.in = {};
            }
            return;
        }
        // At the ends of the curve, the side facing outwards becomes zero and the side facing the
        // neighbour follows the parabolic rule.
        if (key.outMode == 1)
            i != 0 ? void(key.out = {}) : ParabolicOut(i);
        if (key.inMode == 1)
            i == n - 1 ? ParabolicIn(i) : void(key.in = {});
    }

    std::vector<OracleKey> k;
    double length;
    // Initialised from the size of k, which is why k has to be declared before it.
    int n;
};

class BezierAndMorph : public ::testing::Test {
protected:
    BezierAndMorph() { YxInitSinTable(); }
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(m_Random); }
    std::mt19937 m_Random{123};
};

// Packs the incoming mode into the low 16 bits and the outgoing mode into the high 16. Tangents
// are not assigned here; tests that need custom ones set them afterwards.
ZMBezierKey Key(float t, YxVector v, ZMDWORD in, ZMDWORD out) {
    ZMBezierKey key;
    key.time = t;
    key.value = v;
    key.modes = in | (out << 16);
    return key;
}

} // namespace

TEST_F(BezierAndMorph, LinearModesBetweenTwoKeysGiveAStraightSegment) {
    ZMBezierPositionController controller;
    controller.SetLength(100);
    const ZMBezierKey a = Key(0, YxVector(0, 0, 0), 2, 2), b = Key(10, YxVector(10, 0, 0), 2, 2);
    controller.AddKey(&a);
    controller.AddKey(&b);
    EXPECT_FALSE(controller.AreTangentsValid());
    YxVector out;
    ASSERT_TRUE(controller.Evaluate(5, &out));
    EXPECT_TRUE(controller.AreTangentsValid());
    EXPECT_NEAR(out.x, 5, 1e-5);
    EXPECT_EQ(out.y, 0);
    const ZMBezierKey *keys = controller.Keys();
    EXPECT_EQ(keys[0].outTangent, YxVector(1, 0, 0));
    EXPECT_EQ(keys[1].inTangent, YxVector(-1, 0, 0));
    // The key is identical to the stored one, yet adding it must still invalidate the tangents.
    controller.AddKey(&b);
    EXPECT_FALSE(controller.AreTangentsValid()) << "a replacement asks for new tangents";
}

TEST_F(BezierAndMorph, AStepOutModeHoldsUpToButNotAtTheNextKey) {
    ZMBezierScaleController controller;
    const ZMBezierKey a = Key(0, YxVector(1, 2, 3), 2, 4), b = Key(8, YxVector(5, 5, 5), 2, 2);
    controller.AddKey(&a);
    controller.AddKey(&b);
    YxVector out;
    for (float t : {0.5f, 4.0f, 7.999f}) {
        controller.Evaluate(t, &out);
        EXPECT_EQ(out, YxVector(1, 2, 3)) << t;
    }
    controller.Evaluate(8, &out);
    EXPECT_EQ(out, YxVector(5, 5, 5));
}

TEST_F(BezierAndMorph, CustomTangentsSurviveAndAreDumped) {
    ZMBezierPositionController controller;
    ZMBezierKey a = Key(0, YxVector(0, 0, 0), 32, 32), b = Key(6, YxVector(3, 0, 0), 32, 2);
    a.inTangent = YxVector(7, 8, 9);
    a.outTangent = YxVector(0, 3, 0);
    b.inTangent = YxVector(-1, -1, -1);
    controller.AddKey(&a);
    controller.AddKey(&b);
    controller.ComputeTangents();
    EXPECT_EQ(controller.Keys()[0].inTangent, YxVector(7, 8, 9));
    EXPECT_EQ(controller.Keys()[0].outTangent, YxVector(0, 3, 0));
    EXPECT_EQ(controller.Keys()[1].inTangent, YxVector(-1, -1, -1));
    // A count of 4 bytes, then 20 per key for time, value and modes, then 12 for each custom
    // tangent: two on the first key and one on the second, 80 in all.
    EXPECT_EQ(controller.DumpKeysTo(nullptr), 4 + 20 + 24 + 20 + 12);
    std::vector<BYTE> dump(controller.DumpKeysTo(nullptr));
    controller.DumpKeysTo(dump.data());
    ZMBezierPositionController copy;
    EXPECT_EQ(copy.ReadKeysFrom(dump.data(), int(dump.size())), int(dump.size()));
    EXPECT_FALSE(copy.AreTangentsValid());
    EXPECT_TRUE(copy.Compare(&controller, 0));
    copy.Keys()[0].outTangent.y = 3.0001f;
    EXPECT_FALSE(copy.Compare(&controller, 1)) << "custom tangents compare exactly";
    copy.Keys()[0].outTangent.y = 3;
    // The outgoing mode of this key is 2, so its tangent is derived data and must not influence
    // the comparison.
    copy.Keys()[1].outTangent.x = 12;
    EXPECT_TRUE(copy.Compare(&controller, 0)) << "computed tangents are not compared";
    copy.Keys()[1].modes = 32 | (16 << 16);
    EXPECT_FALSE(copy.Compare(&controller, 1));
}

TEST_F(BezierAndMorph, BezierValuesEqualTheBernsteinCubicOfTheTangentRules) {
    // Mode 0 stands in for a value outside the handled ones.
    const int modes[] = {1, 2, 4, 8, 16, 32, 0};
    for (int trial = 0; trial < 60; ++trial) {
        const int n = 1 + trial % 6;
        // Length is zero when n is 1 or 4, which tests the interval of a lone key and a negative
        // wrap-around interval.
        const float length = trial % 3 == 0 ? 0.0f : Uniform(40, 80);
        ZMBezierPositionController controller;
        controller.SetLength(length);
        std::vector<OracleKey> oracleKeys;
        float t = Uniform(0, 3);
        // Times grow by at least 0.5, so no key replaces another and both key lists keep the same
        // indices.
        for (int i = 0; i < n; ++i, t += Uniform(0.5f, 8)) {
            const int in = modes[std::uniform_int_distribution<int>(0, 6)(m_Random)];
            const int out = modes[std::uniform_int_distribution<int>(0, 6)(m_Random)];
            ZMBezierKey key = Key(t, YxVector(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)), in, out);
            key.inTangent = YxVector(Uniform(-1, 1), 0, Uniform(-1, 1));
            key.outTangent = YxVector(0, Uniform(-1, 1), Uniform(-1, 1));
            controller.AddKey(&key);
            const auto d3 = [](const YxVector &v) { return D3{v.x, v.y, v.z}; };
            oracleKeys.push_back({key.time, d3(key.value), d3(key.inTangent), d3(key.outTangent), in, out});
        }
        const BezierOracle oracle(oracleKeys, length);
        for (int sample = 0; sample < 30; ++sample) {
            // By now t lies beyond the last key, so samples fall before, between and after the
            // keys.
            const float at = Uniform(-1, t + 1);
            YxVector out;
            ASSERT_TRUE(controller.Evaluate(at, &out));
            const D3 expected = oracle.At(at);
            EXPECT_NEAR(out.x, expected.x, 1e-4) << "trial " << trial << " at " << at;
            EXPECT_NEAR(out.y, expected.y, 1e-4) << "trial " << trial << " at " << at;
            EXPECT_NEAR(out.z, expected.z, 1e-4) << "trial " << trial << " at " << at;
        }
    }
}

TEST_F(BezierAndMorph, CompressedNormalsOfTheYAxis) {
    const ZMCompressedNormal up = ZMCompressNormal(YxVector(0, 1, 0));
    EXPECT_EQ(up.heading, 0);
    // One step short of the quarter turn of 4096, which leaves the small z below: sin(2 pi /
    // 16384) is about 0.000383.
    EXPECT_EQ(up.pitch, -4095);
    const YxVector expanded = ZMExpandNormal(up);
    EXPECT_EQ(expanded.x, 0.0f);
    EXPECT_EQ(expanded.y, 0.99999994f);
    EXPECT_EQ(expanded.z, 0.00038349521f);
}

TEST_F(BezierAndMorph, EveryPitchAndHeadingExpandsNearTheUnitVectorOfItsAngles) {
    for (int pitch = -4096; pitch <= 4096; pitch += 7)
        for (int heading = 0; heading < 16384; heading += 61) {
            ZMCompressedNormal normal{short(pitch), WORD(heading)};
            const YxVector v = ZMExpandNormal(normal);
            // A full turn is 16384 units and negative pitch points up. Heading 4096 with pitch 0
            // is the x axis.
            const double p = pitch * 2 * M_PI / 16384, h = heading * 2 * M_PI / 16384;
            const double expected[] = {std::sin(h) * std::cos(p), -std::sin(p), std::cos(h) * std::cos(p)};
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(v[c], expected[c], 1.0 / 1024) << pitch << " " << heading;
        }
}

TEST_F(BezierAndMorph, CompressionAndExpansionAgreeForUnitVectors) {
    for (int i = 0; i < 500; ++i) {
        YxVector v(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
        // Very short vectors are skipped, as normalizing them would magnify rounding errors.
        if (v.Magnitude() < 0.1f)
            continue;
        v.Normalize();
        const YxVector back = ZMExpandNormal(ZMCompressNormal(v));
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(back[c], v[c], 2.0 / 1024) << i;
    }
}

TEST_F(BezierAndMorph, HeadingsInterpolateTheShorterWayRound) {
    const ZMCompressedNormal from{0, 100}, to{0, 16300};
    // From 100 to 16300 the short way is 184 steps down through 0, not 16200 up. Half of it gives
    // 100 - 92 = 8. The results are masked to 14 bits because the raw heading may lie outside one
    // turn, as the -84 below shows.
    const struct {
        float u;
        int heading;
    } cases[] = {{0, 100}, {0.5f, 8}, {100.0f / 184, 0}, {1, 16300}};
    for (const auto &c : cases) {
        const ZMCompressedNormal at = ZMInterpolateNormal(from, to, c.u);
        EXPECT_EQ(at.heading & 0x3FFF, c.heading) << c.u;
    }
    EXPECT_EQ(short(ZMInterpolateNormal(from, to, 1).heading), 16300 - 16384);
    EXPECT_EQ(ZMInterpolateNormal(to, from, 0.25f).heading & 0x3FFF, 16346) << "through 16383 the other way";
    EXPECT_EQ(ZMInterpolateNormal(to, from, 0.5f).heading & 0x3FFF, 8);
    const ZMCompressedNormal a{-1000, 0}, b{3000, 0};
    EXPECT_EQ(ZMInterpolateNormal(a, b, 0.25f).pitch, 0);
    EXPECT_EQ(ZMInterpolateNormal(b, a, 0.5f).pitch, 1000);
}

namespace {

// A morph controller of three vertices with keys at 0, 10 and 20.
struct MorphFixture {
    ZMMorphController morph;
    YxVector positions[3][3] = {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                                {{0, 10, 0}, {1, 10, 0}, {2, 10, 0}},
                                {{0, 0, 10}, {1, 0, 10}, {2, 0, 10}}};
    ZMCompressedNormal normals[3][3] = {
        {{0, 0}, {0, 0}, {0, 0}}, {{0, 4000}, {0, 4000}, {0, 4000}}, {{100, 0}, {100, 0}, {100, 0}}};

    explicit MorphFixture(BOOL iNormals) {
        morph.SetMorphVertexCount(3);
        for (int k = 0; k < 3; ++k) {
            ZMMorphKey key{10.0f * k, positions[k], iNormals ? normals[k] : nullptr};
            morph.AddKey(&key, FALSE);
        }
    }
};

} // namespace

TEST_F(BezierAndMorph, MorphsBlendPositionsAndNormalsAndHoldTheirEnds) {
    MorphFixture f(TRUE);
    YxVector out[3];
    ZMCompressedNormal normals[3];
    YxVector unused;
    EXPECT_FALSE(f.morph.Evaluate(5, &unused));
    // A quarter of the way from key 0 to key 1: y goes from 0 to 10 and gives 2.5, the heading
    // from 0 to 4000 and gives 1000.
    ASSERT_TRUE(f.morph.EvaluateMorph(2.5f, 3, out, sizeof(YxVector), normals));
    EXPECT_EQ(out[2], YxVector(2, 2.5f, 0));
    EXPECT_EQ(normals[1].heading, 1000);
    f.morph.EvaluateMorph(-4, 3, out, sizeof(YxVector), normals);
    EXPECT_EQ(out[1], YxVector(1, 0, 0)) << "before the first key";
    f.morph.EvaluateMorph(40, 3, out, sizeof(YxVector), normals);
    EXPECT_EQ(out[1], YxVector(1, 0, 10)) << "after the last key";
    EXPECT_EQ(normals[0].pitch, 100);
    // Strided output, fewer vertices than the keys have.
    float strided[3][4] = {};
    // Halfway between keys 1 and 2, writing vertices 16 bytes apart. The fourth float of each row
    // is the gap between them.
    f.morph.EvaluateMorph(15, 2, reinterpret_cast<YxVector *>(strided), 16, nullptr);
    EXPECT_EQ(strided[1][0], 1);
    EXPECT_EQ(strided[1][1], 5);
    EXPECT_EQ(strided[1][2], 5);
    EXPECT_EQ(strided[2][0], 0) << "only the vertices asked for";
    ZMMorphController empty;
    EXPECT_FALSE(empty.EvaluateMorph(0, 3, out, 12, nullptr));
}

TEST_F(BezierAndMorph, MorphKeysAtAnExistingTimeChangeNothing) {
    MorphFixture f(FALSE);
    YxVector other[3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    ZMMorphKey key{10, other, nullptr};
    // Returns the index of the key already there and leaves its data alone, unlike the vector
    // controllers, where a key at an existing time is a replacement.
    EXPECT_EQ(f.morph.AddKey(&key, TRUE), 1);
    EXPECT_EQ(f.morph.Keys()[1].positions[0], YxVector(0, 10, 0));
    EXPECT_EQ(f.morph.Keys()[1].normals, nullptr);
    EXPECT_EQ(f.morph.AddKey(static_cast<const ZMMorphKey *>(nullptr), TRUE), -1);
    EXPECT_EQ(f.morph.AddKey(5.0f, TRUE), 1);
    ASSERT_NE(f.morph.Keys()[1].normals, nullptr);
    EXPECT_EQ(f.morph.Keys()[1].normals[2].heading, 0);
    f.morph.RemoveKey(7);
    f.morph.RemoveKey(1);
    EXPECT_EQ(f.morph.GetKeyCount(), 3);
}

TEST_F(BezierAndMorph, MorphDumpsRoundTripAndGiveLaterKeysZeroNormals) {
    MorphFixture f(TRUE);
    f.morph.SetKeyNormals(2, FALSE);
    const int size = f.morph.DumpKeysTo(nullptr);
    // 40 bytes per key for time and positions, a 12-byte header and 36 bytes of normals: 168.
    // Normals are written for all three keys although the last one has none, so it reads back with
    // zeros.
    EXPECT_EQ(size, (3 * 12 + 4) * 3 + 12 + 3 * 3 * 4);
    std::vector<BYTE> dump(size);
    EXPECT_EQ(f.morph.DumpKeysTo(dump.data()), size);
    ZMMorphController copy;
    EXPECT_EQ(copy.ReadKeysFrom(dump.data(), size), size);
    EXPECT_EQ(copy.GetMorphVertexCount(), 3);
    ASSERT_NE(copy.Keys()[2].normals, nullptr);
    EXPECT_EQ(copy.Keys()[2].normals[1].pitch, 0);
    EXPECT_EQ(copy.Keys()[1].normals[1].heading, 4000);
    EXPECT_FALSE(copy.Compare(&f.morph, 0)) << "the copy has normals where the source has none";
    EXPECT_TRUE(f.morph.Compare(&copy, 0));
    EXPECT_EQ(copy.ReadKeysFrom(dump.data(), size - 4), 0);
    EXPECT_EQ(copy.GetKeyCount(), 3);
    // Counts whose product overflows 32 bits.
    const int32_t header[3] = {0x10000, 0x10000, 1};
    EXPECT_EQ(copy.ReadKeysFrom(header, 12), 0);
    const int32_t negative[3] = {1, -1, 0};
    EXPECT_EQ(copy.ReadKeysFrom(negative, 12), 0);
    EXPECT_EQ(copy.GetKeyCount(), 3);
}

TEST_F(BezierAndMorph, MorphClonesCopyDeeplyAndKeepMissingNormalsMissing) {
    MorphFixture f(FALSE);
    f.morph.SetLength(77);
    ZMMorphController copy;
    ZMBezierPositionController other;
    // A controller of another class is refused before the real clone is made.
    EXPECT_FALSE(copy.Clone(&other));
    ASSERT_TRUE(copy.Clone(&f.morph));
    EXPECT_EQ(copy.GetLength(), 77);
    EXPECT_EQ(copy.GetMorphVertexCount(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(copy.Keys()[k].normals, nullptr);
        EXPECT_NE(copy.Keys()[k].positions, f.morph.Keys()[k].positions);
    }
    EXPECT_TRUE(copy.Compare(&f.morph, 0));
    copy.Keys()[0].positions[0].x = 1e-7f;
    EXPECT_FALSE(copy.Compare(&f.morph, 1)) << "positions compare exactly";
    ZMMorphController empty1, empty2;
    EXPECT_TRUE(empty1.Compare(&empty2, 0));
}
