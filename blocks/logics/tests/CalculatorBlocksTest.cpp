// The calculator blocks other than the expression calculator, each run
// frame by frame in a small graph.

#include "LogicsFixture.h"
#include "blocks/logics/LogicsLibrary.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMUtilities.h"
#include "foundation/math/YxRandom.h"
#include "foundation/math/YxVector.h"

#include <cstdint>

namespace {

using CalculatorBlocks = LogicsFixture;

// Read straight from the value of a parameter output, so the four floats must stay in this order
// with nothing added. The defaulted operator== compares them exactly.
struct Rect {
    float left, top, right, bottom;
    bool operator==(const Rect &) const = default;
};

// Max comes before min, matching the order in which box outputs are read.
struct Box {
    YxVector max, min;
};

struct Vector2 {
    float x, y;
    bool operator==(const Vector2 &) const = default;
};

bool Contains(const std::vector<std::string> &iLines, const std::string &iPiece) {
    return std::any_of(iLines.begin(), iLines.end(),
                       [&](const std::string &line) { return line.find(iPiece) != std::string::npos; });
}

// The limits belong to the middle exit despite its name: with bounds 1 and 3, X = 1 and X = 3
// leave by "MIN < X < MAX". Outside them the output is the nearer bound, so 0 gives 1 and 5 gives
// 3.
TEST_F(CalculatorBlocks, ThresholdClampsAndLeavesByTheMatchingExit) {
    const struct {
        float x;
        const char *exit;
        float written;
    } cases[] = {{0, "X < MIN", 1},
                 {5, "X > MAX", 3},
                 {1, "MIN < X < MAX", 1},
                 {3, "MIN < X < MAX", 3},
                 {2, "MIN < X < MAX", 2}};
    ZMBehavior *block = NewBlock("Threshold");
    SetInput(block, 1, 1.0f);
    SetInput(block, 2, 3.0f);
    for (const auto &c : cases) {
        SetInput(block, 0, c.x);
        EXPECT_EQ(Frame(block, {"In"}), Names{c.exit}) << c.x;
        EXPECT_EQ(GraphOf(block).Output<float>(0), c.written) << c.x;
    }
}

// Each step depends on the value stored by the one before, starting from 0. Going from 2 to 5
// gives a delta of 3 and an OldX of 2; repeating 5 gives a delta of 0 but leaves OldX at 2.
TEST_F(CalculatorBlocks, VariationOfAFloatLeavesOldXWhenNothingChanged) {
    ZMBehavior *block = NewBlock("Variation");
    ZMBlockGraph &graph = GraphOf(block);
    const struct {
        float x;
        const char *exit;
        float delta, oldX;
    } steps[] = {{2, "Change", 2, 0}, {2, "No Change", 0, 0}, {5, "Change", 3, 2}, {5, "No Change", 0, 2}};
    for (const auto &s : steps) {
        SetInput(block, 0, s.x);
        EXPECT_EQ(Frame(block, {"In"}), Names{s.exit}) << s.x;
        EXPECT_EQ(graph.Output<float>(0), s.delta) << s.x;
        EXPECT_EQ(graph.Output<float>(1), s.oldX) << s.x;
    }
    // Input 1 is the reset value. Storing it fires no exit, so it shows only in the next run,
    // where an X of 9 counts as unchanged.
    SetInput(block, 1, 9.0f);
    EXPECT_EQ(Frame(block, {"Reset"}), Names{}) << "a reset fires nothing";
    SetInput(block, 0, 9.0f);
    EXPECT_EQ(Frame(block, {"In"}), Names{"No Change"}) << "the reset value was stored";
}

// Vectors behave the other way round from floats: a change leaves OldX at zero, and the unchanged
// second run writes the stored (1, 2, 3) to it. Merging the two paths would break one of these
// tests.
TEST_F(CalculatorBlocks, VariationOfAVectorWritesOldXWhenNothingChanged) {
    ZMBehavior *block = NewBlock("Variation", [](ZMBehavior *b) {
        b->GetInputParameter(0)->SetGUID(GUID_VECTOR);
        b->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    });
    ZMBlockGraph &graph = GraphOf(block);
    ASSERT_EQ(block->GetOutputParameter(1)->GetGUID(), GUID_VECTOR);
    ASSERT_EQ(block->GetLocalParameter(0)->GetGUID(), GUID_VECTOR);
    SetInput(block, 0, YxVector(1, 2, 3));
    EXPECT_EQ(Frame(block, {"In"}), Names{"Change"});
    EXPECT_EQ(graph.Output<YxVector>(0), YxVector(1, 2, 3));
    EXPECT_EQ(graph.Output<YxVector>(1), YxVector(0, 0, 0)) << "a change leaves OldX";
    EXPECT_EQ(Frame(block, {"In"}), Names{"No Change"});
    EXPECT_EQ(graph.Output<YxVector>(0), YxVector(0, 0, 0));
    EXPECT_EQ(graph.Output<YxVector>(1), YxVector(1, 2, 3));
}

class BezierTransform : public LogicsFixture {
protected:
    // The curve input gets a fresh 2D curve parameter as its direct source. Its default shape is a
    // line, which the tests below rely on when they expect Y to follow X in proportion.
    ZMBehavior *NewTransform() {
        ZMBehavior *block = NewBlock("Bezier Transform");
        block->GetInputParameter(1)->SetDirectSource(Context().CreateParameterLocal("Linear", GUID_2DCURVE));
        return block;
    }
    float Y(ZMBehavior *iBlock, float iX) {
        SetInput(iBlock, 0, iX);
        EXPECT_EQ(Frame(iBlock, {"In"}), Names{"Out"});
        return GraphOf(iBlock).Output<float>(0);
    }
};

// The default bounds run from 0 to 1 on both axes. An X outside them is clamped, so -0.5 gives 0
// and 3 gives 1.
TEST_F(BezierTransform, TheDefaultBoundsAndALineGiveYEqualToXClamped) {
    ZMBehavior *block = NewTransform();
    const float cases[][2] = {{-0.5f, 0}, {0, 0}, {0.25f, 0.25f}, {0.8f, 0.8f}, {1, 1}, {3, 1}};
    for (const auto &c : cases)
        EXPECT_NEAR(Y(block, c[0]), c[1], 1e-5f) << c[0];
}

// X = 15 lies halfway between 10 and 20, so Y is halfway between 0 and 100; X = 30 is clamped to
// the upper bound. Clearing the setting must bring back the single rectangle pin at index 2.
TEST_F(BezierTransform, FourFloatsReplaceTheRectangle) {
    ZMBehavior *block = NewTransform();
    GraphOf(block).SetSetting(block, 0, BOOL(TRUE));
    ASSERT_EQ(DescribePins(block), "In|Out|X,Progression Curve,Min X,Max X,Min Y,Max Y|Y");
    EXPECT_EQ(block->GetInputParameter(2)->GetGUID(), GUID_FLOAT);
    SetInput(block, 2, 10.0f);
    SetInput(block, 3, 20.0f);
    SetInput(block, 4, 0.0f);
    SetInput(block, 5, 100.0f);
    EXPECT_NEAR(Y(block, 15), 50, 1e-3f);
    EXPECT_NEAR(Y(block, 30), 100, 1e-3f);
    GraphOf(block).SetSetting(block, 0, BOOL(FALSE));
    EXPECT_EQ(DescribePins(block), "In|Out|X,Progression Curve,Boundaries|Y");
    EXPECT_EQ(block->GetInputParameter(2)->GetGUID(), GUID_RECT);
}

// The -7 is put in the output by hand so that a write could be seen. Without a curve the block
// still fires "Out" but must leave it there.
TEST_F(BezierTransform, NoCurveWritesNothing) {
    ZMBehavior *block = NewBlock("Bezier Transform");
    const float unwritten = -7;
    block->SetOutputParameterValue(0, &unwritten, sizeof(unwritten));
    SetInput(block, 0, 0.5f);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(GraphOf(block).Output<float>(0), -7);
}

// A speed of 90 becomes 1.8 in one frame, so the fixture's default frame lasts 20 ms. In this
// block the outputs lead: editing them makes the inputs match in number and type, and an int
// output is turned into a float.
TEST_F(CalculatorBlocks, PerSecondScalesByTheFrameTime) {
    ZMBehavior *block = NewBlock("Per Second");
    SetInput(block, 0, 90.0f);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_FLOAT_EQ(GraphOf(block).Output<float>(0), 1.8f);
    ZMBehavior *vector = NewBlock("Per Second", [](ZMBehavior *b) {
        b->GetOutputParameter(0)->SetGUID(GUID_VECTOR);
        b->CreateOutputParameter("pOut 1", GUID_INT);
        b->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    });
    EXPECT_EQ(DescribePins(vector), "In|Out|pIn 0,pIn 1|pOut 0,pOut 1");
    EXPECT_EQ(vector->GetInputParameter(0)->GetGUID(), GUID_VECTOR);
    EXPECT_EQ(vector->GetOutputParameter(1)->GetGUID(), GUID_FLOAT) << "an integer speed becomes a float";
    SetInput(vector, 0, YxVector(50, -100, 0));
    m_Loop.SetStep(10);
    Frame(vector, {"In"});
    // The vector comparison is exact, so the factor is computed as milliseconds times 0.001f; a
    // literal 0.01f could differ in its last bit.
    const float factor = 10.0f * 0.001f;
    EXPECT_EQ(GraphOf(vector).Output<YxVector>(0), YxVector(50 * factor, -100 * factor, 0));
}

class Components : public LogicsFixture {
protected:
    // A block whose compound side has the type, in the mode.
    ZMBehavior *NewComponents(const char *iName, ZMGUID iType, int iMode) {
        // The compound is output 0 of Set Component but input 0 of Get Component, so the name
        // decides which pin is retyped. The callback then shapes the component pins on the other
        // side.
        const bool set = std::strcmp(iName, "Set Component") == 0;
        ZMBehavior *block = NewBlock(iName, [&](ZMBehavior *b) {
            if (set)
                b->GetOutputParameter(0)->SetGUID(iType);
            else
                b->GetInputParameter(0)->SetGUID(iType);
            b->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
        });
        block->SetLocalParameterValue(0, &iMode, sizeof(iMode));
        return block;
    }
};

// The compound's type sets both the number and the types of the component pins. The counts are
// asserted first because the loop indexes the pins by them. Pin names count from 1, so index 3 is
// "Component 4".
TEST_F(Components, EditingShapesTheComponentsAfterTheType) {
    const struct {
        ZMGUID type;
        std::vector<ZMGUID> components;
    } cases[] = {{GUID_COLOR, {GUID_FLOAT, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT}},
                 {GUID_EULERANGLES, {GUID_ANGLE, GUID_ANGLE, GUID_ANGLE}},
                 {GUID_2DVECTOR, {GUID_FLOAT, GUID_FLOAT}},
                 {GUID_RECT, {GUID_2DVECTOR, GUID_2DVECTOR}},
                 {GUID_BOX, {GUID_VECTOR, GUID_VECTOR}}};
    for (const auto &c : cases) {
        ZMBehavior *set = NewComponents("Set Component", c.type, 1);
        ZMBehavior *get = NewComponents("Get Component", c.type, 1);
        ASSERT_EQ(set->GetInputParameterCount(), int(c.components.size()));
        ASSERT_EQ(get->GetOutputParameterCount(), int(c.components.size()));
        for (size_t i = 0; i < c.components.size(); ++i) {
            EXPECT_EQ(set->GetInputParameter(int(i))->GetGUID(), c.components[i]) << i;
            EXPECT_EQ(get->GetOutputParameter(int(i))->GetGUID(), c.components[i]) << i;
        }
    }
    ZMBehavior *color = NewComponents("Set Component", GUID_COLOR, 1);
    EXPECT_STREQ(color->GetInputParameter(3)->GetName(), "Component 4");
}

// The mode says what the two components mean: two corners in mode 1, a corner and a size in mode
// 2, a centre and a half size in mode 3. With a = (1, 2, 3) and b = (1, 1, 2), mode 3 gives max
// (2, 3, 5) and min (0, 1, 1).
TEST_F(Components, BoxesAndRectanglesGoBothWaysInEveryMode) {
    const YxVector a(1, 2, 3), b(1, 1, 2);
    const struct {
        int mode;
        YxVector max, min;
    } boxes[] = {{1, b, a}, {2, YxVector(2, 3, 5), a}, {3, YxVector(2, 3, 5), YxVector(0, 1, 1)}};
    for (const auto &c : boxes) {
        SCOPED_TRACE(c.mode);
        ZMBehavior *set = NewComponents("Set Component", GUID_BOX, c.mode);
        SetInput(set, 0, a);
        SetInput(set, 1, b);
        EXPECT_EQ(Frame(set, {"In"}), Names{"Out"});
        const Box box = GraphOf(set).Output<Box>(0);
        EXPECT_EQ(box.max, c.max);
        EXPECT_EQ(box.min, c.min);
        ZMBehavior *get = NewComponents("Get Component", GUID_BOX, c.mode);
        SetInput(get, 0, box);
        EXPECT_EQ(Frame(get, {"In"}), Names{"Out"});
        EXPECT_EQ(GraphOf(get).Output<YxVector>(0), a);
        EXPECT_EQ(GraphOf(get).Output<YxVector>(1), b);
    }
    const Vector2 p{2, 4}, q{2, 1};
    // Rectangles follow the same modes. Mode 2 adds the size (2, 1) to the corner (2, 4), giving
    // right 4 and bottom 5; mode 3 goes both ways from that point, giving 0, 3, 4, 5.
    const struct {
        int mode;
        Rect rect;
    } rects[] = {{1, {2, 4, 2, 1}}, {2, {2, 4, 4, 5}}, {3, {0, 3, 4, 5}}};
    for (const auto &c : rects) {
        SCOPED_TRACE(c.mode);
        ZMBehavior *set = NewComponents("Set Component", GUID_RECT, c.mode);
        SetInput(set, 0, p);
        SetInput(set, 1, q);
        Frame(set, {"In"});
        EXPECT_EQ(GraphOf(set).Output<Rect>(0), c.rect);
        ZMBehavior *get = NewComponents("Get Component", GUID_RECT, c.mode);
        SetInput(get, 0, c.rect);
        Frame(get, {"In"});
        EXPECT_EQ(GraphOf(get).Output<Vector2>(0), p);
        EXPECT_EQ(GraphOf(get).Output<Vector2>(1), q);
    }
}

// The colour can be read back as a Rect because both are four floats. Get Component is made
// without choosing a type, so its default compound must be a 3D vector.
TEST_F(Components, PlainCompoundsTakeTheirComponentsInOrder) {
    ZMBehavior *set = NewComponents("Set Component", GUID_COLOR, 1);
    for (int i = 0; i < 4; ++i)
        SetInput(set, i, 0.25f * float(i + 1));
    Frame(set, {"In"});
    EXPECT_EQ(GraphOf(set).Output<Rect>(0), (Rect{0.25f, 0.5f, 0.75f, 1}));
    ZMBehavior *get = NewBlock("Get Component");
    SetInput(get, 0, YxVector(7, 8, 9));
    Frame(get, {"In"});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GraphOf(get).Output<float>(i), float(7 + i));
}

