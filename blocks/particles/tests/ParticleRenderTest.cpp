// The draw functions on the recording render context: batches and the
// shared quad indices, render states, texture cells, and the vertices of
// every mode against their construction from the particle records and the
// viewpoint.

#include "blocks/particles/ParticleManager.h"
#include "blocks/particles/tests/ParticleRenderFixture.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/core/ZMGroup.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMMaterial.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Each test emits particles, overwrites their records, calls a draw function directly and then
// reads back what the recording context logged. The expected corners, texture cells and colours
// are rebuilt from the same particle records and the viewpoint's axes, so a test follows the
// geometry whatever values a particle holds. Order matters: settings and inputs go in before they
// are read, records are changed after Emit and before Draw, and the log is read after Draw. The
// log covers the latest Draw, which is why tests that draw repeatedly can look at the first batch
// again.
class ParticleRender : public ParticleRenderFixture {
protected:
    // The quad of a camera-facing sprite as the viewpoint's axes give it.
    void ExpectSprite(const std::vector<DrawnVertex> &iVertices, size_t iFirst, const Particle &iParticle,
                      float iCu, float iCv, float iS) {
        // The size is the full edge of the quad, so a size of 2 reaches 1 to each side of the
        // centre.
        const float h = iParticle.size * 0.5f;
        YxVector a = Axis(0) * h, b = Axis(1) * h;
        const float angle = iParticle.position.w;
        if (angle != 0) {
            // The second rotated axis needs the first one as it was before turning. With an angle
            // of a quarter turn, a becomes -b and b becomes the old a.
            const YxVector a0 = a;
            a = std::cos(angle) * a0 - std::sin(angle) * b;
            b = std::sin(angle) * a0 + std::cos(angle) * b;
        }
        const YxVector p(iParticle.position.x, iParticle.position.y, iParticle.position.z);
        // The corners run top left, top right, bottom right, bottom left. The index pattern 0 1 2,
        // 0 2 3 relies on this order, and the texture's v grows downwards from the top pair.
        const YxVector corners[] = {p - a + b, p + a + b, p + a - b, p - a - b};
        const Yx2DVector uvs[] = {{iCu, iCv}, {iCu + iS, iCv}, {iCu + iS, iCv + iS}, {iCu, iCv + iS}};
        for (size_t c = 0; c < 4; ++c) {
            const DrawnVertex &v = iVertices[iFirst + c];
            ExpectNear(v.position, corners[c], "sprite corner", static_cast<int>(c));
            EXPECT_NEAR(v.uv.x, uvs[c].x, 1e-6f) << c;
            EXPECT_NEAR(v.uv.y, uvs[c].y, 1e-6f) << c;
            EXPECT_EQ(v.colour, iParticle.colour.GetRGBA()) << c;
        }
    }
};

// Four vertices a sprite make 6000 for 1500 sprites. A batch takes at most 4000, that is 1000
// quads, so the second one holds the remaining 500 quads in 2000 vertices.
TEST_F(ParticleRender, FifteenHundredSpritesGoInTwoBatchesFromTheSharedQuadIndices) {
    Emit(1500, PR_SPRITE);
    EXPECT_EQ(Draw(ParticleDrawSprites), 1);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    const int vertices[] = {4000, 2000};
    for (size_t d = 0; d < 2; ++d) {
        const ZMRecordedVertices &recorded = draws[d]->vertices;
        EXPECT_EQ(draws[d]->args[0], DWORD(YXPRIMITIVE_TRIANGLELIST));
        EXPECT_EQ(recorded.count, vertices[d]);
        // The mask makes these four bits compulsory and lets a batch carry others besides.
        EXPECT_EQ(recorded.flags & 0x215u, 0x215u);
        ASSERT_EQ(recorded.indices.size(), size_t(vertices[d] / 4 * 6));
        for (size_t k = 0; k < recorded.indices.size() / 6; ++k) {
            // Indices count from the start of their own batch, so the second draw begins at 0
            // again. Quad 2 gives 8 9 10, 8 10 11 in either draw.
            const WORD q = static_cast<WORD>(4 * k);
            const WORD six[] = {q, WORD(q + 1), WORD(q + 2), q, WORD(q + 2), WORD(q + 3)};
            for (size_t i = 0; i < 6; ++i)
                ASSERT_EQ(recorded.indices[6 * k + i], six[i]) << "draw " << d << " quad " << k;
        }
    }
    // The buffer is sized for every quad of the system, 9000 indices, although the larger batch
    // uses just 6000 of them.
    EXPECT_EQ(ParticleManager::QuadIndexBuffer.count, 6 * 1500);
    WORD *shared = ParticleManager::QuadIndexBuffer.indices;
    // Ten sprites need 60 indices, which the existing array already covers, so its address must
    // stay the same.
    Emit(10, PR_SPRITE);
    Draw(ParticleDrawSprites);
    EXPECT_EQ(ParticleManager::QuadIndexBuffer.indices, shared) << "the shared indices only grow";
}

