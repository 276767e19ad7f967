#include "engine/core/ZMObjectNameIndex.h"

#include <cstdlib>
#include <cstring>

ZMObjectNameIndex::Key ZMObjectNameIndex::KeyOf(const char *iName) {
    DWORD hash = 2166136261u;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(iName); *c; ++c)
        hash = (hash ^ *c) * 16777619u;
    return {hash, iName};
}

ZMObjectNameIndex::~ZMObjectNameIndex() {
    Clear();
}

void ZMObjectNameIndex::FreeGroup(Group &ioGroup) {
    free(ioGroup.name);
    free(ioGroup.ids);
    ioGroup = Group{nullptr, 0, nullptr, 0, 1};
}

void ZMObjectNameIndex::Clear() {
    for (Group *group = m_Records.Begin(); group != m_Records.End(); ++group)
        FreeGroup(*group);
    m_Records.Clear();
    m_FreeGroups.Clear();
    m_Groups.Clear();
    m_Places.Clear();
    m_EmptyGroups = 0;
}

int ZMObjectNameIndex::GroupOf(const char *iName) {
    Key key = KeyOf(iName);
    if (const int *group = m_Groups.FindPtr(key))
        return *group;
    int group;
    if (m_FreeGroups.Size() > 0) {
        group = m_FreeGroups.PopBack();
    } else {
        group = m_Records.Size();
        m_Records.PushBack(Group{nullptr, 0, nullptr, 0, 1});
    }
    m_Records[group].name = strdup(iName);
    m_Groups.Insert({key.hash, m_Records[group].name}, group);
    ++m_EmptyGroups;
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
    int index = GroupOf(iName);
    Group &group = m_Records[index];
    if (group.count == 0)
        --m_EmptyGroups;
    if (group.count == group.capacity) {
        int capacity = group.capacity < 4 ? 4 : 2 * group.capacity;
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
        if (!group.name || group.count > 0)
            continue;
        m_Groups.Remove(KeyOf(group.name));
        FreeGroup(group);
        m_FreeGroups.PushBack(index);
    }
    m_EmptyGroups = 0;
}

ZMObjectNameIndex::IDs ZMObjectNameIndex::Find(const char *iName) const {
    const int *index = iName ? m_Groups.FindPtr(KeyOf(iName)) : nullptr;
    if (!index)
        return {nullptr, 0};
    const Group &group = m_Records[*index];
    return {group.Data(), group.count};
}
