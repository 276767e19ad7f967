#pragma once
// A 3D entity for tests: of class ZMCID_3DENTITY unless told otherwise,
// with the parent it is given.

#include "render/entities/ZM3dEntity.h"

class ZMTestEntity : public ZM3dEntity {
public:
    ZMTestEntity(ZMContext *iContext, ZM3dEntity *iParent = nullptr, ZM_CLASSID iClass = ZMCID_3DENTITY)
        : ZM3dEntity(iContext), m_Parent(iParent), m_TestClass(iClass) {}

    // In a block of the context's memory manager, like ZMTestObject::Create.
    static ZMTestEntity *Create(ZMContext *iContext, ZM3dEntity *iParent = nullptr,
                                ZM_CLASSID iClass = ZMCID_3DENTITY);

    ZM_CLASSID GetClassID() const override { return m_TestClass; }
    ZM3dEntity *GetParent() override { return m_Parent; }
    // The world position that SetPosition gave, whatever the reference.
    void GetPosition(YxVector *oPosition, ZM3dEntity *) override {
        ++m_PositionQueries;
        *oPosition = m_Position;
    }
    void SetPosition(const YxVector &iPosition) { m_Position = iPosition; }
    int GetPositionQueries() const { return m_PositionQueries; }

private:
    ZM3dEntity *m_Parent;
    ZM_CLASSID m_TestClass;
    YxVector m_Position;
    int m_PositionQueries = 0;
};
