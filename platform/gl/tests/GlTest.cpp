/*
 * Runs the GL module on Mesa's software renderer through both back ends and checks drawing by
 * reading pixels back. HeadlessGl makes a window node for each test; Keep and Ready record the
 * devices and contexts so that TearDown can free them. SdlGl builds on it with an SDL window and a
 * child node, and returns to the headless back end afterwards. The system's extension functions
 * are fetched by name, as a program would do it.
 */
#include "platform/gl/gl.h"

#include "platform/testing/MesaDrivers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Devices on headless windows and in memory: EGL pbuffers drawn by llvmpipe.
class HeadlessGl : public ::testing::Test {
protected:
    void SetUp() override {
        // Mesa reads this when it loads a driver, so it has to be set before the first GL call.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        m_Window = wnd::CreateNode("Test", "Test", nullptr, nullptr, sys::Rect{0, 0, 64, 48}, 0);
        ASSERT_NE(m_Window, nullptr);
    }
    void TearDown() override {
        KeepMesaDriversLoaded(); // before SDL unloads them with its last window
        // The script applies to the whole module; left in place, it would answer the next test
        // too.
        gl::SetFormatScript(nullptr);
        // The order matters from here: nothing current, then the contexts, then the devices, and
        // last the window the devices were made for.
        gl::MakeCurrent(nullptr, nullptr);
        for (gl::Context *context : m_Contexts)
            gl::DeleteContext(context);
        for (gl::Device *device : m_Devices)
            gl::ReleaseDevice(device);
        wnd::DestroyNode(m_Window);
    }

    gl::Device *Keep(gl::Device *device) {
        // Null passes through, so a test can wrap the creating call and check the result itself. A
        // test that releases a kept device must also take it out of m_Devices.
        if (device)
            m_Devices.push_back(device);
        return device;
    }

    // A device with the format and a current context on it.
    gl::Device *Ready(gl::Device *device, int format) {
        // Works once per device, because a second SetPixelFormat on it fails. Null reports a
        // failure of any step.
        if (!device || !gl::SetPixelFormat(device, format))
            return nullptr;
        gl::Context *context = gl::CreateContext(device);
        if (!context)
            return nullptr;
        // Recorded before it is made current, so that TearDown deletes it even if that step fails.
        m_Contexts.push_back(context);
        return gl::MakeCurrent(device, context) ? device : nullptr;
    }

    static std::vector<gl::PixelFormat> Listed(gl::Device *device) {
        // Called with no structure, DescribePixelFormat returns how many formats are listed; they
        // are numbered from 1.
        std::vector<gl::PixelFormat> formats(gl::DescribePixelFormat(device, 0, nullptr));
        for (size_t i = 0; i < formats.size(); ++i)
            gl::DescribePixelFormat(device, int(i) + 1, &formats[i]);
        return formats;
    }

