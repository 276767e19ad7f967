// The collision manager's queries: the swept detection of one entity, the
// collisions among all obstacles, the descriptions of impacts and the
// obstacles on a segment or in a corridor.

#include "blocks/collision/CollisionManagerImpl.h"

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMTimeManager.h"
#include "foundation/containers/XRange.h"
#include "foundation/geometry/YxIntersect.h"
#include "foundation/math/YxMatrixDecompose.h"
#include "render/animation/ZMAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/meshes/YxIntersectionDesc.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Detection and replacement precisions come from compositions: beyond this
// a sweep would stall the frame (and D + 1 would overflow).
constexpr int kMostSteps = 1024;
// Compared with squared distances in the entity's local space, so GetNearestVertex reaches about
// 3162 units (the square root of 10000000) and answers -1 when no vertex is nearer.
constexpr float kFarVertex = 10000000.0f;
constexpr float kNoHitYet = 1e30f;

// Brings a requested step count into 0 to kMostSteps: -3 becomes 0, 5000 becomes 1024.
// DetectCollision relies on it before adding one.
int Steps(int iPrecision) {
    return std::clamp(iPrecision, 0, kMostSteps);
}

ZM_ID IdOf(ZM3dEntity *iEntity) {
    return iEntity ? iEntity->GetID() : 0;
}

YxVector WorldVertex(ZM3dEntity *iEntity, ZMMesh *iMesh, int iFace, int iCorner) {
    YxVector world;
    iEntity->Transform(&world, &iMesh->GetFaceVertex(iFace, iCorner));
    return world;
}

} // namespace

// ---------------------------------------------------------------------------
// One entity swept against the obstacles

int CollisionManagerImpl::ObstaclePrecision(ZM3dEntity *iObstacle, int iOverride) {
    // An override other than 0 wins. Without one the obstacle's described precision counts, with
    // the box test as the starting value.
    int precision = ZMCOLLISION_BOX;
    GetObstacleDescription(iObstacle, &precision, nullptr);
    return iOverride ? iOverride : precision;
}

// Chooses the pair test by the hierarchical flags. With both sides flagged, the outputs can name
// the two parts that met; with one flagged, only oTouched can be set; with neither, both stay null
// and FillImpactDesc describes the whole entities.
BOOL CollisionManagerImpl::SweepPairTest(ZM3dEntity *iEntity, int iPrecisionE, ZM3dEntity *iObstacle,
                                         int iPrecisionO, ZM3dEntity **oTouching, ZM3dEntity **oTouched) {
    const BOOL entityTree = (iEntity->GetFlags() & ZM_3DENTITY_HIERARCHICALOBSTACLE) != 0;
    const BOOL obstacleTree = (iObstacle->GetFlags() & ZM_3DENTITY_HIERARCHICALOBSTACLE) != 0;
    *oTouching = *oTouched = nullptr;
    if (entityTree && obstacleTree)
        return IsHierarchyInCollisionWithHierarchy(iEntity, iPrecisionE, iObstacle, iPrecisionO, oTouching,
                                                   oTouched);
    if (entityTree || obstacleTree) {
        ZM3dEntity *entity = iEntity;
        // A hierarchical character enters this test through its root body part; one without a root
        // part reports no hit.
        if (entityTree && ZMIsChildClassOf(iEntity, ZMCID_CHARACTER))
            entity = static_cast<ZMCharacter *>(iEntity)->GetRootBodyPart();
        *oTouched =
            entity ? IsInCollisionWithHierarchy(entity, iPrecisionE, iObstacle, iPrecisionO) : nullptr;
        return *oTouched != nullptr;
    }
    return IsInCollision(iEntity, iPrecisionE, iObstacle, iPrecisionO);
}

