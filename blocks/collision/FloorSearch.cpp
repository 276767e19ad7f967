// The nearest floors above and below a point: a vertical line through it
// against every floor that the floor's world box and the best distances so
// far leave, each floor tested on its local box or on its faces.

#include "blocks/collision/FloorManagerImpl.h"

#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "foundation/geometry/YxIntersect.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>

namespace {

// GetNearestFloors walks the entities that carry the floor attribute, drops those OutOfReach rules
// out, and has HitBox or HitFaces find one world-space hit on each remaining floor. The signed
// height of that hit updates the best floor above or below, which in turn narrows the search for
// the floors that follow. GetNearestFloor wraps the same search and unpacks the winning side into
// optional outputs. Distances below the point are zero or negative, those above are positive.
constexpr float kFarAway = 100000000.0f;
const YxVector kWorldUp(0, 1, 0);

// The position's vertical line and, in the floor's frame, its up direction.
YxRay LocalLine(ZM3dEntity *iFloor, const YxVector &iPosition) {
    YxRay line;
    iFloor->InverseTransform(&line.m_Origin, &iPosition);
    // The direction takes on the floor's inverse scale, so it need not have unit length; HitFaces
    // normalizes it before using it for angles.
    iFloor->InverseTransformVector(&line.m_Direction, &kWorldUp);
    return line;
}

// True when the floor cannot hold a hit nearer than the ones found: beside
// its box, or above (below) it by more than the best lower (upper) distance.
bool OutOfReach(const YxBbox &iBox, const YxVector &iPosition, const FloorNearestInfo &iBest) {
    if (iPosition.x < iBox.Min.x || iPosition.x > iBox.Max.x || iPosition.z < iBox.Min.z ||
        iPosition.z > iBox.Max.z)
        return true;
    // The lower distance is negative, so its sign is flipped to compare depths. With the point at
    // 10, a box top at 4 and a best lower distance of -5, 6 > 5 rejects the floor; with -8 it
    // stays.
    const float overTop = iPosition.y - iBox.Max.y;
    if (overTop > 0 && overTop > -iBest.m_Down.m_Distance)
        return true;
    // A point between the bottom and top of the box passes both tests, since the floor may then
    // hold a hit on either side.
    const float overBottom = iPosition.y - iBox.Min.y;
    return overBottom <= 0 && -overBottom > iBest.m_Up.m_Distance;
}

// The axis nearest to the direction; the two others project the faces.
int DominantAxis(const YxVector &iUp) {
    // Squares compare the components without regard to sign. For (0, 0.6, 0.8) the first test
    // picks axis 1 with rest 0.64, and 0.64 > 0.36 then gives axis 2.
    const float xx = iUp.x * iUp.x, yy = iUp.y * iUp.y, zz = iUp.z * iUp.z;
    int axis = 0;
    float rest = yy + zz;
    if (xx < yy) {
        axis = 1;
        rest = xx + zz;
    }
    return rest > xx + yy ? 2 : axis;
}

// The line's extent, on one projection axis, between the two planes of the
// box across the dominant axis.
struct Interval {
    float low;
    float high;
    bool Overlaps(float a, float b, float c) const {
        // Compares the extent of the three corners with the interval, limits included. It can let
        // through a face the line misses, which the exact test in HitFaces then drops.
        return std::max({a, b, c}) >= low && std::min({a, b, c}) <= high;
    }
};

} // namespace

