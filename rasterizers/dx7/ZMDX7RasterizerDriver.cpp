/*
 * Turns one enumerated Direct3D device into a driver description: its usable display modes, depth
 * formats, name, sort key and capabilities. SetUp drives the work and runs in a fixed order, since
 * each step reads what earlier ones stored: the device description selects modes and device kind,
 * and the depth formats feed the stencil capabilities. The hardware flags and the primary-display
 * flag are settled before the capabilities that depend on them. The driver is marked ready only
 * once everything has succeeded.
 */
#include "rasterizers/dx7/ZMDX7RasterizerDriver.h"

#include "foundation/system/YxProcessor.h"
#include "rasterizers/dx7/ZMDX7Rasterizer.h"
#include "rasterizers/dx7/ZMDX7RasterizerContext.h"

namespace {

// The stencil-depth bit of each stencil bit count.
struct StencilDepth {
    DWORD Bits;
    DWORD Bit;
};
constexpr StencilDepth kStencilDepths[] = {{32, 0x100}, {24, 0x200}, {16, 0x400}, {8, 0x800},
                                           {4, 0x1000}, {2, 0x2000}, {1, 0x4000}};

// Formats without a stencil buffer are skipped, and a stencil count outside the table adds
// nothing. Formats with 8 and 1 stencil bits give 0x800 | 0x4000 = 0x4800; repeated counts change
// nothing.
DWORD StencilDepths(const XArray<ddraw7::PixelFormat> &iFormats) {
    DWORD depths = 0;
    for (int i = 0; i < iFormats.Size(); ++i) {
        if (!(iFormats[i].flags & ddraw7::kPfStencilBuffer))
            continue;
        for (const StencilDepth &depth : kStencilDepths)
            if (iFormats[i].stencilBits == depth.Bits)
                depths |= depth.Bit;
    }
    return depths;
}

// The device's filter bits, and the engine's own for the filters they allow.
DWORD TextureFilterCaps(DWORD iCaps) {
    DWORD caps = iCaps;
    if (iCaps & 0x1000100)
        caps |= 0x1;
    if (iCaps & 0x2000200)
        caps |= 0x2;
    if (iCaps & 0x10000)
        caps |= 0x14;
    if (iCaps & 0x20000)
        caps |= 0x28;
    return caps;
}

// iFormats must be the array FindDepthFormats passes as the enumeration's context. Returning the
// continue code lets the enumeration go on to the next format.
int OnDepthFormat(const ddraw7::PixelFormat &iFormat, void *iFormats) {
    static_cast<XArray<ddraw7::PixelFormat> *>(iFormats)->PushBack(iFormat);
    return ddraw7::kEnumContinue;
}

} // namespace

// The transform-and-lighting bit counts only together with hardware rasterization, the same rule
// Describe uses for m_HardwareTL. The processor is asked only for a software device.
ddraw7::DeviceKind ZMDX7ChooseDeviceKind(const ddraw7::DeviceDesc &iDesc) {
    if (iDesc.devCaps & ddraw7::kDevCapsHwRasterization)
        return iDesc.devCaps & ddraw7::kDevCapsHwTransformAndLight ? ddraw7::DeviceKind::TnLHal
                                                                   : ddraw7::DeviceKind::Hal;
    return YxGetProcessorFeatures() & YX_PROCESSOR_FEATURE_MMX ? ddraw7::DeviceKind::Mmx
                                                               : ddraw7::DeviceKind::Rgb;
}

DWORD ZMDX7DepthBit(int iBits) {
    switch (iBits) {
    case 32:
        return ZMBITDEPTH_32;
    case 24:
        return ZMBITDEPTH_24;
    case 16:
        return ZMBITDEPTH_16;
    case 8:
        return ZMBITDEPTH_8;
    }
    return 0;
}

ZMDX7RasterizerDriver::ZMDX7RasterizerDriver(ZMDX7Rasterizer *iOwner) : ZMRasterizerDriver(iOwner) {}

