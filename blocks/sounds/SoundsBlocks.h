#pragma once
// What the library's blocks share: their declarations' common values and
// the way a block reaches its sound and the sound manager.

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMSoundManager.h"

class ZMWaveSound;
class ZM3dEntity;

constexpr ZM_CLASSID kSoundClass = 25;
constexpr ZM_CLASSID kBehavioralObjectClass = 19;
constexpr ZMDWORD kTargetable = 0x40000;

// A declaration of the library with the common values.
ZMObjectDeclaration *ZMDeclareSoundBlock(const char *iName, ZMGUID iGuid, const char *iCategory,
                                         ZM_CLASSID iClass, const char *iDescription,
                                         ZMPROTOTYPECREATIONFCT iCreate);

ZMSoundManager *ZMBlockSoundManager(const ZMBehaviorContext &iContext);
// The block's target as a wave sound, null when it is none.
ZMWaveSound *ZMBlockTarget(ZMBehavior *iBlock);
ZMWaveSound *ZMInputSound(ZMBehavior *iBlock, int iPosition);
ZM3dEntity *ZMInputEntity(ZMBehavior *iBlock, int iPosition);
// The input's value, the default when it cannot be read.
template <class T> T ZMReadInput(ZMBehavior *iBlock, int iPosition, T iDefault) {
    T value = iDefault;
    if (iBlock->GetInputParameterValue(iPosition, &value) != ZMERR_OK)
        value = iDefault;
    return value;
}
// "In" goes off and "Out" on, as the simple blocks start.
void ZMPassThrough(ZMBehavior *iBlock);

// The declarations, in the library's order.
ZMObjectDeclaration *ZMDeclareCDPlayer();
ZMObjectDeclaration *ZMDeclareWavePlayer();
ZMObjectDeclaration *ZMDeclarePlaySoundInstance();
ZMObjectDeclaration *ZMDeclareSoundManagerSetup();
ZMObjectDeclaration *ZMDeclarePositionSound();
ZMObjectDeclaration *ZMDeclareSetPriority();
ZMObjectDeclaration *ZMDeclareSetSoundRange();
ZMObjectDeclaration *ZMDeclareSetSoundConeValues();
ZMObjectDeclaration *ZMDeclareSetSoundType();
ZMObjectDeclaration *ZMDeclarePanningControl();
ZMObjectDeclaration *ZMDeclareVolumeControl();
ZMObjectDeclaration *ZMDeclarePitchControl();
ZMObjectDeclaration *ZMDeclareFadeIn();
ZMObjectDeclaration *ZMDeclareFadeOut();
ZMObjectDeclaration *ZMDeclareSetListener();
ZMObjectDeclaration *ZMDeclareGetSoundSpectrum();
