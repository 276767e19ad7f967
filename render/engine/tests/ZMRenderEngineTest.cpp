/*
 * Checks how the render engine makes itself known to the rest of the engine: its rasterizer list,
 * plugin record, class registrations, deletion hooks, render manager and process-wide lock. The
 * rasterizer functions in the plugin manager feed the rasterizer list, and both outlive a test, so
 * the fixture clears them before and after. Tests that look up classes by hand call ZMStartUp,
 * then ZMGetPluginInfo(0), and end with ZMShutdown; the save and load test leaves that to
 * ZMTestRenderEngine. One class table drives both the registration test and the save and load
 * test.
 */
#include "render/engine/ZMRenderEngine.h"

#include "engine/behavior/ZMEngineStartUp.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "foundation/system/YxMutex.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace {

// The rasterizer list is built once per process: each test starts it afresh.
class RenderEnginePlugin : public ::testing::Test {
protected:
    // Resetting the list alone is not enough: functions pushed by an earlier test would feed the
    // next build.
    RenderEnginePlugin() {
        ZM2_3D::ResetRasterizerList();
        ZMGetPluginManager()->GetRasterizerInfoFunctions().Clear();
    }
    ~RenderEnginePlugin() override {
        ZMGetPluginManager()->GetRasterizerInfoFunctions().Clear();
        ZM2_3D::ResetRasterizerList();
    }
};

// FillFirst and FillSecond set different fields on purpose of the check: if the second record were
// not fresh, its DllName would still read "First".
void FillFirst(void *oInfo) {
    static_cast<ZMRasterizerInfo *>(oInfo)->DllName = "First";
}

void FillSecond(void *oInfo) {
    static_cast<ZMRasterizerInfo *>(oInfo)->Desc = "Second";
}

// The ids are plain numbers rather than the ZMCID constants, so a constant whose value changes
// shows up as a mismatch here.
struct ClassRow {
    ZM_CLASSID id;
    ZM_CLASSID parent;
    const char *name;
};

// Following the parent column gives the ancestry: 29 goes to 28, 27, 47 and then 19. Class 19 has
// no row of its own, so the steps above it are checked separately through ZMClassIsChildOf. A row
// added here also takes part in the save and load test and can change the count expected there.
const ClassRow kClasses[] = {
    {12, 1, "Render Context"},
    {13, 1, "Kinematic Chain"},
    {30, 19, "Material"},
    {31, 19, "Texture"},
    {32, 19, "Mesh"},
    {53, 32, "Patch Mesh"},
    {16, 11, "Animation"},
    {18, 16, "Keyed Animation"},
    {15, 11, "Object Animation"},
    {51, 1, "Grid Layer"},
    {47, 19, "Render Object"},
    {27, 47, "2D Entity"},
    {33, 47, "3D Entity"},
    {34, 33, "Camera"},
    {38, 33, "Light"},
    {36, 33, "Curve Point"},
    {43, 33, "Curve"},
    {41, 33, "3D Object"},
    {37, 33, "3D Sprite"},
    {40, 33, "Character"},
    {22, 33, "Place"},
    {50, 33, "Grid"},
    {56, 33, "3D Points Cloud"},
    {42, 41, "Body Part"},
    {35, 34, "Target Camera"},
    {39, 38, "Target Light"},
    {28, 27, "Sprite"},
    {29, 28, "Sprite Text"},
};

} // namespace

TEST_F(RenderEnginePlugin, WithoutRasterizerFunctionsTheListHoldsTheNullRasterizerOnly) {
    ZM2_3D::BuildRasterizerList();
    // With no functions registered the build falls back to a record that can create a rasterizer
    // but has neither a module name nor a reference switch.
    XClassArray<ZMRasterizerInfo> &list = ZM2_3D::GetRasterizerList();
    ASSERT_EQ(list.Size(), 1);
    EXPECT_STREQ(list[0].Desc.CStr(), "NULL Rasterizer");
    EXPECT_STREQ(list[0].DllName.CStr(), "");
    EXPECT_NE(list[0].CreateRasterizer, nullptr);
    EXPECT_EQ(list[0].EnableReferenceRasterizer, nullptr);
}

