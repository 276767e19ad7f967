/*
 * Checks which objects a context's scene holds and how its viewpoint follows a camera. Objects
 * enter through AddObject, which sorts them into entity, camera, light and 2D lists, and they
 * leave through RemoveObject, DetachAllObjects or their own destruction. An object's mask records
 * which contexts it is attached to, so the lists and the mask have to change together. A followed
 * camera takes effect on the context when PrepareViewpoint runs. The remaining tests cover fog and
 * ambient settings, callbacks, root lists and bounding boxes.
 */
#include "engine/core/ZMContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/tests/ZMRenderContextFixture.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMCamera.h"

#include <set>
#include <string>
#include <vector>

using RenderContext = ZM2_3D::ZMRenderContext;

namespace {

// Does nothing, because the callback tests only count registrations and never render.
void Record(ZMRenderContext *, ZMRenderObject *, void *) {}

// Row 3 holds the translation, so a position is read back from [3][0], [3][1] and [3][2].
YxMatrix Translation(float iX, float iY, float iZ) {
    YxMatrix matrix = YxMatrix::Identity();
    matrix[3][0] = iX;
    matrix[3][1] = iY;
    matrix[3][2] = iZ;
    return matrix;
}

// The entities a context's scene lists, its viewpoint left out.
std::multiset<ZMObject *> HeldEntities(RenderContext *iContext) {
    // A multiset keeps duplicates, so an object listed twice makes a comparison fail where a plain
    // set would hide it.
    std::multiset<ZMObject *> objects;
    const XObjectPointerArray &list = iContext->GetRenderedScene()->GetEntities();
    // Every occurrence of the viewpoint is skipped, so the result is the same when the list holds
    // it twice.
    for (int i = 0; i < list.Size(); ++i)
        if (list[i] != static_cast<ZMObject *>(iContext->GetViewpoint()))
            objects.insert(list[i]);
    return objects;
}

} // namespace

using RenderContextScene = RecordedRenderContextTest;

TEST_F(RenderContextScene, AddAndRemoveSortTheObjectsByKindAndSetTheContextBit) {
    RenderContext *context = Create();
    RenderContext *other = Create();
    ASSERT_NE(context, nullptr);
    ASSERT_NE(other, nullptr);
    auto *entity = New<ZM3dEntity>(ZMCID_3DENTITY);
    auto *camera = NewCamera();
    auto *front = New<ZM2dEntity>(ZMCID_2DENTITY);
    auto *back = New<ZM2dEntity>(ZMCID_2DENTITY);
    // This flag is what places the sprite under the background root instead of the foreground one.
    back->ModifyFlags(ZM_2DENTITY_BACKGROUND);
    // A kind that none of the scene's lists takes: adding it must change no list and set no
    // context bit.
    ZMObject *material = New<ZMObject>(ZMCID_MATERIAL);
    ZM2_3D::ZMRenderedScene *scene = context->GetRenderedScene();
    // The list is not empty at the start, since it already holds the viewpoint, so the checks
    // count from here.
    const int entitiesBefore = scene->GetEntities().Size();

    // Each object is added twice, and the second call must find the context bit set and change
    // nothing.
    for (ZMObject *object : {static_cast<ZMObject *>(entity), static_cast<ZMObject *>(camera),
                             static_cast<ZMObject *>(front), static_cast<ZMObject *>(back), material}) {
        context->AddObject(object);
        context->AddObject(object);
    }
    // Only the plain entity and the camera count here; the two sprites go to the 2D list.
    EXPECT_EQ(scene->GetEntities().Size(), entitiesBefore + 2) << "no object twice, the material ignored";
    EXPECT_EQ(scene->GetCameras().Size(), 1);
    EXPECT_EQ(scene->Get2dEntities().Size(), 2);
    EXPECT_EQ(front->GetParent(), nullptr) << "a root is never recorded as a parent";
    EXPECT_EQ(Manager()->Get2dRootFore()->GetChildrenCount(), 1);
    EXPECT_EQ(Manager()->Get2dRootFore()->GetChild(0), front);
    EXPECT_EQ(Manager()->Get2dRootBack()->GetChildrenCount(), 1);
    EXPECT_EQ(Manager()->Get2dRootBack()->GetChild(0), back);
    // The masks are equal as a whole, so the bit of the other context cannot be set either.
    EXPECT_EQ(entity->GetRenderContextMask(), context->GetRenderContextMask());
    EXPECT_TRUE(context->IsObjectAttached(camera));
    EXPECT_FALSE(other->IsObjectAttached(camera));
    EXPECT_FALSE(context->IsObjectAttached(material));
    const XArray<ZM_ID> &roots = context->ListRoot2dObjects();
    ASSERT_EQ(roots.Size(), 2);
    EXPECT_EQ(roots[0], back->GetID()) << "the background root first";
    EXPECT_EQ(roots[1], front->GetID());

    // The camera is followed before it is removed, so that RemoveObject has to end the following
    // as well as empty the list.
    context->AttachViewpointToCamera(camera);
    context->RemoveObject(camera);
    context->RemoveObject(front);
    EXPECT_FALSE(context->IsObjectAttached(camera));
    EXPECT_EQ(context->GetAttachedCamera(), nullptr) << "a removed camera is no longer followed";
    EXPECT_EQ(scene->GetCameras().Size(), 0);
    EXPECT_EQ(scene->Get2dEntities().Size(), 1);
    EXPECT_FALSE(context->IsObjectAttached(front));
    EXPECT_EQ(Manager()->Get2dRootFore()->GetChildrenCount(), 0) << "it left its root's list";
}

