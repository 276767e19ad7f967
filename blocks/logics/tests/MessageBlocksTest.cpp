// The message blocks run in graphs of an object with the real message
// manager: messages sent before a frame are delivered at its end, and the
// blocks read them in the next one.

#include "LogicsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMMessage.h"
#include "engine/core/ZMMessageManager.h"

namespace {

// Helpers to send messages to the owner and observe the manager's wait lists, the frames and the
// console.
class MessageBlocks : public LogicsFixture {
protected:
    ZMMessageManager *Manager() { return Context().GetMessageManager(); }
    int Type(const char *iName) { return Manager()->AddMessageType(iName); }
    int WaitCount(int iType) {
        // A type nobody waits for may have no list at all; that counts as zero waits.
        const XArray<ZMMessageWaitEntry> *waits = Manager()->GetWaitList(iType);
        return waits ? waits->Size() : 0;
    }
    // A message to the owner carrying float data, delivered at the end of the next frame.
    void Send(int iType, std::initializer_list<float> iData = {}, ZMObject *iSender = nullptr) {
        ZMMessage *message = Manager()->SendMessageSingle(iType, m_Owner, iSender);
        // A failed ASSERT leaves only this helper; the calling test goes on after it.
        ASSERT_NE(message, nullptr);
        for (float datum : iData) {
            // Each value gets its own local parameter, added in list order, which is the order a
            // reading block sees.
            ZMParameterLocal *local = Context().CreateParameterLocal("Datum", GUID_FLOAT);
            local->SetValue(&datum, sizeof(datum));
            message->AddParameter(local, FALSE);
        }
    }
    // The names fired over the frames.
    Names Frames(ZMBehavior *iBlock, int iCount) {
        // The names of all frames are joined, which shows how often something fired but not in
        // which frame. No input is activated here, so only a block that is still running can fire.
        Names fired;
        for (int i = 0; i < iCount; ++i)
            for (const std::string &name : Frame(iBlock))
                fired.push_back(name);
        return fired;
    }
    std::vector<std::string> Console() { return Context().GetConsoleTexts(); }
};

TEST_F(MessageBlocks, WaitMessageFiresOnceForTwoMessagesOfItsType) {
    const int hit = Type("Hit");
    ZMBehavior *block = NewBlock("Wait Message");
    SetInput(block, 0, hit);
    // "In" only registers the wait; nothing fires until a message has been delivered.
    EXPECT_EQ(Frame(block, {"In"}), Names{});
    EXPECT_EQ(WaitCount(hit), 1);
    EXPECT_EQ(Frame(block, {"In"}), Names{});
    EXPECT_EQ(WaitCount(hit), 1) << "a second \"In\" registers nothing new";
    // Both messages are delivered at the end of the same frame, and together they must cause a
    // single "Out".
    Send(hit);
    Send(hit);
    // The first frame delivers, the second lets the block react, and the third would reveal a
    // second "Out".
    EXPECT_EQ(Frames(block, 3), Names{"Out"});
    EXPECT_EQ(WaitCount(hit), 0) << "the arrival ends the wait";
    Send(hit);
    EXPECT_EQ(Frames(block, 2), Names{}) << "one \"In\", one \"Out\"";
}

TEST_F(MessageBlocks, WaitMessageStopRemovesTheWaitAndANegativeTypeDoesNothing) {
    const int hit = Type("Hit");
    ZMBehavior *block = NewBlock("Wait Message");
    SetInput(block, 0, hit);
    Frame(block, {"In"});
    EXPECT_EQ(Frame(block, {"Stop"}), Names{});
    EXPECT_EQ(WaitCount(hit), 0);
    // Sent after "Stop", so a wait left behind would show as an "Out" in the two frames that
    // follow.
    Send(hit);
    EXPECT_EQ(Frames(block, 2), Names{});
    SetInput(block, 0, -1);
    Frame(block, {"In"});
    EXPECT_EQ(WaitCount(hit), 0);
}

TEST_F(MessageBlocks, SwitchOnMessageFiresEveryMatchingOutputEachFrameUntilOff) {
    const int hit = Type("Hit");
    const int miss = Type("Miss");
    ZMBehavior *block = NewBlock("Switch On Message");
    // Both inputs hold the same type, so one message has to fire both outputs, in output order.
    SetInput(block, 0, hit);
    SetInput(block, 1, hit);
    EXPECT_TRUE(m_Owner->IsWaitingForMessages()) << "attached, the block keeps its owner's messages";
    EXPECT_EQ(Frame(block, {"On"}), Names{});
    Send(hit);
    Send(miss);
    // The messages arrive only at the end of this frame, so the outputs fire in the next one.
    EXPECT_EQ(Frame(block), Names{});
    EXPECT_EQ(Frame(block), (Names{"Received 0", "Received 1"}));
    EXPECT_EQ(Frame(block), Names{}) << "still running, nothing came";
    Send(hit);
    // This frame only delivers the message; its fired names are not checked.
    Frame(block);
    EXPECT_EQ(Frame(block), (Names{"Received 0", "Received 1"}));
    EXPECT_EQ(Frame(block, {"Off"}), Names{});
    Send(hit);
    EXPECT_EQ(Frames(block, 2), Names{}) << "\"Off\" ends it";
}

TEST_F(MessageBlocks, SwitchOnMessageKeepsOneMessagePerOutputAndFollowsItsOwner) {
    ZMBehavior *block = NewBlock("Switch On Message");
    // The block starts with two outputs. The edition notice after a pin change is what brings the
    // message inputs back in step with the outputs.
    block->AddOutput("Received 2");
    block->NotifyEdition();
    ASSERT_EQ(block->GetInputParameterCount(), 3);
    EXPECT_STREQ(block->GetInputParameter(2)->GetName(), "Message 2");
    EXPECT_EQ(block->GetInputParameter(2)->GetGUID(), GUID_MESSAGE);
    // Deleting from the end keeps index 1 valid for the second deletion.
    block->DeleteOutput(2);
    block->DeleteOutput(1);
    block->NotifyEdition();
    EXPECT_EQ(block->GetInputParameterCount(), 1);
    // The callbacks are sent directly, while the block stays in its graph. Detaching lowers the
    // owner's waiting counter and loading raises it again, so the two have to balance.
    GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_DETACH);
    EXPECT_FALSE(m_Owner->IsWaitingForMessages());
    GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD);
    EXPECT_TRUE(m_Owner->IsWaitingForMessages());
}

