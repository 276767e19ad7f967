/*
 * Sets render states through the rasterizer context and reads OpenGL's own state back, to show
 * that each value arrives translated and that bad values do not arrive at all. Other tests look at
 * the state cache in between: when it answers, what it counts and what makes it forget. A second
 * group draws quads over the whole surface and compares the centre pixel with the blend, alpha
 * test, fog and stencil results worked out by hand. OpenGL is also called directly here, so the
 * fixture's context has to be current.
 */
#include "GLContextFixture.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

DWORD FloatBits(float iValue) {
    DWORD bits;
    memcpy(&bits, &iValue, sizeof(bits));
    return bits;
}

// Has room for one value only, so it must not be used for queries that return more, such as
// GL_POLYGON_MODE.
GLint Integer(GLenum iName) {
    GLint value = 0;
    glGetIntegerv(iName, &value);
    return value;
}

float Float(GLenum iName) {
    GLfloat value = 0;
    glGetFloatv(iName, &value);
    return value;
}

using RenderStateTest = GLContextTest;

struct StateCase {
    DWORD state;
    DWORD value;
    // Called after the state has been set. A double holds both integer and float answers, so one
    // comparison serves every case.
    std::function<double()> read;
    double expected;
};

// The cases share one context and run in order, each leaving its state behind. Some depend on
// this: fog mode 0 is shown to end fog while the fog state set earlier is still on.
TEST_F(RenderStateTest, EachHandlerSetsTheGLStateItNames) {
    // Returns a reader instead of a value, because the query has to run after the state is set.
    // The capability is captured by copy, as the parameter is gone by then.
    auto enabled = [](GLenum iCapability) {
        return [iCapability] { return double(glIsEnabled(iCapability)); };
    };
    auto integer = [](GLenum iName) { return [iName] { return double(Integer(iName)); }; };
    auto real = [](GLenum iName) { return [iName] { return double(Float(iName)); }; };
    // The expected column is worked out while the array is built, before any case runs. The huge
    // point size is therefore compared with the original maximum, not with the 40 that a later
    // case sets.
    const StateCase cases[] = {
        {YXRENDERSTATE_ANTIALIAS, 1, enabled(GL_LINE_SMOOTH), 1},
        {YXRENDERSTATE_TEXTUREPERSPECTIVE, 1, integer(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST},
        {YXRENDERSTATE_ZENABLE, 0, enabled(GL_DEPTH_TEST), 0},
        {YXRENDERSTATE_FILLMODE, YXFILL_WIREFRAME,
         [] {
             // This query writes two values, one for front and one for back faces.
             GLint modes[2] = {};
             glGetIntegerv(GL_POLYGON_MODE, modes);
             return double(modes[0]);
         },
         GL_LINE},
        {YXRENDERSTATE_SHADEMODE, YXSHADE_FLAT, integer(GL_SHADE_MODEL), GL_FLAT},
        {YXRENDERSTATE_LINEPATTERN, 0xF0F0, integer(GL_LINE_STIPPLE_PATTERN), 0xF0F0},
        {YXRENDERSTATE_ZWRITEENABLE, 0, integer(GL_DEPTH_WRITEMASK), 0},
        {YXRENDERSTATE_ALPHATESTENABLE, 1, enabled(GL_ALPHA_TEST), 1},
        {YXRENDERSTATE_SRCBLEND, YXBLEND_SRCALPHA, integer(GL_BLEND_SRC), GL_SRC_ALPHA},
        {YXRENDERSTATE_SRCBLEND, YXBLEND_SRCALPHA + 1, integer(GL_BLEND_DST),
         GL_ZERO}, // the destination's default
        {YXRENDERSTATE_DESTBLEND, YXBLEND_INVSRCALPHA, integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA},
        {YXRENDERSTATE_CULLMODE, YXCULL_CW, integer(GL_FRONT_FACE), GL_CCW},
        {YXRENDERSTATE_CULLMODE, YXCULL_NONE, enabled(GL_CULL_FACE), 0},
        {YXRENDERSTATE_ZFUNC, YXCMP_GREATER, integer(GL_DEPTH_FUNC), GL_GREATER},
        {YXRENDERSTATE_ALPHAFUNC, YXCMP_NOTEQUAL, integer(GL_ALPHA_TEST_FUNC), GL_NOTEQUAL},
        {YXRENDERSTATE_ALPHAREF, 0x80, real(GL_ALPHA_TEST_REF), 128.0 / 255.0},
        {YXRENDERSTATE_DITHERENABLE, 0, enabled(GL_DITHER), 0},
        {YXRENDERSTATE_ALPHABLENDENABLE, 1, enabled(GL_BLEND), 1},
        {YXRENDERSTATE_FOGENABLE, 1, enabled(GL_FOG), 1},
        {YXRENDERSTATE_FOGCOLOR, 0x00FF8000,
         [] {
             // The weights 1, 2 and 4 fold three channels into one number in which swapped
             // channels show. Red 0xFF, green 0x80 and blue 0 give 1 + 2 * 128 / 255, about 2.004.
             float color[4] = {};
             glGetFloatv(GL_FOG_COLOR, color);
             return double(color[0] + 2 * color[1] + 4 * color[2]);
         },
         1.0 + 2 * 128.0 / 255.0},
        {YXRENDERSTATE_FOGPIXELMODE, 3, integer(GL_FOG_MODE), GL_LINEAR},
        {YXRENDERSTATE_FOGVERTEXMODE, 2, integer(GL_FOG_MODE), GL_EXP2},
        {YXRENDERSTATE_FOGSTART, FloatBits(2.5f), real(GL_FOG_START), 2.5},
        {YXRENDERSTATE_FOGEND, FloatBits(9.0f), real(GL_FOG_END), 9.0},
        {YXRENDERSTATE_FOGDENSITY, FloatBits(0.25f), real(GL_FOG_DENSITY), 0.25},
        {YXRENDERSTATE_FOGPIXELMODE, 0, enabled(GL_FOG), 0}, // fog mode 0 ends fog with state 28 on
        {YXRENDERSTATE_STENCILENABLE, 1, enabled(GL_STENCIL_TEST), 1},
        {YXRENDERSTATE_STENCILFAIL, 3, integer(GL_STENCIL_FAIL), GL_REPLACE},
        {YXRENDERSTATE_STENCILZFAIL, 6, integer(GL_STENCIL_PASS_DEPTH_FAIL), GL_INVERT},
        {YXRENDERSTATE_STENCILPASS, 7, integer(GL_STENCIL_PASS_DEPTH_PASS), GL_INCR_WRAP},
        {YXRENDERSTATE_STENCILFUNC, YXCMP_LESSEQUAL, integer(GL_STENCIL_FUNC), GL_LEQUAL},
        {YXRENDERSTATE_STENCILREF, 9, integer(GL_STENCIL_REF), 9},
        {YXRENDERSTATE_STENCILMASK, 0x0F, integer(GL_STENCIL_VALUE_MASK), 0x0F},
        {YXRENDERSTATE_STENCILWRITEMASK, 0x3C, integer(GL_STENCIL_WRITEMASK), 0x3C},
        {YXRENDERSTATE_LIGHTING, 1, enabled(GL_LIGHTING), 1},
        {YXRENDERSTATE_AMBIENT, 0x80FF0000,
         [] {
             // Red 1 plus alpha 1 gives 2; passing on the word's own alpha of 0x80 would give
             // about 1.5.
             float color[4] = {};
             glGetFloatv(GL_LIGHT_MODEL_AMBIENT, color);
             return double(color[0] + color[3]);
         },
         2.0}, // alpha 1 whatever the word says
        {YXRENDERSTATE_LOCALVIEWER, 0, integer(GL_LIGHT_MODEL_LOCAL_VIEWER), 0},
        {YXRENDERSTATE_NORMALIZENORMALS, 0, enabled(GL_NORMALIZE), 0},
        {YXRENDERSTATE_CLIPPLANEENABLE, 5,
         [] {
             // Plane n counts as bit n, so 5 means that planes 0 and 2 are on and plane 1 is off.
             return double(glIsEnabled(GL_CLIP_PLANE0) + 2 * glIsEnabled(GL_CLIP_PLANE1) +
                           4 * glIsEnabled(GL_CLIP_PLANE2));
         },
         5},
        {YXRENDERSTATE_POINTSIZE, FloatBits(3.0f), real(GL_POINT_SIZE), 3.0},
        {YXRENDERSTATE_POINTSIZE, FloatBits(1e9f), real(GL_POINT_SIZE), Float(GL_POINT_SIZE_MAX_ARB)},
        {YXRENDERSTATE_POINTSIZE_MIN, FloatBits(2.0f), real(GL_POINT_SIZE_MIN_ARB), 2.0},
        {YXRENDERSTATE_POINTSIZE_MAX, FloatBits(40.0f), real(GL_POINT_SIZE_MAX_ARB), 40.0},
        {YXRENDERSTATE_POINTSPRITEENABLE, 1, enabled(GL_POINT_SPRITE_ARB), 1},
    };
    // The wrapping increment and the point size limits in the table are expected only where these
    // extensions were found.
    ASSERT_TRUE(Driver()->m_Found.StencilWrap);
    ASSERT_TRUE(Driver()->m_Found.PointParameters);
    // glGetError hands out one recorded error per call. Errors left from setting up would
    // otherwise be blamed on the first case.
    while (glGetError() != GL_NO_ERROR) {
    }
    for (const StateCase &c : cases) {
        EXPECT_TRUE(m_Context->SetRenderState(c.state, c.value)) << c.state;
        EXPECT_NEAR(c.read(), c.expected, 1e-4) << "state " << c.state << " value " << c.value;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.state;
    }
    // There is no OpenGL query behind this state here, so it is read back through the context
    // instead.
    EXPECT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_SPECULARENABLE, 1));
    DWORD value = 0;
    EXPECT_TRUE(m_Context->GetRenderState(YXRENDERSTATE_SPECULARENABLE, &value));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_COLORVERTEX, 0)) << "accepted, nothing sent";
    EXPECT_FALSE(m_Context->SetRenderState(YXRENDERSTATE_VERTEXBLEND, 1)) << "no handler";
    EXPECT_FALSE(m_Context->SetRenderState(300, 1));
}

