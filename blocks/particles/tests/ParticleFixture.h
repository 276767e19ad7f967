/*
 * Supplies the common ground for the particle tests: a running engine context, a generator that
 * mirrors the engine's draws, and behaviors that stand in for a block attached to an object.
 * SystemBehavior lays out pins, inputs and locals, and System adds an emitter and has it read
 * them. Parameters are addressed by position throughout, so the enumerations, the tables in
 * AddInputs and AddLocals, and the numbers used in tests must all agree.
 */
#pragma once
// A context with the "ParticleSystems" module started, frames to carry
// attributes and emitters, and behaviors laid out as a particle-system
// block's pins, parameters and settings, with their default values.

#include "blocks/particles/ParticleEmitters.h"
#include "blocks/particles/ParticleSystemsLibrary.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "plugins/readers/ZMReaderPlugins.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <cstdint>

// Being inline, it is one object shared by every test source that includes this header.
inline const ZMBlockTestModule kParticleSystems{"ParticleSystems", 2, ParticleSystems::ZMGetPluginInfo,
                                                ParticleSystems::RegisterBehaviorDeclarations};

// The C runtime's generator, kept apart from the engine's so that a test
// can foresee every draw.
class TestRandom {
public:
    explicit TestRandom(std::uint32_t iSeed) : m_State(iSeed) {}
    int Next() {
        // The multiplication wraps modulo 2^32, which is well defined for unsigned values and part
        // of the sequence. A signed state would make the overflow undefined.
        m_State = m_State * 214013u + 2531011u;
        // Keeps bits 16 to 30, so draws run from 0 to 32767. From seed 1234 the state becomes
        // 266623053 and the first draw is 4068.
        return static_cast<int>((m_State >> 16) & 0x7FFF);
    }
    // Maps 0 to -1 and 32767 to 1. The midpoint 16383.5 lies between two draws, so the result is
    // never exactly zero.
    float Centred() { return (static_cast<float>(Next()) - 16383.5f) * (2.0f / 32767.0f); }
    // Both ends are included: 0 gives 0 and 32767 gives 1.
    float Unit() { return static_cast<float>(Next()) * (1.0f / 32767.0f); }

private:
    std::uint32_t m_State;
};

// Positions of a particle-system block's locals and input parameters.
enum SystemLocal {
    // Each value is the zero-based place of an entry in the locals table of AddLocals. Inserting
    // an entry there shifts all that follow, and these numbers must move with it.
    kMaximumNumberSetting = 3,
    kRenderingSetting = 4,
    kEvolutionsSetting = 8,
    kVariancesSetting = 9,
    kDeflectorsSetting = 10,
    kMessageSetting = 11,
    kInteractorsSetting = 12,
    kDisplaySetting = 13,
    kParticleCountSetting = 14,
    kTrailSetting = 15,
};
enum SystemInput {
    // Zero-based places in the inputs table of AddInputs. Inputs not named here are addressed by
    // plain numbers, such as 5 for Speed Variance.
    kYawInput = 2,
    kPitchInput = 3,
    kSpeedInput = 4,
    kMaximumNumberInput = 10,
    kEmissionInput = 11,
};

// GoogleTest constructs a new fixture for every test, so each one starts with its own context and
// no emitters or objects left by another.
class ParticleFixture : public ::testing::Test {
protected:
    // With the composition reader, which saves and loads files, and the render context asked for.
    explicit ParticleFixture(ZMBlockTestRender iRender = ZMBlockTestRender::None)
        : m_Kit({.modules = {kParticleSystems,
                             {"Zormanel Reader", ZormanelReader::ZM_PLUGIN_COUNT,
                              ZormanelReader::ZMGetPluginInfo, nullptr, ZormanelReader::ZMGetReader}},
                 .render = iRender}) {}

    ZMTestContext &Context() { return m_Kit.Context(); }
    ParticleManager *Manager() { return ParticleSystemsGetManager(&Context()); }
    ZM3dEntity *Frame(const char *iName, const YxVector &iPosition = YxVector(0, 0, 0)) {
        ZM3dEntity *frame = m_Kit.MakeEntity(iName, iPosition);
        // Adds the frame flag to those already set on the entity instead of replacing them.
        frame->SetFlags(frame->GetFlags() | ZM_3DENTITY_FRAME);
        return frame;
    }

