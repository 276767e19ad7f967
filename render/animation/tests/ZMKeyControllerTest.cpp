/*
 * Tests the linear, TCB and Bezier key controllers, and the key set that owns one controller of
 * each kind. Expected curves come from double-precision models written here: a segment search, an
 * ease function and tangent weights feed one Hermite model for vectors and one squad model for
 * rotations. Random keys go to a controller and its model alike, and samples reach past both ends.
 * Filled supplies fixed keys for the tests of dumps, comparison, copying and damaged input. The
 * fixture sets up the sine tables before each test body.
 */
#include "render/animation/ZMAnimationKeySet.h"

#include "foundation/math/YxTrigTables.h"
#include "render/animation/ZMBezierController.h"
#include "render/animation/ZMMorphController.h"
#include "render/animation/ZMTCBControllers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// Double-precision vectors and quaternions of the test's own.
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
D3 ToD3(const YxVector &v) {
    return {v.x, v.y, v.z};
}

// Defaults to the identity rotation, so a declared but unassigned value is not zero.
struct DQ {
    double x = 0, y = 0, z = 0, w = 1;
};
// Hamilton product; the order of the operands matters for the logarithms in the rotation model.
DQ Mul(DQ l, DQ r) {
    return {l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y, l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z,
            l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x, l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z};
}
DQ Conj(DQ q) {
    return {-q.x, -q.y, -q.z, q.w};
}
double Dot(DQ a, DQ b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
DQ Scale(DQ q, double s) {
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}
DQ Add(DQ a, DQ b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
// Maps a unit quaternion to its axis times half the angle: a turn of 1.2 about z becomes (0, 0,
// 0.6). The early return avoids dividing by zero for the identity.
DQ Ln(DQ q) {
    const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (n == 0)
        return {0, 0, 0, 0};
    const double k = std::atan2(n, q.w) / n;
    return {q.x * k, q.y * k, q.z * k, 0};
}
// Inverse of Ln for pure vectors. The factor sin(n) / n tends to 1, which is used directly for
// tiny n.
DQ Exp(DQ q) {
    const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    const double k = n > 1e-12 ? std::sin(n) / n : 1.0;
    return {q.x * k, q.y * k, q.z * k, std::cos(n)};
}
// The shorter arc; nearly equal ends (1 - |dot| <= 0.01) blend linearly,
// as the math library's slerp does.
DQ Slerp(double t, DQ a, DQ b) {
    double d = Dot(a, b);
    if (d < 0) {
        d = -d;
        b = Scale(b, -1);
    }
    double ka = 1 - t, kb = t;
    // Beyond this limit theta is at least about 0.14, so the division by sin(theta) is well
    // conditioned.
    if (1 - d > 0.01) {
        const double theta = std::acos(d);
        ka = std::sin((1 - t) * theta) / std::sin(theta);
        kb = std::sin(t * theta) / std::sin(theta);
    }
    return Add(Scale(a, ka), Scale(b, kb));
}
DQ ToDQ(const YxQuaternion &q) {
    return {q.x, q.y, q.z, q.w};
}

// Speeds up over the first a of the segment, runs evenly, then slows down over the last b. For t =
// 0.25 and a = b = 0.5, k is 1 and the result 1 / 0.5 * 0.0625 = 0.125. With a or b at zero its
// division is not reached, because the branch conditions exclude it.
double EaseOracle(double t, double a, double b) {
    if (t == 0 || t == 1 || a + b == 0)
        return t;
    const double s = a + b;
    // Ease parts that add up to more than the segment are shrunk in proportion: 0.8 and 0.8 become
    // 0.5 and 0.5, leaving no even stretch.
    if (s > 1) {
        a /= s;
        b /= s;
    }
    const double k = 1 / (2 - a - b);
    if (t < a)
        return k / a * t * t;
    if (t < 1 - b)
        return k * (2 * t - a);
    return 1 - k / b * (1 - t) * (1 - t);
}

// Kochanek-Bartels weights of a key: incoming (ks) and outgoing (kd)
// shares of the slopes before (m) and after (p) it.
struct KB {
    double ksm, ksp, kdm, kdp;
};
// With all parameters zero and even spacing each weight is 0.5, so both tangents are the mean of
// the differences on either side. Tension 1 makes all four weights zero.
KB Weights(const ZMTCBParameters &k, double fp, double fn) {
    const double tm = 0.5 * (1 - k.tension), cm = 1 - k.continuity, cp = 1 + k.continuity;
    const double bm = 1 - k.bias, bp = 1 + k.bias;
    return {tm * cm * bp * fp, tm * cp * bm * fp, tm * cp * bp * fn, tm * cm * bm * fn};
}
// Corrects for uneven spacing. Keys at 0, 2 and 10 give fp = 0.4 and fn = 1.6 for the middle one.
// Continuity of either sign pulls both back towards 1 and cancels the correction entirely at 1 or
// -1.
void TimeWeights(double tp, double tc, double tn, double continuity, double &fp, double &fn) {
    const double c = std::fabs(continuity);
    fp = 2 * (tc - tp) / (tn - tp);
    fn = 2 * (tn - tc) / (tn - tp);
    fp += c * (1 - fp);
    fn += c * (1 - fn);
}

// Either hold is the index of an end key whose value applies unchanged, or hold is -1 and u runs
// from 0 to 1 in the segment that ends at key hi.
struct Segment {
    int hold, hi;
    double u;
};
// Needs at least one key and ascending times. A time equal to an inner key lands at u = 1 of the
// segment before that key.
template <class Key> Segment Find(const std::vector<Key> &keys, double t) {
    if (t <= keys.front().time)
        return {0, 0, 0};
    if (t >= keys.back().time)
        return {int(keys.size()) - 1, 0, 0};
    int hi = 1;
    while (keys[hi].time < t)
        ++hi;
    return {-1, hi, (t - keys[hi - 1].time) / (keys[hi].time - keys[hi - 1].time)};
}

// Tangents here are value differences over a whole segment, not slopes per unit of time, so the
// Hermite sum needs no factor for the segment's duration.
D3 TCBPositionOracle(const std::vector<ZMTCBVectorKey> &k, double t) {
    const int n = int(k.size());
    std::vector<D3> ds(n), dd(n);
    // With two keys there is no inner key to take a slope from, so both tangents are the full
    // difference, reduced by each key's own tension.
    if (n == 2) {
        dd[0] = (ToD3(k[1].value) - ToD3(k[0].value)) * (1 - k[0].tcb.tension);
        ds[1] = (ToD3(k[1].value) - ToD3(k[0].value)) * (1 - k[1].tcb.tension);
    }
    if (n >= 3) {
        for (int i = 1; i < n - 1; ++i) {
            double fp, fn;
            TimeWeights(k[i - 1].time, k[i].time, k[i + 1].time, k[i].tcb.continuity, fp, fn);
            const KB w = Weights(k[i].tcb, fp, fn);
            const D3 m = ToD3(k[i].value) - ToD3(k[i - 1].value), p = ToD3(k[i + 1].value) - ToD3(k[i].value);
            ds[i] = m * w.ksm + p * w.ksp;
            dd[i] = m * w.kdm + p * w.kdp;
        }
        // End tangents read the incoming tangent of their neighbour, so they must follow the loop
        // over the inner keys.
        dd[0] = ((ToD3(k[1].value) - ToD3(k[0].value)) * 3 - ds[1]) * (0.5 * (1 - k[0].tcb.tension));
        const int m = n - 1;
        ds[m] = ((ToD3(k[m - 1].value) - ToD3(k[m].value)) * 3 - ds[m - 1]) * (-0.5 * (1 - k[m].tcb.tension));
    }
    const Segment at = Find(k, t);
    if (at.hold >= 0)
        return ToD3(k[at.hold].value);
    const int a = at.hi - 1, b = at.hi;
    // A segment eases out with the easeFrom of its first key and in with the easeTo of its second.
    // Easing comes before the Hermite weights, so it alters the speed along the curve but not its
    // shape.
    const double s = EaseOracle(at.u, k[a].tcb.easeFrom, k[b].tcb.easeTo);
    const double h00 = 2 * s * s * s - 3 * s * s + 1, h01 = -2 * s * s * s + 3 * s * s;
    const double h10 = s * s * s - 2 * s * s + s, h11 = s * s * s - s * s;
    return ToD3(k[a].value) * h00 + ToD3(k[b].value) * h01 + dd[a] * h10 + ds[b] * h11;
}

// Builds two control quaternions per key from the logarithms of the turns to its neighbours, then
// runs squad through them.
DQ TCBRotationOracle(const std::vector<ZMTCBRotationKey> &k, double t) {
    const int n = int(k.size());
    std::vector<DQ> in(n), out(n);
    for (int i = 0; n >= 2 && i < n; ++i) {
        const DQ cur = ToDQ(k[i].value);
        DQ g1, g2;
        if (i > 0) {
            DQ prev = ToDQ(k[i - 1].value);
            // A quaternion and its negative are the same rotation. Flipping the neighbour into the
            // hemisphere of the current key makes the logarithm measure the shorter turn.
            if (Dot(prev, cur) < 0)
                prev = Scale(prev, -1);
            g1 = Ln(Mul(cur, Conj(prev)));
        }
        if (i < n - 1) {
            DQ next = ToDQ(k[i + 1].value);
            if (Dot(next, cur) < 0)
                next = Scale(next, -1);
            g2 = Ln(Mul(next, Conj(cur)));
        }
        // End keys have one neighbour, whose turn serves for both sides. The loop needs two keys
        // or more, so at least one of the turns has been computed.
        if (i == 0)
            g1 = g2;
        if (i == n - 1)
            g2 = g1;
        // End keys have no spacing on both sides to compare and keep weights of 1.
        double fp = 1, fn = 1;
        if (i > 0 && i < n - 1)
            TimeWeights(k[i - 1].time, k[i].time, k[i + 1].time, k[i].tcb.continuity, fp, fn);
        const KB w = Weights(k[i].tcb, fp, fn);
        // With zero parameters and even spacing both offsets reduce to (g1 - g2) / 4. At an end
        // key, where g1 equals g2, they vanish and the control quaternion is the key itself.
        const DQ ts = Scale(Add(Scale(g1, 1 - w.ksm), Scale(g2, -w.ksp)), 0.5);
        const DQ td = Scale(Add(Scale(g1, w.kdm), Scale(g2, w.kdp - 1)), 0.5);
        in[i] = Mul(cur, Exp(ts));
        out[i] = Mul(cur, Exp(td));
    }
    const Segment at = Find(k, t);
    if (at.hold >= 0)
        return ToDQ(k[at.hold].value);
    const int a = at.hi - 1, b = at.hi;
    const double s = EaseOracle(at.u, k[a].tcb.easeFrom, k[b].tcb.easeTo);
    // Squad: one arc joins the keys, another their control quaternions, and the outer blend is
    // zero at both ends, so the curve passes through the keys.
    return Slerp(2 * s * (1 - s), Slerp(s, ToDQ(k[a].value), ToDQ(k[b].value)), Slerp(s, out[a], in[b]));
}

// Common base of the tests; its random generator has a fixed seed, so runs draw from the same
// generator sequence.
class KeyControllers : public ::testing::Test {
protected:
    KeyControllers() { YxInitSinTable(); }

    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(m_Random); }
    YxVector RandomVector() { return YxVector(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)); }
    YxQuaternion RandomRotation() {
        YxVector axis = RandomVector();
        axis.Normalize();
        return YxQuaternion(axis, Uniform(-2.5f, 2.5f));
    }
    // The two ease values can add up to 1.4, so the shrinking of oversized ease parts is exercised
    // too.
    ZMTCBParameters RandomTCB() {
        return {Uniform(-0.8f, 0.8f), Uniform(-0.8f, 0.8f), Uniform(-0.8f, 0.8f), Uniform(0, 0.7f),
                Uniform(0, 0.7f)};
    }
    // Strictly ascending with gaps of at least 0.5, so that no key replaces another and the models
    // can use the list as it stands.
    std::vector<float> RandomTimes(int n) {
        std::vector<float> times;
        float t = Uniform(-5, 5);
        for (int i = 0; i < n; ++i)
            times.push_back(t += Uniform(0.5f, 10));
        return times;
    }

    std::mt19937 m_Random{46};
};

} // namespace

