/*
 * Manages a behavior's flags and kind, its place under an owner and a parent graph, its reset, and
 * what goes along when it is copied or deleted. Owner, parent and target parameter are kept as ids
 * and looked up at use, while pins, links and sub-behaviors are plain pointers. SetOwner, Reset
 * and PrepareCopyDependencies work down through the sub-behaviors; GetOwnerScript and
 * IsActiveInScene climb the parent chain under a step limit. Blocks hear of owner changes and
 * deletion through CallCallbackFunction, and their answer can stop an owner change.
 */
#include "engine/behavior/ZMBehavior.h"

#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMPooledNew.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMStateChunk.h"

namespace {

// The callback result that SetOwner reports on the console; other failures are only returned.
constexpr ZMERROR kLockedBehavior = 6;
// The flags a reset clears. A behavior left queued at the iteration limit
// is queued no more: keeping the mark would keep it off its graph's heap.
constexpr ZMDWORD kResetFlags = ZMBEHAVIOR_INPUTSACTIVATED | ZMBEHAVIOR_WAITSFORMESSAGE |
                                ZMBEHAVIOR_DEACTIVATENEXTFRAME | ZMBEHAVIOR_RESETNEXTFRAME |
                                ZMBEHAVIOR_ACTIVATENEXTFRAME | ZMBEHAVIOR_INHEAP;

// Passes the running dependency pass on to each element; null entries are skipped.
template <class T> void PrepareAll(const XSArray<T *> &iArray, ZMDependencyContext &iContext) {
    for (int i = 0; i < iArray.Size(); ++i)
        if (iArray[i])
            iArray[i]->PrepareCopyDependencies(iContext, TRUE);
}

// Compares addresses after converting each element to ZMObject, so T has to be a complete type
// here. A null iObject matches only a null entry.
template <class T> BOOL Holds(const XSArray<T *> &iArray, ZMObject *iObject) {
    for (int i = 0; i < iArray.Size(); ++i)
        if (static_cast<ZMObject *>(iArray[i]) == iObject)
            return TRUE;
    return FALSE;
}

} // namespace

ZM_DEFINE_CLASS(ZMBehavior, ZMCID_BEHAVIOR, "Behavior");

// Block data exists from the start because the default flags describe a building block; graph data
// stays null until the behavior becomes a graph.
ZMBehavior::ZMBehavior(ZMContext *iContext, const char *iName)
    : ZMSceneObject(iContext, iName), m_BlockData(ZMPooledNew<ZMBehaviorBlockData>()) {}

ZMBehavior::~ZMBehavior() {
    ZMDeleteStateChunk(m_InterfaceChunk);
    ZMPooledDelete(m_BlockData);
    ZMPooledDelete(m_GraphData);
}

void ZMBehavior::Register() {
    ZMClassRegisterAssociatedParameter(m_ClassID, GUID_BEHAVIOR);
    ZMClassRegisterDefaultOptions(m_ClassID, ZM_CLASS_NONAMECHECK);
}

// Removal is applied after adding, so a bit named in both ends up cleared: from 0, adding 0x11 and
// removing 0x10 leaves 0x1.
ZMDWORD ZMBehavior::ModifyFlags(ZMDWORD iAdd, ZMDWORD iRemove) {
    m_Flags = (m_Flags | iAdd) & ~iRemove;
    return m_Flags;
}

// The building block bit is tested first and wins over the script bit: flags 0x8002 give a
// building block, 0x2 a script, 0 a graph.
ZMBEHAVIOR_TYPE ZMBehavior::GetType() const {
    if (m_Flags & ZMBEHAVIOR_BUILDINGBLOCK)
        return ZMBEHAVIORTYPE_BUILDINGBLOCK;
    return (m_Flags & ZMBEHAVIOR_SCRIPT) ? ZMBEHAVIORTYPE_SCRIPT : ZMBEHAVIORTYPE_GRAPH;
}

void ZMBehavior::SetType(ZMBEHAVIOR_TYPE iType) {
    if (iType == ZMBEHAVIORTYPE_SCRIPT)
        m_Flags |= ZMBEHAVIOR_SCRIPT;
}

// A script's owner keeps its scripts in priority order.
void ZMBehavior::SetPriority(int iPriority) {
    // Stored before the sorting below, which compares the new value.
    m_Priority = iPriority;
    if (ZMBehavior *parent = GetParent())
        parent->SortSubs();
    else if ((m_Flags & ZMBEHAVIOR_SCRIPT) && ZMIsChildClassOf(GetOwner(), ZMCID_BEOBJECT))
        static_cast<ZMBeObject *>(GetOwner())->SortScripts();
}

ZMObject *ZMBehavior::GetOwner() const {
    return m_Owner ? ZMGetObject(m_Owner) : nullptr;
}

