#pragma once
// A message between behavioral objects: a type (an index into the message
// manager's table of type names), how it was sent, its sender, its
// destination and the parameters attached to it. A message is shared by
// reference count: the queue of the message manager and every object that
// received it hold one reference each, and the message goes when the last
// one is released, taking with it the parameters it was asked to destroy
// after use. Main thread only.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"

enum ZM_MESSAGE_SENDTYPE {
    // To every behavioral object of a class and its derived classes.
    ZM_MESSAGE_BROADCAST = 1,
    ZM_MESSAGE_SINGLE = 2,
    // To a group and, down through nested groups, its members.
    ZM_MESSAGE_GROUP = 3,
};

class ZMMessage {
public:
    // One reference, the creator's; no type yet, sent to one object.
    explicit ZMMessage(ZMContext *iContext = nullptr) : m_Context(iContext) {}
    ZMMessage(const ZMMessage &) = delete;
    ZMMessage &operator=(const ZMMessage &) = delete;

    // The new count.
    int AddRef() { return ++m_RefCount; }
    // The new count; at 0 the parameters are released and the message is gone.
    int Release();
    int GetRefCount() const { return m_RefCount; }
    ZMContext *GetContext() const { return m_Context; }

    int GetType() const { return m_Type; }
    void SetType(int iType) { m_Type = iType; }
    int GetSendType() const { return m_SendType; }
    void SetSendType(int iSendType) { m_SendType = iSendType; }
    // 0 for none.
    void SetSender(ZMObject *iSender);
    void SetRecipient(ZMObject *iRecipient);
    // The destination object, null for a broadcast or a missing object.
    ZMObject *GetRecipient() const;
    // ZMERR_INVALIDPARAMETER unless the class is ZMCID_BEOBJECT or derives from it.
    ZMERROR SetBroadcastClass(ZM_CLASSID iClass);
    // The object's id, or the class of a broadcast.
    ZM_ID GetDestination() const { return m_Destination; }
    ZM_ID GetSenderID() const { return m_Sender; }

    // Parameters (objects of ZMCID_PARAMETER or derived), by id. With
    // iDeleteAfterUse the parameter is flagged ZM_PARAMETEROUT_DELETEAFTERUSE
    // and destroyed with the message; without, that flag is cleared.
    ZMERROR AddParameter(ZMObject *iParameter, BOOL iDeleteAfterUse);
    // The first occurrence; ZMERR_INVALIDPARAMETER for none or without parameters.
    ZMERROR RemoveParameter(ZMObject *iParameter);
    int GetParameterCount() const { return m_Parameters ? m_Parameters->Size() : 0; }
    // Null outside the list or for a parameter that no longer exists.
    ZMObject *GetParameter(int iPosition) const;
    // Destroys the parameters flagged for deletion after use and forgets every one.
    void ReleaseParameters();

private:
    ~ZMMessage();

    int m_RefCount = 1;
    int m_Type = -1;
    XArray<ZM_ID> *m_Parameters = nullptr;
    int m_SendType = ZM_MESSAGE_SINGLE;
    ZM_ID m_Sender = 0;
    ZM_ID m_Destination = 0;
    ZMContext *m_Context;
};
