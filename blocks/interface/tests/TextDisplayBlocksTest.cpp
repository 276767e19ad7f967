// "2D Text" and "3D Text": their declarations and prototypes against one
// table, the callback's shapes, and each block drawing in a small graph
// frame by frame through the callbacks it hangs on its entity.

#include "FontFixture.h"

#include "blocks/interface/InterfaceLibrary.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Indices of the input parameters, in the order of the prototype list that the first test checks
// for both blocks. An input inserted in that list shifts the numbers after it, so the two must
// change together.
enum { kFont, kText, kAlignment, kMargins, kOffset, kIndentation, kBackground, kCaretSize, kCaretMaterial };

class TextBlocks : public ::testing::Test {
protected:
    // The font manager comes from the context, so the kit has to load the Interface module before
    // this body runs. The 64-pixel texture is cut into 16 by 16 cells, which makes each glyph 4
    // pixels wide and high; the extents expected below are multiples of that 4 plus the margins.
    TextBlocks()
        : m_Kit({.modules = {{"Interface", 2, Interface::ZMGetPluginInfo,
                              Interface::RegisterBehaviorDeclarations}},
                 .render = ZMBlockTestRender::Recording,
                 .width = 128,
                 .height = 128}) {
        m_Fonts = static_cast<ZMFontManager *>(Context().GetManagerByGuid(ZM_FONTMANAGER_GUID));
        YxRect rect(0, 0, 64, 64);
        Yx2DVector grid(16, 16);
        m_FontIndex = m_Fonts->CreateTextureFont("cells", MakeTexture(Context(), "cells", 64, 64), &rect,
                                                 &grid, TRUE, 0, 0.3f);
    }
    ZMContext &Context() { return m_Kit.Context(); }
    ZM2_3D::ZMRenderContext *RC() { return m_Kit.RenderContext(); }
    ZMTextureFont *Font() { return m_Fonts->GetFont(m_FontIndex); }
    // The second argument of ModifyFlags names the flags to take away: the frame loses its ratio
    // offset and its clipping to the camera view before it gets its 100 by 100 rectangle.
    ZM2dEntity *Frame2D() {
        auto *entity = static_cast<ZM2dEntity *>(Context().CreateObject(ZMCID_2DENTITY, "frame"));
        entity->ModifyFlags(0, ZM_2DENTITY_RATIOOFFSET | ZM_2DENTITY_CLIPTOCAMERAVIEW);
        entity->SetRect(YxRect(0, 0, 100, 100));
        return entity;
    }
    // Sets just the font and the text. The other inputs keep their prototype defaults, such as the
    // margins of 2 that show up in the extents, unless a test sets them.
    ZMBehavior *TextBlock(ZMBlockGraph &ioGraph, const char *iName, ZMObject *iTarget, const char *iText) {
        ZMBehavior *block = ioGraph.AddBlock(iName, iTarget);
        ioGraph.SetInput(block, kFont, m_FontIndex);
        ioGraph.SetText(block, kText, iText);
        return block;
    }
    // What the entity's post-render callbacks draw now.
    int DrawnGlyphs(ZMRenderObject *iEntity) {
        // Clearing first makes the count cover this call alone. The log is left filled afterwards,
        // so a test can still search it for the render states set during the draw.
        m_Kit.RasterizerLog()->Clear();
        if (ZMCallbackRecord *callbacks = iEntity->GetCallBacks())
            callbacks->CallPostCallBacks(RC(), iEntity);
        int glyphs = 0;
        // A glyph is one quad of two triangles, hence 6 indices. Only triangle lists count;
        // primitives of another type are left out. The rfind call with position 0 is a prefix
        // test, so every draw call whose name begins with DrawPrimitive is considered.
        for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls())
            if (call.name.rfind("DrawPrimitive", 0) == 0 && call.args[0] == YXPRIMITIVE_TRIANGLELIST)
                glyphs += int(call.vertices.indices.size() / 6);
        return glyphs;
    }
    // An entity without a callback record counts as having no callbacks, so tests can ask before
    // anything was registered.
    static int PostCallBacks(ZMRenderObject *iEntity) {
        return iEntity->GetCallBacks() ? iEntity->GetCallBacks()->GetPostCallBackCount() : 0;
    }

    // Declared first because the constructor body reaches the context through it; the font manager
    // and the font index are filled in from there.
    ZMBlockTestContext m_Kit;
    ZMFontManager *m_Fonts = nullptr;
    int m_FontIndex = 0;
};

