// The 2D entity and sprite blocks: their declarations, the six setters on
// the owner or the target parameter, "Edit 2D Entity" with the parameters
// its setting chooses, and "Display Progression Bar" drawing its two sprites
// on the recording render context.

#include "blocks/visuals/VisualsLibrary.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCallbackRecord.h"
#include "render/entities/ZMSprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Rectangles compared and printed whole.
static bool operator==(const YxRect &a, const YxRect &b) {
    // The edges are compared exactly, without a tolerance. That holds because the rectangles
    // expected in these tests have whole or half edges, which a float stores without rounding.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// GoogleTest finds this function through the namespace of its argument, so it has to stand beside
// YxRect in the global namespace. Inside the unnamed namespace below it would not be picked up,
// and a failed comparison would print the rectangle's raw bytes.
static void PrintTo(const YxRect &r, std::ostream *os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using Parameter = ZMExpectedParameter;
constexpr ZMGUID kAuthor(0x5A4F524D, 0x414E454C);

// A row of the table, where an empty list means that the block must have no such entries.
struct Declared {
    ZMExpectedBlock block;
    std::vector<std::string> inputs, outputs;
    std::vector<Parameter> inParameters, locals;
};

// Fills in the columns that the six setters share, leaving name, identifier, description and class
// to the row. "Edit 2D Entity" and "Display Progression Bar" differ in the last two numbers and
// therefore write their records out in full.
ZMExpectedBlock Setter(const char *iName, ZMGUID iGuid, const char *iDescription, ZM_CLASSID iClass) {
    return {iName, iGuid, iDescription, "Visuals/2D", 0x10000, iClass, kAuthor, ZMGUID(), 1, 0x40000, 0};
}

// The order of parameters in a row is also the index the later tests use: input 1 of "Set
// Rectangles" is the source, and local 2 of "Display Progression Bar" is its active flag. The row
// of "Edit 2D Entity" lists ten inputs instead of twelve because its default setting leaves out
// the size.
const std::vector<Declared> &Declarations() {
    static const std::vector<Declared> blocks = {
        {Setter("Set 2D Material", ZMGUID(0x3f7e5bff, 0x02326a71), "Sets the material of a 2D Entity.", 27),
         {"In"},
         {"Out"},
         {{"Material", GUID_MATERIAL}},
         {}},
        {Setter("Set 2D Position", ZMGUID(0x32d30604, 0x23b163fc), "Set the position of a 2D Entity", 27),
         {"In"},
         {"Out"},
         {{"Position", GUID_2DVECTOR}, {"Referential", GUID_2DENTITY}},
         {}},
        {Setter("Set 2D Parent", ZMGUID(0x14c70f07, 0x4f2a100a), "Sets the Parent of a 2D Entity.", 27),
         {"In"},
         {"Out"},
         {{"Parent", GUID_2DENTITY}},
         {}},
        {Setter("Set Rectangles", ZMGUID(0x3bcf7052, 0x59f40417),
                "Set the destination and/or source rectangles of a 2DEntity", 27),
         {"In"},
         {"Out"},
         {{"Destination", GUID_RECT}, {"Source", GUID_RECT}},
         {}},
        {Setter("Set Color Key 2D", ZMGUID(0x7bda540c, 0x39782384),
                "Sets the transparent transparence color key for a sprite.", 28),
         {"In"},
         {"Out"},
         {{"Translucide Color", GUID_COLOR, "0,0,0,0"}, {"Transparent", GUID_BOOL, "TRUE"}},
         {}},
        {Setter("Change Sprite Slot", ZMGUID(0x70f8028c, 0x723215e7),
                "Changes the current slot of the Sprite.", 28),
         {"In"},
         {"Out"},
         {{"Slot Index", GUID_INT, "0"}},
         {}},
        {{"Edit 2D Entity", ZMGUID(0x7fc54c91, 0x3f486670), "Changes the 2d entity parameters.", "Visuals/2D",
          0x10000, 27, kAuthor, ZMGUID(), 1, 0x4040000, 0xFFFFFFFF},
         {"In"},
         {"Out"},
         {{"Pos X", GUID_FLOAT, "0"},
          {"Pos Y", GUID_FLOAT, "0"},
          {"Z Order", GUID_INT, "0"},
          {"Background", GUID_BOOL, "FALSE"},
          {"Pickable", GUID_BOOL, "TRUE"},
          {"Clip To Parent", GUID_BOOL, "TRUE"},
          {"Stick Left", GUID_BOOL, "FALSE"},
          {"Stick Right", GUID_BOOL, "FALSE"},
          {"Stick Top", GUID_BOOL, "FALSE"},
          {"Stick Bottom", GUID_BOOL, "FALSE"}},
         {{"Edited Components :", ZMGUID(0x11cb48a5, 0x47e5424b),
           "Position,Z Ordering,Background,Pickable,Clip To Parent,Parent Alignment", true}}},
        {{"Display Progression Bar", ZMGUID(0x04cf37cd, 0x7a246b85), "Displays a progression bar.",
          "Visuals/2D", 0x10000, 19, kAuthor, ZMGUID(), 1, 0, 0xFFFFFFFF},
         {"On", "Off"},
         {"Exit On", "Exit Off"},
         {{"X", GUID_INT, "0"}, {"Y", GUID_INT, "0"}, {"Bar Progression", GUID_PERCENTAGE, "100"}},
         {{"Empty Bar ()", GUID_SPRITE, nullptr, true},
          {"Full Bar ()", GUID_SPRITE, nullptr, true},
          {"Active", GUID_BOOL, "FALSE"}}},
    };
    return blocks;
}

// Hands the kit the library's registration function, so that a test can ask for a prototype or add
// a block by its name.
ZMBlockTestModule VisualsModule() {
    return {"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations};
}

// GoogleTest builds a new fixture for each test, so objects, console texts and callbacks don't
// carry over between tests. Within one test the loops share the kit, and some create a second
// object of the same name in it.
class Entity2DBlocks : public ::testing::Test {
protected:
    explicit Entity2DBlocks(ZMBlockTestRender iRender = ZMBlockTestRender::None)
        : m_Kit({.modules = {VisualsModule()}, .render = iRender, .width = 320}) {}

    // The cast is unchecked, so the class id has to match T. The object is added to the level
    // before it is activated in the level's scene.
    template <class T> T *Placed(ZM_CLASSID iClass, const char *iName) {
        auto *object = static_cast<T *>(m_Kit.Context().CreateObject(iClass, iName));
        EXPECT_EQ(m_Kit.Level()->AddObject(object), ZMERR_OK);
        m_Kit.LevelScene()->Activate(object, FALSE);
        return object;
    }
    ZM2dEntity *Entity(const char *iName, const YxRect &iRect = YxRect(10, 10, 50, 30)) {
        auto *entity = Placed<ZM2dEntity>(ZMCID_2DENTITY, iName);
        entity->SetRect(iRect);
        return entity;
    }
    // Gives each slot from 0 up to the requested count an image of the same size, so the highest
    // valid slot index is one less than the count.
    ZMSprite *Sprite(const char *iName, int iWidth, int iHeight, int iSlots = 1) {
        auto *sprite = Placed<ZMSprite>(ZMCID_SPRITE, iName);
        for (int slot = 0; slot < iSlots; ++slot)
            EXPECT_TRUE(sprite->Create(iWidth, iHeight, 32, slot));
        return sprite;
    }
    // A graph of one mirrored block: on the target parameter when one is given, else on its owner.
    std::unique_ptr<ZMBlockGraph> Alone(const char *iName, ZMObject *iTarget, ZMBeObject *iOwner = nullptr) {
        auto graph = std::make_unique<ZMBlockGraph>(m_Kit.Context());
        graph->Mirror(iTarget ? graph->AddBlock(iName, iTarget) : graph->AddBlock(iName));
        // With neither a target nor an owner the block has nothing to act on, which is the state
        // the test of the setters' answers needs. The caller has to keep the returned graph for as
        // long as it uses the block.
        if (iOwner)
            graph->AttachTo(iOwner);
        return graph;
    }

    // As a member of the base class the kit is built before the graph and the frame loop of
    // ProgressionBar, which take its context, clock and render context, and it is destroyed after
    // them.
    ZMBlockTestContext m_Kit;
};

TEST_F(Entity2DBlocks, EveryBlockIsDeclaredAsItsTableSays) {
    for (const Declared &d : Declarations()) {
        const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(d.block);
        ASSERT_NE(prototype, nullptr) << d.block.name;
        ZMExpectPrototypeLists(prototype, d.inputs, d.outputs, d.inParameters, {}, d.locals, d.block.name);
    }
}

enum class Via { Owner, TargetParameter };

// Runs the six setters in two rounds, once with the sprite as the owner and once as the target
// parameter. Each round makes its own sprite with three slots, so nothing set in the first round
// can satisfy the checks of the second.
TEST_F(Entity2DBlocks, EachSetterActsOnItsOwnerOrItsTargetParameter) {
    for (const Via via : {Via::Owner, Via::TargetParameter}) {
        SCOPED_TRACE(via == Via::Owner ? "owner" : "target parameter");
        ZMSprite *sprite = Sprite("Sprite", 16, 8, 3);
        ZM2dEntity *parent = Entity("Parent", YxRect(0, 0, 60, 60));
        auto *material = static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, "Skin"));
        // Builds a new graph for each setter, feeds its inputs and only then runs one frame with
        // input 0 active. Exactly one of target and owner is given, so the block can't reach the
        // sprite by the other way.
        auto run = [&](const char *iName, auto iFeed) {
            auto graph =
                Alone(iName, via == Via::Owner ? nullptr : sprite, via == Via::Owner ? sprite : nullptr);
            iFeed(*graph);
            EXPECT_EQ(graph->Frame({0}), std::vector<std::string>{"Out"}) << iName;
            EXPECT_EQ(ZMBlockGraph::Result(graph->Block()), ZMBR_OK) << iName;
        };
        run("Set 2D Material", [&](ZMBlockGraph &g) { g.SetObject(g.Block(), 0, material); });
        EXPECT_EQ(sprite->GetMaterial(), material);
        run("Set 2D Parent", [&](ZMBlockGraph &g) { g.SetObject(g.Block(), 0, parent); });
        EXPECT_EQ(sprite->GetParent(), parent);
        // The parent's corner lies at 0, 0, so the position 5, 7 reads the same whether it is
        // measured from the parent or from the screen.
        run("Set 2D Position", [&](ZMBlockGraph &g) { g.SetInput(0, Yx2DVector(5, 7)); });
        YxRect rect;
        sprite->GetRect(rect);
        EXPECT_FLOAT_EQ(rect.left, 5);
        EXPECT_FLOAT_EQ(rect.top, 7);
        // The two rectangles differ, so a block that swapped its inputs would fail both checks.
        run("Set Rectangles", [&](ZMBlockGraph &g) {
            g.SetInput(0, YxRect(1, 2, 9, 6));
            g.SetInput(1, YxRect(0, 0, 4, 4));
        });
        sprite->GetRect(rect);
        EXPECT_EQ(rect, YxRect(1, 2, 9, 6));
        sprite->GetSourceRect(rect);
        EXPECT_EQ(rect, YxRect(0, 0, 4, 4));
        run("Set Color Key 2D", [&](ZMBlockGraph &g) {
            g.SetInput(0, YxColor(1, 0, 0, 1));
            g.SetInput(1, BOOL(TRUE));
        });
        // Opaque red packs into the bytes alpha FF, red FF, green 00 and blue 00.
        EXPECT_EQ(sprite->GetTransparentColor(), 0xFFFF0000u);
        EXPECT_TRUE(sprite->IsTransparent());
        // The last of the three slots, and not the one a new sprite would show by default.
        run("Change Sprite Slot", [&](ZMBlockGraph &g) { g.SetInput(0, 2); });
        EXPECT_EQ(sprite->GetCurrentSlot(), 2);
    }
}

// The source is given a value of its own beforehand and input 1 is never fed. The check at the end
// then shows that the block left the source alone instead of writing an empty rectangle or a copy
// of the destination.
TEST_F(Entity2DBlocks, SetRectanglesWithAnUnlinkedSourceChangesOnlyTheDestination) {
    ZM2dEntity *entity = Entity("Panel");
    YxRect source(0, 0, 0.5f, 0.5f);
    entity->SetSourceRect(source);
    auto graph = Alone("Set Rectangles", entity);
    graph->SetInput(0, YxRect(3, 4, 13, 24));
    graph->Frame({0});
    YxRect rect;
    entity->GetRect(rect);
    EXPECT_EQ(rect, YxRect(3, 4, 13, 24));
    entity->GetSourceRect(rect);
    EXPECT_EQ(rect, source);
}

// The setters don't answer alike. Position and rectangles report success, yet don't fire "Out";
// material, parent and color key report a target error and don't fire either; the slot setter
// reports the error but still fires. A graph that continues from "Out" therefore goes on only
// after the slot setter.
TEST_F(Entity2DBlocks, WithoutATargetEachSetterAnswersAsItsTableSays) {
    struct Case {
        const char *name;
        int result;
        std::vector<std::string> fired;
    };
    const Case cases[] = {
        {"Set 2D Material", ZMBR_TARGETERROR, {}},  {"Set 2D Position", ZMBR_OK, {}},
        {"Set 2D Parent", ZMBR_TARGETERROR, {}},    {"Set Rectangles", ZMBR_OK, {}},
        {"Set Color Key 2D", ZMBR_TARGETERROR, {}}, {"Change Sprite Slot", ZMBR_TARGETERROR, {"Out"}},
    };
    for (const Case &c : cases) {
        auto graph = Alone(c.name, nullptr);
        EXPECT_EQ(graph->Frame({0}), c.fired) << c.name;
        EXPECT_EQ(ZMBlockGraph::Result(graph->Block()), c.result) << c.name;
    }
    // A plain 2D entity is no sprite.
    ZM2dEntity *flat = Entity("Flat");
    // A target of the wrong class gets the same answer as no target at all: the error, with "Out"
    // fired.
    auto slot = Alone("Change Sprite Slot", flat);
    EXPECT_EQ(slot->Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(ZMBlockGraph::Result(slot->Block()), ZMBR_TARGETERROR);
}

std::vector<std::string> InputNames(ZMBehavior *iBlock) {
    std::vector<std::string> names;
    for (int i = 0; i < iBlock->GetInputParameterCount(); ++i)
        names.push_back(std::string(iBlock->GetInputParameter(i)->GetName()) + ":" +
                        (iBlock->GetInputParameter(i)->GetGUID() == GUID_FLOAT ? "F"
                         : iBlock->GetInputParameter(i)->GetGUID() == GUID_INT ? "I"
                                                                               : "B"));
    return names;
}

// The setting is a bit mask. The cases show 1 for the position, 2 for the z order, 8 for the size,
// 32 for clipping and 64 for the four stick flags, which leaves 4 and 16 for background and
// pickable. 127 is all seven, and gives twelve inputs.
TEST_F(Entity2DBlocks, EditTwoDEntityRebuildsItsParametersFromTheChosenComponents) {
    ZM2dEntity *entity = Entity("Edited");
    auto graph = Alone("Edit 2D Entity", entity);
    ZMBehavior *edit = graph->Block();
    struct Case {
        int components;
        std::vector<std::string> names;
    };
    // One block goes through the cases in this order, so its inputs shrink to two, grow to twelve,
    // vanish and come back. Each list keeps the order of the full one, whatever was there before.
    const std::vector<Case> cases = {
        {8, {"Size X:F", "Size Y:F"}},
        {127,
         {"Pos X:F", "Pos Y:F", "Z Order:I", "Background:B", "Size X:F", "Size Y:F", "Pickable:B",
          "Clip To Parent:B", "Stick Left:B", "Stick Right:B", "Stick Top:B", "Stick Bottom:B"}},
        {2 | 32, {"Z Order:I", "Clip To Parent:B"}},
        {0, {}},
        {1 | 64, {"Pos X:F", "Pos Y:F", "Stick Left:B", "Stick Right:B", "Stick Top:B", "Stick Bottom:B"}},
    };
    for (const Case &c : cases) {
        // Nothing else is called before the names are read, so storing the setting has to be
        // enough to make the block rebuild its inputs.
        graph->SetSetting(edit, 0, c.components);
        EXPECT_EQ(InputNames(edit), c.names) << c.components;
    }
}

TEST_F(Entity2DBlocks, EditTwoDEntitySetsEachChosenComponentFromItsRun) {
    ZM2dEntity *parent = Entity("Parent", YxRect(0, 0, 64, 64));
    ZM2dEntity *entity = Entity("Edited");
    entity->SetParent(parent);
    auto graph = Alone("Edit 2D Entity", entity);
    ZMBehavior *edit = graph->Block();
    // The setting comes first because it decides which inputs exist; the indices 0 to 11 below are
    // valid only with all seven components chosen.
    graph->SetSetting(edit, 0, 127);
    graph->SetInput(0, 4.0f);
    graph->SetInput(1, 6.0f);
    graph->SetInput(2, 3);
    graph->SetInput(3, BOOL(TRUE));
    graph->SetInput(4, 20.0f);
    graph->SetInput(5, 12.0f);
    graph->SetInput(6, BOOL(FALSE));
    graph->SetInput(7, BOOL(FALSE));
    // Inputs 8 to 11 are left, right, top and bottom. The even ones get TRUE, so left and top are
    // switched on while right and bottom are switched off.
    for (int stick = 8; stick < 12; ++stick)
        graph->SetInput(stick, BOOL(stick % 2 == 0));
    // Sets the right flag in advance, so that the FALSE on input 9 has something to remove.
    // Without it the check could not tell clearing a flag from ignoring it.
    entity->ModifyFlags(ZM_2DENTITY_STICKRIGHT, 0);
    EXPECT_EQ(graph->Frame({0}), std::vector<std::string>{"Out"});
    YxRect rect;
    entity->GetRect(rect);
    // The right and bottom edges follow from position plus size: 4 + 20 = 24 and 6 + 12 = 18.
    EXPECT_EQ(rect, YxRect(4, 6, 24, 18));
    EXPECT_EQ(entity->GetZOrder(), 3);
    EXPECT_FALSE(entity->IsPickable());
    EXPECT_FALSE(entity->IsClipToParent());
    EXPECT_EQ(entity->GetFlags() & (ZM_2DENTITY_STICKLEFT | ZM_2DENTITY_STICKRIGHT | ZM_2DENTITY_STICKTOP |
                                    ZM_2DENTITY_STICKBOTTOM),
              ZMDWORD(ZM_2DENTITY_STICKLEFT | ZM_2DENTITY_STICKTOP))
        << "left and top added, right removed";
}

// The two rounds differ only in the coordinate mode. With homogeneous coordinates the integer
// position must leave the rectangle as it was and write one console text; without them the
// integers 30 and 31 become the left and top edges.
TEST_F(Entity2DBlocks, EditTwoDEntityWithIntegerPositionsOnAHomogeneousEntityOnlyComplains) {
    for (const BOOL homogeneous : {TRUE, FALSE}) {
        SCOPED_TRACE(homogeneous);
        ZM2dEntity *entity = Entity("Edited");
        entity->SetHomogeneousCoordinates(homogeneous);
        auto graph = Alone("Edit 2D Entity", entity);
        ZMBehavior *edit = graph->Block();
        graph->SetSetting(edit, 0, 1);
        for (int i = 0; i < 2; ++i) {
            // Retyped after the setting was stored, because choosing components rebuilds the
            // inputs, with the two positions as floats.
            edit->GetInputParameter(i)->SetGUID(GUID_INT);
            graph->SetInput(i, 30 + i);
        }
        YxRect before;
        entity->GetRect(before);
        // Drops what the setup may have written, so that the text compared below can only come
        // from this frame.
        m_Kit.Context().ClearConsole();
        graph->Frame({0});
        YxRect after;
        entity->GetRect(after);
        if (homogeneous) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(m_Kit.Context().GetConsoleTexts(),
                      std::vector<std::string>{"Edit 2D Entity can't stay with 'Integer' for position if "
                                               "coordinates are Homogenous ! (Need to Drag'N Drop again)"});
        } else {
            EXPECT_FLOAT_EQ(after.left, 30);
            EXPECT_FLOAT_EQ(after.top, 31);
            EXPECT_TRUE(m_Kit.Context().GetConsoleTexts().empty());
        }
    }
}

// A saved block whose setting has another type is repaired when it is loaded: the type is put back
// and the value becomes 7. That is a mask, 1 + 2 + 4, so three components are chosen and not
// seven.
TEST_F(Entity2DBlocks, EditTwoDEntityLoadRetypesAForeignSettingToSevenComponents) {
    auto graph = Alone("Edit 2D Entity", Entity("Edited"));
    ZMBehavior *edit = graph->Block();
    ZMParameterLocal *setting = edit->GetLocalParameter(0);
    setting->SetGUID(GUID_INT);
    EXPECT_EQ(graph->SendCallback(edit, ZMBEHAVIOR_CALLBACK_LOAD), ZMBR_OK);
    EXPECT_EQ(setting->GetGUID(), ZMGUID(0x11cb48a5, 0x47e5424b));
    EXPECT_EQ(graph->Local<int>(edit, 0), 7);
    // A setting of the right type keeps its value.
    graph->SetSetting(edit, 0, 8);
    // The second load must not repeat the reset, or a user's choice would be lost each time. 8 has
    // no bit in common with 7, so a reset would show.
    graph->SendCallback(edit, ZMBEHAVIOR_CALLBACK_LOAD);
    EXPECT_EQ(graph->Local<int>(edit, 0), 8);
}

// What a bar sprite shows when it is drawn.
struct Drawn {
    std::string name;
    YxRect source, rect;
};

// Watches what is really drawn. Both bars carry a callback that notes their rectangles at the
// moment of drawing, and Frame returns the notes of one frame in drawing order. The block is
// switched on through input 0 and off through input 1, but it needs its settings edited first,
// since that is what makes it active.
class ProgressionBar : public Entity2DBlocks {
protected:
    ProgressionBar() : Entity2DBlocks(ZMBlockTestRender::Recording) {
        m_Empty = Sprite("Empty", 200, 20);
        m_Full = Sprite("Full", 200, 20);
        for (ZMSprite *bar : {m_Empty, m_Full})
            bar->AttachPostRenderCallBack(Probe, this);
        m_Block = m_Graph.AddBlock("Display Progression Bar");
        m_Graph.Mirror(m_Block);
        m_Graph.AttachTo(m_Kit.MakeObject("Owner"));
        m_Loop.Watch(m_Graph);
    }
    // A static function because the sprite takes a plain callback with one argument, through which
    // the fixture comes back. The rectangles have to be read here: the bars are hidden outside
    // their drawing, and the block changes their extents from frame to frame.
    static void Probe(ZMRenderContext *, ZMRenderObject *iObject, void *iSelf) {
        auto *bar = static_cast<ZMSprite *>(iObject);
        Drawn drawn{bar->GetName(), {}, {}};
        bar->GetExtents(drawn.source, drawn.rect);
        static_cast<ProgressionBar *>(iSelf)->m_Drawn.push_back(drawn);
    }
    // Locals 0 and 1 are the empty and the full bar. Storing them is not enough for the block to
    // accept them; the tests send the settings message afterwards.
    void SetBars(ZMSprite *iEmpty, ZMSprite *iFull) {
        m_Block->SetLocalParameterObject(0, iEmpty);
        m_Block->SetLocalParameterObject(1, iFull);
    }
    // Counts the callbacks on the render context, which is where the block hooks in to draw. The
    // probes sit on the sprites themselves and are not part of this number.
    int SpriteCallbacks() { return m_Kit.RenderContext()->GetSpriteCallBacks().GetPostCallBackCount(); }
    // The inputs are activated before the frame, and both logs are emptied so that they hold this
    // frame alone. The number of sprite draws in the rasterizer's log has to equal the number of
    // notes, so a draw that bypasses the probes is noticed too.
    std::vector<Drawn> Frame(std::initializer_list<int> iInputs = {}) {
        for (int input : iInputs)
            m_Graph.Activate(input);
        m_Drawn.clear();
        m_Kit.RasterizerLog()->Clear();
        m_Loop.Frame();
        EXPECT_EQ(m_Kit.RasterizerLog()->Count("DrawSprite"), int(m_Drawn.size()));
        return m_Drawn;
    }

    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZMBehavior *m_Block = nullptr;
    ZMSprite *m_Empty = nullptr;
    ZMSprite *m_Full = nullptr;
    std::vector<Drawn> m_Drawn;
};

// A missing full bar makes the settings message fail and leaves the active flag off, and switching
// the block on then installs no callback. With both bars the message succeeds, sets the flag and
// hides the sprites, which from then on appear only when the block draws them.
TEST_F(ProgressionBar, WithoutAFullBarTheSettingEditIsRefused) {
    SetBars(m_Empty, nullptr);
    EXPECT_EQ(m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED), ZMBR_PARAMETERERROR);
    EXPECT_FALSE(m_Graph.Local<BOOL>(m_Block, 2));
    Frame({0});
    EXPECT_EQ(SpriteCallbacks(), 0) << "an inactive bar is not drawn";
    SetBars(m_Empty, m_Full);
    EXPECT_EQ(m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED), ZMBR_OK);
    EXPECT_TRUE(m_Graph.Local<BOOL>(m_Block, 2));
    EXPECT_FALSE(m_Empty->IsVisible());
    EXPECT_FALSE(m_Full->IsVisible());
}

