// The blocks that answer one geometric question per activation: a
// camera's view against an entity's box, two entities by faces or boxes
// (asked of the collision manager), by bounding spheres, and how the
// vertical extents of two boxes lie.

#include "blocks/collision/CollisionBlocks.h"
#include "blocks/collision/CollisionBlocks_internal.h"
#include "blocks/collision/CollisionManagerImpl.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "foundation/geometry/YxFrustum.h"
#include "foundation/geometry/YxIntersect.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCamera.h"

namespace Collision {

namespace {

// Each block here comes as three functions: a declaration that names its creation function, a
// prototype that lists its parameters and names its behavior, and the behavior that runs on
// activation. A behavior clears its input, reads parameters by their position in the prototype's
// list, and reports through an output. The yes or no tests share DeclareIntersection, MakeTest and
// Answer, while the vertical extent test has five outputs and builds its own prototype. Face and
// box tests between two entities go through the collision manager; the others compute their answer
// from the entities directly.
constexpr const char *kCategory = "Collisions/Intersection";
// These are output positions and must keep the order of "True" and "False" in MakeTest.
enum { kTrue, kFalse };

// Fills in the category and the version that the yes or no blocks have in common; iNeeds says
// whether the block depends on the collision manager.
ZMObjectDeclaration *DeclareIntersection(const char *iName, ZMGUID iGuid, const char *iDescription,
                                         ZM_CLASSID iClass, ZMPROTOTYPECREATIONFCT iCreate,
                                         NeedsCollisions iNeeds) {
    return DeclareCollisionBlock(iName, iGuid, iDescription, kCategory, iClass, iCreate, 0x10000, iNeeds);
}

// Gives a test its single input and its two outputs. The flags stay 0 except for the frustum test,
// which works on a target.
ZMERROR MakeTest(const char *iName, std::vector<ParameterDescription> iParameters, ZMBEHAVIORFCT iFunction,
                 ZMBehaviorPrototype **oPrototype, ZMDWORD iBehaviorFlags = 0) {
    return MakePrototype(
        {iName, {"In"}, {"True", "False"}, std::move(iParameters), iBehaviorFlags, iFunction}, oPrototype);
}

// Activates one output and leaves the other untouched; a caller that needs the other one off has
// to clear it, as the face test does.
int Answer(ZMBehavior *iBlock, BOOL iTrue) {
    iBlock->ActivateOutput(iTrue ? kTrue : kFalse);
    return ZMBR_OK;
}

// Returns a reference to the box the entity hands out, not a copy. iLocal chooses the entity's own
// frame over world axes.
const YxBbox &BoxOf(ZM3dEntity *iEntity, BOOL iHierarchy, BOOL iLocal) {
    return iHierarchy ? iEntity->GetHierarchicalBox(iLocal) : iEntity->GetBoundingBox(iLocal);
}

// Builds the frustum from the camera's current position, orientation, planes and field of view at
// each call, so nothing is kept between activations.
YxFrustum ViewOf(ZMCamera *iCamera) {
    YxVector origin, dir, up, right;
    iCamera->GetPosition(&origin);
    iCamera->GetOrientation(&dir, &up, &right);
    int width = 0, height = 0;
    iCamera->GetAspectRatio(width, height);
    // Height over width, the inverse of the usual ratio: 4 by 3 gives 0.75. The casts matter,
    // since the integer division 3 / 4 would give 0.
    const float aspect = float(height) / float(width);
    // The frustum takes right, up, direction, whereas GetOrientation fills direction, up, right;
    // swapping two of them would compile and turn the view.
    return YxFrustum(origin, right, up, dir, iCamera->GetFrontPlane(), iCamera->GetBackPlane(),
                     iCamera->GetFov(), aspect);
}

struct Sphere {
    YxVector center;
    float radius;
};

// With the hierarchy, the sphere is the one through the corners of the world box: a box of 2 by 4
// by 4 has a diagonal of 6 and so a radius of 3. It is looser than the box itself, so entities
// whose boxes stay apart can still be reported as meeting. Without the hierarchy the entity's own
// radius and barycentre are used.
Sphere SphereOf(ZM3dEntity *iEntity, BOOL iHierarchy) {
    if (iHierarchy) {
        const YxBbox &box = iEntity->GetHierarchicalBox(FALSE);
        return {(box.Max + box.Min) * 0.5f, Magnitude(box.Max - box.Min) * 0.5f};
    }
    Sphere sphere{YxVector(0, 0, 0), iEntity->GetRadius()};
    iEntity->GetBaryCenter(&sphere.center);
    return sphere;
}

} // namespace

// ---------------------------------------------------------------------------
// "Frustum Object Intersection"

ZMObjectDeclaration *FrustumObjectIntersectionDeclaration() {
    // Applies to cameras, and asks for no collision manager because the test uses only the camera
    // and the entity.
    return DeclareIntersection("Frustum Object Intersection", ZMGUID(0x4d6075e1, 0x2dda272e),
                               "Tells whether a 3D entity's box lies in the camera's view frustum.",
                               ZMCID_CAMERA, CreateFrustumObjectIntersectionPrototype, kAnyContext);
}

// The object is a parameter while the camera is the block's target, hence kTargetable. The
// behavior reads these parameters as 0, 1 and 2, so their order is fixed.
ZMERROR CreateFrustumObjectIntersectionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeTest("Frustum Object Intersection",
                    {{kInput, "Object", GUID_3DENTITY},
                     {kInput, "Local", GUID_BOOL, "FALSE"},
                     {kInput, "Hierarchy", GUID_BOOL, "FALSE"}},
                    FrustumObjectIntersectionBehavior, oPrototype, kTargetable);
}

int FrustumObjectIntersectionBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Clears the input so that one activation gives one answer.
    block->ActivateInput(0, FALSE);
    // The cast gives null for a missing target as well as for one that is not a camera; both end
    // in "False".
    auto *camera = dynamic_cast<ZMCamera *>(block->GetTarget());
    ZM3dEntity *object = InputEntity(block, 0);
    if (!camera || !object)
        return Answer(block, FALSE);
    const BOOL local = ReadInput<BOOL>(block, 1, FALSE);
    const BOOL hierarchy = ReadInput<BOOL>(block, 2, FALSE);
    const YxFrustum view = ViewOf(camera);
    const YxBbox &box = BoxOf(object, hierarchy, local);
    // A local box has to be placed by the object's world matrix and is tested as an oriented box;
    // a world box is already aligned to the axes. For a turned object the local box usually fits
    // closer, so the two settings can give different answers.
    const int inside = local ? YxIntersect::FrustumOBB(view, box, object->GetWorldMatrix())
                             : YxIntersect::FrustumAABB(view, box);
    // The test returns an integer, and only a value above zero counts as inside.
    return Answer(block, inside > 0);
}

// ---------------------------------------------------------------------------
// "Face Face Intersection"

ZMObjectDeclaration *FaceFaceIntersectionDeclaration() {
    return DeclareIntersection("Face Face Intersection", ZMGUID(0x11426a61, 0x1a815584),
                               "Tells whether two 3D entities meet by their faces.", ZMCID_BEOBJECT,
                               CreateFaceFaceIntersectionPrototype, kCollisionManager);
}

ZMERROR CreateFaceFaceIntersectionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeTest("Face Face Intersection",
                    {{kInput, "Entity 1", GUID_3DENTITY}, {kInput, "Entity 2", GUID_3DENTITY}},
                    FaceFaceIntersectionBehavior, oPrototype);
}

// Unlike the other tests, this one also switches off the opposite output once the faces have been
// compared, so a state left from an earlier activation does not remain beside the new answer.
int FaceFaceIntersectionBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    CollisionManagerImpl *collisions = CollisionsOf(iContext);
    ZM3dEntity *first = InputEntity(block, 0);
    ZM3dEntity *second = InputEntity(block, 1);
    // A missing collision manager takes the same path as a missing entity: "False" is activated
    // and "True" is not cleared.
    if (collisions && first && second) {
        if (collisions->FaceFaceIntersection(first, second)) {
            block->ActivateOutput(kTrue);
            block->ActivateOutput(kFalse, FALSE);
            return ZMBR_OK;
        }
        // Falls through to the common "False" answer below.
        block->ActivateOutput(kTrue, FALSE);
    }
    // A missing entity leaves "True" as it was.
    return Answer(block, FALSE);
}

