// The context's manager table, its per-callback lists and the dispatchers.
#include "engine/core/ZMContext.h"

#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMVariableManager.h"

#include <strings.h>

namespace {

// Keeps the context's managers in a table with one active manager per GUID and a second list of
// inactive ones, and derives from the table a priority-ordered list for each of 32 callback bits.
// Registering, activating or forgetting an active manager changes the table first and then
// rebuilds those lists. The Execute methods hand a bit number, a label and a lambda to
// DispatchManagers, which walks that bit's list and passes each manager to CallManager, where
// exceptions stop. The bit numbers must agree with the mask a manager returns from
// GetValidFunctionsMask.
const ZMGUID kRenderManagerGuid(0xA213C8D5, 0);

} // namespace

// The first manager to arrive with a GUID becomes the active one. A different manager with the
// same GUID is kept as inactive, so ZMERR_ALREADYPRESENT does not mean that it was turned away:
// ActivateManager can still swap it in.
ZMERROR ZMContext::RegisterNewManager(ZMBaseManager *iManager) {
    if (!iManager)
        return ZMERR_INVALIDPARAMETER;
    ZMBaseManager **active = m_ManagerTable.FindPtr(iManager->GetGuid());
    if (active) {
        // The same manager registered again must not be listed twice: the
        // context deletes every manager it lists.
        if (*active != iManager)
            m_InactiveManagers.AddIfNotHere(iManager);
        return ZMERR_ALREADYPRESENT;
    }
    m_ManagerTable.Insert(iManager->GetGuid(), iManager);
    // The manager may have been deactivated earlier and still be on the inactive list. Erasing it
    // keeps each manager in one place, either the table or that list.
    m_InactiveManagers.Erase(iManager);
    BuildManagerFunctionLists();
    // Called directly, whatever the manager's mask says. Before m_Initialized is set nothing is
    // called here, and OnZMInit then has to come from ExecuteManagersOnZMInit, which reaches only
    // managers with bit 6.
    if (m_Initialized)
        iManager->OnZMInit();
    return ZMERR_OK;
}

void ZMContext::ActivateManager(ZMBaseManager *iManager, BOOL iActivate) {
    if (!iManager)
        return;
    ZMGUID guid = iManager->GetGuid();
    ZMBaseManager **active = m_ManagerTable.FindPtr(guid);
    if (iActivate) {
        // Already the holder of its GUID: leaving here keeps OnZMInit from running a second time.
        if (active && *active == iManager)
            return;
        if (active) {
            // The old holder is read out, ended and parked as inactive before InsertOrAssign
            // overwrites its entry, since after that the table no longer knows it.
            ZMBaseManager *previous = *active;
            previous->OnZMEnd();
            m_InactiveManagers.PushBack(previous);
        }
        m_ManagerTable.InsertOrAssign(guid, iManager);
        m_InactiveManagers.Erase(iManager);
        iManager->OnZMInit();
    } else {
        // Only the current holder can be deactivated. Without the pointer comparison, an inactive
        // manager sharing the GUID would push the active one out of the table.
        if (!active || *active != iManager)
            return;
        iManager->OnZMEnd();
        m_ManagerTable.Remove(guid);
        m_InactiveManagers.PushBack(iManager);
    }
    // Both branches changed the table, so one rebuild serves them; the early returns above changed
    // nothing and skip it.
    BuildManagerFunctionLists();
}

BOOL ZMContext::IsManagerActive(ZMBaseManager *iManager) const {
    if (!iManager)
        return FALSE;
    ZMBaseManager **active = m_ManagerTable.FindPtr(iManager->GetGuid());
    // The GUID alone is not enough, because another manager may hold the same one; the pointers
    // must match too.
    return active && *active == iManager;
}

// The index is a position in the table, so it covers active managers only and is not a lasting
// handle once the table changes.
ZMBaseManager *ZMContext::GetManager(int iIndex) const {
    if (iIndex < 0 || iIndex >= m_ManagerTable.Size())
        return nullptr;
    return m_ManagerTable.Begin()[iIndex].value;
}

ZMBaseManager *ZMContext::GetManagerByGuid(ZMGUID iGuid) const {
    ZMBaseManager **active = m_ManagerTable.FindPtr(iGuid);
    return active ? *active : nullptr;
}

ZMBaseManager *ZMContext::GetManagerByName(const char *iName) const {
    if (!iName)
        return nullptr;
    // Case is ignored, and a manager without a name never matches.
    auto matches = [iName](const ZMBaseManager *m) {
        return m->GetName() && strcasecmp(m->GetName(), iName) == 0;
    };
    // Active managers are searched first, so one of them wins over an inactive manager of the same
    // name.
    for (int i = 0; i < m_ManagerTable.Size(); ++i)
        if (matches(m_ManagerTable.Begin()[i].value))
            return m_ManagerTable.Begin()[i].value;
    for (ZMBaseManager **it = m_InactiveManagers.Begin(); it != m_InactiveManagers.End(); ++it)
        if (matches(*it))
            return *it;
    return nullptr;
}

