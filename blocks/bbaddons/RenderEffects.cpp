// "Volumetric Fog", "Replace Rendering" and "Gauge": blocks that change how
// objects are drawn through temporary render callbacks, or by reshaping a
// 2D entity's rectangles.

#include "blocks/bbaddons/BBAddons_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMScene.h"
#include "foundation/geometry/YxRect.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMSprite.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace BBAddons {
namespace {

// The values are positions in the input list of CreateVolumetricFogPrototype, so an input added or
// moved there must be moved here too. ReplaceParameter and GaugeParameter follow their own
// prototypes in the same way.
enum FogParameter { kFogMaterial, kFogDensity, kFogGroup };
enum ReplaceParameter { kInMaterial, kOutMaterial };
enum GaugeParameter { kProgression, kOrientation, kStretch };
// Only kAttachedRect is declared by the prototype. The kPreviousTarget slot is created and removed
// by FollowTarget, so it must stay last, and a local count of 1 or 2 tells whether it exists.
enum GaugeLocal { kAttachedRect, kPreviousTarget };

// Input 1 stops the block, input 0 starts it; FALSE when it stopped.
bool OnOff(ZMBehavior *iBlock) {
    // Stop is tested first, so the block stops when both inputs are active at once.
    if (TakeInput(iBlock, 1)) {
        iBlock->ActivateOutput(1);
        return false;
    }
    if (TakeInput(iBlock, 0))
        iBlock->ActivateOutput(0);
    // Also reached when neither input is active, which is how a block that asked for the next
    // frame keeps running.
    return true;
}

// Render callbacks carry the block as an id packed into the pointer argument, not as an address.
// The block is looked up again when the callback runs, and BlockOf undoes the packing.
void *AsArgument(ZM_ID iID) {
    return reinterpret_cast<void *>(static_cast<uintptr_t>(iID));
}

ZMBehavior *BlockOf(ZMObject *iAnyObject, void *iArgument) {
    const auto id = ZM_ID(reinterpret_cast<uintptr_t>(iArgument));
    // Gives null when the id does not lead to a behavior, so callers must test the result before
    // reading parameters from it.
    return dynamic_cast<ZMBehavior *>(iAnyObject->GetContext()->GetObject(id));
}

// Here the argument is the block pointer itself, as ZMVolumetricFog attaches it, and not an id for
// BlockOf. An object that is not a 3D entity becomes null, which ZMVolumetricFogRender accepts.
void FogRender(ZMRenderContext *iRender, ZMRenderObject *iObject, void *iBehavior) {
    ZMVolumetricFogRender(iRender, dynamic_cast<ZM3dEntity *>(iObject), static_cast<ZMBehavior *>(iBehavior));
}

// The fog channel of the mesh, added with its blend the first time.
int FogChannel(ZMMesh *iMesh, ZMMaterial *iMaterial) {
    int channel = iMesh->GetChannelByMaterial(iMaterial);
    // A negative index means the mesh has no channel for this material yet. The channel stays on
    // the mesh, so later frames find it here and do not add another.
    if (channel < 0) {
        channel = iMesh->AddChannel(iMaterial, FALSE);
        // The blend gives fog + scene * (1 - fog), which brightens without passing full intensity:
        // fog 0.25 over scene 0.8 gives 0.25 + 0.8 * 0.75 = 0.85.
        iMesh->SetChannelSourceBlend(channel, YXBLEND_ONE);
        iMesh->SetChannelDestBlend(channel, YXBLEND_INVSRCCOLOR);
    }
    return channel;
}

// The forward call puts the out material in place of the in material, and the backward call
// reverses it. The two must bracket one drawing, because the mesh itself is changed in between.
void SwapMaterials(ZMBehavior *iBlock, ZMMesh *iMesh, bool iForward) {
    auto *in = dynamic_cast<ZMMaterial *>(iBlock->GetInputParameterObject(kInMaterial));
    auto *out = dynamic_cast<ZMMaterial *>(iBlock->GetInputParameterObject(kOutMaterial));
    if (!iMesh)
        return;
    if (iForward)
        iMesh->ReplaceMaterial(in, out, FALSE);
    else
        iMesh->ReplaceMaterial(out, in, FALSE);
}

// The mesh is taken from the entity at the time of the call, and the block is found through the
// entity's context. If either is missing, nothing is swapped.
void ObjectSwap(ZMRenderContext *, ZMRenderObject *iObject, void *iArgument, bool iForward) {
    auto *entity = dynamic_cast<ZM3dEntity *>(iObject);
    if (!entity)
        return;
    if (ZMBehavior *block = BlockOf(entity, iArgument))
        SwapMaterials(block, entity->GetCurrentMesh(), iForward);
}

void MeshSwap(ZMMesh *iMesh, void *iArgument, bool iForward) {
    if (!iMesh)
        return;
    if (ZMBehavior *block = BlockOf(iMesh, iArgument))
        SwapMaterials(block, iMesh, iForward);
}

// Adapts the callback signature to the public function, whose int result is dropped. A failed cast
// passes null, and ObjectSwap then does nothing.
void ObjectPreRender(ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument) {
    ZMReplaceMaterialPreRender(iRender, dynamic_cast<ZM3dEntity *>(iObject), iArgument);
}

void ObjectPostRender(ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument) {
    ZMReplaceMaterialPostRender(iRender, dynamic_cast<ZM3dEntity *>(iObject), iArgument);
}

// The class id test is what makes the static_cast valid. Anything that is not a 2D entity comes
// back as null.
ZM2dEntity *Entity2D(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_2DENTITY) ? static_cast<ZM2dEntity *>(iObject) : nullptr;
}

