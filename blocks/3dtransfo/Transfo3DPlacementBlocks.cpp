// The basic blocks that move, scale and re-parent a 3D entity. They differ
// in when they read their target against passing the activation on: that
// order decides what an activation without a target leaves behind.

#include "blocks/3dtransfo/Transfo3D_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxQuaternion.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMSprite3D.h"

namespace Transfo3D {

namespace {

// Moves, scales and re-parents a 3D entity, or sets its matrix, position or quaternion outright.
// Each block pairs a prototype, which fixes the input positions, with a behavior function that
// fetches the target, reads those positions and makes the matching entity call. The two matrix
// blocks share one helper, and the two scaling blocks share the test for 3D sprites, which are
// resized instead of scaled. Nothing is stored between activations, so the result depends on the
// inputs and on the entity's current state.
constexpr ZMDWORD kFlags = 1;
// The flags of the blocks whose prototypes ask for 4.
constexpr ZMDWORD kFlags4 = 4;
// As a fallback this leaves a translated entity where it is, but "Set Position" uses it as well,
// and there it means the origin of the referential.
const YxVector kNoMove(0, 0, 0);
// The neutral factor for relative scaling. For an absolute scale or a sprite's size it is a real
// value of 1 on each axis.
const YxVector kUnitScale(1, 1, 1);

// Compares the class id for equality, so only an entity that reports exactly ZMCID_SPRITE3D is
// cast. The entity must not be null, which the callers make sure of by returning early without a
// target.
ZMSprite3D *AsSprite3D(ZM3dEntity *iEntity) {
    return iEntity->GetClassID() == ZMCID_SPRITE3D ? static_cast<ZMSprite3D *>(iEntity) : nullptr;
}

// A matrix block: nothing is applied when the matrix cannot be read.
template <void (ZM3dEntity::*Apply)(const YxMatrix &, BOOL)>
void ApplyMatrix(ZMBehavior *iBlock, ZM3dEntity *iEntity) {
    YxMatrix matrix;
    // There is no fallback matrix, unlike the vector inputs elsewhere: a default one would
    // overwrite the entity's placement. The member function comes in as a template argument, so
    // the world and local blocks differ only in that name. Both must keep "Hierarchy" at input 1.
    if (iBlock->GetInputParameterValue(0, &matrix) == ZMERR_OK)
        (iEntity->*Apply)(matrix, KeepChildren(iBlock, 1));
}

} // namespace

// "Translate": target first.

ZMObjectDeclaration *TranslateDeclaration() {
    return DeclareBasicBlock("Translate", ZMGUID(0x000D000D, 0x000D000D), "Translates a 3D Entity.",
                             CreateTranslatePrototype);
}

ZMERROR CreateTranslatePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Translate",
                          {{kInput, "Translate Vector", GUID_VECTOR},
                           {kInput, "Referential", GUID_3DENTITY},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"}},
                          kFlags,
                          kTargetable,
                          TranslateBehavior},
                         oPrototype);
}

int TranslateBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    // Reached only with a target, so an activation without one ends in this block.
    PassOn(block);
    const YxVector vector = ReadInput(block, 0, kNoMove);
    // "Referential" is input 1 and "Hierarchy" input 2 here. "Set Quaternion Orientation" has them
    // the other way round, so these indices can't be copied between the blocks.
    entity->Translate(&vector, InputEntity(block, 1), KeepChildren(block, 2));
    return ZMBR_OK;
}

// "Set World Matrix": passes the activation on before reading its target.

ZMObjectDeclaration *SetWorldMatrixDeclaration() {
    return DeclareBasicBlock("Set World Matrix", ZMGUID(0xAA4AA6F0, 0xDDEFDEF4),
                             "Sets the World Matrix of a 3D Entity.", CreateSetWorldMatrixPrototype);
}

ZMERROR CreateSetWorldMatrixPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set World Matrix",
                          {{kInput, "World Matrix", GUID_MATRIX}, {kInput, "Hierarchy", GUID_BOOL, "TRUE"}},
                          kFlags,
                          kTargetable,
                          SetWorldMatrixBehavior},
                         oPrototype);
}

// Sets the world matrix through ApplyMatrix. An unreadable matrix changes nothing, yet the block
// still returns ZMBR_OK.
int SetWorldMatrixBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Comes before the target test, so the blocks that follow are activated even when this one
    // then returns ZMBR_TARGETERROR.
    PassOn(block);
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    ApplyMatrix<&ZM3dEntity::SetWorldMatrix>(block, entity);
    return ZMBR_OK;
}

