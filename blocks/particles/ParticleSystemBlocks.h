#pragma once
// The nine particle-system building blocks: one prototype, one behavior
// function and one callback, told apart by their GUID, which chooses the
// shape of the emitter each block owns from attach (or load) to detach.

#include "engine/behavior/ZMDeclarationRegistry.h"

class ParticleEmitter;
class ZMBehavior;

namespace ParticleSystems {

// Appends the nine declarations in the library's order.
void RegisterParticleSystemDeclarations(XObjectDeclarationArray &oDeclarations);

} // namespace ParticleSystems

// The block's emitter, kept in memory for the block; null when it has none.
ParticleEmitter *ParticleSystemEmitter(const ZMBehavior *iBehavior);
// Puts the emitter's shape mesh on the block's owner, or takes it away.
void ShowEmitterShapeMesh(BOOL iShow, ZMBehavior *iBehavior, ParticleEmitter *iEmitter);
// Takes every particle draw function of the block's emitter off its owner;
// with iAdd, the shape mesh too, and then registers the emitter's current one.
void SetParticleDrawCallback(ZMBehavior *iBehavior, BOOL iAdd);
