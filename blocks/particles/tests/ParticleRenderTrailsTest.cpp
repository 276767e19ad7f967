// The trailed modes: segment order for a ring not yet full and a full one,
// sprites of every state kept in whole batches, and the ribbon's triangles.

#include "blocks/particles/tests/ParticleRenderFixture.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Trailed particles are emitted, shaped and moved by a known number of updates, so that the state
// of each ring can be worked out beforehand. The draw functions then turn the recorded states into
// lines, sprites or a ribbon, and the tests compare the logged vertices with the ring's slots.
// Shaping has to come before the updates, since these copy the particle into its trail. While a
// ring fills, its write position stays at 0; once full, that position is the oldest slot.
class ParticleTrails : public ParticleRenderFixture {
protected:
    // count particles with trails of T states, moved by that many updates.
    void Record(int iCount, int iMode, int iTrail, int iUpdates) {
        Emit(iCount, iMode, iTrail);
        const auto live = Live();
        for (size_t i = 0; i < live.size(); ++i)
            Shape(*live[i], static_cast<int>(i));
        for (int u = 0; u < iUpdates; ++u)
            m_Emitter->Update(10);
    }
    // The number is a slot of the ring, not an age: after wrapping, slot 0 is no longer the oldest
    // state.
    static YxVector At(const ParticleTrail &iTrail, int iState) {
        const Particle &p = iTrail.copies[static_cast<size_t>(iState)];
        return YxVector(p.position.x, p.position.y, p.position.z);
    }
};

TEST_F(ParticleTrails, LinesJoinNeighboursInTimeButNotTheNewestToTheOldest) {
    // Three states in a ring of four give two segments and a full ring gives three. After six
    // updates slots 0 and 1 have been overwritten, so slot 1 is newest and slot 2 oldest; the pair
    // 1 to 2 is left out because it would draw a line right across the trail.
    const struct {
        int updates;
        int writePosition;
        std::vector<std::pair<int, int>> segments;
    } cases[] = {
        {3, 0, {{0, 1}, {1, 2}}},
        {6, 2, {{3, 0}, {0, 1}, {2, 3}}},
        {4, 0, {{0, 1}, {1, 2}, {2, 3}}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.updates);
        Record(1, PR_LINE, 4, row.updates);
        const ParticleTrail *trail = m_Emitter->TrailOf(*Live()[0]);
        ASSERT_NE(trail, nullptr);
        ASSERT_EQ(trail->writePosition, row.writePosition);
        EXPECT_EQ(m_Emitter->GetDrawFunction(), kParticleDrawCallbacks[2]);
        EXPECT_EQ(Draw(ParticleDrawTrailedLines), 0);
        ASSERT_EQ(Draws().size(), 1u);
        const auto vertices = Vertices(*Draws()[0]);
        ASSERT_EQ(vertices.size(), 2 * row.segments.size());
        for (size_t s = 0; s < row.segments.size(); ++s) {
            ExpectNear(vertices[2 * s].position, At(*trail, row.segments[s].first), "from",
                       static_cast<int>(s));
            ExpectNear(vertices[2 * s + 1].position, At(*trail, row.segments[s].second), "to",
                       static_cast<int>(s));
            // A segment starts in the live particle's current colour, not in that of the recorded
            // state, which the ribbon uses.
            EXPECT_EQ(vertices[2 * s].colour, Live()[0]->colour.GetRGBA());
        }
    }
}

// A particle needs 3 quads, or 12 vertices, and 4000 / 12 leaves room for 333 whole particles. The
// first batch thus stops at 3996 vertices and the other 67 particles follow with 804.
TEST_F(ParticleTrails, ATrailedParticlesSpritesNeverStraddleTwoBatches) {
    Record(400, PR_SPRITE, 3, 3);
    EXPECT_EQ(Draw(ParticleDrawTrailedSprites), 1);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    int total = 0;
    for (const ZMRasterizerCall *draw : draws) {
        EXPECT_LE(draw->vertices.count, 4000);
        EXPECT_EQ(draw->vertices.count % 12, 0) << "three quads a particle";
        EXPECT_EQ(draw->vertices.indices.size(), size_t(draw->vertices.count / 4 * 6));
        total += draw->vertices.count;
    }
    EXPECT_EQ(draws[0]->vertices.count, 333 * 12);
    EXPECT_EQ(total, 400 * 12);
    // At least, not exactly: the index buffer is shared and may already be larger from an earlier
    // draw.
    EXPECT_GE(ParticleManager::QuadIndexBuffer.count, 6 * 3 * 400);
    // Each quad is the sprite of one recorded state, in the ring's order.
    const ParticleTrail *trail = m_Emitter->TrailOf(*Live()[0]);
    const auto vertices = Vertices(*draws[0]);
    for (int state = 0; state < 3; ++state) {
        const YxVector p = At(*trail, state);
        // The midpoint of two opposite corners is the centre whatever the sprite's angle or size.
        const YxVector centre = (vertices[4 * state].position + vertices[4 * state + 2].position) * 0.5f;
        ExpectNear(centre, p, "state", state);
    }
}

