#pragma once
// The controller library's one object: it owns the device and runs the
// reader thread, which finds the controller, reads its samples, debounces
// its sixteen switches and its cartridge switch, keeps the stick position,
// and posts WM_USER+1 (controller inserted), +2 (removed), +3 (cartridge
// inserted) and +4 (cartridge removed) to the notify window.
//
// The main thread reads the state and sets single flags while the reader
// thread runs; everything they share is atomic, with no lock (a read may see
// the switches of one sample and the stick of the next).

#include "player/controller/KeyDebouncer.h"
#include "player/controller/MertolUSBKEY.h"

#include <atomic>
#include <cstdint>

namespace sys {
struct Thread;
}
namespace wnd {
struct Node;
}

namespace ctl {

constexpr int kSwitchCount = 16;

// Bits of the state word above the switches.
enum : uint32_t {
    kStateControllerUsable = 1u << 16,
    kStatePaused = 1u << 17,
    kStateSpare = 1u << 18,
    kStateMouseMapping = 1u << 19,
    kStateCartridgePresent = 1u << 20,
};

class DataReader {
public:
    // Takes the device.
    explicit DataReader(MertolUSBKEY *iDevice);
    // Waits for the reader thread to end, then destroys the device.
    ~DataReader();
    DataReader(const DataReader &) = delete;
    DataReader &operator=(const DataReader &) = delete;

    // Opens the log when the registry asks for it, opens the device, checks
    // for the controller once and starts the reader thread: 1, or 0 when the
    // device or the thread could not be started.
    int Start();

    void SetNotifyHWND(wnd::Node *iWindow);
    // 1 stick shift (0-6), 2 reader thread priority (0 or 15), 4 sample
    // period, 5 press hold, 6 release hold; other options change nothing.
    void SetOption(int32_t iOption, int32_t iValue);
    // Bits 0-15 the switches (1 down), then the kState* bits; the stick as stored.
    void GetControllerState(uint32_t &oState, uint8_t &oStickX, uint8_t &oStickY);

    void SetKeyMap(const uint16_t iKeyCodes[kSwitchCount]);
    void DisableKeyMapping();
    void SetMouseMapping(bool iOn);
    void SetCartridgeDetection(bool iOn);

    void SetPaused(bool iPaused) { m_Paused.store(iPaused, std::memory_order_relaxed); }
    bool IsPaused() const { return m_Paused.load(std::memory_order_relaxed); }
    void RequestStop() { m_StopRequest.store(true, std::memory_order_relaxed); }
    bool IsThreadRunning() const { return m_ThreadRunning.load(std::memory_order_relaxed); }
    bool IsControllerUsable() const { return DeviceState() == kControllerPresent; }

    // The reader thread's work, one step at a time.
    void Run();
    // Runs the presence test; true when the device state changed.
    bool CheckDevice();
    void ReadControllerSampleAndProcess();
    void ProcessSample(const uint8_t iSample[4]);
    void ProcessSwitch(KeyDebouncer &ioKey, const DebounceSettings &iSettings, const uint8_t iSample[4],
                       uint16_t iKeyCode);
    void DetectCartridge(const uint8_t iSample[4]);

private:
    static uint32_t ThreadMain(void *iReader);
    int32_t DeviceState() const { return m_DeviceState.load(std::memory_order_relaxed); }
    bool CartridgePresent() const { return m_Cartridge.State() != 0; }
    // Posts to the notify window, when one is set; failures are logged with the text.
    void Notify(uint32_t iMessage, const char *iFailure);

    std::atomic<bool> m_Paused{false};
    std::atomic<bool> m_ThreadRunning{false};
    std::atomic<bool> m_StopRequest{false};
    DebounceSettings m_Settings{10, 50, 50};
    KeyDebouncer m_Switches[kSwitchCount];
    // Its state is the cartridge-present flag.
    KeyDebouncer m_Cartridge{0, 7, "Cartridge"};
    MertolUSBKEY *m_Device;
    std::atomic<wnd::Node *> m_NotifyWindow{nullptr};
    std::atomic<uint16_t> m_KeyCodes[kSwitchCount] = {};
    // kNoController, kControllerPresent or kOtherDevice.
    std::atomic<int32_t> m_DeviceState{kNoController};
    std::atomic<uint8_t> m_SpareState{0};
    std::atomic<uint8_t> m_MouseMapping{0};
    std::atomic<uint8_t> m_CartridgeDetection{1};
    std::atomic<uint8_t> m_StickX{0};
    std::atomic<uint8_t> m_StickY{0};
    sys::Thread *m_Thread = nullptr;
    std::atomic<int32_t> m_StickShift{2};
    uint32_t m_LastProcessed = 0;
    uint8_t m_Sample[4] = {};
    uint8_t m_PreviousSample[4] = {};
};

} // namespace ctl
