#pragma once
// What the library's blocks share: the attribute functions of the stencil
// shadow casters and the blocks' declarations and functions.

#include "blocks/common/BlockPrototypes.h"

class ZMBeObject;
class ZMRenderContext;
class ZMRenderObject;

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

ZMObjectDeclaration *StaticLightmapDeclaration();
ZMObjectDeclaration *LightmapDeclaration();
ZMERROR CreateStaticLightmapPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateLightmapPrototype(ZMBehaviorPrototype **oPrototype);
int ZMStaticLightmap(const ZMBehaviorContext &iContext);
int ZMLightmap(const ZMBehaviorContext &iContext);
int ZMStaticLightmapCallback(const ZMBehaviorContext &iContext);
int ZMLightmapCallback(const ZMBehaviorContext &iContext);
// The computing step of each block: parameters to the generator, then the time on the console.
void ZMStaticLightmapCompute(const ZMBehaviorContext &iContext);
void ZMLightmapCompute(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *LensFlareDeclaration();
ZMERROR CreateLensFlarePrototype(ZMBehaviorPrototype **oPrototype);
int ZMLensFlare(const ZMBehaviorContext &iContext);
int ZMLensFlareCallback(const ZMBehaviorContext &iContext);
// The temporary post-render callback, given the behavior's id.
void ZMLensFlareRender(ZMRenderContext *iContext, ZMRenderObject *iObject, void *iArgument);

} // namespace BBAddons