// The rectangle is read in the coordinate mode the entity uses now, and nothing in the result
// records which one. PutRect chooses by the same test, so the mode must not change between saving
// a rectangle and writing it back.
YxRect RectOf(ZM2dEntity *iEntity) {
    YxRect rect(0, 0, 0, 0);
    if (iEntity->IsHomogeneousCoordinates())
        iEntity->GetHomogeneousRect(rect);
    else
        iEntity->GetRect(rect);
    return rect;
}

void PutRect(ZM2dEntity *iEntity, const YxRect &iRect) {
    if (iEntity->IsHomogeneousCoordinates())
        iEntity->SetHomogeneousRect(iRect);
    else
        iEntity->SetRect(iRect);
}

// Overwrites the single saved rectangle. A target that is not a 2D entity leaves the earlier value
// in place.
void SaveRect(ZMBehavior *iBlock, ZMObject *iTarget) {
    if (ZM2dEntity *entity = Entity2D(iTarget))
        WriteLocal(iBlock, kAttachedRect, RectOf(entity));
}

// Signed fractions of the full width and height. The value 1 leaves an axis whole, and a negative
// value makes BarRect measure from the starting edge in the opposite direction.
struct GaugeFactors {
    float x = 1;
    float y = 1;
};

// The bar rectangle of the orientation, its factors with it.
std::pair<YxRect, GaugeFactors> BarRect(const YxRect &iRect, float iP, int iOrientation) {
    const float w = iRect.right - iRect.left;
    const float h = iRect.bottom - iRect.top;
    YxRect bar = iRect;
    GaugeFactors f;
    switch (iOrientation) {
    case 1:
        // Shrinks both axes around the centre. A rectangle from 0 to 100 at progress 0.5 moves its
        // left edge to 25, and the width of 50 then puts the right edge at 75.
        f.x = f.y = iP;
        bar.left += w * (1 - iP) * 0.5f;
        bar.top += h * (1 - iP) * 0.5f;
        break;
    case 2:
        f.x = -iP;
        break;
    case 4:
        // The left edge stays and the right one moves: from 0 to 100 at progress 0.3, the bar ends
        // at 30.
        f.x = iP;
        break;
    case 8:
        f.y = -iP;
        break;
    case 16:
        f.y = iP;
        break;
    case 32:
        f.y = iP;
        // Half of the missing height goes above the bar, which keeps it centred vertically. With
        // height 40 and progress 0.25, the top moves down by 15 and the bar is 10 high.
        bar.top += h * (1 - iP) * 0.5f;
        break;
    case 64:
        f.x = iP;
        bar.left += w * (1 - iP) * 0.5f;
        break;
    // An orientation outside the listed values, including a sum of several, leaves the factors at
    // 1 and so gives the full rectangle.
    default:
        break;
    }
    bar.right = bar.left + w * f.x;
    bar.bottom = bar.top + h * f.y;
    // A negative factor puts the far edge before the near one. Swapping them keeps left <= right,
    // and the next test does the same for top and bottom.
    if (bar.right < bar.left)
        std::swap(bar.left, bar.right);
    if (bar.bottom < bar.top)
        std::swap(bar.top, bar.bottom);
    return {bar, f};
}