TEST_F(KeyControllers, LinearPositionInterpolatesAndHoldsItsEnds) {
    ZMLinearPositionController controller;
    YxVector out(7, 7, 7);
    EXPECT_FALSE(controller.Evaluate(1, &out)) << "no key";
    // A failed evaluation must leave the caller's output untouched.
    EXPECT_EQ(out, YxVector(7, 7, 7));
    ZMVectorKey first{0, YxVector(0, 0, 0)}, second{10, YxVector(10, 0, 0)};
    // Added in reverse order on purpose: both calls return 0, since each key becomes the first at
    // the moment it goes in.
    EXPECT_EQ(controller.AddKey(&second), 0);
    EXPECT_EQ(controller.AddKey(&first), 0) << "inserted before the later key";
    const struct {
        float time;
        YxVector expected;
    } cases[] = {{2.5f, {2.5f, 0, 0}}, {-5, {0, 0, 0}}, {12, {10, 0, 0}}, {10, {10, 0, 0}}, {0, {0, 0, 0}}};
    for (const auto &c : cases) {
        ASSERT_TRUE(controller.Evaluate(c.time, &out));
        EXPECT_EQ(out, c.expected) << "at " << c.time;
    }
}

TEST_F(KeyControllers, KeysStaySortedAndUniqueAndIndicesAreChecked) {
    ZMLinearScaleController controller;
    EXPECT_EQ(controller.AddKey(nullptr), -1);
    const float times[] = {5, 1, 9, 3};
    for (float t : times) {
        ZMVectorKey key{t, YxVector(t)};
        controller.AddKey(&key);
    }
    ZMVectorKey replacement{3, YxVector(30)};
    // The time matches an existing key, so the value is replaced at index 1 and the count stays 4.
    EXPECT_EQ(controller.AddKey(&replacement), 1);
    ASSERT_EQ(controller.GetKeyCount(), 4);
    const float sorted[] = {1, 3, 5, 9};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(controller.GetKeyTime(i), sorted[i]);
    EXPECT_EQ(static_cast<ZMVectorKey *>(controller.GetKey(1))->value, YxVector(30));
    EXPECT_EQ(controller.GetKey(4), nullptr);
    EXPECT_EQ(controller.GetKey(-1), nullptr);
    controller.RemoveKey(4);
    controller.RemoveKey(-1);
    EXPECT_EQ(controller.GetKeyCount(), 4);
    controller.RemoveKey(0);
    EXPECT_EQ(controller.GetKeyTime(0), 3);
    for (int i = 0; i < 3; ++i)
        controller.RemoveKey(0);
    EXPECT_EQ(controller.GetKeyCount(), 0);
    YxVector out;
    EXPECT_FALSE(controller.Evaluate(0, &out));
}