TEST_F(MessageBlocks, CheckForMessageCountsTheMessagesOfItsType) {
    const int hit = Type("Hit");
    ZMBehavior *block = NewBlock("Check For Message");
    SetInput(block, 0, hit);
    // Three messages of the watched type and one of another, so a count of 4 would mean the type
    // was ignored.
    for (int i = 0; i < 3; ++i)
        Send(hit);
    Send(Type("Miss"));
    // An empty frame to deliver the messages; the block can see them only in the next one.
    Frame(block);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Message Arrived"});
    EXPECT_EQ(GraphOf(block).Output<int>(0), 3);
    // By now the messages of the earlier frame are gone, so the other output fires.
    EXPECT_EQ(Frame(block, {"In"}), Names{"No Message"});
    EXPECT_EQ(GraphOf(block).Output<int>(0), 3) << "the count keeps its value";
}

TEST_F(MessageBlocks, AnObjectWithoutAReadingBlockKeepsNoMessages) {
    const int hit = Type("Hit");
    ZMBeObject *quiet = m_Kit.MakeObject("Quiet");
    EXPECT_FALSE(quiet->IsWaitingForMessages());
    // Nothing reads messages on this object, so the message must not be kept for it.
    Manager()->SendMessageSingle(hit, quiet);
    // This block makes its own owner wait for messages, not the quiet object.
    ZMBehavior *check = NewBlock("Check For Message");
    Frame(check);
    EXPECT_EQ(quiet->GetLastFrameMessageCount(), 0);
    GraphOf(check).SendCallback(check, ZMBEHAVIOR_CALLBACK_DETACH);
    EXPECT_FALSE(m_Owner->IsWaitingForMessages()) << "detached, the check lowers the counter";
    Send(hit);
    Frame(check);
    EXPECT_EQ(m_Owner->GetLastFrameMessageCount(), 0);
}

// Tests of the reading block in both modes: one message per frame, or several in turn.
class GetMessageData : public MessageBlocks {
protected:
    // In several mode, with one float output after "Sender".
    ZMBehavior *Several() {
        // The setting and the extra output are applied in the preparation, so the pins they add
        // exist before the graph mirrors the block.
        return NewBlock("Get Message Data", [](ZMBehavior *iBlock) {
            ZMSetSetting(iBlock, 0, BOOL(TRUE));
            iBlock->CreateOutputParameter("Value", GUID_FLOAT);
        });
    }
};

