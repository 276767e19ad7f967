// Message boxes through SDL2, shown when there is a display; without one
// they go to standard error.

#include "platform/system/system.h"
#include "platform/system/system_internal.h"

#include <SDL.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>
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

// On a display the library shows a box from a process of its own, which it
// forks and waits for: the fork handlers below learn that process, so that
// a close request can end it (and the box with it), and make it end with
// this process.
std::atomic<int> g_BoxPipe{-1};
std::atomic<pid_t> g_BoxProcess{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);
int g_BoxPipeRead = -1;
pthread_t g_BoxThread;

bool ForkedForTheBox() {
    return g_BoxPipe.load() >= 0 && pthread_equal(pthread_self(), g_BoxThread);
}

void InTheBoxProcess() {
    if (!ForkedForTheBox())
        return;
    const int parent = g_BoxPipe.exchange(-1);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const pid_t self = getpid();
    if (write(parent, &self, sizeof self) != sizeof self)
        _exit(1);
}

void AfterForkingTheBox() {
    if (!ForkedForTheBox())
        return;
    // The child writes at once; a child that could not is not waited for.
    pollfd ready = {g_BoxPipeRead, POLLIN, 0};
    pid_t child = 0;
    if (poll(&ready, 1, 1000) == 1 && read(g_BoxPipeRead, &child, sizeof child) == sizeof child)
        g_BoxProcess.store(child);
    if (CloseRequested())
        internal::EndMessageBox();
}

// Watches the forks of the calling thread while a box is up.
class BoxWatch {
public:
    BoxWatch() {
        static std::once_flag handlers;
        std::call_once(handlers, [] { pthread_atfork(nullptr, AfterForkingTheBox, InTheBoxProcess); });
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        g_BoxPipeRead = ends[0];
        m_Write = ends[1];
        g_BoxThread = pthread_self();
        g_BoxPipe.store(m_Write);
    }
    ~BoxWatch() {
        g_BoxPipe.store(-1);
        g_BoxProcess.store(0);
        if (m_Write >= 0) {
            close(m_Write);
            close(g_BoxPipeRead);
        }
        g_BoxPipeRead = -1;
    }
    BoxWatch(const BoxWatch &) = delete;
    BoxWatch &operator=(const BoxWatch &) = delete;

private:
    int m_Write = -1;
};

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
    BoxWatch watch;
    const bool shown = SDL_ShowMessageBox(&box, &hit) == 0;
    if (CloseRequested())
        return escape;
    if (!shown)
        return 0;
    return hit < 0 ? escape : hit;
}

} // namespace

namespace internal {

void EndMessageBox() {
    const pid_t box = g_BoxProcess.load();
    if (box > 0)
        kill(box, SIGTERM);
}

} // namespace internal

int MessageBox(SDL_Window *parent, const char *text, const char *caption, uint32_t type) {
    std::vector<Button> buttons = ButtonsOf(type);
    size_t defaultIndex = (type >> 8) & 0xF;
    if (defaultIndex >= buttons.size())
        defaultIndex = 0;
    if (!text)
        text = "";
    if (!caption)
        caption = "Error";
    if (CurrentBackend() == Backend::Posix && DisplayPresent() && !CloseRequested()) {
        int answer = ShowOnDisplay(parent, text, caption, type, buttons, defaultIndex);
        if (answer != 0)
            return answer;
    }
    if (fprintf(stderr, "%s: %s\n", caption, text) < 0)
        return 0;
    return buttons[defaultIndex].answer;
}

} // namespace sys
