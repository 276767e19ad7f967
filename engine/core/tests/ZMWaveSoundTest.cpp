/*
 * Drives wave sounds against a scripted reader, a test sound manager and a test clock, so that no
 * audio device or real time is involved. A test writes a small sound file, names it on a sound and
 * lets Recreate, Play or a type change build the source; it then inspects the bytes and settings
 * that reached that source. Play positions and frame times are set by hand, and nothing moves
 * until the matching update method is called. The reader script, set before the step it is meant
 * to affect, chooses block sizes, stated sizes and failures. At one byte a millisecond, sizes,
 * positions and durations can be read as the same number.
 */
#include "engine/core/ZMWaveSound.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestEntity.h"
#include "engine/testing/ZMTestSoundManager.h"
#include "engine/testing/ZMTestSoundReader.h"
#include "foundation/testing/YxArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// 1000 bytes a second: a byte is a millisecond.
const ZMWaveFormat kFormat = {ZM_WAVE_FORMAT_PCM, 1, 1000, 1000, 1, 8, 0};

// Gives 1, 8, 15 and so on, modulo 256. As 7 shares no factor with 256, the pattern repeats only
// every 256 bytes, so a block that is lost, doubled or put in the wrong place shows up in a
// comparison.
std::vector<BYTE> Ramp(int iSize) {
    std::vector<BYTE> bytes(iSize);
    for (int i = 0; i < iSize; ++i)
        bytes[i] = static_cast<BYTE>(i * 7 + 1);
    return bytes;
}

// Sets up the context, the sound manager and the reader script for each test. The context is
// declared after the registry, entity library and readers, so it is destroyed before them.
class WaveSound : public ::testing::Test {
protected:
    // The classes are registered before the context that creates objects of them, and the sound
    // manager is built on that context. The fixture keeps only a plain pointer to the manager and
    // does not delete it.
    WaveSound() {
        m_Registry.RegisterCoreTree();
        m_Registry.RegisterCoreObjectClasses();
        m_Context = std::make_unique<ZMTestContext>();
        m_Sound = new ZMTestSoundManager(m_Context.get());
        // Streaming buffers of 100 bytes.
        m_Sound->SetStreamBufferDuration(100);
        m_Context->GetPathManager()->AddPath(SOUND_PATH_IDX, ::testing::TempDir().c_str());
    }

    ZMWaveSound *Make(const char *iName = "sound") {
        return static_cast<ZMWaveSound *>(m_Context->CreateObject(ZMCID_WAVESOUND, iName));
    }
    // The prefix keeps these files apart from others in the shared temporary directory.
    std::string Path(const std::string &iName) { return ::testing::TempDir() + "wavesound_" + iName; }
    // A sound on a file of the bytes (duration one millisecond a byte).
    ZMWaveSound *MakeOnFile(const std::string &iName, const std::vector<BYTE> &iData,
                            BOOL iStreamed = FALSE) {
        // EXPECT is used because a fatal assertion cannot stand in a function that returns a
        // value. Nothing is loaded here: the sound only learns its file name and whether to
        // stream, and has no source until a later call makes one.
        EXPECT_TRUE(ZMWriteTestSound(Path(iName), kFormat, static_cast<int>(iData.size()), iData));
        ZMWaveSound *sound = Make(iName.c_str());
        sound->SetSoundFileName(Path(iName).c_str());
        sound->SetFileStreaming(iStreamed);
        return sound;
    }
    // Looks the source up by the sound's current handle. A recreation or type change can replace
    // the source, so call this again afterwards and do not keep the old pointer.
    ZMTestSoundSource *Source(ZMWaveSound *iSound) { return m_Sound->GetTestSource(iSound->GetSource()); }
    // Copies part of the source's buffer; a negative count means up to the end. The range is not
    // checked, so iFrom + iCount must lie within the data.
    std::vector<BYTE> Bytes(ZMWaveSound *iSound, int iFrom = 0, int iCount = -1) {
        const std::vector<BYTE> &data = Source(iSound)->m_Data;
        return std::vector<BYTE>(data.begin() + iFrom,
                                 iCount < 0 ? data.end() : data.begin() + iFrom + iCount);
    }
    // Sets the length of the last frame, which UpdateFade reads. It does not update any sound by
    // itself.
    void Frame(float iMilliseconds) { m_Context->GetTimeManager()->m_LastDeltaTime = iMilliseconds; }

    ZMTestClassRegistry m_Registry;
    ZMTestEntityLibrary m_Entities;
    ZMTestSoundReaders m_Readers{".snd"};
    std::unique_ptr<ZMTestContext> m_Context;
    ZMTestSoundManager *m_Sound = nullptr;
};

} // namespace

