/*
 * Checks the DirectX 7 context through what it makes visible: the calls logged by the scripted
 * runtime, the events raised, the pixels in its surfaces and the number of live objects. A test
 * usually starts a context, creates it windowed or full screen, clears the log, acts and compares
 * the log with the expected lines. Clearing matters because the log also holds the calls of
 * earlier steps. DX7DrawTest adds vertex data for drawing, and DX7CopyTest adds a chosen depth
 * format and a write and read back of the depth buffer. Tables of cases often share one context,
 * so their order can be part of the test.
 */
#include "rasterizers/dx7/ZMDX7RasterizerContext.h"

#include "foundation/system/YxMutex.h"
#include "rasterizers/dx7/tests/ZMDX7ContextFixture.h"
#include "rasterizers/dx7/tests/ZMDX7TestMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

namespace {

using namespace dx7test;

TEST_F(DX7ContextTest, AWindowedContextMakesItsObjectsInOrder) {
    Start();
    ASSERT_TRUE(CreateWindowed());
    // The depth buffer is attached after the device is made, so the render target is set once more
    // for the device to take notice of it. Width and height were passed as 0 and became the
    // window's 320x240.
    EXPECT_TRUE(InOrder(
        {"GetDesktopMode()", "DirectDrawCreateEx(null)", "DirectDraw.SetCooperativeLevel(window, 0xC08)",
         "DirectDraw.CreateSurface(caps 0x200/0x0)", "DirectDraw.CreateSurface(caps 0x2040/0x0, 320x240)",
         "Surface.Blt(all, none, 0x1000400, 0x0)", "DirectDraw.QueryDirect3D()",
         "DirectDraw.CreateClipper(0x0)", "Clipper.SetWindow(window)", "Surface.SetClipper(clipper)",
         "Direct3D.CreateDevice(HAL)", "DirectDraw.CreateSurface(caps 0x20000/0x0, 320x240, 16 bits)",
         "Surface.AddAttachedSurface()", "Device.SetRenderTarget()",
         "Device.SetViewport(0, 0, 320, 240, 0, 1)", "Device.SetRenderState(138, 0)",
         "Device.SetRenderState(143, 1)", "Device.SetRenderState(142, 1)", "Device.SetRenderState(141, 0)"}));
    EXPECT_EQ(m_Context->GetWidth(), 320);
    EXPECT_EQ(m_Context->GetHeight(), 240);
    EXPECT_EQ(m_Context->GetColorBits(), 32);
    EXPECT_EQ(m_Context->GetDepthBits(), 16);
    EXPECT_FALSE(m_Context->IsBusy());
    const ZMDX7ImplementationData &data = Data();
    EXPECT_EQ(data.Version, 0x700u);
    EXPECT_NE(data.Clipper, nullptr);
    EXPECT_NE(data.Device, nullptr);
    EXPECT_EQ(m_Rasterizer->GetFullScreenContext(), nullptr);
    EXPECT_TRUE(LockIsFree());
    // Destroyed here rather than in TearDown, so that the live objects can be counted afterwards.
    // The null pointer keeps TearDown from destroying the context again.
    Driver(0)->DestroyContext(m_Context);
    m_Context = nullptr;
    EXPECT_EQ(m_Runtime.LiveObjects(), 0);
}

TEST_F(DX7ContextTest, AFullScreenContextTakesTheDisplayAndGivesItBack) {
    Start();
    ASSERT_TRUE(CreateFullscreen());
    EXPECT_TRUE(InOrder(
        {"DirectDraw.SetCooperativeLevel(window, 0x1417)", "DirectDraw.SetDisplayMode(640, 480, 16, 0, 0x0)",
         "DirectDraw.CreateSurface(caps 0x2218/0x0)", "Surface.GetAttachedSurface(0x4)",
         "Direct3D.CreateDevice(HAL)", "DirectDraw.CreateSurface(caps 0x20000/0x0, 640x480, 32 bits)"}));
    // A full-screen context presents by flipping, so it needs no clipper to keep its picture
    // inside a window.
    EXPECT_TRUE(Calls("DirectDraw.CreateClipper").empty());
    EXPECT_EQ(m_Context->GetColorBits(), 16);
    EXPECT_EQ(m_Context->GetStencilBits(), 8);
    EXPECT_EQ(m_Rasterizer->GetFullScreenContext(), m_Context);
    EXPECT_EQ(m_Runtime.CurrentMode(0).width, 640);
    // A full-screen context refuses to resize before raising any event; the windowed one raises
    // two even when its resize fails.
    EXPECT_FALSE(m_Context->Resize(0, 0, 320, 200, 0));
    EXPECT_TRUE(m_Events.empty());

    Driver(0)->DestroyContext(m_Context);
    m_Context = nullptr;
    // The display mode is restored before the window goes back to its ordinary cooperative level.
    // The width of 1024 below is that of the scripted desktop.
    EXPECT_TRUE(InOrder({"DirectDraw.RestoreDisplayMode()", "DirectDraw.SetCooperativeLevel(window, 0x8)"}));
    EXPECT_EQ(m_Runtime.CurrentMode(0).width, 1024);
    EXPECT_EQ(m_Rasterizer->GetFullScreenContext(), nullptr);
    EXPECT_EQ(m_Runtime.LiveObjects(), 0);
}

// Of the formats with a fitting bit count, the one with the most stencil bits is taken, and the
// later one of equals. For 32 bits, 0xC and 0xD both have 8 stencil bits and 0xD wins; for 16
// bits, 0xE with 1 stencil bit beats 0xA with none.
TEST_F(DX7ContextTest, TheDepthFormatHasTheMostStencilBitsForTheWantedCount) {
    struct Case {
        int wanted;
        uint32_t mask; // of the format chosen
    };
    // The chosen format is told by its mask.
    const Case cases[] = {{16, 0xE}, {24, 0xD}, {32, 0xD}, {15, 0xA}, {0, 0xD}};
    ddraw7::DeviceScript device = Device(DeviceKind::Hal);
    device.depthFormats = {Depth(16), Depth(32), Depth(32, 8), Depth(32, 8), Depth(16, 1), Depth(32, 4)};
    // The masks run from 0xA to 0xF in list order and serve only as names. Without them the two
    // formats of 32 bits with 8 stencil bits could not be told apart.
    for (size_t i = 0; i < device.depthFormats.size(); ++i)
        device.depthFormats[i].depthMask = uint32_t(0xA + i);
    Start(device);
    for (const Case &test : cases) {
        // Each case needs a context that has not been created yet, so the one left by Start or by
        // the case before is replaced.
        Driver(0)->DestroyContext(m_Context);
        m_Context = static_cast<ZMDX7RasterizerContext *>(Driver(0)->CreateContext());
        ASSERT_TRUE(CreateWindowed(0, 0, 0, 0, test.wanted)) << test.wanted;
        ddraw7::SurfaceDesc desc;
        ASSERT_EQ(Data().DepthBuffer->GetSurfaceDesc(desc), ddraw7::kOk);
        EXPECT_EQ(desc.pixelFormat.depthMask, test.mask) << test.wanted;
    }
}

TEST_F(DX7ContextTest, AWindowedHardwareContextNeedsADesktopOf16Or32Bits) {
    struct Case {
        DeviceKind kind;
        int desktopBits;
        BOOL made;
    };
    const Case cases[] = {
        {DeviceKind::Hal, 24, FALSE}, {DeviceKind::Hal, 16, TRUE}, {DeviceKind::Rgb, 24, TRUE}};
    for (const Case &test : cases) {
        ddraw7::MemoryRuntime runtime;
        ddraw7::DeviceScript device = Device(test.kind);
        // The device can render 24 bits, so the refusal of the first case comes from the desktop
        // depth and not from the device's own depths. The software device of the last case accepts
        // the same desktop.
        device.desc.renderBitDepth |= ddraw7::kDepth24;
        ddraw7::AdapterScript adapter = Adapter("Card", {device});
        adapter.desktop.bits = test.desktopBits;
        runtime.adapters = {adapter};
        ASSERT_NE(Create(), nullptr);
        ZMRasterizerContext *context = Driver(0)->CreateContext();
        EXPECT_EQ(context->Create(m_Window, 0, 0, 0, 0, 0, FALSE, 0, 16, 0), test.made) << test.desktopBits;
        Driver(0)->DestroyContext(context);
        EXPECT_EQ(runtime.LiveObjects(), 0);
        // The rasterizer has to go while this case's runtime still exists, since the runtime is a
        // local that ends with the loop body. The live objects are counted before, so they show
        // what DestroyContext alone leaves behind.
        Destroy();
    }
}

TEST_F(DX7ContextTest, AFailureAtAnyStepLeavesNothingMadeAndTheLockFree) {
    struct Case {
        const char *call;
        int occurrence;
        int times; // in a row: the depth buffer is tried twice
        BOOL fullscreen;
    };
    // Occurrence and times pick the calls that fail. Of the surfaces of a windowed context the
    // first is the primary, the second the back buffer and the third the depth buffer. So
    // {CreateSurface, 3, 2} fails calls 3 and 4: the depth buffer and its second try.
    const Case cases[] = {
        {"DirectDrawCreateEx", 1, 1, FALSE},        {"DirectDraw.SetCooperativeLevel", 1, 1, FALSE},
        {"DirectDraw.SetDisplayMode", 1, 1, TRUE},  {"DirectDraw.CreateSurface", 1, 1, FALSE},
        {"DirectDraw.CreateSurface", 2, 1, FALSE},  {"Surface.GetAttachedSurface", 1, 1, TRUE},
        {"Surface.GetSurfaceDesc", 1, 1, FALSE},    {"Surface.Blt", 1, 1, FALSE},
        {"DirectDraw.QueryDirect3D", 1, 1, FALSE},  {"DirectDraw.CreateClipper", 1, 1, FALSE},
        {"Clipper.SetWindow", 1, 1, FALSE},         {"Surface.SetClipper", 1, 1, FALSE},
        {"Direct3D.CreateDevice", 1, 1, TRUE},      {"DirectDraw.CreateSurface", 3, 2, FALSE},
        {"Surface.AddAttachedSurface", 1, 2, TRUE}, {"Device.SetRenderTarget", 1, 2, FALSE},
    };
    Start();
    // All cases use the same context. Whatever a failed creation left behind would also disturb
    // the next case, so this checks that creation can be tried again after a failure.
    for (const Case &test : cases) {
        for (int i = 0; i < test.times; ++i)
            m_Runtime.Fail(test.call, test.occurrence + i);
        EXPECT_FALSE(test.fullscreen ? CreateFullscreen() : CreateWindowed()) << test.call << test.occurrence;
        EXPECT_EQ(m_Runtime.LiveObjects(), 0) << test.call << test.occurrence;
        EXPECT_EQ(m_Rasterizer->GetFullScreenContext(), nullptr) << test.call;
        // For the full-screen cases this shows that the display mode is undone too, even when the
        // failure comes long after the mode was set.
        EXPECT_EQ(m_Runtime.CurrentMode(0).width, 1024) << test.call;
        EXPECT_TRUE(LockIsFree()) << test.call;
        EXPECT_FALSE(m_Context->IsBusy());
    }
}

TEST_F(DX7ContextTest, ADepthBufferThatCannotBeAttachedIsRetriedAtTheColourDepth) {
    Start();
    m_Runtime.Fail("Surface.AddAttachedSurface");
    ASSERT_TRUE(CreateWindowed(0, 0, 0, 0, 16));
    // One line is the 16-bit buffer that could not be attached, the other its replacement. The
    // second try takes the 32 bits of the desktop's colour depth, and the format found there
    // brings 8 stencil bits.
    EXPECT_EQ(Calls("DirectDraw.CreateSurface(caps 0x20000/0x0, 320x240").size(), 2u);
    EXPECT_EQ(m_Context->GetDepthBits(), 32);
    EXPECT_EQ(m_Context->GetStencilBits(), 8);
}

TEST_F(DX7ContextTest, CullModesFollowTheWinding) {
    Start();
    ASSERT_TRUE(CreateWindowed());
    m_Runtime.ClearLog();
    struct Step {
        DWORD state;
        DWORD value;
        const char *sent; // null: nothing
    };
    // With the winding inverted, modes 2 and 3 change places on their way to the device. The
    // winding itself sends nothing, but after it changes mode 3 is sent again although 3 was also
    // the last mode set. Repeating it once more is filtered, and mode 5 is dropped. The texture
    // target and vertex blend states stay in the context.
    const Step steps[] = {
        {YXRENDERSTATE_INVERSEWINDING, 1, nullptr}, {YXRENDERSTATE_CULLMODE, 2, "22, 3"},
        {YXRENDERSTATE_CULLMODE, 3, "22, 2"},       {YXRENDERSTATE_INVERSEWINDING, 0, nullptr},
        {YXRENDERSTATE_CULLMODE, 3, "22, 3"},       {YXRENDERSTATE_CULLMODE, 3, nullptr},
        {YXRENDERSTATE_CULLMODE, 5, nullptr},       {YXRENDERSTATE_ZENABLE, 1, "7, 1"},
        {YXRENDERSTATE_TEXTURETARGET, 1, nullptr},  {YXRENDERSTATE_VERTEXBLEND, 1, nullptr},
    };
    for (const Step &step : steps) {
        m_Runtime.ClearLog();
        m_Context->SetRenderState(step.state, step.value);
        EXPECT_EQ(Calls("Device.SetRenderState"),
                  step.sent ? Lines{std::string("Device.SetRenderState(") + step.sent + ")"} : Lines{})
            << step.state << " " << step.value;
    }
    // The 7 is there to be overwritten: it shows that GetRenderState writes the value kept in the
    // context, although the device never received this state.
    DWORD winding = 7;
    EXPECT_TRUE(m_Context->GetRenderState(YXRENDERSTATE_INVERSEWINDING, &winding));
    EXPECT_EQ(winding, 0u);
    EXPECT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_INVERSEWINDING, 1));
    m_Runtime.ClearLog();
    m_Context->SetRenderState(YXRENDERSTATE_CULLMODE, 2);
    // The device already has 3 in this state from the steps above, yet the call is expected. Equal
    // values after translation do not suppress it.
    EXPECT_EQ(Calls("Device.SetRenderState"), Lines{"Device.SetRenderState(22, 3)"});
}

