/*
 * Fills a behavior library link with functions that answer from ZMTestBehavior fields and record
 * what the core asks. Those functions carry no instance pointer, so they reach the library's lists
 * and settings through g_Current, which the constructor sets and the destructor clears. Type
 * registrations go through Register into m_Types, where Hide, Uses and Unregister look them up by
 * GUID. Requests meant for the behavior manager are only noted in lists or counters; nothing is
 * scheduled.
 */
#include "engine/testing/ZMTestBehaviorLibrary.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"
#include "engine/testing/ZMTestBehavior.h"

namespace {

// The one installed, for the link's plain functions.
ZMTestBehaviorLibrary *g_Current = nullptr;

// The cast is unchecked, so a service that calls this must be given a ZMTestBehavior. IsScript and
// Releasing do not use it and take other objects too.
ZMTestBehavior *Test(ZMObject *iBehavior) {
    return static_cast<ZMTestBehavior *>(iBehavior);
}

} // namespace

// m_Link is declared before m_Installed, so it is already zeroed when its address is handed over,
// and m_Installed is destroyed first, while m_Link still exists.
ZMTestBehaviorLibrary::ZMTestBehaviorLibrary(ZMManagerCallLog *iLog) : m_Installed(&m_Link), m_Log(iLog) {
    // Without a log the entry stays null, so the link offers no way to create a parameter manager.
    m_Link.CreateParameterManager = iLog ? CreateParameterManager : nullptr;
    m_Link.RegisterEnumType = RegisterEnum;
    m_Link.RegisterFlagsType = RegisterFlags;
    m_Link.HideParameterType = Hide;
    m_Link.UsesGuid = Uses;
    m_Link.IsScript = IsScript;
    m_Link.ReleasingBehavior = Releasing;
    m_Link.UnregisterParameterType = Unregister;
    InstallBehaviorServices();
    g_Current = this;
}

ZMTestBehaviorLibrary::~ZMTestBehaviorLibrary() {
    g_Current = nullptr;
}

ZMParameterManager *ZMTestBehaviorLibrary::CreateParameterManager(ZMContext *iContext) {
    iContext->RegisterNewManager(new ZMRecordingManager(iContext, ZM_TEST_PARAMETERMANAGER_GUID,
                                                        "Parameter Manager", 0, g_Current->m_Log));
    // The core only keeps the pointer; tests have no real parameter manager.
    return nullptr;
}

ZMERROR ZMTestBehaviorLibrary::RegisterEnum(ZMContext *, ZMGUID iGuid, const char *iName,
                                            const char *iValues) {
    return g_Current->Register(iGuid, iName, iValues, FALSE);
}

ZMERROR ZMTestBehaviorLibrary::RegisterFlags(ZMContext *, ZMGUID iGuid, const char *iName,
                                             const char *iValues) {
    return g_Current->Register(iGuid, iName, iValues, TRUE);
}

// Shared by the enumeration and flags entries, which differ only in iFlags. A result other than
// ZMERR_OK set by the test is returned and nothing is stored. GUIDs are not compared, so
// registering one twice leaves two entries.
ZMERROR ZMTestBehaviorLibrary::Register(ZMGUID iGuid, const char *iName, const char *iValues, BOOL iFlags) {
    if (m_Result == ZMERR_OK)
        m_Types.push_back({iGuid, iName ? iName : "", iValues ? iValues : "", iFlags, FALSE});
    return m_Result;
}

// Marks each entry with the GUID, duplicates included; an unknown GUID changes nothing.
void ZMTestBehaviorLibrary::Hide(ZMContext *, ZMGUID iGuid) {
    for (ZMTestParameterType &type : g_Current->m_Types)
        if (type.guid == iGuid)
            type.hidden = TRUE;
}

// Unregistering a type makes this answer FALSE again, unless a duplicate entry remains or the test
// listed the GUID with AddUsedGuid.
BOOL ZMTestBehaviorLibrary::Uses(ZMContext *, ZMGUID iGuid) {
    for (const ZMTestParameterType &type : g_Current->m_Types)
        if (type.guid == iGuid)
            return TRUE;
    for (ZMGUID used : g_Current->m_Used)
        if (used == iGuid)
            return TRUE;
    return FALSE;
}