// Blending goes off and depth writes go on when the destination factor is zero and the source is
// one, source colour or source alpha. Inverse source alpha over zero still counts as blended, so a
// zero destination alone does not decide it.
TEST_F(ParticleRender, OpaqueBlendsWriteDepthAndEveryModeTurnsDepthWritesBackOn) {
    const struct {
        int source, destination;
        DWORD blending, depthWrites;
    } pairs[] = {
        {YXBLEND_ONE, YXBLEND_ZERO, 0, 1},      {YXBLEND_SRCCOLOR, YXBLEND_ZERO, 0, 1},
        {YXBLEND_SRCALPHA, YXBLEND_ZERO, 0, 1}, {YXBLEND_INVSRCALPHA, YXBLEND_ZERO, 1, 0},
        {YXBLEND_SRCALPHA, YXBLEND_ONE, 1, 0},  {YXBLEND_ONE, YXBLEND_INVSRCALPHA, 1, 0},
    };
    // The functions are called directly, so one emission in sprite mode serves all seven of them.
    const ParticleDrawFunction modes[] = {
        ParticleDrawSprites, ParticleDrawFastSprites,  ParticleDrawOrientables,      ParticleDrawRadials,
        ParticleDrawComets,  ParticleDrawPointSprites, ParticleDrawFixedPointSprites};
    for (const auto &pair : pairs) {
        SetLocal(m_Behavior, kSourceBlendSetting, pair.source);
        SetLocal(m_Behavior, kDestinationBlendSetting, pair.destination);
        Emit(3, PR_SPRITE);
        for (ParticleDrawFunction mode : modes) {
            SCOPED_TRACE(testing::Message() << pair.source << "/" << pair.destination);
            Draw(mode);
            const size_t draw = FirstDraw();
            // An index at or past the end of the log would mean that nothing was drawn, and the
            // states looked up before it would prove nothing.
            ASSERT_LT(draw, Log().GetCalls().size());
            EXPECT_EQ(StateBefore(YXRENDERSTATE_ALPHABLENDENABLE, draw), pair.blending);
            EXPECT_EQ(StateBefore(YXRENDERSTATE_ZWRITEENABLE, draw), pair.depthWrites);
            EXPECT_EQ(StateBefore(YXRENDERSTATE_SRCBLEND, draw), pair.source);
            EXPECT_EQ(StateBefore(YXRENDERSTATE_DESTBLEND, draw), pair.destination);
            EXPECT_EQ(StateBefore(YXTSS_BLENDMODE, draw, 0), YXTEXTUREBLEND_MODULATEALPHA);
            EXPECT_EQ(StateBefore(YXTSS_MINFILTER, draw, 0), YXTEXTUREFILTER_LINEARMIPLINEAR);
            // The last argument is the texture stage. Stage 0 modulates the texture with the
            // vertex colour, while stage 1 must have its combine preset at zero so that no second
            // texture mixes in.
            EXPECT_EQ(StateBefore(YXTSS_COMBINEPRESET, draw, 1), 0);
            EXPECT_EQ(StateBefore(YXRENDERSTATE_CULLMODE, draw), YXCULL_NONE);
            // This looks at the end of the log, not before the draw. A blended mode that left
            // depth writes off would spoil the depth of whatever is drawn next.
            EXPECT_EQ(LastState(YXRENDERSTATE_ZWRITEENABLE), 1);
        }
    }
}

