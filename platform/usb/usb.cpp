// The back end chosen, and the handles both back ends share.

#include "platform/usb/usb_internal.h"

#include <atomic>

namespace usb {

namespace {

// Atomic, so threads may read it while another selects. Relaxed order is enough because no other
// data is published through it.
std::atomic<Backend> g_Backend{Backend::System};

bool Headless() {
    return CurrentBackend() == Backend::Headless;
}

} // namespace

void SelectBackend(Backend backend) {
    g_Backend.store(backend, std::memory_order_relaxed);
}

Backend CurrentBackend() {
    return g_Backend.load(std::memory_order_relaxed);
}

// Searching involves no handle, so it follows whichever back end is selected at the time of the
// call.
std::vector<DriveNode> FindDrives(DeviceIds ids) {
    return Headless() ? internal::SimFindDrives(ids) : internal::SgFindDrives(ids);
}

Drive *OpenDrive(const DriveNode &node) {
    auto *drive = new Drive;
    // The back end is read once and kept in the handle. Later commands and the close go to the one
    // that opened it, even if SelectBackend is called in between.
    drive->backend = CurrentBackend();
    const bool opened = drive->backend == Backend::Headless ? internal::SimOpenDrive(node, *drive)
                                                            : internal::SgOpen(node, *drive);
    if (opened)
        return drive;
    // SgClose is not run for a drive that failed to open; only the handle is freed.
    delete drive;
    return nullptr;
}

void CloseDrive(Drive *drive) {
    if (!drive)
        return;
    // A simulated drive has nothing to release beyond the handle itself.
    if (drive->backend == Backend::System)
        internal::SgClose(*drive);
    delete drive;
}

bool SendCommand(Drive *drive, const std::array<uint8_t, kCommandLength> &command, bool dataIn, uint8_t *data,
                 uint32_t length) {
    // A null buffer is accepted only with length 0, for a command that carries no data.
    if (!drive || (length && !data))
        return false;
    return drive->backend == Backend::Headless ? internal::SimCommand(*drive, command, dataIn, data, length)
                                               : internal::SgCommand(*drive, command, dataIn, data, length);
}

std::vector<FoundDevice> ListDevices() {
    return Headless() ? internal::SimList() : internal::LibusbList();
}

Device *OpenDevice(const FoundDevice &found) {
    auto *device = new Device;
    // Kept in the handle for the same reason as in OpenDrive.
    device->backend = CurrentBackend();
    const bool opened = device->backend == Backend::Headless ? internal::SimOpenDevice(found, *device)
                                                             : internal::LibusbOpen(found, *device);
    if (opened)
        return device;
    delete device;
    return nullptr;
}

void CloseDevice(Device *device) {
    if (!device)
        return;
    if (device->backend == Backend::System)
        internal::LibusbClose(*device);
    delete device;
}

// Gives the number of bytes transferred, which may be 0. Bad arguments give -1 before either back
// end is called, the same value as a failed request.
int VendorRequest(Device *device, uint8_t code, uint16_t index, uint8_t *data, uint16_t length) {
    if (!device || (length && !data))
        return -1;
    return device->backend == Backend::Headless ? internal::SimRequest(*device, code, index, data, length)
                                                : internal::LibusbRequest(*device, code, index, data, length);
}

} // namespace usb
