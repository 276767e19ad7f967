// State chunks: renumbering of object references, manager values and
// parameter values, in place, through every nested sub-chunk.

#include "engine/persistence/ZMStateChunk.h"

#include "engine/persistence/ZMChunkLayout.h"
#include "foundation/containers/XHashTable.h"

#include <cstring>

namespace {

// The identifier of a parameter's value section and the mode of a value
// stored as a buffer: [0x40, next, type GUID, 1, size, value].
constexpr DWORD PARAMETERSECTION = 0x40;
constexpr DWORD BUFFERMODE = 1;
constexpr int PARAMETERVALUE = 6;

class LoadMap final : public ZMObjectIdMap {
public:
    explicit LoadMap(ZMContext *iContext) : m_Context(iContext) {}
    ZM_ID Map(ZM_ID iID) const override { return ZMGetChunkServices()->RemapLoadedID(m_Context, iID); }

private:
    ZMContext *m_Context;
};

class CopyMap final : public ZMObjectIdMap {
public:
    explicit CopyMap(ZMDependencyContext *iMap) : m_Map(iMap) {}
    ZM_ID Map(ZM_ID iID) const override { return ZMGetChunkServices()->RemapCopiedID(m_Map, iID); }

private:
    ZMDependencyContext *m_Map;
};

class TableMap final : public ZMObjectIdMap {
public:
    ZM_ID Map(ZM_ID iID) const override {
        ZM_ID *image = m_Table.FindPtr(iID);
        return image ? *image : iID;
    }
    void Add(ZM_ID iFrom, ZM_ID iTo) { m_Table.Insert(iFrom, iTo); }

private:
    XHashTable<DWORD, ZM_ID> m_Table;
};

// 0 names no object and stays.
int MapWord(DWORD &ioWord, const ZMObjectIdMap &iMap) {
    if (ioWord == 0)
        return 0;
    ZM_ID image = iMap.Map(ioWord);
    if (image == ioWord)
        return 0;
    ioWord = image;
    return 1;
}

// Maps iCount words from iFirst that lie inside the view's data.
int MapWords(ZMChunkView &iView, int iFirst, int iCount, const ZMObjectIdMap &iMap) {
    int changed = 0;
    for (int i = 0; i < iCount && iFirst + i < iView.count; ++i)
        changed += MapWord(iView.data[iFirst + i], iMap);
    return changed;
}

int MapListed(ZMChunkView &iView, const ZMObjectIdMap &iMap) {
    int changed = 0;
    ZMForEachListEntry(iView.objects, [&](int p, BOOL sequence) {
        if (p < 0 || p >= iView.count)
            return;
        if (sequence)
            changed += MapWords(iView, p + 1, static_cast<int>(iView.data[p]), iMap);
        else
            changed += MapWord(iView.data[p], iMap);
    });
    return changed;
}

// Layouts before version 4 mark each reference and sequence in the data.
int MapMarked(ZMChunkView &iView, const ZMObjectIdMap &iMap) {
    int changed = 0;
    int p = 0;
    while (p + 3 < iView.count) {
        const DWORD *at = iView.data + p;
        if (memcmp(at, ZM_OLDREFERENCE_MARK, sizeof(ZM_OLDREFERENCE_MARK)) == 0) {
            changed += MapWord(iView.data[p + 3], iMap);
            p += 4;
        } else if (p + 5 < iView.count && memcmp(at, ZM_OLDSEQUENCE_MARK, sizeof(ZM_OLDSEQUENCE_MARK)) == 0) {
            int count = static_cast<int>(iView.data[p + 5]);
            p += 6;
            if (count >= 0 && count <= iView.count - p) {
                changed += MapWords(iView, p, count, iMap);
                p += count;
            }
        } else {
            ++p;
        }
    }
    return changed;
}

int Replace(DWORD &ioWord, const int *iTable, int iCount, BOOL iClearOthers) {
    int value = static_cast<int>(ioWord);
    DWORD image = ioWord;
    if (value >= 0 && value < iCount)
        image = static_cast<DWORD>(iTable[value]);
    else if (iClearOthers)
        image = 0;
    if (image == ioWord)
        return 0;
    ioWord = image;
    return 1;
}

int ReplaceManagerValues(ZMChunkView &iView, ZMGUID iManager, const int *iTable, int iCount) {
    int changed = 0;
    ZMForEachListEntry(iView.managers, [&](int p, BOOL sequence) {
        if (p < 0 || p + 3 > iView.count)
            return;
        DWORD *words = iView.data + p;
        if (!sequence) {
            if (ZMGUID(words[0], words[1]) == iManager)
                changed += Replace(words[2], iTable, iCount, FALSE);
            return;
        }
        if (ZMGUID(words[1], words[2]) != iManager)
            return;
        int values = static_cast<int>(words[0]);
        for (int i = 0; i < values && p + 3 + i < iView.count; ++i)
            changed += Replace(words[3 + i], iTable, iCount, FALSE);
    });
    return changed;
}

int ReplaceParameterValue(ZMChunkView &iView, ZMGUID iType, const int *iTable, int iCount) {
    int pair = ZMFindIdentifier(iView.data, iView.count, PARAMETERSECTION);
    if (pair < 0 || pair + PARAMETERVALUE >= iView.count)
        return 0;
    DWORD *words = iView.data + pair;
    if (ZMGUID(words[2], words[3]) != iType || words[4] != BUFFERMODE)
        return 0;
    return Replace(words[PARAMETERVALUE], iTable, iCount, TRUE);
}

// Closes a pending write; TRUE when the chunk surely holds no reference to
// renumber. A current layout refers to objects only where its lists say (a
// chunk bound to a file records none of its own references), and the list
// flags follow the closed buffer's lists: most chunks of a load are answered
// without their view, and without a map being made for them.
BOOL HoldsNoReferences(ZMStateChunk &ioChunk) {
    ioChunk.CloseChunk();
    return ioChunk.GetChunkVersion() >= 4 &&
           !(ioChunk.GetFlags() & (ZM_CHUNK_OBJECTLIST | ZM_CHUNK_SUBCHUNKLIST));
}

} // namespace