// A batch of every kind leaves every list its objects were in, each object
// found by its id's place or, while the viewpoint is listed twice (attached
// by hand), by a walk; the objects kept stay once each.
TEST_F(RenderContextScene, ABatchOfEveryKindLeavesEveryListItWasIn) {
    // The context of the first round is not destroyed, so it still holds its kept entity while the
    // second round runs.
    for (BOOL viewpointTwice : {FALSE, TRUE}) {
        SCOPED_TRACE(viewpointTwice);
        RenderContext *context = Create();
        ZM2_3D::ZMRenderedScene *scene = context->GetRenderedScene();
        if (viewpointTwice)
            context->AddObject(context->GetViewpoint());
        // Null must be ignored; an entry for it would turn up as a null pointer in HeldEntities
        // below.
        context->AddObject(nullptr);
        auto *entity = New<ZM3dEntity>(ZMCID_3DENTITY);
        auto *kept = New<ZM3dEntity>(ZMCID_3DENTITY);
        auto *camera = NewCamera();
        auto *keptCamera = NewCamera();
        // The class id makes this a light, not the pointer type: it goes to the light list
        // although it is handled as a plain entity.
        auto *light = New<ZM3dEntity>(ZMCID_LIGHT);
        auto *sprite = New<ZM2dEntity>(ZMCID_2DENTITY);
        for (ZMObject *object :
             std::initializer_list<ZMObject *>{entity, kept, camera, keptCamera, light, sprite})
            context->AddObject(object);
        // The batch order differs from the order of attachment, so the removal cannot count on
        // meeting the objects in list order. The ids are read while the objects still exist.
        const ZM_ID batch[] = {light->GetID(), sprite->GetID(), entity->GetID(), camera->GetID()};
        Context().DestroyObjects(batch, 4, 0);
        EXPECT_EQ(HeldEntities(context), (std::multiset<ZMObject *>{kept, keptCamera}));
        ASSERT_EQ(scene->GetCameras().Size(), 1);
        EXPECT_EQ(scene->GetCameras()[0], static_cast<ZMObject *>(keptCamera));
        EXPECT_EQ(scene->GetLights().Size(), 0);
        EXPECT_EQ(scene->Get2dEntities().Size(), 0);
        // A single deletion after the batch shows that the places of the objects that moved up are
        // still found correctly.
        Context().DestroyObject(keptCamera, 0);
        EXPECT_EQ(scene->GetCameras().Size(), 0);
        EXPECT_EQ(HeldEntities(context), (std::multiset<ZMObject *>{kept}));
    }
}

