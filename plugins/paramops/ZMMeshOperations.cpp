// Readings of meshes, materials, textures, sprites and sprite texts.
#include "plugins/paramops/ZMMeshOperations.h"

#include "foundation/geometry/YxGeometry.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxVector.h"
#include "plugins/paramops/ZMRenderOperands_internal.h"

#include <cstring>

namespace ZMParamOp {

namespace {

// Multiplying by this maps a colour byte onto the range 0 to 1: 0 gives 0.0 and 255 gives 1.0.
// Unpack applies it to each channel.
constexpr float kByteToUnit = 1.0f / 255.0f;

// The class id handed to ReadObjectOf has to name the same class as the template argument, because
// the pointer comes back already typed and the callers use it without another test. An operand
// that does not resolve gives null, which StoreReading has to absorb.
ZMTexture *Texture(ZMContext *iContext, ZMParameterIn *iOperand) {
    return ReadObjectOf<ZMTexture>(iContext, iOperand, ZMCID_TEXTURE);
}

// Serves the slot readings only; SpriteTextGetText resolves its operand with its own, narrower
// class id.
ZMSprite *Sprite(ZMContext *iContext, ZMParameterIn *iOperand) {
    return ReadObjectOf<ZMSprite>(iContext, iOperand, ZMCID_SPRITE);
}

// An ARGB word as a colour.
YxColor Unpack(ZMDWORD iColor) {
    // Shifts the wanted byte down to the lowest eight bits and masks off what remains above it.
    // Without the mask, channel(16) would still carry the alpha byte in its upper bits.
    auto channel = [iColor](int iShift) { return float((iColor >> iShift) & 0xFF) * kByteToUnit; };
    // The word holds alpha in its top byte, while YxColor takes it last, hence the shift order 16,
    // 8, 0, 24. For example 0xFF804020 gives red 128/255 = 0.502, green 64/255 = 0.251, blue
    // 32/255 = 0.125 and alpha 1.0.
    return YxColor(channel(16), channel(8), channel(0), channel(24));
}

// The index comes from the composition: one outside the mesh's vertices
// (or faces) reads nothing.
template <class Reading>
void StoreIndexed(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                  ZMParameterIn *iOperand2, int (ZMMesh::*iCount)() const, Reading iReading) {
    // The mesh comes first because the upper limit of the index is asked from it; without a mesh
    // the function returns before operand 2 is read.
    ZMMesh *mesh = Mesh(iContext, iOperand1);
    if (!mesh)
        return;
    // The operand is signed, so a negative value has to be refused separately from one that is too
    // large.
    int index = ReadOperand<int>(iOperand2);
    // iCount is a pointer to a ZMMesh method, which lets one range test serve vertices and faces
    // alike. With a count of 8, indices 0 to 7 reach the reading, while -1 and 8 leave the output
    // as it was. The readings passed in rely on this and do not test the index again.
    if (index >= 0 && index < (mesh->*iCount)())
        WriteResult(iResult, iReading(mesh, index));
}

// Binds the range test to the vertex count. A reading that takes a vertex index must go through
// here and not through StoreFaceReading, as the two counts of a mesh are independent of each
// other.
template <class Reading>
void StoreVertexReading(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *iOperand2, Reading iReading) {
    StoreIndexed(iContext, iResult, iOperand1, iOperand2, &ZMMesh::GetVertexCount, iReading);
}

// The counterpart for faces: the index is tested against the face count before the reading sees
// it.
template <class Reading>
void StoreFaceReading(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *iOperand2, Reading iReading) {
    StoreIndexed(iContext, iResult, iOperand1, iOperand2, &ZMMesh::GetFaceCount, iReading);
}

} // namespace

// Operand 2 is unnamed because the count needs only the mesh; the parameter stays so that the
// function keeps the signature shared by the operation functions. The same holds for the other
// readings with one operand.
void MeshGetVertexCount(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *) {
    StoreReading(iResult, Mesh(iContext, iOperand1), [](ZMMesh *iMesh) { return iMesh->GetVertexCount(); });
}

// This is also the limit that StoreFaceReading sets, so the valid face indices run from 0 to this
// result minus 1.
void MeshGetFaceCount(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *) {
    StoreReading(iResult, Mesh(iContext, iOperand1), [](ZMMesh *iMesh) { return iMesh->GetFaceCount(); });
}

// Only a progressive mesh has a rendered count; an ordinary one keeps the output.
void MeshGetPMRenderedVerticesCount(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                    ZMParameterIn *) {
    // IsPM is tested before GetProgressiveData is followed, since the rendered count is a field of
    // the progressive data and is read straight through that pointer.
    ZMMesh *mesh = Mesh(iContext, iOperand1);
    if (mesh && mesh->IsPM())
        WriteResult(iResult, mesh->GetProgressiveData()->VerticesRendered);
}

// Counts materials, not channels; the two are separate readings of the mesh and neither is derived
// from the other here.
void MeshGetMaterialCount(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *) {
    StoreReading(iResult, Mesh(iContext, iOperand1), [](ZMMesh *iMesh) { return iMesh->GetMaterialCount(); });
}

void MeshGetChannelCount(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *) {
    StoreReading(iResult, Mesh(iContext, iOperand1), [](ZMMesh *iMesh) { return iMesh->GetChannelCount(); });
}

// Both operands are objects here, so this does not fit StoreReading, which takes a single one. If
// either fails to resolve, nothing is written. Otherwise the mesh's answer is stored unchanged,
// including whatever it returns for a material that none of its channels uses.
void MeshGetChannelByMaterial(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                              ZMParameterIn *iOperand2) {
    ZMMesh *mesh = Mesh(iContext, iOperand1);
    ZMMaterial *material = Material(iContext, iOperand2);
    if (mesh && material)
        WriteResult(iResult, mesh->GetChannelByMaterial(material));
}

// The type that the lambda returns is the type handed to WriteResult. It therefore has to agree
// with the parameter type of the output, here and in the other indexed readings.
void MeshGetVertexWeight(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2) {
    StoreVertexReading(iContext, iResult, iOperand1, iOperand2,
                       [](ZMMesh *iMesh, int iIndex) { return iMesh->GetVertexWeight(iIndex); });
}

void MeshGetVertexPosition(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                           ZMParameterIn *iOperand2) {
    StoreVertexReading(iContext, iResult, iOperand1, iOperand2, [](ZMMesh *iMesh, int iIndex) {
        // The mesh fills a local vector through the pointer and the lambda returns it by value, so
        // no address inside the mesh leaves this function.
        YxVector position;
        iMesh->GetVertexPosition(iIndex, &position);
        return position;
    });
}

void MeshGetVertexNormal(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2) {
    StoreVertexReading(iContext, iResult, iOperand1, iOperand2, [](ZMMesh *iMesh, int iIndex) {
        // Same pattern as for the position: the normal is filled through a pointer and returned by
        // value, with no normalisation added here.
        YxVector normal;
        iMesh->GetVertexNormal(iIndex, &normal);
        return normal;
    });
}

// The mesh delivers the colour as one packed word; Unpack turns it into four floats, so the output
// has to be a colour and not an integer.
void MeshGetVertexColor(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *iOperand2) {
    StoreVertexReading(iContext, iResult, iOperand1, iOperand2,
                       [](ZMMesh *iMesh, int iIndex) { return Unpack(iMesh->GetVertexColor(iIndex)); });
}

void MeshGetVertexSpecularColor(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                ZMParameterIn *iOperand2) {
    StoreVertexReading(iContext, iResult, iOperand1, iOperand2, [](ZMMesh *iMesh, int iIndex) {
        return Unpack(iMesh->GetVertexSpecularColor(iIndex));
    });
}

// The coordinates of the mesh's own channel.
void MeshGetVertexUVs(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *iOperand2) {
    StoreVertexReading(iContext, iResult, iOperand1, iOperand2, [](ZMMesh *iMesh, int iIndex) {
        // Starts at (0, 0), so the output gets defined coordinates even if the mesh call writes
        // nothing into them.
        Yx2DVector uv(0.0f, 0.0f);
        // The two components are passed by separate pointers; -1 stands in the place of a channel
        // index and selects the mesh's own coordinates.
        iMesh->GetVertexTextureCoordinates(iIndex, &uv.x, &uv.y, -1);
        return uv;
    });
}

// Unlike the vertex normal, this one is returned directly by the mesh, so no local vector is
// needed.
void MeshGetFaceNormal(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2) {
    StoreFaceReading(iContext, iResult, iOperand1, iOperand2,
                     [](ZMMesh *iMesh, int iIndex) { return iMesh->GetFaceNormal(iIndex); });
}

void MeshGetFaceVertexIndices(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                              ZMParameterIn *iOperand2) {
    StoreFaceReading(iContext, iResult, iOperand1, iOperand2, [](ZMMesh *iMesh, int iIndex) {
        // These are passed by reference and overwritten by the mesh; the zeros keep the result
        // defined if it leaves them alone.
        int a = 0, b = 0, c = 0;
        iMesh->GetFaceVertexIndex(iIndex, a, b, c);
        // The three indices travel in a vector, so they become floats: a face on vertices 5, 6 and
        // 7 gives (5.0, 6.0, 7.0). A user has to convert them back to integers before indexing. A
        // float holds whole numbers exactly up to 16,777,216; above that, neighbouring indices can
        // merge.
        return YxVector(float(a), float(b), float(c));
    });
}

// The box is stored as GetLocalBox returns it; no transformation is applied here.
void MeshGetBoundingBox(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *) {
    StoreReading(iResult, Mesh(iContext, iOperand1), [](ZMMesh *iMesh) { return iMesh->GetLocalBox(); });
}

// The material readings share one shape: resolve operand 1, then let StoreReading call the lambda
// on it. An unresolved material leaves the output unchanged, so a default colour has to be set in
// the output beforehand.
void MaterialGetDiffuseColor(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                             ZMParameterIn *) {
    StoreReading(iResult, Material(iContext, iOperand1),
                 [](ZMMaterial *iMaterial) { return iMaterial->GetDiffuse(); });
}

void MaterialGetAmbientColor(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                             ZMParameterIn *) {
    StoreReading(iResult, Material(iContext, iOperand1),
                 [](ZMMaterial *iMaterial) { return iMaterial->GetAmbient(); });
}

void MaterialGetSpecularColor(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                              ZMParameterIn *) {
    StoreReading(iResult, Material(iContext, iOperand1),
                 [](ZMMaterial *iMaterial) { return iMaterial->GetSpecular(); });
}

// The one material reading here that stores the power and not a colour, so its output type differs
// from that of its neighbours.
void MaterialGetSpecularPower(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                              ZMParameterIn *) {
    StoreReading(iResult, Material(iContext, iOperand1),
                 [](ZMMaterial *iMaterial) { return iMaterial->GetPower(); });
}

void MaterialGetEmissiveColor(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                              ZMParameterIn *) {
    StoreReading(iResult, Material(iContext, iOperand1),
                 [](ZMMaterial *iMaterial) { return iMaterial->GetEmissive(); });
}

// The size, like the slot readings below, comes from the texture's bitmap data and not from the
// texture object itself.
void TextureGetWidth(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *) {
    StoreReading(iResult, Texture(iContext, iOperand1),
                 [](ZMTexture *iTexture) { return iTexture->GetBitmapData().GetWidth(); });
}

void TextureGetHeight(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *) {
    StoreReading(iResult, Texture(iContext, iOperand1),
                 [](ZMTexture *iTexture) { return iTexture->GetBitmapData().GetHeight(); });
}

void TextureGetSlotCount(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *) {
    StoreReading(iResult, Texture(iContext, iOperand1),
                 [](ZMTexture *iTexture) { return iTexture->GetBitmapData().GetSlotCount(); });
}

// Reports which slot is selected and changes nothing; the sprite version below asks the sprite
// directly, without going through bitmap data.
void TextureGetCurrentSlot(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                           ZMParameterIn *) {
    StoreReading(iResult, Texture(iContext, iOperand1),
                 [](ZMTexture *iTexture) { return iTexture->GetBitmapData().GetCurrentSlot(); });
}

void SpriteGetSlotCount(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *) {
    StoreReading(iResult, Sprite(iContext, iOperand1),
                 [](ZMSprite *iSprite) { return iSprite->GetSlotCount(); });
}

void SpriteGetCurrentSlot(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *) {
    StoreReading(iResult, Sprite(iContext, iOperand1),
                 [](ZMSprite *iSprite) { return iSprite->GetCurrentSlot(); });
}

// With its terminator; a sprite text without text gives the empty text.
void SpriteTextGetText(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *) {
    // Resolved with the class id of sprite texts, so the pointer can be used for GetText, which
    // the Sprite helper's result type is not used for.
    auto *sprite = ReadObjectOf<ZMSpriteText>(iContext, iOperand1, ZMCID_SPRITETEXT);
    if (!sprite)
        return;
    const char *text = sprite->GetText() ? sprite->GetText() : "";
    // SetValue is given an explicit size because the length of a text varies. The added 1 covers
    // the terminator: "Hi" has strlen 2 and is passed as 3 bytes. Without it a reader of the
    // stored value would find no end of text.
    iResult->SetValue(text, static_cast<int>(strlen(text)) + 1);
}

} // namespace ZMParamOp
