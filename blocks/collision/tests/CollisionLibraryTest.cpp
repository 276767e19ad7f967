/*
 * Checks the three plugin records of the collision module, the state of a context built from them,
 * and what the exit functions take back. The fixture tests registration as a whole: records are
 * handed to the global plugin manager first, and creating the context then has to produce the
 * managers, parameter types and attributes. The exit tests skip registration and call the init and
 * exit functions directly on a test engine's context. Lookups by GUID or name serve as the probe
 * throughout, with a negative type meaning that nothing is registered.
 */
#include "blocks/collision/CollisionLibrary.h"
#include "blocks/collision/CollisionManager.h"
#include "blocks/collision/FloorManager.h"
#include "engine/behavior/ZMEngineStartUp.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"

#include <gtest/gtest.h>

namespace {

// Mask tested against m_TypeFlags. The types in the hidden table below must have this bit set,
// while Floor, Obstacle and the behavioral precision must have it clear.
constexpr ZMDWORD kHidden = 4;

TEST(CollisionRecords, AreTheTwoManagersAndTheLibrary) {
    EXPECT_EQ(Collision::ZMGetPluginInfoCount(), 3);
    const struct {
        int index;
        ZMGUID guid;
        const char *text;
        int type;
        ZMPLUGINFCT init, exit;
    } records[] = {
        {0, ZMGUID(0x38244712, 0), "Collision Manager", ZM_PLUGIN_MANAGER_DLL,
         Collision::InitCollisionManager, Collision::ExitCollisionManager},
        {1, ZMGUID(0x420936f9, 0), "Floor Manager", ZM_PLUGIN_MANAGER_DLL, Collision::InitFloorManager,
         Collision::ExitFloorManager},
        {2, ZMGUID(0x7ee30a69, 0x6c475c56), "Collision Building Blocks", ZM_PLUGIN_BEHAVIOR_DLL,
         Collision::InitModule, Collision::ExitModule},
    };
    // Each pass fetches one record and then checks it whole, so the checks on index 3 below depend
    // on which record this pass has just asked for.
    for (const auto &r : records) {
        SCOPED_TRACE(r.index);
        ZMPluginInfo *info = Collision::ZMGetPluginInfo(r.index);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->m_GUID, r.guid);
        EXPECT_STREQ(info->m_Description.CStr(), r.text);
        EXPECT_STREQ(info->m_Summary.CStr(), r.text);
        EXPECT_STREQ(info->m_Author.CStr(), "Zormanel");
        EXPECT_STREQ(info->m_Extension.CStr(), "");
        EXPECT_EQ(info->m_Version, 1u);
        EXPECT_EQ(info->m_Type, r.type);
        EXPECT_EQ(info->m_InitInstanceFct, r.init);
        EXPECT_EQ(info->m_ExitInstanceFct, r.exit);
        // Index 3 is one past the last record. It fills nothing and gives back the same pointer as
        // the preceding call, so in the pass for index 1 it still shows the Floor Manager record.
        EXPECT_EQ(Collision::ZMGetPluginInfo(3), info) << "the record as last filled";
        EXPECT_EQ(Collision::ZMGetPluginInfo(3)->m_GUID, r.guid);
    }
}

// The module registered as the player registers it, then a context.
class CollisionContext : public ::testing::Test {
protected:
    CollisionContext() { ZMStartUp(); }
    // The context has to be closed before the engine shuts down. The pointer stays null when a
    // test stops before creating its context, hence the check.
    ~CollisionContext() override {
        if (m_Context)
            ZMCloseContext(m_Context);
        ZMShutdown();
    }
    ZMContext *m_Context = nullptr;
};

