/*
 * Runs the OpenGL rasterizer on a headless owner window with Mesa's software renderer and compares
 * what its drivers report with a reading taken from a separate EGL context. The fixture makes an
 * owner window and a rasterizer that is not yet started. A test first sets what Start depends on,
 * such as a scripted list of pixel formats, a video card file or the running system, then calls
 * Start and asks the first driver for contexts. The format script and the display mode outlive a
 * single test, so TearDown resets both. Parameterised cases cover the choice of a pixel format and
 * the questions asked for multisampling.
 */
#include "rasterizers/opengl/ZMGLRasterizer.h"
#include "rasterizers/opengl/ZMGLRasterizerContext.h"
#include "rasterizers/opengl/ZMGLRasterizerDriver.h"
#include "rasterizers/opengl/ZMGLSurface.h"

#include "platform/testing/MesaDrivers.h"
#include "platform/testing/ScratchFolder.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What the test reads from an EGL context of its own, beside the layer.
struct OwnReading {
    // The version stays empty when EGL cannot be initialised, and SetUp tests exactly that.
    std::string vendor, renderer, version, extensions;
    // Parsed from the front of the version string: "4.5 (Compatibility Profile)" gives 4 and 5.
    // Both stay 0 if it does not begin with a number.
    int major = 0, minor = 0;
    GLint maxTextureSize = 0, maxClipPlanes = 0, maxLights = 0, maxTextureUnits = 0;
    // Decides whether WGL_ARB_multisample is expected in the driver's extension string.
    bool multisampledConfigs = false;
};

// The display is the process's: it is never terminated here.
OwnReading ReadOwnContext() {
    // Mesa looks at this variable when it picks a driver, so it has to be set before
    // eglInitialize. The last argument replaces a value already in the environment.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    OwnReading reading;
    // The platform display call belongs to an EGL extension, so its address is asked for at run
    // time.
    auto getDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // The surfaceless platform needs no display server, which lets the test run on a machine
    // without a screen.
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // EGL's default API is OpenGL ES; without eglBindAPI the context below would not be a desktop
    // OpenGL one. On failure the untouched reading goes back with its empty version.
    if (!eglInitialize(display, &major, &minor) || !eglBindAPI(EGL_OPENGL_API))
        return reading;
    // Both attributes have to be spelled out, because EGL otherwise looks for window surfaces and
    // OpenGL ES.
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                             EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    eglChooseConfig(display, wanted, &config, 1, &count);
    // Nothing is drawn here. The small pbuffer only gives the context a surface to be current on.
    const EGLint size[] = {EGL_WIDTH, 4, EGL_HEIGHT, 4, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, size);
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    eglMakeCurrent(display, surface, surface, context);
    // GL answers these queries only while a context is current, and the strings it returns belong
    // to the driver. Copying them into std::string keeps them usable after the context is gone.
    reading.vendor = reinterpret_cast<const char *>(glGetString(GL_VENDOR));
    reading.renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    reading.version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    // Core profiles no longer answer this query with one string. The context was created without
    // attributes, so no core profile was asked for.
    reading.extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    sscanf(reading.version.c_str(), "%d.%d", &reading.major, &reading.minor);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &reading.maxTextureSize);
    glGetIntegerv(GL_MAX_CLIP_PLANES, &reading.maxClipPlanes);
    glGetIntegerv(GL_MAX_LIGHTS, &reading.maxLights);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &reading.maxTextureUnits);
    // The context is released first, because EGL only marks a current context or surface for
    // deletion and keeps it alive until then.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglDestroySurface(display, surface);
    // EGL_SAMPLES is a minimum, so configs with 4 or 8 samples match too. The config itself is not
    // used: with room for one entry, count comes back as 0 or 1 and that is the whole answer.
    const EGLint multisampled[] = {
        EGL_SAMPLES, 2, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    eglChooseConfig(display, multisampled, &config, 1, &count);
    reading.multisampledConfigs = count > 0;
    return reading;
}

// The reading is taken once, at the first call, and shared by the tests of the process. Later
// calls cost nothing and open no further context.
const OwnReading &Own() {
    static const OwnReading reading = ReadOwnContext();
    return reading;
}

// Ignores case and matches anywhere in the text, so a name is also found inside a longer one:
// "GL_EXT_texture" is found in "GL_EXT_texture3D".
bool Has(const std::string &text, const char *name) {
    return strcasestr(text.c_str(), name) != nullptr;
}

// Makes one entry for a format script. Apart from 16 bits, every colour depth gets 8 bits per
// channel, and only 32 gets alpha bits, so a 24-bit entry is 8-8-8 without alpha.
gl::PixelFormat Format(uint32_t flags, int color, int depth, int stencil) {
    gl::PixelFormat format;
    format.flags = flags | gl::kSupportOpenGl;
    format.colorBits = color;
    format.depthBits = depth;
    format.stencilBits = stencil;
    // In the 5-6-5 layout blue takes bits 0 to 4, green 5 to 10 and red 11 to 15.
    if (color == 16) {
        format.redBits = 5, format.redShift = 11, format.greenBits = 6, format.greenShift = 5,
        format.blueBits = 5;
    } else {
        format.redBits = format.greenBits = format.blueBits = 8;
        format.redShift = 16, format.greenShift = 8;
        // The comma joins both assignments into the single statement that the condition controls.
        if (color == 32)
            format.alphaBits = 8, format.alphaShift = 24;
    }
    return format;
}