TEST_F(DX7ContextTest, AWindowedPresentBlitsToTheWindowPlusThePosition) {
    Start();
    // The target is the window's place plus the context's position: 100 + 10 = 110 and 50 + 20 =
    // 70. With 64x32 pixels it ends at 174 and 102, the numbers in the Blt line below.
    ASSERT_TRUE(wnd::MoveWindow(m_Window, 100, 50, 320, 240));
    ASSERT_TRUE(CreateWindowed(10, 20, 64, 32));
    ASSERT_TRUE(m_Context->Clear(YXCLEAR_BACKBUFFER, 0xFF00FF00, 1.0f, 0, 0, nullptr));
    m_Runtime.ClearLog();
    m_Context->m_WaitVbl = FALSE;
    ASSERT_TRUE(m_Context->BackToFront());
    EXPECT_EQ(Calls("DirectDraw.WaitForVerticalBlank"), Lines{});
    m_Context->m_WaitVbl = TRUE;
    m_Runtime.ClearLog();
    ASSERT_TRUE(m_Context->BackToFront());
    EXPECT_EQ(Calls("Surface.Blt"), Lines{"Surface.Blt(110 70 174 102, surface 0 0 64 32, 0x1000000, 0x0)"});
    // The clipper is on the primary surface only around the blit: set after the wait for the
    // blank, taken off once the picture is copied.
    EXPECT_TRUE(InOrder({"DirectDraw.WaitForVerticalBlank()", "Surface.SetClipper(clipper)",
                         "Surface.Blt(110 70 174 102, surface 0 0 64 32, 0x1000000, 0x0)",
                         "Surface.SetClipper(null)"}));
    EXPECT_EQ(Pixel(Data().Primary, 110, 70), 0xFF00FF00u);
    // Right edges are exclusive: 174 is the first column past the 64 copied ones and must remain
    // untouched.
    EXPECT_EQ(Pixel(Data().Primary, 174, 70), 0u);
    EXPECT_TRUE(LockIsFree());
}

