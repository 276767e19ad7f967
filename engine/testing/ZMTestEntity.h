#pragma once
// A 3D entity for tests: of class ZMCID_3DENTITY unless told otherwise,
// with the parent it is given. The entity classes stand above the core's
// fakes, so it is no ZM3dEntity: while a ZMTestEntityLibrary lives, the
// core learns the parents of test entities through its entity link.

#include "engine/testing/ZMScopedLink.h"
#include "engine/testing/ZMTestObject.h"

class ZMTestEntity : public ZMTestObject {
public:
    ZMTestEntity(ZMContext *iContext, ZMTestEntity *iParent = nullptr, ZM_CLASSID iClass = ZMCID_3DENTITY)
        : ZMTestObject(iContext, iClass), m_Parent(iParent) {}

    // In a block of the context's memory manager, like ZMTestObject::Create.
    static ZMTestEntity *Create(ZMContext *iContext, ZMTestEntity *iParent = nullptr,
                                ZM_CLASSID iClass = ZMCID_3DENTITY);

    ZMTestEntity *GetParent() const { return m_Parent; }

private:
    ZMTestEntity *m_Parent;
};

// Installs the test entities' link while it lives: every 3D entity is taken
// for a ZMTestEntity.
class ZMTestEntityLibrary {
public:
    ZMTestEntityLibrary();

private:
    ZMScopedEntityLibraryLink m_Link;
};
