/*
 * Keeps a chain's two body parts through saving, copying and deletion, and turns the joints
 * between them to bring the end near a target. SolveToPosition checks the chain, has BuildRecords
 * list its bodies, lets ChooseTarget move the target within reach, and hands over to Iterate,
 * which repeats SolveStep and measures the error after each step. These methods share the records,
 * ordered from start to end and rebuilt by each solve, so SolveStep needs an earlier solve. The
 * bodies themselves are moved during the search, and Iterate puts the first pose back when a step
 * makes things worse.
 */
#include "render/entities/ZMKinematicChain.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/math/YxQuaternion.h"
#include "foundation/system/YxProfiler.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMChainSolver.h"
#include "render/entities/ZMFinite.h"

#include <cmath>
#include <vector>

namespace {

constexpr DWORD kChunkBodies = 0x000000FF;
constexpr ZMDWORD kSaveFlagsBodies = 0xFF;
// The figure of the chain's own fields: two body parts, the count, the records.
constexpr int kChainSize = 16;
// The joint (ten words), the body, the saved matrix, the two flags.
constexpr int kRecordSize = 40 + 4 + 64 + 8;

// In radians, like the Euler angles it is compared with.
constexpr float kLimitMargin = 0.05f;
constexpr float kReachedDistance = 0.05f;
// The first step asks for a tenth of the remaining way, since the linearised move holds only for
// small turns.
constexpr float kFirstDamping = 10.0f;
constexpr int kMaxIterations = 30;
constexpr double kSingularCutOff = 1e-5;
constexpr int kProfileIK = 7;
// The zero for X means that a limit on that axis is not looked at.
constexpr ZMDWORD kAxisLimit[3] = {0, ZMJOINT_LIMITY, ZMJOINT_LIMITZ};
constexpr ZMDWORD kFreeAxes = ZMJOINT_ROTATEX | ZMJOINT_ROTATEY | ZMJOINT_ROTATEZ;
constexpr float kPi = 3.14159265358979f;

// Row 3 of a world matrix holds the position; rows 0 to 2 hold the axes, which SolveStep reads
// through Row.
YxVector WorldPosition(const ZM3dEntity *iEntity) {
    const YxVector4 &row = iEntity->GetWorldMatrix()[3];
    return YxVector(row.x, row.y, row.z);
}

YxVector Row(const YxMatrix &iMatrix, int iRow) {
    return YxVector(iMatrix[iRow].x, iMatrix[iRow].y, iMatrix[iRow].z);
}

// Takes off or adds one turn at most: 3.5 becomes about -2.78. An angle more than three half turns
// from zero would still be out of range afterwards.
float WrapAngle(float iAngle) {
    if (iAngle > kPi)
        return iAngle - 2.0f * kPi;
    if (iAngle < -kPi)
        return iAngle + 2.0f * kPi;
    return iAngle;
}

void EulerAngles(const YxMatrix &iMatrix, float oAngles[3]) {
    Yx3DMatrixToEulerAngles(iMatrix, &oAngles[0], &oAngles[1], &oAngles[2]);
    for (int k = 0; k < 3; ++k)
        oAngles[k] = WrapAngle(oAngles[k]);
}

bool IsLimited(const ZMBodyPartJoint &iJoint, int iAxis) {
    return iAxis != 0 && (iJoint.m_Flags & kAxisLimit[iAxis]);
}

// A limited axis (Y with 0x10, Z with 0x20) whose angle is within the
// margin of a limit, or beyond.
bool NearLimit(const ZMBodyPartJoint &iJoint, int iAxis, float iAngle) {
    // With limits -1 and 1, an angle of 0.96 is near, as 0.96 + 0.05 passes 1, while 0.94 is not.
    return IsLimited(iJoint, iAxis) &&
           (iAngle - kLimitMargin <= iJoint.m_Min[iAxis] || iAngle + kLimitMargin >= iJoint.m_Max[iAxis]);
}

bool BeyondLimit(const ZMBodyPartJoint &iJoint, int iAxis, float iAngle) {
    return IsLimited(iJoint, iAxis) && (iAngle < iJoint.m_Min[iAxis] || iAngle > iJoint.m_Max[iAxis]);
}

// Pulls or pushes the target onto the sphere of radius iRadius around iCentre.
YxVector OnSphere(const YxVector &iCentre, const YxVector &iDelta, float iDistance, float iRadius) {
    // iDelta runs from the centre to the target and iDistance is its length, which must not be
    // zero. A delta of (4, 0, 0) with radius 3 gives the centre plus (3, 0, 0).
    return iCentre + iDelta * (iRadius / iDistance);
}

ZMBodyPart *AsBodyPart(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_BODYPART) ? static_cast<ZMBodyPart *>(iObject) : nullptr;
}

} // namespace

