// The cloud's state chunk: header, the packed octree level by level,
// display settings, attribute columns and selections. A loaded octree is
// checked record by record before it is used.

#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZMPointCloud.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>

using namespace ZMCloudTree;

namespace {

constexpr DWORD kChunkHeader = 0x400000;
constexpr DWORD kChunkOctree = 0x1000000;
constexpr DWORD kChunkAttributes = 0x2000000;
constexpr DWORD kChunkDisplay = 0x4000000;
constexpr DWORD kChunkSelections = 0x8000000;
// Covers the bits of all section identifiers, 0x400000 to 0x8000000, including the legacy
// 0x800000. Without a file, one of these flags must be set for Save to write the cloud's own data.
constexpr ZMDWORD kSaveFlagsCloud = 0xFC00000;
constexpr int kVersion = 2;
// A point index has 28 bits in its record, so a larger cloud could not be addressed.
constexpr int kMaxPoints = 1 << 28;
// InsertPoint stops at depth MAX_DEPTH + 1 at the latest. Counting the root as depth 0, that makes
// MAX_DEPTH + 2 levels.
constexpr int kMaxLevels = MAX_DEPTH + 2;
constexpr int kDefaultSelectionSize = 250000;
constexpr int kMinSelectionBytes = 24;

// Size of a packed column, with up to three spare bytes: 10 values of 1 bit give 41 / 8 = 5 bytes.
// Saving and loading must both use it, or the fields after a column are read from the wrong place.
// The product is taken in 64 bits because 100 million values of 32 bits would overflow an int.
int DataBytes(int iCount, int iBits) {
    return static_cast<int>((static_cast<int64_t>(iCount) * iBits + 31) / 8);
}

// A reference of a stored level: inside it, on a record boundary, with
// iCount records after it.
BOOL ValidReference(ZMDWORD iRef, ZMDWORD iBase, size_t iSize, int iCount) {
    // The subtraction is unsigned, so a reference below the base wraps to a huge offset and fails
    // the size test. With 8-byte records, base 0x1000 and reference 0x1018 mean record 3, and four
    // records from there need a level of at least seven.
    const ZMDWORD offset = iRef - iBase;
    return offset % sizeof(CloudRecord) == 0 && offset / sizeof(CloudRecord) + iCount <= iSize;
}

// The kind of an inner record is its child count, which is why 0 to 8 are accepted beside the
// three leaf kinds.
BOOL ValidKind(ZMDWORD iKind) {
    return iKind <= 8 || iKind == KIND_LISTPOINT || iKind == KIND_LIST || iKind == KIND_POINT;
}

} // namespace

// Saving.

ZMStateChunk *ZM3dPointCloud::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZM3dEntity::Save(iFile, iFlags);
    if (!base || (!iFile && !(iFlags & kSaveFlagsCloud)))
        return base;
    ZMStateChunk *chunk = ZMWrapStateChunk(base, m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    chunk->WriteIdentifier(kChunkHeader);
    // Load reads these fields in the same order. It expects the picking precision and the
    // visibility from version 1 on and the three level-of-detail counts from version 2 on, so a
    // new field needs a higher version and a matching test there.
    chunk->WriteInt(kVersion);
    chunk->WriteInt(m_PointCount);
    chunk->WriteInt(IsLightingEnabled() ? 1 : 0);
    chunk->WriteVector(m_Precision);
    chunk->WriteVector(LocalBox().Min);
    chunk->WriteVector(LocalBox().Max);
    chunk->WriteFloat(m_GlobalPointSize);
    chunk->WriteVector(m_LoadOffset);
    chunk->WriteFloat(m_LoadScale);
    chunk->WriteFloat(m_PickingPrecision);
    chunk->WriteInt(IsMainCloudVisible() ? 1 : 0);
    for (int lod = 1; lod <= 3; ++lod)
        chunk->WriteInt(m_LODCounts[lod]);
    SaveOctree(chunk);
    chunk->WriteIdentifier(kChunkDisplay);
    chunk->WriteInt(1);
    chunk->WriteObject(m_GlobalMaterial);
    chunk->WriteString("");
    chunk->WriteInt(m_UsePointSprite ? 1 : 0);
    chunk->WriteInt(m_CurrentLOD);
    chunk->WriteInt(m_UseMaterialColor ? 1 : 0);
    chunk->WriteFloat(m_GlobalPointSize);
    chunk->WriteDword(0);
    SaveAttributes(chunk);
    SaveSelections(chunk);
    // When the object's own class is this one, the chunk ends here. Otherwise it stays open for a
    // derived class to write on, and only its size is brought up to date.
    if (GetClassID() == m_ClassID)
        chunk->CloseChunk();
    else
        chunk->UpdateDataSize();
    return chunk;
}

