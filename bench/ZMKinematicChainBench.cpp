// Solver steps per second on a chain of six body parts.
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMKinematicChain.h"

#include <benchmark/benchmark.h>

namespace {

void BM_KinematicChainSolverStep(benchmark::State &state) {
    ZMTestRenderEngine engine;
    ZMBodyPart *previous = nullptr, *first = nullptr;
    for (int i = 0; i < 6; ++i) {
        ZMBodyPart *part = static_cast<ZMBodyPart *>(engine.Context().CreateObject(ZMCID_BODYPART, "Bone"));
        part->SetPosition(static_cast<float>(i), static_cast<float>(i % 2), 0.0f);
        if (previous)
            part->SetParent(previous, TRUE);
        else
            first = part;
        previous = part;
    }
    ZMKinematicChain *chain =
        static_cast<ZMKinematicChain *>(engine.Context().CreateObject(ZMCID_KINEMATICCHAIN, "IKPosChain"));
    chain->SetStartBodyPart(first);
    chain->SetEndBodyPart(previous);
    // A solve far from the end builds the records; each step then moves a little.
    const YxVector target(2.0f, 3.0f, 1.0f);
    chain->SolveToPosition(&target);
    const YxVector step(0.001f, -0.001f, 0.0005f);
    for (auto _ : state)
        benchmark::DoNotOptimize(chain->SolveStep(step));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KinematicChainSolverStep);

} // namespace
