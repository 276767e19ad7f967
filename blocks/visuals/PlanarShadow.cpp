// "Planar Shadow": every frame the owner, a flat entity, gets two one-frame
// callbacks. Before it is drawn its pixels are marked with a stencil bit;
// after it is drawn the meshes of the objects of the shadowing groups are
// flattened onto its plane from a light and drawn in one colour, kept
// inside the marked pixels or inside four clip planes.

#include "blocks/visuals/Visuals_internal.h"
#include "blocks/visuals/ZMPlanarGeometry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "foundation/containers/YxStrided.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMLight.h"
#include "render/meshes/ZMMesh.h"

#include <cstdint>
#include <cstring>

namespace Visuals {
namespace {

// The order of each enum must match the pin and setting lists in CreatePlanarShadowPrototype,
// because the values are used as indices: kNormal, 3, reads the fourth input, "Plane Normal".
enum Input { kOn, kOff };
enum Output { kExitOn, kExitOff };
enum Parameter { kGroups, kLight, kColor, kNormal };
enum Setting { kDiscard };

constexpr const char *kCasterAttribute = "Planar Shadow Object";
// The owner's flag that carries "stencil testing was on" to the post-render callback.
constexpr ZMDWORD kStencilWasOn = 0x20;
// Factor for one entry of the projection matrix while the shadows are drawn; see the post-render
// callback for its effect on depth.
constexpr float kDepthBias = 1.005f;
// 3D positions, clipping, diffuse colours.
constexpr DWORD kShadowVertices = YXVD_POSITIONS | YXVD_CLIP | YXVD_COLORS;
constexpr DWORD kStencilKeep = 1;
constexpr DWORD kStencilReplace = 3;

// What stays the same for all the casters of one callback. The normal is in the owner's own space,
// where the shadow plane passes through the origin. When directional is set, the light counts by
// its direction instead of its position, and the box test against the edge planes is skipped.
struct ShadowDraw {
    ZM2_3D::ZMRenderContext *render;
    ZM3dEntity *owner;
    ZMLight *light;
    DWORD color;
    YxVector normal;
    bool directional;
};

// What the post-render callback changes, put back when it ends.
class StateSaver {
public:
    // Must be built before the callback touches the stencil or clip states, since it reads the
    // values to put back. The write mask it finds is the bit the pre-render callback took for this
    // owner, which is how that bit reaches the post-render side.
    StateSaver(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iOwner, int iMode)
        : m_Render(iRender), m_Mode(iMode), m_Mask(iRender->GetState(YXRENDERSTATE_STENCILMASK)),
          m_WriteMask(iRender->GetState(YXRENDERSTATE_STENCILWRITEMASK)),
          m_StencilWasOn((iOwner->GetFlags() & kStencilWasOn) != 0),
          m_ClipPlanes(iRender->GetState(YXRENDERSTATE_CLIPPLANEENABLE)) {
        // The flag is a one-time message from the pre-render callback; it is cleared once the
        // initializer above has read it, so it does not linger on the entity.
        iOwner->SetFlags(iOwner->GetFlags() & ~kStencilWasOn);
    }
    // Runs on every way out of the callback after the saver is built, including the early returns
    // for a missing light or a viewer behind the plane. In kNoDiscard mode there is nothing to put
    // back.
    ~StateSaver() {
        if (m_Mode == kStencilDiscard) {
            m_Render->SetState(YXRENDERSTATE_STENCILMASK, m_Mask);
            // Stencil testing was switched on by the pre-render callback, so it goes off again
            // here, unless the scene already had it on before the owner was drawn.
            if (!m_StencilWasOn)
                m_Render->SetState(YXRENDERSTATE_STENCILENABLE, 0);
        } else if (m_Mode == kClipDiscard) {
            // Planes the scene had on stay as it had them, not all four.
            m_Render->SetState(YXRENDERSTATE_CLIPPLANEENABLE, m_ClipPlanes);
        }
    }
    // A copy would run the destructor a second time and write the states back twice, so copying is
    // forbidden.
    StateSaver(const StateSaver &) = delete;
    StateSaver &operator=(const StateSaver &) = delete;
    DWORD WriteMask() const { return m_WriteMask; }

private:
    ZM2_3D::ZMRenderContext *m_Render;
    int m_Mode;
    DWORD m_Mask;
    DWORD m_WriteMask;
    bool m_StencilWasOn;
    DWORD m_ClipPlanes;
};

// Whether the entity's box lies (at least partly) on the positive side of every plane.
bool FacesPlanes(ZM3dEntity *iEntity, const YxPlane iPlanes[4]) {
    const YxBbox &box = iEntity->GetBoundingBox(TRUE);
    const YxMatrix &world = iEntity->GetWorldMatrix();
    // One plane with the whole box behind it is enough to reject the entity, as its shadow then
    // falls beyond that edge of the owner.
    for (int p = 0; p < 4; ++p)
        if (iPlanes[p].Classify(box, world) < 0)
            return false;
    return true;
}

// States for a flat, blended, untextured draw. Depth is tested but not written, and culling is off
// because flattening a closed mesh leaves triangles facing both ways. With no texture the vertex
// colour alone decides the result.
void ShadowStates(ZM2_3D::ZMRenderContext *iRender) {
    const DWORD states[][2] = {{YXRENDERSTATE_ZWRITEENABLE, 0},
                               {YXRENDERSTATE_CULLMODE, YXCULL_NONE},
                               {YXRENDERSTATE_SRCBLEND, YXBLEND_SRCALPHA},
                               {YXRENDERSTATE_DESTBLEND, YXBLEND_INVSRCALPHA},
                               {YXRENDERSTATE_ALPHABLENDENABLE, 1}};
    for (const auto &state : states)
        iRender->SetState(state[0], state[1]);
    iRender->SetTexture(nullptr);
}

// Lets through the pixels that carry the owner's bit. Both the reference and the stored value are
// masked with iBit before they are compared: with bit 0x04 the reference 255 becomes 4, so a
// stored 0x05 passes (4 == 4) and a stored 0x03 fails (0 != 4). The pass operation is "keep", so
// drawing a shadow does not wipe the mark that the next caster needs.
void UseOwnerBit(ZM2_3D::ZMRenderContext *iRender, DWORD iBit) {
    const DWORD states[][2] = {
        {YXRENDERSTATE_STENCILENABLE, 1},       {YXRENDERSTATE_STENCILPASS, kStencilKeep},
        {YXRENDERSTATE_STENCILREF, 255},        {YXRENDERSTATE_STENCILMASK, iBit},
        {YXRENDERSTATE_STENCILWRITEMASK, iBit}, {YXRENDERSTATE_STENCILFUNC, YXCMP_EQUAL}};
    for (const auto &state : states)
        iRender->SetState(state[0], state[1]);
}

// With the setting off, shadows may run past the owner's edges. With it on, ZMDiscardMode picks
// the method from the render context, and the result must reach both StateSaver and the set-up
// code so that what is changed is also restored.
int DiscardMode(ZMBehavior *iBlock, ZM2_3D::ZMRenderContext *iRender) {
    return ReadLocal<BOOL>(iBlock, kDiscard, TRUE) ? ZMDiscardMode(iRender) : int(kNoDiscard);
}

// Adapts the engine's callback signature and drops the returned int. The context is cast without a
// check, so the callback relies on being called with a ZM2_3D context.
void PreRenderThunk(ZMRenderContext *iRender, ZMRenderObject *iOwner, void *) {
    if (auto *owner = dynamic_cast<ZM3dEntity *>(iOwner))
        ZMPlanarShadowPreRender(static_cast<ZM2_3D::ZMRenderContext *>(iRender), owner);
}

// The argument carries the block's id, not a pointer, and the callback looks the block up again at
// drawing time.
void PostRenderThunk(ZMRenderContext *iRender, ZMRenderObject *iOwner, void *iArgument) {
    if (auto *owner = dynamic_cast<ZM3dEntity *>(iOwner))
        ZMPlanarShadowPostRender(static_cast<ZM2_3D::ZMRenderContext *>(iRender), owner,
                                 ZMBehaviorOfArgument(iArgument));
}

// Each position through the full matrix, divided by its w.
void FlattenVertices(const YxMatrix &iMatrix, const BYTE *iPositions, int iStride, int iCount,
                     YxPrimitiveData *ioData) {
    auto *out = static_cast<BYTE *>(ioData->Positions.Ptr);
    for (int i = 0; i < iCount; ++i) {
        YxVector p;
        std::memcpy(&p, iPositions + size_t(i) * iStride, sizeof(p));
        YxVector4 h;
        Yx3DMultiplyMatrixVector4(&h, iMatrix, &p);
        // A w of 0 has no finite projection; the factor 1 avoids a division by zero and leaves the
        // coordinates undivided.
        const float w = h.w != 0 ? 1.0f / h.w : 1.0f;
        const YxVector flat(h.x * w, h.y * w, h.z * w);
        std::memcpy(out + size_t(i) * ioData->Positions.Stride, &flat, sizeof(flat));
    }
}

// Works in the owner's space throughout: the light is brought there, the flattening matrix is
// built there, and the vertices end there. No world matrix is set, so the draw relies on the
// owner's still being the current one.
void DrawShadowMesh(const ShadowDraw &iDraw, ZM3dEntity *iObject, ZMMesh *iMesh) {
    const int faces = iMesh->GetFaceCount();
    const int vertices = iMesh->GetVertexCount();
    if (faces == 0 || vertices == 0)
        return;
    YxVector light;
    if (iDraw.directional) {
        const YxVector axis(0, 0, 1);
        // The light's z axis, expressed in the owner's space, is the direction of the rays. It is
        // normalized afterwards because a scaled owner changes its length.
        iDraw.light->TransformVector(&light, &axis, iDraw.owner);
        light = Normalize(light);
    } else {
        iDraw.light->GetPosition(&light, iDraw.owner);
    }
    YxMatrix flatten;
    // When no flattening matrix can be made for this light and normal, the mesh casts nothing.
    if (!ZMPlanarShadowMatrix(iDraw.normal, YxVector(0, 0, 0), light, iDraw.directional, flatten))
        return;
    YxMatrix full;
    // Read from right to left: the object's local space to world, world to the owner's local
    // space, then the projection onto the plane. Multiplying once here saves three transforms per
    // vertex.
    Yx3DMultiplyMatrix4(full, flatten, iDraw.owner->GetInverseWorldMatrix() * iObject->GetWorldMatrix());
    ZMDWORD stride = 0;
    // A mesh that gives no positions leaves data null and shares the exit below with a failed
    // vertex request.
    const auto *positions = static_cast<const BYTE *>(iMesh->GetPositionsPtr(&stride));
    YxPrimitiveData *data =
        positions ? iDraw.render->GetDrawPrimitiveStructure(kShadowVertices, vertices) : nullptr;
    if (!data)
        return;
    FlattenVertices(full, positions, int(stride), vertices, data);
    // One source colour is spread over all the vertices.
    YxFillStridedStructure(vertices, data->Colors, sizeof(DWORD), &iDraw.color);
    ShadowStates(iDraw.render);
    // Vertices were written in the mesh's own order, one for one, so its face indices can be used
    // unchanged, three to a face.
    iDraw.render->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, iMesh->GetFacesIndices(), faces * 3, data);
}

// The entity's current mesh, when it shows, under the frame's test.
void DrawCurrentMesh(const ShadowDraw &iDraw, ZM3dEntity *iEntity, const YxPlane iPlanes[4]) {
    ZMMesh *mesh = iEntity->GetCurrentMesh();
    if (mesh && mesh->IsVisible() && (iDraw.directional || FacesPlanes(iEntity, iPlanes)))
        DrawShadowMesh(iDraw, iEntity, mesh);
}

// A mesh handed in by the group walk is drawn by itself, without a look at its visibility flag or
// at the entity's children. Without one, the caster's current mesh is drawn and then those of its
// hierarchy.
void DrawCaster(const ShadowDraw &iDraw, ZM3dEntity *iCaster, ZMMesh *iMesh, const YxPlane iPlanes[4]) {
    if (iMesh) {
        if (iDraw.directional || FacesPlanes(iCaster, iPlanes))
            DrawShadowMesh(iDraw, iCaster, iMesh);
        return;
    }
    DrawCurrentMesh(iDraw, iCaster, iPlanes);
    // HierarchyParser starts at null and returns null at the end. Each child is tested for itself,
    // since the caster being visible says nothing about its descendants.
    for (ZM3dEntity *child = iCaster->HierarchyParser(nullptr); child;
         child = iCaster->HierarchyParser(child))
        if (child->IsVisible() && !child->IsHiddenByParent())
            DrawCurrentMesh(iDraw, child, iPlanes);
}

} // namespace