BOOL ZMTestBehaviorLibrary::IsScript(ZMObject *iBehavior) {
    // Answers from the marked set alone; the ZM_BEHAVIOR_SCRIPT flag that GetBehaviorType reads
    // plays no part here.
    return g_Current->m_Scripts.count(iBehavior) ? TRUE : FALSE;
}

void ZMTestBehaviorLibrary::Releasing(ZMObject *iBehavior) {
    // The id is kept rather than the pointer, so the list can still be read once the behavior is
    // gone.
    g_Current->m_Released.push_back(iBehavior->GetID());
}

ZMERROR ZMTestBehaviorLibrary::Unregister(ZMContext *, ZMGUID iGuid) {
    std::vector<ZMTestParameterType> &types = g_Current->m_Types;
    for (auto it = types.begin(); it != types.end(); ++it)
        if (it->guid == iGuid) {
            // Erasing invalidates the iterator, so the loop must return at once. Only the first
            // match goes; a second entry with the same GUID stays.
            types.erase(it);
            return ZMERR_OK;
        }
    return ZMERR_INVALIDPARAMETER;
}

void ZMTestBehaviorLibrary::InstallGraphServices() {
    m_Link.GetBehaviorType = [](ZMObject *iBehavior) {
        return (Test(iBehavior)->m_Flags & ZM_BEHAVIOR_SCRIPT) ? 1 : 0;
    };
    m_Link.ModifyBehaviorFlags = [](ZMObject *iBehavior, ZMDWORD iAdd, ZMDWORD iRemove) {
        ZMTestBehavior *behavior = Test(iBehavior);
        // Flags are added before others are removed, so one named in both ends up cleared: 1 with
        // add 6 and remove 2 becomes 7, then 5.
        behavior->m_Flags = (behavior->m_Flags | iAdd) & ~iRemove;
        return behavior->m_Flags;
    };
    m_Link.GetBehaviorOutput = [](ZMObject *iBehavior, int iPosition) -> ZMObject * {
        std::vector<ZMObject *> &outputs = Test(iBehavior)->m_Outputs;
        // A negative position or one past the end gives null: with two outputs, positions 0 and 1
        // are valid and 2 is not.
        return iPosition >= 0 && iPosition < static_cast<int>(outputs.size()) ? outputs[iPosition] : nullptr;
    };
    m_Link.GetBehaviorParent = [](ZMObject *iBehavior) { return Test(iBehavior)->m_Parent; };
    m_Link.GetBehaviorOwnerScript = [](ZMObject *iBehavior) -> ZMObject * {
        ZMTestBehavior *behavior = Test(iBehavior);
        // An explicit owner script wins, even for a behavior that is a script itself. Without one,
        // a script answers itself and a building block null.
        if (behavior->m_OwnerScript)
            return behavior->m_OwnerScript;
        return (behavior->m_Flags & ZM_BEHAVIOR_SCRIPT) ? behavior : nullptr;
    };
}

