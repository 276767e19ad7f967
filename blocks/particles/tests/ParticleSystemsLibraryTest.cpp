/*
 * Checks what the particle library adds to an engine context and takes away again: its plugin
 * records, parameter types, manager and attribute types. The tables hold the expected types, and
 * lookups go by GUID because two structures share a name. One test loads the module, finds the
 * types, calls the library's exit and expects them gone, with the manager alive or already
 * deleted. The fixture tests then look at the manager itself, its callback mask, its particle
 * statistic and the attributes it registers in a fixed order.
 */
#include "blocks/particles/ParticleSystemsLibrary.h"
#include "blocks/particles/tests/ParticleFixture.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Loop Mode is the one type in the table below that goes without the hidden flag.
constexpr ZMDWORD kHiddenEnum = ZM_PARAMETERTYPE_ENUMS | ZM_PARAMETERTYPE_HIDDEN;
constexpr ZMDWORD kHiddenFlags = ZM_PARAMETERTYPE_FLAGS | ZM_PARAMETERTYPE_HIDDEN;

// The numbers in these strings are what a setting stores. Flag values are powers of two and add
// up: Evolutions with size, color and texture all on is 1 + 2 + 4 = 7. Changing a number would
// change the meaning of settings already saved.
const ZMExpectedType kEnumsAndFlags[] = {
    {"Particle Rendering", PARTICLE_RENDERING_GUID, kHiddenEnum,
     "Point=1,Line=2,Sprite=3,Object=4,Orientable Sprite=5,Radial Sprite=6,Fast "
     "Sprite=7,Comet=8,PointSprite=9,"
     "FixedPointSprite=10"},
    {"Loop Mode", LOOP_MODE_GUID, ZM_PARAMETERTYPE_ENUMS, "No Loop=0,Loop=1,To and Fro=2"},
    {"Evolutions", EVOLUTIONS_GUID, kHiddenFlags, "Size=1,Color=2,Texture=4"},
    {"Variances", VARIANCES_GUID, kHiddenFlags,
     "Speed=1,Angular Speed=2,Lifespan=4,Emission=8,Initial Size=16,Ending Size=32,Bounce=64,Weight=128,"
     "Surface=256,Initial Color=512,Ending Color=1024,Initial Texture=2048,Texture Speed=4096"},
    {"Particle Interactors Managing", INTERACTORS_MANAGING_GUID, kHiddenFlags,
     "Gravity=1,Global Wind=2,Local Wind=4,Magnet=8,Vortex=16,Disruption Box=32,Atmosphere=64,Mutation "
     "Box=128,"
     "Tunnel=256,Projector=512"},
    {"Particle Deflectors Managing", DEFLECTORS_MANAGING_GUID, kHiddenFlags,
     "Plane=1,Infinite Plane=2,Cylinder=4,Sphere=8,Box=16,Object=32,Outputs Impacts=64,Die On Impact=128"},
};

// A structure type is held to its name and its number of members; the types of the members are not
// compared.
struct Structure {
    const char *name;
    ZMGUID guid;
    int members;
};
// The last two have the same name and differ by GUID and by one member. The attribute defaults
// show it: "1.0;1.0;100" has three parts, and the object deflector's "1.0;1.0;100;FALSE" has four.
const Structure kStructures[] = {
    {"Mutation Elements", MUTATION_ELEMENTS_GUID, 4},
    {"Tunnel Values", TUNNEL_VALUES_GUID, 5},
    {"Deflectors", DEFLECTORS_GUID, 3},
    {"Deflectors", OBJECT_DEFLECTORS_GUID, 4},
};