TEST_F(DX7ContextTest, AFullScreenPresentFlipsAsTheVerticalBlankFlagSays) {
    Start();
    ASSERT_TRUE(CreateFullscreen());
    struct Case {
        BOOL waitVbl;
        bool failFirst;
        Lines flips;
    };
    // Waiting for the blank flips with 0x1, not waiting with 0x28. If the flip without waiting
    // fails, the waiting one is tried, and BackToFront still succeeds.
    const Case cases[] = {
        {TRUE, false, {"Surface.Flip(0x1)"}},
        {FALSE, false, {"Surface.Flip(0x28)"}},
        {FALSE, true, {"Surface.Flip(0x28) failed", "Surface.Flip(0x1)"}},
    };
    for (const Case &test : cases) {
        m_Context->m_WaitVbl = test.waitVbl;
        // ClearLog empties only the log. The failure asked for here stays pending until the flip.
        if (test.failFirst)
            m_Runtime.Fail("Surface.Flip");
        m_Runtime.ClearLog();
        EXPECT_TRUE(m_Context->BackToFront());
        EXPECT_EQ(Calls("Surface.Flip"), test.flips);
    }
}

TEST_F(DX7ContextTest, ALostSurfaceRaisesItsEventAndReleasesTheDeviceObjects) {
    Start();
    ASSERT_TRUE(CreateWindowed());
    const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER);
    ZMVertexBufferDesc buffer;
    buffer.VertexFormat = 0x2;
    buffer.MaxVertexCount = 4;
    buffer.VertexSize = 12;
    ASSERT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_VERTEXBUFFER, &buffer));
    // Presenting is what discovers the loss. BackToFront then returns FALSE, raises the event once
    // and drops the context's vertex buffer, so a caller has to create its objects again.
    m_Runtime.LoseSurfaces();
    EXPECT_FALSE(m_Context->BackToFront());
    EXPECT_EQ(m_Events, std::vector<DWORD>{ZMRASTERIZER_EVENT_LOST});
    EXPECT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_VERTEXBUFFER), 0);
    EXPECT_TRUE(LockIsFree());
}

TEST_F(DX7ContextTest, AResizeRaisesItsEventsAndFallsBackToTheOldSize) {
    Start();
    ASSERT_TRUE(CreateWindowed(0, 0, 200, 100));
    struct Case {
        int width;
        const char *fail; // fails from now on; null: nothing fails
        int occurrence;
        BOOL result;
        int widthAfter;
    };
    // The cases build on each other, as widthAfter is the width the next one starts from. Resizing
    // to the present size still raises both events. With occurrence 1 the device fails for width
    // 120 only, and the return to 320 succeeds and counts as TRUE. With occurrence 0 the return
    // fails too and the result is FALSE.
    const Case cases[] = {
        {200, nullptr, 1, TRUE, 200},
        {300, nullptr, 1, TRUE, 300},
        {0, nullptr, 1, TRUE, 320}, // the window's client size
        {120, "Direct3D.CreateDevice", 1, TRUE, 320},
        {120, "Direct3D.CreateDevice", 0, FALSE, 320},
    };
    for (const Case &test : cases) {
        m_Events.clear();
        if (test.fail)
            m_Runtime.Fail(test.fail, test.occurrence);
        EXPECT_EQ(m_Context->Resize(0, 0, test.width, test.width ? 100 : 0, 0), test.result) << test.width;
        // The two events come as a pair in all cases, also when the resize fails, so a listener
        // can rely on the second one to end what it began at the first.
        EXPECT_EQ(m_Events,
                  (std::vector<DWORD>{ZMRASTERIZER_EVENT_PRERESIZE, ZMRASTERIZER_EVENT_POSTRESIZE}));
        EXPECT_EQ(m_Context->GetWidth(), test.widthAfter) << test.width;
        EXPECT_TRUE(LockIsFree());
    }
}

TEST_F(DX7ContextTest, ClearsAskTheDeviceForWhatTheContextHasAndRetryWithoutDepth) {
    Start();
    ASSERT_TRUE(CreateWindowed());
    m_Runtime.ClearLog();
    // Three buffers are asked for but the device receives 0x3, back buffer and depth, because this
    // context has no stencil bits.
    EXPECT_TRUE(m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH | YXCLEAR_STENCIL, 0xFF102030, 1.0f, 0, 0,
                                 nullptr));
    // This particular error makes the context clear again without depth: 0x3 becomes 0x1 and the
    // call still succeeds.
    m_Runtime.Fail("Device.Clear", 1, ddraw7::kZBufferNotPresent);
    const YxRect rect(1, 2, 3, 4);
    EXPECT_TRUE(m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF, 0.5f, 0, 1, &rect));
    EXPECT_EQ(Calls("Device.Clear"),
              (Lines{"Device.Clear(0, 0x3, 0xFF102030, 1, 0)", "Device.Clear(1, 0x3, 0xFF, 0.5, 0) failed",
                     "Device.Clear(1, 0x1, 0xFF, 0.5, 0)"}));
    // Pixel (2, 3) lies inside the rectangle from (1, 2) to (3, 4) and takes the second colour.
    // Pixel (0, 0) lies outside and keeps the first, so the retry has kept the rectangle.
    EXPECT_EQ(Pixel(Data().BackBuffer, 2, 3), 0xFFu);
    EXPECT_EQ(Pixel(Data().BackBuffer, 0, 0), 0xFF102030u);
}

