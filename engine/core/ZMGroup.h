#pragma once
// An ordered list of behavioral objects. Membership is kept on both sides:
// the group's member list and, on every member, the bit of the group's
// index. This is the least of a group that behavioral objects rely on:
// adding, removing and listing members; the common class, showing, scene
// membership and saving are not here yet.

#include "engine/core/ZMBeObject.h"

// The parameter type of references to groups.
constexpr ZMGUID ZM_GUID_GROUP(0x5C0F151B, 0x6F0547FD);

class ZMGroup : public ZMBeObject {
public:
    ZM_DECLARE_CLASS(ZMGroup)
    // No dependency options of its own yet.
    static const char *GetDependencies(int, int) { return nullptr; }
    static int GetDependenciesCount(int) { return 0; }

    // Takes the lowest free group index.
    explicit ZMGroup(ZMContext *iContext = nullptr, const char *iName = nullptr);
    ~ZMGroup() override;

    int GetGroupIndex() const { return m_GroupIndex; }

    // ZMERR_INVALIDPARAMETER for none, the group itself or an object that is
    // no behavioral object; ZMERR_ALREADYPRESENT for a member.
    ZMERROR AddObject(ZMBeObject *iObject);
    // The first occurrence leaves, and the member's bit is cleared.
    void RemoveObject(ZMBeObject *iObject);
    int GetObjectCount() const { return m_Objects.Size(); }
    // Null outside the list.
    ZMBeObject *GetObject(int iPosition) const;

private:
    XObjectPointerArray m_Objects;
    int m_GroupIndex = 0;
    BOOL m_CommonClassValid = FALSE;
};
