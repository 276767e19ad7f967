#pragma once
// DirectDraw 7 and Direct3D 7 as the DirectX 7 rasterizer calls them: a
// runtime library loaded by name, whose two entry points enumerate the
// display devices and make a DirectDraw object for one; DirectDraw objects
// (capabilities, display modes, cooperative levels, surfaces, Direct3D);
// Direct3D objects (devices, depth formats, device creation); devices
// (texture formats); the monitors the devices show on. Objects are counted
// references: Release answers the count left, and a count of 0 ends the
// object. An object holds a reference on the one that made it (a Direct3D
// object on its DirectDraw object, a surface on its DirectDraw object, a
// device on its Direct3D object and its surface), so the last Release of a
// DirectDraw object answers 0 only when everything made from it is gone.
//
// The records are this layer's own; the codes and bits in them keep the
// values of the original runtime, which drivers and the engine compare.
//
// Two back ends:
// - absent (ddraw7.cpp), the player's: LoadLibrary finds no runtime, as on
//   a machine without DirectX 7.
// - in memory (ddraw7_memory.cpp), for tests: while a MemoryRuntime exists,
//   LoadLibrary finds it. It plays scripted adapters, monitors, modes,
//   devices and formats, fails any call on request and logs every call
//   with its arguments.
//
// Main thread only.

#include "platform/window/window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ddraw7 {

// ---------------------------------------------------------------------------
// Results

typedef int32_t Result;
constexpr Result kOk = 0;
constexpr Result kFailed = int32_t(0x80004005);
constexpr Result kUnsupported = int32_t(0x80004001);
constexpr Result kNoInterface = int32_t(0x80004002);
constexpr Result kInvalidParams = int32_t(0x80070057);
constexpr Result kInvalidMode = int32_t(0x88760078);
constexpr Result kInvalidPixelFormat = int32_t(0x88760091);
constexpr Result kNoCooperativeLevelSet = int32_t(0x887600D4);
constexpr Result kNoExclusiveMode = int32_t(0x887600E1);
constexpr Result kNotFound = int32_t(0x887600FF);
constexpr Result kSurfaceLost = int32_t(0x887601C2);
constexpr Result kWasStillDrawing = int32_t(0x8876021C);
constexpr Result kZBufferNotPresent = int32_t(0x88760233);
constexpr Result kNoMipMapHardware = int32_t(0x8876025B);

inline bool Succeeded(Result result) {
    return result >= 0;
}

// What an enumeration callback answers.
constexpr int kEnumCancel = 0;
constexpr int kEnumContinue = 1;

// ---------------------------------------------------------------------------
// Records

// A DirectDraw device's identifier; the default device has none (null).
struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};
bool operator==(const Guid &a, const Guid &b);

// Four-character codes of compressed formats.
constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kFourCCDXT1 = MakeFourCC('D', 'X', 'T', '1');
constexpr uint32_t kFourCCDXT2 = MakeFourCC('D', 'X', 'T', '2');
constexpr uint32_t kFourCCDXT3 = MakeFourCC('D', 'X', 'T', '3');
constexpr uint32_t kFourCCDXT4 = MakeFourCC('D', 'X', 'T', '4');
constexpr uint32_t kFourCCDXT5 = MakeFourCC('D', 'X', 'T', '5');

// Flags of PixelFormat.
enum PixelFormatFlags : uint32_t {
    kPfAlphaPixels = 0x1,
    kPfAlpha = 0x2,
    kPfFourCC = 0x4,
    kPfPaletteIndexed4 = 0x8,
    kPfPaletteIndexedTo8 = 0x10,
    kPfPaletteIndexed8 = 0x20,
    kPfRgb = 0x40,
    kPfCompressed = 0x80,
    kPfZBuffer = 0x400,
    kPfPaletteIndexed1 = 0x800,
    kPfPaletteIndexed2 = 0x1000,
    kPfStencilBuffer = 0x4000,
    kPfLuminance = 0x20000,
    kPfBumpDuDv = 0x80000,
};

// A pixel layout: colour formats use the bit count and the four masks,
// compressed ones the code; depth formats have their depth bit count in
// bitCount and the stencil fields.
struct PixelFormat {
    uint32_t flags = 0; // PixelFormatFlags
    uint32_t fourCC = 0;
    uint32_t bitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
    uint32_t stencilBits = 0;
    uint32_t depthMask = 0;
    uint32_t stencilMask = 0;
};

