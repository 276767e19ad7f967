// Keyboard scan codes to characters and key names. The characters of the
// main block follow the layout SDL reports once its video runs; before that,
// and for every key SDL cannot name, the US layout.

#include "platform/input/input.h"

#include <SDL.h>

namespace inp {

namespace {

struct Key {
    uint8_t code;
    SDL_Scancode sdl;
    const char *name; // null: the name is the key's character
    char plain;       // character without Shift (0: none)
    char shifted;     // character with Shift
};

// clang-format off
const Key kKeys[] = {
    {0x01, SDL_SCANCODE_ESCAPE, "Esc", 27, 27},
    {0x02, SDL_SCANCODE_1, nullptr, '1', '!'}, {0x03, SDL_SCANCODE_2, nullptr, '2', '@'},
    {0x04, SDL_SCANCODE_3, nullptr, '3', '#'}, {0x05, SDL_SCANCODE_4, nullptr, '4', '$'},
    {0x06, SDL_SCANCODE_5, nullptr, '5', '%'}, {0x07, SDL_SCANCODE_6, nullptr, '6', '^'},
    {0x08, SDL_SCANCODE_7, nullptr, '7', '&'}, {0x09, SDL_SCANCODE_8, nullptr, '8', '*'},
    {0x0A, SDL_SCANCODE_9, nullptr, '9', '('}, {0x0B, SDL_SCANCODE_0, nullptr, '0', ')'},
    {0x0C, SDL_SCANCODE_MINUS, nullptr, '-', '_'}, {0x0D, SDL_SCANCODE_EQUALS, nullptr, '=', '+'},
    {0x0E, SDL_SCANCODE_BACKSPACE, "Backspace", 8, 8}, {0x0F, SDL_SCANCODE_TAB, "Tab", 9, 9},
    {0x10, SDL_SCANCODE_Q, nullptr, 'q', 'Q'}, {0x11, SDL_SCANCODE_W, nullptr, 'w', 'W'},
    {0x12, SDL_SCANCODE_E, nullptr, 'e', 'E'}, {0x13, SDL_SCANCODE_R, nullptr, 'r', 'R'},
    {0x14, SDL_SCANCODE_T, nullptr, 't', 'T'}, {0x15, SDL_SCANCODE_Y, nullptr, 'y', 'Y'},
    {0x16, SDL_SCANCODE_U, nullptr, 'u', 'U'}, {0x17, SDL_SCANCODE_I, nullptr, 'i', 'I'},
    {0x18, SDL_SCANCODE_O, nullptr, 'o', 'O'}, {0x19, SDL_SCANCODE_P, nullptr, 'p', 'P'},
    {0x1A, SDL_SCANCODE_LEFTBRACKET, nullptr, '[', '{'}, {0x1B, SDL_SCANCODE_RIGHTBRACKET, nullptr, ']', '}'},
    {0x1C, SDL_SCANCODE_RETURN, "Enter", 13, 13}, {0x1D, SDL_SCANCODE_LCTRL, "Ctrl", 0, 0},
    {0x1E, SDL_SCANCODE_A, nullptr, 'a', 'A'}, {0x1F, SDL_SCANCODE_S, nullptr, 's', 'S'},
    {0x20, SDL_SCANCODE_D, nullptr, 'd', 'D'}, {0x21, SDL_SCANCODE_F, nullptr, 'f', 'F'},
    {0x22, SDL_SCANCODE_G, nullptr, 'g', 'G'}, {0x23, SDL_SCANCODE_H, nullptr, 'h', 'H'},
    {0x24, SDL_SCANCODE_J, nullptr, 'j', 'J'}, {0x25, SDL_SCANCODE_K, nullptr, 'k', 'K'},
    {0x26, SDL_SCANCODE_L, nullptr, 'l', 'L'}, {0x27, SDL_SCANCODE_SEMICOLON, nullptr, ';', ':'},
    {0x28, SDL_SCANCODE_APOSTROPHE, nullptr, '\'', '"'}, {0x29, SDL_SCANCODE_GRAVE, nullptr, '`', '~'},
    {0x2A, SDL_SCANCODE_LSHIFT, "Shift", 0, 0}, {0x2B, SDL_SCANCODE_BACKSLASH, nullptr, '\\', '|'},
    {0x2C, SDL_SCANCODE_Z, nullptr, 'z', 'Z'}, {0x2D, SDL_SCANCODE_X, nullptr, 'x', 'X'},
    {0x2E, SDL_SCANCODE_C, nullptr, 'c', 'C'}, {0x2F, SDL_SCANCODE_V, nullptr, 'v', 'V'},
    {0x30, SDL_SCANCODE_B, nullptr, 'b', 'B'}, {0x31, SDL_SCANCODE_N, nullptr, 'n', 'N'},
    {0x32, SDL_SCANCODE_M, nullptr, 'm', 'M'}, {0x33, SDL_SCANCODE_COMMA, nullptr, ',', '<'},
    {0x34, SDL_SCANCODE_PERIOD, nullptr, '.', '>'}, {0x35, SDL_SCANCODE_SLASH, nullptr, '/', '?'},
    {0x36, SDL_SCANCODE_RSHIFT, "Right Shift", 0, 0}, {0x37, SDL_SCANCODE_KP_MULTIPLY, "Num *", '*', '*'},
    {0x38, SDL_SCANCODE_LALT, "Alt", 0, 0}, {0x39, SDL_SCANCODE_SPACE, "Space", ' ', ' '},
    {0x3A, SDL_SCANCODE_CAPSLOCK, "Caps Lock", 0, 0},
    {0x3B, SDL_SCANCODE_F1, "F1", 0, 0}, {0x3C, SDL_SCANCODE_F2, "F2", 0, 0},
    {0x3D, SDL_SCANCODE_F3, "F3", 0, 0}, {0x3E, SDL_SCANCODE_F4, "F4", 0, 0},
    {0x3F, SDL_SCANCODE_F5, "F5", 0, 0}, {0x40, SDL_SCANCODE_F6, "F6", 0, 0},
    {0x41, SDL_SCANCODE_F7, "F7", 0, 0}, {0x42, SDL_SCANCODE_F8, "F8", 0, 0},
    {0x43, SDL_SCANCODE_F9, "F9", 0, 0}, {0x44, SDL_SCANCODE_F10, "F10", 0, 0},
    {0x45, SDL_SCANCODE_NUMLOCKCLEAR, "Num Lock", 0, 0}, {0x46, SDL_SCANCODE_SCROLLLOCK, "Scroll Lock", 0, 0},
    {0x47, SDL_SCANCODE_KP_7, "Num 7", '7', '7'}, {0x48, SDL_SCANCODE_KP_8, "Num 8", '8', '8'},
    {0x49, SDL_SCANCODE_KP_9, "Num 9", '9', '9'}, {0x4A, SDL_SCANCODE_KP_MINUS, "Num -", '-', '-'},
    {0x4B, SDL_SCANCODE_KP_4, "Num 4", '4', '4'}, {0x4C, SDL_SCANCODE_KP_5, "Num 5", '5', '5'},
    {0x4D, SDL_SCANCODE_KP_6, "Num 6", '6', '6'}, {0x4E, SDL_SCANCODE_KP_PLUS, "Num +", '+', '+'},
    {0x4F, SDL_SCANCODE_KP_1, "Num 1", '1', '1'}, {0x50, SDL_SCANCODE_KP_2, "Num 2", '2', '2'},
    {0x51, SDL_SCANCODE_KP_3, "Num 3", '3', '3'}, {0x52, SDL_SCANCODE_KP_0, "Num 0", '0', '0'},
    {0x53, SDL_SCANCODE_KP_PERIOD, "Num Del", '.', '.'}, {0x56, SDL_SCANCODE_NONUSBACKSLASH, nullptr, '\\', '|'},
    {0x57, SDL_SCANCODE_F11, "F11", 0, 0}, {0x58, SDL_SCANCODE_F12, "F12", 0, 0},
    {0x9C, SDL_SCANCODE_KP_ENTER, "Num Enter", 13, 13}, {0x9D, SDL_SCANCODE_RCTRL, "Right Ctrl", 0, 0},
    {0xB5, SDL_SCANCODE_KP_DIVIDE, "Num /", '/', '/'}, {0xB7, SDL_SCANCODE_PRINTSCREEN, "Prnt Scrn", 0, 0},
    {0xB8, SDL_SCANCODE_RALT, "Right Alt", 0, 0}, {0xC5, SDL_SCANCODE_PAUSE, "Pause", 0, 0},
    {0xC7, SDL_SCANCODE_HOME, "Home", 0, 0}, {0xC8, SDL_SCANCODE_UP, "Up", 0, 0},
    {0xC9, SDL_SCANCODE_PAGEUP, "Page Up", 0, 0}, {0xCB, SDL_SCANCODE_LEFT, "Left", 0, 0},
    {0xCD, SDL_SCANCODE_RIGHT, "Right", 0, 0}, {0xCF, SDL_SCANCODE_END, "End", 0, 0},
    {0xD0, SDL_SCANCODE_DOWN, "Down", 0, 0}, {0xD1, SDL_SCANCODE_PAGEDOWN, "Page Down", 0, 0},
    {0xD2, SDL_SCANCODE_INSERT, "Insert", 0, 0}, {0xD3, SDL_SCANCODE_DELETE, "Delete", 0, 0},
    {0xDB, SDL_SCANCODE_LGUI, "Left Windows", 0, 0}, {0xDC, SDL_SCANCODE_RGUI, "Right Windows", 0, 0},
    {0xDD, SDL_SCANCODE_APPLICATION, "Application", 0, 0},
};
// clang-format on

const Key *Find(uint32_t scanCode) {
    for (const Key &key : kKeys)
        if (key.code == scanCode)
            return &key;
    return nullptr;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// The plain and shifted characters of a key under the current layout.
void LayoutCharacters(const Key &key, char &plain, char &shifted) {
    plain = key.plain;
    shifted = key.shifted;
    if (key.name || !SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_Keycode code = SDL_GetKeyFromScancode(key.sdl);
    if (code < 32 || code > 126 || char(code) == key.plain)
        return;
    plain = char(code);
    // Another layout's shifted symbols are not known here; letters are.
    shifted = IsLetter(plain) ? Upper(plain) : plain;
}

bool CapsLockOn() {
    return SDL_WasInit(SDL_INIT_VIDEO) && (SDL_GetModState() & KMOD_CAPS);
}

} // namespace

char ScanCodeToAscii(uint32_t scanCode, const uint8_t *keyStates) {
    const Key *key = Find(scanCode);
    if (!key)
        return 0;
    auto down = [keyStates](uint8_t code) { return keyStates && keyStates[code] != 0; };
    bool shift = down(0x2A) || down(0x36);
    bool ctrl = down(0x1D) || down(0x9D) || down(0xB8);
    bool alt = down(0x38) || down(0xB8);

    char plain, shifted;
    LayoutCharacters(*key, plain, shifted);
    char c = shift ? shifted : plain;
    if (IsLetter(c) && CapsLockOn())
        c = shift ? plain : shifted;
    if (!ctrl)
        return c;
    if (alt)
        return 0;
    // Control characters, as terminals have always made them.
    if (IsLetter(c) || c == '[' || c == '\\' || c == ']')
        return char(Upper(c) & 0x1F);
    if (c == 13)
        return 10;
    if (c == 8)
        return 127;
    return c == ' ' ? ' ' : 0;
}

std::string ScanCodeToKeyName(uint32_t scanCode) {
    const Key *key = Find(scanCode);
    if (!key)
        return std::string();
    if (key->name)
        return key->name;
    char plain, shifted;
    LayoutCharacters(*key, plain, shifted);
    return std::string(1, Upper(plain));
}

int32_t ScanCodeToSdl(uint32_t scanCode) {
    const Key *key = Find(scanCode);
    return key ? int32_t(key->sdl) : 0;
}

uint32_t ScanCodeFromSdl(int32_t sdlScanCode) {
    for (const Key &key : kKeys)
        if (int32_t(key.sdl) == sdlScanCode)
            return key.code;
    return 0;
}

} // namespace inp
