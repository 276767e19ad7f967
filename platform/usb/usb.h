#pragma once
// The USB devices the game's controller is reached through, in two wire
// forms: vendor SCSI commands sent to the device's SCSI generic node (SG_IO,
// usb_sg.cpp), and vendor requests sent as string-descriptor requests on the
// device's control endpoint (libusb, usb_libusb.cpp). The headless back end
// (usb_headless.cpp) answers both forms from one simulated controller, for
// tests. The back end is chosen once at start-up with SelectBackend.
//
// Nothing here decides which device is the controller: callers name the
// vendor and product identifiers they accept, and a SCSI node is only ever
// opened when it belongs to a USB device with those identifiers.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace usb {

enum class Backend { System, Headless };

void SelectBackend(Backend backend);
Backend CurrentBackend();

struct DeviceIds {
    uint16_t vendor = 0;
    uint16_t product = 0;
    bool operator==(const DeviceIds &) const = default;
};

// Every transfer gives up after this long.
constexpr uint32_t kTimeoutMs = 4000;

// ---------------------------------------------------------------------------
// Drive form: SCSI commands through the SCSI generic node of a USB device

struct DriveNode {
    std::string path; // the node, such as /dev/sg2
    DeviceIds ids;
};

// The SCSI generic nodes of the USB devices with those identifiers.
std::vector<DriveNode> FindDrives(DeviceIds ids);

struct Drive;

// Opens the node read-write; null when it cannot be opened so, or when the
// node is no longer the one that was found.
Drive *OpenDrive(const DriveNode &node);
void CloseDrive(Drive *drive);

constexpr uint32_t kCommandLength = 16;
constexpr uint32_t kSenseLength = 24;

// Sends one 16-byte command with its data (read from the device when dataIn,
// else written to it). True when the transfer and the SCSI, host and driver
// status all report success.
bool SendCommand(Drive *drive, const std::array<uint8_t, kCommandLength> &command, bool dataIn, uint8_t *data,
                 uint32_t length);

// ---------------------------------------------------------------------------
// Hub form: vendor requests tunnelled as string-descriptor requests

struct FoundDevice {
    DeviceIds ids;
    uint8_t bus = 0;
    uint8_t port = 0;    // the port of its hub it hangs on
    uint8_t address = 0; // the address on its bus
};

// Every USB device attached, with its identifiers.
std::vector<FoundDevice> ListDevices();

struct Device;

Device *OpenDevice(const FoundDevice &found);
void CloseDevice(Device *device);

// A control transfer in: request type 0x80, GET_DESCRIPTOR (6), value
// 0x300 + code (a string descriptor), the index, up to `length` bytes.
// The number of bytes received, or -1 when the transfer failed.
int VendorRequest(Device *device, uint8_t code, uint16_t index, uint8_t *data, uint16_t length);

// ---------------------------------------------------------------------------
// The simulated controller of the headless back end

namespace sim {

// Its memory: the identifier block at 0, a second block at 128 and the input
// sample at 384; 64 KiB, zeros at first.
constexpr uint32_t kMemorySize = 0x10000;
constexpr uint16_t kSampleAddress = 384;

// One request that reached the simulated controller, in its wire form.
struct Request {
    enum class Form { Drive, Hub };
    Form form = Form::Drive;
    // Drive form: the command and the direction of its data.
    std::array<uint8_t, kCommandLength> command{};
    bool dataIn = false;
    // Hub form: the setup packet.
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    // Bytes asked for (both forms).
    uint32_t length = 0;
};

// Unplugged, identifiers 0, no drive access, answering, memory all zeros,
// no scripted samples, no failures, an empty log and no hook.
void Reset();
void SetIds(DeviceIds ids);
// Plugged in or not: an unplugged controller is neither listed nor found,
// and the requests of handles still open fail.
void SetPresent(bool present);
// Whether its SCSI generic node opens read-write (as a udev rule grants).
void SetDriveAccess(bool access);
// The two bytes its probe (vendor command 0xF6, hub request 128) answers;
// a controller that does not answer leaves the caller's buffer as it was.
void SetProbeReply(uint8_t first, uint8_t second);
void SetAnswers(bool answers);
void WriteMemory(uint16_t address, const std::vector<uint8_t> &bytes);
// Each read that covers the sample takes the next of these into memory
// first; once the script has run out, memory keeps the last.
void PushSample(const std::array<uint8_t, 4> &sample, int times = 1);
// The next `count` memory reads fail, in either form.
void FailReads(int count);
// Called (on the requesting thread) as each request arrives.
typedef void (*RequestHook)(const Request &request, void *context);
void SetRequestHook(RequestHook hook, void *context);
// The requests so far, oldest first; taking them empties the log.
std::vector<Request> TakeRequests();

} // namespace sim

} // namespace usb
