// The library's records, its declarations' order, and the portals manager's
// life with the context.

#include "Transfo3DFixture.h"
#include "blocks/3dtransfo/PortalsManager.h"
#include "blocks/3dtransfo/Transfo3D_internal.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <string>

namespace {

// The count is an ASSERT because record 1 is dereferenced below: with fewer records the test ends
// here instead of reading past them. The third check ties the manager's record to the GUID
// constant by which other code looks the manager up.
TEST(Transfo3DRecords, TheLibraryAndTheManagerRecord) {
    ASSERT_EQ(Transfo3D::ZMGetPluginInfoCount(), 2);
    ZMExpectPluginRecord(*Transfo3D::ZMGetPluginInfo(0),
                         {ZMGUID(0x3C936933, 0x6A5B71C9), "3D Transformation building blocks",
                          "3D Transformations", ZM_PLUGIN_BEHAVIOR_DLL, false});
    ZMExpectPluginRecord(*Transfo3D::ZMGetPluginInfo(1), {ZMGUID(0x2AF20FE2, 0x3C0570A7), "Portals Manager",
                                                          "Portals Manager", ZM_PLUGIN_MANAGER_DLL, true});
    EXPECT_EQ(ZM_PORTALSMANAGER_GUID, Transfo3D::ZMGetPluginInfo(1)->m_GUID);
}

// Takes the place of the prototype factory, the last argument of MakePrototype, and always answers
// null, as a factory out of memory would.
ZMBehaviorPrototype *NoPrototype(const char *) {
    return nullptr;
}

// A block function to fill the description with. The prototype is never made, so it is not run.
int Nothing(const ZMBehaviorContext &) {
    return 0;
}

TEST(Transfo3DRecords, APrototypeThatCannotBeMadeIsOutOfMemoryAndNothingComesBack) {
    // The sentinel is only compared, never followed. Starting from a non-null value matters: from
    // null, a failure that stored null could not be told from one that left the caller's pointer
    // alone.
    auto *sentinel = reinterpret_cast<ZMBehaviorPrototype *>(0x1234);
    ZMBehaviorPrototype *prototype = sentinel;
    EXPECT_EQ(Transfo3D::MakePrototype({"Translate", {}, 1, 0x40000, Nothing}, &prototype, NoPrototype),
              ZMERR_OUTOFMEMORY);
    EXPECT_EQ(prototype, sentinel);
}

using Transfo3DLibrary = Transfo3DFixture;

TEST_F(Transfo3DLibrary, DeclaresItsBlocksInTheLibraryOrder) {
    const char *order[] = {"Add Child",
                           "Scale",
                           "Get Euler Orientation",
                           "Rotate",
                           "Rotate Around",
                           "Set Scale",
                           "Set Euler Orientation",
                           "Set Local Matrix",
                           "Set Orientation",
                           "Set Parent",
                           "Set Position",
                           "Set Quaternion Orientation",
                           "Set World Matrix",
                           "Translate",
                           "Billboard",
                           "Keep At Constant Distance",
                           "Look At",
                           "Look At Pos",
                           "Mimic",
                           "Move To",
                           "Add Control Point",
                           "Get Control Point Properties",
                           "Get Curve Properties",
                           "Curve Follow",
                           "Remove Control Point",
                           "Set Control Point Properties",
                           "Set Curve Properties",
                           "Position On Curve",
                           "Play Animation 3D Entity",
                           "Play Global Animation",
                           "Set Animation Step Entity",
                           "Set Global Animation Step",
                           "Portal Management",
                           "Set Portal"};
    // The declarations registered into this local array belong to the test, so the loop deletes
    // each one after reading its name. The size is asserted first, since a longer list would index
    // past the end of the expected names.
    XObjectDeclarationArray declarations;
    Transfo3D::RegisterBehaviorDeclarations(&declarations);
    ASSERT_EQ(declarations.Size(), int(std::size(order)));
    for (int i = 0; i < declarations.Size(); ++i) {
        EXPECT_STREQ(declarations[i]->GetName(), order[i]) << i;
        delete declarations[i];
    }
    // The same count is read again from the plugin entry, which was filled when the fixture's
    // context registered the library, not from the array above.
    ZMPluginEntry *library =
        ZMGetPluginManager()->FindPluginByGuid(ZM_TRANSFO3DLIBRARY_GUID, ZM_PLUGIN_BEHAVIOR_DLL);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->m_BehaviorsInfo->Size(), int(std::size(order))) << "the player gives them to record 0";
}

TEST_F(Transfo3DLibrary, ThePortalsManagerLivesFromTheInitialisationToTheExit) {
    ZMBaseManager *manager = m_Kit.Context().GetManagerByGuid(ZM_PORTALSMANAGER_GUID);
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(dynamic_cast<PortalsManager *>(manager), nullptr);
    EXPECT_STREQ(manager->GetName(), "Portals Manager");
    // The whole mask is compared, so a single bit more or less fails here; a change to the
    // functions the manager declares has to change this number too.
    EXPECT_EQ(manager->GetValidFunctionsMask(), 0x40CA61u);
    // The modules are ended by hand while the context is still alive, so that the lookup can show
    // the manager gone. The direct call that follows is then a second exit, which has to find
    // nothing and still succeed.
    m_Kit.ExitModules();
    EXPECT_EQ(m_Kit.Context().GetManagerByGuid(ZM_PORTALSMANAGER_GUID), nullptr);
    EXPECT_EQ(Transfo3D::ExitPortalsManager(&m_Kit.Context()), ZMERR_OK) << "nothing left to end";
}

} // namespace
