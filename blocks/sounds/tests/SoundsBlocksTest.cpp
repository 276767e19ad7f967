/*
 * Creates the library's blocks from their registered declarations, runs them frame by frame and
 * checks what they did to a sound, the sound manager or a scripted CD drive. The fixture registers
 * the types and declarations first; a test then makes a block by name, gives its inputs sources,
 * activates an input and executes it. Results are read from the return code, the activated outputs
 * and the state of the object the block worked on. The time of a frame is passed in by the test,
 * so fades take a number of frames that can be worked out by hand. The transform behind the
 * spectrum is checked on its own at the end.
 */
#include "blocks/sounds/SoundsLibrary.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/testing/sound/ZMSoundFixture.h"
#include "platform/cdaudio/cdaudio_headless.h"

#include <complex>

namespace {

// The expected names in the order in which RegisterBehaviorDeclarations creates them, not sorted.
const char *const kNames[] = {
    "CD Player",      "Wave Player",     "Play Sound Instance", "Sound Manager Setup",
    "Position Sound", "Set Priority",    "Set Sound Range",     "Set Sound Cone Values",
    "Set Sound Type", "Panning Control", "Volume Control",      "Pitch Control",
    "Fade In",        "Fade Out",        "Set Listener",        "Get Sound Spectrum"};

// Sets up the library anew for each test, while the registry of declarations outlives the fixture.
// The helpers cover the usual steps: Block, then Set for each input, then ActivateInput and Run.
class SoundsBlocksTest : public SoundFixture {
protected:
    SoundsBlocksTest() {
        RegisterSoundTypes();
        // Adds the sound type, which the Set Sound Type test uses for its parameter; the
        // destructor removes it again.
        SoundsPluginInit(&Context());
        Sounds::RegisterBehaviorDeclarations(&m_Declarations);
        for (int i = 0; i < m_Declarations.Size(); ++i)
            m_DeclaredNames.push_back(m_Declarations[i]->GetName());
        // A declaration that the registry refuses, such as one an earlier test already inserted,
        // still belongs to this fixture and is deleted here. Its pointer remains in
        // m_Declarations, so the array must not be followed after this loop.
        for (int i = 0; i < m_Declarations.Size(); ++i)
            if (ZMInsertObjectDeclaration(m_Declarations[i]) != ZMERR_OK)
                delete m_Declarations[i];
        Start();
    }
    ~SoundsBlocksTest() override { SoundsPluginExit(&Context()); }

    // Returns the first declaration of that name in the registry, or a default ZMGUID when there
    // is none.
    ZMGUID GuidOf(const char *iName) {
        for (int i = 0; i < ZMGetObjectDeclarationCount(); ++i)
            if (std::string(ZMGetObjectDeclaration(i)->GetName()) == iName)
                return ZMGetObjectDeclaration(i)->GetGuid();
        return ZMGUID();
    }
    // The block of that name, owned by the object.
    ZMBehavior *Block(const char *iName, ZMObject *iOwner) {
        auto *block = static_cast<ZMBehavior *>(Context().CreateObject(ZMCID_BEHAVIOR, iName));
        EXPECT_EQ(block->InitFromGuid(GuidOf(iName)), ZMERR_OK) << iName;
        // The tests set no target, and the blocks that need a sound then work on this owner. For
        // the global blocks it is merely an object to belong to.
        block->SetOwner(iOwner);
        return block;
    }
    // The bytes of iValue are stored as they are, so its C++ type has to fit iType: 0.5f for
    // GUID_FLOAT, an int for GUID_INT, BOOL(TRUE) for GUID_BOOL. A plain 0.5 would be a double and
    // store eight bytes. Calling Set again on the same input replaces its source.
    template <class T> void Set(ZMBehavior *iBlock, int iInput, ZMGUID iType, T iValue) {
        auto *source = m_Params.Make<ZMParameterLocal>(iType);
        source->SetValue(&iValue, sizeof(iValue));
        iBlock->GetInputParameter(iInput)->SetDirectSource(source);
    }
    // The frame time goes to the context, which Fade reads, to the time manager and to Execute, so
    // that all three agree. It is in milliseconds.
    int Run(ZMBehavior *iBlock, float iDeltaTime = 16) {
        ZMBehaviorContext &context = Context().GetBehaviorContext();
        context.Context = &Context();
        context.DeltaTime = iDeltaTime;
        Context().GetTimeManager()->m_LastDeltaTime = iDeltaTime;
        return iBlock->Execute(iDeltaTime);
    }
    float GlobalGain() {
        ZMListenerSettings settings;
        // FALSE makes the call read: the gain named by the mask is copied from the manager into
        // the settings.
        m_Manager->UpdateListenerSettings(ZMSOUND_LISTENERGAIN, &settings, FALSE);
        return settings.m_GlobalGain;
    }