// Picks the part of the image that matches the bar, so that the picture is cropped and not
// squeezed. The factors must come from BarRect for the same orientation.
YxRect CutSource(ZM2dEntity *iEntity, const GaugeFactors &iF, int iOrientation) {
    // Sprites are cut in pixels and other 2D entities in fractions of the image, hence the size of
    // 1 for the latter.
    float width = 1;
    float height = 1;
    if (ZMIsChildClassOf(iEntity, ZMCID_SPRITE)) {
        auto *sprite = static_cast<ZMSprite *>(iEntity);
        width = float(sprite->GetWidth());
        height = float(sprite->GetHeight());
    }
    YxRect source(0, 0, 0, 0);
    // These are bit tests, while BarRect compares whole values. For a combined orientation such as
    // 0x60 the factors are both 1, so each offset comes to 0 and the full image is used.
    if (iOrientation & 0x20)
        source.top = height * (1 - iF.y) * 0.5f;
    // Centres the cut horizontally: a sprite 200 wide at factor 0.5 starts at 50 and ends at 150.
    if (iOrientation & 0x40)
        source.left = (1 - iF.x) * width * 0.5f;
    if (iOrientation & 0x1) {
        source.left += (1 - iF.x) * width * 0.5f;
        source.top += height * (1 - iF.y) * 0.5f;
    }
    // The sign only carries the direction of the bar, so the size of the cut uses the absolute
    // value.
    source.right = source.left + std::fabs(iF.x) * width;
    source.bottom = source.top + std::fabs(iF.y) * height;
    return source;
}

// Input parameter edits may have changed the target: the previous one gets
// its rectangle back and the new one's is kept.
void FollowTarget(ZMBehavior *iBlock) {
    ZMObject *current = iBlock->GetTarget();
    ZMObject *previous = nullptr;
    const int locals = iBlock->GetLocalParameterCount();
    if (iBlock->GetTargetParameter()) {
        // No slot for the previous target exists yet, so until now the block worked on its owner.
        // The owner is the one to restore, and the slot is created for later edits.
        if (locals == 1) {
            previous = Entity2D(iBlock->GetOwner());
            iBlock->CreateLocalParameter("", GUID_2DENTITY);
        } else {
            previous = iBlock->GetLocalParameterObject(kPreviousTarget);
            // The edit concerned another parameter. Saving again now would store the bar's present
            // rectangle as the full one.
            if (previous == current)
                return;
        }
        iBlock->SetLocalParameterObject(kPreviousTarget, current);
    } else if (locals == 2) {
        // The target parameter is gone. The remembered entity is read before its slot is
        // destroyed, which brings the count back to 1.
        previous = iBlock->GetLocalParameterObject(kPreviousTarget);
        iBlock->GetContext()->DestroyObject(iBlock->RemoveLocalParameter(kPreviousTarget));
    }
    if (previous == current)
        return;
    // The order matters: the restore may read the saved rectangle, which SaveRect then overwrites
    // with that of the new target.
    ZMGaugeRestoreRect(iBlock, previous);
    SaveRect(iBlock, current);
}

} // namespace

