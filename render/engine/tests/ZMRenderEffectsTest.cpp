/*
 * Checks the table of material effects in the render manager and the parameter types registered
 * along with it. The tests read descriptions by number, then look up the matching types by GUID in
 * the parameter manager of the same context. The two sides depend on each other: the effect enum
 * is built from the names in the table, and the default strings of the table must parse as values
 * of the registered types.
 */
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test gets its own engine, so an effect added in one test does not change the count seen by
// another.
class RenderEffects : public ::testing::Test {
protected:
    ZMRenderManager *Manager() { return m_Engine.Manager(); }
    ZMParameterManager *Types() { return ZMGetParameterManager(&m_Engine.Context()); }

    ZMTestRenderEngine m_Engine;
};

int IntMember(const ZMStructHelper &iValue, int iIndex) {
    // Starts at -1, because 0 is a valid answer and a read that wrote nothing must not pass for
    // it.
    int value = -1;
    iValue.GetMember(iIndex)->GetValue(&value);
    return value;
}

} // namespace

TEST_F(RenderEffects, TheTableHoldsTheSevenEffects) {
    ASSERT_EQ(Manager()->GetEffectCount(), 7);
    const ZMEffectDescription &none = Manager()->GetEffectDescription(0);
    EXPECT_STREQ(none.Name.CStr(), "None");
    EXPECT_TRUE(none.ParameterType.IsNull());
    // The number stored in an effect must equal its place in the table, as the effect enum offers
    // these numbers as its values.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Manager()->GetEffectDescription(i).Index, i);
    const ZMEffectDescription &bump = Manager()->GetEffectDescription(3);
    EXPECT_STREQ(bump.Name.CStr(), "Environment Bump Map");
    EXPECT_STREQ(bump.PreviewImage.CStr(), "Effect_BumpMapSmooth.jpg");
    EXPECT_EQ(bump.TextureCount, 2);
    EXPECT_EQ(bump.RequiredTextureCount, 2);
    EXPECT_STREQ(bump.Texture2Description.CStr(), "Env. Texture");
    EXPECT_EQ(bump.ParameterType, GUID_BUMPMAPPARAM);
    // One part for each of the four members of the bump map type, in their order.
    EXPECT_STREQ(bump.ParameterDefault.CStr(), "0;Add;Reflect;NULL");
    EXPECT_EQ(Manager()->GetEffectDescription(4).ParameterType, ZMGUID(0x4B6D412F, 0x5D1E1416));
    EXPECT_EQ(Manager()->GetEffectDescription(4).SetupCallback, nullptr);
}

TEST_F(RenderEffects, AnEffectNumberOutsideTheTableGivesTheFirstEffect) {
    // One below the table, the first number past its end and two far outside. Comparing addresses
    // shows that the first entry itself is returned.
    for (int index : {-1, 7, 63, 1000})
        EXPECT_EQ(&Manager()->GetEffectDescription(index), &Manager()->GetEffectDescription(0)) << index;
}

TEST_F(RenderEffects, AddEffectNumbersTheCopy) {
    ZMEffectDescription extra;
    // The number set by the caller is ignored: the seven effects take 0 to 6, so the new one
    // becomes 7, both as the return value and as the Index in the table.
    extra.Index = 99;
    extra.Name = "Extra";
    EXPECT_EQ(Manager()->AddEffect(extra), 7);
    EXPECT_EQ(Manager()->GetEffectDescription(7).Index, 7);
    EXPECT_STREQ(Manager()->GetEffectDescription(7).Name.CStr(), "Extra");
}

// The texts are compared as they stand, odd spellings and missing spaces included, so correcting
// one of them in the table makes this test fail.
TEST_F(RenderEffects, DescriptionsKeepTheirLineBreaksAndSpellings) {
    const std::string texGen = Manager()->GetEffectDescription(1).Description.CStr();
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // "starts with".
    EXPECT_EQ(texGen.rfind("Generate texture coordinates.\r\nThe mapping parameter", 0), 0u);
    EXPECT_NE(texGen.find("It use the current viewpoint as referential"), std::string::npos);
    const std::string withReferential = Manager()->GetEffectDescription(2).Description.CStr();
    EXPECT_NE(withReferential.find("simulate a reflection .\r\n"), std::string::npos);
    EXPECT_NE(withReferential.find("an additionnal referential"), std::string::npos);
    EXPECT_EQ(withReferential.substr(withReferential.size() - 2), "\r\n");
    EXPECT_NE(std::string(Manager()->GetEffectDescription(3).Description.CStr()).find("reducedby an offset"),
              std::string::npos);
    EXPECT_STREQ(Manager()->GetEffectDescription(6).Description.CStr(),
                 "Effect similar than the Combine 2 Textures except than it will work on 3.\r\n");
    EXPECT_STREQ(Manager()->GetEffectDescription(0).Description.CStr(), "");
}

