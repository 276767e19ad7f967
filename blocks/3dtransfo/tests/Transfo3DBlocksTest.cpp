// The basic blocks run in graphs of a behavioral object, frame by frame.

#include "Transfo3DFixture.h"
#include "blocks/3dtransfo/Transfo3D_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxQuaternion.h"
#include "platform/testing/PythonOracle.h"
#include "render/entities/ZMSprite3D.h"

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

namespace {

// Radians, about 1.5708. A quarter turn carries one axis onto another, so a turn that was skipped
// or made twice is easy to tell apart.
constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;

// The member order counts, because tests fill this by position as {dir, up, right}. Matrix rows
// run the other way: 0 is right, 1 is up, 2 is dir.
struct Frame3 {
    YxVector dir, up, right;
};

Frame3 Orientation(ZM3dEntity *iEntity) {
    Frame3 frame;
    iEntity->GetOrientation(&frame.dir, &frame.up, &frame.right);
    return frame;
}

// Comparing all three axes also catches a mirrored frame, whose dir and up could match while right
// points the other way.
void ExpectSameOrientation(ZM3dEntity *iEntity, const Frame3 &iExpected) {
    const Frame3 actual = Orientation(iEntity);
    ExpectNear(actual.dir, iExpected.dir);
    ExpectNear(actual.up, iExpected.up);
    ExpectNear(actual.right, iExpected.right);
}

using Transfo3DBlocks = Transfo3DFixture;

// Without a target, three blocks report the error yet fire Out and clear their input, ten report
// it and stop with the input still active, and Set Parent counts the case as a success. Graphs can
// depend on either behavior, so the table pins it block by block.
TEST_F(Transfo3DBlocks, WithoutTargetEachBlockLeavesItsActivationAsItsOrderSays) {
    const struct {
        const char *name;
        int result;
        bool inStillActive;
        bool outFired;
    } cases[] = {
        {"Set World Matrix", ZMBR_TARGETERROR, false, true},
        {"Set Quaternion Orientation", ZMBR_TARGETERROR, false, true},
        {"Set Position", ZMBR_TARGETERROR, false, true},
        {"Translate", ZMBR_TARGETERROR, true, false},
        {"Set Orientation", ZMBR_TARGETERROR, true, false},
        {"Set Local Matrix", ZMBR_TARGETERROR, true, false},
        {"Set Euler Orientation", ZMBR_TARGETERROR, true, false},
        {"Set Scale", ZMBR_TARGETERROR, true, false},
        {"Rotate Around", ZMBR_TARGETERROR, true, false},
        {"Rotate", ZMBR_TARGETERROR, true, false},
        {"Get Euler Orientation", ZMBR_TARGETERROR, true, false},
        {"Add Child", ZMBR_TARGETERROR, true, false},
        {"Scale", ZMBR_TARGETERROR, true, false},
        {"Set Parent", ZMBR_OK, false, true},
    };
    for (const auto &c : cases) {
        ZMBehavior *block = NewBlock(c.name, nullptr);
        const ZMFrameRecord &record = Run(block);
        EXPECT_EQ(m_Loop.LastResult(block), c.result) << c.name;
        EXPECT_EQ(bool(block->IsInputActive(0)), c.inStillActive) << c.name;
        EXPECT_EQ(Fired(record, "Out"), c.outFired) << c.name;
        // Ten of the cases end with the input still active. Clearing it keeps a finished case from
        // carrying its activation into the frames run for the next ones.
        block->ActivateInput(0, FALSE);
    }
}

// The blocks share one entity and get no inputs, so only the control flow is checked: result,
// cleared input and fired output. What they do to the entity is left to the other tests.
TEST_F(Transfo3DBlocks, WithATargetEveryBlockIsDoneAndPassesTheActivationOn) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    for (const char *name : {"Translate", "Set Position", "Scale", "Set Parent", "Get Euler Orientation"}) {
        ZMBehavior *block = NewBlock(name, entity);
        const ZMFrameRecord &record = Run(block);
        EXPECT_EQ(m_Loop.LastResult(block), ZMBR_OK) << name;
        EXPECT_FALSE(block->IsInputActive(0)) << name;
        EXPECT_TRUE(Fired(record, "Out")) << name;
    }
}

