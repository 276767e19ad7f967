/*
 * Queues messages between behavioral objects and hands them out in PostProcess, which leaves each
 * message with the recipients that listen and ends the waits it satisfies. A type number indexes
 * both m_TypeNames and m_Waits, so the two must grow and empty together. m_WaitCount totals the
 * entries of all wait lists and has to follow each insertion and removal, because deletion
 * handling relies on it. m_LastRecipients remembers who holds messages from the last delivery so
 * that the next one can clear them. Types are saved by name and renumbered on load.
 */
#include "engine/core/ZMMessageManager.h"

#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMBehaviorIterator.h"
#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMMessage.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMStateChunk.h"

#include <strings.h>

namespace {

constexpr int kReservedNames = 120;
constexpr int kWaitListRoom = 10;
constexpr ZM_CLASSID kChunkClass = 83;
constexpr DWORD kChunkTypes = 83;
// Names the callbacks implemented below; another one needs its bit here as well.
constexpr ZMDWORD kFunctions =
    ZM_MANAGER_SEQUENCETOBEDELETED | ZM_MANAGER_POSTPROCESS | ZM_MANAGER_PRECLEARALL | ZM_MANAGER_ONRESET;
// Behavior flags the manager reads and sets.
constexpr ZMDWORD kWaitingForMessage = 0x40;
constexpr ZMDWORD kInputsActivated = 0x10;
constexpr ZMDWORD kBehaviorActive = 0x1;

ZMBeObject *AsBeObject(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_BEOBJECT) ? static_cast<ZMBeObject *>(iObject) : nullptr;
}

// Null for anything that is no body part, so DeliverToDestinations can pass the result straight on
// and Matches can use it as a condition.
ZMObject *CharacterOf(ZMObject *iBodyPart) {
    return ZMIsChildClassOf(iBodyPart, ZMCID_BODYPART) ? ZMGetBodyPartCharacter(iBodyPart) : nullptr;
}

BOOL IsReservedName(const char *iName) {
    return !iName || !*iName || strcasecmp(iName, "NULL") == 0;
}

BOOL IsFlaggedForDeletion(ZMObject *iObject) {
    return iObject && (iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
}

} // namespace

ZMMessageManager::ZMMessageManager(ZMContext *iContext)
    : ZMBaseManager(iContext, ZM_MESSAGEMANAGER_GUID, "Message Manager") {
    m_TypeNames.Reserve(kReservedNames);
    m_Queue.Reserve(kReservedNames);
    m_LastRecipients.Reserve(kReservedNames);
    RegisterDefaultTypes();
    if (iContext)
        iContext->RegisterNewManager(this);
}

ZMMessageManager::~ZMMessageManager() {
    DestroyWaitTable();
    ReleaseQueue();
}

ZMDWORD ZMMessageManager::GetValidFunctionsMask() {
    return kFunctions;
}

void ZMMessageManager::RegisterDefaultTypes() {
    // Added to an empty table, so OnClick is type 0 and OnDblClick type 1, both at construction
    // and after PreClearAll.
    AddMessageType("OnClick");
    AddMessageType("OnDblClick");
}

void ZMMessageManager::DestroyWaitTable() {
    for (int i = 0; i < m_Waits.Size(); ++i)
        delete m_Waits[i];
    m_Waits.Clear();
    m_WaitCount = 0;
}

// Gives back the queue's own reference; a message that a recipient also holds lives on.
void ZMMessageManager::ReleaseQueue() {
    for (int i = 0; i < m_Queue.Size(); ++i)
        if (m_Queue[i])
            m_Queue[i]->Release();
    m_Queue.Resize(0);
}

void ZMMessageManager::ReleaseLastRecipients() {
    // The cast holds because entries come from Keep alone, which takes a ZMBeObject.
    for (int i = 0; i < m_LastRecipients.Size(); ++i)
        static_cast<ZMBeObject *>(m_LastRecipients[i])->RemoveAllLastFrameMessages();
    m_LastRecipients.Resize(0);
}

// Types.

int ZMMessageManager::AddMessageType(const char *iName) {
    if (IsReservedName(iName))
        return -1;
    // A known name gives its index back, so this call serves as the lookup by name too.
    for (int i = 0; i < m_TypeNames.Size(); ++i)
        if (m_TypeNames[i].Compare(iName) == 0)
            return i;
    m_TypeNames.PushBack(XString(iName));
    // An empty slot keeps m_Waits as long as m_TypeNames; the list itself is made by the first
    // RegisterWait of that type.
    m_Waits.PushBack(nullptr);
    return m_TypeNames.Size() - 1;
}

