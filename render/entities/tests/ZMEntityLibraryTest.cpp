/*
 * Checks that the core can work with entities through a table of function pointers, the link, once
 * it is installed. ZMEntityLibraryStartUp installs it, ZMEntityLibraryShutdown takes it away, and
 * helpers of the core such as ZMEntityObject go through it. The link belongs to the process and
 * not to a context, so a test that starts the library also shuts it down before it ends, or the
 * next test would begin with a link in place. Further tests cover what a level passes to render
 * contexts and does to textures.
 */
#include "render/entities/ZMEntityLibrary.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestNode.h"
#include "engine/testing/ZMTestObject.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMSprite.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A real entity in the context's memory: the context releases it through the registry.
ZM3dEntity *NewEntity(ZMContext *iContext, ZM3dEntity *iParent) {
    // Constructed in a block of the context's memory, so nobody may call delete on the result.
    ZM3dEntity *entity = new (ZMAllocateObjectBlock(iContext, sizeof(ZM3dEntity))) ZM3dEntity(iContext);
    entity->SetParent(iParent, FALSE);
    return entity;
}

} // namespace

TEST(EntityLibrary, TheCoreFindsTheRootEntitiesThroughTheLinkUntilShutdown) {
    ZMTestClassRegistry registry;
    registry.RegisterCoreTree();
    ZMRegisterTestNodeClass({ZMCID_3DENTITY, ZMCID_OBJECT, "3D Entity"});
    // The hierarchy is recomputed after the registration, so that the entity class counts as
    // derived from ZMCID_OBJECT.
    ZMUpdateClassHierarchy();
    ZMTestContext context;
    ZM3dEntity *root = NewEntity(&context, nullptr);
    ZM3dEntity *child = NewEntity(&context, root);
    ZMObjectManager *objects = context.GetObjectManager();
    // These entities were built in place and not by CreateObject, so the test tells the object
    // manager about them itself.
    objects->RecordNewObject(root);
    objects->RecordNewObject(child);

    ZMEntityLibraryStartUp();
    XObjectPointerArray roots;
    EXPECT_EQ(objects->FillRootEntityList(roots), ZMERR_OK);
    // Both entities are recorded, yet only the one without a parent is a root.
    EXPECT_EQ(std::vector<ZMObject *>(roots.Begin(), roots.End()), std::vector<ZMObject *>{root});
    EXPECT_EQ(ZMGetEntityChildrenCount(root), 1);
    EXPECT_EQ(ZMGetEntityChild(root, 0), child);
    // Index 1 is one past the single child.
    EXPECT_EQ(ZMGetEntityChild(root, 1), nullptr);

    ZMEntityLibraryShutdown();
    EXPECT_EQ(ZMGetEntityLibraryLink(), nullptr);
}

TEST(EntityLibrary, TheCoreConvertsEntitiesAndAsksTheirPositionThroughTheLink) {
    ZMTestClassRegistry registry;
    registry.RegisterCoreTree();
    ZMTestContext context;
    ZM3dEntity *entity = NewEntity(&context, nullptr);
    entity->SetPosition(1, 2, 3);
    ZM3dEntity *reference = NewEntity(&context, nullptr);
    reference->SetPosition(0, 2, 0);
    ZMTestObject *node = ZMTestObject::Create(&context, ZMCID_OBJECT);
    // A value no entity has here, so that a failed query that still writes to the output shows up.
    YxVector position(9, 9, 9);

    EXPECT_EQ(ZMEntityObject(entity), nullptr) << "no link yet";
    EXPECT_FALSE(ZMGetEntityPosition(entity, &position));
    EXPECT_EQ(position.x, 9.0f) << "untouched";

    ZMEntityLibraryStartUp();
    EXPECT_EQ(ZMEntityObject(entity), static_cast<ZMObject *>(entity));
    EXPECT_EQ(ZMObjectEntity(entity), entity);
    EXPECT_EQ(ZMObjectEntity(node), nullptr) << "a node is no entity";
    EXPECT_EQ(ZMObjectEntity(nullptr), nullptr);
    EXPECT_TRUE(ZMGetEntityPosition(entity, &position));
    EXPECT_EQ(position.y, 2.0f);
    // Position within the reference's frame: 2 - 2 = 0 on Y.
    EXPECT_TRUE(ZMGetEntityPosition(entity, &position, reference));
    EXPECT_EQ(position.y, 0.0f) << "the reference reaches the entity";
    YxVector moved;
    // The entity is only moved to (1, 2, 3), not turned, so Z gives 1 + 3 = 4 forward, 1 - 3 = -2
    // backward, and 1 for the vector, which ignores the translation.
    ZMEntityTransform(entity, &moved, YxVector(1, 1, 1));
    EXPECT_EQ(moved.z, 4.0f);
    ZMEntityInverseTransform(entity, &moved, YxVector(1, 1, 1));
    EXPECT_EQ(moved.z, -2.0f);
    ZMEntityTransformVector(entity, &moved, YxVector(1, 1, 1));
    EXPECT_EQ(moved.z, 1.0f);
    ZMEntityLibraryShutdown();
    ZMEntityTransform(entity, &moved, YxVector(5, 5, 5));
    EXPECT_EQ(moved.z, 5.0f) << "without a link the point stays";
}

