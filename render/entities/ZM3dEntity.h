#pragma once
// The 3D entity (class ZMCID_3DENTITY) as far as it is built so far: the
// object manager lists the entities without a parent, the render manager
// keeps the entities that moved during a frame, and wave sounds place
// themselves in their frames. The entity classes' own library gives the rest.

#include "foundation/math/YxVector.h"
#include "render/entities/ZMRenderObject.h"

enum YX_MOVEABLE_FLAGS : ZMDWORD {
    // The entity moved during the current frame.
    YX_MOVEABLE_HASMOVED = 0x20000,
    // Set by the render manager after the frame's behaviors: the moved flag
    // goes at the next frame unless the entity moves again meanwhile.
    YX_MOVEABLE_RESERVED2 = 0x40000000,
};

class ZM3dEntity : public ZMRenderObject {
public:
    ZM_DECLARE_CLASS(ZM3dEntity)

    explicit ZM3dEntity(ZMContext *iContext = nullptr, const char *iName = nullptr);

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

    ZMDWORD GetMoveableFlags() const { return m_MoveableFlags; }
    // (flags OR add) AND NOT remove; the new flags.
    ZMDWORD ModifyMoveableFlags(ZMDWORD iAdd, ZMDWORD iRemove);

protected:
    // Every change of position, orientation or scale: the first one of a
    // frame puts the entity into the render manager's moved entities.
    void NoteMove();

private:
    ZMDWORD m_MoveableFlags = 0;
};
