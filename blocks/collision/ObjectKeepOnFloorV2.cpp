// "Object Keep On Floor V2": every frame between "On" and "Off" the base of
// a 3D entity goes onto the nearest floor plus an altitude, optionally
// tilted to the slope, and optionally kept from leaving the floors by
// sliding it back along the outer edge it crossed. The entity is either one
// point, the bottom centre of its box, or its box's four bottom corners.

#include "blocks/collision/CollisionBlocks_internal.h"
#include "blocks/collision/CollisionLibrary.h"
#include "blocks/collision/FloorBlocks.h"
#include "blocks/collision/FloorManager.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "foundation/geometry/YxIntersect.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Collision {

namespace {

// Does one frame of a floor constraint and asks for the next until "Off" arrives or the target is
// missing. StartFrame reads the inputs into a Frame; point mode then makes one floor query and box
// mode four, with a mask bit for each corner over no floor. On hits the entity moves by the signed
// distance. On misses the boundary code follows the way from the previous frame's place to the
// present one and slides the entity along the floor edge it crossed. WriteOutputs has the engine
// keep the previous matrix that this needs.
enum { kOn, kOff };
enum { kExitOn, kExitOff, kTouchedFloorLimits };
enum { kFollowInclination, kAltitude, kHierarchy, kKeepInBoundary, kDetectionOffset, kAttenuation };
enum { kFloorOutput, kFloorTypeOutput, kFloorSlopeOutput, kOldDistanceOutput };
// Values of the Object Extents setting; the callback picks the behavior function by them.
enum { kPointExtents = 1, kBoxExtents = 2 };
constexpr int kObjectExtents = 0;

// Size of the face array in NearestCrossing. Collecting stops at this count, so faces after the
// 64th overlap are not looked at.
constexpr int kCrossedFaces = 64;
// Bounds the slide-and-probe rounds of one frame in both modes, so a corner that keeps landing off
// the floor cannot hold the frame for ever.
constexpr int kRounds = 8;
constexpr float kNoCrossing = 10000000.0f;
// Compared with squared distances, so it stands for about 316 units. kNoCrossing lies above it,
// which makes a face without a crossing fail the same test.
constexpr float kCrossingLimit = 100000.0f;
// Slack on both ends of an edge's x range: an edge from x 2 to 5 takes crossings from 1.999 to
// 5.001, so rounding does not lose one at a corner.
constexpr float kEdgeMargin = 0.001f;
// Lies far below the distances expected of a floor, so the first hit taken replaces it.
constexpr float kNoBest = -1000000000.0f;
// The box's bottom corners in corner order, with their bits in the mask.
constexpr int kBottom[4] = {0, 1, 4, 5};

// This frame's reading of the parameters.
struct Frame {
    ZMBehavior *block;
    ZM3dEntity *entity;
    FloorManager *floors;
    BOOL follow;
    float altitude;
    // The opposite of the Hierarchy input: TRUE there gives FALSE here.
    BOOL keepChildren;
    BOOL keepInBoundary;
    float offset;
    // Share of the floor's normal in the new up vector, the rest being the old up. Only point mode
    // uses it; box mode gets a fixed 0.9.
    float attenuation;
};

// A floor query: the record and which of its hits is the nearer.
struct Query {
    FloorNearestInfo record;
    int result = ZMFLOOR_NOFLOOR;

