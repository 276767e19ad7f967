/*
 * Runs one step of a behavior. Execute calls the block's function or, for a graph, lets
 * PrepareStep carry activations over the links and queue the active subs in a heap by priority. It
 * then pops and runs subs until the heap is empty; after each one, ProcessSubOutputs follows its
 * active outputs and may queue more subs in the same step. FinishStep counts down the delayed
 * links and decides whether the graph stays active. ZMBEHAVIOR_INHEAP and ZMBEHAVIORLINK_RESERVED
 * mark what is already queued, so that nothing is queued twice.
 */
#include "engine/behavior/ZMBehavior.h"

#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/behavior/ZMBehaviorManager.h"
#include "engine/core/ZMContext.h"

#include <cstdio>
#include <optional>

namespace {

// Loop reports keep to the console line size the engine has always used.
constexpr int kReportSize = 512;

// The sources and targets PrepareStep remembers. PrepareStep does not
// recurse, so one pair serves every graph; the lists keep their capacity.
XArray<ZMBehaviorIO *> &FiredSources() {
    // Contents are valid only within one PrepareStep, which empties both lists at its start.
    static XArray<ZMBehaviorIO *> sources;
    return sources;
}

XArray<ZMBehaviorIO *> &FiredTargets() {
    static XArray<ZMBehaviorIO *> targets;
    return targets;
}

// The heap is 1-based: element 0 is a placeholder, an empty heap has size 1.
void ClearHeap(XArray<ZMBehavior *> &ioHeap) {
    ioHeap.Resize(1);
    ioHeap[0] = nullptr;
}

// Appends, then swaps upward while the parent at i / 2 has lower priority. Pushing priority 9 onto
// 7 and 3 puts it at index 3; its parent is index 1, so 9 and 7 trade places.
void PushHeap(XArray<ZMBehavior *> &ioHeap, ZMBehavior *iBehavior) {
    if (ioHeap.Size() == 0)
        ClearHeap(ioHeap);
    ioHeap.PushBack(iBehavior);
    for (int i = ioHeap.Size() - 1; i > 1 && ioHeap[i / 2]->GetPriority() < ioHeap[i]->GetPriority(); i /= 2)
        std::swap(ioHeap[i / 2], ioHeap[i]);
}

// Takes out the highest priority: the last element moves to the root and sinks below children of
// higher priority. Null when only the placeholder is left.
ZMBehavior *PopHeap(XArray<ZMBehavior *> &ioHeap) {
    int size = ioHeap.Size();
    if (size <= 1)
        return nullptr;
    ZMBehavior *top = ioHeap[1];
    ioHeap[1] = ioHeap[size - 1];
    ioHeap.Resize(--size);
    for (int i = 1;;) {
        int child = 2 * i;
        if (child >= size)
            break;
        // The larger child must move up, or it would end below a smaller one.
        if (child + 1 < size && ioHeap[child]->GetPriority() < ioHeap[child + 1]->GetPriority())
            ++child;
        if (ioHeap[i]->GetPriority() >= ioHeap[child]->GetPriority())
            break;
        std::swap(ioHeap[i], ioHeap[child]);
        i = child;
    }
    return top;
}

ZMBehaviorManager *ManagerOf(ZMContext *iContext) {
    return iContext ? iContext->GetBehaviorManager() : nullptr;
}

} // namespace

