// Meshes and patch meshes to scripts. The arrays a mesh hands out (vertex
// channels, face indices, weights, patch vertices and vectors) are lent to
// the run for their whole size, so that memcpy and memset reach them; a
// channel's vertex data is copied from or to script memory only when the
// channel's element size lies there.

#include "render/meshes/ZMPatchMesh.h"
#include "script/bindings/ZSLRenderBindings.h"

namespace {

using Mesh = ZMMesh;

void *Lent(void *iBlock, int iSize) {
    ZSLLendToRun(iBlock, iSize);
    return iBlock;
}

// A vertex array of the mesh and its stride, lent for every vertex.
void *Vertices(const Mesh *iMesh, void *iBlock, ZMDWORD iStride, ZMDWORD *oStride) {
    if (oStride)
        *oStride = iStride;
    return Lent(iBlock, int(iStride) * iMesh->GetVertexCount());
}
template <void *(Mesh::*A)(ZMDWORD *)> void *VertexArray(Mesh *iMesh, ZMDWORD *oStride) {
    ZMDWORD stride = 0;
    void *block = (iMesh->*A)(&stride);
    return Vertices(iMesh, block, stride, oStride);
}
void *TextureCoordinates(Mesh *iMesh, ZMDWORD *oStride, int iChannel) {
    ZMDWORD stride = 0;
    void *block = iMesh->GetTextureCoordinatesPtr(&stride, iChannel);
    return Vertices(iMesh, block, stride, oStride);
}
WORD *FaceIndices(Mesh *iMesh) {
    return static_cast<WORD *>(Lent(iMesh->GetFacesIndices(), 3 * iMesh->GetFaceCount() * int(sizeof(WORD))));
}
float *Weights(Mesh *iMesh) {
    return static_cast<float *>(
        Lent(iMesh->GetVertexWeightsPtr(), iMesh->GetVertexWeightsCount() * int(sizeof(float))));
}
// The bytes the mesh copies for the vertex of the channel, 0 when it copies
// none.
int VertexDataSize(const Mesh *iMesh, int iIndex, int iChannel) {
    if (iChannel < 0 || iChannel >= iMesh->GetChannelCount() || iIndex < 0 ||
        iIndex >= iMesh->GetVertexCount())
        return 0;
    return ZMChannelElementSize(iMesh->GetChannelType(iChannel));
}
void SetData(Mesh *iMesh, int iIndex, int iChannel, void *iData) {
    ZSLExpectScriptBytes(iData, VertexDataSize(iMesh, iIndex, iChannel), "vertex data");
    iMesh->SetVertexData(iIndex, iChannel, iData);
}
void GetData(Mesh *iMesh, int iIndex, int iChannel, void *oData) {
    ZSLExpectScriptBytes(oData, VertexDataSize(iMesh, iIndex, iChannel), "vertex data");
    iMesh->GetVertexData(iIndex, iChannel, oData);
}
YxVector *PatchVertices(ZMPatchMesh *iMesh) {
    return static_cast<YxVector *>(Lent(iMesh->GetVerts(), iMesh->GetVertCount() * int(sizeof(YxVector))));
}
YxVector *PatchVectors(ZMPatchMesh *iMesh) {
    return static_cast<YxVector *>(Lent(iMesh->GetVecs(), iMesh->GetVecCount() * int(sizeof(YxVector))));
}

void RegisterVertexMethods(ZSLManager &iManager) {
    static const ZSLBinding kRows[] = {
        ZSLMethodRow<&Mesh::IsTransparent>("IsTransparent", "BOOL"),
        ZSLMethodRow<&Mesh::SetTransparent>("SetTransparent", "void", "BOOL iTransparent"),
        ZSLMethodRow<&Mesh::SetWrapMode>("SetWrapMode", "void", "YXTEXTURE_WRAPMODE iMode"),
        ZSLMethodRow<&Mesh::GetWrapMode>("GetWrapMode", "YXTEXTURE_WRAPMODE"),
        ZSLMethodRow<&Mesh::SetLitMode>("SetLitMode", "void", "YXMESH_LITMODE iMode"),
        ZSLMethodRow<&Mesh::GetLitMode>("GetLitMode", "YXMESH_LITMODE"),
        ZSLMethodRow<&Mesh::GetFlags>("GetFlags", "ZMDWORD"),
        ZSLMethodRow<&Mesh::SetFlags>("SetFlags", "void", "ZMDWORD iFlags"),
        ZSLMethodRow<&Mesh::GetModifierVertex>("GetModifierVertex", "void", "int iIndex",
                                               "YxVector* oPosition"),
        ZSLMethodRow<&Mesh::SetModifierVertex>("SetModifierVertex", "void", "int iIndex",
                                               "const YxVector* iPosition"),
        ZSLMethodRow<&Mesh::GetModifierVertexCount>("GetModifierVertexCount", "int"),
        ZSLMethodRow<&Mesh::ModifierVertexMove>("ModifierVertexMove", "void", "BOOL iRebuildNormals",
                                                "BOOL iRebuildFaceNormals"),
        ZSLMethodRow<&Mesh::GetModifierUV>("GetModifierUV", "void", "int Index = NODEFAULT",
                                           "float* U = NODEFAULT", "float* V = NODEFAULT",
                                           "int channel = -1"),
        ZSLMethodRow<&Mesh::SetModifierUV>("SetModifierUV", "void", "int Index = NODEFAULT",
                                           "float U = NODEFAULT", "float V = NODEFAULT", "int channel = -1"),
        ZSLMethodRow<&Mesh::GetModifierUVCount>("GetModifierUVCount", "int", "int channel = -1"),
        ZSLMethodRow<&Mesh::ModifierUVMove>("ModifierUVMove", "void", "int channel = -1"),
        ZSLMethodRow<&Mesh::GetVertexCount>("GetVertexCount", "int"),
        ZSLMethodRow<&Mesh::SetVertexCount>("SetVertexCount", "BOOL", "int iCount"),
        ZSLMethodRow<&Mesh::SetVertexColor>("SetVertexColor", "void", "int iIndex", "ZMDWORD iColor"),
        ZSLMethodRow<&Mesh::SetVertexSpecularColor>("SetVertexSpecularColor", "void", "int iIndex",
                                                    "ZMDWORD iColor"),
        ZSLMethodRow<&Mesh::SetVertexNormal>("SetVertexNormal", "void", "int iIndex",
                                             "const YxVector* iNormal"),
        ZSLMethodRow<&Mesh::SetVertexPosition>("SetVertexPosition", "void", "int iIndex",
                                               "const YxVector* iPosition"),
        ZSLMethodRow<&Mesh::SetVertexTextureCoordinates>("SetVertexTextureCoordinates", "void",
                                                         "int Index = NODEFAULT", "float u = NODEFAULT",
                                                         "float v = NODEFAULT", "int channel = -1"),
        ZSLMethodRow<&VertexArray<&Mesh::GetColorsPtr>>("GetColorsPtr", "void*", "ZMDWORD* Stride"),
        ZSLMethodRow<&VertexArray<&Mesh::GetSpecularColorsPtr>>("GetSpecularColorsPtr", "void*",
                                                                "ZMDWORD* Stride"),
        ZSLMethodRow<&VertexArray<&Mesh::GetNormalsPtr>>("GetNormalsPtr", "void*", "ZMDWORD* Stride"),
        ZSLMethodRow<&VertexArray<&Mesh::GetPositionsPtr>>("GetPositionsPtr", "void*", "ZMDWORD* Stride"),
        ZSLMethodRow<&TextureCoordinates>("GetTextureCoordinatesPtr", "void*", "ZMDWORD* Stride = NODEFAULT",
                                          "int channel = -1"),
        ZSLMethodRow<&Mesh::GetVertexColor>("GetVertexColor", "ZMDWORD", "int iIndex"),
        ZSLMethodRow<&Mesh::GetVertexSpecularColor>("GetVertexSpecularColor", "ZMDWORD", "int iIndex"),
        ZSLMethodRow<&Mesh::GetVertexNormal>("GetVertexNormal", "void", "int iIndex", "YxVector* oNormal"),
        ZSLMethodRow<&Mesh::GetVertexPosition>("GetVertexPosition", "void", "int iIndex",
                                               "YxVector* oPosition"),
        ZSLMethodRow<&Mesh::GetVertexTextureCoordinates>("GetVertexTextureCoordinates", "void",
                                                         "int Index = NODEFAULT", "float *u = NODEFAULT",
                                                         "float *v = NODEFAULT", "int channel = -1"),
        ZSLMethodRow<&Mesh::TranslateVertices>("TranslateVertices", "void", "YxVector* iVector"),
        ZSLMethodRow<ZSLOverload<void(YxVector *, YxVector *)>(&Mesh::ScaleVertices)>(
            "ScaleVertices", "void", "YxVector *Vector = NODEFAULT", "YxVector *Pivot = NULL"),
        ZSLMethodRow<ZSLOverload<void(float, float, float, YxVector *)>(&Mesh::ScaleVertices)>(
            "ScaleVertices", "void", "float X = NODEFAULT", "float Y = NODEFAULT", "float Z = NODEFAULT",
            "YxVector *Pivot = NULL"),
        ZSLMethodRow<&Mesh::RotateVertices>("RotateVertices", "void", "YxVector* iAxis", "float iAngle"),
        ZSLMethodRow<&Mesh::VertexMove>("VertexMove", "void"),
        ZSLMethodRow<&Mesh::UVChanged>("UVChanged", "void", "int channel = -1"),
        ZSLMethodRow<&Mesh::NormalChanged>("NormalChanged", "void"),
        ZSLMethodRow<&Mesh::ColorChanged>("ColorChanged", "void"),
    };
    ZSLRegisterMethods(iManager, "ZMMesh", kRows);
}

void RegisterFaceMethods(ZSLManager &iManager) {
    static const ZSLBinding kRows[] = {
        ZSLMethodRow<&Mesh::GetFaceCount>("GetFaceCount", "int"),
        ZSLMethodRow<&Mesh::SetFaceCount>("SetFaceCount", "BOOL", "int iCount"),
        ZSLMethodRow<&FaceIndices>("GetFacesIndices", "WORD*"),
        ZSLMethodRow<&Mesh::GetFaceVertexIndex>("GetFaceVertexIndex", "void", "int Index", "int& Vertex1",
                                                "int& Vertex2", "int& Vertex3"),
        ZSLMethodRow<&Mesh::GetFaceMaterial>("GetFaceMaterial", "ZMMaterial*", "int iFace"),
        ZSLMethodRow<&Mesh::GetFaceNormal>("GetFaceNormal", "const YxVector&", "int Index"),
        ZSLMethodRow<&Mesh::GetFaceVertex>("GetFaceVertex", "YxVector&", "int FaceIndex", "int VIndex"),
        ZSLMethodRow<&Mesh::SetFaceVertexIndex>("SetFaceVertexIndex", "void", "int iFace", "int iV0",
                                                "int iV1", "int iV2"),
        ZSLMethodRow<ZSLOverload<void(int, ZMMaterial *)>(&Mesh::SetFaceMaterial)>(
            "SetFaceMaterial", "void", "int FaceIndex", "ZMMaterial *Mat"),
        ZSLMethodRow<ZSLOverload<void(int *, int, ZMMaterial *)>(&Mesh::SetFaceMaterial)>(
            "SetFaceMaterial", "void", "int* FaceIndices", "int FaceCount", "ZMMaterial *Mat"),
        ZSLMethodRow<&Mesh::ReplaceMaterial>("ReplaceMaterial", "void", "ZMMaterial *oldMat = NODEFAULT",
                                             "ZMMaterial *newMat = NODEFAULT", "ZMBOOL merge = FALSE"),
        ZSLMethodRow<&Mesh::ApplyGlobalMaterial>("ApplyGlobalMaterial", "void", "ZMMaterial* iMaterial"),
        ZSLMethodRow<&Mesh::DissociateAllFaces>("DissociateAllFaces", "BOOL"),
        ZSLMethodRow<&Mesh::SetLineCount>("SetLineCount", "BOOL", "int iCount"),
        ZSLMethodRow<&Mesh::GetLineCount>("GetLineCount", "int"),
        ZSLMethodRow<&Mesh::SetLine>("SetLine", "void", "int iLine", "int iV0", "int iV1"),
        ZSLMethodRow<&Mesh::GetLine>("GetLine", "void", "int iLine", "int* oV0", "int* oV1"),
        ZSLMethodRow<&Mesh::CreateLineStrip>("CreateLineStrip", "int", "int iStartingLine", "int iCount",
                                             "int iStartingVertex"),
        ZSLMethodRow<&Mesh::Clean>("Clean", "void", "XBOOL KeepVertices = FALSE"),
        ZSLMethodRow<&Mesh::InverseWinding>("InverseWinding", "void"),
        ZSLMethodRow<&Mesh::Consolidate>("Consolidate", "void"),
        ZSLMethodRow<&Mesh::UnOptimize>("UnOptimize", "void"),
        ZSLMethodRow<&Mesh::GetRadius>("GetRadius", "float"),
        ZSLMethodRow<&Mesh::GetLocalBox>("GetLocalBox", "const YxBbox&"),
        ZSLMethodRow<&Mesh::GetBaryCenter>("GetBaryCenter", "void", "YxVector* oCenter"),
    };
    ZSLRegisterMethods(iManager, "ZMMesh", kRows);
}

void RegisterChannelMethods(ZSLManager &iManager) {
    static const ZSLBinding kRows[] = {
        ZSLMethodRow<&Mesh::GetChannelCount>("GetChannelCount", "int"),
        ZSLMethodRow<&Mesh::AddChannel>("AddChannel", "int", "ZMMaterial *Mat = NODEFAULT",
                                        "XBOOL CopySrcUv = TRUE"),
        ZSLMethodRow<ZSLOverload<BOOL(ZMMaterial *)>(&Mesh::RemoveChannel)>("RemoveChannel", "void",
                                                                            "ZMMaterial *Mat"),
        ZSLMethodRow<ZSLOverload<BOOL(int)>(&Mesh::RemoveChannel)>("RemoveChannel", "void", "int Index"),
        ZSLMethodRow<&Mesh::GetChannelByMaterial>("GetChannelByMaterial", "int", "ZMMaterial* iMaterial"),
        ZSLMethodRow<&Mesh::ActivateChannel>("ActivateChannel", "void", "int Index = NODEFAULT",
                                             "XBOOL Active = TRUE"),
        ZSLMethodRow<&Mesh::IsChannelActive>("IsChannelActive", "BOOL", "int iIndex"),
        ZSLMethodRow<&Mesh::ActivateAllChannels>("ActivateAllChannels", "void", "XBOOL Active = TRUE"),
        ZSLMethodRow<&Mesh::LitChannel>("LitChannel", "void", "int Index = NODEFAULT", "XBOOL Lit = TRUE"),
        ZSLMethodRow<&Mesh::IsChannelLit>("IsChannelLit", "BOOL", "int iIndex"),
        ZSLMethodRow<&Mesh::GetChannelFlags>("GetChannelFlags", "ZMDWORD", "int iIndex"),
        ZSLMethodRow<&Mesh::SetChannelFlags>("SetChannelFlags", "void", "int iIndex", "ZMDWORD iFlags"),
        ZSLMethodRow<&Mesh::GetChannelMaterial>("GetChannelMaterial", "ZMMaterial*", "int iIndex"),
        ZSLMethodRow<&Mesh::GetChannelSourceBlend>("GetChannelSourceBlend", "YXBLEND_MODE", "int iIndex"),
        ZSLMethodRow<&Mesh::GetChannelDestBlend>("GetChannelDestBlend", "YXBLEND_MODE", "int iIndex"),
        ZSLMethodRow<&Mesh::SetChannelMaterial>("SetChannelMaterial", "void", "int iIndex",
                                                "ZMMaterial* iMaterial"),
        ZSLMethodRow<&Mesh::SetChannelSourceBlend>("SetChannelSourceBlend", "void", "int iIndex",
                                                   "YXBLEND_MODE iMode"),
        ZSLMethodRow<&Mesh::SetChannelDestBlend>("SetChannelDestBlend", "void", "int iIndex",
                                                 "YXBLEND_MODE iMode"),
        ZSLMethodRow<&Mesh::BuildNormals>("BuildNormals", "void"),
        ZSLMethodRow<&Mesh::BuildFaceNormals>("BuildFaceNormals", "void"),
        ZSLMethodRow<&Mesh::Render>("Render", "ZMERROR", "ZMRenderContext* iContext", "ZM3dEntity* iEntity"),
        ZSLMethodRow<&Mesh::SetDefaultRenderCallBack>("SetDefaultRenderCallBack", "void"),
        ZSLMethodRow<&Mesh::RemoveAllCallbacks>("RemoveAllCallbacks", "void"),
        ZSLMethodRow<&Mesh::GetMaterialCount>("GetMaterialCount", "int"),
        ZSLMethodRow<&Mesh::GetMaterial>("GetMaterial", "ZMMaterial*", "int iIndex"),
        ZSLMethodRow<&Mesh::GetVertexWeightsCount>("GetVertexWeightsCount", "int"),
        ZSLMethodRow<&Mesh::SetVertexWeightsCount>("SetVertexWeightsCount", "void", "int iCount"),
        ZSLMethodRow<&Weights>("GetVertexWeightsPtr", "float*"),
        ZSLMethodRow<&Mesh::GetVertexWeight>("GetVertexWeight", "float", "int iIndex"),
        ZSLMethodRow<&Mesh::SetVertexWeight>("SetVertexWeight", "void", "int iIndex", "float iWeight"),
        ZSLMethodRow<&Mesh::SetVerticesRendered>("SetVerticesRendered", "void", "int iCount"),
        ZSLMethodRow<&Mesh::GetVerticesRendered>("GetVerticesRendered", "int"),
        ZSLMethodRow<&Mesh::CreatePM>("CreatePM", "int"),
        ZSLMethodRow<&Mesh::DestroyPM>("DestroyPM", "void"),
        ZSLMethodRow<&Mesh::IsPM>("IsPM", "BOOL"),
        ZSLMethodRow<&Mesh::EnablePMGeoMorph>("EnablePMGeoMorph", "void", "BOOL iEnable"),
        ZSLMethodRow<&Mesh::IsPMGeoMorphEnabled>("IsPMGeoMorphEnabled", "BOOL"),
        ZSLMethodRow<&Mesh::SetPMGeoMorphStep>("SetPMGeoMorphStep", "void", "int iStep"),
        ZSLMethodRow<&Mesh::GetPMGeoMorphStep>("GetPMGeoMorphStep", "int"),
        ZSLMethodRow<&Mesh::AddChannelExt>("AddChannelExt", "int", "ZMMaterial *Mat = NODEFAULT",
                                           "XBOOL CopySrcUv = TRUE",
                                           "ChannelType ChanType = CHANNELTYPE_MATERIAL"),
        ZSLMethodRow<&Mesh::GetChannelType>("GetChannelType", "ChannelType", "int iIndex"),
        ZSLMethodRow<&Mesh::SetChannelType>("SetChannelType", "void", "int ChanIndex = NODEFAULT",
                                            "ChannelType ChanType = NODEFAULT",
                                            "XBOOL ForceReallocation = FALSE"),
        ZSLMethodRow<&SetData>("SetVertexData", "void", "int Index", "int ChanIndex", "void* DataSrc"),
        ZSLMethodRow<&GetData>("GetVertexData", "void", "int Index", "int ChanIndex", "void* DataDest"),
    };
    ZSLRegisterMethods(iManager, "ZMMesh", kRows);
}

} // namespace

