// Ray casts, and the car systems on a floor: the raycast car rests on its
// springs, the wheeled car drives and brakes, cars go with their bodies.

#include "KitScene.h"
#include "platform/physics/cars.h"

#include <cmath>
#include <cstring>

namespace {

// Counts the calls as well as keeping the last hit, so a test can tell one report from several,
// and a ray that met nothing from one that met something.
class Recorded : public kit::RayListener {
public:
    void Hit(const kit::RayHit &hit) override {
        ++count;
        last = hit;
    }
    int count = 0;
    kit::RayHit last;
};

class Rays : public KitWorld {};

// One body carries two separate boxes, around x = 0 and x = 3, each a ledge with its own client
// value. The value in the hit therefore tells which part of the body was struck, which the body's
// id alone cannot.
TEST_F(Rays, EachRayTellsItsListenerTheNearestBodyWithItsLedgeValue) {
    std::vector<kit::Vector> near = BoxCorners(0.5, 0.5, 0.5, {0, 0, 0});
    std::vector<kit::Vector> far = BoxCorners(0.5, 0.5, 0.5, {3, 0, 0});
    kit::SurfaceBuilder builder;
    std::optional<kit::Ledge> a = kit::MakeConvexLedge(near.data(), near.size());
    std::optional<kit::Ledge> b = kit::MakeConvexLedge(far.data(), far.size());
    a->SetClientValue(7);
    b->SetClientValue(9);
    builder.AddLedge(*a);
    builder.AddLedge(*b);
    kit::CompactSurface compact;
    std::unique_ptr<kit::Surface> surface;
    ASSERT_EQ(builder.Compile(false, compact), kit::Result::Ok);
    ASSERT_EQ(kit::Surface::Create(compact, surface), kit::Result::Ok);
    const kit::Id body = Polygon(*surface, Template(), {0, 0, 0});
    // This ball lies on the path of the ray at x = 0 and would be met first, at a distance of 4.5,
    // if its collision detection were on.
    const kit::Id hidden = Ball(0.5, Template(), {0, 5, 0});
    world->SetCollisionDetection(hidden, false);

    // The rays go down onto the far box, onto the near box, past both, and onto the near box again
    // with the body named as the one to pass through. The first starts at y = 10 and meets a top
    // at 0.5, so it travels 9.5; the tolerance leaves room for the rounding of the hulls.
    const kit::Ray rays[] = {{{3, 10, 0}, {0, -1, 0}, 20},
                             {{0, 10, 0}, {0, -1, 0}, 20},
                             {{10, 10, 0}, {0, -1, 0}, 20},
                             {{0, 10, 0}, {0, -1, 0}, 20, body}};
    Recorded heard[4];
    kit::RayListener *listeners[] = {&heard[0], &heard[1], &heard[2], &heard[3]};
    ASSERT_EQ(world->CastRays(rays, listeners, 4), kit::Result::Ok);
    ASSERT_EQ(heard[0].count, 1);
    EXPECT_EQ(heard[0].last.body, body);
    EXPECT_EQ(heard[0].last.clientValue, 9);
    EXPECT_NEAR(heard[0].last.distance, 9.5, 0.02);
    EXPECT_NEAR(heard[0].last.normal.y, 1, 1e-4);
    ASSERT_EQ(heard[1].count, 1) << "the ball without collision detection is not met";
    EXPECT_EQ(heard[1].last.clientValue, 7);
    EXPECT_EQ(heard[2].count, 0) << "nothing under it";
    EXPECT_EQ(heard[3].count, 0) << "the body the ray passes through";

    const kit::Ray bad[] = {{{0, NAN, 0}, {0, -1, 0}, 1}};
    EXPECT_EQ(world->CastRays(bad, listeners, 1), kit::Result::InvalidParam);
    // A ray with no direction is refused just as one with a NaN coordinate is.
    const kit::Ray still[] = {{{0, 0, 0}, {0, 0, 0}, 1}};
    EXPECT_EQ(world->CastRays(still, listeners, 1), kit::Result::InvalidParam);
}

// Four points in one plane make a ledge without an inside. The two rays start 2 above and 2 below
// it, and both must report it at that distance, so neither face may be treated as a back side to
// skip.
TEST_F(Rays, AFlatLedgeIsMetFromEitherSide) {
    const std::vector<kit::Vector> square = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    std::optional<kit::Ledge> ledge = kit::MakeConvexLedge(square.data(), square.size());
    ASSERT_TRUE(ledge && ledge->IsFlat());
    ledge->SetClientValue(3);
    kit::SurfaceBuilder builder;
    builder.AddLedge(*ledge);
    kit::CompactSurface compact;
    std::unique_ptr<kit::Surface> surface;
    ASSERT_EQ(builder.Compile(false, compact), kit::Result::Ok);
    ASSERT_EQ(kit::Surface::Create(compact, surface), kit::Result::Ok);
    kit::BodyTemplate t = Template();
    t.fixed = true;
    const kit::Id floor = Polygon(*surface, t, {});
    const kit::Ray rays[] = {{{1, 2, 1}, {0, -1, 0}, 5}, {{1, -2, 1}, {0, 1, 0}, 5}};
    Recorded heard[2];
    kit::RayListener *listeners[] = {&heard[0], &heard[1]};
    ASSERT_EQ(world->CastRays(rays, listeners, 2), kit::Result::Ok);
    for (const Recorded &r : heard) {
        ASSERT_EQ(r.count, 1);
        EXPECT_EQ(r.last.body, floor);
        EXPECT_EQ(r.last.clientValue, 3);
        EXPECT_NEAR(r.last.distance, 2, 0.02);
    }
}

class Cars : public KitWorld {
protected:
    // The floor and bodySurface are made here because Build only adds the body and the wheels. The
    // body is 2 m wide, 0.5 m high and 4 m long, with z as its driving direction.
    void SetUp() override {
        KitWorld::SetUp();
        world->SetGravity({0, -9.81, 0});
        Floor();
        bodySurface = BoxSurface(1, 0.25, 2);
    }