TEST_F(RenderEnginePlugin, TheListFollowsTheFunctionsOnceAndIsBuiltOnce) {
    ZMGetPluginManager()->GetRasterizerInfoFunctions().PushBack(FillFirst);
    ZMGetPluginManager()->GetRasterizerInfoFunctions().PushBack(FillSecond);
    ZM2_3D::BuildRasterizerList();
    // Pushed after the first build: if the second call built again, the list would grow beyond two
    // entries.
    ZMGetPluginManager()->GetRasterizerInfoFunctions().PushBack(FillFirst);
    ZM2_3D::BuildRasterizerList();
    XClassArray<ZMRasterizerInfo> &list = ZM2_3D::GetRasterizerList();
    ASSERT_EQ(list.Size(), 2) << "no NULL rasterizer beside others, and no second build";
    EXPECT_STREQ(list[0].DllName.CStr(), "First");
    EXPECT_STREQ(list[1].DllName.CStr(), "") << "each function starts from an empty record";
    EXPECT_STREQ(list[1].Desc.CStr(), "Second");
    EXPECT_EQ(list[1].CreateRasterizer, nullptr);
}

// The record is one object for the process. Asking for it also goes with a filled rasterizer list,
// though the test never calls BuildRasterizerList itself.
TEST_F(RenderEnginePlugin, TheRecordIsARenderEngineWithoutExitAndStaysTheSame) {
    ZMStartUp();
    ZMPluginInfo *info = ZM2_3D::ZMGetPluginInfo(0);
    EXPECT_EQ(info->m_GUID, ZMGUID(0x0AABCF63, 0));
    EXPECT_EQ(info->m_Type, 5);
    EXPECT_EQ(info->m_ExitInstanceFct, nullptr);
    EXPECT_EQ(info->m_InitInstanceFct, ZM2_3D::CreateRenderManager);
    EXPECT_EQ(info->m_Description, XString("Default Render Engine"));
    EXPECT_EQ(info->m_Author, XString("Zormanel"));
    EXPECT_EQ(info->m_Summary, XString("Zormanel Default Rendering Engine"));
    EXPECT_EQ(info->m_Version, 1u);
    EXPECT_TRUE(info->m_Extension == ZMFileExtension(""));
    EXPECT_EQ(ZM2_3D::GetRasterizerList().Size(), 1);

    // A function that arrives after the list was built has no effect; the list keeps the fallback
    // entry and the same record pointer comes back.
    ZMGetPluginManager()->GetRasterizerInfoFunctions().PushBack(FillFirst);
    EXPECT_EQ(ZM2_3D::ZMGetPluginInfo(0), info);
    EXPECT_EQ(ZM2_3D::GetRasterizerList().Size(), 1) << "built once";
    EXPECT_STREQ(ZM2_3D::GetRasterizerList()[0].Desc.CStr(), "NULL Rasterizer");
    ZMShutdown();
}

TEST_F(RenderEnginePlugin, RegistersTheRenderClassesWithTheirParentsAndNames) {
    ZMStartUp();
    ZM2_3D::ZMGetPluginInfo(0);
    for (const ClassRow &row : kClasses) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ZMGetParentClassID(row.id), row.parent);
        EXPECT_STREQ(ZMClassIDToString(row.id), row.name);
    }
    // The whole chain above sprite text, including the steps from 19 to 11 and from 11 to 1 that
    // the table does not hold.
    for (ZM_CLASSID ancestor : {28, 27, 47, 19, 11, 1})
        EXPECT_TRUE(ZMClassIsChildOf(ZMCID_SPRITETEXT, ancestor)) << ancestor;
    // Sprites and 3D entities meet only at class 47, so neither branch is an ancestor of the
    // other.
    EXPECT_FALSE(ZMClassIsChildOf(ZMCID_SPRITETEXT, ZMCID_3DENTITY));
    EXPECT_TRUE(ZMClassIsChildOf(ZMCID_BODYPART, ZMCID_3DENTITY));
    EXPECT_NE(ZM2_3D::GetLogCategory(), 0);
    ZMShutdown();
}

// A deletion passes over the objects of a class only while they keep the
// empty check after it: classes that hear about it keep their type unrecorded.
TEST_F(RenderEnginePlugin, RecordsTheClassesThatKeepTheEmptyCheckAfterADeletion) {
    ZMStartUp();
    ZM2_3D::ZMGetPluginInfo(0);
    const struct {
        ZM_CLASSID id;
        const std::type_info *quiet;
    } rows[] = {{ZMCID_RENDERCONTEXT, &typeid(ZM2_3D::ZMRenderContext)},
                {ZMCID_3DENTITY, &typeid(ZM3dEntity)},
                {ZMCID_PLACE, nullptr},
                {ZMCID_GRID, nullptr}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.id);
        // Asserted rather than expected, because the next line dereferences the result.
        ASSERT_NE(ZMGetClassDeletion(row.id), nullptr);
        EXPECT_EQ(ZMGetClassDeletion(row.id)->quietAfterDeletion, row.quiet);
    }
    ZMShutdown();
}