TEST_F(ParticleTrails, TheRibbonRunsFromTheOldestStateWithTwoTrianglesPerJoin) {
    Record(1, PR_ORIENTABLESPRITE, 4, 6);
    const ParticleTrail *trail = m_Emitter->TrailOf(*Live()[0]);
    ASSERT_EQ(trail->writePosition, 2);
    EXPECT_EQ(Draw(ParticleDrawTrailedOrientables), 1);
    ASSERT_EQ(Draws().size(), 1u);
    const auto vertices = Vertices(*Draws()[0]);
    ASSERT_EQ(vertices.size(), 8u);
    const Particle &live = *Live()[0];
    // One sideways vector, from the live particle's velocity and half its size, serves all states
    // of the ribbon.
    const YxVector side =
        Normalize(CrossProduct(Axis(2), YxVector(live.velocity.x, live.velocity.y, live.velocity.z))) *
        (live.size * 0.5f);
    // Six updates in a ring of four leave slot 2 oldest and slot 1 newest.
    const int order[] = {2, 3, 0, 1};
    for (int k = 0; k < 4; ++k) {
        ExpectNear(vertices[2 * k].position, At(*trail, order[k]) + side, "plus", k);
        ExpectNear(vertices[2 * k + 1].position, At(*trail, order[k]) - side, "minus", k);
        // The divisor is 5 for four states, so u goes 0, 0.2, 0.4, 0.6 and does not reach 1.
        EXPECT_NEAR(vertices[2 * k].uv.x, static_cast<float>(k) / 5.0f, 1e-6f) << k;
        EXPECT_EQ(vertices[2 * k].colour, trail->copies[static_cast<size_t>(order[k])].colour.GetRGBA());
    }
    // Join k uses 2k, 2k+2, 2k+3 and 2k, 2k+3, 2k+1. Four states have three joins, hence 18
    // indices.
    const std::vector<WORD> indices = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3, 4, 6, 7, 4, 7, 5};
    EXPECT_EQ(Draws()[0]->vertices.indices, indices);
}

TEST_F(ParticleTrails, APoolSettingThatCannotRebuildKeepsTheTrailsItWasBuiltWith) {
    Record(2, PR_LINE, 3, 0);
    // A maximum of zero prevents the rebuild, so the new trail length of 8 must be ignored as
    // well. Otherwise the ten updates below would write past the three slots allocated.
    SetLocal(m_Behavior, kMaximumNumberSetting, 0);
    SetLocal(m_Behavior, kTrailSetting, 8);
    m_Emitter->ReadSettings(m_Behavior);
    EXPECT_EQ(m_Emitter->GetTrailCount(), 3) << "the trails hold three states";
    for (int u = 0; u < 10; ++u)
        m_Emitter->Update(10);
    EXPECT_EQ(m_Emitter->TrailOf(*Live()[0])->filledCount, 3);
}

// Each lock must be matched by an unlock, also for the batch that ends early because the next
// particle does not fit. Sprites take two draws; the ribbons, with 6 vertices each, fit 2400 in
// one.
TEST_F(ParticleTrails, WithTheDriversVertexBuffersNoBatchIsLeftLocked) {
    RenderContext()->GetRasterizerContext()->GetDriver()->m_3DCaps.RasterizerCaps |= 0x4;
    for (int mode : {PR_SPRITE, PR_ORIENTABLESPRITE}) {
        SCOPED_TRACE(mode);
        Record(400, mode, 3, 3);
        Draw(mode == PR_SPRITE ? ParticleDrawTrailedSprites : ParticleDrawTrailedOrientables);
        EXPECT_EQ(Log().Count("DrawPrimitiveVB"), mode == PR_SPRITE ? 2 : 1);
        EXPECT_GT(Log().Count("LockVertexBufferData"), 0);
        EXPECT_EQ(Log().Count("LockVertexBufferData"), Log().Count("UnlockVertexBuffer"));
        EXPECT_FALSE(RenderContext()->UnlockDynamicVertices()) << "nothing is still locked";
    }
}

} // namespace
