/*
 * Exercises the particle emitters without rendering, by building a block's behavior, changing its
 * settings or inputs, emitting bursts and inspecting the live particles, the pool, the pins and
 * the console. The strictest test runs a second generator beside the engine's from the same seed
 * and foresees each burst draw by draw, so the order of the draws is itself under test. A changed
 * setting or input reaches the emitter only once ReadSettings or ReadInputs has run, so the tests
 * write, read and then emit. No test advances time, so live counts change only through emission
 * and new pools.
 */
#include "blocks/particles/tests/ParticleFixture.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "foundation/math/YxRandom.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// A fixed seed makes the tests that depend on random values repeatable. Tests that do not seed the
// generator assert only what holds for any draw.
constexpr std::uint32_t kSeed = 1234;

class ParticleEmitterTest : public ParticleFixture {
protected:
    // Runs before the base fixture is torn down, so the context and its manager still exist here.
    // Destroying index 0 until the count reaches zero avoids stepping through a list that shrinks
    // underneath the loop.
    ~ParticleEmitterTest() override {
        while (Manager()->GetEmitterCount() > 0)
            Manager()->DestroyEmitter(Manager()->GetEmitter(0));
    }
    // The live particles from the last emitted to the first.
    static std::vector<Particle *> Live(ParticleEmitter *iEmitter) {
        // The vector is a snapshot of pointers into the emitter, so collect it again after an Emit
        // or a new pool.
        std::vector<Particle *> live;
        for (Particle *p = iEmitter->GetLiveParticles(); p; p = iEmitter->Next(*p))
            live.push_back(p);
        return live;
    }
    // A setting changed, then read.
    template <class T>
    void Setting(ParticleEmitter *iEmitter, ZMBehavior *iBehavior, int iPosition, T iValue) {
        // The value goes in with the size of T, so the argument's type must match the parameter's:
        // an int or an enum for the integer settings used here. ReadInputs follows as well, so a
        // value fed before this call is picked up along with the setting.
        SetLocal(iBehavior, iPosition, iValue);
        iEmitter->ReadSettings(iBehavior);
        iEmitter->ReadInputs(iBehavior);
    }
    std::vector<std::string> OutputParameterNames(ZMBehavior *iBehavior) {
        std::vector<std::string> names;
        for (int i = 0; i < iBehavior->GetOutputParameterCount(); ++i)
            names.push_back(iBehavior->GetOutputParameter(i)->GetName());
        return names;
    }
};

TEST(Particle, IsARecordOf128BytesInA16ByteAlignedPool) {
    // 128 is a multiple of 16, so in a pool that starts on a 16-byte boundary every record does
    // too. Record 3, for instance, starts at byte 384, which is 24 times 16, and the two vectors
    // inside it stay aligned.
    EXPECT_EQ(sizeof(Particle), 128u);
    EXPECT_EQ(offsetof(Particle, position) % 16, 0u);
    EXPECT_EQ(offsetof(Particle, velocity) % 16, 0u);
}

// Every value drawn in the order of a burst with all variances, evolutions,
// deflectors and interactors on, as a cubic emitter in the sprite mode draws them.
struct Expected {
    YxVector position, velocity;
    float lifespan, size, random;
    int frame;
};