    // Clears to the colour and reads the pixel at (x, y) as RGBA bytes.
    static uint32_t ClearAndRead(float red, float green, float blue, int x, int y) {
        glClearColor(red, green, blue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Zeroed because a read outside the surface is expected to leave it alone and so give 0.
        GLubyte pixel[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // Red ends up in the top byte: opaque red gives 0xFF0000FF. The cast keeps the shift by 24
        // out of the sign bit of an int.
        return uint32_t(pixel[0]) << 24 | pixel[1] << 16 | pixel[2] << 8 | pixel[3];
    }

    wnd::Node *m_Window = nullptr;
    std::vector<gl::Device *> m_Devices;
    std::vector<gl::Context *> m_Contexts;
};

TEST_F(HeadlessGl, ListsDoubleBufferedWindowFormatsOfMesaAsAccelerated) {
    gl::Device *device = Keep(gl::GetWindowDevice(m_Window, 64, 48));
    ASSERT_NE(device, nullptr);
    std::vector<gl::PixelFormat> formats = Listed(device);
    ASSERT_FALSE(formats.empty());
    // Indexed by colour depth, up to 32; the ASSERT in the loop keeps other depths from being used
    // as an index.
    bool depths[33] = {};
    for (const gl::PixelFormat &format : formats) {
        EXPECT_EQ(format.flags & (gl::kDoubleBuffer | gl::kDrawToWindow | gl::kSupportOpenGl),
                  uint32_t(gl::kDoubleBuffer | gl::kDrawToWindow | gl::kSupportOpenGl));
        // With neither flag set a format counts as fully accelerated, even though llvmpipe draws
        // in software.
        EXPECT_EQ(format.flags & (gl::kGenericFormat | gl::kGenericAccelerated), 0u);
        ASSERT_TRUE(format.colorBits == 16 || format.colorBits == 24 || format.colorBits == 32)
            << format.colorBits;
        depths[format.colorBits] = true;
    }
    EXPECT_TRUE(depths[16] && depths[24] && depths[32]);
    // A missing window or an empty size gives no device, so there is nothing to keep here.
    EXPECT_EQ(gl::GetWindowDevice(nullptr, 64, 48), nullptr);
    EXPECT_EQ(gl::GetWindowDevice(m_Window, 0, 48), nullptr);
    EXPECT_EQ(gl::CreateMemoryDevice(16, 0, 32), nullptr);
}

TEST_F(HeadlessGl, AContextDrawsIntoAPbufferOfTheDevicesSize) {
    gl::Device *device = Keep(gl::CreateMemoryDevice(40, 30, 32));
    ASSERT_TRUE(gl::IsMemoryDevice(device));
    gl::PixelFormat request;
    request.flags = gl::kSupportOpenGl | gl::kDoubleBuffer;
    request.colorBits = 32;
    request.depthBits = 24;
    request.stencilBits = 8;
    const int index = gl::ChoosePixelFormat(device, request);
    ASSERT_GT(index, 0);
    gl::PixelFormat chosen;
    gl::DescribePixelFormat(device, index, &chosen);
    EXPECT_EQ(chosen.colorBits, 32);
    EXPECT_EQ(chosen.depthBits, 24);
    EXPECT_EQ(chosen.stencilBits, 8);
    EXPECT_EQ(gl::CreateContext(device), nullptr) << "no context before a format";
    ASSERT_EQ(Ready(device, index), device);
    EXPECT_FALSE(gl::SetPixelFormat(device, index)) << "a device takes one format";
    EXPECT_EQ(gl::GetPixelFormat(device), index);
    // Mesa names the profile in its version string, which shows that the compatibility profile was
    // granted.
    EXPECT_NE(strstr(reinterpret_cast<const char *>(glGetString(GL_VERSION)), "Compatibility"), nullptr);

    // Coordinates start at 0, so (39, 29) is the last pixel of a 40 by 30 surface and (40, 30)
    // lies just outside it.
    EXPECT_EQ(ClearAndRead(1, 0, 0, 39, 29), 0xFF0000FFu);
    EXPECT_EQ(ClearAndRead(1, 0, 0, 40, 30), 0u) << "outside the pbuffer";
    // The EGL back end replaces the pbuffer here, which unbinds the context. The next checks show
    // that it is current again and that it draws on the new surface, whose last pixel is (79, 59).
    ASSERT_TRUE(gl::ResizeDevice(device, 80, 60));
    EXPECT_EQ(gl::GetCurrentDevice(), device) << "the context stays current";
    EXPECT_EQ(ClearAndRead(0, 0, 1, 79, 59), 0x0000FFFFu);
    EXPECT_TRUE(gl::SwapBuffers(device));
}

TEST_F(HeadlessGl, ContextsDrawOnlyOnDevicesOfTheirFormat) {
    // Both devices share the window, but each has its own size and takes its own format.
    gl::Device *first = Keep(gl::GetWindowDevice(m_Window, 8, 8));
    gl::Device *second = Keep(gl::GetWindowDevice(m_Window, 8, 8));
    ASSERT_TRUE(Ready(first, 1));
    ASSERT_TRUE(gl::SetPixelFormat(second, 2));
    // The context was made for format 1 and the device has format 2. The refusal must leave the
    // earlier device and context current.
    EXPECT_FALSE(gl::MakeCurrent(second, gl::GetCurrentContext()));
    EXPECT_EQ(gl::GetCurrentDevice(), first);
    gl::ReleaseDevice(first);
    // Already released above; left in the list, TearDown would release it a second time.
    m_Devices.erase(m_Devices.begin());
    EXPECT_EQ(gl::GetCurrentDevice(), nullptr) << "releasing the current device makes nothing current";
}

TEST_F(HeadlessGl, TheSystemsExtensionsAreEntryPointsOfTheirNames) {
    gl::Device *device = Keep(gl::GetWindowDevice(m_Window, 8, 8));
    auto extensions =
        reinterpret_cast<gl::GetExtensionsStringProc>(gl::GetProcAddress("wglGetExtensionsStringARB"));
    auto choose = reinterpret_cast<gl::ChoosePixelFormatProc>(gl::GetProcAddress("wglChoosePixelFormatARB"));
    ASSERT_NE(extensions, nullptr);
    ASSERT_NE(choose, nullptr);
    const std::string text = extensions(device);
    // The space after each name keeps a longer one from matching, such as
    // WGL_ARB_pixel_format_float for WGL_ARB_pixel_format.
    for (const char *name : {"WGL_ARB_pixel_format ", "WGL_EXT_swap_control ", "WGL_ARB_multisample "})
        EXPECT_NE(text.find(name), std::string::npos) << name;

    // Mesa's multisampled configurations are reached through the choice only.
    const int listed = gl::DescribePixelFormat(device, 0, nullptr);
    int formats[4] = {};
    unsigned count = 0;
    // Pairs of attribute and value, closed by a pair of zeros. Sizes and samples are minimums, so
    // a format with more than 2 samples may be chosen.
    const int multisampled[] = {gl::kAttribDrawToWindow,
                                1,
                                gl::kAttribAcceleration,
                                gl::kFullAcceleration,
                                gl::kAttribDoubleBuffer,
                                1,
                                gl::kAttribPixelType,
                                gl::kTypeRgbaArb,
                                gl::kAttribColorBits,
                                24,
                                gl::kAttribAlphaBits,
                                8,
                                gl::kAttribDepthBits,
                                24,
                                gl::kAttribSampleBuffers,
                                1,
                                gl::kAttribSamples,
                                2,
                                0,
                                0};
    // At most 4 format numbers are written to the array, and count receives the number of matches.
    ASSERT_TRUE(choose(device, multisampled, nullptr, 4, formats, &count));
    ASSERT_GT(count, 0u);
    // Numbers above the listed count belong to the multisampled formats, which the EGL back end
    // puts behind the others.
    EXPECT_GT(formats[0], listed);
    gl::PixelFormat best;
    gl::DescribePixelFormat(device, formats[0], &best);
    // The 8 bits of alpha are part of colorBits, so 24 bits of colour come back as 32.
    EXPECT_EQ(best.colorBits, 32);
    EXPECT_EQ(best.depthBits, 24);
    // A format that is not listed can still be set by its number.
    ASSERT_TRUE(Ready(device, formats[0]));
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_GE(samples, 2);

    const int tooMany[] = {gl::kAttribSampleBuffers, 1, gl::kAttribSamples, 64, 0, 0};
    // Finding no match is a success with a count of 0, whereas an unknown attribute, as below,
    // fails the call.
    ASSERT_TRUE(choose(device, tooMany, nullptr, 4, formats, &count));
    EXPECT_EQ(count, 0u);
    const int unknown[] = {0x7777, 1, 0, 0};
    EXPECT_FALSE(choose(device, unknown, nullptr, 4, formats, &count));
    auto interval = reinterpret_cast<gl::SwapIntervalProc>(gl::GetProcAddress("wglSwapIntervalEXT"));
    ASSERT_NE(interval, nullptr);
    // Only shows that the function can be called; its result is not checked.
    interval(1);
}

TEST_F(HeadlessGl, AScriptAnswersTheListAndTheChoiceWhileEglDraws) {
    gl::FormatScript script;
    gl::PixelFormat generic;
    // The EGL back end never sets the generic flag, so seeing it again proves that the list came
    // from the script.
    generic.flags = gl::kSupportOpenGl | gl::kDrawToBitmap | gl::kSupportGdi | gl::kGenericFormat;
    generic.colorBits = 16;
    generic.depthBits = 16;
    generic.stencilBits = 8;
    script.formats = {generic, generic};
    // The two formats differ only in colour depth, 16 and 32, which tells them apart below.
    script.formats[1].colorBits = 32;
    std::vector<std::vector<int>> asked;
    // Notes each request and always picks format 2, whatever was asked for.
    script.choose = [&asked](const std::vector<int> &attributes) {
        asked.push_back(attributes);
        return 2;
    };
    gl::SetFormatScript(&script);
    gl::Device *device = Keep(gl::CreateMemoryDevice(16, 16, 32));
    std::vector<gl::PixelFormat> formats = Listed(device);
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[1].colorBits, 32);
    EXPECT_EQ(formats[0].flags, generic.flags);

    auto choose = reinterpret_cast<gl::ChoosePixelFormatProc>(gl::GetProcAddress("wglChoosePixelFormatARB"));
    const int attributes[] = {gl::kAttribSamples, 4, 0, 0};
    int format = 0;
    unsigned count = 0;
    ASSERT_TRUE(choose(device, attributes, nullptr, 1, &format, &count));
    EXPECT_EQ(format, 2);
    ASSERT_EQ(asked.size(), 1u);
    // The script receives the attributes unchanged, with the closing pair of zeros.
    EXPECT_EQ(asked[0], (std::vector<int>{gl::kAttribSamples, 4, 0, 0}));

    ASSERT_TRUE(Ready(device, 1));
    // The device reports the script's number, while the context and the pbuffer come from a real
    // EGL configuration.
    EXPECT_EQ(gl::GetPixelFormat(device), 1);
    // Full green from the last pixel of the 16 by 16 surface shows that drawing works although the
    // script made up the formats.
    EXPECT_EQ(ClearAndRead(0, 1, 0, 15, 15), 0x00FF00FFu);
}

// SDL's offscreen video driver makes real GL windows without a display.
class SdlGl : public HeadlessGl {
protected:
    // Does not call the base version: the back end and the window preparation must be in place
    // before the window is made, and both variables before SDL starts its video driver.
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(wnd::SelectBackend(wnd::Backend::Sdl));
        // No samples, which the extension check in the test below depends on.
        gl::PrepareWindows(0);
        m_Window = wnd::CreateNode("Test", "Test", nullptr, nullptr, sys::Rect{0, 0, 64, 48}, 0);
        ASSERT_NE(wnd::GetSdlWindow(m_Window), nullptr);
        m_Child = wnd::CreateNode("Test", "GL", nullptr, m_Window, sys::Rect{0, 0, 64, 48}, 0);
    }
    void TearDown() override {
        // The base class destroys the window while the SDL back end is still selected. Only then
        // are the preparation removed and the headless back end restored for the tests that
        // follow.
        HeadlessGl::TearDown();
        wnd::SetGlWindowPreparation(nullptr);
        ASSERT_TRUE(wnd::SelectBackend(wnd::Backend::Headless));
    }