// Points and lines follow a simpler rule than the textured modes: the destination factor alone
// decides blending, and depth writes stay off during the draw even when it is opaque. Source alpha
// over zero thus gives blending 0 and depth writes 0 here, but 0 and 1 in the textured modes.
TEST_F(ParticleRender, TheUntexturedModesBlendUnlessTheDestinationIsZero) {
    for (int destination : {YXBLEND_ZERO, YXBLEND_ONE}) {
        SetLocal(m_Behavior, kSourceBlendSetting, YXBLEND_SRCALPHA);
        SetLocal(m_Behavior, kDestinationBlendSetting, destination);
        Emit(2, PR_POINT);
        for (ParticleDrawFunction mode : {ParticleDrawPoints, ParticleDrawLines}) {
            EXPECT_EQ(Draw(mode), 0);
            const size_t draw = FirstDraw();
            EXPECT_EQ(StateBefore(YXRENDERSTATE_ZWRITEENABLE, draw), 0);
            EXPECT_EQ(StateBefore(YXRENDERSTATE_ALPHABLENDENABLE, draw), destination == YXBLEND_ZERO ? 0 : 1);
            EXPECT_EQ(LastState(YXRENDERSTATE_ZWRITEENABLE), 1);
        }
    }
}

// The frames fill the grid row by row, with cells of half the texture's width and height. Frame 3
// is column 1, row 1, so its quad starts at (0.5, 0.5) and ends at (1, 1).
TEST_F(ParticleRender, FourTextureFramesMakeATwoByTwoGrid) {
    Feed(m_Behavior, kFrameCountInput, 4);
    Emit(4, PR_SPRITE);
    const auto live = Live();
    for (size_t i = 0; i < live.size(); ++i) {
        Shape(*live[i], static_cast<int>(i));
        // Each particle gets its own frame by hand, so all four cells are covered in a single
        // draw.
        live[i]->frame = static_cast<int>(i);
    }
    Draw(ParticleDrawSprites);
    ASSERT_EQ(Draws().size(), 1u);
    const auto vertices = Vertices(*Draws()[0]);
    for (size_t i = 0; i < live.size(); ++i) {
        SCOPED_TRACE(i);
        const float column = static_cast<float>(i % 2), row = static_cast<float>(i / 2);
        ExpectSprite(vertices, 4 * i, *live[i], column * 0.5f, row * 0.5f, 0.5f);
    }
}

TEST_F(ParticleRender, SpritesTurnByTheirAngleAcrossTheViewpointsAxes) {
    Emit(3, PR_SPRITE);
    const auto live = Live();
    for (size_t i = 0; i < live.size(); ++i) {
        Shape(*live[i], static_cast<int>(i));
        // The angles are 0, 0.6 and 1.2, so the first sprite covers the unturned case and the
        // other two the rotation.
        live[i]->position.w = 0.6f * static_cast<float>(i);
    }
    Draw(ParticleDrawSprites);
    ASSERT_EQ(Draws().size(), 1u);
    const auto vertices = Vertices(*Draws()[0]);
    for (size_t i = 0; i < live.size(); ++i)
        ExpectSprite(vertices, 4 * i, *live[i], 0, 0, 1);
    // All four corners of a sprite share one colour, so flat shading loses nothing. The orientable
    // mode needs Gouraud because its head and tail differ.
    EXPECT_EQ(StateBefore(YXRENDERSTATE_SHADEMODE, FirstDraw()), YXSHADE_FLAT);
}

