#pragma once
// The DirectX 7 rasterizer: it loads the DirectDraw runtime at run time,
// enumerates every DirectDraw device and every Direct3D device on it, and
// turns each usable pair into a driver with its display modes, texture
// formats and capabilities, sorted best first. Where the runtime is absent
// (this platform's player) the create function returns null and the render
// engine goes on with the other rasterizers.
//
// It also keeps the texture-stage combinations its contexts use to
// reproduce a frame-buffer blend inside the texture stages.

#include "platform/ddraw7/ddraw7.h"
#include "rasterizers/common/ZMRasterizer.h"

// Six device codes: colour operation, colour argument 1, colour argument 2,
// alpha operation, alpha argument 1, alpha argument 2.
struct ZMDX7CombinePreset {
    DWORD ColorOp;
    DWORD ColorArg1;
    DWORD ColorArg2;
    DWORD AlphaOp;
    DWORD AlphaArg1;
    DWORD AlphaArg2;
};
// Indexed by source blend + 16 × destination blend (YXBLEND_MODE).
constexpr int ZMDX7_COMBINEPRESETS = 256;

struct ZMDX7DeviceEnumeration;

class ZMDX7Rasterizer : public ZMRasterizer {
public:
    ZMDX7Rasterizer() = default;
    ~ZMDX7Rasterizer() override;

    // Builds the combine presets and the drivers, under the engine lock;
    // TRUE when at least one driver results (a second call: TRUE at once).
    BOOL Start(YxWindowHandle iWindow) override;
    // Deletes the drivers and the presets under the engine lock; nothing unless started.
    void Close() override;

    BOOL IsStarted() const { return m_Started; }
    // Null for an index without preset.
    const ZMDX7CombinePreset *GetCombinePreset(int iIndex) const;

private:
    static int OnDirectDrawDevice(const ddraw7::Guid *iGuid, const char *iDescription, const char *iName,
                                  void *iRasterizer, ddraw7::Monitor *iMonitor);
    static int OnDirect3DDevice(const char *iDescription, const char *iName, const ddraw7::DeviceDesc &iDesc,
                                void *iDevice);
    void EnumerateDevices(ZMDX7DeviceEnumeration &ioDevice);
    void AddDeviceDriver(ZMDX7DeviceEnumeration &ioDevice, const ddraw7::DeviceDesc &iDesc);
    void SortDrivers();
    void BuildPresets();
    void DeletePresets();

    BOOL m_Started = FALSE;
    ZMDX7CombinePreset *m_Presets[ZMDX7_COMBINEPRESETS] = {};
    DWORD m_Reserved = 0;
};

// The rasterizers started and not yet closed in this process.
int ZMDX7GetStartedRasterizerCount();

// A DirectDraw object of the loaded runtime for the device (null: the
// default one); null when none can be made.
ddraw7::DirectDraw *ZMDX7CreateDirectDraw(const ddraw7::Guid *iGuid);

// Releases the object until its count is 0; FALSE when the first release
// left references, which the caller reports.
BOOL ZMDX7ReleaseAll(ddraw7::Object *iObject);

// Releases the caller's reference, when it holds one, and forgets it.
template <class T> void ZMDX7Release(T *&ioObject) {
    if (ioObject)
        ioObject->Release();
    ioObject = nullptr;
}

// Writes a text to the log's debug output (category "ZMDX7Rasterizer").
void ZMDX7DebugOutput(const char *iText);

// "ZMDX7Rasterizer": the render manager recognises the DirectX family by
// "ZMDX" in the module name.
extern const char *const ZM_DX7RASTERIZER_MODULE;
extern const char *const ZM_DX7RASTERIZER_DESC;

// Module "ZMDX7Rasterizer", description "DirectX 7 Rasterizer".
void ZMDX7RasterizerInfo(ZMRasterizerInfo *oInfo);
// Loads "ddraw.dll", constructs the rasterizer with the engine lock and
// starts it; null (the library unloaded again) when either fails.
ZMRasterizer *ZMCreateDX7Rasterizer(YxWindowHandle iWindow, YxMutex *iEngineLock);
// Closes and deletes the rasterizer, then unloads the library.
void ZMDestroyDX7Rasterizer(ZMRasterizer *iRasterizer);
