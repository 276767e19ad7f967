// "Physics Car": its arrays and their fallbacks, the setup and its
// refusals, the frame step on a car system that records what it is told,
// the settings that reshape the inputs, and cars on the kit.

#include "PhysicsBlocksFixture.h"

#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMDataArray.h"
#include "physics/PhysicsRayHitListener.h"
#include "physics/blocks/PhysicsCar_internal.h"
#include "render/engine/ZMMaterial.h"

#include <cmath>
#include <map>

namespace {

using namespace Physics;

// The order is the block's own input order for digital steering, and ActivateInput takes positions
// from it. A block with analog steering has no inputs for driving and turning, so its handbrake,
// booster and gear inputs sit at other positions, with constants of their own.
const std::vector<const char *> kDigitalInputs = {"On",        "Off",        "Forward",   "Backward",
                                                  "Turn Left", "Turn Right", "Handbrake", "Booster",
                                                  "Gear Up",   "Gear Down"};
// "Gear Down" directly follows "Gear Up", which the recording car relies on when it adds 0 or 1 to
// kCarGearUpOut.
const std::vector<const char *> kCarOutputs = {"Exit On", "Exit Off", "Gear Up", "Gear Down"};

// What a composition gives the block; its prototype gives the buffer local
// and the "Use" setting.
std::vector<PhysicsPin> CarPins() {
    // Five inputs, so the two parameters that analog steering adds come at positions 5 and 6.
    return {{PinKind::Input, "BODY Parameters", GUID_DATAARRAY},
            {PinKind::Input, "WHEEL - SUSPENSION Parameters", GUID_DATAARRAY},
            {PinKind::Input, "ENGINE - STEERING Parameters", GUID_DATAARRAY},
            {PinKind::Input, "When Car is OFF, Unphysicalize", PHYSICS_CAROFFFLAGS_GUID},
            {PinKind::Input, "SKIDDING OUTPUT INFO", GUID_DATAARRAY},
            {PinKind::Output, "Speed", GUID_FLOAT},
            {PinKind::Output, "Current Gear", GUID_INT},
            {PinKind::Output, "Estimated RPM", GUID_FLOAT}};
}

// A car system that keeps what it is told and answers with set speeds.
class RecordingCar : public kit::Car {
public:
    // Each wheel's last value is kept, so after a step the maps hold what that step set, or an
    // older value when it set none.
    kit::Result SetSteering(int wheel, double angle) override {
        steering[wheel] = angle;
        return kit::Result::Ok;
    }
    kit::Result SetAckermannSteering(double angle) override {
        ackermann = angle;
        return kit::Result::Ok;
    }
    kit::Result SetTorque(int wheel, double torque) override {
        torques[wheel] = torque;
        return kit::Result::Ok;
    }
    kit::Result Lock(int wheel) override {
        // Locks and releases go into one list, so a test can check their order and also that none
        // is repeated.
        calls.push_back("lock " + std::to_string(wheel));
        return kit::Result::Ok;
    }
    kit::Result Release(int wheel) override {
        calls.push_back("release " + std::to_string(wheel));
        return kit::Result::Ok;
    }
    kit::Result SetDownForce(double force) override {
        downForce = force;
        return kit::Result::Ok;
    }
    void Update() override { ++updates; }
    // Speed is given along axis 2 alone, the body's z axis, which is the direction the car drives
    // in.
    double GetBodySpeed(int axis) const override { return axis == 2 ? speed : 0; }
    // Each read first takes the gear outputs the block activated since the
    // last one: the block reads the wheels again after every shift.
    double GetWheelRotationSpeed(int wheel) const override {
        if (watched)
            for (int i = 0; i < 2; ++i)
                if (watched->IsOutputActive(kCarGearUpOut + i)) {
                    // Switched off as soon as it is counted. An output left active would look the
                    // same after a second shift, and two shifts would count as one.
                    watched->ActivateOutput(kCarGearUpOut + i, FALSE);
                    ++shifts[i];
                }
        return spins[wheel];
    }
    void GetSkidRecords(kit::SkidRecord (&out)[kit::kCarWheels]) override {
        for (int i = 0; i < kit::kCarWheels; ++i) {
            // The values differ from wheel to wheel, so a record written to the wrong row is
            // noticed.
            out[i] = kit::SkidRecord();
            out[i].skid = float(i + 1);
            out[i].point[0] = float(i);
        }
    }

    std::map<int, double> steering, torques;
    // NAN compares unequal to everything, so a check on a value the step never set fails instead
    // of passing by chance.
    double ackermann = NAN, downForce = NAN, speed = 0;
    double spins[kit::kCarWheels] = {};
    std::vector<std::string> calls;
    int updates = 0;
    // Null unless a test counts shifts. The reads then leave the outputs alone, and the test can
    // take them itself after the step.
    ZMBehavior *watched = nullptr;
    // "Gear Up" and "Gear Down" activations seen.
    mutable int shifts[2] = {};
};

// Offers two ways to a car: the whole block run on an owner with arrays, or a state filled with
// the fallbacks for stepping without any setup.
class PhysicsCarBlock : public PhysicsBlocksFixture {
protected:
    // A 2 × 0.5 × 4 body with four wheel cubes of half size 0.5 scaled to 0.6.
    ZM3dEntity *Car(const char *iName = "Roadster",
                    std::vector<const char *> iWheels = {"FL", "FR", "BL", "BR"}) {
        YxBbox box;
        box.SetCorners(YxVector(-1, -0.25f, -2), YxVector(1, 0.25f, 2));
        // The block acts on 3D objects only.
        auto *body = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DOBJECT, iName));
        body->SetCurrentMesh(m_Kit.MakeBoxMesh(iName, box));
        const YxVector at(0, 1, 0);
        body->SetPosition(&at);
        // Places in the order front left, front right, back left, back right: x is 1 on the left
        // and -1 on the right, and z is positive in front. The remainder by 4 below lets a longer
        // list of names reuse the places.
        const float xs[4] = {1, -1, 1, -1}, zs[4] = {1.5f, 1.5f, -1.5f, -1.5f};
        for (size_t i = 0; i < iWheels.size(); ++i) {
            ZM3dEntity *wheel = Cube(iWheels[i], YxVector(xs[i % 4], 0.6f, zs[i % 4]));
            // A half size of 0.5 scaled by 0.6 gives the wheel radius of 0.3 that State sets and
            // that the torque formulas below use.
            const YxVector scale(0.6f, 0.6f, 0.6f);
            wheel->SetScale(&scale);
            // The wheels must be children of the body, because the block looks for them by name
            // among its owner's children.
            wheel->SetParent(body);
        }
        return body;
    }
    ZMBehavior *CarBlock(ZM3dEntity *iOwner, std::vector<const char *> iInputs = kDigitalInputs) {
        m_Graphs.push_back(std::make_unique<ZMBlockGraph>(Context()));
        ZMBlockGraph &graph = *m_Graphs.back();
        ZMBehavior *block = graph.AddBlock("Physics Car");
        BuildPins(block, CarPins(), iInputs, kCarOutputs);
        graph.AttachTo(iOwner);
        // Sent by hand once the pins and the owner exist, so the block starts as one that was just
        // created in place.
        block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_CREATE);
        return block;
    }
    ZMDataArray *Array(const char *iName, int iRows, int iColumns) {
        auto *array = static_cast<ZMDataArray *>(Context().CreateObject(ZMCID_DATAARRAY, iName));
        // Columns come before rows. With no columns the array is still valid and has its rows,
        // which is how FeedArrays passes the checks for missing arrays and leaves each value at
        // its fallback.
        for (int c = 0; c < iColumns; ++c)
            array->InsertColumn(-1, ZMARRAYTYPE_FLOAT, ("c" + std::to_string(c)).c_str());
        for (int r = 0; r < iRows; ++r)
            array->AddRow();
        return array;
    }
    void Set(ZMDataArray *iArray, int iRow, int iColumn, float iValue) {
        iArray->SetElementValue(iRow, iColumn, &iValue, sizeof(iValue));
    }
    void FeedArrays(ZMBehavior *iBlock) {
        // Without columns: every value is its fallback.
        FeedObject(iBlock, kCarBodyArray, Array("Body", 1, 0));
        // Two rows, one for the front wheels and one for the rear.
        FeedObject(iBlock, kCarWheelArray, Array("Wheel", 2, 0));
        FeedObject(iBlock, kCarEngineArray, Array("Engine", 1, 0));
    }
    // A state with the fallbacks, a wheel radius of 0.3 and the manager.
    PhysicsCarState State() {
        PhysicsCarState s;
        // Null arrays give the fallbacks, and ApplyCarArrays turns them into the values the step
        // works with, so a state made here matches a block fed by FeedArrays. The manager is
        // needed for its step time.
        ApplyCarArrays(s, ReadCarArrays(nullptr, nullptr, nullptr));
        s.manager = Manager();
        s.wheelRadius = 0.3f;
        return s;
    }
    float Output(ZMBehavior *iBlock, int iPosition) {
        // For float outputs. The current gear is an integer, so the tests read it into an int of
        // their own.
        float value = 0;
        iBlock->GetOutputParameterValue(iPosition, &value);
        return value;
    }
};