// "Set Quaternion Orientation": passes the activation on first.

ZMObjectDeclaration *SetQuaternionOrientationDeclaration() {
    return DeclareBasicBlock("Set Quaternion Orientation", ZMGUID(0x5AE25172, 0x5C781FAA),
                             "Sets the orientation of a 3D Entity with a quaternion.",
                             CreateSetQuaternionOrientationPrototype);
}

// "Hierarchy" comes before "Referential" in this table, and the behavior function reads inputs 1
// and 2 to match.
ZMERROR CreateSetQuaternionOrientationPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Quaternion Orientation",
                          {{kInput, "Orientation", GUID_QUATERNION, "0:0"},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"},
                           {kInput, "Referential", GUID_3DENTITY}},
                          kFlags,
                          kTargetable,
                          SetQuaternionOrientationBehavior},
                         oPrototype);
}

int SetQuaternionOrientationBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    // The fallback is the identity rotation, so an input without a value sets the entity to no
    // rotation relative to the referential; it does not leave the current one alone.
    const YxQuaternion quaternion = ReadInput(block, 0, YxQuaternion(0, 0, 0, 1));
    entity->SetQuaternion(&quaternion, InputEntity(block, 2), KeepChildren(block, 1), TRUE);
    return ZMBR_OK;
}

// "Set Position": passes the activation on first.

ZMObjectDeclaration *SetPositionDeclaration() {
    return DeclareBasicBlock("Set Position", ZMGUID(0xE456E78A, 0x456789AA),
                             "Sets the Position of a 3D Entity.", CreateSetPositionPrototype);
}

ZMERROR CreateSetPositionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Position",
                          {{kInput, "Position", GUID_VECTOR},
                           {kInput, "Referential", GUID_3DENTITY},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"}},
                          kFlags,
                          kTargetable,
                          SetPositionBehavior},
                         oPrototype);
}

int SetPositionBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // As in "Set World Matrix", the activation goes on whether or not a target turns up below.
    PassOn(block);
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    // An unreadable position becomes (0,0,0) and is still applied, so the entity jumps to that
    // point and does not stay where it was.
    const YxVector position = ReadInput(block, 0, kNoMove);
    entity->SetPosition(&position, InputEntity(block, 1), KeepChildren(block, 2));
    return ZMBR_OK;
}

// "Set Parent": done in every case; acts only on a target.

ZMObjectDeclaration *SetParentDeclaration() {
    return DeclareBasicBlock("Set Parent", ZMGUID(0x9D9D9D98, 0x7E7A7F75), "Sets the Parent of a 3D Entity.",
                             CreateSetParentPrototype);
}

ZMERROR CreateSetParentPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Set Parent", {{kInput, "Parent", GUID_3DENTITY}}, kFlags, kTargetable, SetParentBehavior},
        oPrototype);
}

// Makes the target a child of the "Parent" input. A missing target is no error here: the block
// passes the activation on, skips the call and returns ZMBR_OK.
int SetParentBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The target is fetched before the activation goes on but tested only afterwards, which is why
    // the pass happens in both cases.
    ZM3dEntity *entity = TargetEntity(block);
    PassOn(block);
    if (entity)
        entity->SetParent(InputEntity(block, 0), TRUE);
    return ZMBR_OK;
}

// "Set Local Matrix": target first.

ZMObjectDeclaration *SetLocalMatrixDeclaration() {
    return DeclareBasicBlock("Set Local Matrix", ZMGUID(0x21F5F30D, 0x08D5A1DB),
                             "Sets the Local Matrix of the 3D Entity.", CreateSetLocalMatrixPrototype);
}

ZMERROR CreateSetLocalMatrixPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Local Matrix",
                          {{kInput, "Local Matrix", GUID_MATRIX}, {kInput, "Hierarchy", GUID_BOOL, "TRUE"}},
                          kFlags,
                          kTargetable,
                          SetLocalMatrixBehavior},
                         oPrototype);
}

// The local counterpart of "Set World Matrix". It differs in order too: without a target it
// returns before PassOn, so the activation does not go on.
int SetLocalMatrixBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    PassOn(block);
    ApplyMatrix<&ZM3dEntity::SetLocalMatrix>(block, entity);
    return ZMBR_OK;
}