// Takes the generator by reference so that its state runs on from one burst to the next. A burst
// uses one draw for its count and 25 for each particle. With seed 1234 the first draw is 4068,
// Centred gives about -0.752, the offset -3.76 truncates to -3, and the burst holds 7 particles
// after 176 draws.
std::vector<Expected> ExpectedCubicBurst(TestRandom &ioRandom, const YxVector &iOwner) {
    // 20 degrees in radians, the value the fixture feeds to both the yaw and the pitch variance.
    // The two must change together.
    const float angle = 0.34906585f;
    std::vector<Expected> burst;
    // The cast truncates towards zero, so the count runs from 5 to 15, and either end needs a draw
    // at the very edge of the range.
    const int count = 10 + static_cast<int>(ioRandom.Centred() * 5.0f);
    for (int i = 0; i < count; ++i) {
        Expected e;
        // Z is drawn first and X last. Each draw has its own statement because C++ does not fix
        // the order in which function arguments are evaluated, and draws written inside the
        // YxVector call could swap places.
        const float z = ioRandom.Centred();
        const float y = ioRandom.Centred();
        const float x = ioRandom.Centred();
        e.position = YxVector(x, y, z) + iOwner;
        // Each of the four factors takes a fresh draw, so the sine and cosine do not share an
        // angle and the direction is not exactly of unit length. With all the angles at zero it is
        // (0, 0, 1), the local Z axis.
        const float k = std::cos(ioRandom.Centred() * angle);
        const float dx = std::sin(ioRandom.Centred() * angle) * k;
        const float dz = std::cos(ioRandom.Centred() * angle) * k;
        const float dy = std::sin(ioRandom.Centred() * angle);
        e.random = ioRandom.Unit();
        // From 0.004 to 0.006, following the defaults of inputs 4 and 5.
        const float speed = 0.005f + ioRandom.Centred() * 0.001f;
        e.velocity = YxVector(dx * speed, dy * speed, dz * speed);
        // The value is not compared, but the draw must be taken or every later one would shift by
        // a place.
        ioRandom.Centred(); // angular speed
        // From 750 to 1250, following the defaults of inputs 8 and 9.
        e.lifespan = 1000 + ioRandom.Centred() * 250;
        // Four channels for each of the two colours.
        for (int c = 0; c < 8; ++c)
            ioRandom.Centred(); // initial and ending colour
        // The size variance is zero by default, so the size is 1 whatever is drawn, yet the draw
        // still counts. The same holds for the texture frame below.
        e.size = 1 + ioRandom.Centred() * 0;
        ioRandom.Centred(); // ending size
        e.frame = static_cast<int>(ioRandom.Unit() * 0);
        for (int c = 0; c < 3; ++c)
            ioRandom.Centred(); // bounce, weight, surface
        burst.push_back(e);
    }
    return burst;
}

TEST_F(ParticleEmitterTest, ABurstDrawsItsValuesInOrderFromTheGenerator) {
    const YxVector at(1, 2, 3);
    ParticleEmitter *emitter = System(CUBIC_SYSTEM_GUID, Frame("Cube", at));
    // Both generators start from the same seed and must from then on be advanced by equal numbers
    // of draws.
    TestRandom random(kSeed);
    YxSrand(kSeed);
    // Three bursts make at most 45 particles, well under the pool of 100, so no burst is cut short
    // and the foreseen count holds.
    for (int burst = 0; burst < 3; ++burst) {
        const int before = emitter->GetLiveCount();
        emitter->Emit();
        const std::vector<Expected> expected = ExpectedCubicBurst(random, at);
        ASSERT_EQ(emitter->GetLiveCount() - before, static_cast<int>(expected.size())) << burst;
        const std::vector<Particle *> live = Live(emitter);
        for (size_t i = 0; i < expected.size(); ++i) {
            // The live list starts with the newest particle, so this burst fills its first entries
            // in reverse. In a burst of 7, the first one emitted is live[6], and older bursts
            // begin at live[7].
            const Particle &p = *live[expected.size() - 1 - i];
            const Expected &e = expected[i];
            EXPECT_NEAR(p.position.x, e.position.x, 1e-6f) << i;
            EXPECT_NEAR(p.position.y, e.position.y, 1e-6f) << i;
            EXPECT_NEAR(p.position.z, e.position.z, 1e-6f) << i;
            EXPECT_NEAR(p.velocity.x, e.velocity.x, 1e-9f) << i;
            EXPECT_NEAR(p.velocity.y, e.velocity.y, 1e-9f) << i;
            EXPECT_NEAR(p.velocity.z, e.velocity.z, 1e-9f) << i;
            EXPECT_FLOAT_EQ(p.lifespan, e.lifespan) << i;
            EXPECT_FLOAT_EQ(p.random, e.random) << i;
            EXPECT_FLOAT_EQ(p.size, e.size) << i;
            EXPECT_FLOAT_EQ(p.lastStep, 0.01f) << i;
            EXPECT_FLOAT_EQ(p.colour.r, 1) << i;
            // The ending colour is never fed and the initial red is 1, so red falls from 1 to 0
            // over the lifespan.
            EXPECT_FLOAT_EQ(p.colourDelta.r, -1 / e.lifespan) << i;
            EXPECT_FLOAT_EQ(p.textureSpeed, 0) << "one texture frame: no animation";
        }
        // Takes one draw from each generator, which also keeps them in step for the next burst.
        EXPECT_EQ(random.Next(), YxRand()) << "no draw more or less than the burst's";
    }
}