ZMBaseManager *ZMContext::FindRenderManager() {
    // The lookup is repeated on each call and its result stored even when null, so m_RenderManager
    // follows the table as it is now.
    m_RenderManager = GetManagerByGuid(kRenderManagerGuid);
    return m_RenderManager;
}

BOOL ZMContext::HasInactiveManagerWithGuid(ZMBaseManager *iManager) const {
    if (!iManager)
        return FALSE;
    // Compares GUIDs and not pointers: the answer is also TRUE when a different inactive manager
    // shares the GUID.
    for (ZMBaseManager **it = m_InactiveManagers.Begin(); it != m_InactiveManagers.End(); ++it)
        if ((*it)->GetGuid() == iManager->GetGuid())
            return TRUE;
    return FALSE;
}

// Keeps the list in descending priority. The strict comparison places a manager after those of
// equal priority: in a list of 10, 5, 5 a new 7 goes before the first 5, and a new 5 goes to the
// end.
void ZMContext::InsertIntoList(int iBit, ZMBaseManager *iManager) {
    ZMDWORD function = 1u << iBit;
    XArray<ZMBaseManager *> &list = m_ManagerLists[iBit];
    int priority = iManager->GetFunctionPriority(function);
    for (ZMBaseManager **it = list.Begin(); it != list.End(); ++it)
        if ((*it)->GetFunctionPriority(function) < priority) {
            list.Insert(it, iManager);
            // Must leave right after inserting, because the insertion may move the storage that
            // the iterator points into.
            return;
        }
    list.PushBack(iManager);
}

// Starts again from empty lists and reads masks and priorities anew, so a manager that changes
// either is not moved until the next rebuild. A mask of 0x05, for example, puts a manager in lists
// 0 and 2.
void ZMContext::BuildManagerFunctionLists() {
    for (XArray<ZMBaseManager *> &list : m_ManagerLists)
        list.Clear();
    for (int i = 0; i < m_ManagerTable.Size(); ++i) {
        ZMBaseManager *manager = m_ManagerTable.Begin()[i].value;
        ZMDWORD mask = manager->GetValidFunctionsMask();
        for (int bit = 0; bit < 32; ++bit)
            if (mask & (1u << bit))
                InsertIntoList(bit, manager);
    }
}

// Drops pointers only: no manager is deleted here, and none gets OnZMEnd.
void ZMContext::ClearManagerTables() {
    m_ManagerTable.Clear();
    m_InactiveManagers.Clear();
    // A failure leaves the lists not yet released as they are.
    try {
        for (XArray<ZMBaseManager *> &list : m_ManagerLists)
            list.Clear();
    } catch (...) {
        OutputToConsole("Manager Error : Clear", TRUE);
    }
}

// Removes the context's references to a manager without calling OnZMEnd or deleting it. The
// manager must still exist at this point, because its GUID is read to find the table entry.
void ZMContext::ForgetManager(ZMBaseManager *iManager) {
    if (iManager == m_ObjectManager)
        m_ObjectManager = nullptr;
    if (iManager == m_VariableManager)
        m_VariableManager = nullptr;
    if (iManager == m_RenderManager)
        m_RenderManager = nullptr;
    ForgetCoreManager(iManager);
    // The callback lists are built from the table alone, so an inactive manager is in none of them
    // and no rebuild is needed.
    if (m_InactiveManagers.Erase(iManager))
        return;
    // Only the table's own entry: another manager may hold the same GUID.
    if (IsManagerActive(iManager)) {
        m_ManagerTable.Remove(iManager->GetGuid());
        BuildManagerFunctionLists();
    }
}

// The list is read by index at every step, so that a list rebuilt by a
// callback is never walked through freed storage. Only timed calls read the
// cycle counter: the untimed ones run for every destruction.
template <class Call>
void ZMContext::DispatchManagers(int iBit, const char *iLabel, BOOL iTimed, Call iCall) {
    // Has to be a reference to the member array: a copy would hide a rebuild made by a callback
    // from the loop below.
    XArray<ZMBaseManager *> &list = m_ManagerLists[iBit];
    for (int i = 0; i < list.Size(); ++i) {
        ZMBaseManager *manager = list[i];
        m_CurrentManager = manager;
        if (!iTimed) {
            CallManager(*manager, iLabel, iCall);
            continue;
        }
        // A new profiler for each manager limits the measured time to that one call. The result is
        // added, not assigned, so a manager's timed callbacks sum up.
        YxCycleProfiler profiler;
        CallManager(*manager, iLabel, iCall);
        manager->m_ProcessingTime += profiler.Current();
    }
    // Reached even when a callback throws, since CallManager lets no exception through.
    m_CurrentManager = nullptr;
}