// A character that ran into something takes back its animation's last advance.
void CollisionManagerImpl::TakeBackAnimation(ZM3dEntity *iEntity) {
    if (!ZMIsChildClassOf(iEntity, ZMCID_CHARACTER))
        return;
    auto *character = static_cast<ZMCharacter *>(iEntity);
    ZMAnimation *animation = character->IsAutomaticProcess() ? character->GetActiveAnimation() : nullptr;
    if (!animation)
        return;
    const float step = animation->GetStep();
    if (animation->IsLinkedToFrameRate()) {
        // The negated delta makes GetNextFrame step back by the time the last frame took. The step
        // read above is put back once the frame is set.
        const float frame = animation->GetNextFrame(-m_Context->GetTimeManager()->GetLastDeltaTime());
        animation->SetFrame(frame);
        animation->CenterAnimation(frame);
        animation->SetCurrentStep(step);
    } else {
        // Steps run from 0 to 1 over the length: an animation that is not
        // linked to the frame rate advanced by one frame.
        const float frame = step * animation->GetLength();
        animation->SetFrame(frame - 1.0f);
        animation->CenterAnimation(frame);
    }
}

// Moves the entity through the frame in steps against each candidate and reports the first one
// hit, in broad-phase order rather than by distance. Halvings then look for a free place between
// the start and the hit. Both sides' matrices change during the tests and are back at their
// frame-end values on return; the replacement reaches the caller only through the impact
// description.
BOOL CollisionManagerImpl::DetectCollision(ZM3dEntity *iEntity, int iPrecision, int iReplacement,
                                           int iDetection, int iImpactFlags, ImpactDesc *oImpact) {
    if (!iEntity)
        return FALSE;
    const int detection = Steps(iDetection), replacement = Steps(iReplacement);
    const int precision = std::max(iPrecision, 0);
    m_BroadPhase.SweepMovingBoxes();

    const YxMatrix end = iEntity->GetWorldMatrix();
    YxMatrix start = end;
    int entityPrecision = ZMCOLLISION_BOX;
    const XArray<ZM3dEntity *> *found;
    // An entity that is itself an obstacle starts from StartMatrix and is queried as a member.
    // Another one is queried by its world box, widened by the box at its last-frame matrix if it
    // keeps one; if not, start stays equal to end.
    if (GetObstacleDescription(iEntity, &entityPrecision, nullptr)) {
        start = StartMatrix(iEntity);
        found = &m_BroadPhase.QueryMember(iEntity);
    } else {
        YxBbox box = iEntity->GetBoundingBox(FALSE);
        if (iEntity->GetFlags() & ZM_3DENTITY_UPDATELASTFRAME) {
            start = iEntity->GetLastFrameMatrix();
            YxBbox before;
            before.TransformFrom(iEntity->GetBoundingBox(TRUE), start);
            box.Merge(before);
        }
        found = &m_BroadPhase.QueryBox(box);
    }
    if (precision)
        entityPrecision = precision;
    if (found->Size() == 0)
        return FALSE;
    // The pair tests query nothing, but a copy keeps the candidates whatever they do.
    const XArray<ZM3dEntity *> candidates = *found;
    // -1 stands for no face. FillImpactDesc reads both members, so a value left by an earlier
    // query would be reported as this hit's face.
    m_LastTouchingFace = m_LastTouchedFace = -1;

    for (ZM3dEntity *obstacle : candidates) {
        const BOOL moving = obstacle->HasAttribute(m_MovingAttribute);
        const YxMatrix obstacleEnd = obstacle->GetWorldMatrix();
        const YxMatrix obstacleStart = moving ? StartMatrix(obstacle) : obstacleEnd;
        // Puts both sides at the same fraction t of their own paths, so that the test sees their
        // relative motion. The sweep passes the frame-end matrices as targets, the halvings those
        // of the step that hit.
        auto place = [&](float t, const YxMatrix &iTo, const YxMatrix &iObstacleTo, YxMatrix &oTried) {
            Yx3DInterpolateMatrix(t, oTried, start, iTo);
            iEntity->SetWorldMatrix(oTried);
            if (moving) {
                YxMatrix placed;
                Yx3DInterpolateMatrix(t, placed, obstacleStart, iObstacleTo);
                obstacle->SetWorldMatrix(placed);
            }
        };
        ZM3dEntity *touching = nullptr, *touched = nullptr;
        YxMatrix lastFree = start, tried;
        int hitStep = 0;
        // One step more than asked, so that the last lands on the frame end. With iDetection 3 the
        // tests run at 0.25, 0.5, 0.75 and 1; with 0 only the end is tested. The start is not
        // tested, but serves as the first lastFree.
        const int steps = detection + 1;
        for (int k = 1; k <= steps && !hitStep; ++k) {
            const int obstaclePrecision = ObstaclePrecision(obstacle, precision);
            place(float(k) / float(steps), end, obstacleEnd, tried);
            if (SweepPairTest(iEntity, entityPrecision, obstacle, obstaclePrecision, &touching, &touched))
                hitStep = k;
            else
                lastFree = tried;
        }
        if (!hitStep) {
            // The obstacle has to be back in place before the method goes on. The entity can wait:
            // the next place call sets it anew, and the end of the method restores it.
            if (moving)
                obstacle->SetWorldMatrix(obstacleEnd);
            continue;
        }
        TakeBackAnimation(iEntity);
        // Halvings between the start and the step that hit.
        const YxMatrix hitMatrix = tried;
        YxMatrix obstacleHit;
        // A moving obstacle has come only part of its way at the hit: at step 3 of 4 it stands at
        // 0.75 between its start and end. The halvings aim there to keep it in time with the
        // entity.
        Yx3DInterpolateMatrix(float(hitStep) / float(steps), obstacleHit, obstacleStart, obstacleEnd);
        YxMatrix replaced = lastFree;
        BOOL hit = TRUE;
        // s runs from the start (0) to the hit (1). The first try is at 0.5, and each later one
        // moves half as far as the one before, back after a hit and forward after a free place:
        // free at 0.5, hit at 0.75, then 0.625.
        float s = 1.0f, half = 0.5f;
        // Separate outputs, so that the halvings do not overwrite the parts found by the step that
        // hit.
        ZM3dEntity *ignoredTouching = nullptr, *ignoredTouched = nullptr;
        for (int r = 0; r < replacement; ++r) {
            s = hit ? s - half : s + half;
            place(s, hitMatrix, obstacleHit, tried);
            hit = SweepPairTest(iEntity, entityPrecision, obstacle, ObstaclePrecision(obstacle, precision),
                                &ignoredTouching, &ignoredTouched);
            half *= 0.5f;
            if (!hit)
                replaced = tried;
        }
        if (hit)
            replaced = lastFree;
        iEntity->SetWorldMatrix(end);
        if (moving)
            obstacle->SetWorldMatrix(obstacleEnd);
        FillImpactDesc(iImpactFlags, oImpact, iEntity, touching, obstacle, touched, replaced);
        return TRUE;
    }
    iEntity->SetWorldMatrix(end);
    return FALSE;
}

