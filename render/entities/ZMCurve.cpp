/*
 * Runs a curve through an ordered list of control points, measures it and gives positions for a
 * step from 0 to 1. A change to the points or the shape only marks the curve as outdated; the next
 * question about its length, a position or its box, or the next rendering, brings it up to date.
 * Update works in passes, from the points' positions through tangents and fitted positions to the
 * length at each point. The lookup of a position and the line mesh both rest on those lengths.
 * Points are objects of their own, linked back to the curve, and loading holds updates back until
 * the whole chunk is read.
 */
#include "render/entities/ZMCurve.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/core/ZMUtilities.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMFinite.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr ZMDWORD kOwnSaveFlags = 0xFFC00000;
// The point list, fitting, step count and open flag follow in this order, without separators. The
// number equals kOwnSaveFlags but names a section here.
constexpr DWORD kChunkSettings = 0xFFC00000;
// Used by the current and the older layouts alike.
constexpr DWORD kChunkPointStates = 0xFF000000;
// Older layouts keep each setting in a section of its own.
constexpr DWORD kChunkOldPoints = 0x00800000;
constexpr DWORD kChunkOldFitting = 0x00400000;
constexpr DWORD kChunkOldSteps = 0x01000000;
constexpr DWORD kChunkOldOpen = 0x02000000;
constexpr int kCurrentLayoutVersion = 5;

// The point array (three words) and the six settings.
constexpr int kCurveSize = 12 + 6 * 4;
// Chords per curved segment. Their sum stands for the length, so it can fall slightly short of the
// true one but never exceeds it, rounding aside.
constexpr int kLengthSamples = 100;
// The direction is the difference between two positions this far apart in the segment's parameter,
// so it is not of unit length.
constexpr float kDirectionDelta = 0.01f;
constexpr int kLongestName = 0xFFFE;
constexpr char kLineMeshSuffix[] = "LineMesh";

// Gives the first position at 0 and the second at 1. Halfway it is the mean of the two, plus an
// eighth of the difference between the outgoing and the incoming tangent.
YxVector Hermite(float iU, const YxVector &iP0, const YxVector &iP1, const YxVector &iT0,
                 const YxVector &iT1) {
    const float u2 = iU * iU, u3 = u2 * iU;
    return (2 * u3 - 3 * u2 + 1) * iP0 + (-2 * u3 + 3 * u2) * iP1 + (u3 - 2 * u2 + iU) * iT0 +
           (u3 - u2) * iT1;
}

// A line mesh holds at most 0xFFFF vertices (its lines index them in 16
// bits): the samples stop there, whatever step count a file or a caller gives.
constexpr int kMostLineSamples = 0xFFFE;

// The number of line-mesh samples a segment gets; one for a curve of no length.
int SegmentSamples(float iStart, float iEnd, int iSteps, float iLength) {
    // Written as a negation so that a length that is not a number ends here too.
    if (!(iLength > 0.0f))
        return 1;
    // Each segment gets its share of the steps by length: one from 2 to 5 on a curve of length 10
    // with 100 steps gets 30.
    const float samples = (iEnd - iStart) * iSteps / iLength;
    // Compared while still a float, since converting a value beyond the range of int is undefined.
    if (samples >= float(kMostLineSamples))
        return kMostLineSamples;
    return samples >= 1.0f ? static_cast<int>(samples) : 1;
}

} // namespace

ZM_DEFINE_CLASS(ZMCurve, ZMCID_CURVE, "Curve");

void ZMCurve::Register() {
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_CURVEPOINT);
}

ZMCurve::ZMCurve(ZMContext *iContext, const char *iName) : ZM3dEntity(iContext, iName) {}

// Points.

int ZMCurve::WrapIndex(int iIndex) const {
    const int n = m_Points.Size();
    if (iIndex < 0)
        return m_Open ? 0 : (iIndex % n + n) % n;
    if (iIndex >= n)
        return m_Open ? n - 1 : iIndex % n;
    return iIndex;
}

// Four points make three segments when open and four when closed, the last one leading back to the
// first point.
int ZMCurve::SegmentCount() const {
    const int n = m_Points.Size();
    return n < 2 ? 0 : (m_Open ? n - 1 : n);
}

// Makes the point a child of the curve as well as linking it; Update reads its position relative
// to the curve.
void ZMCurve::Join(ZMCurvePoint *iPoint) {
    iPoint->SetParent(this, TRUE);
    iPoint->m_Curve = this;
    MarkChanged();
}

