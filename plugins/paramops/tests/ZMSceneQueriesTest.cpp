/*
 * Checks operations that look things up in a scene: parents, children, meshes, portals, places,
 * animations, targets, curve points and materials. Each test builds a small scene, runs an
 * operation on object ids and compares the id or list of ids that comes back. Outputs are filled
 * beforehand with an id that belongs to nothing in the scene, which separates three outcomes: an
 * object found, 0 written for none, and an output left alone. List operations can be run again
 * after the scene changes, so the same operation is also checked once its entity is gone.
 */
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMObjectArrays.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMCurve.h"
#include "render/entities/ZMLight.h"
#include "render/entities/ZMPlace.h"
#include "render/meshes/ZMMesh.h"

namespace {

// Works as a marker as long as no object in the test's scene receives this id. It differs from 0,
// the result that stands for no object.
constexpr ZM_ID kKept = 4242;

class SceneQueriesTest : public ParamOpTest {
protected:
    ZM3dEntity *Entity(const char *iName, ZMDWORD iFlags = 0) {
        ZM3dEntity *entity = Make<ZM3dEntity>(ZMCID_3DENTITY, iName);
        entity->SetFlags(iFlags);
        return entity;
    }
    // The object result of the operation, its output first holding kKept.
    ZM_ID Found(ZMGUID iOperation, ZMGUID iResult, ZMGUID iType1, ZMObject *iFirst, ZMGUID iType2 = GUID_NONE,
                ZMParameter *iSecond = nullptr) {
        // The second operand is optional; a null iSecond stands for an unconnected input.
        return Run<ZM_ID>(iOperation, iResult, iType1, IdOf(iFirst), iType2, iSecond, kKept);
    }
    ZMParameterLocal *Index(int iIndex) { return Source(GUID_INT, iIndex); }
    ZMParameterLocal *Text(const char *iText) {
        ZMParameterLocal *local = NewLocal(GUID_STRING);
        local->SetStringValue(iText);
        return local;
    }
    // A collection operation whose output starts with a stale id.
    ZMParameterOperation *Listing(ZMGUID iOperation, ZMGUID iType1, ZMParameter *iFirst,
                                  ZMGUID iType2 = GUID_NONE, ZMParameter *iSecond = nullptr) {
        ZMParameterOperation *operation = NewOperation(iOperation, GUID_OBJECTARRAY, iType1, iType2);
        EXPECT_NE(operation->GetOperationFunction(), nullptr);
        // Plants the marker in the output's own array. An operation that appended without clearing
        // first would return it ahead of the real ids.
        Result<XObjectArray *>(operation)->PushBack(kKept);
        operation->GetInParameter1()->SetDirectSource(iFirst);
        if (iSecond)
            operation->GetInParameter2()->SetDirectSource(iSecond);
        return operation;
    }
    // Evaluates the operation at each call and copies the ids out, so a later run cannot change a
    // list already returned.
    static std::vector<ZM_ID> Ids(ZMParameterOperation *iOperation) {
        XObjectArray *array = Result<XObjectArray *>(iOperation);
        return std::vector<ZM_ID>(array->Begin(), array->End());
    }
};

TEST_F(SceneQueriesTest, HierarchyMeshesAndPlaces) {
    ZM3dEntity *parent = Entity("Parent");
    ZM3dEntity *first = Entity("First"), *second = Entity("Second");
    first->SetParent(parent);
    second->SetParent(parent);
    ZMMesh *meshes[2] = {Make<ZMMesh>(ZMCID_MESH, "A"), Make<ZMMesh>(ZMCID_MESH, "B")};
    parent->AddMesh(meshes[0]);
    parent->AddMesh(meshes[1]);
    // The second mesh is made current, so that an operation returning the first in the list would
    // be caught.
    parent->SetCurrentMesh(meshes[1]);

    EXPECT_EQ(Found(ZM_OP_GETPARENT, GUID_3DENTITY, GUID_3DENTITY, first), parent->GetID());
    // The top of the hierarchy gives 0 and not the marker, so the operation does write its output
    // when there is no parent.
    EXPECT_EQ(Found(ZM_OP_GETPARENT, GUID_3DENTITY, GUID_3DENTITY, parent), 0u);
    EXPECT_EQ(Found(ZM_OP_GETCURRENT, GUID_MESH, GUID_3DENTITY, parent), meshes[1]->GetID());
    EXPECT_EQ(Found(ZM_OP_GETCURRENT, GUID_MESH, GUID_3DENTITY, first), 0u);
    for (int i : {0, 1})
        EXPECT_EQ(Found(ZM_OP_GETMESH, GUID_MESH, GUID_3DENTITY, parent, GUID_INT, Index(i)),
                  meshes[i]->GetID());
    // One index on each side of the valid range 0 to 1. Both must give 0.
    for (int outside : {-1, 2})
        EXPECT_EQ(Found(ZM_OP_GETMESH, GUID_MESH, GUID_3DENTITY, parent, GUID_INT, Index(outside)), 0u)
            << outside;

    ZMParameterOperation *children = Listing(ZM_OP_GETCHILDREN, GUID_3DENTITY, IdOf(parent));
    EXPECT_EQ(Ids(children), (std::vector<ZM_ID>{first->GetID(), second->GetID()}));
    ZMParameterOperation *meshList = Listing(ZM_OP_GETMESHLIST, GUID_3DENTITY, IdOf(parent));
    EXPECT_EQ(Ids(meshList), (std::vector<ZM_ID>{meshes[0]->GetID(), meshes[1]->GetID()}));
    // The two list operations keep the id of the destroyed entity and have to cope with it. The
    // children must outlive their parent, as both are used again at the end of the test.
    Context().DestroyObject(parent);
    EXPECT_EQ(Ids(meshList), std::vector<ZM_ID>{}) << "a deleted entity empties the list";
    EXPECT_EQ(Ids(children), std::vector<ZM_ID>{});

    ZMPlace *hall = Make<ZMPlace>(ZMCID_PLACE, "Hall");
    ZMPlace *kitchen = Make<ZMPlace>(ZMCID_PLACE, "Kitchen");
    ZMPlace *garden = Make<ZMPlace>(ZMCID_PLACE, "Garden");
    ZM3dEntity *door = Entity("Door", ZM_3DENTITY_PORTAL), *arch = Entity("Arch", ZM_3DENTITY_PORTAL);
    ZM3dEntity *gate = Entity("Gate", ZM_3DENTITY_PORTAL);
    // Two portals lead to the kitchen and one to the garden, so a list filtered by place (two ids)
    // differs from the full one (three).
    hall->AddPortal(kitchen, door);
    hall->AddPortal(kitchen, arch);
    hall->AddPortal(garden, gate);
    EXPECT_EQ(Ids(Listing(ZM_OP_GETPORTALS, GUID_PLACE, IdOf(hall))),
              (std::vector<ZM_ID>{door->GetID(), arch->GetID(), gate->GetID()}));
    EXPECT_EQ(Ids(Listing(ZM_OP_GETPORTALS, GUID_PLACE, IdOf(hall), GUID_PLACE, IdOf(kitchen))),
              (std::vector<ZM_ID>{door->GetID(), arch->GetID()}));
    // These two places are joined only through the hall, so no portal counts for the pair.
    EXPECT_EQ(Ids(Listing(ZM_OP_GETPORTALS, GUID_PLACE, IdOf(kitchen), GUID_PLACE, IdOf(garden))),
              std::vector<ZM_ID>{});
    EXPECT_EQ(Ids(Listing(ZM_OP_GETPORTALS, GUID_PLACE, IdOf(nullptr))), std::vector<ZM_ID>{});

    // The second entity gets no place and serves as the case that gives 0.
    first->SetReferencePlaceHierarchic(hall->GetID());
    EXPECT_EQ(Found(ZM_OP_GETREFERENTIALPLACE, GUID_PLACE, GUID_3DENTITY, first), hall->GetID());
    EXPECT_EQ(Found(ZM_OP_GETREFERENTIALPLACE, GUID_PLACE, GUID_3DENTITY, second), 0u);
}

TEST_F(SceneQueriesTest, AnimationsTargetsPointsAndMaterials) {
    ZM3dEntity *walker = Entity("Walker");
    auto *walk = Make<ZMObjectAnimation>(ZMCID_OBJECTANIMATION, "Walker Walk Cycle");
    auto *run = Make<ZMObjectAnimation>(ZMCID_OBJECTANIMATION, "Walker Run Cycle");
    walker->AddObjectAnimation(walk);
    walker->AddObjectAnimation(run);
    const struct {
        const char *name;
        // The text may be a part of the name. "Cycle" occurs in both names and gives the animation
        // added first. When nothing matches, or no text is connected, the output keeps the marker.
        ZM_ID expected;
    } names[] = {{"Run", run->GetID()}, {"Cycle", walk->GetID()}, {"Jump", kKept}, {nullptr, kKept}};
    for (const auto &n : names)
        EXPECT_EQ(Found(ZM_OP_GETANIMATION, GUID_OBJECTANIMATION, GUID_3DENTITY, walker, GUID_STRING,
                        n.name ? Text(n.name) : nullptr),
                  n.expected)
            << (n.name ? n.name : "unconnected");
    EXPECT_EQ(Found(ZM_OP_GETANIMATION, GUID_OBJECTANIMATION, GUID_3DENTITY, walker, GUID_INT, Index(1)),
              run->GetID());
    // A lookup by index behaves differently from one by name: a miss writes 0 instead of leaving
    // the output.
    EXPECT_EQ(Found(ZM_OP_GETANIMATION, GUID_OBJECTANIMATION, GUID_3DENTITY, walker, GUID_INT, Index(2)), 0u);
    EXPECT_EQ(Run<int>(ZM_OP_GETANIMATIONCOUNT, GUID_INT, GUID_3DENTITY, IdOf(walker)), 2);
    // The output starts at 9, so the 0 has to be written by the operation.
    EXPECT_EQ(
        Run<int>(ZM_OP_GETANIMATIONCOUNT, GUID_INT, GUID_3DENTITY, IdOf(nullptr), GUID_NONE, nullptr, 9), 0);

    auto *camera = Make<ZMCamera>(ZMCID_TARGETCAMERA, "Camera");
    auto *light = Make<ZMLight>(ZMCID_TARGETLIGHT, "Light");
    // An ordinary camera, given below to the operation meant for target cameras. It has no target,
    // and the result is 0.
    auto *plainCamera = Make<ZMCamera>(ZMCID_CAMERA, "Plain");
    camera->SetTarget(walker);
    light->SetTarget(walker);
    EXPECT_EQ(Found(ZM_OP_GETTARGET, GUID_3DENTITY, GUID_TARGETCAMERA, camera), walker->GetID());
    EXPECT_EQ(Found(ZM_OP_GETTARGET, GUID_3DENTITY, GUID_TARGETLIGHT, light), walker->GetID());
    EXPECT_EQ(Found(ZM_OP_GETTARGET, GUID_3DENTITY, GUID_TARGETCAMERA, plainCamera), 0u);

    auto *curve = Make<ZMCurve>(ZMCID_CURVE, "Curve");
    auto *point = Make<ZMCurvePoint>(ZMCID_CURVEPOINT, "Point");
    curve->AddControlPoint(point);
    EXPECT_EQ(Found(ZM_OP_GETCURVEPOINT, GUID_CURVEPOINT, GUID_CURVE, curve, GUID_INT, Index(0)),
              point->GetID());
    // The curve has a single point, so index 1 is the first one past the end.
    EXPECT_EQ(Found(ZM_OP_GETCURVEPOINT, GUID_CURVEPOINT, GUID_CURVE, curve, GUID_INT, Index(1)), 0u);

    auto *material = Make<ZMMaterial>(ZMCID_MATERIAL, "Paint");
    auto *panel = Make<ZM2dEntity>(ZMCID_2DENTITY, "Panel");
    auto *child = Make<ZM2dEntity>(ZMCID_2DENTITY, "Child");
    child->SetParent(panel);
    panel->SetMaterial(material);
    EXPECT_EQ(Found(ZM_OP_GETMATERIAL, GUID_MATERIAL, GUID_2DENTITY, panel), material->GetID());
    // The child has no material of its own, and its parent's is not handed down.
    EXPECT_EQ(Found(ZM_OP_GETMATERIAL, GUID_MATERIAL, GUID_2DENTITY, child), 0u);
    EXPECT_EQ(Found(ZM_OP_GETPARENT, GUID_2DENTITY, GUID_2DENTITY, child), panel->GetID());
    EXPECT_EQ(Found(ZM_OP_GETPARENT, GUID_2DENTITY, GUID_2DENTITY, panel), 0u) << "a root is never a parent";
}

} // namespace
