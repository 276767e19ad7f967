/*
 * Resolves an input to the parameter that finally feeds it and keeps its plug consistent. m_Source
 * holds either a parameter or another input, and the ZM_PARAMETERIN_SHARED flag alone tells which,
 * so SetDirectSource and ShareSourceWith change both together. GetValue and GetReadDataPtr look
 * the source up through GetRealSource at each call, so a replugged chain takes effect at once. A
 * type change can travel from the input back to its source in the parent graph.
 */
#include "engine/behavior/parameters/ZMParameterIn.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"

ZM_DEFINE_CLASS(ZMParameterIn, ZMCID_PARAMETERIN, "Parameter In");

void ZMParameterIn::Register() {}

ZMParameterIn::ZMParameterIn(ZMContext *iContext, const char *iName) : ZMObject(iContext, iName) {}

void ZMParameterIn::Enable(BOOL iEnable) {
    if (iEnable)
        ModifyObjectFlags(0, ZM_PARAMETERIN_DISABLED);
    else
        ModifyObjectFlags(ZM_PARAMETERIN_DISABLED, 0);
}

// A chain of shared inputs that loops ends once it comes back.
void ZMParameterIn::SetType(int iType, BOOL iUpdateSource, const char *iName) {
    ZMParameterManager *manager = ZMGetParameterManager(m_Context);
    for (ZMParameterIn *input = this; input;) {
        // An input that already has the type stops the walk before its name or source is touched.
        if (input->GetType() == iType)
            return;
        input->m_ParamType = manager ? manager->GetParameterTypeDescription(iType) : nullptr;
        if (iName)
            input->SetName(iName);
        ZMBehavior *owner = iUpdateSource ? ZMAsBehavior(input->m_Owner) : nullptr;
        ZMBehavior *graph = owner ? owner->GetParent() : nullptr;
        if (!graph)
            return;
        // Only a local owned by the parent graph follows; another kind of source keeps its type.
        if (!input->IsShared()) {
            if (ZMIsChildClassOf(input->m_Source, ZMCID_PARAMETERLOCAL)) {
                ZMParameterLocal *local = static_cast<ZMParameterLocal *>(input->m_Source);
                if (local->GetOwner() == graph) {
                    local->SetType(iType);
                    if (iName)
                        local->SetName(iName);
                }
            }
            return;
        }
        // The shared input must belong to the parent graph; the next round then looks one graph
        // further up, at that graph's own parent.
        ZMParameterIn *shared = input->GetSharedSource();
        input = shared && shared->m_Owner == graph && shared != this ? shared : nullptr;
    }
}

// An unknown GUID becomes type -1, which leaves the input without type.
void ZMParameterIn::SetGUID(ZMGUID iGuid, BOOL iUpdateSource, const char *iName) {
    ZMParameterManager *manager = ZMGetParameterManager(m_Context);
    SetType(manager ? manager->GuidToType(iGuid) : -1, iUpdateSource, iName);
}

// A source fits when one type derives from the other, or when both hold
// objects of related classes.
BOOL ZMParameterIn::AcceptsSourceType(const ZMParameterTypeDesc *iType) const {
    if (!iType)
        return TRUE;
    ZMParameterManager *manager = ZMGetParameterManager(m_Context);
    if (!manager)
        return iType == m_ParamType;
    // Both directions count: an enum derived from GUID_INT can feed an input of that type, and the
    // reverse.
    if (manager->IsDerivedFrom(GetType(), iType->m_Index) ||
        manager->IsDerivedFrom(iType->m_Index, GetType()))
        return TRUE;
    ZM_CLASSID own = m_ParamType ? m_ParamType->m_Cid : 0;
    return own && iType->m_Cid &&
           (ZMClassIsChildOf(own, iType->m_Cid) || ZMClassIsChildOf(iType->m_Cid, own));
}

ZMERROR ZMParameterIn::SetDirectSource(ZMParameter *iSource) {
    // A refused source leaves the input plugged as it was.
    if (iSource && !AcceptsSourceType(iSource->GetTypeDesc()))
        return ZMERR_INCOMPATIBLEPARAMETERS;
    ModifyObjectFlags(0, ZM_PARAMETERIN_SHARED);
    m_Source = iSource;
    return ZMERR_OK;
}

// Loops are not looked for here, since GetRealSource copes with them. A null input leaves the flag
// set and the source null, which reads as no source.
ZMERROR ZMParameterIn::ShareSourceWith(ZMParameterIn *iInput) {
    if (iInput && !AcceptsSourceType(iInput->GetTypeDesc()))
        return ZMERR_INCOMPATIBLEPARAMETERS;
    ModifyObjectFlags(ZM_PARAMETERIN_SHARED, 0);
    m_Source = iInput;
    return ZMERR_OK;
}

// Follows the shared inputs; a chain that loops (a composition may hold
// one) is broken, found by a second walker moving twice as fast.
ZMParameter *ZMParameterIn::GetRealSource() const {
    const ZMParameterIn *slow = this;
    const ZMParameterIn *fast = this;
    while (slow->IsShared()) {
        slow = slow->GetSharedSource();
        if (!slow)
            return nullptr;
        for (int step = 0; step < 2 && fast && fast->IsShared(); ++step)
            fast = fast->GetSharedSource();
        // Meeting on a shared input means a loop: with A sharing B and B sharing A, fast is back
        // on A after each round and slow joins it there in the second. Meeting on an unshared
        // input is just the end of the chain.
        if (fast == slow && slow->IsShared())
            return nullptr;
    }
    return slow->GetDirectSource();
}

ZMERROR ZMParameterIn::GetValue(void *oBuffer) {
    ZMParameter *source = GetRealSource();
    return source ? source->GetValue(oBuffer, TRUE) : ZMERR_NOTINITIALIZED;
}

void *ZMParameterIn::GetReadDataPtr() {
    ZMParameter *source = GetRealSource();
    return source ? source->GetReadDataPtr(TRUE) : nullptr;
}

void ZMParameterIn::PreDelete() {
    ZMObject::PreDelete();
    if (m_Owner && m_Owner->GetClassID() == ZMCID_PARAMETEROPERATION) {
        static_cast<ZMParameterOperation *>(m_Owner)->ForgetParameter(this);
        return;
    }
    ZMWalkUpBehaviors(ZMAsBehavior(m_Owner), [this](ZMBehavior *iBehavior) {
        // The input can be a behavior's target as well as one of its listed inputs, so both
        // references are dropped.
        if (iBehavior->GetTargetParameter() == this)
            iBehavior->RemoveTargetParameter();
        iBehavior->RemoveInputParameter(iBehavior->GetInputParameterPosition(this));
    });
}

void ZMParameterIn::CheckPreDeletion() {
    ZMObject::CheckPreDeletion();
    // The source goes in the same deletion, so the pointer is dropped before it dangles. The
    // shared flag stays as it is.
    if (m_Source && (m_Source->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
        m_Source = nullptr;
}

BOOL ZMParameterIn::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    return (iObject && iObject == m_Source) || ZMObject::IsObjectUsed(iObject, iClass);
}

int ZMParameterIn::GetMemoryOccupation() {
    return ZMObject::GetMemoryOccupation() + 12;
}
