// "Lens Flare" on a light ahead of the camera, frame by frame on the
// recording render context: the fades of its elements, where the quads lie
// on the near plane, what the flare array's columns set, and what stops
// the drawing.

#include "blocks/bbaddons/LensFlare.h"
#include "blocks/bbaddons/BBAddonsLibrary.h"
#include "blocks/bbaddons/tests/BBAddonsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMLight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using BBAddons::ZMFlareBlock;
using BBAddons::ZMFlareRecord;

// Runs the block in a graph on a holder object, lets a frame loop step the scene, and reads the
// result back from the draw calls the rasterizer logged. The fixture puts a camera at the origin
// and a light 20 units ahead, and gives On before the test body starts, so the first frame a test
// asks for is the one that handles On. Frame() and FrameDraws() clear the log before stepping, so
// the draws they return must be read before the next frame is run. Tests that need element states
// as well look into the block's own data through Data().
const ZMGUID kLensFlare(0x76926718, 0x7ee807d5);
// The lists are inputs, outputs, input parameters and output parameters. The tests address them by
// position: Activate(0) is On, Activate(1) is Off, and SetObject(m_Block, 0, ...) sets the flare
// array.
const Pins kLensFlarePins = {
    {"On", "Off"},
    {"Exit On", "Exit Off"},
    {{"Flare Array", GUID_DATAARRAY}, {"Flare Texture", GUID_TEXTURE}, {"Size Scale", GUID_2DVECTOR}},
    {}};

TEST(LensFlareDeclaration, IsDeclaredWithARunTimePrototype) {
    ZMBlockTestContext kit({.modules = {BBAddonsModule()}});
    const ZMBehaviorPrototype *prototype =
        ZMExpectDeclaredBlock({"Lens Flare", kLensFlare, nullptr, "Lights/FX", 0x20000, 38,
                               ZMGUID(0x5A4F524D, 0x414E454C), ZMGUID(), 1, 0x40000, 0xFFFFFFFF});
    ASSERT_NE(prototype, nullptr);
    // The unnamed pointer comes first among the locals, and Data() relies on that when it reads
    // local 0.
    ZMExpectPrototypeLists(prototype, {}, {}, {}, {},
                           {{nullptr, GUID_POINTER}, {"Read Array Each Frame", GUID_BOOL, "FALSE", true}},
                           "Lens Flare");
}

// The fade-in timer counts up from 0 and the fade-out timer counts down to 0, so a change of
// direction keeps the brightness by keeping the fraction. Fading out at 25 of 50 ms is half
// visible and becomes 50 of 100 ms of fading in; fading in at 60 of 100 becomes 30 of 50.
TEST(LensFlareFades, HidingAndShowingScaleTheTimersToTheMatchingPoint) {
    struct Case {
        DWORD state;
        float timer;
        float cosine;
        DWORD state2;
        float timer2;
    };
    // Fade-in 100 ms, fade-out 50 ms, cone cosine 0.5.
    const Case cases[] = {
        {BBAddons::ZMFLARE_HIDDEN, 0, 0.9f, BBAddons::ZMFLARE_FADINGIN, 0},
        {BBAddons::ZMFLARE_FADINGOUT, 25, 0.9f, BBAddons::ZMFLARE_FADINGIN, 50},
        {BBAddons::ZMFLARE_SHOWN, 0, 0.9f, BBAddons::ZMFLARE_SHOWN, 0},
        {BBAddons::ZMFLARE_FADINGIN, 60, 0.1f, BBAddons::ZMFLARE_FADINGOUT, 30},
        {BBAddons::ZMFLARE_SHOWN, 0, 0.1f, BBAddons::ZMFLARE_FADINGOUT, 50},
        {BBAddons::ZMFLARE_SHOWN, 0, NAN, BBAddons::ZMFLARE_FADINGOUT, 50},
        {BBAddons::ZMFLARE_HIDDEN, 0, 0.1f, BBAddons::ZMFLARE_HIDDEN, 0},
    };
    for (const Case &c : cases) {
        ZMFlareRecord record;
        // The fade-in time stays at the record's default, which the table takes as 100 ms.
        record.fadeOut = 50;
        record.cone = 0.5f;
        record.state = c.state;
        record.timer = c.timer;
        // The element is in view when the cosine passes the cone's 0.5. The NAN row must end up
        // fading out: comparisons such as < are false for NaN, so a check written as "hide when
        // cosine < cone" would leave that element shown.
        BBAddons::ZMFlareUpdateVisible(&record, 1, c.cosine);
        EXPECT_EQ(record.state, c.state2) << c.state << " at " << c.cosine;
        EXPECT_FLOAT_EQ(record.timer, c.timer2) << c.state << " at " << c.cosine;
    }
    ZMFlareRecord hidden[2];
    // New records start hidden, so nothing is left to fade and the result is false. One element
    // still fading is enough to turn it true below.
    EXPECT_FALSE(BBAddons::ZMFlareFadeOutAll(hidden, 2));
    hidden[1].state = BBAddons::ZMFLARE_FADINGIN;
    hidden[1].timer = 40;
    EXPECT_TRUE(BBAddons::ZMFlareFadeOutAll(hidden, 2));
    EXPECT_EQ(hidden[1].state, DWORD(BBAddons::ZMFLARE_FADINGOUT));
    // The timer stays at 40 because the default fade times are equal, so scaling from one to the
    // other changes nothing.
    EXPECT_FLOAT_EQ(hidden[1].timer, 40);
}

