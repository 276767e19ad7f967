// The 3D layout blocks in small graphs, their positions against the
// formulas of their layouts evaluated here, and the turn along a direction
// checked by numpy.

#include "blocks/interface/InterfaceLibrary.h"
#include "blocks/interface/LayoutTextBlocks_internal.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMGroup.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "platform/testing/PythonOracle.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCurve.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Fired = std::vector<std::string>;

// Position and scale differ on every axis, so a formula that mixes up two axes gives a wrong
// number. The expectations use the scale as the half-size of the model's box, which here spans x
// from -3 to 5, y from -1 to 5 and z from 1 to 5.
const YxVector kModelAt(1, 2, 3);
const YxVector kModelScale(4, 3, 2);

YxVector PositionOf(ZM3dEntity *iEntity) {
    YxVector position;
    iEntity->GetPosition(&position);
    return position;
}

void ExpectAt(ZM3dEntity *iEntity, const YxVector &iExpected) {
    const YxVector at = PositionOf(iEntity);
    EXPECT_NEAR(at.x, iExpected.x, 1e-4) << iEntity->GetName();
    EXPECT_NEAR(at.y, iExpected.y, 1e-4) << iEntity->GetName();
    EXPECT_NEAR(at.z, iExpected.z, 1e-4) << iEntity->GetName();
}

// Direction and up are enough: with both equal, the third axis of an orthonormal frame of the same
// handedness is equal too.
void ExpectOrientedLike(ZM3dEntity *iEntity, ZM3dEntity *iModel) {
    YxVector dir, up, modelDir, modelUp;
    iEntity->GetOrientation(&dir, &up);
    iModel->GetOrientation(&modelDir, &modelUp);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(dir[i], modelDir[i], 1e-4) << iEntity->GetName();
        EXPECT_NEAR(up[i], modelUp[i], 1e-4) << iEntity->GetName();
    }
}

class Layouts3D : public ::testing::Test {
protected:
    Layouts3D()
        : m_Kit({.modules = {{"Interface", 2, Interface::ZMGetPluginInfo,
                              Interface::RegisterBehaviorDeclarations}}}) {}
    ZMTestContext &Context() { return m_Kit.Context(); }

    // The model is turned by 0.4 about y, yet the expected positions below add their offsets to
    // its position along the unturned axes. The turn shows only in the orientation the members
    // take over.
    ZM3dEntity *Model() {
        ZM3dEntity *model = m_Kit.MakeEntity("model", kModelAt);
        model->SetScale(&kModelScale, FALSE, FALSE);
        const YxVector axis(0, 1, 0);
        model->Rotate(&axis, 0.4f);
        return model;
    }
    // Members start at (-50, -50, -50), far outside the model's box, so an entity that was never
    // placed is easy to tell. The failure tests rely on this same point to show that nothing
    // moved.
    ZM3dEntity *Member(const char *iName, const YxVector &iScale) {
        ZM3dEntity *entity = m_Kit.MakeEntity(iName, YxVector(-50, -50, -50));
        entity->SetScale(&iScale, FALSE, FALSE);
        return entity;
    }
    // The column count is read from the first row, so at least one row must be given, and no later
    // row may be longer than it. A null leaves its cell empty.
    ZMDataArray *Layer(const std::vector<std::vector<ZMObject *>> &iRows) {
        auto *array = static_cast<ZMDataArray *>(Context().CreateObject(ZMCID_DATAARRAY, "layer"));
        for (size_t c = 0; c < iRows[0].size(); ++c)
            array->InsertColumn(-1, ZMARRAYTYPE_OBJECT, ("c" + std::to_string(c)).c_str());
        for (size_t r = 0; r < iRows.size(); ++r) {
            array->AddRow();
            for (size_t c = 0; c < iRows[r].size(); ++c)
                array->SetElementObject(int(r), int(c), iRows[r][c]);
        }
        return array;
    }
    // A graph of one layout block acting on the target with the model as its first input.
    ZMBehavior *Run(ZMBlockGraph &ioGraph, const char *iName, ZMObject *iTarget, ZMObject *iModel) {
        ZMBehavior *block = ioGraph.AddBlock(iName, iTarget);
        ioGraph.Mirror(block);
        if (iModel)
            ioGraph.SetObject(block, 0, iModel);
        return block;
    }

