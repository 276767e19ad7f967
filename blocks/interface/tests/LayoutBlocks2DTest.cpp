// The 2D layout blocks in small graphs: grid cells and flows inside a
// frame, entities along a curve's projection, and alignment in a model.

#include "blocks/interface/InterfaceLibrary.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMGroup.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Fired = std::vector<std::string>;

// gtest builds a new fixture for each TEST_F, so every test starts with its own context and
// entities. Within one test the loops share that context, and objects made for earlier cases are
// still there when later cases run.
class Layouts2D : public ::testing::Test {
protected:
    Layouts2D()
        : m_Kit({.modules = {{"Interface", 2, Interface::ZMGetPluginInfo,
                              Interface::RegisterBehaviorDeclarations}},
                 .render = ZMBlockTestRender::Recording,
                 .width = 256,
                 .height = 128}) {}
    ZMTestContext &Context() { return m_Kit.Context(); }

    // The expected rects in these tests are plain sums of frame, margin, gap and size. They leave
    // no room for a ratio offset or for clipping, so the two flags are dealt with before the rect
    // is set.
    ZM2dEntity *Entity(const char *iName, const YxRect &iRect) {
        auto *entity = static_cast<ZM2dEntity *>(Context().CreateObject(ZMCID_2DENTITY, iName));
        entity->ModifyFlags(0, ZM_2DENTITY_RATIOOFFSET | ZM_2DENTITY_CLIPTOCAMERAVIEW);
        entity->SetRect(iRect);
        return entity;
    }
    // An array of object columns holding the rows given (null for an empty cell).
    ZMDataArray *Array(const std::vector<std::vector<ZMObject *>> &iRows) {
        auto *array = static_cast<ZMDataArray *>(Context().CreateObject(ZMCID_DATAARRAY, "cells"));
        // The first row fixes the column count, so no later row may be longer. With no rows at all
        // one object column is still made, which lets the "no row" cases differ from a valid array
        // in their rows alone.
        for (size_t c = 0; c < (iRows.empty() ? 1 : iRows[0].size()); ++c)
            array->InsertColumn(-1, ZMARRAYTYPE_OBJECT, ("c" + std::to_string(c)).c_str());
        for (size_t r = 0; r < iRows.size(); ++r) {
            array->AddRow();
            for (size_t c = 0; c < iRows[r].size(); ++c)
                array->SetElementObject(int(r), int(c), iRows[r][c]);
        }
        return array;
    }
    static YxRect RectOf(ZM2dEntity *iEntity) {
        YxRect rect;
        iEntity->GetRect(rect);
        return rect;
    }
    // The four edges are checked with EXPECT rather than ASSERT, so one failure reports every
    // wrong edge, each tagged with the entity's name.
    static void ExpectRect(ZM2dEntity *iEntity, const YxRect &iExpected) {
        const YxRect rect = RectOf(iEntity);
        EXPECT_FLOAT_EQ(rect.left, iExpected.left) << iEntity->GetName();
        EXPECT_FLOAT_EQ(rect.top, iExpected.top) << iEntity->GetName();
        EXPECT_FLOAT_EQ(rect.right, iExpected.right) << iEntity->GetName();
        EXPECT_FLOAT_EQ(rect.bottom, iExpected.bottom) << iEntity->GetName();
    }

    ZMBlockTestContext m_Kit;
};

// Only the array is set here, so the numbers pin the block's defaults: a margin of 10 on each side
// and a gap of 10 between cells. The frame is 200 wide, so each cell gets (200 - 10 - 10 - 10) / 2
// = 85, and its height is 100 - 20 = 80. The frame starts at (30, 40), which puts the first cell
// at (40, 50).
TEST_F(Layouts2D, AResizingGridSharesTheFrameBetweenItsCells) {
    ZM2dEntity *frame = Entity("frame", YxRect(30, 40, 230, 140));
    ZM2dEntity *a = Entity("a", YxRect(0, 0, 5, 5)), *b = Entity("b", YxRect(0, 0, 7, 7));
    ZMBlockGraph graph(Context());
    ZMBehavior *block = graph.AddBlock("2D Grid Layout", frame);
    graph.Mirror(block);
    graph.SetObject(block, 0, Array({{a, b}}));
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"});
    EXPECT_EQ(ZMBlockGraph::Result(block), 0);
    ExpectRect(a, YxRect(40, 50, 125, 130));
    ExpectRect(b, YxRect(135, 50, 220, 130));
    EXPECT_EQ(a->GetParent(), nullptr) << "not parented by default";
}

