/*
 * Checks the headless input devices, whose state, failures and presence a test scripts through
 * inp::Headless() and whose clock the test supplies. The fixture resets that shared state and sets
 * the clock to 1000 before each test, so nothing carries over between them. Keys are pushed into
 * an acquired keyboard and come back as stamped records, while the other tests set fields first
 * and then look at what the device calls return.
 */
#include "platform/input/devices_headless.h"

#include <gtest/gtest.h>

namespace {

uint32_t g_Time = 0;
uint32_t TestClock() {
    return g_Time;
}

class HeadlessDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        inp::ResetHeadless();
        inp::SetClock(TestClock);
        g_Time = 1000;
    }
    // The clock is taken back so that later tests do not run on g_Time.
    void TearDown() override { inp::SetClock(nullptr); }
};

TEST_F(HeadlessDevicesTest, BufferedRecordsKeepTheirOrderStampsAndOverflow) {
    std::unique_ptr<inp::Device> keyboard = inp::Devices()->CreateKeyboard();
    ASSERT_NE(keyboard, nullptr);
    keyboard->SetBufferSize(2);
    inp::BufferedRecord records[4];
    uint32_t count = 4;
    EXPECT_EQ(keyboard->GetBufferedData(records, count), inp::Result::NotAcquired);
    keyboard->Acquire();

    // The press is stamped 1000 and the release 1040; the third key finds the buffer of two full
    // and is lost, which the next read reports.
    inp::PushKey(0x1E, true);
    g_Time = 1040;
    inp::PushKey(0x1E, false);
    inp::PushKey(0x30, true);
    // The count is both the room offered and the number returned, so it is set again before each
    // read.
    count = 4;
    EXPECT_EQ(keyboard->GetBufferedData(records, count), inp::Result::BufferOverflow);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(records[0].offset, 0x1Eu);
    EXPECT_EQ(records[0].data, inp::kPressed);
    EXPECT_EQ(records[0].stamp, 1000u);
    EXPECT_EQ(records[1].data, 0u);
    EXPECT_EQ(records[1].stamp, 1040u);
    EXPECT_EQ(records[1].sequence, records[0].sequence + 1);
    count = 4;
    EXPECT_EQ(keyboard->GetBufferedData(records, count), inp::Result::Ok) << "the overflow is told once";
    EXPECT_EQ(count, 0u);
}

TEST_F(HeadlessDevicesTest, ScriptedFailuresComeFirst) {
    std::unique_ptr<inp::Device> mouse = inp::Devices()->CreateMouse();
    mouse->Acquire();
    // A scripted failure is used up by one call: the first read fails and leaves x at 0, the
    // second delivers the 7.
    inp::Headless().mouse.failures = {inp::Result::InputLost};
    inp::Headless().mouse.mouse.x = 7;
    inp::MouseState state;
    EXPECT_EQ(mouse->GetMouseState(state), inp::Result::InputLost);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(mouse->GetMouseState(state), inp::Result::Ok);
    EXPECT_EQ(state.x, 7);
}

TEST_F(HeadlessDevicesTest, AbsentDevicesAndRefusedVersions) {
    inp::Headless().keyboardPresent = false;
    // The bit number is the major version: 0x0700 is refused by bit 7, while 0x0500 looks at bit
    // 5, which is clear.
    inp::Headless().refusedVersions = 1u << 7;
    EXPECT_EQ(inp::Devices()->CreateKeyboard(), nullptr);
    EXPECT_FALSE(inp::Devices()->Initialise(0x0700));
    EXPECT_TRUE(inp::Devices()->Initialise(0x0500));
}

TEST_F(HeadlessDevicesTest, AJoystickWithoutThePolledInterfaceIsOnlyAMultimediaOne) {
    inp::Headless().joysticks.resize(2);
    inp::Headless().joysticks[0].multimediaPresent = false;
    inp::Headless().joysticks[1].polledInterface = false;
    inp::Headless().joysticks[1].position.x = 42;
    std::vector<inp::JoystickInstance> found = inp::Devices()->EnumerateJoysticks();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[0].device, nullptr);
    EXPECT_EQ(found[1].device, nullptr);
    inp::MultimediaPosition position;
    // Multimedia numbers count only the joysticks present there. The first one is absent, so
    // number 0 is the second joystick with its 42, and number 1 is past the end.
    ASSERT_TRUE(inp::Devices()->MultimediaGetPosition(0, position));
    EXPECT_EQ(position.x, 42u);
    EXPECT_FALSE(inp::Devices()->MultimediaGetPosition(1, position));
}

} // namespace
