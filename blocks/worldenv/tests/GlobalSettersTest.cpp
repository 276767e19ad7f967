// The five setters in graphs on the recording render context: ambient
// light, background colour, material and image, and the fog of either
// version as loading chooses it.

#include "blocks/worldenv/WorldEnvLibrary.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs each setter block in its own graph on a recording render context, then checks what reached
// that context or its background material. A test names the block, sets its inputs, fires input 0
// with Frame and expects the output "Out". The fog test also sets the block's version and sends
// the load callback first, since loading picks the function that will run. The enumerators are the
// fog block's input positions, so their order must match the declaration's.
enum { kFogMode, kFogStart, kFogEnd, kFogDensity, kFogColor };
// The same values serve as the mode input and as the expected GetFogMode result, so the table can
// show an older block turning an input of 1 into 3.
constexpr int kNone = 0, kExponential = 1, kLinear = 3;

class GlobalSetters : public ::testing::Test {
protected:
    // The graph is built on the fixture's context. Tests keep it in a local variable, so it is
    // destroyed before m_Kit.
    std::unique_ptr<ZMBlockGraph> Graph(const char *iName) {
        return std::make_unique<ZMBlockGraph>(m_Kit.Context(), iName);
    }
    ZM2_3D::ZMRenderContext *Render() { return m_Kit.RenderContext(); }
    ZMMaterial *Background() { return Render()->GetBackgroundMaterial(); }
    // The cast is unchecked, so the class id passed to CreateObject has to match the returned
    // type.
    ZMMaterial *Material(const char *iName) {
        return static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, iName));
    }
    ZMTexture *Texture(const char *iName) {
        return static_cast<ZMTexture *>(m_Kit.Context().CreateObject(ZMCID_TEXTURE, iName));
    }

    // GoogleTest makes a new fixture for each test, so render settings do not carry over between
    // tests. Inside one test they do, as between the rows of the fog table.
    ZMBlockTestContext m_Kit{
        {.modules = {{"WorldEnv", 1, WorldEnv::ZMGetPluginInfo, WorldEnv::RegisterBehaviorDeclarations}},
         .render = ZMBlockTestRender::Recording}};
};

