/*
 * Checks the sound managers against a headless sound platform that logs its calls as text, fails
 * chosen operations on request and renders what would be heard into a capture. Start makes a
 * manager, by default the newer one, and the tests then go through its sources, sounds, listener
 * and scene events. Clearing the platform with Reset after the setup leaves just the calls of the
 * step under test in the log. Tests that need several managers delete m_Manager and set it to null
 * before the next Start.
 */
#include "engine/testing/ZMTestLog.h"
#include "engine/testing/sound/ZMSoundFixture.h"
#include "plugins/managers/ZMDirectSoundPlugin.h"

#include <algorithm>

namespace {

using SoundManagerTest = SoundFixture;

// Compares the whole text of a call, arguments included, so a call with other values doesn't
// count.
BOOL Logged(const std::string &iCall) {
    const auto &calls = snd::headless::Calls();
    return std::find(calls.begin(), calls.end(), iCall) != calls.end();
}

// Volumes are hundredths of a decibel, 2000 × log10(gain) cut toward zero: 0.5 gives -602.06, so
// -602. A gain of 1e-9 would give -18000 and is held at the floor of -10000, as is 0, which has no
// logarithm.
TEST(SoundDecibelsTest, HelpersFollowTheAttenuationFormulas) {
    EXPECT_EQ(ZMGainToDecibels(0.5f), -602);
    EXPECT_EQ(ZMGainToDecibels(0.0f), -10000);
    EXPECT_EQ(ZMGainToDecibels(1e-9f), -10000) << "the floor";
    EXPECT_EQ(ZMDecibelsToGain(-10000), 0.0f);
    // Values above 0 dB don't amplify; the gain stops at 1.
    EXPECT_EQ(ZMDecibelsToGain(5), 1.0f);
    EXPECT_EQ(ZMPanToDecibels(-1.0f), -10000);
    EXPECT_EQ(ZMPanToDecibels(1.0f), 10000);
    EXPECT_EQ(ZMPanToDecibels(0.0f), 0);
    for (float gain : {0.1f, 0.25f, 0.9f})
        EXPECT_EQ(ZMGainToDecibels(gain), int(std::log10(gain) * 2000.0f)) << gain;
    for (int value : {-3000, -602, -1})
        EXPECT_NEAR(ZMDecibelsToGain(value), std::pow(10.0f, value / 2000.0f), 1e-6f) << value;
    // A pan's size is the attenuation of the opposite side: 0.5 leaves that side half its gain, so
    // 602. Rounding to an integer loses a little, hence the tolerance on the way back.
    for (float pan : {-0.75f, -0.5f, 0.5f, 0.75f})
        EXPECT_NEAR(ZMDecibelsToPan(ZMPanToDecibels(pan)), pan, 1e-3f) << pan;
}

TEST_F(SoundManagerTest, ThePluginMakesTheManagerOfTheRuntimeVersion) {
    EXPECT_GE(ZMGetDirectXVersion(), 0x700u);
    ZMPluginInfo *info = SoundManager::ZMGetPluginInfo(0);
    EXPECT_EQ(SoundManager::ZMGetPluginInfoCount(), 1);
    EXPECT_EQ(info->m_GUID, ZMGUID(0x77135393, 0x225c679a));
    EXPECT_STREQ(info->m_Description.CStr(), "DirectX Sound Manager");
    EXPECT_EQ(info->m_Type, ZM_PLUGIN_MANAGER_DLL);
    // Goes through the record's function pointers, as a host loading the plug-in would, and not
    // through the fixture's Start.
    ASSERT_EQ(info->m_InitInstanceFct(&Context()), ZMERR_OK);
    ZMBaseManager *made = Context().GetManagerByGuid(ZM_SOUNDMANAGER_GUID);
    // The runtime version is at least 0x700, so the plug-in has to choose the newer class.
    EXPECT_NE(dynamic_cast<ZMDirectSoundManager7 *>(made), nullptr);
    EXPECT_EQ(made->GetValidFunctionsMask(), 0x53EBu);
    // Set to something other than the default, so that the 8 must come from the variable the
    // manager registered.
    int mixing = 0;
    Context().GetVariableManager()->GetValue("Sounds/Mixing Method", mixing);
    EXPECT_EQ(mixing, 8);
    EXPECT_EQ(info->m_ExitInstanceFct(&Context()), ZMERR_OK);
    EXPECT_EQ(Context().GetManagerByGuid(ZM_SOUNDMANAGER_GUID), nullptr);
}

TEST_F(SoundManagerTest, DisabledSoundMakesNoPlatformCall) {
    // Flag 1 turns sound off: the manager exists but stays uninitialised, sources come back null,
    // and the empty log shows the platform wasn't touched.
    SetStartingFlags(1);
    auto *manager = Start();
    EXPECT_FALSE(manager->IsInitialized());
    ZMWaveFormat format = {ZM_WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    EXPECT_EQ(manager->CreateSource(ZM_WAVESOUND_BACKGROUND, &format, 100, FALSE), nullptr);
    EXPECT_TRUE(snd::headless::Calls().empty());
}

TEST_F(SoundManagerTest, EachFailingStartStepGivesItsText) {
    // Rows follow the order of the start sequence, each failing one operation. A null text marks
    // the one failure that stops the start without a warning: a primary format reported as
    // BadFormat.
    const struct {
        const char *operation;
        snd::Result result;
        const char *text;
    } cases[] = {
        {"CreateDevice", snd::Result::NoDriver, "DirectX Sound Engine Initialization Failed"},
        {"SetCooperativeLevel", snd::Result::Failed, "DirectX Coop level failed"},
        {"CreateBuffer", snd::Result::OutOfMemory, "DirectX primary buffer failed"},
        {"GetListener", snd::Result::Failed, "DirectX listener failed"},
        {"SetFormat", snd::Result::Failed, "DirectX set format failed"},
        {"SetFormat", snd::Result::BadFormat, nullptr},
    };
    // Flag 4 asks for the warnings to be kept; with 0 the same failures leave m_Warnings empty.
    for (int warn : {0, 4})
        for (const auto &c : cases) {
            snd::headless::Reset();
            SetStartingFlags(warn);
            // Scripted after the platform's reset and before the start, so that it meets the first
            // call of that operation.
            snd::headless::FailNext(c.operation, c.result);
            // FALSE leaves the initialisation to the explicit OnZMInit below, so that the log
            // opened in between catches its line.
            auto *manager = Start(FALSE);
            ZMTestLog log;
            EXPECT_NE(manager->OnZMInit(), ZMERR_OK) << c.operation;
            // Whatever the warnings wanted, one line tells that sound is off.
            const std::vector<std::string> lines = log.GetTexts();
            EXPECT_EQ(lines.size(), 1u) << c.operation;
            if (!lines.empty()) {
                EXPECT_NE(lines[0].find("playing without sound"), std::string::npos) << lines[0];
            }
            EXPECT_FALSE(manager->IsInitialized()) << c.operation;
            ZMWaveFormat format = {ZM_WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
            // After a failed start the manager still accepts calls, and a source is refused with
            // null.
            EXPECT_EQ(manager->CreateSource(ZM_WAVESOUND_BACKGROUND, &format, 100, FALSE), nullptr);
            std::vector<std::string> expected;
            if (warn && c.text)
                expected.push_back(c.text);
            EXPECT_EQ(manager->m_Warnings, expected) << c.operation << " " << warn;
            // The failed manager is removed so that the next case builds one from nothing.
            delete m_Manager;
            m_Manager = nullptr;
        }
}

TEST_F(SoundManagerTest, AStartedManagerPlaysAKeepAliveBufferAndThePrimary) {
    ZMTestLog log;
    auto *manager = Start();
    EXPECT_TRUE(manager->IsInitialized());
    EXPECT_EQ(log.GetTexts(), std::vector<std::string>{}) << "a device that opens logs nothing";
    // The first buffer, with 0 bytes, is the primary. The second, of 8000 bytes, is the keep-alive
    // buffer, set to -10000 so that it plays in silence.
    for (const char *call :
         {"CreateDevice", "SetCooperativeLevel 2", "CreateBuffer flags=0x91 bytes=0 desc=36", "GetListener",
          "SetFormat 2 44100 16", "CreateBuffer flags=0x180e8 bytes=8000 desc=36", "SetVolume -10000"})
        EXPECT_TRUE(Logged(call)) << call;
    EXPECT_EQ(CountCalls("Play 1"), 2) << "the keep-alive buffer and the primary loop";
}

TEST_F(SoundManagerTest, SourcesAreMadeWithTheFlagsOfTheirKindAndWholeSamples) {
    // The newer manager adds the mixing method to the flags: 0x180e0 with 8 becomes 0x180e8.
    // Muting adds 0x20000 to a point source, giving 0x380b8, but is left out with mixing method
    // 0x40000. The legacy manager ignores both variables and passes the shorter description of 20
    // bytes.
    const struct {
        BOOL legacy;
        int mixing, mute;
        ZM_WAVESOUND_TYPE type;
        const char *call;
    } cases[] = {
        {FALSE, 8, 0, ZM_WAVESOUND_BACKGROUND, "CreateBuffer flags=0x180e8 bytes=1002 desc=36"},
        {FALSE, 8, 0, ZM_WAVESOUND_POINT, "CreateBuffer flags=0x180b8 bytes=1002 desc=36"},
        {FALSE, 8, 1, ZM_WAVESOUND_POINT, "CreateBuffer flags=0x380b8 bytes=1002 desc=36"},
        {FALSE, 0x40000, 1, ZM_WAVESOUND_POINT, "CreateBuffer flags=0x580b0 bytes=1002 desc=36"},
        {TRUE, 8, 1, ZM_WAVESOUND_BACKGROUND, "CreateBuffer flags=0x180e0 bytes=1002 desc=20"},
        {TRUE, 8, 1, ZM_WAVESOUND_POINT, "CreateBuffer flags=0x180b0 bytes=1002 desc=20"},
    };
    ZMWaveFormat format = {ZM_WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    for (const auto &c : cases) {
        // The two classes need a common base pointer for the conditional, hence the cast on one
        // side.
        ZMDirectSoundManager *manager =
            c.legacy ? static_cast<ZMDirectSoundManager *>(Start<ZMDirectSoundManagerLegacy>())
                     : Start<ZMDirectSoundManager7>();
        // The variables are set after the start and still take effect, because they are read when
        // a source is created.
        Context().GetVariableManager()->SetValue("Sounds/Mixing Method", c.mixing);
        Context().GetVariableManager()->SetValue("Sounds/Mute 3D Sounds After Max Distance", c.mute);
        snd::headless::Reset();
        // 1001 bytes are rounded up to 1002, a whole number of 16-bit samples. That isn't a
        // multiple of the 4-byte stereo block, so a caller who needs whole blocks must ask for
        // them.
        ZMSOUNDHANDLE source = manager->CreateSource(c.type, &format, 1001, FALSE);
        ASSERT_NE(source, nullptr) << c.call;
        EXPECT_EQ(manager->GetBufferSize(source), 1002);
        EXPECT_EQ(manager->GetType(source), c.type);
        EXPECT_EQ(snd::headless::Calls().front(), c.call);
        manager->ReleaseSource(source);
        delete m_Manager;
        m_Manager = nullptr;
    }
}

TEST_F(SoundManagerTest, HardwareSourcesAreRetriedInSoftwareByTheNewerManager) {
    ZMWaveFormat format = {ZM_WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    auto *manager = Start();
    Context().GetVariableManager()->SetValue("Sounds/Mixing Method", 4);
    snd::headless::Reset();
    ZMSOUNDHANDLE source = manager->CreateSource(ZM_WAVESOUND_BACKGROUND, &format, 100, FALSE);
    EXPECT_NE(source, nullptr);
    // The first attempt carries mixing method 4, and the second is the same call with that bit
    // removed. The caller gets the second buffer and isn't told of the change.
    EXPECT_EQ(snd::headless::Calls()[0], "CreateBuffer flags=0x180e4 bytes=100 desc=36");
    EXPECT_EQ(snd::headless::Calls()[1], "CreateBuffer flags=0x180e0 bytes=100 desc=36");
    manager->ReleaseSource(source);
    // A null source is accepted throughout: it isn't playing, has type 0, and locking or unlocking
    // it returns 1.
    EXPECT_EQ(manager->IsPlaying(nullptr), FALSE);
    void *part = nullptr;
    ZMDWORD size = 0;
    EXPECT_EQ(manager->Lock(nullptr, 0, 4, &part, &size, &part, &size, 0), 1);
    EXPECT_EQ(manager->Unlock(nullptr, part, size, part, size), 1);
    EXPECT_EQ(manager->GetType(nullptr), 0);
}

TEST_F(SoundManagerTest, ASourceThePlatformCannotDuplicateIsCopiedByHand) {
    auto *manager = Start();
    ZMWaveFormat format = {ZM_WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    ZMSOUNDHANDLE source = manager->CreateSource(ZM_WAVESOUND_BACKGROUND, &format, 8, FALSE);
    void *part = nullptr, *wrap = nullptr;
    ZMDWORD size = 0, wrapSize = 0;
    ASSERT_EQ(manager->Lock(source, 0, 8, &part, &size, &wrap, &wrapSize, 0), ZMERR_OK);
    const BYTE bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(part, bytes, 8);
    manager->Unlock(source, part, size, wrap, wrapSize);
    ZMWaveSoundSettings settings;
    settings.m_Gain = 0.5f;
    // The last argument gives the direction: TRUE writes the settings to the source, FALSE reads
    // them back. The gain is set so that the copy has a setting to carry over besides its samples.
    manager->UpdateSettings(source, ZMSOUND_GAIN, &settings, TRUE);
    snd::headless::Reset();
    // Makes the platform's own duplication fail once, which sends the manager to its fallback: a
    // new buffer with the samples and settings copied.
    snd::headless::FailNext("DuplicateBuffer", snd::Result::Failed);
    ZMSOUNDHANDLE copy = manager->DuplicateSource(source);
    // Call 0 is the failed duplication and call 1 the fallback's buffer. Its flags 0x80e8 are the
    // source's 0x180e8 without 0x10000.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(snd::headless::Calls()[1], "CreateBuffer flags=0x80e8 bytes=8 desc=36")
        << "without the source's placement, with the mixing method";
    ASSERT_EQ(manager->Lock(copy, 0, 8, &part, &size, &wrap, &wrapSize, 0), ZMERR_OK);
    EXPECT_EQ(std::memcmp(part, bytes, 8), 0);
    manager->Unlock(copy, part, size, wrap, wrapSize);
    ZMWaveSoundSettings read;
    manager->UpdateSettings(copy, ZMSOUND_GAIN, &read, FALSE);
    // The gain passes through -602 on the way, so it returns as about 0.50003 and not exactly 0.5.
    EXPECT_NEAR(read.m_Gain, 0.5f, 0.001f);
    // With the fallback's buffer failing too there is nothing left to try, so the result is null
    // while the source stays valid and is still released below.
    snd::headless::FailNext("DuplicateBuffer", snd::Result::Failed);
    snd::headless::FailNext("CreateBuffer", snd::Result::OutOfMemory);
    EXPECT_EQ(manager->DuplicateSource(source), nullptr);
    manager->ReleaseSource(copy);
    manager->ReleaseSource(source);
}

TEST_F(SoundManagerTest, GainPanAndPitchAreHeard) {
    Start();
    // The tone peaks at 0.8. Half the gain gives 0.4 on both sides, and a pan of 0.5 halves the
    // left and leaves the right. At 1000 Hz, 100 ms hold 100 rising crossings, and a doubled pitch
    // gives 200.
    const struct {
        float gain, pan, pitch, left, right;
        int crossings;
    } cases[] = {
        {0.5f, 0.0f, 1.0f, 0.4f, 0.4f, 100},
        {1.0f, 0.5f, 1.0f, 0.4f, 0.8f, 100},
        {1.0f, 0.0f, 2.0f, 0.8f, 0.8f, 200},
    };
    for (const auto &c : cases) {
        // Drops the previous case's sound, which would otherwise count in the peaks and crossings.
        snd::headless::Capture().clear();
        ZMWaveSound *sound = MakeSound(Tone(1000, 22050, 22050), 22050);
        sound->SetGain(c.gain);
        sound->SetPan(c.pan);
        sound->SetPitch(c.pitch);
        sound->Play();
        snd::headless::RenderMilliseconds(100);
        EXPECT_NEAR(Peak(0), c.left, 0.01f) << c.gain << " " << c.pan;
        EXPECT_NEAR(Peak(1), c.right, 0.01f) << c.gain << " " << c.pan;
        // The rendered stretch can cut a period at either end, so two crossings more or less are
        // accepted.
        EXPECT_NEAR(RisingCrossings(0), c.crossings, 2) << c.pitch;
        sound->Stop();
    }
}

TEST_F(SoundManagerTest, OnlyTheLegacyManagerPansPointSources) {
    for (BOOL legacy : {TRUE, FALSE}) {
        ZMDirectSoundManager *manager =
            legacy ? static_cast<ZMDirectSoundManager *>(Start<ZMDirectSoundManagerLegacy>())
                   : Start<ZMDirectSoundManager7>();
        ZMWaveFormat format = {ZM_WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
        ZMSOUNDHANDLE source = manager->CreateSource(ZM_WAVESOUND_POINT, &format, 100, FALSE);
        snd::headless::Reset();
        ZMWaveSoundSettings settings;
        settings.m_Pan = 0.5f;
        manager->UpdateSettings(source, ZMSOUND_PAN, &settings, TRUE);
        // A pan of 0.5 is 602 on the platform's scale. The newer manager must not make this call
        // for a point source, so the expected answer is the legacy flag itself.
        EXPECT_EQ(Logged("SetPan 602"), legacy);
        manager->ReleaseSource(source);
        delete m_Manager;
        m_Manager = nullptr;
    }
}

TEST_F(SoundManagerTest, TheListenerFollowsItsEntityEveryFrame) {
    auto *manager = Start();
    ZM3dEntity *entity = ZMMakeSoundEntity(&Context());
    manager->SetListener(entity);
    ZMWaveSound *sound = MakeSound(Tone(1000, 44100, 4410), 44100, ZM_WAVESOUND_POINT);
    // The tone is shorter than the test could need, so it loops to remain in the playing list
    // until it is stopped.
    sound->SetLoopMode(TRUE);
    sound->Play();
    // Moves the entity by 2 and turns it a quarter, so its front points along x where it pointed
    // along z.
    ZMPlaceSoundEntity(entity, YxVector(2, 0, 0), 1.5707963f);
    Frame(20);
    ZMListenerSettings read;
    manager->UpdateListenerSettings(ZMSOUND_LISTENERDISTANCE, &read, FALSE);
    EXPECT_EQ(read.m_DistanceFactor, 1.0f);
    // The platform's listener holds what the frame gave.
    snd::BufferDesc primary;
    primary.flags = snd::kBufferPrimary | snd::kBufferControl3D;
    std::unique_ptr<snd::Device> device;
    ASSERT_EQ(snd::CreateDevice(device), snd::Result::Ok);
    std::unique_ptr<snd::Buffer> buffer;
    ASSERT_EQ(device->CreateBuffer(primary, buffer), snd::Result::Ok);
    snd::Listener *listener = buffer->GetListener();
    snd::Vector position, velocity, front, top;
    listener->GetPosition(position);
    listener->GetVelocity(velocity);
    listener->GetOrientation(front, top);
    EXPECT_FLOAT_EQ(position.x, 2.0f);
    EXPECT_FLOAT_EQ(velocity.x, 100.0f) << "2 units in 20 ms, per second";
    EXPECT_NEAR(front.x, 1.0f, 1e-5f);
    EXPECT_NEAR(front.z, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(top.y, 1.0f);
    EXPECT_EQ(manager->GetPlayingCount(), 1);
    sound->Stop();
    // The count is read after another frame, in which the manager goes through its list and drops
    // what no longer plays.
    Frame();
    EXPECT_EQ(manager->GetPlayingCount(), 0) << "a stopped sound leaves the list";
}

TEST_F(SoundManagerTest, AMinionFollowsItsEntityWithAVelocityPerSecond) {
    auto *manager = Start();
    ZM3dEntity *entity = ZMMakeSoundEntity(&Context());
    ZMWaveSound *sound = MakeSound(Tone(1000, 44100, 44100), 44100, ZM_WAVESOUND_POINT);
    // The offset is added to the entity's position, so the copy ends at y 1 and z 4.
    YxVector offset(0, 1, 0);
    ZMSOUNDHANDLE copy = sound->PlayMinion(FALSE, entity, &offset);
    ASSERT_NE(copy, nullptr);
    ZMPlaceSoundEntity(entity, YxVector(0, 0, 4));
    // The velocity comes from the change in position over the frame's time: 4 / 0.020 s is 200
    // units per second.
    Frame(20);
    ZMWaveSound3DSettings read;
    manager->Update3DSettings(copy, ZMSOUND_3DPOSITION | ZMSOUND_3DVELOCITY, &read, FALSE);
    EXPECT_FLOAT_EQ(read.m_Position.z, 4.0f);
    EXPECT_FLOAT_EQ(read.m_Position.y, 1.0f);
    EXPECT_FLOAT_EQ(read.m_Velocity.z, 200.0f) << "4 units in 20 ms";
}

TEST_F(SoundManagerTest, ResetStopsTheSoundsAndRestoresThePrimaryVolume) {
    auto *manager = Start();
    ZMWaveSound *sound = MakeSound(Tone(1000, 44100, 4410));
    sound->SetLoopMode(TRUE);
    sound->Play();
    ZMListenerSettings settings;
    settings.m_GlobalGain = 0.5f;
    manager->UpdateListenerSettings(ZMSOUND_LISTENERGAIN, &settings, TRUE);
    // Clears the log after the gain was changed, so the full volume of 0 found below must come
    // from OnReset.
    snd::headless::Reset();
    manager->OnReset();
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(manager->GetPlayingCount(), 0);
    EXPECT_TRUE(Logged("SetVolume 0"));
    ZMListenerSettings read;
    manager->UpdateListenerSettings(ZMSOUND_LISTENERGAIN, &read, FALSE);
    // The reset also restores the value the manager reports, so its own gain and the platform's
    // volume agree again.
    EXPECT_EQ(read.m_GlobalGain, 1.0f);
}

TEST_F(SoundManagerTest, PauseAndPlayHoldAndResumeListedSoundsAndMinions) {
    // A minion is a separate source played from the sound, so holding the sound isn't enough: the
    // manager has to stop and restart both.
    auto *manager = Start();
    ZMWaveSound *sound = MakeSound(Tone(1000, 44100, 4410));
    sound->SetLoopMode(TRUE);
    sound->Play();
    ZMSOUNDHANDLE minion = sound->PlayMinion();
    ASSERT_NE(minion, nullptr);
    manager->OnPause();
    EXPECT_TRUE(sound->IsPaused());
    EXPECT_FALSE(manager->IsPlaying(minion));
    manager->OnPlay();
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(manager->IsPlaying(minion));
}

TEST_F(SoundManagerTest, DeletedSoundsStopAndLeaveTheList) {
    auto *manager = Start();
    ZMWaveSound *sound = MakeSound(Tone(1000, 44100, 4410));
    sound->SetLoopMode(TRUE);
    sound->Play();
    // Marks the sound as the engine does for an object about to go, without destroying it. The
    // flag is taken off at the end because the object lives on.
    sound->ModifyObjectFlags(ZM_OBJECT_TOBEDELETED, 0);
    ZM_ID id = sound->GetID();
    manager->SequenceToBeDeleted(&id, 1);
    EXPECT_FALSE(sound->IsPlaying());
    // The sound is gone from the list at once, with no frame in between.
    EXPECT_EQ(manager->GetPlayingCount(), 0);
    sound->ModifyObjectFlags(0, ZM_OBJECT_TOBEDELETED);
}

TEST_F(SoundManagerTest, ALaunchedSceneWithoutTheSoundPausesIt) {
    auto *manager = Start();
    ZMWaveSound *sound = MakeSound(Tone(1000, 44100, 4410));
    sound->SetLoopMode(TRUE);
    sound->Play();
    ZMSOUNDHANDLE minion = sound->PlayMinion();
    ASSERT_NE(minion, nullptr);
    // Null scenes mean that no scene contains the sound. It is paused and could be resumed, while
    // its minions are released for good.
    manager->PreLaunchScene(nullptr, nullptr);
    EXPECT_TRUE(sound->IsPaused());
    EXPECT_EQ(manager->GetMinionCount(), 0) << "its minions end";
}

TEST_F(SoundManagerTest, SetTypeChangesNothingAndSays) {
    auto *manager = Start();
    ZMWaveFormat format = {ZM_WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    ZMSOUNDHANDLE source = manager->CreateSource(ZM_WAVESOUND_BACKGROUND, &format, 100, FALSE);
    // The type is fixed by the flags the buffer was created with, so the request leaves the source
    // a background one and writes a warning to the console.
    manager->SetType(source, ZM_WAVESOUND_POINT);
    EXPECT_EQ(manager->GetType(source), ZM_WAVESOUND_BACKGROUND);
    EXPECT_EQ(m_Params.Context().GetConsoleTexts().back(),
              "Warning: DirectX SoundManager doesn't support on fly type changes");
    manager->ReleaseSource(source);
}

} // namespace