TEST_F(Transfo3DBlocks, SetOrientationWithTheDefaultLocalFrameTakesRightFromUpAndDir) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    ZMBehavior *block = NewBlock("Set Orientation", entity);
    SetInput(block, 0, YxVector(1, 0, 0));
    SetInput(block, 1, YxVector(0, 1, 0));
    Run(block);
    // Right is up cross dir: (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
    ExpectSameOrientation(entity, {YxVector(1, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, -1)});
}

// Drops the fourth component. For an unscaled entity, row n of its world matrix is where its local
// axis n points in the world.
YxVector Row(const YxMatrix &iMatrix, int iRow) {
    return YxVector(iMatrix[iRow].x, iMatrix[iRow].y, iMatrix[iRow].z);
}

// Dir normalizes to (0, 1, 0). Taking the part along it out of Up (1, 1, 0) leaves (1, 0, 0). The
// local dir is x, so row 0 must be (0, 1, 0); the local up is z, so row 2 must be (1, 0, 0).
// Lengths 2 and 3 check that the inputs need not be unit vectors.
TEST_F(Transfo3DBlocks, SetOrientationPutsTheLocalDirAlongDirAndTheLocalUpAlongTheRestOfUp) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    ZMBehavior *block = NewBlock("Set Orientation", entity);
    SetInput(block, 0, YxVector(0, 2, 0));
    SetInput(block, 1, YxVector(1, 1, 0));
    SetInput(block, 4, YxVector(1, 0, 0));
    SetInput(block, 5, YxVector(0, 0, 3));
    Run(block);
    const YxMatrix &world = entity->GetWorldMatrix();
    ExpectNear(Row(world, 0), YxVector(0, 1, 0));
    ExpectNear(Row(world, 2), YxVector(1, 0, 0));
}

// Each case lacks one of the two independent directions a frame needs, on the world side or on the
// local side. "Up along Dir" uses opposite vectors, which are just as dependent as equal ones. NaN
// has its own case because comparisons with it are false, so a check for a too small length would
// let it through.
TEST_F(Transfo3DBlocks, SetOrientationWithoutAFrameToBuildLeavesTheOrientation) {
    const struct {
        const char *what;
        YxVector dir, up, localDir, localUp;
    } cases[] = {
        {"a null Dir", YxVector(0, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 1), YxVector(0, 1, 0)},
        {"Up along Dir", YxVector(0, 2, 0), YxVector(0, -1, 0), YxVector(0, 0, 1), YxVector(0, 1, 0)},
        {"a null Up", YxVector(1, 0, 0), YxVector(0, 0, 0), YxVector(0, 0, 1), YxVector(0, 1, 0)},
        {"a null Local Dir", YxVector(1, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 0), YxVector(0, 1, 0)},
        {"Local Up along Local Dir", YxVector(1, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 1),
         YxVector(0, 0, 5)},
        {"a Dir that is not a number", YxVector(NAN, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 1),
         YxVector(0, 1, 0)},
    };
    for (const auto &c : cases) {
        ZM3dEntity *entity = m_Kit.MakeEntity(c.what);
        // Starting from a turned entity separates "left as it was" from "reset to the identity".
        entity->Rotate(1, 1, 0, 0.5f);
        const Frame3 before = Orientation(entity);
        ZMBehavior *block = NewBlock("Set Orientation", entity);
        SetInput(block, 0, c.dir);
        SetInput(block, 1, c.up);
        SetInput(block, 4, c.localDir);
        SetInput(block, 5, c.localUp);
        const ZMFrameRecord &record = Run(block);
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Fired(record, "Out"));
        ExpectSameOrientation(entity, before);
    }
}