TEST_F(GetMessageData, SeveralModeReadsEachMatchingMessageInTurn) {
    const int hit = Type("Hit");
    ZMBeObject *first = m_Kit.MakeObject("First");
    ZMBeObject *second = m_Kit.MakeObject("Second");
    ZMBehavior *block = Several();
    SetInput(block, 0, hit);
    Send(hit, {1.5f}, first);
    Send(Type("Miss"), {9.0f});
    Send(hit, {2.5f}, second);
    Frame(block);
    // The message of the other type is kept as well; sorting by type is left to the block.
    ASSERT_EQ(m_Owner->GetLastFrameMessageCount(), 3);
    // Input 0 is "In" and 1 is "Next Data"; output 0 is "Out" and 1 is "Data Received". The first
    // two steps read 1.5 and 2.5, passing over the other type in between. The third finds nothing
    // more, fires "Out" and leaves the last sender and value in place.
    const struct {
        int input;
        std::vector<int> fired;
        ZMObject *sender;
        float value;
    } steps[] = {{0, {1}, first, 1.5f}, {1, {1}, second, 2.5f}, {1, {0}, second, 2.5f}};
    for (const auto &step : steps) {
        // The block is run directly and not through a frame, so that all the steps read the
        // messages of the same frame.
        EXPECT_EQ(ZMRunBlock(block, step.input), ZMBR_OK);
        EXPECT_EQ(ZMTakeOutputs(block), step.fired);
        EXPECT_EQ(block->GetOutputParameterObject(0), step.sender);
        EXPECT_EQ(GraphOf(block).Output<float>(1), step.value);
    }
}

TEST_F(GetMessageData, AMessageWithOtherDataIsSkippedButItsSenderIsWritten) {
    const int hit = Type("Hit");
    ZMBeObject *stranger = m_Kit.MakeObject("Stranger");
    ZMBehavior *block = NewBlock(
        "Get Message Data", [](ZMBehavior *iBlock) { iBlock->CreateOutputParameter("Value", GUID_FLOAT); });
    SetInput(block, 0, hit);
    // In the mode of one message per frame the block does not make its owner keep messages, so the
    // test asks for it by hand.
    m_Owner->SetAsWaitingForMessages(TRUE);
    // Two floats against a single float output: the data does not fit the block's pins.
    Send(hit, {1.0f, 2.0f}, stranger);
    Frame(block);
    EXPECT_EQ(ZMRunBlock(block, 0), ZMBR_OK);
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{0}) << "\"Out\" whether or not one was read";
    EXPECT_EQ(block->GetOutputParameterObject(0), stranger);
    // The value output keeps its initial 0 although the sender was written.
    EXPECT_EQ(GraphOf(block).Output<float>(1), 0.0f);
}

TEST_F(GetMessageData, TheSettingAddsThePinsAndKeepsTheTargetsMessages) {
    ZMBehavior *block = NewBlock("Get Message Data");
    EXPECT_FALSE(m_Owner->IsWaitingForMessages()) << "one message per frame keeps nothing";
    EXPECT_EQ(DescribePins(block), "In|Out|Message|Sender");
    // Changing the setting edits the pins at once and raises the owner's waiting counter;
    // switching back undoes both.
    ZMSetSetting(block, 0, BOOL(TRUE));
    EXPECT_TRUE(m_Owner->IsWaitingForMessages());
    EXPECT_EQ(DescribePins(block), "In,Next Data|Out,Data Received|Message|Sender");
    ZMSetSetting(block, 0, BOOL(FALSE));
    EXPECT_FALSE(m_Owner->IsWaitingForMessages());
    EXPECT_EQ(DescribePins(block), "In|Out|Message|Sender");
    // Switched on again so that the deletion has a raised counter to lower.
    ZMSetSetting(block, 0, BOOL(TRUE));
    GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_DELETE);
    EXPECT_FALSE(m_Owner->IsWaitingForMessages()) << "deleted, it lowers the counter";
}

TEST_F(MessageBlocks, SendMessageAttachesItsDataInOrder) {
    const int hit = Type("Hit");
    ZMBeObject *receiver = m_Kit.MakeObject("Receiver");
    // The receiver has no reading block, so without this it would keep no message to inspect.
    receiver->SetAsWaitingForMessages(TRUE);
    ZMBehavior *block = NewBlock("Send Message", [](ZMBehavior *iBlock) {
        iBlock->CreateInputParameter("First", GUID_FLOAT);
        iBlock->CreateInputParameter("Second", GUID_INT);
    });
    // Input 0 is the message type and 1 the receiver; the data starts at input 2.
    SetInput(block, 0, hit);
    GraphOf(block).SetObject(block, 1, receiver);
    SetInput(block, 2, 0.25f);
    SetInput(block, 3, 7);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    // One frame is enough: the block sends during it and the manager delivers at its end.
    ASSERT_EQ(receiver->GetLastFrameMessageCount(), 1);
    ZMMessage *message = receiver->GetLastFrameMessage(0);
    EXPECT_EQ(message->GetType(), hit);
    // The sender is the object that owns the block.
    EXPECT_EQ(message->GetSenderID(), m_Owner->GetID());
    ASSERT_EQ(message->GetParameterCount(), 2);
    float first = 0;
    int second = 0;
    static_cast<ZMParameter *>(message->GetParameter(0))->GetValue(&first);
    static_cast<ZMParameter *>(message->GetParameter(1))->GetValue(&second);
    EXPECT_EQ(first, 0.25f);
    EXPECT_EQ(second, 7);
}

