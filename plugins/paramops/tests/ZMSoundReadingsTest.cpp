// Readings of a wave sound played by the sound manager on the headless
// loopback device, which plays only as far as the test renders it.
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/testing/sound/ZMSoundFixture.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/ZMParamOp.h"

#include <cmath>

namespace {

class SoundReadingsTest : public SoundFixture {
protected:
    SoundReadingsTest() {
        RegisterSoundTypes();
        // Read needs the plugin's operation functions registered in this context before it sets up
        // its first operation.
        ZMParamOp::ParameterOperationsPluginInit(&Context());
    }

    // The reading of the sound, run with update.
    template <class T> T Read(ZMGUID iOperation, ZMGUID iResult, ZMWaveSound *iSound) {
        auto *operation =
            static_cast<ZMParameterOperation *>(Context().CreateObject(ZMCID_PARAMETEROPERATION));
        operation->Setup(iOperation, iResult, GUID_WAVESOUND, GUID_NONE);
        EXPECT_NE(operation->GetOperationFunction(), nullptr);
        auto *source = static_cast<ZMParameterLocal *>(Context().CreateObject(ZMCID_PARAMETERLOCAL));
        source->SetGUID(GUID_WAVESOUND);
        // The operation gets the sound through its ZM_ID, so the local source is filled with the
        // ID and not with the pointer.
        ZM_ID id = iSound->GetID();
        source->SetValue(&id, sizeof(id));
        operation->GetInParameter1()->SetDirectSource(source);
        // Value-initialised, so a reading that writes nothing comes back as zero.
        T value{};
        operation->GetOutParameter()->GetValue(&value, TRUE);
        return value;
    }
};

TEST_F(SoundReadingsTest, PlayedTimeAndConeOfAPlayingSound) {
    Start();
    // 3 * 44100 samples at 44100 Hz last 3 seconds. That is the 3000 ms expected as the length,
    // and it leaves the sound still playing after 1500 ms are rendered.
    ZMWaveSound *sound = MakeSound(Tone(440, 44100, 3 * 44100), 44100, ZM_WAVESOUND_POINT);
    sound->SetCone(90.0f, 180.0f, 0.5f);
    sound->Play();
    EXPECT_EQ(Read<float>(ZM_OP_GETPLAYEDTIME, GUID_TIME, sound), 0.0f) << "nothing rendered yet";
    snd::headless::RenderMilliseconds(1500);
    // Exact equality works because the position moves with the rendered audio and not with a wall
    // clock.
    EXPECT_EQ(Read<float>(ZM_OP_GETPLAYEDTIME, GUID_TIME, sound), 1500.0f);
    EXPECT_EQ(Read<float>(ZM_OP_GETLENGTH, GUID_FLOAT, sound), 3000.0f);
    EXPECT_EQ(Read<int>(ZM_OP_ISPLAYING, GUID_BOOL, sound), 1);
    // SetCone takes degrees but the reading is in radians: 90 degrees come back as acos(0), half
    // of pi, and 180 degrees as acos(-1), pi.
    YxVector cone = Read<YxVector>(ZM_OP_GETCONE, GUID_VECTOR, sound);
    EXPECT_FLOAT_EQ(cone.x, float(std::acos(0.0))) << "90 degrees inside";
    EXPECT_FLOAT_EQ(cone.y, float(std::acos(-1.0))) << "180 degrees outside";
    EXPECT_NEAR(cone.z, 0.5f, 1e-4f) << "the outside gain, as the device keeps it";
}

} // namespace
