/*
 * Brings the engine up on two windows, keeps the pointers it hands out and takes it down again.
 * Init's order matters, since each step uses members the earlier ones filled: the context yields
 * the managers, the render manager yields the driver, and the driver is needed for the render
 * context. A failing step returns without releasing anything, because Shutdown works from
 * whichever members are set.
 */
#include "player/CPlayerEngine.h"

#include "engine/behavior/ZMEngineStartUp.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/persistence/file/ZMFile.h"
#include "platform/system/system.h"
#include "platform/window/window.h"
#include "player/controller/Controller.h"
#include "plugins/managers/InputManager.h"
#include "render/engine/ZMRenderManager.h"

#include <algorithm>
#include <cstdio>

namespace {

// Indexed by CPLAYER_ATTRIBUTE, so the order must follow that enum: entry 4, "Windowed
// Resolution", is CPLAYER_WINDOWEDRESOLUTION. A name too few would compile and leave a null at the
// end.
const char *const kAttributeNames[CPLAYER_ATTRIBUTECOUNT] = {
    "Quit",
    "Switch Fullscreen",
    "Switch Resolution",
    "Switch Mouse Clipping",
    "Windowed Resolution",
    "Fullscreen Resolution",
    "Fullscreen Bpp",
    "CartridgeInserted",
    "CartridgeRemoved",
    "ControllerInserted",
    "ControllerRemoved",
};

const char kCaption[] = "Initialisation Error";

} // namespace

const char *CPlayerAttributeName(int iAttribute) {
    return iAttribute >= 0 && iAttribute < CPLAYER_ATTRIBUTECOUNT ? kAttributeNames[iAttribute] : nullptr;
}

CPlayerEngine *CPlayerEngine::Instance() {
    // The static is destroyed at normal program exit, and its destructor calls Shutdown.
    static CPlayerEngine engine;
    return &engine;
}

CPlayerEngine::CPlayerEngine() : m_Modules(CPlayerGetModules()), m_Rasterizers(CPlayerGetRasterizers()) {
    // Filled with -1 because 0 would pass for a real type: ValueOf refuses only negative ones.
    std::fill(std::begin(m_AttributeTypes), std::end(m_AttributeTypes), -1);
}

CPlayerEngine::~CPlayerEngine() {
    Shutdown();
}

void CPlayerEngine::UsePlugins(std::span<const CPlayerModule> iModules,
                               std::span<const ZMRASTERIZERINFOFCT> iRasterizers) {
    // Spans own nothing, so the arrays must outlive their use here. The call matters only before
    // Init, which registers the plug-ins.
    m_Modules = iModules;
    m_Rasterizers = iRasterizers;
}

int CPlayerEngine::RegisterPlugins(ZMPluginManager *iManager) {
    CPlayerAddRasterizers(iManager, m_Rasterizers);
    CPlayerRegisterModules(iManager, m_Modules);
    return 1;
}

int CPlayerEngine::Fail(const char *iText) {
    sys::MessageBox(nullptr, iText, kCaption, sys::kMessageBoxIconError);
    return 0;
}

BOOL CPlayerEngine::TakeManagers() {
    // The player's own attribute types exist before any composition names them.
    m_Context->RegisterPlayerAttributes();
    m_MessageManager = m_Context->GetMessageManager();
    m_RenderManager = ZMGetRenderManager(m_Context);
    m_TimeManager = m_Context->GetTimeManager();
    m_AttributeManager = m_Context->GetAttributeManager();
    // The lookup by GUID is what justifies the downcast; a null result stays null and fails the
    // test below.
    m_InputManager = static_cast<InputManager *>(m_Context->GetManagerByGuid(ZM_INPUTMANAGER_GUID));
    return m_MessageManager && m_RenderManager && m_TimeManager && m_AttributeManager && m_InputManager;
}

int CPlayerEngine::GetAttributeType(int iAttribute) const {
    return iAttribute >= 0 && iAttribute < CPLAYER_ATTRIBUTECOUNT ? m_AttributeTypes[iAttribute] : -1;
}