// The id may resolve to an object of another class, so the class is checked before the cast; such
// an object counts as no parent.
ZMBehavior *ZMBehavior::GetParent() const {
    ZMObject *parent = m_Parent ? ZMGetObject(m_Parent) : nullptr;
    return ZMIsChildClassOf(parent, ZMCID_BEHAVIOR) ? static_cast<ZMBehavior *>(parent) : nullptr;
}

void ZMBehavior::SetParent(ZMBehavior *iParent) {
    if (iParent)
        m_Parent = iParent->GetID();
}

// A script without a parent is its own answer, since the climb starts at this behavior.
ZMBehavior *ZMBehavior::GetOwnerScript() const {
    const ZMBehavior *top = this;
    for (int depth = 0; ZMBehavior *parent = top->GetParent(); ++depth) {
        // Two kinds of loop end here: one that comes back to this behavior, and one further up
        // that never does, which only the depth limit catches.
        if (parent == this || depth > 4096)
            return nullptr;
        top = parent;
    }
    return (top->m_Flags & ZMBEHAVIOR_SCRIPT) ? const_cast<ZMBehavior *>(top) : nullptr;
}

BOOL ZMBehavior::IsActiveInScene(ZMScene *iScene) const {
    ZMObject *owner = GetOwner();
    if (!owner)
        return FALSE;
    // A level's behavior needs no scene, so this comes before the test for a null iScene.
    if (ZMIsChildClassOf(owner, ZMCID_LEVEL))
        return TRUE;
    if (!iScene || !ZMIsChildClassOf(owner, ZMCID_SCENEOBJECT) ||
        !static_cast<ZMSceneObject *>(owner)->IsInScene(iScene))
        return FALSE;
    ZMBehavior *top = const_cast<ZMBehavior *>(this);
    // The walk visits this behavior first and then each graph above it, so the last value written
    // to top is the topmost one. The scene entry is looked up for that one, not for the
    // sub-behavior.
    ZMWalkUpBehaviors(top, [&top](ZMBehavior *iBehavior) { top = iBehavior; });
    return (iScene->GetObjectFlags(top) & ZM_SCENEENTRY_ACTIVE) != 0;
}

ZMERROR ZMBehavior::SetOwner(ZMObject *iOwner, BOOL iCallbacks) {
    ZMObject *previous = GetOwner();
    // An unchanged owner sends this behavior no callbacks, but the sub-behaviors are still passed
    // through, as one of them may have a different owner. Their results do not affect the return
    // value.
    if (iOwner == previous) {
        for (int i = 0; i < GetSubBehaviorCount(); ++i)
            m_GraphData->m_SubBehaviors[i]->SetOwner(iOwner, iCallbacks);
        return ZMERR_OK;
    }
    ZMERROR result = ChangeOwner(iOwner, iCallbacks);
    if (result == ZMERR_OK) {
        // The order runs from the top down: this behavior has its new owner before its locals and
        // sub-behaviors are told.
        TellLocalsTheirOwner();
        for (int i = 0; i < GetSubBehaviorCount() && result == ZMERR_OK; ++i)
            result = m_GraphData->m_SubBehaviors[i]->SetOwner(iOwner, iCallbacks);
        // One refusing sub-behavior undoes the whole change, including siblings that had already
        // accepted. With three sub-behaviors and the second refusing, the third is never asked,
        // and all of them are set to the previous owner.
        if (result != ZMERR_OK)
            RestoreOwner(previous);
    }
    if (result == kLockedBehavior && m_Context)
        m_Context->OutputToConsole("Cannot add or move behavior, because the behavior is locked.", TRUE);
    return result;
}

// A block that refuses its new owner keeps the one it had.
ZMERROR ZMBehavior::ChangeOwner(ZMObject *iOwner, BOOL iCallbacks) {
    ZM_ID previous = m_Owner;
    // Detach is sent while m_Owner still names the old owner, so the callback can reach it through
    // GetOwner. A refusal here returns with nothing changed.
    if (iCallbacks && previous) {
        ZMERROR result = CallCallbackFunction(ZMBEHAVIOR_CALLBACK_DETACH);
        if (result != ZMERR_OK)
            return result;
    }
    // Set before Attach is sent, so that the callback finds the new owner. With a null owner there
    // is nothing to attach to, and Detach is the only message sent.
    m_Owner = iOwner ? iOwner->GetID() : 0;
    if (!iCallbacks || !iOwner)
        return ZMERR_OK;
    ZMERROR result = CallCallbackFunction(ZMBEHAVIOR_CALLBACK_ATTACH);
    if (result != ZMERR_OK) {
        m_Owner = previous;
        // The block has already been told Detach, so it is attached to its old owner again. The
        // result of this second call is not used; the caller gets the refusal.
        if (previous)
            CallCallbackFunction(ZMBEHAVIOR_CALLBACK_ATTACH);
    }
    return result;
}

