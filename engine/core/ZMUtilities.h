#pragma once
// The engine core's free functions for plug-ins and building blocks:
// engine strings, object shortcuts, object lists, the saved state of single
// objects, data packing and checksums, paths, bitmap files and the engine's
// version. Texts made here come from the memory manager and are freed with
// ZMDeleteString, never with the C library.

#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMEnginePaths.h"
#include "engine/core/ZMErrors.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/core/ZMTypes.h"
#include "engine/persistence/ZMDataPacking.h"

namespace fonts {
class Bitmap;
}
struct YxImageDesc;

constexpr DWORD ZM_ENGINE_VERSION = 0x26052005;

// A copy from the memory manager; null for null.
char *ZMStrdup(const char *iText);
// iLength bytes at most, stopping at a terminating zero, then a zero.
char *ZMStrndup(const char *iText, int iLength);
void ZMDeleteString(char *iText);
// ASCII letters only, in place; the text itself comes back.
char *ZMStrUpper(char *iText);
char *ZMStrLower(char *iText);

ZMObject *ZMGetObject(ZMContext *iContext, ZM_ID iID);
// Nothing for null; destroys the object alone.
void ZMDestroyObject(ZMObject *iObject, ZMDWORD iFlags = 0);

// The object's state saved without a file, as a closed chunk the caller
// owns; null for no object.
ZMStateChunk *ZMSaveObjectState(ZMObject *iObject, ZMDWORD iFlags);
// -1 for no object.
ZMERROR ZMReadObjectState(ZMObject *iObject, ZMStateChunk *iChunk);

// Stored 32-bit and 16-bit values are already in this platform's order.
inline void ZMConvertEndianArray32(void *, int) {}
inline DWORD ZMConvertEndian32(DWORD iValue) {
    return iValue;
}
inline WORD ZMConvertEndian16(WORD iValue) {
    return iValue;
}

// The name and extension of the path in a buffer of 256 bytes that the next
// call overwrites (a longer name is cut); null for null.
const char *ZMGetFileName(const char *iPath);

// Saves the image through the bitmap reader of the file's extension,
// converted to 32 bits when it has another depth; FALSE without a reader or
// when the reader fails.
BOOL ZMSaveBitmap(const char *iFileName, const YxImageDesc &iImage);
// The bitmap as a 32-bit image saved the same way; FALSE for no name, no
// bitmap (no reader is asked then) or one without pixels.
BOOL ZMSaveBitmapHandle(const char *iFileName, fonts::Bitmap *iBitmap);
// The image file as a 24-bit bitmap the caller owns (YxDeleteBitmap); null
// for no name, no reader of the extension or a failed read.
fonts::Bitmap *ZMLoadBitmapHandle(const char *iFileName);

inline DWORD ZMGetEngineVersion() {
    return ZM_ENGINE_VERSION;
}
