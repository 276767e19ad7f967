/*
 * Keeps the class table, indexed by class id, and turns what classes register into the sets that
 * answer hierarchy questions and find deletion listeners. ZMClassRegister only stores a descriptor
 * and a matching deletion record; ZMUpdateClassHierarchy then derives ancestors, descendants,
 * default dependency records and notification lists. The registration callbacks run inside that
 * update and add their requests through the functions at the end. A later registration detaches
 * the listener lists from the deletion records, so another update must follow before they can
 * serve again. g_Classes and g_Deletions grow together and share one index.
 */
#include "engine/core/ZMClassRegistry.h"

#include "engine/core/ZMObject.h"
#include "foundation/containers/XClassArray.h"

#include <cstring>

namespace {

// The done mark of a class whose ancestors are being computed: a parent
// chain that loops back ends there instead of recursing forever.
constexpr DWORD kInProgress = 2;

using ZMClassRegistryTables::g_Classes;
// One past the highest id handed out by ZMAllocateClassId, or ZMCID_MAXCLASSID while none has
// been.
ZM_CLASSID g_ClassIdBound = ZMCID_MAXCLASSID;
// Default records of dependency modes 1 to 4.
ZMDependencies g_DefaultDependencies[4];
// By source class, the classes whose notification sources hold it,
// ascending; made by the hierarchy update and void after any registration.
XClassArray<XArray<ZM_CLASSID>> g_Listeners;
// The same as bits, for a deletion to meet only the listeners that have objects.
XClassArray<XArray<DWORD>> g_ListenerBits;
// The referrer channels asked for by the registration callbacks of the
// last hierarchy update, in the order they asked.
struct ReferrerChannel {
    ZM_CLASSID listener;
    ZM_CLASSID source;
};
// An entry's index is its channel number and its bit in m_ReferrerChannels, so entries must keep
// their places until the next update clears the list.
XArray<ReferrerChannel> g_ReferrerChannels;
using ZMClassRegistryTables::g_Deletions;

int ClassCount() {
    return g_Classes.Size();
}

// Class ids read from stored data may be negative: compare them unsigned.
bool IsInTable(ZM_CLASSID iClass) {
    // An id of -1 turns into the largest unsigned value and fails the test.
    return static_cast<unsigned>(iClass) < static_cast<unsigned>(ClassCount());
}

void ResetDefaultRecords() {
    for (int mode = 0; mode < 4; ++mode) {
        g_DefaultDependencies[mode].m_Options.Clear();
        g_DefaultDependencies[mode].m_Flags = 1;
    }
    g_DefaultDependencies[ZM_DEPENDENCIES_COPY - 1].m_Flags = 0;
}

// Index into g_DefaultDependencies of a mode, or -1.
int DefaultRecordIndex(int iMode) {
    // Collecting has no record of its own and shares the one for copying.
    if (iMode == ZM_DEPENDENCIES_COLLECT)
        return ZM_DEPENDENCIES_COPY - 1;
    return iMode >= 1 && iMode <= 4 ? iMode - 1 : -1;
}

// Works from the parent down, and each set includes the class itself: with 5 under 3 under 1, the
// sets are {1}, {1, 3} and {1, 3, 5}. The parent's set is assigned before the class's own bit is
// set, since the assignment overwrites what was there. Class 0 means no parent and keeps an empty
// set.
void ComputeAncestors(ZM_CLASSID iClass) {
    ZMClassDesc &desc = g_Classes[iClass];
    if (iClass == 0 || desc.m_Done)
        return;
    desc.m_Done = kInProgress;
    if (IsInTable(desc.m_Parent) && desc.m_Parent != 0) {
        ComputeAncestors(desc.m_Parent);
        desc.m_Parents = g_Classes[desc.m_Parent].m_Parents;
    }
    desc.m_Parents.Set(iClass);
    desc.m_Done = TRUE;
}

// Adds up what the class asked for always, what it asked for through referrers, and what its
// parent hears about. It uses the same done marks as ComputeAncestors, so they must have been
// cleared in between; RunRegistrationCallbacks does that.
void ComputeNotificationSources(ZM_CLASSID iClass) {
    ZMClassDesc &desc = g_Classes[iClass];
    if (iClass == 0 || desc.m_Done)
        return;
    desc.m_Done = kInProgress;
    desc.m_CommonToBeNotify = desc.m_ToBeNotify;
    desc.m_CommonToBeNotify.Or(desc.m_ToBeNotifyReferrers);
    if (IsInTable(desc.m_Parent) && desc.m_Parent != 0) {
        ComputeNotificationSources(desc.m_Parent);
        desc.m_CommonToBeNotify.Or(g_Classes[desc.m_Parent].m_CommonToBeNotify);
    }
    desc.m_Done = TRUE;
}

void ComputeListeners() {
    int n = ClassCount();
    int words = (n + 31) / 32;
    g_Listeners.Resize(n);
    g_ListenerBits.Resize(n);
    for (int c = 0; c < n; ++c) {
        // Empties the list of the previous update, as the listeners are appended below.
        g_Listeners[c].Resize(0);
        g_ListenerBits[c].Resize(words);
        g_ListenerBits[c].Fill(0);
    }
    for (int i = 1; i < n; ++i)
        for (int c = 1; c < n; ++c)
            if (g_Classes[i].m_CommonToBeNotify.IsSet(c)) {
                g_Listeners[c].PushBack(i);
                // Listener 37 is bit 5 of word 1.
                g_ListenerBits[c][i / 32] |= DWORD(1) << (i % 32);
            }
    for (int c = 0; c < n; ++c) {
        // These point into the arrays filled above, so a resize of either array must be followed
        // by setting them again.
        g_Deletions[c].listeners = &g_Listeners[c];
        g_Deletions[c].listenerBits = g_ListenerBits[c].Begin();
        g_Deletions[c].listenerWords = words;
    }
}

// A channel's sources are those a class hears about only through it: not
// those it asked to hear about always, nor those its parents hear about.
void ComputeReferrerChannels() {
    int n = ClassCount();
    for (int i = 0; i < n; ++i) {
        g_Classes[i].m_ReferrerChannels.Resize(n);
        g_Classes[i].m_ReferrerChannels.Fill(0);
    }
    for (int k = 0; k < g_ReferrerChannels.Size(); ++k) {
        const ReferrerChannel &channel = g_ReferrerChannels[k];
        ZMClassDesc &desc = g_Classes[channel.listener];
        // If a channel covers classes 3 and 7 and the listener always hears about 7, only class 3
        // gets the channel's bit. The parent's common sources must be complete by now, so this
        // runs after ComputeNotificationSources.
        XBitArray always = desc.m_ToBeNotify;
        if (IsInTable(desc.m_Parent) && desc.m_Parent != 0)
            always.Or(g_Classes[desc.m_Parent].m_CommonToBeNotify);
        const XBitArray &sources = g_Classes[channel.source].m_Children;
        for (int c = 1; c < n; ++c)
            if (sources.IsSet(c) && !always.IsSet(c))
                desc.m_ReferrerChannels[c] |= ZMDWORD(1) << k;
    }
}

// Any registration voids the listeners until the next hierarchy update.
void ForgetListeners() {
    for (ZMClassDeletion *record = g_Deletions.Begin(); record != g_Deletions.End(); ++record) {
        record->listeners = nullptr;
        record->listenerBits = nullptr;
        record->listenerWords = 0;
    }
}

// The steps of the update add bits with Set and Or, so bits left from the last update would
// survive a changed parent or a dropped request. The default options and default dependencies of
// the classes are not touched.
void ClearDerivedTables() {
    g_ReferrerChannels.Clear();
    for (ZMClassDesc *desc = g_Classes.Begin(); desc != g_Classes.End(); ++desc) {
        desc->m_Done = FALSE;
        desc->m_Children.Clear();
        desc->m_ToBeNotify.Clear();
        desc->m_ToBeNotifyReferrers.Clear();
        desc->m_ReferrerChannels.Clear();
        desc->m_Parameter = ZMGUID();
        desc->m_Parents.Clear();
        desc->m_CommonToBeNotify.Clear();
    }
}

void ComputeChildren() {
    int n = ClassCount();
    for (int j = 0; j < n; ++j) {
        // Class 0 has no ancestor set, so this line is what makes it its own child; the others
        // also get their own bit from the loop below.
        g_Classes[j].m_Children.Set(j);
        const XBitArray &ancestors = g_Classes[j].m_Parents;
        for (int k = 0; k < n; ++k)
            if (ancestors.IsSet(k))
                g_Classes[k].m_Children.Set(j);
    }
}

void RunRegistrationCallbacks() {
    for (int i = 0; i < ClassCount(); ++i) {
        // Clears the marks left by ComputeAncestors, so that ComputeNotificationSources can use
        // them afresh.
        g_Classes[i].m_Done = FALSE;
        if (g_Classes[i].m_RegisterFct)
            g_Classes[i].m_RegisterFct();
    }
}

// Turns the masks kept by class into one list per mode, indexed by class id. It follows the
// callbacks because they may set those masks.
void FillDefaultRecords() {
    int n = ClassCount();
    for (int mode = 0; mode < 4; ++mode) {
        ZMDependencies &record = g_DefaultDependencies[mode];
        record.m_Options.Resize(n);
        for (int i = 0; i < n; ++i)
            record.m_Options[i] = g_Classes[i].m_DefaultDependencies[mode];
    }
    g_DefaultDependencies[ZM_DEPENDENCIES_COPY - 1].m_Flags = 0;
    g_DefaultDependencies[ZM_DEPENDENCIES_DELETE - 1].m_Flags = 1;
}

} // namespace