TEST_F(ParticleRender, TheDriversRedLowFlagSwapsTheSpriteColoursOnly) {
    // The bit is added to the existing capabilities and has to be there before the draws, which
    // choose the packing of the colour by it.
    RenderContext()->GetRasterizerContext()->GetDriver()->m_3DCaps.RasterizerCaps |= 0x4000;
    Emit(1, PR_SPRITE);
    Shape(*Live()[0], 1);
    const YxColor colour = Live()[0]->colour;
    Draw(ParticleDrawSprites);
    EXPECT_EQ(Vertices(*Draws()[0])[0].colour, colour.GetABGR());
    Draw(ParticleDrawPointSprites);
    EXPECT_EQ(Vertices(*Draws()[0])[0].colour, colour.GetABGR());
    // Orientable quads keep the usual packing even with the flag set, so the swap must not be
    // moved into code shared by all modes.
    Draw(ParticleDrawOrientables);
    EXPECT_EQ(Vertices(*Draws()[0])[0].colour, colour.GetRGBA());
    // With equal red and blue both packings would be the same number, and the checks above could
    // not tell a swap from none.
    EXPECT_NE(colour.GetABGR(), colour.GetRGBA());
}

// The scaled and the fixed variant share the point size and its limits and differ in the distance
// scaling. Both must switch point sprites off again, or later point lists would be drawn as
// textured squares.
TEST_F(ParticleRender, PointSpritesSetTheirSizeAndScalingAndSwitchOffAfterwards) {
    Feed(m_Behavior, kInitialSizeInput, 1.5f);
    Emit(2, PR_POINTSPRITE);
    for (bool scaled : {true, false}) {
        SCOPED_TRACE(scaled);
        Draw(scaled ? ParticleDrawPointSprites : ParticleDrawFixedPointSprites);
        const size_t draw = FirstDraw();
        ASSERT_EQ(Draws().size(), 1u);
        EXPECT_EQ(Draws()[0]->args[0], DWORD(YXPRIMITIVE_POINTLIST));
        EXPECT_EQ(Draws()[0]->vertices.count, 2);
        EXPECT_EQ(StateBefore(YXRENDERSTATE_POINTSPRITEENABLE, draw), 1);
        // The state is twice the initial size, 1.5 giving 3. Float states travel as the bit
        // pattern of the float in an integer, so they are compared as bits and not as numbers.
        EXPECT_EQ(StateBefore(YXRENDERSTATE_POINTSIZE, draw), Bits(3.0f));
        EXPECT_EQ(StateBefore(YXRENDERSTATE_POINTSIZE_MIN, draw), Bits(0.0f));
        EXPECT_EQ(StateBefore(YXRENDERSTATE_POINTSIZE_MAX, draw), Bits(4096.0f));
        EXPECT_EQ(StateBefore(YXRENDERSTATE_POINTSCALEENABLE, draw), scaled ? 1 : 0);
        // Minus one marks a state that was not set before the draw. The fixed variant must leave
        // the three scale factors alone, not merely write zeros to them.
        const long long none = -1;
        const long long a = scaled ? Bits(1.0f) : none, b = scaled ? Bits(0.0f) : none,
                        c = scaled ? Bits(1.0f) : none;
        EXPECT_EQ(StateBefore(YXRENDERSTATE_POINTSCALE_A, draw), a);
        EXPECT_EQ(StateBefore(YXRENDERSTATE_POINTSCALE_B, draw), b);
        EXPECT_EQ(StateBefore(YXRENDERSTATE_POINTSCALE_C, draw), c);
        EXPECT_EQ(LastState(YXRENDERSTATE_POINTSPRITEENABLE), 0);
    }
}

