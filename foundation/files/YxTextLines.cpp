#include "foundation/files/YxTextLines.h"

BOOL YxReadLine(const char *&ioCursor, char *oBuffer, int iSize) {
    if (!oBuffer || iSize <= 0)
        return FALSE;
    oBuffer[0] = 0;
    // Without room for one character the cursor could never move.
    if (iSize < 2 || !ioCursor || !*ioCursor)
        return FALSE;
    int length = 0;
    while (length < iSize - 1 && *ioCursor && *ioCursor != '\n')
        oBuffer[length++] = *ioCursor++;
    oBuffer[length] = 0;
    if (*ioCursor == '\n')
        ++ioCursor;
    return TRUE;
}
