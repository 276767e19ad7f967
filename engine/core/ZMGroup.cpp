#include "engine/core/ZMGroup.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMStateChunk.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

constexpr ZMGUID kParameterType(0x5C0F151B, 0x6F0547FD);
// Dependency option: the members.
constexpr ZMDWORD kMembers = 1;
constexpr DWORD kChunkMembers = 0xFFFFF;
// Save flags that ask for the member list.
constexpr ZMDWORD kMembersSaveFlags = 0xFFFFF;

ZMGroup *AsGroup(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_GROUP) ? static_cast<ZMGroup *>(iObject) : nullptr;
}

BOOL IsLevelOrScene(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_LEVEL) || ZMIsChildClassOf(iObject, ZMCID_SCENE);
}

// A position in a group being walked.
struct WalkFrame {
    const ZMGroup *group;
    int next;
};

// A group's note that it lies on no cycle holds while the value it was noted
// with is current. The value moves on whenever a member list takes a group
// that may close a cycle: an insertion (whose check trusts the members' bits,
// which a load in progress has not set yet), a load or a copy. Remapping a
// copy's members to their copies closes no cycle that their sources did not.
ZMDWORD s_MembershipGeneration = 1;

void MoveMembershipOn() {
    // 0 is the note of a group never walked.
    if (++s_MembershipGeneration == 0)
        s_MembershipGeneration = 1;
}

// TRUE when iGroup is a member of iTop or of a group below it. Only the
// groups below iTop are walked, and the walk stops where iGroup is met.
BOOL LiesBelow(const ZMGroup *iGroup, const ZMGroup *iTop) {
    XBitArray visited;
    XArray<const ZMGroup *> pending;
    visited.Set(iTop->GetGroupIndex());
    pending.PushBack(iTop);
    while (pending.Size() > 0) {
        const ZMGroup *group = pending.PopBack();
        for (int i = 0; i < group->GetObjectCount(); ++i) {
            const ZMGroup *member = AsGroup(group->GetObject(i));
            if (member == iGroup)
                return TRUE;
            if (member && visited.TestSet(member->GetGroupIndex()))
                pending.PushBack(member);
        }
    }
    return FALSE;
}

} // namespace

ZM_DEFINE_CLASS(ZMGroup, ZMCID_GROUP, "Group");

ZMGroup::ZMGroup(ZMContext *iContext, const char *iName) : ZMBeObject(iContext, iName) {
    m_ObjectFlags = ZM_OBJECT_VISIBLE;
    ZMObjectManager *objects = iContext ? iContext->GetObjectManager() : nullptr;
    m_GroupIndex = objects ? objects->AllocateGroupIndex() : 0;
}

ZMGroup::~ZMGroup() {
    if (ZMObjectManager *objects = m_Context ? m_Context->GetObjectManager() : nullptr)
        objects->ReleaseGroupIndex(m_GroupIndex);
}

// Membership.

void ZMGroup::CollectTree(XObjectPointerArray &oObjects) const {
    XBitArray visited;
    XArray<WalkFrame> stack;
    visited.Set(m_GroupIndex);
    oObjects.PushBack(const_cast<ZMGroup *>(this));
    stack.PushBack({this, 0});
    while (stack.Size() > 0) {
        WalkFrame &top = stack[stack.Size() - 1];
        if (top.next >= top.group->GetObjectCount()) {
            stack.PopBack();
            continue;
        }
        ZMObject *member = top.group->m_Objects[top.next++];
        ZMGroup *group = AsGroup(member);
        if (!member || (group && visited.TestSet(group->m_GroupIndex) == FALSE))
            continue;
        oObjects.PushBack(member);
        if (group)
            stack.PushBack({group, 0});
    }
}

BOOL ZMGroup::Reaches(const ZMObject *iObject) const {
    if (!iObject)
        return FALSE;
    XObjectPointerArray tree;
    CollectTree(tree);
    return tree.IsHere(const_cast<ZMObject *>(iObject));
}

