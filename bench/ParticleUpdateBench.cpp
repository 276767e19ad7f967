// A particle system's frame under gravity and an atmosphere, against the
// same integration written as a plain loop over an array; and a cloth's
// step with the 4-wide constraint pass against the plain one.
#include "ZMGoalRatios.h"
#include "blocks/particles/Cloth.h"
#include "blocks/particles/ParticleEmitter.h"
#include "blocks/particles/ParticleSystemsLibrary.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "foundation/system/YxProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// With a step of 16, gravity adds -0.0016 to the vertical velocity each frame and drag takes away
// 0.16 percent of the velocity. The plain loop uses the same three values.
constexpr float kDelta = 16;
constexpr float kGravity = -0.0001f;
constexpr float kDrag = 0.0001f;

const ZMBlockTestModule kParticleSystems{"ParticleSystems", 2, ParticleSystems::ZMGetPluginInfo,
                                         ParticleSystems::RegisterBehaviorDeclarations};

// A point system of the count's pool, emitting it all in its first burst,
// behind a behavior laid out as far as the emitter reads it.
class BenchSystem {
public:
    // Gravity and atmosphere come from two extra entities that carry the attributes, while the
    // flags in local 12 name both effects in the system's settings. All of this, the emission
    // included, happens before timing starts.
    explicit BenchSystem(int iCount) : m_Kit({.modules = {kParticleSystems}}) {
        ZMContext &context = m_Kit.Context();
        ParticleManager *manager = ParticleSystemsGetManager(&context);
        Carrier(*manager, PA_GRAVITY, kGravity);
        Carrier(*manager, PA_ATMOSPHERE, kDrag);
        ZM3dEntity *owner = m_Kit.MakeEntity("Owner");
        auto *behavior = static_cast<ZMBehavior *>(context.CreateObject(ZMCID_BEHAVIOR, "System"));
        // ZMFeedInput uses positions in this list: the lifespan goes to 8, the count to 10 and 11.
        // Inserting a type shifts them.
        const ZMGUID inputs[] = {GUID_TIME,  GUID_TIME,  GUID_ANGLE, GUID_ANGLE, GUID_FLOAT, GUID_FLOAT,
                                 GUID_FLOAT, GUID_FLOAT, GUID_TIME,  GUID_TIME,  GUID_INT,   GUID_INT};
        for (ZMGUID type : inputs)
            behavior->CreateInputParameter("Input", type);
        // Large enough to outlast the run, so the number of particles does not fall while it is
        // being timed.
        const float lifespan = 1e12f;
        ZMFeedInput(context, behavior, 8, &lifespan, sizeof(lifespan));
        for (int position : {10, 11})
            ZMFeedInput(context, behavior, position, &iCount, sizeof(iCount));
        // Pool size, no variance, gravity and atmosphere; the message local
        // is that of the current block version.
        const int locals[] = {0, 0, 0, iCount, PR_POINT, 0, 0, 0, 0, 0, 0, -1, PI_GRAVITY | PI_ATMOSPHERE,
                              0, 0, 0};
        // Creates local i, then writes it, so the index is valid at the write. The types at 0 and
        // 11 differ, yet the value written is int-sized for all 16.
        for (int i = 0; i < 16; ++i) {
            behavior->CreateLocalParameter("Local", i == 0    ? GUID_VOIDBUF
                                                    : i == 11 ? GUID_MESSAGE
                                                              : GUID_INT);
            behavior->SetLocalParameterValue(i, &locals[i], sizeof(int));
        }
        m_Emitter = manager->CreateEmitter(POINT_SYSTEM_GUID, owner->GetID());
        m_Emitter->ReadSettings(behavior);
        m_Emitter->ReadInputs(behavior);
        m_Emitter->Emit();
    }
    ParticleEmitter &Emitter() { return *m_Emitter; }

private:
    // The attribute has to be set on the entity before its parameter is fetched, because the value
    // is stored in that entity's own attribute parameter.
    void Carrier(ParticleManager &iManager, ParticleAttribute iAttribute, float iValue) {
        ZM3dEntity *carrier = m_Kit.MakeEntity("Carrier");
        carrier->SetAttribute(iManager.GetAttributeType(iAttribute));
        static_cast<ZMParameter *>(carrier->GetAttributeParameter(iManager.GetAttributeType(iAttribute)))
            ->SetValue(&iValue, sizeof(iValue));
    }

    ZMBlockTestContext m_Kit;
    ParticleEmitter *m_Emitter;
};

// The system is kept across iterations, so each Update continues from the positions and velocities
// left by the one before.
void ParticleEmitterUpdate(benchmark::State &state) {
    BenchSystem system(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        system.Emitter().Update(kDelta);
        benchmark::DoNotOptimize(system.Emitter().GetLiveParticles());
    }
    state.SetItemsProcessed(state.iterations() * system.Emitter().GetLiveCount());
}
BENCHMARK(ParticleEmitterUpdate)->Arg(1000)->Arg(10000)->Arg(100000);

