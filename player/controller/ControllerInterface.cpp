// The C interface over the library's one reader.

#include "player/controller/Controller.h"

#include "player/controller/ControllerClock.h"
#include "player/controller/ControllerLog.h"
#include "player/controller/DataReader.h"

#include <cstdarg>

namespace {

// Not null exactly while the library is open, apart from the moments inside opening and closing.
// The pointer has no lock, which is why all calls belong on one thread.
ctl::DataReader *g_Reader = nullptr;

// Runs the step on the reader and answers 1; 0 without a reader.
template <class Step> int WithReader(Step iStep) {
    if (!g_Reader)
        return 0;
    iStep(*g_Reader);
    return 1;
}

} // namespace

// Start can fail after the log was opened or the device was set up; deleting the reader also
// deletes the device it was given.
int ControllerOpen() {
    if (g_Reader)
        return 0;
    g_Reader = new ctl::DataReader(ctl::CreateMertolUSBKEY());
    if (g_Reader->Start())
        return 1;
    // A reader that did not start is not kept: the library stays closed and
    // a later open may succeed.
    delete g_Reader;
    g_Reader = nullptr;
    return 0;
}

int ControllerClose() {
    if (!g_Reader)
        return 0;
    // The stop is only a request: the thread sees it at the start of its next pass, which may come
    // after a sleep of up to 500 ms. Waiting goes through ControllerSleep and so follows a
    // replaced clock. The reader's destructor then waits for the thread itself before anything is
    // freed.
    g_Reader->RequestStop();
    while (g_Reader->IsThreadRunning())
        ctl::ControllerSleep(100);
    delete g_Reader;
    g_Reader = nullptr;
    return 1;
}

int ControllerSetNotifyWindow(wnd::Node *iWindow) {
    return WithReader([iWindow](ctl::DataReader &reader) { reader.SetNotifyHWND(iWindow); });
}

int ControllerPause() {
    return WithReader([](ctl::DataReader &reader) { reader.SetPaused(true); });
}

int ControllerResume() {
    return WithReader([](ctl::DataReader &reader) { reader.SetPaused(false); });
}

// All refusals come before the first write, so the caller's variables keep their values when the
// answer is 0. The stick is read into bytes and then widened to the caller's 32-bit integers.
int ControllerGetState(uint32_t *oState, int32_t *oStickX, int32_t *oStickY) {
    if (!g_Reader || !g_Reader->IsControllerUsable() || g_Reader->IsPaused())
        return 0;
    uint8_t x = 0, y = 0;
    g_Reader->GetControllerState(*oState, x, y);
    *oStickX = x;
    *oStickY = y;
    return 1;
}

int ControllerSetKeyMap(const uint16_t iKeyCodes[16]) {
    return WithReader([iKeyCodes](ctl::DataReader &reader) { reader.SetKeyMap(iKeyCodes); });
}

int ControllerDisableKeyMapping() {
    return WithReader([](ctl::DataReader &reader) { reader.DisableKeyMapping(); });
}

int ControllerEnableMouseMapping() {
    return WithReader([](ctl::DataReader &reader) { reader.SetMouseMapping(true); });
}

int ControllerDisableMouseMapping() {
    return WithReader([](ctl::DataReader &reader) { reader.SetMouseMapping(false); });
}

// The answer tells whether the library is open, not whether the reader took the value: an unknown
// option still gives 1.
int ControllerSetOption(int32_t iOption, int32_t iValue) {
    return WithReader([iOption, iValue](ctl::DataReader &reader) { reader.SetOption(iOption, iValue); });
}

int ControllerEnableCartridgeDetection() {
    return WithReader([](ctl::DataReader &reader) { reader.SetCartridgeDetection(true); });
}

int ControllerDisableCartridgeDetection() {
    return WithReader([](ctl::DataReader &reader) { reader.SetCartridgeDetection(false); });
}

// The reader itself is not used; going through WithReader only ties the log to an open library.
int ControllerOpenLog(uint32_t iLevel) {
    return WithReader([iLevel](ctl::DataReader &) { ctl::OpenLog(iLevel); });
}

int ControllerCloseLog() {
    return WithReader([](ctl::DataReader &) { ctl::CloseLog(); });
}

int ControllerLog(const char *iFormat, ...) {
    // Checked by hand instead of through WithReader, because va_start must stand in the function
    // that has the variable arguments. The answer is 1 even when the external level is off and no
    // line is written.
    if (!g_Reader)
        return 0;
    va_list arguments;
    va_start(arguments, iFormat);
    ctl::LogMessageV(ctl::kLogExternal, iFormat, arguments);
    va_end(arguments);
    return 1;
}
