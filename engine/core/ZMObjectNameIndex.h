#pragma once
// The object manager's index of names: for each name, the ids of the objects
// that carry it, in no particular order. The manager keeps it in step with
// every naming, renaming and unregistration, so that a lookup by name costs
// one hash lookup instead of a walk over every object.
//
// A lookup reads one line of the hash cells and the name's record, which
// holds the name itself when it is short: both live in the index's own
// arrays, so what a lookup touches does not depend on where the heap
// happened to place earlier blocks.

#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"

class ZMObjectNameIndex {
public:
    // The ids filed under one name; valid until the index changes.
    struct IDs {
        const ZM_ID *ids;
        int count;
        const ZM_ID *Begin() const { return ids; }
        const ZM_ID *End() const { return ids + count; }
        int Size() const { return count; }
    };

    ZMObjectNameIndex() = default;
    ~ZMObjectNameIndex();
    ZMObjectNameIndex(const ZMObjectNameIndex &) = delete;
    ZMObjectNameIndex &operator=(const ZMObjectNameIndex &) = delete;

    // Files the id under the name (a copy is kept); the id must not be filed.
    void Add(ZM_ID iID, const char *iName);
    // Takes the id out of the index; an id not filed is ignored. Every
    // unregistration passes here, so the common case stays inline.
    void Remove(ZM_ID iID) {
        int id = static_cast<int>(iID);
        if (id >= m_Places.Size() || m_Places[id].group < 0)
            return;
        Place place = m_Places[id];
        m_Places[id] = Place();
        Group &group = m_Records[place.group];
        ZM_ID *ids = group.Data();
        ZM_ID last = ids[--group.count];
        ids[place.slot] = last;
        if (last != iID)
            m_Places[static_cast<int>(last)].slot = place.slot;
        if (group.count == 0 && ++m_EmptyGroups > kKeptEmptyGroups && 2 * m_EmptyGroups > m_Named)
            DropEmptyGroups();
    }
    // The ids filed under the name, none (count 0) for a null name.
    IDs Find(const char *iName) const;
    void Clear();

private:
    struct Place {
        int group = -1;
        int slot = -1;
    };
    // Names shorter than this are kept in their record.
    static constexpr int kInlineName = 12;
    // Most names belong to one object: its id is kept in the group itself,
    // and a separate array is made only for a second one. A record fills
    // half a cache line and never straddles two.
    struct alignas(32) Group {
        ZM_ID single;
        ZM_ID *ids; // null while capacity is 1
        int count;
        int capacity;
        int length; // of the name; -1 for a record without one
        union {
            char text[kInlineName];
            char *longText;
        };
        ZM_ID *Data() { return ids ? ids : &single; }
        const ZM_ID *Data() const { return ids ? ids : &single; }
        const char *Name() const { return length < kInlineName ? text : longText; }
    };
    // A cell of the open-addressed table: the name's hash and its record,
    // -1 for an empty cell. The hash is FNV-1a, whose values nobody sees:
    // the engine's own string hash (h x 5 + c) gives names that differ in
    // their digits, "Cube012" and "Cube101", the same value too often.
    struct Cell {
        DWORD hash;
        int group;
    };
    struct Key {
        DWORD hash;
        int length;
    };
    static Key KeyOf(const char *iName);

    // Groups without ids are kept (objects of one name come and go) up to
    // this many, or half of all groups.
    static constexpr int kKeptEmptyGroups = 4096;

    // The cell holding the name, or the empty cell where it would go.
    int CellOf(const char *iName, Key iKey) const;
    int FirstCell(DWORD iHash) const { return static_cast<int>((iHash * 2654435769u) >> m_Shift); }
    int GroupOf(const char *iName);
    // Files a name not yet filed; returns its cell.
    int NewCell(const char *iName, Key iKey);
    int NewGroup(const char *iName, Key iKey);
    // Makes room in m_Places for iID and beyond, every new place empty.
    void GrowPlaces(int iID);
    // Files every named group in iCells empty cells.
    void Rebuild(int iCells);
    void DropEmptyGroups();
    static void FreeGroup(Group &ioGroup);

    // By id: where the id is filed; ids past the highest filed may have
    // an empty place.
    XArray<Place> m_Places;
    // A power of two of cells, at most three quarters of them in use.
    XArray<Cell> m_Cells;
    int m_Shift = 32;
    XArray<Group> m_Records;
    XArray<int> m_FreeGroups;
    // Groups with a name, and those of them without ids.
    int m_Named = 0;
    int m_EmptyGroups = 0;
    // The record of the last name filed, tried first: objects made one after
    // another often share their names. Checked against the name each time.
    int m_LastGroup = -1;
};
