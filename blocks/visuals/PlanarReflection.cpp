// "Planar Reflection": just before its owner, a flat entity, is drawn, the
// objects of the reflection groups are drawn once more mirrored about the
// owner's plane, the lights mirrored with them, kept inside the owner's
// pixels by a stencil bit or inside four clip planes.

#include "blocks/visuals/Visuals_internal.h"
#include "blocks/visuals/ZMPlanarGeometry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderedScene.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <vector>

namespace Visuals {
namespace {

// Draws a mirror image by rendering objects a second time under a reflected world matrix.
// ZMPlanarReflection attaches the pre-render callback for its target on each run, and
// ZMPlanarReflectionPreRender does the work when the owner is about to be drawn: it builds the
// mirror matrix, limits the drawing area, mirrors the lights and draws each group member through
// DrawReflection. It borrows shared state for this, such as lights, batching, stencil, clip planes
// and the world matrix, so the order of setting and putting back matters.
enum Input { kOn, kOff };
enum Output { kExitOn, kExitOff };
enum Parameter { kGroups, kNormal };
enum Setting { kDiscard };

constexpr const char *kReflectedAttribute = "Reflected Object";
constexpr DWORD kStencilKeep = 1;
constexpr DWORD kStencilReplace = 3;

void SetStates(ZM2_3D::ZMRenderContext *iRender, std::initializer_list<std::pair<DWORD, DWORD>> iStates) {
    for (const auto &state : iStates)
        iRender->SetState(state.first, state.second);
}

// The owner's pixels get the bit; what follows draws only where it is set.
void MarkOwner(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iOwner) {
    // The reference 255 has all bits set, so the write mask alone decides what is stored. With a
    // bit of 4 the pass writes 4 and leaves the other bits as they were.
    const DWORD bit = ZMTakeStencilBit(iRender);
    SetStates(iRender, {{YXRENDERSTATE_STENCILENABLE, 1},
                        {YXRENDERSTATE_STENCILREF, 255},
                        {YXRENDERSTATE_STENCILWRITEMASK, bit},
                        {YXRENDERSTATE_STENCILFUNC, YXCMP_ALWAYS},
                        {YXRENDERSTATE_STENCILFAIL, kStencilKeep},
                        {YXRENDERSTATE_STENCILZFAIL, kStencilKeep},
                        {YXRENDERSTATE_STENCILPASS, kStencilReplace}});
    // For this one draw the owner goes into the stencil buffer only. Pixels that fail the depth
    // test are kept unmarked, so a covered part of the owner shows no reflection.
    iOwner->ModifyMoveableFlags(YX_MOVEABLE_STENCILONLY, 0);
    if (ZMMesh *mesh = iOwner->GetCurrentMesh())
        mesh->Render(iRender, iOwner);
    iOwner->ModifyMoveableFlags(0, YX_MOVEABLE_STENCILONLY);
    // From here nothing more is written to the stencil: with a bit of 4, a pixel passes when
    // (stencil & 4) equals (255 & 4).
    SetStates(iRender, {{YXRENDERSTATE_STENCILPASS, kStencilKeep},
                        {YXRENDERSTATE_STENCILREF, 255},
                        {YXRENDERSTATE_STENCILMASK, bit},
                        {YXRENDERSTATE_STENCILFUNC, YXCMP_EQUAL}});
}

// The lights of the context mirrored while the reflection is drawn.
class MirroredLights {
public:
    MirroredLights(ZM2_3D::ZMRenderContext *iRender, ZMContext *iContext, const YxMatrix &iMirror)
        : m_Render(iRender) {
        const XObjectPointerArray &lights = iContext->GetObjectListByType(ZMCID_LIGHT, TRUE);
        // Saves the matrices before the next loop moves the first light, so that no saved matrix
        // can already hold the effect of another light's move.
        for (int i = 0; i < lights.Size(); ++i)
            if (auto *light = dynamic_cast<ZM3dEntity *>(lights[i]))
                m_Lights.push_back({light, light->GetWorldMatrix()});
        for (const Saved &saved : m_Lights)
            saved.light->SetWorldMatrix(iMirror * saved.world, TRUE);
        Apply();
    }
    // Puts the lights back when the scope ends and sets them up again; otherwise the owner and
    // what follows would be lit from the mirrored positions.
    ~MirroredLights() {
        for (const Saved &saved : m_Lights)
            saved.light->SetWorldMatrix(saved.world, TRUE);
        Apply();
    }
    // A copy would move the lights back a second time from its own destructor.
    MirroredLights(const MirroredLights &) = delete;
    MirroredLights &operator=(const MirroredLights &) = delete;

private:
    struct Saved {
        ZM3dEntity *light;
        YxMatrix world;
    };
    // Changed light matrices reach the rasterizer only through this call, so it follows both the
    // mirroring and the putting back. It is skipped with no lights or no rendered scene.
    void Apply() {
        if (!m_Lights.empty() && m_Render->GetRenderedScene())
            m_Render->GetRenderedScene()->SetupLights(m_Render->GetRasterizerContext());
    }
    ZM2_3D::ZMRenderContext *m_Render;
    std::vector<Saved> m_Lights;
};

// Drawn with the mirrored matrix and the culling it needs.
void DrawMirrored(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iEntity, const YxMatrix &iMirror,
                  bool iShown) {
    iRender->SetWorldTransformationMatrix(iMirror * iEntity->GetWorldMatrix());
    const ZMDWORD flags = iEntity->GetMoveableFlags();
    // A mirror turns the winding of triangles around, so the flag is flipped, not set: an entity
    // whose own matrix is already mirrored has it cleared, as two reflections cancel out.
    iEntity->SetMoveableFlags(flags ^ YX_MOVEABLE_INDIRECTMATRIX);
    if (iShown)
        iEntity->Render(iRender, ZMRENDER_MATRIXSET);
    iEntity->SetMoveableFlags(flags);
}

// The override mesh shown in place of the object's own, for this draw only.
void DrawWithMesh(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iObject, ZMMesh *iMesh,
                  const YxMatrix &iMirror) {
    // Remembers whether the object already had this mesh, since only a mesh added for this draw
    // may be removed again.
    bool owned = false;
    for (int i = 0; i < iObject->GetMeshCount() && !owned; ++i)
        owned = iObject->GetMesh(i) == iMesh;
    ZMMesh *current = iObject->GetCurrentMesh();
    iObject->SetCurrentMesh(iMesh, TRUE);
    DrawMirrored(iRender, iObject, iMirror, true);
    if (!owned)
        iObject->RemoveMesh(iMesh);
    // Comes after the removal, so that the object's earlier current mesh has the last word.
    iObject->SetCurrentMesh(current, FALSE);
}

// An override mesh stands for the whole object: its children are not drawn and its visibility is
// not asked. Without one, the object and its descendants are drawn, each by its own visibility, so
// a hidden object can still have visible children reflected.
void DrawReflection(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iObject, ZMMesh *iMesh,
                    const YxMatrix &iMirror) {
    if (iMesh) {
        DrawWithMesh(iRender, iObject, iMesh, iMirror);
        return;
    }
    DrawMirrored(iRender, iObject, iMirror, iObject->IsVisible());
    for (ZM3dEntity *child = iObject->HierarchyParser(nullptr); child;
         child = iObject->HierarchyParser(child))
        DrawMirrored(iRender, child, iMirror, child->IsVisible() && !child->IsHiddenByParent());
}

void PreRenderThunk(ZMRenderContext *iRender, ZMRenderObject *iOwner, void *iArgument) {
    if (auto *owner = dynamic_cast<ZM3dEntity *>(iOwner))
        ZMPlanarReflectionPreRender(static_cast<ZM2_3D::ZMRenderContext *>(iRender), owner,
                                    ZMBehaviorOfArgument(iArgument));
}

} // namespace

ZMObjectDeclaration *PlanarReflectionDeclaration() {
    return DeclareBlock({"Planar Reflection", ZMGUID(0x44fe1b3c, 0x29ba3445),
                         "Creates a reflection on a plane of objects in a group.", "Visuals/FX",
                         ZMCID_3DENTITY, CreatePlanarReflectionPrototype});
}

ZMERROR CreatePlanarReflectionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Planar Reflection",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "Reflection Group(s)", GUID_FILTER, "1"},
                           {kInput, "Plane Normal", GUID_VECTOR, "0,1,0"},
                           {kSetting, "Discard Off Mirror Reflection", GUID_BOOL, "TRUE"}},
                          0x40000,
                          ZMPlanarReflection},
                         oPrototype);
}

