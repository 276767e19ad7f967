// MIDI in: the scripted ports of the headless back end and the ALSA
// sequencer's absence.

#include "platform/midi/midi_headless.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

namespace {

// The defaulted comparison lets a test compare a whole list of messages at once.
struct Received {
    uint8_t status, data1, data2;
    uint32_t milliseconds;
    bool operator==(const Received &) const = default;
};

// SendInput calls this on the test's own thread, so the vector needs no lock.
void Receive(void *iUser, uint8_t iStatus, uint8_t iData1, uint8_t iData2, uint32_t iMilliseconds) {
    static_cast<std::vector<Received> *>(iUser)->push_back({iStatus, iData1, iData2, iMilliseconds});
}

class MidiInput : public ::testing::Test {
protected:
    // The script, the clock and the recorder outlive a test, so they are reset on both sides of
    // it.
    MidiInput() {
        midi::SelectBackend(midi::Backend::Headless);
        midi::ResetHeadless();
    }
    ~MidiInput() override { midi::ResetHeadless(); }

    void AddPorts(std::initializer_list<const char *> iNames) {
        for (const char *name : iNames)
            midi::Headless().ports.push_back({name});
    }

    std::vector<Received> m_Received;
};

TEST_F(MidiInput, PortsAreCountedAndNamedInOrder) {
    EXPECT_EQ(midi::InputPortCount(), 0);
    EXPECT_EQ(midi::OpenInput(0, Receive, &m_Received), nullptr);
    AddPorts({"Keys", "Pads"});
    EXPECT_EQ(midi::InputPortCount(), 2);
    std::string name;
    ASSERT_TRUE(midi::GetInputPortName(1, name));
    EXPECT_EQ(name, "Pads");
    // The valid ports are 0 and 1; these lie just outside on either side.
    for (int port : {-1, 2})
        EXPECT_FALSE(midi::GetInputPortName(port, name)) << port;
    EXPECT_EQ(midi::OpenInput(2, Receive, &m_Received), nullptr);
}

TEST_F(MidiInput, OnlyAStartedInputReceivesWithTheTimeSinceItsStart) {
    AddPorts({"Keys", "Pads"});
    midi::Input *input = midi::OpenInput(1, Receive, &m_Received);
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(midi::SendInput(1, 0x90, 60, 100)) << "opened, not started";
    // These 40 milliseconds pass before the start and must not show in the time stamps: the first
    // message carries 25, not 65. The second start begins again from 0, so the last message
    // carries 3 and not 28.
    midi::AdvanceClock(40);
    ASSERT_TRUE(midi::StartInput(input));
    midi::AdvanceClock(25);
    EXPECT_TRUE(midi::SendInput(1, 0x91, 64, 90));
    EXPECT_FALSE(midi::SendInput(0, 0x90, 1, 1)) << "another port";
    ASSERT_TRUE(midi::StopInput(input));
    EXPECT_FALSE(midi::SendInput(1, 0x80, 64, 0));
    ASSERT_TRUE(midi::StartInput(input));
    midi::AdvanceClock(3);
    EXPECT_TRUE(midi::SendInput(1, 0xB0, 7, 127));
    ASSERT_TRUE(midi::ResetInput(input));
    EXPECT_FALSE(midi::SendInput(1, 0x80, 64, 0)) << "a reset stops";
    ASSERT_TRUE(midi::CloseInput(input));
    EXPECT_EQ(m_Received, (std::vector<Received>{{0x91, 64, 90, 25}, {0xB0, 7, 127, 3}}));
    EXPECT_EQ(midi::Headless().ports[1].opens, 1);
    EXPECT_EQ(midi::Headless().ports[1].closes, 1);
}

TEST_F(MidiInput, ScriptedFailuresReachTheCaller) {
    AddPorts({"Keys"});
    // Taken after the ports are added, because a further push_back could move them and leave the
    // reference dangling.
    midi::HeadlessPort &port = midi::Headless().ports[0];
    port.refuseOpen = true;
    EXPECT_EQ(midi::OpenInput(0, Receive, &m_Received), nullptr);
    port.refuseOpen = false;
    // HeadlessBackendImpl does not look at the callback, so this refusal has to come from
    // midi::OpenInput itself.
    EXPECT_EQ(midi::OpenInput(0, nullptr, nullptr), nullptr) << "no callback";
    midi::Input *input = midi::OpenInput(0, Receive, &m_Received);
    ASSERT_NE(input, nullptr);
    port.refuseStart = port.refuseReset = port.refuseClose = true;
    EXPECT_FALSE(midi::StartInput(input));
    EXPECT_FALSE(midi::ResetInput(input));
    // The refused close leaves the input registered, so the same pointer can be closed again
    // below.
    EXPECT_FALSE(midi::CloseInput(input)) << "it stays open";
    port.refuseClose = false;
    EXPECT_TRUE(midi::CloseInput(input));
    EXPECT_FALSE(midi::StartInput(nullptr));
    EXPECT_FALSE(midi::CloseInput(nullptr));
}

TEST(MidiSystemInput, WithoutASequencerThereAreNoPorts) {
    struct stat status;
    // With a sequencer the number of ports depends on the machine, so nothing fixed could be
    // expected.
    if (stat("/dev/snd/seq", &status) == 0)
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    midi::SelectBackend(midi::Backend::System);
    EXPECT_EQ(midi::InputPortCount(), 0);
    std::string name;
    EXPECT_FALSE(midi::GetInputPortName(0, name));
    EXPECT_EQ(midi::OpenInput(0, Receive, nullptr), nullptr);
    // Puts the headless back end back for tests that run later in the same process.
    midi::SelectBackend(midi::Backend::Headless);
}

} // namespace