TEST_F(WaveSound, LoadsTheWholeFileIntoOneSource) {
    // 2500 bytes are more than one reader block, so the load has to join several of them.
    const std::vector<BYTE> data = Ramp(2500);
    ZMWaveSound *sound = MakeOnFile("whole.snd", data);
    EXPECT_EQ(sound->Recreate(TRUE), ZMERR_OK);
    ASSERT_NE(Source(sound), nullptr);
    EXPECT_EQ(Bytes(sound), data) << "ten blocks of the reader, in order";
    EXPECT_EQ(Source(sound)->m_Streamed, FALSE);
    EXPECT_TRUE(sound->GetState() & ZMWAVESOUND_FULLYBUFFERED);
    EXPECT_EQ(sound->GetSoundLength(), 2500);
    EXPECT_EQ(ZMTestSoundReaders::GetLiveReaders(), 0) << "the reader goes once the data is in";
    EXPECT_TRUE(m_Context->GetConsoleTexts().empty());
}

TEST_F(WaveSound, AReaderOfUnknownSizeGivesTheLengthOfItsDuration) {
    // A stated size of 0 stands for unknown, so the first length comes from the duration: 1000 ms
    // make 1000 bytes. The file holds 1300, read in blocks of 300, so the fourth block already
    // runs past the first estimate.
    ZMTestSoundReaders::Script().m_StatedSize = 0;
    ZMTestSoundReaders::Script().m_BlockSize = 300;
    // The duration (1000 ms) names fewer bytes than the file holds: the source grows to them.
    const std::vector<BYTE> data = Ramp(1300);
    ASSERT_TRUE(ZMWriteTestSound(Path("unknown.snd"), kFormat, 1000, data));
    ZMWaveSound *sound = Make();
    sound->SetSoundFileName(Path("unknown.snd").c_str());
    EXPECT_EQ(sound->Recreate(TRUE), ZMERR_OK);
    EXPECT_EQ(Bytes(sound), data);
    EXPECT_TRUE(m_Context->GetConsoleTexts().empty()) << "no blank sound stands in for it";

    // More duration than data: the source shrinks to what was read.
    ASSERT_TRUE(ZMWriteTestSound(Path("short.snd"), kFormat, 5000, data));
    // Here the duration promises 5000 bytes, and the source has to end at the 1300 really read.
    sound->SetSoundFileName(Path("short.snd").c_str());
    EXPECT_EQ(sound->Recreate(TRUE), ZMERR_OK);
    EXPECT_EQ(Bytes(sound), data);
}

TEST_F(WaveSound, AnArchiveEntryIsReadFromMemory) {
    const std::vector<BYTE> data = Ramp(500);
    const std::vector<BYTE> file = ZMMakeTestSound(kFormat, 500, data);
    std::ofstream(Path("sounds.yxb"), std::ios::binary)
        << YxArchiveBytes({{"boom.snd", std::string(file.begin(), file.end())}});
    ASSERT_EQ(m_Context->GetPathManager()->AddArchive(Path("sounds.yxb").c_str()), ZMERR_OK);
    ZMWaveSound *sound = Make();
    sound->SetSoundFileName("%0%boom.snd");
    ASSERT_EQ(sound->Recreate(), ZMERR_OK);
    // The list holds one opening, from memory and with the size of the whole entry, header
    // included, so the sound was not also opened as a file on disk.
    EXPECT_EQ(ZMTestSoundReaders::GetOpenings(),
              (std::vector<std::string>{"memory " + std::to_string(file.size())}));
    EXPECT_EQ(Bytes(sound), data);
    // With no such entry and no request for a blank sound, the failure comes back as an error
    // code.
    sound->SetSoundFileName("%0%none.snd");
    EXPECT_EQ(sound->Recreate(), ZMERR_INVALIDPARAMETER);
}

TEST_F(WaveSound, AStatedSizeBeyondReasonIsNotAllocated) {
    // This is 15 short of the largest 32-bit int, while the file holds only 3000 bytes. The load
    // still has to succeed, so the stated size cannot be taken as the size to allocate.
    ZMTestSoundReaders::Script().m_StatedSize = 0x7FFFFFF0;
    const std::vector<BYTE> data = Ramp(3000);
    ZMWaveSound *sound = MakeOnFile("liar.snd", data);
    EXPECT_EQ(sound->Recreate(TRUE), ZMERR_OK);
    EXPECT_EQ(Bytes(sound), data) << "the source holds what was decoded";
}

