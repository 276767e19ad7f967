/*
 * Runs the listed objects' scripts once per frame and keeps the lists this needs. Additions and
 * removals can act at once on m_Objects or gather in m_Pending, which StartFrame applies before
 * any script runs. Execute then applies the scheduled activations and runs the objects in priority
 * order. What an object's priority, scripts and times are is asked through one installed table of
 * calls shared by every manager. m_Objects and m_Executed hold plain pointers, so the deletion and
 * clearing events must take entries out before the objects go.
 */
#include "engine/behavior/ZMBehaviorManager.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/core/ZMObject.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/persistence/ZMStateChunk.h"

namespace {

constexpr const char *kMaxIterationVariable = "BehaviorManager/MaxIteration";
constexpr DWORD kChunkMaxIteration = 0x58D621AE;
// Saved with the composition when changed.
constexpr ZMDWORD kSavedWhenChanged = 12;

// Borrowed, not copied. The helpers below test both the record and the member they call, and fall
// back to priority 0, no scripts, a null script or a time of 0.
const ZMBehavioralObjectCalls *g_ObjectCalls = nullptr;

} // namespace

// A script's scheduled activation, applied at the start of the frame.
void ZMBehaviorManager::ApplyScheduledActivation(ZMBehavior *iScript) {
    constexpr ZMDWORD scheduled = ZMBEHAVIOR_ACTIVATENEXTFRAME | ZMBEHAVIOR_DEACTIVATENEXTFRAME;
    ZMDWORD flags = iScript->GetFlags();
    if (!(flags & scheduled))
        return;
    // Activation wins when both requests are set. A reset request alone never gets here, so it
    // stays set until an activation or deactivation is scheduled with it.
    iScript->Activate((flags & ZMBEHAVIOR_ACTIVATENEXTFRAME) != 0, (flags & ZMBEHAVIOR_RESETNEXTFRAME) != 0);
    iScript->ModifyFlags(0, scheduled | ZMBEHAVIOR_RESETNEXTFRAME);
}

void ZMSetBehavioralObjectCalls(const ZMBehavioralObjectCalls *iCalls) {
    g_ObjectCalls = iCalls;
}

const ZMBehavioralObjectCalls *ZMGetBehavioralObjectCalls() {
    return g_ObjectCalls;
}

int ZMBehaviorManager::PriorityOf(ZMObject *iObject) {
    return g_ObjectCalls && g_ObjectCalls->GetPriority ? g_ObjectCalls->GetPriority(iObject) : 0;
}

int ZMBehaviorManager::ScriptCount(ZMObject *iObject) {
    return g_ObjectCalls && g_ObjectCalls->GetScriptCount ? g_ObjectCalls->GetScriptCount(iObject) : 0;
}

ZMBehavior *ZMBehaviorManager::ScriptOf(ZMObject *iObject, int iPos) {
    return g_ObjectCalls && g_ObjectCalls->GetScript ? ZMAsBehavior(g_ObjectCalls->GetScript(iObject, iPos))
                                                     : nullptr;
}

float ZMBehaviorManager::ExecutionTimeOf(ZMObject *iObject) {
    return g_ObjectCalls && g_ObjectCalls->GetExecutionTime ? g_ObjectCalls->GetExecutionTime(iObject) : 0;
}

void ZMBehaviorManager::SetExecutionTime(ZMObject *iObject, float iMilliseconds) {
    if (g_ObjectCalls && g_ObjectCalls->SetExecutionTime)
        g_ObjectCalls->SetExecutionTime(iObject, iMilliseconds);
}

ZMBehaviorManager *ZMGetBehaviorManager(ZMContext *iContext) {
    return iContext ? iContext->GetBehaviorManager() : nullptr;
}

ZMBehaviorManager::ZMBehaviorManager(ZMContext *iContext)
    : ZMBaseManager(iContext, ZM_BEHAVIORMANAGER_GUID, "Behavior Manager") {
    // The variable is bound to the member's own address, so the destructor has to unbind it before
    // that memory goes.
    if (ZMVariableManager *variables = iContext ? iContext->GetVariableManager() : nullptr)
        variables->Bind(kMaxIterationVariable, &m_MaxIteration, ZM_DEFAULT_MAXITERATION, kSavedWhenChanged,
                        "This is the maximum iteration count of a behavior in the same frame.");
}

ZMBehaviorManager::~ZMBehaviorManager() {
    if (ZMVariableManager *variables = m_Context ? m_Context->GetVariableManager() : nullptr)
        variables->UnBind(kMaxIterationVariable);
}

// Has a bit for each of the event overrides below; keep the two in step.
ZMDWORD ZMBehaviorManager::GetValidFunctionsMask() {
    return ZM_MANAGER_SEQUENCETOBEDELETED | ZM_MANAGER_SEQUENCEDELETED | ZM_MANAGER_PREPROCESS |
           ZM_MANAGER_PRECLEARALL | ZM_MANAGER_ONPLAY | ZM_MANAGER_ONPAUSE;
}