    // Anything but ZMFLOOR_UP gives the lower floor, ZMFLOOR_NOFLOOR included, so test the result
    // before using the hit. The distance in it is signed: added to the height of the probed point
    // it gives the floor's height.
    FloorHit &Hit() { return result == ZMFLOOR_UP ? record.m_Up : record.m_Down; }
};

Query Probe(FloorManager *iFloors, const YxVector &iPoint) {
    Query query;
    query.result = iFloors->GetNearestFloors(iPoint, &query.record);
    return query;
}

YxVector BottomCenter(const YxBbox &iBox) {
    return YxVector((iBox.Max.x + iBox.Min.x) * 0.5f, iBox.Min.y, (iBox.Max.z + iBox.Min.z) * 0.5f);
}

// Null when the id names no 3D entity; CollectCrossedFloorFaces takes that as a floor without
// faces.
ZM3dEntity *FloorEntity(ZMContext *iContext, ZM_ID iFloor) {
    return dynamic_cast<ZM3dEntity *>(iContext->GetObject(iFloor));
}

// The two coordinates of the plane the floor's up vector is most nearly
// normal to.
std::array<int, 2> FloorPlaneAxes(ZM3dEntity *iFloor) {
    YxVector direction, up;
    iFloor->GetOrientation(&direction, &up);
    const float x = std::fabs(up.x), y = std::fabs(up.y), z = std::fabs(up.z);
    // The largest part of up names the axis to drop. An up of (0.1, 0.99, 0) is mostly y and
    // leaves x and z, {0, 2}; a tie of x and y falls to the next test and leaves y and z.
    if (z > x && z > y)
        return {0, 1};
    if (y <= x)
        return {1, 2};
    return {0, 2};
}

} // namespace

// Gathers the faces whose bounding rectangle, seen along the floor's up axis, overlaps that of the
// segment from iA to iB. This is a coarse filter: a face can be listed although the segment misses
// it, and FindFloorEdgeCrossing decides. A null floor, or one without mesh data, gives 0 faces.
int CollectCrossedFloorFaces(ZM3dEntity *iFloor, const YxVector &iA, const YxVector &iB, int *oFaces,
                             int iCapacity) {
    ZMMesh *mesh = iFloor ? iFloor->GetCurrentMesh() : nullptr;
    if (!mesh)
        return 0;
    ZMDWORD stride = 0;
    const auto *positions = static_cast<const BYTE *>(mesh->GetPositionsPtr(&stride));
    const WORD *faces = mesh->GetFacesIndices();
    if (!positions || !faces)
        return 0;
    YxVector a, b;
    // The two points go into the floor's own space, which spares transforming all of the mesh's
    // vertices.
    iFloor->InverseTransform(&a, &iA);
    iFloor->InverseTransform(&b, &iB);
    const auto [u, v] = FloorPlaneAxes(iFloor);
    const float segment[4] = {std::min(a[u], b[u]), std::max(a[u], b[u]), std::min(a[v], b[v]),
                              std::max(a[v], b[v])};
    int count = 0;
    // The count is tested ahead of each face, so oFaces is never written past iCapacity.
    for (int f = 0; f < mesh->GetFaceCount() && count < iCapacity; ++f) {
        float face[4] = {1e30f, -1e30f, 1e30f, -1e30f};
        for (int corner = 0; corner < 3; ++corner) {
            // The stride is in bytes, hence the byte pointer; each face takes three consecutive
            // indices.
            const auto &p = *reinterpret_cast<const YxVector *>(positions + stride * faces[3 * f + corner]);
            face[0] = std::min(face[0], p[u]);
            face[1] = std::max(face[1], p[u]);
            face[2] = std::min(face[2], p[v]);
            face[3] = std::max(face[3], p[v]);
        }
        // Touching counts as overlap. A segment over u 0 to 2 and v 0 to 1 meets a face over u 1
        // to 3 and v 0.5 to 2, since 1 <= 2, 0 <= 3, 0.5 <= 1 and 0 <= 2.
        if (face[0] <= segment[1] && segment[0] <= face[1] && face[2] <= segment[3] && segment[2] <= face[3])
            oFaces[count++] = f;
    }
    return count;
}