// A line has two vertices a particle: the tail at position minus velocity times the last step, the
// head at position plus velocity times the fourth component of the position. With velocity 0.1,
// step 10 and spreading 30 it runs from 1 behind to 3 ahead.
TEST_F(ParticleRender, PointsAndLinesGoFromOneStepEarlierToTheSpreadingAhead) {
    Emit(2, PR_LINE);
    const auto live = Live();
    for (size_t i = 0; i < live.size(); ++i) {
        Shape(*live[i], static_cast<int>(i));
        // The fourth component depends on the mode: sprites read it as an angle, lines and
        // orientable sprites as the reach ahead, comets as a factor on the tail's length.
        live[i]->position.w = 30 + 10 * static_cast<float>(i);
    }
    EXPECT_EQ(Draw(ParticleDrawLines), 0);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0]->args[0], DWORD(YXPRIMITIVE_LINELIST));
    auto vertices = Vertices(*Draws()[0]);
    ASSERT_EQ(vertices.size(), 4u);
    for (size_t i = 0; i < live.size(); ++i) {
        const Particle &p = *live[i];
        const YxVector position(p.position.x, p.position.y, p.position.z);
        const YxVector velocity(p.velocity.x, p.velocity.y, p.velocity.z);
        ExpectNear(vertices[2 * i].position, position - velocity * p.lastStep, "tail", static_cast<int>(i));
        ExpectNear(vertices[2 * i + 1].position, position + velocity * p.position.w, "head",
                   static_cast<int>(i));
        const YxColor &c = p.colour, &d = p.colourDelta;
        const float t = p.lastStep;
        // The tail takes the colour stepped back by the last step, and the head keeps the current
        // one, although it lies ahead of the particle.
        EXPECT_EQ(vertices[2 * i].colour,
                  YxColor(c.r - d.r * t, c.g - d.g * t, c.b - d.b * t, c.a - d.a * t).GetRGBA());
        EXPECT_EQ(vertices[2 * i + 1].colour, c.GetRGBA());
    }
    EXPECT_EQ(Draw(ParticleDrawPoints), 0);
    vertices = Vertices(*Draws()[0]);
    // Points use one vertex a particle at the bare position and ignore the spreading still stored
    // in the record.
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_EQ(Draws()[0]->args[0], DWORD(YXPRIMITIVE_POINTLIST));
    ExpectNear(vertices[1].position, YxVector(live[1]->position.x, live[1]->position.y, live[1]->position.z),
               "point", 1);
}

// The quad does not stop at head and tail but goes on by the particle's size beyond each, so that
// a texture's rounded ends surround the two points.
TEST_F(ParticleRender, OrientableSpritesReachPastHeadAndTail) {
    Emit(2, PR_ORIENTABLESPRITE);
    const auto live = Live();
    for (size_t i = 0; i < live.size(); ++i) {
        Shape(*live[i], static_cast<int>(i));
        live[i]->position.w = 40;
    }
    Draw(ParticleDrawOrientables);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(StateBefore(YXRENDERSTATE_SHADEMODE, FirstDraw()), YXSHADE_GOURAUD);
    const auto vertices = Vertices(*Draws()[0]);
    for (size_t i = 0; i < live.size(); ++i) {
        const Particle &q = *live[i];
        const YxVector p(q.position.x, q.position.y, q.position.z),
            v(q.velocity.x, q.velocity.y, q.velocity.z);
        const YxVector tail = p - v * q.lastStep, head = p + v * q.position.w;
        const YxVector a = Normalize(head - tail);
        // The cross product with the viewing axis is at right angles to both the view and the
        // streak, which keeps the quad turned towards the viewer.
        const YxVector w = Normalize(CrossProduct(Axis(2), a));
        // The tail end uses the size of one step earlier. A size of 2 growing by 0.01 over a step
        // of 10 gives 1.9 there.
        const float s = q.size, st = q.size - q.sizeDelta * q.lastStep;
        // The full size goes to each side, so the streak is twice the size wide, unlike a plain
        // sprite with half on each side.
        const YxVector corners[] = {head + s * a + s * w, head + s * a - s * w, tail - st * a - st * w,
                                    tail - st * a + st * w};
        for (size_t c = 0; c < 4; ++c)
            ExpectNear(vertices[4 * i + c].position, corners[c], "orientable", static_cast<int>(c));
        EXPECT_EQ(vertices[4 * i].colour, q.colour.GetRGBA());
        EXPECT_NE(vertices[4 * i + 2].colour, q.colour.GetRGBA()) << "the tail has the earlier colour";
    }
}

