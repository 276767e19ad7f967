// The module's record, the parameter and attribute types its
// initialisation registers, what its exit leaves, and the functions of the
// "ZBuffer Only" and "Shadow Caster Receiver" attributes.

#include "blocks/visuals/VisualsLibrary.h"
#include "blocks/bbaddons/BBAddonsLibrary.h"
#include "blocks/visuals/Visuals_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loads a block library into a test context and asks the context's managers what has become known.
// The tables hold the expected parameter types, attributes and block declarations. The tests
// compare them with what registration produced, while the module is running and again after its
// exit. A fixture then sets and removes two attributes on entities and meshes and looks at the
// flags and material channels that result. The tables are constant and shared, while each test
// that needs a context builds its own, so no test relies on what another one registered.
constexpr ZMDWORD kHiddenFlags = ZM_PARAMETERTYPE_FLAGS | ZM_PARAMETERTYPE_HIDDEN;

// Types that must be present after initialisation and gone after ExitModules. The first is a plain
// enumeration, the other four are flag sets that carry the hidden bit as well.
const ZMExpectedType kRemovedTypes[] = {
    {"Text Alignment", ZMGUID(0x11223faf, 0x1a9315f9), ZM_PARAMETERTYPE_ENUMS, "Left=1,Right=2,Center=3"},
    {"SpriteEdition", ZMGUID(0x11cb48a5, 0x47e5424b), kHiddenFlags,
     "Position=1,Z Ordering=2,Background=4,Size=8,Pickable=16,Clip To Parent=32,Parent Alignment=64"},
    {"General Time Statistics", ZMGUID(0x0fe82e7c, 0x0098173f), kHiddenFlags,
     "Interface=1,Processing=2,Rendering=4,Parametric Operation=8,Animation Management=16,IK Management=32,"
     "Total Behavior=64,Behavior Execution=128"},
    {"Behavioral Statistics", ZMGUID(0x3b542289, 0x2f627abb), kHiddenFlags,
     "Active Objects Executed=1,Behaviors Executed=2,Building Blocks Executed=4,Links Parsed=8,Links "
     "Delayed=16"},
    {"Renderal Statistics", ZMGUID(0x54a578a6, 0x53f144d4), kHiddenFlags,
     "Faces Drawn=1,Lines Drawn=2,Points Drawn=4,Objects Drawn=8,Vertices Processed=16"},
};
// Types that outlive the module's exit. They go through the same comparison before and after
// ExitModules, so the exit may neither remove nor change them.
const ZMExpectedType kKeptTypes[] = {
    {"Curve Rendering", ZMGUID(0x4d236301, 0x5be530bc), ZM_PARAMETERTYPE_ENUMS,
     "Plane=0,Cross=1,Tube=2,2D=3,Line=4"},
    {"Video Memory Statistics", ZMGUID(0x2e296a28, 0x0cea2489), kHiddenFlags,
     "Nb Textures=1,Textures Size=2,Nb Sprites=4,Sprites Size=8,Total Video Memory=16,Rendering Buffers=32"},
};
// Identifier of the hidden type that the two "Object" attributes take as their parameter. The test
// finds it by this identifier and expects it to disappear with the module.
const ZMGUID kStructure(0x7e3745c9, 0x79a84e4a);

// One row of expectations for an attribute. A null defaultValue is itself an expectation: the
// attribute must then report a null default, and an empty string would fail.
struct ExpectedAttribute {
    const char *name;
    ZMGUID parameterType;
    ZM_CLASSID compatibleClass;
    const char *defaultValue;
};
// The compatible classes are written as plain numbers, so a renumbered class identifier shows up
// here as a failure. The two attributes without a parameter type are also the two without a
// default value.
const ExpectedAttribute kAttributes[] = {
    {"Reflected Object", kStructure, 33, "1;NULL"},
    {"Planar Shadow Object", kStructure, 33, "1;NULL"},
    {"ZBuffer Only", GUID_NONE, 33, nullptr},
    {"Shadow Caster Receiver", GUID_NONE, 41, nullptr},
};

