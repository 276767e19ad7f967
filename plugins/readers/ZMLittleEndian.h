/*
 * Reads and appends 16-bit and 32-bit numbers one byte at a time, lowest first, so the host's byte
 * order and alignment do not matter.
 */
#pragma once
// Little-endian fields of file images; the caller checks the bounds.

#include "foundation/YxTypes.h"

#include <vector>

inline unsigned ZMReadU16(const BYTE *iBytes) {
    return iBytes[0] | iBytes[1] << 8;
}
inline DWORD ZMReadU32(const BYTE *iBytes) {
    // The top byte is widened to DWORD first, keeping its shift unsigned.
    return iBytes[0] | iBytes[1] << 8 | iBytes[2] << 16 | static_cast<DWORD>(iBytes[3]) << 24;
}
inline void ZMPutU16(std::vector<BYTE> &ioBytes, unsigned iValue) {
    ioBytes.push_back(static_cast<BYTE>(iValue));
    ioBytes.push_back(static_cast<BYTE>(iValue >> 8));
}
inline void ZMPutU32(std::vector<BYTE> &ioBytes, DWORD iValue) {
    ZMPutU16(ioBytes, iValue & 0xFFFF);
    ZMPutU16(ioBytes, iValue >> 16);
}
