// The blocks that set one property of their sound: pitch, volume, pan,
// type, cone, range, priority, placement, and the one-shot instance.

#include "blocks/sounds/SoundsBlocks.h"
#include "engine/core/ZMWaveSound.h"
#include "render/entities/ZM3dEntity.h"

namespace {

// 180 divided by pi, to the precision of a float.
constexpr float kDegreesPerRadian = 57.2957763671875f;
// Passed with the callback of the value blocks, which acts on the load message alone.
constexpr ZMDWORD kPostLoadMask = 512;

// A value block: the value from input 0 applied to the target. Loaded in its
// earlier layout (input 0 a wave sound) it takes the sound from input 0 and
// the value from input 1.
template <void (ZMWaveSound::*Apply)(float), int DefaultTimes100> struct ValueBlock {
    // The setter is a template argument, so Pitch, Volume and Panning share this body. The default
    // comes in hundredths because it is passed as an integer: 100 stands for 1.0 and 0 for 0.0.
    // "Out" goes on even when the block has no target sound.
    static int Run(const ZMBehaviorContext &iContext) {
        ZMBehavior *block = iContext.Behavior;
        ZMPassThrough(block);
        if (ZMWaveSound *sound = ZMBlockTarget(block))
            (sound->*Apply)(ZMReadInput(block, 0, DefaultTimes100 / 100.0f));
        return ZMBR_OK;
    }
    // The same work with the inputs shifted by one. The sound comes from input 0, so the block's
    // target is not consulted, and a null sound leaves nothing to apply.
    static int RunEarlier(const ZMBehaviorContext &iContext) {
        ZMBehavior *block = iContext.Behavior;
        ZMPassThrough(block);
        if (ZMWaveSound *sound = ZMInputSound(block, 0))
            (sound->*Apply)(ZMReadInput(block, 1, DefaultTimes100 / 100.0f));
        return ZMBR_OK;
    }
    // Picks the layout once, at load, by the type of the first input. A block of the present
    // layout has its value there, fails the test and keeps Run.
    static int Callback(const ZMBehaviorContext &iContext) {
        ZMBehavior *block = iContext.Behavior;
        ZMParameterIn *first = block->GetInputParameter(0);
        if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_LOAD && first &&
            first->GetGUID() == GUID_WAVESOUND)
            block->SetFunction(RunEarlier);
        return ZMBR_OK;
    }
    // The value is declared as the sole parameter and so sits at input 0, where Run reads it.
    // iDefault is the text form of the value in DefaultTimes100; the two are given separately and
    // have to agree.
    static ZMERROR Create(ZMBehaviorPrototype **oPrototype, const char *iName, const char *iInput,
                          ZMGUID iType, const char *iDefault) {
        ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype(iName);
        prototype->DeclareInput("In");
        prototype->DeclareOutput("Out");
        prototype->DeclareInParameter(iInput, iType, iDefault);
        prototype->SetBehaviorFlags(kTargetable);
        prototype->SetFlags(1);
        prototype->SetFunction(Run);
        prototype->SetCallbackFunction(Callback, kPostLoadMask);
        *oPrototype = prototype;
        return ZMERR_OK;
    }
};

using Pitch = ValueBlock<&ZMWaveSound::SetPitch, 100>;
using Volume = ValueBlock<&ZMWaveSound::SetGain, 100>;
using Panning = ValueBlock<&ZMWaveSound::SetPan, 0>;

// The common frame of the blocks below: one signal in, one out, and a sound as target. Callers add
// their parameters to the returned prototype, and the order in which they do so sets the positions
// the run functions read.
ZMBehaviorPrototype *SimplePrototype(const char *iName, ZMBEHAVIORFCT iFunction, ZMDWORD iFlags = 1) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype(iName);
    prototype->DeclareInput("In");
    prototype->DeclareOutput("Out");
    prototype->SetBehaviorFlags(kTargetable);
    prototype->SetFlags(iFlags);
    prototype->SetFunction(iFunction);
    return prototype;
}

