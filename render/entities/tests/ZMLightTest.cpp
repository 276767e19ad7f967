/*
 * Drives ZMLight in a small test engine and checks what it keeps, what it hands to the rasterizer
 * and what survives a save and load. The tests create lights by class id and change them through
 * their setters. They then read back the getters, the SetLight and EnableLight calls that
 * ApplyToRasterizer leaves in a log, or a second light loaded from the first one's chunk. The
 * fixture starts the recording rasterizer and takes a context from its first driver before any
 * test body runs, because ApplyToRasterizer needs that context.
 */
#include "render/entities/ZMLight.h"

#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr ZMDWORD kAll = 0xFFFFFFFF;

::testing::AssertionResult SameColor(const float *iActual, const YxColor &iExpected) {
    // The order r, g, b, a has to match the four floats in the light record, so iActual must point
    // to at least four of them.
    const float expected[4] = {iExpected.r, iExpected.g, iExpected.b, iExpected.a};
    // Stops at the first component that is off by more than 1e-6; an index of 3 in the message
    // means the alpha differs.
    for (int i = 0; i < 4; ++i)
        if (std::fabs(iActual[i] - expected[i]) > 1e-6f)
            return ::testing::AssertionFailure()
                   << "component " << i << ": " << iActual[i] << " instead of " << expected[i];
    return ::testing::AssertionSuccess();
}

// Fixture with one rasterizer context and one call log per test; a light reaches the log only
// through ApplyToRasterizer.
class Lights : public ::testing::Test {
protected:
    Lights() : m_Rasterizer(&m_Log, {ZMRecordingDriverScript()}) {
        m_Rasterizer.Start(nullptr);
        m_Raster = m_Rasterizer.GetDriver(0)->CreateContext();
    }
    // Runs before the members are destroyed, so the driver still exists when its context is given
    // back.
    ~Lights() override { m_Rasterizer.GetDriver(0)->DestroyContext(m_Raster); }

    ZMContext &Context() { return m_Engine.Context(); }
    // The cast is unchecked, so iClass must name ZMLight or a class derived from it. Names may
    // repeat: several tests create more than one "Light" in the same context.
    ZMLight *NewLight(const char *iName = "Light", ZM_CLASSID iClass = ZMCID_LIGHT) {
        return static_cast<ZMLight *>(Context().CreateObject(iClass, iName));
    }
    ZM3dEntity *NewEntity(const char *iName) {
        return static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, iName));
    }
    // The record the rasterizer was given last, or null.
    const YxLightParams *Handed() const {
        // The result points into the log's own record, so the tests ask again after each hand-over
        // instead of keeping an old pointer.
        const ZMRasterizerCall *call = m_Log.Last("SetLight");
        return call ? &call->light : nullptr;
    }
    // Saves with no file and every flag bit set. The caller owns the chunk and frees it through
    // the unique_ptr.
    static std::unique_ptr<ZMStateChunk> Saved(ZMObject *iObject) {
        return std::unique_ptr<ZMStateChunk>(iObject->Save(nullptr, kAll));
    }
    static BOOL HasSection(ZMStateChunk *iChunk, DWORD iIdentifier) {
        iChunk->StartRead();
        return iChunk->SeekIdentifier(iIdentifier);
    }

    ZMTestRenderEngine m_Engine;
    // Declared before the rasterizer that records into it, so the log is built first and outlives
    // it.
    ZMRasterizerCallLog m_Log;
    ZMRecordingRasterizer m_Rasterizer;
    ZMRasterizerContext *m_Raster = nullptr;
};

} // namespace

