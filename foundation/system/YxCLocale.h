#pragma once
// Numbers in compositions, files and texts are written and read with '.',
// whatever the user's locale says: the "C" locale, made once for the
// process, and a scope that switches the calling thread to it.

#include <locale.h>

// Null when the C runtime cannot make it (a scope then changes nothing).
locale_t YxCLocale();

class YxCLocaleScope {
public:
    YxCLocaleScope();
    ~YxCLocaleScope();
    YxCLocaleScope(const YxCLocaleScope &) = delete;
    YxCLocaleScope &operator=(const YxCLocaleScope &) = delete;

private:
    locale_t m_Previous;
};
