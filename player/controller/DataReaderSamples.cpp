// Reading and processing the controller's samples: the re-read of samples
// that bring nothing new, the switches, the cartridge and the stick, and the
// optional mapping of switches to keys and of the stick to the mouse.

#include "player/controller/DataReader.h"

#include "platform/input/input.h"
#include "player/controller/Controller.h"
#include "player/controller/ControllerClock.h"
#include "player/controller/ControllerLog.h"

#include <cstring>

namespace ctl {

namespace {

// A sample whose switches equal the last processed one's, read this soon
// after it, is read again, at most this many times.
constexpr uint32_t kRereadWindow = 10000;
constexpr int kMaxRereads = 6;
// The cartridge switch's holds, in the unit of the sample period.
constexpr int32_t kCartridgeHold = 100;

} // namespace

// Reads until a sample is worth processing, then hands it to ProcessSample and keeps it for the
// next comparison. A failed read ends the step with a presence test, which updates the device
// state; the previous sample and its time stay as they were.
void DataReader::ReadControllerSampleAndProcess() {
    ControllerTrace trace("ReadControllerSampleAndProcess()");
    LogMessage(kLogDebug, "Reading controller input sample");
    for (int attempt = 1;; ++attempt) {
        if (!m_Device->ReadSample(m_Sample)) {
            CheckDevice();
            return;
        }
        // Unsigned subtraction gives the right elapsed time even when the microsecond counter
        // wraps between the two readings. Only the two switch bytes are compared below, so a stick
        // movement alone does not end the re-reads.
        const uint32_t elapsed = Timer::Microseconds() - m_LastProcessed;
        const bool sameSwitches = m_Sample[0] == m_PreviousSample[0] && m_Sample[1] == m_PreviousSample[1];
        // With the same switches inside the window, attempts 1 to 6 are dropped and the seventh is
        // processed regardless, so the debounce counts and the stick still advance while nothing
        // is pressed or released.
        if (elapsed > kRereadWindow || !sameSwitches || attempt > kMaxRereads)
            break;
        LogMessage(kLogDebug, "Skipping Sample Processing (%d ns since last read processed, Read #%d)",
                   int(elapsed), attempt);
        LogMessage(kLogDebug, "Reading controller input sample");
    }
    ProcessSample(m_Sample);
    // Taken after the processing, so the window runs from the end of that work, not from the read.
    m_LastProcessed = Timer::Microseconds();
    memcpy(m_PreviousSample, m_Sample, sizeof m_Sample);
}

void DataReader::ProcessSample(const uint8_t iSample[4]) {
    ControllerTrace trace("DataReader::ProcessSample() - %d %s", int(m_Cartridge.Counter()),
                          CartridgePresent() ? "TRUE" : "FALSE");
    LogMessage(kLogDebug, "Processing Sample (%02x %02x %02x %02x)", iSample[0], iSample[1], iSample[2],
               iSample[3]);
    for (int i = 0; i < kSwitchCount; ++i)
        ProcessSwitch(m_Switches[i], m_Settings, iSample, m_KeyCodes[i].load(std::memory_order_relaxed));
    if (m_CartridgeDetection.load(std::memory_order_relaxed))
        DetectCartridge(iSample);
    const int32_t shift = m_StickShift.load(std::memory_order_relaxed);
    // The shift drops the low bits of each axis: with the default shift of 2, a raw 203 is stored
    // as 50, and the stored range is 0 to 63.
    const uint8_t x = iSample[3] >> shift, y = iSample[2] >> shift;
    m_StickX.store(x, std::memory_order_relaxed);
    m_StickY.store(y, std::memory_order_relaxed);
    if (m_MouseMapping.load(std::memory_order_relaxed)) {
        // Scales the shifted stick to the 0 to 65535 range of absolute mouse coordinates. With
        // shift 2 the factor is 65536 / 64 = 1024, so 50 becomes 51200 and the largest value, 63,
        // becomes 64512.
        const int32_t factor = 65536 / (256 >> shift);
        if (!inp::SendMouseInput(x * factor, y * factor, inp::kMouseEventMove | inp::kMouseEventAbsolute))
            LogSystemError("SendInput() failed for mouse event");
    }
    trace.Close("DataReader::ProcessSample()");
}

void DataReader::ProcessSwitch(KeyDebouncer &ioKey, const DebounceSettings &iSettings,
                               const uint8_t iSample[4], uint16_t iKeyCode) {
    const uint8_t bit = (iSample[ioKey.ByteIndex()] >> ioKey.BitIndex()) & 1;
    const bool changed = ioKey.Update(iSettings, bit);
    if (changed)
        LogMessage(kLogDebug,
                   ioKey.State() ? "VVV KeyDown VVV (Switch %d - %s)" : "^^^ KeyUp ^^^ (Switch %d - %s)",
                   int(ioKey.Number()), ioKey.Name());
    // An unchanged switch goes on only until its key has been sent once. The first sample after
    // mapping is turned on therefore sends the current state, even a key up, and later samples
    // send only changes.
    if (!changed && ioKey.KeySent())
        return;
    if (iSettings.keyMapping.load(std::memory_order_relaxed)) {
        inp::SendKeyInput(iKeyCode, 0, ioKey.State() ? 0 : inp::kKeyEventKeyUp);
        ioKey.SetKeySent();
    }
}

void DataReader::DetectCartridge(const uint8_t iSample[4]) {
    const int32_t period = m_Settings.samplePeriod.load(std::memory_order_relaxed);
    // Built for each sample so that a changed sample period takes effect at once. With a period of
    // 10, an insertion or a removal needs 100 / 10 = 10 equal samples in a row; the first change
    // after start needs one.
    const DebounceSettings settings(period, kCartridgeHold, kCartridgeHold);
    if (!m_Cartridge.Update(settings, (iSample[0] >> 7) & 1))
        return;
    LogMessage(kLogDebug, "Change in cartride detected (%d, %d, %d)", int(period), int(kCartridgeHold),
               int(kCartridgeHold));
    if (CartridgePresent()) {
        LogMessage(kLogDebug, "Cartridge Insertion Detected");
        Notify(WM_CARTRIDGE_INSERTED, "PostMessage(WM_CARTRIDGE_INSERTED) failed");
    } else {
        LogMessage(kLogDebug, "Cartridge Removal Detected");
        m_Cartridge.SetState(0);
        Notify(WM_CARTRIDGE_REMOVED, "PostMessage(WM_CARTRIDGE_REMOVED) failed");
    }
}

} // namespace ctl
