// "Vertex Render": the owner drawn as one camera-facing textured square at
// each vertex of its current mesh, added onto the scene, in place of its
// own drawing while the block runs.

#include "blocks/visuals/Effects_internal.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "foundation/containers/YxStrided.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>

namespace Visuals {
namespace {

// The values of these four enums are positions in the lists that CreateVertexRenderPrototype
// passes to MakePrototype, so an entry added, removed or moved there needs the same change here.
enum Input { kOn, kOff };
enum Output { kOutLoop };
enum Parameter { kLightTexture, kLightSize, kFogInfluence };
// Locals and settings share one numbering: the three locals take 0 to 2, and the first setting,
// kUseVertexColor, is 3.
enum Local { kSprite, kLightMaterial, kIsLighting, kUseVertexColor, kUseVertexWeight, kSpecificMaterial };

constexpr const char *kMaterialName = "MLMaterial";
// Four corners a vertex: the 16-bit indices reach 65,535 with 16,383 squares.
constexpr int kSquaresPerDraw = 16383;

// Null when the block has no owner or the owner is not a 3D entity; both callers test for it.
ZM3dEntity *Owner(ZMBehavior *iBlock) {
    return dynamic_cast<ZM3dEntity *>(iBlock->GetOwner());
}

ZMMaterial *LightMaterial(ZMBehavior *iBlock) {
    return dynamic_cast<ZMMaterial *>(iBlock->GetLocalParameterObject(kLightMaterial));
}

// Takes over the owner's drawing. The block's id travels as the callback argument instead of its
// pointer, so ZMVertexRender can look the block up at each draw and find nothing once it is
// deleted. The flag kIsLighting records that a callback is attached, which is what Stop relies on.
void Start(ZMBehavior *iBlock, ZM3dEntity *iOwner) {
    iOwner->AttachRenderCallBack(ZMVertexRender, IdArgument(iBlock));
    if (ZMMesh *mesh = iOwner->GetCurrentMesh())
        mesh->SetTransparent(TRUE);
    WriteLocal<BOOL>(iBlock, kIsLighting, TRUE);
}

// May be called at any time and more than once: when kIsLighting is not set it returns without
// touching the owner, so a pause followed by a delete detaches only once.
void Stop(ZMBehavior *iBlock) {
    ZM3dEntity *owner = Owner(iBlock);
    if (!owner || !ReadLocal<BOOL>(iBlock, kIsLighting, FALSE))
        return;
    WriteLocal<BOOL>(iBlock, kIsLighting, FALSE);
    owner->DetachRenderCallBack();
    if (ZMMesh *mesh = owner->GetCurrentMesh())
        mesh->SetTransparent(FALSE);
}

// The local is cleared even when there was nothing to destroy, so LightMaterial never reads a
// pointer to a destroyed object.
void DestroyMaterial(ZMBehavior *iBlock) {
    if (ZMMaterial *material = LightMaterial(iBlock))
        iBlock->GetContext()->DestroyObject(material);
    iBlock->SetLocalParameterObject(kLightMaterial, nullptr);
}

// Destroys the previous material first, so a second create or load message does not leave two
// behind. If the helper object cannot be created the local becomes null, and MakeCurrent then sets
// no material.
void CreateMaterial(ZMBehavior *iBlock) {
    DestroyMaterial(iBlock);
    auto *material = static_cast<ZMMaterial *>(CreateHelperObject(iBlock, ZMCID_MATERIAL, kMaterialName));
    if (material) {
        material->EnableAlphaBlend(TRUE);
        // One/one blending adds the square to the picture: 0.3 drawn over 0.5 gives 0.8. A sum
        // does not depend on drawing order, so the squares need no sorting among themselves.
        material->SetSourceBlend(YXBLEND_ONE);
        material->SetDestBlend(YXBLEND_ONE);
        // Without depth writes, overlapping squares cannot hide one another and all of them add
        // up.
        material->EnableZWrite(FALSE);
        // The squares use texture coordinates from exactly 0 to 1; wrapping would let filtering
        // blend in texels from the opposite edge.
        material->SetTextureAddressMode(YXTEXTURE_ADDRESSCLAMP);
        material->SetTextureBlendMode(YXTEXTUREBLEND_MODULATEALPHA);
        if (auto *texture = dynamic_cast<ZMTexture *>(iBlock->GetInputParameterObject(kLightTexture)))
            material->SetTexture(texture);
    }
    iBlock->SetLocalParameterObject(kLightMaterial, material);
}

// The "Specific Material" setting wins and is used with its own blending untouched. Otherwise the
// block's own material is used, with its texture blend mode chosen again at every draw, so a
// changed setting takes effect at once.
void MakeCurrent(ZM2_3D::ZMRenderContext *iRender, ZMBehavior *iBlock) {
    if (auto *specific = dynamic_cast<ZMMaterial *>(iBlock->GetLocalParameterObject(kSpecificMaterial))) {
        specific->SetAsCurrent(iRender, FALSE);
        return;
    }
    if (ZMMaterial *light = LightMaterial(iBlock)) {
        const BOOL colours = ReadLocal<BOOL>(iBlock, kUseVertexColor, FALSE);
        // Modulating multiplies the texture by the vertex colours; decal takes the texture alone,
        // which suits squares written without colours.
        light->SetTextureBlendMode(colours ? YXTEXTUREBLEND_MODULATEALPHA : YXTEXTUREBLEND_DECAL);
        light->SetAsCurrent(iRender, FALSE);
    }
}

// What DrawSquares needs from one mesh for one draw. The pointers are borrowed from the mesh and
// must not be kept after the draw. Null colours mean that no colours are written, and null weights
// mean that every square has full size.
struct SquareSource {
    const BYTE *positions;
    ZMDWORD positionStride;
    const BYTE *colours;
    ZMDWORD colourStride;
    ZMMesh *weights;
    // Both axes are already scaled to half the square's edge and expressed in the owner's space,
    // like the positions.
    YxVector up;
    YxVector right;
};

// Squares [iFirst, iFirst + iCount) as one triangle list.
void DrawSquares(ZM2_3D::ZMRenderContext *iRender, const SquareSource &iSource, int iFirst, int iCount) {
    const DWORD flags =
        YXVD_POSITIONS | YXVD_CLIP | YXVD_TEXCOORDS1 | (iSource.colours ? DWORD(YXVD_COLORS) : 0u);
    // A full batch of 16,383 squares asks for 65,532 vertices and 98,298 indices.
    YxPrimitiveData *data = iRender->GetDrawPrimitiveStructure(flags, 4 * iCount);
    WORD *indices = iRender->GetDrawPrimitiveIndices(6 * iCount);
    // Without buffers this batch is skipped; the caller's loop still goes on to the next.
    if (!data || !indices)
        return;
    const Yx2DVector uvs[4] = {Yx2DVector(0, 0), Yx2DVector(1, 0), Yx2DVector(1, 1), Yx2DVector(0, 1)};
    // Half diagonals: with p as centre, p + a is the upper left corner, p + b the upper right, p -
    // a the lower right and p - b the lower left, the same order as uvs.
    const YxVector a = iSource.up - iSource.right, b = iSource.up + iSource.right;
    for (int j = 0; j < iCount; ++j) {
        // Mesh vertices are counted by i, buffer slots by j. In the second batch j = 0 reads
        // vertex 16,383 but writes corners 0 to 3.
        const int i = iFirst + j;
        const YxVector &p =
            *reinterpret_cast<const YxVector *>(iSource.positions + size_t(i) * iSource.positionStride);
        // A weight scales its square about the vertex: 0.5 halves the edge, and 0 collapses the
        // square to a point.
        const float s = iSource.weights ? iSource.weights->GetVertexWeight(i) : 1.0f;
        const YxVector corners[4] = {p + a * s, p + b * s, p - a * s, p - b * s};
        for (int c = 0; c < 4; ++c) {
            YxStridedWrite(data->Positions.Ptr, data->Positions.Stride, 4 * j + c, corners[c]);
            YxStridedWrite(data->TexCoords[0].Ptr, data->TexCoords[0].Stride, 4 * j + c, uvs[c]);
            if (iSource.colours)
                YxStridedWrite(
                    data->Colors.Ptr, data->Colors.Stride, 4 * j + c,
                    *reinterpret_cast<const DWORD *>(iSource.colours + size_t(i) * iSource.colourStride));
        }
        // Indices count from the start of the batch. The last square of a full batch has k =
        // 65,528 and ends at 65,531, which still fits a WORD.
        const WORD k = WORD(4 * j);
        // Two triangles, 0-1-2 and 0-2-3, share the diagonal from the upper left to the lower
        // right corner.
        const WORD square[6] = {k, WORD(k + 1), WORD(k + 2), k, WORD(k + 2), WORD(k + 3)};
        std::copy(square, square + 6, indices + 6 * j);
    }
    iRender->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, indices, 6 * iCount, data);
}

// Gathers the source once per draw. Value initialisation leaves colours and weights null unless
// their setting is on; weights also require that the mesh has some.
SquareSource Source(ZM2_3D::ZMRenderContext *iRender, ZMBehavior *iBlock, ZM3dEntity *iOwner, ZMMesh *iMesh) {
    SquareSource source{};
    source.positions = static_cast<const BYTE *>(iMesh->GetPositionsPtr(&source.positionStride));
    if (ReadLocal<BOOL>(iBlock, kUseVertexColor, FALSE))
        source.colours = static_cast<const BYTE *>(iMesh->GetColorsPtr(&source.colourStride));
    if (ReadLocal<BOOL>(iBlock, kUseVertexWeight, FALSE) && iMesh->GetVertexWeightsCount() > 0)
        source.weights = iMesh;
    // "Light Size" is the full edge: a size of 2 gives half = 1, so the square runs from -1 to +1
    // around its vertex.
    const float half = 0.5f * ReadInput(iBlock, kLightSize, 1.0f);
    YxVector direction, up(0, 1, 0), right(1, 0, 0);
    // Asking for the viewpoint's axes relative to the owner makes the squares face the camera,
    // since mesh positions are in the owner's space. Without a viewpoint they lie in the owner's
    // XY plane.
    if (ZM3dEntity *viewpoint = iRender->GetViewpoint())
        viewpoint->GetOrientation(&direction, &up, &right, iOwner);
    source.up = up * half;
    source.right = right * half;
    return source;
}

} // namespace