// Streaming needs both the flag and a sound longer than the buffer. 100 bytes fit the 100-byte
// buffer exactly and are loaded whole, as are 60; 400 bytes stream with the flag and are loaded
// whole without it.
TEST_F(WaveSound, StreamsThroughABufferOfTheStreamingLength) {
    struct Case {
        int bytes;
        BOOL streamed;
        int buffer;
    };
    // 100 ms of buffer at 1000 bytes a second.
    for (Case c : {Case{100, TRUE, 100}, Case{60, TRUE, 60}, Case{400, TRUE, 100}, Case{400, FALSE, 400}}) {
        ZMWaveSound *sound = MakeOnFile("stream.snd", Ramp(c.bytes), c.streamed);
        ASSERT_EQ(sound->Recreate(), ZMERR_OK) << c.bytes;
        EXPECT_EQ(static_cast<int>(Source(sound)->m_Data.size()), c.buffer) << c.bytes;
        // A buffer smaller than the sound marks a real stream; the state flag, the source's mode
        // and the kept reader must all agree with that.
        const BOOL streams = c.buffer < c.bytes;
        EXPECT_EQ((sound->GetState() & ZMWAVESOUND_FULLYBUFFERED) == 0, streams) << c.bytes;
        EXPECT_EQ(Source(sound)->m_Streamed, streams) << c.bytes;
        EXPECT_EQ(sound->GetReader() != nullptr, streams) << c.bytes;
        // A streaming sound still has its reader here, so it is destroyed before the next round
        // writes the same file again.
        m_Context->DestroyObject(sound);
    }
}

TEST_F(WaveSound, AStreamFollowsThePlayPosition) {
    // Blocks of 40 do not divide the 100-byte buffer, so the third one has to be split at its end.
    ZMTestSoundReaders::Script().m_BlockSize = 40;
    const std::vector<BYTE> data = Ramp(400);
    ZMWaveSound *sound = MakeOnFile("follow.snd", data, TRUE);
    ASSERT_EQ(sound->Recreate(), ZMERR_OK);
    // Two blocks fit before the write would reach the play position.
    EXPECT_EQ(Bytes(sound, 0, 80), std::vector<BYTE>(data.begin(), data.begin() + 80));
    // The third block would fill 80 to 99 and go on to 19, past the play position at 0. It is
    // already decoded, so it is kept as pending and not read again.
    EXPECT_TRUE(sound->GetState() & ZMWAVESOUND_STREAMBLOCKPENDING);
    sound->Play();
    EXPECT_TRUE(Source(sound)->m_Loop) << "a stream loops over its buffer";

    // With the play position at 50, the pending block can end at 20. The one after it would reach
    // 60 and has to wait, which leaves the bytes checked below in place.
    Source(sound)->m_PlayPosition = 50;
    sound->UpdateStream();
    // The pending block (80..119) wraps into the start of the buffer.
    EXPECT_EQ(Bytes(sound, 80, 20), std::vector<BYTE>(data.begin() + 80, data.begin() + 100));
    EXPECT_EQ(Bytes(sound, 0, 20), std::vector<BYTE>(data.begin() + 100, data.begin() + 120));
    EXPECT_EQ(sound->GetPlayedMs(), 50);
}

TEST_F(WaveSound, AStreamWhoseReaderKeepsFailingStops) {
    ZMTestSoundReaders::Script().m_BlockSize = 50;
    ZMWaveSound *sound = MakeOnFile("failing.snd", Ramp(400), TRUE);
    ASSERT_EQ(sound->Recreate(), ZMERR_OK);
    sound->Play();
    Source(sound)->m_PlayPosition = 60;
    sound->UpdateStream();
    EXPECT_FALSE(sound->GetState() & ZMWAVESOUND_STREAMBLOCKPENDING) << "the waiting block went in";
    // Failure is switched on only after the stream has been filled and started, so it strikes in
    // the middle of playing.
    ZMTestSoundReaders::Script().m_FailFrom = 0;
    // The count also covers the decodes that filled the buffer, so the difference is taken. It
    // shows that a single update makes the full number of attempts and then stops the sound.
    const int before = ZMTestSoundReaders::GetDecodeCount();
    Source(sound)->m_PlayPosition = 70;
    sound->UpdateStream();
    EXPECT_EQ(ZMTestSoundReaders::GetDecodeCount() - before, ZMWAVESOUND_MAXREADERFAILURES);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_TRUE(sound->GetState() & ZMWAVESOUND_STOPPED);
}