// With input 4 off the entities keep their own sizes and only their corners move. The fractional
// sizes matter: a column or row extent drops the fraction, while the entity placed in it keeps its
// own.
TEST_F(Layouts2D, AGridOfNaturalSizesTakesTheWidestAndHighestOfEachColumnAndRow) {
    ZM2dEntity *frame = Entity("frame", YxRect(0, 0, 200, 100));
    ZM2dEntity *a = Entity("a", YxRect(0, 0, 20.7f, 10)), *b = Entity("b", YxRect(0, 0, 30, 15.9f));
    ZM2dEntity *c = Entity("c", YxRect(0, 0, 25, 5));
    ZMBlockGraph graph(Context());
    ZMBehavior *block = graph.AddBlock("2D Grid Layout", frame);
    graph.Mirror(block);
    graph.SetObject(block, 0, Array({{a, b}, {nullptr, c}}));
    // Margins of 4 and 6 put the first cell at (4, 6). The second column then starts at 4 + 20 + 3
    // = 27 and the second row at 6 + 15 + 2 = 23. Entity b still ends at 6 + 15.9 = 21.9, because
    // its height is not cut.
    graph.SetInput(block, 1, YxRect(4, 6, 0, 0));
    graph.SetInput(block, 2, 3);
    graph.SetInput(block, 3, 2);
    graph.SetInput<BOOL>(block, 4, FALSE);
    graph.SetInput<BOOL>(block, 5, TRUE);
    graph.Frame({0});
    // Columns 20 and 30 wide, rows 15 and 5 high: sizes stay, the empty cell still takes its column.
    ExpectRect(a, YxRect(4, 6, 24.7f, 16));
    ExpectRect(b, YxRect(27, 6, 57, 21.9f));
    ExpectRect(c, YxRect(27, 23, 52, 28));
    EXPECT_EQ(a->GetParent(), frame);
    EXPECT_EQ(c->GetParent(), frame);
}

// A refusal shows in three ways: no output fires, the block returns its error code, and the entity
// keeps its rect. A wrong target gives 0xA004 and an unusable array 0xA008. Only the faults inside
// an array also write to the console.
TEST_F(Layouts2D, AGridRefusesAWrongTargetOrAMalformedArray) {
    ZM2dEntity *frame = Entity("frame", YxRect(0, 0, 200, 100));
    ZM2dEntity *a = Entity("a", YxRect(1, 2, 3, 4));
    ZMDataArray *texts = Array({{a}});
    // The first column stays a valid object column, so the refusal can come only from the string
    // column appended after it.
    texts->InsertColumn(-1, ZMARRAYTYPE_STRING, "text");
    const struct {
        const char *name;
        ZMObject *target;
        ZMObject *array;
        int result;
        const char *said;
    } cases[] = {
        {"not a 2D entity", m_Kit.MakeObject("plain"), Array({{a}}), 0xA004, nullptr},
        {"no array", frame, nullptr, 0xA008, nullptr},
        {"no row", frame, Array({}), 0xA008, "Invalid target array : No row"},
        {"a string column", frame, texts, 0xA008, "Invalid target array : column type"},
    };
    for (const auto &c : cases) {
        // The context outlives the case, so its console must be emptied here. Otherwise the text
        // from "no row" would still be present when the next case compares the whole list.
        Context().ClearConsole();
        ZMBlockGraph graph(Context());
        ZMBehavior *block = graph.AddBlock("2D Grid Layout", c.target);
        graph.Mirror(block);
        // For "no array" the input is left untouched instead of being set to null.
        if (c.array)
            graph.SetObject(block, 0, c.array);
        EXPECT_EQ(graph.Frame({0}), Fired{}) << c.name;
        EXPECT_EQ(ZMBlockGraph::Result(block), c.result) << c.name;
        const std::vector<std::string> said =
            c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{};
        EXPECT_EQ(Context().GetConsoleTexts(), said) << c.name;
        ExpectRect(a, YxRect(1, 2, 3, 4));
    }
}