int ZMStateChunk::RemapObjects(const ZMObjectIdMap &iMap) {
    if (HoldsNoReferences(*this))
        return 0;
    ZMChunkView view = ClosedView();
    int changed = ZMWalkChunk(
        view, [&](ZMChunkView &v) { return v.version < 4 ? MapMarked(v, iMap) : MapListed(v, iMap); });
    DataChanged(changed);
    return changed;
}

int ZMStateChunk::RemapHeldObjects(ZMContext *iContext, ZMDependencyContext *iMap) {
    if (HoldsNoReferences(*this))
        return 0;
    if (iMap)
        return RemapObjects(CopyMap(iMap));
    return RemapObjects(LoadMap(iContext));
}

int ZMStateChunk::RemapObjectsByArrays(const XArray<ZM_ID> &iOldIDs, const XObjectPointerArray &iNewObjects) {
    if (HoldsNoReferences(*this))
        return 0;
    TableMap map;
    int count = iOldIDs.Size() < iNewObjects.Size() ? iOldIDs.Size() : iNewObjects.Size();
    for (int i = 0; i < count; ++i)
        if (iNewObjects[i])
            map.Add(iOldIDs[i], ZMGetChunkServices()->GetObjectID(iNewObjects[i]));
    return RemapObjects(map);
}

int ZMStateChunk::RemapObject(ZM_ID iOld, ZM_ID iNew) {
    TableMap map;
    map.Add(iOld, iNew);
    return RemapObjects(map);
}

int ZMStateChunk::RemapManagerInt(ZMGUID iManager, const int *iTable, int iCount) {
    // A pending write closes first: its lists make the flags.
    CloseChunk();
    if (!(m_Flags & (ZM_CHUNK_MANAGERLIST | ZM_CHUNK_SUBCHUNKLIST)) || !iTable)
        return 0;
    ZMChunkView view = ClosedView();
    int changed =
        ZMWalkChunk(view, [&](ZMChunkView &v) { return ReplaceManagerValues(v, iManager, iTable, iCount); });
    DataChanged(changed);
    return changed;
}

int ZMStateChunk::RemapParameterInt(ZMGUID iType, const int *iTable, int iCount) {
    ZMChunkView view = View();
    if (!iTable)
        iCount = 0;
    int changed =
        ZMWalkChunk(view, [&](ZMChunkView &v) { return ReplaceParameterValue(v, iType, iTable, iCount); });
    DataChanged(changed);
    return changed;
}