    ZMBlockTestContext m_Kit;
};

// Each array in the group is one layer in depth and is divided into its own rows and columns. The
// first layer has empty cells, which must still take up room: b belongs in the third column
// although the second is empty.
TEST_F(Layouts3D, AGridPutsEachLayerOfArraysInCellsOfTheModelsBox) {
    ZM3dEntity *model = Model();
    ZM3dEntity *a = Member("a", YxVector(1, 1, 1)), *b = Member("b", YxVector(1, 1, 1));
    ZM3dEntity *c = Member("c", YxVector(1, 1, 1)), *d = Member("d", YxVector(1, 1, 1));
    ZMGroup *layers =
        m_Kit.MakeGroup("layers", {Layer({{a, nullptr, b}, {c, nullptr, nullptr}}), Layer({{d}})});
    // The support shifts the whole stack by one half-depth of the model at a time. With 2 the
    // layers fill the model's own box, with 1 they lie in front of its centre and with 4 behind
    // it. The near ends are at -0.75, 1.25 and 3.25.
    const struct {
        int support;
        float z0;
    } supports[] = {{1, kModelAt.z + 0.25f - 2 * kModelScale.z},
                    {2, kModelAt.z + 0.25f - kModelScale.z},
                    {4, kModelAt.z + 0.25f}};
    // The same members are laid out again for every support. From the second pass on they are
    // already children of the model, so the loop also covers a layout that starts from its own
    // earlier result.
    for (const auto &s : supports) {
        ZMBlockGraph graph(Context());
        ZMBehavior *block = Run(graph, "3D Grid Layout", layers, model);
        const float left = 0.5f, top = 0.25f, right = 0.75f, bottom = 1, front = 0.25f, rear = 0.5f;
        graph.SetInput(block, 1, YxRect(left, top, right, bottom));
        graph.SetInput(block, 2, front);
        graph.SetInput(block, 3, rear);
        graph.SetInput(block, 4, s.support);
        const float hgap = 0.2f, vgap = 0.3f, dgap = 0.1f;
        graph.SetInput(block, 5, hgap);
        graph.SetInput(block, 6, vgap);
        graph.SetInput(block, 7, dgap);
        EXPECT_EQ(graph.Frame({0}), Fired{"Out"});
        const YxVector S = kModelScale, P = kModelAt;
        // x grows from the left edge and y falls from the top edge: x0 = 1 + 0.5 - 4 = -2.5 and y0
        // = 2 + 3 - 0.25 = 4.75.
        const float x0 = P.x + left - S.x, y0 = P.y + S.y - top;
        // The h values are half-sizes of a cell. Since S is itself a half-size, margins and gaps
        // enter at half their value. For depth this gives (2 - 0.85 / 2) / 2 = 0.7875, and two
        // layers of 1.575 with the 0.1 gap and the 0.75 of margins add up to the box's full depth
        // of 4.
        const float hz = (S.z - (1 * dgap + rear + front) * 0.5f) / 2;
        // The first layer: 2 rows of 3 columns.
        const float hx = (S.x - (2 * hgap + right + left) * 0.5f) / 3;
        const float hy = (S.y - (1 * vgap + bottom + top) * 0.5f) / 2;
        SCOPED_TRACE(s.support);
        ExpectAt(a, YxVector(x0 + hx, y0 - hy, s.z0 + hz));
        // Two cells and two gaps lie before the third column. With hx about 1.058 the centre is
        // near 3.192, and one more half-cell reaches 4.25, which is the right face at 5 less the
        // margin of 0.75.
        ExpectAt(b, YxVector(x0 + 2 * (2 * hx + hgap) + hx, y0 - hy, s.z0 + hz));
        ExpectAt(c, YxVector(x0 + hx, y0 - (2 * hy + vgap) - hy, s.z0 + hz));
        // The second layer: one cell, the whole face.
        const float hx1 = (S.x - (right + left) * 0.5f), hy1 = (S.y - (bottom + top) * 0.5f);
        // The depth of a cell is shared by all layers, so d lies one full cell and one gap behind
        // the first layer even though its array has a single cell.
        ExpectAt(d, YxVector(x0 + hx1, y0 - hy1, s.z0 + 2 * hz + dgap + hz));
        for (ZM3dEntity *entity : {a, b, c, d}) {
            EXPECT_EQ(entity->GetParent(), model);
            ExpectOrientedLike(entity, model);
        }
    }
}

