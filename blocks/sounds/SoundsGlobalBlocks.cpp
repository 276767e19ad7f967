// The blocks that act on every sound at once: the listener's entity, the
// global fades and the listener's settings.

#include "blocks/sounds/SoundsBlocks.h"
#include "engine/core/ZMContext.h"
#include "render/entities/ZM3dEntity.h"

namespace {

// ZMInputEntity gives null when input 0 holds no object or one that is no ZM3dEntity, and that
// null is handed to the manager as it is. Without a sound manager the block returns before
// ZMPassThrough, so its input stays active and its output is not activated.
int SetListener(const ZMBehaviorContext &iContext) {
    ZMSoundManager *manager = ZMBlockSoundManager(iContext);
    if (!manager)
        return ZMBR_OK;
    manager->SetListener(ZMInputEntity(iContext.Behavior, 0));
    ZMPassThrough(iContext.Behavior);
    return ZMBR_OK;
}

void SetGlobalGain(ZMSoundManager *iManager, float iGain) {
    // The mask names the one field that counts here, so the other settings in this fresh record
    // are not applied. TRUE writes the record to the manager; FALSE would read the manager's
    // values into it.
    ZMListenerSettings settings;
    settings.m_GlobalGain = iGain;
    iManager->UpdateListenerSettings(ZMSOUND_LISTENERGAIN, &settings, TRUE);
}

// The global gain from its start to its end over "Fade Delay" milliseconds.
template <int From, int To> int Fade(const ZMBehaviorContext &iContext) {
    // Works over several frames: the execution that finds input 0 active sets the gain to From,
    // and the following ones advance the elapsed time until it reaches the delay. That time lives
    // in output parameter 0, because the function itself keeps nothing between executions.
    ZMSoundManager *manager = ZMBlockSoundManager(iContext);
    if (!manager)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    const float delay = float(ZMReadInput(block, 0, 1000));
    float elapsed = 0;
    // Activating the input again during a fade lands here and starts over at From. This frame's
    // delta time is not added, so even a fade with a delay of 0 takes two executions to arrive at
    // To.
    if (block->IsInputActive(0)) {
        block->ActivateInput(0, FALSE);
        block->SetOutputParameterValue(0, &elapsed);
        SetGlobalGain(manager, float(From));
        return ZMBR_ACTIVATENEXTFRAME;
    }
    block->GetOutputParameterValue(0, &elapsed);
    // A fade without duration is over at once.
    elapsed = delay > 0 ? std::min(elapsed + iContext.DeltaTime, delay) : 0;
    block->SetOutputParameterValue(0, &elapsed);
    const float done = delay > 0 ? elapsed / delay : 1.0f;
    // With a delay of 1000 and 250 elapsed, done is 0.25: Fade<1, 0> sets 1 + (0 - 1) * 0.25 =
    // 0.75 and Fade<0, 1> sets 0.25.
    SetGlobalGain(manager, From + (To - From) * done);
    // The clamp to the delay makes the two equal on the last frame, so the fade stops with the
    // gain at To and not beyond it.
    if (delay > 0 && elapsed < delay)
        return ZMBR_ACTIVATENEXTFRAME;
    block->ActivateOutput(0);
    return ZMBR_OK;
}

int SoundManagerSetup(const ZMBehaviorContext &iContext) {
    ZMSoundManager *manager = ZMBlockSoundManager(iContext);
    if (!manager)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    ZMListenerSettings settings;
    // Gathers the bit of each input that could be read; a setting whose bit is missing is left out
    // of the update.
    ZMDWORD mask = 0;
    // Roll-off (input 1) and tone (input 2) are not applied.
    const struct {
        int input;
        // A pointer to member, so that one loop can fill a different field of the settings for
        // each row.
        float ZMListenerSettings::*field;
        ZMDWORD bit;
    } read[] = {{0, &ZMListenerSettings::m_DistanceFactor, ZMSOUND_LISTENERDISTANCE},
                {3, &ZMListenerSettings::m_GlobalGain, ZMSOUND_LISTENERGAIN},
                {4, &ZMListenerSettings::m_DopplerFactor, ZMSOUND_LISTENERDOPPLER}};
    for (const auto &r : read)
        if (block->GetInputParameterValue(r.input, &(settings.*r.field)) == ZMERR_OK)
            mask |= r.bit;
    if (mask)
        manager->UpdateListenerSettings(mask, &settings, TRUE);
    ZMPassThrough(block);
    return ZMBR_OK;
}

// Gives the four global blocks their common shape of one input and one output. The callers add the
// parameters afterwards, and the order in which they do so fixes the positions the block functions
// read.
ZMBehaviorPrototype *GlobalPrototype(const char *iName, ZMBEHAVIORFCT iFunction, ZMDWORD iFlags) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype(iName);
    prototype->DeclareInput("In");
    prototype->DeclareOutput("Out");
    prototype->SetFlags(iFlags);
    prototype->SetFunction(iFunction);
    return prototype;
}

