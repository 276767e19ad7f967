// The drive transport: vendor SCSI commands (0xF6) to the controller's
// drive. Only the SCSI generic nodes of USB devices with accepted
// identifiers are ever opened, so no other disk receives the command.

#include "player/controller/USBKEY.h"
#include "player/controller/USBKEYTransport.h"

#include <array>
#include <cstring>

namespace ctl {

namespace {

using Command = std::array<uint8_t, usb::kCommandLength>;

constexpr uint8_t kVendorCommand = 0xF6;
constexpr uint8_t kReadMemory = 0x0C;
constexpr uint16_t kIdentifierBlock = 0;
constexpr uint16_t kSecondBlock = 128;
constexpr uint8_t kSecondBlockHasProduct = 0x40;

uint16_t BigEndian(const uint8_t *iBytes) {
    return uint16_t(iBytes[0] << 8 | iBytes[1]);
}

// Sent lengths: even below 64 bytes, whole 64-byte pieces above.
uint32_t SentLength(uint32_t iLength) {
    // Examples: 4 stays 4, 5 becomes 6, 63 becomes 64 and 65 becomes 128.
    return iLength < 64 ? (iLength + 1) & ~1u : (iLength + 63) & ~63u;
}

// The device answers its probe with two bytes; a reply left as it was
// preset, or zero, is no answer.
bool Answers(usb::Drive *iDrive) {
    // The remaining command bytes are zero. In the reply a zero counts as no answer only in the
    // first byte; the second may be zero.
    const Command probe = {kVendorCommand};
    uint8_t reply[2] = {0xFE, 0xFE};
    return usb::SendCommand(iDrive, probe, true, reply, sizeof reply) && reply[0] != 0 && reply[0] != 0xFE &&
           reply[1] != 0xFE;
}

// Keeps at most one drive open, the one that last answered a search. Read and GetIds fail until
// Search has succeeded. It does no locking itself: USBKEY calls it with the device lock held.
class DriveTransport : public USBKEYTransport {
public:
    explicit DriveTransport(const ControllerConfiguration &iConfiguration)
        : m_Configuration(iConfiguration) {}
    ~DriveTransport() override { Close(); }

    bool Search() override {
        // The old handle goes first, so a search after a failed read opens the node afresh. If
        // nothing answers, the transport is left without a drive.
        Close();
        for (const usb::DeviceIds &ids : m_Configuration.accepted)
            for (const usb::DriveNode &node : usb::FindDrives(ids)) {
                usb::Drive *drive = usb::OpenDrive(node);
                if (drive && Answers(drive)) {
                    m_Drive = drive;
                    return true;
                }
                usb::CloseDrive(drive);
            }
        return false;
    }

    bool Read(uint8_t *oBuffer, uint16_t iAddress, uint32_t iLength) override {
        if (!m_Drive)
            return false;
        const uint32_t sent = SentLength(iLength);
        // Address and length go high byte first. The input sample, 4 bytes at 384 (0x0180), gives
        // F6 0C 00 01 80 00 04.
        const Command command = {kVendorCommand,         kReadMemory,       0,
                                 uint8_t(iAddress >> 8), uint8_t(iAddress), uint8_t(sent >> 8),
                                 uint8_t(sent)};
        // A rounded length can exceed the caller's buffer, so such a read goes through the scratch
        // buffer and only the requested bytes are copied out. The scratch buffer suffices because
        // USBKEY cuts reads to 256 bytes, which rounding does not raise.
        uint8_t *target = sent == iLength ? oBuffer : m_Scratch;
        if (!usb::SendCommand(m_Drive, command, true, target, sent))
            return false;
        if (target != oBuffer)
            memcpy(oBuffer, m_Scratch, iLength);
        return true;
    }

    bool GetIds(uint16_t &oVendor, uint16_t &oProduct) override {
        uint8_t block[6];
        if (!Read(block, kIdentifierBlock, sizeof block))
            return false;
        // The first block holds three big-endian words: the chip, then by default the vendor and
        // the product. They are copied out here because the second block is read into the same
        // buffer.
        const uint16_t chip = BigEndian(block);
        const uint16_t first = BigEndian(block + 2);
        std::optional<uint16_t> vendor = first, product = BigEndian(block + 4);
        switch (chip) {
        case 0x0A50:
            // For this chip the second word is the product, and the vendor comes from the
            // configuration.
            vendor = m_Configuration.vendor0A50;
            product = first;
            break;
        case 0x511A:
            product = m_Configuration.product511A;
            break;
        case 0x522A:
        case 0x533A:
            if (!Read(block, kSecondBlock, sizeof block))
                return false;
            // The flag in the second block says whether it carries a product of its own; otherwise
            // the configured one for the chip is used, which may be unset and then fails the test
            // below.
            product = (block[0] & kSecondBlockHasProduct) ? BigEndian(block + 2)
                      : chip == 0x522A                    ? m_Configuration.product522A
                                                          : m_Configuration.product533A;
            break;
        default:
            break;
        }
        // A chip whose fixed identifier is not configured cannot be identified.
        if (!vendor || !product)
            return false;
        oVendor = *vendor;
        oProduct = *product;
        return true;
    }

private:
    void Close() {
        usb::CloseDrive(m_Drive);
        // Cleared so that a later Close does not close the same handle again and Read sees that no
        // drive is open.
        m_Drive = nullptr;
    }

    const ControllerConfiguration m_Configuration;
    usb::Drive *m_Drive = nullptr;
    // Rounded reads land here first.
    uint8_t m_Scratch[USBKEY::kMaxRead];
};

} // namespace

// Only tests that a node of an accepted device can be opened; no command is sent, so a true result
// does not mean that the device will answer Search.
bool DriveTransportAvailable(const ControllerConfiguration &iConfiguration) {
    for (const usb::DeviceIds &ids : iConfiguration.accepted)
        for (const usb::DriveNode &node : usb::FindDrives(ids))
            if (usb::Drive *drive = usb::OpenDrive(node)) {
                usb::CloseDrive(drive);
                return true;
            }
    return false;
}

std::unique_ptr<USBKEYTransport> CreateDriveTransport(const ControllerConfiguration &iConfiguration) {
    return std::make_unique<DriveTransport>(iConfiguration);
}

} // namespace ctl
