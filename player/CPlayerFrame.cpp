/*
 * Runs one turn of the player's main loop and answers its window, mouse, key and controller
 * messages. Process gives the context its behavior step and the render context its frame when
 * their waits have run out, then serves requests left as attributes on the level, which
 * TakeAttribute consumes. OnSize pauses and resumes the context and tracks this in m_PlayState;
 * while the context is not playing, Process only sleeps. That sleep goes through a replaceable
 * function pointer.
 */
#include "player/CPlayerEngine.h"

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMTimeManager.h"
#include "platform/system/system.h"
#include "platform/window/window.h"
#include "plugins/managers/InputManager.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMRenderObject.h"
#include "render/meshes/YxIntersectionDesc.h"

namespace {

void SystemSleep(DWORD iMilliseconds) {
    sys::Sleep(iMilliseconds);
}

CPlayerSleepFunction g_Sleep = SystemSleep;

// The controller library's notifications.
constexpr uint32_t kControllerInserted = wnd::WM_USER + 1;
constexpr uint32_t kControllerRemoved = wnd::WM_USER + 2;
constexpr uint32_t kCartridgeInserted = wnd::WM_USER + 3;
constexpr uint32_t kCartridgeRemoved = wnd::WM_USER + 4;

constexpr uintptr_t kKeyTab = 0x09;
constexpr uintptr_t kKeyReturn = 0x0D;
constexpr uintptr_t kKeyF4 = 0x73;

// "Player/Focus Lost Behavior".
constexpr int kFocusLostPauseInput = 1;
constexpr int kFocusLostPauseInputToo = 2;
constexpr int kFocusLostPauseComposition = 3;

} // namespace

// Null brings SystemSleep back, so g_Sleep is never null and CPlayerSleep can call it untested.
// The returned pointer lets a caller restore the earlier function.
CPlayerSleepFunction CPlayerSetSleep(CPlayerSleepFunction iSleep) {
    CPlayerSleepFunction previous = g_Sleep;
    g_Sleep = iSleep ? iSleep : SystemSleep;
    return previous;
}

void CPlayerSleep(DWORD iMilliseconds) {
    g_Sleep(iMilliseconds);
}

// Each request is served once: the attribute is removed as it is found, so the next turn does not
// see it again. A missing level or a negative type counts as no request.
BOOL CPlayerEngine::TakeAttribute(int iAttribute) {
    const int type = GetAttributeType(iAttribute);
    if (!m_Level || type < 0 || !m_Level->HasAttribute(type))
        return FALSE;
    m_Level->RemoveAttribute(type);
    return TRUE;
}

int CPlayerEngine::Process(DWORD) {
    // The short sleep keeps a stopped player from spinning; attributes are not looked at in this
    // state.
    if (!m_Context || !m_Context->IsPlaying()) {
        CPlayerSleep(10);
        return 1;
    }
    // Zero means due now, so without a time manager both steps run every turn. With waits of 5 for
    // rendering and 0 for behaviors, the turn processes the context but draws nothing.
    float renderWait = 0.0f;
    float behaviorWait = 0.0f;
    if (m_TimeManager)
        m_TimeManager->ComputeWaitTimes(renderWait, behaviorWait);
    if (behaviorWait <= 0.0f) {
        if (m_TimeManager)
            m_TimeManager->RestartChronometers(FALSE, TRUE);
        m_Context->Process();
    }
    if (renderWait <= 0.0f) {
        if (m_TimeManager)
            m_TimeManager->RestartChronometers(TRUE, FALSE);
        // Until frames are drawn the context may refuse; the turn goes on.
        if (m_RenderContext)
            m_RenderContext->Render(0);
    }
    // Requests are read after the context's step, so one raised during that step is served in the
    // same turn. Quitting returns before the others are taken.
    if (TakeAttribute(CPLAYER_QUIT))
        return 0;
    TakeAttribute(CPLAYER_SWITCHFULLSCREEN);
    if (TakeAttribute(CPLAYER_SWITCHRESOLUTION))
        SwitchResolution();
    if (TakeAttribute(CPLAYER_SWITCHMOUSECLIPPING)) {
        m_MouseClipped = !m_MouseClipped;
        ClipMouse(m_MouseClipped);
    }
    return 1;
}