// The 3D blocks fire their output in every one of these cases, so "Out" is no sign of success. A
// group that is empty or holds no arrays is accepted with 0. Only a wrong target (0xA004) or a
// missing model (0xA008) sets an error.
TEST_F(Layouts3D, AGridNeedsAGroupOfArraysAndAModel) {
    ZM3dEntity *model = Model();
    ZM3dEntity *a = Member("a", YxVector(1, 1, 1));
    const struct {
        const char *name;
        ZMObject *target;
        ZMObject *model;
        int result;
    } cases[] = {
        {"no group", a, model, 0xA004},
        {"not arrays", m_Kit.MakeGroup("entities", {a}), model, 0},
        {"empty", m_Kit.MakeGroup("empty"), model, 0},
        {"no model", m_Kit.MakeGroup("layers", {Layer({{a}})}), nullptr, 0xA008},
    };
    for (const auto &c : cases) {
        ZMBlockGraph graph(Context());
        ZMBehavior *block = Run(graph, "3D Grid Layout", c.target, c.model);
        EXPECT_EQ(graph.Frame({0}), Fired{"Out"}) << c.name;
        EXPECT_EQ(ZMBlockGraph::Result(block), c.result) << c.name;
        ExpectAt(a, YxVector(-50, -50, -50));
    }
}