int FloorManagerImpl::GetNearestFloors(const YxVector &iPosition, FloorNearestInfo *oResult,
                                       ZM3dEntity *iExcludeFloor) {
    // This return comes before the reset, so oResult stays as the caller passed it; the return
    // code has to be looked at first.
    if (std::isnan(iPosition.x) || std::isnan(iPosition.y) || std::isnan(iPosition.z))
        return ZMFLOOR_NOFLOOR;
    FloorNearestInfo &best = *oResult;
    // The reset has to precede the loop, because OutOfReach reads both best distances from the
    // first floor on.
    best.Reset();
    StartProfile();
    const XObjectPointerArray &floors =
        m_Context->GetAttributeManager()->GetAttributeListPtr(m_FloorAttribute);
    for (int i = 0; i < floors.Size(); ++i) {
        auto *floor = static_cast<ZM3dEntity *>(floors[i]);
        if (!floor || floor == iExcludeFloor)
            continue;
        // The box first: it rejects most floors without touching their meshes.
        if (OutOfReach(floor->GetBoundingBox(FALSE), iPosition, best))
            continue;
        // A floor set to box geometry also needs a mesh with faces, as its local box comes from
        // the mesh.
        ZMMesh *mesh = floor->GetCurrentMesh();
        if (!mesh || mesh->GetFaceCount() == 0)
            continue;
        int geometry = ZMFLOOR_FACES;
        BOOL firstContact = FALSE;
        ReadFloorAttribute(floor, &geometry, nullptr, nullptr, nullptr, &firstContact);
        FloorPoint hit;
        // A geometry value other than ZMFLOOR_BOX is treated as faces.
        const BOOL met = geometry == ZMFLOOR_BOX ? HitBox(floor, mesh, iPosition, hit)
                                                 : HitFaces(floor, mesh, iPosition, firstContact, hit);
        if (!met)
            continue;
        // Positive means the floor is above the point. A floor at exactly the point's height gives
        // 0 and counts as below.
        const float diff = hit.m_Point.y - iPosition.y;
        FloorHit found = {floor->GetID(), hit.m_Face, hit.m_Normal, diff};
        // Both comparisons are strict, so of two floors at the same height the earlier in the list
        // is kept.
        if (diff > 0 && diff < best.m_Up.m_Distance)
            best.m_Up = found;
        else if (diff <= 0 && diff > best.m_Down.m_Distance)
            best.m_Down = found;
    }
    StopProfile();
    if (!best.m_Up.m_Floor)
        return best.m_Down.m_Floor ? ZMFLOOR_DOWN : ZMFLOOR_NOFLOOR;
    if (!best.m_Down.m_Floor)
        return ZMFLOOR_UP;
    // The smaller gap wins and a tie goes up: -2 and 3 give ZMFLOOR_DOWN, -2 and 2 give
    // ZMFLOOR_UP.
    return -best.m_Down.m_Distance < best.m_Up.m_Distance ? ZMFLOOR_DOWN : ZMFLOOR_UP;
}

BOOL FloorManagerImpl::HitBox(ZM3dEntity *iFloor, ZMMesh *iMesh, const YxVector &iPosition,
                              FloorPoint &oHit) {
    const YxRay line = LocalLine(iFloor, iPosition);
    YxVector entry, normal;
    if (!YxIntersect::LineBox(line, iMesh->GetLocalBox(), entry, nullptr, &normal))
        return FALSE;
    iFloor->Transform(&oHit.m_Point, &entry);
    iFloor->TransformVector(&oHit.m_Normal, &normal);
    // The transform can carry the floor's scale into the normal, so it is brought back to unit
    // length.
    oHit.m_Normal = Normalize(oHit.m_Normal);
    // A box hit has no mesh face of its own and reports index 0.
    oHit.m_Face = 0;
    return TRUE;
}