TEST_F(KeyControllers, LinearRotationSlerpsTheShorterWay) {
    ZMLinearRotationController controller;
    const YxQuaternion a(YxVector(0, 0, 1), 0.2f), b(YxVector(0, 0, 1), 1.4f);
    // Negating b keeps its rotation but makes the dot product with a negative, so a plain blend
    // would take the long way round.
    ZMRotationKey k0{0, a}, k1{4, -b};
    controller.AddKey(&k0);
    controller.AddKey(&k1);
    YxQuaternion out;
    ASSERT_TRUE(controller.Evaluate(1, &out));
    const DQ expected = Slerp(0.25, ToDQ(a), ToDQ(b));
    EXPECT_NEAR(out.z, expected.z, 1e-5);
    EXPECT_NEAR(out.w, expected.w, 1e-5);
    // Quaternions store half angles, hence the doubling. The expected angle is 0.2 + 0.25 * 1.2 =
    // 0.5.
    EXPECT_NEAR(std::atan2(out.z, out.w) * 2, 0.5, 1e-5) << "a quarter of the way from 0.2 to 1.4";
}

TEST_F(KeyControllers, EaseRemapsTheSegmentParameter) {
    const struct {
        float t, a, b, expected;
    } cases[] = {{0.25f, 0.5f, 0.5f, 0.125f}, {0.5f, 0, 0, 0.5f},          {0, 0.3f, 0.3f, 0},
                 {1, 0.3f, 0.3f, 1},          {0.25f, 0.8f, 0.8f, 0.125f}, {0.9f, 0, 0.4f, 0}};
    for (const auto &c : cases) {
        // A zero in the table means that the model supplies the expected value, which for t = 0 is
        // zero anyway.
        const double expected = c.expected ? c.expected : EaseOracle(c.t, c.a, c.b);
        EXPECT_NEAR(ZMKeyController::Ease(c.t, c.a, c.b), expected, 1e-6) << c.t << " " << c.a << " " << c.b;
    }
    // The last table case worked out by hand, independently of the model: k = 1 / 1.6, giving
    // 0.984375.
    EXPECT_NEAR(ZMKeyController::Ease(0.9f, 0, 0.4f), 1 - 1 / 1.6 / 0.4 * 0.01, 1e-6);
}

