/*
 * Describes the OpenGL driver to the engine and owns the contexts made from it. DetectCaps gathers
 * the display modes, pixel formats and video memory found at startup, then reads texts and limits
 * from a current GL context, either one already there or that of a temporary surface. The version
 * and extension texts become flags, the flags and limits become the capability record, and a
 * matching video card record corrects the result last. Each step reads members the earlier ones
 * set, so their order matters. With no current context the description rests on default limits and
 * empty texts.
 */
#include "rasterizers/opengl/ZMGLRasterizerDriver.h"

#include "rasterizers/opengl/ZMGLFormats.h"
#include "rasterizers/opengl/ZMGLRasterizer.h"
#include "rasterizers/opengl/ZMGLRasterizerContext.h"
#include "rasterizers/opengl/ZMGLSurface.h"

#include <cstdio>
#include <cstring>

namespace {

// The texture formats every driver lists, and the compressed ones it adds
// with texture compression.
constexpr GLenum kTextureFormats[] = {GL_R3_G3_B2, GL_RGBA2, GL_RGBA4, GL_RGB5,
                                      GL_RGB5_A1,  GL_RGB8,  GL_RGBA8};
constexpr GLenum kCompressedFormats[] = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
                                         GL_COMPRESSED_RGBA_S3TC_DXT5_EXT};

// Names left out of an initializer are null, and the search skips them. Flag is a pointer to
// member, so one loop can set whichever field the row selects.
struct ExtensionNames {
    BOOL ZMGLExtensions::*Flag;
    const char *Names[4]; // any of them sets the flag
};

// clang-format off
const ExtensionNames kExtensions[] = {
    {&ZMGLExtensions::SwapControl, {"WGL_EXT_swap_control"}},
    {&ZMGLExtensions::SecondaryColor, {"GL_EXT_secondary_color"}},
    {&ZMGLExtensions::SeparateSpecularColor, {"GL_EXT_separate_specular_color"}},
    {&ZMGLExtensions::Multitexture, {"GL_ARB_multitexture"}},
    {&ZMGLExtensions::TextureEnvCombine, {"GL_ARB_texture_env_combine"}},
    {&ZMGLExtensions::TextureEnvCombine4, {"GL_NV_texture_env_combine4"}},
    {&ZMGLExtensions::TextureEnvCombine3, {"GL_ATI_texture_env_combine3"}},
    {&ZMGLExtensions::TextureEdgeClamp, {"GL_EXT_texture_edge_clamp", "GL_SGIS_texture_edge_clamp"}},
    {&ZMGLExtensions::TextureCubeMap, {"GL_ARB_texture_cube_map"}},
    {&ZMGLExtensions::TextureCompression, {"GL_ARB_texture_compression", "GL_EXT_texture_compression_s3tc"}},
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
    {&ZMGLExtensions::Programs, {"GL_ARB_fragment_program", "GL_ARB_vertex_program", "GL_NV_fragment_program",
                                 "GL_NV_vertex_program"}},
};
// clang-format on

constexpr DWORD kCapsColorsRedLow = 0x4000;

// The bit of a render, depth or stencil depth; 0 for a depth without one.
DWORD BitDepthFlag(int iBits) {
    // The results are ORed into masks: formats with 16 and 24 depth bits give 0x400 | 0x200 =
    // 0x600.
    switch (iBits) {
    case 1:
        return 0x4000;
    case 2:
        return 0x2000;
    case 4:
        return 0x1000;
    case 8:
        return 0x800;
    case 16:
        return 0x400;
    case 24:
        return 0x200;
    case 32:
        return 0x100;
    default:
        return 0;
    }
}

// The systems on which no context can be made before the first real one.
BOOL CannotMakeEarlyContext(YX_OSINFO iOs) {
    return iOs == YXOS_WIN98 || iOs == YXOS_WINME || iOs == YXOS_WIN2K || iOs == YXOS_MACOS9 ||
           iOs == YXOS_MACOSX;
}

// glGetString returns null when it fails, for instance with no current context; callers get an
// empty text instead.
const char *GlText(GLenum iName) {
    const GLubyte *text = glGetString(iName);
    return text ? reinterpret_cast<const char *>(text) : "";
}

// Indexes into the limits array. The defaults in DetectCaps and the GL names in ReadLiveContext
// are listed in this same order, so a new limit has to be added in all three places.
enum Limit { kMaxTextureSize, kMaxClipPlanes, kMaxLights, kMaxTextureUnits };

} // namespace

