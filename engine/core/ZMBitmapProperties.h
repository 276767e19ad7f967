#pragma once
// How a bitmap is saved: the file format and the format's options. Readers
// keep longer records of their own that begin with these fields; the first
// field always tells the whole record's size.

#include "engine/core/ZMFileExtension.h"
#include "foundation/YxTypes.h"
#include "foundation/images/YxPixelFormat.h"

struct ZMBitmapProperties {
    // The whole record's size in bytes: 72 for this common part.
    int m_Size;
    ZMGUID m_ReaderGuid;
    ZMFileExtension m_Ext;
    YxImageDesc m_Format;
    void *m_Data;

    explicit ZMBitmapProperties(const char *iExtension = nullptr);
};
static_assert(sizeof(ZMBitmapProperties) == 72);

// Records of at most this many bytes can be copied.
constexpr int ZM_BITMAPPROPERTIES_MAXSIZE = 255;

// A copy on the C library's heap (freed with ZMDeletePointer); null for no
// record or a size field outside 1..255. The copy has room for the common
// part even when the record claims less: the bytes past its size are zero.
ZMBitmapProperties *ZMCopyBitmapProperties(const ZMBitmapProperties *iProperties);
// Frees a block of the C library's heap that the engine allocated.
void ZMDeletePointer(void *iBlock);