ZM_DEFINE_CLASS(ZMKinematicChain, ZMCID_KINEMATICCHAIN, "Kinematic Chain");

void ZMKinematicChain::Register() {
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_BODYPART);
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_CHARACTER);
    ZMClassRegisterDefaultOptions(m_ClassID, ZM_CLASS_NONAMECHECK);
}

ZMKinematicChain::ZMKinematicChain(ZMContext *iContext, const char *iName) : ZMObject(iContext, iName) {}

// The records belong to the chain; the body parts they point to do not and are left alone.
ZMKinematicChain::~ZMKinematicChain() {
    delete[] m_Records;
}

ZMStateChunk *ZMKinematicChain::Save(ZMFile *iFile, ZMDWORD iFlags) {
    // Only an object of exactly this class closes the chunk. For a derived class it stays open
    // with its size brought up to date, so that more can be written.
    const BOOL exact = GetClassID() == m_ClassID;
    ZMStateChunk *chunk = ZMWrapStateChunk(ZMObject::Save(iFile, iFlags), m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    if (iFile || (iFlags & kSaveFlagsBodies)) {
        chunk->WriteIdentifier(kChunkBodies);
        // This empty reference holds a place: Load reads one object and drops it before the start
        // and the end, so the three must stay in this order.
        chunk->WriteObject(nullptr);
        chunk->WriteObject(m_Start);
        chunk->WriteObject(m_End);
    }
    if (exact)
        chunk->CloseChunk();
    else
        chunk->UpdateDataSize();
    return chunk;
}

ZMERROR ZMKinematicChain::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMObject::Load(iChunk, iFile);
    // A chunk without this section leaves both body parts as they were.
    if (iChunk->SeekIdentifier(kChunkBodies)) {
        iChunk->ReadObject(m_Context);
        // A reference to an object of another class is not taken for a body part.
        m_Start = AsBodyPart(iChunk->ReadObject(m_Context));
        m_End = AsBodyPart(iChunk->ReadObject(m_Context));
    }
    return ZMERR_OK;
}

