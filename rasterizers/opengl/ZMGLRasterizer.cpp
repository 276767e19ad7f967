/*
 * Starts and stops the OpenGL rasterizer and decides which drivers it offers. Start runs the
 * process-wide startup, which fills g_Startup with display modes and usable pixel formats, then
 * reads the video-card database and tries one driver for each kind of format found. Rasterizers
 * share g_Startup, and Close clears its flag, so the next startup lists everything again.
 * ZMCreateGLRasterizer and ZMDestroyGLRasterizer wrap this life cycle for the information record.
 */
#include "rasterizers/opengl/ZMGLRasterizer.h"

#include "foundation/files/YxPathSplitter.h"
#include "foundation/math/YxRandom.h"
#include "foundation/system/YxMutex.h"
#include "platform/gl/gl.h"
#include "rasterizers/opengl/ZMGLRasterizerDriver.h"

#include <cstring>

const char *const ZM_GLRASTERIZER_MODULE = "ZMGL15Rasterizer";
const char *const ZM_GLRASTERIZER_DESC = "OpenGL 1.5 Rasterizer";

namespace {

// The stem has 25 characters: with four letters and the closing zero it exactly fills the 30 bytes
// of ClassName, so a longer stem needs a larger array.
constexpr const char *kClassNameStem = "ZMRasterizerGLWndClass1.5";

ZMGLStartupData g_Startup;

// The class itself needs nothing of this system: the surfaces' windows are
// nodes with their procedure. Only its name is made, once for the process.
void NameWindowClass(ZMGLStartupData &ioData) {
    if (ioData.ClassName[0])
        return;
    strcpy(ioData.ClassName, kClassNameStem);
    // Writing starts over the zero strcpy placed; the array's zero-filled last byte ends the name.
    char *letter = ioData.ClassName + strlen(kClassNameStem);
    for (int i = 0; i < 4; ++i)
        *letter++ = char('a' + YxRand() % 26);
}

void ListDisplayModes(ZMGLStartupData &ioData) {
    ioData.DisplayModes.Clear();
    for (const wnd::DisplayMode &mode : wnd::GetDisplayModes()) {
        const ZMDisplayMode entry = {mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate};
        BOOL listed = FALSE;
        for (int i = 0; i < ioData.DisplayModes.Size() && !listed; ++i) {
            const ZMDisplayMode &other = ioData.DisplayModes[i];
            listed = other.Width == entry.Width && other.Height == entry.Height && other.Bpp == entry.Bpp &&
                     other.RefreshRate == entry.RefreshRate;
        }
        if (!listed)
            ioData.DisplayModes.PushBack(entry);
    }
}

// The surface the pixel formats are read from: the owner window's, or one
// in memory without an owner.
gl::Device *OwnerDevice(YxWindowHandle iOwner) {
    if (!iOwner)
        return gl::CreateMemoryDevice(16, 16, 32);
    sys::Rect client;
    wnd::GetClientRect(iOwner, client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    // An empty client area still asks for a surface of at least 1 by 1.
    return gl::GetWindowDevice(iOwner, width > 0 ? width : 1, height > 0 ? height : 1);
}

void AddPixelFormat(ZMGLStartupData &ioData, int iIndex, const gl::PixelFormat &iFormat) {
    const BOOL window = (iFormat.flags & gl::kDoubleBuffer) && (iFormat.flags & gl::kDrawToWindow);
    const BOOL bitmap = (iFormat.flags & gl::kDrawToBitmap) && (iFormat.flags & gl::kSupportGdi);
    // Kept are RGBA formats with OpenGL support that can serve a double-buffered window or a GDI
    // bitmap.
    if (iFormat.pixelType != gl::kTypeRgba || !(iFormat.flags & gl::kSupportOpenGl) || !(window || bitmap))
        return;
    ZMGLPixelFormatEntry entry;
    entry.Index = iIndex;
    entry.ColorBits = BYTE(iFormat.colorBits);
    entry.DepthBits = BYTE(iFormat.depthBits);
    entry.StencilBits = BYTE(iFormat.stencilBits);
    const bool generic = iFormat.flags & gl::kGenericFormat;
    const bool accelerated = iFormat.flags & gl::kGenericAccelerated;
    // Neither flag means a full vendor driver and both mean an accelerated generic one, so equal
    // flags count as hardware. Generic alone is the software renderer.
    entry.Hardware = generic == accelerated;
    // Stereo is recorded for hardware formats alone; such a format also sets HardwareFormats,
    // which Start relies on when it nests the stereo test.
    if (entry.Hardware && (iFormat.flags & gl::kStereo)) {
        entry.Flags = ZMGLPF_LISTED | ZMGLPF_HARDWARE | ZMGLPF_STEREO;
        ioData.HardwareFormats = ioData.StereoFormats = TRUE;
    } else if (entry.Hardware) {
        entry.Flags = ZMGLPF_LISTED | ZMGLPF_HARDWARE;
        ioData.HardwareFormats = TRUE;
    } else {
        entry.Flags = ZMGLPF_LISTED;
        ioData.SoftwareFormats = TRUE;
    }
    // Adding works as an OR here, since no earlier flag uses the bits of 0x6: a hardware window
    // format ends as 0x9 + 0x6 = 0xF.
    if (window)
        entry.Flags += ZMGLPF_WINDOW;
    ioData.PixelFormats.PushBack(entry);
}

BOOL ListPixelFormats(ZMGLStartupData &ioData, YxWindowHandle iOwner) {
    ioData.PixelFormats.Clear();
    ioData.HardwareFormats = ioData.SoftwareFormats = ioData.StereoFormats = FALSE;
    gl::Device *device = OwnerDevice(iOwner);
    if (!device)
        return FALSE;
    gl::PixelFormat usual;
    usual.flags = gl::kDoubleBuffer | gl::kDrawToWindow | gl::kSupportOpenGl;
    usual.colorBits = 24;
    usual.depthBits = 16;
    gl::ChoosePixelFormat(device, usual);
    gl::PixelFormat format;
    // The call returns the number of formats, and their indices run from 1 to that count.
    const int count = gl::DescribePixelFormat(device, 1, &format);
    for (int index = 1; index <= count; ++index) {
        gl::DescribePixelFormat(device, index, &format);
        AddPixelFormat(ioData, index, format);
    }
    gl::ReleaseDevice(device);
    return count > 0;
}

// Once for the process, until Close unregisters the class.
BOOL RunStartup(YxWindowHandle iOwner) {
    ZMGLStartupData &data = g_Startup;
    if (data.ClassRegistered)
        return TRUE;
    NameWindowClass(data);
    data.Owner = iOwner;
    ListDisplayModes(data);
    // A failed listing leaves ClassRegistered unset, so a later startup tries again.
    if (!ListPixelFormats(data, iOwner))
        return FALSE;
    data.ClassRegistered = TRUE;
    return TRUE;
}

} // namespace

ZMGLStartupData &ZMGLGetStartupData() {
    return g_Startup;
}

ZMGLRasterizer::~ZMGLRasterizer() {
    Close();
}

BOOL ZMGLRasterizer::Start(YxWindowHandle iWindow) {
    if (m_Started)
        return TRUE;
    // Set before the work, so that Close also undoes a start that fails below.
    m_Started = TRUE;
    ZMRasterizer::Start(iWindow);
    const ZMGLStartupData &data = g_Startup;
    if (!RunStartup(iWindow) || !(data.HardwareFormats || data.SoftwareFormats || data.StereoFormats))
        return FALSE;
    ReadDatabase();
    if (data.HardwareFormats) {
        AddDriverIfDetected(TRUE, FALSE);
        if (data.StereoFormats)
            AddDriverIfDetected(TRUE, TRUE);
    }
    if (data.SoftwareFormats)
        AddDriverIfDetected(FALSE, FALSE);
    return GetDriverCount() > 0;
}

void ZMGLRasterizer::Close() {
    if (!m_Started)
        return;
    // Makes the next startup list modes and formats anew; the class name stays, since its first
    // character is set.
    g_Startup.ClassRegistered = FALSE;
    ZMRasterizer::Close();
    m_Started = FALSE;
}

void ZMGLRasterizer::ReadDatabase() {
    if (m_DatabaseFolder.Length() > 0) {
        // The temporary path maker lives until the end of this statement, so a file name held
        // inside it stays usable during the call.
        LoadVideoCardDatabase(
            YxPathMaker(nullptr, m_DatabaseFolder.CStr(), ZM_GLRASTERIZER_MODULE, "ini").GetFileName());
        return;
    }
    char module[YX_MAX_PATH] = {};
    YxGetModuleFileName(YxGetModuleHandle("ZMGL15Rasterizer.dll"), module, YX_MAX_PATH);
    const YxPathSplitter parts(module);
    LoadVideoCardDatabase(
        YxPathMaker(parts.GetDrive(), parts.GetDir(), ZM_GLRASTERIZER_MODULE, "ini").GetFileName());
}

void ZMGLRasterizer::AddDriverIfDetected(BOOL iHardware, BOOL iStereo) {
    ZMGLRasterizerDriver *driver = new ZMGLRasterizerDriver(this);
    // Detection uses the owner window of the startup, which may differ from the window given to
    // this rasterizer's Start.
    if (driver->DetectCaps(g_Startup.Owner, iHardware, iStereo))
        AddDriver(driver);
    else
        delete driver;
}

ZMRasterizer *ZMCreateGLRasterizer(YxWindowHandle iWindow, YxMutex *iEngineLock) {
    ZMGLRasterizer *rasterizer = new ZMGLRasterizer;
    rasterizer->SetEngineLock(iEngineLock);
    if (!rasterizer->Start(iWindow)) {
        // The destructor runs Close, which cleans up what the failed start left.
        delete rasterizer;
        return nullptr;
    }
    return rasterizer;
}

void ZMDestroyGLRasterizer(ZMRasterizer *iRasterizer) {
    // The destructor calls Close too; after this call it finds the rasterizer stopped and returns
    // at once.
    if (iRasterizer)
        iRasterizer->Close();
    delete iRasterizer;
}

void ZMGLRasterizerInfo(ZMRasterizerInfo *oInfo) {
    oInfo->DllName = ZM_GLRASTERIZER_MODULE;
    oInfo->Desc = ZM_GLRASTERIZER_DESC;
    oInfo->Reserved = 0;
    oInfo->CreateRasterizer = ZMCreateGLRasterizer;
    oInfo->CloseRasterizer = ZMDestroyGLRasterizer;
    oInfo->EnableReferenceRasterizer = nullptr;
}
