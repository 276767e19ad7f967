// The broad phase's records, axis lists and queries.

#include "blocks/collision/ObstacleSweepAndPrune.h"

#include "foundation/containers/XRange.h"
#include "render/entities/ZM3dEntity.h"

#include <algorithm>
#include <new>

namespace {

// Finds obstacles whose boxes overlap by walking sorted lists of box ends instead of testing every
// pair. CreateRecord builds a pooled record and enters the two ends of its box on each axis; the
// entries point at the floats inside that box, so a new box changes the values at once and only
// the order has to be repaired by SortAxes. The queries rely on that order, so they belong after
// RefreshAllBoxes or SweepMovingBoxes, not straight after SetMovingBoxes. QueryBox and QueryMember
// share the overlap bits and m_Candidates, and leave the bits at zero for the next query.
constexpr int kChunkBytes = 4096;
// One bit for each of the axes 0, 1 and 2: 1 + 2 + 4 = 7. GatherFlagged compares for equality, so
// a record missing one axis is left out.
constexpr WORD kAllAxes = 7;

// The flag is looked up at each read, so an entity whose flag changes gets the other kind of box
// at its next refresh or sweep.
const YxBbox &CurrentBox(ZM3dEntity *iEntity) {
    return iEntity->GetFlags() & ZM_3DENTITY_HIERARCHICALOBSTACLE ? iEntity->GetHierarchicalBox(FALSE)
                                                                  : iEntity->GetBoundingBox(FALSE);
}

WORD AxisBit(int iAxis) {
    return WORD(1 << iAxis);
}

// Both comparisons are strict, so boxes that only touch do not overlap: for [0, 1] and [1, 2] the
// test 1 < 1 fails.
BOOL Overlap(const YxBbox &iA, const YxBbox &iB, int iAxis) {
    return iA.Min[iAxis] < iB.Max[iAxis] && iB.Min[iAxis] < iA.Max[iAxis];
}

} // namespace

// A pool block holds exactly one record, which CreateRecord then builds in place.
ObstacleSweepAndPrune::ObstacleSweepAndPrune() : m_Pool(sizeof(ObstacleBoxRecord), kChunkBytes) {}

// ---------------------------------------------------------------------------
// Records

ObstacleBoxRecord *ObstacleSweepAndPrune::FindRecord(ZM3dEntity *iEntity) const {
    for (ObstacleBoxRecord *record : m_Records)
        if (record->m_Entity == iEntity)
            return record;
    return nullptr;
}

void ObstacleSweepAndPrune::AddObstacle(ZM3dEntity *iEntity, BOOL iMoving) {
    // An entity that has a record keeps its moving state too: adding it again with another iMoving
    // changes nothing.
    if (!iEntity || FindRecord(iEntity))
        return;
    ObstacleBoxRecord *record = CreateRecord(iEntity);
    if (record && iMoving) {
        // m_Moving mirrors membership in m_MovingRecords; RemoveObstacle reads it to know whether
        // that list must be searched as well.
        record->m_Moving = 1;
        m_MovingRecords.PushBack(record);
    }
}

ObstacleBoxRecord *ObstacleSweepAndPrune::CreateRecord(ZM3dEntity *iEntity) {
    void *memory = m_Pool.Allocate();
    if (!memory)
        return nullptr;
    // The box has to be filled in before the ends are inserted, as InsertEndpoint searches by its
    // values. Serials only rise, even across Clear and Reset, so appending keeps m_Records sorted
    // by serial, which RecordOfSerial needs.
    auto *record = new (memory) ObstacleBoxRecord{CurrentBox(iEntity), 0, 0, iEntity, m_NextSerial++, -1};
    m_Records.PushBack(record);
    for (int axis = 0; axis < 3; ++axis) {
        // The minimum goes in first. For a flat box both values are equal and the maximum then
        // lands behind its own minimum, so a walk opens the box before it closes it.
        InsertEndpoint(m_Axes[axis], record, axis, 0);
        InsertEndpoint(m_Axes[axis], record, axis, 1);
    }
    return record;
}

