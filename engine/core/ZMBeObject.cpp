/*
 * Implements a scene object that carries scripts, attributes, group membership, a priority and
 * kept messages. Scripts sit in an array sorted by descending priority, which ExecuteBehaviors
 * runs through RunScripts; attributes are a table from type to parameter id, mirrored in the
 * attribute manager's lists. Calls particular to behaviors and parameters go through the function
 * table Link returns. Save and Load share chunk identifiers and sequence order, and an older
 * layout is still read. A copy needs CopyFrom first, which borrows the source's scripts and
 * parameters, then RemapDependencies to put the copies in their place.
 */
#include "engine/core/ZMBeObject.h"

#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMMessage.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMPooledNew.h"
#include "engine/core/ZMScene.h"
#include "engine/core/ZMUtilities.h"
#include "engine/persistence/ZMObsoleteFileFormat.h"
#include "engine/persistence/ZMStateChunk.h"

#include <new>

namespace {

constexpr ZMGUID kParameterType(0x71D80779, 0x402F42F3);
// Dependency options.
constexpr ZMDWORD kScripts = 1;
constexpr ZMDWORD kAttributes = 2;
constexpr ZMDWORD kGroups = 4;
constexpr int kOptionCount = 3;
// A name's position is the bit number of its option: kScripts (1) is bit 0, kAttributes (2) bit 1
// and kGroups (4) bit 2. Keep both orders together.
const char *const kOptionNames[kOptionCount] = {"Scripts", "Attributes", "Groups Belonging"};

// Chunk identifiers.
constexpr DWORD kChunkScripts = 0x800;
constexpr DWORD kChunkOldScripts = 0x100;
constexpr DWORD kChunkPriority = 0x40;
constexpr DWORD kChunkAttributes = 0x11;
constexpr DWORD kChunkOldAttributes = 0x10;
constexpr DWORD kChunkSceneRecord = 0x400;
// Marks the word written before a priority; in a current chunk Load ignores the priority when this
// bit is clear.
constexpr DWORD kPriorityPresent = 0x10000000;
// Data versions below this keep scripts under the old identifier and the priority after three words.
constexpr BYTE kScriptsVersion = 5;
// Save flags that ask for the behavioral object's data without a file.
constexpr ZMDWORD kDataSaveFlags = 0xFF0;

constexpr ZM_CLASSID kCharacterClass = 40;
constexpr int kProfileObjectCount = 9;
constexpr int kAttributeBuckets = 4;
// The older attribute block's records start with a class id when its first
// two words read as one and as the size of a name.
constexpr DWORD kOldClassLimit = 53;
constexpr DWORD kOldNameSizeLimit = 65;
// A record without class id: name and category (a word each at least),
// parameter type and parameter reference.
constexpr int kOldRecordWords = 5;

// Judges the whole block by its first record, so the read position must be just after the count.
// Words 41 and 6 read as class 41 and a name of size 6, and give true; without a class id the size
// comes first and the second word holds name characters, which normally make a number far above
// 65.
BOOL HasOldClassIds(ZMStateChunk *iChunk, int iEnd) {
    const DWORD *words = iChunk->LockReadBuffer();
    // The position is tested before the words are read, so a block with fewer than two words left
    // is not read past its end.
    return words && iChunk->GetCurrentPos() + 2 <= iEnd && words[0] <= kOldClassLimit && words[1] >= 1 &&
           words[1] <= kOldNameSizeLimit;
}

// The table and its entries are treated as possibly null, so the wrappers below test both and fall
// back to a neutral answer such as no flags, no owner or priority 0.
const ZMBehaviorLibraryLink *Link() {
    return ZMGetBehaviorLibraryLink();
}

// A null behavior has no flags, so callers can pass an empty slot of the script array.
ZMDWORD BehaviorFlags(ZMObject *iBehavior) {
    const ZMBehaviorLibraryLink *link = Link();
    return iBehavior && link && link->GetBehaviorFlags ? link->GetBehaviorFlags(iBehavior) : 0;
}

BOOL IsScriptFlagged(ZMObject *iBehavior) {
    return (BehaviorFlags(iBehavior) & ZM_BEHAVIOR_SCRIPT) != 0;
}

// A new behavior is made for behavioral objects.
ZM_CLASSID CompatibleClass(ZMObject *iBehavior) {
    const ZMBehaviorLibraryLink *link = Link();
    return link && link->GetBehaviorCompatibleClassID ? link->GetBehaviorCompatibleClassID(iBehavior)
                                                      : ZMCID_BEOBJECT;
}

BOOL IsUsingTarget(ZMObject *iBehavior) {
    const ZMBehaviorLibraryLink *link = Link();
    return link && link->IsBehaviorUsingTarget && link->IsBehaviorUsingTarget(iBehavior);
}

ZMObject *Owner(ZMObject *iBehavior) {
    const ZMBehaviorLibraryLink *link = Link();
    return link && link->GetBehaviorOwner ? link->GetBehaviorOwner(iBehavior) : nullptr;
}

// Without the library the change counts as accepted, so AddScript goes on.
ZMERROR SetOwner(ZMObject *iBehavior, ZMObject *iOwner, BOOL iCallbacks) {
    const ZMBehaviorLibraryLink *link = Link();
    return link && link->SetBehaviorOwner ? link->SetBehaviorOwner(iBehavior, iOwner, iCallbacks) : ZMERR_OK;
}

int Priority(ZMObject *iBehavior) {
    const ZMBehaviorLibraryLink *link = Link();
    return iBehavior && link && link->GetBehaviorPriority ? link->GetBehaviorPriority(iBehavior) : 0;
}

// The second's priority minus the first's, 0 when either is none.
int ComparePriority(ZMObject *iFirst, ZMObject *iSecond) {
    // A null compares equal to its neighbour, so SortScripts leaves an empty slot where it is and
    // carries nothing across it.
    return iFirst && iSecond ? Priority(iSecond) - Priority(iFirst) : 0;
}

float LastExecutionTime(ZMObject *iBehavior) {
    const ZMBehaviorLibraryLink *link = Link();
    return link && link->GetBehaviorLastExecutionTime ? link->GetBehaviorLastExecutionTime(iBehavior) : 0;
}

void ResetExecutionTime(ZMObject *iBehavior) {
    const ZMBehaviorLibraryLink *link = Link();
    if (link && link->ResetBehaviorExecutionTime)
        link->ResetBehaviorExecutionTime(iBehavior);
}

ZMObject *CurrentBehavior(ZMContext *iContext) {
    const ZMBehaviorLibraryLink *link = Link();
    return iContext && link && link->GetCurrentBehavior ? link->GetCurrentBehavior(iContext) : nullptr;
}

// Reported on the console and deactivated without reset.
void FailBehavior(ZMObject *iBehavior) {
    const ZMBehaviorLibraryLink *link = Link();
    if (!iBehavior || !link)
        return;
    // Each entry is tested on its own, so a failed script is still deactivated when it cannot be
    // reported.
    if (link->ReportBehaviorError)
        link->ReportBehaviorError(iBehavior, "Error", "Execution", TRUE, TRUE);
    if (link->ActivateBehavior)
        link->ActivateBehavior(iBehavior, FALSE, FALSE);
}

ZMObject *CreateParameter(ZMContext *iContext, ZMGUID iType, BOOL iDynamic) {
    const ZMBehaviorLibraryLink *link = Link();
    return iContext && link && link->CreateValueParameter
               ? link->CreateValueParameter(iContext, iType, iDynamic)
               : nullptr;
}

void SetParameterOwner(ZMObject *iParameter, ZMObject *iOwner) {
    const ZMBehaviorLibraryLink *link = Link();
    if (iParameter && link && link->SetParameterOwner)
        link->SetParameterOwner(iParameter, iOwner);
}

ZMAttributeManager *Attributes(ZMContext *iContext) {
    return iContext ? iContext->GetAttributeManager() : nullptr;
}

} // namespace

