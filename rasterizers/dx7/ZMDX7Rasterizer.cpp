/*
 * Loads the DirectDraw runtime and turns the devices it reports into a sorted list of drivers.
 * ZMCreateDX7Rasterizer stores the library in g_Library and calls Start, whose callback makes a
 * short-lived DirectDraw and Direct3D object per device. A second callback, one level down, ends
 * in AddDeviceDriver. The callbacks' void pointer carries the rasterizer at the first level and
 * the ZMDX7DeviceEnumeration at the second. The library must be loaded before Start and freed
 * after the rasterizer is deleted.
 */
#include "rasterizers/dx7/ZMDX7Rasterizer.h"

#include "foundation/log/YxLogListener.h"
#include "foundation/log/YxLogger.h"
#include "rasterizers/dx7/ZMDX7RasterizerDriver.h"

#include <algorithm>

const char *const ZM_DX7RASTERIZER_MODULE = "ZMDX7Rasterizer";
const char *const ZM_DX7RASTERIZER_DESC = "DirectX 7 Rasterizer";

namespace {

// The runtime library, loaded by the create function.
ddraw7::Library *g_Library = nullptr;
// Raised in Start before the enumeration and lowered in Close, so a start that finds no driver
// leaves it balanced.
int g_StartedRasterizers = 0;
int g_LogCategory = 0;

// Texture-stage codes of the presets.
constexpr DWORD kOpSelectArg1 = 2;
constexpr DWORD kOpModulate = 4;
constexpr DWORD kOpAdd = 7;
constexpr DWORD kArgCurrent = 1;
constexpr DWORD kArgTexture = 2;

// Pairs a slot of m_Presets with the codes copied there. BuildPresets does not check the index, so
// it must stay below ZMDX7_COMBINEPRESETS.
struct PresetEntry {
    int Index;
    ZMDX7CombinePreset Preset;
};

// Source colour × zero, one + one, zero × destination colour.
constexpr PresetEntry kPresets[] = {
    {YXBLEND_SRCCOLOR + 16 * YXBLEND_ZERO,
     {kOpModulate, kArgTexture, kArgCurrent, kOpSelectArg1, kArgCurrent, kArgCurrent}},
    {YXBLEND_ONE + 16 * YXBLEND_ONE,
     {kOpAdd, kArgTexture, kArgCurrent, kOpSelectArg1, kArgCurrent, kArgCurrent}},
    {YXBLEND_ZERO + 16 * YXBLEND_DESTCOLOR,
     {kOpModulate, kArgTexture, kArgCurrent, kOpSelectArg1, kArgCurrent, kArgCurrent}},
};

// Display modes by width, then height, then depth.
bool ModeBefore(const ZMDisplayMode &a, const ZMDisplayMode &b) {
    if (a.Width != b.Width)
        return a.Width < b.Width;
    if (a.Height != b.Height)
        return a.Height < b.Height;
    // The refresh rate takes no part: modes differing in it alone compare equal, and the stable
    // sort keeps them in enumeration order.
    return a.Bpp < b.Bpp;
}

// iModes is the array ReadDisplayModes hands over.
int OnDisplayMode(const ddraw7::SurfaceDesc &iMode, void *iModes) {
    const ZMDisplayMode mode = {iMode.width, iMode.height, int(iMode.pixelFormat.bitCount),
                                iMode.refreshRate};
    static_cast<XArray<ZMDisplayMode> *>(iModes)->PushBack(mode);
    return ddraw7::kEnumContinue;
}

void ReadDisplayModes(ZMDX7DeviceEnumeration &ioDevice) {
    ioDevice.DirectDraw->EnumDisplayModes(ddraw7::kEnumModesRefreshRates, OnDisplayMode,
                                          &ioDevice.DisplayModes);
    std::stable_sort(ioDevice.DisplayModes.Begin(), ioDevice.DisplayModes.End(), ModeBefore);
}

} // namespace

int ZMDX7GetStartedRasterizerCount() {
    return g_StartedRasterizers;
}

void ZMDX7DebugOutput(const char *iText) {
    YxLogger *logger = YxLogger::Instance();
    // The first call registers the category and attaches the listener. A category of 0 or less
    // counts as unregistered, so the next call tries again.
    if (g_LogCategory <= 0) {
        g_LogCategory = logger->RegisterCategory(ZM_DX7RASTERIZER_MODULE);
        logger->AttachListener(YXDEBUGOUTPUTLISTENER_GUID, "OUTPUTDEBUG LISTENER", g_LogCategory);
    }
    // The text goes through "%s" so that a percent sign in it is printed, not read as a format.
    logger->SetSource(g_LogCategory, YXLOG_DEBUG, __LINE__, __FILE__)->Report("%s", iText);
}

