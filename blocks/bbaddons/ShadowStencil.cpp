// "ShadowStencil": the silhouettes of the casters extruded away from the
// light into shadow volumes, counted into the stencil buffer, and one quad
// of the shadow material's colour where the count is not zero.

#include "blocks/bbaddons/BBAddons_internal.h"
#include "blocks/bbaddons/ZMShadowMeshData.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "foundation/memory/YxMemoryManager.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>
#include <cstring>

namespace BBAddons {
namespace {

// Inputs, outputs and parameters are addressed by position, so these three enums must keep the
// order used in CreateShadowStencilPrototype.
enum Input { kOn, kOff };
enum Output { kExitOn, kExitOff };
enum Parameter { kRangeFactor, kShadowMaterial, kShowVolumes, kCameraCanPenetrate };
constexpr int kOccludersCount = 0;

// Object-space positions, clipped, one colour per vertex.
constexpr DWORD kVolumeVertexFlags = YXVD_POSITIONS | YXVD_CLIP | YXVD_COLORS;
// Screen positions and a colour.
constexpr DWORD kQuadVertexFlags = YXVD_COLORS;
// Element 14 of the row-major projection: the depth translation term.
constexpr int kDepthRow = 3;
constexpr int kDepthColumn = 2;
// Shifts the volumes slightly in depth against the scene, which was drawn with the unscaled term.
// Their sides start right on the caster's surface and would otherwise tie with it in the depth
// test.
constexpr float kVolumeDepthScale = 0.999f;
// A segment ray counts only surfaces between its two end points, so casters behind the eye or
// beyond the light do not matter.
constexpr ZMDWORD kPenetrationRay = ZMRAYINTERSECTION_SEGMENT | ZMRAYINTERSECTION_IGNORETWOSIDED;

// The block travels as an id in the pointer argument, and BlockOf looks it up when the callback
// runs. Both callbacks do nothing if no behavior is found.
void *AsArgument(ZM_ID iID) {
    return reinterpret_cast<void *>(static_cast<uintptr_t>(iID));
}

ZMBehavior *BlockOf(ZMRenderContext *iRenderContext, void *iArgument) {
    const auto id = ZM_ID(reinterpret_cast<uintptr_t>(iArgument));
    return dynamic_cast<ZMBehavior *>(iRenderContext->GetContext()->GetObject(id));
}

int TypeOf(ZMContext *iContext, const char *iName) {
    return iContext->GetAttributeManager()->GetAttributeTypeByName(iName);
}

// The mesh's shadow data, its "SSCMesh" attribute set when missing; null when none could be made.
ZMShadowMeshData *MeshData(ZMMesh *iMesh) {
    const int type = TypeOf(iMesh->GetContext(), kMeshDataAttribute);
    // Setting the attribute only when it is missing matters, because each set makes new shadow
    // data through ZMSSCMeshCallback.
    if (!iMesh->HasAttribute(type))
        iMesh->SetAttribute(type);
    auto *value = dynamic_cast<ZMParameter *>(iMesh->GetAttributeParameter(type));
    ZMShadowMeshData *data = nullptr;
    // The value holds a pointer, which is copied out here. The data still belongs to the
    // attribute, so callers must not delete it.
    if (!value || value->GetValue(&data) != ZMERR_OK)
        return nullptr;
    return data;
}

// The visible casting entity with a current mesh, or null.
ZM3dEntity *Caster(ZMObject *iObject) {
    // Whoever gets a caster from here can use its current mesh without another test.
    auto *entity = dynamic_cast<ZM3dEntity *>(iObject);
    return entity && entity->IsVisible() && entity->GetCurrentMesh() ? entity : nullptr;
}

// Returns the point where the view starts: on the front plane for a camera, at the viewpoint's
// position otherwise, and at the origin when there is neither.
YxVector EyePoint(ZM2_3D::ZMRenderContext *iRender) {
    YxVector eye(0, 0, 0);
    if (auto *camera = dynamic_cast<ZMCamera *>(iRender->GetAttachedCamera())) {
        camera->GetPosition(&eye);
        // The third row of the world matrix is the camera's Z axis and may carry its scale.
        // Normalizing keeps the step exact: with an axis of (0, 0, 2) and a front plane of 1, the
        // eye moves by 1 and not by 2. A zero axis is left as it is.
        const YxVector4 &row = camera->GetWorldMatrix()[2];
        YxVector axis(row.x, row.y, row.z);
        const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        if (length > 0)
            axis = axis * (1.0f / length);
        return eye + axis * camera->GetFrontPlane();
    }
    if (ZM3dEntity *viewpoint = iRender->GetViewpoint())
        viewpoint->GetPosition(&eye);
    return eye;
}

// The stencil starts at the number of caster surfaces between the light and the eye.
int CountOccluders(const XObjectPointerArray &iCasters, const YxVector &iLight, const YxVector &iEye) {
    int count = 0;
    for (int i = 0; i < iCasters.Size(); ++i) {
        auto *entity = dynamic_cast<ZM3dEntity *>(iCasters[i]);
        if (!entity || !entity->IsVisible())
            continue;
        YxVector light;
        YxVector eye;
        // Both ends of the segment are brought into the caster's space, because the intersection
        // is asked for with the caster itself as the reference.
        entity->InverseTransform(&light, &iLight);
        entity->InverseTransform(&eye, &iEye);
        // The result is added up as a number of hits, so one caster can contribute more than one.
        count += entity->RayIntersection(&light, &eye, nullptr, entity, ZM_RAYINTERSECTION(kPenetrationRay));
    }
    return count;
}

// The states under which the volumes change the stencil buffer only.
void SetStencilCountStates(ZM2_3D::ZMRenderContext *iRender) {
    iRender->SetTexture(nullptr);
    // Source factor zero and destination factor one leave the colours as they are, which requires
    // blending to be on. Depth writes are off, so the scene's depth stays intact for each volume
    // tested against it.
    const DWORD states[][2] = {{YXRENDERSTATE_FILLMODE, YXFILL_SOLID}, {YXRENDERSTATE_LIGHTING, 0},
                               {YXRENDERSTATE_SHADEMODE, 1},           {YXRENDERSTATE_ZENABLE, 1},
                               {YXRENDERSTATE_ZWRITEENABLE, 0},        {YXRENDERSTATE_ZFUNC, 4},
                               {YXRENDERSTATE_ALPHABLENDENABLE, 1},    {YXRENDERSTATE_SRCBLEND, YXBLEND_ZERO},
                               {YXRENDERSTATE_DESTBLEND, YXBLEND_ONE}, {YXRENDERSTATE_ALPHATESTENABLE, 0},
                               {YXRENDERSTATE_STENCILENABLE, 1},       {YXRENDERSTATE_STENCILMASK, 255},
                               {YXRENDERSTATE_STENCILWRITEMASK, 255},  {YXRENDERSTATE_STENCILFUNC, 8},
                               {YXRENDERSTATE_STENCILFAIL, 1},         {YXRENDERSTATE_STENCILZFAIL, 1}};
    for (const auto &state : states)
        iRender->SetState(state[0], state[1]);
}

} // namespace

// One frame's volumes, drawn with the render context's shared buffers.
class ZMShadowVolumeRenderer {
public:
    // Begin comes first and End last. Between them, each caster goes through Prepare,
    // BuildSilhouette and DrawVolume in that order, since each works on the buffers and counters
    // left by the one before. DrawShadowQuad follows the last volume.
    void Begin(ZM2_3D::ZMRenderContext *iRender, float iRangeFactor);
    // FALSE when the render context gives no room.
    BOOL Prepare(int iVertexCount, int iIndexCount, ZM3dEntity *iCaster, const YxVector &iLight);
    void BuildSilhouette(const ZMShadowMeshData &iData);
    // The emitted index of the face corner's vertex, its extruded copy right after it.
    int EmitVertex(int iFace, int iCorner);
    void EmitQuadIndices(int a, int b);
    // Null for no vertex colour.
    void DrawVolume(const DWORD *iColor);
    void DrawShadowQuad(DWORD iColor);
    void End();

private:
    ZM2_3D::ZMRenderContext *m_Render = nullptr;
    float m_RangeFactor = 1.0f;
    // The projection's depth term as it was before Begin scaled it, kept for End.
    float m_SavedDepthTerm = 0;
    ZMMesh *m_Mesh = nullptr;
    // The light in the caster's object space, the same space as the mesh positions it is combined
    // with.
    YxVector m_Light;
    // Borrowed from the render context, like the indices. It is asked for again for each caster
    // and must not be freed here.
    YxPrimitiveData *m_Data = nullptr;
    WORD *m_Indices = nullptr;
    int m_IndexCount = 0;
    // Per frame: the mesh's positions, its faces and the emitted-vertex map.
    const BYTE *m_Positions = nullptr;
    ZMDWORD m_PositionStride = 0;
    const WORD *m_Faces = nullptr;
    // Maps a mesh vertex to its emitted index, with -1 for one not emitted yet. It is scratch
    // memory that is valid only inside BuildSilhouette.
    int *m_Emitted = nullptr;
    // Counts both copies of each vertex, so it grows by two.
    int m_EmittedCount = 0;
    int m_MeshVertices = 0;
};

void ZMShadowVolumeRenderer::Begin(ZM2_3D::ZMRenderContext *iRender, float iRangeFactor) {
    m_Render = iRender;
    m_RangeFactor = iRangeFactor;
    YxMatrix projection = iRender->GetProjectionTransformationMatrix();
    // Must be read before the scaling below, or End would put back the scaled value.
    m_SavedDepthTerm = projection[kDepthRow][kDepthColumn];
    projection[kDepthRow][kDepthColumn] *= kVolumeDepthScale;
    iRender->SetProjectionTransformationMatrix(projection);
}

BOOL ZMShadowVolumeRenderer::Prepare(int iVertexCount, int iIndexCount, ZM3dEntity *iCaster,
                                     const YxVector &iLight) {
    m_Data = m_Render->GetDrawPrimitiveStructure(kVolumeVertexFlags, 2 * iVertexCount);
    m_Indices = m_Render->GetDrawPrimitiveIndices(iIndexCount);
    if (!m_Data || !m_Indices)
        return FALSE;
    // Clearing both counts makes an early return from BuildSilhouette harmless to the drawing:
    // DrawVolume then submits no indices instead of those of the previous caster.
    m_Data->VertexCount = 0;
    m_IndexCount = 0;
    m_Render->SetWorldTransformationMatrix(iCaster->GetWorldMatrix());
    m_Light = iLight;
    m_Mesh = iCaster->GetCurrentMesh();
    return TRUE;
}

// Collects the edges where the lit side of the mesh ends and emits one quad for each. It relies on
// Prepare having set the mesh, the light and the buffers, and on face data that matches the mesh.
void ZMShadowVolumeRenderer::BuildSilhouette(const ZMShadowMeshData &iData) {
    m_Faces = m_Mesh->GetFacesIndices();
    m_Positions = static_cast<const BYTE *>(m_Mesh->GetPositionsPtr(&m_PositionStride));
    if (!m_Faces || !m_Positions)
        return;
    YxMemoryManager *memory = YxMemoryManager::Instance();
    m_MeshVertices = iData.m_VertexCount;
    m_Emitted = static_cast<int *>(memory->GetScratchData(m_MeshVertices * int(sizeof(int))));
    if (!m_Emitted)
        return;
    // Filling the bytes with 0xFF sets each int to -1, the mark for a vertex not yet emitted.
    std::memset(m_Emitted, 0xFF, size_t(m_MeshVertices) * sizeof(int));
    m_EmittedCount = 0;
    for (int f = 0; f < iData.m_Faces.Size(); ++f) {
        const ZMShadowFace &face = iData.m_Faces[f];
        // Only lit faces are walked, so an edge between a lit and an unlit face is found once,
        // from its lit side.
        if (face.facing != ZM_SHADOW_LIT)
            continue;
        for (int k = 0; k < 3; ++k) {
            const WORD neighbour = face.neighbour[k];
            // The edge belongs to the outline when no face lies beyond it or when the face there
            // is unlit. Open meshes therefore cast a shadow from their borders too.
            if (neighbour != ZM_SHADOW_NONEIGHBOUR && iData.m_Faces[neighbour].facing != ZM_SHADOW_UNLIT)
                continue;
            const int a = EmitVertex(f, k);
            // Edge k runs from corner k to the next one, and the remainder closes the triangle:
            // edge 2 goes from corner 2 back to corner 0.
            const int b = EmitVertex(f, (k + 1) % 3);
            EmitQuadIndices(a, b);
        }
    }
    m_Data->VertexCount = m_EmittedCount;
    // The map is released and its pointer cleared at once. EmitVertex must not be called after
    // this point.
    memory->ReleaseScratch(m_Emitted);
    m_Emitted = nullptr;
}

int ZMShadowVolumeRenderer::EmitVertex(int iFace, int iCorner) {
    const int v = m_Faces[3 * iFace + iCorner];
    // An index beyond the known vertex count would read and write outside the map.
    if (v >= m_MeshVertices)
        return 0;
    // Corners shared by several outline edges are emitted once, which limits the output to two
    // vertices for each mesh vertex.
    if (m_Emitted[v] >= 0)
        return m_Emitted[v];
    YxVector position;
    std::memcpy(&position, m_Positions + size_t(v) * m_PositionStride, sizeof(position));
    // The push is a multiple of the distance from the light, not a fixed length. With the light at
    // height 10, a vertex at 8 and a factor of 20, the copy lands at 8 - 2 * 20 = -32.
    const YxVector extruded = position + (position - m_Light) * m_RangeFactor;
    BYTE *out = static_cast<BYTE *>(m_Data->Positions.Ptr);
    // The buffer may interleave other data, so both copies are placed by its stride and not as an
    // array of vectors.
    std::memcpy(out + size_t(m_EmittedCount) * m_Data->Positions.Stride, &position, sizeof(position));
    std::memcpy(out + size_t(m_EmittedCount + 1) * m_Data->Positions.Stride, &extruded, sizeof(extruded));
    m_Emitted[v] = m_EmittedCount;
    m_EmittedCount += 2;
    return m_Emitted[v];
}

void ZMShadowVolumeRenderer::EmitQuadIndices(int a, int b) {
    // Each emitted index is followed by its extruded copy, so a + 1 and b + 1 are the far ends.
    // For a = 0 and b = 2 the triangles are 0, 1, 2 and 2, 1, 3. Both wind the same way, which the
    // culling in DrawVolume depends on.
    const int quad[6] = {a, a + 1, b, b, a + 1, b + 1};
    for (int index : quad)
        m_Indices[m_IndexCount++] = WORD(index);
}

void ZMShadowVolumeRenderer::DrawVolume(const DWORD *iColor) {
    // Colours matter only when the volumes are shown. While counting, the blend factors discard
    // them, and null skips the copying.
    if (iColor && m_Data->Colors.Ptr)
        for (int i = 0; i < m_Data->VertexCount; ++i)
            std::memcpy(static_cast<BYTE *>(m_Data->Colors.Ptr) + size_t(i) * m_Data->Colors.Stride, iColor,
                        sizeof(DWORD));
    // The same triangles are drawn twice, once for each facing, with a different stencil operation
    // for each. The sides turned to the eye and those turned away thus change the count
    // differently.
    const DWORD passes[2][2] = {{YXCULL_CCW, 7}, {YXCULL_CW, 8}};
    for (const auto &pass : passes) {
        m_Render->SetState(YXRENDERSTATE_CULLMODE, pass[0]);
        m_Render->SetState(YXRENDERSTATE_STENCILPASS, pass[1]);
        m_Render->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, m_Indices, m_IndexCount, m_Data);
    }
}

