// The grid manager's path-finding engine: problems registered, searched in
// its frame step and released, paths kept under ids until a follower takes
// them, followers stepped, and everything forgotten on a reset or when its
// objects are deleted.

#include "GridFollowerFixture.h"

#include "engine/core/ZMContext.h"

namespace {

// The scene has two grids that only a linker pair joins, so every path found here has one segment
// in A and one in B.
class GridPathEngineTest : public GridFollowerFixture {
protected:
    GridPathEngineTest() {
        m_A = NamedGrid("A", 12, 12, YxVector(0, 0, 0));
        m_B = NamedGrid("B", 8, 8, YxVector(20, 0, 0));
        Set(Layer(m_A, m_LinkA), 10, 5, GRIDLINKER_START);
        Set(Layer(m_B, m_LinkA), 1, 4, GRIDLINKER_END);
        // The reset comes after the grids and linkers are in place; the tests then expect an
        // engine to exist and path ids to start at 0.
        m_Manager->OnReset();
    }
    // The engine is fetched on every call and not held, because a reset may put another one in its
    // place.
    GridPathEngine &Engine() { return *m_Manager->GetPathFindingEngine(); }
    // The mover carries the LinkA attribute with a cost of 1. Without it the owner could not use
    // the linkers, and no path from A to B would exist.
    ZM3dEntity *Mover() {
        ZM3dEntity *owner = Owner({{m_LinkA, 1.0f}});
        m_Level->AddObject(owner);
        return owner;
    }
    // Returns 1 when the problem is accepted. iMs is the time budget for a frame; passing 0 makes
    // the search crawl, so a test can catch it while it is still running.
    int Register(ZM3dEntity *iOwner, float iMs = 1.0f) {
        return Engine().RegisterProblem(iOwner, Centre(m_A, 1, 1), nullptr, Centre(m_B, 6, 4), m_Walk, 254,
                                        0.0f, true, false, 1.0f, iMs, 1, true, false);
    }
    // Frames of the engine until the owner's search ends.
    void Search(ZM3dEntity *iOwner) {
        // The limit of 1000 frames makes a search that never ends fail in the caller's state check
        // instead of hanging the test.
        for (int frame = 0; frame < 1000 && Engine().GetProblemState(iOwner) == GRIDSEARCH_SEARCHING; ++frame)
            Engine().Process();
    }
    // A found path kept under a new id.
    int KeepPath(ZM3dEntity *iOwner) {
        // The order matters: the id is asked for while the problem still holds its path, and only
        // then does releasing with true move that path into the engine's store. Releasing with
        // false would drop it.
        EXPECT_EQ(Register(iOwner), 1);
        Search(iOwner);
        EXPECT_EQ(Engine().GetProblemState(iOwner), GRIDSEARCH_FOUND);
        float length = 0.0f;
        int id = -1;
        EXPECT_EQ(Engine().GetPathId(iOwner, &length, &id), 1);
        EXPECT_EQ(Engine().ReleaseProblem(iOwner, true), 1);
        return id;
    }

