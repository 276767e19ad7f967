// Message boxes through SDL2, shown when there is a display; without one
// they go to standard error.

#include "platform/system/system.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace sys {

namespace {

bool DisplayPresent() {
    const char *x11 = getenv("DISPLAY");
    const char *wayland = getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

struct Button {
    int answer;
    const char *label;
};

std::vector<Button> ButtonsOf(uint32_t type) {
    switch (type & 0xF) {
    case kMessageBoxOkCancel:
        return {{kAnswerOk, "OK"}, {kAnswerCancel, "Cancel"}};
    case kMessageBoxAbortRetryIgnore:
        return {{kAnswerAbort, "Abort"}, {kAnswerRetry, "Retry"}, {kAnswerIgnore, "Ignore"}};
    case kMessageBoxYesNoCancel:
        return {{kAnswerYes, "Yes"}, {kAnswerNo, "No"}, {kAnswerCancel, "Cancel"}};
    case kMessageBoxYesNo:
        return {{kAnswerYes, "Yes"}, {kAnswerNo, "No"}};
    case kMessageBoxRetryCancel:
        return {{kAnswerRetry, "Retry"}, {kAnswerCancel, "Cancel"}};
    default:
        return {{kAnswerOk, "OK"}};
    }
}

uint32_t IconFlags(uint32_t type) {
    switch (type & 0xF0) {
    case kMessageBoxIconError:
        return SDL_MESSAGEBOX_ERROR;
    case kMessageBoxIconWarning:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

// The answer when the box is dismissed without a button: Cancel when there
// is one, else the default button.
int EscapeAnswer(const std::vector<Button> &buttons, int defaultAnswer) {
    for (const Button &button : buttons)
        if (button.answer == kAnswerCancel)
            return kAnswerCancel;
    return defaultAnswer;
}

int ShowOnDisplay(SDL_Window *parent, const char *text, const char *caption, uint32_t type,
                  const std::vector<Button> &buttons, size_t defaultIndex) {
    std::vector<SDL_MessageBoxButtonData> data;
    int escape = EscapeAnswer(buttons, buttons[defaultIndex].answer);
    for (size_t i = 0; i < buttons.size(); ++i) {
        uint32_t flags = i == defaultIndex ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        if (buttons[i].answer == escape)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({flags, buttons[i].answer, buttons[i].label});
    }
    SDL_MessageBoxData box{IconFlags(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                           parent,
                           caption,
                           text,
                           int(data.size()),
                           data.data(),
                           nullptr};
    int hit = -1;
    if (SDL_ShowMessageBox(&box, &hit) != 0)
        return 0;
    return hit < 0 ? escape : hit;
}

} // namespace

int MessageBox(SDL_Window *parent, const char *text, const char *caption, uint32_t type) {
    std::vector<Button> buttons = ButtonsOf(type);
    size_t defaultIndex = (type >> 8) & 0xF;
    if (defaultIndex >= buttons.size())
        defaultIndex = 0;
    if (!text)
        text = "";
    if (!caption)
        caption = "Error";
    if (CurrentBackend() == Backend::Posix && DisplayPresent()) {
        int answer = ShowOnDisplay(parent, text, caption, type, buttons, defaultIndex);
        if (answer != 0)
            return answer;
    }
    if (fprintf(stderr, "%s: %s\n", caption, text) < 0)
        return 0;
    return buttons[defaultIndex].answer;
}

} // namespace sys
