#include "ControllerTestSupport.h"

#include "player/controller/DataReader.h"

namespace {

class DataReaderSamples : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        ctl::OpenLog(1);
    }

    void Process(std::array<uint8_t, 4> sample, int times = 1) {
        for (int i = 0; i < times; ++i)
            m_Reader.ProcessSample(sample.data());
    }
    uint32_t State() {
        uint32_t state = 0;
        uint8_t x = 0, y = 0;
        m_Reader.GetControllerState(state, x, y);
        return state;
    }

    ctl::DataReader m_Reader{NewDevice()};
};

TEST_F(DataReaderSamples, SwitchesChangeAfterEnoughSamplesInARow) {
    const char *const down = "VVV KeyDown VVV (Switch 1 - Button 4)";
    const char *const up = "^^^ KeyUp ^^^ (Switch 1 - Button 4)";
    const char *const noise = "~~~~ KeyDebouncer ignoring noise on switch 1 (1/5)";
    const struct {
        const char *name;
        std::vector<uint8_t> bits; // of switch 0, one per sample
        bool down;
        int downs, ups, noises;
    } cases[] = {
        {"the first change after start takes one sample", {1}, true, 1, 0, 0},
        {"the first sample already up reloads the count", {0}, false, 0, 0, 1},
        {"four down are not enough", {0, 1, 1, 1, 1}, false, 0, 0, 1},
        {"five down give one change", {0, 1, 1, 1, 1, 1}, true, 1, 0, 1},
        {"staying down changes nothing more", {0, 1, 1, 1, 1, 1, 1, 1}, true, 1, 0, 1},
        {"four down then one up stays up", {0, 1, 1, 1, 1, 0}, false, 0, 0, 2},
        {"and the count starts again", {0, 1, 1, 1, 1, 0, 1, 1, 1, 1}, false, 0, 0, 2},
        {"until five more", {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}, true, 1, 0, 2},
        {"four up are not enough to release", {1, 0, 0, 0, 0}, true, 1, 0, 0},
        {"five up release", {1, 0, 0, 0, 0, 0}, false, 1, 1, 0},
    };
    for (const auto &c : cases) {
        ctl::CloseLog();
        ctl::OpenLog(1);
        ctl::DataReader reader(NewDevice());
        for (uint8_t bit : c.bits) {
            const uint8_t sample[4] = {bit, 0, 0, 0};
            reader.ProcessSample(sample);
        }
        uint32_t state = 0;
        uint8_t x, y;
        reader.GetControllerState(state, x, y);
        EXPECT_EQ((state & 1) != 0, c.down) << c.name;
        EXPECT_EQ(CountInLog(down), c.downs) << c.name;
        EXPECT_EQ(CountInLog(up), c.ups) << c.name;
        EXPECT_EQ(CountInLog(noise), c.noises) << c.name;
    }
}

TEST_F(DataReaderSamples, EverySwitchHasItsBitNumberAndName) {
    const struct {
        uint8_t byte0, byte1;
        uint32_t state;
        const char *line;
    } cases[] = {
        {0x01, 0, 1u << 0, "VVV KeyDown VVV (Switch 1 - Button 4)"},
        {0x02, 0, 1u << 1, "VVV KeyDown VVV (Switch 2 - Button 2)"},
        {0x08, 0, 1u << 3, "VVV KeyDown VVV (Switch 4 - Button 4)"},
        {0x20, 0, 1u << 5, "VVV KeyDown VVV (Switch 6 - Right Shoulder)"},
        {0, 0x01, 1u << 8, "VVV KeyDown VVV (Switch 9 - Start)"},
        {0, 0x10, 1u << 12, "VVV KeyDown VVV (Switch 13 - DPad Right)"},
        {0, 0x80, 1u << 15, "VVV KeyDown VVV (Switch 16 - N/A)"},
    };
    for (const auto &c : cases) {
        ctl::DataReader reader(NewDevice());
        const uint8_t sample[4] = {c.byte0, c.byte1, 0, 0};
        reader.ProcessSample(sample);
        uint32_t state = 0;
        uint8_t x, y;
        reader.GetControllerState(state, x, y);
        EXPECT_EQ(state & 0xFFFF, c.state) << c.line;
        EXPECT_EQ(CountInLog(c.line), 1) << c.line;
    }
}