TEST_F(DX7ContextTest, ReferencesLeftAtDestructionAreReleasedAndReported) {
    Start();
    ASSERT_TRUE(CreateWindowed());
    // The recorder must exist before the context is destroyed, since the messages are written
    // during the destruction.
    DebugOutputRecorder debug;
    // The failed releases stand for references that someone still holds. The context reports them
    // and goes on releasing, which is why no object is left at the end.
    m_Runtime.Fail("Device.Release");
    m_Runtime.Fail("DirectDraw.Release");
    Driver(0)->DestroyContext(m_Context);
    m_Context = nullptr;
    EXPECT_EQ(debug.Texts(), (Lines{"Device Destroy : Invalid Device Reference Count\n",
                                    "Device Destroy : Invalid DirectDraw Reference Count\n"}));
    EXPECT_EQ(m_Runtime.LiveObjects(), 0);
}

TEST_F(DX7ContextTest, TheIdentityMatrixObjectReachesTheDeviceOncePerType) {
    Start();
    ASSERT_TRUE(CreateWindowed());
    YxMatrix moved = YxMatrix::Identity();
    moved[3].x = 5.0f;
    YxMatrix copy = YxMatrix::Identity(); // equal values, another object
    struct Step {
        DWORD type;
        const YxMatrix *matrix;
        size_t sent;
    };
    // The identity is recognised by its address and remembered per transform type. The second
    // world identity is skipped, but the copy is sent although its values are equal. After the
    // copy the identity goes out again, because the device no longer holds it from that object.
    // Blend matrix 1 is only stored in the context.
    const Step steps[] = {
        {YXTRANSFORM_WORLD, &YxMatrix::Identity(), 1},
        {YXTRANSFORM_WORLD, &YxMatrix::Identity(), 0},
        {YXTRANSFORM_VIEW, &YxMatrix::Identity(), 1},
        {YXTRANSFORM_WORLD, &copy, 1},
        {YXTRANSFORM_WORLD, &YxMatrix::Identity(), 1},
        {YXTRANSFORM_TEXTURE0 + 2, &YxMatrix::Identity(), 1},
        {YXTRANSFORM_TEXTURE0 + 2, &YxMatrix::Identity(), 0},
        {YXTRANSFORM_WORLD, &moved, 1},
        {YXTRANSFORM_WORLDMATRIX0 + 1, &moved, 0},
    };
    for (const Step &step : steps) {
        m_Runtime.ClearLog();
        EXPECT_TRUE(m_Context->SetTransformMatrix(step.type, *step.matrix));
        EXPECT_EQ(Calls("Device.SetTransform").size(), step.sent) << step.type;
    }
    EXPECT_EQ(m_Context->GetWorldMatrix()[3].x, 5.0f);
    EXPECT_EQ(m_Context->GetBlendMatrix(1)[3].x, 5.0f);
}

std::string LightLine(DWORD type, float range, float a0, float a1, float a2, float theta, float phi) {
    char text[200];
    snprintf(text, sizeof(text), "Device.SetLight(3, type %u, range %g, attenuation %g %g %g, cone %g %g)",
             type, double(range), double(a0), double(a1), double(a2), double(theta), double(phi));
    return text;
}

TEST_F(DX7ContextTest, LightsReachTheDeviceWithTheirCorrections) {
    Start();
    ASSERT_TRUE(CreateWindowed());
    // Turns attenuation relative to the range into the device's factors for plain distances. For
    // 1, 0.5, 0.25 and range 10 the sum is 1.75, so g is about 0.571. The linear factor is 0.3265
    // * 1 / 10 = 0.0327 and the quadratic one 0.000816 + 0.001866 = 0.00268.
    auto relative = [](float a0, float a1, float a2, float r, float out[3]) {
        const float g = 1.0f / (a0 + a1 + a2);
        out[0] = g;
        out[1] = g * g * (2.0f * a2 + a1) / r;
        out[2] = g * g * a2 / (r * r) + out[1] * out[1] / g;
    };
    float ten[3], one[3];
    relative(1.0f, 0.5f, 0.25f, 10.0f, ten);
    relative(1.0f, 0.5f, 0.25f, 1.0f, one);
    struct Case {
        DWORD type;
        float range, a0, a1, a2, theta, phi;
        DWORD relative;
        std::string expected;
    };
    // A YX_LIGHTPARA goes out as type 1, as a point light does. Spot angles stop at 3.14, and an
    // outer angle smaller than the inner one is raised to it: 3.1415927 and 1.0 become 3.14 and
    // 3.14. Other types keep their angles, even 4.0. A range of 0 counts as 1 in the attenuation
    // but is sent as 0. Factors that sum to 0 are sent unchanged, which avoids a division by zero.
    const Case cases[] = {
        {YX_LIGHTPARA, 10, 1, 0.5f, 0.25f, 0, 0, 0, LightLine(1, 10, 1, 0.5f, 0.25f, 0, 0)},
        {YX_LIGHTSPOT, 10, 1, 0, 0, 3.1415927f, 1.0f, 0, LightLine(2, 10, 1, 0, 0, 3.14f, 3.14f)},
        {YX_LIGHTSPOT, 10, 1, 0, 0, 0.5f, 1.0f, 0, LightLine(2, 10, 1, 0, 0, 0.5f, 1.0f)},
        {YX_LIGHTDIREC, 10, 1, 0, 0, 4.0f, 1.0f, 0, LightLine(3, 10, 1, 0, 0, 4.0f, 1.0f)},
        {YX_LIGHTPOINT, 10, 1, 0.5f, 0.25f, 0, 0, 1, LightLine(1, 10, ten[0], ten[1], ten[2], 0, 0)},
        {YX_LIGHTPOINT, 0, 1, 0.5f, 0.25f, 0, 0, 1, LightLine(1, 0, one[0], one[1], one[2], 0, 0)},
        {YX_LIGHTPOINT, 10, 0, 0, 0, 0, 0, 1, LightLine(1, 10, 0, 0, 0, 0, 0)},
    };
    for (const Case &test : cases) {
        YxLightParams light;
        light.Type = test.type;
        light.Range = test.range;
        light.Attenuation0 = test.a0;
        light.Attenuation1 = test.a1;
        light.Attenuation2 = test.a2;
        light.InnerSpotAngle = test.theta;
        light.OuterSpotAngle = test.phi;
        light.RangeRelativeAttenuation = test.relative;
        m_Runtime.ClearLog();
        EXPECT_TRUE(m_Context->SetLight(3, &light));
        EXPECT_EQ(Calls("Device.SetLight"), Lines{test.expected});
        // The context keeps the type the caller gave, not the one the device received.
        EXPECT_EQ(m_Context->GetLight(3)->Type, test.type);
    }
}

