/*
 * Checks what each interactor does to a particle in one Update of the emitter. A test places a
 * carrier with an attribute and its values, selects the interactor by flag through Manage, places
 * a particle with Emitted and runs a step of known length. The resulting velocity, position, size
 * or colour is then compared with the formula worked out here, apart from the code under test.
 * Cases in one test share their carriers, so each case emits its own particle. The last test needs
 * no scene and covers the values read from a null parameter.
 */
#include "blocks/particles/ParticleCarriers.h"
#include "blocks/particles/tests/ParticleCarrierFixture.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMSprite3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using ParticleInteractorsTest = ParticleCarrierFixture;

YxVector Velocity(const Particle &iParticle) {
    return YxVector(iParticle.velocity.x, iParticle.velocity.y, iParticle.velocity.z);
}

// The tolerance grows with the expected value: 1e-6 around 0 and 2e-6 around 1. The axis number is
// printed right after the case name, so "tunnel2" means z.
void ExpectVector(const YxVector &iActual, const YxVector &iExpected, const char *iCase) {
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(iActual[axis], iExpected[axis], 1e-6f * (1 + std::fabs(iExpected[axis])))
            << iCase << axis;
}

TEST_F(ParticleInteractorsTest, DragAndWindsChangeTheVelocityByTheirFormulas) {
    // All three carriers are present for every case. The flag given to Manage picks the one that
    // may act, so an interactor that ignored its flag would spoil the other cases.
    Carrier(PA_ATMOSPHERE, YxVector(0, 0, 0), 0.003f);
    Carrier(PA_GLOBALWIND, YxVector(0, 0, 0), 0.002f);
    ZM3dEntity *local = Carrier(PA_LOCALWIND, YxVector(0, 0, 0), Yx2DVector(0.01f, 0.5f));
    const float radius = local->GetRadius();
    // Keeps the case "local wind in front", which sits 0.25 off the axis, well inside the radius.
    // The case beside the wind is placed from the radius itself, 1 % beyond it.
    ASSERT_GT(radius, 0.5f);
    const YxVector v(0.01f, -0.02f, 0.03f), z(0, 0, 1);
    const float delta = 20;
    // With a step of 20 the drag takes 0.003 * 20 = 0.06 of the velocity and leaves 0.94. The
    // global wind adds 0.002 * 20 = 0.04 along z, even to a particle behind its carrier. The local
    // wind weakens with the distance in front: at z = 2 it adds 20 * 0.01 / (2 * 0.5 + 1) = 0.1.
    const struct {
        const char *name;
        int flag;
        YxVector position;
        YxVector expected;
    } cases[] = {
        {"atmosphere removes 6 %", PI_ATMOSPHERE, YxVector(0, 0, 2), v * 0.94f},
        {"global wind along its Z", PI_GLOBALWIND, YxVector(0, 0, -5), v + (0.002f * delta) * z},
        {"local wind in front", PI_LOCALWIND, YxVector(0, 0.25f, 2),
         v + (delta * 0.01f / (2 * 0.5f + 1)) * z},
        {"local wind behind", PI_LOCALWIND, YxVector(0, 0, -2), v},
        {"local wind beside", PI_LOCALWIND, YxVector(radius * 1.01f, 0, 2), v},
    };
    for (const auto &c : cases) {
        Manage(c.flag, 0);
        Particle &p = Emitted(c.position, v);
        m_Emitter->Update(delta);
        ExpectVector(Velocity(p), c.expected, c.name);
    }
}

