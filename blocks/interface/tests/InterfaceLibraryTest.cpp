/*
 * Checks what the interface library brings into a context and takes out again. InterfaceOptions
 * describes the module, ZMBlockTestContext initialises it, and the tests then look in the context
 * for the font manager and in the parameter manager for the types in kTypes. One test swaps the
 * font manager's static maker of screen contexts to see the library start without one. The plugin
 * records and the block table are read directly, without a context.
 */
#include "blocks/interface/InterfaceLibrary.h"
#include "blocks/interface/ZMFontManager.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr ZMDWORD kHiddenFlags = ZM_PARAMETERTYPE_FLAGS | ZM_PARAMETERTYPE_HIDDEN;
// Alignment values combine sides: Top is 4 and Left is 1, so Top-Left is 5, and Center is 0. Flag
// types use powers of two for the same reason, so WordWrap with Justified is 32 + 64 = 96. Font
// Name starts without entries, as no font exists yet.
const ZMExpectedType kTypes[] = {
    {"Alignment", ZMGUID(0x2E1E2209, 0x47DA44B5), ZM_PARAMETERTYPE_ENUMS,
     "Top-Left=5,Top=4,Top-Right=6,Left=1,Center=0,Right=2,Bottom-Left=9,Bottom=8,Bottom-Right=10"},
    {"", ZMGUID(0x63223DD5, 0x6B5F68FC), kHiddenFlags, "Gradient=1,Shadow=2,Lighting=4,Disable Filter=8"},
    {"", ZMGUID(0x4157001D, 0x4CC82922), kHiddenFlags,
     "Screen Proportionnal=1,Background=2,Clip To Dimension=4,Resize Verticaly=8,Resize Horizontaly=16,"
     "WordWrap=32,Justified=64,Compiled=128,Multiple=256,Show Caret=512"},
    {"Font Weight", ZMGUID(0x4376013F, 0x0B3462C0), ZM_PARAMETERTYPE_ENUMS,
     "THIN=100,EXTRALIGHT=200,LIGHT=300,NORMAL=400,MEDIUM=500,DEMIBOLD=600,BOLD=700,EXTRABOLD=800,HEAVY=900"},
    {"Font Resolution", ZMGUID(0x7157091D, 0x4FC82932), ZM_PARAMETERTYPE_ENUMS,
     "128x128=1,256x256=2,512x512=4,1024x1024=8"},
    {"Font Name", ZMGUID(0x7167091A, 0x7F482632), ZM_PARAMETERTYPE_ENUMS, ""},
    {"Mouse Pointers", ZMGUID(0x37A05BDD, 0x1ED83F40), ZM_PARAMETERTYPE_ENUMS,
     "Normal Select=1,Busy=2,Move=3,Link Select=4"},
    {"Flow Direction", ZMGUID(0x3E8B5E93, 0x28BC23B2), ZM_PARAMETERTYPE_ENUMS,
     "Left/Right=1,Up/Down=2,Rear/Front=4"},
    {"Flow Alignment", ZMGUID(0x5E5B5493, 0xF8BC224F), ZM_PARAMETERTYPE_ENUMS, "Left=1,Center=2,Right=4"},
    {"Flow Support", ZMGUID(0x8E5B5493, 0x98BD2245), ZM_PARAMETERTYPE_ENUMS, "Front=1, In=2, Rear=4"},
    {"Button Events", ZMGUID(0x25064124, 0x1FBE6AAE), ZM_PARAMETERTYPE_FLAGS,
     "Pressed=1,Released=2,Active=4,Enter Button=8,Exit Button=16,In Button=32"},
};

ZMBlockTestOptions InterfaceOptions() {
    return {
        .modules = {{"Interface", 2, Interface::ZMGetPluginInfo, Interface::RegisterBehaviorDeclarations}}};
}

// Goes through all managers, because a lookup by GUID shows that one exists but not that there is
// just one.
int CountFontManagers(ZMContext &iContext) {
    int count = 0;
    for (int i = 0; i < iContext.GetManagerCount(); ++i)
        count += iContext.GetManager(i)->GetGuid() == ZM_FONTMANAGER_GUID ? 1 : 0;
    return count;
}

