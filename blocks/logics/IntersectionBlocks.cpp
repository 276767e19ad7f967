// The tests of what lies on a line: "Object Between" two entities,
// "Ray Intersection" against meshes and "Ray Box Intersection" against the
// boxes of a group's members.

#include "blocks/collision/CollisionManager.h"
#include "blocks/logics/LogicsLibrary.h"
#include "blocks/logics/Logics_internal.h"
#include "blocks/logics/SegmentTests_internal.h"
#include "blocks/logics/ValueBlocks_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "foundation/geometry/YxIntersect.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/meshes/YxIntersectionDesc.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>
#include <vector>

namespace Logics {

namespace {

// Copies the pointers, not the objects, so both obstacle sources come out as the same vector type
// and the test loop holds its own list.
std::vector<ZMObject *> Copy(const XObjectPointerArray &iObjects) {
    return std::vector<ZMObject *>(iObjects.Begin(), iObjects.End());
}

// An entity that is not set counts as standing at the world origin, so with Object 2 unset the
// tested segment ends at (0,0,0).
YxVector WorldPosition(ZM3dEntity *iEntity) {
    YxVector position(0, 0, 0);
    if (iEntity)
        iEntity->GetPosition(&position);
    return position;
}

// One infinite or NaN component is enough to fail the vector. ReadRay applies it to the origin;
// the direction is covered there by testing its length.
bool IsFinite(const YxVector &iV) {
    return std::isfinite(iV.x) && std::isfinite(iV.y) && std::isfinite(iV.z);
}

// "Object Between".
enum ObjectBetweenInputs { kObject1, kObject2, kPrecision, kOnlyObstacles };
// These two values must match the numbers in the "Intersection Precision Level" enumeration
// registered by the library, "Bounding Box=1,Face=2".
constexpr int kBoundingBox = 1;
constexpr int kFace = 2;
// Object Between blocks up to and including this version look for obstacles through the "Fixed
// Obstacle" attribute; later ones ask the collision manager.
constexpr ZMDWORD kAttributeObstaclesVersion = 0x00010000;

// Tells whether the world segment from iA to iB crosses a face of the candidate's current mesh. An
// entity without a mesh has no faces to hit, so it can block the segment only at bounding box
// precision.
bool FacesHit(ZM3dEntity *iCandidate, const YxVector &iA, const YxVector &iB) {
    ZMMesh *mesh = iCandidate->GetCurrentMesh();
    if (!mesh)
        return false;
    // The two end points are moved into the entity's frame once, which spares transforming three
    // vertices for each face.
    YxVector a, b;
    iCandidate->InverseTransform(&a, &iA);
    iCandidate->InverseTransform(&b, &iB);
    for (int face = 0; face < mesh->GetFaceCount(); ++face)
        if (SegmentHitsTriangle(a, b, mesh->GetFaceVertex(face, 0), mesh->GetFaceVertex(face, 1),
                                mesh->GetFaceVertex(face, 2)))
            return true;
    return false;
}

// Returns the first obstacle in list order, which need not be the one nearest to iA. The two
// skipped entities are the ends of the segment, which would otherwise block their own line. Null
// means that nothing was found.
ZM3dEntity *FirstObstacle(const std::vector<ZMObject *> &iCandidates, ZM3dEntity *iSkip1, ZM3dEntity *iSkip2,
                          int iPrecision, const YxVector &iA, const YxVector &iB) {
    for (ZMObject *object : iCandidates) {
        ZM3dEntity *candidate = ZM3dEntity::Cast(object);
        if (!candidate || candidate == iSkip1 || candidate == iSkip2)
            continue;
        // The box test comes first because it is cheap: the loop over the faces runs only for
        // candidates whose world box the segment crosses.
        if (!SegmentHitsBox(candidate->GetBoundingBox(FALSE), iA, iB))
            continue;
        // At bounding box precision the crossing above is already the answer, and the short
        // circuit keeps the mesh from being read.
        if (iPrecision == kBoundingBox || FacesHit(candidate, iA, iB))
            return candidate;
    }
    return nullptr;
}

// Lists the objects that carry the "Fixed Obstacle" attribute. If there is no attribute manager or
// the attribute type is not registered, the list is empty and the block answers that nothing lies
// between.
std::vector<ZMObject *> FixedObstacles(const ZMBehaviorContext &iContext) {
    ZMAttributeManager *attributes =
        iContext.AttributeManager ? iContext.AttributeManager : iContext.Context->GetAttributeManager();
    // The -1 stands for a missing manager too, so the single range check below covers both
    // failures.
    const int type = attributes ? attributes->GetAttributeTypeByName("Fixed Obstacle") : -1;
    return type >= 0 ? Copy(attributes->GetAttributeListPtr(type)) : std::vector<ZMObject *>();
}

// Sets both outputs on each call, so exactly one is active: output 0, "Yes", for an obstacle and
// output 1, "No", for a null one.
void Answer(ZMBehavior *iBlock, ZM3dEntity *iObstacle) {
    iBlock->ActivateOutput(0, iObstacle != nullptr);
    iBlock->ActivateOutput(1, iObstacle == nullptr);
}

// Reads both positions and the settings, then takes one of three sources of obstacles: the
// collision manager, the attribute's objects or the 3D objects of the context. Either way it
// finishes through Answer.
int ObjectBetweenBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZM3dEntity *first = InputEntity(block, kObject1);
    ZM3dEntity *second = InputEntity(block, kObject2);
    const YxVector a = WorldPosition(first);
    const YxVector b = WorldPosition(second);
    // The fallbacks here and on the next read repeat the prototype's defaults, "Face" and "TRUE";
    // change them together.
    const int precision = ReadInput<int>(block, kPrecision, kFace);
    const BOOL onlyObstacles = ReadInput<BOOL>(block, kOnlyObstacles, TRUE);
    // Only the test of obstacles depends on the version. With "Test Only Obstacles" off, old and
    // new blocks alike go on to the list of candidates below.
    if (onlyObstacles && block->GetVersion() > kAttributeObstaclesVersion) {
        auto *collisions =
            dynamic_cast<CollisionManager *>(iContext.Context->GetManagerByGuid(ZM_COLLISIONMANAGER_GUID));
        YxIntersectionDesc desc;
        // The manager gets the two positions, not the two entities. Without a collision manager
        // the result is null and the block answers "No".
        ZM3dEntity *obstacle =
            collisions ? collisions->ObstacleBetween(a, b, precision == kFace, FALSE, FALSE, &desc) : nullptr;
        // Written even when null, so this branch clears an obstacle left from an earlier run. The
        // branch below writes the output only on a find and otherwise keeps the old value.
        block->SetOutputParameterObject(0, obstacle);
        Answer(block, obstacle);
        return ZMBR_OK;
    }
    const std::vector<ZMObject *> candidates =
        onlyObstacles ? FixedObstacles(iContext)
                      : Copy(iContext.Context->GetObjectListByType(ZMCID_3DOBJECT, TRUE));
    ZM3dEntity *obstacle = FirstObstacle(candidates, first, second, precision, a, b);
    if (obstacle)
        block->SetOutputParameterObject(0, obstacle);
    Answer(block, obstacle);
    return ZMBR_OK;
}

// "Ray Intersection".
enum RayInputs { kOrigin, kDirection, kReferential, kDepth, kFilter };
// The values are output positions and must follow the order of the outputs in
// CreateRayIntersectionPrototype.
enum RayOutputs { kIntersected, kFaceIndex, kNearestVertex, kPoint, kNormal, kDistance, kBodyPart };
// Positions of the settings, in the order in which the prototype lists them.
enum RaySettings { kOutputUpdate, kSkipOwner, kSkipTransparent, kLocalOutput };

// The nearest hit so far along a ray from the origin in the unit direction.
struct RaySearch {
    // World coordinates, after any referential has been applied by ReadRay.
    YxVector origin;
    // Unit length once ReadRay has succeeded. SphereNearRay relies on this when it uses a dot
    // product as a distance.
    YxVector direction;
    float depth = 100.0f;
    ZMScene *scene = nullptr;
    bool skipTransparent = false;
    // Squared distance of the nearest hit. It starts as the squared depth, so a hit beyond the
    // depth loses like any farther hit: with a depth of 100 it starts at 10000, a hit at 60 lowers
    // it to 3600 and a later one at 80, being 6400, is refused.
    float best = 0.0f;
    // The object reported and the entity whose mesh was hit (a character's
    // body part, or the object itself).
    ZM3dEntity *object = nullptr;
    ZM3dEntity *hit = nullptr;
    // The point and normal in it are in the frame of hit, not of object, until ConvertHit is
    // applied to copies of them.
    YxIntersectionDesc desc;
};

// Tries the faces of iHit and keeps the result only if it is strictly nearer than the best so far.
// On a tie the earlier candidate stays. The search is left unchanged on a miss.
void Intersect(RaySearch &ioSearch, ZM3dEntity *iObject, ZM3dEntity *iHit) {
    YxIntersectionDesc desc;
    // A point one unit along the ray, which only gives its course; the depth is enforced by the
    // comparison with best.
    const YxVector end = ioSearch.origin + ioSearch.direction;
    if (iHit->RayIntersection(&ioSearch.origin, &end, &desc) <= 0)
        return;
    YxVector world;
    // The hit comes back in the entity's own frame. It must be taken to the world before distances
    // of different entities can be compared.
    iHit->Transform(&world, &desc.IntersectionPoint);
    const float distance = SquareMagnitude(world - ioSearch.origin);
    if (distance >= ioSearch.best)
        return;
    ioSearch.best = distance;
    ioSearch.object = iObject;
    ioSearch.hit = iHit;
    ioSearch.desc = desc;
}

// Tests the ray against the entity's world box. A result below zero means that the origin is
// inside the box, so any value but zero counts as a meeting.
bool RayMeetsBox(const RaySearch &iSearch, ZM3dEntity *iEntity) {
    const YxRay ray(iSearch.origin, iSearch.origin + iSearch.direction);
    return YxIntersect::RayBox(ray, iEntity->GetBoundingBox(FALSE)) != 0;
}

// The sphere around the entity must reach the ray within its depth before
// the box and the faces are tried.
bool SphereNearRay(const RaySearch &iSearch, ZM3dEntity *iEntity) {
    YxVector centre;
    iEntity->GetBaryCenter(&centre);
    const float radius = iEntity->GetRadius();
    const YxVector toCentre = centre - iSearch.origin;
    const float distance = toCentre.SquareMagnitude();
    const float reach = radius + iSearch.depth;
    // Compares squares to avoid a root. The negated form also rejects a NaN distance, which a
    // plain "greater or equal" would let through.
    if (!(distance < reach * reach))
        return false;
    const float along = toCentre.Dot(iSearch.direction);
    // The first part drops spheres wholly behind the origin; the second compares the squared
    // distance from the centre to the ray's line with the squared radius. For a ray along z from
    // the origin, a centre at (3,0,10) gives 109 - 100 = 9: radius 4 passes with 16, radius 2
    // fails with 4.
    return along + radius > 0.0f && distance - along * along < radius * radius;
}

// Runs the tests from cheap to costly: class and scene, visibility, sphere, box, then faces. Each
// hit goes through Intersect, so the order of the candidates matters only for ties.
void RayTestEntity(RaySearch &ioSearch, ZMObject *iObject) {
    ZM3dEntity *entity = ZM3dEntity::Cast(iObject);
    if (!entity || !entity->IsInScene(ioSearch.scene))
        return;
    if (ioSearch.skipTransparent && !entity->IsVisible())
        return;
    // Sprites go straight to the intersection, without the sphere and box tests.
    if (ZMIsChildClassOf(entity, ZMCID_SPRITE3D)) {
        Intersect(ioSearch, entity, entity);
        return;
    }
    if (!SphereNearRay(ioSearch, entity) || !RayMeetsBox(ioSearch, entity))
        return;
    // Matches the exact class only. An entity of a class derived from the character's is tested as
    // one object with its own mesh.
    auto *character = entity->GetClassID() == ZMCID_CHARACTER ? static_cast<ZMCharacter *>(entity) : nullptr;
    if (!character) {
        Intersect(ioSearch, entity, entity);
        return;
    }
    // The parts are tested one by one, each behind its own box, but the character is passed as the
    // object to report and the part as the entity hit.
    for (int i = character->GetBodyPartCount() - 1; i >= 0; --i)
        if (ZMBodyPart *part = character->GetBodyPart(i); part && RayMeetsBox(ioSearch, part))
            Intersect(ioSearch, character, part);
}

// A filter group replaces the search of the context entirely, so an empty group gives no
// candidates. Without one, the objects of three classes are gathered.
std::vector<ZMObject *> RayCandidates(ZMBehavior *iBlock, ZMContext *iContext) {
    if (ZMGroup *filter = ZMGroup::Cast(iBlock->GetInputParameterObject(kFilter))) {
        std::vector<ZMObject *> members;
        for (int i = 0; i < filter->GetObjectCount(); ++i)
            members.push_back(filter->GetObject(i));
        return members;
    }
    std::vector<ZMObject *> candidates;
    // Each class has its own list of ids, which may be missing; the ids are turned into pointers
    // here.
    for (ZM_CLASSID type :
         {ZM_CLASSID(ZMCID_3DOBJECT), ZM_CLASSID(ZMCID_CHARACTER), ZM_CLASSID(ZMCID_SPRITE3D)})
        if (const XArray<ZM_ID> *ids = iContext->GetObjectsListByClassID(type))
            for (int i = 0; i < ids->Size(); ++i)
                candidates.push_back(iContext->GetObject((*ids)[i]));
    return candidates;
}

// Returns the mesh index of the face's corner closest to iPoint, which must be in the mesh's own
// frame like the vertices. The caller must have checked that iFace is in range.
int NearestVertex(ZMMesh *iMesh, int iFace, const YxVector &iPoint) {
    int vertices[3];
    iMesh->GetFaceVertexIndex(iFace, vertices[0], vertices[1], vertices[2]);
    int nearest = vertices[0];
    // No squared distance is negative, so -1 marks that nothing has been measured yet and the
    // first corner is always taken. Equal distances keep the earlier corner.
    float best = -1.0f;
    for (int vertex : vertices) {
        YxVector position;
        iMesh->GetVertexPosition(vertex, &position);
        const float distance = SquareMagnitude(position - iPoint);
        if (best < 0.0f || distance < best) {
            best = distance;
            nearest = vertex;
        }
    }
    return nearest;
}

// The hit point and normal in the world, or in the entity's frame.
void ConvertHit(ZM3dEntity *iEntity, bool iLocal, YxVector &ioPoint, YxVector &ioNormal) {
    if (iLocal)
        return;
    YxVector point, normal;
    iEntity->Transform(&point, &ioPoint);
    // Scaling can change the length of the normal, so it is brought back to unit length below.
    iEntity->TransformVector(&normal, &ioNormal);
    // A mesh without normals gives a zero one, kept rather than made NaN.
    if (normal.SquareMagnitude() > 0.0f)
        normal.Normalize();
    ioPoint = point;
    ioNormal = normal;
}

// Call only after a hit, as iSearch.hit is used without a check. The object is written whatever
// the settings; "Output Param Update" decides whether the other outputs follow or keep their old
// values.
void WriteRayHit(ZMBehavior *iBlock, const RaySearch &iSearch) {
    iBlock->SetOutputParameterObject(kIntersected, iSearch.object);
    if (!ReadLocal<BOOL>(iBlock, kOutputUpdate, TRUE))
        return;
    // The body part is the seventh output, so it is written only on blocks that have seven. It is
    // null when the object itself was hit.
    if (iBlock->GetOutputParameterCount() == 7)
        iBlock->SetOutputParameterObject(kBodyPart, iSearch.hit != iSearch.object ? iSearch.hit : nullptr);
    const YxIntersectionDesc &desc = iSearch.desc;
    // The face index must fit the mesh before its corners are read; if not, the vertex output
    // keeps its old value. This uses the unconverted point, which is in the frame of the vertices.
    if (ZMMesh *mesh = iSearch.hit->GetCurrentMesh();
        mesh && desc.FaceIndex >= 0 && desc.FaceIndex < mesh->GetFaceCount())
        WriteOutput<int>(iBlock, kNearestVertex, NearestVertex(mesh, desc.FaceIndex, desc.IntersectionPoint));
    YxVector point = desc.IntersectionPoint;
    YxVector normal = desc.IntersectionNormal;
    ConvertHit(iSearch.hit, ReadLocal<BOOL>(iBlock, kLocalOutput, FALSE) != FALSE, point, normal);
    WriteOutput<int>(iBlock, kFaceIndex, desc.FaceIndex);
    WriteOutput(iBlock, kPoint, point);
    WriteOutput(iBlock, kNormal, normal);
    // The search works on squares, so the root is taken once, for the final hit.
    WriteOutput<float>(iBlock, kDistance, std::sqrt(iSearch.best));
}

// The ray in world coordinates; FALSE for a direction that gives no ray.
bool ReadRay(ZMBehavior *iBlock, YxVector &oOrigin, YxVector &oDirection) {
    // Kept apart from the results so that the referential can read the given vectors while it
    // writes the transformed ones.
    YxVector origin = ReadInput(iBlock, kOrigin, YxVector(0, 0, 0));
    YxVector direction = ReadInput(iBlock, kDirection, YxVector(0, 0, 1));
    oOrigin = origin;
    oDirection = direction;
    if (ZM3dEntity *referential = InputEntity(iBlock, kReferential)) {
        referential->Transform(&oOrigin, &origin);
        referential->TransformVector(&oDirection, &direction);
    }
    const float length = Magnitude(oDirection);
    // Checked before the division below, which a zero or infinite length would spoil.
    if (!IsFinite(oOrigin) || !std::isfinite(length) || length == 0.0f)
        return false;
    // With unit length, distances along the ray are in world units however long the given
    // direction was: (0,0,5) becomes (0,0,1).
    oDirection = oDirection * (1.0f / length);
    return true;
}

// Builds the search, offers each candidate to RayTestEntity and activates "True" or "False". On
// "False" the output parameters are not written.
int RayIntersectionBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMObject *target = block->GetTarget();
    if (!target)
        return ZMBR_TARGETERROR;
    block->ActivateInput(0, FALSE);
    // Null when the owner may be hit, so that the comparison in the loop excludes nothing but the
    // owner.
    ZMObject *excluded = ReadLocal<BOOL>(block, kSkipOwner, TRUE) ? target : nullptr;
    RaySearch search;
    search.depth = ReadInput<float>(block, kDepth, 100.0f);
    search.scene = iContext.CurrentScene;
    search.skipTransparent = ReadLocal<BOOL>(block, kSkipTransparent, FALSE) != FALSE;
    search.best = search.depth * search.depth;
    // An unusable ray skips the whole search and leaves search.object null, which ends in "False".
    if (ReadRay(block, search.origin, search.direction))
        for (ZMObject *candidate : RayCandidates(block, iContext.Context))
            if (candidate != excluded)
                RayTestEntity(search, candidate);
    if (!search.object) {
        block->ActivateOutput(1);
        return ZMBR_OK;
    }
    WriteRayHit(block, search);
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// "Ray Box Intersection".
enum RayBoxOutputs { kBoxIntersected, kBoxPoint, kBoxNormal, kBoxDistance };
// Output positions; they follow the order of "True", "False" and "Origin Inside" in the prototype.
enum RayBoxPins { kBoxTrue, kBoxFalse, kOriginInside };
// Comes right after the four inputs of kRayInputs, at positions 0 to 3.
constexpr int kGroup = 4;
constexpr int kLocalBoxOutput = 0;
// The best squared distance starts here whatever the depth: a farther hit
// is never kept.
constexpr float kBoxSearchStart = 100000.0f;

// Tests the ray against the box of each group member in that member's own frame and keeps the
// nearest entry point. An origin inside a box ends the search at once by its own output.
int RayBoxIntersectionBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMObject *target = block->GetTarget();
    if (!target)
        return ZMBR_TARGETERROR;
    block->ActivateInput(0, FALSE);
    YxRay ray;
    ray.m_Origin = ReadInput(block, kOrigin, YxVector(0, 0, 0));
    ray.m_Direction = ReadInput(block, kDirection, YxVector(0, 0, 1));
    if (ZM3dEntity *referential = InputEntity(block, kReferential)) {
        // The copy is needed because Transform reads one ray and writes the other, here back into
        // ray.
        const YxRay given = ray;
        given.Transform(ray, referential->GetWorldMatrix());
    }
    const float depth = ReadInput<float>(block, kDepth, 100.0f);
    ZMGroup *group = ZMGroup::Cast(block->GetInputParameterObject(kGroup));
    if (!group || group->GetObjectCount() == 0) {
        block->ActivateOutput(kBoxFalse);
        return ZMBR_OK;
    }
    // The whole group is checked before any test. A member that is not a 3D entity ends the run
    // with no output activated, and the loop below can then use the cast without checking it.
    for (int i = 0; i < group->GetObjectCount(); ++i)
        if (!ZM3dEntity::Cast(group->GetObject(i)))
            return ZMBR_OK;
    // This is a square, so hits are kept only below about 316 units, even with a depth of 500.
    float best = kBoxSearchStart;
    ZM3dEntity *nearest = nullptr;
    YxVector point, normal;
    for (int i = 0; i < group->GetObjectCount(); ++i) {
        ZM3dEntity *member = ZM3dEntity::Cast(group->GetObject(i));
        // The owner is always left out here; unlike Ray Intersection, this block has no setting
        // for it.
        if (member == target || !member->IsInScene(iContext.CurrentScene))
            continue;
        YxRay local;
        // In the member's frame its box lies along the axes, so a turned object is tested against
        // its own tight box instead of a larger world one.
        ray.Transform(local, member->GetInverseWorldMatrix());
        YxVector entry, entryNormal;
        const int hit =
            YxIntersect::RayBox(local, member->GetBoundingBox(TRUE), entry, nullptr, &entryNormal);
        // The first member in group order that holds the origin wins, even if an entry point was
        // already found. Only the object is written; point, normal and distance keep their old
        // values.
        if (hit < 0) {
            block->SetOutputParameterObject(kBoxIntersected, member);
            block->ActivateOutput(kOriginInside);
            return ZMBR_OK;
        }
        const float distance = SquareMagnitude(entry - local.m_Origin);
        if (hit > 0 && distance < best) {
            best = distance;
            nearest = member;
            point = entry;
            normal = entryNormal;
        }
    }
    // The depth is applied only now, to the nearest hit. The comparison is strict: with a depth of
    // 10, a hit at exactly 10 gives 100 > 100 and ends in "False".
    if (!nearest || !(depth * depth > best)) {
        block->ActivateOutput(kBoxFalse);
        return ZMBR_OK;
    }
    ConvertHit(nearest, ReadLocal<BOOL>(block, kLocalBoxOutput, FALSE) != FALSE, point, normal);
    block->SetOutputParameterObject(kBoxIntersected, nearest);
    WriteOutput(block, kBoxPoint, point);
    WriteOutput(block, kBoxNormal, normal);
    WriteOutput<float>(block, kBoxDistance, std::sqrt(best));
    block->ActivateOutput(kBoxTrue);
    return ZMBR_OK;
}