TEST_F(WaveSound, LoadingEndsWhenTheReaderKeepsFailing) {
    ZMTestSoundReaders::Script().m_BlockSize = 100;
    // Blocks 0 to 2 succeed and every decode from number 3 on fails, which leaves 3 * 100 = 300
    // good bytes. The limit on failures ends the load, and Recreate still reports success with
    // what it has.
    ZMTestSoundReaders::Script().m_FailFrom = 3;
    const std::vector<BYTE> data = Ramp(1000);
    ZMWaveSound *sound = MakeOnFile("broken.snd", data);
    EXPECT_EQ(sound->Recreate(TRUE), ZMERR_OK);
    EXPECT_LE(ZMTestSoundReaders::GetDecodeCount(), 3 + ZMWAVESOUND_MAXREADERFAILURES);
    EXPECT_EQ(Bytes(sound), std::vector<BYTE>(data.begin(), data.begin() + 300))
        << "the blocks read, each once, and nothing more";
}

TEST_F(WaveSound, NotReadyAtTheStartPlaysSilenceFirst) {
    ZMTestSoundReaders::Script().m_BlockSize = 40;
    ZMTestSoundReaders::Script().m_NotReady = 1;
    ZMWaveSound *sound = MakeOnFile("late.snd", Ramp(400), TRUE);
    ASSERT_EQ(sound->Recreate(), ZMERR_OK);
    // 128 is the midpoint of unsigned 8-bit samples. The whole buffer is filled with it, so
    // playing can start before any data has arrived.
    EXPECT_EQ(Bytes(sound), std::vector<BYTE>(100, 128)) << "8-bit silence";
    Source(sound)->m_PlayPosition = 10;
    sound->UpdateStream();
    // A quarter of the 100-byte buffer is 25, so the first block of 40 lands at 25 to 64, ahead of
    // the play position at 10.
    EXPECT_EQ(Bytes(sound, 25, 40), std::vector<BYTE>(Ramp(40))) << "data after a quarter of silence";
}

// Three causes lead to the same result: the file does not exist, its extension has no reader (only
// .snd is registered), or the reader throws. Without reporting, Recreate returns an error and
// leaves no source; with it, a blank sound is made and the console is told.
TEST_F(WaveSound, AFileThatCannotBeReadBecomesSilenceWhenReported) {
    struct Case {
        const char *name;
        BOOL exists;
        BOOL throws;
    };
    for (Case c : {Case{"missing.snd", FALSE, FALSE}, Case{"other.xyz", TRUE, FALSE},
                   Case{"throws.snd", TRUE, TRUE}}) {
        if (c.exists)
            ZMWriteTestSound(Path(c.name), kFormat, 100, Ramp(100));
        // The script lasts from round to round, so the throw is set in every one, also to switch
        // it off.
        ZMTestSoundReaders::Script().m_Throw = c.throws;
        ZMWaveSound *sound = Make();
        sound->SetSoundFileName(Path(c.name).c_str());
        // Cleared in each round, so that the first and last console lines below belong to this
        // file.
        m_Context->ClearConsole();
        EXPECT_EQ(sound->Recreate(FALSE), ZMERR_INVALIDPARAMETER) << c.name;
        EXPECT_EQ(sound->GetSource(), nullptr) << c.name;
        EXPECT_EQ(sound->Recreate(TRUE), ZMERR_OK) << c.name;
        ASSERT_NE(Source(sound), nullptr) << c.name;
        EXPECT_EQ(Bytes(sound), std::vector<BYTE>(2210, 128)) << "100 ms at 22100 bytes a second";
        ZMWaveFormat format;
        sound->GetSoundFormat(format);
        EXPECT_EQ(format.nSamplesPerSec, 22100u);
        std::vector<std::string> console = m_Context->GetConsoleTexts();
        const std::string blank =
            "ZMError : Failed to load sound file (" + Path(c.name) + "), creating a default blank sound.";
        ASSERT_FALSE(console.empty()) << c.name;
        EXPECT_EQ(console.back(), blank) << c.name;
        if (c.throws) {
            EXPECT_EQ(console.front(), "SoundReader Error : " + Path(c.name));
        }
        // Readers have to be released on the failing paths as well, also when one has thrown.
        EXPECT_EQ(ZMTestSoundReaders::GetLiveReaders(), 0) << c.name;
    }
    EXPECT_EQ(Make()->Recreate(TRUE), ZMERR_OK) << "no file name at all";
}