void ZM3dPointCloud::SaveOctree(ZMStateChunk *iChunk) {
    iChunk->WriteIdentifier(kChunkOctree);
    // A tree still being built is not in level arrays and is saved as zero levels, which
    // LoadOctree accepts as a cloud without a tree.
    const int levels = m_Root && !m_Building ? static_cast<int>(m_Levels.size()) : 0;
    m_LevelCount = levels;
    iChunk->WriteInt(levels);
    // A level's base is its address: the stored references are addresses already.
    for (int l = 0; l < levels; ++l) {
        const std::vector<CloudRecord> &level = m_Levels[l];
        // The addresses mean nothing in a later session. They are stored so that the loader can
        // subtract the base from each reference and get an offset within the level.
        iChunk->WriteDword(ToRef(level.data()));
        iChunk->WriteInt(static_cast<int>(level.size()));
        iChunk->WriteBufferNoSizeDwords(static_cast<int>(level.size() * sizeof(CloudRecord)), level.data());
    }
}

void ZM3dPointCloud::SaveAttributes(ZMStateChunk *iChunk) {
    iChunk->WriteIdentifier(kChunkAttributes);
    iChunk->WriteInt(GetCloudAttributeCount());
    // A record is eight words plus the characters of its name, and the packed values follow only
    // if the column is used. LoadAttributes relies on that minimum to limit the record count.
    for (const Attribute &attribute : m_Attributes) {
        iChunk->WriteInt(attribute.Desc.ValueType);
        iChunk->WriteString(attribute.Desc.Name.CStr());
        iChunk->WriteString("");
        iChunk->WriteInt(attribute.Desc.BitsPerValue);
        iChunk->WriteInt(static_cast<int>(attribute.Desc.Flags));
        iChunk->WriteDword(0);
        iChunk->WriteInt(attribute.Used ? 1 : 0);
        iChunk->WriteInt(static_cast<int>(attribute.Mask));
        if (attribute.Used)
            iChunk->WriteBufferNoSize(DataBytes(m_PointCount, attribute.Desc.BitsPerValue),
                                      attribute.Data.data());
    }
}

// Stores the capacity, flags, name and display objects of each selection, but not which points are
// in it.
void ZM3dPointCloud::SaveSelections(ZMStateChunk *iChunk) {
    iChunk->WriteIdentifier(kChunkSelections);
    iChunk->WriteInt(GetSelectionCount());
    for (CloudSelection *selection : m_Selections) {
        iChunk->WriteInt(0);
        iChunk->WriteInt(selection->GetMaximumPointCount());
        iChunk->WriteInt(static_cast<int>(selection->GetFlags()));
        iChunk->WriteString(selection->GetName().CStr());
        iChunk->WriteObject(selection->GetDisplayMaterial());
        iChunk->WriteObject(selection->GetDisplayMesh());
    }
}

// Loading.

