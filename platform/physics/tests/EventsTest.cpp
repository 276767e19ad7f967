// Collision and contact events, and the deletions that end contacts.

#include "platform/physics/tests/KitScene.h"

#include <cmath>

namespace {

class Recorder : public kit::CollisionListener {
public:
    struct Event {
        char kind; // 'c' collision, 'p' after it, '+' contact created, '-' contact deleted
        kit::Id a, b;
    };

    void Collision(const kit::CollisionDescription &description) override {
        collisions.push_back(description);
        events.push_back({'c', description.bodyA, description.bodyB});
    }
    void PostCollision(const kit::CollisionDescription &description) override {
        after.push_back(description);
        events.push_back({'p', description.bodyA, description.bodyB});
    }
    void ContactCreated(kit::Id a, kit::Id b) override { events.push_back({'+', a, b}); }
    void ContactDeleted(kit::Id a, kit::Id b) override { events.push_back({'-', a, b}); }

    size_t Count(char kind) const {
        size_t n = 0;
        for (const Event &e : events)
            n += e.kind == kind;
        return n;
    }

    std::vector<kit::CollisionDescription> collisions, after;
    std::vector<Event> events;
};

class KitEvents : public KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        world->SetGravity({0, -9.81, 0});
        world->SetListener(&recorder);
    }

    Recorder recorder;
};

TEST_F(KitEvents, BallOnTheFloorCollidesThenTouchesUntilLifted) {
    const kit::Id floor = Floor();
    kit::BodyTemplate t = Template();
    t.material.elasticity = 0;
    const kit::Id ball = Ball(0.5, t, {0, 1.5, 0});
    double before = 0;
    for (int i = 0; i < 60 && recorder.collisions.empty(); ++i) {
        before = Speed(ball).y;
        Steps(1);
    }
    ASSERT_FALSE(recorder.collisions.empty());
    const kit::CollisionDescription &hit = recorder.collisions[0];
    EXPECT_TRUE((hit.bodyA == ball && hit.bodyB == floor) || (hit.bodyA == floor && hit.bodyB == ball));
    // The normal points from B to A, so towards the ball when A is the ball.
    const float up = hit.bodyA == ball ? 1.0f : -1.0f;
    EXPECT_NEAR(hit.normal[0], 0, 1e-3);
    EXPECT_NEAR(hit.normal[1], up, 1e-3);
    EXPECT_NEAR(hit.normal[2], 0, 1e-3);
    // The speed the ball arrived with, before the impact stopped it.
    EXPECT_NEAR(hit.speed[1] * up, before, 1e-3);
    EXPECT_LT(before, -2);
    EXPECT_NEAR(hit.point[1], 0, 0.05);
    ASSERT_GE(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.events[0].kind, 'c');
    EXPECT_EQ(recorder.events[1].kind, 'p');
    // Without elasticity the ball leaves the impact at rest on the floor.
    ASSERT_EQ(recorder.after.size(), recorder.collisions.size());
    EXPECT_NEAR(recorder.after[0].speed[1], 0, 0.2);
    EXPECT_EQ(recorder.after[0].point[1], hit.point[1]);
    ASSERT_EQ(recorder.Count('+'), 1u);
    EXPECT_EQ(recorder.events.back().kind, '+');
    EXPECT_EQ(std::minmax(recorder.events.back().a, recorder.events.back().b), std::minmax(ball, floor));

    // Resting: no new collision, no change of contact.
    Steps(60);
    recorder.events.clear();
    Steps(30);
    EXPECT_TRUE(recorder.events.empty());
    ASSERT_EQ(world->Move(ball, {0, 3, 0}, {}, false), kit::Result::Ok);
    Steps(1);
    ASSERT_EQ(recorder.Count('-'), 1u);
    EXPECT_EQ(recorder.Count('c'), 0u);
}

TEST_F(KitEvents, RemovedListenerHearsNothing) {
    Floor();
    Ball(0.5, Template(), {0, 0.6, 0});
    world->SetListener(nullptr);
    Steps(30);
    EXPECT_TRUE(recorder.events.empty());
}

// Deletes the bodies it hears of, as a manager may while it records.
class Deleter : public kit::CollisionListener {
public:
    explicit Deleter(kit::World &world) : m_World(world) {}
    void Collision(const kit::CollisionDescription &d) override {
        ++heard;
        m_World.DeleteBody(d.bodyA, kit::Deletion::Immediate);
        m_World.DeleteBody(d.bodyB, kit::Deletion::Immediate);
    }
    void ContactCreated(kit::Id, kit::Id) override { ++heard; }
    void ContactDeleted(kit::Id, kit::Id) override { ++heard; }
    int heard = 0;

private:
    kit::World &m_World;
};

TEST_F(KitEvents, ListenerMayDeleteTheBodiesItHearsOf) {
    Deleter deleter(*world);
    world->SetListener(&deleter);
    Floor();
    // Two balls reach the floor in the same step: the second collision
    // names bodies that are gone and is not delivered.
    Ball(0.5, Template(), {-2, 0.6, 0});
    Ball(0.5, Template(), {2, 0.6, 0});
    Steps(30);
    EXPECT_EQ(deleter.heard, 1);
}

TEST_F(KitEvents, SettlingDeletionWakesWhatRestsOnTheBody) {
    struct Case {
        kit::Deletion how;
        bool falls;
    };
    for (const Case &c : {Case{kit::Deletion::Settling, true}, Case{kit::Deletion::Immediate, false}}) {
        SetUp();
        Floor();
        std::unique_ptr<kit::Surface> box = BoxSurface(0.5, 0.5, 0.5);
        const kit::Id lower = Polygon(*box, Template(), {0, 0.5, 0});
        const kit::Id upper = Polygon(*box, Template(), {0, 1.5, 0});
        // Until both sleep on the floor.
        Steps(300);
        bool simulated = true;
        world->IsSimulated(upper, simulated);
        ASSERT_FALSE(simulated);
        const double resting = Position(upper).y;
        ASSERT_EQ(world->DeleteBody(lower, c.how), kit::Result::Ok);
        Steps(60);
        EXPECT_EQ(Position(upper).y < resting - 0.5, c.falls);
    }
}

TEST_F(KitEvents, IdsOfDeletedBodiesAreRefused) {
    const kit::Id first = Ball(0.5, Template(), {});
    ASSERT_EQ(world->DeleteBody(first, kit::Deletion::Immediate), kit::Result::Ok);
    // The slot is used again, under a new generation.
    const kit::Id second = Ball(0.5, Template(), {0, 5, 0});
    EXPECT_NE(first, second);
    kit::Transform t;
    kit::Vector v;
    EXPECT_EQ(world->GetTransform(first, t), kit::Result::UnknownId);
    EXPECT_EQ(world->AddSpeedChange(first, {1, 0, 0}), kit::Result::UnknownId);
    EXPECT_EQ(world->DeleteBody(first, kit::Deletion::Settling), kit::Result::UnknownId);
    EXPECT_EQ(world->Destroy(first), kit::Result::UnknownId);
    EXPECT_EQ(world->Wake(first), kit::Result::UnknownId);
    EXPECT_EQ(world->GetSpeed(kit::kNoId, v), kit::Result::UnknownId);
    EXPECT_EQ(world->GetSpeed(second + 1, v), kit::Result::UnknownId);
    EXPECT_EQ(world->GetTransform(second, t), kit::Result::Ok);
    EXPECT_EQ(t.position[1], 5);
    EXPECT_EQ(world->Destroy(second), kit::Result::Ok);
    EXPECT_EQ(world->GetTransform(second, t), kit::Result::UnknownId);
}

} // namespace
