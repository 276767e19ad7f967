/*
 * Checks the solver that turns the joints of a body chain until its end reaches a target. The
 * first test compares the singular value decomposition and the increments computed from it with
 * numpy; the others build small chains with Bodies and Chain, and most call SolveToPosition and
 * measure where the bodies end up. Bodies are linked by parent, so a turn of one carries along
 * those below it, and a chain names only its start and its end. Since a solve moves the bodies,
 * expectations that depend on their positions are taken before it.
 */
#include "render/entities/ZMKinematicChain.h"

#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "foundation/math/YxQuaternion.h"
#include "foundation/system/YxProcessor.h"
#include "platform/testing/PythonOracle.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMChainSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

namespace {

YxVector Position(ZM3dEntity *iEntity) {
    YxVector position;
    iEntity->GetPosition(&position);
    return position;
}

float Distance(const YxVector &a, const YxVector &b) {
    return Magnitude(a - b);
}

class KinematicChain : public ::testing::Test {
protected:
    KinematicChain() { YxDetectProcessor(); }

    ZMContext &Context() { return m_Engine.Context(); }

    // A body part at a world position, under a parent.
    ZMBodyPart *Body(const char *iName, const YxVector &iPosition, ZMBodyPart *iParent = nullptr,
                     ZMDWORD iJointFlags = 7) {
        ZMBodyPart *part = static_cast<ZMBodyPart *>(Context().CreateObject(ZMCID_BODYPART, iName));
        part->SetPosition(&iPosition);
        // The position is set before the parent, and TRUE keeps it: a body created at (20, 20, 0)
        // under one at (20, 0, 0) is still at (20, 20, 0).
        if (iParent)
            part->SetParent(iParent, TRUE);
        // Starts from default limits and changes only the flags. A chain whose joints all have
        // flags of 0 is refused by the solver.
        ZMBodyPartJoint joint;
        joint.m_Flags = iJointFlags;
        part->SetJointLimits(&joint);
        return part;
    }

    // Bodies through the positions, each the child of the one before.
    std::vector<ZMBodyPart *> Bodies(const std::vector<YxVector> &iPositions, ZMDWORD iJointFlags = 7) {
        std::vector<ZMBodyPart *> bodies;
        for (const YxVector &position : iPositions)
            bodies.push_back(Body("Bone", position, bodies.empty() ? nullptr : bodies.back(), iJointFlags));
        return bodies;
    }

    // Either body may be null, for the tests of incomplete chains and of loading.
    ZMKinematicChain *Chain(ZMBodyPart *iStart, ZMBodyPart *iEnd) {
        ZMKinematicChain *chain =
            static_cast<ZMKinematicChain *>(Context().CreateObject(ZMCID_KINEMATICCHAIN, "IKPosChain"));
        chain->SetStartBodyPart(iStart);
        chain->SetEndBodyPart(iEnd);
        return chain;
    }

    ZMTestRenderEngine m_Engine;
};

} // namespace

