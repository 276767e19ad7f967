// The generator's texels against the lighting formulas worked out here:
// ambient-only groups, texture sizes, point and spot lights, lights behind
// flat and smooth groups, occluders that shadow or tint, the border
// extrapolation and the blur.

#include "LightmapFixture.h"
#include "engine/core/ZMGroup.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMLight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace {

constexpr float kRange = 10.0f;
const YxVector kUp(0, 0, 1);

class LightmapGenerator : public ::testing::Test {
protected:
    LightmapGenerator() {
        m_Floor = MakeObject3D(m_Kit, "Floor", MakeMesh(m_Kit, "Floor", Square(1)));
        m_Receivers = m_Kit.MakeGroup("Receivers", {m_Floor});
        m_Lights = m_Kit.MakeGroup("Lights");
        m_Occluders = m_Kit.MakeGroup("Occluders");
        // With no ambient light the expected texels depend on the tests' lights alone; the ambient
        // test sets its own value.
        m_Kit.RenderContext()->SetAmbientLight(0);
    }

    ZMLight *AddPointLight(const YxVector &iPosition, float c = 1, float l = 0, float q = 0) {
        ZMLight *light = MakePointLight(m_Kit, "Light", iPosition, kRange, c, l, q);
        m_Lights->AddObject(light);
        return light;
    }
    ZM3dEntity *AddOccluder(const char *iName, const MeshShape &iShape, ZMMaterial *iMaterial = nullptr) {
        ZM3dEntity *occluder = MakeObject3D(m_Kit, iName, MakeMesh(m_Kit, iName, iShape, iMaterial));
        m_Occluders->AddObject(occluder);
        return occluder;
    }
    // Hands over the groups again on each call, so lights and occluders added since the last run
    // count. The reference points into the generator's results, so tests that compare two runs
    // copy the first run's pixels before computing again.
    const ZMLightmapPatch &Compute(float iResolution = 2, int iBlur = 0, int iSupersampling = 1) {
        m_Generator.SetReceivers(m_Receivers, 0, -1);
        m_Generator.SetOccluders(m_Occluders);
        m_Generator.SetLights(m_Lights);
        // The grouping threshold is the cosine of 0.2 radians, about 11.5 degrees. A blur of -1
        // leaves the outer ring of texels raw, 0 extrapolates it, and 1 adds one blur pass.
        m_Generator.Compute(iResolution, std::cos(0.2f), iSupersampling, iBlur);
        // These are EXPECT checks because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_EQ(m_Generator.GetResults().size(), 1u);
        EXPECT_FALSE(m_Generator.GetResults()[0]->patches.empty());
        return *m_Generator.GetResults()[0]->patches[0];
    }
    static ZMBitmapData &Bitmap(const ZMLightmapPatch &iPatch) { return iPatch.texture->GetBitmapData(); }
    // The flat pass's sample of a texel of the 2 x 2 floor, one sample per texel.
    static YxVector FlatSample(int x, int y, int w, int h) {
        // The ring takes one texel on each side, so w - 2 texels span the width of 2. With w = 8,
        // texel 1 is sampled at -1 + 0.5 / 3 = -0.833 and texel 6 at 0.833. The last coordinate
        // lifts the sample slightly off the floor.
        return YxVector(-1 + (float(x) - 0.5f) * 2 / float(w - 2), -1 + (float(y) - 0.5f) * 2 / float(h - 2),
                        0.01f);
    }
    // Every texel inside the ring against the factor of its sample, grey, within 1 of 255.
    void ExpectInterior(const ZMLightmapPatch &iPatch,
                        const std::function<float(const YxVector &)> &iFactor) {
        ZMBitmapData &bitmap = Bitmap(iPatch);
        const int w = bitmap.GetWidth();
        const int h = bitmap.GetHeight();
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                // A pixel byte cannot hold a factor below 0 or above 1, so the expected value is
                // limited the same way before it is compared.
                const float factor = std::clamp(iFactor(FlatSample(x, y, w, h)), 0.0f, 1.0f);
                const ZMDWORD pixel = bitmap.GetPixel(x, y);
                SCOPED_TRACE(testing::Message() << "texel " << x << ", " << y);
                EXPECT_NEAR(Channel(pixel, 16), factor * 255, 1);
                EXPECT_NEAR(Channel(pixel, 0), factor * 255, 1);
                EXPECT_EQ(Channel(pixel, 24), 255);
            }
    }

    // Declared first because the constructor and m_Generator below both use its context, and
    // members are initialised in the order of declaration.
    ZMBlockTestContext m_Kit{{.modules = {BBAddonsModule()}, .render = ZMBlockTestRender::Recording}};
    ZM3dEntity *m_Floor = nullptr;
    ZMGroup *m_Receivers = nullptr;
    ZMGroup *m_Lights = nullptr;
    ZMGroup *m_Occluders = nullptr;
    ZMLightmapGenerator m_Generator{&m_Kit.Context()};
};