ZM_DEFINE_CLASS(ZMBeObject, ZMCID_BEOBJECT, "Behavioral Object");

ZMBeObject::ZMBeObject(ZMContext *iContext, const char *iName) : ZMSceneObject(iContext, iName) {}

ZMBeObject::~ZMBeObject() {
    // Frees the array alone; the scripts are objects of their own and are not destroyed here.
    ZMPooledDelete(m_Scripts);
    // The messages it kept are shared: only its references go.
    if (m_LastFrameMessages)
        RemoveAllLastFrameMessages();
    delete m_Attributes;
}

// Scripts.

ZMERROR ZMBeObject::AddScript(ZMObject *iBehavior) {
    if (!iBehavior)
        return ZMERR_INVALIDPARAMETER;
    if (m_Scripts && m_Scripts->IsHere(iBehavior))
        return ZMERR_ALREADYPRESENT;
    // The object's class must derive from the class the behavior is made for; a behavior using a
    // target is exempt.
    if (!ZMClassIsChildOf(GetClassID(), CompatibleClass(iBehavior)) && !IsUsingTarget(iBehavior))
        return ZMERR_BEHAVIORNOTADDABLE;
    // The owner changes before the array does, so after a refusal only the previous owner has to
    // be put back.
    ZMObject *previous = Owner(iBehavior);
    ZMERROR result = SetOwner(iBehavior, this, TRUE);
    if (result != ZMERR_OK) {
        SetOwner(iBehavior, previous, TRUE);
        return result;
    }
    if (!m_Scripts && !(m_Scripts = ZMPooledNew<XObjectPointerArray>()))
        return ZMERR_OUTOFMEMORY;
    // Appending before the sort puts the newcomer behind scripts of equal priority: adding 5 to
    // 10, 5, 0 gives 10, 5, 5, 0 with the new one third.
    m_Scripts->PushBack(iBehavior);
    SortScripts();
    AddScriptToScenes(iBehavior);
    return ZMERR_OK;
}

void ZMBeObject::SortScripts() {
    // A stable exchange sort from the back, stopping after a pass without swap.
    int count = GetScriptCount();
    // Each pass brings the highest remaining priority to the front. With 0, 5, 10 the first pass
    // gives 10, 0, 5 and the second 10, 5, 0.
    for (int start = 1; start < count; ++start) {
        BOOL swapped = FALSE;
        for (int i = count - 1; i >= start; --i) {
            ZMObject *&later = (*m_Scripts)[i];
            ZMObject *&earlier = (*m_Scripts)[i - 1];
            if (ComparePriority(later, earlier) < 0) {
                std::swap(later, earlier);
                swapped = TRUE;
            }
        }
        if (!swapped)
            break;
    }
}

ZMObject *ZMBeObject::RemoveScript(int iPosition) {
    if (iPosition < 0 || iPosition >= GetScriptCount())
        return nullptr;
    ZMObject *behavior = (*m_Scripts)[iPosition];
    m_Scripts->EraseAt(iPosition);
    if (m_Scripts->Size() == 0)
        ReleaseScripts();
    // The pointer may have outlived its object, so the context is asked before it is touched. The
    // slot is already gone by then, even though null is returned.
    if (!behavior || !m_Context || !m_Context->IsObjectValid(behavior))
        return nullptr;
    SetOwner(behavior, nullptr, TRUE);
    if (IsScriptFlagged(behavior))
        RemoveScriptFromScenes(behavior);
    return behavior;
}

ZMObject *ZMBeObject::RemoveScript(ZM_ID iBehavior) {
    // Returns right after the removal, which shifts the array and may release it.
    for (int i = 0; i < GetScriptCount(); ++i)
        if ((*m_Scripts)[i] && (*m_Scripts)[i]->GetID() == iBehavior)
            return RemoveScript(i);
    return nullptr;
}

ZMERROR ZMBeObject::RemoveAllScripts() {
    for (int i = 0; i < GetScriptCount(); ++i)
        if (IsScriptFlagged((*m_Scripts)[i]))
            RemoveScriptFromScenes((*m_Scripts)[i]);
    ReleaseScripts();
    return ZMERR_OK;
}

// Drops the array and touches no script: scene membership and ownership are left to the callers.
void ZMBeObject::ReleaseScripts() {
    ZMPooledDelete(m_Scripts);
    m_Scripts = nullptr;
}

// Weeds out entries that are null or lack the script flag, and marks the file format as obsolete
// when it finds one. Going from back to front, an erasure shifts only entries already examined.
void ZMBeObject::UpdateScripts(int, void *) {
    for (int i = GetScriptCount() - 1; i >= 0; --i) {
        ZMObject *script = (*m_Scripts)[i];
        if (script && IsScriptFlagged(script))
            continue;
        m_Scripts->EraseAt(i);
        ZMObsoleteFileFormat = TRUE;
    }
}