void ZMTestBehaviorLibrary::InstallBehaviorServices() {
    m_Link.GetBehaviorFlags = [](ZMObject *iBehavior) { return Test(iBehavior)->m_Flags; };
    m_Link.GetBehaviorCompatibleClassID = [](ZMObject *iBehavior) {
        return Test(iBehavior)->m_CompatibleClass;
    };
    m_Link.IsBehaviorUsingTarget = [](ZMObject *iBehavior) { return Test(iBehavior)->m_UsesTarget; };
    m_Link.GetBehaviorOwner = [](ZMObject *iBehavior) {
        // The owner is held as an id and looked up at each call, so no pointer to it is kept here.
        return iBehavior->ZMGetObject(Test(iBehavior)->m_Owner);
    };
    m_Link.SetBehaviorOwner = [](ZMObject *iBehavior, ZMObject *iOwner, BOOL iCallbacks) {
        ZMTestBehavior *behavior = Test(iBehavior);
        // A refusal needs callbacks and a new owner, and returns before anything is changed or
        // recorded. Clearing the owner, or setting it without callbacks, goes through even when
        // m_OwnerRefusal is set.
        if (iCallbacks && iOwner && behavior->m_OwnerRefusal != ZMERR_OK)
            return behavior->m_OwnerRefusal;
        behavior->m_Owner = iOwner ? iOwner->GetID() : 0;
        // Recorded even when the owner is the same as before, so the list shows requests, not
        // differences.
        behavior->m_OwnerChanges.push_back({behavior->m_Owner, iCallbacks});
        return ZMERR_OK;
    };
    m_Link.GetBehaviorPriority = [](ZMObject *iBehavior) { return Test(iBehavior)->m_Priority; };
    m_Link.ExecuteBehavior = [](ZMObject *iBehavior, float iDeltaTime) {
        ZMTestBehavior *behavior = Test(iBehavior);
        // Set before the step runs, so that code called from it gets this behavior from
        // GetCurrentBehavior. The count also goes up first, so a step that throws is still
        // counted.
        g_Current->m_Current = behavior;
        ++behavior->m_Steps;
        if (behavior->m_Step)
            behavior->m_Step(iDeltaTime);
        g_Current->m_Current = nullptr;
        return ZMERR_OK;
    };
    m_Link.ActivateBehavior = [](ZMObject *iBehavior, BOOL iActivate, BOOL iReset) {
        ZMTestBehavior *behavior = Test(iBehavior);
        // The request is logged even if the behavior is already in that state. iReset is only
        // recorded; just the ZM_BEHAVIOR_ACTIVE bit of the flags changes.
        behavior->m_Activations.push_back({iActivate, iReset});
        behavior->m_Flags =
            iActivate ? behavior->m_Flags | ZM_BEHAVIOR_ACTIVE : behavior->m_Flags & ~ZM_BEHAVIOR_ACTIVE;
    };
    m_Link.GetBehaviorLastExecutionTime = [](ZMObject *iBehavior) {
        return Test(iBehavior)->m_ExecutionTime;
    };
    m_Link.ResetBehaviorExecutionTime = [](ZMObject *iBehavior) {
        Test(iBehavior)->m_ExecutionTime = 0;
        ++Test(iBehavior)->m_ExecutionTimeResets;
    };
    m_Link.ReportBehaviorError = [](ZMObject *iBehavior, const char *iText, const char *iDetail,
                                    BOOL iWithOwner, BOOL iWithScript) {
        // The behavior is noted by id and the texts are copied into strings, with a null detail
        // stored as an empty one.
        g_Current->m_Errors.push_back(
            {iBehavior->GetID(), iText, iDetail ? iDetail : "", iWithOwner, iWithScript});
    };
    m_Link.CallSubBehaviorsCallback = [](ZMObject *iBehavior, ZMDWORD iMessage, const ZMGUID *) {
        // Only the message is kept, not the GUID argument, and the answer is whatever the test put
        // in m_CallbackResult.
        Test(iBehavior)->m_CallbackMessages.push_back(iMessage);
        return Test(iBehavior)->m_CallbackResult;
    };
    m_Link.RemoveObjectNextFrame = [](ZMContext *, ZMObject *iObject) {
        g_Current->m_RemovedNextFrame.push_back(iObject);
    };
    m_Link.SortExecutedObjects = [](ZMContext *) { ++g_Current->m_SortRequests; };
    m_Link.AddExecutedObject = [](ZMContext *, ZMObject *iObject) {
        g_Current->m_Executed.push_back(iObject);
    };
    m_Link.AddObjectNextFrame = [](ZMContext *, ZMObject *iObject) {
        g_Current->m_AddedNextFrame.push_back(iObject);
    };
    m_Link.ReplaceObjectReferences = [](ZMContext *, ZM_ID iOld, ZM_ID iNew, ZM_CLASSID iClass,
                                        BOOL iDerived) {
        g_Current->m_Replacements.push_back({iOld, iNew, iClass, iDerived});
    };
    InstallGraphServices();
    // The current behavior stays set when a step throws, as the behavior manager's does.
    m_Link.GetCurrentBehavior = [](ZMContext *) { return g_Current->m_Current; };
}