// Entries for window drawing. A context on a window is expected to take only entries that carry
// these bits.
constexpr uint32_t kWindow = gl::kDoubleBuffer | gl::kDrawToWindow;
// Carries neither the window bit nor the double-buffer bit, so such an entry serves contexts
// without a window and is passed over for the others.
constexpr uint32_t kBitmap = gl::kDrawToBitmap | gl::kSupportGdi;

// A rasterizer started on a headless owner window, drawing with llvmpipe.
class GLRasterizer : public ::testing::Test {
protected:
    // Start is left to the tests, because scripted formats, the .ini file and the running system
    // have to be in place before it.
    void SetUp() override {
        // The first call of Own() also sets LIBGL_ALWAYS_SOFTWARE, so this happens before the
        // rasterizer exists. A failed assertion ends SetUp, and gtest then skips the test body but
        // still runs TearDown.
        ASSERT_FALSE(Own().version.empty()) << "no EGL context of the test's own";
        m_Owner = wnd::CreateNode("Owner", "Owner", nullptr, nullptr, sys::Rect{0, 0, 320, 240}, 0);
        m_Rasterizer = new ZMGLRasterizer;
        // The video card database is looked for in this folder. It starts without a record unless
        // the test writes one before Start.
        m_Rasterizer->SetDatabaseFolder(m_Folder.Path().c_str());
    }
    // The rasterizer goes first, while the script and the owner window it was started with still
    // exist. The script is then unset because it lives in this fixture object, which is about to
    // be destroyed. Restoring the display mode covers a full-screen test that stopped halfway.
    void TearDown() override {
        delete m_Rasterizer;
        gl::SetFormatScript(nullptr);
        wnd::DestroyNode(m_Owner);
        wnd::RestoreDisplayMode();
        KeepMesaDriversLoaded();
    }

    // Takes effect for a Start that follows. Only the format list is replaced, so a choose
    // function put into m_Script beforehand stays. An empty list means that no pixel format
    // exists, which differs from having no script.
    void Script(const std::vector<gl::PixelFormat> &iFormats) {
        m_Script.formats = iFormats;
        gl::SetFormatScript(&m_Script);
    }

    // The cast is unchecked and relies on the rasterizer making drivers of this type. Drivers are
    // there only once Start has succeeded.
    ZMGLRasterizerDriver *Driver(int iIndex = 0) {
        return static_cast<ZMGLRasterizerDriver *>(m_Rasterizer->GetDriver(iIndex));
    }

    // Returns null when Create fails, after giving the half-made context back to the driver that
    // made it. A context that succeeds stays with the driver, and a test destroys it only when the
    // destruction itself matters.
    ZMGLRasterizerContext *NewContext(YxWindowHandle iWindow, int iWidth, int iHeight, int iBpp, int iZBpp,
                                      int iStencil, BOOL iFullscreen = FALSE, DWORD iSamples = 0) {
        ZMGLRasterizerContext *context = static_cast<ZMGLRasterizerContext *>(Driver()->CreateContext());
        // Has to be set before Create, because the pixel format is chosen there and the sample
        // count takes part in the choice.
        context->m_Antialias = iSamples;
        if (!context->Create(iWindow, 0, 0, iWidth, iHeight, iBpp, iFullscreen, 0, iZBpp, iStencil)) {
            Driver()->DestroyContext(context);
            return nullptr;
        }
        return context;
    }

    ScratchFolder m_Folder;
    wnd::Node *m_Owner = nullptr;
    ZMGLRasterizer *m_Rasterizer = nullptr;
    gl::FormatScript m_Script;
};

// Ties one flag, through a pointer to member, to the extension names that can raise it. Any one of
// the names is enough.
struct ExtensionFlag {
    BOOL ZMGLExtensions::*flag;
    std::vector<const char *> names;
};

// Names in one entry are alternatives. Programs, for example, is expected with any of its four
// extensions, and TextureEdgeClamp with either the EXT or the SGIS name.
const std::vector<ExtensionFlag> &ExtensionFlags() {
    static const std::vector<ExtensionFlag> flags = {
        {&ZMGLExtensions::SwapControl, {"WGL_EXT_swap_control"}},
        {&ZMGLExtensions::SecondaryColor, {"GL_EXT_secondary_color"}},
        {&ZMGLExtensions::SeparateSpecularColor, {"GL_EXT_separate_specular_color"}},
        {&ZMGLExtensions::Multitexture, {"GL_ARB_multitexture"}},
        {&ZMGLExtensions::TextureEnvCombine, {"GL_ARB_texture_env_combine"}},
        {&ZMGLExtensions::TextureEnvCombine4, {"GL_NV_texture_env_combine4"}},
        {&ZMGLExtensions::TextureEnvCombine3, {"GL_ATI_texture_env_combine3"}},
        {&ZMGLExtensions::TextureEdgeClamp, {"GL_EXT_texture_edge_clamp", "GL_SGIS_texture_edge_clamp"}},
        {&ZMGLExtensions::TextureCubeMap, {"GL_ARB_texture_cube_map"}},
        {&ZMGLExtensions::TextureCompression,
         {"GL_ARB_texture_compression", "GL_EXT_texture_compression_s3tc"}},
        {&ZMGLExtensions::TextureFilterAnisotropic, {"GL_EXT_texture_filter_anisotropic"}},
        {&ZMGLExtensions::VertexArrayRange, {"GL_NV_vertex_array_range", "GL_APPLE_vertex_array_range"}},
        {&ZMGLExtensions::RescaleNormal, {"GL_EXT_rescale_normal"}},
        {&ZMGLExtensions::CompiledVertexArray, {"GL_EXT_compiled_vertex_array"}},
        {&ZMGLExtensions::StencilWrap, {"GL_EXT_stencil_wrap"}},
        {&ZMGLExtensions::TextureMirroredRepeat, {"GL_IBM_texture_mirrored_repeat"}},
        {&ZMGLExtensions::ClipVolumeHint, {"GL_EXT_clip_volume_hint"}},
        {&ZMGLExtensions::Bgra, {"GL_EXT_bgra"}},
        {&ZMGLExtensions::VertexBufferObject, {"GL_ARB_vertex_buffer_object"}},
        {&ZMGLExtensions::PointSprite, {"GL_ARB_point_sprite"}},
        {&ZMGLExtensions::PointParameters, {"GL_ARB_point_parameters"}},
        {&ZMGLExtensions::Multisample, {"GL_ARB_multisample"}},
        {&ZMGLExtensions::TextureNonPowerOfTwo, {"GL_ARB_texture_non_power_of_two"}},
        {&ZMGLExtensions::Programs,
         {"GL_ARB_fragment_program", "GL_ARB_vertex_program", "GL_NV_fragment_program",
          "GL_NV_vertex_program"}},
    };
    return flags;
}