    XObjectDeclarationArray m_Declarations;
    // Taken before the declarations the registry already holds are deleted.
    std::vector<std::string> m_DeclaredNames;
};

TEST_F(SoundsBlocksTest, TheLibraryDeclaresItsBlocksInOrder) {
    // A position beyond the count of 1 shows that the argument is ignored.
    ZMPluginInfo *info = Sounds::ZMGetPluginInfo(3);
    EXPECT_EQ(Sounds::ZMGetPluginInfoCount(), 1);
    EXPECT_EQ(info->m_GUID, ZM_SOUNDSLIBRARY_GUID);
    EXPECT_STREQ(info->m_Summary.CStr(), "Sounds");
    EXPECT_EQ(info->m_Type, ZM_PLUGIN_BEHAVIOR_DLL);
    EXPECT_EQ(m_DeclaredNames, std::vector<std::string>(std::begin(kNames), std::end(kNames)));
    // The numbers count activation inputs, outputs and input parameters. The last column holds the
    // class a block applies to: 25 for those that work on a sound, 19 for those that act on every
    // sound.
    const struct {
        const char *name;
        int inputs, outputs, inParameters;
        ZM_CLASSID compatible;
    } shapes[] = {{"Wave Player", 3, 3, 3, 25},
                  {"Get Sound Spectrum", 1, 1, 2, 25},
                  {"Sound Manager Setup", 1, 1, 5, 19},
                  {"Play Sound Instance", 1, 1, 6, 25},
                  {"Fade Out", 1, 1, 1, 19},
                  {"Set Sound Cone Values", 1, 1, 3, 25}};
    for (const auto &s : shapes) {
        ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(GuidOf(s.name));
        // Stops the test here, as the following lines use the pointer.
        ASSERT_NE(declaration, nullptr) << s.name;
        EXPECT_EQ(declaration->GetCompatibleClassId(), s.compatible) << s.name;
        EXPECT_EQ(declaration->GetManagerNeeded(0), ZM_SOUNDMANAGER_GUID);
        ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(declaration->GetGuid());
        ASSERT_NE(prototype, nullptr) << s.name;
        EXPECT_EQ(prototype->GetInIOCount(), s.inputs) << s.name;
        EXPECT_EQ(prototype->GetOutIOCount(), s.outputs) << s.name;
        EXPECT_EQ(prototype->GetInParamCount(), s.inParameters) << s.name;
    }
}

TEST_F(SoundsBlocksTest, ValueBlocksSetTheirSound) {
    ZMWaveSound *sound = MakeSound(Tone(1000, 22050, 2205), 22050, ZM_WAVESOUND_BACKGROUND);
    // Each row names a block, the type and value of its first input, and how to read the result
    // from the sound. The readers capture nothing, so they convert to plain function pointers.
    const struct {
        const char *name;
        ZMGUID type;
        float value;
        float (*read)(ZMWaveSound *);
    } cases[] = {
        {"Volume Control", GUID_FLOAT, 0.5f, [](ZMWaveSound *s) { return s->GetGain(); }},
        {"Pitch Control", GUID_FLOAT, 2.0f, [](ZMWaveSound *s) { return s->GetPitch(); }},
        {"Panning Control", GUID_PERCENTAGE, -0.5f, [](ZMWaveSound *s) { return s->GetPan(); }},
    };
    for (const auto &c : cases) {
        ZMBehavior *block = Block(c.name, sound);
        Set(block, 0, c.type, c.value);
        block->ActivateInput(0);
        EXPECT_EQ(Run(block), ZMBR_OK);
        EXPECT_NEAR(c.read(sound), c.value, 0.01f) << c.name;
        EXPECT_TRUE(block->IsOutputActive(0));
        // The block has to consume its input, as ZMPassThrough does; an input left active would
        // count as a new activation in the next execution.
        EXPECT_FALSE(block->IsInputActive(0));
    }
}

TEST_F(SoundsBlocksTest, PropertyBlocksShapeAPointSound) {
    ZMWaveSound *sound = MakeSound(Tone(1000, 22050, 2205), 22050, ZM_WAVESOUND_POINT);
    ZM3dEntity *entity = ZMMakeSoundEntity(&Context());
    ZMPlaceSoundEntity(entity, YxVector(0, 0, 3));

    ZMBehavior *cone = Block("Set Sound Cone Values", sound);
    // 0.5 radians are about 28.65 degrees, and the fraction is cut off to give 28. Input 1 gets no
    // source on purpose, to show that the outside angle stays at 360.
    Set(cone, 0, GUID_ANGLE, 0.5f);
    Set(cone, 2, GUID_FLOAT, 0.25f);
    cone->ActivateInput(0);
    Run(cone);
    float inside = 0, outside = 0, gain = 0;
    sound->GetCone(&inside, &outside, &gain);
    EXPECT_EQ(inside, 28.0f) << "radians become whole degrees";
    EXPECT_EQ(outside, 360.0f) << "an input without a source keeps the angle";
    EXPECT_NEAR(gain, 0.25f, 0.01f);

    ZMBehavior *range = Block("Set Sound Range", sound);
    // Only the minimum is given a source; the maximum comes from the parameter's default.
    Set(range, 0, GUID_FLOAT, 2.0f);
    range->ActivateInput(0);
    Run(range);
    float minimum = 0, maximum = 0;
    sound->GetMinMaxDistance(&minimum, &maximum);
    EXPECT_EQ(minimum, 2.0f);
    EXPECT_EQ(maximum, 100.0f) << "the default";

    ZMBehavior *place = Block("Position Sound", sound);
    auto *object = m_Params.Make<ZMParameterLocal>(GUID_3DENTITY);
    // An object parameter stores the object's ID, not its address, so the ID is what goes into the
    // source.
    ZM_ID id = entity->GetID();
    object->SetValue(&id, sizeof(id));
    place->GetInputParameter(0)->SetDirectSource(object);
    // Input 1 is the position and input 2 the direction. They point along different axes, so a
    // mix-up of the two would show in the checks.
    Set(place, 1, GUID_VECTOR, YxVector(1, 0, 0));
    Set(place, 2, GUID_VECTOR, YxVector(0, 1, 0));
    place->ActivateInput(0);
    Run(place);
    EXPECT_EQ(sound->GetAttachedEntity(), entity);
    YxVector position;
    sound->GetPosition(position);
    EXPECT_EQ(position.x, 1.0f);
    sound->GetDirection(position);
    EXPECT_EQ(position.y, 1.0f);

    ZMBehavior *type = Block("Set Sound Type", sound);
    Set(type, 0, ZM_SOUNDTYPE_GUID, 1);
    type->ActivateInput(0);
    Run(type);
    EXPECT_EQ(sound->GetType(), ZM_WAVESOUND_BACKGROUND);
    // The sound type knows the values 1 and 2. With 7 the block must leave the sound as the run
    // before set it.
    Set(type, 0, ZM_SOUNDTYPE_GUID, 7);
    type->ActivateInput(0);
    Run(type);
    EXPECT_EQ(sound->GetType(), ZM_WAVESOUND_BACKGROUND) << "no such type";
}

TEST_F(SoundsBlocksTest, GlobalBlocksSetTheListener) {
    ZMWaveSound *owner = MakeSound(Tone(1000, 22050, 2205), 22050);
    ZM3dEntity *entity = ZMMakeSoundEntity(&Context());
    ZMBehavior *listener = Block("Set Listener", owner);
    auto *object = m_Params.Make<ZMParameterLocal>(GUID_3DENTITY);
    ZM_ID id = entity->GetID();
    object->SetValue(&id, sizeof(id));
    listener->GetInputParameter(0)->SetDirectSource(object);
    listener->ActivateInput(0);
    // The block passes the entity on to the manager, so the result is read there and not from the
    // owner.
    Run(listener);
    EXPECT_EQ(m_Manager->GetListenerID(), entity->GetID());
    EXPECT_TRUE(listener->IsOutputActive(0));

    ZMBehavior *setup = Block("Sound Manager Setup", owner);
    Set(setup, 0, GUID_FLOAT, 2.0f);
    // Roll-off is given 5 so that a block applying it would be noticed; the manager has to stay at
    // 1.
    Set(setup, 1, GUID_FLOAT, 5.0f);
    Set(setup, 3, GUID_FLOAT, 0.5f);
    setup->ActivateInput(0);
    Run(setup);
    ZMListenerSettings read;
    // Four bits with FALSE read all four settings in one call, including the roll-off the block
    // must not touch and the Doppler factor, whose input has no source.
    m_Manager->UpdateListenerSettings(ZMSOUND_LISTENERDISTANCE | ZMSOUND_LISTENERROLLOFF |
                                          ZMSOUND_LISTENERGAIN | ZMSOUND_LISTENERDOPPLER,
                                      &read, FALSE);
    EXPECT_EQ(read.m_DistanceFactor, 2.0f);
    EXPECT_EQ(read.m_RollOff, 1.0f) << "roll-off is not applied";
    EXPECT_NEAR(read.m_GlobalGain, 0.5f, 0.001f);
    EXPECT_EQ(read.m_DopplerFactor, 1.0f);
}

TEST_F(SoundsBlocksTest, AnInstancePlaysACopyOfTheSound) {
    ZMWaveSound *sound = MakeSound(Tone(1000, 22050, 2205), 22050);
    ZMBehavior *instance = Block("Play Sound Instance", sound);
    Set(instance, 0, GUID_BOOL, BOOL(TRUE));
    Set(instance, 5, GUID_FLOAT, 0.5f);
    instance->ActivateInput(0);
    Run(instance);
    // The index 0 used below is valid only if a copy exists, so the test stops when there is none.
    ASSERT_EQ(m_Manager->GetMinionCount(), 1);
    EXPECT_FALSE(sound->IsPlaying()) << "the copy plays, not the sound";
    EXPECT_TRUE(m_Manager->IsPlaying(m_Manager->GetMinion(0)->m_Source));
}

TEST_F(SoundsBlocksTest, BlocksLoadedInTheirEarlierLayoutTakeTheSoundFromTheirFirstInput) {
    ZMWaveSound *sound = MakeSound(Tone(1000, 22050, 2205), 22050);
    ZMWaveSound *owner = MakeSound(Tone(1000, 22050, 2205), 22050);
    ZMBehavior *volume = Block("Volume Control", owner);
    // Rebuilds the earlier layout from a present block: the first input becomes the sound, and the
    // volume moves to a new input at position 1.
    volume->GetInputParameter(0)->SetGUID(GUID_WAVESOUND);
    volume->CreateInputParameter("Volume", GUID_FLOAT);
    auto *object = m_Params.Make<ZMParameterLocal>(GUID_WAVESOUND);
    ZM_ID id = sound->GetID();
    object->SetValue(&id, sizeof(id));
    volume->GetInputParameter(0)->SetDirectSource(object);
    Set(volume, 1, GUID_FLOAT, 0.25f);
    // Sent after the inputs are rearranged, since the layout has to be in place when the block is
    // told that it was loaded.
    volume->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
    volume->ActivateInput(0);
    Run(volume);
    EXPECT_NEAR(sound->GetGain(), 0.25f, 0.001f);
    // The owner's unchanged gain shows that the sound came from the input and not from the target.
    EXPECT_EQ(owner->GetGain(), 1.0f);
}

TEST_F(SoundsBlocksTest, FadeOutEndsAfterItsDelayAtSilence) {
    ZMWaveSound *owner = MakeSound(Tone(1000, 22050, 2205), 22050);
    ZMBehavior *fade = Block("Fade Out", owner);
    Set(fade, 0, GUID_INT, 1000);
    fade->ActivateInput(0);
    // The first execution just sets the start, so the gain is still 1 and no time has elapsed.
    EXPECT_EQ(Run(fade), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_EQ(GlobalGain(), 1.0f);
    int frames = 0;
    // The limit of 100 makes a fade that does not end fail the test instead of hanging it. The
    // execution that returns ZMBR_OK is not counted, hence the 1 added below: 62 frames of 16 ms
    // make 992, and the 63rd is clamped to 1000.
    while (Run(fade) == ZMBR_ACTIVATENEXTFRAME && frames < 100)
        ++frames;
    EXPECT_EQ(frames + 1, 63);
    EXPECT_EQ(GlobalGain(), 0.0f);
    EXPECT_TRUE(fade->IsOutputActive(0));

    ZMBehavior *instant = Block("Fade In", owner);
    // With a delay of 0 the first execution sets the gain to 0 and the second sets it to 1 and
    // ends.
    Set(instant, 0, GUID_INT, 0);
    instant->ActivateInput(0);
    Run(instant);
    EXPECT_EQ(Run(instant), ZMBR_OK) << "no delay, no division by it";
    EXPECT_EQ(GlobalGain(), 1.0f);
}

TEST_F(SoundsBlocksTest, AWavePlayerWaitsForTheEndUnlessItLoops) {
    for (BOOL loop : {TRUE, FALSE}) {
        ZMWaveSound *sound = MakeSound(Tone(1000, 44100, 2205));
        ZMBehavior *player = Block("Wave Player", sound);
        Set(player, 0, GUID_FLOAT, 0.0f);
        Set(player, 1, GUID_FLOAT, 0.0f);
        Set(player, 2, GUID_BOOL, loop);
        player->ActivateInput(0);
        // A looping player is done after starting its sound, while the other asks for the next
        // frame to watch for the end.
        EXPECT_EQ(Run(player), loop ? ZMBR_OK : ZMBR_ACTIVATENEXTFRAME);
        EXPECT_TRUE(player->IsOutputActive(0));
        if (loop)
            continue;
        EXPECT_EQ(Run(player), ZMBR_ACTIVATENEXTFRAME) << "still playing";
        // Executing the block does not move the playback; rendering does. 2205 samples at 44100 a
        // second last 50 ms, so 60 ms go past the end.
        snd::headless::RenderMilliseconds(60);
        EXPECT_EQ(Run(player), ZMBR_OK);
        EXPECT_TRUE(player->IsOutputActive(1)) << "End Playing";
    }
}

TEST_F(SoundsBlocksTest, AWavePlayerStoppedWithAFadeRestoresTheGain) {
    ZMWaveSound *sound = MakeSound(Tone(1000, 44100, 44100));
    // A gain other than 1 tells a restored value from the fallback of 1 that WavePlayer uses when
    // it cannot read the saved one.
    sound->SetGain(0.8f);
    ZMBehavior *player = Block("Wave Player", sound);
    Set(player, 0, GUID_FLOAT, 0.0f);
    Set(player, 1, GUID_FLOAT, 0.5f);
    // Looping rules out that the sound ends by itself, so the stop alone accounts for the end.
    Set(player, 2, GUID_BOOL, BOOL(TRUE));
    player->ActivateInput(0);
    Run(player);
    player->ActivateInput(1);
    EXPECT_EQ(Run(player), ZMBR_ACTIVATENEXTFRAME);
    int frames = 0;
    // PostProcess moves the sound's fade on by the time manager's last delta, which is why that is
    // set first. The player then runs as it would in a frame. Half a second is 500 ms, or 25 steps
    // of 20.
    for (; frames < 100 && sound->IsPlaying(); ++frames) {
        Context().GetTimeManager()->m_LastDeltaTime = 20;
        m_Manager->PostProcess();
        Run(player, 20);
    }
    EXPECT_EQ(frames, 25) << "half a second of 20-ms frames";
    // The player keeps no note of having ended: a further execution with the sound silent restores
    // the gain and activates End Playing again.
    EXPECT_EQ(Run(player), ZMBR_OK);
    EXPECT_FLOAT_EQ(sound->GetGain(), 0.8f);
    EXPECT_TRUE(player->IsOutputActive(1));
}

TEST_F(SoundsBlocksTest, AWavePlayerPausesWithItsScriptAndKeepsItsEarlierLayout) {
    ZMWaveSound *sound = MakeSound(Tone(1000, 44100, 4410));
    ZMBehavior *player = Block("Wave Player", sound);
    Set(player, 2, GUID_BOOL, BOOL(TRUE));
    player->ActivateInput(0);
    Run(player);
    EXPECT_TRUE(sound->IsPlaying());
    // Stands for the script being switched off, which has to pause the sound and not stop it, so
    // that Pause/Resume can continue it afterwards.
    player->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT);
    EXPECT_TRUE(sound->IsPaused());
    player->ActivateInput(2);
    EXPECT_EQ(Run(player), ZMBR_ACTIVATENEXTFRAME) << "resumed";
    EXPECT_TRUE(player->IsOutputActive(2));
    EXPECT_TRUE(sound->IsPlaying());
    // The same sound is used below through the input of another player, so it must be silent
    // before that player is shown to start it.
    sound->Stop();

    // Sound, fade in, fade out, loop.
    ZMWaveSound *owner = MakeSound(Tone(1000, 44100, 4410));
    ZMBehavior *earlier = Block("Wave Player", owner);
    // Changing the first type turns the positions into sound, fade in and fade out; the input
    // created next becomes the loop at position 3, where EarlierWavePlayer reads it.
    earlier->GetInputParameter(0)->SetGUID(GUID_WAVESOUND);
    earlier->CreateInputParameter("Loop", GUID_BOOL);
    auto *object = m_Params.Make<ZMParameterLocal>(GUID_WAVESOUND);
    ZM_ID id = sound->GetID();
    object->SetValue(&id, sizeof(id));
    earlier->GetInputParameter(0)->SetDirectSource(object);
    Set(earlier, 3, GUID_BOOL, BOOL(TRUE));
    // The callback looks at the type of the first input to choose the function, so it has to come
    // after the change of layout.
    earlier->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
    earlier->ActivateInput(0);
    // The earlier layout returns at once and does not wait for the end of the sound.
    EXPECT_EQ(Run(earlier), ZMBR_OK);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(sound->GetLoopMode());
    EXPECT_FALSE(owner->IsPlaying());
    EXPECT_TRUE(earlier->IsOutputActive(0));
}

TEST_F(SoundsBlocksTest, TheSpectrumIsTheScaledTransformOfTheSamplesAtTheCursor) {
    std::vector<int16_t> samples(2048);
    // The two waves reach 4500 at most together, well within 16 bits, and spread over several
    // bands because neither fits a whole number of periods into 1024 samples.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(3000 * std::sin(0.3 * i) + 1500 * std::cos(1.1 * i));
    ZMWaveSound *sound = MakeSound(samples);
    ZMBehavior *spectrum = Block("Get Sound Spectrum", sound);
    Set(spectrum, 0, GUID_INT, 0);
    Set(spectrum, 1, GUID_INT, 22050);
    spectrum->ActivateInput(0);
    Context().GetTimeManager()->m_FrameNumber = 7;
    EXPECT_EQ(Run(spectrum), ZMBR_OK);
    const BYTE *bands = static_cast<const BYTE *>(spectrum->GetLocalParameterReadDataPtr(2));
    ASSERT_NE(bands, nullptr);
    ASSERT_EQ(spectrum->GetLocalParameter(2)->GetDataSize(), 1024);
    double expected = 0;
    for (int k = 0; k < 1024; ++k) {
        // A direct sum over the 1024 samples, independent of ZMFFT, gives the value to compare
        // with. Only the first half of the 2048 samples is used, since the cursor is at the start.
        std::complex<double> sum;
        for (int n = 0; n < 1024; ++n)
            sum += double(samples[n]) / 255.0 * std::polar(1.0, -2 * 3.14159265358979 * k * n / 1024);
        // The level uses the real part alone, divided by the number of points and scaled by 255.
        // It is stored in a byte, so a level of 300 would appear as 300 & 0xFF = 44; the
        // comparison wraps the same way and allows 1 for rounding.
        const int level = int(std::fabs(sum.real() / 1024) * 255);
        EXPECT_NEAR(bands[k], level & 0xFF, 1) << k;
        // Band 0 is left out because a start of 0 begins at band 1. The sum is then divided by
        // 512, the width of the range.
        if (k >= 1 && k < 512)
            expected += (level & 0xFF) / 255.0;
    }
    float value = 0;
    spectrum->GetOutputParameterValue(0, &value);
    EXPECT_NEAR(value, expected / 512, 0.01);
}

TEST_F(SoundsBlocksTest, TheCDPlayerPlaysPausesAndForgetsItsDriveOnReload) {
    cda::SelectBackend(cda::Backend::Headless);
    cda::headless::Reset();
    // Four tracks with their lengths in CD frames, 75 to the second. The scripted drive records
    // each command as text, which the checks below compare.
    cda::headless::TheScript().trackFrames = {7500, 7500, 9000, 4500};
    ZMWaveSound *owner = MakeSound(Tone(1000, 22050, 2205), 22050);
    ZMBehavior *player = Block("CD Player", owner);
    const std::vector<std::string> &commands = cda::headless::TheScript().commands;
    // Start and end are milliseconds, commands are track:frame. 2000 ms become 2000 * 75 / 1000 =
    // 150 frames. An end of 0, or one before the start, plays to the beginning of the following
    // track, so 3:300 runs to 4:0. A last track before the first is ignored: 4 and 2 play track 4
    // alone.
    const struct {
        int first, last;
        float start, end;
        const char *play;
    } cases[] = {
        {3, 3, 0, 0, "play 3:0-4:0"},     {3, 3, 2000, 4000, "play 3:150-3:300"},
        {1, 2, 1000, 0, "play 1:75-3:0"}, {3, 3, 4000, 2000, "play 3:300-4:0"},
        {4, 2, 0, 0, "play 4:0-5:0"},
    };
    for (const auto &c : cases) {
        Set(player, 0, GUID_INT, c.first);
        Set(player, 1, GUID_INT, c.last);
        Set(player, 2, GUID_TIME, c.start);
        Set(player, 3, GUID_TIME, c.end);
        player->ActivateInput(0);
        EXPECT_EQ(Run(player), ZMBR_OK);
        EXPECT_EQ(commands.back(), c.play) << c.first << " " << c.last;
    }
    Set(player, 0, GUID_INT, 3);
    Set(player, 1, GUID_INT, 3);
    Set(player, 2, GUID_TIME, 0.0f);
    Set(player, 3, GUID_TIME, 0.0f);
    player->ActivateInput(0);
    Run(player);
    // Puts the drive 750 frames, or ten seconds, into track 3 before the pause reads the position.
    cda::headless::TheScript().position = {3, 750};
    player->ActivateInput(2);
    Run(player);
    EXPECT_EQ(commands.back(), "stop") << "paused at the position it read";
    // The same input resumes a paused play: it starts at the stored position and keeps the end of
    // the original play.
    player->ActivateInput(2);
    Run(player);
    EXPECT_EQ(commands.back(), "play 3:750-4:0") << "the starting time of a paused play is kept";
    // The drive was opened for the first play and stayed open through all the later ones.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "open"), 1);
    // Loading makes the player forget its drive, so the next play has to open one, and the reset
    // after it closes that one.
    player->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
    player->ActivateInput(0);
    Run(player);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "open"), 2) << "a reloaded player opens anew";
    player->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_RESET);
    EXPECT_EQ(commands.back(), "close");

    // Set after the close, so the player has to look for a drive again and finds none. Neither
    // play nor pause may report an error then.
    cda::headless::TheScript().drivePresent = false;
    player->ActivateInput(0);
    EXPECT_EQ(Run(player), ZMBR_OK) << "without a drive nothing happens";
    player->ActivateInput(2);
    EXPECT_EQ(Run(player), ZMBR_OK);
}

