#pragma once
// The object animation (class ZMCID_OBJECTANIMATION): the keys of one 3D
// entity, evaluated at a step and written into the entity's local matrix
// and into its current mesh's vertices and normals. The keys live in a key
// set that object animations may share; the one that saves them is the
// set's owner. A merged object animation blends two others by a factor; a
// transition is rebuilt as a few keys between two object animations.

#include "engine/core/ZMSceneObject.h"
#include "foundation/math/YxQuaternion.h"
#include "foundation/math/YxVector.h"
#include "render/animation/ZMAnimationKeySet.h"
#include "render/animation/ZMCompressedNormal.h"

#include <cstdint>

class ZM3dEntity;
class ZMAnimation;
class ZMKeyedAnimation;

enum ZM_OBJECTANIMATION_FLAGS : ZMDWORD {
    ZM_OBJECTANIMATION_IGNOREPOS = 4,
    ZM_OBJECTANIMATION_IGNOREROT = 8,
    ZM_OBJECTANIMATION_IGNORESCALE = 16,
    ZM_OBJECTANIMATION_IGNOREMORPH = 32,
    ZM_OBJECTANIMATION_IGNORESCALEROT = 64,
    ZM_OBJECTANIMATION_MERGED = 128,
    ZM_OBJECTANIMATION_WARPER = 0x40000000,
    ZM_OBJECTANIMATION_RESERVED = 0x80000000,
};

// The values a transition starts from instead of its source's.
struct ZMTransitionStart {
    YxVector position;
    YxVector scale;
    YxQuaternion rotation;
    YxQuaternion scaleAxis;
};

// The requester of SetStep that animates even an entity that ignores animations.
inline ZMAnimation *const ZM_FORCED_ANIMATION = reinterpret_cast<ZMAnimation *>(~uintptr_t(0));

class ZMObjectAnimation : public ZMSceneObject {
public:
    ZM_DECLARE_CLASS(ZMObjectAnimation)

    explicit ZMObjectAnimation(ZMContext *iContext = nullptr, const char *iName = nullptr);
    // Leaves the key set; the set's ownership passes to another user.
    ~ZMObjectAnimation() override;

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Forgets sources and entity being deleted.
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    // Controllers.
    virtual ZMKeyController *CreateController(ZMDWORD iType);
    // By the low byte of the type (1, 2, 4, 8, 16); TRUE.
    virtual BOOL DeleteController(ZMDWORD iType);
    virtual ZMKeyController *GetPositionController();
    virtual ZMKeyController *GetScaleController();
    virtual ZMKeyController *GetRotationController();
    virtual ZMKeyController *GetScaleAxisController();
    virtual ZMMorphController *GetMorphController();

    // Evaluation at a time in frames: FALSE, with the channel's default,
    // when the channel is ignored or absent.
    virtual BOOL EvaluatePosition(float iTime, YxVector *oPosition);
    virtual BOOL EvaluateScale(float iTime, YxVector *oScale);
    virtual BOOL EvaluateRotation(float iTime, YxQuaternion *oRotation);
    // Leaves the output untouched when it gives FALSE.
    virtual BOOL EvaluateScaleAxis(float iTime, YxQuaternion *oScaleAxis);
    virtual BOOL EvaluateMorphTarget(float iTime, int iVertexCount, YxVector *oPositions, ZMDWORD iStride,
                                     ZMCompressedNormal *oNormals);
    // At a step clamped to [0, 1]; each output may be null.
    virtual BOOL EvaluateKeys(float iStep, YxQuaternion *oRotation, YxVector *oPosition, YxVector *oScale,
                              YxQuaternion *oScaleAxis);

    virtual BOOL HasMorphNormalInfo();
    virtual BOOL HasMorphInfo();
    virtual BOOL HasScaleInfo();
    virtual BOOL HasPositionInfo();
    virtual BOOL HasRotationInfo();
    virtual BOOL HasScaleAxisInfo();

    // Keys, made with a linear controller when the channel has none.
    virtual void AddPositionKey(float iTime, const YxVector *iPosition);
    virtual void AddRotationKey(float iTime, const YxQuaternion *iRotation);
    virtual void AddScaleKey(float iTime, const YxVector *iScale);
    virtual void AddScaleAxisKey(float iTime, const YxQuaternion *iScaleAxis);