// "Device.SetTextureStageState(stage, state, value)" of each pair.
Lines StageStates(int stage, std::vector<std::pair<DWORD, DWORD>> states) {
    Lines lines;
    for (const auto &[state, value] : states)
        lines.push_back("Device.SetTextureStageState(" + std::to_string(stage) + ", " +
                        std::to_string(state) + ", " + std::to_string(value) + ")");
    return lines;
}

TEST_F(DX7ContextTest, TextureStageStatesMapAsTheDeviceNamesThem) {
    Start();
    ASSERT_TRUE(CreateWindowed());
    struct Case {
        DWORD state;
        DWORD value;
        std::vector<std::pair<DWORD, DWORD>> sent;
    };
    // One engine state can set several device states, and their order is checked too. The
    // magnification filter ignores the mipmap part, while the minification filter splits into
    // states 17 and 18. ADDRESS sets 13 and 14 together, so the ADDRESSU case after it sends
    // nothing: it asks for the value already there. Swapping those two cases would break the test.
    // Values without a mapping, such as filter 11 or presets 20 and 300, send nothing.
    const Case cases[] = {
        {YXTSS_MAGFILTER, YXTEXTUREFILTER_MIPNEAREST, {{16, 1}}},
        {YXTSS_MAGFILTER, YXTEXTUREFILTER_LINEARMIPLINEAR, {{16, 2}}},
        {YXTSS_MAGFILTER, YXTEXTUREFILTER_ANISOTROPIC, {{21, 2}, {16, 5}}},
        {YXTSS_MAGFILTER, 11, {}},
        {YXTSS_MINFILTER, YXTEXTUREFILTER_NEAREST, {{17, 1}, {18, 1}}},
        {YXTSS_MINFILTER, YXTEXTUREFILTER_MIPLINEAR, {{17, 2}, {18, 2}}},
        {YXTSS_MINFILTER, YXTEXTUREFILTER_LINEARMIPNEAREST, {{17, 1}, {18, 3}}},
        {YXTSS_MINFILTER, YXTEXTUREFILTER_ANISOTROPIC, {{17, 3}, {21, 2}}},
        {YXTSS_ADDRESS, YXTEXTURE_ADDRESSCLAMP, {{13, 3}, {14, 3}}},
        {YXTSS_ADDRESSU, YXTEXTURE_ADDRESSCLAMP, {}},
        {YXTSS_BLENDMODE, YXTEXTUREBLEND_COPY, {{1, 2}, {2, 2}, {4, 2}, {5, 2}}},
        {YXTSS_BLENDMODE, YXTEXTUREBLEND_DECALMASK, {{1, 13}, {2, 2}, {3, 1}, {4, 2}, {5, 0}}},
        {YXTSS_BLENDMODE, YXTEXTUREBLEND_ADD, {{1, 7}, {2, 2}, {3, 1}, {4, 2}, {5, 0}}},
        {YXTSS_BLENDMODE, YXTEXTUREBLEND_DOTPRODUCT3, {{1, 24}, {2, 2}, {3, 3}, {4, 2}, {5, 1}}},
        {YXTSS_BLENDMODE, YXTEXTUREBLEND_MODULATEALPHA, {{1, 4}, {2, 2}, {3, 1}, {4, 4}, {5, 2}, {6, 1}}},
        {YXTSS_COMBINEPRESET, 19, {{1, 4}, {2, 2}, {3, 1}, {4, 2}, {5, 1}, {6, 1}}},
        {YXTSS_COMBINEPRESET, 34, {{1, 7}, {2, 2}, {3, 1}, {4, 2}, {5, 1}, {6, 1}}},
        {YXTSS_COMBINEPRESET, 145, {{1, 4}, {2, 2}, {3, 1}, {4, 2}, {5, 1}, {6, 1}}},
        {YXTSS_COMBINEPRESET, 0, {{1, 1}, {4, 1}}},
        {YXTSS_COMBINEPRESET, 20, {}},
        {YXTSS_COMBINEPRESET, 300, {}},
        {YXTSS_TEXCOORDINDEX, 1, {{11, 1}}},
    };
    for (const Case &test : cases) {
        m_Runtime.ClearLog();
        m_Context->SetTextureStageState(1, test.state, test.value);
        EXPECT_EQ(Calls("Device.SetTextureStageState"), StageStates(1, test.sent))
            << test.state << " " << test.value;
    }
    // The loop above looks only at the calls sent. Here the result is checked: a preset without a
    // mapping is reported to the caller as FALSE.
    EXPECT_FALSE(m_Context->SetTextureStageState(1, YXTSS_COMBINEPRESET, 300));
    EXPECT_FALSE(m_Context->SetTextureStageState(1, YXTSS_COMBINEPRESET, 20));
}

TEST_F(DX7ContextTest, APresetTheDeviceCannotDrawDisablesTheStage) {
    Start();
    ASSERT_TRUE(CreateWindowed());
    m_Runtime.Fail("Device.ValidateDevice");
    m_Runtime.ClearLog();
    EXPECT_FALSE(m_Context->SetTextureStageState(0, YXTSS_COMBINEPRESET, 34));
    // The preset's six states are sent first, because the device can only validate what is set.
    // When it refuses, the last two pairs switch the stage off, the same pairs that preset 0
    // sends.
    Lines expected = StageStates(0, {{1, 7}, {2, 2}, {3, 1}, {4, 2}, {5, 1}, {6, 1}, {1, 1}, {4, 1}});
    EXPECT_EQ(Calls("Device.SetTextureStageState"), expected);
    // The entry is no longer cached: the same preset is tried again.
    m_Runtime.ClearLog();
    EXPECT_TRUE(m_Context->SetTextureStageState(0, YXTSS_COMBINEPRESET, 34));
    EXPECT_EQ(Calls("Device.ValidateDevice").size(), 1u);
    // A colour operation set makes the stage's preset and blend mode reach the device again.
    EXPECT_TRUE(m_Context->SetTextureStageState(0, YXTSS_BLENDMODE, YXTEXTUREBLEND_ADD));
    m_Context->SetTextureStageState(0, YXTSS_COLOROP, 4);
    m_Runtime.ClearLog();
    m_Context->SetTextureStageState(0, YXTSS_COMBINEPRESET, 34);
    m_Context->SetTextureStageState(0, YXTSS_BLENDMODE, YXTEXTUREBLEND_ADD);
    // Six states of preset 34 plus five of the ADD blend mode make 11. Had the colour operation
    // not reset what the context remembers, both calls would have been filtered as repeats.
    EXPECT_EQ(Calls("Device.SetTextureStageState").size(), 11u);
}

