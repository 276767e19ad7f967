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

const ZMExpectedType kTypes[] = {
    {"Frame Rate", ZMGUID(0x5e4c1dcf, 0x662c4495), ZM_PARAMETERTYPE_ENUMS,
     "Free=1,Synchronize to Screen=2,Limit=3"},
    {"Behavioral Rate", ZMGUID(0x677f3843, 0x4e7a3fd0), ZM_PARAMETERTYPE_ENUMS,
     "Linked to Frame Rate=1,Limit=2"},
    {"Rasterizer Api", ZMGUID(0x0ebe7d72, 0x04a07b9f), ZM_PARAMETERTYPE_ENUMS,
     "Unknown=0,OpenGL=1,DirectX5=2,DirectX7=3,DirectX8=4,DirectX9=5"},
};

struct ExpectedAttribute {
    const char *name;
    ZMGUID parameterType;
    ZM_CLASSID compatibleClass;
    ZMDWORD flags;
};
const ExpectedAttribute kAttributes[] = {
    {"Shadow Stencil Caster", GUID_NONE, 41, 0x20},
    {"SSCMesh", GUID_POINTER, 32, 0x2C},
};

void ExpectAttributes(ZMAttributeManager *iAttributes) {
    for (const ExpectedAttribute &expected : kAttributes) {
        SCOPED_TRACE(expected.name);
        const int type = iAttributes->GetAttributeTypeByName(expected.name);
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
    EXPECT_EQ(BBAddons::ZMGetPluginInfo(3), BBAddons::ZMGetPluginInfo(0));
    ZMExpectPluginRecord(*BBAddons::ZMGetPluginInfo(3), expected);
}

TEST(BBAddonsLibrary, EachContextRegistersTheTypesUntilItsModulesExit) {
    for (int context = 0; context < 2; ++context) {
        SCOPED_TRACE(context);
        ZMBlockTestContext kit({.modules = {BBAddonsModule()}});
        ZMExpectParameterTypes(kit.Context().GetParameterManager(), kTypes);
        ExpectAttributes(kit.Context().GetAttributeManager());
        kit.ExitModules();
        ZMExpectNoParameterTypes(kit.Context().GetParameterManager(), kTypes);
        for (const ExpectedAttribute &attribute : kAttributes)
            EXPECT_LT(AttributeType(kit, attribute.name), 0) << attribute.name;
    }
}

TEST(BBAddonsDeclarations, ShadowStencilIsDeclaredWithARunTimePrototype) {
    ZMBlockTestContext kit({.modules = {BBAddonsModule()}});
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

struct ExpectedBlock {
    const char *name;
    ZMGUID guid;
    const char *category;
    ZM_CLASSID compatibleClass;
    ZMDWORD behaviorFlags;
    bool callback;
    ZMDWORD callbackMask;
    std::vector<ZMExpectedParameter> locals;
};

const ExpectedBlock kTextureAndEffectBlocks[] = {
    {"Pixel Value",
     ZMGUID(0x473167b6, 0x48f75a1d),
     "Materials-Textures/Texture",
     31,
     0x40000,
     true,
     0xA40,
     {{"Use 2D Vector", GUID_BOOL, "TRUE", true}, {"Homogeneous", GUID_BOOL, "TRUE", true}}},
    {"Get Texture Info",
     ZMGUID(0x250c4d8d, 0x288960d9),
     "Narratives/Object Management",
     31,
     0x40000,
     false,
     0,
     {}},
    {"Movie Load", ZMGUID(0x798e26a9, 0x34e4169e), "Narratives/Object Management", 31, 0x40000, false, 0, {}},
    {"Combine Texture",
     ZMGUID(0x84be2329, 0xaed66ce1),
     "Materials-Textures/Texture",
     31,
     0x40000,
     false,
     0,
     {}},
    {"Copy Buffer to Texture",
     ZMGUID(0x0ef6070d, 0x67166889),
     "Materials-Textures/Texture",
     31,
     0x40000,
     false,
     0,
     {{"Update System Memory", GUID_BOOL, "FALSE", true}}},
    {"Set Material Effect",
     ZMGUID(0x3bd73009, 0x7aa01dac),
     "Materials-Textures/Basic",
     30,
     0x4040000,
     true,
     0x400,
     {}},
    {"Blend Textures",
     ZMGUID(0x53ee4292, 0x7d932bb1),
     "Materials-Textures/Procedural Textures",
     31,
     0x40000,
     true,
     0xFFFFFFFF,
     {}},
    {"Water Texture",
     ZMGUID(0x3df93ddc, 0x9c89c141),
     "Materials-Textures/Procedural Textures",
     31,
     0,
     true,
     0xFFFFFFFF,
     {}},
    {"Filter Texture",
     ZMGUID(0x52df323c, 0x39dc1211),
     "Materials-Textures/Texture",
     31,
     0x40000,
     false,
     0,
     {}},
    {"Volumetric Fog", ZMGUID(0xb0f1ca98, 0xe9dabe5f), "Visuals/FX", 33, 0x40000, false, 0, {}},
    {"Replace Rendering",
     ZMGUID(0x208f0030, 0x652f088e),
     "Visuals/FX",
     41,
     0x40000,
     false,
     0,
     {{"Per Object", GUID_BOOL, "FALSE", true}}},
    {"Gauge",
     ZMGUID(0x6a777fc4, 0x1dc17b23),
     "Visuals/2D",
     27,
     0x40000,
     true,
     0xFFFFFFFF,
     {{nullptr, GUID_RECT}}},
};

TEST(BBAddonsDeclarations, TextureAndEffectBlocksAreDeclaredAsTheirTableSays) {
    ZMBlockTestContext kit({.modules = {BBAddonsModule()}});
    for (const ExpectedBlock &expected : kTextureAndEffectBlocks) {
        SCOPED_TRACE(expected.name);
        ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(expected.guid);
        ASSERT_NE(declaration, nullptr);
        EXPECT_STREQ(declaration->GetName(), expected.name);
        EXPECT_STREQ(declaration->GetCategory(), expected.category);
        EXPECT_EQ(declaration->GetType(), 4);
        EXPECT_EQ(declaration->GetVersion(), 0x10000u);
        EXPECT_EQ(declaration->GetCompatibleClassId(), expected.compatibleClass);
        EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x5A4F524D, 0x414E454C));
        EXPECT_EQ(declaration->GetManagerNeededCount(), 0);
        ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(expected.guid);
        ASSERT_NE(prototype, nullptr);
        EXPECT_TRUE(prototype->IsRunTimePrototype());
        EXPECT_EQ(prototype->GetFlags(), 1u);
        EXPECT_EQ(prototype->GetBehaviorFlags(), expected.behaviorFlags);
        EXPECT_NE(prototype->GetFunction(), nullptr);
        EXPECT_EQ(prototype->GetCallbackFunction() != nullptr, expected.callback);
        if (expected.callback) {
            EXPECT_EQ(prototype->GetCallbackMask(), expected.callbackMask);
        }
        ZMExpectPrototypeLists(prototype, {}, {}, {}, {}, expected.locals, expected.name);
    }
}

} // namespace