ZMCurvePoint *ZMCurve::GetControlPoint(int iPosition) const {
    // A negative position becomes a huge unsigned one, so one comparison covers both ends.
    return unsigned(iPosition) < unsigned(m_Points.Size()) ? Point(iPosition) : nullptr;
}

ZMERROR ZMCurve::AddControlPoint(ZMCurvePoint *iPoint) {
    if (!iPoint)
        return ZMERR_INVALIDPARAMETER;
    // A point may appear only once: lookups by point stop at a single index.
    if (m_Points.IsHere(iPoint))
        return ZMERR_ALREADYPRESENT;
    m_Points.PushBack(iPoint);
    Join(iPoint);
    return ZMERR_OK;
}

ZMERROR ZMCurve::InsertControlPoint(ZMCurvePoint *iPrevious, ZMCurvePoint *iPoint) {
    if (!iPoint)
        return ZMERR_INVALIDPARAMETER;
    if (m_Points.IsHere(iPoint))
        return ZMERR_ALREADYPRESENT;
    // If iPrevious is not in the list, Find gives the end, and the point is appended.
    m_Points.Insert(m_Points.Find(iPrevious), iPoint);
    Join(iPoint);
    return ZMERR_OK;
}

ZMERROR ZMCurve::RemoveControlPoint(ZMCurvePoint *iPoint, BOOL) {
    // A point of another curve stays linked to it: clearing its link would
    // leave that curve holding a point that no longer knows it.
    if (!iPoint || !m_Points.IsHere(iPoint))
        return ZMERR_INVALIDPARAMETER;
    // Only the list and the back link change here; the point's parent is left as it is.
    m_Points.Remove(iPoint);
    iPoint->m_Curve = nullptr;
    MarkChanged();
    return ZMERR_OK;
}

ZMERROR ZMCurve::RemoveAllControlPoints() {
    m_Points.Clear();
    MarkChanged();
    return ZMERR_OK;
}

// Settings.

void ZMCurve::Open() {
    // Opening an open curve changes nothing, so it costs no update.
    if (!m_Open)
        MarkChanged();
    m_Open = 1;
}

void ZMCurve::Close() {
    if (m_Open)
        MarkChanged();
    m_Open = 0;
}

void ZMCurve::SetFittingCoeff(float iFit) {
    // A value that is no number would spread through the fitted positions into the length and
    // every position asked for.
    if (!std::isfinite(iFit))
        return;
    m_Fitting = iFit;
    MarkChanged();
}

ZMERROR ZMCurve::SetStepCount(int iSteps) {
    // Any count is stored; the limits are applied when the line mesh is filled.
    m_StepCount = iSteps;
    MarkChanged();
    return ZMERR_OK;
}

YxColor ZMCurve::GetColor() const {
    return YxColor(m_Color);
}

void ZMCurve::SetColor(const YxColor &iColor) {
    m_Color = iColor.GetRGBA();
    // The color does not affect the shape, so the mesh is refilled directly and the curve is not
    // marked.
    UpdateLineMesh();
}

// Tangents.

ZMERROR ZMCurve::GetTangents(ZMCurvePoint *iPoint, YxVector *oIn, YxVector *oOut) {
    if (!iPoint)
        return ZMERR_INVALIDPARAMETER;
    ZMObject **found = m_Points.Find(iPoint);
    // A point that is not in the list becomes -1, which the overload by index rejects.
    return GetTangents(found == m_Points.End() ? -1 : int(found - m_Points.Begin()), oIn, oOut);
}

