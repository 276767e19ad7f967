/*
 * Checks that the Character library's plugin record carries the expected data, and that its two
 * enum parameter types exist in a context only while the library's module is active there.
 */
#include "blocks/characters/CharacterLibrary.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <gtest/gtest.h>

namespace {

// The same table serves both checks below, so a type added here is expected to appear at
// registration and to vanish on exit.
const ZMExpectedType kTypes[] = {
    {"Animation Transition", ZMGUID(0x70E63B54, 0x23C4347C), ZM_PARAMETERTYPE_ENUMS,
     "Break=1,Warp to start=18,Warp best=34,Warp same pos=258"},
    {"Secondary Animation Play Mode", ZMGUID(0x0C763303, 0x2B8F4F38), ZM_PARAMETERTYPE_ENUMS,
     "Stop=0,Play Once=4,Play Loop=8,Play Loop N=64"},
};

TEST(CharacterLibrary, ItsRecordRegistersTheCharacterTypesForTheContextsLife) {
    ASSERT_EQ(Character::ZMGetPluginInfoCount(), 1);
    ZMExpectPluginRecord(*Character::ZMGetPluginInfo(0),
                         {ZMGUID(0x32DE5087, 0x0CA56355), "Character building blocks", "Character", 4, true});
    ZMBlockTestContext kit(
        {.modules = {{"Character", 1, Character::ZMGetPluginInfo, Character::RegisterBehaviorDeclarations}}});
    ZMExpectParameterTypes(kit.Context().GetParameterManager(), kTypes);
    // The modules exit while the context still lives, so its parameter manager can be asked again.
    kit.ExitModules();
    ZMExpectNoParameterTypes(kit.Context().GetParameterManager(), kTypes);
}

} // namespace