TEST_F(RenderEffects, TheEffectEnumIsBuiltFromTheTable) {
    const int type = Types()->GuidToType(GUID_MATERIALEFFECT);
    ZMEnumDesc *effects = Types()->GetEnumDescByType(type);
    ASSERT_NE(effects, nullptr);
    EXPECT_STREQ(Types()->TypeToName(type), "Material Effect");
    // Each entry is the name and number of an effect, so renaming or moving one in the table
    // changes this text.
    EXPECT_STREQ(
        effects->GetDeclaration().CStr(),
        "None=0,TexGen=1,TexGen with referential=2,Environment Bump Map=3,Floor DotProduct3 Lighting=4,"
        "Combine 2 Textures=5,Combine 3 Textures=6");
}

TEST_F(RenderEffects, TypesRegisterInOrderWithTheEnumsHidden) {
    const ZMGUID order[] = {GUID_MATERIALEFFECT, GUID_TEXGENEFFECT, GUID_TEXCOMBINE,  GUID_TEXGENREFEFFECT,
                            GUID_COMBINE2TEX,    GUID_COMBINE3TEX,  GUID_BUMPMAPPARAM};
    // The type numbers must rise strictly, which also rules out two GUIDs sharing one type. From
    // -1 the first may be 0. The first three are the hidden enums, the remaining four are visible.
    int previous = -1;
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const int type = Types()->GuidToType(order[i]);
        ASSERT_GE(type, 0);
        EXPECT_GT(type, previous);
        previous = type;
        EXPECT_EQ(Types()->IsTypeVisible(type), i >= 3) << "only the enums are hidden";
    }
    EXPECT_STREQ(Types()->GuidToName(GUID_TEXGENREFEFFECT), "Tex coords gen+Referential");
    ZMStructDesc *bump = Types()->GetStructDescByType(Types()->GuidToType(GUID_BUMPMAPPARAM));
    ASSERT_NE(bump, nullptr);
    ASSERT_EQ(bump->GetCount(), 4);
    EXPECT_STREQ(bump->m_Names[1].CStr(), "EnvMap Combine");
    EXPECT_EQ(bump->m_Guids[0], GUID_FLOAT);
    EXPECT_EQ(bump->m_Guids[3], GUID_3DENTITY);
    ZMStructDesc *three = Types()->GetStructDescByType(Types()->GuidToType(GUID_COMBINE3TEX));
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->GetCount(), 6);
    EXPECT_STREQ(three->m_Names[5].CStr(), "Ref2");
}

TEST_F(RenderEffects, TheDefaultsParseAsValuesOfTheirTypes) {
    ZMContext &context = m_Engine.Context();
    ZMParameterOut *bump = context.CreateParameterOut("Params", GUID_BUMPMAPPARAM);
    ASSERT_NE(bump, nullptr);
    // Each part between semicolons fills one member, and the names of enum values become numbers:
    // "Add" gives 7 and "Reflect" gives 2.
    EXPECT_EQ(bump->SetStringValue("0;Add;Reflect;NULL"), ZMERR_OK);
    ZMStructHelper members(bump);
    ASSERT_EQ(members.GetMemberCount(), 4);
    float amplitude = -1;
    members.GetMember(0)->GetValue(&amplitude);
    EXPECT_EQ(amplitude, 0.0f);
    EXPECT_EQ(IntMember(members, 1), 7) << "Add";
    EXPECT_EQ(IntMember(members, 2), 2) << "Reflect";
    // This member is an entity reference, and reading it as an int gives 0 for "NULL".
    EXPECT_EQ(IntMember(members, 3), 0) << "no referential";

    ZMParameterOut *texGen = context.CreateParameterOut("TexGen Params", GUID_TEXGENREFEFFECT);
    EXPECT_EQ(texGen->SetStringValue("Reflect;NULL"), ZMERR_OK);
    ZMStructHelper texGenMembers(texGen);
    EXPECT_EQ(IntMember(texGenMembers, 0), 2);
    EXPECT_EQ(IntMember(texGenMembers, 1), 0);
}