// Covers the whole view with one colour and leaves it to the stencil test set by the caller to
// decide which pixels change.
void ZMShadowVolumeRenderer::DrawShadowQuad(DWORD iColor) {
    YxPrimitiveData *data = m_Render->GetDrawPrimitiveStructure(kQuadVertexFlags, 4);
    if (!data)
        return;
    YxRect view;
    m_Render->GetViewRect(view);
    // These are screen positions with w = 1, so no transform applies. The depth of 0.5 only needs
    // to lie inside the range, because the caller switches the depth test off.
    const YxVector4 corners[4] = {
        YxVector4(view.left, view.top, 0.5f, 1), YxVector4(view.right, view.top, 0.5f, 1),
        YxVector4(view.right, view.bottom, 0.5f, 1), YxVector4(view.left, view.bottom, 0.5f, 1)};
    for (int i = 0; i < 4; ++i) {
        std::memcpy(static_cast<BYTE *>(data->Positions.Ptr) + size_t(i) * data->Positions.Stride,
                    &corners[i], sizeof(YxVector4));
        std::memcpy(static_cast<BYTE *>(data->Colors.Ptr) + size_t(i) * data->Colors.Stride, &iColor,
                    sizeof(DWORD));
    }
    // The last volume pass left one facing culled, which could remove the quad.
    m_Render->SetState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
    // Without indices, the four corners are used in their stored order, which goes around the
    // rectangle as a fan needs.
    m_Render->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, 0, data);
}