TEST_F(PhysicsCarBlock, MissingCellsKeepTheirFallbacksAndCellsOfOtherTypesAreNotRead) {
    const PhysicsCarArrays none = ReadCarArrays(nullptr, nullptr, nullptr);
    for (int c = 0; c < kBodyColumns; ++c)
        EXPECT_EQ(none.body[c], kBodyFallbacks[c]) << c;
    // Row 0 is the front pair and row 1 the rear pair, and they have different fallbacks for the
    // same column.
    EXPECT_EQ(none.wheel[0][5], 0.9f);
    EXPECT_EQ(none.wheel[1][5], 1.7f);
    EXPECT_EQ(none.wheel[1][10], 3.0f);
    EXPECT_EQ(none.engine[14], 0.8f);
    EXPECT_EQ(none.bodyVectors[2].y, -0.3f);

    // The columns end up as 0 and 1 float, 2 integer, 3 text, 4 vector, 5 float and 6 float
    // parameter. The block expects numbers in 0 to 3 and vectors in 4 to 6, so columns 3, 5 and 6
    // have the wrong type and must keep their fallbacks. The row is added last, so it has a cell
    // in each column.
    ZMDataArray *body = Array("Body", 0, 2);
    body->InsertColumn(-1, ZMARRAYTYPE_INT, "count");
    body->InsertColumn(-1, ZMARRAYTYPE_STRING, "text");
    body->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "damping", GUID_VECTOR);
    body->InsertColumn(-1, ZMARRAYTYPE_FLOAT, "factors");
    body->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "shift", GUID_FLOAT);
    body->AddRow();
    Set(body, 0, 0, 2.0f);
    const int three = 3;
    body->SetElementValue(0, 2, const_cast<int *>(&three));
    body->SetElementValue(0, 3, const_cast<char *>("not a number"));
    const YxVector damping(0.5f, 0.6f, 0.7f);
    body->SetElementValue(0, 4, const_cast<YxVector *>(&damping), sizeof(damping));
    const float shift = 9;
    body->SetElementValue(0, 6, const_cast<float *>(&shift), sizeof(shift));
    // One row only: column 6 is 20 for the front wheels, while the rear wheels keep their 10.
    ZMDataArray *wheel = Array("Wheel", 1, 7);
    Set(wheel, 0, 6, 20.0f);
    const PhysicsCarArrays read = ReadCarArrays(body, wheel, nullptr);
    EXPECT_EQ(read.body[0], 2.0f);
    EXPECT_EQ(read.body[1], 0.0f) << "a cell never set holds 0";
    EXPECT_EQ(read.body[2], 3.0f) << "an integer cell";
    EXPECT_EQ(read.body[3], 0.1f) << "a text cell is no number";
    EXPECT_EQ(read.bodyVectors[0].z, 0.7f);
    EXPECT_EQ(read.bodyVectors[1].x, 1.0f) << "a number column is no vector";
    EXPECT_EQ(read.bodyVectors[2].y, -0.3f) << "a float parameter is no vector";
    EXPECT_EQ(read.wheel[0][6], 20.0f);
    EXPECT_EQ(read.wheel[1][6], 10.0f) << "the rear row is missing";

    PhysicsCarState s;
    ApplyCarArrays(s, none);
    // Some values are converted once when applied, so the step can compare without roots or
    // inverse cosines: the angle 0.45 is kept as its cosine, about 0.900, and the low speed of 10
    // as its square, 100.
    EXPECT_FLOAT_EQ(s.cosAssist, std::cos(0.45f));
    EXPECT_FLOAT_EQ(s.lowSpeedSquared, 100.0f);
    EXPECT_EQ(s.ratios[0], 3.8f);
    EXPECT_EQ(s.upShift, 4000);
}

TEST_F(PhysicsCarBlock, TheFirstWheelNameFoundInAChildsNameDecidesItsPlace) {
    // The names are tried in the order FL, FR, BL, BR, and the first one contained anywhere wins.
    // "BR FL" is therefore 0 although BR stands first in it. Case matters, and a null name has no
    // place.
    const std::pair<const char *, int> cases[] = {{"FL", 0},  {"xFLxBR", 0}, {"wheelFR", 1},
                                                  {"BL", 2},  {"BRx", 3},    {"BR FL", 0},
                                                  {"fl", -1}, {"Door", -1},  {nullptr, -1}};
    for (const auto &[name, position] : cases)
        EXPECT_EQ(WheelPosition(name), position) << (name ? name : "null");
}

TEST_F(PhysicsCarBlock, EachMissingArrayIsNamedAndNothingIsBuilt) {
    ZM3dEntity *owner = Car();
    ZMBehavior *block = CarBlock(owner);
    Context().ClearConsole();
    // Each run gets one more array than the last, so the checks must go body, wheel, engine and
    // stop at the first that is missing, with a single message. The result 0 means that the block
    // does not go on to the next frame.
    EXPECT_EQ(ZMRunBlock(block, kCarOn), 0);
    FeedObject(block, kCarBodyArray, Array("Body", 1, 1));
    EXPECT_EQ(ZMRunBlock(block, kCarOn), 0);
    FeedObject(block, kCarWheelArray, Array("Wheel", 2, 1));
    EXPECT_EQ(ZMRunBlock(block, kCarOn), 0);
    EXPECT_EQ(Console(), (std::vector<std::string>{"You must provide a BODY Data Array",
                                                   "You must provide a WHEEL & SUSPENSION Data Array",
                                                   "You must provide a ENGINE & STEERING Data Array"}));
    EXPECT_EQ(Manager()->GetPhysicsObject(owner), nullptr);
}

