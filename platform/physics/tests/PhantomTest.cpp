// Phantoms: bodies pass through them untouched while the sets of objects and
// cores inside follow them in and out, with the exit radius as hysteresis,
// slots that keep their places, listeners, replacement and deletion.

#include "KitScene.h"

#include "platform/physics/phantom.h"

#include <cmath>
#include <string>

namespace {

// Writes down what a phantom's core set tells it.
class Recorder : public kit::PhantomListener {
public:
    // Events are kept as text with the id, so one comparison of lists checks kind, order and body
    // together.
    void CoreEntered(kit::Id core) override { events.push_back("in " + std::to_string(core)); }
    void CoreLeft(kit::Id core) override { events.push_back("out " + std::to_string(core)); }
    void PhantomDeleted(kit::Id phantom) override { events.push_back("gone " + std::to_string(phantom)); }
    std::vector<std::string> events;
};

// Counts the contacts and collisions the world reports.
class Contacts : public kit::CollisionListener {
public:
    void Collision(const kit::CollisionDescription &) override { ++collisions; }
    void ContactCreated(kit::Id, kit::Id) override { ++contacts; }
    void ContactDeleted(kit::Id, kit::Id) override {}
    int collisions = 0, contacts = 0;
};

// The volume is a fixed box of half extent 1 about the origin. A ball of radius 0.25 on the x axis
// therefore touches it at |x| = 1.25, the number the tests below are built on.
class Phantoms : public KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        volumeSurface = BoxSurface(1, 1, 1);
        kit::BodyTemplate t = Template();
        t.fixed = true;
        volume = Polygon(*volumeSurface, t, {});
    }

    // Tracks both sets, and takes the fixture's volume when no body is given; the choice relies on
    // kNoId being zero.
    kit::Id Convert(double exitRadius = 0, kit::Id body = kit::kNoId) {
        kit::PhantomTemplate t;
        t.trackObjects = t.trackCores = true;
        t.extraExitRadius = exitRadius;
        kit::Id phantom = kit::kNoId;
        EXPECT_EQ(world->ConvertToPhantom(body ? body : volume, t, phantom), kit::Result::Ok);
        return phantom;
    }

    // The id must name a living phantom, because the check reports a null but does not stop the
    // dereference. The reference ends with the phantom.
    kit::Phantom &Of(kit::Id phantom) {
        kit::Phantom *found = world->FindPhantom(phantom);
        EXPECT_NE(found, nullptr);
        return *found;
    }

    // Moves the ball to x and lets one step refresh the sets.
    void MoveTo(kit::Id ball, double x) {
        ASSERT_EQ(world->Move(ball, {x, 0, 0}, {}, false), kit::Result::Ok);
        Steps(1);
    }

    std::unique_ptr<kit::Surface> volumeSurface;
    kit::Id volume = kit::kNoId;
};

TEST_F(Phantoms, ABodyPassesThroughKeepingItsEnergyAndIsInsideOnlyWhileItOverlaps) {
    Contacts contacts;
    world->SetListener(&contacts);
    const kit::Id phantom = Convert();
    Recorder recorder;
    Of(phantom).Cores().AddListener(&recorder);
    const kit::Id ball = Ball(0.25, Template(2), {-3, 0, 0});
    ASSERT_EQ(world->AddSpeedChange(ball, {2 * 4, 0, 0}), kit::Result::Ok);
    Steps(1);
    // Measured after the first step, once the ball is under way and before it reaches the box, so
    // any loss inside the phantom shows in the comparison at the end.
    const double energy = 0.5 * 2 * Speed(ball).x * Speed(ball).x;
    bool wasInside = false;
    for (int step = 0; step < 150; ++step) {
        Steps(1);
        // Inside exactly while its centre is within the box and its radius.
        const double x = Position(ball).x;
        const bool inside = Of(phantom).Objects().Contains(ball);
        // Membership is refreshed once per step while the ball moves a finite way, so from 1.17 to
        // 1.33 position and set may disagree and are not compared. The two sets must agree with
        // each other everywhere.
        if (std::fabs(std::fabs(x) - 1.25) > 0.08) {
            EXPECT_EQ(inside, std::fabs(x) < 1.25) << x;
        }
        EXPECT_EQ(Of(phantom).Cores().Contains(ball), inside);
        wasInside = wasInside || inside;
    }
    EXPECT_TRUE(wasInside);
    // Having started at -3, the ball has crossed the whole box.
    EXPECT_GT(Position(ball).x, 3);
    const double after = 0.5 * 2 * Speed(ball).x * Speed(ball).x;
    EXPECT_NEAR(after, energy, 1e-6);
    EXPECT_EQ(contacts.collisions, 0);
    EXPECT_EQ(contacts.contacts, 0);
    const std::vector<std::string> expected = {"in " + std::to_string(ball), "out " + std::to_string(ball)};
    // Exactly one entry and one exit, with no flicker at the border.
    EXPECT_EQ(recorder.events, expected);
    // The recorder and the contacts are locals, while the world lives until the fixture is torn
    // down. Left registered, they would be called after their end.
    Of(phantom).Cores().RemoveListener(&recorder);
    world->SetListener(nullptr);
}