// Used both ways: after loading, each structure must be there, hidden and of the right size; after
// the exit, none may be found. A failed ASSERT leaves this function but not the test that called
// it.
void ExpectStructures(ZMParameterManager *iTypes, bool iRegistered) {
    for (const Structure &structure : kStructures) {
        ZMParameterTypeDesc *desc = iTypes->GetParameterTypeDescriptionByGuid(structure.guid);
        if (!iRegistered) {
            EXPECT_EQ(desc, nullptr) << structure.name;
            continue;
        }
        ASSERT_NE(desc, nullptr) << structure.name;
        EXPECT_STREQ(desc->m_TypeName.CStr(), structure.name);
        EXPECT_EQ(desc->m_TypeFlags & ZM_PARAMETERTYPE_HIDDEN, ZM_PARAMETERTYPE_HIDDEN) << structure.name;
        // The member list is reached through the type's index in this parameter manager, so the
        // description has to be found first.
        ZMStructDesc *members = iTypes->GetStructDescByType(desc->m_Index);
        ASSERT_NE(members, nullptr) << structure.name;
        EXPECT_EQ(members->GetCount(), structure.members) << structure.name;
    }
}

// Both records are changed through the returned pointers, then ZMGetPluginInfo is called again for
// record 1 alone. Record 0 is checked through the old pointer, so that one call must have refilled
// both records, in the same storage.
TEST(ParticleSystemsLibrary, BothRecordsAreFilledOnEveryCall) {
    ASSERT_EQ(ParticleSystems::ZMGetPluginInfoCount(), 2);
    ZMPluginInfo *blocks = ParticleSystems::ZMGetPluginInfo(0);
    blocks->m_Description = "changed";
    ParticleSystems::ZMGetPluginInfo(1)->m_Summary = "changed";
    ZMExpectPluginRecord(*ParticleSystems::ZMGetPluginInfo(1),
                         {PARTICLE_MANAGER_GUID, "Particle Systems Manager", "Particle Manager", 3, true});
    ZMExpectPluginRecord(*blocks, {PARTICLE_SYSTEMS_LIBRARY_GUID, "Particle Systems Building Blocks",
                                   "Particle Systems Building Blocks", 4, false});
    // Index 2 is one past the last record and gives null.
    EXPECT_EQ(ParticleSystems::ZMGetPluginInfo(2), nullptr);
}

