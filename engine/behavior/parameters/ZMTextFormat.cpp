/*
 * Reads and prints numbers so that their text does not change with the process locale. Scanning
 * walks the format by hand and hands one text cursor to the integer and float scanners, which move
 * it and store a value only on success. Printing wraps vsnprintf in a locale scope instead.
 */
#include "engine/behavior/parameters/ZMTextFormat.h"
#include "foundation/system/YxCLocale.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

const char *SkipSpace(const char *s) {
    while (isspace(static_cast<unsigned char>(*s)))
        ++s;
    return s;
}

const char *SkipSign(const char *s) {
    return (*s == '+' || *s == '-') ? s + 1 : s;
}

const char *SkipDigits(const char *s) {
    while (isdigit(static_cast<unsigned char>(*s)))
        ++s;
    return s;
}

enum ScanResult { kScanned, kNoNumber, kOutOfRange };

ScanResult ScanInt(const char *&ioText, int &oValue) {
    const char *start = SkipSpace(ioText);
    const char *digits = SkipSign(start);
    const char *end = SkipDigits(digits);
    if (end == digits)
        return kNoNumber;
    long long value = 0;
    for (const char *d = digits; d != end; ++d) {
        value = value * 10 + (*d - '0');
        // One past INT_MAX is let through so that the digits of "-2147483648" survive until the
        // sign is applied. Stopping here also keeps a long run of digits from overflowing the long
        // long.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return kOutOfRange;
    }
    if (*start == '-')
        value = -value;
    // An unsigned "2147483648" passes the loop and is refused here.
    if (value > INT_MAX || value < INT_MIN)
        return kOutOfRange;
    oValue = static_cast<int>(value);
    ioText = end;
    return kScanned;
}

// [sign] digits [. digits] [e [sign] digits], with at least one mantissa digit.
ScanResult ScanFloat(const char *&ioText, float &oValue) {
    const char *start = SkipSpace(ioText);
    const char *mantissa = SkipSign(start);
    const char *end = SkipDigits(mantissa);
    bool hasDigits = end != mantissa;
    if (*end == '.') {
        const char *fraction = end + 1;
        end = SkipDigits(fraction);
        hasDigits = hasDigits || end != fraction;
    }
    if (!hasDigits)
        return kNoNumber;
    if (*end == 'e' || *end == 'E') {
        const char *exponent = SkipSign(end + 1);
        const char *exponentEnd = SkipDigits(exponent);
        // An 'e' without digits stays in the text: "2em" reads 2 and leaves "em".
        if (exponentEnd != exponent)
            end = exponentEnd;
    }
    // Only characters checked above reach strtod_l, which by itself would also accept hexadecimal,
    // "inf" and "nan".
    std::string token(start, end);
    double value = strtod_l(token.c_str(), nullptr, YxCLocale());
    // "1e39" is finite as a double but too large for a float.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        return kOutOfRange;
    oValue = static_cast<float>(value);
    ioText = end;
    return kScanned;
}

} // namespace

int ZMScanText(const char *iText, const char *iFormat, ...) {
    va_list args;
    va_start(args, iFormat);
    int fields = 0;
    const char *text = iText;
    for (const char *f = iFormat; *f; ++f) {
        if (isspace(static_cast<unsigned char>(*f))) {
            text = SkipSpace(text);
            continue;
        }
        if (*f == '%' && (f[1] == 'd' || f[1] == 'f')) {
            ++f;
            ScanResult result =
                *f == 'd' ? ScanInt(text, *va_arg(args, int *)) : ScanFloat(text, *va_arg(args, float *));
            // The code replaces the count, yet fields stored earlier in the call keep their new
            // values.
            if (result == kOutOfRange)
                fields = ZM_SCAN_OUTOFRANGE;
            if (result != kScanned)
                break;
            ++fields;
            continue;
        }
        if (*f == '%' && f[1] == 'n') {
            ++f;
            *va_arg(args, int *) = static_cast<int>(text - iText);
            continue;
        }
        if (*f == '%' && f[1] == '%')
            ++f;
        // At the end of the text the terminator differs from every format character, so the cursor
        // cannot step past it.
        if (*text != *f)
            break;
        ++text;
    }
    va_end(args);
    return fields;
}

int ZMFormatText(char *oText, const char *iFormat, ...) {
    YxCLocaleScope scope;
    va_list args;
    va_start(args, iFormat);
    va_list copy;
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(copy, args);
    int length = vsnprintf(nullptr, 0, iFormat, args);
    if (length < 0)
        length = 0;
    if (oText && vsnprintf(oText, length + 1, iFormat, copy) < 0)
        *oText = 0;
    va_end(copy);
    va_end(args);
    return length + 1;
}