TEST_F(Phantoms, AMemberLeavesOnlyBeyondTheExitRadiusAndEntersOnlyByTouching) {
    const kit::Id phantom = Convert(0.5);
    const kit::Id ball = Ball(0.25, Template(), {3, 0, 0});
    struct Case {
        double x;
        bool inside;
    };
    // The ball's surface is x − 1.25 from the box.
    const Case cases[] = {{1.6, false}, {1.2, true},  {1.6, true}, {1.7, true},
                          {1.8, false}, {1.6, false}, {1.25, true}};
    // The order matters, since each result depends on the one before. With an exit radius of 0.5 a
    // member leaves beyond 1.75: 1.6 is outside at first, still inside after the touch at 1.2, and
    // outside again after 1.8. A gap of exactly zero at 1.25 counts as touching.
    for (const Case &c : cases) {
        MoveTo(ball, c.x);
        EXPECT_EQ(Of(phantom).Objects().Contains(ball), c.inside) << c.x;
    }
}

TEST_F(Phantoms, MembersKeepTheirSlotsAndAFixedBodyIsAnObjectButNoCore) {
    const kit::Id phantom = Convert();
    kit::BodyTemplate fixed = Template();
    fixed.fixed = true;
    const kit::Id still = Ball(0.25, fixed, {0.5, 0, 0});
    const kit::Id first = Ball(0.25, Template(), {0, 0.5, 0});
    const kit::Id second = Ball(0.25, Template(), {0, -0.5, 0});
    Steps(1);
    // Refers to the living set, so the checks after later steps see its new contents.
    const kit::PhantomSet &objects = Of(phantom).Objects();
    EXPECT_EQ(objects.Count(), 3u);
    EXPECT_TRUE(objects.Contains(still));
    EXPECT_FALSE(Of(phantom).Cores().Contains(still));
    EXPECT_EQ(Of(phantom).Cores().Count(), 2u);
    // The slot is searched for because the test assumes nothing about the order in which bodies
    // found in the same step are placed.
    size_t firstSlot = 0;
    for (size_t i = 0; i < objects.SlotCount(); ++i)
        if (objects.Slot(i) == first)
            firstSlot = i;
    // The first leaves an empty slot; the others stay where they were; a newcomer takes the gap.
    std::vector<kit::Id> before;
    for (size_t i = 0; i < objects.SlotCount(); ++i)
        before.push_back(objects.Slot(i));
    ASSERT_EQ(world->Move(first, {9, 0, 0}, {}, false), kit::Result::Ok);
    Steps(1);
    // The slot count does not shrink when a member leaves, so walking the slots means skipping
    // kNoId, and Count is not the bound for such a loop.
    EXPECT_EQ(objects.SlotCount(), before.size());
    EXPECT_EQ(objects.Slot(firstSlot), kit::kNoId);
    for (size_t i = 0; i < before.size(); ++i) {
        if (i != firstSlot) {
            EXPECT_EQ(objects.Slot(i), before[i]);
        }
    }
    // An index past the end is answered with kNoId.
    EXPECT_EQ(objects.Slot(objects.SlotCount()), kit::kNoId);
    const kit::Id third = Ball(0.25, Template(), {0, 0, 0.5});
    Steps(1);
    EXPECT_EQ(objects.Slot(firstSlot), third);
    EXPECT_TRUE(objects.Contains(second));
}

TEST_F(Phantoms, ABodyAlreadyInsideIsAMemberAtOnceAndUntrackedSetsStayEmpty) {
    const kit::Id ball = Ball(0.25, Template(), {0, 0, 0});
    // No step runs between the conversion and the check, so the conversion itself fills the sets.
    EXPECT_TRUE(Of(Convert()).Cores().Contains(ball));
    kit::Id plain = kit::kNoId;
    ASSERT_EQ(world->ConvertToPhantom(volume, kit::PhantomTemplate(), plain), kit::Result::Ok);
    // Gives the sets a chance to fill: the ball is still inside, yet a default template tracks
    // neither objects nor cores.
    Steps(1);
    EXPECT_EQ(Of(plain).Objects().SlotCount(), 0u);
    EXPECT_EQ(Of(plain).Cores().SlotCount(), 0u);
}

TEST_F(Phantoms, ANewConversionReplacesThePhantomAndTellsItsListeners) {
    const kit::Id old = Convert();
    Recorder recorder;
    Of(old).Cores().AddListener(&recorder);
    // Added twice on purpose: the single "gone" entry at the end shows that a listener is held
    // once.
    Of(old).Cores().AddListener(&recorder);
    const kit::Id replacement = Convert(0.2);
    EXPECT_NE(replacement, old);
    EXPECT_EQ(world->FindPhantom(old), nullptr);
    EXPECT_EQ(world->GetKind(old), kit::ObjectKind::None);
    EXPECT_EQ(world->GetKind(replacement), kit::ObjectKind::Phantom);
    kit::Id current = kit::kNoId;
    ASSERT_EQ(world->GetPhantom(volume, current), kit::Result::Ok);
    EXPECT_EQ(current, replacement);
    EXPECT_EQ(Of(replacement).GetBody(), volume);
    EXPECT_DOUBLE_EQ(Of(replacement).GetTemplate().extraExitRadius, 0.2);
    // The new conversion does not take the listener over; it hears that the old phantom is gone
    // and nothing else.
    EXPECT_EQ(recorder.events, std::vector<std::string>{"gone " + std::to_string(old)});
}

