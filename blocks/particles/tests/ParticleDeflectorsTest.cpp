/*
 * Checks how deflectors change particles that cross them during an update. Tests place a
 * deflector, switch its kind on with Manage, put particles at chosen places with chosen velocities
 * and run the emitter's Update, which moves them first and then deflects them. The results are
 * compared with a separate reflection in double precision, or by the sign of the velocity where
 * the hit itself is the question. Particles have to be placed after emission, since emitting sets
 * their state anew.
 */
#include "blocks/particles/tests/ParticleCarrierFixture.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/blocks/ZMMessageRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kDelta = 10;

// Response, Friction, Density.
struct Deflector {
    double response, friction;
};

// The reflection about a plane y = 0 of normal +Y, in double precision.
struct Reflection {
    double position[3];
    double velocity[3];
};
// The hit is where the move crosses y = 0, and the whole reflected move is then added to it, not
// just the part left after the hit. A fall from 0.5 to -0.5 crosses at t = 0.5 and, with bounce
// and response 1, ends at y = 1.
Reflection Reflect(const double iStart[3], const double iEnd[3], const Deflector &iDeflector,
                   double iBounce) {
    const double d[3] = {iEnd[0] - iStart[0], iEnd[1] - iStart[1], iEnd[2] - iStart[2]};
    const double t = -iStart[1] / d[1];
    const double hit[3] = {iStart[0] + t * d[0], 0, iStart[2] + t * d[2]};
    const double n = d[1];
    // Friction is the share of the sideways motion that is kept: 1 slides on unchanged, 0 stops
    // it. Bounce and response act on the normal part alone.
    const double reflected[3] = {iDeflector.friction * d[0], -n * iBounce * iDeflector.response,
                                 iDeflector.friction * d[2]};
    Reflection result{};
    for (int i = 0; i < 3; ++i) {
        result.position[i] = hit[i] + reflected[i];
        // The velocity is rebuilt from the reflected move, so it is divided by the frame time.
        result.velocity[i] = reflected[i] / kDelta;
    }
    return result;
}

class ParticleDeflectorsTest : public ParticleCarrierFixture {
protected:
    ZM3dEntity *Plane(float iResponse, float iFriction, float iDensity = 1) {
        ZM3dEntity *plane = Carrier(PA_PLANEDEFLECTOR, YxVector(0, 0, 0), "Plane");
        SetMembers(plane, PA_PLANEDEFLECTOR, {iResponse, iFriction, iDensity});
        return plane;
    }
    // Particles falling through the plane y = 0 inside its square.
    Particle &Falling(float iX = 0.2f) {
        // In one frame of 10 the particle falls by 1, so it starts 0.5 above the plane and crosses
        // it halfway.
        return Emitted(YxVector(iX, 0.5f, 0.1f), YxVector(0.01f, -0.1f, 0.002f));
    }
    void AddFalling(Particle &ioParticle, float iX) {
        ioParticle.position = YxVector4(iX, 0.5f, 0.1f, 0);
        ioParticle.velocity = YxVector4(0.01f, -0.1f, 0, 0);
    }
    std::vector<Particle *> Burst(int iCount) {
        m_Emitter->AllocatePool();
        std::vector<Particle *> particles;
        for (int i = 0; i < iCount; ++i) {
            m_Emitter->Emit();
            // A new particle becomes the head of the live list, so reading the head after each
            // emission collects them in order of birth. The walk in Update therefore meets them in
            // reverse.
            particles.push_back(m_Emitter->GetLiveParticles());
        }
        return particles;
    }
};