ZMDX7RasterizerDriver::~ZMDX7RasterizerDriver() = default;

ZMRasterizerContext *ZMDX7RasterizerDriver::CreateContext() {
    ZMRasterizerContext *context = new ZMDX7RasterizerContext(this);
    m_Contexts.PushBack(context);
    return context;
}

BOOL ZMDX7RasterizerDriver::SetUp(const ZMDX7DeviceEnumeration &iDevice, const ddraw7::DeviceDesc &iDesc) {
    // Stored first because KeepRenderedModes reads its render depths and FindDepthFormats derives
    // the device kind from it.
    m_DeviceDesc = iDesc;
    m_Monitor = iDevice.Monitor;
    if (iDevice.Guid) {
        // The GUID is copied into the driver so that m_DirectDrawGuid points at a member and not
        // into the enumeration record. For the default device the pointer stays null.
        m_Guid = *iDevice.Guid;
        m_DirectDrawGuid = &m_Guid;
    }
    KeepRenderedModes(iDevice.DisplayModes);
    // A failure here leaves m_Ready unset, with the name and capabilities not yet filled in,
    // though the device description, monitor and modes are already stored.
    if (!FindTextureFormats(iDevice) || !FindDepthFormats(iDevice.Direct3D))
        return FALSE;
    m_Desc = iDevice.Description;
    Describe(iDevice);
    m_Ready = TRUE;
    return TRUE;
}

DWORD ZMDX7RasterizerDriver::GetSortKey() const {
    // Being on the primary display outweighs the rest: a software driver there scores 8 + 1 = 9, a
    // transform-and-lighting one on another monitor 4 + 2 = 6.
    return (m_PrimaryDisplay ? 8 : 0) + (m_HardwareTL ? 4 : 0) + (m_Hardware ? 2 : 1);
}

void ZMDX7RasterizerDriver::KeepRenderedModes(const XArray<ZMDisplayMode> &iModes) {
    m_DisplayModes.Clear();
    for (int i = 0; i < iModes.Size(); ++i) {
        const DWORD bit = ZMDX7DepthBit(iModes[i].Bpp);
        // A depth ZMDX7DepthBit does not know yields 0 and fails the mask test, so such modes drop
        // out along with the 8-bit ones.
        if (bit != ZMBITDEPTH_8 && (m_DeviceDesc.renderBitDepth & bit))
            m_DisplayModes.PushBack(iModes[i]);
    }
}

BOOL ZMDX7RasterizerDriver::FindDepthFormats(ddraw7::Direct3D *iDirect3D) {
    m_DepthFormats.Clear();
    // The result tells only whether the enumeration succeeded; an empty list still counts as
    // success.
    return ddraw7::Succeeded(iDirect3D->EnumZBufferFormats(GetDeviceKind(), OnDepthFormat, &m_DepthFormats));
}

// The name ends in the kind and, on a monitor of its own, the monitor's
// device name; the closing parenthesis after it has no opening one, and
// names are shown and compared as they are.
void ZMDX7RasterizerDriver::Describe(const ZMDX7DeviceEnumeration &iDevice) {
    m_Hardware = (m_DeviceDesc.devCaps & ddraw7::kDevCapsHwRasterization) != 0;
    m_HardwareTL = m_Hardware && (m_DeviceDesc.devCaps & ddraw7::kDevCapsHwTransformAndLight);
    // The description is cut at its first backslash before the kind is appended.
    const XWORD backslash = m_Desc.Find('\\');
    if (backslash != XString::NOTFOUND)
        m_Desc.Crop(0, backslash);
    m_Desc += m_HardwareTL ? " (T&L DX7)" : m_Hardware ? " (Hardware DX7)" : " (Software DX7)";
    // Without a monitor handle the driver counts as primary. With one, a failed monitor query
    // makes it non-primary and leaves the device name off.
    m_PrimaryDisplay = TRUE;
    ddraw7::MonitorInfo monitor;
    if (m_Monitor) {
        const bool known = ddraw7::GetMonitorInfo(m_Monitor, monitor);
        m_PrimaryDisplay = known && (monitor.flags & ddraw7::kMonitorPrimary);
        if (known) {
            m_Desc += " ";
            m_Desc += monitor.device;
            m_Desc += ")";
        }
    }
    // Needs m_Hardware, m_HardwareTL, m_PrimaryDisplay and m_DepthFormats already set.
    FillCapabilities(iDevice);
    m_CapsUpToDate = TRUE;
}

