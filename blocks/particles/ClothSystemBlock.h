#pragma once
// The "Cloth System" building block of the "ParticleSystems" library.

#include "engine/core/ZMTypes.h"

class ZMObjectDeclaration;

constexpr ZMGUID CLOTH_SYSTEM_GUID(0x67C59347, 0x6710721E);

namespace ParticleSystems {

ZMObjectDeclaration *ClothSystemDeclaration();

} // namespace ParticleSystems