// "Set Scale": target first; a 3D sprite takes the vector as its size.

ZMObjectDeclaration *SetScaleDeclaration() {
    return DeclareBasicBlock("Set Scale", ZMGUID(0x7A7A7A7A, 0x7A7A7A7A), "Sets the Scale of a 3D Entity.",
                             CreateSetScalePrototype, 0x10001);
}

// The default vector "2,2,2" belongs to the prototype. It is separate from the kUnitScale
// fallback, which the behavior function uses when the input gives no value.
ZMERROR CreateSetScalePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Set Scale",
         {{kInput, "Scale Vector", GUID_VECTOR, "2,2,2"}, {kInput, "Hierarchy", GUID_BOOL, "TRUE"}},
         kFlags4,
         kTargetable,
         SetScaleBehavior},
        oPrototype);
}

int SetScaleBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    PassOn(block);
    const YxVector scale = ReadInput(block, 0, kUnitScale);
    // A sprite takes only x and y, and "Hierarchy" plays no part: a vector of (2,3,5) makes it 2
    // by 3. Any other entity gets all three factors.
    if (ZMSprite3D *sprite = AsSprite3D(entity))
        sprite->SetSize(Yx2DVector(scale.x, scale.y));
    else
        entity->SetScale(&scale, KeepChildren(block, 1), TRUE);
    return ZMBR_OK;
}

// "Scale": passes the activation on only once it has acted.

ZMObjectDeclaration *ScaleDeclaration() {
    return DeclareBasicBlock("Scale", ZMGUID(0x41236987, 0xA54A87A6),
                             "Scales the 3D Entity (relatively to its current size or not).",
                             CreateScalePrototype);
}

// Passes 0 for the flags where the other prototypes here pass kFlags or kFlags4, and its function
// is also the one that activates its output last.
ZMERROR CreateScalePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Scale",
                          {{kInput, "Scaling Vector", GUID_VECTOR, "1,1,1"},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"},
                           {kInput, "Absolute", GUID_BOOL, "FALSE"}},
                          0,
                          kTargetable,
                          ScaleBehavior},
                         oPrototype);
}

// Scales relative to the current size, or sets the scale outright when "Absolute" is on. Sprites
// and other entities each have both cases.
int ScaleBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    const YxVector scale = ReadInput(block, 0, kUnitScale);
    const BOOL keepChildren = KeepChildren(block, 1);
    const BOOL absolute = ReadInput<BOOL>(block, 2, FALSE);
    if (ZMSprite3D *sprite = AsSprite3D(entity)) {
        // This is the final size in the absolute case; the relative case below replaces it.
        Yx2DVector size(scale.x, scale.y);
        if (!absolute) {
            Yx2DVector current;
            sprite->GetSize(current);
            // The relative case multiplies each side: a sprite of 4 by 2 with a scaling vector of
            // (2,3,1) becomes 8 by 6, where the absolute case would make it 2 by 3. Each further
            // activation multiplies again.
            size = Yx2DVector(current.x * scale.x, current.y * scale.y);
        }
        sprite->SetSize(size);
    } else if (absolute) {
        entity->SetScale(&scale, keepChildren, TRUE);
    } else {
        // Works from the scale the entity already has, so repeated activations build up, unlike
        // SetScale above.
        entity->AddScale(&scale, keepChildren, TRUE);
    }
    // Kept last so that the entity has its new size before the output is activated. The early
    // return above skips it, so nothing goes on without a target.
    PassOn(block);
    return ZMBR_OK;
}

// "Add Child": target first.

ZMObjectDeclaration *AddChildDeclaration() {
    return DeclareBasicBlock("Add Child", ZMGUID(0x45986587, 0x12654556),
                             "Adds a child to the 3D Entity's hierarchy", CreateAddChildPrototype);
}

ZMERROR CreateAddChildPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Add Child", {{kInput, "Child", GUID_3DENTITY}}, kFlags, kTargetable, AddChildBehavior}, oPrototype);
}

// The mirror image of "Set Parent": here the target is the parent and the input names the child. A
// missing target is an error here and holds the activation back.
int AddChildBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    PassOn(block);
    entity->AddChild(InputEntity(block, 0), TRUE);
    return ZMBR_OK;
}

} // namespace Transfo3D
