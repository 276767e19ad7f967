// The texture formats of a driver, found while the rasterizer enumerates.

#include "rasterizers/dx7/ZMDX7TextureFormats.h"

#include "rasterizers/dx7/ZMDX7Rasterizer.h"
#include "rasterizers/dx7/ZMDX7RasterizerDriver.h"

namespace {

// Any one of these flags marks a palette format. IsSkipped looks at them only for formats of at
// most 8 bits without a FourCC.
constexpr uint32_t kPaletteBits = ddraw7::kPfPaletteIndexed1 | ddraw7::kPfPaletteIndexed2 |
                                  ddraw7::kPfPaletteIndexed4 | ddraw7::kPfPaletteIndexed8 |
                                  ddraw7::kPfPaletteIndexedTo8;

// The formats whose compression the device may do without listing them.
constexpr uint32_t kProbedFourCCs[] = {ddraw7::kFourCCDXT1, ddraw7::kFourCCDXT3, ddraw7::kFourCCDXT5};
// DXT stores blocks of 4x4 pixels. 64 is a multiple of 4 and a power of two, so the size gives a
// device no reason to refuse the trial texture.
constexpr int kProbeSize = 64;

bool IsFourCC(const ddraw7::PixelFormat &iFormat) {
    return iFormat.flags & ddraw7::kPfFourCC;
}

// Premultiplied DXT codes and palettes are no texture formats of the engine.
bool IsSkipped(const ddraw7::PixelFormat &iFormat) {
    // A FourCC format is judged by its code alone. If DXT1 came with a bit count of 0, the test
    // below would drop it, since 0 <= 8 and the RGB flag is missing.
    if (IsFourCC(iFormat))
        return iFormat.fourCC == ddraw7::kFourCCDXT2 || iFormat.fourCC == ddraw7::kFourCCDXT4;
    // Up to 8 bits only plain RGB passes: an 8-bit RGB format is kept, while 8 bits of palette
    // indices or of alpha alone are dropped. Above 8 bits everything passes, bump formats
    // included.
    return iFormat.bitCount <= 8 && (!(iFormat.flags & ddraw7::kPfRgb) || (iFormat.flags & kPaletteBits));
}

void AddFormat(ZMRasterizerDriver &ioDriver, const ddraw7::PixelFormat &iFormat) {
    ZMTextureDesc *record = new ZMTextureDesc;
    record->Flags = ZMDX7DescribePixelFormat(iFormat, record->Format);
    ioDriver.AddTextureFormat(record);
}

// The device calls this for the formats it lists, with the pointer given to EnumTextureFormats.
// That must be a ZMDX7RasterizerDriver pointer, as the cast from void cannot check it. Skipped
// formats also return kEnumContinue, so one of them does not end the list early.
int OnTextureFormat(const ddraw7::PixelFormat &iFormat, void *iDriver) {
    ZMDX7RasterizerDriver &driver = *static_cast<ZMDX7RasterizerDriver *>(iDriver);
    if (IsSkipped(iFormat))
        return ddraw7::kEnumContinue;
    // DXT2 and DXT4 have already returned, so DXT1, DXT3 or DXT5 sets the flag. A FourCC that maps
    // to 0 is still added below but leaves the flag alone, and the probe can still run.
    if (IsFourCC(iFormat) && ZMDX7FourCCToPixelFormat(iFormat.fourCC))
        driver.m_DXTFound = TRUE;
    AddFormat(driver, iFormat);
    return ddraw7::kEnumContinue;
}

// A full-screen depth the device renders for the time of the enumeration.
int RenderedDepth(DWORD iRenderDepths) {
    // The lowest depth wins: with the bits for 16 and 32 both set, the result is 16. With none of
    // the three set it is 16 as well, and SetDisplayMode decides whether that works.
    if (iRenderDepths & ZMBITDEPTH_16)
        return 16;
    if (iRenderDepths & ZMBITDEPTH_24)
        return 24;
    if (iRenderDepths & ZMBITDEPTH_32)
        return 32;
    return 16;
}

} // namespace

YX_PIXELFORMAT ZMDX7FourCCToPixelFormat(uint32_t iFourCC) {
    switch (iFourCC) {
    case ddraw7::kFourCCDXT1:
        return _DXT1;
    case ddraw7::kFourCCDXT2:
        return _DXT2;
    case ddraw7::kFourCCDXT3:
        return _DXT3;
    case ddraw7::kFourCCDXT4:
        return _DXT4;
    case ddraw7::kFourCCDXT5:
        return _DXT5;
    }
    return YX_PIXELFORMAT(0);
}

