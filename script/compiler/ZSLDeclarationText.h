#pragma once
// Character classes and the number reader of declaration texts, in the "C"
// locale whatever the process's locale.

#include "foundation/YxTypes.h"

#include <cstdarg>
#include <vector>

inline bool ZSLIsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool ZSLIsDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool ZSLIsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool ZSLIsNameChar(char c) {
    return ZSLIsAlpha(c) || ZSLIsDigit(c) || c == '_';
}

// Reads a decimal float as "%f" of the original runtime did: white space,
// sign, digits, point, digits, exponent, nothing more (no hexadecimal, no
// "inf" or "nan"). False, with oValue untouched, when no digit is there.
bool ZSLReadFloat(const char *iText, float &oValue);

// The iCount argument texts of a variadic registration.
std::vector<const char *> ZSLCollectTexts(int iCount, va_list iArguments);
