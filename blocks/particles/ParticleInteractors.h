#pragma once
// The forces and effects that carriers of the interactor attributes exert
// on an emitter's live particles once per update, before the integration,
// and the deflectors that bounce the particles after it.

class ParticleEmitter;
class ParticleManager;

// Atmosphere, Global Wind, Local Wind, Magnet, Vortex, Disruption Box,
// Mutation Box, Tunnel and Projector, each when the emitter manages it.
void ParticleRunInteractors(ParticleManager &iManager, ParticleEmitter &ioEmitter, float iDelta);
// Plane, Infinite Plane, Cylinder, Sphere, Box and Object, each when the
// emitter manages it.
void ParticleRunDeflectors(ParticleManager &iManager, ParticleEmitter &ioEmitter, float iDelta);