TEST_F(CollisionContext, CreationMakesBothManagersAndTheModuleTypes) {
    ZMPluginManager *plugins = ZMGetPluginManager();
    // Only index 2, the building block library, brings a function that declares behaviors; the two
    // manager records pass null for it.
    for (int i = 0; i < Collision::ZMGetPluginInfoCount(); ++i)
        plugins->RegisterStaticPlugin(i, Collision::ZMGetPluginInfo(i),
                                      i == 2 ? Collision::RegisterBehaviorDeclarations : nullptr, nullptr);
    plugins->RegisterStaticLibrary("Collision", 3);
    // Creation comes after registration because nothing here calls the init functions by hand: the
    // managers and types checked below have to come out of this call.
    ASSERT_EQ(ZMCreateContext(&m_Context), ZMERR_OK);

    // The dynamic cast gives null both for a missing manager and for one of another class, so the
    // assertion after it covers both cases.
    auto *collisions =
        dynamic_cast<CollisionManager *>(m_Context->GetManagerByGuid(ZM_COLLISIONMANAGER_GUID));
    ASSERT_NE(collisions, nullptr);
    EXPECT_STREQ(collisions->GetName(), "Collision Manager");
    EXPECT_EQ(collisions->GetValidFunctionsMask(), 0xE1D8u);

    auto *floors = dynamic_cast<FloorManager *>(m_Context->GetManagerByGuid(ZM_FLOORMANAGER_GUID));
    ASSERT_NE(floors, nullptr);
    EXPECT_STREQ(floors->GetName(), "Floor Manager");
    // The angle is in radians: 80 degrees * pi / 180 = 1.3962635.
    EXPECT_FLOAT_EQ(floors->GetLimitAngle(), 1.3962635f);

    ZMParameterManager *types = m_Context->GetParameterManager();
    EXPECT_STREQ(types->GuidToName(ZM_FLOORGEOMETRY_GUID), "Geometry");
    // The declaration is compared as text, so the order of the values counts as well as their
    // numbers.
    EXPECT_STREQ(types->GetEnumDescByType(types->GuidToType(ZM_FLOORGEOMETRY_GUID))->GetDeclaration().CStr(),
                 "Faces=0,Bounding Box=1");
    ZMStructDesc *floor = types->GetStructDescByType(types->GuidToType(ZM_FLOOR_GUID));
    ASSERT_NE(floor, nullptr);
    EXPECT_STREQ(types->GuidToName(ZM_FLOOR_GUID), "Floor");
    const char *names[] = {"Floor Geometry", "Moving Floor", "Floor Type", "Use Hierarchy?",
                           "First Contact?"};
    // Runs parallel to the names above: entry m of both arrays describes member m of the
    // structure, such as "Floor Type" with GUID_INT at index 2.
    const ZMGUID members[] = {ZM_FLOORGEOMETRY_GUID, GUID_BOOL, GUID_INT, GUID_BOOL, GUID_BOOL};
    // Stops the test on a different count, since the loop below indexes the names and GUIDs up to
    // 4.
    ASSERT_EQ(floor->GetCount(), 5);
    for (int m = 0; m < 5; ++m) {
        EXPECT_STREQ(floor->m_Names[m].CStr(), names[m]);
        EXPECT_EQ(floor->m_Guids[m], members[m]);
    }

    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    const int type = attributes->GetAttributeTypeByName("Floor");
    // The type found by name must be the one the manager itself holds, otherwise the manager would
    // look for floors under another attribute.
    EXPECT_EQ(type, floors->GetFloorAttribute());
    EXPECT_EQ(attributes->GetAttributeParameterGUID(type), ZM_FLOOR_GUID);
    EXPECT_EQ(attributes->GetAttributeCompatibleClassId(type), ZMCID_3DENTITY);
    EXPECT_EQ(attributes->GetAttributeFlags(type), 0x20u);
    EXPECT_STREQ(attributes->GetAttributeCategoryName(type), "Floor Manager");
    EXPECT_EQ(attributes->GetCategoryFlagsByName("Floor Manager"), 0u);
    // One field for each member of the Floor structure, in member order: geometry 0 (Faces),
    // moving TRUE, type 0, hierarchy FALSE, first contact TRUE. Reordering the members would
    // change the meaning of this string.
    EXPECT_STREQ(attributes->GetAttributeDefaultValue(type), "0;TRUE;0;FALSE;TRUE");

    // The flags column tells how a type is registered and so which lookup finds its description.
    // Impact Data is a flags type whose values double from 1 to 512 and can be combined; the other
    // two are plain enumerations.
    const struct {
        ZMGUID guid;
        const char *name, *declaration;
        bool flags;
    } hidden[] = {
        {ZM_IMPACTDATA_GUID, "Impact Data",
         "Touched Obstacle=1,Touched Sub Obstacle=2,Touched Face=4,Touching Face=8,Touched Vertex=16,"
         "Touching Vertex=32,Impact World Matrix=64,Impact Point=128,Impact Normal=256,Object Part=512",
         true},
        {ZM_OBJECTEXTENTS_GUID, "Object Extents", "Point=1,BoundingBox=2", false},
        {ZM_GEOMETRYPRECISION_GUID, "Geometry Precision", "BoundingBox=1,Faces=2", false}};
    for (const auto &h : hidden) {
        EXPECT_STREQ(types->GuidToName(h.guid), h.name);
        const int type = types->GuidToType(h.guid);
        const ZMEnumDesc *values = h.flags ? types->GetFlagsDescByType(type) : types->GetEnumDescByType(type);
        ASSERT_NE(values, nullptr) << h.name;
        EXPECT_STREQ(values->GetDeclaration().CStr(), h.declaration);
        EXPECT_TRUE(types->GetParameterTypeDescriptionByGuid(h.guid)->m_TypeFlags & kHidden) << h.name;
    }
    EXPECT_FALSE(types->GetParameterTypeDescriptionByGuid(ZM_FLOOR_GUID)->m_TypeFlags & kHidden);
    EXPECT_STREQ(types->GuidToName(ZM_GEOMETRYPRECISIONBEHAVIORAL_GUID), "Geometry Precision (Behavioral)");
    // The behavioral variant adds Automatic as 0 and keeps 1 and 2 equal to the values of the
    // plain precision type, so those two numbers mean the same in both.
    EXPECT_STREQ(types->GetEnumDescByType(types->GuidToType(ZM_GEOMETRYPRECISIONBEHAVIORAL_GUID))
                     ->GetDeclaration()
                     .CStr(),
                 "Automatic=0,BoundingBox=1,Faces=2");
    ZMStructDesc *obstacle = types->GetStructDescByType(types->GuidToType(ZM_OBSTACLE_GUID));
    ASSERT_NE(obstacle, nullptr);
    EXPECT_STREQ(types->GuidToName(ZM_OBSTACLE_GUID), "Obstacle");
    ASSERT_EQ(obstacle->GetCount(), 2);
    EXPECT_STREQ(obstacle->m_Names[0].CStr(), "Obstacle Type");
    EXPECT_STREQ(obstacle->m_Names[1].CStr(), "Use Hierarchy?");
    EXPECT_EQ(obstacle->m_Guids[0], ZM_GEOMETRYPRECISION_GUID);
    EXPECT_EQ(obstacle->m_Guids[1], GUID_BOOL);
    for (ZMGUID shown : {ZM_GEOMETRYPRECISIONBEHAVIORAL_GUID, ZM_OBSTACLE_GUID})
        EXPECT_FALSE(types->GetParameterTypeDescriptionByGuid(shown)->m_TypeFlags & kHidden);

    // Both obstacle attributes share one parameter type and the same defaults; being fixed or
    // moving is told by which attribute an entity carries, not by a value inside it.
    for (const char *name : {"Fixed Obstacle", "Moving Obstacle"}) {
        SCOPED_TRACE(name);
        const int type = attributes->GetAttributeTypeByName(name);
        ASSERT_GE(type, 0);
        EXPECT_EQ(attributes->GetAttributeParameterGUID(type), ZM_OBSTACLE_GUID);
        EXPECT_EQ(attributes->GetAttributeCompatibleClassId(type), ZMCID_3DENTITY);
        EXPECT_EQ(attributes->GetAttributeFlags(type), 0x20u);
        EXPECT_STREQ(attributes->GetAttributeCategoryName(type), "Collision Manager");
        // Read against the two Obstacle members, this is precision 2 (Faces) with the hierarchy
        // used.
        EXPECT_STREQ(attributes->GetAttributeDefaultValue(type), "2;TRUE");
    }
    EXPECT_EQ(attributes->GetCategoryFlagsByName("Collision Manager"), 0u);

    const int nodal = attributes->GetAttributeTypeByName("Nodal Path");
    ASSERT_GE(nodal, 0);
    EXPECT_EQ(attributes->GetAttributeParameterGUID(nodal), GUID_VOIDBUF);
    EXPECT_EQ(attributes->GetAttributeCompatibleClassId(nodal), ZMCID_GROUP);
    // Equals the 0x20 of the floor and obstacle attributes plus the bit 0x04.
    EXPECT_EQ(attributes->GetAttributeFlags(nodal), 0x24u);
}