TEST_F(RenderStateTest, ValuesOutsideTheTablesSendNothingAndStayUncached) {
    // Each row pairs a value that has no translation with the OpenGL query that must not change
    // because of it.
    const struct {
        DWORD state, value;
        GLenum query;
    } cases[] = {
        {YXRENDERSTATE_SRCBLEND, 14, GL_BLEND_SRC},
        {YXRENDERSTATE_DESTBLEND, 99, GL_BLEND_DST},
        {YXRENDERSTATE_ZFUNC, 9, GL_DEPTH_FUNC},
        {YXRENDERSTATE_ALPHAFUNC, 0xFFFFFFFF, GL_ALPHA_TEST_FUNC},
        {YXRENDERSTATE_FILLMODE, 4, GL_POLYGON_MODE},
        {YXRENDERSTATE_STENCILFAIL, 9, GL_STENCIL_FAIL},
        {YXRENDERSTATE_STENCILFUNC, 12, GL_STENCIL_FUNC},
    };
    while (glGetError() != GL_NO_ERROR) {
    }
    for (const auto &c : cases) {
        // Two slots, because GL_POLYGON_MODE fills both.
        GLint before[2] = {};
        glGetIntegerv(c.query, before);
        EXPECT_FALSE(m_Context->SetRenderState(c.state, c.value)) << c.state;
        // A refused value must not be held as valid, or a second try with it would pass for a
        // state already set.
        EXPECT_EQ(m_Context->GetRenderStateFlags(c.state) & ZMSTATE_VALID, 0u) << c.state;
        GLint after[2] = {};
        glGetIntegerv(c.query, after);
        EXPECT_EQ(after[0], before[0]) << c.state;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.state;
    }
}