void ZMDX7RasterizerDriver::FillCapabilities(const ZMDX7DeviceEnumeration &iDevice) {
    const ddraw7::DeviceDesc &desc = m_DeviceDesc;
    const ddraw7::PrimitiveCaps &triangles = desc.triangleCaps;
    ZM3dCapabilities &caps = m_3DCaps;
    caps.DevCaps = desc.devCaps;
    caps.RenderBpps = desc.renderBitDepth;
    caps.ZBufferBpps = desc.zBufferBitDepth;
    caps.StencilBpps = StencilDepths(m_DepthFormats);
    caps.StencilCaps = desc.stencilCaps;
    caps.MinTextureWidth = desc.minTextureWidth;
    caps.MinTextureHeight = desc.minTextureHeight;
    caps.MaxTextureWidth = desc.maxTextureWidth;
    caps.MaxTextureHeight = desc.maxTextureHeight;
    caps.MaxClipPlanes = desc.maxUserClipPlanes;
    caps.VertexProcessingCaps = desc.vertexProcessingCaps;
    caps.MaxActiveLights = desc.maxActiveLights;
    caps.MaxNumberBlendStage = m_Hardware ? desc.maxTextureBlendStages : 0;
    caps.MaxNumberTextureStage = m_Hardware ? desc.maxSimultaneousTextures : 0;
    // A reported ratio of 0 is replaced by the maximum texture width, so that 0 is not taken as a
    // limit.
    caps.MaxTextureRatio = desc.maxTextureAspectRatio ? desc.maxTextureAspectRatio : desc.maxTextureWidth;
    caps.TextureFilterCaps = TextureFilterCaps(triangles.textureFilterCaps);
    caps.TextureAddressCaps = triangles.textureAddressCaps;
    caps.TextureCaps = triangles.textureCaps;
    caps.MiscCaps = triangles.miscCaps;
    caps.AlphaCmpCaps = triangles.alphaCmpCaps;
    caps.ZCmpCaps = triangles.zCmpCaps;
    caps.RasterCaps = triangles.rasterCaps;
    caps.SrcBlendCaps = triangles.srcBlendCaps;
    caps.DestBlendCaps = triangles.destBlendCaps;
    caps.RasterizerCaps = ZMDX7_RASTERIZERCAPS | (m_HardwareTL ? ZMRST_HARDWARETL
                                                  : m_Hardware ? ZMRST_HARDWARE
                                                               : ZMRST_SOFTWARE);
    caps.Reserved = 0;
    caps.MaxIndexValue = 0xFFFF;

    const ddraw7::Caps &hardware = iDevice.HardwareCaps;
    m_2DCaps.Family = 0;
    m_2DCaps.MaxVideoMemory = hardware.videoMemoryTotal;
    m_2DCaps.AvailableVideoMemory = hardware.videoMemoryFree;
    m_2DCaps.Caps = 0;
    if (hardware.caps & ddraw7::kDdCaps3D)
        m_2DCaps.Caps |= ZM2DCAPS_3D;
    if (hardware.caps & ddraw7::kDdCapsGdi)
        m_2DCaps.Caps |= ZM2DCAPS_DESKTOPSHARED;
    // Windowed rendering is offered only on the primary display, whatever the device reports.
    if ((hardware.caps2 & ddraw7::kDdCaps2CanRenderWindowed) && m_PrimaryDisplay)
        m_2DCaps.Caps |= ZM2DCAPS_WINDOWED;
}