ZMGLRasterizerDriver::ZMGLRasterizerDriver(ZMRasterizer *iOwner) : ZMRasterizerDriver(iOwner) {}

// Each context leaves the list before it is deleted, so the list does not hold a dead pointer
// while a context's destructor runs.
ZMGLRasterizerDriver::~ZMGLRasterizerDriver() {
    while (m_Contexts.Size() > 0)
        delete m_Contexts.PopBack();
}

// The list owns the context. It is listed before it has a surface, so a DetectCaps run while it is
// being set up finds the list filled and uses the current context instead of making a temporary
// surface.
ZMRasterizerContext *ZMGLRasterizerDriver::CreateContext() {
    ZMRasterizerContext *context = new ZMGLRasterizerContext(this);
    m_Contexts.PushBack(context);
    return context;
}

// Only a context found in this driver's list is deleted. The contexts that remain have all their
// objects flushed in either case, and the answer is TRUE even for a context that was not listed.
BOOL ZMGLRasterizerDriver::DestroyContext(ZMRasterizerContext *iContext) {
    if (m_Contexts.Erase(iContext))
        delete iContext;
    for (int i = 0; i < m_Contexts.Size(); ++i)
        m_Contexts[i]->FlushObjects(ZMRASTERIZER_ALLOBJECTS);
    return TRUE;
}

BOOL ZMGLRasterizerDriver::DetectCaps(YxWindowHandle iWindow, BOOL iHardware, BOOL iStereo) {
    m_Window = iWindow;
    m_Hardware = iHardware;
    m_Stereo = iStereo;
    m_Desc = "";
    memset(m_SwapRedBlue, 0, sizeof(m_SwapRedBlue));
    const ZMGLStartupData &startup = ZMGLGetStartupData();
    m_DisplayModes = startup.DisplayModes;
    // Has to run before the compressed formats are added further down, because it empties the list
    // first.
    AddTextureFormats();
    m_2DCaps.Family = 1;
    m_2DCaps.MaxVideoMemory = DWORD(startup.VideoMemory[0]);
    m_2DCaps.AvailableVideoMemory = DWORD(startup.VideoMemory[1]);
    m_2DCaps.Caps = ZM2DCAPS_WINDOWED | ZM2DCAPS_DESKTOPSHARED | (iHardware ? DWORD(ZM2DCAPS_3D) : 0);
    DWORD bitDepths[3] = {}; // render, depth, stencil
    // Only pixel formats of the requested kind, hardware or software, count towards the masks.
    for (int i = 0; i < startup.PixelFormats.Size(); ++i) {
        const ZMGLPixelFormatEntry &entry = startup.PixelFormats[i];
        if (BOOL(entry.Hardware) != iHardware)
            continue;
        bitDepths[0] |= BitDepthFlag(entry.ColorBits);
        bitDepths[1] |= BitDepthFlag(entry.DepthBits);
        bitDepths[2] |= BitDepthFlag(entry.StencilBits);
    }

    ZMGLSurface *temporary = nullptr;
    BOOL live = FALSE;
    // When contexts exist, no temporary surface is made, and the driver is read only if one is
    // current. On the systems that cannot make an early context, live stays FALSE and the defaults
    // below hold.
    if (m_Contexts.Size() > 0) {
        live = gl::GetCurrentContext() != nullptr;
    } else if (!CannotMakeEarlyContext(m_Owner->GetRunningOs())) {
        temporary = new ZMGLSurface(this, nullptr);
        if (!temporary->Create()) {
            delete temporary;
            return FALSE;
        }
        live = temporary->MakeCurrent(TRUE);
    }
    // In the order of Limit: texture size 1024, 4 clip planes, 8 lights, no texture units. They
    // stand unless a live context overwrites them.
    int limits[4] = {1024, 4, 8, 0};
    m_Extensions = m_Vendor = m_Renderer = m_Version = "";
    if (live)
        ReadLiveContext(limits);

    // sscanf writes only the numbers it can parse, so an empty version text leaves 1.1, while a
    // text starting with "2.1" gives major 2 and minor 1.
    int major = 1, minor = 1, release = 0;
    sscanf(m_Version.CStr(), "%d.%d.%d", &major, &minor, &release);
    m_Desc.Format("OpenGL 1.5 (%d.%d compliant) %s", major, minor, iHardware ? "Hardware" : "Software");
    if (iStereo)
        m_Desc += " (Stereo)";
    FindExtensions();
    // Copying to textures is core since GL 1.1, so the extension matters only for 1.0. The default
    // version 1.1 therefore gives TRUE.
    m_CopyTexture = major > 1 || (major == 1 && minor >= 1) ||
                    strcasestr(m_Extensions.CStr(), "GL_EXT_copy_texture") != nullptr;
    if (m_Found.TextureCompression)
        for (GLenum format : kCompressedFormats) {
            ZMTextureDesc *entry = new ZMTextureDesc;
            entry->Flags = ZMTEXTUREFORMAT_USABLE;
            ZMGLDescribeInternalFormat(format, entry->Format);
            AddTextureFormat(entry);
        }
    // FillCaps resets the whole record, so the card's corrections have to come after it. They also
    // look the card up by m_Desc, which is complete by now.
    FillCaps(limits, bitDepths);
    ApplyVideoCardRecord();
    delete temporary;
    // Remembers whether the description came from a live context or from the defaults.
    m_CapsUpToDate = live;
    // The cast keeps only the part of the handle that fits a DWORD.
    m_DriverIndex = DWORD(uintptr_t(iWindow));
    return TRUE;
}