// Changes only the one term back, in the projection as it stands now. The caller must reach this
// after Begin, or later drawing keeps the shifted depth.
void ZMShadowVolumeRenderer::End() {
    YxMatrix projection = m_Render->GetProjectionTransformationMatrix();
    projection[kDepthRow][kDepthColumn] = m_SavedDepthTerm;
    m_Render->SetProjectionTransformationMatrix(projection);
}

namespace {

// The caster's volume, its data built or its facing computed first when needed.
void DrawCaster(ZMShadowVolumeRenderer &ioRenderer, ZM3dEntity *iCaster, const YxVector &iLight,
                const DWORD *iColor) {
    ZMMesh *mesh = iCaster->GetCurrentMesh();
    ZMShadowMeshData *data = MeshData(mesh);
    if (!data)
        return;
    YxVector light;
    // Facing and extrusion are computed on untransformed mesh positions, so the light is brought
    // into the caster's space. A caster that moves under a fixed light therefore gets a new local
    // light as well.
    iCaster->InverseTransform(&light, &iLight);
    // A change in either count shows that the stored faces no longer describe the mesh, so they
    // are built again.
    if (mesh->GetFaceCount() != data->m_FaceCount || mesh->GetVertexCount() != data->m_VertexCount) {
        data->Build(mesh);
        // Rebuilt faces need their facing computed. Moving the remembered light one unit away
        // makes the comparison below see a difference.
        data->m_LightPosition.x = light.x + 1.0f;
    }
    if (!data->IsUsable())
        return;
    // Facing is kept from frame to frame while the local light stays put. The flag covers the
    // other case, a mesh that deforms under a light at rest, and is cleared once the facing has
    // been computed.
    if (ZMShadowLightDiffers(data->m_LightPosition, light) ||
        (data->m_Flags & ZMShadowMeshData::kRecomputeFacing)) {
        data->ComputeFacing(mesh, light);
        data->m_Flags &= ~ZMShadowMeshData::kRecomputeFacing;
    }
    // The index room covers the worst case of three outline edges per face at six indices each:
    // 200 faces need 3600.
    if (!ioRenderer.Prepare(2 * data->m_VertexCount, 18 * data->m_FaceCount, iCaster, light))
        return;
    ioRenderer.BuildSilhouette(*data);
    ioRenderer.DrawVolume(iColor);
}

// Only marks the casters whose shape has changed. The facing itself is computed in DrawCaster,
// where the light is known.
void ZMShadowStencilPreRender(ZMRenderContext *iRenderContext, ZMRenderObject *, void *iArgument) {
    if (!BlockOf(iRenderContext, iArgument))
        return;
    ZMContext *context = iRenderContext->GetContext();
    const XObjectPointerArray &casters =
        context->GetAttributeManager()->GetAttributeListPtr(TypeOf(context, kCasterAttribute));
    for (int i = 0; i < casters.Size(); ++i) {
        ZM3dEntity *caster = Caster(casters[i]);
        if (!caster)
            continue;
        ZMMesh *mesh = caster->GetCurrentMesh();
        // Skinned casters are marked on each frame, whatever the mesh flag says.
        if (!(mesh->GetFlags() & YXMESH_POS_CHANGED) && !caster->GetSkin())
            continue;
        if (ZMShadowMeshData *data = MeshData(mesh))
            data->m_Flags |= ZMShadowMeshData::kRecomputeFacing;
    }
}

void ZMShadowStencilPostRender(ZMRenderContext *iRenderContext, ZMRenderObject *, void *iArgument) {
    ZMBehavior *block = BlockOf(iRenderContext, iArgument);
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iRenderContext);
    if (!block || !render)
        return;
    ZMContext *context = iRenderContext->GetContext();
    const XObjectPointerArray &casters =
        context->GetAttributeManager()->GetAttributeListPtr(TypeOf(context, kCasterAttribute));
    auto *light = dynamic_cast<ZM3dEntity *>(block->GetTarget());
    // Without casters or a light the frame is left as it is: the stencil is not cleared and the
    // output keeps its last value.
    if (casters.Size() == 0 || !light)
        return;
    YxVector lightPosition;
    light->GetPosition(&lightPosition);
    const YxVector eye = EyePoint(render);
    const float rangeFactor = ReadInput(block, kRangeFactor, 1.0f);
    const BOOL showVolumes = ReadInput<BOOL>(block, kShowVolumes, FALSE);
    const BOOL penetrate = ReadInput<BOOL>(block, kCameraCanPenetrate, FALSE);
    auto *material = dynamic_cast<ZMMaterial *>(block->GetInputParameterObject(kShadowMaterial));
    if (!material)
        return;
    const DWORD volumeColor = material->GetDiffuse().GetRGBA();
    // Shown volumes are drawn with the material's own states. Otherwise the counting states
    // replace them and nothing of the volumes becomes visible.
    if (showVolumes)
        material->SetAsCurrent(render, FALSE, 0);
    else
        SetStencilCountStates(render);
    // An eye inside a shadow has some volume sides behind it that are never drawn. The count then
    // has to start from the surfaces between light and eye. With the option off it starts from 0,
    // which suits an eye outside all volumes.
    const int occluders = penetrate ? CountOccluders(casters, lightPosition, eye) : 0;
    // Has to happen before the first volume, since all casters of the frame add to the same count.
    render->Clear(ZM_RENDER_CLEARSTENCIL, DWORD(occluders));
    WriteOutput(block, kOccludersCount, occluders);