class LensFlare : public ::testing::Test {
protected:
    // Activate(0) comes last, once the pins exist, the graph hangs on an active object and the
    // loop watches it.
    LensFlare() {
        m_Camera = m_Kit.MakeCamera("Eye", YxVector(0, 0, 0), true);
        m_Light = m_Kit.MakeLight("Sun", YxVector(0, 0, 20));
        ZMBeObject *holder = m_Kit.MakeObject("Holder");
        m_Block = m_Graph.AddBlock("Lens Flare", m_Light);
        AddPins(m_Block, kLensFlarePins);
        m_Graph.Mirror(m_Block);
        m_Graph.AttachTo(holder);
        m_Kit.LevelScene()->AddObjectToScene(holder, TRUE);
        m_Kit.LevelScene()->Activate(m_Graph.Graph(), FALSE);
        m_Loop.Watch(m_Graph);
        m_Graph.Activate(0);
    }
    ZMFlareBlock *Data() { return m_Graph.Local<ZMFlareBlock *>(m_Block, 0); }
    // The frame's flare draws (positions, diffuse colours, one coordinate set).
    std::vector<const ZMRasterizerCall *> FrameDraws() {
        // Without the clear, draws of earlier frames would be counted again. It also ends the life
        // of pointers returned by the previous call.
        m_Kit.RasterizerLog()->Clear();
        m_Loop.Frame();
        std::vector<const ZMRasterizerCall *> draws;
        // The loop variable must be a reference, since the addresses of the logged calls are kept.
        // The filter compares just the low 16 bits of the vertex flags, so higher bits do not
        // matter.
        for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls())
            if (call.name == "DrawPrimitive" && (call.vertices.flags & 0xFFFF) == 0x215)
                draws.push_back(&call);
        return draws;
    }
    // The frame's last flare draw; null when none.
    const ZMRasterizerCall *Frame() {
        const std::vector<const ZMRasterizerCall *> draws = FrameDraws();
        return draws.empty() ? nullptr : draws.back();
    }
    // A quad owns four consecutive vertices, so quad 1 starts at vertex 4, and its first corner
    // stands for the whole quad. Alpha is the top byte: 0x33 is 51, and 51 / 255 gives 0.2.
    static float Alpha(const ZMRasterizerCall &iDraw, int iQuad) {
        const YxPrimitiveData data = iDraw.vertices.Data();
        const DWORD colour = *reinterpret_cast<const DWORD *>(static_cast<const BYTE *>(data.Colors.Ptr) +
                                                              4 * iQuad * data.Colors.Stride);
        return float(colour >> 24) / 255;
    }
    // The mean of the four corners is the quad's middle whatever its size or rotation.
    static YxVector Centre(const ZMRasterizerCall &iDraw, int iQuad) {
        const YxPrimitiveData data = iDraw.vertices.Data();
        YxVector sum(0, 0, 0);
        for (int i = 0; i < 4; ++i)
            sum = sum + *reinterpret_cast<const YxVector *>(static_cast<const BYTE *>(data.Positions.Ptr) +
                                                            (4 * iQuad + i) * data.Positions.Stride);
        return sum * 0.25f;
    }
    // An array with a rectangle and a position column, one row per position.
    ZMDataArray *PositionArray(const std::vector<float> &iPositions) {
        // Column 0 is left unset and column 1 gets the position. Columns that a test appends
        // afterwards therefore start at index 2.
        auto *array = static_cast<ZMDataArray *>(m_Kit.Context().CreateObject(ZMCID_DATAARRAY, "Flares"));
        array->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "Rect", GUID_RECT);
        array->InsertColumn(-1, ZMARRAYTYPE_FLOAT, "Position");
        int row = 0;
        for (float position : iPositions) {
            array->AddRow();
            array->SetElementValue(row++, 1, &position);
        }
        return array;
    }

    // Members are built in declaration order, and the graph and the loop take their context from
    // the kit, so the kit has to stay first.
    ZMBlockTestContext m_Kit{{.modules = {BBAddonsModule()}, .render = ZMBlockTestRender::Recording}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZMCamera *m_Camera = nullptr;
    ZMLight *m_Light = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(LensFlare, ALightAheadFadesTheDefaultElementInByAFifthEachFrame) {
    for (int frame = 1; frame <= 6; ++frame) {
        const ZMRasterizerCall *draw = Frame();
        ASSERT_NE(draw, nullptr) << frame;
        EXPECT_EQ(draw->args[0], DWORD(YXPRIMITIVE_TRIANGLELIST));
        EXPECT_EQ(draw->vertices.indices, (std::vector<WORD>{0, 1, 2, 0, 2, 3}));
        // The first frame already shows 0.2, not 0, because time is added before the quad is
        // coloured. Frame 6 would give 1.2 and is held at 1. The tolerance covers alpha being
        // rounded to a byte.
        EXPECT_NEAR(Alpha(*draw, 0), std::min(1.0f, 0.2f * float(frame)), 1.5f / 255) << frame;
    }
    EXPECT_EQ(Data()->records[0].state, DWORD(BBAddons::ZMFLARE_SHOWN));
}

TEST_F(LensFlare, AnOccluderFadesTheElementOutFromWhereItWas) {
    Frame();
    Frame();
    Frame();
    // The box is 10 by 10 by 1 and stands at z = 10, halfway between the camera and the light, so
    // it crosses the line between them.
    const YxBbox wall(YxVector(-5, -5, -0.5f), YxVector(5, 5, 0.5f));
    m_Kit.RenderContext()->AddObject(
        m_Kit.MakeEntity("Wall", YxVector(0, 0, 10), nullptr, m_Kit.MakeBoxMesh("Wall", wall)));
    // Alphas are rounded to fifths so that the two vectors can be compared exactly. Frames without
    // a draw add nothing, so ten frames leave room for the whole fade and the hidden time after
    // it.
    std::vector<float> alphas;
    for (int frame = 0; frame < 10; ++frame)
        if (const ZMRasterizerCall *draw = Frame())
            alphas.push_back(std::round(Alpha(*draw, 0) * 5) / 5);
    ASSERT_FALSE(alphas.empty());
    // At most one frame more of fading in before the pick sees the wall; the
    // timer reaches 0 (drawn transparent) before the element is hidden.
    const float peak = alphas.front() > 0.7f ? alphas.front() : 0.6f;
    std::vector<float> expected;
    if (alphas.front() > 0.7f)
        expected.push_back(peak);
    // From a peak of 0.6 this gives 0.4, 0.2 and 0. The bound lies below zero because repeated
    // subtraction may miss 0 slightly, and the transparent step must still be counted.
    for (float a = peak - 0.2f; a > -0.1f; a -= 0.2f)
        expected.push_back(std::round(a * 5) / 5);
    EXPECT_EQ(alphas, expected);
    EXPECT_EQ(Data()->records[0].state, DWORD(BBAddons::ZMFLARE_HIDDEN));
}

TEST_F(LensFlare, MoreElementsThanSixteenBitIndicesReachAreDrawnInBatches) {
    m_Graph.SetObject(m_Block, 0, PositionArray(std::vector<float>(20000, 0.5f)));
    const std::vector<const ZMRasterizerCall *> draws = FrameDraws();
    ASSERT_EQ(draws.size(), 2u);
    // 16383 quads have 65532 vertices, so the highest index is 65531 and fits in 16 bits. The
    // remaining 3617 quads go into a second draw whose indices start from 0 again.
    EXPECT_EQ(draws[0]->vertices.indices.size(), 6u * 16383);
    EXPECT_EQ(draws[1]->vertices.indices.size(), 6u * (20000 - 16383));
    for (const ZMRasterizerCall *draw : draws) {
        const WORD last = *std::max_element(draw->vertices.indices.begin(), draw->vertices.indices.end());
        // The highest index must belong to the last quad's last corner, 14467 for the second
        // batch. An index that wrapped would leave the maximum lower.
        EXPECT_EQ(int(last), int(draw->vertices.indices.size() / 6 * 4 - 1)) << "no index wraps";
    }
}

TEST_F(LensFlare, PositionZeroLiesAtTheCentreAndMinusOneMirrorsTheLight) {
    const YxVector light(4, 2, 20);
    m_Light->SetPosition(&light);
    m_Graph.SetObject(m_Block, 0, PositionArray({1, 0, -1}));
    const ZMRasterizerCall *draw = Frame();
    ASSERT_NE(draw, nullptr);
    ASSERT_EQ(draw->vertices.indices.size(), 18u);
    const float nearPlane = m_Camera->GetFrontPlane() + 0.01f;
    // By similar triangles, the ray to the light meets the plane at the light's x and y times
    // nearPlane / 20. With a plane at 1.01 the factor is 0.0505, which puts the first centre at
    // (0.202, 0.101). The camera sits unturned at the origin, so no transform is needed.
    const float r = nearPlane / light.z;
    const YxVector centres[3] = {YxVector(light.x * r, light.y * r, nearPlane), YxVector(0, 0, nearPlane),
                                 YxVector(-light.x * r, -light.y * r, nearPlane)};
    for (int quad = 0; quad < 3; ++quad) {
        const YxVector c = Centre(*draw, quad);
        EXPECT_NEAR(c.x, centres[quad].x, 1e-5f) << quad;
        EXPECT_NEAR(c.y, centres[quad].y, 1e-5f) << quad;
        EXPECT_NEAR(c.z, centres[quad].z, 1e-5f) << quad;
    }
}

TEST_F(LensFlare, AnAngleOfZeroGivesTheConeOfAQuarterTurnAndFadeTimesTakeTheLowBits) {
    auto *array = PositionArray({1});
    array->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "Color", GUID_COLOR);
    array->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "Size", GUID_2DVECTOR);
    array->InsertColumn(-1, ZMARRAYTYPE_FLOAT, "Rotation");
    array->InsertColumn(-1, ZMARRAYTYPE_INT, "In");
    array->InsertColumn(-1, ZMARRAYTYPE_INT, "Out");
    array->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "Cone", GUID_ANGLE);
    // The record keeps 16 signed bits: 0x10000 + 40 loses its high bit and becomes 40, and 0xFFFF
    // becomes -1.
    int in = 0x10000 + 40, out = 0xFFFF;
    float angle = 0;
    // The array's meaning goes by column position, so Color, Size and Rotation are inserted but
    // left unset, just to bring In, Out and Cone to 5, 6 and 7.
    array->SetElementValue(0, 5, &in);
    array->SetElementValue(0, 6, &out);
    array->SetElementValue(0, 7, &angle, sizeof angle);
    m_Graph.SetObject(m_Block, 0, array);
    Frame();
    const ZMFlareRecord &record = Data()->records[0];
    EXPECT_FLOAT_EQ(record.cone, std::cos(1.57f));
    EXPECT_EQ(record.fadeIn, 40);
    EXPECT_EQ(record.fadeOut, -1);
}

