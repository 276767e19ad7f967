// "Twist" and "Noise" on a mesh of 65,535 vertices (the most a mesh holds:
// its faces index vertices in 16 bits), run as blocks in a graph, against
// the same formulas written as plain loops over an array.
#include "ZMGoalRatios.h"
#include "blocks/meshes/MeshesLibrary.h"
#include "blocks/meshes/PerlinNoise.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Each block benchmark builds a DeformerScene, whose constructor fills a mesh from Cloud and adds
// one block aimed at the object that carries it. The benchmark then sets the block's inputs,
// checks with Moves that a run changes the mesh, and times Run alone. The plain loops take the
// same points from Cloud in a vector and use the same constants. On both sides each iteration
// works on the result of the one before.
constexpr int kVertices = 65535;

const ZMBlockTestModule kMeshes{"Meshes", 2, Meshes::ZMGetPluginInfo, Meshes::RegisterBehaviorDeclarations};

std::vector<YxVector> Cloud(int iCount) {
    std::vector<YxVector> points(iCount);
    // Three different periods spread the points: x has 47 steps from 0 to 4.6, y has 53 from 0 to
    // 5.2, z has 101 from -2 to 3. Point 100 is (0.6, 0.2, 3).
    for (int i = 0; i < iCount; ++i)
        points[i] = YxVector(float(i % 47) * 0.1f, float(i / 47 % 53) * 0.1f, float(i % 101) * 0.05f - 2);
    return points;
}

// The block on an object whose mesh holds the cloud, each run deforming
// the last run's result (no reset, no normals).
class DeformerScene {
public:
    DeformerScene(const char *iBlock, int iCount) : m_Kit({.modules = {kMeshes}}), m_Graph(m_Kit.Context()) {
        ZMMesh *mesh = m_Kit.MakeBoxMesh("Cloud", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)));
        const std::vector<YxVector> points = Cloud(iCount);
        // Remembers whether the mesh took the full count. If not, Moves returns false and the
        // benchmark ends in an error instead of timing a smaller mesh.
        m_Sized = mesh->SetVertexCount(iCount) && mesh->GetVertexCount() == iCount;
        mesh->SetFaceCount(0);
        for (int i = 0; i < iCount; ++i)
            mesh->SetVertexPosition(i, &points[i]);
        mesh->VertexMove();
        // A 3D object: what the deformers are compatible with.
        auto *target = static_cast<ZM3dEntity *>(m_Kit.Context().CreateObject(ZMCID_3DOBJECT, "Target"));
        target->AddMesh(mesh);
        target->SetCurrentMesh(mesh, FALSE);
        m_Mesh = mesh;
        m_Block = m_Graph.AddBlock(iBlock, target);
        m_Graph.Mirror(m_Block);
        // The attach callback comes after the block is in the graph and mirrored. The benchmarks
        // set their inputs after this constructor, so their values are written later than anything
        // done here.
        m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_ATTACH);
    }
    ZMBlockGraph &Graph() { return m_Graph; }
    ZMBehavior *Block() const { return m_Block; }
    // One frame of the graph, started again as a behavior manager would.
    void Run() {
        m_Graph.Activate(0);
        m_Graph.Graph()->Execute(20);
    }
    // Runs the block once; false when it did not move the mesh.
    bool Moves() {
        if (!m_Sized)
            return false;
        YxVector before, after;
        // Only the last vertex is compared. For 65,535 points it starts at (1.6, 1.6, 2.3), off
        // the z axis, so a twist around z shifts it, and a block that stops short of the end is
        // noticed.
        m_Mesh->GetVertexPosition(m_Mesh->GetVertexCount() - 1, &before);
        Run();
        m_Mesh->GetVertexPosition(m_Mesh->GetVertexCount() - 1, &after);
        return before != after;
    }

private:
    ZMBlockTestContext m_Kit;
    ZMBlockGraph m_Graph;
    ZMBehavior *m_Block = nullptr;
    ZMMesh *m_Mesh = nullptr;
    bool m_Sized = false;
};

void TwistBlock(benchmark::State &state) {
    DeformerScene scene("Twist", int(state.range(0)));
    // The angle 0.01 and the z axis repeat the plain loop's constants; change them in both places.
    scene.Graph().SetInput(scene.Block(), 0, 0.01f);
    scene.Graph().SetInput(scene.Block(), 2, YxVector(0, 0, 1));
    scene.Graph().SetInput<BOOL>(scene.Block(), 3, FALSE);
    scene.Graph().SetInput<BOOL>(scene.Block(), 4, FALSE);
    if (!scene.Moves())
        state.SkipWithError("the block did not twist the mesh");
    for (auto _ : state)
        scene.Run();
    // Checked again after timing, because runs that had ceased to change the mesh would have been
    // timed as if they did the full work.
    if (!scene.Moves())
        state.SkipWithError("the block stopped moving the mesh");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(TwistBlock)->Arg(kVertices);

void PlainTwistLoop(benchmark::State &state) {
    std::vector<YxVector> points = Cloud(int(state.range(0)));
    const float angle = 0.01f;
    // The cloud's length along z, from -2 to 3. With it theta runs from -0.004 to 0.006, so the
    // two ends differ by the whole angle of 0.01.
    const float extent = 5.0f;
    for (auto _ : state) {
        for (YxVector &p : points) {
            const float theta = p.z * angle / extent;
            const float c = std::cos(theta), s = std::sin(theta);
            // The old x is kept because p.x is overwritten before p.y is computed from it.
            const float x = p.x;
            p.x = x * c + p.y * s;
            p.y = p.y * c - x * s;
        }
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PlainTwistLoop)->Arg(kVertices);

void NoiseBlock(benchmark::State &state) {
    DeformerScene scene("Noise", int(state.range(0)));
    scene.Graph().SetInput(scene.Block(), 1, 0.7f);
    scene.Graph().SetInput(scene.Block(), 2, YxVector(0.001f, 0.001f, 0.001f));
    scene.Graph().SetInput<BOOL>(scene.Block(), 3, FALSE);
    if (!scene.Moves())
        state.SkipWithError("the block did not displace the mesh");
    for (auto _ : state)
        scene.Run();
    if (!scene.Moves())
        state.SkipWithError("the block stopped moving the mesh");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(NoiseBlock)->Arg(kVertices);

void PlainNoiseLoop(benchmark::State &state) {
    std::vector<YxVector> points = Cloud(int(state.range(0)));
    const float seed = 0.001f, scale = 0.7f, amplitude = 0.001f;
    for (auto _ : state) {
        for (YxVector &v : points) {
            // All three coordinates are taken before v changes, so each offset is sampled at the
            // old position. A coordinate of 2 is sampled at 2 * 0.7 + 0.5 = 1.9.
            const float x = v.x * scale + 0.5f, y = v.y * scale + 0.5f, z = v.z * scale + 0.5f;
            v.x += amplitude * Meshes::PerlinNoise3(y, z, seed);
            v.y += amplitude * Meshes::PerlinNoise3(x, z, seed);
            v.z += amplitude * Meshes::PerlinNoise3(x, y, seed);
        }
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PlainNoiseLoop)->Arg(kVertices);

// The names carry the argument given to Arg, so they must change along with kVertices.
ZM_GOAL_PAIR("TwistBlock/65535", "PlainTwistLoop/65535", 2.0);
ZM_GOAL_PAIR("NoiseBlock/65535", "PlainNoiseLoop/65535", 2.0);

} // namespace
