#pragma once
// A started engine with the "Midi" module registered as the player
// registers it, a context with its Midi manager over the headless MIDI
// back end, its console kept, and the test's own Standard MIDI Files.

#include "blocks/midi/MidiManager.h"
#include "blocks/midi/MidiPlugin.h"
#include "engine/behavior/ZMEngineStartUp.h"
#include "engine/core/ZMContext.h"
#include "platform/midi/midi_headless.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Track events written by the tests: a delta, then the event's bytes.
class Track {
public:
    Track &Event(uint32_t iDelta, Bytes iBytes) {
        Quantity(iDelta);
        m_Bytes.insert(m_Bytes.end(), iBytes.begin(), iBytes.end());
        return *this;
    }
    Track &Tempo(uint32_t iDelta, uint32_t iMicroseconds) {
        return Event(iDelta, {0xFF, 0x51, 3, uint8_t(iMicroseconds >> 16), uint8_t(iMicroseconds >> 8),
                              uint8_t(iMicroseconds)});
    }
    // A meta or system exclusive event with its length as a quantity.
    Track &Sized(uint32_t iDelta, Bytes iHead, const Bytes &iData) {
        Quantity(iDelta);
        m_Bytes.insert(m_Bytes.end(), iHead.begin(), iHead.end());
        Quantity(uint32_t(iData.size()));
        m_Bytes.insert(m_Bytes.end(), iData.begin(), iData.end());
        return *this;
    }
    Track &End(uint32_t iDelta = 0) { return Event(iDelta, {0xFF, 0x2F, 0}); }
    const Bytes &GetBytes() const { return m_Bytes; }

private:
    void Quantity(uint32_t iValue) {
        Bytes groups = {uint8_t(iValue & 0x7F)};
        while (iValue >>= 7)
            groups.insert(groups.begin(), uint8_t(0x80 | (iValue & 0x7F)));
        m_Bytes.insert(m_Bytes.end(), groups.begin(), groups.end());
    }
    Bytes m_Bytes;
};

inline void PutBigEndian(Bytes &ioBytes, uint32_t iValue, int iSize) {
    for (int i = iSize - 1; i >= 0; --i)
        ioBytes.push_back(uint8_t(iValue >> (8 * i)));
}

inline Bytes StandardMidiFile(uint16_t iFormat, uint16_t iDivision, const std::vector<Track> &iTracks) {
    Bytes file = {'M', 'T', 'h', 'd'};
    PutBigEndian(file, 6, 4);
    PutBigEndian(file, iFormat, 2);
    PutBigEndian(file, uint16_t(iTracks.size()), 2);
    PutBigEndian(file, iDivision, 2);
    for (const Track &track : iTracks) {
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        PutBigEndian(file, uint32_t(track.GetBytes().size()), 4);
        file.insert(file.end(), track.GetBytes().begin(), track.GetBytes().end());
    }
    return file;
}

// The file as the "data" chunk of a RIFF "RMID" file, behind another chunk.
inline Bytes RmidFile(const Bytes &iMidi) {
    auto little = [](Bytes &ioBytes, uint32_t iValue) {
        for (int i = 0; i < 4; ++i)
            ioBytes.push_back(uint8_t(iValue >> (8 * i)));
    };
    Bytes file = {'R', 'I', 'F', 'F'};
    little(file, uint32_t(4 + 8 + 2 + 8 + iMidi.size()));
    file.insert(file.end(), {'R', 'M', 'I', 'D', 'I', 'N', 'F', 'O'});
    little(file, 1);
    file.insert(file.end(), {'x', 0});
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    little(file, uint32_t(iMidi.size()));
    file.insert(file.end(), iMidi.begin(), iMidi.end());
    return file;
}

class MidiFixture : public ::testing::Test {
public:
    // A file of the test's bytes in the test's temporary folder, removed at the end.
    class TempFile {
    public:
        explicit TempFile(const Bytes &iBytes) {
            static int s_Count = 0;
            m_Name = testing::TempDir() + "tundrel-midi-" + std::to_string(getpid()) + "-" +
                     std::to_string(s_Count++) + ".mid";
            FILE *file = std::fopen(m_Name.c_str(), "wb");
            std::fwrite(iBytes.data(), 1, iBytes.size(), file);
            std::fclose(file);
        }
        ~TempFile() { std::remove(m_Name.c_str()); }
        TempFile(const TempFile &) = delete;
        TempFile &operator=(const TempFile &) = delete;
        const char *Name() const { return m_Name.c_str(); }

    private:
        std::string m_Name;
    };

protected:
    MidiFixture() {
        midi::SelectBackend(midi::Backend::Headless);
        midi::ResetHeadless();
        ZMStartUp();
    }
    ~MidiFixture() override {
        if (m_Context)
            ZMCloseContext(m_Context);
        ZMShutdown();
        midi::ResetHeadless();
    }

    // The module registered as the player registers it, then a context.
    void CreateContext(std::initializer_list<const char *> iPorts = {"Keys"}) {
        for (const char *name : iPorts)
            midi::Headless().ports.push_back({name});
        ZMPluginManager *plugins = ZMGetPluginManager();
        plugins->RegisterStaticPlugin(0, Midi::ZMGetPluginInfo(0), Midi::RegisterBehaviorDeclarations,
                                      nullptr);
        plugins->RegisterStaticPlugin(1, Midi::ZMGetPluginInfo(1), nullptr, nullptr);
        plugins->RegisterStaticLibrary("Midi", 2);
        ASSERT_EQ(ZMCreateContext(&m_Context), ZMERR_OK);
        m_Context->SetInterfaceMode(FALSE, KeepConsole, this);
        m_Manager = dynamic_cast<MidiManager *>(m_Context->GetManagerByGuid(ZM_MIDIMANAGER_GUID));
        ASSERT_NE(m_Manager, nullptr);
    }

    // One frame of the manager: what the blocks see runs between the two.
    void BeginFrame() { m_Manager->PreProcess(); }
    void EndFrame() { m_Manager->PostProcess(); }
    void Note(uint8_t iStatus, uint8_t iNote, uint8_t iVelocity) {
        EXPECT_TRUE(midi::SendInput(m_Manager->GetCurrentPort(), iStatus, iNote, iVelocity));
    }

    static int KeepConsole(ZMUICallbackStruct &iRequest, void *iFixture) {
        if (iRequest.Reason == ZM_UICALLBACK_OUTTOCONSOLE)
            static_cast<MidiFixture *>(iFixture)->m_Console.push_back(
                reinterpret_cast<const char *>(iRequest.Param2));
        return 0;
    }

    ZMContext *m_Context = nullptr;
    MidiManager *m_Manager = nullptr;
    std::vector<std::string> m_Console;
};
