/*
 * Starts the player, runs its message loop and takes its windows down again. InitInstance refuses
 * a second instance, chooses the back ends, keeps a loading dialog up while the windows are made
 * and the engine initialises, then shows the windows and starts play. Run hands out waiting
 * messages first and gives the engine a turn when none is left. Both windows lead to
 * PlayerWindowProc, which finds the application through g_Current, and the loop ends on a posted
 * WM_QUIT.
 */
#include "player/CBrevaneApp.h"

#include "platform/system/system.h"
#include "platform/window/window.h"
#include "player/CPlayerBackends.h"
#include "player/CPlayerEngine.h"
#include "player/controller/Controller.h"

#include <cstdlib>
#include <cstring>

namespace {

const char kCaption[] = "Initialisation Error";
const char kDefaultComposition[] = "LB.zmo";

constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uintptr_t kIdOk = 1;
constexpr uintptr_t kIdCancel = 2;

constexpr uint32_t kMainStyles = wnd::WS_CAPTION | wnd::WS_SYSMENU | wnd::WS_MINIMIZEBOX;
constexpr uint32_t kRenderStyles = wnd::WS_CHILD | wnd::WS_VISIBLE;
constexpr uint32_t kClassStyles = wnd::CS_VREDRAW | wnd::CS_HREDRAW | wnd::CS_DBLCLKS;

// The loading dialog: 400 x 185 dialog units of the 8-point font, whose
// average character is 6 x 13 pixels (4 x 8 units).
constexpr int kDialogWidth = 400 * 6 / 4;
// Multiplying before dividing keeps the scale: 185 * 13 / 8 is 2405 / 8, cut to 300, while 13 / 8
// on its own would be 1. The width comes to 600.
constexpr int kDialogHeight = 185 * 13 / 8;

constexpr int kWindowedWidth = 800;
constexpr int kWindowedHeight = 600;

CBrevaneApp *g_Current = nullptr;

} // namespace

const char *CBrevaneInstanceLockName() {
    return "Global\\{9D35FDA8-0EFD-4b21-94E9-776C58A142EF}";
}

SingleInstanceMutex::SingleInstanceMutex(const char *iName) {
    bool heldElsewhere = false;
    m_Lock = sys::AcquireInstanceLock(iName, heldElsewhere);
    m_HeldElsewhere = heldElsewhere;
}

SingleInstanceMutex::~SingleInstanceMutex() {
    Close();
}

// The destructor calls this again after an explicit Close, so the pointer is cleared to keep one
// lock from being released twice. AlreadyExists keeps its answer from construction.
void SingleInstanceMutex::Close() {
    sys::ReleaseInstanceLock(m_Lock);
    m_Lock = nullptr;
}

