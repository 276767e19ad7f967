// The screen and primitive blocks: their declarations and prototypes against
// one table, the position conversions, "Set Pickable", the system pointer
// and the rectangles queued with the font manager.

#include "ScreenFixture.h"

#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMMaterial.h"
#include "render/entities/ZM3dEntity.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Parameter = ZMExpectedParameter;

// One row of the table: what a block's declaration must say, followed by the pins and settings its
// prototype must list. The rows are filled by position, so a new field goes in at the same place
// in each of them.
struct Block {
    const char *name;
    ZMGUID guid;
    const char *category;
    ZMDWORD version;
    ZM_CLASSID compatibleClass;
    // Left empty for a block that declares no manager.
    ZMGUID neededManager;
    ZMDWORD behaviorFlags;
    // 0 without a callback.
    ZMDWORD callbackMask;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<Parameter> inParameters;
    std::vector<Parameter> outParameters;
    std::vector<Parameter> locals;
};

// The table is built on the first call and then shared. A parameter is given as name, type and
// default text, with a closing true on the settings; one without a default text has none to
// compare. The order within each list is the pin order that the tests' enumerators and indices
// rely on.
const std::vector<Block> &Blocks() {
    static const std::vector<Block> blocks = {
        {"2D Picking",
         ZMGUID(0x1616120F, 0x5B2F48CE),
         "Interface/Screen",
         0x00020000,
         19,
         ZM_INPUTMANAGER_GUID,
         0x04000000,
         0xFFFFFFFF,
         {"In"},
         {"True", "False"},
         {{"Pos", GUID_2DVECTOR, "0"}, {"Window Relative", GUID_BOOL, "FALSE"}},
         {{"Object Picked", GUID_3DENTITY},
          {"Intersection Point", GUID_VECTOR},
          {"Intersection Normal", GUID_VECTOR},
          {"UV Coordinates", GUID_2DVECTOR},
          {"Distance from The Viewpoint", GUID_FLOAT},
          {"Face Index", GUID_INT},
          {"Sprite", GUID_SPRITE}},
         {{"Use 2D Vector?", GUID_BOOL, "TRUE", true},
          {"Use Mouse Coordinates?", GUID_BOOL, "TRUE", true},
          {"Local Output", GUID_BOOL, "FALSE", true}}},
        {"Additional View",
         ZMGUID(0x00CD159B, 0x164D010B),
         "Interface/Screen",
         0x00010000,
         34,
         {},
         0x00040000,
         0,
         {"On", "Off"},
         {"Exit On", "Exit Off"},
         {{"View Region", GUID_RECT, "(0,0),(100,60)"},
          {"Render Options", GUID_RENDEROPTIONS, "Background Sprites,Clear ZBuffer,Clear Back Buffer"},
          {"Overwrite 2D", GUID_BOOL, "TRUE"}},
         {},
         {}},
        {"Mouse Cursor",
         ZMGUID(0x140C3EAC, 0x6E502A81),
         "Interface/Screen",
         0x00010000,
         19,
         {},
         0,
         0xFFFFFFFF,
         {"On", "Off"},
         {},
         {{"Cursor Texture", GUID_TEXTURE},
          {"Cursor Size", GUID_2DVECTOR, "32,32"},
          {"Cursor Color", GUID_COLOR, "255,255,255,255"},
          {"Shadow", GUID_BOOL},
          {"Shadow Distance", GUID_FLOAT, "4.0"},
          {"Shadow Angle", GUID_ANGLE, "0:120"},
          {"Shadow Intensity", GUID_PERCENTAGE, "30"}},
         {},
         {}},
        {"Resize View",
         ZMGUID(0x040E1FE8, 0x79ED7C9B),
         "Interface/Screen",
         0x00010000,
         19,
         {},
         0,
         0xFFFFFFFF,
         {"On", "Off"},
         {"Exit On", "Exit Off"},
         {{"View Region", GUID_RECT, "(0,0),(100,60)"}},
         {},
         {}},
        {"Set Pickable",
         ZMGUID(0xF1499052, 0xEBE9BBF1),
         "Interface/Screen",
         0x00010000,
         47,
         {},
         0x00040000,
         0,
         {"In"},
         {"Out"},
         {{"Pickable", GUID_BOOL, "FALSE"}},
         {},
         {}},
        {"Get Proportional Screen Pos",
         ZMGUID(0x671E53A2, 0x5BA16D62),
         "Interface/Screen",
         0x00010000,
         19,
         {},
         0,
         0,
         {"In"},
         {"Out"},
         {{"Pos X", GUID_INT}, {"Pos Y", GUID_INT}},
         {{"%Pos X", GUID_PERCENTAGE}, {"%Pos Y", GUID_PERCENTAGE}},
         {}},
        {"Get Screen Proportional Pos",
         ZMGUID(0x7BDF0404, 0x0F765834),
         "Interface/Screen",
         0x00020000,
         19,
         {},
         0,
         0,
         {"In"},
         {"Out"},
         {{"%Pos X", GUID_PERCENTAGE}, {"%Pos Y", GUID_PERCENTAGE}},
         {{"Pos X", GUID_INT}, {"Pos Y", GUID_INT}},
         {{"Window Relative", GUID_BOOL, "TRUE", true}}},
        {"Mouse Cursor System",
         ZMGUID(0x2483576D, 0x57C66324),
         "Interface/Screen",
         0x00010000,
         19,
         {},
         0,
         0xFFFFFFFF,
         {"In"},
         {"Out"},
         {{"Mouse Pointer", ZM_MOUSEPOINTERS_GUID, "Normal Select"}},
         {},
         {}},
        {"Draw Rectangle",
         ZMGUID(0x4095766F, 0x291161C1),
         "Interface/Primitives",
         0x00010000,
         19,
         {},
         0,
         0,
         {"In"},
         {"Out"},
         {{"Interior", GUID_BOOL, "TRUE"},
          {"Color", GUID_COLOR, "255,255,255,255"},
          {"Material", GUID_MATERIAL},
          {"Screen Coordinates", GUID_RECT, "(10,10),(100,100)"},
          {"Texture Coordinates", GUID_RECT, "(0,0),(1,1)"},
          {"Border", GUID_BOOL, "FALSE"},
          {"Border Color", GUID_COLOR, "255,255,255,255"},
          {"Border Size", GUID_FLOAT, "1.0"}},
         {},
         {}},
    };
    return blocks;
}

