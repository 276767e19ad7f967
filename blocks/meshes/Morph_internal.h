#pragma once
// The blocks that build a mesh from other meshes or throw its faces apart.

#include "blocks/meshes/Meshes_internal.h"

namespace Meshes {

ZMObjectDeclaration *MeshMorpherDeclaration();
ZMObjectDeclaration *MultiMeshMorpherDeclaration();
ZMObjectDeclaration *ExplodeDeclaration();

int ZMMeshMorpher(const ZMBehaviorContext &iContext);
int ZMMultiMeshMorpher(const ZMBehaviorContext &iContext);
int ZMExplode(const ZMBehaviorContext &iContext);
// Messages 7 and 11 forget the copy being thrown apart.
int ExplodeCallback(const ZMBehaviorContext &iContext);
int MeshMorpherCallback(const ZMBehaviorContext &iContext);
// Message 13: the pairs follow "Mesh Count", and the first pair follows
// the relative mode.
int MultiMeshMorpherCallback(const ZMBehaviorContext &iContext);

} // namespace Meshes