// The streak runs from the particle to a point 40 units beyond the owner, seen from the viewpoint.
// An owner at (0, 0, 10) in that frame puts the centre at (0, 0, 50).
TEST_F(ParticleRender, RadialSpritesStreakFromBehindTheOwnerInTheViewpointsFrame) {
    Emit(2, PR_RADIALSPRITE);
    const auto live = Live();
    for (size_t i = 0; i < live.size(); ++i)
        Shape(*live[i], static_cast<int>(i));
    Draw(ParticleDrawRadials);
    ASSERT_EQ(Draws().size(), 1u);
    ZM3dEntity *viewpoint = RenderContext()->GetViewpoint();
    const YxVector zero(0, 0, 0);
    YxVector origin;
    viewpoint->InverseTransform(&origin, &zero, m_Owner);
    const YxVector centre = origin + 40.0f * Normalize(origin);
    const auto vertices = Vertices(*Draws()[0]);
    for (size_t i = 0; i < live.size(); ++i) {
        const YxVector p(live[i]->position.x, live[i]->position.y, live[i]->position.z);
        YxVector v;
        // A null reference means world space here: the particle's position is a world position,
        // whereas the owner's origin above starts out in the owner's own frame.
        viewpoint->InverseTransform(&v, &p, nullptr);
        // Dropping the depth leaves the direction across the picture. The side vector is this one
        // turned by a quarter, so (1, 0) gives (0, 1).
        const YxVector d = Normalize(YxVector(v.x - centre.x, v.y - centre.y, 0));
        const YxVector e(-d.y, d.x, 0);
        const float s = live[i]->size;
        const YxVector corners[] = {v + s * d + s * e, v + s * d - s * e, centre - s * d - s * e,
                                    centre - s * d + s * e};
        for (size_t c = 0; c < 4; ++c)
            ExpectNear(vertices[4 * i + c].position, corners[c], "radial", static_cast<int>(c));
    }
    EXPECT_TRUE(Log().Last("SetTransformMatrix") != nullptr);
}

TEST_F(ParticleRender, FastSpritesAreOneTriangleAndCometsAKiteBackToTheTail) {
    Emit(2, PR_COMET);
    const auto live = Live();
    for (size_t i = 0; i < live.size(); ++i) {
        Shape(*live[i], static_cast<int>(i));
        live[i]->position.w = 0.5f;
    }
    Draw(ParticleDrawComets);
    ASSERT_EQ(Draws().size(), 1u);
    auto vertices = Vertices(*Draws()[0]);
    const YxVector r = Axis(0), u = Axis(1);
    for (size_t i = 0; i < live.size(); ++i) {
        const Particle &q = *live[i];
        const YxVector p(q.position.x, q.position.y, q.position.z),
            v(q.velocity.x, q.velocity.y, q.velocity.z);
        const YxVector n = Normalize(v);
        // With speed 0.1, factor 0.5, step 10 and size 1 the tail is 0.5 + 2 = 2.5 long. The two
        // sizes are added so that even a slow comet keeps its shape.
        const float length = Magnitude(v) * q.position.w * q.lastStep + 2 * q.size;
        const YxVector tip = p - length * n, neck = p - q.size * n;
        // This is the motion as seen across the picture, turned by a quarter: moving along the
        // right axis gives minus up. It shrinks to nothing when the comet flies straight along the
        // viewing axis.
        const YxVector x = q.size * (DotProduct(n, u) * r - DotProduct(n, r) * u);
        const YxVector corners[] = {neck + x, p, neck - x, tip};
        for (size_t c = 0; c < 4; ++c)
            ExpectNear(vertices[4 * i + c].position, corners[c], "comet", static_cast<int>(c));
    }
    // The same field that was the tail factor for the comets is now read as the fast sprite's
    // angle.
    live[0]->position.w = 0.3f;
    Draw(ParticleDrawFastSprites);
    ASSERT_EQ(Draws().size(), 1u);
    // Three vertices a particle form a plain triangle list, so two particles give six vertices and
    // no indices are needed.
    EXPECT_TRUE(Draws()[0]->vertices.indices.empty());
    vertices = Vertices(*Draws()[0]);
    ASSERT_EQ(vertices.size(), 6u);
    const Particle &q = *live[0];
    const float c = std::cos(0.3f), s = std::sin(0.3f), h = q.size * 0.5f;
    // The rotation is the one used for full sprites. The apex is at the centre plus b and the base
    // at minus b, which is why the apex takes u = 0.5.
    const YxVector a = c * (r * h) - s * (u * h), b = s * (r * h) + c * (u * h);
    const YxVector p(q.position.x, q.position.y, q.position.z);
    ExpectNear(vertices[0].position, p + b, "fast", 0);
    ExpectNear(vertices[1].position, p + a - b, "fast", 1);
    ExpectNear(vertices[2].position, p - a - b, "fast", 2);
    EXPECT_FLOAT_EQ(vertices[0].uv.x, 0.5f);
}

