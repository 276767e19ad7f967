#pragma once
// The codes and records that cross the rasterizer interface: object kinds,
// primitive types, render and texture-stage states with their values, and
// the light, material, viewport, transform and capability records.
//
// Results of rasterizer operations are BOOL-like: non-zero is success. Every
// device resource is named by an object index of one kind, handed out by
// ZMRasterizer::CreateObjectIndex; index 0 names nothing. Colours are 32-bit
// ARGB words unless a record says floats.

#include "foundation/YxTypes.h"
#include "foundation/containers/XString.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/math/YxMatrix.h"

class YxMutex;
class ZMRasterizer;
class ZMRasterizerContext;

// Object kinds (one bit each); also the object tables of every context.
enum ZM_RASTERIZER_OBJECT : DWORD {
    ZMRASTERIZER_TEXTURE = 1,
    ZMRASTERIZER_SPRITE = 2,
    ZMRASTERIZER_VERTEXBUFFER = 4,
    ZMRASTERIZER_INDEXBUFFER = 8,
    ZMRASTERIZER_RESERVED16 = 16,
    ZMRASTERIZER_RESERVED32 = 32,
    ZMRASTERIZER_SUBVERTEXBUFFER = 64,
    ZMRASTERIZER_SUBINDEXBUFFER = 128,
    ZMRASTERIZER_ALLOBJECTS = 255,
};
constexpr int ZMRASTERIZER_OBJECTKINDS = 8;

// The bit number of a kind (0 to 7); -1 unless the kind is exactly one of
// the eight bits. Every object lookup of every draw asks it: no loop, no call.
inline int ZMObjectKindBit(DWORD iKind) {
    if (iKind == 0 || iKind >= (1u << ZMRASTERIZER_OBJECTKINDS) || (iKind & (iKind - 1)) != 0)
        return -1;
    return __builtin_ctz(iKind);
}

enum YXPRIMITIVETYPE {
    YXPRIMITIVE_POINTLIST = 1,
    YXPRIMITIVE_LINELIST = 2,
    YXPRIMITIVE_LINESTRIP = 3,
    YXPRIMITIVE_TRIANGLELIST = 4,
    YXPRIMITIVE_TRIANGLESTRIP = 5,
    YXPRIMITIVE_TRIANGLEFAN = 6,
};

// Clear flags of ZMRasterizerContext::Clear.
enum YXCLEAR_FLAGS : DWORD {
    YXCLEAR_DEPTH = 0x10,
    YXCLEAR_BACKBUFFER = 0x20,
    YXCLEAR_STENCIL = 0x40,
};

enum YXBUFFER_TYPE {
    YXBUFFER_BACKBUFFER = 1,
    YXBUFFER_DEPTHBUFFER = 2,
    YXBUFFER_STENCILBUFFER = 4,
};

// Lock flags of vertex and index buffers; a partial lock ignores the discard.
enum YXLOCK_FLAGS : DWORD {
    YXLOCK_NOOVERWRITE = 1,
    YXLOCK_DISCARD = 2,
};

// Lock flags of textures.
enum YXTEXTURELOCK_FLAGS : DWORD {
    YXTEXTURELOCK_WRITEONLY = 1,
    YXTEXTURELOCK_READONLY = 2,
};

// Clip flags (YXCLIP_FLAGS) are the foundation's.

// Transform types of ZMRasterizerContext::SetTransformMatrix.
enum YXTRANSFORM_TYPE : DWORD {
    YXTRANSFORM_WORLD = 1,
    YXTRANSFORM_VIEW = 2,
    YXTRANSFORM_PROJECTION = 3,
    YXTRANSFORM_TEXTURE0 = 16,      // to 23 for stage 7
    YXTRANSFORM_WORLDMATRIX0 = 256, // + i: entry i of the blending palette
};

enum YXLIGHT_TYPE {
    YX_LIGHTPOINT = 1,
    YX_LIGHTSPOT = 2,
    YX_LIGHTDIREC = 3,
    YX_LIGHTPARA = 4,
};