// Appends without clearing oScenes and leaves out null scenes. Callers loop over this snapshot, so
// adding or removing objects meanwhile cannot disturb the loop.
void ZMBeObject::GetScenes(XArray<ZMScene *> &oScenes) const {
    for (int n = 0; n < GetSceneCount(); ++n)
        if (ZMScene *scene = GetScene(n))
            oScenes.PushBack(scene);
}

void ZMBeObject::AddScriptToScenes(ZMObject *iBehavior) {
    // A script that is no scene object has no place in a scene; the test also makes the cast below
    // valid.
    if (!ZMIsChildClassOf(iBehavior, ZMCID_SCENEOBJECT))
        return;
    XArray<ZMScene *> scenes;
    GetScenes(scenes);
    for (int i = 0; i < scenes.Size(); ++i)
        scenes[i]->AddObjectToScene(static_cast<ZMSceneObject *>(iBehavior));
}

void ZMBeObject::RemoveScriptFromScenes(ZMObject *iBehavior) {
    if (!ZMIsChildClassOf(iBehavior, ZMCID_SCENEOBJECT))
        return;
    XArray<ZMScene *> scenes;
    GetScenes(scenes);
    for (int i = 0; i < scenes.Size(); ++i)
        scenes[i]->RemoveObjectFromScene(static_cast<ZMSceneObject *>(iBehavior));
}

// Execution.

void ZMBeObject::ExecuteBehaviors(float iDeltaTime) {
    if (m_Context && m_Context->IsProfilingEnabled()) {
        m_Context->CountProfileValue(kProfileObjectCount);
        m_LastExecutionTime = 0;
        for (int i = 0; i < GetScriptCount(); ++i)
            ResetExecutionTime((*m_Scripts)[i]);
    }
    BOOL active = FALSE;
    try {
        // FALSE means that a reset was requested during the run, and nothing more is done for the
        // object.
        if (!RunScripts(iDeltaTime, active))
            return;
    } catch (...) {
        // The script that threw is not known here, so the library is asked which behavior was
        // running; FailBehavior accepts null when there is none.
        FailBehavior(CurrentBehavior(m_Context));
        return;
    }
    // With no active script the object asks to leave execution from the next frame; objects of
    // class 40 stay even so.
    if (!active && GetClassID() != kCharacterClass) {
        const ZMBehaviorLibraryLink *link = Link();
        if (m_Context && link && link->RemoveObjectNextFrame)
            link->RemoveObjectNextFrame(m_Context, this);
    }
}

// Runs the active scripts in array order, adds up their times and tells through oActive whether
// there was one. Returns FALSE only when a reset request cut the run short.
BOOL ZMBeObject::RunScripts(float iDeltaTime, BOOL &oActive) {
    const ZMBehaviorLibraryLink *link = Link();
    if (!link || !link->ExecuteBehavior)
        return TRUE;
    // The count is read again at every step: scripts may come and go while they run.
    for (int i = 0; i < GetScriptCount(); ++i) {
        ZMObject *script = (*m_Scripts)[i];
        if (!(BehaviorFlags(script) & ZM_BEHAVIOR_ACTIVE))
            continue;
        oActive = TRUE;
        link->ExecuteBehavior(script, iDeltaTime);
        // Tested before the time is read or the array searched, so the script is not used again
        // once a reset is pending.
        if (m_Context && m_Context->IsResetRequested())
            return FALSE;
        m_LastExecutionTime += LastExecutionTime(script);
        // Go on after the script where it now stands; one that left has
        // been replaced at its position by the next.
        int now = -1;
        // If the script that ran at index 2 now stands at 4, the loop goes on at 5. If it removed
        // itself, i becomes 1 and the increment returns to 2, where its successor now stands;
        // otherwise that one would be skipped.
        for (int j = 0; j < GetScriptCount() && now < 0; ++j)
            if ((*m_Scripts)[j] == script)
                now = j;
        i = now >= 0 ? now : i - 1;
    }
    return TRUE;
}

int ZMBeObject::CallBehaviorCallbackFunction(ZMDWORD iMessage, const ZMGUID *iPrototype) {
    const ZMBehaviorLibraryLink *link = Link();
    int result = 0;
    // The result is that of the last script called, 0 when none was; earlier results are
    // overwritten.
    for (int i = 0; link && link->CallSubBehaviorsCallback && i < GetScriptCount(); ++i)
        result = link->CallSubBehaviorsCallback((*m_Scripts)[i], iMessage, iPrototype);
    return result;
}

// Attributes.

int ZMBeObject::SetAttribute(int iType, ZM_ID iParameter) {
    ZMAttributeManager *attributes = Attributes(m_Context);
    // An attribute already present keeps its parameter and gives 0; it has to be removed before it
    // can be set with another.
    if (iType < 0 || !attributes || HasAttribute(iType))
        return 0;
    if (!ZMClassIsChildOf(GetClassID(), attributes->GetAttributeCompatibleClassId(iType)))
        return 0;
    ZMGUID type = attributes->GetAttributeParameterGUID(iType);
    ZM_ID parameter = 0;
    // A type without a parameter GUID gets id 0 whatever was passed. A given id that names an
    // existing object is used as it is, without a change of owner. Otherwise a parameter is
    // created, given the default text and owned by this object; if creation fails, the id stays 0.
    if (!type.IsNull() && iParameter && m_Context->GetObject(iParameter)) {
        parameter = iParameter;
    } else if (!type.IsNull()) {
        if (ZMObject *created = CreateParameter(m_Context, type, IsDynamic())) {
            const ZMBehaviorLibraryLink *link = Link();
            const char *text = attributes->GetAttributeDefaultValue(iType);
            // The table needs no null test here, because CreateParameter returns an object only
            // when there is one.
            if (text && link->SetParameterStringValue)
                link->SetParameterStringValue(created, text);
            SetParameterOwner(created, this);
            parameter = created->GetID();
        }
    }
    if (!m_Attributes)
        m_Attributes = new AttributeTable(kAttributeBuckets);
    int before = m_Attributes->Size();
    m_Attributes->InsertOrAssign(iType, parameter);
    // An attribute is recorded on both sides, in this table and in the manager's list of objects,
    // so removal has to undo both.
    attributes->AddObjectToAttributeList(iType, this);
    return m_Attributes->Size() > before ? 1 : 0;
}