ZMERROR ZM3dPointCloud::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZM3dEntity::Load(iChunk, iFile);
    m_Profiler.Reset();
    m_CloudFlags = 0;
    ClearAllData(TRUE, TRUE);
    if (iChunk->SeekIdentifier(kChunkHeader)) {
        m_CloudFlags |= CLOUD_MAINVISIBLE;
        const int version = iChunk->ReadInt();
        const int count = iChunk->ReadInt();
        if (count < 0 || count >= kMaxPoints)
            return ZMERR_INVALIDFILE;
        if (iChunk->ReadInt())
            m_CloudFlags |= CLOUD_LIGHTING | CLOUD_MAINVISIBLE;
        iChunk->ReadVector(m_Precision);
        YxVector min, max;
        iChunk->ReadVector(min);
        iChunk->ReadVector(max);
        LocalBox() = YxBbox(min, max);
        m_GlobalPointSize = iChunk->ReadFloat();
        iChunk->ReadVector(m_LoadOffset);
        m_LoadScale = iChunk->ReadFloat();
        // Version 0 has no stored picking precision, so it is derived as in PackOctree, a
        // thousandth of the box diagonal. A box of 3 by 4 by 12 has a diagonal of 13 and gives
        // 0.013.
        if (version == 0) {
            const YxVector span = max - min;
            m_PickingPrecision = std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z) * 0.001f;
        } else {
            m_PickingPrecision = iChunk->ReadFloat();
            if (!iChunk->ReadInt())
                m_CloudFlags &= ~CLOUD_MAINVISIBLE;
        }
        m_PointCount = count;
        m_LODCounts[0] = count;
        // Stored counts are held between 0 and the point count. Before version 2 they are derived
        // by halving, so 1000 points give 500, 250 and 125, the same values PackOctree sets.
        for (int lod = 1; lod <= 3; ++lod)
            m_LODCounts[lod] = version >= 2 ? std::clamp(iChunk->ReadInt(), 0, count) : count >> lod;
        // A zero scale has no inverse, and 1 is used in its place.
        m_InverseLoadScale = m_LoadScale != 0.0f ? 1.0f / m_LoadScale : 1.0f;
    }
    // Nothing uses the legacy table of older files (section 0x800000): it is left unread.
    if (!LoadOctree(iChunk)) {
        ClearAllData(TRUE, TRUE);
        return ZMERR_INVALIDFILE;
    }
    if (iChunk->SeekIdentifier(kChunkDisplay) && iChunk->ReadInt() > 0) {
        // A damaged file may name an object of another class: it is not taken.
        ZMObject *material = iChunk->ReadObject(m_Context);
        m_GlobalMaterial =
            ZMIsChildClassOf(material, ZMCID_MATERIAL) ? static_cast<ZMMaterial *>(material) : nullptr;
        iChunk->ReadString();
        m_UsePointSprite = iChunk->ReadInt() ? TRUE : FALSE;
        SetLOD(std::clamp(iChunk->ReadInt(), 0, 3));
        m_UseMaterialColor = iChunk->ReadInt() ? TRUE : FALSE;
        // The point size is stored a second time here. It is read only to move past it, and the
        // header's value stays in use.
        iChunk->ReadFloat();
        iChunk->ReadDword();
    }
    LoadSelections(iChunk);
    if (!LoadAttributes(iChunk)) {
        ClearAllData(FALSE, TRUE);
        return ZMERR_INVALIDFILE;
    }
    ModifyMoveableFlags(YX_MOVEABLE_USERBOX | YX_MOVEABLE_BOXVALID, 0);
    if (ZMRenderSettings *settings = Settings())
        settings->ProfTimeLoading = m_Profiler.Current();
    return ZMERR_OK;
}

