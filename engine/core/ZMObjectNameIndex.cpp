#include "engine/core/ZMObjectNameIndex.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kFirstCells = 16;

inline std::uint32_t Word(const char *iBytes) {
    std::uint32_t word;
    memcpy(&word, iBytes, sizeof(word));
    return word;
}
// Inline: names are short, and the library's comparison costs more than
// that to reach. Four bytes at a time; the last word may overlap the one
// before.
inline bool SameBytes(const char *iA, const char *iB, int iLength) {
    if (iLength < 4) {
        for (int i = 0; i < iLength; ++i)
            if (iA[i] != iB[i])
                return false;
        return true;
    }
    const int last = iLength - 4;
    for (int i = 0; i < last; i += 4)
        if (Word(iA + i) != Word(iB + i))
            return false;
    return Word(iA + last) == Word(iB + last);
}

// Whether the terminated text iName is exactly the iLength bytes of
// iFiled; iName is read no further than its first byte that differs, so
// unlike SameBytes it needs no length of its own.
inline bool IsName(const char *iName, const char *iFiled, int iLength) {
    for (int i = 0; i < iLength; ++i)
        if (iName[i] != iFiled[i])
            return false;
    return iName[iLength] == '\0';
}

} // namespace

ZMObjectNameIndex::Key ZMObjectNameIndex::KeyOf(const char *iName) {
    DWORD hash = 2166136261u;
    const unsigned char *c = reinterpret_cast<const unsigned char *>(iName);
    for (; *c; ++c)
        hash = (hash ^ *c) * 16777619u;
    return {hash, static_cast<int>(c - reinterpret_cast<const unsigned char *>(iName))};
}

ZMObjectNameIndex::~ZMObjectNameIndex() {
    Clear();
}

void ZMObjectNameIndex::FreeGroup(Group &ioGroup) {
    if (ioGroup.length >= kInlineName)
        free(ioGroup.longText);
    free(ioGroup.ids);
    ioGroup = Group{0, nullptr, 0, 1, -1, {}};
}

void ZMObjectNameIndex::Clear() {
    for (Group *group = m_Records.Begin(); group != m_Records.End(); ++group)
        FreeGroup(*group);
    m_Records.Clear();
    m_FreeGroups.Clear();
    m_Cells.Clear();
    m_Shift = 32;
    m_Places.Clear();
    m_Named = 0;
    m_EmptyGroups = 0;
    m_LastGroup = -1;
}

// Inline: every lookup and filing probes, and most find their cell at once.
[[gnu::always_inline]] inline int ZMObjectNameIndex::CellOf(const char *iName, Key iKey) const {
    int mask = m_Cells.Size() - 1;
    for (int cell = FirstCell(iKey.hash);; cell = (cell + 1) & mask) {
        const Cell &at = m_Cells[cell];
        if (at.group < 0)
            return cell;
        if (at.hash != iKey.hash)
            continue;
        const Group &group = m_Records[at.group];
        if (group.length == iKey.length && SameBytes(group.Name(), iName, iKey.length))
            return cell;
    }
}

void ZMObjectNameIndex::Rebuild(int iCells) {
    m_Cells.Resize(0);
    m_Cells.Resize(iCells);
    m_Cells.Fill(Cell{0, -1});
    m_Shift = 32;
    for (int cells = iCells; cells > 1; cells /= 2)
        --m_Shift;
    int mask = iCells - 1;
    for (int index = 0; index < m_Records.Size(); ++index) {
        const Group &group = m_Records[index];
        if (group.length < 0)
            continue;
        DWORD hash = KeyOf(group.Name()).hash;
        int cell = FirstCell(hash);
        while (m_Cells[cell].group >= 0)
            cell = (cell + 1) & mask;
        m_Cells[cell] = Cell{hash, index};
    }
}

int ZMObjectNameIndex::NewGroup(const char *iName, Key iKey) {
    int index;
    if (m_FreeGroups.Size() > 0) {
        index = m_FreeGroups.PopBack();
    } else {
        index = m_Records.Size();
        m_Records.PushBack(Group{0, nullptr, 0, 1, -1, {}});
    }
    Group &group = m_Records[index];
    group.length = iKey.length;
    char *text = group.text;
    if (iKey.length >= kInlineName)
        text = group.longText = static_cast<char *>(malloc(iKey.length + 1));
    memcpy(text, iName, iKey.length + 1);
    ++m_Named;
    ++m_EmptyGroups;
    return index;
}

// Inline in Add, its one caller: most names are found, and only a new one
// takes the call to NewCell.
[[gnu::always_inline]] inline int ZMObjectNameIndex::GroupOf(const char *iName) {
    // The last name filed is compared before any hashing: a hit needs no key.
    if (m_LastGroup >= 0 && m_LastGroup < m_Records.Size()) {
        const Group &last = m_Records[m_LastGroup];
        if (last.length >= 0 && IsName(iName, last.Name(), last.length))
            return m_LastGroup;
    }
    Key key = KeyOf(iName);
    int cell = m_Cells.Size() > 0 ? CellOf(iName, key) : -1;
    if (cell < 0 || m_Cells[cell].group < 0)
        cell = NewCell(iName, key);
    return m_LastGroup = m_Cells[cell].group;
}

int ZMObjectNameIndex::NewCell(const char *iName, Key iKey) {
    if (4 * (m_Named + 1) > 3 * m_Cells.Size())
        Rebuild(m_Cells.Size() > 0 ? 2 * m_Cells.Size() : kFirstCells);
    int cell = CellOf(iName, iKey);
    m_Cells[cell] = Cell{iKey.hash, NewGroup(iName, iKey)};
    return cell;
}

void ZMObjectNameIndex::GrowPlaces(int iID) {
    // Ids are mostly filed in rising order: the places grow to their new
    // room at once rather than one id at a time.
    int size = m_Places.Size();
    m_Places.Resize(2 * iID + 2);
    for (Place *place = m_Places.Begin() + size; place != m_Places.End(); ++place)
        *place = Place();
}

void ZMObjectNameIndex::Add(ZM_ID iID, const char *iName) {
    if (!iName)
        return;
    int id = static_cast<int>(iID);
    if (id >= m_Places.Size())
        GrowPlaces(id);
    int index = GroupOf(iName);
    Group &group = m_Records[index];
    if (group.count == 0)
        --m_EmptyGroups;
    if (group.count == group.capacity) {
        int capacity = group.capacity < 8 ? 8 : 2 * group.capacity;
        ZM_ID *ids = static_cast<ZM_ID *>(malloc(capacity * sizeof(ZM_ID)));
        memcpy(ids, group.Data(), group.count * sizeof(ZM_ID));
        free(group.ids);
        group.ids = ids;
        group.capacity = capacity;
    }
    m_Places[id] = {index, group.count};
    group.Data()[group.count++] = iID;
}

void ZMObjectNameIndex::DropEmptyGroups() {
    for (int index = 0; index < m_Records.Size(); ++index) {
        Group &group = m_Records[index];
        if (group.length < 0 || group.count > 0)
            continue;
        FreeGroup(group);
        m_FreeGroups.PushBack(index);
        --m_Named;
    }
    m_EmptyGroups = 0;
    Rebuild(m_Cells.Size());
}

ZMObjectNameIndex::IDs ZMObjectNameIndex::Find(const char *iName) const {
    if (!iName || m_Named == 0)
        return {nullptr, 0};
    int group = m_Cells[CellOf(iName, KeyOf(iName))].group;
    if (group < 0)
        return {nullptr, 0};
    const Group &found = m_Records[group];
    return {found.Data(), found.count};
}
