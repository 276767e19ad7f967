/*
 * Implements messages that live by reference count and name their sender, destination and
 * parameters by id, so a destroyed object is found missing instead of leaving a dangling pointer.
 * The destination is an object id or, for a broadcast, a class id, and the send type alone tells
 * which. The parameter array is created by the first AddParameter and goes when it becomes empty
 * or is released.
 */
#include "engine/core/ZMMessage.h"

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"

namespace {

// Destroy flags of the parameters a message deletes after use.
constexpr ZMDWORD kParameterDestroyFlags = 3;

} // namespace

ZMMessage::~ZMMessage() {
    delete m_Parameters;
}

int ZMMessage::Release() {
    int count = --m_RefCount;
    if (count == 0) {
        // Must precede the delete: the destructor frees just the list and destroys no parameter.
        ReleaseParameters();
        delete this;
    }
    return count;
}

void ZMMessage::SetSender(ZMObject *iSender) {
    m_Sender = iSender ? iSender->GetID() : 0;
}

void ZMMessage::SetRecipient(ZMObject *iRecipient) {
    m_Destination = iRecipient ? iRecipient->GetID() : 0;
}

ZMObject *ZMMessage::GetRecipient() const {
    // A broadcast's destination is a class number; looked up as an object id it could find an
    // unrelated object.
    return m_Context && m_SendType != ZM_MESSAGE_BROADCAST ? m_Context->GetObject(m_Destination) : nullptr;
}

ZMERROR ZMMessage::SetBroadcastClass(ZM_CLASSID iClass) {
    if (!ZMClassIsChildOf(iClass, ZMCID_BEOBJECT))
        return ZMERR_INVALIDPARAMETER;
    m_Destination = static_cast<ZM_ID>(iClass);
    return ZMERR_OK;
}

ZMERROR ZMMessage::AddParameter(ZMObject *iParameter, BOOL iDeleteAfterUse) {
    if (!iParameter)
        return ZMERR_INVALIDPARAMETER;
    if (!m_Parameters)
        m_Parameters = new XArray<ZM_ID>;
    // The flag sits on the parameter, not in the message, so for one shared by two messages the
    // latest AddParameter decides.
    if (iDeleteAfterUse)
        iParameter->ModifyObjectFlags(ZM_PARAMETEROUT_DELETEAFTERUSE, 0);
    else
        iParameter->ModifyObjectFlags(0, ZM_PARAMETEROUT_DELETEAFTERUSE);
    m_Parameters->PushBack(iParameter->GetID());
    return ZMERR_OK;
}

ZMERROR ZMMessage::RemoveParameter(ZMObject *iParameter) {
    if (!iParameter || !m_Parameters)
        return ZMERR_INVALIDPARAMETER;
    m_Parameters->Erase(iParameter->GetID());
    if (m_Parameters->Size() == 0) {
        delete m_Parameters;
        m_Parameters = nullptr;
    }
    return ZMERR_OK;
}

ZMObject *ZMMessage::GetParameter(int iPosition) const {
    if (!m_Context || iPosition < 0 || iPosition >= GetParameterCount())
        return nullptr;
    return m_Context->GetObject((*m_Parameters)[iPosition]);
}

void ZMMessage::ReleaseParameters() {
    // A context being destroyed releases every object itself.
    for (int i = 0; m_Context && !m_Context->IsDestroying() && i < GetParameterCount(); ++i) {
        ZMObject *parameter = GetParameter(i);
        if (parameter && (parameter->GetObjectFlags() & ZM_PARAMETEROUT_DELETEAFTERUSE))
            m_Context->DestroyObject(parameter, kParameterDestroyFlags);
    }
    delete m_Parameters;
    m_Parameters = nullptr;
}
