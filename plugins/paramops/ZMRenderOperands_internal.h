#pragma once
// Object operands of the render classes: the operand's object when it is of
// the class or derives from it, null otherwise.

#include "plugins/paramops/ZMParamOpContract.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMCurve.h"
#include "render/entities/ZMLight.h"
#include "render/entities/ZMPlace.h"
#include "render/entities/ZMSprite.h"
#include "render/entities/ZMSpriteText.h"
#include "render/meshes/ZMMesh.h"

namespace ZMParamOp {

inline ZM3dEntity *Entity3D(ZMContext *iContext, ZMParameterIn *iOperand) {
    return ReadObjectOf<ZM3dEntity>(iContext, iOperand, ZMCID_3DENTITY);
}

inline ZM2dEntity *Entity2D(ZMContext *iContext, ZMParameterIn *iOperand) {
    return ReadObjectOf<ZM2dEntity>(iContext, iOperand, ZMCID_2DENTITY);
}

inline ZMMesh *Mesh(ZMContext *iContext, ZMParameterIn *iOperand) {
    return ReadObjectOf<ZMMesh>(iContext, iOperand, ZMCID_MESH);
}

inline ZMMaterial *Material(ZMContext *iContext, ZMParameterIn *iOperand) {
    return ReadObjectOf<ZMMaterial>(iContext, iOperand, ZMCID_MATERIAL);
}

// Calls the reading on the object when there is one and stores what it gives.
template <class T, class Reading> void StoreReading(ZMParameterOut *iResult, T *iObject, Reading iReading) {
    if (iObject)
        WriteResult(iResult, iReading(iObject));
}

} // namespace ZMParamOp