int ZMVolumetricFog(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (!OnOff(block))
        return ZMBR_OK;
    auto *group = dynamic_cast<ZMGroup *>(block->GetInputParameterObject(kFogGroup));
    if (!group)
        return ZMBR_OK;
    // The callbacks are temporary, so they are attached again on each frame the block runs.
    // Members of the group that are not 3D entities are skipped.
    for (int i = 0; i < group->GetObjectCount(); ++i)
        if (auto *entity = dynamic_cast<ZM3dEntity *>(group->GetObject(i)))
            entity->AttachPreRenderCallBack(FogRender, block, TRUE, FALSE);
    return ZMBR_ACTIVATENEXTFRAME;
}

int ZMVolumetricFogRender(ZMRenderContext *iRender, ZM3dEntity *iEntity, ZMBehavior *iBehavior) {
    ZMMesh *mesh = iEntity ? iEntity->GetCurrentMesh() : nullptr;
    // Hidden or off-screen entities are left before any channel is added or vertex touched.
    if (!mesh || !iEntity->IsVisible() || iEntity->IsAllOutsideFrustrum())
        return ZMBR_OK;
    auto *material = dynamic_cast<ZMMaterial *>(iBehavior->GetInputParameterObject(kFogMaterial));
    auto *fog = dynamic_cast<ZM3dEntity *>(iBehavior->GetTarget());
    if (!fog)
        return ZMBR_TARGETERROR;
    const float d = ReadInput(iBehavior, kFogDensity, 0.01f);
    ZM3dEntity *view = iRender->GetViewpoint();
    if (!view)
        return ZMBR_OK;
    // Must come before the coordinates are fetched, since the pointer is asked for by channel
    // index.
    const int channel = FogChannel(mesh, material);
    ZMDWORD uvStride = 0;
    ZMDWORD positionStride = 0;
    auto *uv = static_cast<BYTE *>(mesh->GetTextureCoordinatesPtr(&uvStride, channel));
    auto *positions = static_cast<const BYTE *>(mesh->GetPositionsPtr(&positionStride));
    if (!uv || !positions)
        return ZMBR_OK;
    YxVector n, eye, plane, k, scale;
    // All the geometry is done in the entity's own space, so the vertices need no transform. Here
    // n is the fog entity's Y axis, the normal of the fog plane.
    iEntity->InverseTransformVector(&n, &YxVector::AxisY(), fog);
    view->GetPosition(&eye, iEntity);
    fog->GetPosition(&plane, iEntity);
    // Signed height of the eye over the fog plane, negative when the eye is below it.
    const float h = (eye - plane).Dot(n);
    const float hd = h * d;
    iEntity->InverseTransformVector(&k, &YxVector::AxisZ(), view);
    iEntity->GetScale(&scale, TRUE);
    // The dot product of toEye and k must give a world distance along the view axis. One factor of
    // scale undoes the division in the inverse transform and the other converts the local offset:
    // at scale 2, k is 0.5 * 4 = 2, and 5 local units give 10. The sign is flipped because toEye
    // points back at the eye.
    k = YxVector(-k.x * scale.x * scale.x, -k.y * scale.y * scale.y, -k.z * scale.z * scale.z);
    for (int i = 0; i < mesh->GetVertexCount(); ++i) {
        const YxVector &p = *reinterpret_cast<const YxVector *>(positions + size_t(i) * positionStride);
        const YxVector toEye = eye - p;
        const float depth = toEye.Dot(n);
        float v = 0;
        // The vertex lies below the plane when the eye is higher above the vertex than above the
        // plane. The small margin counts vertices on the plane as below, and the others keep 0.
        if (depth + 0.001f > h)
            v = h < 0 ? toEye.Dot(k) * d : toEye.Dot(k) * (d - hd / depth);
        // Only the second coordinate is written, and the first keeps its value.
        reinterpret_cast<float *>(uv + size_t(i) * uvStride)[1] = v;
    }
    // The coordinates were written straight through the pointer, so the mesh has to be told of the
    // change.
    mesh->UVChanged(channel);
    return ZMBR_OK;
}