// The capability words a hardware driver derives from the flags and limits.
ZM3dCapabilities ExpectedHardwareCaps(const ZMGLExtensions &found, const OwnReading &own) {
    // Words not assigned below keep the constructor's values. The comparison covers them too,
    // apart from the three bit depth words.
    ZM3dCapabilities caps;
    caps.StencilCaps = 255;
    caps.MinTextureWidth = caps.MinTextureHeight = 2;
    caps.MaxTextureWidth = caps.MaxTextureHeight = DWORD(own.maxTextureSize);
    caps.MaxClipPlanes = DWORD(own.maxClipPlanes);
    caps.MaxActiveLights = DWORD(own.maxLights);
    // Texture stages need both extensions. With 8 units reported, both flags give 8 stages; if
    // either flag is missing the count is 0.
    const DWORD units = found.Multitexture ? DWORD(own.maxTextureUnits) : 0;
    caps.MaxNumberTextureStage = caps.MaxNumberBlendStage = found.TextureEnvCombine ? units : 0;
    caps.MaxTextureRatio = caps.MaxTextureWidth / 2;
    // Anisotropic filtering adds the bit 0x400 to the six bits that are expected in any case.
    caps.TextureFilterCaps = found.TextureFilterAnisotropic ? 0x43F : 0x3F;
    caps.TextureAddressCaps = 31;
    // The two values differ in bit 0x2, which is present only when textures of other than
    // power-of-two sizes are not supported.
    caps.TextureCaps = found.TextureNonPowerOfTwo ? 0x405 : 0x407;
    caps.MiscCaps = 106;
    caps.AlphaCmpCaps = caps.ZCmpCaps = 255;
    caps.RasterCaps = 0x22C1F1;
    caps.SrcBlendCaps = caps.DestBlendCaps = 0x1FFF;
    caps.VertexProcessingCaps = 63;
    caps.MaxIndexValue = 0xFFFF;
    // Vertex buffer objects add 0x14004 to the basic 9, since 0x1400D is 0x14004 + 9.
    DWORD flags = found.VertexBufferObject ? 0x1400D : 9;
    // Turns 0x1400D into 0x1000D. Without vertex buffer objects the bit was not set and the mask
    // changes nothing.
    if (own.extensions.find("_vertex_array_bgra") != std::string::npos)
        flags &= ~0x4000u; // colours read as BGRA: writers keep ARGB
    flags |= found.PointSprite ? 0x2000 : 0;
    flags |= found.TextureEnvCombine ? 0x8000 : 0;
    flags |= found.TextureEdgeClamp ? 0 : 2;
    flags |= 0x80; // a version of 1.1 or later copies textures
    // The conditional is evaluated after the ||, so either extension gives 0x40 and neither gives
    // 0x20. One of the two bits is set, never both.
    flags |= found.VertexArrayRange || found.VertexBufferObject ? 0x40 : 0x20;
    caps.RasterizerCaps = flags;
    return caps;
}

