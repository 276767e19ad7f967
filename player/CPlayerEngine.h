#pragma once
// The player's engine driver: the one object through which the application
// starts the engine on its two windows, loads the composition, starts its
// level, switches the display and shuts the engine down.
//
// Start-up: Init runs once per process. Every failure shows its text in a
// message box titled "Initialisation Error" and makes Init return 0; what
// was made until then is released by Shutdown.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"
#include "foundation/YxTypes.h"
#include "player/CPlayerModules.h"

#include <cstdint>
#include <span>
#include <string>

class InputManager;
class ZMAttributeManager;
class ZMFile;
class ZMLevel;
class ZMMessageManager;
class ZMPluginManager;
class ZMRenderContext;
class ZMRenderManager;
class ZMTimeManager;
struct ZMDriverDesc;

// Bit 0 of the application flags: the render context starts full screen.
constexpr DWORD CPLAYER_FULLSCREEN = 0x1;
// Bit 1: Alt+Enter and Alt+F4 are ignored.
constexpr DWORD CPLAYER_NOSYSTEMKEYS = 0x2;

// Play states.
enum CPLAYER_PLAYSTATE {
    CPLAYER_STOPPED = 0,
    CPLAYER_PLAYING = 1,
    CPLAYER_FOCUSLOST = 3,
    CPLAYER_MINIMIZED = 4,
};

// The level attributes the player exchanges with the composition, in the
// order of its table of attribute types.
enum CPLAYER_ATTRIBUTE {
    CPLAYER_QUIT,
    CPLAYER_SWITCHFULLSCREEN,
    CPLAYER_SWITCHRESOLUTION,
    CPLAYER_SWITCHMOUSECLIPPING,
    CPLAYER_WINDOWEDRESOLUTION,
    CPLAYER_FULLSCREENRESOLUTION,
    CPLAYER_FULLSCREENBPP,
    CPLAYER_CARTRIDGEINSERTED,
    CPLAYER_CARTRIDGEREMOVED,
    CPLAYER_CONTROLLERINSERTED,
    CPLAYER_CONTROLLERREMOVED,
    CPLAYER_ATTRIBUTECOUNT,
};

// The attribute's name; null outside the table.
const char *CPlayerAttributeName(int iAttribute);

// Where the program's missing plug-ins are listed: "BrevaneMissingGuids.log"
// in the temporary folder.
const char *CPlayerMissingGuidsFile();

// A rectangle of the main window, in whole pixels.
struct CPlayerRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// Every sleep of the player goes through this function, the system's
// unless another is put in its place (tests run the player on a clock of
// their own). Returns the one it replaces.
using CPlayerSleepFunction = void (*)(DWORD iMilliseconds);
CPlayerSleepFunction CPlayerSetSleep(CPlayerSleepFunction iSleep);
void CPlayerSleep(DWORD iMilliseconds);

class CPlayerEngine {
public:
    // The program's one driver, made at the first call.
    static CPlayerEngine *Instance();
    CPlayerEngine();
    virtual ~CPlayerEngine();
    CPlayerEngine(const CPlayerEngine &) = delete;
    CPlayerEngine &operator=(const CPlayerEngine &) = delete;

    // 1 when the composition's level started; 0 after a message box.
    int Init(YxWindowHandle iMainWindow, YxWindowHandle iRenderWindow, DWORD iFlags,
             const char *iComposition);
    // Play state playing, the context reset, then played.
    void ResetAndPlay();
    // Resets and clears the context, destroys the render context, closes the
    // context and shuts the engine down. Nothing the second time.
    void Shutdown();

    // Hands every plug-in module of the player's set to the plug-in manager
    // (no folder is scanned) and the set's rasterizers to the render engine,
    // before its plug-in is registered. 1.
    int RegisterPlugins(ZMPluginManager *iManager);

    // Start-up steps.
    // The position of the render engine "zm2_3d" (any letter case) among the
    // render engines, -1 without one.
    int FindRenderEngine();
    // The first hardware DirectX 7 driver with the wanted capabilities, else
    // the first hardware OpenGL driver; 0 without one.
    int ChooseDriver();
    // Bit 0 compares the family, bit 1 the DirectX capability bits 0xF00,
    // bit 2 the software bit with the wanted ones.
    BOOL CheckDriver(ZMDriverDesc *iDescription, DWORD iMask);
    // Whether the chosen driver offers the full-screen mode; with the
    // fallback 800x600x32, then 800x600x16 are tried, and without any the
    // full-screen mode is marked unavailable.
    BOOL CheckFullscreenMode(BOOL iFallback);
    // 0 when loaded (and for no name); the file's error otherwise.
    ZMERROR LoadComposition(const char *iName);
    // Lists the plug-ins the file needs and the program lacks; no file when
    // none is missing.
    void WriteMissingGuids(ZMFile *iFile, const char *iName);
    // Attaches the render context and the camera, clears the stale requests,
    // launches the default scene and renders once. 0 after a message box.
    int StartLevel();

    // Display switching.
    // Full screen while the application is active, windowed and minimised
    // while it is not.
    void OnActivateApp(int iActivated);
    // 1 when switched, 0 without a render context or full-screen mode.
    int SwitchFullscreen();
    // Applies the resolutions the composition wrote; 0 without a render context.
    int SwitchResolution();
    // Clips the cursor to the render context (0 releases it): the clip's
    // result, 0 without a render context.
    int ClipMouse(int iOn);
    // 1 when the windowed or the full-screen size changed.
    int ReadWindowedResolution();
    int ReadFullscreenResolution();
    // The level's resolution attributes take the sizes in use.
    void WriteResolutionAttributes();