int ZMReplaceRendering(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (!OnOff(block))
        return ZMBR_OK;
    ZM3dEntity *target = TargetEntity(block);
    if (!target)
        return ZMBR_TARGETERROR;
    ZMMesh *mesh = target->GetCurrentMesh();
    // A target without a mesh is not an error: the block stays active and looks again on the next
    // frame.
    if (!mesh)
        return ZMBR_ACTIVATENEXTFRAME;
    void *argument = AsArgument(block->GetID());
    // Local 0 is the "Per Object" setting. When set, the swap surrounds the drawing of this target
    // only. Otherwise it is tied to the mesh, and so also applies to other entities that draw the
    // same mesh.
    if (ReadLocal<BOOL>(block, 0, FALSE)) {
        target->AttachPreRenderCallBack(ObjectPreRender, argument, TRUE, TRUE);
        target->AttachPostRenderCallBack(ObjectPostRender, argument, TRUE, TRUE);
    } else {
        mesh->AddPreRenderCallBack(ZMReplaceMaterialMeshPreRender, argument, TRUE);
        mesh->AddPostRenderCallBack(ZMReplaceMaterialMeshPostRender, argument, TRUE);
    }
    return ZMBR_ACTIVATENEXTFRAME;
}

int ZMReplaceMaterialPreRender(ZMRenderContext *iRender, ZM3dEntity *iEntity, void *iArgument) {
    ObjectSwap(iRender, iEntity, iArgument, true);
    return 1;
}

int ZMReplaceMaterialPostRender(ZMRenderContext *iRender, ZM3dEntity *iEntity, void *iArgument) {
    ObjectSwap(iRender, iEntity, iArgument, false);
    return 1;
}

void ZMReplaceMaterialMeshPreRender(ZMRenderContext *, ZM3dEntity *, ZMMesh *iMesh, void *iArgument) {
    MeshSwap(iMesh, iArgument, true);
}

void ZMReplaceMaterialMeshPostRender(ZMRenderContext *, ZM3dEntity *, ZMMesh *iMesh, void *iArgument) {
    MeshSwap(iMesh, iArgument, false);
}

int ZMGauge(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (!OnOff(block))
        return ZMBR_OK;
    ZM2dEntity *target = Entity2D(block->GetTarget());
    if (!target)
        return ZMBR_OK;
    // A hidden gauge keeps running without touching its rectangles, and catches up when it is
    // shown again.
    if (!target->IsVisible())
        return ZMBR_ACTIVATENEXTFRAME;
    // The bar is computed from the saved rectangle, not the current one. Otherwise the shrinking
    // would add up: 100 wide at progress 0.5 would become 50, then 25 on the next frame.
    const YxRect rect = ReadLocal(block, kAttachedRect, YxRect(0, 0, 0, 0));
    const float p = ReadInput(block, kProgression, 0.0f);
    const int orientation = ReadInput(block, kOrientation, 0);
    const auto [bar, factors] = BarRect(rect, p, orientation);
    // Stretching draws the whole image into the bar, so a source rectangle left from an earlier
    // frame is switched off.
    if (ReadInput<BOOL>(block, kStretch, TRUE)) {
        target->UseSourceRect(FALSE);
    } else {
        YxRect source = CutSource(target, factors, orientation);
        target->UseSourceRect(TRUE);
        target->SetSourceRect(source);
    }
    PutRect(target, bar);
    return ZMBR_ACTIVATENEXTFRAME;
}

int ZMGaugeCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_ATTACH:
        // The full rectangle has to be stored before ZMGauge first changes it, since later bars
        // are measured from it.
        SaveRect(block, block->GetTarget());
        break;
    case ZMBEHAVIOR_CALLBACK_DETACH:
    case ZMBEHAVIOR_CALLBACK_RESET:
    case ZMBEHAVIOR_CALLBACK_LOAD:
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
        // While the context is clearing everything, the target is left alone.
        if (!iContext.Context->IsInClearAll())
            ZMGaugeRestoreRect(block, block->GetTarget());
        break;
    case ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED:
        FollowTarget(block);
        break;
    default:
        break;
    }
    return ZMERR_OK;
}

void ZMGaugeRestoreRect(ZMBehavior *iBehavior, ZMObject *iEntity) {
    ZM2dEntity *entity = Entity2D(iEntity);
    if (!entity)
        return;
    // The entity's initial state in the current scene is preferred to the saved rectangle, and
    // loading it can bring back more than the rectangle.
    ZMScene *scene = entity->GetContext()->GetCurrentScene();
    ZMStateChunk *initial =
        scene && entity->IsInScene(scene) ? scene->GetObjectInitialValue(entity) : nullptr;
    if (initial) {
        entity->Load(initial, nullptr);
        return;
    }
    const YxRect rect = ReadLocal(iBehavior, kAttachedRect, YxRect(0, 0, 0, 0));
    // The all-zero rectangle, also the fallback given to ReadLocal, stands for nothing saved.
    if (rect.left + rect.top + rect.right + rect.bottom == 0)
        return;
    entity->UseSourceRect(FALSE);
    PutRect(entity, rect);
    if (!ZMIsChildClassOf(entity, ZMCID_SPRITE)) {
        // For entities that are not sprites, the full image is the unit square, the same measure
        // that CutSource uses for them.
        YxRect whole(0, 0, 1, 1);
        entity->SetSourceRect(whole);
    }
}

ZMObjectDeclaration *VolumetricFogDeclaration() {
    return DeclareBlock({"Volumetric Fog", ZMGUID(0xb0f1ca98, 0xe9dabe5f),
                         "Fogs the objects of a group below the plane of the target.", "Visuals/FX",
                         ZMCID_3DENTITY, CreateVolumetricFogPrototype});
}

ZMERROR CreateVolumetricFogPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Volumetric Fog",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "Material", GUID_MATERIAL},
                           {kInput, "FogDensity", GUID_PERCENTAGE, "1"},
                           {kInput, "Group", GUID_GROUP}},
                          0x40000,
                          ZMVolumetricFog},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

ZMObjectDeclaration *ReplaceRenderingDeclaration() {
    return DeclareBlock({"Replace Rendering", ZMGUID(0x208f0030, 0x652f088e),
                         "Replaces a mesh's material just before the mesh is rendered.", "Visuals/FX",
                         ZMCID_3DOBJECT, CreateReplaceRenderingPrototype});
}

ZMERROR CreateReplaceRenderingPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Replace Rendering",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "In Material", GUID_MATERIAL},
                           {kInput, "Out Material", GUID_MATERIAL},
                           {kSetting, "Per Object", GUID_BOOL, "FALSE"}},
                          0x40000,
                          ZMReplaceRendering},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

ZMObjectDeclaration *GaugeDeclaration() {
    return DeclareBlock({"Gauge", ZMGUID(0x6a777fc4, 0x1dc17b23), "Turns a 2D entity into a progression bar.",
                         "Visuals/2D", ZMCID_2DENTITY, CreateGaugePrototype});
}

// The unnamed rectangle becomes local 0, kAttachedRect. The default orientation 4 lets the bar
// grow from the left edge to the right.
ZMERROR CreateGaugePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Gauge",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "Bar Progression", GUID_PERCENTAGE, "100"},
                           {kInput, "Orientation", GUID_SPRITETEXTALIGNMENT, "4"},
                           {kInput, "Stretch", GUID_BOOL, "TRUE"},
                           {kLocal, nullptr, GUID_RECT}},
                          0x40000,
                          ZMGauge,
                          ZMGaugeCallback},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

} // namespace BBAddons