void ZMClassRegistryStartUp() {
    g_Classes.Clear();
    g_Deletions.Clear();
    g_Classes.Reserve(ZMCID_MAXCLASSID + 1);
    g_ClassIdBound = ZMCID_MAXCLASSID;
    ResetDefaultRecords();
}

void ZMClassRegistryShutdown() {
    g_Classes.Clear();
    g_ReferrerChannels.Clear();
    g_Listeners.Clear();
    g_ListenerBits.Clear();
    g_Deletions.Clear();
    ResetDefaultRecords();
}

// The parent is stored only as an id and looked up during the update, so it may be registered
// later than its children. Registering an id again replaces both of its records.
void ZMClassRegister(ZM_CLASSID iClass, ZM_CLASSID iParent, ZMClassRegisterFct iRegister,
                     ZMClassCreationFct iCreate, ZMClassReleaseFct iRelease, ZMClassNameFct iName,
                     ZMDependenciesNameFct iDependencies, ZMDependenciesCountFct iDependenciesCount) {
    if (iClass < 0)
        return;
    ForgetListeners();
    int oldCount = ClassCount();
    if (iClass >= oldCount) {
        g_Classes.Resize(iClass + 1);
        g_Deletions.Resize(iClass + 1);
        // Storage beyond the old end may hold descriptors of a shrunk table.
        for (int i = oldCount; i < iClass; ++i) {
            g_Classes[i] = ZMClassDesc();
            g_Deletions[i] = ZMClassDeletion();
        }
    }
    // This also drops the self-collecting and quiet types, so those must be registered after the
    // class.
    g_Deletions[iClass] = ZMClassDeletion();
    g_Deletions[iClass].release = iRelease;
    ZMClassDesc desc;
    // A class named as its own parent becomes a class without one.
    desc.m_Parent = iParent == iClass ? 0 : iParent;
    desc.m_RegisterFct = iRegister;
    desc.m_CreationFct = iCreate;
    desc.m_ReleaseFct = iRelease;
    desc.m_NameFct = iName;
    desc.m_DependenciesFct = iDependencies;
    desc.m_DependenciesCountFct = iDependenciesCount;
    g_Classes[iClass] = desc;
}

