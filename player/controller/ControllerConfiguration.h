#pragma once
// What identifies the game's controller. None of it is known in advance: the
// values are read from HKEY_CURRENT_USER "SOFTWARE\Wexa", and while they are
// missing no device is taken for the controller and the game runs without one.
//
// Values (4-byte numbers; an identifier above 0xFFFF counts as missing):
//   "ControllerVendorId", "ControllerProductId"  the controller's identifiers
//   "AcceptedDevice1" … "AcceptedDevice3"        devices looked for, each
//                                                vendor << 16 | product
//   "ChipVendorId0A50"                           the vendor of chip 0x0A50
//   "ChipProductId511A", "ChipProductId522A",    the product of those chips
//   "ChipProductId533A"                          (when their block says none)

#include "platform/usb/usb.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ctl {

struct ControllerConfiguration {
    std::optional<usb::DeviceIds> expected;
    // The devices the transport looks for, at most three.
    std::vector<usb::DeviceIds> accepted;
    std::optional<uint16_t> vendor0A50;
    std::optional<uint16_t> product511A;
    std::optional<uint16_t> product522A;
    std::optional<uint16_t> product533A;

    bool IsAccepted(usb::DeviceIds iIds) const;
};

ControllerConfiguration ReadControllerConfiguration();

} // namespace ctl
