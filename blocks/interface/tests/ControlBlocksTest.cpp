// "PushButton" and "Drag and Drop": their declarations and prototypes, and
// each run over scripted mouse frames on a sprite of the recording render
// context, the font manager telling what is under the mouse.

#include "FontFixture.h"
#include "ScreenFixture.h"

#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "foundation/math/YxColor.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMMaterial.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Input positions of the button. "Drag and Drop" has the first two at the same positions, so its
// tests use kOn as well.
enum { kOn, kOff, kDisable };
// Input parameters of the button, in the order the prototype test lists them.
enum {
    kReleasedMaterial,
    kPressedMaterial,
    kRollOverMaterial,
    kFont,
    kText,
    kPressedOffset,
    kDisabledMaterial
};
// Local parameters: the button's state, and the setting whose bits choose the outputs.
enum { kState, kEvents };
// The order is that of the bits of the events setting and of the outputs: "Pressed" is bit 0 (1)
// and "Exit Button" bit 4 (16).
const Names kAllEvents = {"Pressed", "Released", "Active", "Enter Button", "Exit Button", "In Button"};

// Checks the declarations by their identifiers, versions and categories, and the prototypes by the
// order, type and default of their parameters. The enums above rely on that order.
TEST(ControlBlocks, BothBlocksAreDeclaredAndBuiltAsTheirTableSays) {
    ZMBlockTestContext kit({.modules = {InterfaceModule()}});
    const ZMGUID author(0x5A4F524D, 0x414E454C);
    const ZMBehaviorPrototype *button =
        ZMExpectDeclaredBlock({"PushButton", ZMGUID(0x761B7E64, 0x2B4C6911), nullptr, "Interface/Controls",
                               0x00030000, 27, author, ZMGUID(), 1u, 0x02000000, 0xFFFFFFFF});
    ASSERT_NE(button, nullptr);
    ZMExpectPrototypeLists(button, {"On", "Off", "Disable"}, kAllEvents,
                           {{"Released Material", GUID_MATERIAL},
                            {"Pressed Material", GUID_MATERIAL},
                            {"RollOver Material", GUID_MATERIAL},
                            {"Font", ZM_FONTTYPE_GUID},
                            {"Text", GUID_STRING},
                            {"Pressed Offset", GUID_2DVECTOR, "1,1"},
                            {"Disabled Material", GUID_MATERIAL}},
                           {{"Current Material", GUID_MATERIAL}},
                           {{nullptr, GUID_INT, "0"},
                            {"Events", ZM_BUTTONEVENTS_GUID,
                             "Pressed,Released,Active,Enter Button,Exit Button,In Button", true}},
                           "PushButton");
    const ZMBehaviorPrototype *drag =
        ZMExpectDeclaredBlock({"Drag and Drop", ZMGUID(0x39C45869, 0x3DCF3FC1), nullptr, "Interface/Controls",
                               0x00010000, 27, author, ZMGUID(), 1u, 0, 0});
    ASSERT_NE(drag, nullptr);
    ZMExpectPrototypeLists(drag, {"On", "Off"}, {"Dragged", "Dropped"},
                           {{"Limit Rectangle", GUID_RECT, "(0,0),(0,0)"}}, {},
                           {{nullptr, GUID_INT, "0"}, {nullptr, GUID_2DVECTOR, "0"}}, "Drag and Drop");
}

// A mouse frame: where it is and whether the left button is down.
struct Mouse {
    // In window pixels, not screen pixels.
    float x, y;
    bool down;
};
// The button covers 30,40 to 90,60, so 5,5 misses it and 50,50 lies inside.
constexpr Mouse kOutside{5, 5, false};
constexpr Mouse kOver{50, 50, false};
constexpr Mouse kOverDown{50, 50, true};