const char *ZMMessageManager::GetMessageTypeName(int iType) const {
    return iType >= 0 && iType < m_TypeNames.Size() ? m_TypeNames[iType].CStr() : nullptr;
}

// The index stays the same, so queued messages and waits of this type remain valid under the new
// name.
void ZMMessageManager::SetMessageTypeName(int iType, const char *iName) {
    if (iType >= 0 && iType < m_TypeNames.Size())
        m_TypeNames[iType] = iName ? iName : "";
}

void ZMMessageManager::RenameMessageType(const char *iName, const char *iNewName) {
    // An unknown old name is added first and then renamed. A reserved one gives -1, which
    // SetMessageTypeName ignores.
    SetMessageTypeName(AddMessageType(iName), iNewName);
}

// Sending.

ZMMessage *ZMMessageManager::Send(int iType, int iSendType, ZMObject *iSender) {
    ZMMessage *message = new ZMMessage(m_Context);
    message->SetType(iType);
    message->SetSendType(iSendType);
    message->SetSender(iSender);
    return message;
}

ZMMessage *ZMMessageManager::SendMessageSingle(int iType, ZMObject *iDestination, ZMObject *iSender) {
    if (iType < 0)
        return nullptr;
    ZMMessage *message = Send(iType, ZM_MESSAGE_SINGLE, iSender);
    message->SetRecipient(iDestination);
    PostMessage(message);
    // PostMessage took a reference for the queue, so the creator's can go. The pointer returned is
    // borrowed: a caller that keeps it beyond the next delivery needs an AddRef of its own.
    message->Release();
    return message;
}

ZMMessage *ZMMessageManager::SendMessageToGroup(int iType, ZMObject *iGroup, ZMObject *iSender) {
    if (iType < 0 || !iGroup)
        return nullptr;
    ZMMessage *message = Send(iType, ZM_MESSAGE_GROUP, iSender);
    message->SetRecipient(iGroup);
    PostMessage(message);
    message->Release();
    return message;
}

ZMMessage *ZMMessageManager::BroadcastMessage(int iType, ZM_CLASSID iClass, ZMObject *iSender) {
    if (iType < 0)
        return nullptr;
    ZMMessage *message = Send(iType, ZM_MESSAGE_BROADCAST, iSender);
    // A class that is no behavioral object's reaches nobody.
    message->SetBroadcastClass(iClass);
    PostMessage(message);
    message->Release();
    return message;
}

ZMERROR ZMMessageManager::PostMessage(ZMMessage *iMessage) {
    if (!iMessage || iMessage->GetType() < 0)
        return ZMERR_INVALIDPARAMETER;
    // The queue's reference, given back by PostProcess after delivery or by ReleaseQueue.
    iMessage->AddRef();
    m_Queue.PushBack(iMessage);
    // A debugger stepping through the behaviors sees each message as it is sent.
    const ZMBehaviorIterator *stepping = m_Context ? m_Context->GetDebugStepState() : nullptr;
    if (stepping && stepping->m_Pending)
        m_Context->CallUICallback(ZM_UICALLBACK_MESSAGEPOSTED,
                                  static_cast<ZMDWORD>(reinterpret_cast<uintptr_t>(iMessage)), 0, 0);
    return ZMERR_OK;
}

// Waits.

ZMERROR ZMMessageManager::RegisterWait(int iType, ZMObject *iBehavior, int iOutput, ZMBeObject *iObject) {
    if (iType < 0 || iType >= GetMessageTypeCount())
        return ZMERR_INVALIDMESSAGE;
    if (!iBehavior)
        return ZMERR_INVALIDPARAMETER;
    ZMObject *output = ZMLinkGetBehaviorOutput(iBehavior, iOutput);
    // Set before the duplicate test, so registering an existing wait again still marks the
    // behavior as waiting.
    ZMLinkModifyBehaviorFlags(iBehavior, kWaitingForMessage, 0);
    // A reference to the slot, so that a list created here is stored in m_Waits itself.
    WaitList *&list = m_Waits[iType];
    if (!list) {
        list = new WaitList;
        list->Reserve(kWaitListRoom);
    }
    // Behavior and output identify a wait; the object is not compared, so the same pair with
    // another object counts as already present.
    for (int i = 0; i < list->Size(); ++i)
        if ((*list)[i].m_Behavior == iBehavior && (*list)[i].m_Output == output)
            return ZMERR_ALREADYPRESENT;
    list->PushBack({iObject, iBehavior, output});
    ++m_WaitCount;
    // Turned on with the first thing to track; SequenceToBeDeleted turns it off again once no wait
    // or recipient is left.
    m_HearsDeletions = TRUE;
    return ZMERR_OK;
}

