#include "foundation/config/YxUserConfigKey.h"

#include "platform/system/system.h"

YxUserConfigKey::YxUserConfigKey() {
    sys::RegistryCreateKey(nullptr, "Software\\Zormanel\\UserConfig", sys::kKeyWrite, &m_Root);
}

YxUserConfigKey::~YxUserConfigKey() {
    CloseSection();
    sys::RegistryCloseKey(m_Root);
}

long YxUserConfigKey::OpenSection(const char *iSection, DWORD iAccess) {
    CloseSection();
    if (!m_Root)
        return sys::kRegistryInvalidHandle;
    return sys::RegistryCreateKey(m_Root, iSection ? iSection : "", iAccess, &m_Section);
}

void YxUserConfigKey::CloseSection() {
    if (m_Section)
        sys::RegistryCloseKey(m_Section);
    m_Section = nullptr;
}

long YxUserConfigKey::WriteString(const char *iName, const char *iText) {
    return sys::RegistrySetText(m_Section, iName, iText ? iText : "");
}

int YxUserConfigKey::ReadString(const char *iName, char *oBuffer) {
    if (!oBuffer)
        return -1;
    uint32_t length = 0;
    if (sys::RegistryGetText(m_Section, iName, oBuffer, READBUFFERSIZE, &length) != sys::kRegistryOk) {
        oBuffer[0] = 0;
        return -1;
    }
    return static_cast<int>(length);
}