// The driver's values and Own() come from two separate contexts on the same Mesa. Equal strings
// and limits therefore show that the driver asked a running OpenGL instead of using fixed values.
TEST_F(GLRasterizer, StartsOneHardwareDriverDescribedByALiveContext) {
    ASSERT_TRUE(m_Rasterizer->Start(m_Owner));
    ASSERT_EQ(m_Rasterizer->GetDriverCount(), 1);
    ZMGLRasterizerDriver *driver = Driver();
    const OwnReading &own = Own();
    EXPECT_TRUE(driver->m_Hardware) << "Mesa's formats are hardware formats";
    EXPECT_FALSE(driver->m_Stereo);
    // 1 means that Start could already read the capabilities. The Windows 2000 test below sees 0
    // at the same point.
    EXPECT_EQ(driver->m_CapsUpToDate, 1);
    // The leading 1.5 is the rasterizer's own fixed name; the numbers in brackets are the version
    // that OpenGL reports.
    char description[64];
    snprintf(description, sizeof(description), "OpenGL 1.5 (%d.%d compliant) Hardware", own.major, own.minor);
    EXPECT_STREQ(driver->m_Desc.CStr(), description);
    EXPECT_EQ(driver->m_Vendor.CStr(), own.vendor);
    EXPECT_EQ(driver->m_Renderer.CStr(), own.renderer);
    EXPECT_EQ(driver->m_Version.CStr(), own.version);
    // These names follow OpenGL's own list. The comparison below is exact and puts nothing between
    // the two parts, so the order and the space after each name count.
    std::string system = "WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_EXT_swap_control ";
    if (own.multisampledConfigs)
        system += "WGL_ARB_multisample ";
    EXPECT_EQ(driver->m_Extensions.CStr(), own.extensions + system);
    for (const ExtensionFlag &entry : ExtensionFlags()) {
        bool expected = false;
        for (const char *name : entry.names)
            expected = expected || Has(own.extensions + system, name);
        // entry.flag picks the member and .* reads it from m_Found; both bind tighter than !=, so
        // the flag is turned into a bool before it is compared.
        EXPECT_EQ(driver->m_Found.*entry.flag != 0, expected) << entry.names[0];
    }
    EXPECT_TRUE(driver->m_Found.SwapControl);
    EXPECT_TRUE(driver->m_CopyTexture);

    const ZM3dCapabilities expected = ExpectedHardwareCaps(driver->m_Found, own);
    const ZM3dCapabilities &caps = driver->m_3DCaps;
    // Reads both records as a row of DWORDs that begins at DevCaps. This holds only while the
    // first 27 members are DWORDs without gaps; a member added among them shifts the skipped
    // positions and the word numbers in the messages.
    const DWORD *expectedWords = &expected.DevCaps, *words = &caps.DevCaps;
    for (int i = 0; i < 27; ++i) {
        if (i >= 1 && i <= 3) // the bit depths come from the pixel formats
            continue;
        EXPECT_EQ(words[i], expectedWords[i]) << "caps word " << i + 1;
    }
    // The mask asks that these bits are set and lets others be set too, because the list of
    // formats is Mesa's own.
    EXPECT_EQ(caps.RenderBpps & 0x700, 0x700u) << "16, 24 and 32 colour bits";
    EXPECT_EQ(caps.ZBufferBpps & 0x500, 0x500u) << "16 and 32 depth bits";
    EXPECT_TRUE(caps.StencilBpps & 0x800);

    EXPECT_EQ(driver->m_2DCaps.Family, 1u);
    EXPECT_EQ(driver->m_2DCaps.MaxVideoMemory, 1024u);
    EXPECT_EQ(driver->m_2DCaps.AvailableVideoMemory, 1024u);
    EXPECT_EQ(driver->m_2DCaps.Caps, 7u);
    // The driver index is the owner window's address cut to 32 bits.
    EXPECT_EQ(driver->m_DriverIndex, DWORD(uintptr_t(m_Owner)));
    EXPECT_EQ(driver->m_DisplayModes.Size(), int(wnd::GetDisplayModes().size()));
    // Seven uncompressed formats come first and compression adds three, so index 6 is the last
    // uncompressed one and index 9 the last of ten. It is an ASSERT because the lines below index
    // into the list.
    ASSERT_EQ(driver->m_TextureFormats.Size(), driver->m_Found.TextureCompression ? 10 : 7);
    EXPECT_EQ(driver->m_TextureFormats[0]->Format.RedMask, 0xE0u) << "GL_R3_G3_B2 first";
    EXPECT_EQ(driver->m_TextureFormats[6]->Format.AlphaMask, 0xFF000000u) << "GL_RGBA8 last of the seven";
    if (driver->m_Found.TextureCompression) {
        // For a compressed format the Flags field holds the format's number instead of channel
        // masks telling it apart.
        EXPECT_EQ(driver->m_TextureFormats[9]->Format.Flags, DWORD(_DXT5));
    }

    EXPECT_TRUE(m_Rasterizer->Start(m_Owner));
    EXPECT_EQ(m_Rasterizer->GetDriverCount(), 1) << "a second start adds nothing";
}

// Goes through the function pointers of the information record instead of the fixture's own
// rasterizer, which is not started here.
TEST_F(GLRasterizer, TheInformationRecordCreatesAndDestroysTheRasterizer) {
    ZMRasterizerInfo info;
    ZMGLRasterizerInfo(&info);
    EXPECT_STREQ(info.DllName.CStr(), "ZMGL15Rasterizer");
    EXPECT_STREQ(info.Desc.CStr(), "OpenGL 1.5 Rasterizer");
    EXPECT_EQ(info.EnableReferenceRasterizer, nullptr);
    // The rasterizer comes back already started, as it has a driver without a call of Start. It
    // has to be returned through CloseRasterizer.
    ZMRasterizer *rasterizer = info.CreateRasterizer(m_Owner, nullptr);
    ASSERT_NE(rasterizer, nullptr);
    EXPECT_EQ(rasterizer->GetDriverCount(), 1);
    info.CloseRasterizer(rasterizer);

    // The script is now present but empty, so starting finds nothing to draw with and creation
    // gives null instead of a rasterizer without drivers.
    Script({});
    EXPECT_EQ(info.CreateRasterizer(m_Owner, nullptr), nullptr) << "no pixel format at all";
}

