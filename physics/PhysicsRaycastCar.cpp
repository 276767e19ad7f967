// The raycast car of the "Physics Car" block.

#include "physics/PhysicsRaycastCar.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "physics/PhysicsRayHitListener.h"
#include "render/engine/ZMMaterial.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>

namespace {

// Rays start this far back along the suspension, and are as much longer,
// so that a wheel sunk into the ground still finds it.
constexpr double kRayOffset = 0.4;
// Above this version the pitch is kept at every speed.
constexpr ZMDWORD kAlwaysPitchedVersion = 0x00030000;

// A negative length walks backwards, which CastWheelRays uses to pull the ray starts back.
kit::Vector Along(const kit::Vector &iStart, const kit::Vector &iDirection, double iLength) {
    return {iStart.x + iDirection.x * iLength, iStart.y + iDirection.y * iLength,
            iStart.z + iDirection.z * iLength};
}

// Components are in x, y, z, w order. The product applies b first and then a, so the order of the
// arguments matters.
kit::Quaternion Multiply(const kit::Quaternion &a, const kit::Quaternion &b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The axis must have unit length, as it is not normalised here. The half angle is what a
// quaternion holds: half a turn about y gives about {0, 1, 0, 0}.
kit::Quaternion About(double x, double y, double z, double iAngle) {
    const double s = std::sin(iAngle / 2);
    return {x * s, y * s, z * s, std::cos(iAngle / 2)};
}

// Expects a pure rotation. Each branch divides by four times a component that is large enough, so
// s stays away from 0. Identity has trace 3, so s is 4 and w is 1. Half a turn about y has the
// diagonal -1, 1, -1 and trace -1; it takes the y branch, where s is 4 and y is 1.
kit::Quaternion FromRotation(const double (&r)[3][3]) {
    const double trace = r[0][0] + r[1][1] + r[2][2];
    if (trace > 0) {
        const double s = 2 * std::sqrt(trace + 1);
        return {(r[2][1] - r[1][2]) / s, (r[0][2] - r[2][0]) / s, (r[1][0] - r[0][1]) / s, s / 4};
    }
    if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const double s = 2 * std::sqrt(1 + r[0][0] - r[1][1] - r[2][2]);
        return {s / 4, (r[0][1] + r[1][0]) / s, (r[0][2] + r[2][0]) / s, (r[2][1] - r[1][2]) / s};
    }
    if (r[1][1] > r[2][2]) {
        const double s = 2 * std::sqrt(1 + r[1][1] - r[0][0] - r[2][2]);
        return {(r[0][1] + r[1][0]) / s, s / 4, (r[1][2] + r[2][1]) / s, (r[0][2] - r[2][0]) / s};
    }
    const double s = 2 * std::sqrt(1 + r[2][2] - r[0][0] - r[1][1]);
    return {(r[0][2] + r[2][0]) / s, (r[1][2] + r[2][1]) / s, s / 4, (r[1][0] - r[0][1]) / s};
}

double Dot(const kit::Vector &a, const kit::Vector &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

PhysicsRaycastCar::PhysicsRaycastCar(kit::World &iWorld, const kit::CarTemplate &iTemplate,
                                     PhysicsManager *iManager, ZMBehavior *iBehavior, float iFrontSpin,
                                     float iRearSpin, float iPitchFactor)
    : kit::RaycastCar(iWorld, iTemplate), m_SpinFactor{iFrontSpin, iRearSpin}, m_Manager(iManager),
      m_Behavior(iBehavior), m_PitchFactor(iPitchFactor) {
    for (int i = 0; i < kit::kCarWheels; ++i) {
        m_World.SetCollisionDetection(m_Wheels[i].body, false);
        m_Wheels[i].torque = 0;
        // The unreduced friction is remembered so that TestDriveWheelSpin starts from it on each
        // call and its reductions do not multiply up.
        m_BaseFriction[i] = float(m_Wheels[i].friction);
    }
    m_Manager->AddStepController(this);
}

PhysicsRaycastCar::~PhysicsRaycastCar() {
    // Pairs with the registration in the constructor, so that the manager does not go on stepping
    // a destroyed car.
    m_Manager->RemoveStepController(this);
}

void PhysicsRaycastCar::TestDriveWheelSpin(float iThrottle) {
    for (int i = 0; i < kit::kCarWheels; ++i) {
        kit::RaycastWheel &w = m_Wheels[i];
        // Skid and grip are reset before the tests, so a wheel that stops skidding, or has no
        // torque or throttle, gets its full friction back.
        m_Skid[i] = 0;
        w.effectiveFriction = m_BaseFriction[i];
        if (w.radius <= 0 || iThrottle == 0 || w.torque == 0)
            continue;
        // Wheels 0 and 1 use the front factor, 2 and 3 the rear one. With factor 2, radius 0.5 and
        // torque 10 the first term is 40; at rotation speed 30 the excess is 10, so the skid is 10
        // and the friction falls to a fifth. The throttle only matters as zero or not.
        const double excess =
            std::fabs(m_SpinFactor[i / 2] / w.radius * w.torque) - std::fabs(w.rotationSpeed);
        if (excess > 0.1) {
            m_Skid[i] = float(excess);
            w.effectiveFriction = 0.2 * m_BaseFriction[i];
        }
    }
}

void PhysicsRaycastCar::Update() {
    // The limit is on the squared speed, so it means a speed below 1. Newer behaviors get the
    // pitch at any speed.
    if (m_SquaredSpeed < 1.0f || (m_Behavior && m_Behavior->GetVersion() > kAlwaysPitchedVersion)) {
        double sum = 0;
        for (const kit::RaycastWheel &w : m_Wheels)
            if (w.groundFriction > 0)
                sum += w.torque;
        // Only wheels with ground friction contribute. Two such wheels with torque 5, a step of
        // 0.01 and a pitch factor of 0.5 add 0.05 about the body's first axis. This comes before
        // the kit's own update.
        m_World.AddRotationChange(m_Template.body, {sum * m_Manager->m_StepTime * m_PitchFactor, 0, 0});
    }
    kit::RaycastCar::Update();
}

void PhysicsRaycastCar::PlaceWheels() {
    kit::Transform pose;
    if (m_World.GetTransform(m_Template.body, pose) != kit::Result::Ok)
        return;
    const kit::Quaternion body = FromRotation(pose.rotation);
    for (int i = 0; i < kit::kCarWheels; ++i) {
        kit::RaycastWheel &w = m_Wheels[i];
        // The skid turns the wheel further on each placement: a skid of 10 with a step of 0.01
        // adds 5 to the angle.
        if (m_Skid[i] != 0)
            m_Spin[i] += m_Skid[i] * m_Manager->m_StepTime * 50;
        // Read from right to left: the wheel spins about its axle, is then steered about the
        // vertical, and finally follows the body. In another order the axle would not turn with
        // the steering.
        const kit::Quaternion turned =
            Multiply(Multiply(body, About(0, 1, 0, w.steeringAngle)), About(1, 0, 0, m_Spin[i]));
        m_World.Move(w.body, Along(w.suspensionStart, w.direction, w.suspensionLength), turned, true);
    }
}

void PhysicsRaycastCar::GetSkidRecords(kit::SkidRecord (&oRecords)[kit::kCarWheels]) {
    for (int i = 0; i < kit::kCarWheels; ++i) {
        const kit::RaycastWheel &w = m_Wheels[i];
        const kit::Vector point = Along(w.suspensionStart, w.direction, w.suspensionLength);
        oRecords[i] = kit::SkidRecord();
        oRecords[i].point[0] = float(point.x);
        oRecords[i].point[1] = float(point.y);
        oRecords[i].point[2] = float(point.z);
        // A wheel in the air still reports its point; the rest of its record keeps the default
        // values.
        if (!w.hasGround)
            continue;
        // Back wheels roll along the body, front wheels where they are steered.
        const kit::Vector heading = i >= 2 ? BodyAxis(2) : Heading(i);
        const double rolling = (w.rotationSpeed + m_Skid[i] * 5) * w.radius;
        const kit::Vector speed = PointVelocity(point);
        // The rolling part is added, so the slip is zero when the point moves against the heading
        // at rolling speed. Rotation speed 10 and radius 0.5 without skid roll at 5: a point
        // velocity of -5 along the heading gives skid 0, and -3 gives 2.
        const kit::Vector slip = Along(speed, heading, rolling);
        oRecords[i].skid = float(std::sqrt(Dot(slip, slip)));
    }
}

double PhysicsRaycastCar::GroundFriction(const kit::RayHit &iHit) const {
    kit::Material material;
    m_World.GetMaterial(iHit.body, material);
    ZM3dEntity *entity = m_Manager->GetBodyEntity(iHit.body);
    ZMMesh *mesh = entity ? entity->GetCurrentMesh() : nullptr;
    // The client value comes from the surface: checked against the mesh.
    const int index = iHit.clientValue - 1;
    // AddConcaveMesh stores a material's index plus one, so value 1 means material 0. A value of 0
    // becomes -1 here and falls back to the body's own friction, as does an index beyond the
    // current mesh's materials.
    if (!mesh || index < 0 || index >= mesh->GetMaterialCount())
        return material.friction;
    ZMMaterial *face = mesh->GetMaterial(index);
    auto *value = face ? static_cast<ZMParameter *>(
                             face->GetAttributeParameter(m_Manager->GetRaycastCarMaterialAttribute()))
                       : nullptr;
    const void *data = value ? value->GetReadDataPtr(FALSE) : nullptr;
    return data ? double(*static_cast<const float *>(data)) : material.friction;
}

void PhysicsRaycastCar::CastWheelRays(const kit::Ray *iRays, int iCount) {
    // Without rays the wheels keep their previous ground state.
    if (iCount <= 0)
        return;
    PhysicsRayHitListener listeners[kit::kCarWheels];
    kit::Ray rays[kit::kCarWheels];
    kit::RayListener *heard[kit::kCarWheels];
    for (int i = 0; i < kit::kCarWheels; ++i) {
        // Spare listeners take the last ray.
        rays[i] = iRays[i < iCount ? i : iCount - 1];
        // The start moves back 0.4 and the length grows by 0.4, so the ray still ends at the same
        // point.
        rays[i].start = Along(rays[i].start, rays[i].direction, -kRayOffset);
        rays[i].length += kRayOffset;
        heard[i] = &listeners[i];
    }
    m_World.CastRays(rays, heard, kit::kCarWheels);
    for (int i = 0; i < kit::kCarWheels; ++i) {
        kit::RaycastWheel &w = m_Wheels[i];
        w.hasGround = listeners[i].HasHit();
        // These values stand for a wheel without ground; Update leaves such a wheel out of the
        // pitch because its friction is 0.
        w.groundFriction = 0;
        w.groundDistance = 0;
        w.groundNormal = {0, 1, 0};
        if (!w.hasGround)
            continue;
        const kit::RayHit &hit = listeners[i].m_Hit;
        // The distance is given from the original start again, so it can be negative: a hit at 0.3
        // along the longer ray means the ground is 0.1 behind that start.
        w.groundDistance = hit.distance - kRayOffset;
        w.groundFriction = GroundFriction(hit);
        kit::Transform pose;
        m_World.GetTransform(hit.body, pose);
        const double(&r)[3][3] = pose.rotation;
        const kit::Vector &n = hit.normal;
        // The hit's normal is in the frame of the body hit, and the body's rotation turns it into
        // world space.
        w.groundNormal = {r[0][0] * n.x + r[0][1] * n.y + r[0][2] * n.z,
                          r[1][0] * n.x + r[1][1] * n.y + r[1][2] * n.z,
                          r[2][0] * n.x + r[2][1] * n.y + r[2][2] * n.z};
    }
}
