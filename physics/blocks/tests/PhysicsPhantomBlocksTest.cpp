// The phantom blocks: the three conversions (plain, force field, buoyancy)
// with their retries and silent ends, "Is Inside Phantom", and "Phantom
// Event" over frames beside "Physics Collision Event" and "Physics Is
// Contact".

#include "PhysicsBlocksFixture.h"

#include "engine/core/ZMTimeManager.h"

#include <cmath>

namespace {

// Turns fixed boxes into phantoms, force fields and pools of fluid, then checks who is reported
// inside and how bodies move there. Blocks are either run directly, through Ask, Run and Walk, or
// wired into a graph that m_Loop drives frame by frame. Place moves a body at once, but an event
// block reports the change only after the loop has passed to the next frame; Steps advances the
// physics alone. What a conversion creates is remembered in the target's PhysicsObject record,
// where the tests look up the force field, the buoyancy medium and the stamps that tell one
// frame's data from another's.
std::vector<PhysicsPin> PhantomPins() {
    return {{PinKind::Input, "Extra Exit Radius", GUID_FLOAT}};
}
// The acceleration test feeds none of these and relies on the block's defaults, which its expected
// speeds show to be straight up with strength 20.
std::vector<PhysicsPin> ForceFieldPins() {
    return {{PinKind::Input, "Force Field Direction", GUID_VECTOR},
            {PinKind::Input, "Force Field Direction Ref", GUID_3DENTITY},
            {PinKind::Input, "Force Field Strength (m/s)", GUID_FLOAT}};
}
// The pool tests address these by index: 0 to 2 for the current, 3 for the density and 5 for the
// friction. The rest stay as the block was built.
std::vector<PhysicsPin> BuoyancyPins() {
    return {{PinKind::Input, "Current Direction", GUID_VECTOR},
            {PinKind::Input, "Current Direction Ref", GUID_3DENTITY},
            {PinKind::Input, "Current Strength (m/s)", GUID_FLOAT},
            {PinKind::Input, "Density (kg/m^3)", GUID_FLOAT},
            {PinKind::Input, "Pressure Factor", GUID_FLOAT},
            {PinKind::Input, "Friction Factor", GUID_FLOAT},
            {PinKind::Input, "Viscosity Factor", GUID_FLOAT},
            {PinKind::Input, "Torque Factor", GUID_FLOAT},
            {PinKind::Input, "Suction Factor", GUID_FLOAT},
            {PinKind::Input, "Wing Behavior", GUID_BOOL}};
}
std::vector<PhysicsPin> IsInsidePins() {
    return {{PinKind::Input, "Object", GUID_3DENTITY}};
}
std::vector<PhysicsPin> PhantomEventPins() {
    return {{PinKind::Output, "Object", GUID_3DENTITY}};
}

// The position in each of these lists is the number the tests compare with: 0 is "True" here, and
// in the event outputs 0 is "No Event", 1 entering and 2 leaving.
const std::vector<const char *> kTrueFalse = {"True", "False"};
const std::vector<const char *> kEventInputs = {"In", "Next Event"};
const std::vector<const char *> kEventOutputs = {"No Event", "Entering Object", "Leaving Object"};

class PhantomBlocks : public PhysicsBlocksFixture {
protected:
    // Bodies float where they are placed, so they enter or leave a phantom only when a test moves
    // them. The pool tests turn gravity on again for themselves.
    void SetUp() override { World()->SetGravity({0, 0, 0}); }