TEST_F(Transfo3DBlocks, RotateAroundOrbitsTheOriginAndKeepsTheOrientationWhenAsked) {
    for (BOOL keep : {TRUE, FALSE}) {
        ZM3dEntity *entity = m_Kit.MakeEntity("Entity", YxVector(1, 0, 0));
        // Stays at the origin and gets the same turn directly; it gives the expected orientation
        // for the pass that does not keep it.
        ZM3dEntity *turned = m_Kit.MakeEntity("Turned alike");
        turned->Rotate(0, 1, 0, kQuarterTurn);
        const Frame3 before = Orientation(entity);
        ZMBehavior *block = NewBlock("Rotate Around", entity);
        SetInput(block, 0, YxVector(0, 1, 0));
        SetInput(block, 1, kQuarterTurn);
        SetInput(block, 3, keep);
        Run(block);
        YxMatrix rotation;
        // The expected position comes from the math library's own rotation, so the test does not
        // hard-code which way a positive angle turns.
        Yx3DMatrixFromRotation(rotation, YxVector(0, 1, 0), kQuarterTurn);
        YxVector expected;
        const YxVector start(1, 0, 0);
        Yx3DRotateVector(&expected, rotation, &start);
        SCOPED_TRACE(keep ? "keeping the orientation" : "turning with it");
        ExpectNear(Position(entity), expected);
        ExpectSameOrientation(entity, keep ? before : Orientation(turned));
    }
}

// Neither axis nor angle is fed. The entity must match a reference turned by 0.01 radians about y,
// so a block that did nothing would not be accepted as correct.
TEST_F(Transfo3DBlocks, RotateWithoutAnAngleTurnsByItsFallback) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    ZM3dEntity *reference = m_Kit.MakeEntity("Reference");
    reference->Rotate(0, 1, 0, 0.01f);
    Run(NewBlock("Rotate", entity));
    ExpectSameOrientation(entity, Orientation(reference));
}

TEST_F(Transfo3DBlocks, ScaleMultipliesTheLocalScaleOrSetsItWhenAbsolute) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    ZMBehavior *relative = NewBlock("Scale", entity);
    SetInput(relative, 0, YxVector(2, 2, 2));
    Run(relative);
    // The second run shows that the factor accumulates: 1 x 2 x 2 = 4.
    Run(relative);
    ExpectNear(LocalScale(entity), YxVector(4, 4, 4));
    ZMBehavior *absolute = NewBlock("Scale", entity);
    SetInput(absolute, 0, YxVector(3, 1, 2));
    // With input 2 set the vector replaces the scale. Were it still a factor, the result would be
    // (12, 4, 8) instead of (3, 1, 2).
    SetInput<BOOL>(absolute, 2, TRUE);
    Run(absolute);
    ExpectNear(LocalScale(entity), YxVector(3, 1, 2));
}

// The factors go to the sprite's size: 2 x 2 = 4 and 3 x 4 = 12, with the z factor 7 unused. The
// local scale must stay 1, or the sprite would be enlarged twice.
TEST_F(Transfo3DBlocks, ScaleResizesA3DSprite) {
    ZMSprite3D *sprite = m_Kit.MakeSprite3D("Sprite", Yx2DVector(2, 3));
    ZMBehavior *block = NewBlock("Scale", sprite);
    SetInput(block, 0, YxVector(2, 4, 7));
    Run(block);
    Yx2DVector size;
    sprite->GetSize(size);
    EXPECT_FLOAT_EQ(size.x, 4);
    EXPECT_FLOAT_EQ(size.y, 12);
    ExpectNear(LocalScale(sprite), YxVector(1, 1, 1));
}

// The same input takes two routes: a sprite gets x and y as its size and keeps its scale, while a
// plain entity gets all three as its scale.
TEST_F(Transfo3DBlocks, SetScaleSizesA3DSpriteAndScalesAnyOtherEntity) {
    ZMSprite3D *sprite = m_Kit.MakeSprite3D("Sprite");
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    for (ZM3dEntity *target : {static_cast<ZM3dEntity *>(sprite), entity}) {
        ZMBehavior *block = NewBlock("Set Scale", target);
        SetInput(block, 0, YxVector(3, 4, 5));
        Run(block);
    }
    Yx2DVector size;
    sprite->GetSize(size);
    EXPECT_FLOAT_EQ(size.x, 3);
    EXPECT_FLOAT_EQ(size.y, 4);
    ExpectNear(LocalScale(sprite), YxVector(1, 1, 1));
    ExpectNear(LocalScale(entity), YxVector(3, 4, 5));

    ZM3dEntity *unfed = m_Kit.MakeEntity("Unfed");
    // Starts away from 1 so that the final (1, 1, 1) proves the block wrote it, rather than
    // finding it there.
    unfed->SetScale(7, 7, 7);
    Run(NewBlock("Set Scale", unfed));
    SCOPED_TRACE("the fallback, not the default text");
    ExpectNear(LocalScale(unfed), YxVector(1, 1, 1));
}