// The buffer is a ring of 100 bytes with its own write position. A write is taken whole or refused
// whole, and a refused one leaves the write position where it was.
TEST_F(WaveSound, WritesNeverOvertakeThePlayPosition) {
    ZMWaveSound *sound = Make();
    ZMWaveFormat format = kFormat;
    // Create gives an empty buffer in the given format, with no file or reader that could write to
    // it in between.
    ASSERT_EQ(sound->Create(ZM_WAVESOUND_BACKGROUND, &format, 100), ZMERR_OK);
    const std::vector<BYTE> a(60, 1), b(30, 2), c(20, 3);
    EXPECT_EQ(sound->WriteDataToBuffer(a.data(), 60), ZMERR_OK);
    EXPECT_EQ(sound->WriteDataToBuffer(b.data(), 30), ZMERR_OK);
    // The play position stands at 0: 90 + 20 would pass it.
    EXPECT_EQ(sound->WriteDataToBuffer(c.data(), 20), ZMERR_INVALIDPARAMETERSIZE);
    EXPECT_EQ(Bytes(sound, 90, 10), std::vector<BYTE>(10, 0xEE)) << "nothing written";
    // The size given is larger than c itself as well, so the refusal has to come before any byte
    // is read.
    EXPECT_EQ(sound->WriteDataToBuffer(c.data(), 200), ZMERR_INVALIDPARAMETERSIZE) << "more than the buffer";
    Source(sound)->m_PlayPosition = 50;
    // From 90, the 20 bytes fill 90 to 99 and wrap to 0 to 9. The next 30 bring the write position
    // to 40, still short of the play position at 50.
    EXPECT_EQ(sound->WriteDataToBuffer(c.data(), 20), ZMERR_OK) << "at the write position left before";
    EXPECT_EQ(Bytes(sound, 90, 10), std::vector<BYTE>(10, 3));
    EXPECT_EQ(Bytes(sound, 0, 10), std::vector<BYTE>(10, 3)) << "wrapped";
    EXPECT_EQ(sound->WriteDataToBuffer(b.data(), 30), ZMERR_OK);
    EXPECT_EQ(sound->WriteDataToBuffer(c.data(), 20), ZMERR_INVALIDPARAMETERSIZE) << "40 + 20 passes 50";
    m_Sound->ReleaseSource(sound->GetSource());
    EXPECT_EQ(Make()->WriteDataToBuffer(c.data(), 20), ZMERR_CANTWRITETOFILE) << "no source";
}

TEST_F(WaveSound, FadesGoOnFromTheLevelReached) {
    ZMWaveSound *sound = MakeOnFile("fade.snd", Ramp(100));
    sound->Play(1000, 0.8f);
    ASSERT_NE(Source(sound), nullptr) << "made at the first play";
    EXPECT_EQ(Source(sound)->m_Settings.m_Gain, 0.0f);
    EXPECT_TRUE(Source(sound)->m_Playing);
    Frame(250);
    sound->UpdateFade();
    EXPECT_FLOAT_EQ(Source(sound)->m_Settings.m_Gain, 0.2f);
    // A fade-out of 1000 ms at 250 ms of a 1000 ms fade-in: 1250 ms from 937.5.
    sound->Stop(1000);
    EXPECT_EQ(sound->GetState() & ZMWAVESOUND_FADE, ZMWAVESOUND_FADEOUT);
    // A frame of no length shows the level at the turn itself: 1 - 937.5 / 1250 is 0.25, and 0.8 *
    // 0.25 is again 0.2.
    Frame(0);
    sound->UpdateFade();
    EXPECT_FLOAT_EQ(Source(sound)->m_Settings.m_Gain, 0.8f * (1 - 937.5f / 1250));
    EXPECT_TRUE(sound->IsPlaying());
    // 312.5 ms of the fade-out are left, so 400 ms overshoot its end. The gain has to stop at 0
    // and not turn negative, and the sound stops as the fade completes.
    Frame(400);
    sound->UpdateFade();
    EXPECT_FLOAT_EQ(Source(sound)->m_Settings.m_Gain, 0.0f);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->GetState() & (ZMWAVESOUND_FADE | ZMWAVESOUND_STOPPED), ZMWAVESOUND_STOPPED);
    EXPECT_EQ(sound->GetGain(), 0.8f) << "the target stays";

    // Earlier calls are cleared so that the list shows this Play alone: the rewind has to come
    // before the start.
    m_Sound->m_Calls.clear();
    sound->Play();
    EXPECT_EQ(m_Sound->m_Calls, (std::vector<std::string>{"position 0 1", "play 1"}))
        << "a stopped sound rewinds";
}

TEST_F(WaveSound, PauseResumeAndLoop) {
    ZMWaveSound *sound = MakeOnFile("pause.snd", Ramp(100));
    sound->Play();
    sound->Pause();
    EXPECT_TRUE(sound->IsPaused());
    EXPECT_FALSE(sound->IsPlaying());
    sound->Resume();
    EXPECT_FALSE(sound->IsPaused());
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_FALSE(Source(sound)->m_Loop);
    // The source took its loop mode when it started, so the change has to reach it while it is
    // playing.
    sound->SetLoopMode(TRUE);
    EXPECT_TRUE(Source(sound)->m_Loop) << "a playing sound restarts with the new mode";
    EXPECT_EQ(m_Sound->GetPlayedSounds().back(), sound);
}