TEST_F(ParticleDeflectorsTest, APlaneReflectsTheLastMoveByBounceResponseAndFriction) {
    const Deflector cases[] = {{1, 1}, {1, 0}, {0.5, 0.3}};
    for (const auto &c : cases) {
        ZM3dEntity *plane = Plane(static_cast<float>(c.response), static_cast<float>(c.friction));
        Manage(0, DF_PLANE | kOutputsImpacts);
        Particle &p = Falling();
        const double start[3] = {p.position.x, p.position.y, p.position.z};
        const double end[3] = {start[0] + double(p.velocity.x) * kDelta,
                               start[1] + double(p.velocity.y) * kDelta,
                               start[2] + double(p.velocity.z) * kDelta};
        // Worked out before the update, which overwrites the particle's position and velocity.
        const Reflection expected = Reflect(start, end, c, p.bounce);
        m_Emitter->Update(kDelta);
        // Reads x, y and z as consecutive floats of the 4-float vectors.
        const float *position = &p.position.x, *velocity = &p.velocity.x;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(position[i], expected.position[i], 1e-5)
                << c.response << " " << c.friction << " " << i;
            EXPECT_NEAR(velocity[i], expected.velocity[i], 1e-6)
                << c.response << " " << c.friction << " " << i;
        }
        ASSERT_EQ(m_Emitter->GetImpactCount(), 1);
        const ParticleImpact &impact = m_Emitter->GetImpact(0);
        EXPECT_EQ(impact.object, plane);
        EXPECT_NEAR(impact.direction.y, 1, 1e-6);
        EXPECT_NEAR(impact.position.y, 0, 1e-6);
        // The square runs from -1 to 1 and maps to 0 to 1, with the second axis reversed. A hit at
        // x = 0.25 and z = 0.11 gives 0.625 and 0.445.
        EXPECT_NEAR(impact.textureCoordinates.x, (impact.position.x + 1) * 0.5f, 1e-6);
        EXPECT_NEAR(impact.textureCoordinates.y, (1 - impact.position.z) * 0.5f, 1e-6);
        // Removed so that the next case meets its own plane alone.
        Context().DestroyObject(plane);
    }
}

TEST_F(ParticleDeflectorsTest, AHitOutsideThePlanesSquareIsIgnoredButNotByTheInfinitePlane) {
    Plane(1, 1);
    ZM3dEntity *infinite = Carrier(PA_INFINITEPLANEDEFLECTOR, YxVector(0, 0, 0), "Infinite");
    SetMembers(infinite, PA_INFINITEPLANEDEFLECTOR, {1, 1, 1});
    // Both planes stay in the scene; the flag decides which kind takes part. At x = 3 the particle
    // crosses well beyond the square's edge at 1.
    Manage(0, DF_PLANE);
    Particle &outside = Falling(3);
    m_Emitter->Update(kDelta);
    EXPECT_LT(outside.velocity.y, 0) << "beyond the square";
    Manage(0, DF_INFINITEPLANE);
    Particle &far = Falling(3);
    m_Emitter->Update(kDelta);
    EXPECT_GT(far.velocity.y, 0);
}

TEST_F(ParticleDeflectorsTest, APlaneOfHalfDensityLetsTheSameHalfPassAndDensityOneStopsEveryParticle) {
    Plane(1, 1, 0.5f);
    Manage(0, DF_PLANE);
    std::vector<Particle *> particles = Burst(40);
    int stopped = 0;
    for (int update = 0; update < 3; ++update) {
        for (Particle *p : particles)
            AddFalling(*p, 0.1f);
        m_Emitter->Update(kDelta);
        for (Particle *p : particles) {
            // The particle's own stored draw is compared with the density, so a particle that
            // passes once passes in each of the three updates, and one that is stopped is stopped
            // again.
            EXPECT_EQ(p->velocity.y > 0, p->random < 0.5f) << update;
            stopped += p->velocity.y > 0;
        }
    }
    // Guards against draws that all fall on one side, which would leave one of the outcomes
    // untested.
    EXPECT_GT(stopped, 0);
    EXPECT_LT(stopped, 3 * 40);

    // The plane of half density is still there but lets a draw of 1 through, so the bounce must
    // come from this one.
    Plane(1, 1, 1);
    Particle &highest = Falling();
    highest.random = 1;
    m_Emitter->Update(kDelta);
    EXPECT_GT(highest.velocity.y, 0) << "a draw of exactly 1 is stopped by a plane of density 1";
}