template <class Call> void ZMContext::CallManager(ZMBaseManager &iManager, const char *iLabel, Call iCall) {
    try {
        iCall(iManager);
    } catch (...) {
        // The name may be null, which %s must not be given, so an empty string stands in for it.
        OutputToConsoleEx("[%s] Error : %s", iManager.GetName() ? iManager.GetName() : "", iLabel);
    }
}

void ZMContext::DispatchSequenceToBeDeleted(ZM_ID *iObjectIds, int iCount) {
    DispatchManagers(0, "Object To Be Deleted", FALSE, [=](ZMBaseManager &m) {
        // A second condition on top of mask bit 0: a manager in the list is still passed over
        // while m_HearsDeletions is off.
        if (m.m_HearsDeletions)
            m.SequenceToBeDeleted(iObjectIds, iCount);
    });
}

void ZMContext::DispatchSequenceDeleted(ZM_ID *iObjectIds, int iCount) {
    // Only the mask decides here. A manager with bits 0 and 1 but m_HearsDeletions off gets this
    // call without the one before it.
    DispatchManagers(1, "Object Deleted", FALSE,
                     [=](ZMBaseManager &m) { m.SequenceDeleted(iObjectIds, iCount); });
}

void ZMContext::ExecuteManagersPreProcess() {
    // Clears the time of every active manager, including those without a PreProcess callback, and
    // does so before the dispatch so that PreProcess itself is counted. If PreProcess then takes 2
    // and PostProcess 3, m_ProcessingTime reads 5 until the next call here.
    for (int i = 0; i < m_ManagerTable.Size(); ++i)
        m_ManagerTable.Begin()[i].value->m_ProcessingTime = 0;
    DispatchManagers(2, "PreProcess", TRUE, [](ZMBaseManager &m) { m.PreProcess(); });
}

void ZMContext::ExecuteManagersPostProcess() {
    DispatchManagers(3, "PostProcess", TRUE, [](ZMBaseManager &m) { m.PostProcess(); });
}

void ZMContext::ExecuteManagersPreClearAll() {
    DispatchManagers(4, "PreClearAll", FALSE, [](ZMBaseManager &m) { m.PreClearAll(); });
}

void ZMContext::ExecuteManagersPostClearAll() {
    DispatchManagers(5, "PostClearAll", FALSE, [](ZMBaseManager &m) { m.PostClearAll(); });
}

void ZMContext::ExecuteManagersOnZMInit() {
    // Goes by mask bit 6, unlike the direct OnZMInit calls in RegisterNewManager and
    // ActivateManager.
    DispatchManagers(6, "ZMInit", FALSE, [](ZMBaseManager &m) { m.OnZMInit(); });
}

void ZMContext::ExecuteManagersOnZMEnd() {
    DispatchManagers(7, "ZMEnd", FALSE, [](ZMBaseManager &m) { m.OnZMEnd(); });
}

void ZMContext::ExecuteManagersOnPlay() {
    DispatchManagers(8, "Play", FALSE, [](ZMBaseManager &m) { m.OnPlay(); });
}

void ZMContext::ExecuteManagersOnPause() {
    DispatchManagers(9, "Pause", FALSE, [](ZMBaseManager &m) { m.OnPause(); });
}

void ZMContext::ExecuteManagersPreLoad() {
    DispatchManagers(10, "Pre Load", FALSE, [](ZMBaseManager &m) { m.PreLoad(); });
}

void ZMContext::ExecuteManagersPreSave() {
    DispatchManagers(11, "Pre Save", FALSE, [](ZMBaseManager &m) { m.PreSave(); });
}

void ZMContext::ExecuteManagersPreLaunchScene(ZMScene *iOldScene, ZMScene *iNewScene) {
    DispatchManagers(12, "Pre Launch Scene", FALSE,
                     [=](ZMBaseManager &m) { m.PreLaunchScene(iOldScene, iNewScene); });
}

void ZMContext::ExecuteManagersPostLaunchScene(ZMScene *iOldScene, ZMScene *iNewScene) {
    DispatchManagers(13, "Post Launch Scene", FALSE,
                     [=](ZMBaseManager &m) { m.PostLaunchScene(iOldScene, iNewScene); });
}

void ZMContext::ExecuteManagersOnReset() {
    DispatchManagers(14, "Reset", FALSE, [](ZMBaseManager &m) { m.OnReset(); });
}

void ZMContext::ExecuteManagersPostLoad() {
    // Bit 15, while the matching PreLoad has bit 10: paired callbacks need not be neighbours. The
    // number selects the list, so changing it here alone would call the managers registered for
    // another callback.
    DispatchManagers(15, "Post Load", FALSE, [](ZMBaseManager &m) { m.PostLoad(); });
}