TEST_F(ProgressionBar, DrawsTheEmptyBarThenTheReachedPartOfTheFullOne) {
    SetBars(m_Empty, m_Full);
    // Without this message the block stays inactive and the first frame would install no callback.
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
    m_Graph.SetInput(m_Block, 0, 30);
    m_Graph.SetInput(m_Block, 1, 12);
    struct Case {
        float progression;
        float width;
    };
    bool first = true;
    // The width is the progression, limited to the range 0 to 1, times the bar's 200: 0.5 gives
    // 100, 1.5 is cut to 200, 0.25 gives 50 and -0.1 gives 0. Going down after the full bar shows
    // that no earlier width sticks.
    for (const Case c : {Case{0.5f, 100}, Case{1.5f, 200}, Case{0.25f, 50}, Case{-0.1f, 0}}) {
        SCOPED_TRACE(c.progression);
        m_Graph.SetInput(m_Block, 2, c.progression);
        // Only the first frame activates "On". The later ones show that the block keeps drawing by
        // itself and reads the new progression each time.
        const std::vector<Drawn> drawn = first ? Frame({0}) : Frame();
        first = false;
        ASSERT_GE(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].name, "Empty");
        // The empty bar keeps its full size at each progression: 30 + 200 = 230 and 12 + 20 = 32.
        EXPECT_EQ(drawn[0].rect, YxRect(30, 12, 230, 32));
        EXPECT_EQ(drawn[0].source, YxRect(0, 0, 200, 20));
        // No width shows nothing of the full bar.
        ASSERT_EQ(drawn.size(), 2u);
        // The full bar is drawn second, over the empty one, and also at width 0, where its left
        // and right edges are both 30.
        EXPECT_EQ(drawn[1].name, "Full");
        // Source and destination get the same width, so the picture is cut off at the reached part
        // and not squeezed into it.
        EXPECT_EQ(drawn[1].source, YxRect(0, 0, c.width, 20));
        EXPECT_EQ(drawn[1].rect, YxRect(30, 12, 30 + c.width, 32));
        EXPECT_FALSE(m_Empty->IsVisible());
        EXPECT_FALSE(m_Full->IsVisible());
    }
}