TEST_F(PhysicsCarBlock, AMissingWheelRefusesTheCarBeforeAnythingIsPhysicalized) {
    // "Spare" takes the place of "BR", so three wheels are found. Body and wheels must all be left
    // without a record, which means that the names are checked before the first body is made.
    ZM3dEntity *owner = Car("Roadster", {"FL", "FR", "BL", "Spare"});
    ZMBehavior *block = CarBlock(owner);
    FeedArrays(block);
    EXPECT_EQ(ZMRunBlock(block, kCarOn), ZMBR_TARGETERROR);
    EXPECT_EQ(Manager()->GetPhysicsObject(owner), nullptr);
    for (int i = 0; i < owner->GetChildrenCount(); ++i)
        EXPECT_EQ(Manager()->GetPhysicsObject(owner->GetChild(i)), nullptr) << i;
    EXPECT_EQ(CarStateOf(block)->car, kit::kNoId);
}

TEST_F(PhysicsCarBlock, SetupPhysicalizesBodyAndWheelsInOneGroupAndRunsUntilOff) {
    // The name is longer than a collision group, so its first eight characters, "LongRoad", are
    // the group that body and wheels share.
    ZM3dEntity *owner = Car("LongRoadsterName");
    ZMBehavior *block = CarBlock(owner);
    FeedArrays(block);
    // Read before the setup and compared after it, because a changed control word would outlast
    // the block's run.
    const ZMDWORD saved = kit::ReadControlWord();
    // The result 1 asks to be run again next frame, and "Exit On" fires in the same run as the
    // setup.
    EXPECT_EQ(ZMRunBlock(block, kCarOn), 1);
    EXPECT_EQ(kit::ReadControlWord(), saved);
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{kCarExitOn});
    PhysicsCarState *state = CarStateOf(block);
    ASSERT_NE(CarOf(*state), nullptr);
    EXPECT_EQ(World()->GetKind(state->car), kit::ObjectKind::Car);
    EXPECT_FLOAT_EQ(state->wheelRadius, 0.3f);
    char group[kit::kCollisionGroupSize];
    ASSERT_EQ(World()->GetCollisionGroup(BodyOf(owner), group), kit::Result::Ok);
    // Compared by length: a name that fills the group leaves no room for a terminating zero.
    EXPECT_EQ(std::string(group, 8), "LongRoad");
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(state->wheels[i], nullptr);
        char wheelGroup[kit::kCollisionGroupSize];
        World()->GetCollisionGroup(BodyOf(state->wheels[i]), wheelGroup);
        EXPECT_EQ(std::string(wheelGroup, 8), "LongRoad") << i;
        // Starts at the value that is not expected, so a call that writes nothing fails the check.
        bool fixed = true;
        World()->IsFixed(BodyOf(state->wheels[i]), fixed);
        EXPECT_FALSE(fixed) << "a wheeled car's wheels move";
    }
    EXPECT_EQ(ZMRunBlock(block, -1), 1) << "it runs every frame";
    EXPECT_EQ(ZMRunBlock(block, kCarOff), 0);
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{kCarExitOff});
    EXPECT_EQ(state->car, kit::kNoId);
    // The flags are not fed here, and by default both the body and the wheels are unphysicalized.
    EXPECT_EQ(Manager()->GetPhysicsObject(owner), nullptr) << "Body,Wheels unphysicalizes both";
}

TEST_F(PhysicsCarBlock, OffLeavesTheBodyPhysicalizedWhenOnlyWheelsAreAsked) {
    ZM3dEntity *owner = Car();
    ZMBehavior *block = CarBlock(owner);
    FeedArrays(block);
    // The value 2 asks for the wheels alone. An unfed pin takes out both, and the floating car
    // below feeds 0 to keep both.
    Feed(block, kCarOffFlags, 2);
    const ZMDWORD raycast = kCarRaycast;
    SetSettingQuietly(block, kCarUse, raycast);
    ASSERT_EQ(ZMRunBlock(block, kCarOn), 1);
    PhysicsCarState *state = CarStateOf(block);
    // Taken before the car is switched off, so the check does not depend on what the state still
    // holds afterwards.
    ZM3dEntity *wheel = state->wheels[0];
    // Both start opposite to what is expected, so the checks prove that the world answered.
    bool fixed = false, collides = true;
    World()->IsFixed(BodyOf(wheel), fixed);
    World()->HasCollisionDetection(BodyOf(wheel), collides);
    EXPECT_TRUE(fixed);
    EXPECT_FALSE(collides) << "a raycast car's wheels only show where the rays ended";
    ASSERT_EQ(ZMRunBlock(block, kCarOff), 0);
    EXPECT_NE(Manager()->GetPhysicsObject(owner), nullptr);
    EXPECT_EQ(Manager()->GetPhysicsObject(wheel), nullptr);
}

// Drives StepCar on its own, with a state the test owns and the recording car in place of a kit
// car. "On" is never activated, so no body exists and a result depends on nothing but the state,
// the inputs and the set speeds.
class PhysicsCarStep : public PhysicsCarBlock {
protected:
    void SetUp() override {
        owner = Car();
        block = CarBlock(owner);
        state = State();
    }
    // The null last argument says that this is not a raycast car, so the step leaves out the help
    // that such a car gets. The floating car's tests pass it.
    void Step() { StepCar(block, owner, state, car, nullptr); }

    ZM3dEntity *owner = nullptr;
    ZMBehavior *block = nullptr;
    PhysicsCarState state;
    RecordingCar car;
};

TEST_F(PhysicsCarStep, TheSteeringLimitShrinksWithSpeedToATenth) {
    // The limit is 0.7 × (1 - 0.9 × speed / 30) and stays at a tenth from 30 on. At 15 that is 0.7
    // × 0.55 = 0.385, and at 30 or 60 it is 0.07.
    const std::pair<double, float> cases[] = {{0, 0.7f}, {15, 0.385f}, {30, 0.07f}, {60, 0.07f}};
    for (const auto &[speed, limit] : cases) {
        car.speed = speed;
        // Set again for each case, far above each limit, so that the angle after the step is the
        // limit itself even though the step also moves it toward the middle.
        state.steerAngle = 5;
        Step();
        EXPECT_NEAR(state.steerAngle, limit, 1e-5) << speed;
        EXPECT_NEAR(car.steering[0], limit, 1e-5) << speed;
        EXPECT_NEAR(car.steering[1], limit, 1e-5) << speed;
    }
    // With Ackermann steering the car gets one angle instead of one per front wheel, and the limit
    // applies to negative angles as well.
    state.ackermann = true;
    state.steerAngle = -5;
    car.speed = 0;
    Step();
    EXPECT_NEAR(car.ackermann, -0.7, 1e-6);
}

TEST_F(PhysicsCarStep, DigitalSteeringMovesBackToTheMiddleAndStopsThere) {
    // Half of what one step moves, so a full move would end at minus a half step on the other
    // side.
    state.steerAngle = 0.5f * state.steerSpeed * Manager()->m_StepTime;
    Step();
    EXPECT_EQ(state.steerAngle, 0) << "it stops at 0 instead of crossing";
    block->ActivateInput(kCarTurnRight);
    Step();
    // Right is the positive direction, and one step turns by the steering speed times the step
    // time. The step also switches the input off, so a held key has to activate it again each
    // frame.
    EXPECT_FLOAT_EQ(state.steerAngle, state.steerSpeed * Manager()->m_StepTime);
    EXPECT_FALSE(block->IsInputActive(kCarTurnRight));
}