void CPlayerEngine::OnSize(int iActive) {
    if (!m_Context)
        return;
    const bool iconic = wnd::IsIconic(m_MainWindow);
    // Only a playing context is marked minimized, so the restore branch below does not start one
    // that was in another state.
    if (m_PlayState == CPLAYER_PLAYING && iconic) {
        m_PlayState = CPLAYER_MINIMIZED;
        m_Context->Pause();
        return;
    }
    if (m_PlayState == CPLAYER_MINIMIZED && !iconic) {
        m_PlayState = CPLAYER_PLAYING;
        m_Context->Play();
        return;
    }
    if (m_PlayState != CPLAYER_PLAYING && m_PlayState != CPLAYER_FOCUSLOST)
        return;
    switch (m_Context->GetFocusLostBehavior()) {
    case kFocusLostPauseInput:
    case kFocusLostPauseInputToo:
        if (m_InputManager)
            m_InputManager->Pause(!iActive);
        break;
    case kFocusLostPauseComposition:
        if (iActive) {
            m_PlayState = CPLAYER_PLAYING;
            m_Context->Play();
        } else {
            // Recording the lost focus lets the next activation pass the state test above and play
            // again.
            m_PlayState = CPLAYER_FOCUSLOST;
            m_Context->Pause();
        }
        break;
    default:
        break;
    }
}

void CPlayerEngine::OnPaint() {
    if (m_RenderContext && !m_RenderContext->IsFullScreen())
        m_RenderContext->Render(0);
}

void CPlayerEngine::OnControllerMessage(uint32_t iMessage, uintptr_t, intptr_t) {
    switch (iMessage) {
    case kControllerInserted:
        if (!m_ControllerPresent) {
            m_ControllerPresent = TRUE;
            TakeAttribute(CPLAYER_CONTROLLERREMOVED);
        }
        break;
    case kControllerRemoved:
        m_ControllerPresent = FALSE;
        TakeAttribute(CPLAYER_CONTROLLERINSERTED);
        break;
    case kCartridgeInserted:
        if (!m_CartridgePresent) {
            m_CartridgePresent = TRUE;
            TakeAttribute(CPLAYER_CARTRIDGEREMOVED);
        }
        break;
    case kCartridgeRemoved:
        m_CartridgePresent = FALSE;
        TakeAttribute(CPLAYER_CARTRIDGEINSERTED);
        break;
    default:
        break;
    }
}

void CPlayerEngine::OnMouseClick(uint32_t iMessage) {
    if (!m_RenderContext)
        return;
    sys::Point cursor;
    wnd::GetCursorPos(cursor);
    wnd::ScreenToClient(m_RenderWindow, cursor);
    // Any message other than WM_LBUTTONDOWN is sent as a double click.
    const int type = iMessage == wnd::WM_LBUTTONDOWN ? m_ClickMessage : m_DoubleClickMessage;
    YxIntersectionDesc picked;
    ZMRenderObject *object = m_RenderContext->Pick(cursor.x, cursor.y, &picked, FALSE);
    if (!m_MessageManager)
        return;
    if (object && ZMIsChildClassOf(object, ZMCID_BEOBJECT))
        m_MessageManager->SendMessageSingle(type, object);
    // The 2D entity is tested apart from the picked object, so one click can send two messages.
    if (picked.Entity2d)
        m_MessageManager->SendMessageSingle(type, picked.Entity2d);
}

intptr_t CPlayerEngine::OnSysKeyDown(DWORD iFlags, uintptr_t iKey, intptr_t) {
    if (iKey == kKeyTab) {
        sys::MessageBox(nullptr, "TAB", "TAB", sys::kMessageBoxOk);
        return 0;
    }
    if (iFlags & CPLAYER_NOSYSTEMKEYS)
        return 0;
    if (iKey == kKeyReturn) {
        SwitchFullscreen();
        return 0;
    }
    if (iKey == kKeyF4) {
        wnd::PostQuitMessage(0);
        return 1;
    }
    return 0;
}