TEST_F(SoundsBlocksTest, SpectrumBoundsComeFromTheComposition) {
    // A constant signal has no part in any band but 0, so the result depends on whether the range
    // takes in that band.
    ZMWaveSound *sound = MakeSound(std::vector<int16_t>(2048, 2550));
    ZMBehavior *spectrum = Block("Get Sound Spectrum", sound);
    // The byte for band 0 is 2550 & 0xFF = 246, so the first row expects 246 / 255 / 3, about
    // 0.32. The second begins at band 1 and finds nothing. In the third the start lies above the
    // end, and the output must stay as it was.
    const struct {
        int start, end;
        float value;
    } cases[] = {
        // The constant is all in band 0: 2550 / 255 = 10, as a byte 10 * 255.
        // lo -23 + 1 clamps to 0, hi 2 + 1: bands 0 to 2 over 3.
        {-1000, 100, float((10 * 255) & 0xFF) / 255.0f / 3.0f},
        {0, 22050, 0.0f},
        {100, 50, -1.0f},
    };
    for (const auto &c : cases) {
        Set(spectrum, 0, GUID_INT, c.start);
        Set(spectrum, 1, GUID_INT, c.end);
        // A preset that none of the computed results can equal, so an output the block did not
        // write is recognised.
        float value = -1.0f;
        spectrum->SetOutputParameterValue(0, &value);
        ++Context().GetTimeManager()->m_FrameNumber;
        spectrum->ActivateInput(0);
        Run(spectrum);
        spectrum->GetOutputParameterValue(0, &value);
        EXPECT_NEAR(value, c.value, 1e-4f) << c.start << " " << c.end;
    }
}

TEST(SoundsFFTTest, TheForwardTransformOfAnImpulseIsFlat) {
    // Eight points are order 3. The transform of a single 8 at the start is 8 in each band, and
    // the forward scaling by 1/8 brings it to 1 with no imaginary part. The arrays are overwritten
    // with the result.
    float real[8] = {8, 0, 0, 0, 0, 0, 0, 0}, imaginary[8] = {};
    EXPECT_EQ(ZMFFT(1, 3, real, imaginary), 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(real[i], 1.0f) << i;
        EXPECT_FLOAT_EQ(imaginary[i], 0.0f) << i;
    }
}

} // namespace