ZMERROR ZMGroup::CheckInsertion(ZMBeObject *iObject) const {
    if (!iObject || !ZMIsChildClassOf(iObject, ZMCID_BEOBJECT))
        return ZMERR_INVALIDPARAMETER;
    ZMGroup *group = AsGroup(iObject);
    // A group that belongs to no group lies below none: a deep chain built
    // from the bottom up costs a step a level.
    if (iObject == this || (group && m_Groups.BitSet() > 0 && LiesBelow(this, group)))
        return ZMERR_INVALIDPARAMETER;
    if (iObject->IsInGroup(const_cast<ZMGroup *>(this)))
        return ZMERR_ALREADYPRESENT;
    return ZMERR_OK;
}

void ZMGroup::Insert(ZMBeObject *iObject, int iPosition) {
    MoveMembershipOn();
    iObject->m_Groups.Set(m_GroupIndex);
    m_Objects.Insert(m_Objects.Begin() + iPosition, iObject);
    m_CommonClassValid = FALSE;
}

ZMERROR ZMGroup::AddObject(ZMBeObject *iObject) {
    return InsertObjectAt(iObject, GetObjectCount());
}

ZMERROR ZMGroup::AddObjectFront(ZMBeObject *iObject) {
    return InsertObjectAt(iObject, 0);
}

ZMERROR ZMGroup::InsertObjectAt(ZMBeObject *iObject, int iPosition) {
    ZMERROR result = CheckInsertion(iObject);
    if (result != ZMERR_OK)
        return result;
    if (iPosition < 0 || iPosition > GetObjectCount())
        return ZMERR_INVALIDPARAMETER;
    Insert(iObject, iPosition);
    return ZMERR_OK;
}

ZMBeObject *ZMGroup::RemoveObject(int iPosition) {
    ZMBeObject *member = GetObject(iPosition);
    if (iPosition < 0 || iPosition >= GetObjectCount())
        return nullptr;
    if (member)
        member->m_Groups.Unset(m_GroupIndex);
    m_CommonClassValid = FALSE;
    m_Objects.EraseAt(iPosition);
    return member;
}

void ZMGroup::RemoveObject(ZMBeObject *iObject) {
    if (!iObject || !m_Objects.Erase(iObject))
        return;
    iObject->m_Groups.Unset(m_GroupIndex);
    m_CommonClassValid = FALSE;
}

void ZMGroup::Clear() {
    for (int i = 0; i < GetObjectCount(); ++i)
        if (ZMBeObject *member = GetObject(i))
            member->m_Groups.Unset(m_GroupIndex);
    m_Objects.Resize(0);
    m_CommonClassValid = FALSE;
}

void ZMGroup::MoveObjectUp(ZMBeObject *iObject) {
    ZMObject **it = iObject ? m_Objects.Find(iObject) : m_Objects.End();
    if (it != m_Objects.End() && it != m_Objects.Begin())
        std::swap(*it, *(it - 1));
}

void ZMGroup::MoveObjectDown(ZMBeObject *iObject) {
    ZMObject **it = iObject ? m_Objects.Find(iObject) : m_Objects.End();
    if (it != m_Objects.End() && it + 1 != m_Objects.End())
        std::swap(*it, *(it + 1));
}

ZMBeObject *ZMGroup::GetObject(int iPosition) const {
    return iPosition >= 0 && iPosition < m_Objects.Size() ? static_cast<ZMBeObject *>(m_Objects[iPosition])
                                                          : nullptr;
}

ZM_CLASSID ZMGroup::GetCommonClassID() {
    if (m_CommonClassValid)
        return m_CommonClass;
    m_CommonClassValid = TRUE;
    ZMObject *first = GetObjectCount() > 0 ? m_Objects[0] : nullptr;
    m_CommonClass = first ? first->GetClassID() : ZMCID_BEOBJECT;
    for (int i = 1; i < GetObjectCount(); ++i) {
        ZMObject *member = m_Objects[i];
        if (member && !ZMClassIsChildOf(member->GetClassID(), m_CommonClass))
            m_CommonClass = ZMGetCommonParentClass(m_CommonClass, member->GetClassID());
    }
    return m_CommonClass;
}

