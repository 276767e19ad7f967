// The body operations the blocks call: pending changes, pushes, moves, mass
// and fixed state, materials, damping and client values.

#include "platform/physics/tests/KitScene.h"

#include "platform/testing/PythonOracle.h"

#include <cmath>
#include <sstream>

namespace {

// Checks body operations by making a change through the world and reading back speed, pose, mass
// or material. AddSpeedChange and AddRotationChange are held until the next step, so their tests
// step first, while Push shows in the speed at once. Expected values come from short formulas,
// except for the off-centre push, which a numpy calculation run as a separate oracle confirms.
constexpr double kFloatTolerance = 1e-5;

TEST_F(KitWorld, PendingLinearChangeIsScaledByTheInverseMassAtTheNextStep) {
    const kit::Id id = Ball(0.5, Template(4), {});
    ASSERT_EQ(world->AddSpeedChange(id, {1, -2, 3}), kit::Result::Ok);
    // A second change adds to the first: the sum is (2, -2, 3), which mass 4 turns into (0.5,
    // -0.5, 0.75). These values are exact in binary, so the test can compare without a tolerance.
    ASSERT_EQ(world->AddSpeedChange(id, {1, 0, 0}), kit::Result::Ok);
    // Nothing may show before the step.
    EXPECT_EQ(Speed(id).x, 0);
    Steps(1);
    EXPECT_EQ(Speed(id).x, 2.0 / 4);
    EXPECT_EQ(Speed(id).y, -2.0 / 4);
    EXPECT_EQ(Speed(id).z, 3.0 / 4);
    // Applied once.
    Steps(1);
    EXPECT_EQ(Speed(id).x, 0.5);
}

TEST_F(KitWorld, PendingRotationChangeIsInCoreAxesAndWakes) {
    std::unique_ptr<kit::Surface> box = BoxSurface(0.5, 1, 1.5);
    const double s = std::sin(M_PI / 4), c = std::cos(M_PI / 4);
    kit::Id id = kit::kNoId;
    // A quarter turn about z: the core's x is the world's y.
    ASSERT_EQ(world->CreatePolygonBody(*box, Template(), {0, 0, s, c}, {}, id), kit::Result::Ok);
    // The change wakes the body at once, without a step, unlike Wake in the last test.
    ASSERT_EQ(world->AddRotationChange(id, {2, 0, 0}), kit::Result::Ok);
    bool simulated = false;
    world->IsSimulated(id, simulated);
    EXPECT_TRUE(simulated);
    Steps(1);
    kit::RotationSpeed w;
    ASSERT_EQ(world->GetRotationSpeed(id, w), kit::Result::Ok);
    // The full 2 arrives: unlike a linear change, a rotation change is not divided by the inertia.
    EXPECT_NEAR(w.local.x, 2, kFloatTolerance);
    EXPECT_NEAR(w.length, 2, kFloatTolerance);
    EXPECT_NEAR(w.axis.x, 1, kFloatTolerance);
    // Comparing poses over a step tells core axes from world axes, since a turn about the world's
    // x would leave the x part of the core's z axis unchanged.
    kit::Transform before, after;
    world->GetTransform(id, before);
    Steps(1);
    world->GetTransform(id, after);
    // Turning about the world's y moves the core's z axis (world z) towards x.
    EXPECT_GT(after.rotation[0][2] - before.rotation[0][2], 0.02);
}

TEST_F(KitWorld, PushAtTheMassCentreMovesAndOffItTurns) {
    std::unique_ptr<kit::Surface> box = BoxSurface(0.5, 1, 1.5);
    const double s = std::sin(0.4), c = std::cos(0.4);
    // The axis (0.48, 0.6, 0.64) has length 1, so this is a unit quaternion for a turn of 0.8
    // radians. The tilt keeps core and world axes apart, so mixing them up would show.
    const kit::Quaternion q = {s * 0.48, s * 0.6, s * 0.64, c};
    const kit::Id centred = Polygon(*box, Template(2), {0, 0, 0}, q);
    ASSERT_EQ(world->Push(centred, {0, 0, 0}, {1, 2, -4}), kit::Result::Ok);
    // Read without a step: impulse over mass gives 1 / 2 and -4 / 2. With no arm about the mass
    // centre there is no spin.
    EXPECT_NEAR(Speed(centred).x, 0.5, 1e-6);
    EXPECT_NEAR(Speed(centred).z, -2, 1e-6);
    kit::RotationSpeed w;
    world->GetRotationSpeed(centred, w);
    EXPECT_NEAR(w.length, 0, 1e-6);

    const kit::Id turned = Polygon(*box, Template(2), {10, 0, 0}, q);
    // The body stands at x 10, so the arm from its mass centre is (0.3, 0.2, -0.7).
    const kit::Vector at = {10.3, 0.2, -0.7}, impulse = {1, 2, -4};
    ASSERT_EQ(world->Push(turned, at, impulse), kit::Result::Ok);
    kit::Transform t;
    kit::Vector inertia;
    world->GetTransform(turned, t);
    world->GetInertia(turned, inertia);
    world->GetRotationSpeed(turned, w);
    // ω = R I⁻¹ Rᵀ (r × J), in world axes; the kit reports it in core axes.
    std::ostringstream input;
    // Seventeen digits carry a double through text without loss.
    input.precision(17);
    // Written row by row, the order in which the script's reshape reads the matrix.
    for (const auto &row : t.rotation)
        input << row[0] << ' ' << row[1] << ' ' << row[2] << ' ';
    input << inertia.x << ' ' << inertia.y << ' ' << inertia.z << ' ' << at.x - t.position[0] << ' '
          << at.y - t.position[1] << ' ' << at.z - t.position[2] << ' ' << impulse.x << ' ' << impulse.y
          << ' ' << impulse.z;
    const PythonOracleResult oracle = RunPythonOracle(R"(
import sys, numpy as np
v = np.array(sys.stdin.read().split(), dtype=float)
R = v[0:9].reshape(3, 3)
I = np.diag(v[9:12])
r, J = v[12:15], v[15:18]
w = R @ np.linalg.inv(I) @ R.T @ np.cross(r, J)
print(*(R.T @ w))
)",
                                                      input.str());
    ASSERT_TRUE(oracle.ok) << oracle.output;
    const std::vector<double> expected = ParseOracleNumbers(oracle.output);
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_NEAR(w.local.x, expected[0], 1e-5);
    EXPECT_NEAR(w.local.y, expected[1], 1e-5);
    EXPECT_NEAR(w.local.z, expected[2], 1e-5);
    // Keeps the comparison from passing on a spin that is close to zero on both sides.
    EXPECT_GT(w.length, 0.5);
}

