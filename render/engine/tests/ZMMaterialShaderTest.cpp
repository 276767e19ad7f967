/*
 * Checks how a material holds its shader through a ZMShaderRecord: assignment by name or pointer,
 * parameter access, technique selection, drawing, saving and loading. The fixture supplies a
 * recording render context, and AddManager installs a shader manager in that context, which has to
 * happen before a name can be resolved. Tests then set the shader on a material and inspect the
 * record that GetShader returns, or the calls and states logged by SetAsCurrent. The persistence
 * tests go through a state chunk or a test file and look at what a second material in the same
 * context gets back.
 */
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMShaderManagerBase.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestFileLink.h"
#include "engine/testing/ZMTestShaderManager.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Every bit set, so that Save leaves out no part of the material on account of its flags.
constexpr ZMDWORD kAll = 0xFFFFFFFF;

class MaterialShader : public ::testing::Test {
protected:
    ZMContext &Context() { return m_Render.Context(); }
    ZMMaterial *NewMaterial() {
        return static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Material"));
    }
    // A manager with the shader "Glow": techniques "a" and "b", a float
    // "Amount" and an object "Target".
    ZMTestShader *AddManager() {
        // Has to run before SetShaderByName("Glow"): without a manager in the context the name
        // leads to no record, as the first test shows. The returned shader pointer lets a test
        // compare, rename or invalidate the shader that the manager works with.
        m_Manager = new ZMTestShaderManager(&Context());
        return m_Manager->AddShader(std::make_unique<ZMTestShader>(
            "Glow", std::vector<std::string>{"a", "b"},
            std::vector<ZMTestShader::Parameter>{{"Amount", GUID_FLOAT}, {"Target", GUID_3DENTITY}}));
    }
    // Keeps the record's own order, so comparing with {"Amount", "Target"} also checks that
    // parameters follow the order in which the shader declares them.
    static std::vector<std::string> ParameterNames(const ZMShaderRecord *iRecord) {
        std::vector<std::string> names;
        for (int i = 0; i < iRecord->m_Parameters.Size(); ++i)
            names.push_back(iRecord->m_Parameters[i]->GetName());
        return names;
    }

    ZMRecordingRenderContext m_Render;
    // Null until AddManager runs, since the first test needs a context without a manager.
    ZMTestShaderManager *m_Manager = nullptr;
};

} // namespace

TEST_F(MaterialShader, WithoutAShaderManagerANamedShaderLeavesNone) {
    ZMMaterial *material = NewMaterial();
    material->SetShaderByName("Glow");
    EXPECT_EQ(material->GetShader(), nullptr);
}

TEST_F(MaterialShader, ANamedShaderGetsAFreshRecordWithItsParameters) {
    ZMTestShader *shader = AddManager();
    ZMMaterial *material = NewMaterial();
    // A name the manager does not know is tried first, so the record seen later can come from the
    // second call alone.
    material->SetShaderByName("Missing");
    EXPECT_EQ(material->GetShader(), nullptr);
    material->SetShaderByName("Glow");
    ZMShaderRecord *record = material->GetShader();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_Shader, shader);
    // A fresh record has no technique: index -1 and an empty name, although the shader offers "a"
    // and "b".
    EXPECT_EQ(record->m_TechniqueIndex, -1);
    EXPECT_STREQ(record->m_TechniqueName.CStr(), "");
    EXPECT_FALSE(record->m_FirstFlag);
    EXPECT_EQ(record->m_SecondFlag, 0);
    EXPECT_EQ(ParameterNames(record), (std::vector<std::string>{"Amount", "Target"}));
    // Assigning the shader already in place must leave the record alone. A rebuild would lose the
    // values and technique stored in it, and would raise the build count above 1.
    material->SetShader(shader);
    EXPECT_EQ(material->GetShader(), record) << "the same shader keeps its record";
    EXPECT_EQ(shader->GetBuildCount(), 1);
}