TEST_F(KeyControllers, TwoTCBKeysWithoutTensionFollowTheStraightHermite) {
    ZMTCBPositionController controller;
    ZMTCBVectorKey k0{0, YxVector(0, 0, 0), {}}, k1{10, YxVector(4, 2, -6), {}};
    controller.AddKey(&k0);
    controller.AddKey(&k1);
    YxVector out;
    ASSERT_TRUE(controller.Evaluate(3, &out));
    ASSERT_NE(controller.GetTangents(), nullptr);
    // Without tension both tangents are the full difference between the two values.
    EXPECT_EQ(controller.GetTangents()[0].dd, YxVector(4, 2, -6));
    EXPECT_EQ(controller.GetTangents()[1].ds, YxVector(4, 2, -6));
    // h00 v0 + h01 v1 + (h10 + h11) d with d = v1 - v0 is a straight line.
    for (float t : {1.0f, 3.0f, 5.0f, 8.5f}) {
        controller.Evaluate(t, &out);
        const double s = t / 10.0;
        // The terms cancel to s itself. At s = 0.3 they are 0.216 + 0.147 - 0.063 = 0.3.
        const double along = (-2 * s * s * s + 3 * s * s) + (s * s * s - 2 * s * s + s) + (s * s * s - s * s);
        EXPECT_NEAR(out.x, 4 * along, 1e-5);
        EXPECT_NEAR(out.y, 2 * along, 1e-5);
        EXPECT_NEAR(out.z, -6 * along, 1e-5);
    }
}