    // A fixed box of the half sizes, physicalized.
    ZM3dEntity *FixedBox(const char *iName, const YxVector &iAt, const YxVector &iHalf) {
        // The corners are minus and plus the half sizes, so the mesh is centred on the entity and
        // iAt is the middle of the box.
        YxBbox box;
        box.SetCorners(YxVector(-iHalf.x, -iHalf.y, -iHalf.z), iHalf);
        return Undamped(m_Kit.MakeEntity(iName, iAt, nullptr, m_Kit.MakeBoxMesh(iName, box)), 1, TRUE);
    }
    // Half a unit by default, the size of the cubes it is tested with. The extra exit radius is
    // fed as 0, so it does not delay the moment a body counts as gone. The check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    ZM3dEntity *PhantomBox(const char *iName, float iHalf = 0.5f) {
        ZM3dEntity *box = FixedBox(iName, YxVector(0, 0, 0), YxVector(iHalf, iHalf, iHalf));
        ZMBehavior *convert = NewBlock("Convert To Phantom", PhantomPins(), box);
        Feed(convert, 0, 0.0f);
        EXPECT_EQ(ZMRunBlock(convert), 0);
        return box;
    }
    kit::Phantom *PhantomOf(ZM3dEntity *iEntity) {
        // Starts as kNoId, so if the lookup writes nothing, the search below gets an id that names
        // no phantom instead of a stray value.
        kit::Id phantom = kit::kNoId;
        World()->GetPhantom(BodyOf(iEntity), phantom);
        return World()->FindPhantom(phantom);
    }
    // Moves the body in the world, not the entity. The ASSERT leaves only this helper when it
    // fails; the test that called it goes on.
    void Place(ZM3dEntity *iEntity, const kit::Vector &iAt) {
        ASSERT_EQ(World()->Move(BodyOf(iEntity), iAt, {}, false), kit::Result::Ok);
    }
    ZMBehavior *IsInside(ZM3dEntity *iPhantom, ZM3dEntity *iObject) {
        ZMBehavior *block = NewBlock("Is Inside Phantom", IsInsidePins(), iPhantom, {"In"}, kTrueFalse);
        FeedObject(block, 0, iObject);
        return block;
    }
    // The output "Is Inside Phantom" gives: 0 "True", 1 "False".
    int Ask(ZMBehavior *iBlock) {
        EXPECT_EQ(ZMRunBlock(iBlock), 0);
        const std::vector<int> outputs = ZMTakeOutputs(iBlock);
        // Anything but exactly one output becomes -1, which equals neither answer, so a block that
        // fires nothing or both fails the comparison.
        return outputs.size() == 1 ? outputs[0] : -1;
    }
    ZMBehavior *Event(ZM3dEntity *iPhantom) {
        return NewBlock("Phantom Event", PhantomEventPins(), iPhantom, kEventInputs, kEventOutputs);
    }
    // One run through the input: the output and, for an event, its object.
    std::pair<int, ZMObject *> Run(ZMBehavior *iEvent, int iInput) {
        EXPECT_EQ(ZMRunBlock(iEvent, iInput), 0);
        const std::vector<int> outputs = ZMTakeOutputs(iEvent);
        const int output = outputs.size() == 1 ? outputs[0] : -1;
        // The object is read only for entering and leaving. For "No Event" the pair holds null,
        // whatever the output parameter may still contain from an earlier event.
        return {output, output > 0 ? iEvent->GetOutputParameterObject(0) : nullptr};
    }
    // "In", then "Next Event" until "No Event": what the frame reported.
    std::vector<std::pair<int, ZMObject *>> Walk(ZMBehavior *iEvent) {
        // The closing "No Event" is part of the list, so a quiet frame gives exactly one pair, (0,
        // null). The loop also stops on the -1 of a bad run and at ten entries, so it cannot run
        // forever.
        std::vector<std::pair<int, ZMObject *>> seen{Run(iEvent, 0)};
        while (seen.back().first > 0 && seen.size() < 10)
            seen.push_back(Run(iEvent, 1));
        return seen;
    }
    int Frame() { return Context().GetTimeManager()->m_FrameNumber; }
};

typedef std::vector<std::pair<int, ZMObject *>> Events;