// ---------------------------------------------------------------------------
// All obstacles against one another

BOOL CollisionManagerImpl::TestObstaclePair(int iPrecision, ZM3dEntity *iA, ZM3dEntity *iB, int iImpactFlags,
                                            ImpactDesc *oImpact) {
    // A precision from the caller serves both sides and leaves the tree flags FALSE, so
    // hierarchies are then tested as single entities. Only 0 asks each obstacle for its own
    // precision and hierarchy setting.
    int precisionA = iPrecision, precisionB = iPrecision;
    BOOL treeA = FALSE, treeB = FALSE;
    if (!iPrecision) {
        GetObstacleDescription(iA, &precisionA, &treeA);
        GetObstacleDescription(iB, &precisionB, &treeB);
    }
    ZM3dEntity *touching = nullptr, *touched = nullptr;
    BOOL hit;
    if (treeA && treeB) {
        hit = IsHierarchyInCollisionWithHierarchy(iA, precisionA, iB, precisionB, &touching, &touched);
    } else if (treeA) {
        // With only A a hierarchy the arguments swap: B is tested against A's parts, and the part
        // found belongs to the touching side.
        touching = IsInCollisionWithHierarchy(iB, precisionB, iA, precisionA);
        hit = touching != nullptr;
    } else if (treeB) {
        touched = IsInCollisionWithHierarchy(iA, precisionA, iB, precisionB);
        hit = touched != nullptr;
    } else {
        hit = IsInCollision(iA, precisionA, iB, precisionB);
    }
    // Filled whether or not the pair met; DetectAllCollisions keeps the description only on a hit.
    // Nothing was moved here, so the replacement is the identity.
    FillImpactDesc(iImpactFlags, oImpact, iA, touching, iB, touched, YxMatrix::Identity());
    return hit;
}