ZMObjectDeclaration *VertexRenderDeclaration() {
    return DeclareBlock({"Vertex Render", ZMGUID(0xcc030377, 0x897aaaaa),
                         "Renders the object with a specific sprite at the vertices positions.", "Visuals/FX",
                         ZMCID_3DOBJECT, CreateVertexRenderPrototype});
}

// The order of the parameters here defines the values of the enums Parameter and Local.
ZMERROR CreateVertexRenderPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Vertex Render",
                          {"On", "Off"},
                          {"Out (Loop)"},
                          {{kInput, "Light Texture", GUID_TEXTURE},
                           {kInput, "Light Size", GUID_FLOAT, "1.0"},
                           {kInput, "Enable Fog Influence", GUID_BOOL, "TRUE"},
                           {kLocal, "Light Sprite3D", GUID_SPRITE3D},
                           {kLocal, "Light Material", GUID_MATERIAL},
                           {kLocal, "Is Lighting", GUID_BOOL},
                           {kSetting, "Use Vertex Color", GUID_BOOL, "FALSE"},
                           {kSetting, "Use Vertex Weight", GUID_BOOL, "FALSE"},
                           {kSetting, "Specific Material", GUID_MATERIAL}},
                          0,
                          ZMVertexRenderBehavior,
                          ZMVertexRenderCallback},
                         oPrototype);
}

int ZMVertexRenderBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *owner = Owner(block);
    if (!owner)
        return ZMBR_TARGETERROR;
    // Tested on every run and not only on "On", so drawing resumes by itself when the block runs
    // again after a callback has stopped it.
    if (!ReadLocal<BOOL>(block, kIsLighting, FALSE))
        Start(block, owner);
    // The texture is handed to the material only here, so a new one shows after the next "On";
    // size and fog are read at every draw.
    if (TakeInput(block, kOn)) {
        block->ActivateOutput(kOutLoop);
        if (ZMMaterial *material = LightMaterial(block))
            material->SetTexture(dynamic_cast<ZMTexture *>(block->GetInputParameterObject(kLightTexture)));
    }
    // Handled after "On", so when both inputs are active in one call the block ends stopped.
    // Returning ZMBR_OK, not ZMBR_ACTIVATENEXTFRAME, ends the frame-by-frame running.
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kOutLoop);
        Stop(block);
        return ZMBR_OK;
    }
    return ZMBR_ACTIVATENEXTFRAME;
}

int ZMVertexRenderCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        // A TRUE left in this local would make the behavior skip Start, and nothing would be
        // drawn.
        WriteLocal<BOOL>(block, kIsLighting, FALSE);
        CreateMaterial(block);
        break;
    case ZMBEHAVIOR_CALLBACK_DELETE:
        // The render callback goes before the material it draws with.
        Stop(block);
        DestroyMaterial(block);
        break;
    // These messages keep the material, so the next run needs only Start.
    case ZMBEHAVIOR_CALLBACK_DETACH:
    case ZMBEHAVIOR_CALLBACK_PAUSE:
    case ZMBEHAVIOR_CALLBACK_RESET:
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
        Stop(block);
        break;
    case ZMBEHAVIOR_CALLBACK_NEWSCENE:
        // A block that is active in the new scene goes on drawing without a break.
        if (!block->IsActiveInScene(iContext.CurrentScene))
            Stop(block);
        break;
    default:
        break;
    }
    return ZMERR_OK;
}

