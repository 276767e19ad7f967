/*
 * Turns the device operations of USBKEY into the plain results the reader thread works with.
 * Exceptions from the lower layer end here, as kOtherDevice or as a failed read. The factory at
 * the end decides which device class a library that opens will get.
 */
#include "player/controller/MertolUSBKEY.h"

#include "player/controller/ControllerClock.h"
#include "player/controller/ControllerLog.h"

namespace ctl {

namespace {

constexpr uint32_t kSlowReadMs = 50;

MertolUSBKEY *CreateDefault() {
    return new MertolUSBKEY;
}

MertolUSBKEYFactory g_Factory = CreateDefault;

} // namespace

bool MertolUSBKEY::Init() {
    return m_Key.Init();
}

int32_t MertolUSBKEY::CheckPresence() {
    if (!m_Key.CheckDevice())
        return kNoController;
    uint16_t vendor = 0, product = 0;
    try {
        m_Key.GetVIDPID(&vendor, &product);
    } catch (const USBKEYException &) {
        // Something answered the search but could not be identified, so it is reported as another
        // device, not as none.
        return kOtherDevice;
    }
    LogMessage(kLogDebug, "VID = %x, PID = %x", vendor, product);
    const std::optional<usb::DeviceIds> &expected = m_Key.Configuration().expected;
    // Without configured expected identifiers no device counts as the controller, whatever it
    // reports.
    if (expected && *expected == usb::DeviceIds{vendor, product})
        return kControllerPresent;
    LogMessage(kLogError, "Invalid VID/PID (%04x,%04x)", vendor, product);
    return kOtherDevice;
}

bool MertolUSBKEY::ReadSample(uint8_t oSample[4]) {
    const uint32_t start = Timer::Microseconds();
    try {
        m_Key.ReadData(oSample, kSampleAddress, 4);
    } catch (const USBKEYException &) {
        return false;
    }
    // Covers the wait for the device lock and a possible second attempt as well as the transfer.
    // The division truncates, so logging starts at 51 full milliseconds.
    const uint32_t took = (Timer::Microseconds() - start) / 1000;
    if (took > kSlowReadMs)
        LogMessage(kLogError, "USBKEY::ReadData() took longer than 50ms to complete (~%d ms)", int(took));
    return true;
}

MertolUSBKEYFactory SetMertolUSBKEYFactory(MertolUSBKEYFactory iFactory) {
    MertolUSBKEYFactory previous = g_Factory;
    g_Factory = iFactory ? iFactory : CreateDefault;
    return previous;
}

MertolUSBKEY *CreateMertolUSBKEY() {
    return g_Factory();
}

} // namespace ctl