TEST_F(KeyControllers, TCBPositionsEqualTheKochanekBartelsHermite) {
    for (int trial = 0; trial < 20; ++trial) {
        // Runs through two to six keys, covering the special case of two keys as well as inner
        // keys.
        const int n = 2 + trial % 5;
        ZMTCBScaleController controller;
        std::vector<ZMTCBVectorKey> keys;
        for (float t : RandomTimes(n))
            keys.push_back({t, RandomVector(), RandomTCB()});
        for (const ZMTCBVectorKey &key : keys)
            controller.AddKey(&key);
        for (int sample = 0; sample < 40; ++sample) {
            const float t = Uniform(keys.front().time - 2, keys.back().time + 2);
            YxVector out;
            ASSERT_TRUE(controller.Evaluate(t, &out));
            const D3 expected = TCBPositionOracle(keys, t);
            EXPECT_NEAR(out.x, expected.x, 1e-4) << "trial " << trial << " at " << t;
            EXPECT_NEAR(out.y, expected.y, 1e-4);
            EXPECT_NEAR(out.z, expected.z, 1e-4);
        }
    }
}

TEST_F(KeyControllers, TCBRotationsEqualSquadThroughTheKeysControlQuaternions) {
    for (int trial = 0; trial < 20; ++trial) {
        const int n = 2 + trial % 5;
        ZMTCBRotationController controller;
        std::vector<ZMTCBRotationKey> keys;
        for (float t : RandomTimes(n))
            keys.push_back({t, RandomRotation(), RandomTCB()});
        for (const ZMTCBRotationKey &key : keys)
            controller.AddKey(&key);
        for (int sample = 0; sample < 40; ++sample) {
            const float t = Uniform(keys.front().time - 2, keys.back().time + 2);
            YxQuaternion out;
            ASSERT_TRUE(controller.Evaluate(t, &out));
            const DQ expected = TCBRotationOracle(keys, t);
            // Components are compared directly, so the controller must also return the same sign
            // as the model, not merely the same rotation.
            EXPECT_NEAR(out.x, expected.x, 1e-4) << "trial " << trial << " at " << t;
            EXPECT_NEAR(out.y, expected.y, 1e-4);
            EXPECT_NEAR(out.z, expected.z, 1e-4);
            EXPECT_NEAR(out.w, expected.w, 1e-4);
        }
    }
}

TEST_F(KeyControllers, TCBTangentsGoOnKeyChangesButNotOnEditsInPlace) {
    ZMTCBPositionController controller;
    ZMTCBVectorKey k0{0, YxVector(0, 0, 0), {0.5f, 0.1f, 0.2f, 0.3f, 0.4f}}, k1{10, YxVector(10, 0, 0), {}};
    controller.AddKey(&k0);
    controller.AddKey(&k1);
    YxVector out;
    controller.Evaluate(5, &out);
    ASSERT_NE(controller.GetTangents(), nullptr);
    // Writes through the pointer from GetKey, which the controller cannot notice, so its cached
    // tangents stay.
    static_cast<ZMTCBVectorKey *>(controller.GetKey(1))->value = YxVector(20, 0, 0);
    EXPECT_NE(controller.GetTangents(), nullptr) << "edits in place keep the tangents";
    ZMTCBVectorKey replacement{0, YxVector(1, 1, 1), {}};
    EXPECT_EQ(controller.AddKey(&replacement), 0);
    EXPECT_EQ(controller.GetTangents(), nullptr) << "a replacement drops them";
    const ZMTCBVectorKey &kept = *static_cast<ZMTCBVectorKey *>(controller.GetKey(0));
    EXPECT_EQ(kept.value, YxVector(1, 1, 1));
    // Replacing a TCB key takes over the value but keeps the old tension, continuity, bias and
    // ease values, although the replacement carries zeros.
    EXPECT_TRUE((kept.tcb == ZMTCBParameters{0.5f, 0.1f, 0.2f, 0.3f, 0.4f})) << "the parameters stay";
    // Rebuilds the tangents; otherwise the check after RemoveKey would pass without showing
    // anything.
    controller.Evaluate(5, &out);
    controller.RemoveKey(1);
    EXPECT_EQ(controller.GetTangents(), nullptr);
}