    // A 1 kg body at the height, four wheels of radius 0.3 at its corners.
    kit::CarTemplate Build(double height, bool fixedWheels) {
        kit::BodyTemplate t = Template(1);
        // Body and wheels carry the same group name, for they overlap as built: the wheels reach
        // up to 0.1 below the body's centre, while its underside is at 0.25. Only the three
        // letters are copied, without a terminating zero.
        std::memcpy(t.collisionGroup, "car", 3);
        const kit::Id body = Polygon(*bodySurface, t, {0, height, 0});
        kit::CarTemplate car = kit::MakeCarTemplate(body);
        const double xs[4] = {1, -1, 1, -1}, zs[4] = {1.5, 1.5, -1.5, -1.5};
        for (int i = 0; i < 4; ++i) {
            kit::BodyTemplate w = Template(0.1);
            std::memcpy(w.collisionGroup, "car", 3);
            w.fixed = fixedWheels;
            w.material.friction = 1;
            // The position is relative to the body, while the ball is placed in the world; adding
            // the height makes the two agree at the start.
            car.wheels[i].position = {xs[i], -0.4, zs[i]};
            car.wheels[i].body = Ball(0.3, w, {xs[i], height - 0.4, zs[i]});
            car.wheels[i].size = 0.3;
            car.wheels[i].friction = 1;
            car.wheels[i].stiffness = 10;
            car.wheels[i].damping = 3;
            car.wheels[i].restLength = 0.2;
        }
        return car;
    }
    // A failed ASSERT leaves only this function, so the calling test goes on to its own checks.
    void Run(double seconds) {
        for (int i = 0; i < int(seconds * 66); ++i)
            ASSERT_EQ(world->Advance(world->GetStepLength()), kit::Result::Ok);
    }
    double Height(kit::Id body) {
        kit::Transform pose;
        world->GetTransform(body, pose);
        return pose.position[1];
    }

    std::unique_ptr<kit::Surface> bodySurface;
};

TEST_F(Cars, ARaycastCarRestsOnItsSpringsAtTheirLoadedLength) {
    kit::CarTemplate t = Build(1.0, true);
    // The tests never delete a car made with new: they end it by its id, or by deleting a body it
    // uses. They reach its wheels and records through this pointer only while the world still
    // knows the car.
    auto *car = new kit::RaycastCar(*world, t);
    ASSERT_NE(car->GetId(), kit::kNoId);
    EXPECT_EQ(world->GetKind(car->GetId()), kit::ObjectKind::Car);
    EXPECT_EQ(world->GetCar(car->GetId()), car);
    for (int i = 0; i < 4; ++i)
        world->SetCollisionDetection(t.wheels[i].body, false);
    Run(4);
    // Each spring holds a quarter of the weight: compressed by a quarter of
    // its length over its stiffness.
    const double loaded = 0.2 - 0.2 / (4 * 10);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(car->Wheel(i).hasGround) << i;
        EXPECT_NEAR(car->Wheel(i).suspensionLength, loaded, 0.02 * loaded) << i;
    }
    // The floor's hull is rounded by the kit's margin of 0.01.
    const double expected = 0.01 + loaded + 0.3 + 0.4 - 0.2;
    EXPECT_NEAR(Height(t.body), expected, 0.02 * expected);
    kit::SkidRecord skids[4];
    car->GetSkidRecords(skids);
    EXPECT_NEAR(skids[0].point[1], 0, 0.02);
    EXPECT_EQ(world->Destroy(car->GetId()), kit::Result::Ok);
    // Destroying the car leaves the body it was built on in the world.
    EXPECT_EQ(world->GetKind(t.body), kit::ObjectKind::Body);
}