    // The block's pins and parameters in order, each setting at its default;
    // local 11 of the type given (a block of an older version has another).
    ZMBehavior *SystemBehavior(ZMGUID iBlock, ZM3dEntity *iOwner, ZMGUID iMessageType = GUID_MESSAGE) {
        ZMBehavior *behavior = static_cast<ZMBehavior *>(Context().CreateObject(ZMCID_BEHAVIOR, "System"));
        behavior->SetPrototypeGuid(iBlock);
        // The order of creation gives the pins their indices, 0 to 2, so pins added later by a
        // setting start at 3.
        for (const char *name : {"On", "Off", "Freeze"})
            behavior->CreateInput(name);
        for (const char *name : {"Exit On", "Exit Off", "Exit Freeze"})
            behavior->CreateOutput(name);
        AddInputs(behavior);
        AddLocals(behavior, iMessageType);
        // The owner may be null here, which gives a behavior attached to nothing. System needs a
        // real one because it asks for the owner's ID.
        if (iOwner)
            iOwner->AddScript(behavior);
        return behavior;
    }

    // A block's emitter, its settings and inputs read.
    ParticleEmitter *System(ZMGUID iBlock, ZM3dEntity *iOwner, ZMBehavior **oBehavior = nullptr) {
        ZMBehavior *behavior = SystemBehavior(iBlock, iOwner);
        ParticleEmitter *emitter = Manager()->CreateEmitter(iBlock, iOwner->GetID());
        // The emitter gets its behavior before the first read. Settings are read before inputs,
        // the same order the tests follow when they change a setting.
        emitter->SetBehavior(behavior);
        emitter->ReadSettings(behavior);
        emitter->ReadInputs(behavior);
        if (oBehavior)
            *oBehavior = behavior;
        return emitter;
    }

    template <class T> void SetLocal(ZMBehavior *iBehavior, int iPosition, const T &iValue) {
        // Hands over the raw bytes and size of T with no conversion, so a float parameter needs a
        // float argument: 0.25f, not 0.25, which is a double of eight bytes.
        iBehavior->SetLocalParameterValue(iPosition, &iValue, sizeof(T));
    }
    template <class T> void Feed(ZMBehavior *iBehavior, int iPosition, const T &iValue) {
        ZMFeedInput(Context(), iBehavior, iPosition, &iValue, sizeof(T));
    }

