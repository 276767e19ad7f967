#pragma once
// The records that describe device objects: what CreateObject is given, and
// the first fields of the object a context keeps for each index (the
// context copies the description into it). Implementations derive their
// device objects from these.

#include "foundation/YxTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/images/YxPixelFormat.h"

class ZMRasterizer;
class ZMSharedBufferPool;

// The size field of every image description the rasterizers fill: the
// record's stored size, whatever the compiler makes of the structure.
constexpr int YX_IMAGEDESC_SIZE = 52;

// The base of every object a context keeps in its tables.
struct ZMRasterizerObjectDesc {
    ZMRasterizerObjectDesc() = default;
    ZMRasterizerObjectDesc(const ZMRasterizerObjectDesc &) = default;
    ZMRasterizerObjectDesc &operator=(const ZMRasterizerObjectDesc &) = default;
    virtual ~ZMRasterizerObjectDesc() = default;
};

// Flags of textures and sprites.
enum ZM_TEXTUREDESC_FLAGS : DWORD {
    ZMTEXTURE_CREATED = 0x1,
    ZMTEXTURE_MANAGED = 0x80,
    ZMTEXTURE_TILED = 0x400,
    ZMTEXTURE_CUBEMAP = 0x2000,
    ZMTEXTURE_CONDITIONALNONPOW2 = 0x200000,
    ZMTEXTURE_RENDERTARGET = 0x10000000,
};

// Flags of the texture formats a driver lists.
enum ZM_TEXTUREFORMAT_FLAGS : DWORD {
    ZMTEXTUREFORMAT_USABLE = 0x1,
    ZMTEXTUREFORMAT_COMPRESSED = 0x4,
    ZMTEXTUREFORMAT_RGB = 0x800,
    ZMTEXTUREFORMAT_ALPHA = 0x1000,
    ZMTEXTUREFORMAT_BUMPDUDV = 0x4000,
};

// A texture (kind 1), and the record of a texture format a driver lists:
// flags, the pixel layout and one more word.
struct ZMTextureDesc : ZMRasterizerObjectDesc {
    ZMTextureDesc() { Format.Size = YX_IMAGEDESC_SIZE; }

    DWORD Flags = 0;
    YxImageDesc Format;
    // Textures: 0 none (1 is taken as 0), else a full chain, replaced by the
    // number of levels created. Formats and sprites: reserved.
    DWORD MipMapCount = 0;
};

// A piece of a sprite's picture and the texture that holds it.
struct ZMSpriteTile {
    DWORD Texture = 0;
    short X = 0;
    short Y = 0;
    short Width = 0;
    short Height = 0;
    short TextureWidth = 0;
    short TextureHeight = 0;
};

// A sprite (kind 2): a picture cut into texture tiles by the context.
struct ZMSpriteDesc : ZMTextureDesc {
    XArray<ZMSpriteTile> Tiles;
    ZMRasterizer *Owner = nullptr; // owns the tile textures' indices
    DWORD ModulateColor = 0;
};

// Flags of vertex and index buffers and of their sub buffers.
enum ZM_BUFFERDESC_FLAGS : DWORD {
    ZMBUFFER_CREATED = 0x1,
    ZMBUFFER_WRITEONLY = 0x4,
    ZMBUFFER_GROUP1 = 0x8,
    ZMBUFFER_SHAREDPOOL = 0x10,
};

// A vertex buffer (kind 4).
struct ZMVertexBufferDesc : ZMRasterizerObjectDesc {
    DWORD Flags = 0;
    DWORD VertexFormat = 0;
    DWORD MaxVertexCount = 0;
    DWORD VertexSize = 0;
    DWORD CurrentVCount = 0; // fill position, in vertices
    BYTE *Memory = nullptr;  // the vertices of a buffer held in system memory
};

// An index buffer (kind 8) of 16-bit indices.
struct ZMIndexBufferDesc : ZMRasterizerObjectDesc {
    DWORD Flags = 0;
    DWORD MaxIndexCount = 0;
    DWORD Reserved = 0;
    WORD *Memory = nullptr;
};

// A range of vertices inside a shared vertex buffer (kind 64).
struct ZMSubVertexBufferDesc : ZMRasterizerObjectDesc {
    DWORD Flags = 0;
    DWORD VertexFormat = 0;
    DWORD VertexSize = 0;
    DWORD VertexCount = 0;
    ZMSharedBufferPool *Pool = nullptr;
    DWORD Offset = 0; // in vertices
    DWORD LastDrawFrame = 0;
};

// A range of indices inside a shared index buffer (kind 128).
struct ZMSubIndexBufferDesc : ZMRasterizerObjectDesc {
    DWORD Flags = 0;
    DWORD IndexCount = 0;
    ZMSharedBufferPool *Pool = nullptr;
    DWORD Offset = 0; // in indices
    DWORD LastDrawFrame = 0;
};