// Three keys at 0, 4 and 8 in a new controller of the class; the Bezier
// ones have a key with two custom tangents.
void Filled(ZMAnimationKeySet &ioSet, ZMDWORD iClass) {
    // Expects the set to accept the class, since the pointer is used without a check.
    ZMKeyController *controller = ioSet.CreateController(iClass);
    for (int i = 0; i < 3; ++i) {
        // Large enough for a whole Bezier key: time, value, modes and two tangents take 44 bytes.
        // Controllers with smaller keys use just the front of it.
        BYTE key[44] = {};
        // The time comes first, then the value, then the start of the TCB parameters where the
        // class has them. Four-component values are not unit quaternions, so tests using them
        // compare stored data rather than rotations.
        const float values[] = {float(i * 4), 1.0f + i, -2.0f * i, 0.5f, 0.25f, 0.125f, 0.0625f};
        memcpy(key, values, sizeof(values));
        if (iClass == ZMCONTROLLER_BEZIERPOSITION || iClass == ZMCONTROLLER_BEZIERSCALE) {
            // The middle key has mode 32 on both sides, so both tangents are custom. The others
            // have 2 coming in and 1 going out, which are computed and take no space in a dump.
            const ZMDWORD modes = i == 1 ? 0x200020 : 0x10002;
            memcpy(key + 16, &modes, 4);
        }
        controller->AddKey(key);
    }
}

TEST_F(KeyControllers, KeySetsMakeControllersByShortCodeOrClassIdentifier) {
    ZMAnimationKeySet set;
    EXPECT_EQ(set.CreateController(8), nullptr) << "the scale axis has no short code";
    EXPECT_EQ(set.CreateController(3), nullptr);
    EXPECT_EQ(set.CreateController(0x637C4302), nullptr);
    // The low byte of a class identifier is its kind: 1 position, 2 rotation, 4 scale, 8 scale
    // axis, 16 morph. Short codes select the class shown beside them, and successive rows of one
    // kind also test replacement.
    const struct {
        ZMDWORD type, classIdentifier, kind;
    } cases[] = {{1, 0x637C4301, 1},          {2, 0x49ED4002, 2},          {4, 0x654A3A04, 4},
                 {16, 0x73847810, 16},        {0x347E4A01, 0x347E4A01, 1}, {0x921AB801, 0x921AB801, 1},
                 {0x45B52A02, 0x45B52A02, 2}, {0x1B545904, 0x1B545904, 4}, {0x18AB4404, 0x18AB4404, 4},
                 {0x2F200B08, 0x2F200B08, 8}, {0x32595908, 0x32595908, 8}};
    set.SetLength(30);
    for (const auto &c : cases) {
        ZMKeyController *controller = set.CreateController(c.type);
        ASSERT_NE(controller, nullptr) << std::hex << c.type;
        EXPECT_EQ(controller->GetClassIdentifier(), c.classIdentifier);
        EXPECT_EQ(set.GetController(c.kind), controller) << "replaces the controller of its kind";
        EXPECT_EQ(controller->GetLength(), 30);
    }
    EXPECT_EQ(set.GetScaleAxisController()->GetClassIdentifier(), 0x32595908u);
    set.ClearControllers();
    EXPECT_EQ(set.GetLength(), 0);
    for (ZMDWORD kind : {1u, 2u, 4u, 8u, 16u})
        EXPECT_EQ(set.GetController(kind), nullptr);
}