// Runs the exits in the reverse order of the inits, then separates what must be gone from what
// must remain.
TEST(CollisionExit, UndoesTheModuleAndKeepsTheFloorManagersTypes) {
    ZMTestRenderEngine engine;
    ZMContext *context = &engine.Context();
    Collision::InitFloorManager(context);
    Collision::InitModule(context);
    ZMAttributeManager *attributes = context->GetAttributeManager();
    auto *group = static_cast<ZMBeObject *>(context->CreateObject(ZMCID_GROUP, "Path"));
    const int nodal = attributes->GetAttributeTypeByName("Nodal Path");
    // The group carries the attribute before the exit, so the count of 0 further down shows that
    // unregistering the type also strips it from objects that have it.
    group->SetAttribute(nodal);
    ASSERT_TRUE(group->HasAttribute(nodal));

    Collision::ExitModule(context);
    Collision::ExitFloorManager(context);
    EXPECT_EQ(context->GetManagerByGuid(ZM_FLOORMANAGER_GUID), nullptr);
    EXPECT_EQ(group->GetAttributeCount(), 0);
    EXPECT_LT(attributes->GetAttributeTypeByName("Nodal Path"), 0);
    ZMParameterManager *types = context->GetParameterManager();
    EXPECT_LT(types->GuidToType(ZM_IMPACTDATA_GUID), 0);
    EXPECT_LT(types->GuidToType(ZM_OBJECTEXTENTS_GUID), 0);
    // These registrations outlive the manager: after its exit the floor types and the Floor
    // attribute can still be looked up.
    EXPECT_GE(types->GuidToType(ZM_FLOORGEOMETRY_GUID), 0);
    EXPECT_GE(types->GuidToType(ZM_FLOOR_GUID), 0);
    EXPECT_GE(attributes->GetAttributeTypeByName("Floor"), 0);

    // An exit that finds no manager only skips its destruction.
    EXPECT_EQ(Collision::ExitFloorManager(context), ZMERR_OK);
}