ZM_CLASSID ZMAllocateClassId() {
    // Nothing is reserved in the table, so a second call before the id is registered returns the
    // same id.
    ZM_CLASSID id = ClassCount() > ZMCID_MAXCLASSID ? ClassCount() : ZMCID_MAXCLASSID;
    if (id >= g_ClassIdBound)
        g_ClassIdBound = id + 1;
    return id;
}

ZM_CLASSID ZMGetClassIdBound() {
    return g_ClassIdBound;
}

// The order matters: children are the reverse of the ancestor sets, the callbacks copy those
// children into their requests, and the notification steps combine the requests once all callbacks
// have run.
void ZMUpdateClassHierarchy() {
    ClearDerivedTables();
    for (int i = 0; i < ClassCount(); ++i)
        ComputeAncestors(i);
    ComputeChildren();
    RunRegistrationCallbacks();
    FillDefaultRecords();
    for (int i = 0; i < ClassCount(); ++i)
        ComputeNotificationSources(i);
    ComputeReferrerChannels();
    ComputeListeners();
}

void ZMClassRegisterSelfCollectingType(ZM_CLASSID iClass, const std::type_info &iType,
                                       BOOL (*iCollectsAlone)(const ZMObject *)) {
    if (iClass <= 0 || iClass >= g_Deletions.Size())
        return;
    g_Deletions[iClass].selfCollecting = &iType;
    g_Deletions[iClass].collectsAlone = iCollectsAlone;
}

void ZMClassRegisterQuietAfterDeletion(ZM_CLASSID iClass, const std::type_info &iType) {
    if (iClass > 0 && iClass < g_Deletions.Size())
        g_Deletions[iClass].quietAfterDeletion = &iType;
}

ZM_CLASSID ZMGetParentClassID(ZM_CLASSID iClass) {
    return IsInTable(iClass) ? g_Classes[iClass].m_Parent : 0;
}

