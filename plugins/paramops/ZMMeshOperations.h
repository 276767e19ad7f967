#pragma once
// The operation functions that read meshes (counts, vertices, faces,
// channels, the local box), materials (colours, power), textures and
// sprites (sizes, slots) and sprite texts, in the contract of
// ZMParamOpContract.h. An object that does not resolve, or a vertex or face
// index outside the mesh, leaves the output as it was.

#include "engine/behavior/parameters/ZMParameterOperation.h"

namespace ZMParamOp {

#define ZM_PARAMOP_FUNCTION(name)                                                                            \
    void name(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,                        \
              ZMParameterIn *iOperand2)

// Counts.
ZM_PARAMOP_FUNCTION(MeshGetVertexCount);
ZM_PARAMOP_FUNCTION(MeshGetFaceCount);
ZM_PARAMOP_FUNCTION(MeshGetPMRenderedVerticesCount);
ZM_PARAMOP_FUNCTION(MeshGetMaterialCount);
ZM_PARAMOP_FUNCTION(MeshGetChannelCount);
ZM_PARAMOP_FUNCTION(MeshGetChannelByMaterial);
// Vertices and faces, by the index of operand 2.
ZM_PARAMOP_FUNCTION(MeshGetVertexWeight);
ZM_PARAMOP_FUNCTION(MeshGetVertexPosition);
ZM_PARAMOP_FUNCTION(MeshGetVertexNormal);
ZM_PARAMOP_FUNCTION(MeshGetVertexColor);
ZM_PARAMOP_FUNCTION(MeshGetVertexSpecularColor);
ZM_PARAMOP_FUNCTION(MeshGetVertexUVs);
ZM_PARAMOP_FUNCTION(MeshGetFaceNormal);
ZM_PARAMOP_FUNCTION(MeshGetFaceVertexIndices);
ZM_PARAMOP_FUNCTION(MeshGetBoundingBox);
// Materials.
ZM_PARAMOP_FUNCTION(MaterialGetDiffuseColor);
ZM_PARAMOP_FUNCTION(MaterialGetAmbientColor);
ZM_PARAMOP_FUNCTION(MaterialGetSpecularColor);
ZM_PARAMOP_FUNCTION(MaterialGetSpecularPower);
ZM_PARAMOP_FUNCTION(MaterialGetEmissiveColor);
// Textures, sprites and sprite texts.
ZM_PARAMOP_FUNCTION(TextureGetWidth);
ZM_PARAMOP_FUNCTION(TextureGetHeight);
ZM_PARAMOP_FUNCTION(TextureGetSlotCount);
ZM_PARAMOP_FUNCTION(TextureGetCurrentSlot);
ZM_PARAMOP_FUNCTION(SpriteGetSlotCount);
ZM_PARAMOP_FUNCTION(SpriteGetCurrentSlot);
ZM_PARAMOP_FUNCTION(SpriteTextGetText);

#undef ZM_PARAMOP_FUNCTION

} // namespace ZMParamOp