TEST_F(ParticleRender, ParticlesAtRestGiveFiniteVertices) {
    for (int mode : {PR_ORIENTABLESPRITE, PR_COMET, PR_RADIALSPRITE}) {
        Emit(1, mode);
        Particle &p = *Live()[0];
        Shape(p, 0);
        // Set after Shape so that it is the velocity drawn. Head and tail then coincide, and
        // normalising the zero vector between them by plain division would give NaN.
        p.velocity = YxVector4(0, 0, 0, 0);
        Draw(mode == PR_COMET          ? ParticleDrawComets
             : mode == PR_RADIALSPRITE ? ParticleDrawRadials
                                       : ParticleDrawOrientables);
        ASSERT_EQ(Draws().size(), 1u);
        for (const DrawnVertex &v : Vertices(*Draws()[0]))
            EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) &&
                        std::isfinite(v.position.z))
                << mode;
    }
}

// Vertices are in world space, but the owner's matrix is in force when drawing starts. The first
// world matrix set must therefore be the identity, and the last one the owner's, so that the
// owner's own mesh is not displaced.
TEST_F(ParticleRender, DrawingCancelsTheOwnersTransformAndPutsItBack) {
    Emit(1, PR_SPRITE);
    Draw(ParticleDrawSprites);
    std::vector<YxMatrix> worlds;
    for (const ZMRasterizerCall &call : Log().GetCalls())
        if (call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_WORLD)
            worlds.push_back(call.matrix);
    // Cancelling and restoring are two separate calls. With fewer, front and back could be the
    // same matrix.
    ASSERT_GE(worlds.size(), 2u);
    const YxMatrix &owner = m_Owner->GetWorldMatrix();
    for (int r = 0; r < 4; ++r) {
        const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(worlds.front()[r][c], identity[r][c], 1e-5f) << r << c << ": drawn in world space";
            EXPECT_NEAR(worlds.back()[r][c], owner[r][c], 1e-6f) << r << c << ": the owner's back";
        }
    }
}

