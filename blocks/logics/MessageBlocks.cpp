// The message blocks: they send typed messages with parameters attached as
// data, wait for one, and read the messages their object received in the
// last frame. An object keeps those messages only while a block that reads
// them raises its waiting counter, from its attachment to its detachment.

#include "blocks/logics/Logics_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMMessage.h"
#include "engine/core/ZMMessageManager.h"

namespace Logics {

namespace {

constexpr const char *kNotSent = "Message wasn't send normally";
// Group blocks up to and including this version attach data from input 1, so the group itself
// travels as the first datum; later ones start at input 2.
constexpr ZMDWORD kGroupDataVersion = 0x0001FFFF;
// Broadcast blocks up to and including this version have no class input: their data follows the
// message type directly, from input 1.
constexpr ZMDWORD kBroadcastClassVersion = 0x00010000;
// Stands first among the inputs of each prototype that uses it, because MessageType reads input 0.
const ParameterDescription kMessageIn = {kInput, "Message", GUID_MESSAGE, "OnClick"};

// Null when the block's target is not a behavioral object; the callers turn that into
// ZMBR_TARGETERROR before they touch any message.
ZMBeObject *Target(ZMBehavior *iBlock) {
    return ZMBeObject::Cast(iBlock->GetTarget());
}

// Falls back to -1 when input 0 yields no value. Only the wait block tests for a negative type;
// the send blocks hand it to the manager and check the message they get back.
int MessageType(ZMBehavior *iBlock) {
    return ReadInput<int>(iBlock, 0, -1);
}

// The sources of the input parameters from that position on, in order.
void AttachData(ZMBehavior *iBlock, ZMMessage *iMessage, int iFirst) {
    // An input without a source is skipped, not sent as an empty datum, so later data moves up:
    // with inputs 2, 3 and 4 and nothing on 3, the message carries 2 and 4 as data 0 and 1.
    // ReadData compares the number of data, so the receiver sees the gap as a different count.
    for (int i = iFirst; i < iBlock->GetInputParameterCount(); ++i) {
        ZMParameterIn *input = iBlock->GetInputParameter(i);
        ZMParameter *source = input ? input->GetRealSource() : nullptr;
        if (source)
            iMessage->AddParameter(source, FALSE);
    }
}

// The last-frame messages of the object are kept while the counter is above 0.
void WaitForMessages(ZMObject *iObject, BOOL iWaiting) {
    // An object that does not cast is ignored. Since the request moves a counter, each TRUE needs
    // its FALSE later, or the object keeps its messages for too long or drops them while another
    // block still reads them.
    if (ZMBeObject *object = ZMBeObject::Cast(iObject))
        object->SetAsWaitingForMessages(iWaiting);
}

// Attachment and load raise, detachment lowers the waiting counter.
void FollowAttachment(ZMDWORD iMessage, ZMObject *iObject) {
    // Other callback messages leave the counter alone, so an edit or a reset cannot unbalance it.
    if (iMessage == ZMBEHAVIOR_CALLBACK_ATTACH || iMessage == ZMBEHAVIOR_CALLBACK_LOAD)
        WaitForMessages(iObject, TRUE);
    else if (iMessage == ZMBEHAVIOR_CALLBACK_DETACH)
        WaitForMessages(iObject, FALSE);
}

int SendMessageBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMObject *sender = block->GetTarget();
    if (!sender)
        return ZMBR_TARGETERROR;
    // Comes after the target test but before the send, so a missing target skips it while a failed
    // send does not undo it.
    PassOn(block);
    ZMMessage *message =
        Messages(iContext)->SendMessageSingle(MessageType(block), block->GetInputParameterObject(1), sender);
    if (!message)
        return ZMBR_PARAMETERERROR;
    // Data can only be attached to the message that the manager returned, hence after the null
    // test. Inputs 0 and 1 are the type and the destination, so the data starts at 2.
    AttachData(block, message, 2);
    return ZMBR_OK;
}

int SendMessageToGroupBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMObject *sender = block->GetTarget();
    if (!sender)
        return ZMBR_TARGETERROR;
    PassOn(block);
    // Unlike the single send, which passes its destination on unchecked, this one stops here when
    // no group is set.
    ZMObject *group = block->GetInputParameterObject(1);
    if (!group)
        return ZMBR_PARAMETERERROR;
    ZMMessage *message = Messages(iContext)->SendMessageToGroup(MessageType(block), group, sender);
    if (!message)
        return FailBlock(block, kNotSent);
    // A block at 0x0001FFFF still starts at 1, while one made from the prototype below, at
    // 0x00050200, starts at 2.
    AttachData(block, message, block->GetVersion() <= kGroupDataVersion ? 1 : 2);
    return ZMBR_OK;
}

int BroadcastMessageBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMObject *sender = block->GetTarget();
    if (!sender)
        return ZMBR_TARGETERROR;
    PassOn(block);
    // One flag decides both how input 1 is read and where the data starts; the two must agree, or
    // a datum would be taken for a class or the class sent as data.
    const bool old = block->GetVersion() <= kBroadcastClassVersion;
    const ZM_CLASSID type = old ? ZMCID_BEOBJECT : ReadInput<ZM_CLASSID>(block, 1, ZMCID_BEOBJECT);
    ZMMessage *message = Messages(iContext)->BroadcastMessage(MessageType(block), type, sender);
    if (!message)
        return FailBlock(block, kNotSent);
    AttachData(block, message, old ? 1 : 2);
    return ZMBR_OK;
}

// Activates no output itself: it registers or withdraws a wait with the message manager and
// returns, so the block does not ask to run again next frame.
int WaitMessageBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMBeObject *target = Target(block);
    if (!target)
        return ZMBR_TARGETERROR;
    const int type = MessageType(block);
    // Covers the -1 that MessageType gives when no type can be read; there is nothing to wait for
    // then.
    if (type < 0)
        return ZMBR_OK;
    ZMMessageManager *messages = Messages(iContext);
    // "In" is handled before "Stop", so when both are active in one run the wait is registered and
    // then withdrawn.
    if (TakeInput(block, 0))
        messages->RegisterWait(type, block, 0, target);
    if (TakeInput(block, 1))
        messages->UnRegisterWait(type, block, 0);
    return ZMBR_OK;
}

int SwitchOnMessageBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // "Off" is tested first and returns without asking for the next frame, which is what ends the
    // polling.
    if (TakeInput(block, 1))
        return ZMBR_OK;
    // The result is not needed: "On" only has to be cleared, since the block keeps itself running
    // through ZMBR_ACTIVATENEXTFRAME.
    TakeInput(block, 0);
    ZMBeObject *owner = ZMBeObject::Cast(block->GetOwner());
    if (!owner)
        return ZMBR_ACTIVATENEXTFRAME;
    // Input i and output i belong together. The scan does not stop at a match, so two inputs set
    // to the same type both fire for one message.
    for (int i = 0; i < block->GetInputParameterCount(); ++i) {
        const int type = ReadInput<int>(block, i, -1);
        for (int m = 0; m < owner->GetLastFrameMessageCount(); ++m)
            if (owner->GetLastFrameMessage(m)->GetType() == type)
                block->ActivateOutput(i);
    }
    return ZMBR_ACTIVATENEXTFRAME;
}

int SwitchOnMessageCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Follows the owner and not the target, because the behavior above reads the owner's messages;
    // the counter must be raised on that same object.
    FollowAttachment(iContext.CallbackMessage, block->GetOwner());
    // The behavior uses one index for a message input and its output, so the inputs are brought in
    // line with the number of outputs after an edit.
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED) {
        ZMParameterManager *types = block->GetContext()->GetParameterManager();
        KeepInputParametersInStep(block, block->GetOutputCount(), "Message %d", 0,
                                  types->GuidToType(GUID_MESSAGE));
    }
    return ZMBR_OK;
}

int CheckForMessageBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMBeObject *target = Target(block);
    if (!target)
        return ZMBR_TARGETERROR;
    TakeInput(block, 0);
    const int type = MessageType(block);
    int count = 0;
    // Counts every match instead of stopping at the first: with last-frame types 4, 7, 4 and type
    // 4 asked for, the count is 2 and "Message Arrived" fires.
    for (int m = 0; m < target->GetLastFrameMessageCount(); ++m)
        if (target->GetLastFrameMessage(m)->GetType() == type)
            ++count;
    if (count > 0) {
        block->ActivateOutput(1);
        WriteOutput<int>(block, 0, count);
    } else {
        // "Message Count" is not written here, so it keeps the number of the last run that found
        // something.
        block->ActivateOutput(0);
    }
    return ZMBR_OK;
}

int CheckForMessageCallback(const ZMBehaviorContext &iContext) {
    ZMObject *target = iContext.Behavior->GetTarget();
    if (!target)
        return ZMBR_TARGETERROR;
    FollowAttachment(iContext.CallbackMessage, target);
    return ZMBR_OK;
}

// Equal values are no clash, as they index different lists: kSeveral and kScanPosition are local
// parameters, kDataReceived is an output and kNextData an input.
enum GetMessageDataPins { kSeveral = 0, kScanPosition = 1, kDataReceived = 1, kNextData = 1 };

// The message's data into the output parameters after "Sender", when it
// carries one datum per output parameter; whether it did.
bool ReadData(ZMBehavior *iBlock, ZMMessage *iMessage) {
    // "Sender" takes output 0, so three output parameters need a message with exactly two data,
    // and datum 0 goes to output 1. On any other count nothing is written.
    const int outputs = iBlock->GetOutputParameterCount();
    if (iMessage->GetParameterCount() != outputs - 1)
        return false;
    for (int i = 0; i + 1 < outputs; ++i) {
        // An entry that is not a parameter leaves its output as it was, and the message still
        // counts as read.
        ZMParameter *datum = dynamic_cast<ZMParameter *>(iMessage->GetParameter(i));
        if (datum)
            iBlock->GetOutputParameter(i + 1)->CopyValue(datum, TRUE);
    }
    return true;
}

int GetMessageDataBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMBeObject *target = Target(block);
    if (!target)
        return ZMBR_TARGETERROR;
    // "In" restarts the scan at message 0, "Next Data" resumes it after the last message
    // delivered. With types 5, 2, 5 and type 5 wanted, "In" delivers message 0 and stores 1, "Next
    // Data" skips message 1, delivers 2 and stores 3, and the next one finds nothing and leaves
    // through output 0.
    int position = ReadLocal<int>(block, kScanPosition, 0);
    if (TakeInput(block, 0))
        position = 0;
    else
        TakeInput(block, kNextData);
    const BOOL several = ReadLocal<BOOL>(block, kSeveral, FALSE);
    const int type = MessageType(block);
    for (int m = position; m < target->GetLastFrameMessageCount(); ++m) {
        ZMMessage *message = target->GetLastFrameMessage(m);
        if (message->GetType() != type)
            continue;
        block->SetOutputParameterObject(0, iContext.Context->GetObject(message->GetSenderID()));
        if (!ReadData(block, message))
            continue;
        WriteLocal<int>(block, kScanPosition, m + 1);
        // In the several mode output 1 means one more message and output 0 the end of the list; in
        // the single mode output 0 fires whether or not a message was found.
        block->ActivateOutput(several ? kDataReceived : 0);
        return ZMBR_OK;
    }
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// With several messages per frame the block loops through "Data Received"
// and "Next Data", and keeps its target's messages.
void FollowSeveralSetting(ZMBehavior *iBlock, ZMObject *iTarget) {
    if (ReadLocal<BOOL>(iBlock, kSeveral, FALSE)) {
        WaitForMessages(iTarget, TRUE);
        // The number of inputs tells whether the extra pins exist, so a repeated edit adds no
        // second pair. Both are appended at position 1, which kDataReceived and kNextData rely on.
        if (iBlock->GetInputCount() == 1) {
            iBlock->AddOutput("Data Received");
            iBlock->AddInput("Next Data");
        }
        return;
    }
    WaitForMessages(iTarget, FALSE);
    if (iBlock->GetInputCount() == 2) {
        iBlock->DeleteOutput(kDataReceived);
        iBlock->DeleteInput(kNextData);
    }
}

int GetMessageDataCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMObject *target = block->GetTarget();
    const ZMDWORD message = iContext.CallbackMessage;
    // Handled before the target test, because the pins must follow the setting even while the
    // block has no target.
    if (message == ZMBEHAVIOR_CALLBACK_SETTINGSEDITED) {
        FollowSeveralSetting(block, target);
        return ZMBR_OK;
    }
    // Without the setting the block does not touch the counter on attachment, load or detachment.
    if (!target || !ReadLocal<BOOL>(block, kSeveral, FALSE))
        return ZMBR_OK;
    if (message == ZMBEHAVIOR_CALLBACK_DELETE)
        WaitForMessages(target, FALSE);
    else
        FollowAttachment(message, target);
    return ZMBR_OK;
}

} // namespace

ZMERROR CreateWaitMessagePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Wait Message", {"In", "Stop"}, {"Out"}, {kMessageIn}, 0x00060000, WaitMessageBehavior}, oPrototype);
}

ZMERROR CreateSwitchOnMessagePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Switch On Message",
                          {"On", "Off"},
                          {"Received 0", "Received 1"},
                          {{kInput, "Message 0", GUID_MESSAGE}, {kInput, "Message 1", GUID_MESSAGE}},
                          0x04020100,
                          SwitchOnMessageBehavior,
                          SwitchOnMessageCallback},
                         oPrototype);
}

ZMERROR CreateSendMessageToGroupPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Send Message To Group",
                          {"In"},
                          {"Out"},
                          {kMessageIn, {kInput, "Group", GUID_GROUP}},
                          0x00050200,
                          SendMessageToGroupBehavior},
                         oPrototype);
}

ZMERROR CreateSendMessagePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Send Message",
                          {"In"},
                          {"Out"},
                          {kMessageIn, {kInput, "Dest", GUID_BEOBJECT}},
                          0x00050200,
                          SendMessageBehavior},
                         oPrototype);
}

// The setting comes before the unnamed local, which gives them the local positions 0 and 1 of
// GetMessageDataPins. The pins for several messages are not declared, since the callback adds
// them.
ZMERROR CreateGetMessageDataPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Get Message Data",
                          {"In"},
                          {"Out"},
                          {kMessageIn,
                           {kOutput, "Sender", GUID_BEOBJECT},
                           {kSetting, "Can get several Message per Frame", GUID_BOOL},
                           {kLocal, nullptr, GUID_INT}},
                          0x03060400,
                          GetMessageDataBehavior,
                          GetMessageDataCallback},
                         oPrototype);
}

// Output 0 is the empty case and output 1 the match, the order CheckForMessageBehavior activates
// them in.
ZMERROR CreateCheckForMessagePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Check For Message",
                          {"In"},
                          {"No Message", "Message Arrived"},
                          {kMessageIn, {kOutput, "Message Count", GUID_INT}},
                          0x00020000,
                          CheckForMessageBehavior,
                          CheckForMessageCallback},
                         oPrototype);
}

// "Type" takes input 1, which is why blocks made from this prototype attach their data from input
// 2.
ZMERROR CreateBroadcastMessagePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Broadcast Message",
                          {"In"},
                          {"Out"},
                          {kMessageIn, {kInput, "Type", GUID_CLASSID, "Behavioral Object"}},
                          0x00050200,
                          BroadcastMessageBehavior},
                         oPrototype);
}

} // namespace Logics
