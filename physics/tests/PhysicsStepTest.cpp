// The world's life and the per-frame step: timing, the fall it gives, the
// pose written back and the step controllers.

#include "PhysicsFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Follows the manager from the frame's time to the moved entity. Each frame the time is limited,
// smoothed and handed to the kit, which advances in fixed internal steps; the poses then go back
// to the entities and the step controllers run. The tests use the fixture's frame loop, or call
// PreProcess directly where they need to choose the frame time themselves. Stepping depends on a
// physicalized entity, so tests that expect motion or controller calls make one first.
constexpr double kGravity = 9.81;
// Frame times are gathered and spent in whole steps of this length, so a frame may run none, one
// or several.
constexpr double kInternalStep = 1.0 / 66;
// Bullet simulates in floats.
constexpr double kFloatTolerance = 1e-4;
// The kit rounds every hull by this much: two hulls rest that far apart.
constexpr double kHullMargin = 0.01;

TEST_F(PhysicsFixture, WithNothingPhysicalizedNoWorldIsMadeOrStepped) {
    m_Loop.Run(5);
    EXPECT_EQ(m_Manager->GetExistingWorld(), nullptr);
    // Still the starting value: the smoothing does not run either while there is nothing to step.
    EXPECT_EQ(m_Manager->m_SmoothedFrameTime, 15.0f);
    // A world made by a block without any physicalized entity stays still too.
    kit::World *world = m_Manager->GetWorld();
    ASSERT_NE(world, nullptr);
    kit::Id ball = kit::kNoId;
    ASSERT_EQ(world->CreateBall(0.5, {}, {}, {0, 10, 0}, ball), kit::Result::Ok);
    ASSERT_EQ(world->Simulate(ball), kit::Result::Ok);
    m_Loop.Run(5);
    kit::Transform pose;
    world->GetTransform(ball, pose);
    // Compared exactly, since a single step of gravity would already have changed it.
    EXPECT_EQ(pose.position[1], 10);
    EXPECT_EQ(m_Manager->m_SmoothedFrameTime, 15.0f);
    EXPECT_EQ(m_Manager->m_StepTime, 0.015f);
}

TEST_F(PhysicsFixture, AFrameAbove200MillisecondsCountsAs200) {
    ASSERT_NE(Physicalize(Box("Cube", YxVector(0, 5, 0))), nullptr);
    // Set by hand and followed by a direct PreProcess call, as a frame of the loop would put in
    // its own time.
    Time()->m_LastDeltaTime = 500;
    m_Manager->PreProcess();
    // The new time counts a quarter and the old value three: (200 + 3 * 15) / 4 = 61.25. Without
    // the limit, 500 would give 136.25.
    EXPECT_FLOAT_EQ(m_Manager->m_SmoothedFrameTime, 61.25f);
    EXPECT_FLOAT_EQ(m_Manager->m_StepTime, 0.06125f);
}

TEST_F(PhysicsFixture, TheKitRunsAtExtendedPrecisionAndTheSavedWordComesBack) {
    EXPECT_EQ(m_Manager->GetSavedControlWord(), kit::ReadControlWord());
    // 0x300 sets both precision bits of the x87 control word, which selects the 64-bit mantissa.
    EXPECT_EQ(m_Manager->GetSimulationControlWord(), m_Manager->GetSavedControlWord() | 0x300);
    // Simulating as it walks the list, a controller sees the simulation word.
    ASSERT_NE(Physicalize(Box("Cube", YxVector(0, 5, 0))), nullptr);
    struct WordReader : PhysicsStepController {
        // Reads the word from within the step, the one place where the simulation's word can be
        // seen. After the frame the saved one must be back.
        void PostStep() override { word = kit::ReadControlWord(); }
        uint16_t word = 0;
    } reader;
    m_Manager->AddStepController(&reader);
    m_Loop.Frame();
    EXPECT_EQ(reader.word, m_Manager->GetSimulationControlWord());
    EXPECT_EQ(kit::ReadControlWord(), m_Manager->GetSavedControlWord());
}

TEST_F(PhysicsFixture, PlayAfterAPauseKeepsTheTimeFactorAndAfterAResetRestoresIt) {
    // Neither value is the default, so keeping them and restoring them look different.
    m_Manager->m_TimeFactor = 0.002f;
    m_Manager->m_SmoothedFrameTime = 30;
    Context().Pause();
    Context().Play();
    EXPECT_EQ(m_Manager->m_TimeFactor, 0.002f);
    EXPECT_EQ(m_Manager->m_SmoothedFrameTime, 30.0f);
    Context().Reset();
    Context().Play();
    EXPECT_EQ(m_Manager->m_TimeFactor, 0.001f);
    EXPECT_EQ(m_Manager->m_SmoothedFrameTime, 15.0f);
    EXPECT_EQ(m_Manager->m_StepTime, 0.015f);
}