// The old version number, a removed mode and two other locals imitate an older block. The load
// must put the mode first, as a setting with value 1. Set Component drops the two old locals,
// leaving 1, while Get Component keeps them, making 3.
TEST_F(Components, AnOlderBehaviorGetsTheModeAtLoad) {
    const struct {
        const char *name;
        int locals;
    } cases[] = {{"Set Component", 1}, {"Get Component", 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ZMBehavior *block = NewBlock(c.name);
        block->SetVersion(0x00010000);
        ZMDestroyObject(block->RemoveLocalParameter(0));
        block->CreateLocalParameter("Old", GUID_INT);
        block->CreateLocalParameter("Older", GUID_INT);
        block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
        ASSERT_EQ(block->GetLocalParameterCount(), c.locals) << "Set Component keeps only the mode";
        EXPECT_STREQ(block->GetLocalParameter(0)->GetName(), "Rectangle/Box Mode");
        EXPECT_EQ(block->GetLocalParameter(0)->GetGUID(), ZM_RECTANGLEMODE_GUID);
        EXPECT_TRUE(block->IsLocalParameterSetting(0));
        EXPECT_EQ(GraphOf(block).Local<int>(block, 0), 1);
    }
    ZMBehavior *current = NewBlock("Get Component");
    current->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
    EXPECT_EQ(current->GetLocalParameterCount(), 1) << "a current behavior has its mode";
}

// In the first block the editing callback adds an output for the extra input. The second skips
// that callback, so it has two inputs and one output; it must copy nothing, fire nothing and
// report to the console.
TEST_F(CalculatorBlocks, IdentityCopiesOrFailsOnUnequalCounts) {
    ZMBehavior *block = NewBlock("Identity", [](ZMBehavior *b) {
        b->CreateInputParameter("pIn 1", GUID_VECTOR);
        b->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    });
    ASSERT_EQ(DescribePins(block), "In|Out|pIn 0,pIn 1|pOut 0,pOut 1");
    EXPECT_EQ(block->GetOutputParameter(1)->GetGUID(), GUID_VECTOR);
    SetInput(block, 0, 4.5f);
    SetInput(block, 1, YxVector(1, 2, 3));
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(GraphOf(block).Output<float>(0), 4.5f);
    EXPECT_EQ(GraphOf(block).Output<YxVector>(1), YxVector(1, 2, 3));

    ZMBehavior *unequal =
        NewBlock("Identity", [](ZMBehavior *b) { b->CreateInputParameter("extra", GUID_FLOAT); });
    SetInput(unequal, 0, 8.0f);
    Context().ClearConsole();
    EXPECT_EQ(Frame(unequal, {"In"}), Names{});
    EXPECT_TRUE(Contains(Context().GetConsoleTexts(), "Wrong number of Input/Output parameters"));
    EXPECT_EQ(GraphOf(unequal).Output<float>(0), 0) << "nothing copied";
}

// The version decides the output: 12.5 ms stays 12.5 in a current block and becomes 12 in an older
// one. The version has to be set before the load callback, which turns the block to the old form.
TEST_F(CalculatorBlocks, GetDeltaTimeWritesFloatOrWholeMilliseconds) {
    m_Loop.SetStep(12.5f);
    ZMBehavior *current = NewBlock("Get Delta Time");
    EXPECT_EQ(Frame(current, {"In"}), Names{"Out"});
    EXPECT_EQ(GraphOf(current).Output<float>(0), 12.5f);
    ZMBehavior *older = NewBlock("Get Delta Time", [](ZMBehavior *b) {
        b->SetVersion(0x00010000);
        b->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
    });
    Frame(older, {"In"});
    EXPECT_EQ(GraphOf(older).Output<int>(0), 12);
}

class RandomBlock : public LogicsFixture {
protected:
    ZMBehavior *NewRandom(ZMGUID iType) {
        return NewBlock("Random", [iType](ZMBehavior *b) {
            b->GetOutputParameter(0)->SetGUID(iType);
            b->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
        });
    }
    // The next draws of the shared generator, which the test then replays.
    std::vector<int> Draws(DWORD iSeed, int iCount) {
        // Seeding twice with the same value makes the block's later draws repeat the returned
        // ones. This holds only while nothing else draws from the shared generator between this
        // call and the frames.
        YxSrand(iSeed);
        std::vector<int> draws;
        for (int i = 0; i < iCount; ++i)
            draws.push_back(YxRand());
        YxSrand(iSeed);
        return draws;
    }
};

// Draws runs once, before the first frame, so each frame matches the next element. The value is
// min + r * (max - min) / 32768. For the wide limits the difference is 4000000000, too much for a
// 32-bit int, hence the 64-bit arithmetic; r = 16384 gives exactly 0.
TEST_F(RandomBlock, FloatsAndIntegersFollowTheSequence) {
    ZMBehavior *floats = NewRandom(GUID_FLOAT);
    SetInput(floats, 0, 10.0f);
    SetInput(floats, 1, 20.0f);
    for (int r : Draws(7, 5)) {
        Frame(floats, {"In"});
        EXPECT_EQ(GraphOf(floats).Output<float>(0), 10.0f + float(r) * 10.0f / 32768.0f);
    }
    ZMBehavior *wide = NewRandom(GUID_INT);
    ASSERT_EQ(wide->GetInputParameter(0)->GetGUID(), GUID_INT);
    SetInput(wide, 0, -2000000000);
    SetInput(wide, 1, 2000000000);
    for (int r : Draws(11, 5)) {
        Frame(wide, {"In"});
        EXPECT_EQ(GraphOf(wide).Output<int>(0), int(-2000000000 + int64_t(r) * 4000000000LL / 32768)) << r;
    }
}

// With limits 0 and 10 a draw of 32767 gives 9. The final check wants 0 to 9 at least once each
// and leaves out the slot for 10. The ASSERT ends the test before a value outside the range could
// index `seen`.
TEST_F(RandomBlock, AnIntegerNeverReachesMax) {
    ZMBehavior *block = NewRandom(GUID_INT);
    SetInput(block, 0, 0);
    SetInput(block, 1, 10);
    std::vector<int> seen(11);
    for (int i = 0; i < 2000; ++i) {
        Frame(block, {"In"});
        const int value = GraphOf(block).Output<int>(0);
        ASSERT_TRUE(value >= 0 && value < 10) << value;
        ++seen[value];
    }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end() - 1, [](int n) { return n > 0; }));
}