// The walk is depth first with each parent before its children, so the grandchild comes before the
// sibling. Adding the root alone takes in all four entities.
TEST_F(RenderContextScene, AddObjectWithHierarchyTakesEveryDescendant) {
    RenderContext *context = Create();
    auto *root = New<ZM3dEntity>(ZMCID_3DENTITY, "root");
    auto *child = New<ZM3dEntity>(ZMCID_3DENTITY, "child");
    auto *grandChild = New<ZM3dEntity>(ZMCID_3DENTITY, "grandchild");
    auto *sibling = New<ZM3dEntity>(ZMCID_3DENTITY, "sibling");
    child->SetParent(root);
    grandChild->SetParent(child);
    sibling->SetParent(root);
    const int before = context->GetRenderedScene()->GetEntities().Size();
    context->AddObjectWithHierarchy(root);
    const XObjectPointerArray &entities = context->GetRenderedScene()->GetEntities();
    ASSERT_EQ(entities.Size(), before + 4);
    std::string order;
    // Starts after the entries that were there already, which relies on new entities being
    // appended at the end. Joining the names makes one comparison cover both the members and their
    // order.
    for (int i = before; i < entities.Size(); ++i)
        order += std::string(entities[i]->GetName()) + " ";
    EXPECT_EQ(order, "root child grandchild sibling ");
}

TEST_F(RenderContextScene, DetachAllObjectsForgetsEverythingButKeepsTheViewpointObjects) {
    RenderContext *context = Create();
    auto *entity = New<ZM3dEntity>(ZMCID_3DENTITY);
    auto *camera = NewCamera();
    context->AddObject(entity);
    context->AddObject(camera);
    context->AttachViewpointToCamera(camera);
    // Both pointers are kept from before the detaching, so the later checks show that they are the
    // same objects and not new ones.
    ZM3dEntity *viewpoint = context->GetViewpoint();
    ZMMaterial *background = context->GetBackgroundMaterial();
    ASSERT_NE(viewpoint, nullptr);
    ASSERT_NE(background, nullptr);
    EXPECT_STREQ(viewpoint->GetName(), "InternalRenderedSceneViewPoint");
    EXPECT_STREQ(background->GetName(), "Background Material");

    context->DetachAllObjects();
    EXPECT_EQ(entity->GetRenderContextMask(), 0u);
    EXPECT_EQ(camera->GetRenderContextMask(), 0u);
    EXPECT_EQ(context->GetAttachedCamera(), nullptr);
    // The viewpoint leaves the list too, yet GetViewpoint still returns it, so the scene holds it
    // apart from the list.
    EXPECT_EQ(context->GetRenderedScene()->GetEntities().Size(), 0);
    EXPECT_EQ(context->GetViewpoint(), viewpoint);
    EXPECT_EQ(context->GetBackgroundMaterial(), background);
}

TEST_F(RenderContextScene, ADeletedCameraIsForgottenByTheLists) {
    RenderContext *context = Create();
    auto *camera = NewCamera();
    context->AddObject(camera);
    context->AttachViewpointToCamera(camera);
    // The camera is destroyed while attached and followed, without RemoveObject. The context must
    // drop it by itself, or its lists and its attached camera would be left pointing at a
    // destroyed object.
    Context().DestroyObject(camera, 0);
    EXPECT_EQ(context->GetAttachedCamera(), nullptr);
    EXPECT_EQ(context->GetRenderedScene()->GetCameras().Size(), 0);
    // Only the address of the destroyed camera is compared; nothing is read through it.
    for (int i = 0; i < context->GetRenderedScene()->GetEntities().Size(); ++i)
        EXPECT_NE(context->GetRenderedScene()->GetEntities()[i], static_cast<ZMObject *>(camera));
}

