// Buoyancy: the fluid surface through three points, floating boxes and balls
// at the depth where the displaced fluid weighs what they weigh, the drag of
// the current, the suction, viscosity and wing terms, and the buoyancy's
// life with its phantom.

#include "KitScene.h"

#include "platform/physics/phantom.h"

#include <algorithm>
#include <cmath>

namespace {

// The edges run from the first point to the second and to the third, and the normal is their
// product in that order. Here (10, 0, 10) × (10, 0, 0) = (0, 100, 0), which scales to (0, 1, 0).
// Exchanging the last two points negates it, so the order in which callers name the points decides
// which way is up.
TEST(FluidSurface, ItsNormalIsTheCrossProductOfTheTwoEdgesMadeUnit) {
    kit::FluidSurface surface;
    // The bottom face of a box, in the order minimum, far corner, x corner.
    ASSERT_EQ(kit::FluidSurface::Through({-5, -2, -5}, {5, -2, 5}, {5, -2, -5}, surface), kit::Result::Ok);
    EXPECT_NEAR(surface.normal.x, 0, 1e-12);
    EXPECT_NEAR(surface.normal.y, 1, 1e-12);
    EXPECT_NEAR(surface.normal.z, 0, 1e-12);
    // The offset is the normal times a point of the plane, -2 here; Height subtracts it, so a
    // point at y = 1 stands 1 - (-2) = 3 above the plane.
    EXPECT_NEAR(surface.offset, -2, 1e-12);
    EXPECT_NEAR(surface.Height({3, 1, 0}), 3, 1e-12);
    // The other order turns it over.
    ASSERT_EQ(kit::FluidSurface::Through({-5, -2, -5}, {5, -2, -5}, {5, -2, 5}, surface), kit::Result::Ok);
    EXPECT_NEAR(surface.normal.y, -1, 1e-12);
    // None of these spans a plane: three points in a line, two points that coincide, and
    // coordinates that are NaN or infinite. The first two give a cross product of zero length,
    // which cannot be made unit.
    const kit::Vector bad[][3] = {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                                  {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}},
                                  {{std::nan(""), 0, 0}, {1, 0, 0}, {0, 0, 1}},
                                  {{0, 0, 0}, {HUGE_VAL, 0, 0}, {0, 0, 1}}};
    for (const auto &points : bad)
        EXPECT_EQ(kit::FluidSurface::Through(points[0], points[1], points[2], surface),
                  kit::Result::InvalidParam);
}

// A pool: a fixed phantom box of half extents (5, 1, 5) whose top is y = 0,
// its fluid surface through its bottom face.
class Pool : public KitWorld {
protected:
    // The base SetUp comes first because it makes the world used here. The box, centred at y = -1,
    // reaches from 0 down to -2, and the plane goes through that lower face with its normal up.
    // The floating tests still measure depth from the top, y = 0.
    void SetUp() override {
        KitWorld::SetUp();
        world->SetGravity({0, -9.81, 0});
        poolSurface = BoxSurface(5, 1, 5);
        kit::BodyTemplate t = Template();
        t.fixed = true;
        pool = Polygon(*poolSurface, t, {0, -1, 0});
        kit::PhantomTemplate phantomTemplate;
        // Cores are tracked because Fill hands the phantom's set of cores to the buoyancy.
        phantomTemplate.trackObjects = phantomTemplate.trackCores = true;
        ASSERT_EQ(world->ConvertToPhantom(pool, phantomTemplate, phantom), kit::Result::Ok);
        ASSERT_EQ(kit::FluidSurface::Through({-5, -2, -5}, {5, -2, 5}, {5, -2, -5}, medium.surface),
                  kit::Result::Ok);
    }

    // Reads medium at the moment of the call, so a test that wants a current sets it beforehand.
    // The failure check is an EXPECT because gtest's ASSERT macros return without a value and
    // cannot stand in a function that returns one.
    kit::Id Fill(const kit::BuoyancyTemplate &t) {
        kit::Id buoyancy = kit::kNoId;
        EXPECT_EQ(world->CreateBuoyancy(t, world->FindPhantom(phantom)->Cores(), medium, buoyancy),
                  kit::Result::Ok);
        return buoyancy;
    }

    // A box of half size 0.5 at the height, with the density given.
    kit::Id Box(double density, double y, double half = 0.5) {
        // The mass is density times the volume (2 · half)³: with half 0.5 that is 1 m³, so a
        // density of 500 makes 500 kg. The vector keeps each surface for the whole test, and
        // growing it moves the pointers, not the surfaces.
        surfaces.push_back(BoxSurface(half, half, half));
        return Polygon(*surfaces.back(), Template(density * 8 * half * half * half), {0, y, 0});
    }