// An entry flagged generic, without the accelerated flag, counts as software. Both entries are of
// that kind, so no hardware driver may appear.
TEST_F(GLRasterizer, GenericFormatsOnlyGiveOneSoftwareDriver) {
    Script(
        {Format(kWindow | gl::kGenericFormat, 32, 24, 8), Format(kBitmap | gl::kGenericFormat, 16, 16, 0)});
    ASSERT_TRUE(m_Rasterizer->Start(m_Owner));
    ASSERT_EQ(m_Rasterizer->GetDriverCount(), 1);
    ZMGLRasterizerDriver *driver = Driver();
    EXPECT_FALSE(driver->m_Hardware);
    const std::string description = driver->m_Desc.CStr();
    // " Software" is 9 characters long with its leading space, which shows that nothing follows
    // the word.
    EXPECT_EQ(description.substr(description.size() - 9), " Software");
    EXPECT_EQ(driver->m_3DCaps.VertexProcessingCaps, 62u);
    // The mask 0x70 covers the software bit 0x10 and the bits 0x20 and 0x40, one of which a
    // hardware driver has.
    EXPECT_EQ(driver->m_3DCaps.RasterizerCaps & 0x70, 0x10u) << "software, neither hardware flag";
    EXPECT_EQ(driver->m_3DCaps.TextureCaps & 0x400, 0u);
    EXPECT_EQ(driver->m_2DCaps.Caps, 5u);
    EXPECT_EQ(driver->m_3DCaps.RenderBpps, DWORD(ZMBITDEPTH_32 | ZMBITDEPTH_16));

    const ZMGLStartupData &startup = ZMGLGetStartupData();
    ASSERT_EQ(startup.PixelFormats.Size(), 2);
    EXPECT_EQ(startup.PixelFormats[0].Flags, 7u) << "a double-buffered window format";
    EXPECT_EQ(startup.PixelFormats[1].Flags, 1u) << "a bitmap format";
    EXPECT_TRUE(startup.SoftwareFormats);
    EXPECT_FALSE(startup.HardwareFormats);
}

// Drivers are not made per format: the three entries give one plain driver and one stereo driver,
// in that order.
TEST_F(GLRasterizer, StereoFormatsAddAStereoDriver) {
    Script({Format(kWindow, 32, 24, 8), Format(kWindow | gl::kStereo, 32, 24, 8),
            Format(kWindow | gl::kGenericFormat | gl::kGenericAccelerated, 16, 16, 0)});
    ASSERT_TRUE(m_Rasterizer->Start(m_Owner));
    ASSERT_EQ(m_Rasterizer->GetDriverCount(), 2);
    EXPECT_TRUE(Driver(0)->m_Hardware);
    EXPECT_TRUE(Driver(1)->m_Stereo);
    const std::string stereo = Driver(1)->m_Desc.CStr();
    // "Hardware (Stereo)" is 17 characters long.
    EXPECT_EQ(stereo.substr(stereo.size() - 17), "Hardware (Stereo)") << stereo;
    // 31 is the 7 of a generic double-buffered window entry plus 0x18, for an entry that is stereo
    // and not generic.
    EXPECT_EQ(ZMGLGetStartupData().PixelFormats[1].Flags, 31u);
    EXPECT_EQ(ZMGLGetStartupData().PixelFormats[2].Hardware, 1)
        << "generic and accelerated counts as hardware";
}

// The name is a fixed prefix of 25 characters and 4 letters, 29 in all. Only the range of the
// letters is checked, so their value may change from run to run.
TEST_F(GLRasterizer, TheWindowClassNameEndsInFourLowercaseLetters) {
    ASSERT_TRUE(m_Rasterizer->Start(m_Owner));
    const std::string name = ZMGLGetStartupData().ClassName;
    ASSERT_EQ(name.size(), 29u);
    EXPECT_EQ(name.substr(0, 25), "ZMRasterizerGLWndClass1.5");
    for (char letter : name.substr(25))
        EXPECT_TRUE(letter >= 'a' && letter <= 'z') << letter;
}

struct ChoiceCase {
    // Becomes part of the gtest test name, which allows only letters, digits and underscores.
    const char *name;
    std::vector<gl::PixelFormat> formats;
    // False asks for a context without a window, which draws into memory.
    bool window;
    int bpp, depth, stencil;
    // Counts from 1, as Windows pixel format numbers do. The test subtracts 1 to find the entry in
    // formats.
    int expectedFormat;
};

// gtest finds this overload by the argument's type and prints the name in place of the raw bytes
// of the structure.
void PrintTo(const ChoiceCase &iCase, std::ostream *oStream) {
    *oStream << iCase.name;
}

class GLFormatChoice : public GLRasterizer, public ::testing::WithParamInterface<ChoiceCase> {};