TEST_F(WaveSound, PointSoundsMoveWithTheirEntity) {
    ZMTestEntity *carrier = ZMTestEntity::Create(m_Context.get());
    carrier->SetScale(2);
    ZMWaveSound *sound = MakeOnFile("point.snd", Ramp(100));
    // No Recreate came before this, so the type change itself has to make the source.
    sound->SetType(ZM_WAVESOUND_POINT);
    ASSERT_NE(Source(sound), nullptr) << "remade as a point source";
    EXPECT_EQ(Source(sound)->m_Type, ZM_WAVESOUND_POINT);
    YxVector offset(1, 0, 0), direction(0, 0, 3);
    // The offset is in the carrier's frame, so its scale of 2 puts the sound at (2, 0, 0). The
    // last argument sends the placement to the source at once, without waiting for UpdatePosition.
    sound->PositionSound(carrier->AsEntity(), &offset, &direction, TRUE);
    EXPECT_EQ(sound->GetAttachedEntity(), carrier->AsEntity());
    // A reference, so the checks after the move see the new values. It holds only while this
    // source is not replaced.
    const ZMWaveSound3DSettings &placed = Source(sound)->m_3DSettings;
    EXPECT_EQ(placed.m_Position, YxVector(2, 0, 0));
    EXPECT_EQ(placed.m_Velocity, YxVector(0, 0, 0)) << "a commit has no duration";
    // The processor's 12-bit reciprocal square root normalises once the
    // math library takes its SSE paths, which an earlier test may turn on.
    EXPECT_NEAR(placed.m_OrientationDir.x, 0.0f, 1e-3f);
    EXPECT_NEAR(placed.m_OrientationDir.y, 0.0f, 1e-3f);
    EXPECT_NEAR(placed.m_OrientationDir.z, 1.0f, 1e-3f) << "normalised";

    carrier->SetPosition(YxVector(3, 0, 0));
    // The carrier stands at 3 and the scaled offset adds 2, giving 5. The sound moved 3 units in
    // 20 ms, which is 150 units a second.
    sound->UpdatePosition(20);
    EXPECT_EQ(placed.m_Position, YxVector(5, 0, 0));
    EXPECT_FLOAT_EQ(placed.m_Velocity.x, 3 / 0.020f) << "units per second: divided by the frame time";

    m_Context->DestroyObject(carrier);
    // The sound lets go of the destroyed entity in this call, which has to follow the deletion.
    sound->CheckPostDeletion();
    EXPECT_EQ(sound->GetAttachedEntity(), nullptr);
}

TEST_F(WaveSound, DistanceIsMeasuredInTheListenersFrame) {
    ZMTestEntity *ear = ZMTestEntity::Create(m_Context.get());
    ZMTestEntity *carrier = ZMTestEntity::Create(m_Context.get());
    ear->SetPosition(YxVector(10, 0, 0));
    ear->SetScale(0.5f);
    carrier->SetPosition(YxVector(7, 4, 0));
    ZMWaveSound *sound = Make();
    YxVector offset(0, 0, 0);
    sound->PositionSound(carrier->AsEntity(), &offset);
    YxVector position, direction;
    // A distance cannot be negative, so -1 shows whether the value was written.
    float distance = -1;
    sound->GetSound3DInformation(position, direction, distance);
    EXPECT_EQ(distance, -1.0f) << "no listener: not written";
    m_Sound->SetListener(ear->AsEntity());
    sound->GetSound3DInformation(position, direction, distance);
    // The difference (-3, 4, 0) has length 5, and the listener's scale of 0.5 doubles it.
    EXPECT_FLOAT_EQ(distance, 10.0f) << "5 world units, in a frame of half-size units";
    EXPECT_EQ(direction, YxVector(0, 0, 1));
}