// The four inputs that both ray blocks share, at the positions of kOrigin to kDepth. The default
// texts repeat the fallbacks in the reading code, so change both together.
const std::vector<ParameterDescription> kRayInputs = {{kInput, "Ray Origin", GUID_VECTOR, "0,0,0"},
                                                      {kInput, "Ray Direction", GUID_VECTOR, "0,0,1"},
                                                      {kInput, "Referential", GUID_3DENTITY},
                                                      {kInput, "Depth", GUID_FLOAT, "100"}};

// Takes the first list by value, so kRayInputs stays intact and can serve both prototypes.
std::vector<ParameterDescription> Join(std::vector<ParameterDescription> iFirst,
                                       const std::vector<ParameterDescription> &iSecond) {
    iFirst.insert(iFirst.end(), iSecond.begin(), iSecond.end());
    return iFirst;
}

} // namespace

// The order of the parameters fixes the positions that the behaviour reads by number, so a new
// input must go after the existing ones or the enumeration must change with it.
ZMERROR CreateObjectBetweenPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Object Between",
                          {"In"},
                          {"Yes", "No"},
                          {{kInput, "Object 1", GUID_3DENTITY},
                           {kInput, "Object 2", GUID_3DENTITY},
                           {kInput, "Intersection Precision Level", ZM_INTERSECTIONPRECISION_GUID, "Face"},
                           {kInput, "Test Only Obstacles", GUID_BOOL, "TRUE"},
                           {kOutput, "Obstacle", GUID_3DENTITY}},
                          0,
                          ObjectBetweenBehavior},
                         oPrototype);
}