// Showing and scenes walk the whole tree once, the groups themselves through
// their behavioral-object part only.

void ZMGroup::Show(ZM_OBJECT_SHOWOPTION iShow) {
    XObjectPointerArray tree;
    CollectTree(tree);
    for (int i = 0; i < tree.Size(); ++i) {
        if (AsGroup(tree[i]))
            tree[i]->ZMObject::Show(iShow);
        else
            tree[i]->Show(iShow);
    }
}

void ZMGroup::AddToScene(ZMScene *iScene, BOOL iDependencies) {
    if (!iScene)
        return;
    if (!iDependencies) {
        ZMBeObject::AddToScene(iScene, FALSE);
        return;
    }
    XObjectPointerArray tree;
    CollectTree(tree);
    for (int i = 0; i < tree.Size(); ++i) {
        ZMBeObject *object = static_cast<ZMBeObject *>(tree[i]);
        if (AsGroup(object))
            object->ZMBeObject::AddToScene(iScene, TRUE);
        else
            object->AddToScene(iScene, TRUE);
    }
}

ZMERROR ZMGroup::RemoveFromScene(ZMScene *iScene, BOOL iDependencies) {
    if (!iScene)
        return ZMERR_OK;
    if (!iDependencies)
        return ZMBeObject::RemoveFromScene(iScene, FALSE);
    XObjectPointerArray tree;
    CollectTree(tree);
    // Members before the groups that hold them.
    for (int i = tree.Size() - 1; i >= 0; --i) {
        ZMBeObject *object = static_cast<ZMBeObject *>(tree[i]);
        if (AsGroup(object))
            object->ZMBeObject::RemoveFromScene(iScene, TRUE);
        else
            object->RemoveFromScene(iScene, TRUE);
    }
    return ZMERR_OK;
}

// Saving and loading.

void ZMGroup::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMBeObject::PreSave(iFile, iFlags);
    for (int i = 0; i < GetObjectCount(); ++i)
        if (m_Objects[i] && !IsLevelOrScene(m_Objects[i]))
            ZMFileSaveObject(iFile, m_Objects[i], iFlags);
}

ZMStateChunk *ZMGroup::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZMBeObject::Save(iFile, iFlags);
    ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_GROUP, iFile);
    if (!chunk) {
        ZMDeleteStateChunk(base);
        return nullptr;
    }
    chunk->StartWrite();
    chunk->AddChunkAndDelete(base);
    if ((iFlags & kMembersSaveFlags) && GetObjectCount() > 0) {
        chunk->WriteIdentifier(kChunkMembers);
        ZMSaveObjects(m_Objects, chunk);
    }
    if (GetClassID() == m_ClassID)
        chunk->CloseChunk();
    else
        chunk->UpdateDataSize();
    return chunk;
}

ZMERROR ZMGroup::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMERROR result = ZMBeObject::Load(iChunk, iFile);
    if (result != ZMERR_OK)
        return result;
    // The member groups before the load; the set is made only for a group
    // that holds some, which most groups do not.
    std::optional<GroupSet> held;
    for (int i = 0; i < GetObjectCount(); ++i)
        if (ZMGroup *group = AsGroup(m_Objects[i]))
            (held ? *held : held.emplace()).insert(group);
    Clear();
    if (iChunk->SeekIdentifier(kChunkMembers)) {
        ZMLoadObjects(m_Objects, m_Context, iChunk);
        // Only a group that was no member before can close a cycle.
        for (int i = 0; i < GetObjectCount(); ++i)
            if (ZMGroup *group = AsGroup(m_Objects[i]); group && !(held && held->count(group)))
                MoveMembershipOn();
        // With a file the members get their bits once every object is loaded.
        if (!iFile)
            AdoptMembers();
    }
    m_CommonClassValid = FALSE;
    return ZMERR_OK;
}

