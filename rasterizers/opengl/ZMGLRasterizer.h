#pragma once
// The OpenGL 1.5 rasterizer: at start it lists the display modes and the
// pixel formats of the owner window's surface, reads the video-card
// database and builds up to three drivers (hardware, hardware stereo,
// software), each described from a live OpenGL context.

#include "foundation/containers/XArray.h"
#include "foundation/containers/XString.h"
#include "rasterizers/common/ZMRasterizer.h"

// Flags of a listed pixel format.
enum ZM_GLPIXELFORMAT_FLAGS : DWORD {
    ZMGLPF_LISTED = 0x1,
    ZMGLPF_WINDOW = 0x6, // double-buffered window format
    ZMGLPF_HARDWARE = 0x8,
    ZMGLPF_STEREO = 0x10,
};

// A usable pixel format of the owner window's surface.
struct ZMGLPixelFormatEntry {
    DWORD Flags = 0; // ZM_GLPIXELFORMAT_FLAGS
    DWORD Reserved = 1;
    DWORD Index = 0; // the format's number on its surface
    BYTE ColorBits = 0;
    BYTE DepthBits = 0;
    BYTE StencilBits = 0;
    BYTE Hardware = 0; // 1 when accelerated
};

// What the first start of the process finds, kept for the life of the
// process; the class name keeps its random letters.
struct ZMGLStartupData {
    char ClassName[30] = {};
    YxWindowHandle Owner = nullptr;
    XArray<ZMDisplayMode> DisplayModes;
    XArray<ZMGLPixelFormatEntry> PixelFormats;
    BOOL HardwareFormats = FALSE;
    BOOL SoftwareFormats = FALSE;
    BOOL StereoFormats = FALSE;
    int VideoMemory[2] = {1024, 1024};
    BOOL ClassRegistered = FALSE;
};
ZMGLStartupData &ZMGLGetStartupData();

class ZMGLRasterizer : public ZMRasterizer {
public:
    ZMGLRasterizer() = default;
    ~ZMGLRasterizer() override;

    // TRUE when at least one driver exists; a second call returns TRUE at once.
    BOOL Start(YxWindowHandle iWindow) override;
    // Unregisters the window class and destroys the drivers; nothing unless started.
    void Close() override;

    // The folder of the video-card database "ZMGL15Rasterizer.ini"; empty
    // (the default): the folder of the module, or of the program.
    void SetDatabaseFolder(const char *iFolder) { m_DatabaseFolder = iFolder; }

private:
    void ReadDatabase();
    // A driver whose caps detection succeeds joins the list.
    void AddDriverIfDetected(BOOL iHardware, BOOL iStereo);

    BOOL m_Started = FALSE;
    XString m_DatabaseFolder;
};

// The module's name, and the description of its information record.
extern const char *const ZM_GLRASTERIZER_MODULE;
extern const char *const ZM_GLRASTERIZER_DESC;

// The rasterizer information record: module "ZMGL15Rasterizer",
// description "OpenGL 1.5 Rasterizer", and the functions below.
void ZMGLRasterizerInfo(ZMRasterizerInfo *oInfo);
// Constructs the rasterizer with the engine lock and starts it; null when
// it does not start.
ZMRasterizer *ZMCreateGLRasterizer(YxWindowHandle iWindow, YxMutex *iEngineLock);
void ZMDestroyGLRasterizer(ZMRasterizer *iRasterizer);