TEST_F(PhysicsCarStep, BackwardAtSpeedBrakesAndNoInputAtLowSpeedHolds) {
    // Driving forward turns the wheels with a negative speed, so the torque that brakes them is
    // positive.
    for (double &spin : car.spins)
        spin = -20;
    car.speed = 10;
    block->ActivateInput(kCarBackward);
    Step();
    const float g = 9.81f;
    // The sum is (0.1 + 0.1) × 2 + 0.6 = 1, so b is 9.81. The front wheels get 0.5 × 0.3 × 9.81 ×
    // 0.5 = 0.736 and the back wheels three times that, 2.207.
    const float b = g * ((0.1f + 0.1f) * 2 + 0.6f) * 1.0f;
    EXPECT_NEAR(car.torques[0], 0.5f * 0.3f * b * 0.5f, 1e-4) << "against a forward spin: positive";
    EXPECT_NEAR(car.torques[3], 1.5f * 0.3f * b * 0.5f, 1e-4);

    // "Backward" was used up by the last step, so this one has no input. Wheel 0 is below the 0.1
    // limit, wheel 1 turns backward and wheel 2 still forward at -20, so the three show no torque,
    // a negative one and a positive one.
    car.speed = 2;
    car.spins[0] = 0.05;
    car.spins[1] = 3;
    Step();
    // Holding uses 0.05 where the brake had 1, so the torques are a twentieth: 0.037 on a front
    // wheel and 0.110 on a back one.
    const float hold = g * 1.0f * 0.05f;
    EXPECT_EQ(car.torques[0], 0) << "a wheel turning below 0.1 gets none";
    EXPECT_NEAR(car.torques[1], -0.5f * 0.3f * hold * 0.5f, 1e-5);
    EXPECT_NEAR(car.torques[2], 1.5f * 0.3f * hold * 0.5f, 1e-5);

    car.speed = 2;
    block->ActivateInput(kCarBackward);
    Step();
    EXPECT_GT(car.torques[2], 0) << "below 4 u/s Backward drives backward";
}

TEST_F(PhysicsCarStep, ForwardDrivesEveryWheelByItsShareWithNegativeTorque) {
    block->ActivateInput(kCarForward);
    car.speed = 5;
    Step();
    // This is 3.8 × 0.12 × 3.8 × 42000 / (4000 × 0.3 × 2π) = 9.65 in the first gear. A front wheel
    // gets 0.2 of it, -0.290, and a back wheel 0.8, -1.158.
    const float m = 3.8f * 0.12f * 3.8f * 1.0f * 42000.0f / (4000 * 0.3f * 6.2831853f);
    EXPECT_NEAR(car.torques[0], 0.2f * 0.3f * m * -0.5f, 1e-4);
    EXPECT_NEAR(car.torques[2], 0.8f * 0.3f * m * -0.5f, 1e-4);
    // Activated again because the step before switched it off. With the booster the throttle is 1
    // + 3 = 4, so the back torque becomes -4.63.
    block->ActivateInput(kCarForward);
    block->ActivateInput(kCarBooster);
    Step();
    EXPECT_NEAR(car.torques[2], 0.8f * 0.3f * m * 4 * -0.5f, 1e-3) << "the booster adds 3";
    block->ActivateInput(kCarForward);
    car.speed = 51;
    // The wheels must turn for a holding torque to show. It is opposed to their forward spin and
    // so positive, where driving would be negative.
    for (double &spin : car.spins)
        spin = -20;
    Step();
    EXPECT_GT(car.torques[2], 0) << "past the top speed it holds instead";
}

TEST_F(PhysicsCarStep, TheAutomaticGearboxShiftsSeveralGearsInOneFrame) {
    // Positive here and negative below: the engine speed uses the size of the wheels' rotation and
    // not its direction.
    for (double &spin : car.spins)
        spin = 20;
    Step();
    // 80 × 0.039788734 × 3.8 × 60 = 725.7 per unit of ratio: gear 0 gives
    // 2757, under 4000: no shift.
    EXPECT_EQ(state.gear, 0);
    EXPECT_NEAR(Output(block, kCarRpm), 80 * 0.039788734f * 3.8f * 60 * 3.8f, 0.1f);
    for (double &spin : car.spins)
        spin = -60;
    Step();
    // 2177 per unit of ratio: gears 0 and 1 are over 4000, gear 2 is not.
    EXPECT_EQ(state.gear, 2);
    // Listed once although two gears were passed, because an output is either active or not. The
    // test that watches the outputs counts each shift.
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{kCarGearUpOut});
    int gear = 0;
    block->GetOutputParameterValue(kCarGear, &gear);
    EXPECT_EQ(gear, 2);
    // This gives 36.3 per unit of ratio: 47 in gear 2 and 80 in gear 1, both under 1500, so one
    // frame goes down to gear 0.
    for (double &spin : car.spins)
        spin = 1;
    Step();
    EXPECT_EQ(state.gear, 0);
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{kCarGearDownOut});
}

TEST_F(PhysicsCarStep, AManualGearboxFollowsItsInputsWithinItsGears) {
    state.manual = true;
    // In gear 0 this is 2177 × 3.8 = 8273, far over 4000, so an automatic gearbox would shift up
    // by itself. The manual one must stay where it is.
    for (double &spin : car.spins)
        spin = -60;
    block->ActivateInput(kCarGearDown);
    Step();
    EXPECT_EQ(state.gear, 0);
    // Six presses end in gear 4, the last of the five gears, and "Gear Down" in gear 0 did
    // nothing.
    for (int i = 0; i < 6; ++i) {
        block->ActivateInput(kCarGearUp);
        Step();
    }
    EXPECT_EQ(state.gear, 4);
    EXPECT_TRUE(ZMTakeOutputs(block).empty());
}

TEST_F(PhysicsCarStep, EveryShiftOfTheAutomaticGearboxActivatesItsOutputOnce) {
    // From here each reading of a wheel speed takes and counts the outputs, so nothing is left for
    // ZMTakeOutputs at the end unless the block activates an output after its last reading.
    car.watched = block;
    // 400 × 0.039788734 × 3.8 × 60 = 3628.7 per unit of ratio: gears 0 to
    // 2 are over 4000, gear 3 is not.
    for (double &spin : car.spins)
        spin = -100;
    Step();
    // Gear 2 gives 3628.7 × 1.3 = 4717 and is left.
    EXPECT_EQ(state.gear, 3);
    EXPECT_EQ(car.shifts[0], 3) << "one \"Gear Up\" per gear";
    EXPECT_EQ(car.shifts[1], 0);
    // 362.9 per unit of ratio: under 1500 in gears 3, 2 and 1.
    for (double &spin : car.spins)
        spin = 10;
    Step();
    EXPECT_EQ(state.gear, 0);
    EXPECT_EQ(car.shifts[0], 3);
    EXPECT_EQ(car.shifts[1], 3) << "one \"Gear Down\" per gear";
    EXPECT_TRUE(ZMTakeOutputs(block).empty()) << "no activation after the last reading";
}