// The cases spell out how nearness is measured. A depth request of 0 counts as 32 bits above 16
// colour bits and as 16 bits at 16; a stencil request of 0 counts as 8. In the tie case 8 stencil
// bits are asked for and the entries offer 0 and 16, both 8 away, so the earlier one wins. Entries
// lacking the window bits or differing in the stereo bit are dropped before distance counts,
// however well their depths fit.
TEST_P(GLFormatChoice, TakesTheNearestFittingEntry) {
    const ChoiceCase &c = GetParam();
    Script(c.formats);
    ASSERT_TRUE(m_Rasterizer->Start(m_Owner));
    ZMGLRasterizerContext *context =
        NewContext(c.window ? m_Owner : nullptr, 32, 32, c.bpp, c.depth, c.stencil);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetSurface()->GetFormat(), c.expectedFormat);
    // The context has to report the bits of the entry taken, not the bits that were asked for.
    const gl::PixelFormat &chosen = c.formats[c.expectedFormat - 1];
    EXPECT_EQ(context->GetColorBits(), chosen.colorBits);
    EXPECT_EQ(context->GetDepthBits(), chosen.depthBits);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lists, GLFormatChoice, ::testing::Values(
    ChoiceCase{"nearest", {Format(kWindow, 16, 16, 0), Format(kWindow, 32, 24, 8), Format(kWindow, 24, 24, 8)},
               true, 32, 24, 8, 2},
    ChoiceCase{"depth0_counts32_above16", {Format(kWindow, 32, 24, 8), Format(kWindow, 32, 32, 8)}, true, 32, 0, 8, 2},
    ChoiceCase{"depth0_counts16_at16", {Format(kWindow, 16, 24, 8), Format(kWindow, 16, 16, 8)}, true, 16, 0, 8, 2},
    ChoiceCase{"stencil0_counts8", {Format(kWindow, 32, 24, 0), Format(kWindow, 32, 24, 8)}, true, 32, 24, 0, 2},
    ChoiceCase{"ties_to_earlier", {Format(kWindow, 32, 24, 0), Format(kWindow, 32, 24, 16)}, true, 32, 24, 8, 1},
    ChoiceCase{"window_needs_window_bits", {Format(kBitmap, 32, 24, 8), Format(kWindow, 16, 16, 0)},
               true, 32, 24, 8, 2},
    ChoiceCase{"memory_takes_any", {Format(kBitmap, 32, 24, 8), Format(kWindow, 16, 16, 0)}, false, 32, 24, 8, 1},
    ChoiceCase{"stereo_bit_must_match", {Format(kWindow | gl::kStereo, 32, 24, 8), Format(kWindow, 16, 16, 0)},
               true, 32, 24, 8, 2}),
    [](const ::testing::TestParamInfo<ChoiceCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(GLRasterizer, TheFormatTakenGivesTheContextItsBitsAndPixelFormat) {
    // Each request below matches one entry exactly, so the choice is not in question. What is
    // checked is how the entry's bits and channel layout become the context's stencil depth and
    // pixel format.
    Script({Format(kWindow, 16, 16, 8), Format(kWindow, 32, 24, 8)});
    ASSERT_TRUE(m_Rasterizer->Start(m_Owner));
    ZMGLRasterizerContext *low = NewContext(m_Owner, 32, 32, 16, 16, 8);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->GetStencilBits(), 0) << "8 stencil bits with 16 colour and 16 depth bits report none";
    EXPECT_EQ(low->GetPixelFormat(), _16_RGB565);
    ZMGLRasterizerContext *high = NewContext(m_Owner, 32, 32, 32, 24, 8);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->GetStencilBits(), 8);
    EXPECT_EQ(high->GetPixelFormat(), _32_ARGB8888);
}

struct SampleCase {
    const char *name;
    // The number of samples asked for, which need not be a power of two.
    DWORD antialias;
    int depth;
    // The scripted answer to every question: true takes the first one, false refuses them all.
    bool accept;
    std::vector<std::pair<int, int>> asked; // samples, depth of each question
};

void PrintTo(const SampleCase &iCase, std::ostream *oStream) {
    *oStream << iCase.name;
}

class GLMultisample : public GLRasterizer, public ::testing::WithParamInterface<SampleCase> {};

// Walks a flat list of name and value pairs. The bound i + 1 leaves out a single closing zero. A
// name that is absent gives 0, so "no samples asked" and "0 samples asked" look the same to the
// cases.
int Attribute(const std::vector<int> &iAttributes, int iName) {
    for (size_t i = 0; i + 1 < iAttributes.size(); i += 2)
        if (iAttributes[i] == iName)
            return iAttributes[i + 1];
    return 0;
}

