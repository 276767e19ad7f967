/*
 * Answers the core's questions about 3D entities from ZMTestEntity objects, through a table of
 * plain functions installed while a ZMTestEntityLibrary lives. A ZM3dEntity pointer is only a
 * handle here: it is cast back to the test entity and never used as a real one.
 */
#include "engine/testing/ZMTestEntity.h"

namespace {

BOOL IsRoot(ZMObject *iEntity) {
    return static_cast<ZMTestEntity *>(iEntity)->GetParent() == nullptr;
}

ZMObject *EntityObject(ZM3dEntity *iEntity) {
    return ZMTestEntity::FromEntity(iEntity);
}

ZM3dEntity *ObjectEntity(ZMObject *iObject) {
    // Null and objects that are not test entities both give null, so a caller may pass any object.
    ZMTestEntity *entity = dynamic_cast<ZMTestEntity *>(iObject);
    return entity ? entity->AsEntity() : nullptr;
}

// The reference is ignored. Each call raises the entity's query count, which the transforms below
// do not, as they read the position directly.
void GetPosition(ZM3dEntity *iEntity, YxVector *oPosition, ZM3dEntity *) {
    *oPosition = ZMTestEntity::FromEntity(iEntity)->GetPosition();
}

ZMObject *Character(ZMObject *iBodyPart) {
    ZMTestEntity *entity = dynamic_cast<ZMTestEntity *>(iBodyPart);
    return entity ? entity->m_Character : nullptr;
}

ZMTestEntity *Entity(ZM3dEntity *iEntity) {
    return ZMTestEntity::FromEntity(iEntity);
}

void Transform(ZM3dEntity *iEntity, YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    // Goes through world space: with scale 2 and position x = 1, a source x of 3 becomes 7; a
    // reference of scale 1 at x = 5 then gives 2. No reference means the world.
    YxVector world = Entity(iEntity)->ToWorld(*iSource);
    *oDest = iReference ? Entity(iReference)->FromWorld(world) : world;
}

void InverseTransform(ZM3dEntity *iEntity, YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    YxVector world = iReference ? Entity(iReference)->ToWorld(*iSource) : *iSource;
    *oDest = Entity(iEntity)->FromWorld(world);
}

void TransformVector(ZM3dEntity *iEntity, YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    // A direction ignores positions, so only the ratio of the scales counts: 2 over a reference of
    // 0.5 gives 4.
    float scale = Entity(iEntity)->GetScale() / (iReference ? Entity(iReference)->GetScale() : 1.0f);
    *oDest = *iSource * scale;
}

const ZMEntityLibraryLink kLink = {.IsRootEntity = IsRoot,
                                   .EntityObject = EntityObject,
                                   .ObjectEntity = ObjectEntity,
                                   .GetPosition = GetPosition,
                                   .Transform = Transform,
                                   .InverseTransform = InverseTransform,
                                   .TransformVector = TransformVector,
                                   .GetBodyPartCharacter = Character};

} // namespace

ZMTestEntity *ZMTestEntity::Create(ZMContext *iContext, ZMTestEntity *iParent, ZM_CLASSID iClass) {
    // Construction happens in place in the context's block, so a plain delete would not match the
    // allocation.
    void *block = ZMAllocateObjectBlock(iContext, sizeof(ZMTestEntity));
    return new (block) ZMTestEntity(iContext, iParent, iClass);
}

ZMTestEntityLibrary::ZMTestEntityLibrary() : m_Link(&kLink) {}
