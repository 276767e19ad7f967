#pragma once
// The game's own input manager, beside the engine's input manager: it runs
// that manager's frame work, then turns the USB controller's state into the
// sets of held, newly pressed and released buttons and the stick position
// that the game's building blocks read. It opens the controller library
// with the context and closes it with the context's end, and registers the
// parameter types that name the controller's buttons.

#include "engine/core/ZMBaseManager.h"
#include "foundation/math/YxVector.h"
#include "player/blocks/CRilmBitSet.h"

#include <cstdint>

namespace wnd {
struct Node;
}

constexpr ZMGUID ZM_RILMINPUTMANAGER_GUID(0xDEADBEEF, 0xDEADBEEF);
constexpr ZMGUID ZM_DALWYKBUTTONS_GUID(0x146c256f, 0x4c2f5554);
constexpr ZMGUID ZM_DALWYKBUTTONSFLAGS_GUID(0x28804b9d, 0x7a2c0502);

// Bits of the controller's state word that are not switches.
constexpr int DALWYK_BTN_CONTROL_PRESENT = 16;
constexpr int DALWYK_BTN_CARTRIDGE_PRESENT = 20;

// The controller library functions the manager calls. Tests put a scripted
// controller in their place; null puts the library back.
struct CRilmControllerCalls {
    int (*Open)();
    int (*Close)();
    int (*SetNotifyWindow)(wnd::Node *iWindow);
    int (*Pause)();
    int (*Resume)();
    int (*GetState)(uint32_t *oState, int32_t *oStickX, int32_t *oStickY);
};
void RilmSetControllerCalls(const CRilmControllerCalls *iCalls);

class CRilmInputManager : public ZMBaseManager {
public:
    // Registers itself with the context, then the button types.
    explicit CRilmInputManager(ZMContext *iContext);

    // SequenceToBeDeleted, PreProcess, PostProcess, OnZMInit and OnZMEnd.
    ZMDWORD GetValidFunctionsMask() override;
    // The engine input manager's PreProcess, then the button update; 0xA000
    // (and a console line) when there is no engine input manager.
    ZMERROR PreProcess() override;
    // Opens the controller library and hands it the context's main window;
    // ZMERR_NOJOYSTICK when the library did not open (it was open already).
    ZMERROR OnZMInit() override;
    ZMERROR OnZMEnd() override;
    // Not in the mask: the context never calls them.
    ZMERROR OnPause() override;
    ZMERROR OnPlay() override;

    // Reads the controller, then compares with the previous frame.
    void UpdateButtons();
    void PollController();
    void GetButtonMasks(DWORD *oPressed, DWORD *oHeld, DWORD *oReleased, DWORD *oCurrent,
                        DWORD *oCurrent2) const;

    const CRilmBitSet &GetCurrent() const { return m_Current; }
    const CRilmBitSet &GetHeld() const { return m_Held; }
    const CRilmBitSet &GetReleased() const { return m_Released; }
    const CRilmBitSet &GetPressed() const { return m_Pressed; }
    Yx2DVector GetStick() const { return Yx2DVector(m_StickX, m_StickY); }
    Yx2DVector GetPreviousStick() const { return Yx2DVector(m_PreviousStickX, m_PreviousStickY); }

private:
    void RegisterDalwykButtonTypes();

    float m_StickX = 0;
    float m_StickY = 0;
    float m_PreviousStickX = 0;
    float m_PreviousStickY = 0;
    CRilmBitSet m_Current{32};
    CRilmBitSet m_Held{32};
    CRilmBitSet m_Released{32};
    CRilmBitSet m_Pressed{32};
};
