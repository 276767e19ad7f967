/*
 * Scans numbers character by character, so that neither the process's locale nor the library's
 * wider syntax changes what a text means. The float reader hands only the prefix it has checked to
 * the library, the integer readers gather digits in unsigned words, and reading stops without an
 * error at the first character that does not fit.
 */
#include "script/compiler/ZSLDeclarationText.h"

#include "foundation/system/YxCLocale.h"

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>

namespace {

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
    // One count covers both digit runs, so "5." and ".5" are numbers while "-." is refused.
    int digits = 0;
    p = SkipDigits(p, digits);
    if (*p == '.')
        p = SkipDigits(p + 1, digits);
    if (digits == 0)
        return false;
    // An exponent counts only with a digit in it: "2e+" reads as 2, its tail left out.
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
    oValue = strtof_l(number.c_str(), nullptr, YxCLocale());
    return true;
}

int ZSLReadInt(const char *iText) {
    const char *p = iText;
    while (ZSLIsSpace(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    ZMDWORD value = 0;
    for (; ZSLIsDigit(*p); ++p)
        value = value * 10 + static_cast<ZMDWORD>(*p - '0');
    // Negating the unsigned value lets "-2147483648" through without signed overflow; "4294967295"
    // comes out as -1.
    return static_cast<int>(negative ? 0u - value : value);
}

int ZSLReadHex(const char *iText) {
    const char *p = iText;
    while (ZSLIsSpace(*p))
        ++p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    ZMDWORD value = 0;
    for (;; ++p) {
        int digit;
        if (ZSLIsDigit(*p))
            digit = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            break;
        value = value * 16 + static_cast<ZMDWORD>(digit);
    }
    return static_cast<int>(value);
}

void ZSLWriteFloat(float iValue, char *oText, int iSize) {
    // The process's locale may write a comma: the script system never does.
    YxCLocaleScope numbers;
    snprintf(oText, static_cast<size_t>(iSize), "%f", static_cast<double>(iValue));
}

int ZSLTruncate(float iValue) {
    // The lower bound is the next float below -2147483648, so that value itself still converts;
    // the negated test also catches NaN, for which both comparisons are false.
    if (!(iValue > -2147483904.0f && iValue < 2147483648.0f))
        return static_cast<int>(0x80000000u);
    return static_cast<int>(iValue);
}

std::vector<const char *> ZSLCollectTexts(int iCount, va_list iArguments) {
    std::vector<const char *> texts(iCount > 0 ? iCount : 0);
    for (const char *&text : texts)
        text = va_arg(iArguments, const char *);
    return texts;
}
