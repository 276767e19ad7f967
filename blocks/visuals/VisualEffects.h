#pragma once
// The render functions of the vertex-sprite and curve blocks, for callers
// that draw them outside a frame (benchmarks). Each takes the behavior's id
// as its argument and draws nothing once the behavior is deleted.

#include "engine/core/ZMObject.h"

#include <cstdint>

class ZMRenderContext;
class ZMRenderObject;

namespace Visuals {

inline void *IdArgument(ZM_ID iID) {
    return reinterpret_cast<void *>(static_cast<uintptr_t>(iID));
}
inline void *IdArgument(const ZMObject *iBlock) {
    return IdArgument(iBlock->GetID());
}

// In place of the owner's drawing: a square at each vertex of its mesh.
void ZMVertexRender(ZMRenderContext *iContext, ZMRenderObject *iObject, void *iArgument);
// After the curve's drawing: the curve in the block's render mode.
void ZMRenderCurveCallback(ZMRenderContext *iContext, ZMRenderObject *iObject, void *iArgument);

} // namespace Visuals