    ZMShadowVolumeRenderer renderer;
    renderer.Begin(render, rangeFactor);
    for (int i = 0; i < casters.Size(); ++i)
        if (ZM3dEntity *caster = Caster(casters[i]))
            DrawCaster(renderer, caster, lightPosition, showVolumes ? &volumeColor : nullptr);
    if (!showVolumes) {
        // The material comes first and the states after it, so that the depth and stencil settings
        // below are the ones in force for the quad.
        material->SetAsCurrent(render, FALSE, 0);
        render->SetState(YXRENDERSTATE_ZENABLE, 0);
        render->SetState(YXRENDERSTATE_STENCILPASS, 1);
        // With a reference of 0, the test lets the quad through where the count did not return to
        // zero.
        render->SetState(YXRENDERSTATE_STENCILREF, 0);
        render->SetState(YXRENDERSTATE_STENCILFUNC, 6);
        renderer.DrawShadowQuad(volumeColor);
        // Stencil test off and depth test on again, so that what is drawn afterwards is not
        // limited to the shadowed pixels.
        render->SetState(YXRENDERSTATE_STENCILENABLE, 0);
        render->SetState(YXRENDERSTATE_ZENABLE, 1);
    }
    renderer.End();
}

BOOL HasStencil(ZMContext *iContext) {
    // Only the first render context is examined. A missing manager or context, or a failed cast,
    // counts as having no stencil.
    auto *manager = dynamic_cast<ZMRenderManager *>(iContext->GetRenderManager());
    auto *render = manager ? dynamic_cast<ZM2_3D::ZMRenderContext *>(manager->GetRenderContext(0)) : nullptr;
    if (!render)
        return FALSE;
    int stencilBits = 0;
    render->GetPixelFormat(nullptr, nullptr, &stencilBits);
    return stencilBits != 0;
}

} // namespace

