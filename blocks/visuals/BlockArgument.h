#pragma once
// Render callbacks of the library's blocks carry the block's id rather than
// its address, so that a callback outliving its block finds nothing.

#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMContext.h"

#include <cstdint>

namespace Visuals {

inline void *AsArgument(ZM_ID iBehavior) {
    return reinterpret_cast<void *>(static_cast<uintptr_t>(iBehavior));
}

// The behavior the argument names; null once it is gone.
inline ZMBehavior *BehaviorOf(ZMContext *iContext, void *iArgument) {
    if (!iContext)
        return nullptr;
    return dynamic_cast<ZMBehavior *>(iContext->GetObject(ZM_ID(reinterpret_cast<uintptr_t>(iArgument))));
}

} // namespace Visuals