enum YXBLEND_MODE {
    YXBLEND_ZERO = 1,
    YXBLEND_ONE = 2,
    YXBLEND_SRCCOLOR = 3,
    YXBLEND_INVSRCCOLOR = 4,
    YXBLEND_SRCALPHA = 5,
    YXBLEND_INVSRCALPHA = 6,
    YXBLEND_DESTALPHA = 7,
    YXBLEND_INVDESTALPHA = 8,
    YXBLEND_DESTCOLOR = 9,
    YXBLEND_INVDESTCOLOR = 10,
    YXBLEND_SRCALPHASAT = 11,
    YXBLEND_BOTHSRCALPHA = 12,
    YXBLEND_BOTHINVSRCALPHA = 13,
};

enum YXCMPFUNC {
    YXCMP_NEVER = 1,
    YXCMP_LESS = 2,
    YXCMP_EQUAL = 3,
    YXCMP_LESSEQUAL = 4,
    YXCMP_GREATER = 5,
    YXCMP_NOTEQUAL = 6,
    YXCMP_GREATEREQUAL = 7,
    YXCMP_ALWAYS = 8,
};

enum YXFILL_MODE {
    YXFILL_POINT = 1,
    YXFILL_WIREFRAME = 2,
    YXFILL_SOLID = 3,
};

enum YXSHADE_MODE {
    YXSHADE_FLAT = 1,
    YXSHADE_GOURAUD = 2,
};

enum YXCULL_MODE {
    YXCULL_NONE = 1,
    YXCULL_CW = 2,
    YXCULL_CCW = 3,
};

enum YXTEXTURE_FILTERMODE {
    YXTEXTUREFILTER_NEAREST = 1,
    YXTEXTUREFILTER_LINEAR = 2,
    YXTEXTUREFILTER_MIPNEAREST = 3,
    YXTEXTUREFILTER_MIPLINEAR = 4,
    YXTEXTUREFILTER_LINEARMIPNEAREST = 5,
    YXTEXTUREFILTER_LINEARMIPLINEAR = 6,
    YXTEXTUREFILTER_ANISOTROPIC = 7,
};

enum YXTEXTURE_ADDRESSMODE {
    YXTEXTURE_ADDRESSWRAP = 1,
    YXTEXTURE_ADDRESSMIRROR = 2,
    YXTEXTURE_ADDRESSCLAMP = 3,
    YXTEXTURE_ADDRESSBORDER = 4,
};

enum YXTEXTURE_BLENDMODE {
    YXTEXTUREBLEND_DECAL = 1,
    YXTEXTUREBLEND_MODULATE = 2,
    YXTEXTUREBLEND_DECALALPHA = 3,
    YXTEXTUREBLEND_MODULATEALPHA = 4,
    YXTEXTUREBLEND_DECALMASK = 5,
    YXTEXTUREBLEND_MODULATEMASK = 6,
    YXTEXTUREBLEND_COPY = 7,
    YXTEXTUREBLEND_ADD = 8,
    YXTEXTUREBLEND_DOTPRODUCT3 = 9,
    YXTEXTUREBLEND_MAX = 10,
};

