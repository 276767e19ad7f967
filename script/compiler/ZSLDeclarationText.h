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

// Reads a decimal integer as "%d" does: white space, sign, digits; digits
// beyond the int range wrap around. 0 when no digit is there.
int ZSLReadInt(const char *iText);
// Reads a hexadecimal integer as "%x" does, with or without "0x", wrapping
// around past 32 bits.
int ZSLReadHex(const char *iText);
// Writes the value with "%f" into oText (at least 64 characters).
void ZSLWriteFloat(float iValue, char *oText, int iSize);
// As the processor's truncating conversion of a float to int: NaN and values
// outside the int range give 0x80000000.
int ZSLTruncate(float iValue);
// The iCount argument texts of a variadic registration.
std::vector<const char *> ZSLCollectTexts(int iCount, va_list iArguments);
