#include "engine/core/ZMObjectNameIndex.h"

#include <cstdlib>
#include <cstring>

ZMObjectNameIndex::~ZMObjectNameIndex() {
    Clear();
}

void ZMObjectNameIndex::Clear() {
    for (char **name = m_Names.Begin(); name != m_Names.End(); ++name)
        free(*name);
    m_Names.Clear();
    m_IDs.Resize(0);
    m_FreeGroups.Clear();
    m_Groups.Clear();
    m_Places.Clear();
}

int ZMObjectNameIndex::GroupOf(const char *iName) {
    if (const int *group = m_Groups.FindPtr(iName))
        return *group;
    int group;
    if (m_FreeGroups.Size() > 0) {
        group = m_FreeGroups.PopBack();
    } else {
        group = m_Names.Size();
        m_Names.PushBack(nullptr);
        if (m_IDs.Capacity() <= group)
            m_IDs.Reserve(2 * group + 2);
        m_IDs.Resize(group + 1);
    }
    m_Names[group] = strdup(iName);
    m_IDs[group].Resize(0);
    m_Groups.Insert(m_Names[group], group);
    return group;
}

void ZMObjectNameIndex::Add(ZM_ID iID, const char *iName) {
    if (!iName)
        return;
    int id = static_cast<int>(iID);
    if (id >= m_Places.Size()) {
        int size = m_Places.Size();
        if (m_Places.Capacity() <= id)
            m_Places.Reserve(2 * id + 2);
        m_Places.Resize(id + 1);
        for (int i = size; i <= id; ++i)
            m_Places[i] = Place();
    }
    int group = GroupOf(iName);
    m_Places[id] = {group, m_IDs[group].Size()};
    m_IDs[group].PushBack(iID);
}

void ZMObjectNameIndex::Remove(ZM_ID iID) {
    int id = static_cast<int>(iID);
    if (id >= m_Places.Size() || m_Places[id].group < 0)
        return;
    Place place = m_Places[id];
    m_Places[id] = Place();
    XArray<ZM_ID> &ids = m_IDs[place.group];
    ZM_ID last = ids[ids.Size() - 1];
    ids[place.slot] = last;
    ids.Resize(ids.Size() - 1);
    if (last != iID)
        m_Places[static_cast<int>(last)].slot = place.slot;
    if (ids.Size() > 0)
        return;
    m_Groups.Remove(m_Names[place.group]);
    free(m_Names[place.group]);
    m_Names[place.group] = nullptr;
    m_FreeGroups.PushBack(place.group);
}

const XArray<ZM_ID> *ZMObjectNameIndex::Find(const char *iName) const {
    const int *group = iName ? m_Groups.FindPtr(iName) : nullptr;
    return group ? &m_IDs[*group] : nullptr;
}
