/*
 * Holds the shape settings of one control point and tells the owning curve whenever they or the
 * point's transform change. Setters and transform overrides store or delegate first, then call
 * NotifyUpdate, which only marks the curve out of date; the recomputation is left to the curve.
 * Copying takes two steps: CopyFrom takes over the source's curve link unchanged, and
 * RemapDependencies then translates it. Save and Load must agree on the order of the fields, and
 * Load also accepts the layouts of older data versions.
 */
#include "render/entities/ZMCurve.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/entities/ZMFinite.h"

#include <cmath>

namespace {

// Covers the top ten bits of the save flags. Without a file, Save writes the point's own data only
// if at least one of them is set.
constexpr ZMDWORD kOwnSaveFlags = 0xFFC00000;
// Older data uses this identifier too, but with a position after the two ints instead of the
// settings and tangents.
constexpr DWORD kChunkPoint = 0x10000000;
// Older layouts: settings, reference position, tangents.
constexpr DWORD kChunkOldSettings = 0x20000000;
constexpr DWORD kChunkOldReference = 0x80000000;
constexpr DWORD kChunkOldTangents = 0x40000000;
constexpr int kCurrentLayoutVersion = 5;

// One link, four floats, four vectors of three floats and two ints: 4 + 16 + 48 + 8 = 76 bytes.
constexpr int kPointSize = 4 + 4 * 4 + 4 * 12 + 2 * 4;

// Gives null for an object of another class, so a loaded or remapped link is never cast to the
// wrong type.
ZMCurve *AsCurve(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_CURVE) ? static_cast<ZMCurve *>(iObject) : nullptr;
}

YxVector ReadVector(ZMStateChunk *iChunk) {
    YxVector v;
    iChunk->ReadVector(v);
    return v;
}

} // namespace

ZM_DEFINE_CLASS(ZMCurvePoint, ZMCID_CURVEPOINT, "Curve Point");

void ZMCurvePoint::Register() {}

ZMCurvePoint::ZMCurvePoint(ZMContext *iContext, const char *iName) : ZM3dEntity(iContext, iName) {}

// Does nothing while the curve is already out of date. If a point is moved ten times between two
// curve updates, the first move clears the flag and invalidates the box, and the other nine return
// at the test.
void ZMCurvePoint::NotifyUpdate() {
    if (!m_Curve || !m_Curve->IsUpToDate())
        return;
    m_Curve->ModifyObjectFlags(0, ZM_OBJECT_UPTODATE);
    if (ZMSceneGraphNode *node = m_Curve->GetSceneGraphNode())
        node->InvalidateBox(TRUE);
}

// Values that are not numbers would make every position of the curve so.
void ZMCurvePoint::SetBias(float iBias) {
    // A rejected value leaves the old one in place and does not mark the curve.
    if (!std::isfinite(iBias))
        return;
    m_Bias = iBias;
    NotifyUpdate();
}

void ZMCurvePoint::SetTension(float iTension) {
    if (!std::isfinite(iTension))
        return;
    m_Tension = iTension;
    NotifyUpdate();
}

void ZMCurvePoint::SetContinuity(float iContinuity) {
    if (!std::isfinite(iContinuity))
        return;
    m_Continuity = iContinuity;
    NotifyUpdate();
}

void ZMCurvePoint::SetLinear(BOOL iLinear) {
    // Called without an argument this turns the straight segment off, because the default is
    // FALSE.
    m_Linear = iLinear;
    NotifyUpdate();
}

void ZMCurvePoint::UseTCB(BOOL iUse) {
    // The flag is stored inverted, so its initial 0 means that TCB is in use.
    m_NotTCB = !iUse;
    NotifyUpdate();
}

void ZMCurvePoint::GetTangents(YxVector *oIn, YxVector *oOut) const {
    if (oIn)
        *oIn = m_InTangent;
    if (oOut)
        *oOut = m_OutTangent;
}

void ZMCurvePoint::SetTangents(const YxVector *iIn, const YxVector *iOut) {
    // Each tangent is tested separately: a null or non-finite one keeps its stored value while the
    // other can still change.
    if (iIn && ZMIsFinite(*iIn))
        m_InTangent = *iIn;
    if (iOut && ZMIsFinite(*iOut))
        m_OutTangent = *iOut;
    NotifyUpdate();
}