// Writes the owner down the whole graph without callbacks, so no block can refuse the way back.
void ZMBehavior::RestoreOwner(ZMObject *iOwner) {
    m_Owner = iOwner ? iOwner->GetID() : 0;
    TellLocalsTheirOwner();
    for (int i = 0; i < GetSubBehaviorCount(); ++i)
        m_GraphData->m_SubBehaviors[i]->RestoreOwner(iOwner);
}

void ZMBehavior::TellLocalsTheirOwner() {
    for (int i = 0; i < m_LocalParameters.Size(); ++i)
        m_LocalParameters[i]->SetOwner(this);
}

// Takes ownership: the chunk is released by the next change or by the destructor. Passing the
// chunk already held must not release it, hence the comparison.
void ZMBehavior::SetInterfaceChunk(ZMStateChunk *iChunk) {
    if (iChunk != m_InterfaceChunk)
        ZMDeleteStateChunk(m_InterfaceChunk);
    m_InterfaceChunk = iChunk;
}

void ZMBehavior::SetFunction(ZMBEHAVIORFCT iFunction) {
    if (m_BlockData)
        m_BlockData->m_Function = iFunction;
}

// Null means either no block data or a function that was not set; GetBlockData tells the two
// apart.
ZMBEHAVIORFCT ZMBehavior::GetFunction() const {
    return m_BlockData ? m_BlockData->m_Function : nullptr;
}

void ZMBehavior::SetCallbackFunction(ZMBEHAVIORFCT iCallback) {
    if (m_BlockData)
        m_BlockData->m_Callback = iCallback;
}

void ZMBehavior::SetPrototypeGuid(ZMGUID iGuid) {
    if (m_BlockData)
        m_BlockData->m_PrototypeGuid = iGuid;
}

ZMGUID ZMBehavior::GetPrototypeGuid() const {
    return m_BlockData ? m_BlockData->m_PrototypeGuid : ZMGUID();
}

ZMDWORD ZMBehavior::GetVersion() const {
    return m_BlockData ? m_BlockData->m_Version : 0;
}

void ZMBehavior::SetVersion(ZMDWORD iVersion) {
    if (m_BlockData)
        m_BlockData->m_Version = iVersion;
}

// The reset comes first because it leaves the active bit alone, and the bit is then set as asked.
// A flag word of 0 forces a reset even when none is requested.
void ZMBehavior::Activate(BOOL iActive, BOOL iReset) {
    if (iReset || m_Flags == 0)
        Reset();
    if (iActive)
        m_Flags |= ZMBEHAVIOR_ACTIVE;
    else
        m_Flags &= ~ZMBEHAVIOR_ACTIVE;
}

void ZMBehavior::Reset() {
    if (m_GraphData) {
        for (int i = 0; i < m_GraphData->m_Links.Size(); ++i)
            m_GraphData->m_Links[i]->SetCountdown(m_GraphData->m_Links[i]->GetActivationDelay());
        // The mark has to be cleared while the list still names these links; once it is emptied
        // they can no longer be found through it.
        XArray<ZMBehaviorLink *> &active = m_GraphData->m_ActiveLinks;
        for (ZMBehaviorLink **link = active.Begin(); link != active.End(); ++link)
            (*link)->ModifyObjectFlags(0, ZMBEHAVIORLINK_RESERVED);
        active.Resize(0);
        // Activate with a reset calls Reset on the sub-behavior, so the whole graph below is reset
        // and left inactive.
        for (int i = 0; i < m_GraphData->m_SubBehaviors.Size(); ++i)
            m_GraphData->m_SubBehaviors[i]->Activate(FALSE, TRUE);
    }
    for (int i = 0; i < m_Inputs.Size(); ++i)
        m_Inputs[i]->ModifyObjectFlags(0, ZM_BEHAVIORIO_ACTIVE);
    for (int i = 0; i < m_Outputs.Size(); ++i)
        m_Outputs[i]->ModifyObjectFlags(0, ZM_BEHAVIORIO_ACTIVE);
    // The active and script bits survive: flags 0x100003 (active, script, in heap) become
    // 0x80000003.
    m_Flags = (m_Flags & ~kResetFlags) | ZMBEHAVIOR_WASRESET;
    // A script starts again at its first input. This must follow the clearing of the pins and
    // flags above, which would otherwise wipe out the activation just made.
    if (m_Flags & ZMBEHAVIOR_SCRIPT)
        ActivateInput(0, TRUE);
}