ddraw7::DirectDraw *ZMDX7CreateDirectDraw(const ddraw7::Guid *iGuid) {
    // The entry point is looked up in g_Library at each call. The caller owns the reference it
    // gets.
    ddraw7::CreateProc create =
        reinterpret_cast<ddraw7::CreateProc>(ddraw7::GetProcAddress(g_Library, "DirectDrawCreateEx"));
    ddraw7::DirectDraw *directDraw = nullptr;
    if (!create || !ddraw7::Succeeded(create(iGuid, &directDraw)))
        return nullptr;
    return directDraw;
}

// A count that stops going down is given up rather than released forever.
BOOL ZMDX7ReleaseAll(ddraw7::Object *iObject) {
    uint32_t count = iObject->Release();
    // With three references the first release returns 2, so the result is FALSE although the loop
    // goes on to 1 and 0.
    const BOOL balanced = count == 0;
    for (uint32_t left = count; left > 0; left = count) {
        count = iObject->Release();
        if (count >= left)
            break;
    }
    return balanced;
}

ZMDX7Rasterizer::~ZMDX7Rasterizer() {
    // Also cleans up after a Start that returned FALSE with m_Started still set, as when the
    // enumeration entry point is missing.
    if (m_Started)
        Close();
}

BOOL ZMDX7Rasterizer::Start(YxWindowHandle iWindow) {
    if (m_Started)
        return TRUE;
    BuildPresets();
    m_Window = iWindow;
    // Set before the enumeration, because Close does nothing on an unstarted rasterizer and must
    // undo the presets and the count when no driver results.
    m_Started = TRUE;
    ++g_StartedRasterizers;
    ddraw7::EnumerateProc enumerate =
        reinterpret_cast<ddraw7::EnumerateProc>(ddraw7::GetProcAddress(g_Library, "DirectDrawEnumerateExA"));
    if (!enumerate)
        return FALSE;
    {
        ZMEngineLockGuard lock(this);
        enumerate(OnDirectDrawDevice, this,
                  ddraw7::kEnumAttachedSecondaryDevices | ddraw7::kEnumDetachedSecondaryDevices |
                      ddraw7::kEnumNonDisplayDevices);
    }
    if (GetDriverCount() == 0) {
        Close();
        return FALSE;
    }
    SortDrivers();
    return TRUE;
}

void ZMDX7Rasterizer::Close() {
    // ZMDestroyDX7Rasterizer closes and then deletes; this test keeps a second close from lowering
    // the count twice.
    if (!m_Started)
        return;
    ZMEngineLockGuard lock(this);
    --g_StartedRasterizers;
    m_Started = FALSE;
    ZMRasterizer::Close();
    DeletePresets();
}

const ZMDX7CombinePreset *ZMDX7Rasterizer::GetCombinePreset(int iIndex) const {
    return iIndex > 0 && iIndex < ZMDX7_COMBINEPRESETS ? m_Presets[iIndex] : nullptr;
}

void ZMDX7Rasterizer::BuildPresets() {
    // Overwrites the slots without freeing them, so the array must be empty here. Start's early
    // return and DeletePresets see to that.
    for (const PresetEntry &entry : kPresets)
        m_Presets[entry.Index] = new ZMDX7CombinePreset(entry.Preset);
}

void ZMDX7Rasterizer::DeletePresets() {
    // Taken by reference so that the null reaches the array and GetCombinePreset returns null
    // after a close.
    for (ZMDX7CombinePreset *&preset : m_Presets) {
        delete preset;
        preset = nullptr;
    }
}

// The enumeration's own objects live for the DirectDraw device's callback only.
int ZMDX7Rasterizer::OnDirectDrawDevice(const ddraw7::Guid *iGuid, const char *iDescription, const char *,
                                        void *iRasterizer, ddraw7::Monitor *iMonitor) {
    ZMDX7DeviceEnumeration device;
    device.DirectDraw = ZMDX7CreateDirectDraw(iGuid);
    // A device that cannot be opened is skipped, and the enumeration goes on to the next.
    if (!device.DirectDraw)
        return ddraw7::kEnumContinue;
    if (ddraw7::Succeeded(device.DirectDraw->QueryDirect3D(&device.Direct3D)) && device.Direct3D) {
        device.Rasterizer = static_cast<ZMDX7Rasterizer *>(iRasterizer);
        device.Guid = iGuid;
        device.Monitor = iMonitor;
        device.Description = iDescription;
        device.Rasterizer->EnumerateDevices(device);
        device.Direct3D->Release();
    }
    // Direct3D was released just before, so a count above 0 means some other reference is still
    // held; it is logged and left.
    if (device.DirectDraw->Release() > 0)
        ZMDX7DebugOutput("Wrong DD Release");
    return ddraw7::kEnumContinue;
}

