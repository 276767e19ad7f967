#include "script/compiler/ZSLDeclarationText.h"

#include <locale.h>
#include <stdlib.h>
#include <string>

namespace {

locale_t CLocale() {
    static locale_t s_Locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return s_Locale;
}

const char *SkipDigits(const char *p, int &ioCount) {
    for (; ZSLIsDigit(*p); ++p)
        ++ioCount;
    return p;
}

} // namespace

bool ZSLReadFloat(const char *iText, float &oValue) {
    const char *start = iText;
    while (ZSLIsSpace(*start))
        ++start;
    const char *p = start;
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    p = SkipDigits(p, digits);
    if (*p == '.')
        p = SkipDigits(p + 1, digits);
    if (digits == 0)
        return false;
    if (*p == 'e' || *p == 'E') {
        const char *exponent = p + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        int exponentDigits = 0;
        const char *end = SkipDigits(exponent, exponentDigits);
        if (exponentDigits > 0)
            p = end;
    }
    // Only the checked characters reach the library's reader.
    std::string number(start, p);
    oValue = strtof_l(number.c_str(), nullptr, CLocale());
    return true;
}

std::vector<const char *> ZSLCollectTexts(int iCount, va_list iArguments) {
    std::vector<const char *> texts(iCount > 0 ? iCount : 0);
    for (const char *&text : texts)
        text = va_arg(iArguments, const char *);
    return texts;
}