TEST_F(MessageBlocks, SendMessageWithANegativeTypeFailsAfterOut) {
    ZMBehavior *block = NewBlock("Send Message");
    SetInput(block, 0, -1);
    // "Out" fires even though nothing could be sent; the failure shows only in the result code.
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_PARAMETERERROR);
}

// Searches for part of a line, so text around the message does not matter.
bool Mentions(const std::vector<std::string> &iLines, const char *iText) {
    return std::any_of(iLines.begin(), iLines.end(),
                       [iText](const std::string &iLine) { return iLine.find(iText) != std::string::npos; });
}

TEST_F(MessageBlocks, SendMessageToGroupNeedsAGroupAndReportsARefusedMessage) {
    ZMBehavior *block = NewBlock("Send Message To Group");
    SetInput(block, 0, Type("Hit"));
    // The group is still unset here, which gives a parameter error. With a group but a negative
    // type the send itself is refused, which gives a generic error and a console line.
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_PARAMETERERROR) << "no group";
    GraphOf(block).SetObject(block, 1, m_Kit.MakeGroup("Team", {m_Owner}));
    SetInput(block, 0, -1);
    // Cleared so that the text found below can only come from the next frame.
    Context().ClearConsole();
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_GENERICERROR);
    EXPECT_TRUE(Mentions(Console(), "Message wasn't send normally"));
}

TEST_F(MessageBlocks, SendMessageToGroupReachesItsMembersWithTheData) {
    const int hit = Type("Hit");
    ZMBeObject *member = m_Kit.MakeObject("Member");
    // Members receive the message individually, and this one has to keep its messages for the test
    // to see it.
    member->SetAsWaitingForMessages(TRUE);
    ZMBehavior *block = NewBlock("Send Message To Group",
                                 [](ZMBehavior *iBlock) { iBlock->CreateInputParameter("Datum", GUID_INT); });
    SetInput(block, 0, hit);
    GraphOf(block).SetObject(block, 1, m_Kit.MakeGroup("Team", {member}));
    SetInput(block, 2, 42);
    Frame(block, {"In"});
    ASSERT_EQ(member->GetLastFrameMessageCount(), 1);
    // Only inputs from index 2 on travel with the message, so one created input gives one
    // parameter.
    ASSERT_EQ(member->GetLastFrameMessage(0)->GetParameterCount(), 1) << "the group is not a datum";
}

TEST_F(MessageBlocks, BroadcastMessageOfAnOldBlockAddressesEveryBehavioralObject) {
    const int hit = Type("Hit");
    ZMBeObject *listener = m_Kit.MakeObject("Listener");
    listener->SetAsWaitingForMessages(TRUE);
    // The listener is a plain behavioral object, not a 3D entity. The newer version honors the
    // class filter, so it receives nothing; the older one ignores the filter and reaches it.
    const struct {
        ZMDWORD version;
        int received;
    } cases[] = {{0x00020000, 0}, {0x00010000, 1}};
    for (const auto &c : cases) {
        ZMBehavior *block = NewBlock("Broadcast Message");
        // Set before the first frame, since the version decides how the block treats its class
        // input.
        block->SetVersion(c.version);
        SetInput(block, 0, hit);
        SetInput(block, 1, ZM_CLASSID(ZMCID_3DENTITY));
        EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
        EXPECT_EQ(listener->GetLastFrameMessageCount(), c.received) << std::hex << c.version;
    }
}

TEST_F(MessageBlocks, BroadcastMessageRefusedReportsIt) {
    ZMBehavior *block = NewBlock("Broadcast Message");
    // A negative type is refused by the manager; the block still fires "Out" but has to report it.
    SetInput(block, 0, -1);
    Context().ClearConsole();
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_GENERICERROR);
    EXPECT_TRUE(Mentions(Console(), "Message wasn't send normally"));
}

} // namespace
