#pragma once
// What the full-view, trail and vertex-sprite blocks share: their
// declarations and functions, and how a render callback finds the behavior
// it was registered for (by id, so that a deleted behavior is never read).

#include "blocks/visuals/VisualEffects.h"
#include "blocks/visuals/Visuals_internal.h"
#include "engine/core/ZMContext.h"

namespace ZM2_3D {
class ZMRenderContext;
}
class ZMRenderContext;
class ZMRenderObject;

namespace Visuals {

// The behavior of the id a callback holds; null once it is deleted.
ZMBehavior *BlockOfArgument(ZMContext *iContext, void *iArgument);
// The render context a render callback receives, as the render engine's.
ZM2_3D::ZMRenderContext *EngineContext(ZMRenderContext *iContext);
// A helper object never listed nor saved, dynamic with the behavior.
ZMObject *CreateHelperObject(ZMBehavior *iBlock, ZM_CLASSID iClass, const char *iName);

ZMObjectDeclaration *PlanarFilterDeclaration();
ZMObjectDeclaration *GlobalBlurDeclaration();
ZMERROR CreatePlanarFilterPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateGlobalBlurPrototype(ZMBehaviorPrototype **oPrototype);
int ZMPlanarFilter(const ZMBehaviorContext &iContext);
int ZMPlanarFilterCallback(const ZMBehaviorContext &iContext);
void ZMPlanarFilterRender(ZMRenderContext *iContext, ZMRenderObject *iObject, void *iArgument);
int ZMGlobalBlur(const ZMBehaviorContext &iContext);
int ZMGlobalBlurCallback(const ZMBehaviorContext &iContext);
void ZMGlobalBlurRender(ZMRenderContext *iContext, ZMRenderObject *iObject, void *iArgument);

ZMObjectDeclaration *VertexRenderDeclaration();
ZMERROR CreateVertexRenderPrototype(ZMBehaviorPrototype **oPrototype);
int ZMVertexRenderBehavior(const ZMBehaviorContext &iContext);
int ZMVertexRenderCallback(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *MotionBlurDeclaration();
ZMERROR CreateMotionBlurPrototype(ZMBehaviorPrototype **oPrototype);
int ZMMotionBlur(const ZMBehaviorContext &iContext);
int ZMMotionBlurCallback(const ZMBehaviorContext &iContext);
void ZMMotionBlurRender(ZMRenderContext *iContext, ZMRenderObject *iObject, void *iArgument);

ZMObjectDeclaration *SolidTrailDeclaration();
ZMERROR CreateSolidTrailPrototype(ZMBehaviorPrototype **oPrototype);
int ZMSolidTrail(const ZMBehaviorContext &iContext);
int ZMSolidTrailCallback(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *RenderCurveDeclaration();
ZMERROR CreateRenderCurvePrototype(ZMBehaviorPrototype **oPrototype);
int ZMRenderCurve(const ZMBehaviorContext &iContext);

} // namespace Visuals