void ZMBehaviorManager::ClearExecuted() {
    // Reads the behaviors through their pointers, so it must run while they still exist. Taking
    // the flag off lets a behavior be listed again in the next frame.
    for (ZMBehavior **behavior = m_Executed.Begin(); behavior != m_Executed.End(); ++behavior)
        (*behavior)->ModifyFlags(0, ZMBEHAVIOR_EXECUTEDTHISFRAME);
    m_Executed.Resize(0);
}

ZMERROR ZMBehaviorManager::PreClearAll() {
    ClearObjects();
    ClearExecuted();
    return ZMERR_OK;
}

ZMERROR ZMBehaviorManager::ClearObjects() {
    m_Objects.Resize(0);
    m_Pending.Clear();
    return ZMERR_OK;
}

ZMERROR ZMBehaviorManager::PreProcess() {
    ClearExecuted();
    return ZMERR_OK;
}

// Every owned behavior hears of the pause or the resume.
static void TellOwnedBehaviors(ZMContext *iContext, ZMDWORD iMessage) {
    // The list is a reference into the context, and a callback may create or destroy behaviors
    // while it is walked. The IDs are therefore copied first and looked up again before each call,
    // which skips a behavior that has gone meanwhile.
    const XObjectPointerArray &behaviors = iContext->GetObjectListByType(ZMCID_BEHAVIOR, TRUE);
    XArray<ZM_ID> ids;
    for (ZMObject *const *object = behaviors.Begin(); object != behaviors.End(); ++object)
        ids.PushBack((*object)->GetID());
    for (ZM_ID *id = ids.Begin(); id != ids.End(); ++id) {
        ZMBehavior *behavior = ZMAsBehavior(iContext->GetObject(*id));
        if (behavior && behavior->GetOwner())
            behavior->CallCallbackFunction(iMessage);
    }
}

ZMERROR ZMBehaviorManager::OnPause() {
    TellOwnedBehaviors(m_Context, ZMBEHAVIOR_CALLBACK_PAUSE);
    return ZMERR_OK;
}

ZMERROR ZMBehaviorManager::OnPlay() {
    TellOwnedBehaviors(m_Context, ZMBEHAVIOR_CALLBACK_RESUME);
    return ZMERR_OK;
}

// Works from the objects' deletion flags, not from the IDs passed in, so the flags must be set by
// now. Walking backwards keeps EraseAt from shifting an entry that is still to be tested.
ZMERROR ZMBehaviorManager::SequenceToBeDeleted(ZM_ID *, int) {
    for (int i = m_Objects.Size() - 1; i >= 0; --i)
        if (m_Objects[i]->GetObjectFlags() & ZM_OBJECT_TOBEDELETED)
            m_Objects.EraseAt(i);
    for (int i = m_Executed.Size() - 1; i >= 0; --i)
        if (m_Executed[i]->GetObjectFlags() & ZM_OBJECT_TOBEDELETED)
            m_Executed.EraseAt(i);
    return ZMERR_OK;
}

ZMERROR ZMBehaviorManager::SequenceDeleted(ZM_ID *, int) {
    // Pending requests are keyed by ID and can wait until the objects are gone, when the lookup
    // fails. Remove gives the position to go on from, so the loop must not step past it.
    for (auto it = m_Pending.Begin(); it != m_Pending.End();)
        it = m_Context->GetObject(it->key) ? it + 1 : m_Pending.Remove(it);
    return ZMERR_OK;
}