int ZMPlanarReflection(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Off returns before the callback is attached; nothing needs to be detached here, because the
    // attachment is renewed on each run.
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kExitOff);
        return ZMBR_OK;
    }
    if (TakeInput(block, kOn))
        block->ActivateOutput(kExitOn);
    // Unbatched: the reflection must be drawn right before the owner itself.
    if (ZM3dEntity *owner = TargetEntity(block))
        owner->AttachPreRenderCallBack(PreRenderThunk, ZMBehaviorArgument(block->GetID()), TRUE, TRUE);
    return ZMBR_ACTIVATENEXTFRAME;
}

int ZMPlanarReflectionPreRender(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iOwner, ZM_ID iBehavior) {
    auto *block = dynamic_cast<ZMBehavior *>(iOwner->GetContext()->GetObject(iBehavior));
    if (!block)
        return 1;
    // Read before MarkOwner or the clip planes change them, so that the end of the function can
    // put them back.
    const DWORD stencilWasOn = iRender->GetState(YXRENDERSTATE_STENCILENABLE);
    const DWORD clipPlanesWereOn = iRender->GetState(YXRENDERSTATE_CLIPPLANEENABLE);
    const int groups = ReadInput(block, kGroups, 1);
    const YxVector normal = ReadInput(block, kNormal, YxVector(0, 1, 0));
    // Seen from behind, the plane shows no reflection.
    if (!ZMViewerInFront(iRender, iOwner, normal))
        return 1;
    YxVector worldNormal;
    iOwner->TransformVector(&worldNormal, &normal);
    // A scaled owner gives a normal of another length, and the dot product below is the plane's
    // distance only for a unit normal. For an owner at height 2 with normal (0, 1, 0) it is 2, and
    // a point at height 5 is mirrored to -1.
    worldNormal = ZMUnitNormal(worldNormal);
    YxVector origin;
    iOwner->GetPosition(&origin);
    const YxMatrix mirror = ZMReflectionMatrix(worldNormal, DotProduct(origin, worldNormal));
    // With the setting off, the image is not cut and may show beyond the owner's outline.
    const int mode = ReadLocal<BOOL>(block, kDiscard, TRUE) ? ZMDiscardMode(iRender) : int(kNoDiscard);
    if (mode == kStencilDiscard) {
        MarkOwner(iRender, iOwner);
    } else if (mode == kClipDiscard) {
        YxVector eye(0, 0, 0);
        if (ZM3dEntity *viewpoint = iRender->GetViewpoint())
            viewpoint->GetPosition(&eye);
        YxPlane planes[4];
        ZMEdgePlanes(iOwner, normal, eye, planes);
        ZMSetEdgeClipPlanes(iRender, planes);
    }
    {
        // Drawn now, under the mirrored matrices, not handed to a batch that draws them later as they are.
        const BOOL batching = iRender->IsBatchingActive();
        iRender->SetBatchingActive(FALSE);
        // Lives until the closing brace, so the lights are back in place before the owner is
        // drawn.
        const MirroredLights lights(iRender, iOwner->GetContext(), mirror);
        ZMForEachGroupMember(
            iOwner->GetContext(), kReflectedAttribute, groups, iOwner,
            [&](ZM3dEntity *iObject, ZMMesh *iMesh) { DrawReflection(iRender, iObject, iMesh, mirror); });
        iRender->SetBatchingActive(batching);
    }
    // Switched off only if it was off before; a scene that had the stencil test on keeps it on.
    if (mode == kStencilDiscard && stencilWasOn == 0)
        iRender->SetState(YXRENDERSTATE_STENCILENABLE, 0);
    // Planes the scene had on stay as it had them, not all four.
    if (mode == kClipDiscard)
        iRender->SetState(YXRENDERSTATE_CLIPPLANEENABLE, clipPlanesWereOn);
    // The last mirrored draw left its matrix on the context, and the owner is drawn next.
    iRender->SetWorldTransformationMatrix(iOwner->GetWorldMatrix());
    return 1;
}

} // namespace Visuals
