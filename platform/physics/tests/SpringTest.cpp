// Springs as the world steps them: the period of a mass on a spring, the
// damped kind losing relative speed, ends that follow their bodies, and the
// owners that delete a spring (the world, its id, its body's deletion).

#include "KitScene.h"

#include <cmath>
#include <numbers>

namespace {

// Counts its deletions, so that the world's part in them shows.
class CountedSpring : public kit::StiffSpring {
public:
    CountedSpring(kit::World &world, const kit::SpringTemplate &t, int &deleted)
        : kit::StiffSpring(world, t), m_Deleted(deleted) {}
    ~CountedSpring() override { ++m_Deleted; }

private:
    // Held by reference, so the test's count must outlive the spring: the destructor still writes
    // to it when the world does the deleting.
    int &m_Deleted;
};

class Springs : public KitWorld {
protected:
    // The base SetUp comes first, since the body and the step length need its world. The fixed
    // ball at the origin is the still end of the springs below, and the tests count on the 1/240 s
    // step: 240 * 3 steps are three seconds.
    void SetUp() override {
        KitWorld::SetUp();
        kit::BodyTemplate t = Template(0);
        t.fixed = true;
        ASSERT_EQ(world->CreateBall(0, t, {}, {}, anchor), kit::Result::Ok);
        world->SetStepLength(1.0 / 240);
    }

    // A spring from the fixed anchor at the origin to the ball's centre.
    kit::SpringTemplate Holding(kit::Id ball, kit::Vector at, double constant) const {
        // The second end is given as a place in the world, not as an offset from the ball. With
        // length 1 and the anchor at the origin, a ball on the x axis rests at x = 1, so one put
        // at 1.3 starts out stretched by 0.3.
        kit::SpringTemplate t;
        t.anchors[0] = {anchor, {0, 0, 0}};
        t.anchors[1] = {ball, at};
        t.length = 1;
        t.constant = constant;
        return t;
    }

    // Seconds between the first and the last of several upward crossings of
    // the rest position along x, divided by their number less one.
    double MeasuredPeriod(kit::Id ball, double rest, int crossings) {
        std::vector<double> times;
        double previous = Position(ball).x - rest;
        // Gives up just short of a simulated minute, so a ball that does not swing fails the count
        // below instead of looping on.
        for (int step = 1; step < 240 * 60 && int(times.size()) < crossings; ++step) {
            Steps(1);
            const double now = Position(ball).x - rest;
            // The crossing lies inside the step, so a straight line between the two samples places
            // it. From -0.001 to 0.003, 0.003 / 0.004 = 0.75 of the step comes after the crossing,
            // which puts it at step - 0.75.
            if (previous < 0 && now >= 0)
                times.push_back((step - now / (now - previous)) * world->GetStepLength());
            previous = now;
        }
        EXPECT_EQ(int(times.size()), crossings);
        // Four crossings span three periods. With fewer than two there is no span, and the
        // division would be by zero or less.
        return times.size() < 2 ? 0 : (times.back() - times.front()) / double(times.size() - 1);
    }