// Bits of SurfaceCaps::caps.
enum SurfaceCapsBits : uint32_t {
    kCapsBackBuffer = 0x4,
    kCapsComplex = 0x8,
    kCapsFlip = 0x10,
    kCapsOffscreenPlain = 0x40,
    kCapsPrimarySurface = 0x200,
    kCapsSystemMemory = 0x800,
    kCapsTexture = 0x1000,
    kCaps3DDevice = 0x2000,
    kCapsVideoMemory = 0x4000,
    kCapsZBuffer = 0x20000,
    kCapsMipMap = 0x400000,
};

// Bits of SurfaceCaps::caps2.
enum SurfaceCaps2Bits : uint32_t {
    kCaps2TextureManage = 0x10,
    kCaps2HintAntialiasing = 0x100,
    kCaps2CubeMap = 0x200,
    kCaps2CubeMapPositiveX = 0x400,
    kCaps2CubeMapNegativeX = 0x800,
    kCaps2CubeMapPositiveY = 0x1000,
    kCaps2CubeMapNegativeY = 0x2000,
    kCaps2CubeMapPositiveZ = 0x4000,
    kCaps2CubeMapNegativeZ = 0x8000,
    kCaps2CubeMapAllFaces = 0xFC00,
    kCaps2MipMapSubLevel = 0x10000,
};

struct SurfaceCaps {
    uint32_t caps = 0; // SurfaceCapsBits
    uint32_t caps2 = 0;
};

// Bits of SurfaceDesc::flags: which fields a request fills.
enum SurfaceDescFlags : uint32_t {
    kSdCaps = 0x1,
    kSdHeight = 0x2,
    kSdWidth = 0x4,
    kSdPitch = 0x8,
    kSdBackBufferCount = 0x20,
    kSdPixelFormat = 0x1000,
    kSdMipMapCount = 0x20000,
    kSdRefreshRate = 0x40000,
};

// A surface, a surface to make, or a display mode.
struct SurfaceDesc {
    uint32_t flags = 0; // SurfaceDescFlags
    int width = 0;
    int height = 0;
    int pitch = 0;
    int backBufferCount = 0;
    int mipMapCount = 0;
    int refreshRate = 0;
    PixelFormat pixelFormat;
    SurfaceCaps caps;
    void *bits = nullptr; // the first row, while locked
};

// Bits of Caps::caps and Caps::caps2 the engine reads.
enum CapsBits : uint32_t {
    kDdCaps3D = 0x1,
    kDdCapsGdi = 0x400,
};
enum Caps2Bits : uint32_t {
    kDdCaps2CanRenderWindowed = 0x80000,
};

// What a DirectDraw object's driver, or its emulation, can do.
struct Caps {
    uint32_t caps = 0;  // CapsBits
    uint32_t caps2 = 0; // Caps2Bits
    uint32_t videoMemoryTotal = 0;
    uint32_t videoMemoryFree = 0;
};

// The Direct3D devices of a DirectDraw object.
enum class DeviceKind { Rgb, Mmx, Hal, TnLHal };
const char *DeviceKindName(DeviceKind kind);

// Bits of DeviceDesc::devCaps the engine reads.
enum DeviceCapsBits : uint32_t {
    kDevCapsHwTransformAndLight = 0x10000,
    kDevCapsHwRasterization = 0x80000,
};

// Bits of the render and depth-buffer depth words.
enum BitDepthBits : uint32_t {
    kDepth32 = 0x100,
    kDepth24 = 0x200,
    kDepth16 = 0x400,
    kDepth8 = 0x800,
};

// What a device does with triangles.
struct PrimitiveCaps {
    uint32_t miscCaps = 0;
    uint32_t rasterCaps = 0;
    uint32_t zCmpCaps = 0;
    uint32_t srcBlendCaps = 0;
    uint32_t destBlendCaps = 0;
    uint32_t alphaCmpCaps = 0;
    uint32_t textureCaps = 0;
    uint32_t textureFilterCaps = 0;
    uint32_t textureAddressCaps = 0;
};

// A Direct3D device's description.
struct DeviceDesc {
    DeviceKind kind = DeviceKind::Rgb;
    uint32_t devCaps = 0; // DeviceCapsBits
    PrimitiveCaps triangleCaps;
    uint32_t renderBitDepth = 0;  // BitDepthBits
    uint32_t zBufferBitDepth = 0; // BitDepthBits
    uint32_t minTextureWidth = 0;
    uint32_t minTextureHeight = 0;
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
    uint32_t maxTextureAspectRatio = 0;
    uint32_t stencilCaps = 0;
    uint32_t maxTextureBlendStages = 0;
    uint32_t maxSimultaneousTextures = 0;
    uint32_t maxActiveLights = 0;
    uint32_t maxUserClipPlanes = 0;
    uint32_t vertexProcessingCaps = 0;
};

