/*
 * Checks the state a material keeps for itself: its defaults, the rule that links specular colour
 * to power, change notification, the packed state word and the parameter that belongs to an
 * effect. One material is created in a test render engine for each test and read back through its
 * getters and GetMaterialParams. Transparency changes are observed on the engine's render manager,
 * where a flag is cleared before a setter runs and read after it.
 */
#include "render/engine/ZMMaterial.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"

#include <gtest/gtest.h>

namespace {

class Material : public ::testing::Test {
protected:
    Material()
        : m_Material(static_cast<ZMMaterial *>(m_Engine.Context().CreateObject(ZMCID_MATERIAL, "M"))) {}

    // Must stay declared before m_Material: members are initialised in the order of declaration,
    // and the constructor creates the material in this engine's context.
    ZMTestRenderEngine m_Engine;
    ZMMaterial *m_Material;
};

// Compares component by component with a floating-point tolerance, so a mismatch is reported for
// the channel that differs.
void ExpectColor(const float iColor[4], float iR, float iG, float iB, float iA) {
    EXPECT_FLOAT_EQ(iColor[0], iR);
    EXPECT_FLOAT_EQ(iColor[1], iG);
    EXPECT_FLOAT_EQ(iColor[2], iB);
    EXPECT_FLOAT_EQ(iColor[3], iA);
}

} // namespace

TEST_F(Material, ANewMaterialHasTheDefaults) {
    ASSERT_NE(m_Material, nullptr);
    EXPECT_FALSE(m_Material->IsTwoSided());
    EXPECT_TRUE(m_Material->ZWriteEnabled());
    EXPECT_TRUE(m_Material->PerspectiveCorrectionEnabled());
    EXPECT_EQ(m_Material->GetZFunc(), YXCMP_LESSEQUAL);
    EXPECT_EQ(m_Material->GetAlphaFunc(), YXCMP_ALWAYS);
    EXPECT_FALSE(m_Material->AlphaBlendEnabled());
    EXPECT_FALSE(m_Material->AlphaTestEnabled());
    EXPECT_EQ(m_Material->GetEffect(), YXEFFECT_NONE);
    // The terms don't overlap: 4 << 14 is 0x10000 and 8 << 19 is 0x400000, which together with 0x2
    // and 0x4 gives 0x410006. Moving a field inside the word breaks this line even if all getters
    // still agree with their setters.
    EXPECT_EQ(m_Material->GetPackedState(), 0x2 | 0x4 | (4u << 14) | (8u << 19));
    const YxMaterialParams &params = m_Material->GetMaterialParams();
    ExpectColor(params.Diffuse, 0.7f, 0.7f, 0.7f, 1);
    ExpectColor(params.Ambient, 0.3f, 0.3f, 0.3f, 1);
    ExpectColor(params.Specular, 0, 0, 0, 1);
    ExpectColor(params.Emissive, 0, 0, 0, 1);
    EXPECT_EQ(params.SpecularPower, 0.0f);
    // GetSpecular returns the stored colour of 0.5, while the params above hold black, because the
    // power is 0 and the colour is not in use.
    EXPECT_FLOAT_EQ(m_Material->GetSpecular().r, 0.5f);
    EXPECT_EQ(m_Material->GetTextureBlendMode(), YXTEXTUREBLEND_MODULATEALPHA);
    EXPECT_EQ(m_Material->GetTextureMinMode(), YXTEXTUREFILTER_LINEARMIPLINEAR);
    EXPECT_EQ(m_Material->GetTextureMagMode(), YXTEXTUREFILTER_LINEAR);
    EXPECT_EQ(m_Material->GetSourceBlend(), YXBLEND_ONE);
    EXPECT_EQ(m_Material->GetDestBlend(), YXBLEND_ZERO);
    EXPECT_EQ(m_Material->GetShadeMode(), YXSHADE_GOURAUD);
    EXPECT_EQ(m_Material->GetFillMode(), YXFILL_SOLID);
    EXPECT_EQ(m_Material->GetTextureAddressMode(), YXTEXTURE_ADDRESSWRAP);
    EXPECT_EQ(m_Material->GetTexture(), nullptr);
}

// The material keeps two things apart: the colour that was set and the one in its params. With
// power 0 or 0.05 the params hold (0, 0, 0, 0). Power 10 brings out the colour (1, 0.5, 0.25, 1)
// set earlier, without setting it again. Further colours then pass straight through until the
// power returns to 0.
TEST_F(Material, TheSpecularColourIsInUseOnlyAboveTheMinimumPower) {
    m_Material->SetSpecular(YxColor(1, 0.5f, 0.25f, 1));
    ExpectColor(m_Material->GetMaterialParams().Specular, 0, 0, 0, 0);
    m_Material->SetPower(0.05f);
    SCOPED_TRACE("0.05 still counts as none");
    ExpectColor(m_Material->GetMaterialParams().Specular, 0, 0, 0, 0);
    m_Material->SetPower(10);
    ExpectColor(m_Material->GetMaterialParams().Specular, 1, 0.5f, 0.25f, 1);
    m_Material->SetSpecular(YxColor(0, 1, 0, 1));
    ExpectColor(m_Material->GetMaterialParams().Specular, 0, 1, 0, 1);
    m_Material->SetPower(0);
    ExpectColor(m_Material->GetMaterialParams().Specular, 0, 0, 0, 0);
}