// One sprite in a window away from the screen's origin, with a graph that runs on it. The
// constructor renders once, before any block exists, so that the first scripted frame already
// finds the sprite under the mouse.
class Controls : public ::testing::Test {
protected:
    Controls() : m_Graph(m_World.Context()) {
        m_Button = m_World.Sprite("Button", YxRect(30, 40, 90, 60));
        // The mouse is read in the window: screen positions would miss.
        m_World.MoveWindow(300, 200);
        // What is under the mouse comes from what was drawn.
        m_World.Render()->Render();
    }
    // The block acts on the owner of its script: the sprite.
    ZMBehavior *Add(const char *iName) {
        ZMBehavior *block = m_Graph.AddBlock(iName);
        m_Graph.Mirror(block);
        m_World.Run(m_Graph, m_Button);
        return block;
    }
    // Scripts the input of the coming frame, then runs it; the script must be filled before the
    // loop reads it. Returns the outputs fired in that one frame.
    Names Frame(const Mouse &iMouse) {
        ZMFakeInputFrame &frame = m_World.Next();
        frame.mousePosition = Yx2DVector(iMouse.x, iMouse.y);
        frame.mouseButtons = iMouse.down ? 1 : 0;
        return m_World.Loop().Frame().fired;
    }
    // Each material gets a diffuse colour of its own, by which a test can tell from the drawn
    // vertices which one was used.
    ZMMaterial *Material(const char *iName, const YxColor &iColor) {
        auto *material = static_cast<ZMMaterial *>(m_World.Context().CreateObject(ZMCID_MATERIAL, iName));
        material->SetDiffuse(iColor);
        return material;
    }

    // Declared before the graph, which is built on this world's context and is destroyed before
    // it.
    ScreenWorld m_World;
    ZMBlockGraph m_Graph;
    ZM2dEntity *m_Button = nullptr;
};

// Names come in the order of the outputs, so "Active" stands before "Enter Button". "Pressed",
// "Released", "Enter Button" and "Exit Button" fire in the frame of the change only; "Active"
// repeats while the button is held over the sprite and "In Button" while the mouse is over it.
TEST_F(Controls, APressAndReleaseOverTheButtonFiresEveryEventInItsFrame) {
    Add("PushButton");
    m_Graph.Activate(kOn);
    EXPECT_EQ(Frame(kOutside), Names{});
    EXPECT_EQ(Frame(kOver), (Names{"Enter Button", "In Button"}));
    EXPECT_EQ(Frame(kOver), (Names{"In Button"}));
    EXPECT_EQ(Frame(kOverDown), (Names{"Pressed", "Active", "In Button"}));
    EXPECT_EQ(Frame(kOverDown), (Names{"Active", "In Button"}));
    EXPECT_EQ(Frame(kOver), (Names{"Released", "In Button"}));
    EXPECT_EQ(Frame(kOutside), Names{"Exit Button"});
    EXPECT_EQ(Frame(kOutside), Names{});
}

// "Pressed" needs the click itself over the button. Moving in with the mouse button held still
// counts as "Active", and letting go there as "Released".
TEST_F(Controls, PressedOutsideAndReleasedOverGivesReleasedWithoutPressed) {
    Add("PushButton");
    m_Graph.Activate(kOn);
    Frame(kOutside);
    EXPECT_EQ(Frame({5, 5, true}), Names{});
    EXPECT_EQ(Frame(kOverDown), (Names{"Active", "Enter Button", "In Button"}));
    EXPECT_EQ(Frame(kOver), (Names{"Released", "In Button"}));
}

TEST_F(Controls, TheEditedEventsAreExactlyTheOutputsInTheirOrder) {
    // Added without the fixture's helper, because the setting changes the outputs and the graph
    // has to mirror the final ones.
    ZMBehavior *block = m_Graph.AddBlock("PushButton");
    // Bits 0 and 4, so two outputs remain and "Exit Button" moves from position 4 to position 1.
    m_Graph.SetSetting(block, kEvents, ZMDWORD(1 | 16));
    ASSERT_EQ(block->GetOutputCount(), 2);
    EXPECT_STREQ(block->GetOutput(0)->GetName(), "Pressed");
    EXPECT_STREQ(block->GetOutput(1)->GetName(), "Exit Button");
    m_Graph.Mirror(block);
    m_World.Run(m_Graph, m_Button);
    m_Graph.Activate(kOn);
    Frame(kOutside);
    // The entering happens, but its event has no output, so nothing fires.
    EXPECT_EQ(Frame(kOver), Names{});
    EXPECT_EQ(Frame(kOverDown), Names{"Pressed"});
    EXPECT_EQ(Frame(kOutside), Names{"Exit Button"});

    // Back to all six: renamed in place and the missing ones made.
    m_Graph.SetSetting(block, kEvents, ZMDWORD(63));
    Names names;
    for (int i = 0; i < block->GetOutputCount(); ++i)
        names.push_back(block->GetOutput(i)->GetName());
    EXPECT_EQ(names, kAllEvents);
}