    std::unique_ptr<kit::Surface> poolSurface;
    std::vector<std::unique_ptr<kit::Surface>> surfaces;
    kit::Id pool = kit::kNoId, phantom = kit::kNoId;
    kit::BuoyancyMedium medium;
};

TEST_F(Pool, ABoxComesToRestWhereTheFluidItDisplacesWeighsWhatItWeighs) {
    struct Case {
        double share;
        double pressure;
    };
    // The box's density as a share of the fluid's, and the pressure factor.
    const Case cases[] = {{0.5, 1}, {0.3, 1}, {0.8, 1}, {0.8, 2}};
    for (const Case &c : cases) {
        kit::BuoyancyTemplate t;
        t.density = 1000;
        t.pressureFactor = c.pressure;
        t.frictionFactor = 2;
        const kit::Id buoyancy = Fill(t);
        const kit::Id box = Box(c.share * 1000, 0.3);
        // Fifteen seconds at 66 steps each let the friction damp the bobbing; the following second
        // is sampled step by step, so a box merely passing through the right depth would show up
        // in high - low.
        Steps(66 * 15);
        double low = 1e9, high = -1e9;
        for (int i = 0; i < 66; ++i) {
            Steps(1);
            low = std::min(low, Position(box).y);
            high = std::max(high, Position(box).y);
        }
        // ρ·V·pressure = m: the bottom lies that deep under the top (y = 0).
        const double depth = c.share / c.pressure;
        // The bottom is at y - 0.5, so its depth under y = 0 is 0.5 - y. A share of 0.8 under a
        // pressure factor of 2 gives a depth of 0.4, a centre at y = 0.1 and a tolerance of 0.012.
        EXPECT_NEAR(0.5 - Position(box).y, depth, 0.03 * depth) << c.share << " " << c.pressure;
        EXPECT_GT(Position(box).y + 0.5, 0) << "its top stays above the fluid";
        EXPECT_LT(high - low, 1e-3) << "the bobbing has died out";
        // The cases share one pool, so the box and the buoyancy go before the next case adds its
        // own; otherwise two buoyancies would work on the same cores.
        ASSERT_EQ(world->DeleteBody(box, kit::Deletion::Immediate), kit::Result::Ok);
        ASSERT_EQ(world->Destroy(buoyancy), kit::Result::Ok);
    }
}

TEST_F(Pool, ABallOfHalfTheDensityFloatsWithItsCentreAtTheTop) {
    kit::BuoyancyTemplate t;
    t.frictionFactor = 2;
    Fill(t);
    // 0.125 is the radius 0.5 cubed, which makes about 0.524 m³ and a mass of about 262 kg. A ball
    // at half the fluid's density sinks in by half its volume, which by symmetry puts its centre
    // at the fluid's top.
    const double volume = 4.0 / 3 * 3.14159265358979 * 0.125;
    const kit::Id ball = Ball(0.5, Template(500 * volume), {0, 0.2, 0});
    Steps(66 * 15);
    EXPECT_NEAR(Position(ball).y, 0, 0.03 * 0.5);
}

TEST_F(Pool, WithoutPressureABoxSinksAndOutsideTheFluidNothingActs) {
    kit::BuoyancyTemplate t;
    t.pressureFactor = 0;
    Fill(t);
    const kit::Id box = Box(500, -1);
    // Beside the pool, level with it: it falls as it would anyway.
    const kit::Id beside = Box(500, -1);
    // Both boxes are made in the same place, so this one has to be moved before the first step or
    // the two would start inside each other. At x = 7 it spans 6.5 to 7.5, clear of the pool's
    // side at x = 5.
    ASSERT_EQ(world->Move(beside, {7, -1, 0}, {}, false), kit::Result::Ok);
    Steps(33);
    EXPECT_LT(Position(box).y, -1.5);
    // 33 steps are half a second, so free fall gives -4.905 m/s; the narrow tolerance would reveal
    // any drag reaching outside the pool.
    EXPECT_NEAR(Speed(beside).y, -9.81 * 33 / 66.0, 1e-3);
}

