// The Wave Player: plays its sound with fades, pauses and resumes it, and
// tells when it has ended.

#include "blocks/sounds/SoundsBlocks.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMWaveSound.h"

namespace {

// These values are positions, not identifiers: they must follow the order in which
// CreateWavePlayer declares the inputs, outputs and parameters.
enum Input { kPlay = 0, kStop = 1, kPauseResume = 2 };
enum Output { kStartPlaying = 0, kEndPlaying = 1, kPausedResumed = 2 };
enum Parameter { kFadeIn = 0, kFadeOut = 1, kLoop = 2 };
constexpr int kInitialVolume = 0;
// The block's fades are seconds, the sound's milliseconds.
constexpr float kMsPerSecond = 1000.0f;

// Returning ZMBR_ACTIVATENEXTFRAME asks for another execution in the next frame, which is how the
// block waits for the end of its sound. With no input active, an execution passes straight to the
// check whether the sound still plays.
int WavePlayer(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMWaveSound *sound = ZMBlockTarget(block);
    if (!sound)
        return ZMBR_PARAMETERERROR;
    if (block->IsInputActive(kPlay)) {
        block->ActivateInput(kPlay, FALSE);
        const float fadeIn = ZMReadInput(block, kFadeIn, 0.0f);
        const BOOL loop = ZMReadInput(block, kLoop, BOOL(FALSE));
        sound->SetLoopMode(loop);
        // The gain is saved before Play and any fade can change it, so the end of the sound can
        // put it back. The fade in also rises to this value.
        float gain = sound->GetGain();
        block->SetLocalParameterValue(kInitialVolume, &gain);
        sound->Play(fadeIn * kMsPerSecond, gain);
        block->ActivateOutput(kStartPlaying);
        // A looping sound does not end by itself, so there is nothing to wait for; the block rests
        // until another input is activated.
        return loop ? ZMBR_OK : ZMBR_ACTIVATENEXTFRAME;
    }
    // A block with just two inputs has no Pause/Resume, and the count is tested first so that
    // position 2 is not asked for.
    if (block->GetInputCount() > 2 && block->IsInputActive(kPauseResume)) {
        block->ActivateInput(kPauseResume, FALSE);
        block->ActivateOutput(kPausedResumed);
        // A paused sound is not an ended one: returning here keeps the block from reaching End
        // Playing. Resuming goes back to waiting, for a looping sound too. A sound in neither
        // state falls through to the code below.
        if (sound->IsPlaying()) {
            sound->Pause();
            return ZMBR_OK;
        }
        if (sound->IsPaused()) {
            sound->Resume();
            return ZMBR_ACTIVATENEXTFRAME;
        }
    }
    const float fadeOut = ZMReadInput(block, kFadeOut, 0.0f);
    if (block->IsInputActive(kStop)) {
        block->ActivateInput(kStop, FALSE);
        sound->Stop(fadeOut * kMsPerSecond);
        // A fading sound still plays, so the end is left to a later execution. A stop without a
        // fade goes on and can report End Playing at once.
        if (fadeOut > 0)
            return ZMBR_ACTIVATENEXTFRAME;
    }
    if (sound->IsPlaying())
        return ZMBR_ACTIVATENEXTFRAME;
    // A fade out leaves the gain lowered, so the one saved at Play is restored. The test looks at
    // the parameter and not at how the sound ended: with Fade Out at 0.5, a sound that ran to its
    // end gets its saved gain back as well.
    if (fadeOut > 0) {
        float gain = 1.0f;
        block->GetLocalParameterValue(kInitialVolume, &gain);
        sound->SetGain(gain);
    }
    block->ActivateOutput(kEndPlaying);
    return ZMBR_OK;
}

// The layout before the target: the sound in input 0, then fade in, fade
// out and loop.
int EarlierWavePlayer(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMWaveSound *sound = ZMInputSound(block, 0);
    if (!sound)
        return ZMBR_PARAMETERERROR;
    // Play comes before Stop when both are active, and Stop then stays active for the next
    // execution. This layout fades in to a gain of 1 and does not wait for the end of the sound.
    if (block->IsInputActive(kPlay)) {
        block->ActivateInput(kPlay, FALSE);
        sound->SetLoopMode(ZMReadInput(block, 3, BOOL(FALSE)));
        sound->Play(ZMReadInput(block, 1, 0.0f) * kMsPerSecond, 1.0f);
    } else if (block->IsInputActive(kStop)) {
        block->ActivateInput(kStop, FALSE);
        sound->Stop(ZMReadInput(block, 2, 0.0f) * kMsPerSecond);
    }
    block->ActivateOutput(0);
    return ZMBR_OK;
}

int WavePlayerCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMParameterIn *first = block->GetInputParameter(0);
    // The type of the first input tells the layouts apart: a wave sound in the earlier one, the
    // fade in as a float in the present one.
    const BOOL earlier = first && first->GetGUID() == GUID_WAVESOUND;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_LOAD:
        if (earlier)
            block->SetFunction(EarlierWavePlayer);
        // WavePlayer saves the gain in local parameter 0, so a block loaded without local
        // parameters gets one here.
        if (block->GetLocalParameterCount() == 0)
            block->CreateLocalParameter("Initial Volume", GUID_FLOAT);
        break;
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT: {
        // The sound to pause has to be looked up as the block's own layout does, since the earlier
        // one does not use the target.
        ZMWaveSound *sound = earlier ? ZMInputSound(block, 0) : ZMBlockTarget(block);
        if (!sound)
            return ZMBR_PARAMETERERROR;
        sound->Pause();
        break;
    }
    default:
        break;
    }
    return ZMBR_OK;
}

ZMERROR CreateWavePlayer(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype("Wave Player");
    for (const char *input : {"Play", "Stop", "Pause/Resume"})
        prototype->DeclareInput(input);
    for (const char *output : {"Start Playing", "End Playing", "Paused/Resumed"})
        prototype->DeclareOutput(output);
    prototype->DeclareInParameter("Fade In", GUID_FLOAT, "0");
    prototype->DeclareInParameter("Fade Out", GUID_FLOAT, "0");
    prototype->DeclareInParameter("Loop", GUID_BOOL, "FALSE");
    prototype->DeclareLocalParameter("Initial Volume", GUID_FLOAT, "1.0");
    prototype->SetBehaviorFlags(kTargetable);
    prototype->SetFlags(1);
    prototype->SetFunction(WavePlayer);
    prototype->SetCallbackFunction(WavePlayerCallback, 0xFFFFFFFF);
    *oPrototype = prototype;
    return ZMERR_OK;
}

} // namespace

ZMObjectDeclaration *ZMDeclareWavePlayer() {
    return ZMDeclareSoundBlock("Wave Player", ZMGUID(0x5bde0e45, 0x2e2107d5), "Sounds/Basic", kSoundClass,
                               "Plays a Wave Sound File, with possible fade in and/or fade out; the fades "
                               "values are done in seconds;",
                               CreateWavePlayer);
}
