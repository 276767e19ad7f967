#include "render/engine/ZMRenderBatches.h"

#include <algorithm>

namespace {

template <class Batch, class Key>
Batch &FindOrAdd(std::vector<std::unique_ptr<Batch>> &ioBatches, const Key &iKey) {
    for (auto &batch : ioBatches)
        if (batch->GetKey() == iKey)
            return *batch;
    ioBatches.push_back(std::make_unique<Batch>(iKey));
    return *ioBatches.back();
}

} // namespace

bool ZMMultiMaterialKey::operator==(const ZMMultiMaterialKey &iOther) const {
    return Count == iOther.Count && std::equal(Words, Words + std::min(Count, 8), iOther.Words);
}

ZMMaterialBatch &ZMMultiMaterialBatch::BatchOf(const ZMMaterialKey &iKey) {
    return FindOrAdd(m_Batches, iKey);
}

ZMMaterialBatch &ZMBatchPriorityGroup::BatchOf(int iChannel, const ZMMaterialKey &iKey) {
    return FindOrAdd(m_Tables[TableOf(iChannel)], iKey);
}

void ZMBatchPriorityGroup::AddMeshPart(const ZMMaterialKey &iKey, const ZMMeshPartRecord &iPart,
                                       ZMMultiMaterialBatch *iMulti, int iChannel) {
    ZMMaterialBatch &batch = iMulti ? iMulti->BatchOf(iKey) : BatchOf(iChannel, iKey);
    batch.GetParts().push_back(iPart);
}

void ZMBatchPriorityGroup::AddPrimitiveRecord(const ZMMaterialKey &iKey, const ZMPrimitiveRecord &iRecord,
                                              int iChannel) {
    BatchOf(iChannel, iKey).GetPrimitives().push_back(iRecord);
}

ZMMultiMaterialBatch *ZMBatchPriorityGroup::AddMultiMaterialPart(const ZMMultiMaterialKey &iKey) {
    return &FindOrAdd(m_Multi, iKey);
}

int ZMBatchPriorityGroup::GetEntryCount() const {
    int count = 0;
    auto add = [&count](const std::unique_ptr<ZMMaterialBatch> &iBatch) {
        count += int(iBatch->GetParts().size() + iBatch->GetPrimitives().size());
    };
    for (const auto &table : m_Tables)
        std::for_each(table.begin(), table.end(), add);
    for (const auto &multi : m_Multi)
        for (int i = 0; i < multi->GetBatchCount(); ++i)
            count += int(multi->GetBatch(i)->GetParts().size() + multi->GetBatch(i)->GetPrimitives().size());
    return count;
}

void ZMRenderBatchList::Begin() {
    m_Groups.clear();
    m_Active = TRUE;
}

ZMBatchPriorityGroup *ZMRenderBatchList::GetBatch(DWORD iKey) {
    if (m_Groups.empty() || m_Groups.back()->GetKey() != iKey)
        m_Groups.push_back(std::make_unique<ZMBatchPriorityGroup>(iKey));
    return m_Groups.back().get();
}

void ZMBatchPriorityGroup::AddSpriteQuad(ZM2_3D::ZMRenderContext *, const ZMMaterialKey &iKey,
                                         ZMSprite3D *iSprite) {
    m_SpriteQuads.push_back({iKey, iSprite});
}
