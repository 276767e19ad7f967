#pragma once
// The object manager's index of names: for each name, the ids of the objects
// that carry it, in no particular order. The manager keeps it in step with
// every naming, renaming and unregistration, so that a lookup by name costs
// one hash lookup instead of a walk over every object.

#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/containers/XHashTable.h"

class ZMObjectNameIndex {
public:
    ZMObjectNameIndex() = default;
    ~ZMObjectNameIndex();
    ZMObjectNameIndex(const ZMObjectNameIndex &) = delete;
    ZMObjectNameIndex &operator=(const ZMObjectNameIndex &) = delete;

    // Files the id under the name (a copy is kept); the id must not be filed.
    void Add(ZM_ID iID, const char *iName);
    // Takes the id out of the index; an id not filed is ignored.
    void Remove(ZM_ID iID);
    // The ids filed under the name, null when there are none.
    const XArray<ZM_ID> *Find(const char *iName) const;
    void Clear();

private:
    struct Place {
        int group = -1;
        int slot = -1;
    };

    int GroupOf(const char *iName);

    // By id: where the id is filed.
    XArray<Place> m_Places;
    // Keys point at the names of m_Names, which live as long as their group.
    XHashTable<const char *, int> m_Groups;
    XArray<char *> m_Names;
    XClassArray<XArray<ZM_ID>> m_IDs;
    XArray<int> m_FreeGroups;
};