// Each kind of entity goes to its lists, and only there; a light and a
// camera are entities too, a plain entity is neither.
TEST_F(RenderContextScene, EntitiesCamerasAndLightsGoToTheirListsAndLeaveThemWhenDeleted) {
    RenderContext *context = Create();
    ZM2_3D::ZMRenderedScene *scene = context->GetRenderedScene();
    const int entitiesBefore = scene->GetEntities().Size();
    auto *entity = New<ZM3dEntity>(ZMCID_3DENTITY);
    auto *camera = NewCamera();
    auto *light = New<ZM3dEntity>(ZMCID_LIGHT);
    ASSERT_NE(light, nullptr);
    for (ZM3dEntity *object : {entity, static_cast<ZM3dEntity *>(camera), light})
        context->AddObject(object);
    // All three count as entities, while the camera and the light are each in one further list as
    // well.
    EXPECT_EQ(scene->GetEntities().Size(), entitiesBefore + 3);
    ASSERT_EQ(scene->GetCameras().Size(), 1);
    EXPECT_EQ(scene->GetCameras()[0], static_cast<ZMObject *>(camera));
    ASSERT_EQ(scene->GetLights().Size(), 1);
    EXPECT_EQ(scene->GetLights()[0], static_cast<ZMObject *>(light));
    EXPECT_TRUE(context->IsObjectUsed(light, ZMCID_LIGHT));

    // Deleting the light must take it out of the light list and the entity list and leave the
    // camera list alone.
    Context().DestroyObject(light, 0);
    EXPECT_EQ(scene->GetLights().Size(), 0);
    EXPECT_EQ(scene->GetCameras().Size(), 1);
    context->RemoveObject(entity);
    // The second removal finds the object no longer attached and must do nothing. Of the three
    // added, the light was deleted and the entity removed, which leaves one.
    context->RemoveObject(entity);
    EXPECT_EQ(scene->GetEntities().Size(), entitiesBefore + 1) << "removed once, the camera stays";
    EXPECT_FALSE(context->IsObjectAttached(entity));
    // Removal cleared the context bit, so the same entity can be attached again; had the bit
    // stayed, this call would be taken for a duplicate.
    context->AddObject(entity);
    EXPECT_TRUE(context->IsObjectAttached(entity));
    EXPECT_EQ(scene->GetEntities().Size(), entitiesBefore + 2);
    EXPECT_EQ(scene->GetCameras().Size(), 1) << "a plain entity is no camera";
}

// Deleted entities leave the lists of the contexts they are attached to, one
// by one or in a batch, whatever their place; the others stay, each once,
// and removing one by hand still works afterwards.
TEST_F(RenderContextScene, DeletedEntitiesLeaveExactlyTheirOwnPlaces) {
    RenderContext *context = Create();
    RenderContext *other = Create();
    std::vector<ZM3dEntity *> entities;
    for (int i = 0; i < 8; ++i) {
        entities.push_back(New<ZM3dEntity>(ZMCID_3DENTITY));
        context->AddObject(entities.back());
    }
    auto *elsewhere = New<ZM3dEntity>(ZMCID_3DENTITY);
    // An entity attached to the other context only, whose deletion must not disturb the first
    // context's list.
    other->AddObject(elsewhere);
    // Frees a place near the front of the list first, so the later deletions work on a list whose
    // entries have already changed place.
    Context().DestroyObject(entities[0], 0);
    Context().DestroyObject(elsewhere, 0);
    // Takes entities from the middle and the last one, out of order. With 0 already gone, 1, 2, 4
    // and 6 remain of the eight.
    const ZM_ID batch[] = {entities[3]->GetID(), entities[7]->GetID(), entities[5]->GetID()};
    Context().DestroyObjects(batch, 3, 0);
    EXPECT_EQ(HeldEntities(context),
              (std::multiset<ZMObject *>{entities[1], entities[2], entities[4], entities[6]}));
    EXPECT_TRUE(HeldEntities(other).empty());
    // Removal by hand and deletion are mixed: 2 leaves but still exists, 4 is destroyed, and both
    // must be found where the batch left them.
    context->RemoveObject(entities[2]);
    Context().DestroyObject(entities[4], 0);
    EXPECT_EQ(HeldEntities(context), (std::multiset<ZMObject *>{entities[1], entities[6]}));
    // Three entries are entities 1 and 6 and the viewpoint.
    EXPECT_EQ(context->GetRenderedScene()->GetEntities().Size(), 3) << "the viewpoint stays";
}

