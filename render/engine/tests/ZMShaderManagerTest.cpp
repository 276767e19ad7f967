// The shader manager base over real lights, materials and parameter types.
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMShaderManagerBase.h"
#include "engine/testing/ZMTestShaderManager.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMLight.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Sets up a shader manager over a recording context and one object to measure from. The object
// stays at the origin and lights are placed along x, so a light's distance is the absolute value
// of its x.
class ShaderManager : public ::testing::Test {
protected:
    ShaderManager() : m_Manager(new ZMTestShaderManager(&Context())) {
        m_Object = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Object"));
    }

    ZMContext &Context() { return m_Render.Context(); }
    // Visible, active and seen by the render context unless told otherwise.
    ZMLight *NewLight(float iX, BOOL iVisible = TRUE, BOOL iActive = TRUE, BOOL iAttached = TRUE) {
        auto *light = static_cast<ZMLight *>(Context().CreateObject(ZMCID_LIGHT, "Light"));
        light->SetPosition(iX, 0, 0);
        light->Show(iVisible ? ZMSHOW : ZMHIDE);
        light->Active(iActive);
        if (iAttached)
            m_Render.RenderContext()->AddObject(light);
        return light;
    }
    // Copies the ids out, so a result can be compared as a whole and doesn't refer to the
    // manager's list.
    std::vector<ZM_ID> Nearest(int iMaxCount, BOOL iSort) {
        const XArray<ZMLightDistance> &lights = m_Manager->GetNearestLights(m_Object, iMaxCount, iSort);
        std::vector<ZM_ID> ids;
        for (int i = 0; i < lights.Size(); ++i)
            ids.push_back(lights[i].light);
        return ids;
    }
    ZMMaterial *NewMaterial() {
        return static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Material"));
    }

    // Must stay ahead of m_Manager: members are initialised in the order they are declared, and
    // the manager's initialiser already calls Context().
    ZMRecordingRenderContext m_Render;
    // The context's.
    ZMTestShaderManager *m_Manager;
    ZM3dEntity *m_Object;
};

} // namespace

// The three lights that fail one condition each sit at distance 1, so if let through they would
// come first. The far light is created before the near one, so the sorting shows.
TEST_F(ShaderManager, NearestLightsAreTheVisibleActiveLightsOfTheRenderContextNearestFirst) {
    ZMLight *far = NewLight(5);
    NewLight(1, FALSE);
    NewLight(1, TRUE, FALSE);
    NewLight(1, TRUE, TRUE, FALSE);
    ZMLight *near = NewLight(-2);
    const XArray<ZMLightDistance> &lights = m_Manager->GetNearestLights(m_Object, 8, TRUE);
    ASSERT_EQ(lights.Size(), 2);
    EXPECT_EQ(lights[0].light, near->GetID());
    EXPECT_FLOAT_EQ(lights[0].distance, 2.0f);
    EXPECT_EQ(lights[1].light, far->GetID());
    EXPECT_FLOAT_EQ(lights[1].distance, 5.0f);
}

// Created farthest first: stopping after two candidates would give the lights at 4 and 3 in place
// of 1 and 2.
TEST_F(ShaderManager, SortedNearestLightsKeepTheNearestOfAllCandidates) {
    std::vector<ZMLight *> lights;
    for (float x : {4.0f, 3.0f, 2.0f, 1.0f})
        lights.push_back(NewLight(x));
    EXPECT_EQ(Nearest(2, TRUE), (std::vector<ZM_ID>{lights[3]->GetID(), lights[2]->GetID()}));
}

TEST_F(ShaderManager, UnsortedNearestLightsAreTheFirstCandidates) {
    std::vector<ZMLight *> lights;
    for (float x : {4.0f, 3.0f, 2.0f})
        lights.push_back(NewLight(x));
    EXPECT_EQ(Nearest(2, FALSE), (std::vector<ZM_ID>{lights[0]->GetID(), lights[1]->GetID()}));
}

TEST_F(ShaderManager, ARefillOfAPartlyFilledListListsNoLightTwice) {
    ZMLight *light = NewLight(3);
    EXPECT_EQ(Nearest(4, TRUE), (std::vector<ZM_ID>{light->GetID()}));
    // The first call left one light in a list with room for four; this one must not add it again.
    EXPECT_EQ(Nearest(4, TRUE), (std::vector<ZM_ID>{light->GetID()}));
}