// Returns the function's result for a block; for a graph 0, or ZMBR_INFINITELOOP when the loop
// limit stopped it.
int ZMBehavior::Execute(float iDeltaTime) {
    ZMBehaviorManager *manager = ManagerOf(m_Context);
    std::optional<YxTimeProfiler> timer;
    if (m_Context && m_Context->IsProfilingEnabled())
        timer.emplace();
    if (manager)
        manager->SetCurrentBehavior(this);
    // A behavior can run several times in a frame; the flag keeps it from being listed more than
    // once until ResetExecutionTime clears it.
    if (!(m_Flags & ZMBEHAVIOR_EXECUTEDTHISFRAME)) {
        m_Flags |= ZMBEHAVIOR_EXECUTEDTHISFRAME;
        if (manager)
            manager->ListExecuted(this);
    }
    if (m_Context)
        ++m_Context->GetBehaviorStats().BehaviorsExecuted;
    int result = 0;
    if (m_Flags & ZMBEHAVIOR_USEFUNCTION) {
        result = ExecuteFunction();
    } else if (m_GraphData) {
        PrepareStep();
        int limit = manager ? manager->GetMaxIteration() : ZM_DEFAULT_MAXITERATION;
        BOOL reset = FALSE;
        for (int count = 0; ZMBehavior *sub = PopHeap(m_GraphData->m_PriorityHeap);) {
            // Undelayed links in a circle would keep refilling the heap. With a limit of 2, three
            // subs run and the fourth pop ends the step.
            if (count > limit) {
                ReportInfiniteLoop();
                result = ZMBR_INFINITELOOP;
                break;
            }
            ++count;
            // Cleared before the run, so that ProcessSubOutputs can queue the sub again if a link
            // leads back to it.
            sub->m_Flags &= ~ZMBEHAVIOR_INHEAP;
            sub->Execute(iDeltaTime);
            // A reset leaves at once: outputs are not followed and FinishStep does not touch the
            // countdowns.
            if (m_Context && m_Context->IsResetRequested()) {
                reset = TRUE;
                break;
            }
            // The sub's own Execute ended by setting the current behavior to null.
            if (manager)
                manager->SetCurrentBehavior(this);
            ProcessSubOutputs(sub);
        }
        if (!reset)
            FinishStep();
    }
    if (manager)
        manager->SetCurrentBehavior(nullptr);
    // Adds up over repeated runs until ResetExecutionTime; a graph's time includes that of its
    // subs.
    if (timer)
        m_LastExecutionTime += timer->Current();
    return result;
}

// FALSE means the function threw; the error has been reported and oResult keeps the value it came
// in with.
BOOL ZMBehavior::CallFunction(ZMBehaviorContext &ioContext, int &oResult) {
    try {
        oResult = m_BlockData->m_Function(ioContext);
        return TRUE;
    } catch (const char *text) {
        ReportError("Error", text ? text : "Execution", TRUE, TRUE);
    } catch (...) {
        ReportError("Error", "Execution", TRUE, TRUE);
    }
    return FALSE;
}

int ZMBehavior::ExecuteFunction() {
    if (!m_BlockData || !m_BlockData->m_Function || !m_Context) {
        m_Flags &= ~ZMBEHAVIOR_ACTIVE;
        return ZMBR_GENERICERROR;
    }
    ++m_Context->GetBehaviorStats().BuildingBlocksExecuted;
    ZMBehaviorContext &context = m_Context->GetBehaviorContext();
    for (;;) {
        context.Behavior = this;
        std::optional<YxCycleProfiler> stopwatch;
        if (m_Context->IsProfilingEnabled())
            stopwatch.emplace();
        // If the function throws, the last stored result stands in for the missing one.
        int result = m_BlockData->m_LastResult;
        if (CallFunction(context, result))
            m_BlockData->m_LastResult = result;
        if (stopwatch)
            m_Context->GetBehaviorStats().ExecutionTime += stopwatch->Current();
        // After a break the function is called again within the same step.
        if (result == ZMBR_BREAK) {
            HandleBreak();
            continue;
        }
        // The lowest bit decides whether the block runs again next step: a result of 1 keeps it
        // active, 0 or 2 does not.
        if (!(result & 1))
            m_Flags &= ~ZMBEHAVIOR_ACTIVE;
        return result;
    }
}

// The host sees the break; a reset it asks for meanwhile reaches the block
// as its own message.
void ZMBehavior::HandleBreak() {
    m_Context->SetInsideProcessing(TRUE);
    m_Context->CallUICallback(ZM_UICALLBACK_BREAK, 0, 0, 0);
    m_Context->SetInsideProcessing(FALSE);
    if (m_Context->IsResetRequested())
        CallCallbackFunction(ZMBEHAVIOR_CALLBACK_RESETINBREAK);
}

