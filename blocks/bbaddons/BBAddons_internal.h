#pragma once
// What the library's blocks share: the attribute functions of the stencil
// shadow casters and the blocks' declarations and functions.

#include "blocks/common/BlockPrototypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/geometry/YxFrustum.h"

class ZMBeObject;
class ZMMesh;
class ZMRenderContext;
class ZM3dEntity;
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

// The texture blocks.
ZMObjectDeclaration *PixelValueDeclaration();
ZMObjectDeclaration *GetTextureInfoDeclaration();
ZMObjectDeclaration *MovieLoadDeclaration();
ZMObjectDeclaration *CombineTextureDeclaration();
ZMObjectDeclaration *CopyBufferToTextureDeclaration();
ZMObjectDeclaration *SetMaterialEffectDeclaration();
ZMObjectDeclaration *BlendTexturesDeclaration();
ZMObjectDeclaration *WaterTextureDeclaration();
ZMObjectDeclaration *FilterTextureDeclaration();
ZMERROR CreatePixelValuePrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateGetTextureInfoPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateMovieLoadPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateCombineTexturePrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateCopyBufferToTexturePrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateSetMaterialEffectPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateBlendTexturesPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateWaterTexturePrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateFilterTexturePrototype(ZMBehaviorPrototype **oPrototype);
int ZMPixelValue(const ZMBehaviorContext &iContext);
int ZMPixelValueCallback(const ZMBehaviorContext &iContext);
int ZMGetTextureInfo(const ZMBehaviorContext &iContext);
int ZMMovieLoad(const ZMBehaviorContext &iContext);
int ZMCombineTexture(const ZMBehaviorContext &iContext);
int ZMCopyBufferToTexture(const ZMBehaviorContext &iContext);
int ZMSetMaterialEffect(const ZMBehaviorContext &iContext);
int ZMSetMaterialEffectCallback(const ZMBehaviorContext &iContext);
int ZMBlendTextures(const ZMBehaviorContext &iContext);
int ZMBlendTexturesCallback(const ZMBehaviorContext &iContext);
int ZMWaterTexture(const ZMBehaviorContext &iContext);
int ZMWaterTextureCallback(const ZMBehaviorContext &iContext);
// "Filter Texture"; ZMFilterTexture is the routine it calls.
int ZMFilterTextureBlock(const ZMBehaviorContext &iContext);

// The render effect blocks.
ZMObjectDeclaration *VolumetricFogDeclaration();
ZMObjectDeclaration *ReplaceRenderingDeclaration();
ZMObjectDeclaration *GaugeDeclaration();
ZMERROR CreateVolumetricFogPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateReplaceRenderingPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateGaugePrototype(ZMBehaviorPrototype **oPrototype);
int ZMVolumetricFog(const ZMBehaviorContext &iContext);
// Writes the fog coordinates of the entity's mesh; 40964 without a fog plane entity.
int ZMVolumetricFogRender(ZMRenderContext *iRender, ZM3dEntity *iEntity, ZMBehavior *iBehavior);
int ZMReplaceRendering(const ZMBehaviorContext &iContext);
int ZMReplaceMaterialPreRender(ZMRenderContext *iRender, ZM3dEntity *iEntity, void *iArgument);
int ZMReplaceMaterialPostRender(ZMRenderContext *iRender, ZM3dEntity *iEntity, void *iArgument);
void ZMReplaceMaterialMeshPreRender(ZMRenderContext *iRender, ZM3dEntity *iEntity, ZMMesh *iMesh,
                                    void *iArgument);
void ZMReplaceMaterialMeshPostRender(ZMRenderContext *iRender, ZM3dEntity *iEntity, ZMMesh *iMesh,
                                     void *iArgument);
int ZMGauge(const ZMBehaviorContext &iContext);
int ZMGaugeCallback(const ZMBehaviorContext &iContext);
// Gives the 2D entity back its scene initial value, else the kept rectangle.
void ZMGaugeRestoreRect(ZMBehavior *iBehavior, ZMObject *iEntity);

// Outcode bits of a point against a frustum, the second plane of each
// opposite pair only when the first is clear.
enum ZMFRUSTUM_OUTCODE : DWORD {
    ZMFRUSTUM_LEFT = 0x10,
    ZMFRUSTUM_RIGHT = 0x20,
    ZMFRUSTUM_UP = 0x40,
    ZMFRUSTUM_BOTTOM = 0x80,
    ZMFRUSTUM_NEAR = 0x100,
    ZMFRUSTUM_FAR = 0x200,
};
DWORD ZMFrustumOutcode(const YxFrustum &iFrustum, const YxVector &iPoint);
// 1: the polygon lay wholly inside (left as it was); 2: clipped to the
// inside of the plane; 0: too little remained, the polygon is dropped.
int ZMClipPolygonToPlane(XArrayVector &ioPolygon, const YxPlane &iPlane);
// Merges the vertices of exactly equal positions (positions only move).
void ZMWeldMeshVertices(ZMMesh *ioMesh);

ZMObjectDeclaration *CreateDecalDeclaration();
ZMERROR CreateCreateDecalPrototype(ZMBehaviorPrototype **oPrototype);
int CreateDecalBehavior(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *LensFlareDeclaration();
ZMERROR CreateLensFlarePrototype(ZMBehaviorPrototype **oPrototype);
int ZMLensFlare(const ZMBehaviorContext &iContext);
int ZMLensFlareCallback(const ZMBehaviorContext &iContext);
// The temporary post-render callback, given the behavior's id.
void ZMLensFlareRender(ZMRenderContext *iContext, ZMRenderObject *iObject, void *iArgument);

} // namespace BBAddons
