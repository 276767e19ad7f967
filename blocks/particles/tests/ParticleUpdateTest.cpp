/*
 * Checks how a particle emitter changes its particles over one or more updates, and how elapsed
 * time turns into bursts. The fixture builds an owner frame, a point system and its behavior,
 * feeds the behavior and lets the emitter read it. The tests then emit by hand, call Update with a
 * chosen step and compare the particle's fields with numbers worked out beside them. Cases that
 * share an emitter are kept apart by AllocatePool, which leaves no particle alive.
 */
#include "blocks/particles/ParticleTiming.h"
#include "blocks/particles/tests/ParticleFixture.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMBeObject.h"
#include "foundation/geometry/YxGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kEmissionDelayInput = 0;
constexpr int kLifespanInput = 8;
constexpr int kFrameCountInput = 32;
constexpr int kTextureLoopInput = 33;
constexpr int kStartTimeInput = 34;

// A point system without variances emitting one particle per burst, with
// only the gravity interactor and no deflector.
class ParticleUpdateTest : public ParticleFixture {
protected:
    // System fills m_Behavior, so it comes before the feeding, and Read comes last because the
    // emitter takes its values from the behavior there. The lifespan of 10000 outlasts the steps
    // used below, so a particle dies just where a test shortens its life.
    ParticleUpdateTest() {
        m_Owner = Frame("Owner", YxVector(1, 2, 3));
        m_Emitter = System(POINT_SYSTEM_GUID, m_Owner, &m_Behavior);
        Feed(m_Behavior, kEmissionInput, 1);
        Feed(m_Behavior, kLifespanInput, 10000.0f);
        SetLocal(m_Behavior, kVariancesSetting, 0);
        SetLocal(m_Behavior, kDeflectorsSetting, 0);
        SetLocal(m_Behavior, kInteractorsSetting, 1);
        Read();
    }
    ~ParticleUpdateTest() override { Manager()->DestroyEmitter(m_Emitter); }
    // Has to be called again after a test changes a setting or input that the emitter itself must
    // see, as the texture and trail tests do.
    void Read() {
        m_Emitter->ReadSettings(m_Behavior);
        m_Emitter->ReadInputs(m_Behavior);
    }
    // Relies on a burst holding one particle and on new particles entering at the head of the live
    // list.
    Particle &Emitted() {
        m_Emitter->Emit();
        return *m_Emitter->GetLiveParticles();
    }
    // The ASSERT leaves this helper alone, not the test that called it, so a failed attribute
    // shows up as a failure here and the test still runs on.
    void Gravity(const char *iName, float iValue) {
        ZMBeObject *carrier = m_Kit.MakeObject(iName);
        ASSERT_EQ(carrier->SetAttribute(Manager()->GetAttributeType(PA_GRAVITY)), 1);
        static_cast<ZMParameter *>(carrier->GetAttributeParameter(Manager()->GetAttributeType(PA_GRAVITY)))
            ->SetValue(&iValue, sizeof(iValue));
    }

    // The update writes this entity's bounding box.
    ZM3dEntity *m_Owner;
    ZMBehavior *m_Behavior;
    ParticleEmitter *m_Emitter;
};

// The pulls of both carriers add up to -0.0004 per unit of time and scale with the weight. With
// weight 2.5 and a step of 16 the velocity changes by 16 * -0.0004 * 2.5 = -0.016; with weight 0
// it stays.
TEST_F(ParticleUpdateTest, GravityPullsByEveryCarrierAndTheParticleMovesByItsVelocity) {
    Gravity("Earth", -0.0001f);
    Gravity("Moon", -0.0003f);
    const struct {
        float weight;
        float delta;
    } cases[] = {{1, 20}, {2.5f, 16}, {0, 20}};
    for (const auto &c : cases) {
        Particle &p = Emitted();
        p.weight = c.weight;
        // Copies, because p refers to the live particle and Update changes it in place.
        const YxVector4 position = p.position, velocity = p.velocity;
        m_Emitter->Update(c.delta);
        const float vy = velocity.y + c.delta * (-0.0004f) * c.weight;
        EXPECT_FLOAT_EQ(p.velocity.y, vy) << c.weight;
        EXPECT_FLOAT_EQ(p.position.x, position.x + velocity.x * c.delta);
        // The position uses the velocity after gravity was added, which fixes the order of the two
        // steps inside Update.
        EXPECT_FLOAT_EQ(p.position.y, position.y + vy * c.delta);
        EXPECT_FLOAT_EQ(p.position.z, position.z + velocity.z * c.delta);
        EXPECT_EQ(p.oldPosition, YxVector(position.x, position.y, position.z));
        EXPECT_FLOAT_EQ(p.lastStep, c.delta);
        m_Emitter->AllocatePool();
    }
}