// Starts with a windowed context and an empty log, so a draw test sees only its own calls. Its
// vertex data lives in the members below.
class DX7DrawTest : public DX7ContextTest {
protected:
    void SetUp() override {
        DX7ContextTest::SetUp();
        Start();
        ASSERT_TRUE(CreateWindowed());
        m_Runtime.ClearLog();
    }
    // Positions (and one blend weight) of count vertices, all different.
    YxPrimitiveData Triangles(int count, bool weights = false) {
        // The returned data points into these vectors and owns nothing. A later call to Triangles
        // overwrites or moves them, so data from an earlier call must not be drawn after it.
        m_Positions.resize(size_t(count) * 3);
        m_Colors.resize(size_t(count));
        m_Weights.assign(size_t(count), 0.5f);
        for (size_t i = 0; i < m_Positions.size(); ++i)
            m_Positions[i] = float(i) * 0.5f;
        for (size_t i = 0; i < m_Colors.size(); ++i)
            m_Colors[i] = DWORD(0xFF000000 + i);
        YxPrimitiveData data;
        data.VertexCount = count;
        data.Flags = YXVD_POSITIONS | YXVD_COLORS | (weights ? DWORD(YXVD_WEIGHTS1) : 0u);
        data.Positions = YxStridedData(m_Positions.data(), 12);
        data.Colors = YxStridedData(m_Colors.data(), 4);
        if (weights)
            data.Weights = YxStridedData(m_Weights.data(), 4);
        return data;
    }
    // The context's only vertex buffer: the dynamic one.
    DWORD DynamicBuffer() const {
        // Index 0 stands for no buffer: the search starts at 1 and 0 is returned when none is
        // found.
        for (DWORD index = 1; index < DWORD(m_Context->GetObjectTableSize(ZMRASTERIZER_VERTEXBUFFER));
             ++index)
            if (m_Context->GetVertexBufferData(index))
                return index;
        return 0;
    }

    std::vector<float> m_Positions;
    std::vector<DWORD> m_Colors;
    std::vector<float> m_Weights;
};

TEST_F(DX7DrawTest, DrawPrimitiveWritesTheVerticesIntoTheDynamicBufferAfterTheFillPosition) {
    YxPrimitiveData data = Triangles(3);
    ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data));
    WORD indices[3] = {2, 1, 0};
    ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, indices, 3, &data));
    ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_POINTLIST, indices, 3, &data));
    EXPECT_EQ(Calls("VertexBuffer.Lock"),
              (Lines{"VertexBuffer.Lock(0x1021)", "VertexBuffer.Lock(0x1021)", "VertexBuffer.Lock(0x1021)"}));
    // Draws add their vertices behind those of the draw before: the first vertices are 0, 3 and 6,
    // and nine are in use afterwards. The indices stay relative to the draw's own first vertex.
    // Points are drawn without indices even when some are given.
    EXPECT_EQ(Calls("Device.Draw"),
              (Lines{"Device.DrawPrimitiveVB(4, 0, 3)", "Device.DrawIndexedPrimitiveVB(4, 3, 3, 3)",
                     "Device.DrawPrimitiveVB(1, 6, 3)"}));
    EXPECT_TRUE(
        InOrder({"Device.BeginScene()", "Device.SetRenderState(136, 0)", "VertexBuffer.Lock(0x1021)"}));
    EXPECT_EQ(m_Context->m_Stats->Triangles, 2u);
    EXPECT_EQ(m_Context->m_Stats->Points, 3u);

    const DWORD buffer = DynamicBuffer();
    ASSERT_NE(buffer, 0u);
    const ZMVertexBufferDesc *desc = m_Context->GetVertexBufferData(buffer);
    int size = 0;
    const DWORD format = ZMGetVertexFormat(data.Flags, &size);
    EXPECT_EQ(desc->VertexFormat, format);
    EXPECT_EQ(desc->CurrentVCount, 9u);
    // The second draw's vertices, 3 to 5 in the buffer, must equal what YxWriteVertices makes of
    // the same data. This catches a wrong offset or vertex size that the logged calls alone would
    // not show.
    std::vector<BYTE> expected(size_t(size) * 3);
    YxWriteVertices(expected.data(), format, size, data);
    const BYTE *written = static_cast<const BYTE *>(m_Context->LockVertexBuffer(buffer, 3, 3, 0));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(std::vector<BYTE>(written, written + expected.size()), expected);
    m_Context->UnlockVertexBuffer(buffer);

    // Vertices that no longer fit go from the start of the discarded buffer.
    YxPrimitiveData many = Triangles(int(desc->MaxVertexCount) - 8);
    data.Flags |= YXVD_CLIP;
    many.Flags |= YXVD_CLIP;
    m_Runtime.ClearLog();
    // Nine vertices are in use and MaxVertexCount - 8 are added, one more than fit. The lock
    // changes from 0x1021 to 0x2021 and the draw starts at vertex 0 again.
    ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &many));
    EXPECT_EQ(Calls("VertexBuffer.Lock"), Lines{"VertexBuffer.Lock(0x2021)"});
    // The clip flag in the data switches state 136 from the 0 of the first draws to 1. No other
    // render state is sent again.
    EXPECT_EQ(Calls("Device.SetRenderState"), Lines{"Device.SetRenderState(136, 1)"});
    EXPECT_EQ(Calls("Device.Draw"),
              Lines{"Device.DrawPrimitiveVB(4, 0, " + std::to_string(many.VertexCount) + ")"});
    EXPECT_TRUE(LockIsFree());
}

TEST_F(DX7DrawTest, SoftwareBlendingDrawsWithAnIdentityWorldRestoredAfterwards) {
    YxMatrix world = YxMatrix::Identity(), palette = YxMatrix::Identity();
    world[3].x = 5.0f;
    palette[3].y = 2.0f;
    ASSERT_TRUE(m_Context->SetTransformMatrix(YXTRANSFORM_WORLD, world));
    ASSERT_TRUE(m_Context->SetTransformMatrix(YXTRANSFORM_WORLDMATRIX0, palette));
    // Both states are needed for this path; the last part of the test turns off only this one.
    m_Context->SetRenderState(YXRENDERSTATE_INDEXEDVERTEXBLENDENABLE, 1);
    m_Context->SetRenderState(YXRENDERSTATE_VERTEXBLEND, 1);
    YxPrimitiveData data = Triangles(3, true);
    m_Runtime.ClearLog();
    ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data));
    // The numbers after the type are the matrix's last row, so 5 0 0 1 is the world set above. The
    // identity stands in only for the draw. Without the restoring call, later draws would lose the
    // world matrix the caller had set.
    EXPECT_EQ(Calls("Device.SetTransform"),
              (Lines{"Device.SetTransform(1, 0 0 0 1)", "Device.SetTransform(1, 5 0 0 1)"}));
    EXPECT_TRUE(InOrder({"Device.SetTransform(1, 0 0 0 1)", "Device.DrawPrimitiveVB(4, 0, 3)",
                         "Device.SetTransform(1, 5 0 0 1)"}));

    // Without blending the world matrix stays as set.
    m_Context->SetRenderState(YXRENDERSTATE_INDEXEDVERTEXBLENDENABLE, 0);
    m_Runtime.ClearLog();
    ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data));
    // VERTEXBLEND is still 1 and the data still has its weights. Turning off the indexed state
    // alone is enough to leave the world matrix in place.
    EXPECT_EQ(Calls("Device.SetTransform"), Lines{});
}

