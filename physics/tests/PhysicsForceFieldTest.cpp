// The force field as a kit controller: the cores it takes from its
// phantom's set, the same acceleration for every mass, and its life beside
// the phantom's.

#include "physics/PhysicsForceField.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Tests PhysicsForceField directly on a kit world, without a manager. SetUp makes a world without
// gravity, a fixed ball of radius 3 as the volume and a movable ball at its centre. A test first
// calls Convert to turn the volume into a phantom and then builds fields on the phantom's set of
// cores. After that it advances the world and reads the effect through SpeedY.
class ForceFieldWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(kit::World::Create(m_World), kit::Result::Ok);
        m_World->SetGravity({0, 0, 0});
        kit::BodyTemplate fixed;
        fixed.fixed = true;
        ASSERT_EQ(m_World->CreateBall(3, fixed, {}, {}, m_Volume), kit::Result::Ok);
        m_Inside = Ball(1, {0, 0, 0});
    }
    kit::Id Ball(double iMass, const kit::Vector &iAt) {
        kit::BodyTemplate t;
        t.mass = iMass;
        kit::Id ball = kit::kNoId;
        EXPECT_EQ(m_World->CreateBall(0.5, t, {}, iAt, ball), kit::Result::Ok);
        m_World->Simulate(ball);
        m_World->SetCollisionDetection(ball, true);
        return ball;
    }
    kit::Phantom &Convert() {
        kit::PhantomTemplate t;
        // Tracking has to be on for cores, as their set is what the fields follow.
        t.trackObjects = t.trackCores = true;
        kit::Id phantom = kit::kNoId;
        EXPECT_EQ(m_World->ConvertToPhantom(m_Volume, t, phantom), kit::Result::Ok);
        return *m_World->FindPhantom(phantom);
    }
    double SpeedY(kit::Id iBody) {
        kit::Vector speed;
        m_World->GetSpeed(iBody, speed);
        return speed.y;
    }

    std::unique_ptr<kit::World> m_World;
    kit::Id m_Volume = kit::kNoId, m_Inside = kit::kNoId;
};

TEST_F(ForceFieldWorld, ItTakesTheCoresInsideAndFollowsThemInAndOut) {
    kit::Phantom &phantom = Convert();
    auto *field = new PhysicsForceField(*m_World, phantom.Cores(), {0, 1, 0}, 20);
    // The ball was inside before the field existed, so the field has to take over the set's
    // present content when it is built.
    EXPECT_EQ(field->GetCores(), std::vector<kit::Id>{m_Inside});
    EXPECT_EQ(field->GetPriority(), 1500);
    EXPECT_DOUBLE_EQ(field->GetMinimumFrequency(), 1.0);
    // 50 times the mass of the other, yet it must reach the same speed.
    const kit::Id heavy = Ball(50, {1, 0, 0});
    const kit::Id outside = Ball(1, {9, 0, 0});
    const double step = m_World->GetStepLength();
    ASSERT_EQ(m_World->Advance(step * 10), kit::Result::Ok);
    // The field gives an acceleration: 20 for 10 steps. With steps of 1/66 second that makes a
    // speed of about 3.03.
    EXPECT_NEAR(SpeedY(m_Inside), 20 * step * 10, 1e-5);
    EXPECT_NEAR(SpeedY(heavy), 20 * step * 10, 1e-5);
    EXPECT_EQ(SpeedY(outside), 0);
    m_World->Move(m_Inside, {9, 5, 0}, {}, false);
    // One step lets the phantom notice that the ball has left its radius of 3.
    ASSERT_EQ(m_World->Advance(step), kit::Result::Ok);
    EXPECT_EQ(field->GetCores(), std::vector<kit::Id>{heavy});
    EXPECT_EQ(SpeedY(m_Inside), 0) << "moved out, and stopped by the move";
}

TEST_F(ForceFieldWorld, ItOutlivesItsPhantomIdleAndMayGoFirst) {
    kit::Phantom &phantom = Convert();
    // Read now, because the reference ends with the phantom.
    const kit::Id phantomId = phantom.GetId();
    auto *idle = new PhysicsForceField(*m_World, phantom.Cores(), {0, 1, 0}, 20);
    auto *first = new PhysicsForceField(*m_World, phantom.Cores(), {0, 1, 0}, 20);
    ASSERT_EQ(m_World->Destroy(first->GetId()), kit::Result::Ok);
    ASSERT_EQ(m_World->Destroy(phantomId), kit::Result::Ok);
    // The phantom's end must empty the field's list, so that the field pushes nothing in the
    // advance that follows.
    EXPECT_TRUE(idle->GetCores().empty());
    ASSERT_EQ(m_World->Advance(0.1), kit::Result::Ok);
    EXPECT_EQ(SpeedY(m_Inside), 0);
    // Destroying the field by its id also ends the object, so the id is kept for the last check.
    const kit::Id id = idle->GetId();
    ASSERT_EQ(m_World->Destroy(id), kit::Result::Ok);
    EXPECT_EQ(m_World->GetKind(id), kit::ObjectKind::None);
}

} // namespace