// A block's name with its identifier. The name is used to find the row and the identifier is then
// compared, so a changed identifier is reported under the block's name.
struct DeclaredBlock {
    const char *name;
    ZMGUID guid;
};
// Every block of the library, in the order its declarations are registered.
const DeclaredBlock kDeclarationOrder[] = {
    {"Change Sprite Slot", ZMGUID(0x70f8028c, 0x723215e7)},
    {"Display Progression Bar", ZMGUID(0x04cf37cd, 0x7a246b85)},
    {"Edit 2D Entity", ZMGUID(0x7fc54c91, 0x3f486670)},
    {"Set Color Key 2D", ZMGUID(0x7bda540c, 0x39782384)},
    {"Set Rectangles", ZMGUID(0x3bcf7052, 0x59f40417)},
    {"Set 2D Parent", ZMGUID(0x14c70f07, 0x4f2a100a)},
    {"Set 2D Position", ZMGUID(0x32d30604, 0x23b163fc)},
    {"Set 2D Material", ZMGUID(0x3f7e5bff, 0x02326a71)},
    {"Blink", ZMGUID(0xf00d010a, 0xfa0d010a)},
    {"Make Transparent", ZMGUID(0x16cc600c, 0x702836d1)},
    {"Vertex Render", ZMGUID(0xcc030377, 0x897aaaaa)},
    {"Motion Blur", ZMGUID(0x06d0b04b, 0x1d4ea106)},
    {"Global Blur", ZMGUID(0x37f1163d, 0x35ad3e6b)},
    {"Planar Filter", ZMGUID(0x00cd320b, 0x32ed010b)},
    {"Set Z Buffer", ZMGUID(0x1d2d378d, 0x4a4f36b6)},
    {"Set Render Order", ZMGUID(0x6f8b6782, 0x21554283)},
    {"Simple Shadow", ZMGUID(0x79b95ed0, 0x3e4a01f5)},
    {"Solid Trail", ZMGUID(0xd00d010a, 0xe00d010a)},
    {"Texture Render", ZMGUID(0x67fc7084, 0x141154f7)},
    {"Use Z information", ZMGUID(0x01f60adc, 0x39b02cb8)},
    {"Planar Reflection", ZMGUID(0x44fe1b3c, 0x29ba3445)},
    {"Planar Shadow", ZMGUID(0x731072fa, 0x56cf087f)},
    {"ShadowCaster", ZMGUID(0x0718360b, 0x71e5002f)},
    {"Render Curve", ZMGUID(0x215c7794, 0x7ac40f5d)},
    {"Mark System", ZMGUID(0x09a06075, 0x760a4720)},
    {"Hide", ZMGUID(0x31d97d82, 0x78d54d98)},
    {"Hide Hierarchy", ZMGUID(0x27447f6b, 0x22aa0c59)},
    {"Hide 2D Entity", ZMGUID(0x13579753, 0x13579753)},
    {"Show", ZMGUID(0xa85a213a, 0xef78d52a)},
    {"Show 2D Entity", ZMGUID(0xababa123, 0x123ababa)},
    {"Show Object Information", ZMGUID(0x17cb4c57, 0x00f525fb)},
    {"Show Mouse Cursor", ZMGUID(0x16f6368f, 0x506b60fc)},
    {"Set 3DSprite Mode", ZMGUID(0x0c5d0457, 0xc64c7000)},
    {"Sprite Movie Player", ZMGUID(0x4c1d16ac, 0x1877604a)},
    {"Sprite Multi Angle", ZMGUID(0x1ef926bd, 0x01ad167f)},
    {"Display Score", ZMGUID(0x0fc45543, 0x55b012c3)},
    {"FPS", ZMGUID(0xa58a313a, 0xe7f8d32a)},
    {"Statistics", ZMGUID(0x5fb70201, 0x65595af3)},
    {"Set Render Options", ZMGUID(0x4d586c55, 0x5250236a)},
};