TEST_F(Controls, AnOlderButtonFiresItsThreeFixedOutputsByPosition) {
    ZMBehavior *block = Add("PushButton");
    // Lower than the 0x00030000 the block is declared with, which makes the block behave as an
    // older one. Its outputs are then fixed, and the events setting no longer reshapes them.
    block->SetVersion(0x00020000);
    m_Graph.SetSetting(block, kEvents, ZMDWORD(1));
    ASSERT_EQ(block->GetOutputCount(), 6) << "an older block keeps its outputs when edited";
    m_Graph.Activate(kOn);
    Frame(kOutside);
    // Positions 2 (entered), 1 (released over) and 0 (left), whatever the names.
    EXPECT_EQ(Frame(kOver), Names{kAllEvents[2]});
    // An older block has no output for the press itself; the click shows only in the release one
    // frame later.
    EXPECT_EQ(Frame(kOverDown), Names{});
    EXPECT_EQ(Frame(kOver), Names{kAllEvents[1]});
    EXPECT_EQ(Frame(kOutside), Names{kAllEvents[0]});
}

TEST_F(Controls, DisabledTheButtonFiresNothingAndDrawsItsDisabledMaterialUntilOn) {
    ZMBehavior *block = Add("PushButton");
    ZMMaterial *released = Material("released", YxColor(1, 0, 0, 1));
    ZMMaterial *rollOver = Material("rollover", YxColor(0, 1, 0, 1));
    ZMMaterial *pressed = Material("pressed", YxColor(0, 0, 1, 1));
    ZMMaterial *disabled = Material("disabled", YxColor(0.5f, 0.5f, 0.5f, 1));
    m_Graph.SetObject(block, kReleasedMaterial, released);
    m_Graph.SetObject(block, kRollOverMaterial, rollOver);
    m_Graph.SetObject(block, kPressedMaterial, pressed);
    m_Graph.SetObject(block, kDisabledMaterial, disabled);
    // The button's rectangle is drawn as a triangle fan and a caption as a triangle list, so the
    // colour of the first fan's first vertex is that of the button's material. 0 means that no fan
    // was drawn.
    const auto drawnColor = [&] {
        for (const ZMRasterizerCall &call : m_World.Log().GetCalls())
            if (call.name == "DrawPrimitive" && call.args[0] == YXPRIMITIVE_TRIANGLEFAN)
                return *static_cast<const DWORD *>(call.vertices.Data().Colors.Ptr);
        return DWORD(0);
    };
    const auto frameColor = [&](const Mouse &iMouse, Names *oFired = nullptr) {
        // Cleared before the frame, or the first fan found would be one of an earlier frame.
        m_World.Log().Clear();
        const Names fired = Frame(iMouse);
        if (oFired)
            *oFired = fired;
        return drawnColor();
    };
    m_Graph.Activate(kOn);
    EXPECT_EQ(frameColor(kOutside), released->GetDiffuse().GetRGBA());
    EXPECT_EQ(m_Graph.Output<ZM_ID>(block, 0), released->GetID()) << "Current Material";
    EXPECT_EQ(frameColor(kOver), rollOver->GetDiffuse().GetRGBA());
    EXPECT_EQ(frameColor(kOverDown), pressed->GetDiffuse().GetRGBA());
    m_Graph.Activate(kDisable);
    Names fired;
    // The mouse is still over the button, yet neither the roll-over nor, in the next frame, the
    // pressed material is used.
    EXPECT_EQ(frameColor(kOver, &fired), disabled->GetDiffuse().GetRGBA());
    EXPECT_EQ(fired, Names{});
    EXPECT_EQ(frameColor(kOverDown, &fired), disabled->GetDiffuse().GetRGBA());
    EXPECT_EQ(fired, Names{});
    // 4 is the state the button keeps while it is disabled.
    EXPECT_EQ(m_Graph.Local<int>(block, kState), 4);
    m_Graph.Activate(kOn);
    frameColor(kOver, &fired);
    // The mouse never left the button, but turning it on starts from the beginning, so it enters
    // anew.
    EXPECT_EQ(fired, (Names{"Enter Button", "In Button"}));
    m_Graph.Activate(kOff);
    frameColor(kOver, &fired);
    // "Off" takes effect in the frame that runs it: afterwards the block is no longer active.
    EXPECT_FALSE(block->IsActive());
}

