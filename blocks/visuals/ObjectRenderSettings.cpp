// Five blocks that change how one object is drawn: depth only, in a set
// order, without depth read or write, transparent, or blinking.

#include "blocks/visuals/Visuals_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMSprite3D.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>

namespace Visuals {
namespace {

// Turns block inputs into lasting changes on entities, meshes and materials; no render callback is
// involved and the earlier values are not kept. Three of the blocks resolve a 3D entity with
// TargetEntity and set its moveable flags or visibility, while Make Transparent walks from an
// object down to its materials and writes blend modes, depth write and alpha there. Use Z
// information has no run function and works from callback messages alone, on the entities that
// carry an attribute. Blink is the one block that keeps state between runs, a frame counter in a
// local.
constexpr const char *kCategory = "Visuals/FX";
constexpr ZMDWORD kTargetable = 0x40000;
// YX_MOVEABLE_ZBUFONLY with YX_MOVEABLE_RENDERFIRST.
constexpr ZMDWORD kDepthOnly = 0x2100000;

// One set of values handed unchanged down the whole walk. They are absolute, not factors, so an
// object reached twice ends as it would after one visit.
struct Transparency {
    YXBLEND_MODE source;
    YXBLEND_MODE destination;
    float alpha;
};

// Sorts one flag into the add or the remove mask, so that a single ModifyMoveableFlags call can
// set some flags and clear others. The flag is returned when on; when off it is merged into
// ioRemove and 0 is returned, which leaves the caller's add mask as it was.
ZMDWORD Switch(ZMDWORD iFlag, BOOL iOn, ZMDWORD &ioRemove) {
    if (iOn)
        return iFlag;
    ioRemove |= iFlag;
    return 0;
}

// Writes to the material itself, so whatever else is drawn with the same material changes too. A
// null material is accepted, which lets callers pass on what GetMaterial returned.
void ApplyToMaterial(ZMMaterial *iMaterial, const Transparency &iWith) {
    if (!iMaterial)
        return;
    iMaterial->SetSourceBlend(iWith.source);
    iMaterial->SetDestBlend(iWith.destination);
    // Two cases let nothing of the background through: a destination factor of zero, and the usual
    // alpha pair at alpha 1, where the result is source * 1 + background * 0. The second test is
    // exact, so 0.99 still counts as transparent.
    const BOOL opaque =
        iWith.destination == YXBLEND_ZERO ||
        (iWith.alpha == 1.0f && iWith.source == YXBLEND_SRCALPHA && iWith.destination == YXBLEND_INVSRCALPHA);
    iMaterial->EnableAlphaBlend(!opaque);
    // A blended surface that wrote depth would hide things drawn behind it later, so depth write
    // goes off whenever blending goes on.
    iMaterial->EnableZWrite(opaque);
    YxColor diffuse = iMaterial->GetDiffuse();
    diffuse.a = iWith.alpha;
    iMaterial->SetDiffuse(diffuse);
}

// Handles the two places where a mesh can hold its alpha: the vertex colours of a prelit mesh, and
// the materials, which are changed in either case.
void ApplyToMesh(ZMMesh *iMesh, const Transparency &iWith) {
    iMesh->SetTransparent(TRUE);
    if (iMesh->GetLitMode() == YX_PRELITMESH) {
        // The alpha goes into the top byte of the vertex colour: 0.5 gives 127.5, cut to 127, so
        // the mask is 0x7F000000 and a colour of 0xFF336699 becomes 0x7F336699.
        const ZMDWORD alpha = ZMDWORD(BYTE(int(iWith.alpha * 255.0f))) << 24;
        for (int v = 0; v < iMesh->GetVertexCount(); ++v)
            iMesh->SetVertexColor(v, (iMesh->GetVertexColor(v) & 0x00FFFFFF) | alpha);
        // Told once, after the loop has changed the colours, rather than per vertex.
        iMesh->ColorChanged();
    }
    for (int m = 0; m < iMesh->GetMaterialCount(); ++m)
        ApplyToMaterial(iMesh->GetMaterial(m), iWith);
}

// Finds the materials by class. Characters and 3D sprites are tested ahead of the general 3D
// entity, so that a character is followed into its body parts and a sprite to its single material
// instead of both going to the mesh loop. An object of another class is left alone.
void ApplyToObject(ZMRenderObject *iObject, const Transparency &iWith) {
    if (ZMIsChildClassOf(iObject, ZMCID_2DENTITY)) {
        ApplyToMaterial(static_cast<ZM2dEntity *>(iObject)->GetMaterial(), iWith);
    } else if (ZMIsChildClassOf(iObject, ZMCID_CHARACTER)) {
        auto *character = static_cast<ZMCharacter *>(iObject);
        for (int i = 0; i < character->GetBodyPartCount(); ++i)
            if (ZMBodyPart *part = character->GetBodyPart(i))
                ApplyToObject(part, iWith);
    } else if (ZMIsChildClassOf(iObject, ZMCID_SPRITE3D)) {
        ApplyToMaterial(static_cast<ZMSprite3D *>(iObject)->GetMaterial(), iWith);
    } else if (ZMIsChildClassOf(iObject, ZMCID_3DENTITY)) {
        auto *entity = static_cast<ZM3dEntity *>(iObject);
        // Covers the meshes the entity holds, not just the current one, so a later change of mesh
        // keeps the transparency.
        for (int i = 0; i < entity->GetMeshCount(); ++i)
            if (ZMMesh *mesh = entity->GetMesh(i))
                ApplyToMesh(mesh, iWith);
    }
}

// Children first, depth-first, then the object itself.
void ApplyToHierarchy(ZMRenderObject *iObject, const Transparency &iWith) {
    if (ZMIsChildClassOf(iObject, ZMCID_3DENTITY)) {
        auto *entity = static_cast<ZM3dEntity *>(iObject);
        for (int i = 0; i < entity->GetChildrenCount(); ++i)
            if (ZM3dEntity *child = entity->GetChild(i))
                ApplyToHierarchy(child, iWith);
    } else if (ZMIsChildClassOf(iObject, ZMCID_2DENTITY)) {
        auto *entity = static_cast<ZM2dEntity *>(iObject);
        for (int i = 0; i < entity->GetChildrenCount(); ++i)
            if (ZM2dEntity *child = entity->GetChild(i))
                ApplyToHierarchy(child, iWith);
    }
    ApplyToObject(iObject, iWith);
}

void ApplyClearBackground(const ZMBehaviorContext &iContext) {
    if (!iContext.MainRenderContext)
        return;
    iContext.MainRenderContext->SetClearBackground(ReadInput<BOOL>(iContext.Behavior, 0, TRUE));
}

// Finds the entities through the attribute named "ZBuffer Only" and gives them the depth-only
// flags. It only adds flags: an entity that has lost the attribute is not reached and keeps them.
// Without such an attribute type the lookup is negative and nothing happens.
void MarkDepthOnlyCarriers(ZMContext *iContext) {
    ZMAttributeManager *attributes = iContext->GetAttributeManager();
    const int type = attributes->GetAttributeTypeByName("ZBuffer Only");
    if (type < 0)
        return;
    const XObjectPointerArray &carriers = attributes->GetGlobalAttributeListPtr(type);
    // The list can hold objects of other classes, so the class is tested before the static_cast.
    for (int i = 0; i < carriers.Size(); ++i)
        if (ZMIsChildClassOf(carriers[i], ZMCID_3DENTITY))
            static_cast<ZM3dEntity *>(carriers[i])->ModifyMoveableFlags(kDepthOnly, 0);
}

enum BlinkParameter { kHiddenFrames, kShownFrames };
// Counted among the locals alone: it is 0 although two inputs come before it in the prototype.
constexpr int kCurrentFrame = 0;

} // namespace

ZMObjectDeclaration *UseZInformationDeclaration() {
    return DeclareBlock({"Use Z information", ZMGUID(0x01f60adc, 0x39b02cb8),
                         "Hides the object but uses its Z information during rendering", kCategory,
                         ZMCID_BEOBJECT, CreateUseZInformationPrototype});
}

ZMERROR CreateUseZInformationPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Use Z information",
                          {},
                          {},
                          {{kInput, "Clear Background", GUID_BOOL, "TRUE"}, {kLocal, "Attribute", GUID_INT}},
                          0,
                          nullptr,
                          ZMUseZInformation},
                         oPrototype);
}