// Returned by value, so each test context gets its own module entry built from the library's two
// entry points.
ZMBlockTestModule VisualsModule() {
    return {"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations};
}

TEST(VisualsLibrary, AnyIndexGivesTheOneRecord) {
    ASSERT_EQ(Visuals::ZMGetPluginInfoCount(), 1);
    const ZMExpectedRecord expected = {ZMGUID(0x1a357e90, 0x30f82648), "Visual building blocks", "Visuals", 4,
                                       true};
    ZMExpectPluginRecord(*Visuals::ZMGetPluginInfo(0), expected);
    // The count is 1, so index 5 lies outside it. The pointers are compared, which demands the
    // very same record and not merely an equal one.
    EXPECT_EQ(Visuals::ZMGetPluginInfo(5), Visuals::ZMGetPluginInfo(0));
    ZMExpectPluginRecord(*Visuals::ZMGetPluginInfo(5), expected);
}

// Walks the registered declarations and the table side by side with a cursor that moves forward
// and does not go back.
TEST(VisualsLibrary, DeclarationsComeInTheLibrarysOrderWithTheirGuids) {
    ASSERT_EQ(std::size(kDeclarationOrder), 39u);
    XObjectDeclarationArray declarations;
    Visuals::RegisterBehaviorDeclarations(&declarations);
    ASSERT_EQ(declarations.Size(), 39);
    // Both lists have 39 entries and each declaration uses up at least one row. Skipping a single
    // row therefore leaves too few for the rest, and the assertion on next fails later on. If the
    // first declaration were "Display Progression Bar", the cursor would go straight to row 1 and
    // the 39th declaration would find no row left.
    size_t next = 0;
    for (int i = 0; i < declarations.Size(); ++i) {
        const std::string name = declarations[i]->GetName();
        while (next < std::size(kDeclarationOrder) && name != kDeclarationOrder[next].name)
            ++next;
        ASSERT_LT(next, std::size(kDeclarationOrder)) << name << " is out of order or not of the library";
        EXPECT_EQ(declarations[i]->GetGuid(), kDeclarationOrder[next].guid) << name;
        ++next;
    }
    // The array holds plain pointers and the test that had them created also deletes them.
    for (int i = 0; i < declarations.Size(); ++i)
        delete declarations[i];
}

// The whole cycle runs twice with a new context each time, so a registration that works just once
// per process would fail in the second pass.
TEST(VisualsLibrary, EachContextRegistersTheTypesAndTheExitLeavesTwo) {
    for (int context = 0; context < 2; ++context) {
        SCOPED_TRACE(context);
        ZMBlockTestContext kit({.modules = {VisualsModule()}});
        ZMParameterManager *types = kit.Context().GetParameterManager();
        ZMExpectParameterTypes(types, kRemovedTypes);
        ZMExpectParameterTypes(types, kKeptTypes);
        // Asserted rather than expected, because the next lines read through the pointer.
        const ZMParameterTypeDesc *structure = types->GetParameterTypeDescriptionByGuid(kStructure);
        ASSERT_NE(structure, nullptr);
        EXPECT_STREQ(structure->m_TypeName.CStr(), "");
        EXPECT_NE(structure->m_TypeFlags & ZM_PARAMETERTYPE_HIDDEN, 0u);
        ZMAttributeManager *attributes = kit.Context().GetAttributeManager();
        for (const ExpectedAttribute &expected : kAttributes) {
            SCOPED_TRACE(expected.name);
            const int type = attributes->GetAttributeTypeByName(expected.name);
            // An unknown attribute name gives a negative type, as the check after the exit relies
            // on. Going on with one would query the manager with an invalid index, hence the
            // assertion.
            ASSERT_GE(type, 0);
            EXPECT_EQ(attributes->GetAttributeParameterGUID(type), expected.parameterType);
            EXPECT_EQ(attributes->GetAttributeCompatibleClassId(type), expected.compatibleClass);
            EXPECT_EQ(attributes->GetAttributeFlags(type), 0x20u);
            EXPECT_STREQ(attributes->GetAttributeCategoryName(type), "Visuals FX");
            if (expected.defaultValue)
                EXPECT_STREQ(attributes->GetAttributeDefaultValue(type), expected.defaultValue);
            else
                EXPECT_EQ(attributes->GetAttributeDefaultValue(type), nullptr);
        }
        // The modules exit while the context is still alive, so the two manager pointers taken
        // above can be asked again.
        kit.ExitModules();
        ZMExpectNoParameterTypes(types, kRemovedTypes);
        EXPECT_EQ(types->GetParameterTypeDescriptionByGuid(kStructure), nullptr);
        ZMExpectParameterTypes(types, kKeptTypes);
        for (const ExpectedAttribute &expected : kAttributes)
            EXPECT_LT(attributes->GetAttributeTypeByName(expected.name), 0) << expected.name;
    }
}

// Two modules put attributes into a category of the same name. The second one has to find the
// existing category and not add another.
TEST(VisualsLibrary, BothModulesShareOneVisualsCategory) {
    ZMBlockTestContext kit(
        {.modules = {{"BBAddons", 1, BBAddons::ZMGetPluginInfo, BBAddons::RegisterBehaviorDeclarations},
                     VisualsModule()}});
    ZMAttributeManager *attributes = kit.Context().GetAttributeManager();
    const int category = attributes->GetCategoryByName("Visuals FX");
    ASSERT_GE(category, 0);
    int named = 0;
    // Counts the categories by name, since a lookup by name would hide a duplicate. A null name is
    // turned into an empty string first, because building a std::string from null is undefined.
    for (int i = 0; i < attributes->GetCategoryCount(); ++i)
        named +=
            std::string(attributes->GetCategoryName(i) ? attributes->GetCategoryName(i) : "") == "Visuals FX";
    EXPECT_EQ(named, 1);
    // The first two names are not among kAttributes, the last two are. Finding them under one
    // index shows that both sets ended up in the same category.
    for (const char *name :
         {"Shadow Stencil Caster", "SSCMesh", "Reflected Object", "Shadow Caster Receiver"})
        EXPECT_EQ(attributes->GetAttributeCategory(attributes->GetAttributeTypeByName(name)), category)
            << name;
}

// GoogleTest builds a new fixture object for each TEST_F, so each test starts with its own
// context, in which the module has been loaded by the member's initialiser.
class VisualsAttributes : public ::testing::Test {
protected:
    int Type(const char *iName) {
        return m_Kit.Context().GetAttributeManager()->GetAttributeTypeByName(iName);
    }
    // The mesh may be null, which gives an entity without a current mesh. The cast is unchecked
    // and relies on the class identifier passed to CreateObject.
    ZM3dEntity *Object3D(const char *iName, ZMMesh *iMesh) {
        auto *entity = static_cast<ZM3dEntity *>(m_Kit.Context().CreateObject(ZMCID_3DOBJECT, iName));
        entity->SetCurrentMesh(iMesh);
        return entity;
    }
    ZMMaterial *Material(const char *iName) {
        return static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, iName));
    }
    // Lists the names in channel order and keeps duplicates, so a comparison with a vector checks
    // order and number at once.
    std::vector<std::string> ChannelNames(ZMMesh *iMesh) {
        std::vector<std::string> names;
        for (int i = 0; i < iMesh->GetChannelCount(); ++i)
            names.push_back(iMesh->GetChannelMaterial(i)->GetName());
        return names;
    }

    ZMBlockTestContext m_Kit{{.modules = {VisualsModule()}}};
};

