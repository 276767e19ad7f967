// A chain of 1 000 "Addition" parameter operations, each adding 1 to the
// result of the one before: reading the last output with update runs the
// whole chain, as a frame reads it. Against a plain loop of the same
// additions, the cost of the operation objects and the operand reads.
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/ZMParamOp.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kOperations = 1000;

ZMParameterOut *BuildChain(ZMTestParameterContext &iParams) {
    ZMContext &context = iParams.Context();
    ZMParamOp::ParameterOperationsPluginInit(&context);
    ZMParameterLocal *one = iParams.Make<ZMParameterLocal>(GUID_FLOAT);
    float value = 1.0f;
    one->SetValue(&value, sizeof(value));
    ZMParameter *previous = nullptr;
    for (int i = 0; i < kOperations; ++i) {
        ZMParameterOperation *add =
            static_cast<ZMParameterOperation *>(context.CreateObject(ZMCID_PARAMETEROPERATION));
        add->Setup(ZM_OP_ADDITION, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT);
        add->GetInParameter1()->SetDirectSource(previous);
        add->GetInParameter2()->SetDirectSource(one);
        previous = add->GetOutParameter();
    }
    return static_cast<ZMParameterOut *>(previous);
}

void BM_AdditionChain(benchmark::State &iState) {
    ZMTestParameterContext params;
    ZMParameterOut *last = BuildChain(params);
    float result = 0.0f;
    for (auto _ : iState) {
        last->GetValue(&result, TRUE);
        benchmark::DoNotOptimize(result);
    }
    if (result != float(kOperations))
        iState.SkipWithError("the chain does not add up");
    iState.counters["operations/s"] =
        benchmark::Counter(double(iState.iterations()) * kOperations, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AdditionChain);

void BM_AdditionLoop(benchmark::State &iState) {
    float one = 1.0f;
    for (auto _ : iState) {
        float sum = 0.0f;
        for (int i = 0; i < kOperations; ++i) {
            benchmark::DoNotOptimize(one);
            sum = static_cast<float>(double(sum) + double(one));
        }
        benchmark::DoNotOptimize(sum);
    }
    iState.counters["operations/s"] =
        benchmark::Counter(double(iState.iterations()) * kOperations, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AdditionLoop);

} // namespace
