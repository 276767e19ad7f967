// The module's record, the types its initialisation registers for a
// context's life, and its declaration table.

#include "BBAddonsFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <gtest/gtest.h>

namespace {

// The same rows are checked twice, as present once a context has loaded the module and as absent
// after its modules exit, so a row added here is tested both ways.
const ZMExpectedType kTypes[] = {
    {"Frame Rate", ZMGUID(0x5e4c1dcf, 0x662c4495), ZM_PARAMETERTYPE_ENUMS,
     "Free=1,Synchronize to Screen=2,Limit=3"},
    {"Behavioral Rate", ZMGUID(0x677f3843, 0x4e7a3fd0), ZM_PARAMETERTYPE_ENUMS,
     "Linked to Frame Rate=1,Limit=2"},
    {"Rasterizer Api", ZMGUID(0x0ebe7d72, 0x04a07b9f), ZM_PARAMETERTYPE_ENUMS,
     "Unknown=0,OpenGL=1,DirectX5=2,DirectX7=3,DirectX8=4,DirectX9=5"},
};

// One attribute type as the manager should report it. The category is no field, because
// ExpectAttributes holds each row to the same one.
struct ExpectedAttribute {
    const char *name;
    ZMGUID parameterType;
    ZM_CLASSID compatibleClass;
    ZMDWORD flags;
};
// Flags are compared whole, so a bit gained or lost fails the row: 0x2C is 0x20 with 0x08 and 0x04
// added.
const ExpectedAttribute kAttributes[] = {
    {"Shadow Stencil Caster", GUID_NONE, 41, 0x20},
    {"SSCMesh", GUID_POINTER, 32, 0x2C},
};

void ExpectAttributes(ZMAttributeManager *iAttributes) {
    for (const ExpectedAttribute &expected : kAttributes) {
        SCOPED_TRACE(expected.name);
        const int type = iAttributes->GetAttributeTypeByName(expected.name);
        // A negative type means the name is unknown, and stopping here keeps it out of the getters
        // below. The assertion leaves only this helper; the calling test carries on.
        ASSERT_GE(type, 0);
        EXPECT_EQ(iAttributes->GetAttributeParameterGUID(type), expected.parameterType);
        EXPECT_EQ(iAttributes->GetAttributeCompatibleClassId(type), expected.compatibleClass);
        EXPECT_EQ(iAttributes->GetAttributeFlags(type), expected.flags);
        EXPECT_STREQ(iAttributes->GetAttributeCategoryName(type), "Visuals FX");
    }
}

TEST(BBAddonsLibrary, AnyIndexGivesTheOneRecord) {
    ASSERT_EQ(BBAddons::ZMGetPluginInfoCount(), 1);
    const ZMExpectedRecord expected = {ZMGUID(0x42c66d45, 0x4d7c47f6), "Building blocks AddOns 1", "AddOns1",
                                       4, true};
    ZMExpectPluginRecord(*BBAddons::ZMGetPluginInfo(0), expected);
    // Index 3 lies past the count of 1 and must still give the very same address, not merely an
    // equal record. The contents are then checked again through that second pointer.
    EXPECT_EQ(BBAddons::ZMGetPluginInfo(3), BBAddons::ZMGetPluginInfo(0));
    ZMExpectPluginRecord(*BBAddons::ZMGetPluginInfo(3), expected);
}

TEST(BBAddonsLibrary, EachContextRegistersTheTypesUntilItsModulesExit) {
    // Two rounds, because the second context starts after the first has unregistered its types and
    // been destroyed. A registration that works only once, or leaves something behind, shows up in
    // the second round.
    for (int context = 0; context < 2; ++context) {
        SCOPED_TRACE(context);
        ZMBlockTestContext kit({.modules = {BBAddonsModule()}});
        ZMExpectParameterTypes(kit.Context().GetParameterManager(), kTypes);
        ExpectAttributes(kit.Context().GetAttributeManager());
        // The modules exit while the kit is still alive, so its managers can be asked what
        // remains.
        kit.ExitModules();
        ZMExpectNoParameterTypes(kit.Context().GetParameterManager(), kTypes);
        for (const ExpectedAttribute &attribute : kAttributes)
            EXPECT_LT(AttributeType(kit, attribute.name), 0) << attribute.name;
    }
}

TEST(BBAddonsDeclarations, ShadowStencilIsDeclaredWithARunTimePrototype) {
    ZMBlockTestContext kit({.modules = {BBAddonsModule()}});
    // The lists are compared element by element, so the order of the names counts as well as their
    // presence.
    EXPECT_EQ(ZMRegisteredBlockNames(BBAddons::RegisterBehaviorDeclarations),
              (std::vector<std::string>{"Lens Flare", "ShadowStencil", "Lightmap", "Static Lightmap"}));
    const ZMGUID guid(0x60a873c5, 0x51245a67);
    ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(guid);
    ASSERT_NE(declaration, nullptr);
    EXPECT_STREQ(declaration->GetName(), "ShadowStencil");
    EXPECT_STREQ(declaration->GetDescription(),
                 "Use the stencil buffer to create a shadow volume that cast on "
                 "objects using the ShadowStencil attribute.");
    EXPECT_STREQ(declaration->GetCategory(), "Visuals/Shadows");
    EXPECT_EQ(declaration->GetType(), 4);
    EXPECT_EQ(declaration->GetVersion(), 0x10000u);
    EXPECT_EQ(declaration->GetCompatibleClassId(), 38);
    EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x5A4F524D, 0x414E454C));
    EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel");
    EXPECT_EQ(declaration->GetManagerNeededCount(), 0);

    // The prototype is looked up by the declaration's own GUID, so both must stay registered under
    // the same one.
    ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(guid);
    ASSERT_NE(prototype, nullptr);
    EXPECT_TRUE(prototype->IsRunTimePrototype());
    EXPECT_EQ(prototype->GetFlags(), 1u);
    EXPECT_EQ(prototype->GetBehaviorFlags(), 0x40000u);
    EXPECT_NE(prototype->GetFunction(), nullptr);
    EXPECT_EQ(prototype->GetCallbackFunction(), nullptr);
    // The pins come from the composition: the prototype records no list.
    ZMExpectPrototypeLists(prototype, {}, {}, {}, {}, {}, "ShadowStencil");
}

} // namespace
