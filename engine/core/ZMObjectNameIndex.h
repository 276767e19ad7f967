#pragma once
// The object manager's index of names: for each name, the ids of the objects
// that carry it, in no particular order. The manager keeps it in step with
// every naming, renaming and unregistration, so that a lookup by name costs
// one hash lookup instead of a walk over every object.

#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XHashTable.h"

#include <cstring>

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
        if (group.count == 0 && ++m_EmptyGroups > kKeptEmptyGroups && 2 * m_EmptyGroups > m_Groups.Size())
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
    // Most names belong to one object: its id is kept in the group itself,
    // and a separate array is made only for a second one.
    struct Group {
        char *name;
        ZM_ID single;
        ZM_ID *ids; // null while capacity is 1
        int count;
        int capacity;
        ZM_ID *Data() { return ids ? ids : &single; }
        const ZM_ID *Data() const { return ids ? ids : &single; }
    };
    // A name with its hash: FNV-1a, whose values nobody sees. The engine's
    // own string hash (h x 5 + c) gives names that differ in their digits,
    // "Cube012" and "Cube101", the same value too often for an index.
    struct Key {
        DWORD hash;
        const char *text;
    };
    struct KeyHash {
        DWORD operator()(const Key &iKey) const { return iKey.hash; }
    };
    struct KeyEqual {
        bool operator()(const Key &a, const Key &b) const {
            return a.hash == b.hash && strcmp(a.text, b.text) == 0;
        }
    };
    static Key KeyOf(const char *iName);

    // Groups without ids are kept (objects of one name come and go) up to
    // this many, or half of all groups.
    static constexpr int kKeptEmptyGroups = 4096;

    int GroupOf(const char *iName);
    void DropEmptyGroups();
    static void FreeGroup(Group &ioGroup);

    // By id: where the id is filed.
    XArray<Place> m_Places;
    // Keys point at the groups' names, which live as long as their group.
    XHashTable<Key, int, KeyHash, KeyEqual> m_Groups;
    XArray<Group> m_Records;
    XArray<int> m_FreeGroups;
    int m_EmptyGroups = 0;
};