// Adds a font and a text to the button, and measures the caption by the quads that reach the
// rasterizer.
class ButtonCaption : public Controls {
protected:
    ButtonCaption() {
        ZMFontManager *fonts = m_World.Fonts();
        YxRect rect(0, 0, 64, 64);
        // 16 by 16 characters on a texture of 64 by 64 pixels give cells of 4 by 4.
        Yx2DVector grid(16, 16);
        m_Font = fonts->CreateTextureFont("cells", MakeTexture(m_World.Context(), "cells", 64, 64), &rect,
                                          &grid, TRUE, 0, 0.3f);
        m_Block = Add("PushButton");
        m_Graph.SetInput(m_Block, kFont, m_Font);
        m_Graph.SetText(m_Block, kText, "OK");
        // Different in x and y, so that swapped axes would be noticed.
        m_Graph.SetInput(m_Block, kPressedOffset, Yx2DVector(3, 4));
        m_Graph.Activate(kOn);
    }
    // The span of the glyph quads drawn in the frame.
    YxRect Caption(const Mouse &iMouse) {
        m_World.Log().Clear();
        Frame(iMouse);
        // Starts inside out, so the first vertex sets all four sides. Without any glyph left stays
        // greater than right, which a test can check.
        YxRect span(1e9f, 1e9f, -1e9f, -1e9f);
        for (const ZMRasterizerCall &call : m_World.Log().GetCalls()) {
            if (call.name != "DrawPrimitive" || call.args[0] != YXPRIMITIVE_TRIANGLELIST)
                continue;
            const YxPrimitiveData data = call.vertices.Data();
            for (int i = 0; i < data.VertexCount; ++i) {
                // The stride is in bytes, so the step is taken on a byte pointer and only then
                // read as floats.
                const auto *p = reinterpret_cast<const float *>(
                    static_cast<const BYTE *>(data.Positions.Ptr) + i * data.Positions.Stride);
                span = YxRect(std::min(span.left, p[0]), std::min(span.top, p[1]), std::max(span.right, p[0]),
                              std::max(span.bottom, p[1]));
            }
        }
        return span;
    }
    int m_Font = 0;
    ZMBehavior *m_Block = nullptr;
};

// The caption's middle is that of the sprite: (30 + 90) / 2 = 60 and (40 + 60) / 2 = 50. The half
// pixel leaves room for rounding; the shift by the offset is checked more tightly.
TEST_F(ButtonCaption, TheCaptionIsCentredAndMovesByThePressedOffsetWhilePressed) {
    const YxRect over = Caption(kOver);
    ASSERT_LT(over.left, over.right) << "a caption is drawn";
    EXPECT_NEAR((over.left + over.right) / 2, 60, 0.5f);
    EXPECT_NEAR((over.top + over.bottom) / 2, 50, 0.5f);
    const YxRect pressed = Caption(kOverDown);
    EXPECT_NEAR(pressed.left - over.left, 3, 1e-3f);
    EXPECT_NEAR(pressed.top - over.top, 4, 1e-3f);
    const YxRect released = Caption(kOver);
    EXPECT_NEAR(released.left, over.left, 1e-3f);
}

