#pragma once
// The keyboard as the engine polls it, scan codes and their characters and
// names (keyboard.cpp), and input the program makes itself, as if the user
// had pressed a key or moved the mouse: it joins the input of the user and
// reaches the windows the same way.
//
// Two back ends, chosen once at start-up with SelectBackend: the SDL2 one
// (input_sdl.cpp) reads SDL's keyboard state and pushes made input into
// SDL's event queue, which the window module's SDL back end reads; the
// headless one (input_headless.cpp) plays a keyboard script and only records
// made input for tests to read. Input may be sent from any thread.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace inp {

// Flags of key input, with their Windows values.
constexpr uint32_t kKeyEventKeyUp = 0x0002;
// Flags of mouse input. Absolute positions run from 0 to 65535 across the
// main display, whatever its size.
constexpr uint32_t kMouseEventMove = 0x0001;
constexpr uint32_t kMouseEventAbsolute = 0x8000;

struct SentInput {
    enum class Kind { Key, Mouse };
    Kind kind = Kind::Key;
    uint16_t virtualKey = 0;
    uint16_t scanCode = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    uint32_t flags = 0;
};

enum class Backend { Headless, Sdl };

// The SDL back end is refused (false) while SDL's event queue does not run:
// choose the window module's SDL back end first.
bool SelectBackend(Backend backend);
Backend CurrentBackend();

// A key pressed (flags 0) or released (kKeyEventKeyUp), named by its
// virtual-key code. False when the input could not be sent.
bool SendKeyInput(uint16_t virtualKey, uint16_t scanCode, uint32_t flags);
// The mouse moved to an absolute position: flags kMouseEventMove |
// kMouseEventAbsolute. Relative moves are not offered (false).
bool SendMouseInput(int32_t dx, int32_t dy, uint32_t flags);

// What was sent to the headless back end, oldest first; taking it empties the record.
std::vector<SentInput> TakeSentInput();

// Keyboard scan codes.
//
// Scan codes are those of the input devices: set-1 codes, 0x80 added
// for extended keys (0x9C keypad Enter, 0xB8 right Alt, 0xC8 up arrow ...).
//
// The character a key gives with the Shift, Ctrl and Alt keys that are down
// in the 256-byte state table (indexed by scan code, non-zero = down), under
// the current keyboard layout; 0 when it gives none. Right Alt counts as
// Ctrl+Alt.
char ScanCodeToAscii(uint32_t scanCode, const uint8_t *keyStates);
// The key's name as users know it ("Esc", "Num Enter", "A"); empty when the
// code names no key.
std::string ScanCodeToKeyName(uint32_t scanCode);
// The SDL scan code (an SDL_Scancode value) of the key, 0 when SDL knows no
// such key; and back, 0 for an SDL scan code that is no key here.
int32_t ScanCodeToSdl(uint32_t scanCode);
uint32_t ScanCodeFromSdl(int32_t sdlScanCode);

// Virtual-key codes the engine polls.
constexpr uint16_t kVirtualKeyControl = 0x11;
constexpr uint16_t kVirtualKeyAlt = 0x12;
constexpr uint16_t kVirtualKeyPageUp = 0x21;
constexpr uint16_t kVirtualKeyEnd = 0x23;
constexpr uint16_t kVirtualKeyHome = 0x24;
constexpr uint16_t kVirtualKeyUp = 0x26;
constexpr uint16_t kVirtualKeyDown = 0x28;
constexpr uint16_t kVirtualKeyInsert = 0x2D;
constexpr uint16_t kVirtualKeyF10 = 0x79;
constexpr uint16_t kVirtualKeyF11 = 0x7A;

// Whether the key, named by its virtual-key code, is down now; the Shift,
// Ctrl and Alt codes stand for either key of the pair. Main thread only.
bool IsKeyDown(uint16_t virtualKey);
// Whether every key of the list is down.
bool AreKeysDown(std::initializer_list<uint16_t> virtualKeys);
// The pause of a loop that polls keys until one is pressed or released:
// the SDL back end takes in the system's events and sleeps; the headless
// back end moves its script to the next step.
void WaitBetweenKeyPolls(uint32_t milliseconds);
// Polls, with that pause between polls, until no key of the list is down.
void WaitForKeysReleased(std::initializer_list<uint16_t> virtualKeys, uint32_t milliseconds);

// Headless: the keys down at each step of the script, the first step now;
// after the last step no key is down.
void ScriptKeyStates(std::vector<std::vector<uint16_t>> steps);
// The steps not yet passed, the current one included.
size_t GetScriptedKeyStepsLeft();

} // namespace inp