// Only a held value of a state neither ignored nor outside the tables counts as a hit.
TEST_F(RenderStateTest, SetsCountAHitOnlyForAHeldValueOfAStateNotIgnored) {
    // Render states and texture stage states have separate entry points but share the counters, so
    // both go through the same steps.
    const std::function<BOOL(DWORD)> sets[] = {
        [&](DWORD iValue) { return m_Context->SetRenderState(YXRENDERSTATE_ALPHAREF, iValue); },
        [&](DWORD iValue) { return m_Context->SetTextureStageState(1, YXTSS_TEXCOORDINDEX, iValue); },
    };
    for (const auto &set : sets) {
        m_Context->ResetCacheCounters();
        // The first set finds another value and counts as a miss; the second finds 3 held and
        // counts as a hit.
        EXPECT_TRUE(set(3));
        EXPECT_TRUE(set(3));
        EXPECT_EQ(m_Context->GetCacheHits(), 1u);
        EXPECT_EQ(m_Context->GetCacheMisses(), 1u);
    }
    m_Context->SetRenderStateIgnored(YXRENDERSTATE_ALPHAREF, TRUE);
    m_Context->SetTextureStageStateIgnored(1, YXTSS_TEXCOORDINDEX, TRUE);
    m_Context->ResetCacheCounters();
    for (const auto &set : sets) {
        // Both states still hold 3 from the loop above. Ignoring comes before the cache is asked,
        // so not even an equal value counts as a hit.
        EXPECT_TRUE(set(3)) << "the held value of an ignored state";
        EXPECT_TRUE(set(4));
    }
    DWORD value = 0;
    EXPECT_TRUE(m_Context->GetRenderState(YXRENDERSTATE_ALPHAREF, &value));
    EXPECT_EQ(value, 3u) << "an ignored state keeps its value";
    // Stages outside the range are accepted without effect, while a state number at the end of its
    // enumeration is refused. Neither touches the counters.
    EXPECT_TRUE(m_Context->SetTextureStageState(8, YXTSS_TEXCOORDINDEX, 0));
    EXPECT_TRUE(m_Context->SetTextureStageState(-1, YXTSS_TEXCOORDINDEX, 0));
    EXPECT_FALSE(m_Context->SetTextureStageState(0, YXTEXTURESTAGESTATE_COUNT, 0));
    EXPECT_FALSE(m_Context->SetRenderState(YXRENDERSTATE_COUNT, 0));
    EXPECT_EQ(m_Context->GetCacheHits() + m_Context->GetCacheMisses(), 0u);
}

