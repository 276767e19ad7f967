#pragma once
// The character (class ZMCID_CHARACTER): a 3D entity owning a skeleton of
// body parts under one root body part and the animations that drive them.
// It keeps a floor reference found among the root's children by name, a
// level of detail for its animations and its own keyed animation, the
// "Warper", that bridges two animations.

#include "engine/core/ZMObjectArrays.h"
#include "render/animation/ZMAnimation.h"
#include "render/entities/ZM3dEntity.h"

class ZMBodyPart;

// One animation playing over the primary one.
struct ZMSecondaryAnimationSlot {
    ZM_ID m_Animation;
    // Blends the slot in and out; kept with the slot position.
    ZMAnimation *m_Warper;
    ZMDWORD m_PlayFlags;
    float m_WarpLength;
    float m_StartingFrame;
    // 0 idle, 1 warping in, 2 playing, 3 warping out.
    int m_State;
    int m_LoopCount;
};
static_assert(sizeof(ZMSecondaryAnimationSlot) == 7 * 4);

class ZMCharacter : public ZM3dEntity {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMCharacter *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_CHARACTER) ? static_cast<ZMCharacter *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMCharacter)
    // Copy mode: option 1 "Share Animations".
    static const char *GetDependencies(int iOption, int iMode);
    static int GetDependenciesCount(int iMode);

    // Creates the warper through the context.
    explicit ZMCharacter(ZMContext *iContext = nullptr, const char *iName = nullptr);
    // The warpers are context objects and stay.
    ~ZMCharacter() override;

    // The body parts show and hide with it.
    void Show(ZM_OBJECT_SHOWOPTION iShow = ZMSHOW) override;
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;
    void AddToScene(ZMScene *iScene, BOOL iDependencies = TRUE) override;
    ZMERROR RemoveFromScene(ZMScene *iScene, BOOL iDependencies = TRUE) override;
    // After a file load: the loaded body parts that name this character join it.
    void UpdateScripts(int iCount, void *iRecords) override;
    // The box of the whole hierarchy.
    const YxBbox &GetBoundingBox(BOOL iLocal = FALSE) override { return GetHierarchicalBox(iLocal); }
    BOOL GetBaryCenter(YxVector *oCenter) override;
    float GetRadius() override;

    // ZMERR_INVALIDPARAMETER for null, ZMERR_ALREADYPRESENT for one of its parts.
    virtual ZMERROR AddBodyPart(ZMBodyPart *iPart);
    // ZMERR_INVALIDPARAMETER for null or a part not in the list; the root stays.
    virtual ZMERROR RemoveBodyPart(ZMBodyPart *iPart);
    virtual ZMBodyPart *GetRootBodyPart() { return m_Root; }
    virtual ZMERROR SetRootBodyPart(ZMBodyPart *iPart);
    // Null outside the list.
    virtual ZMBodyPart *GetBodyPart(int iPosition);
    virtual int GetBodyPartCount() { return m_BodyParts.Size(); }
    // ZMERR_INVALIDPARAMETER for null or an object that is no animation; an
    // animation of another character is taken over.
    virtual ZMERROR AddAnimation(ZMAnimation *iAnimation);
    // ZMERR_INVALIDPARAMETER for null.
    virtual ZMERROR RemoveAnimation(ZMAnimation *iAnimation);
    // Null outside the list.
    virtual ZMAnimation *GetAnimation(int iPosition);
    virtual int GetAnimationCount() { return m_Animations.Size(); }
    virtual ZMAnimation *GetWarper() { return m_Warper; }
    virtual ZMAnimation *GetActiveAnimation() { return m_Active; }
    virtual ZMAnimation *GetNextActiveAnimation() { return m_Next; }
    // Without any check.
    virtual ZMERROR SetActiveAnimation(ZMAnimation *iAnimation);
    virtual ZMERROR SetNextActiveAnimation(ZMAnimation *iAnimation, ZMDWORD iTransitionMode,
                                           float iWarpLength = 0.0f) {
        return SetNextActiveAnimationEx(iAnimation, iTransitionMode, iWarpLength, 0.0f);
    }
    // The per-frame step: the primary animation, then the secondary slots.
    virtual void ProcessAnimation(float iDeltaTime = 1.0f);
    virtual void SetAutomaticProcess(BOOL iProcess = TRUE);
    virtual BOOL IsAutomaticProcess() { return GetFlags() & ZM_3DENTITY_CHARACTERDOPROCESS; }
    // The root's displacement over deltat, in the animation's space.
    virtual void GetEstimatedVelocity(float iDeltaTime, YxVector *oVelocity);
    // ZMERR_INVALIDPARAMETER for null or another character's animation; an
    // animation that already has a slot changes nothing.
    virtual ZMERROR PlaySecondaryAnimation(ZMAnimation *iAnimation, float iStartingFrame = 0.0f,
                                           ZMDWORD iPlayFlags = ZMSECONDARYANIMATION_ONESHOT,
                                           float iWarpLength = 5.0f, int iLoopCount = 0);
    // Warps out when the animation's own secondary mode says so.
    virtual ZMERROR StopSecondaryAnimation(ZMAnimation *iAnimation, float iWarpLength = 5.0f);
    virtual ZMERROR StopSecondaryAnimation(ZMAnimation *iAnimation, BOOL iWarp, float iWarpLength = 5.0f);
    virtual int GetSecondaryAnimationsCount() { return m_SlotCount; }
    // Null outside the slots.
    virtual ZMAnimation *GetSecondaryAnimation(int iPosition);
    // Every slot's animation releases its body parts; the warpers stay in the table.
    virtual void FlushSecondaryAnimations();
    // The character stands where its root stands, turned as the root turned
    // since frame 0 when the animation says so.
    virtual void AlignCharacterWithRootPosition();
    virtual ZM3dEntity *GetFloorReferenceObject() { return m_FloorReference; }
    virtual void SetFloorReferenceObject(ZM3dEntity *iFloorReference) { m_FloorReference = iFloorReference; }
    virtual void SetAnimationLevelOfDetail(float iLevel) { m_LevelOfDetail = iLevel; }
    virtual float GetAnimationLevelOfDetail() { return m_LevelOfDetail; }
    // Each non-null pointer receives its value.
    virtual void GetWarperParameters(ZMDWORD *oTransitionMode, ZMAnimation **oSource, float *oSourceFrame,
                                     ZMAnimation **oDestination, float *oDestinationFrame);
    // The transition request: at once, queued, or warped through the warper.
    virtual ZMERROR SetNextActiveAnimationEx(ZMAnimation *iAnimation, ZMDWORD iTransitionMode,
                                             float iWarpLength, float iFrameTo);

    // Later slots move down; the removed slot's warper stays in the table.
    void RemoveSecondaryAnimationAt(int iPosition);