// Points that are not TCB return the tangents they hold. For the others they are computed from the
// chords to both neighbors, using the reference positions that Update refreshes.
ZMERROR ZMCurve::GetTangents(int iIndex, YxVector *oIn, YxVector *oOut) {
    if (unsigned(iIndex) >= unsigned(m_Points.Size()))
        return ZMERR_INVALIDPARAMETER;
    ZMCurvePoint *point = Point(iIndex);
    if (!point->IsTCB()) {
        point->GetTangents(oIn, oOut);
        return ZMERR_OK;
    }
    const YxVector &p = point->m_ReferencePosition;
    // At the first point of an open curve WrapIndex returns the point itself, so this chord is
    // null and only the next one counts; the last point is treated likewise.
    const YxVector d0 = p - Point(WrapIndex(iIndex - 1))->m_ReferencePosition;
    const YxVector d1 = Point(WrapIndex(iIndex + 1))->m_ReferencePosition - p;
    const float t = point->m_Tension, c = point->m_Continuity, b = point->m_Bias;
    // With tension, continuity and bias at 0 this is half the sum of the chords: (2,0,0) and
    // (4,0,0) give (3,0,0). Continuity enters the two tangents with opposite signs, so any other
    // value than 0 can make them differ and put a corner at the point.
    if (oOut)
        *oOut = 0.5f * ((1 - t) * (1 + b) * (1 + c) * d0 + (1 - t) * (1 - b) * (1 - c) * d1);
    if (oIn)
        *oIn = 0.5f * ((1 - t) * (1 + b) * (1 - c) * d0 + (1 - t) * (1 - b) * (1 + c) * d1);
    return ZMERR_OK;
}

ZMERROR ZMCurve::SetTangents(ZMCurvePoint *iPoint, YxVector *iIn, YxVector *iOut) {
    if (!iPoint)
        return ZMERR_INVALIDPARAMETER;
    ZMObject **found = m_Points.Find(iPoint);
    return SetTangents(found == m_Points.End() ? -1 : int(found - m_Points.Begin()), iIn, iOut);
}

ZMERROR ZMCurve::SetTangents(int iIndex, YxVector *iIn, YxVector *iOut) {
    // Both tangents are required, even to change only one of them.
    if (unsigned(iIndex) >= unsigned(m_Points.Size()) || !iIn || !iOut || !ZMIsFinite(*iIn) ||
        !ZMIsFinite(*iOut))
        return ZMERR_INVALIDPARAMETER;
    ZMCurvePoint *point = Point(iIndex);
    const YxVector &p = point->m_ReferencePosition;
    const YxVector d0 = p - Point(WrapIndex(iIndex - 1))->m_ReferencePosition;
    const YxVector d1 = Point(WrapIndex(iIndex + 1))->m_ReferencePosition - p;
    const YxVector spread = d0 - d1, sum = *iIn + *iOut, chords = d0 + d1;
    const float ax = std::fabs(spread.x), ay = std::fabs(spread.y), az = std::fabs(spread.z);
    // The axis on which the chords differ most, so that the division uses the largest component.
    // Equal ones go to x first, then y; a spread of (1,-4,2) picks y.
    const int k = (ax >= ay && ax >= az) ? 0 : ((ay >= ax && ay >= az) ? 1 : 2);
    const float slack = 1.0f - point->m_Tension;
    // A point of tension 1 has null tangents whatever its bias.
    float bias = 0.0f;
    if (spread[k] != 0.0f && slack != 0.0f)
        bias = (sum[k] / slack + chords[k]) / spread[k];
    point->SetBias(bias);
    return ZMERR_OK;
}

// Update and evaluation.

void ZMCurve::UpdateIfNeeded() {
    if (!IsUpToDate())
        Update();
}