TEST_F(PhysicsCarStep, AnalogManualGearsAndTheirButtonsFollowHandbrakeAndBooster) {
    ZMBehavior *analog = CarBlock(owner, {"On", "Off", "Handbrake", "Booster", "Gear Up", "Gear Down"});
    // These land at positions 5 and 6, after the five inputs from CarPins.
    analog->CreateInputParameter("Forward/Backward", GUID_PERCENTAGE);
    analog->CreateInputParameter("Left/Right", GUID_PERCENTAGE);
    state.analog = true;
    state.manual = true;
    for (double &spin : car.spins)
        spin = -10;
    // The sum of the four wheels is 40, which makes 362.9 per unit of ratio. Gear 2 with its ratio
    // 1.3 gives 472, and gear 1 with 2.2 gives 798.
    const float perRatio = 40 * 0.039788734f * 3.8f * 60;
    for (int i = 0; i < 2; ++i) {
        analog->ActivateInput(kCarAnalogGearUp);
        StepCar(analog, owner, state, car, nullptr);
        EXPECT_FALSE(analog->IsInputActive(kCarAnalogGearUp));
    }
    EXPECT_EQ(state.gear, 2);
    EXPECT_NEAR(Output(analog, kCarRpm), perRatio * 1.3f, 0.01f) << "the engine speed of the new gear";
    analog->ActivateInput(kCarAnalogGearDown);
    StepCar(analog, owner, state, car, nullptr);
    EXPECT_FALSE(analog->IsInputActive(kCarAnalogGearDown));
    EXPECT_EQ(state.gear, 1);
    int gear = 0;
    analog->GetOutputParameterValue(kCarGear, &gear);
    EXPECT_EQ(gear, 1);
    EXPECT_NEAR(Output(analog, kCarRpm), perRatio * 2.2f, 0.01f);

    car.speed = 5;
    // With no throttle from the parameter, the booster's 3 is the whole drive.
    Feed(analog, 5, 0.0f);
    analog->ActivateInput(kCarAnalogBooster);
    analog->ActivateInput(kCarAnalogHandbrake);
    StepCar(analog, owner, state, car, nullptr);
    // Gear 1 and a throttle of 3 give 16.77, so a back wheel gets 0.8 × 0.3 × 16.77 × -0.5 =
    // -2.01. The handbrake in the same step locks the back wheels but does not remove this torque.
    const float m = 2.2f * 0.12f * 3.8f * 3.0f * 42000.0f / (4000 * 0.3f * 6.2831853f);
    EXPECT_NEAR(car.torques[2], 0.8f * 0.3f * m * -0.5f, 1e-3) << "the booster alone drives";
    EXPECT_EQ(car.calls, (std::vector<std::string>{"lock 2", "lock 3"}));
    EXPECT_TRUE(ZMTakeOutputs(analog).empty());
}

TEST_F(PhysicsCarStep, TheHandbrakeLocksTheBackWheelsOnceAndReleasesThem) {
    // Activated before both of the first two steps, as a held key would be. The second must not
    // lock again, and the third step, without the input, releases.
    block->ActivateInput(kCarHandbrake);
    Step();
    block->ActivateInput(kCarHandbrake);
    Step();
    EXPECT_TRUE(state.handbrake);
    Step();
    EXPECT_FALSE(state.handbrake);
    EXPECT_EQ(car.calls, (std::vector<std::string>{"lock 2", "lock 3", "release 2", "release 3"}));
}

TEST_F(PhysicsCarStep, ATiltedBodyIsPushedByItsTiltForce) {
    Step();
    // The recorded force starts as NAN, so 0 shows that an upright car is told to have no force,
    // and not that nothing was said.
    EXPECT_EQ(car.downForce, 0);
    EXPECT_EQ(car.updates, 1);
    YxVector x(1, 0, 0);
    owner->Rotate(&x, 1.2f);
    Step();
    // A turn of 1.2 about x tilts the body far enough for the force 9.81 × -0.5 × 0.6 = -2.943.
    EXPECT_NEAR(car.downForce, 9.81 * -0.5 * 0.6, 1e-4);
}

TEST_F(PhysicsCarStep, AnalogInputsSteerAndDriveFromTheirParameters) {
    state.analog = true;
    // The position of the first of the two analog parameters. They are created below as inputs 5
    // and 6.
    state.forwardBackward = 5;
    block->CreateInputParameter("Forward/Backward", GUID_PERCENTAGE);
    block->CreateInputParameter("Left/Right", GUID_PERCENTAGE);
    Feed(block, 5, 0.5f);
    // Beyond the range: -3 is clamped to -1 and then multiplied by the maximum of 0.7. The speed
    // is 0, so the limit is not reduced.
    Feed(block, 6, -3.0f);
    Step();
    EXPECT_NEAR(state.steerAngle, -0.7f, 1e-6) << "clamped to [-1, 1] of the maximum";
    EXPECT_LT(car.torques[0], 0);
}

TEST_F(PhysicsCarStep, TheSkidArrayGetsOneRowPerWheel) {
    // A single column, so the skid is written while the point, normal and ground columns are
    // missing.
    auto *skids = Array("Skids", 4, 1);
    FeedObject(block, kCarSkidArray, skids);
    Step();
    for (int row = 0; row < 4; ++row) {
        float skid = 0;
        skids->GetElementValue(row, 0, &skid);
        EXPECT_EQ(skid, float(row + 1)) << row;
    }
}

TEST_F(PhysicsCarBlock, ABlockOfTheFirstVersionAlwaysHasAManualGearboxAndCentresProportionally) {
    ZM3dEntity *owner = Car();
    ZMBehavior *block = CarBlock(owner);
    // Set before "On", because the setup decides by version on the manual gearbox and on where the
    // analog parameters start, at 4 instead of 5.
    block->SetVersion(kCarFirstVersion);
    FeedArrays(block);
    ASSERT_EQ(ZMRunBlock(block, kCarOn), 1);
    PhysicsCarState *state = CarStateOf(block);
    EXPECT_TRUE(state->manual);
    EXPECT_EQ(state->forwardBackward, 4);
    RecordingCar car;
    state->steerAngle = 0.4f;
    const float dt = Manager()->m_StepTime;
    StepCar(block, owner, *state, car, nullptr);
    // The way back is a share of the angle, 2 × steering speed × step time of it, while later
    // versions move by a fixed amount and stop at 0.
    EXPECT_FLOAT_EQ(state->steerAngle, 0.4f - 0.4f * state->steerSpeed * dt * 2);
}