TEST_F(Pool, AFloatingBoxDriftsTowardTheSpeedOfTheCurrent) {
    medium.current = {1, 0, 0};
    kit::BuoyancyTemplate t;
    t.frictionFactor = 1;
    Fill(t);
    // At y = 0 a box of 500 kg per m³ starts at its floating depth, so the test sees the drift
    // without much bobbing.
    const kit::Id box = Box(500, 0);
    double previous = 0;
    for (int second = 1; second <= 4; ++second) {
        Steps(66);
        const double speed = Speed(box).x;
        // The drag comes from the speed relative to the current, so it fades as the box catches
        // up: the speed rises every second but must not pass the current's 1 m/s.
        EXPECT_GT(speed, previous) << second;
        EXPECT_LT(speed, 1 + 1e-6) << second;
        previous = speed;
    }
    EXPECT_GT(previous, 0.95);
    EXPECT_NEAR(Speed(box).z, 0, 1e-4);
}

TEST_F(Pool, TheTorqueFactorTurnsATiltedRaftUpright) {
    surfaces.push_back(BoxSurface(1, 0.1, 1));
    const double angle = 0.35;
    for (double torque : {0.0, 1.0}) {
        kit::BuoyancyTemplate t;
        t.frictionFactor = 2;
        t.viscosityFactor = 2;
        t.torqueFactor = torque;
        const kit::Id buoyancy = Fill(t);
        // The raft is 2 × 0.2 × 2 m, or 0.8 m³, hence 400 kg at half density. The last argument is
        // a quaternion, x, y, z, w, for a turn of 0.35 rad about z.
        const kit::Id raft = Polygon(*surfaces.back(), Template(500 * 0.8), {0, 0, 0},
                                     {0, 0, std::sin(angle / 2), std::cos(angle / 2)});
        Steps(66 * 10);
        kit::Transform pose;
        ASSERT_EQ(world->GetTransform(raft, pose), kit::Result::Ok);
        // The raft's own y axis against the world's.
        const double tilt = std::acos(std::clamp(pose.rotation[1][1], -1.0, 1.0));
        if (torque == 0) {
            // Without the torque factor the lift alone does not right the raft: it keeps its
            // starting tilt.
            EXPECT_NEAR(tilt, angle, 0.02);
        } else {
            EXPECT_LT(tilt, 0.02);
        }
        ASSERT_EQ(world->DeleteBody(raft, kit::Deletion::Immediate), kit::Result::Ok);
        ASSERT_EQ(world->Destroy(buoyancy), kit::Result::Ok);
    }
}

// Gravity off and no lift: what each term alone takes from a box inside.
class PoolTerms : public Pool {
protected:
    // Pool::SetUp turns gravity on, so it has to run before gravity is cleared here.
    void SetUp() override {
        Pool::SetUp();
        world->SetGravity({0, 0, 0});
    }
    // Each test switches one of these factors back on, so a change in speed can be put down to
    // that term.
    kit::BuoyancyTemplate Only() const {
        kit::BuoyancyTemplate t;
        t.pressureFactor = t.frictionFactor = t.viscosityFactor = t.suctionFactor = 0;
        return t;
    }
};

TEST_F(PoolTerms, SuctionHoldsBackOnlyWhatMovesOutThroughTheSurfaceNormal) {
    kit::BuoyancyTemplate t = Only();
    t.suctionFactor = 1;
    Fill(t);
    const kit::Id rising = Box(1000, -1), sinking = Box(1000, -1);
    ASSERT_EQ(world->Move(sinking, {2, -1, 0}, {}, false), kit::Result::Ok);
    // AddSpeedChange takes an impulse, so the wanted 0.1 m/s is multiplied by the 1000 kg of the
    // box. In 20 steps the boxes move about 3 cm and stay well inside the pool.
    ASSERT_EQ(world->AddSpeedChange(rising, {0, 0.1 * 1000, 0}), kit::Result::Ok);
    ASSERT_EQ(world->AddSpeedChange(sinking, {0, -0.1 * 1000, 0}), kit::Result::Ok);
    Steps(20);
    EXPECT_LT(Speed(rising).y, 0.1 * 0.9);
    EXPECT_NEAR(Speed(sinking).y, -0.1, 1e-6);
}