    // One idle turn of the message loop: a behavior step and a render when
    // the time manager says they are due, then the level's requests. 0 when
    // the level asked to quit.
    int Process(DWORD iFlags);
    // Minimised (0) or maximised (1).
    void OnSize(int iActive);
    // A windowed render context draws again.
    void OnPaint();
    // The controller library's notifications WM_USER+1 to WM_USER+4.
    void OnControllerMessage(uint32_t iMessage, uintptr_t iWParam, intptr_t iLParam);
    // Alt with a key; what the window procedure returns for it.
    intptr_t OnSysKeyDown(DWORD iFlags, uintptr_t iKey, intptr_t iLParam);
    // A left click (WM_LBUTTONDOWN) or double click on either window:
    // "OnClick" or "OnDblClick" for the behavioral object picked under the
    // cursor and for the 2D entity there, delivered at the next step's end.
    void OnMouseClick(uint32_t iMessage);

    int GetPlayState() const { return m_PlayState; }
    ZMContext *GetContext() const { return m_Context; }
    ZMRenderContext *GetRenderContext() const { return m_RenderContext; }
    ZMRenderManager *GetRenderManager() const { return m_RenderManager; }
    ZMLevel *GetLevel() const { return m_Level; }
    YxWindowHandle GetMainWindow() const { return m_MainWindow; }
    YxWindowHandle GetRenderWindow() const { return m_RenderWindow; }
    // -1 when the name is not registered.
    int GetAttributeType(int iAttribute) const;
    int GetClickMessageType() const { return m_ClickMessage; }
    int GetDoubleClickMessageType() const { return m_DoubleClickMessage; }
    int GetDriver() const { return m_Driver; }
    // The chosen driver's rasterizer family (0 DirectX 7, 1 OpenGL), -1 without one.
    int DriverFamily();
    // The smallest size the windows can be made.
    int GetMinimumWidth() const { return m_MinimumWidth; }
    int GetMinimumHeight() const { return m_MinimumHeight; }
    int GetWindowedWidth() const { return m_WindowedWidth; }
    int GetWindowedHeight() const { return m_WindowedHeight; }
    int GetFullscreenWidth() const { return m_FullscreenWidth; }
    int GetFullscreenHeight() const { return m_FullscreenHeight; }
    int GetFullscreenBpp() const { return m_FullscreenBpp; }
    BOOL IsFullscreenModeAvailable() const { return m_FullscreenAvailable; }
    BOOL IsSwitching() const { return m_Switching; }
    BOOL IsMouseClipped() const { return m_MouseClipped; }
    const CPlayerRect &GetSavedWindowRect() const { return m_SavedWindowRect; }

protected:
    // The plug-in modules and rasterizers RegisterPlugins hands over: the
    // program's own unless a tool or a test gives others.
    void UsePlugins(std::span<const CPlayerModule> iModules,
                    std::span<const ZMRASTERIZERINFOFCT> iRasterizers);
    // Registers the player's attribute types and finds the managers the
    // player drives: whether the context has them all.
    BOOL TakeManagers();
    // Removes the level attribute when the level carries it: whether it did.
    BOOL TakeAttribute(int iAttribute);
    // The message box of a failed start-up step; 0.
    int Fail(const char *iText);

    int m_PlayState = CPLAYER_STOPPED;
    YxWindowHandle m_MainWindow = nullptr;
    YxWindowHandle m_RenderWindow = nullptr;
    ZMContext *m_Context = nullptr;
    ZMRenderContext *m_RenderContext = nullptr;
    ZMMessageManager *m_MessageManager = nullptr;
    ZMRenderManager *m_RenderManager = nullptr;
    ZMTimeManager *m_TimeManager = nullptr;
    ZMAttributeManager *m_AttributeManager = nullptr;
    InputManager *m_InputManager = nullptr;
    ZMLevel *m_Level = nullptr;
    int m_AttributeTypes[CPLAYER_ATTRIBUTECOUNT];
    int m_ClickMessage = 0;
    int m_DoubleClickMessage = 0;
    DWORD m_WantedFamily = 0;
    DWORD m_WantedCaps = 0x220;
    int m_WindowedWidth = 800;
    int m_WindowedHeight = 600;
    int m_MinimumWidth = 800;
    int m_MinimumHeight = 600;
    int m_FullscreenWidth = 800;
    int m_FullscreenHeight = 600;
    int m_FullscreenBpp = 32;
    int m_Driver = -1;
    BOOL m_FullscreenAvailable = TRUE;
    BOOL m_Switching = FALSE;
    BOOL m_MouseClipped = FALSE;
    CPlayerRect m_SavedWindowRect;
    BOOL m_CartridgePresent = TRUE;
    BOOL m_ControllerPresent = TRUE;

private:
    // Whether the chosen driver lists the mode (refresh rate ignored).
    BOOL OffersMode(int iWidth, int iHeight, int iBpp);
    BOOL CreateRenderContext(DWORD iFlags);
    // The main window centred on the screen for the windowed size, kept in
    // the saved rectangle.
    void CentreMainWindow();
    // While the DirectX 7 family is full screen, the main window covers the
    // screen above the others.
    void CoverScreen();
    void RemoveSizeBox();
    // The largest width and height among the chosen driver's modes.
    void LargestModeSize(int &oWidth, int &oHeight);
    // Reads a size attribute of the level: FALSE without it. A size no mode
    // can show keeps the old one.
    BOOL ReadSize(int iAttribute, int &ioWidth, int &ioHeight);

    // The composition's path as the last load looked for it.
    std::string m_CompositionPath;
    std::span<const CPlayerModule> m_Modules;
    std::span<const ZMRASTERIZERINFOFCT> m_Rasterizers;
    // ZMStartUp ran: Shutdown owes it a ZMShutdown.
    BOOL m_StartedUp = FALSE;
};