TEST_F(KeyControllers, EveryClassRoundTripsThroughItsKeyDump) {
    const ZMDWORD classes[] = {0x637C4301, 0x347E4A01, 0x921AB801, 0x49ED4002, 0x45B52A02,
                               0x654A3A04, 0x1B545904, 0x18AB4404, 0x2F200B08, 0x32595908};
    // Time plus value takes 16 or 20 bytes and the five TCB parameters add 20. Zero marks the
    // Bezier classes, whose records vary with the number of custom tangents.
    const int recordSizes[] = {16, 36, 0, 20, 40, 16, 36, 0, 20, 40};
    for (int c = 0; c < 10; ++c) {
        ZMAnimationKeySet set;
        Filled(set, classes[c]);
        ZMKeyController *source = set.GetController(classes[c] & 0xFF);
        const int size = source->DumpKeysTo(nullptr);
        if (recordSizes[c])
            EXPECT_EQ(size, 4 + 3 * recordSizes[c]) << std::hex << classes[c];
        else
            EXPECT_EQ(size, 4 + 3 * 20 + 24) << "one key with two custom tangents";
        // Eight spare bytes with a known pattern reveal a write beyond the reported size.
        std::vector<BYTE> dump(size + 8, 0xCD);
        EXPECT_EQ(source->DumpKeysTo(dump.data()), size);
        EXPECT_EQ(dump[size], 0xCD) << "nothing written past the dump";
        ZMAnimationKeySet other;
        // Sets compare their lengths exactly, so the length has to match before the comparison
        // below can succeed.
        other.SetLength(set.GetLength());
        ZMKeyController *copy = other.CreateController(classes[c]);
        EXPECT_EQ(copy->ReadKeysFrom(dump.data(), size), size);
        EXPECT_TRUE(copy->Compare(source, 0)) << std::hex << classes[c];
        EXPECT_TRUE(other.Compare(&set, 0));
        EXPECT_EQ(copy->ReadKeysFrom(dump.data(), size - 1), 0) << "a dump cut short is refused";
        EXPECT_EQ(copy->GetKeyCount(), 3) << "and changes nothing";
        EXPECT_EQ(copy->ReadKeysFrom(nullptr, size), 0);
    }
}

// A time that is not a number, or a key time damaged in a file, must not
// leave the segment search without a segment: the first key holds.
TEST_F(KeyControllers, NonFiniteTimesHoldTheFirstKey) {
    const ZMDWORD classes[] = {0x637C4301, 0x347E4A01, 0x921AB801, 0x49ED4002, 0x45B52A02,
                               0x654A3A04, 0x1B545904, 0x18AB4404, 0x2F200B08, 0x32595908};
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (ZMDWORD type : classes)
        for (int keys : {1, 3}) {
            ZMAnimationKeySet set;
            Filled(set, type);
            ZMKeyController *controller = set.GetController(type & 0xFF);
            while (controller->GetKeyCount() > keys)
                controller->RemoveKey(controller->GetKeyCount() - 1);
            // Kinds 1 and 4 hold three floats, kinds 2 and 8 four.
            const size_t valueSize = (type & 0xFF) == 1 || (type & 0xFF) == 4 ? 12 : 16;
            // Skips the 4-byte time at the front of the key to reach its value.
            const BYTE *first = static_cast<BYTE *>(controller->GetKey(0)) + 4;
            // Even positive infinity is expected to give the first key, not the last one.
            for (float time : {nan, inf, -inf}) {
                SCOPED_TRACE(testing::Message()
                             << std::hex << type << std::dec << " " << keys << " keys at " << time);
                float out[4] = {9, 9, 9, 9};
                ASSERT_TRUE(controller->Evaluate(time, out));
                EXPECT_EQ(memcmp(out, first, valueSize), 0);
            }
            *static_cast<float *>(controller->GetKey(0)) = nan;
            float out[4] = {9, 9, 9, 9};
            // The damaged key time fails every ordered comparison. With one key any time must
            // still hold its value; with three, a time before the remaining keys is used.
            ASSERT_TRUE(controller->Evaluate(keys == 1 ? 5.0f : -1.0f, out));
            EXPECT_EQ(memcmp(out, first, valueSize), 0)
                << std::hex << type << " with a key time not a number";
        }
}

TEST_F(KeyControllers, ReadKeysFromRefusesCountsBeyondTheBytesGiven) {
    // The buffer has room for one 16-byte record, so a count of 2 is already too many. The last
    // count times 16 is 2 to the power 32 and wraps to 0 in 32 bits.
    const int32_t counts[] = {-1, 2, 0x7FFFFFFF, 0x10000000};
    for (int32_t count : counts) {
        std::vector<BYTE> dump(4 + 16, 0);
        memcpy(dump.data(), &count, 4);
        ZMLinearPositionController linear;
        EXPECT_EQ(linear.ReadKeysFrom(dump.data(), int(dump.size())), 0) << count;
        ZMBezierPositionController bezier;
        EXPECT_EQ(bezier.ReadKeysFrom(dump.data(), int(dump.size())), 0) << count;
        EXPECT_EQ(linear.GetKeyCount() + bezier.GetKeyCount(), 0);
    }
    // A Bezier key whose custom tangents run past the end.
    const int32_t one = 1;
    const ZMDWORD custom = 0x200020;
    // Two custom tangents need 24 bytes after the 20-byte record, but just 12 are there.
    std::vector<BYTE> dump(4 + 20 + 12, 0);
    memcpy(dump.data(), &one, 4);
    // Offset 20 is the modes field: 4 bytes of count, 4 of time and 12 of value come before it.
    memcpy(dump.data() + 20, &custom, 4);
    ZMBezierScaleController bezier;
    EXPECT_EQ(bezier.ReadKeysFrom(dump.data(), int(dump.size())), 0);
}