// Inputs, outputs and settings are numbered separately, each in the order given here, and must
// agree with RayInputs, RayOutputs and RaySettings. "Filter" follows the shared inputs and so gets
// position 4.
ZMERROR CreateRayIntersectionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Ray Intersection",
                          {"In"},
                          {"True", "False"},
                          Join(kRayInputs, {{kInput, "Filter", GUID_GROUP},
                                            {kOutput, "Object Intersected", GUID_3DENTITY},
                                            {kOutput, "Face Index", GUID_INT},
                                            {kOutput, "Nearest Vertex Index", GUID_INT},
                                            {kOutput, "Intersection Point", GUID_VECTOR},
                                            {kOutput, "Intersection Normal", GUID_VECTOR},
                                            {kOutput, "Distance", GUID_FLOAT},
                                            {kOutput, "Body Part", GUID_3DENTITY},
                                            {kSetting, "Output Param Update", GUID_BOOL, "TRUE"},
                                            {kSetting, "Skip Owner", GUID_BOOL, "TRUE"},
                                            {kSetting, "Skip Transparent", GUID_BOOL, "FALSE"},
                                            {kSetting, "Local Output", GUID_BOOL, "FALSE"}}),
                          0x00040000,
                          RayIntersectionBehavior},
                         oPrototype);
}

// "Group" takes position 4 after the shared inputs, as kGroup expects, and "Local Output" is the
// only setting, at position 0.
ZMERROR CreateRayBoxIntersectionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Ray Box Intersection",
                          {"In"},
                          {"True", "False", "Origin Inside"},
                          Join(kRayInputs, {{kInput, "Group", GUID_GROUP},
                                            {kOutput, "Object intersected", GUID_3DENTITY},
                                            {kOutput, "Intersection Point", GUID_VECTOR},
                                            {kOutput, "Intersection Normal", GUID_VECTOR},
                                            {kOutput, "Distance", GUID_FLOAT},
                                            {kSetting, "Local Output", GUID_BOOL, "FALSE"}}),
                          0x00040000,
                          RayBoxIntersectionBehavior},
                         oPrototype);
}

} // namespace Logics