DWORD ZMDX7DescribePixelFormat(const ddraw7::PixelFormat &iFormat, YxImageDesc &oDesc) {
    const YX_PIXELFORMAT compressed =
        IsFourCC(iFormat) ? ZMDX7FourCCToPixelFormat(iFormat.fourCC) : YX_PIXELFORMAT(0);
    if (compressed) {
        YxPixelFormatToImageDesc(compressed, oDesc);
        // DXT codes return no flags at all; the format in oDesc is what tells them apart. A FourCC
        // that is not DXT goes on to the flags and masks below.
        return 0;
    }
    DWORD flags = 0;
    if (iFormat.flags & ddraw7::kPfCompressed)
        flags |= ZMTEXTUREFORMAT_COMPRESSED;
    if (iFormat.flags & ddraw7::kPfRgb)
        flags |= ZMTEXTUREFORMAT_RGB;
    if (iFormat.flags & ddraw7::kPfAlphaPixels)
        flags |= ZMTEXTUREFORMAT_ALPHA;
    if (iFormat.flags & ddraw7::kPfBumpDuDv)
        flags |= ZMTEXTUREFORMAT_BUMPDUDV;
    oDesc.BitsPerPixel = int(iFormat.bitCount);
    oDesc.RedMask = iFormat.redMask;
    oDesc.GreenMask = iFormat.greenMask;
    oDesc.BlueMask = iFormat.blueMask;
    oDesc.AlphaMask = iFormat.alphaMask;
    return flags;
}

// The device is made on a primary surface of the display's depth: a depth
// it cannot render needs a mode of its own meanwhile, which only the
// exclusive level may set.
BOOL ZMDX7RasterizerDriver::FindTextureFormats(const ZMDX7DeviceEnumeration &iDevice) {
    ddraw7::DirectDraw *directDraw = iDevice.DirectDraw;
    YxWindowHandle window = iDevice.Rasterizer->GetWindow();
    ddraw7::SurfaceDesc desktop;
    if (!ddraw7::Succeeded(directDraw->GetDisplayMode(desktop)) ||
        !ddraw7::Succeeded(directDraw->SetCooperativeLevel(window, ddraw7::kCoopNormal)))
        return FALSE;
    const BOOL rendered =
        (m_DeviceDesc.renderBitDepth & ZMDX7DepthBit(int(desktop.pixelFormat.bitCount))) != 0;
    BOOL modeSet = FALSE, found = FALSE;
    // The exclusive level has to be held before the mode can change, hence the order of the two
    // calls. If either fails, modeSet stays FALSE and nothing is enumerated.
    if (!rendered)
        modeSet = ddraw7::Succeeded(directDraw->SetCooperativeLevel(window, ddraw7::kCoopExclusive |
                                                                                ddraw7::kCoopFullScreen)) &&
                  ddraw7::Succeeded(
                      directDraw->SetDisplayMode(640, 480, RenderedDepth(m_DeviceDesc.renderBitDepth), 0, 0));
    if (rendered || modeSet)
        found = AddListedTextureFormats(directDraw, iDevice.Direct3D);
    // The mode goes back while the exclusive level is still held. The normal level is set
    // afterwards even when no mode was set, because the exclusive level may have been taken before
    // SetDisplayMode failed.
    if (modeSet)
        directDraw->RestoreDisplayMode();
    directDraw->SetCooperativeLevel(window, ddraw7::kCoopNormal);
    return found;
}

BOOL ZMDX7RasterizerDriver::AddListedTextureFormats(ddraw7::DirectDraw *iDirectDraw,
                                                    ddraw7::Direct3D *iDirect3D) {
    ddraw7::SurfaceDesc primary;
    primary.flags = ddraw7::kSdCaps;
    primary.caps.caps = ddraw7::kCapsPrimarySurface | ddraw7::kCaps3DDevice;
    ddraw7::Surface *surface = nullptr;
    if (!ddraw7::Succeeded(iDirectDraw->CreateSurface(primary, &surface)) || !surface)
        return FALSE;
    ddraw7::Device *device = nullptr;
    BOOL found = FALSE;
    if (ddraw7::Succeeded(iDirect3D->CreateDevice(GetDeviceKind(), surface, &device)) && device) {
        found = ddraw7::Succeeded(device->EnumTextureFormats(OnTextureFormat, this));
        // The enumeration above has set m_DXTFound through OnTextureFormat. Probing only when no
        // DXT format was listed keeps the same format from being added twice. The probe does not
        // change the result.
        if (found && !m_DXTFound)
            ProbeDXTFormats(iDirectDraw);
        // The device renders to the surface, so it is released first.
        device->Release();
    }
    surface->Release();
    return found;
}

// Tries a texture of each code and takes a successful creation as proof of support. The trial
// surface is released at once; only its pixel format is recorded.
void ZMDX7RasterizerDriver::ProbeDXTFormats(ddraw7::DirectDraw *iDirectDraw) {
    ddraw7::SurfaceDesc texture;
    texture.flags = ddraw7::kSdCaps | ddraw7::kSdWidth | ddraw7::kSdHeight | ddraw7::kSdPixelFormat;
    texture.caps.caps = ddraw7::kCapsTexture;
    texture.width = texture.height = kProbeSize;
    texture.pixelFormat.flags = ddraw7::kPfFourCC;
    for (uint32_t code : kProbedFourCCs) {
        texture.pixelFormat.fourCC = code;
        ddraw7::Surface *surface = nullptr;
        if (!ddraw7::Succeeded(iDirectDraw->CreateSurface(texture, &surface)) || !surface)
            continue;
        surface->Release();
        AddFormat(*this, texture.pixelFormat);
    }
}