// ---------------------------------------------------------------------------
// "Box Face Intersection"

ZMObjectDeclaration *BoxFaceIntersectionDeclaration() {
    return DeclareIntersection("Box Face Intersection", ZMGUID(0x0f1c5480, 0x04a811cb),
                               "Tells whether a 3D entity's box meets another entity's faces.",
                               ZMCID_BEOBJECT, CreateBoxFaceIntersectionPrototype, kCollisionManager);
}

// Only the first entity has a hierarchy setting, because it is the one tested by its box.
ZMERROR CreateBoxFaceIntersectionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeTest("Box Face Intersection",
                    {{kInput, "Entity 1", GUID_3DENTITY},
                     {kInput, "Entity 2", GUID_3DENTITY},
                     {kInput, "Hierarchy 1", GUID_BOOL, "FALSE"}},
                    BoxFaceIntersectionBehavior, oPrototype);
}

int BoxFaceIntersectionBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    CollisionManagerImpl *collisions = CollisionsOf(iContext);
    ZM3dEntity *first = InputEntity(block, 0);
    ZM3dEntity *second = InputEntity(block, 1);
    if (!collisions || !first || !second)
        return Answer(block, FALSE);
    // The order of the entities counts: the first gives the box and the second the faces, so
    // swapping them can change the answer.
    return Answer(block,
                  collisions->BoxFaceIntersection(first, ReadInput<BOOL>(block, 2, FALSE), TRUE, second));
}

// ---------------------------------------------------------------------------
// "Box Box Intersection"

ZMObjectDeclaration *BoxBoxIntersectionDeclaration() {
    return DeclareIntersection("Box Box Intersection", ZMGUID(0x64154401, 0x76cf37af),
                               "Tells whether the boxes of two 3D entities meet.", ZMCID_BEOBJECT,
                               CreateBoxBoxIntersectionPrototype, kCollisionManager);
}

// Parameters 2 and 3 belong to entities 0 and 1 in that order, and the behavior passes each one
// along beside its entity.
ZMERROR CreateBoxBoxIntersectionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeTest("Box Box Intersection",
                    {{kInput, "Entity 0", GUID_3DENTITY},
                     {kInput, "Entity 1", GUID_3DENTITY},
                     {kInput, "Hierarchy 0", GUID_BOOL, "FALSE"},
                     {kInput, "Hierarchy 1", GUID_BOOL, "FALSE"}},
                    BoxBoxIntersectionBehavior, oPrototype);
}

int BoxBoxIntersectionBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    CollisionManagerImpl *collisions = CollisionsOf(iContext);
    ZM3dEntity *first = InputEntity(block, 0);
    ZM3dEntity *second = InputEntity(block, 1);
    // Whatever is missing, the block still answers "False", so the graph behind it goes on.
    if (!collisions || !first || !second)
        return Answer(block, FALSE);
    return Answer(block, collisions->BoxBoxIntersection(first, ReadInput<BOOL>(block, 2, FALSE), TRUE, second,
                                                        ReadInput<BOOL>(block, 3, FALSE), TRUE));
}

// ---------------------------------------------------------------------------
// "Sphere Sphere Intersection"

ZMObjectDeclaration *SphereSphereIntersectionDeclaration() {
    // Needs no collision manager, as SphereOf takes all it uses from the two entities.
    return DeclareIntersection("Sphere Sphere Intersection", ZMGUID(0x198531f9, 0x60f66c57),
                               "Tells whether the bounding spheres of two 3D entities meet.", ZMCID_BEOBJECT,
                               CreateSphereSphereIntersectionPrototype, kAnyContext);
}

ZMERROR CreateSphereSphereIntersectionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeTest("Sphere Sphere Intersection",
                    {{kInput, "Entity 0", GUID_3DENTITY},
                     {kInput, "Entity 1", GUID_3DENTITY},
                     {kInput, "Hierarchy 0", GUID_BOOL, "FALSE"},
                     {kInput, "Hierarchy 1", GUID_BOOL, "FALSE"}},
                    SphereSphereIntersectionBehavior, oPrototype);
}

int SphereSphereIntersectionBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZM3dEntity *first = InputEntity(block, 0);
    ZM3dEntity *second = InputEntity(block, 1);
    if (!first || !second)
        return Answer(block, FALSE);
    // Each entity has its own hierarchy setting, so a whole hierarchy can be tested against a
    // single entity.
    const Sphere a = SphereOf(first, ReadInput<BOOL>(block, 2, FALSE));
    const Sphere b = SphereOf(second, ReadInput<BOOL>(block, 3, FALSE));
    // Comparing squares avoids a square root and holds because radii are not negative: radii 2 and
    // 3 with centres 5 apart give 25 <= 25, a meeting.
    const float reach = a.radius + b.radius;
    // Touching spheres meet.
    return Answer(block, SquareMagnitude(b.center - a.center) <= reach * reach);
}

// ---------------------------------------------------------------------------
// "Test Bounding Box Y Overlapping"

ZMObjectDeclaration *TestBoundingBoxYOverlappingDeclaration() {
    // Calls DeclareCollisionBlock directly, since DeclareIntersection would put the block in the
    // other category.
    return DeclareCollisionBlock("Test Bounding Box Y Overlapping", ZMGUID(0x01ad010b, 0x01bd010b),
                                 "Tells how the vertical extents of two 3D entities' boxes lie.",
                                 "Collisions/3D Entity", ZMCID_3DENTITY,
                                 CreateTestBoundingBoxYOverlappingPrototype, 0x10000, kAnyContext);
}

// The five output names stand in the order of the enum in the behavior, which activates them by
// position; a change to one list has to be made in the other.
ZMERROR CreateTestBoundingBoxYOverlappingPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Test Bounding Box Y Overlapping",
         {"In"},
         {"A above B", "B above A", "A above B, overlapped", "B above A, overlapped", "A and B overlapped"},
         {{kInput, "ObjectA", GUID_3DENTITY}, {kInput, "ObjectB", GUID_3DENTITY}},
         0,
         TestBoundingBoxYOverlappingBehavior,
         nullptr,
         0xFFFFFFFF,
         4},
        oPrototype);
}

int TestBoundingBoxYOverlappingBehavior(const ZMBehaviorContext &iContext) {
    enum { kAAbove, kBAbove, kAAboveOverlapped, kBAboveOverlapped, kOverlapped };
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZM3dEntity *first = InputEntity(block, 0);
    ZM3dEntity *second = InputEntity(block, 1);
    // With an entity missing no output is activated at all, unlike the yes or no tests; the error
    // code is the only sign.
    if (!first || !second)
        return ZMBR_TARGETERROR;
    const YxBbox a = first->GetBoundingBox(FALSE);
    const YxBbox b = second->GetBoundingBox(FALSE);
    // Remains the answer when one extent contains the other or when they share a top or a bottom:
    // 0 to 10 against 2 to 5, or 0 to 5 against 0 to 3.
    int answer = kOverlapped;
    // The separated cases must be tested first, because a box wholly above the other also passes
    // the later test for a higher top and bottom. The comparisons are strict, so touching boxes
    // count as overlapped: A from 2 to 4 on B from 0 to 2 gives "A above B, overlapped".
    if (a.Min.y > b.Max.y)
        answer = kAAbove;
    else if (b.Min.y > a.Max.y)
        answer = kBAbove;
    else if (a.Min.y > b.Min.y && a.Max.y > b.Max.y)
        answer = kAAboveOverlapped;
    else if (b.Min.y > a.Min.y && b.Max.y > a.Max.y)
        answer = kBAboveOverlapped;
    block->ActivateOutput(answer);
    return ZMBR_OK;
}

} // namespace Collision
