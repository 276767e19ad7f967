/*
 * Runs the public usb calls against the simulated controller, so no hardware is needed. Each test
 * scripts the simulator, opens handles, sends commands or requests, and may then take the log to
 * see what reached the controller. The chosen back end and the simulator's state outlive a test,
 * so the fixture resets both before and after.
 */
#include "platform/usb/usb.h"

#include <gtest/gtest.h>

namespace {

constexpr usb::DeviceIds kIds{0x1234, 0x5678};

class SimulatedControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        usb::SelectBackend(usb::Backend::Headless);
        usb::sim::Reset();
        usb::sim::SetIds(kIds);
        usb::sim::SetPresent(true);
        usb::sim::WriteMemory(0, {0x0A, 0x50, 0x12, 0x34, 0x56, 0x78});
    }
    void TearDown() override {
        usb::sim::Reset();
        usb::SelectBackend(usb::Backend::System);
    }

    // Address and length go high byte first: address 0x0180 with length 4 gives F6 0C 00 01 80 00
    // 04, and the nine bytes left over are zero.
    static std::array<uint8_t, 16> ReadCommand(uint16_t address, uint16_t length) {
        return {0xF6,           0x0C, 0, uint8_t(address >> 8), uint8_t(address), uint8_t(length >> 8),
                uint8_t(length)};
    }
};

TEST_F(SimulatedControllerTest, ItsDriveOpensOnlyWithAccess) {
    std::vector<usb::DriveNode> nodes = usb::FindDrives(kIds);
    ASSERT_EQ(nodes.size(), 1u);
    // One off in the product id is enough to find nothing.
    EXPECT_TRUE(usb::FindDrives({0x1234, 0x5679}).empty());
    // Finding a drive needs no access; opening it does.
    EXPECT_EQ(usb::OpenDrive(nodes[0]), nullptr) << "the node is there, but not for this user";

    usb::sim::SetDriveAccess(true);
    usb::Drive *drive = usb::OpenDrive(nodes[0]);
    ASSERT_NE(drive, nullptr);
    uint8_t data[6] = {};
    EXPECT_TRUE(usb::SendCommand(drive, ReadCommand(0, 6), true, data, 6));
    EXPECT_EQ(std::vector<uint8_t>(data, data + 6),
              (std::vector<uint8_t>{0x0A, 0x50, 0x12, 0x34, 0x56, 0x78}));
    const std::array<uint8_t, 16> unknown = {0x12};
    EXPECT_FALSE(usb::SendCommand(drive, unknown, true, data, 6));

    // The unknown command failed but still reached the controller, so it is logged as well.
    const std::vector<usb::sim::Request> log = usb::sim::TakeRequests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].form, usb::sim::Request::Form::Drive);
    EXPECT_EQ(log[0].command, ReadCommand(0, 6));
    EXPECT_TRUE(log[0].dataIn);
    EXPECT_EQ(log[0].length, 6u);
    usb::CloseDrive(drive);
}

TEST_F(SimulatedControllerTest, HandlesGoStaleWhenUnplugged) {
    usb::sim::SetDriveAccess(true);
    usb::Drive *drive = usb::OpenDrive(usb::FindDrives(kIds).at(0));
    usb::Device *device = usb::OpenDevice(usb::ListDevices().at(0));
    ASSERT_TRUE(drive && device);
    // Both handles stay allocated while the device is gone; calls on them fail instead of
    // crashing.
    usb::sim::SetPresent(false);
    EXPECT_TRUE(usb::ListDevices().empty());
    EXPECT_TRUE(usb::FindDrives(kIds).empty());
    uint8_t data[2];
    EXPECT_FALSE(usb::SendCommand(drive, ReadCommand(0, 2), true, data, 2));
    EXPECT_EQ(usb::VendorRequest(device, 128, 0, data, 2), -1);

    usb::sim::SetPresent(true);
    // Plugging in again does not revive old handles; a caller has to find and open the device
    // anew.
    EXPECT_FALSE(usb::SendCommand(drive, ReadCommand(0, 2), true, data, 2)) << "opened before the plug-in";
    EXPECT_EQ(usb::VendorRequest(device, 128, 0, data, 2), -1);
    EXPECT_TRUE(usb::sim::TakeRequests().empty()) << "nothing reached the controller";
    // Stale handles must still be closed, as that is what frees them.
    usb::CloseDrive(drive);
    usb::CloseDevice(device);
}

TEST_F(SimulatedControllerTest, HubRequestsNameTheAddressWithItsBytesSwapped) {
    usb::sim::WriteMemory(0x0180, {1, 2, 3, 4});
    usb::Device *device = usb::OpenDevice(usb::ListDevices().at(0));
    ASSERT_NE(device, nullptr);
    uint8_t data[4] = {};
    // Index 0x8001 stands for address 0x0180, where the four bytes were written.
    EXPECT_EQ(usb::VendorRequest(device, 140, 0x8001, data, 4), 4);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    uint8_t probe[2] = {0xFF, 0xFF};
    EXPECT_EQ(usb::VendorRequest(device, 128, 0, probe, 2), 2);
    usb::sim::SetAnswers(false);
    // A controller that does not answer gives 0 bytes, which is distinct from the -1 of a failed
    // request.
    EXPECT_EQ(usb::VendorRequest(device, 128, 0, probe, 2), 0);

    const std::vector<usb::sim::Request> log = usb::sim::TakeRequests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].form, usb::sim::Request::Form::Hub);
    // In USB terms this reads a descriptor from the device. The value holds 3, the string type, in
    // its high byte and the request code in its low byte: 140 is 0x8C, hence 0x038C.
    EXPECT_EQ(log[0].requestType, 0x80);
    EXPECT_EQ(log[0].request, 6);
    EXPECT_EQ(log[0].value, 0x038C);
    EXPECT_EQ(log[0].index, 0x8001);
    EXPECT_EQ(log[0].length, 4u);
    usb::CloseDevice(device);
}

TEST_F(SimulatedControllerTest, ScriptedSamplesAndFailures) {
    usb::Device *device = usb::OpenDevice(usb::ListDevices().at(0));
    // The count gives this sample to two reads. The next one is pushed without a count and answers
    // both reads that follow.
    usb::sim::PushSample({1, 0, 0, 0}, 2);
    usb::sim::PushSample({2, 0, 0, 0});
    usb::sim::FailReads(1);
    uint8_t data[4];
    // The failed read uses up no sample: the loop below still sees the first one twice.
    EXPECT_EQ(usb::VendorRequest(device, 140, 0x8001, data, 4), -1);
    std::vector<int> firsts;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(usb::VendorRequest(device, 140, 0x8001, data, 4), 4);
        firsts.push_back(data[0]);
    }
    EXPECT_EQ(firsts, (std::vector<int>{1, 1, 2, 2}));
    usb::CloseDevice(device);
}

} // namespace