// The decomposition against numpy: singular values, the factors' product
// and the angle increments of the pseudo-inverse with the solver's cut-off.
TEST(ChainSolver, DecompositionAndPseudoInverseAgreeWithNumpy) {
    // Reads the number of cases, then per case the column count m, the 3 by m matrix row by row
    // and the three step values. Prints two lines per case, the three singular values and the m
    // increments, which the loop below reads in the same order. Singular values up to 1e-5 get an
    // inverse of 0, the same limit as passed to ZMSvdCutOff.
    const char *script = R"(
import sys
import numpy as np
data = [float(v) for v in sys.stdin.read().split()]
count, pos = int(data[0]), 1
for _ in range(count):
    m = int(data[pos]); pos += 1
    J = np.array(data[pos:pos + 3 * m]).reshape(3, m); pos += 3 * m
    b = np.array(data[pos:pos + 3]); pos += 3
    U, s, Vt = np.linalg.svd(J, full_matrices=False)
    inv = np.array([0.0 if abs(v) <= 1e-5 else 1.0 / v for v in s])
    x = Vt.T @ (inv * (U.T @ b))
    print(' '.join('%.17g' % v for v in s))
    print(' '.join('%.17g' % v for v in x))
)";
    struct Case {
        int columns;
        // Columns set to zero, as inactive axes are.
        std::vector<int> zeroColumns;
        // Column copied onto the next one: a rank-deficient Jacobian.
        int duplicate;
    };
    // Three rows allow a rank of 3 at most, so with more than three columns the other singular
    // values are 0. The list also goes below full rank: column 1 of three zeroed leaves rank 2, a
    // copied column adds nothing to the rank, and with all columns zeroed every singular value and
    // increment is 0.
    const Case cases[] = {{3, {}, -1},       {6, {}, -1},     {9, {}, -1},
                          {15, {}, -1},      {6, {0, 4}, -1}, {9, {1, 2, 3, 4, 5, 6}, -1},
                          {3, {1}, -1},      {12, {}, 3},     {6, {}, 0},
                          {3, {0, 1, 2}, -1}};
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    std::vector<std::vector<double>> jacobians, steps;
    std::ostringstream input;
    // 17 significant digits carry a double through text unchanged, so both sides decompose the
    // same matrix.
    input.precision(17);
    input << std::size(cases) << "\n";
    for (const Case &c : cases) {
        // Entries are stored row by row: index row * columns + column.
        std::vector<double> jacobian(3 * c.columns);
        for (double &v : jacobian)
            v = value(random);
        for (int column : c.zeroColumns)
            for (int row = 0; row < 3; ++row)
                jacobian[row * c.columns + column] = 0.0;
        if (c.duplicate >= 0)
            for (int row = 0; row < 3; ++row)
                jacobian[row * c.columns + c.duplicate + 1] = jacobian[row * c.columns + c.duplicate];
        std::vector<double> step = {value(random), value(random), value(random)};
        input << c.columns;
        for (double v : jacobian)
            input << " " << v;
        for (double v : step)
            input << " " << v;
        input << "\n";
        jacobians.push_back(jacobian);
        steps.push_back(step);
    }
    const PythonOracleResult oracle = RunPythonOracle(script, input.str());
    ASSERT_TRUE(oracle.ok) << oracle.output;
    std::istringstream lines(oracle.output);

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        const int m = cases[i].columns;
        std::string singularLine, incrementLine;
        std::getline(lines, singularLine);
        std::getline(lines, incrementLine);
        const std::vector<double> expectedSingular = ParseOracleNumbers(singularLine);
        const std::vector<double> expectedX = ParseOracleNumbers(incrementLine);
        ASSERT_EQ(expectedSingular.size(), 3u);
        ASSERT_EQ(expectedX.size(), static_cast<size_t>(m));

        // The decomposition works in place: u goes in as the matrix and comes out as U, still 3 by
        // m, so the input stays in jacobians for the comparison. w and v get m and m by m values.
        std::vector<double> u = jacobians[i], w(m), v(m * m), x(m);
        ZMSingularValueDecomposition(u.data(), 3, m, w.data(), v.data());
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < m; ++c) {
                double product = 0.0;
                for (int k = 0; k < m; ++k)
                    product += u[r * m + k] * w[k] * v[c * m + k];
                EXPECT_NEAR(product, jacobians[i][r * m + c], 1e-9) << "U diag(w) V^T at " << r << ", " << c;
            }
        // numpy lists singular values from largest to smallest, so a sorted copy is compared. w
        // itself keeps its order, because its entries belong to the columns of u and v that the
        // back substitution uses next.
        std::vector<double> sorted = w;
        std::sort(sorted.begin(), sorted.end(), std::greater<double>());
        for (int k = 0; k < m; ++k)
            EXPECT_NEAR(sorted[k], k < 3 ? expectedSingular[k] : 0.0, 1e-5) << "singular value " << k;

        // Has to come before the back substitution: entries near zero become exactly zero and
        // count for nothing, where dividing by them would give huge increments.
        ZMSvdCutOff(w.data(), m, 1e-5);
        ZMSvdBackSubstitute(u.data(), w.data(), v.data(), 3, m, steps[i].data(), x.data());
        for (int k = 0; k < m; ++k)
            EXPECT_NEAR(x[k], expectedX[k], 1e-5) << "increment " << k;
    }
}

