// The hub form on Linux: control transfers through libusb. The vendor
// requests travel as standard string-descriptor requests to the device, so
// no interface has to be claimed from the driver that holds it.

#include "platform/usb/usb_internal.h"

#include <libusb-1.0/libusb.h>
#include <mutex>

namespace usb::internal {

namespace {

constexpr uint8_t kRequestTypeIn = 0x80; // device to host, standard, device
constexpr uint8_t kGetDescriptor = 6;
constexpr uint16_t kStringDescriptor = 0x300;

// One context for the process, made at first use.
libusb_context *Context() {
    static std::once_flag once;
    static libusb_context *context = nullptr;
    std::call_once(once, [] {
        if (libusb_init(&context) != 0)
            context = nullptr;
    });
    return context;
}

bool Describe(libusb_device *device, FoundDevice &found) {
    libusb_device_descriptor descriptor;
    if (libusb_get_device_descriptor(device, &descriptor) != 0)
        return false;
    found.ids = DeviceIds{descriptor.idVendor, descriptor.idProduct};
    found.bus = libusb_get_bus_number(device);
    found.port = libusb_get_port_number(device);
    found.address = libusb_get_device_address(device);
    return true;
}

} // namespace

std::vector<FoundDevice> LibusbList() {
    std::vector<FoundDevice> devices;
    libusb_device **list = nullptr;
    libusb_context *context = Context();
    if (!context)
        return devices;
    const ssize_t count = libusb_get_device_list(context, &list);
    for (ssize_t i = 0; i < count; ++i) {
        FoundDevice found;
        if (Describe(list[i], found))
            devices.push_back(found);
    }
    if (list)
        libusb_free_device_list(list, 1);
    return devices;
}

bool LibusbOpen(const FoundDevice &found, Device &device) {
    libusb_device **list = nullptr;
    libusb_context *context = Context();
    if (!context)
        return false;
    const ssize_t count = libusb_get_device_list(context, &list);
    libusb_device_handle *handle = nullptr;
    for (ssize_t i = 0; i < count && !handle; ++i) {
        FoundDevice candidate;
        // The address is only reused after the device has gone: bus, address
        // and identifiers name the device that was listed.
        if (Describe(list[i], candidate) && candidate.bus == found.bus &&
            candidate.address == found.address && candidate.ids == found.ids &&
            libusb_open(list[i], &handle) != 0)
            handle = nullptr;
    }
    if (list)
        libusb_free_device_list(list, 1);
    device.handle = handle;
    return handle != nullptr;
}

void LibusbClose(Device &device) {
    if (device.handle)
        libusb_close(static_cast<libusb_device_handle *>(device.handle));
    device.handle = nullptr;
}

int LibusbRequest(Device &device, uint8_t code, uint16_t index, uint8_t *data, uint16_t length) {
    const int received = libusb_control_transfer(
        static_cast<libusb_device_handle *>(device.handle), kRequestTypeIn, kGetDescriptor,
        uint16_t(kStringDescriptor + code), index, data, length, kTimeoutMs);
    return received < 0 ? -1 : received;
}

} // namespace usb::internal