// Entities of ids far above the others join among them: each entity
// attached to two contexts leaves both when it is deleted, and only the one
// it is removed from when removed by hand, whoever takes its place.
TEST_F(RenderContextScene, EntitiesOfFarApartIdsLeaveExactlyTheirOwnPlaces) {
    RenderContext *contexts[] = {Create(), Create()};
    std::vector<ZM3dEntity *> entities;
    // Attaches to both contexts and records the entity, so an index below is the order of
    // creation. The pointers of destroyed entities stay in the vector and must not be used again.
    auto attach = [&](ZM3dEntity *iEntity) {
        for (RenderContext *context : contexts)
            context->AddObject(iEntity);
        entities.push_back(iEntity);
    };
    for (int i = 0; i < 4; ++i)
        attach(New<ZM3dEntity>(ZMCID_3DENTITY));
    // Deleted before the next one joins, so that a place has been given up in both lists by then.
    Context().DestroyObject(entities[1], 0);
    attach(New<ZM3dEntity>(ZMCID_3DENTITY));
    // These objects are attached to nothing; they only use up ids, so that the next entity gets
    // one more than 300 above the entity before it.
    for (int i = 0; i < 300; ++i)
        New<ZMObject>(ZMCID_MATERIAL);
    attach(New<ZM3dEntity>(ZMCID_3DENTITY));
    EXPECT_GT(entities[5]->GetID(), entities[4]->GetID() + 300);
    const std::multiset<ZMObject *> expected{entities[0], entities[2], entities[3], entities[4], entities[5]};
    EXPECT_EQ(HeldEntities(contexts[0]), expected);
    EXPECT_EQ(HeldEntities(contexts[1]), expected);

    // Entity 5 leaves the first context alone, then 0 and 4 leave both by deletion. The two lists
    // now differ by entity 5, so an entity's place in one context cannot be assumed to be its
    // place in the other.
    contexts[0]->RemoveObject(entities[5]);
    Context().DestroyObject(entities[0], 0);
    Context().DestroyObject(entities[4], 0);
    EXPECT_EQ(HeldEntities(contexts[0]), (std::multiset<ZMObject *>{entities[2], entities[3]}));
    EXPECT_EQ(HeldEntities(contexts[1]), (std::multiset<ZMObject *>{entities[2], entities[3], entities[5]}));
    // Attached again to the first context, entity 5 has to leave both lists when it is destroyed.
    contexts[0]->AddObject(entities[5]);
    Context().DestroyObject(entities[5], 0);
    Context().DestroyObject(entities[2], 0);
    for (RenderContext *context : contexts)
        EXPECT_EQ(HeldEntities(context), (std::multiset<ZMObject *>{entities[3]}));
}

// The manager lists a context until the context itself is destroyed, alone
// or in a batch, whatever else is destroyed meanwhile.
TEST_F(RenderContextScene, TheManagerForgetsExactlyTheDestroyedContexts) {
    RenderContext *contexts[] = {Create(), Create(), Create()};
    // Deleting an entity attached to a context must not touch the manager's list, so the count
    // stays at three.
    auto *entity = New<ZM3dEntity>(ZMCID_3DENTITY);
    contexts[2]->AddObject(entity);
    Context().DestroyObject(entity, 0);
    ASSERT_EQ(Manager()->GetRenderContextCount(), 3);
    // The middle context goes, and the others close the gap in their old order.
    Context().DestroyObject(contexts[1], 0);
    ASSERT_EQ(Manager()->GetRenderContextCount(), 2);
    EXPECT_EQ(Manager()->GetRenderContext(0), contexts[0]);
    EXPECT_EQ(Manager()->GetRenderContext(1), contexts[2]);
    // The batch mixes a material with a context, and only the context has an entry in the
    // manager's list to lose.
    const ZM_ID batch[] = {New<ZMObject>(ZMCID_MATERIAL)->GetID(), contexts[0]->GetID()};
    Context().DestroyObjects(batch, 2, 0);
    ASSERT_EQ(Manager()->GetRenderContextCount(), 1);
    EXPECT_EQ(Manager()->GetRenderContext(0), contexts[2]);
}

