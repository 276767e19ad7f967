#pragma once
// The two ways to the controller's memory, behind the USBKEY operations
// (which hold the device lock while they call these).

#include "player/controller/ControllerConfiguration.h"

#include <cstdint>
#include <memory>

namespace ctl {

class USBKEYTransport {
public:
    virtual ~USBKEYTransport() = default;
    // Forgets the device found before and looks for it again; true when one answers.
    virtual bool Search() = 0;
    // At most USBKEY::kMaxRead bytes, from the device found last.
    virtual bool Read(uint8_t *oBuffer, uint16_t iAddress, uint32_t iLength) = 0;
    virtual bool GetIds(uint16_t &oVendor, uint16_t &oProduct) = 0;
};

// True when the SCSI generic node of an accepted device opens read-write.
bool DriveTransportAvailable(const ControllerConfiguration &iConfiguration);
// SCSI vendor commands to the device's drive.
std::unique_ptr<USBKEYTransport> CreateDriveTransport(const ControllerConfiguration &iConfiguration);
// Vendor requests through the device's control endpoint.
std::unique_ptr<USBKEYTransport> CreateHubTransport(const ControllerConfiguration &iConfiguration);

} // namespace ctl