void ZMGroup::PostLoad() {
    ZMBeObject::PostLoad();
    AdoptMembers();
}

void ZMGroup::AdoptMembers() {
    // A member group reaches this group exactly when both lie on one cycle.
    std::optional<GroupSet> cycle;
    if (m_NoCycleGeneration != s_MembershipGeneration && HoldsGroup())
        FindCycle(cycle.emplace());
    else
        m_NoCycleGeneration = s_MembershipGeneration;
    for (int i = GetObjectCount() - 1; i >= 0; --i) {
        ZMObject *member = m_Objects[i];
        ZMGroup *group = AsGroup(member);
        if (ZMIsChildClassOf(member, ZMCID_BEOBJECT) && !(group && cycle && cycle->count(group)))
            continue;
        if (group)
            group->m_Groups.Unset(m_GroupIndex);
        m_Objects.EraseAt(i);
    }
    for (int i = 0; i < GetObjectCount(); ++i)
        static_cast<ZMBeObject *>(m_Objects[i])->m_Groups.Set(m_GroupIndex);
    m_CommonClassValid = FALSE;
}

// Without a member group no cycle passes through the group, which most
// groups of a composition are: they need no search.
BOOL ZMGroup::HoldsGroup() const {
    for (int i = 0; i < GetObjectCount(); ++i)
        if (AsGroup(m_Objects[i]))
            return TRUE;
    return FALSE;
}

// The strongly connected parts of the groups reached from this one
// (Tarjan's algorithm on an explicit stack), in one walk: each group found to
// lie on no cycle is noted as such, and is not walked again by later searches
// until the membership moves on, since no cycle passes through it.
void ZMGroup::FindCycle(GroupSet &oCycle) {
    struct Mark {
        int order;
        int low;
        size_t position; // on the stack of the parts being found
        BOOL open;
        BOOL selfHeld; // a member of itself
    };
    struct Walk {
        ZMGroup *group;
        int next;
    };
    std::unordered_map<const ZMGroup *, Mark> marks;
    std::vector<ZMGroup *> open;
    std::vector<Walk> walks;
    auto enter = [&](ZMGroup *iGroup) {
        const int order = int(marks.size());
        marks[iGroup] = {order, order, open.size(), TRUE, FALSE};
        open.push_back(iGroup);
        walks.push_back({iGroup, 0});
    };
    enter(this);
    while (!walks.empty()) {
        ZMGroup *group = walks.back().group;
        Mark &mark = marks[group];
        if (walks.back().next < group->GetObjectCount()) {
            ZMGroup *member = AsGroup(group->m_Objects[walks.back().next++]);
            if (!member || member->m_NoCycleGeneration == s_MembershipGeneration)
                continue;
            auto found = marks.find(member);
            if (found == marks.end())
                enter(member);
            else if (found->second.open)
                mark.low = std::min(mark.low, found->second.order);
            mark.selfHeld = mark.selfHeld || member == group;
            continue;
        }
        walks.pop_back();
        if (!walks.empty()) {
            Mark &holder = marks[walks.back().group];
            holder.low = std::min(holder.low, mark.low);
        }
        if (mark.low != mark.order)
            continue;
        const auto first = open.begin() + mark.position;
        for (auto it = first; it != open.end(); ++it)
            marks[*it].open = FALSE;
        if (open.end() - first == 1 && !mark.selfHeld)
            group->m_NoCycleGeneration = s_MembershipGeneration;
        else if (std::find(first, open.end(), this) != open.end())
            for (auto it = first; it != open.end(); ++it)
                oCycle.insert(*it);
        open.erase(first, open.end());
    }
}

// Deletion, queries and copies.

