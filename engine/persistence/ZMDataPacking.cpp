#include "engine/persistence/ZMDataPacking.h"

#include "foundation/memory/YxMemoryManager.h"

#include <cstring>
#include <zlib.h>

BYTE *ZMPackData(const void *iData, int iSize, int &oPackedSize, int iLevel) {
    if (!iData || iSize <= 0)
        return nullptr;
    YxScratch scratch(iSize);
    BYTE *packed = static_cast<BYTE *>(scratch.GetData());
    uLongf packedSize = static_cast<uLongf>(iSize);
    if (!packed || compress2(packed, &packedSize, static_cast<const Bytef *>(iData), iSize, iLevel) != Z_OK)
        return nullptr;
    BYTE *result = new BYTE[packedSize];
    memcpy(result, packed, packedSize);
    oPackedSize = static_cast<int>(packedSize);
    return result;
}

BYTE *ZMUnPackData(int iUnpackedSize, const void *iPacked, int iPackedSize) {
    if (!iPacked || iPackedSize <= 0 || iUnpackedSize <= 0)
        return nullptr;
    BYTE *result = new BYTE[iUnpackedSize];
    uLongf size = static_cast<uLongf>(iUnpackedSize);
    if (uncompress(result, &size, static_cast<const Bytef *>(iPacked), iPackedSize) != Z_OK ||
        size != static_cast<uLongf>(iUnpackedSize)) {
        delete[] result;
        return nullptr;
    }
    return result;
}

DWORD ZMComputeDataCRC(const void *iData, int iSize, DWORD iPrevious) {
    if (!iData || iSize <= 0)
        return iPrevious;
    return static_cast<DWORD>(adler32(iPrevious, static_cast<const Bytef *>(iData), iSize));
}
