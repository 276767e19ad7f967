// Meshes and patch meshes to scripts. The arrays a mesh hands out (vertex
// channels, face indices, weights, patch vertices and vectors) are lent to
// the run for their whole size, so that memcpy and memset reach them; a
// channel's vertex data is copied from or to script memory only when the
// channel's element size lies there.

#include "render/meshes/ZMPatchMesh.h"
#include "script/bindings/ZSLRenderBindings.h"

namespace {

using Mesh = ZMMesh;

// The size is in bytes. The address comes back unchanged, so a getter's result can be lent and
// returned in one expression. The lent range follows the counts at the time of the call: after a
// script changes a count, it has to fetch the pointer again to have the new size lent.
void *Lent(void *iBlock, int iSize) {
    ZSLLendToRun(iBlock, iSize);
    return iBlock;
}

// A vertex array of the mesh and its stride, lent for every vertex.
void *Vertices(const Mesh *iMesh, void *iBlock, ZMDWORD iStride, ZMDWORD *oStride) {
    // A script may pass NULL when it doesn't want the stride. The lent size doesn't depend on
    // that, because the stride arrives separately by value.
    if (oStride)
        *oStride = iStride;
    // The size counts a whole stride for each vertex, not just the element read: 100 vertices at a
    // stride of 32 lend 3200 bytes. With no vertices the size is 0.
    return Lent(iBlock, int(iStride) * iMesh->GetVertexCount());
}
// Serves the getters whose only parameter is the stride. A is a template argument, so each getter
// becomes a function of its own that ZSLMethod can bind, with the mesh as its first parameter in
// place of the object.
template <void *(Mesh::*A)(ZMDWORD *)> void *VertexArray(Mesh *iMesh, ZMDWORD *oStride) {
    // The getter fills a local stride, not the script's, because the size of the loan needs the
    // value even when the script passed NULL. It starts at 0, so a getter that leaves it alone
    // leads to a loan of no bytes.
    ZMDWORD stride = 0;
    void *block = (iMesh->*A)(&stride);
    return Vertices(iMesh, block, stride, oStride);
}
// Does the work of VertexArray for a getter that also takes a channel, which doesn't fit that
// template's member pointer type. Scripts give the stride first and the channel second.
void *TextureCoordinates(Mesh *iMesh, ZMDWORD *oStride, int iChannel) {
    ZMDWORD stride = 0;
    // The channel goes to the mesh as the script gave it, including the default of -1 from the
    // registration; no range is checked here.
    void *block = iMesh->GetTextureCoordinatesPtr(&stride, iChannel);
    return Vertices(iMesh, block, stride, oStride);
}
WORD *FaceIndices(Mesh *iMesh) {
    // Three indices for each face, each a WORD: 10 faces lend 30 indices, or 60 bytes. Line
    // indices are not part of this size, which comes from the face count alone.
    return static_cast<WORD *>(Lent(iMesh->GetFacesIndices(), 3 * iMesh->GetFaceCount() * int(sizeof(WORD))));
}
float *Weights(Mesh *iMesh) {
    // The size uses the mesh's count of weights, not its count of vertices, so what is lent
    // matches the weight array even if the two counts differ. With 50 weights it is 200 bytes.
    return static_cast<float *>(
        Lent(iMesh->GetVertexWeightsPtr(), iMesh->GetVertexWeightsCount() * int(sizeof(float))));
}
// The bytes the mesh copies for the vertex of the channel, 0 when it copies
// none.
int VertexDataSize(const Mesh *iMesh, int iIndex, int iChannel) {
    // Both indices are checked before the channel's type is asked for, so GetChannelType is
    // reached only with a channel from 0 to the count less one. Of 3 channels, 0 to 2 pass, while
    // 3 and -1 give 0. A vertex index equal to the vertex count is refused in the same way.
    if (iChannel < 0 || iChannel >= iMesh->GetChannelCount() || iIndex < 0 ||
        iIndex >= iMesh->GetVertexCount())
        return 0;
    // The size is looked up at each call and not remembered, so it follows a channel whose type a
    // script has changed with SetChannelType.
    return ZMChannelElementSize(iMesh->GetChannelType(iChannel));
}
void SetData(Mesh *iMesh, int iIndex, int iChannel, void *iData) {
    // The check has to come before the copy: SetVertexData receives an address without a length,
    // so it can't tell how much script memory lies behind it. The size comes from the channel's
    // type, not from the script.
    ZSLExpectScriptBytes(iData, VertexDataSize(iMesh, iIndex, iChannel), "vertex data");
    // Also called when the size was 0. The indices go on unchanged, and the mesh itself then
    // decides that nothing is copied.
    iMesh->SetVertexData(iIndex, iChannel, iData);
}
void GetData(Mesh *iMesh, int iIndex, int iChannel, void *oData) {
    // Here the mesh writes and the script's memory is the target, so checking afterwards would be
    // too late: a buffer smaller than the element would already have been overrun. Both directions
    // use the same size, so a buffer that is large enough for GetVertexData is large enough for
    // SetVertexData on the same channel.
    ZSLExpectScriptBytes(oData, VertexDataSize(iMesh, iIndex, iChannel), "vertex data");
    iMesh->GetVertexData(iIndex, iChannel, oData);
}
YxVector *PatchVertices(ZMPatchMesh *iMesh) {
    // The size counts whole vectors, one for each patch vertex. Scripts get the mesh's own array,
    // so writing through the pointer changes the patch mesh directly, without a SetVert call.
    return static_cast<YxVector *>(Lent(iMesh->GetVerts(), iMesh->GetVertCount() * int(sizeof(YxVector))));
}
// The patch vectors are an array apart from the patch vertices, with a count of their own. Using
// GetVertCount here would lend too much or too little whenever the two counts differ.
YxVector *PatchVectors(ZMPatchMesh *iMesh) {
    return static_cast<YxVector *>(Lent(iMesh->GetVecs(), iMesh->GetVecCount() * int(sizeof(YxVector))));
}

// Adds the flags, modifier access and vertex data to the script class ZMMesh. The faces and
// channels of the same class follow from the next two functions.
void RegisterVertexMethods(ZSLManager &iManager) {
    // A row names the C++ function as a template argument, then gives the script name, the return
    // type and the parameters as strings. The five getters that return vertex arrays are bound
    // through VertexArray and TextureCoordinates; binding the mesh's own methods instead would
    // hand out pointers that were never lent. ScaleVertices has two overloads, so ZSLOverload
    // picks one by its signature, and both rows share one script name. NODEFAULT marks parameters
    // a script must give where a later one has a default, such as channel = -1.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&Mesh::IsTransparent>("IsTransparent", "BOOL"),
        ZSLMethod<&Mesh::SetTransparent>("SetTransparent", "void", "BOOL iTransparent"),
        ZSLMethod<&Mesh::SetWrapMode>("SetWrapMode", "void", "YXTEXTURE_WRAPMODE iMode"),
        ZSLMethod<&Mesh::GetWrapMode>("GetWrapMode", "YXTEXTURE_WRAPMODE"),
        ZSLMethod<&Mesh::SetLitMode>("SetLitMode", "void", "YXMESH_LITMODE iMode"),
        ZSLMethod<&Mesh::GetLitMode>("GetLitMode", "YXMESH_LITMODE"),
        ZSLMethod<&Mesh::GetFlags>("GetFlags", "ZMDWORD"),
        ZSLMethod<&Mesh::SetFlags>("SetFlags", "void", "ZMDWORD iFlags"),
        ZSLMethod<&Mesh::GetModifierVertex>("GetModifierVertex", "void", "int iIndex", "YxVector* oPosition"),
        ZSLMethod<&Mesh::SetModifierVertex>("SetModifierVertex", "void", "int iIndex",
                                            "const YxVector* iPosition"),
        ZSLMethod<&Mesh::GetModifierVertexCount>("GetModifierVertexCount", "int"),
        ZSLMethod<&Mesh::ModifierVertexMove>("ModifierVertexMove", "void", "BOOL iRebuildNormals",
                                             "BOOL iRebuildFaceNormals"),
        ZSLMethod<&Mesh::GetModifierUV>("GetModifierUV", "void", "int Index = NODEFAULT",
                                        "float* U = NODEFAULT", "float* V = NODEFAULT", "int channel = -1"),
        ZSLMethod<&Mesh::SetModifierUV>("SetModifierUV", "void", "int Index = NODEFAULT",
                                        "float U = NODEFAULT", "float V = NODEFAULT", "int channel = -1"),
        ZSLMethod<&Mesh::GetModifierUVCount>("GetModifierUVCount", "int", "int channel = -1"),
        ZSLMethod<&Mesh::ModifierUVMove>("ModifierUVMove", "void", "int channel = -1"),
        ZSLMethod<&Mesh::GetVertexCount>("GetVertexCount", "int"),
        ZSLMethod<&Mesh::SetVertexCount>("SetVertexCount", "BOOL", "int iCount"),
        ZSLMethod<&Mesh::SetVertexColor>("SetVertexColor", "void", "int iIndex", "ZMDWORD iColor"),
        ZSLMethod<&Mesh::SetVertexSpecularColor>("SetVertexSpecularColor", "void", "int iIndex",
                                                 "ZMDWORD iColor"),
        ZSLMethod<&Mesh::SetVertexNormal>("SetVertexNormal", "void", "int iIndex", "const YxVector* iNormal"),
        ZSLMethod<&Mesh::SetVertexPosition>("SetVertexPosition", "void", "int iIndex",
                                            "const YxVector* iPosition"),
        ZSLMethod<&Mesh::SetVertexTextureCoordinates>("SetVertexTextureCoordinates", "void",
                                                      "int Index = NODEFAULT", "float u = NODEFAULT",
                                                      "float v = NODEFAULT", "int channel = -1"),
        ZSLMethod<&VertexArray<&Mesh::GetColorsPtr>>("GetColorsPtr", "void*", "ZMDWORD* Stride"),
        ZSLMethod<&VertexArray<&Mesh::GetSpecularColorsPtr>>("GetSpecularColorsPtr", "void*",
                                                             "ZMDWORD* Stride"),
        ZSLMethod<&VertexArray<&Mesh::GetNormalsPtr>>("GetNormalsPtr", "void*", "ZMDWORD* Stride"),
        ZSLMethod<&VertexArray<&Mesh::GetPositionsPtr>>("GetPositionsPtr", "void*", "ZMDWORD* Stride"),
        ZSLMethod<&TextureCoordinates>("GetTextureCoordinatesPtr", "void*", "ZMDWORD* Stride = NODEFAULT",
                                       "int channel = -1"),
        ZSLMethod<&Mesh::GetVertexColor>("GetVertexColor", "ZMDWORD", "int iIndex"),
        ZSLMethod<&Mesh::GetVertexSpecularColor>("GetVertexSpecularColor", "ZMDWORD", "int iIndex"),
        ZSLMethod<&Mesh::GetVertexNormal>("GetVertexNormal", "void", "int iIndex", "YxVector* oNormal"),
        ZSLMethod<&Mesh::GetVertexPosition>("GetVertexPosition", "void", "int iIndex", "YxVector* oPosition"),
        ZSLMethod<&Mesh::GetVertexTextureCoordinates>("GetVertexTextureCoordinates", "void",
                                                      "int Index = NODEFAULT", "float *u = NODEFAULT",
                                                      "float *v = NODEFAULT", "int channel = -1"),
        ZSLMethod<&Mesh::TranslateVertices>("TranslateVertices", "void", "YxVector* iVector"),
        ZSLMethod<ZSLOverload<void(YxVector *, YxVector *)>(&Mesh::ScaleVertices)>(
            "ScaleVertices", "void", "YxVector *Vector = NODEFAULT", "YxVector *Pivot = NULL"),
        ZSLMethod<ZSLOverload<void(float, float, float, YxVector *)>(&Mesh::ScaleVertices)>(
            "ScaleVertices", "void", "float X = NODEFAULT", "float Y = NODEFAULT", "float Z = NODEFAULT",
            "YxVector *Pivot = NULL"),
        ZSLMethod<&Mesh::RotateVertices>("RotateVertices", "void", "YxVector* iAxis", "float iAngle"),
        ZSLMethod<&Mesh::VertexMove>("VertexMove", "void"),
        ZSLMethod<&Mesh::UVChanged>("UVChanged", "void", "int channel = -1"),
        ZSLMethod<&Mesh::NormalChanged>("NormalChanged", "void"),
        ZSLMethod<&Mesh::ColorChanged>("ColorChanged", "void"),
    };
    // The class name has to be the same in all three mesh tables, since together they make up one
    // script class.
    ZSLRegisterMethods(iManager, "ZMMesh", kRows);
}