BOOL ZMBeObject::HasAttribute(int iType) const {
    return m_Attributes && m_Attributes->FindPtr(iType) != nullptr;
}

ZMObject *ZMBeObject::GetAttributeParameter(int iType) const {
    const ZM_ID *parameter = m_Attributes ? m_Attributes->FindPtr(iType) : nullptr;
    // An id of 0 is an attribute without parameter and gives null just like an absent attribute;
    // HasAttribute tells the two apart.
    return parameter && *parameter ? ZMGetObject(*parameter) : nullptr;
}

// Undoes the manager's side and destroys the parameter but leaves the table entry, which
// RemoveAllAttributes clears afterwards for all types at once.
void ZMBeObject::ReleaseAttribute(int iType, ZM_ID iParameter) {
    if (ZMAttributeManager *attributes = Attributes(m_Context))
        attributes->RemoveObjectFromAttributeList(iType, this);
    if (iParameter && m_Context)
        m_Context->DestroyObjectByID(iParameter);
}

int ZMBeObject::RemoveAttribute(int iType) {
    const ZM_ID *found = m_Attributes ? m_Attributes->FindPtr(iType) : nullptr;
    if (!found)
        return 0;
    // Copied out because found points into the table and cannot be relied on once the entry is
    // removed.
    ZM_ID parameter = *found;
    if (ZMAttributeManager *attributes = Attributes(m_Context))
        attributes->RemoveObjectFromAttributeList(iType, this);
    m_Attributes->Remove(iType);
    if (parameter && m_Context)
        m_Context->DestroyObjectByID(parameter);
    return 1;
}

void ZMBeObject::RemoveAllAttributes() {
    // The pairs are copied first, so that the loop does not walk the table while parameters are
    // being destroyed.
    XArray<ZMAttributePair> pairs;
    GetAttributeList(pairs);
    for (int i = 0; i < pairs.Size(); ++i)
        ReleaseAttribute(pairs[i].m_Type, pairs[i].m_Parameter);
    if (m_Attributes)
        m_Attributes->Clear();
}

// Positions follow the table's own order and should not be kept across an insertion or removal. A
// position out of range gives -1, which SetAttribute refuses as a type.
int ZMBeObject::GetAttributeType(int iPosition) const {
    if (iPosition < 0 || iPosition >= GetAttributeCount())
        return -1;
    return (m_Attributes->Begin() + iPosition)->key;
}

ZMObject *ZMBeObject::GetAttributeParameterByIndex(int iPosition) const {
    if (iPosition < 0 || iPosition >= GetAttributeCount())
        return nullptr;
    ZM_ID parameter = (m_Attributes->Begin() + iPosition)->value;
    return parameter ? ZMGetObject(parameter) : nullptr;
}

void ZMBeObject::GetAttributeList(XArray<ZMAttributePair> &oList) const {
    for (int i = 0; i < GetAttributeCount(); ++i) {
        AttributeTable::Iterator it = m_Attributes->Begin() + i;
        oList.PushBack({it->key, it->value});
    }
}

// Without an attribute manager nothing counts as saved. PreSave and SaveAttributes share this
// test, so the parameters handed to the file match the ids in the chunk.
BOOL ZMBeObject::IsAttributeSaved(int iType) const {
    ZMAttributeManager *attributes = Attributes(m_Context);
    return attributes && !(attributes->GetAttributeFlags(iType) & ZM_ATTRIBUTE_NOTSAVED);
}

// Groups, priority, messages.

BOOL ZMBeObject::IsInGroup(ZMGroup *iGroup) const {
    return iGroup && m_Groups.IsSet(iGroup->GetGroupIndex());
}

void ZMBeObject::RemoveFromAllGroups() {
    // With no bit set there is no group to leave, and the walk over the context's groups is
    // spared.
    if (m_Groups.BitSet() == 0 || !m_Context)
        return;
    const XArray<ZM_ID> *groups = m_Context->GetObjectsListByClassID(ZMCID_GROUP);
    for (int i = 0; groups && i < groups->Size(); ++i) {
        ZMGroup *group = static_cast<ZMGroup *>(m_Context->GetObject((*groups)[i]));
        // Through the group, so that the membership bits go with the entries.
        if (group && IsInGroup(group))
            group->RemoveObject(this);
    }
}

void ZMBeObject::SetPriority(int iPriority) {
    // The value is clamped before the cast, which would otherwise cut it to 16 bits and turn 70000
    // into 4464.
    m_Priority = static_cast<short>(iPriority < ZM_PRIORITY_MIN   ? ZM_PRIORITY_MIN
                                    : iPriority > ZM_PRIORITY_MAX ? ZM_PRIORITY_MAX
                                                                  : iPriority);
    // A new priority changes the object's place in the execution order, so that is sorted again
    // when the object is in the current scene.
    const ZMBehaviorLibraryLink *link = Link();
    if (m_Context && link && link->SortExecutedObjects &&
        IsInScene(m_Context->GetBehaviorContext().CurrentScene))
        link->SortExecutedObjects(m_Context);
}

// Counts nested requests: two calls with TRUE need two with FALSE to end the wait. A surplus FALSE
// leaves the counter at zero.
void ZMBeObject::SetAsWaitingForMessages(BOOL iWaiting) {
    if (iWaiting)
        ++m_WaitForMessageCount;
    else if (m_WaitForMessageCount)
        --m_WaitForMessageCount;
}

ZMMessage *ZMBeObject::GetLastFrameMessage(int iPosition) const {
    if (iPosition < 0 || iPosition >= GetLastFrameMessageCount())
        return nullptr;
    return (*m_LastFrameMessages)[iPosition];
}

ZMERROR ZMBeObject::AddLastFrameMessage(ZMMessage *iMessage) {
    if (!iMessage)
        return ZMERR_INVALIDPARAMETER;
    if (!m_LastFrameMessages && !(m_LastFrameMessages = new (std::nothrow) XArray<ZMMessage *>))
        return ZMERR_OUTOFMEMORY;
    // A reference is taken only for a message really added, so one given twice is held once and
    // released once.
    if (m_LastFrameMessages->AddIfNotHere(iMessage))
        iMessage->AddRef();
    return ZMERR_OK;
}