// Direction, alignment and support use the values 1, 2 and 4, in the order the case names give.
// Members are placed by their tops, so two of different height in one row have different centres:
// 5 - 0.5 - 0.2 = 4.3 for a and 4.1 for b.
TEST_F(Layouts3D, AFlowMovesItsCursorAlongTheDirectionFromTheAlignment) {
    const YxVector P = kModelAt, S = kModelScale;
    const float top = 0.5f, side = 0.25f, offset = 0.1f, gap = 0.3f;
    // The scales are half-sizes and differ on every axis, so a step that used the wrong member or
    // the wrong axis would show.
    const YxVector sa(0.5f, 0.2f, 0.1f), sb(0.25f, 0.4f, 0.3f);
    // The full length of the row is 1 + 0.5 + 0.3 = 1.8. Centred on x = 1 it starts at 0.1, which
    // puts a at 0.6 and b at 1.65. Aligned right, the row grows leftwards from the margin, so a
    // comes at 4.25 and b at 3.2.
    const float row = 2 * sa.x + 2 * sb.x + gap;
    const struct {
        const char *name;
        int direction, alignment, support;
        YxVector a, b;
    } cases[] = {
        {"left/right left front",
         1,
         1,
         1,
         {P.x + side - S.x + sa.x, P.y + S.y - top - sa.y, P.z - (S.z + offset)},
         {P.x + side - S.x + 2 * sa.x + gap + sb.x, P.y + S.y - top - sb.y, P.z - (S.z + offset)}},
        {"left/right centre in",
         1,
         2,
         2,
         {P.x - row / 2 + sa.x, P.y + S.y - top - sa.y, P.z - offset},
         {P.x - row / 2 + 2 * sa.x + gap + sb.x, P.y + S.y - top - sb.y, P.z - offset}},
        {"left/right right rear",
         1,
         4,
         4,
         {P.x + S.x - side - sa.x, P.y + S.y - top - sa.y, P.z + S.z - offset},
         {P.x + S.x - side - 2 * sa.x - gap - sb.x, P.y + S.y - top - sb.y, P.z + S.z - offset}},
        {"up/down centre front",
         2,
         2,
         1,
         {P.x, P.y + S.y - top - sa.y, P.z - (S.z + offset)},
         {P.x, P.y + S.y - top - gap - 2 * sa.y - sb.y, P.z - (S.z + offset)}},
        {"up/down right in",
         2,
         4,
         2,
         {P.x + S.x - side - sa.x, P.y + S.y - top - sa.y, P.z - offset},
         {P.x + S.x - side - sb.x, P.y + S.y - top - gap - 2 * sa.y - sb.y, P.z - offset}},
        {"rear/front left rear",
         4,
         1,
         4,
         {P.x + side - S.x, P.y + S.y - top - sa.y, P.z + S.z - offset},
         {P.x + side - S.x, P.y + S.y - top - sb.y, P.z + S.z - offset - 2 * sa.z - gap}},
    };
    // The rear/front case steps along z differently from the rows and columns: a sits right at 4.9
    // and b at 4.9 - 0.2 - 0.3 = 4.4. The step is the full depth of a plus the gap, with no
    // half-depth of b, and x takes the margin line of -2.75 as the centre.
    for (const auto &c : cases) {
        // Model and members are new in each case, so no parent or position carries over from the
        // case before.
        ZM3dEntity *model = Model();
        ZM3dEntity *a = Member("a", sa), *b = Member("b", sb);
        ZMBlockGraph graph(Context());
        ZMBehavior *block = Run(graph, "3D Flow Layout", m_Kit.MakeGroup("row", {a, b}), model);
        graph.SetInput(block, 1, c.direction);
        graph.SetInput(block, 2, c.alignment);
        graph.SetInput(block, 3, c.support);
        graph.SetInput(block, 4, top);
        graph.SetInput(block, 5, side);
        graph.SetInput(block, 6, offset);
        graph.SetInput(block, 7, gap);
        EXPECT_EQ(graph.Frame({0}), Fired{"Out"}) << c.name;
        SCOPED_TRACE(c.name);
        ExpectAt(a, c.a);
        ExpectAt(b, c.b);
        EXPECT_EQ(a->GetParent(), model);
        ExpectOrientedLike(b, model);
    }
}

// A group without 3D entities is no error and returns 0. As with the grid, the output fires in all
// three cases, and the member must stay at its starting point.
TEST_F(Layouts3D, AFlowNeedsAGroupOfEntitiesAndAModel) {
    ZM3dEntity *a = Member("a", YxVector(1, 1, 1));
    const struct {
        const char *name;
        ZMObject *target;
        ZMObject *model;
        int result;
    } cases[] = {
        {"no group", a, Model(), 0xA004},
        {"not entities", m_Kit.MakeGroup("objects", {m_Kit.MakeObject("plain")}), Model(), 0},
        {"no model", m_Kit.MakeGroup("row", {a}), nullptr, 0xA008},
    };
    for (const auto &c : cases) {
        ZMBlockGraph graph(Context());
        ZMBehavior *block = Run(graph, "3D Flow Layout", c.target, c.model);
        EXPECT_EQ(graph.Frame({0}), Fired{"Out"}) << c.name;
        EXPECT_EQ(ZMBlockGraph::Result(block), c.result) << c.name;
        ExpectAt(a, YxVector(-50, -50, -50));
    }
}

