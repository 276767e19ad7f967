#pragma once
// The grid path-finding blocks ("Grids/Path Finding"): they build the path
// graph from chosen layer types, pose a path-finding problem and hand its
// path over as a path id, a list of points or a curve, and make a character
// follow a kept path. The engine of the grid manager does the work in its
// frame step; the blocks stay active and poll it.

#include "engine/behavior/ZMDeclarationRegistry.h"

constexpr ZMGUID ZM_GRIDPATHINIT_GUID(0x74d12456, 0x6f481719);
constexpr ZMGUID ZM_GRIDPATHSOLVER_GUID(0x17e75566, 0x0c5625a6);
constexpr ZMGUID ZM_CHARACTERGRIDPATHFOLLOW_GUID(0x6d0a6dd3, 0x43765df4);

struct ZMBehaviorContext;

namespace Grids {

// Appends the three declarations, in the library's order.
void RegisterPathBlockDeclarations(XObjectDeclarationArray *oDeclarations);

int GridPathInitBehavior(const ZMBehaviorContext &iContext);
int GridPathInitCallback(const ZMBehaviorContext &iContext);
int GridPathSolverBehavior(const ZMBehaviorContext &iContext);
int GridPathSolverCallback(const ZMBehaviorContext &iContext);
int CharacterGridPathFollowBehavior(const ZMBehaviorContext &iContext);
int CharacterGridPathFollowCallback(const ZMBehaviorContext &iContext);

} // namespace Grids