TEST_F(DX7DrawTest, VertexBuffersAreTheDevicesAndPartialLocksKeepTheirContents) {
    const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER);
    ZMVertexBufferDesc desc;
    desc.Flags = ZMBUFFER_WRITEONLY;
    desc.VertexFormat = YXVF_POSITION;
    desc.MaxVertexCount = 10;
    ASSERT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_VERTEXBUFFER, &desc));
    // The description gives no vertex size. The 12 bytes come from the format, which has a
    // position of three floats and nothing else.
    EXPECT_EQ(Calls("Direct3D.CreateVertexBuffer"),
              Lines{"Direct3D.CreateVertexBuffer(0x10800, 0x2, 10, 12)"});
    struct Case {
        DWORD first, count, flags;
        const char *lock;
    };
    // Discarding gives up the whole old contents, so it is passed on only for a lock of all ten
    // vertices. For vertices 2 to 5 it is dropped, or the other six would be lost. With
    // NOOVERWRITE also asked for, that one wins and the contents stay.
    const Case cases[] = {
        {0, 10, YXLOCK_DISCARD, "VertexBuffer.Lock(0x2021)"},
        {2, 4, YXLOCK_DISCARD, "VertexBuffer.Lock(0x21)"},
        {0, 5, YXLOCK_DISCARD | YXLOCK_NOOVERWRITE, "VertexBuffer.Lock(0x1021)"},
    };
    BYTE *start = static_cast<BYTE *>(m_Context->LockVertexBuffer(index, 0, 10, 0));
    ASSERT_TRUE(m_Context->UnlockVertexBuffer(index));
    for (const Case &test : cases) {
        m_Runtime.ClearLog();
        BYTE *vertices =
            static_cast<BYTE *>(m_Context->LockVertexBuffer(index, test.first, test.count, test.flags));
        // The lock returns the address of the first vertex asked for, not of the buffer: for first
        // = 2 that is 24 bytes past the start.
        EXPECT_EQ(vertices, start + test.first * 12);
        EXPECT_EQ(Calls("VertexBuffer.Lock"), Lines{test.lock});
        EXPECT_TRUE(m_Context->UnlockVertexBuffer(index));
    }
    m_Runtime.ClearLog();
    EXPECT_TRUE(m_Context->DrawPrimitiveVB(YXPRIMITIVE_LINELIST, index, 6, 8));
    // Eight vertices are asked for from vertex 6 of a buffer of ten. The count is cut to the four
    // that exist.
    EXPECT_EQ(Calls("Device.Draw"), Lines{"Device.DrawPrimitiveVB(2, 6, 4)"});
    EXPECT_TRUE(m_Context->OptimizeVertexBuffer(index));
    EXPECT_TRUE(m_Rasterizer->ReleaseObjectIndex(index, ZMRASTERIZER_VERTEXBUFFER));
    EXPECT_EQ(Calls("VertexBuffer.Release"), Lines{"VertexBuffer.Release()"});
}

TEST_F(DX7DrawTest, DrawsWithAnIndexPastTheirVerticesAreRefusedBeforeTheDevice) {
    YxPrimitiveData data = Triangles(3);
    const DWORD buffer = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER);
    ZMVertexBufferDesc desc;
    desc.VertexFormat = YXVF_POSITION;
    desc.MaxVertexCount = 10;
    ASSERT_TRUE(m_Context->CreateObject(buffer, ZMRASTERIZER_VERTEXBUFFER, &desc));
    struct Case {
        const char *name;
        std::vector<WORD> indices;
        WORD vertices;
        std::function<BOOL(WORD *, int)> draw;
    };
    const auto fromMemory = [&](WORD *iIndices, int iCount) {
        return m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, iIndices, iCount, &data);
    };
    // From vertex 6, eight asked of a buffer of ten: four drawn.
    const auto fromBuffer = [&](WORD *iIndices, int iCount) {
        // The limit for the indices is the cut count of 4, not the 8 asked for, and they count
        // from vertex 6. Index 3 means vertex 9, the last one; index 4 would lie past the buffer.
        return m_Context->DrawPrimitiveVB(YXPRIMITIVE_TRIANGLELIST, buffer, 6, 8, iIndices, iCount);
    };
    // Each list has one index too large. In the second it equals the vertex count, the smallest
    // wrong value. In the third it is the last of twelve, so a check of only the first few indices
    // would miss it.
    const Case cases[] = {
        {"memory, index 65535", {0, 1, 65535}, 3, fromMemory},
        {"memory, the vertex count", {0, 3, 1}, 3, fromMemory},
        {"memory, past eight indices", {0, 1, 2, 0, 1, 2, 0, 1, 2, 2, 1, 3}, 3, fromMemory},
        {"buffer, past the vertices drawn", {0, 1, 4}, 4, fromBuffer},
    };
    // The case is taken by copy because its indices are changed below.
    for (Case c : cases) {
        m_Runtime.ClearLog();
        EXPECT_FALSE(c.draw(c.indices.data(), int(c.indices.size()))) << c.name;
        EXPECT_EQ(Calls("Device.Draw"), Lines{}) << c.name;
        // The refusal has to come before any lock, so that a rejected draw neither uses up room in
        // the dynamic buffer nor counts triangles.
        EXPECT_EQ(Calls("VertexBuffer.Lock"), Lines{}) << c.name;
        EXPECT_EQ(m_Context->m_Stats->Triangles, 0u) << c.name;
        // Cuts the indices to the last allowed vertex: with 3 vertices 65535 becomes 2, with 4
        // vertices 4 becomes 3. The same draw must now succeed, which shows that the check is not
        // too strict by one.
        for (WORD &index : c.indices)
            index = std::min(index, WORD(c.vertices - 1));
        EXPECT_TRUE(c.draw(c.indices.data(), int(c.indices.size()))) << c.name << ": the last vertex";
        EXPECT_EQ(Calls("Device.DrawIndexedPrimitiveVB").size(), 1u) << c.name;
        // The count starts from 0 again, since the next case expects its refused draw to leave it
        // at 0.
        m_Context->m_Stats->Triangles = 0;
    }
    EXPECT_TRUE(LockIsFree());
}

class DX7CopyTest : public DX7ContextTest {
protected:
    // A context whose only depth format is the one given.
    void StartWithDepth(ddraw7::PixelFormat iDepth, int iZBpp) {
        ddraw7::DeviceScript device = Device(DeviceKind::Hal);
        // With one format in the list the context has no choice, so the masks given by the test
        // are those of the real buffer.
        device.depthFormats = {iDepth};
        Start(device);
        ASSERT_TRUE(CreateWindowed(0, 0, 0, 0, iZBpp));
    }
    // Writes a row of values into the depth buffer at its top left, then reads the buffer back.
    template <class T> std::vector<T> RoundTrip(const std::vector<T> &iValues, YXBUFFER_TYPE iRead) {
        const YxRect rect(0, 0, float(iValues.size()), 1);
        YxImageDesc image;
        image.Width = int(iValues.size());
        image.Height = 1;
        image.BitsPerPixel = int(sizeof(T) * 8);
        image.BytesPerLine = int(iValues.size() * sizeof(T));
        std::vector<T> pixels = iValues;
        image.Image = reinterpret_cast<BYTE *>(pixels.data());
        // Writing goes to the depth buffer whichever buffer is read later, since depth and stencil
        // share its pixels. The result is the number of bytes copied, which for a single row
        // equals BytesPerLine.
        EXPECT_EQ(m_Context->CopyFromMemoryBuffer(&rect, YXBUFFER_DEPTHBUFFER, image), image.BytesPerLine);
        std::vector<T> read(iValues.size());
        YxImageDesc out;
        out.Image = reinterpret_cast<BYTE *>(read.data());
        EXPECT_EQ(m_Context->CopyToMemoryBuffer(&rect, iRead, out), image.BytesPerLine);
        // Depth and stencil values come back as numbers of at most 8 bits, each in a pixel as wide
        // as the buffer's.
        EXPECT_EQ(out.RedMask, 255u);
        return read;
    }
};