// The first member goes to A and the last to B, with equal steps in the curve's parameter between
// them. For 0.2 to 0.8 and three members these are 0.2, 0.5 and 0.8. B may be smaller than A: from
// 1 to 0 the members run backwards along the curve.
TEST_F(Layouts3D, ACurveLayoutSpreadsTheMembersFromAToB) {
    ZMCurve *curve = m_Kit.MakeCurve("curve", {YxVector(0, 0, 0), YxVector(4, 1, 2), YxVector(8, 0, 0)});
    const struct {
        int members;
        float a, b;
    } cases[] = {{1, 0.3f, 0.9f}, {3, 0.2f, 0.8f}, {2, 1.0f, 0.0f}};
    for (const auto &c : cases) {
        std::vector<ZM3dEntity *> members;
        ZMGroup *group = m_Kit.MakeGroup("members");
        for (int i = 0; i < c.members; ++i) {
            members.push_back(Member("m", YxVector(1, 1, 1)));
            group->AddObject(members.back());
        }
        ZMBlockGraph graph(Context());
        ZMBehavior *block = Run(graph, "3D Curve Layout", group, curve);
        graph.SetInput(block, 1, c.a);
        graph.SetInput(block, 2, c.b);
        EXPECT_EQ(graph.Frame({0}), Fired{"Out"});
        // The number of steps is one less than the number of members. A single member would make
        // that zero, so the divisor is held at 1, and the member lands on A = 0.3 whatever B is.
        const float step = (c.b - c.a) / float(c.members > 1 ? c.members - 1 : 1);
        for (int i = 0; i < c.members; ++i) {
            YxVector expected;
            curve->GetPos(c.a + float(i) * step, &expected);
            // The members all share one name, so the trace with the index is what tells which of
            // them is wrong.
            SCOPED_TRACE(std::to_string(c.members) + " members, member " + std::to_string(i));
            ExpectAt(members[size_t(i)], expected);
        }
    }
}

// The minus-X axis is asked for, so the member's right vector must point against the tangent.
TEST_F(Layouts3D, ACurveLayoutThatFollowsTurnsTheChosenAxisAlongTheTangent) {
    ZMCurve *curve = m_Kit.MakeCurve("curve", {YxVector(0, 0, 0), YxVector(4, 1, 2), YxVector(8, 0, 0)});
    ZM3dEntity *member = Member("m", YxVector(2, 1, 1));
    ZMBlockGraph graph(Context());
    ZMBehavior *block = Run(graph, "3D Curve Layout", m_Kit.MakeGroup("one", {member}), curve);
    graph.SetInput(block, 1, 0.25f);
    graph.SetInput<BOOL>(block, 3, TRUE);
    graph.SetInput(block, 5, int(Interface::kAxisMinusX));
    graph.Frame({0});
    YxVector at, tangent, right;
    curve->GetPos(0.25f, &at, &tangent);
    // The curve's tangent carries a length, while the axis it is compared with is a unit vector.
    tangent.Normalize();
    member->GetOrientation(nullptr, nullptr, &right);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(right[i], -tangent[i], 1e-4) << i;
    YxVector scale;
    // The x scale of 2 differs from the other two, so it would show if the turn rebuilt the frame
    // with unit axes or swapped the scales.
    member->GetScale(&scale, TRUE);
    EXPECT_NEAR(scale.x, 2, 1e-4) << "the scale is kept";
}

// For this block the group is the target and the curve the first input. A target that is no group
// returns 0 here, not the 0xA004 of the grid and the flow, while a missing curve still gives
// 0xA008.
TEST_F(Layouts3D, ACurveLayoutNeedsACurveAndAGroupOfEntities) {
    ZM3dEntity *a = Member("a", YxVector(1, 1, 1));
    ZMCurve *curve = m_Kit.MakeCurve("curve", {YxVector(0, 0, 0), YxVector(1, 0, 0)});
    const struct {
        const char *name;
        ZMObject *target;
        ZMObject *curve;
        int result;
    } cases[] = {
        {"no curve", m_Kit.MakeGroup("one", {a}), nullptr, 0xA008},
        {"no group", a, curve, 0},
        {"empty", m_Kit.MakeGroup("empty"), curve, 0},
    };
    for (const auto &c : cases) {
        ZMBlockGraph graph(Context());
        ZMBehavior *block = Run(graph, "3D Curve Layout", c.target, c.curve);
        EXPECT_EQ(graph.Frame({0}), Fired{"Out"}) << c.name;
        EXPECT_EQ(ZMBlockGraph::Result(block), c.result) << c.name;
        ExpectAt(a, YxVector(-50, -50, -50));
    }
}