TEST_F(RenderStateTest, InverseWindingSendsTheCullModeAgain) {
    ASSERT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_CCW));
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CW);
    ASSERT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_INVERSEWINDING, 1));
    // Changing the winding makes the cached cull mode stale. Were it still valid, setting the same
    // mode again would count as a hit and OpenGL would keep the old front face.
    EXPECT_EQ(m_Context->GetRenderStateFlags(YXRENDERSTATE_CULLMODE) & ZMSTATE_VALID, 0u);
    ASSERT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_CCW));
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CCW);
    // Drawing to a texture turns the winding as well, so the front face goes from CW to CCW and
    // back to CW while the cull mode asked for stays the same.
    ASSERT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_TEXTURETARGET, 1));
    ASSERT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_CCW));
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CW) << "both on turn the picture back";
}

TEST_F(RenderStateTest, GetHandlersAnswerWhileTheCacheHoldsNothing) {
    // OpenGL is changed behind the context's back. Only after InvalidateStateCache do the get
    // handlers ask OpenGL and see these values.
    glDisable(GL_DEPTH_TEST);
    glStencilMask(0x21);
    glEnable(GL_CLIP_PLANE1);
    const float fog[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    glFogfv(GL_FOG_COLOR, fog);
    m_Context->InvalidateStateCache();
    const struct {
        DWORD state, expected;
    } cases[] = {
        {YXRENDERSTATE_ZENABLE, 0},         {YXRENDERSTATE_STENCILWRITEMASK, 0x21},
        {YXRENDERSTATE_CLIPPLANEENABLE, 2}, {YXRENDERSTATE_FOGCOLOR, 0xFFFF0000},
        {YXRENDERSTATE_ZWRITEENABLE, 1},    {YXRENDERSTATE_POINTSCALEENABLE, 1},
        {YXRENDERSTATE_CULLMODE, 0},        {YXRENDERSTATE_INVERSEWINDING, 0},
        {YXRENDERSTATE_DITHERENABLE, 1},    {YXRENDERSTATE_POINTSCALE_A, FloatBits(1.0f)},
    };
    for (const auto &c : cases) {
        // Starts from a value that no row expects, so a handler that writes nothing is noticed.
        DWORD value = 12345;
        EXPECT_TRUE(m_Context->GetRenderState(c.state, &value)) << c.state;
        EXPECT_EQ(value, c.expected) << c.state;
    }
    DWORD value = 0;
    EXPECT_FALSE(m_Context->GetRenderState(YXRENDERSTATE_VERTEXBLEND, &value)) << "no handler";
    m_Context->SetRenderState(YXRENDERSTATE_ZENABLE, 1);
    // Code that changes OpenGL directly has to invalidate the cache, because the context goes on
    // reporting the value it holds: 1 here, with the depth test off.
    glDisable(GL_DEPTH_TEST);
    EXPECT_TRUE(m_Context->GetRenderState(YXRENDERSTATE_ZENABLE, &value));
    EXPECT_EQ(value, 1u) << "a cached value comes first";
}

TEST_F(RenderStateTest, PointScalingDividesByTheViewportHeightSquared) {
    ASSERT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_POINTSCALEENABLE, 1));
    // The factor is divided by the square of a viewport height of 48: 1152 / 2304 gives 0.5.
    ASSERT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_POINTSCALE_B, FloatBits(48.0f * 48.0f * 0.5f)));
    float attenuation[3] = {};
    glGetFloatv(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
    EXPECT_FLOAT_EQ(attenuation[1], 0.5f);
    // With a height of 0 the factor becomes 0, and the division never takes place.
    const YxViewportParams flat = {0, 0, kWidth, 0, 0.0f, 1.0f};
    m_Context->SetViewport(&flat);
    EXPECT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_POINTSCALE_C, FloatBits(3.0f)));
    glGetFloatv(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
    EXPECT_EQ(attenuation[2], 0.0f) << "nothing to divide by";
    // Switching scaling off brings back an attenuation of 1, 0, so the size no longer depends on
    // distance.
    ASSERT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_POINTSCALEENABLE, 0));
    glGetFloatv(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
    EXPECT_EQ(attenuation[0], 1.0f);
    EXPECT_EQ(attenuation[1], 0.0f);
}