// A value that is neither background nor point is ignored, and the sound keeps its type.
int SetSoundType(const ZMBehaviorContext &iContext) {
    ZMPassThrough(iContext.Behavior);
    // The cast to int makes ZMReadInput read an int and not the enum type, so a number outside the
    // enum can be tested before it is converted.
    const int type = ZMReadInput(iContext.Behavior, 0, int(ZM_WAVESOUND_POINT));
    ZMWaveSound *sound = ZMBlockTarget(iContext.Behavior);
    if (sound && (type == ZM_WAVESOUND_BACKGROUND || type == ZM_WAVESOUND_POINT))
        sound->SetType(ZM_WAVESOUND_TYPE(type));
    return ZMBR_OK;
}

// The inputs are in radians while the sound keeps degrees: an inside angle of 0.2618 is set as
// about 15.
int SetSoundCone(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMPassThrough(block);
    ZMWaveSound *sound = ZMBlockTarget(block);
    if (!sound)
        return ZMBR_OK;
    float inside = 0, outside = 0, gain = 0;
    // Read before the inputs, so one that cannot be read leaves its part of the cone at the
    // present value. An angle of 90 degrees becomes 1.5708 as the fallback and returns to 90
    // below, apart from rounding.
    sound->GetCone(&inside, &outside, &gain);
    // The current angles are degrees: as radians they stay what they are
    // when an input cannot be read.
    inside = ZMReadInput(block, 0, inside / kDegreesPerRadian);
    outside = ZMReadInput(block, 1, outside / kDegreesPerRadian);
    // A plain factor, so it is not converted like the two angles.
    gain = ZMReadInput(block, 2, gain);
    sound->SetCone(inside * kDegreesPerRadian, outside * kDegreesPerRadian, gain);
    return ZMBR_OK;
}

// Unlike the cone, an input that cannot be read does not keep the present distance: it falls back
// to 1 or 100, the same numbers that CreateSetSoundRange declares as defaults.
int SetSoundRange(const ZMBehaviorContext &iContext) {
    ZMPassThrough(iContext.Behavior);
    if (ZMWaveSound *sound = ZMBlockTarget(iContext.Behavior))
        sound->SetMinMaxDistance(ZMReadInput(iContext.Behavior, 0, 1.0f),
                                 ZMReadInput(iContext.Behavior, 1, 100.0f), 1);
    return ZMBR_OK;
}

int SetPriority(const ZMBehaviorContext &iContext) {
    ZMPassThrough(iContext.Behavior);
    // A failed read falls back to 0.5, the default that the prototype declares.
    if (ZMWaveSound *sound = ZMBlockTarget(iContext.Behavior))
        sound->SetPriority(ZMReadInput(iContext.Behavior, 0, 0.5f));
    return ZMBR_OK;
}

int PositionSound(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMPassThrough(block);
    if (ZMWaveSound *sound = ZMBlockTarget(block)) {
        // Position and direction need variables of their own because the call takes their
        // addresses. When unread they are the origin and the positive z axis, as in the
        // prototype's defaults.
        YxVector position = ZMReadInput(block, 1, YxVector(0, 0, 0));
        YxVector direction = ZMReadInput(block, 2, YxVector(0, 0, 1));
        sound->PositionSound(ZMInputEntity(block, 0), &position, &direction, FALSE);
    }
    return ZMBR_OK;
}

// Starts a one-shot instance of the target. The six inputs are read at the positions declared in
// CreatePlaySoundInstance, and their order is also the order of the arguments.
int PlaySoundInstance(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMPassThrough(block);
    if (ZMWaveSound *sound = ZMBlockTarget(block)) {
        YxVector position = ZMReadInput(block, 2, YxVector(0, 0, 0));
        YxVector direction = ZMReadInput(block, 3, YxVector(0, 0, 1));
        // The cast on FALSE fixes the type that ZMReadInput deduces and reads into, which has to
        // match the BOOL parameter.
        sound->PlayMinion(ZMReadInput(block, 0, BOOL(FALSE)), ZMInputEntity(block, 1), &position, &direction,
                          ZMReadInput(block, 4, 0.0f), ZMReadInput(block, 5, 1.0f));
    }
    return ZMBR_OK;
}