TEST_F(LightmapGenerator, AGroupNoLightReachesGetsTheAmbientInTwoByTwo) {
    m_Kit.RenderContext()->SetAmbientLight(0x00204060);
    // The floor faces +z and the light is under it, so no light affects the group and no real
    // lightmap is needed.
    AddPointLight(YxVector(0, 0, -2));
    const ZMLightmapPatch &patch = Compute();
    EXPECT_STREQ(patch.texture->GetName(), "Floor - face 0");
    ASSERT_EQ(Bitmap(patch).GetWidth(), 2);
    ASSERT_EQ(Bitmap(patch).GetHeight(), 2);
    // The ambient colour is stored with its alpha forced to 255, although it was set with alpha 0.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Bitmap(patch).GetPixel(i % 2, i / 2), 0xFF204060u);
    ASSERT_EQ(patch.vertices.size(), 4u);
    // With the four texels alike, every vertex can point at the middle of the texture.
    for (const ZMLightmapVertex &vertex : patch.vertices) {
        EXPECT_EQ(vertex.u, 0.5f);
        EXPECT_EQ(vertex.v, 0.5f);
    }
}

TEST_F(LightmapGenerator, TheResolutionSetsTheSideWithinFourAndTheCap) {
    AddPointLight(YxVector(0, 0, 2));
    struct Case {
        float resolution;
        int side;
    };
    // The sides are powers of two: resolution 2 gives 8 and 3 already needs 16. Zero, NaN and
    // infinity fall back to the smallest side of 4, while a huge but finite value stops at the
    // cap.
    const Case cases[] = {{0, 4},
                          {0.5f, 4},
                          {2, 8},
                          {3, 16},
                          {std::numeric_limits<float>::quiet_NaN(), 4},
                          {std::numeric_limits<float>::infinity(), 4},
                          {1e9f, ZM_LIGHTMAP_MAXSIDE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.resolution);
        const ZMLightmapPatch &patch = Compute(c.resolution, -1);
        EXPECT_EQ(Bitmap(patch).GetWidth(), c.side);
        EXPECT_EQ(Bitmap(patch).GetHeight(), c.side);
    }
}

TEST_F(LightmapGenerator, TheGroupSpansTheTexelsInsideTheRing) {
    AddPointLight(YxVector(0, 0, 2));
    const ZMLightmapPatch &patch = Compute(2, -1);
    for (const ZMLightmapVertex &vertex : patch.vertices) {
        // In a texture 8 wide the inner texels are 1 to 6, so the floor's edges fall on 1/8 and
        // 7/8. Bilinear filtering at those edges also reads the ring, which is why the ring's
        // content matters.
        EXPECT_FLOAT_EQ(vertex.u, vertex.x < 0 ? 1.0f / 8 : 7.0f / 8);
        EXPECT_FLOAT_EQ(vertex.v, vertex.y < 0 ? 1.0f / 8 : 7.0f / 8);
        // White with no specular leaves the lightmap's own colour unchanged when the two are
        // multiplied.
        EXPECT_EQ(vertex.colour, 0xFFFFFFFFu);
        EXPECT_EQ(vertex.specular, 0u);
    }
}