// Runs as the callback; the prototype gives no function. Editing a parameter refreshes just the
// background setting, while load and resume also mark the carriers again.
int ZMUseZInformation(const ZMBehaviorContext &iContext) {
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_RESUME:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        MarkDepthOnlyCarriers(iContext.Context);
        ApplyClearBackground(iContext);
        break;
    case ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED:
        ApplyClearBackground(iContext);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

ZMObjectDeclaration *SetRenderOrderDeclaration() {
    return DeclareBlock({"Set Render Order", ZMGUID(0x6f8b6782, 0x21554283),
                         "Tells the object to be displayed FIRST, LAST, or in a normal way.", kCategory,
                         ZMCID_3DENTITY, CreateSetRenderOrderPrototype});
}

ZMERROR CreateSetRenderOrderPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Render Order",
                          {"In"},
                          {"Out"},
                          {{kInput, "Display First", GUID_BOOL, "FALSE"},
                           {kInput, "Display Last", GUID_BOOL, "FALSE"},
                           {kInput, "Rendering Priority", GUID_INT, "0"}},
                          kTargetable,
                          ZMSetRenderOrder},
                         oPrototype);
}

// Example: Display First TRUE and Display Last FALSE add the render-first flag and remove the
// render-last one. The priority input counts only when Display First is FALSE.
int ZMSetRenderOrder(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    const BOOL first = ReadInput<BOOL>(block, 0, FALSE);
    const BOOL last = ReadInput<BOOL>(block, 1, FALSE);
    ZMDWORD remove = 0;
    ZMDWORD add = Switch(YX_MOVEABLE_RENDERFIRST, first, remove);
    add |= Switch(YX_MOVEABLE_RENDERLAST, last, remove);
    entity->ModifyMoveableFlags(add, remove);
    // Clearing the first flag resets the priority: it is given afterwards.
    if (!first)
        entity->SetZOrder(ReadInput(block, 2, 0));
    PassOn(block);
    return ZMBR_OK;
}

