#pragma once
// "ControllerInterface version 1.5": the C interface of the controller
// library, over one reader of the USB game controller (sixteen switches, a
// stick and a cartridge slot). The reader runs on a thread of its own and
// posts the notifications below to the window it is given.
//
// Every function returns 1 when done and 0 when nothing was done; all but
// ControllerOpen do nothing while the library is closed. Call them from one
// thread (the main thread).
//
// The log: when HKEY_CURRENT_USER "SOFTWARE\Wexa" holds the value "Debug",
// opening the library writes "Dalwyk.log" at that level (0 errors, 1 and
// debugging, 2 and traces, any other number only external messages).

#include <cstdint>

namespace wnd {
struct Node;
}

// Posted to the notify window.
constexpr uint32_t WM_CONTROLLER_INSERTED = 0x0400 + 1;
constexpr uint32_t WM_CONTROLLER_REMOVED = 0x0400 + 2;
constexpr uint32_t WM_CARTRIDGE_INSERTED = 0x0400 + 3;
constexpr uint32_t WM_CARTRIDGE_REMOVED = 0x0400 + 4;

extern "C" {

// Opens the device and starts the reader; 0 when the library is open
// already or the device cannot be opened (the library then stays closed).
int ControllerOpen();
// Ends the reader thread and closes the library; it may be opened again.
int ControllerClose();
// Posts the controller's state (WM_CONTROLLER_INSERTED when it can be used,
// else WM_CONTROLLER_REMOVED) and the cartridge's (WM_CARTRIDGE_INSERTED or
// WM_CARTRIDGE_REMOVED) to the window at once, then every change. Null
// stops the notifications.
int ControllerSetNotifyWindow(wnd::Node *iWindow);
// While paused the reader only sleeps and ControllerGetState gives 0.
int ControllerPause();
int ControllerResume();
// The switches (bits 0-15, 1 down), bit 16 controller usable, 17 paused,
// 18 spare, 19 mouse mapping on, 20 cartridge present; the stick position
// after its shift (0-63 by default). 0, and nothing is written, when the
// controller cannot be used or the library is paused.
int ControllerGetState(uint32_t *oState, int32_t *oStickX, int32_t *oStickY);

// Switch changes sent as key input, with one virtual-key code per switch.
int ControllerSetKeyMap(const uint16_t iKeyCodes[16]);
int ControllerDisableKeyMapping();
// The stick moves the mouse cursor across the screen.
int ControllerEnableMouseMapping();
int ControllerDisableMouseMapping();
// 1 stick shift (0-6), 2 reader priority (0 or 15), 4 sample period,
// 5 press hold, 6 release hold (the holds in sample periods' unit).
int ControllerSetOption(int32_t iOption, int32_t iValue);
// Watching the cartridge switch (on at first).
int ControllerEnableCartridgeDetection();
int ControllerDisableCartridgeDetection();

int ControllerOpenLog(uint32_t iLevel);
int ControllerCloseLog();
// Writes a line of its own at the external level.
int ControllerLog(const char *iFormat, ...) __attribute__((format(printf, 1, 2)));
}
