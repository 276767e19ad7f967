// N physicalized boxes released 1 m above a fixed floor, 120 frames of
// 15 ms from the release: a physics manager frame (its pre-process: the step
// and the write-back of every pose into its entity) against a plain Bullet
// program advanced by the same step times with the same internal step that
// copies every body's transform into an array of matrices. Then the
// write-back alone (a time factor of 0: no step) against the copy alone, and
// the same frames once the scene rests: the manager writes back every
// entity, asleep or not, so that pair is printed without a goal. Set-up is
// not timed; the time shown is per frame.

#include "bench/ZMGoalRatios.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "physics/PhysicsManager.h"

#include <btBulletDynamicsCommon.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrameTime = 15;
constexpr double kStep = kFrameTime / 1000.0;
constexpr double kInternalStep = 1.0 / 66;
constexpr int kFrames = 120;
// Enough for every box to land and fall asleep (Bullet waits 2 s).
constexpr int kSettlingFrames = 400;
constexpr float kHalf = 0.25f;
constexpr float kSpacing = 1.0f;
// The kit rounds every hull by this much; the plain program does the same.
constexpr double kMargin = 0.01;

int Side(int iCount) {
    return int(std::ceil(std::sqrt(double(iCount))));
}

YxVector Release(int iIndex, int iCount) {
    const int side = Side(iCount);
    const float offset = (side - 1) * kSpacing / 2;
    return YxVector((iIndex % side) * kSpacing - offset, 1 + kHalf, (iIndex / side) * kSpacing - offset);
}

float FloorHalf(int iCount) {
    return Side(iCount) * kSpacing / 2 + 2;
}

// What a run times: the frames of both sides, or only their writing of poses.
enum class Timed { Frames, WriteBack };

class ManagerScene {
public:
    explicit ManagerScene(int iCount) {
        ZMContext &context = m_Engine.Context();
        m_Manager = new PhysicsManager(&context);
        m_Time = context.GetTimeManager();
        const float floor = FloorHalf(iCount);
        YxBbox ground;
        ground.SetCorners(YxVector(-floor, -1, -floor), YxVector(floor, 0, floor));
        Add(ZMCreateTestEntity(&context, "Floor", ZMCreateTestBoxMesh(&context, "Floor", ground), {}), TRUE);
        YxBbox box;
        box.SetCorners(YxVector(-kHalf, -kHalf, -kHalf), YxVector(kHalf, kHalf, kHalf));
        ZMMesh *mesh = ZMCreateTestBoxMesh(&context, "Box", box);
        for (int i = 0; i < iCount; ++i)
            Add(ZMCreateTestEntity(&context, ("Box" + std::to_string(i)).c_str(), mesh, Release(i, iCount)),
                FALSE);
    }
    void Frame() {
        m_Time->m_LastDeltaTime = kFrameTime;
        m_Manager->PreProcess();
    }
    // No time passes: the frame only writes the poses back.
    void OnlyWriteBack() { m_Manager->m_TimeFactor = 0; }
    float Probe() const { return m_Last->GetWorldMatrix()[3][1]; }

private:
    void Add(ZM3dEntity *iEntity, BOOL iFixed) {
        ZMMesh *meshes[1] = {iEntity->GetCurrentMesh()};
        m_Manager->PhysicalizeEntity(iEntity, 1, meshes, FALSE, 0, nullptr, 0, iFixed ? "Floor" : "Box",
                                     nullptr, iFixed, std::make_unique<kit::Material>(), 1, nullptr, FALSE,
                                     TRUE, 0, 0, 0, 0, 1, 1, 1, FALSE);
        m_Last = iEntity;
    }

    ZMTestRenderEngine m_Engine;
    PhysicsManager *m_Manager = nullptr;
    ZMTimeManager *m_Time = nullptr;
    ZM3dEntity *m_Last = nullptr;
};

// The program a Bullet user writes for the same scene and the same steps.
class PlainScene {
public:
    explicit PlainScene(int iCount)
        : m_Dispatcher(&m_Configuration), m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration) {
        m_World.setGravity(btVector3(0, btScalar(-9.81), 0));
        const float floor = FloorHalf(iCount);
        Add(Compound(floor, 0.5f, floor), 0, btVector3(0, 0, 0), YxVector(0, -0.5f, 0));
        btCollisionShape *box = Compound(kHalf, kHalf, kHalf);
        const double edge = 2 * kHalf, moment = 1.0 / 12 * (edge * edge + edge * edge);
        for (int i = 0; i < iCount; ++i)
            Add(box, 1, btVector3(1, 1, 1) * btScalar(moment), Release(i, iCount));
        m_Poses.resize(m_Bodies.size());
    }
    ~PlainScene() {
        for (auto &body : m_Bodies)
            m_World.removeRigidBody(body.get());
    }
    void Frame() {
        if (!m_OnlyCopy) {
            // The same internal steps as the kit: whole steps, the rest kept.
            m_Left += kStep;
            while (m_Left >= kInternalStep * (1 - 1e-9)) {
                m_World.stepSimulation(btScalar(kInternalStep), 0);
                m_Left = std::max(0.0, m_Left - kInternalStep);
            }
        }
        for (size_t i = 0; i < m_Bodies.size(); ++i)
            m_Bodies[i]->getWorldTransform().getOpenGLMatrix(m_Poses[i].m);
    }
    void OnlyWriteBack() { m_OnlyCopy = true; }
    float Probe() const { return m_Poses.back().m[13]; }