TEST_F(DX7CopyTest, WithoutPixelsOnlyTheByteCountOfTheClippedRectangleIsGiven) {
    Start();
    ASSERT_TRUE(CreateWindowed());
    struct Case {
        YXBUFFER_TYPE type;
        const YxRect *rect;
        int bytes;
    };
    const YxRect clipped(300, 200, 400, 300), outside(400, 0, 500, 10);
    // The back buffer is 320x240, so of the rectangle (300, 200) to (400, 300) only 20x40 pixels
    // remain: 3200 bytes at 32 bits, 1600 in the 16-bit depth buffer. A rectangle wholly outside
    // and an unknown buffer type give 0, and a null rectangle means the whole buffer.
    const Case cases[] = {{YXBUFFER_BACKBUFFER, nullptr, 320 * 240 * 4},
                          {YXBUFFER_BACKBUFFER, &clipped, 20 * 40 * 4},
                          {YXBUFFER_DEPTHBUFFER, &clipped, 20 * 40 * 2},
                          {YXBUFFER_BACKBUFFER, &outside, 0},
                          {YXBUFFER_TYPE(3), nullptr, 0}};
    for (const Case &test : cases) {
        YxImageDesc image;
        EXPECT_EQ(m_Context->CopyToMemoryBuffer(test.rect, test.type, image), test.bytes) << test.type;
    }
    YxImageDesc image;
    // A caller can ask once without pixels to learn the size and format, provide the memory and
    // ask again.
    EXPECT_EQ(m_Context->CopyToMemoryBuffer(&clipped, YXBUFFER_BACKBUFFER, image), 20 * 40 * 4);
    EXPECT_EQ(image.Width, 20);
    EXPECT_EQ(image.BitsPerPixel, 32);
    EXPECT_EQ(image.RedMask, 0xFF0000u);
    EXPECT_TRUE(LockIsFree());
}

TEST_F(DX7CopyTest, SixteenBitDepthsAndStencilsAreShiftedToEightBits) {
    ddraw7::PixelFormat depth = Depth(16, 1);
    depth.depthMask = 0x7FFF;
    depth.stencilMask = 0x8000;
    StartWithDepth(depth, 16);
    const std::vector<uint16_t> values = {0x9234, 0x0042, 0xFFFF, 0x7FFF};
    // The stencil is the top bit, shifted down to 0 or 1: 0x9234 gives 1, 0x7FFF gives 0.
    EXPECT_EQ(RoundTrip(values, YXBUFFER_STENCILBUFFER), (std::vector<uint16_t>{1, 0, 1, 0}));
    // The 15 depth bits lose their lower 7: 0x9234 masked is 0x1234, and shifted by 7 it is 0x24.
    // 0x0042 is below 128 and becomes 0.
    EXPECT_EQ(RoundTrip(values, YXBUFFER_DEPTHBUFFER), (std::vector<uint16_t>{0x24, 0, 0xFF, 0xFF}));
}

TEST_F(DX7CopyTest, ThirtyTwoBitDepthsSpreadOverTheRectangle) {
    ddraw7::PixelFormat depth = Depth(32, 8);
    depth.depthMask = 0xFFFFFF00;
    depth.stencilMask = 0xFF;
    StartWithDepth(depth, 32);
    // Here the values are stretched between the smallest and largest depth in the rectangle, the
    // nearest being brightest. Without the stencil byte they are 1, 2, 3 and 2, so 1 gives 255, 3
    // gives 0 and 2 gives 255 / 2, cut to 127. The stencil bits do not matter: 0x200 and 0x201
    // come out equal.
    EXPECT_EQ(RoundTrip<uint32_t>({0x1FF, 0x200, 0x300, 0x201}, YXBUFFER_DEPTHBUFFER),
              (std::vector<uint32_t>{255, 127, 0, 127}));
    // With equal depths there is no span to divide by; both values come out as 255.
    EXPECT_EQ(RoundTrip<uint32_t>({0x500, 0x500}, YXBUFFER_DEPTHBUFFER), (std::vector<uint32_t>{255, 255}));
    // The stencil is not stretched: the low byte is returned as it is.
    EXPECT_EQ(RoundTrip<uint32_t>({0x5A0, 0x503}, YXBUFFER_STENCILBUFFER),
              (std::vector<uint32_t>{0xA0, 0x03}));
}

TEST_F(DX7CopyTest, AnImageThatDoesNotFitTheRectangleIsNotWritten) {
    Start();
    ASSERT_TRUE(CreateWindowed());
    std::vector<uint32_t> pixels(4, 0xFFFFFFFF);
    YxImageDesc image;
    image.Width = 2;
    image.Height = 2;
    image.BitsPerPixel = 32;
    image.BytesPerLine = 8;
    image.Image = reinterpret_cast<BYTE *>(pixels.data());
    const YxRect wide(0, 0, 3, 2), fits(318, 238, 320, 240);
    // The failing calls each have a single cause, as the field changed for one is put back before
    // the next. Here the rectangle is 3 pixels wide and the image 2.
    EXPECT_EQ(m_Context->CopyFromMemoryBuffer(&wide, YXBUFFER_BACKBUFFER, image), 0);
    EXPECT_EQ(m_Context->CopyFromMemoryBuffer(&fits, YXBUFFER_STENCILBUFFER, image), 0);
    image.BytesPerLine = 4;
    // Two pixels of 32 bits need 8 bytes a line, so a line of 4 is too short.
    EXPECT_EQ(m_Context->CopyFromMemoryBuffer(&fits, YXBUFFER_BACKBUFFER, image), 0);
    image.BytesPerLine = 8;
    image.BitsPerPixel = 16;
    // The back buffer has 32 bits a pixel. An image of 16 is refused and not converted.
    EXPECT_EQ(m_Context->CopyFromMemoryBuffer(&fits, YXBUFFER_BACKBUFFER, image), 0);
    image.BitsPerPixel = 32;
    // Two rows of two 4-byte pixels make 16 bytes. The rectangle ends exactly at the buffer's
    // corner, so (319, 239) is the last pixel written, and (317, 239), just left of it, must stay
    // 0. That also shows that the refused calls wrote nothing there.
    EXPECT_EQ(m_Context->CopyFromMemoryBuffer(&fits, YXBUFFER_BACKBUFFER, image), 16);
    EXPECT_EQ(Pixel(Data().BackBuffer, 319, 239), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(Data().BackBuffer, 317, 239), 0u);
}

} // namespace
