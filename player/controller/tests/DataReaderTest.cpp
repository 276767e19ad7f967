/*
 * Drives ctl::DataReader by calling its steps directly, against a scripted device and a fake
 * clock, so that timing and order are exact. m_Script supplies the samples and the presence
 * answers, while TakeMessages(), CountInLog() and the clock's list of sleeps show what the reader
 * did with them. TakeMessages() hands over what was posted since its last call, but the sleeps
 * pile up over a test. The cases cover repeated reads, failed reads, changes of presence and the
 * make-up of the state word.
 */
#include "ControllerTestSupport.h"

#include "player/controller/DataReader.h"

namespace {

using DataReaderTest = ControllerTest;

// The fourth sample byte comes back as x without its two low bits, so 200 reads as 50.
uint8_t StickX(ctl::DataReader &reader) {
    uint32_t state;
    uint8_t x = 0, y = 0;
    reader.GetControllerState(state, x, y);
    return x;
}

// A first sample is processed at `start`; then the reads of the case follow.
TEST_F(DataReaderTest, UnchangedSwitchesAreReadAgainAtMostSixTimes) {
    // Unchanged switches are processed once more than 10000 us have passed since the last
    // processed sample, or on the seventh read. At 0x1000 us per read from 0xFFFFF000, the
    // unsigned differences are 4096, 8192 and 12288, so the third read goes through although the
    // timer has wrapped.
    const struct {
        const char *name;
        uint32_t start;
        std::array<uint8_t, 4> sample;
        uint32_t takes; // per read
        int reads;      // until one is processed
    } cases[] = {
        {"the same switches at once", 1000, {0x01, 0x10, 0, 0}, 0, 7},
        {"a stick that moved is no change", 1000, {0x01, 0x10, 9, 200}, 0, 7},
        {"changed switches are processed at once", 1000, {0x03, 0x10, 0, 0}, 0, 1},
        {"changed second byte too", 1000, {0x01, 0x11, 0, 0}, 0, 1},
        {"10000 us is still too soon", 1000, {0x01, 0x10, 0, 0}, 10000, 2},
        {"10001 us is not", 1000, {0x01, 0x10, 0, 0}, 10001, 1},
        {"the timer wraps", 0xFFFFF000, {0x01, 0x10, 0, 0}, 0x4000, 1},
        {"re-reads across the wrap", 0xFFFFF000, {0x01, 0x10, 0, 0}, 0x1000, 3},
    };
    for (const auto &c : cases) {
        m_Script = std::make_shared<DeviceScript>(m_Clock);
        ctl::DataReader reader(NewDevice());
        m_Clock.Set(c.start);
        m_Script->Push({0x01, 0x10, 0, 0});
        reader.ReadControllerSampleAndProcess();
        ASSERT_EQ(m_Script->Reads(), 1) << c.name;
        // Ten copies are more than the seven reads expected at most, so the count shows where the
        // reader stopped and not where the script ran out.
        m_Script->Push(c.sample, 10, c.takes);
        reader.ReadControllerSampleAndProcess();
        EXPECT_EQ(m_Script->Reads() - 1, c.reads) << c.name;
        EXPECT_EQ(StickX(reader), c.sample[3] >> 2) << c.name << ": the sample read last is processed";
    }
}

TEST_F(DataReaderTest, ReReadsAreLogged) {
    ctl::OpenLog(1);
    ctl::DataReader reader(NewDevice());
    // Zero switches count as unchanged even before anything was processed, so six reads are
    // skipped. The time adds up over them: read #4 reports 4 x 1500 = 6000.
    m_Script->Push({0, 0, 0, 0}, 7, 1500);
    reader.ReadControllerSampleAndProcess();
    EXPECT_EQ(CountInLog("Skipping Sample Processing (1500 ns since last read processed, Read #1)"), 1);
    EXPECT_EQ(CountInLog("Skipping Sample Processing (6000 ns since last read processed, Read #4)"), 1);
    EXPECT_EQ(CountInLog("Skipping Sample Processing"), 6);
    EXPECT_EQ(CountInLog("Reading controller input sample"), 7);
    EXPECT_EQ(CountInLog("Processing Sample (00 00 00 00)"), 1);
}

TEST_F(DataReaderTest, AFailedReadChecksTheDevice) {
    ctl::OpenLog(1);
    ctl::DataReader reader(NewDevice());
    reader.SetNotifyHWND(m_Window);
    m_Script->presence = ctl::kControllerPresent;
    EXPECT_TRUE(reader.CheckDevice());
    // Setting the window reports the state known so far, and CheckDevice() adds the insertion.
    // Taking these messages here leaves only those of the failed read for the check below.
    EXPECT_EQ(TakeMessages(),
              (std::vector<uint32_t>{WM_CONTROLLER_REMOVED, WM_CARTRIDGE_REMOVED, WM_CONTROLLER_INSERTED}));
    m_Script->presence = ctl::kNoController;
    m_Script->PushRead(DeviceRead{{}, 0, false});
    reader.ReadControllerSampleAndProcess();
    EXPECT_FALSE(reader.IsControllerUsable());
    EXPECT_EQ(TakeMessages(), std::vector<uint32_t>{WM_CONTROLLER_REMOVED});
    EXPECT_EQ(m_Clock.Sleeps(), std::vector<uint32_t>{100});
    EXPECT_EQ(CountInLog("Processing Sample"), 0);
    EXPECT_EQ(CountInLog("Controller Not Found, sleeping for 100 ms"), 1);
}

TEST_F(DataReaderTest, PresenceChangesPostAndSleep) {
    ctl::OpenLog(1);
    ctl::DataReader reader(NewDevice());
    reader.SetNotifyHWND(m_Window);
    TakeMessages();
    // The sleeps column is the whole list so far, while posted holds one step's messages. Going
    // from the controller to another device posts nothing; the removal follows when that device is
    // gone too.
    const struct {
        int32_t presence;
        bool changed;
        std::vector<uint32_t> posted;
        std::vector<uint32_t> sleeps;
    } steps[] = {
        {ctl::kNoController, false, {}, {}},
        {ctl::kControllerPresent, true, {WM_CONTROLLER_INSERTED}, {}},
        {ctl::kControllerPresent, false, {}, {}},
        {ctl::kOtherDevice, true, {}, {500}},
        {ctl::kNoController, true, {WM_CONTROLLER_REMOVED}, {500, 100}},
        {7, false, {}, {500, 100}}, // what no device answers counts as none
    };
    for (const auto &step : steps) {
        m_Script->presence = step.presence;
        EXPECT_EQ(reader.CheckDevice(), step.changed) << step.presence;
        EXPECT_EQ(TakeMessages(), step.posted) << step.presence;
        EXPECT_EQ(m_Clock.Sleeps(), step.sleeps) << step.presence;
    }
    // The first, third and last steps leave the status as it was.
    EXPECT_EQ(CountInLog("Device Status Not Changed"), 3);
    EXPECT_EQ(CountInLog("Controller Found but Invalid, sleeping for 500 ms"), 1);
}

TEST_F(DataReaderTest, TheNotifyWindowHearsTheStateAtOnce) {
    ctl::DataReader reader(NewDevice());
    reader.SetNotifyHWND(nullptr);
    EXPECT_TRUE(TakeMessages().empty());
    reader.SetNotifyHWND(m_Window);
    EXPECT_EQ(TakeMessages(), (std::vector<uint32_t>{WM_CONTROLLER_REMOVED, WM_CARTRIDGE_REMOVED}));

    m_Script->presence = ctl::kControllerPresent;
    reader.CheckDevice();
    const uint8_t cartridge[4] = {0x80, 0, 0, 0};
    reader.ProcessSample(cartridge);
    // Drops the messages of the changes themselves, so that those below can come only from setting
    // the window again.
    TakeMessages();
    reader.SetNotifyHWND(m_Window);
    EXPECT_EQ(TakeMessages(), (std::vector<uint32_t>{WM_CONTROLLER_INSERTED, WM_CARTRIDGE_INSERTED}));

    // Without a controller the cartridge is gone too, and stays unnotified.
    m_Script->presence = ctl::kNoController;
    reader.CheckDevice();
    uint32_t state = 0;
    uint8_t x, y;
    reader.GetControllerState(state, x, y);
    EXPECT_EQ(state & (ctl::kStateCartridgePresent | ctl::kStateControllerUsable), 0u);
    EXPECT_EQ(TakeMessages(), std::vector<uint32_t>{WM_CONTROLLER_REMOVED});
}

TEST_F(DataReaderTest, TheStateWordHoldsFlagsAboveTheSwitches) {
    ctl::DataReader reader(NewDevice());
    m_Script->presence = ctl::kControllerPresent;
    reader.CheckDevice();
    // The first byte fills bits 0-7 and the second bits 8-15, giving 0x0281. Bit 0x80 counts
    // twice: it stays among the switches and also raises kStateCartridgePresent.
    const uint8_t sample[4] = {0x81, 0x02, 0, 0};
    reader.ProcessSample(sample);
    reader.SetPaused(true);
    reader.SetMouseMapping(true);
    uint32_t state = 0;
    uint8_t x, y;
    reader.GetControllerState(state, x, y);
    EXPECT_EQ(state, 0x0001u | 0x0080u | 0x0200u | ctl::kStateControllerUsable | ctl::kStatePaused |
                         ctl::kStateMouseMapping | ctl::kStateCartridgePresent);
}

} // namespace
