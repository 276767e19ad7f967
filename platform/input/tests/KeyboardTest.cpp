/*
 * Checks the keyboard tables of the input module: scan codes to characters, to key names, and to
 * SDL's scan codes and back. The first three tests run on the module's own mapping, the last one
 * with the dummy video running, when the SDL layout is followed. Key states are passed as 256
 * bytes indexed by scan code, with 0x80 marking a key held down.
 */
#include "platform/input/input.h"
#include "platform/testing/DummyVideo.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Keyboard, ScanCodesGiveCharacters) {
    // Right-hand and other extended keys have the plain code plus 0x80, so Right Alt is 0x38 +
    // 0x80 = 0xB8.
    const uint8_t kShift = 0x2A, kRightShift = 0x36, kCtrl = 0x1D, kAlt = 0x38, kRightAlt = 0xB8;
    // Ctrl keeps the low five bits of a character: A gives 1 and the bracket, 0x5B, gives 27. Alt
    // alone changes nothing, while Right Alt, or Ctrl with Alt, gives no character here.
    struct Case {
        uint32_t code;
        std::vector<uint8_t> down;
        char expected;
    } cases[] = {
        {0x1E, {}, 'a'},
        {0x1E, {kShift}, 'A'},
        {0x2E, {kRightShift}, 'C'},
        {0x02, {kShift}, '!'},
        {0x0B, {}, '0'},
        {0x35, {kShift}, '?'},
        {0x39, {}, ' '},
        {0x1C, {}, 13},
        {0x9C, {}, 13},
        {0x01, {}, 27},
        {0x0E, {}, 8},
        {0x4F, {}, '1'},
        {0xB5, {}, '/'},
        {0x1E, {kCtrl}, 1},
        {0x1A, {kCtrl}, 27},
        {0x1E, {kRightAlt}, 0},
        {0x1E, {kAlt}, 'a'},
        {0x3B, {}, 0},
        {0x2A, {}, 0},
        {0xC8, {}, 0},
        {0x00, {}, 0},
        {0x1E, {kCtrl, kAlt}, 0},
        {0x9D, {}, 0},
    };
    for (const Case &c : cases) {
        // The states start empty for each case, so modifiers do not leak from one to the next.
        uint8_t states[256] = {};
        for (uint8_t key : c.down)
            states[key] = 0x80;
        EXPECT_EQ(inp::ScanCodeToAscii(c.code, states), c.expected) << std::hex << c.code;
    }
    // Null states mean that no modifier is held.
    EXPECT_EQ(inp::ScanCodeToAscii(0x1E, nullptr), 'a');
}

TEST(Keyboard, ScanCodesGiveKeyNames) {
    // The last case, 0x11C, must give no name; cut down to a byte it would wrongly match Enter.
    struct Case {
        uint32_t code;
        const char *name;
    } cases[] = {
        {0x01, "Esc"}, {0x1C, "Enter"},    {0x9C, "Num Enter"}, {0x1E, "A"},           {0x02, "1"},
        {0x1A, "["},   {0x38, "Alt"},      {0xB8, "Right Alt"}, {0x36, "Right Shift"}, {0xC8, "Up"},
        {0x3B, "F1"},  {0x58, "F12"},      {0x53, "Num Del"},   {0xD3, "Delete"},      {0x00, ""},
        {0xFF, ""},    {0x1C + 0x100, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(inp::ScanCodeToKeyName(c.code), c.name) << std::hex << c.code;
}

TEST(Keyboard, EveryScanCodeMapsToSdlAndBack) {
    int keys = 0;
    for (uint32_t code = 0; code < 256; ++code) {
        const int32_t sdl = inp::ScanCodeToSdl(code);
        // A code has an SDL counterpart exactly when it has a name, so the two tables cannot drift
        // apart.
        EXPECT_EQ(sdl != 0, !inp::ScanCodeToKeyName(code).empty()) << std::hex << code;
        if (sdl == 0)
            continue;
        ++keys;
        // Getting the same code back also proves that no two codes share one SDL code.
        EXPECT_EQ(inp::ScanCodeFromSdl(sdl), code) << std::hex << code;
    }
    // Without a lower bound an empty table would pass the loop above.
    EXPECT_GT(keys, 80);
    EXPECT_EQ(inp::ScanCodeToSdl(0x1E), int32_t(SDL_SCANCODE_A));
    EXPECT_EQ(inp::ScanCodeFromSdl(SDL_SCANCODE_A), 0x1Eu);
    EXPECT_EQ(inp::ScanCodeFromSdl(0), 0u);
    EXPECT_EQ(inp::ScanCodeToSdl(0), 0);
}

TEST_F(DummyVideo, KeyboardFollowsTheLayoutOnceVideoRuns) {
    uint8_t states[256] = {};
    EXPECT_EQ(inp::ScanCodeToAscii(0x10, states), 'q');
    EXPECT_EQ(inp::ScanCodeToKeyName(0x10), "Q");
    states[0x2A] = 0x80;
    EXPECT_EQ(inp::ScanCodeToAscii(0x10, states), 'Q');
}

} // namespace