ZMObjectDeclaration *PlanarShadowDeclaration() {
    return DeclareBlock({"Planar Shadow", ZMGUID(0x731072fa, 0x56cf087f),
                         "Display planars shadows of selected objects projected from a light.",
                         "Visuals/Shadows", ZMCID_3DENTITY, CreatePlanarShadowPrototype});
}

ZMERROR CreatePlanarShadowPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Planar Shadow",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "Shadowing Group(s)", GUID_FILTER, "1"},
                           {kInput, "Light", GUID_LIGHT},
                           {kInput, "Color", GUID_COLOR, "0, 0, 0, 255"},
                           {kInput, "Plane Normal", GUID_VECTOR, "0,1,0"},
                           {kSetting, "Discard Off Plane Shadow", GUID_BOOL, "TRUE"}},
                          0x40000,
                          ZMPlanarShadow},
                         oPrototype);
}

// Runs each frame while active. Off is tested first and ends the block; nothing has to be
// detached, because the callbacks last a single frame and simply stop being attached.
int ZMPlanarShadow(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kExitOff);
        return ZMBR_OK;
    }
    if (TakeInput(block, kOn))
        block->ActivateOutput(kExitOn);
    ZM3dEntity *owner = TargetEntity(block);
    // Staying active without an owner lets the shadow appear as soon as a target exists.
    if (!owner)
        return ZMBR_ACTIVATENEXTFRAME;
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iContext.MainRenderContext);
    int stencil = 0;
    // With no ZM2_3D context the stencil depth stays 0, so the marking callback is not attached.
    if (render)
        render->GetPixelFormat(nullptr, nullptr, &stencil);
    // Unbatched: both must run right beside the owner's own draw.
    if (ReadLocal<BOOL>(block, kDiscard, TRUE) && stencil > 0)
        owner->AttachPreRenderCallBack(PreRenderThunk, nullptr, TRUE, TRUE);
    // Attached even without stencil marking, since this callback does the drawing and can also
    // clip by planes or not at all.
    owner->AttachPostRenderCallBack(PostRenderThunk, ZMBehaviorArgument(block->GetID()), TRUE, TRUE);
    return ZMBR_ACTIVATENEXTFRAME;
}

