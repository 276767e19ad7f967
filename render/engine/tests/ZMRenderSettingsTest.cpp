/*
 * Checks the table of named render settings as the variable manager exposes it: order, defaults,
 * flags, texts, refused writes and saving. Each test gets its own engine from the fixture and
 * reaches settings by name through the variable manager. Several tests then read the structure
 * returned by the render manager's GetSettings(), which shows that a variable and its field hold
 * the same value. The saving test carries a chunk from one engine into a second one.
 */
#include "render/engine/ZMRenderSettings.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestFileLink.h"
#include "engine/testing/render/ZMTestRenderEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class RenderSettings : public ::testing::Test {
protected:
    // Fetched at each call because a test may replace m_Engine; a pointer kept across that would
    // belong to the destroyed engine.
    ZMVariableManager *Variables() { return m_Engine->Context().GetVariableManager(); }
    ZMVariable *Variable(const char *iName) { return Variables()->GetVariable(iName); }

    // Declared before m_Engine, so it is constructed first and destroyed last.
    ZMTestFileLink m_FileLink;
    std::unique_ptr<ZMTestRenderEngine> m_Engine = std::make_unique<ZMTestRenderEngine>();
};

} // namespace

TEST_F(RenderSettings, EverySettingIsBoundInTableOrder) {
    EXPECT_EQ(ZMGetRenderSettingCount(), 47);
    EXPECT_STREQ(ZMGetRenderSettingName(0), "Profiling/RenderStateCacheHit");
    EXPECT_STREQ(ZMGetRenderSettingName(46), "ZM2_3D/LinkLightMapTransparency");
    // Valid indices run from 0 to 46; the first one past the end gives null, not a name.
    EXPECT_EQ(ZMGetRenderSettingName(47), nullptr);
    for (int i = 0; i < ZMGetRenderSettingCount(); ++i)
        EXPECT_NE(Variable(ZMGetRenderSettingName(i)), nullptr) << ZMGetRenderSettingName(i);
}

