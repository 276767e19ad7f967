#include "engine/core/ZMFileExtension.h"

#include <cstring>

ZMFileExtension::ZMFileExtension(const char *iText) {
    memset(m_Data, 0, sizeof(m_Data));
    if (!iText)
        return;
    if (*iText == '.')
        ++iText;
    strncpy(m_Data, iText, sizeof(m_Data) - 1);
}