// ---------------------------------------------------------------------------
// Monitors

struct Monitor;

constexpr uint32_t kMonitorPrimary = 0x1;

struct MonitorInfo {
    sys::Rect monitor;
    sys::Rect work;
    uint32_t flags = 0; // kMonitorPrimary
    char device[32] = {};
};

// False for no monitor, or one the runtime does not know.
bool GetMonitorInfo(Monitor *monitor, MonitorInfo &info);

// ---------------------------------------------------------------------------
// Objects

class Object {
public:
    virtual uint32_t AddRef() = 0;
    // The count left.
    virtual uint32_t Release() = 0;

protected:
    virtual ~Object() = default;
};

class Clipper : public Object {
public:
    // Blits through the clipper stay inside the window.
    virtual Result SetWindow(wnd::Node *window) = 0;
};

// Flags of Surface::Blt.
enum BltFlags : uint32_t {
    kBltColorFill = 0x400,
    kBltWait = 0x1000000,
    kBltDoNotWait = 0x8000000,
};

// Flags of Surface::Flip.
enum FlipFlags : uint32_t {
    kFlipWait = 0x1,
    kFlipNoVSync = 0x8,
    kFlipDoNotWait = 0x20,
};

// Flags of Surface::Lock and VertexBuffer::Lock.
enum LockFlags : uint32_t {
    kLockWait = 0x1,
    kLockReadOnly = 0x10,
    kLockWriteOnly = 0x20,
    kLockNoOverwrite = 0x1000,
    kLockDiscard = 0x2000,
};

// Surfaces keep their pixels in memory, rows of pitch bytes; compressed
// ones keep 32-bit pixels.
class Surface : public Object {
public:
    virtual Result GetSurfaceDesc(SurfaceDesc &desc) = 0;
    // The attached surface that has the caps (the back buffer of a flip
    // chain, a depth buffer), with a reference for the caller.
    virtual Result GetAttachedSurface(const SurfaceCaps &caps, Surface **surface) = 0;
    // A depth buffer of the surface's size.
    virtual Result AddAttachedSurface(Surface *surface) = 0;
    virtual Result DeleteAttachedSurface(Surface *surface) = 0;
    // With a source: its rectangle copied into the destination rectangle
    // (same size and format); without: the rectangle filled with the colour
    // under kBltColorFill. Null rectangles are the whole surfaces.
    virtual Result Blt(const sys::Rect *destination, Surface *source, const sys::Rect *sourceRect,
                       uint32_t flags, uint32_t fillColor) = 0;
    // A flip chain's front surface shows its back buffer.
    virtual Result Flip(uint32_t flags) = 0;
    // The description with bits set to the rectangle (null: the surface).
    virtual Result Lock(const sys::Rect *rect, SurfaceDesc &desc, uint32_t flags) = 0;
    virtual Result Unlock() = 0;
    // kSurfaceLost once lost, until restored.
    virtual Result IsLost() = 0;
    virtual Result Restore() = 0;
    // Null detaches the clipper.
    virtual Result SetClipper(Clipper *clipper) = 0;
};

typedef int (*TextureFormatCallback)(const PixelFormat &format, void *context);

class Device;

// Bits of VertexBufferDesc::caps.
enum VertexBufferCaps : uint32_t {
    kVbSystemMemory = 0x800,
    kVbWriteOnly = 0x10000,
};

struct VertexBufferDesc {
    uint32_t caps = 0;   // VertexBufferCaps
    uint32_t format = 0; // the engine's vertex format code
    uint32_t vertexCount = 0;
    uint32_t vertexSize = 0; // bytes
};

class VertexBuffer : public Object {
public:
    // The first vertex and the buffer's size in bytes.
    virtual Result Lock(uint32_t flags, void **data, uint32_t *size) = 0;
    virtual Result Unlock() = 0;
    virtual Result Optimize(Device *device) = 0;
};

struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

// Row-major, applied to row vectors.
struct Matrix {
    float m[4][4] = {};
};

// Light types the device knows.
enum LightType : uint32_t {
    kLightPoint = 1,
    kLightSpot = 2,
    kLightDirectional = 3,
};

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

struct Light {
    uint32_t type = kLightPoint; // LightType
    Color diffuse;
    Color specular;
    Color ambient;
    float position[3] = {};
    float direction[3] = {};
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 0.0f; // inner cone angle
    float phi = 0.0f;   // outer cone angle
};

struct Material {
    Color diffuse;
    Color ambient;
    Color specular;
    Color emissive;
    float power = 0.0f;
};