TEST_F(ParticleRender, TheObjectModeDrawsTheMemberAtTheParticlesFrameOrTheFirst) {
    Emit(1, PR_OBJECT);
    EXPECT_EQ(Draw(ParticleDrawObjects), 1) << "no group";
    EXPECT_TRUE(Draws().empty());
    ZMGroup *empty = m_Kit.MakeGroup("Empty");
    SetLocal<ZM_ID>(m_Behavior, kObjectsSetting, empty->GetID());
    // No new emission follows, so the emitter has to read the changed group setting explicitly.
    m_Emitter->ReadSettings(m_Behavior);
    EXPECT_EQ(Draw(ParticleDrawObjects), 1);
    EXPECT_TRUE(Draws().empty());

    ZMMesh *mesh = m_Kit.MakeBoxMesh("Box", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)));
    ZM3dEntity *first = m_Kit.MakeEntity("First", YxVector(0, 0, 0), nullptr, mesh);
    ZM3dEntity *second = m_Kit.MakeEntity("Second", YxVector(9, 9, 9), nullptr, mesh);
    ZMGroup *group = m_Kit.MakeGroup("Objects", {first, second});
    SetLocal<ZM_ID>(m_Behavior, kObjectsSetting, group->GetID());
    m_Emitter->ReadSettings(m_Behavior);
    Particle &p = *Live()[0];
    Shape(p, 2);
    // Frame 5 is outside a group of two, so the first member is used. It is moved, scaled and
    // turned to match the particle, and the second one stays put.
    p.frame = 5;
    p.position.w = 0.25f;
    EXPECT_EQ(Draw(ParticleDrawObjects), 1);
    YxVector position, scale;
    first->GetPosition(&position);
    ExpectNear(position, YxVector(p.position.x, p.position.y, p.position.z), "member 0", 0);
    first->GetScale(&scale, TRUE);
    ExpectNear(scale, YxVector(p.size, p.size, p.size), "scale", 0);
    YxVector direction;
    first->GetOrientation(&direction, nullptr, nullptr);
    ExpectNear(Normalize(direction), Normalize(YxVector(p.velocity.x, p.velocity.y, p.velocity.z)),
               "direction", 0);
    second->GetPosition(&position);
    ExpectNear(position, YxVector(9, 9, 9), "member 1 stays", 1);
    // The particle's colour goes into the mesh's material, and both members share this mesh, so
    // the second one changes colour too even though it does not move.
    ZMMaterial *material = mesh->GetFaceMaterial(0);
    ASSERT_NE(material, nullptr);
    EXPECT_NEAR(material->GetDiffuse().g, p.colour.g, 1e-6f);
}

// Switching the behavior off does not cut the particles short: drawing goes on until the last one
// has died, and only then does output 1 fire.
TEST_F(ParticleRender, TheDrawGateDrawsWhileParticlesLiveAndThenFiresExitOff) {
    Emit(2, PR_SPRITE);
    SetLocal(m_Behavior, kActivityLocal, 0);
    EXPECT_EQ(Draw(ParticleDrawSprites), 1) << "off, but particles live";
    EXPECT_EQ(Draws().size(), 1u);
    EXPECT_FALSE(m_Behavior->GetOutput(1)->IsActive());
    for (Particle *p : Live())
        p->lifespan = 0;
    // The update is what removes particles whose lifespan has run out; setting it to zero alone
    // leaves the live count unchanged.
    m_Emitter->Update(20);
    ASSERT_EQ(m_Emitter->GetLiveCount(), 0);
    EXPECT_EQ(Draw(ParticleDrawSprites), 0);
    EXPECT_TRUE(Draws().empty());
    EXPECT_TRUE(m_Behavior->GetOutput(1)->IsActive()) << "Exit Off";
}

// Sixteen-bit indices reach 65536 vertices, or 16384 quads. The 16500 quads therefore leave 116
// for a second batch of 464 vertices, whose indices start from 0 again.
TEST_F(ParticleRender, QuadsBeyondTheReachOfSixteenBitIndicesGoInAnotherBatch) {
    Emit(16500, PR_ORIENTABLESPRITE);
    Draw(ParticleDrawOrientables);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->vertices.count, 65536);
    EXPECT_EQ(draws[1]->vertices.count, (16500 - 16384) * 4);
    for (const ZMRasterizerCall *draw : draws)
        EXPECT_LT(*std::max_element(draw->vertices.indices.begin(), draw->vertices.indices.end()),
                  draw->vertices.count);
}

} // namespace