// Tells two failures apart. A target without a body returns 1, so the block is run again, and
// warns on each run; no target at all returns 0 with neither a warning nor an output.
TEST_F(PhantomBlocks, TheConversionsRetryOnAnUnphysicalizedEntityAndEndSilentlyWithoutATarget) {
    const std::pair<const char *, std::vector<PhysicsPin>> blocks[] = {
        {"Convert To Phantom", PhantomPins()},
        {"Convert To ForceField", ForceFieldPins()},
        {"Convert To Buoyancy", BuoyancyPins()}};
    for (const auto &[name, pins] : blocks) {
        // The entity is given the block's name, which is why the expected warning quotes that
        // name.
        ZM3dEntity *raw = Cube(name, YxVector(0, 0, 0));
        ZMBehavior *unmade = NewBlock(name, pins, raw);
        Context().ClearConsole();
        EXPECT_EQ(ZMRunBlock(unmade), 1) << name;
        EXPECT_EQ(ZMRunBlock(unmade), 1) << name;
        const std::string warning =
            std::string("You must Physicallize \"") + name + "\" in order to use in the physics world";
        EXPECT_EQ(Console(), (std::vector<std::string>{warning, warning})) << name;
        EXPECT_TRUE(ZMTakeOutputs(unmade).empty()) << name;

        ZMBehavior *aimless = NewBlock(name, pins, nullptr);
        Context().ClearConsole();
        EXPECT_EQ(ZMRunBlock(aimless), 0) << name;
        EXPECT_TRUE(ZMTakeOutputs(aimless).empty()) << name;
        EXPECT_TRUE(Console().empty()) << name;
    }
}

// The graph is activated once only. The three frames that follow come from the block's own request
// to be run again, so the later success needs no second activation.
TEST_F(PhantomBlocks, InAGraphAConversionWaitsForThePhysicalizationThenFiresOut) {
    const std::pair<const char *, std::vector<PhysicsPin>> blocks[] = {
        {"Convert To Phantom", PhantomPins()},
        {"Convert To ForceField", ForceFieldPins()},
        {"Convert To Buoyancy", BuoyancyPins()}};
    for (const auto &[name, pins] : blocks) {
        ZM3dEntity *cube = Cube(name, YxVector(0, 0, 0));
        m_Graphs.push_back(std::make_unique<ZMBlockGraph>(Context()));
        // The graphs are held by pointer in a member: this reference stays valid when the vector
        // grows in later turns, and the loop can go on watching the earlier graphs.
        ZMBlockGraph &graph = *m_Graphs.back();
        ZMBehavior *block = graph.AddBlock(name, cube);
        BuildPins(block, pins);
        graph.Mirror(block);
        graph.AttachTo(m_Kit.MakeObject(name));
        m_Loop.Watch(graph);
        graph.Activate();
        m_Loop.Run(3);
        EXPECT_EQ(m_Loop.LastResult(block), 1) << name;
        EXPECT_TRUE(m_Loop.Records().back().fired.empty()) << name;
        // The body is made between two frames, so the very next run must find it, convert it, fire
        // "Out" and stop asking for more.
        Undamped(cube, 1, TRUE);
        m_Loop.Frame();
        EXPECT_EQ(m_Loop.LastResult(block), 0) << name;
        EXPECT_EQ(m_Loop.Records().back().fired, std::vector<std::string>{"Out"}) << name;
        EXPECT_NE(PhantomOf(cube), nullptr) << name;
    }
}

// Flies a body straight through the phantom and asks at each step whether it is inside. It has to
// come out on the far side with the energy it went in with, which a solid body would not allow.
TEST_F(PhantomBlocks, ABodyPassesThroughAPlainPhantomKeepingItsEnergyAndIsInsideOnlyMeanwhile) {
    ZM3dEntity *phantom = PhantomBox("Phantom");
    ZM3dEntity *mover = Body("Mover", YxVector(-3, 0, 0), 2);
    ASSERT_EQ(World()->AddSpeedChange(BodyOf(mover), {2 * 4.0, 0, 0}), kit::Result::Ok);
    Steps(1);
    // Taken from the measured speed after one step, with mass 2. The motion is along x alone, so
    // the other components are left out.
    const double energy = 0.5 * 2 * Speed(mover).x * Speed(mover).x;
    ZMBehavior *inside = IsInside(phantom, mover);
    bool seen = false;
    for (int step = 0; step < 120; ++step) {
        Steps(1);
        const double x = Where(mover).x;
        const int answer = Ask(inside);
        // The cubes overlap while the centres are less than 1 (and the margins) apart.
        if (std::fabs(std::fabs(x) - 1.02) > 0.08) {
            EXPECT_EQ(answer, std::fabs(x) < 1.02 ? 0 : 1) << x;
        }
        seen = seen || answer == 0;
    }
    // Guards against a run in which no step ever answered "True" and the loop proved nothing about
    // being inside.
    EXPECT_TRUE(seen);
    EXPECT_GT(Where(mover).x, 3);
    ZMBehavior *properties =
        NewBlock("Get Physics Properties", GetPropertiesPins(), phantom, {"In"}, {"Out"});
    ASSERT_EQ(ZMRunBlock(properties), 0);
    int type = 0;
    properties->GetOutputParameterValue(6, &type);
    EXPECT_EQ(type, 2) << "Pure Phantom";
    EXPECT_NEAR(0.5 * 2 * Speed(mover).x * Speed(mover).x, energy, 1e-6);
    // A target that is no phantom, and an object that is no body, answer "False".
    ZM3dEntity *solid = Body("Solid", YxVector(0, 5, 0));
    EXPECT_EQ(Ask(IsInside(solid, mover)), 1);
    Place(mover, {0, 0, 0});
    Steps(1);
    EXPECT_EQ(Ask(IsInside(phantom, mover)), 0);
    // "Raw" stands at the phantom's very centre, so only its lack of a body can make the answer
    // "False".
    EXPECT_EQ(Ask(IsInside(phantom, Cube("Raw", YxVector(0, 0, 0)))), 1);
}

