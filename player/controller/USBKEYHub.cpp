// The hub transport: vendor requests to the controller's control endpoint,
// as string-descriptor requests. Every operation opens with request 128 and
// closes with request 142.

#include "player/controller/USBKEY.h"
#include "player/controller/USBKEYTransport.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace ctl {

namespace {

constexpr uint8_t kOpenRequest = 128;
constexpr uint8_t kReadMemoryRequest = 140;
constexpr uint8_t kCloseRequest = 142;
constexpr uint32_t kPiece = 60;

// The device's answer to request 128: two bytes, neither left as preset nor zero.
bool Open(usb::Device *iDevice) {
    uint8_t reply[2] = {0xFF, 0xFF};
    return usb::VendorRequest(iDevice, kOpenRequest, 0, reply, sizeof reply) == 2 && reply[0] != 0 &&
           reply[0] != 0xFF && reply[1] != 0xFF;
}

void Close(usb::Device *iDevice) {
    usb::VendorRequest(iDevice, kCloseRequest, 0, nullptr, 0);
}

// The device takes the address low byte first.
uint16_t Swapped(uint32_t iAddress) {
    return uint16_t((iAddress & 0xFF) << 8 | (iAddress >> 8 & 0xFF));
}

bool ReadPiece(usb::Device *iDevice, uint32_t iAddress, uint8_t *oData, uint32_t iLength) {
    return usb::VendorRequest(iDevice, kReadMemoryRequest, Swapped(iAddress), oData, uint16_t(iLength)) ==
           int(iLength);
}

class HubTransport : public USBKEYTransport {
public:
    explicit HubTransport(const ControllerConfiguration &iConfiguration) : m_Configuration(iConfiguration) {}
    ~HubTransport() override { Clear(); }

    bool Search() override {
        std::lock_guard<std::mutex> lock(m_Lock);
        Clear();
        for (const usb::FoundDevice &found : usb::ListDevices()) {
            if (!m_Configuration.IsAccepted(found.ids))
                continue;
            usb::Device *device = usb::OpenDevice(found);
            const bool answers = device && Open(device);
            if (device)
                Close(device);
            if (answers)
                m_Devices.push_back(Found{device, found});
            else
                usb::CloseDevice(device);
        }
        m_Current = m_Devices.empty() ? -1 : 0;
        return m_Current >= 0;
    }

    bool Read(uint8_t *oBuffer, uint16_t iAddress, uint32_t iLength) override {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Current < 0)
            return false;
        usb::Device *device = m_Devices[m_Current].device;
        const uint32_t even = (iLength + 1) & ~1u;
        bool read = Open(device);
        if (even < 64) {
            read = read && ReadPiece(device, iAddress, m_Scratch, even);
        } else {
            for (uint32_t offset = 0; read && offset < even; offset += kPiece)
                read =
                    ReadPiece(device, iAddress + offset, m_Scratch + offset, std::min(kPiece, even - offset));
        }
        Close(device);
        if (read)
            memcpy(oBuffer, m_Scratch, iLength);
        return read;
    }

    bool GetIds(uint16_t &oVendor, uint16_t &oProduct) override {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Devices.empty())
            return false;
        oVendor = m_Devices[0].found.ids.vendor;
        oProduct = m_Devices[0].found.ids.product;
        return true;
    }

private:
    struct Found {
        usb::Device *device;
        usb::FoundDevice found;
    };

    void Clear() {
        for (const Found &found : m_Devices)
            usb::CloseDevice(found.device);
        m_Devices.clear();
        m_Current = -1;
    }

    const ControllerConfiguration m_Configuration;
    // Guards the device list.
    std::mutex m_Lock;
    std::vector<Found> m_Devices;
    int m_Current = -1;
    uint8_t m_Scratch[USBKEY::kMaxRead];
};

} // namespace

std::unique_ptr<USBKEYTransport> CreateHubTransport(const ControllerConfiguration &iConfiguration) {
    return std::make_unique<HubTransport>(iConfiguration);
}

} // namespace ctl
