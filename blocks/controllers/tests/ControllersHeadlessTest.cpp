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

} // namespace
