// The module's records and the Midi manager: ports, frames, the note table.

#include "blocks/midi/tests/MidiFixture.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"

namespace {

using Strings = std::vector<std::string>;

class MidiManagerTest : public MidiFixture {
protected:
    // What a composition that uses MIDI input does at its start.
    void PlayWithUser() {
        m_Manager->AddUser();
        ASSERT_EQ(m_Manager->OnPlay(), ZMERR_OK);
        ASSERT_TRUE(m_Manager->IsOpen());
    }
    std::vector<int> FrameNotes() {
        std::vector<int> notes;
        for (const ZMMidiEvent &event : m_Manager->GetFrameEvents())
            notes.push_back(event.m_Note);
        return notes;
    }
};

TEST_F(MidiManagerTest, TheModuleHasTwoRecords) {
    EXPECT_EQ(Midi::ZMGetPluginInfoCount(), 2);
    ZMPluginInfo *blocks = Midi::ZMGetPluginInfo(0);
    ZMPluginInfo *manager = Midi::ZMGetPluginInfo(1);
    ASSERT_NE(blocks, nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(blocks->m_GUID, ZMGUID(0x58176F2D, 0x6B80544C));
    EXPECT_EQ(blocks->m_Type, ZM_PLUGIN_BEHAVIOR_DLL);
    EXPECT_STREQ(blocks->m_Description.CStr(), "Midi Building Blocks");
    EXPECT_EQ(blocks->m_InitInstanceFct, nullptr);
    EXPECT_EQ(manager->m_GUID, ZMGUID(0x594154A6, 0));
    EXPECT_EQ(manager->m_Type, ZM_PLUGIN_MANAGER_DLL);
    EXPECT_STREQ(manager->m_Summary.CStr(), "Midi Manager");
    EXPECT_NE(manager->m_InitInstanceFct, nullptr);
    for (ZMPluginInfo *info : {blocks, manager}) {
        EXPECT_STREQ(info->m_Author.CStr(), "Zormanel");
        EXPECT_EQ(info->m_Version, 1u);
    }
    EXPECT_EQ(Midi::ZMGetPluginInfo(2), nullptr);
}

TEST_F(MidiManagerTest, ANoteOnIsHeldUntilItsNoteOffOrVelocityZero) {
    CreateContext();
    EXPECT_EQ(m_Manager->GetValidFunctionsMask(), 0x41ECu);
    PlayWithUser();
    Note(0x90, 60, 100);
    Note(0x93, 127, 1);
    EXPECT_TRUE(m_Manager->IsNoteActive(60, 0));
    EXPECT_TRUE(m_Manager->IsNoteActive(127, 3));
    EXPECT_FALSE(m_Manager->IsNoteActive(60, 1));
    Note(0x90, 60, 0);
    EXPECT_FALSE(m_Manager->IsNoteActive(60, 0));
    Note(0x90, 61, 5);
    Note(0x80, 61, 64);
    EXPECT_FALSE(m_Manager->IsNoteActive(61, 0));
    Note(0xB3, 127, 0);
    EXPECT_TRUE(m_Manager->IsNoteActive(127, 3)) << "a control change leaves the table";
    Note(0x90, 200, 1);
    EXPECT_FALSE(m_Manager->IsNoteActive(72, 1))
        << "note 200 would have set the byte of channel 1's 72 to 79";
    // Indices come from compositions: outside the ranges nothing is held,
    // not even the notes whose bits the index would reach.
    Note(0x91, 0, 1);
    Note(0x90, 8, 1);
    Note(0x9F, 127, 1);
    const int outside[][2] = {{128, 0}, {136, -1}, {-1, 0}, {60, -1}, {60, 16}, {0x7FFFFFFF, 15}, {-129, 16}};
    for (const auto &c : outside)
        EXPECT_FALSE(m_Manager->IsNoteActive(c[0], c[1])) << c[0] << ", " << c[1];
    ASSERT_EQ(m_Manager->ClosePort(), ZMERR_OK);
    EXPECT_FALSE(m_Manager->IsNoteActive(127, 3)) << "a closed device holds no notes";
}

TEST_F(MidiManagerTest, IsNoteActiveReadsTheTable) {
    CreateContext();
    ZMParameterOperation *operation =
        m_Context->CreateParameterOperation("held", ZMOP_ISNOTEACTIVE_GUID, GUID_BOOL, GUID_INT, GUID_INT);
    ASSERT_NE(operation, nullptr);
    ZMParameterLocal *note = m_Context->CreateParameterLocal("note", GUID_INT);
    ZMParameterLocal *channel = m_Context->CreateParameterLocal("channel", GUID_INT);
    operation->GetInParameter1()->SetDirectSource(note);
    operation->GetInParameter2()->SetDirectSource(channel);
    auto held = [&](int iNote, int iChannel) {
        note->SetValue(&iNote, sizeof(iNote));
        channel->SetValue(&iChannel, sizeof(iChannel));
        BOOL value = -1;
        operation->GetOutParameter()->GetValue(&value);
        return value;
    };
    PlayWithUser();
    Note(0x95, 64, 90);
    EXPECT_EQ(held(64, 5), TRUE);
    EXPECT_EQ(held(64, 4), FALSE);
    EXPECT_EQ(held(64, 21), FALSE) << "channel 21 would read another channel's notes";
    EXPECT_EQ(held(-8, 6), FALSE);
}

TEST_F(MidiManagerTest, EventsOfAFrameAreSeenInTheNextFrameOnly) {
    CreateContext();
    PlayWithUser();
    BeginFrame();
    Note(0x90, 60, 100);
    EXPECT_TRUE(FrameNotes().empty()) << "frame N";
    EndFrame();
    BeginFrame();
    Note(0x90, 62, 100);
    EXPECT_EQ(FrameNotes(), std::vector<int>{60}) << "frame N + 1";
    const ZMMidiEvent &event = m_Manager->GetFrameEvents().front();
    EXPECT_EQ(event.m_Channel, 0);
    EXPECT_EQ(event.m_Command, 9);
    EXPECT_EQ(event.m_Velocity, 100);
    EndFrame();
    BeginFrame();
    EXPECT_EQ(FrameNotes(), std::vector<int>{62});
    EndFrame();
    BeginFrame();
    EXPECT_TRUE(FrameNotes().empty());
    EndFrame();
}

TEST_F(MidiManagerTest, WithoutADeviceTheConsoleIsToldOnce) {
    CreateContext({});
    m_Console.clear();
    m_Manager->OnZMInit();
    EXPECT_EQ(m_Console, Strings{"No Midi Device !"});
    m_Console.clear();
    m_Manager->AddUser();
    EXPECT_EQ(m_Manager->OnPlay(), ZMERR_INVALIDOPERATION);
    EXPECT_EQ(m_Console, Strings{"Failed to open Desired Midi Device"});
    BeginFrame();
    EXPECT_TRUE(m_Manager->GetFrameEvents().empty());
    EndFrame();
}

TEST_F(MidiManagerTest, OpenFailuresGiveTheirTexts) {
    CreateContext({"Keys"});
    midi::HeadlessPort &port = midi::Headless().ports[0];
    port.refuseOpen = true;
    EXPECT_EQ(m_Manager->OpenPort(0), ZMERR_INVALIDOPERATION);
    port.refuseOpen = false;
    port.refuseStart = true;
    EXPECT_EQ(m_Manager->OpenPort(0), ZMERR_INVALIDOPERATION);
    EXPECT_EQ(m_Manager->OpenPort(0), ZMERR_INVALIDOPERATION);
    EXPECT_EQ(m_Console, (Strings{"Failed to open Desired Midi Device", "Failed to Start Desired Midi Device",
                                  "Midi Device Already open"}));
    port.refuseClose = true;
    EXPECT_EQ(m_Manager->OnReset(), ZMERR_INVALIDOPERATION);
    EXPECT_TRUE(m_Manager->IsOpen());
    port.refuseClose = false;
    EXPECT_EQ(m_Manager->OnReset(), ZMERR_OK);
    EXPECT_FALSE(m_Manager->IsOpen());
}

TEST_F(MidiManagerTest, PlayOpensTheDesiredPortOrPortZeroOnlyForUsersAfterAReset) {
    CreateContext({"Keys", "Pads"});
    EXPECT_EQ(m_Manager->OnPlay(), ZMERR_OK);
    EXPECT_FALSE(m_Manager->IsOpen()) << "no block needs input";
    m_Manager->SetDesiredPort(1);
    midi::Headless().ports[1].refuseOpen = true;
    PlayWithUser();
    EXPECT_EQ(m_Manager->GetCurrentPort(), 0) << "port 0 when the desired one fails";
    m_Manager->PostClearAll();
    EXPECT_EQ(m_Manager->GetUserCount(), 0);
}

TEST_F(MidiManagerTest, ANewDesiredPortSwitchesAtTheEndOfTheFrame) {
    CreateContext({"Keys", "Pads"});
    PlayWithUser();
    BeginFrame();
    m_Manager->SetDesiredPort(1);
    EXPECT_EQ(m_Manager->GetCurrentPort(), 0);
    EndFrame();
    EXPECT_EQ(m_Manager->GetCurrentPort(), 1);
    EXPECT_TRUE(m_Manager->IsOpen());
    EXPECT_EQ(midi::Headless().ports[0].closes, 1);
    EXPECT_TRUE(midi::SendInput(1, 0x90, 1, 1));
    EXPECT_FALSE(midi::SendInput(0, 0x90, 1, 1));

    midi::Headless().ports[1].refuseReset = true;
    m_Manager->SetDesiredPort(0);
    EndFrame();
    EXPECT_EQ(m_Manager->GetCurrentPort(), 1);
    EXPECT_EQ(m_Console.back(), "Unable to Reset the current Midi Device, before opening a new Midi device");
}

TEST_F(MidiManagerTest, AContextPlaysAndResetsTheInput) {
    CreateContext({"Keys"});
    m_Manager->AddUser();
    ASSERT_TRUE(m_Context->IsReseted());
    m_Context->Play();
    EXPECT_TRUE(m_Manager->IsOpen());
    m_Context->Reset();
    EXPECT_FALSE(m_Manager->IsOpen());
}

} // namespace
