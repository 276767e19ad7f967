/*
 * Stores a file extension in a fixed four-byte buffer and compares extensions without regard to
 * case.
 */
#include "engine/core/ZMFileExtension.h"

#include <cstring>
#include <strings.h>

ZMFileExtension::ZMFileExtension(const char *iText) {
    // Zeroing everything first supplies the terminator, since strncpy adds none when the text
    // fills its limit.
    memset(m_Data, 0, sizeof(m_Data));
    if (!iText)
        return;
    if (*iText == '.')
        ++iText;
    // At most three characters are copied: ".jpeg" is kept as "jpe", and so equals "JPE".
    strncpy(m_Data, iText, sizeof(m_Data) - 1);
}

bool ZMFileExtension::operator==(const ZMFileExtension &iOther) const {
    return strcasecmp(m_Data, iOther.m_Data) == 0;
}