// Transforms.

void ZMCurvePoint::Rotate(const YxVector *iAxis, float iAngle, ZM3dEntity *iReference, BOOL iKeepChildren) {
    // The base moves the point before the notice, so the curve is marked stale once the new
    // transform is in place. The other overrides keep this order.
    ZM3dEntity::Rotate(iAxis, iAngle, iReference, iKeepChildren);
    NotifyUpdate();
}

void ZMCurvePoint::Translate(const YxVector *iVector, ZM3dEntity *iReference, BOOL iKeepChildren) {
    ZM3dEntity::Translate(iVector, iReference, iKeepChildren);
    NotifyUpdate();
}

void ZMCurvePoint::AddScale(const YxVector *iScale, BOOL iKeepChildren, BOOL iLocal) {
    ZM3dEntity::AddScale(iScale, iKeepChildren, iLocal);
    NotifyUpdate();
}

void ZMCurvePoint::SetPosition(const YxVector *iPosition, ZM3dEntity *iReference, BOOL iKeepChildren) {
    ZM3dEntity::SetPosition(iPosition, iReference, iKeepChildren);
    NotifyUpdate();
}

void ZMCurvePoint::SetOrientation(const YxVector *iDir, const YxVector *iUp, const YxVector *iRight,
                                  ZM3dEntity *iReference, BOOL iKeepChildren) {
    ZM3dEntity::SetOrientation(iDir, iUp, iRight, iReference, iKeepChildren);
    NotifyUpdate();
}

void ZMCurvePoint::SetQuaternion(const YxQuaternion *iQuat, ZM3dEntity *iReference, BOOL iKeepChildren,
                                 BOOL iKeepScale) {
    ZM3dEntity::SetQuaternion(iQuat, iReference, iKeepChildren, iKeepScale);
    NotifyUpdate();
}

void ZMCurvePoint::SetScale(const YxVector *iScale, BOOL iKeepChildren, BOOL iLocal) {
    ZM3dEntity::SetScale(iScale, iKeepChildren, iLocal);
    NotifyUpdate();
}

BOOL ZMCurvePoint::ConstructWorldMatrix(const YxVector &iPosition, const YxVector &iScale,
                                        const YxQuaternion &iQuat) {
    // The result is held back so that the curve is told whether or not the base call succeeded.
    const BOOL result = ZM3dEntity::ConstructWorldMatrix(iPosition, iScale, iQuat);
    NotifyUpdate();
    return result;
}

BOOL ZMCurvePoint::ConstructWorldMatrixEx(const YxVector &iPosition, const YxVector &iScale,
                                          const YxQuaternion &iQuat, const YxQuaternion &iShear,
                                          float iSign) {
    const BOOL result = ZM3dEntity::ConstructWorldMatrixEx(iPosition, iScale, iQuat, iShear, iSign);
    NotifyUpdate();
    return result;
}

BOOL ZMCurvePoint::ConstructLocalMatrix(const YxVector &iPosition, const YxVector &iScale,
                                        const YxQuaternion &iQuat) {
    const BOOL result = ZM3dEntity::ConstructLocalMatrix(iPosition, iScale, iQuat);
    NotifyUpdate();
    return result;
}

BOOL ZMCurvePoint::ConstructLocalMatrixEx(const YxVector &iPosition, const YxVector &iScale,
                                          const YxQuaternion &iQuat, const YxQuaternion &iShear,
                                          float iSign) {
    const BOOL result = ZM3dEntity::ConstructLocalMatrixEx(iPosition, iScale, iQuat, iShear, iSign);
    NotifyUpdate();
    return result;
}

void ZMCurvePoint::SetLocalMatrix(const YxMatrix &iMatrix, BOOL iKeepChildren) {
    ZM3dEntity::SetLocalMatrix(iMatrix, iKeepChildren);
    NotifyUpdate();
}

void ZMCurvePoint::SetWorldMatrix(const YxMatrix &iMatrix, BOOL iKeepChildren) {
    ZM3dEntity::SetWorldMatrix(iMatrix, iKeepChildren);
    NotifyUpdate();
}

// Object operations.

