#pragma once
// The mesh module's normal-building routines, chosen once per process for
// the processor (plain or SSE, by feature bit 25) before any mesh exists.

#include "foundation/YxTypes.h"

// The routines themselves come with the meshes; until then there is only one kind.
void ZMSelectNormalRoutines(DWORD iProcessorFeatures);
