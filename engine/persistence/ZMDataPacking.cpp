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

namespace {

// The first piece of output an unpacking reserves; each further piece
// doubles what is held, up to the declared size.
constexpr int FIRSTPIECE = 65536;

// Whether the inflater, having filled the declared size, is at the end of
// its block: one more byte of output means the block holds more.
BOOL EndsHere(z_stream &ioZip) {
    Bytef beyond;
    ioZip.next_out = &beyond;
    ioZip.avail_out = 1;
    return inflate(&ioZip, Z_FINISH) == Z_STREAM_END && ioZip.avail_out == 1;
}

// Inflates into a buffer that grows with what the block really yields, so
// that a small block declaring a large size costs no more than it holds.
BYTE *Inflate(z_stream &ioZip, int iUnpackedSize) {
    int capacity = iUnpackedSize < FIRSTPIECE ? iUnpackedSize : FIRSTPIECE;
    BYTE *buffer = new BYTE[capacity];
    int made = 0;
    BOOL ended = FALSE;
    for (;;) {
        ioZip.next_out = buffer + made;
        ioZip.avail_out = static_cast<uInt>(capacity - made);
        int result = inflate(&ioZip, Z_NO_FLUSH);
        made = capacity - static_cast<int>(ioZip.avail_out);
        ended = result == Z_STREAM_END;
        if (ended || (result != Z_OK && result != Z_BUF_ERROR) || made < capacity)
            break; // at the end, damaged, or the packed bytes end before the block does
        if (capacity == iUnpackedSize) {
            ended = EndsHere(ioZip);
            break;
        }
        int grown = capacity < iUnpackedSize / 2 ? 2 * capacity : iUnpackedSize;
        BYTE *larger = new BYTE[grown];
        memcpy(larger, buffer, made);
        delete[] buffer;
        buffer = larger;
        capacity = grown;
    }
    if (ended && made == iUnpackedSize)
        return buffer;
    delete[] buffer;
    return nullptr;
}

} // namespace

BYTE *ZMUnPackData(int iUnpackedSize, const void *iPacked, int iPackedSize) {
    if (!iPacked || iPackedSize <= 0 || iUnpackedSize <= 0)
        return nullptr;
    z_stream zip;
    memset(&zip, 0, sizeof(zip));
    if (inflateInit(&zip) != Z_OK)
        return nullptr;
    zip.next_in = static_cast<Bytef *>(const_cast<void *>(iPacked));
    zip.avail_in = static_cast<uInt>(iPackedSize);
    BYTE *result = Inflate(zip, iUnpackedSize);
    inflateEnd(&zip);
    return result;
}

DWORD ZMComputeDataCRC(const void *iData, int iSize, DWORD iPrevious) {
    if (!iData || iSize <= 0)
        return iPrevious;
    return static_cast<DWORD>(adler32(iPrevious, static_cast<const Bytef *>(iData), iSize));
}
