// The four font blocks: their declarations and prototypes against one
// table, and each run in a small graph frame by frame.

#include "FontFixture.h"
#include "SystemFontFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "foundation/math/YxColor.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Parameter = ZMExpectedParameter;

// One row of expected values for a font block. The parameter lists are positional: a place in
// inParameters is the index the later tests give to SetInput, so input 7 of "Set Font Properties"
// is "Shadow Angle". Moving an entry here means changing those numbers too.
struct Block {
    const char *name;
    ZMGUID guid;
    // A null GUID means the declaration must name no manager; any other value means it must name
    // exactly that one.
    ZMGUID neededManager;
    ZMDWORD behaviorFlags;
    std::vector<std::string> outputs;
    std::vector<Parameter> inParameters;
    std::vector<Parameter> outParameters;
    std::vector<Parameter> locals;
    // When true, the prototype must have a callback function, with every bit of its callback mask
    // set.
    bool callback;
};

// The table is a function-local static, built on the first call and kept until the program ends,
// so the returned reference stays valid for every caller.
const std::vector<Block> &Blocks() {
    static const std::vector<Block> blocks = {
        {"Create Font",
         ZMGUID(0x7D644088, 0x40DD0349),
         ZMGUID(),
         0x04000200,
         {"Out"},
         {{"Font Name", GUID_STRING, "MyFont"},
          {"Font Texture", GUID_TEXTURE},
          {"Horizontal/Vertical Character Number", GUID_2DVECTOR, "16,8"},
          {"Proportionnal", GUID_BOOL, "TRUE"},
          {"Font Bounds", GUID_RECT, "(0,0),(0,0)"},
          {"First Character", GUID_INT, "0"}},
         {{"Font", ZM_FONTTYPE_GUID}},
         {{"Space Size", GUID_PERCENTAGE, "30", true}},
         false},
        {"Delete Font",
         ZMGUID(0x0153342C, 0xE543674F),
         ZM_FONTMANAGER_GUID,
         0,
         {"Out"},
         {{"Font", ZM_FONTTYPE_GUID}},
         {},
         {},
         false},
        {"Set Font Properties",
         ZMGUID(0xDACFBD61, 0x7A6E65E7),
         ZMGUID(),
         0,
         {"Out"},
         {{"Font", ZM_FONTTYPE_GUID},
          {"Space", GUID_2DVECTOR, "0,0"},
          {"Scale", GUID_2DVECTOR, "1,1"},
          {"Italic Offset", GUID_FLOAT, "0"},
          {"Color", GUID_COLOR, "255,255,255,255"},
          {"End Color", GUID_COLOR, "0,0,0,255"},
          {"Shadow Color", GUID_COLOR, "0,0,0,128"},
          {"Shadow Angle", GUID_ANGLE, "0:120"},
          {"Shadow Distance", GUID_FLOAT, "4"},
          {"Shadow Size", GUID_2DVECTOR, "1,1"},
          {"Lit Material", GUID_MATERIAL}},
         {},
         {{"Font Properties", ZM_FONTPROPERTIESFLAGS_GUID, nullptr, true}},
         true},
        {"Create System Font",
         ZMGUID(0x936334FC, 0xF243684F),
         ZM_FONTMANAGER_GUID,
         0,
         {"Success", "Error"},
         {{"Font Name", GUID_STRING, "My Font"},
          {"System Font Name", ZM_FONTNAME_GUID, "Arial"},
          {"Font Weight", ZM_FONTWEIGHT_GUID, "NORMAL"},
          {"Italic", GUID_BOOL, "FALSE"},
          {"Underline", GUID_BOOL, "FALSE"}},
         {{"Font Created", ZM_FONTTYPE_GUID}, {"Texture Created", GUID_TEXTURE}},
         {{"Texture Resolution", ZM_FONTRESOLUTION_GUID, "512x512", true},
          {"Full Charset", GUID_BOOL, "FALSE", true},
          {"Render Control Characters", GUID_BOOL, "FALSE", true},
          {"Dynamic Texture", GUID_BOOL, "TRUE", true},
          {"Current Font", GUID_STRING},
          {"Font Size", GUID_INT, "0", true}},
         true},
    };
    return blocks;
}