// The frame runs from 15 to 215, and margin and gap are left at their defaults of 10. Three
// members of 20 with two gaps make a row of 80, so the centred row starts at 15 + (200 - 80) / 2 =
// 75. From the right, the first member ends at 215 - 10 = 205 and the later ones go leftwards, so
// the order is mirrored. In a column the step is 5 + 10 = 15.
TEST_F(Layouts2D, AFlowLinesEntitiesUpFromItsAlignment) {
    const struct {
        const char *name;
        int alignment;
        BOOL horizontal;
        std::vector<YxRect> expected;
    } cases[] = {
        {"centred row", 2, TRUE, {{75, 10, 95, 15}, {105, 10, 125, 15}, {135, 10, 155, 15}}},
        {"left row", 1, TRUE, {{25, 10, 45, 15}, {55, 10, 75, 15}, {85, 10, 105, 15}}},
        {"right row", 4, TRUE, {{185, 10, 205, 15}, {155, 10, 175, 15}, {125, 10, 145, 15}}},
        {"centred column", 2, FALSE, {{105, 10, 125, 15}, {105, 25, 125, 30}, {105, 40, 125, 45}}},
        {"right column", 4, FALSE, {{185, 10, 205, 15}, {185, 25, 205, 30}, {185, 40, 205, 45}}},
    };
    // Frame and members are made anew for each case, since the layout moves them and the next case
    // counts on the starting rects.
    for (const auto &c : cases) {
        ZM2dEntity *frame = Entity("frame", YxRect(15, 0, 215, 100));
        std::vector<ZM2dEntity *> members;
        for (const char *name : {"a", "b", "c"})
            members.push_back(Entity(name, YxRect(0, 0, 20, 5)));
        ZMBlockGraph graph(Context());
        ZMBehavior *block = graph.AddBlock("2D Flow Layout", frame);
        graph.Mirror(block);
        graph.SetObject(block, 0, m_Kit.MakeGroup("row", {members[0], members[1], members[2]}));
        graph.SetInput(block, 1, c.alignment);
        graph.SetInput<BOOL>(block, 5, c.horizontal);
        EXPECT_EQ(graph.Frame({0}), Fired{"Out"}) << c.name;
        for (size_t i = 0; i < members.size(); ++i) {
            SCOPED_TRACE(c.name);
            ExpectRect(members[i], c.expected[i]);
        }
    }
}

// No output fires in either case, so only the result tells them apart: a missing group is accepted
// quietly with 0, a target that is no 2D entity gives 0xA004.
TEST_F(Layouts2D, AFlowWithoutGroupDoesNothingAndWithoutFrameIsATargetError) {
    const struct {
        const char *name;
        ZMObject *target;
        int result;
    } cases[] = {
        {"no group", Entity("frame", YxRect(0, 0, 10, 10)), 0},
        {"not a 2D entity", m_Kit.MakeObject("plain"), 0xA004},
    };
    for (const auto &c : cases) {
        ZMBlockGraph graph(Context());
        ZMBehavior *block = graph.AddBlock("2D Flow Layout", c.target);
        graph.Mirror(block);
        EXPECT_EQ(graph.Frame({0}), Fired{}) << c.name;
        EXPECT_EQ(ZMBlockGraph::Result(block), c.result) << c.name;
    }
}