void ZMDX7Rasterizer::EnumerateDevices(ZMDX7DeviceEnumeration &ioDevice) {
    // Capabilities and modes are read once per DirectDraw device, before EnumDevices, because its
    // callback passes them on to each driver's SetUp.
    ioDevice.DirectDraw->GetCaps(&ioDevice.HardwareCaps, &ioDevice.EmulationCaps);
    ReadDisplayModes(ioDevice);
    ioDevice.Direct3D->EnumDevices(OnDirect3DDevice, &ioDevice);
}

int ZMDX7Rasterizer::OnDirect3DDevice(const char *, const char *, const ddraw7::DeviceDesc &iDesc,
                                      void *iDevice) {
    ZMDX7DeviceEnumeration &device = *static_cast<ZMDX7DeviceEnumeration *>(iDevice);
    device.Rasterizer->AddDeviceDriver(device, iDesc);
    return ddraw7::kEnumContinue;
}

// A secondary DirectDraw device serves only a monitor the default device does not show on.
void ZMDX7Rasterizer::AddDeviceDriver(ZMDX7DeviceEnumeration &ioDevice, const ddraw7::DeviceDesc &iDesc) {
    // A null GUID is the default device and skips the monitor test.
    if (ioDevice.Guid) {
        ddraw7::MonitorInfo monitor;
        if (!ioDevice.Monitor || !ddraw7::GetMonitorInfo(ioDevice.Monitor, monitor) ||
            (monitor.flags & ddraw7::kMonitorPrimary))
            return;
    }
    ZMDX7RasterizerDriver *driver = new ZMDX7RasterizerDriver(this);
    if (driver->SetUp(ioDevice, iDesc))
        ZMRasterizer::AddDriver(driver);
    else
        delete driver;
}

void ZMDX7Rasterizer::SortDrivers() {
    // Higher keys come first; equal keys keep their enumeration order.
    std::stable_sort(m_Drivers.Begin(), m_Drivers.End(), [](ZMRasterizerDriver *a, ZMRasterizerDriver *b) {
        return static_cast<ZMDX7RasterizerDriver *>(a)->GetSortKey() >
               static_cast<ZMDX7RasterizerDriver *>(b)->GetSortKey();
    });
    // The sort moved the drivers, so their indices are written anew to match their positions.
    for (int i = 0; i < m_Drivers.Size(); ++i)
        m_Drivers[i]->m_DriverIndex = DWORD(i);
}

ZMRasterizer *ZMCreateDX7Rasterizer(YxWindowHandle iWindow, YxMutex *iEngineLock) {
    ddraw7::Library *library = ddraw7::LoadLibrary("ddraw.dll");
    if (!library)
        return nullptr;
    g_Library = library;
    ZMDX7Rasterizer *rasterizer = new ZMDX7Rasterizer;
    // The lock must be set before Start, which takes it through the rasterizer.
    rasterizer->SetEngineLock(iEngineLock);
    if (!rasterizer->Start(iWindow)) {
        // Deleted before the library is unloaded, since closing the drivers can still call into
        // it.
        delete rasterizer;
        ddraw7::FreeLibrary(g_Library);
        return nullptr;
    }
    return rasterizer;
}

void ZMDestroyDX7Rasterizer(ZMRasterizer *iRasterizer) {
    if (!iRasterizer)
        return;
    iRasterizer->Close();
    delete iRasterizer;
    ddraw7::FreeLibrary(g_Library);
}

void ZMDX7RasterizerInfo(ZMRasterizerInfo *oInfo) {
    oInfo->DllName = ZM_DX7RASTERIZER_MODULE;
    oInfo->Desc = ZM_DX7RASTERIZER_DESC;
    oInfo->Reserved = 0;
    // The two entries belong together: the second frees the library that the first loaded.
    oInfo->CreateRasterizer = ZMCreateDX7Rasterizer;
    oInfo->CloseRasterizer = ZMDestroyDX7Rasterizer;
    oInfo->EnableReferenceRasterizer = nullptr;
}