// Walks on past a failing manager like every other dispatcher, so that the
// managers after it still hear that the save is over.
void ZMContext::ExecuteManagersPostSave() {
    DispatchManagers(16, "Post Save", FALSE, [](ZMBaseManager &m) { m.PostSave(); });
}

void ZMContext::ExecuteManagersOnPostReset() {
    DispatchManagers(17, "Post Reset", FALSE, [](ZMBaseManager &m) { m.OnPostReset(); });
}

void ZMContext::ExecuteManagersSequenceAddedToScene(ZMScene *iScene, ZM_ID *iObjectIds, int iCount) {
    // The lambda copies the pointer and not the IDs, so all managers in the list see the same
    // array, which must stay valid until the dispatch returns.
    DispatchManagers(18, "Sequence Added To Scene", FALSE,
                     [=](ZMBaseManager &m) { m.SequenceAddedToScene(iScene, iObjectIds, iCount); });
}

void ZMContext::ExecuteManagersSequenceRemovedFromScene(ZMScene *iScene, ZM_ID *iObjectIds, int iCount) {
    DispatchManagers(19, "Sequence Removed From Scene", FALSE,
                     [=](ZMBaseManager &m) { m.SequenceRemovedFromScene(iScene, iObjectIds, iCount); });
}

void ZMContext::ExecuteManagersOnPreCopy(ZMDependencyContext &iDependencies) {
    // Captured by reference so that the managers work on the caller's own dependency context, one
    // after another, and not on copies. The dispatch ends before this method returns, so the
    // reference cannot outlive it.
    DispatchManagers(20, "Pre Copy", FALSE, [&](ZMBaseManager &m) { m.OnPreCopy(iDependencies); });
}

void ZMContext::ExecuteManagersOnPostCopy(ZMDependencyContext &iDependencies) {
    DispatchManagers(21, "Post Copy", FALSE, [&](ZMBaseManager &m) { m.OnPostCopy(iDependencies); });
}

void ZMContext::ExecuteManagersOnPreRender(ZMRenderContext *iRenderContext) {
    // Timed, so rendering work is added to the same m_ProcessingTime that
    // ExecuteManagersPreProcess clears.
    DispatchManagers(22, "Pre Render", TRUE, [=](ZMBaseManager &m) { m.OnPreRender(iRenderContext); });
}

void ZMContext::ExecuteManagersOnPostRender(ZMRenderContext *iRenderContext) {
    DispatchManagers(23, "Post Render", TRUE, [=](ZMBaseManager &m) { m.OnPostRender(iRenderContext); });
}

void ZMContext::ExecuteManagersOnPostSpriteRender(ZMRenderContext *iRenderContext) {
    DispatchManagers(24, "PostSprite Render", TRUE,
                     [=](ZMBaseManager &m) { m.OnPostSpriteRender(iRenderContext); });
}

void ZMContext::ExecuteManagersOnPreBackToFront(ZMRenderContext *iRenderContext) {
    DispatchManagers(25, "Pre Back To Front", TRUE,
                     [=](ZMBaseManager &m) { m.OnPreBackToFront(iRenderContext); });
}

void ZMContext::ExecuteManagersOnPostBackToFront(ZMRenderContext *iRenderContext) {
    DispatchManagers(26, "Post Back To Front", TRUE,
                     [=](ZMBaseManager &m) { m.OnPostBackToFront(iRenderContext); });
}

void ZMContext::ExecuteManagersOnPreFullScreen(int iSwitch, ZMRenderContext *iRenderContext) {
    DispatchManagers(27, "Pre Fullscreen", TRUE,
                     [=](ZMBaseManager &m) { m.OnPreFullScreen(iSwitch, iRenderContext); });
}

void ZMContext::ExecuteManagersOnPostFullScreen(int iResult, ZMRenderContext *iRenderContext) {
    DispatchManagers(28, "Post fullscreen", TRUE,
                     [=](ZMBaseManager &m) { m.OnPostFullScreen(iResult, iRenderContext); });
}

void ZMContext::ExecuteManagersOnRasterizerEvent(ZMDWORD iEvent, ZMRenderContext *iRenderContext) {
    // Untimed, unlike the render callbacks around it: work done here does not show in
    // m_ProcessingTime.
    DispatchManagers(29, "OnRasterizerEvent", FALSE,
                     [=](ZMBaseManager &m) { m.OnRasterizerEvent(iEvent, iRenderContext); });
}

void ZMContext::ExecuteManagersOnPreSpriteRender(ZMRenderContext *iRenderContext) {
    // Bit 30, although the post-sprite callback has bit 24: bit numbers say nothing about the
    // order in which callbacks run.
    DispatchManagers(30, "PreSprite Render", TRUE,
                     [=](ZMBaseManager &m) { m.OnPreSpriteRender(iRenderContext); });
}
