#pragma once
// The controller device as the reader sees it: preparing the transport,
// testing whether the controller is there, and reading its 4-byte input
// sample, over the device operations of USBKEY.

#include "player/controller/USBKEY.h"

#include <cstdint>

namespace ctl {

// What the presence test finds.
enum : int32_t {
    kNoController = 0,
    kControllerPresent = 1, // a controller with the expected identifiers
    kOtherDevice = 2,       // a device with other identifiers
};

class MertolUSBKEY {
public:
    // Where the controller keeps its input sample.
    static constexpr uint32_t kSampleAddress = 384;

    MertolUSBKEY() = default;
    virtual ~MertolUSBKEY() = default;
    MertolUSBKEY(const MertolUSBKEY &) = delete;
    MertolUSBKEY &operator=(const MertolUSBKEY &) = delete;

    // Prepares the transport; false when it cannot be used. Called once when
    // the library opens and again on the reader thread.
    virtual bool Init();
    // kNoController, kControllerPresent or kOtherDevice.
    virtual int32_t CheckPresence();
    // The input sample (switches 0-7, switches 8-15, stick vertical, stick
    // horizontal); false when the read failed. A read slower than 50 ms is logged.
    virtual bool ReadSample(uint8_t oSample[4]);

private:
    USBKEY m_Key;
};

// Makes the device of a library that opens. Tests put a factory of scripted
// devices in place; null restores the default. Returns the factory it replaces.
typedef MertolUSBKEY *(*MertolUSBKEYFactory)();
MertolUSBKEYFactory SetMertolUSBKEYFactory(MertolUSBKEYFactory iFactory);
MertolUSBKEY *CreateMertolUSBKEY();

} // namespace ctl