// The "1" matches the 100 hundredths in the Pitch alias; changing one without the other would give
// an unread input a different value from an untouched one.
ZMERROR CreatePitch(ZMBehaviorPrototype **oPrototype) {
    return Pitch::Create(oPrototype, "Pitch Control", "Frequency", GUID_FLOAT, "1");
}

ZMERROR CreateVolume(ZMBehaviorPrototype **oPrototype) {
    return Volume::Create(oPrototype, "Volume Control", "Volume", GUID_FLOAT, "1");
}

// Declared as a percentage but read as a float by the shared Run; "0" matches the 0 in the Panning
// alias.
ZMERROR CreatePanning(ZMBehaviorPrototype **oPrototype) {
    return Panning::Create(oPrototype, "Panning Control", "Position", GUID_PERCENTAGE, "0");
}

// The default is the named value "Point", the same type that SetSoundType falls back to.
ZMERROR CreateSetSoundType(ZMBehaviorPrototype **oPrototype) {
    *oPrototype = SimplePrototype("Set Sound Type", SetSoundType);
    (*oPrototype)->DeclareInParameter("Sound Type", ZMGUID(0x413648dd, 0x47515700), "Point");
    return ZMERR_OK;
}

// Inside angle, outside angle and volume must stay in this order, as SetSoundCone reads them at 0,
// 1 and 2 and converts just the first two.
ZMERROR CreateSetSoundCone(ZMBehaviorPrototype **oPrototype) {
    *oPrototype = SimplePrototype("Set Sound Cone Values", SetSoundCone);
    (*oPrototype)->DeclareInParameter("Inside Angle", GUID_ANGLE, "15.0");
    (*oPrototype)->DeclareInParameter("Outside Angle", GUID_ANGLE, "30.0");
    (*oPrototype)->DeclareInParameter("Outside Cone Volume", GUID_FLOAT, "0.0");
    return ZMERR_OK;
}

ZMERROR CreateSetSoundRange(ZMBehaviorPrototype **oPrototype) {
    *oPrototype = SimplePrototype("Set Sound Range", SetSoundRange);
    (*oPrototype)->DeclareInParameter("Min distance", GUID_FLOAT, "1.0");
    (*oPrototype)->DeclareInParameter("Max distance", GUID_FLOAT, "100.0");
    return ZMERR_OK;
}

// The one block here that passes its own flags value, 4, in place of the default 1.
ZMERROR CreateSetPriority(ZMBehaviorPrototype **oPrototype) {
    *oPrototype = SimplePrototype("Set Priority", SetPriority, 4);
    (*oPrototype)->DeclareInParameter("Priority", GUID_FLOAT, "0.5");
    return ZMERR_OK;
}

// The object comes first and has no default text, while position and direction do.
ZMERROR CreatePositionSound(ZMBehaviorPrototype **oPrototype) {
    *oPrototype = SimplePrototype("Position Sound", PositionSound);
    (*oPrototype)->DeclareInParameter("Object", GUID_3DENTITY);
    (*oPrototype)->DeclareInParameter("Position", GUID_VECTOR, "0,0,0");
    (*oPrototype)->DeclareInParameter("Direction", GUID_VECTOR, "0,0,1");
    return ZMERR_OK;
}