    virtual BOOL Compare(ZMObjectAnimation *iOther, float iThreshold);
    // Uses other's key set (a new one of its own for null); FALSE for itself.
    virtual BOOL ShareDataFrom(ZMObjectAnimation *iOther);
    // The owner of the key set.
    virtual ZMObjectAnimation *Shared();
    virtual void SetFlags(ZMDWORD iFlags) { m_Flags = iFlags; }
    virtual ZMDWORD GetFlags() { return m_Flags; }
    // Flags, entity, sources, merge factor and step back to their defaults; the keys stay.
    virtual void Clear();
    // Clear, and the keys go too.
    virtual void ClearAll();
    virtual float GetMergeFactor() { return m_MergeFactor; }
    virtual void SetMergeFactor(float iFactor) { m_MergeFactor = iFactor; }
    virtual BOOL IsMerged() { return (m_Flags & ZM_OBJECTANIMATION_MERGED) != 0; }
    // A new object animation blending this one (A) and other (B); null for null.
    virtual ZMObjectAnimation *CreateMergedAnimation(ZMObjectAnimation *iOther, BOOL iDynamic);
    virtual void SetLength(float iLength);
    virtual float GetLength();
    // The displacement over a fiftieth of the length around the step, forward in time.
    virtual void GetVelocity(float iStep, YxVector *oVelocity);
    // Applies the animation at a step to the entity.
    virtual ZMERROR SetStep(float iStep, ZMAnimation *iRequester = nullptr);
    virtual ZMERROR SetFrame(float iFrame, ZMAnimation *iRequester = nullptr);
    virtual float GetCurrentStep() { return m_CurrentStep; }
    // Moves this object animation from the old entity's list to the new one's.
    virtual void Set3dEntity(ZM3dEntity *iEntity);
    virtual ZM3dEntity *Get3dEntity() { return m_Entity; }
    virtual int GetMorphVertexCount();
    // Rebuilds this object animation as iLength frames from from at
    // iFromStep to to at iToStep.
    virtual void CreateTransition(float iLength, ZMObjectAnimation *iFrom, float iFromStep,
                                  ZMObjectAnimation *iTo, float iToStep, BOOL iUseVelocity,
                                  BOOL iTakeOrientation, const ZMTransitionStart *iStart);
    virtual void Clone(ZMObjectAnimation *iOther);

    // The importance the keyed animations sort by.
    float ComputeImportance();
    float GetImportance() const { return m_Importance; }
    void SetImportance(float iImportance) { m_Importance = iImportance; }
    // The step value alone, without applying it.
    void SetCurrentStep(float iStep) { m_CurrentStep = iStep; }
    // The entity's scale for animations that turn but do not scale.
    void EnsureScaleKey(const YxVector *iScale);

    ZMAnimationKeySet *GetKeySet() const { return m_KeySet; }
    ZMObjectAnimation *GetSourceA() const { return m_SourceA; }
    ZMObjectAnimation *GetSourceB() const { return m_SourceB; }
    ZMKeyedAnimation *GetParentKeyedAnimation() const { return m_Parent; }
    void SetParentKeyedAnimation(ZMKeyedAnimation *iParent) { m_Parent = iParent; }
    // The root offset the last load read, for the keyed animation that
    // completes the load: TRUE, once, when it was not (0, 0, 0).
    BOOL TakeLoadedRootOffset(YxVector &oOffset);

private:
    // Either source's answer, for a merged animation.
    BOOL SourcesHave(BOOL (ZMObjectAnimation::*iQuery)());
    BOOL IsRootAnimation() const;
    YxVector RootOffset() const;
    // The time of this animation mapped into a source's length.
    float SourceTime(ZMObjectAnimation *iSource, float iTime);
    BOOL EvaluateMergedPosition(float iTime, YxVector *oPosition);
    BOOL EvaluateMergedMorph(float iTime, int iVertexCount, YxVector *oPositions, ZMDWORD iStride,
                             ZMCompressedNormal *oNormals);
    void ApplyMatrix(float iTime, BOOL iUpdateWorld);
    void ApplyMorph(float iTime);
    void AddKeyTo(ZMDWORD iType, const void *iKey);
    void ReleaseKeySet();
    void HandOverOwnership(ZMAnimationKeySet *iKeySet);
    // Transitions.
    struct TransitionMorph;
    void RebuildTransitionMorph(float iLength, ZMObjectAnimation *iFrom, float iFromStep,
                                ZMObjectAnimation *iTo, float iToStep, const TransitionMorph &iMorph);
    void RebuildTwoKeys(ZMDWORD iKind, BOOL iInUse, float iLength, const void *iStart, const void *iEnd);
    void RebuildVelocityPositions(float iLength, const YxVector &iVFrom, const YxVector &iVTo);
    // Persistence.
    void WriteKeys(ZMStateChunk *iChunk, ZMFile *iFile, const YxVector &iRootOffset);
    YxVector SaveRootOffset();
    BOOL SavesShared(ZMFile *iFile) const;
    void ReadHeader(ZMStateChunk *iChunk, YxVector &oRootOffset);
    void ReadMergeData(ZMStateChunk *iChunk);
    void ReadControllerRecords(ZMStateChunk *iChunk);
    void ReadOlderForm(ZMStateChunk *iChunk, YxVector &oRootOffset);
    void ReadOldestForm(ZMStateChunk *iChunk, YxVector &oRootOffset);
    BOOL ReadMorphKeys(ZMStateChunk *iChunk, int iKeyCount, int iVertexCount);
    BOOL ReadRawKeys(ZMStateChunk *iChunk, ZMDWORD iType);
    void ReadOldScaleAxisKeys(ZMStateChunk *iChunk);
    void ReadMorphNormals(ZMStateChunk *iChunk);
    void ReadOldMorphNormals(ZMStateChunk *iChunk);

    ZMAnimationKeySet *m_KeySet;
    ZMDWORD m_Flags = 0;
    ZM3dEntity *m_Entity = nullptr;
    float m_CurrentStep = 0.0f;
    float m_MergeFactor = 0.5f;
    ZMObjectAnimation *m_SourceA = nullptr;
    ZMObjectAnimation *m_SourceB = nullptr;
    float m_Importance = 0.0f;
    ZMKeyedAnimation *m_Parent = nullptr;
    YxVector m_LoadedRootOffset;
};