TEST_F(LensFlare, TheOlderVersionKeepsTheUnscaledSize) {
    const float nearPlane = m_Camera->GetFrontPlane() + 0.01f;
    struct Case {
        ZMDWORD version;
        float halfWidth;
    };
    for (const Case c : {Case{0x20000, 0.5f * nearPlane * 0.990099f}, Case{0x10000, 0.5f}}) {
        // The version changes between frames without a new On, so the block has to look at it
        // while drawing.
        m_Block->SetVersion(c.version);
        const ZMRasterizerCall *draw = Frame();
        ASSERT_NE(draw, nullptr);
        const YxPrimitiveData data = draw->vertices.Data();
        const auto *corners = static_cast<const BYTE *>(data.Positions.Ptr);
        const YxVector a = *reinterpret_cast<const YxVector *>(corners);
        const YxVector b = *reinterpret_cast<const YxVector *>(corners + data.Positions.Stride);
        // Corners 0 and 1 are neighbours, so their distance is the full width, and a rotation
        // would not change it.
        EXPECT_NEAR(Magnitude(b - a), 2 * c.halfWidth, 1e-5f) << std::hex << c.version;
    }
}

TEST_F(LensFlare, AChangedRowCountResetsEveryElement) {
    m_Graph.SetObject(m_Block, 0, PositionArray({1}));
    for (int i = 0; i < 6; ++i)
        Frame();
    ASSERT_EQ(Data()->records[0].state, DWORD(BBAddons::ZMFLARE_SHOWN));
    m_Graph.SetObject(m_Block, 0, PositionArray({1, 0.5f}));
    // "Read Array Each Frame" is FALSE by default, so On is given again to make the block take in
    // the new array.
    m_Graph.Activate(0);
    const ZMRasterizerCall *draw = Frame();
    ASSERT_NE(draw, nullptr);
    ASSERT_EQ(Data()->records.size(), 2u);
    // Element 0 was fully shown before the change; had its state been kept, it would be drawn at 1
    // here.
    EXPECT_NEAR(Alpha(*draw, 0), 0.2f, 1.5f / 255) << "faded in again from hidden";
    EXPECT_NEAR(Alpha(*draw, 1), 0.2f, 1.5f / 255);
}

TEST_F(LensFlare, WithoutACameraNothingIsDrawnAndOffStopsTheFlare) {
    m_Kit.RenderContext()->DetachViewpointFromCamera();
    EXPECT_EQ(Frame(), nullptr);
    m_Kit.RenderContext()->AttachViewpointToCamera(m_Camera);
    // No new On is given, so this also shows that the block keeps running through frames without a
    // camera.
    EXPECT_NE(Frame(), nullptr);
    m_Graph.Activate(1);
    // Off ends the drawing in the same frame, with no fade-out.
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_EQ(m_Loop.Records().back().fired, std::vector<std::string>{"Exit Off"});
}

TEST(LensFlareTarget, WithoutALightTheBlockReportsIt) {
    ZMBlockTestContext kit({.modules = {BBAddonsModule()}});
    ZMBehavior *block = ZMNewBlock(kit.Context(), kLensFlare, "Lens Flare");
    AddPins(block, kLensFlarePins);
    // The block is run directly, with no graph and no light behind it, and its return value is the
    // report.
    EXPECT_EQ(ZMRunBlock(block, 0), 40964);
}

} // namespace