TEST(ScreenBlocks, EachBlockIsDeclaredAndBuiltAsItsTableSays) {
    ZMBlockTestContext kit({.modules = {InterfaceModule()}});
    for (const Block &b : Blocks()) {
        // The arguments that don't come from the table, such as the author's id, are the same for
        // each block. A block with another value there would need a field of its own in the table.
        const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(
            {b.name, b.guid, nullptr, b.category, b.version, b.compatibleClass,
             ZMGUID(0x5A4F524D, 0x414E454C), b.neededManager, 1u, b.behaviorFlags, b.callbackMask});
        // Without a prototype there are no lists to compare. Skipping them lets the loop go on to
        // the remaining blocks instead of following a null pointer.
        if (prototype)
            ZMExpectPrototypeLists(prototype, b.inputs, b.outputs, b.inParameters, b.outParameters, b.locals,
                                   b.name);
    }
}

class ScreenBlocksRun : public ::testing::Test {
protected:
    // At 800 by 600 the proportions used below fall on whole pixels, apart from the ones chosen to
    // show the truncation.
    ScreenBlocksRun() : m_World(800, 600) {}
    ScreenWorld m_World;
};

TEST_F(ScreenBlocksRun, HalfOfAnEightHundredBySixHundredContextIsItsMiddleAndBack) {
    ZMBlockGraph toPixels(m_World.Context(), "Get Screen Proportional Pos");
    // Each axis is scaled by its own size: 0.5 of 800 is 400 and 0.5 of 600 is 300.
    toPixels.SetInput(0, 0.5f);
    toPixels.SetInput(1, 0.5f);
    EXPECT_EQ(toPixels.Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(toPixels.Output<int>(0), 400);
    EXPECT_EQ(toPixels.Output<int>(1), 300);

    ZMBlockGraph toProportions(m_World.Context(), "Get Proportional Screen Pos");
    // The way back divides by the same sizes: 200 / 800 is 0.25 and 450 / 600 is 0.75.
    toProportions.SetInput(0, 200);
    toProportions.SetInput(1, 450);
    EXPECT_EQ(toProportions.Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_FLOAT_EQ(toProportions.Output<float>(0), 0.25f);
    EXPECT_FLOAT_EQ(toProportions.Output<float>(1), 0.75f);

    // Pixels are truncated, not rounded.
    toPixels.SetInput(0, 0.00124f);
    // 0.00124 of 800 is 0.992 and gives 0, and 0.9999 of 600 is 599.94 and gives 599. Rounding
    // would give 1 and 600, the second of them one row past the bottom.
    toPixels.SetInput(1, 0.9999f);
    toPixels.Frame({0});
    EXPECT_EQ(toPixels.Output<int>(0), 0);
    EXPECT_EQ(toPixels.Output<int>(1), 599);
}

TEST_F(ScreenBlocksRun, NotWindowRelativeTheRenderContextsPlaceInItsWindowIsAdded) {
    // Moves the context to (30, 40) within its window. Its size stays 800 by 600, as the unchanged
    // 400 below shows.
    ASSERT_EQ(m_World.Render()->Resize(30, 40, 0, 0, 2), ZMERR_OK);
    ZMBlockGraph graph(m_World.Context(), "Get Screen Proportional Pos");
    graph.SetInput(0, 0.5f);
    graph.SetInput(1, 0.25f);
    graph.Frame({0});
    EXPECT_EQ(graph.Output<int>(0), 400) << "window relative by default";
    // Setting 0 is Window Relative. Once it is off, the context's place is added after the
    // scaling: 400 + 30 is 430, and 0.25 * 600 + 40 is 190.
    graph.SetSetting(graph.Block(), 0, FALSE);
    graph.Frame({0});
    EXPECT_EQ(graph.Output<int>(0), 430);
    EXPECT_EQ(graph.Output<int>(1), 190);
}

// Converting a NaN or an infinite float to an integer is undefined in C++, so the block has to
// catch both before the conversion. Each axis then gives 0, and Out still fires.
TEST_F(ScreenBlocksRun, ProportionsThatAreNoNumberGiveTheOriginNotAnUndefinedPixel) {
    ZMBlockGraph graph(m_World.Context(), "Get Screen Proportional Pos");
    graph.SetInput(0, std::numeric_limits<float>::quiet_NaN());
    graph.SetInput(1, std::numeric_limits<float>::infinity());
    EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(graph.Output<int>(0), 0);
    EXPECT_EQ(graph.Output<int>(1), 0);
}

TEST(ScreenBlocksWithoutRender, TheConversionsGiveNoOutputWithoutARenderContext) {
    ZMBlockTestContext kit({.modules = {InterfaceModule()}});
    for (const char *name : {"Get Screen Proportional Pos", "Get Proportional Screen Pos"}) {
        ZMBlockGraph graph(kit.Context(), name);
        graph.SetInput(0, 7);
        // Nothing fires and the outputs keep their 0. The block also ends its run, so it does not
        // stay active waiting for a render context to appear.
        EXPECT_TRUE(graph.Frame({0}).empty()) << name;
        EXPECT_FALSE(graph.Block()->IsActive()) << name;
        EXPECT_EQ(graph.Output<int>(0), 0) << name;
    }
}

TEST_F(ScreenBlocksRun, SetPickableSwitchesTwoAndThreeDimensionalEntities) {
    ZM2dEntity *sprite = m_World.Sprite("sprite", YxRect(0, 0, 10, 10));
    ZM3dEntity *entity = m_World.Kit().MakeEntity("entity");
    // Each case carries its own getter because the target is held as a plain ZMObject, while
    // IsPickable is asked of the sprite or the entity itself.
    const struct {
        ZMObject *target;
        std::function<BOOL()> pickable;
    } cases[] = {{sprite, [&] { return sprite->IsPickable(); }},
                 {entity, [&] { return entity->IsPickable(); }}};
    for (const auto &c : cases) {
        // The target is fixed when the block is added, so each case gets a graph of its own.
        ZMBlockGraph graph(m_World.Context());
        ZMBehavior *block = graph.AddBlock("Set Pickable", c.target);
        graph.Mirror(block);
        // The entity has to start out pickable, or the FALSE expected after the first run would
        // prove nothing.
        ASSERT_TRUE(c.pickable()) << c.target->GetName();
        // The input is not set yet, so this run uses the pin's default FALSE. The second run, with
        // TRUE, shows that the block switches both ways.
        EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
        EXPECT_FALSE(c.pickable()) << c.target->GetName();
        graph.SetInput(block, 0, TRUE);
        graph.Frame({0});
        EXPECT_TRUE(c.pickable()) << c.target->GetName();
    }
}

TEST_F(ScreenBlocksRun, MouseCursorSystemSetsThePointer) {
    ZMBlockGraph graph(m_World.Context(), "Mouse Cursor System");
    // The pin holds the pointer as an integer, hence the cast of the enumerator.
    graph.SetInput(0, int(YXCURSOR_MOVE));
    EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(m_World.Input()->GetSystemCursor(), YXCURSOR_MOVE);
    EXPECT_EQ(ZMBlockGraph::Result(graph.Block()), ZMBR_OK);
}

// One block test context a test: the kit's render engines are not made to
// live side by side.
TEST(ScreenBlocksWithoutInput, MouseCursorSystemFailsWithoutAnInputManager) {
    ScreenWorld bare(64, 64, false);
    ZMBlockGraph none(bare.Context(), "Mouse Cursor System");
    // Out fires even though the pointer can't be set, so the graph carries on and the failure
    // shows in the block's result alone. "2D Picking" differs: without an input manager it fires
    // nothing.
    EXPECT_EQ(none.Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(ZMBlockGraph::Result(none.Block()), int(ZMBR_GENERICERROR));
}

// One primitive as the tests compare it. The type tells an interior from a border: a fan is the
// filled rectangle and a triangle list the frame around it.
struct Drawn {
    DWORD type;
    YxRect bounds;
    DWORD color;
};

// What the rasterizer was asked to draw since the log was cleared: each
// primitive's type, the rectangle its vertices span and its first colour.
std::vector<Drawn> DrawnPrimitives(const ZMRasterizerCallLog &iLog) {
    std::vector<Drawn> drawn;
    for (const ZMRasterizerCall &call : iLog.GetCalls()) {
        if (call.name != "DrawPrimitive")
            continue;
        const YxPrimitiveData data = call.vertices.Data();
        // Starts inside out, so that the first vertex sets all four sides. A primitive without
        // vertices would keep these values and fail a comparison with a real rectangle.
        YxRect bounds(1e9f, 1e9f, -1e9f, -1e9f);
        for (int i = 0; i < data.VertexCount; ++i) {
            // Positions are spaced by a stride in bytes, so the offset is added before the cast to
            // float. The first two floats, x and y, are enough for the bounds.
            const auto *p = reinterpret_cast<const float *>(static_cast<const BYTE *>(data.Positions.Ptr) +
                                                            i * data.Positions.Stride);
            bounds = YxRect(std::min(bounds.left, p[0]), std::min(bounds.top, p[1]),
                            std::max(bounds.right, p[0]), std::max(bounds.bottom, p[1]));
        }
        // A primitive may come without vertex colours; it is then recorded with colour 0 and no
        // null pointer is read.
        const DWORD color = data.Colors.Ptr ? *static_cast<const DWORD *>(data.Colors.Ptr) : 0;
        drawn.push_back({call.args[0], bounds, color});
    }
    return drawn;
}

// Runs the block and then the font manager that its rectangles are queued with. The interior is
// red and the border blue, so a drawn primitive can be told by its colour as well as by its type.
class DrawRectangle : public ScreenBlocksRun {
protected:
    // Input pins in the order of the block's row in the table.
    enum { kInterior, kColor, kMaterial, kScreen, kUV, kBorder, kBorderColor, kBorderSize };
    DrawRectangle() : m_Graph(m_World.Context(), "Draw Rectangle") {
        m_Graph.SetInput(kColor, YxColor(1, 0, 0, 1));
        m_Graph.SetInput(kBorderColor, YxColor(0, 0, 1, 1));
        // Left, top, right and bottom, not a size: the rectangle is 100 wide and 50 high.
        m_Graph.SetInput(kScreen, YxRect(20, 30, 120, 80));
    }
    // What the font manager draws over the sprites after one run of the block.
    std::vector<Drawn> RunAndDraw(BOOL iInterior, BOOL iBorder, float iBorderSize = 4) {
        m_Graph.SetInput(kInterior, iInterior);
        m_Graph.SetInput(kBorder, iBorder);
        m_Graph.SetInput(kBorderSize, iBorderSize);
        // The frame only queues the rectangle; the drawing happens in the two font manager calls
        // below. Checking the log right after the frame would miss it.
        EXPECT_EQ(m_Graph.Frame({0}), std::vector<std::string>{"Out"});
        // Leaves out whatever the frame itself sent to the rasterizer.
        m_World.Log().Clear();
        // Both passes of the manager are run, so a rectangle is found whichever of them draws it.
        m_World.Fonts()->OnPostSpriteRender(m_World.Render());
        m_World.Fonts()->OnPostBackToFront(m_World.Render());
        return DrawnPrimitives(m_World.Log());
    }
    ZMBlockGraph m_Graph;
};

TEST_F(DrawRectangle, TheInteriorAndTheBorderChooseWhatIsQueued) {
    const std::vector<Drawn> filled = RunAndDraw(TRUE, FALSE);
    ASSERT_EQ(filled.size(), 1u);
    EXPECT_EQ(filled[0].type, DWORD(YXPRIMITIVE_TRIANGLEFAN));
    EXPECT_EQ(filled[0].color, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(filled[0].bounds.left, 20);
    EXPECT_FLOAT_EQ(filled[0].bounds.bottom, 80);

    const std::vector<Drawn> frame = RunAndDraw(FALSE, TRUE);
    ASSERT_EQ(frame.size(), 1u) << "a border alone has no interior";
    EXPECT_EQ(frame[0].type, DWORD(YXPRIMITIVE_TRIANGLELIST));
    EXPECT_EQ(frame[0].color, 0xFF0000FFu);
    // The frame lies within the given rectangle: its outer edge stays at 120 and is not pushed
    // outwards by the border size.
    EXPECT_FLOAT_EQ(frame[0].bounds.right, 120);

    const std::vector<Drawn> both = RunAndDraw(TRUE, TRUE);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].type, DWORD(YXPRIMITIVE_TRIANGLEFAN));
    // With a border of 4 the interior starts at 20 + 4 = 24, so the two do not overlap at the
    // edge. It is also drawn before the border.
    EXPECT_FLOAT_EQ(both[0].bounds.left, 24) << "the interior inside the border";
    EXPECT_EQ(both[1].type, DWORD(YXPRIMITIVE_TRIANGLELIST));

    // Comes after three runs that did draw, so it also shows that the manager keeps no rectangle
    // from an earlier run.
    EXPECT_TRUE(RunAndDraw(FALSE, FALSE).empty());
}

TEST_F(DrawRectangle, ABorderAloneOfNoWidthOrNoNumberDrawsNothingRatherThanAFilledRectangle) {
    // NaN stands with zero and the negative size because it fails each ordered comparison: a test
    // for size <= 0 would let it through, whereas one for size > 0 turns it away.
    for (float size : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_TRUE(RunAndDraw(FALSE, TRUE, size).empty()) << size;
        const std::vector<Drawn> both = RunAndDraw(TRUE, TRUE, size);
        ASSERT_EQ(both.size(), 1u) << size;
        // The interior keeps the full rectangle. An inset by the raw size would have moved its
        // left side to 17 for -3 and to NaN for the last one.
        EXPECT_FLOAT_EQ(both[0].bounds.left, 20) << size;
    }
}

TEST_F(DrawRectangle, ColoursAreClampedAndTheMaterialGoesWithTheRectangle) {
    auto *material = static_cast<ZMMaterial *>(m_World.Context().CreateObject(ZMCID_MATERIAL, "m"));
    m_Graph.SetObject(m_Graph.Block(), kMaterial, material);
    // Red 2 is lowered to FF, green -1 is raised to 00, and blue 0.5 gives 127.5 cut to 7F, so the
    // vertex colour is 0xFFFF007F.
    m_Graph.SetInput(kColor, YxColor(2, -1, 0.5f, 1));
    m_World.Log().Clear();
    const std::vector<Drawn> drawn = RunAndDraw(TRUE, FALSE);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].color, 0xFFFF007Fu);
    // RunAndDraw clears the log after the frame, so a SetMaterial found here was made by the font
    // manager while it drew.
    EXPECT_NE(m_World.Log().Last("SetMaterial"), nullptr) << "the rectangle is drawn in its material";
}

} // namespace