TEST_F(PhysicsCarBlock, SettingsReshapeTheInputsForAnalogDigitalAndManualGearbox) {
    ZM3dEntity *owner = Car();
    ZMBehavior *block = CarBlock(
        owner, {"On", "Off", "Forward", "Backward", "Turn Left", "Turn Right", "Handbrake", "Booster"});
    // Reads the names anew on each call, since each setting changes the same block's inputs.
    auto names = [block] {
        std::vector<std::string> out;
        for (int i = 0; i < block->GetInputCount(); ++i)
            out.push_back(block->GetInput(i)->GetName());
        return out;
    };
    ZMSetSetting(block, kCarUse, ZMDWORD(kCarManual));
    EXPECT_EQ(names(),
              (std::vector<std::string>{"On", "Off", "Forward", "Backward", "Turn Left", "Turn Right",
                                        "Handbrake", "Booster", "Gear Up", "Gear Down"}));
    // One change takes away the four driving and turning inputs and adds two parameters, 5 + 2 =
    // 7. The gear inputs stay because the manual bit is still set.
    ZMSetSetting(block, kCarUse, ZMDWORD(kCarManual | kCarAnalog));
    EXPECT_EQ(names(),
              (std::vector<std::string>{"On", "Off", "Handbrake", "Booster", "Gear Up", "Gear Down"}));
    ASSERT_EQ(block->GetInputParameterCount(), 7);
    EXPECT_STREQ(block->GetInputParameter(5)->GetName(), "Forward/Backward");
    EXPECT_STREQ(block->GetInputParameter(6)->GetName(), "Left/Right");
    ZMSetSetting(block, kCarUse, ZMDWORD(kCarAnalog));
    EXPECT_EQ(names(), (std::vector<std::string>{"On", "Off", "Handbrake", "Booster"}));
    ZMSetSetting(block, kCarUse, ZMDWORD(0));
    EXPECT_EQ(names(), (std::vector<std::string>{"On", "Off", "Forward", "Backward", "Turn Left",
                                                 "Turn Right", "Handbrake", "Booster"}));
    // Back at 0 the analog parameters are removed again, so switching to and fro must not pile up
    // inputs.
    EXPECT_EQ(block->GetInputParameterCount(), 5);
}

TEST(PhysicsRayHit, AListenerWithItsSentinelHadNoHit) {
    PhysicsRayHitListener listener;
    // This body id means that no ray has hit yet, so it has to be in place before the ray is cast.
    // A hit overwrites it with the id of the body it found.
    EXPECT_EQ(listener.m_Hit.body, 0x60ad78ecu);
    EXPECT_FALSE(listener.HasHit());
    kit::RayHit hit;
    hit.body = 5;
    listener.Hit(hit);
    EXPECT_TRUE(listener.HasHit());
}

// Puts the block on the real kit, with ground to drive on and whole frames, so the tests check
// what the car does and not the torques it is told.
class PhysicsCarOnKit : public PhysicsCarBlock {
protected:
    // A fixed floor whose top is y = 0, its friction given.
    ZM3dEntity *Floor(float iFriction = 0.4f) {
        YxBbox box;
        box.SetCorners(YxVector(-50, -1, -50), YxVector(50, 0, 50));
        ZM3dEntity *floor =
            m_Kit.MakeEntity("Floor", YxVector(0, 0, 0), nullptr, m_Kit.MakeBoxMesh("Floor", box));
        ZMBehavior *physicalize = NewBlock("Physicalize", PhysicalizePins(), floor);
        // Fixed, so the floor holds the car without falling itself.
        Feed(physicalize, 0, TRUE);
        Feed(physicalize, 1, iFriction);
        FeedObject(physicalize, 11, floor->GetCurrentMesh());
        XString name;
        FeedText(physicalize, 10, MakeSurfaceName(floor, name));
        EXPECT_EQ(ZMRunBlock(physicalize), 0);
        return floor;
    }
    // Skid, contact point, ground normal and ground friction of four wheels.
    ZMDataArray *SkidArray() {
        // Columns 0 to 3 are the skid, the point, the normal and the ground friction. They must
        // all exist before the rows are added and filled.
        ZMDataArray *skids = Array("Skids", 0, 1);
        skids->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "point", GUID_VECTOR);
        skids->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "normal", GUID_VECTOR);
        skids->InsertColumn(-1, ZMARRAYTYPE_FLOAT, "ground");
        for (int row = 0; row < 4; ++row)
            skids->AddRow();
        return skids;
    }
    void Frames(ZMBehavior *iBlock, int iCount, int iInput = -1) {
        for (int i = 0; i < iCount; ++i) {
            // The frame comes first, so the block steps the car on the world as that frame left
            // it. The input is activated again each time because the step switches it off, and a
            // negative iInput activates none.
            m_Loop.Frame();
            if (iInput >= 0)
                iBlock->ActivateInput(iInput);
            ZMRunBlock(iBlock, -1);
        }
    }
};

TEST_F(PhysicsCarOnKit, ARaycastCarOnAFloorRestsOnItsRaysAndReportsItsGround) {
    Floor(0.7f);
    ZM3dEntity *owner = Car();
    ZMBehavior *block = CarBlock(owner);
    FeedArrays(block);
    ZMDataArray *skids = SkidArray();
    FeedObject(block, kCarSkidArray, skids);
    SetSettingQuietly(block, kCarUse, ZMDWORD(kCarRaycast));
    ASSERT_EQ(ZMRunBlock(block, kCarOn), 1);
    // Long enough for the springs to come to rest before the height is checked.
    Frames(block, 200);
    for (int row = 0; row < 4; ++row) {
        // The floor's mesh has no material with the car attribute, so the friction reported is the
        // 0.7 its body was physicalized with.
        float ground = 0;
        skids->GetElementValue(row, 3, &ground);
        EXPECT_FLOAT_EQ(ground, 0.7f) << row;
    }
    EXPECT_GT(Where(owner).y, 0.5);
    EXPECT_LT(Where(owner).y, 1.0);
}

TEST_F(PhysicsCarOnKit, TheGroundFrictionComesFromTheHitFacesMaterialAndIsNoneWithoutGround) {
    auto *ice = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Ice"));
    const int attribute = Manager()->GetRaycastCarMaterialAttribute();
    ice->SetAttribute(attribute);
    const float slippery = 0.05f;
    // The attribute's parameter on the material holds the friction that the rays should find.
    static_cast<ZMParameter *>(ice->GetAttributeParameter(attribute))->SetValue(&slippery, sizeof(slippery));
    YxBbox box;
    box.SetCorners(YxVector(-50, -1, -50), YxVector(50, 0, 50));
    ZMMesh *mesh = m_Kit.MakeBoxMesh("Rink", box, 0xFFFFFFFF, ice);
    ZM3dEntity *rink = m_Kit.MakeEntity("Rink", YxVector(0, 0, 0), nullptr, mesh);
    // Physicalized through the manager with a default kit material, so that the 0.05 expected
    // below has to come from the material of the face that was hit.
    ASSERT_NE(Manager()->PhysicalizeEntity(rink, 0, nullptr, FALSE, 1, &mesh, 0, "Rink_Surface", nullptr,
                                           TRUE, std::make_unique<kit::Material>(), 0, nullptr, FALSE, TRUE,
                                           0, 0, 0, 0, 1, 1, 1, FALSE),
              nullptr);
    // One car over the rink, one far beside it.
    const float xs[2] = {0, 200};
    ZMDataArray *skids[2];
    for (int c = 0; c < 2; ++c) {
        ZM3dEntity *owner = Car(c ? "Stray" : "Skater");
        // About where the springs hold it: the rays reach the rink at once.
        const YxVector at(xs[c], 0.7f, 0);
        owner->SetPosition(&at);
        ZMBehavior *block = CarBlock(owner);
        FeedArrays(block);
        skids[c] = SkidArray();
        FeedObject(block, kCarSkidArray, skids[c]);
        SetSettingQuietly(block, kCarUse, ZMDWORD(kCarRaycast));
        ASSERT_EQ(ZMRunBlock(block, kCarOn), 1);
        Frames(block, 20);
    }
    for (int row = 0; row < 4; ++row) {
        // Starts at -1, so the 0 expected for the car without ground must really have been
        // written. Its wheels are around x = 200 and the rink ends at 50, so it also gets the
        // straight normal (0, 1, 0).
        float ground[2] = {-1, -1};
        YxVector normal[2];
        for (int c = 0; c < 2; ++c) {
            skids[c]->GetElementValue(row, 3, &ground[c]);
            skids[c]->GetElementValue(row, 2, &normal[c]);
        }
        EXPECT_FLOAT_EQ(ground[0], slippery) << row;
        EXPECT_NEAR(normal[0].y, 1, 1e-4) << row;
        EXPECT_EQ(ground[1], 0) << row;
        EXPECT_EQ(normal[1].y, 1) << row;
        EXPECT_EQ(normal[1].x, 0) << row;
    }
}