using FontBlocks = SystemFontFixture;

// Both the declaration and the prototype are looked up by GUID, so a name that differs shows up as
// a failed check and not as a block that can't be found. The null checks are ASSERTs because the
// pointers are used right after them; the EXPECTs let one run report several differences.
TEST_F(FontBlocks, EachBlockIsDeclaredAndBuiltAsItsTableSays) {
    for (const Block &b : Blocks()) {
        ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(b.guid);
        ASSERT_NE(declaration, nullptr) << b.name;
        EXPECT_STREQ(declaration->GetName(), b.name);
        EXPECT_STREQ(declaration->GetCategory(), "Interface/Fonts") << b.name;
        EXPECT_EQ(declaration->GetType(), 4) << b.name;
        EXPECT_EQ(declaration->GetVersion(), 0x00010000u) << b.name;
        EXPECT_EQ(declaration->GetCompatibleClassId(), 19) << b.name;
        EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x5A4F524D, 0x414E454C)) << b.name;
        EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel") << b.name;
        // A mismatch ends the test here, before GetManagerNeeded(0) could read an entry that
        // doesn't exist. "Delete Font" expects a count of 1, "Create Font" with its null GUID a
        // count of 0.
        ASSERT_EQ(declaration->GetManagerNeededCount(), b.neededManager.IsNull() ? 0 : 1) << b.name;
        if (!b.neededManager.IsNull()) {
            EXPECT_EQ(declaration->GetManagerNeeded(0), b.neededManager) << b.name;
        }

        ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(b.guid);
        ASSERT_NE(prototype, nullptr) << b.name;
        EXPECT_EQ(prototype->GetFlags(), 1u) << b.name;
        EXPECT_EQ(prototype->GetBehaviorFlags(), b.behaviorFlags) << b.name;
        // Only the presence of the callback is compared, not which function it is.
        EXPECT_EQ(prototype->GetCallbackFunction() != nullptr, b.callback) << b.name;
        if (b.callback) {
            EXPECT_EQ(prototype->GetCallbackMask(), 0xFFFFFFFFu) << b.name;
        }
        // All four blocks share the single input "In", so it is written here and has no field in
        // the table.
        ZMExpectPrototypeLists(prototype, {"In"}, b.outputs, b.inParameters, b.outParameters, b.locals,
                               b.name);
    }
}

// The whole lists are compared, so a block that is registered but has no row in kBlocks fails, as
// does a row that isn't registered or one in another place.
TEST(InterfaceBlocks, EveryBlockIsRegisteredInTheOrderOfTheTable) {
    std::vector<std::string> table;
    for (const Interface::BlockRow &row : Interface::kBlocks)
        table.push_back(row.name);
    EXPECT_EQ(ZMRegisteredBlockNames(Interface::RegisterBehaviorDeclarations), table);
}