// The order of the passes matters: all positions are read before the tangents, which look at the
// neighbors, and the lengths need both the tangents and the fitted positions. During a load it
// returns early and leaves the curve marked.
void ZMCurve::Update() {
    if (m_Loading)
        return;
    const int n = m_Points.Size();
    for (int i = 0; i < n; ++i) {
        ZMCurvePoint *point = Point(i);
        point->GetPosition(&point->m_ReferencePosition, this);
        point->m_EvaluationPosition = point->m_ReferencePosition;
    }
    for (int i = 0; i < n; ++i) {
        YxVector in, out;
        GetTangents(i, &in, &out);
        Point(i)->SetTangents(&in, &out);
    }
    // The tangents were computed before this pass, so they follow the points as placed and not as
    // fitted.
    if (m_Fitting > 0.0f && n > 0)
        for (int i = 0; i < n; ++i) {
            ZMCurvePoint *point = Point(i);
            const YxVector &p = point->m_ReferencePosition;
            const YxVector middle = 0.5f * (Point(WrapIndex(i - 1))->m_ReferencePosition +
                                            Point(WrapIndex(i + 1))->m_ReferencePosition);
            // A fitting of 0.5 moves a point at (0,4,0) between neighbors at (-2,0,0) and (2,0,0)
            // to (0,2,0). Only reference positions are read, so the result does not depend on the
            // order of the points.
            point->m_EvaluationPosition = p + m_Fitting * (middle - p);
        }
    float total = 0.0f;
    for (int i = 0; i < SegmentCount(); ++i) {
        ZMCurvePoint *start = Point(i), *end = Point((i + 1) % n);
        // Each point stores the length of the curve up to it, and GetLocalPos searches these
        // values.
        start->m_Length = total;
        const YxVector &p0 = start->m_EvaluationPosition, &p1 = end->m_EvaluationPosition;
        if (start->IsLinear()) {
            total += Magnitude(p1 - p0);
        } else {
            YxVector previous = p0;
            for (int s = 1; s <= kLengthSamples; ++s) {
                const YxVector next =
                    Hermite(float(s) / kLengthSamples, p0, p1, start->m_OutTangent, end->m_InTangent);
                total += Magnitude(next - previous);
                previous = next;
            }
        }
        // The closing segment ends at point 0, which must keep its length of 0; the total goes to
        // m_Length alone.
        if (i + 1 < n)
            end->m_Length = total;
    }
    // A single point has no segment, so the loop above never reached it.
    if (n == 1)
        Point(0)->m_Length = 0.0f;
    m_Length = total;
    // Comes after the lengths, by which the mesh shares out its vertices.
    UpdateLineMesh();
    ModifyObjectFlags(ZM_OBJECT_UPTODATE, 0);
}

float ZMCurve::GetLength() {
    UpdateIfNeeded();
    return m_Length;
}

// A step that is not a number, or points placed where no number is, give
// no position: the outputs keep what they held.
ZMERROR ZMCurve::GetLocalPos(float iStep, YxVector *oPos, YxVector *oDir) {
    if (!std::isfinite(iStep))
        return ZMERR_INVALIDPARAMETER;
    UpdateIfNeeded();
    // An open curve stops at its ends, a closed one goes round: 1.25 gives 0.25 and -0.25 gives
    // 0.75. On a closed curve 1 is therefore the start again.
    if (m_Open)
        iStep = iStep < 0.0f ? 0.0f : (iStep > 1.0f ? 1.0f : iStep);
    else
        iStep -= std::floor(iStep);
    const int n = m_Points.Size();
    if (n < 2 || !oPos || !std::isfinite(m_Length))
        return ZMERR_INVALIDPARAMETER;
    // With all points in one place there is nothing to divide by, so the first point is the answer
    // for every step.
    if (!(m_Length > 0.0f)) {
        *oPos = Point(0)->m_EvaluationPosition;
        if (oDir)
            *oDir = YxVector(0.0f, 0.0f, 0.0f);
        return ZMERR_OK;
    }
    const float s = iStep * m_Length;
    int i = 0;
    // Finds the first point that lies beyond s. With lengths 0, 4 and 10 and s at 5 that is point
    // 2, so the segment starts at point 1 and u is (5 - 4) / (10 - 4).
    while (i < n && !(Point(i)->m_Length > s))
        ++i;
    // No point lies beyond s: on an open curve this is its very end, on a closed one the segment
    // back to point 0.
    if (i == n)
        i = m_Open ? n - 1 : 0;
    const int first = i - 1 < 0 ? (m_Open ? 0 : n - 1) : i - 1;
    ZMCurvePoint *start = Point(first), *end = Point(i);
    // Point 0 stores 0, so the closing segment takes the whole length as its end.
    const float startLength = start->m_Length, endLength = i == 0 ? m_Length : end->m_Length;
    // The share of the segment's length is used directly as the curve parameter, so equal steps
    // cover only roughly equal distances inside a bent segment.
    const float u = endLength == startLength ? 0.0f : (s - startLength) / (endLength - startLength);
    const YxVector &p0 = start->m_EvaluationPosition, &p1 = end->m_EvaluationPosition;
    YxVector position, direction;
    if (start->IsLinear()) {
        position = p0 + u * (p1 - p0);
        direction = p1 - p0;
    } else {
        position = Hermite(u, p0, p1, start->m_OutTangent, end->m_InTangent);
        direction = Hermite(u + kDirectionDelta, p0, p1, start->m_OutTangent, end->m_InTangent) - position;
    }
    // Tested before anything is written, so a failure leaves the outputs untouched.
    if (!ZMIsFinite(position) || !ZMIsFinite(direction))
        return ZMERR_INVALIDPARAMETER;
    *oPos = position;
    if (oDir)
        *oDir = direction;
    return ZMERR_OK;
}