// The angles are turned back into a matrix before comparing, since different angle triples can
// describe the same rotation. The child is turned within a turned parent, so angles read from its
// local matrix alone would not match.
TEST_F(Transfo3DBlocks, GetEulerOrientationReadsTheWorldRotation) {
    ZM3dEntity *parent = m_Kit.MakeEntity("Parent", YxVector(1, 2, 3));
    parent->Rotate(1, 2, 3, 0.7f);
    ZM3dEntity *child = m_Kit.MakeEntity("Child", YxVector(0, 1, 0), parent);
    child->Rotate(0, 0, 1, 0.4f, parent);
    ZMBehavior *block = NewBlock("Get Euler Orientation", child);
    Run(block);
    const float x = GraphOf(block).Output<float>(block, 0), y = GraphOf(block).Output<float>(block, 1),
                z = GraphOf(block).Output<float>(block, 2);
    YxMatrix fromAngles;
    Yx3DMatrixFromEulerAngles(fromAngles, x, y, z);

    std::ostringstream input;
    input.precision(9);
    // The order matters: the script takes the first nine numbers as the local matrix and the last
    // nine as the parent's. Only the 3x3 part is sent, so positions play no role.
    for (const YxMatrix *m : {&child->GetLocalMatrix(), &parent->GetWorldMatrix()})
        for (int r = 0; r < 3; ++r)
            input << (*m)[r].x << " " << (*m)[r].y << " " << (*m)[r].z << "\n";
    // Vectors are rows here, so the world rotation is local times parent; the reverse product
    // would be another rotation.
    const char *script = R"(
import sys, numpy as np
v = np.array(sys.stdin.read().split(), dtype=float)
local, parent = v[:9].reshape(3, 3), v[9:].reshape(3, 3)
print(" ".join("%.9f" % e for e in (local @ parent).flatten()))
)";
    const PythonOracleResult oracle = RunPythonOracle(script, input.str());
    ASSERT_TRUE(oracle.ok) << oracle.output;
    const std::vector<double> world = ParseOracleNumbers(oracle.output);
    ASSERT_EQ(world.size(), 9u);
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(fromAngles[r].x, world[r * 3], 1e-4) << r;
        EXPECT_NEAR(fromAngles[r].y, world[r * 3 + 1], 1e-4) << r;
        EXPECT_NEAR(fromAngles[r].z, world[r * 3 + 2], 1e-4) << r;
    }
}

// Moves, turns or scales a parent with the hierarchy flag on and off, and checks that the child
// follows only when it is on. The position of that flag differs between the blocks, so the table
// carries it along with a function that feeds the block its own change.
TEST_F(Transfo3DBlocks, WithoutHierarchyTheChildrenKeepTheirWorldPlacement) {
    const struct {
        const char *name;
        int hierarchy;
        void (*feed)(ZMBlockGraph &, ZMBehavior *);
    } cases[] = {
        {"Translate", 2, [](ZMBlockGraph &g, ZMBehavior *b) { g.SetInput(b, 0, YxVector(1, 0, 0)); }},
        {"Set Position", 2, [](ZMBlockGraph &g, ZMBehavior *b) { g.SetInput(b, 0, YxVector(0, 5, 0)); }},
        {"Rotate", 3, [](ZMBlockGraph &g, ZMBehavior *b) { g.SetInput(b, 1, kQuarterTurn); }},
        {"Set Scale", 1, [](ZMBlockGraph &g, ZMBehavior *b) { g.SetInput(b, 0, YxVector(2, 2, 2)); }},
    };
    for (const auto &c : cases)
        for (BOOL hierarchy : {TRUE, FALSE}) {
            ZM3dEntity *parent = m_Kit.MakeEntity("Parent");
            // The offset on z makes every change visible in the child: (1, 0, 2) after the
            // translation, (0, 5, 2) after the new position, (0, 0, 4) after the scaling, and a
            // place off the z axis after the turn. At the parent's origin, turning and scaling
            // would not move it.
            ZM3dEntity *child = m_Kit.MakeEntity("Child", YxVector(0, 0, 2), parent);
            ZMBehavior *block = NewBlock(c.name, parent);
            c.feed(GraphOf(block), block);
            SetInput(block, c.hierarchy, hierarchy);
            Run(block);
            SCOPED_TRACE(std::string(c.name) + (hierarchy ? " with the hierarchy" : " alone"));
            const YxVector moved = Position(child);
            // Sums the distances per axis, so a shift along any of them counts as having moved.
            const bool stayed = std::fabs(moved.x) + std::fabs(moved.y) + std::fabs(moved.z - 2) < 1e-5f;
            EXPECT_EQ(stayed, !hierarchy);
        }
}

