/*
 * Lets a test object stand in for a behavioral object by way of a table of plain functions that
 * forward to its methods. Constructing a Calls object installs the table and destroying it puts
 * the former one back, so nested Calls objects must end in reverse order. AddScript keeps the list
 * sorted, and ExecuteBehaviors runs it in that order.
 */
#include "engine/testing/behavior/ZMTestScriptOwner.h"

#include "engine/core/ZMContext.h"

#include <algorithm>
#include <new>

namespace {

ZMTestScriptOwner *AsOwner(ZMObject *iObject) {
    // The cast is unchecked, so while the table is installed each object passed through it must be
    // a ZMTestScriptOwner.
    return static_cast<ZMTestScriptOwner *>(iObject);
}

const ZMBehavioralObjectCalls kCalls = {
    .GetPriority = [](ZMObject *iObject) { return AsOwner(iObject)->GetPriority(); },
    .GetScriptCount = [](ZMObject *iObject) { return AsOwner(iObject)->GetScriptCount(); },
    .GetScript = [](ZMObject *iObject, int iPos) -> ZMObject * { return AsOwner(iObject)->GetScript(iPos); },
    .ExecuteBehaviors = [](ZMObject *iObject, float iDelta) { AsOwner(iObject)->ExecuteBehaviors(iDelta); },
    .GetExecutionTime = [](ZMObject *iObject) { return AsOwner(iObject)->GetExecutionTime(); },
    .SetExecutionTime = [](ZMObject *iObject, float iTime) { AsOwner(iObject)->SetExecutionTime(iTime); },
};

} // namespace

ZMTestScriptOwner *ZMTestScriptOwner::Create(ZMContext *iContext, const char *iName) {
    void *block = ZMAllocateObjectBlock(iContext, sizeof(ZMTestScriptOwner));
    return new (block) ZMTestScriptOwner(iContext, iName);
}

void ZMTestScriptOwner::AddScript(ZMBehavior *iScript) {
    iScript->SetType(ZMBEHAVIORTYPE_SCRIPT);
    iScript->SetOwner(this);
    m_Scripts.push_back(iScript);
    // Higher priorities come first and equal ones keep the order they were added in: with 5 and 0
    // listed, another 5 lands between them. A priority changed later takes effect only at the next
    // AddScript.
    std::stable_sort(m_Scripts.begin(), m_Scripts.end(),
                     [](ZMBehavior *a, ZMBehavior *b) { return a->GetPriority() > b->GetPriority(); });
}

void ZMTestScriptOwner::ExecuteBehaviors(float iDeltaTime) {
    BOOL active = FALSE;
    for (ZMBehavior *script : m_Scripts) {
        if (!script->IsActive())
            continue;
        active = TRUE;
        script->Execute(iDeltaTime);
        // After a reset request the remaining scripts are skipped, and so is the removal below.
        if (m_Context->IsResetRequested())
            return;
    }
    // Activity is noted before each script runs, so one that comes to rest during this frame still
    // keeps the owner listed until the next. An owner without scripts asks to leave at once.
    if (!active)
        ZMGetBehaviorManager(m_Context)->RemoveObjectNextFrame(this);
}

ZMTestScriptOwner::Calls::Calls() : m_Previous(ZMGetBehavioralObjectCalls()) {
    ZMSetBehavioralObjectCalls(&kCalls);
}

ZMTestScriptOwner::Calls::~Calls() {
    ZMSetBehavioralObjectCalls(m_Previous);
}