// The default 16 x 8 grid over 64 x 32 pixels gives cells of 4 x 4. Only the second column of each
// cell is lit, so a proportional 'A' is 1 pixel wide, 1/64 of the texture, while a fixed one keeps
// the full cell, 4/64.
TEST_F(FontBlocks, CreateFontCutsAFixedOrProportionalFontOutOfTheWholeTexture) {
    ZMTexture *texture =
        MakeTexture(Context(), "grid", 64, 32, [](int x, int) { return x % 4 == 1 ? 0xFFFFFFFF : 0; });
    // Each pass has its own graph and font name, so the second font doesn't replace the first in
    // the manager.
    for (BOOL proportional : {FALSE, TRUE}) {
        ZMBlockGraph graph(Context(), "Create Font");
        const std::string name = proportional ? "Proportional" : "Fixed";
        graph.SetText(0, name.c_str());
        graph.SetObject(graph.Block(), 1, texture);
        // Input 3 is "Proportionnal". The grid, the bounds and the first character are left as the
        // new block has them.
        graph.SetInput(3, proportional);
        EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
        const int index = graph.Output<int>(0);
        ZMTextureFont *font = m_Fonts->GetFont(index);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_STREQ(font->GetName(), name.c_str());
        EXPECT_EQ((font->m_State & ZM_FONTSTATE_FIXED) != 0, !proportional) << name;
        EXPECT_EQ(font->m_FontRect.right, 64) << "unreadable bounds: the whole texture";
        EXPECT_EQ(font->m_FontRect.bottom, 32);
        EXPECT_EQ(font->m_Grid.x, 16) << "the default grid";
        EXPECT_EQ(font->m_Grid.y, 8);
        EXPECT_FLOAT_EQ(font->m_Table['A'].width, proportional ? 1 / 64.0f : 4 / 64.0f) << name;
    }
    // Without a texture the block still fires "Out"; the failure shows only in the behavior's
    // result. Index 0 stands for "no such font", since font indices start at 1.
    ZMBlockGraph missing(Context(), "Create Font");
    missing.SetText(0, "No texture");
    EXPECT_EQ(missing.Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(ZMBlockGraph::Result(missing.Block()), ZMBR_PARAMETERERROR);
    EXPECT_EQ(m_Fonts->GetFontIndex("No texture"), 0);
}

// Deleting index 1 moves "Second" from index 2 to index 1, so an index kept across a deletion may
// name another font or none.
TEST_F(FontBlocks, DeleteFontRemovesTheFont) {
    ZMTexture *texture = MakeTexture(Context(), "t", 64, 64);
    const Yx2DVector grid(16, 16);
    YxRect rect;
    m_Fonts->CreateTextureFont("First", texture, &rect, &grid, TRUE, 0, 0.3f);
    m_Fonts->CreateTextureFont("Second", texture, &rect, &grid, TRUE, 0, 0.3f);
    ZMBlockGraph graph(Context(), "Delete Font");
    graph.SetInput(0, 1);
    EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(m_Fonts->GetFontCount(), 1);
    EXPECT_EQ(m_Fonts->GetFontIndex("Second"), 1);
    // With one font left, index 5 names nothing: the block fires "Out" all the same and the list
    // stays as it is.
    graph.SetInput(0, 5);
    EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(m_Fonts->GetFontCount(), 1);
}

// Sets up one font and a "Set Font Properties" block whose input 0 already points to it, so a test
// only sets the inputs it is about. The base class is built first, which is why m_Graph can take
// Context() in the initializer list.
class FontProperties : public SystemFontFixture {
protected:
    FontProperties() : m_Graph(Context(), "Set Font Properties") {
        ZMTexture *texture = MakeTexture(Context(), "t", 64, 64);
        const Yx2DVector grid(16, 16);
        YxRect rect;
        m_Index = m_Fonts->CreateTextureFont("Font", texture, &rect, &grid, TRUE, 0, 0.3f);
        m_Graph.SetInput(0, m_Index);
    }
    // The font is looked up by index on each call, so no pointer is held between frames.
    ZMTextureFont *Font() { return m_Fonts->GetFont(m_Index); }
    ZMBehavior *Block() { return m_Graph.Block(); }

    ZMBlockGraph m_Graph;
    int m_Index = 0;
};

// The expected offset is (-distance * cos(angle), distance * sin(angle)). With distance 4, angle 0
// gives (-4, 0), a quarter turn (0, 4) and a half turn (4, 0). The checks use a tolerance because
// a float pi isn't exact, so the sine or cosine that should be 0 comes out slightly off.
TEST_F(FontProperties, TheShadowOffsetPointsAwayFromTheAngle) {
    const struct {
        float angle;
        float x, y;
    } cases[] = {{0, -4, 0}, {std::numbers::pi_v<float> / 2, 0, 4}, {std::numbers::pi_v<float>, 4, 0}};
    // Input 8 is the distance and holds for all three cases; only input 7, the angle, changes from
    // one to the next.
    m_Graph.SetInput(8, 4.0f);
    for (const auto &c : cases) {
        m_Graph.SetInput(7, c.angle);
        EXPECT_EQ(m_Graph.Frame({0}), std::vector<std::string>{"Out"});
        EXPECT_NEAR(Font()->m_ShadowOffset.x, c.x, 1e-6) << c.angle;
        EXPECT_NEAR(Font()->m_ShadowOffset.y, c.y, 1e-6) << c.angle;
    }
}

// Inputs 5, 7 and 8 are left alone on purpose: the end color and the shadow offset must then keep
// the values the font had before the frame.
TEST_F(FontProperties, TheReadableInputsGoIntoTheFont) {
    m_Graph.SetInput(1, Yx2DVector(2.0f, 3.0f));
    m_Graph.SetInput(2, Yx2DVector(0.5f, 2.0f));
    m_Graph.SetInput(3, 0.25f);
    m_Graph.SetInput(4, YxColor(1, 0, 0, 1));
    // Blue is 2, above the range of a channel, and must end as 0xFF without spilling into its
    // neighbors. Alpha 0.5 becomes 127.5 and is cut to 127, the 0x7F at the top of the expected
    // value.
    m_Graph.SetInput(6, YxColor(0, 0, 2, 0.5f));
    m_Graph.SetInput(9, Yx2DVector(1.5f, 1.5f));
    // The setting reaches m_Properties whole, as the last check shows.
    m_Graph.SetSetting(Block(), 0, ZM_FONT_GRADIENT | ZM_FONT_SHADOW);
    m_Graph.Frame({0});
    ZMTextureFont *font = Font();
    EXPECT_EQ(font->m_CharacterSpacing, 2);
    EXPECT_EQ(font->m_LineSpacing, 3);
    EXPECT_EQ(font->m_Scale.x, 0.5f);
    EXPECT_EQ(font->m_Scale.y, 2);
    EXPECT_EQ(font->m_Italic, 0.25f);
    EXPECT_EQ(font->m_StartColor, 0xFFFF0000u);
    EXPECT_EQ(font->m_EndColor, 0xFF000000u) << "unreadable: unchanged";
    EXPECT_EQ(font->m_ShadowColor, 0x7F0000FFu) << "channels clamped";
    EXPECT_EQ(font->m_ShadowOffset.x, 4) << "no angle: unchanged";
    EXPECT_EQ(font->m_ShadowScale.x, 1.5f);
    EXPECT_EQ(font->m_Properties, ZM_FONT_GRADIENT | ZM_FONT_SHADOW);
}

// Color needs lighting to be off, End Color needs the gradient flag and no lighting, inputs 6 to 9
// follow the shadow flag, and the material follows lighting. Lighting wins over the gradient: with
// both set, inputs 4 and 5 are off. The filter flag in the last case changes no input.
TEST_F(FontProperties, TheFlagsEnableTheirInputs) {
    const struct {
        ZMDWORD flags;
        bool color, endColor, shadow, material;
    } cases[] = {
        {0, true, false, false, false},
        {ZM_FONT_GRADIENT, true, true, false, false},
        {ZM_FONT_SHADOW, true, false, true, false},
        {ZM_FONT_LIGHTING | ZM_FONT_GRADIENT, false, false, false, true},
        {ZM_FONT_GRADIENT | ZM_FONT_SHADOW | ZM_FONT_DISABLE_FILTER, true, true, true, false},
    };
    auto enabled = [&](int iInput) { return Block()->GetInputParameter(iInput)->IsEnabled() != FALSE; };
    // The cases run on the same block, so each must also undo the one before: End Color, switched
    // on by the gradient case, has to be off again in the shadow case.
    for (const auto &c : cases) {
        // No frame runs between this and the checks, so the inputs must already follow the flags
        // when SetSetting returns.
        m_Graph.SetSetting(Block(), 0, c.flags);
        EXPECT_EQ(enabled(4), c.color) << c.flags;
        EXPECT_EQ(enabled(5), c.endColor) << c.flags;
        for (int input = 6; input <= 9; ++input)
            EXPECT_EQ(enabled(input), c.shadow) << c.flags << " " << input;
        EXPECT_EQ(enabled(10), c.material) << c.flags;
        // The font, space, scale and italic inputs stay enabled whatever the flags are.
        EXPECT_TRUE(enabled(0) && enabled(1) && enabled(2) && enabled(3));
    }
}

// Prepares a "Create System Font" block that can succeed as it stands; the failure tests then
// spoil one value at a time. Input 1 takes the index of a face in the system's list, which Face()
// finds from the name.
class SystemFontBlock : public SystemFontFixture {
protected:
    SystemFontBlock() : m_Graph(Context(), "Create System Font") {
        m_Graph.SetText(0, "Title");
        m_Graph.SetInput(1, Face("Liberation Sans"));
        // Setting 0 is the texture resolution, and value 1 gives the 128x128 that appears in the
        // texture names below.
        m_Graph.SetSetting(Block(), 0, 1);
    }
    ZMBehavior *Block() { return m_Graph.Block(); }
    // Reads local 4, "Current Font". A null data pointer becomes an empty text, because a
    // std::string can't be made from null.
    std::string CurrentFont() {
        const char *text = static_cast<const char *>(Block()->GetLocalParameterReadDataPtr(4));
        return text ? text : "";
    }

    ZMBlockGraph m_Graph;
};

// Rows are 8 pixels high either way. The short charset has 16 x 8 = 128 cells and ends at pixel 64
// of the 128; the full one has 16 x 16 = 256 cells and fills the texture.
TEST_F(SystemFontBlock, MakesTheTextureAndAFontOfEightOrSixteenRows) {
    for (BOOL full : {FALSE, TRUE}) {
        m_Graph.SetSetting(Block(), 1, full);
        EXPECT_EQ(m_Graph.Frame({0}), std::vector<std::string>{"Success"});
        EXPECT_EQ(ZMBlockGraph::Result(Block()), ZMBR_OK);
        ZMTextureFont *font = m_Fonts->GetFont(m_Graph.Output<int>(0));
        ASSERT_NE(font, nullptr);
        EXPECT_STREQ(font->GetName(), "Title");
        EXPECT_EQ(font->m_Grid.x, 16);
        EXPECT_EQ(font->m_Grid.y, full ? 16 : 8);
        EXPECT_EQ(font->m_State & ZM_FONTSTATE_FIXED, 0u);
        // Output 1 gives an object ID and not a pointer, so it goes through the context; the font
        // keeps its texture as an ID as well.
        ZMObject *texture = Context().GetObject(m_Graph.Output<ZM_ID>(1));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(font->m_Texture, texture->GetID());
        // The "_E" marks the full charset, so the two passes get textures of different names
        // although face, size and weight are the same.
        EXPECT_STREQ(texture->GetName(),
                     full ? "FONT_Liberation Sans_128x128_E_NORMAL" : "FONT_Liberation Sans_128x128_NORMAL");
        EXPECT_EQ(font->m_FontRect.bottom, full ? 128 : 64);
    }
    EXPECT_EQ(m_Fonts->GetFontCount(), 1) << "the same name replaces the font";
}

// A failure must fire "Error" and not "Success", and leave no font behind. The last count covers
// both graphs, since they share one font manager.
TEST_F(SystemFontBlock, EveryFailureFiresError) {
    const struct {
        const char *what;
        int face;
        int resolution;
    } cases[] = {{"face outside the list", 99, 1}, {"resolution too large", 2, 1 << 29}};
    for (const auto &c : cases) {
        m_Graph.SetInput(1, c.face);
        m_Graph.SetSetting(Block(), 0, c.resolution);
        EXPECT_EQ(m_Graph.Frame({0}), std::vector<std::string>{"Error"}) << c.what;
        EXPECT_EQ(ZMBlockGraph::Result(Block()), ZMBR_PARAMETERERROR) << c.what;
    }
    // This new block has had no input set at all, unlike the one of the fixture.
    ZMBlockGraph unnamed(Context(), "Create System Font");
    EXPECT_EQ(unnamed.Frame({0}), std::vector<std::string>{"Error"});
    EXPECT_EQ(m_Fonts->GetFontCount(), 0);
}

// The input holds only an index into the list of faces, so the edit callback copies the name into
// "Current Font", from which loading finds the face again.
TEST_F(SystemFontBlock, EditingKeepsTheFaceNameInCurrentFont) {
    m_Graph.SendCallback(Block(), ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_EQ(CurrentFont(), "Liberation Sans");
    m_Graph.SetInput(1, 99);
    m_Graph.SendCallback(Block(), ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_EQ(CurrentFont(), "Liberation Sans") << "an index outside the list changes nothing";
}

// A saved name that is in the list gives its index back without a message. One that isn't gives
// the index of Arial and exactly one line on the console.
TEST_F(SystemFontBlock, LoadingFindsTheSavedFaceOrFallsBackToArialWithAWarning) {
    const struct {
        const char *current;
        int face;
        const char *warning;
    } cases[] = {
        {"DejaVu Sans", Face("DejaVu Sans"), nullptr},
        {"", Face("Arial"), nullptr},
        {"Missing Face", Face("Arial"), "Warning : 'Missing Face' font not found on this system !"},
    };
    for (const auto &c : cases) {
        // Clearing here keeps a warning of one case out of the next, as the whole console is
        // compared.
        Context().ClearConsole();
        // Index 99 is outside the list, so a right face after loading can only come from the saved
        // name.
        m_Graph.SetInput(1, 99);
        // The size counts the closing zero: "DejaVu Sans" has 11 characters and is stored as 12
        // bytes.
        Block()->SetLocalParameterValue(4, c.current, int(std::strlen(c.current)) + 1);
        m_Graph.SendCallback(Block(), ZMBEHAVIOR_CALLBACK_LOAD);
        // No face has index -1, so the check also fails when the read writes nothing.
        int face = -1;
        Block()->GetInputParameterValue(1, &face);
        EXPECT_EQ(face, c.face) << c.current;
        const std::vector<std::string> console = Context().GetConsoleTexts();
        const std::vector<std::string> expected =
            c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{};
        EXPECT_EQ(console, expected) << c.current;
    }
}

// Loading must retype both ends of the link, the input and the local that feeds it, and turn the
// text into the index of the face. Were only one end changed, an index would be read from text or
// the reverse.
TEST_F(SystemFontBlock, AnOlderBlockThatTookTheFaceAsTextIsRetyped) {
    // The face as text in a local of the graph, as the older block saved it.
    Block()->GetInputParameter(1)->SetGUID(GUID_STRING);
    ZMParameterLocal *text = m_Graph.Graph()->CreateLocalParameter("Face", GUID_STRING);
    text->SetStringValue("DejaVu Sans");
    // The input has become GUID_STRING before this, so both sides have the same type when they are
    // joined.
    ASSERT_EQ(Block()->GetInputParameter(1)->SetDirectSource(text), ZMERR_OK);
    m_Graph.SendCallback(Block(), ZMBEHAVIOR_CALLBACK_LOAD);
    ZMParameterIn *input = Block()->GetInputParameter(1);
    EXPECT_EQ(input->GetGUID(), ZM_FONTNAME_GUID);
    ASSERT_NE(input->GetRealSource(), nullptr);
    EXPECT_EQ(input->GetRealSource()->GetGUID(), ZM_FONTNAME_GUID);
    int face = -1;
    Block()->GetInputParameterValue(1, &face);
    EXPECT_EQ(face, Face("DejaVu Sans"));
    EXPECT_EQ(CurrentFont(), "DejaVu Sans");
    // A frame after the conversion shows that the block can use the face it now holds.
    EXPECT_EQ(m_Graph.Frame({0}), std::vector<std::string>{"Success"});
}

} // namespace