// Tests the pairs that the broad phase finds overlapping and collects one impact for each pair
// that meets. The result is a member, so its contents last only until the next call clears it.
const XArray<ImpactDesc> &CollisionManagerImpl::DetectAllCollisions(int iPrecision, int iImpactFlags) {
    StartProfile();
    m_Impacts.Clear();
    m_BroadPhase.SweepMovingBoxes();
    const XArray<ObstaclePair> &pairs = m_BroadPhase.FindOverlappingPairs();
    m_Impacts.Reserve(pairs.Size());
    for (const ObstaclePair &pair : pairs) {
        auto *a = static_cast<ZM3dEntity *>(m_Context->GetObject(pair.m_First));
        auto *b = static_cast<ZM3dEntity *>(m_Context->GetObject(pair.m_Second));
        // Pairs carry ids, not pointers; one whose object the context does not find is passed
        // over.
        if (!a || !b)
            continue;
        // A pair met by boxes or lines finds no faces: it must not report
        // the faces of an earlier pair.
        m_LastTouchingFace = m_LastTouchedFace = -1;
        ImpactDesc impact{};
        if (TestObstaclePair(iPrecision, a, b, iImpactFlags, &impact))
            m_Impacts.PushBack(impact);
    }
    StopProfile();
    return m_Impacts;
}

// ---------------------------------------------------------------------------
// Impact descriptions

