/*
 * Checks which SCSI generic nodes the system back end accepts as USB drives, using a made-up sysfs
 * tree in place of the machine's own. The fixture writes the id files, links each node into the
 * tree and points the back end's sysfs root at it. That root is shared by the whole process, so it
 * is set back to /sys after each test.
 */
#include "platform/testing/ScratchFolder.h"
#include "platform/usb/usb_internal.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A sysfs tree of a test's own: SCSI generic nodes under a USB stick, under
// another USB device, under a SATA disk, and a USB serial port whose device
// number is listed among them.
class SgNodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string usb = "devices/pci0000:00/usb1/1-1";
        m_Root.Write(usb + "/idVendor", "abcd\n");
        m_Root.Write(usb + "/idProduct", "0001\n");
        m_Root.Write(usb + "/busnum", "1\n");
        const std::string other = "devices/pci0000:00/usb1/1-2";
        m_Root.Write(other + "/idVendor", "abcd\n");
        m_Root.Write(other + "/idProduct", "0002\n");
        m_Root.Write(other + "/busnum", "1\n");
        // This is vendor, not idVendor: sg1 has this file above it but no USB ids.
        m_Root.Write("devices/pci0000:00/vendor", "0x8086\n");
        Node("sg0", "21:0", usb + "/1-1:1.0/host0/target0:0:0/0:0:0:0/scsi_generic/sg0");
        Node("sg1", "21:1", "devices/pci0000:00/ata1/host1/target1:0:0/1:0:0:0/scsi_generic/sg1");
        Node("sg2", "21:2", other + "/1-2:1.0/host2/target2:0:0/2:0:0:0/scsi_generic/sg2");
        // Belongs to the same USB device as sg0 and is listed beside it, but its folder is that of
        // a serial port. Matching ids alone must not make it a drive.
        Node("sg3", "21:3", usb + "/1-1:1.1/tty/ttyUSB0");
        usb::internal::SetSysfsRoot(m_Root.Path());
    }
    void TearDown() override { usb::internal::SetSysfsRoot("/sys"); }

    // Writes the number file, which also makes the device folder, then links to that folder twice
    // as sysfs does: by name under class/scsi_generic and by number under dev/char.
    void Node(const std::string &name, const std::string &number, const std::string &folder) {
        m_Root.Write(folder + "/dev", number + "\n");
        fs::create_directories(m_Root / "class/scsi_generic");
        fs::create_directories(m_Root / "dev/char");
        fs::create_symlink(m_Root / folder, m_Root / ("class/scsi_generic/" + name));
        fs::create_symlink(m_Root / folder, m_Root / ("dev/char/" + number));
    }

    static std::vector<std::string> Paths(usb::DeviceIds ids) {
        std::vector<std::string> paths;
        for (const usb::DriveNode &node : usb::internal::SgFindDrives(ids)) {
            EXPECT_EQ(node.ids, ids);
            paths.push_back(node.path);
        }
        return paths;
    }

    // Removed only after TearDown has pointed the back end away from it.
    ScratchFolder m_Root;
};

TEST_F(SgNodesTest, OnlyNodesOfUsbDevicesWithTheIdsAreFound) {
    EXPECT_EQ(Paths({0xABCD, 0x0001}), std::vector<std::string>{"/dev/sg0"});
    // Both sticks share a vendor, so the product id alone tells sg2 from sg0.
    EXPECT_EQ(Paths({0xABCD, 0x0002}), std::vector<std::string>{"/dev/sg2"});
    EXPECT_TRUE(Paths({0x8086, 0x0000}).empty()) << "a disk that is no USB device";
    EXPECT_TRUE(Paths({0x1234, 0x0001}).empty());
}

TEST_F(SgNodesTest, AnOpenNodeMustStillBeTheOneFound) {
    // /dev/null is a character device, but not the one the tree names.
    EXPECT_FALSE(usb::OpenDrive(usb::DriveNode{"/dev/null", {0xABCD, 0x0001}}));
    // This path exists but is a regular file, not a device.
    EXPECT_FALSE(
        usb::OpenDrive(usb::DriveNode{m_Root / "devices/pci0000:00/usb1/1-1/idVendor", {0xABCD, 0x0001}}));
}

} // namespace