TEST_F(MaterialShader, ShaderParametersAreReachedByName) {
    AddManager();
    ZMMaterial *material = NewMaterial();
    material->SetShaderByName("Glow");
    const float amount = 2.5f;
    EXPECT_TRUE(material->SetShaderParamValue("Amount", &amount));
    float read = 0;
    EXPECT_TRUE(material->GetShaderParamValue("Amount", &read));
    EXPECT_EQ(read, 2.5f);
    // Names match by exact case: "amount" does not reach "Amount", and the failure is reported by
    // the return value.
    EXPECT_FALSE(material->SetShaderParamValue("amount", &amount));
    EXPECT_FALSE(material->GetShaderParamValue("Missing", &read));
    // The object shares its name with the parameter, but the lookup goes by the parameter's name,
    // and the pointer comparison shows that the object itself comes back.
    ZMObject *target = Context().CreateObject(ZMCID_3DENTITY, "Target");
    EXPECT_TRUE(material->SetShaderParamObject("Target", target));
    EXPECT_EQ(material->GetShaderParamObject("Target"), target);
    EXPECT_EQ(material->GetShaderParamObject("Missing"), nullptr);
}

TEST_F(MaterialShader, RefreshingSelectsTheTechniqueOrNoneForAnUnusableShader) {
    ZMTestShader *shader = AddManager();
    ZMMaterial *material = NewMaterial();
    material->SetShader(shader);
    // Writing the name alone does not select anything; GetShader(TRUE) turns it into an index. In
    // {"a", "b"} the name "b" is at index 1.
    material->GetShader()->m_TechniqueName = "b";
    EXPECT_EQ(material->GetShader(TRUE)->m_TechniqueIndex, 1);
    // The record survives when its shader becomes invalid, but the next refresh drops the
    // selection to -1 even though the name is still "b".
    shader->SetValid(FALSE);
    EXPECT_EQ(material->GetShader(TRUE)->m_TechniqueIndex, -1);
}

TEST_F(MaterialShader, ASelectedTechniqueSetsNothingWhenMadeCurrent) {
    ZMTestShader *shader = AddManager();
    ZMMaterial *material = NewMaterial();
    material->SetShader(shader);
    // Clearing the log also empties the recorded render and stage states, so each check below sees
    // what one SetAsCurrent call set.
    m_Render.Log().Clear();
    EXPECT_TRUE(material->SetAsCurrent(m_Render.RenderContext()));
    EXPECT_EQ(m_Render.RenderStates().count(YXRENDERSTATE_CULLMODE), 1u)
        << "no technique: the material draws";
    // The index is written directly. A refresh would derive it from the technique name, which is
    // empty here. With an index of 0 or more the states are left to the shader, so SetAsCurrent
    // still succeeds but sends no state and no material.
    material->GetShader()->m_TechniqueIndex = 0;
    m_Render.Log().Clear();
    EXPECT_TRUE(material->SetAsCurrent(m_Render.RenderContext()));
    EXPECT_TRUE(m_Render.RenderStates().empty());
    EXPECT_TRUE(m_Render.StageStates().empty());
    EXPECT_EQ(m_Render.Log().Last("SetMaterial"), nullptr);
}

TEST_F(MaterialShader, TheRecordIsSavedAndLoadedBack) {
    AddManager();
    ZMMaterial *material = NewMaterial();
    material->SetShaderByName("Glow");
    ZMShaderRecord *record = material->GetShader();
    // The name is stored but no refresh follows, so the record being saved still has index -1. The
    // index 1 found after the load must therefore come from the name.
    record->m_TechniqueName = "b";
    record->m_FirstFlag = TRUE;
    record->m_SecondFlag = 3;
    // Save hands over a chunk that the caller has to free, hence the unique_ptr.
    std::unique_ptr<ZMStateChunk> chunk(material->Save(nullptr, kAll));
    ASSERT_NE(chunk, nullptr);
    // The chunk was just written, so it is switched to reading before the seek. The shader's name
    // is the first string in the section 0x20000.
    chunk->StartRead();
    ASSERT_TRUE(chunk->SeekIdentifier(0x20000));
    EXPECT_STREQ(chunk->ReadString().CStr(), "Glow");

    ZMMaterial *loaded = NewMaterial();
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    ZMShaderRecord *copy = loaded->GetShader();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_Shader, record->m_Shader);
    EXPECT_STREQ(copy->m_TechniqueName.CStr(), "b");
    EXPECT_EQ(copy->m_TechniqueIndex, 1) << "selected again after the load";
    EXPECT_TRUE(copy->m_FirstFlag);
    EXPECT_EQ(copy->m_SecondFlag, 3);
    // Both materials live in one context, so the loaded record refers to the very same parameter
    // objects and not to copies of them.
    ASSERT_EQ(copy->m_Parameters.Size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(copy->m_Parameters[i], record->m_Parameters[i]);
}

