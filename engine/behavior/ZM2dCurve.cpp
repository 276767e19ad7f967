/*
 * Holds the editing, copying, saving and loading of a curve's control points. The points live by
 * value in the curve's array, and each carries a back pointer through which its setters make the
 * curve update itself. AppendPoint sets that pointer but does not update, so the code that appends
 * must see to an Update afterwards. Save and Load share one field order and must be changed
 * together; sorted order, fitted positions and lengths are not trusted to the chunk but derived
 * again after loading.
 */
#include "engine/behavior/ZM2dCurve.h"

#include "engine/persistence/ZMStateChunk.h"

namespace {

constexpr ZM_CLASSID kCurveChunkClass = 14;
constexpr BYTE kCurveDataVersion = 10;
constexpr DWORD kPointsIdentifier = 0x100;
// Marks a point dword that is followed by the point's data.
constexpr DWORD kPointDataMark = 0x10000000;
// The sections of an older point sub-chunk.
constexpr DWORD kPointChunkFlags = 0x4000;
constexpr DWORD kPointChunkTCB = 0x800;
constexpr DWORD kPointChunkTangents = 0x1000;

} // namespace

// AppendPoint stores a copy, so the same local can be moved and appended again. One Update at the
// end serves both points.
ZM2dCurve::ZM2dCurve() {
    ZM2dCurvePoint point;
    AppendPoint(point);
    point.m_Position = Yx2DVector(1.0f, 1.0f);
    AppendPoint(point);
    Update();
}

ZM2dCurve::ZM2dCurve(const ZM2dCurve &iOther) {
    *this = iOther;
}

ZM2dCurve &ZM2dCurve::operator=(const ZM2dCurve &iOther) {
    if (this == &iOther)
        return *this;
    // The copied points still point back to the other curve, so each must be redirected or its
    // setters would update the wrong one. Lengths and tangents come along with the copy, which is
    // why no Update follows.
    m_ControlPoints = iOther.m_ControlPoints;
    for (int i = 0; i < m_ControlPoints.Size(); ++i)
        m_ControlPoints[i].m_Curve = this;
    m_Length = iOther.m_Length;
    m_FittingCoeff = iOther.m_FittingCoeff;
    return *this;
}

ZM2dCurvePoint *ZM2dCurve::GetControlPoint(int iIndex) {
    return iIndex >= 0 && iIndex < m_ControlPoints.Size() ? &m_ControlPoints[iIndex] : nullptr;
}

// The position is set on the stored point, not on the local one: only the stored point knows its
// curve, so its setter triggers the Update that sorts it into place.
void ZM2dCurve::AddControlPoint(const Yx2DVector &iPosition) {
    ZM2dCurvePoint point;
    AppendPoint(point);
    m_ControlPoints[m_ControlPoints.Size() - 1].SetPosition(iPosition);
}

// The index comes from the pointer's distance to the start of the array. Pointers to points
// obtained earlier may name another point, or none, after the erase.
void ZM2dCurve::DeleteControlPoint(ZM2dCurvePoint *iPoint) {
    if (!iPoint || iPoint < m_ControlPoints.Begin() ||
        iPoint >= m_ControlPoints.Begin() + m_ControlPoints.Size())
        return;
    int index = static_cast<int>(iPoint - m_ControlPoints.Begin());
    m_ControlPoints.EraseAt(index);
    Update();
}

void ZM2dCurve::AppendPoint(const ZM2dCurvePoint &iPoint) {
    ZM2dCurvePoint *point = m_ControlPoints.PushBack(iPoint);
    point->m_Curve = this;
}

ZMStateChunk *ZM2dCurve::Save() const {
    ZMStateChunk *chunk = ZMCreateStateChunk(kCurveChunkClass);
    chunk->StartWrite();
    chunk->SetDataVersion(kCurveDataVersion);
    chunk->WriteIdentifier(kPointsIdentifier);
    int count = m_ControlPoints.Size();
    // The object ids are all zero, but there must be one per point: Load takes the point count
    // from this sequence.
    chunk->StartObjectIDSequence(count);
    for (int i = 0; i < count; ++i)
        chunk->WriteObjectIDSequence(0);
    chunk->WriteFloat(m_FittingCoeff);
    for (int i = 0; i < count; ++i) {
        const ZM2dCurvePoint &point = m_ControlPoints[i];
        // The mark shares the dword with the flags: a linear point with flags 0x2 is written as
        // 0x10000002, and Load strips the mark again.
        chunk->WriteDword(point.m_Flags | kPointDataMark);
        // Eleven floats per point. The two zeros after the bias hold a place that Load reads past,
        // so they must stay.
        const float values[] = {point.m_Position.x,
                                point.m_Position.y,
                                point.m_Tension,
                                point.m_Continuity,
                                point.m_Bias,
                                0.0f,
                                0.0f,
                                point.m_InTangent.x,
                                point.m_InTangent.y,
                                point.m_OutTangent.x,
                                point.m_OutTangent.y};
        for (float value : values)
            chunk->WriteFloat(value);
    }
    chunk->CloseChunk();
    return chunk;
}