TEST_F(WaveSound, MinionsCopyTheSoundWithinTheirLimits) {
    ZMWaveSound *sound = MakeOnFile("shot.snd", Ramp(100));
    // Unlike Play, PlayMinion does not make a missing source; the sound has to be created first.
    EXPECT_EQ(sound->PlayMinion(), nullptr) << "no source yet";
    ASSERT_EQ(sound->Recreate(), ZMERR_OK);
    ZMSOUNDHANDLE first = sound->PlayMinion(TRUE, nullptr, nullptr, nullptr, 500, 0.5f);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(m_Sound->GetTestSource(first)->m_Playing);
    EXPECT_FALSE(m_Sound->GetTestSource(first)->m_Loop);
    EXPECT_EQ(m_Sound->GetTestSource(first)->m_Settings.m_Gain, 0.5f);
    EXPECT_EQ(m_Sound->GetMinion(0)->m_OriginalSound, sound->GetID());
    // No time passes between the two calls, so the delay of 500 still blocks this one. A refused
    // call uses up no minion, as the next success is found at index 1.
    EXPECT_EQ(sound->PlayMinion(TRUE, nullptr, nullptr, nullptr, 500), nullptr) << "within the delay";

    ZMTestEntity *carrier = ZMTestEntity::Create(m_Context.get());
    carrier->SetPosition(YxVector(0, 5, 0));
    // Passing FALSE and an entity gives a point source at the entity's position, although the
    // original is a background sound.
    ZMSOUNDHANDLE point = sound->PlayMinion(FALSE, carrier->AsEntity());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(m_Sound->GetTestSource(point)->m_Type, ZM_WAVESOUND_POINT);
    EXPECT_EQ(m_Sound->GetTestSource(point)->m_3DSettings.m_Position, YxVector(0, 5, 0));
    EXPECT_EQ(m_Sound->GetMinion(1)->m_Entity, carrier->GetID());

    // A stream's buffer holds only part of its file, here 100 of 400 bytes, so there is no
    // complete sound to copy.
    ZMWaveSound *stream = MakeOnFile("long.snd", Ramp(400), TRUE);
    ASSERT_EQ(stream->Recreate(), ZMERR_OK);
    EXPECT_EQ(stream->PlayMinion(), nullptr);
    EXPECT_EQ(m_Context->GetConsoleTexts().back(), "Cannot Play instances of streamed sounds.");
}

TEST_F(WaveSound, SettingsReachTheSource) {
    ZMWaveSound *sound = MakeOnFile("settings.snd", Ramp(100));
    ASSERT_EQ(sound->Recreate(), ZMERR_OK);
    sound->SetGain(0.25f);
    sound->SetPitch(1.5f);
    sound->SetPriority(0.75f);
    sound->SetPan(-0.5f);
    sound->SetCone(90, 180, 0.1f);
    sound->SetMinMaxDistance(2, 30, 0);
    const ZMTestSoundSource &source = *Source(sound);
    EXPECT_EQ(source.m_Settings.m_Gain, 0.25f);
    EXPECT_EQ(sound->GetPitch(), 1.5f);
    EXPECT_EQ(sound->GetPriority(), 0.75f);
    EXPECT_EQ(sound->GetPan(), -0.5f);
    float in, out, outside, low, high;
    sound->GetCone(&in, &out, &outside);
    sound->GetMinMaxDistance(&low, &high);
    EXPECT_EQ(in + out + outside, 270.1f);
    EXPECT_EQ(low + high, 32.0f);
    // A recreation keeps what the source held.
    ASSERT_EQ(sound->Recreate(), ZMERR_OK);
    EXPECT_EQ(sound->GetPitch(), 1.5f);
    EXPECT_EQ(Source(sound)->m_Settings.m_Pan, -0.5f);
}

