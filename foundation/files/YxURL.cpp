/*
 * Converts text between path and URL form. Escaping works byte by byte, while decoding accepts
 * complete two-digit escapes and copies everything else as it stands.
 */
#include "foundation/files/YxURL.h"

#include "platform/system/system.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

const char kEscaped[] = " \\+,;=@[]^{}";

} // namespace

int YxPathToURL(const char *iText, XString &oURL) {
    oURL = "";
    if (!iText)
        return -1;
    // The span stops at the first listed character or at the NUL, so finding the NUL there means
    // nothing needs escaping.
    if (strncasecmp(iText, "file://", 7) == 0 || iText[strcspn(iText, kEscaped)] == 0) {
        oURL = iText;
        return 0;
    }
    XString url(strstr(iText, "://") ? "" : "file://");
    // A byte grows to three at most, so this is an upper bound before the cap.
    size_t room = url.Length() + 3 * strlen(iText);
    url.Reserve(static_cast<XWORD>(room < XString::MAXLENGTH ? room : XString::MAXLENGTH));
    for (const char *c = iText; *c; ++c) {
        if (*c == '\\') {
            url += '/';
        } else if (strchr(kEscaped, *c)) {
            char escape[4];
            snprintf(escape, sizeof escape, "%%%02x", static_cast<unsigned char>(*c));
            url += escape;
        } else {
            url += *c;
        }
    }
    oURL = url;
    return 0;
}

void YxURLToPath(XString &ioText) {
    XString path;
    path.Reserve(ioText.Length());
    const char *text = ioText.CStr();
    for (int i = 0; text[i]; ++i) {
        int high = text[i] == '%' ? sys::HexDigitValue(text[i + 1]) : -1;
        // Looked up only after a valid first digit, which keeps the read from passing the NUL.
        int low = high >= 0 ? sys::HexDigitValue(text[i + 2]) : -1;
        if (low >= 0 && (high | low) != 0) {
            path += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            path += text[i];
        }
    }
    ioText = path;
}