    ZMGrid *m_A;
    ZMGrid *m_B;
};

// State 0 stands for an owner without a problem, both before registering and after release, and
// releasing such an owner returns 0.
TEST_F(GridPathEngineTest, ProblemsGoFromRegisteredToFoundToReleased) {
    ASSERT_NE(m_Manager->GetPathFindingEngine(), nullptr);
    ZM3dEntity *owner = Mover();
    EXPECT_EQ(Engine().GetProblemState(owner), 0);
    EXPECT_EQ(Engine().ReleaseProblem(owner, false), 0);
    EXPECT_EQ(Register(owner, 0.0f), 1);
    EXPECT_TRUE(Engine().IsGraphReady()) << "the first registration builds the graph";
    EXPECT_EQ(Engine().GetProblemState(owner), GRIDSEARCH_SEARCHING);
    EXPECT_EQ(Engine().GetActiveProblemCount(), 1);
    int frames = 0;
    // The frames run through the manager's PreProcess here, not through the engine directly, which
    // shows that the manager drives its engine.
    for (; frames < 10000 && Engine().GetProblemState(owner) == GRIDSEARCH_SEARCHING; ++frames)
        m_Manager->PreProcess();
    EXPECT_GT(frames, 10) << "a budget of 0 still advances, a little every frame";
    EXPECT_EQ(Engine().GetProblemState(owner), GRIDSEARCH_FOUND);
    EXPECT_EQ(Engine().ReleaseProblem(owner, false), 1);
    EXPECT_EQ(Engine().GetProblemState(owner), 0);
    EXPECT_EQ(Engine().GetActiveProblemCount(), 0);
}

// Releasing in the middle of a search sets the slot's step to idle. The slot keeps its old owner
// until it is used again, so the owner field alone does not tell whether a slot is active.
TEST_F(GridPathEngineTest, ReleasingWhileSearchingStopsTheSlotForTheNextProblem) {
    ZM3dEntity *first = Mover(), *second = Mover();
    ASSERT_EQ(Register(first, 0.0f), 1);
    Engine().Process();
    ASSERT_EQ(Engine().GetProblemState(first), GRIDSEARCH_SEARCHING);
    EXPECT_EQ(Engine().ReleaseProblem(first, false), 1);
    EXPECT_EQ(Engine().GetSlot(0)->step, &GridSearchIdle);
    Engine().Process();
    EXPECT_EQ(Engine().GetSlot(0)->owner, first) << "nothing ran for the released slot";
    ASSERT_EQ(Register(second), 1);
    EXPECT_EQ(Engine().GetSlotCount(), 1) << "the freed slot is reused";
    EXPECT_EQ(Engine().GetSlot(0)->owner, second);
    Search(second);
    EXPECT_EQ(Engine().GetProblemState(second), GRIDSEARCH_FOUND);
}

// Ids count up from 0 through the engine's life. After the reset the counter starts over, so an id
// from before it must not be used any longer: it may come to name a different path.
TEST_F(GridPathEngineTest, PathIdsFollowEachOtherUntilAResetRecreatesTheEngine) {
    ZM3dEntity *first = Mover(), *second = Mover();
    const int a = KeepPath(first);
    const int b = KeepPath(second);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, a + 1);
    ASSERT_NE(Engine().GetKeptPath(a), nullptr);
    EXPECT_EQ(Engine().GetKeptPath(a)->GetSegmentCount(), 2);
    // The segments carry the id as well, so a segment can be traced back to its kept path.
    EXPECT_EQ(Engine().GetKeptPath(a)->GetSegment(0)->pathId, a);
    EXPECT_EQ(Engine().GetKeptPath(a)->obstacleLayer, m_Walk);
    m_Manager->OnReset();
    EXPECT_EQ(Engine().GetKeptPath(a), nullptr) << "a reset forgets the paths";
    EXPECT_EQ(KeepPath(first), 0);
}

TEST_F(GridPathEngineTest, AnIdAlreadyKeptKeepsItsPath) {
    ZM3dEntity *first = Mover(), *second = Mover();
    const int id = KeepPath(first);
    const GridPath *kept = Engine().GetKeptPath(id);
    // The second problem never asks for an id of its own, so its slot still carries the one given
    // to the first.
    ASSERT_EQ(Register(second), 1);
    Search(second);
    // The slot still holds the id it gave: keeping again would store it twice.
    EXPECT_EQ(Engine().ReleaseProblem(second, true), 1);
    // Comparing the pointers shows that the stored path is the very same object, not an equal one
    // put in its place.
    EXPECT_EQ(Engine().GetKeptPath(id), kept);
}

