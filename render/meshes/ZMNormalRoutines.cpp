/*
 * Defines the processor-feature hook with an empty body, so calling it has no effect.
 */
#include "render/meshes/ZMNormalRoutines.h"

void ZMSelectNormalRoutines(DWORD) {}