TEST_F(WaveSound, SavedStateComesBack) {
    ZMWaveSound *sound = MakeOnFile("saved.snd", Ramp(100));
    sound->SetType(ZM_WAVESOUND_POINT);
    sound->SetLoopMode(TRUE);
    sound->SetGain(0.5f);
    sound->SetPitch(2);
    sound->SetCone(45, 90, 0.25f);
    sound->SetMinMaxDistance(1, 50, 1);
    YxVector offset(1, 2, 3), direction(0, 1, 0);
    // With no entity to follow, the offset and direction are the sound's own position and
    // direction, which is what the copy is compared with.
    sound->PositionSound(nullptr, &offset, &direction);
    // The test owns the chunk that Save returns and frees it through the unique_ptr.
    std::unique_ptr<ZMStateChunk> chunk(sound->Save(nullptr, 0xC00000));
    ASSERT_NE(chunk, nullptr);

    ZMWaveSound *copy = Make("copy");
    ASSERT_EQ(copy->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_STREQ(copy->GetSoundFileName(), Path("saved.snd").c_str());
    EXPECT_TRUE(copy->GetLoopMode());
    EXPECT_EQ(copy->GetType(), ZM_WAVESOUND_POINT);
    EXPECT_EQ(copy->GetGain(), 0.5f);
    EXPECT_EQ(copy->GetPitch(), 2.0f);
    float in, out, outside, low, high;
    copy->GetCone(&in, &out, &outside);
    copy->GetMinMaxDistance(&low, &high);
    EXPECT_EQ(in + out + outside, 135.25f);
    EXPECT_EQ(low + high, 51.0f);
    YxVector position, facing;
    copy->GetPosition(position);
    copy->GetDirection(facing);
    EXPECT_EQ(position, offset);
    EXPECT_EQ(facing, direction);
    EXPECT_EQ(copy->GetSoundLength(), 100);

    // With no save flags the chunk still brings back the file name, but not the loop mode, which
    // stays at its default of FALSE.
    std::unique_ptr<ZMStateChunk> plain(sound->Save(nullptr, 0));
    ZMWaveSound *bare = Make("bare");
    ASSERT_EQ(bare->Load(plain.get(), nullptr), ZMERR_OK);
    EXPECT_STREQ(bare->GetSoundFileName(), Path("saved.snd").c_str()) << "the name comes back resolved";
    EXPECT_NE(bare->GetSource(), nullptr) << "and the sound is made from it";
    EXPECT_FALSE(bare->GetLoopMode());
}

TEST_F(WaveSound, WithoutASoundManagerNothingPlays) {
    // A second context beside the fixture's, with no sound manager in it.
    ZMTestContext silent;
    ZMWaveSound *sound = static_cast<ZMWaveSound *>(silent.CreateObject(ZMCID_WAVESOUND, "mute"));
    sound->SetSoundFileName(Path("nothing.snd").c_str());
    // There is no source to hold the gain, so it is lost and GetGain gives 0, while pitch and type
    // answer with their defaults. The file name is kept in the sound itself and survives.
    sound->SetGain(0.5f);
    sound->Play();
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->GetGain(), 0.0f);
    EXPECT_EQ(sound->GetPitch(), 1.0f);
    EXPECT_EQ(sound->GetType(), ZM_WAVESOUND_BACKGROUND);
    EXPECT_EQ(sound->Recreate(TRUE), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(sound->PlayMinion(), nullptr);
    EXPECT_STREQ(sound->GetSoundFileName(), Path("nothing.snd").c_str()) << "the name is kept";
    EXPECT_EQ(sound->SetSoundFileName(nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(WaveSound, ChangingTheTypeRemakesTheSourceUnlessTheDeviceCan) {
    for (ZMDWORD capabilities : {0u, 1u}) {
        m_Sound->m_Capabilities = capabilities;
        ZMWaveSound *sound = MakeOnFile("type.snd", Ramp(100));
        ASSERT_EQ(sound->Recreate(), ZMERR_OK);
        sound->SetPitch(1.25f);
        // The number identifies the source, so an unchanged one shows that the source was switched
        // in place. With capabilities 1 it must stay; with 0 a new source is made, and the pitch
        // has to be carried over.
        const int before = Source(sound)->m_Number;
        sound->SetType(ZM_WAVESOUND_POINT);
        EXPECT_EQ(Source(sound)->m_Number == before, capabilities == 1) << capabilities;
        EXPECT_EQ(sound->GetType(), ZM_WAVESOUND_POINT) << capabilities;
        EXPECT_EQ(sound->GetPitch(), 1.25f) << "settings survive: " << capabilities;
    }
}

TEST_F(WaveSound, ACopyPlaysTheSameFile) {
    ZMWaveSound *sound = MakeOnFile("copied.snd", Ramp(100));
    ASSERT_EQ(sound->Recreate(), ZMERR_OK);
    sound->SetCone(30, 60, 0.5f);
    ZMTestEntity *carrier = ZMTestEntity::Create(m_Context.get());
    YxVector offset(4, 0, 0);
    sound->PositionSound(carrier->AsEntity(), &offset);
    ZMDependencyContext dependencies(m_Context.get());
    ZMWaveSound *copy = Make("copy");
    ASSERT_EQ(copy->CopyFrom(sound, dependencies), ZMERR_OK);
    EXPECT_STREQ(copy->GetSoundFileName(), sound->GetSoundFileName());
    ASSERT_NE(copy->GetSource(), nullptr);
    // The copy has a source of its own with the same bytes, so the two sounds can play
    // independently.
    EXPECT_NE(copy->GetSource(), sound->GetSource());
    EXPECT_EQ(Bytes(copy), Ramp(100));
    float in = 0;
    // Values that are not wanted may be passed as null.
    copy->GetCone(&in, nullptr, nullptr);
    EXPECT_EQ(in, 30.0f);
    // The attachment is shared: the copy follows the same entity and not a duplicate of it.
    EXPECT_EQ(copy->GetAttachedEntity(), carrier->AsEntity());
}
