// The world's step and what a step keeps: the closed form of a fall, energy
// and momentum without gravity, the states of bodies.

#include "platform/physics/tests/KitScene.h"

#include <cmath>

namespace {

// Bullet simulates in floats here.
constexpr double kFloatTolerance = 1e-5;

double Length(const kit::Vector &v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A step changes the speed first and then moves by the new speed, so after n steps the fall is g
// h² n(n + 1) / 2 rather than the g h² n² / 2 of continuous time. For n = 2 that is 9.81 *
// 0.000225 * 3 = 0.0066.
TEST_F(KitWorld, FallFollowsTheClosedFormOfTheInternalSteps) {
    const double g = 9.81, h = 0.015;
    world->SetGravity({0, -g, 0});
    ASSERT_EQ(world->SetStepLength(h), kit::Result::Ok);
    EXPECT_EQ(world->GetStepLength(), h);
    // Gravity is read back at float precision, so the expected value is rounded the same way.
    EXPECT_EQ(world->GetGravity().y, float(-g));
    kit::Id ball = kit::kNoId;
    ASSERT_EQ(world->CreateBall(0.5, Template(), {}, {0, 10, 0}, ball), kit::Result::Ok);
    // A body made by CreateBall is frozen and would stay at 10 without this.
    ASSERT_EQ(world->Simulate(ball), kit::Result::Ok);
    auto expect = [&](int n) {
        EXPECT_NEAR(Position(ball).y, 10 - g * h * h * n * (n + 1) / 2, kFloatTolerance) << n;
        EXPECT_NEAR(Speed(ball).y, -g * n * h, kFloatTolerance) << n;
    };
    // 2.5 steps run two and keep half a step, which a half step completes.
    ASSERT_EQ(world->Advance(0.0375), kit::Result::Ok);
    expect(2);
    ASSERT_EQ(world->Advance(0.0075), kit::Result::Ok);
    expect(3);
    // A third of a step is only kept: position and speed stay those of step 3, with nothing
    // interpolated. The 0.01 that follows completes the fourth step, 0.06 s in all.
    ASSERT_EQ(world->Advance(0.005), kit::Result::Ok);
    expect(3);
    ASSERT_EQ(world->Advance(0.01), kit::Result::Ok);
    expect(4);
    Steps(16);
    expect(20);
}

TEST_F(KitWorld, RefusesStepsAndTimesThatAreNotFiniteAndPositive) {
    for (double bad : {0.0, -0.01, double(NAN), double(INFINITY)})
        EXPECT_EQ(world->SetStepLength(bad), kit::Result::InvalidParam) << bad;
    // The default, untouched by the refused values.
    EXPECT_DOUBLE_EQ(world->GetStepLength(), 1.0 / 66);
    // Zero is missing here, though the list above has it: only a step length has to be more than
    // zero in this test.
    for (double bad : {-1.0, double(NAN), double(INFINITY)})
        EXPECT_EQ(world->Advance(bad), kit::Result::InvalidParam) << bad;
    EXPECT_EQ(world->SetGravity({0, NAN, 0}), kit::Result::InvalidParam);
    EXPECT_EQ(world->GetGravity().y, 0);
}

// The arguments are radius, template, rotation, position and the id to fill in. Each call spoils
// one of them, or one field in a copy of a good template.
TEST_F(KitWorld, RefusesBodiesThatBulletCannotHold) {
    kit::Id id = kit::kNoId;
    const kit::BodyTemplate t = Template();
    EXPECT_EQ(world->CreateBall(-1, t, {}, {}, id), kit::Result::InvalidParam);
    EXPECT_EQ(world->CreateBall(NAN, t, {}, {}, id), kit::Result::InvalidParam);
    EXPECT_EQ(world->CreateBall(1, t, {}, {0, 1e20, 0}, id), kit::Result::InvalidParam);
    // A quaternion of length zero cannot be normalised into a rotation.
    EXPECT_EQ(world->CreateBall(1, t, {0, 0, 0, 0}, {}, id), kit::Result::InvalidParam);
    kit::BodyTemplate shifted = t;
    shifted.massCentre = kit::Vector{0, 0, INFINITY};
    EXPECT_EQ(world->CreateBall(1, shifted, {}, {}, id), kit::Result::InvalidParam);
    kit::BodyTemplate massless = t;
    massless.mass = 0;
    EXPECT_EQ(world->CreateBall(1, massless, {}, {}, id), kit::Result::InvalidParam);
    kit::BodyTemplate badMaterial = t;
    badMaterial.material.elasticity = INFINITY;
    EXPECT_EQ(world->CreateBall(1, badMaterial, {}, {}, id), kit::Result::InvalidParam);
    kit::BodyTemplate badFactor = t;
    badFactor.factors[2] = NAN;
    EXPECT_EQ(world->CreateBall(1, badFactor, {}, {}, id), kit::Result::InvalidParam);
    // None of the refusals wrote an id. The same template then makes a ball, so it was not the
    // cause of them.
    EXPECT_EQ(id, kit::kNoId);
    ASSERT_EQ(world->CreateBall(1, t, {}, {}, id), kit::Result::Ok);
    EXPECT_EQ(world->Move(id, {1e20, 0, 0}, {}, false), kit::Result::InvalidParam);
    EXPECT_EQ(world->Push(id, {}, {0, NAN, 0}), kit::Result::InvalidParam);
}

TEST_F(KitWorld, ElasticHeadOnImpactKeepsMomentumAndGainsNoEnergy) {
    kit::BodyTemplate t1 = Template(1), t2 = Template(3);
    t1.material = t2.material = {0, 1, false, 0};
    const kit::Id a = Ball(0.5, t1, {-2, 0, 0}), b = Ball(0.5, t2, {2, 0, 0});
    // A pending change is an impulse: m·v gives the speed v.
    world->AddSpeedChange(a, {2 * 1, 0, 0});
    world->AddSpeedChange(b, {-1 * 3, 0, 0});
    // 2 - 3 = -1 for the momentum and 2 + 1.5 = 3.5 for the energy. A perfect bounce would leave
    // the light ball at -2.5 and the heavy one at 0.5.
    const double momentum = 1 * 2 + 3 * -1, energy = 0.5 * 1 * 4 + 0.5 * 3 * 1;
    bool met = false;
    // The gap of 4 less two radii is 3, closed at speed 3 in one second. That is about 66 steps of
    // the default length, well within 200.
    for (int i = 0; i < 200; ++i) {
        Steps(1);
        const double va = Speed(a).x, vb = Speed(b).x;
        EXPECT_NEAR(1 * va + 3 * vb, momentum, 1e-6 * std::fabs(momentum)) << i;
        // An upper bound only: the contact may lose energy but must not add any.
        EXPECT_LE(0.5 * va * va + 1.5 * vb * vb, energy * (1 + 1e-6)) << i;
        // The light ball starts with a positive speed, so a negative one can only come from the
        // impact. Without this check two balls that missed each other would pass.
        met = met || va < 0;
    }
    EXPECT_TRUE(met) << "the balls never met";
}

TEST_F(KitWorld, BoxSpinningAboutAPrincipalAxisKeepsEnergyAndAngularMomentum) {
    std::unique_ptr<kit::Surface> box = BoxSurface(0.5, 1, 1.5);
    // Turned off the world axes, so that core and world axes differ.
    const double s = std::sin(0.3), c = std::cos(0.3);
    // A turn by 0.6 about the unit axis (0.6, 0.8, 0); the quaternion holds the sine and cosine of
    // half of it.
    const kit::Id body = Polygon(*box, Template(2), {1, 2, 3}, {s * 0.6, s * 0.8, 0, c});
    // About the box's own z axis, where a spin stays constant without torque. Unlike
    // AddSpeedChange this takes a speed, not an impulse, as the energy expected below shows.
    ASSERT_EQ(world->AddRotationChange(body, {0, 0, 3}), kit::Result::Ok);
    // The change is pending until a step, so one has to run before the starting values are read.
    Steps(1);
    kit::Vector inertia;
    ASSERT_EQ(world->GetInertia(body, inertia), kit::Result::Ok);
    // Writes the angular momentum in world axes and returns the energy. Inertia times speed is
    // formed in the core's axes, where the inertia is three plain numbers, and then turned to the
    // world, the frame in which momentum is conserved.
    auto momentum = [&](kit::Vector &l) {
        kit::RotationSpeed w;
        kit::Transform t;
        world->GetRotationSpeed(body, w);
        world->GetTransform(body, t);
        const double local[3] = {inertia.x * w.local.x, inertia.y * w.local.y, inertia.z * w.local.z};
        // The box's axes are its core's: the body's rotation turns them to world.
        double world3[3];
        for (int i = 0; i < 3; ++i)
            world3[i] =
                t.rotation[i][0] * local[0] + t.rotation[i][1] * local[1] + t.rotation[i][2] * local[2];
        l = {world3[0], world3[1], world3[2]};
        return 0.5 * (inertia.x * w.local.x * w.local.x + inertia.y * w.local.y * w.local.y +
                      inertia.z * w.local.z * w.local.z);
    };
    kit::Vector l0, l;
    const double e0 = momentum(l0);
    // Bullet keeps speeds and orientations in floats, whose rounding walks
    // by about 1e-7 a step: both hold to float precision.
    EXPECT_NEAR(e0, 0.5 * inertia.z * 9, kFloatTolerance * e0);
    Steps(1000);
    const double e = momentum(l);
    EXPECT_NEAR(e, e0, kFloatTolerance * e0);
    // The length of the difference, so a change of direction fails as well as a change of size.
    EXPECT_NEAR(Length({l.x - l0.x, l.y - l0.y, l.z - l0.z}), 0, kFloatTolerance * Length(l0));
}

TEST_F(KitWorld, BodyCoresHaveTheClosedFormsOfTheirShapes) {
    // A box 1 × 2 × 3 of mass 6 off the origin: I = m/12 (b² + c²) …
    std::unique_ptr<kit::Surface> box = BoxSurface(0.5, 1, 1.5, {1, 0, 0});
    // The moments come to 6.5, 5 and 2.5, about the mass centre. Taken about the body's origin, y
    // and z would be larger by 6 * 1².
    kit::Id id = Polygon(*box, Template(6), {0, 5, 0});
    kit::Vector inertia;
    ASSERT_EQ(world->GetInertia(id, inertia), kit::Result::Ok);
    EXPECT_NEAR(inertia.x, 6.0 / 12 * (4 + 9), 1e-9);
    EXPECT_NEAR(inertia.y, 6.0 / 12 * (1 + 9), 1e-9);
    EXPECT_NEAR(inertia.z, 6.0 / 12 * (1 + 4), 1e-9);
    double size;
    ASSERT_EQ(world->GetCoreSize(id, size), kit::Result::Ok);
    // Half the diagonal, from the mass centre to a corner. From the body's origin the farthest
    // corner would be √5.5 away.
    EXPECT_NEAR(size, std::sqrt(0.25 + 1 + 2.25), 1e-12);
    // … and the body's frame stays where it was put, not at its mass centre.
    EXPECT_NEAR(Position(id).x, 0, kFloatTolerance);
    EXPECT_NEAR(Position(id).y, 5, kFloatTolerance);
    // A regular tetrahedron of edge a = 2√2: I = m a² / 20 about every axis.
    std::unique_ptr<kit::Surface> tetra =
        SurfaceOfHulls({{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}});
    id = Polygon(*tetra, Template(2.5), {});
    ASSERT_EQ(world->GetInertia(id, inertia), kit::Result::Ok);
    // Edge squared is 8, so each moment is 2.5 * 8 / 20 = 1.
    for (double moment : {inertia.x, inertia.y, inertia.z})
        EXPECT_NEAR(moment, 2.5 * 8 / 20, 1e-9);
    // A ball: 2/5 m r², scaled by the factor triple.
    kit::BodyTemplate t = Template(5);
    // Scales the moment about y alone: x keeps 0.4 * 5 * 4 = 8 and y becomes 24.
    t.factors[1] = 3;
    id = Ball(2, t, {});
    ASSERT_EQ(world->GetInertia(id, inertia), kit::Result::Ok);
    EXPECT_NEAR(inertia.x, 0.4 * 5 * 4, 1e-12);
    EXPECT_NEAR(inertia.y, 3 * 0.4 * 5 * 4, 1e-12);
}

TEST_F(KitWorld, MassCentreOverrideMovesTheCoreNotTheFrame) {
    std::unique_ptr<kit::Surface> box = BoxSurface(1, 1, 1);
    kit::BodyTemplate t = Template(12);
    // Given in the body's frame, so with the body at y = 3 the mass centre is at y = 2 in the
    // world.
    t.massCentre = kit::Vector{0, -1, 0};
    const kit::Id id = Polygon(*box, t, {0, 3, 0});
    kit::Vector inertia;
    world->GetInertia(id, inertia);
    // Parallel axes: m (a² + b²)/12 + m d² about x and z, unchanged about y.
    EXPECT_NEAR(inertia.x, 12.0 / 12 * 8 + 12, 1e-9);
    EXPECT_NEAR(inertia.y, 12.0 / 12 * 8, 1e-9);
    EXPECT_NEAR(Position(id).y, 3, kFloatTolerance);
    // A push through the shifted centre turns nothing.
    world->Push(id, {0, 2, 0}, {5, 0, 0});
    kit::RotationSpeed w;
    world->GetRotationSpeed(id, w);
    EXPECT_NEAR(w.length, 0, 1e-6);
    EXPECT_NEAR(Speed(id).x, 5.0 / 12, 1e-6);
}

TEST_F(KitWorld, FrozenBodyStaysUntilPutIntoSimulation) {
    world->SetGravity({0, -9.81, 0});
    kit::Id id = kit::kNoId;
    ASSERT_EQ(world->CreateBall(0.5, Template(), {}, {0, 10, 0}, id), kit::Result::Ok);
    // Both start as true, so the calls have to write false for the checks to pass.
    bool simulated = true, collision = true;
    world->IsSimulated(id, simulated);
    world->HasCollisionDetection(id, collision);
    EXPECT_FALSE(simulated);
    EXPECT_FALSE(collision);
    Steps(50);
    // Compared exactly, because a frozen body is not moved at all, not even by rounding.
    EXPECT_EQ(Position(id).y, 10);
    world->Simulate(id);
    Steps(10);
    // Ten steps of 1/66 s fall about 0.12, to 9.88.
    EXPECT_LT(Position(id).y, 9.9);
}

TEST_F(KitWorld, WithoutCollisionDetectionABallFallsThroughTheFloor) {
    world->SetGravity({0, -9.81, 0});
    Floor();
    const kit::Id kept = Ball(0.5, Template(), {-2, 1, 0});
    const kit::Id passing = Ball(0.5, Template(), {2, 1, 0});
    world->SetCollisionDetection(passing, false);
    Steps(100);
    // Resting on the floor, whose top is y = 0, the centre is one radius up. The other ball would
    // fall about 11 in the same 100 steps if nothing slowed it.
    EXPECT_NEAR(Position(kept).y, 0.5, 0.05);
    EXPECT_LT(Position(passing).y, -5);
}

TEST_F(KitWorld, BodiesOfOneNamedGroupPassThroughEachOther) {
    struct Case {
        const char *a, *b;
        bool collide;
    };
    // Two empty names are not a common group, so those balls still collide.
    const Case cases[] = {{"car", "car", false}, {"car", "wall", true}, {"", "", true}, {"car", "", true}};
    // Elastic balls of one mass: a colliding one stops where it meets the other.
    kit::BodyTemplate t = Template();
    t.material = {0, 1, false, 0};
    for (const Case &c : cases) {
        // Starts every case over, so that balls of the case before are not in the way.
        SetUp();
        const kit::Id a = Ball(0.5, t, {-2, 0, 0}), b = Ball(0.5, t, {2, 0, 0});
        ASSERT_EQ(world->SetCollisionGroup(a, c.a), kit::Result::Ok);
        ASSERT_EQ(world->SetCollisionGroup(b, c.b), kit::Result::Ok);
        world->AddSpeedChange(a, {3, 0, 0});
        // Long enough to meet or to pass. Balls of radius 0.5 touch when a is at 2 - 1 = 1, and
        // 2.5 lies clearly beyond that.
        Steps(150);
        // Met at x = 1, or past the other's place.
        EXPECT_EQ(Position(a).x > 2.5, !c.collide) << c.a << " / " << c.b;
    }
}

TEST_F(KitWorld, CollisionGroupKeepsEightBytesAndRefusesMore) {
    const kit::Id id = Ball(1, Template(), {});
    char group[kit::kCollisionGroupSize];
    ASSERT_EQ(world->SetCollisionGroup(id, "12345678"), kit::Result::Ok);
    world->GetCollisionGroup(id, group);
    // Eight characters fill the name with no terminating zero, so the length has to be given.
    EXPECT_EQ(std::string(group, 8), "12345678");
    EXPECT_EQ(world->SetCollisionGroup(id, "123456789"), kit::Result::InvalidParam);
    world->GetCollisionGroup(id, group);
    // The refused name was not cut to fit: the old one is still whole.
    EXPECT_EQ(std::string(group, 8), "12345678");
    ASSERT_EQ(world->SetCollisionGroup(id, nullptr), kit::Result::Ok);
    world->GetCollisionGroup(id, group);
    // A null name clears all eight bytes.
    EXPECT_EQ(std::string(group, 8), std::string(8, '\0'));
}

TEST(KitControlWord, LoadsTheWordItReads) {
    const uint16_t saved = kit::ReadControlWord();
    kit::LoadControlWord(saved | kit::kExtendedPrecision);
    EXPECT_EQ(kit::ReadControlWord(), saved | kit::kExtendedPrecision);
    // Puts back the word found at the start before the last check, so that code run later does not
    // inherit the changed one.
    kit::LoadControlWord(saved);
    EXPECT_EQ(kit::ReadControlWord(), saved);
}

TEST_F(KitWorld, ReseedSetsTheSeedReadBack) {
    // A new world starts from seed 0, which the 13 below has to replace.
    EXPECT_EQ(world->GetSeed(), 0u);
    world->Reseed(13);
    EXPECT_EQ(world->GetSeed(), 13u);
}

} // namespace
