#include "ControllerTestSupport.h"

#include "player/controller/ControllerConfiguration.h"

namespace {

class ControllerConfigurationTest : public ControllerTest {
protected:
    void SetNumber(const char *name, uint32_t value) {
        sys::RegistryKey *key = nullptr;
        ASSERT_EQ(sys::RegistryCreateKey(nullptr, "SOFTWARE\\Wexa", sys::kKeyAllAccess, &key),
                  sys::kRegistryOk);
        ASSERT_EQ(sys::RegistrySetDword(key, name, value), sys::kRegistryOk);
        sys::RegistryCloseKey(key);
    }
};

TEST_F(ControllerConfigurationTest, NothingIsKnownByDefault) {
    const ctl::ControllerConfiguration configuration = ctl::ReadControllerConfiguration();
    EXPECT_FALSE(configuration.expected);
    EXPECT_TRUE(configuration.accepted.empty());
    EXPECT_FALSE(configuration.vendor0A50 || configuration.product511A || configuration.product522A ||
                 configuration.product533A);
}

TEST_F(ControllerConfigurationTest, ValuesComeFromTheRegistry) {
    SetNumber("ControllerVendorId", 0xABCD);
    SetNumber("ControllerProductId", 0x0001);
    SetNumber("AcceptedDevice1", 0xABCD0001);
    SetNumber("AcceptedDevice2", 0); // names no device
    SetNumber("AcceptedDevice3", 0x12340002);
    SetNumber("AcceptedDevice4", 0x12340003); // there are three
    SetNumber("ChipVendorId0A50", 0x10000);   // not an identifier
    SetNumber("ChipProductId511A", 0x5111);
    SetNumber("ChipProductId522A", 0x5222);
    SetNumber("ChipProductId533A", 0xFFFF);
    const ctl::ControllerConfiguration configuration = ctl::ReadControllerConfiguration();
    ASSERT_TRUE(configuration.expected);
    EXPECT_EQ(*configuration.expected, (usb::DeviceIds{0xABCD, 0x0001}));
    EXPECT_EQ(configuration.accepted, (std::vector<usb::DeviceIds>{{0xABCD, 0x0001}, {0x1234, 0x0002}}));
    EXPECT_TRUE(configuration.IsAccepted({0x1234, 0x0002}));
    EXPECT_FALSE(configuration.IsAccepted({0x1234, 0x0003}));
    EXPECT_FALSE(configuration.vendor0A50);
    EXPECT_EQ(configuration.product511A, 0x5111);
    EXPECT_EQ(configuration.product522A, 0x5222);
    EXPECT_EQ(configuration.product533A, 0xFFFF);
}

TEST_F(ControllerConfigurationTest, TheControllerNeedsBothIdentifiers) {
    SetNumber("ControllerVendorId", 0xABCD);
    EXPECT_FALSE(ctl::ReadControllerConfiguration().expected);
}

} // namespace
