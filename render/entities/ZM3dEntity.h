#pragma once
// The 3D entity (class ZMCID_3DENTITY) as far as the engine core uses it:
// the object manager lists the entities without a parent, and wave sounds
// place themselves in their frames. The entity
// classes' own library gives the rest of the class.

#include "engine/core/ZMObject.h"
#include "foundation/math/YxVector.h"

class ZM3dEntity : public ZMObject {
public:
    using ZMObject::ZMObject;

    // The parent entity, null for a root entity.
    virtual ZM3dEntity *GetParent() = 0;
    // The position in the frame of the reference entity, the world for null.
    virtual void GetPosition(YxVector *oPosition, ZM3dEntity *iReference = nullptr) = 0;
    // A point of the entity's frame in the reference's frame (the world for null).
    virtual void Transform(YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference = nullptr) = 0;
    // A point of the reference's frame (the world for null) in the entity's frame.
    virtual void InverseTransform(YxVector *oDest, const YxVector *iSource,
                                  ZM3dEntity *iReference = nullptr) = 0;
    // As Transform, for a direction: rotation only.
    virtual void TransformVector(YxVector *oDest, const YxVector *iSource,
                                 ZM3dEntity *iReference = nullptr) = 0;
};
