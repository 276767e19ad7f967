// The cloud's octree: building with point lists and splits, packing into
// one record array per depth, and the levels-of-detail flags.

#include "render/engine/ZMSceneGraphNode.h"
#include "render/entities/ZMPointCloud.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace ZMCloudTree;

namespace {

// A list splits when it reaches this many points.
constexpr int kSplitCount = MAX_LIST + 1;

float Axis(const YxVector &v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

// Maps a coordinate to one of 256 steps along a cell side. With iMin 0 and iSize 16, the value 5
// gives 5 * 256 / 16 = 80, while the far face, 16, would give 256 and is clamped to 255. A flat
// side gives 0 instead of a division by zero.
ZMDWORD QuantizeAxis(float iValue, float iMin, float iSize) {
    if (!(iSize > 0.0f))
        return 0;
    const float q = (iValue - iMin) * 256.0f / iSize;
    return static_cast<ZMDWORD>(std::clamp(static_cast<int>(q), 0, 255));
}

// Bits 8 to 15 of w0 mark the occupied octants and the low four bits count them. An octant already
// marked changes nothing, so the count stays equal to the number of mask bits. From w0 = 0, octant
// 3 gives 0x801 and octant 0 then gives 0x902.
void AddChildBit(CloudRecord &ioNode, int iOctant) {
    const ZMDWORD bit = 1u << (iOctant + 8);
    if (ioNode.w0 & bit)
        return;
    const ZMDWORD count = (ioNode.w0 & 0xF) + 1;
    ioNode.w0 = ((ioNode.w0 | bit) & ~0xFu) | count;
}

// The quantized position fills the 24 bits above the kind. The index is cut to 28 bits because the
// top four bits of w1 are kept for level-of-detail flags.
CloudRecord MakePoint(ZMDWORD iKind, const YxVector &iPosition, const CloudCell &iCell, int iIndex) {
    CloudRecord record;
    record.w0 = iKind | (Quantize(iPosition, iCell) << 8);
    record.w1 = static_cast<ZMDWORD>(iIndex) & 0x0FFFFFFF;
    return record;
}

} // namespace

// Bit 0 of the octant selects the upper half in x, bit 1 in y and bit 2 in z, the same order as in
// Octant. For a cell at the origin with size 8, octant 5 gives Min (4, 0, 4) and size 4.
CloudCell CloudCell::Child(int iOctant) const {
    CloudCell child;
    child.Size = Size * 0.5f;
    child.Min = Min;
    if (iOctant & 1)
        child.Min.x += child.Size.x;
    if (iOctant & 2)
        child.Min.y += child.Size.y;
    if (iOctant & 4)
        child.Min.z += child.Size.z;
    return child;
}

namespace ZMCloudTree {

// A point exactly on a centre plane belongs to the upper half, which agrees with Quantize, where
// step 128 is the first of the upper half.
int Octant(const YxVector &iPoint, const CloudCell &iCell) {
    const YxVector centre = iCell.Min + iCell.Size * 0.5f;
    return (iPoint.z >= centre.z ? 4 : 0) | (iPoint.y >= centre.y ? 2 : 0) | (iPoint.x >= centre.x ? 1 : 0);
}

ZMDWORD Quantize(const YxVector &iPoint, const CloudCell &iCell) {
    return QuantizeAxis(iPoint.x, iCell.Min.x, iCell.Size.x) |
           (QuantizeAxis(iPoint.y, iCell.Min.y, iCell.Size.y) << 8) |
           (QuantizeAxis(iPoint.z, iCell.Min.z, iCell.Size.z) << 16);
}

// Yields the lower corner of the point's step, so up to a 256th of the cell is lost on each axis.
// iCell must be the cell the point was quantized in, because the record holds nothing but steps
// relative to it.
YxVector Decode(const CloudRecord &iPoint, const CloudCell &iCell) {
    const float step = 1.0f / 256.0f;
    return YxVector(iCell.Min.x + ((iPoint.w0 >> 8) & 0xFF) * iCell.Size.x * step,
                    iCell.Min.y + ((iPoint.w0 >> 16) & 0xFF) * iCell.Size.y * step,
                    iCell.Min.z + ((iPoint.w0 >> 24) & 0xFF) * iCell.Size.z * step);
}

} // namespace ZMCloudTree

// Building.

void ZM3dPointCloud::StartBuild(const YxBbox &iBox) {
    LocalBox() = iBox;
    m_Root = new CloudRecord();
    m_Building = TRUE;
    m_LevelCount = 0;
    m_PointsInserted = 0;
}

void ZM3dPointCloud::InsertPoint(const CloudPointEntry &iEntry) {
    if (ValidPoint(iEntry.Index)) {
        if (HasNormals())
            WritePacked(m_Attributes[CLOUD_ATTRIBUTE_NORMALS], iEntry.Index, iEntry.NormalCode);
        if (IsCloudAttributeUsed(CLOUD_ATTRIBUTE_INTENSITY))
            WritePacked(m_Attributes[CLOUD_ATTRIBUTE_INTENSITY], iEntry.Index, iEntry.Intensity);
        if (HasColors())
            WritePacked(m_Attributes[CLOUD_ATTRIBUTE_COLORS], iEntry.Index, iEntry.Color);
    }
    CloudRecord *record = m_Root;
    CloudCell cell{LocalBox().Min, LocalBox().Max - LocalBox().Min};
    int depth = 0;
    BOOL stop = FALSE;
    for (;;) {
        // A point may rest where the cell is smaller than the precision on all axes, or where its
        // decoded position is within the precision. With precision 0.01, a cell of size 2 has
        // steps of 0.0078 and is always fine enough. Once stop is set, the descent just follows
        // existing inner records down to a leaf slot.
        if (!stop) {
            CloudRecord probe = MakePoint(KIND_POINT, iEntry.Position, cell, 0);
            const YxVector decoded = Decode(probe, cell);
            BOOL small = TRUE, close = TRUE;
            for (int axis = 0; axis < 3; ++axis) {
                small = small && Axis(cell.Size, axis) < Axis(m_Precision, axis);
                close = close && std::fabs(Axis(decoded, axis) - Axis(iEntry.Position, axis)) <=
                                     Axis(m_Precision, axis);
            }
            stop = small || close || depth > MAX_DEPTH;
        }
        if (stop && !IsInner(*record)) {
            AddToRecord(*record, cell, iEntry, depth);
            break;
        }
        // A leaf too coarse for the new point becomes an inner record, and the points it held move
        // down one level first.
        if (!IsInner(*record))
            SplitRecord(*record, cell, depth);
        const int octant = Octant(iEntry.Position, cell);
        AddChildBit(*record, octant);
        // While building, an inner record refers to a block of eight slots indexed directly by
        // octant. Packing drops the empty slots, so this indexing holds for the building tree
        // alone.
        record = Ref(*record) + octant;
        cell = cell.Child(octant);
        ++depth;
    }
    m_LevelCount = std::max(m_LevelCount, depth);
    ++m_PointsInserted;
}

// Turns an empty record into a point, a point into a list of two, and a list into one longer by
// one. The record must not be inner, and iCell must be its own cell, since old and new points
// share one list and are decoded with the same cell.
void ZM3dPointCloud::AddToRecord(CloudRecord &ioRecord, const CloudCell &iCell, const CloudPointEntry &iEntry,
                                 int iDepth) {
    if (IsEmpty(ioRecord)) {
        ioRecord = MakePoint(KIND_POINT, iEntry.Position, iCell, iEntry.Index);
        return;
    }
    const int count = IsList(ioRecord) ? ListCount(ioRecord) : 1;
    CloudRecord *points = new CloudRecord[count + 1];
    points[0] = MakePoint(KIND_LISTPOINT, iEntry.Position, iCell, iEntry.Index);
    if (IsList(ioRecord)) {
        std::memcpy(points + 1, Ref(ioRecord), count * sizeof(CloudRecord));
        delete[] Ref(ioRecord);
    } else {
        points[1] = ioRecord;
        points[1].w0 = (points[1].w0 & ~0xFFu) | KIND_LISTPOINT;
    }
    ioRecord.w0 = KIND_LIST | (static_cast<ZMDWORD>(count + 1) << 8);
    ioRecord.w1 = ToRef(points);
    // Coincident points cannot be told apart by splitting: below the deepest
    // level a list keeps growing instead.
    if (count + 1 >= kSplitCount && iDepth < MAX_DEPTH)
        SplitRecord(ioRecord, iCell, iDepth);
}

// Replaces a leaf by an inner record and hands its points to the children. Their positions are
// decoded and quantized again, which costs no further precision: step 200 of a cell of size 16 is
// 12.5, and in the upper child, from 8 with size 8, that is step 144, or 2 * (200 - 128).
void ZM3dPointCloud::SplitRecord(CloudRecord &ioRecord, const CloudCell &iCell, int iDepth) {
    const BOOL list = IsList(ioRecord);
    const int count = list ? ListCount(ioRecord) : IsEmpty(ioRecord) ? 0 : 1;
    CloudRecord single = ioRecord;
    CloudRecord *held = list ? Ref(ioRecord) : &single;
    CloudRecord *block = static_cast<CloudRecord *>(m_NodePool.Allocate());
    // The empty state must be set here, because AddToRecord tests each slot before it writes to
    // it.
    std::fill(block, block + 8, CloudRecord());
    ioRecord.w0 = 0;
    ioRecord.w1 = ToRef(block);
    for (int i = 0; i < count; ++i) {
        CloudPointEntry entry;
        entry.Position = Decode(held[i], iCell);
        entry.Index = PointIndex(held[i]);
        const int octant = Octant(entry.Position, iCell);
        // If all points of a full list fall into one octant, the child list fills up with the last
        // of them and splits again one level deeper. No point follows that one, so AddToRecord
        // does not meet an inner record here.
        AddToRecord(block[octant], iCell.Child(octant), entry, iDepth + 1);
        AddChildBit(ioRecord, octant);
        m_LevelCount = std::max(m_LevelCount, iDepth + 1);
    }
    if (list)
        delete[] held;
}

// Works on the building layout only, where each list owns its own array. The blocks of eight
// belong to the node pool and are not freed here. In a packed tree the references point into the
// level arrays, which must not be deleted this way.
void ZM3dPointCloud::FreeBuildRecord(CloudRecord &ioRecord) {
    if (IsList(ioRecord)) {
        delete[] Ref(ioRecord);
    } else if (IsInner(ioRecord)) {
        CloudRecord *block = Ref(ioRecord);
        for (int o = 0; o < 8; ++o)
            FreeBuildRecord(block[o]);
    }
    ioRecord = CloudRecord();
}

void ZM3dPointCloud::FreeLevels() {
    m_Levels.clear();
    m_TreeMemory = 0;
}

// Packing.

namespace {

// Copies a building list's points after iAt in the level and points the list at them.
int MoveListPoints(CloudRecord &ioList, std::vector<CloudRecord> &ioLevel, int iAt) {
    CloudRecord *points = Ref(ioList);
    const int count = ListCount(ioList);
    std::copy(points, points + count, ioLevel.begin() + iAt);
    delete[] points;
    ioList.w1 = ToRef(&ioLevel[iAt]);
    return count;
}

} // namespace

// Converts the building tree to one array per depth. The children of a node lie side by side in
// octant order without gaps, followed by the points of those children that are lists. A node with
// three children, one a list of five, takes 3 + 5 = 8 records in the next array.
void ZM3dPointCloud::PackOctree() {
    m_LODCounts[0] = m_PointCount;
    m_LODCounts[1] = m_PointCount / 2;
    m_LODCounts[2] = m_PointCount / 4;
    m_LODCounts[3] = m_PointCount / 8;
    m_CloudFlags |= CLOUD_LODCHANGED;
    m_VBLimitAtRebuild = 0;
    const YxVector span = LocalBox().Max - LocalBox().Min;
    m_PickingPrecision = std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z) * 0.001f;