TEST_F(Lights, ANewLightIsAnActiveWhitePointLightWithoutSpecular) {
    ZMLight *light = NewLight();
    EXPECT_EQ(light->GetType(), YX_LIGHTPOINT);
    EXPECT_TRUE(light->GetActivity());
    EXPECT_FALSE(light->GetSpecularFlag());
    EXPECT_FLOAT_EQ(light->GetRange(), 5000.0f);
    EXPECT_FLOAT_EQ(light->GetHotSpot(), 0.6981317f);
    EXPECT_FLOAT_EQ(light->GetFallOff(), 0.7853982f);
    EXPECT_FLOAT_EQ(light->GetFallOffShape(), 1.0f);
    EXPECT_FLOAT_EQ(light->GetLightPower(), 1.0f);
    EXPECT_EQ(light->GetColor().GetRGBA(), 0xFFFFFFFFu);
    // Black with alpha 1: a new light adds no ambient colour of its own.
    EXPECT_TRUE(SameColor(light->GetLightParams().Ambient, YxColor(0.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(light->GetTarget(), nullptr);
}

TEST_F(Lights, TheAttenuationDefaultsFollowTheLightingModelSetting) {
    struct Case {
        int dx5;
        float constant, linear;
    } cases[] = {{1, 1.0f, 0.0f}, {0, 0.5f, 0.02f}};
    for (const Case &c : cases) {
        // The option has to be set before the light is created, since the checks below look at the
        // values a fresh light starts with.
        m_Engine.Manager()->SetRenderOptions("DX5LightingModel", c.dx5);
        ZMLight *light = NewLight();
        EXPECT_FLOAT_EQ(light->GetConstantAttenuation(), c.constant) << c.dx5;
        EXPECT_FLOAT_EQ(light->GetLinearAttenuation(), c.linear) << c.dx5;
        EXPECT_FLOAT_EQ(light->GetQuadraticAttenuation(), 0.0f);
        light->ApplyToRasterizer(m_Raster, 0);
        // The log is not cleared between the two cases. A record left from the first would carry 1
        // and fail the second case, which expects 0.
        ASSERT_NE(Handed(), nullptr);
        EXPECT_EQ(Handed()->RangeRelativeAttenuation, DWORD(c.dx5)) << "the lighting model word";
    }
}

TEST_F(Lights, TheHandOverPlacesTheLightAndScalesItsColoursByThePower) {
    ZMLight *light = NewLight();
    // These components are exact in binary and stay within 1 when doubled, so neither rounding nor
    // clamping can blur the comparison: 0.25, 0.5, 0.125, 0.5 become 0.5, 1, 0.25, 1.
    const YxColor color(0.25f, 0.5f, 0.125f, 0.5f);
    light->SetColor(color);
    light->SetLightPower(2.0f);
    light->SetSpecularFlag(TRUE);
    light->SetPosition(1.0f, 2.0f, 3.0f);
    // Same x and y as the light and 7 further along z, so the expected direction is exactly (0, 0,
    // 1).
    const YxVector ahead(1.0f, 2.0f, 10.0f);
    light->LookAt(&ahead);
    ASSERT_TRUE(light->ApplyToRasterizer(m_Raster, 3));
    const YxLightParams *handed = Handed();
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(m_Log.Last("SetLight")->args[0], 3u);
    EXPECT_TRUE(SameColor(handed->Diffuse, YxColor(0.5f, 1.0f, 0.25f, 1.0f)));
    EXPECT_TRUE(SameColor(handed->Specular, YxColor(0.5f, 1.0f, 0.25f, 1.0f)));
    EXPECT_NEAR(handed->Position.z, 3.0f, 1e-5f);
    EXPECT_NEAR(handed->Direction.z, 1.0f, 1e-5f) << "the world Z axis";
    const ZMRasterizerCall *enable = m_Log.Last("EnableLight");
    ASSERT_NE(enable, nullptr);
    EXPECT_EQ(enable->args[0], 3u);
    EXPECT_EQ(enable->args[1], DWORD(TRUE));
    // The power is applied to what is handed over, not to the light itself. If the stored colour
    // were scaled, each further hand-over would double it again.
    EXPECT_EQ(light->GetColor().r, 0.25f) << "the stored colour stays";
    EXPECT_TRUE(SameColor(light->GetLightParams().Diffuse, color));

    // The hand-over before this one carried a specular colour, so black here shows that it is
    // replaced and not left over.
    light->SetSpecularFlag(FALSE);
    light->ApplyToRasterizer(m_Raster, 0);
    EXPECT_TRUE(SameColor(Handed()->Specular, YxColor(0.0f, 0.0f, 0.0f, 1.0f)));
}

// Attenuation matters for point and spot lights only: with all three factors at 0 they are
// skipped, while a directional light is still handed over.
TEST_F(Lights, HiddenInactiveOrUnattenuatedLightsAreNotHandedOver) {
    struct Case {
        const char *name;
        YXLIGHT_TYPE type;
        BOOL visible;
        BOOL active;
        float attenuation;
        BOOL handed;
    } cases[] = {
        {"lit point", YX_LIGHTPOINT, TRUE, TRUE, 1.0f, TRUE},
        {"hidden", YX_LIGHTPOINT, FALSE, TRUE, 1.0f, FALSE},
        {"inactive", YX_LIGHTSPOT, TRUE, FALSE, 1.0f, FALSE},
        {"point without attenuation", YX_LIGHTPOINT, TRUE, TRUE, 0.0f, FALSE},
        {"spot without attenuation", YX_LIGHTSPOT, TRUE, TRUE, 0.0f, FALSE},
        {"directional without attenuation", YX_LIGHTDIREC, TRUE, TRUE, 0.0f, TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below are per case, so calls from the previous case must go first.
        m_Log.Clear();
        ZMLight *light = NewLight();
        light->SetType(c.type);
        light->Show(c.visible ? ZMSHOW : ZMHIDE);
        light->Active(c.active);
        light->SetConstantAttenuation(c.attenuation);
        // The linear default depends on the lighting model and may be 0.02, so it is zeroed to let
        // the constant factor alone decide.
        light->SetLinearAttenuation(0.0f);
        light->SetQuadraticAttenuation(0.0f);
        EXPECT_EQ(light->ApplyToRasterizer(m_Raster, 0), c.handed);
        EXPECT_EQ(m_Log.Count("SetLight"), c.handed ? 1 : 0);
        // A skipped light leaves the slot alone: not even an EnableLight call with FALSE is made.
        EXPECT_EQ(m_Log.Count("EnableLight"), c.handed ? 1 : 0);
    }
}

TEST_F(Lights, ASpotLightKeepsItsConesThroughItsChunk) {
    ZMLight *saved = NewLight("Saved");
    saved->SetType(YX_LIGHTSPOT);
    saved->SetColor(YxColor(1.0f, 0.0f, 0.2f, 0.3f));
    saved->SetHotSpot(0.2f);
    saved->SetFallOff(0.4f);
    saved->SetFallOffShape(3.0f);
    saved->SetRange(77.0f);
    saved->SetConstantAttenuation(0.1f);
    saved->SetLinearAttenuation(0.2f);
    saved->SetQuadraticAttenuation(0.3f);
    saved->SetSpecularFlag(TRUE);
    saved->SetLightPower(2.5f);
    std::unique_ptr<ZMStateChunk> chunk = Saved(saved);
    ASSERT_EQ(chunk->GetChunkClassID(), ZMCID_LIGHT);
    ZMLight *loaded = NewLight("Loaded");
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetType(), YX_LIGHTSPOT);
    EXPECT_FLOAT_EQ(loaded->GetHotSpot(), 0.2f);
    EXPECT_FLOAT_EQ(loaded->GetFallOff(), 0.4f);
    EXPECT_FLOAT_EQ(loaded->GetFallOffShape(), 3.0f);
    EXPECT_FLOAT_EQ(loaded->GetRange(), 77.0f);
    EXPECT_FLOAT_EQ(loaded->GetConstantAttenuation(), 0.1f);
    EXPECT_FLOAT_EQ(loaded->GetLinearAttenuation(), 0.2f);
    EXPECT_FLOAT_EQ(loaded->GetQuadraticAttenuation(), 0.3f);
    EXPECT_TRUE(loaded->GetSpecularFlag());
    EXPECT_TRUE(loaded->GetActivity());
    EXPECT_FLOAT_EQ(loaded->GetLightPower(), 2.5f);
    // Packed as alpha, red, green, blue: 0.2 * 255 = 51 = 0x33 in the lowest byte. The 0.3 alpha
    // set above is lost.
    EXPECT_EQ(loaded->GetColor().GetRGBA(), 0xFFFF0033u) << "the alpha comes back 1";
}

TEST_F(Lights, APointLightStoresNoConesAndAPowerOfOneNoPower) {
    ZMLight *saved = NewLight("Saved");
    saved->Active(FALSE);
    std::unique_ptr<ZMStateChunk> chunk = Saved(saved);
    // This section holds the light power and is left out when the power is 1.
    EXPECT_FALSE(HasSection(chunk.get(), 0x800000));
    ZMLight *loaded = NewLight("Loaded");
    // Values unlike the defaults show which fields Load leaves alone and which it resets: the
    // cones stay, the power falls from 4 to 1 because its section is absent.
    loaded->SetHotSpot(0.1f);
    loaded->SetFallOff(0.9f);
    loaded->SetLightPower(4.0f);
    loaded->Load(chunk.get(), nullptr);
    EXPECT_FLOAT_EQ(loaded->GetHotSpot(), 0.1f) << "kept";
    EXPECT_FLOAT_EQ(loaded->GetFallOff(), 0.9f);
    EXPECT_FLOAT_EQ(loaded->GetLightPower(), 1.0f);
    EXPECT_FALSE(loaded->GetActivity());

    ZMLight *spot = NewLight("Spot");
    spot->SetType(YX_LIGHTSPOT);
    // Hot spot, fall-off and shape at 4 bytes each make the 12; the differing activity does not
    // change the size.
    EXPECT_EQ(Saved(spot)->GetDataSize(), chunk->GetDataSize() + 12) << "three floats more";
}

TEST_F(Lights, AStoredParallelPointOrUnknownTypeLoadsAsAPointLight) {
    for (DWORD type : {DWORD(YX_LIGHTPARA), 0u, 9u}) {
        ZMLight *saved = NewLight("Saved");
        saved->SetType(YXLIGHT_TYPE(type));
        ZMLight *loaded = NewLight("Loaded");
        // Starts as directional, so ending up as a point light proves that Load set the type.
        loaded->SetType(YX_LIGHTDIREC);
        // The temporary chunk lives until the end of the full statement, which is long enough for
        // Load.
        loaded->Load(Saved(saved).get(), nullptr);
        EXPECT_EQ(loaded->GetType(), YX_LIGHTPOINT) << type;
    }
}

// Data version 4: type, four colour floats, activity, specular flag, then
// every value, cones included.
TEST_F(Lights, ChunksOfEarlierVersionsStillLoad) {
    ZMStateChunk chunk(ZMCID_LIGHT, nullptr);
    chunk.StartWrite();
    chunk.WriteIdentifier(0x400000);
    chunk.WriteInt(YX_LIGHTDIREC);
    for (float component : {0.5f, 0.25f, 1.0f, 0.0f})
        chunk.WriteFloat(component);
    chunk.WriteInt(0);
    chunk.WriteInt(1);
    // The fall-off (0.3) comes before the hot spot (0.2) in this layout. The first value is the
    // constant attenuation, 44 the range and the last the shape.
    for (float value : {0.7f, 0.6f, 0.5f, 44.0f, 0.3f, 0.2f, 2.0f})
        chunk.WriteFloat(value);
    // A power section in version 4 data must be ignored: the result is 1, neither the 9 written
    // here nor the 3 set on the light before loading.
    chunk.WriteIdentifier(0x800000);
    chunk.WriteFloat(9.0f);
    chunk.CloseChunk();
    chunk.SetDataVersion(4);
    ZMLight *loaded = NewLight("Loaded");
    loaded->SetColor(YxColor(0.0f, 0.0f, 0.0f, 0.75f));
    loaded->SetLightPower(3.0f);
    ASSERT_EQ(loaded->Load(&chunk, nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetType(), YX_LIGHTDIREC);
    EXPECT_FLOAT_EQ(loaded->GetColor().g, 0.25f);
    EXPECT_FLOAT_EQ(loaded->GetColor().a, 0.75f) << "the stored alpha is not taken";
    EXPECT_FALSE(loaded->GetActivity());
    EXPECT_TRUE(loaded->GetSpecularFlag());
    EXPECT_FLOAT_EQ(loaded->GetConstantAttenuation(), 0.7f);
    EXPECT_FLOAT_EQ(loaded->GetRange(), 44.0f);
    EXPECT_FLOAT_EQ(loaded->GetFallOff(), 0.3f);
    EXPECT_FLOAT_EQ(loaded->GetHotSpot(), 0.2f);
    EXPECT_FLOAT_EQ(loaded->GetFallOffShape(), 2.0f);
    EXPECT_FLOAT_EQ(loaded->GetLightPower(), 1.0f) << "older data has no power";
    EXPECT_EQ(loaded->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(Lights, ATargetLightMarksItsTargetAndSavesIt) {
    ZMLight *light = NewLight("Target Light", ZMCID_TARGETLIGHT);
    ZM3dEntity *first = NewEntity("First");
    ZM3dEntity *second = NewEntity("Second");
    light->SetTarget(first);
    // Old and new target are the same entity here, so clearing the old target's marker after
    // setting the new one would lose it.
    light->SetTarget(first);
    EXPECT_EQ(first->GetFlags(), ZMDWORD(ZM_3DENTITY_TARGETLIGHT)) << "setting it again keeps the marker";
    // A light cannot be its own target; the call is ignored and the previous target stays.
    light->SetTarget(light);
    EXPECT_EQ(light->GetTarget(), first);
    std::unique_ptr<ZMStateChunk> chunk = Saved(light);
    ASSERT_EQ(chunk->GetChunkClassID(), ZMCID_TARGETLIGHT);
    // Retargeting after the save leaves the chunk pointing at the first entity, and turns that
    // entity's flags back to those of a plain frame.
    light->SetTarget(second);
    EXPECT_EQ(first->GetFlags(), ZMDWORD(ZM_3DENTITY_FRAME));
    EXPECT_EQ(second->GetFlags(), ZMDWORD(ZM_3DENTITY_TARGETLIGHT));

    ZMLight *loaded = NewLight("Loaded", ZMCID_TARGETLIGHT);
    loaded->Load(chunk.get(), nullptr);
    EXPECT_EQ(loaded->GetTarget(), first);
    // Destroying the target must clear the light's reference, or GetTarget would return a dangling
    // pointer.
    Context().DestroyObject(first);
    EXPECT_EQ(loaded->GetTarget(), nullptr);
    ZMLight *plain = NewLight("Plain");
    // Only the target light class accepts a target; a plain light ignores the call.
    plain->SetTarget(second);
    EXPECT_EQ(plain->GetTarget(), nullptr);
}