// Follows one phantom over several frames. The first run records who is inside without reporting
// them, and later runs report the difference from the frame before, entries ahead of departures.
TEST_F(PhantomBlocks, PhantomEventTellsWhoEnteredThenWhoLeftThenNoEvent) {
    ZM3dEntity *phantom = PhantomBox("Phantom");
    // Inside from the start, yet no entering event is expected for it, because the first run has
    // nothing to compare with.
    ZM3dEntity *first = Body("First", YxVector(0, 0, 0));
    ZM3dEntity *second = Body("Second", YxVector(5, 0, 0));
    ZMBehavior *event = Event(phantom);
    // Before "In" ever ran, "Next Event" scans nothing.
    m_Loop.Frame();
    EXPECT_EQ(Run(event, 1).first, 0);
    EXPECT_EQ(Walk(event), (Events{{0, nullptr}})) << "the first run only learns who is inside";
    // One leaves and another enters in the same frame.
    Place(first, {-5, 0, 0});
    Place(second, {0, 0, 0});
    m_Loop.Frame();
    EXPECT_EQ(Walk(event), (Events{{1, second}, {2, first}, {0, nullptr}}));
    // Nobody moves in this frame. The second body was reported when it entered and must not be
    // reported again merely for still being inside.
    m_Loop.Frame();
    EXPECT_EQ(Walk(event), (Events{{0, nullptr}})) << "nothing changed";
    // While it is watched, the phantom is in contact with what is inside.
    ZMBehavior *contact = NewBlock("Physics Is Contact", {{PinKind::Input, "Object 2", GUID_3DENTITY}},
                                   phantom, {"In"}, kTrueFalse);
    FeedObject(contact, 0, second);
    EXPECT_EQ(Ask(contact), 0);
    FeedObject(contact, 0, first);
    EXPECT_EQ(Ask(contact), 1);
}

TEST_F(PhantomBlocks, InAGraphPhantomEventWalksItsEventsInOneFrameAndIsInsideAnswers) {
    ZM3dEntity *phantom = PhantomBox("Phantom");
    ZM3dEntity *first = Body("First", YxVector(0, 0, 0));
    ZM3dEntity *second = Body("Second", YxVector(5, 0, 0));
    ZMBlockGraph graph(Context());
    ZMBehavior *event = graph.AddBlock("Phantom Event", phantom);
    BuildPins(event, PhantomEventPins(), kEventInputs, kEventOutputs);
    graph.Mirror(event);
    // Each event asks for the next one.
    graph.Link(event, 1, event, 1);
    graph.Link(event, 2, event, 1);
    ZMBehavior *inside = graph.AddBlock("Is Inside Phantom", phantom);
    BuildPins(inside, IsInsidePins(), {"In"}, kTrueFalse);
    graph.Mirror(inside);
    graph.SetObject(inside, 0, second);
    graph.AttachTo(m_Kit.MakeObject("Watcher"));
    m_Loop.Watch(graph);
    auto frame = [&]() {
        graph.Activate(0);
        // The event block was mirrored first and takes the graph's inputs 0 and 1, so input 2 is
        // the "In" of "Is Inside Phantom".
        graph.Activate(2);
        return m_Loop.Frame().fired;
    };
    // The graph's outputs that fired in a frame, in the graph's order.
    EXPECT_EQ(frame(), (std::vector<std::string>{"No Event", "False"})) << "the first run only learns";
    EXPECT_EQ(frame(), (std::vector<std::string>{"No Event", "False"}));
    Place(first, {-5, 0, 0});
    Place(second, {0, 0, 0});
    // The names come in the order of the graph's outputs, not of firing: "No Event" stands first
    // although it is what ends the walk.
    EXPECT_EQ(frame(), (std::vector<std::string>{"No Event", "Entering Object", "Leaving Object", "True"}));
    EXPECT_EQ(frame(), (std::vector<std::string>{"No Event", "True"}));
}