// 17 floats, 68 bytes a particle, so 100000 of them take 6.8 MB and the largest run also measures
// memory traffic.
struct PlainParticle {
    float position[3], velocity[3], colour[4], colourDelta[4];
    float weight, surface, lifespan;
};

void PlainParticleLoop(benchmark::State &state) {
    std::vector<PlainParticle> particles(
        static_cast<size_t>(state.range(0)),
        {{0, 0, 0}, {0.001f, 0.002f, 0.003f}, {1, 1, 1, 1}, {0, 0, 0, 0}, 1, 1, 1e12f});
    for (auto _ : state) {
        const float pull = kDelta * kGravity;
        // The box starts inside out, so the first particle replaces both bounds on every axis.
        float low[3] = {1e6f, 1e6f, 1e6f}, high[3] = {-1e6f, -1e6f, -1e6f};
        for (PlainParticle &p : particles) {
            // Drag comes before gravity, so the pull added in this frame is not damped until the
            // next. In the first frame a vertical velocity of 0.002 drops to 0.0019968, then
            // gravity brings it to 0.0003968.
            for (float &v : p.velocity)
                v -= v * kDelta * kDrag * p.surface;
            p.velocity[1] += pull * p.weight;
            // A particle with less than a whole frame to live would move only for the time it has
            // left; with 1e12 left, dt stays 16.
            const float dt = std::min(kDelta, p.lifespan);
            // The bounds are widened both before and after the move, so the box covers where each
            // particle started and where it ended.
            for (int i = 0; i < 3; ++i) {
                low[i] = std::min(low[i], p.position[i]);
                high[i] = std::max(high[i], p.position[i]);
                p.position[i] += p.velocity[i] * dt;
                low[i] = std::min(low[i], p.position[i]);
                high[i] = std::max(high[i], p.position[i]);
            }
            // The deltas are zero, so the colour stays at 1, but the addition and clamp are still
            // carried out as part of the compared work.
            for (int i = 0; i < 4; ++i)
                p.colour[i] = std::clamp(p.colour[i] + p.colourDelta[i] * dt, 0.0f, 1.0f);
            // Neighbouring floats near 1e12 are 65536 apart, so subtracting 16 rounds back to the
            // same value and the lifespan never runs down.
            p.lifespan -= dt;
        }
        benchmark::DoNotOptimize(low);
        benchmark::DoNotOptimize(high);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PlainParticleLoop)->Arg(1000)->Arg(10000)->Arg(100000);

ZM_RATIO_PAIR("ParticleEmitterUpdate/1000", "PlainParticleLoop/1000");
ZM_RATIO_PAIR("ParticleEmitterUpdate/10000", "PlainParticleLoop/10000");
ZM_RATIO_PAIR("ParticleEmitterUpdate/100000", "PlainParticleLoop/100000");

// Steps a cloth of the side with the vector pass or the plain one.
void ClothStep(benchmark::State &state, bool iVector) {
    // Keeps only the SSE bit, so had is either that flag or zero and can be handed back directly
    // at the end.
    const DWORD had = YxGetProcessorFeatures() & YX_PROCESSOR_FEATURE_SSE;
    YxModifyProcessorFeatures(iVector ? YX_PROCESSOR_FEATURE_SSE : 0, iVector ? 0 : YX_PROCESSOR_FEATURE_SSE);
    {
        // The inner block destroys the cloth and the engine before the processor flag is put back,
        // so their whole life runs under the chosen setting.
        ZMTestRenderEngine engine;
        Cloth cloth(&engine.Context());
        const float side = static_cast<float>(state.range(0));
        cloth.BuildGrid(Yx2DVector(side, side), Yx2DVector(10, 10), Yx2DVector(1, 1), nullptr, nullptr);
        cloth.SetTightness(1);
        for (auto _ : state)
            cloth.Step(16);
        // Uses the cloth's own particle count, so the rate does not depend on how BuildGrid turns
        // the side into particles.
        state.SetItemsProcessed(state.iterations() * cloth.GetParticleCount());
    }
    // Puts the SSE flag back as it was found, set or cleared, so benchmarks run later in the same
    // process are not affected by this one.
    YxModifyProcessorFeatures(had, had ? 0 : YX_PROCESSOR_FEATURE_SSE);
}
void ClothStepVector(benchmark::State &state) {
    ClothStep(state, true);
}
void ClothStepPlain(benchmark::State &state) {
    ClothStep(state, false);
}
BENCHMARK(ClothStepVector)->Arg(30)->Arg(60)->Arg(120);
BENCHMARK(ClothStepPlain)->Arg(30)->Arg(60)->Arg(120);

// Compares the two passes at equal sides; each size listed here needs the same Arg on both
// registrations above.
ZM_RATIO_PAIR("ClothStepVector/30", "ClothStepPlain/30");
ZM_RATIO_PAIR("ClothStepVector/60", "ClothStepPlain/60");
ZM_RATIO_PAIR("ClothStepVector/120", "ClothStepPlain/120");

} // namespace