// Looks for the place where the way from iA to iB passes one of the face's edges and returns its
// squared distance to iB. When no edge is passed it returns kNoCrossing and leaves the three
// results unwritten. The floor must have a mesh and iFace must be one of its faces, as the indices
// from CollectCrossedFloorFaces are.
float FindFloorEdgeCrossing(ZM3dEntity *iFloor, const YxVector &iA, const YxVector &iB, int iFace,
                            YxVector *oCrossing, YxVector *oStart, YxVector *oEnd) {
    ZMMesh *mesh = iFloor->GetCurrentMesh();
    int indices[3] = {0, 0, 0};
    mesh->GetFaceVertexIndex(iFace, indices[0], indices[1], indices[2]);
    ZMDWORD stride = 0;
    const auto *positions = static_cast<const BYTE *>(mesh->GetPositionsPtr(&stride));
    YxVector v[3];
    for (int i = 0; i < 3; ++i)
        iFloor->Transform(&v[i], reinterpret_cast<const YxVector *>(positions + stride * indices[i]));
    const int edges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    float best = kNoCrossing;
    for (const auto &edge : edges) {
        const YxVector &va = v[edge[0]], &vb = v[edge[1]];
        // The vertical plane through the edge; an upright edge has none.
        const YxVector across(vb.z - va.z, 0, va.x - vb.x);
        if (!(Magnitude(across) > 0))
            continue;
        YxPlane plane;
        // The normal lies flat and at right angles to the edge, so the plane stands upright
        // through it. The edge is thus found whatever the height of the segment above or below it.
        plane.Create(Normalize(across), va);
        YxVector crossing;
        float along = 0;
        if (!YxIntersect::SegmentPlane(YxRay(iA, iB), plane, crossing, along))
            continue;
        if (crossing.x < std::min(va.x, vb.x) - kEdgeMargin ||
            crossing.x > std::max(va.x, vb.x) + kEdgeMargin)
            continue;
        // Measured from the segment's end, so the last edge passed wins. On a way from x 0 to 10
        // with edges at 4 and 7 the values are 36 and 9, and 7 is kept; edges passed earlier are
        // more likely to lie between two faces of the floor.
        const float value = SquareMagnitude(crossing - iB);
        if (value < best) {
            best = value;
            *oCrossing = crossing;
            *oStart = va;
            *oEnd = vb;
        }
    }
    return best;
}