TEST_F(TextBlocks, BothBlocksAreDeclaredAndBuiltAsTheirTableSays) {
    const struct {
        const char *name;
        ZMGUID guid;
        const char *description;
        ZM_CLASSID compatible;
    } blocks[] = {
        {"2D Text", ZMGUID(0x055B29FE, 0x662D5CA0), "Display a text on a 2D Frame, using a texture font", 27},
        {"3D Text", ZMGUID(0x1F5B2FE7, 0x6D355175),
         "Display a text on the plane XY of a 3D Frame, using a texture font", 33},
    };
    for (const auto &b : blocks) {
        ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(b.guid);
        // ASSERT rather than EXPECT, since the next lines dereference the pointer. A failure ends
        // the whole test, so the blocks after it in the table go unchecked; the name in the
        // message tells which one failed.
        ASSERT_NE(declaration, nullptr) << b.name;
        EXPECT_STREQ(declaration->GetName(), b.name);
        EXPECT_STREQ(declaration->GetDescription(), b.description);
        EXPECT_STREQ(declaration->GetCategory(), "Interface/Text") << b.name;
        EXPECT_EQ(declaration->GetVersion(), 0x00020000u) << b.name;
        EXPECT_EQ(declaration->GetCompatibleClassId(), b.compatible) << b.name;
        EXPECT_EQ(declaration->GetManagerNeededCount(), 0) << b.name;
        ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(b.guid);
        ASSERT_NE(prototype, nullptr) << b.name;
        EXPECT_EQ(prototype->GetBehaviorFlags(), 0x0F040000u) << b.name;
        ASSERT_NE(prototype->GetCallbackFunction(), nullptr) << b.name;
        EXPECT_EQ(prototype->GetCallbackMask(), 0x00000A40u) << b.name;
        ZMExpectPrototypeLists(prototype, {"On", "Off"}, {"Exit On", "Exit Off"},
                               {{"Font", ZM_FONTTYPE_GUID},
                                {"Text", GUID_STRING},
                                {"Alignment", ZM_ALIGNMENT_GUID, "Top-Left"},
                                {"Margins", GUID_RECT, "(2,2),(2,2)"},
                                {"Offset", GUID_2DVECTOR},
                                {"Paragraph Indentation", GUID_2DVECTOR},
                                {"Background Material", GUID_MATERIAL},
                                {"Caret Size", GUID_PERCENTAGE, "10"},
                                {"Caret Material", GUID_MATERIAL}},
                               {{"Text Extents", GUID_RECT}, {"Line Count", GUID_INT}},
                               {{"Text Properties", ZM_TEXTPROPERTIESFLAGS_GUID, nullptr, true}}, b.name);
    }
}