ZMStateChunk *ZMBehaviorManager::SaveData(ZMFile *iFile) {
    // The default needs no chunk, because LoadData restores it when it gets none.
    if (m_MaxIteration == ZM_DEFAULT_MAXITERATION)
        return nullptr;
    ZMStateChunk *chunk = ZMCreateStateChunk(0, iFile);
    chunk->StartWrite();
    chunk->WriteIdentifier(kChunkMaxIteration);
    chunk->WriteInt(m_MaxIteration);
    chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMBehaviorManager::LoadData(ZMStateChunk *iChunk, ZMFile *) {
    if (!iChunk) {
        m_MaxIteration = ZM_DEFAULT_MAXITERATION;
        return ZMERR_INVALIDPARAMETER;
    }
    iChunk->StartRead();
    if (iChunk->SeekIdentifier(kChunkMaxIteration))
        m_MaxIteration = iChunk->ReadInt();
    return ZMERR_OK;
}

ZMERROR ZMBehaviorManager::AddObject(ZMObject *iObject) {
    if (!iObject)
        return ZMERR_INVALIDPARAMETER;
    // Adding a listed object again succeeds but neither duplicates nor re-sorts it.
    if (!m_Objects.IsHere(iObject)) {
        m_Objects.PushBack(iObject);
        SortObjects();
    }
    return ZMERR_OK;
}

// Requests for the same object add up until the next frame starts: one add and two removals leave
// -1, so the object is removed. Their order does not matter.
ZMERROR ZMBehaviorManager::ChangePending(ZMObject *iObject, int iChange) {
    if (!iObject)
        return ZMERR_INVALIDOBJECT;
    *m_Pending[iObject->GetID()] += iChange;
    return ZMERR_OK;
}

ZMERROR ZMBehaviorManager::AddObjectNextFrame(ZMObject *iObject) {
    return ChangePending(iObject, 1);
}

ZMERROR ZMBehaviorManager::RemoveObjectNextFrame(ZMObject *iObject) {
    return ChangePending(iObject, -1);
}

ZMERROR ZMBehaviorManager::RemoveObject(ZMObject *iObject) {
    if (!iObject)
        return ZMERR_INVALIDPARAMETER;
    return m_Objects.Erase(iObject) ? ZMERR_OK : ZMERR_NOTFOUND;
}

// An ID that names no object ends as ZMERR_INVALIDPARAMETER, not as ZMERR_NOTFOUND.
ZMERROR ZMBehaviorManager::RemoveObjectByID(ZM_ID iID) {
    return RemoveObject(m_Context->GetObject(iID));
}

ZMERROR ZMBehaviorManager::RemoveObjectAt(int iPos) {
    m_Objects.EraseAt(iPos);
    return ZMERR_OK;
}

ZMObject *ZMBehaviorManager::GetObject(int iPos) const {
    return iPos >= 0 && iPos < m_Objects.Size() ? m_Objects[iPos] : nullptr;
}

void ZMBehaviorManager::SortObjects() {
    // Passes repeat until one makes no swap. Priorities 0, 10, 5 become 10, 5, 0 in the first
    // pass, and the second ends the loop. The comparison must stay strict: with >=, equal
    // neighbours would swap forever.
    for (BOOL swapped = TRUE; swapped;) {
        swapped = FALSE;
        for (int i = 1; i < m_Objects.Size(); ++i) {
            if (PriorityOf(m_Objects[i]) > PriorityOf(m_Objects[i - 1])) {
                std::swap(m_Objects[i], m_Objects[i - 1]);
                swapped = TRUE;
            }
        }
    }
}

void ZMBehaviorManager::ResetObjectTimes(ZMObject *iObject) {
    SetExecutionTime(iObject, 0);
    for (int i = 0; i < ScriptCount(iObject); ++i)
        if (ZMBehavior *script = ScriptOf(iObject, i))
            script->ResetExecutionTime();
}

// An add and a remove in the same frame cancel to 0, which counts as an add.
void ZMBehaviorManager::ApplyPendingRequests() {
    if (m_Pending.Size() == 0)
        return;
    BOOL added = FALSE;
    for (auto it = m_Pending.Begin(); it != m_Pending.End(); ++it) {
        ZMObject *object = m_Context->GetObject(it->key);
        if (!object)
            continue;
        if (it->value >= 0) {
            if (!m_Objects.IsHere(object)) {
                m_Objects.PushBack(object);
                added = TRUE;
            }
        } else {
            // An object off the list is not run by the manager, so its last times would otherwise
            // stay on show.
            ResetObjectTimes(object);
            m_Objects.Erase(object);
        }
    }
    // One sort after the loop serves all the additions; removals keep the order as it is.
    m_Pending.Clear();
    if (added)
        SortObjects();
}

void ZMBehaviorManager::ApplyScheduledActivations(ZMObject *iObject) {
    for (int i = 0; i < ScriptCount(iObject); ++i)
        if (ZMBehavior *script = ScriptOf(iObject, i))
            ApplyScheduledActivation(script);
}

// Shared by Execute and BeginStep. Pending requests come last here but before any scheduled
// activation, so an object added for this frame has its activations applied in the same frame.
void ZMBehaviorManager::StartFrame(float iDeltaTime) {
    ZMBehaviorContext &context = m_Context->GetBehaviorContext();
    context.CurrentScene = m_Context->GetCurrentScene();
    context.DeltaTime = iDeltaTime;
    ApplyPendingRequests();
}

ZMERROR ZMBehaviorManager::Execute(float iDeltaTime) {
    YxTimeProfiler frame;
    m_Context->SetExecutingBehaviors(TRUE);
    // Stays on through both loops, which use plain object pointers while scripts may ask for
    // deletions.
    m_Context->SetDeferredDestruction(TRUE);
    StartFrame(iDeltaTime);
    // A full pass of its own, so that no script runs before the activations of the objects listed
    // so far are applied. An object added later in the frame misses this pass.
    for (int i = 0; i < m_Objects.Size(); ++i)
        ApplyScheduledActivations(m_Objects[i]);
    // Objects added during the frame run later in the same loop.
    for (int i = 0; i < m_Objects.Size(); ++i) {
        ZMProcessCharacterAnimation(m_Objects[i], iDeltaTime);
        if (g_ObjectCalls && g_ObjectCalls->ExecuteBehaviors)
            g_ObjectCalls->ExecuteBehaviors(m_Objects[i], iDeltaTime);
        // A reset stops the frame after the current object. It breaks out instead of returning, so
        // that the two context switches below are still turned off.
        if (m_Context->IsResetRequested())
            break;
    }
    // The timer started at the top, so the total also covers the pending requests and the
    // activations.
    m_Context->GetBehaviorStats().TotalBehaviorTime = frame.Current();
    m_Context->SetDeferredDestruction(FALSE);
    m_Context->SetExecutingBehaviors(FALSE);
    return ZMERR_OK;
}