TEST_F(RenderContextScene, TheViewpointFollowsTheCameraAndReadsItsSettingsWhenTheyChange) {
    RenderContext *context = Create();
    auto *camera = NewCamera();
    context->AddObject(camera);
    camera->SetWorldMatrix(Translation(1.0f, 2.0f, 3.0f));
    camera->SetFov(0.5f);
    camera->SetFrontPlane(2.0f);
    camera->SetBackPlane(200.0f);
    // Following alone is not what the checks rely on: PrepareViewpoint copies the camera's
    // placement and settings into the context.
    context->AttachViewpointToCamera(camera);
    context->PrepareViewpoint(0);
    EXPECT_EQ(context->GetViewpoint()->GetWorldMatrix()[3][2], 3.0f);
    EXPECT_FLOAT_EQ(context->GetFov(), 0.5f);
    EXPECT_FLOAT_EQ(context->GetNearPlane(), 2.0f);
    EXPECT_FLOAT_EQ(context->GetFarPlane(), 200.0f);
    YxMatrix expected;
    // The expected matrix is built from the camera's settings and the ratio of the surface. The
    // element compared, [2][2], depends on the near and far planes.
    expected.Perspective(0.5f, float(kWidth) / float(kHeight), 2.0f, 200.0f);
    EXPECT_FLOAT_EQ(context->GetProjection()[2][2], expected[2][2]);
    // The flag marks the camera's settings as read. While it stays set, PrepareViewpoint takes
    // over only the placement.
    EXPECT_NE(camera->GetObjectFlags() & ZM_OBJECT_UPTODATE, 0u);

    // Overwrites the context's settings without touching the camera, so that a near plane of 5
    // shows they were left alone and a near plane of 2 shows they were read again.
    context->SetProjectionSettings(TRUE, 1.0f, 1.0f, 5.0f, 50.0f);
    camera->SetWorldMatrix(Translation(7.0f, 0.0f, 0.0f));
    context->PrepareViewpoint(0);
    EXPECT_EQ(context->GetViewpoint()->GetWorldMatrix()[3][0], 7.0f);
    EXPECT_FLOAT_EQ(context->GetNearPlane(), 5.0f) << "settings not re-read while the camera is unchanged";
    // Changing a projection setting, unlike moving the camera, makes the next PrepareViewpoint
    // read all of the settings.
    camera->SetProjectionType(ZM_PROJECTIONORTHOGRAPHIC);
    context->PrepareViewpoint(0);
    EXPECT_FALSE(context->IsPerspective());
    EXPECT_FLOAT_EQ(context->GetNearPlane(), 2.0f) << "read again";
}

TEST_F(RenderContextScene, TheCameraRatioGivesACentredViewport) {
    struct Case {
        int width, height, ratioWidth, ratioHeight;
        int x, y, viewWidth, viewHeight;
    };
    // The largest area of the given ratio is fitted and centred. For 800 x 600 at 16:9 the full
    // width gives a height of 800 * 9 / 16 = 450 and y = (600 - 450) / 2 = 75. For 640 x 200 at
    // 4:3 the full width would need a height of 480, so the height decides: 200 * 4 / 3 is cut to
    // 266, and x = (640 - 266) / 2 = 187.
    const Case cases[] = {
        {800, 600, 16, 9, 0, 75, 800, 450},
        {800, 600, 1, 1, 100, 0, 600, 600},
        {800, 600, 4, 3, 0, 0, 800, 600},
        {640, 200, 4, 3, 187, 0, 266, 200},
    };
    for (const Case &c : cases) {
        RenderContext *context = Create();
        ASSERT_NE(context, nullptr);
        // The surface must have its size before PrepareViewpoint, since the viewport is worked out
        // from it.
        ASSERT_EQ(context->Resize(0, 0, c.width, c.height, 0), ZMERR_OK);
        auto *camera = NewCamera();
        camera->SetAspectRatio(c.ratioWidth, c.ratioHeight);
        context->AddObject(camera);
        context->AttachViewpointToCamera(camera);
        // The camera's ratio shapes the viewport under this option; both it and the camera are in
        // place before the viewpoint is prepared.
        context->ChangeRenderOptions(ZM_RENDER_USECAMERARATIO, 0);
        context->PrepareViewpoint(0);
        const YxViewportParams &viewport = context->GetViewportParams();
        EXPECT_EQ(viewport.X, c.x) << c.width << "x" << c.height << " " << c.ratioWidth << ":"
                                   << c.ratioHeight;
        EXPECT_EQ(viewport.Y, c.y);
        EXPECT_EQ(viewport.Width, c.viewWidth);
        EXPECT_EQ(viewport.Height, c.viewHeight);
        // The fitted viewport must also reach the rasterizer, not just the context's own copy.
        EXPECT_EQ(context->GetRasterizerContext()->GetViewport().Height, c.viewHeight);
        Manager()->DestroyRenderContext(context);
    }
}

