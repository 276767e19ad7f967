// A one-layer grid of N boxes released 1 m above a fixed floor, run for the
// same 300 frames of 1/66 s from the release: through the rigid-body kit
// (without and with a collision listener) and as a plain Bullet program with
// the same shapes, insertion order, step, solver iterations and sleeping
// thresholds. Set-up is not timed; the time shown is per frame.

#include "bench/ZMGoalRatios.h"
#include "platform/physics/physics.h"

#include <btBulletDynamicsCommon.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Both the frame time and the simulation step. 300 frames cover about 4.5 s, while the 1 m fall
// takes about 0.45 s or 30 frames, so most of the run comes after the landing.
constexpr double kStep = 1.0 / 66;
constexpr int kFrames = 300;
constexpr double kHalf = 0.25;
constexpr double kSpacing = 1.0;
// The kit rounds every hull by this much; the plain program does the same.
constexpr double kMargin = 0.01;

// The three low bits of i pick the signs of x, y and z: i = 5 gives (x, cy - y, z). cy shifts the
// box vertically, so y = 0.5 with cy = -0.5 spans -1 to 0 and puts the floor's top at 0.
std::vector<kit::Vector> Corners(double x, double y, double z, double cy) {
    std::vector<kit::Vector> points;
    for (int i = 0; i < 8; ++i)
        points.push_back({i & 1 ? x : -x, cy + (i & 2 ? y : -y), i & 4 ? z : -z});
    return points;
}

// Rounded up so that all boxes fit in one layer: 1000 gives 32, with 31 full rows and 8 boxes in
// the last.
int Side(int count) {
    return int(std::ceil(std::sqrt(double(count))));
}

// Where box i starts: its bottom 1 m above the floor's top (y = 0).
kit::Vector Release(int i, int count) {
    // Centres the grid on the origin. For 100 boxes the side is 10 and the offset 4.5, so box 0
    // starts at (-4.5, 1.25, -4.5) and box 99 at (4.5, 1.25, 4.5).
    const int side = Side(count);
    const double offset = (side - 1) * kSpacing / 2;
    return {(i % side) * kSpacing - offset, 1 + kHalf, (i / side) * kSpacing - offset};
}

// Leaves a border around the grid: for 100 boxes the floor reaches 7 from the centre, the
// outermost box faces 4.75.
double FloorHalf(int count) {
    return Side(count) * kSpacing / 2 + 2;
}

// Builds one convex ledge from the points and compiles it into a surface that the caller owns.
std::unique_ptr<kit::Surface> HullSurface(const std::vector<kit::Vector> &points) {
    kit::SurfaceBuilder builder;
    builder.AddLedge(*kit::MakeConvexLedge(points.data(), points.size()));
    kit::CompactSurface compact;
    builder.Compile(false, compact);
    std::unique_ptr<kit::Surface> surface;
    kit::Surface::Create(compact, surface);
    return surface;
}

// Hears every event and keeps a count, as the physics manager records them.
class CountingListener : public kit::CollisionListener {
public:
    void Collision(const kit::CollisionDescription &) override { ++events; }
    void ContactCreated(kit::Id, kit::Id) override { ++events; }
    void ContactDeleted(kit::Id, kit::Id) override { ++events; }
    // Read by Probe, which makes the listener's work part of the observed result.
    long events = 0;
};

// Each iteration builds a new scene, so every measurement starts from the release. Only the frames
// lie between the two clock readings; construction and destruction stay outside. The time reported
// is the average frame, which needs UseManualTime at registration, and the item rate then counts
// boxes per second of frame time.
template <class Scene> void RunFrames(benchmark::State &state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        Scene scene(count);
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < kFrames; ++frame)
            scene.Frame();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / kFrames);
        benchmark::DoNotOptimize(scene.Probe());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// kListen decides at compile time whether the listener is attached, so both variants share the
// rest of the scene.
template <bool kListen> class KitScene {
public:
    explicit KitScene(int count)
        : m_Floor(HullSurface(Corners(FloorHalf(count), 0.5, FloorHalf(count), -0.5))),
          m_Box(HullSurface(Corners(kHalf, kHalf, kHalf, 0))) {
        kit::World::Create(m_World);
        // Equal to the time passed to Advance, so the world's step and the frame have the same
        // length.
        m_World->SetStepLength(kStep);
        if (kListen)
            m_World->SetListener(&m_Listener);
        // One template serves all bodies: fixed for the floor, then switched before the boxes are
        // made.
        kit::BodyTemplate t;
        t.fixed = true;
        kit::Id id;
        m_World->CreatePolygonBody(*m_Floor, t, {}, {}, id);
        m_World->SetCollisionDetection(id, true);
        t.fixed = false;
        for (int i = 0; i < count; ++i) {
            m_World->CreatePolygonBody(*m_Box, t, {}, Release(i, count), id);
            m_World->SetCollisionDetection(id, true);
            // Called for the boxes only; the floor stays fixed.
            m_World->Simulate(id);
            m_Last = id;
        }
    }
    void Frame() { m_World->Advance(kStep); }
    // Adds the event count to the last box's height only to keep both results observable; the sum
    // has no physical meaning.
    double Probe() const {
        kit::Transform t;
        m_World->GetTransform(m_Last, t);
        return t.position[1] + double(m_Listener.events);
    }

private:
    // The surfaces and the listener are declared before the world, so they are destroyed after it
    // and the listener pointer it was given stays valid for its whole life.
    std::unique_ptr<kit::Surface> m_Floor, m_Box;
    CountingListener m_Listener;
    std::unique_ptr<kit::World> m_World;
    kit::Id m_Last = kit::kNoId;
};

