// Vertices per second through the skin's update (plain and SSE blends) with
// four influences per vertex, against a plain loop of the same weighted
// matrix-vector sums. 100,000 vertices: two meshes of 50,000 (a mesh's
// indices are 16-bit).
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "foundation/system/YxProcessor.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMSkin.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Times skin updates of two meshes bound to sixteen shared bones, and a hand-written loop of the
// same blend over plain arrays. The scene records the bones' rest inverses, binds the vertices,
// and only then moves the bones, so the update has a real displacement to blend. The plain loop
// starts from matrices holding that same displacement, with the same number of vertices and
// influences, so both report comparable vertices per second.
constexpr int kMeshes = 2;
constexpr int kVerticesPerMesh = 50000;
constexpr int kBones = 16;
constexpr int kInfluences = 4;

struct SkinnedScene {
    ZMRecordingRenderContext recording;
    std::vector<ZM3dEntity *> owners;

    SkinnedScene() {
        ZMContext &context = recording.Context();
        std::vector<ZM3dEntity *> bones;
        for (int b = 0; b < kBones; ++b) {
            auto *bone = static_cast<ZM3dEntity *>(context.CreateObject(ZMCID_3DENTITY, "Bone"));
            bone->SetPosition(0.0f, float(b), 0.0f);
            bones.push_back(bone);
        }
        // The fixed seed gives the same influences on each run, so the plain and SSE passes blend
        // the same data.
        std::mt19937 rng(3);
        for (int m = 0; m < kMeshes; ++m) {
            auto *owner = static_cast<ZM3dEntity *>(context.CreateObject(ZMCID_3DENTITY, "Skinned"));
            auto *mesh = static_cast<ZMMesh *>(context.CreateObject(ZMCID_MESH, "Skinned"));
            mesh->SetVertexCount(kVerticesPerMesh);
            for (int v = 0; v < kVerticesPerMesh; ++v) {
                // The integer division makes 500 rows of 100 vertices, up to y = 14.97, beside
                // bones at heights 0 to 15.
                YxVector p(float(v % 100), float(v / 100) * 0.03f, 1.0f);
                YxVector n(0.0f, 0.0f, 1.0f);
                mesh->SetVertexPosition(v, &p);
                mesh->SetVertexNormal(v, &n);
            }
            owner->SetCurrentMesh(mesh);
            ZMSkin *skin = owner->CreateSkin();
            skin->SetRestMatrix(owner->GetWorldMatrix());
            skin->ResizeBones(kBones);
            for (int b = 0; b < kBones; ++b) {
                YxMatrix inverse;
                // Must be taken while the bones are still at rest: inverted after the move below,
                // the matrices would cancel it.
                Yx3DInverseMatrix(inverse, bones[b]->GetWorldMatrix());
                skin->Bone(b)->SetEntity(bones[b]);
                skin->Bone(b)->SetRestInverse(inverse);
            }
            skin->ResizeVertices(kVerticesPerMesh);
            for (int v = 0; v < kVerticesPerMesh; ++v) {
                ZMSkinVertex *vertex = skin->Vertex(v);
                vertex->ResizeInfluences(kInfluences);
                for (int j = 0; j < kInfluences; ++j) {
                    // Vertex 0 draws from bones 0 to 2, 5 to 7, 10 to 12, then 15, 0 or 1, so the
                    // last influence can share a bone with the first.
                    vertex->SetInfluenceBone(j, int((v + 5 * j + rng() % 3) % kBones));
                    // Weights 0.4, 0.3, 0.2 and 0.1 add up to 1, so a blend of equal matrices
                    // keeps the vertex's scale.
                    vertex->SetInfluenceWeight(j, 0.4f - 0.1f * j);
                }
            }
            owners.push_back(owner);
        }
        // Bone b goes from (0, b, 0) to (0.1b, b, 0.2), a shift of (0.1b, 0, 0.2) from rest.
        for (int b = 0; b < kBones; ++b)
            bones[b]->SetPosition(0.1f * b, float(b), 0.2f);
        // One update here keeps any first-time work out of the timed loop.
        for (ZM3dEntity *owner : owners)
            owner->UpdateSkin();
    }
};

void BM_SkinUpdate(benchmark::State &state) {
    const DWORD features = YxGetProcessorFeatures();
    const bool sse = state.range(0) != 0;
    // Set before the scene is built, because its constructor already updates the skins.
    YxModifyProcessorFeatures(sse ? YX_PROCESSOR_FEATURE_SSE : 0, sse ? 0 : YX_PROCESSOR_FEATURE_SSE);
    SkinnedScene scene;
    for (auto _ : state)
        for (ZM3dEntity *owner : scene.owners)
            benchmark::DoNotOptimize(owner->UpdateSkin());
    state.SetItemsProcessed(state.iterations() * int64_t(kMeshes) * kVerticesPerMesh);
    state.SetLabel(sse ? "sse" : "plain");
    // Puts the SSE bit back as it was found, set or cleared, so that later benchmarks in the
    // process do not inherit this run's choice.
    YxModifyProcessorFeatures(features & YX_PROCESSOR_FEATURE_SSE, ~features & YX_PROCESSOR_FEATURE_SSE);
}
BENCHMARK(BM_SkinUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reference: the same sums, vertex by vertex, over plain arrays.
void BM_PlainWeightedSums(benchmark::State &state) {
    const int count = kMeshes * kVerticesPerMesh;
    std::vector<YxMatrix> matrices(kBones);
    for (int b = 0; b < kBones; ++b) {
        matrices[b].SetIdentity();
        // The shift the scene's bones make from rest; their height does not change, so y stays 0.
        matrices[b][3] = YxVector4(0.1f * b, 0.0f, 0.2f, 1.0f);
    }
    std::vector<YxVector> rest(count, YxVector(1.0f, 2.0f, 3.0f)), restNormals(count, YxVector(0, 0, 1));
    std::vector<YxVector> out(count), outNormals(count);
    std::vector<int> bones(count * kInfluences);
    std::vector<float> weights(count * kInfluences);
    for (int i = 0; i < count * kInfluences; ++i) {
        // Steps of 7 spread the influences over the bones: vertex 0 uses bones 0, 7, 14 and 5.
        bones[i] = (i * 7) % kBones;
        weights[i] = 0.4f - 0.1f * (i % kInfluences);
    }
    for (auto _ : state) {
        for (int v = 0; v < count; ++v) {
            YxVector p, n;
            for (int j = 0; j < kInfluences; ++j) {
                const YxMatrix &m = matrices[bones[v * kInfluences + j]];
                const float w = weights[v * kInfluences + j];
                YxVector moved;
                Yx3DMultiplyMatrixVector(&moved, m, &rest[v]);
                p += moved * w;
                // Normals take only the matrix's rotation, not its translation, and their sum is
                // not normalized.
                Yx3DRotateVector(&moved, m, &restNormals[v]);
                n += moved * w;
            }
            out[v] = p;
            outNormals[v] = n;
        }
        // Without these the compiler could drop the sums, since nothing else reads the output
        // arrays.
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(outNormals.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}
BENCHMARK(BM_PlainWeightedSums)->Unit(benchmark::kMillisecond);

} // namespace