TEST_F(LightmapGenerator, APointLightFollowsItsAttenuationFormula) {
    // The light is off centre by different amounts in x and y, and the three coefficients differ,
    // so swapped axes or swapped terms would show up in the texels.
    const YxVector at(0.3f, -0.2f, 2);
    AddPointLight(at, 0.5f, 0.3f, 0.2f);
    const ZMLightmapPatch &patch = Compute(2, -1);
    ExpectInterior(patch,
                   [&](const YxVector &p) { return PointLightFactor(p, kUp, at, kRange, 0.5f, 0.3f, 0.2f); });
}

TEST_F(LightmapGenerator, ASpotRampsBetweenItsHotSpotAndItsFallOff) {
    const YxVector at(0, 0, 1);
    ZMLight *spot = AddPointLight(at);
    spot->SetType(YX_LIGHTSPOT);
    spot->SetHotSpot(1.0f);
    spot->SetFallOff(2.0f);
    spot->SetFallOffShape(1.0f);
    // Half a turn about x points the spot straight down, so the cosine between its axis and the
    // ray to a sample is simply toLight.z.
    spot->Rotate(1, 0, 0, std::numbers::pi_v<float>);
    const ZMLightmapPatch &patch = Compute(3, -1);
    ExpectInterior(patch, [&](const YxVector &p) {
        const YxVector toLight = Normalize(at - p);
        const float cosA = toLight.z;
        // The light's angles are those of the whole cone, so the formula uses half of each: 1.0
        // for the fall-off (cosine 0.540) and 0.5 for the hot spot (cosine 0.878). With shape 1
        // the ramp is linear in the cosine, so a cosine of 0.709 gives one half.
        const float cosF = std::cos(1.0f);
        const float cosH = std::cos(0.5f);
        const float ramp = cosA <= cosF ? 0 : cosA > cosH ? 1 : (cosA - cosF) / (cosH - cosF);
        return PointLightFactor(p, kUp, at, kRange, 1, 0, 0) * ramp;
    });
    // At side 16, texel 7 lies almost under the light. Texel 1 is about 0.75 radians off the axis,
    // between the two half angles, and is therefore dimmed by the ramp.
    const ZMDWORD centre = Bitmap(patch).GetPixel(7, 7);
    const ZMDWORD edge = Bitmap(patch).GetPixel(1, 7);
    EXPECT_GT(Channel(centre, 16), Channel(edge, 16)) << "the sample is lit inside the hot spot only";
}

TEST_F(LightmapGenerator, ALightBehindAFlatGroupAddsNothingButLightsASmoothOne) {
    const YxVector below(0, 0, -2);
    AddPointLight(below);
    EXPECT_EQ(Bitmap(Compute()).GetWidth(), 2) << "flat: no affecting light";

    MeshShape smooth = Square(1);
    // The vertex normals point down while the faces still look up. That makes the group smooth,
    // and the light below then counts because shading follows the vertex normals.
    smooth.normals.assign(4, YxVector(0, 0, -1));
    m_Floor->SetCurrentMesh(MakeMesh(m_Kit, "Smooth", smooth));
    const ZMLightmapPatch &patch = Compute(2, -1);
    ASSERT_EQ(Bitmap(patch).GetWidth(), 8);
    // The smooth pass samples the texel corners on the mesh, 0.01 along the vertex normal.
    const YxVector sample(-1 + 2 * 2.0f / 6, -1 + 2 * 2.0f / 6, -0.01f);
    // The sample of texel 3 lies two steps of 2/6 from the corner, at -1/3; the flat pass would
    // have taken it half a step further on.
    const float factor = PointLightFactor(sample, YxVector(0, 0, -1), below, kRange, 1, 0, 0);
    EXPECT_NEAR(Channel(Bitmap(patch).GetPixel(3, 3), 8), factor * 255, 1);
}