    FreeLevels();
    m_Levels.emplace_back(1 + (IsList(*m_Root) ? ListCount(*m_Root) : 0));
    m_Levels[0][0] = *m_Root;
    if (IsList(m_Levels[0][0]))
        MoveListPoints(m_Levels[0][0], m_Levels[0], 1);
    delete m_Root;
    for (size_t level = 0;; ++level) {
        int needed = 0;
        for (const CloudRecord &node : m_Levels[level])
            if (IsInner(node))
                for (int o = 0; o < 8; ++o)
                    if (ChildMask(node) & (1u << o)) {
                        const CloudRecord &child = Ref(node)[o];
                        needed += 1 + (IsList(child) ? ListCount(child) : 0);
                    }
        if (needed == 0)
            break;
        // The array gets its full size before references into it are taken, as growing it later
        // would move the records. Moving the finished vector into m_Levels keeps its storage, so
        // the references stay valid.
        std::vector<CloudRecord> next(needed);
        int position = 0;
        for (CloudRecord &node : m_Levels[level]) {
            if (!IsInner(node))
                continue;
            const int first = position;
            const CloudRecord *block = Ref(node);
            for (int o = 0; o < 8; ++o)
                if (ChildMask(node) & (1u << o))
                    next[position++] = block[o];
            // The child count is fixed before the list points are appended, because position also
            // moves past those.
            const int children = position - first;
            for (int c = first; c < first + children; ++c)
                if (IsList(next[c]))
                    position += MoveListPoints(next[c], next, position);
            node.w1 = children ? ToRef(&next[first]) : 0;
        }
        m_Levels.push_back(std::move(next));
    }
    for (const std::vector<CloudRecord> &level : m_Levels)
        m_TreeMemory += static_cast<int>(level.size() * sizeof(CloudRecord));
    m_LevelCount = static_cast<int>(m_Levels.size());
    // From here the root lies inside the first level array and is no longer an allocation of its
    // own.
    m_Root = &m_Levels[0][0];
    m_Building = FALSE;
}

