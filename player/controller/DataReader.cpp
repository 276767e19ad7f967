// The reader's life: start, the thread's loop, the presence checks and the
// notifications, and what the main thread asks of it.

#include "player/controller/DataReader.h"

#include "platform/system/system.h"
#include "platform/window/window.h"
#include "player/controller/Controller.h"
#include "player/controller/ControllerClock.h"
#include "player/controller/ControllerLog.h"

namespace ctl {

namespace {

// Also the one value besides 0 that option 2 accepts.
constexpr int kTimeCriticalPriority = 15;

// The log level number kept under HKEY_CURRENT_USER "SOFTWARE\Wexa".
bool ReadDebugLevel(uint32_t &oLevel) {
    sys::RegistryKey *key = nullptr;
    if (sys::RegistryOpenKey(nullptr, "SOFTWARE\\Wexa", sys::kKeyQueryValue, &key) != sys::kRegistryOk)
        return false;
    const bool read = sys::RegistryGetDword(key, "Debug", oLevel) == sys::kRegistryOk;
    // Closed whether or not the value was there.
    sys::RegistryCloseKey(key);
    return read;
}

} // namespace

// Takes over iDevice, which the destructor deletes. A switch's place in this table is its bit
// number in GetControllerState and its index in the key map.
DataReader::DataReader(MertolUSBKEY *iDevice)
    : m_Switches{{0, 0, "Button 4"},   {0, 1, "Button 2"},      {0, 2, "Button 3"},
                 {0, 3, "Button 4"},   {0, 4, "Left Shoulder"}, {0, 5, "Right Shoulder"},
                 {0, 6, "N/A"},        {0, 7, "N/A"},           {1, 0, "Start"},
                 {1, 1, "DPad Up"},    {1, 2, "DPad Down"},     {1, 3, "DPad Left"},
                 {1, 4, "DPad Right"}, {1, 5, "N/A"},           {1, 6, "N/A"},
                 {1, 7, "N/A"}},
      m_Device(iDevice) {}

// The thread works on this object and its device, so it must have ended before the device is
// deleted. Without a thread, as after a failed Start, there is nothing to wait for.
DataReader::~DataReader() {
    if (m_Thread) {
        RequestStop();
        sys::WaitForThread(m_Thread, sys::kInfinite);
        sys::CloseThread(m_Thread);
    }
    delete m_Device;
}

int DataReader::Start() {
    ControllerTrace trace("DataReader::Start");
    uint32_t level = 0;
    // A missing value leaves the log closed, whereas a value of 0 opens it for errors.
    if (ReadDebugLevel(level))
        OpenLog(level);
    if (!m_Device->Init())
        return 0;
    // The first check runs on the caller's thread, so the device state is already known when Start
    // returns. A window set later still learns it, because SetNotifyHWND posts the current state.
    CheckDevice();
    // Running from now on, so that a close that follows at once waits for the thread.
    m_ThreadRunning.store(true, std::memory_order_relaxed);
    m_Thread = sys::CreateThread(ThreadMain, this);
    if (!m_Thread) {
        m_ThreadRunning.store(false, std::memory_order_relaxed);
        LogLastError("Reader thread could not be started");
        return 0;
    }
    // Mask 1 binds the thread to the first processor. A failure is logged and the reader runs on
    // without it.
    if (!sys::SetThreadAffinityMask(m_Thread, 1))
        LogLastError("SetThreadAffinityMask() Failed");
    return 1;
}

uint32_t DataReader::ThreadMain(void *iReader) {
    static_cast<DataReader *>(iReader)->Run();
    return 0;
}

// Each pass does one thing: sleep while paused, read a sample while the controller is usable, or
// else look for it. The stop request is read once per pass, so a stop takes effect only after the
// current pass, sleeps included.
void DataReader::Run() {
    LogMessage(kLogDebug, "Background Thread Started");
    m_ThreadRunning.store(true, std::memory_order_relaxed);
    if (!sys::SetThreadPriority(sys::CurrentThread(), kTimeCriticalPriority))
        LogSystemError("SetThreadPriority() failed");
    m_Device->Init();
    m_LastProcessed = Timer::Microseconds();
    while (!m_StopRequest.load(std::memory_order_relaxed)) {
        if (IsPaused()) {
            ControllerSleep(100);
        } else if (IsControllerUsable()) {
            ReadControllerSampleAndProcess();
        } else {
            LogMessage(kLogDebug, "Checking to see if controller has been plugged in.");
            // Without a controller the checks are paced, not run back to back.
            if (!CheckDevice())
                ControllerSleep(DeviceState() == kOtherDevice ? 500 : 100);
        }
    }
    { ControllerTrace close("USBKEY::Close()"); }
    // A waiting ControllerClose may go on from here while the last line is still being logged; the
    // wait in the destructor covers that remainder.
    m_ThreadRunning.store(false, std::memory_order_relaxed);
    LogMessage(kLogDebug, "Background Thread Terminating");
}

// Compares the device's presence with the stored state and acts only on a change, returning true
// for one. A change to another device or to none sleeps in here, and an unchanged state is paced
// by Run, so a pass never sleeps twice. Start calls this too, before the thread exists.
bool DataReader::CheckDevice() {
    ControllerTrace trace("CheckDevice()");
    int32_t state = m_Device->CheckPresence();
    // Any unexpected answer counts as no controller, so only three states are ever stored and
    // compared.
    if (state != kControllerPresent && state != kOtherDevice)
        state = kNoController;
    if (state == DeviceState()) {
        LogMessage(kLogDebug, "Device Status Not Changed");
        return false;
    }
    m_DeviceState.store(state, std::memory_order_relaxed);
    if (state == kControllerPresent) {
        LogMessage(kLogDebug, "Controller Found");
        Notify(WM_CONTROLLER_INSERTED, "PostMessage(WM_CONTROLLER_INSERTED) failed");
    } else if (state == kOtherDevice) {
        LogMessage(kLogDebug, "Controller Found but Invalid, sleeping for 500 ms");
        // The cartridge state must not outlive the controller it was read from; the branch without
        // a controller does the same.
        m_Cartridge.SetState(0);
        ControllerSleep(500);
    } else {
        LogMessage(kLogDebug, "Controller Not Found, sleeping for 100 ms");
        m_Cartridge.SetState(0);
        ControllerSleep(100);
        Notify(WM_CONTROLLER_REMOVED, "PostMessage(WM_CONTROLLER_REMOVED) failed");
    }
    return true;
}

// Without a window the message is dropped, not kept for later. A failed post is logged and not
// tried again.
void DataReader::Notify(uint32_t iMessage, const char *iFailure) {
    wnd::Node *window = m_NotifyWindow.load(std::memory_order_relaxed);
    if (window && !wnd::PostMessage(window, iMessage))
        LogSystemError(iFailure);
}

// The new window gets exactly two messages at once, one for the controller and one for the
// cartridge, so it need not wait for a change to know where things stand. Null only ends the
// notifications.
void DataReader::SetNotifyHWND(wnd::Node *iWindow) {
    LogMessage(kLogDebug, "SetNotifyHWND(0x%x)", unsigned(uintptr_t(iWindow)));
    m_NotifyWindow.store(iWindow, std::memory_order_relaxed);
    if (!iWindow)
        return;
    if (IsControllerUsable())
        Notify(WM_CONTROLLER_INSERTED, "PostMessage(WM_CONTROLLER_INSERTED) failed");
    else
        Notify(WM_CONTROLLER_REMOVED, "PostMessage(WM_CONTROLLER_REMOVED) failed");
    if (CartridgePresent())
        Notify(WM_CARTRIDGE_INSERTED, "PostMessage(WM_CARTRIDGE_INSERTED) failed");
    else
        Notify(WM_CARTRIDGE_REMOVED, "PostMessage(WM_CARTRIDGE_REMOVED) failed");
}

// Values out of range and unknown options, 3 among them, are logged and otherwise ignored. The two
// holds are stored unchecked.
void DataReader::SetOption(int32_t iOption, int32_t iValue) {
    LogMessage(kLogDebug, "SetOption(%d, %d)", int(iOption), int(iValue));
    switch (iOption) {
    case 1:
        if (iValue >= 0 && iValue <= 6)
            m_StickShift.store(iValue, std::memory_order_relaxed);
        break;
    case 2:
        if ((iValue == 0 || iValue == kTimeCriticalPriority) && !sys::SetThreadPriority(m_Thread, iValue))
            LogMessage(kLogError, "SetThreadPriority Failed");
        break;
    case 4:
        // Every hold is divided by the period.
        if (iValue != 0)
            m_Settings.samplePeriod.store(iValue, std::memory_order_relaxed);
        break;
    case 5:
        m_Settings.pressHold.store(iValue, std::memory_order_relaxed);
        break;
    case 6:
        m_Settings.releaseHold.store(iValue, std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

// Builds the state word from nothing on each call. With switches 0 and 8 down, a usable controller
// and a cartridge, and no other flag set, the layout in Controller.h gives 0x110101. The values
// are read one after another while the thread may be changing them, so the word is not a snapshot
// of a single moment.
void DataReader::GetControllerState(uint32_t &oState, uint8_t &oStickX, uint8_t &oStickY) {
    ControllerTrace trace("GetControllerState()");
    oState = 0;
    for (int i = 0; i < kSwitchCount; ++i)
        if (m_Switches[i].State())
            oState |= 1u << i;
    if (IsControllerUsable())
        oState |= kStateControllerUsable;
    if (IsPaused())
        oState |= kStatePaused;
    if (m_SpareState.load(std::memory_order_relaxed))
        oState |= kStateSpare;
    if (m_MouseMapping.load(std::memory_order_relaxed))
        oState |= kStateMouseMapping;
    if (CartridgePresent())
        oState |= kStateCartridgePresent;
    oStickX = m_StickX.load(std::memory_order_relaxed);
    oStickY = m_StickY.load(std::memory_order_relaxed);
}

// The codes are copied, so the caller's array is not needed afterwards. Exactly kSwitchCount
// entries are read.
void DataReader::SetKeyMap(const uint16_t iKeyCodes[kSwitchCount]) {
    for (int i = 0; i < kSwitchCount; ++i)
        m_KeyCodes[i].store(iKeyCodes[i], std::memory_order_relaxed);
    m_Settings.keyMapping.store(1, std::memory_order_relaxed);
    LogMessage(kLogDebug, "KeyMapping Enabled");
}

// The codes stay stored; only a new SetKeyMap turns the mapping on again.
void DataReader::DisableKeyMapping() {
    m_Settings.keyMapping.store(0, std::memory_order_relaxed);
    LogMessage(kLogDebug, "KeyMapping Disabled");
}

void DataReader::SetMouseMapping(bool iOn) {
    m_MouseMapping.store(iOn, std::memory_order_relaxed);
    LogMessage(kLogDebug, iOn ? "MouseMapping Enabled" : "MouseMapping Disabled");
}

void DataReader::SetCartridgeDetection(bool iOn) {
    m_CartridgeDetection.store(iOn, std::memory_order_relaxed);
}

} // namespace ctl