int ZMCurvePoint::GetMemoryOccupation() {
    return ZM3dEntity::GetMemoryOccupation() + kPointSize;
}

ZMERROR ZMCurvePoint::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dEntity::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    // Until here a copied point still refers to the source's curve. If the remapped object is not
    // a curve, the link becomes null and the parent is left alone.
    m_Curve = AsCurve(iContext.Remap(m_Curve));
    if (m_Curve)
        SetParent(m_Curve, TRUE);
    return ZMERR_OK;
}

ZMERROR ZMCurvePoint::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dEntity::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    // Guards the cast below; the base part has already been copied by then.
    if (!ZMIsChildClassOf(iSource, ZMCID_CURVEPOINT))
        return ZMERR_INVALIDPARAMETER;
    const ZMCurvePoint *source = static_cast<ZMCurvePoint *>(iSource);
    m_Curve = source->m_Curve;
    m_Tension = source->m_Tension;
    m_Continuity = source->m_Continuity;
    m_Bias = source->m_Bias;
    // The cached length and positions come along too, so the copy starts with the results of the
    // source's last update.
    m_Length = source->m_Length;
    m_ReferencePosition = source->m_ReferencePosition;
    m_InTangent = source->m_InTangent;
    m_OutTangent = source->m_OutTangent;
    m_EvaluationPosition = source->m_EvaluationPosition;
    m_NotTCB = source->m_NotTCB;
    m_Linear = source->m_Linear;
    return ZMERR_OK;
}

// Persistence.

ZMStateChunk *ZMCurvePoint::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZM3dEntity::Save(iFile, iFlags);
    if (!iFile && !(iFlags & kOwnSaveFlags))
        return base;
    ZMStateChunk *chunk = ZMWrapStateChunk(base, m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    chunk->WriteIdentifier(kChunkPoint);
    // Load reads these fields back in exactly this order. The length, reference position and
    // evaluation position are left out because the curve recomputes them.
    chunk->WriteObject(m_Curve);
    chunk->WriteInt(m_NotTCB);
    chunk->WriteInt(m_Linear);
    chunk->WriteFloat(m_Tension);
    chunk->WriteFloat(m_Continuity);
    chunk->WriteFloat(m_Bias);
    chunk->WriteVector(m_InTangent);
    chunk->WriteVector(m_OutTangent);
    // The flag is true only for an object of exactly this class, not for one of a derived class.
    return ZMFinishStateChunk(chunk, GetClassID() == m_ClassID);
}

ZMERROR ZMCurvePoint::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZM3dEntity::Load(iChunk, iFile);
    const BOOL old = iChunk->GetDataVersion() < kCurrentLayoutVersion;
    if (iChunk->SeekIdentifier(kChunkPoint)) {
        // The link is set before any position is applied, so the SetPosition call below can notify
        // the right curve.
        m_Curve = AsCurve(iChunk->ReadObject(m_Context));
        m_NotTCB = iChunk->ReadInt();
        m_Linear = iChunk->ReadInt();
        // Both layouts share the fields above and differ from here on. Version 4 reads a position
        // now and finds its settings and tangents under separate identifiers; version 5 reads
        // three floats and two vectors, then returns.
        if (old) {
            const YxVector position = ReadVector(iChunk);
            SetPosition(&position, nullptr, FALSE);
        } else {
            m_Tension = iChunk->ReadFloat();
            m_Continuity = iChunk->ReadFloat();
            m_Bias = iChunk->ReadFloat();
            m_InTangent = ReadVector(iChunk);
            m_OutTangent = ReadVector(iChunk);
        }
    }
    if (!old)
        return ZMERR_OK;
    // Each older section is optional; a missing one leaves the members as they were.
    if (iChunk->SeekIdentifier(kChunkOldSettings)) {
        m_Tension = iChunk->ReadFloat();
        m_Continuity = iChunk->ReadFloat();
        m_Bias = iChunk->ReadFloat();
    }
    if (iChunk->SeekIdentifier(kChunkOldReference))
        m_ReferencePosition = ReadVector(iChunk);
    if (iChunk->SeekIdentifier(kChunkOldTangents)) {
        m_InTangent = ReadVector(iChunk);
        m_OutTangent = ReadVector(iChunk);
    }
    return ZMERR_OK;
}
