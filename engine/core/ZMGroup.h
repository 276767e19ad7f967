#pragma once
// An ordered list of behavioral objects. Membership is kept on both sides:
// the group's member list and, on every member, the bit of the group's
// index. A group is a behavioral object itself and may be a member of other
// groups, but never of itself, however indirectly: every insertion that
// would let a group reach itself through its members is refused. Showing,
// scene membership and group messages that pass through nested groups walk
// them with an explicit stack, so that chains of any depth are safe. Main
// thread only.

#include "engine/core/ZMBeObject.h"

#include <unordered_set>

class ZMGroup : public ZMBeObject {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMGroup *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_GROUP) ? static_cast<ZMGroup *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMGroup)
    static const char *GetDependencies(int iOption, int iMode);
    static int GetDependenciesCount(int iMode);

    // Takes the lowest free group index; visible, no member.
    explicit ZMGroup(ZMContext *iContext = nullptr, const char *iName = nullptr);
    ~ZMGroup() override;

    int GetGroupIndex() const { return m_GroupIndex; }

    // ZMERR_INVALIDPARAMETER for none, an object that is no behavioral object
    // and an object through which the group would reach itself (the group
    // itself, or a group that holds it directly or further down);
    // ZMERR_ALREADYPRESENT for a member.
    ZMERROR AddObject(ZMBeObject *iObject);
    ZMERROR AddObjectFront(ZMBeObject *iObject);
    // Before the member at the position; the count appends. A position
    // outside 0..count is ZMERR_INVALIDPARAMETER and changes nothing.
    ZMERROR InsertObjectAt(ZMBeObject *iObject, int iPosition);
    // The removed member, or null outside the list.
    ZMBeObject *RemoveObject(int iPosition);
    // The first occurrence leaves, and the member's bit is cleared.
    void RemoveObject(ZMBeObject *iObject);
    // Clears every member's bit; the list keeps its storage.
    void Clear();
    void MoveObjectUp(ZMBeObject *iObject);
    void MoveObjectDown(ZMBeObject *iObject);
    int GetObjectCount() const { return m_Objects.Size(); }
    // Null outside the list.
    ZMBeObject *GetObject(int iPosition) const;
    // The most derived class all members share; ZMCID_BEOBJECT without members.
    ZM_CLASSID GetCommonClassID();
    // TRUE when iObject is this group or one it reaches through its members.
    BOOL Reaches(const ZMObject *iObject) const;
    // The group, then every object reached through its members and theirs,
    // depth first in member order; every group comes once, before its members.
    void CollectTree(XObjectPointerArray &oObjects) const;

    // The group, then every member (nested groups too).
    void Show(ZM_OBJECT_SHOWOPTION iShow = ZMSHOW) override;
    int CanBeHide() override { return 1; }
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Members that are no behavioral objects, or through which the group
    // would reach itself, leave; the others get the group's bit.
    void PostLoad() override;
    void PreDelete() override;
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;
    // With dependencies, every member (nested groups' too) follows.
    void AddToScene(ZMScene *iScene, BOOL iDependencies = TRUE) override;
    ZMERROR RemoveFromScene(ZMScene *iScene, BOOL iDependencies = TRUE) override;

private:
    // The members of this group and of the groups among them, for a copy
    // or a deletion.
    void PrepareMembers(ZMDependencyContext &iContext);
    // The checks every insertion shares.
    ZMERROR CheckInsertion(ZMBeObject *iObject) const;
    void Insert(ZMBeObject *iObject, int iPosition);
    // Members that are no behavioral objects or that would close a cycle
    // leave; every other gets the group's bit.
    void AdoptMembers();
    BOOL HoldsGroup() const;
    typedef std::unordered_set<const ZMGroup *> GroupSet;
    // The groups that lie on one cycle with this group, none when it lies on
    // none; notes the groups reached that lie on none.
    void FindCycle(GroupSet &oCycle);

    XObjectPointerArray m_Objects;
    ZM_CLASSID m_CommonClass = ZMCID_BEOBJECT;
    BOOL m_CommonClassValid = FALSE;
    int m_GroupIndex = 0;
    // The membership generation in which the group was found to lie on no cycle.
    ZMDWORD m_NoCycleGeneration = 0;
};