// Reads the levels into memory, checks each record and turns stored references into current
// addresses in the same pass. m_Root is set only at the very end, so after a failure the
// half-converted levels are not reachable through it, and Load clears them.
BOOL ZM3dPointCloud::LoadOctree(ZMStateChunk *iChunk) {
    const int size = iChunk->SeekIdentifierAndReturnSize(kChunkOctree);
    if (size < 0)
        return TRUE;
    const int levels = iChunk->ReadInt();
    if (levels == 0)
        return TRUE;
    if (levels < 0 || levels > kMaxLevels)
        return FALSE;
    int remaining = size - 4;
    std::vector<ZMDWORD> bases(levels);
    m_Levels.resize(levels);
    for (int l = 0; l < levels; ++l) {
        bases[l] = iChunk->ReadDword();
        const int count = iChunk->ReadInt();
        remaining -= 8;
        // The count is compared with the bytes left in the section before memory is reserved for
        // it, so a damaged count cannot ask for more than the section holds. Dividing the
        // remainder avoids the overflow that multiplying the count could cause.
        if (count <= 0 || remaining < 0 || count > remaining / static_cast<int>(sizeof(CloudRecord)))
            return FALSE;
        remaining -= count * static_cast<int>(sizeof(CloudRecord));
        m_Levels[l].resize(count);
        iChunk->ReadAndFillBufferNoSizeDwords(count * static_cast<int>(sizeof(CloudRecord)),
                                              m_Levels[l].data());
    }
    if (iChunk->HasReadError() || m_Levels[0].empty())
        return FALSE;
    // Every reference must stay inside its level before any is rebased.
    for (int l = 0; l < levels; ++l)
        for (CloudRecord &record : m_Levels[l]) {
            if (!ValidKind(Kind(record)))
                return FALSE;
            if (IsPointLike(record)) {
                // The index selects a value in the attribute columns, which are sized by the point
                // count.
                if (PointIndex(record) >= m_PointCount)
                    return FALSE;
            } else if (IsList(record)) {
                if (ListCount(record) < 1 ||
                    !ValidReference(record.w1, bases[l], m_Levels[l].size(), ListCount(record)))
                    return FALSE;
                // A list's points lie in its own level, so both base and target are level l. A
                // reference 0x40 above the stored base becomes the address 0x40 above the new
                // array.
                const CloudRecord *points = m_Levels[l].data() + (record.w1 - bases[l]) / sizeof(CloudRecord);
                // A list may refer only to list points. Without this test its range could cover
                // inner records, and code walking the list would treat their references as point
                // data.
                for (int i = 0; i < ListCount(record); ++i)
                    if (Kind(points[i]) != KIND_LISTPOINT)
                        return FALSE;
                record.w1 = ToRef(points);
            } else if (IsInner(record)) {
                // An inner record without children becomes an empty record, so its stored
                // reference is dropped unchecked.
                const int children = ChildCount(record);
                if (children == 0) {
                    record = CloudRecord();
                    continue;
                }
                // Buffer records are the drawing's, rebuilt at the first draw.
                record.w0 &= 0x000FFFFF;
                // Children lie in the following level, so the deepest level can have no inner
                // records. As references lead only one level down, a damaged file cannot form a
                // cycle that a recursive walk would never leave. The count in the low bits must
                // also agree with ChildCount.
                if (l + 1 >= levels || static_cast<int>(record.w0 & 0xF) != children ||
                    !ValidReference(record.w1, bases[l + 1], m_Levels[l + 1].size(), children))
                    return FALSE;
                // The next level may not have been checked yet, but its array already has its
                // final size and address, so the offset can be applied now.
                record.w1 = ToRef(m_Levels[l + 1].data()) + (record.w1 - bases[l + 1]);
            }
        }
    m_LevelCount = levels;
    m_Root = &m_Levels[0][0];
    for (const std::vector<CloudRecord> &level : m_Levels)
        m_TreeMemory += static_cast<int>(level.size() * sizeof(CloudRecord));
    return TRUE;
}