ZMERROR ZMMessageManager::RegisterWait(const char *iType, ZMObject *iBehavior, int iOutput,
                                       ZMBeObject *iObject) {
    // A new name becomes a type here, while a reserved one gives -1 and ends in
    // ZMERR_INVALIDMESSAGE.
    return RegisterWait(AddMessageType(iType), iBehavior, iOutput, iObject);
}

ZMERROR ZMMessageManager::UnRegisterWait(int iType, ZMObject *iBehavior, int iOutput) {
    if (iType < 0 || iType >= GetMessageTypeCount())
        return ZMERR_INVALIDMESSAGE;
    WaitList *list = m_Waits[iType];
    if (!list)
        return ZMERR_OK;
    ZMObject *output = ZMLinkGetBehaviorOutput(iBehavior, iOutput);
    for (int i = 0; i < list->Size(); ++i) {
        const ZMMessageWaitEntry &entry = (*list)[i];
        // When the output cannot be found, any wait of the behavior will do. Just the first match
        // is removed, and finding none is no error.
        if (entry.m_Behavior != iBehavior || (output && entry.m_Output != output))
            continue;
        list->EraseAt(i);
        --m_WaitCount;
        if (iBehavior)
            ZMLinkModifyBehaviorFlags(iBehavior, 0, kWaitingForMessage);
        break;
    }
    return ZMERR_OK;
}

ZMERROR ZMMessageManager::UnRegisterWait(const char *iType, ZMObject *iBehavior, int iOutput) {
    return UnRegisterWait(AddMessageType(iType), iBehavior, iOutput);
}

const XArray<ZMMessageWaitEntry> *ZMMessageManager::GetWaitList(int iType) const {
    return iType >= 0 && iType < m_Waits.Size() ? m_Waits[iType] : nullptr;
}

// Delivery.

ZMERROR ZMMessageManager::PostProcess() {
    // Recipients drop the previous delivery's messages before new ones arrive, so a message stays
    // with an object from one PostProcess to the next.
    ReleaseLastRecipients();
    // With no current scene DeliverTo keeps nothing, but waits can still end.
    ZMScene *scene = m_Context ? m_Context->GetBehaviorContext().CurrentScene : nullptr;
    // Messages posted while delivering wait for the next frame.
    XArray<ZMMessage *> queue;
    queue.Swap(m_Queue);
    for (int i = 0; i < queue.Size(); ++i)
        if (queue[i])
            Deliver(queue[i], scene);
    // Released once the whole queue has been delivered; a message that nobody else holds is
    // deleted here.
    for (int i = 0; i < queue.Size(); ++i)
        if (queue[i])
            queue[i]->Release();
    return ZMERR_OK;
}

void ZMMessageManager::Deliver(ZMMessage *iMessage, ZMScene *iScene) {
    DeliverToDestinations(iMessage, iScene);
    EndWaits(iMessage, iMessage->GetRecipient());
}

void ZMMessageManager::DeliverToDestinations(ZMMessage *iMessage, ZMScene *iScene) {
    if (iMessage->GetSendType() == ZM_MESSAGE_BROADCAST) {
        ZM_CLASSID target = static_cast<ZM_CLASSID>(iMessage->GetDestination());
        // Walks the class numbers and asks for the objects of each class that is the target or
        // derives from it.
        for (ZM_CLASSID c = 1; c < ZMGetClassCount(); ++c) {
            const XArray<ZM_ID> *ids =
                ZMClassIsChildOf(c, target) ? m_Context->GetObjectsListByClassID(c) : nullptr;
            for (int i = 0; ids && i < ids->Size(); ++i)
                DeliverTo(iMessage, m_Context->GetObject((*ids)[i]), iScene);
        }
        return;
    }
    // A group is expanded only for a message sent to a group; sent as a single message, the group
    // itself is the recipient.
    ZMObject *target = iMessage->GetRecipient();
    ZMGroup *group = ZMIsChildClassOf(target, ZMCID_GROUP) && iMessage->GetSendType() == ZM_MESSAGE_GROUP
                         ? static_cast<ZMGroup *>(target)
                         : nullptr;
    XObjectPointerArray targets;
    if (group)
        group->CollectTree(targets);
    else if (target)
        targets.PushBack(target);
    for (int i = 0; i < targets.Size(); ++i) {
        DeliverTo(iMessage, targets[i], iScene);
        // A message to a body part reaches its character too. For other targets the character is
        // null and DeliverTo drops it.
        DeliverTo(iMessage, CharacterOf(targets[i]), iScene);
    }
}