ZMERROR ZMCurve::GetPos(float iStep, YxVector *oPos, YxVector *oDir) {
    YxVector local, direction;
    // A null oPos is passed on as null, so that GetLocalPos refuses it before the transformation
    // below could write through it.
    ZMERROR result = GetLocalPos(iStep, oPos ? &local : nullptr, &direction);
    if (result != ZMERR_OK)
        return result;
    Yx3DMultiplyMatrixVector(oPos, GetWorldMatrix(), &local);
    if (oDir) {
        // The direction is rotated only, since the curve's position must not enter into it. A null
        // direction is not normalized.
        Yx3DRotateVector(oDir, GetWorldMatrix(), &direction);
        if (SquareMagnitude(*oDir) > 0.0f)
            oDir->Normalize();
    }
    return ZMERR_OK;
}

// The line mesh.

ZMERROR ZMCurve::CreateLineMesh() {
    XString name(GetName() ? GetName() : "");
    // sizeof counts the terminating zero, hence the -1: the suffix takes 8 characters, and 65526
    // remain for the curve's own name.
    const int room = kLongestName - int(sizeof(kLineMeshSuffix) - 1);
    if (name.Length() > room)
        name.Crop(0, room);
    name += kLineMeshSuffix;
    ZMMesh *mesh = static_cast<ZMMesh *>(
        m_Context->CreateObject(ZMCID_MESH, name.CStr(), IsDynamic() ? ZM_CREATION_DYNAMIC : 0));
    if (!mesh)
        return ZMERR_OUTOFMEMORY;
    // The mesh can be rebuilt from the points at any time, so it is kept out of lists and files.
    mesh->ModifyObjectFlags(ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0);
    SetCurrentMesh(mesh, TRUE);
    return ZMERR_OK;
}

ZMERROR ZMCurve::UpdateLineMesh() {
    // A hidden curve does no work on its mesh; Show calls this method again, which catches up.
    if (!IsVisible())
        return ZMERR_OK;
    if (!GetCurrentMesh())
        CreateLineMesh();
    ZMMesh *mesh = GetCurrentMesh();
    if (!mesh)
        return ZMERR_NOTFOUND;
    mesh->ModifyObjectFlags(ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0);
    FillLineMesh(mesh);
    // Outside the interface mode the mesh is filled but not shown.
    if (!m_Context->IsInInterfaceMode())
        mesh->Show(ZMHIDE);
    return ZMERR_OK;
}

// Goes over the segments twice: first to count the lines, so that the mesh gets its size before
// anything is written, then to place the vertices. Both passes must reckon the samples alike.
void ZMCurve::FillLineMesh(ZMMesh *iMesh) {
    const int n = m_Points.Size();
    if (n < 2) {
        // With fewer than two points all vertices lie at the origin. The limit keeps steps + 1
        // within 0xFFFF.
        const int steps = std::clamp(m_StepCount, 0, kMostLineSamples);
        iMesh->SetVertexCount(steps + 1);
        iMesh->SetLineCount(steps);
        const YxVector origin(0.0f, 0.0f, 0.0f);
        for (int i = 0; i <= steps; ++i) {
            iMesh->SetVertexPosition(i, &origin);
            iMesh->SetVertexColor(i, m_Color);
            iMesh->SetVertexSpecularColor(i, 0);
            iMesh->SetVertexTextureCoordinates(i, 0.0f, 0.0f);
        }
        iMesh->CreateLineStrip(0, steps, 0);
        return;
    }
    auto endLength = [&](int i) { return i + 1 < n ? Point(i + 1)->m_Length : m_Length; };
    int budget = 0;
    // A linear segment needs one line whatever its length. With lengths 0, 4 and 10, 50 steps and
    // only the first segment linear, the budget is 1 + 30 lines, and the mesh gets 32 vertices.
    for (int i = 0; i < SegmentCount(); ++i)
        budget = std::min(budget + (Point(i)->IsLinear() ? 1
                                                         : SegmentSamples(Point(i)->m_Length, endLength(i),
                                                                          m_StepCount, m_Length)),
                          kMostLineSamples);
    iMesh->SetVertexCount(budget + 1);
    iMesh->SetLineCount(budget);
    int vertex = 0;
    for (int i = 0; i < SegmentCount() && vertex < budget; ++i) {
        ZMCurvePoint *start = Point(i), *end = Point((i + 1) % n);
        int samples = SegmentSamples(start->m_Length, endLength(i), m_StepCount, m_Length);
        // Once the limit cut the budget, the segment that crosses it is shortened, and the loop
        // leaves out those behind it.
        if (samples > budget - vertex)
            samples = budget - vertex;
        if (start->IsLinear() || samples == 1) {
            iMesh->SetVertexPosition(vertex++, &start->m_EvaluationPosition);
            continue;
        }
        // j stops short of the end position, which the next segment writes as its own start.
        for (int j = 0; j < samples; ++j) {
            const YxVector position =
                Hermite(float(j) / samples, start->m_EvaluationPosition, end->m_EvaluationPosition,
                        start->m_OutTangent, end->m_InTangent);
            iMesh->SetVertexPosition(vertex++, &position);
        }
    }
    // The one vertex still open: the last point, or the first again when the curve is closed.
    const ZMCurvePoint *last = m_Open ? Point(n - 1) : Point(0);
    iMesh->SetVertexPosition(budget, &last->m_EvaluationPosition);
    for (int i = 0; i <= budget; ++i) {
        iMesh->SetVertexColor(i, m_Color);
        iMesh->SetVertexSpecularColor(i, 0xFF000000);
    }
    iMesh->CreateLineStrip(0, budget, 0);
    iMesh->VertexMove();
}