TEST_F(TextBlocks, TheCallbackEnablesTheOptionalInputsAndReshapesForMultiple) {
    ZMBlockGraph graph(Context());
    ZMBehavior *block = TextBlock(graph, "2D Text", Frame2D(), "x");
    // Snapshot of the pins before any setting is touched. The last step compares with it to show
    // that the reshaping for ZM_TEXT_MULTIPLE can be undone completely.
    const std::string full = DescribePins(block);
    EXPECT_FALSE(block->GetInputParameter(kBackground)->IsEnabled());
    // Changing the setting is followed by a callback, here the one for loading and further down
    // the one for edited settings, and the pins are looked at only after it.
    graph.SetSetting(block, 0, ZM_TEXT_BACKGROUND | ZM_TEXT_SHOW_CARET);
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD);
    EXPECT_TRUE(block->GetInputParameter(kBackground)->IsEnabled());
    EXPECT_TRUE(block->GetInputParameter(kCaretMaterial)->IsEnabled());

    // The new value replaces the earlier flags instead of adding to them. The caret flag is
    // therefore gone and its size input is disabled again, while On/Off shrink to a single In/Out
    // pair and both output parameters disappear.
    graph.SetSetting(block, 0, ZM_TEXT_MULTIPLE);
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
    EXPECT_FALSE(block->GetInputParameter(kCaretSize)->IsEnabled());
    ASSERT_EQ(block->GetInputCount(), 1);
    ASSERT_EQ(block->GetOutputCount(), 1);
    EXPECT_STREQ(block->GetInput(0)->GetName(), "In");
    EXPECT_STREQ(block->GetOutput(0)->GetName(), "Out");
    EXPECT_EQ(block->GetOutputParameterCount(), 0);

    graph.SetSetting(block, 0, ZMDWORD(0));
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
    EXPECT_EQ(DescribePins(block), full);
}

TEST_F(TextBlocks, TwoDTextDrawsAfterItsEntityEveryFrameUntilOff) {
    ZM2dEntity *entity = Frame2D();
    ZMBlockGraph graph(Context());
    ZMBehavior *block = TextBlock(graph, "2D Text", entity, "ab\ncd");
    graph.SetInput(block, kAlignment, 5);
    graph.Mirror(block);
    EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Exit On"});
    EXPECT_EQ(PostCallBacks(entity), 1);
    // Fog is switched on beforehand so that both halves can be seen: the state is TRUE again after
    // the draw, and the log holds a call that set it to 0 in between.
    RC()->SetState(YXRENDERSTATE_FOGENABLE, TRUE);
    // Five characters but four quads, because the line feed breaks the line and draws nothing.
    EXPECT_EQ(DrawnGlyphs(entity), 4);
    EXPECT_EQ(RC()->GetState(YXRENDERSTATE_FOGENABLE), DWORD(TRUE));
    bool fogOff = false;
    for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls())
        fogOff = fogOff || (call.name == "SetRenderState" && call.args[0] == YXRENDERSTATE_FOGENABLE &&
                            call.args[1] == 0);
    EXPECT_TRUE(fogOff) << "no fog while the text draws";
    EXPECT_EQ(graph.Output<int>(block, 1), 2);
    // Margins 2 around two lines of two 4-pixel glyphs.
    const YxRect extents = graph.Output<YxRect>(block, 0);
    EXPECT_FLOAT_EQ(extents.left, 2);
    EXPECT_FLOAT_EQ(extents.right, 10);
    EXPECT_FLOAT_EQ(extents.bottom, 10);

    // No input is activated for this frame: once switched on, the block keeps running and picks up
    // the new text by itself. The callbacks are detached by hand first, so a count of 1 can only
    // come from this frame. The right edge becomes 2 + 3 * 4 = 14.
    graph.SetText(block, kText, "abc");
    entity->DetachAllCallBacks();
    graph.Frame();
    EXPECT_EQ(PostCallBacks(entity), 1) << "registered again the next frame";
    EXPECT_EQ(DrawnGlyphs(entity), 3);
    EXPECT_EQ(graph.Output<int>(block, 1), 1);
    EXPECT_FLOAT_EQ(graph.Output<YxRect>(block, 0).right, 14);

    EXPECT_EQ(graph.Frame({1}), std::vector<std::string>{"Exit Off"});
    // Detached once more, so that a block still running would show itself by registering again in
    // the next frame.
    entity->DetachAllCallBacks();
    graph.Frame();
    EXPECT_EQ(PostCallBacks(entity), 0);
}

