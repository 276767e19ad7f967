#pragma once
// The player application: the single-instance lock, the two windows and the
// loading dialog, the message loop that drives the engine from its idle
// turns, and the window procedure both windows share.
//
// The program's exit order is written out by its caller: the engine shuts
// down, then DestroyWindows takes the render and the main window, then the
// lock is closed.

#include "foundation/YxTypes.h"

#include <cstdint>
#include <string>

namespace sys {
struct InstanceLock;
}

// The per-user lock that keeps a second player from starting.
class SingleInstanceMutex {
public:
    explicit SingleInstanceMutex(const char *iName);
    ~SingleInstanceMutex();
    SingleInstanceMutex(const SingleInstanceMutex &) = delete;
    SingleInstanceMutex &operator=(const SingleInstanceMutex &) = delete;

    // Another process holds the lock.
    BOOL AlreadyExists() const { return m_HeldElsewhere; }
    void Close();

private:
    sys::InstanceLock *m_Lock = nullptr;
    BOOL m_HeldElsewhere = FALSE;
};

// The lock's name, the same for every player of the user.
const char *CBrevaneInstanceLockName();

class CPlayerEngine;

class CBrevaneApp {
public:
    // The lock decides whether this process may start. The application
    // drives the engine driver given, the program's one (made at the first
    // use) without.
    explicit CBrevaneApp(const SingleInstanceMutex &iMutex, CPlayerEngine *iEngine = nullptr);
    ~CBrevaneApp();
    CBrevaneApp(const CBrevaneApp &) = delete;
    CBrevaneApp &operator=(const CBrevaneApp &) = delete;

    // FALSE ends the program before the message loop, also when a close is
    // requested during start-up. The composition is "LB.zmo" unless a name
    // is given.
    BOOL InitInstance(const char *iComposition = nullptr);
    // The message loop: the exit code WM_QUIT carries. A close request
    // closes the main window.
    int Run();

    // The render and the main class, both drawn by PlayerWindowProc with
    // double clicks; registering them again changes nothing.
    void RegisterWindowClasses();
    void ShowLoadingDialog();
    void DestroyLoadingDialog();
    // Non-zero when both windows exist.
    BOOL CreateWindows();
    // The render window, then the main window.
    void DestroyWindows();

    YxWindowHandle GetMainWindow() const { return m_MainWindow; }
    YxWindowHandle GetRenderWindow() const { return m_RenderWindow; }
    YxWindowHandle GetLoadingDialog() const { return m_LoadingDialog; }
    DWORD GetFlags() const { return m_Flags; }
    CPlayerEngine *GetEngine() const;
    // The application that receives the windows' messages.
    static CBrevaneApp *Current();

private:
    const SingleInstanceMutex &m_Mutex;
    CPlayerEngine *m_Engine;
    YxWindowHandle m_MainWindow = nullptr;
    YxWindowHandle m_RenderWindow = nullptr;
    YxWindowHandle m_LoadingDialog = nullptr;
    std::string m_MainClassName = "Brevane";
    std::string m_RenderClassName = "BrevaneRender";
    std::string m_Title = "Tundrel";
    DWORD m_Flags = 0;
};

// The window procedure of both windows: the messages of the current
// application's engine driver, then the system's default procedure, except
// for WM_SYSKEYDOWN.
intptr_t PlayerWindowProc(wnd::Node *iWindow, uint32_t iMessage, uintptr_t iWParam, intptr_t iLParam);
// The loading dialog's: Enter and Escape hide it.
intptr_t LoadingDialogProc(wnd::Node *iDialog, uint32_t iMessage, uintptr_t iWParam, intptr_t iLParam);

// Whether the program shows its windows on a display: one is there and
// TUNDREL_HEADLESS is not 1.
BOOL CBrevaneUsesDisplay();