int ZMPlanarShadowPreRender(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iOwner) {
    // Has to be read before the test is enabled two lines below, or the flag would always say
    // "on".
    const bool wasOn = iRender->GetState(YXRENDERSTATE_STENCILENABLE) != 0;
    iOwner->SetFlags(wasOn ? iOwner->GetFlags() | kStencilWasOn : iOwner->GetFlags() & ~kStencilWasOn);
    iRender->SetState(YXRENDERSTATE_STENCILENABLE, 1);
    // The bit goes into the write mask in both branches, where the post-render callback's
    // StateSaver finds it again.
    const DWORD bit = ZMTakeStencilBit(iRender);
    // A stencil test the scene already runs stays in force with its own function, reference and
    // read mask; just the writable bits change.
    if (wasOn) {
        iRender->SetState(YXRENDERSTATE_STENCILWRITEMASK, bit);
    } else {
        // With no test running, every fragment passes and the reference 255 goes through the write
        // mask, so one bit is set and the rest survive: bit 0x08 over a stored 0x01 gives 0x09.
        const DWORD states[][2] = {{YXRENDERSTATE_STENCILREF, 255},
                                   {YXRENDERSTATE_STENCILMASK, 0},
                                   {YXRENDERSTATE_STENCILWRITEMASK, bit},
                                   {YXRENDERSTATE_STENCILFUNC, YXCMP_ALWAYS}};
        for (const auto &state : states)
            iRender->SetState(state[0], state[1]);
    }
    // Pixels that fail the stencil or depth test keep their value, so parts of the owner hidden
    // behind nearer objects are not marked and receive no shadow.
    iRender->SetState(YXRENDERSTATE_STENCILFAIL, kStencilKeep);
    iRender->SetState(YXRENDERSTATE_STENCILZFAIL, kStencilKeep);
    iRender->SetState(YXRENDERSTATE_STENCILPASS, kStencilReplace);
    return 1;
}