ZMERROR ZMBeObject::RemoveAllLastFrameMessages() {
    for (int i = 0; i < GetLastFrameMessageCount(); ++i)
        (*m_LastFrameMessages)[i]->Release();
    delete m_LastFrameMessages;
    m_LastFrameMessages = nullptr;
    return ZMERR_OK;
}

// Scenes.

void ZMBeObject::AddToScene(ZMScene *iScene, BOOL iDependencies) {
    // The object enters the scene before its scripts; RemoveFromScene goes the other way round.
    ZMSceneObject::AddToScene(iScene, iDependencies);
    for (int i = 0; iScene && i < GetScriptCount(); ++i) {
        ZMObject *script = (*m_Scripts)[i];
        if (IsScriptFlagged(script) && ZMIsChildClassOf(script, ZMCID_SCENEOBJECT))
            iScene->AddObjectToScene(static_cast<ZMSceneObject *>(script), iDependencies);
    }
}

ZMERROR ZMBeObject::RemoveFromScene(ZMScene *iScene, BOOL iDependencies) {
    for (int i = 0; iScene && i < GetScriptCount(); ++i) {
        ZMObject *script = (*m_Scripts)[i];
        if (IsScriptFlagged(script) && ZMIsChildClassOf(script, ZMCID_SCENEOBJECT))
            iScene->RemoveObjectFromScene(static_cast<ZMSceneObject *>(script), iDependencies);
    }
    return ZMSceneObject::RemoveFromScene(iScene, iDependencies);
}

void ZMBeObject::AddObjectToSameScenes(ZMSceneObject *iObject) {
    XArray<ZMScene *> scenes;
    GetScenes(scenes);
    for (int i = 0; iObject && i < scenes.Size(); ++i)
        scenes[i]->AddObjectToScene(iObject, TRUE);
}

void ZMBeObject::RemoveObjectFromSameScenes(ZMSceneObject *iObject) {
    XArray<ZMScene *> scenes;
    GetScenes(scenes);
    for (int i = 0; iObject && i < scenes.Size(); ++i)
        scenes[i]->RemoveObjectFromScene(iObject, TRUE);
}

// Sets the owner of scripts and parameters without the callbacks AddScript asks for. Load fills
// the script array without setting owners, so loaded scripts get theirs here.
void ZMBeObject::RestoreOwnership() {
    for (int i = 0; i < GetScriptCount(); ++i)
        SetOwner((*m_Scripts)[i], this, FALSE);
    for (int i = 0; i < GetAttributeCount(); ++i)
        SetParameterOwner(GetAttributeParameterByIndex(i), this);
}

// Saving and loading.

void ZMBeObject::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMSceneObject::PreSave(iFile, iFlags);
    for (int i = 0; i < GetScriptCount(); ++i)
        ZMFileSaveObject(iFile, (*m_Scripts)[i], iFlags);
    // With a file SaveAttributes writes only the ids of the parameters, so the objects themselves
    // have to be handed to the file here.
    for (int i = 0; i < GetAttributeCount(); ++i)
        if (IsAttributeSaved(GetAttributeType(i)))
            ZMFileSaveObject(iFile, GetAttributeParameterByIndex(i), iFlags);
}

ZMStateChunk *ZMBeObject::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZMSceneObject::Save(iFile, iFlags);
    // Without a file and without a data flag the base class's chunk is the whole result, closed
    // here only for an object of exactly this class.
    if (!iFile && !(iFlags & kDataSaveFlags)) {
        if (base && GetClassID() == m_ClassID)
            base->CloseChunk();
        return base;
    }
    ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_BEOBJECT, iFile);
    // The base chunk has not been handed to AddChunkAndDelete yet, so this way out must free it.
    if (!chunk) {
        ZMDeleteStateChunk(base);
        return nullptr;
    }
    chunk->StartWrite();
    chunk->AddChunkAndDelete(base);
    // Scripts and priority are written only with a file, and Load reads them only then.
    if (iFile && GetScriptCount() > 0) {
        chunk->WriteIdentifier(kChunkScripts);
        ZMSaveObjects(*m_Scripts, chunk);
    }
    // A priority of 0 is left out; Load sets 0 before it looks for the identifier, so a missing
    // entry means 0.
    if (iFile && m_Priority != 0) {
        chunk->WriteIdentifier(kChunkPriority);
        chunk->WriteDword(kPriorityPresent);
        chunk->WriteInt(m_Priority);
    }
    SaveAttributes(chunk, iFile, iFlags);
    ZMScene *scene = m_Context ? m_Context->GetBehaviorContext().CurrentScene : nullptr;
    if (ZMFileSavesSceneRecords(iFile) && scene && scene->GetObjectFlags(this)) {
        ZMDWORD record = scene->GetObjectFlags(this);
        if (scene->GetObjectInitialValue(this))
            record |= ZM_SCENEENTRY_TAKESTATE;
        chunk->WriteIdentifier(kChunkSceneRecord);
        chunk->WriteDword(record);
    }
    // For a derived class the chunk stays open with its size brought up to date.
    if (GetClassID() == m_ClassID)
        chunk->CloseChunk();
    else
        chunk->UpdateDataSize();
    return chunk;
}

// Writes parallel sequences: the parameter ids, then without a file the parameters' states, then
// the types. Entry n of each belongs to the same attribute, and LoadAttributes must read them in
// this order.
void ZMBeObject::SaveAttributes(ZMStateChunk *iChunk, ZMFile *iFile, ZMDWORD iFlags) {
    // Unsaved types are filtered out beforehand because each sequence is announced with its exact
    // count.
    XArray<ZMAttributePair> pairs, saved;
    GetAttributeList(pairs);
    for (int i = 0; i < pairs.Size(); ++i)
        if (IsAttributeSaved(pairs[i].m_Type))
            saved.PushBack(pairs[i]);
    if (saved.Size() == 0)
        return;
    iChunk->WriteIdentifier(kChunkAttributes);
    iChunk->StartObjectIDSequence(saved.Size());
    for (int i = 0; i < saved.Size(); ++i)
        iChunk->WriteObjectIDSequence(saved[i].m_Parameter);
    if (!iFile) {
        iChunk->StartSubChunkSequence(saved.Size());
        for (int i = 0; i < saved.Size(); ++i) {
            ZMStateChunk *state = ZMSaveObjectState(ZMGetObject(saved[i].m_Parameter), iFlags);
            iChunk->WriteSubChunkSequence(state);
            ZMDeleteStateChunk(state);
        }
    }
    // The types as manager values, so that a load renumbers them.
    iChunk->StartManagerSequence(ZM_ATTRIBUTEMANAGER_GUID, saved.Size());
    for (int i = 0; i < saved.Size(); ++i)
        iChunk->WriteManagerSequence(saved[i].m_Type);
}