// Needs a current context, since its texts, limits and entry point are all asked of GL.
void ZMGLRasterizerDriver::ReadLiveContext(int oLimits[4]) {
    m_Renderer = GlText(GL_RENDERER);
    m_Vendor = GlText(GL_VENDOR);
    m_Version = GlText(GL_VERSION);
    // This entry point belongs to an extension itself and may be absent. Its text carries the
    // window system's names, such as WGL_EXT_swap_control, which the GL list need not contain.
    auto systemExtensions =
        reinterpret_cast<gl::GetExtensionsStringProc>(gl::GetProcAddress("wglGetExtensionsStringARB"));
    const char *systemText = systemExtensions ? systemExtensions(gl::GetCurrentDevice()) : nullptr;
    m_Extensions = GlText(GL_EXTENSIONS);
    // Joined without a separator: the searches look for a name anywhere in the text, so names at
    // the seam are still found.
    if (systemText)
        m_Extensions += systemText;
    const GLenum names[4] = {GL_MAX_TEXTURE_SIZE, GL_MAX_CLIP_PLANES, GL_MAX_LIGHTS,
                             GL_MAX_TEXTURE_UNITS_ARB};
    for (int i = 0; i < 4; ++i) {
        // GL leaves the value alone when it rejects a name, so a driver without multitexture
        // reports 0 units.
        GLint value = 0;
        glGetIntegerv(names[i], &value);
        oLimits[i] = value;
    }
}

// Starts from cleared flags, so nothing survives from an earlier detection, and an empty text
// leaves them all FALSE. Matching ignores case.
void ZMGLRasterizerDriver::FindExtensions() {
    m_Found = ZMGLExtensions();
    if (m_Extensions.Length() == 0)
        return;
    for (const ExtensionNames &extension : kExtensions)
        for (const char *name : extension.Names)
            if (name && strcasestr(m_Extensions.CStr(), name))
                m_Found.*extension.Flag = TRUE;
}

// Deletes the old entries, including compressed ones from an earlier detection, so detecting again
// does not pile up duplicates.
void ZMGLRasterizerDriver::AddTextureFormats() {
    for (int i = 0; i < m_TextureFormats.Size(); ++i)
        delete m_TextureFormats[i];
    m_TextureFormats.Clear();
    for (GLenum format : kTextureFormats) {
        ZMTextureDesc *entry = new ZMTextureDesc;
        entry->Flags = ZMTEXTUREFORMAT_USABLE;
        ZMGLDescribeInternalFormat(format, entry->Format);
        AddTextureFormat(entry);
    }
}