ZMERROR ZM2dCurve::Load(ZMStateChunk *iChunk) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    iChunk->StartRead();
    // A chunk without the section counts as success and leaves the curve as it was, since the old
    // points are only cleared further down.
    if (!iChunk->SeekIdentifier(kPointsIdentifier))
        return ZMERR_OK;
    int count = iChunk->StartReadSequence();
    for (int i = 0; i < count && !iChunk->HasReadError(); ++i)
        iChunk->ReadObjectID();
    m_FittingCoeff = iChunk->ReadFloat();
    m_ControlPoints.Resize(0);
    // A dword without the mark carries no point: the next dword belongs to
    // the next point, which takes the same slot.
    for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
        DWORD flags = iChunk->ReadDword();
        if (!(flags & kPointDataMark))
            continue;
        ZM2dCurvePoint point;
        point.m_Flags = flags & ~kPointDataMark;
        point.m_Position.x = iChunk->ReadFloat();
        point.m_Position.y = iChunk->ReadFloat();
        point.m_Tension = iChunk->ReadFloat();
        point.m_Continuity = iChunk->ReadFloat();
        point.m_Bias = iChunk->ReadFloat();
        iChunk->ReadFloat();
        iChunk->ReadFloat();
        point.m_InTangent.x = iChunk->ReadFloat();
        point.m_InTangent.y = iChunk->ReadFloat();
        point.m_OutTangent.x = iChunk->ReadFloat();
        point.m_OutTangent.y = iChunk->ReadFloat();
        // A point cut short by a read error is dropped, while the complete ones before it are
        // kept.
        if (!iChunk->HasReadError())
            AppendPoint(point);
    }
    Update();
    return ZMERR_OK;
}

void ZM2dCurvePoint::SetPosition(const Yx2DVector &iPosition) {
    m_Position = iPosition;
    NotifyUpdate();
}

// On a TCB point of a curve with two or more points, the Update recomputes the tangent and the
// given value is lost, so call UseTCB(FALSE) first. Even then the tangent is rescaled to its
// segment's width.
void ZM2dCurvePoint::SetInTangent(const Yx2DVector &iTangent) {
    m_InTangent = iTangent;
    NotifyUpdate();
}

void ZM2dCurvePoint::SetOutTangent(const Yx2DVector &iTangent) {
    m_OutTangent = iTangent;
    NotifyUpdate();
}

// The value shapes the curve only while the point is TCB; otherwise it is stored and
// ComputeTangents passes the point by.
void ZM2dCurvePoint::SetTension(float iTension) {
    m_Tension = iTension;
    NotifyUpdate();
}

void ZM2dCurvePoint::SetContinuity(float iContinuity) {
    m_Continuity = iContinuity;
    NotifyUpdate();
}

void ZM2dCurvePoint::SetBias(float iBias) {
    m_Bias = iBias;
    NotifyUpdate();
}

void ZM2dCurvePoint::SetLinear(BOOL iLinear) {
    if (iLinear)
        m_Flags |= ZM2DCURVEPOINT_LINEAR;
    else
        m_Flags &= ~static_cast<ZMDWORD>(ZM2DCURVEPOINT_LINEAR);
    NotifyUpdate();
}

// Switching TCB on leaves the old tangents in place until the next Update recomputes them.
void ZM2dCurvePoint::UseTCB(BOOL iUse) {
    if (iUse)
        m_Flags &= ~static_cast<ZMDWORD>(ZM2DCURVEPOINT_TANGENTSSET);
    else
        m_Flags |= ZM2DCURVEPOINT_TANGENTSSET;
}

void ZM2dCurvePoint::LoadFromChunk(ZMStateChunk *iChunk) {
    if (!iChunk)
        return;
    if (iChunk->SeekIdentifier(kPointChunkFlags)) {
        iChunk->ReadObjectID();
        if (iChunk->ReadInt())
            m_Flags |= ZM2DCURVEPOINT_TANGENTSSET;
        else
            m_Flags &= ~static_cast<ZMDWORD>(ZM2DCURVEPOINT_TANGENTSSET);
        SetLinear(iChunk->ReadInt());
        iChunk->ReadAndFillBufferNoSizeDwords(sizeof(m_Position), &m_Position);
    }
    if (iChunk->SeekIdentifier(kPointChunkTCB)) {
        m_Tension = iChunk->ReadFloat();
        m_Continuity = iChunk->ReadFloat();
        m_Bias = iChunk->ReadFloat();
    }
    if (iChunk->SeekIdentifier(kPointChunkTangents)) {
        iChunk->ReadAndFillBufferNoSizeDwords(sizeof(m_InTangent), &m_InTangent);
        iChunk->ReadAndFillBufferNoSizeDwords(sizeof(m_OutTangent), &m_OutTangent);
    }
}

void ZM2dCurvePoint::NotifyUpdate() {
    // Null for a point that has not been appended to a curve.
    if (m_Curve)
        m_Curve->Update();
}
