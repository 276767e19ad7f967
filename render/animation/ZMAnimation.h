#pragma once
// The animation (class ZMCID_ANIMATION), base of what a character plays: a
// length in frames, a step (the position as a fraction of the length), a
// link to the frame rate, the owning character, the root entity and one
// flags word that also carries the transition and secondary-animation modes.

#include "engine/core/ZMSceneObject.h"

#include <cmath>

class ZM3dEntity;
class ZMCharacter;

enum ZM_ANIMATION_FLAGS : ZMDWORD {
    ZMANIMATION_LINKTOFRAMERATE = 0x1,
    ZMANIMATION_CANBEBREAK = 0x4,
    ZMANIMATION_ALLOWTURN = 0x8,
    ZMANIMATION_ALIGNORIENTATION = 0x10,
    ZMANIMATION_SECONDARYWARPER = 0x20,
    // The object animations are in evaluation order; every change of the list clears it.
    ZMANIMATION_SUBANIMSSORTED = 0x40,
    ZMANIMATION_USELOD = 0x80,
    ZMANIMATION_TRANSITION_ALL = 0x1FF00,
    ZMANIMATION_SECONDARY_ONESHOT = 0x40000,
    ZMANIMATION_SECONDARY_ALL = 0xEC0000,
    ZMANIMATION_TRANSITION_PRESET = 0x1000000,
    ZMANIMATION_SECONDARY_PRESET = 0x2000000,
};

// A step that is not a number (a 0/0 frame, a damaged file) is the start.
inline float ZMFiniteStep(float iStep) {
    return std::isfinite(iStep) ? iStep : 0.0f;
}
inline float ZMStepAtFrame(float iFrame, float iLength) {
    return ZMFiniteStep(iFrame / iLength);
}

enum ZM_ANIMATION_TRANSITION_MODE : ZMDWORD {
    ZM_TRANSITION_FROMNOW = 1,
    ZM_TRANSITION_FROMWARPFROMCURRENT = 2,
    ZM_TRANSITION_TOSTART = 8,
    ZM_TRANSITION_WARPTOSTART = 16,
    ZM_TRANSITION_WARPTOBEST = 32,
    ZM_TRANSITION_USEVELOCITY = 64,
    ZM_TRANSITION_LOOPIFEQUAL = 128,
    ZM_TRANSITION_WARPTOSAMEPOS = 256,
    ZM_TRANSITION_FROMANIMATION = 512,
};

enum ZM_SECONDARYANIMATION_FLAGS : ZMDWORD {
    ZMSECONDARYANIMATION_ONESHOT = 4,
    ZMSECONDARYANIMATION_LOOP = 8,
    ZMSECONDARYANIMATION_LASTFRAME = 32,
    ZMSECONDARYANIMATION_LOOPNTIMES = 64,
    ZMSECONDARYANIMATION_DOWARP = 128,
    ZMSECONDARYANIMATION_FROMANIMATION = 256,
};

class ZMAnimation : public ZMSceneObject {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMAnimation *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_ANIMATION) ? static_cast<ZMAnimation *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMAnimation)

    explicit ZMAnimation(ZMContext *iContext = nullptr, const char *iName = nullptr);

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Forgets a character or root entity being deleted.
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    virtual float GetLength() { return m_Length; }
    virtual float GetFrame() { return m_Step * m_Length; }
    // One frame on, or as many as the milliseconds make at the linked rate.
    virtual float GetNextFrame(float iDeltaTime);
    virtual float GetStep() { return m_Step; }
    // A zero-length animation, or a frame that is not a number, shows the first frame.
    virtual void SetFrame(float iFrame) { SetStep(ZMStepAtFrame(iFrame, m_Length)); }
    virtual void SetStep(float iStep) { m_Step = ZMFiniteStep(iStep); }
    virtual void SetLength(float iLength) { m_Length = iLength; }
    virtual ZMCharacter *GetCharacter() { return m_Character; }
    virtual void LinkToFrameRate(BOOL iLink, float iFps = 30.0f);
    virtual float GetLinkedFrameRate() { return m_FrameRate; }
    virtual BOOL IsLinkedToFrameRate() { return m_Flags & ZMANIMATION_LINKTOFRAMERATE; }
    virtual void SetTransitionMode(ZMDWORD iMode) { m_Flags = (m_Flags & 0xFFFE00FF) | (iMode << 8); }
    virtual ZMDWORD GetTransitionMode() { return (m_Flags >> 8) & 0x1FF; }
    virtual void SetSecondaryAnimationMode(ZMDWORD iMode) {
        m_Flags = (m_Flags & 0xFF13FFFF) | (iMode << 16);
    }
    virtual ZMDWORD GetSecondaryAnimationMode() { return (m_Flags >> 16) & 0xEC; }
    virtual void SetCanBeInterrupt(BOOL iCan = TRUE) { SwitchFlag(ZMANIMATION_CANBEBREAK, iCan); }
    virtual BOOL CanBeInterrupt() { return m_Flags & ZMANIMATION_CANBEBREAK; }
    virtual void SetCharacterOrientation(BOOL iOrient = TRUE) {
        SwitchFlag(ZMANIMATION_ALIGNORIENTATION, iOrient);
    }
    virtual BOOL DoesCharacterTakeOrientation() { return m_Flags & ZMANIMATION_ALIGNORIENTATION; }
    virtual void SetFlags(ZMDWORD iFlags) { m_Flags = iFlags; }
    virtual ZMDWORD GetFlags() { return m_Flags; }
    // A keyed animation looks for its root entity when it has none.
    virtual ZM3dEntity *GetRootEntity();
    virtual void CenterAnimation(float) {}
    virtual float GetMergeFactor() { return 0.0f; }
    virtual void SetMergeFactor(float) {}
    virtual BOOL IsMerged() { return FALSE; }
    virtual ZMAnimation *CreateMergedAnimation(ZMAnimation *, BOOL = FALSE) { return nullptr; }
    // Only the value: the entities stay as they are.
    virtual void SetCurrentStep(float iStep) { m_Step = iStep; }
    // The frame of out at which the transition ends.
    virtual float CreateTransition(ZMAnimation *, ZMAnimation *, ZMDWORD, float, float) { return 0.0f; }

    // The character's side of AddAnimation and RemoveAnimation.
    void SetCharacter(ZMCharacter *iCharacter) { m_Character = iCharacter; }
    // The character's root replaces the animation's.
    void SetRootEntity(ZM3dEntity *iEntity) { m_RootEntity = iEntity; }

protected:
    void SwitchFlag(ZMDWORD iFlag, BOOL iOn) { m_Flags = iOn ? (m_Flags | iFlag) : (m_Flags & ~iFlag); }
    // The sections of this class in a chunk the derived class goes on writing.
    ZMStateChunk *SaveAnimation(ZMFile *iFile, ZMDWORD iFlags);

    ZMCharacter *m_Character = nullptr;
    float m_Length = 100.0f;
    float m_Step = 0.0f;
    ZM3dEntity *m_RootEntity = nullptr;
    ZMDWORD m_Flags = ZMANIMATION_LINKTOFRAMERATE | ZMANIMATION_CANBEBREAK;
    float m_FrameRate = 30.0f;
};