namespace {

// A crossing of a segment with a face edge's vertical plane: its squared
// distance to the segment's end, the point and the edge.
struct Crossing {
    // Starting at the limit makes the comparison in NearestCrossing reject far crossings and
    // kNoCrossing alike.
    float value = kCrossingLimit;
    YxVector point, start, end;
};

// kNoFaces when the segment passes over no face at all, kNoEdge when the
// faces it passes over give no crossing below the limit.
enum CrossingSearch { kNoFaces, kNoEdge, kFound };

// Goes over all the collected faces and keeps the crossing nearest to iB. *oBest is written only
// with kFound. A null floor or one without a mesh collects no faces and so gives kNoFaces.
CrossingSearch NearestCrossing(ZM3dEntity *iFloor, const YxVector &iA, const YxVector &iB, Crossing *oBest) {
    int faces[kCrossedFaces];
    const int count = CollectCrossedFloorFaces(iFloor, iA, iB, faces, kCrossedFaces);
    if (count == 0)
        return kNoFaces;
    Crossing best;
    for (int i = 0; i < count; ++i) {
        Crossing c;
        c.value = FindFloorEdgeCrossing(iFloor, iA, iB, faces[i], &c.point, &c.start, &c.end);
        if (c.value < best.value)
            best = c;
    }
    if (!(best.value < kCrossingLimit))
        return kNoEdge;
    *oBest = best;
    return kFound;
}

// The foot of iPoint on the crossed edge's line.
YxVector FootOnEdge(const Crossing &iCrossing, const YxVector &iPoint) {
    const YxVector e = Normalize(iCrossing.end - iCrossing.start);
    return iCrossing.point + e * DotProduct(iPoint - iCrossing.point, e);
}

// Up turned to iUp, the direction kept as near as it can be.
void TurnUp(ZM3dEntity *iEntity, const YxVector &iUp, BOOL iKeepChildren) {
    // The first product gives a right vector square to iUp, the second a direction square to both.
    // With iUp (0, 1, 0) and direction (0, 0, 1) they are (1, 0, 0) and (0, 0, 1), so a level
    // entity is not turned. iUp must not be parallel to the direction, or the first product is
    // zero.
    YxVector direction, up, right;
    iEntity->GetOrientation(&direction, &up, &right);
    const YxVector r = Normalize(CrossProduct(iUp, direction));
    const YxVector d = Normalize(CrossProduct(r, iUp));
    iEntity->SetOrientation(&d, &iUp, &r, nullptr, iKeepChildren);
}

// The entity's world matrix of the previous frame, copied: setting the
// world matrix may change what the entity hands back.
YxMatrix LastFrame(ZM3dEntity *iEntity) {
    return iEntity->GetLastFrameMatrix();
}

// Ends both modes. Without a hit, type and slope go out as 0 and the floor output is not written.
void WriteOutputs(const Frame &iFrame, Query &ioHit, float iOldDistance) {
    ZMBehavior *block = iFrame.block;
    int type = 0;
    float slope = 0;
    if (ioHit.result != ZMFLOOR_NOFLOOR) {
        const FloorHit &hit = ioHit.Hit();
        WriteOutput(block, kFloorOutput, hit.m_Floor);
        iFrame.floors->ReadFloorAttribute(FloorEntity(block->GetContext(), hit.m_Floor), nullptr, nullptr,
                                          &type, nullptr, nullptr);
        // The angle between the normal and the vertical, in radians: a normal of (0.6, 0.8, 0)
        // gives acos(0.8), about 0.64. Rounding can lift y just above 1, where acos has no value,
        // hence the clamp.
        slope = std::acos(std::clamp(Normalize(hit.m_Normal).y, -1.0f, 1.0f));
    }
    WriteOutput(block, kFloorTypeOutput, type);
    WriteOutput(block, kFloorSlopeOutput, slope);
    WriteOutput(block, kOldDistanceOutput, iOldDistance);
    // The boundary code starts from the last-frame matrix, so the entity is told to keep it up to
    // date for the next frame.
    if (iFrame.keepInBoundary)
        iFrame.entity->SetFlags(iFrame.entity->GetFlags() | ZM_3DENTITY_UPDATELASTFRAME);
}

// The common start of both modes: FALSE when the frame's work is done and
// *oResult is what to return.
BOOL StartFrame(const ZMBehaviorContext &iContext, BOOL iAttenuation, Frame *oFrame, int *oResult) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity) {
        *oResult = ZMBR_TARGETERROR;
        return FALSE;
    }
    FloorManager *floors = FloorsOf(iContext);
    // Looked at before "On", so when both inputs are active the block stops.
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kExitOff);
        *oResult = ZMBR_OK;
        return FALSE;
    }
    if (TakeInput(block, kOn))
        block->ActivateOutput(kExitOn);
    *oResult = ZMBR_ACTIVATENEXTFRAME;
    // Without a floor manager nothing is moved, but the result already set asks for another frame,
    // so the block tries again.
    if (!floors)
        return FALSE;
    *oFrame = {block,
               entity,
               floors,
               ReadInput<BOOL>(block, kFollowInclination, FALSE),
               ReadInput(block, kAltitude, 0.0f),
               !ReadInput<BOOL>(block, kHierarchy, TRUE),
               ReadInput<BOOL>(block, kKeepInBoundary, FALSE),
               ReadInput(block, kDetectionOffset, 0.0f),
               iAttenuation ? ReadInput(block, kAttenuation, 0.9f) : 0.9f};
    return TRUE;
}

// ---------------------------------------------------------------------------
// Point mode

