// The module's record for any index and its three types, of which the exit
// removes two: a parameter of "Write Mode" then finds its type gone.

#include "blocks/materials/MaterialsLibrary.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ZMBlockTestModule MaterialsModule() {
    return {"Materials", 1, Materials::ZMGetPluginInfo, Materials::RegisterBehaviorDeclarations};
}

const ZMExpectedType kRemoved[] = {
    {"Write Mode", ZMGUID(0x675e3903, 0x7a06003c), ZM_PARAMETERTYPE_ENUMS | ZM_PARAMETERTYPE_HIDDEN,
     "Replace=0,Blend=1,Add Saturate=2,Add Unsat.=3"},
    {"Texture Video Format", ZMGUID(0x2c1e5d83, 0x37b9284b), ZM_PARAMETERTYPE_ENUMS,
     "32 bits ARGB 8888=0,32 bits RGB 888=1,24 bits RGB 888=2,16 bits RGB 565=3,16 bits RGB 555=4,16 bits "
     "ARGB "
     "1555=5,16 bits ARGB 4444=6,8 bits RGB 332=7,8 bits ARGB 2222=8,Compressed DXT1=9,Compressed "
     "DXT3=10,Compressed DXT5=11,V8U8 BumpMap=12,L6V5U5 BumpMap=13,16 Bits R float16=14,32 Bits RG "
     "float16=15,64 Bits RGBA float16=16,32 Bits R float32=17,64 Bits RG float32=18,128 Bits RGBA "
     "float32=19"},
};
const ZMExpectedType kKept[] = {
    {"", ZMGUID(0x11416cd2, 0x293c701e), ZM_PARAMETERTYPE_FLAGS | ZM_PARAMETERTYPE_HIDDEN,
     "FlipU=1,FlipV=2,Use Ref Orientation=4,Reflective Mapping=8"},
};

TEST(MaterialsLibrary, AnyIndexGivesTheOneRecordWithItsInitAndExit) {
    ASSERT_EQ(Materials::ZMGetPluginInfoCount(), 1);
    EXPECT_EQ(Materials::ZMGetPluginInfo(3), Materials::ZMGetPluginInfo(0));
    ZMExpectPluginRecord(*Materials::ZMGetPluginInfo(-1),
                         {ZMGUID(0x4c47773a, 0x108369ae), "Material building blocks", "Materials", 4, true});
    EXPECT_EQ(Materials::ZMGetPluginInfo(0)->m_InitInstanceFct, Materials::MaterialsPluginInit);
    EXPECT_EQ(Materials::ZMGetPluginInfo(0)->m_ExitInstanceFct, Materials::MaterialsPluginExit);
}

TEST(MaterialsLibrary, TheTypesComeInTheLibrarysOrder) {
    ZMBlockTestContext kit({.modules = {MaterialsModule()}});
    ZMParameterManager *types = kit.Context().GetParameterManager();
    ZMExpectParameterTypes(types, kRemoved);
    ZMExpectParameterTypes(types, kKept);
    const int write = types->GuidToType(kRemoved[0].guid);
    EXPECT_EQ(types->GuidToType(kKept[0].guid), write + 1);
    EXPECT_EQ(types->GuidToType(kRemoved[1].guid), write + 2);
    EXPECT_EQ(ZMRegisteredBlockNames(Materials::RegisterBehaviorDeclarations), std::vector<std::string>{});
}

TEST(MaterialsLibrary, AfterTheExitAWriteModeParameterFindsItsTypeGoneAndTheMappingFlagsStay) {
    ZMBlockTestContext kit({.modules = {MaterialsModule()}});
    ZMParameterManager *types = kit.Context().GetParameterManager();
    ZMParameter *mode = kit.Context().CreateParameterLocal("Mode", kRemoved[0].guid);
    ZMParameter *options = kit.Context().CreateParameterLocal("Options", kKept[0].guid);
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(mode->GetGUID(), kRemoved[0].guid);
    kit.ExitModules();
    ZMExpectNoParameterTypes(types, kRemoved);
    ZMExpectParameterTypes(types, kKept);
    EXPECT_EQ(mode->GetGUID(), ZMGUID()) << "its type unregistered";
    EXPECT_EQ(mode->GetType(), -1);
    EXPECT_EQ(options->GetGUID(), kKept[0].guid);
}

} // namespace