// A step of 16 on a life of 5 moves the particle for 5 and records 5 as its last step. It is
// released by the following update, not by the one in which its life runs out.
TEST_F(ParticleUpdateTest, AParticleMovesForTheLifeItHasLeftAndIsFreeAtTheNextUpdate) {
    Particle &p = Emitted();
    p.lifespan = 5;
    const YxVector4 position = p.position, velocity = p.velocity;
    m_Emitter->Update(16);
    EXPECT_FLOAT_EQ(p.position.z, position.z + velocity.z * 5);
    EXPECT_FLOAT_EQ(p.lastStep, 5);
    EXPECT_EQ(m_Emitter->GetLiveCount(), 1) << "it still lives through this update";
    m_Emitter->Update(16);
    EXPECT_EQ(m_Emitter->GetLiveCount(), 0);
    EXPECT_EQ(m_Emitter->GetLiveParticles(), nullptr);
    EXPECT_EQ(&Emitted(), &p) << "it went back to the front of the free list";
}

TEST_F(ParticleUpdateTest, DeathsInsideTheListKeepTheWalkAndTheLinks) {
    std::vector<Particle *> particles;
    for (int i = 0; i < 5; ++i)
        particles.push_back(&Emitted());
    // New particles go to the front, so the list runs 4, 3, 2, 1, 0. These deaths fall on its
    // head, its middle and its tail, the three places where unlinking differs.
    particles[0]->lifespan = 0;
    particles[2]->lifespan = 0;
    particles[4]->lifespan = 0;
    m_Emitter->Update(10);
    ASSERT_EQ(m_Emitter->GetLiveCount(), 2);
    Particle *head = m_Emitter->GetLiveParticles();
    EXPECT_EQ(head, particles[3]);
    EXPECT_EQ(m_Emitter->Next(*head), particles[1]);
    EXPECT_EQ(m_Emitter->Next(*particles[1]), nullptr);
    // Aged by exactly one step: the walk neither skipped this survivor nor visited it twice after
    // its neighbours were removed.
    EXPECT_FLOAT_EQ(particles[1]->lifespan, 10000 - 10);
}

TEST_F(ParticleUpdateTest, TheOwnersBoxHoldsTheMovesAndIsLeftAloneWithoutParticles) {
    // A box that no particle has touched, so a write by an update without particles would show.
    const YxBbox mark(YxVector(-7, -7, -7), YxVector(7, 7, 7));
    m_Owner->SetBoundingBox(&mark, FALSE);
    m_Emitter->Update(20);
    EXPECT_EQ(m_Owner->GetBoundingBox(FALSE).Max, mark.Max);
    EXPECT_EQ(m_Owner->GetBoundingBox(FALSE).Min, mark.Min);
    Particle &p = Emitted();
    const YxVector start(p.position.x, p.position.y, p.position.z);
    m_Emitter->Update(1000);
    const YxBbox &box = m_Owner->GetBoundingBox(FALSE);
    const YxVector end(p.position.x, p.position.y, p.position.z);
    // Minimum and maximum are taken per axis because the velocity may point either way along it.
    // The box spans the old and the new position, without a margin for the particle's size.
    EXPECT_FLOAT_EQ(box.Min.x, std::min(start.x, end.x));
    EXPECT_FLOAT_EQ(box.Min.y, std::min(start.y, end.y));
    EXPECT_FLOAT_EQ(box.Min.z, std::min(start.z, end.z));
    EXPECT_FLOAT_EQ(box.Max.x, std::max(start.x, end.x));
    EXPECT_FLOAT_EQ(box.Max.y, std::max(start.y, end.y));
    EXPECT_FLOAT_EQ(box.Max.z, std::max(start.z, end.z));
}

// Deltas are per unit of time. Over 10, red would reach 1.5 and is held at 1, green would reach
// -0.5 and is held at 0, and alpha goes from 0.5 to 0.6.
TEST_F(ParticleUpdateTest, ColoursAreClampedAndSizesEvolve) {
    Particle &p = Emitted();
    p.colour = YxColor(0.5f, 0.5f, 0.5f, 0.5f);
    p.colourDelta = YxColor(0.1f, -0.1f, 0, 0.01f);
    p.sizeDelta = 0.5f;
    const float size = p.size;
    m_Emitter->Update(10);
    EXPECT_FLOAT_EQ(p.colour.r, 1);
    EXPECT_FLOAT_EQ(p.colour.g, 0);
    EXPECT_FLOAT_EQ(p.colour.b, 0.5f);
    EXPECT_FLOAT_EQ(p.colour.a, 0.6f);
    EXPECT_FLOAT_EQ(p.size, size + 5);
}