// No floor under the probe: back along the crossed edge from the previous
// probe, or to the previous frame's matrix when that had no floor either.
Query KeepPointInBoundary(const Frame &iFrame, const YxVector &iProbe) {
    ZM3dEntity *entity = iFrame.entity;
    // The present base without the offset: the end of the way on which the crossed edge is sought.
    YxVector b = BottomCenter(entity->GetBoundingBox(FALSE));
    const YxMatrix kept = entity->GetWorldMatrix();
    const YxMatrix last = LastFrame(entity);
    // The entity is put back into last frame's place only to have its world box computed there,
    // then returned. Both matrices were copied beforehand, as each is needed after the entity has
    // changed.
    entity->SetWorldMatrix(last);
    const YxBbox previousBox = entity->GetBoundingBox(FALSE);
    const YxVector previous = BottomCenter(previousBox) + YxVector(0, iFrame.offset, 0);
    entity->SetWorldMatrix(kept);

    Query query = Probe(iFrame.floors, previous);
    if (query.result == ZMFLOOR_NOFLOOR) {
        entity->SetWorldMatrix(last, FALSE);
        return query;
    }
    // The edge is sought on the floor the entity came from, since there is none under it now.
    ZM3dEntity *floor = FloorEntity(iFrame.block->GetContext(), query.Hit().m_Floor);
    for (int round = 0; round < kRounds; ++round) {
        Crossing crossing;
        const CrossingSearch search = NearestCrossing(floor, previous, b, &crossing);
        if (search == kNoFaces)
            break;
        // The second term pulls the point back by a hundredth of the frame's movement, so that it
        // lands inside the edge and not on it: 5 units of movement give 0.05. Both probes carry
        // the offset, so it cancels out. If no edge was found, the previous place is used.
        const YxVector x =
            search == kFound ? FootOnEdge(crossing, b) + (previous - iProbe) * 0.01f : previous;
        b = YxVector(x.x, previousBox.Min.y, x.z);
        // Sliding along one edge can carry the point over another, so each new place is probed and
        // the next round starts from it.
        query = Probe(iFrame.floors, b);
        if (query.result != ZMFLOOR_NOFLOOR)
            break;
    }
    YxVector normal;
    if (query.result != ZMFLOOR_NOFLOOR) {
        b.y += query.Hit().m_Distance + iFrame.offset + iFrame.altitude;
        normal = Normalize(query.Hit().m_Normal);
    }
    // Lifts the point from the base by half the box's height; a box from y 1 to 5 adds 2.
    b.y += (previousBox.Max.y - previousBox.Min.y) * 0.5f;
    entity->SetPosition(&b, nullptr, iFrame.keepChildren);
    // Here the floor's normal is used in full; the attenuation applies only when the floor was
    // found at once.
    if (iFrame.follow && query.result != ZMFLOOR_NOFLOOR)
        TurnUp(entity, normal, iFrame.keepChildren);
    return query;
}

// ---------------------------------------------------------------------------
// Box mode

struct Corners {
    YxVector at[8];
    Query queries[4];
};

// Each bottom corner raised by the offset on all three axes for its query,
// the distances given back from the corner itself; the mask of corners
// without floor.
int ProbeBottomCorners(FloorManager *iFloors, YxVector *ioCorners, Query *oQueries, float iOffset) {
    // Bit i stands for corner kBottom[i], not for corner i: with corners 1 and 5 over no floor,
    // bits 1 and 3 are set and the mask is 10.
    int mask = 0;
    const YxVector raise(iOffset, iOffset, iOffset);
    for (int i = 0; i < 4; ++i) {
        YxVector &corner = ioCorners[kBottom[i]];
        corner += raise;
        oQueries[i] = Probe(iFloors, corner);
        if (oQueries[i].result == ZMFLOOR_UP)
            oQueries[i].record.m_Up.m_Distance -= iOffset;
        else if (oQueries[i].result == ZMFLOOR_DOWN)
            oQueries[i].record.m_Down.m_Distance -= iOffset;
        else
            mask |= 1 << i;
        corner = corner - raise;
    }
    return mask;
}

// The best corner distance, an upper floor taking over once one is seen.
struct Best {
    float distance = kNoBest;
    BOOL upperSeen = FALSE;

    // The largest signed distance wins, so the box rests on its highest contact: with lower floors
    // at -3 and -1 it goes down by 1, and no corner is pushed through the nearer floor. After an
    // upper floor has been taken, lower ones no longer count.
    void Take(const Query &iQuery) {
        if (iQuery.result == ZMFLOOR_UP && iQuery.record.m_Up.m_Distance > distance) {
            distance = iQuery.record.m_Up.m_Distance;
            upperSeen = TRUE;
        } else if (iQuery.result == ZMFLOOR_DOWN && !upperSeen &&
                   iQuery.record.m_Down.m_Distance > distance) {
            distance = iQuery.record.m_Down.m_Distance;
        }
    }
};

