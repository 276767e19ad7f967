/*
 * Polls the USB controller once per PreProcess and derives button edges by comparing the new state
 * with the previous one. PreProcess first runs the engine's input manager, then UpdateButtons,
 * which calls PollController and rebuilds the held, pressed and released sets from m_Current. All
 * access to the controller goes through the table in g_Calls, opened in OnZMInit and closed in
 * OnZMEnd.
 */
#include "player/blocks/CRilmInputManager.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMPluginManager.h"
#include "player/controller/Controller.h"

namespace {

const CRilmControllerCalls kLibrary = {ControllerOpen,  ControllerClose,  ControllerSetNotifyWindow,
                                       ControllerPause, ControllerResume, ControllerGetState};
// Never null, since RilmSetControllerCalls turns null into the library's table; the methods call
// through it untested.
const CRilmControllerCalls *g_Calls = &kLibrary;

// Every name keeps the blank after the comma before it, and the text's last
// comma adds an entry of one blank: compositions store the values by these
// positions.
const char kDalwykButtons[] =
    "DALWYK_BTN_NORTH, DALWYK_BTN_EAST, DALWYK_BTN_WEST, DALWYK_BTN_SOUTH, DALWYK_BTN_LEFT_SHOULDER, "
    "DALWYK_BTN_RIGHT_SHOULDER, DALWYK_BTN_BIT_7, DALWYK_BTN_BIT_8, DALWYK_BTN_START, DALWYK_BTN_DP_UP, "
    "DALWYK_BTN_DP_DOWN, DALWYK_BTN_DP_LEFT, DALWYK_BTN_DP_RIGHT, DALWYK_BTN_BIT_14, DALWYK_BTN_BIT_15, "
    "DALWYK_BTN_BIT_16, DALWYK_BTN_CONTROL_PRESENT, DALWYK_BTN_LIB_SUSPEND, DALWYK_BTN_KEY_MAP_ON, "
    "DALWYK_BTN_MOUSE_MAP_ON, DALWYK_BTN_CARTRIDGE_PRESENT, DALWYK_BTN_BIT_22, DALWYK_BTN_BIT_23, "
    "DALWYK_BTN_BIT_24, DALWYK_BTN_BIT_25, DALWYK_BTN_BIT_26, DALWYK_BTN_BIT_27, DALWYK_BTN_BIT_28, "
    "DALWYK_BTN_BIT_29, DALWYK_BTN_BIT_30, DALWYK_BTN_BIT_31, DALWYK_BTN_BIT_32, NUM_DALWYK_BTNS, "
    "DALWYK_BTN_NULL, ";

// The stick's 6-bit position (0-63) as -1 to +0.96875; the library's value
// is read as unsigned.
float StickPosition(int32_t iValue) {
    // The centre value 32 gives 32 / 64 * 2 - 1 = 0.
    return float(double(uint32_t(iValue)) * 0.015625 * 2.0 - 1.0);
}

} // namespace

void RilmSetControllerCalls(const CRilmControllerCalls *iCalls) {
    g_Calls = iCalls ? iCalls : &kLibrary;
}

CRilmInputManager::CRilmInputManager(ZMContext *iContext)
    : ZMBaseManager(iContext, ZM_RILMINPUTMANAGER_GUID, "RilmInputManager") {
    iContext->RegisterNewManager(this);
    RegisterDalwykButtonTypes();
}

void CRilmInputManager::RegisterDalwykButtonTypes() {
    ZMParameterManager *types = m_Context->GetParameterManager();
    // Without a parameter manager the button types are left out and construction goes on.
    if (!types)
        return;
    types->RegisterEnumType(ZM_DALWYKBUTTONS_GUID, "DalwykButtons", kDalwykButtons);
    types->RegisterFlagsType(ZM_DALWYKBUTTONSFLAGS_GUID, "DalwykButtonsFlags", kDalwykButtons);
}

ZMDWORD CRilmInputManager::GetValidFunctionsMask() {
    return ZM_MANAGER_SEQUENCETOBEDELETED | ZM_MANAGER_PREPROCESS | ZM_MANAGER_POSTPROCESS |
           ZM_MANAGER_ONZMINIT | ZM_MANAGER_ONZMEND;
}

ZMERROR CRilmInputManager::PreProcess() {
    ZMBaseManager *input = m_Context->GetManagerByGuid(ZM_INPUTMANAGER_GUID);
    if (!input) {
        m_Context->OutputToConsole("Can't get the Input Manager", FALSE);
        return ZMBR_GENERICERROR;
    }
    // The buttons are updated even when the engine's manager reports an error, and that error is
    // still returned.
    ZMERROR result = input->PreProcess();
    UpdateButtons();
    return result;
}

ZMERROR CRilmInputManager::OnZMInit() {
    const BOOL opened = g_Calls->Open();
    // The window is handed over even if Open failed, so a library that was already open notifies
    // this context's window.
    g_Calls->SetNotifyWindow(m_Context->GetMainWindow());
    return opened ? ZMERR_OK : ZMERR_NOJOYSTICK;
}

ZMERROR CRilmInputManager::OnZMEnd() {
    g_Calls->Close();
    return ZMERR_OK;
}

ZMERROR CRilmInputManager::OnPause() {
    g_Calls->Pause();
    return ZMERR_OK;
}

ZMERROR CRilmInputManager::OnPlay() {
    g_Calls->Resume();
    return ZMERR_OK;
}

void CRilmInputManager::PollController() {
    uint32_t state = 0;
    int32_t x = 0, y = 0;
    if (!g_Calls->GetState(&state, &x, &y)) {
        // A failed read clears only the presence bit; the other buttons and both stick positions
        // keep their last values.
        m_Current.Set(DALWYK_BTN_CONTROL_PRESENT, FALSE);
        return;
    }
    // The old position must be saved before the new one overwrites it.
    m_PreviousStickX = m_StickX;
    m_PreviousStickY = m_StickY;
    m_StickX = StickPosition(x);
    m_StickY = StickPosition(y);
    m_Current.SetFirstWord(state);
}

void CRilmInputManager::UpdateButtons() {
    PollController();
    // The copy must be taken before m_Held is overwritten, or no edge would ever show. With old
    // bits 0011 and current bits 0110, pressed becomes 0100 and released 0001. A second call in
    // the same frame compares with the first and loses its edges.
    const CRilmBitSet old = m_Held;
    m_Held = m_Current;
    m_Pressed = m_Current & ~old;
    m_Released = ~m_Current & old;
}

void CRilmInputManager::GetButtonMasks(DWORD *oPressed, DWORD *oHeld, DWORD *oReleased, DWORD *oCurrent,
                                       DWORD *oCurrent2) const {
    *oPressed = m_Pressed.GetFirstWord();
    *oHeld = m_Held.GetFirstWord();
    *oReleased = m_Released.GetFirstWord();
    *oCurrent = m_Current.GetFirstWord();
    *oCurrent2 = m_Current.GetFirstWord();
}