// The program a Bullet user writes for the same scene.
class PlainScene {
public:
    explicit PlainScene(int count)
        : m_Dispatcher(&m_Configuration), m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration) {
        m_World.setGravity(btVector3(0, btScalar(-9.81), 0));
        const double floor = FloorHalf(count);
        Add(Compound(Corners(floor, 0.5, floor, -0.5)), 0, btVector3(0, 0, 0), {});
        btCollisionShape *box = Compound(Corners(kHalf, kHalf, kHalf, 0));
        // Inertia of a solid cube of mass 1: with an edge of 0.5, 1/12 * (0.25 + 0.25) is about
        // 0.0417 on every axis. The floor gets mass 0, which Bullet treats as static.
        const double edge = 2 * kHalf, moment = 1.0 / 12 * (edge * edge + edge * edge);
        for (int i = 0; i < count; ++i)
            m_Last = Add(box, 1, btVector3(1, 1, 1) * btScalar(moment), Release(i, count));
    }
    // m_Bodies is declared after m_World and so is destroyed first; without this the world would
    // be left with pointers to deleted bodies when its own destructor runs.
    ~PlainScene() {
        for (auto &body : m_Bodies)
            m_World.removeRigidBody(body.get());
    }
    // The frame time equals the fixed step and one substep is allowed, so each call makes a single
    // step with no time left over.
    void Frame() { m_World.stepSimulation(btScalar(kStep), 1, btScalar(kStep)); }
    double Probe() const { return m_Last->getWorldTransform().getOrigin().y(); }

private:
    // The compound does not own its child, so the hull is kept in m_Hulls for as long as the scene
    // lives. Moving the unique pointers leaves the objects in place, so the raw pointers remain
    // valid.
    btCollisionShape *Compound(const std::vector<kit::Vector> &points) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds update for each point; recalcLocalAabb does it once,
        // after the margin is set, because the bounds include the margin.
        for (const kit::Vector &p : points)
            hull->addPoint(btVector3(btScalar(p.x), btScalar(p.y), btScalar(p.z)), false);
        hull->setMargin(btScalar(kMargin));
        hull->recalcLocalAabb();
        auto compound = std::make_unique<btCompoundShape>();
        compound->addChildShape(btTransform::getIdentity(), hull.get());
        m_Hulls.push_back(std::move(hull));
        m_Compounds.push_back(std::move(compound));
        return m_Compounds.back().get();
    }

    // Without a motion state, the body takes its pose from m_startWorldTransform. m_Bodies owns
    // the body, and the returned pointer survives growth of the vector since only the unique
    // pointers move.
    btRigidBody *Add(btCollisionShape *shape, double mass, const btVector3 &inertia, const kit::Vector &at) {
        btRigidBody::btRigidBodyConstructionInfo info(btScalar(mass), nullptr, shape, inertia);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(btVector3(btScalar(at.x), btScalar(at.y), btScalar(at.z)));
        // The kit's default material.
        info.m_friction = btScalar(0.4);
        info.m_restitution = btScalar(0.5);
        m_Bodies.push_back(std::make_unique<btRigidBody>(info));
        m_World.addRigidBody(m_Bodies.back().get());
        return m_Bodies.back().get();
    }

    // The world is constructed with the addresses of the four members above it, so they must stay
    // declared before it.
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World;
    std::vector<std::unique_ptr<btConvexHullShape>> m_Hulls;
    std::vector<std::unique_ptr<btCompoundShape>> m_Compounds;
    std::vector<std::unique_ptr<btRigidBody>> m_Bodies;
    btRigidBody *m_Last = nullptr;
};

void BM_KitBoxGrid(benchmark::State &state) {
    RunFrames<KitScene<false>>(state);
}
void BM_KitBoxGridListened(benchmark::State &state) {
    RunFrames<KitScene<true>>(state);
}
void BM_PlainBulletBoxGrid(benchmark::State &state) {
    RunFrames<PlainScene>(state);
}

void Sizes(benchmark::internal::Benchmark *b) {
    // One iteration is one full scene of 300 frames; the five repetitions show the spread between
    // runs. Iterations, repetitions and manual time all become part of the benchmark's name.
    b->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)->Arg(100)->Arg(1000)->Repetitions(5);
}

// The large grid runs for seconds a repetition.
void LargeSize(benchmark::internal::Benchmark *b) {
    b->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)->Arg(10000)->Repetitions(3);
}

} // namespace

BENCHMARK(BM_KitBoxGrid)->Apply(Sizes);
BENCHMARK(BM_KitBoxGridListened)->Apply(Sizes);
BENCHMARK(BM_PlainBulletBoxGrid)->Apply(Sizes);
BENCHMARK(BM_KitBoxGrid)->Apply(LargeSize);
BENCHMARK(BM_KitBoxGridListened)->Apply(LargeSize);
BENCHMARK(BM_PlainBulletBoxGrid)->Apply(LargeSize);
// Rebuilds the registered names, so repeats must equal the Repetitions of the matching size: 5
// from Sizes, 3 from LargeSize. Only the pair without a listener carries a goal, 1.2; the listened
// one gives just a ratio.
#define KIT_PAIRS(size, repeats)                                                                             \
    ZM_GOAL_PAIR("BM_KitBoxGrid/" #size "/iterations:1/repeats:" #repeats "/manual_time",                    \
                 "BM_PlainBulletBoxGrid/" #size "/iterations:1/repeats:" #repeats "/manual_time", 1.2);      \
    ZM_RATIO_PAIR("BM_KitBoxGridListened/" #size "/iterations:1/repeats:" #repeats "/manual_time",           \
                  "BM_PlainBulletBoxGrid/" #size "/iterations:1/repeats:" #repeats "/manual_time")
KIT_PAIRS(100, 5);
KIT_PAIRS(1000, 5);
KIT_PAIRS(10000, 3);