// The corners on their floors give the tilt; the entity rises by the best
// distance. The corners' up, for the output.
YxVector PlaceOnCorners(const Frame &iFrame, const YxVector *iCorners, float iBest) {
    const YxVector &c0 = iCorners[0], &c1 = iCorners[1], &c4 = iCorners[4], &c5 = iCorners[5];
    // Opposite edges are added because four corners on different floors need not lie in one plane.
    // If corners 1 and 5 of a box 2 units long stand 1 higher, the sum is (0, 2, 4) and the entity
    // tilts by half a unit per unit of length.
    const YxVector dz = Normalize((c1 - c0) + (c5 - c4));
    const YxVector dx = Normalize((c4 - c0) + (c5 - c1));
    const YxVector up = Normalize(CrossProduct(dz, dx));
    // The tilt is applied only when asked for, while up is returned in both cases for the slope
    // output.
    if (iFrame.follow)
        iFrame.entity->SetOrientation(&dz, &up, nullptr, nullptr, iFrame.keepChildren);
    // Only the height changes: a best of -2 with offset 0 and altitude 0.5 moves the entity by
    // -1.5.
    iFrame.entity->Translate(0, iBest + iFrame.offset + iFrame.altitude, 0, nullptr, iFrame.keepChildren);
    return up;
}

// The outer edge that the corners over no floor crossed the farthest from
// their previous place; FALSE when none did.
BOOL FarthestCrossing(const Frame &iFrame, const Corners &iCurrent, const Corners &iPrevious, int iMask,
                      int *oCorner, Crossing *oCrossing) {
    ZMContext *context = iFrame.block->GetContext();
    float farthest = 0;
    BOOL found = FALSE;
    for (int i = 0; i < 4; ++i) {
        if (!(iMask & (1 << i)))
            continue;
        // A copy, since Hit() is not const and iPrevious is. Its result must be a hit, which
        // KeepBoxInBoundary makes sure of before the first call.
        Query previous = iPrevious.queries[i];
        ZM3dEntity *floor = FloorEntity(context, previous.Hit().m_Floor);
        if (!floor)
            continue;
        Crossing crossing;
        const CrossingSearch search =
            NearestCrossing(floor, iPrevious.at[kBottom[i]], iCurrent.at[kBottom[i]], &crossing);
        if (search == kNoFaces) {
            context->OutputToConsole("No Faces crossed", TRUE);
            break;
        }
        // The value is the squared distance from the crossing to the corner's present place, so
        // the corner that went furthest past its edge is chosen. Putting that one back first is
        // most likely to bring the others in too.
        if (search == kFound && crossing.value > farthest) {
            farthest = crossing.value;
            *oCorner = i;
            *oCrossing = crossing;
            found = TRUE;
        }
    }
    return found;
}

// Some corner over no floor: slid back along the crossed edges, round by
// round, onto the floors again.
// TRUE when the entity was placed, with its up; the hit for the outputs in
// *ioOutput when it changes.
BOOL KeepBoxInBoundary(const Frame &iFrame, Corners &ioCurrent, int iMask, Best &ioBest, YxVector *oUp,
                       Query *ioOutput) {
    ZM3dEntity *entity = iFrame.entity;
    const YxMatrix last = LastFrame(entity);
    Corners previous;
    // The local box is taken through last frame's matrix, so the entity need not be moved for this
    // as in point mode.
    entity->GetBoundingBox(TRUE).TransformTo(previous.at, last);
    for (int i = 0; i < 4; ++i) {
        previous.queries[i] = Probe(iFrame.floors, previous.at[kBottom[i]]);
        // Each of the four corners needs a floor to have come from. If one had none, no edge can
        // be looked for, and the entity stays where it is.
        if (previous.queries[i].result == ZMFLOOR_NOFLOOR) {
            *ioOutput = previous.queries[i];
            return FALSE;
        }
    }
    int mask = iMask;
    for (int rounds = 1;; ++rounds) {
        int corner = 0;
        Crossing crossing;
        // Each round corrects the worst corner and probes all four again, because the shift that
        // brings one corner in can take another one out.
        if (!FarthestCrossing(iFrame, ioCurrent, previous, mask, &corner, &crossing)) {
            iFrame.block->GetContext()->OutputToConsole("No Replacement found : replacing at the old one",
                                                        TRUE);
            entity->SetWorldMatrix(last, FALSE);
            ioCurrent = previous;
            // The previous corners all had floors, as tested above, so no corner is left to
            // correct.
            mask = 0;
        } else {
            const YxVector &now = ioCurrent.at[kBottom[corner]];
            // A tenth of the corner's movement is added back towards its previous place to get it
            // clear of the edge: from x 4 to 10 the pull is -0.6.
            const YxVector x = FootOnEdge(crossing, now) + (previous.at[kBottom[corner]] - now) * 0.1f;
            const YxVector shift = x - now;
            entity->Translate(&shift, nullptr, iFrame.keepChildren);
            // The box moves as a whole, so the shift found for one corner goes to all four. The
            // upper corners are not updated, as nothing after this reads them.
            for (int i = 0; i < 4; ++i)
                ioCurrent.at[kBottom[i]] += shift;
            mask = ProbeBottomCorners(iFrame.floors, ioCurrent.at, ioCurrent.queries, iFrame.offset);
        }
        if (rounds >= kRounds)
            return FALSE;
        if (mask == 0)
            break;
    }
    for (int i = 0; i < 4; ++i) {
        Query &query = ioCurrent.queries[i];
        if (query.result != ZMFLOOR_NOFLOOR)
            ioCurrent.at[kBottom[i]].y += query.Hit().m_Distance;
        ioBest.Take(query);
    }
    *oUp = PlaceOnCorners(iFrame, ioCurrent.at, ioBest.distance);
    *ioOutput = ioCurrent.queries[0];
    return TRUE;
}

} // namespace

