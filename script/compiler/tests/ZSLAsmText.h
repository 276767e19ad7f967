#pragma once
// Texts of the assembler tests: machine code as hex bytes, lines in GNU
// as's lower case.

#include "foundation/YxTypes.h"

#include <cctype>
#include <cstdio>
#include <string>

// Blank-separated hex bytes, upper case as in the manual, or lower case as
// objdump writes them.
inline std::string ZSLHexBytes(const BYTE *iBytes, int iCount, bool iUpper = true) {
    std::string out;
    char text[4];
    for (int i = 0; i < iCount; ++i) {
        snprintf(text, sizeof(text), iUpper ? "%02X" : "%02x", iBytes[i]);
        out += (i == 0 ? "" : " ") + std::string(text);
    }
    return out;
}

inline std::string ZSLLower(std::string iText) {
    for (char &c : iText)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return iText;
}
