/*
 * Checks the render states, stage states and matrices a material sends when it becomes current,
 * using a recording driver that logs each rasterizer call instead of drawing. The fixture's
 * MakeCurrent empties the log, applies the material and copies the resulting states into two maps,
 * so a test sees only what that one call sent. Tests of the effect functions call them directly
 * and read the log themselves. Derived fixtures pass another driver script to show how the
 * capabilities change the outcome.
 */
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using StageKey = std::pair<DWORD, DWORD>;

// Stage states are DWORDs even where they hold a float, so expected floats are compared by their
// bit pattern. The memcpy is the well-defined way to get it.
DWORD Bits(float iValue) {
    DWORD bits;
    memcpy(&bits, &iValue, sizeof(bits));
    return bits;
}

class MaterialCurrent : public ::testing::Test {
protected:
    // Derived fixtures hand in their driver here, because the recording context takes its
    // capabilities when it is constructed.
    explicit MaterialCurrent(const ZMRecordingDriverScript &iDriver = ZMRecordingDriverScript())
        : m_Recording(iDriver) {}

    ZMMaterial *NewMaterial(const char *iName = "M") {
        return static_cast<ZMMaterial *>(m_Recording.Context().CreateObject(ZMCID_MATERIAL, iName));
    }
    ZM3dEntity *NewEntity(const char *iName) {
        return static_cast<ZM3dEntity *>(m_Recording.Context().CreateObject(ZMCID_3DENTITY, iName));
    }
    // A texture object made directly: the render engine does not create
    // textures through the context until they can draw.
    ZMTexture *NewTexture() {
        m_Textures.push_back(std::make_unique<ZMTexture>(&m_Recording.Context(), "T"));
        return m_Textures.back().get();
    }
    // Clearing comes first, or states of an earlier call would pass for this one's. To check that
    // a state was not sent, use count on the maps: the index operator gives 0 for an absent key
    // and also inserts it.
    void MakeCurrent(ZMMaterial *iMaterial, BOOL iLit = TRUE, int iStage = 0) {
        m_Recording.Log().Clear();
        EXPECT_TRUE(iMaterial->SetAsCurrent(m_Recording.RenderContext(), iLit, iStage));
        m_States = m_Recording.RenderStates();
        m_Stages = m_Recording.StageStates();
    }
    // Gives the latest call of that name, or null when there was none. The pointer leads into the
    // log, so it must not be used after the next MakeCurrent, which empties the log.
    const ZMRasterizerCall *Last(const char *iName) const {
        const ZMRasterizerCall *last = nullptr;
        for (const ZMRasterizerCall &call : m_Recording.Log().GetCalls())
            if (call.name == iName)
                last = &call;
        return last;
    }
    // The texture matrix the stage received last.
    YxMatrix TextureMatrix(int iStage) const {
        YxMatrix matrix;
        // Later calls overwrite earlier ones, so what remains is the matrix in force at the end.
        // Texture transforms are numbered upward from stage 0.
        for (const ZMRasterizerCall &call : m_Recording.Log().GetCalls())
            if (call.name == "SetTransformMatrix" && call.args[0] == DWORD(YXTRANSFORM_TEXTURE0 + iStage))
                matrix = call.matrix;
        return matrix;
    }

    ZMRecordingRenderContext m_Recording;
    std::vector<std::unique_ptr<ZMTexture>> m_Textures;
    std::map<DWORD, DWORD> m_States;
    std::map<StageKey, DWORD> m_Stages;
};

::testing::AssertionResult SameMatrix(const YxMatrix &a, const YxMatrix &b) {
    // The tolerance absorbs float rounding in products worked out along different paths. The first
    // entry that differs is reported by row and column, as in m31.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a[r][c] - b[r][c]) > 1e-5f)
                return ::testing::AssertionFailure()
                       << "m" << r << c << ": " << a[r][c] << " instead of " << b[r][c];
    return ::testing::AssertionSuccess();
}

