#pragma once
// A 3D entity for the render engine's tests: a root entity at a position
// that Move changes, so that it takes part in the render manager's moved
// entities as a moving entity does. Made in the context's memory and
// recorded with its object manager, so that the context destroys it.

#include "render/entities/ZM3dEntity.h"

class ZMTestMovingEntity : public ZM3dEntity {
public:
    using ZM3dEntity::ZM3dEntity;

    static ZMTestMovingEntity *Create(ZMContext *iContext, const char *iName = nullptr);

    ZM3dEntity *GetParent() override { return nullptr; }
    void GetPosition(YxVector *oPosition, ZM3dEntity *) override { *oPosition = m_Position; }
    // Frames differ only by their positions: the fake neither turns nor scales.
    void Transform(YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) override;
    void InverseTransform(YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) override;
    void TransformVector(YxVector *oDest, const YxVector *iSource, ZM3dEntity *) override {
        *oDest = *iSource;
    }
    void Move(const YxVector &iPosition);

private:
    YxVector m_Position;
};
