// Quaternion products and matrices beside the same arithmetic written out
// in a plain loop.
#include "bench/ZMGoalRatios.h"
#include "foundation/math/YxQuaternion.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Times library quaternion operations over arrays of this many elements, each beside a
// hand-written scalar version. Both sides of a pair generate their input from the same seeds, so
// they work on equal values. The arrays are filled before the timed loop and results go to a
// buffer that is reused on every iteration. Items are single quaternions.
constexpr int kCount = 1024;

// The components are independent, so the quaternions are not of unit length. The conversion to a
// matrix therefore has to cope with any norm, as the scalar version does through its scale factor.
std::vector<YxQuaternion> Quaternions(unsigned iSeed) {
    std::mt19937 random(iSeed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<YxQuaternion> q(kCount);
    for (YxQuaternion &x : q)
        x = {u(random), u(random), u(random), u(random)};
    return q;
}

void BM_QuaternionMultiply(benchmark::State &state) {
    const std::vector<YxQuaternion> a = Quaternions(1), b = Quaternions(2);
    std::vector<YxQuaternion> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            YxQuaternionMultiply(out[i], a[i], b[i]);
        // Lets the buffer's address escape; the clobber after it then makes the compiler carry out
        // the writes in every iteration.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_QuaternionMultiply);

void BM_ScalarQuaternionMultiply(benchmark::State &state) {
    const std::vector<YxQuaternion> a = Quaternions(1), b = Quaternions(2);
    std::vector<float> out(4 * kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            const YxQuaternion &l = a[i], &r = b[i];
            // The product l * r with w stored last. Order matters: l = (1, 0, 0, 0) and r = (0, 1,
            // 0, 0) give z = 1, while swapping them gives z = -1.
            out[4 * i] = l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y;
            out[4 * i + 1] = l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z;
            out[4 * i + 2] = l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x;
            out[4 * i + 3] = l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ScalarQuaternionMultiply);
ZM_GOAL_PAIR("BM_QuaternionMultiply", "BM_ScalarQuaternionMultiply", 1.5);

void BM_QuaternionToMatrix(benchmark::State &state) {
    const std::vector<YxQuaternion> q = Quaternions(3);
    std::vector<YxMatrix> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            q[i].ToMatrix(out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_QuaternionToMatrix);

void BM_ScalarQuaternionToMatrix(benchmark::State &state) {
    const std::vector<YxQuaternion> q = Quaternions(3);
    std::vector<float> out(16 * kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            const float x = q[i].x, y = q[i].y, z = q[i].z, w = q[i].w;
            // Dividing by the squared length gives a pure rotation without normalising first. For
            // (0, 0, 1, 1) the squared length is 2 and s is 1, so m[0] = 0, m[1] = -1 and m[4] =
            // 1: a quarter turn about z.
            const float s = 2.0f / (x * x + y * y + z * z + w * w);
            float *m = &out[16 * i];
            // Four floats to a row; the last row and last column stay those of the identity.
            m[0] = 1.0f - s * (y * y + z * z), m[1] = s * (x * y - w * z), m[2] = s * (x * z + w * y),
            m[3] = 0.0f;
            m[4] = s * (x * y + w * z), m[5] = 1.0f - s * (x * x + z * z), m[6] = s * (y * z - w * x),
            m[7] = 0.0f;
            m[8] = s * (x * z - w * y), m[9] = s * (y * z + w * x), m[10] = 1.0f - s * (x * x + y * y),
            m[11] = 0.0f;
            m[12] = 0.0f, m[13] = 0.0f, m[14] = 0.0f, m[15] = 1.0f;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ScalarQuaternionToMatrix);
// The strings repeat the registered benchmark names, so a renamed function needs its pair changed
// too.
ZM_GOAL_PAIR("BM_QuaternionToMatrix", "BM_ScalarQuaternionToMatrix", 1.5);

} // namespace