TEST_F(RenderContextScene, AnIgnoredAspectKeepsTheWholeSurface) {
    RenderContext *context = Create();
    auto *camera = NewCamera();
    camera->SetAspectRatio(16, 9);
    // Added to the flags the camera already has. It overrides the 16:9 ratio even though the
    // option below asks for camera ratios.
    camera->SetFlags(camera->GetFlags() | ZM_3DENTITY_CAMERAIGNOREASPECT);
    context->ChangeRenderOptions(ZM_RENDER_USECAMERARATIO, 0);
    // A smaller rectangle set beforehand must not survive: the viewport ends up at X 0 with the
    // full size of the surface.
    context->SetViewRect(YxRect(5.0f, 5.0f, 20.0f, 20.0f));
    context->AttachViewpointToCamera(camera);
    context->PrepareViewpoint(0);
    EXPECT_EQ(context->GetViewportParams().Width, kWidth);
    EXPECT_EQ(context->GetViewportParams().Height, kHeight);
    EXPECT_EQ(context->GetViewportParams().X, 0);
}

TEST_F(RenderContextScene, FogAndAmbientLightStartAtTheirDefaultsAndKeepWhatIsSet) {
    // These settings live in the context itself, so they can be read and written without a
    // rasterizer context.
    RenderContext *context = Uncreated();
    EXPECT_EQ(context->GetAmbientLight(), 0xFF0F0F0Fu);
    EXPECT_EQ(context->GetFogMode(), 0);
    EXPECT_EQ(context->GetFogStart(), 1.0f);
    EXPECT_EQ(context->GetFogEnd(), 100.0f);
    EXPECT_EQ(context->GetFogDensity(), 1.0f);
    // Components are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 7F. The alpha byte
    // is FF.
    context->SetAmbientLight(1.0f, 0.0f, 0.5f);
    EXPECT_EQ(context->GetAmbientLight(), 0xFFFF007Fu);
    context->SetFogMode(2);
    context->SetFogColor(0x123456u);
    context->SetFogDensity(0.25f);
    EXPECT_EQ(context->GetFogMode(), 2);
    EXPECT_EQ(context->GetFogColor(), 0x123456u);
    EXPECT_EQ(context->GetFogDensity(), 0.25f);
}

TEST_F(RenderContextScene, PostRenderCallbacksGoToTheirPhaseAndTemporaryOnesToTheManager) {
    RenderContext *context = Create();
    int argument = 0;
    // The manager's count is compared with this value, so entries it may hold already do not
    // matter.
    const int temporaryBefore = Manager()->GetTemporaryCallBackCount();
    context->AddPreRenderCallBack(Record, &argument, TRUE);
    // The last argument picks the list: TRUE puts the callback after the transparent objects'
    // list, FALSE among the general post-render ones. The argument before it marks a temporary
    // callback, which is FALSE for both.
    context->AddPostRenderCallBack(Record, &argument, FALSE, TRUE);
    context->AddPostRenderCallBack(Record, nullptr, FALSE, FALSE);
    context->AddPostSpriteRenderCallBack(Record, &argument);
    EXPECT_EQ(context->GetRenderCallBacks().GetPreCallBackCount(), 1);
    EXPECT_EQ(context->GetTransparentCallBacks().GetPostCallBackCount(), 1);
    EXPECT_EQ(context->GetRenderCallBacks().GetPostCallBackCount(), 1);
    EXPECT_EQ(context->GetSpriteCallBacks().GetPostCallBackCount(), 1);
    // Only the pre-render callback was added as temporary, so the manager gains a single entry.
    EXPECT_EQ(Manager()->GetTemporaryCallBackCount(), temporaryBefore + 1);
    // Removal matches the function together with its argument, so the same function registered
    // with null stays.
    context->RemovePostRenderCallBack(Record, &argument);
    EXPECT_EQ(context->GetTransparentCallBacks().GetPostCallBackCount(), 0);
    EXPECT_EQ(context->GetRenderCallBacks().GetPostCallBackCount(), 1) << "another argument";
    // The temporary callback was never run, so its entry is still with the manager. It has to go
    // with the context, or the manager would later work on a destroyed one.
    Manager()->DestroyRenderContext(context);
    EXPECT_EQ(Manager()->GetTemporaryCallBackCount(), temporaryBefore)
        << "the records' entries went with them";
}