// Render states (codes 0 to 255). The common states carry the Direct3D 7
// device's numbers; 252 to 254 are the engine's own.
enum YXRENDERSTATETYPE {
    YXRENDERSTATE_ANTIALIAS = 2,
    YXRENDERSTATE_TEXTUREPERSPECTIVE = 4,
    YXRENDERSTATE_ZENABLE = 7,
    YXRENDERSTATE_FILLMODE = 8,
    YXRENDERSTATE_SHADEMODE = 9,
    YXRENDERSTATE_LINEPATTERN = 10,
    YXRENDERSTATE_ZWRITEENABLE = 14,
    YXRENDERSTATE_ALPHATESTENABLE = 15,
    YXRENDERSTATE_SRCBLEND = 19,
    YXRENDERSTATE_DESTBLEND = 20,
    YXRENDERSTATE_CULLMODE = 22,
    YXRENDERSTATE_ZFUNC = 23,
    YXRENDERSTATE_ALPHAREF = 24,
    YXRENDERSTATE_ALPHAFUNC = 25,
    YXRENDERSTATE_DITHERENABLE = 26,
    YXRENDERSTATE_ALPHABLENDENABLE = 27,
    YXRENDERSTATE_FOGENABLE = 28,
    YXRENDERSTATE_SPECULARENABLE = 29,
    YXRENDERSTATE_FOGCOLOR = 34,
    YXRENDERSTATE_FOGPIXELMODE = 35,
    YXRENDERSTATE_FOGSTART = 36,
    YXRENDERSTATE_FOGEND = 37,
    YXRENDERSTATE_FOGDENSITY = 38,
    YXRENDERSTATE_EDGEANTIALIAS = 40,
    YXRENDERSTATE_ZBIAS = 47,
    YXRENDERSTATE_RANGEFOGENABLE = 48,
    YXRENDERSTATE_STENCILENABLE = 52,
    YXRENDERSTATE_STENCILFAIL = 53,
    YXRENDERSTATE_STENCILZFAIL = 54,
    YXRENDERSTATE_STENCILPASS = 55,
    YXRENDERSTATE_STENCILFUNC = 56,
    YXRENDERSTATE_STENCILREF = 57,
    YXRENDERSTATE_STENCILMASK = 58,
    YXRENDERSTATE_STENCILWRITEMASK = 59,
    YXRENDERSTATE_TEXTUREFACTOR = 60,
    YXRENDERSTATE_WRAP0 = 128, // to YXRENDERSTATE_WRAP7 = 135
    YXRENDERSTATE_WRAP7 = 135,
    YXRENDERSTATE_CLIPPING = 136,
    YXRENDERSTATE_LIGHTING = 137,
    YXRENDERSTATE_AMBIENT = 139,
    YXRENDERSTATE_FOGVERTEXMODE = 140,
    YXRENDERSTATE_COLORVERTEX = 141,
    YXRENDERSTATE_LOCALVIEWER = 142,
    YXRENDERSTATE_NORMALIZENORMALS = 143,
    YXRENDERSTATE_VERTEXBLEND = 151,
    YXRENDERSTATE_CLIPPLANEENABLE = 152,
    YXRENDERSTATE_POINTSIZE = 154,
    YXRENDERSTATE_POINTSIZE_MIN = 155,
    YXRENDERSTATE_POINTSPRITEENABLE = 156,
    YXRENDERSTATE_POINTSCALEENABLE = 157,
    YXRENDERSTATE_POINTSCALE_A = 158,
    YXRENDERSTATE_POINTSCALE_B = 159,
    YXRENDERSTATE_POINTSCALE_C = 160,
    YXRENDERSTATE_POINTSIZE_MAX = 166,
    YXRENDERSTATE_INDEXEDVERTEXBLENDENABLE = 167,
    YXRENDERSTATE_LOCKMATERIAL = 252,
    YXRENDERSTATE_TEXTURETARGET = 253,
    YXRENDERSTATE_INVERSEWINDING = 254,
};
constexpr int YXRENDERSTATE_COUNT = 256;

// The value a render state has until it is set (0 for every state not named).
DWORD YxGetRenderStateDefault(DWORD iState);

// Texture-stage states (codes 0 to 40) of each of the eight stages.
enum YXTEXTURESTAGESTATETYPE {
    YXTSS_COLOROP = 1,
    YXTSS_COLORARG1 = 2,
    YXTSS_COLORARG2 = 3,
    YXTSS_ALPHAOP = 4,
    YXTSS_ALPHAARG1 = 5,
    YXTSS_ALPHAARG2 = 6,
    YXTSS_BUMPENVMAT00 = 7,
    YXTSS_BUMPENVMAT01 = 8,
    YXTSS_BUMPENVMAT10 = 9,
    YXTSS_BUMPENVMAT11 = 10,
    YXTSS_TEXCOORDINDEX = 11,
    YXTSS_ADDRESS = 12,
    YXTSS_ADDRESSU = 13,
    YXTSS_ADDRESSV = 14,
    YXTSS_BORDERCOLOR = 15,
    YXTSS_MAGFILTER = 16,
    YXTSS_MINFILTER = 17,
    YXTSS_MIPFILTER = 18,
    YXTSS_MIPMAPLODBIAS = 19,
    YXTSS_MAXMIPLEVEL = 20,
    YXTSS_MAXANISOTROPY = 21,
    YXTSS_BUMPENVLSCALE = 22,
    YXTSS_BUMPENVLOFFSET = 23,
    YXTSS_TEXTURETRANSFORMFLAGS = 24,
    YXTSS_ADDRESSW = 25,
    YXTSS_BLENDMODE = 39,
    YXTSS_COMBINEPRESET = 40,
};
constexpr int YXTEXTURESTAGESTATE_COUNT = 41;