void ZMBehavior::QueueDelayedLink(ZMBehaviorLink *iLink) {
    // A countdown already under way is kept, so a link that fires again while waiting does not
    // start over.
    if (iLink->GetCountdown() == 0)
        iLink->SetCountdown(iLink->GetActivationDelay());
    // The flag says that the link is already in m_ActiveLinks; FinishStep clears it on taking the
    // link out.
    if (iLink->GetObjectFlags() & ZMBEHAVIORLINK_RESERVED)
        return;
    iLink->ModifyObjectFlags(ZMBEHAVIORLINK_RESERVED, 0);
    m_GraphData->m_ActiveLinks.PushBack(iLink);
    if (m_Context)
        ++m_Context->GetBehaviorStats().LinksDelayed;
}

void ZMBehavior::PrepareStep() {
    if (!m_GraphData)
        return;
    XArray<ZMBehaviorIO *> &sources = FiredSources();
    XArray<ZMBehaviorIO *> &targets = FiredTargets();
    sources.Resize(0);
    targets.Resize(0);
    // Links are only read here, and pins change after the loop. Otherwise a target switched on by
    // one link could be the source of a later one and carry the activation two links far in one
    // pass.
    XSArray<ZMBehaviorLink *> &links = m_GraphData->m_Links;
    for (int i = 0; i < links.Size(); ++i) {
        ZMBehaviorLink *link = links[i];
        if (m_Context)
            ++m_Context->GetBehaviorStats().LinksParsed;
        link->ModifyObjectFlags(0, ZMBEHAVIORLINK_ACTIVATEDLASTFRAME);
        ZMBehaviorIO *source = link->GetInBehaviorIO();
        if (!source || !source->IsActive())
            continue;
        sources.PushBack(source);
        link->ModifyObjectFlags(ZMBEHAVIORLINK_ACTIVATEDLASTFRAME, 0);
        if (link->GetActivationDelay())
            QueueDelayedLink(link);
        else if (link->GetOutBehaviorIO())
            targets.PushBack(link->GetOutBehaviorIO());
    }
    // Sources go off before targets go on, so a pin that is both ends up active.
    for (ZMBehaviorIO **source = sources.Begin(); source != sources.End(); ++source)
        (*source)->ModifyObjectFlags(0, ZM_BEHAVIORIO_ACTIVE);
    for (ZMBehaviorIO **target = targets.Begin(); target != targets.End(); ++target)
        (*target)->Activate();
    m_Flags &= ~ZMBEHAVIOR_INPUTSACTIVATED;
    XArray<ZMBehavior *> &heap = m_GraphData->m_PriorityHeap;
    ClearHeap(heap);
    XSArray<ZMBehavior *> &subs = m_GraphData->m_SubBehaviors;
    for (int i = 0; i < subs.Size(); ++i) {
        ZMBehavior *sub = subs[i];
        // Skipping this behavior keeps the graph from running itself.
        if (sub == this || !(sub->m_Flags & ZMBEHAVIOR_ACTIVE))
            continue;
        sub->m_Flags |= ZMBEHAVIOR_INHEAP;
        PushHeap(heap, sub);
    }
}

void ZMBehavior::ProcessSubOutputs(ZMBehavior *iSub) {
    if (!m_GraphData || !iSub)
        return;
    for (int o = 0; o < iSub->m_Outputs.Size(); ++o) {
        ZMBehaviorIO *output = iSub->m_Outputs[o];
        if (!output->IsActive())
            continue;
        // Switched off before its links are followed, so that one activation is passed on once.
        output->ModifyObjectFlags(0, ZM_BEHAVIORIO_ACTIVE);
        for (int l = 0; l < output->GetLinkCount(); ++l) {
            ZMBehaviorLink *link = output->GetLink(l);
            link->ModifyObjectFlags(ZMBEHAVIORLINK_ACTIVATEDLASTFRAME, 0);
            if (link->GetActivationDelay()) {
                QueueDelayedLink(link);
                continue;
            }
            ZMBehaviorIO *target = link->GetOutBehaviorIO();
            if (!target)
                continue;
            target->ModifyObjectFlags(ZM_BEHAVIORIO_ACTIVE, 0);
            ZMBehavior *owner = target->GetOwner();
            // A target on this graph or on an output pin just keeps its active flag; there is no
            // sub to queue for it.
            if (target->GetType() != ZM_BEHAVIORIO_IN || !owner || owner == this)
                continue;
            // A sub that is a graph is also told that its inputs were activated; its own
            // PrepareStep clears that flag.
            owner->m_Flags |=
                owner->m_GraphData ? ZMBEHAVIOR_ACTIVE | ZMBEHAVIOR_INPUTSACTIVATED : ZMBEHAVIOR_ACTIVE;
            if (!(owner->m_Flags & ZMBEHAVIOR_INHEAP)) {
                owner->m_Flags |= ZMBEHAVIOR_INHEAP;
                PushHeap(m_GraphData->m_PriorityHeap, owner);
            }
        }
    }
}