TEST_F(GlobalSetters, AmbientLightTakesTheColoursRedGreenAndBlue) {
    auto graph = Graph("Set Ambient Light Color");
    // Alpha goes in as 0.1 and is expected back as 1, so the input's alpha must not reach the
    // ambient light.
    graph->SetInput(0, YxColor(0.2f, 0.4f, 0.6f, 0.1f));
    EXPECT_EQ(graph->Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(Render()->GetAmbientLight(), YxColor(0.2f, 0.4f, 0.6f, 1.0f).GetRGBA());
}

TEST_F(GlobalSetters, BackgroundColourAndImageGoToTheBackgroundMaterial) {
    ASSERT_NE(Background(), nullptr);
    auto colour = Graph("Set Background Color");
    colour->SetInput(0, YxColor(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(colour->Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(Background()->GetDiffuse().GetRGBA(), YxColor(0.5f, 0.25f, 1.0f, 1.0f).GetRGBA());

    ZMTexture *sky = Texture("Sky");
    auto image = Graph("Set Background Image");
    image->SetObject(image->Block(), 0, sky);
    EXPECT_EQ(image->Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(Background()->GetTexture(0), sky);
    // Emptied only after a texture was set and checked; on a fresh background a null texture would
    // prove nothing.
    image->SetObject(image->Block(), 0, nullptr);
    image->Frame({0});
    EXPECT_EQ(Background()->GetTexture(0), nullptr) << "an empty image takes the texture away";
}

TEST_F(GlobalSetters, BackgroundMaterialCopiesItsFieldsAndAnEmptyOneNothing) {
    ZMMaterial *given = Material("Given");
    ZMTexture *texture = Texture("Clouds");
    given->SetPower(7);
    // The four colours differ from one another, so a copy that swaps two of them fails.
    given->SetAmbient(YxColor(0.1f, 0.2f, 0.3f, 1));
    given->SetDiffuse(YxColor(0.4f, 0.5f, 0.6f, 1));
    given->SetSpecular(YxColor(0.7f, 0.8f, 0.9f, 1));
    given->SetEmissive(YxColor(0.3f, 0.3f, 0.1f, 1));
    given->SetTexture(texture);
    given->SetTextureBlendMode(YXTEXTUREBLEND_DECAL);
    given->SetTextureMinMode(YXTEXTUREFILTER_NEAREST);
    given->SetTextureMagMode(YXTEXTUREFILTER_NEAREST);
    given->SetTextureAddressMode(YXTEXTURE_ADDRESSCLAMP);
    given->SetTextureBorderColor(0xFF123456);
    given->SetSourceBlend(YXBLEND_SRCALPHA);
    given->SetDestBlend(YXBLEND_INVSRCALPHA);
    given->SetTwoSided(TRUE);
    given->SetFillMode(YXFILL_WIREFRAME);
    given->SetShadeMode(YXSHADE_FLAT);

    auto graph = Graph("Set Background Material");
    // This frame runs while the material input is still empty. It has to come before SetObject,
    // because a copied material would stay in the background and hide the empty case.
    graph->Frame({0});
    // Fetched once and read again after the copy: the block must write into this existing
    // material, since swapping in another one would leave these fields unchanged.
    ZMMaterial *background = Background();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetTexture(0), nullptr) << "an empty parameter changes nothing";
    EXPECT_NE(background->GetPower(), 7.0f);

    graph->SetObject(graph->Block(), 0, given);
    EXPECT_EQ(graph->Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(background->GetPower(), 7.0f);
    EXPECT_EQ(background->GetAmbient().GetRGBA(), given->GetAmbient().GetRGBA());
    EXPECT_EQ(background->GetDiffuse().GetRGBA(), given->GetDiffuse().GetRGBA());
    EXPECT_EQ(background->GetSpecular().GetRGBA(), given->GetSpecular().GetRGBA());
    EXPECT_EQ(background->GetEmissive().GetRGBA(), given->GetEmissive().GetRGBA());
    EXPECT_EQ(background->GetTexture(0), texture);
    EXPECT_EQ(background->GetTextureBlendMode(), YXTEXTUREBLEND_DECAL);
    EXPECT_EQ(background->GetTextureMinMode(), YXTEXTUREFILTER_NEAREST);
    EXPECT_EQ(background->GetTextureMagMode(), YXTEXTUREFILTER_NEAREST);
    EXPECT_EQ(background->GetTextureAddressMode(), YXTEXTURE_ADDRESSCLAMP);
    EXPECT_EQ(background->GetTextureBorderColor(), 0xFF123456u);
    EXPECT_EQ(background->GetSourceBlend(), YXBLEND_SRCALPHA);
    EXPECT_EQ(background->GetDestBlend(), YXBLEND_INVSRCALPHA);
    EXPECT_TRUE(background->IsTwoSided());
    EXPECT_EQ(background->GetFillMode(), YXFILL_WIREFRAME);
    EXPECT_EQ(background->GetShadeMode(), YXSHADE_FLAT);
}

// One row of the fog table: what the block is given, then the mode and distances expected in the
// render context.
struct FogCase {
    const char *what;
    ZMDWORD version;
    bool locals;
    int mode;
    float start, end;
    int setMode;
    float setStart, setEnd;
};

TEST_F(GlobalSetters, LoadingChoosesTheFogOfTheBlocksVersion) {
    // Version 0x20000 passes the mode through. Version 0x10000 treats it as a switch, so 1 becomes
    // 3 and 0 stays 0. Without the local, distances also grow by 2.8: 10 becomes 28 and 50 becomes
    // 140.
    const FogCase cases[] = {
        {"exponential", 0x20000, true, kExponential, 5, 50, kExponential, 5, 50},
        {"none still stores the values", 0x20000, true, kNone, 5, 50, kNone, 5, 50},
        {"an older block switches linear fog on", 0x10000, true, kExponential, 5, 50, kLinear, 5, 50},
        {"an older block switches it off", 0x10000, true, kNone, 5, 50, kNone, 5, 50},
        {"the oldest block's distances", 0x10000, false, kLinear, 10, 50, kLinear, 28, 140},
    };
    for (const FogCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto graph = Graph("Set Fog");
        ZMBehavior *fog = graph->Block();
        // Version and locals must be in place before the load callback below, as the choice of
        // function depends on them.
        fog->SetVersion(c.version);
        if (!c.locals)
            m_Kit.Context().DestroyObject(fog->RemoveLocalParameter(0));
        ASSERT_EQ(fog->GetLocalParameterCount(), c.locals ? 1 : 0);
        graph->SendCallback(fog, ZMBEHAVIOR_CALLBACK_LOAD);
        graph->SetInput(kFogMode, c.mode);
        graph->SetInput(kFogStart, c.start);
        graph->SetInput(kFogEnd, c.end);
        graph->SetInput(kFogDensity, 0.25f);
        graph->SetInput(kFogColor, YxColor(1, 0.5f, 0, 0.2f));
        EXPECT_EQ(graph->Frame({0}), std::vector<std::string>{"Out"});
        EXPECT_EQ(Render()->GetFogMode(), c.setMode);
        EXPECT_FLOAT_EQ(Render()->GetFogStart(), c.setStart);
        EXPECT_FLOAT_EQ(Render()->GetFogEnd(), c.setEnd);
        // Density comes through unscaled in all rows, even where the distances are converted.
        EXPECT_FLOAT_EQ(Render()->GetFogDensity(), 0.25f);
        EXPECT_EQ(Render()->GetFogColor(), YxColor(1, 0.5f, 0, 1).GetRGBA()) << "the fog is opaque";
    }
}

} // namespace
