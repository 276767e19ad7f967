#pragma once
// The render context's batch list, in the least form the 3D sprites need:
// while batching is active, entities drawn during the traversal hand what
// they draw to the group of their render priority instead of drawing it at
// once. A group keeps the objects that draw by themselves and the sprite
// quads by material key. Drawing the batches is the render engine's.

#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZMMaterial;
class ZMSprite3D;

namespace ZM2_3D {

class ZMRenderContext;

// Material, vertex format, hash (format XOR material id) and render flags.
struct ZMMaterialKey {
    // The material as a pointer-wide word.
    uintptr_t m_Material = 0;
    DWORD m_Format = 0;
    DWORD m_Hash = 0;
    DWORD m_RenderFlags = 0;
};

struct ZMBatchedSprite {
    ZMMaterialKey m_Key;
    ZMSprite3D *m_Sprite = nullptr;
};

class ZMBatchPriorityGroup {
public:
    explicit ZMBatchPriorityGroup(int iKey) : m_Key(iKey) {}

    int GetKey() const { return m_Key; }
    // The render objects drawn one by one before the batches.
    XObjectPointerArray &GetDirectObjects() { return m_DirectObjects; }
    void AddSpriteQuad(ZMRenderContext *iContext, const ZMMaterialKey &iKey, ZMSprite3D *iSprite);
    const XArray<ZMBatchedSprite> &GetSpriteQuads() const { return m_SpriteQuads; }

private:
    int m_Key;
    XObjectPointerArray m_DirectObjects;
    XArray<ZMBatchedSprite> m_SpriteQuads;
};

class ZMRenderBatchList {
public:
    // Batching becomes active.
    void Begin(ZMRenderContext *iContext);
    // Batching ends; the groups go.
    void End();
    BOOL IsActive() const { return m_Active; }
    // The last group when it has the key, else a new one appended.
    ZMBatchPriorityGroup *GetBatch(int iKey);
    int GetGroupCount() const { return int(m_Groups.size()); }
    ZMBatchPriorityGroup *GetGroup(int iPosition) const { return m_Groups[iPosition].get(); }

private:
    BOOL m_Active = FALSE;
    std::vector<std::unique_ptr<ZMBatchPriorityGroup>> m_Groups;
};

} // namespace ZM2_3D
