#pragma once
// Debouncing of one switch: a switch takes a new state only after it has
// read that state for (hold / sample period) samples in a row; a sample
// with the old state in between restores the full count.

#include <atomic>
#include <cstdint>

namespace ctl {

// Shared by the switches it debounces. The times are in one unit of their
// own: only their ratios count. The main thread may change them while the
// reader thread reads them.
struct DebounceSettings {
    DebounceSettings(int32_t iSamplePeriod, int32_t iPressHold, int32_t iReleaseHold)
        : samplePeriod(iSamplePeriod), pressHold(iPressHold), releaseHold(iReleaseHold) {}

    std::atomic<int32_t> samplePeriod;
    std::atomic<int32_t> pressHold;
    std::atomic<int32_t> releaseHold;
    std::atomic<uint8_t> keyMapping{0};
};

class KeyDebouncer {
public:
    KeyDebouncer(int32_t iByteIndex, int32_t iBitIndex, const char *iName);

    // Takes one sample of the switch's bit; true when the state changed.
    bool Update(const DebounceSettings &iSettings, uint8_t iBit);
    // Restores the full count for the current state; when reporting, a count
    // that was not full is logged as noise.
    void Reload(const DebounceSettings &iSettings, bool iReport);

    uint8_t State() const { return m_State.load(std::memory_order_relaxed); }
    void SetState(uint8_t iState) { m_State.store(iState, std::memory_order_relaxed); }
    int32_t Counter() const { return m_Counter; }
    int32_t Number() const { return m_Number; }
    int32_t ByteIndex() const { return m_ByteIndex; }
    int32_t BitIndex() const { return m_BitIndex; }
    const char *Name() const { return m_Name; }
    bool KeySent() const { return m_KeySent; }
    void SetKeySent() { m_KeySent = true; }

private:
    // 0 up, 1 down; read by the main thread.
    std::atomic<uint8_t> m_State{0};
    // Samples still needed to change; 1 at start, so the first change takes one.
    int32_t m_Counter = 1;
    int32_t m_Number;
    int32_t m_ByteIndex;
    int32_t m_BitIndex;
    bool m_KeySent = false;
    const char *m_Name;
};

} // namespace ctl
