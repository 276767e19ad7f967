#pragma once
// The operation functions of object and collection results that the render
// classes answer: an entity's parent, children, meshes, place and object
// animations, a mesh's materials, a material's texture, a camera's or
// light's target, a curve's points and a place's portals, in the contract
// of ZMParamOpContract.h.

#include "engine/behavior/parameters/ZMParameterOperation.h"

namespace ZMParamOp {

#define ZM_PARAMOP_FUNCTION(name)                                                                            \
    void name(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,                        \
              ZMParameterIn *iOperand2)

// Objects; 0 when nothing is found, unless said otherwise.
ZM_PARAMOP_FUNCTION(CurveGetCurvePoint);
ZM_PARAMOP_FUNCTION(EntityGetReferentialPlace);
ZM_PARAMOP_FUNCTION(MaterialGetTexture);
ZM_PARAMOP_FUNCTION(MeshGetFaceMaterial);
ZM_PARAMOP_FUNCTION(MeshGetMaterial);
ZM_PARAMOP_FUNCTION(Entity2DGetMaterial);
ZM_PARAMOP_FUNCTION(Sprite3DGetMaterial);
// Without a matching name the output keeps its value.
ZM_PARAMOP_FUNCTION(EntityGetAnimationByName);
ZM_PARAMOP_FUNCTION(EntityGetAnimationAt);
ZM_PARAMOP_FUNCTION(EntityGetAnimationCount);
ZM_PARAMOP_FUNCTION(CameraGetTarget);
ZM_PARAMOP_FUNCTION(LightGetTarget);
ZM_PARAMOP_FUNCTION(EntityGetParent);
ZM_PARAMOP_FUNCTION(Entity2DGetParent);
ZM_PARAMOP_FUNCTION(EntityGetCurrentMesh);
ZM_PARAMOP_FUNCTION(EntityGetMesh);
// Collections, rebuilt in the output's own array.
ZM_PARAMOP_FUNCTION(EntityGetMeshList);
ZM_PARAMOP_FUNCTION(EntityGetChildren);
ZM_PARAMOP_FUNCTION(MeshGetMaterialList);
ZM_PARAMOP_FUNCTION(PlaceGetPortalsTo);
ZM_PARAMOP_FUNCTION(PlaceGetPortals);

#undef ZM_PARAMOP_FUNCTION

} // namespace ZMParamOp
