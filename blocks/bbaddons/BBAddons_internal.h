#pragma once
// What the library's blocks share: the attribute functions of the stencil
// shadow casters and the blocks' declarations.

#include "blocks/common/BlockPrototypes.h"

class ZMBeObject;

namespace BBAddons {

using namespace Blocks;

constexpr const char *kCasterAttribute = "Shadow Stencil Caster";
constexpr const char *kMeshDataAttribute = "SSCMesh";

// Set/remove functions of the two attribute types.
void ZMShadowStencilCasterCallback(int iType, BOOL iSet, ZMBeObject *iObject, void *iArgument);
void ZMSSCMeshCallback(int iType, BOOL iSet, ZMBeObject *iObject, void *iArgument);

ZMObjectDeclaration *ShadowStencilDeclaration();
ZMERROR CreateShadowStencilPrototype(ZMBehaviorPrototype **oPrototype);
int ShadowStencilBehavior(const ZMBehaviorContext &iContext);

} // namespace BBAddons