TEST_F(Transfo3DBlocks, SetEulerOrientationTurnsThroughEitherLayout) {
    // Three different angles, one of them negative, so that swapped inputs or a lost sign give
    // another orientation.
    const YxVector angles(0.3f, -0.5f, 1.1f);
    ZM3dEntity *reference = m_Kit.MakeEntity("Reference");
    YxMatrix rotation;
    Yx3DMatrixFromEulerAngles(rotation, angles.x, angles.y, angles.z);
    const YxVector right = Row(rotation, 0), up = Row(rotation, 1), dir = Row(rotation, 2);
    // The rows come out as right, up, dir, but SetOrientation takes dir first.
    reference->SetOrientation(&dir, &up, &right);

    ZM3dEntity *merged = m_Kit.MakeEntity("Merged");
    ZMBehavior *mergedBlock = NewBlock("Set Euler Orientation", merged);
    const BOOL separate = FALSE;
    // Stores the setting's value directly, without the edit that SetSetting makes, so the block
    // still has its three inputs. It must go by the inputs it has and not by the stored value;
    // otherwise it would read the angle vector as a single angle.
    mergedBlock->SetLocalParameterValue(0, &separate, sizeof(separate));
    SetInput(mergedBlock, 0, angles);
    Run(mergedBlock);
    SCOPED_TRACE("three inputs read as the merged layout, whatever the setting");
    ExpectSameOrientation(merged, Orientation(reference));

    ZM3dEntity *split = m_Kit.MakeEntity("Split");
    ZMBehavior *splitBlock = NewBlock("Set Euler Orientation", split);
    GraphOf(splitBlock).SetSetting(splitBlock, 0, separate);
    // Stops here if the layout did not switch, because the next lines write single floats to
    // inputs 0 to 2, and in the merged layout input 0 takes a vector.
    ASSERT_EQ(splitBlock->GetInputParameterCount(), 5);
    SetInput(splitBlock, 0, angles.x);
    SetInput(splitBlock, 1, angles.y);
    SetInput(splitBlock, 2, angles.z);
    Run(splitBlock);
    SCOPED_TRACE("one angle per input");
    ExpectSameOrientation(split, Orientation(reference));
}

// Goes from merged to separate, separate again, and back to merged. Repeating a setting must not
// add the angles a second time, so the count stays at 5. The types are checked as well as the
// names, because they decide what an input accepts.
TEST_F(Transfo3DBlocks, SetEulerOrientationEditedSettingsSwitchTheInputLayout) {
    ZMBehavior *block = NewBlock("Set Euler Orientation", m_Kit.MakeEntity("Entity"));
    ZMBlockGraph &graph = GraphOf(block);
    graph.SetSetting<BOOL>(block, 0, FALSE);
    EXPECT_EQ(DescribePins(block), "In|Out|X,Y,Z,Hierarchy,Referential|");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(block->GetInputParameter(i)->GetGUID(), GUID_ANGLE) << i;
    graph.SetSetting<BOOL>(block, 0, FALSE);
    EXPECT_EQ(block->GetInputParameterCount(), 5) << "nothing to change";
    graph.SetSetting<BOOL>(block, 0, TRUE);
    EXPECT_EQ(DescribePins(block), "In|Out|Orientation,Hierarchy,Referential|");
    EXPECT_EQ(block->GetInputParameter(0)->GetGUID(), GUID_EULERANGLES);
    // This is another callback than the settings' edition. The block must accept it, returning 0,
    // and leave its three inputs as they are.
    EXPECT_EQ(graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED), 0);
    EXPECT_EQ(block->GetInputParameterCount(), 3) << "only the settings' edition changes the layout";
}