// Adds faces, lines, materials by face and the operations on the whole mesh, such as Clean and
// Consolidate, along with its bounds.
void RegisterFaceMethods(ZSLManager &iManager) {
    // GetFacesIndices is bound to the FaceIndices wrapper, so that its array is lent.
    // SetFaceMaterial appears twice, for a single face and for an array of face indices with its
    // count, and ZSLOverload tells the two apart. Results come back in different ways:
    // GetFaceVertexIndex fills references, GetLine fills addresses, and GetFaceVertex returns a
    // reference that isn't const, through which a script can change the vertex.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&Mesh::GetFaceCount>("GetFaceCount", "int"),
        ZSLMethod<&Mesh::SetFaceCount>("SetFaceCount", "BOOL", "int iCount"),
        ZSLMethod<&FaceIndices>("GetFacesIndices", "WORD*"),
        ZSLMethod<&Mesh::GetFaceVertexIndex>("GetFaceVertexIndex", "void", "int Index", "int& Vertex1",
                                             "int& Vertex2", "int& Vertex3"),
        ZSLMethod<&Mesh::GetFaceMaterial>("GetFaceMaterial", "ZMMaterial*", "int iFace"),
        ZSLMethod<&Mesh::GetFaceNormal>("GetFaceNormal", "const YxVector&", "int Index"),
        ZSLMethod<&Mesh::GetFaceVertex>("GetFaceVertex", "YxVector&", "int FaceIndex", "int VIndex"),
        ZSLMethod<&Mesh::SetFaceVertexIndex>("SetFaceVertexIndex", "void", "int iFace", "int iV0", "int iV1",
                                             "int iV2"),
        ZSLMethod<ZSLOverload<void(int, ZMMaterial *)>(&Mesh::SetFaceMaterial)>(
            "SetFaceMaterial", "void", "int FaceIndex", "ZMMaterial *Mat"),
        ZSLMethod<ZSLOverload<void(int *, int, ZMMaterial *)>(&Mesh::SetFaceMaterial)>(
            "SetFaceMaterial", "void", "int* FaceIndices", "int FaceCount", "ZMMaterial *Mat"),
        ZSLMethod<&Mesh::ReplaceMaterial>("ReplaceMaterial", "void", "ZMMaterial *oldMat = NODEFAULT",
                                          "ZMMaterial *newMat = NODEFAULT", "ZMBOOL merge = FALSE"),
        ZSLMethod<&Mesh::ApplyGlobalMaterial>("ApplyGlobalMaterial", "void", "ZMMaterial* iMaterial"),
        ZSLMethod<&Mesh::DissociateAllFaces>("DissociateAllFaces", "BOOL"),
        ZSLMethod<&Mesh::SetLineCount>("SetLineCount", "BOOL", "int iCount"),
        ZSLMethod<&Mesh::GetLineCount>("GetLineCount", "int"),
        ZSLMethod<&Mesh::SetLine>("SetLine", "void", "int iLine", "int iV0", "int iV1"),
        ZSLMethod<&Mesh::GetLine>("GetLine", "void", "int iLine", "int* oV0", "int* oV1"),
        ZSLMethod<&Mesh::CreateLineStrip>("CreateLineStrip", "int", "int iStartingLine", "int iCount",
                                          "int iStartingVertex"),
        ZSLMethod<&Mesh::Clean>("Clean", "void", "XBOOL KeepVertices = FALSE"),
        ZSLMethod<&Mesh::InverseWinding>("InverseWinding", "void"),
        ZSLMethod<&Mesh::Consolidate>("Consolidate", "void"),
        ZSLMethod<&Mesh::UnOptimize>("UnOptimize", "void"),
        ZSLMethod<&Mesh::GetRadius>("GetRadius", "float"),
        ZSLMethod<&Mesh::GetLocalBox>("GetLocalBox", "const YxBbox&"),
        ZSLMethod<&Mesh::GetBaryCenter>("GetBaryCenter", "void", "YxVector* oCenter"),
    };
    ZSLRegisterMethods(iManager, "ZMMesh", kRows);
}