// Each record holds 13 numbers: the tangent, the axis, then right, up and direction. Axes run from
// 1 to 6 with the even ones negated, so axis 4 selects row (4 - 1) // 2 = 1, the up vector, and
// expects it against the tangent. Two numbers come back per record: the largest deviation from an
// orthonormal frame, then the largest deviation of the chosen axis.
constexpr const char *kOrientationOracle = R"(
import sys
import numpy as np
values = [float(v) for v in sys.stdin.read().split()]
out = []
for i in range(0, len(values), 13):
    tangent = np.array(values[i:i + 3])
    axis = int(values[i + 3])
    right, up, direction = (np.array(values[i + 4 + 3 * k:i + 7 + 3 * k]) for k in range(3))
    frame = np.array([right, up, direction])
    expected = tangent / np.linalg.norm(tangent)
    if axis in (2, 4, 6):
        expected = -expected
    chosen = frame[(axis - 1) // 2]
    out.append(np.abs(frame @ frame.T - np.eye(3)).max())
    out.append(np.abs(chosen - expected).max())
print(" ".join("%.9f" % v for v in out))
)";

// The last two tangents lie along, or almost against, the vector (0, 1, 0) passed to each call. A
// cross product of the two vanishes or nearly does there, and the frame must still come out
// orthonormal.
TEST_F(Layouts3D, TurningAlongADirectionGivesAnOrthonormalFrameOnTheChosenAxis) {
    const YxVector tangents[] = {YxVector(1, 0.5f, -2), YxVector(-0.3f, 0.1f, 0.2f), YxVector(0, 3, 0),
                                 YxVector(0, -1, 0.001f)};
    std::ostringstream input;
    for (const YxVector &tangent : tangents)
        for (int axis = Interface::kAxisX; axis <= Interface::kAxisMinusZ; ++axis) {
            ZM3dEntity *entity = Member("turned", YxVector(1.5f, 0.5f, 2));
            Interface::OrientAlongDirection(entity, tangent, axis, 0, YxVector(0, 1, 0), 1, FALSE, TRUE);
            YxVector right, up, dir, scale;
            entity->GetOrientation(&dir, &up, &right);
            entity->GetScale(&scale, TRUE);
            EXPECT_NEAR(scale.z, 2, 1e-4) << "the scale is kept";
            // The stream writes six significant digits, which is far finer than the 1e-4 allowed
            // for the errors.
            input << tangent.x << " " << tangent.y << " " << tangent.z << " " << axis;
            for (const YxVector &v : {right, up, dir})
                input << " " << v.x << " " << v.y << " " << v.z;
            input << "\n";
        }
    const PythonOracleResult oracle = RunPythonOracle(kOrientationOracle, input.str());
    ASSERT_TRUE(oracle.ok) << oracle.output;
    const std::vector<double> errors = ParseOracleNumbers(oracle.output);
    // There must be two errors for each of the 4 * 6 = 24 cases, 48 in all. Without this check a
    // short answer would pass, because the loop below would simply see fewer numbers.
    ASSERT_EQ(errors.size(), std::size(tangents) * 6 * 2);
    // Even entries are the orthonormality and odd ones the axis. Entry 17, for example, is the
    // axis of case 8, which is the second tangent with the third axis, Y.
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_LT(errors[i], 1e-4) << (i % 2 ? "axis" : "orthonormality") << " of case " << i / 2;
}

TEST_F(Layouts3D, ARollTurnsAboutTheChosenAxisAndALengthlessDirectionChangesNothing) {
    ZM3dEntity *entity = Member("rolled", YxVector(1, 1, 1));
    // A roll of 1.5708, a quarter turn, must leave the direction on z and bring up onto the x
    // axis. Only the size of up.x is checked, so either sense of rotation passes.
    Interface::OrientAlongDirection(entity, YxVector(0, 0, 5), Interface::kAxisZ, 1.5708f, YxVector(0, 1, 0),
                                    1, FALSE, TRUE);
    YxVector dir, up;
    entity->GetOrientation(&dir, &up);
    EXPECT_NEAR(dir.z, 1, 1e-4);
    EXPECT_NEAR(std::abs(up.x), 1, 1e-3) << "up turned a quarter about the direction";
    // A zero vector has no direction to normalise, so the call must leave the entity as it was.
    // The X axis is asked for this time, yet the direction is still expected on z.
    Interface::OrientAlongDirection(entity, YxVector(0, 0, 0), Interface::kAxisX, 0, YxVector(0, 1, 0), 1,
                                    FALSE, TRUE);
    YxVector after;
    entity->GetOrientation(&after, nullptr);
    EXPECT_NEAR(after.z, 1, 1e-4);
}

