#pragma once
// Compression and checksums of the engine's data, over zlib.

#include "foundation/YxTypes.h"

// The zlib compression (compress2 at iLevel) of iSize bytes in a new[]
// buffer of exactly the packed size, written to oPackedSize; null when
// compression fails, also when the packed form is larger than the input.
BYTE *ZMPackData(const void *iData, int iSize, int &oPackedSize, int iLevel);
// iUnpackedSize bytes inflated from iPackedSize bytes in a new[] buffer;
// null on any error, and when the data do not inflate to exactly that size.
BYTE *ZMUnPackData(int iUnpackedSize, const void *iPacked, int iPackedSize);
// The Adler-32 of iSize bytes continuing from iPrevious (1 starts afresh).
DWORD ZMComputeDataCRC(const void *iData, int iSize, DWORD iPrevious);
