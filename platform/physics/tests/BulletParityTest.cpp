// The kit adds no physics of its own: a pile of boxes dropped into a bowl
// through the kit lands where the same scene built by plain Bullet calls
// lands, and a reseeded world repeats itself bit for bit.

#include "platform/physics/tests/KitScene.h"

#include <btBulletDynamicsCommon.h>

#include <cstring>

namespace {

constexpr double kStep = 1.0 / 66;
constexpr int kSteps = 300;
constexpr double kHalf = 0.25;
constexpr double kMass = 1;
constexpr double kMargin = 0.01;
constexpr double kFriction = 0.5;

typedef std::vector<std::vector<kit::Vector>> Hulls;

// A square floor with four walls leaning out, each a solid slab: concave as
// a whole. (Faces without thickness are two-sided slabs of twice the margin,
// which a pile this heavy pushes through.)
Hulls Bowl() {
    const double in = 2.5, out = 4, top = 2, thick = 0.5;
    const kit::Vector floor[4] = {{-in, 0, -in}, {in, 0, -in}, {in, 0, in}, {-in, 0, in}};
    const kit::Vector rim[4] = {{-out, top, -out}, {out, top, -out}, {out, top, out}, {-out, top, out}};
    Hulls hulls = {BoxCorners(in, thick / 2, in, {0, -thick / 2, 0})};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        std::vector<kit::Vector> wall = {floor[i], floor[j], rim[j], rim[i]};
        for (int k = 0; k < 4; ++k)
            wall.push_back({wall[k].x, wall[k].y - thick, wall[k].z});
        hulls.push_back(wall);
    }
    return hulls;
}

// 4 × 4 × 4 boxes above the bowl, every other layer shifted so they tumble.
std::vector<kit::Vector> Drops() {
    std::vector<kit::Vector> drops;
    for (int y = 0; y < 4; ++y)
        for (int z = 0; z < 4; ++z)
            for (int x = 0; x < 4; ++x)
                drops.push_back(
                    {-1.05 + 0.7 * x + 0.15 * (y & 1), 0.6 + 0.7 * y, -1.05 + 0.7 * z - 0.1 * (y & 1)});
    return drops;
}

struct Pose {
    double rotation[3][3];
    double position[3];
};

std::vector<Pose> RunKit() {
    std::unique_ptr<kit::World> world;
    kit::World::Create(world);
    world->SetStepLength(kStep);
    world->Reseed(13);
    kit::BodyTemplate t;
    t.material = {kFriction, 0, false, 0};
    t.fixed = true;
    // The bowl's frame is its core's.
    t.massCentre = kit::Vector{};
    std::unique_ptr<kit::Surface> bowl = SurfaceOfHulls(Bowl());
    kit::Id id;
    world->CreatePolygonBody(*bowl, t, {}, {}, id);
    world->SetCollisionDetection(id, true);
    t.fixed = false;
    t.mass = kMass;
    t.massCentre.reset();
    std::unique_ptr<kit::Surface> box = BoxSurface(kHalf, kHalf, kHalf);
    std::vector<kit::Id> boxes;
    for (const kit::Vector &at : Drops()) {
        EXPECT_EQ(world->CreatePolygonBody(*box, t, {}, at, id), kit::Result::Ok);
        world->SetCollisionDetection(id, true);
        world->Simulate(id);
        boxes.push_back(id);
    }
    for (int i = 0; i < kSteps; ++i)
        world->Advance(kStep);
    std::vector<Pose> poses;
    for (kit::Id box : boxes) {
        kit::Transform pose;
        world->GetTransform(box, pose);
        Pose p;
        std::memcpy(p.rotation, pose.rotation, sizeof(p.rotation));
        std::memcpy(p.position, pose.position, sizeof(p.position));
        poses.push_back(p);
    }
    return poses;
}

