#pragma once
// Carries named messages between behavioral objects. A message goes to one
// object, to a group (the group and, down through nested groups, its
// members), or to every behavioral object of a class. Messages posted
// during a frame are queued and delivered together at the end of the
// frame's process step: every destination that waits for messages and is
// active in the current scene keeps the message as one of its last-frame
// messages until the next delivery, and behaviors that wait for the
// message's type on a destination have the output they named activated.
// Message types are indices into a table of names, "OnClick" (0) and
// "OnDblClick" (1) first. Main thread only.

#include "engine/core/ZMBaseManager.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XBitArray.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/containers/XString.h"

class ZMBeObject;
class ZMMessage;

constexpr ZMGUID ZM_MESSAGEMANAGER_GUID(0x466A0FAC, 0);
// The parameter type that holds a message type.
constexpr ZMGUID ZM_GUID_MESSAGE(0x03881E12, 0x5BA34E2B);

// A behavior waiting for a message type on an object.
struct ZMMessageWaitEntry {
    ZMBeObject *m_Object;
    // The waiting behavior and the output to activate (a behavior IO, or null).
    ZMObject *m_Behavior;
    ZMObject *m_Output;
};

class ZMMessageManager : public ZMBaseManager {
public:
    // Registers itself with the context.
    explicit ZMMessageManager(ZMContext *iContext);
    ~ZMMessageManager() override;

    // The names of the message types in use by the objects the file saves, or null.
    ZMStateChunk *SaveData(ZMFile *iFile) override;
    // Known names keep their index, new ones are appended, and the file
    // renumbers the values it loaded.
    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *iFile) override;
    ZMERROR PreClearAll() override;
    // The delivery of the frame's messages.
    ZMERROR PostProcess() override;
    ZMERROR OnReset() override;
    // Waits on objects or outputs about to be deleted go.
    ZMERROR SequenceToBeDeleted(ZM_ID *iObjectIds, int iCount) override;
    ZMDWORD GetValidFunctionsMask() override;

    // Message types. Names compare case-sensitively.
    // The name's index, appended when new; -1 for no name, "" and "NULL" in any case.
    int AddMessageType(const char *iName);
    // Null outside the table.
    const char *GetMessageTypeName(int iType) const;
    int GetMessageTypeCount() const { return m_TypeNames.Size(); }
    // No uniqueness check; nothing outside the table.
    void SetMessageTypeName(int iType, const char *iName);
    void RenameMessageType(const char *iName, const char *iNewName);

    // Sending: the queued message, which the caller holds no reference to
    // and which stays valid until the end of the next delivery; null when
    // nothing was queued (a negative type, or no group).
    ZMMessage *SendMessageSingle(int iType, ZMObject *iDestination, ZMObject *iSender = nullptr);
    ZMMessage *SendMessageToGroup(int iType, ZMObject *iGroup, ZMObject *iSender = nullptr);
    ZMMessage *BroadcastMessage(int iType, ZM_CLASSID iClass, ZMObject *iSender = nullptr);
    // Queues the message with one more reference; ZMERR_INVALIDPARAMETER for
    // none or a negative type.
    ZMERROR PostMessage(ZMMessage *iMessage);

    // Waits: the behavior's output at the position is activated when the
    // message type reaches the object. ZMERR_INVALIDMESSAGE for a type
    // outside the table, ZMERR_INVALIDPARAMETER for no behavior,
    // ZMERR_ALREADYPRESENT when the behavior already waits with that output.
    ZMERROR RegisterWait(int iType, ZMObject *iBehavior, int iOutput, ZMBeObject *iObject);
    ZMERROR RegisterWait(const char *iType, ZMObject *iBehavior, int iOutput, ZMBeObject *iObject);
    // ZMERR_INVALIDMESSAGE for a type outside the table, else ZMERR_OK.
    ZMERROR UnRegisterWait(int iType, ZMObject *iBehavior, int iOutput);
    ZMERROR UnRegisterWait(const char *iType, ZMObject *iBehavior, int iOutput);
    // The waits of a type, null when it has none.
    const XArray<ZMMessageWaitEntry> *GetWaitList(int iType) const;
    int GetQueuedMessageCount() const { return m_Queue.Size(); }

private:
    typedef XArray<ZMMessageWaitEntry> WaitList;

    ZMMessage *Send(int iType, int iSendType, ZMObject *iSender);
    void RegisterDefaultTypes();
    void DestroyWaitTable();
    void ReleaseQueue();
    void ReleaseLastRecipients();
    // One message: its direct destinations, then the waits it ends.
    void Deliver(ZMMessage *iMessage, ZMScene *iScene);
    void DeliverToDestinations(ZMMessage *iMessage, ZMScene *iScene);
    void DeliverTo(ZMMessage *iMessage, ZMObject *iObject, ZMScene *iScene);
    void Keep(ZMMessage *iMessage, ZMBeObject *iObject);
    void EndWaits(ZMMessage *iMessage, ZMObject *iTarget);
    BOOL Matches(const ZMMessageWaitEntry &iEntry, ZMMessage *iMessage, ZMObject *iTarget) const;
    // The types whose values the objects the file saves hold.
    void CollectUsedTypes(ZMFile *iFile, XBitArray &oUsed) const;

    XClassArray<XString> m_TypeNames;
    // One entry per type, null until the type's first wait.
    XArray<WaitList *> m_Waits;
    // The entries of all wait lists.
    int m_WaitCount = 0;
    XArray<ZMMessage *> m_Queue;
    XObjectPointerArray m_LastRecipients;
};