TEST_F(RenderSettings, DefaultsAndFlags) {
    struct Row {
        const char *name;
        float value;
        ZMDWORD flags;
    };
    // Integer and float defaults share one float column. Even 135535 is held exactly, being far
    // below 2^24 = 16777216.
    const Row rows[] = {
        {"Points Cloud/VerticesPerVB", 135535, 0},
        {"ZM2_3D/VertexCache", 16, 0},
        {"ZM2_3D/DebugModeLineCount", 10, 0},
        {"ZM2_3D/SortTransparentObjects", 1, 0},
        {"ZM2_3D/UsePixelFog", 1, 0},
        {"ZM2_3D/TextureVideoFormat", 1, 12},
        {"ZM2_3D/SpriteVideoFormat", 1, 12},
        {"ZM2_3D/DX5LightingModel", 1, 12},
        {"ZM2_3D/Antialias", 0, 12},
        {"ZM2_3D/BitmapSystemCaching", 0, 12},
        {"Profiling/ProfilingHistogramRate", 1000, 0},
        {"Points Cloud/MaxTimeToFillVB", 50, 0},
        {"Points Cloud/DefaultPrecision", 5e-6f, 0},
        {"Points Cloud/MaxPointSize", 128, 0},
        {"Profiling/Average FPS", 0, 1},
        {"Profiling/RenderStateCacheMiss", 0, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ZMVariable *variable = Variable(row.name);
        ASSERT_NE(variable, nullptr);
        // Only the low four bits are compared. A row with 12 (8 + 4) wants both upper bits of the
        // four set and both lower ones clear.
        EXPECT_EQ(variable->GetFlags() & 0xF, row.flags);
        float value = 0;
        int integer = 0;
        // The argument's type picks the GetValue overload, so a float variable is read straight
        // into value and the other types go through integer.
        if (variable->GetType() == ZM_VARIABLE_FLOAT)
            Variables()->GetValue(row.name, value);
        else if (Variables()->GetValue(row.name, integer))
            value = float(integer);
        EXPECT_EQ(value, row.value);
    }
    EXPECT_EQ(m_Engine->Manager()->GetSettings().VerticesPerVB, 135535);
}

TEST_F(RenderSettings, AReadOnlySettingRefusesWrites) {
    EXPECT_EQ(Variables()->SetValue("Profiling/Average FPS", 60.0f), 0);
    EXPECT_EQ(Variables()->SetValueFromString("Profiling/Average FPS", "60"), 0);
    EXPECT_EQ(m_Engine->Manager()->GetSettings().AverageFps, 0.0f);
    // A writable setting returns 1, the contrast that gives the zeros above their meaning.
    EXPECT_EQ(Variables()->SetValue("ZM2_3D/ForceSoftware", 1), 1);
}

TEST_F(RenderSettings, ASettingSavedWhenChangedTravelsWithTheComposition) {
    ZMTestFile file;
    file.classCounts[ZMCID_LEVEL] = 1;
    std::unique_ptr<ZMStateChunk> unchanged(Variables()->SaveData(file.AsFile()));
    Variables()->SetValue("ZM2_3D/Antialias", 3);
    std::unique_ptr<ZMStateChunk> changed(Variables()->SaveData(file.AsFile()));
    ASSERT_NE(changed, nullptr);

    // The old engine is destroyed before the new one is built; assigning directly would have both
    // alive for a moment.
    m_Engine.reset();
    m_Engine = std::make_unique<ZMTestRenderEngine>();
    // 2 differs from both the default 0 and the saved 3, so the value read after each load tells
    // which chunk, if either, wrote the setting.
    Variables()->SetValue("ZM2_3D/Antialias", 2);
    // With nothing changed, SaveData may return no chunk at all; both outcomes are accepted as
    // long as the default does not overwrite the 2.
    if (unchanged) {
        EXPECT_EQ(Variables()->LoadData(unchanged.get(), file.AsFile()), ZMERR_OK);
    }
    EXPECT_EQ(m_Engine->Manager()->GetSettings().Antialias, 2) << "the default was not saved";
    EXPECT_EQ(Variables()->LoadData(changed.get(), file.AsFile()), ZMERR_OK);
    EXPECT_EQ(m_Engine->Manager()->GetSettings().Antialias, 3);
}

// Spelling, doubled spaces and trailing spaces are part of the expected texts, so tidying a
// description makes this test fail.
TEST_F(RenderSettings, TextsAreKeptExactly) {
    struct Row {
        const char *name;
        const char *description;
    };
    const Row rows[] = {
        {"ZM2_3D/SortTransparentObjects",
         "Transparents objects are sorted from back to front before being rendered"},
        {"ZM2_3D/DebugModeLineCount",
         "Number of lines displayed in Debug Mode (See ZM2_3D\\EnableDebugMode)."},
        {"ZM2_3D/DisableFilter", "Force the texture filtering to nearest (useful in software mode) "},
        {"ZM2_3D/DX5LightingModel", "Use the DX5 Lighting Model (usefull for back compatibility). Otherwise "
                                    "use the GL/DX7+ lighting model"},
        {"ZM2_3D/LinkLightMapTransparency", "Determines if transparent object's additionnal lightmap channel "
                                            "must be rendered in single pass to link "
                                            "base material and channel transparency"},
    };
    for (const Row &row : rows)
        EXPECT_STREQ(Variable(row.name)->GetDescription(), row.description) << row.name;
    const std::string vbl = Variable("ZM2_3D/ForceVBLRate")->GetDescription();
    EXPECT_NE(vbl.find("want to force a the frame rate"), std::string::npos);
    EXPECT_NE(vbl.find("devices\nand is dependant"), std::string::npos);
    const std::string formats = Variable("ZM2_3D/TextureVideoFormat")->GetRepresentation();
    // The semicolons at both ends pin whole entries, and show that entry 3 directly follows entry
    // 2.
    EXPECT_NE(formats.find(";2=32 bits RGB  888;3=24 bits RGB  888;"), std::string::npos);
    EXPECT_NE(formats.find(";9=_8_ARGB2222"), std::string::npos);
    EXPECT_STREQ(Variable("ZM2_3D/SpriteVideoFormat")->GetRepresentation(), formats.c_str());
    EXPECT_STREQ(Variable("ZM2_3D/ForceSoftware")->GetRepresentation(), "bool:");
}
