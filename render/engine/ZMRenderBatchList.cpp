#include "render/engine/ZMRenderBatchList.h"

namespace ZM2_3D {

void ZMBatchPriorityGroup::AddSpriteQuad(ZMRenderContext *, const ZMMaterialKey &iKey, ZMSprite3D *iSprite) {
    ZMBatchedSprite entry;
    entry.m_Key = iKey;
    entry.m_Sprite = iSprite;
    m_SpriteQuads.PushBack(entry);
}

void ZMRenderBatchList::Begin(ZMRenderContext *) {
    m_Active = TRUE;
}

void ZMRenderBatchList::End() {
    m_Active = FALSE;
    m_Groups.clear();
}

// The traversal visits the priorities in order: consecutive entities of
// one priority share a group.
ZMBatchPriorityGroup *ZMRenderBatchList::GetBatch(int iKey) {
    if (m_Groups.empty() || m_Groups.back()->GetKey() != iKey)
        m_Groups.push_back(std::make_unique<ZMBatchPriorityGroup>(iKey));
    return m_Groups.back().get();
}

} // namespace ZM2_3D