// Object operations.

void ZMCurve::Show(ZM_OBJECT_SHOWOPTION iShow) {
    ZM3dEntity::Show(iShow);
    UpdateLineMesh();
}

BOOL ZMCurve::Render(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    // Points may have changed since the last frame, so the mesh is refreshed before it is drawn.
    UpdateIfNeeded();
    return ZM3dEntity::Render(iContext, iFlags);
}

void ZMCurve::UpdateBox(BOOL iWorld) {
    UpdateIfNeeded();
    ZM3dEntity::UpdateBox(iWorld);
}

void ZMCurve::CheckPreDeletion() {
    ZM3dEntity::CheckPreDeletion();
    // Losing a point changes the neighbors' tangents and the length.
    if (ZMCheckObjects(m_Points))
        MarkChanged();
}

int ZMCurve::GetMemoryOccupation() {
    return ZM3dEntity::GetMemoryOccupation() + kCurveSize + 4 * m_Points.Size();
}

BOOL ZMCurve::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    // Takes classes derived from the curve point as well; everything else is left to the entity.
    if (ZMClassIsChildOf(iClass, ZMCID_CURVEPOINT) && iObject && m_Points.IsHere(iObject))
        return TRUE;
    return ZM3dEntity::IsObjectUsed(iObject, iClass);
}

ZMERROR ZMCurve::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    ZMERROR result = ZM3dEntity::PrepareCopyDependencies(iContext, iCaller);
    if (result != ZMERR_OK)
        return result;
    ZMPrepareCopyDependencies(m_Points, iContext);
    // The line mesh goes along with the curve, although it is not in the list of points.
    if (ZMMesh *mesh = GetCurrentMesh())
        mesh->PrepareCopyDependencies(iContext, TRUE);
    return ZMERR_OK;
}

ZMERROR ZMCurve::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dEntity::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    ZMRemapDependencies(m_Points, iContext);
    // The list may now name other points, so the lengths copied from the source no longer count.
    MarkChanged();
    return ZMERR_OK;
}

ZMERROR ZMCurve::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dEntity::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    if (!ZMIsChildClassOf(iSource, ZMCID_CURVE))
        return ZMERR_INVALIDPARAMETER;
    const ZMCurve *source = static_cast<ZMCurve *>(iSource);
    // The copy gets a line mesh of its own; on a shared one, each curve would overwrite the
    // other's vertices.
    CreateLineMesh();
    // These are still the source's points until RemapDependencies translates them.
    m_Points = source->m_Points;
    m_Open = source->m_Open;
    m_Length = source->m_Length;
    m_StepCount = source->m_StepCount;
    m_Fitting = source->m_Fitting;
    m_Color = source->m_Color;
    MarkChanged();
    return ZMERR_OK;
}

// Persistence.

