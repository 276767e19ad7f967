#pragma once
// The render engine's hook that fills the mesh kernel table once per process
// for the processor (plain or SSE, by feature bit 25) before any mesh exists.

#include "foundation/YxTypes.h"

void ZMSelectNormalRoutines(DWORD iProcessorFeatures);
