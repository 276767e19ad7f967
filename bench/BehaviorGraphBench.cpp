// A behavior graph of 1 000 building blocks chained by links without delay:
// every frame the graph's input starts the chain, and each block activates
// the next through its output. Reports block activations per second.
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include <benchmark/benchmark.h>

namespace {

// Measures how fast activation travels through a graph of linked blocks. BuildChain wires the
// graph's input to the first block and each block's output to the next block's input, and PassOn,
// the function of every block, fires that output. The timed loop then starts the chain again for
// each simulated frame.
constexpr int kBlocks = 1000;
constexpr int kFrames = 1000;

int PassOn(const ZMBehaviorContext &iContext) {
    iContext.Behavior->ActivateOutput(0);
    return 0;
}

void Connect(ZMContext &iContext, ZMBehavior *iGraph, ZMBehaviorIO *iFrom, ZMBehaviorIO *iTo) {
    ZMBehaviorLink *link = static_cast<ZMBehaviorLink *>(iContext.CreateObject(ZMCID_BEHAVIORLINK));
    // Zero delay and zero countdown keep the links from holding an activation back for a later
    // frame.
    link->SetActivationDelay(0);
    link->SetCountdown(0);
    link->SetInBehaviorIO(iFrom);
    link->SetOutBehaviorIO(iTo);
    iGraph->AddSubBehaviorLink(link);
}

ZMBehavior *BuildChain(ZMContext &iContext) {
    ZMBehavior *graph = static_cast<ZMBehavior *>(iContext.CreateObject(ZMCID_BEHAVIOR, "Chain"));
    graph->UseGraph();
    graph->AddInput("Start");
    ZMBehaviorIO *previous = graph->GetInput(0);
    for (int i = 0; i < kBlocks; ++i) {
        ZMBehavior *block = static_cast<ZMBehavior *>(iContext.CreateObject(ZMCID_BEHAVIOR, "Block"));
        block->AddInput("In");
        block->AddOutput("Out");
        block->SetFunction(PassOn);
        graph->AddSubBehavior(block);
        Connect(iContext, graph, previous, block->GetInput(0));
        // The next link starts from this output. That makes 1000 links for 1000 blocks, the first
        // one from the graph's own input, and leaves the last block's output unconnected.
        previous = block->GetOutput(0);
    }
    return graph;
}

void BM_ChainedBlocks(benchmark::State &iState) {
    ZMTestParameterContext params;
    ZMBehavior *graph = BuildChain(params.Context());
    for (auto _ : iState) {
        for (int frame = 0; frame < kFrames; ++frame) {
            // The input is raised again for each frame, before Execute, to give the chain a new
            // start.
            graph->ActivateInput(0);
            graph->Activate(TRUE);
            graph->Execute(16);
        }
    }
    // One iteration counts 1000 x 1000 = 1,000,000 activations. The cast comes first so that the
    // product is 64-bit; an int would overflow after 2147 iterations.
    int64_t activations = int64_t(iState.iterations()) * kBlocks * kFrames;
    iState.counters["activations/s"] = benchmark::Counter(double(activations), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ChainedBlocks)->Unit(benchmark::kMillisecond);

} // namespace