ZMERROR ZMBeObject::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    ZMERROR result = ZMSceneObject::Load(iChunk, iFile);
    if (result != ZMERR_OK)
        return result;
    // With this flag a load from a file stops after the base class and leaves scripts, priority
    // and attributes as they are.
    if (iFile && (m_ObjectFlags & ZM_OBJECT_LOADSKIPBEOBJECT))
        return ZMERR_OK;
    BOOL old = iChunk->GetDataVersion() < kScriptsVersion;
    if (iFile) {
        ReleaseScripts();
        if (iChunk->SeekIdentifier(old ? kChunkOldScripts : kChunkScripts)) {
            // The array read is copied into a pooled one, because ReleaseScripts frees m_Scripts
            // with ZMPooledDelete.
            const XObjectPointerArray *scripts = iChunk->ReadObjectArrayShared(m_Context);
            if (scripts && scripts->Size() > 0)
                m_Scripts = ZMPooledNew<XObjectPointerArray>(*scripts);
        }
        m_Priority = 0;
        if (iChunk->SeekIdentifier(kChunkPriority)) {
            // In a current chunk the priority follows this word directly. In an old one further
            // data is skipped first, and the priority is taken without regard to the marker bit.
            DWORD first = iChunk->ReadDword();
            if (old)
                iChunk->Skip(3);
            if (old || (first & kPriorityPresent))
                SetPriority(iChunk->ReadInt());
        }
        m_WaitForMessageCount = 0;
    }
    LoadAttributes(iChunk, iFile);
    if (iChunk->SeekIdentifier(kChunkSceneRecord)) {
        ZMDWORD flags = iChunk->ReadDword();
        ZMObjectManager *objects = m_Context ? m_Context->GetObjectManager() : nullptr;
        if (flags && objects)
            objects->SetSingleActivity(this, flags);
    }
    return ZMERR_OK;
}

void ZMBeObject::LoadAttributes(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk->SeekIdentifier(kChunkAttributes)) {
        LoadOldAttributes(iChunk, iFile);
        return;
    }
    // A file load replaces the attributes. Without a file the present ones stay: SetAttribute
    // leaves them alone, and LoadAttributeState loads into the parameter they already have.
    if (iFile)
        RemoveAllAttributes();
    const XArray<ZM_ID> *read = iChunk->ReadObjectIDArray();
    XArray<ZM_ID> parameters;
    if (read)
        parameters = *read;
    int count = parameters.Size();
    XArray<ZMStateChunk *> states;
    // States are there only without a file. With 3 ids but 2 states announced, states stays empty
    // and the check below rejects the block, as 0 is not 3.
    if (!iFile && iChunk->StartReadSequence() == count)
        for (int i = 0; i < count && !iChunk->HasReadError(); ++i)
            states.PushBack(iChunk->ReadSubChunk());
    ZMGUID manager;
    int types = iChunk->StartManagerReadSequence(&manager);
    // The types must match the ids in number and belong to the attribute manager, or they could
    // not be paired by position.
    if (iChunk->HasReadError() || types != count || manager != ZM_ATTRIBUTEMANAGER_GUID ||
        (!iFile && states.Size() != count)) {
        ReportInvalidAttributes();
    } else {
        for (int i = 0; i < count; ++i) {
            int type = iChunk->ReadManagerIntSequence();
            // An id that names no parameter becomes 0, and SetAttribute then creates a parameter
            // with the default value if the type has one.
            SetAttribute(type, ExistingParameter(parameters[i]));
            if (!iFile)
                LoadAttributeState(type, states[i]);
        }
    }
    // The sub chunks read are owned here and are freed whether the block was accepted or not.
    for (int i = 0; i < states.Size(); ++i)
        ZMDeleteStateChunk(states[i]);
}

// A count, then per attribute its compatible class (see HasOldClassIds),
// name, category name, parameter type and parameter reference. Each
// attribute is registered when unknown and set with the parameter referred
// to as its value; a record that cannot be read ends the block.
void ZMBeObject::LoadOldAttributes(ZMStateChunk *iChunk, ZMFile *iFile) {
    const int size = iChunk->SeekIdentifierAndReturnSize(kChunkOldAttributes);
    ZMAttributeManager *attributes = Attributes(m_Context);
    if (size < 0 || !attributes)
        return;
    // The size is in bytes and positions are in words of four bytes, hence the division.
    const int end = iChunk->GetCurrentPos() + size / 4;
    const int count = iChunk->ReadInt();
    // The count is limited by what the block can hold. A size of 44 bytes is 11 words; less one
    // for the count that leaves 10, room for 2 records of 5 words, so a count of 3 is refused.
    if (iChunk->HasReadError() || count < 0 || count > (size / 4 - 1) / kOldRecordWords) {
        ReportInvalidAttributes();
        return;
    }
    if (iFile)
        RemoveAllAttributes();
    const BOOL classes = count > 0 && HasOldClassIds(iChunk, end);
    for (int i = 0; i < count; ++i) {
        const ZM_CLASSID compatible = classes ? iChunk->ReadInt() : ZMCID_BEOBJECT;
        const XString name = iChunk->ReadString();
        const XString category = iChunk->ReadString();
        const ZMGUID type = iChunk->ReadGuid();
        const ZM_ID parameter = iChunk->ReadObjectID();
        // Names vary in length, so a record can still run over the end after the count has passed,
        // and each is checked once read. Attributes set from earlier records stay.
        if (iChunk->HasReadError() || iChunk->GetCurrentPos() > end || name.Length() == 0) {
            ReportInvalidAttributes();
            return;
        }
        // The old block identifies attributes by name, so the type number to set comes from the
        // registration.
        SetAttribute(attributes->RegisterLoadedAttribute(name.CStr(), category.CStr(), type, compatible),
                     ExistingParameter(parameter));
    }
}