// The body is inside in frames 0, 1, 4 and 5 and outside in 2 and 3, so each activation, in frames
// 0, 2 and 4, finds it on the other side. Still nothing is reported: after a skipped frame there
// is no previous frame to compare with, and the run only learns again.
TEST_F(PhantomBlocks, PhantomEventActivatedEveryOtherFrameReportsNothing) {
    ZM3dEntity *phantom = PhantomBox("Phantom");
    ZM3dEntity *mover = Body("Mover", YxVector(5, 0, 0));
    ZMBehavior *event = Event(phantom);
    for (int frame = 0; frame < 6; ++frame) {
        // In and out between the activations.
        Place(mover, {frame % 4 < 2 ? 0.0 : 5.0, 0, 0});
        m_Loop.Frame();
        if (frame % 2 == 0) {
            EXPECT_EQ(Walk(event), (Events{{0, nullptr}})) << frame;
        }
    }
}

// Collision and phantom data share a record but carry separate stamps. If walking the phantom
// events renewed the collision stamp, last frame's collision indexes would pass for current ones.
TEST_F(PhantomBlocks, PhantomEventKeepsItsOwnStampSoCollisionEventsReadOnlyThisFramesRecords) {
    ZM3dEntity *phantom = PhantomBox("Phantom");
    ZM3dEntity *a = Body("A", YxVector(10, 0, 0));
    ZM3dEntity *b = Body("B", YxVector(20, 0, 0));
    m_Loop.Frame();
    // A collision of the phantom's record recorded in this frame.
    kit::CollisionDescription d{};
    d.normal[1] = 1;
    d.speed[1] = -5;
    d.bodyA = BodyOf(phantom);
    d.bodyB = BodyOf(a);
    Manager()->GetCollisionListener()->RecordCollision(d);
    PhysicsObject *record = Manager()->GetPhysicsObject(phantom);
    ZMBehavior *event = Event(phantom);
    EXPECT_EQ(Walk(event), (Events{{0, nullptr}}));
    EXPECT_EQ(record->m_CollisionStamp, Frame());
    // One ahead of the current frame: what was learnt now is good for comparison in the next frame
    // and no later.
    EXPECT_EQ(record->m_PhantomStamp, Frame() + 1);
    // Next frame: another pair's collision sits at index 0.
    m_Loop.Frame();
    // The phantom's own list may still hold index 0 from the last frame, where the collision of a
    // and b now sits. "Physics Collision Event", asked about the phantom, must answer "No
    // Collision" instead of handing out that record.
    d.bodyA = BodyOf(a);
    d.bodyB = BodyOf(b);
    Manager()->GetCollisionListener()->RecordCollision(d);
    ZMBehavior *collisions = NewBlock("Physics Collision Event", CollisionPins(), nullptr,
                                      {"In", "Next Collision"}, {"No Collision", "Collision"});
    SetSettingQuietly(collisions, 1, 1);
    ZMSetSetting<int>(collisions, 2, 3);
    FeedObject(collisions, 0, phantom);
    ASSERT_EQ(ZMRunBlock(collisions, 0), 0);
    EXPECT_EQ(ZMTakeOutputs(collisions), std::vector<int>{0});
    EXPECT_EQ(Walk(event), (Events{{0, nullptr}}));
}

