#pragma once
// The entity classes (render/entities) build above the core. What the core
// asks of them goes through this record, which the entities library
// installs at start-up: whether a 3D entity has a parent, where it stands,
// and the conversions between an entity and the object it is. To the core a
// ZM3dEntity pointer is a handle it never dereferences. Until the link is
// installed every 3D entity counts as a root and no object is an entity.

#include "engine/core/ZMTypes.h"

class ZM3dEntity;
struct YxVector;

// Any member may be null.
struct ZMEntityLibraryLink {
    // Whether the entity (an object of ZMCID_3DENTITY or derived) has no parent.
    BOOL (*IsRootEntity)(ZMObject *iEntity);
    ZMObject *(*EntityObject)(ZM3dEntity *iEntity);
    // Null when the object is no entity.
    ZM3dEntity *(*ObjectEntity)(ZMObject *iObject);
    // The position in the frame of the reference entity, the world for null.
    void (*GetPosition)(ZM3dEntity *iEntity, YxVector *oPosition, ZM3dEntity *iReference);
    // A point of the entity's frame in the reference's frame (the world for
    // null), a point of the reference's frame in the entity's, and a
    // direction of the entity's frame in the reference's (rotation only).
    void (*Transform)(ZM3dEntity *iEntity, YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference);
    void (*InverseTransform)(ZM3dEntity *iEntity, YxVector *oDest, const YxVector *iSource,
                             ZM3dEntity *iReference);
    void (*TransformVector)(ZM3dEntity *iEntity, YxVector *oDest, const YxVector *iSource,
                            ZM3dEntity *iReference);
    // The context's reset: the character (an object of class 40) drops its
    // secondary animations.
    void (*FlushSecondaryAnimations)(ZMObject *iCharacter) = nullptr;
};

// Null forgets the link. The record must outlive its use.
void ZMSetEntityLibraryLink(const ZMEntityLibraryLink *iLink);
// Null when none was given.
const ZMEntityLibraryLink *ZMGetEntityLibraryLink();

// Through the link; null, or FALSE with the position untouched, without one.
ZMObject *ZMEntityObject(ZM3dEntity *iEntity);
ZM3dEntity *ZMObjectEntity(ZMObject *iObject);
BOOL ZMGetEntityPosition(ZM3dEntity *iEntity, YxVector *oPosition, ZM3dEntity *iReference = nullptr);
// Without a link or an entity the vector is copied unchanged.
void ZMEntityTransform(ZM3dEntity *iEntity, YxVector *oDest, const YxVector &iSource,
                       ZM3dEntity *iReference = nullptr);
void ZMEntityInverseTransform(ZM3dEntity *iEntity, YxVector *oDest, const YxVector &iSource,
                              ZM3dEntity *iReference = nullptr);
void ZMEntityTransformVector(ZM3dEntity *iEntity, YxVector *oDest, const YxVector &iSource,
                             ZM3dEntity *iReference = nullptr);
