/*
 * Backs the engine's free functions with its services: texts come from and return to the one
 * memory manager instance, and object calls go to the object or its context. The bitmap functions
 * share one path, in which the file's extension picks a reader from the plug-in manager and an
 * image to be saved is brought to 32 bits before a properties record goes to that reader. Null
 * arguments are mostly answered with null, FALSE or no action before a service is called.
 */
#include "engine/core/ZMUtilities.h"

#include "engine/core/ZMBitmapReader.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/files/YxPathSplitter.h"
#include "foundation/images/YxBlitter.h"
#include "foundation/memory/YxMemoryManager.h"
#include "foundation/system/YxOperatingSystem.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kFileNameSize = 256;

// The callers test the pointer returned here, so an extension without a reader ends as FALSE or
// null in them.
ZMBitmapReaderPtr ReaderFor(const char *iFileName) {
    YxPathSplitter parts(iFileName);
    return ZMBitmapReaderPtr(static_cast<ZMBitmapReader *>(
        ZMGetPluginManager()->GetBitmapReader(ZMFileExtension(parts.GetExtension()))));
}

// The reader saves from a properties record that describes the image.
BOOL SaveWith(ZMBitmapReader &iReader, const char *iFileName, const YxImageDesc &iImage) {
    // The record takes over the image's pixel pointer, so the pixels must stay alive until
    // SaveFile returns.
    ZMBitmapProperties properties;
    properties.m_Format = iImage;
    properties.m_Data = iImage.Image;
    return iReader.SaveFile(iFileName, iImage, &properties) != 0;
}

YxImageDesc Describe32(int iWidth, int iHeight) {
    return YxMakeImageDesc(_32_RGB888, iWidth, iHeight);
}

// Works up to the terminating zero; the test of c in the loop makes a null text come back as null.
template <class Change> char *ChangeLetters(char *iText, Change iChange) {
    for (char *c = iText; c && *c; ++c)
        *c = iChange(*c);
    return iText;
}

} // namespace

char *ZMStrdup(const char *iText) {
    return YxMemoryManager::Instance()->DuplicateString(iText);
}

char *ZMStrndup(const char *iText, int iLength) {
    if (!iText || iLength < 0)
        return nullptr;
    // One byte more than iLength for the zero: strncpy writes none when the text has iLength
    // characters or more. "abcdef" with 3 gives "abc" and the zero at index 3.
    char *copy = static_cast<char *>(YxMemoryManager::Instance()->Malloc(iLength + 1));
    if (!copy)
        return nullptr;
    strncpy(copy, iText, iLength);
    copy[iLength] = 0;
    return copy;
}

void ZMDeleteString(char *iText) {
    YxMemoryManager::Instance()->Free(iText);
}

char *ZMStrUpper(char *iText) {
    return ChangeLetters(iText, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
}

char *ZMStrLower(char *iText) {
    return ChangeLetters(iText, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
}

ZMObject *ZMGetObject(ZMContext *iContext, ZM_ID iID) {
    return iContext ? iContext->GetObject(iID) : nullptr;
}

void ZMDestroyObject(ZMObject *iObject, ZMDWORD iFlags) {
    // Destruction goes by ID through the context, so an object without a context is left alone.
    if (iObject && iObject->GetContext())
        iObject->GetContext()->DestroyObjectByID(iObject->GetID(), iFlags, nullptr);
}

ZMStateChunk *ZMSaveObjectState(ZMObject *iObject, ZMDWORD iFlags) {
    if (!iObject)
        return nullptr;
    // Save may give no chunk; null is then passed on and nothing is closed.
    ZMStateChunk *chunk = iObject->Save(nullptr, iFlags);
    if (chunk)
        chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMReadObjectState(ZMObject *iObject, ZMStateChunk *iChunk) {
    return iObject ? iObject->Load(iChunk, nullptr) : ZMERR_INVALIDPARAMETER;
}

const char *ZMGetFileName(const char *iPath) {
    static char name[kFileNameSize];
    if (!iPath)
        return nullptr;
    YxPathSplitter parts(iPath);
    // Cut to the buffer: the name and extension may each fill it.
    size_t length = strnlen(parts.GetName(), sizeof(name) - 1);
    memcpy(name, parts.GetName(), length);
    // The extension gets only what the name leaves of 255 bytes: a name of 250 leaves 5. The sum
    // never passes 255, so the final zero still fits.
    size_t extension = strnlen(parts.GetExtension(), sizeof(name) - 1 - length);
    memcpy(name + length, parts.GetExtension(), extension);
    name[length + extension] = 0;
    return name;
}

BOOL ZMSaveBitmap(const char *iFileName, const YxImageDesc &iImage) {
    ZMBitmapReaderPtr reader = iFileName ? ReaderFor(iFileName) : nullptr;
    if (!reader)
        return FALSE;
    if (iImage.BitsPerPixel == 32)
        return SaveWith(*reader, iFileName, iImage);
    YxImageDesc image = Describe32(iImage.Width, iImage.Height);
    // A height of 0 or less gives an empty buffer; a negative one would otherwise turn into a huge
    // size_t.
    std::vector<BYTE> pixels(static_cast<size_t>(image.BytesPerLine) *
                             (iImage.Height > 0 ? iImage.Height : 0));
    // The vector keeps the pixels, so it has to outlive both the blit and the save.
    image.Image = pixels.data();
    YxBlitImage(iImage, image);
    return SaveWith(*reader, iFileName, image);
}

BOOL ZMSaveBitmapHandle(const char *iFileName, fonts::Bitmap *iBitmap) {
    if (!iFileName || !iBitmap)
        return FALSE;
    ZMBitmapReaderPtr reader = ReaderFor(iFileName);
    if (!reader)
        return FALSE;
    YxImageDesc image;
    // The copy fills in the image description; the array is owned here and is freed after the
    // save.
    std::unique_ptr<BYTE[]> pixels(YxCopyBitmap(iBitmap, image));
    // Nothing to save from a bitmap without pixels.
    return pixels && SaveWith(*reader, iFileName, image);
}

fonts::Bitmap *ZMLoadBitmapHandle(const char *iFileName) {
    ZMBitmapReaderPtr reader = iFileName ? ReaderFor(iFileName) : nullptr;
    if (!reader)
        return nullptr;
    YxImageDesc image;
    if (reader->LoadFile(iFileName, &image) != ZMERR_OK)
        return nullptr;
    // The pixels stay the reader's; a colour map it hands out is the caller's.
    fonts::Bitmap *bitmap = image.Image ? YxCreateBitmap(image) : nullptr;
    // Released only after the bitmap is made from the description, and also when there were no
    // pixels.
    reader->FreeBuffer(image.ColorMap);
    return bitmap;
}