void ZSLManager::RegisterMeshMethods() {
    RegisterVertexMethods(*this);
    RegisterFaceMethods(*this);
    RegisterChannelMethods(*this);
}

void ZSLManager::RegisterPatchMeshMethods() {
    using P = ZMPatchMesh;
    RegisterEnum("ZM_PATCHMESH_FLAGS");
    RegisterEnumValue("ZM_PATCHMESH_FLAGS", "ZM_PATCHMESH_AUTOSMOOTH", ZM_PATCHMESH_AUTOSMOOTH);
    static const ZSLBinding kRows[] = {
        ZSLMethodRow<&P::FromMesh>("FromMesh", "ZMERROR", "ZMMesh* m"),
        ZSLMethodRow<&P::ToMesh>("ToMesh", "ZMERROR", "ZMMesh* m", "int stepcount"),
        ZSLMethodRow<&P::SetIterationCount>("SetIterationCount", "void", "int count"),
        ZSLMethodRow<&P::GetIterationCount>("GetIterationCount", "int"),
        ZSLMethodRow<&P::BuildRenderMesh>("BuildRenderMesh", "void"),
        ZSLMethodRow<&P::SetVertVecCount>("SetVertVecCount", "void", "int VertCount", "int VecCount"),
        ZSLMethodRow<&P::GetVertCount>("GetVertCount", "int"),
        ZSLMethodRow<&P::SetVert>("SetVert", "void", "int index", "YxVector* cp"),
        ZSLMethodRow<&P::GetVert>("GetVert", "void", "int index", "YxVector* cp"),
        ZSLMethodRow<&PatchVertices>("GetVerts", "YxVector*"),
        ZSLMethodRow<&P::GetVecCount>("GetVecCount", "int"),
        ZSLMethodRow<&P::SetVec>("SetVec", "void", "int index", "YxVector* cp"),
        ZSLMethodRow<&P::GetVec>("GetVec", "void", "int index", "YxVector* cp"),
        ZSLMethodRow<&PatchVectors>("GetVecs", "YxVector*"),
        ZSLMethodRow<&P::SetEdgeCount>("SetEdgeCount", "void", "int count"),
        ZSLMethodRow<&P::GetEdgeCount>("GetEdgeCount", "int"),
        ZSLMethodRow<&P::SetPatchCount>("SetPatchCount", "void", "int count"),
        ZSLMethodRow<&P::GetPatchCount>("GetPatchCount", "int"),
        ZSLMethodRow<&P::GetPatchSM>("GetPatchSM", "ZMDWORD", "int index"),
        ZSLMethodRow<&P::SetPatchSM>("SetPatchSM", "void", "int index", "ZMDWORD smoothing"),
        ZSLMethodRow<&P::GetPatchMaterial>("GetPatchMaterial", "ZMMaterial*", "int index"),
        ZSLMethodRow<&P::SetPatchMaterial>("SetPatchMaterial", "void", "int index", "ZMMaterial* mat"),
        ZSLMethodRow<&P::SetTVPatchCount>("SetTVPatchCount", "void", "int count = NODEFAULT",
                                          "int Channel = -1"),
        ZSLMethodRow<&P::GetTVPatchCount>("GetTVPatchCount", "int", "int Channel = -1"),
        ZSLMethodRow<&P::GetPatchFlags>("GetPatchFlags", "ZMDWORD"),
        ZSLMethodRow<&P::SetPatchFlags>("SetPatchFlags", "void", "ZMDWORD Flags"),
        ZSLMethodRow<&P::SetTVCount>("SetTVCount", "void", "int count = NODEFAULT", "int Channel = -1"),
        ZSLMethodRow<&P::GetTVCount>("GetTVCount", "int", "int Channel = -1"),
        ZSLMethodRow<&P::SetTV>("SetTV", "void", "int index = NODEFAULT", "float u = NODEFAULT",
                                "float v = NODEFAULT", "int Channel = -1"),
        ZSLMethodRow<&P::GetTV>("GetTV", "void", "int index = NODEFAULT", "float* u = NODEFAULT",
                                "float* v = NODEFAULT", "int Channel = -1"),
    };
    ZSLRegisterMethods(*this, "ZMPatchMesh", kRows);
}
