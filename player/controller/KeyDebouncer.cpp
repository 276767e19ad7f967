/*
 * Counts down the samples that disagree with a switch's current state and flips the state when the
 * count runs out. A sample that agrees refills the count, so short bounces never reach the caller.
 */
#include "player/controller/KeyDebouncer.h"

#include "player/controller/ControllerLog.h"

namespace ctl {

KeyDebouncer::KeyDebouncer(int32_t iByteIndex, int32_t iBitIndex, const char *iName)
    : m_Number(iByteIndex * 8 + iBitIndex + 1), m_ByteIndex(iByteIndex), m_BitIndex(iBitIndex),
      m_Name(iName) {}

bool KeyDebouncer::Update(const DebounceSettings &iSettings, uint8_t iBit) {
    if (iBit == State()) {
        Reload(iSettings, true);
        return false;
    }
    // The test sees the count before the decrement: from 5, four differing samples leave 1 and the
    // fifth makes the change.
    if (m_Counter-- != 1)
        return false;
    SetState(iBit);
    // Must follow SetState, because Reload picks the hold by the state: a switch just pressed now
    // needs the release hold.
    Reload(iSettings, false);
    return true;
}

void KeyDebouncer::Reload(const DebounceSettings &iSettings, bool iReport) {
    const int32_t hold = State() ? iSettings.releaseHold.load(std::memory_order_relaxed)
                                 : iSettings.pressHold.load(std::memory_order_relaxed);
    const int32_t samples = hold / iSettings.samplePeriod.load(std::memory_order_relaxed);
    if (iReport && samples != m_Counter)
        LogMessage(kLogDebug, "~~~~ KeyDebouncer ignoring noise on switch %d (%d/%d)", m_Number, m_Counter,
                   samples);
    m_Counter = samples;
}

} // namespace ctl