ZM_CLASSID ZMGetObjectParentClassID(const ZMObject *iObject) {
    return iObject ? ZMGetParentClassID(iObject->GetClassID()) : 0;
}

const char *ZMClassIDToString(ZM_CLASSID iClass) {
    if (iClass == 0 || !IsInTable(iClass) || !g_Classes[iClass].m_NameFct)
        return "Invalid Class Identifier";
    return g_Classes[iClass].m_NameFct(iClass);
}

ZM_CLASSID ZMFindClassByName(const char *iName) {
    if (!iName)
        return 0;
    for (int i = 0; i < ClassCount(); ++i) {
        ZMClassNameFct nameFct = g_Classes[i].m_NameFct;
        // A name function may return null; such a class is passed over. The lowest matching id
        // wins.
        const char *name = nameFct ? nameFct(i) : nullptr;
        if (name && strcmp(name, iName) == 0)
            return i;
    }
    return 0;
}

// Climbs from the first class until one of the pair descends from the other. With 5 under 3 under
// 1, and 4 under 1, classes 5 and 3 are unrelated to 4, and 1 is the answer.
ZM_CLASSID ZMGetCommonParentClass(ZM_CLASSID iClassA, ZM_CLASSID iClassB) {
    for (ZM_CLASSID a = iClassA; a != 0; a = ZMGetParentClassID(a)) {
        if (ZMClassIsChildOf(a, iClassB))
            return iClassB;
        if (ZMClassIsChildOf(iClassB, a))
            return a;
    }
    return 0;
}

// The table is indexed directly, so the class must already be registered.
void ZMClassRegisterDefaultOptions(ZM_CLASSID iClass, ZMDWORD iOptions) {
    g_Classes[iClass].m_DefaultOptions = iOptions;
}

void ZMClassRegisterDefaultDependencies(ZM_CLASSID iClass, ZMDWORD iMask, int iMode) {
    if (iMode >= 1 && iMode <= 4)
        g_Classes[iClass].m_DefaultDependencies[iMode - 1] = iMask;
}

void ZMClassRegisterAssociatedParameter(ZM_CLASSID iClass, ZMGUID iParameterType) {
    g_Classes[iClass].m_Parameter = iParameterType;
}

// Takes the source's descendants as they stand, so it belongs in a registration callback: before
// that the children are not computed, and the next update clears the request.
void ZMClassNeedNotificationFrom(ZM_CLASSID iClass, ZM_CLASSID iSource) {
    g_Classes[iClass].m_ToBeNotify.Or(g_Classes[iSource].m_Children);
}

void ZMClassNeedNotificationFromReferrers(ZM_CLASSID iClass, ZM_CLASSID iSource) {
    for (int k = 0; k < g_ReferrerChannels.Size(); ++k)
        if (g_ReferrerChannels[k].listener == iClass && g_ReferrerChannels[k].source == iSource)
            return;
    // With no channel left, the class asks to be notified always: it hears more than it needs, but
    // misses nothing.
    if (g_ReferrerChannels.Size() >= ZM_MAX_REFERRER_CHANNELS) {
        ZMClassNeedNotificationFrom(iClass, iSource);
        return;
    }
    g_ReferrerChannels.PushBack({iClass, iSource});
    g_Classes[iClass].m_ToBeNotifyReferrers.Or(g_Classes[iSource].m_Children);
}

int ZMGetClassReferrerChannel(ZM_CLASSID iClass, ZM_CLASSID iSource) {
    for (int k = 0; k < g_ReferrerChannels.Size(); ++k) {
        const ReferrerChannel &channel = g_ReferrerChannels[k];
        // A match in the list is not enough: a source the class hears about always has no bit for
        // the channel, and the answer is then -1.
        if (channel.listener == iClass && channel.source == iSource)
            return ZMGetClassReferrerChannels(iClass, iSource) & (ZMDWORD(1) << k) ? k : -1;
    }
    return -1;
}

// An unknown mode leaves the caller's record unchanged.
ZMDependencies *ZMCopyDefaultClassDependencies(ZMDependencies *ioDependencies, int iMode) {
    ZMDependencies *source = ZMGetDefaultClassDependencies(iMode);
    if (ioDependencies && source)
        *ioDependencies = *source;
    return ioDependencies;
}

// Returns the shared record itself, so a change made through it shows in later copies until an
// update or reset rewrites it.
ZMDependencies *ZMGetDefaultClassDependencies(int iMode) {
    int index = DefaultRecordIndex(iMode);
    return index < 0 ? nullptr : &g_DefaultDependencies[index];
}