void ZM3dPointCloud::LoadSelections(ZMStateChunk *iChunk) {
    const int size = iChunk->SeekIdentifierAndReturnSize(kChunkSelections);
    if (size < 0)
        return;
    // Existing selections are replaced only if the chunk has this section.
    for (CloudSelection *selection : m_Selections)
        delete selection;
    m_Selections.clear();
    const int count = iChunk->ReadInt();
    // Each record takes at least six words; a longer table is damaged and
    // none of it is trusted.
    if (count < 0 || count > (size - 4) / kMinSelectionBytes)
        return;
    // The header's point count is not backed by the chunk: only the points
    // the loaded tree holds can fill a selection, so a stored capacity
    // beyond them is cut back.
    size_t records = 0;
    for (const std::vector<CloudRecord> &level : m_Levels)
        records += level.size();
    // With a header count of 200 million but only 1000 records in the tree, held is 1000 and
    // largest is 250000, so a stored capacity of 5 million is cut to 250000.
    const int held = static_cast<int>(std::min<size_t>(records, static_cast<size_t>(m_PointCount)));
    const int largest = std::max(held, kDefaultSelectionSize);
    for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
        iChunk->ReadInt();
        const int capacity = std::clamp(iChunk->ReadInt(), 0, largest);
        // CLOUDSEL_VBFILLED is dropped because this section stores no buffer contents to go with
        // it.
        const ZMDWORD flags = static_cast<ZMDWORD>(iChunk->ReadInt()) & ~CLOUDSEL_VBFILLED;
        CloudSelection *selection = CreateSelection(iChunk->ReadString(), capacity);
        selection->SetFlags(flags);
        ZMObject *material = iChunk->ReadObject(m_Context);
        ZMObject *mesh = iChunk->ReadObject(m_Context);
        selection->m_DisplayMaterial =
            ZMIsChildClassOf(material, ZMCID_MATERIAL) ? static_cast<ZMMaterial *>(material) : nullptr;
        selection->m_DisplayMesh = ZMIsChildClassOf(mesh, ZMCID_MESH) ? static_cast<ZMMesh *>(mesh) : nullptr;
    }
}

// Reads the columns into a local table and swaps it in after the last check, so m_Attributes keeps
// its old contents when the section is damaged.
BOOL ZM3dPointCloud::LoadAttributes(ZMStateChunk *iChunk) {
    const int size = iChunk->SeekIdentifierAndReturnSize(kChunkAttributes);
    if (size < 0)
        return TRUE;
    const int count = iChunk->ReadInt();
    // Each record takes at least eight words.
    if (count < 0 || count > size / 32)
        return FALSE;
    std::vector<Attribute> attributes(count);
    for (Attribute &attribute : attributes) {
        attribute.Desc.ValueType = iChunk->ReadInt();
        attribute.Desc.Name = iChunk->ReadString();
        iChunk->ReadString();
        attribute.Desc.BitsPerValue = iChunk->ReadInt();
        attribute.Desc.Flags = static_cast<ZMDWORD>(iChunk->ReadInt());
        iChunk->ReadDword();
        attribute.Used = iChunk->ReadInt() ? TRUE : FALSE;
        // The stored mask is skipped, and the one in use is computed from the checked bit width,
        // so the two cannot disagree.
        iChunk->ReadInt();
        const int bits = attribute.Desc.BitsPerValue;
        if (bits < 1 || bits > 32 || (attribute.Desc.ValueType == ATTRIBUT_FLOAT && bits != 32))
            return FALSE;
        // Shifting a 32-bit value by 32 is undefined, so the full width has its own case. A width
        // of 8 gives 0xFF.
        attribute.Mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        if (!attribute.Used)
            continue;
        // A column larger than the whole section cannot be genuine. Testing this before the
        // allocation matters because the point count comes from the header and may be far too
        // large.
        const int bytes = DataBytes(m_PointCount, bits);
        if (bytes > size)
            return FALSE;
        attribute.Data.assign(bytes + 4, 0);
        iChunk->ReadAndFillBufferNoSize(bytes, attribute.Data.data());
        if (iChunk->HasReadError())
            return FALSE;
    }
    // The built-in columns are reached by fixed index, as InsertPoint does for intensity, so a
    // table too short to include that slot is refused.
    if (count < CLOUD_ATTRIBUTE_INTENSITY + 1)
        return FALSE;
    m_Attributes.swap(attributes);
    // The placeholder slot stays in the table so that the fixed indices of the others hold, but
    // values stored for it are thrown away. They still had to be read above to reach the next
    // record.
    Attribute &placeholder = m_Attributes[CLOUD_ATTRIBUTE_UNUSED];
    placeholder.Used = FALSE;
    placeholder.Data.clear();
    placeholder.Desc.Name = "Unused";
    return TRUE;
}