void ZMCurve::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZM3dEntity::PreSave(iFile, iFlags);
    // Save writes only references to the points, so they are handed to the file as objects here.
    for (int i = 0; i < m_Points.Size(); ++i)
        ZMFileSaveObject(iFile, m_Points[i], 0xFFFFFFFF);
}

// The length is not written, as the curve is measured anew after a load. In memory, flags without
// any of the own bits give back the entity's chunk unchanged.
ZMStateChunk *ZMCurve::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZM3dEntity::Save(iFile, iFlags);
    if (!iFile && !(iFlags & kOwnSaveFlags))
        return base;
    ZMStateChunk *chunk = ZMWrapStateChunk(base, m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    chunk->WriteIdentifier(kChunkSettings);
    ZMSaveObjects(m_Points, chunk);
    chunk->WriteFloat(m_Fitting);
    chunk->WriteInt(m_StepCount);
    chunk->WriteInt(m_Open);
    // Only a save in memory carries the points' states inside the curve's chunk.
    if (!iFile)
        SaveOwnPoints(chunk, iFlags);
    return ZMFinishStateChunk(chunk, GetClassID() == m_ClassID);
}

void ZMCurve::SaveOwnPoints(ZMStateChunk *iChunk, ZMDWORD iFlags) {
    iChunk->WriteIdentifier(kChunkPointStates);
    iChunk->WriteInt(m_Points.Size());
    for (int i = 0; i < m_Points.Size(); ++i) {
        // The reference in front of each state lets LoadOwnPoints find the point by id, whatever
        // its position in the list.
        iChunk->WriteObject(m_Points[i]);
        ZMStateChunk *state = ZMSaveObjectState(m_Points[i], iFlags);
        iChunk->WriteSubChunk(state);
        ZMDeleteStateChunk(state);
    }
}

// Entries that are not curve points are dropped.
void ZMCurve::LoadPointList(ZMStateChunk *iChunk) {
    ZMLoadObjects(m_Points, m_Context, iChunk);
    // Backwards, so that an erased entry does not make the loop skip the one behind it.
    for (int i = m_Points.Size() - 1; i >= 0; --i)
        if (!ZMIsChildClassOf(m_Points[i], ZMCID_CURVEPOINT))
            m_Points.EraseAt(i);
}

// Only curve points take the states: an id naming anything else is skipped.
void ZMCurve::LoadOwnPoints(ZMStateChunk *iChunk) {
    const int count = iChunk->ReadInt();
    for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
        ZMObject *object = m_Context->GetObject(iChunk->ReadObjectID());
        // The id and the state are read before any test, so a skipped entry does not put the
        // following ones out of step.
        ZMStateChunk *state = iChunk->ReadSubChunk();
        if (state && ZMIsChildClassOf(object, ZMCID_CURVEPOINT))
            object->Load(state, nullptr);
        ZMDeleteStateChunk(state);
    }
}

ZMERROR ZMCurve::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZM3dEntity::Load(iChunk, iFile);
    // Keeps Update from running on a half-read list while the points load their states. It must be
    // reset on every way out, so there is no return in between.
    m_Loading = 1;
    if (iChunk->GetDataVersion() >= kCurrentLayoutVersion) {
        if (iChunk->SeekIdentifier(kChunkSettings)) {
            LoadPointList(iChunk);
            m_Fitting = iChunk->ReadFloat();
            m_StepCount = iChunk->ReadInt();
            m_Open = iChunk->ReadInt();
        }
        if (!iFile && iChunk->SeekIdentifier(kChunkPointStates))
            LoadOwnPoints(iChunk);
    } else {
        // Each setting is sought on its own, and one that the chunk lacks keeps its value.
        if (iChunk->SeekIdentifier(kChunkOldPoints))
            LoadPointList(iChunk);
        if (iChunk->SeekIdentifier(kChunkOldFitting))
            m_Fitting = iChunk->ReadFloat();
        if (iChunk->SeekIdentifier(kChunkOldSteps))
            m_StepCount = iChunk->ReadInt();
        if (iChunk->SeekIdentifier(kChunkOldOpen))
            m_Open = iChunk->ReadInt();
        // Unlike in the current layout, the states are looked for in a file as well.
        if (iChunk->SeekIdentifier(kChunkPointStates))
            LoadOwnPoints(iChunk);
    }
    // The points and settings are complete now; the next query runs the update that was held back.
    MarkChanged();
    m_Loading = 0;
    return ZMERR_OK;
}