// Drops the pointers to body parts about to be deleted, which would otherwise dangle and be
// followed by the next solve.
void ZMKinematicChain::CheckPreDeletion() {
    ZMObject::CheckPreDeletion();
    if (m_Start && (m_Start->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
        m_Start = nullptr;
    if (m_End && (m_End->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
        m_End = nullptr;
}

// Five bodies add 16 + 5 * 116 = 596 bytes to the base figure. Before the first solve the count is
// 0 and only the 16 are added.
int ZMKinematicChain::GetMemoryOccupation() {
    return ZMObject::GetMemoryOccupation() + kChainSize + kRecordSize * m_BodyCount;
}

BOOL ZMKinematicChain::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    if (ZMClassIsChildOf(iClass, ZMCID_BODYPART) && iObject && (iObject == m_Start || iObject == m_End))
        return TRUE;
    return ZMObject::IsObjectUsed(iObject, iClass);
}

ZMERROR ZMKinematicChain::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    // The base class goes first, and its failure leaves both pointers unchanged.
    m_Start = static_cast<ZMBodyPart *>(iContext.Remap(m_Start));
    m_End = static_cast<ZMBodyPart *>(iContext.Remap(m_End));
    return ZMERR_OK;
}

ZMERROR ZMKinematicChain::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    if (!ZMIsChildClassOf(iSource, ZMCID_KINEMATICCHAIN))
        return ZMERR_INVALIDPARAMETER;
    const ZMKinematicChain *source = static_cast<ZMKinematicChain *>(iSource);
    // The copy points to the source's own body parts until RemapDependencies replaces them. The
    // records are not copied: each chain deletes its own array, and a shared one would be deleted
    // twice.
    m_Start = source->m_Start;
    m_End = source->m_End;
    return ZMERR_OK;
}

// Climbs from parent to parent, adding one segment a call: bodies at 0, 2 and 5 on a line give 3 +
// 2 = 5. If the start is not on the way, the sum runs up to the root, so SolveToPosition first
// checks the path with CountChainBodies.
float ZMKinematicChain::ComputeChainLength(ZM3dEntity *iFrom) {
    ZM3dEntity *from = iFrom ? iFrom : m_End;
    if (!from || from == m_Start || !from->GetParent())
        return 0.0f;
    ZM3dEntity *parent = from->GetParent();
    return ComputeChainLength(parent) + Magnitude(WorldPosition(from) - WorldPosition(parent));
}

int ZMKinematicChain::CountChainBodies(ZM3dEntity *iFrom) {
    ZM3dEntity *from = iFrom ? iFrom : m_End;
    if (!m_Start || !from)
        return 0;
    if (from == m_Start)
        return 1;
    // This test also ends the recursion: a null parent passed on would be taken for the stored
    // end, and the climb would begin again.
    if (!from->GetParent())
        return 0;
    const int above = CountChainBodies(from->GetParent());
    // A zero from above is passed down unchanged, so a branch that misses the start does not get a
    // partial count.
    return above > 0 ? above + 1 : 0;
}

ZMERROR ZMKinematicChain::SetStartBodyPart(ZMBodyPart *iPart) {
    m_Start = iPart;
    return ZMERR_OK;
}

ZMERROR ZMKinematicChain::SetEndBodyPart(ZMBodyPart *iPart) {
    m_End = iPart;
    return ZMERR_OK;
}

// Climbs from the stored end, as a body knows its one parent but the way down may branch. In a
// chain of 4, index 1 is two steps up. An end given only to SolveToPosition plays no part here.
ZM3dEntity *ZMKinematicChain::GetChainBodyAt(int iIndex) {
    const int count = CountChainBodies(m_End);
    if (!m_Start || !m_End || iIndex < 0 || iIndex >= count)
        return nullptr;
    ZM3dEntity *body = m_End;
    for (int i = count - 1; i > iIndex; --i)
        body = body->GetParent();
    return body;
}

// iCount must come from CountChainBodies for the same end, so that the climb stops exactly at the
// start. The array is filled backwards to put the start at index 0.
void ZMKinematicChain::BuildRecords(ZMBodyPart *iEnd, int iCount) {
    delete[] m_Records;
    m_Records = new ZMChainJointRecord[iCount];
    m_BodyCount = iCount;
    ZM3dEntity *body = iEnd;
    for (int i = iCount - 1; i >= 0; --i, body = body->GetParent()) {
        ZMChainJointRecord &record = m_Records[i];
        record.body = body;
        // Another entity between the two body parts has no joint: it stays.
        record.joint = ZMBodyPartJoint();
        record.joint.m_Flags = 0;
        if (ZMBodyPart *part = AsBodyPart(body))
            part->GetJointLimits(&record.joint);
        record.savedLocal = body->GetLocalMatrix();
        // Both flags serve ChooseTarget only; SolveStep goes by the joint's own axes and limits,
        // so a locked joint with free axes may still turn.
        record.locked = record.atLimit = 0;
        if (!(record.joint.m_Flags & kFreeAxes)) {
            record.locked = 1;
            continue;
        }
        float angles[3];
        EulerAngles(body->GetLocalMatrix(), angles);
        // A limit is tested only on an axis the joint also turns about with
        // the flag below it (0x01 with Y, 0x02 with Z).
        const bool testY = (record.joint.m_Flags & ZMJOINT_ROTATEX) != 0;
        const bool testZ = (record.joint.m_Flags & ZMJOINT_ROTATEY) != 0;
        if ((testY && NearLimit(record.joint, 1, angles[1])) ||
            (testZ && NearLimit(record.joint, 2, angles[2])))
            record.locked = record.atLimit = 1;
    }
}

// Brings the target within the reach of the chain and of its first free
// joint; ZMERR_INVALIDKINEMATICCHAIN when no joint can move or the target
// lies on a joint that could only turn around it.
ZMERROR ZMKinematicChain::ChooseTarget(YxVector &ioTarget, ZMBodyPart *iEnd) {
    const int n = m_BodyCount;
    const YxVector start = WorldPosition(m_Start);
    YxVector delta = ioTarget - start;
    const float length = ComputeChainLength(iEnd);
    float distance = Magnitude(delta);
    // A target out of reach is not an error: it is replaced by the nearest point at full stretch,
    // in the same direction.
    if (distance > length)
        ioTarget = OnSphere(start, delta, distance, length);
    // With two bodies the end can only circle the start at a fixed distance, so a nearer target is
    // pushed out to that sphere. At distance zero there is no direction to push in.
    if (n == 2 && distance < length) {
        if (distance == 0.0f)
            return ZMERR_INVALIDKINEMATICCHAIN;
        ioTarget = OnSphere(start, delta, distance, length);
    }

    auto qualifies = [this](int i, bool iFree) {
        return iFree ? !m_Records[i].locked : m_Records[i].atLimit != 0;
    };
    int first = -1, last = -1;
    // The second pass runs only when no joint is free, and then accepts those near a limit, which
    // may still turn back from it. The last body is left out, since turning it does not move its
    // own position.
    for (int pass = 0; pass < 2 && first < 0; ++pass) {
        for (int i = 0; i <= n - 2 && first < 0; ++i)
            if (qualifies(i, pass == 0))
                first = i;
        for (int i = n - 2; i >= 0 && last < 0; --i)
            if (qualifies(i, pass == 0))
                last = i;
    }
    if (first < 0)
        return ZMERR_INVALIDKINEMATICCHAIN;

    const YxVector origin = WorldPosition(m_Records[first].body);
    delta = ioTarget - origin;
    float reach = 0.0f;
    YxVector previous = origin;
    // Locked joints between are skipped, so a stiff stretch counts as the straight line across it:
    // joint at (0, 0, 0), locked one at (3, 0, 0) and end at (3, 4, 0) give a reach of 5, not 7.
    for (int i = first + 1; i < n; ++i)
        if (i == n - 1 || !m_Records[i].locked) {
            const YxVector position = WorldPosition(m_Records[i].body);
            reach += Magnitude(position - previous);
            previous = position;
        }
    distance = Magnitude(delta);
    if (distance > reach)
        ioTarget = OnSphere(origin, delta, distance, reach);
    // A single usable joint holds the end on a sphere, as in the case of two bodies above.
    if (first == last && distance < reach) {
        if (distance == 0.0f)
            return ZMERR_INVALIDKINEMATICCHAIN;
        ioTarget = OnSphere(origin, delta, distance, reach);
    }
    return ZMERR_OK;
}

// iPose must hold one local matrix for each record, in the same order.
void ZMKinematicChain::RestorePose(const YxMatrix *iPose) {
    for (int i = 0; i < m_BodyCount; ++i)
        m_Records[i].body->SetLocalMatrix(iPose[i], FALSE);
}

ZMERROR ZMKinematicChain::Iterate(const YxVector &iTarget) {
    ZM3dEntity *end = m_Records[m_BodyCount - 1].body;
    // The pose from before the first step, which each restore in this method goes back to.
    std::vector<YxMatrix> pose(m_BodyCount);
    for (int i = 0; i < m_BodyCount; ++i)
        pose[i] = m_Records[i].body->GetLocalMatrix();
    float damping = kFirstDamping;
    const float initialError = Magnitude(iTarget - WorldPosition(end));
    YxVector remaining = iTarget - WorldPosition(end);
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        const YxVector wanted = iTarget - WorldPosition(end);
        // With the end 2 units away and a damping of 10, the step asks for a move of 0.2 units.
        ZMERROR result = SolveStep(wanted * (1.0f / damping));
        if (result != ZMERR_OK)
            return result;
        remaining = iTarget - WorldPosition(end);
        // A step that is not a number (a damaged pose) is not kept.
        if (!ZMIsFinite(remaining)) {
            RestorePose(pose.data());
            return ZMERR_INVALIDKINEMATICCHAIN;
        }
        const float error = Magnitude(remaining);
        const float before = Magnitude(wanted);
        // A worse error doubles the damping for smaller steps. An error more than halved lowers it
        // by a quarter, from 10 to 7.5, for larger ones; anything between leaves it alone.
        if (error > before) {
            damping *= 2.0f;
            RestorePose(pose.data());
        } else if (before > 2.0f * error) {
            damping *= 0.75f;
        }
        if (error <= kReachedDistance)
            return ZMERR_OK;
    }
    // The pose is kept only when it brought the end nearer.
    if (Magnitude(remaining) > initialError)
        RestorePose(pose.data());
    return ZMERR_OK;
}

