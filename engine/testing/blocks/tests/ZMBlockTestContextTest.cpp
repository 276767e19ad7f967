/*
 * Checks what the block test context sets up: registered modules, the managers chosen by its
 * options, the objects its scene builders make, and the way the grid plane faces. The first test
 * feeds it a made-up module of two plug-in records whose callbacks only raise the g_ counters.
 * Each test builds its own context, and the first also looks at what remains after the context is
 * destroyed.
 */
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/core/ZMSoundManager.h"
#include "engine/testing/ZMTestSoundManager.h"
#include "plugins/managers/DX5InputManager.h"
#include "render/animation/ZMAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMCurve.h"
#include "render/entities/ZMLight.h"
#include "render/entities/ZMPlace.h"
#include "render/entities/ZMSprite3D.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

namespace {

// A module of one manager record and one library record whose callbacks count.
int g_Inits = 0;
int g_Exits = 0;
int g_Declared = 0;
ZMPluginInfo g_Records[2];

ZMERROR CountInit(ZMContext *) {
    ++g_Inits;
    return ZMERR_OK;
}
ZMERROR CountExit(ZMContext *) {
    ++g_Exits;
    return ZMERR_OK;
}
// Both records are refilled on every call, and the pointer returned leads into a static array, so
// it stays valid after the call. The index must be 0 or 1, which agrees with the count of 2 given
// with the module.
ZMPluginInfo *Records(int iIndex) {
    g_Records[0] = {ZMGUID(0x4B495401, 0),
                    ZMFileExtension(""),
                    "Manager",
                    "Kit",
                    "Manager",
                    1,
                    CountInit,
                    ZM_PLUGIN_MANAGER_DLL,
                    CountExit};
    g_Records[1] = {ZMGUID(0x4B495402, 0),
                    ZMFileExtension(""),
                    "Library",
                    "Kit",
                    "Library",
                    1,
                    CountInit,
                    ZM_PLUGIN_BEHAVIOR_DLL,
                    CountExit};
    return &g_Records[iIndex];
}
void Declare(XObjectDeclarationArray *) {
    ++g_Declared;
}

TEST(ZMBlockTestContext, RegistersTheModulesAsThePlayerDoesAndEndsThemOnce) {
    // The counters outlive a test, so they are cleared here for the case that it runs more than
    // once in a process.
    g_Inits = g_Exits = g_Declared = 0;
    {
        ZMBlockTestContext kit({.modules = {{"Kit Module", 2, Records, Declare}}});
        // One CountInit for each of the two records.
        EXPECT_EQ(g_Inits, 2);
        EXPECT_EQ(g_Declared, 1) << "the declarations go with the building-block record only";
        ZMPluginManager *plugins = ZMGetPluginManager();
        ZMPluginEntry *library = plugins->FindPluginByGuid(ZMGUID(0x4B495402, 0), ZM_PLUGIN_BEHAVIOR_DLL);
        // An ASSERT, because the entry is dereferenced on the next line.
        ASSERT_NE(library, nullptr);
        EXPECT_STREQ(plugins->GetLibrary(library->m_PluginDllIndex)->m_DllFileName.CStr(), "Kit Module");
        EXPECT_TRUE(kit.Context().IsPlaying());
        EXPECT_EQ(kit.Context().GetCurrentLevel(), kit.Level());
        // Ends both records ahead of the destructor. The count is checked again after the closing
        // brace: still 2 there means that destroying the context did not call the exits a second
        // time.
        kit.ExitModules();
        EXPECT_EQ(g_Exits, 2);
    }
    EXPECT_EQ(g_Exits, 2);
    EXPECT_EQ(ZMGetPluginManager()->GetLibraryCount(), 0) << "the plug-in manager is emptied";
}

TEST(ZMBlockTestContext, GivesTheManagersAskedFor) {
    {
        ZMBlockTestContext kit({.input = ZMBlockTestInput::Headless, .sound = true});
        // Input() hands out the scriptable manager only. In headless mode a DX5InputManager is
        // filed under the input GUID instead, so the accessor gives null while the lookup
        // succeeds.
        EXPECT_EQ(kit.Input(), nullptr);
        EXPECT_NE(dynamic_cast<DX5InputManager *>(kit.Context().GetManagerByGuid(ZM_INPUTMANAGER_GUID)),
                  nullptr);
        ASSERT_NE(kit.Sound(), nullptr);
        EXPECT_EQ(kit.Context().GetManagerByGuid(ZM_SOUNDMANAGER_GUID), kit.Sound());
    }
    // The first context ended with its block, so the two never exist together.
    ZMBlockTestContext none({.input = ZMBlockTestInput::None});
    EXPECT_EQ(none.Context().GetManagerByGuid(ZM_INPUTMANAGER_GUID), nullptr);
    EXPECT_EQ(none.Sound(), nullptr);
    EXPECT_EQ(none.Context().GetManagerByGuid(ZM_SOUNDMANAGER_GUID), nullptr);
    // No render mode was asked for, so there is neither a render context nor a log, but the render
    // manager is there all the same.
    EXPECT_EQ(none.RenderContext(), nullptr);
    EXPECT_EQ(none.RasterizerLog(), nullptr);
    EXPECT_NE(none.RenderManager(), nullptr);
}

TEST(ZMBlockTestContext, TheSceneBuildersMakeObjectsOfTheLevelScene) {
    ZMBlockTestContext kit({.render = ZMBlockTestRender::Recording});
    ZM3dEntity *parent = kit.MakeEntity("Parent", YxVector(1, 0, 0));
    // The position is given in world space even with a parent, which the check of the child's y
    // further down relies on.
    ZM3dEntity *child =
        kit.MakeEntity("Child", YxVector(1, 2, 0), parent,
                       kit.MakeBoxMesh("Box", YxBbox(YxVector(1, 1, 1), YxVector(-1, -1, -1))));
    ZMCamera *camera = kit.MakeCamera("Camera", YxVector(0, 0, -5), true);
    ZMCurve *curve = kit.MakeCurve("Path", {YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(1, 0, 1)}, true);
    ZMCharacter *hero =
        kit.MakeCharacter("Hero", "Hips", {"Head", "Hand"}, {{"Walk", 10, YxVector(0, 0, 5)}});
    ZMBeObject *object = kit.MakeObject("Object");
    ZMGroup *group = kit.MakeGroup("Group", {object, parent});
    ZM3dEntity *floor = kit.MakeEntity("Floor");
    ZMPlace *place = kit.MakePlace("Room", {floor});
    // Collects one object from each builder, so a single loop can check that all of them belong to
    // the level's scene.
    ZMObject *made[] = {parent,
                        child,
                        camera,
                        curve,
                        hero,
                        object,
                        group,
                        place,
                        kit.MakeGridPlane("Grid", 4),
                        kit.MakeLight("Light", YxVector(0, 5, 0)),
                        kit.MakeSprite3D("Sprite", Yx2DVector(2, 3))};
    for (ZMObject *o : made)
        EXPECT_TRUE(kit.LevelScene()->IsObjectHere(o)) << o->GetName();

    EXPECT_EQ(child->GetParent(), parent);
    YxVector position;
    child->GetPosition(&position);
    EXPECT_FLOAT_EQ(position.y, 2) << "placed in the world";
    EXPECT_NE(child->GetCurrentMesh(), nullptr);
    EXPECT_EQ(curve->GetControlPointCount(), 3);
    // The last argument of MakeCurve asked for a closed curve.
    EXPECT_FALSE(curve->IsOpen());
    // The root "Hips" counts as a part too: 1 root and 2 others make 3.
    EXPECT_EQ(hero->GetBodyPartCount(), 3);
    ASSERT_NE(hero->GetRootBodyPart(), nullptr);
    EXPECT_STREQ(hero->GetRootBodyPart()->GetName(), "Hips");
    ASSERT_EQ(hero->GetAnimationCount(), 1);
    ZMAnimation *walk = hero->GetAnimation(0);
    // The step is a fraction of the whole animation, not a frame number. The walk moves the root
    // to z = 5, so 0.5 puts it at 5 * 0.5 = 2.5.
    walk->SetStep(0.5f);
    hero->GetRootBodyPart()->GetPosition(&position);
    EXPECT_FLOAT_EQ(position.z, 2.5f) << "half way through the walk";
    EXPECT_EQ(group->GetObjectCount(), 2);
    // Making the place also made it the parent of the objects listed.
    EXPECT_EQ(floor->GetParent(), place);
    // The last argument of MakeCamera asked for this camera to be attached to the render context.
    EXPECT_EQ(kit.RenderContext()->GetAttachedCamera(), camera);
}

TEST(ZMBlockTestContext, TheGridPlaneFacesUp) {
    ZMBlockTestContext kit;
    ZM3dEntity *plane = kit.MakeGridPlane("Grid", 4);
    ZMMesh *mesh = plane->GetCurrentMesh();
    ASSERT_NE(mesh, nullptr);
    // Computes the normals from the faces as they stand, so that the loop below reads current
    // values.
    mesh->BuildFaceNormals();
    for (int face = 0; face < mesh->GetFaceCount(); ++face) {
        YxVector up;
        // The mesh stores its normals in local space, so each is turned into world space before
        // its y is compared. The tolerance allows for rounding in that transform.
        plane->TransformVector(&up, &mesh->GetFaceNormal(face));
        EXPECT_NEAR(up.y, 1, 1e-5) << "face " << face;
    }
}

} // namespace