TEST_F(ParticleEmitterTest, BurstsOfTenWithVarianceFiveHoldFiveToFifteen) {
    ParticleEmitter *emitter = System(POINT_SYSTEM_GUID, Frame("Point"));
    YxSrand(kSeed);
    int smallest = 100, largest = 0;
    for (int burst = 0; burst < 400; ++burst) {
        // Starts each round with an empty pool, so the live count is that of a single burst.
        // Without it the bursts would add up and exceed 15 by the fourth at the latest.
        emitter->AllocatePool();
        emitter->Emit();
        smallest = std::min(smallest, emitter->GetLiveCount());
        largest = std::max(largest, emitter->GetLiveCount());
    }
    EXPECT_GE(smallest, 5);
    EXPECT_LE(largest, 15);
    // The outer bounds alone would also pass if every burst held 10. These two demand real spread:
    // an offset of -3 or +3 needs a centred draw beyond 0.6 in size, which about a fifth of the
    // draws reach on each side.
    EXPECT_LT(smallest, 8);
    EXPECT_GT(largest, 12);
}

TEST_F(ParticleEmitterTest, ADiscKeepsItsParticlesWithinRadiusOne) {
    const YxVector at(4, -2, 7);
    ParticleEmitter *emitter = System(DISC_SYSTEM_GUID, Frame("Disc", at));
    YxSrand(kSeed);
    for (int burst = 0; burst < 50; ++burst) {
        emitter->AllocatePool();
        emitter->Emit();
        for (Particle *p : Live(emitter)) {
            // The owner keeps its default orientation, so the disc lies in the world's XY plane
            // and Z must equal the owner's.
            const float x = p->position.x - at.x, y = p->position.y - at.y;
            EXPECT_LE(x * x + y * y, 1.0f + 1e-6f);
            EXPECT_FLOAT_EQ(p->position.z, at.z);
        }
    }
}

TEST_F(ParticleEmitterTest, WithoutVariancesAPointSendsItsParticlesAlongItsLocalZ) {
    ZM3dEntity *owner = Frame("Point", YxVector(1, 1, 1));
    // Local Z is turned to world X. Right is up cross direction, (0, 0, -1), which keeps the three
    // axes consistent, and the velocity is therefore expected along X.
    const YxVector dir(1, 0, 0), up(0, 1, 0), right(0, 0, -1);
    owner->SetOrientation(&dir, &up, &right);
    ZMBehavior *behavior = nullptr;
    ParticleEmitter *emitter = System(POINT_SYSTEM_GUID, owner, &behavior);
    // Yaw and pitch are not among the optional inputs that the settings switch, so they are zeroed
    // by hand. They are fed before Setting because its ReadInputs call is what takes them up.
    Feed(behavior, kYawInput, 0.0f);
    Feed(behavior, kPitchInput, 0.0f);
    Setting(emitter, behavior, kVariancesSetting, 0);
    emitter->Emit();
    ASSERT_EQ(emitter->GetLiveCount(), 10) << "no emission variance";
    for (Particle *p : Live(emitter)) {
        EXPECT_NEAR(p->velocity.x, 0.005f, 1e-7f);
        EXPECT_NEAR(p->velocity.y, 0, 1e-7f);
        EXPECT_NEAR(p->velocity.z, 0, 1e-7f);
        EXPECT_FLOAT_EQ(p->position.x, 1);
        EXPECT_FLOAT_EQ(p->velocity.w, 0) << "sprites turn only with the angular speed variance";
    }
}

TEST_F(ParticleEmitterTest, TheMaximumNumberInputCapsTheLiveParticles) {
    ZMBehavior *behavior = nullptr;
    ParticleEmitter *emitter = System(SPHERICAL_SYSTEM_GUID, Frame("Sphere"), &behavior);
    // A burst holds at least 5 particles, so a cap of 3 is met by the first burst and leaves no
    // room for the later ones.
    Feed(behavior, kMaximumNumberInput, 3);
    emitter->ReadInputs(behavior);
    for (int burst = 0; burst < 3; ++burst) {
        emitter->Emit();
        EXPECT_EQ(emitter->GetLiveCount(), 3);
    }
    for (Particle *p : Live(emitter))
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << "the pool starts on a 16-byte boundary";
    // The input limits how many particles live at once and leaves the pool at the size given by
    // the setting.
    EXPECT_EQ(emitter->GetPoolSize(), 100);
}

