/*
 * Keeps one link pointer for the whole program and forwards the core's behavior calls through it.
 * Each forwarding function checks its object arguments, the link and the service's own pointer,
 * then calls the service or falls back to 0, null or doing nothing. The link is read again on
 * every call, so a newly set one serves the next call.
 */
#include "engine/core/ZMBehaviorLibraryLink.h"

namespace {

// Only the address is kept, so a member filled in later in the same record is seen too.
const ZMBehaviorLibraryLink *g_Link = nullptr;

} // namespace

void ZMSetBehaviorLibraryLink(const ZMBehaviorLibraryLink *iLink) {
    g_Link = iLink;
}

const ZMBehaviorLibraryLink *ZMGetBehaviorLibraryLink() {
    return g_Link;
}

ZMDWORD ZMLinkGetBehaviorFlags(ZMObject *iBehavior) {
    // The whole && chain is the condition of ?:, and it stops at the first null, so g_Link is not
    // dereferenced before it is tested.
    return iBehavior && g_Link && g_Link->GetBehaviorFlags ? g_Link->GetBehaviorFlags(iBehavior) : 0;
}

ZMDWORD ZMLinkModifyBehaviorFlags(ZMObject *iBehavior, ZMDWORD iAdd, ZMDWORD iRemove) {
    // A result of 0 can mean that nothing was changed, not only that no flags remain.
    return iBehavior && g_Link && g_Link->ModifyBehaviorFlags
               ? g_Link->ModifyBehaviorFlags(iBehavior, iAdd, iRemove)
               : 0;
}

int ZMLinkGetBehaviorType(ZMObject *iBehavior) {
    // The fallback 0 equals a building block's type, so callers cannot tell the two cases apart.
    return iBehavior && g_Link && g_Link->GetBehaviorType ? g_Link->GetBehaviorType(iBehavior) : 0;
}

ZMObject *ZMLinkGetBehaviorOwner(ZMObject *iBehavior) {
    return iBehavior && g_Link && g_Link->GetBehaviorOwner ? g_Link->GetBehaviorOwner(iBehavior) : nullptr;
}

ZMObject *ZMLinkGetBehaviorOutput(ZMObject *iBehavior, int iPosition) {
    return iBehavior && g_Link && g_Link->GetBehaviorOutput ? g_Link->GetBehaviorOutput(iBehavior, iPosition)
                                                            : nullptr;
}

ZMObject *ZMLinkGetBehaviorParent(ZMObject *iBehavior) {
    return iBehavior && g_Link && g_Link->GetBehaviorParent ? g_Link->GetBehaviorParent(iBehavior) : nullptr;
}

ZMObject *ZMLinkGetBehaviorOwnerScript(ZMObject *iBehavior) {
    return iBehavior && g_Link && g_Link->GetBehaviorOwnerScript ? g_Link->GetBehaviorOwnerScript(iBehavior)
                                                                 : nullptr;
}

void ZMLinkActivateBehavior(ZMObject *iBehavior, BOOL iActivate, BOOL iReset) {
    if (iBehavior && g_Link && g_Link->ActivateBehavior)
        g_Link->ActivateBehavior(iBehavior, iActivate, iReset);
}

void ZMLinkCallSubBehaviorsCallback(ZMObject *iBehavior, ZMDWORD iMessage) {
    // The null prototype addresses the building blocks of every prototype; the callback's result
    // is dropped.
    if (iBehavior && g_Link && g_Link->CallSubBehaviorsCallback)
        g_Link->CallSubBehaviorsCallback(iBehavior, iMessage, nullptr);
}

void ZMLinkAddExecutedObject(ZMContext *iContext, ZMObject *iObject) {
    if (iContext && iObject && g_Link && g_Link->AddExecutedObject)
        g_Link->AddExecutedObject(iContext, iObject);
}

void ZMLinkAddObjectNextFrame(ZMContext *iContext, ZMObject *iObject) {
    if (iContext && iObject && g_Link && g_Link->AddObjectNextFrame)
        g_Link->AddObjectNextFrame(iContext, iObject);
}

void ZMLinkRemoveObjectNextFrame(ZMContext *iContext, ZMObject *iObject) {
    if (iContext && iObject && g_Link && g_Link->RemoveObjectNextFrame)
        g_Link->RemoveObjectNextFrame(iContext, iObject);
}
