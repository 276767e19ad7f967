// The one-shot setters of 2D entities and sprites: material, position,
// parent, rectangles, colour key and current slot.

#include "blocks/visuals/Visuals_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMSprite.h"

namespace Visuals {
namespace {

constexpr const char *kCategory = "Visuals/2D";
// MakeSetter gives this to every setter's prototype; the functions below all work on the block's
// target.
constexpr ZMDWORD kTargetable = 0x40000;

// Null means the target is not a 2D entity. The class is tested before the static_cast, so callers
// have only the null to check.
ZM2dEntity *Target2D(ZMBehavior *iBlock) {
    ZMObject *target = iBlock->GetTarget();
    return ZMIsChildClassOf(target, ZMCID_2DENTITY) ? static_cast<ZM2dEntity *>(target) : nullptr;
}

// Narrower than Target2D: a 2D entity that is not a sprite gives null here.
ZMSprite *TargetSprite(ZMBehavior *iBlock) {
    ZMObject *target = iBlock->GetTarget();
    return ZMIsChildClassOf(target, ZMCID_SPRITE) ? static_cast<ZMSprite *>(target) : nullptr;
}

// Gives null for an object of another class instead of failing, so the callers hand that null on
// as "no referential" or "no parent".
ZM2dEntity *Input2D(ZMBehavior *iBlock, int iPosition) {
    ZMObject *object = iBlock->GetInputParameterObject(iPosition);
    return ZMIsChildClassOf(object, ZMCID_2DENTITY) ? static_cast<ZM2dEntity *>(object) : nullptr;
}

// A setter of the library: one input, one output, its parameters, its function.
ZMERROR MakeSetter(const char *iName, std::vector<ParameterDescription> iParameters, ZMBEHAVIORFCT iFunction,
                   ZMBehaviorPrototype **oPrototype) {
    // The list was taken by value, so it can be moved into the description without another copy.
    return MakePrototype({iName, {"In"}, {"Out"}, std::move(iParameters), kTargetable, iFunction},
                         oPrototype);
}

} // namespace

ZMObjectDeclaration *Set2DMaterialDeclaration() {
    return DeclareBlock({"Set 2D Material", ZMGUID(0x3f7e5bff, 0x02326a71),
                         "Sets the material of a 2D Entity.", kCategory, ZMCID_2DENTITY,
                         CreateSet2DMaterialPrototype});
}

ZMERROR CreateSet2DMaterialPrototype(ZMBehaviorPrototype **oPrototype) {
    // The material has no default value, so an input left empty takes the null path in
    // ZMSet2DMaterial.
    return MakeSetter("Set 2D Material", {{kInput, "Material", GUID_MATERIAL}}, ZMSet2DMaterial, oPrototype);
}

int ZMSet2DMaterial(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM2dEntity *entity = Target2D(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    // An input object that is not a material becomes null in the dynamic_cast, and the null is
    // passed to SetMaterial like a chosen material.
    entity->SetMaterial(dynamic_cast<ZMMaterial *>(block->GetInputParameterObject(0)));
    PassOn(block);
    return ZMBR_OK;
}

ZMObjectDeclaration *Set2DPositionDeclaration() {
    return DeclareBlock({"Set 2D Position", ZMGUID(0x32d30604, 0x23b163fc), "Set the position of a 2D Entity",
                         kCategory, ZMCID_2DENTITY, CreateSet2DPositionPrototype});
}

ZMERROR CreateSet2DPositionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeSetter("Set 2D Position",
                      {{kInput, "Position", GUID_2DVECTOR}, {kInput, "Referential", GUID_2DENTITY}},
                      ZMSet2DPosition, oPrototype);
}

// Without a 2D entity as target it returns ZMBR_OK before PassOn, where the material and parent
// setters return ZMBR_TARGETERROR.
int ZMSet2DPosition(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM2dEntity *entity = Target2D(block);
    if (!entity)
        return ZMBR_OK;
    // The first FALSE is the homogeneous flag, so the vector is taken as plain coordinates
    // whatever mode the entity is in. An unreadable position counts as (0, 0), and the last
    // argument is null when no 2D entity is given as referential.
    entity->SetPosition(ReadInput(block, 0, Yx2DVector(0, 0)), FALSE, FALSE, Input2D(block, 1));
    PassOn(block);
    return ZMBR_OK;
}

ZMObjectDeclaration *Set2DParentDeclaration() {
    return DeclareBlock({"Set 2D Parent", ZMGUID(0x14c70f07, 0x4f2a100a), "Sets the Parent of a 2D Entity.",
                         kCategory, ZMCID_2DENTITY, CreateSet2DParentPrototype});
}

ZMERROR CreateSet2DParentPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeSetter("Set 2D Parent", {{kInput, "Parent", GUID_2DENTITY}}, ZMSet2DParent, oPrototype);
}