TEST_F(ParticleInteractorsTest, AMagnetLeavesItsCentreDampsInsideAndPullsOutside) {
    const YxVector centre(3, 0, 0);
    ZM3dEntity *magnet = Carrier(PA_MAGNET, centre, 2.0f);
    const float radius = magnet->GetRadius(), delta = 10;
    // The case "inside" ends up at a distance of radius * 0.5 - 0.1 from the centre, as the step
    // adds 10 * 0.01 to the offset. A radius above 0.2 keeps that greater than zero, so the
    // damping branch is the one tested.
    ASSERT_GT(radius, 0.2f);
    Manage(PI_MAGNET, 0);
    const YxVector v(0, 0.01f, 0);
    const struct {
        const char *name;
        YxVector position;
        YxVector velocity;
    } cases[] = {
        {"on the centre", centre, YxVector(0, 0, 0)},
        {"inside", centre + YxVector(0, radius * 0.5f, 0), v},
        {"outside", centre + YxVector(0, 0, radius * 3), v},
    };
    for (const auto &c : cases) {
        Particle &p = Emitted(c.position, c.velocity);
        // The distance is not the plain one to the centre: the velocity times the step is added to
        // the offset before its length is taken.
        const YxVector d = (centre - c.position) + delta * c.velocity;
        const float n = d.Magnitude();
        // At n = 0 neither branch applies and the velocity stays as it was, which also avoids
        // dividing by zero. Inside, the velocity is divided by n + 1. Outside, the factor falls
        // with n * n but d has length n, so the speed gained falls with n: 2 * 10 * 0.001 / 4 =
        // 0.005 at n = 4.
        YxVector expected = c.velocity;
        if (n > 0 && n <= radius)
            expected = c.velocity * (1 / (n + 1));
        else if (n > radius)
            expected = c.velocity + (2.0f * delta * 0.001f / (n * n)) * d;
        m_Emitter->Update(delta);
        ExpectVector(Velocity(p), expected, c.name);
    }
}

TEST_F(ParticleInteractorsTest, BoxesActOnlyWhenTheyOverlapTheOwnersBox) {
    ZM3dEntity *disruption = Carrier(PA_DISRUPTIONBOX, YxVector(0, 0, 0), YxVector(1, 2, 3));
    ZM3dEntity *mutation = Carrier(PA_MUTATIONBOX, YxVector(0, 0, 0));
    const YxBbox box = disruption->GetBoundingBox();
    ASSERT_GT(box.Max.x, box.Min.x);
    const YxVector inside = (box.Min + box.Max) * 0.5f, outside = box.Max + YxVector(1, 1, 1);
    // Starts at the centre of the disruption box and so overlaps it, while the next box lies far
    // away. The owner's box and the particle's position vary separately below.
    const YxBbox near(inside, inside + YxVector(0.1f, 0.1f, 0.1f));
    const YxBbox far(YxVector(50, 50, 50), YxVector(51, 51, 51));
    const YxVector v(0.001f, 0, 0);
    const float delta = 10;

    Manage(PI_DISRUPTIONBOX, 0);
    for (const YxBbox *owner : {&near, &far})
        for (const YxVector *position : {&inside, &outside}) {
            Particle &p = Emitted(*position, v);
            OwnerBox(*owner);
            // The emitter's random numbers and the reference start from the same seed, so the test
            // can replay the target point. Seeding after Emitted keeps any number drawn during
            // emission out of the sequence.
            YxSrand(7);
            TestRandom random(7);
            YxVector expected = v;
            // Of the four combinations only this one changes the velocity. The target is drawn in
            // the order x, y, z, and another order would give a different point.
            if (owner == &near && position == &inside) {
                YxVector target;
                for (int axis = 0; axis < 3; ++axis)
                    target[axis] = box.Min[axis] + random.Unit() * (box.Max[axis] - box.Min[axis]);
                // Each axis has its own strength, here 1, 2 and 3, which scales the way from the
                // particle to the random target.
                expected = v + delta * YxVector(1, 2, 3) * (target - inside);
            }
            m_Emitter->Update(delta);
            ExpectVector(Velocity(p), expected, owner == &near ? "near" : "far");
        }

    Manage(PI_MUTATIONBOX, 0);
    // The second case has the boxes overlapping but a size speed of 0, and the third has a speed
    // but an owner out of reach. In both the particle goes on growing by its own sizeDelta.
    const struct {
        float sizeSpeed;
        const YxBbox *owner;
        bool mutates;
    } cases[] = {{0.01f, &near, true}, {0, &near, false}, {0.01f, &far, false}};
    for (const auto &c : cases) {
        SetMembers(mutation, PA_MUTATIONBOX, {3.0f, c.sizeSpeed});
        Particle &p = Emitted(inside, YxVector(0, 0, 0));
        p.size = 1;
        p.sizeDelta = 0.5f;
        OwnerBox(*c.owner);
        m_Emitter->Update(delta);
        // With a speed of 0.01, a step of 10 and a target factor of 3 the size goes from 1 to 1 +
        // 0.1 * 2 = 1.2. Without mutation it becomes 1 + 0.5 * 10 = 6. Mutation also clears
        // sizeDelta, so the growth of 0.5 is not added on top.
        const float moved = 1 + c.sizeSpeed * delta * (3 - 1);
        EXPECT_FLOAT_EQ(p.size, c.mutates ? moved : 1 + 0.5f * delta) << c.sizeSpeed;
        EXPECT_FLOAT_EQ(p.sizeDelta, c.mutates ? 0 : 0.5f) << c.sizeSpeed;
    }
}