// Checks that the field gives an acceleration, not a force: masses 1 and 50 must both have the
// speed 20 × time after every step, while the body at x = 8, outside the field's half size of 3,
// stays still.
TEST_F(PhantomBlocks, AForceFieldAcceleratesALightAndAHeavyBodyAlikeAndNothingOutside) {
    ZM3dEntity *field = FixedBox("Field", YxVector(0, 0, 0), YxVector(3, 3, 3));
    // Both start low, at y = -2, which leaves them room to rise before the top of the field at 3,
    // and they stand 3 apart so that they do not disturb each other.
    ZM3dEntity *light = Body("Light", YxVector(-1.5f, -2, 0), 1);
    ZM3dEntity *heavy = Body("Heavy", YxVector(1.5f, -2, 0), 50);
    ZM3dEntity *outside = Body("Outside", YxVector(8, 0, 0), 1);
    ZMBehavior *convert = NewBlock("Convert To ForceField", ForceFieldPins(), field);
    ASSERT_EQ(ZMRunBlock(convert), 0);
    EXPECT_EQ(ZMTakeOutputs(convert), std::vector<int>{0});
    const double step = World()->GetStepLength();
    for (int n = 1; n <= 40; ++n) {
        Steps(1);
        for (ZM3dEntity *body : {light, heavy}) {
            // The tolerance grows with the step number, because the rounding of each step adds to
            // that of the ones before.
            EXPECT_NEAR(Speed(body).y, 20 * step * n, 1e-6 * n) << body->GetName() << " " << n;
            EXPECT_EQ(Speed(body).x, 0);
        }
    }
    EXPECT_EQ(Speed(outside).y, 0);
    const kit::Id id = Manager()->GetPhysicsObject(field)->m_ForceField;
    EXPECT_EQ(World()->GetKind(id), kit::ObjectKind::Controller);
}

TEST_F(PhantomBlocks, TheForceFieldDirectionIsTurnedByItsReferentialAndMadeUnit) {
    ZM3dEntity *field = FixedBox("Field", YxVector(0, 0, 0), YxVector(3, 3, 3));
    ZM3dEntity *body = Body("Body", YxVector(0, 0, 0), 3);
    // Stands away from the origin on purpose of the check: a direction is turned by its
    // referential but must not be shifted by it.
    ZM3dEntity *referential = m_Kit.MakeEntity("Referential", YxVector(7, 7, 7));
    // A quarter turn about z takes y to x or −x, and moves no vector.
    const YxVector axis(0, 0, 1), up(0, 1, 0);
    referential->Rotate(&axis, 3.14159265f / 2);
    YxVector turned;
    // The expected direction is taken from the entity itself, so the test holds whichever way the
    // quarter turn goes; the check below only makes sure it landed on the x axis.
    referential->TransformVector(&turned, &up);
    ASSERT_NEAR(std::fabs(turned.x), 1, 1e-5);
    ZMBehavior *convert = NewBlock("Convert To ForceField", ForceFieldPins(), field);
    Feed(convert, 0, YxVector(0, 5, 0));
    FeedObject(convert, 1, referential);
    Feed(convert, 2, 4.0f);
    ASSERT_EQ(ZMRunBlock(convert), 0);
    Steps(66);
    // The direction's length of 5 drops out and the strength 4 acts for 66 steps, which make one
    // second, so the speed is 4. Without the unit vector it would be 20. The body travels about 2
    // and stays within the field's 3.
    EXPECT_NEAR(Speed(body).x, 4 * turned.x, 1e-3);
    EXPECT_NEAR(Speed(body).y, 0, 1e-3);
}