// Reads m_Found, m_Hardware, m_CopyTexture and m_Extensions, which must be set before the call.
void ZMGLRasterizerDriver::FillCaps(const int iLimits[4], DWORD iBitDepths[3]) {
    const ZMGLExtensions &found = m_Found;
    ZM3dCapabilities &caps = m_3DCaps;
    caps = ZM3dCapabilities();
    caps.RenderBpps = iBitDepths[0];
    caps.ZBufferBpps = iBitDepths[1];
    caps.StencilBpps = iBitDepths[2];
    caps.StencilCaps = 255;
    caps.MinTextureWidth = caps.MinTextureHeight = 2;
    caps.MaxTextureWidth = caps.MaxTextureHeight = DWORD(iLimits[kMaxTextureSize]);
    caps.MaxClipPlanes = DWORD(iLimits[kMaxClipPlanes]);
    caps.MaxActiveLights = DWORD(iLimits[kMaxLights]);
    // Stages need both multitexture and the combine extension: with 4 units but no combine, the
    // count is 0.
    caps.MaxNumberTextureStage = found.Multitexture ? DWORD(iLimits[kMaxTextureUnits]) : 0;
    if (!found.TextureEnvCombine)
        caps.MaxNumberTextureStage = 0;
    caps.MaxNumberBlendStage = caps.MaxNumberTextureStage;
    caps.MaxTextureRatio = caps.MaxTextureWidth / 2;
    caps.TextureFilterCaps = found.TextureFilterAnisotropic ? 0x43F : 0x3F;
    caps.TextureAddressCaps = 31;
    // Bit 2 is set only without the non-power-of-two extension. A software driver then loses
    // 0x400, so 0x407 becomes 7.
    caps.TextureCaps = found.TextureNonPowerOfTwo ? 0x405 : 0x407;
    if (!m_Hardware)
        caps.TextureCaps &= ~DWORD(0x400);
    caps.MiscCaps = 106;
    caps.AlphaCmpCaps = caps.ZCmpCaps = 255;
    caps.RasterCaps = 0x22C1F1;
    caps.SrcBlendCaps = caps.DestBlendCaps = 0x1FFF;
    caps.VertexProcessingCaps = m_Hardware ? 63 : 62;
    caps.Reserved = 0;
    caps.MaxIndexValue = 0xFFFF;
    // The start value with buffer objects, 0x1400D, contains kCapsColorsRedLow; where BGRA colours
    // are readable it drops to 0x1000D. The other start value, 9, lacks that bit and is not
    // changed by the clearing.
    DWORD flags = found.VertexBufferObject ? 0x1400D : 9;
    // Buffers hold ARGB words, which the contexts read as BGRA where they
    // can: only without that must writers put red in the low byte.
    if (ZMGLReadsBgraVertexColors(m_Extensions.CStr()))
        flags &= ~kCapsColorsRedLow;
    if (found.PointSprite)
        flags |= 0x2000;
    if (found.TextureEnvCombine)
        flags |= 0x8000;
    if (!found.TextureEdgeClamp)
        flags |= ZMRST_NOCLAMPEDGE;
    if (m_CopyTexture)
        flags |= 0x80;
    // One of three flags is added here: hardware with vertex array range or buffer objects, plain
    // hardware, or software.
    if (m_Hardware)
        flags |= found.VertexArrayRange || found.VertexBufferObject ? ZMRST_HARDWARETL : ZMRST_HARDWARE;
    else
        flags |= ZMRST_SOFTWARE;
    caps.RasterizerCaps = flags;
}

// Overrides detected values with those recorded for this card, and changes nothing when no record
// matches. An unreadable display mode is looked up as 0 bits per pixel.
void ZMGLRasterizerDriver::ApplyVideoCardRecord() {
    wnd::DisplayMode mode;
    const int bpp = wnd::GetCurrentDisplayMode(mode) ? mode.bitsPerPixel : 0;
    const ZMVideoCardRecord *record = m_Owner->FindVideoCardRecord(m_Vendor.CStr(), m_Renderer.CStr(),
                                                                   m_Version.CStr(), m_Desc.CStr(), bpp);
    if (!record)
        return;
    // The capability bit and the extension flag change together, so both tell the same about edge
    // clamping.
    if (record->BugClampEdge) {
        m_3DCaps.RasterizerCaps |= ZMRST_NOCLAMPEDGE;
        m_Found.TextureEdgeClamp = FALSE;
    }
    // A recorded size of 0 keeps the limit read from the driver.
    if (record->MaxTextureWidth)
        m_3DCaps.MaxTextureWidth = DWORD(record->MaxTextureWidth);
    if (record->MaxTextureHeight)
        m_3DCaps.MaxTextureHeight = DWORD(record->MaxTextureHeight);
    // The file names the formats: only those of the table count.
    for (int i = 0; i < record->BugRGBA.Size(); ++i)
        if (record->BugRGBA[i] < DWORD(ZMGL_SWAPTABLE_SIZE))
            m_SwapRedBlue[record->BugRGBA[i]] = TRUE;
}

// Either extension is enough, and a null text answers FALSE. Unlike the other extension searches,
// this one is case-sensitive.
BOOL ZMGLReadsBgraVertexColors(const char *iExtensions) {
    return iExtensions && (strstr(iExtensions, "GL_ARB_vertex_array_bgra") ||
                           strstr(iExtensions, "GL_EXT_vertex_array_bgra"));
}
