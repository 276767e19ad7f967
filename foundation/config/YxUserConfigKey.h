#pragma once
// Single text values of the configuration blocks, kept in the user's part of
// the registry under "Software\Zormanel\UserConfig". Used in one order:
// construct, OpenSection, one WriteString or ReadString, CloseSection.

#include "foundation/YxTypes.h"

namespace sys {
struct RegistryKey;
}

class YxUserConfigKey {
public:
    // The most bytes ReadString gives, its terminating NUL included.
    static constexpr int READBUFFERSIZE = 256;

    // Opens the root key with write access, making it when absent.
    YxUserConfigKey();
    ~YxUserConfigKey();
    YxUserConfigKey(const YxUserConfigKey &) = delete;
    YxUserConfigKey &operator=(const YxUserConfigKey &) = delete;

    // Opens, making it when absent, the section's key below the root; a name
    // with backslashes names nested keys. The access is a registry mask
    // (set value to write, query value to read). Returns the registry status,
    // 0 on success.
    long OpenSection(const char *iSection, DWORD iAccess);
    void CloseSection();

    // Stores the text as a text value; returns the registry status.
    long WriteString(const char *iName, const char *iText);
    // Reads a text value with its NUL into a buffer of READBUFFERSIZE bytes;
    // returns the byte count, or -1 when the value is absent, not a text or
    // too long. The buffer always holds a terminated text (empty on failure).
    int ReadString(const char *iName, char *oBuffer);

private:
    sys::RegistryKey *m_Root = nullptr;
    sys::RegistryKey *m_Section = nullptr;
};