// ---------------------------------------------------------------------------
// Pixels of the fixed-function equations

struct ScreenVertex {
    // Already in screen space: x and y are pixels and rhw is 1 / w, which is 1 for these flat
    // quads.
    float x, y, z, rhw;
    DWORD color;
};

class EquationTest : public GLContextTest {
protected:
    // A quad over the whole surface in the colour, at depth z.
    void DrawQuad(DWORD iColor, float iZ = 0.5f) {
        // Two triangles that share the diagonal from the top left to the bottom right corner.
        std::vector<ScreenVertex> v = {{0, 0, iZ, 1, iColor},
                                       {float(kWidth), 0, iZ, 1, iColor},
                                       {float(kWidth), float(kHeight), iZ, 1, iColor},
                                       {0, 0, iZ, 1, iColor},
                                       {float(kWidth), float(kHeight), iZ, 1, iColor},
                                       {0, float(kHeight), iZ, 1, iColor}};
        YxPrimitiveData data;
        data.VertexCount = 6;
        data.Flags = YXVD_COLORS;
        // Positions and colours are views into the same array, told apart by their start and
        // stepping by the whole vertex of 20 bytes. The array has to live until DrawPrimitive
        // returns.
        data.Positions = YxStridedData(&v[0].x, sizeof(ScreenVertex));
        data.Colors = YxStridedData(&v[0].color, sizeof(ScreenVertex));
        ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data));
    }
    // The centre lies on the quad's diagonal. OpenGL gives a pixel on a shared edge to one of the
    // two triangles only, so blending and stencil counting happen once there.
    DWORD Centre() { return At(Colors(), kWidth / 2, kHeight / 2); }
    void SetUp() override {
        GLContextTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function. Without this check the
        // lines below would go on with a context that may not exist.
        if (HasFatalFailure())
            return;
        // With lighting off the vertex colour reaches the pixel unchanged, and without culling the
        // winding of the quad does not matter.
        m_Context->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
        m_Context->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
        // The background has red 0x20, green 0x40 and blue 0x80, so mixed-up channels show. Depth
        // 1 is the farthest, which lets a quad at 0.5 through.
        m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH | YXCLEAR_STENCIL, 0xFF204080, 1.0f, 0, 0,
                         nullptr);
    }
};

// Channel 0 is blue, 1 green, 2 red and 3 alpha: channel 0 of 0xFF204080 is 0x80.
int Channel(DWORD iColor, int iChannel) {
    return int((iColor >> (8 * iChannel)) & 0xFF);
}

// Expected values are given in the order blue, green, red. The margin of 1.5 lets a channel be off
// by one step from rounding.
void ExpectColor(DWORD iActual, const double iExpected[3], const char *iWhat) {
    for (int c = 0; c < 3; ++c) // blue, green, red
        EXPECT_NEAR(Channel(iActual, c), iExpected[c], 1.5) << iWhat << " channel " << c;
}