TEST(InterfaceLibrary, ItsTwoRecordsAreTheLibraryAndTheFontManager) {
    ASSERT_EQ(Interface::ZMGetPluginInfoCount(), 2);
    ZMExpectPluginRecord(
        *Interface::ZMGetPluginInfo(0),
        {ZMGUID(0x44700134, 0x553862C0), "Interface Building Blocks", "Interface Building Blocks", 4, false});
    ZMExpectPluginRecord(*Interface::ZMGetPluginInfo(1),
                         {ZMGUID(0x64FB5810, 0x73262D3B), "Textured Font Manager", "Font Manager", 3, true});
}

TEST(InterfaceLibrary, ItsInitialisationMakesOneFontManagerAndTheTypesThatItsExitRemoves) {
    ZMBlockTestContext kit(InterfaceOptions());
    ZMContext &context = kit.Context();
    EXPECT_EQ(CountFontManagers(context), 1);
    EXPECT_NE(dynamic_cast<ZMFontManager *>(context.GetManagerByGuid(ZM_FONTMANAGER_GUID)), nullptr);
    ZMParameterManager *types = context.GetParameterManager();
    ZMExpectParameterTypes(types, kTypes);
    EXPECT_FALSE(types->IsTypeVisibleByGuid(ZM_FONTPROPERTIESFLAGS_GUID));
    EXPECT_FALSE(types->IsTypeVisibleByGuid(ZM_TEXTPROPERTIESFLAGS_GUID));
    EXPECT_EQ(types->GetEnumDescByType(types->GuidToType(ZM_FONTNAME_GUID))->GetCount(), 0);
    // Called by hand while the kit and its context still exist, so that the removal can be looked
    // at.
    kit.ExitModules();
    EXPECT_EQ(context.GetManagerByGuid(ZM_FONTMANAGER_GUID), nullptr);
    ZMExpectNoParameterTypes(types, kTypes);
}

TEST(InterfaceLibrary, WithoutAScreenFontContextTheContextGoesWithoutAFontManager) {
    const auto maker = ZMFontManager::s_MakeScreenContext;
    // The cast gives the lambda a pointer to fonts::Font as its return type instead of nullptr_t.
    // Without a screen context there is no font manager, yet the parameter types are still
    // registered.
    ZMFontManager::s_MakeScreenContext = [] { return static_cast<fonts::Font *>(nullptr); };
    {
        // The inner scope ends the kit before the old maker is put back. The maker is static, so
        // leaving it changed would affect later tests.
        ZMBlockTestContext kit(InterfaceOptions());
        EXPECT_EQ(kit.Context().GetManagerByGuid(ZM_FONTMANAGER_GUID), nullptr);
        ZMExpectParameterTypes(kit.Context().GetParameterManager(), kTypes);
    }
    ZMFontManager::s_MakeScreenContext = maker;
}

TEST(InterfaceLibrary, TheDeclarationTableHoldsTheThirtyBlocksInOrder) {
    // An empty GUID in needed means that the block asks for no manager. Of the rows picked here,
    // 2D Picking needs the input manager and the two font blocks need the font manager.
    const struct {
        int row;
        const char *name;
        ZMDWORD version;
        ZMGUID needed;
    } samples[] = {
        {0, "Align 2D", 0x00010000, ZMGUID()},
        {9, "PushButton", 0x00030000, ZMGUID()},
        {10, "2D Text", 0x00020000, ZMGUID()},
        {15, "2D Picking", 0x00020000, ZM_INPUTMANAGER_GUID},
        {21, "Get Screen Proportional Pos", 0x00020000, ZMGUID()},
        {23, "Delete Font", 0x00010000, ZM_FONTMANAGER_GUID},
        {25, "Create System Font", 0x00010000, ZM_FONTMANAGER_GUID},
        {29, "Unicode Text Display", 0x00020000, ZMGUID()},
    };
    for (const auto &s : samples) {
        const Interface::BlockRow &row = Interface::kBlocks[s.row];
        EXPECT_STREQ(row.name, s.name);
        EXPECT_EQ(row.version, s.version) << s.name;
        EXPECT_EQ(row.neededManager, s.needed) << s.name;
        // Searching backwards from position 0 can match only at the very start, so 0 means the
        // prefix is there; otherwise the result is npos.
        EXPECT_EQ(std::string(row.category).rfind("Interface/", 0), 0u) << s.name;
    }
    // Counting one version over the whole table also covers rows that the samples leave out.
    int second = 0;
    for (const Interface::BlockRow &row : Interface::kBlocks)
        second += row.version == 0x00020000 ? 1 : 0;
    EXPECT_EQ(second, 6);
}

} // namespace