    kit::Id anchor = kit::kNoId;
};

TEST_F(Springs, ABallOnAStiffSpringSwingsWithThePeriodOfItsMassAndConstant) {
    struct Case {
        double mass, constant;
    };
    for (const Case c : {Case{1, 40}, Case{2.5, 10}, Case{0.5, 200}}) {
        kit::Id ball = Ball(0.1, Template(c.mass), {1.3, 0, 0});
        {
            // The inner block ends the spring's life before DeleteBody runs. Deleting a body
            // deletes the springs on it, which must not happen to one on the stack.
            kit::StiffSpring spring(*world, Holding(ball, {1.3, 0, 0}, c.constant));
            ASSERT_NE(spring.GetId(), kit::kNoId);
            // 2π√(m/k): 2.5 on 10 gives 3.14 s. The ball starts beyond its rest position, so its
            // fourth upward crossing comes after 3.75 periods, here about 11.8 s.
            const double expected = 2 * std::numbers::pi * std::sqrt(c.mass / c.constant);
            EXPECT_NEAR(MeasuredPeriod(ball, 1, 4), expected, 0.02 * expected)
                << c.mass << " kg " << c.constant;
        }
        world->DeleteBody(ball, kit::Deletion::Immediate);
    }
}

TEST_F(Springs, DampingAlongTheSpringAndGlobalDampingBothTakeTheMotionAway) {
    kit::Id still = Ball(0.1, Template(), {1.5, 0, 0});
    kit::Id sideways = Ball(0.1, Template(), {1, 0, 0});
    kit::SpringTemplate t = Holding(still, {1.5, 0, 0}, 40);
    t.damping = 4;
    kit::StiffSpring alongSpring(*world, t);
    // Moving across the spring at its rest length: only the global damping brakes it.
    world->AddSpeedChange(sideways, {0, 0, 1});
    // A constant of 0 leaves no pull, so whatever slows this ball is damping alone.
    kit::SpringTemplate across = Holding(sideways, {1, 0, 0}, 0);
    across.globalDamping = 2;
    kit::DampedSpring global(*world, across);
    EXPECT_EQ(global.GetType(), kit::Spring::kDampedType);
    EXPECT_EQ(alongSpring.GetType(), kit::Spring::kStiffType);
    Steps(240 * 3);
    EXPECT_NEAR(Position(still).x, 1, 0.01);
    EXPECT_LT(std::abs(Speed(sideways).z), 0.01);
}

TEST_F(Springs, AnEndFollowsItsBodyAndAnEndOnTheFixedBodyStays) {
    kit::Id ball = Ball(0.1, Template(), {2, 0, 0});
    // The end sits on the ball's surface, 0.1 above its centre, so the pull has an arm to turn the
    // ball with.
    kit::SpringTemplate t = Holding(ball, {2, 0.1, 0}, 5);
    t.anchors[0].position = {0, 1, 0};
    kit::StiffSpring spring(*world, t);
    Steps(30);
    kit::Vector fixed, moving;
    ASSERT_EQ(spring.GetAnchorWorldPosition(0, fixed), kit::Result::Ok);
    ASSERT_EQ(spring.GetAnchorWorldPosition(1, moving), kit::Result::Ok);
    EXPECT_NEAR(fixed.x, 0, 1e-6);
    EXPECT_NEAR(fixed.y, 1, 1e-6);
    const kit::Vector centre = Position(ball);
    EXPECT_LT(centre.x, 1.99);
    // The end stays on the ball, which the off-centre pull has turned.
    EXPECT_NEAR(std::hypot(moving.x - centre.x, moving.y - centre.y, moving.z - centre.z), 0.1, 1e-4);
    EXPECT_GT(std::abs(moving.x - centre.x), 1e-3);
    EXPECT_EQ(spring.GetAnchorWorldPosition(2, moving), kit::Result::InvalidParam);
}

TEST_F(Springs, TheWorldItsIdAndItsBodysDeletionEachDeleteASpringOnce) {
    int deleted = 0;
    kit::Id ball = Ball(0.1, Template(), {1, 0, 0});
    // Made with new because the world deletes it, through the base class's virtual destructor.
    kit::Spring *byId = new CountedSpring(*world, Holding(ball, {1, 0, 0}, 1), deleted);
    const kit::Id id = byId->GetId();
    EXPECT_EQ(world->Destroy(id), kit::Result::Ok);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(world->Destroy(id), kit::Result::UnknownId);

    // Nobody keeps the pointer: the spring lives until its body's deletion takes it along.
    new CountedSpring(*world, Holding(ball, {1, 0, 0}, 1), deleted);
    EXPECT_EQ(world->DeleteBody(ball, kit::Deletion::Immediate), kit::Result::Ok);
    EXPECT_EQ(deleted, 2);

    kit::Id other = Ball(0.1, Template(), {1, 0, 0});
    new CountedSpring(*world, Holding(other, {1, 0, 0}, 1), deleted);
    world.reset();
    // Three springs, three deletions: the world's end does not delete the earlier two again.
    EXPECT_EQ(deleted, 3);
}

TEST_F(Springs, ATemplateWithAnUnknownBodyOrAValueNotFiniteMakesAnInertSpring) {
    kit::Id ball = Ball(0.1, Template(), {1.5, 0, 0});
    // Four copies of a working template, each spoilt in one field, so that field alone accounts
    // for the refusal.
    std::vector<kit::SpringTemplate> bad(4, Holding(ball, {1.5, 0, 0}, 10));
    bad[0].anchors[1].body = kit::kNoId;
    bad[1].constant = std::nan("");
    bad[2].length = -1;
    bad[3].anchors[0].position.y = INFINITY;
    for (const kit::SpringTemplate &t : bad) {
        kit::StiffSpring spring(*world, t);
        EXPECT_EQ(spring.GetId(), kit::kNoId);
        kit::Vector end;
        EXPECT_EQ(spring.GetAnchorWorldPosition(1, end), kit::Result::UnknownId);
    }
    // Stretched by 0.5 with constant 10, a live spring would have moved the ball by now.
    Steps(60);
    EXPECT_NEAR(Position(ball).x, 1.5, 1e-9);

    kit::DampedSpring spring(*world, Holding(ball, {1.5, 0, 0}, 10));
    for (double value : {std::nan(""), -0.5, double(INFINITY)}) {
        EXPECT_EQ(spring.SetLength(value), kit::Result::InvalidParam);
        EXPECT_EQ(spring.SetConstant(value), kit::Result::InvalidParam);
        EXPECT_EQ(spring.SetDamping(value), kit::Result::InvalidParam);
        EXPECT_EQ(spring.SetGlobalDamping(value), kit::Result::InvalidParam);
    }
    EXPECT_EQ(spring.SetLength(2), kit::Result::Ok);
    EXPECT_EQ(spring.SetGlobalDamping(0.25), kit::Result::Ok);
    EXPECT_EQ(spring.GetLength(), 2);
    // Still the 10 of the template: the refused values above changed nothing.
    EXPECT_EQ(spring.GetConstant(), 10);
    EXPECT_EQ(spring.GetGlobalDamping(), 0.25);
}

} // namespace
