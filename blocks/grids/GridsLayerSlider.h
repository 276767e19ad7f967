#pragma once
// "Layer Slider" ("Grids/Basic"): keeps a 3D entity out of the occupied
// squares of chosen layers, with a sub-stepped sweep for fast movers.

#include "engine/behavior/ZMDeclarationRegistry.h"

constexpr ZMGUID ZM_LAYERSLIDER_GUID(0x7bac6da2, 0x1cbe76ed);

struct ZMBehaviorContext;

namespace Grids {

ZMERROR CreateLayerSliderProto(ZMBehaviorPrototype **oPrototype);
int LayerSliderBehavior(const ZMBehaviorContext &iContext);
int LayerSliderCallback(const ZMBehaviorContext &iContext);

} // namespace Grids