void ZMMessageManager::DeliverTo(ZMMessage *iMessage, ZMObject *iObject, ZMScene *iScene) {
    ZMBeObject *object = AsBeObject(iObject);
    // The object must be listening and active in the current scene, else the message passes it by
    // without an error. EndWaits calls Keep directly, so an object named by a satisfied wait gets
    // the message without these tests.
    if (object && object->IsWaitingForMessages() && iScene && iScene->IsObjectActive(object))
        Keep(iMessage, object);
}

void ZMMessageManager::Keep(ZMMessage *iMessage, ZMBeObject *iObject) {
    iObject->AddLastFrameMessage(iMessage);
    // Listed once however many messages it receives, since one call in ReleaseLastRecipients
    // clears them all.
    m_LastRecipients.AddIfNotHere(iObject);
    m_HearsDeletions = TRUE;
}

BOOL ZMMessageManager::Matches(const ZMMessageWaitEntry &iEntry, ZMMessage *iMessage,
                               ZMObject *iTarget) const {
    BOOL matches = FALSE;
    // The first case that applies decides: the waiting object itself, then the class of a
    // broadcast, then membership of the target group, then the character of a body part. A wait on
    // character C is thus met by a single message to one of C's body parts.
    if (iEntry.m_Object && iEntry.m_Object == iTarget)
        matches = TRUE;
    else if (iMessage->GetSendType() == ZM_MESSAGE_BROADCAST)
        matches = ZMIsChildClassOf(iEntry.m_Object, static_cast<ZM_CLASSID>(iMessage->GetDestination()));
    else if (ZMIsChildClassOf(iTarget, ZMCID_GROUP) && iMessage->GetSendType() == ZM_MESSAGE_GROUP)
        matches = iEntry.m_Object && iEntry.m_Object->IsInGroup(static_cast<ZMGroup *>(iTarget));
    else if (ZMObject *character = CharacterOf(iTarget))
        matches = iEntry.m_Object == character;
    if (!matches)
        return FALSE;
    // A wait counts only while the script owning its behavior is active. Otherwise the entry stays
    // and may match a later message.
    ZMObject *script = ZMLinkGetBehaviorOwnerScript(iEntry.m_Behavior);
    return script && (ZMLinkGetBehaviorFlags(script) & kBehaviorActive);
}

void ZMMessageManager::EndWaits(ZMMessage *iMessage, ZMObject *iTarget) {
    int type = iMessage->GetType();
    WaitList *list = type >= 0 && type < m_Waits.Size() ? m_Waits[type] : nullptr;
    for (int i = 0; list && i < list->Size();) {
        // A copy, because the entry is still needed after EraseAt has removed it from the list.
        ZMMessageWaitEntry entry = (*list)[i];
        if (!Matches(entry, iMessage, iTarget)) {
            // The index advances only past an entry that stays, as erasing moves the next one into
            // its place. When A and B of A, B, C match, i remains 0 for both and then meets C.
            ++i;
            continue;
        }
        list->EraseAt(i);
        --m_WaitCount;
        if (entry.m_Object)
            Keep(iMessage, entry.m_Object);
        // The flag is cleared once the output is activated, so if one behavior has two matching
        // waits in this list, both are removed but only the first output fires.
        if (entry.m_Output && (ZMLinkGetBehaviorFlags(entry.m_Behavior) & kWaitingForMessage)) {
            entry.m_Output->ModifyObjectFlags(ZM_BEHAVIORIO_ACTIVE, 0);
            ZMLinkModifyBehaviorFlags(ZMLinkGetBehaviorParent(entry.m_Behavior), kInputsActivated, 0);
            ZMLinkModifyBehaviorFlags(entry.m_Behavior, 0, kWaitingForMessage);
        }
    }
}

// Lifecycle.

ZMERROR ZMMessageManager::PreClearAll() {
    // Empties m_Waits just before the type names go, so both tables are at length 0 when the
    // default types are added again.
    DestroyWaitTable();
    m_TypeNames.Clear();
    m_TypeNames.Reserve(kReservedNames);
    ReleaseQueue();
    // The objects are about to go: their messages go with them.
    m_LastRecipients.Resize(0);
    RegisterDefaultTypes();
    return ZMERR_OK;
}