TEST_F(MaterialCurrent, ANewMaterialDrawsOneSidedWithDepthWritesAndNoBlending) {
    ZMMaterial *material = NewMaterial();
    MakeCurrent(material);
    EXPECT_EQ(m_States[YXRENDERSTATE_CULLMODE], DWORD(YXCULL_CCW));
    EXPECT_EQ(m_States[YXRENDERSTATE_ZWRITEENABLE], 1u);
    EXPECT_EQ(m_States[YXRENDERSTATE_ZFUNC], DWORD(YXCMP_LESSEQUAL));
    EXPECT_EQ(m_States[YXRENDERSTATE_ALPHABLENDENABLE], 0u);
    EXPECT_EQ(m_States[YXRENDERSTATE_ALPHATESTENABLE], 0u);
    EXPECT_EQ(m_States[YXRENDERSTATE_SHADEMODE], DWORD(YXSHADE_GOURAUD));
    EXPECT_EQ(m_States[YXRENDERSTATE_FILLMODE], DWORD(YXFILL_SOLID));
    EXPECT_EQ(m_States[YXRENDERSTATE_SPECULARENABLE], 0u);
    // With blending off the factors are left out altogether, which is why this asks for count and
    // not for a value.
    EXPECT_EQ(m_States.count(YXRENDERSTATE_SRCBLEND), 0u);
    const ZMRasterizerCall *set = Last("SetMaterial");
    ASSERT_NE(set, nullptr);
    EXPECT_FLOAT_EQ(set->material.Diffuse[0], 0.7f);
    EXPECT_FLOAT_EQ(set->material.Diffuse[3], 1.0f);
    EXPECT_FLOAT_EQ(set->material.Ambient[1], 0.3f);
    // Without a texture the first stage modulates and draws nothing.
    EXPECT_EQ((m_Stages[{0, YXTSS_BLENDMODE}]), DWORD(YXTEXTUREBLEND_MODULATE));
    EXPECT_EQ((m_Stages[{0, YXTSS_TEXCOORDINDEX}]), 0u);
    // A texture index of 0 takes any earlier texture off the stage.
    const ZMRasterizerCall *texture = Last("SetTexture");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->args[0], 0u);

    // The same material again, unlit. MakeCurrent has emptied the log, so the SetMaterial call
    // seen above cannot satisfy the check by accident.
    MakeCurrent(material, FALSE);
    EXPECT_EQ(Last("SetMaterial"), nullptr) << "unlit: no colours";
    EXPECT_EQ(m_States.count(YXRENDERSTATE_SPECULARENABLE), 0u);
}