// Values of YXTSS_COLOROP and YXTSS_ALPHAOP.
enum YXTEXTUREOP : DWORD {
    YXTOP_DISABLE = 1,
    YXTOP_SELECTARG1 = 2,
    YXTOP_MODULATE = 4,
    YXTOP_ADD = 7,
    YXTOP_BLENDTEXTUREALPHA = 13,
    YXTOP_BUMPENVMAP = 22,
    YXTOP_DOTPRODUCT3 = 24,
};

// Values of the colour and alpha arguments.
enum YXTEXTUREARG : DWORD {
    YXTA_DIFFUSE = 0,
    YXTA_CURRENT = 1,
    YXTA_TEXTURE = 2,
    YXTA_TFACTOR = 3,
};
constexpr int YXTEXTURESTAGE_COUNT = 8;

// A light slot's record (128 slots). The first 104 bytes are laid out as the
// Direct3D 7 light record.
struct YxLightParams {
    DWORD Type = YX_LIGHTPOINT; // YXLIGHT_TYPE
    float Diffuse[4] = {};      // red, green, blue, alpha
    float Specular[4] = {};
    float Ambient[4] = {};
    YxVector Position;
    YxVector Direction;
    float Range = 0.0f;
    float Falloff = 0.0f;
    float Attenuation0 = 0.0f; // constant
    float Attenuation1 = 0.0f; // linear
    float Attenuation2 = 0.0f; // quadratic
    float InnerSpotAngle = 0.0f;
    float OuterSpotAngle = 0.0f;
    DWORD RangeRelativeAttenuation = 0;
};
static_assert(sizeof(YxLightParams) == 108);
constexpr int YX_LIGHTSLOTS = 128;

struct YxMaterialParams {
    float Diffuse[4] = {}; // red, green, blue, alpha
    float Ambient[4] = {};
    float Specular[4] = {};
    float Emissive[4] = {};
    float SpecularPower = 0.0f;
};
static_assert(sizeof(YxMaterialParams) == 68);

struct YxViewportParams {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    float MinZ = 0.0f;
    float MaxZ = 1.0f;
};

// Input and outputs of ZMRasterizerContext::TransformVertices; a null output is skipped.
struct YxTransformData {
    void *InVertices = nullptr;
    DWORD InStride = 0;
    void *OutVertices = nullptr; // homogeneous positions
    DWORD OutStride = 0;
    void *ScreenVertices = nullptr; // (x, y, z, 1/w)
    DWORD ScreenStride = 0;
    DWORD *ClipFlags = nullptr; // one word a vertex
    DWORD Reserved[4] = {};
    DWORD OffScreen = 0; // out: the clip flags every vertex has, & YXCLIP_ALL
};

// A full-screen display mode; refresh 0 is the default rate.
struct ZMDisplayMode {
    int Width = 0;
    int Height = 0;
    int Bpp = 0;
    int RefreshRate = 0;
};

// Bits of the render, depth and stencil depth words of ZM3dCapabilities.
enum ZM_BITDEPTH_CAPS : DWORD {
    ZMBITDEPTH_8 = 0x800,
    ZMBITDEPTH_16 = 0x400,
    ZMBITDEPTH_24 = 0x200,
    ZMBITDEPTH_32 = 0x100,
};