ZMObjectDeclaration *ShadowStencilDeclaration() {
    return DeclareBlock({"ShadowStencil", ZMGUID(0x60a873c5, 0x51245a67),
                         "Use the stencil buffer to create a shadow volume that cast on objects using the "
                         "ShadowStencil attribute.",
                         "Visuals/Shadows", ZMCID_LIGHT, CreateShadowStencilPrototype});
}

ZMERROR CreateShadowStencilPrototype(ZMBehaviorPrototype **oPrototype) {
    // The factor of 20 is the default of a new block, while the 1.0 in ZMShadowStencilPostRender
    // is only the fallback for reading the input.
    return MakePrototype({"ShadowStencil",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "Shadow Range Factor", GUID_FLOAT, "20"},
                           {kInput, "Shadow Material", GUID_MATERIAL},
                           {kInput, "Show Shadow Volumes", GUID_BOOL, "FALSE"},
                           {kInput, "Camera Can Penetrate Shadow", GUID_BOOL, "FALSE"},
                           {kOutput, "Light Occluders Count", GUID_INT}},
                          0x40000,
                          ShadowStencilBehavior},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

int ShadowStencilBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Off is looked at first and wins when both inputs are active. No callbacks are added on that
    // frame.
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kExitOff);
        return ZMBR_OK;
    }
    if (TakeInput(block, kOn))
        block->ActivateOutput(kExitOn);
    // A missing stencil buffer does not end the block: it stays active and tests again on the next
    // frame.
    if (!HasStencil(iContext.Context) || !iContext.MainRenderContext)
        return ZMBR_ACTIVATENEXTFRAME;
    void *argument = AsArgument(block->GetID());
    // The callbacks are added on each frame the block runs, so this call has to be reached every
    // time for the shadow to stay.
    iContext.MainRenderContext->AddPostRenderCallBack(ZMShadowStencilPostRender, argument, TRUE, TRUE);
    iContext.MainRenderContext->AddPreRenderCallBack(ZMShadowStencilPreRender, argument, TRUE);
    return ZMBR_ACTIVATENEXTFRAME;
}

