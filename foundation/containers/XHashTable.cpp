/*
 * Hashes C strings and XString text through one loop, so the same characters give the same value.
 */
#include "foundation/containers/XHashTable.h"

namespace {

DWORD HashCharacters(const char *iText, const char *iEnd) {
    DWORD h = 0;
    for (; iText != iEnd && *iText; ++iText)
        h = h * 5 + static_cast<DWORD>(static_cast<int>(static_cast<signed char>(*iText)));
    return h;
}

} // namespace

DWORD YxHashCString(const char *iText) {
    // With a null end only the zero byte stops the loop; "ab" gives 97 x 5 + 98 = 583.
    return iText ? HashCharacters(iText, nullptr) : 0;
}

DWORD YxHashXString(const XBaseString &iText) {
    return HashCharacters(iText.CStr(), iText.CStr() + iText.Length());
}