TEST_F(KinematicChain, CountsMeasuresAndIndexesTheBodiesFromTheEndUpToTheStart) {
    std::vector<ZMBodyPart *> b = Bodies({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {3, 4, 2}});
    ZMBodyPart *loose = Body("Loose", {9, 9, 9});
    // The chain leaves out b[0], so its length is 4 + 2 = 6 and not 9. A body passed to the
    // counting methods replaces the end: with b[1], the start, one body and length 0 remain.
    ZMKinematicChain *chain = Chain(b[1], b[3]);
    EXPECT_EQ(chain->CountChainBodies(), 3);
    EXPECT_FLOAT_EQ(chain->ComputeChainLength(), 6.0f);
    EXPECT_EQ(chain->CountChainBodies(b[1]), 1);
    EXPECT_FLOAT_EQ(chain->ComputeChainLength(b[1]), 0.0f);
    EXPECT_EQ(chain->CountChainBodies(loose), 0) << "not below the start";
    EXPECT_EQ(chain->CountChainBodies(b[0]), 0) << "above the start";
    // Index 0 is the start, although the parent links lead from the end upward; 3 is one past the
    // last body.
    const ZM3dEntity *expected[] = {b[1], b[2], b[3], nullptr};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chain->GetChainBodyAt(i), expected[i]) << i;
    EXPECT_EQ(chain->GetChainBodyAt(-1), nullptr);
    chain->SetStartBodyPart(nullptr);
    EXPECT_EQ(chain->CountChainBodies(), 0);
    EXPECT_EQ(chain->GetChainBodyAt(0), nullptr);
}