    ZMBlockTestContext m_Kit;

private:
    void AddInputs(ZMBehavior *iBehavior) {
        // The position in this table is the parameter's index, which Feed, the enumerations and
        // the tests rely on. Two entries are both called Variance, so a name alone would not
        // identify an input.
        const struct {
            const char *name;
            ZMGUID type;
        } inputs[] = {
            {"Emission Delay", GUID_TIME},
            {"Emission Delay Variance", GUID_TIME},
            {"Yaw Variance", GUID_ANGLE},
            {"Pitch Variance", GUID_ANGLE},
            {"Speed", GUID_FLOAT},
            {"Speed Variance", GUID_FLOAT},
            {"Angular Speed/Spreading", GUID_FLOAT},
            {"Angular Speed Variance/Spreading Variation", GUID_FLOAT},
            {"Lifespan", GUID_TIME},
            {"Lifespan Variance", GUID_TIME},
            {"Maximum Number", GUID_INT},
            {"Emission", GUID_INT},
            {"Emission Variance", GUID_INT},
            {"Initial Size", GUID_FLOAT},
            {"Initial Size Variance", GUID_FLOAT},
            {"Ending Size", GUID_FLOAT},
            {"Ending Size Variance", GUID_FLOAT},
            {"Bounce", GUID_FLOAT},
            {"Bounce Variance", GUID_FLOAT},
            {"Weight", GUID_FLOAT},
            {"Weight Variance", GUID_FLOAT},
            {"Surface", GUID_FLOAT},
            {"Surface Variance", GUID_FLOAT},
            {"Initial Color and Alpha", GUID_COLOR},
            {"Variance", GUID_COLOR},
            {"Ending Color and Alpha", GUID_COLOR},
            {"Variance", GUID_COLOR},
            {"Texture", GUID_TEXTURE},
            {"Initial Texture Frame", GUID_INT},
            {"Initial Texture Frame Variance", GUID_INT},
            {"Texture Speed", GUID_INT},
            {"Texture Speed Variance", GUID_INT},
            {"Texture Frame Count", GUID_INT},
            {"Texture Loop", LOOP_MODE_GUID},
            {"Start Time", GUID_TIME},
        };
        // All the parameters are created before any value is fed, since Feed finds them by index.
        for (const auto &input : inputs)
            iBehavior->CreateInputParameter(input.name, input.type);
        // 20 degrees in radians. ExpectedCubicBurst in the emitter tests repeats this and the
        // other defaults, so a change here must be made there as well.
        const float angle = 0.34906585f;
        // Pairs of position and value. The positions are held as floats to share the array and
        // cast back below, which is exact for such small whole numbers.
        const float floats[][2] = {{kYawInput, angle},
                                   {kPitchInput, angle},
                                   {kSpeedInput, 0.005f},
                                   {5, 0.001f},
                                   {8, 1000},
                                   {9, 250},
                                   {13, 1},
                                   {15, 0.1f},
                                   {17, 0.8f},
                                   {19, 1},
                                   {21, 1}};
        for (const auto &value : floats)
            Feed(iBehavior, static_cast<int>(value[0]), value[1]);
        // Kept apart from the floats because Feed passes the bytes of its argument's type, and
        // these parameters are integers.
        const int ints[][2] = {
            {kMaximumNumberInput, 100}, {kEmissionInput, 10}, {12, 5}, {30, 100}, {31, 20}, {32, 1}};
        for (const auto &value : ints)
            Feed(iBehavior, value[0], value[1]);
        // Only the initial colour is fed. The ending colour and both variances stay as created,
        // and the burst test counts on an ending red of zero and no variation.
        Feed(iBehavior, 23, YxColor(1, 1, 1, 1));
    }

    void AddLocals(ZMBehavior *iBehavior, ZMGUID iMessageType) {
        // As with the inputs, the order is the index. The values are the defaults that every test
        // starts from, with all the evolution, variance, deflector and interactor masks filled.
        const struct {
            const char *name;
            ZMGUID type;
            int value;
        } locals[] = {
            {"Emitter", GUID_VOIDBUF, 0},
            {"Activity", GUID_INT, 0},
            {"EmissionTime", GUID_FLOAT, 0},
            {"Maximum Number", GUID_INT, 100},
            {"Particle Rendering", PARTICLE_RENDERING_GUID, 3},
            {"Source Blend", GUID_BLENDFACTOR, 5},
            {"Destination Blend", GUID_BLENDFACTOR, 2},
            {"Objects", GUID_GROUP, 0},
            {"Evolutions", EVOLUTIONS_GUID, 7},
            {"Variances", VARIANCES_GUID, 0x1FFF},
            {"Manage Deflectors", DEFLECTORS_MANAGING_GUID, 0x3F},
            {"Message To Deflectors", iMessageType, -1},
            {"Manage Interactors", INTERACTORS_MANAGING_GUID, 0x3FF},
            {"Interactors/Deflectors Display", GUID_BOOL, TRUE},
            {"Output Particle Count", GUID_BOOL, FALSE},
            {"Trail Particle Count", GUID_INT, 0},
            {"Visible In Pause", GUID_BOOL, FALSE},
        };
        for (const auto &local : locals) {
            iBehavior->CreateLocalParameter(local.name, local.type);
            // The table holds integers, so the buffer and the float are left as created: writing
            // four integer bytes into them would not suit their types. The local just created is
            // the last one, hence the index of count minus one.
            if (local.type != GUID_VOIDBUF && local.type != GUID_FLOAT)
                SetLocal(iBehavior, iBehavior->GetLocalParameterCount() - 1, local.value);
        }
    }
};