void ZMBeObject::ReportInvalidAttributes() const {
    if (m_Context)
        m_Context->OutputToConsoleEx("Load:%s :Invalid Attribute Data", GetName() ? GetName() : "");
}

ZM_ID ZMBeObject::ExistingParameter(ZM_ID iParameter) const {
    // SetAttribute tests only that an object with the id exists, so anything that is no parameter
    // has to be turned into 0 here.
    return m_Context && ZMIsChildClassOf(m_Context->GetObject(iParameter), ZMCID_PARAMETER) ? iParameter : 0;
}

void ZMBeObject::LoadAttributeState(int iType, ZMStateChunk *iState) {
    ZMObject *parameter = GetAttributeParameter(iType);
    ZMAttributeManager *attributes = Attributes(m_Context);
    const ZMBehaviorLibraryLink *link = Link();
    if (!parameter || !iState || !attributes)
        return;
    parameter->Load(iState, nullptr);
    ZMGUID type = attributes->GetAttributeParameterGUID(iType);
    // If the parameter's type differs from the attribute's after loading the state, it is set back
    // to the attribute's.
    if (link && link->GetParameterGuid && link->SetParameterGuid && link->GetParameterGuid(parameter) != type)
        link->SetParameterGuid(parameter, type);
}

// Deletion, queries and copies.

void ZMBeObject::PreDelete() {
    ZMSceneObject::PreDelete();
    if (!m_Attributes)
        return;
    ZMAttributeManager *attributes = Attributes(m_Context);
    // Takes the object off the manager's lists so that they do not go on naming it. The parameters
    // are not destroyed here.
    for (int i = 0; attributes && i < GetAttributeCount(); ++i)
        attributes->RemoveObjectFromAttributeList(GetAttributeType(i), this);
    m_Attributes->Clear();
}

BOOL ZMBeObject::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    if (iClass == ZMCID_BEHAVIOR)
        return m_Scripts && iObject && m_Scripts->IsHere(iObject);
    return ZMSceneObject::IsObjectUsed(iObject, iClass);
}

int ZMBeObject::GetMemoryOccupation() {
    int size = ZMSceneObject::GetMemoryOccupation();
    size += (m_Attributes ? m_Attributes->GetMemoryOccupation(FALSE) : 0) + 28;
    // Arrays count with their capacity, the memory they hold, and not with their number of
    // entries.
    size += (m_Scripts ? m_Scripts->Capacity() * static_cast<int>(sizeof(ZMObject *)) : 0) + 12;
    size +=
        (m_LastFrameMessages ? m_LastFrameMessages->Capacity() * static_cast<int>(sizeof(ZMMessage *)) : 0) +
        12;
    return size;
}

ZMERROR ZMBeObject::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    ZMERROR result = ZMSceneObject::PrepareCopyDependencies(iContext, iCaller);
    if (result != ZMERR_OK)
        return result;
    ZMDWORD options = iContext.GetClassDependencies(ZMCID_BEOBJECT);
    // Deletion covers scripts and parameters whatever the options say; the other modes follow the
    // option bits.
    BOOL deleting = iContext.m_Mode == ZM_DEPENDENCIES_DELETE;
    if (m_Scripts && ((options & kScripts) || deleting)) {
        // A copy goes through the scripts one by one to leave out those flagged as excluded, the
        // same ones CopyFrom passes over.
        if (iContext.m_Mode == ZM_DEPENDENCIES_COPY) {
            for (int i = 0; i < m_Scripts->Size(); ++i)
                if ((*m_Scripts)[i] && !(BehaviorFlags((*m_Scripts)[i]) & ZM_BEHAVIOR_EXCLUDEDFROMCOPY))
                    (*m_Scripts)[i]->PrepareCopyDependencies(iContext);
        } else {
            ZMPrepareCopyDependencies(*m_Scripts, iContext);
        }
    }
    ZMAttributeManager *attributes = Attributes(m_Context);
    if (attributes && ((options & kAttributes) || deleting))
        for (int i = 0; i < GetAttributeCount(); ++i) {
            ZMObject *parameter = GetAttributeParameterByIndex(i);
            if (parameter && !(attributes->GetAttributeFlags(GetAttributeType(i)) & ZM_ATTRIBUTE_NOTCOPIED))
                parameter->PrepareCopyDependencies(iContext);
        }
    return ZMERR_OK;
}

ZMERROR ZMBeObject::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMSceneObject::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    ZMDWORD options = iContext.GetClassDependencies(ZMCID_BEOBJECT);
    if (m_Scripts && (options & kScripts))
        ZMRemapDependencies(*m_Scripts, iContext);
    // Remaps the parameter ids inside the table itself; the types, which are its keys, stay.
    for (int i = 0; (options & kAttributes) && i < GetAttributeCount(); ++i)
        iContext.RemapID((m_Attributes->Begin() + i)->value);
    return ZMERR_OK;
}

ZMERROR ZMBeObject::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMSceneObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    if (!ZMIsChildClassOf(iSource, ZMCID_BEOBJECT))
        return ZMERR_INVALIDPARAMETER;
    ZMBeObject *source = static_cast<ZMBeObject *>(iSource);
    ZMDWORD options = iContext.GetClassDependencies(ZMCID_BEOBJECT);
    if (options & kScripts) {
        RemoveAllScripts();
        // The source's scripts for now; their copies replace them when remapped.
        for (int i = 0; i < source->GetScriptCount(); ++i) {
            ZMObject *script = source->GetScript(i);
            if (BehaviorFlags(script) & ZM_BEHAVIOR_EXCLUDEDFROMCOPY)
                continue;
            if (!m_Scripts && !(m_Scripts = ZMPooledNew<XObjectPointerArray>()))
                break;
            m_Scripts->PushBack(script);
        }
    }
    ZMAttributeManager *attributes = Attributes(m_Context);
    if ((options & kAttributes) && attributes) {
        XArray<ZMAttributePair> pairs;
        source->GetAttributeList(pairs);
        // An id that names an existing parameter is taken over as it is, so both objects refer to
        // the same parameter until RemapDependencies runs.
        for (int i = 0; i < pairs.Size(); ++i)
            if (!(attributes->GetAttributeFlags(pairs[i].m_Type) & ZM_ATTRIBUTE_NOTCOPIED))
                SetAttribute(pairs[i].m_Type, pairs[i].m_Parameter);
    }
    if ((options & kGroups) && m_Context) {
        // The source knows its groups only as bits, so each group of the context is tested against
        // them.
        const XArray<ZM_ID> *groups = m_Context->GetObjectsListByClassID(ZMCID_GROUP);
        for (int i = 0; groups && i < groups->Size(); ++i) {
            ZMGroup *group = static_cast<ZMGroup *>(m_Context->GetObject((*groups)[i]));
            if (group && source->IsInGroup(group))
                group->AddObject(this);
        }
    }
    // Copied directly and not through SetPriority, so no sorting of the executed objects is asked
    // for here.
    m_Priority = source->m_Priority;
    return ZMERR_OK;
}