private:
    ZMERROR RequestWarp(ZMAnimation *iAnimation, ZMDWORD iMode, float iWarpLength, float iFrameTo);
    void SwitchTo(ZMAnimation *iAnimation, float iFrame);
    void StepPrimary(float iDeltaTime);
    void PlayPastTheEnd(float iNextFrame);
    void PlayBeforeTheStart(float iNextFrame);
    // FALSE when the slot was removed.
    BOOL StepSlot(int iPosition, float iDeltaTime);
    void EndSlotPlay(int iPosition);
    ZMAnimation *SlotWarper(ZMSecondaryAnimationSlot &ioSlot);
    ZMSecondaryAnimationSlot *FindSlot(ZMAnimation *iAnimation);
    void PlaceAtRoot();
    // The first of the root's children named after a floor reference.
    void FindFloorReference();
    void SaveBodyPartStates(ZMStateChunk *iChunk);
    void LoadCurrent(ZMStateChunk *iChunk, ZMFile *iFile);
    void LoadOlder(ZMStateChunk *iChunk, ZMFile *iFile);
    void LoadAnimationList(ZMStateChunk *iChunk);
    void ReadPlaybackReferences(ZMStateChunk *iChunk);
    void LoadBodyPartStates(ZMStateChunk *iChunk);
    BOOL SharesAnimations(ZMDependencyContext &iContext) const;

    XSObjectPointerArray m_BodyParts;
    XSObjectPointerArray m_Animations;
    ZMSecondaryAnimationSlot *m_Slots = nullptr;
    short m_SlotCount = 0;
    short m_SlotCapacity = 0;
    ZMBodyPart *m_Root = nullptr;
    ZMAnimation *m_Active = nullptr;
    ZMAnimation *m_Next = nullptr;
    ZMAnimation *m_Warper = nullptr;
    float m_FrameDestination = 0.0f;
    ZM3dEntity *m_FloorReference = nullptr;
    float m_LevelOfDetail = 1.0f;
    float m_FrameSource = 0.0f;
    ZMAnimation *m_SourceAnimation = nullptr;
    ZMDWORD m_TransitionMode = 0;
};
