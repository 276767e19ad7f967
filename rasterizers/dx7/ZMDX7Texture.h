#pragma once
// DirectX 7 textures: the size and the surface format a texture is made in,
// and the texture object that holds its surfaces.

#include "foundation/geometry/YxRect.h"
#include "platform/ddraw7/ddraw7.h"
#include "rasterizers/common/ZMRasterizerObjects.h"
#include "rasterizers/common/ZMRasterizerTypes.h"

// Flags of the DirectX 7 texture objects beyond the shared ones.
enum ZM_DX7TEXTURE_FLAGS : DWORD {
    ZMDX7TEXTURE_DEPTHATTACHED = 0x80000,
};

// Texture capabilities of a device (ZM3dCapabilities::TextureCaps).
enum ZM_DX7TEXTURECAPS : DWORD {
    ZMDX7TEXTURECAPS_POW2 = 0x2,
    ZMDX7TEXTURECAPS_SQUAREONLY = 0x20,
    ZMDX7TEXTURECAPS_NONPOW2CONDITIONAL = 0x100,
};

// A texture on a DirectDraw surface; drawing targets that are not cube maps
// keep a spare surface to draw into while the other is shown.
struct ZMDX7Texture : ZMTextureDesc {
    ZMDX7Texture() = default;
    ZMDX7Texture(const ZMDX7Texture &) = delete;
    ZMDX7Texture &operator=(const ZMDX7Texture &) = delete;
    // Detaches any depth surface, releases both surfaces.
    ~ZMDX7Texture() override;

    // The surface of a cube face (0 the texture surface itself), with a
    // reference for the caller; null when there is none.
    ddraw7::Surface *FaceSurface(int iFace) const;
    // The surface a drawing target draws into, with a reference: the spare
    // while the texture surface shows the last image drawn, else the face's.
    ddraw7::Surface *DrawnSurface(int iFace) const;
    BOOL AttachDepth(int iFace, ddraw7::Surface *iDepth);
    void DetachDepth();
    void ReleaseSurfaces();

    ddraw7::Surface *Surface = nullptr;
    ddraw7::Surface *Spare = nullptr;
};

// The cube-face bit of face 0 to 5 (+x, −x, +y, −y, +z, −z).
uint32_t ZMDX7CubeFaceBit(int iFace);

// The size a texture of the flags is made in on a device of the capabilities.
void ZMDX7TextureSize(const ZM3dCapabilities &iCaps, DWORD iTextureFlags, int &ioWidth, int &ioHeight);
// Levels of a full chain, top included: sides from the smaller one, halving,
// not below the smallest side the device takes.
int ZMDX7MipMapCount(int iWidth, int iHeight, int iMinimumSide);
// The device pixel format of the driver's formats closest to the wanted one.
ddraw7::PixelFormat ZMDX7ChooseSurfaceFormat(const YxImageDesc &iWanted,
                                             const XArray<ZMTextureDesc *> &iFormats);

// Where a sprite tile lands on the screen and which part of its texture it
// shows, for a source rectangle of the sprite drawn into a destination one.
struct ZMDX7SpriteQuad {
    float Left = 0.0f, Top = 0.0f, Right = 0.0f, Bottom = 0.0f;
    float U0 = 0.0f, V0 = 0.0f, U1 = 0.0f, V1 = 0.0f;
};
// FALSE when the tile lies outside the source rectangle.
BOOL ZMDX7SpriteTileQuad(const ZMSpriteTile &iTile, const YxRect &iSource, const YxRect &iDestination,
                         ZMDX7SpriteQuad &oQuad);
