// The seven vertex deformers in graphs, against numpy references of their
// formulas: every axis of a 10 × 10 × 10 grid, the axis choice, the resets
// from the scene and from an old block's vertex copy, and the errors.

#include "blocks/meshes/PerlinNoise.h"
#include "blocks/meshes/tests/DeformationFixture.h"
#include "blocks/meshes/tests/DeformerOracle.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "foundation/math/YxRandom.h"

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

namespace {

using Fired = std::vector<std::string>;

// Runs the deformer blocks on small point meshes and checks the resulting vertices, either against
// numpy scripts or against values worked out in the test. For the scripted checks, an AxisCase
// sets the block's inputs and is also written as text for the script, whose numbers come back as
// one flat list that ExpectPositions walks. The noise tables are shared by the whole process and
// are therefore filled from this seed before the first test. The remaining tests cover resets,
// stored time, vertex ranges and the outputs and errors of a run.
constexpr DWORD kNoiseGeneratorSeed = 20261229;

// The noise tables are drawn once per process: from a known seed, before
// any test, so that the reference can draw the same sequence.
class NoiseTablesFromKnownSeed : public ::testing::Environment {
public:
    // The generator must be seeded before PerlinNoiseInit draws from it. The noise test sends the
    // same seed to its reference, which fails to match if the tables come from other draws.
    void SetUp() override {
        YxSrand(kNoiseGeneratorSeed);
        Meshes::PerlinNoiseInit();
    }
};
// The initialiser registers the environment before main starts. GoogleTest takes ownership of the
// object, so it is not deleted here.
const auto *const g_NoiseTables = ::testing::AddGlobalTestEnvironment(new NoiseTablesFromKnownSeed);

// One run of a deformer: its kind for the reference, the block, the axis
// and five numbers in the reference's order.
struct AxisCase {
    // The reference's name for the deformation, such as "twist"; the block's name, "Twist", is
    // kept apart because it selects the prototype.
    const char *kind;
    const char *block;
    YxVector axis;
    // The first two go to inputs 0 and 1. The last three are used by Taper alone, as flags for
    // inputs 3 to 5, but all five are written for the reference, so unused ones stay 0.
    float values[5];
};

std::string Describe(const AxisCase &iCase) {
    std::ostringstream text;
    text << iCase.block << " axis " << iCase.axis.x << "," << iCase.axis.y << "," << iCase.axis.z
         << " values";
    for (float value : iCase.values)
        text << " " << value;
    return text.str();
}

// Writes the count, then one vertex a line. Nine significant digits are enough to read a float
// back exactly. The precision stays set on the stream, so numbers a caller writes afterwards get
// it too.
void WriteVertices(std::ostringstream &oText, const std::vector<YxVector> &iPoints) {
    oText.precision(9);
    oText << iPoints.size() << "\n";
    for (const YxVector &p : iPoints)
        oText << p.x << " " << p.y << " " << p.z << "\n";
}

// Compares vertices with a flat list in which component k of vertex i sits at iFirst + 3 × i + k.
// With 1000 vertices a case, the second case starts at 3000, and the y of its vertex 2 is number
// 3007.
void ExpectPositions(const std::vector<YxVector> &iActual, const std::vector<double> &iExpected,
                     std::size_t iFirst, double iTolerance, const std::string &iWhat) {
    // Guards the indexing below. A failed ASSERT leaves only this function, so the caller goes on
    // to its next case.
    ASSERT_GE(iExpected.size(), iFirst + 3 * iActual.size()) << iWhat;
    int wrong = 0;
    // The limit keeps a wholly wrong mesh from flooding the log. It is tested once a vertex, so up
    // to seven components may be reported. The comparison is written as a negated "within
    // tolerance" so that a NaN counts as wrong.
    for (std::size_t i = 0; i < iActual.size() && wrong < 5; ++i)
        for (int k = 0; k < 3; ++k)
            if (!(std::fabs(iActual[i][k] - iExpected[iFirst + 3 * i + k]) <= iTolerance)) {
                ADD_FAILURE() << iWhat << ": vertex " << i << " component " << k << " is " << iActual[i][k]
                              << ", expected " << iExpected[iFirst + 3 * i + k];
                ++wrong;
            }
}

class DeformationBlocksTest : public DeformationFixture {
protected:
    // Sets the block's inputs from the case (each block has its own layout).
    void SetInputs(ZMBehavior *iBlock, const AxisCase &iCase) {
        ZMBlockGraph &graph = GraphOf();
        const std::string block = iCase.block;
        // Input 2 is the axis in the four blocks that the cases use; the layouts differ in what
        // follows it.
        graph.SetInput(iBlock, 2, iCase.axis);
        // Taper has three switches after the axis: values {0.3, 0.7, 1, 1, 0} set inputs 3 and 4
        // to TRUE and input 5 to FALSE. The other blocks return to the common path below, and
        // their reset input keeps its default.
        if (block == "Taper") {
            graph.SetInput(iBlock, 0, iCase.values[0]);
            graph.SetInput(iBlock, 1, iCase.values[1]);
            for (int i = 0; i < 3; ++i)
                graph.SetInput<BOOL>(iBlock, 3 + i, iCase.values[2 + i] != 0);
            return;
        }
        graph.SetInput(iBlock, 0, iCase.values[0]);
        graph.SetInput(iBlock, 1, iCase.values[1]);
    }
    // Each case on the same grid, which every run resets from the scene.
    void ExpectAgainstReference(const std::vector<AxisCase> &iCases) {
        // Grid(10) holds 1000 points, so a case yields 3000 numbers.
        const std::vector<YxVector> grid = Grid(10);
        ZMMesh *mesh = PointsMesh("Grid", grid);
        ZM3dEntity *target = Target(mesh);
        std::ostringstream input;
        WriteVertices(input, grid);
        input << iCases.size() << "\n";
        std::vector<std::vector<YxVector>> results;
        for (const AxisCase &c : iCases) {
            input << c.kind << " " << c.axis.x << " " << c.axis.y << " " << c.axis.z;
            for (float value : c.values)
                input << " " << value;
            input << "\n";
            // Each block measures the undeformed grid when it is attached.
            mesh->LoadVertices(m_Kit.LevelScene()->GetObjectInitialValue(mesh));
            // The previous case left the mesh deformed, so attaching before the reload would make
            // the block store the box of that deformed grid.
            ZMBehavior *block = Deformer(c.block, target);
            SetInputs(block, c);
            const Fired fired = GraphOf().Frame({0});
            // Only the number of outputs is checked, since their names differ: Bend leaves by
            // "Exit", the others by "Out".
            EXPECT_EQ(fired.size(), 1u) << Describe(c);
            results.push_back(Positions(target->GetCurrentMesh()));
        }
        // The script is run once for all cases together, after the blocks have finished.
        const PythonOracleResult oracle = RunPythonOracle(kNumpyAxisDeformers, input.str());
        ASSERT_TRUE(oracle.ok) << oracle.output;
        const std::vector<double> expected = ParseOracleNumbers(oracle.output);
        // An exact count also catches extra output, which would shift the numbers of later cases.
        // For the 13 twist cases it is 39000.
        ASSERT_EQ(expected.size(), 3 * grid.size() * iCases.size());
        for (std::size_t i = 0; i < iCases.size(); ++i)
            ExpectPositions(results[i], expected, 3 * grid.size() * i, 1e-5, Describe(iCases[i]));
    }
};

const float kAngle = 1.2f;

TEST_F(DeformationBlocksTest, TwistWithAndWithoutBiasEqualsTheReferenceOnEachAxis) {
    std::vector<AxisCase> cases;
    for (const YxVector axis : {YxVector(1, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 1)})
        for (float bias : {0.0f, 50.0f, -60.0f, -100.0f})
            cases.push_back({"twist", "Twist", axis, {kAngle, bias, 0, 0, 0}});
    // The largest exponent turns the ends past the box by many radians,
    // beyond what single precision follows: on z the whole grid stays inside.
    cases.push_back({"twist", "Twist", YxVector(0, 0, 1), {kAngle, 100.0f, 0, 0, 0}});
    ExpectAgainstReference(cases);
}

// Over the three rows, every one of the three flags is seen both on and off, and both leading
// values take either sign.
TEST_F(DeformationBlocksTest, TaperEqualsTheReferenceOnEachAxisWithItsOptions) {
    std::vector<AxisCase> cases;
    for (const YxVector axis : {YxVector(1, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 1)}) {
        cases.push_back({"taper", "Taper", axis, {0.4f, 0, 0, 1, 1}});
        cases.push_back({"taper", "Taper", axis, {0.3f, 0.7f, 1, 1, 0}});
        cases.push_back({"taper", "Taper", axis, {-0.2f, -0.5f, 0, 0, 1}});
    }
    ExpectAgainstReference(cases);
}

TEST_F(DeformationBlocksTest, StretchEqualsTheReferenceOnEachAxisBothWays) {
    std::vector<AxisCase> cases;
    for (const YxVector axis : {YxVector(1, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 1)}) {
        cases.push_back({"stretch", "Stretch", axis, {0.5f, 0, 0, 0, 0}});
        cases.push_back({"stretch", "Stretch", axis, {0.8f, 1.5f, 0, 0, 0}});
        cases.push_back({"stretch", "Stretch", axis, {-0.6f, -2.0f, 0, 0, 0}});
    }
    ExpectAgainstReference(cases);
}

// The second value is the direction: 0 in one row, 0.6 in the other, where the angle is negative
// as well.
TEST_F(DeformationBlocksTest, BendEqualsTheReferenceOnEachAxisWithAndWithoutDirection) {
    std::vector<AxisCase> cases;
    for (const YxVector axis : {YxVector(1, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 1)}) {
        cases.push_back({"bend", "Bend", axis, {kAngle, 0, 0, 0, 0}});
        cases.push_back({"bend", "Bend", axis, {-2.5f, 0.6f, 0, 0, 0}});
    }
    ExpectAgainstReference(cases);
}

// The four axes select z, z, x and y in turn. A negative component counts as non-zero, and (1, 1,
// 0) stops at x without looking at y.
TEST_F(DeformationBlocksTest, TheFirstNonZeroComponentChoosesTheAxis) {
    ExpectAgainstReference({
        {"twist", "Twist", YxVector(0, 0, 5), {kAngle, 0, 0, 0, 0}},
        {"twist", "Twist", YxVector(0, 0, -1), {kAngle, 0, 0, 0, 0}},
        {"twist", "Twist", YxVector(1, 1, 0), {kAngle, 0, 0, 0, 0}},
        {"stretch", "Stretch", YxVector(0, -3, 2), {0.5f, 0, 0, 0, 0}},
    });
}

// The column runs from z = 0 to z = 2 with its middle at z = 1. Heights double from the fixed
// lower end, giving 0, 2 and 4. The end points keep x and y, while the middle goes from (1, 2) to
// (0.5, 1).
TEST_F(DeformationBlocksTest, StretchOneWithoutAmplifyDoublesTheAxisAndHalvesTheMiddle) {
    ZM3dEntity *target =
        Target(PointsMesh("Column", {YxVector(1, 2, 0), YxVector(1, 2, 1), YxVector(1, 2, 2)}));
    ZMBehavior *block = Deformer("Stretch", target);
    GraphOf().SetInput(block, 0, 1.0f);
    GraphOf().SetInput(block, 2, YxVector(0, 0, 1));
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    const std::vector<YxVector> points = Positions(target->GetCurrentMesh());
    EXPECT_EQ(points[0], YxVector(1, 2, 0));
    EXPECT_EQ(points[1], YxVector(0.5f, 1, 2));
    EXPECT_EQ(points[2], YxVector(1, 2, 4));

    // Stretch 0 changes nothing by itself, so the middle vertex can only be back at (1, 2, 1) if
    // the run restored the mesh first.
    GraphOf().SetInput(block, 0, 0.0f);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    EXPECT_EQ(Positions(target->GetCurrentMesh())[1], YxVector(1, 2, 1)) << "stretch 0 after a reset";
}

// Two turns of 0.5 must equal a single turn of 1.0. Turning about z leaves every z as it was, so a
// vertex gets the same share of the angle in both runs.
TEST_F(DeformationBlocksTest, WithoutResetTheTwistTurnsFurtherEveryRun) {
    const std::vector<YxVector> grid = Grid(4);
    ZM3dEntity *target = Target(PointsMesh("Grid", grid));
    ZMBehavior *block = Deformer("Twist", target);
    GraphOf().SetInput(block, 0, 0.5f);
    GraphOf().SetInput(block, 2, YxVector(0, 0, 1));
    GraphOf().SetInput<BOOL>(block, 3, FALSE);
    GraphOf().Frame({0});
    GraphOf().Frame({0});
    const std::vector<YxVector> twice = Positions(target->GetCurrentMesh());

    // This block is attached to the already twisted mesh, whose extent along z is unchanged. Its
    // reset is left at the default, so the run starts from the scene's grid and not from the
    // twisted one.
    ZMBehavior *once = Deformer("Twist", target);
    GraphOf().SetInput(once, 0, 1.0f);
    GraphOf().SetInput(once, 2, YxVector(0, 0, 1));
    GraphOf().Frame({0});
    const std::vector<YxVector> doubled = Positions(target->GetCurrentMesh());
    for (std::size_t i = 0; i < grid.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(twice[i][k], doubled[i][k], 1e-5) << i << " " << k;
    // Without this, two blocks that did nothing would agree and pass.
    EXPECT_GT(std::fabs(twice[0].x - grid[0].x), 0.1f) << "the grid did turn";
}

// A flat box divides by its extent: the mesh stays as it is.
TEST_F(DeformationBlocksTest, AFlatBoxOrAZeroAxisLeavesTheMeshUnchanged) {
    // All three points have z = 1, so the extent along the chosen axis is 0.
    const std::vector<YxVector> flat = {YxVector(0, 0, 1), YxVector(1, 0, 1), YxVector(0, 2, 1)};
    for (const char *name : {"Twist", "Taper", "Stretch", "Bend"}) {
        ZM3dEntity *target = Target(PointsMesh(name, flat));
        ZMBehavior *block = Deformer(name, target);
        GraphOf().SetInput(block, 2, YxVector(0, 0, 1));
        const Fired fired = GraphOf().Frame({0});
        // The blocks differ in how they end here: Taper fires nothing, Bend fires "Exit", and
        // Twist and Stretch fire "Out".
        EXPECT_EQ(fired, std::string(name) == "Taper" ? Fired{}
                                                      : Fired{name == std::string("Bend") ? "Exit" : "Out"})
            << name;
        EXPECT_EQ(Positions(target->GetCurrentMesh()), flat) << name;
        GraphOf().SetInput(block, 2, YxVector(0, 0, 0));
        GraphOf().Frame({0});
        EXPECT_EQ(Positions(target->GetCurrentMesh()), flat) << name << " zero axis";
    }
}

TEST_F(DeformationBlocksTest, AttachingStoresTheMeshBoxAndATargetWithoutMeshEndsAtOnce) {
    ZMMesh *mesh = PointsMesh("Grid", Grid(3));
    ZM3dEntity *target = Target(mesh);
    ZMBehavior *block = Deformer("Taper", target);
    // Taper keeps the box in local 1.
    const YxBbox box = GraphOf().Local<YxBbox>(block, 1);
    EXPECT_EQ(box.Min, mesh->GetLocalBox().Min);
    EXPECT_EQ(box.Max, mesh->GetLocalBox().Max);

    ZM3dEntity *bare = Target(nullptr);
    // None of these seven blocks fires an output without a mesh, but their results differ: the
    // first five report success and the two in the next loop a target error.
    for (const char *name : {"Twist", "Taper", "Stretch", "Bend", "Noise"}) {
        Deformer(name, bare);
        EXPECT_EQ(GraphOf().Frame({0}), Fired{}) << name;
        EXPECT_EQ(ZMBlockGraph::Result(GraphOf().Block()), ZMBR_OK) << name;
    }
    for (const char *name : {"Sine Deform", "Vertex Translate"}) {
        Deformer(name, bare);
        EXPECT_EQ(GraphOf().Frame({0}), Fired{}) << name;
        EXPECT_EQ(ZMBlockGraph::Result(GraphOf().Block()), ZMBR_TARGETERROR) << name;
    }
}

// Compositions of the first version keep the undeformed vertices in the
// block; a copy is file data and may hold more or fewer vertices than the mesh.
TEST_F(DeformationBlocksTest, AFirstVersionBlockRestoresFromItsVertexCopyAsFarAsBothGo) {
    const std::vector<YxVector> grid = Grid(3);
    ZMMesh *mesh = PointsMesh("Grid", grid);
    ZM3dEntity *target = Target(mesh);
    // The mesh has 27 vertices, so the copies are one shorter and one longer than it.
    for (int copied : {5, 40}) {
        // A position that occurs in neither the grid nor the copies, so a restored vertex can be
        // told from one left alone.
        const YxVector moved(7, 7, 7);
        for (int i = 0; i < mesh->GetVertexCount(); ++i)
            mesh->SetVertexPosition(i, &moved);
        ZMBehavior *block = Deformer("Stretch", target);
        // A version below the scene reset makes the block use its own vertex copy in local 0,
        // which is filled next.
        block->SetVersion(0x00010000);
        std::vector<YxVector> copy(copied);
        for (int i = 0; i < copied; ++i)
            copy[i] = YxVector(float(i), 1, 2);
        block->SetLocalParameterValue(0, copy.data(), int(copy.size() * sizeof(YxVector)));
        // With stretch 0 the run adds no deformation, so the positions afterwards are just what
        // the restore wrote.
        GraphOf().SetInput(block, 0, 0.0f);
        EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
        const std::vector<YxVector> points = Positions(mesh);
        for (int i = 0; i < int(points.size()); ++i)
            EXPECT_EQ(points[i], i < copied ? copy[i] : moved) << copied << " " << i;

        // The vertices are moved away again so that the check after the delete callback cannot
        // pass on what the run restored. Vertex 3 lies within both copies and must return to (3,
        // 1, 2).
        for (int i = 0; i < mesh->GetVertexCount(); ++i)
            mesh->SetVertexPosition(i, &moved);
        GraphOf().SendCallback(block, ZMBEHAVIOR_CALLBACK_DELETE);
        EXPECT_EQ(Positions(mesh)[3], copied > 3 ? copy[3] : moved) << "deleting restores the copy";
    }
}

TEST_F(DeformationBlocksTest, NoiseEqualsAnIndependentGradientNoiseFromTheSameDraws) {
    const std::vector<YxVector> grid = Grid(10);
    ZM3dEntity *target = Target(PointsMesh("Grid", grid));
    ZMBehavior *block = Deformer("Noise", target);
    GraphOf().SetInput(block, 0, 37.0f);
    GraphOf().SetInput(block, 1, 0.7f);
    GraphOf().SetInput(block, 2, YxVector(0.3f, 0.2f, 0.5f));
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    const std::vector<YxVector> noisy = Positions(target->GetCurrentMesh());
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    EXPECT_EQ(Positions(target->GetCurrentMesh()), noisy) << "each run starts from the reset grid";

    std::ostringstream input;
    // The generator seed goes first so that the reference can draw the same tables; the grid and
    // the noise settings follow.
    input << kNoiseGeneratorSeed << "\n";
    WriteVertices(input, grid);
    // The reference takes the seed after the block's factor of 0.01, so the input of 37 is written
    // as 0.37.
    input << 0.37f << " " << 0.7f << " 0.3 0.2 0.5\n";
    const PythonOracleResult oracle = RunPythonOracle(kNumpyNoise, input.str());
    ASSERT_TRUE(oracle.ok) << oracle.output;
    ExpectPositions(noisy, ParseOracleNumbers(oracle.output), 0, 1e-5, "noise");
    // Rules out noise that is zero everywhere, which a reference with the same flaw would confirm.
    EXPECT_GT(std::fabs(noisy[17].x - grid[17].x), 1e-3f) << "the noise moved the grid";
}

TEST_F(DeformationBlocksTest, AnIntegerSeedFromAnOlderCompositionIsConverted) {
    const std::vector<YxVector> grid = Grid(3);
    ZM3dEntity *target = Target(PointsMesh("Grid", grid));
    ZMBehavior *asFloat = Deformer("Noise", target);
    GraphOf().SetInput(asFloat, 0, 37.0f);
    GraphOf().Frame({0});
    const std::vector<YxVector> expected = Positions(target->GetCurrentMesh());

    ZMBehavior *asInteger = Deformer("Noise", target);
    ZMParameterIn *seed = asInteger->GetInputParameter(0);
    // The type has to change before the value is set, because the block looks at the parameter's
    // GUID to choose how to read it. As 37 converts to float exactly, the meshes are compared
    // without a tolerance.
    seed->SetGUID(GUID_INT);
    GraphOf().SetInput(asInteger, 0, 37);
    GraphOf().Frame({0});
    EXPECT_EQ(Positions(target->GetCurrentMesh()), expected);
}

TEST_F(DeformationBlocksTest, SineDeformFollowsItsWaveAndAdvancesItsTimeEvenWithoutMagnitude) {
    const std::vector<YxVector> grid = Grid(3);
    ZM3dEntity *target = Target(PointsMesh("Grid", grid));
    ZMBehavior *block = Deformer("Sine Deform", target);
    Context().GetBehaviorContext().DeltaTime = 20;
    EXPECT_EQ(GraphOf().Local<float>(block, 0), 0.0f);
    // Magnitude 0 makes the factor 1, so the grid must stay exactly as it was while the time still
    // moves on.
    GraphOf().SetInput(block, 1, 0.0f);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    EXPECT_EQ(Positions(target->GetCurrentMesh()), grid);
    EXPECT_FLOAT_EQ(GraphOf().Local<float>(block, 0), 0.04f) << "two frames of 20 ms";

    const float magnitude = 0.5f;
    const float wave = 3.0f;
    const YxVector axis(1, 0.5f, -2);
    GraphOf().SetInput(block, 0, axis);
    GraphOf().SetInput(block, 1, magnitude);
    GraphOf().SetInput(block, 2, wave);
    // This third run uses the time stored by the first two, 0.04, and advances it only afterwards.
    // The phase is therefore 3 × 0.04 = 0.12, as in the formula below.
    GraphOf().Frame({0});
    const std::vector<YxVector> waved = Positions(target->GetCurrentMesh());
    for (std::size_t i = 0; i < grid.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(waved[i][k],
                        grid[i][k] * (1 + magnitude * axis[k] * std::cos(wave * 0.04 + grid[i][k])), 1e-5)
                << i << " " << k;

    GraphOf().SendCallback(block, ZMBEHAVIOR_CALLBACK_RESET);
    EXPECT_EQ(GraphOf().Local<float>(block, 0), 0.0f);
}

// The phase after the four runs would be 2, 4, 6 and 8, so only the fourth passes 2π. The time
// left is about 0.0172.
TEST_F(DeformationBlocksTest, SineDeformWrapsItsTimeAfterAFullWave) {
    ZM3dEntity *target = Target(PointsMesh("Grid", Grid(2)));
    ZMBehavior *block = Deformer("Sine Deform", target);
    GraphOf().SetInput(block, 2, 100.0f);
    Context().GetBehaviorContext().DeltaTime = 20;
    for (int frame = 0; frame < 4; ++frame)
        GraphOf().Frame({0});
    // 100 × 0.08 passes 2π once: 0.08 − 2π / 100.
    EXPECT_NEAR(GraphOf().Local<float>(block, 0), 0.08f - 2 * std::numbers::pi_v<float> / 100, 1e-6);
}

TEST_F(DeformationBlocksTest, VertexTranslateMovesItsRangeInTheReferentialAndResets) {
    std::vector<YxVector> points(12, YxVector(1, 1, 1));
    ZMMesh *mesh = PointsMesh("Twelve", points);
    ZM3dEntity *target = Target(mesh);
    // The quarter turn makes the target's frame differ from the world's, so a vector read in the
    // wrong one shows up in the positions.
    target->Rotate(0, 0, 1, std::numbers::pi_v<float> / 2);
    ZMBehavior *block = Deformer("Vertex Translate", target);
    // Start 2 and count 3 select vertices 2, 3 and 4. The vector is given in the target's own
    // frame, so it is added unconverted and y goes from 1 to 3.
    GraphOf().SetInput(block, 0, 2);
    GraphOf().SetInput(block, 1, 3);
    GraphOf().SetInput(block, 2, YxVector(0, 2, 0));
    GraphOf().SetObject(block, 3, target);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Positions(mesh)[i], i >= 2 && i < 5 ? YxVector(1, 3, 1) : YxVector(1, 1, 1)) << i;

    GraphOf().SetObject(block, 3, nullptr);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    YxVector local;
    const YxVector world(0, 2, 0);
    target->InverseTransformVector(&local, &world, nullptr);
    EXPECT_GT(std::fabs(local.x), 1.9f) << "the world's y is the turned target's x";
    // Translations add up from run to run: y starts from the 3 of the first run, while x, not
    // moved until now, starts from 1.
    EXPECT_NEAR(Positions(mesh)[2].x, 1 + local.x, 1e-5);
    EXPECT_NEAR(Positions(mesh)[2].y, 3 + local.y, 1e-5);

    // Input 1 is Reset. It undoes both translations at once, since it restores the mesh and does
    // not step back.
    EXPECT_EQ(GraphOf().Frame({1}), Fired{"Out"});
    EXPECT_EQ(Positions(mesh), points) << "Reset goes back to the scene's initial mesh";
}

TEST_F(DeformationBlocksTest, VertexTranslatePastTheLastVertexFailsAndMovesNothing) {
    std::vector<YxVector> points(12, YxVector(1, 1, 1));
    ZMMesh *mesh = PointsMesh("Twelve", points);
    ZMBehavior *block = Deformer("Vertex Translate", Target(mesh));
    GraphOf().SetInput(block, 2, YxVector(5, 0, 0));
    struct Range {
        int start;
        int count;
    };
    // The mesh has 12 vertices. The first range ends at 15, the second starts below 0, and the
    // third ends at 2147483648, which in 32 bits would wrap to a negative number and look like a
    // valid end.
    for (const Range range : {Range{10, 5}, Range{-1, 2}, Range{1, 0x7FFFFFFF}}) {
        // Cleared for every range so that exactly one message is expected from each run.
        Context().ClearConsole();
        GraphOf().SetInput(block, 0, range.start);
        GraphOf().SetInput(block, 1, range.count);
        EXPECT_EQ(GraphOf().Frame({0}), Fired{}) << range.start;
        EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_PARAMETERERROR) << range.start;
        ASSERT_EQ(Context().GetConsoleLines().size(), 1u) << range.start;
        EXPECT_EQ(Context().GetConsoleLines()[0].text, "Bad vertices number...");
        EXPECT_TRUE(Context().GetConsoleLines()[0].beep);
        EXPECT_EQ(Positions(mesh), points);
    }
}

} // namespace