// Adding a follower takes the path out of the store, so each id can be followed once. From then on
// the id names the follower.
TEST_F(GridPathEngineTest, FollowersTakeKeptPathsOnce) {
    ZM3dEntity *owner = Mover();
    const int id = KeepPath(owner);
    ZMJoyCharacter &joy = Joy(Centre(m_A, 1, 1));
    GridFollowerSetup setup;
    setup.character = joy.Character();
    setup.pathId = id + 5;
    EXPECT_EQ(Engine().AddFollower(setup), 0) << "never kept";
    setup.pathId = id;
    EXPECT_EQ(Engine().AddFollower(setup), 1);
    EXPECT_EQ(Engine().GetKeptPath(id), nullptr);
    EXPECT_EQ(Engine().AddFollower(setup), 0) << "already taken";
    EXPECT_EQ(Engine().GetActiveFollowerCount(), 1);
    EXPECT_EQ(Engine().GetFollowerState(id), GRIDFOLLOWER_FOLLOWING);
    EXPECT_EQ(Engine().SetFollowerState(id, GRIDFOLLOWER_PAUSED), 1);
    const YxVector before = PositionOf(joy.Character());
    // Each frame runs the engine, then delivers the messages, then lets the character react, in
    // the order in which each depends on the one before.
    for (int frame = 0; frame < 20; ++frame) {
        Engine().Process();
        Context().GetMessageManager()->PostProcess();
        joy.React();
    }
    EXPECT_EQ(PositionOf(joy.Character()), before) << "paused: its phase does not run";
    EXPECT_EQ(Engine().SetFollowerState(id, GRIDFOLLOWER_FOLLOWING), 1);
    // The clock moves on 20 ms per frame, so 3000 frames allow a minute of simulated time. The
    // loop ends sooner once the follower has finished.
    for (int frame = 0; frame < 3000 && Engine().GetFollowerState(id) != GRIDFOLLOWER_FINISHED; ++frame) {
        Engine().Process();
        Context().GetMessageManager()->PostProcess();
        joy.React();
        m_Clock.Advance(20.0);
    }
    EXPECT_EQ(Engine().GetFollowerState(id), GRIDFOLLOWER_FINISHED);
    // The character only has to stop near the goal, within 1.5 units, because a steered body does
    // not land on the exact centre of a square.
    EXPECT_LT(FlatDistance(PositionOf(joy.Character()), Centre(m_B, 6, 4)), 1.5f);
    EXPECT_EQ(Engine().RemoveFollower(id), 1);
    EXPECT_EQ(Engine().RemoveFollower(id), 0);
    EXPECT_EQ(Engine().GetFollowerState(id), 0);
    EXPECT_EQ(Engine().GetActiveFollowerCount(), 0);
}

// The two objects are destroyed one after the other, so the test can see that deleting the
// searching owner leaves the follower running, and that deleting the character then removes it.
TEST_F(GridPathEngineTest, DeletedObjectsLeaveTheirProblemsAndFollowers) {
    ZM3dEntity *searching = Mover();
    ZM3dEntity *walking = Mover();
    // The path is kept before the other search is registered, so that the slow search is the only
    // active problem when its owner is destroyed.
    const int id = KeepPath(walking);
    ZMJoyCharacter &joy = Joy(Centre(m_A, 1, 1));
    GridFollowerSetup setup;
    setup.character = joy.Character();
    setup.pathId = id;
    ASSERT_EQ(Engine().AddFollower(setup), 1);
    ASSERT_EQ(Register(searching, 0.0f), 1);
    Engine().Process();
    ASSERT_EQ(Engine().GetProblemState(searching), GRIDSEARCH_SEARCHING);

    Context().DestroyObject(searching);
    EXPECT_EQ(Engine().GetProblemState(searching), 0);
    EXPECT_EQ(Engine().GetActiveProblemCount(), 0);
    EXPECT_EQ(Engine().GetFollowerState(id), GRIDFOLLOWER_FOLLOWING);
    Context().DestroyObject(joy.Character());
    EXPECT_EQ(Engine().GetFollowerState(id), 0);
    EXPECT_EQ(Engine().GetActiveFollowerCount(), 0);
    // The list still holds the helper of the character destroyed above, so it is emptied before
    // the fixture is torn down.
    m_Joys.clear();
}

} // namespace