TEST_F(ParticleUpdateTest, TextureFramesLoopOrTurnBack) {
    Feed(m_Behavior, kFrameCountInput, 4);
    // The size of the speed is the time one frame lasts and its sign is the direction. Loop 1
    // wraps: 130 at speed 50 is two frames with 30 over, and a second 130 makes 160, three more
    // frames, so 2 + 3 wraps to frame 1 with 10 over. Loop 2 turns round at either end and flips
    // the sign; loop 0 stays on the last frame.
    const struct {
        int loop;
        int frame;
        float speed;
        std::vector<float> steps;
        int frameAfter;
        float speedAfter;
        float timeAfter;
    } cases[] = {
        {1, 0, 50, {130}, 2, 50, 30}, {1, 0, 50, {130, 130}, 1, 50, 10}, {2, 3, 50, {60}, 2, -50, 10},
        {2, 0, -50, {60}, 1, 50, 10}, {0, 3, 50, {60}, 3, 50, 10},       {1, 0, -50, {60}, 3, -50, 10},
    };
    for (const auto &c : cases) {
        Feed(m_Behavior, kTextureLoopInput, c.loop);
        Read();
        Particle &p = Emitted();
        p.frame = c.frame;
        p.frameTime = 0;
        p.textureSpeed = c.speed;
        for (float step : c.steps)
            m_Emitter->Update(step);
        EXPECT_EQ(p.frame, c.frameAfter) << c.loop << " " << c.frame;
        EXPECT_FLOAT_EQ(p.textureSpeed, c.speedAfter) << c.loop;
        EXPECT_FLOAT_EQ(p.frameTime, c.timeAfter) << c.loop;
        m_Emitter->AllocatePool();
    }
}

TEST_F(ParticleUpdateTest, TrailsKeepTheLastStatesInARing) {
    SetLocal(m_Behavior, kTrailSetting, 3);
    Read();
    Particle &p = Emitted();
    const ParticleTrail *trail = nullptr;
    for (int update = 1; update <= 5; ++update) {
        m_Emitter->Update(10);
        // The pool index of the particle is not known here, so its trail is found as the one that
        // has stored a state. The search ends after the first hit and the pointer is kept for
        // later updates.
        for (int i = 0; i < m_Emitter->GetPoolSize() && !trail; ++i)
            if (m_Emitter->GetTrail(i)->filledCount > 0)
                trail = m_Emitter->GetTrail(i);
        ASSERT_NE(trail, nullptr);
        EXPECT_EQ(trail->filledCount, std::min(update, 3));
        // The write position stays 0 until the ring is full, then names the oldest state: 1 after
        // the fourth update, 2 after the fifth.
        EXPECT_EQ(trail->writePosition, update <= 3 ? 0 : (update - 3) % 3);
    }
    EXPECT_FLOAT_EQ(trail->copies[1].lifespan, p.lifespan) << "the fifth state overwrote the second";
}

TEST_F(ParticleUpdateTest, TheDelayGivesOneBurstPerFullDelayAndKeepsTheRest) {
    // The step is added first, and a burst needs strictly more than the delay: 250 against 100
    // gives two bursts and leaves 50, while exactly 100 gives none and leaves 100. Without a delay
    // there is one burst per call and the sum is kept whole; when not emitting, time just gathers.
    const struct {
        float accumulator, delta, delay;
        BOOL emitting;
        int bursts;
        float left;
    } cases[] = {
        {0, 20, 0, TRUE, 1, 20},     {0, 250, 0, TRUE, 1, 250},    {0, 250, 100, TRUE, 2, 50},
        {100, 20, 100, TRUE, 1, 20}, {0, 250, 100, FALSE, 0, 250}, {0, 100, 100, TRUE, 0, 100},
    };
    for (const auto &c : cases) {
        m_Emitter->AllocatePool();
        const float left = ParticleEmitOnTime(*m_Emitter, c.accumulator, c.delta, c.emitting, c.delay, 0);
        EXPECT_EQ(m_Emitter->GetLiveCount(), c.bursts) << c.delay << " " << c.delta;
        EXPECT_FLOAT_EQ(left, c.left) << c.delay << " " << c.delta;
    }
}

TEST_F(ParticleUpdateTest, ThePreRollRunsTwentyMillisecondStepsOverTheStartTime) {
    Feed(m_Behavior, kEmissionDelayInput, 200.0f);
    Feed(m_Behavior, kStartTimeInput, 1000.0f);
    int bursts = 0, steps = 0;
    // Replays the expected schedule. The accumulator starts at a full delay, so bursts fall on
    // steps 0, 10, 20, 30 and 40, five in all.
    for (float elapsed = 0, acc = 200; elapsed < 1000; elapsed += 20, ++steps) {
        // Testing for 200 or more before adding 20 matches testing for more than 200 after it, as
        // the sum moves in steps of 20.
        for (; acc >= 200; acc -= 200)
            ++bursts;
        acc += 20;
    }
    ParticleSystemPrewarm(m_Behavior, m_Emitter);
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(m_Emitter->GetLiveCount(), bursts);
    // A particle born in step 40 is also updated in that step, so it ages through steps 40 to 49
    // and has 9800 left.
    EXPECT_FLOAT_EQ(m_Emitter->GetLiveParticles()->lifespan, 10000 - 20 * 10)
        << "the last burst, ten steps back";
    m_Emitter->AllocatePool();
    Feed(m_Behavior, kStartTimeInput, 0.0f);
    ParticleSystemPrewarm(m_Behavior, m_Emitter);
    EXPECT_EQ(m_Emitter->GetLiveCount(), 0) << "no start time, no pre-roll";
}

} // namespace
