/*
 * Runs each device operation under the named lock and passes it to the transport picked at the
 * first Init. Until Init has made both transport and lock, no operation can take the lock, so each
 * one fails without touching the device. CheckDevice reports failure as false, while the two
 * reading operations throw once the lock has been released.
 */
#include "player/controller/USBKEY.h"

#include "platform/system/system.h"
#include "player/controller/ControllerClock.h"
#include "player/controller/ControllerLog.h"
#include "player/controller/USBKEYTransport.h"

#include <algorithm>

namespace ctl {

namespace {

// The lock waits on the library's clock.
class LibraryWaitClock : public sys::WaitClock {
public:
    uint32_t Microseconds() override { return Timer::Microseconds(); }
    void Sleep(uint32_t iMilliseconds) override { ControllerSleep(iMilliseconds); }
};

} // namespace

// Holds the device lock for one operation; Held() is false when it could
// not be taken in time, and the device must then not be touched.
class USBKEY::Locked {
public:
    // Passing null when there is no transport makes Held() cover both conditions: a holder may use
    // m_Transport without testing it.
    explicit Locked(USBKEY &iKey) : m_Lock(iKey.m_Transport ? iKey.m_Lock : nullptr) {
        LibraryWaitClock clock;
        m_Held = m_Lock && sys::AcquireNamedLock(m_Lock, kLockTimeoutMs, &clock) == sys::WaitResult::Signaled;
    }
    ~Locked() {
        // A lock that timed out belongs to someone else and must not be released here.
        if (m_Held)
            sys::ReleaseNamedLock(m_Lock);
    }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

    bool Held() const { return m_Held; }

private:
    sys::NamedLock *m_Lock;
    bool m_Held = false;
};

USBKEYException::USBKEYException(const char *iOperation)
    : m_What(std::string("USBKEY::") + iOperation + "() FAILED") {
    LogMessage(kLogError, "%s", m_What.c_str());
}

USBKEY::USBKEY() = default;

USBKEY::~USBKEY() {
    sys::DestroyNamedLock(m_Lock);
}

bool USBKEY::Init() {
    ControllerTrace trace("USBKEY::Init()");
    // Transport and lock are tested separately, so the second Init, on the reader thread, keeps
    // what exists and only retries a lock that could not be made. The backend stays as first
    // chosen for the life of the object.
    if (!m_Transport) {
        m_Configuration = ReadControllerConfiguration();
        m_Backend = DriveTransportAvailable(m_Configuration) ? kDriveBackend : kHubBackend;
        m_Transport = m_Backend == kDriveBackend ? CreateDriveTransport(m_Configuration)
                                                 : CreateHubTransport(m_Configuration);
    }
    if (!m_Lock)
        m_Lock = sys::CreateNamedLock(kLockName);
    return m_Lock != nullptr;
}

bool USBKEY::CheckDevice() {
    ControllerTrace trace("USBKEY::CheckDevice()");
    bool found = false;
    {
        // The inner block gives the lock back before the result is traced.
        Locked lock(*this);
        if (lock.Held()) {
            ControllerSleep(5);
            found = m_Transport->Search();
        }
    }
    trace.Close("USBKEY::CheckDevice() %s", found ? "TRUE" : "FALSE");
    return found;
}

void USBKEY::ReadData(void *oBuffer, uint32_t iAddress, uint32_t iLength) {
    ControllerTrace trace("USBKEY::ReadData(%p, %d ,%d)", oBuffer, int(iAddress), int(iLength));
    const uint32_t length = std::min(iLength, kMaxRead);
    // The device's addresses are 16 bits wide.
    bool read = false;
    // The sum is taken in 64 bits so that a large address cannot wrap past the test. A read may
    // end exactly at the top: 65280 + 256 = 65536 passes, 65281 + 256 does not.
    if (oBuffer && uint64_t(iAddress) + length <= 0x10000) {
        Locked lock(*this);
        auto *buffer = static_cast<uint8_t *>(oBuffer);
        const auto address = uint16_t(iAddress);
        // The order matters: without the lock neither Read nor Search runs, and the search comes
        // only after a failed read, to find the device again before the one retry. Both attempts
        // share one hold of the lock, so no other user of it gets in between.
        read = lock.Held() && (m_Transport->Read(buffer, address, length) ||
                               (m_Transport->Search() && m_Transport->Read(buffer, address, length)));
    }
    if (!read)
        throw USBKEYException("ReadData");
}

void USBKEY::GetVIDPID(uint16_t *oVendor, uint16_t *oProduct) {
    ControllerTrace trace("USBKEY::GetVIDPID(%p, %p)", static_cast<void *>(oVendor),
                          static_cast<void *>(oProduct));
    bool read = false;
    if (oVendor && oProduct) {
        Locked lock(*this);
        // Unlike ReadData, this makes a single attempt; a null output pointer ends in the same
        // exception as a failed read.
        read = lock.Held() && m_Transport->GetIds(*oVendor, *oProduct);
    }
    if (!read)
        throw USBKEYException("GetVIDPID");
}

} // namespace ctl
