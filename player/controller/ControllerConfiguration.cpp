/*
 * Reads the controller's identifiers from the registry into a ControllerConfiguration. The key is
 * opened once, each value is fetched by name, and a missing or unfit value simply stays unset, so
 * reading as a whole cannot fail.
 */
#include "player/controller/ControllerConfiguration.h"

#include "platform/system/system.h"

#include <algorithm>
#include <string>

namespace ctl {

namespace {

constexpr int kAcceptedCount = 3;

// Holds the open key for the length of one reading. While m_Key is null every read gives nothing.
// Copying is ruled out because two owners would close the same key twice.
class ConfigurationKey {
public:
    ConfigurationKey() { sys::RegistryOpenKey(nullptr, "SOFTWARE\\Wexa", sys::kKeyQueryValue, &m_Key); }
    ~ConfigurationKey() {
        if (m_Key)
            sys::RegistryCloseKey(m_Key);
    }
    ConfigurationKey(const ConfigurationKey &) = delete;
    ConfigurationKey &operator=(const ConfigurationKey &) = delete;

    std::optional<uint32_t> Number(const char *iName) const {
        uint32_t value = 0;
        if (!m_Key || sys::RegistryGetDword(m_Key, iName, value) != sys::kRegistryOk)
            return std::nullopt;
        return value;
    }
    std::optional<uint16_t> Id(const char *iName) const {
        const std::optional<uint32_t> value = Number(iName);
        // Refused rather than cut to 16 bits: 0x10A50 would otherwise pass for 0x0A50.
        if (!value || *value > 0xFFFF)
            return std::nullopt;
        return uint16_t(*value);
    }

private:
    sys::RegistryKey *m_Key = nullptr;
};

} // namespace

// With an empty list no device is accepted.
bool ControllerConfiguration::IsAccepted(usb::DeviceIds iIds) const {
    return std::find(accepted.begin(), accepted.end(), iIds) != accepted.end();
}

ControllerConfiguration ReadControllerConfiguration() {
    const ConfigurationKey key;
    ControllerConfiguration configuration;
    const std::optional<uint16_t> vendor = key.Id("ControllerVendorId");
    const std::optional<uint16_t> product = key.Id("ControllerProductId");
    // One identifier without the other is no use, so expected is set only when both were read.
    if (vendor && product)
        configuration.expected = usb::DeviceIds{*vendor, *product};
    for (int i = 1; i <= kAcceptedCount; ++i) {
        const std::optional<uint32_t> pair = key.Number(("AcceptedDevice" + std::to_string(i)).c_str());
        // A zero entry counts as missing and leaves no gap in the list. A value of 0x12345678
        // gives vendor 0x1234 and product 0x5678.
        if (pair && *pair)
            configuration.accepted.push_back(usb::DeviceIds{uint16_t(*pair >> 16), uint16_t(*pair)});
    }
    configuration.vendor0A50 = key.Id("ChipVendorId0A50");
    configuration.product511A = key.Id("ChipProductId511A");
    configuration.product522A = key.Id("ChipProductId522A");
    configuration.product533A = key.Id("ChipProductId533A");
    return configuration;
}

} // namespace ctl