TEST_F(Material, TransparencyChangesAreToldOnlyWhenAValueChanges) {
    ZMRenderManager *manager = m_Engine.Manager();
    // Cleared first so that the flag can tell only of the setters that follow.
    manager->SetTransparencyChanged(FALSE);
    // These three calls repeat the defaults, so no value changes and the manager must not be told.
    m_Material->SetDestBlend(YXBLEND_ZERO);
    m_Material->EnableAlphaBlend(FALSE);
    m_Material->EnableAlphaTest(FALSE);
    EXPECT_FALSE(manager->IsTransparencyChanged());
    // A new destination blend raises the flag even while blending is still disabled.
    m_Material->SetDestBlend(YXBLEND_INVSRCALPHA);
    EXPECT_TRUE(manager->IsTransparencyChanged());
    manager->SetTransparencyChanged(FALSE);
    m_Material->EnableAlphaBlend(TRUE);
    EXPECT_TRUE(manager->IsTransparencyChanged());
    EXPECT_TRUE(m_Material->IsAlphaTransparent());
    // Blending stays on with YXBLEND_INVSRCALPHA, so the alpha test alone turns the answer from
    // true to false.
    m_Material->EnableAlphaTest(TRUE);
    EXPECT_FALSE(m_Material->IsAlphaTransparent()) << "alpha test on";
}

TEST_F(Material, EverySetterStampsTheMaterial) {
    // Stamps are compared by order and not by value: each change has to give a larger stamp than
    // the one before.
    const DWORD before = m_Material->GetModificationStamp();
    m_Material->SetTwoSided(TRUE);
    const DWORD after = m_Material->GetModificationStamp();
    EXPECT_GT(after, before);
    EXPECT_TRUE(m_Material->IsTwoSided());
    m_Material->SetAlphaRef(128);
    EXPECT_GT(m_Material->GetModificationStamp(), after);
    EXPECT_EQ(m_Material->GetAlphaRef(), 128);
}

TEST_F(Material, FieldsOfThePackedWordStayApart) {
    m_Material->SetZFunc(YXCMP_GREATER);
    m_Material->SetAlphaFunc(YXCMP_NOTEQUAL);
    // 63 sets six bits in a row, so a field that is too narrow would cut the value, and a wrong
    // mask would disturb the compare functions set before it or the depth-write bit checked last.
    m_Material->SetEffect(YX_EFFECT(63));
    EXPECT_EQ(m_Material->GetZFunc(), YXCMP_GREATER);
    EXPECT_EQ(m_Material->GetAlphaFunc(), YXCMP_NOTEQUAL);
    EXPECT_EQ(m_Material->GetEffect(), YX_EFFECT(63));
    EXPECT_EQ(m_Material->GetEffectParameter(), nullptr) << "an unknown effect number reads as effect 0";
    EXPECT_TRUE(m_Material->ZWriteEnabled());
}

TEST_F(Material, TheEffectParameterFollowsTheEffect) {
    m_Material->SetEffect(YXEFFECT_TEXGEN);
    ZMParameter *parameter = m_Material->GetEffectParameter();
    ASSERT_NE(parameter, nullptr);
    EXPECT_STREQ(parameter->GetName(), "TexGen Type");
    EXPECT_EQ(parameter->GetGUID(), GUID_TEXGENEFFECT);
    // The ID is kept because the parameter is destroyed at the end of the test, when its pointer
    // is no longer usable.
    const ZM_ID id = parameter->GetID();

    m_Material->SetEffect(YXEFFECT_BUMPENV);
    // Going from one effect with a parameter to another reuses the object, so the pointer and ID
    // taken above remain valid. Name, type and default value all change with the effect.
    EXPECT_EQ(m_Material->GetEffectParameter(), parameter) << "kept, renamed and re-typed";
    EXPECT_STREQ(parameter->GetName(), "Params");
    EXPECT_EQ(parameter->GetGUID(), GUID_BUMPMAPPARAM);
    char text[128] = {};
    parameter->GetStringValue(text);
    EXPECT_STREQ(text, "0;Add;Reflect;NULL");

    // An effect without a parameter destroys the object instead of just detaching it, so the
    // context no longer finds its ID.
    m_Material->SetEffect(YXEFFECT_NONE);
    EXPECT_EQ(m_Material->GetEffectParameter(), nullptr);
    EXPECT_EQ(m_Engine.Context().GetObject(id), nullptr);
}
