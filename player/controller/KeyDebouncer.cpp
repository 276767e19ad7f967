#include "player/controller/KeyDebouncer.h"

#include "player/controller/ControllerLog.h"

namespace ctl {

KeyDebouncer::KeyDebouncer(int32_t byteIndex, int32_t bitIndex, const char *name)
    : m_Number(byteIndex * 8 + bitIndex + 1), m_ByteIndex(byteIndex), m_BitIndex(bitIndex), m_Name(name) {}

bool KeyDebouncer::Update(const DebounceSettings &settings, uint8_t bit) {
    if (bit == State()) {
        Reload(settings, true);
        return false;
    }
    if (m_Counter-- != 1)
        return false;
    SetState(bit);
    Reload(settings, false);
    return true;
}

void KeyDebouncer::Reload(const DebounceSettings &settings, bool report) {
    const int32_t hold = State() ? settings.releaseHold.load(std::memory_order_relaxed)
                                 : settings.pressHold.load(std::memory_order_relaxed);
    const int32_t samples = hold / settings.samplePeriod.load(std::memory_order_relaxed);
    if (report && samples != m_Counter)
        LogMessage(kLogDebug, "~~~~ KeyDebouncer ignoring noise on switch %d (%d/%d)", m_Number, m_Counter,
                   samples);
    m_Counter = samples;
}

} // namespace ctl