TEST_F(DataReaderSamples, TheCartridgeNeedsTenSamplesAndIsNotified) {
    m_Reader.SetNotifyHWND(m_Window);
    TakeMessages();
    Process({0x00, 0, 0, 0});
    Process({0x80, 0, 0, 0}, 9);
    EXPECT_EQ(State() & ctl::kStateCartridgePresent, 0u);
    EXPECT_TRUE(TakeMessages().empty());
    Process({0x80, 0, 0, 0});
    EXPECT_NE(State() & ctl::kStateCartridgePresent, 0u);
    EXPECT_EQ(TakeMessages(), std::vector<uint32_t>{WM_CARTRIDGE_INSERTED});
    EXPECT_EQ(CountInLog("Change in cartride detected (10, 100, 100)"), 1);

    Process({0x00, 0, 0, 0}, 9);
    EXPECT_TRUE(TakeMessages().empty());
    Process({0x00, 0, 0, 0});
    EXPECT_EQ(State() & ctl::kStateCartridgePresent, 0u);
    EXPECT_EQ(TakeMessages(), std::vector<uint32_t>{WM_CARTRIDGE_REMOVED});
    EXPECT_EQ(CountInLog("Cartridge Removal Detected"), 1);

    m_Reader.SetCartridgeDetection(false);
    Process({0x80, 0, 0, 0}, 20);
    EXPECT_EQ(State() & ctl::kStateCartridgePresent, 0u) << "not watched";
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(DataReaderSamples, ACartridgeThereAtStartIsSeenAtOnce) {
    m_Reader.SetNotifyHWND(m_Window);
    TakeMessages();
    Process({0x80, 0, 0, 0});
    EXPECT_EQ(TakeMessages(), std::vector<uint32_t>{WM_CARTRIDGE_INSERTED});
}

TEST_F(DataReaderSamples, TheStickIsShiftedAndItsBytesSwapped) {
    const struct {
        int32_t option;
        uint8_t x, y;
    } cases[] = {{0, 255, 128}, {1, 127, 64}, {2, 63, 32}, {6, 3, 2}, {7, 3, 2} /* refused: stays 6 */};
    for (const auto &c : cases) {
        m_Reader.SetOption(1, c.option);
        Process({0, 0, 128, 255});
        uint32_t state;
        uint8_t x = 0, y = 0;
        m_Reader.GetControllerState(state, x, y);
        EXPECT_EQ(x, c.x) << c.option;
        EXPECT_EQ(y, c.y) << c.option;
    }
    EXPECT_EQ(CountInLog("SetOption(1, 7)"), 1);
}

TEST_F(DataReaderSamples, MouseMappingMovesTheCursorAcrossTheScreen) {
    Process({0, 0, 100, 200});
    EXPECT_TRUE(inp::TakeSentInput().empty()) << "off by default";
    m_Reader.SetMouseMapping(true);
    EXPECT_NE(State() & ctl::kStateMouseMapping, 0u);
    const struct {
        int32_t shift, dx, dy;
    } cases[] = {{0, 200 * 256, 100 * 256}, {2, 50 * 1024, 25 * 1024}, {6, 3 * 16384, 1 * 16384}};
    for (const auto &c : cases) {
        m_Reader.SetOption(1, c.shift);
        Process({0, 0, 100, 200});
        const std::vector<inp::SentInput> sent = inp::TakeSentInput();
        ASSERT_EQ(sent.size(), 1u) << c.shift;
        EXPECT_EQ(sent[0].kind, inp::SentInput::Kind::Mouse);
        EXPECT_EQ(sent[0].dx, c.dx) << c.shift;
        EXPECT_EQ(sent[0].dy, c.dy) << c.shift;
        EXPECT_EQ(sent[0].flags, 0x8001u);
    }
    m_Reader.SetMouseMapping(false);
    Process({0, 0, 100, 200});
    EXPECT_TRUE(inp::TakeSentInput().empty());
    EXPECT_EQ(CountInLog("MouseMapping Enabled"), 1);
    EXPECT_EQ(CountInLog("MouseMapping Disabled"), 1);
}

TEST_F(DataReaderSamples, KeyMappingSendsEachSwitchChangeAsOneKey) {
    uint16_t codes[ctl::kSwitchCount];
    for (int i = 0; i < ctl::kSwitchCount; ++i)
        codes[i] = uint16_t(0x41 + i);
    Process({0, 0, 0, 0});
    m_Reader.SetKeyMap(codes);
    Process({0, 0, 0, 0});
    std::vector<inp::SentInput> sent = inp::TakeSentInput();
    ASSERT_EQ(sent.size(), size_t(ctl::kSwitchCount)) << "each switch first tells its state";
    for (int i = 0; i < ctl::kSwitchCount; ++i) {
        EXPECT_EQ(sent[i].virtualKey, codes[i]);
        EXPECT_EQ(sent[i].flags, inp::kKeyEventKeyUp);
    }

    Process({0x02, 0, 0, 0}, 4);
    EXPECT_TRUE(inp::TakeSentInput().empty());
    Process({0x02, 0, 0, 0}, 3);
    sent = inp::TakeSentInput();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, inp::SentInput::Kind::Key);
    EXPECT_EQ(sent[0].virtualKey, 0x42);
    EXPECT_EQ(sent[0].scanCode, 0);
    EXPECT_EQ(sent[0].flags, 0u);
    Process({0x00, 0, 0, 0}, 5);
    sent = inp::TakeSentInput();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].virtualKey, 0x42);
    EXPECT_EQ(sent[0].flags, inp::kKeyEventKeyUp);

    m_Reader.DisableKeyMapping();
    Process({0x02, 0, 0, 0}, 5);
    EXPECT_TRUE(inp::TakeSentInput().empty());
    EXPECT_EQ(CountInLog("KeyMapping Enabled"), 1);
    EXPECT_EQ(CountInLog("KeyMapping Disabled"), 1);
}

TEST_F(DataReaderSamples, OptionsSetTheDebounceCounts) {
    m_Reader.SetOption(5, 20); // presses hold 20 / 10 = 2 samples
    m_Reader.SetOption(4, 0);  // refused: the holds are divided by it
    Process({0, 0, 0, 0});
    Process({0x01, 0, 0, 0});
    EXPECT_EQ(State() & 1, 0u);
    Process({0x01, 0, 0, 0});
    EXPECT_EQ(State() & 1, 1u);
    m_Reader.SetOption(4, 25); // releases hold 50 / 25 = 2 samples
    Process({0x01, 0, 0, 0});
    Process({0x00, 0, 0, 0});
    EXPECT_EQ(State() & 1, 1u);
    Process({0x00, 0, 0, 0});
    EXPECT_EQ(State() & 1, 0u);
}

} // namespace