TEST_F(ParticleInteractorsTest, AVortexTurnsPositionsByAnAngleThatFallsWithDistance) {
    Carrier(PA_VORTEX, YxVector(0, 0, 0), YxVector(0, 0, 1));
    Manage(PI_VORTEX, 0);
    // The angle is 1 / (distance * distance + 1) radians: 0.5 at distance 1 and 0.1 at distance 3.
    // The particle has no velocity, so the turn is all that moves it.
    for (float distance : {1.0f, 3.0f}) {
        Particle &p = Emitted(YxVector(distance, 0, 0), YxVector(0, 0, 0));
        m_Emitter->Update(10);
        const YxVector turned(p.position.x, p.position.y, p.position.z);
        EXPECT_NEAR(turned.Magnitude(), distance, 1e-5f);
        EXPECT_NEAR(turned.z, 0, 1e-6f);
        // The absolute value of y accepts a turn either way round; only the size of the angle is
        // fixed.
        EXPECT_NEAR(std::atan2(std::fabs(turned.y), turned.x), 1 / (distance * distance + 1), 1e-5f)
            << distance;
    }
}

TEST_F(ParticleInteractorsTest, ATunnelsMouthSetsTheVelocityAlongItsAxis) {
    Carrier(PA_TUNNEL, YxVector(0, 0, 0));
    Manage(PI_TUNNEL, 0);
    // Inside the mouth the old velocity is replaced, not added to: its x of 0.01 is gone and only
    // 0.05 along z is left. A particle past the side or past the end keeps what it had.
    const struct {
        YxVector position;
        YxVector expected;
    } cases[] = {
        {YxVector(0.5f, -0.5f, 0.5f), YxVector(0, 0, 0.05f)},
        {YxVector(1.5f, 0, 0.5f), YxVector(0.01f, 0, 0)},
        {YxVector(0, 0, 1.5f), YxVector(0.01f, 0, 0)},
    };
    for (const auto &c : cases) {
        Particle &p = Emitted(c.position, YxVector(0.01f, 0, 0));
        m_Emitter->Update(10);
        ExpectVector(Velocity(p), c.expected, "tunnel");
    }
}

TEST_F(ParticleInteractorsTest, AParticleAtRestInATunnelsFunnelTakesItsDirection) {
    Carrier(PA_TUNNEL, YxVector(0, 0, 0));
    Manage(PI_TUNNEL, 0);
    // A velocity of zero has no direction, and dividing it by its length would give NaN, so each
    // component is first checked to be finite.
    Particle &p = Emitted(YxVector(0, 0, -0.5f), YxVector(0, 0, 0));
    m_Emitter->Update(10);
    const YxVector v = Velocity(p);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_TRUE(std::isfinite(v[axis])) << axis;
    EXPECT_GE(v.z, 0) << "towards the mouth";
}

// The projector's projection, in double precision, for a sprite at the
// origin looking along its Z axis with no rotation.
struct ProjectorReference {
    double fov, aspect, depth, width, height;
    // Texture coordinates and depth; false outside the view volume.
    bool Project(const YxVector &iPoint, double &oS, double &oT, double &oDepth) const {
        // Half the field of view sets the near distance: for a view angle of 1.2 it is 0.5 /
        // tan(0.6) = 0.731, and the far distance is 10 more, 10.731.
        const double h = fov * 0.5, n = 0.5 / std::tan(h), f = depth + n;
        // Positions are scaled by the sprite's size, with x mirrored. The sprite looks towards
        // negative z here: a point at z = -4 has depth 4.731, while one at z = 3 has -2.269 and
        // lies behind it.
        const double x = iPoint.x / -width, y = iPoint.y / height, z = n - iPoint.z;
        const double p00 = std::cos(h) / std::sin(h);
        const double hx = x * p00, hy = y * p00 * aspect, hz = z * f / (f - n) - n * f / (f - n), hw = z;
        // Points on the border count as outside. The test is written as a negation so that a NaN
        // is rejected as well.
        if (!(0 < hz && hz < hw && -hw < hx && hx < hw && -hw < hy && hy < hw))
            return false;
        oS = (1 - hx / hw) * 0.5;
        oT = (1 - hy / hw) * 0.5;
        // Fades from 1 at the near plane to 0 at the far plane. The point (0, 0, -4) gets 1 -
        // 4.292 / 4.731, about 0.093.
        oDepth = 1 - hz / hw;
        return true;
    }
};

