// The player program. An optional argument names the composition to play
// in place of "LB.zmo".

#include "platform/system/system.h"
#include "player/CBrevaneApp.h"
#include "player/CPlayerEngine.h"

int main(int argc, char **argv) {
    // Interrupting the program closes it from any state, start-up included.
    sys::CloseOnSignals(true);
    SingleInstanceMutex mutex(CBrevaneInstanceLockName());
    CBrevaneApp app(mutex);
    int code = 1;
    if (app.InitInstance(argc > 1 ? argv[1] : nullptr))
        code = app.Run();
    else if (sys::CloseRequested())
        code = 0;
    sys::CloseOnSignals(false);
    // Static destructors of different files run in no set order: the exit
    // order is written out.
    CPlayerEngine::Instance()->Shutdown();
    app.DestroyWindows();
    mutex.Close();
    return code;
}
