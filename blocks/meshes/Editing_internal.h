/*
 * Declares one function for each mesh-editing block, all taking no arguments and returning that
 * block's ZMObjectDeclaration, so callers can gather the blocks without seeing their parameters,
 * prototypes or the functions that run them.
 */
#pragma once
// The blocks that edit meshes one operation at a time.

#include "blocks/meshes/Meshes_internal.h"

namespace Meshes {

ZMObjectDeclaration *SetVertexPropertiesDeclaration();
ZMObjectDeclaration *SetFacePropertiesDeclaration();
ZMObjectDeclaration *SetVertexCountDeclaration();
ZMObjectDeclaration *SetFaceCountDeclaration();
ZMObjectDeclaration *SetPatchMeshStepsDeclaration();
ZMObjectDeclaration *ChangeReferentialDeclaration();
ZMObjectDeclaration *InvertWindingDeclaration();
ZMObjectDeclaration *AddMeshDeclaration();
ZMObjectDeclaration *RemoveMeshDeclaration();
ZMObjectDeclaration *SelectMeshDeclaration();
ZMObjectDeclaration *TextureDisplaceDeclaration();
ZMObjectDeclaration *PrecomputeLightingDeclaration();

} // namespace Meshes