// Works in the floor's local frame, so the vertices need no transform; only the kept point and
// normal are taken to world space at the end. Cheap tests come first: projected extent, then
// slope, then the exact line and face intersection.
BOOL FloorManagerImpl::HitFaces(ZM3dEntity *iFloor, ZMMesh *iMesh, const YxVector &iPosition,
                                BOOL iFirstContact, FloorPoint &oHit) {
    YxRay line = LocalLine(iFloor, iPosition);
    line.m_Direction = Normalize(line.m_Direction);
    const YxVector &up = line.m_Direction;
    // The two other axes follow cyclically: axis 1 gives u = 2 and v = 0.
    const int axis = DominantAxis(up), u = (axis + 1) % 3, v = (axis + 2) % 3;

    const YxBbox &box = iMesh->GetLocalBox();
    YxVector across(0, 0, 0), top, bottom;
    // The line is cut at the box's two planes across the dominant axis, where its direction has
    // its largest component and so is not parallel to them.
    across[axis] = 1;
    float t;
    YxIntersect::LinePlane(line, YxPlane(across, -box.Max[axis]), top, t);
    YxIntersect::LinePlane(line, YxPlane(across, -box.Min[axis]), bottom, t);
    // For an upright floor top and bottom coincide on u and v, and the interval shrinks to a
    // single value; a tilted floor widens it.
    const Interval onU = {std::min(top[u], bottom[u]), std::max(top[u], bottom[u])};
    const Interval onV = {std::min(top[v], bottom[v]), std::max(top[v], bottom[v])};

    ZMDWORD positionStride = 0, normalStride = 0;
    const BYTE *positions = static_cast<const BYTE *>(iMesh->GetPositionsPtr(&positionStride));
    const BYTE *normals = static_cast<const BYTE *>(iMesh->GetFaceNormalsPtr(&normalStride));
    const WORD *indices = iMesh->GetFacesIndices();
    auto vertex = [&](WORD iIndex) -> const YxVector & {
        // Strides are in bytes, so the offset is applied to a byte pointer before the cast.
        return *reinterpret_cast<const YxVector *>(positions + iIndex * positionStride);
    };

    int kept = -1;
    float nearest = kFarAway;
    YxVector keptPoint;
    const int faces = iMesh->GetFaceCount();
    for (int f = 0; f < faces; ++f) {
        const YxVector &a = vertex(indices[3 * f]), &b = vertex(indices[3 * f + 1]),
                       &c = vertex(indices[3 * f + 2]);
        if (!onU.Overlaps(a[u], b[u], c[u]) || !onV.Overlaps(a[v], b[v], c[v]))
            continue;
        const YxVector &normal = *reinterpret_cast<const YxVector *>(normals + f * normalStride);
        // With both vectors of unit length the dot product is the cosine of the slope. A limit of
        // 0.5 would keep faces tilted up to 60 degrees from the world's up direction.
        if (DotProduct(up, normal) < m_LimitCosine)
            continue;
        YxVector point;
        float distance;
        if (!YxIntersect::LineFace(line, a, b, c, normal, point, distance))
            continue;
        // The distance is signed along the line, so its absolute value ranks faces above and below
        // together: after -3, a face at 2 replaces it. With iFirstContact the first face hit in
        // mesh order is taken, even if a later one is nearer.
        if (iFirstContact || std::fabs(distance) < nearest) {
            kept = f;
            keptPoint = point;
            nearest = std::fabs(distance);
            if (iFirstContact)
                break;
        }
    }
    if (kept < 0)
        return FALSE;
    const YxVector &normal = *reinterpret_cast<const YxVector *>(normals + kept * normalStride);
    iFloor->TransformVector(&oHit.m_Normal, &normal);
    oHit.m_Normal = Normalize(oHit.m_Normal);
    iFloor->Transform(&oHit.m_Point, &keptPoint);
    oHit.m_Face = kept;
    return TRUE;
}

ZM_FLOORNEAREST FloorManagerImpl::GetNearestFloor(const YxVector &iPosition, ZM3dEntity **oFloor,
                                                  int *oFaceIndex, YxVector *oNormal, float *oDistance,
                                                  ZM3dEntity *iExcludeFloor) {
    FloorNearestInfo info;
    const auto code = static_cast<ZM_FLOORNEAREST>(GetNearestFloors(iPosition, &info, iExcludeFloor));
    // Stands in when no floor is found, so that the outputs get a null entity, face -1, a zero
    // normal and kFarAway.
    FloorHit none = {0, -1, YxVector(0, 0, 0), kFarAway};
    const FloorHit &hit = code == ZMFLOOR_DOWN ? info.m_Down : code == ZMFLOOR_UP ? info.m_Up : none;
    // Hits hold object IDs, not pointers, so the entity is looked up in the context here. Each
    // output is optional and skipped when null.
    if (oFloor)
        *oFloor = static_cast<ZM3dEntity *>(hit.m_Floor ? m_Context->GetObject(hit.m_Floor) : nullptr);
    if (oFaceIndex)
        *oFaceIndex = hit.m_FaceIndex;
    if (oNormal)
        *oNormal = hit.m_Normal;
    if (oDistance)
        *oDistance = hit.m_Distance;
    return code;
}