// Bits of ZM3dCapabilities::RasterizerCaps this subsystem uses.
enum ZM_RASTERIZER_CAPS : DWORD {
    ZMRST_NOCLAMPEDGE = 0x02,
    ZMRST_SOFTWARE = 0x10,
    ZMRST_HARDWARE = 0x20,
    ZMRST_HARDWARETL = 0x40,
};

// A device's 3D capabilities: 27 words in this order.
struct ZM3dCapabilities {
    DWORD DevCaps = 0;
    DWORD RenderBpps = 0; // ZM_BITDEPTH_CAPS
    DWORD ZBufferBpps = 0;
    DWORD StencilBpps = 0;
    DWORD StencilCaps = 0;
    DWORD MinTextureWidth = 0;
    DWORD MinTextureHeight = 0;
    DWORD MaxTextureWidth = 0;
    DWORD MaxTextureHeight = 0;
    DWORD MaxClipPlanes = 0;
    DWORD VertexProcessingCaps = 0;
    DWORD MaxActiveLights = 0;
    DWORD MaxNumberBlendStage = 0;
    DWORD MaxNumberTextureStage = 0;
    DWORD MaxTextureRatio = 0; // 0: the maximum width
    DWORD TextureFilterCaps = 0;
    DWORD TextureAddressCaps = 0;
    DWORD TextureCaps = 0;
    DWORD MiscCaps = 0;
    DWORD AlphaCmpCaps = 0;
    DWORD ZCmpCaps = 0;
    DWORD RasterCaps = 0;
    DWORD SrcBlendCaps = 0;
    DWORD DestBlendCaps = 0;
    DWORD RasterizerCaps = 0; // ZM_RASTERIZER_CAPS
    DWORD Reserved = 0;
    DWORD MaxIndexValue = 0;
};
static_assert(sizeof(ZM3dCapabilities) == 27 * 4);

// Flags of ZM2dCapabilities.
enum ZM_2DCAPS : DWORD {
    ZM2DCAPS_WINDOWED = 1,
    ZM2DCAPS_3D = 2,
    ZM2DCAPS_DESKTOPSHARED = 4,
};

struct ZM2dCapabilities {
    DWORD Family = 0; // 0 DirectX, 1 OpenGL
    DWORD MaxVideoMemory = 0;
    DWORD AvailableVideoMemory = 0;
    DWORD Caps = 0; // ZM_2DCAPS
};

typedef ZMRasterizer *(*ZM_RASTERIZER_CREATE)(YxWindowHandle iWindow, YxMutex *iEngineLock);
typedef void (*ZM_RASTERIZER_DESTROY)(ZMRasterizer *iRasterizer);
typedef void (*ZM_RASTERIZER_REFERENCESWITCH)(int iEnable);

// What a rasterizer module tells the render engine about itself.
struct ZMRasterizerInfo {
    XString DllName; // "" for the built-in NULL rasterizer
    XString Desc;
    DWORD Reserved = 0;
    // Constructs the rasterizer and calls its Start; null on failure.
    ZM_RASTERIZER_CREATE CreateRasterizer = nullptr;
    // Closes and deletes the rasterizer.
    ZM_RASTERIZER_DESTROY CloseRasterizer = nullptr;
    ZM_RASTERIZER_REFERENCESWITCH EnableReferenceRasterizer = nullptr;
};
typedef void (*ZM_RASTERIZER_INFO_FUNCTION)(ZMRasterizerInfo *oInfo);

// Device events raised by contexts through the rasterizer's event callback.
enum ZM_RASTERIZER_EVENT : DWORD {
    ZMRASTERIZER_EVENT_LOST = 3,
    ZMRASTERIZER_EVENT_PRERESIZE = 8,
    ZMRASTERIZER_EVENT_POSTRESIZE = 16,
};
typedef void (*ZM_RASTERIZER_EVENT_CALLBACK)(ZMRasterizerContext *iContext, DWORD iEvent, void *iArgument);

// Per-draw counters a context adds to; the render engine points a context
// at the head of its own frame statistics.
struct ZMRasterizerStats {
    DWORD Triangles = 0;
    DWORD Points = 0;
    DWORD Lines = 0;
    DWORD Vertices = 0;
};