BOOL CBrevaneUsesDisplay() {
    const char *headless = getenv("TUNDREL_HEADLESS");
    // Just the exact value 1 counts; anything else leaves the decision to the display variables,
    // where an empty one counts as unset.
    if (headless && strcmp(headless, "1") == 0)
        return FALSE;
    const char *x11 = getenv("DISPLAY");
    const char *wayland = getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// The mutex is kept by reference and has to outlive the application. The application made last
// receives the window messages.
CBrevaneApp::CBrevaneApp(const SingleInstanceMutex &iMutex, CPlayerEngine *iEngine)
    : m_Mutex(iMutex), m_Engine(iEngine) {
    g_Current = this;
}

CBrevaneApp::~CBrevaneApp() {
    // The windows go while g_Current is still set, so a message sent during their destruction can
    // find its application. The test below spares an application made later.
    DestroyWindows();
    if (g_Current == this)
        g_Current = nullptr;
}

CBrevaneApp *CBrevaneApp::Current() {
    return g_Current;
}

CPlayerEngine *CBrevaneApp::GetEngine() const {
    return m_Engine ? m_Engine : CPlayerEngine::Instance();
}

// A FALSE after CreateWindows leaves standing the windows it made; DestroyWindows, also run by the
// destructor, removes them.
BOOL CBrevaneApp::InitInstance(const char *iComposition) {
    if (m_Mutex.AlreadyExists() || sys::CloseRequested())
        return FALSE;
    CPlayerSelectBackends(CBrevaneUsesDisplay());
    RegisterWindowClasses();
    if (!ControllerOpen()) {
        sys::MessageBox(nullptr, "Controller failed to initialise.", kCaption, sys::kMessageBoxIconError);
        return FALSE;
    }
    if (sys::CloseRequested())
        return FALSE;
    const char *composition = iComposition && *iComposition ? iComposition : kDefaultComposition;
    m_Flags |= CPLAYER_FULLSCREEN | CPLAYER_NOSYSTEMKEYS;
    ShowLoadingDialog();
    if (!CreateWindows()) {
        sys::MessageBox(nullptr, "Unable to create windows.\nPlayer will quit!", kCaption,
                        sys::kMessageBoxIconError);
        DestroyLoadingDialog();
        return FALSE;
    }
    CPlayerEngine *engine = GetEngine();
    if (!engine->Init(m_MainWindow, m_RenderWindow, m_Flags, composition)) {
        DestroyLoadingDialog();
        return FALSE;
    }
    DestroyLoadingDialog();
    if (sys::CloseRequested())
        return FALSE;
    // With OpenGL the render window draws inside the main window's display
    // window: hiding the main window would hide the game.
    const bool hideMain = (m_Flags & CPLAYER_FULLSCREEN) && engine->DriverFamily() == 0;
    wnd::ShowWindow(m_MainWindow, hideMain ? wnd::SW_HIDE : wnd::SW_SHOWNORMAL);
    wnd::UpdateWindow(m_MainWindow);
    wnd::ShowWindow(m_RenderWindow, wnd::SW_SHOWNORMAL);
    wnd::UpdateWindow(m_RenderWindow);
    wnd::SetFocus(m_RenderWindow);
    engine->ResetAndPlay();
    return TRUE;
}

int CBrevaneApp::Run() {
    CPlayerEngine *engine = GetEngine();
    bool closing = false;
    for (;;) {
        // A close request closes the main window, as the window manager would.
        if (!closing && sys::CloseRequested()) {
            // The flag limits this to one post, as a request that stays set would otherwise add a
            // WM_CLOSE on each pass. PlayerWindowProc answers that message with WM_QUIT, whose
            // exit code 0 ends the loop.
            closing = true;
            wnd::PostMessage(m_MainWindow, wnd::WM_CLOSE);
        }
        wnd::Message message;
        if (wnd::PeekMessage(message)) {
            if (message.message == wnd::WM_QUIT)
                return int(message.wParam);
            wnd::DispatchMessage(message);
            continue;
        }
        // Reached when no message is waiting. A zero result does not leave the loop at once:
        // WM_QUIT comes out on a later pass, after messages posted before it.
        if (!engine->Process(m_Flags))
            wnd::PostQuitMessage(0);
    }
}

void CBrevaneApp::RegisterWindowClasses() {
    wnd::RegisterClass(m_RenderClassName.c_str(), kClassStyles, PlayerWindowProc);
    wnd::RegisterClass(m_MainClassName.c_str(), kClassStyles, PlayerWindowProc);
}

void CBrevaneApp::ShowLoadingDialog() {
    // On a 1920 x 1080 screen the 600 x 300 dialog gets its corner at (660, 390).
    const int left = (wnd::GetScreenWidth() - kDialogWidth) / 2;
    const int top = (wnd::GetScreenHeight() - kDialogHeight) / 2;
    m_LoadingDialog = wnd::CreateNode("BrevaneLoading", "", LoadingDialogProc, nullptr,
                                      sys::Rect{left, top, left + kDialogWidth, top + kDialogHeight}, 0);
    wnd::ShowWindow(m_LoadingDialog, wnd::SW_SHOW);
}

void CBrevaneApp::DestroyLoadingDialog() {
    if (m_LoadingDialog)
        wnd::DestroyNode(m_LoadingDialog);
    m_LoadingDialog = nullptr;
}

BOOL CBrevaneApp::CreateWindows() {
    sys::Rect rect;
    rect.left = (wnd::GetScreenWidth() - kWindowedWidth) / 2;
    rect.top = (wnd::GetScreenHeight() - kWindowedHeight) / 2;
    rect.right = rect.left + kWindowedWidth;
    rect.bottom = rect.top + kWindowedHeight;
    // Until here rect is the wanted 800 x 600 client area; the frame is added around it, so that
    // the render window of that size at (0, 0) fills the inside.
    wnd::AdjustWindowRect(rect, wnd::WS_CAPTION, false);
    m_MainWindow = wnd::CreateWindowEx(0, m_MainClassName.c_str(), m_Title.c_str(), kMainStyles, rect.left,
                                       rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr);
    if (!m_MainWindow)
        return FALSE;
    m_RenderWindow = wnd::CreateWindowEx(wnd::WS_EX_TOPMOST, m_RenderClassName.c_str(), "", kRenderStyles, 0,
                                         0, kWindowedWidth, kWindowedHeight, m_MainWindow);
    return m_RenderWindow != nullptr;
}

// A handle may name a window that is already gone, hence the IsNode tests. Clearing the handles
// lets the destructor run this again after an explicit call.
void CBrevaneApp::DestroyWindows() {
    DestroyLoadingDialog();
    // A full-screen render context may have taken the render window out of
    // the main one: each goes on its own.
    if (m_RenderWindow && wnd::IsNode(m_RenderWindow))
        wnd::DestroyNode(m_RenderWindow);
    m_RenderWindow = nullptr;
    if (m_MainWindow && wnd::IsNode(m_MainWindow))
        wnd::DestroyNode(m_MainWindow);
    m_MainWindow = nullptr;
}

intptr_t PlayerWindowProc(wnd::Node *iWindow, uint32_t iMessage, uintptr_t iWParam, intptr_t iLParam) {
    CBrevaneApp *app = CBrevaneApp::Current();
    CPlayerEngine *engine = app ? app->GetEngine() : CPlayerEngine::Instance();
    switch (iMessage) {
    case wnd::WM_SIZE:
        if (iWParam == wnd::kSizeMinimized)
            engine->OnSize(0);
        else if (iWParam == wnd::kSizeMaximized)
            engine->OnSize(1);
        break;
    case wnd::WM_PAINT:
        engine->OnPaint();
        break;
    case wnd::WM_CLOSE:
        wnd::PostQuitMessage(0);
        break;
    case wnd::WM_ACTIVATEAPP:
        engine->OnActivateApp(int(iWParam));
        break;
    case wnd::WM_GETMINMAXINFO:
        if (iLParam)
            reinterpret_cast<wnd::MinMaxInfo *>(iLParam)->minTrackSize =
                sys::Point{engine->GetMinimumWidth(), engine->GetMinimumHeight()};
        break;
    // Returned directly, so DefWindowProc does not act on system keys and the engine's answer is
    // the result.
    case wnd::WM_SYSKEYDOWN:
        return engine->OnSysKeyDown(app ? app->GetFlags() : 0, iWParam, iLParam);
    // The classes ask for double clicks, so the second press of a pair arrives as
    // WM_LBUTTONDBLCLK; without that case the engine would miss it.
    case wnd::WM_LBUTTONDOWN:
    case wnd::WM_LBUTTONDBLCLK:
        engine->OnMouseClick(iMessage);
        break;
    case wnd::WM_USER + 1:
    case wnd::WM_USER + 2:
    case wnd::WM_USER + 3:
    case wnd::WM_USER + 4:
        engine->OnControllerMessage(iMessage, iWParam, iLParam);
        break;
    default:
        break;
    }
    return wnd::DefWindowProc(iWindow, iMessage, iWParam, iLParam);
}

intptr_t LoadingDialogProc(wnd::Node *iDialog, uint32_t iMessage, uintptr_t iWParam, intptr_t) {
    // The command is the low 16 bits: 0x00010001 gives 1, which is kIdOk. The dialog is hidden,
    // not destroyed, and its handle stays for DestroyLoadingDialog.
    const uintptr_t command = iWParam & 0xFFFF;
    if (iMessage == WM_COMMAND && (command == kIdOk || command == kIdCancel)) {
        wnd::Show(iDialog, false);
        return 1;
    }
    return 0;
}