TEST_F(PoolTerms, ViscosityTakesTheRotationAndNothingElse) {
    for (double viscosity : {0.0, 1.0}) {
        kit::BuoyancyTemplate t = Only();
        t.viscosityFactor = viscosity;
        const kit::Id buoyancy = Fill(t);
        const kit::Id box = Box(1000, -1);
        // Unlike the impulse below, this is given directly as rotation speed, 2 rad/s about y,
        // with no mass or inertia in it.
        ASSERT_EQ(world->AddRotationChange(box, {0, 2, 0}), kit::Result::Ok);
        ASSERT_EQ(world->AddSpeedChange(box, {0.05 * 1000, 0, 0}), kit::Result::Ok);
        Steps(66);
        kit::RotationSpeed turn;
        ASSERT_EQ(world->GetRotationSpeed(box, turn), kit::Result::Ok);
        // With a factor of 1, each step of 1/66 s takes 1/66 of the rotation. After 66 steps
        // (65/66)^66 ≈ 0.365 is left, so 2 rad/s falls to about 0.73.
        const double expected = viscosity == 0 ? 2 : 2 * std::pow(1 - 1.0 / 66, 66);
        EXPECT_NEAR(turn.length, expected, 0.02) << viscosity;
        EXPECT_NEAR(Speed(box).x, 0.05, 1e-6);
        ASSERT_EQ(world->DeleteBody(box, kit::Deletion::Immediate), kit::Result::Ok);
        ASSERT_EQ(world->Destroy(buoyancy), kit::Result::Ok);
    }
}

TEST_F(PoolTerms, AWingPlateIsHeldBackAcrossItsFaceMoreThanAlongIt) {
    kit::BuoyancyTemplate t = Only();
    t.frictionFactor = 1;
    t.wing = true;
    Fill(t);
    surfaces.push_back(BoxSurface(1, 0.05, 1));
    const kit::Id across = Polygon(*surfaces.back(), Template(400), {-2, -1, 0});
    const kit::Id along = Polygon(*surfaces.back(), Template(400), {2, -1, 0});
    // Both plates start at 0.5 m/s, one moving through its 2 × 2 m face and the other edge on,
    // through 2 × 0.1 m. After ten steps the first must have lost over a fifth of its speed, the
    // second less than a tenth.
    ASSERT_EQ(world->AddSpeedChange(across, {0, -0.5 * 400, 0}), kit::Result::Ok);
    ASSERT_EQ(world->AddSpeedChange(along, {0.5 * 400, 0, 0}), kit::Result::Ok);
    Steps(10);
    // Quadratic drag on 4 m² against 0.2 m².
    EXPECT_GT(Speed(across).y, -0.5 * 0.8);
    EXPECT_LT(Speed(along).x, 0.5);
    EXPECT_GT(Speed(along).x, 0.5 * 0.9);
    EXPECT_LT(std::fabs(Speed(across).y), Speed(along).x);
}

TEST_F(Pool, TheBuoyancyGoesWithItsPhantomAndBadValuesAreRefused) {
    kit::BuoyancyTemplate t;
    const kit::Id buoyancy = Fill(t);
    EXPECT_EQ(world->GetKind(buoyancy), kit::ObjectKind::Controller);
    // Starts as a value other than kNoId, so the check below proves that a refused call resets it.
    kit::Id out = 5;
    kit::PhantomSet stranger;
    EXPECT_EQ(world->CreateBuoyancy(t, stranger, medium, out), kit::Result::UnknownId);
    EXPECT_EQ(out, kit::kNoId);
    kit::PhantomSet &cores = world->FindPhantom(phantom)->Cores();
    // NaN compares false with everything, so a plain test for a negative density would let it
    // through; both values are tried.
    for (double value : {std::nan(""), -1.0}) {
        kit::BuoyancyTemplate bad;
        bad.density = value;
        EXPECT_EQ(world->CreateBuoyancy(bad, cores, medium, out), kit::Result::InvalidParam) << value;
    }
    kit::BuoyancyTemplate badFactor;
    badFactor.suctionFactor = HUGE_VAL;
    EXPECT_EQ(world->CreateBuoyancy(badFactor, cores, medium, out), kit::Result::InvalidParam);
    kit::BuoyancyMedium badMedium = medium;
    badMedium.current.x = std::nan("");
    EXPECT_EQ(world->CreateBuoyancy(t, cores, badMedium, out), kit::Result::InvalidParam);
    badMedium = medium;
    // The normal has to be of unit length: this one points the right way but is twice too long.
    badMedium.surface.normal = {0, 2, 0};
    EXPECT_EQ(world->CreateBuoyancy(t, cores, badMedium, out), kit::Result::InvalidParam);
    // Destroying the phantom also ends the buoyancy built on its cores, so its id no longer names
    // anything.
    ASSERT_EQ(world->Destroy(phantom), kit::Result::Ok);
    EXPECT_EQ(world->GetKind(buoyancy), kit::ObjectKind::None);
}

} // namespace