TEST_F(VisualsAttributes, ZBufferOnlySwitchesBothDepthFlagsOnAThreeDEntityOnly) {
    // Two separate bits, 0x2000000 and 0x100000. The next lines set the lower one beforehand to
    // see what happens to a bit that was already on.
    constexpr ZMDWORD kBoth = 0x2100000;
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    entity->ModifyMoveableFlags(0x100000, 0);
    const ZMDWORD before = entity->GetMoveableFlags();
    entity->SetAttribute(Type("ZBuffer Only"));
    EXPECT_EQ(entity->GetMoveableFlags() & kBoth, kBoth);
    entity->RemoveAttribute(Type("ZBuffer Only"));
    // The attribute does not remember the earlier state: the 0x100000 bit set before it was added
    // is cleared along with the other one.
    EXPECT_EQ(entity->GetMoveableFlags(), before & ~kBoth) << "both bits end cleared";

    ZMObject *flat = m_Kit.Context().CreateObject(ZMCID_2DENTITY, "Flat");
    const ZMDWORD flags = flat->GetObjectFlags();
    EXPECT_EQ(static_cast<ZMBeObject *>(flat)->SetAttribute(Type("ZBuffer Only")), 0);
    // Setting the attribute on a 2D entity is refused with 0, so the switch is also called
    // directly here. It has to leave an object of the wrong class alone by itself.
    Visuals::DepthOnlySwitch(Type("ZBuffer Only"), TRUE, static_cast<ZMBeObject *>(flat), nullptr);
    EXPECT_EQ(flat->GetObjectFlags(), flags);
}

TEST_F(VisualsAttributes, RemovingTheReceiverStripsEveryShadowChannelAndSettingItNone) {
    ZMMesh *mesh = m_Kit.MakeQuadMesh("Floor", 1);
    // The two channels to be removed are neighbours. A loop that deletes a channel and then steps
    // on would miss the second, which has just slid into the freed position.
    for (const char *name : {"A", "SC Material", "SC Material", "B"})
        mesh->AddChannel(Material(name), FALSE);
    ZM3dEntity *receiver = Object3D("Receiver", mesh);
    const int type = Type("Shadow Caster Receiver");
    ASSERT_EQ(receiver->SetAttribute(type), 1);
    // Setting the attribute adds and removes nothing. The clean-up belongs to its removal.
    EXPECT_EQ(ChannelNames(mesh), (std::vector<std::string>{"A", "SC Material", "SC Material", "B"}));
    receiver->RemoveAttribute(type);
    EXPECT_EQ(ChannelNames(mesh), (std::vector<std::string>{"A", "B"}));
    // Without a current mesh or object nothing happens.
    Visuals::ReceiverCleanUp(type, FALSE, Object3D("Empty", nullptr), nullptr);
    Visuals::ReceiverCleanUp(type, FALSE, nullptr, nullptr);
}

} // namespace
