#pragma once
// A context with a sound manager on the headless loopback device, wave
// sounds made in it, and 3D entities that turn: what the sound manager's and
// the sound blocks' tests share.

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEngine.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/core/ZMWaveSound.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"
#include "platform/sound/sound_headless.h"
#include "plugins/managers/ZMDirectSoundManager.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMEntityLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// A root 3D entity at a position, turned about the y axis by the angle
// (radians: a quarter turn takes the front (0,0,1) to (1,0,0)).
inline ZM3dEntity *ZMMakeSoundEntity(ZMContext *iContext) {
    void *block = ZMAllocateObjectBlock(iContext, sizeof(ZM3dEntity));
    auto *entity = new (block) ZM3dEntity(iContext);
    iContext->GetObjectManager()->RecordNewObject(entity);
    return entity;
}
inline void ZMPlaceSoundEntity(ZM3dEntity *iEntity, const YxVector &iPosition, float iTurn = 0) {
    YxMatrix world;
    world.SetIdentity();
    const float c = std::cos(iTurn), s = std::sin(iTurn);
    world[0] = YxVector4(c, 0, -s, 0);
    world[2] = YxVector4(s, 0, c, 0);
    world[3] = YxVector4(iPosition.x, iPosition.y, iPosition.z, 1);
    iEntity->SetWorldMatrix(world);
}

// The manager with its start-up warnings kept rather than shown.
template <class Base> class ZMRecordingSoundManager : public Base {
public:
    using Base::Base;
    std::vector<std::string> m_Warnings;

protected:
    void ShowWarning(const char *iText) override { m_Warnings.push_back(iText); }
};

class SoundFixture : public ::testing::Test {
protected:
    SoundFixture() {
        snd::SelectBackend(snd::Backend::Headless);
        snd::headless::Reset();
        // Wave sounds are made as the context makes them.
        ZMRegisterCoreClasses();
        ZMUpdateClassHierarchy();
        ZMEntityLibraryStartUp();
    }
    ~SoundFixture() override {
        DestroySounds();
        delete m_Manager;
        ZMEntityLibraryShutdown();
    }

    ZMContext &Context() { return m_Params.Context(); }
    // The parameter types of the sounds' and entities' classes, which the
    // render classes would register, for parameters that hold them.
    void RegisterSoundTypes() {
        const struct {
            ZM_CLASSID cid;
            ZMGUID guid, parent;
            const char *name;
        } types[] = {{ZMCID_BEOBJECT, GUID_BEOBJECT, GUID_OBJECT, "Behavioral Object"},
                     {ZMCID_3DENTITY, GUID_3DENTITY, GUID_BEOBJECT, "3D Entity"},
                     {ZMCID_SOUND, GUID_SOUND, GUID_BEOBJECT, "Sound"},
                     {ZMCID_WAVESOUND, GUID_WAVESOUND, GUID_SOUND, "Wave Sound"}};
        for (const auto &t : types) {
            ZMClassRegisterAssociatedParameter(t.cid, t.guid);
            ZMParameterTypeDesc desc;
            desc.m_Guid = t.guid;
            desc.m_DerivedFrom = t.parent;
            desc.m_TypeName = t.name;
            desc.m_DefaultSize = 4;
            desc.m_Cid = t.cid;
            m_Params.Manager()->RegisterParameterType(desc);
        }
    }
    void SetStartingFlags(int iFlags) {
        Context().GetVariableManager()->SetValue("Globals/StartingFlags", iFlags);
    }

    // A manager of the kind, started unless told otherwise.
    template <class Kind = ZMDirectSoundManager7> ZMRecordingSoundManager<Kind> *Start(BOOL iInit = TRUE) {
        auto *manager = new ZMRecordingSoundManager<Kind>(&Context());
        m_Manager = manager;
        if (iInit)
            manager->OnZMInit();
        return manager;
    }

    // A wave sound holding the samples, of the type.
    ZMWaveSound *MakeSound(const std::vector<int16_t> &iSamples, DWORD iRate = 44100,
                           ZM_WAVESOUND_TYPE iType = ZM_WAVESOUND_BACKGROUND) {
        auto *sound = static_cast<ZMWaveSound *>(Context().CreateObject(ZMCID_WAVESOUND, "sound"));
        ZMWaveFormat format = {ZM_WAVE_FORMAT_PCM, 1, iRate, iRate * 2, 2, 16, 0};
        EXPECT_EQ(sound->Create(iType, &format, int(iSamples.size() * 2)), ZMERR_OK);
        EXPECT_EQ(sound->WriteDataToBuffer(iSamples.data(), int(iSamples.size() * 2)), ZMERR_OK);
        m_Sounds.push_back(sound);
        return sound;
    }
    void DestroySounds() {
        for (ZMWaveSound *sound : m_Sounds)
            Context().DestroyObject(sound);
        m_Sounds.clear();
    }

    static std::vector<int16_t> Tone(float iHertz, DWORD iRate, int iFrames, float iAmplitude = 0.8f) {
        std::vector<int16_t> samples(iFrames);
        for (int i = 0; i < iFrames; ++i)
            samples[i] =
                int16_t(std::lround(iAmplitude * 32767.0f * std::sin(6.2831853f * iHertz * i / iRate)));
        return samples;
    }
    static float Peak(int iChannel, size_t iSkip = 441) {
        const std::vector<float> &capture = snd::headless::Capture();
        float peak = 0;
        for (size_t i = iSkip * 2 + iChannel; i < capture.size(); i += 2)
            peak = std::max(peak, std::fabs(capture[i]));
        return peak;
    }
    static int RisingCrossings(int iChannel) {
        const std::vector<float> &capture = snd::headless::Capture();
        int crossings = 0;
        for (size_t i = 2 + iChannel; i < capture.size(); i += 2)
            crossings += capture[i - 2] < 0 && capture[i] >= 0;
        return crossings;
    }
    static int CountCalls(const std::string &iPrefix) {
        int count = 0;
        for (const std::string &call : snd::headless::Calls())
            count += call.rfind(iPrefix, 0) == 0;
        return count;
    }
    void Frame(float iMilliseconds = 16) {
        Context().GetTimeManager()->m_LastDeltaTime = iMilliseconds;
        m_Manager->PostProcess();
    }

    ZMTestParameterContext m_Params;
    ZMDirectSoundManager *m_Manager = nullptr;
    std::vector<ZMWaveSound *> m_Sounds;
};
