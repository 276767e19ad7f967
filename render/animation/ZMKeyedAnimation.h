#pragma once
// The keyed animation (class ZMCID_KEYEDANIMATION): the object animations
// of one character's entities, stepped together. The root entity's object
// animation carries the motion of the whole character; the root offset
// keeps that motion relative. A keyed animation can also be the merge of
// two others, or a transition ("warper") rebuilt between two others. The
// evaluation order (by importance) and the root are caches that every
// change of the list drops.

#include "engine/core/ZMObjectArrays.h"
#include "foundation/math/YxVector.h"
#include "render/animation/ZMAnimation.h"

class ZMObjectAnimation;

class ZMKeyedAnimation : public ZMAnimation {
public:
    ZM_DECLARE_CLASS(ZMKeyedAnimation)

    explicit ZMKeyedAnimation(ZMContext *iContext = nullptr, const char *iName = nullptr);

    // The object animations are saved with it.
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    // Clamped to [0, 1] (a step that is not a number to 0) and applied to the entities.
    void SetStep(float iStep) override;
    void SetLength(float iLength) override;
    // The root's motion starts from the frame: the offset cancels its position there.
    void CenterAnimation(float iFrame) override;
    float GetMergeFactor() override { return m_MergeFactor; }
    void SetMergeFactor(float iFactor) override;
    BOOL IsMerged() override { return m_Merged; }
    // Null without a second keyed animation or without a character.
    ZMAnimation *CreateMergedAnimation(ZMAnimation *iOther, BOOL iDynamic = FALSE) override;
    // 0 for a missing or identical pair, -1 across two characters.
    float CreateTransition(ZMAnimation *iIn, ZMAnimation *iOut, ZMDWORD iMode, float iLength,
                           float iFrameTo) override;

    // ZMERR_INVALIDPARAMETER for null.
    virtual ZMERROR AddAnimation(ZMObjectAnimation *iAnimation);
    // ZMERR_INVALIDPARAMETER for null; an animation not in the list is no error.
    virtual ZMERROR RemoveAnimation(ZMObjectAnimation *iAnimation);
    virtual int GetAnimationCount() { return m_Animations.Size(); }
    // Unchecked position.
    virtual ZMObjectAnimation *GetAnimation(int iPosition);
    // The object animation of the entity, null when none.
    virtual ZMObjectAnimation *GetAnimation(ZM3dEntity *iEntity);
    // Every object animation loses its keys; the list keeps its entries.
    virtual void Clear();
    virtual void FindRootEntity();

    // The body parts of the object animations are claimed by iOwner (null releases them).
    void SetBodyPartsExclusiveAnimation(void *iOwner);

    // The object animation of the root entity, or null.
    ZMObjectAnimation *GetRootAnimation() const { return m_RootAnimation; }
    void SetRootAnimation(ZMObjectAnimation *iAnimation) { m_RootAnimation = iAnimation; }
    const YxVector &GetRootOffset() const { return m_RootOffset; }
    void SetRootOffset(const YxVector &iOffset) { m_RootOffset = iOffset; }

private:
    ZMObjectAnimation *At(int iPosition) const {
        return reinterpret_cast<ZMObjectAnimation *>(m_Animations[iPosition]);
    }
    void ListChanged();
    // The root animation, looked up when not known yet.
    ZMObjectAnimation *RootAnimation();
    void Sort();
    void MoveToFront(ZMObjectAnimation *iAnimation);
    // How many object animations the character's level of detail leaves.
    int SteppedCount();
    // Every object animation points back here; a loaded root offset comes here.
    void CompleteLoad();
    void LoadOwnStates(ZMStateChunk *iChunk);
    void DropForeignEntries();
    // A copy with keys of its own, its key times stretched to iLength.
    ZMObjectAnimation *StretchedCopy(ZMObjectAnimation *iSource, float iLength);
    // The warper's entries for n destinations.
    void PrepareWarperEntries(int iCount);
    float ChooseBestFrame(ZMKeyedAnimation *iIn, ZMKeyedAnimation *iOut, ZMObjectAnimation **iSources,
                          struct ZMTransitionStart *oStarts);

    XSObjectPointerArray m_Animations;
    BOOL m_Merged = FALSE;
    float m_MergeFactor = 0.5f;
    ZMObjectAnimation *m_RootAnimation = nullptr;
    YxVector m_RootOffset;
};
