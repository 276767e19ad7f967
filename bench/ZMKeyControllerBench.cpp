// Keys evaluated per second by each key controller class, beside a plain
// lerp or slerp loop over the same keys: the segment search, the tangents
// and the eases are what the controllers add.
#include "foundation/math/YxQuaternion.h"
#include "render/animation/ZMAnimationKeySet.h"
#include "render/animation/ZMBezierController.h"
#include "render/animation/ZMTCBControllers.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Times Evaluate on ten controller classes at random times, then a bare lerp and slerp on the same
// data. Fill gives a controller its keys and SampleTimes the moments to evaluate; both use fixed
// seeds, so every benchmark and every run sees the same input. The plain loops read the key arrays
// directly and rely on the keys lying at times 0, 1, 2 and so on.
constexpr int kKeys = 64;
constexpr int kSamples = 1024;

// kKeys keys one frame apart, values in [-1, 1]; the record of any class
// starts with the time and the value, the rest stays 0 (Bezier: modes 0x10001).
void Fill(ZMKeyController *iController, BOOL iRotation, BOOL iBezier) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < kKeys; ++i) {
        // AddKey gets a bare pointer, so the buffer has to cover the whole record of the class
        // that reads it.
        BYTE key[44] = {};
        // Four numbers are drawn even where a vector uses three, so key i holds the same draws in
        // every class.
        float values[5] = {float(i), u(random), u(random), u(random), u(random)};
        if (iRotation) {
            YxQuaternion q(values[1], values[2], values[3], values[4]);
            // Rotations are brought to unit length before they are stored, as slerp expects.
            q.Normalize();
            memcpy(values + 1, &q, sizeof(q));
        }
        // A rotation record begins with 20 bytes, the time and four floats; a vector record with
        // 16, the time and three.
        memcpy(key, values, iRotation ? 20 : 16);
        if (iBezier) {
            const ZMDWORD modes = 0x10001;
            memcpy(key + 16, &modes, 4);
        }
        iController->AddKey(key);
    }
}

std::vector<float> SampleTimes() {
    std::mt19937 random(11);
    // Times lie in [0, 63), so the segment index is at most 62 and the plain loops' k[i + 1] stays
    // within the 64 keys.
    std::uniform_real_distribution<float> u(0.0f, float(kKeys - 1));
    std::vector<float> times(kSamples);
    for (float &t : times)
        t = u(random);
    return times;
}

void BM_Controller(benchmark::State &state, ZMDWORD iClass) {
    ZMAnimationKeySet keys;
    ZMKeyController *controller = keys.CreateController(iClass);
    const ZMDWORD kind = iClass & 0xFF;
    // Classes whose low byte is 2 or 8 are filled with quaternions, all others with vectors.
    const BOOL rotation = kind == 2 || kind == 8;
    Fill(controller, rotation, iClass == ZMCONTROLLER_BEZIERPOSITION || iClass == ZMCONTROLLER_BEZIERSCALE);
    const std::vector<float> times = SampleTimes();
    // A quaternion has room for either kind of result, so one variable serves every class.
    YxQuaternion out;
    for (auto _ : state) {
        for (float t : times) {
            controller->Evaluate(t, &out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK_CAPTURE(BM_Controller, LinearPosition, ZMCONTROLLER_LINEARPOSITION);
BENCHMARK_CAPTURE(BM_Controller, TCBPosition, ZMCONTROLLER_TCBPOSITION);
BENCHMARK_CAPTURE(BM_Controller, BezierPosition, ZMCONTROLLER_BEZIERPOSITION);
BENCHMARK_CAPTURE(BM_Controller, LinearRotation, ZMCONTROLLER_LINEARROTATION);
BENCHMARK_CAPTURE(BM_Controller, TCBRotation, ZMCONTROLLER_TCBROTATION);
BENCHMARK_CAPTURE(BM_Controller, LinearScale, ZMCONTROLLER_LINEARSCALE);
BENCHMARK_CAPTURE(BM_Controller, TCBScale, ZMCONTROLLER_TCBSCALE);
BENCHMARK_CAPTURE(BM_Controller, BezierScale, ZMCONTROLLER_BEZIERSCALE);
BENCHMARK_CAPTURE(BM_Controller, LinearScaleAxis, ZMCONTROLLER_LINEARSCALEAXIS);
BENCHMARK_CAPTURE(BM_Controller, TCBScaleAxis, ZMCONTROLLER_TCBSCALEAXIS);

// The same keys and times, the segment known: a lerp of two vectors.
void BM_PlainLerp(benchmark::State &state) {
    ZMAnimationKeySet keys;
    auto *controller =
        static_cast<ZMLinearVectorController *>(keys.CreateController(ZMCONTROLLER_LINEARPOSITION));
    Fill(controller, FALSE, FALSE);
    // Fetched after Fill, since adding keys may move the array.
    const ZMVectorKey *k = controller->Keys();
    const std::vector<float> times = SampleTimes();
    YxVector out;
    for (auto _ : state) {
        for (float t : times) {
            // With keys one frame apart from 0, truncating the time finds the segment without a
            // search: 5.25 lies in segment 5, a quarter of the way to key 6.
            const int i = int(t);
            const float u = t - float(i);
            out = k[i].value + (k[i + 1].value - k[i].value) * u;
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_PlainLerp);

void BM_PlainSlerp(benchmark::State &state) {
    ZMAnimationKeySet keys;
    auto *controller =
        static_cast<ZMLinearQuaternionController *>(keys.CreateController(ZMCONTROLLER_LINEARROTATION));
    Fill(controller, TRUE, FALSE);
    const ZMRotationKey *k = controller->Keys();
    const std::vector<float> times = SampleTimes();
    YxQuaternion out;
    for (auto _ : state) {
        for (float t : times) {
            const int i = int(t);
            // The index and fraction come from the time as in the lerp loop, so what a
            // controller's time adds to this is its own overhead.
            YxQuaternionSlerp(out, t - float(i), k[i].value, k[i + 1].value);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_PlainSlerp);

} // namespace