// Adds material channels, rendering, vertex weights, the PM methods and the raw vertex data of a
// channel.
void RegisterChannelMethods(ZSLManager &iManager) {
    // Three rows use the wrappers above: Weights lends its array, while SetData and GetData check
    // the script's address before the mesh copies. They keep the script names GetVertexWeightsPtr,
    // SetVertexData and GetVertexData, so scripts don't see the difference. RemoveChannel takes a
    // material or an index; both C++ overloads return BOOL, but the rows declare void, so a script
    // gets no result from them. AddChannelExt with its type left out adds a channel of
    // CHANNELTYPE_MATERIAL.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&Mesh::GetChannelCount>("GetChannelCount", "int"),
        ZSLMethod<&Mesh::AddChannel>("AddChannel", "int", "ZMMaterial *Mat = NODEFAULT",
                                     "XBOOL CopySrcUv = TRUE"),
        ZSLMethod<ZSLOverload<BOOL(ZMMaterial *)>(&Mesh::RemoveChannel)>("RemoveChannel", "void",
                                                                         "ZMMaterial *Mat"),
        ZSLMethod<ZSLOverload<BOOL(int)>(&Mesh::RemoveChannel)>("RemoveChannel", "void", "int Index"),
        ZSLMethod<&Mesh::GetChannelByMaterial>("GetChannelByMaterial", "int", "ZMMaterial* iMaterial"),
        ZSLMethod<&Mesh::ActivateChannel>("ActivateChannel", "void", "int Index = NODEFAULT",
                                          "XBOOL Active = TRUE"),
        ZSLMethod<&Mesh::IsChannelActive>("IsChannelActive", "BOOL", "int iIndex"),
        ZSLMethod<&Mesh::ActivateAllChannels>("ActivateAllChannels", "void", "XBOOL Active = TRUE"),
        ZSLMethod<&Mesh::LitChannel>("LitChannel", "void", "int Index = NODEFAULT", "XBOOL Lit = TRUE"),
        ZSLMethod<&Mesh::IsChannelLit>("IsChannelLit", "BOOL", "int iIndex"),
        ZSLMethod<&Mesh::GetChannelFlags>("GetChannelFlags", "ZMDWORD", "int iIndex"),
        ZSLMethod<&Mesh::SetChannelFlags>("SetChannelFlags", "void", "int iIndex", "ZMDWORD iFlags"),
        ZSLMethod<&Mesh::GetChannelMaterial>("GetChannelMaterial", "ZMMaterial*", "int iIndex"),
        ZSLMethod<&Mesh::GetChannelSourceBlend>("GetChannelSourceBlend", "YXBLEND_MODE", "int iIndex"),
        ZSLMethod<&Mesh::GetChannelDestBlend>("GetChannelDestBlend", "YXBLEND_MODE", "int iIndex"),
        ZSLMethod<&Mesh::SetChannelMaterial>("SetChannelMaterial", "void", "int iIndex",
                                             "ZMMaterial* iMaterial"),
        ZSLMethod<&Mesh::SetChannelSourceBlend>("SetChannelSourceBlend", "void", "int iIndex",
                                                "YXBLEND_MODE iMode"),
        ZSLMethod<&Mesh::SetChannelDestBlend>("SetChannelDestBlend", "void", "int iIndex",
                                              "YXBLEND_MODE iMode"),
        ZSLMethod<&Mesh::BuildNormals>("BuildNormals", "void"),
        ZSLMethod<&Mesh::BuildFaceNormals>("BuildFaceNormals", "void"),
        ZSLMethod<&Mesh::Render>("Render", "ZMERROR", "ZMRenderContext* iContext", "ZM3dEntity* iEntity"),
        ZSLMethod<&Mesh::SetDefaultRenderCallBack>("SetDefaultRenderCallBack", "void"),
        ZSLMethod<&Mesh::RemoveAllCallbacks>("RemoveAllCallbacks", "void"),
        ZSLMethod<&Mesh::GetMaterialCount>("GetMaterialCount", "int"),
        ZSLMethod<&Mesh::GetMaterial>("GetMaterial", "ZMMaterial*", "int iIndex"),
        ZSLMethod<&Mesh::GetVertexWeightsCount>("GetVertexWeightsCount", "int"),
        ZSLMethod<&Mesh::SetVertexWeightsCount>("SetVertexWeightsCount", "void", "int iCount"),
        ZSLMethod<&Weights>("GetVertexWeightsPtr", "float*"),
        ZSLMethod<&Mesh::GetVertexWeight>("GetVertexWeight", "float", "int iIndex"),
        ZSLMethod<&Mesh::SetVertexWeight>("SetVertexWeight", "void", "int iIndex", "float iWeight"),
        ZSLMethod<&Mesh::SetVerticesRendered>("SetVerticesRendered", "void", "int iCount"),
        ZSLMethod<&Mesh::GetVerticesRendered>("GetVerticesRendered", "int"),
        ZSLMethod<&Mesh::CreatePM>("CreatePM", "int"),
        ZSLMethod<&Mesh::DestroyPM>("DestroyPM", "void"),
        ZSLMethod<&Mesh::IsPM>("IsPM", "BOOL"),
        ZSLMethod<&Mesh::EnablePMGeoMorph>("EnablePMGeoMorph", "void", "BOOL iEnable"),
        ZSLMethod<&Mesh::IsPMGeoMorphEnabled>("IsPMGeoMorphEnabled", "BOOL"),
        ZSLMethod<&Mesh::SetPMGeoMorphStep>("SetPMGeoMorphStep", "void", "int iStep"),
        ZSLMethod<&Mesh::GetPMGeoMorphStep>("GetPMGeoMorphStep", "int"),
        ZSLMethod<&Mesh::AddChannelExt>("AddChannelExt", "int", "ZMMaterial *Mat = NODEFAULT",
                                        "XBOOL CopySrcUv = TRUE",
                                        "ChannelType ChanType = CHANNELTYPE_MATERIAL"),
        ZSLMethod<&Mesh::GetChannelType>("GetChannelType", "ChannelType", "int iIndex"),
        ZSLMethod<&Mesh::SetChannelType>("SetChannelType", "void", "int ChanIndex = NODEFAULT",
                                         "ChannelType ChanType = NODEFAULT",
                                         "XBOOL ForceReallocation = FALSE"),
        ZSLMethod<&SetData>("SetVertexData", "void", "int Index", "int ChanIndex", "void* DataSrc"),
        ZSLMethod<&GetData>("GetVertexData", "void", "int Index", "int ChanIndex", "void* DataDest"),
    };
    ZSLRegisterMethods(iManager, "ZMMesh", kRows);
}

} // namespace