    wnd::Node *m_Child = nullptr;
};

TEST_F(SdlGl, AChildDrawsIntoItsTopLevelWindowWithTheFormatItWasMadeWith) {
    gl::Device *device = Keep(gl::GetWindowDevice(m_Child, 64, 48));
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(gl::IsMemoryDevice(device));
    std::vector<gl::PixelFormat> formats = Listed(device);
    // An SDL window has exactly the format it was created with.
    ASSERT_EQ(formats.size(), 1u);
    // These sizes are the ones that Prepare requested for the window.
    EXPECT_EQ(formats[0].depthBits, 24);
    EXPECT_EQ(formats[0].stencilBits, 8);
    EXPECT_EQ(formats[0].alphaBits, 8);
    EXPECT_TRUE(formats[0].flags & gl::kDrawToWindow);
    // The refused number must not use up the device's one choice, as Ready sets format 1 next.
    EXPECT_FALSE(gl::SetPixelFormat(device, 2));
    ASSERT_TRUE(Ready(device, 1));
    EXPECT_NE(strstr(reinterpret_cast<const char *>(glGetString(GL_VERSION)), "Compatibility"), nullptr);
    // The last pixel of the 64 by 48 window; red and blue together read as 0xFF00FFFF.
    EXPECT_EQ(ClearAndRead(1, 0, 1, 63, 47), 0xFF00FFFFu);
    EXPECT_TRUE(gl::SwapBuffers(device));
    auto extensions =
        reinterpret_cast<gl::GetExtensionsStringProc>(gl::GetProcAddress("wglGetExtensionsStringARB"));
    // The extension is left out of the string because the window's format has no samples.
    EXPECT_EQ(std::string(extensions(device)).find("WGL_ARB_multisample"), std::string::npos)
        << "a window made without samples";
    // The SDL back end reads the format through a temporary context that becomes current, so the
    // test's own context has to be put back afterwards.
    EXPECT_EQ(gl::GetCurrentDevice(), device) << "reading the format keeps the current context";
}

} // namespace