TEST_F(KitWorld, MassChangeScalesTheInertiaAndFixingKeepsTheMass) {
    const kit::Id id = Ball(1, Template(2), {});
    kit::Vector before, after;
    world->GetInertia(id, before);
    ASSERT_EQ(world->ChangeMass(id, 5), kit::Result::Ok);
    world->GetInertia(id, after);
    // Mass going from 2 to 5 scales the inertia by 2.5.
    EXPECT_NEAR(after.x, before.x * 5 / 2, 1e-12);
    EXPECT_NEAR(after.z, before.z * 5 / 2, 1e-12);
    // A refused mass must leave the old one in place; the reading of 5 further down depends on
    // that.
    EXPECT_EQ(world->ChangeMass(id, 0), kit::Result::InvalidParam);
    EXPECT_EQ(world->ChangeMass(id, NAN), kit::Result::InvalidParam);

    // A change asked for before the body is fixed is dropped with its speed.
    ASSERT_EQ(world->AddSpeedChange(id, {50, 0, 0}), kit::Result::Ok);
    ASSERT_EQ(world->SetFixed(id, true), kit::Result::Ok);
    bool fixed = false;
    world->IsFixed(id, fixed);
    EXPECT_TRUE(fixed);
    double mass = 0;
    world->GetMass(id, mass);
    // The mass stays readable while the body is fixed, and releasing the body brings it back into
    // use.
    EXPECT_EQ(mass, 5);
    // A fixed body takes no push and stays put under gravity.
    EXPECT_EQ(world->Push(id, {}, {1, 0, 0}), kit::Result::NotApplicable);
    EXPECT_EQ(world->AddSpeedChange(id, {1, 0, 0}), kit::Result::NotApplicable);
    world->SetGravity({0, -9.81, 0});
    // The steps would also apply the earlier change of 50 if fixing had not dropped it.
    Steps(10);
    EXPECT_EQ(Position(id).y, 0);
    EXPECT_EQ(Speed(id).x, 0);
    ASSERT_EQ(world->SetFixed(id, false), kit::Result::Ok);
    world->GetMass(id, mass);
    EXPECT_EQ(mass, 5);
    world->SetGravity({0, 0, 0});
    world->Push(id, {}, {10, 0, 0});
    // 10 / 5 is 2, so the mass is back in force and no old speed is left over.
    EXPECT_NEAR(Speed(id).x, 2, 1e-6);
}

TEST_F(KitWorld, FixedBodyOfNoMassStaysFixed) {
    kit::BodyTemplate t = Template(0);
    kit::Id id = kit::kNoId;
    t.fixed = true;
    ASSERT_EQ(world->CreateBall(0, t, {}, {}, id), kit::Result::Ok);
    // Without a mass there is nothing to move the body with, so it cannot be released.
    EXPECT_EQ(world->SetFixed(id, false), kit::Result::NotApplicable);
}