// The methods of ZMMesh are split by subject into three tables. A new method belongs in just one
// of them, and a getter that returns an array needs a wrapper that lends it.
void ZSLManager::RegisterMeshMethods() {
    RegisterVertexMethods(*this);
    RegisterFaceMethods(*this);
    RegisterChannelMethods(*this);
}

// Registers the patch mesh in two steps: the enum for its flags, then its methods under a class
// name of its own.
void ZSLManager::RegisterPatchMeshMethods() {
    using P = ZMPatchMesh;
    RegisterEnum("ZM_PATCHMESH_FLAGS");
    // The value is taken from the C++ constant and not written as a number, so scripts and the
    // mesh code can't drift apart. It goes under the enum name registered just before, and the two
    // strings have to match.
    RegisterEnumValue("ZM_PATCHMESH_FLAGS", "ZM_PATCHMESH_AUTOSMOOTH", ZM_PATCHMESH_AUTOSMOOTH);
    // GetVerts and GetVecs are bound to PatchVertices and PatchVectors, so that the arrays are
    // lent at their full size. GetVert and GetVec differ from them: they work on one index and a
    // vector the script supplies. SetVertVecCount sets both counts in one call, so pointers
    // fetched before it should be fetched again. In the TV methods Channel comes last and defaults
    // to -1, so the parameters before it are marked NODEFAULT.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&P::FromMesh>("FromMesh", "ZMERROR", "ZMMesh* m"),
        ZSLMethod<&P::ToMesh>("ToMesh", "ZMERROR", "ZMMesh* m", "int stepcount"),
        ZSLMethod<&P::SetIterationCount>("SetIterationCount", "void", "int count"),
        ZSLMethod<&P::GetIterationCount>("GetIterationCount", "int"),
        ZSLMethod<&P::BuildRenderMesh>("BuildRenderMesh", "void"),
        ZSLMethod<&P::SetVertVecCount>("SetVertVecCount", "void", "int VertCount", "int VecCount"),
        ZSLMethod<&P::GetVertCount>("GetVertCount", "int"),
        ZSLMethod<&P::SetVert>("SetVert", "void", "int index", "YxVector* cp"),
        ZSLMethod<&P::GetVert>("GetVert", "void", "int index", "YxVector* cp"),
        ZSLMethod<&PatchVertices>("GetVerts", "YxVector*"),
        ZSLMethod<&P::GetVecCount>("GetVecCount", "int"),
        ZSLMethod<&P::SetVec>("SetVec", "void", "int index", "YxVector* cp"),
        ZSLMethod<&P::GetVec>("GetVec", "void", "int index", "YxVector* cp"),
        ZSLMethod<&PatchVectors>("GetVecs", "YxVector*"),
        ZSLMethod<&P::SetEdgeCount>("SetEdgeCount", "void", "int count"),
        ZSLMethod<&P::GetEdgeCount>("GetEdgeCount", "int"),
        ZSLMethod<&P::SetPatchCount>("SetPatchCount", "void", "int count"),
        ZSLMethod<&P::GetPatchCount>("GetPatchCount", "int"),
        ZSLMethod<&P::GetPatchSM>("GetPatchSM", "ZMDWORD", "int index"),
        ZSLMethod<&P::SetPatchSM>("SetPatchSM", "void", "int index", "ZMDWORD smoothing"),
        ZSLMethod<&P::GetPatchMaterial>("GetPatchMaterial", "ZMMaterial*", "int index"),
        ZSLMethod<&P::SetPatchMaterial>("SetPatchMaterial", "void", "int index", "ZMMaterial* mat"),
        ZSLMethod<&P::SetTVPatchCount>("SetTVPatchCount", "void", "int count = NODEFAULT",
                                       "int Channel = -1"),
        ZSLMethod<&P::GetTVPatchCount>("GetTVPatchCount", "int", "int Channel = -1"),
        ZSLMethod<&P::GetPatchFlags>("GetPatchFlags", "ZMDWORD"),
        ZSLMethod<&P::SetPatchFlags>("SetPatchFlags", "void", "ZMDWORD Flags"),
        ZSLMethod<&P::SetTVCount>("SetTVCount", "void", "int count = NODEFAULT", "int Channel = -1"),
        ZSLMethod<&P::GetTVCount>("GetTVCount", "int", "int Channel = -1"),
        ZSLMethod<&P::SetTV>("SetTV", "void", "int index = NODEFAULT", "float u = NODEFAULT",
                             "float v = NODEFAULT", "int Channel = -1"),
        ZSLMethod<&P::GetTV>("GetTV", "void", "int index = NODEFAULT", "float* u = NODEFAULT",
                             "float* v = NODEFAULT", "int Channel = -1"),
    };
    ZSLRegisterMethods(*this, "ZMPatchMesh", kRows);
}