// With ZM_TEXT_MULTIPLE the text goes into the font manager's queue and no callback is hung on the
// entity. The callback is sent before the activation, as it is what turns the pins into "In" and
// "Out".
TEST_F(TextBlocks, AMultipleTwoDTextQueuesOneTextPerActivation) {
    ZM2dEntity *entity = Frame2D();
    entity->Show(ZMSHOW);
    ZMBlockGraph graph(Context());
    ZMBehavior *block = TextBlock(graph, "2D Text", entity, "ab");
    graph.SetSetting(block, 0, ZM_TEXT_MULTIPLE);
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
    graph.Mirror(block);
    EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(m_Fonts->GetQueuedTextCount(), 1);
    EXPECT_EQ(PostCallBacks(entity), 0);
}

TEST_F(TextBlocks, ThreeDTextLaysOutOnItsScaledPlaneAndBoxesTheText) {
    ZM3dEntity *entity = m_Kit.MakeEntity("plane");
    entity->SetScale(2, 1, 1, FALSE, FALSE);
    ZMBlockGraph graph(Context());
    ZMBehavior *block = TextBlock(graph, "3D Text", entity, "ab");
    graph.SetInput(block, kAlignment, 6);
    graph.SetSetting(block, 0, ZM_TEXT_JUSTIFIED);
    graph.Mirror(block);
    EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Exit On"});
    EXPECT_EQ(PostCallBacks(entity), 1);
    EXPECT_EQ(DrawnGlyphs(entity), 2);
    ZMTextureFont *font = Font();
    // The default margin of 2 reaches the font as 0.125 on the plane. The inner corner is then -2
    // + 0.125 = -1.875 across and -1 + 0.125 = -0.875 down.
    EXPECT_FLOAT_EQ(font->m_Margins.left, 0.125f);
    // "Top-Right" justified lays out from the inner top-left of (-2, -1)-(2, 1).
    const YxRect extents = graph.Output<YxRect>(block, 0);
    EXPECT_FLOAT_EQ(extents.left, -1.875f);
    EXPECT_FLOAT_EQ(extents.top, -0.875f);
    const YxBbox &box = entity->GetBoundingBox(TRUE);
    // The box is in the entity's own space, so x is divided by the scale of 2: -1.875 becomes
    // -0.9375. The text's y grows downwards and the entity's upwards, so the signs flip and top
    // gives Max.y: 0.875 from -0.875.
    EXPECT_FLOAT_EQ(box.Min.x, extents.left / 2);
    EXPECT_FLOAT_EQ(box.Max.x, extents.right / 2);
    EXPECT_FLOAT_EQ(box.Max.y, -extents.top);
    EXPECT_FLOAT_EQ(box.Min.y, -extents.bottom);
}

TEST_F(TextBlocks, ABareEntityOutsideTheViewKeepsTheInvertedDefaultBox) {
    ZM3dEntity *entity = m_Kit.MakeEntity("bare");
    // Marks the node as wholly outside the view before the block runs. The callback must be
    // registered all the same, as the last check shows.
    entity->GetSceneGraphNode()->ModifyFlags(ZM_SCENEGRAPHNODE_ALLOUTSIDE, 0);
    ZMBlockGraph graph(Context());
    ZMBehavior *block = TextBlock(graph, "3D Text", entity, "ab");
    graph.Mirror(block);
    graph.Frame({0});
    // The entity keeps the box whose corners lie a million units out, in
    // whatever corner order it stores it.
    EXPECT_NE(entity->GetMoveableFlags() & YX_MOVEABLE_USERBOX, 0u);
    const YxBbox &box = entity->GetBoundingBox(FALSE);
    // Each corner is read as three consecutive floats. Taking the larger and the smaller of the
    // two values per axis makes the check independent of which corner is stored as Max.
    for (int axis = 0; axis < 3; ++axis) {
        const float a = (&box.Max.x)[axis], b = (&box.Min.x)[axis];
        EXPECT_FLOAT_EQ(std::max(a, b), 1000000) << axis;
        EXPECT_FLOAT_EQ(std::min(a, b), -1000000) << axis;
    }
    EXPECT_EQ(PostCallBacks(entity), 1);
}

} // namespace
