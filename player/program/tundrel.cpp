// The player program. An optional argument names the composition to play
// in place of "LB.zmo".

#include "player/CBrevaneApp.h"
#include "player/CPlayerEngine.h"

#include <csignal>

namespace {

// Interrupting the program closes its window, as the window manager would.
void CloseOnSignal(int) {
    CBrevaneApp::RequestClose();
}

} // namespace

int main(int argc, char **argv) {
    SingleInstanceMutex mutex(CBrevaneInstanceLockName());
    CBrevaneApp app(mutex);
    std::signal(SIGINT, CloseOnSignal);
    std::signal(SIGTERM, CloseOnSignal);
    const int code = app.InitInstance(argc > 1 ? argv[1] : nullptr) ? app.Run() : 1;
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // Static destructors of different files run in no set order: the exit
    // order is written out.
    CPlayerEngine::Instance()->Shutdown();
    app.DestroyWindows();
    mutex.Close();
    return code;
}