// The number of callbacks on the render context tells whether the block is still hooked in. It has
// to fall from 1 to 0 on "Off", on each of the five messages and when the block is destroyed.
TEST_F(ProgressionBar, OffAndTheLifecycleMessagesTakeTheBarAwayAndDeletionToo) {
    SetBars(m_Empty, m_Full);
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
    Frame({0});
    EXPECT_EQ(SpriteCallbacks(), 1);
    EXPECT_EQ(Frame({1}).size(), 0u) << "Off removes the bar before the frame draws";
    EXPECT_EQ(SpriteCallbacks(), 0);
    for (const ZMDWORD message :
         {ZMBEHAVIOR_CALLBACK_DELETE, ZMBEHAVIOR_CALLBACK_DETACH, ZMBEHAVIOR_CALLBACK_PAUSE,
          ZMBEHAVIOR_CALLBACK_RESET, ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT}) {
        // Each round switches the bar on again, because the message before it took the callback
        // away. The assertion keeps the check after the message from passing merely because
        // nothing was installed.
        Frame({0});
        ASSERT_EQ(SpriteCallbacks(), 1);
        m_Graph.SendCallback(m_Block, message);
        EXPECT_EQ(SpriteCallbacks(), 0) << message;
    }
    Frame({0});
    ASSERT_EQ(SpriteCallbacks(), 1);
    // Up to here the block only received the delete message and lived on; this really destroys it.
    // m_Block points to nothing afterwards, so this has to stay the last step that uses it.
    m_Kit.Context().DestroyObject(m_Block);
    EXPECT_EQ(SpriteCallbacks(), 0) << "a deleted block leaves no callback behind";
}

} // namespace