TEST_F(PhysicsFixture, ACubeFallsByTheInternalStepsOfTheSmoothedTimesThenRestsOnTheFloor) {
    Floor();
    const double top = 3;
    ZM3dEntity *cube = Box("Cube", YxVector(0, float(top), 0));
    PhysicsBodyOptions options;
    // Without bounce the cube can come to rest within the 120 frames.
    options.elasticity = 0;
    ASSERT_NE(Physicalize(cube, options), nullptr);
    m_Loop.SetStep(16);
    float smoothed = 15;
    double kept = 0;
    int steps = 0, checked = 0;
    for (int frame = 0; frame < 120; ++frame) {
        m_Loop.Frame();
        // Repeats the manager's own smoothing. A first frame of 16 gives (16 + 3 * 15) / 4 = 15.25
        // milliseconds.
        smoothed = (std::min(Time()->GetLastDeltaTime(), 200.0f) + 3 * smoothed) * 0.25f;
        const float step = smoothed * 0.001f;
        ASSERT_FLOAT_EQ(m_Manager->m_SmoothedFrameTime, smoothed) << frame;
        kept += step;
        // A first 0.01525 seconds pays for one step of 0.01515 and leaves about 0.0001 for the
        // next frame. The tiny allowance keeps rounding from delaying a step that is due, and the
        // max below keeps the rest from going negative.
        while (kept >= kInternalStep * (1 - 1e-9)) {
            kept = std::max(0.0, kept - kInternalStep);
            ++steps;
        }
        // Speed is updated before position, so step k falls by k * g * h * h, and n steps by n *
        // (n + 1) / 2 times that unit. Two steps make 3 units, about 0.0068.
        const double height = top - kGravity * kInternalStep * kInternalStep * steps * (steps + 1) / 2;
        // Until the cube nears the floor.
        if (height > 0.5 + 0.1) {
            EXPECT_NEAR(Position(cube).y, height, kFloatTolerance) << frame;
            ++checked;
        }
    }
    // Guards against a loop that compares nothing. The fall of 2.4 down to the limit takes about
    // 45 steps.
    EXPECT_GT(checked, 30);
    EXPECT_NEAR(Position(cube).y, 0.5 + 2 * kHullMargin, 1e-2);
}

TEST_F(PhysicsFixture, ARotatedBodyKeepsItsWorldMatrix) {
    ZM3dEntity *cube = Box("Cube", YxVector(1, 2, 3));
    const YxVector axis(1, 2, 3);
    cube->Rotate(&axis, 0.7f);
    // A copy taken before physicalizing, to compare with what the write-back produces.
    const YxMatrix placed = cube->GetWorldMatrix();
    ASSERT_NE(Physicalize(cube), nullptr);
    // Without gravity the body stays put, so the matrix must come back unchanged.
    m_Manager->GetWorld()->SetGravity({0, 0, 0});
    // Moved aside: only the write-back puts it back.
    cube->SetPosition(9, 9, 9);
    m_Loop.Frame();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(cube->GetWorldMatrix()[i][j], placed[i][j], 1e-6) << i << j;
}

TEST_F(PhysicsFixture, AScaledEntityGetsAStretchedHullAndKeepsItsScale) {
    ZM3dEntity *bar = Box("Bar", YxVector(0, 5, 0));
    bar->SetScale(2, 1, 1);
    PhysicsObject *record = Physicalize(bar);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->m_Surface, nullptr);
    // The hull's extents along each axis, from its points.
    double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
    for (const kit::Ledge &ledge : record->m_Surface->Ledges())
        for (const kit::Vector &p : ledge.Points()) {
            const double c[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], c[a]);
                high[a] = std::max(high[a], c[a]);
            }
        }
    // The unit box scaled by 2 along x: the scale goes into the hull, as a rigid body has none of
    // its own.
    EXPECT_NEAR(high[0] - low[0], 2, 1e-6);
    EXPECT_NEAR(high[1] - low[1], 1, 1e-6);
    EXPECT_NEAR(high[2] - low[2], 1, 1e-6);
    for (int frame = 0; frame < 3; ++frame) {
        // Disturbed before every frame, so that each write-back has to restore the scale the
        // entity was physicalized with.
        bar->SetScale(3, 3, 3);
        m_Loop.Frame();
        YxVector scale;
        bar->GetScale(&scale, TRUE);
        EXPECT_NEAR(scale.x, 2, 1e-6);
        EXPECT_NEAR(scale.y, 1, 1e-6);
        EXPECT_NEAR(scale.z, 1, 1e-6);
    }
}

