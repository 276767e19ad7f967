// The floor manager's nearest-floor search at 100, 1,000 and 10,000 floors
// of 200 faces each, tiled over a plane, from points above the plane: the
// manager (world-box prefilter, then a rectangle cull of the faces of the
// floors under the point), a brute force that tests every face of every
// floor, and a plain loop over an array of the same world boxes, which is
// what the search costs when no face is touched. The goal is 50 times the
// brute force's speed at 10,000 floors; beside the plain loop the search
// pays for reaching each entity's box through the entity (about 9 to 11
// times the loop here).
#include "bench/ZMGoalRatios.h"
#include "blocks/collision/CollisionLibrary.h"
#include "blocks/collision/FloorManager.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "foundation/geometry/YxIntersect.h"
#include "render/engine/ZMRenderClassIds.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kCells = 10; // 10 x 10 squares of two faces: 200 faces
constexpr float kTile = 10;
constexpr int kPoints = 1024;

// N floors sharing one mesh, tiled over the plane at slightly different
// heights, and points above the tiles.
class FloorPlane {
public:
    explicit FloorPlane(int iCount) {
        ZMContext *context = &m_Engine.Context();
        Collision::InitFloorManager(context);
        m_Floors = static_cast<FloorManager *>(context->GetManagerByGuid(ZM_FLOORMANAGER_GUID));
        ZMMesh *mesh = TileMesh(context);
        const int side = int(std::ceil(std::sqrt(float(iCount))));
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < iCount; ++i) {
            const YxVector position(kTile * float(i % side), unit(random), kTile * float(i / side));
            ZM3dEntity *floor = ZMCreateTestEntity(context, "Floor", mesh, position);
            m_Floors->AddFloorObject(floor, 0, FALSE, 0, FALSE, FALSE);
            m_Entities.push_back(floor);
            m_Boxes.push_back(floor->GetBoundingBox(FALSE));
        }
        for (int p = 0; p < kPoints; ++p)
            m_Points.push_back(
                YxVector(kTile * side * unit(random), 5, kTile * (iCount / side) * unit(random)));
    }

    FloorManager *Floors() const { return m_Floors; }
    const std::vector<ZM3dEntity *> &Entities() const { return m_Entities; }
    const std::vector<YxBbox> &Boxes() const { return m_Boxes; }
    const YxVector &Point(int64_t iIteration) const { return m_Points[iIteration % kPoints]; }

private:
    static ZMMesh *TileMesh(ZMContext *iContext) {
        auto *mesh = static_cast<ZMMesh *>(iContext->CreateObject(ZMCID_MESH, "Tile"));
        mesh->SetVertexCount((kCells + 1) * (kCells + 1));
        mesh->SetFaceCount(2 * kCells * kCells);
        const float step = kTile / kCells;
        for (int r = 0; r <= kCells; ++r)
            for (int c = 0; c <= kCells; ++c) {
                const YxVector v(c * step, 0, r * step);
                mesh->SetVertexPosition(r * (kCells + 1) + c, &v);
            }
        for (int r = 0, f = 0; r < kCells; ++r)
            for (int c = 0; c < kCells; ++c) {
                const int a = r * (kCells + 1) + c, b = a + kCells + 1;
                mesh->SetFaceVertexIndex(f++, a, b, b + 1);
                mesh->SetFaceVertexIndex(f++, a, b + 1, a + 1);
            }
        return mesh;
    }

    ZMTestRenderEngine m_Engine;
    FloorManager *m_Floors = nullptr;
    std::vector<ZM3dEntity *> m_Entities;
    std::vector<YxBbox> m_Boxes;
    std::vector<YxVector> m_Points;
};

void FloorsNearest(benchmark::State &state) {
    FloorPlane plane(int(state.range(0)));
    FloorNearestInfo info;
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(plane.Floors()->GetNearestFloors(plane.Point(i++), &info));
}
BENCHMARK(FloorsNearest)->Arg(100)->Arg(1000)->Arg(10000);

// Every face of every floor, on the vertical line in the floor's frame.
void FloorsBruteForce(benchmark::State &state) {
    FloorPlane plane(int(state.range(0)));
    const YxVector up(0, 1, 0);
    int64_t i = 0;
    for (auto _ : state) {
        const YxVector &position = plane.Point(i++);
        float lower = -100000000.0f;
        for (ZM3dEntity *floor : plane.Entities()) {
            ZMMesh *mesh = floor->GetCurrentMesh();
            YxRay line;
            floor->InverseTransform(&line.m_Origin, &position);
            floor->InverseTransformVector(&line.m_Direction, &up);
            for (int f = 0; f < mesh->GetFaceCount(); ++f) {
                int a, b, c;
                mesh->GetFaceVertexIndex(f, a, b, c);
                YxVector pa, pb, pc, point;
                mesh->GetVertexPosition(a, &pa);
                mesh->GetVertexPosition(b, &pb);
                mesh->GetVertexPosition(c, &pc);
                float t;
                if (YxIntersect::LineFace(line, pa, pb, pc, mesh->GetFaceNormal(f), point, t) && -t > lower)
                    lower = -t;
            }
        }
        benchmark::DoNotOptimize(lower);
    }
}
BENCHMARK(FloorsBruteForce)->Arg(100)->Arg(1000)->Arg(10000);

// The boxes alone: which of them hold the point's vertical line.
void FloorsPlainBoxLoop(benchmark::State &state) {
    FloorPlane plane(int(state.range(0)));
    int64_t i = 0;
    for (auto _ : state) {
        const YxVector &p = plane.Point(i++);
        int under = 0;
        for (const YxBbox &box : plane.Boxes())
            under += p.x >= box.Min.x && p.x <= box.Max.x && p.z >= box.Min.z && p.z <= box.Max.z;
        benchmark::DoNotOptimize(under);
    }
}
BENCHMARK(FloorsPlainBoxLoop)->Arg(100)->Arg(1000)->Arg(10000);

ZM_GOAL_PAIR("FloorsNearest/10000", "FloorsBruteForce/10000", 0.02);
ZM_GOAL_PAIR("FloorsNearest/10000", "FloorsPlainBoxLoop/10000", 12.0);

} // namespace
