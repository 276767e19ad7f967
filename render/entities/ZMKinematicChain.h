#pragma once
// The kinematic chain (class ZMCID_KINEMATICCHAIN): a start and an end body
// part of one skeleton, and the inverse-kinematics solver that turns the
// bodies between them so that the end reaches a target. The solver is a
// damped Jacobian pseudo-inverse: each step linearises the end position
// against rotations about every joint's own X, Y and Z axes, inverts that
// 3 x 3(n - 1) Jacobian through its singular value decomposition and turns
// the joints, honouring their free axes and angle limits.

#include "engine/core/ZMObject.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"
#include "render/entities/ZMBodyPart.h"

// One body of the chain during a solve; index 0 is the start.
struct ZMChainJointRecord {
    ZMBodyPartJoint joint;
    // A body part, or another entity on the way up (without a free axis).
    ZM3dEntity *body;
    // The body's local matrix before the current solver step.
    YxMatrix savedLocal;
    // The joint cannot help: no free axis, or an angle near a limit.
    ZMDWORD locked;
    // An angle lies within 0.05 rad of a limit.
    ZMDWORD atLimit;
};

class ZMKinematicChain : public ZMObject {
public:
    ZM_DECLARE_CLASS(ZMKinematicChain)
    static const char *GetDependencies(int, int) { return nullptr; }
    static int GetDependenciesCount(int) { return 0; }

    explicit ZMKinematicChain(ZMContext *iContext = nullptr, const char *iName = nullptr);
    ~ZMKinematicChain() override;

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    // The sum of the distances between consecutive world positions from
    // iFrom (the end when null) up to the start; 0 when iFrom is the start
    // or has no parent.
    virtual float ComputeChainLength(ZM3dEntity *iFrom = nullptr);
    // 1 for the start, 0 when the start is missing or iFrom (the end when
    // null) does not lead up to it.
    virtual int CountChainBodies(ZM3dEntity *iFrom = nullptr);
    virtual ZMBodyPart *GetStartBodyPart() { return m_Start; }
    virtual ZMERROR SetStartBodyPart(ZMBodyPart *iPart);
    // Index 0 is the start, count - 1 the end; null outside the chain.
    virtual ZM3dEntity *GetChainBodyAt(int iIndex);
    virtual ZMBodyPart *GetEndBodyPart() { return m_End; }
    virtual ZMERROR SetEndBodyPart(ZMBodyPart *iPart);
    // Moves the end (iEnd, else the stored end) towards the position, given
    // in the referential's frame (world when null). ZMERR_INVALIDPARAMETER
    // for a null position, ZMERR_INVALIDKINEMATICCHAIN when the chain
    // cannot be solved.
    virtual ZMERROR SolveToPosition(const YxVector *iPosition, ZM3dEntity *iReferential = nullptr,
                                    ZMBodyPart *iEnd = nullptr);

    // One linearised move of the end by iStep, over the records of the last
    // solve.
    ZMERROR SolveStep(const YxVector &iStep);
    int GetBodyCount() const { return m_BodyCount; }
    const ZMChainJointRecord *GetRecords() const { return m_Records; }

private:
    void BuildRecords(ZMBodyPart *iEnd, int iCount);
    ZMERROR ChooseTarget(YxVector &ioTarget, ZMBodyPart *iEnd);
    void RestorePose(const YxMatrix *iPose);
    ZMERROR Iterate(const YxVector &iTarget);

    ZMBodyPart *m_Start = nullptr;
    ZMBodyPart *m_End = nullptr;
    int m_BodyCount = 0;
    ZMChainJointRecord *m_Records = nullptr;
};