// ZMERR_OK does not promise that the target was reached: it may have been moved within reach, and
// the search also ends with this result when its iterations run out.
ZMERROR ZMKinematicChain::SolveToPosition(const YxVector *iPosition, ZM3dEntity *iReferential,
                                          ZMBodyPart *iEnd) {
    ZMBodyPart *end = iEnd ? iEnd : m_End;
    if (!iPosition)
        return ZMERR_INVALIDPARAMETER;
    if (!m_Start || !end)
        return ZMERR_INVALIDKINEMATICCHAIN;
    // Two bodies are the least that can be solved: one joint to turn and one end to move.
    const int count = CountChainBodies(end);
    if (count <= 1)
        return ZMERR_INVALIDKINEMATICCHAIN;
    YxVector target = *iPosition;
    if (iReferential)
        iReferential->Transform(&target, iPosition);
    // A target that is not a number would leave every body's matrix so.
    if (!ZMIsFinite(target))
        return ZMERR_INVALIDPARAMETER;
    // Must come before ChooseTarget and Iterate, which both work on the records.
    BuildRecords(end, count);
    ZMERROR result = ChooseTarget(target, end);
    if (result != ZMERR_OK)
        return result;
    return Iterate(target);
}

ZMERROR ZMKinematicChain::SolveStep(const YxVector &iStep) {
    if (!m_Records || m_BodyCount < 1)
        return ZMERR_INVALIDKINEMATICCHAIN;
    YxCycleProfiler profiler;
    // The end turns nothing that matters here, so it gets no columns. Column c belongs to joint c
    // / 3 and axis c % 3; four bodies give nine columns.
    const int joints = m_BodyCount - 1;
    const int columns = 3 * joints;
    std::vector<char> disabled(columns, 0), active(columns, 0);
    std::vector<double> jacobian(3 * columns), singular(columns), v(columns * columns), increments(columns);
    std::vector<float> proposed(columns);
    const double step[3] = {iStep.x, iStep.y, iStep.z};
    ZMERROR result = ZMERR_OK;
    // Each further round solves the same step again with one more limited axis switched off; the
    // switched-off axes are forgotten when the call returns.
    for (int retry = 0;; ++retry) {
        const YxVector end = WorldPosition(m_Records[joints].body);
        bool any = false;
        for (int j = 0; j < joints; ++j) {
            const YxMatrix &world = m_Records[j].body->GetWorldMatrix();
            const YxVector lever = end - Row(world, 3);
            for (int k = 0; k < 3; ++k) {
                const int c = 3 * j + k;
                active[c] = (m_Records[j].joint.m_Flags & (1u << k)) && !disabled[c];
                // The cross product is how the end moves per radian about this axis: axis (0, 0,
                // 1) with lever (2, 0, 0) gives (0, 2, 0), so 0.1 rad moves it by 0.2. An axis
                // that may not turn gets a zero column.
                const YxVector column = active[c] ? CrossProduct(Row(world, k), lever) : YxVector(0, 0, 0);
                for (int row = 0; row < 3; ++row)
                    jacobian[row * columns + c] = column[row];
                any = any || active[c];
            }
        }
        // Reached at once when no joint has a free axis, or after retries have switched off the
        // last one; the bodies then stand as before this step.
        if (!any) {
            result = ZMERR_INVALIDKINEMATICCHAIN;
            break;
        }
        // The decomposition works in the Jacobian's own buffer, which the back substitution then
        // reads as a factor; this is why the matrix is filled anew in each round.
        ZMSingularValueDecomposition(jacobian.data(), 3, columns, singular.data(), v.data());
        // Directions in which the end can hardly move have tiny singular values; dividing by them
        // would give enormous turns, as in a fully stretched chain.
        ZMSvdCutOff(singular.data(), columns, kSingularCutOff);
        ZMSvdBackSubstitute(jacobian.data(), singular.data(), v.data(), 3, columns, step, increments.data());

        bool violated = false;
        for (int j = 0; j < joints; ++j) {
            ZMChainJointRecord &record = m_Records[j];
            // Kept for the undo below and as the base of the new matrix, so it must be read before
            // the body is turned.
            record.savedLocal = record.body->GetLocalMatrix();
            float angles[3], change[3] = {0, 0, 0};
            EulerAngles(record.savedLocal, angles);
            for (int k = 0; k < 3; ++k) {
                const int c = 3 * j + k;
                if (!active[c])
                    continue;
                change[k] = static_cast<float>(increments[c]);
                // Wrapped so that a sum passing half a turn is compared with the limits in the
                // same range as the angles themselves.
                proposed[c] = WrapAngle(angles[k] + change[k]);
                violated = violated || BeyondLimit(record.joint, k, proposed[c]);
            }
            YxMatrix turn, local;
            Yx3DMatrixFromEulerAngles(turn, change[0], change[1], change[2]);
            Yx3DMultiplyMatrix(local, record.savedLocal, turn);
            record.body->SetLocalMatrix(local, FALSE);
        }
        // The retry count bounds the loop: four bodies allow six rounds, and the last one stands
        // as it is.
        if (!violated || retry >= m_BodyCount + 1)
            break;
        // Undo the step and try again without the limited axis that went farthest.
        for (int j = 0; j < joints; ++j)
            m_Records[j].body->SetLocalMatrix(m_Records[j].savedLocal, FALSE);
        float farthest = -10000.0f;
        int chosen = -1;
        for (int c = 0; c < columns; ++c) {
            const ZMBodyPartJoint &joint = m_Records[c / 3].joint;
            const int k = c % 3;
            if (!active[c] || !IsLimited(joint, k))
                continue;
            // Measured from the middle of the range: with limits -1 and 0.5 the middle is -0.25,
            // so a proposed 0.7 scores 0.95.
            const float offset = std::fabs(proposed[c] - (joint.m_Min[k] + joint.m_Max[k]) * 0.5f);
            if (offset > farthest) {
                farthest = offset;
                chosen = c;
            }
        }
        if (chosen >= 0)
            disabled[chosen] = 1;
    }
    // The time is recorded for a failed step as well, since both ways out of the loop lead here.
    if (m_Context)
        m_Context->AddProfileTime(kProfileIK, profiler.Current());
    return result;
}