TEST_F(PhysicsFixture, APhysicalizedChildIgnoresItsParentWhileItCarriesTheAttribute) {
    ZM3dEntity *parent = m_Kit.MakeEntity("Parent");
    ZM3dEntity *child =
        m_Kit.MakeEntity("Child", YxVector(0, 5, 0), parent, BoxMesh("Child", YxVector(1, 1, 1)));
    ASSERT_NE(Physicalize(child), nullptr);
    EXPECT_TRUE(child->GetMoveableFlags() & YX_MOVEABLE_DONTUPDATEFROMPARENT);
    parent->SetPosition(10, 0, 0);
    // The parent moved by 10, but the flag keeps the child where its body is.
    EXPECT_FLOAT_EQ(Position(child).x, 0);
    m_Manager->UnphysicalizeEntity(child, TRUE, FALSE);
    EXPECT_FALSE(child->GetMoveableFlags() & YX_MOVEABLE_DONTUPDATEFROMPARENT);
    // Free again, it follows its parent's next move.
    const float before = Position(child).x;
    parent->SetPosition(20, 0, 0);
    // The parent goes from 10 to 20, and the child has to move along.
    EXPECT_GT(Position(child).x, before + 5);
}

// Counts its runs and does what the test asks after each.
class CountingController : public PhysicsStepController {
public:
    void PostStep() override {
        ++runs;
        // An empty function must not be called, so a controller without a task just counts.
        if (then)
            then();
    }
    int runs = 0;
    std::function<void()> then;
};

TEST_F(PhysicsFixture, StepControllersRunOnceAfterEachStepAndMayChangeTheirList) {
    ASSERT_NE(Physicalize(Box("Cube", YxVector(0, 5, 0))), nullptr);
    CountingController first, added, twice;
    first.then = [&] {
        // Added on the first run alone; otherwise each frame would put in one more entry.
        if (first.runs == 1)
            m_Manager->AddStepController(&added);
    };
    m_Manager->AddStepController(&first);
    m_Manager->AddStepController(&twice);
    m_Manager->AddStepController(&twice);
    // The list keeps repeated entries and a removal takes off one of them. Two additions less one
    // removal leave a single run per step.
    m_Manager->RemoveStepController(&twice);
    m_Loop.Frame();
    // Added while the list was walked: it ran in the same step.
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(added.runs, 1);
    EXPECT_EQ(twice.runs, 1);
    m_Loop.Frame();
    EXPECT_EQ(added.runs, 2);
    // The world's end forgets them without calling them.
    Context().Reset();
    Context().Play();
    // A world without a physicalized entity is not stepped, and then the count would stay at 2
    // even if the controller were still listed.
    ASSERT_NE(Physicalize(Box("Other", YxVector(0, 5, 0))), nullptr);
    m_Loop.Frame();
    EXPECT_EQ(first.runs, 2);
}

TEST_F(PhysicsFixture, AControllerRemovedWhileTheListIsWalkedLeavesTheOthersTheirTurn) {
    ASSERT_NE(Physicalize(Box("Cube", YxVector(0, 5, 0))), nullptr);
    // Three in a row, so that removing the first two during the walk shifts the third to the
    // front. The walk must neither skip it nor call the removed one.
    CountingController leaving, removed, next;
    // It goes from its own turn, and takes one after it along.
    leaving.then = [&] {
        m_Manager->RemoveStepController(&leaving);
        m_Manager->RemoveStepController(&removed);
    };
    m_Manager->AddStepController(&leaving);
    m_Manager->AddStepController(&removed);
    m_Manager->AddStepController(&next);
    m_Loop.Frame();
    EXPECT_EQ(removed.runs, 0);
    EXPECT_EQ(next.runs, 1) << "the ones after still run";
    m_Loop.Frame();
    // Its own removal holds: the second frame no longer reaches it.
    EXPECT_EQ(leaving.runs, 1);
    EXPECT_EQ(next.runs, 2);
}

} // namespace