TEST_F(PhysicsCarOnKit, AWheeledCarSpeedsUpUnderForwardAndStopsUnderTheBrake) {
    Floor(0.9f);
    ZM3dEntity *owner = Car();
    ZMBehavior *block = CarBlock(owner);
    FeedArrays(block);
    ASSERT_EQ(ZMRunBlock(block, kCarOn), 1);
    // The car first settles on its wheels without input, so that the drive begins with all of them
    // on the floor.
    Frames(block, 60);
    Frames(block, 120, kCarForward);
    const float driving = Output(block, kCarSpeed);
    EXPECT_GT(driving, 1.0f);
    // Backward at speed brakes (below 4 u/s it would reverse).
    int frames = 0;
    // The count ends the loop when the car does not slow down. The test then fails on the limit of
    // 100 frames instead of running for ever.
    while (Output(block, kCarSpeed) > 3.5f && frames++ < 300)
        Frames(block, 1, kCarBackward);
    EXPECT_LT(frames, 100);
    // Without input the car holds.
    Frames(block, 400);
    // The sign is ignored, as a car at rest may creep slightly either way.
    EXPECT_LT(std::fabs(Output(block, kCarSpeed)), 0.3f);
}

// The library's raycast car, the ground under its wheels and their rotation
// speeds set by hand.
class GroundedCar : public PhysicsRaycastCar {
public:
    using PhysicsRaycastCar::PhysicsRaycastCar;
    void SetGround(int iWheel, bool iHasGround, double iFriction) {
        // Stands in for what the rays would find, so the help that depends on ground and grip can
        // be tested without a floor.
        m_Wheels[iWheel].hasGround = iHasGround;
        m_Wheels[iWheel].groundFriction = iFriction;
    }
    void SetRotationSpeed(int iWheel, double iSpeed) { m_Wheels[iWheel].rotationSpeed = iSpeed; }
};

// A car's body and wheels physicalized by the block, floating without
// gravity, driven by a raycast car of the test's.
class PhysicsCarFloating : public PhysicsCarOnKit {
protected:
    void SetUp() override {
        // Without gravity and without a floor, a speed changes only by damping and by what the
        // step adds, and both can be computed.
        ASSERT_EQ(World()->SetGravity({0, 0, 0}), kit::Result::Ok);
        owner = Car();
        block = CarBlock(owner);
        FeedArrays(block);
        // With 0 the switch-off keeps every body. The block's own car has to be gone before the
        // test puts another on the same bodies, and the run with "On" is still needed to make
        // those bodies and fill the state.
        Feed(block, kCarOffFlags, 0);
        SetSettingQuietly(block, kCarUse, ZMDWORD(kCarRaycast));
        ASSERT_EQ(ZMRunBlock(block, kCarOn), 1);
        ASSERT_EQ(ZMRunBlock(block, kCarOff), 0) << "the body and the wheels stay";
        state = CarStateOf(block);
        kit::CarTemplate t = kit::MakeCarTemplate(state->body);
        for (int i = 0; i < kit::kCarWheels; ++i) {
            t.wheels[i].body = BodyOf(state->wheels[i]);
            t.wheels[i].size = 0.3;
            // The same places as in Car, relative to the body: the wheels are at y = 0.6 and the
            // body at 1, which gives -0.4.
            t.wheels[i].position = {i % 2 ? -1.0 : 1.0, -0.4, i < 2 ? 1.5 : -1.5};
        }
        car = new GroundedCar(*World(), t, Manager(), block, 0, 0, kPitch);
        ASSERT_NE(car->GetId(), kit::kNoId);
    }
    // The body still at its start, moving at that speed after one step.
    void Launch(const kit::Vector &iSpeed) {
        const kit::Vector at = Where(owner);
        ASSERT_EQ(World()->Move(state->body, {0, at.y, 0}, {0, 0, 0, 1}, false), kit::Result::Ok);
        double mass = 0;
        World()->GetMass(state->body, mass);
        // The world takes a momentum, so the wished speed is multiplied by the mass. It acts in
        // the step that follows, and as that step also damps it, the tests read the speed back
        // instead of using the one they asked for.
        World()->AddSpeedChange(state->body, {iSpeed.x * mass, iSpeed.y * mass, iSpeed.z * mass});
        Steps(1);
    }
    // What one internal step keeps of a speed: Bullet's damping of 0.1.
    double Damped(double iSpeed) { return iSpeed * std::pow(0.9, World()->GetStepLength()); }

    // Given to the car when it is built and used again as the expected factor between the wheels'
    // torque and the pitch.
    static constexpr float kPitch = 0.03f;
    ZM3dEntity *owner = nullptr;
    ZMBehavior *block = nullptr;
    PhysicsCarState *state = nullptr;
    GroundedCar *car = nullptr;
};

TEST_F(PhysicsCarFloating, OnTheGroundTheCarIsTurnedIntoItsSteeringAndPushedByItsSlide) {
    struct Case {
        kit::Vector speed;
        bool backOnGround;
    };
    // Near the heading (yaw help) or across it, slow (bonus) or fast,
    // backing up, too slow for any help, and off the ground.
    const Case cases[] = {{{0.5, 0, 5}, true},  {{4, 0, 3}, true},     {{1, 0, 12}, true},
                          {{0.5, 0, -5}, true}, {{0.1, 0, 0.2}, true}, {{0.5, 0, 5}, false}};
    state->yawFactor = 200;
    const float dt = Manager()->m_StepTime;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed.x + c.speed.z);
        Launch(c.speed);
        for (int i = 0; i < kit::kCarWheels; ++i)
            car->SetGround(i, i >= 2 ? c.backOnGround : true, 0);
        // A mark that shows whether the step wrote the squared speed. It is written for the slow
        // car on the ground but not when the back wheels are off it.
        car->m_SquaredSpeed = -1;
        const kit::Vector v = Speed(owner);
        state->steerAngle = 0.3f;
        // Driving the way it goes: no braking.
        const float throttle = v.z < 0 ? -1 : 1;
        block->ActivateInput(throttle < 0 ? kCarBackward : kCarForward);
        StepCar(block, owner, *state, *car, car);
        Steps(1);
        const kit::Vector after = Speed(owner);
        const kit::Vector turn = Spin(owner);
        // The case (0.1, 0, 0.2) gives about 0.05, under the 0.1 needed for any help.
        const float q = float(v.x * v.x + v.y * v.y + v.z * v.z);
        if (!c.backOnGround || q <= 0.1f) {
            EXPECT_EQ(car->m_SquaredSpeed, c.backOnGround ? q : -1.0f);
            EXPECT_NEAR(after.z, Damped(v.z), 1e-6);
            EXPECT_NEAR(turn.y, 0, 1e-9);
            continue;
        }
        EXPECT_FLOAT_EQ(car->m_SquaredSpeed, q);
        // The cosine between the speed and the heading. (0.5, 0, 5) gives 0.995, over cos 0.45 =
        // 0.900, so the yaw help applies. (4, 0, 3) gives 0.6 and backing up -0.995, so neither
        // gets it.
        const float d = float(v.z) / std::sqrt(q);
        const float e = d > std::cos(0.45f) ? 200 * state->steerSpeed * 0.6f : 0;
        // The angle is read after the step, because the step first moves it toward the middle and
        // the help uses the new one.
        EXPECT_NEAR(turn.y, Damped(e * state->steerAngle * dt), 1e-7) << "the yaw help";
        // For (4, 0, 3) this is acos 0.6 × 12.5 + 15 = 26.6, as its square of 25 is under 100. (1,
        // 0, 12) has 145 and gets no bonus. The size of d is used, so a car backing up is pushed
        // like one going forward, in the direction of its throttle.
        const float push = std::acos(std::fabs(d)) * 12.5f + (q < 100 ? 15 : 0);
        EXPECT_NEAR(after.z, Damped(v.z + push * 0.3f * throttle * dt), 1e-5) << "the slide push";
        EXPECT_NEAR(after.x, Damped(v.x), 1e-6);
    }
}