TEST_F(ShaderManager, TheCacheIsDroppedWhenTheObjectCountChanges) {
    ZMLight *a = NewLight(1);
    ZMLight *b = NewLight(2);
    EXPECT_EQ(Nearest(1, TRUE), (std::vector<ZM_ID>{a->GetID()}));
    // Moves a from 1 to 9, past b at 2, without changing the object count, so the cached answer
    // stays until an object is created. That object needn't be a light.
    a->SetPosition(9, 0, 0);
    EXPECT_EQ(Nearest(1, TRUE), (std::vector<ZM_ID>{a->GetID()})) << "kept while the object count stays";
    Context().CreateObject(ZMCID_3DENTITY, "Other");
    EXPECT_EQ(Nearest(1, TRUE), (std::vector<ZM_ID>{b->GetID()}));
}

TEST_F(ShaderManager, TheTechniqueEnumIsHiddenAndDeclaredAgainOnASecondCall) {
    ZMParameterManager *parameters = ZMGetParameterManager(&Context());
    ZMTestShader first("S", {"a", "b"});
    m_Manager->RegisterTechniqueEnum(&first);
    const int type = parameters->GuidToType(ZM_TECHNIQUE_ENUM_GUID);
    // Fatal here and on the description below, as the lines after can't work with a negative type
    // or a null description.
    ASSERT_GE(type, 0);
    EXPECT_STREQ(parameters->TypeToName(type), "Technique");
    EXPECT_FALSE(parameters->IsTypeVisible(type));
    ASSERT_NE(parameters->GetEnumDescByType(type), nullptr);
    EXPECT_STREQ(parameters->GetEnumDescByType(type)->GetDeclaration().CStr(), "a=0,b=1");

    ZMTestShader second("T", {"x", "y", "z"});
    m_Manager->RegisterTechniqueEnum(&second);
    EXPECT_EQ(parameters->GuidToType(ZM_TECHNIQUE_ENUM_GUID), type);
    EXPECT_STREQ(parameters->GetEnumDescByType(type)->GetDeclaration().CStr(), "x=0,y=1,z=2");
    // A null shader leaves the last declaration in place.
    m_Manager->RegisterTechniqueEnum(nullptr);
    EXPECT_STREQ(parameters->GetEnumDescByType(type)->GetDeclaration().CStr(), "x=0,y=1,z=2");
}

TEST_F(ShaderManager, RefreshingAShaderRestartsItsMaterialsAtTechniqueZero) {
    ZMTestShader *shader =
        m_Manager->AddShader(std::make_unique<ZMTestShader>("S", std::vector<std::string>{"a"}));
    ZMTestShader *other =
        m_Manager->AddShader(std::make_unique<ZMTestShader>("T", std::vector<std::string>{"a"}));
    ZMMaterial *users[2] = {NewMaterial(), NewMaterial()};
    ZMMaterial *bystander = NewMaterial();
    for (ZMMaterial *material : users)
        material->SetShader(shader);
    bystander->SetShader(other);
    // A material with no shader, which the refresh has to pass over.
    NewMaterial();
    m_Manager->RefreshMaterialsUsingShader(shader);
    for (ZMMaterial *material : users)
        EXPECT_EQ(material->GetShader()->m_TechniqueIndex, 0);
    EXPECT_EQ(shader->GetSelectCount(), 2);
    // Four builds for two users make two per material; the unusable shader of the next test gets
    // one for its single material.
    EXPECT_EQ(shader->GetBuildCount(), 4);
    // -1 is what the index holds after SetShader alone, so the 0 on the users comes from the
    // refresh.
    EXPECT_EQ(bystander->GetShader()->m_TechniqueIndex, -1);
    EXPECT_EQ(other->GetSelectCount(), 0);
}

TEST_F(ShaderManager, AnUnusableShaderIsOnlyResetToTechniqueZero) {
    ZMTestShader *shader =
        m_Manager->AddShader(std::make_unique<ZMTestShader>("S", std::vector<std::string>{}));
    ZMMaterial *material = NewMaterial();
    material->SetShader(shader);
    // Made invalid after it is assigned, so the material already uses it when the refresh runs.
    // The index still becomes 0, but no technique is selected.
    shader->SetValid(FALSE);
    m_Manager->RefreshMaterialsUsingShader(shader);
    EXPECT_EQ(material->GetShader()->m_TechniqueIndex, 0);
    EXPECT_EQ(shader->GetSelectCount(), 0);
    EXPECT_EQ(shader->GetBuildCount(), 1);
}