// Runs after the heap is empty, so what a delayed link activates here waits for the next step.
void ZMBehavior::FinishStep() {
    if (!m_GraphData)
        return;
    XArray<ZMBehaviorLink *> &active = m_GraphData->m_ActiveLinks;
    for (int i = 0; i < active.Size();) {
        ZMBehaviorLink *link = active[i];
        link->ModifyObjectFlags(ZMBEHAVIORLINK_ACTIVATEDLASTFRAME, 0);
        // The step that queued a link already counts: delay 1 goes to 0 and fires now, delay 2
        // fires at the end of the next step.
        WORD countdown = link->GetCountdown();
        link->SetCountdown(countdown > 0 ? countdown - 1 : 0);
        if (link->GetCountdown() > 0) {
            ++i;
            continue;
        }
        link->ModifyObjectFlags(0, ZMBEHAVIORLINK_RESERVED);
        if (ZMBehaviorIO *target = link->GetOutBehaviorIO())
            target->Activate();
        // The next link moves into position i, so i is not advanced.
        active.EraseAt(i);
    }
    m_Flags &= ~ZMBEHAVIOR_ACTIVE;
    // The graph stays active while a link is waiting or a sub is active or waits for a message.
    BOOL stays = active.Size() > 0;
    XSArray<ZMBehavior *> &subs = m_GraphData->m_SubBehaviors;
    for (int i = 0; i < subs.Size() && !stays; ++i)
        stays = (subs[i]->m_Flags & (ZMBEHAVIOR_ACTIVE | ZMBEHAVIOR_WAITSFORMESSAGE)) != 0;
    if (stays)
        m_Flags |= ZMBEHAVIOR_ACTIVE;
}

void ZMBehavior::ReportInfiniteLoop() {
    if (!m_Context)
        return;
    char text[kReportSize];
    const char *name = GetName();
    if (name) {
        ZMObject *owner = GetOwner();
        snprintf(text, sizeof(text), "ERROR : Infinite Loop Detected. Object %s : In Behavior %s:",
                 owner && owner->GetName() ? owner->GetName() : "?", name);
    } else {
        snprintf(text, sizeof(text), "ERROR : Infinite Loop Detected. Object ? : In Behavior ?");
    }
    m_Context->OutputToConsole(text, TRUE);
}

// The placeholder counts in the size, so more than 1 means that a sub is queued; index 1 has the
// highest priority.
ZMBehavior *ZMBehavior::PeekQueuedSubBehavior() const {
    return m_GraphData && m_GraphData->m_PriorityHeap.Size() > 1 ? m_GraphData->m_PriorityHeap[1] : nullptr;
}

ZMBehavior *ZMBehavior::PopQueuedSubBehavior() {
    return m_GraphData ? PopHeap(m_GraphData->m_PriorityHeap) : nullptr;
}

// Goes down through the sub-graphs as well. Without a graph the count is 0, so m_GraphData is not
// touched.
void ZMBehavior::ResetExecutionTime() {
    m_LastExecutionTime = 0;
    m_Flags &= ~ZMBEHAVIOR_EXECUTEDTHISFRAME;
    for (int i = 0; i < GetSubBehaviorCount(); ++i)
        m_GraphData->m_SubBehaviors[i]->ResetExecutionTime();
}
