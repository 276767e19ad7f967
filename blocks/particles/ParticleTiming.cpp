// The emission delay and the pre-roll.

#include "blocks/particles/ParticleTiming.h"

#include "blocks/common/BlockPrototypes.h"
#include "blocks/particles/ParticleEmitters.h"
#include "engine/behavior/ZMBehavior.h"
#include "render/entities/ZM3dEntity.h"

#include <cfloat>

namespace {

constexpr int kEmissionDelayInput = 0;
constexpr int kStartTimeInput = 34;
constexpr float kPrewarmStep = 20;

} // namespace

// The time left below one delay is returned, and the caller must pass it back as the next
// accumulator. With no variance, 5 carried over, a step of 40 and a delay of 20, the sum of 45
// gives two bursts and returns 5.
float ParticleEmitOnTime(ParticleEmitter &ioEmitter, float iAccumulator, float iDelta, BOOL iEmitting,
                         float iDelay, float iDelayVariance) {
    float t = iAccumulator + iDelta;
    if (iEmitting) {
        // Drawn once per call, so the bursts of one frame share it. A variance that takes it to 0
        // or below leads to the single burst of the else branch.
        const float delay = iDelay + ParticleCentredRandom() * iDelayVariance;
        if (delay > 0) {
            while (t > delay) {
                t -= delay;
                ioEmitter.Emit();
            }
        } else {
            ioEmitter.Emit();
        }
    }
    ioEmitter.Update(iDelta);
    return t;
}

void ParticleSystemPrewarm(ZMBehavior *iBehavior, ParticleEmitter *ioEmitter) {
    if (!iBehavior || !ioEmitter)
        return;
    const float start = Blocks::ReadInput(iBehavior, kStartTimeInput, 0.0f);
    if (start < FLT_EPSILON)
        return;
    ioEmitter->ReadInputs(iBehavior);
    if (ObjectEmitter *object = dynamic_cast<ObjectEmitter *>(ioEmitter)) {
        ZMObject *owner = iBehavior->GetOwner();
        object->SetEmissionSource(ZMIsChildClassOf(owner, ZMCID_3DENTITY)
                                      ? static_cast<ZM3dEntity *>(owner)->GetCurrentMesh()
                                      : nullptr);
    }
    const float delay = Blocks::ReadInput(iBehavior, kEmissionDelayInput, 0.0f);
    // Starting at a full delay makes the first step emit at once. With a delay of 50 the next
    // burst comes in the fourth step, when 60 has built up, and 10 is carried on.
    float accumulator = delay;
    for (float elapsed = 0; elapsed < start; elapsed += kPrewarmStep) {
        if (delay > FLT_EPSILON) {
            while (accumulator >= delay) {
                ioEmitter->Emit();
                accumulator -= delay;
            }
            accumulator += kPrewarmStep;
        } else {
            ioEmitter->Emit();
        }
        ioEmitter->Update(kPrewarmStep);
    }
}