// The level hands its scene's background to every render context shown it.
TEST(EntityLibrary, ASceneGivesItsBackgroundColourAndTextureToTheRenderContexts) {
    ZMRecordingRenderContext engine;
    ZMContext &context = engine.Context();
    auto *level = static_cast<ZMLevel *>(context.CreateObject(ZMCID_LEVEL, "Level"));
    auto *texture = static_cast<ZMTexture *>(context.CreateObject(ZMCID_TEXTURE, "Sky"));
    ZMScene *scene = level->GetLevelScene();
    // Set before the render context joins the level, so AddRenderContext itself has to pass both
    // values on.
    scene->SetBackgroundColor(0xFF203050);
    scene->SetBackgroundTexture(texture);
    ZM2_3D::ZMRenderContext *renderContext = engine.RenderContext();
    level->AddRenderContext(renderContext, TRUE);
    ZMMaterial *background = renderContext->GetBackgroundMaterial();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetDiffuse().GetRGBA(), 0xFF203050u);
    EXPECT_EQ(background->GetTexture(0), texture);
}

// A scene launched by the level frees the device copies of the images, so
// that the new scene loads what it shows, unless flushing is disabled.
TEST(EntityLibrary, ALaunchedSceneFreesTheDeviceCopiesOfTheImages) {
    ZMRecordingRenderContext engine;
    ZMContext &context = engine.Context();
    ZMEntityLibraryStartUp();
    auto *level = static_cast<ZMLevel *>(context.CreateObject(ZMCID_LEVEL, "Level"));
    auto *texture = static_cast<ZMTexture *>(context.CreateObject(ZMCID_TEXTURE, "Wall"));
    ASSERT_TRUE(texture->Create(16, 16));
    for (int disabled : {0, 1}) {
        // Loaded again on each pass, since the pass with flushing enabled has freed it.
        ASSERT_TRUE(texture->EnsureVideoMemory(engine.RenderContext()));
        engine.Manager()->GetSettings().DisableTexturesFlushing = disabled;
        ASSERT_EQ(level->LaunchScene(nullptr), ZMERR_OK);
        EXPECT_EQ(texture->IsInVideoMemory(), BOOL(disabled)) << disabled;
    }
    ZMEntityLibraryShutdown();
}

// The core reaches the image of a texture or a sprite, and of nothing else.
TEST(EntityLibrary, TheImagesOfTexturesAndSpritesAreReachedThroughTheLink) {
    ZMRecordingRenderContext engine;
    ZMContext &context = engine.Context();
    ZMEntityLibraryStartUp();
    auto *texture = static_cast<ZMTexture *>(context.CreateObject(ZMCID_TEXTURE, "Wall"));
    auto *sprite = static_cast<ZMSprite *>(context.CreateObject(ZMCID_SPRITE, "Logo"));
    ZMObject *level = context.CreateObject(ZMCID_LEVEL, "Level");
    // Fetched after the start-up, because the getter returns null while no library is started.
    const ZMEntityLibraryLink *link = ZMGetEntityLibraryLink();
    ASSERT_NE(link->GetBitmapData, nullptr);
    // Addresses are compared: the link must give the object's own image and not a copy.
    EXPECT_EQ(link->GetBitmapData(texture), &texture->GetBitmapData());
    EXPECT_EQ(link->GetBitmapData(sprite), &sprite->GetBitmapData());
    EXPECT_EQ(link->GetBitmapData(level), nullptr);
    EXPECT_EQ(link->GetBitmapData(nullptr), nullptr);
    ZMEntityLibraryShutdown();
}
