#include "foundation/system/YxCLocale.h"

locale_t YxCLocale() {
    static const locale_t s_Locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return s_Locale;
}

// uselocale of null only asks for the thread's locale.
YxCLocaleScope::YxCLocaleScope() : m_Previous(uselocale(YxCLocale())) {}

YxCLocaleScope::~YxCLocaleScope() {
    uselocale(m_Previous);
}
