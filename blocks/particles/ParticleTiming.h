#pragma once
// When a particle system emits: the emission delay with its accumulator,
// and the pre-roll that starts a system as if it had run for its start time.

#include "engine/core/ZMTypes.h"

class ParticleEmitter;
class ZMBehavior;

// One frame: while emitting, a delay drawn about the given one and a burst
// for each full delay elapsed (one burst when the delay is 0 or less); then
// the update. The new accumulator.
float ParticleEmitOnTime(ParticleEmitter &ioEmitter, float iAccumulator, float iDelta, BOOL iEmitting,
                         float iDelay, float iDelayVariance);
// Simulates "Start Time" in steps of 20 ms; the accumulator is not changed.
void ParticleSystemPrewarm(ZMBehavior *iBehavior, ParticleEmitter *ioEmitter);