TEST_F(ParticleEmitterTest, TheMaximumNumberSettingRebuildsThePoolOnlyForAPositiveSize) {
    ZMBehavior *behavior = nullptr;
    ParticleEmitter *emitter = System(LINEAR_SYSTEM_GUID, Frame("Line"), &behavior);
    emitter->Emit();
    ASSERT_GT(emitter->GetLiveCount(), 0);
    Setting(emitter, behavior, kMaximumNumberSetting, 50);
    EXPECT_EQ(emitter->GetPoolSize(), 50);
    EXPECT_EQ(emitter->GetLiveCount(), 0) << "a new pool";
    emitter->Emit();
    const int live = emitter->GetLiveCount();
    // Zero and negative sizes are ignored: both the pool and the particles living in it stay as
    // they were.
    for (int size : {0, -4}) {
        Setting(emitter, behavior, kMaximumNumberSetting, size);
        EXPECT_EQ(emitter->GetPoolSize(), 50);
        EXPECT_EQ(emitter->GetLiveCount(), live);
    }
    // The Maximum Number input is still 100 here, so it is the pool of two that stops the
    // emission.
    Setting(emitter, behavior, kMaximumNumberSetting, 2);
    for (int burst = 0; burst < 2; ++burst)
        emitter->Emit();
    EXPECT_EQ(emitter->GetLiveCount(), 2) << "the pool runs out";
}

TEST_F(ParticleEmitterTest, TrailsComeWithThePoolAndASizeBeyondMemoryKeepsTheOldPool) {
    ZMBehavior *behavior = nullptr;
    ParticleEmitter *emitter = System(PLANAR_SYSTEM_GUID, Frame("Plane"), &behavior);
    Setting(emitter, behavior, kTrailSetting, 3);
    ASSERT_EQ(emitter->GetTrailCount(), 3);
    // Trails are indexed like the pool: with 100 particles, 99 is the last valid index and 100
    // gives null.
    ASSERT_NE(emitter->GetTrail(99), nullptr);
    EXPECT_EQ(emitter->GetTrail(99)->filledCount, 0);
    EXPECT_EQ(emitter->GetTrail(100), nullptr);
    emitter->Emit();
    const int live = emitter->GetLiveCount();
    Context().ClearConsole();
    // Written without a read, so that the next ReadSettings meets the huge trail count and the
    // huge pool size together. Using Setting here would apply the trail count on its own first.
    SetLocal(behavior, kTrailSetting, INT_MAX);
    Setting(emitter, behavior, kMaximumNumberSetting, INT_MAX);
    EXPECT_EQ(emitter->GetPoolSize(), 100);
    EXPECT_EQ(emitter->GetTrailCount(), 3);
    EXPECT_EQ(emitter->GetLiveCount(), live) << "the particles live on";
    ASSERT_EQ(Context().GetConsoleLines().size(), 1u);
    EXPECT_NE(Context().GetConsoleLines()[0].text.find("2147483647"), std::string::npos);
    emitter->Emit();
    EXPECT_GT(emitter->GetLiveCount(), live) << "the old pool still serves";
    Context().ClearConsole();
    // Trails are switched off so that the particle records alone make the size: 67108863 records
    // of 128 bytes are 8589934464 bytes, about twice what a 32-bit address can reach.
    SetLocal(behavior, kTrailSetting, 0);
    Setting(emitter, behavior, kMaximumNumberSetting, INT_MAX / 32);
    EXPECT_EQ(emitter->GetPoolSize(), 100)
        << "a pool beyond the address space is refused before it is allocated";
    EXPECT_EQ(Context().GetConsoleLines().size(), 1u);
}