TEST_F(ParticleInteractorsTest, AProjectorPaintsItsTextureAndLeavesColoursWithoutOne) {
    ZMSprite3D *sprite = m_Kit.MakeSprite3D("Projector", Yx2DVector(2, 1));
    sprite->SetAttribute(Manager()->GetAttributeType(PA_PROJECTOR));
    const YxVector lens(1.2f, 1.0f, 10.0f);
    Value(sprite, PA_PROJECTOR)->SetValue(&lens, sizeof(lens));
    Manage(PI_PROJECTOR, 0);
    const YxColor start(0.25f, 0.5f, 0.75f, 1);
    const YxVector where(0.3f, -0.2f, -4);

    Particle &untextured = Emitted(where, YxVector(0, 0, 0));
    untextured.colour = start;
    // Keeps the particle's own colour change out of the result, so that a difference can only come
    // from the projector.
    untextured.colourDelta = YxColor(0, 0, 0, 0);
    m_Emitter->Update(10);
    EXPECT_EQ(untextured.colour.r, start.r);
    EXPECT_EQ(untextured.colour.a, start.a);

    ZMMaterial *material = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Slide"));
    ZMTexture *texture = static_cast<ZMTexture *>(Context().CreateObject(ZMCID_TEXTURE, "Slide"));
    const int width = 8, height = 4;
    texture->Create(width, height, 32, 0);
    // Red encodes the column and green the row, so reading a neighbouring texel shows up in the
    // colour. The largest values, 7 * 30 = 210 and 3 * 60 = 180, still fit into a byte.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texture->GetBitmapData().SetPixel(x, y,
                                              0xFF000000u | static_cast<ZMDWORD>(x * 30 << 16 | y * 60 << 8));
    material->SetTexture(texture);
    // Green and alpha are halved while red and blue are not, which shows that the diffuse colour
    // is multiplied in channel by channel.
    material->SetDiffuse(YxColor(1, 0.5f, 1, 0.5f));
    sprite->SetMaterial(material);
    const ProjectorReference reference{lens.x, lens.y, lens.z, 2, 1};
    // The first two points are in view and both land on texel (4, 2), the third is behind the
    // sprite and the fourth far to the side. Out of view the particle becomes fully transparent
    // black and does not keep its start colour.
    for (const YxVector &point : {where, YxVector(0, 0, -4), YxVector(0, 0, 3), YxVector(40, 0, -4)}) {
        Particle &p = Emitted(point, YxVector(0, 0, 0));
        p.colour = start;
        p.colourDelta = YxColor(0, 0, 0, 0);
        m_Emitter->Update(10);
        double s, t, depth;
        YxColor expected(0, 0, 0, 0);
        if (reference.Project(point, s, t, depth)) {
            const YxColor texel(static_cast<DWORD>(texture->GetBitmapData().GetPixel(
                static_cast<int>(s * width), static_cast<int>(t * height))));
            expected = YxColor(texel.r, texel.g * 0.5f, texel.b, static_cast<float>(texel.a * 0.5f * depth));
        }
        EXPECT_NEAR(p.colour.r, expected.r, 1e-5f) << point.x << " " << point.z;
        EXPECT_NEAR(p.colour.g, expected.g, 1e-5f) << point.x << " " << point.z;
        EXPECT_NEAR(p.colour.b, expected.b, 1e-5f) << point.x << " " << point.z;
        EXPECT_NEAR(p.colour.a, expected.a, 1e-5f) << point.x << " " << point.z;
    }
}

TEST(ParticleCarriers, StructureMembersThatCannotBeReadKeepTheirDefaults) {
    EXPECT_EQ(ReadFloat(nullptr), 0);
    // The fallback differs by kind: response, friction and density become 1, while a plain float
    // and the tunnel's velocity become 0.
    const DeflectorValues missing = ReadDeflectorValues(nullptr);
    EXPECT_EQ(missing.response, 1);
    EXPECT_EQ(missing.friction, 1);
    EXPECT_EQ(missing.density, 1);
    EXPECT_EQ(ReadTunnelValues(nullptr).velocity, 0);
}

} // namespace
