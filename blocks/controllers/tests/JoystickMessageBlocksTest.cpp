// The controllers and mappers turn scripted keys and joysticks into
// messages to their target.

#include "ControllersFixture.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMMessageManager.h"

#include <cstring>

namespace {

using Names = std::vector<std::string>;

// Goes into a mapper's parameter 0 as raw bytes, so field order and sizes matter: two 4-byte
// integers and a 32-byte name make 40 bytes an entry.
struct Entry {
    int32_t code;
    int32_t type;
    char name[32];
};

// The default type is a placeholder that the load callback has to replace with a registered one.
// The braces zero the name first, and strncpy pads short names with zeros.
Entry MakeEntry(int32_t iCode, const char *iName, int32_t iType = 12345) {
    Entry entry = {iCode, iType, {}};
    std::strncpy(entry.name, iName, sizeof(entry.name));
    return entry;
}

class JoystickMessageBlocks : public ControllersFixture {
protected:
    // The messages that reached the owner in the frame that ran last.
    Names Sent() {
        // Keeps the recorded order, so the tests can check the order of sending as well as the
        // names. Messages to other recipients or from earlier frames are left out.
        std::vector<std::string> names;
        for (const ZMRecordedMessage &m : m_Recorder->GetMessages())
            if (m.frame == LastFrame() && m.recipient == static_cast<ZMObject *>(m_Owner))
                names.push_back(m.name);
        return names;
    }
    // The count is written apart from the bytes, so a test can claim more entries than the table
    // holds.
    void SetTable(ZMBehavior *iBlock, const std::vector<Entry> &iEntries, int iCount) {
        iBlock->SetLocalParameterValue(0, iEntries.data(), int(iEntries.size() * sizeof(Entry)));
        iBlock->SetLocalParameterValue(1, &iCount, sizeof(iCount));
    }
    // Joystick 0, attached, in the frame that runs next.
    void Joystick(const YxVector &iStick, ZMDWORD iButtons = 0) {
        // Next() is the script of the coming frame, so this has to be called before the Start or
        // Frame that should see the stick.
        ZMFakeJoystick &joystick = Next().joysticks[0];
        joystick.attached = TRUE;
        joystick.axes = iStick;
        joystick.buttons = iButtons;
    }
};

TEST_F(JoystickMessageBlocks, TheTenNamesAreRegisteredInSlotOrderAndShareTheirTypes) {
    ZMMessageManager *messages = m_Kit.Context().GetMessageManager();
    // Registers one of the names ahead of the others. Slot 2 must then give back this same type,
    // which shows that registration reuses a known name instead of making a second type for it.
    const int earlier = messages->AddMessageType("Joy_Up");
    int types[Controllers::kJoystickMessageCount];
    Controllers::RegisterJoystickMessages(messages, types);
    const char *names[] = {"Joy_Left",    "Joy_Right",   "Joy_Up",      "Joy_Down",    "Joy_Button1",
                           "Joy_Button2", "Joy_Button3", "Joy_Button4", "Joy_Button5", "Joy_Button6"};
    for (int i = 0; i < Controllers::kJoystickMessageCount; ++i) {
        EXPECT_STREQ(Controllers::kJoystickMessageNames[i], names[i]);
        // Adding a registered name again returns its existing type, so this compares each slot
        // with its own name.
        EXPECT_EQ(types[i], messages->AddMessageType(names[i])) << names[i];
    }
    EXPECT_EQ(types[2], earlier);
}

TEST_F(JoystickMessageBlocks, TheKeyboardControllerSendsButtonThenDirectionEveryFrame) {
    // The three frames the test runs are scripted up front with the same two keys. The last one
    // starts input 1 while the keys are still held, so the silence there comes from the stop and
    // not from released keys.
    ZMBehavior *block = NewBlock("Keyboard Controller");
    for (int frame = 0; frame < 3; ++frame)
        m_Kit.Input()->Script(frame).keysDown = {0x48, 0xD2};
    Start(block);
    EXPECT_EQ(Sent(), (Names{"Joy_Button1", "Joy_Up"}));
    Frame();
    EXPECT_EQ(Sent(), (Names{"Joy_Button1", "Joy_Up"})) << "held keys send again every frame";
    EXPECT_EQ(Result(block), ZMBR_ACTIVATENEXTFRAME);
    Start(block, 1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Result(block), ZMBR_OK);
}

TEST_F(JoystickMessageBlocks, AShortIndexBufferIsRegisteredAgain) {
    ZMBehavior *block = NewBlock("Keyboard Controller");
    // Two integers are too few for the ten message types. Had the block used them as they are,
    // slot 1, Joy_Right, would have sent type 78 instead of the registered one.
    const int32_t shortBuffer[2] = {77, 78};
    block->SetLocalParameterValue(0, shortBuffer, sizeof(shortBuffer));
    Next().keysDown = {0x4D};
    Start(block);
    EXPECT_EQ(Sent(), (Names{"Joy_Right"}));
}

TEST_F(JoystickMessageBlocks, TheJoystickControllerFiresOnlyBeyondTheSensitivity) {
    ZMBehavior *block = NewBlock("Joystick Controller");
    // Exactly 0.5 is not beyond the default sensitivity, so nothing is sent. The next frame's 0.51
    // is.
    Joystick(YxVector(0.5f, 0, 0));
    Start(block);
    EXPECT_TRUE(Sent().empty());
    // 0x41 sets bits 0 and 6, buttons 1 and 7. A negative y means up, and the messages come as
    // button, vertical, then horizontal.
    Joystick(YxVector(0.51f, -0.6f, 0), 0x41);
    Frame();
    EXPECT_EQ(Sent(), (Names{"Joy_Button1", "Joy_Up", "Joy_Right"})) << "button 7 has no message";
    YxVector position;
    // The output holds the stick's own values, not ones cut to the sensitivity.
    block->GetOutputParameterValue(0, &position);
    EXPECT_FLOAT_EQ(position.x, 0.51f);
    EXPECT_FLOAT_EQ(position.y, -0.6f);
}

TEST_F(JoystickMessageBlocks, AnUnattachedJoystickStopsTheControllerButNotTheMapper) {
    ZMBehavior *controller = NewBlock("Joystick Controller");
    ZMBehavior *mapper = NewBlock("Joystick Mapper");
    SetTable(mapper, {MakeEntry(1012, "Fire")}, 1);
    mapper->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
    Said("");
    Start(controller);
    EXPECT_EQ(Result(controller), ZMBR_GENERICERROR);
    EXPECT_TRUE(Said("Joystick not attached"));
    Start(mapper);
    EXPECT_EQ(Result(mapper), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_TRUE(Sent().empty());
    // Starts from nines so that the zeros expected below can only come from the mapper's output.
    YxVector position(9, 9, 9);
    mapper->GetOutputParameterValue(0, &position);
    EXPECT_EQ(position, YxVector(0, 0, 0)) << "an unknown joystick reads at rest";
}

TEST(JoystickMessageBlocksWithoutInput, EveryBlockSaysSoAndStops) {
    // Builds its own kit, because the fixture's kit comes with an input manager. Each block has to
    // report the missing manager and end with an error instead of asking for another frame.
    ControllersKit none(ControllersOptions(ZMBlockTestInput::None));
    for (const char *name :
         {"Keyboard Controller", "Joystick Controller", "Keyboard Mapper", "Joystick Mapper"}) {
        ZMBehavior *block = none.NewBlock(name);
        none.Start(block);
        EXPECT_EQ(none.Result(block), ZMBR_GENERICERROR) << name;
        EXPECT_TRUE(none.Said("Can't get the Input Manager")) << name;
    }
}

TEST_F(JoystickMessageBlocks, MapperEntriesCarryThisRunsTypesAfterALoad) {
    ZMBehavior *block = NewBlock("Keyboard Mapper");
    // All three entries start with the placeholder type. The middle one has a key but no name.
    SetTable(block, {MakeEntry(0x1C, "Jump"), MakeEntry(0x39, ""), MakeEntry(0x1E, "Crouch")}, 3);
    EXPECT_EQ(block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD), ZMBR_OK);
    Entry stored[3];
    // Copies the parameter's bytes back out, since the load callback rewrites the types inside the
    // block's own table.
    std::memcpy(stored, block->GetLocalParameterReadDataPtr(0), sizeof(stored));
    EXPECT_EQ(stored[0].type, m_Kit.Context().GetMessageManager()->AddMessageType("Jump"));
    EXPECT_EQ(stored[1].type, -1) << "an empty name has no type";
    // Key 0x39 is held too, but its entry has type -1 and sends nothing. The other two send in
    // table order.
    Next().keysDown = {0x1C, 0x39, 0x1E};
    Start(block);
    EXPECT_EQ(Sent(), (Names{"Jump", "Crouch"}));
}

TEST_F(JoystickMessageBlocks, MapperTablesAreReadOnlyWithinTheirBytes) {
    ZMBehavior *block = NewBlock("Keyboard Mapper");
    // Filling all 32 bytes leaves no terminating zero, so the reader has to stop at the size of
    // the field.
    Entry unterminated = MakeEntry(0x1C, "");
    std::memset(unterminated.name, 'A', sizeof(unterminated.name));
    // The count claims 1000 entries where the bytes hold three, so the block must limit itself by
    // the size of the data. The codes 300 and -5 fall outside the one-byte key codes and must send
    // nothing.
    SetTable(block, {unterminated, MakeEntry(300, "Far"), MakeEntry(-5, "Negative")}, 1000);
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
    Next().keysDown = {0x1C};
    Start(block);
    EXPECT_EQ(Sent(), (Names{std::string(32, 'A')})) << "the name stops at its 32 bytes";
    EXPECT_EQ(Result(block), ZMBR_ACTIVATENEXTFRAME);
}

TEST_F(JoystickMessageBlocks, JoystickMapperCodesMatchTheStickAndButtons) {
    ZMBehavior *block = NewBlock("Joystick Mapper");
    // Button n has code 1012 + n, so the 32 buttons end at 1043. The codes 1044 and 1007 lie just
    // past the two ends of the range and must match nothing.
    SetTable(block,
             {MakeEntry(1012, "B0"), MakeEntry(1013, "B1"), MakeEntry(1008, "Up"), MakeEntry(1011, "Right"),
              MakeEntry(1043, "B31"), MakeEntry(1044, "Beyond"), MakeEntry(1007, "Before")},
             7);
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
    // The mask sets bits 0 and 31, which match codes 1012 and 1043. The stick at 0.7, -0.7 matches
    // right and up, and the messages follow the order of the table, not of the codes.
    Joystick(YxVector(0.7f, -0.7f, 0), 0x80000001);
    Start(block);
    EXPECT_EQ(Sent(), (Names{"B0", "Up", "Right", "B31"}));
    Joystick(YxVector(0, 0, 0), 0x2);
    Frame();
    EXPECT_EQ(Sent(), (Names{"B1"}));
}

} // namespace
