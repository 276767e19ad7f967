#include "blocks/controllers/ControllersLibrary.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <gtest/gtest.h>

namespace {

constexpr ZMDWORD kHiddenFlags = ZM_PARAMETERTYPE_FLAGS | ZM_PARAMETERTYPE_HIDDEN;
const ZMExpectedType kTypes[] = {
    {"Mouse Event", ZMGUID(0x7ABE0373, 0x1C366A1B), kHiddenFlags,
     "Move=1,Left Button Down=2,Left Button Up=4,Right Button Down=8,Right Button Up=16,Middle Button "
     "Down=32,"
     "Middle Button Up=64,Roll Received=128"},
    {"Joy Axis", ZMGUID(0x1ED64A6A, 0x5A24059A), kHiddenFlags,
     "Axis X=1,Axis Y=2,Axis Z=4,Rotation X=8,Rotation Y=16,Rotation Z=32,Slider 1=64,Slider 2=128,Pov=256"},
    {"Keyboard Section", ZMGUID(0x7A4347DD, 0x59A82CCE), ZM_PARAMETERTYPE_FLAGS, "NumPad=1,Arrows=2"},
};

TEST(ControllersLibrary, ItsRecordRegistersTheControllerTypesWithTwoHidden) {
    ASSERT_EQ(Controllers::ZMGetPluginInfoCount(), 1);
    ZMExpectPluginRecord(*Controllers::ZMGetPluginInfo(0),
                         {ZMGUID(0x344366E3, 0x35F23B0A), "Controller Building Blocks",
                          "Controller Building Blocks", 4, true});
    ZMBlockTestContext kit({.modules = {{"Controllers", 1, Controllers::ZMGetPluginInfo,
                                         Controllers::RegisterBehaviorDeclarations}}});
    ZMExpectParameterTypes(kit.Context().GetParameterManager(), kTypes);
    kit.ExitModules();
    ZMExpectNoParameterTypes(kit.Context().GetParameterManager(), kTypes);
}

} // namespace