private:
    btCollisionShape *Compound(float iX, float iY, float iZ) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (int i = 0; i < 8; ++i)
            hull->addPoint(btVector3(i & 1 ? iX : -iX, i & 2 ? iY : -iY, i & 4 ? iZ : -iZ), false);
        hull->setMargin(btScalar(kMargin));
        hull->recalcLocalAabb();
        auto compound = std::make_unique<btCompoundShape>();
        compound->addChildShape(btTransform::getIdentity(), hull.get());
        m_Hulls.push_back(std::move(hull));
        m_Compounds.push_back(std::move(compound));
        return m_Compounds.back().get();
    }
    void Add(btCollisionShape *iShape, double iMass, const btVector3 &iInertia, const YxVector &iAt) {
        btRigidBody::btRigidBodyConstructionInfo info(btScalar(iMass), nullptr, iShape, iInertia);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(btVector3(iAt.x, iAt.y, iAt.z));
        // The kit's default material.
        info.m_friction = btScalar(0.4);
        info.m_restitution = btScalar(0.5);
        m_Bodies.push_back(std::make_unique<btRigidBody>(info));
        m_World.addRigidBody(m_Bodies.back().get());
    }

    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World;
    std::vector<std::unique_ptr<btConvexHullShape>> m_Hulls;
    std::vector<std::unique_ptr<btCompoundShape>> m_Compounds;
    std::vector<std::unique_ptr<btRigidBody>> m_Bodies;
    struct Pose {
        btScalar m[16];
    };
    std::vector<Pose> m_Poses;
    double m_Left = 0;
    bool m_OnlyCopy = false;
};

template <class Scene> void RunFrames(benchmark::State &ioState, Timed iTimed, int iSettling) {
    const int count = int(ioState.range(0));
    for (auto _ : ioState) {
        Scene scene(count);
        for (int frame = 0; frame < iSettling; ++frame)
            scene.Frame();
        if (iTimed == Timed::WriteBack)
            scene.OnlyWriteBack();
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < kFrames; ++frame)
            scene.Frame();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        ioState.SetIterationTime(elapsed.count() / kFrames);
        benchmark::DoNotOptimize(scene.Probe());
    }
    ioState.SetItemsProcessed(ioState.iterations() * count);
}

void BM_PhysicsManagerFrames(benchmark::State &ioState) {
    RunFrames<ManagerScene>(ioState, Timed::Frames, 0);
}
void BM_PlainBulletFrames(benchmark::State &ioState) {
    RunFrames<PlainScene>(ioState, Timed::Frames, 0);
}
// The write-back of the falling scene's first poses, without steps.
void BM_PhysicsManagerWriteBack(benchmark::State &ioState) {
    RunFrames<ManagerScene>(ioState, Timed::WriteBack, 0);
}
void BM_PlainBulletCopy(benchmark::State &ioState) {
    RunFrames<PlainScene>(ioState, Timed::WriteBack, 0);
}
void BM_PhysicsManagerAtRest(benchmark::State &ioState) {
    RunFrames<ManagerScene>(ioState, Timed::Frames, kSettlingFrames);
}
void BM_PlainBulletAtRest(benchmark::State &ioState) {
    RunFrames<PlainScene>(ioState, Timed::Frames, kSettlingFrames);
}

void Sizes(benchmark::internal::Benchmark *ioBenchmark) {
    ioBenchmark->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->Arg(100)
        ->Arg(1000)
        ->Arg(10000);
    ioBenchmark->Repetitions(3);
}

} // namespace

BENCHMARK(BM_PhysicsManagerFrames)->Apply(Sizes);
BENCHMARK(BM_PlainBulletFrames)->Apply(Sizes);
BENCHMARK(BM_PhysicsManagerWriteBack)->Apply(Sizes);
BENCHMARK(BM_PlainBulletCopy)->Apply(Sizes);
BENCHMARK(BM_PhysicsManagerAtRest)->Apply(Sizes);
BENCHMARK(BM_PlainBulletAtRest)->Apply(Sizes);
#define MANAGER_PAIRS(size)                                                                                  \
    ZM_GOAL_PAIR("BM_PhysicsManagerFrames/" #size "/iterations:1/repeats:3/manual_time",                     \
                 "BM_PlainBulletFrames/" #size "/iterations:1/repeats:3/manual_time", 1.5);                  \
    ZM_RATIO_PAIR("BM_PhysicsManagerWriteBack/" #size "/iterations:1/repeats:3/manual_time",                 \
                  "BM_PlainBulletCopy/" #size "/iterations:1/repeats:3/manual_time");                        \
    ZM_RATIO_PAIR("BM_PhysicsManagerAtRest/" #size "/iterations:1/repeats:3/manual_time",                    \
                  "BM_PlainBulletAtRest/" #size "/iterations:1/repeats:3/manual_time")
MANAGER_PAIRS(100);
MANAGER_PAIRS(1000);
MANAGER_PAIRS(10000);