// Draws in place of the owner, on the callback that Start attaches. Every lookup may fail, and the
// early return comes before any render state is changed.
void ZMVertexRender(ZMRenderContext *iContext, ZMRenderObject *iObject, void *iArgument) {
    ZM2_3D::ZMRenderContext *render = EngineContext(iContext);
    auto *owner = dynamic_cast<ZM3dEntity *>(iObject);
    ZMMesh *mesh = owner ? owner->GetCurrentMesh() : nullptr;
    ZMBehavior *block = mesh && render ? BlockOfArgument(render->GetContext(), iArgument) : nullptr;
    const int count = mesh ? mesh->GetVertexCount() : 0;
    if (!block || count <= 0)
        return;
    MakeCurrent(render, block);
    render->SetTextureStageState(YXTSS_COMBINEPRESET, 0, 1);
    if (!ReadInput<BOOL>(block, kFogInfluence, TRUE))
        render->SetState(YXRENDERSTATE_FOGENABLE, 0);
    const SquareSource source = Source(render, block, owner, mesh);
    // Splits the mesh into batches: 40,000 vertices start at 0, 16,383 and 32,766, and the last
    // batch holds 7,234 squares.
    if (source.positions)
        for (int first = 0; first < count; first += kSquaresPerDraw)
            DrawSquares(render, source, first, std::min(kSquaresPerDraw, count - first));
    // Turns fog back on for whatever is drawn next, but only if the context has a fog mode at all.
    if (render->GetFogMode() != 0)
        render->SetState(YXRENDERSTATE_FOGENABLE, 1);
}

} // namespace Visuals