TEST_F(Phantoms, DeletingAMemberEmptiesItsSlotAndDeletingThePhantomOrItsBodyEndsIt) {
    const kit::Id phantom = Convert();
    Recorder recorder;
    Of(phantom).Cores().AddListener(&recorder);
    const kit::Id ball = Ball(0.25, Template(), {0, 0, 0});
    Steps(1);
    ASSERT_EQ(world->DeleteBody(ball, kit::Deletion::Immediate), kit::Result::Ok);
    // Checked without a step in between: deleting a body takes it out of the sets at once, and the
    // listener hears it as an ordinary exit.
    EXPECT_FALSE(Of(phantom).Objects().Contains(ball));
    EXPECT_EQ(Of(phantom).Cores().Count(), 0u);
    ASSERT_EQ(world->Destroy(phantom), kit::Result::Ok);
    EXPECT_EQ(world->GetKind(volume), kit::ObjectKind::Body);
    // Set to a value other than kNoId to show that it is overwritten. A body without a phantom is
    // no error: the call returns Ok and gives kNoId.
    kit::Id none = 1;
    ASSERT_EQ(world->GetPhantom(volume, none), kit::Result::Ok);
    EXPECT_EQ(none, kit::kNoId);
    const std::vector<std::string> expected = {"in " + std::to_string(ball), "out " + std::to_string(ball),
                                               "gone " + std::to_string(phantom)};
    EXPECT_EQ(recorder.events, expected);

    // The body outlived its phantom and can be converted again; this time the body is deleted and
    // must take the phantom with it.
    const kit::Id again = Convert();
    ASSERT_EQ(world->DeleteBody(volume, kit::Deletion::Immediate), kit::Result::Ok);
    EXPECT_EQ(world->FindPhantom(again), nullptr);
}

TEST_F(Phantoms, APlainBodyAgainCollidesOnceItsPhantomIsDestroyed) {
    const kit::Id phantom = Convert();
    ASSERT_EQ(world->Destroy(phantom), kit::Result::Ok);
    const kit::Id ball = Ball(0.25, Template(), {-3, 0, 0});
    ASSERT_EQ(world->AddSpeedChange(ball, {4, 0, 0}), kit::Result::Ok);
    Steps(120);
    // The ball should stop against the face at about -1.25. Passing through at 4 units per second,
    // it would be beyond 4 after 120 steps.
    EXPECT_LT(Position(ball).x, -1.2);
}

TEST_F(Phantoms, BadTemplatesAndUnknownBodiesAreRefused) {
    kit::Id out = 7;
    kit::PhantomTemplate t;
    // A negative, NaN or infinite radius is refused, and the output is reset to kNoId each time.
    for (double radius : {-0.1, std::nan(""), HUGE_VAL}) {
        t.extraExitRadius = radius;
        EXPECT_EQ(world->ConvertToPhantom(volume, t, out), kit::Result::InvalidParam) << radius;
        EXPECT_EQ(out, kit::kNoId);
    }
    // Puts the template right again, so that the unknown body is the only reason left to refuse.
    t.extraExitRadius = 0;
    EXPECT_EQ(world->ConvertToPhantom(kit::Id(0x12345), t, out), kit::Result::UnknownId);
    // A body's id is not a phantom's id, and none of the refused calls left a phantom behind.
    EXPECT_EQ(world->FindPhantom(volume), nullptr);
}

// A world ends with its phantoms and their listeners told.
TEST(PhantomWorld, ItsEndTellsTheListenersOfItsPhantoms) {
    std::unique_ptr<kit::World> world;
    ASSERT_EQ(kit::World::Create(world), kit::Result::Ok);
    kit::Id ball = kit::kNoId, phantom = kit::kNoId;
    // The ball is never put into simulation, yet it can be converted.
    ASSERT_EQ(world->CreateBall(1, kit::BodyTemplate(), {}, {}, ball), kit::Result::Ok);
    kit::PhantomTemplate t;
    t.trackCores = true;
    ASSERT_EQ(world->ConvertToPhantom(ball, t, phantom), kit::Result::Ok);
    Recorder recorder;
    world->FindPhantom(phantom)->Cores().AddListener(&recorder);
    // Reset by hand while the recorder lives. At the end of the scope the recorder, declared
    // later, would be destroyed before the world that still has to tell it.
    world.reset();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"gone " + std::to_string(phantom)});
}

} // namespace
