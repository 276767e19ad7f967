#pragma once

#include "foundation/YxTypes.h"

// The render manager's moved phases (ZMRenderManager::GetMovedPhase): the
// current one, the latest post-process's and the latest unvisited drop's.
struct ZMMovedPhases {
    ZMDWORD Current = 0;
    ZMDWORD Post = 0;
    ZMDWORD Drop = 0;
};