// Bullet's own parts, and the shapes the kit makes: a compound of one hull
// per ledge, rounded by the kit's margin, with the box's own inertia.
class PlainScene {
public:
    PlainScene()
        : m_Dispatcher(&m_Configuration), m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration) {
        m_World.setGravity(btVector3(0, btScalar(-9.81), 0));
        m_Solver.setRandSeed(13);
    }

    ~PlainScene() {
        for (auto &body : m_Bodies)
            m_World.removeRigidBody(body.get());
    }

    btCollisionShape *Compound(const Hulls &hulls) {
        auto compound = std::make_unique<btCompoundShape>();
        for (const std::vector<kit::Vector> &points : hulls) {
            auto hull = std::make_unique<btConvexHullShape>();
            for (const kit::Vector &p : points)
                hull->addPoint(btVector3(btScalar(p.x), btScalar(p.y), btScalar(p.z)), false);
            hull->setMargin(btScalar(kMargin));
            hull->recalcLocalAabb();
            compound->addChildShape(btTransform::getIdentity(), hull.get());
            m_Hulls.push_back(std::move(hull));
        }
        m_Compounds.push_back(std::move(compound));
        return m_Compounds.back().get();
    }

    btRigidBody *Add(btCollisionShape *shape, double mass, const btVector3 &inertia, const kit::Vector &at) {
        btRigidBody::btRigidBodyConstructionInfo info(btScalar(mass), nullptr, shape, inertia);
        info.m_friction = btScalar(kFriction);
        info.m_restitution = 0;
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(btVector3(btScalar(at.x), btScalar(at.y), btScalar(at.z)));
        m_Bodies.push_back(std::make_unique<btRigidBody>(info));
        m_World.addRigidBody(m_Bodies.back().get());
        return m_Bodies.back().get();
    }

    btDiscreteDynamicsWorld &World() { return m_World; }

private:
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World;
    std::vector<std::unique_ptr<btConvexHullShape>> m_Hulls;
    std::vector<std::unique_ptr<btCompoundShape>> m_Compounds;
    std::vector<std::unique_ptr<btRigidBody>> m_Bodies;
};

TEST(BulletParity, BoxesInABowlLandAsWithPlainBullet) {
    const std::vector<Pose> kit = RunKit();

    PlainScene plain;
    plain.Add(plain.Compound(Bowl()), 0, btVector3(0, 0, 0), {});
    std::vector<kit::Vector> cube;
    for (int i = 0; i < 8; ++i)
        cube.push_back({i & 1 ? kHalf : -kHalf, i & 2 ? kHalf : -kHalf, i & 4 ? kHalf : -kHalf});
    btCollisionShape *box = plain.Compound({cube});
    const double edge = 2 * kHalf, moment = kMass / 12 * (edge * edge + edge * edge);
    const btVector3 inertia = btVector3(1, 1, 1) * btScalar(moment);
    std::vector<btRigidBody *> boxes;
    for (const kit::Vector &at : Drops())
        boxes.push_back(plain.Add(box, kMass, inertia, at));
    for (int i = 0; i < kSteps; ++i)
        plain.World().stepSimulation(btScalar(kStep), 0);

    ASSERT_EQ(kit.size(), boxes.size());
    double lowest = 10;
    for (size_t b = 0; b < boxes.size(); ++b) {
        const btTransform &pose = boxes[b]->getWorldTransform();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(kit[b].position[i], pose.getOrigin()[i], 1e-6) << b;
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(kit[b].rotation[i][j], pose.getBasis()[i][j], 1e-6) << b;
        }
        lowest = std::min(lowest, kit[b].position[1]);
    }
    // The pile did fall into the bowl and rests on its floor.
    EXPECT_NEAR(lowest, kHalf, 0.05);
}

TEST(BulletParity, ReseededRunsAreBitIdentical) {
    const std::vector<Pose> first = RunKit(), second = RunKit();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Pose)), 0);
}

} // namespace