TEST_F(ParticleEmitterTest, OutputsImpactsAddsTheImpactPinsAndTheirParameters) {
    ZMBehavior *behavior = nullptr;
    ParticleEmitter *emitter = System(CUBIC_SYSTEM_GUID, Frame("Cube"), &behavior);
    EXPECT_EQ(behavior->GetOutputParameterCount(), 0);
    // Adds bit 64 to the default deflector mask. The fixture creates three inputs and three
    // outputs, so the impact pins appear at index 3.
    Setting(emitter, behavior, kDeflectorsSetting, 0x3F | 64);
    ASSERT_EQ(behavior->GetInputCount(), 4);
    EXPECT_STREQ(behavior->GetInput(3)->GetName(), "Impacts Loop In");
    ASSERT_EQ(behavior->GetOutputCount(), 4);
    EXPECT_STREQ(behavior->GetOutput(3)->GetName(), "Impacts Loop Out");
    const std::vector<std::string> impacts = {"Impact Position", "Impact Direction", "Impact Object",
                                              "Impact Texture Coordinates"};
    EXPECT_EQ(OutputParameterNames(behavior), impacts);
    const ZMGUID types[] = {GUID_VECTOR, GUID_VECTOR, GUID_3DENTITY, GUID_2DVECTOR};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(behavior->GetOutputParameter(i)->GetGUID(), types[i]) << i;
    // Kept to show that another read with unchanged settings retains the same parameter object
    // instead of building a new one.
    ZMParameterOut *first = behavior->GetOutputParameter(0);
    Setting(emitter, behavior, kParticleCountSetting, TRUE);
    std::vector<std::string> withCount = impacts;
    withCount.push_back("Particle Count");
    EXPECT_EQ(OutputParameterNames(behavior), withCount);
    EXPECT_EQ(behavior->GetOutputParameter(4)->GetGUID(), GUID_INT);
    emitter->ReadSettings(behavior);
    EXPECT_EQ(behavior->GetOutputParameter(0), first) << "a further read changes nothing";
    EXPECT_EQ(behavior->GetInputCount(), 4);
    // Clearing the bit must take away the impact pins and the four impact parameters while leaving
    // Particle Count, which stood behind them at index 4.
    Setting(emitter, behavior, kDeflectorsSetting, 0x3F);
    EXPECT_EQ(behavior->GetInputCount(), 3);
    EXPECT_EQ(behavior->GetOutputCount(), 3);
    EXPECT_EQ(OutputParameterNames(behavior), std::vector<std::string>{"Particle Count"});
    Setting(emitter, behavior, kParticleCountSetting, FALSE);
    EXPECT_EQ(behavior->GetOutputParameterCount(), 0);
}

TEST_F(ParticleEmitterTest, ALoneParticleCountKeepsItsIdentityAndLinksThroughSettingsReads) {
    ZMBehavior *behavior = nullptr;
    ParticleEmitter *emitter = System(DISC_SYSTEM_GUID, Frame("Disc"), &behavior);
    Setting(emitter, behavior, kParticleCountSetting, TRUE);
    ASSERT_EQ(OutputParameterNames(behavior), std::vector<std::string>{"Particle Count"});
    ZMParameterOut *count = behavior->GetOutputParameter(0);
    ZMParameterLocal *reader =
        static_cast<ZMParameterLocal *>(Context().CreateObject(ZMCID_PARAMETERLOCAL, "Reader"));
    reader->SetGUID(GUID_INT);
    // The link hangs on this parameter object, so a read that removed and recreated the output
    // would lose the destination, even if the new one had the same name and type.
    ASSERT_EQ(count->AddDestination(reader), ZMERR_OK);
    for (int read = 0; read < 3; ++read) {
        emitter->ReadSettings(behavior);
        ASSERT_EQ(behavior->GetOutputParameterCount(), 1) << read;
        EXPECT_EQ(behavior->GetOutputParameter(0), count) << read;
        EXPECT_EQ(count->GetDestinationCount(), 1) << read;
    }
}

TEST_F(ParticleEmitterTest, SettingsSwitchTheirOptionalInputs) {
    ZMBehavior *behavior = nullptr;
    ParticleEmitter *emitter = System(POINT_SYSTEM_GUID, Frame("Point"), &behavior);
    // With the fixture's defaults every variance, evolution, deflector and interactor is on, so
    // all of these start enabled.
    const int optional[] = {5, 7, 9, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26, 29, 30, 31, 33};
    for (int input : optional)
        EXPECT_TRUE(behavior->IsInputParameterEnabled(input)) << input;
    // The variances stay on for now. An input that goes off here therefore depends on one of these
    // three masks, even where it is itself a variance, such as 16 or 18.
    Setting(emitter, behavior, kEvolutionsSetting, 0);
    Setting(emitter, behavior, kDeflectorsSetting, 0);
    Setting(emitter, behavior, kInteractorsSetting, 0);
    for (int input : {15, 16, 17, 18, 19, 20, 21, 22, 25, 26, 30, 31, 33})
        EXPECT_FALSE(behavior->IsInputParameterEnabled(input)) << input;
    for (int input : {5, 7, 9, 12, 14, 24, 29})
        EXPECT_TRUE(behavior->IsInputParameterEnabled(input)) << input << " follows its variance alone";
    Setting(emitter, behavior, kInteractorsSetting, 64);
    EXPECT_TRUE(behavior->IsInputParameterEnabled(21)) << "the atmosphere needs a surface";
    EXPECT_FALSE(behavior->IsInputParameterEnabled(19));
    // Input 22 now goes off although its interactor bit is still set: the variance of an optional
    // value needs both masks.
    Setting(emitter, behavior, kVariancesSetting, 0);
    EXPECT_FALSE(behavior->IsInputParameterEnabled(22));
    EXPECT_FALSE(behavior->IsInputParameterEnabled(5));
}