// Behavioral objects drop their deleted scripts themselves.
void ZMBehavior::PreDelete() {
    ZMSceneObject::PreDelete();
    if (m_Flags & ZMBEHAVIOR_SCRIPT) {
        ZMObject *owner = GetOwner();
        if (ZMIsChildClassOf(owner, ZMCID_BEOBJECT) && !(owner->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
            static_cast<ZMBeObject *>(owner)->RemoveScript(GetID());
        return;
    }
    // The parent's list holds plain pointers, so this entry must go before the object does. A
    // parent that is being deleted too is left untouched.
    ZMBehavior *parent = GetParent();
    if (parent && !(parent->GetObjectFlags() & ZM_OBJECT_TOBEDELETED) && parent->m_GraphData)
        parent->m_GraphData->m_SubBehaviors.Remove(this);
}

ZMERROR ZMBehavior::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    ZMERROR result = ZMSceneObject::PrepareCopyDependencies(iContext, iCaller);
    // Any other result from the base class ends the call before callbacks are sent or held objects
    // are visited.
    if (result != ZMERR_OK)
        return result;
    if (iContext.m_Mode == ZM_DEPENDENCIES_COLLECT) {
        if (ZMObject *owner = GetOwner())
            owner->PrepareCopyDependencies(iContext, TRUE);
    } else if (iContext.m_Mode == ZM_DEPENDENCIES_DELETE) {
        // Detach goes only to a behavior that has an owner, and before Delete. Both are sent
        // before the pins and parameters below are visited.
        if (m_Owner)
            CallCallbackFunction(ZMBEHAVIOR_CALLBACK_DETACH);
        CallCallbackFunction(ZMBEHAVIOR_CALLBACK_DELETE);
    }
    // The target parameter is held by id outside the input parameter array, so it needs its own
    // step.
    if (ZMParameterIn *target = GetTargetParameter())
        target->PrepareCopyDependencies(iContext, TRUE);
    PrepareAll(m_Inputs, iContext);
    PrepareAll(m_Outputs, iContext);
    if (m_GraphData) {
        PrepareAll(m_GraphData->m_Links, iContext);
        PrepareAll(m_GraphData->m_SubBehaviors, iContext);
        PrepareAll(m_GraphData->m_Operations, iContext);
    }
    PrepareAll(m_InputParameters, iContext);
    PrepareAll(m_OutputParameters, iContext);
    PrepareAll(m_LocalParameters, iContext);
    return ZMERR_OK;
}

BOOL ZMBehavior::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    switch (iClass) {
    case ZMCID_PARAMETERIN:
        // The target parameter is not in the array and is matched by its id; the null test
        // protects the GetID call.
        return Holds(m_InputParameters, iObject) || (iObject && iObject->GetID() == m_TargetParameter);
    case ZMCID_PARAMETEROUT:
        return Holds(m_OutputParameters, iObject);
    case ZMCID_PARAMETERLOCAL:
        return Holds(m_LocalParameters, iObject);
    case ZMCID_BEHAVIORIO:
        return Holds(m_Inputs, iObject) || Holds(m_Outputs, iObject);
    case ZMCID_PARAMETEROPERATION:
        return m_GraphData && Holds(m_GraphData->m_Operations, iObject);
    case ZMCID_BEHAVIOR:
        return m_GraphData && Holds(m_GraphData->m_SubBehaviors, iObject);
    case ZMCID_BEHAVIORLINK:
        // A link counts as used when it is listed in the graph or is still counting down. The cast
        // relies on iClass truly describing iObject.
        return m_GraphData && (Holds(m_GraphData->m_Links, iObject) ||
                               m_GraphData->m_ActiveLinks.IsHere(static_cast<ZMBehaviorLink *>(iObject)));
    default:
        return ZMSceneObject::IsObjectUsed(iObject, iClass);
    }
}

void ZMRegisterBehaviorClasses() {
    ZMClassRegisterOf<ZMBehavior>(ZMCID_SCENEOBJECT);
    ZMClassRegisterOf<ZMBehaviorIO>(ZMCID_OBJECT);
    ZMClassRegisterOf<ZMBehaviorLink>(ZMCID_OBJECT);
}

// With priorities 10 and 3 the result is 3 - 10 = -7, so the behavior with priority 10 sorts
// first.
int ZMBehaviorPriorityCompare(const ZMBehavior *iFirst, const ZMBehavior *iSecond) {
    return iFirst && iSecond ? iSecond->GetPriority() - iFirst->GetPriority() : 0;
}

int ZMBehaviorPriorityCompare(const void *iFirst, const void *iSecond) {
    if (!iFirst || !iSecond)
        return 0;
    // Each argument points to an array element, so one dereference gives the behavior. The typed
    // overload is the better match for these pointers, so this does not call itself, and it also
    // handles null elements.
    return ZMBehaviorPriorityCompare(*static_cast<ZMBehavior *const *>(iFirst),
                                     *static_cast<ZMBehavior *const *>(iSecond));
}