// Flags of Device::Clear.
enum ClearFlags : uint32_t {
    kClearTarget = 0x1,
    kClearZBuffer = 0x2,
    kClearStencil = 0x4,
};

class Device : public Object {
public:
    virtual Result EnumTextureFormats(TextureFormatCallback callback, void *context) = 0;
    virtual Result SetViewport(const Viewport &viewport) = 0;
    virtual Result SetRenderState(uint32_t state, uint32_t value) = 0;
    // Draws into the surface from now on (which needs kCaps3DDevice).
    virtual Result SetRenderTarget(Surface *target) = 0;
    virtual Result BeginScene() = 0;
    virtual Result EndScene() = 0;
    // Transform types: 1 world, 2 view, 3 projection, 16 to 23 the texture stages.
    virtual Result SetTransform(uint32_t type, const Matrix &matrix) = 0;
    virtual Result SetLight(uint32_t index, const Light &light) = 0;
    virtual Result LightEnable(uint32_t index, bool enable) = 0;
    virtual Result SetMaterial(const Material &material) = 0;
    virtual Result SetClipPlane(uint32_t index, const float plane[4]) = 0;
    virtual Result GetClipPlane(uint32_t index, float plane[4]) = 0;
    // Null unbinds the stage.
    virtual Result SetTexture(uint32_t stage, Surface *texture) = 0;
    virtual Result SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) = 0;
    // Primitive types: 1 points, 2 lines, 3 line strips, 4 triangles, 5 strips, 6 fans.
    virtual Result DrawPrimitiveVB(uint32_t type, VertexBuffer *buffer, uint32_t start, uint32_t count) = 0;
    virtual Result DrawIndexedPrimitiveVB(uint32_t type, VertexBuffer *buffer, uint32_t start, uint32_t count,
                                          const uint16_t *indices, uint32_t indexCount) = 0;
    // Whether the device can draw with the stages as they are set, in how many passes.
    virtual Result ValidateDevice(uint32_t *passes) = 0;
    // kZBufferNotPresent when depth or stencil is asked of a target without depth buffer.
    virtual Result Clear(int rectCount, const sys::Rect *rects, uint32_t flags, uint32_t color, float z,
                         uint32_t stencil) = 0;
};

typedef int (*DeviceCallback)(const char *description, const char *name, const DeviceDesc &desc,
                              void *context);
typedef int (*DepthFormatCallback)(const PixelFormat &format, void *context);

class Direct3D : public Object {
public:
    virtual Result EnumDevices(DeviceCallback callback, void *context) = 0;
    virtual Result EnumZBufferFormats(DeviceKind kind, DepthFormatCallback callback, void *context) = 0;
    // The device draws into the surface, which needs kCaps3DDevice and a
    // depth the device renders.
    virtual Result CreateDevice(DeviceKind kind, Surface *target, Device **device) = 0;
    virtual Result CreateVertexBuffer(const VertexBufferDesc &desc, VertexBuffer **buffer) = 0;
};

// Flags of SetCooperativeLevel.
enum CooperativeFlags : uint32_t {
    kCoopFullScreen = 0x1,
    kCoopAllowReboot = 0x2,
    kCoopNoWindowChanges = 0x4,
    kCoopNormal = 0x8,
    kCoopExclusive = 0x10,
    kCoopMultithreaded = 0x400,
    kCoopFpuSetup = 0x800,
    kCoopFpuPreserve = 0x1000,
};

// Flags of EnumDisplayModes.
constexpr uint32_t kEnumModesRefreshRates = 0x1;

typedef int (*ModeCallback)(const SurfaceDesc &mode, void *context);

class DirectDraw : public Object {
public:
    virtual Result GetCaps(Caps *hardware, Caps *emulation) = 0;
    virtual Result EnumDisplayModes(uint32_t flags, ModeCallback callback, void *context) = 0;
    // The mode the display shows: width, height, pixel format and refresh.
    virtual Result GetDisplayMode(SurfaceDesc &mode) = 0;
    // Exclusive levels need a window; the floating-point flags leave the
    // processor's floating-point state alone.
    virtual Result SetCooperativeLevel(wnd::Node *window, uint32_t flags) = 0;
    virtual Result SetDisplayMode(int width, int height, int bits, int refreshRate, uint32_t flags) = 0;
    virtual Result RestoreDisplayMode() = 0;
    // Returns at the next vertical blank.
    virtual Result WaitForVerticalBlank() = 0;
    // A primary surface with kCapsFlip | kCapsComplex and a back buffer
    // count has its back buffer attached. A texture with kCapsMipMap has
    // its smaller levels attached one to the next (mipMapCount levels in
    // all, or down to 1 × 1 without kSdMipMapCount); a cube map
    // (kCaps2CubeMap) is its positive-x face with the five others attached,
    // each found by its face bit, each with its own levels.
    virtual Result CreateSurface(const SurfaceDesc &desc, Surface **surface) = 0;
    virtual Result CreateClipper(uint32_t flags, Clipper **clipper) = 0;
    // The Direct3D 7 interface of the object.
    virtual Result QueryDirect3D(Direct3D **direct3D) = 0;
};