TEST_F(ParticleEmitterTest, ABlockOfAnotherVersionIsReportedAndItsSettingsAreNotRead) {
    ZM3dEntity *owner = Frame("Owner");
    // Built by hand because System would give local 11 the message type. An integer type there is
    // what marks the block as another version.
    ZMBehavior *behavior = SystemBehavior(POINT_SYSTEM_GUID, owner, GUID_INT);
    ParticleEmitter *emitter = Manager()->CreateEmitter(POINT_SYSTEM_GUID, owner->GetID());
    SetLocal(behavior, kRenderingSetting, 1);
    SetLocal(behavior, kMaximumNumberSetting, 20);
    Context().ClearConsole();
    // The report comes on each read, not just the first, so the line count follows the number of
    // reads.
    for (int read = 1; read <= 2; ++read) {
        emitter->ReadSettings(behavior);
        ASSERT_EQ(Context().GetConsoleLines().size(), static_cast<size_t>(read));
        EXPECT_EQ(Context().GetConsoleLines().back().text,
                  "Wrong Particle System Version. Please Delete and Reattach : System on object Owner");
        EXPECT_TRUE(Context().GetConsoleLines().back().beep);
    }
    // The values written above, 1 and 20, must not arrive: the emitter keeps the state it was
    // created with.
    EXPECT_EQ(emitter->GetRenderingMode(), PR_SPRITE);
    EXPECT_EQ(emitter->GetPoolSize(), 100);
    EXPECT_EQ(emitter->GetDeflectorMessage(), -1);
}

TEST_F(ParticleEmitterTest, TheLineModeCarriesTheSpreadingWithoutADraw) {
    ZMBehavior *behavior = nullptr;
    ParticleEmitter *emitter = System(POINT_SYSTEM_GUID, Frame("Point"), &behavior);
    // In line mode, inputs 6 and 7 end up unchanged in the w components of position and velocity.
    // The exact match for every particle shows that 0.125 is not scaled by a random draw.
    Feed(behavior, 6, 0.25f);
    Feed(behavior, 7, 0.125f);
    Setting(emitter, behavior, kRenderingSetting, PR_LINE);
    emitter->Emit();
    ASSERT_GT(emitter->GetLiveCount(), 0);
    for (Particle *p : Live(emitter)) {
        EXPECT_FLOAT_EQ(p->position.w, 0.25f);
        EXPECT_FLOAT_EQ(p->velocity.w, 0.125f);
    }
}

} // namespace

namespace {

TEST_F(ParticleEmitterTest, AnObjectWithoutFacesEmitsStillParticlesFromItsOwner) {
    ZMBehavior *behavior = nullptr;
    ParticleEmitter *emitter = System(OBJECT_SYSTEM_GUID, Frame("Object", YxVector(2, 3, 4)), &behavior);
    // SetEmissionSource is reached through the derived type, and the cast also checks that this
    // block's GUID creates an ObjectEmitter.
    ObjectEmitter *object = dynamic_cast<ObjectEmitter *>(emitter);
    ASSERT_NE(object, nullptr);
    ZMMesh *empty = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Empty"));
    // Covers both no mesh at all and a mesh without faces. The cast on nullptr gives both list
    // elements the same type, which the braced list needs.
    for (ZMMesh *source : {static_cast<ZMMesh *>(nullptr), empty}) {
        object->SetEmissionSource(source);
        // Clears the particles of the previous source, so the checks see only those emitted from
        // the current one.
        emitter->AllocatePool();
        emitter->Emit();
        ASSERT_GT(emitter->GetLiveCount(), 0);
        for (Particle *p : Live(emitter)) {
            EXPECT_FLOAT_EQ(p->position.x, 2);
            EXPECT_FLOAT_EQ(p->position.z, 4);
            EXPECT_FLOAT_EQ(p->velocity.x, 0);
            EXPECT_FLOAT_EQ(p->velocity.z, 0);
        }
    }
}

} // namespace