void ObstacleSweepAndPrune::InsertEndpoint(XArray<ObstacleBoxEndpoint> &ioAxis, ObstacleBoxRecord *iRecord,
                                           int iAxis, int iMax) {
    // The address is kept, not the number: later writes to m_Box show through the entry without
    // touching the list.
    const float *value = iMax ? &iRecord->m_Box.Max[iAxis] : &iRecord->m_Box.Min[iAxis];
    // After the last entry at or below the value: equal ends keep the order
    // in which they came.
    ObstacleBoxEndpoint *at =
        std::upper_bound(ioAxis.Begin(), ioAxis.End(), *value,
                         [](float v, const ObstacleBoxEndpoint &iEntry) { return v < *iEntry.m_Value; });
    ioAxis.Insert(at, ObstacleBoxEndpoint{iRecord, value, iMax});
}

void ObstacleSweepAndPrune::RemoveObstacle(ZM3dEntity *iEntity) {
    ObstacleBoxRecord *record = iEntity ? FindRecord(iEntity) : nullptr;
    if (!record)
        return;
    m_Records.Erase(record);
    if (record->m_Moving)
        m_MovingRecords.Erase(record);
    // The entries point into the record, so they must be gone before its memory goes back to the
    // pool. remove_if keeps the order of those that stay, so no sort is needed.
    for (XArray<ObstacleBoxEndpoint> &axis : m_Axes) {
        ObstacleBoxEndpoint *end =
            std::remove_if(axis.Begin(), axis.End(),
                           [record](const ObstacleBoxEndpoint &e) { return e.m_Record == record; });
        axis.Resize(int(end - axis.Begin()));
    }
    m_Pool.Free(record);
}

void ObstacleSweepAndPrune::Clear() {
    // The moving records are in m_Records as well, so this one loop frees each record once.
    for (ObstacleBoxRecord *record : m_Records)
        m_Pool.Free(record);
    Reset();
}

void ObstacleSweepAndPrune::Reset() {
    m_Records.Clear();
    m_MovingRecords.Clear();
    for (XArray<ObstacleBoxEndpoint> &axis : m_Axes)
        axis.Clear();
    m_Active.Clear();
}

// ---------------------------------------------------------------------------
// Boxes and sorting

void ObstacleSweepAndPrune::RefreshAllBoxes() {
    // Boxes are overwritten in place, which leaves the lists with new values in the old order
    // until SortAxes runs.
    for (ObstacleBoxRecord *record : m_Records)
        record->m_Box = CurrentBox(record->m_Entity);
    SortAxes();
}

void ObstacleSweepAndPrune::SetMovingBoxes() {
    for (ObstacleBoxRecord *record : m_MovingRecords)
        record->m_Box = CurrentBox(record->m_Entity);
}

void ObstacleSweepAndPrune::SweepMovingBoxes() {
    // Merge grows the box left by SetMovingBoxes, so that call comes first in each round; without
    // it the boxes would go on growing. A box at [0, 1] whose entity has moved by 3 becomes [0,
    // 4].
    for (ObstacleBoxRecord *record : m_MovingRecords)
        record->m_Box.Merge(CurrentBox(record->m_Entity));
    SortAxes();
}

void ObstacleSweepAndPrune::SortAxes() {
    for (XArray<ObstacleBoxEndpoint> &axis : m_Axes)
        SortAxis(axis);
}

// Bubble passes from the back towards the front, each one settling the
// smallest remaining entry; the lists are nearly sorted between frames, so
// the first pass without a swap comes early. Equal values never swap.
void ObstacleSweepAndPrune::SortAxis(XArray<ObstacleBoxEndpoint> &ioAxis) {
    ObstacleBoxEndpoint *entries = ioAxis.Begin();
    const int count = ioAxis.Size();
    // After each pass entries[front - 1] is final. For 3, 1, 2 the first pass gives 1, 3, 2 and
    // the second 1, 2, 3.
    for (int front = 1; front < count; ++front) {
        BOOL swapped = FALSE;
        for (int i = count - 1; i >= front; --i) {
            // The strict comparison also keeps a flat box's minimum ahead of its maximum, on which
            // QueryBox depends to leave the bit cleared.
            if (*entries[i - 1].m_Value > *entries[i].m_Value) {
                std::swap(entries[i - 1], entries[i]);
                swapped = TRUE;
            }
        }
        if (!swapped)
            return;
    }
}