TEST_F(Transfo3DBlocks, MatrixBlocksApplyAReadableMatrixOnly) {
    YxMatrix matrix;
    Yx3DMatrixFromRotation(matrix, YxVector(0, 0, 1), 0.3f);
    // Set after the rotation is built, so that filling the matrix cannot overwrite the translation
    // row.
    matrix[3] = YxVector4(4, 5, 6, 1);
    for (const char *name : {"Set World Matrix", "Set Local Matrix"}) {
        // With the parent unturned at the origin, local and world matrices coincide, so both
        // blocks can share one expected position.
        ZM3dEntity *parent = m_Kit.MakeEntity("Parent", YxVector(0, 0, 0));
        ZM3dEntity *fed = m_Kit.MakeEntity("Fed", YxVector(1, 1, 1), parent);
        // Stands off the origin on purpose: if an unfed block fell back on an identity matrix,
        // this entity would jump to (0, 0, 0).
        ZM3dEntity *unfed = m_Kit.MakeEntity("Unfed", YxVector(1, 1, 1), parent);
        ZMBehavior *block = NewBlock(name, fed);
        SetInput(block, 0, matrix);
        Run(block);
        Run(NewBlock(name, unfed));
        SCOPED_TRACE(name);
        ExpectNear(Position(fed), YxVector(4, 5, 6));
        ExpectNear(Position(unfed), YxVector(1, 1, 1));
    }
}

// The reference gets the quaternion through the entity's own call, so the test compares the block
// with the engine and not with hand-made axes. The position is then given relative to another
// entity: (10, 0, 0) + (1, 2, 3) = (11, 2, 3).
TEST_F(Transfo3DBlocks, SetQuaternionOrientationAndSetPositionPlaceTheEntity) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    ZM3dEntity *reference = m_Kit.MakeEntity("Reference");
    const YxQuaternion quaternion(YxVector(0, 1, 0), kQuarterTurn);
    reference->SetQuaternion(&quaternion);
    ZMBehavior *orient = NewBlock("Set Quaternion Orientation", entity);
    SetInput(orient, 0, quaternion);
    Run(orient);
    ExpectSameOrientation(entity, Orientation(reference));

    ZM3dEntity *referential = m_Kit.MakeEntity("Referential", YxVector(10, 0, 0));
    ZMBehavior *place = NewBlock("Set Position", entity);
    SetInput(place, 0, YxVector(1, 2, 3));
    SetObject(place, 1, referential);
    Run(place);
    ExpectNear(Position(entity), YxVector(11, 2, 3));
}

TEST_F(Transfo3DBlocks, SetParentAndAddChildKeepTheWorldPosition) {
    ZM3dEntity *parent = m_Kit.MakeEntity("Parent", YxVector(5, 0, 0));
    ZM3dEntity *child = m_Kit.MakeEntity("Child", YxVector(1, 1, 1));
    ZMBehavior *adopt = NewBlock("Set Parent", child);
    SetObject(adopt, 0, parent);
    Run(adopt);
    EXPECT_EQ(child->GetParent(), parent);
    // Keeping the world position under a parent at (5, 0, 0) means a local position of (-4, 1, 1).
    // Had the local one been kept, the child would be at (6, 1, 1).
    ExpectNear(Position(child), YxVector(1, 1, 1));
    // With input 0 unfed, the empty parent detaches the child. That also prepares the next step:
    // Add Child must set the link again by itself, this time with the parent as the target.
    Run(NewBlock("Set Parent", child));
    EXPECT_EQ(child->GetParent(), nullptr) << "an empty parent is passed on";

    ZMBehavior *add = NewBlock("Add Child", parent);
    SetObject(add, 0, child);
    Run(add);
    EXPECT_EQ(child->GetParent(), parent);
    ExpectNear(Position(child), YxVector(1, 1, 1));
    // Unlike a missing target, a missing child does not stop the graph.
    const ZMFrameRecord &record = Run(NewBlock("Add Child", parent));
    EXPECT_TRUE(Fired(record, "Out")) << "no child to add";
}

} // namespace
