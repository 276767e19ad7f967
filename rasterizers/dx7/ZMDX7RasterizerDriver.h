#pragma once
// One DirectX 7 driver: a Direct3D device of one DirectDraw device, with
// the display modes it renders, its texture and depth formats and its
// capabilities, found while the rasterizer enumerates.

#include "foundation/containers/XArray.h"
#include "foundation/containers/XString.h"
#include "platform/ddraw7/ddraw7.h"
#include "rasterizers/common/ZMRasterizerDriver.h"

class ZMDX7Rasterizer;

// A DirectDraw device while the rasterizer enumerates its Direct3D devices:
// the objects made for it (released when its enumeration ends) and what
// was read of it.
struct ZMDX7DeviceEnumeration {
    ZMDX7Rasterizer *Rasterizer = nullptr;
    const ddraw7::Guid *Guid = nullptr; // null for the default device
    ddraw7::Monitor *Monitor = nullptr;
    XString Description;
    ddraw7::DirectDraw *DirectDraw = nullptr;
    ddraw7::Direct3D *Direct3D = nullptr;
    ddraw7::Caps HardwareCaps;
    ddraw7::Caps EmulationCaps;
    XArray<ZMDisplayMode> DisplayModes; // by width, height, then depth
};

// The device a driver's device description asks for: hardware
// transform-and-lighting, hardware, or the MMX or RGB software device.
ddraw7::DeviceKind ZMDX7ChooseDeviceKind(const ddraw7::DeviceDesc &iDesc);
// The render-depth bit of a colour depth (32, 24, 16 or 8); 0 for another.
DWORD ZMDX7DepthBit(int iBits);

// Bits of ZM3dCapabilities::RasterizerCaps every DirectX 7 driver has.
constexpr DWORD ZMDX7_RASTERIZERCAPS = 653;

class ZMDX7RasterizerDriver : public ZMRasterizerDriver {
public:
    explicit ZMDX7RasterizerDriver(ZMDX7Rasterizer *iOwner);
    ~ZMDX7RasterizerDriver() override;

    // A new ZMDX7RasterizerContext, kept in the list.
    ZMRasterizerContext *CreateContext() override;

    // Describes the driver for a Direct3D device of the enumerated
    // DirectDraw device; FALSE when the device cannot be used.
    BOOL SetUp(const ZMDX7DeviceEnumeration &iDevice, const ddraw7::DeviceDesc &iDesc);

    // Larger first: 8 on the primary display, + 4 transform and lighting,
    // + 2 hardware, + 1 software.
    DWORD GetSortKey() const;
    ddraw7::DeviceKind GetDeviceKind() const { return ZMDX7ChooseDeviceKind(m_DeviceDesc); }
    const ddraw7::DeviceDesc &GetDeviceDesc() const { return m_DeviceDesc; }

    // The description fields, in order.
    BOOL m_Ready = FALSE;
    ddraw7::Monitor *m_Monitor = nullptr;
    BOOL m_PrimaryDisplay = FALSE;
    XArray<ddraw7::PixelFormat> m_DepthFormats;
    const ddraw7::Guid *m_DirectDrawGuid = nullptr; // &m_Guid, or null for the default device
    ddraw7::Guid m_Guid;
    BOOL m_DXTFound = FALSE;
    BOOL m_HardwareTL = FALSE;

private:
    // The texture formats the device lists, and the DXT ones it can make
    // unlisted, with a display mode it renders in place for the time.
    BOOL FindTextureFormats(const ZMDX7DeviceEnumeration &iDevice);
    BOOL AddListedTextureFormats(ddraw7::DirectDraw *iDirectDraw, ddraw7::Direct3D *iDirect3D);
    void ProbeDXTFormats(ddraw7::DirectDraw *iDirectDraw);
    BOOL FindDepthFormats(ddraw7::Direct3D *iDirect3D);
    void KeepRenderedModes(const XArray<ZMDisplayMode> &iModes);
    void Describe(const ZMDX7DeviceEnumeration &iDevice);
    void FillCapabilities(const ZMDX7DeviceEnumeration &iDevice);

    ddraw7::DeviceDesc m_DeviceDesc;
};
