// "Screen Mapping": texture coordinates that lay a rectangle of the texture
// over the screen where the object is seen, computed once from the
// projection, or, with perspective correction disabled, in screen space as
// the object is drawn in place of its own drawing.

#include "blocks/materials/Materials_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxVector.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Materials {
namespace {

// Gives a mesh texture coordinates taken from where its vertices fall on the screen, by one of two
// routes that a setting chooses. MapOnce projects the vertices and writes the coordinates into the
// mesh, so the result stays as it was if the camera or the object moves later. The other route
// leaves the mesh's coordinates alone and hooks the entity's drawing: the pre-render callback puts
// ScreenMappingRender in place, and the post-render callback takes it away. These callbacks find
// the block by its id and read its inputs at drawing time.
enum ScreenInput { kChannel, kScreenUVs, kRotation };
enum ScreenSetting { kDisablePerspectiveCorrection };

// Below this angle the coordinates are left unrotated.
constexpr float kSmallestRotation = 1.1920929e-7f;

// The callbacks run after the block's function has returned, when the block may have been deleted.
// An id can be looked up again at that point, where a stored pointer would dangle; the value is
// never dereferenced.
void *IdArgument(ZMBehavior *iBlock) {
    return reinterpret_cast<void *>(std::uintptr_t(iBlock->GetID()));
}

// The behavior whose id the argument carries; null once it is gone.
ZMBehavior *BlockOfArgument(ZMRenderObject *iObject, void *iArgument) {
    ZMObject *object = iObject->GetContext()->GetObject(ZM_ID(reinterpret_cast<std::uintptr_t>(iArgument)));
    return ZMIsChildClassOf(object, ZMCID_BEHAVIOR) ? static_cast<ZMBehavior *>(object) : nullptr;
}

// (u, v) turned by the angle, the way both branches turn it.
Yx2DVector Turned(float iU, float iV, float iAngle) {
    // The turn is about (0, 0), so callers must pass coordinates centred there. A quarter turn
    // takes (0.5, 0) to (0, -0.5).
    const float s = std::sin(iAngle), c = std::cos(iAngle);
    return Yx2DVector(iV * s + iU * c, iV * c - iU * s);
}

YxRect ScreenUVs(ZMBehavior *iBlock) {
    return ReadInput(iBlock, kScreenUVs, YxRect(0, 0, 1, 1));
}

// Under a perspective projection the rasterizer keeps a vertex's depth in
// the fourth component of its homogeneous position, which the projection
// divides by.
bool IsPerspective(ZM2_3D::ZMRenderContext *iRender) {
    const ZMCamera *camera = ZMCamera::Cast(iRender->GetAttachedCamera());
    // With no attached camera the projection counts as perspective.
    return !camera || camera->GetProjectionType() != ZM_PROJECTIONORTHOGRAPHIC;
}

int MapOnce(ZMBehavior *iBlock, ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iEntity, ZMMesh *iMesh) {
    const int channel = ReadInput(iBlock, kChannel, -1);
    const UVArray uvs(iMesh, channel);
    ZMDWORD stride = 0;
    void *positions = iMesh->GetPositionsPtr(&stride);
    if (!uvs || !positions || !iRender)
        return ZMBR_OK;
    std::vector<YxVector4> projected(std::size_t(iMesh->GetVertexCount()));
    YxTransformData data;
    data.InVertices = positions;
    data.InStride = stride;
    data.OutVertices = projected.data();
    data.OutStride = sizeof(YxVector4);
    // The projected positions go to a separate buffer, so a failure up to this point leaves the
    // mesh's coordinates untouched.
    if (!iRender->TransformVertices(int(projected.size()), &data, iEntity))
        return ZMBR_OK;
    const YxRect screen = ScreenUVs(iBlock);
    const float angle = ReadInput(iBlock, kRotation, 0.0f);
    const float hw = (screen.right - screen.left) * 0.5f, hh = (screen.bottom - screen.top) * 0.5f;
    const bool perspective = IsPerspective(iRender), small = std::fabs(angle) <= kSmallestRotation;
    for (int i = 0; i < uvs.Count(); ++i) {
        const YxVector4 &p = projected[std::size_t(i)];
        // An orthographic projection needs no division. Taking the absolute value keeps a vertex
        // with negative w on its own side instead of mirroring it through the centre.
        const float d = perspective ? std::fabs(1.0f / p.w) : 1.0f;
        // Projected x and y run from -1 to 1 with y upwards, while v grows downwards, hence the
        // subtraction. With the default rectangle both halves are 0.5: x = -1 gives u0 = -0.5 and
        // finally u = 0, and y = 1 gives v = 0.
        const float u0 = d * p.x * hw + screen.left, v0 = screen.top - d * p.y * hh;
        const Yx2DVector uv =
            small ? Yx2DVector(u0 + 0.5f, v0 + 0.5f) : Turned(u0, v0, angle) - Yx2DVector(0.5f, 0.5f);
        uvs[i][0] = uv.x;
        uvs[i][1] = uv.y;
    }
    // Reported once, after the whole channel has been rewritten.
    iMesh->UVChanged(channel);
    return ZMBR_OK;
}

// Screen-space coordinates within the view rectangle's part given by
// "Screen UVs", drawn with material 0, unlit.
void ScreenMappingRender(ZMRenderContext *iContext, ZMRenderObject *iObject, void *iArgument) {
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iContext);
    ZM3dEntity *entity = ZM3dEntity::Cast(iObject);
    ZMMesh *mesh = entity ? entity->GetCurrentMesh() : nullptr;
    // Each lookup depends on the ones before it and yields null if they failed, so the single test
    // of positions further down covers a wrong context, an entity without a mesh and a deleted
    // block.
    ZMBehavior *block = mesh && render ? BlockOfArgument(iObject, iArgument) : nullptr;
    ZMDWORD stride = 0;
    void *positions = block ? mesh->GetPositionsPtr(&stride) : nullptr;
    const int count = mesh ? mesh->GetVertexCount() : 0;
    if (!positions || count <= 0)
        return;
    YxPrimitiveData *vertices = render->GetDrawPrimitiveStructure(
        YXVD_TRANSFORMED | YXVD_POSITIONS | YXVD_COLORS | YXVD_TEXCOORDS1, count);
    if (!vertices)
        return;
    YxTransformData data;
    data.InVertices = positions;
    data.InStride = stride;
    // The screen positions go straight into the structure that will be drawn; the loop below reads
    // them back from there to derive the coordinates.
    data.ScreenVertices = vertices->Positions.Ptr;
    data.ScreenStride = DWORD(vertices->Positions.Stride);
    if (!render->TransformVertices(count, &data, entity))
        return;
    YxRect view, screen = ScreenUVs(block);
    render->GetViewRect(view);
    // Turns the fractions into the units of the screen positions. In a view 800 wide starting at
    // 0, a rectangle from 0.5 to 1 becomes 400 to 800, and a vertex at x = 600 gets u = 0.5.
    screen.TransformFromHomogeneous(view);
    const float angle = ReadInput(block, kRotation, 0.0f);
    const float width = screen.right - screen.left, height = screen.bottom - screen.top;
    for (int i = 0; i < count; ++i) {
        YxVector4 p = YxStridedRead<YxVector4>(vertices->Positions.Ptr, vertices->Positions.Stride, i);
        Yx2DVector uv((p.x - screen.left) / width, (p.y - screen.top) / height);
        // The shift by 0.5 makes the rectangle's middle the centre of the turn.
        if (std::fabs(angle) > kSmallestRotation)
            uv = Turned(uv.x - 0.5f, uv.y - 0.5f, angle) + Yx2DVector(0.5f, 0.5f);
        // The same w on each vertex takes depth out of the interpolation, so the texture runs
        // linearly across the screen. This is what disables the perspective correction.
        p.w = 1.0f;
        YxStridedWrite(vertices->Positions.Ptr, vertices->Positions.Stride, i, p);
        YxStridedWrite(vertices->TexCoords[0].Ptr, vertices->TexCoords[0].Stride, i, uv);
        YxStridedWrite(vertices->Colors.Ptr, vertices->Colors.Stride, i, DWORD(0xFFFFFFFF));
    }
    if (ZMMaterial *material = mesh->GetMaterial(0))
        material->SetAsCurrent(render, FALSE);
    // The mesh's own face indices are reused, three to a triangle, so the vertices above must stay
    // one for one and in the mesh's order.
    render->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, mesh->GetFacesIndices(), mesh->GetFaceCount() * 3,
                          vertices);
}