ZMERROR ZMMessageManager::OnReset() {
    for (int i = 0; i < m_Waits.Size(); ++i)
        if (m_Waits[i]) {
            // The lists are emptied but kept, and the type names stay, so type numbers already
            // held elsewhere keep their meaning across a reset.
            m_Waits[i]->Clear();
            m_Waits[i]->Reserve(kWaitListRoom);
        }
    m_WaitCount = 0;
    ReleaseQueue();
    // Unlike in PreClearAll, the objects survive a reset, so the messages they hold must be taken
    // from them.
    ReleaseLastRecipients();
    m_LastRecipients.Clear();
    return ZMERR_OK;
}

ZMERROR ZMMessageManager::SequenceToBeDeleted(ZM_ID *, int) {
    // Every destruction passes here: without waits there is nothing to walk.
    for (int t = 0; m_WaitCount > 0 && t < m_Waits.Size(); ++t) {
        WaitList *list = m_Waits[t];
        // Runs backwards so that an erase moves just entries already looked at.
        for (int i = list ? list->Size() - 1 : -1; i >= 0; --i) {
            const ZMMessageWaitEntry &entry = (*list)[i];
            if (IsFlaggedForDeletion(entry.m_Object) || IsFlaggedForDeletion(entry.m_Output)) {
                list->EraseAt(i);
                --m_WaitCount;
            }
        }
    }
    // An empty list costs no call either.
    if (m_LastRecipients.Size() > 0)
        ZMCheckObjects(m_LastRecipients);
    // Until a wait or a recipient comes, deletions leave nothing to do here.
    m_HearsDeletions = m_WaitCount > 0 || m_LastRecipients.Size() > 0;
    return ZMERR_OK;
}

// Saving and loading.

void ZMMessageManager::CollectUsedTypes(ZMFile *iFile, XBitArray &oUsed) const {
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    // Without these entries no type is marked as used, and SaveData then writes no chunk at all.
    if (!link || !link->GuidToType || !link->GetParameterType || !link->GetParameterValue)
        return;
    int messageType = link->GuidToType(m_Context, ZM_GUID_MESSAGE);
    for (ZM_CLASSID c : {ZMCID_PARAMETEROUT, ZMCID_PARAMETERLOCAL}) {
        int count = ZMFileCountObjectsOfClass(iFile, c);
        for (int i = 0; i < count; ++i) {
            ZMObject *parameter = ZMFileGetObjectOfClass(iFile, c, i);
            int value = -1;
            // A type counts as used when a message parameter in the file holds its number;
            // negative values stand for no type and are passed over.
            if (parameter && link->GetParameterType(parameter) == messageType &&
                link->GetParameterValue(parameter, &value) == ZMERR_OK && value >= 0)
                oUsed.Set(value);
        }
    }
}

ZMStateChunk *ZMMessageManager::SaveData(ZMFile *iFile) {
    XBitArray used;
    CollectUsedTypes(iFile, used);
    if (used.BitSet() == 0)
        return nullptr;
    ZMStateChunk *chunk = ZMCreateStateChunk(kChunkClass, iFile);
    if (!chunk)
        return nullptr;
    chunk->StartWrite();
    chunk->WriteIdentifier(kChunkTypes);
    chunk->WriteInt(GetMessageTypeCount());
    // Types not in use keep their place but lose their name, so position still equals the saved
    // number: with 4 types and only type 2 used, four strings are written and the third has a
    // name.
    for (int i = 0; i < GetMessageTypeCount(); ++i)
        chunk->WriteString(used.IsSet(i) ? GetMessageTypeName(i) : nullptr);
    chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMMessageManager::LoadData(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    iChunk->StartRead();
    if (!iChunk->SeekIdentifier(kChunkTypes))
        return ZMERR_OK;
    int count = iChunk->ReadInt();
    XArray<int> table;
    // Every name takes at least one word: a count beyond the data is damage.
    for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
        XString name;
        iChunk->ReadString(&name);
        // A name cut short by damage must not become a type; the names read before it are still
        // used.
        if (iChunk->HasReadError())
            break;
        // The position is the saved number and the value the present one. A saved type without a
        // name gives -1, so three entries might become 0, -1, 5.
        table.PushBack(AddMessageType(name.CStr()));
    }
    // Parameters loaded from the file still hold the saved numbers, and this turns them into the
    // present ones.
    if (table.Size() > 0)
        ZMFileRemapParameterValues(iFile, ZM_MESSAGEMANAGER_GUID, table.Begin(), table.Size());
    return ZMERR_OK;
}