ZMObjectDeclaration *SetZBufferDeclaration() {
    return DeclareBlock({"Set Z Buffer", ZMGUID(0x1d2d378d, 0x4a4f36b6),
                         "Change the way the object read and write into the ZBuffer.", kCategory,
                         ZMCID_3DENTITY, CreateSetZBufferPrototype});
}

ZMERROR CreateSetZBufferPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Z Buffer",
                          {"In"},
                          {"Out"},
                          {{kInput, "Read", GUID_BOOL, "TRUE"}, {kInput, "Write", GUID_BOOL, "TRUE"}},
                          kTargetable,
                          ZMSetZBuffer},
                         oPrototype);
}

int ZMSetZBuffer(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    // The flags say what is NOT done: a TRUE input clears its flag.
    ZMDWORD remove = 0;
    // The input is negated because the flag forbids the action. Read TRUE and Write FALSE remove
    // the no-test flag and add the no-write flag: the object is still hidden by nearer ones but
    // leaves no depth itself.
    ZMDWORD add = Switch(YX_MOVEABLE_NOZBUFFERTEST, !ReadInput<BOOL>(block, 0, TRUE), remove);
    add |= Switch(YX_MOVEABLE_NOZBUFFERWRITE, !ReadInput<BOOL>(block, 1, TRUE), remove);
    entity->ModifyMoveableFlags(add, remove);
    PassOn(block);
    return ZMBR_OK;
}

