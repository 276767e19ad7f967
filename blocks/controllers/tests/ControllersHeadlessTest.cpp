// One run per block family on the input plug-in's own manager over the
// platform's scripted headless devices, where no joystick is attached.

#include "ControllersFixture.h"
#include "engine/core/ZMBeObject.h"
#include "platform/input/devices_headless.h"

namespace {

using Names = std::vector<std::string>;

class ControllersHeadless : public ::testing::Test, public ControllersKit {
protected:
    ControllersHeadless() : ControllersKit(ControllersOptions(ZMBlockTestInput::Headless)) {}
    Names Sent() {
        Names names;
        for (const ZMRecordedMessage &m : m_Recorder->GetMessages())
            if (m.frame == LastFrame())
                names.push_back(m.name);
        return names;
    }
};

TEST_F(ControllersHeadless, TheKeyboardControllerReadsTheKeyboardAndTheJoystickControllerFindsNoJoystick) {
    ZMBehavior *keyboard = NewBlock("Keyboard Controller");
    ZMBehavior *joystick = NewBlock("Joystick Controller");
    inp::PushKey(0xD2, true);
    inp::PushKey(0x4B, true);
    Start(keyboard);
    EXPECT_EQ(Sent(), (Names{"Joy_Button1", "Joy_Left"}));
    Start(joystick);
    EXPECT_EQ(Result(joystick), ZMBR_GENERICERROR);
    EXPECT_TRUE(Said("Joystick not attached"));
}

TEST_F(ControllersHeadless, TheKeyAndMouseBlocksReadTheDevicesAndTheJoystickWaiterFindsNoJoystick) {
    ZMBehavior *keys = NewBlock("Switch On Key");
    GraphOf(keys).SetInput(keys, 0, ZMDWORD(0x1E));
    GraphOf(keys).SetInput(keys, 1, ZMDWORD(0x30));
    ZMBehavior *mouse = NewBlock("Mouse Waiter");
    ZMBehavior *joystick = NewBlock("Joystick Waiter");
    inp::PushKey(0x30, true);
    inp::PushMouseButton(0, true);
    GraphOf(keys).Activate();
    GraphOf(mouse).Activate();
    const ZMFrameRecord &record = Start(joystick);
    EXPECT_TRUE(Fired(record, "Out 1"));
    EXPECT_FALSE(Fired(record, "Out 0"));
    EXPECT_TRUE(Fired(record, "Left Button Down"));
    EXPECT_EQ(Result(joystick), ZMBR_GENERICERROR);
    EXPECT_TRUE(Said("Joystick not attached"));
}

} // namespace