TEST_F(RenderEnginePlugin, EveryContextGetsARenderManagerThroughTheStaticRegistration) {
    ZMStartUp();
    // Registration has to come before ZMCreateContext: the test expects the new context to have
    // its render manager as soon as it is created.
    ZMGetPluginManager()->RegisterStaticPlugin(0, ZM2_3D::ZMGetPluginInfo(0), nullptr, nullptr);
    ZMGetPluginManager()->RegisterStaticLibrary("zm2_3d", 1);
    ZMContext *context = nullptr;
    ASSERT_EQ(ZMCreateContext(&context, nullptr, nullptr), ZMERR_OK);
    ZMRenderManager *manager = ZMGetRenderManager(context);
    ASSERT_NE(manager, nullptr);
    EXPECT_STREQ(manager->GetName(), "Render Manager");
    EXPECT_EQ(manager->GetRenderDriverCount(), 1) << "the NULL rasterizer's driver";
    EXPECT_NE(manager->GetDefaultMaterial(), nullptr);
    EXPECT_EQ(ZMCloseContext(context), ZMERR_OK);
    ZMShutdown();
}

TEST_F(RenderEnginePlugin, ObjectsOfTheClassesThatMakeObjectsLoadBackAsTheSameClass) {
    ZMTestRenderEngine engine;
    ZMContext &context = engine.Context();
    // Counts the classes that were really tried, so that a class losing its creation function
    // fails the test instead of being skipped in silence.
    int made = 0;
    for (const ClassRow &row : kClasses) {
        // Render contexts are made on a window by the render manager, never saved.
        if (!ZMGetClassDesc(row.id)->m_CreationFct || row.id == ZMCID_RENDERCONTEXT)
            continue;
        SCOPED_TRACE(row.name);
        ++made;
        ZMObject *object = context.CreateObject(row.id, "Saved");
        ASSERT_NE(object, nullptr);
        // Every class's save flags: without a file a class adds its own part only when asked.
        std::unique_ptr<ZMStateChunk> chunk(object->Save(nullptr, 0xFFFFFFFF));
        // Layers are saved only through the grid manager of path finding.
        if (row.id == ZMCID_LAYER) {
            EXPECT_EQ(chunk, nullptr);
            continue;
        }
        ASSERT_NE(chunk, nullptr);
        // Without a file a place keeps only its behavioral object's chunk,
        // a 3D object (which adds nothing) its entity's.
        const ZM_CLASSID chunkClass = row.id == ZMCID_PLACE      ? ZMCID_BEOBJECT
                                      : row.id == ZMCID_3DOBJECT ? ZMCID_3DENTITY
                                                                 : row.id;
        // The chunk may carry an ancestor's class id, as for a place or a 3D object. Loading it
        // must still leave the second object with its own class.
        EXPECT_EQ(chunk->GetChunkClassID(), chunkClass);
        ZMObject *loaded = context.CreateObject(row.id, "Loaded");
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
        EXPECT_EQ(loaded->GetClassID(), row.id);
    }
    // The table has 28 rows and the render context is skipped, which leaves 27. A new row with a
    // creation function raises this number.
    EXPECT_EQ(made, 27)
        << "materials, textures, meshes, render objects, 2D and 3D entities, cameras, lights, "
           "sprites, sprite texts, kinematic chains, body parts, places, grids, grid layers, "
           "animations, keyed and object animations, curves, curve points, 3D objects, 3D sprites, "
           "characters, patch meshes and point clouds so far";
}

// A plain test without the fixture, since the lock depends on neither the list nor the registered
// functions. Two calls to Lock need two calls to Unlock, or the shared lock would stay held after
// the test.
TEST(RenderEngineLock, IsOneRecursiveLockForTheProcess) {
    YxMutex *lock = ZM2_3D::GetRenderEngineLock();
    EXPECT_EQ(lock, ZM2_3D::GetRenderEngineLock());
    EXPECT_TRUE(lock->Lock());
    EXPECT_TRUE(lock->Lock()) << "taken again by the same thread";
    lock->Unlock();
    lock->Unlock();
}