TEST_F(PhysicsCarFloating, TheWheelsTorqueOnTheGroundPitchesTheBodyAsTheVersionSays) {
    struct Case {
        ZMDWORD version;
        kit::Vector speed;
        bool pitched;
    };
    // Up to the skid version only a slow car is pitched.
    const Case cases[] = {{kCarVersion, {0, 0, 5}, true},
                          {kCarSkidVersion, {0, 0, 5}, false},
                          {kCarSkidVersion, {0, 0, 0.2}, true}};
    const float dt = Manager()->m_StepTime;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version + c.speed.z);
        block->SetVersion(c.version);
        Launch(c.speed);
        // Only the back wheels have grip under them.
        for (int i = 0; i < kit::kCarWheels; ++i)
            car->SetGround(i, true, i >= 2 ? 0.8 : 0);
        block->ActivateInput(kCarForward);
        StepCar(block, owner, *state, *car, car);
        // Summed over the back wheels alone: the front ones have a ground friction of 0, so their
        // torque must not pitch the body.
        double sum = 0;
        for (int i = 2; i < kit::kCarWheels; ++i)
            sum += car->WheelState(i).torque;
        ASSERT_LT(sum, 0);
        Steps(1);
        // The pitch is a rotation about x, the torque sum times the step time and kPitch, damped
        // by the one step. Without pitch it must be exactly the 0 that Launch left.
        EXPECT_NEAR(Spin(owner).x, c.pitched ? Damped(sum * dt * kPitch) : 0, 1e-7);
    }
}

TEST_F(PhysicsCarFloating, ADriveWheelThatSpinsPastItsTorqueSkidsAndLosesGrip) {
    struct Case {
        float throttle;
        double torque;
        double rotationSpeed;
        bool skids;
    };
    // Spin factors 2 in front, 3 behind, radius 0.3: the torque lets a
    // wheel turn at factor / 0.3 × |torque|.
    const Case cases[] = {{1, -0.3, 0, true},  {1, -0.3, -1.85, true}, {1, -0.3, -1.95, false},
                          {0, -0.3, 0, false}, {1, 0, 0, false},       {-1, 0.3, 2.5, false}};
    // Different factors for front and back make one case test both. With a torque of 0.3 the front
    // limit is 2 / 0.3 × 0.3 = 2 and the back limit 3.
    car->m_SpinFactor[0] = 2;
    car->m_SpinFactor[1] = 3;
    for (int i = 0; i < kit::kCarWheels; ++i)
        car->m_BaseFriction[i] = 1.5f + i;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.torque + c.rotationSpeed + c.throttle);
        for (int i = 0; i < kit::kCarWheels; ++i) {
            car->SetTorque(i, c.torque);
            car->SetRotationSpeed(i, c.rotationSpeed);
        }
        car->TestDriveWheelSpin(c.throttle);
        for (int i = 0; i < kit::kCarWheels; ++i) {
            const double factor = i < 2 ? 2 : 3;
            // At a speed of 1.85 the front excess is 0.15 and counts as a skid, and at 1.95 it is
            // 0.05 and does not, the border being 0.1. In both cases the back wheels are more than
            // 1 over and skid.
            const double excess = std::fabs(factor / 0.3 * c.torque) - std::fabs(c.rotationSpeed);
            const bool skids = c.throttle != 0 && c.torque != 0 && excess > 0.1;
            EXPECT_FLOAT_EQ(car->m_Skid[i], skids ? float(excess) : 0) << i;
            EXPECT_FLOAT_EQ(float(car->WheelState(i).effectiveFriction), skids ? 0.2f * (1.5f + i) : 1.5f + i)
                << i;
        }
        // The case's flag is about the front wheels. In the last case the front is at 2 - 2.5 and
        // grips, while the back is at 3 - 2.5 and skids.
        EXPECT_EQ(c.skids, car->m_Skid[0] != 0);
    }
}

TEST_F(PhysicsCarFloating, ASkiddingWheelSpinsAboutItsAxleAsItIsPlaced) {
    ASSERT_EQ(car->SetSteering(0, 0.4), kit::Result::Ok);
    car->m_Skid[0] = 2;
    car->m_Skid[2] = 1;
    const double dt = Manager()->m_StepTime;
    // Placed twice, with the skid of wheel 2 cleared in between. Wheel 0 gathers 2 × 2 × 50 × the
    // step time, and wheel 2 keeps the one turn it got the first time.
    car->PlaceWheels();
    car->m_Skid[2] = 0;
    car->PlaceWheels();
    EXPECT_FLOAT_EQ(car->m_Spin[0], float(2 * 2 * dt * 50)) << "twice its skid";
    EXPECT_FLOAT_EQ(car->m_Spin[2], float(dt * 50)) << "no skid, no more spin";
    EXPECT_EQ(car->m_Spin[1], 0);
    // A wheel's axis y after the steering about the body's y, then the spin
    // about its own x.
    const double steer = 0.4;
    const double spins[3] = {car->m_Spin[0], 0, car->m_Spin[2]};
    const double steers[3] = {steer, 0, 0};
    for (int i = 0; i < 3; ++i) {
        kit::Transform pose;
        ASSERT_EQ(World()->GetTransform(BodyOf(state->wheels[i]), pose), kit::Result::Ok);
        const double a = steers[i], b = spins[i];
        // Spinning by b about x takes the y axis to (0, cos b, sin b), and steering by a about y
        // then gives the three values here. In the other order the first would be 0, so it is the
        // one that proves the order.
        const double y[3] = {std::sin(a) * std::sin(b), std::cos(b), std::cos(a) * std::sin(b)};
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(pose.rotation[r][1], y[r], 1e-5) << i << " " << r;
    }
}

} // namespace