int ZMSet2DParent(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM2dEntity *entity = Target2D(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    // With no 2D entity in the input, SetParent receives null rather than the call being skipped.
    entity->SetParent(Input2D(block, 0));
    PassOn(block);
    return ZMBR_OK;
}

ZMObjectDeclaration *SetRectanglesDeclaration() {
    return DeclareBlock({"Set Rectangles", ZMGUID(0x3bcf7052, 0x59f40417),
                         "Set the destination and/or source rectangles of a 2DEntity", kCategory,
                         ZMCID_2DENTITY, CreateSetRectanglesPrototype});
}

ZMERROR CreateSetRectanglesPrototype(ZMBehaviorPrototype **oPrototype) {
    // Neither rectangle has a default text; ZMSetRectangles decides for each one by whether its
    // input can be read.
    return MakeSetter("Set Rectangles", {{kInput, "Destination", GUID_RECT}, {kInput, "Source", GUID_RECT}},
                      ZMSetRectangles, oPrototype);
}

// The two rectangles are independent: if only the destination can be read, SetRect is called and
// the source rectangle stays as it was.
int ZMSetRectangles(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM2dEntity *entity = Target2D(block);
    if (!entity)
        return ZMBR_OK;
    // One variable serves both reads. Each setter is called only after its own read returned
    // ZMERR_OK, so a destination left in it is not taken for the source.
    YxRect rect;
    if (block->GetInputParameterValue(0, &rect) == ZMERR_OK)
        entity->SetRect(rect, FALSE);
    if (block->GetInputParameterValue(1, &rect) == ZMERR_OK)
        entity->SetSourceRect(rect);
    PassOn(block);
    return ZMBR_OK;
}

ZMObjectDeclaration *SetColorKey2DDeclaration() {
    // Declared for sprites rather than for 2D entities in general, in line with the TargetSprite
    // check made at run time.
    return DeclareBlock({"Set Color Key 2D", ZMGUID(0x7bda540c, 0x39782384),
                         "Sets the transparent transparence color key for a sprite.", kCategory, ZMCID_SPRITE,
                         CreateSetColorKey2DPrototype});
}

ZMERROR CreateSetColorKey2DPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeSetter(
        "Set Color Key 2D",
        {{kInput, "Translucide Color", GUID_COLOR, "0,0,0,0"}, {kInput, "Transparent", GUID_BOOL, "TRUE"}},
        ZMSetColorKey2D, oPrototype);
}

int ZMSetColorKey2D(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMSprite *sprite = TargetSprite(block);
    if (!sprite)
        return ZMBR_TARGETERROR;
    // The colour is packed into one RGBA value and stored even when "Transparent" is FALSE, so
    // both properties are written on every run.
    sprite->SetTransparentColor(ReadInput(block, 0, YxColor(0, 0, 0, 0)).GetRGBA());
    sprite->SetTransparent(ReadInput<BOOL>(block, 1, TRUE));
    PassOn(block);
    return ZMBR_OK;
}

ZMObjectDeclaration *ChangeSpriteSlotDeclaration() {
    return DeclareBlock({"Change Sprite Slot", ZMGUID(0x70f8028c, 0x723215e7),
                         "Changes the current slot of the Sprite.", kCategory, ZMCID_SPRITE,
                         CreateChangeSpriteSlotPrototype});
}

ZMERROR CreateChangeSpriteSlotPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeSetter("Change Sprite Slot", {{kInput, "Slot Index", GUID_INT, "0"}}, ZMChangeSpriteSlot,
                      oPrototype);
}

// Unlike the other setters, it calls PassOn before looking at the target, so a target that is not
// a sprite still gets past that step and then yields ZMBR_TARGETERROR.
int ZMChangeSpriteSlot(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMSprite *sprite = TargetSprite(block);
    if (!sprite)
        return ZMBR_TARGETERROR;
    // Slot 0 is used when the index cannot be read, the same as the input's default.
    sprite->SetCurrentSlot(ReadInput(block, 0, 0));
    return ZMBR_OK;
}

} // namespace Visuals