// The alignment is a sum of edges: 1 left, 2 right, 4 top, 8 bottom, so 5 is top-left and 10
// bottom-right. This differs from the flow layout, where 2 means centred and 4 right. An axis with
// no edge named keeps its position unless the centre flag is on.
TEST_F(Layouts2D, AlignmentPutsTheTargetOnTheModelsEdgesOrCentres) {
    const struct {
        const char *name;
        int alignment;
        BOOL center;
        Yx2DVector corner;
    } cases[] = {
        {"Center alone leaves it", 0, FALSE, {50, 50}},
        {"Center centred", 0, TRUE, {89, 44}},
        {"Top-Left", 5, FALSE, {5, 6}},
        {"Bottom-Right", 10, FALSE, {173, 82}},
        {"Left keeps the other axis", 1, FALSE, {5, 50}},
        {"Top centres the other axis", 4, TRUE, {89, 6}},
    };
    ZM2dEntity *model = Entity("model", YxRect(0, 0, 200, 100));
    for (const auto &c : cases) {
        ZM2dEntity *target = Entity("target", YxRect(50, 50, 70, 60));
        ZMBlockGraph graph(Context());
        ZMBehavior *block = graph.AddBlock("Align 2D", target);
        graph.Mirror(block);
        graph.SetObject(block, 0, model);
        graph.SetInput(block, 1, c.alignment);
        graph.SetInput<BOOL>(block, 2, c.center);
        // Margins also shift the centre. Between 5 and 200 - 7 = 193 the middle is 99, so a target
        // 20 wide starts at 89, not 90. Vertically the middle of 6 and 92 is 49, which gives 44.
        // Bottom-right is 200 - 7 - 20 = 173 and 100 - 8 - 10 = 82.
        graph.SetInput(block, 3, YxRect(5, 6, 7, 8));
        EXPECT_EQ(graph.Frame({0}), Fired{"Out"}) << c.name;
        SCOPED_TRACE(c.name);
        ExpectRect(target, YxRect(c.corner.x, c.corner.y, c.corner.x + 20, c.corner.y + 10));
    }
}

TEST_F(Layouts2D, WithoutModelAlignmentTakesTheViewAndWithoutTargetFails) {
    YxRect view;
    // The view is read from the render context, so the expectation follows whatever size the
    // context reports.
    m_Kit.RenderContext()->GetViewRect(view);
    ZM2dEntity *target = Entity("target", YxRect(50, 50, 70, 60));
    ZMBlockGraph graph(Context());
    ZMBehavior *block = graph.AddBlock("Align 2D", target);
    graph.Mirror(block);
    // The margins are not set here, and the expected rect touches the view's right and bottom
    // edges exactly, so their default is zero.
    graph.SetInput(block, 1, 10);
    graph.Frame({0});
    ExpectRect(target, YxRect(view.right - 20, view.bottom - 10, view.right, view.bottom));

    ZMBlockGraph lost(Context());
    ZMBehavior *other = lost.AddBlock("Align 2D", m_Kit.MakeObject("plain"));
    lost.Mirror(other);
    // Unlike the 2D grid and flow blocks, this one fires its output even when the target is wrong.
    // A graph has to look at the result to notice the error.
    EXPECT_EQ(lost.Frame({0}), Fired{"Out"}) << "it passes on first";
    EXPECT_EQ(ZMBlockGraph::Result(other), 0xA004);
}