// Class.

void ZMBeObject::Register() {
    ZMClassRegisterAssociatedParameter(m_ClassID, kParameterType);
    // By default a copy takes scripts and attributes, 1 | 2 = 3; groups are followed only on
    // request.
    ZMClassRegisterDefaultDependencies(m_ClassID, kScripts | kAttributes, ZM_DEPENDENCIES_COPY);
}

const char *ZMBeObject::GetDependencies(int iOption, int iMode) {
    if (GetDependenciesCount(iMode) == 0 || iOption < 0 || iOption >= kOptionCount)
        return nullptr;
    return kOptionNames[iOption];
}

int ZMBeObject::GetDependenciesCount(int iMode) {
    return iMode == ZM_DEPENDENCIES_COPY || iMode == ZM_DEPENDENCIES_SAVE ? kOptionCount : 0;
}

// Moving scripts and copying attributes.

namespace {

// A scene's record of a script, kept across a move.
struct SceneRecord {
    ZMDWORD flags;
    // A copy owned by the record until a scene takes it over; null when there was none or it has
    // been handed on.
    ZMStateChunk *initialValue;
};

} // namespace

// Moves a script and keeps the flags and initial value each scene holds for it. They are copied
// before RemoveScript, which can take the script out of its scenes, and put back by scene id after
// AddScript. If the target refuses the script, it goes back to the source and the same last step
// restores its records.
ZMERROR ZMMoveScript(ZMBeObject *iFrom, ZMBeObject *iTo, ZMObject *iScript) {
    if (!iFrom || !iTo || !iScript)
        return ZMERR_INVALIDPARAMETER;
    // The scenes' records of the script, kept across the move by scene id;
    // between levels the source's level scene stands for the target's too.
    XHashTable<ZM_ID, SceneRecord> records;
    ZMSceneObject *script =
        ZMIsChildClassOf(iScript, ZMCID_SCENEOBJECT) ? static_cast<ZMSceneObject *>(iScript) : nullptr;
    BOOL levels = ZMIsChildClassOf(iFrom, ZMCID_LEVEL) && ZMIsChildClassOf(iTo, ZMCID_LEVEL);
    ZMScene *fromLevelScene = levels ? static_cast<ZMLevel *>(iFrom)->GetLevelScene() : nullptr;
    ZMScene *toLevelScene = levels ? static_cast<ZMLevel *>(iTo)->GetLevelScene() : nullptr;
    for (int n = 0; script && n < script->GetSceneCount(); ++n)
        if (ZMScene *scene = script->GetScene(n)) {
            ZMStateChunk *value = scene->GetObjectInitialValue(script);
            ZMDWORD flags = scene->GetObjectFlags(script);
            records.InsertOrAssign(scene->GetID(), {flags, value ? ZMCopyStateChunk(value) : nullptr});
            // The target's level scene has another id, under which the lookup below would find
            // nothing, so the record is filed there as well. It gets a second copy of the value
            // because each record hands over or frees its own.
            if (scene == fromLevelScene && toLevelScene)
                records.InsertOrAssign(toLevelScene->GetID(),
                                       {flags, value ? ZMCopyStateChunk(value) : nullptr});
        }
    iFrom->RemoveScript(iScript->GetID());
    ZMERROR result = iTo->AddScript(iScript);
    if (result != ZMERR_OK)
        iFrom->AddScript(iScript);
    for (int n = 0; script && n < script->GetSceneCount(); ++n)
        if (ZMScene *scene = script->GetScene(n))
            if (SceneRecord *record = records.FindPtr(scene->GetID())) {
                scene->SetObjectFlags(script, record->flags);
                scene->SetObjectInitialValue(script, record->initialValue);
                // The scene has taken the chunk over; clearing the pointer keeps the loop below
                // from deleting it.
                record->initialValue = nullptr;
            }
    // What is left belongs to scenes the script did not enter again.
    for (XHashTable<ZM_ID, SceneRecord>::Iterator it = records.Begin(); it != records.End(); ++it)
        ZMDeleteStateChunk(it->value.initialValue);
    return result;
}

ZMERROR ZMMoveAllScripts(ZMBeObject *iFrom, ZMBeObject *iTo) {
    if (!iFrom)
        return ZMERR_OK;
    // A list of its own is needed because each move erases from the source's array and may release
    // it.
    XObjectPointerArray scripts;
    for (int i = 0; i < iFrom->GetScriptCount(); ++i)
        scripts.PushBack(iFrom->GetScript(i));
    for (int i = 0; i < scripts.Size(); ++i)
        ZMMoveScript(iFrom, iTo, scripts[i]);
    return ZMERR_OK;
}

// Stops at the first attribute the target already has or cannot take; those copied before it stay.
ZMERROR ZMCopyAttributes(ZMBeObject *iFrom, ZMBeObject *iTo) {
    if (!iFrom || !iTo)
        return ZMERR_INVALIDPARAMETER;
    const ZMBehaviorLibraryLink *link = Link();
    XArray<ZMAttributePair> pairs;
    iFrom->GetAttributeList(pairs);
    for (int i = 0; i < pairs.Size(); ++i) {
        int type = pairs[i].m_Type;
        if (iTo->HasAttribute(type))
            return ZMERR_ALREADYPRESENT;
        // No parameter id is passed, so the target gets a parameter of its own and only the value
        // is copied below. Changing one object's attribute later leaves the other's alone.
        if (!iTo->SetAttribute(type))
            return ZMERR_INVALIDOPERATION;
        ZMObject *target = iTo->GetAttributeParameter(type);
        ZMObject *source = iFrom->GetAttributeParameter(type);
        if (target && source && link && link->CopyParameterValue)
            link->CopyParameterValue(target, source);
    }
    return ZMERR_OK;
}