TEST_F(Cars, ARaycastCarDrivesForwardUnderANegativeTorqueAndLockedWheelsStopIt) {
    kit::CarTemplate t = Build(1.0, true);
    auto *car = new kit::RaycastCar(*world, t);
    for (int i = 0; i < 4; ++i)
        world->SetCollisionDetection(t.wheels[i].body, false);
    // A second to settle on the springs first, so that the wheels have ground when the torque
    // comes.
    Run(1);
    for (int i = 0; i < 4; ++i)
        car->SetTorque(i, -0.5);
    Run(1);
    EXPECT_GT(car->GetBodySpeed(2), 1);
    EXPECT_LT(car->GetWheelRotationSpeed(2), 0) << "rolling forward turns a wheel negatively";
    for (int i = 0; i < 4; ++i) {
        // The torque is cleared as well as the wheel locked, so the stop is measured with no drive
        // left on.
        car->SetTorque(i, 0);
        car->Lock(i);
    }
    Run(2);
    EXPECT_NEAR(car->GetBodySpeed(2), 0, 0.05);
}

TEST_F(Cars, AWheeledCarSpeedsUpUnderTorqueAndStopsWhenItsWheelsLock) {
    // Here the wheels are moving bodies that touch the floor themselves, so their collision
    // detection is left alone. Built at 0.75, their centres are at 0.35 and their undersides 0.05
    // above y = 0, a short drop.
    kit::CarTemplate t = Build(0.75, false);
    auto *car = new kit::WheeledCar(*world, t);
    ASSERT_NE(car->GetId(), kit::kNoId);
    Run(1);
    for (int i = 0; i < 4; ++i)
        car->SetTorque(i, -0.3);
    Run(2);
    const double driving = car->GetBodySpeed(2);
    EXPECT_GT(driving, 0.5);
    EXPECT_LT(car->GetWheelRotationSpeed(0), 0);
    for (int i = 0; i < 4; ++i) {
        car->SetTorque(i, 0);
        car->Lock(i);
    }
    Run(3);
    EXPECT_LT(std::fabs(car->GetBodySpeed(2)), 0.1);
}

TEST_F(Cars, ACarGoesWithItsBodyAndATemplateOfUnknownBodiesMakesNoCar) {
    kit::CarTemplate t = Build(1.0, true);
    auto *car = new kit::RaycastCar(*world, t);
    // The id is kept because deleting any one of the car's bodies ends the car, after which the
    // pointer must not be used.
    const kit::Id id = car->GetId();
    EXPECT_EQ(world->DeleteBody(t.wheels[3].body, kit::Deletion::Immediate), kit::Result::Ok);
    EXPECT_EQ(world->GetCar(id), nullptr);
    EXPECT_EQ(world->GetKind(id), kit::ObjectKind::None);

    // The template still names the deleted wheel, so the new car gets no id. It can stand on the
    // stack, and its setters still answer with an error for a wheel beyond the four and for a NaN
    // angle.
    kit::CarTemplate bad = t;
    kit::RaycastCar orphan(*world, bad);
    EXPECT_EQ(orphan.GetId(), kit::kNoId);
    EXPECT_EQ(orphan.SetTorque(7, 1), kit::Result::InvalidParam);
    EXPECT_EQ(orphan.SetSteering(0, NAN), kit::Result::InvalidParam);
}

TEST_F(Cars, AckermannSteeringTurnsTheInnerWheelFurther) {
    kit::CarTemplate t = Build(1.0, true);
    auto *car = new kit::RaycastCar(*world, t);
    ASSERT_EQ(car->SetAckermannSteering(0.3), kit::Result::Ok);
    // Turning towards +x: the wheel at x = 1 is the inner one.
    EXPECT_GT(car->Wheel(0).steeringAngle, 0.3);
    EXPECT_LT(car->Wheel(1).steeringAngle, 0.3);
    EXPECT_GT(car->Wheel(1).steeringAngle, 0);
    ASSERT_EQ(car->SetAckermannSteering(0), kit::Result::Ok);
    EXPECT_EQ(car->Wheel(0).steeringAngle, 0);
}

} // namespace