int ZMPlanarShadowPostRender(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iOwner, ZM_ID iBehavior) {
    auto *block = dynamic_cast<ZMBehavior *>(iOwner->GetContext()->GetObject(iBehavior));
    if (!block)
        return 1;
    const int mode = DiscardMode(block, iRender);
    // Declared ahead of the returns below so that they restore the states too.
    const StateSaver saver(iRender, iOwner, mode);
    const int groups = ReadInput(block, kGroups, 1);
    auto *light = dynamic_cast<ZMLight *>(block->GetInputParameterObject(kLight));
    if (!light)
        return 1;
    // The fallback colour has alpha 0, which under source-alpha blending leaves the picture
    // unchanged.
    ShadowDraw draw{iRender,
                    iOwner,
                    light,
                    ReadInput(block, kColor, YxColor(0, 0, 0, 0)).GetRGBA(),
                    ZMUnitNormal(ReadInput(block, kNormal, YxVector(0, 1, 0))),
                    light->GetType() == YX_LIGHTDIREC};
    if (!ZMViewerInFront(iRender, iOwner, draw.normal))
        return 1;
    YxVector lightPosition;
    // Asked without a reference entity, unlike in DrawShadowMesh: the edge planes are compared
    // with boxes placed by world matrices, so they need the light in world space.
    light->GetPosition(&lightPosition);
    YxPlane planes[4];
    ZMEdgePlanes(iOwner, draw.normal, lightPosition, planes);
    // From here the stencil goes from marking to testing: the bit written under the owner becomes
    // the condition for drawing.
    if (mode == kStencilDiscard)
        UseOwnerBit(iRender, saver.WriteMask());
    else if (mode == kClipDiscard)
        ZMSetEdgeClipPlanes(iRender, planes);
    const YxMatrix projection = iRender->GetProjectionTransformationMatrix();
    YxMatrix biased = projection;
    // In a Direct3D-style perspective matrix this entry affects depth alone, not the place on
    // screen. With near 1 and far 100, a point at distance 10 moves from depth 0.9091 to about
    // 0.9086, slightly nearer than the owner's surface, so the coplanar shadow does not flicker
    // against it.
    biased[3][2] *= kDepthBias;
    iRender->SetProjectionTransformationMatrix(biased);
    ZMForEachGroupMember(iOwner->GetContext(), kCasterAttribute, groups, nullptr,
                         [&](ZM3dEntity *iCaster, ZMMesh *iMesh) {
                             // DrawCaster does not test the caster itself, so a hidden one must be
                             // stopped here.
                             if (iCaster->IsVisible() && !iCaster->IsHiddenByParent())
                                 DrawCaster(draw, iCaster, iMesh, planes);
                         });
    // The unscaled copy goes back, so the bias does not affect what is drawn after the shadows.
    iRender->SetProjectionTransformationMatrix(projection);
    return 1;
}

} // namespace Visuals