void ZM3dPointCloud::FinishBuild() {
    PackOctree();
    // The pool can be emptied only after packing, which still reads the child blocks from it.
    m_NodePool.Clear();
    ModifyMoveableFlags(YX_MOVEABLE_USERBOX | YX_MOVEABLE_BOXVALID, 0);
    if (ZMSceneGraphNode *node = GetSceneGraphNode())
        node->InvalidateBox(TRUE);
    UpdateBox(TRUE);
    Show(ZMSHOW);
}

// Levels of detail.

int ZM3dPointCloud::FlagLevelOfDetail(int iLod, int iCount) {
    if (!m_Root || iCount <= 0 || m_PointCount == 0)
        return 0;
    const int step = std::max(1, m_PointCount / iCount);
    const ZMDWORD bit = 1u << (iLod - 1);
    int counter = 0, flagged = 0;
    const auto flagPoint = [&](CloudRecord &ioPoint) {
        BOOL hit = FALSE;
        if (counter == step) {
            ioPoint.w1 |= bit << 28;
            ++flagged;
            counter = 0;
            hit = TRUE;
        }
        ++counter;
        return hit;
    };
    const auto walk = [&](auto &self, CloudRecord &ioRecord) -> BOOL {
        BOOL any = FALSE;
        if (IsList(ioRecord)) {
            // flagPoint stands before the || so that it runs for each point. The other order would
            // stop counting after the first hit.
            for (int i = 0; i < ListCount(ioRecord); ++i)
                any = flagPoint(Ref(ioRecord)[i]) || any;
        } else if (IsPointLike(ioRecord)) {
            any = flagPoint(ioRecord);
        } else if (IsInner(ioRecord)) {
            CloudRecord *child = Ref(ioRecord);
            for (int c = 0; c < ChildCount(ioRecord); ++c)
                any = self(self, child[c]) || any;
            // An inner record carries the bit of a level when this walk flagged a point somewhere
            // below it.
            if (any)
                ioRecord.w0 |= bit << 16;
        }
        return any;
    };
    walk(walk, *m_Root);
    return flagged;
}

// Points keep their 28-bit index, and inner records keep their child count and mask in the low 16
// bits. List records are skipped, since their w0 holds the list length in the bits that would be
// cleared.
void ZM3dPointCloud::ClearLevelOfDetailFlags() {
    for (std::vector<CloudRecord> &level : m_Levels)
        for (CloudRecord &record : level) {
            if (IsPointLike(record))
                record.w1 &= 0x0FFFFFFF;
            else if (IsInner(record))
                record.w0 &= 0xFFFF;
        }
}
