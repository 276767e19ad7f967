/*
 * Runs the same frame as Execute in small steps, so that a caller can stop between behaviors. The
 * position is kept in the context's iterator: an object, one of its scripts, the behavior being
 * stepped and a stack of the graphs above it. Step looks at which of these are set to choose what
 * comes next, and FinishStepped hands control back up the stack.
 */
#include "engine/behavior/ZMBehaviorManager.h"

#include "engine/core/ZMContext.h"

// The context must already have a step state, since the pointer is used without a test.
ZMBehaviorIterator &ZMBehaviorManager::Iterator() const {
    return *m_Context->GetDebugStepState();
}

ZMERROR ZMBehaviorManager::BeginStep(float iDeltaTime) {
    m_Context->GetBehaviorStats().TotalBehaviorTime = 0;
    StartFrame(iDeltaTime);
    // Comes after StartFrame, so that the iterator starts from the list with the pending requests
    // applied.
    Iterator().Start(m_Objects, iDeltaTime);
    return ZMERR_OK;
}

ZMERROR ZMBehaviorManager::EndStep() {
    Iterator().Reset();
    return ZMERR_OK;
}

// For one object with one active script that is no graph, the calls take the object, take the
// script, prepare it, run it, find no further script and let the object go, and then give 0.
int ZMBehaviorManager::Step() {
    ZMBehaviorIterator &it = Iterator();
    if (it.m_Behavior) {
        StepBehavior();
    } else if (it.m_Script) {
        it.m_Stack.Clear();
        // The reset comes before PrepareForStep, which may already add time to the script.
        it.m_Script->ResetExecutionTime();
        PrepareForStep(it.m_Script);
        it.m_Behavior = it.m_Script;
        it.m_State = ZMBehaviorIterator::STEPPING;
    } else if (!it.m_Object) {
        return TakeNextObject() ? 1 : 0;
    } else {
        TakeNextScript();
    }
    return 1;
}

// Counts the behavior and, for a graph, fires its links and queues its
// active sub-behaviors.
void ZMBehaviorManager::PrepareForStep(ZMBehavior *iBehavior) {
    // The flag keeps a behavior from being listed twice, while the count below goes up on every
    // run.
    if (!(iBehavior->GetFlags() & ZMBEHAVIOR_EXECUTEDTHISFRAME)) {
        iBehavior->ModifyFlags(ZMBEHAVIOR_EXECUTEDTHISFRAME, 0);
        ListExecuted(iBehavior);
    }
    ++m_Context->GetBehaviorStats().BehaviorsExecuted;
    if (!iBehavior->GetGraphData())
        return;
    if (!m_Context->IsProfilingEnabled()) {
        iBehavior->PrepareStep();
        return;
    }
    YxTimeProfiler timer;
    iBehavior->PrepareStep();
    iBehavior->AddLastExecutionTime(timer.Current());
}

BOOL ZMBehaviorManager::TakeNextObject() {
    ZMBehaviorIterator &it = Iterator();
    while (!it.m_Object && it.m_ObjectsLeft.Size() > 0)
        it.m_Object = m_Context->GetObject(it.m_ObjectsLeft.PopFront());
    if (!it.m_Object)
        return FALSE;
    ++m_Context->GetBehaviorStats().ActiveObjectsExecuted;
    // Starts from 0 because FinishStepped adds each script's time: scripts of 2 and 3 ms give 5.
    SetExecutionTime(it.m_Object, 0);
    it.m_ScriptsLeft.Clear();
    for (int i = 0; i < ScriptCount(it.m_Object); ++i)
        if (ZMBehavior *script = ScriptOf(it.m_Object, i))
            it.m_ScriptsLeft.AppendId(script->GetID());
    return TRUE;
}

void ZMBehaviorManager::TakeNextScript() {
    ZMBehaviorIterator &it = Iterator();
    while (it.m_ScriptsLeft.Size() > 0) {
        ZMBehavior *script = ZMAsBehavior(m_Context->GetObject(it.m_ScriptsLeft.PopFront()));
        if (!script)
            continue;
        // Activations are applied script by script here, not in a pass over all objects as in
        // Execute. An inactive script is then dropped.
        ApplyScheduledActivation(script);
        if (script->IsActive()) {
            it.m_Script = script;
            return;
        }
    }
    // With no script left, clearing the object makes the next Step take another one.
    it.m_Object = nullptr;
}

void ZMBehaviorManager::StepBehavior() {
    ZMBehaviorIterator &it = Iterator();
    ZMBehavior *behavior = it.m_Behavior;
    if (!behavior->GetGraphData()) {
        behavior->ExecuteFunction();
        it.m_State = ZMBehaviorIterator::FINISHED;
    } else {
        StepGraph(behavior);
    }
    if (it.m_State == ZMBehaviorIterator::FINISHED)
        FinishStepped();
}

void ZMBehaviorManager::StepGraph(ZMBehavior *iGraph) {
    ZMBehaviorIterator &it = Iterator();
    // FINISHED here means that a sub-behavior has just ended, not this graph. The state goes back
    // to STEPPING, or StepBehavior would take the graph as finished too.
    if (it.m_State == ZMBehaviorIterator::FINISHED) {
        iGraph->PopQueuedSubBehavior();
        it.m_State = ZMBehaviorIterator::STEPPING;
        iGraph->ProcessSubOutputs(it.m_LastChild);
        return;
    }
    // The sub-behavior is only peeked at; it leaves the queue once it has finished. An empty queue
    // ends the graph.
    ZMBehavior *sub = iGraph->PeekQueuedSubBehavior();
    if (!sub) {
        iGraph->FinishStep();
        it.m_State = ZMBehaviorIterator::FINISHED;
        return;
    }
    sub->ModifyFlags(0, ZMBEHAVIOR_INHEAP);
    it.m_Stack.AppendId(iGraph->GetID());
    PrepareForStep(sub);
    it.m_Behavior = sub;
    it.m_State = ZMBehaviorIterator::STEPPING;
}

// The current behavior finished: its graph takes over, or the script is done.
void ZMBehaviorManager::FinishStepped() {
    ZMBehaviorIterator &it = Iterator();
    if (it.m_Stack.Size() == 0) {
        it.m_State = ZMBehaviorIterator::SCRIPTDONE;
        // Needs both the object and the script, so it comes before the script is cleared. The
        // object stays set for TakeNextScript.
        SetExecutionTime(it.m_Object, ExecutionTimeOf(it.m_Object) + it.m_Script->GetLastExecutionTime());
        it.m_Behavior = nullptr;
        it.m_Script = nullptr;
        return;
    }
    // Kept for StepGraph, which passes on this child's outputs in the next Step; the state stays
    // FINISHED to tell it so.
    it.m_LastChild = it.m_Behavior;
    it.m_Behavior = ZMAsBehavior(m_Context->GetObject(it.m_Stack.PopBack()));
}
