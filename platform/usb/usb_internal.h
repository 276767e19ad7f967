#pragma once
// Shared by the back-end files of the USB module; not part of its interface.

#include "platform/usb/usb.h"

namespace usb {

// A handle remembers the back end that made it, so that a change of back end
// never hands one back end another's handle.
struct Drive {
    Backend backend = Backend::System;
    int fd = -1;
    uint32_t generation = 0; // headless: the plug-in it was opened under
};

struct Device {
    Backend backend = Backend::System;
    void *handle = nullptr; // libusb's device handle
    uint32_t generation = 0;
};

namespace internal {

// Where the drive form reads sysfs: "/sys", or a tree made by a test.
void SetSysfsRoot(const std::string &root);
std::vector<DriveNode> SgFindDrives(DeviceIds ids);
bool SgOpen(const DriveNode &node, Drive &drive);
void SgClose(Drive &drive);
bool SgCommand(Drive &drive, const std::array<uint8_t, kCommandLength> &command, bool dataIn, uint8_t *data,
               uint32_t length);

std::vector<FoundDevice> LibusbList();
bool LibusbOpen(const FoundDevice &found, Device &device);
void LibusbClose(Device &device);
int LibusbRequest(Device &device, uint8_t code, uint16_t index, uint8_t *data, uint16_t length);

std::vector<DriveNode> SimFindDrives(DeviceIds ids);
bool SimOpenDrive(const DriveNode &node, Drive &drive);
bool SimCommand(Drive &drive, const std::array<uint8_t, kCommandLength> &command, bool dataIn, uint8_t *data,
                uint32_t length);
std::vector<FoundDevice> SimList();
bool SimOpenDevice(const FoundDevice &found, Device &device);
int SimRequest(Device &device, uint8_t code, uint16_t index, uint8_t *data, uint16_t length);

} // namespace internal

} // namespace usb