// ---------------------------------------------------------------------------
// Queries

void ObstacleSweepAndPrune::ClearFlags() {
    for (ObstacleBoxRecord *record : m_Records)
        record->m_OverlapFlags = 0;
}

const XArray<ZM3dEntity *> &ObstacleSweepAndPrune::GatherFlagged() {
    m_Candidates.Clear();
    for (ObstacleBoxRecord *record : m_Records) {
        if (record->m_OverlapFlags == kAllAxes)
            m_Candidates.PushBack(record->m_Entity);
        // Cleared for records that failed on some axis too, or their leftover bits would count in
        // the next query.
        record->m_OverlapFlags = 0;
    }
    return m_Candidates;
}

// Takes each axis in turn and sets a record's bit where its box reaches into the query's range.
// With a range of 2 to 5, [0, 2] opens and closes again, [1, 3] is still open at 2, [5, 8] opens
// at the upper limit and counts, and [6, 7] is never reached.
const XArray<ZM3dEntity *> &ObstacleSweepAndPrune::QueryBox(const YxBbox &iBox) {
    for (int axis = 0; axis < 3; ++axis) {
        const WORD bit = AxisBit(axis);
        const float low = iBox.Min[axis], high = iBox.Max[axis];
        const ObstacleBoxEndpoint *entry = m_Axes[axis].Begin(), *end = m_Axes[axis].End();
        // Up to the query's minimum the boxes open and close again: those
        // still open reach past it.
        for (; entry != end && *entry->m_Value <= low; ++entry) {
            if (entry->m_Max)
                entry->m_Record->m_OverlapFlags &= WORD(~bit);
            else
                entry->m_Record->m_OverlapFlags |= bit;
        }
        for (; entry != end && *entry->m_Value <= high; ++entry)
            if (!entry->m_Max)
                entry->m_Record->m_OverlapFlags |= bit;
        // No box starts at or below the query's maximum on this axis, so nothing can overlap.
        // Earlier axes may have set bits already, and they are cleared here because GatherFlagged
        // is skipped. Empty lists end here as well.
        if (entry == m_Axes[axis].Begin()) {
            ClearFlags();
            m_Candidates.Clear();
            return m_Candidates;
        }
    }
    return GatherFlagged();
}

// Works like QueryBox, but stops at the member's own two entries rather than at values, so among
// ends equal to the member's the list order decides.
const XArray<ZM3dEntity *> &ObstacleSweepAndPrune::QueryMember(ZM3dEntity *iEntity) {
    ObstacleBoxRecord *member = iEntity ? FindRecord(iEntity) : nullptr;
    m_Candidates.Clear();
    if (!member)
        return m_Candidates;
    for (int axis = 0; axis < 3; ++axis) {
        const WORD bit = AxisBit(axis);
        const ObstacleBoxEndpoint *entry = m_Axes[axis].Begin(), *end = m_Axes[axis].End();
        // The boxes still open at the member's minimum...
        for (; entry != end && !(entry->m_Record == member && !entry->m_Max); ++entry) {
            if (entry->m_Max)
                entry->m_Record->m_OverlapFlags &= WORD(~bit);
            else
                entry->m_Record->m_OverlapFlags |= bit;
        }
        // ...and those opening before its maximum.
        for (; entry != end && !(entry->m_Record == member && entry->m_Max); ++entry)
            if (!entry->m_Max)
                entry->m_Record->m_OverlapFlags |= bit;
        // The second walk starts on the member's own minimum and sets its bit; clearing it on each
        // axis keeps the member out of its own result.
        member->m_OverlapFlags = 0;
    }
    return GatherFlagged();
}

// The serial must belong to a living record, since the result is dereferenced unchecked. Removals
// leave gaps, so the serial is no index: among serials 0, 2, 5 the record of 2 is at index 1.
ObstacleBoxRecord *ObstacleSweepAndPrune::RecordOfSerial(int iSerial) const {
    // Records keep the order they were made in.
    return *std::lower_bound(m_Records.Begin(), m_Records.End(), iSerial,
                             [](const ObstacleBoxRecord *r, int serial) { return r->m_Serial < serial; });
}