// A hit moves the entity at once; a miss goes to KeepPointInBoundary, if wanted. Either way the
// block asks for the next frame.
int ObjectKeepOnFloorV2PointBehavior(const ZMBehaviorContext &iContext) {
    Frame frame;
    int result = ZMBR_OK;
    if (!StartFrame(iContext, TRUE, &frame, &result))
        return result;
    ZM3dEntity *entity = frame.entity;
    const YxVector probe = BottomCenter(entity->GetBoundingBox(FALSE)) + YxVector(0, frame.offset, 0);
    Query query = Probe(frame.floors, probe);
    if (query.result != ZMFLOOR_NOFLOOR) {
        YxVector position;
        entity->GetPosition(&position);
        // The probe lies above the base by the offset, so the offset is added to the distance
        // again. With the base at 3, offset 1, the floor at 0 and altitude 0.5, the distance is
        // -4, the shift -2.5 and the base ends at 0.5.
        position.y += query.Hit().m_Distance + frame.offset + frame.altitude;
        entity->SetPosition(&position, nullptr, frame.keepChildren);
        if (frame.follow) {
            YxVector direction, up, right;
            entity->GetOrientation(&direction, &up, &right);
            // Blends towards the slope instead of jumping to it: at 0.9, nine tenths of the normal
            // and one tenth of the old up, so the rest of a turn is made up over the next frames.
            TurnUp(entity, Normalize(query.Hit().m_Normal) * frame.attenuation + up * (1 - frame.attenuation),
                   frame.keepChildren);
        }
    } else {
        // Activated whether or not the entity is kept inside, so a graph can react to the border
        // by itself.
        frame.block->ActivateOutput(kTouchedFloorLimits);
        if (frame.keepInBoundary)
            query = KeepPointInBoundary(frame, probe);
    }
    WriteOutputs(frame, query, query.result == ZMFLOOR_NOFLOOR ? 0.0f : query.Hit().m_Distance);
    return ZMBR_ACTIVATENEXTFRAME;
}