TEST_F(EquationTest, BlendingMixesByTheSourceAlpha) {
    m_Context->SetRenderState(YXRENDERSTATE_ALPHABLENDENABLE, 1);
    m_Context->SetRenderState(YXRENDERSTATE_SRCBLEND, YXBLEND_SRCALPHA);
    m_Context->SetRenderState(YXRENDERSTATE_DESTBLEND, YXBLEND_INVSRCALPHA);
    DrawQuad(0x40FFFFFF);
    // Alpha 64 / 255 is about 0.251. White over the background then gives blue 159.9, green 111.9
    // and red 88.0.
    const double a = 0x40 / 255.0;
    const double expected[3] = {255 * a + 0x80 * (1 - a), 255 * a + 0x40 * (1 - a), 255 * a + 0x20 * (1 - a)};
    ExpectColor(Centre(), expected, "blend");
}

TEST_F(EquationTest, TheAlphaTestKeepsOnlyPassingFragments) {
    m_Context->SetRenderState(YXRENDERSTATE_ALPHATESTENABLE, 1);
    m_Context->SetRenderState(YXRENDERSTATE_ALPHAFUNC, YXCMP_GREATER);
    m_Context->SetRenderState(YXRENDERSTATE_ALPHAREF, 0x80);
    // The two alphas lie one step below and one step above the reference. Comparing without the
    // top byte leaves the alpha of the surface out of it.
    DrawQuad(0x7FFF0000);
    EXPECT_EQ(Centre() & 0xFFFFFF, 0x204080u) << "alpha 0x7F is not above 0x80";
    DrawQuad(0x81FF0000);
    EXPECT_EQ(Centre() & 0xFFFFFF, 0xFF0000u);
}

TEST_F(EquationTest, LinearFogMixesByDepth) {
    m_Context->SetRenderState(YXRENDERSTATE_FOGENABLE, 1);
    m_Context->SetRenderState(YXRENDERSTATE_FOGCOLOR, 0xFF0000FF);
    m_Context->SetRenderState(YXRENDERSTATE_FOGPIXELMODE, 3);
    m_Context->SetRenderState(YXRENDERSTATE_FOGSTART, FloatBits(0.0f));
    m_Context->SetRenderState(YXRENDERSTATE_FOGEND, FloatBits(1.0f));
    // Asks for fog to be computed for each pixel instead of each vertex.
    glHint(GL_FOG_HINT, GL_NICEST);
    // Pre-transformed vertices are drawn with an identity model-view: the fog
    // distance is the eye z, which the screen projection makes z itself.
    DrawQuad(0xFFFF0000, 0.25f);
    // At depth 0.25 the fog factor is 0.75, so the red quad keeps 191.25 of its red and takes on
    // 63.75 of the blue fog.
    const double f = 1.0 - 0.25; // (end - z) / (end - start)
    const double expected[3] = {255 * (1 - f), 0, 255 * f};
    ExpectColor(Centre(), expected, "fog");
}

TEST_F(EquationTest, TheStencilTestFollowsItsReference) {
    m_Context->SetRenderState(YXRENDERSTATE_STENCILENABLE, 1);
    m_Context->SetRenderState(YXRENDERSTATE_STENCILFUNC, YXCMP_ALWAYS);
    m_Context->SetRenderState(YXRENDERSTATE_STENCILREF, 3);
    m_Context->SetRenderState(YXRENDERSTATE_STENCILPASS, 3); // replace
    // The test always passes here, so this quad fills the stencil buffer with the reference 3 for
    // the steps that follow.
    DrawQuad(0xFF00FF00);
    for (WORD stencil : Words(YXBUFFER_STENCILBUFFER))
        ASSERT_EQ(stencil, 3);
    m_Context->SetRenderState(YXRENDERSTATE_STENCILFUNC, YXCMP_NOTEQUAL);
    m_Context->SetRenderState(YXRENDERSTATE_STENCILPASS, 7); // increment, wrapping
    // The stored 3 equals the reference, so the fragments are refused. The pass operation does not
    // run either, and the stencil stays at 3.
    DrawQuad(0xFFFF0000);
    EXPECT_EQ(Centre() & 0xFFFFFF, 0x00FF00u) << "3 equals the reference: kept";
    m_Context->SetRenderState(YXRENDERSTATE_STENCILREF, 4);
    // Now 3 differs from 4: the quad is drawn and the stencil is raised to 4. Had the refused quad
    // been counted, the stored value would already equal the reference and this one would be
    // refused too. The quads all lie at depth 0.5, so equal depths have to pass as well.
    DrawQuad(0xFFFF0000);
    EXPECT_EQ(Centre() & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Words(YXBUFFER_STENCILBUFFER)[0], 4);
}

} // namespace