int CPlayerEngine::Init(YxWindowHandle iMainWindow, YxWindowHandle iRenderWindow, DWORD iFlags,
                        const char *iComposition) {
    m_MainWindow = iMainWindow;
    m_RenderWindow = iRenderWindow;
    m_CartridgePresent = TRUE;
    m_ControllerPresent = TRUE;
    ZMStartUp();
    ZMFileLibraryStartUp();
    // Set before the first step that can fail, so that Shutdown closes both libraries after any
    // early return.
    m_StartedUp = TRUE;
    if (!RegisterPlugins(ZMGetPluginManager()))
        return Fail("Unable to initialize plugins.\nPlayer will quit!");
    if (FindRenderEngine() == -1)
        return Fail("Unable to load a RenderEngine.\nPlayer will quit!");
    // A close asked for during start-up ends it before each long step.
    if (sys::CloseRequested())
        return 0;
    if (ZMCreateContext(&m_Context, iMainWindow, nullptr) != ZMERR_OK || !m_Context)
        return Fail("Unable to initialize ZM Engine.\nPlayer will quit!");
    if (!TakeManagers())
        return Fail("Unable to initialize Managers.\nPlayer will quit!");
    if (!ChooseDriver())
        return Fail("Unable to initialize display driver.\nPlayer will quit!");
    if (!CreateRenderContext(iFlags))
        return Fail("Cannot initialize RenderContext.\nPlayer will quit!");
    if (sys::CloseRequested())
        return 0;
    // An empty name is no failure here: LoadComposition returns ZMERR_OK for it, and StartLevel
    // then fails if the context has no level.
    if (LoadComposition(iComposition) != ZMERR_OK) {
        Fail("Unable to load composition from file.");
        fprintf(stderr, "Composition looked for: %s\n", m_CompositionPath.c_str());
        return 0;
    }
    // Clears, presents the cleared image, then clears again what is drawn to next, so that old
    // contents do not show before the level's first render.
    m_RenderContext->Clear();
    m_RenderContext->BackToFront();
    m_RenderContext->Clear();
    if (sys::CloseRequested() || !StartLevel())
        return 0;
    // Comes last, so the controller library is given the window only once the level has started.
    ControllerSetNotifyWindow(iMainWindow);
    return 1;
}

BOOL CPlayerEngine::CreateRenderContext(DWORD iFlags) {
    ZMRenderContext *created = nullptr;
    // Without a mode the driver offers, full screen would fail: start windowed.
    if ((iFlags & CPLAYER_FULLSCREEN) && m_FullscreenAvailable) {
        const ZMIntRect rect{0, 0, m_FullscreenWidth, m_FullscreenHeight};
        created = m_RenderManager->CreateRenderContext(m_RenderWindow, m_Driver, &rect, TRUE, m_FullscreenBpp,
                                                       -1, -1, 0);
        wnd::SetWindowPos(m_RenderWindow, wnd::ZOrder::Top, 0, 0, m_FullscreenWidth, m_FullscreenHeight,
                          wnd::SWP_NOZORDER | wnd::SWP_NOMOVE);
        // The window is sized first and the context then resized to the same values, so that both
        // agree.
        if (created)
            created->Resize(0, 0, m_FullscreenWidth, m_FullscreenHeight, 0);
    } else {
        wnd::SetWindowPos(m_RenderWindow, wnd::ZOrder::Top, 0, 0, m_WindowedWidth, m_WindowedHeight,
                          wnd::SWP_NOZORDER | wnd::SWP_NOMOVE);
        created =
            m_RenderManager->CreateRenderContext(m_RenderWindow, m_Driver, nullptr, FALSE, -1, -1, -1, 0);
        if (created)
            created->Resize(0, 0, m_WindowedWidth, m_WindowedHeight, 0);
    }
    m_RenderContext = created;
    return m_RenderContext != nullptr;
}

void CPlayerEngine::ResetAndPlay() {
    // Set before the context test, so the state reads playing even when there is no context.
    m_PlayState = CPLAYER_PLAYING;
    if (!m_Context)
        return;
    m_Context->Reset();
    m_Context->Play();
}

void CPlayerEngine::Shutdown() {
    if (m_Context) {
        m_Context->Reset();
        m_Context->ClearAll();
        // The render manager was obtained from the context, so the render context must be
        // destroyed before ZMCloseContext.
        if (m_RenderManager && m_RenderContext)
            m_RenderManager->DestroyRenderContext(m_RenderContext);
        m_RenderContext = nullptr;
        ZMCloseContext(m_Context);
        m_Context = nullptr;
    }
    // These pointers came from the context just closed. Once null, DriverFamily, OffersMode and
    // LargestModeSize take their branches for no render manager, and a second Shutdown finds
    // nothing to release.
    m_MessageManager = nullptr;
    m_RenderManager = nullptr;
    m_TimeManager = nullptr;
    m_AttributeManager = nullptr;
    m_InputManager = nullptr;
    m_Level = nullptr;
    // Also when start-up stopped before a context was made.
    if (m_StartedUp) {
        // The reverse of the order in which Init started them.
        ZMFileLibraryShutdown();
        ZMShutdown();
        m_StartedUp = FALSE;
    }
}