TEST_F(KeyControllers, ScaleKeyTimesIgnoresOneAndNonPositiveFactors) {
    ZMAnimationKeySet set;
    Filled(set, ZMCONTROLLER_LINEARPOSITION);
    Filled(set, ZMCONTROLLER_TCBROTATION);
    // None of these may change a key time; the last keys stay at 8 and the middle ones at 4.
    const float factors[] = {1.0f, -2.0f, 0.0f};
    for (float factor : factors) {
        set.ScaleKeyTimes(factor);
        EXPECT_EQ(set.GetPositionController()->GetKeyTime(2), 8) << factor;
        EXPECT_EQ(set.GetRotationController()->GetKeyTime(1), 4) << factor;
    }
    set.ScaleKeyTimes(2.5f);
    EXPECT_EQ(set.GetPositionController()->GetKeyTime(2), 20);
    EXPECT_EQ(set.GetRotationController()->GetKeyTime(1), 10);
    EXPECT_EQ(set.GetLength(), 100) << "the length is left as it is";
}

TEST_F(KeyControllers, KeySetsCompareLengthsExactlyAndTheirOwnControllers) {
    ZMAnimationKeySet a, b;
    Filled(a, ZMCONTROLLER_LINEARPOSITION);
    Filled(b, ZMCONTROLLER_LINEARPOSITION);
    EXPECT_FALSE(a.Compare(nullptr, 1));
    EXPECT_TRUE(a.Compare(&b, 0));
    b.SetLength(100.0001f);
    EXPECT_FALSE(a.Compare(&b, 1000)) << "lengths that differ at all";
    b.SetLength(100);
    Filled(b, ZMCONTROLLER_LINEARSCALE);
    // The comparison is one-sided: it walks the controllers of the set it is called on, so
    // swapping the two sets changes the result.
    EXPECT_TRUE(a.Compare(&b, 0)) << "controllers only the other has are not examined";
    EXPECT_FALSE(b.Compare(&a, 0)) << "a missing controller compares FALSE";
    // A difference of 0.01 lies between the two thresholds tried next, one of which must reject it
    // and the other accept it.
    static_cast<ZMVectorKey *>(b.GetPositionController()->GetKey(1))->value.x += 0.01f;
    EXPECT_FALSE(a.Compare(&b, 0.001f));
    EXPECT_TRUE(a.Compare(&b, 0.02f));
    ZMAnimationKeySet tcbA, tcbB;
    Filled(tcbA, ZMCONTROLLER_TCBPOSITION);
    Filled(tcbB, ZMCONTROLLER_TCBPOSITION);
    // The threshold of 1 applies to values but not to these parameters, so even a tiny change is
    // enough.
    static_cast<ZMTCBVectorKey *>(tcbB.GetPositionController()->GetKey(0))->tcb.bias += 1e-6f;
    EXPECT_FALSE(tcbA.Compare(&tcbB, 1)) << "TCB parameters must be exactly equal";
}

TEST_F(KeyControllers, CopyFromMakesADeepCopyAndCloneRefusesOtherClasses) {
    ZMAnimationKeySet source, copy;
    Filled(source, ZMCONTROLLER_BEZIERPOSITION);
    Filled(source, ZMCONTROLLER_TCBSCALEAXIS);
    source.SetLength(42);
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.GetLength(), 42);
    ASSERT_NE(copy.GetPositionController(), source.GetPositionController());
    EXPECT_TRUE(copy.Compare(&source, 0));
    // Changes the source after copying; shared keys would leave the two sets equal.
    static_cast<ZMBezierKey *>(source.GetPositionController()->GetKey(0))->value.x = 99;
    EXPECT_FALSE(copy.Compare(&source, 0)) << "the copy does not share keys";
    // A refused clone must also leave the target's own keys in place, as the count after it
    // confirms.
    EXPECT_FALSE(copy.GetPositionController()->Clone(source.GetScaleAxisController()));
    EXPECT_EQ(copy.GetPositionController()->GetKeyCount(), 3);
    // Copying from null empties the set.
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.GetPositionController(), nullptr);
    EXPECT_GT(source.GetMemoryOccupation(), int(sizeof(ZMAnimationKeySet)) + 80);
}