TEST_F(LightmapGenerator, TheRingIsExtrapolatedOrKeepsTheSentinel) {
    AddPointLight(YxVector(0.4f, 0.1f, 1.5f));
    // With blur -1 the ring is left unfilled, so this run supplies the inner texels from which the
    // test builds its expectations for the next two runs.
    const ZMLightmapPatch &raw = Compute(2, -1);
    ZMBitmapData &bitmap = Bitmap(raw);
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    std::vector<ZMDWORD> pixels(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y * w + x)] = bitmap.GetPixel(x, y);
    // Half-transparent magenta marks the ring texels that no sample has written.
    const ZMDWORD sentinel = YxColorFromFloats(1, 0, 1, 0.5f);
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(pixels[size_t(x)], sentinel);
        EXPECT_EQ(pixels[size_t((h - 1) * w + x)], sentinel);
    }
    auto at = [&](int x, int y) -> ZMDWORD & { return pixels[size_t(y * w + x)]; };
    // Continues the line through the two nearest texels: 200 after 180 gives 220, while 250 after
    // 230 would give 270 and is cut to 255. Alpha is set to 255 rather than extrapolated.
    auto extrapolate = [](ZMDWORD a, ZMDWORD b) {
        ZMDWORD out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            out |= ZMDWORD(std::clamp(2 * Channel(a, shift) - Channel(b, shift), 0, 255)) << shift;
        return out;
    };
    // The side columns come first. The rows below include the corners and read these columns, so
    // in the other order the corners would be built from the sentinel.
    for (int y = 1; y < h - 1; ++y) {
        at(0, y) = extrapolate(at(1, y), at(2, y));
        at(w - 1, y) = extrapolate(at(w - 2, y), at(w - 3, y));
    }
    for (int x = 0; x < w; ++x) {
        at(x, 0) = extrapolate(at(x, 1), at(x, 2));
        at(x, h - 1) = extrapolate(at(x, h - 2), at(x, h - 3));
    }
    const ZMLightmapPatch &extrapolated = Compute(2, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(Bitmap(extrapolated).GetPixel(x, y), at(x, y)) << x << ", " << y;

    // One blur pass: the kernel (2,4,2,4,0,4,2,4,2) / 24 over the extrapolated texels, the ring unchanged.
    const int kernel[9] = {2, 4, 2, 4, 0, 4, 2, 4, 2};
    // The results go to a second array, so each texel reads neighbours that are not yet blurred,
    // and the ring keeps its extrapolated values.
    std::vector<ZMDWORD> blurred = pixels;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            ZMDWORD out = 0;
            // Alpha is blurred along with the colours and stays 255, because the weights add up to
            // 24. The integer division drops the remainder, as the exact comparison below
            // requires.
            for (int shift = 0; shift < 32; shift += 8) {
                int sum = 0;
                for (int c = 0; c < 3; ++c)
                    for (int r = 0; r < 3; ++r)
                        sum += kernel[3 * c + r] * Channel(at(x + c - 1, y + r - 1), shift);
                out |= ZMDWORD(sum / 24) << shift;
            }
            blurred[size_t(y * w + x)] = out;
        }
    const ZMLightmapPatch &blur = Compute(2, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(Bitmap(blur).GetPixel(x, y), blurred[size_t(y * w + x)]) << x << ", " << y;
}

// A small square above the middle of the floor, facing the light. The lights
// stand off the floor's diagonals, so that no sample's ray grazes the edge
// between the square's two faces.
MeshShape Blocker(float iZ) {
    return Square(0.3f, iZ);
}

TEST_F(LightmapGenerator, AnOpaqueOccluderShadowsAndATransparentOneTints) {
    const YxVector at(0.07f, -0.03f, 4);
    AddPointLight(at);
    // From the light at height 4, the square at height 2 throws a shadow about twice its size,
    // reaching roughly 0.53 to 0.67 from the middle. Texel 4, sampled at 0.167, lies inside it and
    // texel 1, sampled at -0.833, outside.
    ZM3dEntity *blocker = AddOccluder("Blocker", Blocker(2));
    const ZMLightmapPatch &shadowed = Compute(2, -1);
    EXPECT_EQ(Bitmap(shadowed).GetPixel(4, 4), 0xFF000000u) << "no material: shadowed";
    const float corner = PointLightFactor(FlatSample(1, 1, 8, 8), kUp, at, kRange, 1, 0, 0);
    EXPECT_NEAR(Channel(Bitmap(shadowed).GetPixel(1, 1), 16), corner * 255, 1);

    ZMMaterial *glass = MakeTransparentMaterial(m_Kit, "Glass", YxColor(1.0f, 0.5f, 0.25f, 0.5f));
    blocker->SetCurrentMesh(MakeMesh(m_Kit, "Glass", Blocker(2), glass));
    const ZMLightmapPatch &tinted = Compute(2, -1);
    const float centre = PointLightFactor(FlatSample(4, 4, 8, 8), kUp, at, kRange, 1, 0, 0);
    // a C + (1 - a) of the white transmission, per channel.
    const ZMDWORD pixel = Bitmap(tinted).GetPixel(4, 4);
    // With a = 0.5, red is 0.5 * 1 + 0.5 = 1, green 0.5 * 0.5 + 0.5 = 0.75 and blue 0.5 * 0.25 +
    // 0.5 = 0.625.
    EXPECT_NEAR(Channel(pixel, 16), centre * 1.0f * 255, 1);
    EXPECT_NEAR(Channel(pixel, 8), centre * 0.75f * 255, 1);
    EXPECT_NEAR(Channel(pixel, 0), centre * 0.625f * 255, 1);
}

