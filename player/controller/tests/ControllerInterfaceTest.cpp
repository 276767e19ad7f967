#include "ControllerTestSupport.h"

#include "player/controller/DataReader.h"

namespace {

using ControllerInterface = ControllerTest;

int GetState(uint32_t &state, int32_t &x, int32_t &y) {
    return ControllerGetState(&state, &x, &y);
}

TEST_F(ControllerInterface, NothingIsDoneWhileClosed) {
    uint32_t state = 7;
    int32_t x = 7, y = 7;
    const uint16_t codes[16] = {};
    EXPECT_EQ(GetState(state, x, y), 0);
    EXPECT_EQ(state, 7u);
    EXPECT_EQ(ControllerClose(), 0);
    EXPECT_EQ(ControllerSetNotifyWindow(m_Window), 0);
    EXPECT_EQ(ControllerPause(), 0);
    EXPECT_EQ(ControllerResume(), 0);
    EXPECT_EQ(ControllerSetKeyMap(codes), 0);
    EXPECT_EQ(ControllerDisableKeyMapping(), 0);
    EXPECT_EQ(ControllerEnableMouseMapping(), 0);
    EXPECT_EQ(ControllerDisableMouseMapping(), 0);
    EXPECT_EQ(ControllerSetOption(1, 0), 0);
    EXPECT_EQ(ControllerEnableCartridgeDetection(), 0);
    EXPECT_EQ(ControllerDisableCartridgeDetection(), 0);
    EXPECT_EQ(ControllerOpenLog(1), 0);
    EXPECT_EQ(ControllerCloseLog(), 0);
    EXPECT_EQ(ControllerLog("%s", "nobody"), 0);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_FALSE(sys::FileExists(LogPath().c_str()));
}

TEST_F(ControllerInterface, OpensOnceAndOpensAgainAfterClose) {
    EXPECT_EQ(ControllerOpen(), 1);
    EXPECT_TRUE(WaitFor([this] { return m_Script->inits == 2; })) << "once more on the reader thread";
    EXPECT_EQ(ControllerOpen(), 0) << "one reader at a time";
    EXPECT_EQ(ControllerClose(), 1);
    EXPECT_TRUE(m_Script->destroyed) << "the reader and its device are gone";
    const size_t checks = m_Script->Checks().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m_Script->Checks().size(), checks) << "the thread has ended";
    EXPECT_EQ(ControllerClose(), 0);

    m_Script->destroyed = false;
    EXPECT_EQ(ControllerOpen(), 1);
    EXPECT_EQ(ControllerClose(), 1);
    EXPECT_TRUE(m_Script->destroyed);
}

TEST_F(ControllerInterface, ATransportThatDoesNotOpenLeavesTheLibraryClosed) {
    m_Script->initResult = false;
    EXPECT_EQ(ControllerOpen(), 0);
    EXPECT_TRUE(m_Script->destroyed) << "the reader is not kept";
    EXPECT_EQ(ControllerSetNotifyWindow(m_Window), 0) << "the library counts as closed";
    EXPECT_TRUE(m_Script->Checks().empty());
    m_Script->initResult = true;
    EXPECT_EQ(ControllerOpen(), 1) << "so that a later open can work";
}

TEST_F(ControllerInterface, TheStateIsGivenOnlyWhileTheControllerCanBeUsed) {
    uint32_t state = 0;
    int32_t x = -1, y = -1;
    ASSERT_EQ(ControllerOpen(), 1);
    EXPECT_EQ(GetState(state, x, y), 0) << "no controller";
    ASSERT_EQ(ControllerClose(), 1);

    m_Script->presence = ctl::kControllerPresent;
    m_Script->Push({0x02, 0x01, 100, 255});
    ASSERT_EQ(ControllerOpen(), 1);
    ASSERT_TRUE(WaitFor([this] { return m_Script->Reads() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return GetState(state, x, y) == 1 && (state & 0xFFFF) != 0; }));
    EXPECT_EQ(state, 0x0102u | ctl::kStateControllerUsable);
    EXPECT_EQ(x, 63);
    EXPECT_EQ(y, 25);

    EXPECT_EQ(ControllerPause(), 1);
    state = 0;
    EXPECT_EQ(GetState(state, x, y), 0) << "paused";
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(ControllerResume(), 1);
    EXPECT_EQ(GetState(state, x, y), 1);
}

TEST_F(ControllerInterface, TheNotifyWindowHearsTheStateAtOnce) {
    ASSERT_EQ(ControllerOpen(), 1);
    EXPECT_EQ(ControllerSetNotifyWindow(m_Window), 1);
    EXPECT_EQ(TakeMessages(), (std::vector<uint32_t>{WM_CONTROLLER_REMOVED, WM_CARTRIDGE_REMOVED}));
}

TEST_F(ControllerInterface, UnpluggingIsNotifiedOnceThenCheckedEvery100ms) {
    m_Script->presence = ctl::kControllerPresent;
    ASSERT_EQ(ControllerOpen(), 1);
    ASSERT_EQ(ControllerSetNotifyWindow(m_Window), 1);
    EXPECT_EQ(TakeMessages(), (std::vector<uint32_t>{WM_CONTROLLER_INSERTED, WM_CARTRIDGE_REMOVED}));

    // Reads past the script fail: the presence test then finds nothing.
    m_Script->presence = ctl::kNoController;
    auto absentChecks = [this] {
        std::vector<uint32_t> times;
        for (const auto &check : m_Script->Checks())
            if (check.second == ctl::kNoController)
                times.push_back(check.first);
        return times;
    };
    ASSERT_TRUE(WaitFor([&] { return absentChecks().size() >= 5; }));
    const std::vector<uint32_t> times = absentChecks();
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(times[i] - times[i - 1], 100000u) << i;
    EXPECT_EQ(TakeMessages(), std::vector<uint32_t>{WM_CONTROLLER_REMOVED});
    uint32_t state;
    int32_t x, y;
    EXPECT_EQ(GetState(state, x, y), 0);

    m_Script->presence = ctl::kControllerPresent;
    std::vector<uint32_t> messages;
    ASSERT_TRUE(WaitFor([&] {
        for (uint32_t message : TakeMessages())
            messages.push_back(message);
        return !messages.empty();
    }));
    EXPECT_EQ(messages, std::vector<uint32_t>{WM_CONTROLLER_INSERTED});
    EXPECT_EQ(GetState(state, x, y), 1);
}

TEST_F(ControllerInterface, TheReaderThreadLogsItsLife) {
    SetDebugValue(1);
    m_Script->presence = ctl::kControllerPresent;
    ASSERT_EQ(ControllerOpen(), 1);
    ASSERT_TRUE(WaitFor([this] { return CountInLog("Background Thread Started") == 1; }));
    ASSERT_EQ(ControllerClose(), 1);
    EXPECT_EQ(CountInLog("Controller Found"), 1);
    EXPECT_EQ(CountInLog("Background Thread Terminating"), 1);
    const std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Background Thread Terminating"), std::string::npos);
    EXPECT_EQ(CountInLog("SetThreadAffinityMask() Failed"), 0);
}

} // namespace