// Replaces the drawing only for the span between the two callbacks. If the block is gone nothing
// is attached and the object draws itself.
void ScreenMappingPreRender(ZMRenderContext *, ZMRenderObject *iObject, void *iArgument) {
    if (BlockOfArgument(iObject, iArgument))
        iObject->AttachRenderCallBack(ScreenMappingRender, iArgument);
}

void ScreenMappingPostRender(ZMRenderContext *, ZMRenderObject *iObject, void *iArgument) {
    if (BlockOfArgument(iObject, iArgument))
        iObject->DetachRenderCallBack();
}

int ZMScreenMapping(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Called ahead of the checks, so it also happens on the paths that return an error.
    PassOn(block);
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    ZMMesh *mesh = entity->GetCurrentMesh();
    if (!mesh)
        return ZMBR_OK;
    // Settings are read as locals, and this one is the first the prototype lists.
    if (!ReadLocal<BOOL>(block, kDisablePerspectiveCorrection, FALSE))
        return MapOnce(block, dynamic_cast<ZM2_3D::ZMRenderContext *>(iContext.MainRenderContext), entity,
                       mesh);
    // ScreenMappingRender draws the whole face list in one call with material 0, so faces using
    // other materials would come out wrong. A mesh with no material is refused too.
    if (mesh->GetMaterialCount() != 1) {
        iContext.Context->OutputToConsole(
            "Disabling perspective correction only works if there is a single material on the object", TRUE);
        return ZMBR_GENERICERROR;
    }
    // Unbatched: a batch would draw the mesh itself before the pre-render
    // callback could put the drawing in its place.
    entity->AttachPreRenderCallBack(ScreenMappingPreRender, IdArgument(block), TRUE, TRUE);
    // Carries the same id as the pre-render callback, so both resolve to the same block.
    entity->AttachPostRenderCallBack(ScreenMappingPostRender, IdArgument(block), TRUE);
    return ZMBR_OK;
}

ZMERROR CreateScreenMappingPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Screen Mapping",
                          {"In"},
                          {"Out"},
                          {{kInput, "Channel", GUID_INT, "-1"},
                           {kInput, "Screen UVs", GUID_RECT, "(0.0,0.0),(1.0,1.0)"},
                           {kInput, "Rotation", GUID_ANGLE},
                           {kSetting, "Disable Perspective Correction", GUID_BOOL, "FALSE"}},
                          0x00040000,
                          ZMScreenMapping},
                         oPrototype);
}

} // namespace

ZMObjectDeclaration *ScreenMappingDeclaration() {
    return DeclareBlock({"Screen Mapping", ZMGUID(0x58ef12ca, 0x26805940),
                         "Maps an Object according to the screen.", "Materials-Textures/Mapping",
                         ZMCID_3DOBJECT, CreateScreenMappingPrototype});
}

} // namespace Materials