TEST_F(KinematicChain, RefusesWhatCannotBeSolved) {
    std::vector<ZMBodyPart *> b = Bodies({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    std::vector<ZMBodyPart *> frozen = Bodies({{5, 0, 0}, {6, 0, 0}, {6, 1, 0}}, 0);
    ZMBodyPart *loose = Body("Loose", {9, 9, 9});
    const YxVector target(1, 0.5f, 0.5f);
    struct Case {
        const char *what;
        ZMBodyPart *start;
        ZMBodyPart *end;
        const YxVector *target;
        ZMERROR result;
    };
    const Case cases[] = {
        {"null target", b[0], b[2], nullptr, ZMERR_INVALIDPARAMETER},
        {"no start", nullptr, b[2], &target, ZMERR_INVALIDKINEMATICCHAIN},
        {"no end", b[0], nullptr, &target, ZMERR_INVALIDKINEMATICCHAIN},
        {"one body", b[2], b[2], &target, ZMERR_INVALIDKINEMATICCHAIN},
        {"end not below the start", b[0], loose, &target, ZMERR_INVALIDKINEMATICCHAIN},
        {"all joint flags 0", frozen[0], frozen[2], &target, ZMERR_INVALIDKINEMATICCHAIN},
    };
    for (const Case &c : cases) {
        ZMKinematicChain *chain = Chain(c.start, c.end);
        EXPECT_EQ(chain->SolveToPosition(c.target), c.result) << c.what;
    }
    ZMKinematicChain *chain = Chain(b[0], b[1]);
    // A two-body chain is aimed along the line from start to target, and here that line has no
    // direction.
    const YxVector onStart(0, 0, 0);
    EXPECT_EQ(chain->SolveToPosition(&onStart), ZMERR_INVALIDKINEMATICCHAIN)
        << "a two-body chain aimed at its own start";
}

// A target that is not a number, given or made by the referential, is
// refused before any body moves.
TEST_F(KinematicChain, NonFiniteTargetsAreRefusedAndMoveNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    ZM3dEntity *broken = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Broken"));
    // The target given with this frame is finite and stops being so only when taken to the world,
    // so the check must follow that conversion.
    broken->SetPosition(inf, 0, 0);
    const struct {
        const char *what;
        YxVector target;
        ZM3dEntity *referential;
    } cases[] = {
        {"not a number", {nan, 1, 0}, nullptr},
        {"infinite", {0, -inf, 0}, nullptr},
        {"through an infinite referential", {1, 0.5f, 0}, broken},
    };
    for (const auto &c : cases) {
        std::vector<ZMBodyPart *> b = Bodies({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
        ZMKinematicChain *chain = Chain(b[0], b[2]);
        EXPECT_EQ(chain->SolveToPosition(&c.target, c.referential), ZMERR_INVALIDPARAMETER) << c.what;
        EXPECT_EQ(Position(b[2]), YxVector(1, 1, 0)) << c.what;
        EXPECT_EQ(Position(b[1]), YxVector(1, 0, 0)) << c.what;
    }
}

// A two-body chain turns about its start: it aims at the point at its
// length from the start, toward the target, wherever the target lies.
TEST_F(KinematicChain, ATwoBodyChainAimsAtItsLengthFromTheStartTowardTheTarget) {
    // Two points inside the reach of 1 and two beyond it. For (3, 1.2, 0), 3.23 away, the point
    // aimed at is about (0.93, 0.37, 0).
    const YxVector targets[] = {{0.5f, 0.2f, 0}, {3, 1.2f, 0}, {0.4f, 0, 0.2f}, {4, 0, -2}};
    for (const YxVector &target : targets) {
        std::vector<ZMBodyPart *> b = Bodies({{0, 0, 0}, {1, 0, 0}});
        ZMKinematicChain *chain = Chain(b[0], b[1]);
        ASSERT_EQ(chain->SolveToPosition(&target), ZMERR_OK);
        const YxVector aimed = target * (1.0f / Magnitude(target));
        EXPECT_LE(Distance(Position(b[1]), aimed), 0.05f) << target.x << ", " << target.y << ", " << target.z;
        EXPECT_NEAR(Distance(Position(b[1]), Position(b[0])), 1.0f, 1e-4f);
        EXPECT_EQ(chain->GetBodyCount(), 2);
    }
}

TEST_F(KinematicChain, AReachableTargetOnAFourBodyChainIsReached) {
    std::vector<ZMBodyPart *> b = Bodies({{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {40, 20, 0}});
    ZMKinematicChain *chain = Chain(b[0], b[3]);
    const float length = chain->ComputeChainLength();
    ASSERT_FLOAT_EQ(length, 60.0f);
    // About 0.88 away from the end, well within the 60 units of reach; the tolerance below is 1e-3
    // * 60 = 0.06.
    const YxVector target = Position(b[3]) + YxVector(0.6f, -0.5f, 0.4f);
    ASSERT_EQ(chain->SolveToPosition(&target), ZMERR_OK);
    EXPECT_LE(Distance(Position(b[3]), target), 1e-3f * length);
    EXPECT_NEAR(Distance(Position(b[1]), Position(b[0])), 20.0f, 1e-3f) << "bodies turn, they do not stretch";
    EXPECT_EQ(chain->GetBodyCount(), 4);
}

TEST_F(KinematicChain, ATargetInAReferentialIsTakenToTheWorld) {
    std::vector<ZMBodyPart *> b = Bodies({{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {40, 20, 0}});
    ZM3dEntity *frame = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Frame"));
    // Placed where the end body stands and not turned, so the local target becomes (40 + 0.6, 20 -
    // 0.5, 0 + 0.4) in the world.
    frame->SetPosition(40, 20, 0);
    ZMKinematicChain *chain = Chain(b[0], b[3]);
    const YxVector local(0.6f, -0.5f, 0.4f);
    ASSERT_EQ(chain->SolveToPosition(&local, frame), ZMERR_OK);
    EXPECT_LE(Distance(Position(b[3]), YxVector(40.6f, 19.5f, 0.4f)), 0.05f);
}

// Whether it reaches the target or not, a solve never leaves the end
// farther from a target within reach than it found it.
TEST_F(KinematicChain, ASolveNeverLeavesTheEndFartherThanItFoundIt) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    for (int trial = 0; trial < 12; ++trial) {
        std::vector<YxVector> positions = {{0, 0, 0}};
        // X grows by 0.5 to 2.5 per body, so no two neighbours coincide and no bone has zero
        // length.
        for (int i = 0; i < 3; ++i)
            positions.push_back(positions.back() +
                                YxVector(coordinate(random) + 1.5f, coordinate(random), coordinate(random)));
        std::vector<ZMBodyPart *> b = Bodies(positions);
        ZMKinematicChain *chain = Chain(b[0], b[3]);
        YxVector target(coordinate(random), coordinate(random), coordinate(random));
        // Rescaled to 0.9 of the chain's length from the start at the origin, so the target is
        // never too far to reach.
        target = target * (0.9f * chain->ComputeChainLength() / Magnitude(target));
        const float before = Distance(Position(b[3]), target);
        ASSERT_EQ(chain->SolveToPosition(&target), ZMERR_OK) << trial;
        EXPECT_LE(Distance(Position(b[3]), target), before + 1e-4f) << trial;
    }
}

// A joint within 0.05 of a Y limit is locked for the choice of joints, yet
// the solver still turns it about its X axis.
TEST_F(KinematicChain, AJointNearItsYLimitIsLockedYetKeepsItsXColumn) {
    struct Case {
        float minimumY;
        ZMDWORD locked;
    };
    // The joint starts at angle 0, so its distance to the minimum is 0, 0.04 and 0.5; the first
    // two are under 0.05. The maximum of 1 is far away in each case.
    const Case cases[] = {{0.0f, 1}, {-0.04f, 1}, {-0.5f, 0}};
    for (const Case &c : cases) {
        std::vector<ZMBodyPart *> b = Bodies({{0, 0, 0}, {0, 0, 1}}, 0x11);
        ZMBodyPartJoint joint;
        // Read, changed and written back, so that the flags given by Bodies survive.
        b[0]->GetJointLimits(&joint);
        joint.m_Min = YxVector(0, c.minimumY, 0);
        joint.m_Max = YxVector(0, 1, 0);
        b[0]->SetJointLimits(&joint);
        ZMKinematicChain *chain = Chain(b[0], b[1]);
        // The bone lies along Z, so turning about X alone can aim it at this target, ending at
        // about (0, 0.45, 0.89).
        const YxVector target(0, 0.5f, 1);
        ASSERT_EQ(chain->SolveToPosition(&target), ZMERR_OK) << c.minimumY;
        EXPECT_EQ(chain->GetRecords()[0].locked, c.locked) << c.minimumY;
        EXPECT_EQ(chain->GetRecords()[0].atLimit, c.locked) << c.minimumY;
        const YxVector aimed = target * (1.0f / Magnitude(target));
        EXPECT_LE(Distance(Position(b[1]), aimed), 0.05f) << "turned about X, " << c.minimumY;
        float x, y, z;
        Yx3DMatrixToEulerAngles(b[0]->GetLocalMatrix(), &x, &y, &z);
        EXPECT_NEAR(y, 0.0f, 1e-5f);
        EXPECT_NEAR(z, 0.0f, 1e-5f);
    }
}

TEST_F(KinematicChain, AStepThatWouldPassAZLimitDropsThatAxis) {
    // The start may turn about Z only up to 0.01 rad: the solver must not pass it.
    std::vector<ZMBodyPart *> b = Bodies({{0, 0, 0}, {1, 0, 0}}, 0x06 | 0x20);
    ZMBodyPartJoint joint;
    b[0]->GetJointLimits(&joint);
    joint.m_Min = YxVector(0, 0, -0.01f);
    joint.m_Max = YxVector(0, 0, 0.01f);
    b[0]->SetJointLimits(&joint);
    ZMKinematicChain *chain = Chain(b[0], b[1]);
    // From a bone along X, the Y part of this target asks for a turn of about 0.32 rad about Z,
    // far beyond 0.01, while the Z part can be met by the free Y axis.
    const YxVector target(0.9f, 0.3f, 0.3f);
    ASSERT_EQ(chain->SolveToPosition(&target), ZMERR_OK);
    float x, y, z;
    Yx3DMatrixToEulerAngles(b[0]->GetLocalMatrix(), &x, &y, &z);
    EXPECT_LE(std::fabs(z), 0.01f + 1e-5f);
    EXPECT_GT(std::fabs(y), 0.1f) << "the free Y axis still moved";
}

TEST_F(KinematicChain, SolvingTimesTheIKProfilingCounter) {
    std::vector<ZMBodyPart *> b = Bodies({{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {40, 20, 0}});
    ZMKinematicChain *chain = Chain(b[0], b[3]);
    Context().StartProfileFrame();
    const YxVector target = Position(b[3]) + YxVector(0.6f, -0.5f, 0.4f);
    ASSERT_EQ(chain->SolveToPosition(&target), ZMERR_OK);
    // Ends the frame in which the solve ran; the statistics are read after that.
    Context().StartProfileFrame();
    ZMProfileStats stats;
    Context().GetProfileStats(stats);
    EXPECT_GT(stats.values[7], 0.0f);
    EXPECT_EQ(stats.values[6], 0.0f) << "not the animation counter";
}

TEST_F(KinematicChain, SavesItsTwoBodyPartsWhenAskedAndForgetsOnesBeingDeleted) {
    std::vector<ZMBodyPart *> b = Bodies({{0, 0, 0}, {1, 0, 0}});
    ZMKinematicChain *chain = Chain(b[0], b[1]);
    struct Case {
        ZMDWORD flags;
        bool kept;
    };
    // Either bit alone is enough to have the two bodies written; without them the load succeeds
    // and leaves the chain as empty as it was.
    for (const Case &c : {Case{0, false}, Case{0x1, true}, Case{0x80, true}}) {
        ZMStateChunk *chunk = chain->Save(nullptr, c.flags);
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_KINEMATICCHAIN);
        ZMKinematicChain *copy = Chain(nullptr, nullptr);
        EXPECT_EQ(copy->Load(chunk, nullptr), ZMERR_OK);
        EXPECT_EQ(copy->GetStartBodyPart(), c.kept ? b[0] : nullptr) << c.flags;
        EXPECT_EQ(copy->GetEndBodyPart(), c.kept ? b[1] : nullptr) << c.flags;
        // The caller owns the chunk that Save returns and releases it after the load.
        ZMDeleteStateChunk(chunk);
    }
    EXPECT_EQ(chain->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_TRUE(chain->IsObjectUsed(b[1], ZMCID_BODYPART));
    // The class id has to match the body part class itself, although a body part is also an
    // entity.
    EXPECT_FALSE(chain->IsObjectUsed(b[1], ZMCID_3DENTITY));

    // References to objects that are no body parts are not taken.
    ZM3dEntity *entity = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Entity"));
    ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_KINEMATICCHAIN, nullptr);
    chunk->StartWrite();
    // Three objects follow the identifier: the second is the start and the third the end. The
    // entity offered as start is dropped without failing the load.
    chunk->WriteIdentifier(0xFF);
    chunk->WriteObject(nullptr);
    chunk->WriteObject(entity);
    chunk->WriteObject(b[1]);
    chunk->CloseChunk();
    ZMKinematicChain *loaded = Chain(nullptr, nullptr);
    EXPECT_EQ(loaded->Load(chunk, nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetStartBodyPart(), nullptr);
    EXPECT_EQ(loaded->GetEndBodyPart(), b[1]);
    ZMDeleteStateChunk(chunk);

    // Deleting a body clears the pointer the chain holds to it and leaves the other one alone.
    Context().DestroyObject(b[1]);
    EXPECT_EQ(chain->GetEndBodyPart(), nullptr);
    EXPECT_EQ(chain->GetStartBodyPart(), b[0]);
}

TEST_F(KinematicChain, ACopyNamesTheSameBodiesAndTheRecordsCountInTheMemory) {
    std::vector<ZMBodyPart *> b = Bodies({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    ZMKinematicChain *chain = Chain(b[0], b[2]);
    // Taken before the solve, which creates the records: three bodies add 3 * 116 = 348 bytes.
    const int before = chain->GetMemoryOccupation();
    const YxVector target(0.5f, 1.2f, 0.3f);
    ASSERT_EQ(chain->SolveToPosition(&target), ZMERR_OK);
    EXPECT_EQ(chain->GetMemoryOccupation(), before + 3 * 116) << "one record per body";
    ZMKinematicChain *copy = static_cast<ZMKinematicChain *>(Context().CopyObject(chain));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetStartBodyPart(), b[0]);
    EXPECT_EQ(copy->GetEndBodyPart(), b[2]);
}