// The desktop's current display settings: width, height, bit count and
// refresh; false when no display can be read.
bool GetDesktopMode(SurfaceDesc &mode);

// ---------------------------------------------------------------------------
// The runtime library

struct Library;

// Null when the runtime is absent.
Library *LoadLibrary(const char *name);
// Null for a name the library does not export.
void *GetProcAddress(Library *library, const char *name);
void FreeLibrary(Library *library);

// Flags of "DirectDrawEnumerateExA".
enum EnumerateFlags : uint32_t {
    kEnumAttachedSecondaryDevices = 0x1,
    kEnumDetachedSecondaryDevices = 0x2,
    kEnumNonDisplayDevices = 0x4,
};

// The guid is null for the default device; the monitor is null where the
// device shows on no particular monitor.
typedef int (*DriverCallback)(const Guid *guid, const char *description, const char *name, void *context,
                              Monitor *monitor);
// "DirectDrawEnumerateExA" and "DirectDrawCreateEx".
typedef Result (*EnumerateProc)(DriverCallback callback, void *context, uint32_t flags);
typedef Result (*CreateProc)(const Guid *guid, DirectDraw **directDraw);

// ---------------------------------------------------------------------------
// Tests: the in-memory runtime

struct DisplayModeScript {
    int width = 0;
    int height = 0;
    int bits = 0;
    int refreshRate = 0;
};

struct MonitorScript {
    std::string device; // "\\.\DISPLAY2"
    sys::Rect rect;
    bool primary = false;
};

// A Direct3D device of an adapter. The software kinds stand for each
// other: an adapter's Rgb device also answers for Mmx.
struct DeviceScript {
    std::string description;
    std::string name;
    DeviceDesc desc;
    std::vector<PixelFormat> depthFormats;
    std::vector<PixelFormat> textureFormats;
    // Compressed codes a texture surface can be made in without being listed.
    std::vector<uint32_t> creatableFourCCs;
};

struct AdapterScript {
    bool hasGuid = false; // false: the default device
    Guid guid;
    std::string description;
    std::string name;
    int monitor = -1; // into MemoryRuntime::monitors; -1: none
    Caps hardware;
    Caps emulation;
    DisplayModeScript desktop;
    std::vector<DisplayModeScript> modes;
    std::vector<DeviceScript> devices;
    // Without: textures with levels fail with kNoMipMapHardware.
    bool mipMaps = true;
};

class MemoryRuntime {
public:
    // LoadLibrary finds the runtime made last while it exists; the one
    // before it again once it is gone.
    MemoryRuntime();
    ~MemoryRuntime();
    MemoryRuntime(const MemoryRuntime &) = delete;
    MemoryRuntime &operator=(const MemoryRuntime &) = delete;

    std::vector<MonitorScript> monitors;
    // Enumerated in order; DirectDrawCreateEx without a guid takes the
    // default device's adapter.
    std::vector<AdapterScript> adapters;
    // Entry points GetProcAddress does not find.
    std::vector<std::string> missingEntryPoints;
    // Called with each call's name before it runs.
    std::function<void(const std::string &call)> onCall;

    // The occurrence-th call (from 1) from now of that name ("DirectDraw.CreateSurface",
    // "LoadLibrary" …) fails with the result; every later one too when
    // occurrence is 0. A failing Release drops nothing.
    void Fail(const std::string &call, int occurrence = 1, Result result = kFailed);
    // "Name(arguments) -> result" of every call, in order.
    const std::vector<std::string> &Log() const;
    void ClearLog();
    // Objects whose count is above 0.
    int LiveObjects() const;
    // LoadLibrary calls not yet freed.
    int LoadCount() const;
    // The mode an adapter's display shows.
    DisplayModeScript CurrentMode(int adapter) const;
    // The cooperative flags last set on an adapter (0: none).
    uint32_t CooperativeLevel(int adapter) const;
    // Every surface made so far is lost, until restored.
    void LoseSurfaces();

    struct State;

private:
    std::unique_ptr<State> m_State;
};

// The monitor handle the runtime gives for MemoryRuntime::monitors[index].
Monitor *ScriptedMonitor(int index);

} // namespace ddraw7