TEST_F(KitWorld, MoveSetsThePoseAndClearsSpeeds) {
    const kit::Id id = Ball(0.5, Template(), {});
    // Pushing above the centre gives both speed and spin, so the checks after the move have
    // something to find cleared.
    world->Push(id, {0, 0.3, 0}, {1, 0, 0});
    const double s = std::sin(0.25), c = std::cos(0.25);
    // A quaternion of length 2, to show that the move accepts one that is not normalised.
    ASSERT_EQ(world->Move(id, {4, 5, 6}, {0, 2 * s, 0, 2 * c}, false), kit::Result::Ok);
    EXPECT_EQ(Speed(id).x, 0);
    kit::RotationSpeed w;
    world->GetRotationSpeed(id, w);
    EXPECT_EQ(w.length, 0);
    kit::Transform t;
    world->GetTransform(id, t);
    EXPECT_NEAR(t.position[0], 4, kFloatTolerance);
    EXPECT_NEAR(t.position[2], 6, kFloatTolerance);
    // The quaternion is normalised: a half-radian turn about y.
    EXPECT_NEAR(t.rotation[0][0], std::cos(0.5), kFloatTolerance);
    EXPECT_NEAR(t.rotation[0][2], std::sin(0.5), kFloatTolerance);
    EXPECT_EQ(world->Move(id, {NAN, 0, 0}, {}, false), kit::Result::InvalidParam);
    // A zero quaternion has no direction to normalise, so it is refused.
    EXPECT_EQ(world->Move(id, {}, {0, 0, 0, 0}, false), kit::Result::InvalidParam);
}

TEST_F(KitWorld, RotationalDampingActsAboutEachCoreAxis) {
    kit::BodyTemplate t = Template();
    t.rotationalDamping[0] = 0.5;
    t.rotationalDamping[1] = 0;
    t.rotationalDamping[2] = 0.9;
    t.linearDamping = 0.2;
    // A ball has equal inertia about its axes, so spin does not pass from one axis to another and
    // each decay can be checked alone.
    const kit::Id id = Ball(1, t, {});
    world->AddRotationChange(id, {1, 1, 1});
    world->AddSpeedChange(id, {1, 0, 0});
    // This step uses up the pending changes. The ratios below start from the speeds after it, so
    // whatever damping it applied itself does not matter.
    Steps(1);
    kit::RotationSpeed first;
    world->GetRotationSpeed(id, first);
    const double v1 = Speed(id).x;
    Steps(66);
    kit::RotationSpeed w;
    world->GetRotationSpeed(id, w);
    // Each axis loses its fraction per second: (1 − d)^t.
    const double seconds = 66 * world->GetStepLength();
    EXPECT_NEAR(w.local.x / first.local.x, std::pow(0.5, seconds), 1e-4);
    EXPECT_NEAR(w.local.y / first.local.y, 1, 1e-4);
    // Damping of 0.9 leaves a tenth after a second, damping of 0 leaves the spin as it was, and
    // the linear 0.2 leaves 0.8.
    EXPECT_NEAR(w.local.z / first.local.z, std::pow(0.1, seconds), 1e-4);
    EXPECT_NEAR(Speed(id).x / v1, std::pow(0.8, seconds), 1e-4);
}

TEST_F(KitWorld, MaterialClientValueAndPhantomBelongToTheBody) {
    kit::BodyTemplate t = Template();
    t.material = {0.7, 0.2, true, 0.1};
    const kit::Id id = Ball(1, t, {});
    kit::Material m;
    ASSERT_EQ(world->GetMaterial(id, m), kit::Result::Ok);
    EXPECT_EQ(m.friction, 0.7);
    EXPECT_TRUE(m.differentXFriction);
    m.elasticity = 0.9;
    ASSERT_EQ(world->SetMaterial(id, m), kit::Result::Ok);
    // Refreshing must keep the material set on the body and not bring back the template's.
    ASSERT_EQ(world->RefreshCore(id), kit::Result::Ok);
    world->GetMaterial(id, m);
    EXPECT_EQ(m.elasticity, 0.9);
    m.friction = NAN;
    EXPECT_EQ(world->SetMaterial(id, m), kit::Result::InvalidParam);
    int entity = 0;
    void *client = nullptr;
    ASSERT_EQ(world->SetClientValue(id, &entity), kit::Result::Ok);
    world->GetClientValue(id, client);
    EXPECT_EQ(client, &entity);
    // Starts at another value, so the check passes only if the call writes kNoId.
    kit::Id phantom = 1;
    ASSERT_EQ(world->GetPhantom(id, phantom), kit::Result::Ok);
    EXPECT_EQ(phantom, kit::kNoId);
}

TEST_F(KitWorld, WakeListWakesASleepingBodyAtTheNextStep) {
    kit::Id id = kit::kNoId;
    ASSERT_EQ(world->CreateBall(1, Template(), {}, {}, id), kit::Result::Ok);
    ASSERT_EQ(world->Wake(id), kit::Result::Ok);
    // Starts as the opposite of the expected answer, so a call that wrote nothing would fail the
    // check. Wake only queues the body; the step that follows wakes it.
    bool simulated = true;
    world->IsSimulated(id, simulated);
    EXPECT_FALSE(simulated);
    Steps(1);
    world->IsSimulated(id, simulated);
    EXPECT_TRUE(simulated);
}

} // namespace