void ZMGroup::PreDelete() {
    ZMBeObject::PreDelete();
    for (int i = 0; i < GetObjectCount(); ++i) {
        ZMBeObject *member = GetObject(i);
        if (member && !(member->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
            member->m_Groups.Unset(m_GroupIndex);
    }
}

void ZMGroup::CheckPreDeletion() {
    if (ZMCheckObjects(m_Objects))
        m_CommonClassValid = FALSE;
}

int ZMGroup::GetMemoryOccupation() {
    return ZMBeObject::GetMemoryOccupation() + m_Objects.Capacity() * static_cast<int>(sizeof(ZMObject *)) +
           24;
}

BOOL ZMGroup::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    if (ZMClassIsChildOf(iClass, ZMCID_BEOBJECT) && iObject && m_Objects.IsHere(iObject))
        return TRUE;
    return ZMBeObject::IsObjectUsed(iObject, iClass);
}

ZMERROR ZMGroup::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    ZMDynamicObjectScope scope = iContext.EnterDynamicObject(this, iCaller);
    ZMERROR result = ZMBeObject::PrepareCopyDependencies(iContext, FALSE);
    if (result != ZMERR_OK)
        return result;
    if (iContext.GetClassDependencies(ZMCID_GROUP) & kMembers)
        PrepareMembers(iContext);
    return ZMERR_OK;
}

// Member groups are walked here as each would walk its own members, from a
// list of the groups being walked, so that however deep groups nest the
// walk takes no more stack.
void ZMGroup::PrepareMembers(ZMDependencyContext &iContext) {
    struct Walk {
        ZMGroup *group;
        int next;
        ZMDynamicObjectScope scope;
    };
    const BOOL deleting = iContext.m_Mode == ZM_DEPENDENCIES_DELETE;
    std::vector<Walk> walks;
    walks.push_back({this, 0, ZMDynamicObjectScope()});
    while (!walks.empty()) {
        Walk &walk = walks.back();
        if (walk.next >= walk.group->GetObjectCount()) {
            walks.pop_back();
            continue;
        }
        ZMObject *member = walk.group->m_Objects[walk.next++];
        if (!member || (deleting && IsLevelOrScene(member)))
            continue;
        if (member->GetClassID() != ZMCID_GROUP) {
            member->PrepareCopyDependencies(iContext);
            continue;
        }
        ZMGroup *group = static_cast<ZMGroup *>(member);
        ZMDynamicObjectScope scope = iContext.EnterDynamicObject(group, TRUE);
        if (group->ZMBeObject::PrepareCopyDependencies(iContext, FALSE) == ZMERR_OK)
            walks.push_back({group, 0, std::move(scope)});
    }
}

ZMERROR ZMGroup::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMBeObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    ZMGroup *source = AsGroup(iSource);
    if (!source)
        return ZMERR_INVALIDPARAMETER;
    // The source's members for now; their copies replace them when remapped.
    // A group that has holders already may close a cycle with them.
    m_Objects = source->m_Objects;
    MoveMembershipOn();
    m_CommonClassValid = FALSE;
    return ZMERR_OK;
}

ZMERROR ZMGroup::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMBeObject::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    ZMRemapDependencies(m_Objects, iContext);
    AdoptMembers();
    return ZMERR_OK;
}

// Class.

void ZMGroup::Register() {
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_BEOBJECT);
    ZMClassRegisterAssociatedParameter(m_ClassID, kParameterType);
}

const char *ZMGroup::GetDependencies(int iOption, int iMode) {
    return iOption == 0 && GetDependenciesCount(iMode) > 0 ? "Objects" : nullptr;
}

int ZMGroup::GetDependenciesCount(int iMode) {
    return iMode == ZM_DEPENDENCIES_COPY || iMode == ZM_DEPENDENCIES_DELETE || iMode == ZM_DEPENDENCIES_SAVE
               ? 1
               : 0;
}
