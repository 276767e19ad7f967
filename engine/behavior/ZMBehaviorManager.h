#pragma once
// The behavior manager: once per behavioral frame it runs the scripts of
// the behavioral objects it lists, highest object priority first, after
// applying the additions and removals asked for the frame and the scripts'
// scheduled activations. It supplies graph execution with the current
// behavior and the iteration limit, and keeps the behaviors executed since
// the last pre-process.

#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMBehaviorIterator.h"
#include "engine/core/ZMObjectArray.h"
#include "foundation/containers/XHashTable.h"

constexpr ZMGUID ZM_BEHAVIORMANAGER_GUID(0x58D621AE, 0);
constexpr int ZM_DEFAULT_MAXITERATION = 8000;

// What the manager asks of the objects whose scripts it runs; installed by
// the library that makes behavioral objects. Any member may be null.
struct ZMBehavioralObjectCalls {
    // The object's behavior priority, highest first.
    int (*GetPriority)(ZMObject *iObject);
    int (*GetScriptCount)(ZMObject *iObject);
    ZMObject *(*GetScript)(ZMObject *iObject, int iPos);
    // One step of every active script.
    void (*ExecuteBehaviors)(ZMObject *iObject, float iDeltaTime);
    // The milliseconds the object's scripts took this frame.
    float (*GetExecutionTime)(ZMObject *iObject);
    void (*SetExecutionTime)(ZMObject *iObject, float iMilliseconds);
};

// Null forgets them. The record must outlive its use. The behavior library
// installs the calls of the core's behavioral objects at start-up.
void ZMSetBehavioralObjectCalls(const ZMBehavioralObjectCalls *iCalls);
const ZMBehavioralObjectCalls *ZMGetBehavioralObjectCalls();

class ZMBehaviorManager : public ZMBaseManager {
public:
    // Binds the iteration limit to "BehaviorManager/MaxIteration"; the
    // creator registers the manager with the context.
    explicit ZMBehaviorManager(ZMContext *iContext);
    ~ZMBehaviorManager() override;

    ZMDWORD GetValidFunctionsMask() override;
    ZMERROR PreClearAll() override;
    ZMERROR PreProcess() override;
    ZMERROR OnPause() override;
    ZMERROR OnPlay() override;
    ZMERROR SequenceToBeDeleted(ZM_ID *iObjects, int iCount) override;
    ZMERROR SequenceDeleted(ZM_ID *iObjects, int iCount) override;
    // Nothing while the limit is the default.
    ZMStateChunk *SaveData(ZMFile *iFile) override;
    // Without a chunk the limit goes back to the default and -1 comes back.
    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *iFile) override;

    // -1 for null.
    ZMERROR AddObject(ZMObject *iObject);
    // Requests for the next frame; ZMERR_INVALIDOBJECT for null.
    ZMERROR AddObjectNextFrame(ZMObject *iObject);
    ZMERROR RemoveObjectNextFrame(ZMObject *iObject);
    // -1 for null, ZMERR_NOTFOUND when not listed.
    ZMERROR RemoveObject(ZMObject *iObject);
    ZMERROR RemoveObjectByID(ZM_ID iID);
    ZMERROR RemoveObjectAt(int iPos);
    int GetObjectsCount() const { return m_Objects.Size(); }
    // Null past the end.
    ZMObject *GetObject(int iPos) const;
    // Stable: an object moves before its neighbour only for a strictly
    // higher priority.
    void SortObjects();

    int GetMaxIteration() const { return m_MaxIteration; }
    void SetMaxIteration(int iCount) { m_MaxIteration = iCount; }
    ZMBehavior *GetCurrentBehavior() const { return m_CurrentBehavior; }
    void SetCurrentBehavior(ZMBehavior *iBehavior) { m_CurrentBehavior = iBehavior; }
    // A behavior that has just gained ZMBEHAVIOR_EXECUTEDTHISFRAME.
    void ListExecuted(ZMBehavior *iBehavior) { m_Executed.PushBack(iBehavior); }
    int GetExecutedCount() const { return m_Executed.Size(); }

    // One behavioral frame. 0.
    ZMERROR Execute(float iDeltaTime);

    // Empties the executed objects and the additions and removals asked
    // for the next frame.
    ZMERROR ClearObjects();

    // Stepped mode, one behavior per Step, in the context's step state
    // (ZMContext::GetDebugStepState): BeginStep, then Step until it
    // gives 0, then EndStep. It applies neither the iteration limit nor
    // the reset check.
    ZMERROR BeginStep(float iDeltaTime);
    // 1 when it advanced, 0 when no object is left.
    int Step();
    ZMERROR EndStep();

private:
    // What the installed calls answer for an object.
    static int PriorityOf(ZMObject *iObject);
    static int ScriptCount(ZMObject *iObject);
    static ZMBehavior *ScriptOf(ZMObject *iObject, int iPos);
    static float ExecutionTimeOf(ZMObject *iObject);
    static void SetExecutionTime(ZMObject *iObject, float iMilliseconds);
    static void ApplyScheduledActivation(ZMBehavior *iScript);

    void ClearExecuted();
    void ApplyPendingRequests();
    ZMERROR ChangePending(ZMObject *iObject, int iChange);
    void ApplyScheduledActivations(ZMObject *iObject);
    void ResetObjectTimes(ZMObject *iObject);
    void StartFrame(float iDeltaTime);
    ZMBehaviorIterator &Iterator() const;
    // The stepped mode's parts.
    void PrepareForStep(ZMBehavior *iBehavior);
    void StepBehavior();
    void StepGraph(ZMBehavior *iGraph);
    void FinishStepped();
    BOOL TakeNextObject();
    void TakeNextScript();

    XArray<ZMBehavior *> m_Executed;
    XArray<ZMObject *> m_Objects;
    XHashTable<ZM_ID, int> m_Pending{8};
    ZMBehavior *m_CurrentBehavior = nullptr;
    int m_MaxIteration = ZM_DEFAULT_MAXITERATION;
};

// The context's behavior manager, or null.
ZMBehaviorManager *ZMGetBehaviorManager(ZMContext *iContext);