// "Shadow Stencil Caster" puts "SSCMesh" on every mesh of its entity, and takes it away again.
void ZMShadowStencilCasterCallback(int iType, BOOL iSet, ZMBeObject *iObject, void *) {
    auto *entity = dynamic_cast<ZM3dEntity *>(iObject);
    // Nothing is done for objects that are not 3D entities or that carry no value for this
    // attribute.
    if (!entity || !entity->GetAttributeParameter(iType))
        return;
    const int dataType = TypeOf(entity->GetContext(), kMeshDataAttribute);
    for (int i = 0; i < entity->GetMeshCount(); ++i) {
        ZMMesh *mesh = entity->GetMesh(i);
        if (!mesh)
            continue;
        // All meshes of the entity are handled, not just the current one, so a caster that
        // switches meshes finds its data ready. If a mesh shared with another caster loses the
        // attribute here, MeshData sets it again when that caster is next drawn.
        if (iSet)
            mesh->SetAttribute(dataType);
        else
            mesh->RemoveAttribute(dataType);
    }
}

// "SSCMesh" owns the mesh's data through its value; each set makes new data,
// so a value copied with the mesh is never freed twice.
void ZMSSCMeshCallback(int iType, BOOL iSet, ZMBeObject *iObject, void *) {
    auto *mesh = dynamic_cast<ZMMesh *>(iObject);
    auto *value = mesh ? dynamic_cast<ZMParameter *>(mesh->GetAttributeParameter(iType)) : nullptr;
    if (!value)
        return;
    ZMShadowMeshData *data = nullptr;
    if (iSet) {
        data = new ZMShadowMeshData();
        data->Build(mesh);
        // What is stored is the pointer itself, so the size is that of a pointer and not of the
        // data behind it.
        value->SetValue(&data, sizeof(data));
        return;
    }
    // On removal, the data is freed only if the value could be read and is not null.
    if (value->GetValue(&data) == ZMERR_OK && data) {
        delete data;
        data = nullptr;
        // The stored pointer is overwritten with null after the delete, so a later read of this
        // value cannot reach freed memory.
        value->SetValue(&data, sizeof(data));
    }
}

} // namespace BBAddons