// Probes the four bottom corners and sets each that has a floor onto it, so that PlaceOnCorners
// can read the tilt from their positions. A single corner over no floor is enough to leave that
// way and go to the boundary code.
int ObjectKeepOnFloorV2BoxBehavior(const ZMBehaviorContext &iContext) {
    Frame frame;
    int result = ZMBR_OK;
    if (!StartFrame(iContext, FALSE, &frame, &result))
        return result;
    Corners corners;
    frame.entity->GetBoundingBox(TRUE).TransformTo(corners.at, frame.entity->GetWorldMatrix());
    Best best;
    int mask = 0;
    for (int i = 0; i < 4; ++i) {
        YxVector &corner = corners.at[kBottom[i]];
        Query &query = corners.queries[i];
        query = Probe(frame.floors, corner + YxVector(0, frame.offset, 0));
        if (query.result == ZMFLOOR_NOFLOOR) {
            mask |= 1 << i;
            // The corner keeps its height and its bit marks it; it has no distance to offer to the
            // best.
            continue;
        }
        corner.y += frame.offset + query.Hit().m_Distance;
        best.Take(query);
    }
    // The last corner's hit stands for the box in the outputs unless KeepBoxInBoundary puts
    // another in its place.
    Query output = corners.queries[3];
    YxVector up;
    BOOL placed = FALSE;
    if (mask == 0) {
        up = PlaceOnCorners(frame, corners.at, best.distance);
        placed = TRUE;
    } else {
        frame.block->ActivateOutput(kTouchedFloorLimits);
        if (frame.keepInBoundary)
            placed = KeepBoxInBoundary(frame, corners, mask, best, &up, &output);
    }
    // The slope output is computed from this normal, so it then gives the tilt of the box over its
    // corners and not that of the one face hit.
    if (placed && output.result != ZMFLOOR_NOFLOOR)
        output.Hit().m_Normal = up;
    WriteOutputs(frame, output, best.distance);
    return ZMBR_ACTIVATENEXTFRAME;
}

// Chooses the mode on creation, on load and when the setting changes, so the behaviors need not
// read it each frame. A value that is neither of the two leaves the function as it was.
int ObjectKeepOnFloorV2Callback(const ZMBehaviorContext &iContext) {
    const ZMDWORD message = iContext.CallbackMessage;
    if (message != ZMBEHAVIOR_CALLBACK_CREATE && message != ZMBEHAVIOR_CALLBACK_LOAD &&
        message != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    const int extents = ReadLocal(block, kObjectExtents, int(kPointExtents));
    if (extents == kPointExtents)
        block->SetFunction(ObjectKeepOnFloorV2PointBehavior);
    else if (extents == kBoxExtents)
        block->SetFunction(ObjectKeepOnFloorV2BoxBehavior);
    return ZMBR_OK;
}

ZMObjectDeclaration *ObjectKeepOnFloorV2Declaration() {
    ZMObjectDeclaration *declaration =
        ZMCreateBlockDeclaration({ZMGUID(0, 0), "Zormanel", 0x10000}, "Object Keep On Floor V2",
                                 "Keeps a 3D entity on the floors, tilted to them and inside their borders.",
                                 "3D Transformations/Constraint", ZMGUID(0x3de853bd, 0x133d0d2e),
                                 ZMCID_3DENTITY, CreateObjectKeepOnFloorV2Prototype);
    // Both modes take their floors from this manager, so the declaration names it as needed.
    declaration->NeedManager(ZM_FLOORMANAGER_GUID);
    return declaration;
}

ZMERROR CreateObjectKeepOnFloorV2Prototype(ZMBehaviorPrototype **oPrototype) {
    // The order of the entries has to match the enums at the top, as inputs, outputs and the
    // setting are read by position. The point function given here agrees with the setting's
    // default and holds until the callback sets one.
    return MakePrototype({"Object Keep On Floor V2",
                          {"On", "Off"},
                          {"Exit On", "Exit Off", "Touched Floor Limits"},
                          {{kInput, "Follow Inclination", GUID_BOOL, "FALSE"},
                           {kInput, "Replacement Altitude", GUID_FLOAT, "0"},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"},
                           {kInput, "Keep In Floor Boundary", GUID_BOOL, "FALSE"},
                           {kInput, "Detection Offset", GUID_FLOAT, "0"},
                           {kInput, "Orientation Attenuation", GUID_PERCENTAGE, "90"},
                           {kOutput, "Floor", GUID_3DENTITY},
                           {kOutput, "Floor Type", GUID_INT, "0"},
                           {kOutput, "Floor Slope", GUID_ANGLE, "0"},
                           {kOutput, "Old Floor Distance", GUID_FLOAT, "0"},
                           {kSetting, "Object Extents", ZM_OBJECTEXTENTS_GUID, "Point"}},
                          kTargetable,
                          ObjectKeepOnFloorV2PointBehavior,
                          ObjectKeepOnFloorV2Callback},
                         oPrototype);
}

} // namespace Collision