TEST_F(MaterialCurrent, TwoSidedAlphaTestAndBlending) {
    ZMMaterial *material = NewMaterial();
    material->SetTwoSided(TRUE);
    material->EnableAlphaTest(TRUE);
    material->SetAlphaFunc(YXCMP_GREATER);
    material->SetAlphaRef(40);
    material->EnableAlphaBlend(TRUE);
    material->SetSourceBlend(YXBLEND_SRCALPHA);
    material->SetDestBlend(YXBLEND_INVSRCALPHA);
    material->EnableZWrite(FALSE);
    material->SetZFunc(YXCMP_ALWAYS);
    MakeCurrent(material);
    EXPECT_EQ(m_States[YXRENDERSTATE_CULLMODE], DWORD(YXCULL_NONE));
    EXPECT_EQ(m_States[YXRENDERSTATE_ALPHATESTENABLE], 1u);
    EXPECT_EQ(m_States[YXRENDERSTATE_ALPHAFUNC], DWORD(YXCMP_GREATER));
    EXPECT_EQ(m_States[YXRENDERSTATE_ALPHAREF], 40u);
    EXPECT_EQ(m_States[YXRENDERSTATE_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(m_States[YXRENDERSTATE_SRCBLEND], DWORD(YXBLEND_SRCALPHA));
    EXPECT_EQ(m_States[YXRENDERSTATE_DESTBLEND], DWORD(YXBLEND_INVSRCALPHA));
    EXPECT_EQ(m_States[YXRENDERSTATE_ZWRITEENABLE], 0u);
    EXPECT_EQ(m_States[YXRENDERSTATE_ZFUNC], DWORD(YXCMP_ALWAYS));

    // On a later stage the blend factors are skipped, while the switch for blending itself is
    // still sent.
    MakeCurrent(material, TRUE, 1);
    EXPECT_EQ(m_States.count(YXRENDERSTATE_SRCBLEND), 0u) << "only the first stage sets the blend factors";
    EXPECT_EQ(m_States[YXRENDERSTATE_ALPHABLENDENABLE], 1u);
}

// The limit is exclusive: at exactly 0.05 specular is still off, at 0.06 it is on. When it is off,
// the colour sent to the driver is black as well, although the material keeps the 0.9 it was
// given.
TEST_F(MaterialCurrent, SpecularIsOnlyInUseAbovePowerFiveHundredths) {
    struct Case {
        float power;
        DWORD specular;
        float red;
    } cases[] = {{0.0f, 0, 0.0f}, {0.05f, 0, 0.0f}, {0.06f, 1, 0.9f}, {10.0f, 1, 0.9f}};
    for (const Case &c : cases) {
        ZMMaterial *material = NewMaterial();
        material->SetSpecular(YxColor(0.9f, 0.8f, 0.7f, 1.0f));
        material->SetPower(c.power);
        MakeCurrent(material);
        EXPECT_EQ(m_States[YXRENDERSTATE_SPECULARENABLE], c.specular) << c.power;
        EXPECT_FLOAT_EQ(Last("SetMaterial")->material.Specular[0], c.red) << c.power;
    }
}

TEST_F(MaterialCurrent, ATextureStageGetsItsFiltersAddressingAndPlainCoordinates) {
    ZMMaterial *material = NewMaterial();
    // Without a stage argument the texture goes into slot 0, yet the material is then made current
    // on stage 1; the stage is where it is bound, not which slot it comes from.
    material->SetTexture(NewTexture());
    material->SetTextureAddressMode(YXTEXTURE_ADDRESSMIRROR);
    material->SetTextureMagMode(YXTEXTUREFILTER_NEAREST);
    material->SetTextureBorderColor(0xFF112233);
    material->EnablePerpectiveCorrection(FALSE);
    MakeCurrent(material, TRUE, 1);
    // Coordinates default to the set with the stage's own number, here 1.
    EXPECT_EQ((m_Stages[{1, YXTSS_TEXCOORDINDEX}]), 1u);
    EXPECT_EQ((m_Stages[{1, YXTSS_TEXTURETRANSFORMFLAGS}]), 0u);
    EXPECT_EQ((m_Stages[{1, YXTSS_ADDRESSU}]), DWORD(YXTEXTURE_ADDRESSMIRROR));
    EXPECT_EQ((m_Stages[{1, YXTSS_ADDRESSV}]), DWORD(YXTEXTURE_ADDRESSMIRROR));
    EXPECT_EQ((m_Stages[{1, YXTSS_MAGFILTER}]), DWORD(YXTEXTUREFILTER_NEAREST));
    EXPECT_EQ((m_Stages[{1, YXTSS_MINFILTER}]), DWORD(YXTEXTUREFILTER_LINEARMIPLINEAR));
    EXPECT_EQ((m_Stages[{1, YXTSS_BORDERCOLOR}]), 0xFF112233u);
    EXPECT_EQ(m_Stages.count({1, YXTSS_BLENDMODE}), 0u) << "the blend mode belongs to the first stage";
    EXPECT_EQ(m_States[YXRENDERSTATE_TEXTUREPERSPECTIVE], 0u);
    // The identity is sent explicitly, so a matrix left over from generated coordinates does not
    // stay on the stage.
    EXPECT_TRUE(SameMatrix(TextureMatrix(1), YxMatrix::Identity()));

    MakeCurrent(material);
    EXPECT_EQ((m_Stages[{0, YXTSS_BLENDMODE}]), DWORD(YXTEXTUREBLEND_MODULATEALPHA));

    // The overrides are read first and written back with only texturing changed, so shading and
    // wireframe keep their settings.
    int shade = 0;
    BOOL texturing = TRUE, wireframe = FALSE;
    m_Recording.RenderContext()->GetRenderModeOverride(&shade, &texturing, &wireframe);
    m_Recording.RenderContext()->SetRenderModeOverride(shade, FALSE, wireframe);
    MakeCurrent(material, TRUE, 1);
    EXPECT_EQ(m_Stages.count({1, YXTSS_MAGFILTER}), 0u) << "texturing off: the stage is cleared";
    // The call was for stage 1, but with texturing off the first stage is still put back to plain
    // modulation.
    EXPECT_EQ((m_Stages[{0, YXTSS_BLENDMODE}]), DWORD(YXTEXTUREBLEND_MODULATE));
}

// The TexGen table with an entity as referential; the render context has no
// camera, whose world matrix is then the identity.
TEST_F(MaterialCurrent, TexGenValuesSetFlagsIndexAndTextureMatrix) {
    ZMMaterial *material = NewMaterial();
    ZM3dEntity *referential = NewEntity("R");
    // Three different coordinates and a scale other than 1 make a swapped axis, a lost translation
    // or a forgotten inverse visible in the matrices.
    referential->SetPosition(1.0f, 2.0f, 3.0f);
    referential->SetScale(2.0f, 2.0f, 2.0f);
    const YxMatrix world = referential->GetWorldMatrix();
    const YxMatrix inverse = referential->GetInverseWorldMatrix();
    // Vectors are rows here, so product(a, b) applies a first and then b. The sums are kept in
    // double and rounded once.
    auto product = [](const YxMatrix &a, const YxMatrix &b) {
        YxMatrix m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += double(a[r][k]) * b[k][c];
                m[r][c] = float(sum);
            }
        return m;
    };
    // Takes a world point into the referential's space, then maps -1..1 to 0..1 with v pointing
    // down: local (1, 1) gives u = 0.5 + 0.5 = 1 and v = -0.5 + 0.5 = 0. The offset is added after
    // the product, in the translation row, so the inverse does not scale it.
    YxMatrix planar = YxMatrix::Identity();
    planar[0][0] = 0.5f, planar[1][1] = -0.5f, planar[2][2] = 0.5f;
    planar = product(inverse, planar);
    planar[3][0] += 0.5f, planar[3][1] += 0.5f;
    // About 4.98, from half an angle of 0.2 radians. The 0.5 sits in the z row, so after a
    // division by z the result is c * x / z + 0.5, and a point on the axis lands in the middle of
    // the texture.
    const float c = 0.5f / std::tan(0.5f * 0.2f);
    YxMatrix project = YxMatrix::Identity();
    project[0][0] = c, project[1][1] = -c, project[2][0] = 0.5f, project[2][1] = 0.5f;
    project = product(inverse, project);
    // Plain texture coordinates have two components followed by an implied 1, so the translation
    // has to move up into the third row to take effect: here it becomes (1, 2, 1, 1).
    YxMatrix transform = world;
    transform[2] = YxVector4(world[3].x, world[3].y, 1.0f, world[3].w);
    // Cube lookups use directions, so the translation is dropped and only rotation and scale
    // remain.
    YxMatrix cube = world;
    cube[3] = YxVector4(0.0f, 0.0f, 0.0f, 1.0f);

    // The low half of index is a coordinate set: the stage's own number 2 in most rows, but set 0
    // for value 6 and set 7 for value 13, whatever the stage. The high half selects how
    // coordinates are generated and is 0 when the vertex's own are used.
    struct Case {
        int texGen;
        DWORD flags;
        DWORD index;
        YxMatrix matrix;
    } cases[] = {
        {0, 0, 2, YxMatrix::Identity()}, {1, 2, 2, transform},
        {4, 3, 0x20002, planar},         {5, 259, 0x20002, project},
        {6, 0, 0, YxMatrix::Identity()}, {13, 0, 7, YxMatrix::Identity()},
        {31, 3, 0x30002, cube},          {32, 3, 0x20002, cube},
        {33, 3, 0x10002, cube},
    };
    for (const Case &t : cases) {
        // The log is emptied for each row, so no value carries over from the row before.
        m_Recording.Log().Clear();
        EXPECT_EQ(material->ApplyTexGen(m_Recording.RenderContext(), t.texGen, referential, 2), 1u);
        m_Stages = m_Recording.StageStates();
        EXPECT_EQ((m_Stages[{2, YXTSS_TEXTURETRANSFORMFLAGS}]), t.flags) << t.texGen;
        EXPECT_EQ((m_Stages[{2, YXTSS_TEXCOORDINDEX}]), t.index) << t.texGen;
        EXPECT_TRUE(SameMatrix(TextureMatrix(2), t.matrix)) << t.texGen;
    }
    // A value outside the table must leave the stage alone, so the test counts calls and does not
    // look for defaults.
    m_Recording.Log().Clear();
    material->ApplyTexGen(m_Recording.RenderContext(), 20, referential, 2);
    EXPECT_EQ(m_Recording.Log().Count("SetTextureStageState"), 0) << "outside the table nothing changes";
}

TEST_F(MaterialCurrent, ReflectLooksFromTheReferentialTowardTheObjectDrawn) {
    ZMMaterial *material = NewMaterial();
    ZM3dEntity *referential = NewEntity("R");
    referential->SetPosition(0.0f, 0.0f, -4.0f);
    YxMatrix objectWorld = YxMatrix::Identity();
    // ApplyTexGen is given no drawn object; it learns the object's place from the rasterizer's
    // world transform, so this has to be set before the call.
    m_Recording.Rasterizer()->SetTransformMatrix(YXTRANSFORM_WORLD, objectWorld);
    material->ApplyTexGen(m_Recording.RenderContext(), 2, referential, 0);
    // w = +z from the referential to the object, g = +y, rows (g x w, g, w) = identity.
    YxMatrix expected = YxMatrix::Identity();
    // The v axis is turned downward and the origin moved to the middle of the texture, so a zero
    // direction maps to (0.5, 0.5).
    expected[1][1] = -1.0f;
    expected[3] = YxVector4(0.5f, 0.5f, 0.0f, 1.0f);
    EXPECT_TRUE(SameMatrix(TextureMatrix(0), expected));
    EXPECT_EQ((m_Recording.StageStates()[{0, YXTSS_TEXCOORDINDEX}]), 0x30000u);
}

// OpenGL drivers without texture combining draw combine effects as a
// single texture: the effect sets nothing and the plain stage follows.
ZMRecordingDriverScript OpenGLDriver(DWORD iRasterizerCaps) {
    ZMRecordingDriverScript driver;
    driver.caps2D.Family = 1;
    // The two OpenGL fixtures differ only in this value: 0 for a driver without texture combining,
    // 0x8000 for one that has it. Four stages are offered in both, so the stage count is not what
    // causes the fallback.
    driver.caps3D.RasterizerCaps = iRasterizerCaps;
    driver.caps3D.MaxNumberTextureStage = 4;
    return driver;
}

class MaterialCurrentOpenGL : public MaterialCurrent {
protected:
    MaterialCurrentOpenGL() : MaterialCurrent(OpenGLDriver(0)) {}
};

TEST_F(MaterialCurrentOpenGL, CombineBumpAndDot3FallBackToOneTexture) {
    for (YX_EFFECT effect : {YXEFFECT_2TEXTURES, YXEFFECT_BUMPENV, YXEFFECT_DP3}) {
        ZMMaterial *material = NewMaterial();
        material->SetTexture(0, NewTexture());
        material->SetTexture(1, NewTexture());
        material->SetEffect(effect);
        ZM2_3D::ZMRenderContext *context = m_Recording.RenderContext();
        // Each effect function is first called directly, to see that it returns 0 for nothing
        // done. MakeCurrent then shows the ordinary single-texture setup taking over.
        const DWORD done = effect == YXEFFECT_2TEXTURES ? material->ApplyCombineEffect(context, 0)
                           : effect == YXEFFECT_BUMPENV ? material->ApplyBumpEffect(context)
                                                        : material->ApplyDP3Effect(context, 0);
        EXPECT_EQ(done, 0u) << effect;
        MakeCurrent(material);
        EXPECT_EQ((m_Stages[{0, YXTSS_TEXCOORDINDEX}]), 0u) << effect;
        // Texture 1 is set on the material, so an untouched second stage shows that the effect was
        // really skipped.
        EXPECT_EQ(m_Stages.count({1, YXTSS_COLOROP}), 0u) << effect << ": no second stage";
        EXPECT_EQ((m_Stages[{0, YXTSS_BLENDMODE}]), DWORD(YXTEXTUREBLEND_MODULATEALPHA)) << effect;
    }
}

class MaterialCurrentCombining : public MaterialCurrent {
protected:
    MaterialCurrentCombining() : MaterialCurrent(OpenGLDriver(0x8000)) {}
};

TEST_F(MaterialCurrentCombining, CombineEffectDisablesStagesWithoutTheirTexture) {
    ZMMaterial *material = NewMaterial();
    material->SetTexture(0, NewTexture());
    material->SetEffect(YXEFFECT_2TEXTURES);
    MakeCurrent(material);
    // Only texture 0 exists. The following stages are switched off explicitly, since a stage left
    // from an earlier material would otherwise go on combining.
    EXPECT_EQ((m_Stages[{1, YXTSS_COLOROP}]), DWORD(YXTOP_DISABLE));
    EXPECT_EQ((m_Stages[{2, YXTSS_COLOROP}]), DWORD(YXTOP_DISABLE));
    EXPECT_EQ((m_Stages[{0, YXTSS_TEXCOORDINDEX}]), 0u);
}

TEST_F(MaterialCurrent, BumpEffectUsesTheAmplitudeOnTheBumpStage) {
    ZMMaterial *material = NewMaterial();
    material->SetTexture(0, NewTexture());
    material->SetTexture(1, NewTexture());
    material->SetEffect(YXEFFECT_BUMPENV);
    ASSERT_NE(material->GetEffectParameter(), nullptr);
    // The fields are separated by semicolons and the first is the amplitude. It is added to 2, so
    // 0.5 becomes 2.5 on the diagonal of the bump matrix, with zeros beside it.
    material->GetEffectParameter()->SetStringValue("0.5;Add;Reflect;NULL");
    MakeCurrent(material);
    EXPECT_EQ((m_Stages[{1, YXTSS_COLOROP}]), DWORD(YXTOP_BUMPENVMAP));
    EXPECT_EQ((m_Stages[{1, YXTSS_BUMPENVMAT00}]), Bits(2.5f)) << "2 + the parameter's amplitude";
    EXPECT_EQ((m_Stages[{1, YXTSS_BUMPENVMAT11}]), Bits(2.5f));
    EXPECT_EQ((m_Stages[{1, YXTSS_BUMPENVMAT01}]), Bits(0.0f));
    EXPECT_EQ((m_Stages[{2, YXTSS_COLOROP}]), DWORD(YXTOP_DISABLE)) << "no environment texture";
}

TEST_F(MaterialCurrent, Dot3PacksTheLightDirectionIntoTheTextureFactor) {
    ZMMaterial *material = NewMaterial();
    material->SetTexture(0, NewTexture());
    material->SetTexture(1, NewTexture());
    material->SetEffect(YXEFFECT_DP3);
    ZM3dEntity *source = NewEntity("Source");
    source->SetPosition(0.0f, 0.0f, -10.0f);
    ASSERT_NE(material->GetEffectParameter(), nullptr);
    // The parameter holds the entity's ID and not its pointer, so the address of an ID is passed.
    ZM_ID id = source->GetID();
    material->GetEffectParameter()->SetValue(&id);
    // Puts the drawn object at the origin. With the source at z = -10 the normalized direction is
    // exactly (0, 0, 1).
    m_Recording.Rasterizer()->SetTransformMatrix(YXTRANSFORM_WORLD, YxMatrix::Identity());
    MakeCurrent(material);
    // Without a light the direction runs from the source to the object:
    // (0, 0, 1), packed (x, -z, -y) = (0, -1, 0).
    auto channel = [](float v) { return DWORD(int(v * 127.0f + 128.0f)) & 0xFF; };
    EXPECT_EQ(m_States[YXRENDERSTATE_TEXTUREFACTOR],
              0xFF000000u | channel(0) << 16 | channel(-1) << 8 | channel(0));
    // The first stage takes the dot product with the texture factor, which is why the packed light
    // direction has to be there; the second stage then modulates that result.
    EXPECT_EQ((m_Stages[{0, YXTSS_COLOROP}]), DWORD(YXTOP_DOTPRODUCT3));
    EXPECT_EQ((m_Stages[{0, YXTSS_COLORARG2}]), DWORD(YXTA_TFACTOR));
    EXPECT_EQ((m_Stages[{1, YXTSS_COLOROP}]), DWORD(YXTOP_MODULATE));
}

} // namespace
