#include "platform/system/system.h"

#include "platform/testing/DummyVideo.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class MessageBoxTest : public ::testing::TestWithParam<sys::Backend> {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        sys::SelectBackend(GetParam());
    }
    void TearDown() override { sys::SelectBackend(sys::Backend::Posix); }
};

TEST_P(MessageBoxTest, WithoutADisplayTheTextGoesToStandardErrorAndTheDefaultAnswers) {
    struct Case {
        uint32_t type;
        int answer;
    } cases[] = {
        {sys::kMessageBoxOk | sys::kMessageBoxIconError, sys::kAnswerOk},
        {sys::kMessageBoxOkCancel | sys::kMessageBoxDefaultButton2, sys::kAnswerCancel},
        {sys::kMessageBoxYesNo | sys::kMessageBoxIconQuestion, sys::kAnswerYes},
        {sys::kMessageBoxYesNoCancel | sys::kMessageBoxDefaultButton3, sys::kAnswerCancel},
        {sys::kMessageBoxAbortRetryIgnore | sys::kMessageBoxDefaultButton2, sys::kAnswerRetry},
        {sys::kMessageBoxRetryCancel, sys::kAnswerRetry},
        {sys::kMessageBoxOk | sys::kMessageBoxDefaultButton3, sys::kAnswerOk},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        int answer = sys::MessageBox(nullptr, "Cannot find Level.\nPlayer will quit!", "Player", c.type);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Player: Cannot find Level.\nPlayer will quit!\n");
        EXPECT_EQ(answer, c.answer) << std::hex << c.type;
    }
    testing::internal::CaptureStderr();
    sys::MessageBox(nullptr, nullptr, nullptr, sys::kMessageBoxOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: \n");
}

INSTANTIATE_TEST_SUITE_P(Backends, MessageBoxTest,
                         testing::Values(sys::Backend::Posix, sys::Backend::Headless),
                         [](const testing::TestParamInfo<sys::Backend> &info) {
                             return info.param == sys::Backend::Posix ? "Posix" : "Headless";
                         });

TEST(Keyboard, ScanCodesGiveCharacters) {
    const uint8_t kShift = 0x2A, kRightShift = 0x36, kCtrl = 0x1D, kAlt = 0x38, kRightAlt = 0xB8;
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
        uint8_t states[256] = {};
        for (uint8_t key : c.down)
            states[key] = 0x80;
        EXPECT_EQ(sys::ScanCodeToAscii(c.code, states), c.expected) << std::hex << c.code;
    }
    EXPECT_EQ(sys::ScanCodeToAscii(0x1E, nullptr), 'a');
}

TEST(Keyboard, ScanCodesGiveKeyNames) {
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
        EXPECT_EQ(sys::ScanCodeToKeyName(c.code), c.name) << std::hex << c.code;
}

TEST(Keyboard, EveryScanCodeMapsToSdlAndBack) {
    int keys = 0;
    for (uint32_t code = 0; code < 256; ++code) {
        const int32_t sdl = sys::ScanCodeToSdl(code);
        EXPECT_EQ(sdl != 0, !sys::ScanCodeToKeyName(code).empty()) << std::hex << code;
        if (sdl == 0)
            continue;
        ++keys;
        EXPECT_EQ(sys::ScanCodeFromSdl(sdl), code) << std::hex << code;
    }
    EXPECT_GT(keys, 80);
    EXPECT_EQ(sys::ScanCodeToSdl(0x1E), int32_t(SDL_SCANCODE_A));
    EXPECT_EQ(sys::ScanCodeFromSdl(SDL_SCANCODE_A), 0x1Eu);
    EXPECT_EQ(sys::ScanCodeFromSdl(0), 0u);
    EXPECT_EQ(sys::ScanCodeToSdl(0), 0);
}

TEST_F(DummyVideo, KeyboardFollowsTheLayoutOnceVideoRuns) {
    uint8_t states[256] = {};
    EXPECT_EQ(sys::ScanCodeToAscii(0x10, states), 'q');
    EXPECT_EQ(sys::ScanCodeToKeyName(0x10), "Q");
    states[0x2A] = 0x80;
    EXPECT_EQ(sys::ScanCodeToAscii(0x10, states), 'Q');
}

} // namespace
