#pragma once
// The module "ParticleSystems": two plug-in records, the particle-system
// building blocks (record 0) and the particle manager (record 1), whose
// initialisation makes the manager and registers the particle types.

#include "blocks/particles/ParticleManager.h"
#include "blocks/particles/ParticleTypes.h"
#include "engine/core/ZMPluginManager.h"

constexpr ZMGUID PARTICLE_SYSTEMS_LIBRARY_GUID(0x5E7B2D90, 0x40CC0AB4);

namespace ParticleSystems {

int ZMGetPluginInfoCount();
// Records 0 and 1, both filled again on every call; null for any other index.
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);

// The manager, then the ten types; 0.
ZMERROR InitInstance(ZMContext *iContext);
// The manager when there is one, then the ten types; 0.
ZMERROR ExitInstance(ZMContext *iContext);

} // namespace ParticleSystems