TEST_F(RenderContextScene, RootListsAndTheBoundingBoxComeFromTheSceneGraph) {
    RenderContext *context = Create();
    auto *entity = New<ZM3dEntity>(ZMCID_3DENTITY);
    // The entity is not attached yet and is still listed, so root lists do not depend on
    // attachment. The test searches for its id because other roots may be listed as well.
    const XArray<ZM_ID> &roots = context->ListRoot3dObjects();
    bool listed = false;
    for (int i = 0; i < roots.Size(); ++i)
        listed |= roots[i] == entity->GetID();
    EXPECT_TRUE(listed);
    // Starts out valid, so that an invalid box afterwards proves that the call overwrote it.
    YxBbox box(YxVector(0.0f, 0.0f, 0.0f), YxVector(1.0f, 1.0f, 1.0f));
    context->GetBoundingBox(&box);
    EXPECT_FALSE(box.IsValid()) << "nothing attached";

    auto *other = New<ZM3dEntity>(ZMCID_3DENTITY);
    const YxBbox near(YxVector(-1.0f, 0.0f, 2.0f), YxVector(1.0f, 3.0f, 4.0f));
    const YxBbox far(YxVector(5.0f, 5.0f, 5.0f), YxVector(9.0f, 9.0f, 9.0f));
    entity->SetBoundingBox(&near);
    other->SetBoundingBox(&far);
    context->AddObject(entity);
    // Only the first box is attached, so Max.z is 4; counting the other one would give 9.
    context->GetBoundingBox(&box);
    ASSERT_TRUE(box.IsValid());
    EXPECT_EQ(box.Min.x, -1.0f);
    EXPECT_EQ(box.Max.z, 4.0f) << "the entity not attached is left out";
    context->AddObject(other);
    context->GetBoundingBox(&box);
    // The result now encloses both boxes: the maximum comes from the far one and the minimum y of
    // 0 from the near one.
    EXPECT_EQ(box.Max.x, 9.0f);
    EXPECT_EQ(box.Min.y, 0.0f);
}

// Calls go through the base class pointer while some results are read from the derived context, so
// each operation must reach the derived implementation.
TEST_F(RenderContextScene, TheLevelSceneOperationsReachTheContextThroughTheCore) {
    RenderContext *context = Create();
    ::ZMRenderContext *core = context;
    auto *camera = NewCamera();
    core->AddObject(camera);
    core->AttachViewpointToCamera(camera);
    EXPECT_EQ(core->GetAttachedCamera(), camera);
    // A plain entity is refused and the camera followed so far is kept, not cleared.
    core->AttachViewpointToCamera(New<ZM3dEntity>(ZMCID_3DENTITY));
    EXPECT_EQ(core->GetAttachedCamera(), camera) << "only cameras are followed";
    // The value suspended through the base class is the one the derived context reports as its
    // visibility refresh.
    core->SetSceneUpdatesSuspended(1);
    EXPECT_EQ(context->GetVisibilityRefresh(), 1);
    core->DetachViewpointFromCamera();
    EXPECT_EQ(core->GetAttachedCamera(), nullptr);
}