TEST_F(LightmapGenerator, ATexturedOccluderIsReadInsideItsImageWhateverTheCoordinates) {
    const YxVector at(0.07f, -0.03f, 4);
    AddPointLight(at);
    auto *image = static_cast<ZMTexture *>(m_Kit.Context().CreateObject(ZMCID_TEXTURE, "Image"));
    ASSERT_TRUE(image->Create(2, 2, 32, 0));
    auto *texels = reinterpret_cast<ZMDWORD *>(image->GetBitmapData().LockSurfacePtr(-1));
    // All four texels hold the same half-opaque red, so any read inside the image gives the same
    // tint and a read outside it would most likely not.
    std::fill(texels, texels + 4, 0x80FF0000u);
    image->GetBitmapData().ReleaseSurfacePtr();
    ZMMaterial *glass = MakeTransparentMaterial(m_Kit, "Glass", YxColor(1, 1, 1, 1));
    glass->SetTexture(image);
    // A mode that leaves the coordinates as they are, far outside the image.
    glass->SetTextureAddressMode(YXTEXTURE_ADDRESSMODE(5));
    ZM3dEntity *blocker = AddOccluder("Blocker", Blocker(2), glass);
    for (int v = 0; v < 4; ++v)
        blocker->GetCurrentMesh()->SetVertexTextureCoordinates(v, 10, 10);
    const ZMDWORD pixel = Bitmap(Compute(2, -1)).GetPixel(4, 4);
    const float centre = PointLightFactor(FlatSample(4, 4, 8, 8), kUp, at, kRange, 1, 0, 0);
    // The texel's alpha of 128 / 255, about 0.502, is the blend weight. Red stays at 1 and green
    // drops to 1 - 0.502.
    const float alpha = 128 / 255.0f;
    EXPECT_NEAR(Channel(pixel, 16), centre * 255, 1);
    EXPECT_NEAR(Channel(pixel, 8), centre * (1 - alpha) * 255, 1) << "tinted by the image's last texel";
}

TEST_F(LightmapGenerator, TheFirstOccluderOfTheListDecidesNotTheNearest) {
    AddPointLight(YxVector(0.07f, -0.03f, 4));
    ZMMaterial *glass = MakeTransparentMaterial(m_Kit, "Glass", YxColor(1.0f, 0.0f, 0.0f, 1.0f));
    // The glass is nearer the floor and the opaque square nearer the light, and the ray of texel
    // 4, 4 crosses both. If both counted, the texel would be black in either order.
    ZM3dEntity *tint = AddOccluder("Glass", Blocker(1), glass);
    AddOccluder("Opaque", Blocker(3));
    const ZMDWORD glassFirst = Bitmap(Compute(2, -1)).GetPixel(4, 4);
    EXPECT_GT(Channel(glassFirst, 16), 0);
    EXPECT_EQ(Channel(glassFirst, 8), 0);

    // Removing and adding the glass again moves it to the end of the list, so the opaque square is
    // now met first.
    m_Occluders->RemoveObject(tint);
    m_Occluders->AddObject(tint);
    EXPECT_EQ(Bitmap(Compute(2, -1)).GetPixel(4, 4), 0xFF000000u);
}