TEST_F(MaterialShader, AChunkWithoutShaderFreesTheRecord) {
    AddManager();
    // This material never had a shader, so its chunk carries none. Loading it over a material that
    // has one must clear the record rather than leave the old one in place.
    ZMMaterial *plain = NewMaterial();
    std::unique_ptr<ZMStateChunk> chunk(plain->Save(nullptr, kAll));
    ZMMaterial *material = NewMaterial();
    material->SetShaderByName("Glow");
    ASSERT_EQ(material->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(material->GetShader(), nullptr);
}

TEST_F(MaterialShader, ASavedShaderTheManagerNoLongerKnowsLoadsAsNone) {
    ZMTestShader *shader = AddManager();
    ZMMaterial *material = NewMaterial();
    material->SetShaderByName("Glow");
    std::unique_ptr<ZMStateChunk> chunk(material->Save(nullptr, kAll));
    // The chunk holds the name "Glow", which no shader of the manager answers to after the
    // renaming. The load still reports ZMERR_OK; the material simply ends up without a shader.
    shader->SetName("Renamed");
    ZMMaterial *loaded = NewMaterial();
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetShader(), nullptr);
}

TEST_F(MaterialShader, DeletingTheMaterialDestroysItsShaderParameters) {
    AddManager();
    ZMMaterial *material = NewMaterial();
    material->SetShaderByName("Glow");
    // IDs are gathered before the deletion because the parameter pointers can't be used
    // afterwards, while looking up an ID that is gone gives null.
    std::vector<ZM_ID> ids;
    for (int i = 0; i < material->GetShader()->m_Parameters.Size(); ++i)
        ids.push_back(material->GetShader()->m_Parameters[i]->GetID());
    ASSERT_EQ(ids.size(), 2u);
    Context().DestroyObject(material);
    for (ZM_ID id : ids)
        EXPECT_EQ(Context().GetObject(id), nullptr);
}

TEST_F(MaterialShader, ShaderParametersAndTheirTexturesAreSavedFirst) {
    ZMTestShaderManager *manager = new ZMTestShaderManager(&Context());
    ZMTestShader *shader = manager->AddShader(std::make_unique<ZMTestShader>(
        "Mapped", std::vector<std::string>{}, std::vector<ZMTestShader::Parameter>{{"Map", GUID_TEXTURE}}));
    ZMMaterial *material = NewMaterial();
    material->SetShader(shader);
    ZMObject *texture = Context().CreateObject(ZMCID_TEXTURE, "Texture");
    ASSERT_TRUE(material->SetShaderParamObject("Map", texture));
    ZMObject *parameter = material->GetShader()->m_Parameters[0];
    int whenSaving = 0;
    // The variable is bound to a local, so assigning whenSaving in the loop changes the setting at
    // once. It must be unbound before the function returns, or the manager would keep the address
    // of a dead variable.
    Context().GetVariableManager()->Bind("Shader/When Saving a TMO", &whenSaving, 0, 0, "");
    const struct {
        int setting;
        std::vector<ZMObject *> saved;
    } cases[] = {{0, {parameter, texture}}, {1, {parameter, texture}}, {2, {parameter}}};
    // Settings 0 and 1 save the parameter and then its texture; setting 2 saves the parameter
    // alone. A new file in each round keeps savedObjects from adding up across the cases.
    for (const auto &c : cases) {
        whenSaving = c.setting;
        ZMTestFileLink link;
        ZMTestFile file;
        material->PreSave(file.AsFile(), 0);
        EXPECT_EQ(file.savedObjects, c.saved) << "setting " << c.setting;
    }
    Context().GetVariableManager()->UnBind("Shader/When Saving a TMO");
}