// The button is drawn with the whole window as its viewport, and the smaller view set here has to
// be back after the frame, on the path that draws a caption and on the one that has no font.
TEST_F(ButtonCaption, AButtonOverTheWholeWindowGivesTheViewBackWithOrWithoutACaption) {
    ASSERT_FALSE(m_Button->IsClippedToCamera());
    const YxRect small(10, 10, 100, 80);
    m_World.Render()->SetViewRect(small);
    for (const char *text : {"OK", static_cast<const char *>(nullptr)}) {
        if (!text)
            m_Graph.SetInput(m_Block, kFont, 0);
        Caption(kOver);
        // The button is drawn in window pixels: no projection before its rectangle.
        const ZMRasterizerCall *projection = nullptr;
        // Stops at the button's fan, so what remains is the last projection set before it. It must
        // be the identity, as the vertices are already in window pixels.
        for (const ZMRasterizerCall &call : m_World.Log().GetCalls()) {
            if (call.name == "DrawPrimitive" && call.args[0] == YXPRIMITIVE_TRIANGLEFAN)
                break;
            if (call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_PROJECTION)
                projection = &call;
        }
        ASSERT_NE(projection, nullptr);
        EXPECT_TRUE(projection->matrix.NearlyEqual(YxMatrix::Identity()));
        YxRect view;
        m_World.Render()->GetViewRect(view);
        EXPECT_EQ(view.left, small.left) << (text ? "caption" : "no font");
        EXPECT_EQ(view.bottom, small.bottom) << (text ? "caption" : "no font");
    }
}

// The click at 50,50 on a sprite at 30,40 fixes an offset of 20,10, so the mouse at 60,70 puts the
// sprite at 40,60. The limit holds the sprite's position, not its far edges: 180 - 20 = 160
// becomes 99, one less than the limit's right side, and -50 - 20 = -70 becomes 0.
TEST_F(Controls, DragAndDropFollowsTheMouseFromAClickOnTheEntityInsideItsLimit) {
    ZMBehavior *block = Add("Drag and Drop");
    m_Graph.SetInput(block, 0, YxRect(0, 0, 100, 100));
    const auto position = [&] {
        Yx2DVector p;
        m_Button->GetPosition(p);
        return p;
    };
    m_Graph.Activate(kOn);
    EXPECT_EQ(Frame(kOver), Names{});
    EXPECT_EQ(Frame(kOverDown), Names{"Dragged"});
    EXPECT_EQ(Frame({60, 70, true}), Names{});
    EXPECT_FLOAT_EQ(position().x, 40);
    EXPECT_FLOAT_EQ(position().y, 60);
    EXPECT_EQ(Frame({180, 160, true}), Names{});
    EXPECT_FLOAT_EQ(position().x, 99) << "held inside the limit";
    EXPECT_FLOAT_EQ(position().y, 99);
    EXPECT_EQ(Frame({-50, -40, true}), Names{});
    EXPECT_FLOAT_EQ(position().x, 0);
    EXPECT_FLOAT_EQ(position().y, 0);
    // The frame of the release still follows the mouse: x goes from 0 to 150 - 20 = 130 and is
    // held at 99. The following frame no longer moves it.
    EXPECT_EQ(Frame({150, 5, false}), Names{"Dropped"}) << "released anywhere";
    EXPECT_FLOAT_EQ(position().x, 99);
    Frame({10, 10, false});
    EXPECT_FLOAT_EQ(position().x, 99) << "dropped: left where it was";
}

// The mouse button goes down outside, so entering the sprite with it held starts no drag, and the
// later move leaves the sprite at its first position, 30,40.
TEST_F(Controls, ADragStartsOnlyWithAClickOverTheEntity) {
    Add("Drag and Drop");
    m_Graph.Activate(kOn);
    Frame(kOutside);
    EXPECT_EQ(Frame({5, 5, true}), Names{});
    EXPECT_EQ(Frame(kOverDown), Names{}) << "held down, moved in: no click over it";
    Frame({80, 90, true});
    Yx2DVector p;
    m_Button->GetPosition(p);
    EXPECT_FLOAT_EQ(p.x, 30);
    EXPECT_FLOAT_EQ(p.y, 40);
}

// The world is made without input here. A block asked to run must then ask for the next frame
// again and fire nothing, rather than fail or end.
TEST(ControlsWithoutInput, BothBlocksStayActiveAndDoNothing) {
    ScreenWorld world(100, 100, false);
    for (const char *name : {"PushButton", "Drag and Drop"}) {
        ZMBlockGraph graph(world.Context(), name);
        EXPECT_EQ(graph.Frame({0}), Names{}) << name;
        EXPECT_EQ(ZMBlockGraph::Result(graph.Block()), int(ZMBR_ACTIVATENEXTFRAME)) << name;
    }
}

} // namespace
