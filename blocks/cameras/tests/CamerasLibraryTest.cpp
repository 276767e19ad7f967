/*
 * Checks the plugin record, then that the two parameter types below exist while the library is
 * registered in a test context and are gone after ExitModules; one table drives both checks.
 */
#include "blocks/cameras/CamerasLibrary.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <gtest/gtest.h>

namespace {

const ZMExpectedType kTypes[] = {
    {"Projection Mode", ZMGUID(0x1EE22148, 0x602C1CA1), ZM_PARAMETERTYPE_ENUMS,
     "Perspective=1,Orthographic=2"},
    {"Mouse Button", ZMGUID(0x1FF24D5A, 0x122F2C1F), ZM_PARAMETERTYPE_ENUMS, "Left=0,Middle=2,Right=1"},
};

TEST(CamerasLibrary, ItsRecordRegistersTheCameraTypesForTheContextsLife) {
    // Stops the test on a wrong count, as the next check dereferences record 0.
    ASSERT_EQ(Cameras::ZMGetPluginInfoCount(), 1);
    ZMExpectPluginRecord(*Cameras::ZMGetPluginInfo(0),
                         {ZMGUID(0x12D94EBA, 0x47057415), "Camera building blocks", "Cameras", 4, true});
    ZMBlockTestContext kit(
        {.modules = {{"Cameras", 1, Cameras::ZMGetPluginInfo, Cameras::RegisterBehaviorDeclarations}}});
    ZMExpectParameterTypes(kit.Context().GetParameterManager(), kTypes);
    // The kit outlives its modules here, so its parameter manager can still be asked.
    kit.ExitModules();
    ZMExpectNoParameterTypes(kit.Context().GetParameterManager(), kTypes);
}

} // namespace