// Needs at least one record, as it divides by their number; its caller returns early below two. On
// equal ratios the lower axis wins.
int ObstacleSweepAndPrune::BestSweepAxis() const {
    int best = 0;
    float bestRatio = -1;
    for (int axis = 0; axis < 3; ++axis) {
        float low = 0, high = 0, sizes = 0;
        for (int i = 0; i < m_Records.Size(); ++i) {
            const YxBbox &box = m_Records[i]->m_Box;
            // Twice the real centre; the factor 0.5 in the ratio makes up for it. Two boxes of
            // size 1 centred at 0 and 10 give 0 and 20 here, and a ratio of about 0.5 * 20 / 1 =
            // 10.
            const float center = box.Min[axis] + box.Max[axis];
            low = i == 0 ? center : std::min(low, center);
            high = i == 0 ? center : std::max(high, center);
            sizes += box.Max[axis] - box.Min[axis];
        }
        // Spread of the centres over the mean size; the mean is kept from 0
        // so that flat boxes do not win by dividing by nothing.
        const float ratio = 0.5f * (high - low) / (sizes / float(m_Records.Size()) + 1e-6f);
        if (ratio > bestRatio) {
            bestRatio = ratio;
            best = axis;
        }
    }
    return best;
}

const XArray<ObstaclePair> &ObstacleSweepAndPrune::FindOverlappingPairs() {
    m_Pairs.Clear();
    m_Active.Clear();
    if (m_Records.Size() < 2)
        return m_Pairs;
    // One sweep along the axis that separates the boxes best; the other
    // two axes are tested on the pairs it leaves.
    const int sweep = BestSweepAxis();
    const int other1 = (sweep + 1) % 3, other2 = (sweep + 2) % 3;
    for (const ObstacleBoxEndpoint &entry : m_Axes[sweep]) {
        ObstacleBoxRecord *record = entry.m_Record;
        if (entry.m_Max) {
            // Only a box that was opened has a place to give up. The last active record fills the
            // gap, which avoids shifting the others: when A closes in A, B, C, the list becomes C,
            // B and C's place becomes 0.
            if (record->m_Active >= 0) {
                ObstacleBoxRecord *last = m_Active.PopBack();
                if (last != record) {
                    m_Active[record->m_Active] = last;
                    last->m_Active = record->m_Active;
                }
                record->m_Active = -1;
            }
            continue;
        }
        for (ObstacleBoxRecord *open : m_Active) {
            const YxBbox &a = open->m_Box, &b = record->m_Box;
            // The sweep axis is tested again because at equal values a box may open before the one
            // it touches has closed; the strict test drops such a pair.
            if (!Overlap(a, b, sweep) || !Overlap(a, b, other1) || !Overlap(a, b, other2))
                continue;
            const BOOL openFirst = open->m_Serial < record->m_Serial;
            ObstacleBoxRecord *first = openFirst ? open : record, *second = openFirst ? record : open;
            m_Pairs.PushBack(ObstaclePair{ZM_ID(first->m_Serial), ZM_ID(second->m_Serial)});
        }
        // The place is the size before the push, that is, the index the record is about to get.
        record->m_Active = m_Active.Size();
        m_Active.PushBack(record);
    }
    // A place left over from this sweep would be wrong in the next, which starts with an empty
    // list.
    for (ObstacleBoxRecord *open : m_Active)
        open->m_Active = -1;
    m_Active.Clear();
    // The serials stand in for the ids until the pairs are in order.
    std::sort(m_Pairs.Begin(), m_Pairs.End(), [](const ObstaclePair &a, const ObstaclePair &b) {
        return a.m_First != b.m_First ? a.m_First < b.m_First : a.m_Second < b.m_Second;
    });
    // Ids replace serials only now, as sorting by id would not give the order of creation.
    for (ObstaclePair &pair : m_Pairs) {
        pair.m_First = RecordOfSerial(int(pair.m_First))->m_Entity->GetID();
        pair.m_Second = RecordOfSerial(int(pair.m_Second))->m_Entity->GetID();
    }
    return m_Pairs;
}