ZMERROR CreateSetListener(ZMBehaviorPrototype **oPrototype) {
    *oPrototype = GlobalPrototype("Set Listener", SetListener, 1);
    (*oPrototype)->DeclareInParameter("Listener", GUID_3DENTITY);
    return ZMERR_OK;
}

// From alone picks the name, so Fade<0, 1> becomes "Fade In". The output parameter declared here
// is the one in which Fade keeps its elapsed time.
template <int From, int To> ZMERROR CreateFade(ZMBehaviorPrototype **oPrototype) {
    *oPrototype = GlobalPrototype(From == 0 ? "Fade In" : "Fade Out", Fade<From, To>, 4);
    (*oPrototype)->DeclareInParameter("Fade Delay", GUID_INT, "1000");
    (*oPrototype)->DeclareOutParameter("Elapsed Time", GUID_FLOAT, "0");
    return ZMERR_OK;
}

ZMERROR CreateSoundManagerSetup(ZMBehaviorPrototype **oPrototype) {
    *oPrototype = GlobalPrototype("Sound Manager Setup", SoundManagerSetup, 4);
    // SoundManagerSetup reads positions 0, 3 and 4 of this list, so reordering the names would
    // send values to the wrong settings.
    for (const char *name :
         {"Distance Factor", "RollOff Factor", "Global Tone", "Global Gain", "Doppler Factor"})
        (*oPrototype)->DeclareInParameter(name, GUID_FLOAT, "1.0");
    return ZMERR_OK;
}

// Declared twice, as the library always did.
ZMObjectDeclaration *NeedingTwice(ZMObjectDeclaration *iDeclaration) {
    // ZMDeclareSoundBlock has already named this manager once. The declaration of Sound Manager
    // Setup does not pass through here and names it a single time.
    iDeclaration->NeedManager(ZM_SOUNDMANAGER_GUID);
    return iDeclaration;
}

} // namespace

ZMObjectDeclaration *ZMDeclareSetListener() {
    return NeedingTwice(ZMDeclareSoundBlock("Set Listener", ZMGUID(0x28cd6341, 0x0cad5793), "Sounds/Global",
                                            kBehavioralObjectClass, "Sets the listener of the sound.",
                                            CreateSetListener));
}

ZMObjectDeclaration *ZMDeclareFadeOut() {
    return NeedingTwice(ZMDeclareSoundBlock("Fade Out", ZMGUID(0x1b82338f, 0x5a656975), "Sounds/Global",
                                            kBehavioralObjectClass, "Fades out sound(s).", CreateFade<1, 0>));
}

ZMObjectDeclaration *ZMDeclareFadeIn() {
    return NeedingTwice(ZMDeclareSoundBlock("Fade In", ZMGUID(0x742215ea, 0x08a06c46), "Sounds/Global",
                                            kBehavioralObjectClass, "Fades in sound(s).", CreateFade<0, 1>));
}

ZMObjectDeclaration *ZMDeclareSoundManagerSetup() {
    return ZMDeclareSoundBlock("Sound Manager Setup", ZMGUID(0x04c05c6a, 0x6454792b), "Sounds/Global",
                               kBehavioralObjectClass, "Controls the listener properties.",
                               CreateSoundManagerSetup);
}