// Scales are half-sizes again, so a target against a face lies inward by the margin and its own
// half-size. Top-left front gives x = 1 - 4 + 0.1 + 0.5 = -2.4, y = 5 - 0.2 - 0.25 = 4.55 and z =
// 1 + 0.05 + 0.2 = 1.25. The depth pair holds the front margin first and the rear one second.
TEST_F(Layouts3D, AlignmentPutsTheTargetAgainstTheModelsFaces) {
    const YxVector M = kModelAt, Ms = kModelScale, Ts(0.5f, 0.25f, 0.2f);
    const YxRect margins(0.1f, 0.2f, 0.3f, 0.4f);
    const Yx2DVector depth(0.05f, 0.15f);
    const YxVector start(-50, -50, -50);
    const struct {
        const char *name;
        int alignment, support;
        BOOL center;
        YxVector expected;
    } cases[] = {
        {"top-left front",
         5,
         1,
         FALSE,
         {M.x - Ms.x + margins.left + Ts.x, M.y + Ms.y - margins.top - Ts.y, M.z - Ms.z + depth.x + Ts.z}},
        {"bottom-right rear",
         10,
         4,
         FALSE,
         {M.x + Ms.x - margins.right - Ts.x, M.y - Ms.y + margins.bottom + Ts.y,
          M.z + Ms.z - depth.y - Ts.z}},
        {"centre in, not centred", 0, 2, FALSE, start},
        {"centre in, centred", 0, 2, TRUE, M},
        {"left, centred", 1, 2, TRUE, {M.x - Ms.x + margins.left + Ts.x, M.y, M.z}},
    };
    // Without the centre flag, support 2 and alignment 0 move the target on no axis, z included.
    // With the flag it lands exactly on the model's centre: margins do not shift it, as they do in
    // the 2D block.
    for (const auto &c : cases) {
        ZM3dEntity *model = Model();
        ZM3dEntity *target = Member("target", Ts);
        ZMBlockGraph graph(Context());
        ZMBehavior *block = Run(graph, "Align 3D", target, model);
        graph.SetInput(block, 1, c.alignment);
        graph.SetInput(block, 2, c.support);
        graph.SetInput<BOOL>(block, 3, c.center);
        graph.SetInput(block, 4, margins);
        graph.SetInput(block, 5, depth);
        EXPECT_EQ(graph.Frame({0}), Fired{"Out"}) << c.name;
        SCOPED_TRACE(c.name);
        ExpectAt(target, c.expected);
        // The orientation is taken over in every case, even in the one where the position stays as
        // it was.
        ExpectOrientedLike(target, model);
    }
}

// The output fires in both cases here as well, so the error has to be read from the result.
TEST_F(Layouts3D, AlignmentNeedsATargetAndAModel) {
    const struct {
        const char *name;
        ZMObject *target;
        ZMObject *model;
        int result;
    } cases[] = {
        {"no entity", m_Kit.MakeObject("plain"), Model(), 0xA004},
        {"no model", Member("target", YxVector(1, 1, 1)), nullptr, 0xA008},
    };
    for (const auto &c : cases) {
        ZMBlockGraph graph(Context());
        ZMBehavior *block = Run(graph, "Align 3D", c.target, c.model);
        EXPECT_EQ(graph.Frame({0}), Fired{"Out"}) << c.name;
        EXPECT_EQ(ZMBlockGraph::Result(block), c.result) << c.name;
    }
}

} // namespace