// Each frame uses four draws, in the order left, top, right, bottom. Left and right run in
// opposite directions, so they can cross and must then be swapped: draws of 24576 for both give
// 7.5 and 2.5, which come out as left 2.5 and right 7.5.
TEST_F(RandomBlock, ARectangleComesOutNormalised) {
    ZMBehavior *block = NewRandom(GUID_RECT);
    SetInput(block, 0, Rect{0, 10, 10, 0});
    SetInput(block, 1, Rect{10, 0, 0, 10});
    const std::vector<int> r = Draws(3, 4 * 50);
    for (size_t i = 0; i < r.size(); i += 4) {
        Frame(block, {"In"});
        float v[4];
        const float low[4] = {0, 10, 10, 0}, high[4] = {10, 0, 0, 10};
        for (int k = 0; k < 4; ++k)
            v[k] = low[k] + float(r[i + k]) * (high[k] - low[k]) / 32768.0f;
        const Rect expected{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
                            std::max(v[1], v[3])};
        EXPECT_EQ(GraphOf(block).Output<Rect>(0), expected);
    }
}

// Retyping the max input without the editing callback leaves it at odds with the vector min and
// output. The block must then leave the output at its zero vector.
TEST_F(RandomBlock, LimitsOfAnotherTypeWriteNothing) {
    ZMBehavior *block = NewRandom(GUID_VECTOR);
    block->GetInputParameter(1)->SetGUID(GUID_FLOAT);
    SetInput(block, 0, YxVector(1, 1, 1));
    SetInput(block, 1, 2.0f);
    Frame(block, {"In"});
    EXPECT_EQ(GraphOf(block).Output<YxVector>(0), YxVector(0, 0, 0));
}