TEST(CollisionExit, UnregistersThePrecisionTypesAndDestroysTheCollisionManager) {
    ZMTestRenderEngine engine;
    ZMContext *context = &engine.Context();
    Collision::InitCollisionManager(context);
    ASSERT_NE(context->GetManagerByGuid(ZM_COLLISIONMANAGER_GUID), nullptr);
    auto *wall = static_cast<ZMBeObject *>(context->CreateObject(ZMCID_3DENTITY, "Wall"));
    const int fixed = context->GetAttributeManager()->GetAttributeTypeByName("Fixed Obstacle");
    // A result of 1 shows that the attribute was really added, which the removal at the end of the
    // test depends on.
    ASSERT_EQ(wall->SetAttribute(fixed), 1);
    ZMParameterManager *types = context->GetParameterManager();
    const ZMGUID registered[] = {ZM_GEOMETRYPRECISION_GUID, ZM_GEOMETRYPRECISIONBEHAVIORAL_GUID,
                                 ZM_OBSTACLE_GUID};
    // Establishes that all three types exist before the exit; without this, the negative lookups
    // afterwards would also pass if they had never been registered.
    for (ZMGUID type : registered)
        EXPECT_GE(types->GuidToType(type), 0);

    Collision::ExitCollisionManager(context);
    EXPECT_EQ(context->GetManagerByGuid(ZM_COLLISIONMANAGER_GUID), nullptr);
    for (ZMGUID type : registered)
        EXPECT_LT(types->GuidToType(type), 0);
    // A second exit finds neither the manager nor its types and must still report success.
    EXPECT_EQ(Collision::ExitCollisionManager(context), ZMERR_OK);
    // The attribute outlives the manager; removing it no longer reaches the manager.
    EXPECT_EQ(wall->RemoveAttribute(fixed), 1);
}

} // namespace
