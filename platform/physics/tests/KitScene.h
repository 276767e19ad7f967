/*
 * Gives each test a new world without gravity and the helpers to fill and advance it. Hull points
 * become ledges, then a compact surface, then the surface a polygon body is made from. Ball and
 * Polygon both pass the new id through Live, so what they return already moves and collides. The
 * helpers check with EXPECT and carry on, so after a failure they may return an empty surface or
 * kNoId.
 */
#pragma once
// What the kit's tests build worlds from: box and tetrahedron surfaces, a
// world with defaults chosen per test, bodies put into simulation with
// collision detection.

#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline std::unique_ptr<kit::Surface> SurfaceOfHulls(const std::vector<std::vector<kit::Vector>> &hulls) {
    kit::SurfaceBuilder builder;
    for (const std::vector<kit::Vector> &points : hulls) {
        // Points that form no hull are reported and left out; the surface is then compiled from
        // the remaining hulls.
        std::optional<kit::Ledge> ledge = kit::MakeConvexLedge(points.data(), points.size());
        EXPECT_TRUE(ledge);
        if (ledge)
            builder.AddLedge(*ledge);
    }
    kit::CompactSurface compact;
    std::unique_ptr<kit::Surface> surface;
    EXPECT_EQ(builder.Compile(false, compact), kit::Result::Ok);
    EXPECT_EQ(kit::Surface::Create(compact, surface), kit::Result::Ok);
    return surface;
}

// The eight corners of the box of half extents (x, y, z) about c.
inline std::vector<kit::Vector> BoxCorners(double x, double y, double z, kit::Vector c = {}) {
    std::vector<kit::Vector> points;
    // The three bits of i choose the signs of x, y and z: i = 5 gives (+x, -y, +z).
    for (int i = 0; i < 8; ++i)
        points.push_back({c.x + (i & 1 ? x : -x), c.y + (i & 2 ? y : -y), c.z + (i & 4 ? z : -z)});
    return points;
}

inline std::unique_ptr<kit::Surface> BoxSurface(double x, double y, double z, kit::Vector c = {}) {
    return SurfaceOfHulls({BoxCorners(x, y, z, c)});
}

class KitWorld : public ::testing::Test {
protected:
    // A derived fixture that overrides this must call it first, since every helper needs the
    // world.
    void SetUp() override {
        ASSERT_EQ(kit::World::Create(world), kit::Result::Ok);
        world->SetGravity({0, 0, 0});
    }

    kit::BodyTemplate Template(double mass = 1) const {
        kit::BodyTemplate t;
        t.mass = mass;
        return t;
    }

    // A body in simulation with collision detection, at a position.
    kit::Id Live(kit::Id id) {
        EXPECT_EQ(world->Simulate(id), kit::Result::Ok);
        EXPECT_EQ(world->SetCollisionDetection(id, true), kit::Result::Ok);
        return id;
    }

    kit::Id Ball(double radius, const kit::BodyTemplate &t, kit::Vector at) {
        kit::Id id = kit::kNoId;
        EXPECT_EQ(world->CreateBall(radius, t, {}, at, id), kit::Result::Ok);
        return Live(id);
    }

    kit::Id Polygon(const kit::Surface &surface, const kit::BodyTemplate &t, kit::Vector at,
                    kit::Quaternion orientation = {}) {
        kit::Id id = kit::kNoId;
        EXPECT_EQ(world->CreatePolygonBody(surface, t, orientation, at, id), kit::Result::Ok);
        return Live(id);
    }

    // A fixed slab whose top face is y = 0.
    kit::Id Floor() {
        // Centred half a unit below the origin with a half height of 0.5, so it spans y from -1 to
        // 0.
        floorSurface = BoxSurface(20, 0.5, 20, {0, -0.5, 0});
        kit::BodyTemplate t = Template();
        t.fixed = true;
        return Polygon(*floorSurface, t, {});
    }

    kit::Vector Position(kit::Id id) const {
        kit::Transform t;
        EXPECT_EQ(world->GetTransform(id, t), kit::Result::Ok);
        return {t.position[0], t.position[1], t.position[2]};
    }

    kit::Vector Speed(kit::Id id) const {
        kit::Vector v;
        EXPECT_EQ(world->GetSpeed(id, v), kit::Result::Ok);
        return v;
    }

    // Each pass advances by exactly one step length. A failed ASSERT leaves only this helper, and
    // the calling test goes on.
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(world->Advance(world->GetStepLength()), kit::Result::Ok);
    }

    std::unique_ptr<kit::World> world;
    std::unique_ptr<kit::Surface> floorSurface;
};