// A parameter inserted anywhere but at the end would shift the positions that PlaySoundInstance
// reads.
ZMERROR CreatePlaySoundInstance(ZMBehaviorPrototype **oPrototype) {
    *oPrototype = SimplePrototype("Play Sound Instance", PlaySoundInstance);
    (*oPrototype)->DeclareInParameter("2D", GUID_BOOL, "FALSE");
    (*oPrototype)->DeclareInParameter("Object", GUID_3DENTITY);
    (*oPrototype)->DeclareInParameter("Position", GUID_VECTOR, "0,0,0");
    (*oPrototype)->DeclareInParameter("Direction", GUID_VECTOR, "0,0,1");
    (*oPrototype)->DeclareInParameter("Min Delay", GUID_FLOAT, "0");
    (*oPrototype)->DeclareInParameter("Volume", GUID_FLOAT, "1");
    return ZMERR_OK;
}

} // namespace

// The name is written here and again in CreatePitch as two separate literals, so a rename has to
// touch both. The same holds for the declarations below.
ZMObjectDeclaration *ZMDeclarePitchControl() {
    return ZMDeclareSoundBlock(
        "Pitch Control", ZMGUID(0x7b7c731e, 0x175b27a3), "Sounds/Control", kSoundClass,
        "Sets the pitch frequency for a sound, regardless of whether it is playing or not.", CreatePitch);
}

// Declared for the sound class, which fits the prototype: the volume goes to the block's target
// and not to a sound given as a parameter.
ZMObjectDeclaration *ZMDeclareVolumeControl() {
    return ZMDeclareSoundBlock("Volume Control", ZMGUID(0x33613f21, 0x776b185b), "Sounds/Control",
                               kSoundClass, "Controls the volume of a sound, either it is playing or not.",
                               CreateVolume);
}

ZMObjectDeclaration *ZMDeclarePanningControl() {
    return ZMDeclareSoundBlock(
        "Panning Control", ZMGUID(0x6a5f17af, 0x63480864), "Sounds/Control", kSoundClass,
        "Sets the panning for a sound, regardless of whether it is playing or not.", CreatePanning);
}

ZMObjectDeclaration *ZMDeclareSetSoundType() {
    return ZMDeclareSoundBlock("Set Sound Type", ZMGUID(0x7734470d, 0x23b221f8), "Sounds/Properties",
                               kSoundClass, "Tells if a sound is to be render in background or in 3d space.",
                               CreateSetSoundType);
}

// The creation function handed over has a shorter name than the declaration, CreateSetSoundCone,
// and it declares the three cone parameters.
ZMObjectDeclaration *ZMDeclareSetSoundConeValues() {
    return ZMDeclareSoundBlock("Set Sound Cone Values", ZMGUID(0xabf60a8c, 0x0ff91d0d),
                               "Sounds/3D Properties", kSoundClass, "Control the cone shape of the 3D sound.",
                               CreateSetSoundCone);
}

ZMObjectDeclaration *ZMDeclareSetSoundRange() {
    return ZMDeclareSoundBlock("Set Sound Range", ZMGUID(0x27f50a7c, 0x0ee91d0e), "Sounds/3D Properties",
                               kSoundClass, "Control the range of the 3D sound.", CreateSetSoundRange);
}

ZMObjectDeclaration *ZMDeclareSetPriority() {
    return ZMDeclareSoundBlock("Set Priority", ZMGUID(0x159630e5, 0x5a5a26c6), "Sounds/Properties",
                               kSoundClass, "Controls the Priority of a sound, either it is playing or not.",
                               CreateSetPriority);
}

// Besides the object, the block takes a position and a direction, which are passed on to the sound
// together with it.
ZMObjectDeclaration *ZMDeclarePositionSound() {
    return ZMDeclareSoundBlock("Position Sound", ZMGUID(0x4ba42a5b, 0x3ca030dd), "Sounds/3D Properties",
                               kSoundClass, "Attaches a sound to an object.", CreatePositionSound);
}

// The object is optional: its input has no default, and the instance is requested whether or not
// one is connected.
ZMObjectDeclaration *ZMDeclarePlaySoundInstance() {
    return ZMDeclareSoundBlock(
        "Play Sound Instance", ZMGUID(0x00283a35, 0x38ef6b48), "Sounds/Basic", kSoundClass,
        "Plays the totality of a sound once, optionally attaching it to an object.", CreatePlaySoundInstance);
}