// A direction of no length is not an error for the graph: the run returns 0 and "Out" fires. The
// target still becomes a phantom, one message is written, and no force field is made.
TEST_F(PhantomBlocks, AZeroForceFieldDirectionLeavesAPlainPhantomAndSaysSo) {
    ZM3dEntity *field = FixedBox("Field", YxVector(0, 0, 0), YxVector(3, 3, 3));
    ZM3dEntity *body = Body("Body", YxVector(0, 0, 0));
    ZMBehavior *convert = NewBlock("Convert To ForceField", ForceFieldPins(), field);
    Feed(convert, 0, YxVector(0, 0, 0));
    Context().ClearConsole();
    ASSERT_EQ(ZMRunBlock(convert), 0);
    EXPECT_EQ(ZMTakeOutputs(convert), std::vector<int>{0});
    ASSERT_EQ(Console().size(), 1u);
    EXPECT_NE(Console()[0].find("no length"), std::string::npos);
    EXPECT_EQ(Manager()->GetPhysicsObject(field)->m_ForceField, kit::kNoId);
    ASSERT_NE(PhantomOf(field), nullptr);
    Steps(10);
    EXPECT_EQ(Speed(body).y, 0);
    // Making a zero vector unit would divide by zero, and the resulting NaN would spread to the
    // speed of the body inside.
    EXPECT_TRUE(std::isfinite(Speed(body).x));
}

// Walks one target through field, buoyancy, field and removal. Each conversion must destroy what
// the one before created, both in the world and in the record, so at most one of the two acts at a
// time.
TEST_F(PhantomBlocks, ANewConversionDestroysTheFieldsAndUnphysicalizingDestroysThemBeforeThePhantom) {
    ZM3dEntity *field = FixedBox("Field", YxVector(0, 0, 0), YxVector(3, 3, 3));
    Body("Body", YxVector(0, 0, 0));
    PhysicsObject *record = Manager()->GetPhysicsObject(field);
    ASSERT_EQ(ZMRunBlock(NewBlock("Convert To ForceField", ForceFieldPins(), field)), 0);
    // The id is copied before the next conversion resets the field in the record; the world can
    // then be asked whether that object still exists.
    const kit::Id first = record->m_ForceField;
    ASSERT_EQ(ZMRunBlock(NewBlock("Convert To Buoyancy", BuoyancyPins(), field)), 0);
    EXPECT_EQ(World()->GetKind(first), kit::ObjectKind::None);
    EXPECT_EQ(record->m_ForceField, kit::kNoId);
    ASSERT_NE(record->m_BuoyancyMedium, nullptr);
    const kit::Id buoyancy = record->m_BuoyancyMedium->m_Buoyancy;
    EXPECT_EQ(World()->GetKind(buoyancy), kit::ObjectKind::Controller);
    ASSERT_EQ(ZMRunBlock(NewBlock("Convert To ForceField", ForceFieldPins(), field)), 0);
    EXPECT_EQ(World()->GetKind(buoyancy), kit::ObjectKind::None);
    EXPECT_EQ(record->m_BuoyancyMedium, nullptr);
    const kit::Id second = record->m_ForceField;
    ASSERT_EQ(ZMRunBlock(NewBlock("UnPhysicalize", UnPhysicalizePins(), field)), 0);
    EXPECT_EQ(World()->GetKind(second), kit::ObjectKind::None);
    // The world has to go on stepping after the phantom and its field are gone, with a body left
    // where they were.
    Steps(5);
}

// Adds gravity and a pool to the phantom tests. A test calls Pool, feeds what else it needs, runs
// the returned block, and only then reads Medium.
class BuoyancyBlocks : public PhantomBlocks {
protected:
    // A pool of half extents (5, 1, 5) whose top is y = 0, its buoyancy
    // made by the block with the density and friction given.
    ZMBehavior *Pool(float iFriction = 2) {
        // Turned on again because floating is a balance between weight and lift. The block is
        // returned without being run, so a test can still change its inputs before the conversion.
        World()->SetGravity({0, -9.81, 0});
        m_Pool = FixedBox("Pool", YxVector(0, -1, 0), YxVector(5, 1, 5));
        ZMBehavior *convert = NewBlock("Convert To Buoyancy", BuoyancyPins(), m_Pool);
        Feed(convert, 3, 1000.0f);
        Feed(convert, 5, iFriction);
        return convert;
    }
    // Valid only once the block has run, as the record has no medium before that. The reference
    // points into the record of the current pool and should not be kept across another conversion.
    const kit::BuoyancyMedium &Medium() {
        return Manager()->GetPhysicsObject(m_Pool)->m_BuoyancyMedium->m_Medium;
    }
    // Replaced by each call of Pool, so Medium speaks of the newest one.
    ZM3dEntity *m_Pool = nullptr;
};