int CollisionManagerImpl::GetNearestVertex(ZM3dEntity *iEntity, const YxVector &iPoint) {
    // A null entity, no mesh or an empty mesh gives -1. FillImpactDesc checks for it before
    // projecting the touching vertex.
    ZMMesh *mesh = iEntity ? iEntity->GetCurrentMesh() : nullptr;
    if (!mesh || mesh->GetVertexCount() == 0)
        return -1;
    YxVector local;
    iEntity->InverseTransform(&local, &iPoint);
    int nearest = -1;
    float best = kFarVertex;
    for (int i = 0; i < mesh->GetVertexCount(); ++i) {
        YxVector position;
        mesh->GetVertexPosition(i, &position);
        const float distance = SquareMagnitude(position - local);
        // Strictly less: of equally near vertices the lowest index wins.
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

// The corner of the face nearest to the world point (the first of equals).
int CollisionManagerImpl::NearestFaceVertex(ZM3dEntity *iEntity, int iFace, const YxVector &iWorldPoint) {
    ZMMesh *mesh = iEntity->GetCurrentMesh();
    YxVector local;
    iEntity->InverseTransform(&local, &iWorldPoint);
    int corners[3];
    mesh->GetFaceVertexIndex(iFace, corners[0], corners[1], corners[2]);
    int nearest = corners[0];
    // A negative best means that no corner was measured yet, so the first is taken at any
    // distance.
    float best = -1;
    for (int corner : corners) {
        YxVector position;
        mesh->GetVertexPosition(corner, &position);
        const float distance = SquareMagnitude(position - local);
        if (best < 0 || distance < best) {
            best = distance;
            nearest = corner;
        }
    }
    return nearest;
}

// Where the two faces cross: the mean of the points where the edges of each
// meet the other.
BOOL CollisionManagerImpl::ImpactPoint(ZM3dEntity *iTouched, int iTouchedFace, ZM3dEntity *iTouching,
                                       int iTouchingFace, YxVector &oPoint) {
    ZM3dEntity *sides[2] = {iTouched, iTouching};
    const int faces[2] = {iTouchedFace, iTouchingFace};
    YxVector corners[2][3], normals[2];
    for (int s = 0; s < 2; ++s) {
        ZMMesh *mesh = sides[s]->GetCurrentMesh();
        for (int c = 0; c < 3; ++c)
            corners[s][c] = WorldVertex(sides[s], mesh, faces[s], c);
        normals[s] = CrossProduct(corners[s][1] - corners[s][0], corners[s][2] - corners[s][0]);
        if (SquareMagnitude(normals[s]) > 0)
            normals[s] = Normalize(normals[s]);
    }
    YxVector sum(0, 0, 0);
    int hits = 0;
    for (int s = 0; s < 2; ++s) {
        const YxVector *edge = corners[s], *other = corners[1 - s];
        // Three edges of each face against the other make six tests. Crossings at (0,0,0) and
        // (2,0,0) would give the point (1,0,0).
        for (int e = 0; e < 3; ++e) {
            YxVector point;
            float distance = 0;
            if (YxIntersect::SegmentFace(YxRay(edge[e], edge[(e + 1) % 3]), other[0], other[1], other[2],
                                         normals[1 - s], point, distance)) {
                sum = sum + point;
                ++hits;
            }
        }
    }
    // Without a crossing oPoint keeps its value, and the FALSE sends FillImpactDesc to its
    // fallback, the projected vertex.
    if (hits)
        oPoint = sum * (1.0f / float(hits));
    return hits > 0;
}

// Fields whose flags are not set mostly keep what the caller put there; the two entity ids and the
// face indices are written each time. The faces come from m_LastTouchedFace and
// m_LastTouchingFace, so this has to run before another pair is tested.
void CollisionManagerImpl::FillImpactDesc(int iImpactFlags, ImpactDesc *oImpact, ZM3dEntity *iEntity,
                                          ZM3dEntity *iTouching, ZM3dEntity *iObstacle, ZM3dEntity *iTouched,
                                          const YxMatrix &iReplacement) {
    if (!oImpact)
        return;
    const int flags = iImpactFlags;
    oImpact->m_Entity = IdOf(iEntity);
    oImpact->m_ObstacleTouched = IdOf(iObstacle);
    if (flags & SUBOBSTACLETOUCHED)
        oImpact->m_SubObstacleTouched = IdOf(iTouched);
    if (flags & OWNERENTITY)
        oImpact->m_OwnerEntity = IdOf(iTouching);
    ZM3dEntity *touched = iTouched ? iTouched : iObstacle;
    ZM3dEntity *touching = iTouching ? iTouching : iEntity;
    // The point and normal steps below read m_TouchedFace from the description, so their flags
    // fill it as well. They take the touching face from the member, so its field needs only its
    // own flag.
    oImpact->m_TouchedFace = flags & (TOUCHEDFACE | IMPACTPOINT | IMPACTNORMAL) ? m_LastTouchedFace : -1;
    oImpact->m_TouchingFace = flags & TOUCHINGFACE ? m_LastTouchingFace : -1;

    ZMMesh *touchedMesh = touched ? touched->GetCurrentMesh() : nullptr;
    ZMMesh *touchingMesh = touching ? touching->GetCurrentMesh() : nullptr;
    // Vertices, point and normal need a mesh on both sides; otherwise these fields stay as they
    // were.
    if (touchedMesh && touchingMesh) {
        const BOOL wantPoint = (flags & IMPACTPOINT) != 0;
        const BOOL pointDone =
            wantPoint && m_LastTouchedFace >= 0 && m_LastTouchingFace >= 0 &&
            ImpactPoint(touched, m_LastTouchedFace, touching, m_LastTouchingFace, oImpact->m_ImpactPoint);
        if (flags & TOUCHEDVERTEX) {
            YxVector center;
            touching->GetBaryCenter(&center);
            oImpact->m_TouchedVertex =
                oImpact->m_TouchedFace < 0
                    ? GetNearestVertex(touched, center)
                    : NearestFaceVertex(touched, oImpact->m_TouchedFace, oImpact->m_ImpactPoint);
        }
        // The fallback point is built from the touching vertex, so a missing point computes that
        // vertex even without TOUCHINGVERTEX.
        const BOOL pointMissing = wantPoint && !pointDone;
        if ((flags & TOUCHINGVERTEX) || pointMissing) {
            YxVector center;
            touched->GetBaryCenter(&center);
            oImpact->m_TouchingVertex =
                m_LastTouchingFace < 0
                    ? GetNearestVertex(touching, center)
                    : NearestFaceVertex(touching, m_LastTouchingFace, oImpact->m_ImpactPoint);
        }
        if (pointMissing && oImpact->m_TouchedFace >= 0 && oImpact->m_TouchingVertex >= 0 &&
            oImpact->m_TouchingVertex < touchingMesh->GetVertexCount()) {
            // The touching vertex dropped onto the touched face's plane.
            YxVector vertex, world, local;
            touchingMesh->GetVertexPosition(oImpact->m_TouchingVertex, &vertex);
            touching->Transform(&world, &vertex);
            touched->InverseTransform(&local, &world);
            const YxVector normal = Normalize(touchedMesh->GetFaceNormal(oImpact->m_TouchedFace));
            const YxVector &onFace = touchedMesh->GetFaceVertex(oImpact->m_TouchedFace, 0);
            // Takes off the height above the plane: with normal (0,1,0), onFace at y 1 and a
            // vertex at (2,3,4), the dot product is 2 and the result (2,1,4).
            const YxVector projected = local - normal * DotProduct(local - onFace, normal);
            touched->Transform(&oImpact->m_ImpactPoint, &projected);
        }
        if ((flags & IMPACTNORMAL) && oImpact->m_TouchedFace >= 0) {
            YxVector normal;
            touched->TransformVector(&normal, &touchedMesh->GetFaceNormal(oImpact->m_TouchedFace));
            // Scale in the world matrix can change the length, so the normal is made unit again; a
            // zero one has no direction and is left alone.
            oImpact->m_ImpactNormal = SquareMagnitude(normal) > 0 ? Normalize(normal) : normal;
        }
    }
    // DetectCollision passes the replacement it found, TestObstaclePair the identity.
    if (flags & IMPACTWORLDMATRIX)
        oImpact->m_ImpactWorldMatrix = iReplacement;
}

// ---------------------------------------------------------------------------
// Obstacles on a segment and in a corridor

ZM3dEntity *CollisionManagerImpl::ObstacleBetween(const YxVector &iPosition, const YxVector &iEnd, BOOL iFace,
                                                  BOOL iFirstContact, BOOL iIgnoreAlpha,
                                                  YxIntersectionDesc *oDesc) {
    // Matched by a StopProfile on both ways out of this method; a new return needs one too.
    StartProfile();
    m_BroadPhase.SweepMovingBoxes();
    YxBbox segmentBox;
    segmentBox.Merge(iPosition);
    segmentBox.Merge(iEnd);
    const XArray<ZM3dEntity *> candidates = m_BroadPhase.QueryBox(segmentBox);
    const YxRay segment(iPosition, iEnd);
    DWORD options = ZMRAYINTERSECTION_SEGMENT;
    if (iIgnoreAlpha)
        options |= ZMRAYINTERSECTION_IGNOREALPHA;
    if (iFirstContact)
        options |= ZMRAYINTERSECTION_FIRSTCONTACT;
    // Takes the segment into the candidate's local space and tests the local box there, which fits
    // a turned entity more closely than its world box does.
    auto crossesLocalBox = [&](ZM3dEntity *iCandidate) {
        YxRay local;
        segment.Transform(local, iCandidate->GetInverseWorldMatrix());
        return YxIntersect::SegmentBox(local, iCandidate->GetBoundingBox(TRUE)) != 0;
    };
    ZM3dEntity *found = nullptr;
    // First contact takes whichever candidate hits first in query order, not the nearest. With
    // iFace, oDesc goes straight to the ray test; in box mode it is not written.
    if (iFirstContact) {
        for (ZM3dEntity *candidate : candidates) {
            const BOOL hit = iFace ? YxIntersect::SegmentBox(segment, candidate->GetBoundingBox(FALSE)) &&
                                         candidate->RayIntersection(&iPosition, &iEnd, oDesc, nullptr,
                                                                    ZM_RAYINTERSECTION(options))
                                   : crossesLocalBox(candidate);
            if (hit) {
                found = candidate;
                break;
            }
        }
        StopProfile();
        return found;
    }
    // Nearest first: the candidates ordered by how far ahead of the start
    // their boxes begin along the segment.
    YxPlane ahead;
    const float length = segment.m_Direction.Magnitude();
    // A segment of zero length keeps its direction as it is, which avoids a division by zero.
    ahead.Create(length > 0 ? segment.m_Direction * (1.0f / length) : segment.m_Direction, iPosition);
    std::vector<std::pair<float, ZM3dEntity *>> ordered;
    for (ZM3dEntity *candidate : candidates)
        ordered.push_back(
            {ahead.Classify(candidate->GetBoundingBox(TRUE), candidate->GetWorldMatrix()), candidate});
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    float best = kNoHitYet;
    for (const auto &[key, candidate] : ordered) {
        // The keys ascend, so once a box begins beyond the best hit, no later one can be nearer.
        // Keys, entry distances and desc.Distance are all compared with best and have to share one
        // unit.
        if (found && key > best)
            break;
        // Box mode measures no hit distance: the first box crossed in this order is the answer,
        // and oDesc is not written.
        if (!iFace) {
            if (crossesLocalBox(candidate)) {
                found = candidate;
                break;
            }
            continue;
        }
        const YxBbox &world = candidate->GetBoundingBox(FALSE);
        if (!world.IsBoxInside(segmentBox)) {
            YxVector entry;
            if (!YxIntersect::SegmentBox(segment, world, entry))
                continue;
            // A box entered beyond the best hit cannot hold a nearer one, which spares the ray
            // test.
            if (found && Magnitude(entry - iPosition) > best)
                continue;
        }
        YxIntersectionDesc desc;
        // The strict comparison keeps the earlier of two equal hits. The local desc is copied out
        // only on an improvement, so oDesc ends with the nearest hit and is untouched when there
        // is none.
        if (candidate->RayIntersection(&iPosition, &iEnd, &desc, nullptr, ZM_RAYINTERSECTION(options)) &&
            desc.Distance < best) {
            best = desc.Distance;
            found = candidate;
            if (oDesc)
                *oDesc = desc;
        }
    }
    StopProfile();
    return found;
}

// Tells whether an obstacle stands in a corridor along the horizontal part of the move. The query
// box preselects; the candidates' oriented boxes are then tested against the corridor's.
BOOL CollisionManagerImpl::ObstacleBetween(const YxVector &iPosition, const YxVector &iEnd, float iWidth,
                                           float iHeight) {
    StartProfile();
    m_BroadPhase.SweepMovingBoxes();
    const YxVector low = Minimize(iPosition, iEnd), high = Maximize(iPosition, iEnd);
    const YxVector side(0.5f * iWidth, iHeight, 0.5f * iWidth);
    const XArray<ZM3dEntity *> &candidates = m_BroadPhase.QueryBox(YxBbox(low - side, high + side));
    // Height is left out: the corridor runs level at the start's height, even when the end lies
    // higher or lower.
    const float dx = iEnd.x - iPosition.x, dz = iEnd.z - iPosition.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    BOOL hit = FALSE;
    // A vertical move has no direction: the corridor has no length either,
    // and only the query box can answer.
    if (length > 0) {
        YxMatrix frame;
        frame.SetIdentity();
        // The rows are the corridor's axes, the third along the move. For a move of (3,0,4) the
        // length is 5, the third row (0.6,0,0.8) and the first (0.8,0,-0.6), at right angles to
        // it.
        frame[0] = YxVector4(dz / length, 0, -dx / length, 0);
        frame[1] = YxVector4(0, 1, 0, 0);
        frame[2] = YxVector4(dx / length, 0, dz / length, 0);
        frame[3] = YxVector4(iPosition.x, iPosition.y, iPosition.z, 1);
        const YxOBB corridor(YxBbox(YxVector(-iWidth, -iHeight, 0), YxVector(iWidth, iHeight, length)),
                             frame);
        for (ZM3dEntity *candidate : candidates)
            if (YxIntersect::OBBOBB(YxOBB(candidate->GetBoundingBox(TRUE), candidate->GetWorldMatrix()),
                                    corridor)) {
                hit = TRUE;
                break;
            }
    } else {
        // Any candidate from the query box counts as a hit here, without an oriented test.
        hit = candidates.Size() > 0;
    }
    StopProfile();
    return hit;
}