TEST_F(Layouts2D, ACurveLayoutPlacesEntitiesOnTheProjectedCurve) {
    m_Kit.MakeCamera("camera", YxVector(0, 0, -10), true);
    m_Kit.RenderContext()->Render();
    ZMCurve *curve = m_Kit.MakeCurve("curve", {YxVector(-2, 0, 0), YxVector(0, 1, 2), YxVector(2, 0, 4)});
    ZM2dEntity *a = Entity("a", YxRect(0, 0, 4, 4)), *b = Entity("b", YxRect(0, 0, 4, 4));
    ZM2dEntity *c = Entity("c", YxRect(0, 0, 4, 4));
    auto *array = static_cast<ZMDataArray *>(Context().CreateObject(ZMCID_DATAARRAY, "along"));
    array->InsertColumn(-1, ZMARRAYTYPE_OBJECT, "entity");
    array->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "size", GUID_2DVECTOR);
    ZM2dEntity *members[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        array->AddRow();
        array->SetElementObject(i, 0, members[i]);
        // The sizes 6x8, 7x9 and 8x10 all differ from the starting 4x4, so the width and height
        // checks prove that the second column was applied.
        Yx2DVector size(float(6 + i), float(8 + i));
        array->SetElementValue(i, 1, &size, sizeof(size));
    }
    ZMBlockGraph graph(Context());
    ZMBehavior *block = graph.AddBlock("2D Curve Layout", curve);
    graph.Mirror(block);
    graph.SetObject(block, 0, array);
    graph.SetInput<BOOL>(block, 1, TRUE);
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"});
    ZM3dEntity *camera = static_cast<ZM3dEntity *>(m_Kit.RenderContext()->GetAttachedCamera());
    for (int i = 0; i < 3; ++i) {
        YxVector local, screen, seen;
        curve->GetLocalPos(float(i) / 2, &local);
        // The same local point is taken two ways: to the screen for the position, and into the
        // camera's frame, where z is the depth.
        m_Kit.RenderContext()->Transform(&screen, &local, curve);
        curve->Transform(&seen, &local, camera);
        ASSERT_TRUE(std::isfinite(screen.x) && std::isfinite(screen.y)) << i;
        const YxRect rect = RectOf(members[i]);
        EXPECT_FLOAT_EQ(rect.GetWidth(), float(6 + i)) << i;
        EXPECT_FLOAT_EQ(rect.GetHeight(), float(8 + i)) << i;
        // The entity is centred on the projected point, so its corner lies half its size to the
        // left and above. The middle one, 7 wide, starts 3.5 left of it.
        EXPECT_NEAR(rect.left, screen.x - float(6 + i) / 2, 1e-3) << i;
        EXPECT_NEAR(rect.top, screen.y - float(8 + i) / 2, 1e-3) << i;
        // The depth becomes an integer Z order by truncation, so points less than one unit apart
        // in depth can share a value.
        EXPECT_EQ(members[i]->GetZOrder(), int(seen.z)) << i;
    }
    EXPECT_GT(members[2]->GetZOrder(), members[0]->GetZOrder()) << "the far end lies deeper";
}

// Here a target of the wrong kind gives 0xA008, not the 0xA004 of the other 2D blocks. A missing
// or empty array counts as nothing to do and returns 0. No case fires an output or moves the
// entity.
TEST_F(Layouts2D, ACurveLayoutRefusesAnotherTargetOrASecondColumnOfAnotherType) {
    ZMCurve *curve = m_Kit.MakeCurve("curve", {YxVector(0, 0, 0), YxVector(1, 0, 0)});
    ZM2dEntity *a = Entity("a", YxRect(1, 2, 3, 4));
    ZMDataArray *wrong = Array({{a, a}});
    const struct {
        const char *name;
        ZMObject *target;
        ZMObject *array;
        int result;
    } cases[] = {
        {"not a curve", m_Kit.MakeObject("plain"), Array({{a}}), 0xA008},
        {"no array", curve, nullptr, 0},
        {"no row", curve, Array({}), 0},
        {"a second object column", curve, wrong, 0xA008},
    };
    for (const auto &c : cases) {
        ZMBlockGraph graph(Context());
        ZMBehavior *block = graph.AddBlock("2D Curve Layout", c.target);
        graph.Mirror(block);
        if (c.array)
            graph.SetObject(block, 0, c.array);
        EXPECT_EQ(graph.Frame({0}), Fired{}) << c.name;
        EXPECT_EQ(ZMBlockGraph::Result(block), c.result) << c.name;
        ExpectRect(a, YxRect(1, 2, 3, 4));
    }
}

} // namespace