ZMObjectDeclaration *MakeTransparentDeclaration() {
    return DeclareBlock({"Make Transparent", ZMGUID(0x16cc600c, 0x702836d1),
                         "Makes a Render Object (3D or 2D Entity) Transparent.", kCategory,
                         ZMCID_RENDEROBJECT, CreateMakeTransparentPrototype});
}

ZMERROR CreateMakeTransparentPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Make Transparent",
                          {"In"},
                          {"Out"},
                          {{kInput, "Source Blend", GUID_BLENDFACTOR, "Source Alpha"},
                           {kInput, "Destination Blend", GUID_BLENDFACTOR, "Inverse Source Alpha"},
                           {kInput, "Alpha", GUID_FLOAT, "0.5"},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"}},
                          kTargetable,
                          ZMMakeTransparent},
                         oPrototype);
}

int ZMMakeTransparent(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The output fires before the target is checked, so the flow goes on even when the block then
    // returns a target error; the other blocks with an output return that error first.
    PassOn(block);
    const Transparency with = {ReadInput(block, 0, YXBLEND_SRCALPHA),
                               ReadInput(block, 1, YXBLEND_INVSRCALPHA), ReadInput(block, 2, 0.5f)};
    // With Hierarchy off only the object itself is changed; a character still passes the values to
    // its body parts, as ApplyToObject does that.
    const BOOL hierarchy = ReadInput<BOOL>(block, 3, TRUE);
    ZMObject *target = block->GetTarget();
    if (!ZMIsChildClassOf(target, ZMCID_RENDEROBJECT))
        return ZMBR_TARGETERROR;
    auto *object = static_cast<ZMRenderObject *>(target);
    if (hierarchy)
        ApplyToHierarchy(object, with);
    else
        ApplyToObject(object, with);
    return ZMBR_OK;
}

ZMObjectDeclaration *BlinkDeclaration() {
    return DeclareBlock({"Blink", ZMGUID(0xf00d010a, 0xfa0d010a),
                         "Blinks the 3D Entity (alternates between show and hide).", kCategory,
                         ZMCID_3DENTITY, CreateBlinkPrototype});
}

ZMERROR CreateBlinkPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Blink",
                          {"In"},
                          {"Out"},
                          {{kInput, "Hidden frames", GUID_INT, "10"},
                           {kInput, "Shown frames", GUID_INT, "20"},
                           {kLocal, "currentFrame", GUID_INT, "0"}},
                          kTargetable,
                          ZMBlink,
                          ZMBlinkCallback},
                         oPrototype);
}

// Advances the cycle by one step per run and returns ZMBR_OK, not a request for the next frame, so
// the blinking goes on only as long as the block is run again.
int ZMBlink(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    // Negative counts become 0. Hidden 0 keeps the entity shown and Shown 0 keeps it hidden.
    const int hidden = std::max(ReadInput(block, kHiddenFrames, 10), 0);
    const int shown = std::max(ReadInput(block, kShownFrames, 20), 0);
    // Two counts near the integer limit still make one cycle.
    const long long cycle = (long long)hidden + shown;
    // Two zero counts would divide by zero below; the visibility is then left as it is and the
    // output still fires.
    if (cycle > 0) {
        const int frame = ReadLocal(block, kCurrentFrame, 20);
        // The hidden part comes first: with 10 and 20, frames 0 to 9 hide the entity and 10 to 29
        // show it.
        entity->Show(frame >= hidden ? ZMSHOW : ZMHIDE);
        // Frame 29 of a 30-frame cycle wraps to 0. The remainder also brings the counter back when
        // the inputs shrink: 25 in a cycle cut to 15 gives 26 % 15 = 11.
        WriteLocal(block, kCurrentFrame, int((frame + 1LL) % cycle));
    }
    PassOn(block);
    return ZMBR_OK;
}

int ZMBlinkCallback(const ZMBehaviorContext &iContext) {
    // Starting again at 0 means that the first run after a reset hides the entity, unless Hidden
    // frames is 0.
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_RESET)
        WriteLocal(iContext.Behavior, kCurrentFrame, 0);
    return ZMBR_OK;
}

} // namespace Visuals