TEST_F(LightmapGenerator, TheReceiversOwnGroupDoesNotShadowItButItsOtherFacesDo) {
    // A floor folded by about 8 degrees along its diagonal (one group, seeded by the flat face),
    // so that the samples under the raised face lie below it.
    MeshShape folded = {{{-1, -1, 0}, {1, -1, 0.2f}, {1, 1, 0}, {-1, 1, 0}}, {{{0, 1, 2}}, {{0, 2, 3}}}};
    m_Floor->SetCurrentMesh(MakeMesh(m_Kit, "Folded", folded));
    const YxVector at(0.5f, -0.5f, 5);
    AddPointLight(at);
    const ZMLightmapPatch &alone = Compute(2, -1);
    std::vector<ZMDWORD> unshadowed;
    for (int i = 0; i < 64; ++i)
        unshadowed.push_back(Bitmap(alone).GetPixel(i % 8, i / 8));
    // The floor now shadows as well as receives. Its raised face lies between some samples and the
    // light, so without the exception for the sample's own group some texels would darken.
    m_Occluders->AddObject(m_Floor);
    const ZMLightmapPatch &self = Compute(2, -1);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(Bitmap(self).GetPixel(i % 8, i / 8), unshadowed[size_t(i)]) << i;

    // A roof of the same mesh, not joined to the floor, between the light and part of the floor.
    folded.positions.insert(folded.positions.end(), {{-0.3f, -0.8f, 2}, {0.8f, -0.8f, 2}, {0.8f, 0.3f, 2}});
    // The roof goes in front of the faces, so the floor's faces stay last and still seed the first
    // group. Its vertices 4 to 6 are its own, so no edge links it to the floor.
    folded.faces.insert(folded.faces.begin(), {4, 5, 6});
    m_Floor->SetCurrentMesh(MakeMesh(m_Kit, "Roofed", folded));
    const ZMLightmapPatch &packed = Compute(2, -1);
    // The floor group (seeded by the last face) packs first, at the top left of the texture.
    ASSERT_EQ(Bitmap(packed).GetWidth(), 8);
    // The roof's own lightmap is packed below the floor's, which doubles the height.
    ASSERT_EQ(Bitmap(packed).GetHeight(), 16);
    // By the flat mapping this texel's sample is near (0.5, -0.17), and its ray to the light
    // crosses height 2 near (0.5, -0.3), inside the roof. Texel 2, 6 has a ray that passes outside
    // it.
    EXPECT_EQ(Bitmap(packed).GetPixel(5, 3), 0xFF000000u) << "under the roof";
    EXPECT_EQ(Bitmap(packed).GetPixel(2, 6), unshadowed[6 * 8 + 2]) << "beside the roof";
    // Shows that the black texel above was lit before the roof was added.
    EXPECT_NE(unshadowed[3 * 8 + 5], 0xFF000000u);
}

TEST_F(LightmapGenerator, MoreThanTwoHundredFiftySixLightsAddUp) {
    const YxVector at(0, 0, 2);
    for (int i = 0; i < 300; ++i) {
        ZMLight *light = AddPointLight(at);
        // One such light adds at most 0.255 of a byte step, so the 300 must be summed before
        // conversion to bytes. Together they give 0.3 of a full white light.
        light->SetColor(YxColor(0.001f, 0.001f, 0.001f, 1));
    }
    // It lies under the floor, where no ray to the lights can meet it, so the sum must stay the
    // same with an occluder in the list.
    AddOccluder("Far", Square(0.1f, -5));
    ExpectInterior(Compute(2, -1),
                   [&](const YxVector &p) { return 0.3f * PointLightFactor(p, kUp, at, kRange, 1, 0, 0); });
}

TEST_F(LightmapGenerator, GroupMembersThatAreNotEntitiesAreSkipped) {
    AddPointLight(YxVector(0, 0, 2));
    m_Receivers->AddObject(m_Kit.MakeObject("Not an entity"));
    m_Occluders->AddObject(m_Kit.MakeObject("Nor this"));
    Compute(2, -1);
    // Compute already expects a single result; this checks that it belongs to the floor and not to
    // the plain object.
    EXPECT_EQ(m_Generator.GetResults()[0]->object, m_Floor->GetID());
}

} // namespace