TEST_F(ParticleDeflectorsTest, ParticlesInsideABoxStayInsideAndAnEdgeGrazeIsAHit) {
    ZM3dEntity *box = Carrier(PA_BOXDEFLECTOR, YxVector(0, 0, 0), "Box");
    SetMembers(box, PA_BOXDEFLECTOR, {1, 0, 1});
    Manage(0, DF_BOX);
    const YxBbox bounds = box->GetBoundingBox(TRUE);
    ASSERT_GT(bounds.Max.x, bounds.Min.x);
    std::vector<Particle *> particles = Burst(60);
    TestRandom random(3);
    for (Particle *p : particles) {
        p->position =
            YxVector4(random.Centred() * bounds.Max.x * 0.9f, random.Centred() * bounds.Max.y * 0.9f,
                      random.Centred() * bounds.Max.z * 0.9f, 0);
        p->velocity =
            YxVector4(random.Centred() * 0.05f, random.Centred() * 0.05f, random.Centred() * 0.05f, 0);
    }
    // That is 20,000 ms, far below the fixture's lifespan of a million, so the stored pointers
    // still refer to live particles.
    for (int frame = 0; frame < 1000; ++frame)
        m_Emitter->Update(20);
    // Room for float rounding at the walls; a real escape would soon exceed it.
    const float slack = 1e-4f;
    for (Particle *p : particles) {
        EXPECT_GE(p->position.x, bounds.Min.x - slack);
        EXPECT_LE(p->position.x, bounds.Max.x + slack);
        EXPECT_GE(p->position.y, bounds.Min.y - slack);
        EXPECT_LE(p->position.y, bounds.Max.y + slack);
        EXPECT_GE(p->position.z, bounds.Min.z - slack);
        EXPECT_LE(p->position.z, bounds.Max.z + slack);
    }

    SetMembers(box, PA_BOXDEFLECTOR, {1, 1, 1});
    // The move goes from 0.5 outside the x face to 0.5 inside it at exactly the top height, so the
    // hit has no margin in y.
    Particle &graze = Emitted(YxVector(bounds.Max.x + 0.5f, bounds.Max.y, 0), YxVector(-0.1f, 0, 0));
    m_Emitter->Update(kDelta);
    EXPECT_GT(graze.velocity.x, 0) << "the hit lies on the edge, which counts as the box";
}

TEST_F(ParticleDeflectorsTest, DieOnImpactFreesTheHitParticlesDuringTheWalk) {
    Plane(1, 1);
    Manage(0, DF_PLANE | kDieOnImpact);
    std::vector<Particle *> particles = Burst(4);
    for (Particle *p : particles)
        AddFalling(*p, 0.1f);
    // Moved beyond the plane's edge, this one survives. The walk meets particle 3 first, so it has
    // to free the head, pass one by and then free two in a row without losing its place.
    AddFalling(*particles[2], 5);
    m_Emitter->Update(kDelta);
    ASSERT_EQ(m_Emitter->GetLiveCount(), 1);
    EXPECT_EQ(m_Emitter->GetLiveParticles(), particles[2]);
    // The survivor must also be the end of the list, with no link left to a freed particle.
    EXPECT_EQ(m_Emitter->Next(*particles[2]), nullptr);
}

TEST_F(ParticleDeflectorsTest, ManyHitsSendOneMessagePerDeflectorAndUpdate) {
    auto *recorder = new ZMMessageRecorder(&Context());
    ZMFrameLoop loop(Context(), m_Kit.Clock());
    loop.Frame();
    ZM3dEntity *first = Plane(1, 1);
    ZM3dEntity *second = Carrier(PA_PLANEDEFLECTOR, YxVector(5, 0, 0), "Second");
    SetMembers(second, PA_PLANEDEFLECTOR, {1, 1, 1});
    // Set before Manage, which makes the emitter read its settings.
    SetLocal(m_Behavior, kMessageSetting, Context().GetMessageManager()->AddMessageType("Deflected"));
    Manage(0, DF_PLANE);
    std::vector<Particle *> particles = Burst(6);
    // Three particles cross the first plane and three the second, whose square spans x from 4 to
    // 6.
    for (size_t i = 0; i < particles.size(); ++i)
        AddFalling(*particles[i], i < 3 ? 0.1f : 5.1f);
    m_Emitter->Update(kDelta);
    // The messages are looked at after a frame of the loop, which delivers what the update sent.
    loop.Frame();
    int toFirst = 0, toSecond = 0;
    for (const ZMRecordedMessage &message : recorder->GetMessages()) {
        EXPECT_EQ(message.name, "Deflected");
        EXPECT_EQ(message.sender, m_Owner->GetID());
        toFirst += message.recipient == first;
        toSecond += message.recipient == second;
    }
    // Three hits on each plane must still add up to one message for it.
    EXPECT_EQ(toFirst, 1);
    EXPECT_EQ(toSecond, 1);
}

} // namespace
