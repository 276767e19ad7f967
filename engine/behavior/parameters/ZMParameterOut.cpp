/*
 * Adds two flows to a plain parameter: an updating read first runs the operation that owns the
 * output, and a successful write pushes the value on to the destinations. DataChanged does the
 * pushing, and the write methods lead to it. Two flags hold it in check: m_Silent suppresses
 * pushes while a larger write is in progress, and m_Pushing stops a push that comes back round to
 * its origin.
 */
#include "engine/behavior/parameters/ZMParameterOut.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"

ZM_DEFINE_CLASS(ZMParameterOut, ZMCID_PARAMETEROUT, "Parameter Out");

void ZMParameterOut::Register() {}

ZMParameterOut::ZMParameterOut(ZMContext *iContext, const char *iName) : ZMParameter(iContext, iName) {}

ZMERROR ZMParameterOut::GetValue(void *oBuffer, BOOL iUpdate) {
    // The operation writes its result into this parameter, so it has to run before the base class
    // reads the value.
    if (iUpdate && (GetObjectFlags() & ZM_PARAMETEROUT_PARAMOP))
        ExecuteOwnerOperation();
    return ZMParameter::GetValue(oBuffer, iUpdate);
}

void *ZMParameterOut::GetReadDataPtr(BOOL iUpdate) {
    if (iUpdate && (GetObjectFlags() & ZM_PARAMETEROUT_PARAMOP))
        ExecuteOwnerOperation();
    return ZMParameter::GetReadDataPtr(iUpdate);
}

int ZMParameterOut::GetStringValue(char *oBuffer, BOOL iUpdate) {
    if (iUpdate && (GetObjectFlags() & ZM_PARAMETEROUT_PARAMOP))
        ExecuteOwnerOperation();
    return ZMParameter::GetStringValue(oBuffer, iUpdate);
}

ZMERROR ZMParameterOut::SetValue(const void *iBuffer, int iSize) {
    ZMERROR result = ZMParameter::SetValue(iBuffer, iSize);
    if (result == ZMERR_OK && !m_Silent)
        DataChanged();
    return result;
}

ZMERROR ZMParameterOut::SetStringValue(const char *iText) {
    // Silence keeps a SetValue made during the conversion from pushing. This method starts no push
    // of its own afterwards, unlike CopyValue.
    m_Silent = TRUE;
    ZMERROR result = ZMParameter::SetStringValue(iText);
    m_Silent = FALSE;
    return result;
}

ZMERROR ZMParameterOut::CopyValue(ZMParameter *iSource, BOOL iUpdate) {
    if (!iSource)
        return ZMERR_INVALIDPARAMETER;
    // The base copy may go through SetValue; silencing that leaves the single push below instead
    // of two.
    m_Silent = TRUE;
    ZMERROR result = ZMParameter::CopyValue(iSource, iUpdate);
    m_Silent = FALSE;
    if (result == ZMERR_OK)
        DataChanged();
    return result;
}

ZMERROR ZMParameterOut::DataChanged() {
    // In a ring where A feeds B, B feeds C and C feeds A, the push returning to A ends here, so
    // the chain does not recurse endlessly.
    if (m_Pushing)
        return ZMERR_OK;
    m_Pushing = TRUE;
    ZMERROR result = ZMERR_OK;
    // Destinations copy without update: the value is already current, and updating would ask the
    // owning operation to run again.
    for (int i = 0; i < m_Destinations.Size(); ++i)
        result = m_Destinations[i]->CopyValue(this, FALSE);
    m_Pushing = FALSE;
    return result;
}

BOOL ZMParameterOut::Feeds(ZMParameter *iParameter) const {
    return m_Destinations.IsHere(iParameter);
}

ZMERROR ZMParameterOut::AddDestination(ZMParameter *iDestination, BOOL iCheckType) {
    if (!iDestination)
        return ZMERR_INVALIDPARAMETER;
    // Inputs flagged ZM_PARAMETERIN_THIS are refused even when the caller waives the type check.
    if ((iDestination->GetObjectFlags() & ZM_PARAMETERIN_THIS) ||
        (iCheckType && !IsCompatibleWith(iDestination)))
        return ZMERR_INCOMPATIBLEPARAMETERS;
    // Refuses a direct two-way link: if A already feeds B, B cannot take A as a destination.
    // Longer rings are not detected here and rely on the guard in DataChanged.
    if (ZMClassIsChildOf(iDestination->GetClassID(), ZMCID_PARAMETEROUT) &&
        static_cast<ZMParameterOut *>(iDestination)->Feeds(this))
        return ZMERR_INVALIDPARAMETER;
    if (m_Destinations.IsHere(iDestination))
        return ZMERR_ALREADYPRESENT;
    m_Destinations.PushBack(iDestination);
    return ZMERR_OK;
}

void ZMParameterOut::RemoveDestination(ZMParameter *iDestination) {
    m_Destinations.Remove(iDestination);
}

ZMParameter *ZMParameterOut::GetDestination(int iIndex) const {
    return iIndex >= 0 && iIndex < m_Destinations.Size() ? m_Destinations[iIndex] : nullptr;
}

void ZMParameterOut::CheckPreDeletion() {
    ZMParameter::CheckPreDeletion();
    // Runs backwards so that a removal shifts only entries already visited.
    for (int i = m_Destinations.Size() - 1; i >= 0; --i)
        if (m_Destinations[i]->GetObjectFlags() & ZM_OBJECT_TOBEDELETED)
            m_Destinations.RemoveAt(m_Destinations.Begin() + i);
}

BOOL ZMParameterOut::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    for (int i = 0; i < m_Destinations.Size(); ++i)
        if (static_cast<ZMObject *>(m_Destinations[i]) == iObject)
            return TRUE;
    return ZMParameter::IsObjectUsed(iObject, iClass);
}

void ZMParameterOut::PreDelete() {
    ZMParameter::PreDelete();
    // An operation holds its output directly, so clearing its pointer is enough and no behavior's
    // output list is searched.
    if (m_Owner && m_Owner->GetClassID() == ZMCID_PARAMETEROPERATION) {
        static_cast<ZMParameterOperation *>(m_Owner)->ForgetParameter(this);
        return;
    }
    ZMWalkUpBehaviors(ZMAsBehavior(m_Owner), [this](ZMBehavior *iBehavior) {
        // A behavior that is itself being deleted is left alone.
        if (!(iBehavior->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
            iBehavior->RemoveOutputParameter(iBehavior->GetOutputParameterPosition(this));
    });
}

int ZMParameterOut::GetMemoryOccupation() {
    return ZMParameter::GetMemoryOccupation() + (m_Destinations.Size() ? 12 : 8);
}
