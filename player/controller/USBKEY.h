#pragma once
// The controller's device operations: finding it, reading its identifiers
// and reading its memory, through one of two transports chosen at the first
// Init: SCSI commands to its drive, when its SCSI generic node opens
// read-write, else vendor requests on its control endpoint. Every operation
// first takes the named lock that serialises the device across the threads
// and processes of the user, and fails when it cannot within 5 seconds.

#include "player/controller/ControllerConfiguration.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace sys {
struct NamedLock;
}

namespace ctl {

class USBKEYTransport;

// A failed device operation. Making one logs "USBKEY::<operation>() FAILED"
// at ERROR. It never leaves the controller library.
class USBKEYException : public std::exception {
public:
    explicit USBKEYException(const char *iOperation);
    const char *what() const noexcept override { return m_What.c_str(); }

private:
    std::string m_What;
};

class USBKEY {
public:
    // The lock every user of the device takes.
    static constexpr const char *kLockName = "{D6074143-EB5E-4795-90BC-4436C2B9E215}";
    static constexpr uint32_t kLockTimeoutMs = 5000;
    // Reads are cut to this many bytes.
    static constexpr uint32_t kMaxRead = 256;

    enum Backend { kDriveBackend = 0, kHubBackend = 1 };

    USBKEY();
    virtual ~USBKEY();
    USBKEY(const USBKEY &) = delete;
    USBKEY &operator=(const USBKEY &) = delete;

    // Reads the configuration, chooses the transport and makes the lock, the
    // first time; true when the lock exists.
    bool Init();
    // Looks for the device afresh; true when one answers.
    bool CheckDevice();
    // Reads at most kMaxRead bytes of the device's memory; a failed read
    // looks for the device again and reads once more. Throws USBKEYException.
    void ReadData(void *oBuffer, uint32_t iAddress, uint32_t iLength);
    // The device's identifiers. Throws USBKEYException.
    void GetVIDPID(uint16_t *oVendor, uint16_t *oProduct);

    const ControllerConfiguration &Configuration() const { return m_Configuration; }
    Backend CurrentBackend() const { return m_Backend; }

private:
    class Locked;

    ControllerConfiguration m_Configuration;
    Backend m_Backend = kHubBackend;
    std::unique_ptr<USBKEYTransport> m_Transport;
    sys::NamedLock *m_Lock = nullptr;
};

} // namespace ctl
