#pragma once
// A 3D entity for tests: of class ZMCID_3DENTITY unless told otherwise,
// with the parent, position and (for a body part) character it is given. The entity classes stand above
// the core's fakes, so it is no ZM3dEntity: while a ZMTestEntityLibrary
// lives, the core learns the parents and positions of test entities, and
// converts them to and from their handles, through its entity link.

#include "engine/testing/ZMScopedLink.h"
#include "engine/testing/ZMTestObject.h"
#include "foundation/math/YxVector.h"

class ZM3dEntity;

class ZMTestEntity : public ZMTestObject {
public:
    ZMTestEntity(ZMContext *iContext, ZMTestEntity *iParent = nullptr, ZM_CLASSID iClass = ZMCID_3DENTITY)
        : ZMTestObject(iContext, iClass), m_Parent(iParent) {}

    // In a block of the context's memory manager, like ZMTestObject::Create.
    static ZMTestEntity *Create(ZMContext *iContext, ZMTestEntity *iParent = nullptr,
                                ZM_CLASSID iClass = ZMCID_3DENTITY);

    // The handle the core takes and gives for this entity.
    ZM3dEntity *AsEntity() { return reinterpret_cast<ZM3dEntity *>(this); }
    static ZMTestEntity *FromEntity(ZM3dEntity *iEntity) { return reinterpret_cast<ZMTestEntity *>(iEntity); }

    ZMTestEntity *GetParent() const { return m_Parent; }
    // The world position that SetPosition gave, whatever the reference.
    YxVector GetPosition() {
        ++m_PositionQueries;
        return m_Position;
    }
    void SetPosition(const YxVector &iPosition) { m_Position = iPosition; }
    // The entity's frame is the world's scaled by the factor, then moved to
    // the position; Transform and its companions use it.
    void SetScale(float iScale) { m_Scale = iScale; }
    YxVector ToWorld(const YxVector &iPoint) const { return iPoint * m_Scale + m_Position; }
    YxVector FromWorld(const YxVector &iPoint) const { return (iPoint - m_Position) * (1.0f / m_Scale); }
    float GetScale() const { return m_Scale; }
    int GetPositionQueries() const { return m_PositionQueries; }

    // What the link answers for a body part's character.
    ZMObject *m_Character = nullptr;

private:
    ZMTestEntity *m_Parent;
    YxVector m_Position;
    float m_Scale = 1.0f;
    int m_PositionQueries = 0;
};

// Installs the test entities' link while it lives: every 3D entity is taken
// for a ZMTestEntity.
class ZMTestEntityLibrary {
public:
    ZMTestEntityLibrary();

private:
    ZMScopedEntityLibraryLink m_Link;
};
