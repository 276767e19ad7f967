// The floor blocks' declarations and prototypes against one table; the
// library's order is checked with the other blocks'.

#include "FloorBlocksFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "render/engine/ZMRenderClassIds.h"

#include <vector>

namespace {

// One table describes four floor blocks, and a single test compares it with what the engine has
// registered. For each row it looks up the declaration and then the prototype by GUID, and checks
// their plain fields first and their lists of inputs, outputs and parameters after that. Two
// helpers do the text and parameter comparisons, so a change to a block's public shape needs a
// matching change in its row and nowhere else here.
struct Parameter {
    const char *name;
    ZMGUID type;
    const char *defaultText;
};

// The rows fill these fields by position, so a field added or moved here means changing every row
// in the same place. GUIDs, names and parameter order are what the test holds fixed.
struct Block {
    const char *name;
    ZMGUID guid;
    ZMDWORD version;
    ZM_CLASSID compatibleClass;
    bool needsFloorManager;
    ZMGUID author;
    ZMDWORD behaviorFlags;
    // The lists are in declared order, and their sizes serve as the expected counts.
    std::vector<const char *> inputs;
    std::vector<const char *> outputs;
    std::vector<Parameter> inParameters;
    std::vector<Parameter> outParameters;
    std::vector<Parameter> locals;
};

// Shared by the rows that carry this author GUID; one row has a different value, which is why the
// author is a column of the table.
const ZMGUID kZormanel(0x5A4F524D, 0x414E454C);

// A nullptr default means that the declaration has no default text at all, which differs from an
// empty one. The unnamed local of the last row uses nullptr for its name in the same way.
const Block kBlocks[] = {
    {"Declare Floors",
     ZMGUID(0x8e43cd12, 0x98dc215d),
     0x20000,
     ZMCID_BEOBJECT,
     true,
     kZormanel,
     0,
     {"In"},
     {"Out"},
     {{"Key Substring", GUID_STRING, "Floor"},
      {"Attributes", ZMGUID(0x7b447672, 0x5798572a), "0;TRUE;0;FALSE;TRUE"}},
     {},
     {}},
    {"Floor Manager Setup",
     ZMGUID(0x3a271561, 0x1d8c4b45),
     0x10000,
     ZMCID_BEOBJECT,
     true,
     kZormanel,
     0,
     {"In"},
     {"Out"},
     {{"Angle Limit", GUID_ANGLE, "0:80"},
      {"Cache Size", GUID_INT, "8"},
      {"Cache Threshold", GUID_FLOAT, "0.1"}},
     {},
     {}},
    {"Get Nearest Floors",
     ZMGUID(0x6dad424e, 0x54b6003d),
     0x10000,
     ZMCID_3DENTITY,
     true,
     ZMGUID(0, 0),
     0x40000,
     {"In"},
     {"None", "Lower", "Upper"},
     {{"Position", GUID_VECTOR, "0,0,0"}, {"Referential", GUID_3DENTITY, nullptr}},
     {{"Lower Floor", GUID_3DENTITY, nullptr},
      {"Lower Floor Type", GUID_INT, "0"},
      {"Lower Floor Normal", GUID_VECTOR, nullptr},
      {"Lower Floor Distance", GUID_FLOAT, "0"},
      {"Lower Floor Face Index", GUID_INT, "0"},
      {"Upper Floor", GUID_3DENTITY, nullptr},
      {"Upper Floor Type", GUID_INT, "0"},
      {"Upper Floor Normal", GUID_VECTOR, nullptr},
      {"Upper Floor Distance", GUID_FLOAT, "0"},
      {"Upper Floor Face Index", GUID_INT, "0"}},
     {}},
    {"Floor Slider",
     ZMGUID(0x136044b0, 0x1c59b21a),
     0x10000,
     ZMCID_3DENTITY,
     false,
     kZormanel,
     0x40000,
     {"On", "Off"},
     {"Contact", "No Contact"},
     {{"Radius", GUID_FLOAT, "1"}},
     {},
     {{nullptr, GUID_VECTOR, nullptr}}},
};

// A missing text must be a null pointer, so an empty string does not pass for it. The label tells
// which row and parameter failed.
void ExpectText(const char *iActual, const char *iExpected, const std::string &iWhat) {
    if (iExpected)
        EXPECT_STREQ(iActual, iExpected) << iWhat;
    else
        EXPECT_EQ(iActual, nullptr) << iWhat;
}

// The getter is passed as a pointer to member, so one routine serves input, output and local
// parameters alike.
void ExpectParameters(const std::vector<Parameter> &iExpected, int iCount,
                      const ZMParameterDeclaration *(ZMBehaviorPrototype::*iGet)(int) const,
                      const ZMBehaviorPrototype *iPrototype, const char *iBlock) {
    // A wrong count leaves this helper before the loop could index past the expected list. It does
    // not end the calling test, which goes on to the next list.
    ASSERT_EQ(iCount, int(iExpected.size())) << iBlock;
    for (int i = 0; i < iCount; ++i) {
        const ZMParameterDeclaration *p = (iPrototype->*iGet)(i);
        // The label joins block name and position, counted from 0: "Floor Manager Setup 1" is its
        // second parameter, "Cache Size".
        const std::string what = std::string(iBlock) + " " + std::to_string(i);
        ExpectText(p->m_Name, iExpected[i].name, what);
        EXPECT_EQ(p->m_Type, iExpected[i].type) << what;
        ExpectText(p->m_DefaultText, iExpected[i].defaultText, what);
    }
}

using FloorBlockDeclarations = FloorBlocksFixture;

// The alias above only gives the fixture a suite name of its own. A failed ASSERT in this body
// ends the whole test, so the rows after it remain unchecked until it is mended.
TEST_F(FloorBlockDeclarations, AreBuiltAsTheTableSays) {
    for (const Block &b : kBlocks) {
        ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(b.guid);
        ASSERT_NE(declaration, nullptr) << b.name;
        EXPECT_STREQ(declaration->GetName(), b.name);
        EXPECT_EQ(declaration->GetGuid(), b.guid) << b.name;
        EXPECT_STREQ(declaration->GetCategory(), "Collisions/Floors") << b.name;
        EXPECT_EQ(declaration->GetType(), 4) << b.name;
        EXPECT_EQ(declaration->GetVersion(), b.version) << b.name;
        EXPECT_EQ(declaration->GetCompatibleClassId(), b.compatibleClass) << b.name;
        EXPECT_EQ(declaration->GetAuthorGuid(), b.author) << b.name;
        // The name is the same for the four blocks, so it is written here and not in the table.
        EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel") << b.name;
        // The count must hold before manager 0 is read below. "Floor Slider" is the row that
        // expects none.
        ASSERT_EQ(declaration->GetManagerNeededCount(), b.needsFloorManager ? 1 : 0) << b.name;
        if (b.needsFloorManager) {
            EXPECT_EQ(declaration->GetManagerNeeded(0), ZM_FLOORMANAGER_GUID) << b.name;
        }

        // The prototype comes from a separate lookup with the same GUID, so this also checks that
        // the declaration leads to a prototype of the same name.
        ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(b.guid);
        ASSERT_NE(prototype, nullptr) << b.name;
        EXPECT_STREQ(prototype->GetName(), b.name);
        EXPECT_EQ(prototype->GetFlags(), 1u) << b.name;
        EXPECT_EQ(prototype->GetBehaviorFlags(), b.behaviorFlags) << b.name;
        // Each of these blocks has a function to run but no callback, so adding a callback to one
        // means giving the table a column for it.
        EXPECT_NE(prototype->GetFunction(), nullptr) << b.name;
        EXPECT_EQ(prototype->GetCallbackFunction(), nullptr) << b.name;
        // The counts are asserted, not just expected, because the loops index the table's lists by
        // the prototype's count.
        ASSERT_EQ(prototype->GetInIOCount(), int(b.inputs.size())) << b.name;
        for (int p = 0; p < prototype->GetInIOCount(); ++p)
            EXPECT_STREQ(prototype->GetInIOName(p), b.inputs[p]) << b.name;
        ASSERT_EQ(prototype->GetOutIOCount(), int(b.outputs.size())) << b.name;
        for (int p = 0; p < prototype->GetOutIOCount(); ++p)
            EXPECT_STREQ(prototype->GetOutIOName(p), b.outputs[p]) << b.name;
        ExpectParameters(b.inParameters, prototype->GetInParamCount(),
                         &ZMBehaviorPrototype::GetInParamDeclaration, prototype, b.name);
        ExpectParameters(b.outParameters, prototype->GetOutParamCount(),
                         &ZMBehaviorPrototype::GetOutParamDeclaration, prototype, b.name);
        ExpectParameters(b.locals, prototype->GetLocalParamCount(),
                         &ZMBehaviorPrototype::GetLocalParamDeclaration, prototype, b.name);
        // Locals must be declared as plain locals; the kind is not part of the parameter
        // comparison, so it is checked here.
        for (int p = 0; p < prototype->GetLocalParamCount(); ++p)
            EXPECT_EQ(prototype->GetLocalParamDeclaration(p)->m_Kind, ZM_DECLARED_LOCAL) << b.name;
    }
}

} // namespace