// A unit cube of mass 500 in fluid of density 1000 must sink until half its volume is under, which
// puts its centre level with the water at y = 0. It starts at 0.4 and has to settle there.
TEST_F(BuoyancyBlocks, ABoxOfHalfTheFluidsDensityFloatsWithHalfItsVolumeUnder) {
    ZMBehavior *convert = Pool();
    // Still water: the current would carry it out of the pool.
    Feed(convert, 2, 0.0f);
    ZM3dEntity *box = Body("Box", YxVector(0, 0.4f, 0), 500);
    ASSERT_EQ(ZMRunBlock(convert), 0);
    // The surface lies on the pool's bottom face, its normal up into the pool.
    const kit::FluidSurface &surface = Medium().surface;
    EXPECT_NEAR(surface.normal.y, 1, 1e-6);
    // The pool's centre at -1 minus its half height of 1.
    EXPECT_NEAR(surface.offset, -2, 1e-5);
    // Fifteen seconds at 66 steps a second let the bobbing die down. One more second is then
    // watched for the highest and lowest position, which must differ by less than a thousandth.
    Steps(66 * 15);
    double low = 1e9, high = -1e9;
    for (int i = 0; i < 66; ++i) {
        Steps(1);
        low = std::min(low, Where(box).y);
        high = std::max(high, Where(box).y);
    }
    // The depth under water is the surface at 0 minus the bottom face at y - 0.5, hence 0.5 - y.
    // The tolerance is 3 percent of the expected half.
    EXPECT_NEAR(0.5 - Where(box).y, 0.5, 0.03 * 0.5);
    EXPECT_GT(Where(box).y + 0.5, 0);
    EXPECT_LT(high - low, 1e-3);
}

// Here the block's default current of 1 along z is left in place. The fluid drags the box up to
// that speed but must not push it beyond, so the speed has to end between 0.95 and 1.
TEST_F(BuoyancyBlocks, AFloatingBoxDriftsWithTheCurrent) {
    ZMBehavior *convert = Pool(1);
    ZM3dEntity *box = Body("Box", YxVector(0, 0, 0), 500);
    ASSERT_EQ(ZMRunBlock(convert), 0);
    EXPECT_NEAR(Medium().current.z, 1, 1e-6);
    // In four seconds at no more than 1 a second the box covers less than 4, so it is still inside
    // the pool, whose half size is 5.
    Steps(66 * 4);
    EXPECT_GT(Speed(box).z, 0.95);
    EXPECT_LT(Speed(box).z, 1 + 1e-6);
}

// Unlike the force field's direction, the current's is a point: the referential shifts it as well
// as turning it. With the referential at (10, 0, 0), the point (0, 0, 1) becomes (10, 0, 1), of
// length √101, which is then made unit and multiplied by the strength.
TEST_F(BuoyancyBlocks, TheCurrentRunsFromTheOriginToTheDirectionTransformedAsAPointAndZeroIsNone) {
    struct Case {
        YxVector direction;
        bool referential;
        float strength;
        kit::Vector current;
    };
    const double root = std::sqrt(101.0);
    const Case cases[] = {{YxVector(0, 0, 1), false, 2, {0, 0, 2}},
                          {YxVector(0, 3, 0), false, 1, {0, 1, 0}},
                          // The referential stands at (10, 0, 0).
                          {YxVector(0, 0, 1), true, 1, {10 / root, 0, 1 / root}},
                          {YxVector(0, 0, 0), false, 1, {0, 0, 0}}};
    ZM3dEntity *referential = m_Kit.MakeEntity("Referential", YxVector(10, 0, 0));
    for (const Case &c : cases) {
        ZMBehavior *convert = Pool();
        Feed(convert, 0, c.direction);
        if (c.referential)
            FeedObject(convert, 1, referential);
        Feed(convert, 2, c.strength);
        ASSERT_EQ(ZMRunBlock(convert), 0);
        const kit::Vector &current = Medium().current;
        EXPECT_NEAR(current.x, c.current.x, 1e-5);
        EXPECT_NEAR(current.y, c.current.y, 1e-5);
        EXPECT_NEAR(current.z, c.current.z, 1e-5);
    }
}

} // namespace