// The count is first brought to a power of two: 6 becomes 4, and 1 is raised to 2. Each refusal
// halves it, so 8 goes to 4, 2 and then 0. With 32 depth bits, a refusal at 2 samples first lowers
// the depth to 24, and only then are the samples given up: (4, 32), (2, 32), (2, 24), (0, 24).
TEST_P(GLMultisample, AsksForPowersOfTwoAndGivesUpAtNone) {
    const SampleCase &c = GetParam();
    std::vector<std::pair<int, int>> asked;
    // Notes the samples and depth of each question. Format numbers start at 1, so 1 means the
    // first entry and 0 means that nothing fits.
    m_Script.choose = [&](const std::vector<int> &attributes) {
        asked.push_back(
            {Attribute(attributes, gl::kAttribSamples), Attribute(attributes, gl::kAttribDepthBits)});
        return c.accept ? 1 : 0;
    };
    Script({Format(kWindow, 32, 24, 8), Format(kWindow, 32, 32, 8)});
    ASSERT_TRUE(m_Rasterizer->Start(m_Owner));
    ASSERT_TRUE(Has(Driver()->m_Extensions.CStr(), "WGL_ARB_multisample"));
    // Questions already put during Start are dropped, which leaves those of the context's
    // creation.
    asked.clear();
    ZMGLRasterizerContext *context = NewContext(m_Owner, 32, 32, 32, c.depth, 8, FALSE, c.antialias);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(asked, c.asked);
    // An accepted question yields the answer 1. After refusals throughout, the nearest entry of
    // the list is taken: the second for 32 depth bits, the first for 24.
    EXPECT_EQ(context->GetSurface()->GetFormat(), c.accept ? 1 : c.depth == 32 ? 2 : 1);
    EXPECT_NE(context->GetSurface()->GetRenderingContext(), nullptr);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Counts, GLMultisample, ::testing::Values(
    SampleCase{"six_asks_four", 6, 24, true, {{4, 24}}},
    SampleCase{"one_asks_two", 1, 24, true, {{2, 24}}},
    SampleCase{"none_asks_without_samples", 0, 24, true, {{0, 24}}},
    SampleCase{"refusals_halve_to_none", 8, 24, false, {{8, 24}, {4, 24}, {2, 24}, {0, 24}}},
    SampleCase{"depth32_drops_to_24_first", 4, 32, false, {{4, 32}, {2, 32}, {2, 24}, {0, 24}}}),
    [](const ::testing::TestParamInfo<SampleCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(GLRasterizer, AVideoCardRecordOfTheRunningVendorAmendsTheCaps) {
    // The record has to be there before Start reads the folder. Its company is the vendor string
    // of the running Mesa, so the record matches on whichever machine the test runs.
    m_Folder.Write("ZMGL15Rasterizer.ini", "<Mesa>\nCompany = " + Own().vendor +
                                               "\nBug_ClampEdge = 1\nMaxTextureWidth = 256\n"
                                               "<Bug_RGBA>\n_16_RGB565 = 1\n</Bug_RGBA>\n</Mesa>\n");
    ASSERT_TRUE(m_Rasterizer->Start(m_Owner));
    ZMGLRasterizerDriver *driver = Driver();
    EXPECT_EQ(m_Rasterizer->GetVideoCardDatabase().GetRecordCount(), 1);
    // The clamp entry acts in two places: it raises the capability bit and clears the extension
    // flag, although Mesa may well list the extension.
    EXPECT_TRUE(driver->m_3DCaps.RasterizerCaps & ZMRST_NOCLAMPEDGE);
    EXPECT_FALSE(driver->m_Found.TextureEdgeClamp);
    EXPECT_EQ(driver->m_3DCaps.MaxTextureWidth, 256u);
    EXPECT_EQ(driver->m_3DCaps.MaxTextureHeight, DWORD(Own().maxTextureSize)) << "no height in the record";
    // The record names a single format, so the others must keep red and blue in place.
    for (int format = 0; format < ZMGL_SWAPTABLE_SIZE; ++format)
        EXPECT_EQ(driver->m_SwapRedBlue[format], format == _16_RGB565) << format;
}

TEST_F(GLRasterizer, OnSystemsWithoutEarlyContextsTheFirstContextCompletesTheDescription) {
    // The running system decides whether Start may open a context early to read OpenGL's values,
    // so it is set before Start.
    m_Rasterizer->SetRunningOs(YXOS_WIN2K);
    ASSERT_TRUE(m_Rasterizer->Start(m_Owner));
    ZMGLRasterizerDriver *driver = Driver();
    EXPECT_EQ(driver->m_CapsUpToDate, 0);
    // Until a context exists the driver describes itself with fixed values: version 1.1, textures
    // of 1024, 4 clip planes, 8 lights and no texture stages.
    EXPECT_STREQ(driver->m_Desc.CStr(), "OpenGL 1.5 (1.1 compliant) Hardware");
    EXPECT_EQ(driver->m_3DCaps.MaxTextureWidth, 1024u);
    EXPECT_EQ(driver->m_3DCaps.MaxClipPlanes, 4u);
    EXPECT_EQ(driver->m_3DCaps.MaxActiveLights, 8u);
    EXPECT_EQ(driver->m_3DCaps.MaxNumberTextureStage, 0u);
    EXPECT_EQ(driver->m_Extensions.Length(), 0);

    // Creating any first context is enough: the driver then reads the real strings and limits and
    // marks its capabilities as current.
    ASSERT_NE(NewContext(m_Owner, 32, 32, 32, 24, 8), nullptr);
    EXPECT_EQ(driver->m_CapsUpToDate, 1);
    EXPECT_EQ(driver->m_Vendor.CStr(), Own().vendor);
    EXPECT_EQ(driver->m_3DCaps.MaxTextureWidth, DWORD(Own().maxTextureSize));
}

// Works on whichever context is current. The result holds red in the top byte and alpha in the
// lowest, so opaque green is 0x00FF00FF. The pixel starts at zero, so a position for which OpenGL
// writes nothing back reads as 0.
uint32_t ClearAndRead(float iRed, float iGreen, float iBlue, int iX, int iY) {
    glClearColor(iRed, iGreen, iBlue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GLubyte pixel[4] = {};
    glReadPixels(iX, iY, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return uint32_t(pixel[0]) << 24 | pixel[1] << 16 | pixel[2] << 8 | pixel[3];
}

TEST_F(GLRasterizer, AContextWithoutWindowDrawsIntoALivePbufferOfItsSize) {
    ASSERT_TRUE(m_Rasterizer->Start(m_Owner));
    ZMGLRasterizerContext *context = NewContext(nullptr, 64, 32, 32, 24, 8);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetSurface()->GetWindow(), nullptr);
    EXPECT_TRUE(gl::IsMemoryDevice(context->GetSurface()->GetDevice()));
    EXPECT_EQ(context->GetPixelFormat(), _32_ARGB8888);
    EXPECT_EQ(context->GetStencilBits(), 8);
    ASSERT_TRUE(context->MakeCurrent(TRUE));
    // In a surface of 64 by 32 the last pixel is (63, 31); (64, 31) is the first one to its right.
    EXPECT_EQ(ClearAndRead(0, 1, 0, 63, 31), 0x00FF00FFu);
    EXPECT_EQ(ClearAndRead(0, 1, 0, 64, 31), 0u) << "beyond the context's width";

    // -1 stands for no interval applied yet. The interval is sent when a picture is presented, so
    // changing m_WaitVbl shows its effect only after the next BackToFront.
    EXPECT_EQ(context->GetSwapIntervalApplied(), -1);
    EXPECT_TRUE(context->BackToFront());
    EXPECT_EQ(context->GetSwapIntervalApplied(), 1) << "the render engine waits for the blank by default";
    context->m_WaitVbl = FALSE;
    // No EndScene follows: BackToFront has to close the open scene itself.
    context->BeginScene();
    EXPECT_TRUE(context->BackToFront());
    EXPECT_FALSE(context->IsInScene()) << "presenting closes the scene";
    EXPECT_EQ(context->GetSwapIntervalApplied(), 0);
    EXPECT_TRUE(context->MakeCurrent(FALSE));
    EXPECT_EQ(gl::GetCurrentContext(), nullptr);
}

TEST_F(GLRasterizer, AContextOnAWindowGetsAChildOfTheOwnersClientSize) {
    wnd::Show(m_Owner, true);
    ASSERT_TRUE(m_Rasterizer->Start(m_Owner));
    // The owner is 320 by 240 and the context smaller, so the sizes checked below tell the two
    // apart.
    ZMGLRasterizerContext *context = NewContext(m_Owner, 200, 100, 32, 24, 8);
    ASSERT_NE(context, nullptr);
    ZMGLSurface *surface = context->GetSurface();
    wnd::Node *child = surface->GetWindow();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(wnd::GetParent(child), m_Owner);
    EXPECT_EQ(wnd::GetSdlWindow(child), nullptr);
    EXPECT_STREQ(wnd::GetClassName(child), ZMGLGetStartupData().ClassName);
    // The child's user data carries the address of its surface.
    EXPECT_EQ(wnd::GetUserData(child), intptr_t(surface));
    EXPECT_TRUE(wnd::IsVisible(child));
    sys::Rect client;
    wnd::GetClientRect(child, client);
    EXPECT_EQ(client.right, 200) << "placed to the context's size";
    EXPECT_EQ(client.bottom, 100);
    // Reads the last pixel of 200 by 100. There is no call of MakeCurrent, so this relies on
    // creation leaving the context current.
    EXPECT_EQ(ClearAndRead(1, 0, 0, 199, 99), 0xFF0000FFu) << "the surface is the context's size";

    std::vector<uint32_t> received;
    // The lambda given to SetProcedure captures nothing, so it reaches the local vector through
    // this static pointer.
    static std::vector<uint32_t> *s_Received = nullptr;
    s_Received = &received;
    wnd::SetProcedure(m_Owner, [](wnd::Node *, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        s_Received->push_back(message);
        return 0;
    });
    wnd::SendMessage(child, wnd::WM_LBUTTONDOWN, 1, 0);
    EXPECT_EQ(received, std::vector<uint32_t>{wnd::WM_LBUTTONDOWN}) << "clicks go on to the owner";
    EXPECT_EQ(wnd::SendMessage(child, 0x0014), 1) << "the background is never erased";

    // The child window belongs to the context's surface and has to disappear with it.
    Driver()->DestroyContext(context);
    EXPECT_FALSE(wnd::IsNode(child));
}

TEST_F(GLRasterizer, DestroyingAContextFlushesTheOtherContextsObjects) {
    ASSERT_TRUE(m_Rasterizer->Start(m_Owner));
    ZMGLRasterizerContext *kept = NewContext(nullptr, 16, 16, 32, 24, 8);
    ZMGLRasterizerContext *other = NewContext(nullptr, 16, 16, 32, 24, 8);
    ASSERT_TRUE(kept && other);
    // Positions alone take three floats, which is 12 bytes a vertex.
    ZMVertexBufferDesc buffer;
    buffer.VertexFormat = 0x002; // positions
    buffer.VertexSize = 12;
    buffer.MaxVertexCount = 8;
    // The index comes from the rasterizer, not from a context, while the object behind it is
    // created in one context.
    const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER);
    ASSERT_TRUE(kept->CreateObject(index, ZMRASTERIZER_VERTEXBUFFER, &buffer));
    ASSERT_EQ(kept->GetObjectCount(ZMRASTERIZER_VERTEXBUFFER), 1);
    // The buffer was made in the context that is kept, yet it goes as well. Code holding an object
    // index must expect to create the object again after any context of the driver is destroyed.
    EXPECT_TRUE(Driver()->DestroyContext(other));
    EXPECT_EQ(Driver()->m_Contexts.Size(), 1);
    EXPECT_EQ(kept->GetObjectCount(ZMRASTERIZER_VERTEXBUFFER), 0);
}

TEST_F(GLRasterizer, AFullScreenContextHoldsTheDisplayModeUntilItGoes) {
    ASSERT_TRUE(m_Rasterizer->Start(m_Owner));
    // The failed creation must leave the display mode untouched, not merely return null.
    EXPECT_EQ(NewContext(m_Owner, 1280, 1024, 32, 24, 8, TRUE), nullptr) << "a mode the display lacks";
    EXPECT_FALSE(wnd::IsDisplayModeChanged());

    ZMGLRasterizerContext *context = NewContext(m_Owner, 800, 600, 32, 24, 8, TRUE);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(m_Rasterizer->GetFullScreenContext(), context);
    wnd::DisplayMode mode;
    wnd::GetCurrentDisplayMode(mode);
    EXPECT_EQ(mode.width, 800);
    EXPECT_EQ(mode.height, 600);
    EXPECT_TRUE(wnd::IsFullScreen(context->GetSurface()->GetWindow()));
    // Destroying the context both restores the mode and clears the rasterizer's note of who holds
    // the screen; a stale note would point to a freed context.
    Driver()->DestroyContext(context);
    EXPECT_FALSE(wnd::IsDisplayModeChanged()) << "the desktop's mode is back";
    EXPECT_EQ(m_Rasterizer->GetFullScreenContext(), nullptr);

    // With a size of 0 by 0 the request for 32 bits is dropped along with the size, and the
    // display goes to 16 bits.
    ZMGLRasterizerContext *unsized = NewContext(m_Owner, 0, 0, 32, 24, 8, TRUE);
    ASSERT_NE(unsized, nullptr);
    EXPECT_EQ(unsized->GetWidth(), 640);
    EXPECT_EQ(unsized->GetHeight(), 480);
    wnd::GetCurrentDisplayMode(mode);
    EXPECT_EQ(mode.bitsPerPixel, 16) << "an unsized full-screen context takes 640 x 480 x 16";
}

} // namespace
