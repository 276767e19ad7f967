// "Test", "Proximity" and "Is In View Frustum", each run frame by frame in a
// small graph.

#include "LogicsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"

#include <cmath>

namespace {

using TestBlocks = LogicsFixture;

// Runs the comparison, distance and visibility blocks for single frames and checks which output
// fires and what the block stores. Comparisons build a fresh block per case from typed operands,
// selected by operators numbered 1 to 6. The proximity tests instead keep one block across steps,
// because entering and leaving a range depend on the state seen at the previous activation. The
// visibility tests set up a camera and place 3D and 2D entities inside, across and outside its
// view.
enum Operator { kEqual = 1, kNotEqual, kLess, kLessOrEqual, kGreater, kGreaterOrEqual };

// An operand of "Test": its type and value (a text for "String").
struct Value {
    ZMGUID type;
    float real = 0;
    int integer = 0;
    // A text that is not null decides how the value is fed, before the type is looked at; the
    // numeric fields are then ignored.
    const char *text = nullptr;
};

// These helpers fill the struct by position, so the order of its fields must not change without
// them.
Value Float(float iValue) {
    return {GUID_FLOAT, iValue};
}
Value Integer(int iValue) {
    return {GUID_INT, 0, iValue};
}
// Takes an int so that a test can pass a boolean with a value other than 0 or 1.
Value Boolean(int iValue) {
    return {GUID_BOOL, 0, iValue};
}
Value Text(const char *iText) {
    return {GUID_STRING, 0, 0, iText};
}

class TestBlock : public TestBlocks {
protected:
    // The operand types are set during the block's setup, before any value is fed, so each source
    // is made for the right type. Every call builds a new block, so no case sees the operands of
    // another.
    Names Compare(int iOperator, const Value &iA, const Value &iB) {
        ZMBehavior *block = NewBlock("Test", [&](ZMBehavior *b) {
            b->GetInputParameter(1)->SetGUID(iA.type);
            b->GetInputParameter(2)->SetGUID(iB.type);
        });
        SetInput(block, 0, iOperator);
        Feed(block, 1, iA);
        Feed(block, 2, iB);
        return Frame(block, {"In"});
    }
    void Feed(ZMBehavior *iBlock, int iPosition, const Value &iValue) {
        if (iValue.text)
            GraphOf(iBlock).SetText(iBlock, iPosition, iValue.text);
        else if (iValue.type == GUID_FLOAT)
            SetInput(iBlock, iPosition, iValue.real);
        else
            SetInput(iBlock, iPosition, iValue.integer);
    }
};

// The pair of types decides the comparison: two integers as integers, an integer with a float as
// floats, two texts byte by byte. When just one side is a text, the other counts as an absent
// text, which lies below every text.
TEST_F(TestBlock, ComparesByTheRowOfTheOperandsTypes) {
    const Names yes = {"True"}, no = {"False"};
    // 16777217 is 2^24 + 1, which a float rounds to 16777216, so comparing as floats would wrongly
    // find the two equal. The byte 0xE9 is 233 unsigned but negative as a signed char, and only
    // the unsigned reading puts it above "z", which is 122.
    const struct {
        int op;
        Value a, b;
        Names fired;
        const char *what;
    } cases[] = {
        {kLess, Integer(3), Float(3.5f), yes, "an integer and a float compare as floats"},
        {kEqual, Integer(3), Float(3.5f), no, "3 is not 3.5"},
        {kEqual, Integer(3), Integer(3), yes, "two integers"},
        {kGreaterOrEqual, Integer(-2), Integer(3), no, "signed integers"},
        {kEqual, Integer(16777217), Integer(16777216), no, "integers are not compared as floats"},
        {kNotEqual, Float(2.5f), Float(2.5f), no, "two floats"},
        {kLessOrEqual, Float(2.5f), Float(2.5f), yes, "less or equal on equal floats"},
        {kEqual, Boolean(5), Integer(1), yes, "a boolean counts as 0 or 1"},
        {kGreater, Text("abc"), Float(1), yes, "a text lies above an absent one"},
        {kEqual, Text("abc"), Float(1), no, "a text differs from an absent one"},
        {kLess, Integer(7), Text(""), yes, "even the empty text lies above an absent one"},
        {kLess, Text("abc"), Text("abd"), yes, "texts by their bytes"},
        {kEqual, Text("abc"), Text("abc"), yes, "equal texts"},
        {kGreater, Text("\xE9"), Text("z"), yes, "bytes compare unsigned"},
        {kGreater, Text("abcd"), Text("abc"), yes, "a longer text after its prefix"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Compare(c.op, c.a, c.b), c.fired) << c.what;
}

TEST_F(TestBlock, AnOperatorOutsideTheTableFiresNothing) {
    // 0 and 7 lie just outside the operators 1 to 6. Neither "True" nor "False" may fire for them.
    for (int op : {0, -1, 7})
        EXPECT_EQ(Compare(op, Integer(1), Integer(1)), Names{}) << op;
}

// Vectors and rectangles cannot be compared and become floats, while integers, floats, texts and
// objects keep their type.
TEST_F(TestBlock, EditingRetypesOnlyTheOperandsOfOtherTypesToFloat) {
    const struct {
        ZMGUID type;
        ZMGUID after;
    } cases[] = {{GUID_VECTOR, GUID_FLOAT},  {GUID_RECT, GUID_FLOAT},        {GUID_INT, GUID_INT},
                 {GUID_STRING, GUID_STRING}, {GUID_3DENTITY, GUID_3DENTITY}, {GUID_FLOAT, GUID_FLOAT}};
    for (const auto &c : cases) {
        ZMBehavior *block = NewBlock("Test");
        block->GetInputParameter(1)->SetGUID(c.type);
        block->GetInputParameter(2)->SetGUID(c.type);
        // The settings message goes first, while the types are still those of the case; sent after
        // the other message, it could no longer show that it leaves them alone.
        GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
        EXPECT_EQ(block->GetInputParameter(1)->GetGUID(), c.type) << "settings edits leave the types";
        GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
        EXPECT_EQ(block->GetInputParameter(1)->GetGUID(), c.after);
        EXPECT_EQ(block->GetInputParameter(2)->GetGUID(), c.after);
    }
}

class ProximityBlock : public TestBlocks {
protected:
    // A negative selection leaves the block's own setting in place. Otherwise the number is a sum
    // of bits: 1 for "In Range", 2 for "Out Range", 4 for "Enter Range" and 8 for "Exit Range".
    ZMBehavior *Watch(int iSelected = -1) {
        ZMBehavior *block = NewBlock("Proximity", [iSelected](ZMBehavior *b) {
            if (iSelected >= 0)
                ZMSetSetting(b, 1, iSelected);
        });
        GraphOf(block).SetObject(block, 1, m_A);
        GraphOf(block).SetObject(block, 2, m_B);
        return block;
    }
    // Moves only the second entity, along x. The first stays where it was made, so the distance is
    // the absolute value of the position given.
    Names At(ZMBehavior *iBlock, float iX) {
        const YxVector position(iX, 0, 0);
        m_B->SetPosition(&position);
        return Frame(iBlock, {"In"});
    }

    ZM3dEntity *m_A = m_Kit.MakeEntity("A");
    ZM3dEntity *m_B = m_Kit.MakeEntity("B");
};

// The distance limit is left at its default. The first activation has no earlier state to compare
// with, so 0.5 fires "In Range" and not "Enter Range".
TEST_F(ProximityBlock, FiresEnterAndExitOnlyOnAChangeSeenBetweenActivations) {
    ZMBehavior *block = Watch();
    // The step from 0.5 to 3 fires "Exit Range" once, then "Out Range" while it stays there.
    // Position -0.9 is 0.9 away and enters again, and a distance of exactly 1 already counts as
    // outside.
    const struct {
        float x;
        const char *fired;
    } steps[] = {{0.5f, "In Range"},     {0.5f, "In Range"},  {3, "Exit Range"}, {3, "Out Range"},
                 {-0.9f, "Enter Range"}, {-0.9f, "In Range"}, {1, "Exit Range"}};
    for (const auto &s : steps) {
        EXPECT_EQ(At(block, s.x), Names{s.fired}) << s.x;
        EXPECT_FLOAT_EQ(GraphOf(block).Output<float>(0), std::fabs(s.x));
    }
}

TEST_F(ProximityBlock, AtFirstOutOfRangeFiresOutRange) {
    EXPECT_EQ(At(Watch(), 2), Names{"Out Range"});
}

// The outputs appear in the order of the bits, and "Else" is added whenever at least one event is
// not selected. So 15 has no "Else", and 0 has nothing but "Else".
TEST_F(ProximityBlock, TheSettingRebuildsTheOutputsWithElse) {
    const struct {
        int selected;
        Names outputs;
    } cases[] = {
        {1 | 4, {"In Range", "Enter Range", "Else"}},
        {1 | 2, {"In Range", "Out Range"}},
        {2 | 8, {"Out Range", "Exit Range", "Else"}},
        {15, {"In Range", "Out Range", "Enter Range", "Exit Range"}},
        {0, {"Else"}},
    };
    for (const auto &c : cases) {
        ZMBehavior *block = Watch(c.selected);
        Names outputs;
        for (int i = 0; i < block->GetOutputCount(); ++i)
            outputs.push_back(block->GetOutput(i)->GetName());
        EXPECT_EQ(outputs, c.outputs) << c.selected;
    }
}

// The block follows the range even when an event has no output. Moving to 3 would be an exit,
// which is not selected, so "Else" fires; the return to 0.5 is still recognised as an entry.
TEST_F(ProximityBlock, AnUnselectedEventFiresElse) {
    ZMBehavior *block = Watch(1 | 4);
    const struct {
        float x;
        const char *fired;
    } steps[] = {{0.5f, "In Range"}, {3, "Else"}, {3, "Else"}, {0.5f, "Enter Range"}};
    for (const auto &s : steps)
        EXPECT_EQ(At(block, s.x), Names{s.fired}) << s.x;
}

TEST_F(ProximityBlock, WithBarycenterTheMeshesCentresCount) {
    // The box reaches from 4 to 6 along x, so its centre lies 5 away from the entity's own
    // position.
    ZMMesh *offset = m_Kit.MakeBoxMesh("Offset", YxBbox(YxVector(4, -1, -1), YxVector(6, 1, 1)));
    m_B->SetCurrentMesh(offset);
    ZMBehavior *block = Watch();
    SetInput<BOOL>(block, 3, TRUE);
    EXPECT_EQ(At(block, 0), Names{"Out Range"}) << "the box lies 5 away";
    EXPECT_FLOAT_EQ(GraphOf(block).Output<float>(0), 5);
    SetInput<BOOL>(block, 3, FALSE);
    // The previous activation was out of range, so switching to the positions, now at distance 0,
    // counts as entering although nothing has moved.
    EXPECT_EQ(At(block, 0), Names{"Enter Range"}) << "the positions meet";
}

class FrustumBlock : public ::testing::Test, public LogicsKit {
protected:
    // Only the input and render options are replaced; the modules are taken from the usual options
    // so that the same blocks are available.
    FrustumBlock()
        : LogicsKit({.modules = LogicsOptions().modules,
                     .input = ZMBlockTestInput::None,
                     .render = ZMBlockTestRender::Recording}) {
        // The camera stands at z = -5 and looks along positive z: the entity at z = 5 must be in
        // view, and the one at z = -20 lies behind it.
        m_Kit.MakeCamera("Camera", YxVector(0, 0, -5), true);
    }
    ZMBehavior *Look(ZMObject *iObject) {
        ZMBehavior *block = NewBlock("Is In View Frustum");
        GraphOf(block).SetObject(block, 0, iObject);
        return block;
    }
    // The cast relies on the class id to create a 2D entity.
    ZM2dEntity *Flat(const YxRect &iRect) {
        auto *flat = static_cast<ZM2dEntity *>(Context().CreateObject(ZMCID_2DENTITY, "Flat"));
        flat->SetRect(iRect);
        return flat;
    }
};

// Four floats in the order of the block's rectangle output, read in its place. The defaulted
// comparison is exact and lets the test macros compare two of them.
struct Rect {
    float left, top, right, bottom;
    bool operator==(const Rect &) const = default;
};

TEST_F(FrustumBlock, A3DEntityInFrontIsInsideAndOneBehindOutside) {
    ZMMesh *box = m_Kit.MakeBoxMesh("Box", YxBbox(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f)));
    ZMBehavior *front = Look(m_Kit.MakeEntity("Front", YxVector(0, 0, 5), nullptr, box));
    EXPECT_EQ(Frame(front, {"In"}), Names{"Inside"});
    EXPECT_TRUE(GraphOf(front).Output<BOOL>(1)) << "fully inside";
    // The box is one unit wide, so here it covers x from 2 to 3 and the border of the view cuts
    // through it. It still fires "Inside"; only the second output tells crossing from fully
    // inside.
    ZMBehavior *edge = Look(m_Kit.MakeEntity("Edge", YxVector(2.5f, 0, 5), nullptr, box));
    EXPECT_EQ(Frame(edge, {"In"}), Names{"Inside"}) << "crossing the border";
    EXPECT_FALSE(GraphOf(edge).Output<BOOL>(1));
    ZMBehavior *behind = Look(m_Kit.MakeEntity("Behind", YxVector(0, 0, -20), nullptr, box));
    EXPECT_EQ(Frame(behind, {"In"}), Names{"Outside"});
}

TEST_F(FrustumBlock, A2DEntityIsClassifiedAgainstTheViewRectangle) {
    // The second rectangle starts in the view at 50 and ends beyond its right border at 80, so it
    // fires "Inside" without being fully inside.
    const struct {
        YxRect rect;
        const char *fired;
        BOOL fully;
    } cases[] = {{YxRect(10, 10, 20, 20), "Inside", TRUE},
                 {YxRect(50, 10, 80, 20), "Inside", FALSE},
                 {YxRect(100, 100, 120, 120), "Outside", FALSE}};
    for (const auto &c : cases) {
        ZMBehavior *block = Look(Flat(c.rect));
        EXPECT_EQ(Frame(block, {"In"}), Names{c.fired}) << c.rect.left;
        EXPECT_EQ(GraphOf(block).Output<BOOL>(1), c.fully) << c.rect.left;
        if (c.fully) {
            // These are the coordinates of the first row, the only one that is fully inside, so
            // the two have to be changed together.
            EXPECT_EQ(GraphOf(block).Output<Rect>(0), (Rect{10, 10, 20, 20}));
        }
    }
}

TEST_F(FrustumBlock, AnOlderBlockGetsTheExtentsAsTwoCorners) {
    // The older layout has two 2D vectors where the current block has a rectangle and a flag. The
    // version and both types are set in the setup, before the block first runs.
    ZMBehavior *block = NewBlock("Is In View Frustum", [](ZMBehavior *b) {
        b->SetVersion(0x00020000);
        b->GetOutputParameter(0)->SetGUID(GUID_2DVECTOR);
        b->GetOutputParameter(1)->SetGUID(GUID_2DVECTOR);
    });
    GraphOf(block).SetObject(block, 0, Flat(YxRect(10, 12, 20, 22)));
    EXPECT_EQ(Frame(block, {"In"}), Names{"Inside"});
    // The first corner is left and top, the second right and bottom. The x and y values differ in
    // each, so swapped coordinates would show.
    EXPECT_EQ(GraphOf(block).Output<Yx2DVector>(0), Yx2DVector(10, 12));
    EXPECT_EQ(GraphOf(block).Output<Yx2DVector>(1), Yx2DVector(20, 22));
}

// A plain object has no place in the view, so neither "Inside" nor "Outside" may fire.
TEST_F(FrustumBlock, AnObjectThatIsNoEntityFiresNothing) {
    EXPECT_EQ(Frame(Look(m_Kit.MakeObject("Plain")), {"In"}), Names{});
}

} // namespace
