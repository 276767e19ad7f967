#pragma once
// The base of every object that can belong to scenes: behavioral objects,
// behaviors, animations. Bit i of its scene set is set while the object
// belongs to the scene of index i; the scenes keep the per-object data.

#include "engine/core/ZMObject.h"
#include "foundation/containers/XBitArray.h"

class ZMSceneObject : public ZMObject {
public:
    explicit ZMSceneObject(ZMContext *iContext = nullptr, const char *iName = nullptr);

    ZM_DECLARE_CLASS(ZMSceneObject)

    int GetMemoryOccupation() override;

    int GetSceneCount() const { return m_Scenes.BitSet(); }

protected:
    XBitArray m_Scenes;
};