// The setting decides which component pins exist. Components without a pin pass through, so X and
// Y change and the 3 stays. Changing the setting later rebuilds the pins at once.
TEST_F(CalculatorBlocks, ModifyComponentMakesPinsForTheChosenComponents) {
    ZMBehavior *block =
        NewBlock("Modify Component", [](ZMBehavior *b) { ZMSetSetting(b, 0, ZMDWORD(0x70000005)); });
    ASSERT_EQ(DescribePins(block), "In|Out|Vin,X,Y|Vout");
    SetInput(block, 0, YxVector(1, 2, 3));
    SetInput(block, 1, 10.0f);
    SetInput(block, 2, 20.0f);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(GraphOf(block).Output<YxVector>(0), YxVector(10, 20, 3));
    ZMSetSetting(block, 0, ZMDWORD(0x70000010));
    EXPECT_EQ(DescribePins(block), "In|Out|Vin,Z|Vout");
}

// A string type is refused with a beep and one message, and the pin falls back to a vector. The
// whole console is compared, so it has to be cleared first. A colour is accepted and carries over
// to the output.
TEST_F(CalculatorBlocks, ModifyComponentTurnsAnUnsupportedInputIntoAVector) {
    ZMBehavior *block = NewBlock("Modify Component");
    Context().ClearConsole();
    block->GetInputParameter(0)->SetGUID(GUID_STRING);
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_EQ(Context().GetConsoleTexts(),
              std::vector<std::string>{"Modify Component : type set to parameter input not allowed"});
    EXPECT_EQ(block->GetInputParameter(0)->GetGUID(), GUID_VECTOR);
    EXPECT_TRUE(Context().GetConsoleLines().back().beep);
    block->GetInputParameter(0)->SetGUID(GUID_COLOR);
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_EQ(GraphOf(block).Local<ZMDWORD>(block, 0), 0x30000000u) << "the colour's tag alone";
    EXPECT_EQ(block->GetOutputParameter(0)->GetGUID(), GUID_COLOR);
}

} // namespace