// The ten types are the six enums and flags plus the four structures. Each pass needs its own
// context, since ExitInstance empties it.
TEST(ParticleSystemsLibrary, ItsInitRegistersTheTenTypesAndItsExitRemovesThemWithOrWithoutTheManager) {
    for (bool managerGone : {false, true}) {
        ZMBlockTestContext kit({.modules = {kParticleSystems}});
        ZMParameterManager *types = kit.Context().GetParameterManager();
        ZMExpectParameterTypes(types, kEnumsAndFlags);
        ExpectStructures(types, true);
        EXPECT_NE(types->GetParameterTypeDescriptionByGuid(DEFLECTORS_GUID),
                  types->GetParameterTypeDescriptionByGuid(OBJECT_DEFLECTORS_GUID));
        ParticleManager *manager = ParticleSystemsGetManager(&kit.Context());
        ASSERT_NE(manager, nullptr);
        // In the second pass the manager is already gone when the exit runs. ExitInstance must
        // still succeed and remove the types, so it may not depend on finding a manager.
        if (managerGone)
            delete manager;
        EXPECT_EQ(ParticleSystems::ExitInstance(&kit.Context()), ZMERR_OK);
        EXPECT_EQ(ParticleSystemsGetManager(&kit.Context()), nullptr);
        ZMExpectNoParameterTypes(types, kEnumsAndFlags);
        ExpectStructures(types, false);
    }
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ParticleManagerRegistration : public ParticleFixture {};

TEST_F(ParticleManagerRegistration, TheManagerAsksForItsSevenCallbacksAndCountsParticles) {
    EXPECT_STREQ(Manager()->GetName(), "Particle Manager");
    // Seven bits are set in 0x12A68, one for each callback: 3, 5, 6, 9, 11, 13 and 16.
    EXPECT_EQ(Manager()->GetValidFunctionsMask(), 0x12A68u);
    // Starts at -1, so the 0 expected below must have been written by GetValue and cannot be a
    // leftover.
    int count = -1;
    ASSERT_EQ(Context().GetVariableManager()->GetValue("Statistics/Particles Count", count), 1);
    EXPECT_EQ(count, 0);
    // The quad index buffer is still empty here, as no particles have been drawn yet.
    EXPECT_EQ(ParticleManager::QuadIndexBuffer.indices, nullptr);
    EXPECT_EQ(ParticleManager::QuadIndexBuffer.count, 0);
}

// The rows follow the order of the ParticleAttribute values, because the index i serves both.
// There must be as many rows as PA_COUNT. In the default values semicolons part the members of a
// structure and commas the components of one value.
TEST_F(ParticleManagerRegistration, TheSixteenAttributeTypesComeInOrderWithTheirCategoriesAndDefaults) {
    const struct {
        const char *name;
        ZMGUID type;
        ZM_CLASSID compatible;
        const char *value;
    } rows[] = {
        {"Particle Gravity", GUID_FLOAT, 19, "-0.0001"},
        {"Particle Global Wind : Force", GUID_FLOAT, 33, "0.001"},
        {"Particle Local Wind : Force/Decay", GUID_2DVECTOR, 33, "0.001,0"},
        {"Particle Magnet", GUID_FLOAT, 33, "1.0"},
        {"Particle Vortex", GUID_VECTOR, 33, "1.0,1.0,1.0"},
        {"Particle Disruption Box", GUID_VECTOR, 33, "0.1,0.1,0.1"},
        {"Particle Mutation Box", MUTATION_ELEMENTS_GUID, 33, "1.0;0.01;255,255,255,255;0.01"},
        {"Particle Atmosphere", GUID_FLOAT, 19, "0.003"},
        {"Particle Tunnel", TUNNEL_VALUES_GUID, 33, "0.05;200;0.1;0.5;10"},
        {"Particle Projector", GUID_VECTOR, 37, "1,1,10"},
        {"Particle Plane Deflector", DEFLECTORS_GUID, 33, "1.0;1.0;100"},
        {"Particle Infinite Plane Deflector", DEFLECTORS_GUID, 33, "1.0;1.0;100"},
        {"Particle Sphere Deflector", DEFLECTORS_GUID, 33, "1.0;1.0;100"},
        {"Particle Cylinder Deflector", DEFLECTORS_GUID, 33, "1.0;1.0;100"},
        {"Particle Box Deflector", DEFLECTORS_GUID, 33, "1.0;1.0;100"},
        {"Particle Object Deflector", OBJECT_DEFLECTORS_GUID, 33, "1.0;1.0;100;FALSE"},
    };
    ZMAttributeManager *attributes = Context().GetAttributeManager();
    int previous = -1;
    for (int i = 0; i < PA_COUNT; ++i) {
        const int type = Manager()->GetAttributeType(static_cast<ParticleAttribute>(i));
        EXPECT_STREQ(attributes->GetAttributeNameByType(type), rows[i].name);
        // Type numbers have to rise strictly, which shows the order of registration without fixing
        // the numbers themselves.
        EXPECT_GT(type, previous) << rows[i].name << ": registered after the one before";
        previous = type;
        EXPECT_EQ(attributes->GetAttributeParameterGUID(type), rows[i].type) << rows[i].name;
        EXPECT_EQ(attributes->GetAttributeCompatibleClassId(type), rows[i].compatible) << rows[i].name;
        EXPECT_STREQ(attributes->GetAttributeDefaultValue(type), rows[i].value);
        // Rows 0 to 9 are the interactors, gravity to projector; rows 10 to 15 are the six
        // deflectors.
        EXPECT_STREQ(attributes->GetAttributeCategoryName(type),
                     i < 10 ? "Particle System Interactors" : "Particle System Deflectors")
            << rows[i].name;
        // Just this one bit is compared, so other flags on the attribute do not matter.
        EXPECT_EQ(attributes->GetAttributeFlags(type) & 0x20, 0x20u) << rows[i].name;
    }
    // A second registration must leave the manager with usable types; the last one is looked up,
    // as it would be the first to suffer from a shifted list.
    Manager()->RegisterAttributeTypes();
    EXPECT_STREQ(attributes->GetAttributeNameByType(Manager()->GetAttributeType(PA_OBJECTDEFLECTOR)),
                 "Particle Object Deflector")
        << "registering again keeps the types";
}

} // namespace
